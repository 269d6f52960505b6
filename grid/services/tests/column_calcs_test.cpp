// Column, row, rectangle and selection aggregates: which rows count, what a cell that is no number
// does, and the ranges without cells.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "grid/core/string_grid.h"
#include "platform/ui/format_settings.h"

namespace grid {
namespace {

// Checks the totals, averages, extremes and deviations a grid computes over columns, rows,
// rectangles and the selection against values worked out by hand. TCalcGrid fixes the number
// separators first and then fills column 1 below a fixed row. The table of column cases runs each
// calculation on a fresh grid of this kind. The later tests change cells, merges or the selection
// of one grid step by step, so their expected numbers depend on the order of the statements.
struct TCalcGrid {
    // Column 1 of the data rows 1 .. values.size() holds the values; one fixed row.
    explicit TCalcGrid(const QStringList& values) : G(nullptr) {
        // The separators are set before a cell is read as a number, so that "2.5" means two and a
        // half whatever the machine uses; the other settings stay as they are.
        rtl::FormatSettings fs = ui::AppFormatSettings();
        fs.DecimalSeparator = u'.';
        fs.ThousandSeparator = u',';
        ui::SetAppFormatSettings(fs);
        G.SetColCount(3);
        // The extra row is the fixed one: four values give five rows, with the values in rows 1 to
        // 4.
        G.SetRowCount(static_cast<int>(values.size()) + 1);
        G.SetFixedRows(1);
        for (int i = 0; i < values.size(); ++i) G.SetCells(1, i + 1, values[i]);
    }
    // Declared before G, so it is constructed ahead of the constructor body that changes the
    // settings and destroyed after the grid.
    ui::TFormatSettingsScope Scope;
    ZOzeVuzuroVize G;
};

QStringList Texts(std::initializer_list<const char*> list) {
    QStringList result;
    for (const char* s : list) result.append(QString::fromUtf8(s));
    return result;
}

TEST(ColumnCalcs, ColumnAggregates) {
    struct TCase {
        std::string Name;
        QStringList Values;
        std::function<double(ZOzeVuzuroVize&)> Calc;
        double Expected;
    };
    // The range -1, -1 takes the normal rows. The average divides by rows, not by cells with
    // numbers: 1 + 2.5 + 0 + 0 over 4 is 0.875. For the deviation the mean is 5, the squared
    // distances add up to 32, and the root of 32 / 8 is 2.
    const std::vector<TCase> cases = {
        {"sum reads text without digits and empty cells as 0", Texts({"1", "2.5", "x", ""}),
         [](ZOzeVuzuroVize& g) { return g.ColumnSum(1, -1, -1); }, 3.5},
        {"average over every row of the range", Texts({"1", "2.5", "x", ""}),
         [](ZOzeVuzuroVize& g) { return g.ColumnAvg(1, -1, -1); }, 0.875},
        {"a cell with two decimal points is left out of the sum", Texts({"1", "1.2.3", "2"}),
         [](ZOzeVuzuroVize& g) { return g.ColumnSum(1, -1, -1); }, 3},
        {"minimum", Texts({"5", "3", "4"}), [](ZOzeVuzuroVize& g) { return g.ColumnMin(1, -1, -1); }, 3},
        {"minimum with abc reading 0", Texts({"5", "abc", "4"}),
         [](ZOzeVuzuroVize& g) { return g.ColumnMin(1, -1, -1); }, 0},
        {"a bad cell after the start is skipped", Texts({"5", "1.2.3", "4"}),
         [](ZOzeVuzuroVize& g) { return g.ColumnMin(1, -1, -1); }, 4},
        {"maximum", Texts({"5", "9", "4"}), [](ZOzeVuzuroVize& g) { return g.ColumnMax(1, 1, 3); }, 9},
        {"distinct texts without case, empty counting once", Texts({"a", "A", "b", ""}),
         [](ZOzeVuzuroVize& g) { return g.ColumnDistinct(1, -1, -1); }, 3},
        {"count of a range", Texts({"1", "1", "1", "1", "1", "1"}),
         [](ZOzeVuzuroVize& g) { return g.ColumnCount(1, 2, 6); }, 5},
        {"count of the normal rows", Texts({"1", "1", "1"}),
         [](ZOzeVuzuroVize& g) { return g.ColumnCount(1, -1, -1); }, 3},
        {"population standard deviation", Texts({"2", "4", "4", "4", "5", "5", "7", "9"}),
         [](ZOzeVuzuroVize& g) { return g.ColumnStdDev(1, -1, -1); }, 2},
        {"no rows have no deviation", Texts({"2", "4"}),
         [](ZOzeVuzuroVize& g) { return g.ColumnStdDev(1, 2, 1); }, 0},
        {"no rows have no average", Texts({"2", "4"}), [](ZOzeVuzuroVize& g) { return g.ColumnAvg(1, 2, 1); },
         0},
        {"custom calculation without a handler", Texts({"2"}),
         [](ZOzeVuzuroVize& g) { return g.ColumnCustomCalc(1, 1, 1); }, 0},
        {"custom calculation", Texts({"2"}),
         [](ZOzeVuzuroVize& g) {
             // The factors give each argument a digit of its own, so column 1 with rows 2 to 3
             // makes 123 and swapped arguments would show.
             g.OnColumnCalc = [](ui::TComponent*, int col, int from, int to, double& res) {
                 res = col * 100 + from * 10 + to;
             };
             return g.ColumnCustomCalc(1, 2, 3);
         },
         123},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TCalcGrid t(c.Values);
        EXPECT_DOUBLE_EQ(c.Calc(t.G), c.Expected);
    }
}

TEST(ColumnCalcs, BadStartCellsAndRectanglesRaise) {
    TCalcGrid t(Texts({"1.2.3", "4"}));
    // The bad text stands in the first cell of the range here; ColumnMin only skips it further
    // down, as the case table shows.
    EXPECT_THROW(t.G.ColumnMin(1, -1, -1), VEvuDiraVeduz);
    EXPECT_THROW(t.G.ColumnStdDev(1, -1, -1), VEvuDiraVeduz);
    EXPECT_THROW(t.G.RectSum(ui::TGridRect{1, 1, 1, 2}), VEvuDiraVeduz);
    EXPECT_DOUBLE_EQ(t.G.ColumnSum(1, -1, -1), 4);
}

TEST(ColumnCalcs, NodeAndSummaryRowsInGroupedGrids) {
    TCalcGrid t(Texts({"a", "1", "2", "10", "b", "4", "20"}));
    // Rows 1 and 5 head groups, 4 and 7 are their summaries; column 2 holds the numbers.
    for (int r = 1; r <= 7; ++r) t.G.SetCells(2, r, t.G.Cells(1, r));
    // The numbers in the two header rows make a skipped header visible: 100 + 1 + 2 + 10 + 100 + 4
    // + 20 is 237.
    t.G.SetCells(2, 1, QStringLiteral("100"));
    t.G.SetCells(2, 5, QStringLiteral("100"));
    t.G.AddNode(1, 3);
    t.G.MarkSummaryRow(4);
    t.G.AddNode(5, 2);
    t.G.MarkSummaryRow(7);
    // Not grouped: every row counts.
    EXPECT_DOUBLE_EQ(t.G.ColumnSum(2, -1, -1), 237);

    ZOzeVuzuroVize g(nullptr);
    g.SetColCount(4);
    g.SetRowCount(4);
    g.SetFixedRows(1);
    const char* cat[] = {"a", "a", "b"};
    const char* val[] = {"1", "2", "4"};
    for (int r = 1; r <= 3; ++r) {
        g.SetCells(2, r, QString::fromUtf8(cat[r - 1]));
        g.SetCells(3, r, QString::fromUtf8(val[r - 1]));
    }
    // Once column 2 is grouped, the values written to column 3 are addressed as column 2. Their
    // sum is 1 + 2 + 4; counting the group sums 3 and 4 as well would give 14.
    g.Grouping().Summary = true;
    g.Group(2);
    g.GroupSum(2);
    // Grouped: the headers and the summaries with their sums are left out.
    EXPECT_DOUBLE_EQ(g.ColumnSum(2, -1, -1), 7);
    EXPECT_DOUBLE_EQ(g.ColumnMax(2, -1, -1), 4);
}

TEST(ColumnCalcs, MergedCellsCountOnceInColumnsAndRows) {
    TCalcGrid t(Texts({"5", "5", "1"}));
    t.G.MergeCells(1, 1, 1, 2);
    // The merged pair gives its 5 once, so 5 + 1; with the covered cell the sum would be 11.
    EXPECT_DOUBLE_EQ(t.G.ColumnSum(1, -1, -1), 6);
    t.G.SetCells(1, 3, QStringLiteral("1"));
    t.G.SetCells(2, 3, QStringLiteral("2"));
    t.G.MergeCells(0, 3, 2, 1);
    // Set after the merge, on its base cell. The 1 covered in column 1 must not count: 7 + 2 is 9,
    // not 10.
    t.G.SetCells(0, 3, QStringLiteral("7"));
    EXPECT_DOUBLE_EQ(t.G.RowSum(3, 0, 2), 9);  // (0,3) as base, (2,3) on its own
}

TEST(ColumnCalcs, RowsRectanglesAndTheSelection) {
    TCalcGrid t(Texts({"1", "3"}));
    t.G.SetCells(2, 1, QStringLiteral("2"));
    t.G.SetCells(2, 2, QStringLiteral("4"));
    t.G.SetCells(0, 1, QStringLiteral("x"));
    EXPECT_DOUBLE_EQ(t.G.RowSum(1, 0, 2), 3);
    EXPECT_DOUBLE_EQ(t.G.RowAvg(1, 1, 2), 1.5);
    // A column range that runs backwards is empty and gives 0, while a rectangle with swapped
    // corners, below, still covers its cells.
    EXPECT_DOUBLE_EQ(t.G.RowAvg(1, 2, 1), 0);
    EXPECT_DOUBLE_EQ(t.G.RowSum(1, 2, 1), 0);
    EXPECT_DOUBLE_EQ(t.G.RowMin(2, 1, 2), 3);
    EXPECT_DOUBLE_EQ(t.G.RowMax(2, 1, 2), 4);
    EXPECT_DOUBLE_EQ(t.G.RectMin(ui::TGridRect{2, 2, 1, 1}), 1);
    EXPECT_DOUBLE_EQ(t.G.RectMax(ui::TGridRect{1, 1, 2, 2}), 4);
    EXPECT_DOUBLE_EQ(t.G.RectSum(ui::TGridRect{2, 2, 1, 1}), 10);
    for (const ui::TGridRect sel : {ui::TGridRect{1, 1, 2, 2}, ui::TGridRect{2, 2, 1, 1}}) {
        t.G.SetSelection(sel);
        EXPECT_DOUBLE_EQ(t.G.SelectionAvg(), 2.5);
        EXPECT_DOUBLE_EQ(t.G.SelectionSum(), 10);
        EXPECT_DOUBLE_EQ(t.G.SelectionMin(), 1);
        EXPECT_DOUBLE_EQ(t.G.SelectionMax(), 4);
    }
}

}  // namespace
}  // namespace grid
