#pragma once
// Whether every merged block of a grid is whole: each cell a block holds names a base cell whose
// block holds it, and each base cell's block lies inside the grid with every one of its cells
// naming that base. The tests of hidden rows and columns beside and inside blocks, and the
// sequences, check it after every step.
#include <QString>

#include "grid/core/base_grid.h"

namespace gridcheck {

// The first cell that breaks a block, described ("" when every block is whole).
inline QString BrokenBlock(const grid::TBaseGrid& g) {
    const int cols = g.TotalColCount(), rows = g.RowCount();
    const auto inBlock = [](const grid::TCellProperties* p) {
        return p && p->CellSpanX() != -1 && p->CellSpanY() != -1;
    };
    const auto at = [](int c, int r) { return QStringLiteral("%1,%2").arg(c).arg(r); };
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            const grid::TCellProperties* p = g.HasCellProperties(c, r) ? g.GetGridObject(c, r) : nullptr;
            if (!inBlock(p)) continue;
            const ui::TPoint base = p->GetBaseCell(c, r);
            if (base.X < 0 || base.Y < 0 || base.X >= cols || base.Y >= rows)
                return QStringLiteral("cell %1 names base %2, outside the grid")
                    .arg(at(c, r), at(base.X, base.Y));
            const grid::TCellProperties* b =
                g.HasCellProperties(base.X, base.Y) ? g.GetGridObject(base.X, base.Y) : nullptr;
            if (!inBlock(b) || !b->IsBaseCell())
                return QStringLiteral("cell %1 names %2, which is no base cell")
                    .arg(at(c, r), at(base.X, base.Y));
            if (c > base.X + b->CellSpanX() || r > base.Y + b->CellSpanY())
                return QStringLiteral("cell %1 lies outside the block of its base %2 (spans %3)")
                    .arg(at(c, r), at(base.X, base.Y), at(b->CellSpanX(), b->CellSpanY()));
            if (!p->IsBaseCell()) continue;
            if (c + p->CellSpanX() >= cols || r + p->CellSpanY() >= rows)
                return QStringLiteral("the block of %1 (spans %2) passes the grid's edge")
                    .arg(at(c, r), at(p->CellSpanX(), p->CellSpanY()));
            for (int y = r; y <= r + p->CellSpanY(); ++y)
                for (int x = c; x <= c + p->CellSpanX(); ++x) {
                    if (x == c && y == r) continue;
                    const grid::TCellProperties* q =
                        g.HasCellProperties(x, y) ? g.GetGridObject(x, y) : nullptr;
                    if (!inBlock(q) || q->IsBaseCell() || q->GetBaseCell(x, y) != ui::TPoint{c, r})
                        return QStringLiteral("cell %1 inside the block of %2 does not name it")
                            .arg(at(x, y), at(c, r));
                }
        }
    return {};
}

// The blocks of the rows in the store, counted by their base cells: what `MergeCount` must say.
inline int BlockCount(const grid::TBaseGrid& g) {
    int n = 0;
    for (int r = 0; r < g.RowCount(); ++r)
        for (int c = 0; c < g.TotalColCount(); ++c) n += g.IsMergedCell(c, r) && g.IsBaseCell(c, r);
    return n;
}

}  // namespace gridcheck
