// Hidden rows and columns, and the mappings between real and displayed indexes. A hidden column
// keeps its cells at its real index; a hidden row moves out of the cell store into an item that
// keeps its real index, so rows hidden by any means can be shown again in any order.
#include <algorithm>
#include <map>
#include <set>

#include "grid/core/string_grid.h"
#include "grid/core/undo_redo.h"

namespace grid {

// ---- columns --------------------------------------------------------------------------------------

void ZOzeVuzuroVize::HideColumns(int fromCol, int toCol) {
    HideInplaceEdit();
    for (int c = std::max(fromCol, 0); c <= toCol; ++c) {
        if (c >= ColCount() + FNumHidden) break;
        if (!ColumnVisible(c)) continue;
        // The last shown column stays shown.
        if (ColCount() <= 1) break;
        const int d = RealToDisplCol(c);
        FAllColWidths[static_cast<std::size_t>(c)] = ColWidths(d);
        for (int i = d; i < ColCount() - 1; ++i) SetColWidths(i, ColWidths(i + 1));
        ++FNumHidden;
        FVisibleCol[static_cast<std::size_t>(c)] = false;
        if (Col() == ColCount() - 1 && Col() > 0) TBaseGrid::SetCol(Col() - 1);
        SetColCount(ColCount() - 1);
    }
    Invalidate();
}

void ZOzeVuzuroVize::UnHideColumns(int fromCol, int toCol) {
    HideInplaceEdit();
    for (int c = std::max(fromCol, 0); c <= toCol; ++c) {
        if (c >= static_cast<int>(FVisibleCol.size())) break;
        if (FVisibleCol[static_cast<std::size_t>(c)]) continue;
        --FNumHidden;
        FVisibleCol[static_cast<std::size_t>(c)] = true;
        SetColCount(ColCount() + 1);
        const int d = RealToDisplCol(c);
        for (int i = ColCount() - 1; i > d; --i) SetColWidths(i, ColWidths(i - 1));
        SetColWidths(d, FAllColWidths[static_cast<std::size_t>(c)]);
    }
    Invalidate();
}

bool ZOzeVuzuroVize::IsHiddenColumn(int col) const {
    return col >= 0 && col < ColCount() + FNumHidden && !ColumnVisible(col);
}

int ZOzeVuzuroVize::RealToDisplCol(int col) const {
    if (FNumHidden == 0 || col < 0 || col >= ColCount() + FNumHidden) return col;
    int hiddenBelow = 0;
    for (int c = 0; c < col; ++c) hiddenBelow += !ColumnVisible(c);
    return col - hiddenBelow;
}

int ZOzeVuzuroVize::DisplToRealCol(int col) const {
    if (FNumHidden == 0 || col < 0 || col >= ColCount() + FNumHidden) return col;
    int shown = -1;
    for (int c = 0; c < ColCount() + FNumHidden; ++c) {
        if (ColumnVisible(c)) ++shown;
        if (shown == col) return c;
    }
    return 0;
}

// ---- merged blocks and hidden rows ------------------------------------------------------------------
//
// The cell store holds the shown rows only, and a block's spans count the rows of the store: a
// covered cell finds its base by its offsets. Hiding rows out of a block narrows the block to the
// rows that show (the first of them its base when the block's own base row hides), and showing
// them puts them back into it. A cell of a hidden row keeps its place in its block by real rows,
// which hiding and showing never change: as a block's base cell, or as a covered cell with its
// real column offset and its real row offset from the block's base row. A block's rows that show
// under a hidden base know the block by their base cell's HiddenAbove: the block begins that
// many real rows above it. So a row shown again finds its block whatever was hidden and shown in
// between, and the block comes back whole once all its rows show.
//
// A cell of a block reads and writes its block's base cell, so a block whose base cell changes
// (its base row hides, or comes back) sends the block's texts to another cell: what an undo store
// recorded in the block's rows named the old base. Those rows are told to the store as hidden and
// shown again, so that it forgets (or ends its history at) what it can no longer give back
// exactly, as for any row change it cannot follow.

namespace {

bool InBlock(const TCellProperties* p) {
    return p && p->InBlock();
}

const TCellProperties* PropsAt(const ZOzeVuzuroVize& g, int col, int row) {
    return g.HasCellProperties(col, row) ? g.GetGridObject(col, row) : nullptr;
}

// A block of the store: its base column, column span, first and last row, and the real row it
// begins at (its base's or, under a hidden base, that one's).
struct TStoreBlock {
    int Col, SpanX, Top, Bottom, HiddenAbove;
};

// The block that holds (col, row) in the store.
TStoreBlock BlockAt(const ZOzeVuzuroVize& g, int col, int row) {
    const ui::TPoint base = g.GetGridObject(col, row)->GetBaseCell(col, row);
    const TCellProperties* b = PropsAt(g, base.X, base.Y);
    const int sx = b ? std::max(0, b->CellSpanX()) : 0, sy = b ? std::max(0, b->CellSpanY()) : 0;
    return {base.X, sx, base.Y, base.Y + sy, b ? b->HiddenAbove() : 0};
}

// Writes a block into the store over rows top..bottom: the base cell at (col, top), which lies
// hiddenAbove real rows below the block's own first row.
void WriteBlock(ZOzeVuzuroVize& g, int col, int spanX, int top, int bottom, int hiddenAbove) {
    for (int r = top; r <= bottom; ++r)
        for (int c = col; c <= col + spanX; ++c) {
            TCellProperties* p = g.GetCellProperties(c, r);
            const bool base = c == col && r == top;
            p->SetIsBaseCell(base);
            p->SetCellSpanX(base ? spanX : c - col);
            p->SetCellSpanY(base ? bottom - top : r - top);
            p->SetHiddenAbove(base ? hiddenAbove : 0);
        }
}

}  // namespace

bool ZOzeVuzuroVize::BlockHasHiddenRows(int baseCol, int baseRow) const {
    const TCellProperties* b = PropsAt(*this, baseCol, baseRow);
    if (!InBlock(b) || FGridItems.empty()) return false;
    // A hidden row's cell names its block as a row shown again finds it (KeepBlocksShowing): a
    // base cell by its own real row, a covered one by its real offsets from the block's first row.
    const int first = DisplToRealRow(baseRow) - b->HiddenAbove();
    const auto col = static_cast<std::size_t>(baseCol);
    for (const auto& item : FGridItems) {
        const TCellProperties* p = col < item->Objects.size() ? item->Objects[col] : nullptr;
        if (!InBlock(p)) continue;
        if (p->IsBaseCell() ? item->Idx == first : p->CellSpanX() == 0 && item->Idx - p->CellSpanY() == first)
            return true;
    }
    return false;
}

// Before the displayed rows (ascending) leave the store: their cells of blocks take their place
// by real rows, and each block they cut narrows to the rows that stay.
std::vector<int> ZOzeVuzuroVize::KeepBlocksHiding(const std::vector<int>& rows) {
    std::vector<int> rebased;
    if (rows.empty()) return rebased;
    const int cols = AllColCount();
    std::vector<std::pair<int, int>> bases;  // (row, column) of each block the rows touch
    for (int r : rows)
        for (int c = 0; c < cols; ++c)
            if (InBlock(PropsAt(*this, c, r))) {
                const ui::TPoint base = GetGridObject(c, r)->GetBaseCell(c, r);
                bases.emplace_back(base.Y, base.X);
            }
    std::sort(bases.begin(), bases.end());
    bases.erase(std::unique(bases.begin(), bases.end()), bases.end());
    for (const auto& [row, col] : bases) {
        if (!InBlock(PropsAt(*this, col, row))) continue;
        const TStoreBlock b = BlockAt(*this, col, row);
        const int first = DisplToRealRow(b.Top) - b.HiddenAbove;  // the real row the block begins at
        std::vector<int> kept;
        for (int r = b.Top; r <= b.Bottom; ++r) {
            if (!std::binary_search(rows.begin(), rows.end(), r)) {
                kept.push_back(r);
                continue;
            }
            const int offset = DisplToRealRow(r) - first;
            for (int c = b.Col; c <= b.Col + b.SpanX; ++c) {
                TCellProperties* p = GetCellProperties(c, r);
                const bool base = c == b.Col && offset == 0;
                p->SetIsBaseCell(base);
                p->SetCellSpanX(base ? b.SpanX : c - b.Col);
                p->SetCellSpanY(offset);
                p->SetHiddenAbove(0);
            }
        }
        // The rows that stay close up below the first of them; under a hidden base row the first
        // of them heads them. Either way the block is another shape: a step that names its rows
        // (a row move of one of them) would no longer take the block whole.
        if (!kept.empty()) rebased.insert(rebased.end(), kept.begin(), kept.end());
        for (std::size_t k = 0; k < kept.size(); ++k)
            for (int c = b.Col; c <= b.Col + b.SpanX; ++c) {
                TCellProperties* p = GetCellProperties(c, kept[k]);
                const bool base = k == 0 && c == b.Col;
                p->SetIsBaseCell(base);
                p->SetCellSpanX(base ? b.SpanX : c - b.Col);
                p->SetCellSpanY(base ? static_cast<int>(kept.size()) - 1 : static_cast<int>(k));
                p->SetHiddenAbove(base ? DisplToRealRow(kept[k]) - first : 0);
            }
    }
    std::sort(rebased.begin(), rebased.end());
    rebased.erase(std::unique(rebased.begin(), rebased.end()), rebased.end());
    return rebased;
}

// The store's blocks beside the places where rows come back, found before they come back: the
// blocks holding the row before or the row after each place (old numbering). at: where each
// row lands once shown (ascending).
std::vector<ZOzeVuzuroVize::TBlockBeside> ZOzeVuzuroVize::BlocksBeside(const std::vector<int>& at) const {
    std::vector<TBlockBeside> found;
    const int cols = AllColCount();
    for (std::size_t k = 0; k < at.size(); ++k) {
        const int next = at[k] - static_cast<int>(k);  // the old row the shown one goes before
        for (int r : {next - 1, next}) {
            if (r < 0 || r >= RowCount()) continue;
            for (int c = 0; c < cols; ++c) {
                if (!InBlock(PropsAt(*this, c, r))) continue;
                const TStoreBlock b = BlockAt(*this, c, r);
                const bool known = std::any_of(found.begin(), found.end(), [&](const TBlockBeside& f) {
                    return f.Col == b.Col && f.Top == b.Top;
                });
                if (!known) found.push_back({b.Col, b.SpanX, b.Top, b.Bottom, b.HiddenAbove});
                c = std::max(c, b.Col + b.SpanX);
            }
        }
    }
    return found;
}

// Once the rows are back at `at` (ascending, new numbering): each block found beside them takes
// the rows that came back inside it, and those of its own that came back beside it; a block whose
// rows all came back is whole again; what came back of a block none of whose rows showed is a
// block of its own. A cell of a row that came back that no block takes is in no block.
std::vector<int> ZOzeVuzuroVize::KeepBlocksShowing(const std::vector<TBlockBeside>& beside,
                                                   const std::vector<int>& at) {
    std::vector<int> rebased;
    if (at.empty()) return rebased;
    const int cols = AllColCount();
    // Where an old row is now: past the rows that came back before it.
    const auto now = [&](int old) {
        int k = 0;
        while (k < static_cast<int>(at.size()) && at[static_cast<std::size_t>(k)] - k <= old) ++k;
        return old + k;
    };
    struct TGroup {
        int Col = 0, FirstReal = 0;  // the block's base column and the real row it begins at
        int SpanX = -1;              // known from the store or the base cell; else the widest claim
        int Widest = 0;
        std::vector<int> Rows;
        int StoreTop = -1, StoreBottom = -1;
    };
    std::vector<TGroup> groups;
    const auto group = [&](int col, int firstReal) -> TGroup& {
        for (TGroup& g : groups)
            if (g.Col == col && g.FirstReal == firstReal) return g;
        TGroup& g = groups.emplace_back();
        g.Col = col;
        g.FirstReal = firstReal;
        return g;
    };
    for (const TBlockBeside& b : beside) {
        const int top = now(b.Top), bottom = now(b.Bottom);
        TGroup& g = group(b.Col, DisplToRealRow(top) - b.HiddenAbove);
        g.SpanX = b.SpanX;
        g.StoreTop = top;
        g.StoreBottom = bottom;
        for (int r = top; r <= bottom; ++r)
            if (!std::binary_search(at.begin(), at.end(), r)) g.Rows.push_back(r);
    }
    // A row that came back goes into the block its cells name (a row that comes back where it
    // was no row of a block, as after rows were inserted above it while it was hidden, cuts the
    // block there rather than hide its texts under it).
    for (int p : at) {
        const int real = DisplToRealRow(p);
        for (int c = 0; c < cols; ++c) {
            const TCellProperties* q = PropsAt(*this, c, p);
            if (!InBlock(q)) continue;
            const bool base = q->IsBaseCell();
            TGroup& g = group(base ? c : c - q->CellSpanX(), real - (base ? 0 : q->CellSpanY()));
            if (base && g.StoreTop < 0) g.SpanX = q->CellSpanX();
            if (!base) g.Widest = std::max(g.Widest, q->CellSpanX());
            if (std::find(g.Rows.begin(), g.Rows.end(), p) == g.Rows.end()) g.Rows.push_back(p);
        }
    }
    std::vector<std::pair<int, int>> written;  // (row, column) of every cell a block took
    for (TGroup& g : groups) {
        if (g.SpanX < 0) g.SpanX = g.Widest;
        std::sort(g.Rows.begin(), g.Rows.end());
        // Each run of rows that follow each other is a block (one, unless the block was cut).
        for (std::size_t i = 0; i < g.Rows.size();) {
            std::size_t j = i + 1;
            while (j < g.Rows.size() && g.Rows[j] == g.Rows[j - 1] + 1) ++j;
            const int top = g.Rows[i], bottom = g.Rows[j - 1];
            WriteBlock(*this, g.Col, g.SpanX, top, bottom, DisplToRealRow(top) - g.FirstReal);
            // The block's rows that were in the store, under a base of another row now or in a block
            // of other rows.
            if (g.StoreTop >= 0 && (top != g.StoreTop || bottom != g.StoreBottom))
                for (int r = std::max(top, g.StoreTop); r <= std::min(bottom, g.StoreBottom); ++r)
                    if (!std::binary_search(at.begin(), at.end(), r)) rebased.push_back(r);
            for (int r = top; r <= bottom; ++r)
                for (int c = g.Col; c <= g.Col + g.SpanX; ++c) written.emplace_back(r, c);
            i = j;
        }
    }
    std::sort(written.begin(), written.end());
    for (int p : at)
        for (int c = 0; c < cols; ++c) {
            TCellProperties* q = HasCellProperties(c, p) ? GetGridObject(c, p) : nullptr;
            if (!InBlock(q) || std::binary_search(written.begin(), written.end(), std::pair{p, c})) continue;
            q->SetIsBaseCell(true);
            q->SetCellSpanX(-1);
            q->SetCellSpanY(-1);
            q->SetHiddenAbove(0);
        }
    std::sort(rebased.begin(), rebased.end());
    rebased.erase(std::unique(rebased.begin(), rebased.end()), rebased.end());
    return rebased;
}

// A text written into the cell that stands in for a block's hidden base row would go under the
// block once that row shows again (the block's base is then the base row's cell): the stand-in gives
// up the rows above it, which then come back as a block of their own (they name the block's first
// row, the stand-in no longer does), and the text stays in view. The record names every cell of the
// block as it stands, so that a later change of the block's rows, which the history cannot follow
// through it, keeps the step whole (a hide or show then becomes an item of the history) and its undo
// gives back the block as it was.
bool ZOzeVuzuroVize::CutBlockAtStandIn(int col, int row) {
    const TCellProperties* p = PropsAt(*this, col, row);
    if (!InBlock(p)) return false;
    const TStoreBlock b = BlockAt(*this, col, row);
    if (b.HiddenAbove == 0) return false;
    std::vector<TSpanChange> changes;
    for (int r = b.Top; r <= b.Bottom; ++r)
        for (int c = b.Col; c <= b.Col + b.SpanX; ++c) {
            const TCellSpan span = TSpanRecord::SpanOf(*this, c, r);
            changes.push_back({c, r, span, span});
        }
    GetGridObject(b.Col, b.Top)->SetHiddenAbove(0);
    changes.front().After.HiddenAbove = 0;
    if (UndoRedo() && UndoRedo()->Grid() == this) UndoRedo()->SpansChanged(std::move(changes));
    return true;
}

// ---- the hidden-row store ---------------------------------------------------------------------------

void ZOzeVuzuroVize::BuildHiddenRowLookup() const {
    if (FHiddenRowLookup) return;
    std::vector<int> idx;
    idx.reserve(FGridItems.size());
    for (const auto& item : FGridItems) idx.push_back(item->Idx);
    std::sort(idx.begin(), idx.end());
    FHiddenRowLookup = std::make_unique<TIntList>(0, 0);
    for (int i : idx) FHiddenRowLookup->Insert(FHiddenRowLookup->Count(), i);
}

bool ZOzeVuzuroVize::IsHiddenRow(int row) const {
    if (FGridItems.empty()) return false;
    BuildHiddenRowLookup();
    return std::binary_search(FHiddenRowLookup->Values().begin(), FHiddenRowLookup->Values().end(), row);
}

bool ZOzeVuzuroVize::IsHiddenRow(int row, std::unique_ptr<TIntList>& list) const {
    if (!list) {
        list = std::make_unique<TIntList>(0, 0);
        for (const auto& item : FGridItems) list->Insert(item->Idx);
    }
    return list->SortedIndexOf(row) >= 0;
}

int ZOzeVuzuroVize::DisplToRealRow(int row) const {
    if (FGridItems.empty() || row < 0) return row;
    BuildHiddenRowLookup();
    // With the hidden indexes h0 < h1 < ..., hi - i never falls, and the hidden rows before the
    // answer are those with hi - i <= row.
    const std::vector<int>& h = FHiddenRowLookup->Values();
    std::size_t low = 0, high = h.size();
    while (low < high) {
        const std::size_t mid = (low + high) / 2;
        if (h[mid] - static_cast<int>(mid) <= row)
            low = mid + 1;
        else
            high = mid;
    }
    return row + static_cast<int>(low);
}

int ZOzeVuzuroVize::RealToDisplRow(int row) const {
    if (FGridItems.empty()) return row;
    BuildHiddenRowLookup();
    const std::vector<int>& h = FHiddenRowLookup->Values();
    return row - static_cast<int>(std::lower_bound(h.begin(), h.end(), row) - h.begin());
}

// Takes the rows (real indexes, any order) out of the cell store into items tagged with level.
// Rows already hidden and rows beyond the grid are left alone. The rows go in one pass over the
// store, so a filter hiding most of a long grid costs the length of the grid, not its square.
void ZOzeVuzuroVize::HideRealRows(const std::vector<int>& rows, int level) {
    const TRowReport report(*this);
    std::vector<int> todo;
    for (int r : rows)
        if (r >= 0 && !IsHiddenRow(r) && RealToDisplRow(r) < RowCount()) todo.push_back(r);
    std::sort(todo.begin(), todo.end());
    todo.erase(std::unique(todo.begin(), todo.end()), todo.end());
    if (todo.empty()) {
        ClearHiddenRowLookup();
        return;
    }
    const int cols = AllColCount();
    const bool wholeRows = StoreWidth() <= cols;
    std::vector<int> displayRows;  // ascending, as the real rows
    for (int r : todo) displayRows.push_back(RealToDisplRow(r));
    // The hide is one change of what the grid shows for the store, its merged blocks' new bases
    // with it.
    TZvGridUndoRedo* store = report.Store();
    if (store) store->BeginView();
    const std::vector<int> rebased = KeepBlocksHiding(displayRows);
    report.Rebased(rebased);
    displayRows.clear();
    std::vector<std::unique_ptr<TGridItem>> items;
    for (int r : todo) {
        const int d = RealToDisplRow(r);
        auto item = std::make_unique<TGridItem>();
        item->Idx = r;
        item->Height = RowHeights(d);
        item->Level = level;
        item->Texts.reserve(cols);
        item->Objects.reserve(static_cast<std::size_t>(cols));
        for (int c = 0; c < cols; ++c) {
            item->Texts.append(Cells(c, d));
            item->Objects.push_back(GetGridObject(c, d));
            // The item holds the properties now; they keep the row they had.
            if (wholeRows && item->Objects.back()) SetGridObject(c, d, nullptr);
        }
        // Whole rows move at once below (and the texts left behind are emptied there).
        if (!wholeRows) EmptyRowSlots(d);
        items.push_back(std::move(item));
        displayRows.push_back(d);
    }
    report.Hidden(displayRows);
    if (store) store->EndView(todo, std::vector<int>(todo.size(), level), true);
    for (auto& item : items) FGridItems.push_back(std::move(item));
    std::stable_sort(FGridItems.begin(), FGridItems.end(),
                     [](const auto& a, const auto& b) { return a->Idx < b->Idx; });
    ClearHiddenRowLookup();

    // Close the gaps: every row that stays moves up past the hidden rows above it.
    const int savedTop = TopRow(), savedRow = Row();
    BeginUpdate();
    try {
        const int total = RowCount();
        std::size_t next = 0;
        int w = displayRows.front();
        if (wholeRows) {
            // The rows that stay first, in their order, then the hidden ones, which are emptied.
            std::vector<int> from;
            from.reserve(static_cast<std::size_t>(total - w));
            std::vector<int> gone;
            for (int i = w; i < total; ++i) {
                if (next < displayRows.size() && displayRows[next] == i) {
                    ++next;
                    gone.push_back(i - displayRows.front());
                } else {
                    from.push_back(i - displayRows.front());
                }
            }
            w += static_cast<int>(from.size());
            from.insert(from.end(), gone.begin(), gone.end());
            PermuteRows(displayRows.front(), from);
            next = displayRows.size();
        }
        for (int i = w; i < total && !wholeRows; ++i) {
            if (next < displayRows.size() && displayRows[next] == i) {
                ++next;
                continue;
            }
            if (i != w) {
                CopyRow(i, w);
                SetRowHeights(w, RowHeights(i));
            }
            ++w;
        }
        if (wholeRows)
            ClearStoreRows(w, total);
        else
            for (int i = w; i < total; ++i) EmptyRowSlots(i);
        if (FMouseActions->DisjunctRowSelect() && !FMouseActions->RowSelectPersistent)
            for (auto it = displayRows.rbegin(); it != displayRows.rend(); ++it)
                if (*it < static_cast<int>(FRowSelect.size())) FRowSelect.erase(FRowSelect.begin() + *it);
        SetRowCountKeepingFooter(total - static_cast<int>(displayRows.size()));
        KeepCurrentRowAfterRowsLeft(savedRow, savedTop);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
    RecountMergedBlocks(AllColCount());
    CellsChanged(ui::TRect{0, displayRows.front(), ColCount() - 1, RowCount()});
    CellControlsUpdate(false);
}

// The items put back row by row from the bottom (the store holds cells beyond the real columns,
// which stay where they are): the grid grows by the items first.
void ZOzeVuzuroVize::ShowItemsRowByRow(std::vector<std::unique_ptr<TGridItem>>& items,
                                       const std::vector<int>& at, int old) {
    const int m = static_cast<int>(items.size());
    std::vector<int> heights(static_cast<std::size_t>(old));
    for (int i = 0; i < old; ++i) heights[static_cast<std::size_t>(i)] = RowHeights(i);
    SetRowCountKeepingFooter(old + m);
    int src = old - 1;
    for (int t = old + m - 1, k = m - 1; t >= 0 && k >= 0; --t) {
        if (at[static_cast<std::size_t>(k)] == t) {
            TGridItem& item = *items[static_cast<std::size_t>(k)];
            EmptyRowSlots(t);
            const int n = std::min(static_cast<int>(item.Texts.size()), AllColCount());
            for (int c = 0; c < n; ++c) {
                SetCells(c, t, item.Texts[c]);
                TCellProperties* props = item.Objects[static_cast<std::size_t>(c)];
                if (props) props->SetOwnerRow(t);
                SetGridObject(c, t, props);
                item.Objects[static_cast<std::size_t>(c)] = nullptr;
            }
            SetRowHeights(t, item.Height);
            --k;
        } else {
            CopyRow(src, t);
            SetRowHeights(t, heights[static_cast<std::size_t>(src)]);
            --src;
        }
    }
}

// Puts the items' rows back at their real indexes in one pass from the bottom; the items are
// freed.
void ZOzeVuzuroVize::ShowItems(std::vector<std::unique_ptr<TGridItem>> items) {
    ClearHiddenRowLookup();
    if (items.empty()) return;
    const TRowReport report(*this);
    std::sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a->Idx < b->Idx; });
    if (FSelHidden || Col() >= ColCount() || Row() >= RowCount()) UnHideSelection();
    // Where each item lands, lowest first: past the shown rows below it and the items before it.
    const int old = RowCount();
    const int m = static_cast<int>(items.size());
    std::vector<int> at(static_cast<std::size_t>(m));
    for (int k = 0; k < m; ++k) {
        int p = std::min(RealToDisplRow(items[static_cast<std::size_t>(k)]->Idx), old + k);
        if (k > 0) p = std::max(p, at[static_cast<std::size_t>(k - 1)] + 1);
        at[static_cast<std::size_t>(k)] = p;
    }
    const std::vector<TBlockBeside> beside = BlocksBeside(at);
    TZvGridUndoRedo* store = report.Store();
    // The spans of the blocks beside, block by block, for a store to make whole again a block the
    // rows come back inside of (rows of no block or of another): hiding them again leaves it cut.
    std::vector<TCellSpan> before;
    if (store)
        for (const TBlockBeside& b : beside)
            for (int r = b.Top; r <= b.Bottom; ++r)
                for (int c = b.Col; c <= b.Col + b.SpanX; ++c)
                    before.push_back(TSpanRecord::SpanOf(*this, c, r));
    if (StoreWidth() <= AllColCount()) {
        // The items go into the new rows at the end, then every row from the first item's place
        // takes its place in one move.
        SetRowCountKeepingFooter(old + m);
        ClearStoreRows(old, old + m);
        const int first = at.front();
        std::vector<int> from;
        from.reserve(static_cast<std::size_t>(old + m - first));
        int shown = first;
        for (int t = first, k = 0; t < old + m; ++t) {
            if (k < m && at[static_cast<std::size_t>(k)] == t) {
                TGridItem& item = *items[static_cast<std::size_t>(k)];
                const int n = std::min(static_cast<int>(item.Texts.size()), AllColCount());
                for (int c = 0; c < n; ++c) {
                    SetStoreCell(c, old + k, item.Texts[c], item.Objects[static_cast<std::size_t>(c)]);
                    item.Objects[static_cast<std::size_t>(c)] = nullptr;
                }
                SetRowHeights(old + k, item.Height);
                from.push_back(old + k - first);
                ++k;
            } else {
                from.push_back(shown++ - first);
            }
        }
        PermuteRows(first, from);
    } else {
        ShowItemsRowByRow(items, at, old);
    }
    for (int k = 0; k < m; ++k) {
        const int p = at[static_cast<std::size_t>(k)];
        if (FModifiedRows->Count() > p) FModifiedRows->Insert(p, 0);
        if (FUseEnabledRows && FEnabledRows->Count() > p) FEnabledRows->Insert(p, 0);
    }
    ClearHiddenRowLookup();
    const std::vector<int> rebased = KeepBlocksShowing(beside, at);
    RecountMergedBlocks(AllColCount());
    std::vector<TSpanChange> cut;
    if (!before.empty()) {
        // Where each row that was shown is now, past the rows that came back.
        std::vector<int> now;
        for (int t = 0, k = 0; t < RowCount(); ++t)
            if (k < m && at[static_cast<std::size_t>(k)] == t)
                ++k;
            else
                now.push_back(t);
        std::size_t k = 0;
        for (const TBlockBeside& b : beside) {
            const auto baseOf = [&](int r) { return BaseCell(b.Col, now[static_cast<std::size_t>(r)]); };
            bool whole = true;
            for (int r = b.Top + 1; r <= b.Bottom && whole; ++r) whole = baseOf(r) == baseOf(b.Top);
            for (int r = b.Top; r <= b.Bottom; ++r)
                for (int c = b.Col; c <= b.Col + b.SpanX; ++c, ++k)
                    if (!whole)
                        cut.push_back({c, r, before[k],
                                       TSpanRecord::SpanOf(*this, c, now[static_cast<std::size_t>(r)])});
        }
    }
    if (store) store->BeginView();
    report.Shown(at);
    report.Rebased(rebased);
    if (store) {
        std::vector<int> rows, levels;
        for (const auto& item : items) {
            rows.push_back(item->Idx);
            levels.push_back(item->Level);
        }
        store->EndView(rows, levels, false, std::move(cut));
    }
    if (!Destroying()) CellsChanged(ui::TRect{0, at.front(), ColCount() - 1, RowCount()});
    CellControlsUpdate(false);
}

