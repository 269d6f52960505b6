// Rows hidden and shown again among the steps of the undo history, on the drag sequences' grids (g
// "c:r", 10 x 12; other "oc:r", 6 x 8, its row 6 hidden and a merged block at 2,3): hiding and
// showing never ends the history, and undo and redo pass through them.
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "grid/editing/tests/drag_sequence.h"
#include "grid/editing/tests/move_fixture.h"
#include "platform/ui/drag_drop.h"

namespace editingtest {
namespace {

using grid::ZOzeVuzuroVize;
using K = dragsequence::TStep::TKind;

class HiddenRowsHistoryTest : public MoveFixture {
protected:
    void SetUp() override {
        MoveFixture::SetUp();
        ui::SetDragRunner(&script);
        other = AddOtherGrid();
        g->HideColumn(4);
        other->HideRow(6);
        other->MergeCells(2, 3, 2, 1);
        uitest::Flush();
        for (ZOzeVuzuroVize* grid : {static_cast<ZOzeVuzuroVize*>(g), static_cast<ZOzeVuzuroVize*>(other)})
            grid->DragDropSettings().SetOleDropTarget(true);
        g->SetUndoRedo(&gUndo);
        other->SetUndoRedo(&otherUndo);
    }
    void TearDown() override {
        g->SetUndoRedo(nullptr);
        other->SetUndoRedo(nullptr);
        ui::SetDragRunner(nullptr);
        MoveFixture::TearDown();
    }
    static dragsequence::TStep Step(K kind, int grid, int top = 0, int rows = 0) {
        dragsequence::TStep s;
        s.Kind = kind;
        s.Grid = grid;
        s.Top = top;
        s.Rows = rows;
        return s;
    }
    // A drag out of grid `from` (into the other unless `same`) with both grids' settings.
    static dragsequence::TStep Drag(int from, bool same, const dragsequence::TSettings& a,
                                    const dragsequence::TSettings& b, int top, int rows, unsigned flags,
                                    int left, int cols, int toCol, int toRow) {
        dragsequence::TStep s = Step(K::Drag, from, top, rows);
        s.SameGrid = same;
        s.Settings[0] = a;
        s.Settings[1] = b;
        s.Flags = flags;
        s.Left = left;
        s.Cols = cols;
        s.ToCol = toCol;
        s.ToRow = toRow;
        return s;
    }
    // The steps played with every invariant of the drag sequences checked: "" when none broke.
    std::string Replay(const std::vector<dragsequence::TStep>& steps) {
        std::ostringstream trace;
        const std::string broken = dragsequence::Play(
            *g, *other, steps,
            [this](const dragsequence::TDrag& d) { dragsequence::ScriptedDrag(script, d); }, &trace);
        return broken.empty() ? broken : broken + "\nstep by step:\n" + trace.str();
    }

    // A text typed into a cell, recorded as an accepted edit is.
    static void Type(ZOzeVuzuroVize& grid, int col, int row, const QString& text) {
        grid.UndoRedo()->RegisterChange(col, row, grid.Cells(col, row), text);
        grid.SetCells(col, row, text);
    }
    int Shows(const char* text) const {
        const std::map<QString, int> n = dragsequence::Count({g, other}, true);
        return n.count(text) ? n.at(text) : 0;
    }

    ui::TScriptedDragRunner script;
    TMoveGrid* other = nullptr;
    grid::TZvGridUndoRedo gUndo{nullptr}, otherUndo{nullptr};
};

// A row of other hidden, two of its rows moved down past it by a drag within other, a row dragged
// from other into g, then other's row hidden from the start shown again: undoing everything puts
// every row of other back in its place (the row shown again below the rows it was below).
TEST_F(HiddenRowsHistoryTest, ARowShownAgainAfterMovesPastItKeepsItsPlaceThroughUndo) {
    // Settings: remove rows, entire rows, insert rows, append rows, copy always, block, row select,
    // disjunct, editing.
    const std::vector<dragsequence::TStep> steps = {
        Step(K::Hide, 1, 98),
        Drag(1, true, {}, {true, true, false, false, false, false, true, false, false}, 48, 1, 25, 24, 0, 3,
             95),
        Drag(1, false, {true, false, true, false, false, false, true, true, false},
             {true, true, true, false, false, true, true, true, true}, 83, 1, 13, 4, 0, 23, 56),
        Step(K::Show, 1, 41)};
    EXPECT_EQ(Replay(steps), "");
}

// A text typed into a row of other, the row hidden, a column moved, the row shown again: the typing
// is still the last thing done, and its undo gives the cell's text back where the column went.
TEST_F(HiddenRowsHistoryTest, AColumnMovedWhileARowIsHiddenKeepsTheHistory) {
    Type(*other, 2, 4, "typed");
    other->HideRow(other->DisplToRealRow(4));
    other->MoveColumn(2, 4);
    other->UnHideRow(4);
    ASSERT_TRUE(otherUndo.CanUndo());
    otherUndo.Undo();
    EXPECT_EQ(Shows("typed"), 0);
    EXPECT_EQ(Shows("o2:4"), 1);
    EXPECT_EQ(other->Cells(4, 4).toStdString(), "o2:4");
    otherUndo.Redo();
    EXPECT_EQ(other->Cells(4, 4).toStdString(), "typed");
}

}  // namespace
}  // namespace editingtest
