// The grid's left button press: one press tested against the targets in their fixed order (the
// selection's fill handle, touch scrolling, the veto, cell-selector mode, fixed-cell sizing,
// pushed fixed cells, nodes, radio groups, ratings, cell buttons, anchors and HTML form controls,
// header selection, check boxes, edit buttons and direct editing) before the framework's press.
// The first target that applies takes the press; the release, the move step and the mouse-down
// and mouse-up overrides read the pointer state it leaves.
#include <QPoint>

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "grid/core/floating_footer.h"
#include "grid/core/look_settings.h"
#include "grid/core/navigation_settings.h"
#include "grid/core/small_settings.h"
#include "grid/core/string_grid.h"
#include "grid/editing/inplace_edit.h"
#include "grid/editing/key_state.h"
#include "grid/editing/scope_guard.h"
#include "grid/support/cell_text.h"
#include "grid/support/html_render.h"
#include "grid/support/html_text.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/graphics.h"
#include "platform/ui/keys.h"
#include "platform/ui/messages.h"
#include "platform/ui/screen.h"
#include "platform/ui/timers.h"
#include "platform/ui/window_messages.h"

namespace grid {

namespace {

// The one modifier the press's events carry: Alt, else Shift, else Ctrl.
ui::TShiftState PressShiftState() {
    if (KeyHeld(ui::VK_MENU)) return ui::ssAlt;
    if (KeyHeld(ui::VK_SHIFT)) return ui::ssShift;
    if (KeyHeld(ui::VK_CONTROL)) return ui::ssCtrl;
    return 0;
}

constexpr int kBorderZone = 3;
constexpr int kRateStep = 9;

}  // namespace

void ZOzeVuzuroVize::ShowBlockBase(int col, int row) {
    if (col < LeftCol()) SetLeftCol(col);
    if (row < TopRow()) SetTopRow(row);
}

ui::TPoint ZOzeVuzuroVize::BlockBasePressPoint(int col, int row) {
    ShowBlockBase(col, row);
    const ui::TRect r = CellRect(col, row);
    return {std::min(r.Left + 2, ClientWidth() - 1), std::min(r.Top + 2, ClientHeight() - 1)};
}

void ZOzeVuzuroVize::WMLButtonDown(ui::TMessage& m) {
    int x = ui::XFromLParam(m.LParam);
    int y = ui::YFromLParam(m.LParam);
    const ui::TShiftState shift = PressShiftState();
    auto mouseDownEvent = [&] {
        if (OnMouseDown) OnMouseDown(this, ui::mbLeft, shift, x, y);
    };
    auto focusGrid = [this] {
        if (CanFocus()) SetFocus();
    };

    FDoOnClick = true;
    FMouseDownMove = true;
    FMouseKeepDown = true;
    FSpinUpClick = false;
    FSpinDnClick = false;
    FOrigSelection = GetSelection();

    int ACol = -1, ARow = -1;
    MouseToCell(x, y, ACol, ARow);

    // The fill handle of the selection.
    if (SelectionResizer() && SelectionRectangle() && PressSelectionResizer(m, false)) return;

    // The veto, asked before touch scrolling and the range-edit switch: a refused press changes
    // nothing.
    bool allow = true;
    if (OnCanClickCell) OnCanClickCell(this, ARow, ACol, allow);
    if (!allow) return;

    // Touch scrolling, unless the press is on the current cell.
    if (MouseActions().TouchScroll && !EditorMode() && !(ACol == Col() && ARow == Row())) {
        if (ARow >= FixedRows()) {
            ClickCell(ARow, ACol);
            FTimeStart = ui::GetTickCount();
            ptdown = {x, y};
            FTopDown = TopRow();
            FLeftRight = LeftCol();
            FScrollStart = true;
            FScrollSteps = 0;
            SetMouseCapture(true);
            m.Result = 1;
            return;
        }
    }

    // A range-select-and-edit press outside the selection starts a range, not an edit.
    const ui::TGridRect sel = GetSelection();
    const bool insideSelection =
        ACol >= sel.Left && ACol <= sel.Right && ARow >= sel.Top && ARow <= sel.Bottom;
    if ((Options() & ui::goEditing) && MouseActions().RangeSelectAndEdit && !insideSelection)
        SetOptions(Options() & ~ui::goEditing);

    if (FCellSelectorMode) {
        CellSelectorClick();
        return;
    }

    // The hover step found the pointer on the fill handle.
    if (FMouseSelectMode == msResize && PressSelectionResizer(m, true)) return;

    // A plain press starts a new set of cells selected one by one.
    if (MouseActions().DisjunctCellSelect() && !KeyHeld(ui::VK_CONTROL) && ACol >= FixedCols() &&
        ARow >= FixedRows()) {
        FSelectedCells.clear();
        Invalidate();
    }

    // The pointer state every press starts from.
    SearchInc.clear();
    Movecell = -1;
    FPushedCellButton = {-1, -1};
    FSelectionClick = false;
    FOldTopRow = TopRow();
    FOldKeepLeftCol = LeftCol();
    {
        int c = -1, r = -1;
        MouseToCell(ARow == 0 ? x - 5 : x, y, c, r);
        Colclicked = c;
        MouseToCell(x, ACol == 0 ? y - 4 : y, c, r);
        Rowclicked = r;
        Colclickedsize = Colclicked >= 0 ? ColWidths(Colclicked) : 0;
        Rowclickedsize = Rowclicked >= 0 ? RowHeights(Rowclicked) : 0;
    }
    Clickposx = x;
    Clickposy = y;
    // The hover highlight of a fixed cell is repainted (pressed); the hover state stays, the
    // sizing step below reads it.
    if (Look() == glListView && FHoverFixedX >= 0 && FHoverFixedY >= 0 &&
        (FHoverFixedX < FixedCols() || FHoverFixedY < FixedRows()))
        RepaintCell(FHoverFixedX, FHoverFixedY);

    // Outside the cells the press only closes the editor.
    if (ACol < 0 || ARow < 0) {
        HideInplaceEdit();
        if (!FixedRowAlways()) PlainFrameworkPress(m);
        return;
    }

    // The base cell of a merged block.
    {
        const ui::TPoint base = BaseCell(RealColIndex(ACol), ARow);
        ACol = DisplColIndex(base.X);
        ARow = base.Y;
    }
    const int realCol = RealColIndex(ACol);
    ui::TRect R = CellRect(ACol, ARow);
    LButFlg = MouseActions().CaretPositioning;

    // The hover step found a fixed column's or row's border.
    if (FSizeFixed || FSizeFixedR) {
        PressFixedSizing(x, y);
        return;
    }

    // F: a fixed row or column; G: a footer row or right fixed column.
    const bool F = ARow < FixedRows() || ACol < FixedCols();
    const bool fixed = IsFixed(ACol, ARow);
    if (F || fixed) HideInplaceEdit();
    const bool G = fixed && !F;

    // A fixed cell drawn as a button.
    const ui::TGridOptions options = Options();
    if ((F || G) && FixedAsButtons && (options & ui::goFixedVertLine) && (options & ui::goFixedHorzLine) &&
        !(ACol == 0 && IsNode(ARow) && IsInNodeGlyph(ARow, x - R.Left))) {
        FPushedFixedCell = R;
        FPushedCellButton = {ACol, ARow};
        FFixedCellPushed = true;
        ui::TRect edge = R;
        Canvas().DrawEdge(edge, ui::BDR_SUNKENINNER, ui::BF_BOTTOM | ui::BF_RIGHT);
        edge = R;
        Canvas().DrawEdge(edge, ui::BDR_SUNKENINNER, ui::BF_TOP | ui::BF_LEFT);
    }

    // Targets of valid cells outside design time.
    if (!IsDesigning()) {
        TEditorType editor = DefaultEditor;
        GetEditorType(realCol, ARow, editor);
        // The always-visible spin buttons.
        if (ControlLook().SpinButtonsAlwaysVisible() && HasSpinEdit(realCol, ARow, editor) &&
            x > R.Right - 18) {
            if (y > (R.Top + R.Bottom) / 2)
                FSpinDnClick = true;
            else
                FSpinUpClick = true;
        }
        // The header's node glyph expands or contracts everything.
        if (ARow < FixedRows() && ACol == 0 && IsNode(ARow) && IsInNodeGlyph(ARow, x - R.Left) &&
            MouseActions().NodeAllExpandContract) {
            const bool contracted = GetNodeState(ARow);
            if (contracted)
                ExpandAll();
            else
                ContractAll();
            SetNodeState(ARow, !contracted);
        }
        // A node glyph of a data row.
        if (ARow >= FixedRows() && ACol == 0 && IsNode(ARow) && IsInNodeGlyph(ARow, x - R.Left)) {
            mouseDownEvent();
            ClickCell(ARow, ACol);
            const int real = DisplToRealRow(ARow);
            bool allowNode = true;
            if (!GetNodeState(ARow)) {
                if (OnBeforeContractNode) OnBeforeContractNode(this, ARow, real, allowNode);
                if (allowNode) {
                    ContractNode(real);
                    if (OnContractNode) OnContractNode(this, ARow, real);
                }
            } else {
                if (OnBeforeExpandNode) OnBeforeExpandNode(this, ARow, real, allowNode);
                if (allowNode) {
                    ExpandNode(real);
                    if (OnExpandNode) OnExpandNode(this, ARow, real);
                }
            }
            if (MouseActions().MoveRowOnNodeClick && ARow < RowCount()) SetRow(ARow);
            return;
        }
        // A radio group.
        if (IsRadio(realCol, ARow)) {
            bool editable = (options & ui::goEditing) != 0;
            CanEditCell(realCol, ARow, editable);
            if (editable || ControlLook().RadioAlwaysActive) {
                HideInplaceEdit();
                PressRadioGroup(ACol, ARow, x - R.Left, y - R.Top);
                focusGrid();
                return;
            }
        }
        // Column 0 of a tree.
        if (ACol == 0 && ARow >= FixedRows() && HasNodes() && MouseActions().RowSelect &&
            !(options & ui::goRowSizing) && !HasButton(realCol, ARow) && !HasRating(realCol, ARow)) {
            mouseDownEvent();
            ClickCell(ARow, ACol);
            return;
        }
        // A press inside the selection that may start a drag of it.
        if (IsSelected(ACol, ARow) || (ARow < FixedRows() && !EnhRowColMove)) {
            const bool headerSelect =
                (MouseActions().ColSelect || MouseActions().AllSelect) && ARow < FixedRows();
            if (!(options & ui::goEditing) && !HasButton(realCol, ARow) && !HasCheckBox(realCol, ARow) &&
                DragDropSettings().OleDropSource && !headerSelect && ACol >= FixedCols() &&
                (!(options & ui::goColSizing) || (x > R.Left + kBorderZone && x < R.Right - kBorderZone))) {
                focusGrid();
                mouseDownEvent();
                FSelectionClick = true;
                ClickCell(ARow, ACol);
                return;
            }
        }
    }

    // A rating.
    if (HasRating(realCol, ARow)) {
        bool editable = (options & ui::goEditing) != 0;
        CanEditCell(realCol, ARow, editable);
        if (editable) {
            HideInplaceEdit();
            double rate = ((x - R.Left) / kRateStep) / 2.0;
            if (RatingChange(realCol, ARow, rate)) {
                SetFloats(realCol, ARow, rate);
                RepaintCell(ACol, ARow);
            }
            return;
        }
    }

    // Cell buttons and expand buttons.
    const bool button = HasButton(realCol, ARow);
    const bool expand = !button && HasExpand(realCol, ARow);
    if (button || expand) {
        HideInplaceEdit();
        if (!F) {
            TValueScope<bool> force(FForceSel, true);
            SelectCell(ACol, ARow);
        }
        const ui::TRect b = button ? GetCellButtonRect(ACol, ARow) : GetExpandButtonRect(realCol, ARow);
        if (b.Contains({x, y})) {
            PushButton(ACol, ARow, true);
            FPushedCellButton = {ACol, ARow};
            if (expand) ClickCell(ARow, ACol);
            SetMouseCapture(true);
            if (button) ClickCell(ARow, ACol);
            return;
        }
    }

    // C: an always-visible combo button on a data cell.
    TEditorType editor = DefaultEditor;
    GetEditorType(realCol, ARow, editor);
    const bool C = ACol >= FixedCols() && ARow >= FixedRows() && ControlLook().DropDownAlwaysVisible() &&
                   HasComboBox(realCol, ARow, editor);

    // A merged cell takes the press inside its base cell, which comes into view first where the
    // grid scrolled it away: its rectangle would lie outside the scrolled area, where the
    // framework's press finds no cell (or a fixed one) and leaves the current cell out of sight.
    if (!F && IsMergedCell(realCol, ARow) && !OnMouseDown && !C) {
        const ui::TPoint p = BlockBasePressPoint(ACol, ARow);
        // This is where the press keeps the grid while the button is down.
        FOldKeepLeftCol = LeftCol();
        R = CellRect(ACol, ARow);
        x = p.X;
        y = p.Y;
        m.LParam = ui::MakeLParam(x, y);
    }

    // Beyond the counts only the framework's press.
    if (ACol >= ColCount() || ARow >= RowCount()) {
        PlainFrameworkPress(m);
        return;
    }

    // The press against the clicked cell's right and bottom edges.
    Clickposdx = Colclicked >= 0 ? x - (ColumnLeft(Colclicked) + ColWidths(Colclicked)) : 0;
    Clickposdy = Rowclicked >= 0 ? y - (RowTop(Rowclicked) + RowHeights(Rowclicked)) : 0;

    // Disjunct rows.
    TMouseActions& ma = MouseActions();
    if (ma.DisjunctRowSelect() && ARow >= FixedRows() &&
        (ACol >= FixedCols() || !(ma.HotmailRowSelect() || ma.RowSelect))) {
        if (shift == ui::ssShift) {
            PlainFrameworkPress(m);
            ui::TGridRect r{ACol, ARow, FOrigSelection.Left, FOrigSelection.Top};
            SetSelection(r);
            return;
        }
        const int flagRow = ma.RowSelectPersistent ? DisplToRealRow(ARow) : ARow;
        if ((shift == ui::ssCtrl || ma.DisjunctRowSelectNoCtrl) && GetRowSelect(flagRow)) {
            FDeselectState = true;
        } else {
            FMouseDown = true;
            if (shift != ui::ssAlt) ClearRowSelect();
        }
    }
    // Disjunct columns.
    if (ma.DisjunctColSelect() && ACol >= FixedCols()) {
        if (shift == ui::ssCtrl && GetColSelect(ACol)) {
            FDeselectState = true;
        } else {
            FMouseDown = true;
            ClearColSelect();
        }
    }

    // Anchors and HTML form controls.
    if (PressAnchor(ACol, ARow, R, x, y)) return;

    // No move yet.
    Movecell = -1;

    // Header selection.
    if (PressHeaderSelection(ACol, ARow, shift)) return;

    // What a move would drag.
    if (ARow < FixedRows() && ACol >= FixedCols()) Movecell = ACol;
    if (ACol < FixedCols() && ARow >= FixedRows()) Movecell = ARow;
    MoveOfsX = x - R.Left;
    MoveOfsY = y - R.Top;

    // E: the cell may be edited.
    bool E = (options & ui::goEditing) || ma.RangeSelectAndEdit;
    CanEditCell(realCol, ARow, E);

    // Check boxes and radio buttons.
    if ((HasCheckBox(realCol, ARow) || HasRadioButton(realCol, ARow)) &&
        (E || ControlLook().CheckAlwaysActive || (ACol == 0 && ma.HotmailRowSelect())) &&
        IsInCheckBox(realCol, ARow, x, y)) {
        PressCheckBox(ACol, ARow, shift, x, y);
        return;
    }

    const bool dataCell = ACol >= FixedCols() && ARow >= FixedRows();
    // The always-visible edit button.
    if (ControlLook().DropDownAlwaysVisible() && dataCell && HasEditBtn(realCol, ARow, editor) &&
        x >= R.Right - 18 && x <= R.Right - 2) {
        HideInplaceEdit();
        SetCol(ACol);
        SetRow(ARow);
        ShowInplaceEdit();
        if (OnEllipsClick) {
            QString s = GetCellEx(realCol, ARow);
            const QString before = s;
            OnEllipsClick(this, realCol, ARow, s);
            ui::TInplaceEdit* ed = InplaceEditor();
            if (ed && EditorMode() && ed->Visible()) {
                if (s != ed->Text()) ed->SetText(s);
            } else if (s != before) {
                SetCellEx(realCol, ARow, s);
            }
        }
    }

    // Direct edit: the cell is edited fresh.
    if (dataCell && (E || (ma.EditOnDblClickOnly() && C)) &&
        (ma.DirectEdit || (ControlLook().DropDownAlwaysVisible() && C))) {
        if (ma.EditOnDblClickOnly() && C) FEditActive = false;
        HideInplaceEdit();
        focusGrid();
    }

    // S: the press is on the one selected cell; otherwise range-select-and-edit starts a range.
    const ui::TGridRect now = GetSelection();
    const bool S =
        R.Contains({x, y}) && now.Left == ACol && now.Right == ACol && now.Top == ARow && now.Bottom == ARow;
    bool rangeStart = false;
    if (!S && ma.RangeSelectAndEdit && !F && !E) {
        SetOptions(Options() & ~ui::goEditing);
        rangeStart = true;
    }

    // An inner fixed cell (footer rows, right fixed columns).
    if (G) {
        const bool footerRow = FloatingFooter().Visible() &&
                               FloatingFooter().FooterStyle() == fsFixedLastRow && ARow == RowCount() - 1;
        if (!footerRow) ClickCell(ARow, ACol);
        return;
    }

    // The framework's press.
    FrameworkPress(m, ACol, ARow, E, C, S, rangeStart);
}

bool ZOzeVuzuroVize::PressSelectionResizer(ui::TMessage& m, bool fromHover) {
    const int x = ui::XFromLParam(m.LParam), y = ui::YFromLParam(m.LParam);
    const ui::TGridRect s = GetSelection();
    const ui::TRect corner = CellRect(s.Right, s.Bottom);
    if (!fromHover) {
        const ui::TRect handle{corner.Right - 6, corner.Bottom - 6, corner.Right, corner.Bottom};
        if (!handle.Contains({x, y})) return false;
    }
    FGridState = ui::gsSelecting;
    FDropSelection = s;
    CopySelectionToClipboard();
    FMouseResize = true;
    const int col = Col(), row = Row();
    if (fromHover || !((Options() & ui::goEditing) || MouseActions().RangeSelectAndEdit)) {
        TBaseGrid::WMLButtonDown(m);
        FGridState = ui::gsSelecting;
    }
    TBaseGrid::SetSelection(s);
    if (Col() != col) TBaseGrid::SetCol(col);
    if (Row() != row) TBaseGrid::SetRow(row);
    TBaseGrid::SetSelection(s);
    Perform(ui::WM_MOUSEMOVE, 0, m.LParam);
    if (!fromHover) m.Result = 1;
    return true;
}

void ZOzeVuzuroVize::PressFixedSizing(int x, int y) {
    auto borderIndex = [](int count, auto size, int pos) {
        int edge = 0;
        for (int i = 0; i < count; ++i) {
            edge += size(i) + 1;
            if (std::abs(pos - edge) <= 2) return i;
        }
        return -1;
    };
    if (FSizeFixed) {
        FSizingFixed = true;
        FSizeFixedX = x;
        DrawColSizingLine(x);
        if (FixedCols() > 0 && !IsDesigning())
            FSizingFixedCol = borderIndex(
                FixedCols(), [this](int i) { return ColWidths(i); }, x);
    } else {
        FSizingFixedR = true;
        FSizeFixedY = y;
        DrawRowSizingLine(y);
        if (FixedRows() > 0 && !IsDesigning())
            FSizingFixedRow = borderIndex(
                FixedRows(), [this](int i) { return RowHeights(i); }, y);
    }
}

void ZOzeVuzuroVize::PressRadioGroup(int col, int row, int x, int y) {
    const int realCol = RealColIndex(col);
    const QStringList* items = GetRadioStrings(realCol, row);
    const TCellGraphic* g = GetCellGraphic(realCol, row);
    if (!items || !g) return;
    ui::TMeasuringCanvas canvas;
    ui::TGridDrawState state = 0;
    GetFontProperties(col, realCol, row, state, canvas.Font, canvas.Brush);
    if (row >= FixedRows() && col >= FixedCols()) MoveColRow(col, row, true, true);
    const int unit = ControlLook().ControlStyle() >= csWinXP ? 16 : ControlLook().RadioSize();
    const bool horizontal = g->CellBoolean();
    int start = 0;
    for (int i = 0; i < items->size(); ++i) {
        const int end = horizontal ? start + canvas.TextWidth(items->at(i)) + unit
                                   : start + std::max(unit, canvas.TextHeight(QStringLiteral("gh")));
        const int pos = horizontal ? x : y;
        if (pos > start && pos < end) {
            int index = 0;
            if (GetRadioIdx(realCol, row, index)) {
                SetCellEx(realCol, row, items->at(i));
                SetRadioIdx(realCol, row, i);
                if (OnRadioClick) OnRadioClick(this, realCol, row, i);
            }
            return;
        }
        start = end;
    }
}

bool ZOzeVuzuroVize::PressAnchor(int col, int row, const ui::TRect& r, int x, int y) {
    const int realCol = RealColIndex(col);
    QString text = GetCellEx(realCol, row);
    const bool html = CellTextKind(text, EnableHTML) == ctkHTML;
    if (!URLShow() && !html) return false;

    QString anchor, ctrlID, ctrlType, ctrlValue;
    ui::TRect ctrlRect;
    if (html) {
        ui::TRect area = r;
        if (HasScrollBar(realCol, row)) {
            area.Right -= ui::GetSystemMetrics(ui::SM_CXVSCROLL);
            area.Bottom += GetScrollPosition(realCol, row);
        }
        area.Left += 1 + XYOffset.X;
        area.Top += 1 + XYOffset.Y;
        area.Right -= XYOffset.X;
        if (HasCheckBox(realCol, row)) area.Left += ControlLook().CheckSize();
        ui::TMeasuringCanvas canvas;
        ui::TGridDrawState state = 0;
        GetFontProperties(col, realCol, row, state, canvas.Font, canvas.Brush);
        THTMLRenderParams p;
        p.Rect = area;
        p.XPos = x;
        p.YPos = y;
        p.CheckHotSpot = true;
        p.WordWrap = !EnhTextSize;
        p.ImageCache = FImageCache.get();
        p.PictureContainer = PictureContainer();
        p.Images = GetCellImageList();
        if (RenderHTMLText(canvas, text, p)) {
            anchor = p.AnchorVal;
            ctrlID = p.ControlID;
            ctrlType = p.ControlType.toUpper();
            ctrlValue = p.ControlValue;
            ctrlRect = p.ControlRect;
        }
    } else if (HasURLPrefix(text)) {
        anchor = text;
    }

    if (anchor.isEmpty() && ctrlType.isEmpty()) {
        if (html && text.contains(QStringLiteral("<CONTROL"), Qt::CaseInsensitive)) {
            ClickCell(row, col);
            HideInplaceEdit();
            SetSelection(ui::TGridRect{col, row, col, row});
            return true;
        }
        return false;
    }

    bool editable = ((Options() & ui::goEditing) || FEditDisable) && !GetReadOnly(realCol, row);
    FCtrlDownId = ctrlID;
    if (!ctrlID.isEmpty()) QueryCanEditCell(realCol, row, editable);

    if (!ctrlType.isEmpty()) {
        // A form control is worked, never followed as an address.
        if (!editable) return true;
        if (FCtrlEditing) ReadCellControl();
        if (ctrlType == QLatin1String("BUTTON")) {
            FCtrlXY = {col, row};
            FCtrlDown = true;
            RepaintCell(col, row);
        } else if (ctrlType == QLatin1String("CHECK")) {
            ctrlValue = ctrlValue.toUpper() == QLatin1String("TRUE") ? QStringLiteral("FALSE")
                                                                     : QStringLiteral("TRUE");
            SetHTMLControlValue(text, ctrlID, ctrlValue);
            SetCellEx(realCol, row, text);
        } else if (ctrlType == QLatin1String("RADIO")) {
            ClearHTMLRadioControls(text);
            ctrlValue = QStringLiteral("TRUE");
            SetHTMLControlValue(text, ctrlID, ctrlValue);
            SetCellEx(realCol, row, text);
        }
        if (OnControlClick) OnControlClick(this, row, col, ctrlID, ctrlType, ctrlValue);
        ShowCellControl(text, ctrlType, row, realCol, col, ctrlRect, ctrlValue, ctrlID);
        return true;
    }

    bool autoHandle = true;
    if (OnAnchorClick) OnAnchorClick(this, row, col, anchor, autoHandle);
    if (!autoHandle) return true;
    const int jump = anchor.toUpper().indexOf(QLatin1String("CELL://"));
    if (jump >= 0) {
        QPoint target;
        // A reference outside the grid's data cells goes nowhere.
        if (ParseR1C1Reference(anchor.mid(jump + 7), target) && target.y() >= FixedRows() &&
            target.y() < RowCount() && target.x() >= FixedCols() && target.x() < ColCount()) {
            // Centred first: once the move has scrolled it into view it would not be.
            ScrollInView(target.x(), target.y(), spMiddle);
            SetRow(target.y());
            SetCol(target.x());
        }
        return true;
    }
    // A script address is never handed to the desktop, however its characters are written.
    if (!IsScriptAddress(anchor)) ui::Dialogs().OpenAddress(anchor);
    return true;
}

bool ZOzeVuzuroVize::PressHeaderSelection(int col, int row, ui::TShiftState shift) {
    TMouseActions& ma = MouseActions();
    auto focusGrid = [this] {
        if (CanFocus()) SetFocus();
    };
    auto repaintActiveHeaders = [this] {
        if (!ActiveCellShow) return;
        if (FixedCols() > 0) RepaintCol(FixedCols() - 1);
        if (FixedRows() > 0) RepaintRow(FixedRows() - 1);
    };
    const bool rangeSelect = (Options() & ui::goRangeSelect) != 0;
    // The corner selects all.
    if (col < FixedCols() && row < FixedRows() && ma.AllSelect && rangeSelect && FMouseSelectMode == msAll) {
        focusGrid();
        ExportNotification(esExportStart, -1);
        ExportNotification(esExportNewRow, RowCount() - 1);
        ExportNotification(esExportFail, -1);
        HideSelection();
        ui::TGridRect r{FixedCols(), FixedRows(), ColCount() - 1, RowCount() - 1};
        CornerSelectAll(r);
        SetSelection(r);
        FSelHidden = false;
        DoExit();
        repaintActiveHeaders();
        return true;
    }
    // A row header selects its row.
    if (col < FixedCols() && row >= FixedRows() && ma.RowSelect && FMouseSelectMode == msRow) {
        if (EditorMode() || EditActive()) focusGrid();
        if (ma.DisjunctRowSelect() && shift == ui::ssCtrl) {
            const int flagRow = ma.RowSelectPersistent ? DisplToRealRow(row) : row;
            SetRowSelect(flagRow, !GetRowSelect(flagRow));
        } else {
            if (ma.DisjunctRowSelect()) ClearRowSelect();
            const ui::TGridRect old = FOrigSelection;
            HideSelection();
            FSelectedCells.clear();
            ui::TGridRect r{FixedCols(), row, ColCount() - 1, row};
            if (shift == ui::ssShift)
                r = {FixedCols(), std::min(old.Top, row), ColCount() - 1, std::max(old.Top, row)};
            SetSelection(r);
            FSelHidden = false;
            DoExit();
            FMouseSelectStart = row;
        }
        repaintActiveHeaders();
        if (!RowIndicator().Empty()) RepaintCol(0);
        return true;
    }
    // A column header selects its column.
    if (col >= FixedCols() && row < FixedRows() && ma.ColSelect && rangeSelect &&
        FMouseSelectMode == msColumn) {
        focusGrid();
        const ui::TGridRect old = FOrigSelection;
        HideSelection();
        FSelectedCells.clear();
        ui::TGridRect r{col, FixedRows(), col, RowCount() - 1};
        if (shift == ui::ssShift) {
            if (col < old.Left)
                r = {col, FixedRows(), old.Right, RowCount() - 1};
            else
                r = {old.Left, FixedRows(), col, RowCount() - 1};
        }
        SetSelection(r);
        FSelHidden = false;
        DoExit();
        FMouseSelectStart = col;
        repaintActiveHeaders();
        return true;
    }
    return false;
}

void ZOzeVuzuroVize::PressCheckBox(int col, int row, ui::TShiftState shift, int x, int y) {
    TMouseActions& ma = MouseActions();
    const int realCol = RealColIndex(col);
    const int realRow = DisplToRealRow(row);
    const bool bracket = (Options() & ui::goRowSelect) && Navigation().KeepHorizScroll;
    const int leftCol = LeftCol();
    // Row-select grids keep their horizontal position.
    if (bracket) BeginUpdate();
    try {
        HideInplaceEdit();
        if (CanFocus()) SetFocus();
        if (HasRadioButton(realCol, row)) {
            SelectRadioButton(realCol, row, true);
            if (OnRadioButtonClick) OnRadioButtonClick(this, realCol, row);
        } else {
            ToggleCheckCell(realCol, row, true);
        }
        if (ShowModified().Enabled) {
            SetRowModified(row, true);
            RepaintCell(0, row);
        }
        // Hotmail-style row selection by the box of column 0.
        if (col == 0 && ma.HotmailRowSelect()) {
            SetSelection(ui::TGridRect{FixedCols(), row, ColCount() - 1, row});
            SetRowSelect(realRow, !GetRowSelect(realRow));
            if (realRow != row) RepaintCell(0, row);
            if (Row() == row && !GetRowSelect(realRow)) HideSelection();
        }
        bool state = false;
        GetCheckBoxState(realCol, realRow, state);
        if (!Navigation().AlwaysEdit && col >= FixedCols() && row >= FixedRows())
            MoveColRow(col, row, true, true);
        CheckBoxClick(col, row, state);
        if (HideFocusRect) RepaintCell(col, row);
        // A header box checks or unchecks the whole column.
        if (row < FixedRows() && ma.CheckAllCheck) {
            for (int r = FixedRows(); r < RowCount(); ++r) {
                if (ma.HotmailRowSelect())
                    SetRowSelect(DisplToRealRow(r), state);
                else
                    SetCheckBoxState(realCol, DisplToRealRow(r), state);
            }
            Invalidate();
        }
        // The user's mouse event and the grid's click.
        if (OnMouseDown) OnMouseDown(this, ui::mbLeft, shift, x, y);
        Click();
    } catch (...) {
        if (bracket) {
            SetLeftCol(leftCol);
            EndUpdate();
        }
        throw;
    }
    if (bracket) {
        SetLeftCol(leftCol);
        EndUpdate();
    }
}

void ZOzeVuzuroVize::PlainFrameworkPress(ui::TMessage& m) {
    TBaseGrid::WMLButtonDown(m);
    if (LButFlg && NormalEdit() && InplaceEditor() == NormalEdit() && NormalEdit()->Visible())
        NormalEdit()->PlaceCaretAt({ui::XFromLParam(m.LParam), ui::YFromLParam(m.LParam)});
}

void ZOzeVuzuroVize::FrameworkPress(ui::TMessage& m, int col, int row, bool canEdit, bool combo, bool exact,
                                    bool rangeStart) {
    const int x = ui::XFromLParam(m.LParam), y = ui::YFromLParam(m.LParam);
    TMouseActions& ma = MouseActions();
    const int realCol = RealColIndex(col);
    // Where the cell was pressed, before the framework scrolls it.
    const ui::TRect r = CellRect(col, row);
    // A partly shown cell.
    const bool edge = row == TopRow() + VisibleRowCount() || col == LeftCol() + VisibleColCount() ||
                      (col == LeftCol() && LeftCol() > FixedCols());
    // Row-select grids keep their horizontal position.
    const bool bracket = (Options() & ui::goRowSelect) && Navigation().KeepHorizScroll;
    const int leftCol = LeftCol();
    const int topRow = TopRow();
    if (bracket) BeginUpdate();
    try {
        // AlwaysEdit waits while the framework moves the cell.
        std::optional<TValueScope<bool>> alwaysEdit;
        if (!FSelHidden) alwaysEdit.emplace(Navigation().AlwaysEdit, false);
        PlainFrameworkPress(m);
    } catch (...) {
        // LeftCol back and the update block closed, also when the press raised.
        if (bracket) {
            SetLeftCol(leftCol);
            EndUpdate();
        }
        throw;
    }
    // No automatic range scrolling from a partly shown cell.
    if (GridState() == ui::gsSelecting && edge && ma.NoAutoRangeScroll) FGridState = ui::gsNormal;
    // No scrolling to a partly shown row or column.
    if (TopRow() != topRow && ma.NoScrollOnPartialRow) {
        SetTopRow(topRow);
        Perform(ui::WM_LBUTTONUP, 0, m.LParam);
    }
    if (LeftCol() != leftCol && ma.NoScrollOnPartialCol) {
        SetLeftCol(leftCol);
        Perform(ui::WM_LBUTTONUP, 0, m.LParam);
    }
    if (bracket) {
        SetLeftCol(leftCol);
        EndUpdate();
    }
    // A press the framework took on a covered cell (the point stays under the pointer for a
    // mouse-down handler and for an always-visible combo button) still leaves the block's base
    // cell current, brought into view.
    if (IsMergedNonBaseCell(RealColIndex(Col()), Row())) MoveToBaseCell();
    // A press on a header's border sizes the column and clicks nothing.
    const bool onBorder = row < FixedRows() && (Options() & ui::goColSizing) &&
                          (x <= r.Left + kBorderZone || x >= r.Right - kBorderZone);
    if (!onBorder) ClickCell(row, col);
    if (OnCellValidate) {
        FEntered = false;
        StoreOldCell(Col(), Row());
    }
    const bool dataCell = col >= FixedCols() && row >= FixedRows();
    // A merged cell opens its editor.
    if (dataCell && IsMergedCell(realCol, row) && canEdit && (exact || ma.DirectEdit)) ShowInplaceEdit();
    // Direct edit.
    const bool dropDown = ControlLook().DropDownAlwaysVisible();
    if (dataCell && x > r.Left + kBorderZone && x < r.Right - kBorderZone &&
        (canEdit || (ma.EditOnDblClickOnly() && combo)) &&
        (ma.DirectEdit || (dropDown && canEdit && combo)) && !IsControlCell(realCol, row)) {
        if (ma.EditOnDblClickOnly() && combo) {
            SetOptions(Options() | ui::goEditing);
            if (CanFocus()) SetFocus();
        }
        bool allow = true;
        CellChanging(col, row, allow);
        if (allow) {
            const ui::TPoint base = BaseCell(realCol, row);
            const int baseCol = DisplColIndex(base.X);
            SetSelection(ui::TGridRect{baseCol, base.Y, baseCol, base.Y});
            StoreOldCell(baseCol, base.Y);
            ShowEditor();
            if (LButFlg && NormalEdit() && InplaceEditor() == NormalEdit() && NormalEdit()->Visible())
                NormalEdit()->PlaceCaretAt({x, y});
        }
    }
    // The range start marked above.
    if (rangeStart) FGridState = ui::gsSelecting;
}

}  // namespace grid
