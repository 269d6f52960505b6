// The form controls of HTML cells worked in place: the edit laid over an EDIT, PASSWORD or MASK
// control and the combo laid over a COMBO control, the value written back into the cell's CONTROL
// tag when the control is left, and the walk from one control of a cell to the next.
#include "grid/editing/html_controls.h"

#include "grid/core/string_grid.h"
#include "grid/support/html_render.h"
#include "grid/support/html_text.h"
#include "platform/ui/keys.h"
#include "platform/ui/messages.h"

namespace grid {

namespace {

bool IsEditType(const QString& type) {
    return type == QLatin1String("EDIT") || type == QLatin1String("PASSWORD") ||
           type == QLatin1String("MASK");
}

}  // namespace

// ---- the two controls --------------------------------------------------------------------------

void TControlEdit::WndProc(ui::TMessage& m) {
    if (m.Msg == ui::CM_WANTSPECIALKEY) {
        if (m.WParam == ui::VK_RETURN) {
            m.Result = 0;
            return;
        }
        if (m.WParam == ui::VK_TAB) {
            m.Result = 1;
            return;
        }
    }
    TCustomMaskEdit::WndProc(m);
}

void TControlEdit::KeyPress(char16_t& key) {
    auto* grid = dynamic_cast<ZOzeVuzuroVize*>(Parent());
    if (!grid || (key != 13 && key != 9)) {
        TCustomMaskEdit::KeyPress(key);
        return;
    }
    const bool tab = key == 9;
    key = 0;
    DoExit();
    grid->LeaveCellControl(tab);
}

TControlCombo::TControlCombo(ZOzeVuzuroVize* grid) : TDevEzizuBox(grid), FGrid(grid) {}

void TControlCombo::WndProc(ui::TMessage& m) {
    // The edit part asks its parents first: Tab is taken here, before the form would move the
    // focus, whether the combo or its edit part has the focus.
    if (m.Msg == ui::CM_CHILDKEY && m.WParam == ui::VK_TAB) {
        char16_t key = 9;
        KeyPress(key);
        m.Result = 1;
        return;
    }
    TDevEzizuBox::WndProc(m);
}

void TControlCombo::KeyPress(char16_t& key) {
    if (key != 13 && key != 9) {
        TDevEzizuBox::KeyPress(key);
        return;
    }
    const bool tab = key == 9;
    key = 0;
    DoExit();
    FGrid->LeaveCellControl(tab);
}

// ---- the grid's side ---------------------------------------------------------------------------

void ZOzeVuzuroVize::CreateCellControls() {
    FEditControl = new TControlEdit(this);
    FEditControl->SetParent(this);
    FEditControl->SetVisible(false);
    FComboControl = new TControlCombo(this);
    FComboControl->SetParent(this);
    FComboControl->SetVisible(false);
}

void ZOzeVuzuroVize::FreeCellControls() {
    // A control losing the focus while it goes must not write into a grid being taken down.
    FCtrlEditing = false;
    delete FEditControl;
    FEditControl = nullptr;
    delete FComboControl;
    FComboControl = nullptr;
}

void ZOzeVuzuroVize::ShowCellControl(const QString& cellText, const QString& ctrlType, int row, int col,
                                     int acol, const ui::TRect& controlRect, const QString& ctrlVal,
                                     const QString& ctrlID) {
    const bool edit = IsEditType(ctrlType);
    const bool combo = ctrlType == QLatin1String("COMBO");
    if ((!edit && !combo) || !FEditControl || !FComboControl) return;
    // One control of the grid is edited at a time, and both kinds reuse one control each: the
    // value of the control still open is stored before the next one takes its place.
    if (FCtrlEditing) ReadCellControl();
    FCtrlXY = ui::TPoint{col, row};
    FCtrlID = ctrlID;
    FCtrlType = ctrlType;
    FCtrlEditing = true;
    const int width = controlRect.Right - controlRect.Left;
    const int maxLen = GetHTMLControlMaxLen(cellText, ctrlID);

    if (edit) {
        TControlEdit& e = *FEditControl;
        e.SetWidth(0);
        e.SetPasswordChar(ctrlType == QLatin1String("PASSWORD") ? u'*' : char16_t{0});
        e.SetEditMask(ctrlType == QLatin1String("MASK") ? GetHTMLControlProp(cellText, ctrlID) : QString());
        e.OnExit = [this](ui::TControl*) { ReadCellControl(); };
        e.SetText(ctrlVal);
        e.SetBorderWidth(0);
        e.SetBounds(controlRect.Left + 1, controlRect.Top + 8, width - 4, 14);
        e.SetMaxLength(maxLen);
        e.SetParent(this);
        e.SetVisible(true);
        e.SetFocus();
        return;
    }

    TControlCombo& c = *FComboControl;
    c.SetIsWinXP(IsWinXP());
    c.SetWidth(0);
    c.SetFlat(false);
    c.SetBounds(controlRect.Left - 1, controlRect.Top + 4, width, c.Height());
    c.OnSelect = [this](ui::TControl*) { ControlComboSelect(); };
    c.SetParent(this);
    // The list is the one event's answer for this control, never what an earlier control left.
    QStringList values;
    bool editable = true;
    int dropCount = 8;
    if (OnControlComboList)
        OnControlComboList(this, row, acol, ctrlID, ctrlType, ctrlVal, values, editable, dropCount);
    c.Items().Assign(values);
    c.SetStyle(editable ? ui::csDropDown : ui::csDropDownList);
    c.SetItemIndex(values.indexOf(ctrlVal));
    if (editable) c.SetText(ctrlVal);
    c.DropDownCount = dropCount;
    c.OnExit = [this](ui::TControl*) { ReadCellControl(); };
    // The kernel's drop-down combo keeps the height of its edit part; the list below it shows
    // DropDownCount rows.
    c.SetHeight(c.ItemHeight() * (dropCount + 2));
    c.SetMaxLength(maxLen);
    c.SetVisible(true);
    c.SetDroppedDown(true);
    c.SetFocus();
}

void ZOzeVuzuroVize::ReadCellControl() {
    if (!FCtrlEditing) return;
    FCtrlEditing = false;
    const bool combo = FCtrlType == QLatin1String("COMBO");
    ui::TWinControl* control = combo ? static_cast<ui::TWinControl*>(FComboControl) : FEditControl;
    const int col = FCtrlXY.X, row = FCtrlXY.Y;
    // The cell may have gone while the control was open (rows or columns removed).
    const bool cellThere = col >= 0 && row >= 0 && col < ColCount() + NumHiddenColumns() && row < RowCount();
    QString text = cellThere ? GetCellEx(col, row) : QString();
    QString value;
    if (combo) {
        value = FComboControl->Text();
        // A list with nothing chosen keeps the control's value: it cannot show one outside its
        // items, and merely passing through must not erase it.
        if (FComboControl->Style() == ui::csDropDownList && FComboControl->ItemIndex() < 0)
            GetHTMLControlValue(text, FCtrlID, value);
    } else {
        value = FEditControl->Text();
    }
    if (cellThere && SetHTMLControlValue(text, FCtrlID, value)) SetCellEx(col, row, text);
    if (control) control->SetVisible(false);
    if (OnControlEditDone) OnControlEditDone(this, row, col, FCtrlID, FCtrlType, value);
    FCtrlType.clear();
}

void ZOzeVuzuroVize::ControlComboSelect() {
    if (!OnControlComboSelect || !FComboControl) return;
    const int index = FComboControl->ItemIndex();
    OnControlComboSelect(this, FCtrlXY.Y, FCtrlXY.X, index, FCtrlID, FComboControl->Items().Strings(index));
}

void ZOzeVuzuroVize::LeaveCellControl(bool tab) {
    if (!tab || Navigation().AdvanceAuto()) {
        if (CanFocus()) SetFocus();
        if (tab) AdvanceAfterEdit(Col(), Row(), true, false, true, true, true);
        return;
    }
    // The next control of the cell whose control was left.
    FocusCellControl(RealToDisplCol(FCtrlXY.X), FCtrlXY.Y, FCtrlID);
}

void ZOzeVuzuroVize::FocusCellControl(int col, int row, const QString& id) {
    const int rcol = DisplToRealCol(col);
    const QString text = GetCellEx(rcol, row);
    const QString next = NextHTMLEditControlID(text, id);
    if (!next.isEmpty() && FEditControl) {
        // The control is found where the painter lays the cell's HTML out.
        ui::TRect area = CellRect(col, row);
        area.Left += GridLineWidth() + XYOffset.X - 1;
        area.Top += GridLineWidth() + XYOffset.Y;
        area.Right -= XYOffset.X;
        if (HasCheckBox(rcol, row)) area.Left += ControlLook().CheckSize();
        ui::TMeasuringCanvas canvas;
        ui::TGridDrawState state = 0;
        GetFontProperties(col, rcol, row, state, canvas.Font, canvas.Brush);
        THTMLRenderParams p;
        p.Rect = area;
        p.CheckHotSpot = true;
        p.ControlID = next;
        p.WordWrap = !EnhTextSize;
        p.ImageCache = FImageCache.get();
        p.PictureContainer = PictureContainer();
        p.Images = GetCellImageList();
        RenderHTMLText(canvas, text, p);
        if (p.ControlID == next && (IsEditType(p.ControlType) || p.ControlType == QLatin1String("COMBO"))) {
            ShowCellControl(text, p.ControlType, row, rcol, col, p.ControlRect, p.ControlValue, next);
            return;
        }
    }
    if (CanFocus()) SetFocus();
}

}  // namespace grid
