// Row and column structure: the counts and their arrays, the fixed lines, sizes, the current
// cell's writers, word wrap, the used and saved ranges, hit tests and scaling.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "grid/core/string_grid.h"
#include "grid/core/undo_redo.h"
#include "platform/rtl/numeric.h"

namespace grid {

void ZOzeVuzuroVize::SetRowCount(int value) {
    const int old = RowCount();
    if (old == FixedRows() && FFixedRowAlways && FSelHidden) UnHideSelection();
    // Rows added or cut at the end are rows inserted or removed there for the undo store.
    const TRowReport report(*this);
    // Rows a lower count cuts off go as removed rows go (the row primitives, which move rows
    // themselves, leave the rows where they put them).
    std::vector<int> cutReal;
    if (report.Outer && std::max(value, 1) < old) cutReal = CutRowsFrom(std::max(value, 1), old);
    std::vector<QStringList> cut;
    std::shared_ptr<TKeptRows> cutProps;
    if (TZvGridUndoRedo* store = report.Store(); store && value < old) {
        cut = report.Texts(std::max(value, 1), old - std::max(value, 1));
        // Their cells' properties too, while the rows are still in the grid.
        cutProps = store->TakeRowProps(std::max(value, 1), old - std::max(value, 1));
    }
    const int fixedBefore = TBaseGrid::FixedRows();
    TBaseGrid::SetRowCount(value);
    // The framework keeps at least one row: what follows uses the count it applied.
    const int applied = RowCount();
    // Fixed rows the framework drops while rows are hidden are only out of view, as the rows below
    // them are: held back, they are fixed again once rows show below them (shown, inserted or
    // given back by undo), so that a caption row never turns into data by rows hiding and showing.
    if (TBaseGrid::FixedRows() < fixedBefore && NumHiddenRows() > 0)
        FFixedRowsSqueezed = std::max(FFixedRowsSqueezed, fixedBefore);
    if (TZvGridUndoRedo* store = report.Store()) {
        // Rows a grown count shows again may bring back the texts kept past the last row: a redo
        // brings them too.
        if (applied > old) store->RowsInserted(old, applied - old, report.Texts(old, applied - old));
        if (applied < old) store->RowsRemoved(applied, old - applied, std::move(cut), std::move(cutProps));
    }
    if (FFixedRowAlways && FFixedRowsMin < applied) SetFixedRows(FFixedRowsMin);
    if (FFixedRowsSqueezed > 0 && applied > old && FFixedRowsSqueezed < applied) {
        if (TBaseGrid::FixedRows() < FFixedRowsSqueezed) TBaseGrid::SetFixedRows(FFixedRowsSqueezed);
        FFixedRowsSqueezed = 0;
    }
    FMaxRowCount = std::max(FMaxRowCount, applied);
    SetNormalRowCount(applied);
    UpdateFooter();
    UpdateVertScrollProportion();
    UpdateHorzScrollProportion();
    UpdateScrollBarState(false);
    // Only the fixed-last-row style makes the last row a footer; the preview styles' last row is
    // an ordinary row.
    if (FFloatingFooter->Visible() && FFloatingFooter->FooterStyle() == fsFixedLastRow && applied != old &&
        !FKeepFooterRow)
        MoveFooterRow(old - 1, applied - 1);
    if (!cutReal.empty()) DropRowsCut(applied, old, cutReal);
}

// The floating footer is the last row: when the count changes it moves, with its texts and cell
// objects (its calculations), to the new last row, and the row it left becomes an ordinary empty
// row. The target row's own objects are freed first; the old row only drops its references.
void ZOzeVuzuroVize::MoveFooterRow(int from, int to) {
    if (from < 0 || to < 0 || from == to) return;
    for (int c = 0; c < AllColCount(); ++c) {
        TCellProperties* moved = GetGridObject(c, from);
        if (GetGridObject(c, to) != moved) FreeCellProps(c, to);
        SetCells(c, to, Cells(c, from));
        SetGridObject(c, to, moved);
        SetCells(c, from, QString());
        SetGridObject(c, from, nullptr);
    }
    CalcFooter(-1);
    Invalidate();
}

void ZOzeVuzuroVize::SetColCount(int value) {
    // Columns cut off that a stored step names cannot be followed: the history ends, as it does
    // when columns are removed, rather than an undo writing texts or blocks into other columns.
    if (TZvGridUndoRedo* store = UndoRedo(); store && store->Grid() == this && !store->Applying() &&
                                             value < ColCount() &&
                                             store->NamesColumnFrom(std::max(value, 1) + FNumHidden))
        store->Reset();
    const int old = ColCount();
    TBaseGrid::SetColCount(value);
    // Columns a paste adds at the end are part of its step: its undo gives the grid its count back.
    if (TZvGridUndoRedo* store = UndoRedo(); store && store->Grid() == this && !store->Applying())
        store->ColumnsAdded(old, ColCount());
    // The arrays cover every real column of the count the framework applied (at least one).
    const std::size_t real = static_cast<std::size_t>(ColCount() + FNumHidden);
    FVisibleCol.resize(real, true);
    FAllColWidths.resize(real, 0);
    if (FFixedColAlways && FFixedColsMin < ColCount()) SetFixedCols(FFixedColsMin);
    FMaxColCount = std::max(FMaxColCount, ColCount());
    UpdateFooter();
    // Integral height depends on whether a horizontal scroll bar is needed.
    SetBounds(Left(), Top(), Width(), Height());
    UpdateHorzScrollProportion();
    UpdateVertScrollProportion();
    UpdateScrollBarState(false);
}

bool ZOzeVuzuroVize::ColumnVisible(int realCol) const {
    if (realCol < 0 || realCol >= static_cast<int>(FVisibleCol.size())) return true;
    return FVisibleCol[static_cast<std::size_t>(realCol)];
}

int ZOzeVuzuroVize::AllColWidth(int realCol) const {
    if (realCol < 0 || realCol >= static_cast<int>(FAllColWidths.size())) return 0;
    return FAllColWidths[static_cast<std::size_t>(realCol)];
}

int ZOzeVuzuroVize::FixedRows() const {
    const int n = TBaseGrid::FixedRows();
    return n == 0 && FFixedRowAlways ? 1 : n;
}

int ZOzeVuzuroVize::FixedCols() const {
    const int n = TBaseGrid::FixedCols();
    return n == 0 && FFixedColAlways ? 1 : n;
}

void ZOzeVuzuroVize::SetFixedRows(int value) {
    FFixedRowsSqueezed = 0;
    int applied = value;
    if (FFixedRowAlways && value >= RowCount()) applied = RowCount() - 1;
    TBaseGrid::SetFixedRows(applied);
    if (!IsLoading()) FFixedRowsMin = value;
}

void ZOzeVuzuroVize::SetFixedCols(int value) {
    int applied = value;
    if (FFixedColAlways && value >= ColCount()) applied = ColCount() - 1;
    TBaseGrid::SetFixedCols(applied);
    if (!IsLoading()) FFixedColsMin = value;
}

void ZOzeVuzuroVize::SetCol(int value) {
    TBaseGrid::SetCol(value);
    // A cell made current from outside ends the last advance: its start is no longer where the
    // cursor came from.
    FAECol = -1;
    FAERow = -1;
    if (FSyncGrid && FSyncGrid->Grid() && FSyncGrid->SelectionColumn) FSyncGrid->Grid()->SetCol(Col());
}

void ZOzeVuzuroVize::SetRow(int value) {
    const int oldRow = Row();
    if (Col() < 0 || Col() >= ColCount()) MoveColRow(FixedCols(), value, true, true);
    TBaseGrid::SetRow(value);
    FAECol = -1;
    FAERow = -1;
    if (Row() != FLastReportedRow && OnRowChanged) {
        OnRowChanged(this, oldRow, Row());
        FLastReportedRow = Row();
    }
    // Under disjunct row selection the new current row is the selected one.
    if (FMouseActions->DisjunctRowSelect()) SelectionToRowSelect(false);
    if (FSyncGrid && FSyncGrid->Grid() && FSyncGrid->SelectionRow) FSyncGrid->Grid()->SetRow(Row());
    // The last row is not left under the search bar.
    if (value == RowCount() - 1 && FSearchFooter->Visible()) AdjustTopRowForSearchPanel();
}

void ZOzeVuzuroVize::SetTopRow(int value) {
    if (value < FixedRows() || value > RowCount() - 1) return;
    TBaseGrid::SetTopRow(value);
}

void ZOzeVuzuroVize::SetDefaultRowHeight(int value) {
    TBaseGrid::SetDefaultRowHeight(value);
    if (IsDesigning()) FFixedRowHeight = value;
    // The floating footer is one row high: a footer shown later is never 0 pixels high.
    FFloatingFooter->SetHeight(value);
    if (FFloatingFooter->Visible() && FFooterPanel) FFooterPanel->SetHeight(value);
}

void ZOzeVuzuroVize::SetFixedRowHeight(int value) {
    FFixedRowHeight = value;
    if (IsLoading() || value == DefaultRowHeight()) return;
    for (int r = 0; r < TBaseGrid::FixedRows(); ++r) SetRowHeights(r, value);
}

void ZOzeVuzuroVize::SetFixedColWidth(int value) {
    if (IsLoading() || value == DefaultColWidth()) return;
    for (int c = 0; c < TBaseGrid::FixedCols(); ++c) SetColWidths(c, value);
}

void ZOzeVuzuroVize::SetFixedFooters(int value) {
    FFixedFooters = value;
    Invalidate();
}

void ZOzeVuzuroVize::SetFixedRightCols(int value) {
    FFixedRightCols = value;
    Invalidate();
}

void ZOzeVuzuroVize::SetDefaultAlignment(ui::TAlignment value) {
    if (value == FDefaultAlignment) return;
    FDefaultAlignment = value;
    Invalidate();
}

void ZOzeVuzuroVize::SetWordWrap(bool value) {
    TBaseGrid::SetWordWrap(value);
    FWordWrapEx = value;
    PassWordWrapToEditor(value);
    if (FUpdateCount == 0) Invalidate();
}

ui::TRect ZOzeVuzuroVize::GetUsedCells() {
    int left = -1, top = -1, right = -1, bottom = -1;
    for (int r = 0; r < RowCount(); ++r)
        for (int c = 0; c < ColCount(); ++c) {
            if (GetCellEx(RealColIndex(c), r).isEmpty()) continue;
            if (left < 0 || c < left) left = c;
            if (top < 0) top = r;
            right = std::max(right, c);
            bottom = r;
        }
    if (left < 0) return {0, 0, 0, 0};
    return {left, top, right, bottom};
}

int ZOzeVuzuroVize::SaveStartCol() const {
    return SaveFixedCells || SaveFixedCols ? 0 : FixedCols();
}
int ZOzeVuzuroVize::SaveEndCol() const {
    return SaveFixedCells || SaveFixedCols ? ColCount() - 1 : ColCount() - FFixedRightCols - 1;
}
int ZOzeVuzuroVize::SaveColCount() const {
    return SaveFixedCells || SaveFixedCols ? ColCount() : ColCount() - FixedCols() - FFixedRightCols;
}
int ZOzeVuzuroVize::SaveStartRow() const {
    return SaveFixedCells || SaveFixedRows ? 0 : FixedRows();
}
int ZOzeVuzuroVize::SaveEndRow() const {
    return SaveFixedCells || SaveFixedRows ? RowCount() - 1 : RowCount() - FFixedFooters - 1;
}
int ZOzeVuzuroVize::SaveRowCount() const {
    return SaveFixedCells || SaveFixedRows ? RowCount() : RowCount() - FixedRows() - FFixedFooters;
}

void ZOzeVuzuroVize::ScreenToCell(ui::TPoint screen, int& col, int& row) const {
    const ui::TPoint p = ScreenToClient(screen);
    MouseToCell(p.X, p.Y, col, row);
}

bool ZOzeVuzuroVize::IsOnSizingBorder(int x, int y) const {
    int col = -1, row = -1;
    MouseToCell(x, y, col, row);
    if (col < 0 || row < 0) return false;
    const ui::TRect r = TCustomGrid::CellRect(col, row);
    bool result = false;
    if (row <= FixedRows() && (Options() & ui::goColSizing))
        result = std::abs(x - r.Left) < 4 || std::abs(x - r.Right) < 4;
    // Where both tests apply the row test decides.
    if (col <= FixedCols() && (Options() & ui::goRowSizing))
        result = std::abs(y - r.Top) < 4 || std::abs(y - r.Bottom) < 4;
    return result;
}

void ZOzeVuzuroVize::ChangeScale(int m, int d) {
    TBaseGrid::ChangeScale(m, d);
    if (IsDesigning() || m == d) return;
    FFixedFont->SetSize(rtl::MulDiv(FFixedFont->Size(), m, d));
    FActiveCellFont->SetSize(rtl::MulDiv(FActiveCellFont->Size(), m, d));
}

}  // namespace grid
