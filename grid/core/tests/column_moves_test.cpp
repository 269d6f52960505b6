// Column moves and exchanges beside, into, out of and across merged blocks: a block whose columns a
// move would no longer keep side by side is split, in its shown and its hidden rows; a block the
// move only shifts goes along whole; every cell keeps its own text and no text comes to lie under a
// block it did not lie under.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "grid/core/cell_properties.h"
#include "grid/core/string_grid.h"
#include "grid/core/tests/merged_blocks_check.h"
#include "grid/core/undo_redo.h"
#include "platform/ui/grids.h"

namespace grid {
namespace {

constexpr int kCols = 8, kRows = 7;

// Every cell of the grid holds "column:row" of the place it was filled at.
void Fill(ZOzeVuzuroVize& g) {
    g.SetColCount(kCols);
    g.SetRowCount(kRows);
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kCols; ++c) g.SetCells(c, r, QStringLiteral("%1:%2").arg(c).arg(r));
}

// A positive count from the environment, else the fallback: the generated sequences' first seed,
// how many run and how long.
int EnvCount(const char* name, int fallback) {
    const int v = qEnvironmentVariableIntValue(name);
    return v > 0 ? v : fallback;
}

// Up to three blocks of data cells merged at places the sequence's generator draws, none
// overlapping another.
void MergeRandomBlocks(ZOzeVuzuroVize& g, std::mt19937& rng) {
    const auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    std::vector<ui::TRect> blocks;
    for (int k = 0; k < 3; ++k) {
        const ui::TRect b{pick(1, kCols - 2), pick(1, kRows - 2), 0, 0};
        const int w = pick(1, std::min(3, kCols - b.Left)), h = pick(1, std::min(3, kRows - b.Top));
        const bool free = std::none_of(blocks.begin(), blocks.end(), [&](const ui::TRect& o) {
            return b.Left < o.Left + o.Right && o.Left < b.Left + w && b.Top < o.Top + o.Bottom &&
                   o.Top < b.Top + h;
        });
        if (!free || (w == 1 && h == 1)) continue;
        g.MergeCells(b.Left, b.Top, w, h);
        blocks.push_back({b.Left, b.Top, w, h});
    }
}

// The cells' own texts, by real column, of the rows in the store (all of them once every row shows).
std::vector<QStringList> OwnTexts(const ZOzeVuzuroVize& g) {
    std::vector<QStringList> rows;
    for (int r = 0; r < g.RowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < g.AllColCount(); ++c) row << g.Cells(c, r);
        rows.push_back(row);
    }
    return rows;
}

// The own texts of the cells a block covers (its base's excluded).
std::set<QString> CoveredTexts(const ZOzeVuzuroVize& g) {
    std::set<QString> covered;
    for (int r = 0; r < g.RowCount(); ++r)
        for (int c = 0; c < g.AllColCount(); ++c)
            if (g.IsMergedNonBaseCell(c, r)) covered.insert(g.Cells(c, r));
    return covered;
}

// The base cell and span of the block holding the cell whose own text is `text`; (-1, -1) spans
// when the cell is in no block.
std::string BlockOfText(const ZOzeVuzuroVize& g, const QString& text) {
    for (int r = 0; r < g.RowCount(); ++r)
        for (int c = 0; c < g.AllColCount(); ++c) {
            if (g.Cells(c, r) != text) continue;
            if (!g.IsMergedCell(c, r)) return "none";
            const ui::TPoint base = g.BaseCell(c, r), span = g.CellSpan(c, r);
            return QStringLiteral("%1 at %2,%3 spans %4,%5")
                .arg(g.Cells(base.X, base.Y))
                .arg(base.X)
                .arg(base.Y)
                .arg(span.X)
                .arg(span.Y)
                .toStdString();
        }
    return "missing";
}

struct TMoveCase {
    const char* Name;
    ui::TRect Block;  // base column, base row, width, height (real columns)
    int HiddenCol;    // real column hidden before the move, or -1
    int HiddenRow;    // row hidden before the move, or -1
    // The move: 'm' MoveColumn, 'f' the framework's move (a header drag), both by displayed
    // column; 's' SwapColumns by real column.
    char Op;
    int From, To;
    bool Splits;  // the block is split; else it goes along whole
};

// Where each real column stands after the move: order[new place] = old real column.
std::vector<int> NewOrder(const ZOzeVuzuroVize& g, const TMoveCase& m) {
    std::vector<int> order(static_cast<std::size_t>(g.AllColCount()));
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    if (m.Op == 's') {
        std::swap(order[static_cast<std::size_t>(m.From)], order[static_cast<std::size_t>(m.To)]);
        return order;
    }
    const int from = g.DisplToRealCol(m.From), to = g.DisplToRealCol(m.To);
    const int v = order[static_cast<std::size_t>(from)];
    order.erase(order.begin() + from);
    order.insert(order.begin() + to, v);
    return order;
}

