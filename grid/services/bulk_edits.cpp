// Bulk edits: removing or hiding the rows and columns the selection, a check-box column or
// duplicate texts pick, trimming and colouring rectangles, joining two columns, merging and
// splitting runs of equal cells, and exchanging two rows or two columns. All of it goes through
// the row and column primitives.
#include <algorithm>
#include <set>
#include <vector>

#include "grid/core/string_grid.h"
#include "grid/services/exit_guard.h"
#include "grid/support/cell_text.h"

namespace grid {

namespace {
struct TCaseInsensitiveLess {
    bool operator()(const QString& a, const QString& b) const {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    }
};
}  // namespace

// ---- rows by selection ---------------------------------------------------------------------------

void ZOzeVuzuroVize::RemoveSelectedRows() {
    TUpdateBracket bracket(*this);
    if (FMouseActions->DisjunctRowSelect()) {
        const bool persistent = FMouseActions->RowSelectPersistent;
        const int last = RowCount() - FFixedFooters - 1;
        std::vector<int> keys;
        for (int r = last; r >= FixedRows(); --r) {
            const int key = persistent ? DisplToRealRow(r) : r;
            if (GetRowSelect(key)) keys.push_back(key);
        }
        for (int r = last; r >= FixedRows(); --r) {
            const int key = persistent ? DisplToRealRow(r) : r;
            if (std::find(keys.begin(), keys.end(), key) != keys.end()) DeleteRowRange(r, 1);
        }
        ClearRowSelectFlags();
    } else {
        const ui::TGridRect s = Selection();
        for (int r = std::max(s.Top, s.Bottom); r >= std::min(s.Top, s.Bottom); --r) DeleteRowRange(r, 1);
    }
}

void ZOzeVuzuroVize::RemoveUnSelectedRows() {
    TUpdateBracket bracket(*this);
    const bool persistent = FMouseActions->RowSelectPersistent;
    for (int r = RowCount() - FFixedFooters - 1; r >= FixedRows(); --r)
        if (!GetRowSelect(persistent ? DisplToRealRow(r) : r)) DeleteRowRange(r, 1);
    if (persistent)
        SelectRows(FixedRows(), RowCount() - FixedRows());
    else
        ClearRowSelectFlags();
}

void ZOzeVuzuroVize::HideSelectedRows() {
    TUpdateBracket bracket(*this);
    const bool persistent = FMouseActions->RowSelectPersistent;
    for (int r = RowCount() - 1; r >= FixedRows(); --r) {
        const int real = DisplToRealRow(r);
        if (GetRowSelect(persistent ? real : r)) HideRows(real, real);
    }
}

void ZOzeVuzuroVize::HideUnSelectedRows() {
    // The unselected rows are found first and hidden afterwards, bottom-up: hiding moves the rows
    // and their flags, so a walk that hid as it went would test rows that had changed places.
    TUpdateBracket bracket(*this);
    const bool persistent = FMouseActions->RowSelectPersistent;
    std::vector<int> reals;
    for (int r = FixedRows(); r < RowCount(); ++r) {
        const int real = DisplToRealRow(r);
        if (!GetRowSelect(persistent ? real : r)) reals.push_back(real);
    }
    for (auto it = reals.rbegin(); it != reals.rend(); ++it) HideRows(*it, *it);
}

// ---- columns by selection ----------------------------------------------------------------------------

void ZOzeVuzuroVize::RemoveSelectedCols() {
    if (FMouseActions->DisjunctColSelect()) {
        for (int c = ColCount() - 1; c >= FixedCols(); --c) {
            if (!GetColSelect(c)) continue;
            RemoveCols(DisplToRealCol(c), 1);
            if (c < static_cast<int>(FColSelect.size())) FColSelect.erase(FColSelect.begin() + c);
        }
    } else {
        const ui::TGridRect s = Selection();
        const int left = std::min(s.Left, s.Right), right = std::max(s.Left, s.Right);
        // Displayed columns map one by one: hidden columns between them stay.
        for (int c = right; c >= left; --c) RemoveCols(DisplToRealCol(c), 1);
    }
}

void ZOzeVuzuroVize::RemoveUnSelectedCols() {
    if (FMouseActions->DisjunctColSelect()) {
        for (int c = ColCount() - 1; c >= FixedCols(); --c) {
            if (GetColSelect(c)) continue;
            RemoveCols(DisplToRealCol(c), 1);
            if (c < static_cast<int>(FColSelect.size())) FColSelect.erase(FColSelect.begin() + c);
        }
    } else {
        const ui::TGridRect s = Selection();
        const int left = std::min(s.Left, s.Right), right = std::max(s.Left, s.Right);
        for (int c = ColCount() - 1; c > right; --c) RemoveCols(DisplToRealCol(c), 1);
        for (int c = left - 1; c >= FixedCols(); --c) RemoveCols(DisplToRealCol(c), 1);
    }
    ClearColSelect();
}

// ---- rows by content -----------------------------------------------------------------------------------

void ZOzeVuzuroVize::RemoveCheckedRows(int checkBoxColumn, bool removeChecked) {
    TUpdateBracket bracket(*this);
    for (int r = RowCount() - 1; r >= FixedRows(); --r)
        if (IsChecked(checkBoxColumn, DisplToRealRow(r)) == removeChecked) RemoveRows(r, 1);
}

void ZOzeVuzuroVize::RemoveDuplicates(int col, bool doCase) {
    TUpdateBracket bracket(*this);
    const int real = DisplToRealCol(col);
    // The look-up ignores case either way; doCase only decides the form kept in the list.
    std::set<QString, TCaseInsensitiveLess> seen;
    TIntList removals(0, 0);
    for (int r = FixedRows(); r <= RowCount() - FFixedFooters - 1; ++r) {
        const QString text = GetCellEx(real, r);
        if (seen.count(text) > 0)
            removals.Insert(removals.Count(), r);
        else
            seen.insert(doCase ? text : text.toUpper());
    }
    if (removals.Count() > 0) RemoveRowList(removals);
}

// ---- cell texts and colours -------------------------------------------------------------------------

void ZOzeVuzuroVize::TrimRect(int col1, int row1, int col2, int row2) {
    if (row2 < row1 || col2 < col1) return;
    for (int r = row1; r <= row2; ++r)
        for (int c = col1; c <= col2; ++c) {
            const int a = SaveHiddenCells ? DisplToRealCol(c) : c;
            SetCellEx(a, r, TrimBlanksAndControls(GetCellEx(a, r)));
        }
}

void ZOzeVuzuroVize::ColorRect(int col1, int row1, int col2, int row2, ui::TColor color) {
    for (int r = row1; r <= row2; ++r)
        for (int c = col1; c <= col2; ++c) SetColors(c, r, color);
}

void ZOzeVuzuroVize::MergeCols(int col1, int col2, const QString& separator) {
    for (int r = FixedRows(); r < RowCount(); ++r)
        SetCells(col1, r, TrimBlanksAndControls(Cells(col1, r) + separator + Cells(col2, r)));
    RemoveCols(col2, 1);
}

// ---- merging and splitting runs of equal cells ---------------------------------------------------------

void ZOzeVuzuroVize::MergeColumnCells(int col, bool mainMerge) {
    const int last = RowCount() - FFixedFooters - 1;
    int start = FixedRows(), length = 1;
    for (int r = FixedRows() + 1; r <= last; ++r) {
        if (GetCellEx(col, r) == GetCellEx(col, r - 1) && (mainMerge || RowSpanIdentical(r, r - 1))) {
            ++length;
            continue;
        }
        if (length > 1) MergeCells(col, start, 1, length);
        start = r;
        length = 1;
    }
    if (length > 1) MergeCells(col, start, 1, length);
}

void ZOzeVuzuroVize::MergeRowCells(int row, bool mainMerge) {
    const int last = ColCount() - FFixedRightCols - 1;
    int start = FixedCols(), length = 1;
    // A run of one cell is left as it is: a one-cell block would only give the cell properties.
    for (int c = FixedCols() + 1; c <= last; ++c) {
        if (GetCellEx(c, row) == GetCellEx(c - 1, row) && (mainMerge || ColSpanIdentical(c, c - 1))) {
            ++length;
            continue;
        }
        if (length > 1) MergeCells(start, row, length, 1);
        start = c;
        length = 1;
    }
    if (length > 1 && start <= last) MergeCells(start, row, length, 1);
}

void ZOzeVuzuroVize::SplitColumnCells(int col) {
    int row = 0;
    while (row < RowCount() - FFixedFooters - 1) {
        if (IsYMergedCell(col, row)) {
            const ui::TPoint base = BaseCell(col, row);
            const int span = CellSpan(col, row).Y;
            SplitCells(col, row);
            row = std::max(row, base.Y + span) + 1;
        } else {
            ++row;
        }
    }
}

void ZOzeVuzuroVize::SplitRowCells(int row) {
    int col = 0;
    while (col < ColCount() - FFixedRightCols - 1) {
        if (IsMergedCell(col, row) && CellSpan(col, row).X >= 0) {
            const ui::TPoint base = BaseCell(col, row);
            const int span = CellSpan(col, row).X;
            SplitCells(col, row);
            col = std::max(col, base.X + span) + 1;
        } else {
            ++col;
        }
    }
}

void ZOzeVuzuroVize::SplitAllCells() {
    for (int r = 0; r < RowCount(); ++r)
        for (int c = 0; c < AllColCount(); ++c)
            if (IsMergedCell(c, r)) SplitCells(c, r);
}

// ---- exchanging rows and columns -------------------------------------------------------------------------

void ZOzeVuzuroVize::SwapColumns(int col1, int col2) {
    const int all = AllColCount();
    if (col1 == col2 || col1 < 0 || col2 < 0 || col1 >= all || col2 >= all) return;
    // An open edit names its cell by column: it ends into the cell it was opened on first, as it
    // does before a column move, rather than into whatever the exchange brings there.
    EndEditBeforeStructureChange();
    const auto place = [col1, col2](int c) { return ColumnAfterSwap(c, col1, col2); };
    // Recorded where the history must record it, as a column move is.
    const TOpenStep step = BeginColumnStep(place);
    SplitBlocksTornBy(place);
    for (int r = 0; r < RowCount(); ++r) ExchangeCells(col1, r, col2, r);
    // The stored steps name cells by real column: they follow the exchange, so an undo after it
    // writes each text back into the column that now holds it; recorded, the exchange is the
    // step's, which undo makes again. It is no pair of moves: those would also shift the column
    // order, the visibility and the widths of the columns between, which the exchange keeps.
    if (TZvGridUndoRedo* store = UndoRedo(); store && store->Grid() == this)
        store->ColumnsSwapped(col1, col2);
    // Hidden rows keep their cells by real column: they change places too, so a row shown again
    // has its texts under the same columns as the rows around it.
    for (auto& item : FGridItems) {
        const int n = static_cast<int>(item->Texts.size());
        if (col1 >= n || col2 >= n) continue;
        item->Texts.swapItemsAt(col1, col2);
        TCellProperties*& a = item->Objects[static_cast<std::size_t>(col1)];
        TCellProperties*& b = item->Objects[static_cast<std::size_t>(col2)];
        std::swap(a, b);
        if (a) a->SetOwnerCol(col1);
        if (b) b->SetOwnerCol(col2);
    }
    auto width = [this](int c) { return ColumnVisible(c) ? ColWidths(RealToDisplCol(c)) : AllColWidth(c); };
    auto setWidth = [this](int c, int w) {
        if (ColumnVisible(c))
            SetColWidths(RealToDisplCol(c), w);
        else
            FAllColWidths[static_cast<std::size_t>(c)] = w;
    };
    const int w1 = width(col1), w2 = width(col2);
    setWidth(col1, w2);
    setWidth(col2, w1);
    if (FSortSettings->Column == col1)
        FSortSettings->Column = col2;
    else if (FSortSettings->Column == col2)
        FSortSettings->Column = col1;
    for (int i = 0; i < FControlList->Count(); ++i) {
        TControlItem* item = FControlList->GetControl(i);
        if (item->X == col1)
            item->X = col2;
        else if (item->X == col2)
            item->X = col1;
    }
    if (FControlList->Count() > 0) CellControlsUpdate(false);
}

void ZOzeVuzuroVize::UndoSwapColumns(int col1, int col2) {
    SwapColumns(col1, col2);
}

void ZOzeVuzuroVize::SwapRows(int row1, int row2) {
    if (row1 == row2 || row1 < 0 || row2 < 0 || row1 >= RowCount() || row2 >= RowCount()) return;
    const TRowOrderStep step(*this);
    ExchangeRowCells(row1, row2);
    if (FRowOrder)
        std::swap((*FRowOrder)[static_cast<std::size_t>(row1)], (*FRowOrder)[static_cast<std::size_t>(row2)]);
    const int real1 = DisplToRealRow(row1), real2 = DisplToRealRow(row2);
    for (int i = 0; i < FControlList->Count(); ++i) {
        TControlItem* item = FControlList->GetControl(i);
        if (item->Y == real1)
            item->Y = real2;
        else if (item->Y == real2)
            item->Y = real1;
    }
    if (FControlList->Count() > 0) CellControlsUpdate(false);
}

}  // namespace grid
