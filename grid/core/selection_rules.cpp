// The rules every move of the current cell passes: forced moves, merged blocks (the base cell
// takes the move), the node column, disabled rows, the editing option per target cell, leaving an
// edited cell through validation, and what a move repaints and reports.
#include "grid/core/string_grid.h"

namespace grid {

bool ZOzeVuzuroVize::HasCellBorders() {
    return OnGetCellBorder != nullptr || OnGetCellBorderProp != nullptr || FGrouping->HeaderUnderline ||
           FGrouping->SummaryLine;
}

void ZOzeVuzuroVize::RepaintActiveCellHeaders(int oldCol, int oldRow, int newRow, int newCol) {
    for (const ui::TPoint p : {ui::TPoint{oldCol, oldRow}, ui::TPoint{newCol, newRow}}) {
        if (FixedRows() > 0) RepaintCell(p.X, FixedRows() - 1);
        if (FixedCols() > 0) RepaintCell(FixedCols() - 1, p.Y);
    }
}

bool ZOzeVuzuroVize::SelectCell(int col, int row) {
    const ui::TGridRect old = Selection();
    const bool rowIndicator = !RowIndicator().Empty() && FixedCols() > 0;
    if (FForceSel) {
        if (rowIndicator) {
            RepaintCell(0, Row());
            RepaintCell(0, row);
        }
        return true;
    }
    if (!Parent()) return true;
    FEditText = GetCellEx(col, row);
    if (col < 0 || row < 0) return false;

    // The floating footer (above the search panel when both show) covers the bottom of the grid: a
    // move scrolls its target clear of it, and the footer row itself is never current unless
    // CanSelectFooter allows it.
    const int searchRoom = SearchPanelRoom() > 0 ? SearchPanelRoom() + 2 : 0;
    if (FFloatingFooter->Visible() && FFooterPanel) {
        const int limit = ClientHeight() - FFooterPanel->Height() + 2 - searchRoom;
        if (FFloatingFooter->FooterStyle() != fsFixedLastRow) {
            FFooterPanel->Invalidate();
            if (CellRect(col, row).Bottom > limit && row < RowCount()) SetTopRow(TopRow() + 1);
        } else if (!CanSelectFooter()) {
            if (row >= TopRow() + VisibleRowCount()) SetTopRow(row + FixedRows() - VisibleRowCount());
            if (CellRect(col, row).Bottom > limit && row < RowCount() - 1) SetTopRow(TopRow() + 1);
            if (row == RowCount() - 1) return false;
        }
    }
    // The search panel: the target scrolls up until it shows above the panel. The framework keeps
    // TopRow within its range, so a step that moves nothing ends the walk.
    if (SearchPanelRoom() > 0) {
        const int limit = ClientHeight() - SearchPanelRoom() + 2;
        while (CellRect(col, row).Bottom > limit && row < RowCount() && TopRow() < RowCount() - 1) {
            const int top = TopRow();
            SetTopRow(top + 1);
            if (TopRow() == top) break;
        }
    }

    ui::TGridOptions options = Options();
    const int realCol = RealColIndex(col);
    if (IsMergedNonBaseCell(realCol, row) && !(options & ui::goRangeSelect)) {
        const ui::TPoint base = BaseCell(realCol, row);
        MoveColRow(DisplColIndex(base.X), base.Y, true, true);
        RepaintCell(DisplColIndex(base.X), base.Y);
        if (MouseActions().DirectEdit ||
            (ControlLook().DropDownAlwaysVisible() && HasComboBox(realCol, row, DefaultEditor)))
            SetEditorMode(true);
        return false;
    }
    if (col == 0 && HasNodes() && !(options & ui::goRowSelect)) return false;
    if (FUseEnabledRows && Navigation().SkipDisabledRows && !GetRowEnabled(row)) return false;

    const int oldCol = Col();
    const int oldRow = Row();
    QString text = GetCellEx(realCol, row);
    const bool editorFocused = InplaceEditor() && InplaceEditor()->Focused();

    if (IsControlCell(realCol, row)) {
        bool allow = true;
        CanEditCell(realCol, row, allow);
        if (!FEditDisable)
            FEditDisable = !allow && ((options & ui::goEditing) || MouseActions().RangeSelectAndEdit);
        if (!(options & (ui::goEditing | ui::goRowSelect)) && allow) {
            FEditChange = true;
            SetOptions(options | ui::goEditing);
        }
    } else {
        bool allow = (options & ui::goEditing) || FEditDisable;
        CanEditCell(realCol, row, allow);
        if (allow && MouseActions().DirectEdit) {
            EditControl = DefaultEditor;
            if (HasNoEditor(realCol, row)) allow = false;
        }
        if (MouseActions().EditOnDblClickOnly()) allow = false;
        if (allow) {
            FEditDisable = false;
            if (!(options & ui::goEditing)) {
                FEditChange = true;
                if (!FEditing) StoreOldCell(col, row);
                if ((options & ui::goRowSelect) && MouseActions().RangeSelectAndEdit)
                    options &= ~ui::goRowSelect;
                SetOptions(options | ui::goEditing);
            }
            if (FEditing) {
                HideInplaceEdit();
                text = GetCellEx(realCol, row);
            }
        } else {
            if (FEditing) {
                HideInplaceEdit();
                text = GetCellEx(realCol, row);
            }
            if (options & ui::goEditing) {
                FEditDisable = true;
                FEditChange = true;
                SetOptions(options & ~ui::goEditing);
                SetEditorMode(false);
            }
        }
    }
    options = Options();

    bool result = false;
    if (!FEditing || editorFocused) {
        bool allow = true;
        CellChanging(col, row, allow);
        if (IsFixed(col, row) || !allow)
            result = (allow && (options & ui::goRowSelect)) || (FFixedRowAlways && RowCount() == FixedRows());
        else
            result = TBaseGrid::SelectCell(col, row);
    } else {
        const QString cached = FCellCache;
        result = ValidateCell(GetCurrentCell());
        bool allow = true;
        CellChanging(col, row, allow);
        if (!allow)
            result = false;
        else if (result)
            result = TBaseGrid::SelectCell(col, row);
        // A refused move keeps the edited cell's text as the cached one.
        if (!result) text = cached;
    }

    if (rowIndicator) {
        RepaintCell(0, oldRow);
        RepaintCell(0, row);
    }
    if (FISelect) FISelect->SelectionChanged(oldCol, row);
    if (ActiveCellShow) {
        RepaintActiveCellHeaders(oldCol, oldRow, row, col);
        if (old.Left != oldCol && old.Top != oldRow) RepaintActiveCellHeaders(old.Left, old.Top, row, col);
    }
    if (ActiveRowShow()) {
        RepaintRow(row);
        RepaintRow(old.Top);
    }
    // Only a move that happens is a row change to report.
    if (result && !IsLoading() && row != FLastReportedRow && OnRowChanged) {
        const int reported = FLastReportedRow;
        FLastReportedRow = row;
        OnRowChanged(this, reported, row);
    }
    if (HasCellBorders())
        for (int r = old.Top; r <= old.Bottom; ++r) RepaintRow(r);
    FCellCache = text;
    return result;
}

}  // namespace grid