TEST(ColumnMoves, ABlockTornByAMoveIsSplitAndOneShiftedGoesAlongWhole) {
    const TMoveCase cases[] = {
        {"a block's last column moved out to the right", {2, 2, 2, 2}, -1, -1, 'm', 3, 6, true},
        {"a block's base column moved out to the left", {2, 2, 2, 2}, -1, -1, 'm', 2, 1, true},
        {"a block's middle column moved out", {2, 2, 3, 2}, -1, -1, 'm', 3, 6, true},
        {"the columns of a block change places", {2, 2, 2, 2}, -1, -1, 'm', 2, 3, true},
        {"a column moved into a block from the right", {2, 2, 2, 2}, -1, -1, 'm', 5, 3, true},
        {"a column moved into a block 3 wide from the left", {2, 2, 3, 2}, -1, -1, 'm', 1, 3, true},
        {"a column moved across a block to the right", {2, 2, 2, 2}, -1, -1, 'm', 1, 5, false},
        {"a column moved across a block 3 wide to the left", {2, 2, 3, 2}, -1, -1, 'm', 6, 1, false},
        {"a column moved to just before a block", {2, 2, 2, 2}, -1, -1, 'm', 5, 2, false},
        {"a column moved to just after a block", {2, 2, 2, 2}, -1, -1, 'm', 1, 3, false},
        {"a move beside a block", {2, 2, 2, 2}, -1, -1, 'm', 5, 6, false},
        {"a block one column wide moves with its column", {2, 2, 1, 3}, -1, -1, 'm', 2, 5, false},
        {"a header drag of a block's column", {2, 2, 2, 2}, -1, -1, 'f', 3, 6, true},
        {"a header drag into a block", {2, 2, 3, 2}, -1, -1, 'f', 6, 3, true},
        // Real column 3 hidden: displayed column 3 is real column 4.
        {"a column moved into a block beside its hidden column", {2, 2, 3, 2}, 3, -1, 'm', 5, 3, true},
        {"a column moved across a block with a hidden column", {2, 2, 3, 2}, 3, -1, 'm', 1, 4, false},
        {"a block's shown column moved out past its hidden one", {2, 2, 3, 2}, 3, -1, 'm', 3, 5, true},
        {"a block's hidden column's neighbour moved out", {2, 2, 3, 2}, 3, -1, 'f', 2, 1, true},
        {"an exchange of a block's column with one outside", {2, 2, 2, 2}, -1, -1, 's', 3, 6, true},
        {"an exchange of a block's two columns", {2, 2, 2, 2}, -1, -1, 's', 2, 3, true},
        {"an exchange of two columns beside a block", {2, 2, 2, 2}, -1, -1, 's', 1, 5, false},
        {"an exchange with a block's hidden column", {2, 2, 3, 2}, 3, -1, 's', 3, 6, true},
        {"a block's column moved out, a row of the block hidden", {2, 2, 2, 3}, -1, 3, 'm', 3, 6, true},
        {"a block's column moved out, the block's base row hidden", {2, 2, 2, 3}, -1, 2, 'm', 3, 6, true},
        {"a column moved into a block whose base row is hidden", {2, 2, 2, 3}, -1, 2, 'm', 5, 3, true},
        {"a column moved across a block, a row of it hidden", {2, 2, 2, 3}, -1, 3, 'm', 1, 5, false},
        {"an exchange of a block's column, a row of it hidden", {2, 2, 2, 3}, -1, 4, 's', 2, 6, true},
    };
    for (const TMoveCase& m : cases) {
        SCOPED_TRACE(m.Name);
        ZOzeVuzuroVize g(nullptr);
        Fill(g);
        g.MergeCells(m.Block.Left, m.Block.Top, m.Block.Right, m.Block.Bottom);
        const std::set<QString> coveredBefore = CoveredTexts(g);
        const std::vector<QStringList> before = OwnTexts(g);
        const QString baseText = g.Cells(m.Block.Left, m.Block.Top);
        const std::string blockBefore = BlockOfText(g, baseText);
        if (m.HiddenCol >= 0) g.HideColumn(m.HiddenCol);
        const std::vector<int> order = NewOrder(g, m);
        if (m.HiddenRow >= 0) g.HideRow(m.HiddenRow);

        if (m.Op == 'm')
            g.MoveColumn(m.From, m.To);
        else if (m.Op == 'f')
            static_cast<ui::TCustomGrid&>(g).MoveColumn(m.From, m.To);
        else
            g.SwapColumns(m.From, m.To);

        // What the grid shows now, and once every row and column shows again.
        for (const bool shown : {false, true}) {
            SCOPED_TRACE(shown ? "every row and column shown" : "after the move");
            if (shown) {
                g.UnHideRowsAll();
                g.UnHideColumnsAll();
            }
            EXPECT_EQ(gridcheck::BrokenBlock(g).toStdString(), "");
            EXPECT_EQ(g.MergeCount(), gridcheck::BlockCount(g));
            for (const QString& t : CoveredTexts(g))
                EXPECT_TRUE(coveredBefore.count(t)) << t.toStdString() << " lies under a block now";
            if (!shown) continue;
            if (m.Splits) {
                for (int r = m.Block.Top; r < m.Block.Top + m.Block.Bottom; ++r)
                    for (int c = m.Block.Left; c < m.Block.Left + m.Block.Right; ++c)
                        EXPECT_EQ(BlockOfText(g, QStringLiteral("%1:%2").arg(c).arg(r)), "none")
                            << c << "," << r;
            } else {
                // The same block, its base's text still its base's, at the base's new column.
                const std::string now = BlockOfText(g, baseText);
                EXPECT_EQ(now.substr(0, now.find(" at ")), blockBefore.substr(0, blockBefore.find(" at ")));
                EXPECT_EQ(now.substr(now.find(" spans ")), blockBefore.substr(blockBefore.find(" spans ")));
                EXPECT_EQ(g.MergeCount(), 1);
            }
        }
        const std::vector<QStringList> after = OwnTexts(g);
        ASSERT_EQ(after.size(), before.size());
        for (std::size_t r = 0; r < after.size(); ++r)
            for (std::size_t c = 0; c < order.size(); ++c)
                EXPECT_EQ(after[r][static_cast<int>(c)].toStdString(), before[r][order[c]].toStdString())
                    << "real column " << c << ", row " << r;
    }
}

