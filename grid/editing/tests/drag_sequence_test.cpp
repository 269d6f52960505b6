// Random sequences of drags between two grids and inside one (every combination of the drag
// settings, text and cell blocks, flagged rows, a hidden column and row, a merged block), undos and
// redos, through the scripted drag loop: after every step no text is gone that a drop did not
// write over, no move, undo or redo copies one, and undoing everything gives both grids back as
// they began and redoing everything as they were (drag_sequence.h). The cases users met follow
// (DragHistoryTest), each with the steps they took.
// The first seed is fixed and printed; ZELTO_DRAG_SEED starts from another, ZELTO_DRAG_HIDDEN and
// ZELTO_DRAG_MERGED add the hidden column and row and the merged block to every test. Mixed in
// too: presses on the merged block scrolled partly out of view, then typing.
#include <gtest/gtest-spi.h>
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
        other = AddOtherGrid();
        // What the drags must carry past: a hidden column, a hidden row, a merged block.
        if (Hidden) {
            g->HideColumn(4);
            other->HideRow(6);
        }
        if (Merged) other->MergeCells(2, 3, 2, 1);
        // Blocks that hidden rows and columns cut: three rows high in the second grid, three
        // columns wide in the first (its hidden column inside).
        if (Cut) {
            other->MergeCells(2, 2, 2, 3);
            g->MergeCells(3, 2, 3, 2);
        }
        uitest::Flush();
        for (auto* grid : {static_cast<grid::ZOzeVuzuroVize*>(g), static_cast<grid::ZOzeVuzuroVize*>(other)})
            grid->DragDropSettings().SetOleDropTarget(true);
        gUndo.Reset();
        otherUndo.Reset();
        gUndo.SetMaxLevel(Limit);
        otherUndo.SetMaxLevel(Limit);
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
    void Drag(const dragsequence::TDrag& d) { dragsequence::ScriptedDrag(script, d); }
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
        const auto drag = [this](const dragsequence::TDrag& d) { DragWith ? DragWith(d) : Drag(d); };
        const dragsequence::TPressInput press = PressInput();
        const auto run = [&](const std::vector<dragsequence::TStep>& list) {
            TearDown();
            SetUp();
            return dragsequence::Play(*g, *other, list, drag, nullptr, press);
        };
        for (int i = 0; i < sequences; ++i) {
            const unsigned next = first + static_cast<unsigned>(i);
            std::vector<dragsequence::TStep> list =
                dragsequence::Generate(next, steps, blocks, outside, Keys, Presses);
            // Over the tall blocks the changes by code outside a drag hide and show rows only: an
            // edit by code names a cell a tall block may cover in another row than its base's, and a
            // row inserted or removed by code splits a block outside any step; the undo store
            // follows neither (it keeps addressing the cell, which then reads and writes another
            // base).
            if (Cut)
                for (dragsequence::TStep& step : list)
                    if (step.Kind == dragsequence::TStep::TKind::Edit ||
                        step.Kind == dragsequence::TStep::TKind::Insert ||
                        step.Kind == dragsequence::TStep::TKind::Remove)
                        step.Kind = step.Top % 2 ? dragsequence::TStep::TKind::Hide
                                                 : dragsequence::TStep::TKind::Show;
            if (History) dragsequence::MixHistorySteps(list, next);
            if (run(list).empty()) {
                StepsRun += static_cast<int>(list.size());
                continue;
            }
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
         Merged = qEnvironmentVariableIsSet("ZELTO_DRAG_MERGED"), Cut = false;
    // Row moves by Ctrl+arrows and grids that edit mixed in; the second grid without an undo store;
    // presses on a merged block scrolled partly out of view, then typing.
    bool Keys = false, NoStore = false, Presses = false;
    // StepsRun: the steps of the sequences that ran whole (a run stops at the first sequence that
    // fails, and that one is reported shrunk).
    int PressesMade = 0, StepsRun = 0;
    // The sequences press on the block, or they check nothing of it: about one step in five is a
    // press (dragsequence::Generate), of which some find no block shown; fewer than one press in
    // ten steps run means the presses went missing. A replay of one sequence (a few dozen steps) may
    // hold none, so the count is held only over runs long enough for the mix to show.
    void ExpectPressesMade() const {
        if (StepsRun >= kStepsForTheMix) {
            EXPECT_GE(PressesMade, StepsRun / 10) << StepsRun << " steps run";
        }
    }
    static constexpr int kStepsForTheMix = 200;
    // Edits and undos after moves, and drags of every row, mixed in (MixHistorySteps); the stores'
    // MaxLevel.
    bool History = false;
    int Limit = 0;
    // Makes the sequences' drags instead of the scripted drag alone (a drag that breaks a rule, to
    // see the checks find it).
    std::function<void(const dragsequence::TDrag&)> DragWith;
    ui::TScriptedDragRunner script;
    TMoveGrid* other = nullptr;
    grid::TZvGridUndoRedo gUndo{nullptr}, otherUndo{nullptr};
};

