// Row and column structure operations: removal, insertion and clearing with the side stores in
// step (heights, hidden rows and columns, merged blocks, selection flags).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "grid/core/floating_footer.h"
#include "grid/core/string_grid.h"

namespace grid {
namespace {

// Drives a real grid through removing, inserting, clearing, hiding and filtering rows and columns,
// and checks that what is stored beside the texts moves or goes with them. Text names a cell by
// the column and row it was written at, so a text found elsewhere tells which row or column moved
// there. The short cases share one table and one starting grid, while the tests after it build
// their own grids for merged blocks, hidden rows, selection flags and scrolling. The last test
// makes the same change on two grids that move their rows in different ways and compares the
// results.
QString Text(int c, int r) {
    return QStringLiteral("%1:%2").arg(c).arg(r);
}

// Gives each row a height of its own, 10 plus its number, so a height that did not travel with its
// row shows up: row 3 is 13 high wherever it lands. Fixed rows are left to the caller.
void Fill(ZOzeVuzuroVize& g, int cols, int rows) {
    g.SetColCount(cols);
    g.SetRowCount(rows);
    for (int r = 0; r < rows; ++r) {
        g.SetRowHeights(r, 10 + r);
        for (int c = 0; c < cols; ++c) g.SetCells(c, r, Text(c, r));
    }
}

// A user object that counts its destructions.
struct TCounted : ui::TPersistent {
    // Keeps a reference to the caller's counter, so the counter has to outlive the object. The
    // cases below count in a local variable that dies before the grid does, which is why the
    // objects must be freed inside the case.
    explicit TCounted(int& n) : N(n) {}
    // Overrides a virtual destructor, so deleting through a ui::TPersistent pointer is counted as
    // well.
    ~TCounted() override { ++N; }
    int& N;
};

// Each case gets a new grid of 4 columns and 6 rows with row 0 fixed, so the data rows are 1 to 5
// and no case depends on another.
TEST(RowColOps, EdgeCases) {
    struct TCase {
        std::string Name;
        std::function<void(ZOzeVuzuroVize&)> Check;
    };
    const std::vector<TCase> cases = {
        {"removing the last two of five data rows with the last current",
         [](ZOzeVuzuroVize& g) {
             // Row 5 is the last row and about to be removed together with row 4, so the current
             // row has to fall back to 3, the last one left.
             g.SetRow(5);
             // Puts a property object on a row that goes, to check that removal empties the
             // property store as well as the texts.
             g.GetCellProperties(2, 5)->SetGraphicObject(new TCellGraphic());
             g.RemoveRows(4, 2);
             EXPECT_EQ(g.RowCount(), 4);
             EXPECT_EQ(g.Row(), 3);
             // Rows 4 and 5 now lie past the row count but can still be read, which is how
             // leftovers would show.
             for (int r = 4; r < 6; ++r) {
                 EXPECT_TRUE(g.Cells(0, r).isEmpty());
                 EXPECT_EQ(g.GetGridObject(2, r), nullptr);
             }
             EXPECT_EQ(g.Cells(0, 3), Text(0, 3));
         }},
        {"removal counts past the last row are clipped",
         [](ZOzeVuzuroVize& g) {
             // From row 3 only rows 3, 4 and 5 exist, so 100 acts as 3 and three rows remain.
             // RemoveRowsEx then takes rows 1 and 2 and leaves the fixed row.
             g.RemoveRows(3, 100);
             EXPECT_EQ(g.RowCount(), 3);
             g.RemoveRowsEx(1, 100);
             EXPECT_EQ(g.RowCount(), 1);
         }},
        {"DeleteDisplayRows clips its count and keeps heights with their rows",
         [](ZOzeVuzuroVize& g) {
             // Rows 1 and 2 go, so the old row 3 arrives at row 1 with its height of 13. In the
             // second call only rows 2 and 3 of the remaining four can go.
             g.DeleteDisplayRows(1, 2, false);
             EXPECT_EQ(g.RowCount(), 4);
             EXPECT_EQ(g.Cells(0, 1), Text(0, 3));
             EXPECT_EQ(g.RowHeights(1), 13);
             g.DeleteDisplayRows(2, 50, false);
             EXPECT_EQ(g.RowCount(), 2);
         }},
        {"RemoveCols with a count beyond the last column removes what exists",
         [](ZOzeVuzuroVize& g) {
             // Only columns 2 and 3 exist from there on, so two columns stay and column 1 keeps
             // its text.
             g.RemoveCols(2, 10);
             EXPECT_EQ(g.ColCount(), 2);
             EXPECT_TRUE(g.Cells(2, 0).isEmpty());
             EXPECT_EQ(g.Cells(1, 0), Text(1, 0));
         }},
        {"RemoveCols and InsertCols do nothing for a count of 0 or less",
         [](ZOzeVuzuroVize& g) {
             g.RemoveCols(1, 0);
             g.RemoveCols(1, -2);
             g.InsertCols(1, 0);
             g.InsertCols(1, -1);
             EXPECT_EQ(g.ColCount(), 4);
             EXPECT_EQ(g.Cells(1, 2), Text(1, 2));
         }},
        {"InsertCols shifts cells right and widths with their columns",
         [](ZOzeVuzuroVize& g) {
             // A width unlike the default marks the column. After two columns are inserted at 1 it
             // must be found at 1 + 2 = 3, while the new column 1 has the default width.
             g.SetColWidths(1, 31);
             g.InsertCols(1, 2);
             EXPECT_EQ(g.ColCount(), 6);
             EXPECT_TRUE(g.Cells(1, 0).isEmpty());
             EXPECT_EQ(g.Cells(3, 0), Text(1, 0));
             EXPECT_EQ(g.ColWidths(3), 31);
             EXPECT_EQ(g.ColWidths(1), g.DefaultColWidth());
         }},
        {"InsertRows moves rows down and gives the new ones the default height",
         [](ZOzeVuzuroVize& g) {
             // The new rows are 2 and 3. The old row 2 moves to 2 + 2 = 4 and takes its height of
             // 12 along.
             g.InsertRows(2, 2, true);
             EXPECT_EQ(g.RowCount(), 8);
             EXPECT_TRUE(g.Cells(0, 2).isEmpty());
             EXPECT_EQ(g.RowHeights(2), g.DefaultRowHeight());
             EXPECT_EQ(g.Cells(0, 4), Text(0, 2));
             EXPECT_EQ(g.RowHeights(4), 12);
         }},
        {"ClearRows with hidden columns also empties the hidden cells",
         [](ZOzeVuzuroVize& g) {
             // Cells still reaches the hidden column under its real number 1, so the loop covers
             // it. Row 3 shows that the clearing stops at the one row asked for.
             g.HideColumn(1);
             g.ClearRows(2, 1);
             for (int c = 0; c < 4; ++c) EXPECT_TRUE(g.Cells(c, 2).isEmpty());
             EXPECT_EQ(g.Cells(1, 3), Text(1, 3));
         }},
        {"ClearRect over the whole grid clears the cell-properties flag, a smaller one does not",
         [](ZOzeVuzuroVize& g) {
             // Called only to give the cell a property object, which raises the flag.
             g.GetCellProperties(1, 1);
             // The rectangle contains the only cell with properties but leaves out column 3, so
             // the flag stays up. Only a rectangle from 0, 0 to 3, 5, the whole grid, lowers it.
             g.ClearRect(0, 0, 2, 5);
             EXPECT_TRUE(g.HasCellProps());
             g.GetCellProperties(1, 1);
             g.ClearRect(0, 0, 3, 5);
             EXPECT_FALSE(g.HasCellProps());
             EXPECT_EQ(g.GetGridObject(1, 1), nullptr);
         }},
        {"with ClearTextOnly a cleared cell keeps its properties",
         [](ZOzeVuzuroVize& g) {
             // The colour lets the check after clearing tell the kept object from a newly made
             // one.
             g.GetCellProperties(2, 2)->SetBrushColor(0x123456);
             g.ClearTextOnly = true;
             g.ClearRect(2, 2, 2, 2);
             EXPECT_TRUE(g.Cells(2, 2).isEmpty());
             ASSERT_NE(g.GetGridObject(2, 2), nullptr);
             EXPECT_EQ(g.GetGridObject(2, 2)->BrushColor(), 0x123456);
         }},
        {"with OwnsObjects each cleared user object is freed once",
         [](ZOzeVuzuroVize& g) {
             int freed = 0;
             // The pointer becomes a ui::TPersistent pointer before it becomes a number, because a
             // number carries no type: whoever turns it back must get the address of that same
             // base.
             g.SetObjectEx(
                 1, 1, reinterpret_cast<std::uintptr_t>(static_cast<ui::TPersistent*>(new TCounted(freed))));
             g.SetObjectEx(
                 2, 1, reinterpret_cast<std::uintptr_t>(static_cast<ui::TPersistent*>(new TCounted(freed))));
             g.OwnsObjects = true;
             g.ClearRows(1, 1);
             // The second clearing must find no objects left. If the cleared cells kept their
             // pointers, the same objects would be deleted again.
             g.ClearRows(1, 1);
             EXPECT_EQ(freed, 2);
         }},
        {"AddRow with a fixed-last-row floating footer adds the row above the footer row",
         [](ZOzeVuzuroVize& g) {
             // Turns the last row, row 5, into the footer row.
             g.FloatingFooter().SetVisible(true);
             g.SetCells(1, 4, QStringLiteral("last data"));
             // The new row takes number 5 and pushes the footer from 5 to 6. Row 4, the last data
             // row, must not move.
             g.AddRow();
             EXPECT_EQ(g.RowCount(), 7);
             EXPECT_EQ(g.Cells(0, 6), Text(0, 5)) << "the footer row stays last";
             EXPECT_TRUE(g.Cells(0, 5).isEmpty());
             EXPECT_EQ(g.Cells(1, 4), QStringLiteral("last data"));
             EXPECT_EQ(g.FixedFooters(), 1);
         }},
        {"InsertRows at the end with the floating footer shown keeps the footer row last",
         [](ZOzeVuzuroVize& g) {
             g.FloatingFooter().SetVisible(true);
             // The position asked for is 6, behind the footer row. The two new rows still land at
             // 5 and 6, and the footer moves from 5 to 7.
             g.InsertRows(g.RowCount(), 2, true);
             EXPECT_EQ(g.RowCount(), 8);
             EXPECT_EQ(g.Cells(0, 7), Text(0, 5));
             EXPECT_TRUE(g.Cells(0, 5).isEmpty());
             EXPECT_TRUE(g.Cells(0, 6).isEmpty());
         }},
        {"RemoveCols frees the user objects the grid owns, also those a text-only clear kept",
         [](ZOzeVuzuroVize& g) {
             int freed = 0;
             // Both objects sit in column 2, so removing that one column has to free two.
             for (int r : {1, 2})
                 g.SetObjectEx(
                     2, r,
                     reinterpret_cast<std::uintptr_t>(static_cast<ui::TPersistent*>(new TCounted(freed))));
             g.OwnsObjects = true;
             g.RemoveCols(2, 1);
             EXPECT_EQ(freed, 2);
             g.SetObjectEx(
                 1, 1, reinterpret_cast<std::uintptr_t>(static_cast<ui::TPersistent*>(new TCounted(freed))));
             // With this flag a clear leaves objects in their cells. Removing the column must free
             // the object all the same, since no cell would hold it afterwards.
             g.ClearTextOnly = true;
             g.RemoveCols(1, 1);
             EXPECT_EQ(freed, 3);
             EXPECT_EQ(g.ColCount(), 2);
         }},
        {"Clear and ClearNormalCells take the nodes (showing their rows) and the typed search",
         [](ZOzeVuzuroVize& g) {
             // The node covers rows 1 to 3. Contracting it hides the two rows under it, so 6 - 2 =
             // 4 rows are displayed.
             g.AddNode(1, 3);
             g.ContractNode(1);
             ASSERT_EQ(g.RowCount(), 4);
             g.SearchInc = QStringLiteral("ab");
             g.Clear();
             EXPECT_EQ(g.NumNodes(), 0);
             EXPECT_EQ(g.RowCount(), 6) << "the contracted rows are shown again";
             EXPECT_TRUE(g.SearchInc.isEmpty());
             EXPECT_TRUE(g.Cells(1, 2).isEmpty());
             g.SetFixedCols(0);
             g.AddNode(2, 2);
             g.ClearNormalCells();
             EXPECT_EQ(g.NumNodes(), 0);
         }},
        {"removing rows keeps the floating footer: its row last, never current, its settings",
         [](ZOzeVuzuroVize& g) {
             g.FloatingFooter().SetVisible(true);
             // The second pass works on what the first one left: RemoveRows takes two of six rows,
             // then DeleteRowRange takes one of the remaining four, which makes three.
             for (const bool display : {false, true}) {
                 // Starts on the last row above the footer, so that after the removal the old row
                 // number would point at the footer or past the end. In the first pass row 4 has
                 // to become row 2 of four rows.
                 g.SetRow(g.RowCount() - 2);
                 if (display)
                     g.DeleteRowRange(1, 1);
                 else
                     g.RemoveRows(2, 2);
                 EXPECT_EQ(g.Cells(0, g.RowCount() - 1), Text(0, 5));
                 EXPECT_EQ(g.Row(), g.RowCount() - 2);
                 EXPECT_TRUE(g.FloatingFooter().Visible());
                 EXPECT_EQ(g.FixedFooters(), 1);
                 EXPECT_TRUE(g.HideLastRow());
             }
             EXPECT_EQ(g.RowCount(), 3);
         }},
        {"DeleteRowRange with nodes puts the current cell in the first normal column",
         [](ZOzeVuzuroVize& g) {
             g.AddNode(1, 2);
             g.SetCol(3);
             g.SetRow(4);
             // Makes sure the column really starts at 3. Otherwise finding it in the first normal
             // column would not prove that the deletion moved it.
             ASSERT_EQ(g.Col(), 3);
             g.DeleteRowRange(3, 1);
             EXPECT_EQ(g.Col(), g.FixedCols());
             EXPECT_EQ(g.Row(), 4);
         }},
        {"IsCell matches the whole text with its case",
         [](ZOzeVuzuroVize& g) {
             g.SetCells(2, 3, QStringLiteral("ABC"));
             g.SetCells(3, 3, QStringLiteral("abcd"));
             // Both start at -1, which is no valid position, so the values checked below must come
             // from the successful search. "ABC" differs in case and "abcd" is longer, so neither
             // counts as a match.
             int c = -1, r = -1;
             EXPECT_FALSE(g.IsCell(QStringLiteral("abc"), c, r));
             g.SetCells(1, 4, QStringLiteral("abc"));
             EXPECT_TRUE(g.IsCell(QStringLiteral("abc"), c, r));
             EXPECT_EQ(c, 1);
             EXPECT_EQ(r, 4);
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        ZOzeVuzuroVize g(nullptr);
        Fill(g, 4, 6);
        g.SetFixedRows(1);
        c.Check(g);
    }
}

// The focus check that removing rows asks, with the current cell held inside the normal cells.
class TSelectCellGrid : public ZOzeVuzuroVize {
public:
    using ZOzeVuzuroVize::ZOzeVuzuroVize;
    // Questions in the order they were asked, so the first entry is the position before anything
    // was adjusted.
    QList<QPoint> Asked;

protected:
    // Records the question and leaves the answer to the base class, so the grid behaves as it
    // would without the recording.
    bool SelectCell(int col, int row) override {
        Asked << QPoint(col, row);
        return ZOzeVuzuroVize::SelectCell(col, row);
    }
};

TEST(RowColOps, RemoveRowsAsksTheFocusCheckForTheCurrentCell) {
    TSelectCellGrid g(nullptr);
    Fill(g, 4, 6);
    g.SetFixedRows(1);
    g.SetCol(2);
    g.SetRow(5);
    // Moving the current cell can ask the same check, so those entries are dropped and the list
    // holds only what RemoveRows asks.
    g.Asked.clear();
    g.RemoveRows(1, 2);
    ASSERT_FALSE(g.Asked.isEmpty());
    // The check names the current cell by its old position, row 5. Only then does the current row
    // become 3, the last of the four rows left.
    EXPECT_EQ(g.Asked.first(), QPoint(2, 5));
    EXPECT_EQ(g.Row(), 3);
}

TEST(RowColOps, RemoveRowListCompactsTheRowsAndFreesTheRemovedOnes) {
    ZOzeVuzuroVize g(nullptr);
    Fill(g, 3, 6);
    // Properties on both rows that go, while row 4, which stays, gets a colour below. The colour
    // must turn up at row 2 and nothing may remain past the new end.
    for (int r : {1, 3}) g.GetCellProperties(2, r)->SetGraphicObject(new TCellGraphic());
    g.GetCellProperties(2, 4)->SetBrushColor(0x0A0B0C);
    TIntList list(0, 0);
    list.Insert(1);
    list.Insert(3);
    g.RemoveRowList(list);
    ASSERT_EQ(g.RowCount(), 4);
    // The index is the new row and the value the old one: new row 2 was row 4, so it must show
    // that row's text and a height of 14.
    const std::vector<int> kept{0, 2, 4, 5};
    for (int r = 0; r < 4; ++r) {
        EXPECT_EQ(g.Cells(0, r), Text(0, kept[static_cast<std::size_t>(r)]));
        EXPECT_EQ(g.RowHeights(r), 10 + kept[static_cast<std::size_t>(r)]);
    }
    ASSERT_NE(g.GetGridObject(2, 2), nullptr);
    EXPECT_EQ(g.GetGridObject(2, 2)->BrushColor(), 0x0A0B0C);
    for (int r = 4; r < 6; ++r) EXPECT_EQ(g.GetGridObject(2, r), nullptr);
}

TEST(RowColOps, AShorterGridScrollsBackToFillTheView) {
    ZOzeVuzuroVize g(nullptr);
    Fill(g, 3, 40);
    g.SetTopRow(30);
    ASSERT_EQ(g.TopRow(), 30);
    // Leaves 30 rows, numbered 0 to 29, so the old top row 30 no longer exists and the view has to
    // scroll back.
    g.RemoveRows(1, 10);
    ASSERT_GT(g.VisibleRowCount(), 0);
    // The number of visible rows depends on the size of the control, so the expected top row is
    // worked out. With 30 rows, F of them fixed and V visible, it is 28 + F - V.
    EXPECT_EQ(g.TopRow(), g.RowCount() + g.FixedRows() - g.VisibleRowCount() - 2);
}

TEST(RowColOps, RemovingRowsAboveAHiddenRowKeepsItBetweenItsNeighbours) {
    ZOzeVuzuroVize g(nullptr);
    Fill(g, 3, 10);
    g.HideRow(6);
    // Both removed rows lie above the hidden one, so its stored index falls from 6 to 4. Once
    // shown again it must sit between the old rows 5 and 7.
    g.RemoveRows(1, 2);
    EXPECT_EQ(g.GridItems().front()->Idx, 4);
    g.UnHideRowsAll();
    EXPECT_EQ(g.Cells(0, 3), Text(0, 5));
    EXPECT_EQ(g.Cells(0, 4), Text(0, 6));
    EXPECT_EQ(g.Cells(0, 5), Text(0, 7));
}

TEST(RowColOps, RemovingRowsAcrossAHiddenRowCountsOnlyRowsBelowIt) {
    // Displayed rows 3 and 4 are real rows 3 and 5: the hidden real row 4 has one removed row
    // beneath it.
    ZOzeVuzuroVize g(nullptr);
    Fill(g, 3, 10);
    g.HideRow(4);
    g.RemoveRows(3, 2);
    // Taking off the whole count would give 4 - 2 = 2 and put the row back in the wrong place.
    // Only real row 3 came before it, so the index is 3.
    EXPECT_EQ(g.GridItems().front()->Idx, 3);
    g.UnHideRowsAll();
    EXPECT_EQ(g.Cells(0, 2), Text(0, 2));
    EXPECT_EQ(g.Cells(0, 3), Text(0, 4));
    EXPECT_EQ(g.Cells(0, 4), Text(0, 6));
}

TEST(RowColOps, RemoveRowsExLowersLaterHiddenRows) {
    ZOzeVuzuroVize g(nullptr);
    Fill(g, 3, 10);
    g.HideRow(7);
    g.RemoveRowsEx(2, 2);
    // Rows 2 and 3 go, so the hidden row's index falls from 7 to 5. The count is 10 less the
    // hidden row and the two removed ones, 7.
    EXPECT_EQ(g.GridItems().front()->Idx, 5);
    EXPECT_EQ(g.RowCount(), 7);
}

TEST(RowColOps, RemovingARowThroughAMergedBlockSplitsIt) {
    ZOzeVuzuroVize g(nullptr);
    Fill(g, 4, 8);
    g.MergeCells(1, 2, 2, 3);  // columns 1-2, rows 2-4
    g.MergeCells(1, 6, 2, 2);  // below the removed row: moves up whole
    // Row 3 is the middle of the first block, which is therefore split into single cells. The
    // second block only moves, from rows 6 and 7 to 5 and 6.
    g.RemoveRows(3, 1);
    // Holds for whatever is still merged: the base cell a merged cell names must be a base itself,
    // lie no further right or down, and span far enough to reach that cell.
    for (int r = 0; r < g.RowCount(); ++r)
        for (int c = 0; c < g.ColCount(); ++c) {
            if (!g.IsMergedCell(c, r)) continue;
            const ui::TPoint base = g.BaseCell(c, r);
            // The span counts the cells beyond the base, not the size of the block: a block two
            // rows high has a span of 1 in Y.
            const ui::TPoint span = g.CellSpan(base.X, base.Y);
            SCOPED_TRACE(testing::Message() << "cell " << c << "," << r);
            EXPECT_TRUE(g.IsBaseCell(base.X, base.Y));
            EXPECT_LE(base.X, c);
            EXPECT_LE(base.Y, r);
            EXPECT_GE(base.X + span.X, c);
            EXPECT_GE(base.Y + span.Y, r);
        }
    EXPECT_FALSE(g.IsMergedCell(1, 2));
    EXPECT_FALSE(g.IsMergedCell(1, 3));
    EXPECT_TRUE(g.IsBaseCell(1, 5));
    EXPECT_EQ(g.CellSpan(1, 5).Y, 1);
    EXPECT_EQ(g.BaseCell(2, 6).Y, 5);
}

// A block survives an insertion only if the insertion point does not cut it, first checked for a
// row and then for a column. The second block starts at column 3, row 5 and must end up at column
// 4, row 6.
TEST(RowColOps, InsertingThroughAMergedBlockSplitsIt) {
    ZOzeVuzuroVize g(nullptr);
    Fill(g, 5, 8);
    g.MergeCells(1, 2, 2, 3);  // columns 1-2, rows 2-4: the insertion point 3 cuts it
    g.MergeCells(3, 5, 2, 2);  // below the insertion point: moves down whole
    g.InsertRows(3, 1, true);
    EXPECT_FALSE(g.IsMergedCell(1, 2));
    EXPECT_FALSE(g.IsMergedCell(2, 5));
    EXPECT_TRUE(g.IsBaseCell(3, 6));
    EXPECT_EQ(g.BaseCell(4, 7).Y, 6);
    g.MergeCells(0, 0, 3, 1);  // columns 0-2 of row 0: the column insertion point 1 cuts it
    g.InsertCols(1, 1);
    EXPECT_FALSE(g.IsMergedCell(0, 0));
    EXPECT_EQ(g.BaseCell(5, 7).X, 4);
}

TEST(RowColOps, DisjunctRowFlagsFollowTheirRowsOnRemoval) {
    ZOzeVuzuroVize g(nullptr);
    Fill(g, 3, 10);
    g.SetFixedRows(1);
    g.MouseActions().SetDisjunctRowSelect(true);
    g.SetRowSelect(3, true);
    g.SetRowSelect(5, true);
    g.SetRowSelect(7, true);
    std::vector<int> deselected;
    // Attached after the three rows were selected, so the list holds only what the removal
    // reports.
    g.OnRowDisjunctSelected = [&](ui::TComponent*, int row) { deselected.push_back(row); };
    // Row 3 loses its flag and is reported under its old number. The flags of rows 5 and 7 move to
    // 4 and 6 without a report.
    g.RemoveRows(3, 1);
    EXPECT_EQ(deselected, std::vector<int>{3});
    EXPECT_FALSE(g.GetRowSelect(3));
    EXPECT_TRUE(g.GetRowSelect(4));
    EXPECT_TRUE(g.GetRowSelect(6));
    EXPECT_FALSE(g.GetRowSelect(5));
    // The list of selected rows must agree with the flags read row by row above.
    EXPECT_EQ(g.SelectedRows().Values(), (std::vector<int>{4, 6}));
}

TEST(RowColOps, ColumnsInsertedAndRemovedAlsoShiftHiddenRows) {
    ZOzeVuzuroVize g(nullptr);
    Fill(g, 4, 6);
    // A hidden row keeps its texts in its own entry, apart from the cells of the grid, so column
    // changes have to be carried out there as well.
    g.HideRow(2);
    g.InsertCols(1, 1);
    // After the insertion the columns are old 0, new, old 1, old 2, old 3. Removing column 3
    // therefore takes old column 2, and old column 3 moves into its place.
    g.RemoveCols(3, 1);
    g.UnHideRow(2);
    for (int r = 0; r < 6; ++r) {
        EXPECT_EQ(g.Cells(0, r), Text(0, r));
        EXPECT_TRUE(g.Cells(1, r).isEmpty());
        EXPECT_EQ(g.Cells(2, r), Text(1, r));
        EXPECT_EQ(g.Cells(3, r), Text(3, r));
    }
}

TEST(RowColOps, RemovingAHiddenColumnLowersTheHiddenCount) {
    ZOzeVuzuroVize g(nullptr);
    Fill(g, 5, 3);
    g.HideColumn(1);
    // The number is that of the real column, so the hidden column itself goes. The old column 2
    // then takes number 1.
    g.RemoveCols(1, 1);
    EXPECT_EQ(g.NumHiddenColumns(), 0);
    EXPECT_EQ(g.ColCount(), 4);
    EXPECT_EQ(g.Cells(1, 0), Text(2, 0));
}

// Rows move as whole blocks unless the store holds a cell beyond the real columns: those cells
// stay at their row, so the rows then move cell by cell. Both ways leave the same cells, heights,
// cell properties (which learn their row) and hidden rows; filtering moves rows the same ways.
TEST(RowColOps, WholeRowMovesMatchTheCellByCellWay) {
    struct TCase {
        std::string Name;
        std::function<void(ZOzeVuzuroVize&)> Change;
    };
    const std::vector<TCase> cases = {
        {"removing rows", [](ZOzeVuzuroVize& g) { g.RemoveRows(2, 3); }},
        {"removing the first data row", [](ZOzeVuzuroVize& g) { g.RemoveRows(1, 1); }},
        {"inserting rows", [](ZOzeVuzuroVize& g) { g.InsertRows(3, 2, true); }},
        {"deleting a row range", [](ZOzeVuzuroVize& g) { g.DeleteRowRange(4, 5); }},
        {"hiding and showing rows",
         [](ZOzeVuzuroVize& g) {
             g.HideRows(3, 5);
             g.HideRow(12);
             // Row 4 lies inside the hidden range, so this puts a row back between rows that stay
             // hidden.
             g.UnHideRow(4);
         }},
        {"filtering",
         [](ZOzeVuzuroVize& g) {
             TFilterData& f = g.Filter().Add();
             f.Column = 1;
             f.Condition = QStringLiteral("*1*");
             g.SetFilterActive(true);
         }},
        {"filtering on and off",
         [](ZOzeVuzuroVize& g) {
             TFilterData& f = g.Filter().Add();
             f.Column = 1;
             // Column 1 holds "1:" and the row number, so of the data rows 1 to 19 only 2 and 12
             // match. The others are taken out and must all return to their places.
             f.Condition = QStringLiteral("*2*");
             g.SetFilterActive(true);
             g.SetFilterActive(false);
         }},
    };
    // Column 6 lies beyond the three real columns, so a cell there makes a grid move its rows cell
    // by cell.
    constexpr int kCols = 3, kRows = 20, kFar = 6;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        ZOzeVuzuroVize blocks(nullptr), cells(nullptr);
        for (ZOzeVuzuroVize* g : {&blocks, &cells}) {
            Fill(*g, kCols, kRows);
            g->SetFixedRows(1);
            g->SetColors(1, 16, 0x112233);  // on a row no case removes, so its properties live on
            g->GetCellProperties(2, 15)->SetGraphicObject(new TCellGraphic());
        }
        // A cell past the columns, where neither moves a row: it stays at row 10.
        cells.SetCells(kFar, 10, QStringLiteral("far"));
        // Fetched while both still sit at row 16, because the change may move or hide that row.
        // The objects themselves are then asked which row they think they are in.
        TCellProperties* props[] = {blocks.GetGridObject(1, 16), cells.GetGridObject(1, 16)};
        c.Change(blocks);
        c.Change(cells);
        ASSERT_EQ(blocks.RowCount(), cells.RowCount());
        // Goes two rows past the end to catch texts or properties left behind there. Heights are
        // compared only for rows that exist.
        for (int r = 0; r < blocks.RowCount() + 2; ++r) {
            for (int col = 0; col < kCols; ++col) {
                EXPECT_EQ(blocks.Cells(col, r), cells.Cells(col, r)) << col << "," << r;
                EXPECT_EQ(blocks.GetGridObject(col, r) != nullptr, cells.GetGridObject(col, r) != nullptr)
                    << col << "," << r;
            }
            if (r < blocks.RowCount()) {
                EXPECT_EQ(blocks.RowHeights(r), cells.RowHeights(r)) << r;
            }
        }
        EXPECT_EQ(cells.Cells(kFar, 10), QStringLiteral("far"));
        EXPECT_EQ(props[0]->OwnerRow(), props[1]->OwnerRow());
        // Stops the test on a difference, because the loop below uses one index for both lists.
        ASSERT_EQ(blocks.NumHiddenRows(), cells.NumHiddenRows());
        for (int k = 0; k < blocks.NumHiddenRows(); ++k) {
            const auto& a = *blocks.GridItems()[static_cast<std::size_t>(k)];
            const auto& b = *cells.GridItems()[static_cast<std::size_t>(k)];
            EXPECT_EQ(a.Idx, b.Idx);
            EXPECT_EQ(a.Texts, b.Texts);
            EXPECT_EQ(a.Height, b.Height);
        }
    }
}

}  // namespace
}  // namespace grid