// A stored step that took a block apart: a column moved in between the block's columns leaves
// the step nothing it could give back whole, so undo and redo never make a torn block.
TEST(ColumnMoves, UndoAfterAMoveThroughAStoredBlockMakesNoTornBlock) {
    ZOzeVuzuroVize g(nullptr);
    Fill(g);
    auto* store = new TZvGridUndoRedo(&g);
    g.SetUndoRedo(store);
    g.MergeCells(2, 2, 2, 2);
    store->BeginStep();
    g.SplitCells(2, 2);
    store->EndStep();
    ASSERT_TRUE(store->CanUndo());
    g.MoveColumn(5, 3);
    for (int k = 0; k < 2; ++k) {
        store->Undo();
        EXPECT_EQ(gridcheck::BrokenBlock(g).toStdString(), "") << "after undo";
        EXPECT_EQ(g.MergeCount(), gridcheck::BlockCount(g));
        store->Redo();
        EXPECT_EQ(gridcheck::BrokenBlock(g).toStdString(), "") << "after redo";
        EXPECT_EQ(g.MergeCount(), gridcheck::BlockCount(g));
    }
    g.SetUndoRedo(nullptr);
}

// A block of three rows whose middle row is hidden, torn by a column move after an edit: the move
// is a step, and its undo gives the block back whole, the hidden row's cells too, as the row shows
// again; its redo splits the block again, the hidden row's cells with it.
TEST(ColumnMoves, UndoOfAMoveThatTearsABlockAcrossAHiddenRowMergesItWhole) {
    for (const bool redo : {false, true}) {
        SCOPED_TRACE(redo ? "undone and redone" : "undone");
        ZOzeVuzuroVize g(nullptr);
        Fill(g);
        auto* store = new TZvGridUndoRedo(&g);
        g.SetUndoRedo(store);
        g.MergeCells(2, 2, 2, 3);
        g.HideRow(3);
        store->RegisterChange(6, 1, g.Cells(6, 1), "e");
        g.SetCells(6, 1, "e");
        g.MoveColumn(3, 6);
        ASSERT_FALSE(g.IsMergedCell(2, 2));
        store->Undo();
        if (redo) store->Redo();
        g.UnHideRowsAll();
        EXPECT_EQ(gridcheck::BrokenBlock(g).toStdString(), "");
        EXPECT_EQ(g.MergeCount(), gridcheck::BlockCount(g));
        if (redo) {
            EXPECT_EQ(g.Cells(6, 3), "3:3");
            for (int r = 2; r <= 4; ++r) EXPECT_FALSE(g.IsMergedCell(2, r)) << r;
        } else {
            EXPECT_EQ(g.Cells(3, 3), "3:3");
            EXPECT_EQ(g.CellSpan(2, 2), (ui::TPoint{1, 2}));
            for (int r = 2; r <= 4; ++r)
                for (int c = 2; c <= 3; ++c) EXPECT_EQ(g.BaseCell(c, r), (ui::TPoint{2, 2})) << c << "," << r;
            EXPECT_EQ(g.Cells(6, 1), "e");
        }
        g.SetUndoRedo(nullptr);
    }
}

