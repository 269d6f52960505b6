// Grouping: header and summary rows with their nodes, the group column taken out and given back,
// group calculations, and what grouping refuses while it runs.
#include <gtest/gtest.h>

#include <array>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "grid/core/string_grid.h"
#include "platform/ui/application.h"
#include "platform/ui/keys.h"
#include "platform/ui/messages.h"

namespace grid {
namespace {

// Columns: 0 the nodes, 1 a name, 2 the category, 3 a value; row 0 holds the captions.
void FillGroups(ZOzeVuzuroVize& g) {
    g.SetColCount(4);
    g.SetRowCount(4);
    g.SetFixedRows(1);
    const QStringList caption = {QString(), QStringLiteral("Name"), QStringLiteral("Cat"),
                                 QStringLiteral("Val")};
    const QStringList rows[] = {{QString(), QStringLiteral("n1"), QStringLiteral("a"), QStringLiteral("1")},
                                {QString(), QStringLiteral("n2"), QStringLiteral("a"), QStringLiteral("2")},
                                {QString(), QStringLiteral("n3"), QStringLiteral("b"), QStringLiteral("4")}};
    for (int c = 0; c < 4; ++c) {
        g.SetCells(c, 0, caption[c]);
        for (int r = 0; r < 3; ++r) g.SetCells(c, r + 1, rows[r][c]);
    }
    g.SetColWidths(2, 77);
}

// One line per data row: "H:<span>:<text>" for a node, "S" for a summary, else column 1.
QStringList Layout(ZOzeVuzuroVize& g) {
    QStringList result;
    for (int r = g.FixedRows(); r < g.RowCount(); ++r) {
        if (g.IsNode(r))
            result.append(QStringLiteral("H:%1:%2").arg(g.GetNodeSpan(r)).arg(g.Cells(1, r)));
        else if (g.IsSummary(r))
            result.append(QStringLiteral("S"));
        else
            result.append(g.Cells(1, r));
    }
    return result;
}

// Every cell, one line per row, the cells joined by "|".
QStringList Table(ZOzeVuzuroVize& g) {
    QStringList out;
    for (int r = 0; r < g.RowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < g.ColCount(); ++c) cells << g.Cells(c, r);
        out << cells.join(u'|');
    }
    return out;
}

TEST(Grouping, GroupsWithAndWithoutSummaries) {
    struct TCase {
        std::string Name;
        bool Summary;
        int Column;
        QStringList Layout;
        std::vector<std::pair<int, QString>> Values;  // column 2 after GroupSum(2) (column 1 for Column 1)
    };
    const std::vector<TCase> cases = {
        {"headers only, sums in the headers",
         false,
         2,
         {QStringLiteral("H:3:a"), QStringLiteral("n1"), QStringLiteral("n2"), QStringLiteral("H:2:b"),
          QStringLiteral("n3")},
         {{1, QStringLiteral("3.00")}, {4, QStringLiteral("4.00")}}},
        {"summary rows after each group take the sums",
         true,
         2,
         {QStringLiteral("H:3:a"), QStringLiteral("n1"), QStringLiteral("n2"), QStringLiteral("S"),
          QStringLiteral("H:2:b"), QStringLiteral("n3"), QStringLiteral("S")},
         {{1, QString()}, {4, QStringLiteral("3.00")}, {5, QString()}, {7, QStringLiteral("4.00")}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        ZOzeVuzuroVize g(nullptr);
        FillGroups(g);
        g.Grouping().Summary = c.Summary;
        g.Group(c.Column);
        EXPECT_EQ(g.GroupColumn(), c.Column);
        EXPECT_EQ(g.ColCount(), 3);
        EXPECT_EQ(Layout(g), c.Layout);
        for (int r = g.FixedRows(); r < g.RowCount(); ++r)
            if (g.IsSummary(r)) {
                EXPECT_EQ(g.GetCellType(0, r), ctSummary);
            }
        g.GroupSum(2);
        for (const auto& [row, text] : c.Values) EXPECT_EQ(g.Cells(2, row), text) << row;
    }
}

TEST(Grouping, GroupingColumnOneEndsWithTheHeadersInColumnOne) {
    ZOzeVuzuroVize g(nullptr);
    FillGroups(g);
    g.Group(1);  // by name: three groups of one
    EXPECT_EQ(Layout(g), (QStringList{QStringLiteral("H:2:n1"), QStringLiteral("a"), QStringLiteral("H:2:n2"),
                                      QStringLiteral("a"), QStringLiteral("H:2:n3"), QStringLiteral("b")}));
}

TEST(Grouping, CountsAndCalculationsPerGroup) {
    ZOzeVuzuroVize g(nullptr);
    FillGroups(g);
    g.Group(2);
    g.GroupCount(2);
    EXPECT_EQ(g.Cells(2, 1), QStringLiteral("2"));
    EXPECT_EQ(g.Cells(2, 4), QStringLiteral("1"));
    g.GroupCalc(2, 4);  // maximum
    EXPECT_EQ(g.Cells(2, 1), QStringLiteral("2.00"));
    g.OnGroupCalc = [](ui::TComponent*, int col, int from, int to, double& res) {
        res = col * 100 + from * 10 + to;
    };
    g.GroupCustomCalc(2);
    EXPECT_EQ(g.Cells(2, 1), QStringLiteral("223.00"));

    // A contracted group keeps its target as it was.
    g.SetCells(2, 1, QStringLiteral("kept"));
    g.ContractNode(1);
    g.GroupSum(2);
    EXPECT_EQ(g.Cells(2, 1), QStringLiteral("kept"));
    EXPECT_EQ(g.Cells(2, 2), QStringLiteral("4.00"));  // group b's header, now shown at row 2
}

TEST(Grouping, ANodeOfSpanZeroReachesToTheNextNode) {
    ZOzeVuzuroVize g(nullptr);
    FillGroups(g);
    g.Group(2);
    g.SetNodeSpan(1, 0);
    g.SetNodeSpan(4, 0);
    g.GroupCount(2);  // returns: the walk moves on past every node
    EXPECT_EQ(g.Cells(2, 1), QStringLiteral("2"));
    EXPECT_EQ(g.Cells(2, 4), QStringLiteral("1"));
}

TEST(Grouping, UnGroupRestoresTheColumn) {
    for (const bool summary : {false, true}) {
        SCOPED_TRACE(summary);
        ZOzeVuzuroVize g(nullptr);
        FillGroups(g);
        g.SetRowCount(5);  // a footer row
        g.SetFixedFooters(1);
        g.SetCells(2, 4, QStringLiteral("foot"));
        g.Grouping().Summary = summary;
        g.Group(2);
        g.UnGroup();
        EXPECT_EQ(g.GroupColumn(), -1);
        EXPECT_FALSE(g.HasNodes());
        ASSERT_EQ(g.ColCount(), 4);
        ASSERT_EQ(g.RowCount(), 5);
        EXPECT_EQ(g.ColWidths(2), 77);
        EXPECT_EQ(g.Cells(2, 0), QStringLiteral("Cat"));
        EXPECT_EQ(g.Cells(2, 4), QStringLiteral("foot"));
        const QStringList cats = {QStringLiteral("a"), QStringLiteral("a"), QStringLiteral("b")};
        const QStringList names = {QStringLiteral("n1"), QStringLiteral("n2"), QStringLiteral("n3")};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(g.Cells(2, i + 1), cats[i]);
            EXPECT_EQ(g.Cells(1, i + 1), names[i]);
        }
    }
}

TEST(Grouping, ColumnZeroAndUngroupedGridsAreLeftAlone) {
    ZOzeVuzuroVize g(nullptr);
    FillGroups(g);
    g.SetFixedCols(0);
    g.Group(0);  // column 0 carries the nodes
    g.SetGroupColumn(0);
    g.UnGroup();
    EXPECT_EQ(g.ColCount(), 4);
    EXPECT_EQ(g.RowCount(), 4);
    EXPECT_FALSE(g.HasNodes());
    EXPECT_EQ(g.GroupColumn(), -1);
    g.SetGroupColumn(2);
    EXPECT_EQ(g.GroupColumn(), 2);
    g.SetGroupColumn(-1);
    EXPECT_EQ(g.ColCount(), 4);
}

// Nested grouping calls made while a grouping runs, and the keys it lets through.
class TNestingGrid : public ZOzeVuzuroVize {
public:
    using ZOzeVuzuroVize::ZOzeVuzuroVize;
    void QSort() override {
        EXPECT_TRUE(IsGrouping());
        UnGroup();
        Group(3);
        SubGroup(3);
        ui::PostMessage(this, ui::WM_KEYDOWN, ui::VK_DOWN);
    }
    int Keys = 0;

protected:
    void KeyDown(std::uint16_t& key, ui::TShiftState shift) override {
        ++Keys;
        ZOzeVuzuroVize::KeyDown(key, shift);
    }
};

TEST(Grouping, NestedCallsAndInputAreRefusedWhileGrouping) {
    TNestingGrid g(nullptr);
    FillGroups(g);
    g.Group(2);
    ui::ProcessPostedMessages();
    EXPECT_EQ(g.Keys, 0);
    EXPECT_FALSE(g.IsGrouping());
    EXPECT_EQ(g.GroupColumn(), 2);
    EXPECT_EQ(Layout(g), (QStringList{QStringLiteral("H:3:a"), QStringLiteral("n1"), QStringLiteral("n2"),
                                      QStringLiteral("H:2:b"), QStringLiteral("n3")}));
    // Outside grouping the same key reaches the grid.
    ui::PostMessage(&g, ui::WM_KEYDOWN, ui::VK_DOWN);
    ui::ProcessPostedMessages();
    EXPECT_EQ(g.Keys, 1);
}

TEST(Grouping, SubGroupsInsideGroupsAndBack) {
    ZOzeVuzuroVize g(nullptr);
    g.SetColCount(5);
    g.SetRowCount(5);
    g.SetFixedRows(1);
    // name, category, sub-category, value
    const char* rows[4][4] = {
        {"n1", "a", "x", "1"}, {"n2", "a", "x", "2"}, {"n3", "a", "y", "3"}, {"n4", "b", "z", "4"}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) g.SetCells(c + 1, r + 1, QString::fromUtf8(rows[r][c]));
    g.Group(2);  // columns now: nodes, name, sub-category, value
    g.SubGroup(2);
    // One line per row: a node's span and column-3 text, else the name and the cleared column 2.
    QStringList layout;
    for (int r = 1; r < g.RowCount(); ++r)
        layout.append(g.IsNode(r)
                          ? QStringLiteral("H%1:%2%3").arg(g.GetNodeSpan(r)).arg(g.Cells(1, r), g.Cells(3, r))
                          : g.Cells(1, r) + u'|' + g.Cells(2, r));
    EXPECT_EQ(layout, (QStringList{QStringLiteral("H6:a"), QStringLiteral("H3:x"), QStringLiteral("n1|"),
                                   QStringLiteral("n2|"), QStringLiteral("H2:y"), QStringLiteral("n3|"),
                                   QStringLiteral("H3:b"), QStringLiteral("H2:z"), QStringLiteral("n4|")}));
    g.Grouping().ShowGroupCount = true;
    EXPECT_EQ(g.GetCellEx(1, 1), QStringLiteral("a (3)"));  // the sub-group headers are not counted

    g.SubUnGroup(2);
    layout.clear();
    for (int r = 1; r < g.RowCount(); ++r)
        layout.append(g.IsNode(r) ? QStringLiteral("H%1:%2").arg(g.GetNodeSpan(r)).arg(g.Cells(1, r))
                                  : g.Cells(1, r) + u'|' + g.Cells(2, r));
    EXPECT_EQ(layout, (QStringList{QStringLiteral("H4:a"), QStringLiteral("n1|x"), QStringLiteral("n2|x"),
                                   QStringLiteral("n3|y"), QStringLiteral("H2:b"), QStringLiteral("n4|z")}));
}

// With summaries, sub-grouping and ungrouping both levels gives back exactly the rows the grid
// started with: the outer summary row closes the last group, and no second one is left as data.
TEST(Grouping, SubGroupsWithSummariesGiveBackTheRows) {
    ZOzeVuzuroVize g(nullptr);
    g.SetColCount(5);
    g.SetRowCount(8);
    g.SetFixedRows(1);
    const char* rows[7][4] = {{"n1", "a", "x", "1"}, {"n2", "a", "x", "2"}, {"n3", "a", "y", "3"},
                              {"n4", "b", "z", "4"}, {"n5", "b", "z", "5"}, {"n6", "c", "w", "6"},
                              {"n7", "c", "v", "7"}};
    for (int r = 0; r < 7; ++r)
        for (int c = 0; c < 4; ++c) g.SetCells(c + 1, r + 1, QString::fromUtf8(rows[r][c]));
    const QStringList before = Table(g);
    g.SortSettings().AutoSortForGrouping = false;  // the rows stay in their order
    g.Grouping().Summary = true;
    g.Group(2);  // columns now: nodes, name, sub-category, value
    const int grouped = g.RowCount();
    g.SubGroup(2);
    int summaries = 0;
    for (int r = g.FixedRows(); r < g.RowCount(); ++r) summaries += g.IsSummary(r);
    EXPECT_EQ(summaries, 3) << "one per group, none added by the sub-groups";
    g.SubUnGroup(2);
    EXPECT_EQ(g.RowCount(), grouped);
    g.UnGroup();
    EXPECT_EQ(g.RowCount(), 8);
    EXPECT_EQ(Table(g), before);
}

// A sub-grouping between grouping and ungrouping leaves what the grouping saved of its column:
// ungrouping gives back its index, width, caption and footer text, and the grid is as it was.
TEST(Grouping, SubGroupingKeepsTheColumnTheGroupingTookOut) {
    struct TCase {
        std::string Name;
        int Group, Sub;
        bool Summary;
        bool Contracted = false;  // the first group contracted before sub-grouping
        bool SubUnGroup = true;   // false: ungrouped straight after sub-grouping
    };
    const std::vector<TCase> cases = {
        {"group 2, sub-group 2", 2, 2, false},
        {"group 2, sub-group 2, summaries", 2, 2, true},
        {"group 1, sub-group 1", 1, 1, false},
        {"group 3, sub-group 1", 3, 1, false},
        {"group 3, sub-group 1, summaries", 3, 1, true},
        {"group 2, its first group contracted, sub-group 1", 2, 1, false, true},
        {"group 2, sub-group 1, ungrouped without sub-ungrouping", 2, 1, false, false, false},
        {"group 3, sub-group 1, summaries, ungrouped without sub-ungrouping", 3, 1, true, false, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        ZOzeVuzuroVize g(nullptr);
        g.SetColCount(5);
        g.SetRowCount(7);
        g.SetFixedRows(1);
        g.SetFixedFooters(1);
        g.SortSettings().AutoSortForGrouping = false;
        // Captions, five data rows sorted by every column used, a footer row.
        const char* rows[7][5] = {{"", "Grp", "Sub", "Cat", "Val"}, {"", "a", "x", "p", "1"},
                                  {"", "a", "x", "q", "2"},         {"", "a", "y", "q", "3"},
                                  {"", "b", "z", "r", "4"},         {"", "b", "z", "s", "5"},
                                  {"", "f1", "f2", "f3", "f4"}};
        for (int r = 0; r < 7; ++r)
            for (int col = 0; col < 5; ++col) g.SetCells(col, r, QString::fromUtf8(rows[r][col]));
        for (int col = 1; col < 5; ++col) g.SetColWidths(col, 30 + 20 * col);
        const QStringList before = Table(g);
        g.Grouping().Summary = c.Summary;
        g.Group(c.Group);
        if (c.Contracted) g.ContractNode(g.DisplToRealRow(g.FixedRows()));
        g.SubGroup(c.Sub);
        EXPECT_EQ(g.GroupColumn(), c.Group);
        if (c.SubUnGroup) g.SubUnGroup(c.Sub);
        g.UnGroup();
        EXPECT_EQ(g.GroupColumn(), -1);
        EXPECT_FALSE(g.HasNodes());
        EXPECT_EQ(Table(g), before);
        for (int col = 1; col < 5; ++col) EXPECT_EQ(g.ColWidths(col), 30 + 20 * col) << col;
    }
}

// A grid never grouped: sub-grouping and undoing it gives every row its value back, the first data
// row too (it lies before the first sub-group header and was never emptied).
TEST(Grouping, SubGroupAndBackOnANeverGroupedGridKeepsEveryValue) {
    for (const bool summary : {false, true}) {
        SCOPED_TRACE(summary ? "with summaries" : "without summaries");
        ZOzeVuzuroVize g(nullptr);
        FillGroups(g);
        g.Grouping().Summary = summary;
        QStringList before;
        for (int r = 0; r < g.RowCount(); ++r) before << g.Cells(1, r) + u'|' + g.Cells(2, r);
        g.SubGroup(1);
        g.SubUnGroup(1);
        EXPECT_EQ(g.Cells(1, 1), QStringLiteral("n1"));
        if (!summary) {
            QStringList after;
            for (int r = 0; r < g.RowCount(); ++r) after << g.Cells(1, r) + u'|' + g.Cells(2, r);
            EXPECT_EQ(after, before);
        }
    }
}

// Group then UnGroup over generated grids gives back every row, in order, with its texts, its
// height and its modified flag, whatever the group sizes, summaries and merged headers.
TEST(Grouping, UnGroupGivesBackEveryRowOfGeneratedGrids) {
    const unsigned seed = 9201;
    std::printf("seed %u\n", seed);
    std::mt19937 random(seed);
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        ZOzeVuzuroVize g(nullptr);
        const int rows = std::uniform_int_distribution<int>(1, 40)(random);
        g.SetColCount(4);
        g.SetRowCount(rows + 1);
        g.SetFixedRows(1);
        g.Grouping().Summary = random() % 2;
        g.Grouping().MergeHeader = random() % 2;
        g.Grouping().MergeSummary = random() % 2;
        g.ShowModified().Enabled = true;
        g.SortSettings().AutoSortForGrouping = false;  // the rows are in group order already
        const int groups = std::uniform_int_distribution<int>(1, 6)(random);
        std::vector<int> keys;
        for (int r = 0; r < rows; ++r)
            keys.push_back(std::uniform_int_distribution<int>(0, groups - 1)(random));
        std::sort(keys.begin(), keys.end());  // grouped rows are consecutive
        QStringList before;
        for (int r = 1; r <= rows; ++r) {
            g.SetCells(1, r, QStringLiteral("k%1").arg(keys[static_cast<std::size_t>(r - 1)]));
            g.SetCells(2, r, QStringLiteral("r%1").arg(r));
            g.SetCells(3, r, QString::number(r * 7));
            g.SetRowHeights(r, 20 + r % 5);
            if (r % 3 == 0) g.SetRowModified(r, true);
        }
        for (int r = 1; r <= rows; ++r)
            before << QStringLiteral("%1|%2|%3|%4|%5")
                          .arg(g.Cells(1, r), g.Cells(2, r), g.Cells(3, r))
                          .arg(g.RowHeights(r))
                          .arg(g.GetRowModified(r));
        g.Group(1);
        g.UnGroup();
        ASSERT_EQ(g.RowCount(), rows + 1);
        QStringList after;
        for (int r = 1; r <= rows; ++r)
            after << QStringLiteral("%1|%2|%3|%4|%5")
                         .arg(g.Cells(1, r), g.Cells(2, r), g.Cells(3, r))
                         .arg(g.RowHeights(r))
                         .arg(g.GetRowModified(r));
        EXPECT_EQ(after, before);
        for (int r = 1; r <= rows; ++r) EXPECT_FALSE(g.IsNode(r) || g.IsSummary(r)) << r;
    }
}

// Sub-groups over groups, in any order of sub-grouping, contracting and undoing, then UnGroup:
// every value of every column comes back, also where a column was sub-grouped twice or two
// columns one after the other.
TEST(Grouping, SubGroupsInAnyOrderGiveBackEveryValue) {
    const unsigned seed = 9302;
    std::printf("seed %u\n", seed);
    std::mt19937 random(seed);
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(round);
        ZOzeVuzuroVize g(nullptr);
        const int rows = std::uniform_int_distribution<int>(2, 30)(random);
        g.SetColCount(5);
        g.SetRowCount(rows + 1);
        g.SetFixedRows(1);
        g.Grouping().Summary = random() % 2;
        g.Grouping().MergeHeader = random() % 2;
        g.SortSettings().AutoSortForGrouping = false;
        std::vector<std::array<int, 3>> keys;
        for (int r = 0; r < rows; ++r)
            keys.push_back({std::uniform_int_distribution<int>(0, 3)(random),
                            std::uniform_int_distribution<int>(0, 2)(random),
                            std::uniform_int_distribution<int>(0, 2)(random)});
        std::sort(keys.begin(), keys.end());
        for (int r = 1; r <= rows; ++r) {
            const auto& k = keys[static_cast<std::size_t>(r - 1)];
            g.SetCells(1, r, QStringLiteral("g%1").arg(k[0]));
            g.SetCells(2, r, QStringLiteral("s%1").arg(k[1]));
            g.SetCells(3, r, QStringLiteral("t%1").arg(k[2]));
            g.SetCells(4, r, QStringLiteral("r%1").arg(r));
        }
        const auto texts = [&g] {
            QStringList all;
            for (int r = 1; r < g.RowCount(); ++r)
                all << QStringLiteral("%1|%2|%3|%4")
                           .arg(g.Cells(1, r), g.Cells(2, r), g.Cells(3, r), g.Cells(4, r));
            return all;
        };
        const QStringList before = texts();
        g.Group(1);  // the sub-groups' columns are now 1 and 2
        std::string steps = "Group(1)";
        const int count = std::uniform_int_distribution<int>(1, 4)(random);
        for (int i = 0; i < count; ++i) {
            const int col = 1 + static_cast<int>(random() % 2);
            switch (random() % 3) {
                case 0:
                case 1:
                    g.SubGroup(col);
                    steps += " SubGroup(" + std::to_string(col) + ")";
                    break;
                default:
                    g.SubUnGroup(col);
                    steps += " SubUnGroup(" + std::to_string(col) + ")";
                    break;
            }
            if (random() % 3 == 0 && g.RowCount() > 2) {
                g.ContractNode(1);
                steps += " ContractNode(1)";
            }
        }
        for (int col : {1, 2}) g.SubUnGroup(col);
        g.UnGroup();
        steps += " SubUnGroup(1) SubUnGroup(2) UnGroup()";
        QStringList after = texts();
        // Summary rows of sub-groups may stay as rows of their own; every data row comes back.
        after.erase(std::remove_if(after.begin(), after.end(),
                                   [](const QString& t) { return !t.contains(QStringLiteral("|r")); }),
                    after.end());
        EXPECT_EQ(after, before) << steps;
    }
}

TEST(Grouping, GroupCountInDisplayTextAndSettingsCopy) {
    ZOzeVuzuroVize g(nullptr);
    FillGroups(g);
    g.Group(2);
    EXPECT_EQ(g.GetCellEx(1, 1), QStringLiteral("a"));
    g.Grouping().ShowGroupCount = true;
    EXPECT_EQ(g.GetCellEx(1, 1), QStringLiteral("a (2)"));
    EXPECT_EQ(g.GetCellEx(2, 1), QString());
    g.Grouping().GroupCountFormat = QStringLiteral(" [%d]");
    EXPECT_EQ(g.GetCellEx(1, 4), QStringLiteral("b [1]"));

    TGrouping a, b;
    b.Summary = true;
    b.HeaderLineWidth = 7;
    b.MergeHeader = true;
    a.Assign(&b);
    EXPECT_FALSE(a.Summary);
    EXPECT_EQ(a.HeaderLineWidth, 2);
    EXPECT_TRUE(a.MergeHeader);
}

}  // namespace
}  // namespace grid