// The cases users met, each with the user's own steps, on the sequences' grids: g ("c:r", 10 x 12)
// and other ("oc:r", 6 x 8), each with an undo store of its own; Ctrl+Z and Ctrl+Y call a store's
// Undo and Redo.
class DragHistoryTest : public DragSequenceTest {
protected:
    // The cells of `s` selected and dragged from their first cell onto (col, row) of `t`.
    void DragCells(TMoveGrid* s, const ui::TGridRect& cells, TMoveGrid* t, int col, int row) {
        s->SetSelection(cells);
        Drag({s, t, cells.Left, cells.Top, col, row, false});
    }
    // A text typed into a cell, recorded as an accepted edit is.
    static void Type(grid::ZOzeVuzuroVize& grid, int col, int row, const QString& text) {
        if (grid.UndoRedo()) grid.UndoRedo()->RegisterChange(col, row, grid.Cells(col, row), text);
        grid.SetCells(col, row, text);
    }
    // How often a text shows in the two grids, a cell's own text under a merged block counted.
    int Shows(const QString& text) const {
        const std::map<QString, int> n = dragsequence::Count({g, other}, true);
        return n.count(text) ? n.at(text) : 0;
    }
    QString Both() const { return dragsequence::State(*g) + "\n--\n" + dragsequence::State(*other); }
    static void UndoAll(grid::TZvGridUndoRedo& store) {
        while (store.CanUndo()) store.Undo();
    }
    // Drags, undos and redos, nothing checked in between.
    void PlayPlain(const std::vector<dragsequence::TStep>& steps) {
        grid::ZOzeVuzuroVize* const grids[2] = {g, other};
        for (const dragsequence::TStep& step : steps) {
            grid::TZvGridUndoRedo* store = grids[step.Grid]->UndoRedo();
            if (step.Kind == dragsequence::TStep::TKind::Undo && store) store->Undo();
            if (step.Kind == dragsequence::TStep::TKind::Redo && store) store->Redo();
            if (step.Kind == dragsequence::TStep::TKind::Drag) Drag(dragsequence::PrepareDrag(grids, step));
            if (step.Kind == dragsequence::TStep::TKind::KeyMove)
                dragsequence::Outside(*grids[step.Grid], step, 0);
        }
    }
};

// An idle Ctrl+Y in other; cells of g moved to other; a cell block moved within g; Ctrl+Z in other.
// Undoing everything gives both grids as they began, and redoing both grids to the levels they had
// at the end gives the end back.
TEST_F(DragHistoryTest, RedoingBothGridsToTheirEndLevelsGivesTheEndBack) {
    Merged = true;
    TearDown();
    SetUp();
    using K = dragsequence::TStep::TKind;
    dragsequence::TStep idle, toOther, withinG, undo;
    idle.Kind = K::Redo;
    idle.Grid = 1;
    // Settings: remove rows, entire rows, insert rows, append rows, copy always, block, row select,
    // disjunct.
    toOther.Kind = K::Drag;
    toOther.Settings[0] = {true, false, true, true, false, true, false, false};
    toOther.Settings[1] = {false, false, false, false, false, false, true, true};
    toOther.Top = 38, toOther.Rows = 1, toOther.Left = 32, toOther.Flags = 9;
    toOther.ToCol = 90, toOther.ToRow = 53;
    withinG.Kind = K::Drag;
    withinG.SameGrid = true;
    withinG.Settings[0] = {false, false, false, false, false, true, true, true};
    withinG.Settings[1] = {false, false, false, false, false, true, true, true, true};
    withinG.Top = 57, withinG.Rows = 2, withinG.Left = 82, withinG.Cols = 1, withinG.Flags = 6;
    withinG.ToCol = 43, withinG.ToRow = 87;
    undo.Kind = K::Undo;
    undo.Grid = 1;
    const QString start = Both();
    PlayPlain({idle, toOther, withinG, undo});
    const QString end = Both();
    const int levels[2] = {gUndo.Level(), otherUndo.Level()};
    grid::ZOzeVuzuroVize* const grids[2] = {g, other};
    dragsequence::UndoAll(grids);
    EXPECT_EQ(Both().toStdString(), start.toStdString());
    for (int i = 0; i < 2; ++i)
        while (grids[i]->UndoRedo()->Level() < levels[i]) {
            const int level = grids[i]->UndoRedo()->Level();
            grids[i]->UndoRedo()->Redo();
            if (grids[i]->UndoRedo()->Level() == level) break;
        }
    EXPECT_EQ(Both().toStdString(), end.toStdString());
}