// An exchange of columns after edits: the stored edits follow their texts, so undo writes each
// old text back into the column that now holds the cell, and redo the new one.
TEST(ColumnMoves, UndoAfterAnExchangeWritesIntoTheColumnsTheTextsWentTo) {
    for (const auto& [a, b] : {std::pair{1, 4}, {4, 1}, {2, 3}, {0, 7}}) {
        SCOPED_TRACE(std::to_string(a) + " and " + std::to_string(b));
        ZOzeVuzuroVize g(nullptr);
        Fill(g);
        auto* store = new TZvGridUndoRedo(&g);
        g.SetUndoRedo(store);
        for (const int c : {a, b, 5 == a || 5 == b ? 6 : 5}) {
            const QString old = g.Cells(c, 3);
            g.SetCells(c, 3, QStringLiteral("e%1").arg(c));
            store->RegisterChange(c, 3, old, g.Cells(c, 3));
        }
        const std::vector<QStringList> edited = OwnTexts(g);
        g.SwapColumns(a, b);
        // Every cell's first text, in the column the exchange took it to.
        std::vector<QStringList> start(kRows);
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kCols; ++c)
                start[r] << QStringLiteral("%1:%2").arg(c == a ? b : c == b ? a : c).arg(r);
        const std::vector<QStringList> swapped = OwnTexts(g);
        while (store->CanUndo()) store->Undo();
        EXPECT_EQ(OwnTexts(g), start);
        while (store->CanRedo()) store->Redo();
        EXPECT_EQ(OwnTexts(g), swapped);
        EXPECT_NE(swapped, edited);
        g.SetUndoRedo(nullptr);
    }
}

// Generated sequences of column moves, exchanges and header drags among merged blocks while rows
// and columns hide and show: after every step every block is whole, the merge count counts the
// blocks, no text lies under a block it did not lie under, and each row keeps its own texts.
// ZELTO_COLUMN_MOVES_SEED chooses the first seed, ZELTO_COLUMN_MOVES_SEQUENCES how many run.
TEST(ColumnMoves, GeneratedMovesAmongBlocksKeepEveryBlockWhole) {
    const int first = EnvCount("ZELTO_COLUMN_MOVES_SEED", 5100),
              sequences = EnvCount("ZELTO_COLUMN_MOVES_SEQUENCES", 150);
    constexpr int kSteps = 24;
    for (int seed = first; seed < first + sequences; ++seed) {
        std::mt19937 rng(static_cast<std::uint32_t>(seed));
        const auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
        ZOzeVuzuroVize g(nullptr);
        Fill(g);
        MergeRandomBlocks(g, rng);
        const std::set<QString> covered = CoveredTexts(g);
        std::vector<std::set<QString>> rowTexts;
        for (const QStringList& row : OwnTexts(g)) rowTexts.emplace_back(row.begin(), row.end());
        std::string trace = "seed " + std::to_string(seed) + "\n";
        const auto check = [&]() {
            const std::string broken = gridcheck::BrokenBlock(g).toStdString();
            if (!broken.empty()) return broken;
            if (g.MergeCount() != gridcheck::BlockCount(g))
                return "merge count " + std::to_string(g.MergeCount()) + " for " +
                       std::to_string(gridcheck::BlockCount(g)) + " blocks";
            for (const QString& t : CoveredTexts(g))
                if (!covered.count(t)) return t.toStdString() + " lies under a block";
            return std::string();
        };
        for (int step = 0; step < kSteps; ++step) {
            const int kind = pick(0, 7);
            const int shown = g.ColCount() - g.FixedCols();
            std::string what;
            if (kind <= 2 && shown > 1) {
                const int from = pick(g.FixedCols(), g.ColCount() - 1),
                          to = pick(g.FixedCols(), g.ColCount() - 1);
                what = (kind == 2 ? "header drag " : "move ") + std::to_string(from) + " to " +
                       std::to_string(to);
                if (kind == 2)
                    static_cast<ui::TCustomGrid&>(g).MoveColumn(from, to);
                else
                    g.MoveColumn(from, to);
            } else if (kind == 3) {
                const int a = pick(1, g.AllColCount() - 1), b = pick(1, g.AllColCount() - 1);
                what = "swap " + std::to_string(a) + " and " + std::to_string(b);
                g.SwapColumns(a, b);
            } else if (kind == 4 && shown > 2) {
                const int c = pick(g.FixedCols(), g.ColCount() - 1);
                what = "hide column " + std::to_string(g.RealColIndex(c));
                g.HideColumn(g.RealColIndex(c));
            } else if (kind == 5 && g.RowCount() - g.FixedRows() > 2) {
                const int r = pick(g.FixedRows(), g.RowCount() - 1);
                what = "hide row " + std::to_string(r);
                g.HideRow(r);
            } else if (kind == 6) {
                what = "show every column";
                g.UnHideColumnsAll();
            } else {
                what = "show every row";
                g.UnHideRowsAll();
            }
            trace += "  " + what + "\n";
            const std::string fault = check();
            ASSERT_EQ(fault, "") << trace;
        }
        g.UnHideRowsAll();
        g.UnHideColumnsAll();
        ASSERT_EQ(check(), "") << trace << "  every row and column shown\n";
        const std::vector<QStringList> rows = OwnTexts(g);
        for (std::size_t r = 0; r < rows.size(); ++r)
            EXPECT_EQ(std::set<QString>(rows[r].begin(), rows[r].end()), rowTexts[r]) << trace << "row " << r;
    }
}

