// Rows hidden and shown again among the steps of the undo history, on the drag sequences' grids (g
// "c:r", 10 x 12; other "oc:r", 6 x 8, its row 6 hidden and a merged block at 2,3): hiding and
// showing never ends the history, and undo and redo pass through them.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <sstream>

#include "grid/editing/tests/drag_sequence.h"
#include "grid/editing/tests/move_fixture.h"
#include "platform/ui/drag_drop.h"

namespace editingtest {
namespace {

using grid::ZOzeVuzuroVize;
using K = dragsequence::TStep::TKind;

// The cases' steps reach the grids through the fixture: its members are public.
class HiddenRowsHistoryTest : public MoveFixture {
public:
    using MoveFixture::g;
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

    // The cells of `s` selected and dragged from their first cell onto (col, row) of `t`: a move.
    void DragCells(ZOzeVuzuroVize* s, const ui::TGridRect& cells, ZOzeVuzuroVize* t, int col, int row) {
        s->SetSelection(cells);
        dragsequence::ScriptedDrag(script, {s, t, cells.Left, cells.Top, col, row, false});
    }
    QString Both() const { return dragsequence::State(*g) + "\n--\n" + dragsequence::State(*other); }
    void UndoAll() {
        ZOzeVuzuroVize* const grids[2] = {g, other};
        dragsequence::UndoAll(grids);
    }
    void RedoAll() {
        ZOzeVuzuroVize* const grids[2] = {g, other};
        dragsequence::UndoAll(grids, true);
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

// Hides and shows the history cannot follow (inside rows a step reordered or inserted, or the row of
// a lone text change): each is undone with the step before it, whichever grid's Ctrl+Z, and redone
// after it, so every undo gives back the state before the last thing done and undoing and redoing
// everything gives the first state and the last one (texts, blocks, hidden and fixed rows).
TEST_F(HiddenRowsHistoryTest, HidesAndShowsTheHistoryCannotFollowAreUndoneWithTheStepBeforeThem) {
    using TAction = std::function<void(HiddenRowsHistoryTest&)>;
    struct TStep {
        TAction Do;
        bool View = false;  // a hide or a show: undone with the step before it
    };
    struct TCase {
        const char* Name;
        // The user's actions; the first may be a hide the history follows (nothing to undo).
        std::vector<TStep> Steps;
        bool FirstIsFollowed = false;
    };
    const auto typeInOther = [](HiddenRowsHistoryTest& t) { Type(*t.other, 1, 1, "typed"); };
    const std::vector<TCase> cases = {
        {"a filter, rows exchanged, the filter removed",
         {{[](HiddenRowsHistoryTest& t) {
              grid::TIntList rows(0, 0);
              rows.Add(2);
              rows.Add(4);
              t.other->HideRowList(rows);
          }},
          {[](HiddenRowsHistoryTest& t) { t.other->SortSwapRows(1, 3); }},
          {[](HiddenRowsHistoryTest& t) { t.other->UnHideRowList(); }, true}},
         true},
        {"rows exchanged, then a row between them hidden",
         {{[](HiddenRowsHistoryTest& t) { t.other->SortSwapRows(2, 5); }},
          {[](HiddenRowsHistoryTest& t) { t.other->HideRow(t.other->DisplToRealRow(3)); }, true}}},
        {"a move into other, a row the drop wrote hidden, then typing",
         {{[](HiddenRowsHistoryTest& t) {
              t.DragCells(t.g, {1, 2, 3, 3}, t.other, 1, 3);
          }},
          {[](HiddenRowsHistoryTest& t) { t.other->HideRow(t.other->DisplToRealRow(4)); }, true},
          {typeInOther}}},
        {"typing, then its row hidden, then typing again",
         {{typeInOther},
          {[](HiddenRowsHistoryTest& t) { t.other->HideRow(t.other->DisplToRealRow(1)); }, true},
          {[](HiddenRowsHistoryTest& t) { Type(*t.other, 3, 2, "again"); }}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TearDown();
        SetUp();
        // A sort leaves a grid with merged blocks or hidden rows as it is.
        other->SplitAllCells();
        other->UnHideRowsAll();
        dragsequence::Apply(*g, {true, true, false, false, false, false, false, false});
        dragsequence::Apply(*other, {false, true, true, false, false, false, false, false});
        other->SetColCount(10);
        std::vector<QString> states{Both()};
        for (const TStep& step : c.Steps) {
            step.Do(*this);
            states.push_back(Both());
        }
        const std::size_t first = c.FirstIsFollowed ? 1 : 0;
        // One Ctrl+Z at a time, through either grid once they share the history: back past the
        // hides and shows after the last step, and that step.
        for (std::size_t k = states.size() - 1; k > first;) {
            while (k > first + 1 && c.Steps[k - 1].View) --k;
            SCOPED_TRACE("undo back to state " + std::to_string(k - 1));
            if (!otherUndo.CanUndo()) {
                ADD_FAILURE() << "nothing left to undo";
                break;
            }
            (k % 2 && gUndo.SharesHistoryWith(otherUndo) ? gUndo : otherUndo).Undo();
            EXPECT_EQ(Both().toStdString(), states[--k].toStdString());
        }
        EXPECT_FALSE(otherUndo.CanUndo());
        UndoAll();
        EXPECT_EQ(Both().toStdString(), states[first].toStdString());
        RedoAll();
        EXPECT_EQ(Both().toStdString(), states.back().toStdString());
    }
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