// The hidden rows that match, taken out of the store in one pass (the others close up in their
// order), so showing many rows costs the hidden rows once, not once per row shown.
std::vector<std::unique_ptr<ZOzeVuzuroVize::TGridItem>> ZOzeVuzuroVize::TakeGridItems(
    const std::function<bool(const TGridItem&)>& which) {
    std::vector<std::unique_ptr<TGridItem>> items;
    auto kept = FGridItems.begin();
    for (auto& item : FGridItems) {
        if (which(*item))
            items.push_back(std::move(item));
        else
            *kept++ = std::move(item);
    }
    FGridItems.erase(kept, FGridItems.end());
    return items;
}

// Frees what hidden rows still hold (their cell properties and plain cell graphics).
void ZOzeVuzuroVize::FreeGridItems() {
    for (auto& item : FGridItems)
        for (TCellProperties* props : item->Objects) FreeCellProperties(props);
    FGridItems.clear();
    ClearHiddenRowLookup();
}

// ---- hiding and showing rows ----------------------------------------------------------------------

// The lowest run last, so each run's rows are still where they were when it is told.
void ZOzeVuzuroVize::TRowReport::Hidden(const std::vector<int>& rows) const {
    TZvGridUndoRedo* store = Store();
    if (!store) return;
    for (std::size_t end = rows.size(); end > 0;) {
        std::size_t start = end - 1;
        while (start > 0 && rows[start - 1] == rows[start] - 1) --start;
        store->RowsHidden(rows[start], static_cast<int>(end - start));
        end = start;
    }
}

