/*
 * Checks merged blocks on small grids: how a block is made and split, what its cells answer about
 * spans, base and rectangle, and where the arrow keys go from it. MergeCells takes counts of
 * columns and rows, while the span queries answer with the cells beyond the first, so a block of 3
 * x 2 has spans 2 and 1. Merging comes first in each check, then the queries are asked of the base
 * and of covered cells, which must agree on the block. Table-driven tests build a new grid for
 * each case, so no block or merge count carries over.
 */
#include <gtest/gtest.h>

#include <memory>

#include "grid/core/tests/test_grid.h"
#include "platform/ui/keys.h"

namespace grid {
namespace {

using ui::TPoint;
using ui::TRect;

// Each test gets its own 10 x 10 grid. It is held by pointer so that a test can put a grid of
// another size in its place.
struct MergeFixture : ::testing::Test {
    MergeFixture() : Grid(std::make_unique<TTestGrid>(10, 10)) {}
    std::unique_ptr<TTestGrid> Grid;
};

TEST_F(MergeFixture, ABlockOfThreeByTwoAnswersAlikeFromEveryCell) {
    Grid->MergeCells(2, 1, 3, 2);
    EXPECT_TRUE(Grid->IsBaseCell(2, 1));
    EXPECT_EQ(Grid->GetCellProperties(2, 1)->CellSpanX(), 2);
    EXPECT_EQ(Grid->GetCellProperties(2, 1)->CellSpanY(), 1);
    EXPECT_FALSE(Grid->IsBaseCell(4, 2));
    // At this far corner the distance to the base, 4 - 2 columns and 2 - 1 rows, equals the spans
    // of the whole block.
    EXPECT_EQ(Grid->GetCellProperties(4, 2)->CellSpanX(), 2);
    EXPECT_EQ(Grid->GetCellProperties(4, 2)->CellSpanY(), 1);
    for (int c = 2; c <= 4; ++c) {
        for (int r = 1; r <= 2; ++r) {
            SCOPED_TRACE(testing::Message() << c << "," << r);
            EXPECT_EQ(Grid->CellSpan(c, r), (TPoint{2, 1}));
            EXPECT_EQ(Grid->BaseCell(c, r), (TPoint{2, 1}));
            EXPECT_EQ(Grid->FullCell(c, r), (TRect{2, 1, 4, 2}));
            EXPECT_TRUE(Grid->IsMergedCell(c, r));
            EXPECT_TRUE(Grid->IsXMergedCell(c, r));
            EXPECT_TRUE(Grid->IsYMergedCell(c, r));
            EXPECT_EQ(Grid->IsMergedNonBaseCell(c, r), !(c == 2 && r == 1));
            // CellExt counts what is left of the block to the right and below: 2,1 at the base,
            // 0,0 at the far corner 4,2.
            EXPECT_EQ(Grid->CellExt(c, r), (TPoint{4 - c, 2 - r}));
        }
    }
    EXPECT_EQ(Grid->CellExt(3, 1), (TPoint{1, 1}));
    int bc = 0, br = 0;
    // The result tells whether the cell asked about is its own base. The base is written out
    // either way, and an unmerged cell such as 7,7 resolves to itself.
    EXPECT_FALSE(Grid->ResolveBaseCell(4, 2, bc, br));
    EXPECT_EQ((TPoint{bc, br}), (TPoint{2, 1}));
    EXPECT_TRUE(Grid->ResolveBaseCell(2, 1, bc, br));
    EXPECT_TRUE(Grid->ResolveBaseCell(7, 7, bc, br));
    EXPECT_EQ((TPoint{bc, br}), (TPoint{7, 7}));
}

TEST_F(MergeFixture, SplittingFromAnyCellDissolvesTheBlockAndKeepsTheProperties) {
    // All rounds use one grid, so the second and third also show that split cells can be merged
    // again.
    for (const TPoint from : {TPoint{2, 1}, TPoint{3, 2}, TPoint{4, 1}}) {
        SCOPED_TRACE(testing::Message() << from.X << "," << from.Y);
        Grid->MergeCells(2, 1, 3, 2);
        Grid->SplitCells(from.X, from.Y);
        for (int c = 2; c <= 4; ++c) {
            for (int r = 1; r <= 2; ++r) {
                EXPECT_FALSE(Grid->IsMergedCell(c, r));
                EXPECT_EQ(Grid->CellSpan(c, r), (TPoint{0, 0}));
                // An unmerged cell counts as a base cell too, so IsBaseCell alone does not tell
                // that a block starts here.
                EXPECT_TRUE(Grid->IsBaseCell(c, r));
                EXPECT_TRUE(Grid->HasCellProperties(c, r));
            }
        }
    }
    EXPECT_EQ(Grid->MergeCount(), 0);
}

TEST_F(MergeFixture, DegenerateMergesAndSplitsOnlyCount) {
    struct Case {
        const char* name;
        int spanX, spanY;
        bool propsMade;
    };
    const Case cases[] = {{"1 x 1", 1, 1, true}, {"no columns", 0, 2, false}, {"no rows", 2, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TTestGrid grid(6, 6);
        grid.MergeCells(1, 1, c.spanX, c.spanY);
        // The count rises even where no block comes about, and even where no properties are made.
        EXPECT_EQ(grid.MergeCount(), 1);
        EXPECT_EQ(grid.HasCellProperties(1, 1), c.propsMade);
        EXPECT_FALSE(grid.IsMergedCell(1, 1));
        EXPECT_EQ(grid.CellSpan(1, 1), (TPoint{0, 0}));
    }
    // A 1 x 1 block keeps spans 0 and takes the block path of CellRect: the same rectangle.
    TTestGrid grid(6, 6);
    grid.MergeCells(2, 2, 1, 1);
    EXPECT_EQ(grid.GetCellProperties(2, 2)->CellSpanX(), 0);
    EXPECT_EQ(grid.CellRect(2, 2), grid.CalcCellRect(2, 2));
    // Splitting an unmerged cell makes its properties and still counts.
    EXPECT_FALSE(grid.HasCellProperties(4, 4));
    grid.SplitCells(4, 4);
    EXPECT_TRUE(grid.HasCellProperties(4, 4));
    // The 1 x 1 merge at 2,2 brought the count to 1 and the split of 4,4, a different cell, takes
    // it back to 0: the count follows calls, not blocks.
    EXPECT_EQ(grid.MergeCount(), 0);
}

TEST_F(MergeFixture, RowAndColumnSpanComparisons) {
    struct Case {
        const char* name;
        std::function<void(TTestGrid&)> merge;
        bool rows12, cols23;
    };
    const Case cases[] = {
        {"nothing merged", [](TTestGrid&) {}, false, false},
        {"rows 1..2 under one vertical block", [](TTestGrid& g) { g.MergeCells(4, 1, 1, 2); }, true, false},
        {"one row merged only counts as nothing",
         [](TTestGrid& g) {
             g.MergeCells(4, 1, 1, 2);
             // In column 6 this block covers rows 2..4, so row 2 is merged there and row 1 is not.
             // The row comparison passes over such a column.
             g.MergeCells(6, 2, 1, 3);
         },
         true, false},
        {"different vertical blocks",
         [](TTestGrid& g) { g.MergeCells(4, 0, 1, 2), g.MergeCells(4, 2, 1, 2); }, false, false},
        {"columns 2..3 under one horizontal block, unmerged elsewhere",
         [](TTestGrid& g) { g.MergeCells(2, 5, 2, 1); }, false, true},
        {"columns 2..3 merged in one row and only column 3 in another",
         [](TTestGrid& g) {
             g.MergeCells(2, 5, 2, 1);
             // The mirrored layout, with the opposite answer: in row 7 column 3 is merged and
             // column 2 is not, and that alone makes the columns differ.
             g.MergeCells(3, 7, 3, 1);
         },
         false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TTestGrid grid(10, 10);
        c.merge(grid);
        EXPECT_EQ(grid.RowSpanIdentical(1, 2), c.rows12);
        EXPECT_EQ(grid.ColSpanIdentical(2, 3), c.cols23);
    }
}

TEST_F(MergeFixture, RowSpanExtremes) {
    // With no block on the row the minimum stays at the row count and the maximum at 0.
    EXPECT_EQ(Grid->MinRowSpan(3), Grid->RowCount());
    EXPECT_EQ(Grid->MaxRowSpan(3), 0);
    Grid->MergeCells(1, 3, 1, 3);
    // This block covers rows 2..6, so it crosses row 3 without starting there. It still counts
    // with its full span of 4, not with the 3 rows left below.
    Grid->MergeCells(4, 2, 2, 5);
    EXPECT_EQ(Grid->MinRowSpan(3), 2);
    EXPECT_EQ(Grid->MaxRowSpan(3), 4);
}

TEST_F(MergeFixture, CoveredCellsShareTheBlockRectangleAndSize) {
    Grid->MergeCells(2, 2, 3, 2);
    const TRect block = Grid->CellRect(2, 2);
    const TRect first = Grid->CalcCellRect(2, 2), last = Grid->CalcCellRect(4, 3);
    // CalcCellRect gives the plain cell's rectangle even inside a block, so the expected one runs
    // from the base's top left to the far corner's bottom right.
    EXPECT_EQ(block, (TRect{first.Left, first.Top, last.Right, last.Bottom}));
    for (int c = 2; c <= 4; ++c)
        for (int r = 2; r <= 3; ++r) EXPECT_EQ(Grid->CellRect(c, r), block);
    EXPECT_EQ(Grid->CellSize(3, 3), (TPoint{block.Width(), block.Height()}));
    // A plain cell: its own size.
    EXPECT_EQ(Grid->CellSize(7, 7), (TPoint{Grid->ColWidths(7), Grid->RowHeights(7)}));
}

TEST_F(MergeFixture, CalcCellRectFollowsScrollingAndKeepsFixedCellsInPlace) {
    Grid = std::make_unique<TTestGrid>(40, 40);
    Grid->SetTopRow(3);
    Grid->SetLeftCol(2);
    // The rectangles below hold only for this scroll position, so the test stops if it was not
    // reached.
    ASSERT_EQ(Grid->TopRow(), 3);
    ASSERT_EQ(Grid->LeftCol(), 2);
    const int w = Grid->DefaultColWidth(), h = Grid->DefaultRowHeight();
    EXPECT_EQ(Grid->CalcCellRect(0, 0), (TRect{0, 0, w, h}));
    // Column 2 and row 3 are the first scrolled ones, so they start right after the fixed column
    // and row, at w and h.
    EXPECT_EQ(Grid->CalcCellRect(2, 3), (TRect{w, h, 2 * w, 2 * h}));
    EXPECT_EQ(Grid->CalcCellRect(1, 3), (TRect{0, h, w, 2 * h}));  // scrolled out: left of the view
    EXPECT_EQ(Grid->CalcCellRect(0, 4), (TRect{0, 2 * h, w, 3 * h}));
}

// The current cell after a key on a block: Right and Down leave past the far edge; Left and Up
// leave just before the base edge, never outside the grid.
TEST_F(MergeFixture, KeysLeaveBlocksOnTheSideAsked) {
    struct Case {
        const char* name;
        int col, row, spanX, spanY;  // the block
        TPoint from;
        std::uint16_t key;
        TPoint to;
    };
    // A block at column 5, 3 wide, ends at column 7, so Right goes to 8 from any of its cells
    // tried here. At the first column or row, Left or Up ends on the base itself.
    const Case cases[] = {
        {"Right from a 3-wide base at column 5", 5, 2, 3, 1, {5, 2}, ui::VK_RIGHT, {8, 2}},
        {"Right from a covered cell", 5, 2, 3, 1, {6, 2}, ui::VK_RIGHT, {8, 2}},
        {"Down from a 2-high base at row 4", 3, 4, 1, 2, {3, 4}, ui::VK_DOWN, {3, 6}},
        {"Left from a covered cell", 4, 2, 3, 1, {6, 2}, ui::VK_LEFT, {3, 2}},
        {"Left from the base", 4, 2, 3, 1, {4, 2}, ui::VK_LEFT, {3, 2}},
        {"Left from a wide block at the first column", 1, 2, 4, 1, {3, 2}, ui::VK_LEFT, {1, 2}},
        {"Left from a block wider than its base column", 2, 2, 5, 1, {6, 2}, ui::VK_LEFT, {1, 2}},
        {"Up from a covered cell", 3, 4, 1, 3, {3, 6}, ui::VK_UP, {3, 3}},
        {"Up from a block at the first row", 3, 1, 1, 3, {3, 3}, ui::VK_UP, {3, 1}},
        {"Down into a block lands on its base", 3, 4, 2, 2, {4, 3}, ui::VK_DOWN, {3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TTestGrid grid(10, 10);
        grid.MergeCells(c.col, c.row, c.spanX, c.spanY);
        grid.SetCol(c.from.X);
        grid.SetRow(c.from.Y);
        std::uint16_t key = c.key;
        grid.PressKey(key);
        EXPECT_EQ((TPoint{grid.Col(), grid.Row()}), c.to);
    }
}

TEST_F(MergeFixture, ReadsOfCoveredCellsGoToTheBaseInEveryColumnMapping) {
    // A grid that shows real columns 0, 2, 3, ... (real column 1 hidden).
    THiddenColumnGrid grid(8, 6, 1);
    grid.MergeCells(3, 2, 2, 2);  // real columns 3..4, displayed 2..3
    // MergeCells takes real columns and CellRect displayed ones. Displayed column 2 is real column
    // 3, the base; taken as real column 2 it would lie outside the block.
    EXPECT_EQ(grid.CellRect(2, 2), grid.CellRect(3, 3));
    const TRect first = grid.CalcCellRect(2, 2), last = grid.CalcCellRect(3, 3);
    EXPECT_EQ(grid.CellRect(3, 2), (TRect{first.Left, first.Top, last.Right, last.Bottom}));
}

}  // namespace
}  // namespace grid