// Cells of rows 1 and 2 moved from g to other, a text typed into one of the cells the move emptied
// in g, then Ctrl+Z in other: the undo takes back the typing, the last thing done, and the moved
// texts stay in other; an edit in other afterwards leaves every moved text once in the grids, and
// undoing everything gives both grids back.
TEST_F(DragHistoryTest, AnUndoInTheTargetAfterTypingInTheSourceTakesBackTheTyping) {
    const dragsequence::TSettings cells{false, false, false, false, false, false, false, false};
    dragsequence::Apply(*g, cells);
    dragsequence::Apply(*other, cells);
    const QString start = Both();
    DragCells(g, {1, 1, 3, 2}, other, 1, 2);
    ASSERT_EQ(other->Cells(1, 2), "1:1");
    ASSERT_EQ(g->Cells(1, 1), "");
    Type(*g, 1, 1, "typed");
    otherUndo.Undo();
    EXPECT_EQ(g->Cells(1, 1), "");
    EXPECT_EQ(other->Cells(1, 2), "1:1");
    Type(*other, 1, 6, "x");
    for (const char* text : {"1:1", "2:1", "3:1", "1:2", "2:2", "3:2"}) EXPECT_EQ(Shows(text), 1) << text;
    UndoAll(otherUndo);
    EXPECT_EQ(Both(), start);
}

// Three cells of row 2 of g moved to other with whole-row drops (OleEntireRows): the drag carries
// the whole row, so the move takes the whole row out of g (the row itself with OleRemoveRows,
// else all its cells): no text of the row is left in both grids. After an edit in other, Ctrl+Z in
// g takes back the edit, then the move, each text then once again.
TEST_F(DragHistoryTest, AWholeRowMoveOfSomeCellsTakesTheWholeRow) {
    for (const bool removeRows : {false, true}) {
        SCOPED_TRACE(removeRows ? "rows removed" : "rows emptied");
        TearDown();
        SetUp();
        other->SetColCount(10);
        dragsequence::Apply(*g, {removeRows, true, false, false, false, false, false, false});
        dragsequence::Apply(*other, {false, true, true, false, false, false, false, false});
        const QString start = Both();
        DragCells(g, {1, 2, 3, 2}, other, 1, 3);
        ASSERT_EQ(other->Cells(1, 3), "1:2") << "the row was not dropped";
        EXPECT_EQ(g->RowCount(), removeRows ? 11 : 12);
        const auto onceEach = [&] {
            for (int c = 0; c < 10; ++c) EXPECT_EQ(Shows(QStringLiteral("%1:2").arg(c)), 1) << c;
        };
        onceEach();
        Type(*other, 1, 6, "x");
        gUndo.Undo();
        EXPECT_EQ(other->Cells(1, 6), "o1:5");
        onceEach();
        gUndo.Undo();
        onceEach();
        EXPECT_EQ(Both(), start);
    }
}

// Ctrl+A in other and every row dragged into g, then Ctrl+Z: other gets its rows back with its
// caption row fixed again (the grid left with its caption row only could not keep it fixed), and
// Ctrl+Y takes them out again.
TEST_F(DragHistoryTest, UndoingAMoveOfEveryRowGivesBackTheFixedCaptionRow) {
    dragsequence::Apply(*other, {true, true, false, false, false, false, true, false});
    dragsequence::Apply(*g, {false, true, true, false, false, false, false, false});
    const QString start = Both();
    DragCells(other, {1, 1, other->ColCount() - 1, other->RowCount() - 1}, g, 1, 3);
    ASSERT_EQ(other->RowCount(), 1) << "the rows did not go";
    const QString moved = Both();
    for (int round = 0; round < 2; ++round) {
        gUndo.Undo();
        EXPECT_EQ(other->FixedRows(), 1);
        EXPECT_EQ(Both(), start);
        gUndo.Redo();
        EXPECT_EQ(Both(), moved);
    }
}

// A merged block in other, whose covered cell keeps a text of its own under the block; every row
// moved into g with the cell block: the block comes along with the text under it, so the move
// loses none, and undo and redo give both grids back exactly.
TEST_F(DragHistoryTest, AMoveOfEveryRowKeepsTheTextUnderAMergedBlock) {
    other->MergeCells(2, 3, 2, 1);
    ASSERT_EQ(other->Cells(3, 3), "o3:3");
    dragsequence::Apply(*other, {true, true, false, false, false, true, true, false});
    dragsequence::Apply(*g, {false, true, true, false, false, true, false, false});
    const QString start = Both();
    DragCells(other, {1, 1, other->ColCount() - 1, other->RowCount() - 1}, g, 1, 3);
    ASSERT_EQ(other->RowCount(), 1) << "the rows did not go";
    EXPECT_EQ(Shows("o3:3"), 1);
    EXPECT_EQ(Shows("o2:3"), 1);
    int blocks = 0;
    for (int r = 0; r < g->RowCount(); ++r)
        if (g->IsMergedCell(2, r) && g->IsBaseCell(2, r) && g->Cells(2, r) == "o2:3") ++blocks;
    EXPECT_EQ(blocks, 1) << "the block came along";
    const QString moved = Both();
    otherUndo.Undo();
    EXPECT_EQ(Both(), start);
    otherUndo.Redo();
    EXPECT_EQ(Both(), moved);
}

