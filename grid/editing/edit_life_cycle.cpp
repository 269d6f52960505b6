// The in-place editing life cycle: the gate that decides whether and with which kind an editor
// opens, opening and closing the framework's text editor and the kinds' own controls (through
// the editor adapter table), the end-of-edit notification posted as "GridEditDone", the combo
// editors' item list and which cells may be edited.
#include <algorithm>

#include "grid/core/string_grid.h"
#include "grid/core/undo_redo.h"
#include "grid/editing/edit_link.h"
#include "grid/editing/editor_kinds.h"
#include "grid/editing/inplace_edit.h"
#include "grid/editing/scope_guard.h"
#include "platform/ui/application.h"
#include "platform/ui/keys.h"

namespace grid {

// ---- the gate ---------------------------------------------------------------------------------------

bool ZOzeVuzuroVize::CanEditShow() {
    if (FValidating) return false;
    bool result = TBaseGrid::CanEditShow();
    if (IsDesigning()) return result;
    const ui::TPoint base = BaseCell(DisplToRealCol(Col()), Row());
    // Check boxes, radio buttons and cell buttons are operated by clicks, not edited.
    if (result && !EditMode && IsControlCell(base.X, base.Y)) return false;
    if (result && !EditMode) {
        FNoEditChange = true;
        FCellCache = GetCurrentCell();
        // Validation compares with, and the undo step records, the cell as the edit opens: a
        // paste or the application may have changed it since the click that took the last one.
        StoreOldCell(Col(), Row());
        EditControl = DefaultEditor;
        GetEditorType(base.X, base.Y, EditControl);
        const TEditorKindInfo& kind = EditorKindInfo(EditControl);
        if (kind.Class == ekNone) return false;
        EditMode = true;
        if (kind.Class == ekText) {
            FShowEditProcess = true;
        } else {
            if (kind.Class == ekControl) ShowEditorControl(RealToDisplCol(base.X), base.Y);
            FEntered = true;
            ShowEditFocusFrame();
            result = false;
        }
    }
    if (result) {
        FEntered = true;
        FEditing = true;
        ShowEditFocusFrame();
    }
    return result;
}

bool ZOzeVuzuroVize::IsEditable(int col, int row) {
    if ((Options() & ui::goEditing) || MouseActions().RangeSelectAndEdit || FEditDisable)
        return CanEditBaseCell(col, row);
    return false;
}

bool ZOzeVuzuroVize::CanEditBaseCell(int col, int row) {
    const ui::TPoint base = BaseCell(col, row);
    bool canEdit = true;
    CanEditCell(base.X, base.Y, canEdit);
    bool isFixed = false;
    IsFixedCell(base.X, base.Y, isFixed);
    return canEdit && !isFixed;
}

bool ZOzeVuzuroVize::EditorWantsTab() {
    return (Options() & ui::goTabs) || OnCellValidate || OnCellValidateWide;
}

void ZOzeVuzuroVize::GetEditorProp(int col, int row, ui::TComponent* editLink) {
    if (OnGetEditorProp) OnGetEditorProp(this, col, row, editLink);
    if (OnGetEditorPropInt) OnGetEditorPropInt(this, col, row, editLink);
}

// ---- opening and closing ----------------------------------------------------------------------------

namespace {

// The cell's rectangle as an editor takes it: with right-to-left alignment one pixel in from
// the left.
ui::TRect EditorCellRect(const ZOzeVuzuroVize& grid, int col, int row) {
    ui::TRect r = grid.CellRect(col, row);
    if (grid.UseRightToLeftAlignment()) ++r.Left;
    return r;
}

// A control's bounds on the cell: the cell less its right and bottom lines; the button kind one
// pixel larger on every side.
ui::TRect EditorControlBounds(const ui::TRect& r, TEditorType kind) {
    const int width = r.Right - r.Left - 1;
    const int height = r.Bottom - r.Top - 1;
    if (kind == edButton) return {r.Left - 1, r.Top - 1, r.Left + width + 1, r.Top + height + 1};
    return {r.Left, r.Top, r.Left + width, r.Top + height};
}

}  // namespace

void ZOzeVuzuroVize::ShowInplaceEdit() {
    if (IsControlCell(GetRealCol(), Row())) return;
    if (Row() < TopRow()) SetTopRow(Row());
    if (Col() < LeftCol()) SetLeftCol(Col());
    if (MouseActions().RangeSelectAndEdit && !(Options() & ui::goEditing))
        SetOptions(Options() | ui::goEditing);
    FEditText = GetCellEx(GetRealCol(), Row());
    ShowEditor();
}

void ZOzeVuzuroVize::HideInplaceEdit() {
    // Also when FocusHelper was switched off while the frame showed.
    HideFocusFrame();
    if (!EditMode) return;
    // A text edit scrolled out of view ends without its editor losing the focus: the editor takes
    // its leave, whose end-of-edit notification closes the editor through here again.
    if (auto* editor = dynamic_cast<TZvInplaceEdit*>(InplaceEditor()); editor && editor->EndEditOutOfView())
        return;
    HideEditor();
    HideEditorControl(Col(), Row());
    EditMode = false;
    // Editor-related options follow the current cell again.
    SelectCell(Col(), Row());
}

void ZOzeVuzuroVize::ShowCellEdit() {
    if (MouseActions().RangeSelectAndEdit && !(Options() & ui::goEditing))
        SetOptions(Options() | ui::goEditing);
    Perform(ui::WM_KEYDOWN, ui::VK_F2, 0);
}

void ZOzeVuzuroVize::HideCellEdit() {
    HideEditorControl(Col(), Row());
}

ui::TWinControl* ZOzeVuzuroVize::EditorControl(TEditorType kind) const {
    return kind < FEditorControls.size() ? FEditorControls[kind] : nullptr;
}

void ZOzeVuzuroVize::ShowEditorControl(int col, int row) {
    FEditing = true;
    FSpecialEditor = true;
    FEditActive = true;
    const ui::TRect r = EditorCellRect(*this, col, row);
    const int realCol = DisplToRealCol(col);

    ui::TGridDrawState state = 0;
    ui::TBrush brush;
    ui::TFont font;
    ui::TColor colorTo = ui::clNone, mirrorColor = ui::clNone, mirrorColorTo = ui::clNone;
    TAlignment ha = ui::taLeftJustify;
    TVAlignment va = vtaTop;
    bool ww = false;
    TCellGradientDirection gd{};
    GetVisualProperties(col, row, state, false, false, true, brush, colorTo, mirrorColor, mirrorColorTo, font,
                        ha, va, ww, gd);

    FGridState = ui::gsNormal;
    EditCtrl = nullptr;
    if (EditControl != edCustom) FLastValidation = true;

    const TEditorType kind = EditControl;
    if (kind == edCustom) {
        ShowEditLink(col, row, r, brush.Color(), font);
        return;
    }
    const TEditorKindInfo& info = EditorKindInfo(kind);
    TEditorAdapter& adapter = EditorAdapter(kind);
    if (FEditorControls.size() < kEditorKindCount) {
        FEditorControls.resize(kEditorKindCount, nullptr);
        FEditorControlMakers.resize(kEditorKindCount, nullptr);
    }
    ui::TWinControl*& control = FEditorControls[kind];
    if (control && FEditorControlMakers[kind] != &adapter) {
        // Another adapter took the kind over: its control replaces the old one.
        ui::TWinControl* old = control;
        control = nullptr;
        delete old;
    }
    if (!control) {
        control = adapter.CreateControl(*this, kind);
        FEditorControlMakers[kind] = &adapter;
        if (!control) return;
        control->FreeNotification(this);
    }
    adapter.Prepare(*this, *control, kind);
    // The check box is the one kind whose opening asks no properties.
    const bool asksProperties = kind != edCheckBox;
    const bool propertiesAfterStart = adapter.PropertiesAfterStart();
    if (asksProperties && !propertiesAfterStart) GetEditorProp(realCol, row, FEditLink);
    adapter.Start(*this, *control, kind, col, row, GetEditText(col, row));
    if (asksProperties && propertiesAfterStart) GetEditorProp(realCol, row, FEditLink);
    FNoEditChange = false;
    adapter.Place(*this, *control, kind, EditorControlBounds(r, kind));
    control->SetEnabled(true);
    control->Show();
    if (!info.OwnColour) control->SetColor(brush.Color());
    if (control->CanFocus()) control->SetFocus();
    adapter.Shown(*this, *control, kind, col, row);
    if (FStartEditChar != 0) ui::PostMessage(control, ui::WM_CHAR, FStartEditChar, 0);
    if (info.IsEditCtrl) EditCtrl = control;
    FStartEditChar = 0;
    adapter.Opened(*this, *control, kind);
}

void ZOzeVuzuroVize::PlaceEditorControl() {
    if (!EditMode || !FSpecialEditor) return;
    const ui::TPoint base = BaseCell(DisplToRealCol(Col()), Row());
    const ui::TRect r = EditorCellRect(*this, RealToDisplCol(base.X), base.Y);
    // A cell out of view has no rectangle: the control stays where it is.
    if (r.IsEmpty()) return;
    if (EditControl == edCustom) {
        if (FEditLink && FEditLink->EditStyle != esPopup) FEditLink->SetRect(r);
        return;
    }
    ui::TWinControl* control = EditorControl(EditControl);
    if (!control || !control->Visible()) return;
    EditorAdapter(EditControl).Place(*this, *control, EditControl, EditorControlBounds(r, EditControl));
}

void ZOzeVuzuroVize::HideEditorControl(int col, int row) {
    if (Destroying()) return;
    FSpecialEditor = false;
    TValueScope<bool> blockKill(FBlockKill, true);
    if (FocusHelper().Enabled) HideFocusFrame();
    const int realCol = DisplToRealCol(col);
    FStartEditChar = 0;
    const TEditorKindInfo& info = EditorKindInfo(EditControl);
    // The kind that was open: the custom link may ask its cell's kind again while it closes.
    const TEditorType closing = EditControl;
    if (EditControl == edCustom) {
        HideEditLink(col, row);
    } else if (info.Class == ekControl) {
        // Only a control that is open writes: a closed one holds the value of an earlier cell.
        if (ui::TWinControl* control = EditorControl(EditControl);
            control && control->Visible() && (EditMode || !info.WriteOnce)) {
            // A combo's focus sits in its inner edit.
            ui::TWinControl* focus = ui::GetFocus();
            const bool hadFocus = focus && (focus == control || control->ContainsControl(focus));
            EditorAdapter(EditControl).WriteBack(*this, *control, EditControl, realCol, row);
            control->SetEnabled(false);
            control->Hide();
            if (hadFocus && CanFocus()) SetFocus();
            EditMode = false;
        }
    }
    if (closing != edNormal && closing != edCapital && closing != edValidChars && FEditActive)
        NotifyEditDone(realCol, row);
    FEditActive = false;
}

void ZOzeVuzuroVize::DoneInplaceEdit(std::uint16_t key, ui::TShiftState shift) {
    TValueScope<bool> blockFocus(FBlockFocus, true);
    FEditing = false;
    HideInplaceEdit();
    if (Navigation().AppendOnArrowDown && key == ui::VK_DOWN && IsAtLastDataRow()) AutoAddRow();
    if (key == ui::VK_TAB || key == ui::VK_LEFT || key == ui::VK_UP || key == ui::VK_RIGHT ||
        key == ui::VK_DOWN)
        KeyDown(key, shift);
    TValueScope<bool> alwaysEdit(Navigation().AlwaysEdit, false);
    if (CanFocus()) SetFocus();
    if (key == ui::VK_RETURN) AdvanceAfterEdit(Col(), Row(), false, false, true, true, false);
}

void ZOzeVuzuroVize::NotifyEditDone(int col, int row) {
    // The frame is off while the event runs, so a handler that moves the cell never leaves it
    // behind.
    if (FocusHelper().Enabled) HideFocusFrame();
    if (OnEditingDone) OnEditingDone(this);
    if (FocusHelper().Enabled) ShowEditFocusFrame();
    HideInplaceEdit();
    if (WM_GRIDEDITDONE()) ui::PostMessage(this, WM_GRIDEDITDONE(), col, row);
}

bool ZOzeVuzuroVize::EditingMessage(ui::TMessage& m) {
    if (m.Msg == 0) return false;
    if (m.Msg == WM_GRIDEDITSHOW()) {
        ShowInplaceEdit();
        return true;
    }
    if (m.Msg == WM_GRIDEDITDONE()) {
        if (OnEditCellDone) OnEditCellDone(this, static_cast<int>(m.WParam), static_cast<int>(m.LParam));
        if (MouseActions().EditOnDblClickOnly()) {
            HideInplaceEdit();
            EditMode = false;
            SetOptions(Options() & ~ui::goEditing);
        }
        if (!EditMode && FocusHelper().Enabled) HideFocusFrame();
        return true;
    }
    return false;
}

void ZOzeVuzuroVize::EditingNotification(ui::TComponent* component) {
    if (component == FCellChecker) FCellChecker = nullptr;
    for (ui::TWinControl*& control : FEditorControls)
        if (control == component) control = nullptr;
    if (EditCtrl == component) EditCtrl = nullptr;
    EditLinkNotification(component);
    ForgetEditorControl(component);
}

// ---- writing back -----------------------------------------------------------------------------------

TOpenStep ZOzeVuzuroVize::CutForTypedText(int col, int row) {
    TZvGridUndoRedo* store = UndoRedo();
    if (store) store->BeginStep();
    TOpenStep step(store);
    // Nothing recorded: the step leaves nothing behind, and the text's change stays a step of its own.
    if (!CutBlockAtStandIn(col, row)) step.reset();
    return step;
}

void ZOzeVuzuroVize::SetEditedCellText(int col, int row, const QString& value) {
    TOpenStep step;
    if (value != FCellCache) step = CutForTypedText(col, row);
    SetEditText(RealToDisplCol(col), row, value);
    SetCellEx(col, row, value);
    // A value no validation stored (the edit left by a click, a scroll or a key the editor hands
    // on) is the user's change all the same: the undo store takes it, from the text the edit
    // opened on (the spin and edit-button kinds write their text into the cell as it is typed).
    if (UndoRedo() && value != FCellCache) {
        UndoRedo()->RegisterChange(col, row, FCellCache, value);
        FCellCache = value;
    }
}

void ZOzeVuzuroVize::RestoreEditCell() {
    // The text goes to the real column and the displayed cell shows it; with hidden columns the
    // displayed index names another cell, which keeps its text.
    SetCellEx(DisplToRealCol(Col()), Row(), FCellCache);
    RepaintCell(Col(), Row());
}

// ---- the combo editors' items -----------------------------------------------------------------------

void ZOzeVuzuroVize::ClearComboString() {
    FComboItems.clear();
    FComboObjects.clear();
}

void ZOzeVuzuroVize::AddComboString(const QString& s) {
    AddComboStringObject(s, 0);
}

void ZOzeVuzuroVize::AddComboStringObject(const QString& s, std::uintptr_t object) {
    FComboItems.append(s);
    FComboObjects.push_back(object);
}

bool ZOzeVuzuroVize::RemoveComboString(const QString& s) {
    const qsizetype i = FComboItems.indexOf(s);
    if (i < 0) return false;
    FComboItems.removeAt(i);
    FComboObjects.erase(FComboObjects.begin() + i);
    return true;
}

std::uintptr_t ZOzeVuzuroVize::ComboObject(int index) const {
    return index >= 0 && index < GetComboCount() ? FComboObjects[index] : 0;
}

bool ZOzeVuzuroVize::SetComboSelectionString(const QString& s) {
    const qsizetype i = FComboItems.indexOf(s);
    if (i < 0) return false;
    FComboIdx = static_cast<int>(i);
    return true;
}

void ZOzeVuzuroVize::SetComboSelection(int index) {
    FComboIdx = index;
    FForceComboSel = true;
}

int ZOzeVuzuroVize::GetComboIndex(int col, int row) {
    GetEditorProp(col, row, nullptr);
    return static_cast<int>(FComboItems.indexOf(GetCellEx(col, row)));
}

void ZOzeVuzuroVize::SetComboIndex(int col, int row, int index) {
    GetEditorProp(col, row, nullptr);
    if (index < 0 || index >= GetComboCount()) return;
    SetCellEx(col, row, FComboItems[index]);
}

}  // namespace grid