// Every cell's own text and the block it lies in, whatever rows and columns are hidden: by the
// column each real column stood in at the start and by real row; a block is named by its base.
// Row 0 is a fixed row.
QString EveryCell(ZOzeVuzuroVize& g) {
    // By real column: the column it stood in at the start, which its header ("c:0", never edited,
    // sorted or hidden) tells.
    std::map<int, int> first;
    for (int c = 0; c < g.AllColCount(); ++c) first[c] = g.Cells(c, 0).section(':', 0, 0).toInt();
    const auto at = [&first](int c) { return first.count(c) ? first[c] : c; };
    QStringList lines;
    for (int r = 0; r < g.AllRowCount(); ++r) {
        std::map<int, QString> row;  // by first column
        if (const ZOzeVuzuroVize::TGridItem* hidden = g.GetHiddenRowStrings(r)) {
            for (int c = 0; c < g.AllColCount(); ++c) {
                QString cell = c < hidden->Texts.size() ? hidden->Texts[c] : QString();
                const TCellProperties* p = c < static_cast<int>(hidden->Objects.size())
                                               ? hidden->Objects[static_cast<std::size_t>(c)]
                                               : nullptr;
                if (p && p->InBlock()) {
                    const int bc = p->IsBaseCell() ? c : c - p->CellSpanX();
                    const int br = p->IsBaseCell() ? r : r - p->CellSpanY();
                    cell += QStringLiteral(" in %1,%2").arg(at(bc)).arg(br);
                }
                row[at(c)] = cell;
            }
        } else {
            const int shown = g.RealToDisplRow(r);
            for (int c = 0; c < g.AllColCount(); ++c) {
                QString cell = g.Cells(c, shown);
                // A block narrowed by hidden rows to one shown cell is still a block there.
                const TCellProperties* p =
                    g.HasCellProperties(c, shown) ? g.GetGridObject(c, shown) : nullptr;
                if (p && p->InBlock()) {
                    const ui::TPoint base = p->IsBaseCell() ? ui::TPoint{c, shown} : g.BaseCell(c, shown);
                    const int hiddenAbove = g.GetGridObject(base.X, base.Y)->HiddenAbove();
                    cell += QStringLiteral(" in %1,%2")
                                .arg(at(base.X))
                                .arg(g.DisplToRealRow(base.Y) - hiddenAbove);
                }
                row[at(c)] = cell;
            }
        }
        QStringList texts;
        for (const auto& [c, text] : row) texts << text;
        lines << texts.join('|');
    }
    return lines.join('\n');
}

// A hidden row's cell of a merged block names its block by the base column and the real row the
// block begins at: the block must be there, its base in a hidden row or shown (a base shown under
// hidden rows of its block counting them in its HiddenAbove); and the hidden base such a shown base
// stands in for must be there. "" when every block is there, else the first cell whose is not.
std::string OrphanHiddenCell(const ZOzeVuzuroVize& g) {
    const auto inBlock = [](const TCellProperties* p) { return p && p->InBlock(); };
    std::set<std::pair<int, int>> blocks;
    for (int r = 0; r < g.RowCount(); ++r)
        for (int c = 0; c < g.AllColCount(); ++c) {
            const TCellProperties* p = g.HasCellProperties(c, r) ? g.GetGridObject(c, r) : nullptr;
            if (inBlock(p) && p->IsBaseCell()) blocks.insert({c, g.DisplToRealRow(r) - p->HiddenAbove()});
        }
    std::set<std::pair<int, int>> hiddenBases;
    for (const auto& item : g.GridItems())
        for (std::size_t c = 0; c < item->Objects.size(); ++c)
            if (inBlock(item->Objects[c]) && item->Objects[c]->IsBaseCell())
                hiddenBases.insert({static_cast<int>(c), item->Idx});
    for (int r = 0; r < g.RowCount(); ++r)
        for (int c = 0; c < g.AllColCount(); ++c) {
            const TCellProperties* p = g.HasCellProperties(c, r) ? g.GetGridObject(c, r) : nullptr;
            if (inBlock(p) && p->IsBaseCell() && p->HiddenAbove() > 0 &&
                !hiddenBases.count({c, g.DisplToRealRow(r) - p->HiddenAbove()}))
                return "base " + std::to_string(c) + "," + std::to_string(r) +
                       " stands in for a hidden base " + std::to_string(p->HiddenAbove()) +
                       " rows above it that is not there";
        }
    for (const auto& item : g.GridItems())
        for (std::size_t c = 0; c < item->Objects.size(); ++c) {
            const TCellProperties* p = item->Objects[c];
            if (!inBlock(p) || p->IsBaseCell()) continue;
            const std::pair<int, int> block{static_cast<int>(c) - p->CellSpanX(), item->Idx - p->CellSpanY()};
            if (!blocks.count(block) && !hiddenBases.count(block))
                return "hidden cell " + std::to_string(c) + "," + std::to_string(item->Idx) +
                       " names a block at " + std::to_string(block.first) + "," +
                       std::to_string(block.second) + " that is not there";
        }
    return {};
}