namespace {

// The runs of consecutive rows (ascending) told to the store, the lowest first.
void TellRunsUp(TZvGridUndoRedo* store, const std::vector<int>& rows,
                void (TZvGridUndoRedo::*tell)(int, int)) {
    if (!store) return;
    for (std::size_t start = 0; start < rows.size();) {
        std::size_t end = start + 1;
        while (end < rows.size() && rows[end] == rows[end - 1] + 1) ++end;
        (store->*tell)(rows[start], static_cast<int>(end - start));
        start = end;
    }
}

}  // namespace

// The lowest run first: the runs below it are not there yet, so each run's rows are where they
// end up.
void ZOzeVuzuroVize::TRowReport::Shown(const std::vector<int>& rows) const {
    TellRunsUp(Store(), rows, &TZvGridUndoRedo::RowsShown);
}

// The rows stay where they are: any order of runs names them right.
void ZOzeVuzuroVize::TRowReport::Rebased(const std::vector<int>& rows) const {
    TellRunsUp(Store(), rows, &TZvGridUndoRedo::RowsRebased);
}

void ZOzeVuzuroVize::HideRows(int fromRow, int toRow) {
    std::vector<int> rows;
    for (int r = fromRow; r <= toRow; ++r) rows.push_back(r);
    HideRealRows(rows, kHiddenByRows);
}

