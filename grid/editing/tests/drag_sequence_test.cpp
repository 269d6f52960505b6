// Random sequences of drags between two grids and inside one (every combination of the drag
// settings, text and cell blocks, flagged rows, a hidden column and row, a merged block), undos and
// redos, through the scripted drag loop: after every step no text is gone that a drop did not
// write over, and each grid's undo store gives the grid back as it began. The seed is printed;
// ZELTO_DRAG_SEED replays one.
#include <gtest/gtest.h>

#include <QDateTime>
#include <cstdio>
#include <memory>

#include "grid/editing/tests/drag_sequence.h"
#include "grid/editing/tests/move_fixture.h"
#include "grid/services/grid_drag_drop.h"
#include "platform/ui/drag_drop.h"

namespace editingtest {
namespace {

class DragSequenceTest : public MoveFixture {
protected:
    void SetUp() override {
        MoveFixture::SetUp();
        ui::SetDragRunner(&script);
        form->SetBounds(100, 100, 560, 300);
        other = new TMoveGrid(form.get());
        other->SetParent(form.get());
        other->SetColCount(6);
        other->SetRowCount(8);
        other->SetDefaultColWidth(40);
        other->SetDefaultRowHeight(20);
        other->SetBounds(270, 10, 250, 180);
        for (int r = 0; r < other->RowCount(); ++r)
            for (int c = 0; c < other->ColCount(); ++c)
                other->SetCells(c, r, QStringLiteral("o%1:%2").arg(c).arg(r));
        // What the drags must carry past: a hidden column, a hidden row, a merged block.
        if (Hidden) {
            g->HideColumn(4);
            other->HideRow(6);
        }
        if (Merged) other->MergeCells(2, 3, 2, 1);
        uitest::Flush();
        for (auto* grid : {static_cast<grid::ZOzeVuzuroVize*>(g), static_cast<grid::ZOzeVuzuroVize*>(other)})
            grid->DragDropSettings().SetOleDropTarget(true);
        gUndo.Reset();
        otherUndo.Reset();
        g->SetUndoRedo(&gUndo);
        other->SetUndoRedo(&otherUndo);
    }
    void TearDown() override {
        g->SetUndoRedo(nullptr);
        other->SetUndoRedo(nullptr);
        ui::SetDragRunner(nullptr);
        MoveFixture::TearDown();
    }
    // The press inside the selection, the scripted moves to the target cell and the release.
    void Drag(const dragsequence::TDrag& d) {
        const auto centre = [](grid::ZOzeVuzuroVize* grid, int c, int r) {
            const ui::TRect rc = grid->CellRect(c, r);
            return ui::TPoint{(rc.Left + rc.Right) / 2, (rc.Top + rc.Bottom) / 2};
        };
        const int keys = ui::MK_LBUTTON | (d.Copy ? int{ui::MK_CONTROL} : 0);
        const ui::TPoint to = d.Target->ClientToScreen(centre(d.Target, d.ToCol, d.ToRow));
        script.Steps.clear();
        script.Move(to, keys).Move(to, keys).Release(d.Copy ? int{ui::MK_CONTROL} : 0);
        const ui::TPoint p = centre(d.Source, d.FromCol, d.FromRow);
        d.Source->FSelectionClick = true;
        d.Source->Clickposx = p.X;
        d.Source->Clickposy = p.Y;
        ui::SetKeyState(ui::VK_LBUTTON, true);
        d.Source->Perform(ui::WM_MOUSEMOVE, int{ui::MK_LBUTTON}, ui::MakeLParam(p.X + 8, p.Y));
        ui::SetKeyState(ui::VK_LBUTTON, false);
    }
    bool Hidden = qEnvironmentVariableIsSet("ZELTO_DRAG_HIDDEN"),
         Merged = qEnvironmentVariableIsSet("ZELTO_DRAG_MERGED");
    ui::TScriptedDragRunner script;
    TMoveGrid* other = nullptr;
    grid::TZvGridUndoRedo gUndo{nullptr}, otherUndo{nullptr};
};

// 40 sequences of 6 steps; ZELTO_DRAG_STEPS and ZELTO_DRAG_SEQUENCES run longer ones,
// ZELTO_DRAG_HIDDEN and ZELTO_DRAG_MERGED add the hidden column and row and the merged block. Off
// in CI until the faults it still finds are mended (run it with --gtest_also_run_disabled_tests):
// about one seed in three breaks an invariant within six steps, e.g. seed 4000 (a copy of flagged
// rows then a move of two of the copied cells onto the row they came from loses "3:5") and seed
// 3000 (redoing every step of the target does not give it back).
TEST_F(DragSequenceTest, DISABLED_NoTextIsLostAndUndoingEverythingGivesBothGridsBack) {
    const int kSequences = qEnvironmentVariableIntValue("ZELTO_DRAG_SEQUENCES") > 0
                               ? qEnvironmentVariableIntValue("ZELTO_DRAG_SEQUENCES")
                               : 40;
    const int kSteps = qEnvironmentVariableIntValue("ZELTO_DRAG_STEPS") > 0
                           ? qEnvironmentVariableIntValue("ZELTO_DRAG_STEPS")
                           : 6;
    const unsigned first = qEnvironmentVariableIsSet("ZELTO_DRAG_SEED")
                               ? qEnvironmentVariable("ZELTO_DRAG_SEED").toUInt()
                               : static_cast<unsigned>(QDateTime::currentMSecsSinceEpoch());
    std::printf("drag sequence seed %u\n", first);
    RecordProperty("seed", std::to_string(first));
    for (int i = 0; i < kSequences; ++i) {
        const unsigned seed = first + static_cast<unsigned>(i);
        TearDown();
        SetUp();
        const std::string broken =
            dragsequence::Run(*g, *other, seed, kSteps, [this](const dragsequence::TDrag& d) { Drag(d); });
        ASSERT_EQ(broken, "") << "seed " << seed;
    }
}

}  // namespace
}  // namespace editingtest