// Cells moved from g to other, g's store reset from the drag's stop event while the move's step is
// still open: the move leaves the history with g's steps (its texts stay where the move put them),
// and other's history is left with no step open, so that a row inserted there by code is followed
// rather than recorded, an edit is a step of its own, and an undo takes back that edit alone.
TEST_F(DragHistoryTest, AStoreResetWhenItsDragStopsLeavesTheOtherHistoryUsable) {
    const dragsequence::TSettings cells{false, false, false, false, false, false, false, false};
    dragsequence::Apply(*g, cells);
    dragsequence::Apply(*other, cells);
    g->OnOleDragStop = [this](ui::TComponent*, int) { gUndo.Reset(); };
    DragCells(g, {1, 1, 3, 1}, other, 1, 2);
    g->OnOleDragStop = nullptr;
    ASSERT_EQ(other->Cells(1, 2), "1:1");
    EXPECT_FALSE(otherUndo.RecordsRows());
    EXPECT_FALSE(gUndo.RecordsRows());
    other->InsertRows(1, 1);
    Type(*other, 1, 5, "x");
    const QString edited = Both();
    otherUndo.Undo();
    EXPECT_EQ(other->Cells(1, 5), "o1:4");
    EXPECT_EQ(other->Cells(1, 3), "1:1");
    EXPECT_EQ(other->RowCount(), 9) << "the row inserted by code stays";
    EXPECT_FALSE(otherUndo.CanUndo());
    otherUndo.Redo();
    EXPECT_EQ(Both(), edited);
}

// A row of other moved into g, then the row just above where it stood hidden and shown again,
// which changes nothing: Ctrl+Z puts the row back below that row, where it was (with a merged block
// over the rows above it, the block whole again), and Ctrl+Y moves it out again.
TEST_F(DragHistoryTest, HidingAndShowingTheRowAboveAMovedRowLeavesItsUndoAsItWas) {
    for (const bool block : {false, true}) {
        SCOPED_TRACE(block ? "a merged block above" : "no block");
        TearDown();
        SetUp();
        if (block) other->MergeCells(2, 2, 2, 3);
        dragsequence::Apply(*other, {true, true, false, false, false, false, false, false});
        dragsequence::Apply(*g, {false, true, true, false, false, false, false, false});
        const QString start = Both();
        DragCells(other, {1, 5, 1, 5}, g, 1, 3);
        const QString moved = Both();
        other->HideRow(4);
        other->UnHideRow(4);
        ASSERT_EQ(Both(), moved);
        otherUndo.Undo();
        EXPECT_EQ(Both(), start);
        otherUndo.Redo();
        EXPECT_EQ(Both(), moved);
    }
}

// A row the history cannot follow into hidden: one a move inserted into other (rows 3 .. 4 of
// other came from g), the same with an edit in g after the move, or a row of g a lone text change
// names.
class HiddenRowHistoryTest : public DragHistoryTest {
protected:
    struct TCase {
        const char* Name;
        bool Move, EditAfter, TypeInG;
    };
    static constexpr TCase kCases[] = {
        {"a row the move inserted", true, false, false},
        {"a row the move inserted, an edit in the source after it", true, true, false},
        {"a row with a lone text change", false, false, true},
    };
    // Runs the case's steps and answers the grid and the shown row to hide.
    std::pair<TMoveGrid*, int> Prepare(const TCase& c) {
        dragsequence::Apply(*g, {true, true, false, false, false, false, false, false});
        dragsequence::Apply(*other, {false, true, true, false, false, false, false, false});
        other->SetColCount(10);
        Type(*g, 5, 8, "tg");
        Type(*other, 4, 6, "to");
        if (c.Move) DragCells(g, {1, 2, 3, 3}, other, 1, 3);
        if (c.EditAfter) Type(*g, 6, 9, "after");
        if (c.TypeInG) Type(*g, 2, 5, "typed");
        return c.Move ? std::pair{other, 4} : std::pair{g, 5};
    }
    void UndoBoth(bool redo = false) {
        grid::ZOzeVuzuroVize* const both[2] = {g, other};
        dragsequence::UndoAll(both, redo);
    }
    std::map<QString, int> Texts() const { return dragsequence::Count({g, other}, true); }
};

// Hidden and shown again, the row leaves the history as it was: the same steps, undone and redone
// exactly; so does the last row of the grid hidden and shown meanwhile (a row the history follows).
TEST_F(HiddenRowHistoryTest, HidingAndShowingTheRowLeavesTheHistoryExactly) {
    for (const TCase& c : kCases)
        for (const bool lastRowToo : {false, true}) {
            SCOPED_TRACE(c.Name);
            SCOPED_TRACE(lastRowToo ? "the last row hidden and shown meanwhile" : "alone");
            TearDown();
            SetUp();
            const QString start = Both();
            const auto [grid, row] = Prepare(c);
            const QString end = Both();
            const int count = gUndo.Count(), level = gUndo.Level();
            const int real = grid->DisplToRealRow(row);
            grid->HideRow(real);
            const int last = grid->DisplToRealRow(grid->RowCount() - 1);
            if (lastRowToo) {
                grid->HideRow(last);
                grid->UnHideRow(last);
            }
            grid->UnHideRow(real);
            ASSERT_EQ(Both().toStdString(), end.toStdString());
            EXPECT_EQ(gUndo.Count(), count);
            EXPECT_EQ(gUndo.Level(), level);
            UndoBoth();
            EXPECT_EQ(Both().toStdString(), start.toStdString());
            UndoBoth(true);
            EXPECT_EQ(Both().toStdString(), end.toStdString());
        }
}