void ZOzeVuzuroVize::HideRowList(const TIntList& rowList) {
    // The list names displayed rows of the current level; the items keep real indexes.
    std::vector<int> rows;
    for (int d : rowList.Values())
        if (d >= 0 && d < RowCount()) rows.push_back(DisplToRealRow(d));
    HideRealRows(rows, FFilterLevel);
    ++FFilterLevel;
}

void ZOzeVuzuroVize::HideRowsEx(int fromRow, int toRow) {
    if (IsHiddenRow(fromRow) || toRow < fromRow) return;
    // Hiding by removal: the rows go through the removal primitive, which leaves the other hidden
    // rows' real indexes and the largest row count alone while it hides.
    std::vector<int> rows;
    for (int r = fromRow; r <= toRow; ++r)
        if (!IsHiddenRow(r)) rows.push_back(r);
    const int d = RealToDisplRow(fromRow);
    const int count = std::min(static_cast<int>(rows.size()), RowCount() - d);
    if (d < 0 || count <= 0) return;
    const int cols = AllColCount();
    std::vector<int> shownRows(static_cast<std::size_t>(count));
    for (int k = 0; k < count; ++k) shownRows[static_cast<std::size_t>(k)] = d + k;
    // One change of what the grid shows for the store, as any other hide.
    const TRowReport report(*this);
    TZvGridUndoRedo* store = report.Store();
    if (store) store->BeginView();
    const std::vector<int> rebased = KeepBlocksHiding(shownRows);
    for (int k = 0; k < count; ++k) {
        auto item = std::make_unique<TGridItem>();
        item->Idx = rows[static_cast<std::size_t>(k)];
        item->Height = RowHeights(d + k);
        item->Level = kHiddenByRows;
        for (int c = 0; c < cols; ++c) {
            item->Texts.append(Cells(c, d + k));
            item->Objects.push_back(GetGridObject(c, d + k));
        }
        FGridItems.push_back(std::move(item));
    }
    std::sort(FGridItems.begin(), FGridItems.end(),
              [](const auto& a, const auto& b) { return a->Idx < b->Idx; });
    ClearHiddenRowLookup();
    report.Rebased(rebased);
    report.Hidden(shownRows);
    if (store)
        store->EndView(std::vector<int>(rows.begin(), rows.begin() + count),
                       std::vector<int>(count, kHiddenByRows), true);
    FHidingRows = true;
    try {
        RemoveRowsEx(d, count);
    } catch (...) {
        FHidingRows = false;
        throw;
    }
    FHidingRows = false;
    RecountMergedBlocks(AllColCount());
    CellControlsUpdate(false);
}

