// Row and column structure operations: removing, inserting and clearing rows and columns while
// every side store (heights, widths, column visibility, hidden rows, selection flags, modified and
// disabled rows, cell controls) stays in step with the cells. These are the only code that moves
// rows and columns; the hidden-row store stands on them.
#include <algorithm>

#include "grid/core/floating_footer.h"
#include "grid/core/string_grid.h"
#include "grid/core/undo_redo.h"
#include "grid/editing/editor_kinds.h"
#include "grid/services/exit_guard.h"

namespace grid {

namespace {
// A cell's properties with its plain graphic and, when the grid owns the cells' objects, the user
// object it carries.
void FreeCellObjects(TCellProperties* props, bool ownsObjects) {
    if (props && ownsObjects && props->CellObject())
        delete reinterpret_cast<ui::TPersistent*>(props->CellObject());
    FreeCellProperties(props);
}

// Removed rows lower the real index of every hidden row after them by one each.
void LowerHiddenRows(std::vector<std::unique_ptr<ZOzeVuzuroVize::TGridItem>>& items,
                     const std::vector<int>& removedReal) {
    for (auto& item : items) {
        int below = 0;
        for (int r : removedReal) below += r < item->Idx;
        item->Idx -= below;
    }
}

// Removes the entries of the sorted rows from a list of flags indexed by row (those the list
// reaches), in one pass.
void EraseEntries(TIntList& list, const std::vector<int>& rows) {
    if (rows.empty() || rows.front() >= list.Count()) return;
    const int first = rows.front();
    std::vector<int> kept;
    for (int i = first; i < list.Count(); ++i)
        if (!std::binary_search(rows.begin(), rows.end(), i)) kept.push_back(list.Items(i));
    while (list.Count() > first + static_cast<int>(kept.size())) list.Delete(list.Count() - 1);
    // Only the entries that change are written (each write tells the list's watcher).
    for (int i = first; i < list.Count(); ++i) {
        const int value = kept[static_cast<std::size_t>(i - first)];
        if (list.Items(i) != value) list.SetItems(i, value);
    }
}
}  // namespace

// ---- helpers ------------------------------------------------------------------------------------

// Row `to` takes the texts and object slots of row `from` over every real column.
void ZOzeVuzuroVize::CopyRow(int from, int to) {
    const int cols = AllColCount();
    for (int c = 0; c < cols; ++c) {
        SetCells(c, to, Cells(c, from));
        TCellProperties* props = GetGridObject(c, from);
        if (props) props->SetOwnerRow(to);
        SetGridObject(c, to, props);
    }
}

bool ZOzeVuzuroVize::RotateRows(int first, int middle, int last) {
    if (StoreWidth() > AllColCount()) return false;
    RotateStoreRows(first, middle, last);
    FollowOwnerRows(first, last);
    return true;
}

bool ZOzeVuzuroVize::PermuteRows(int first, const std::vector<int>& from) {
    if (StoreWidth() > AllColCount()) return false;
    PermuteStoreRows(first, from);
    FollowOwnerRows(first, first + static_cast<int>(from.size()));
    return true;
}

void ZOzeVuzuroVize::FollowOwnerRows(int first, int last) {
    if (StoreObjectCount() == 0) return;
    const int cols = AllColCount();
    for (int r = first; r < last; ++r)
        for (int c = 0; c < cols; ++c)
            if (TCellProperties* props = GetGridObject(c, r)) props->SetOwnerRow(r);
}

// Empty texts and object slots over every real column; nothing is freed.
void ZOzeVuzuroVize::EmptyRowSlots(int row) {
    const int cols = AllColCount();
    for (int c = 0; c < cols; ++c) {
        SetCells(c, row, QString());
        SetGridObject(c, row, nullptr);
    }
}

// Rows index + count .. total - 1 move up by count (with their heights when withHeights) and the
// last count rows are emptied: the removed rows' slots, or what the rows moved from.
void ZOzeVuzuroVize::ShiftRowsUp(int index, int count, int total, bool withHeights) {
    if (index + count < total) {
        // Whole rows as one block when the heights go along (the block carries them).
        if (withHeights && RotateRows(index, index + count, total)) {
            ClearStoreRows(total - count, total);
            return;
        }
    }
    for (int i = index; i < total; ++i) {
        if (i + count < total) {
            CopyRow(i + count, i);
            if (withHeights) SetRowHeights(i, RowHeights(i + count));
        } else {
            EmptyRowSlots(i);
        }
    }
}

// Splits the merged blocks that the rows fromRow..toRow cut: with acrossOnly the blocks that hold
// both row fromRow - 1 and row fromRow (an insertion point), otherwise every block with a cell in
// the rows (a removal), so no covered cell is left pointing at a base cell that moved or went.
void ZOzeVuzuroVize::SplitBlocksInRows(int fromRow, int toRow, bool acrossOnly) {
    if (MergeCount() == 0) return;
    const int cols = AllColCount();
    for (int c = 0; c < cols; ++c) {
        for (int r = std::max(fromRow, 0); r <= toRow; ++r) {
            if (!IsMergedCell(c, r)) continue;
            const ui::TPoint base = BaseCell(c, r);
            const ui::TPoint span = CellSpan(base.X, base.Y);
            if (acrossOnly && !(base.Y < fromRow && base.Y + span.Y >= fromRow)) continue;
            SplitCells(c, r);
        }
    }
}

void ZOzeVuzuroVize::SplitBlocksCutByMove(int first, int last, int to) {
    if ((MergeCount() == 0 && GridItems().empty()) || to == first) return;
    const int lo = std::min(first, to), hi = std::max(last, to + last - first);
    const int cols = AllColCount();
    std::vector<std::pair<int, int>> hiddenParts;
    for (int c = 0; c < cols; ++c)
        for (int r = std::max(lo, 0); r <= hi && r < RowCount(); ++r) {
            if (!HasCellProperties(c, r) || !GetGridObject(c, r)->InBlock()) continue;
            // The hidden rows keep their real rows while the shown ones move: a block holding cells
            // of them is cut, moved or passed alike.
            const bool hidden = ReachesHiddenRows(c, r);
            if (!hidden && !IsMergedCell(c, r)) continue;
            const int top = BaseCell(c, r).Y, bottom = top + CellSpan(c, r).Y;
            const bool moved = top >= first && bottom <= last;
            const bool passed = top >= lo && bottom <= hi && (bottom < first || top > last);
            if (hidden || (!moved && !passed)) SplitShownBlockAt(c, r, hiddenParts);
        }
    SplitHiddenPartsOf(std::move(hiddenParts));
}

void ZOzeVuzuroVize::SplitBlocksInCols(int fromCol, int toCol, bool acrossOnly) {
    if (MergeCount() == 0) return;
    for (int c = std::max(fromCol, 0); c <= toCol; ++c) {
        for (int r = 0; r < RowCount(); ++r) {
            if (!IsMergedCell(c, r)) continue;
            const ui::TPoint base = BaseCell(c, r);
            const ui::TPoint span = CellSpan(base.X, base.Y);
            if (acrossOnly && !(base.X < fromCol && base.X + span.X >= fromCol)) continue;
            SplitCells(c, r);
        }
    }
}

// ---- removing rows --------------------------------------------------------------------------------

ZOzeVuzuroVize::TRowReport::TRowReport(ZOzeVuzuroVize& g) : Grid(g), Outer(g.FRowReportDepth == 0) {
    g.EndEditBeforeStructureChange();
    ++g.FRowReportDepth;
}

ZOzeVuzuroVize::TRowReport::~TRowReport() {
    --Grid.FRowReportDepth;
}

std::vector<QStringList> ZOzeVuzuroVize::TRowReport::Texts(int row, int count) const {
    std::vector<QStringList> texts;
    TZvGridUndoRedo* store = Store();
    if (!store || !store->RecordsRows()) return texts;
    // Each cell's own text, which goes with the row: a cell a merged block covers shows its base
    // cell's text, which the row would come back with in its place.
    for (int r = row; r < row + count; ++r) {
        QStringList cells;
        for (int c = 0; c < Grid.AllColCount(); ++c) cells << Grid.Cells(c, r);
        texts.push_back(std::move(cells));
    }
    return texts;
}

void ZOzeVuzuroVize::TRowReport::RemovedAsTheyAre(TZvGridUndoRedo& store, int row, int count) const {
    std::vector<QStringList> texts = Texts(row, count);
    store.RowsRemoved(row, count, std::move(texts), store.TakeRowProps(row, count));
}

void ZOzeVuzuroVize::TRowReport::Removed(int row, int count) const {
    TZvGridUndoRedo* store = Store();
    if (!store) return;
    if (row != 0 || count < Grid.RowCount()) return RemovedAsTheyAre(*store, row, count);
    // Every row: the grid keeps one, emptied (its properties first, so that its texts are recorded
    // as texts).
    if (store->RecordsRows())
        for (int c = 0; c < Grid.AllColCount(); ++c) {
            store->FreeCellProps(c, 0);
            if (const QString text = Grid.Cells(c, 0); !text.isEmpty())
                store->RegisterChange(c, 0, text, QString());
        }
    RemovedAsTheyAre(*store, 1, count - 1);
}

void ZOzeVuzuroVize::KeepLoneRowAt(int real) {
    if (FGridItems.empty()) return;
    for (const auto& item : FGridItems)
        if (item->Idx >= real) ++item->Idx;
    ClearHiddenRowLookup();
}

void ZOzeVuzuroVize::RemoveRows(int rowIndex, int rCount) {
    if (rowIndex < 0 || rowIndex > RowCount() || rCount <= 0) return;
    // A count past the last row removes the rows that exist.
    rCount = std::min(rCount, RowCount() - rowIndex);
    if (rCount <= 0) return;
    std::vector<int> rows(static_cast<std::size_t>(rCount));
    for (int k = 0; k < rCount; ++k) rows[static_cast<std::size_t>(k)] = rowIndex + k;
    RemoveRowSet(rows);
}

void ZOzeVuzuroVize::RemoveRowSet(const std::vector<int>& rows) {
    if (rows.empty()) return;
    EndEditBeforeStructureChange();
    const int first = rows.front(), last = rows.back();
    const int rCount = static_cast<int>(rows.size());
    // The undo store hears of each run of adjacent rows, the lowest first, so that every run's
    // index still names its rows when it is reported.
    // Blocks with a cell in the rows are split first, so that an undo store puts them back once
    // the rows are back.
    for (const int r : rows) SplitBlocksInRows(r, r, false);
    const TRowReport report(*this);
    const bool every = first == 0 && rCount == RowCount();
    const int keptReal = every ? DisplToRealRow(0) : -1;
    for (std::size_t end = rows.size(); end > 0;) {
        std::size_t start = end - 1;
        while (start > 0 && rows[start - 1] == rows[start] - 1) --start;
        report.Removed(rows[start], static_cast<int>(end - start));
        end = start;
    }
    // One block moves as one; scattered rows are closed up in one pass from the first.
    const bool block = last - first + 1 == rCount;
    const auto removedBefore = [&rows](int row) {
        return static_cast<int>(std::lower_bound(rows.begin(), rows.end(), row) - rows.begin());
    };
    const auto isRemoved = [&rows](int row) { return std::binary_search(rows.begin(), rows.end(), row); };

    // The real indexes of the removed rows, for the hidden rows and the cell controls.
    std::vector<int> removedReal;
    removedReal.reserve(rows.size());
    for (const int r : rows) removedReal.push_back(DisplToRealRow(r));
    for (int i = 0; i < FControlList->Count(); ++i) {
        TControlItem* item = FControlList->GetControl(i);
        if (std::binary_search(removedReal.begin(), removedReal.end(), item->Y)) continue;
        item->Y -= static_cast<int>(std::lower_bound(removedReal.begin(), removedReal.end(), item->Y) -
                                    removedReal.begin());
    }

    // The removed rows' cell properties are freed.
    for (const int r : rows)
        for (int c = 0; c < AllColCount(); ++c) {
            FreeCellProperties(GetGridObject(c, r));
            SetGridObject(c, r, nullptr);
        }

    // Selected removed rows are unselected (with their events) before anything moves.
    if (FMouseActions->DisjunctRowSelect())
        for (const int r : rows)
            if (r < static_cast<int>(FRowSelect.size()) && FRowSelect[static_cast<std::size_t>(r)])
                SetRowSelect(r, false);

    // No edit is entered while the rows move; the current cell, held inside the normal cells, is
    // offered to the focus check first (its answer does not stop the removal).
    TValueScope<bool> entered(FEntered, false);
    SelectCell(std::max(FixedCols(), std::min(Col(), ColCount() - 1)),
               std::max(FixedRows(), std::min(Row(), RowCount() - 1)));

    const int savedTop = TopRow();
    const int savedRow = Row();
    BeginUpdate();
    try {
        // Hidden rows below lose one real index per removed row beneath them.
        if (!FGridItems.empty()) {
            LowerHiddenRows(FGridItems, removedReal);
            ClearHiddenRowLookup();
        }
        EraseEntries(*FModifiedRows, rows);
        if (FUseEnabledRows) EraseEntries(*FEnabledRows, rows);
        // Surviving rows keep their selection flags at their new indexes.
        if (first < static_cast<int>(FRowSelect.size())) {
            std::size_t w = static_cast<std::size_t>(first);
            for (std::size_t i = w; i < FRowSelect.size(); ++i)
                if (!isRemoved(static_cast<int>(i))) FRowSelect[w++] = FRowSelect[i];
            FRowSelect.resize(w);
        }
        for (int i = 0; i < FSelectedRows->Count(); ++i) {
            const int r = FSelectedRows->Items(i);
            if (r > last || (r > first && !isRemoved(r))) FSelectedRows->SetItems(i, r - removedBefore(r));
        }

        const int count = RowCount();
        if (block) {
            ShiftRowsUp(first, rCount, count, true);
        } else {
            int w = first;
            for (int i = first; i < count; ++i) {
                if (isRemoved(i)) continue;
                CopyRow(i, w);
                SetRowHeights(w, RowHeights(i));
                ++w;
            }
            for (int i = w; i < count; ++i) EmptyRowSlots(i);
        }
        SetRowCountKeepingFooter(count - rCount);
        if (every) KeepLoneRowAt(keptReal);
        FMaxRowCount = std::max(FMaxRowCount - rCount, RowCount());

        if (savedRow < RowCount() - FFixedFooters) {
            if (Row() != savedRow) TBaseGrid::SetRow(savedRow);
            SetTopRow(savedTop);
        } else if (FixedRows() < RowCount() - FFixedFooters) {
            TBaseGrid::SetRow(RowCount() - FFixedFooters - 1);
            FSelHidden = false;
        } else {
            HideSelection();
            FSelHidden = false;
        }
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
    CellsChanged(ui::TRect{0, first, ColCount() - 1, last + 1});
    // A shorter grid scrolls back so that its last rows fill the view.
    const int lastTop = RowCount() + FixedRows() - VisibleRowCount() - 2;
    if (TopRow() >= lastTop && RowCount() - VisibleRowCount() - 1 > 0) SetTopRow(lastTop);
    if (FControlList->Count() > 0) CellControlsUpdate(false);
}

void ZOzeVuzuroVize::RemoveRowsEx(int rowIndex, int rCount) {
    if (rowIndex < 0 || rowIndex >= RowCount() || rCount <= 0) return;
    rCount = std::min(rCount, RowCount() - rowIndex);
    const TRowReport silent(*this);  // hiding rows, or part of a move that reports itself
    // Hiding keeps merged blocks: the rows come back as they were.
    if (!FHidingRows) SplitBlocksInRows(rowIndex, rowIndex + rCount - 1, false);
    std::vector<int> removedReal;
    for (int k = 0; k < rCount; ++k) removedReal.push_back(DisplToRealRow(rowIndex + k));
    const int savedTop = TopRow();
    const int savedRow = Row();
    BeginUpdate();
    try {
        const int count = RowCount();
        ShiftRowsUp(rowIndex, rCount, count, false);
        if (rowIndex < static_cast<int>(FRowSelect.size()))
            FRowSelect.erase(
                FRowSelect.begin() + rowIndex,
                FRowSelect.begin() + std::min<int>(rowIndex + rCount, static_cast<int>(FRowSelect.size())));
        SetRowCountKeepingFooter(count - rCount);
        if (!FHidingRows) FMaxRowCount = std::max(FMaxRowCount - rCount, RowCount());
        if (savedRow < RowCount()) {
            if (Row() != savedRow) TBaseGrid::SetRow(savedRow);
            SetTopRow(savedTop);
        } else if (FixedRows() < RowCount()) {
            TBaseGrid::SetRow(FixedRows());
            SetTopRow(FixedRows());
        }
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
    // Removed rows lower the real index of every hidden row after them; hiding leaves them alone.
    if (!FHidingRows && !FGridItems.empty()) {
        LowerHiddenRows(FGridItems, removedReal);
        ClearHiddenRowLookup();
    }
    CellsChanged(ui::TRect{0, rowIndex, ColCount() - 1, rowIndex + rCount});
}

void ZOzeVuzuroVize::DeleteRowRange(int row, int count) {
    if (row < 0 || row >= RowCount() || count <= 0) return;
    count = std::min(count, RowCount() - row);
    EndEditBeforeStructureChange();
    // Blocks with a cell in the rows are split before their properties go (no covered cell is left
    // pointing at a base cell that went), and before the rows are reported, so that an undo store
    // puts the blocks back once the rows are back.
    SplitBlocksInRows(row, row + count - 1, false);
    const TRowReport report(*this);
    const bool every = row == 0 && count == RowCount();
    const int keptReal = every ? DisplToRealRow(0) : -1;
    report.Removed(row, count);
    for (int r = row; r < row + count; ++r)
        for (int c = 0; c < AllColCount(); ++c) {
            FreeCellProperties(GetGridObject(c, r));
            SetGridObject(c, r, nullptr);
        }
    DeleteDisplayRows(row, count, true);
    if (every) KeepLoneRowAt(keptReal);
}

void ZOzeVuzuroVize::DeleteDisplayRows(int row, int count, bool renumberHidden) {
    if (row < 0 || row >= RowCount() || count <= 0) return;
    count = std::min(count, RowCount() - row);
    const TRowReport silent(*this);
    if (renumberHidden) {
        // Cell controls inside the removed rows go with them.
        for (int i = FControlList->Count() - 1; i >= 0; --i) {
            TControlItem* item = FControlList->GetControl(i);
            if (item->Y >= row && item->Y < row + count) {
                if (item->Control) item->Control->SetVisible(false);
                FControlList->RemoveControl(i);
            }
        }
    }
    std::vector<int> removedReal;
    for (int k = 0; k < count; ++k) removedReal.push_back(DisplToRealRow(row + k));
    TValueScope<bool> entered(FEntered, false);
    // Whole-row selection is off while the rows go, so the moves of the current row select
    // nothing on their way; it comes back at the end.
    const bool rowSelect = (Options() & ui::goRowSelect) && FixedRows() < RowCount() - 1;
    if (rowSelect) SetOptions(Options() & ~ui::goRowSelect);
    TExitAction rowSelectBack([&] {
        if (rowSelect && FixedRows() < RowCount()) SetOptions(Options() | ui::goRowSelect);
    });
    // With nodes the current cell goes to the node column's neighbour, off the node glyphs.
    if (HasNodes() && Row() < RowCount()) TBaseGrid::SetCol(FixedCols());
    const int savedTop = TopRow();
    const int savedRow = Row();
    BeginUpdate();
    try {
        if (renumberHidden && !FGridItems.empty()) {
            LowerHiddenRows(FGridItems, removedReal);
            ClearHiddenRowLookup();
        }
        const int total = RowCount();
        ShiftRowsUp(row, count, total, true);
        if (FMouseActions->DisjunctRowSelect() && !FMouseActions->RowSelectPersistent &&
            row < static_cast<int>(FRowSelect.size()))
            FRowSelect.erase(
                FRowSelect.begin() + row,
                FRowSelect.begin() + std::min<int>(row + count, static_cast<int>(FRowSelect.size())));
        SetRowCountKeepingFooter(total - count);
        KeepCurrentRowAfterRowsLeft(savedRow, savedTop);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
    CellsChanged(ui::TRect{0, row, ColCount() - 1, row + count});
    if (TopRow() >= RowCount() - 1 && RowCount() > 0) SetTopRow(RowCount() - 1);
    if (FControlList->Count() > 0) CellControlsUpdate(false);
}

void ZOzeVuzuroVize::RemoveRowList(const TIntList& rowList) {
    EndEditBeforeStructureChange();
    // Each row once, in order, whatever order or repeats the caller's list has: the removal below
    // walks the rows in order, and the undo store hears of each row removed exactly once.
    std::vector<int> list;
    for (int i = 0; i < rowList.Count(); ++i)
        if (const int r = rowList.Items(i); r >= 0 && r < RowCount()) list.push_back(r);
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
    std::vector<int> removedReal;
    for (const int r : list) {
        // As for any removal: no covered cell is left pointing at a base cell that went.
        SplitBlocksInRows(r, r, false);
        removedReal.push_back(DisplToRealRow(r));
    }
    std::sort(removedReal.begin(), removedReal.end());
    const TRowReport report(*this);
    if (TZvGridUndoRedo* store = report.Store())
        for (auto r = list.rbegin(); r != list.rend(); ++r) report.RemovedAsTheyAre(*store, *r, 1);
    if (!FGridItems.empty()) {
        LowerHiddenRows(FGridItems, removedReal);
        ClearHiddenRowLookup();
    }
    std::vector<int> heights;
    for (int i = 0; i < RowCount(); ++i) heights.push_back(RowHeights(i));
    int cursor = 0, w = 0, removed = 0;
    for (int i = 0; i < RowCount(); ++i) {
        while (cursor < static_cast<int>(list.size()) && list[static_cast<std::size_t>(cursor)] < i) ++cursor;
        if (cursor < static_cast<int>(list.size()) && list[static_cast<std::size_t>(cursor)] == i) {
            // A removed row's own objects go with it.
            for (int c = 0; c < AllColCount(); ++c) {
                FreeCellProperties(GetGridObject(c, i));
                SetGridObject(c, i, nullptr);
            }
            ++cursor;
            ++removed;
            continue;
        }
        if (i != w) {
            CopyRow(i, w);
            SetRowHeights(w, heights[static_cast<std::size_t>(i)]);
        }
        ++w;
    }
    for (int i = w; i < RowCount(); ++i) EmptyRowSlots(i);
    SetRowCountKeepingFooter(RowCount() - removed);
    CellControlsUpdate(false);
}

// ---- rows a lower row count cuts off -------------------------------------------------------------

std::vector<int> ZOzeVuzuroVize::CutRowsFrom(int first, int old) {
    const int cols = AllColCount();
    std::vector<int> real;
    for (int r = first; r < old; ++r) {
        real.push_back(DisplToRealRow(r));
        for (int c = 0; c < cols; ++c) {
            if (!IsMergedCell(c, r)) continue;
            const ui::TPoint base = BaseCell(c, r);
            const ui::TPoint span = CellSpan(c, r);
            const int hiddenAbove = GetCellProperties(base.X, base.Y)->HiddenAbove();
            SplitCells(c, r);
            // A block reaching into the rows keeps the rows that stay.
            const int rows = first - base.Y;
            if (rows <= 0 || (rows == 1 && span.X == 0)) continue;
            MergeCells(base.X, base.Y, span.X + 1, rows);
            GetCellProperties(base.X, base.Y)->SetHiddenAbove(hiddenAbove);
        }
    }
    return real;
}

void ZOzeVuzuroVize::DropRowsCut(int first, int old, const std::vector<int>& real) {
    for (int r = first; r < old; ++r) {
        for (int c = 0; c < AllColCount(); ++c) FreeCellProperties(GetGridObject(c, r));
        EmptyRowSlots(r);
    }
    if (!FGridItems.empty()) {
        LowerHiddenRows(FGridItems, real);
        ClearHiddenRowLookup();
    }
}

// ---- inserting rows ----------------------------------------------------------------------------------

void ZOzeVuzuroVize::InsertRows(int rowIndex, int rCount, bool updateCellControls) {
    if (rCount <= 0 || rowIndex < 0) return;
    const TRowReport report(*this);
    SplitBlocksInRows(rowIndex, rowIndex, true);
    InsertDisplayRows(rowIndex, rCount, updateCellControls);
    if (TZvGridUndoRedo* store = report.Store()) store->RowsInserted(FLastInsertedRow, rCount);
}

int ZOzeVuzuroVize::HiddenRowsAbove(int row) const {
    if (FGridItems.empty() || row < 0) return 0;
    return DisplToRealRow(row) - (row == 0 ? 0 : DisplToRealRow(row - 1) + 1);
}

int ZOzeVuzuroVize::InsertionRow(int row) const {
    row = std::min(row, RowCount());
    // The floating footer's row keeps its place as the last row: nothing is inserted below it.
    if (FFloatingFooter->Visible() && RowCount() > 0) row = std::min(row, RowCount() - 1);
    return row;
}

void ZOzeVuzuroVize::RaiseHiddenRows(int fromReal, int toReal, int count) {
    if (FGridItems.empty()) return;
    for (const auto& item : FGridItems)
        if (item->Idx >= fromReal && item->Idx < toReal) item->Idx += count;
    ClearHiddenRowLookup();
}

void ZOzeVuzuroVize::UndoInsertRows(int row, int count, int hiddenAbove) {
    if (count <= 0 || row < 0) return;
    // An insertion leaves the hidden rows just above the new rows above them: those of them that
    // stood below the rows when they went go below them again.
    const int at = InsertionRow(row);
    const int gapFirst = at <= 0 ? 0 : DisplToRealRow(at - 1) + 1;
    const int gapEnd = DisplToRealRow(at);
    const int real = gapFirst + std::min(std::max(hiddenAbove, 0), gapEnd - gapFirst);
    InsertRows(row, count, true);
    RaiseHiddenRows(real, gapEnd, count);
}

void ZOzeVuzuroVize::UndoRemoveRows(int row, int count) {
    DeleteRowRange(row, count);
}

void ZOzeVuzuroVize::InsertDisplayRows(int rowIndex, int rCount, bool updateCellControls) {
    if (rCount <= 0 || rowIndex < 0) return;
    rowIndex = InsertionRow(rowIndex);
    const TRowReport silent(*this);
    FLastInsertedRow = rowIndex;
    // The new rows go just above the shown row at rowIndex, below the hidden rows between it and
    // the row above: every hidden row from there on moves down with the rows below, so that each
    // hidden row shows again between the shown rows it stood between.
    RaiseHiddenRows(DisplToRealRow(rowIndex), std::numeric_limits<int>::max(), rCount);
    if (FSelHidden || Col() >= ColCount() || Row() >= RowCount()) UnHideSelection();
    const int old = RowCount();
    SetRowCountKeepingFooter(old + rCount);
    // The rows below move down as one block past the new rows, which come in empty.
    if (RotateRows(rowIndex, RowCount() - rCount, RowCount())) {
        ClearStoreRows(rowIndex, rowIndex + rCount);
    } else {
        for (int i = RowCount() - 1; i >= rowIndex + rCount; --i) {
            CopyRow(i - rCount, i);
            SetRowHeights(i, RowHeights(i - rCount));
        }
        for (int i = rowIndex; i < rowIndex + rCount; ++i) EmptyRowSlots(i);
    }
    for (int i = rowIndex; i < rowIndex + rCount; ++i) SetRowHeights(i, DefaultRowHeight());
    for (int k = 0; k < rCount; ++k) {
        if (FModifiedRows->Count() > rowIndex) FModifiedRows->Insert(rowIndex, 0);
        if (FUseEnabledRows && FEnabledRows->Count() > rowIndex) FEnabledRows->Insert(rowIndex, 0);
    }
    if (updateCellControls && FControlList->Count() > 0) {
        const int real = DisplToRealRow(rowIndex);
        for (int i = 0; i < FControlList->Count(); ++i)
            if (FControlList->GetControl(i)->Y >= real) FControlList->GetControl(i)->Y += rCount;
        CellControlsUpdate(false);
    }
    if (!Destroying()) CellsChanged(ui::TRect{0, rowIndex, ColCount() - 1, rowIndex + rCount});
}

void ZOzeVuzuroVize::AddRow() {
    // The floating footer's row stays last: the new row goes above it.
    if (FFloatingFooter->Visible()) {
        InsertRows(RowCount() - 1, 1, true);
        if (FFloatingFooter->FooterStyle() == fsFixedLastRow) ClearRows(RowCount() - 2, 1);
    } else {
        InsertRows(RowCount(), 1, true);
        ClearRows(RowCount() - 1, 1);
    }
}

// ---- columns -----------------------------------------------------------------------------------------

namespace {
// What a column carries besides its cells: its width (the displayed width of a shown column, the
// remembered width of a hidden one) and whether it is shown.
struct TColumnSide {
    int Width;
    bool Visible;
};
}  // namespace

void ZOzeVuzuroVize::InsertCols(int colIndex, int cCount) {
    if (cCount <= 0 || colIndex < 0) return;
    const TUndoHistoryEnd historyEnd(*this);
    const int all = AllColCount();
    colIndex = std::min(colIndex, all);
    EndEditBeforeStructureChange();
    SplitBlocksInCols(colIndex, colIndex, true);

    std::vector<TColumnSide> side;
    for (int c = 0; c < all; ++c) {
        const bool visible = ColumnVisible(c);
        side.push_back({visible ? ColWidths(RealToDisplCol(c)) : AllColWidth(c), visible});
    }
    side.insert(side.begin() + colIndex, static_cast<std::size_t>(cCount),
                TColumnSide{DefaultColWidth(), true});

    // The cells move right over the shown rows and in every hidden row.
    for (int r = 0; r < RowCount(); ++r) {
        for (int c = all - 1; c >= colIndex; --c) {
            SetCells(c + cCount, r, Cells(c, r));
            TCellProperties* props = GetGridObject(c, r);
            if (props) props->SetOwnerCol(c + cCount);
            SetGridObject(c + cCount, r, props);
        }
        for (int c = colIndex; c < colIndex + cCount; ++c) {
            SetCells(c, r, QString());
            SetGridObject(c, r, nullptr);
        }
    }
    for (auto& item : FGridItems) {
        const int at = std::min(colIndex, static_cast<int>(item->Texts.size()));
        for (int k = 0; k < cCount; ++k) {
            item->Texts.insert(at, QString());
            item->Objects.insert(item->Objects.begin() + at, nullptr);
        }
    }

    SetColCount(ColCount() + cCount);
    for (std::size_t c = 0; c < side.size() && c < FVisibleCol.size(); ++c) {
        FVisibleCol[c] = side[c].Visible;
        FAllColWidths[c] = side[c].Visible ? 0 : side[c].Width;
    }
    for (std::size_t c = 0; c < side.size(); ++c)
        if (side[c].Visible) SetColWidths(RealToDisplCol(static_cast<int>(c)), side[c].Width);
}

void ZOzeVuzuroVize::RemoveCols(int colIndex, int cCount) {
    const int all = AllColCount();
    if (cCount <= 0 || colIndex < 0 || colIndex >= all) return;
    const TUndoHistoryEnd historyEnd(*this);
    cCount = std::min(cCount, all - colIndex);
    EndEditBeforeStructureChange();
    SplitBlocksInCols(colIndex, colIndex + cCount - 1, false);
    // The columns are cleared first, so everything a clear frees (graphics, properties, the
    // objects the grid owns) goes and the change is told. ClearCols addresses a hidden column
    // after the shown ones, in order.
    {
        int hiddenBefore = 0;
        for (int c = 0; c < colIndex; ++c) hiddenBefore += !ColumnVisible(c);
        for (int c = colIndex; c < colIndex + cCount; ++c) {
            const bool shown = ColumnVisible(c);
            ClearCols(shown ? RealToDisplCol(c) : ColCount() + hiddenBefore, 1);
            hiddenBefore += !shown;
        }
    }

    std::vector<TColumnSide> side;
    for (int c = 0; c < all; ++c) {
        const bool visible = ColumnVisible(c);
        side.push_back({visible ? ColWidths(RealToDisplCol(c)) : AllColWidth(c), visible});
    }
    int removedHidden = 0;
    for (int c = colIndex; c < colIndex + cCount; ++c)
        removedHidden += !side[static_cast<std::size_t>(c)].Visible;
    side.erase(side.begin() + colIndex, side.begin() + colIndex + cCount);

    for (int r = 0; r < RowCount(); ++r) {
        // What the clear kept (ClearTextOnly) goes with the column.
        for (int c = colIndex; c < colIndex + cCount; ++c) {
            FreeCellObjects(GetGridObject(c, r), OwnsObjects);
            SetGridObject(c, r, nullptr);
        }
        for (int c = colIndex; c < all; ++c) {
            const int from = c + cCount;
            SetCells(c, r, from < all ? Cells(from, r) : QString());
            TCellProperties* props = from < all ? GetGridObject(from, r) : nullptr;
            if (props) props->SetOwnerCol(c);
            SetGridObject(c, r, props);
        }
        for (int c = all; c < all + cCount; ++c) {
            SetCells(c, r, QString());
            SetGridObject(c, r, nullptr);
        }
    }
    for (auto& item : FGridItems) {
        for (int k = 0; k < cCount && colIndex < static_cast<int>(item->Texts.size()); ++k) {
            FreeCellObjects(item->Objects[static_cast<std::size_t>(colIndex)], OwnsObjects);
            item->Objects.erase(item->Objects.begin() + colIndex);
            item->Texts.removeAt(colIndex);
        }
    }

    const int removedShown = cCount - removedHidden;
    FNumHidden -= removedHidden;
    SetColCount(ColCount() - removedShown);
    FVisibleCol.assign(static_cast<std::size_t>(ColCount() + FNumHidden), true);
    FAllColWidths.assign(static_cast<std::size_t>(ColCount() + FNumHidden), 0);
    for (std::size_t c = 0; c < side.size() && c < FVisibleCol.size(); ++c) {
        FVisibleCol[c] = side[c].Visible;
        FAllColWidths[c] = side[c].Visible ? 0 : side[c].Width;
    }
    for (std::size_t c = 0; c < side.size() && c < FVisibleCol.size(); ++c)
        if (side[c].Visible) SetColWidths(RealToDisplCol(static_cast<int>(c)), side[c].Width);
    CellsChanged(ui::TRect{colIndex, 0, colIndex + cCount, RowCount() - 1});
}

// ---- clearing ---------------------------------------------------------------------------------------

void ZOzeVuzuroVize::ClearRect(int col1, int row1, int col2, int row2) {
    // Displayed columns from ColCount on address the hidden columns in order, so a clear over
    // ColCount + hidden columns reaches every real column.
    std::vector<int> hidden;
    for (int c = 0; c < AllColCount(); ++c)
        if (!ColumnVisible(c)) hidden.push_back(c);
    auto toReal = [&](int c) {
        if (c >= ColCount() && c - ColCount() < static_cast<int>(hidden.size()))
            return hidden[static_cast<std::size_t>(c - ColCount())];
        return DisplToRealCol(c);
    };
    for (int r = row1; r <= row2; ++r) {
        for (int c = col1; c <= col2; ++c) {
            const int a = toReal(c);
            TCellProperties* props = GetGridObject(a, r);
            if (OwnsObjects && props && props->CellObject()) {
                delete reinterpret_cast<ui::TPersistent*>(props->CellObject());
                props->SetCellObject(0);
            }
            if (!ClearTextOnly && props) {
                // A block with a cell here is split before the properties go, so no covered cell
                // outside the rectangle is left pointing at a base cell that went. A grid being freed
                // clears all its cells and makes none (a block torn by a column move would have its
                // freed base made anew, never to be freed). A block whose other rows are hidden
                // shows as its base alone: it leaves its block all the same, where an undo store
                // records it, so that a redo takes it out again.
                if (!Destroying() && MergeCount() > 0 && IsMergedCell(a, r)) {
                    SplitCells(a, r);
                } else if (!Destroying() && props->InBlock()) {
                    const TSpanRecord record(*this, a, r, a, r);
                    SetCellSpan(a, r, true, -1, -1);
                }
                if (FNilObjects) {
                    SetCells(a, r, QString());
                    SetGridObject(a, r, nullptr);
                } else if (TZvGridUndoRedo* store = UndoRedo();
                           store && store->Grid() == this && store->RecordsRows() && !Destroying()) {
                    // Inside a step being recorded (a move's emptied cells) the step keeps them.
                    store->FreeCellProps(a, r);
                } else {
                    FreeCellProperties(props);
                    SetGridObject(a, r, nullptr);
                }
            }
            if (!Destroying() && !Cells(a, r).isEmpty()) {
                SetCellEx(a, r, QString());
                if (c != a && c < ColCount()) RepaintCell(c, r);
            }
        }
    }
    if (col1 == 0 && row1 == 0 && col2 >= ColCount() - 1 && row2 >= RowCount() - 1) SetHasCellProps(false);
    if (!Destroying() && !FBlockCellChange)
        CellsChanged(ui::TRect{toReal(col1), row1, toReal(std::min(col2, AllColCount() - 1)), row2});
}

void ZOzeVuzuroVize::ClearRows(int rowIndex, int rCount) {
    if (RowCount() <= 0 || ColCount() <= 0 || rCount <= 0) return;
    ClearRect(0, rowIndex, AllColCount() - 1, rowIndex + rCount - 1);
}

void ZOzeVuzuroVize::ClearCols(int colIndex, int cCount) {
    if (RowCount() <= 0 || ColCount() <= 0 || cCount <= 0) return;
    ClearRect(colIndex, 0, colIndex + cCount - 1, RowCount() - 1);
}

void ZOzeVuzuroVize::ClearNormalRows(int rowIndex, int rCount) {
    if (RowCount() <= 0 || ColCount() <= 0 || rCount <= 0) return;
    ClearRect(FixedCols(), rowIndex, AllColCount() - FFixedRightCols - 1, rowIndex + rCount - 1);
}

void ZOzeVuzuroVize::ClearNormalCols(int colIndex, int cCount) {
    if (RowCount() <= 0 || ColCount() <= 0 || cCount <= 0) return;
    ClearRect(colIndex, FixedRows(), colIndex + cCount - 1, RowCount() - FFixedFooters - 1);
}

void ZOzeVuzuroVize::ClearNormalCells() {
    if (RowCount() <= 0 || ColCount() <= 0) return;
    // The nodes live in column 0: a clear that reaches it takes them (and shows their rows) first.
    if (FixedCols() == 0 && HasNodes()) RemoveAllNodes();
    ClearRect(FixedCols(), FixedRows(), ColCount() - FFixedRightCols - 1, RowCount() - FFixedFooters - 1);
}

void ZOzeVuzuroVize::Clear() {
    if (!Destroying() && HasNodes()) RemoveAllNodes();
    if (RowCount() > 0 && ColCount() > 0) ClearRect(0, 0, AllColCount() - 1, RowCount() - 1);
    SearchInc.clear();
    if (FNumHidden > 0) Invalidate();
}

void ZOzeVuzuroVize::ClearAll() {
    if (!Destroying() && HasNodes()) RemoveAllNodes();
    if (RowCount() > 0 && ColCount() > 0)
        ClearRect(0, 0, std::max(FMaxColCount, AllColCount()) - 1, std::max(FMaxRowCount, RowCount()) - 1);
    for (auto& item : FGridItems)
        for (QString& text : item->Texts) text.clear();
    SearchInc.clear();
    if (FNumHidden > 0) Invalidate();
}

void ZOzeVuzuroVize::ClearSelection() {
    if (FMouseActions->DisjunctRowSelect()) {
        for (int r = FixedRows(); r < RowCount(); ++r) {
            const int flagRow = FMouseActions->RowSelectPersistent ? DisplToRealRow(r) : r;
            if (GetRowSelect(flagRow)) ClearRows(r, 1);
        }
    } else if (FMouseActions->DisjunctColSelect()) {
        for (int c = FixedCols(); c < ColCount(); ++c)
            if (GetColSelect(c)) ClearCols(c, 1);
    } else {
        const ui::TGridRect s = Selection();
        ClearRect(s.Left, s.Top, s.Right, s.Bottom);
    }
}

bool ZOzeVuzuroVize::IsCell(const QString& subStr, int& col, int& row) const {
    for (int r = 0; r < RowCount(); ++r)
        for (int c = 0; c < ColCount(); ++c)
            if (Cells(c, r) == subStr) {
                col = c;
                row = r;
                return true;
            }
    return false;
}

bool ZOzeVuzuroVize::IsWideCell(int col, int row) {
    return GetCellEx(col, row).startsWith(QStringLiteral("|\\"));
}

}  // namespace grid
