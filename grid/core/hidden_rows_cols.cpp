// Hidden rows and columns, and the mappings between real and displayed indexes. A hidden column
// keeps its cells at its real index; a hidden row moves out of the cell store into an item that
// keeps its real index, so rows hidden by any means can be shown again in any order.
#include <algorithm>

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
    report.Shown(at);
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
        for (TCellProperties* props : item->Objects) {
            if (!props) continue;
            ui::TPersistent* graphic = props->GraphicObject();
            if (graphic && typeid(*graphic) == typeid(TCellGraphic)) delete graphic;
            delete props;
        }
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

// The lowest run first: the runs below it are not there yet, so each run's rows are where they
// end up.
void ZOzeVuzuroVize::TRowReport::Shown(const std::vector<int>& rows) const {
    TZvGridUndoRedo* store = Store();
    if (!store) return;
    for (std::size_t start = 0; start < rows.size();) {
        std::size_t end = start + 1;
        while (end < rows.size() && rows[end] == rows[end - 1] + 1) ++end;
        store->RowsShown(rows[start], static_cast<int>(end - start));
        start = end;
    }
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
    const TRowReport report(*this);
    std::vector<int> shownRows(static_cast<std::size_t>(count));
    for (int k = 0; k < count; ++k) shownRows[static_cast<std::size_t>(k)] = d + k;
    report.Hidden(shownRows);
    FHidingRows = true;
    try {
        RemoveRowsEx(d, count);
    } catch (...) {
        FHidingRows = false;
        throw;
    }
    FHidingRows = false;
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
