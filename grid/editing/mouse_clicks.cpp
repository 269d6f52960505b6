// The grid's overrides of the framework's mouse-down and mouse-up steps (range-select editing, the
// fixed cells' drop-down button, the filter-edit pop-up, the column filter drop-down list, disjunct
// cell clicks), double and right clicks, and the editors shown over fixed cells.
#include <algorithm>

#include "grid/core/filter_settings.h"
#include "grid/core/floating_footer.h"
#include "grid/core/look_settings.h"
#include "grid/core/navigation_settings.h"
#include "grid/core/string_grid.h"
#include "grid/editing/editor_kinds.h"
#include "grid/editing/fixed_cell_editors.h"
#include "platform/ui/application.h"
#include "platform/ui/keys.h"
#include "platform/ui/menus.h"
#include "platform/ui/messages.h"
#include "platform/ui/screen.h"
#include "platform/ui/window_messages.h"

namespace grid {

namespace {

// A text with a blank compares in double quotes, each text quoted once.
QString QuotedIfBlank(const QString& s) {
    // Makes filter texts comparable however they were written: New York gains quotes, "New York"
    // in quotes stays as it is, and Paris, having no blank, is never changed.
    if (!s.contains(u' ') || (s.size() >= 2 && s.startsWith(u'"') && s.endsWith(u'"'))) return s;
    return u'"' + s + u'"';
}

}  // namespace

// ---- mouse-down and mouse-up steps -------------------------------------------------------------

void ZOzeVuzuroVize::MouseDown(ui::TMouseButton button, ui::TShiftState shift, int x, int y) {
    // Cell indexes of -1 stand for a point outside the cells, so they are tested before each use
    // as a cell. FFltrPopPressCol is reset at every press, so that MouseUp opens the filter pop-up
    // only for a button hit by this very press.
    int acol = -1, arow = -1;
    MouseToCell(x, y, acol, arow);
    FFltrPopPressCol = -1;

    // goEditing is switched by the press itself. A left press on the current editable cell turns
    // it on and opens the editor; a Shift press on another cell turns it off first, so that the
    // base step handles the press as a selection and not as an edit.
    if (FMouseActions->RangeSelectAndEdit && button == ui::mbLeft && !FMouseActions->EditOnDblClickOnly()) {
        const bool onCurrent = acol == Col() && arow == Row();
        if (onCurrent && !(Options() & ui::goEditing) && acol >= 0 && arow >= 0 &&
            IsEditable(DisplToRealCol(acol), arow)) {
            SetOptions(Options() | ui::goEditing);
            TBaseGrid::MouseDown(button, shift, x, y);
            ShowInplaceEdit();
            return;
        }
        if (!onCurrent && (Options() & ui::goEditing) && (shift & ui::ssShift)) {
            SetOptions(Options() & ~ui::goEditing);
            TBaseGrid::MouseDown(button, shift, x, y);
            return;
        }
    }

    if (acol >= 0 && arow >= 0) {
        const ui::TRect r = CellRect(acol, arow);
        // With column sizing on, the last two pixels are left to the sizing border. For a cell
        // ending at 100 the button covers x from 85 to 97, and without sizing from 85 to 99.
        const int right = (Options() & ui::goColSizing) ? r.Right - 2 : r.Right;
        if (x > r.Right - 16 && x < right && IsHoverFixedCell(acol, arow) &&
            FControlLook->FixedDropDownButton) {
            FDropDownDown = true;
            if (FFixedDropDownMenu || OnFixedDropDownClick) {
                FNoMouseLeave = true;
                if (FFixedDropDownMenu) FFixedDropDownMenu->Tag = acol;
                ui::TPopupMenu* menu = FFixedDropDownMenu;
                // The handler can work on menu and keep before they are used below: a null menu
                // shows nothing, and keep decides whether FNoMouseLeave remains set afterwards.
                bool keep = false;
                if (OnFixedDropDownClick) OnFixedDropDownClick(this, acol, arow, menu, keep);
                if (menu) {
                    FMouseDownMove = false;
                    // The cell counts as hovered for the time of the pop-up and is repainted on
                    // both changes, so that its look follows the state.
                    FHoverFixedX = acol;
                    FHoverFixedY = arow;
                    RepaintCell(acol, arow);
                    const ui::TPoint p = ClientToScreen({r.Right - 16, r.Bottom});
                    menu->Popup(p.X, p.Y);
                    FHoverFixedX = -1;
                    FHoverFixedY = -1;
                    RepaintCell(acol, arow);
                }
                FNoMouseLeave = keep;
            }
            // A press on the drop-down button ends here even without a menu or handler; the base
            // step never sees it and so can't begin a selection or a sizing drag.
            return;
        }
        // The pressed look of a hovered header of the last fixed row.
        if (IsHoverFixedCell(acol, arow) && arow == FixedRows() - 1 &&
            FControlLook->FixedGradientDownTo() != ui::clNone)
            RepaintCell(acol, arow);
    }

    TBaseGrid::MouseDown(button, shift, x, y);
    // Opposite corners are sorted first, because a selection made upwards or to the left has them
    // reversed and the rectangle would come out inverted.
    if ((shift & ui::ssShift) && SelectionRectangle()) {
        const ui::TGridRect s = GetSelection();
        const ui::TRect a = CellRect(std::min(s.Left, s.Right), std::min(s.Top, s.Bottom));
        const ui::TRect b = CellRect(std::max(s.Left, s.Right), std::max(s.Top, s.Bottom));
        RepaintRect({a.Left, a.Top, b.Right, b.Bottom});
    }

    // Fixed cells are handled after the base step, so sizing has had its chance at the press. The
    // inner area leaves 4 pixels on each side to the borders.
    if (acol >= 0 && arow >= 0 && (acol < FixedCols() || arow < FFixedRowsMin)) {
        ui::TRect r = CellRect(acol, arow);
        const ui::TRect inner{r.Left + 4, r.Top + 4, r.Right - 4, r.Bottom - 4};
        const bool inInner = x >= inner.Left && x < inner.Right && y >= inner.Top && y < inner.Bottom;
        if (HasFilterEdit(acol, arow)) {
            // The press is only noted here; the pop-up opens in MouseUp. For a cell starting at
            // 100 the button covers x from 101 to 115, while the editor answers from 122 on, so
            // one press can't do both.
            if (x > r.Left && x < r.Left + 16 && y < r.Top + 16) FFltrPopPressCol = acol;
            if (x >= inner.Left + 18 && x < inner.Right && y >= inner.Top && y < inner.Bottom)
                EditFixedCell(acol, arow, true);
            return;
        }
        // A fixed cell edited by a click opens on the left button and also on the right one;
        // fceRightClick opens it on the right button only.
        const TGridFixedCellEdit rowsEdit = FMouseActions->FixedRowsEdit;
        const TGridFixedCellEdit colsEdit = FMouseActions->FixedColsEdit;
        if (button == ui::mbLeft) {
            // Rows are tested before columns, so a corner cell with both settings counts as a row
            // cell. Where sizing is on, a press within 4 pixels of the border opens no editor but
            // still returns.
            if (rowsEdit == fceLeftClick && arow < FFixedRowsMin) {
                if (!(Options() & ui::goColSizing) || inInner) EditFixedCell(acol, arow, false);
                return;
            }
            if (colsEdit == fceLeftClick && acol < FixedCols()) {
                if (!(Options() & ui::goRowSizing) || inInner) EditFixedCell(acol, arow, false);
                return;
            }
        } else if (button == ui::mbRight) {
            if ((rowsEdit == fceLeftClick || rowsEdit == fceRightClick) && arow < FixedRows()) {
                EditFixedCell(acol, arow, false);
                return;
            }
            if ((colsEdit == fceLeftClick || colsEdit == fceRightClick) && acol < FixedCols()) {
                EditFixedCell(acol, arow, false);
                return;
            }
        }
    }

    // The partner grid may be smaller, so each index is checked against its own counts: column 5
    // is passed on only if the partner has at least six columns. Nothing is passed on while an
    // update is open.
    if (auto* partner = FSyncGrid->Grid(); partner && FUpdateCount == 0) {
        if (FSyncGrid->SelectionColumn && Col() < partner->ColCount()) partner->SetCol(Col());
        if (FSyncGrid->SelectionRow && Row() < partner->RowCount()) partner->SetRow(Row());
    }
}

void ZOzeVuzuroVize::MouseUp(ui::TMouseButton button, ui::TShiftState shift, int x, int y) {
    if (IsDesigning()) {
        TBaseGrid::MouseUp(button, shift, x, y);
        DesignHelperClick(x, y);
        return;
    }
    // Both the change and the selection are taken at entry, before handlers or the base step can
    // alter them. The change is reported further down, and a further one made by the base step is
    // found by comparing with s0.
    const bool selChanged =
        GetSelection() != FOrigSelection &&
        (button == ui::mbLeft || (button == ui::mbRight && FMouseActions->SelectOnRightClick));
    const ui::TGridRect s0 = GetSelection();
    int acol = -1, arow = -1;
    MouseToCell(x, y, acol, arow);
    // A release that ends a column sizing drag may land on a filter button; it must not open
    // anything.
    const bool sizing = GridState() == ui::gsColSizing;

    // The filter-edit pop-up of the column whose button was pressed.
    if (acol >= 0 && arow >= 0 && !sizing && acol == FFltrPopPressCol && HasFilterEdit(acol, arow)) {
        const ui::TRect r = CellRect(acol, arow);
        // The release has to fall into the same 16-pixel corner as the press, so moving off the
        // button before letting go cancels the pop-up.
        if (x > r.Left && x < r.Left + 16 && y < r.Top + 16) {
            FFltrPopup->Tag = acol;
            const QStringList& names = FFilterEdit->TypeNames();
            // The loop stops at the shorter of the two lists; surplus menu items keep their
            // captions.
            for (int i = 0; i < FFltrPopup->Items().Count() && i < names.size(); ++i)
                FFltrPopup->Items().Items(i)->Caption = names[i];
            const ui::TPoint p = ClientToScreen({r.Left, r.Bottom});
            FFltrPopup->Popup(p.X, p.Y);
            return;
        }
    }

    // The column filter drop-down list.
    bool listShown = false;
    if (acol >= 0 && arow >= 0 && arow == FilterDropDownRow() && !sizing) {
        const int realCol = DisplToRealCol(acol);
        const ui::TRect r = CellRect(acol, arow);
        // A click on the button of the column whose list is open fails the first test, so
        // listShown stays false and the call below closes the list: the button works as a toggle.
        // For a cell ending at 100 it covers x from 85 to 96.
        if (realCol != FFilterCol && x > r.Right - 16 && x < r.Right - 3 && y < r.Top + 19 &&
            GetColumnFilter(realCol, false)) {
            // The previous list is closed first, so its column hears of the close before
            // FFilterCol is overwritten.
            CloseFilterDropDown();
            ShowFilterDropDown(acol, realCol, r);
            listShown = true;
        }
    }
    if (!listShown) CloseFilterDropDown();

    FDropDownDown = false;

    // A sizing drag released outside the grid is abandoned.
    if ((GridState() == ui::gsColSizing && x > GridWidth()) ||
        (GridState() == ui::gsRowSizing && y > GridHeight())) {
        // The return also skips the base step, which would otherwise be given the release.
        FGridState = ui::gsNormal;
        return;
    }

    if (FMouseActions->DisjunctCellSelect() && button == ui::mbLeft && acol >= 0 && arow >= 0) {
        // The selected cells are kept by displayed column, a merged block's by its base cell.
        const ui::TRect block = DisplayedBlock(acol, arow);
        const ui::TPoint base{block.Left, block.Top};
        bool refused = false;
        if (!IsFixed(base.X, base.Y)) {
            bool allow = true;
            // The handler can refuse the cell. A refusal leaves the list untouched and returns
            // below, before the selection change is reported and before the base step runs.
            if (OnSelectCell) OnSelectCell(this, base.X, base.Y, allow);
            if (!allow) refused = true;
            if (!refused) {
                const std::int64_t key = CellSelectionKey(base.X, base.Y);
                auto found = std::find(FSelectedCells.begin(), FSelectedCells.end(), key);
                if (shift & ui::ssShift) {
                    const std::int64_t pressed = CellSelectionKey(acol, arow);
                    if (std::find(FSelectedCells.begin(), FSelectedCells.end(), pressed) ==
                        FSelectedCells.end())
                        FSelectedCells.push_back(pressed);
                } else if (shift & ui::ssCtrl) {
                    // Ctrl toggles one cell and keeps the others, while a plain click replaces the
                    // whole list.
                    if (found != FSelectedCells.end())
                        FSelectedCells.erase(found);
                    else
                        FSelectedCells.push_back(key);
                } else {
                    // The old cells are repainted before the list is emptied, since it is the only
                    // record here of which cells they were.
                    for (std::int64_t k : FSelectedCells)
                        RepaintCell(CellSelectionKeyCol(k), CellSelectionKeyRow(k));
                    FSelectedCells.clear();
                    FSelectedCells.push_back(key);
                }
            }
        } else if (!(shift & ui::ssCtrl) && !IsFixed(acol, arow)) {
            // Reached when a merged block begins in the fixed cells but was clicked in its
            // scrollable part. Its base can't be listed, so the click only drops the old cells,
            // and one Invalidate replaces the single repaints.
            FSelectedCells.clear();
            Invalidate();
        }
        if (refused) return;
        const ui::TGridRect sel = GetSelection();
        if (sel.Left == sel.Right && sel.Top == sel.Bottom) {
            RepaintCell(acol, arow);
        } else {
            for (int c = std::min(sel.Left, sel.Right); c <= std::max(sel.Left, sel.Right); ++c)
                for (int r = std::min(sel.Top, sel.Bottom); r <= std::max(sel.Top, sel.Bottom); ++r) {
                    // The base cell was settled above; adding it here would undo a Ctrl click that
                    // has just removed it. The other cells of the block are added once each.
                    if (c == base.X && r == base.Y) continue;
                    const std::int64_t k = CellSelectionKey(c, r);
                    if (std::find(FSelectedCells.begin(), FSelectedCells.end(), k) == FSelectedCells.end())
                        FSelectedCells.push_back(k);
                }
            for (std::int64_t k : FSelectedCells) RepaintCell(CellSelectionKeyCol(k), CellSelectionKeyRow(k));
            RepaintCell(acol, arow);
        }
    }

    if (selChanged) SelectionChanged(s0.Left, s0.Top, s0.Right, s0.Bottom);

    // A right button released during a column move is kept from the base step, so it doesn't end
    // the move that the left button started.
    if (!(GridState() == ui::gsColMoving && button == ui::mbRight)) {
        TBaseGrid::MouseUp(button, shift, x, y);
        if (acol >= 0 && arow >= 0 && IsHoverFixedCell(acol, arow) && arow == FixedRows() - 1 &&
            FControlLook->FixedGradientDownTo() != ui::clNone)
            RepaintCell(acol, arow);
        const ui::TGridRect now = GetSelection();
        if (now != s0) SelectionChanged(now.Left, now.Top, now.Right, now.Bottom);
    }
}

// ---- the column filter drop-down ---------------------------------------------------------------

void ZOzeVuzuroVize::ShowFilterDropDown(int col, int realCol, const ui::TRect& r) {
    // Set before the list is filled, because FilterClose later needs the column and MouseUp
    // compares with it. A refused opening sets it back to -1.
    FFilterCol = realCol;
    const bool check = FilterDropDownCheck;
    ui::TCustomListBox* list = check ? static_cast<ui::TCustomListBox*>(FDropCheckList)
                                     : static_cast<ui::TCustomListBox*>(FDropList);
    list->SetColor(FFilterDropDown->Color);
    list->Font().Assign(FFilterDropDown->Font());
    list->Items().Clear();

    int widest = 0;
    for (const QString& entry : FFilterList) {
        // An entry may carry more after its first equals sign, and only the part before it is
        // shown: Open=1 appears as Open. An entry without the sign is shown whole.
        const int eq = entry.indexOf(u'=');
        const QString caption = eq >= 0 ? entry.left(eq) : entry;
        const int index = list->Items().Add(caption);
        if (check) {
            bool checked = false;
            // A filter can hold several texts joined by bars. With "New York"|Paris as its
            // friendly name, the entries New York and Paris both come up checked, because both
            // sides of the comparison are quoted by the same rule.
            const QString quotedCaption = QuotedIfBlank(caption);
            for (int i = 0; i < FFilter->Count() && !checked; ++i) {
                const TFilterData& f = FFilter->Items(i);
                if (f.Column != realCol) continue;
                for (const QString& part : f.FriendlyName.split(u'|'))
                    if (QuotedIfBlank(part) == quotedCaption) {
                        checked = true;
                        break;
                    }
            }
            FDropCheckList->SetChecked(index, checked);
        }
        widest = std::max(widest, list->Canvas().TextWidth(caption) + (check ? 24 : 8));
    }
    // The plain list starts on its first entry. The count is tested because an empty list has no
    // index 0.
    if (!check && list->Items().Count() > 0) list->SetItemIndex(0);

    int width = FFilterDropDown->Width, height = FFilterDropDown->Height;
    if (FFilterDropDown->AutoSize) {
        // The list may not grow past the grid: the first row is subtracted, and also the
        // horizontal scroll bar when not all columns fit. Ten entries of 16 pixels with edges of 2
        // want 164; with room for 120 the height is 120 and the width grows by a vertical scroll
        // bar.
        const bool allColumns = VisibleColCount() + FixedCols() >= ColCount();
        const int room =
            GridHeight() - RowHeights(0) - (allColumns ? 0 : ui::GetSystemMetrics(ui::SM_CYHSCROLL));
        const int wanted =
            list->Items().Count() * list->ItemHeight() + 2 * ui::GetSystemMetrics(ui::SM_CYEDGE);
        height = std::min(room, wanted);
        width = widest + 2 * ui::GetSystemMetrics(ui::SM_CXEDGE);
        if (height < wanted) width += ui::GetSystemMetrics(ui::SM_CXVSCROLL);
    }
    int left = r.Right - 16;
    const int top = r.Top + 16;
    // ColumnWidth overrides the width from the settings or from AutoSize, but leaves the height
    // alone.
    if (FFilterDropDown->ColumnWidth) {
        left = r.Left;
        width = r.Right - r.Left;
    }

    bool allow = true;
    // The handler is asked when the list is filled but not yet visible. After a refusal FFilterCol
    // is -1, so the next CloseFilterDropDown reports no close for a list that never opened.
    FilterShow(realCol, allow);
    if (!allow) {
        FFilterCol = -1;
        return;
    }
    // A list that would cross the right edge is aligned with the column's right side instead,
    // never left of 0. In a grid 300 wide, a list of 120 at 284 moves to 180 for a column ending
    // at 300.
    if (left + width > Width()) left = std::max(0, CellRect(col, 0).Right - width);
    list->SetParent(this);
    list->SetBounds(left, top, width, height);
    list->Show();
    if (list->CanFocus()) list->SetFocus();
}

void ZOzeVuzuroVize::CloseFilterDropDown() {
    // The list may have hidden itself already (it closes when the pointer leaves it); the column
    // it was open for still hears of the close.
    const bool open = FilterDropDownShown() || FFilterCol >= 0;
    // The open state is read before hiding, which would change the answer, and FFilterCol is
    // cleared only after FilterClose has received it. A second call in a row therefore reports
    // nothing.
    FDropList->Hide();
    FDropCheckList->Hide();
    if (open) FilterClose(FFilterCol);
    FFilterCol = -1;
}

// ---- double and right clicks -------------------------------------------------------------------

void ZOzeVuzuroVize::WMLButtonDblClk(ui::TMessage& m) {
    const int x = ui::XFromLParam(m.LParam), y = ui::YFromLParam(m.LParam);
    int acol = -1, arow = -1;
    MouseToCell(x, y, acol, arow);
    if (FMouseActions->RangeSelectAndEdit && acol >= 0 && arow >= 0 && !IsControlCell(acol, arow))
        FForceSel = true;

    // A point right of the last column counts as that column's header, so a double click just past
    // its border can still size it. With FFixedRowAlways the base step takes the click instead.
    if (acol == -1) {
        if (FFixedRowAlways) {
            TBaseGrid::WMLButtonDblClk(m);
            return;
        }
        acol = ColCount() - 1;
        arow = 0;
    }

    if (arow >= 0 && arow < FixedRows() && (Options() & ui::goColSizing) &&
        FMouseActions->AutoSizeColOnDblClick) {
        const ui::TRect r = CellRect(acol, arow);
        // OnColumnSize can veto the sizing, and OnEndColumnSize follows only a sizing that took
        // place. The base step receives the double click in either case.
        auto autoSize = [&](int col) {
            FDblClk = true;
            bool allow = true;
            if (OnColumnSize) OnColumnSize(this, col, allow);
            if (allow) {
                AutoSizeCol(col, 0);
                if (OnEndColumnSize) OnEndColumnSize(this, col);
            }
            FForceSel = false;
            TBaseGrid::WMLButtonDblClk(m);
        };
        // A border can be hit from either side within 3 pixels. With the border of columns 2 and 3
        // at 200, a click at 202 lies in column 3 but sizes column 2, as does one at 198 through
        // the test of the right border.
        if (std::abs(x - r.Left) <= 3) {
            // The first scrollable column's left border belongs to the fixed column before it,
            // which a double click never sizes.
            if (acol - 1 >= FixedCols()) {
                autoSize(acol - 1);
                return;
            }
            FDblClk = true;
        }
        if (std::abs(x - r.Right) <= 3 && acol >= FixedCols()) {
            autoSize(acol);
            return;
        }
    }

    if (acol >= 0 && arow >= 0) {
        const ui::TPoint p{x, y};
        // A double click on a cell button or an expand button stops here: no editor opens and
        // OnDblClickCell isn't raised.
        if (HasButton(acol, arow) && GetCellButtonRect(acol, arow).Contains(p)) return;
        if (GetExpandButtonRect(acol, arow).Contains(p)) return;
    }

    // The cell is looked up again because acol may have been replaced by the last column above.
    // For a click outside the cells ccol stays -1, and no cell event is raised for it.
    int ccol = -1, crow = -1;
    MouseToCell(x, y, ccol, crow);
    // A double click on a merged block acts on the block's base cell, as its press does: the
    // framework's double click makes the cell under the point current, which may be one the block
    // covers (what is typed next would go there).
    if (acol >= FixedCols() && arow >= FixedRows() && acol < ColCount() && arow < RowCount() &&
        IsMergedCell(RealColIndex(acol), arow)) {
        const ui::TRect block = DisplayedBlock(acol, arow);
        const ui::TPoint p = BlockBasePressPoint(block.Left, block.Top);
        // Only the message is redirected; x and y keep the clicked point. The base step acts on
        // the block's base cell, while OnDblClickCell still reports the cell under the pointer.
        m.LParam = ui::MakeLParam(p.X, p.Y);
    }
    TBaseGrid::WMLButtonDblClk(m);
    // This event takes the row before the column, as do OnRightClickCell and OnCanEditCell,
    // whereas OnSelectCell and OnEditChange take the column first.
    if (OnDblClickCell && ccol >= 0 && crow >= 0) OnDblClickCell(this, crow, ccol);
    if (ccol >= 0 && crow >= 0 && IsControlCell(ccol, crow) && !HasButton(ccol, crow)) return;

    if (ccol >= 0 && crow >= 0) {
        if (FMouseActions->EditOnDblClickOnly()) {
            // RangeSelectAndEdit is set for this block only, so that IsEditable and
            // ShowInplaceEdit run under the range-edit rules although the setting itself is off.
            TValueScope<bool> range(FMouseActions->RangeSelectAndEdit, true);
            if (IsEditable(DisplToRealCol(ccol), crow)) {
                SetOptions(Options() | ui::goEditing);
                FOldCol = ccol;
                FOldRow = crow;
                ShowInplaceEdit();
            }
        } else if (FMouseActions->RangeSelectAndEdit && crow >= FixedRows() && ccol >= FixedCols() &&
                   IsEditable(DisplToRealCol(ccol), crow)) {
            SetOptions(Options() | ui::goEditing);
            // The press 4 pixels inside the base cell of the block; where that point lies outside
            // the scrolled area (the base scrolled away), the press goes where the double click
            // was, and the press on the block brings its base into view.
            const ui::TRect block = DisplayedBlock(ccol, crow);
            const ui::TRect br = CellRect(block.Left, block.Top);
            ui::TPoint at{br.Left + 4, br.Top + 4};
            const bool inside = at.X >= FixedColsWidth() && at.Y >= FixedRowsHeight() &&
                                at.X < ClientWidth() && at.Y < ClientHeight() && block.Left >= LeftCol() &&
                                block.Top >= TopRow();
            if (!inside) at = {x, y};
            // The editor isn't opened directly but through a simulated press. goEditing is already
            // on by now, so MouseDown hands it to the base step as an ordinary press.
            Perform(ui::WM_LBUTTONDOWN, ui::MK_LBUTTON, ui::MakeLParam(at.X, at.Y));
        }
    }
    FForceSel = false;
    // Clicks that sized a column or hit a button have returned by now, so they don't also open a
    // fixed-cell editor.
    if (acol >= 0 && arow >= 0 &&
        ((arow < FixedRows() && FMouseActions->FixedRowsEdit == fceDblClick) ||
         (acol < FixedCols() && FMouseActions->FixedColsEdit == fceDblClick)))
        EditFixedCell(acol, arow, false);
}

void ZOzeVuzuroVize::WMRButtonDown(ui::TMessage& m) {
    TBaseGrid::WMRButtonDown(m);
    const int x = ui::XFromLParam(m.LParam), y = ui::YFromLParam(m.LParam);
    int acol = -1, arow = -1;
    MouseToCell(x, y, acol, arow);
    const bool onCell = acol >= 0 && arow >= 0;

    // A cell already among the selected ones is left alone, so a right click on it, for a pop-up
    // menu for instance, doesn't destroy the selection.
    if (FMouseActions->SelectOnRightClick && onCell && acol >= FixedCols() && arow >= FixedRows() &&
        std::find(FSelectedCells.begin(), FSelectedCells.end(), CellSelectionKey(acol, arow)) ==
            FSelectedCells.end()) {
        if (!IsControlCell(acol, arow)) {
            if (OnRightClickCell) {
                // A merged block is selected by its base cell, as a press takes it.
                const ui::TRect block = DisplayedBlock(acol, arow);
                FocusCell(block.Left, block.Top);
            } else {
                // Press and release are sent as a pair, so that MouseUp completes what MouseDown
                // began and no drag is left open.
                Perform(ui::WM_LBUTTONDOWN, ui::MK_LBUTTON, m.LParam);
                Perform(ui::WM_LBUTTONUP, 0, m.LParam);
            }
        }
        const ui::TGridRect s = GetSelection();
        const bool inside = acol >= std::min(s.Left, s.Right) && acol <= std::max(s.Left, s.Right) &&
                            arow >= std::min(s.Top, s.Bottom) && arow <= std::max(s.Top, s.Bottom);
        // The cursor moves only for a cell outside the selection, or in row-select mode. With
        // columns 2 to 4 of row 3 selected, a cell in column 3 of that row leaves it in place.
        if (inside && !(Options() & ui::goRowSelect)) {
            bool canSelect = true;
            if (OnSelectCell) OnSelectCell(this, acol, arow, canSelect);
        } else {
            const int left = LeftCol();
            const bool keep = FNavigation->KeepHorizScroll;
            // MoveColRow may scroll sideways to reach the cell. With KeepHorizScroll the old left
            // column is put back before EndUpdate, so the jump isn't drawn.
            if (keep) BeginUpdate();
            const ui::TRect block = DisplayedBlock(acol, arow);
            MoveColRow(block.Left, block.Top, true, true);
            if (keep) {
                SetLeftCol(left);
                EndUpdate();
            }
        }
        if (FMouseActions->DisjunctRowSelect()) {
            const bool ctrl = ui::GetKeyState(ui::VK_CONTROL) < 0;
            if (ctrl || FMouseActions->DisjunctRowSelectNoCtrl) {
                // Ctrl, or DisjunctRowSelectNoCtrl in its place, toggles the clicked row alone.
                SetRowSelect(arow, !GetRowSelect(arow));
            } else if (GetRowSelectCount() > 1 && PopupMenu()) {
                // With several rows selected and a pop-up menu present, a right click on one of
                // them keeps them all for the menu. With rows 2, 3 and 4 selected, a click on 3
                // changes nothing, and a click on 7 leaves only 7.
                if (!GetRowSelect(arow)) {
                    ClearRowSelectFlags();
                    SetRowSelect(arow, true);
                }
            } else {
                ClearRowSelectFlags();
                SetRowSelect(arow, true);
            }
        }
    }

    // Raised for clicks outside the cells too, as onCell isn't tested here; a handler has to
    // expect indexes of -1.
    if (OnRightClickCell) OnRightClickCell(this, arow, acol);
}

void ZOzeVuzuroVize::WMRButtonUp(ui::TMessage& m) {
    const ui::TCursor cursor = ui::ScreenCursor();
    // While a row or column is being dragged with EnhRowColMove, the right button's release is
    // marked as handled and kept from the base step.
    if ((cursor == ui::crDrag || cursor == ui::crNoDrop) &&
        (GridState() == ui::gsRowMoving || GridState() == ui::gsColMoving) && EnhRowColMove) {
        m.Result = 0;
        return;
    }
    TBaseGrid::WMRButtonUp(m);
}

// ---- the fixed-cell editors --------------------------------------------------------------------

bool ZOzeVuzuroVize::FixedCellEditorShown() const {
    return (EditTrans && EditTrans->Visible()) || (ComboTrans && ComboTrans->Visible());
}

void ZOzeVuzuroVize::EditFixedCell(int col, int row, bool filterEdit) {
    // An editor still open has to finish first. If its StopEdit refuses, the old editor stays and
    // the new cell isn't opened, so two fixed cells are never edited at once.
    if (!EditTrans || !ComboTrans) return;
    if (EditTrans->Visible() && !EditTrans->StopEdit()) return;
    if (ComboTrans->Visible() && !ComboTrans->StopEdit()) return;
    bool canEdit = true;
    if (OnCanEditCell) OnCanEditCell(this, row, col, canEdit);
    if (!canEdit) return;

    // These two hold the displayed position, which the change events report. The editors
    // themselves get the real column in FCol, so the two must not be mixed up.
    FFixedColEdit = col;
    FFixedRowEdit = row;
    // Column 0 takes the editor kind set for columns, every other column the one set for rows.
    // PrepareFixedEdit then runs before kind and values are used.
    TGridFixedCellEditor kind = col == 0 ? FMouseActions->FixedColsEditor : FMouseActions->FixedRowsEditor;
    QStringList values = FMouseActions->FixedComboValues();
    PrepareFixedEdit(col, row, kind, values);

    ui::TRect r = CellRect(col, row);
    r = {r.Left + 1, r.Top + 3, r.Right - 1, r.Bottom - 1};
    const int realCol = DisplToRealCol(col);
    if (filterEdit) {
        // The filter text starts to the right of the 16-pixel button: for a cell starting at 100
        // the editor begins at 120. Setting the kind here, after PrepareFixedEdit, makes sure a
        // filter cell gets the plain editor.
        r.Left += 19;
        EditTrans->SetColor(FFilterEdit->Color());
        kind = fceEdit;
    }

    if (kind == fceEdit) {
        EditTrans->SetBounds(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
        EditTrans->OnChange = [this](ui::TControl*) { FixedEditChange(); };
        EditTrans->SetText(GetCellEx(realCol, row));
        EditTrans->FCol = realCol;
        EditTrans->FRow = row;
        EditTrans->FFilterEdit = filterEdit;
        EditTrans->Show();
        if (EditTrans->CanFocus()) EditTrans->SetFocus();
        return;
    }
    // Any kind other than fceEdit arrives here, and only fceComboEdit lets the user type freely.
    ComboTrans->SetStyle(kind == fceComboEdit ? ui::csDropDown : ui::csDropDownList);
    ComboTrans->Items().Clear();
    for (const QString& v : values) ComboTrans->Items().Add(v);
    ComboTrans->SetBounds(r.Left - 1, r.Top - 1, r.Right - r.Left + 1, r.Bottom - r.Top + 1);
    ComboTrans->DropDownCount = FControlLook->DropDownCount;
    ComboTrans->OnChange = [this](ui::TControl*) { FixedEditChange(); };
    ComboTrans->OnSelect = [this](ui::TControl*) { FixedComboSelect(); };
    const QString text = GetCellEx(realCol, row);
    // A pure list has no free text, so the cell's text is looked up among the items; one that
    // isn't there leaves nothing selected.
    if (kind == fceComboList)
        ComboTrans->SetItemIndex(ComboTrans->Items().IndexOf(text));
    else
        ComboTrans->SetText(text);
    if (FNavigation->AutoComboDropSize) ComboTrans->SizeDropDownWidth();
    ComboTrans->FCol = realCol;
    ComboTrans->FRow = row;
    ComboTrans->Show();
    if (ComboTrans->CanFocus()) ComboTrans->SetFocus();
}

void ZOzeVuzuroVize::FixedEditChange() {
    if (!OnEditChange) return;
    // Both editors report through this method, and the visible one supplies the text.
    // EditFixedCell stops one before it shows the other, so the test is unambiguous.
    const QString text = ComboTrans && ComboTrans->Visible() ? ComboTrans->Text() : EditTrans->Text();
    OnEditChange(this, FFixedColEdit, FFixedRowEdit, text);
}

void ZOzeVuzuroVize::FixedComboSelect() {
    const int index = ComboTrans->ItemIndex();
    // Without a selected item the index is -1; Strings must not be called with it, so the handler
    // gets -1 and an empty text.
    QString text = index >= 0 ? ComboTrans->Items().Strings(index) : QString();
    if (OnComboChange) OnComboChange(this, FFixedColEdit, FFixedRowEdit, index, text);
}

}  // namespace grid
