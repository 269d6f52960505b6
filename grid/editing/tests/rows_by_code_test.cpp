// Rows inserted and removed by code, and rows a lower row count cuts off: every hidden row shows
// again between the shown rows it stood between, rows a grown count adds come in empty and in no
// merged block, and drag sequences whose redo once lost the merged blocks of appended rows.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>

#include "grid/core/undo_redo.h"
#include "grid/editing/tests/drag_sequence.h"
#include "grid/editing/tests/move_fixture.h"

namespace editingtest {
namespace {

using grid::ZOzeVuzuroVize;

class RowsByCodeTest : public MoveFixture {
protected:
    // Column 0 of every real row in order, "n" for the text "0:n", "#n" for a hidden row, "_" for
    // an empty row.
    std::string Order() {
        std::string order;
        for (const QString& line : dragsequence::RealRows(*g)) {
            const bool hidden = line.startsWith('#');
            const QString first = line.mid(hidden ? 1 : 0).section('|', 0, 0);
            order += (order.empty() ? "" : " ") + std::string(hidden ? "#" : "") +
                     (first.isEmpty() ? std::string("_") : first.mid(2).toStdString());
        }
        return order;
    }
};

// Real rows 3 and 7 hidden (shown rows 0 1 2 4 5 6 8 9 10 11), then a change by code. Each hidden
// row, shown again, stands between the shown rows it stood between; new rows go below the hidden
// rows just above them.
TEST_F(RowsByCodeTest, HiddenRowsKeepTheirNeighboursThroughRowsChangedByCode) {
    struct TCase {
        const char* Name;
        std::function<void(ZOzeVuzuroVize&)> Change;
        const char* Want;
    };
    const TCase cases[] = {
        {"rows inserted above both hidden rows", [](ZOzeVuzuroVize& x) { x.InsertRows(2, 2); },
         "0 1 _ _ 2 #3 4 5 6 #7 8 9 10 11"},
        {"a row inserted just below a hidden row", [](ZOzeVuzuroVize& x) { x.InsertRows(3, 1); },
         "0 1 2 #3 _ 4 5 6 #7 8 9 10 11"},
        {"a row inserted between the hidden rows", [](ZOzeVuzuroVize& x) { x.InsertRows(4, 1); },
         "0 1 2 #3 4 _ 5 6 #7 8 9 10 11"},
        {"a row added below a hidden last row",
         [](ZOzeVuzuroVize& x) {
             x.HideRow(11);
             x.AddRow();
         },
         "0 1 2 #3 4 5 6 #7 8 9 10 #11 _"},
        {"a row inserted by the Insert key's hook", [](ZOzeVuzuroVize& x) { x.AutoInsertRow(1); },
         "0 _ 1 2 #3 4 5 6 #7 8 9 10 11"},
        {"rows removed above the hidden rows", [](ZOzeVuzuroVize& x) { x.RemoveRows(1, 2); },
         "0 #3 4 5 6 #7 8 9 10 11"},
        {"a list of rows removed",
         [](ZOzeVuzuroVize& x) {
             grid::TIntList rows(0, 0);
             rows.Add(1);
             rows.Add(5);
             x.RemoveRowList(rows);
         },
         "0 2 #3 4 5 #7 8 9 10 11"},
        {"the row count lowered past a hidden row and raised again",
         [](ZOzeVuzuroVize& x) {
             x.SetRowCount(5);
             x.SetRowCount(7);
         },
         "0 1 2 #3 4 5 #7 _ _"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TearDown();
        SetUp();
        g->HideRow(3);
        g->HideRow(7);
        c.Change(*g);
        EXPECT_EQ(Order(), c.Want);
        g->UnHideRowsAll();
        EXPECT_EQ(g->NumHiddenRows(), 0);
        std::string shown = c.Want;
        for (std::size_t at; (at = shown.find('#')) != std::string::npos;) shown.erase(at, 1);
        EXPECT_EQ(Order(), shown) << "shown again in their places";
    }
}

// Rows a lower row count cuts off take their texts, cell properties and merged blocks with them;
// a block reaching into them from above keeps the rows that stay.
TEST_F(RowsByCodeTest, RowsALowerCountCutOffComeBackEmptyAndUnmerged) {
    const auto emptyRow = [this](int row) {
        for (int c = 0; c < g->AllColCount(); ++c) {
            EXPECT_EQ(g->Cells(c, row), QString()) << c << ", " << row;
            EXPECT_FALSE(g->HasCellProperties(c, row)) << c << ", " << row;
        }
    };
    g->MergeCells(2, 7, 2, 1);
    g->SetRowCount(7);
    g->SetRowCount(8);
    emptyRow(7);
    EXPECT_EQ(g->MergeCount(), 0);

    g->SetRowCount(12);
    g->MergeCells(1, 4, 2, 4);  // rows 4 .. 7
    g->MergeCells(6, 5, 1, 3);  // one column, rows 5 .. 7
    g->SetRowCount(6);
    EXPECT_EQ(g->CellSpan(1, 4), (ui::TPoint{1, 1})) << "cut to rows 4 and 5";
    EXPECT_EQ(g->BaseCell(2, 5), (ui::TPoint{1, 4}));
    EXPECT_FALSE(g->IsMergedCell(6, 5)) << "one cell left is no block";
    EXPECT_EQ(g->MergeCount(), 1);
    g->SetRowCount(9);
    for (int r = 6; r < 9; ++r) emptyRow(r);
    EXPECT_EQ(g->CellSpan(1, 4), (ui::TPoint{1, 1}));
}

// A lower row count inside a step of the undo store: undo gives back the rows with their texts and
// the block they cut, redo cuts them again.
TEST_F(RowsByCodeTest, ARowCountLoweredInAStepUndoesWithItsBlocks) {
    grid::TZvGridUndoRedo store(nullptr);
    g->SetUndoRedo(&store);
    g->MergeCells(1, 4, 2, 4);
    store.BeginStep();
    g->SetRowCount(6);
    store.EndStep();
    store.Undo();
    EXPECT_EQ(g->RowCount(), 12);
    EXPECT_EQ(g->Cells(3, 9), QStringLiteral("3:9"));
    EXPECT_EQ(g->Cells(2, 7), QStringLiteral("2:7"));
    EXPECT_EQ(g->CellSpan(1, 4), (ui::TPoint{1, 3})) << "the block whole again";
    store.Redo();
    EXPECT_EQ(g->RowCount(), 6);
    EXPECT_EQ(g->CellSpan(1, 4), (ui::TPoint{1, 1}));
    g->SetRowCount(8);
    EXPECT_EQ(g->Cells(2, 7), QString());
    g->SetUndoRedo(nullptr);
}

// Drag sequences over two grids (a hidden column in the first, a hidden row and a merged block in
// the second, each with an undo store) replayed from their seeds, checked after every step (undo
// and redo of everything included): rows moved into the second grid past its last row after its
// row count was lowered once brought back the merged blocks the lowered count had left there, so
// that no step recorded them and redo of everything did not give them back; and two drags, a hide,
// a row inserted by code, a hide and a show, where every hidden row must show again in its place.
class RowsByCodeDragReplay : public TwoGridDragFixture {
protected:
    void SetUp() override {
        TwoGridDragFixture::SetUp();
        g->HideColumn(4);
        other->HideRow(6);
        other->MergeCells(2, 3, 2, 1);
        uitest::Flush();
        gUndo.Reset();
        otherUndo.Reset();
    }
    std::string Replay(unsigned seed, int steps, bool keys, bool outside) {
        std::vector<dragsequence::TStep> list =
            dragsequence::Generate(seed, steps, true, outside, keys, false);
        dragsequence::MixHistorySteps(list, seed);
        std::ostringstream trace;
        const std::string broken = dragsequence::Play(
            *g, *other, list, [this](const dragsequence::TDrag& d) { dragsequence::ScriptedDrag(script, d); },
            &trace, {});
        return broken.empty() ? broken : broken + "\nstep by step:\n" + trace.str();
    }
};

TEST_F(RowsByCodeDragReplay, SequencesWhoseRedoOnceLostBlocksGiveBothGridsBack) {
    struct TReplay {
        unsigned Seed;
        bool Keys, Outside;
    };
    for (const TReplay& r : {TReplay{7300038, false, false}, TReplay{7300038, true, true},
                             TReplay{8400017, false, false}, TReplay{8400017, true, true}}) {
        SCOPED_TRACE(r.Seed);
        TearDown();
        SetUp();
        EXPECT_EQ(Replay(r.Seed, 25, r.Keys, r.Outside), "");
    }
}

}  // namespace
}  // namespace editingtest