// A sort moving the shown rows of a merged block some of whose rows hide: the hidden rows keep their
// real rows, so the block leaves them, their cells too, inside the sort's step. Shown again, no
// row lies in a block torn from its base; undoing everything gives the block back whole, and
// redoing everything gives what the steps left. The last case is the shortest sequence of the
// generated ones below that lost a block: a show and a second sort after the first, and a hide
// after them.
TEST(ColumnMoves, SortOfABlockNarrowedByHiddenRowsUndoesWhole) {
    struct TCase {
        const char* Name;
        std::vector<ui::TRect> Blocks;  // base column, base row, width, height
        std::function<void(ZOzeVuzuroVize&)> Steps;
    };
    const auto sortDown = [](ZOzeVuzuroVize& g) { g.Sort(1, sdDescending); };
    const auto hideThenSort = [&](int row) {
        return [=](ZOzeVuzuroVize& g) {
            g.HideRow(row);
            sortDown(g);
        };
    };
    // Sorted descending on column 1, the shown rows come in reverse: only the middle one stays.
    const TCase cases[] = {
        {"a block's lower row hidden", {{5, 2, 2, 2}}, hideThenSort(3)},
        {"a block's base row hidden", {{5, 2, 2, 2}}, hideThenSort(2)},
        {"a block's middle row hidden", {{5, 2, 2, 3}}, hideThenSort(3)},
        {"a block one column wide narrowed to one cell", {{5, 2, 1, 2}}, hideThenSort(3)},
        {"a row move of a block's shown row",
         {{5, 2, 2, 2}},
         [](ZOzeVuzuroVize& g) {
             g.HideRow(3);
             g.MoveRow(2, 5);
         }},
        {"a row move past a block's shown row",
         {{5, 2, 2, 2}},
         [](ZOzeVuzuroVize& g) {
             g.HideRow(3);
             g.MoveRow(1, 4);
         }},
        {"shown, sorted back and hidden again",
         {{2, 5, 2, 1}, {5, 3, 2, 2}},
         [](ZOzeVuzuroVize& g) {
             g.HideRow(4);
             g.Sort(3, sdAscending);
             g.UnHideRowsAll();
             g.Sort(2, sdAscending);
             g.HideRow(3);
         }},
    };
    for (const TCase& t : cases) {
        SCOPED_TRACE(t.Name);
        ZOzeVuzuroVize g(nullptr);
        Fill(g);
        g.SetFixedRows(1);
        g.SetFixedCols(1);
        auto* store = new TZvGridUndoRedo(&g);
        g.SetUndoRedo(store);
        for (const ui::TRect& b : t.Blocks) g.MergeCells(b.Left, b.Top, b.Right, b.Bottom);
        const QString start = EveryCell(g);
        const std::set<QString> covered = CoveredTexts(g);
        t.Steps(g);
        EXPECT_EQ(OrphanHiddenCell(g), "");
        // What the steps left, every row shown: no block torn, no text newly covered.
        g.UnHideRowsAll();
        EXPECT_EQ(gridcheck::BrokenBlock(g).toStdString(), "");
        EXPECT_EQ(g.MergeCount(), gridcheck::BlockCount(g));
        for (const QString& text : CoveredTexts(g))
            EXPECT_TRUE(covered.count(text)) << text.toStdString() << " lies under a block";
        const QString end = EveryCell(g);
        while (store->CanUndo()) store->Undo();
        EXPECT_EQ(EveryCell(g).toStdString(), start.toStdString()) << "everything undone";
        EXPECT_EQ(gridcheck::BrokenBlock(g).toStdString(), "");
        EXPECT_EQ(g.MergeCount(), gridcheck::BlockCount(g));
        while (store->CanRedo()) store->Redo();
        EXPECT_EQ(EveryCell(g).toStdString(), end.toStdString()) << "everything redone";
        g.SetUndoRedo(nullptr);
    }
}

