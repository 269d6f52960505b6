// Row tree nodes: levels, spans and parents, contracting and expanding through the hidden-row
// store, nested nodes, the glyph hit test and child rows.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "grid/core/string_grid.h"

namespace grid {
namespace {

// Column first, so Text(1, 4) is "1:4".
QString Text(int c, int r) {
    return QStringLiteral("%1:%2").arg(c).arg(r);
}

// Every cell holds "col:row", row r is 10 + r pixels high and column 2 carries the user value
// 100 + row.
struct TTreeGrid {
    // The row number is stored in the texts, the height and the user value, so a row that comes
    // back with just part of its data is noticed.
    explicit TTreeGrid(int rows = 10) : G(nullptr) {
        G.SetColCount(4);
        G.SetRowCount(rows);
        G.SetFixedRows(1);
        for (int r = 0; r < rows; ++r) {
            G.SetRowHeights(r, 10 + r);
            for (int c = 0; c < 4; ++c) G.SetCells(c, r, Text(c, r));
            G.SetObjectEx(2, r, static_cast<std::uintptr_t>(100 + r));
        }
    }
    // Checks that displayed row d carries everything of the original row. Column 0 is left out
    // because it is the node column.
    void ExpectRowIs(int d, int real) {
        for (int c = 1; c < 4; ++c) EXPECT_EQ(G.Cells(c, d), Text(c, real)) << "row " << d;
        EXPECT_EQ(G.GetObjectEx(2, d), static_cast<std::uintptr_t>(100 + real)) << "row " << d;
        EXPECT_EQ(G.RowHeights(d), 10 + real) << "row " << d;
    }
    // The assertion leaves this helper when the count is wrong, before rows that may not exist are
    // read; the calling test still goes on.
    void ExpectIntact(int rows = 10) {
        ASSERT_EQ(G.RowCount(), rows);
        for (int r = 0; r < rows; ++r) ExpectRowIs(r, r);
    }
    // Asks whether properties exist before fetching them, so that looking at a plain row reports
    // level 0 and does not create any.
    int Level(int row) { return G.HasCellProperties(0, row) ? G.GetCellProperties(0, row)->NodeLevel() : 0; }
    ZOzeVuzuroVize G;
};

// A span counts the node row itself, so AddNode(1, 3) covers rows 1 to 3. Rows that are no node
// answer -1 for span and level. The span type is 0 for the first row, 2 for one in between and 1
// for the last.
TEST(RowNodes, AddNodeSetsLevelsParentsAndSpanTypes) {
    TTreeGrid t;
    ZOzeVuzuroVize& g = t.G;
    // Puts the current cell in the node column, so that AddNode has to move it away.
    g.SetCol(0);
    EXPECT_FALSE(g.HasNodes());
    g.AddNode(1, 3);
    EXPECT_TRUE(g.HasNodes());
    EXPECT_EQ(g.Col(), 1) << "the current column leaves the node column";
    for (int r : {1, 2, 3}) EXPECT_EQ(t.Level(r), 1) << r;
    EXPECT_EQ(t.Level(4), 0);
    EXPECT_EQ(g.GetNodeSpan(1), 3);
    EXPECT_EQ(g.GetNodeSpan(2), -1);
    EXPECT_EQ(g.GetNodeLevel(1), 1);
    EXPECT_EQ(g.GetNodeLevel(2), -1);
    EXPECT_EQ(g.GetParentRow(1), 1);
    EXPECT_EQ(g.GetParentRow(2), 1);
    EXPECT_EQ(g.GetParentRow(3), 1);
    EXPECT_EQ(g.GetParentRow(4), -1);
    EXPECT_EQ(g.GetNodeSpanType(1), 0);
    EXPECT_EQ(g.GetNodeSpanType(2), 2);
    EXPECT_EQ(g.GetNodeSpanType(3), 1);
    EXPECT_EQ(g.RowIndent(2), 12);
    EXPECT_EQ(g.GetSubNodeCount(1), 0);
    EXPECT_FALSE(g.GetNodeState(1));
}

TEST(RowNodes, QueriesOnPlainRowsCreateNoProperties) {
    TTreeGrid t;
    ZOzeVuzuroVize& g = t.G;
    g.AddNode(1, 2);
    ASSERT_FALSE(g.HasCellProperties(0, 5));
    // A row under no node also gives 1, the value of a node's last row, so this result alone does
    // not show that a row belongs to a node.
    EXPECT_EQ(g.GetNodeSpanType(5), 1);
    EXPECT_EQ(g.RowIndent(5), 0);
    EXPECT_FALSE(g.IsInNodeGlyph(5, 30));
    EXPECT_FALSE(g.HasCellProperties(0, 5));
    EXPECT_FALSE(g.HasCellProperties(0, 6));
}

TEST(RowNodes, SpanIsClippedToTheRowsBelow) {
    TTreeGrid t;
    // Five rows from row 8 would run past row 9, the last one, so the span becomes 2 and
    // contracting hides a single row.
    t.G.AddNode(8, 5);
    EXPECT_EQ(t.G.GetNodeSpan(8), 2);
    EXPECT_EQ(t.Level(9), 1);
    t.G.ContractNode(8);
    EXPECT_EQ(t.G.RowCount(), 9);
    t.G.ExpandNode(8);
    t.ExpectIntact();
}

TEST(RowNodes, ContractAndExpandRestoreRows) {
    TTreeGrid t;
    ZOzeVuzuroVize& g = t.G;
    g.AddNode(1, 3);
    g.ContractNode(1);
    EXPECT_TRUE(g.GetNodeState(1));
    // Contracting keeps the node row and hides the span less one: 10 - 2 = 8. Real row 4 then
    // moves up to displayed row 2.
    EXPECT_EQ(g.RowCount(), 8);
    t.ExpectRowIs(2, 4);
    g.ExpandNode(1);
    EXPECT_FALSE(g.GetNodeState(1));
    t.ExpectIntact();
    // Setting the state to true contracts and false expands, with the same result as the two
    // direct calls.
    g.SetNodeState(1, true);
    EXPECT_EQ(g.RowCount(), 8);
    g.SetNodeState(1, false);
    t.ExpectIntact();
}

// Expanding must bring back just what contracting hid. Row 2 was hidden by hand beforehand, so it
// stays hidden until UnHideRow, and the count returns to 9 and not 10.
TEST(RowNodes, ExpandingLeavesRowsHiddenByOtherMeans) {
    TTreeGrid t;
    ZOzeVuzuroVize& g = t.G;
    g.AddNode(1, 4);
    g.HideRow(2);
    g.ContractNode(1);
    EXPECT_EQ(g.RowCount(), 6);  // the span counts displayed rows
    g.ExpandNode(1);
    EXPECT_EQ(g.RowCount(), 9);
    EXPECT_TRUE(g.IsHiddenRow(2));
    t.ExpectRowIs(2, 3);
    g.UnHideRow(2);
    t.ExpectIntact();
}

TEST(RowNodes, NestedContractedNodeComesBackExpanded) {
    TTreeGrid t;
    ZOzeVuzuroVize& g = t.G;
    g.AddNode(1, 6);
    g.AddNode(3, 2);
    EXPECT_EQ(t.Level(4), 2);
    EXPECT_EQ(g.GetParentRow(4), 3);
    EXPECT_EQ(g.GetParentRow(3), 1);
    EXPECT_EQ(g.GetParentRow(5), 1);
    // Hides real row 4. Contracting the outer node then takes rows 2, 3, 5 and 6, leaving 0, 1 and
    // 7 to 9, so displayed row 2 is real row 7.
    g.ContractNode(3);
    EXPECT_EQ(g.RowCount(), 9);
    g.ContractNode(1);
    EXPECT_EQ(g.RowCount(), 5);
    t.ExpectRowIs(2, 7);
    g.ExpandNode(1);
    // Row 4 is back as well, although the inner node had been contracted on its own; its
    // contracted state is not remembered.
    t.ExpectIntact();
    EXPECT_FALSE(g.GetNodeState(3));
}

TEST(RowNodes, ExpandOneClosesTheOtherNodes) {
    TTreeGrid t;
    ZOzeVuzuroVize& g = t.G;
    g.AddNode(1, 2);
    g.AddNode(4, 3);
    g.ContractNode(1);
    g.CellNode().SetExpandOne(true);
    EXPECT_EQ(g.RowCount(), 9);
    // Row 2 returns, which makes 10 rows, and the node at row 4 is contracted in turn, hiding rows
    // 5 and 6: 8 remain.
    g.ExpandNode(1);
    EXPECT_FALSE(g.GetNodeState(1));
    EXPECT_TRUE(g.GetNodeState(4));
    EXPECT_EQ(g.RowCount(), 8);
}

TEST(RowNodes, ContractAllContractsOnlyOutermostNodes) {
    TTreeGrid t;
    ZOzeVuzuroVize& g = t.G;
    g.AddNode(1, 5);
    g.AddNode(3, 2);
    g.AddNode(7, 3);
    // The inner node is contracted first, so ContractAll has to cope with a row that is already
    // hidden inside the outer node.
    g.ContractNode(3);
    g.ContractAll();
    EXPECT_EQ(g.RowCount(), 4);  // rows 0, 1, 6, 7
    EXPECT_TRUE(g.GetNodeState(1));
    t.ExpectRowIs(2, 6);
    EXPECT_TRUE(g.GetNodeState(3));  // displayed row 3 is real row 7
    g.ExpandNode(1);
    // Row numbers are displayed ones. With node 1 open again, row 3 is the inner node and no
    // longer real row 7.
    EXPECT_FALSE(g.GetNodeState(3));
    EXPECT_EQ(g.RowCount(), 8);
    g.ExpandAll();
    t.ExpectIntact();
}

TEST(RowNodes, RemoveNodeShowsRowsAndLowersLevels) {
    TTreeGrid t;
    ZOzeVuzuroVize& g = t.G;
    g.AddNode(1, 5);
    g.AddNode(2, 2);
    // The node is removed while contracted, so RemoveNode has to show real row 3 before the node
    // is gone, or nothing could expand it again.
    g.ContractNode(2);
    g.RemoveNode(2);
    t.ExpectIntact();
    EXPECT_FALSE(g.IsNode(2));
    EXPECT_EQ(g.NumNodes(), 1);
    // Rows 2 and 3 drop from level 2 to 1 because they still lie in the node at row 1.
    EXPECT_EQ(t.Level(2), 1);
    EXPECT_EQ(t.Level(3), 1);
    g.ContractNode(1);
    g.RemoveAllNodes();
    t.ExpectIntact();
    EXPECT_FALSE(g.HasNodes());
    EXPECT_EQ(t.Level(3), 0);
}

TEST(RowNodes, GlyphHitTest) {
    // X is the pixel position tested on a node row. XP misses at 16 while 3D hits at 17, so the
    // width depends on the node type; without precise clicks the position does not matter.
    struct TCase {
        std::string Name;
        TNodeType Type;
        bool Precise;
        int X;
        bool Hit;
    };
    const std::vector<TCase> cases = {
        {"XP glyph middle", cnXP, true, 10, true},
        {"XP left of glyph", cnXP, true, 3, false},
        {"XP right of glyph", cnXP, true, 16, false},
        {"3D glyph reaches further right", cn3D, true, 17, true},
        {"leaf glyph", cnLeaf, true, 19, true},
        {"anywhere without precise clicks", cnXP, false, 3, true},
    };
    for (const TCase& c : cases) {
        TTreeGrid t;
        t.G.AddNode(1, 3);
        t.G.CellNode().SetNodeType(c.Type);
        t.G.MouseActions().PreciseNodeClick = c.Precise;
        EXPECT_EQ(t.G.IsInNodeGlyph(1, c.X), c.Hit) << c.Name;
    }
}

TEST(RowNodes, InsertChildRowOnANodeRowMovesItsContentDown) {
    TTreeGrid t;
    ZOzeVuzuroVize& g = t.G;
    g.AddNode(1, 3);
    // The node row becomes an empty parent and its old content, with the user value, moves to the
    // new row 2. The span grows from 3 to 4 and the sub-node count to 1.
    g.InsertChildRow(1, 0);
    EXPECT_EQ(g.RowCount(), 11);
    EXPECT_TRUE(g.IsNode(1));
    EXPECT_EQ(g.GetNodeSpan(1), 4);
    EXPECT_EQ(g.GetSubNodeCount(1), 1);
    EXPECT_EQ(g.Cells(1, 1), QString());
    EXPECT_EQ(g.Cells(1, 2), Text(1, 1));
    EXPECT_EQ(g.GetObjectEx(2, 2), 101u);
    EXPECT_EQ(t.Level(2), 1);
    EXPECT_EQ(g.GetParentRow(4), 1);
    g.ContractNode(1);
    EXPECT_EQ(g.RowCount(), 8);
    g.ExpandNode(1);
    // Removes the row that holds the moved content. Row 1 stays empty, which is why the test ends
    // with counts and not with a check for intact rows.
    g.RemoveChildRow(2);
    EXPECT_EQ(g.GetNodeSpan(1), 3);
    EXPECT_EQ(g.GetSubNodeCount(1), 0);
    EXPECT_EQ(g.RowCount(), 10);
}

TEST(RowNodes, AutomaticRowsStayInsideTheirNode) {
    TTreeGrid t;
    ZOzeVuzuroVize& g = t.G;
    g.AddNode(1, 3);
    // Row 2 lies inside the node, so the new row joins it at level 1 and the span grows. Rows 6
    // inserted and deleted further down lie outside and leave the span alone.
    g.AutoInsertRow(2);
    EXPECT_EQ(g.RowCount(), 11);
    EXPECT_EQ(g.GetNodeSpan(1), 4);
    EXPECT_EQ(t.Level(2), 1);
    g.AutoInsertRow(6);
    EXPECT_EQ(g.RowCount(), 12);
    EXPECT_EQ(g.GetNodeSpan(1), 4) << "a row under no node is a normal row";
    EXPECT_EQ(t.Level(6), 0);
    g.AutoDeleteRow(3);
    EXPECT_EQ(g.RowCount(), 11);
    EXPECT_EQ(g.GetNodeSpan(1), 3);
    g.AutoDeleteRow(6);
    EXPECT_EQ(g.RowCount(), 10);
    EXPECT_EQ(g.GetNodeSpan(1), 3);
}

// Hidden rows are known by their real number. Inserting at row 3 must raise the hidden 6 to 7, or
// UnHideRow would bring the row back in the wrong place.
TEST(RowNodes, InsertNormalRowMovesHiddenRowsBelow) {
    TTreeGrid t;
    ZOzeVuzuroVize& g = t.G;
    g.HideRow(6);
    g.InsertNormalRow(3);
    EXPECT_EQ(g.Cells(1, 3), QString());
    EXPECT_TRUE(g.IsHiddenRow(7));
    g.UnHideRow(7);
    EXPECT_EQ(g.Cells(1, 7), Text(1, 6));
}

}  // namespace
}  // namespace grid
