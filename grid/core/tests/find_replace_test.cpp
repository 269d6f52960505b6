// Find and replace: the cell test's options, the scan's order, direction and restrictions,
// moving to a match hidden in a contracted node, replacing, type-ahead and the multi-column find.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "grid/core/string_grid.h"

namespace grid {
namespace {

// One fixed row and column; data cells (1..3, 1..3):
//   abc  ""   cab
//   x    AB   ab
//   zz   q    last
void FillFind(ZOzeVuzuroVize& g) {
    g.SetColCount(4);
    g.SetRowCount(4);
    g.SetFixedRows(1);
    g.SetFixedCols(1);
    const char* cells[3][3] = {{"abc", "", "cab"}, {"x", "AB", "ab"}, {"zz", "q", "last"}};
    // The loop indexes count data cells from zero, and adding 1 skips the fixed column and row.
    // SetCells takes the column first, so cells[0][2], "cab", lands in column 3 of row 1.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) g.SetCells(c + 1, r + 1, QString::fromUtf8(cells[r][c]));
    g.SetCells(0, 0, QStringLiteral("abc"));  // fixed: found only with fnIncludeFixed
}

// Every match from FindFirst on, until nothing is found.
std::vector<ui::TPoint> AllMatches(ZOzeVuzuroVize& g, const QString& s, TFindParams p) {
    std::vector<ui::TPoint> result;
    // An X of -1 marks the end of the matches. FindNext takes no arguments: it continues with the
    // text and options that the grid kept from FindFirst.
    for (ui::TPoint m = g.FindFirst(s, p); m.X != -1; m = g.FindNext()) {
        result.push_back(m);
        // A scan that wrapped round would never return -1. The cap ends it after 21 matches, more
        // than any case expects, so the size check fails instead of the test hanging.
        if (result.size() > 20) break;
    }
    return result;
}

using P = std::vector<ui::TPoint>;

TEST(FindReplace, MatchesInOrder) {
    struct TCase {
        std::string Name;
        QString Text;
        TFindParams Params;
        P Expected;
    };
    // Expected points are {column, row}. "ab" occurs in abc (1,1), cab (3,1), AB (2,2) and ab
    // (3,2). Row by row that gives the order 1,1 3,1 2,2 3,2; without fnDirectionLeftRight, column
    // 2 comes before column 3, so 2,2 precedes 3,1.
    const std::vector<TCase> cases = {
        {"the first cell itself is tested, no wrap after the last",
         QStringLiteral("abc"),
         {fnDirectionLeftRight},
         P{{1, 1}}},
        {"two quotes find the empty cell", QStringLiteral("\"\""), {fnDirectionLeftRight}, P{{2, 1}}},
        {"contains, any case, left to right",
         QStringLiteral("ab"),
         {fnDirectionLeftRight},
         P{{1, 1}, {3, 1}, {2, 2}, {3, 2}}},
        {"top to bottom walks a column first", QStringLiteral("ab"), {}, P{{1, 1}, {2, 2}, {3, 1}, {3, 2}}},
        {"match start",
         QStringLiteral("ab"),
         {fnDirectionLeftRight, fnMatchStart},
         P{{1, 1}, {2, 2}, {3, 2}}},
        {"match start with case",
         QStringLiteral("ab"),
         {fnDirectionLeftRight, fnMatchStart, fnMatchCase},
         P{{1, 1}, {3, 2}}},
        {"match full", QStringLiteral("ab"), {fnDirectionLeftRight, fnMatchFull}, P{{2, 2}, {3, 2}}},
        {"backward from the bottom-right cell, up the last column first",
         QStringLiteral("a"),
         {fnBackward},
         P{{3, 3}, {3, 2}, {3, 1}, {2, 2}, {1, 1}}},
        {"fixed cells with fnIncludeFixed",
         QStringLiteral("abc"),
         {fnDirectionLeftRight, fnIncludeFixed},
         P{{0, 0}, {1, 1}}},
        {"a preset row is never left",
         QStringLiteral("a"),
         {fnDirectionLeftRight, fnFindInPresetRow},
         P{{2, 2}, {3, 2}}},
        {"a preset column top to bottom",
         QStringLiteral("a"),
         {fnFindInPresetCol},
         P{{3, 1}, {3, 2}, {3, 3}}},
        {"an expression", QStringLiteral("?B"), {fnDirectionLeftRight, fnMatchRegular}, P{{2, 2}, {3, 2}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        ZOzeVuzuroVize g(nullptr);
        FillFind(g);
        // Set for every case, but they count only with fnFindInPresetRow or fnFindInPresetCol: row
        // 2 then leaves AB and ab, column 3 leaves cab, ab and last. The other cases show that the
        // presets are ignored without those options.
        g.FindRow = 2;
        g.FindCol = 3;
        const P found = AllMatches(g, c.Text, c.Params);
        // Must stop the test on a mismatch, since the loop below indexes Expected by the positions
        // in found.
        ASSERT_EQ(found.size(), c.Expected.size());
        for (std::size_t i = 0; i < found.size(); ++i) {
            EXPECT_EQ(found[i].X, c.Expected[i].X) << i;
            EXPECT_EQ(found[i].Y, c.Expected[i].Y) << i;
        }
        EXPECT_FALSE(g.FindBusy());
    }
}

TEST(FindReplace, AutoGotoMovesAndBusyClears) {
    ZOzeVuzuroVize g(nullptr);
    FillFind(g);
    // The start {-1, -1} lies before the first cell, so no cell is skipped.
    const ui::TPoint m = g.Find({-1, -1}, QStringLiteral("last"), {fnAutoGoto});
    EXPECT_EQ(m.X, 3);
    EXPECT_EQ(m.Y, 3);
    EXPECT_EQ(g.Col(), 3);
    EXPECT_EQ(g.Row(), 3);
    EXPECT_FALSE(g.FindBusy());  // a search that found something has ended too
    EXPECT_EQ(g.SearchCell.X, 3);
}

TEST(FindReplace, FindWideFindsTheSameCells) {
    ZOzeVuzuroVize g(nullptr);
    FillFind(g);
    // A capital omega is stored and the small one is searched for, so the match depends on
    // ignoring case beyond ASCII.
    g.SetCells(2, 3, QStringLiteral("\u03A9mega"));
    const ui::TPoint m = g.FindWide({-1, -1}, QStringLiteral("\u03C9"), {fnDirectionLeftRight});
    EXPECT_EQ(m.X, 2);
    EXPECT_EQ(m.Y, 3);
    // Starting from the previous match continues after it. The only matching cell is not reported
    // again and the scan does not wrap, hence -1.
    const ui::TPoint n = g.FindWide(m, QStringLiteral("\u03C9"), {fnDirectionLeftRight});
    EXPECT_EQ(n.X, -1);
}

TEST(FindReplace, AMatchInAContractedNodeExpandsIt) {
    ZOzeVuzuroVize g(nullptr);
    g.SetColCount(2);
    g.SetRowCount(5);
    g.SetFixedRows(1);
    const QStringList texts = {QStringLiteral("parent"), QStringLiteral("child"), QStringLiteral("needle"),
                               QStringLiteral("after")};
    for (int r = 1; r <= 4; ++r) g.SetCells(1, r, texts[r - 1]);
    // The span of 3 includes the node's own row: contracting it hides rows 2 and 3, "child" and
    // "needle", and the row count drops from 5 to 3.
    g.AddNode(1, 3);
    g.ContractNode(1);
    ASSERT_EQ(g.RowCount(), 3);
    const ui::TPoint m = g.Find({-1, -1}, QStringLiteral("needle"), {fnIncludeHiddenRows, fnAutoGoto});
    // While the node is contracted the visible rows are only 0 to 2, so 3 can only be the row
    // number counted with the hidden rows.
    EXPECT_EQ(m.Y, 3);  // the real row
    EXPECT_FALSE(g.GetNodeState(1));
    EXPECT_EQ(g.RowCount(), 5);
    EXPECT_EQ(g.Row(), 3);
    EXPECT_EQ(g.Cells(1, g.Row()), QStringLiteral("needle"));
}

TEST(FindReplace, ReplaceVisitsEachCellOnceIgnoringCase) {
    struct TCase {
        std::string Name;
        QString From, To;
        TFindParams Params;
        int Count;
        QStringList Column1;
    };
    const QStringList start = {QStringLiteral("Aa"), QStringLiteral("ba"), QStringLiteral("zz")};
    // Count is the number of cells changed, not of occurrences: "Aa" and "ba" hold three letters a
    // in either case, yet the result is 2. In the second case "Aa" becomes "aaaa", each letter
    // being replaced once.
    const std::vector<TCase> cases = {
        {"a by b, even with fnMatchCase",
         QStringLiteral("a"),
         QStringLiteral("b"),
         {fnMatchCase},
         2,
         {QStringLiteral("bb"), QStringLiteral("bb"), QStringLiteral("zz")}},
        {"a replacement holding the search text is not replaced again",
         QStringLiteral("a"),
         QStringLiteral("aa"),
         {},
         2,
         {QStringLiteral("aaaa"), QStringLiteral("baa"), QStringLiteral("zz")}},
        {"nothing found", QStringLiteral("q"), QStringLiteral("r"), {}, 0, start},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        ZOzeVuzuroVize g(nullptr);
        g.SetColCount(2);
        g.SetRowCount(4);
        g.SetFixedRows(1);
        for (int r = 1; r <= 3; ++r) g.SetCells(1, r, start[r - 1]);
        EXPECT_EQ(g.Replace(c.From, c.To, c.Params), c.Count);
        for (int r = 1; r <= 3; ++r) EXPECT_EQ(g.Cells(1, r), c.Column1[r - 1]);
    }
}

TEST(FindReplace, TypeAheadSearchInTheSortColumn) {
    ZOzeVuzuroVize g(nullptr);
    FillFind(g);
    // No sort column is shown yet, and the result is row 1, where column 1 holds "abc"; in columns
    // 2 and 3 "AB" and "ab" stand in row 2.
    EXPECT_EQ(g.Search(QStringLiteral("AB")), 1);
    EXPECT_EQ(g.Search(QStringLiteral("ab")), -1);  // callers pass upper case
    g.SortSettings().SetShow(true);
    g.SortSettings().Column = 3;
    EXPECT_EQ(g.Search(QStringLiteral("LA")), 3);
    g.SortSettings().Column = -1;
    EXPECT_EQ(g.Search(QStringLiteral("LA")), -1);
    // The tags are left out of the comparison: "LAS" runs across the closing tag and still
    // matches. Row 1 is now returned ahead of "last" in row 3.
    g.SetCells(3, 1, QStringLiteral("<b>La</b>st"));
    g.SortSettings().Column = 3;
    EXPECT_EQ(g.Search(QStringLiteral("LAS")), 1);
}

TEST(FindReplace, FindMulti) {
    ZOzeVuzuroVize g(nullptr);
    FillFind(g);
    EXPECT_EQ(g.FindMulti({QStringLiteral("x")}, {1}, {stContains}, {false}, false), 2);
    EXPECT_EQ(g.SearchCell.Y, 2);
    // Both conditions must hold in the same row. Column 3 contains "a" in rows 1, 2 and 3 but
    // equals "ab" only in row 2. With the last argument true, the current row moves there.
    EXPECT_EQ(g.FindMulti({QStringLiteral("a"), QStringLiteral("ab")}, {3, 3}, {stContains, stEqual},
                          {false, true}, true),
              2);
    EXPECT_EQ(g.Row(), 2);
    // Row 1 holds "abc" and fails the negated test, so "x" in row 2 is the first to pass.
    EXPECT_EQ(g.FindMulti({QStringLiteral("a")}, {1}, {stNotContains}, {false}, false), 2);
    EXPECT_EQ(g.FindMulti({QStringLiteral("none")}, {1}, {stStartsWith}, {false}, false), -1);
    // With no conditions nothing can fail, so the first data row is returned.
    EXPECT_EQ(g.FindMulti({}, {}, {}, {}, false), 1);
    // The lists are parallel, one entry per condition; one text with two columns is refused with
    // an exception.
    EXPECT_THROW(g.FindMulti({QStringLiteral("x")}, {1, 2}, {stContains}, {false}, false), rtl::Exception);
}

}  // namespace
}  // namespace grid