// Undone and redone while the row is still hidden (the history ended at the hide: the steps it
// could no longer follow went, with those that needed them): no text is in neither grid or in
// both, the texts the move brought, the hidden ones too, each once.
TEST_F(HiddenRowHistoryTest, UndoingAndRedoingWhileTheRowIsHiddenLosesAndCopiesNoText) {
    for (const TCase& c : kCases) {
        SCOPED_TRACE(c.Name);
        TearDown();
        SetUp();
        const auto [grid, row] = Prepare(c);
        grid->HideRow(grid->DisplToRealRow(row));
        const auto check = [&](const char* when) {
            SCOPED_TRACE(when);
            for (const auto& [text, n] : Texts()) EXPECT_EQ(n, 1) << text.toStdString();
            for (const char* moved : {"1:2", "2:2", "3:2", "1:3", "2:3", "3:3"})
                EXPECT_EQ(Shows(moved), 1) << moved;
        };
        check("hidden");
        UndoBoth();
        check("undone");
        UndoBoth(true);
        check("redone");
        UndoBoth();
        grid->UnHideRowsAll();
        check("undone and shown");
    }
}

// Sequences the generated ones found, shrunk to the steps that show the fault and replayed on the
// sequences' grids with every invariant checked.
class ShrunkSequenceTest : public DragSequenceTest {
protected:
    using K = dragsequence::TStep::TKind;
    // A change outside a drag, a row move by keys or an undo or a redo of grid `grid`.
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
    std::string Replay(const std::vector<dragsequence::TStep>& steps) {
        TearDown();
        SetUp();
        std::ostringstream trace;
        const std::string broken = dragsequence::Play(
            *g, *other, steps, [this](const dragsequence::TDrag& d) { DragSequenceTest::Drag(d); }, &trace,
            PressInput());
        return broken.empty() ? broken : broken + "\nstep by step:\n" + trace.str();
    }
};

// Over the blocks that hidden rows and columns cut (Cut): a row of the second grid's tall block
// hidden, the block's base row moved down by Ctrl+Down, the row shown again (its block a row of
// its own), then that row dragged into the first grid with its block: undoing everything gives the
// block back to the second grid.
TEST_F(ShrunkSequenceTest, AMovedBlockOfARowShownAgainComesBackWithUndo) {
    Hidden = Cut = Keys = true;
    // Settings: remove rows, entire rows, insert rows, append rows, copy always, block, row select,
    // disjunct, editing.
    const std::vector<dragsequence::TStep> steps = {
        Step(K::Hide, 1, 57), Step(K::KeyMove, 1, 31), Step(K::Show, 1, 30, 1),
        Drag(1, false, {true, false, true, false, false, false, true, false, true},
             {false, true, false, false, false, true, false, false, true}, 33, 0, 18, 64, 2, 0, 17)};
    EXPECT_EQ(Replay(steps), "");
}

// Over the hidden column and row and the merged block: the second grid's rows with the block moved
// up by Ctrl+Up, a row above the block hidden, then the block's row moved into the first grid with
// its rows removed: undoing everything gives the block back to the second grid.
TEST_F(ShrunkSequenceTest, ABlockMovedByKeysThenPastARowHiddenComesBackWithUndo) {
    Hidden = Merged = Keys = true;
    dragsequence::TStep up = Step(K::KeyMove, 1, 75, 2);
    up.Copy = true;
    const std::vector<dragsequence::TStep> steps = {
        up, Step(K::Hide, 1, 74, 1),
        Drag(1, false, {true, false, false, false, false, true, true, true},
             {true, true, true, false, false, true, true, true}, 59, 1, 8, 99, 1, 88, 20)};
    EXPECT_EQ(Replay(steps), "");
}

// Over the hidden column of the first grid and the merged block of the second: rows of the second
// grid dragged within it, which brings its block to the row above a row of its own, then that
// block dragged into the first grid where it lands across the hidden column: the block comes along
// whole and the text under it stays covered, so the move copies nothing.
TEST_F(ShrunkSequenceTest, ABlockMovedAcrossAHiddenColumnStaysWhole) {
    Hidden = Merged = true;
    const std::vector<dragsequence::TStep> steps = {
        Drag(1, true, {false, false, true, false, false, true, true, false},
             {false, true, true, true, false, false, false, false}, 87, 0, 4, 44, 0, 49, 28),
        Drag(1, true, {false, true, true, false, true, false, true, true},
             {true, true, false, false, false, true, true, true}, 21, 1, 19, 86, 1, 78, 92),
        Drag(1, false, {true, false, false, false, true, true, false, false},
             {false, true, false, false, false, true, true, true}, 86, 0, 21, 80, 2, 12, 58)};
    EXPECT_EQ(Replay(steps), "");
}

