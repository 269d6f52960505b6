// Merged blocks with hidden rows and columns inside and beside them: every cell of a block that
// shows names the block's base cell (the first shown cell of the block where its base row is
// hidden), reads and writes that base, and shares the block's rectangle of the columns and rows
// that show; showing everything again gives each block back as it was merged, in any order of
// hiding and showing (rows hidden by HideRows, filter levels and contracted nodes alike).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "grid/core/string_grid.h"
#include "grid/core/tests/merged_blocks_check.h"
#include "grid/core/undo_redo.h"

namespace grid {
namespace {

QString Text(int c, int r) {
    return QStringLiteral("%1:%2").arg(c).arg(r);
}

// An 8 x 12 grid of 30 x 15 cells, one fixed column and row, every cell holding "col:row".
struct TBlockGrid {
    TBlockGrid() : G(nullptr) {
        G.SetBounds(0, 0, 400, 300);
        G.SetDefaultColWidth(30);
        G.SetDefaultRowHeight(15);
        G.SetColCount(8);
        G.SetRowCount(12);
        for (int r = 0; r < 12; ++r)
            for (int c = 0; c < 8; ++c) G.SetCells(c, r, Text(c, r));
    }
    // Every text where it was put: hiding and showing move no text.
    void ExpectTextsIntact() {
        ASSERT_EQ(G.RowCount(), 12);
        ASSERT_EQ(G.ColCount(), 8);
        for (int r = 0; r < 12; ++r)
            for (int c = 0; c < 8; ++c) EXPECT_EQ(G.Cells(c, r), Text(c, r)) << "cell " << c << "," << r;
    }
    ZOzeVuzuroVize G;
};

struct TBlockCase {
    const char* Name;
    ui::TRect Block;  // base column (real) and row, columns and rows spanned
    std::function<void(ZOzeVuzuroVize&)> Hide;
    ui::TRect Shown;  // the block as it shows: first and last displayed column and row
    int BaseRow;      // the displayed row of the cell every cell of the block names
    QString BaseText;
};

// Each cell of the block that shows names one base cell, reads its text, is a base cell only there,
// spans the rows that show, and has the rectangle of the columns and rows that show; the cells
// around it are in no block. Showing every row and column again gives the block back whole.
TEST(MergedBlocksWithHiddenRowsAndColumns, EveryShownCellNamesTheBaseAndSharesTheShownRectangle) {
    const auto row = [](int r) { return [r](ZOzeVuzuroVize& g) { g.HideRow(r); }; };
    const auto col = [](int c) { return [c](ZOzeVuzuroVize& g) { g.HideColumn(c); }; };
    const TBlockCase cases[] = {
        {"a hidden row inside", {2, 2, 1, 4}, row(3), {2, 2, 2, 4}, 2, Text(2, 2)},
        {"two hidden rows inside",
         {2, 2, 1, 4},
         [](ZOzeVuzuroVize& g) { g.HideRows(3, 4); },
         {2, 2, 2, 3},
         2,
         Text(2, 2)},
        {"the last row hidden", {2, 2, 1, 4}, row(5), {2, 2, 2, 4}, 2, Text(2, 2)},
        // The shown part is a block of its own, its first shown cell the base.
        {"the base row hidden", {2, 2, 1, 4}, row(2), {2, 2, 2, 4}, 2, Text(2, 3)},
        {"a hidden row above", {2, 2, 1, 4}, row(1), {2, 1, 2, 4}, 1, Text(2, 2)},
        {"a hidden row below", {2, 2, 1, 4}, row(6), {2, 2, 2, 5}, 2, Text(2, 2)},
        {"a wide block with a hidden row inside", {1, 2, 3, 3}, row(3), {1, 2, 3, 3}, 2, Text(1, 2)},
        {"a hidden column inside", {1, 2, 3, 2}, col(2), {1, 2, 2, 3}, 2, Text(1, 2)},
        {"the base column hidden", {1, 2, 3, 2}, col(1), {1, 2, 2, 3}, 2, Text(1, 2)},
        {"the last column hidden", {1, 2, 3, 2}, col(3), {1, 2, 2, 3}, 2, Text(1, 2)},
        {"a hidden column left of it", {2, 2, 2, 2}, col(1), {1, 2, 2, 3}, 2, Text(2, 2)},
        {"a hidden column right of it", {2, 2, 2, 2}, col(4), {2, 2, 3, 3}, 2, Text(2, 2)},
        {"a hidden row and a hidden column inside",
         {1, 2, 3, 4},
         [](ZOzeVuzuroVize& g) {
             g.HideColumn(2);
             g.HideRow(4);
         },
         {1, 2, 2, 4},
         2,
         Text(1, 2)},
        {"the base row and the base column hidden",
         {1, 2, 3, 3},
         [](ZOzeVuzuroVize& g) {
             g.HideColumn(1);
             g.HideRow(2);
         },
         {1, 2, 2, 3},
         2,
         Text(1, 3)},
        {"a filter level hiding a row inside",
         {2, 2, 1, 4},
         [](ZOzeVuzuroVize& g) {
             TIntList rows(0, 0);
             rows.Add(3);
             g.HideRowList(rows);
         },
         {2, 2, 2, 4},
         2,
         Text(2, 2)},
        {"a contracted node inside",
         {2, 1, 1, 5},
         [](ZOzeVuzuroVize& g) {
             g.AddNode(2, 3);
             g.ContractNode(2);
         },
         {2, 1, 2, 3},
         1,
         Text(2, 1)},
        {"hidden by removal (HideRowsEx)",
         {2, 2, 1, 4},
         [](ZOzeVuzuroVize& g) { g.HideRowsEx(3, 3); },
         {2, 2, 2, 4},
         2,
         Text(2, 2)},
    };
    for (const TBlockCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TBlockGrid f;
        ZOzeVuzuroVize& g = f.G;
        g.MergeCells(c.Block.Left, c.Block.Top, c.Block.Right, c.Block.Bottom);
        c.Hide(g);
        EXPECT_EQ(gridcheck::BrokenBlock(g).toStdString(), "");
        const ui::TRect first = g.CalcCellRect(c.Shown.Left, c.Shown.Top);
        const ui::TRect last = g.CalcCellRect(c.Shown.Right, c.Shown.Bottom);
        const ui::TRect rect{first.Left, first.Top, last.Right, last.Bottom};
        const ui::TPoint base{c.Block.Left, c.BaseRow};
        for (int r = c.Shown.Top; r <= c.Shown.Bottom; ++r)
            for (int d = c.Shown.Left; d <= c.Shown.Right; ++d) {
                SCOPED_TRACE("displayed cell " + std::to_string(d) + "," + std::to_string(r));
                const int real = g.RealColIndex(d);
                EXPECT_EQ(g.BaseCell(real, r), base);
                EXPECT_EQ(g.IsBaseCell(real, r), real == base.X && r == base.Y);
                EXPECT_EQ(g.CellSpan(real, r), (ui::TPoint{c.Block.Right - 1, c.Shown.Bottom - c.Shown.Top}));
                EXPECT_EQ(g.GetCellEx(real, r), c.BaseText);
                EXPECT_EQ(g.CellRect(d, r), rect);
                EXPECT_EQ(g.CellSize(d, r), (ui::TPoint{rect.Width(), rect.Height()}));
            }
        for (int r = c.Shown.Top - 1; r <= c.Shown.Bottom + 1; ++r)
            for (int d = c.Shown.Left - 1; d <= c.Shown.Right + 1; ++d) {
                const bool inside =
                    r >= c.Shown.Top && r <= c.Shown.Bottom && d >= c.Shown.Left && d <= c.Shown.Right;
                if (!inside) {
                    EXPECT_FALSE(g.IsMergedCell(g.RealColIndex(d), r)) << "cell " << d << "," << r;
                }
            }
        g.UnHideRowsAll();
        g.UnHideColumnsAll();
        EXPECT_EQ(gridcheck::BrokenBlock(g).toStdString(), "");
        const ui::TRect& b = c.Block;
        for (int r = b.Top; r < b.Top + b.Bottom; ++r)
            for (int x = b.Left; x < b.Left + b.Right; ++x) {
                EXPECT_EQ(g.BaseCell(x, r), (ui::TPoint{b.Left, b.Top})) << "cell " << x << "," << r;
                EXPECT_EQ(g.CellSpan(x, r), (ui::TPoint{b.Right - 1, b.Bottom - 1}))
                    << "cell " << x << "," << r;
            }
        f.ExpectTextsIntact();
    }
}

// A write through a cell of the block that shows reaches the block's base and no other cell.
TEST(MergedBlocksWithHiddenRowsAndColumns, AWriteThroughAShownCellReachesTheBaseAlone) {
    TBlockGrid f;
    ZOzeVuzuroVize& g = f.G;
    g.MergeCells(2, 2, 1, 4);
    g.HideRow(3);
    // Displayed row 4 is real row 5, the block's last row.
    g.SetCellEx(2, 4, QStringLiteral("7"));
    g.UnHideRow(3);
    for (int r = 0; r < 12; ++r)
        for (int c = 0; c < 8; ++c)
            EXPECT_EQ(g.Cells(c, r), c == 2 && r == 2 ? QStringLiteral("7") : Text(c, r))
                << "cell " << c << "," << r;
}

// Blocks of every shape (stacked blocks of one column among them, as merging equal cells down a
// column makes) under random hiding and showing of rows (HideRow, HideRows, filter levels, nodes
// contracted and expanded): after every step each block is whole, and once every row shows again
// each block is as it was merged and every text where it was. ZELTO_BLOCK_ROWS_SEED chooses the
// first seed, ZELTO_BLOCK_ROWS_SEQUENCES how many sequences run.
TEST(MergedBlocksWithHiddenRowsAndColumns, RandomHidingAndShowingKeepsEveryBlockWhole) {
    const char* seedText = std::getenv("ZELTO_BLOCK_ROWS_SEED");
    const char* countText = std::getenv("ZELTO_BLOCK_ROWS_SEQUENCES");
    const std::uint32_t first =
        seedText ? static_cast<std::uint32_t>(std::strtoul(seedText, nullptr, 10)) : 4100;
    const int sequences = countText ? std::atoi(countText) : seedText ? 1 : 300;
    std::printf("blocks under hidden rows: %d sequences from seed %u\n", sequences, first);
    struct TMerge {
        int Col, Row, Cols, Rows;
    };
    const TMerge blocks[] = {{1, 1, 1, 3}, {1, 4, 1, 2}, {1, 6, 1, 4}, {2, 2, 2, 5},
                             {4, 1, 1, 1}, {4, 3, 3, 2}, {4, 6, 1, 5}, {5, 7, 2, 3}};
    for (int s = 0; s < sequences; ++s) {
        const std::uint32_t seed = first + static_cast<std::uint32_t>(s);
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 rng(seed);
        const auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
        TBlockGrid f;
        ZOzeVuzuroVize& g = f.G;
        for (const TMerge& b : blocks) g.MergeCells(b.Col, b.Row, b.Cols, b.Rows);
        const bool nodes = pick(3) == 0;
        if (nodes) {
            g.AddNode(3, 4);
            g.AddNode(8, 3);
        }
        std::string log;
        for (int step = 0; step < 14; ++step) {
            const int normal = g.RowCount() - g.FixedRows();
            std::vector<int> hidden;
            for (const auto& item : g.GridItems()) hidden.push_back(item->Idx);
            const int what = pick(nodes ? 7 : 5);
            if (what <= 1 && normal > 2) {
                const int d = g.FixedRows() + pick(normal);
                const int n = std::min(1 + pick(3), g.RowCount() - d);
                log += "hide " + std::to_string(g.DisplToRealRow(d)) + "+" + std::to_string(n) + "; ";
                g.HideRows(g.DisplToRealRow(d), g.DisplToRealRow(d + n - 1));
            } else if (what == 2 && !hidden.empty()) {
                const int r = hidden[static_cast<std::size_t>(pick(static_cast<int>(hidden.size())))];
                log += "show " + std::to_string(r) + "; ";
                g.UnHideRow(r);
            } else if (what == 3 && normal > 2) {
                TIntList rows(0, 0);
                for (int d = g.FixedRows(); d < g.RowCount(); ++d)
                    if (pick(4) == 0) rows.Add(d);
                log += "filter " + std::to_string(rows.Count()) + " rows; ";
                g.HideRowList(rows);
            } else if (what == 4 && g.FilterLevel() > 0) {
                log += "unfilter; ";
                g.UnHideRowList();
                g.SetFilterLevel(g.FilterLevel() - 1);
            } else if (what >= 5) {
                const int node = pick(2) ? 3 : 8;
                if (g.RealToDisplRow(node) < g.RowCount() && !g.IsHiddenRow(node)) {
                    const bool contract = what == 5;
                    log += (contract ? "contract " : "expand ") + std::to_string(node) + "; ";
                    contract ? g.ContractNode(node) : g.ExpandNode(node);
                }
            }
            const QString broken = gridcheck::BrokenBlock(g);
            ASSERT_TRUE(broken.isEmpty()) << broken.toStdString() << " after: " << log;
        }
        if (nodes) {
            g.ExpandNode(3);
            g.ExpandNode(8);
        }
        while (g.FilterLevel() > 0) {
            g.UnHideRowList();
            g.SetFilterLevel(g.FilterLevel() - 1);
        }
        g.UnHideRowsAll();
        ASSERT_EQ(gridcheck::BrokenBlock(g).toStdString(), "") << "after: " << log;
        for (const TMerge& b : blocks)
            for (int r = b.Row; r < b.Row + b.Rows; ++r)
                for (int c = b.Col; c < b.Col + b.Cols; ++c) {
                    ASSERT_EQ(g.BaseCell(c, r), (ui::TPoint{b.Col, b.Row}))
                        << "cell " << c << "," << r << " after: " << log;
                    ASSERT_EQ(g.CellSpan(c, r), (ui::TPoint{b.Cols - 1, b.Rows - 1}))
                        << "cell " << c << "," << r << " after: " << log;
                }
        for (int r = 0; r < 12; ++r)
            for (int c = 0; c < 8; ++c) ASSERT_EQ(g.Cells(c, r), Text(c, r)) << "after: " << log;
    }
}

// With an undo store: an edit of a block's base, a row hidden inside the block, undo and redo of
// everything, the row shown again. The block stays whole throughout and the base takes the undone
// and redone texts; no other cell changes.
TEST(MergedBlocksWithHiddenRowsAndColumns, UndoAndRedoAcrossHidingKeepTheBlock) {
    for (const bool contract : {false, true}) {
        SCOPED_TRACE(contract ? "a contracted node" : "a hidden row");
        TBlockGrid f;
        ZOzeVuzuroVize& g = f.G;
        TZvGridUndoRedo store(nullptr);
        g.SetUndoRedo(&store);
        g.MergeCells(2, 2, 1, 4);
        if (contract) g.AddNode(3, 2);
        // Displayed row 3 (real 4 once row 3 hides) edited: its text goes to the base.
        const auto edit = [&](int row, const QString& text) {
            store.RegisterChange(2, row, g.GetCellEx(2, row), text);
            g.SetCellEx(2, row, text);
        };
        edit(3, QStringLiteral("one"));
        contract ? g.ContractNode(3) : g.HideRow(4);
        ASSERT_EQ(gridcheck::BrokenBlock(g).toStdString(), "");
        edit(3, QStringLiteral("two"));
        EXPECT_EQ(g.Cells(2, 2), QStringLiteral("two"));
        while (store.CanUndo()) {
            store.Undo();
            ASSERT_EQ(gridcheck::BrokenBlock(g).toStdString(), "");
        }
        EXPECT_EQ(g.Cells(2, 2), Text(2, 2));
        while (store.CanRedo()) {
            store.Redo();
            ASSERT_EQ(gridcheck::BrokenBlock(g).toStdString(), "");
        }
        EXPECT_EQ(g.Cells(2, 2), QStringLiteral("two"));
        contract ? g.ExpandNode(3) : g.UnHideRow(4);
        ASSERT_EQ(gridcheck::BrokenBlock(g).toStdString(), "");
        for (int r = 2; r <= 5; ++r) EXPECT_EQ(g.BaseCell(2, r), (ui::TPoint{2, 2}));
        for (int r = 0; r < 12; ++r)
            for (int c = 0; c < 8; ++c)
                if (c != 2 || r != 2) {
                    EXPECT_EQ(g.Cells(c, r), Text(c, r)) << "cell " << c << "," << r;
                }
        g.SetUndoRedo(nullptr);
    }
}

// With an undo store: the block's base row hidden, a text written through the rows that show
// (into the cell heading them), the base row shown again: that cell is covered again, so an undo
// or a redo of the write would reach the block's own base. The show follows the write in the
// history instead: undo hides the base row again before it takes the write back, redo shows it
// after writing again, so the base's text is never written and the block is whole.
TEST(MergedBlocksWithHiddenRowsAndColumns, AWriteUnderAHiddenBaseRowNeverReachesTheBaseByUndo) {
    TBlockGrid f;
    ZOzeVuzuroVize& g = f.G;
    TZvGridUndoRedo store(nullptr);
    g.SetUndoRedo(&store);
    g.MergeCells(2, 2, 1, 4);
    g.HideRow(2);
    ASSERT_EQ(g.BaseCell(2, 3), (ui::TPoint{2, 2}));  // real row 3 heads the rows that show
    store.RegisterChange(2, 3, g.GetCellEx(2, 3), QStringLiteral("typed"));
    g.SetCellEx(2, 3, QStringLiteral("typed"));
    EXPECT_EQ(g.Cells(2, 2), QStringLiteral("typed"));
    g.UnHideRow(2);
    ASSERT_EQ(gridcheck::BrokenBlock(g).toStdString(), "");
    while (store.CanUndo()) store.Undo();
    EXPECT_TRUE(g.IsHiddenRow(2));
    EXPECT_EQ(g.Cells(2, 2), Text(2, 3));
    ASSERT_EQ(gridcheck::BrokenBlock(g).toStdString(), "");
    while (store.CanRedo()) store.Redo();
    EXPECT_FALSE(g.IsHiddenRow(2));
    EXPECT_EQ(g.Cells(2, 2), Text(2, 2));
    EXPECT_EQ(g.Cells(2, 3), QStringLiteral("typed"));
    for (int r = 2; r <= 5; ++r) EXPECT_EQ(g.BaseCell(2, r), (ui::TPoint{2, 2}));
    g.SetUndoRedo(nullptr);
}

// The other way round: a text written through a covered cell, then the block's base row hidden
// (the next row's cell heads the rows that show). An undo of the write through that covered cell
// would reach the new head and write the base's old text over that cell's own text, which shows
// nowhere once the base row is back. The store forgets the write instead: undo and redo leave
// every cell's own text and the block whole.
TEST(MergedBlocksWithHiddenRowsAndColumns, AWriteBeforeTheBaseRowHidesNeverReachesAnotherCellByUndo) {
    TBlockGrid f;
    ZOzeVuzuroVize& g = f.G;
    TZvGridUndoRedo store(nullptr);
    g.SetUndoRedo(&store);
    g.MergeCells(2, 2, 1, 4);
    store.RegisterChange(2, 4, g.GetCellEx(2, 4), QStringLiteral("typed"));
    g.SetCellEx(2, 4, QStringLiteral("typed"));
    g.HideRow(2);
    while (store.CanUndo()) store.Undo();
    while (store.CanRedo()) store.Redo();
    g.UnHideRow(2);
    ASSERT_EQ(gridcheck::BrokenBlock(g).toStdString(), "");
    EXPECT_EQ(g.Cells(2, 2), QStringLiteral("typed"));
    g.SetUndoRedo(nullptr);
    // The covered cells' own texts.
    g.SplitCells(2, 2);
    for (int r = 3; r <= 5; ++r) EXPECT_EQ(g.Cells(2, r), Text(2, r)) << "cell 2," << r;
}

}  // namespace
}  // namespace grid
