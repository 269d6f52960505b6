// Hidden rows and columns: the index mappings, hiding and showing that keep texts, cell objects
// and heights, filter levels mixed with hidden rows.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "grid/core/string_grid.h"

namespace grid {
namespace {

// The text names the column first, then the row, so a cell read back after hiding or showing tells
// which real cell it came from.
QString Text(int c, int r) {
    return QStringLiteral("%1:%2").arg(c).arg(r);
}

// A grid whose every cell holds "col:row", whose row r is 10 + r pixels high, and whose cells in
// column 1 carry properties with the user value 100 + row.
struct TFilledGrid {
    // The grid is filled while nothing is hidden, so displayed and real indices are still the
    // same. ExpectIntact counts on the default of ten rows.
    explicit TFilledGrid(int cols = 5, int rows = 10) : G(nullptr) {
        G.SetColCount(cols);
        G.SetRowCount(rows);
        for (int r = 0; r < rows; ++r) {
            G.SetRowHeights(r, 10 + r);
            for (int c = 0; c < cols; ++c) G.SetCells(c, r, Text(c, r));
            // The user value belongs to the cell's properties, not its text, so ExpectRowIs
            // notices a row whose texts moved without their cell objects.
            G.SetObjectEx(1, r, static_cast<std::uintptr_t>(100 + r));
        }
    }
    // Display row d shows what real row `real` held at the start.
    void ExpectRowIs(int d, int real) {
        // Cells takes a real column but a displayed row, hence the loop up to AllColCount and the
        // separate d and real.
        for (int c = 0; c < G.AllColCount(); ++c) EXPECT_EQ(G.Cells(c, d), Text(c, real)) << "row " << d;
        EXPECT_EQ(G.GetObjectEx(1, d), static_cast<std::uintptr_t>(100 + real)) << "row " << d;
        EXPECT_EQ(G.RowHeights(d), 10 + real) << "row " << d;
    }
    // ASSERT_EQ leaves only this helper: on a wrong row count the row checks are skipped, and the
    // calling case goes on.
    void ExpectIntact() {
        ASSERT_EQ(G.RowCount(), 10);
        for (int r = 0; r < 10; ++r) ExpectRowIs(r, r);
    }
    ZOzeVuzuroVize G;
};

TEST(HiddenColumns, EdgeCases) {
    struct TCase {
        std::string Name;
        std::function<void(ZOzeVuzuroVize&)> Check;
    };
    const std::vector<TCase> cases = {
        {"hiding real column 2 keeps its cells and maps around it",
         [](ZOzeVuzuroVize& g) {
             g.SetColWidths(2, 33);
             g.HideColumn(2);
             EXPECT_EQ(g.ColCount(), 4);
             EXPECT_EQ(g.NumHiddenColumns(), 1);
             EXPECT_EQ(g.TotalColCount(), 5);
             // Real columns 0, 1, 3 and 4 are shown, so displayed column 2 is real column 3.
             EXPECT_EQ(g.RealColIndex(2), 3);
             EXPECT_EQ(g.DisplColIndex(3), 2);
             EXPECT_TRUE(g.IsHiddenColumn(2));
             // The hidden column can still be read by its real index.
             EXPECT_EQ(g.Cells(2, 4), Text(2, 4));
             EXPECT_EQ(g.GetCellEx(g.RealColIndex(2), 4), Text(3, 4));
             g.UnHideColumn(2);
             EXPECT_EQ(g.ColCount(), 5);
             EXPECT_EQ(g.ColWidths(2), 33);
             EXPECT_EQ(g.RealColIndex(2), 2);
         }},
        {"the last shown column cannot be hidden",
         [](ZOzeVuzuroVize& g) {
             // The range covers all five columns, yet only 0 to 3 go: the last one left, real
             // column 4, stays and becomes displayed column 0.
             g.HideColumns(0, 4);
             EXPECT_EQ(g.ColCount(), 1);
             EXPECT_EQ(g.NumHiddenColumns(), 4);
             EXPECT_EQ(g.RealColIndex(0), 4);
         }},
        {"hiding the current last displayed column moves the current column left",
         [](ZOzeVuzuroVize& g) {
             g.SetCol(4);
             g.HideColumn(4);
             EXPECT_EQ(g.Col(), 3);
         }},
        {"an index beyond the real columns is not hidden",
         [](ZOzeVuzuroVize& g) {
             g.HideColumn(1);
             EXPECT_FALSE(g.IsHiddenColumn(5));
             EXPECT_FALSE(g.IsHiddenColumn(-1));
             // An index past the shown columns comes back unchanged; it is not shifted by the one
             // hidden column to 8.
             EXPECT_EQ(g.RealColIndex(7), 7);
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TFilledGrid f;
        c.Check(f.G);
    }
}

TEST(HiddenRows, EdgeCases) {
    struct TCase {
        std::string Name;
        // The whole fixture is passed, not just the grid, so that a case can call ExpectRowIs and
        // ExpectIntact.
        std::function<void(TFilledGrid&)> Check;
    };
    const std::vector<TCase> cases = {
        {"hiding rows 3 to 5 and showing them again",
         [](TFilledGrid& f) {
             f.G.HideRows(3, 5);
             EXPECT_EQ(f.G.RowCount(), 7);
             EXPECT_EQ(f.G.NumHiddenRows(), 3);
             EXPECT_EQ(f.G.TotalRowCount(), 10);
             EXPECT_EQ(f.G.RealRowIndex(3), 6);
             EXPECT_EQ(f.G.DisplRowIndex(6), 3);
             // A hidden row maps to the place of the next shown row: rows 0 to 2 stand before row
             // 4, which gives 3, the same as for real row 6.
             EXPECT_EQ(f.G.DisplRowIndex(4), 3);
             f.ExpectRowIs(3, 6);
             f.ExpectRowIs(6, 9);
             // Nothing of the hidden rows is left beyond the shown ones.
             for (int r = 7; r < 10; ++r) EXPECT_EQ(f.G.GetGridObject(1, r), nullptr);
             f.G.UnHideRows(3, 5);
             f.ExpectIntact();
         }},
        {"hiding 3 to 6 with 4 hidden already stores each row from its own displayed row",
         [](TFilledGrid& f) {
             // With row 4 gone, real rows 5 and 6 are displayed at 4 and 5. Hiding 3 to 6 must
             // skip row 4 and look up each other row's displayed place, or it would store the
             // wrong texts. Four rows end up hidden, not five, and real row 7 moves to displayed
             // row 3.
             f.G.HideRow(4);
             f.G.HideRows(3, 6);
             EXPECT_EQ(f.G.RowCount(), 6);
             EXPECT_EQ(f.G.NumHiddenRows(), 4);
             f.ExpectRowIs(3, 7);
             f.G.UnHideRows(3, 6);
             f.ExpectIntact();
         }},
        {"showing 3 to 6 does nothing while 3 is shown",
         [](TFilledGrid& f) {
             f.G.HideRows(4, 6);
             // The first row of the range decides: row 3 is shown, so the call leaves 4 to 6
             // hidden too.
             f.G.UnHideRows(3, 6);
             EXPECT_EQ(f.G.NumHiddenRows(), 3);
             EXPECT_EQ(f.G.RowCount(), 7);
         }},
        {"showing all after hiding 2, 3 and 7",
         [](TFilledGrid& f) {
             f.G.HideRows(2, 3);
             f.G.HideRow(7);
             // Shown are real rows 0, 1, 4, 5, 6, 8 and 9, so displayed row 5 is real row 8.
             EXPECT_EQ(f.G.RealRowIndex(5), 8);
             f.G.UnHideRowsAll();
             EXPECT_EQ(f.G.NumHiddenRows(), 0);
             f.ExpectIntact();
         }},
        {"with a hidden column, a hidden row keeps that column's cells",
         [](TFilledGrid& f) {
             // The row is stored and given back while column 1 is hidden. That column also holds
             // the user values, so ExpectIntact checks that its cell objects survived as well as
             // its texts.
             f.G.HideColumn(1);
             f.G.HideRow(2);
             f.G.UnHideRow(2);
             f.G.UnHideColumn(1);
             f.ExpectIntact();
         }},
        {"HideRowsEx leaves other hidden rows and the largest row count alone",
         [](TFilledGrid& f) {
             f.G.HideRow(8);
             // Read after row 8 is hidden, so the comparison shows the effect of HideRowsEx alone.
             const int maxRows = f.G.MaxRowCount();
             f.G.HideRowsEx(2, 3);
             EXPECT_EQ(f.G.MaxRowCount(), maxRows);
             EXPECT_TRUE(f.G.IsHiddenRow(8));
             EXPECT_EQ(f.G.RowCount(), 7);
             EXPECT_EQ(f.G.Cells(0, 2), Text(0, 4));
             f.G.UnHideRowsAll();
             for (int r = 0; r < 10; ++r) EXPECT_EQ(f.G.Cells(3, r), Text(3, r));
         }},
        {"the look-up list is dropped by every change",
         [](TFilledGrid& f) {
             f.G.HideRow(2);
             // Asking for a real index builds the look-up list. The next HideRow has to drop it,
             // or displayed row 2 would still map to 3 instead of 4.
             EXPECT_EQ(f.G.RealRowIndex(2), 3);
             EXPECT_TRUE(f.G.HasHiddenRowLookup());
             f.G.HideRow(3);
             EXPECT_FALSE(f.G.HasHiddenRowLookup());
             EXPECT_EQ(f.G.RealRowIndex(2), 4);
             // The caller's list starts out null; after the calls it holds the two hidden rows, 2
             // and 3.
             std::unique_ptr<TIntList> list;
             EXPECT_TRUE(f.G.IsHiddenRow(3, list));
             EXPECT_FALSE(f.G.IsHiddenRow(4, list));
             EXPECT_EQ(list->Count(), 2);
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TFilledGrid f;
        c.Check(f);
    }
}

TEST(HiddenRows, AFilterLevelShownAgainLeavesRowsHiddenByHideRows) {
    TFilledGrid f;
    f.G.HideRows(1, 1);
    // Displayed rows 2 and 4 are real rows 3 and 5.
    TIntList level(0, 0);
    level.Insert(2);
    level.Insert(4);
    // The list holds displayed rows, not real ones. Ten rows less real row 1 and the two of this
    // level leave seven: 0, 2, 4, 6, 7, 8 and 9, so displayed row 2 is real row 4.
    f.G.HideRowList(level);
    EXPECT_EQ(f.G.FilterLevel(), 1);
    EXPECT_EQ(f.G.RowCount(), 7);
    f.ExpectRowIs(2, 4);

    f.G.UnHideRowList();
    f.G.SetFilterLevel(0);
    EXPECT_EQ(f.G.RowCount(), 9);
    EXPECT_EQ(f.G.NumHiddenRows(), 1);
    EXPECT_TRUE(f.G.IsHiddenRow(1));
    for (int d = 0; d < 9; ++d) {
        // Only real row 1 is still hidden: displayed 0 is real 0, and from 1 on each is one
        // further, up to displayed 8 for real 9.
        const int real = d < 1 ? d : d + 1;
        EXPECT_EQ(f.G.RealRowIndex(d), real);
        EXPECT_EQ(f.G.DisplRowIndex(real), d);
        f.ExpectRowIs(d, real);
    }
    f.G.UnHideRow(1);
    f.ExpectIntact();
}

TEST(HiddenRows, TextMarginsFollowTheOffsets) {
    ZOzeVuzuroVize g(nullptr);
    g.XYOffset = {3, 4};
    // The offset counts on both sides, 2 * 3 and 2 * 4, until XYOffsetTopLeftOnly limits it to
    // one.
    EXPECT_EQ(g.TotalXOffset(), 6);
    EXPECT_EQ(g.TotalYOffset(), 8);
    g.XYOffsetTopLeftOnly = true;
    EXPECT_EQ(g.TotalXOffset(), 3);
    EXPECT_EQ(g.TotalYOffset(), 4);
}

TEST(HiddenRows, ADestroyedGridFreesWhatHiddenRowsAndColumnsHold) {
    // Run under the leak checker: every cell's properties and graphic are freed.
    auto g = std::make_unique<ZOzeVuzuroVize>(nullptr);
    g->SetColCount(4);
    for (int r = 0; r < 10; ++r)
        for (int c = 0; c < 4; ++c) g->GetCellProperties(c, r)->SetGraphicObject(new TCellGraphic());
    g->HideColumn(2);
    g->HideRows(3, 5);
    TIntList level(0, 0);
    level.Insert(1);
    g->HideRowList(level);
    // Nothing is shown again first, so the destructor itself must free the cells held by the
    // hidden column, the hidden rows and the filter level.
    g.reset();
}

}  // namespace
}  // namespace grid