// Over the blocks that hidden rows and columns cut: the tall block's base row hidden, rows below
// it (a hidden row between them) moved into the first grid with their rows removed, then the base
// row shown again: redoing everything gives the second grid its block back.
TEST_F(ShrunkSequenceTest, ABlockWhoseBaseRowShowsAgainAfterAMoveComesBackWithRedo) {
    Hidden = Cut = true;
    const std::vector<dragsequence::TStep> steps = {
        Step(K::Hide, 1, 43),
        Drag(1, false, {false, false, true, false, false, false, false, false, true},
             {true, true, true, false, false, true, true, false, false}, 83, 2, 15, 98, 2, 11, 11),
        Step(K::Show, 1, 22)};
    EXPECT_EQ(Replay(steps), "");
}

// Over the blocks that hidden rows and columns cut: the first grid's wide block, whose middle
// column is hidden, copied into the second grid (no hidden column there) covers the two columns
// it showed, never the column beside them, so a move of those rows within the second grid
// afterwards copies none of its texts.
TEST_F(ShrunkSequenceTest, ABlockCutByAHiddenColumnCoversTheColumnsItShowed) {
    Hidden = Cut = true;
    const dragsequence::TSettings within{true, false, true, false, true, true, true, true, true};
    dragsequence::TStep copyWithin = Drag(0, true, within, within, 54, 2, 3, 48, 0, 20, 1);
    copyWithin.Copy = true;
    dragsequence::TStep copyOut =
        Drag(0, false, {true, true, true, false, true, true, false, false, false},
             {false, false, false, false, false, true, false, false, false}, 2, 1, 26, 18, 1, 94, 84);
    copyOut.Copy = true;
    const dragsequence::TSettings moveB{true, false, true, false, false, true, false, false, false};
    const std::vector<dragsequence::TStep> steps = {
        copyWithin,
        Drag(0, false, {false, true, false, true, false, false, true, false, true},
             {false, false, true, false, false, true, true, true, true}, 79, 2, 7, 10, 2, 94, 86),
        copyOut, Drag(1, true, moveB, moveB, 14, 1, 22, 73, 0, 55, 55)};
    EXPECT_EQ(Replay(steps), "");
}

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
    ExpectPressesMade();
}

// The same over blocks that hidden rows and columns cut: a block three rows high in the second grid
// whose rows the changes outside a drag hide and show again (its base row among them), and one
// three columns wide in the first with the hidden column inside. The press must make the block's
// base current (the first cell of the block that shows where its base row is hidden) and the
// typing reach it and no other cell.
TEST_F(DragSequenceTest, PressesOnBlocksCutByHiddenRowsAndColumnsTypeIntoTheirBase) {
    Hidden = Cut = Keys = Presses = true;
    RunSequences(100, true, true, 73000, 8);
    ExpectPressesMade();
}

// The second grid without an undo store: a move out of it is undone by the target's undo, which
// puts its rows back; nothing typed or dragged is lost.
TEST_F(DragSequenceTest, AGridWithoutAStoreLosesNothing) {
    Hidden = Merged = Keys = NoStore = true;
    RunSequences(60, true, true, 99500, 8);
}