// The done items of the history that are changes, not hides or shows kept in it (a row hidden and
// shown again straight after takes its hide away).
int DoneSteps(const TZvGridUndoRedo& store) {
    return static_cast<int>(
        std::count_if(store.Items().begin(), store.Items().begin() + store.Level(),
                      [](const TUndoRedoItem& item) { return item.Kind != TUndoKind::View; }));
}

// A grid whose edit can be opened where the cursor stands and closed with a text, as the editor
// opens and closes it.
class TTypingGrid : public ZOzeVuzuroVize {
public:
    using ZOzeVuzuroVize::ZOzeVuzuroVize;
    void Type(const QString& text) {
        FEditing = true;
        StoreOldCell(Col(), Row());
        ValidateCell(text);
    }
};

// Generated sequences of edits, sorts, column moves by code and by header drag, exchanges of
// columns, hides and shows of rows (inside blocks too) and columns, Enter's advance and Tab steps
// followed by a text typed where they land, undos and redos, over a grid with merged blocks and a
// linked store: every block stays whole, every hidden row's cell of a block finds its block, no gesture
// empties the history (its done changes never fall but by an undo), Enter and Tab never stop on a
// covered cell, and at the end undoing everything gives every cell's text and block as they began, redoing
// everything as they ended. ZELTO_COLUMN_UNDO_SEED chooses the first seed, ZELTO_COLUMN_UNDO_SEQUENCES how
// many run.
TEST(ColumnMoves, GeneratedMovesSortsHidesAndEditsUndoAndRedoWhole) {
    const int first = EnvCount("ZELTO_COLUMN_UNDO_SEED", 7300),
              sequences = EnvCount("ZELTO_COLUMN_UNDO_SEQUENCES", 120);
    std::printf("column undo sequences: %d from seed %d\n", sequences, first);
    const int kSteps = EnvCount("ZELTO_COLUMN_UNDO_STEPS", 30);
    int recordedMoves = 0;
    for (int seed = first; seed < first + sequences; ++seed) {
        std::mt19937 rng(static_cast<std::uint32_t>(seed));
        const auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
        TTypingGrid g(nullptr);
        Fill(g);
        g.SetFixedRows(1);
        g.SetFixedCols(1);
        g.Navigation().AdvanceAutoEdit = false;
        g.SetOptions(g.Options() | ui::goEditing);
        auto* store = new TZvGridUndoRedo(&g);
        g.SetUndoRedo(store);
        MergeRandomBlocks(g, rng);
        const QString start = EveryCell(g);
        std::string trace = "seed " + std::to_string(seed) + "\n";
        int typed = 0;
        for (int step = 0; step < kSteps; ++step) {
            const int kind = pick(0, 12);
            const int cols = g.ColCount() - g.FixedCols(), rows = g.RowCount() - g.FixedRows();
            const int col = g.FixedCols() + pick(0, std::max(0, cols - 1));
            const int row = g.FixedRows() + pick(0, std::max(0, rows - 1));
            const int level = DoneSteps(*store);
            std::string what;
            if (kind <= 1) {
                // As the user's editor edits a block: its base cell.
                ui::TPoint at{g.RealColIndex(col), row};
                if (g.IsMergedCell(at.X, at.Y)) at = g.BaseCell(at.X, at.Y);
                const QString text = QStringLiteral("t%1").arg(++typed);
                what = "edit " + std::to_string(at.X) + "," + std::to_string(at.Y);
                store->RegisterChange(at.X, at.Y, g.Cells(at.X, at.Y), text);
                g.SetCells(at.X, at.Y, text);
            } else if (kind <= 3) {
                const bool down = pick(0, 1);
                what =
                    std::string("sort ") + (down ? "descending" : "ascending") + " on " + std::to_string(col);
                g.Sort(g.RealColIndex(col), down ? sdDescending : sdAscending);
            } else if (kind <= 5 && cols > 1) {
                const int to = g.FixedCols() + pick(0, cols - 1);
                const bool drag = kind == 5;
                what = (drag ? "header drag " : "move ") + std::to_string(col) + " to " + std::to_string(to);
                const int count = store->Count();
                if (drag)
                    static_cast<ui::TCustomGrid&>(g).MoveColumn(col, to);
                else
                    g.MoveColumn(col, to);
                recordedMoves += store->Count() > count;
            } else if (kind == 6 && cols > 2) {
                what = "hide column " + std::to_string(g.RealColIndex(col));
                g.HideColumn(g.RealColIndex(col));
            } else if (kind == 7 && rows > 2) {
                what = "hide row " + std::to_string(row);
                g.HideRow(row);
            } else if (kind == 11) {
                // Enter's advance or a Tab step from a cell, then a text typed where it lands.
                const int way = pick(0, 3);
                const bool back = pick(0, 1);
                const TAdvanceDirection dir = pick(0, 1) ? adLeftRight : adTopBottom;
                // Mostly from just beside a block, on the side the step crosses it from.
                std::vector<ui::TRect> shown;
                for (int r = g.FixedRows(); r < g.RowCount(); ++r)
                    for (int c = g.FixedCols(); c < g.ColCount(); ++c)
                        if (const ui::TRect b = g.DisplayedBlock(c, r);
                            b.Left == c && b.Top == r && (b.Right > c || b.Bottom > r))
                            shown.push_back(b);
                ui::TPoint from{col, row};
                if (!shown.empty() && pick(0, 3) > 0) {
                    const ui::TRect b = shown[static_cast<std::size_t>(pick(0, int(shown.size()) - 1))];
                    const int alongRow = pick(b.Top, b.Bottom), alongCol = pick(b.Left, b.Right);
                    if (dir == adLeftRight)
                        from = {back ? b.Right + 1 : b.Left - 1, alongRow};
                    else
                        from = {alongCol, back ? b.Bottom + 1 : b.Top - 1};
                    if (from.X < g.FixedCols() || from.X >= g.ColCount() || from.Y < g.FixedRows() ||
                        from.Y >= g.RowCount())
                        from = {col, row};
                }
                g.MoveColRow(from.X, from.Y, true, true);
                what = std::string(way < 2 ? "enter " : "tab ") + (back ? "back " : "") +
                       (dir == adLeftRight ? "across" : "down") + " from " + std::to_string(g.Col()) + "," +
                       std::to_string(g.Row());
                if (way < 2) {
                    g.Navigation().SetAdvanceDirection(dir);
                    g.AdvanceAfterEdit(g.Col(), g.Row(), false, false, !back, false, true);
                } else {
                    g.Navigation().TabAdvanceDirection = dir;
                    g.NavigateFromEditor(back);
                }
                const ui::TRect block = g.DisplayedBlock(g.Col(), g.Row());
                what += " to " + std::to_string(g.Col()) + "," + std::to_string(g.Row()) + ", typed";
                ASSERT_TRUE(block.Left == g.Col() && block.Top == g.Row())
                    << "the cursor stopped on a covered cell\n"
                    << trace << "  " << what;
                g.Type(QStringLiteral("t%1").arg(++typed));
                std::printf("%s merged %d\n", what.c_str(),
                            int(g.IsMergedCell(g.RealColIndex(g.Col()), g.Row())));
            } else if (kind == 12 && cols > 1) {
                const int a = g.RealColIndex(col), b = g.RealColIndex(g.FixedCols() + pick(0, cols - 1));
                what = "swap columns " + std::to_string(a) + " and " + std::to_string(b);
                g.SwapColumns(a, b);
            } else if (kind == 8) {
                what = "show every column";
                g.UnHideColumnsAll();
            } else if (kind == 9) {
                what = "show every row";
                g.UnHideRowsAll();
            } else if (pick(0, 1)) {
                what = "undo";
                store->Undo();
            } else {
                what = "redo";
                store->Redo();
            }
            trace += "  " + what + " (level " + std::to_string(store->Level()) + ")\n";
            ASSERT_EQ(gridcheck::BrokenBlock(g).toStdString(), "") << trace;
            ASSERT_EQ(g.MergeCount(), gridcheck::BlockCount(g)) << trace;
            ASSERT_EQ(OrphanHiddenCell(g), "") << trace;
            if (what != "undo") {
                ASSERT_GE(DoneSteps(*store), level) << "the history lost steps\n" << trace;
            }
        }
        // The end: the steps the last undos took back given again.
        while (store->CanRedo()) store->Redo();
        const QString end = EveryCell(g);
        while (store->CanUndo()) store->Undo();
        ASSERT_EQ(EveryCell(g).toStdString(), start.toStdString()) << trace << "  everything undone\n";
        ASSERT_EQ(gridcheck::BrokenBlock(g).toStdString(), "") << trace;
        while (store->CanRedo()) store->Redo();
        ASSERT_EQ(EveryCell(g).toStdString(), end.toStdString()) << trace << "  everything redone\n";
        g.SetUndoRedo(nullptr);
    }
    std::printf("column undo sequences: %d column moves recorded as steps\n", recordedMoves);
    EXPECT_GT(recordedMoves, 0);
}

}  // namespace
}  // namespace grid
