// Hidden rows and columns, and the mappings between real and displayed indexes. A hidden column
// keeps its cells at its real index; a hidden row moves out of the cell store into an item that
// keeps its real index, so rows hidden by any means can be shown again in any order.
#include <algorithm>

#include "grid/core/string_grid.h"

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
    FHiddenRowLookup = std::make_unique<TIntList>(0, 0);
    for (const auto& item : FGridItems) FHiddenRowLookup->Insert(item->Idx);
}

bool ZOzeVuzuroVize::IsHiddenRow(int row) const {
    return std::any_of(FGridItems.begin(), FGridItems.end(),
                       [row](const auto& item) { return item->Idx == row; });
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
    // Every hidden index at or below the answer found so far pushes it one further.
    int r = row;
    for (int hidden : FHiddenRowLookup->Values()) {
        if (hidden > r) break;
        ++r;
    }
    return r;
}

int ZOzeVuzuroVize::RealToDisplRow(int row) const {
    int below = 0;
    for (const auto& item : FGridItems) below += item->Idx < row;
    return row - below;
}

// Takes the rows (real indexes, any order) out of the cell store into items tagged with level.
// Rows already hidden and rows beyond the grid are left alone.
void ZOzeVuzuroVize::HideRealRows(const std::vector<int>& rows, int level) {
    ClearHiddenRowLookup();
    std::vector<int> todo;
    for (int r : rows)
        if (r >= 0 && !IsHiddenRow(r) && RealToDisplRow(r) < RowCount()) todo.push_back(r);
    std::sort(todo.begin(), todo.end());
    todo.erase(std::unique(todo.begin(), todo.end()), todo.end());
    if (todo.empty()) return;

    const int cols = AllColCount();
    // From the bottom up, so the display index of every row still to go stays where it was.
    std::vector<int> displayRows;
    for (auto it = todo.rbegin(); it != todo.rend(); ++it) {
        const int d = RealToDisplRow(*it);
        auto item = std::make_unique<TGridItem>();
        item->Idx = *it;
        item->Height = RowHeights(d);
        item->Level = level;
        for (int c = 0; c < cols; ++c) {
            item->Texts.append(Cells(c, d));
            item->Objects.push_back(GetGridObject(c, d));
        }
        EmptyRowSlots(d);
        const auto pos = std::lower_bound(FGridItems.begin(), FGridItems.end(), *it,
                                          [](const auto& a, int idx) { return a->Idx < idx; });
        FGridItems.insert(pos, std::move(item));
        displayRows.push_back(d);
    }
    // Remove the emptied displayed rows, in runs, from the bottom up.
    std::size_t i = 0;
    while (i < displayRows.size()) {
        std::size_t j = i;
        while (j + 1 < displayRows.size() && displayRows[j + 1] == displayRows[j] - 1) ++j;
        DeleteDisplayRows(displayRows[j], static_cast<int>(j - i + 1), false);
        i = j + 1;
    }
    ClearHiddenRowLookup();
    CellControlsUpdate(false);
}

// Puts the items' rows back at their real indexes, lowest first, so each finds the rows below it
// already in place; the items are freed.
void ZOzeVuzuroVize::ShowItems(std::vector<std::unique_ptr<TGridItem>> items) {
    ClearHiddenRowLookup();
    std::sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a->Idx < b->Idx; });
    for (auto& item : items) {
        const int d = std::min(RealToDisplRow(item->Idx), RowCount());
        InsertDisplayRows(d, 1, false);
        const int n = std::min(static_cast<int>(item->Texts.size()), AllColCount());
        for (int c = 0; c < n; ++c) {
            SetCells(c, d, item->Texts[c]);
            TCellProperties* props = item->Objects[static_cast<std::size_t>(c)];
            if (props) props->SetOwnerRow(d);
            SetGridObject(c, d, props);
            item->Objects[static_cast<std::size_t>(c)] = nullptr;
        }
        SetRowHeights(d, item->Height);
    }
    ClearHiddenRowLookup();
    CellControlsUpdate(false);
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
    std::vector<std::unique_ptr<TGridItem>> items;
    for (auto it = FGridItems.begin(); it != FGridItems.end();) {
        if ((*it)->Idx >= fromRow && (*it)->Idx <= toRow) {
            items.push_back(std::move(*it));
            it = FGridItems.erase(it);
        } else {
            ++it;
        }
    }
    ShowItems(std::move(items));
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
    std::vector<std::unique_ptr<TGridItem>> items;
    for (auto it = FGridItems.begin(); it != FGridItems.end();) {
        if ((*it)->Level == level) {
            items.push_back(std::move(*it));
            it = FGridItems.erase(it);
        } else {
            ++it;
        }
    }
    ShowItems(std::move(items));
}

}  // namespace grid