void ZOzeVuzuroVize::UnHideRows(int fromRow, int toRow) {
    ClearHiddenRowLookup();
    if (!IsHiddenRow(fromRow)) return;
    ShowItems(TakeGridItems([=](const TGridItem& item) { return item.Idx >= fromRow && item.Idx <= toRow; }));
}

void ZOzeVuzuroVize::UnHideRow(int row) {
    if (!IsHiddenRow(row)) return;
    UnHideRows(row, row);
}

void ZOzeVuzuroVize::UnHideRowsAll() {
    // Runs of consecutive hidden indexes, each shown in one step, until none is left.
    while (!FGridItems.empty()) {
        std::vector<int> idx;
        for (const auto& item : FGridItems) idx.push_back(item->Idx);
        std::sort(idx.begin(), idx.end());
        std::size_t j = 0;
        while (j + 1 < idx.size() && idx[j + 1] == idx[j] + 1) ++j;
        const std::size_t before = FGridItems.size();
        UnHideRows(idx[0], idx[j]);
        if (FGridItems.size() == before) break;
    }
}

void ZOzeVuzuroVize::UnHideRowList() {
    if (FFilterLevel <= 0) return;
    const int level = FFilterLevel - 1;
    // Only this level's rows come back; rows hidden by other means or other levels stay hidden.
    if (Row() >= RowCount()) FocusCell(FixedCols(), FixedRows());
    ShowItems(TakeGridItems([level](const TGridItem& item) { return item.Level == level; }));
}

void ZOzeVuzuroVize::UndoViewRows(const std::vector<int>& real, const std::vector<int>& levels, bool hide) {
    if (!hide) {
        const std::set<int> rows(real.begin(), real.end());
        ShowItems(TakeGridItems([&rows](const TGridItem& item) { return rows.count(item.Idx) > 0; }));
        return;
    }
    // Each row hidden again at its level, so that showing that level shows it.
    std::map<int, std::vector<int>> byLevel;
    for (std::size_t k = 0; k < real.size(); ++k)
        byLevel[k < levels.size() ? levels[k] : kHiddenByRows].push_back(real[k]);
    for (const auto& [level, rows] : byLevel) HideRealRows(rows, level);
}

void ZOzeVuzuroVize::KeepCurrentRowAfterRowsLeft(int savedRow, int savedTop) {
    if (savedRow < RowCount() - FFixedFooters) {
        if (Row() != savedRow) TBaseGrid::SetRow(savedRow);
        SetTopRow(savedTop);
    } else if (FixedRows() < RowCount() - FFixedFooters) {
        TBaseGrid::SetRow(RowCount() - FFixedFooters - 1);
    }
    FSelHidden = false;
}

}  // namespace grid
