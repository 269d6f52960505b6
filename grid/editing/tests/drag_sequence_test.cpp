// Random sequences of drags between two grids and inside one (every combination of the drag
// settings, text and cell blocks, flagged rows, a hidden column and row, a merged block), undos and
// redos, through the scripted drag loop: after every step no text is gone that a drop did not
// write over, and each grid's undo store gives the grid back as it began and, redone, as it was.
// The first seed is fixed and printed; ZELTO_DRAG_SEED starts from another, ZELTO_DRAG_HIDDEN and
// ZELTO_DRAG_MERGED add the hidden column and row and the merged block to every test. Mixed in
// too: presses on the merged block scrolled partly out of view, then typing.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <sstream>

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
        other->SetUndoRedo(NoStore ? nullptr : &otherUndo);
    }
    void TearDown() override {
        // A store a move gave the grid without one goes with the sequence.
        for (auto* grid : {static_cast<grid::ZOzeVuzuroVize*>(g), static_cast<grid::ZOzeVuzuroVize*>(other)})
            if (grid->UndoRedo() && grid->UndoRedo() != &gUndo && grid->UndoRedo() != &otherUndo)
                delete grid->UndoRedo();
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
    // Runs `count` sequences (ZELTO_DRAG_SEQUENCES: another number) of `length` steps (ZELTO_DRAG_STEPS)
    // from the printed seed (`seed`, or the clock; ZELTO_DRAG_SEED replays one); a failing sequence is
    // reported shrunk to the fewest steps that still fail, with both grids after each of them.
    void RunSequences(int count, bool blocks, bool outside = false, unsigned seed = 0, int length = 6) {
        const int sequences = qEnvironmentVariableIntValue("ZELTO_DRAG_SEQUENCES") > 0
                                  ? qEnvironmentVariableIntValue("ZELTO_DRAG_SEQUENCES")
                                  : count;
        const int steps = qEnvironmentVariableIntValue("ZELTO_DRAG_STEPS") > 0
                              ? qEnvironmentVariableIntValue("ZELTO_DRAG_STEPS")
                              : length;
        // A fixed first seed, so that every run checks the same sequences and a failure replays.
        const unsigned first = qEnvironmentVariableIsSet("ZELTO_DRAG_SEED")
                                   ? qEnvironmentVariable("ZELTO_DRAG_SEED").toUInt()
                               : seed != 0 ? seed
                                           : kFirstSeed;
        std::printf("drag sequence seed %u\n", first);
        RecordProperty("seed", std::to_string(first));
        const auto drag = [this](const dragsequence::TDrag& d) { Drag(d); };
        const dragsequence::TPressInput press = PressInput();
        const auto run = [&](const std::vector<dragsequence::TStep>& list) {
            TearDown();
            SetUp();
            return dragsequence::Play(*g, *other, list, drag, nullptr, press);
        };
        for (int i = 0; i < sequences; ++i) {
            const unsigned next = first + static_cast<unsigned>(i);
            const std::vector<dragsequence::TStep> list =
                dragsequence::Generate(next, steps, blocks, outside, Keys, Presses);
            if (run(list).empty()) continue;
            const std::vector<dragsequence::TStep> fewest = dragsequence::Shrink(list, run);
            TearDown();
            SetUp();
            std::ostringstream trace;
            const std::string broken = dragsequence::Play(*g, *other, fewest, drag, &trace, press);
            ADD_FAILURE() << "seed " << next << ", shrunk to " << fewest.size() << " steps:\n"
                          << broken << "\nstep by step:\n"
                          << trace.str();
            return;
        }
    }
    // A press and its release as Qt mouse events, a text as Qt key events with Return.
    dragsequence::TPressInput PressInput() {
        return {[this](grid::ZOzeVuzuroVize& grid, ui::TPoint p) {
                    ++PressesMade;
                    uitest::MouseDown(&grid, p.X, p.Y);
                    uitest::MouseUp(&grid, p.X, p.Y);
                    uitest::Flush();
                },
                [](grid::ZOzeVuzuroVize&, const QString& text) {
                    for (QChar ch : text)
                        uitest::PressKey(ch.toUpper().unicode(), Qt::NoModifier, QString(ch));
                    uitest::PressKey(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
                    uitest::Flush();
                }};
    }
    static constexpr unsigned kFirstSeed = 1;
    bool Hidden = qEnvironmentVariableIsSet("ZELTO_DRAG_HIDDEN"),
         Merged = qEnvironmentVariableIsSet("ZELTO_DRAG_MERGED");
    // Row moves by Ctrl+arrows and grids that edit mixed in; the second grid without an undo store;
    // presses on a merged block scrolled partly out of view, then typing.
    bool Keys = false, NoStore = false, Presses = false;
    int PressesMade = 0;
    ui::TScriptedDragRunner script;
    TMoveGrid* other = nullptr;
    grid::TZvGridUndoRedo gUndo{nullptr}, otherUndo{nullptr};
};

// Drags of text and of cell blocks between two plain grids.
TEST_F(DragSequenceTest, NoTextIsLostAndUndoingEverythingGivesBothGridsBack) {
    RunSequences(150, true);
}

// The same over a hidden column of the first grid and a hidden row of the second.
TEST_F(DragSequenceTest, HiddenColumnsAndRowsLoseNothing) {
    Hidden = true;
    RunSequences(80, true);
}

// Drags, undos and redos mixed with rows removed, inserted, hidden and shown again and cells
// edited outside a drag, over the hidden column and row, from fixed seeds: the stores follow those
// changes, or end their history at them, and never lose a text or write one into another row.
TEST_F(DragSequenceTest, RowChangesOutsideADragLoseNothing) {
    Hidden = true;
    RunSequences(120, true, true, 8900, 8);
}

// Text drags over a merged block of the second grid (and the hidden column and row).
TEST_F(DragSequenceTest, TextDragsOverAMergedBlockLoseNothing) {
    Hidden = Merged = true;
    RunSequences(80, false);
}

// Cell blocks too: a block brings the merge it carries into the grid it lands on, and the drop's
// undo takes that merge away before it writes the texts back, so every cell gets its own text.
TEST_F(DragSequenceTest, CellBlocksOverAMergedBlockLoseNothing) {
    Hidden = Merged = true;
    RunSequences(80, true);
}

// Row moves by Ctrl+arrows (undo steps) and grids that edit mixed into drags, undos, redos and
// changes outside a drag, over the hidden column and row and the merged block: a text under a block
// counts only where undo uncovers it.
TEST_F(DragSequenceTest, RowMovesByKeysAndEditingGridsLoseNothing) {
    Hidden = Merged = Keys = true;
    RunSequences(100, true, true, 99000, 8);
}

// Presses on a merged block whose base cell the grid scrolled out of view (the grid narrowed to
// little more than a column or a row of the block), each followed by typing, mixed into drags,
// undos, redos, row moves by keys and changes outside a drag, over the hidden column and row: the
// press makes the base cell current and shows it, the typed text reaches the base cell and no
// other, and every drag invariant holds after it (the typing is a step of the grid's undo store).
TEST_F(DragSequenceTest, PressesOnABlockScrolledPartlyAwayTypeIntoItsBaseCell) {
    Hidden = Merged = Keys = Presses = true;
    RunSequences(100, true, true, 71000, 8);
    // The sequences press on the block, or they check nothing of it.
    EXPECT_GE(PressesMade, 100);
}

// The second grid without an undo store: a move out of it is undone by the target's undo, which
// puts its rows back; nothing typed or dragged is lost.
TEST_F(DragSequenceTest, AGridWithoutAStoreLosesNothing) {
    Hidden = Merged = Keys = NoStore = true;
    RunSequences(60, true, true, 99500, 8);
}

// Sequences that once lost texts, each replayed from its seed: moves whose drop was undone and
// thrown away, then rows changed by code (over the hidden column and row), and cell blocks over the
// merged block.
TEST_F(DragSequenceTest, SequencesThatOnceLostTextsLoseNothing) {
    struct TReplay {
        unsigned Seed;
        int Steps;
        bool Outside, Merged;
    };
    for (const TReplay& r :
         {TReplay{85, 8, true, false}, TReplay{100010, 10, true, false}, TReplay{300097, 10, true, false},
          TReplay{700087, 10, true, false}, TReplay{2024016, 30, true, false},
          TReplay{5550356, 30, true, false}, TReplay{100082, 10, false, true}}) {
        SCOPED_TRACE(r.Seed);
        Hidden = true;
        Merged = r.Merged;
        RunSequences(1, true, r.Outside, r.Seed, r.Steps);
    }
}

// Sequences of row moves by keys and editing grids that once failed, each replayed from its seed:
// a move that took every row of a grid out (the grid keeps one row, which undo left behind).
TEST_F(DragSequenceTest, RowMoveByKeysSequencesThatOnceFailedGiveTheGridsBack) {
    for (const unsigned seed : {8400955u}) {
        SCOPED_TRACE(seed);
        Hidden = Merged = Keys = true;
        RunSequences(1, true, true, seed, 24);
    }
}

// The replay of a sequence that once lost a move's texts (DropThrownAwaySequence), over the hidden
// column and row, without and with the merged block.
TEST_F(DragSequenceTest, ADropUndoneAndThrownAwayByAnotherMoveLosesNothing) {
    for (const bool merged : {false, true}) {
        SCOPED_TRACE(merged ? "merged block" : "no merged block");
        Hidden = true;
        Merged = merged;
        TearDown();
        SetUp();
        std::ostringstream trace;
        const std::string broken = dragsequence::Play(
            *g, *other, dragsequence::DropThrownAwaySequence(),
            [this](const dragsequence::TDrag& d) { Drag(d); }, &trace);
        EXPECT_EQ(broken, "") << trace.str();
    }
}

}  // namespace
}  // namespace editingtest