// Moves between the grids followed by an edit of a cell the move emptied in the source and an
// undo in the target, and drags of every row of a grid (MixHistorySteps), over the hidden column
// and row and the merged block: the two grids share one history from their first drop on, so
// every undo takes back the last thing done, and undoing or redoing everything gives both grids
// back exactly (texts, blocks, hidden rows, fixed rows). Also among row moves by keys, grids that
// edit and rows changed outside a drag, and with the second grid without a store (a drop into it
// or out of it gives it one in the other grid's history), and with stores that keep few changes
// (undoing everything then leads as far back as the steps kept).
TEST_F(DragSequenceTest, MovesEditsAndUndosGiveBothGridsBackExactly) {
    struct {
        const char* Name;
        bool Keys, Outside, NoStore;
        int Limit, Count;
        unsigned Seed;
    } const cases[] = {
        {"drags, edits and undos", false, false, false, 0, 150, 120000},
        {"with keys and rows changed outside", true, true, false, 0, 100, 130000},
        {"with a grid without a store", true, true, true, 0, 60, 140000},
        {"with stores that keep three changes", true, false, false, 3, 60, 150000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Hidden = Merged = History = true;
        Keys = c.Keys;
        NoStore = c.NoStore;
        Limit = c.Limit;
        RunSequences(c.Count, true, c.Outside, c.Seed, 8);
    }
    Limit = 0;
}

// Sequences that once lost texts, each replayed from its seed: moves whose drop was undone and
// thrown away, then rows changed by code (over the hidden column and row), and cell blocks over the
// merged block. And one whose check once failed: a copy into the second grid whose step a row
// hidden there took out of the history, then an undo of a move inside the first grid (the text
// shows more often than ever in both grids together, never more often than ever in either). And
// one whose redo of everything once lost the second grid's fixed caption row: rows moved out of
// it, rows dropped into it, then its row count set lower by code, which, followed back, leaves the
// grid with only its caption row between the moves and the drop. And one whose cell block moved
// across the first grid's hidden column once lost its merge (ABlockMovedAcrossAHiddenColumnStaysWhole).
// And one whose copy within the second grid, over rows holding its block, once put the block's row
// back with the covered cell's own text written through to the block's base. And one whose move
// within the second grid, over its own block in one row, once left the block's covered text in the
// block's base. And one whose redo of everything once put a dropped row below a hidden row it was
// above: rows hidden just above it, then a row inserted by code at its place
// (ARowInsertedByCodeAboveADroppedRowKeepsTheHiddenRowsOnTheirSide). And one whose redo of
// everything once gave the second grid a fixed row it no longer had: every shown row moved out
// (the last one hidden), then a row inserted by code.
TEST_F(DragSequenceTest, SequencesThatOnceLostTextsLoseNothing) {
    struct TReplay {
        unsigned Seed;
        int Steps;
        bool Outside, Merged;
    };
    for (const TReplay& r : {TReplay{85, 8, true, false}, TReplay{100010, 10, true, false},
                             TReplay{300097, 10, true, false}, TReplay{700087, 10, true, false},
                             TReplay{2024016, 30, true, false}, TReplay{5550356, 30, true, false},
                             TReplay{100082, 10, false, true}, TReplay{6000575, 30, true, false},
                             TReplay{12000410, 30, true, false}, TReplay{26000076, 25, false, true},
                             TReplay{78000007, 25, false, true}, TReplay{71000, 6, false, true},
                             TReplay{94000144, 25, true, false}, TReplay{62000023, 25, true, false}}) {
        SCOPED_TRACE(r.Seed);
        Hidden = true;
        Merged = r.Merged;
        RunSequences(1, true, r.Outside, r.Seed, r.Steps);
    }
}

// Sequences with edits, undos and drags of every row mixed in (MixHistorySteps) that once failed,
// each replayed from its seed: every row of a grid moved out (its caption row then no longer
// fixed), then a hidden row of it shown again; redone, the grid kept its caption row fixed. And
// one without keys or changes outside a drag: a move within the second grid onto rows overlapping
// its own, over its block, emptied the block's base but kept the covered cell's own text under the
// block, a copy of the text the move placed. And one with keys and rows changed outside a drag,
// the second grid with and without a store of its own: a row hidden after moves, typing, an undo,
// then rows removed by code took the moves out of the history and left the hide first in it;
// redoing to the history's level once gave the undone typing again with the hide.
TEST_F(DragSequenceTest, MixedHistorySequencesThatOnceFailedGiveBothGridsBackExactly) {
    struct TReplay {
        unsigned Seed;
        int Steps;
        bool Keys, NoStore;
    };
    for (const TReplay& r : {TReplay{700366, 8, true, false}, TReplay{120089, 8, false, false},
                             TReplay{83300044, 25, true, false}, TReplay{83300044, 25, true, true}}) {
        SCOPED_TRACE(r.Seed);
        Hidden = Merged = History = true;
        Keys = r.Keys;
        NoStore = r.NoStore;
        RunSequences(1, true, r.Keys, r.Seed, r.Steps);
    }
    NoStore = false;
}

// Press sequences over a block scrolled partly away whose check once failed, each replayed from its
// seed: rows inserted by code (the hidden rows' places drift among the shown ones), then other rows
// hidden and shown, with no step to undo; the blocks, written in shown rows' numbers, are compared
// only where the rows stand in the same order with the same ones hidden.
TEST_F(DragSequenceTest, PressSequencesAfterRowsInsertedByCodeThatOnceFailedGiveTheGridsBack) {
    for (const auto& [seed, steps] : {std::pair{72000494u, 12}, {2002505u, 25}}) {
        SCOPED_TRACE(seed);
        Hidden = Merged = Keys = Presses = true;
        RunSequences(1, true, true, seed, steps);
    }
}

// Press sequences over the blocks that hidden rows and columns cut that once failed, each replayed
// from its seed: a block row shown again and moved, whose block undo once left out
// (AMovedBlockOfARowShownAgainComesBackWithUndo); a block cut by a hidden column, copied into the
// other grid, that once covered a column beside the ones it showed, so that a move afterwards
// copied its texts (ABlockCutByAHiddenColumnCoversTheColumnsItShowed); rows moved out from below a
// block whose base row was hidden, which once came back in the wrong place once the base row showed
// again (ABlockWhoseBaseRowShowsAgainAfterAMoveComesBackWithRedo); a row moved out below a row
// hidden and shown again, which undo once put back above that row
// (HidingAndShowingTheRowAboveAMovedRowLeavesItsUndoAsItWas); a block row moved up and back down
// by the keys while the block's other row hid, then that row shown again, which redo of everything
// once left out of the block. And two whose check once took for a text kept under a block a covered
// cell's own text that a copy wrote into its block's base
// (ACopyOutOfABlockWhoseBaseRowHidesAndBackOntoItCopiesOnly).
TEST_F(DragSequenceTest, PressSequencesOverCutBlocksThatOnceFailedGiveTheGridsBack) {
    for (const auto& [seed, steps] : {std::pair{13000613u, 8},
                                      {52000015u, 25},
                                      {53000406u, 8},
                                      {930168u, 25},
                                      {99500055u, 25},
                                      {70000308u, 25},
                                      {70004488u, 25}}) {
        SCOPED_TRACE(seed);
        Hidden = Cut = Keys = Presses = true;
        RunSequences(1, true, true, seed, steps);
    }
}

// Press sequences over the blocks that hidden rows and columns cut, with the first grid's hidden
// column and the second grid's hidden row and block, that once failed, each replayed from its seed:
// rows picked apart from a block, copied within a grid, once landed merged again over cells holding
// the block's text, which a whole-row move splitting the block then showed twice
// (RowsPickedApartFromABlockLandAsPlainCells); and sequences whose check once counted as a copy a
// text the grid held under a block all along, shown once a drop inserted rows into the block and
// split it, or once a row shown again made another cell the base. And one whose redo of everything
// once left the first grid's block corrupt: a row of the block hidden, a drag within the grid that
// took the block apart and merged it again over the row that showed, then the row shown again
// (the merge, redone after the show, spanned one row of the two).
TEST_F(DragSequenceTest, PressSequencesOverCutAndMergedBlocksThatOnceFailedGiveTheGridsBack) {
    for (const unsigned seed : {910615u, 1000208u, 1002339u, 1003558u, 75000046u, 79300429u}) {
        SCOPED_TRACE(seed);
        Hidden = Merged = Cut = Keys = Presses = true;
        RunSequences(1, true, true, seed, 25);
    }
}

// The checks find a move that leaves a copy of what it carried in its source (over the hidden
// column and row, a text counted wherever it stands), report it once with the sequence shrunk, and
// the presses (none here: no block to press on) are held only to the steps of the sequences that
// ran whole, not to every sequence asked for.
TEST_F(DragSequenceTest, AMoveThatLeavesACopyIsFoundAndReportedOnce) {
    Hidden = Presses = true;
    TearDown();
    SetUp();
    DragWith = [this](const dragsequence::TDrag& d) {
        const QString carried = d.Source->GetCellEx(d.Source->DisplToRealCol(d.FromCol), d.FromRow);
        int effect = ui::DROPEFFECT_NONE;
        const auto stop = d.Source->OnOleDragStop;
        d.Source->OnOleDragStop = [&](ui::TComponent* sender, int e) {
            effect = e;
            if (stop) stop(sender, e);
        };
        Drag(d);
        d.Source->OnOleDragStop = stop;
        // The move leaves the text it carried where it was, too.
        const int from = d.Source->DisplToRealCol(d.FromCol);
        if (effect == ui::DROPEFFECT_MOVE && !d.Source->DragDropSettings().OleCopyAlways &&
            !carried.isEmpty() && d.Source->Cells(from, d.FromRow).isEmpty())
            d.Source->SetCells(from, d.FromRow, carried);
    };
    ::testing::TestPartResultArray failures;
    {
        const ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
        RunSequences(100, true, false, 71000, 8);
        ExpectPressesMade();
    }
    DragWith = nullptr;
    std::string said;
    for (int i = 0; i < failures.size(); ++i)
        said += std::string(failures.GetTestPartResult(i).message()) + "\n";
    ASSERT_EQ(failures.size(), 1) << said;
    EXPECT_NE(std::string(failures.GetTestPartResult(0).message()).find("the move copied"), std::string::npos)
        << failures.GetTestPartResult(0).message();
}

// Sequences of row moves by keys and editing grids that once failed, each replayed from its seed:
// a move that took every row of a grid out (the grid keeps one row, which undo left behind); two
// whose check once failed: a move whose drop grew the grid by a row that a row count set lower
// had left with texts shown elsewhere too; and one whose block, moved by keys and then past a
// row hidden, a move once took without undo giving it back
// (ABlockMovedByKeysThenPastARowHiddenComesBackWithUndo). And one whose second grid, after drops
// both ways and rows removed by code, hid its last shown data row: undoing everything left its
// caption row unfixed (the framework keeps fewer fixed rows than rows shown), and it stayed data
// once rows showed again. And one with rows inserted by code above a moved row, a hidden row and a
// dropped row below them, where redo once put the dropped row above the hidden row.
TEST_F(DragSequenceTest, RowMoveByKeysSequencesThatOnceFailedGiveTheGridsBack) {
    for (const auto& [seed, steps] : {std::pair{8400955u, 24},
                                      {6001564u, 24},
                                      {3000627u, 24},
                                      {42000008u, 8},
                                      {60100710u, 25},
                                      {60000069u, 25}}) {
        SCOPED_TRACE(seed);
        Hidden = Merged = Keys = true;
        RunSequences(1, true, true, seed, steps);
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
