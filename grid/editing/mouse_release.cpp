// The left button's release: it ends what the press began (a touch tap or flick, a held button,
// fixed-cell sizing, disjunct deselection, an enhanced move, a fill drag), hands the release to the
// framework and sorts on a header click; and the grid's column-moved and row-moved steps, which
// keep the sort column, the current column and the partner grid in step with a move.

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "grid/core/check_arrow.h"
#include "grid/core/floating_footer.h"
#include "grid/core/grouping_settings.h"
#include "grid/core/header_drag_button.h"
#include "grid/core/html_hint.h"
#include "grid/core/look_settings.h"
#include "grid/core/navigation_settings.h"
#include "grid/core/small_settings.h"
#include "grid/core/string_grid.h"
#include "grid/core/support_lists.h"
#include "grid/editing/editor_kinds.h"
#include "platform/ui/application.h"
#include "platform/ui/keys.h"
#include "platform/ui/messages.h"
#include "platform/ui/timers.h"

namespace grid {

namespace {

constexpr std::uint32_t kFlickWindow = 500;  // ms after the press that still make a flick
constexpr int kFlickSteps = 10;
constexpr unsigned kFlickInterval = 10;
constexpr std::uintptr_t kFrameworkMoveTimer = 1;

// A moved index as a move from `from` to `to` leaves it.
int FollowMove(int index, int from, int to) {
    if (index == from) return to;
    if (from < index && index < to) return index - 1;
    if (to <= index && index < from) return index + 1;
    return index;
}

}  // namespace

void ZOzeVuzuroVize::FlickScrollStep() {
    if (FScrollSteps > 0) {
        if (FScrollVert)
            SetTopRow(std::max(FixedRows(), TopRow() + FScrollDelta));
        else
            SetLeftCol(std::max(FixedCols(), LeftCol() + FScrollDelta));
        --FScrollSteps;
        FScrollEnd = false;
    }
    if (FScrollSteps <= 0 && FScrollTimer) FScrollTimer->SetEnabled(false);
}

void ZOzeVuzuroVize::WMLButtonUp(ui::TMessage& m) {
    const int x = ui::XFromLParam(m.LParam), y = ui::YFromLParam(m.LParam);
    int acol = -1, arow = -1;
    MouseToCell(x, y, acol, arow);
    const bool validCell = acol >= 0 && arow >= 0;
    const bool selectionClick = FSelectionClick;

    // 1. What the press began is over.
    ColMoveFlg = false;
    ColSizeFlg = false;
    FMouseDown = false;
    FSelectionClick = false;
    FMouseSelectMode = msNormal;

    // 2. Touch scrolling: a tap or a flick.
    if (FScrollStart) {
        FScrollStart = false;
        const bool horizontal = std::abs(x - ptdown.X) > std::abs(y - ptdown.Y);
        const bool quick = ui::GetTickCount() - FTimeStart < kFlickWindow;
        bool flick = false, tap = false;
        if (!horizontal) {
            FScrollDelta = y > ptdown.Y ? -1 : 1;
            if (quick && TopRow() != FTopDown)
                flick = true;
            else if (TopRow() == FTopDown)
                tap = true;
        } else {
            FScrollDelta = x > ptdown.X ? -1 : 1;
            if (quick && LeftCol() != FLeftRight)
                flick = true;
            else if (LeftCol() == FLeftRight)
                tap = true;
        }
        if (flick) {
            FScrollSteps = kFlickSteps;
            if (!FScrollTimer) {
                FScrollTimer = new ui::TTimer(this);
                FScrollTimer->SetOnTimer([this](ui::TTimer*) { FlickScrollStep(); });
            }
            FScrollVert = !horizontal;
            FScrollEnd = true;
            FScrollTimer->SetInterval(kFlickInterval);
            FScrollTimer->SetEnabled(true);
        } else if (tap && validCell) {
            // A tap on a merged block takes its base cell, as a press does.
            const ui::TRect block = DisplayedBlock(acol, arow);
            const int tapCol = block.Left, tapRow = block.Top;
            FocusCell(tapCol, tapRow);
            SelectCell(tapCol, tapRow);
            if (!horizontal)
                SetTopRow(FTopDown);
            else
                SetLeftCol(std::max(FixedCols(), FLeftRight));
            // A base the grid has scrolled away comes into view, as it does for a press.
            ShowBlockBase(tapCol, tapRow);
            const int realCol = DisplToRealCol(tapCol);
            bool canEdit = true;
            CanEditCell(realCol, tapRow, canEdit);
            if (canEdit) {
                if (HasCheckBox(realCol, tapRow)) {
                    ToggleCheckBox(realCol, tapRow);
                    bool state = false;
                    // The state is kept by real row; the handler hears the shown cell, as for a press.
                    GetCheckBoxState(realCol, DisplToRealRow(tapRow), state);
                    CheckBoxClick(tapCol, tapRow, state);
                } else if (HasButton(realCol, tapRow)) {
                    ButtonClick(tapCol, tapRow);
                }
            }
        }
        ptdown = {-1, -1};
        ui::ReleaseCapture();
        if (CanFocus()) SetFocus();
        if (ActiveRowShow()) Invalidate();
    }

    // 3. An HTML button held down.
    if (FCtrlDown) {
        FCtrlDown = false;
        RepaintCell(FCtrlXY.X, FCtrlXY.Y);
    }

    // 4.
    FMouseDownMove = false;
    if (FLook == glListView) {
        RepaintRow(0);
        if (FixedCols() > 0) RepaintCol(0);
    }
    FMouseSelectStart = -1;
    if (!IsDesigning())
        for (TArrowWindow* arrow : FArrowWindows)
            if (arrow) arrow->Hide();

    // 5. Fixed-column or fixed-row sizing ends. A release before the line's start gives width
    // (height) 0: a negative size is no size.
    if (FSizingFixed) {
        FSizeFixed = false;
        FSizingFixed = false;
        const int col = std::clamp(FSizingFixedCol, 0, ColCount() - 1);
        int start = 0;
        for (int c = 0; c < col; ++c) start += ColWidths(c);
        int width = std::max(0, x - start);
        SetColWidths(col, width);
        if (OnEndColumnSize) OnEndColumnSize(this, col);
        if (OnUpdateColumnSize) {
            OnUpdateColumnSize(this, col, width);
            SetColWidths(col, std::max(0, width));
        }
    }
    if (FSizingFixedR) {
        FSizeFixedR = false;
        FSizingFixedR = false;
        const int row = std::clamp(FSizingFixedRow, 0, RowCount() - 1);
        int start = 0;
        for (int r = 0; r < row; ++r) start += RowHeights(r);
        SetRowHeights(row, std::max(0, y - start));
        if (OnEndRowSize) OnEndRowSize(this, row);
    }

    // 6. A pushed fixed cell comes up again.
    if (FFixedCellPushed) {
        FFixedCellPushed = false;
        InvalidateRect(&FPushedFixedCell, false);
    }

    // 7. A held cell button or expand button.
    if (FPushedCellButton.X >= 0 && FPushedCellButton.Y >= 0) {
        const ui::TPoint held = FPushedCellButton;
        bool enabled = (Options() & ui::goEditing) != 0;
        if (validCell && !FControlLook->NoDisabledButtonLook()) enabled = CanEditBaseCell(acol, arow);
        const bool heldFixed = held.X < FixedCols() || held.Y < FixedRows();
        // The base of the released cell's block: a real column (the expand button's) and the
        // column it shows at (the cell button's).
        const ui::TPoint base = validCell ? BaseCell(RealColIndex(acol), arow) : ui::TPoint{-1, -1};
        const bool expand = held.X < ColCount() && held.Y < RowCount() && HasExpand(held.X, held.Y);
        if (enabled || FControlLook->NoDisabledButtonLook() || expand || heldFixed) {
            if (!IsNode(held.Y)) PushButton(held.X, held.Y, false);
            if (validCell) {
                const ui::TPoint p{x, y};
                if (expand) {
                    if (GetExpandButtonRect(base.X, base.Y).Contains(p)) {
                        const bool expanded = ToggleExpand(held.X, held.Y);
                        ExpandClick(held.X, held.Y, expanded);
                    }
                } else if (GetCellButtonRect(DisplColIndex(base.X), base.Y).Contains(p) ||
                           (FixedAsButtons && held.X < FixedCols()) || held.Y < FixedRows()) {
                    ButtonClick(held.X, held.Y);
                }
            }
        }
        FPushedCellButton = {-1, -1};
        ui::ReleaseCapture();
    }

    // 8. The sizing hint goes.
    if ((IsDesigning() || HintShowSizing) && FScrollHintShow && FScrollHintWnd) {
        FScrollHintWnd->ReleaseHandle();
        FScrollHintShow = false;
    }

    // 9. An enhanced move ends here rather than in the framework.
    const ui::TCursor cursor = ui::ScreenCursor();
    const bool moveEnd = (cursor == ui::crDrag || cursor == ui::crNoDrop) &&
                         (GridState() == ui::gsRowMoving || GridState() == ui::gsColMoving) && EnhRowColMove;

    // 10. A release on a cell button or expand button has been handled above.
    if (!moveEnd && validCell) {
        const ui::TPoint p{x, y};
        if ((HasButton(DisplToRealCol(acol), arow) && GetCellButtonRect(acol, arow).Contains(p)) ||
            (HasExpand(acol, arow) && GetExpandButtonRect(acol, arow).Contains(p)))
            return;
    }

    // 11. A sizing click on a header border.
    const bool sizingClick = arow >= 0 && arow < FixedRows() && acol >= 0 && (Options() & ui::goColSizing) &&
                             Cursor() == ui::crHSplit;

    // 12.
    if (FDoOnClick && validCell && (acol < FixedCols() || arow < FixedRows()) && !sizingClick && OnClick)
        OnClick(this);
    FDoOnClick = false;

    // 14. An OLE drag candidate that never dragged selects what it was pressed on.
    if (selectionClick && validCell && acol >= FixedCols() && arow >= FixedRows()) {
        if (FMouseActions->DisjunctRowSelect() && FDragDropSettings->OleDropSource) {
            const bool ctrl = ui::GetKeyState(ui::VK_CONTROL) < 0;
            if (!ctrl) ClearRowSelectFlags();
            if (ctrl || FMouseActions->DisjunctRowSelectNoCtrl) {
                SetRowSelect(arow, !GetRowSelect(arow));
                if (OnMouseUp) OnMouseUp(this, ui::mbLeft, ui::ssCtrl, x, y);
                return;
            }
        }
        // A merged block is selected by its base cell, as the press took it (the release may lie
        // over a cell the block covers); a base the grid has scrolled away comes into view, as it
        // does for a press: typing goes there.
        const ui::TRect block = DisplayedBlock(acol, arow);
        const bool rowSelect = Options() & ui::goRowSelect;
        if (rowSelect)
            SetSelection({FixedCols(), block.Top, ColCount() - 1, block.Top});
        else
            SetSelection({block.Left, block.Top, block.Left, block.Top});
        ShowBlockBase(rowSelect ? LeftCol() : block.Left, block.Top);
    }

    // 15. Disjunct row selection takes the selection's rows.
    bool rowDeselected = false;
    if (FMouseActions->DisjunctRowSelect()) {
        if (!validCell) {
            SelectionToRowSelect(false);
        } else if (!(IsNode(arow) && acol == 0)) {
            if (!(acol == 0 && FMouseActions->HotmailRowSelect())) SelectionToRowSelect(false);
            if (arow >= FixedRows() && FDeselectState) {
                SetRowSelect(FMouseActions->RowSelectPersistent ? RealRowIndex(arow) : arow, false);
                rowDeselected = true;
            }
            if (FMouseActions->HotmailRowSelect()) RepaintCell(0, 0);
        }
        FDeselectState = false;
    }

    // 16. A click on an expanded node row takes its group along.
    if (validCell && acol > 0 && IsNode(arow) && FGrouping->AutoSelectGroup && GetNodeState(arow)) {
        const int span = GetNodeSpan(arow);
        if (FMouseActions->DisjunctRowSelect()) {
            for (int r = arow + 1; r <= arow + span - 1 && r < RowCount(); ++r)
                SetRowSelect(RealRowIndex(r), true);
        } else {
            SetSelection({FixedCols(), arow, ColCount() - 1, std::min(RowCount() - 1, arow + span - 1)});
        }
    }

    // 17. Disjunct column selection.
    if (FMouseActions->DisjunctColSelect()) {
        SelectionToColSelect(false);
        if (FDeselectState && acol >= FixedCols() && acol <= ColCount() - FFixedRightCols - 1)
            SetColSelect(acol, false);
        FDeselectState = false;
    }

    // 18. The end of an enhanced move.
    bool moveEnded = false;
    if (moveEnd) {
        if (FMoveButton) {
            FMoveButton->SetEnabled(false);
            FMoveButton->Hide();
        }
        delete FMoveForm;
        FMoveForm = nullptr;
        EndBlockFocus();
        const bool dropped = cursor != ui::crNoDrop;
        ui::SetScreenCursor(ui::crDefault);
        if (dropped) {
            if (GridState() == ui::gsColMoving && Movecell >= 0 && acol >= FixedCols() && acol != Movecell)
                MoveColumn(Movecell, acol);
            else if (GridState() == ui::gsRowMoving && Movecell >= 0 && arow >= FixedRows() &&
                     arow != Movecell)
                MoveRow(Movecell, arow);
        } else if (GridState() == ui::gsColMoving) {
            RepaintRow(0);
        } else {
            Invalidate();
        }
        ui::KillTimer(this, kFrameworkMoveTimer);
        FGridState = ui::gsNormal;
        GiveBackMoveFocus();
        moveEnded = true;
    }

    // 13 and 19. The framework's release (its selecting state ends with its own click step).
    TBaseGrid::WMLButtonUp(m);

    // 20.
    if (validCell && (acol < FixedCols() || arow < FixedRows()) && !sizingClick && OnFixedCellClick)
        OnFixedCellClick(this, acol, arow);

    // 21.
    if (rowDeselected) FSelectionChanged = false;
    if (GridState() == ui::gsSelecting) FGridState = ui::gsNormal;

    // 22. A fill drag: the block copied at the press fills the grown selection.
    if (FMouseResize) {
        const ui::TGridRect now = GetSelection();
        if (OnSelectionResize) OnSelectionResize(this, FDropSelection, now);
        if (FEditDisable) PasteSelectionFromClipboard();
        FMouseResize = false;
        FEditDisable = false;
        if (OnSelectionResized) OnSelectionResized(this, FDropSelection, GetSelection());
    }

    // 23.
    if (ColMoveFlg || ColSizeFlg || !validCell) return;

    // 24.
    const int realCol = DisplToRealCol(acol);
    if (HasCheckBox(realCol, arow) && OnCheckBoxMouseUp) {
        bool state = false;
        GetCheckBoxState(realCol, arow, state);
        OnCheckBoxMouseUp(this, realCol, arow, state);
    } else if (IsRadio(realCol, arow) && OnRadioMouseUp) {
        int index = -1;
        GetRadioIdx(realCol, arow, index);
        OnRadioMouseUp(this, realCol, arow, index);
    }

    // 25.
    if (acol < FixedCols() && arow < FixedRows() && !FSortSettings->FixedCols) return;

    SortOnHeaderClick(acol, arow, x, y, moveEnded);
}

void ZOzeVuzuroVize::SortOnHeaderClick(int acol, int arow, int x, int y, bool moveEnded) {
    // A border double-click auto-sized a column; its release sorts nothing.
    if (FDblClk) {
        FDblClk = false;
        return;
    }
    const ui::TRect r = CellRect(acol, arow);
    if (arow < FixedRows() && (Options() & ui::goColSizing) &&
        (std::abs(x - r.Left) <= 3 || std::abs(x - r.Right) <= 3))
        return;
    int pcol = -1, prow = -1;
    MouseToCell(Clickposx, Clickposy, pcol, prow);
    const int realCol = DisplToRealCol(acol);
    // The last 16 pixels of a header hold its drop-down or filter button.
    if (x > r.Right - 16) {
        if (FControlLook->FixedDropDownButton) {
            bool allow = true;
            CanShowFixedDropDown(realCol, allow);
            if (allow) return;
        }
        if (GetColumnFilter(realCol, true)) return;
    }

    TSortSettings& ss = *FSortSettings;
    const bool header =
        arow == ss.Row() && prow == ss.Row() && FixedRows() > 0 && !IsInCheckBox(acol, arow, x, y);
    if (!header) return;
    bool doSort = true;
    if (ss.Show() && RowCount() > 2 && !moveEnded) {
        if (IsIgnoredColumn(realCol)) doSort = false;
        CanSort(realCol, doSort);
    }
    if (!(ss.Show() && RowCount() > 2 && !moveEnded)) return;
    if (!doSort) {
        RepaintCell(acol, ss.Row());
        return;
    }

    HideInplaceEdit();
    if (RowCount() != FSortRowXRef->Count()) InitSortXRef();
    if (ss.AutoColumnMerge) SplitAllColumnCells();
    const std::uint32_t start = ui::GetTickCount();
    const bool keepLeft = FNavigation->KeepHorizScroll && (Options() & ui::goRowSelect);
    const int left = LeftCol();
    // The update block closes and LeftCol comes back also when a sort raises.
    struct TSortBlock {
        ZOzeVuzuroVize& g;
        bool keep;
        int left;
        ~TSortBlock() {
            if (keep) {
                g.SetLeftCol(left);
                g.EndUpdate();
            }
        }
    };
    // The header's new sort and the rows' new order are one step of a linked undo store, which
    // takes the sort shown before the click as what undo gives back.
    std::optional<TRowOrderStep> step;
    step.emplace(*this);
    if (keepLeft) BeginUpdate();
    {
        TSortBlock block{*this, keepLeft, left};
        const bool nodes = FNumNodes > 0;
        if (ss.IndexShow) {
            const int key = ss.IndexSortKey == ikCtrl ? ui::VK_CONTROL : ui::VK_SHIFT;
            const bool keyDown = ui::GetKeyState(key) < 0;
            const bool ascending = ss.InitSortDirection == sdAscending;
            TSortIndexList& list = *FSortIndexes;
            if (keyDown) {
                if (list.FindIndex(realCol) < 0)
                    list.AddIndex(realCol, ascending);
                else
                    list.ToggleIndex(realCol);
            } else if (list.Count() == 1 && list.GetSortColumns(0) == realCol) {
                list.ToggleIndex(realCol);
            } else {
                list.Clear();
                list.AddIndex(realCol, ascending);
            }
            if (nodes)
                QSortGroupIndexed();
            else
                QSortIndexed();
            ss.Column = list.Count() > 0 ? list.GetSortColumns(0) : -1;
        } else {
            bool undo = false;
            if (ss.Column == realCol) {
                undo = ss.Direction != ss.InitSortDirection && ss.UndoSort;
                ss.ToggleDirection();
            } else {
                ss.Direction = ss.InitSortDirection;
                ss.Column = realCol;
            }
            if (nodes) {
                QSortGroup();
            } else if (undo) {
                QUnSort();
                ss.Column = -1;
            } else {
                QSort();
            }
        }
    }
    SortTime = ui::GetTickCount() - start;
    if (ss.AutoColumnMerge) MergeListedColumns();
    if (FNumCellControls > 0) CellControlsUpdate(true);
    step.reset();  // what the application does on the click is no part of the sort's step
    ClickSort(ss.Column);
}

// ---- column and row moves ----------------------------------------------------------------------

void ZOzeVuzuroVize::ColumnMovedFollowers(int fromIndex, int toIndex, int realFrom, int realTo) {
    ColMoveFlg = true;
    TSortSettings& ss = *FSortSettings;
    ss.Column = FollowMove(ss.Column, realFrom, realTo);
    if (ss.IndexShow) {
        TSortIndexList& list = *FSortIndexes;
        for (int i = 0; i < list.Count(); ++i) {
            const int entry = list.Items(i);
            const int col = entry & 0xFFFF;
            const int moved = FollowMove(col, realFrom, realTo);
            if (moved != col) list.SetInteger(i, (entry & ~0xFFFF) | moved);
        }
    }
    const int col = FollowMove(FCurrent.X, fromIndex, toIndex);
    if (col != FCurrent.X) {
        FCurrent.X = col;
        FAnchor.X = FollowMove(FAnchor.X, fromIndex, toIndex);
    }
    if (FFloatingFooter->Visible()) FFloatingFooter->Invalidate();
    auto* partner = dynamic_cast<ZOzeVuzuroVize*>(FSyncGrid->Grid());
    if (partner && partner != this && FSyncGrid->MoveColumn && !FSyncMoving && !partner->FSyncMoving &&
        fromIndex < partner->ColCount() && toIndex < partner->ColCount()) {
        TValueScope<bool> guard(partner->FSyncMoving, true);
        TValueScope<bool> own(FSyncMoving, true);
        partner->MoveColumn(fromIndex, toIndex);
    }
}

void ZOzeVuzuroVize::RowMoved(int fromIndex, int toIndex) {
    // The floating footer's fixed last row stays last.
    if (FFloatingFooter->Visible() && FFloatingFooter->FooterStyle() == fsFixedLastRow &&
        toIndex == RowCount() - 1)
        return;
    {
        TValueScope<ui::TGridRowColumnEvent> detached(OnRowMoved, nullptr);
        TBaseGrid::RowMoved(fromIndex, toIndex);
    }
    ColMoveFlg = true;
    if (OnRowMoved) OnRowMoved(this, fromIndex, toIndex);
    auto* partner = dynamic_cast<ZOzeVuzuroVize*>(FSyncGrid->Grid());
    if (partner && partner != this && FSyncGrid->MoveRow && !FSyncMoving && !partner->FSyncMoving &&
        fromIndex < partner->RowCount() && toIndex < partner->RowCount()) {
        TValueScope<bool> guard(partner->FSyncMoving, true);
        TValueScope<bool> own(FSyncMoving, true);
        partner->MoveRow(fromIndex, toIndex);
    }
}

}  // namespace grid
