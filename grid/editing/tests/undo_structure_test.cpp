// Sorts, row exchanges, column moves and grouping with a linked undo store: a sort is one step that
// undo takes back whole (the rows back where they were, so the steps before it write into the
// right cells), a column move is followed by every stored step (one that splits a merged block is a
// step of its own, which undo takes back with the block), and grouping ends the grid's
// history. Two grids (g "c:r", 10 x 12; other "oc:r", 6 x 8) exchange texts by drag and share one
// history; a reordering takes apart the merged blocks it cuts, and undo gives them back. Then
// generated sequences over grids with a merged block, of edits, row moves by keys, moves between
// the grids, sorts, column moves, undos and redos from either grid: after every step each text
// (a covered cell's own included) shows at most once, every undo gives back exactly the state
// before the step it takes back and every redo the state after it (texts and blocks), so undoing
// everything gives the start and redoing everything the end. Hides and shows the history cannot
// follow are undone with the step before them. The first seed is fixed and printed;
// ZELTO_STRUCTURE_SEED starts from another, ZELTO_STRUCTURE_SEQUENCES runs another number of
// sequences.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <random>
#include <sstream>

#include "../../core/tests/merged_blocks_check.h"
#include "grid/editing/tests/drag_sequence.h"
#include "grid/editing/tests/move_fixture.h"
#include "platform/ui/drag_drop.h"

