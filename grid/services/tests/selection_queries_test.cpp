// Selection queries and auto-numbering in each selection mode.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "grid/core/string_grid.h"

namespace grid {
namespace {

// Sets up selections in a grid and checks what the queries say about them: the text, the number of
// cells, rows and columns, and whether a single cell is selected. Fill builds the grid with one
// fixed row and column, and SetMode chooses between the rectangle and the lists of separate cells,
// rows or columns. Texts name their own column and row, so the expected output shows which cells
// were read. The last two tests cover numbering a column or row, with its start, offset, direction
// and fixed cells.
QString Text(int c, int r) {
    return QStringLiteral("%1:%2").arg(c).arg(r);
}

// One fixed row and one fixed column make 1, 1 the first normal cell, which the selection cases
// rely on.
void Fill(ZOzeVuzuroVize& g, int cols, int rows) {
    g.SetColCount(cols);
    g.SetRowCount(rows);
    g.SetFixedRows(1);
    g.SetFixedCols(1);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) g.SetCells(c, r, Text(c, r));
}

// kRect has no setting of its own: it is the state in which the three others are off.
enum TMode { kRect, kCells, kRows, kCols };

// Writes all three settings on each call, so at most one is on and a test can change modes without
// resetting the previous one.
void SetMode(ZOzeVuzuroVize& g, TMode mode) {
    g.MouseActions().SetDisjunctCellSelect(mode == kCells);
    g.MouseActions().SetDisjunctRowSelect(mode == kRows);
    g.MouseActions().SetDisjunctColSelect(mode == kCols);
}

TEST(SelectionQueries, SelectedTextOfDisjunctRowsAndOfARectangle) {
    struct TCase {
        std::string Name;
        std::function<void(ZOzeVuzuroVize&)> Select;
        // Compared as UTF-8 bytes, so tabs, CR LF and the vertical tab must match exactly.
        QByteArray Expected;
    };
    const std::vector<TCase> cases = {
        {"rows 2 and 4 selected disjunctly: every row ends with CR LF",
         [](ZOzeVuzuroVize& g) {
             SetMode(g, kRows);
             // Here the rectangle supplies only the columns, 1 to 2. The rows come from the flags,
             // which is why row 4 appears although the rectangle ends at row 2.
             g.SetSelection(ui::TGridRect{1, 2, 2, 2});
             g.SetRowSelect(2, true);
             g.SetRowSelect(4, true);
         },
         "1:2\t2:2\r\n1:4\t2:4\r\n"},
        {"the same two cells of row 2 as a rectangle: no line break",
         [](ZOzeVuzuroVize& g) {
             g.SetSelection(ui::TGridRect{1, 2, 2, 2});
         },
         "1:2\t2:2"},
        {"a rectangle of two rows: CR LF between them only",
         [](ZOzeVuzuroVize& g) {
             g.SetSelection(ui::TGridRect{2, 3, 3, 4});
         },
         "2:3\t3:3\r\n2:4\t3:4"},
        {"two lines with the spreadsheet clipboard format are quoted with a vertical tab",
         [](ZOzeVuzuroVize& g) {
             // The line break inside the cell becomes a vertical tab in quotes, so it cannot be
             // taken for the CR LF that ends a row.
             g.Multilinecells = true;
             g.ExcelClipboardFormat = true;
             g.SetCells(1, 2, QStringLiteral("one\r\ntwo"));
             g.SetSelection(ui::TGridRect{1, 2, 2, 2});
         },
         "\"one\x0btwo\"\t2:2"},
        {"a hidden column is left out, the next real column is read",
         [](ZOzeVuzuroVize& g) {
             // The rectangle counts displayed columns. With column 2 hidden, its second column is
             // real column 3.
             g.HideColumn(2);
             g.SetSelection(ui::TGridRect{1, 1, 2, 1});
         },
         "1:1\t3:1"},
        {"with entire rows for dragging, every column of the selected rows",
         [](ZOzeVuzuroVize& g) {
             // The rectangle's columns 2 to 3 no longer limit the text: all five columns of row 3
             // are read, the fixed one included.
             g.DragDropSettings().OleEntireRows = true;
             g.SetSelection(ui::TGridRect{2, 3, 3, 3});
         },
         "0:3\t1:3\t2:3\t3:3\t4:3"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        ZOzeVuzuroVize g(nullptr);
        Fill(g, 5, 6);
        c.Select(g);
        EXPECT_EQ(g.SelectedText().toUtf8(), c.Expected);
    }
}

TEST(SelectionQueries, CountsAndRowsOfTheSelection) {
    struct TCase {
        std::string Name;
        std::function<void(ZOzeVuzuroVize&)> Check;
    };
    const std::vector<TCase> cases = {
        {"SelectedRow of a rectangle dragged upwards",
         [](ZOzeVuzuroVize& g) {
             // The top, 7, lies below the bottom, 3. SelectedRow counts from the smaller one, so
             // index 4 gives 3 + 4 = 7 and index 5, past the end, gives -1.
             g.SetSelection(ui::TGridRect{1, 7, 2, 3});
             EXPECT_EQ(g.SelectedRow(0), 3);
             EXPECT_EQ(g.SelectedRow(4), 7);
             EXPECT_EQ(g.SelectedRow(5), -1);
         }},
        {"SelectedCellsCount of a 3 x 2 rectangle fills the list with its keys",
         [](ZOzeVuzuroVize& g) {
             g.SetSelection(ui::TGridRect{1, 2, 3, 3});
             // In rectangle mode this call also fills the list, so it has to come before
             // SelectedCells and SelectedCell are read. Three columns by two rows give six keys,
             // from 1, 2 to 3, 3.
             EXPECT_EQ(g.SelectedCellsCount(), 6);
             ASSERT_EQ(g.SelectedCells().size(), 6U);
             EXPECT_EQ(g.SelectedCell(0), (ui::TGridCoord{1, 2}));
             EXPECT_EQ(g.SelectedCell(5), (ui::TGridCoord{3, 3}));
         }},
        {"a single-cell rectangle counts the current cell",
         [](ZOzeVuzuroVize& g) {
             g.FocusCell(2, 4);
             EXPECT_EQ(g.SelectedCellsCount(), 1);
             EXPECT_EQ(g.SelectedCell(0), (ui::TGridCoord{g.Col(), g.Row()}));
         }},
        {"disjunct cells: the list as it is, keys beyond 16 bits included",
         [](ZOzeVuzuroVize& g) {
             SetMode(g, kCells);
             g.SetSelectedCells(2, 3, true);
             // Far outside the grid on purpose: the list is not checked against the grid's size,
             // and both numbers need more than 16 bits.
             g.SetSelectedCells(70000, 90000, true);
             // Selecting the same cell again must not add a second entry, so the count stays 2.
             g.SetSelectedCells(2, 3, true);
             EXPECT_EQ(g.SelectedCellsCount(), 2);
             EXPECT_EQ(g.SelectedCell(1), (ui::TGridCoord{70000, 90000}));
             EXPECT_TRUE(g.GetSelectedCells(70000, 90000));
             g.SetSelectedCells(2, 3, false);
             EXPECT_FALSE(g.GetSelectedCells(2, 3));
             EXPECT_EQ(g.SelectedCellsCount(), 1);
         }},
        {"the rectangle answers SelectedCells normalised",
         [](ZOzeVuzuroVize& g) {
             // Both corners are swapped. Put in order they are columns 1 to 3 and rows 2 to 4,
             // which contains 2, 3 but not column 4.
             g.SetSelection(ui::TGridRect{3, 4, 1, 2});
             EXPECT_TRUE(g.GetSelectedCells(2, 3));
             EXPECT_FALSE(g.GetSelectedCells(4, 3));
         }},
        {"SelectCells with disjunct cells replaces the list with the block",
         [](ZOzeVuzuroVize& g) {
             SetMode(g, kCells);
             g.SetSelectedCells(4, 7, true);
             // Two columns by three rows give six cells, and the earlier cell 4, 7 is dropped.
             g.SelectCells(1, 1, 2, 3);
             EXPECT_EQ(g.SelectedCellsCount(), 6);
             EXPECT_FALSE(g.GetSelectedCells(4, 7));
             EXPECT_TRUE(g.IsSelected(2, 3));
             // Unlike the rectangle, swapped corners are not put in order here: the old list is
             // emptied and nothing is added.
             g.SelectCells(3, 3, 2, 2);
             EXPECT_EQ(g.SelectedCellsCount(), 0);
         }},
        {"SelectCells of a block sets the rectangle, of one cell moves the current cell",
         [](ZOzeVuzuroVize& g) {
             g.SelectCells(1, 2, 3, 4);
             EXPECT_EQ(g.Selection(), (ui::TGridRect{1, 2, 3, 4}));
             g.SelectCells(2, 5, 2, 5);
             EXPECT_EQ(g.Col(), 2);
             EXPECT_EQ(g.Row(), 5);
         }},
        {"row and column counts in each mode",
         [](ZOzeVuzuroVize& g) {
             g.SetSelection(ui::TGridRect{1, 2, 3, 5});
             EXPECT_EQ(g.SelectedRowCount(), 4);
             EXPECT_EQ(g.SelectedColCount(), 3);
             // From here on the counts come from the flags, and the rectangle set above no longer
             // matters: two rows are flagged, although it spans four.
             SetMode(g, kRows);
             g.SetRowSelect(3, true);
             g.SetRowSelect(6, true);
             EXPECT_EQ(g.SelectedRowCount(), 2);
             EXPECT_EQ(g.SelectedRow(1), 6);
             EXPECT_EQ(g.SelectedRow(2), -1);
             SetMode(g, kCols);
             g.SetColSelect(2, true);
             EXPECT_EQ(g.SelectedColCount(), 1);
         }},
        {"a merged cell covering the selection counts its whole block",
         [](ZOzeVuzuroVize& g) {
             g.MergeCells(1, 2, 2, 3);
             // Only the base cell is selected, yet the counts are those of the block, three rows
             // and two columns.
             g.SetSelection(ui::TGridRect{1, 2, 1, 2});
             EXPECT_EQ(g.SelectedRowCount(), 3);
             EXPECT_EQ(g.SelectedColCount(), 2);
         }},
        {"fixed cells are never selected, in any mode",
         [](ZOzeVuzuroVize& g) {
             // The rectangle includes the fixed row and column, and the calls below also mark
             // fixed cells directly, so IsSelected has to refuse them in whichever way they were
             // selected.
             g.SetSelection(ui::TGridRect{0, 0, 3, 3});
             for (TMode mode : {kRect, kCells, kRows, kCols}) {
                 SetMode(g, mode);
                 g.SetSelectedCells(0, 1, true);
                 if (mode == kRows) g.SetRowSelect(0, true);
                 if (mode == kCols) g.SetColSelect(0, true);
                 EXPECT_FALSE(g.IsSelected(0, 1));
                 EXPECT_FALSE(g.IsSelected(1, 0));
             }
         }},
        {"ClearSelectedCells empties the list and selects the first normal cell",
         [](ZOzeVuzuroVize& g) {
             SetMode(g, kCells);
             g.SetSelectedCells(2, 2, true);
             g.ClearSelectedCells();
             // The rectangle falls back to 1, 1 because row 0 and column 0 are fixed.
             EXPECT_TRUE(g.SelectedCells().empty());
             EXPECT_EQ(g.Selection(), (ui::TGridRect{1, 1, 1, 1}));
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        ZOzeVuzuroVize g(nullptr);
        Fill(g, 5, 9);
        c.Check(g);
    }
}

TEST(SelectionQueries, AutoNumbering) {
    struct TCase {
        std::string Name;
        // Start is the number of rows to leave out, not the first number written. With 2,
        // ascending, row 3 still gets 3, as numbers follow the position. Descending, the rows left
        // out are the last two.
        int Start, Offset;
        TSortDirection Dir;
        std::vector<QString> Column;  // rows 1..5
    };
    const std::vector<TCase> cases = {
        {"ascending", 0, 0, sdAscending, {"1", "2", "3", "4", "5"}},
        {"with an offset", 0, 10, sdAscending, {"11", "12", "13", "14", "15"}},
        {"descending", 0, 0, sdDescending, {"5", "4", "3", "2", "1"}},
        {"leaving out two rows", 2, 0, sdAscending, {"x", "x", "3", "4", "5"}},
        {"leaving out two rows from the bottom", 2, 0, sdDescending, {"5", "4", "3", "x", "x"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        ZOzeVuzuroVize g(nullptr);
        g.SetColCount(3);
        g.SetRowCount(6);
        g.SetFixedRows(1);
        // A text that is no number shows which cells the numbering left alone.
        for (int r = 1; r < 6; ++r) g.SetCells(1, r, QStringLiteral("x"));
        g.AutoNumberStart = c.Start;
        g.AutoNumberOffset = c.Offset;
        g.AutoNumberDirection = c.Dir;
        g.AutoNumberCol(1);
        std::vector<QString> got;
        for (int r = 1; r < 6; ++r) got.push_back(g.Cells(1, r));
        EXPECT_EQ(got, c.Column);
    }
}

TEST(SelectionQueries, AutoNumberRowLeavesFixedAndRightFixedColumns) {
    ZOzeVuzuroVize g(nullptr);
    g.SetColCount(6);
    g.SetRowCount(2);
    g.SetFixedCols(1);
    g.SetFixedRightCols(1);
    g.AutoNumberOffset = 100;
    // Columns 0 and 5 are fixed, so columns 1 to 4 get 101 to 104: counting starts at 1 and the
    // offset is added.
    g.AutoNumberRow(1);
    EXPECT_TRUE(g.Cells(0, 1).isEmpty());
    EXPECT_EQ(g.Cells(1, 1), QStringLiteral("101"));
    EXPECT_EQ(g.Cells(4, 1), QStringLiteral("104"));
    EXPECT_TRUE(g.Cells(5, 1).isEmpty());
}

}  // namespace
}  // namespace grid