namespace editingtest {
namespace {

using grid::ZOzeVuzuroVize;

class StructureHistoryTest : public TwoGridDragFixture {
protected:
    void SetUp() override {
        TwoGridDragFixture::SetUp();
        for (ZOzeVuzuroVize* grid : {static_cast<ZOzeVuzuroVize*>(g), static_cast<ZOzeVuzuroVize*>(other)})
            dragsequence::Apply(*grid, {false, false, false, false, false, false, false, false});
    }
    // The cells of `s` selected and dragged from their first cell onto (col, row) of `t`: a move.
    void DragCells(ZOzeVuzuroVize* s, const ui::TGridRect& cells, ZOzeVuzuroVize* t, int col, int row) {
        s->SetSelection(cells);
        const auto centre = [](ZOzeVuzuroVize* grid, int c, int r) {
            const ui::TRect rc = grid->CellRect(c, r);
            return ui::TPoint{(rc.Left + rc.Right) / 2, (rc.Top + rc.Bottom) / 2};
        };
        const ui::TPoint to = t->ClientToScreen(centre(t, col, row));
        script.Steps.clear();
        script.Move(to, ui::MK_LBUTTON).Move(to, ui::MK_LBUTTON).Release(0);
        const ui::TPoint p = centre(s, cells.Left, cells.Top);
        s->FSelectionClick = true;
        s->Clickposx = p.X;
        s->Clickposy = p.Y;
        ui::SetKeyState(ui::VK_LBUTTON, true);
        s->Perform(ui::WM_MOUSEMOVE, int{ui::MK_LBUTTON}, ui::MakeLParam(p.X + 8, p.Y));
        ui::SetKeyState(ui::VK_LBUTTON, false);
    }
    // A text typed into a cell, recorded as an accepted edit is.
    static void Type(ZOzeVuzuroVize& grid, int col, int row, const QString& text) {
        grid.UndoRedo()->RegisterChange(col, row, grid.Cells(col, row), text);
        grid.SetCells(col, row, text);
    }
    QString Both() const { return dragsequence::State(*g) + "\n--\n" + dragsequence::State(*other); }
    // Each grid's texts by the column each stood in at the start (columns moved since put back in
    // their first order), hidden rows in their place, its merged blocks (by those columns and real
    // rows) and its fixed rows.
    static QString Canonical(ZOzeVuzuroVize& grid) {
        QStringList lines, merged;
        std::map<int, int> first;  // by real column: the column it was at the start
        for (int k = 0; k < grid.AllColCount(); ++k) first[grid.ColumnPosition(k)] = k;
        for (int r = 0; r < grid.RowCount(); ++r)
            for (int c = 0; c < grid.AllColCount(); ++c) {
                const grid::TCellSpan span = grid::TSpanRecord::SpanOf(grid, c, r);
                if (span.X >= 0 || span.Y >= 0)
                    merged << QStringLiteral("%1,%2 %3 %4,%5")
                                  .arg(first.count(c) ? first[c] : c)
                                  .arg(grid.DisplToRealRow(r))
                                  .arg(span.Base ? "base" : "in")
                                  .arg(span.X)
                                  .arg(span.Y);
            }
        for (int r = 0; r < grid.AllRowCount(); ++r) {
            QStringList texts;
            if (ZOzeVuzuroVize::TGridItem* hidden = grid.GetHiddenRowStrings(r))
                texts = hidden->Texts;
            else
                for (int c = 0; c < grid.AllColCount(); ++c) texts << grid.Cells(c, grid.RealToDisplRow(r));
            QStringList row;
            for (int k = 0; k < grid.AllColCount(); ++k) {
                const int at = grid.ColumnPosition(k);
                row << (at >= 0 && at < texts.size() ? texts[at] : QString());
            }
            while (!row.isEmpty() && row.last().isEmpty()) row.removeLast();
            lines << (grid.IsHiddenRow(r) ? "#" : "") + row.join('|');
        }
        merged.sort();
        if (!merged.isEmpty()) lines << "merged: " + merged.join("; ");
        lines << QStringLiteral("fixed rows %1").arg(grid.FixedRows());
        return lines.join('\n');
    }
    QString CanonicalBoth() const { return Canonical(*g) + "\n--\n" + Canonical(*other); }
    // Texts shown more than once in the two grids (covered cells' own texts counted).
    std::string Twice() const {
        std::string twice;
        for (const auto& [text, n] : dragsequence::Count({g, other}, true))
            if (n > 1) twice += text.toStdString() + " ";
        return twice;
    }
    void UndoAll() {
        grid::ZOzeVuzuroVize* const gr[2] = {g, other};
        dragsequence::UndoAll(gr);
    }
    void RedoAll() {
        grid::ZOzeVuzuroVize* const gr[2] = {g, other};
        dragsequence::UndoAll(gr, true);
    }
    int Shows(const char* text) const {
        const std::map<QString, int> n = dragsequence::Count({g, other}, true);
        return n.count(text) ? n.at(text) : 0;
    }
};

// Rows moved into other, other sorted descending, Ctrl+Z in other: the sort goes back whole and
// the next undo takes the rows out of the places they came to.
TEST_F(StructureHistoryTest, SortAfterAMoveUndoesWhole) {
    dragsequence::Apply(*g, {true, true, false, false, false, false, false, false});
    dragsequence::Apply(*other, {false, true, true, false, false, false, false, false});
    other->SetColCount(10);
    const QString start = Both();
    DragCells(g, {1, 2, 3, 3}, other, 1, 3);
    const QString moved = Both();
    other->Sort(1, grid::sdDescending);
    const QString sorted = Both();
    ASSERT_NE(sorted.toStdString(), moved.toStdString());
    otherUndo.Undo();
    EXPECT_EQ(Both().toStdString(), moved.toStdString());
    otherUndo.Undo();
    EXPECT_EQ(Both().toStdString(), start.toStdString());
    gUndo.Redo();
    EXPECT_EQ(Both().toStdString(), moved.toStdString());
    gUndo.Redo();
    EXPECT_EQ(Both().toStdString(), sorted.toStdString());
}

// An edit, a sort, Ctrl+Z twice: the edit's old text goes back into the cell it was typed into.
TEST_F(StructureHistoryTest, SortAfterAnEditThenUndo) {
    Type(*other, 1, 2, "zz");
    other->Sort(1, grid::sdDescending);
    otherUndo.Undo();
    otherUndo.Undo();
    EXPECT_EQ(Shows("zz"), 0);
    EXPECT_EQ(Shows("o1:2"), 1);
    EXPECT_EQ(other->Cells(1, 2), "o1:2");
}

// Cells moved into other, a column of other moved, Ctrl+Z: the moved texts go back to g from the
// cells they now stand in, and what they wrote over comes back there.
TEST_F(StructureHistoryTest, ColumnMoveAfterAMoveThenUndo) {
    const QString start = CanonicalBoth();
    DragCells(g, {1, 1, 2, 1}, other, 1, 2);
    other->MoveColumn(1, 4);
    const QString moved = CanonicalBoth();
    otherUndo.Undo();
    for (const char* t : {"1:1", "2:1", "o1:2", "o2:2", "o4:2"}) EXPECT_EQ(Shows(t), 1) << t;
    EXPECT_EQ(CanonicalBoth().toStdString(), start.toStdString());
    otherUndo.Redo();
    EXPECT_EQ(CanonicalBoth().toStdString(), moved.toStdString());
}

// The first cell found whose merged block does not hold together ("" when none): a covered cell
// whose base is no base or does not reach it, or a base with a cell of its block not in it.
std::string BrokenBlock(ZOzeVuzuroVize& grid) {
    for (int r = 0; r < grid.RowCount(); ++r)
        for (int c = 0; c < grid.AllColCount(); ++c) {
            if (!grid.IsMergedCell(c, r)) continue;
            const ui::TPoint base = grid.BaseCell(c, r);
            const ui::TPoint span = grid.CellSpan(base.X, base.Y);
            const std::string at = std::to_string(c) + "," + std::to_string(r);
            if (!grid.IsBaseCell(base.X, base.Y) || c > base.X + span.X || r > base.Y + span.Y)
                return at + " is not in the block of its base";
            if (c != base.X || r != base.Y) continue;
            for (int y = r; y <= r + span.Y; ++y)
                for (int x = c; x <= c + span.X; ++x)
                    if (grid.BaseCell(x, y) != base || !grid.IsMergedCell(x, y))
                        return std::to_string(x) + "," + std::to_string(y) + " is not in the block of " + at;
        }
    return {};
}

// The first row that holds `text` in column `col`.
int RowOf(ZOzeVuzuroVize& grid, int col, const QString& text) {
    for (int r = 0; r < grid.RowCount(); ++r)
        if (grid.Cells(col, r) == text) return r;
    return -1;
}

// Every way the grid reorders rows, after an edit: undo takes the reordering back whole, then the
// edit; redo gives both again. Hidden rows, fixed rows, a single-column sort, column 0 kept in place.
// Merged blocks: a reordering moves each cell's own text with its row (a covered cell's too), takes
// apart the blocks whose cells it separates and moves a block of one row whole; undo gives the
// blocks back with the texts. After the reordering, Check looks at the grid.
struct TReorderCase {
    const char* Name;
    std::function<void(ZOzeVuzuroVize&)> Prepare, Reorder, Check = {};
};

TEST_F(StructureHistoryTest, EveryReorderIsOneStep) {
    const auto sort = [](ZOzeVuzuroVize& grid) { grid.Sort(2, grid::sdDescending); };
    const TReorderCase cases[] = {
        {"sort", {}, sort},
        {"ascending after descending",
         {},
         [](ZOzeVuzuroVize& grid) {
             grid.Sort(3, grid::sdDescending);
             grid.Sort(2, grid::sdAscending);
         }},
        {"single column", [](ZOzeVuzuroVize& grid) { grid.SortSettings().SingleColumn = true; }, sort},
        {"hidden rows",
         [](ZOzeVuzuroVize& grid) {
             grid.HideRow(3);
             grid.HideRow(8);
         },
         sort},
        {"column 0 kept",
         [](ZOzeVuzuroVize& grid) {
             grid.SortSettings().NormalCellsOnly = true;
             grid.SetFixedCols(1);
         },
         sort},
        {"two fixed rows", [](ZOzeVuzuroVize& grid) { grid.SetFixedRows(2); }, sort},
        {"unsort", [](ZOzeVuzuroVize& grid) { grid.Sort(2, grid::sdDescending); },
         [](ZOzeVuzuroVize& grid) { grid.QUnSort(); }},
        {"swap rows", {}, [](ZOzeVuzuroVize& grid) { grid.SwapRows(2, 9); }},
        {"sort swap rows", {}, [](ZOzeVuzuroVize& grid) { grid.SortSwapRows(4, 6); }},
        {"merged blocks",
         [](ZOzeVuzuroVize& grid) {
             grid.MergeCells(4, 5, 2, 2);
             grid.MergeCells(6, 3, 3, 1);
         },
         sort,
         [](ZOzeVuzuroVize& grid) {
             for (int r = 0; r < grid.RowCount(); ++r) EXPECT_FALSE(grid.IsMergedCell(4, r)) << r;
             const int r = RowOf(grid, 6, "6:3");
             EXPECT_TRUE(grid.IsBaseCell(6, r));
             EXPECT_EQ(grid.CellSpan(6, r), (ui::TPoint{2, 0}));
             EXPECT_EQ(grid.GetCellEx(8, r), "6:3");
         }},
        {"merged blocks, single column",
         [](ZOzeVuzuroVize& grid) {
             grid.SortSettings().SingleColumn = true;
             grid.MergeCells(2, 5, 2, 2);
             grid.MergeCells(5, 7, 2, 2);
         },
         sort,
         [](ZOzeVuzuroVize& grid) {
             for (int r = 0; r < grid.RowCount(); ++r) EXPECT_FALSE(grid.IsMergedCell(2, r)) << r;
             EXPECT_EQ(grid.CellSpan(6, 8), (ui::TPoint{1, 1}));
         }},
        {"merged blocks, column 0 kept",
         [](ZOzeVuzuroVize& grid) {
             grid.SortSettings().NormalCellsOnly = true;
             grid.SetFixedCols(1);
             grid.MergeCells(0, 3, 1, 2);
             grid.MergeCells(0, 6, 3, 1);
             grid.MergeCells(4, 8, 2, 1);
         },
         sort,
         [](ZOzeVuzuroVize& grid) {
             for (int r = 0; r < grid.RowCount(); ++r) EXPECT_FALSE(grid.IsMergedCell(0, r)) << r;
             const int r = RowOf(grid, 4, "4:8");
             EXPECT_EQ(grid.CellSpan(5, r), (ui::TPoint{1, 0}));
         }},
        {"merged blocks, hidden rows",
         [](ZOzeVuzuroVize& grid) {
             grid.HideRow(9);
             grid.MergeCells(4, 5, 2, 3);
             grid.MergeCells(1, 7, 2, 3);
             grid.HideRow(6);
         },
         sort},
        {"merged block, swap rows", [](ZOzeVuzuroVize& grid) { grid.MergeCells(3, 2, 2, 2); },
         [](ZOzeVuzuroVize& grid) { grid.SwapRows(2, 9); }},
        // Splitting a cell no block holds lowers the merge count: the block after it is still cut.
        {"merged block the merge count misses",
         [](ZOzeVuzuroVize& grid) {
             grid.SplitCells(1, 1);
             grid.MergeCells(4, 5, 2, 2);
         },
         sort},
    };
    for (const TReorderCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TearDown();
        SetUp();
        if (c.Prepare) c.Prepare(*g);
        gUndo.Reset();
        const QString start = Both();
        Type(*g, 2, 4, "typed");
        const QString typed = Both();
        c.Reorder(*g);
        const QString end = Both();
        ASSERT_NE(end.toStdString(), typed.toStdString());
        EXPECT_EQ(Twice(), "");
        EXPECT_EQ(BrokenBlock(*g), "");
        if (c.Check) c.Check(*g);
        gUndo.Undo();
        // Two sorts are two steps.
        if (gUndo.Level() > 1) gUndo.Undo();
        EXPECT_EQ(Both().toStdString(), typed.toStdString());
        gUndo.Undo();
        EXPECT_EQ(Both().toStdString(), start.toStdString());
        EXPECT_EQ(BrokenBlock(*g), "");
        EXPECT_FALSE(gUndo.CanUndo());
        RedoAll();
        EXPECT_EQ(Both().toStdString(), end.toStdString());
    }
}

// A small MaxLevel: a single-column sort (a change for every cell it moved) is kept whole as the
// newest step, and undone whole.
TEST_F(StructureHistoryTest, SmallMaxLevelKeepsTheSortWhole) {
    gUndo.SetMaxLevel(2);
    g->SortSettings().SingleColumn = true;
    Type(*g, 5, 5, "typed");
    const QString typed = Both();
    g->Sort(3, grid::sdDescending);
    const QString sorted = Both();
    EXPECT_GT(gUndo.Count(), 2);
    gUndo.Undo();
    EXPECT_EQ(Both().toStdString(), typed.toStdString());
    EXPECT_FALSE(gUndo.CanUndo());
    gUndo.Redo();
    EXPECT_EQ(Both().toStdString(), sorted.toStdString());
}

// Shared history: rows moved into other, other sorted, undo from g and from other, redo from either.
TEST_F(StructureHistoryTest, SortInASharedHistory) {
    dragsequence::Apply(*g, {true, true, false, false, false, false, false, false});
    dragsequence::Apply(*other, {false, true, true, false, false, false, false, false});
    other->SetColCount(10);
    const QString start = Both();
    DragCells(g, {1, 2, 3, 3}, other, 1, 3);
    const QString moved = Both();
    other->Sort(2, grid::sdDescending);
    const QString sorted = Both();
    gUndo.Undo();
    EXPECT_EQ(Both().toStdString(), moved.toStdString());
    otherUndo.Undo();
    EXPECT_EQ(Both().toStdString(), start.toStdString());
    otherUndo.Redo();
    gUndo.Redo();
    EXPECT_EQ(Both().toStdString(), sorted.toStdString());
}

// Grouping inserts header rows and takes the group column out, none of it recorded: the grid's
// history ends there, and the texts stay; the other grid's own steps stay.
TEST_F(StructureHistoryTest, GroupingEndsTheGridsHistory) {
    Type(*g, 3, 4, "typed");
    Type(*other, 2, 2, "theirs");
    g->Group(2);
    EXPECT_FALSE(gUndo.CanUndo());
    EXPECT_TRUE(otherUndo.CanUndo());
    otherUndo.Undo();
    EXPECT_EQ(other->Cells(2, 2), "o2:2");
    EXPECT_EQ(Shows("typed"), 1);
    g->UnGroup();
    EXPECT_FALSE(gUndo.CanUndo());
    EXPECT_EQ(Shows("typed"), 1);
}

// Columns inserted or removed by code move cells the stored steps name; the grid's history ends
// there, so no undo writes an old text into a cell that now holds another.
TEST_F(StructureHistoryTest, ColumnsInsertedOrRemovedEndTheGridsHistory) {
    for (const bool insert : {true, false}) {
        SCOPED_TRACE(insert ? "inserted" : "removed");
        TearDown();
        SetUp();
        Type(*g, 5, 4, "typed");
        Type(*other, 2, 2, "theirs");
        if (insert)
            g->InsertCols(2, 1);
        else
            g->RemoveCols(2, 1);
        const QString after = Both();
        EXPECT_FALSE(gUndo.CanUndo());
        gUndo.Undo();
        EXPECT_EQ(Both().toStdString(), after.toStdString());
        EXPECT_EQ(Shows("typed"), 1);
        EXPECT_EQ(Shows(insert ? "4:4" : "6:4"), 1);
        // The other grid's step never needed this grid's columns.
        otherUndo.Undo();
        EXPECT_EQ(other->Cells(2, 2), "o2:2");
    }
}

// A block that a row move by the keys split, a row inserted by code inside where the block stood,
// then the move undone (the block merged again over the rows it names) and another move: the
// inserted row lies inside the recorded block, so the history cannot follow it with the block's
// spans; undoing and redoing everything never makes a block over rows it did not hold, and redoing
// everything gives the end back.
TEST_F(StructureHistoryTest, ARowInsertedByCodeInsideARecordedBlockLeavesNoBrokenBlock) {
    const auto keyDown = [this](int first, int last) {
        g->Navigation().CursorMoveRows = true;
        g->SetOptions(g->Options() | ui::goRangeSelect);
        g->SetSelection({g->FixedCols(), first, g->ColCount() - 1, last});
        ui::SetKeyState(ui::VK_CONTROL, true);
        g->Perform(ui::WM_KEYDOWN, ui::VK_DOWN, 0);
        ui::SetKeyState(ui::VK_CONTROL, false);
        uitest::Flush();
    };
    g->MergeCells(5, 5, 3, 3);
    gUndo.Reset();
    keyDown(7, 8);
    g->InsertRows(6, 1);
    gUndo.Undo();
    EXPECT_EQ(gridcheck::BrokenBlock(*g).toStdString(), "") << "after the undo";
    keyDown(8, 9);
    const QString end = Both();
    UndoAll();
    EXPECT_EQ(gridcheck::BrokenBlock(*g).toStdString(), "") << "undone";
    RedoAll();
    EXPECT_EQ(gridcheck::BrokenBlock(*g).toStdString(), "") << "redone";
    EXPECT_EQ(Both().toStdString(), end.toStdString());
}

// ---- hides and shows in the history ---------------------------------------------------------------

// Rows hidden and shown again among the steps of the history, on the drag sequences' grids (g's
// column 4 hidden; other's row 6 hidden and a merged block at 2,3): hiding and showing never ends
// the history, and undo and redo pass through them. The cases' steps reach the grids through the
// fixture: what they use is public.
class HiddenRowsHistoryTest : public StructureHistoryTest {
public:
    using MoveFixture::g;
    using StructureHistoryTest::DragCells;
    using StructureHistoryTest::gUndo;
    using StructureHistoryTest::other;
    using StructureHistoryTest::otherUndo;
    using StructureHistoryTest::Type;
    void SetUp() override {
        StructureHistoryTest::SetUp();
        g->HideColumn(4);
        other->HideRow(6);
        other->MergeCells(2, 3, 2, 1);
        uitest::Flush();
    }
    using K = dragsequence::TStep::TKind;
    static dragsequence::TStep Step(K kind, int grid, int top = 0) {
        dragsequence::TStep s;
        s.Kind = kind;
        s.Grid = grid;
        s.Top = top;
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
};

// A row of other hidden, two of its rows moved down past it by a drag within other, a row dragged
// from other into g, then other's row hidden from the start shown again: undoing everything puts
// every row of other back in its place (the row shown again below the rows it was below).
TEST_F(HiddenRowsHistoryTest, ARowShownAgainAfterMovesPastItKeepsItsPlaceThroughUndo) {
    // Settings: remove rows, entire rows, insert rows, append rows, copy always, block, row select,
    // disjunct, editing.
    dragsequence::TStep within = Step(K::Drag, 1, 48), out = Step(K::Drag, 1, 83);
    within.SameGrid = true;
    within.Settings[1] = {true, true, false, false, false, false, true, false, false};
    within.Rows = 1, within.Flags = 25, within.Left = 24, within.ToCol = 3, within.ToRow = 95;
    out.Settings[0] = {true, false, true, false, false, false, true, true, false};
    out.Settings[1] = {true, true, true, false, false, true, true, true, true};
    out.Rows = 1, out.Flags = 13, out.Left = 4, out.ToCol = 23, out.ToRow = 56;
    const std::vector<dragsequence::TStep> steps = {Step(K::Hide, 1, 98), within, out, Step(K::Show, 1, 41)};
    EXPECT_EQ(Replay(steps), "");
}

// A row of g moved into other above o0:3, then by code: o0:3 hidden, a row inserted above o0:2,
// o0:6 shown again, o0:2 hidden (just above the dropped row), and a row inserted at the dropped
// row's place (below o0:2, hidden). Ctrl+Z takes the dropped row out and gives g its row back;
// redo puts the dropped row back where it was, above the hidden o0:3, not below it.
TEST_F(HiddenRowsHistoryTest, ARowInsertedByCodeAboveADroppedRowKeepsTheHiddenRowsOnTheirSide) {
    other->SplitAllCells();
    dragsequence::Apply(*g, {true, true, false, false, false, false, false, false});
    dragsequence::Apply(*other, {false, true, true, false, false, false, false, false});
    const QString start = CanonicalBoth();
    DragCells(g, {1, 2, 1, 2}, other, 1, 3);
    ASSERT_EQ(other->Cells(1, 3), "1:2");
    const QString dropped = dragsequence::RealRows(*other)[3];
    other->HideRow(other->DisplToRealRow(4));
    other->InsertRows(2, 1);
    other->UnHideRow(8);  // o0:6, hidden from the start
    other->HideRow(other->DisplToRealRow(3));
    other->InsertRows(3, 1);
    const QStringList end = {"o0:0|o1:0|o2:0|o3:0|o4:0|o5:0",
                             "o0:1|o1:1|o2:1|o3:1|o4:1|o5:1",
                             "",
                             "#o0:2|o1:2|o2:2|o3:2|o4:2|o5:2",
                             "",
                             dropped,
                             "#o0:3|o1:3|o2:3|o3:3|o4:3|o5:3",
                             "o0:4|o1:4|o2:4|o3:4|o4:4|o5:4",
                             "o0:5|o1:5|o2:5|o3:5|o4:5|o5:5",
                             "o0:6|o1:6|o2:6|o3:6|o4:6|o5:6",
                             "o0:7|o1:7|o2:7|o3:7|o4:7|o5:7"};
    ASSERT_EQ(dragsequence::RealRows(*other).join('\n').toStdString(), end.join('\n').toStdString());
    const QString moved = CanonicalBoth();
    // The move is the one step: what code changed in other stays.
    QStringList undone = end;
    undone.removeAt(5);
    otherUndo.Undo();
    EXPECT_EQ(dragsequence::RealRows(*other).join('\n').toStdString(), undone.join('\n').toStdString());
    EXPECT_EQ(Canonical(*g).toStdString(), start.section("\n--\n", 0, 0).toStdString());
    EXPECT_FALSE(otherUndo.CanUndo());
    const QString back = CanonicalBoth();
    UndoAll();
    EXPECT_EQ(CanonicalBoth().toStdString(), back.toStdString());
    RedoAll();
    EXPECT_EQ(CanonicalBoth().toStdString(), moved.toStdString());
    UndoAll();
    EXPECT_EQ(CanonicalBoth().toStdString(), back.toStdString());
}

// Hides and shows the history cannot follow (inside rows a step reordered or inserted, the row of a
// lone text change, or rows of a block whose spans a step recorded): each is undone with the step before it,
// whichever grid's Ctrl+Z, and redone after it, so every undo gives back the state before the last thing done
// and undoing and redoing everything gives the first state and the last one (texts, blocks, hidden and fixed
// rows).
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
        TAction Prepare = {};
    };
    const auto typeInOther = [](HiddenRowsHistoryTest& t) { Type(*t.other, 1, 1, "typed"); };
    const auto prepareBlockOverHiddenRow = [](HiddenRowsHistoryTest& t) {
        t.other->MergeCells(1, 2, 1, 2);
        t.g->HideRow(3);
    };
    const auto dropBlockOverHiddenRow = [](HiddenRowsHistoryTest& t) {
        for (ZOzeVuzuroVize* grid :
             {static_cast<ZOzeVuzuroVize*>(t.g), static_cast<ZOzeVuzuroVize*>(t.other)})
            dragsequence::Apply(*grid, {false, false, false, false, false, true, false, false});
        t.DragCells(t.other, {1, 2, 1, 3}, t.g, 2, 2);
    };
    const auto showRow3 = [](HiddenRowsHistoryTest& t) { t.g->UnHideRow(3); };
    // Ctrl+Up or Ctrl+Down on g's row `row` alone, selected as a whole row.
    const auto keyMove = [](int row, bool up) {
        return [row, up](HiddenRowsHistoryTest& t) {
            t.g->Navigation().CursorMoveRows = true;
            t.g->SetOptions(t.g->Options() | ui::goRangeSelect);
            t.g->SetSelection({t.g->FixedCols(), row, t.g->ColCount() - 1, row});
            ui::SetKeyState(ui::VK_CONTROL, true);
            t.g->Perform(ui::WM_KEYDOWN, up ? ui::VK_UP : ui::VK_DOWN, 0);
            ui::SetKeyState(ui::VK_CONTROL, false);
        };
    };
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
        {"typing, then its row hidden by removal, then typing again",
         {{typeInOther},
          {[](HiddenRowsHistoryTest& t) {
               const int row = t.other->DisplToRealRow(1);
               t.other->HideRowsEx(row, row);
           },
           true},
          {[](HiddenRowsHistoryTest& t) { Type(*t.other, 3, 2, "again"); }}}},
        // The drag takes g's block apart and merges it again over the one row of it that shows:
        // its spans count that row alone, and the row shown again makes the block two rows high.
        {"a row of a block hidden, a drag over the block, the row shown again",
         {{[](HiddenRowsHistoryTest& t) { t.g->HideRow(3); }},
          {[](HiddenRowsHistoryTest& t) {
              dragsequence::Apply(*t.g, {false, true, false, false, false, true, false, false});
              t.DragCells(t.g, {2, 1, 3, 2}, t.g, 4, 1);
          }},
          {[](HiddenRowsHistoryTest& t) { t.g->UnHideRow(3); }, true}},
         true,
         [](HiddenRowsHistoryTest& t) {
             t.g->MergeCells(3, 2, 3, 2);
             t.gUndo.ShareHistory(t.otherUndo);
         }},
        // The block's one row that shows moved up and back down by the keys: the moves name that
        // row alone, and the row shown again makes the block two rows high, which a move of one
        // of its rows would tear.
        {"a row of a block hidden, the row above it moved up and down by keys, the row shown again",
         {{[](HiddenRowsHistoryTest& t) { t.g->HideRow(3); }},
          {keyMove(2, true)},
          {keyMove(1, false)},
          {showRow3, true}},
         true,
         [](HiddenRowsHistoryTest& t) {
             t.g->MergeCells(3, 2, 3, 2);
             t.gUndo.ShareHistory(t.otherUndo);
         }},
        // A block two rows high dropped into g over its rows 2 and 4 (row 3 hidden between them):
        // row 3 comes back inside the block, which it cuts in two, and undo makes it whole again;
        // hidden again straight after, the block stays cut, and undo still gives it back whole.
        {"a block dropped over a hidden row, typing, the row shown again",
         {{dropBlockOverHiddenRow}, {typeInOther}, {showRow3, true}},
         false,
         prepareBlockOverHiddenRow},
        {"a block dropped over a hidden row, typing, the row shown and hidden again",
         {{dropBlockOverHiddenRow},
          {typeInOther},
          {showRow3, true},
          {[](HiddenRowsHistoryTest& t) { t.g->HideRow(3); }, true}},
         false,
         prepareBlockOverHiddenRow},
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
        if (c.Prepare) c.Prepare(*this);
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

// A text typed into a row of other, the row hidden, a column moved, the row shown again. A move
// that only shifts the merged block at 2,3 is followed: the typing is still the last thing done,
// and its undo gives the cell's text back where the column went. A move out of the block splits
// it and is a step of its own: the first undo takes the column back and makes the block whole
// again, the second takes the typing back; redo gives both again. (Real rows: GetCellsEx.)
TEST_F(HiddenRowsHistoryTest, AColumnMovedWhileARowIsHiddenKeepsTheHistory) {
    {
        SCOPED_TRACE("followed");
        Type(*other, 4, 4, "typed");
        other->HideRow(other->DisplToRealRow(4));
        other->MoveColumn(4, 1);
        other->UnHideRow(4);
        ASSERT_TRUE(otherUndo.CanUndo());
        otherUndo.Undo();
        EXPECT_EQ(Shows("typed"), 0);
        EXPECT_EQ(Shows("o4:4"), 1);
        EXPECT_EQ(other->Cells(1, 4).toStdString(), "o4:4");
        otherUndo.Redo();
        EXPECT_EQ(other->Cells(1, 4).toStdString(), "typed");
    }
    TearDown();
    SetUp();
    {
        SCOPED_TRACE("recorded");
        Type(*other, 2, 4, "typed");
        other->HideRow(other->DisplToRealRow(4));
        other->MoveColumn(2, 4);
        ASSERT_FALSE(other->IsMergedCell(3, 3)) << "the move splits the block";
        other->UnHideRow(4);
        ASSERT_TRUE(otherUndo.CanUndo());
        // The show, which the history could not follow past the hidden row's typing, is undone
        // with the move: the row is hidden again, its typing in the column it was typed in.
        otherUndo.Undo();
        EXPECT_EQ(other->GetCellsEx(2, 4).toStdString(), "typed");
        EXPECT_TRUE(other->IsMergedCell(2, 3) && other->IsBaseCell(2, 3));
        EXPECT_EQ(other->CellSpan(2, 3), (ui::TPoint{1, 0}));
        otherUndo.Undo();
        EXPECT_EQ(Shows("typed"), 0);
        EXPECT_EQ(other->GetCellsEx(2, 4).toStdString(), "o2:4");
        otherUndo.Redo();
        otherUndo.Redo();
        EXPECT_EQ(other->GetCellsEx(4, 4).toStdString(), "typed");
        EXPECT_FALSE(other->IsMergedCell(3, 3));
    }
}

// A text typed into other, a move from g into other, the typed row hidden (a view item after the
// move), typing again, Ctrl+Z, then a row of the move removed from g by code: the move goes from
// the history, and with it the typing before it, so the hide leads the history. Undoing everything
// and redoing to the level the history had gives back the grids as they were, the second typing
// still undone: the hide alone is the first step, as undo took it.
TEST_F(HiddenRowsHistoryTest, AHideLeftFirstInTheHistoryIsRedoneAloneAsItWasUndone) {
    other->SplitAllCells();
    other->UnHideRowsAll();
    dragsequence::Apply(*g, {true, true, false, false, false, false, false, false});
    dragsequence::Apply(*other, {false, true, true, false, false, false, false, false});
    Type(*other, 1, 1, "typed");
    DragCells(g, {1, 2, 3, 3}, other, 1, 3);
    other->HideRow(other->DisplToRealRow(1));
    Type(*other, 3, 2, "again");
    gUndo.Undo();
    ASSERT_EQ(Shows("again"), 0);
    g->RemoveRows(2, 1);
    const QString end = CanonicalBoth();
    const int level = gUndo.Level();
    ASSERT_TRUE(gUndo.CanUndo());
    UndoAll();
    EXPECT_EQ(gUndo.Level(), 0);
    while (gUndo.Level() < level) {
        const int before = gUndo.Level();
        gUndo.Redo();
        if (gUndo.Level() == before) break;
    }
    EXPECT_EQ(gUndo.Level(), level);
    EXPECT_EQ(CanonicalBoth().toStdString(), end.toStdString());
    EXPECT_EQ(Shows("again"), 0);
    // The typing after the hide is still there to redo, once.
    gUndo.Redo();
    EXPECT_EQ(Shows("again"), 1);
}

// Typing in three cells of other (the first and the last in row 1), the last two undone, then row 1
// hidden: the history cannot follow it (the row holds the first typing, a change of its own), so the
// hide becomes the last thing done and, as any new action, ends the way to the undone typing, all
// of it: the typing in row 5 is not left to redo without the one in row 1 after it. Undo shows the
// row again and takes the first typing back; redo gives both again.
TEST_F(HiddenRowsHistoryTest, AHideTheHistoryCannotFollowAfterAnUndoEndsTheWayToTheUndoneSteps) {
    const QString start = CanonicalBoth();
    Type(*other, 2, 1, "first");
    Type(*other, 2, 5, "second");
    Type(*other, 3, 1, "third");
    otherUndo.Undo();
    otherUndo.Undo();
    other->HideRow(1);
    const QString hidden = CanonicalBoth();
    EXPECT_FALSE(otherUndo.CanRedo());
    otherUndo.Redo();
    EXPECT_EQ(CanonicalBoth().toStdString(), hidden.toStdString());
    otherUndo.Undo();
    EXPECT_EQ(CanonicalBoth().toStdString(), start.toStdString());
    EXPECT_FALSE(otherUndo.CanUndo());
    otherUndo.Redo();
    EXPECT_EQ(CanonicalBoth().toStdString(), hidden.toStdString());
    EXPECT_EQ(Shows("second"), 0);
}

// Typing in g's row 2, typing in other, g's row 2 hidden (kept after the typing in other: the row
// holds the typing in g), Ctrl+Z (the hide and the typing in other), then other's typed row
// removed by code: the typing in other goes with its row, which would leave the hide first among
// the undone steps, after the typing in g it was never undone with. It goes too, so undo and redo
// agree: undoing everything takes the typing in g back, redoing everything gives the grids as they
// are (the row of g shown).
TEST_F(HiddenRowsHistoryTest, AHideLeftFirstAmongTheUndoneStepsByARowChangeGoes) {
    gUndo.ShareHistory(otherUndo);
    Type(*g, 3, 2, "in g");
    Type(*other, 2, 5, "in other");
    g->HideRow(2);
    ASSERT_TRUE(g->IsHiddenRow(2));
    gUndo.Undo();
    ASSERT_FALSE(g->IsHiddenRow(2));
    ASSERT_EQ(Shows("in other"), 0);
    other->RemoveRows(5, 1);
    const QString end = CanonicalBoth();
    EXPECT_FALSE(gUndo.CanRedo());
    UndoAll();
    EXPECT_EQ(Shows("in g"), 0);
    RedoAll();
    EXPECT_EQ(CanonicalBoth().toStdString(), end.toStdString());
}

// g's block at 2,9 (2 x 2) cut with the cell format, a text typed at 3,6, then row 11 hidden, the
// typing undone and redone, and row 11 shown again: the grid is as after the typing, and undoing
// everything gives the start back, row 11 shown as it was.
TEST_F(HiddenRowsHistoryTest, ARowHiddenAndShownAgainAroundAnUndoAndRedoLeavesNothingToUndo) {
    g->SetOptions(g->Options() | ui::goEditing);
    g->MergeCells(2, 9, 2, 2);
    const QString start = CanonicalBoth();
    g->Navigation().AllowFmtClipboard = true;
    g->SetSelection({2, 9, 3, 9});
    g->CutSelectionToClipboard();
    g->Navigation().AllowFmtClipboard = false;
    Type(*g, 3, 6, "z");
    const QString typed = CanonicalBoth();
    g->HideRow(11);
    gUndo.Undo();
    gUndo.Redo();
    g->UnHideRow(11);
    EXPECT_EQ(CanonicalBoth().toStdString(), typed.toStdString());
    UndoAll();
    EXPECT_FALSE(g->IsHiddenRow(11));
    EXPECT_EQ(CanonicalBoth().toStdString(), start.toStdString());
}

// g's block (5,6: two rows) dragged with the cell format into other at row 3, where it lands at
// 5,8-5,9 (other inserts the rows), its lower row hidden, then everything of other dragged into g
// (a move that empties other's cells): undoing and redoing everything gives the same grids, and
// once the row shows again other holds no block.
TEST_F(HiddenRowsHistoryTest, ABlockMovedAwayFromOverAHiddenRowStaysAwayThroughUndoAndRedo) {
    other->SplitAllCells();
    other->UnHideRowsAll();
    g->UnHideColumn(4);
    g->MergeCells(5, 6, 1, 2);
    const auto all = [](ZOzeVuzuroVize* x) {
        x->SetSelection({x->FixedCols(), x->FixedRows(), x->ColCount() - 1, x->RowCount() - 1});
    };
    dragsequence::Apply(*g, {true, false, false, false, false, true, false, false});
    dragsequence::Apply(*other, {false, false, true, false, false, false, false, false});
    all(g);
    dragsequence::ScriptedDrag(script, {g, other, 1, 1, 1, 3, false});
    uitest::Flush();
    ASSERT_TRUE(other->IsMergedCell(5, 8));
    other->HideRow(9);
    dragsequence::Apply(*other, {false, false, false, true, false, true, false, false});
    dragsequence::Apply(*g, {true, true, true, false, false, false, false, false});
    all(other);
    dragsequence::ScriptedDrag(script, {other, g, 1, 1, 1, 2, false});
    uitest::Flush();
    const QString end = CanonicalBoth();
    UndoAll();
    RedoAll();
    EXPECT_EQ(CanonicalBoth().toStdString(), end.toStdString());
    other->UnHideRow(9);
    // No block spans rows of other: no cell is covered.
    EXPECT_EQ(Canonical(*other).toStdString().find(" in "), std::string::npos)
        << Canonical(*other).toStdString();
}

// ---- generated sequences ---------------------------------------------------------------------------

class StructureSequenceTest : public StructureHistoryTest {
protected:
    // Whether cells (displayed columns, from `col`, `row` on as many as `cells` holds) have one
    // with properties: a drag of such a cell only copies (a merge, or what a merge left, is more
    // than its text), and so does a drop that leaves out the cells a block covers.
    static bool HasProperties(ZOzeVuzuroVize& grid, const ui::TGridRect& cells, int col, int row) {
        for (int r = 0; r <= cells.Bottom - cells.Top; ++r)
            for (int c = 0; c <= cells.Right - cells.Left; ++c)
                if (col + c < grid.ColCount() && grid.GetGridObject(grid.RealColIndex(col + c), row + r))
                    return true;
        return false;
    }
    // One sequence; answers the first broken rule ("" when none), with the steps that led to it.
    std::string Play(unsigned seed, int steps) {
        std::mt19937 rnd(seed);
        const auto pick = [&rnd](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rnd); };
        ZOzeVuzuroVize* const grids[2] = {g, other};
        gUndo.ShareHistory(otherUndo);
        if (pick(0, 1)) g->HideRow(pick(2, 10));
        // A merged block of two or three rows in a column (a column move carries it whole), drawn
        // from a stream of its own so that the steps of a seed stay as they were.
        std::mt19937 blockRnd(seed ^ 0x2545f491u);
        for (ZOzeVuzuroVize* grid : grids) {
            const auto draw = [&blockRnd](int lo, int hi) {
                return std::uniform_int_distribution<int>(lo, hi)(blockRnd);
            };
            if (draw(0, 3) == 0) continue;
            const int high = draw(2, 3);
            const int col = draw(grid->FixedCols(), grid->ColCount() - 1);
            grid->MergeCells(grid->RealColIndex(col), draw(grid->FixedRows(), grid->RowCount() - high), 1,
                             high);
        }
        // By the history's level: the state the grids had there.
        std::map<int, QString> states{{0, CanonicalBoth()}};
        std::string trace;
        int typed = 0;
        for (int i = 0; i < steps; ++i) {
            ZOzeVuzuroVize& grid = *grids[pick(0, 1)];
            const int kind = pick(0, 7);
            const int rows = grid.RowCount() - grid.FixedRows(), cols = grid.ColCount() - grid.FixedCols();
            const int row = grid.FixedRows() + pick(0, std::max(0, rows - 1));
            const int col = grid.FixedCols() + pick(0, std::max(0, cols - 1));
            const int historyLevel = gUndo.Level();
            std::string what;
            if (kind == 0) {
                what = "edit";
                dragsequence::EditAt(grid, {col, row}, ++typed);
            } else if (kind == 1) {
                what = "key move";
                dragsequence::TStep k;
                k.Kind = dragsequence::TStep::TKind::KeyMove;
                k.Top = pick(0, 20);
                k.Rows = pick(0, 1);
                k.Copy = pick(0, 1);
                dragsequence::Outside(grid, k, 0);
            } else if (kind == 2) {
                what = "move between the grids";
                ZOzeVuzuroVize& t = &grid == g ? *other : *g;
                const int visRows = std::min(grid.VisibleRowCount(), rows) - 1;
                const int top = grid.FixedRows() + pick(0, std::max(0, visRows - 1));
                const int left =
                    grid.FixedCols() + pick(0, std::max(0, std::min(grid.VisibleColCount(), cols) - 2));
                const int tRow =
                    t.FixedRows() + pick(0, std::max(0, std::min(t.VisibleRowCount(), t.RowCount()) - 3));
                const ui::TGridRect cells{left, top, left + pick(0, 1), top + pick(0, 1)};
                if (HasProperties(grid, cells, left, top) || HasProperties(t, cells, t.FixedCols(), tRow))
                    what += " (none: it would copy)";
                else
                    DragCells(&grid, cells, &t, t.FixedCols(), tRow);
            } else if (kind == 3 || kind == 4) {
                grid.SortSettings().SingleColumn = pick(0, 3) == 0;
                what = grid.SortSettings().SingleColumn ? "single-column sort" : "sort";
                grid.Sort(grid.RealColIndex(col), pick(0, 1) ? grid::sdDescending : grid::sdAscending);
                grid.SortSettings().SingleColumn = false;
            } else if (kind == 5) {
                what = "column move";
                grid.MoveColumn(col, grid.FixedCols() + pick(0, std::max(0, cols - 1)));
            } else if (kind == 6) {
                what = "undo";
                grid.UndoRedo()->Undo();
            } else {
                what = "redo";
                grid.UndoRedo()->Redo();
            }
            trace += "  " + what + " in " + (&grid == g ? "g" : "other") + "\n";
            const QString now = CanonicalBoth();
            const int level = gUndo.Level();
            if (const std::string twice = Twice(); !twice.empty())
                return "shown twice after " + what + ": " + twice + "\n" + trace;
            if (kind == 6 || kind == 7 || level == historyLevel) {
                // An undo or a redo gives the state of its level; a column move that tears no block
                // (followed, not recorded) and a sort that kept the order leave the state as it was.
                if (now != states[level])
                    return what + " gave\n" + now.toStdString() + "\nfor\n" + states[level].toStdString() +
                           "\n" + trace;
                continue;
            }
            // A new step: the undone ones are gone.
            states.erase(states.upper_bound(historyLevel), states.end());
            states[level] = now;
        }
        // Everything undone, then everything redone.
        UndoAll();
        if (CanonicalBoth() != states.begin()->second)
            return "undoing everything gave\n" + CanonicalBoth().toStdString() + "\n" + trace;
        RedoAll();
        if (CanonicalBoth() != states.rbegin()->second)
            return "redoing everything gave\n" + CanonicalBoth().toStdString() + "\n" + trace;
        return {};
    }
};

TEST_F(StructureSequenceTest, EditsMovesSortsAndColumnMovesUndoAndRedoExactly) {
    const int sequences = qEnvironmentVariableIntValue("ZELTO_STRUCTURE_SEQUENCES") > 0
                              ? qEnvironmentVariableIntValue("ZELTO_STRUCTURE_SEQUENCES")
                              : 40;
    const unsigned first = qEnvironmentVariableIsSet("ZELTO_STRUCTURE_SEED")
                               ? qEnvironmentVariable("ZELTO_STRUCTURE_SEED").toUInt()
                               : 1;
    std::printf("structure sequence seed %u\n", first);
    RecordProperty("seed", std::to_string(first));
    for (int i = 0; i < sequences; ++i) {
        const unsigned seed = first + static_cast<unsigned>(i);
        TearDown();
        SetUp();
        const std::string broken = Play(seed, 24);
        if (!broken.empty()) {
            ADD_FAILURE() << "seed " << seed << ": " << broken;
            return;
        }
    }
}

}  // namespace
}  // namespace editingtest
