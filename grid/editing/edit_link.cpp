// The custom editor link: TEditLink's protocol with the grid, and the grid's opening and closing
// of the edCustom kind.
#include "grid/editing/edit_link.h"

#include "grid/core/string_grid.h"
#include "grid/editing/combo_editors.h"
#include "grid/editing/editor_kinds.h"
#include "grid/editing/inplace_edit.h"
#include "platform/ui/application.h"
#include "platform/ui/keys.h"
#include "platform/ui/popups.h"
#include "platform/ui/window_procs.h"

namespace grid {

TEditLink::TEditLink(ui::TComponent* owner) : ui::TComponent(owner) {}

TEditLink::~TEditLink() {
    RestoreWinProc();
    if (FOwner) {
        FOwner->RemoveFreeNotification(this);
        if (FOwner->EditLink() == this) FOwner->SetEditLink(nullptr);
    }
}

void TEditLink::Notification(ui::TComponent* component, ui::TOperation operation) {
    ui::TComponent::Notification(component, operation);
    if (operation != ui::opRemove) return;
    if (component == FOwner) FOwner = nullptr;
    if (component == FPopupForm) FPopupForm = nullptr;
    if (component == FSubClassedControl) {
        FSubClassedControl = nullptr;
        FSubClassed = false;
    }
}

// ---- the base operations ------------------------------------------------------------------------------

ui::TWinControl* TEditLink::GetEditControl() {
    return nullptr;
}

void TEditLink::CreateEditor(ui::TWinControl*) {}

void TEditLink::DestroyEditor() {}

void TEditLink::SetProperties() {}

void TEditLink::SetCellProps(ui::TColor, const ui::TFont&) {}

QString TEditLink::GetEditorValue() {
    return {};
}

void TEditLink::SetEditorValue(const QString&) {}

void TEditLink::SetFocus(bool value) {
    ui::TWinControl* control = GetEditControl();
    if (!control) return;
    if (value) {
        if (!control->Visible()) control->SetVisible(true);
        if (!control->Enabled()) control->SetEnabled(true);
        if (EditStyle == esInplace && !FSubClassed) SubClass(*control);
        if (control->CanFocus()) control->SetFocus();
    } else if (FOwner && FOwner->CanFocus()) {
        FOwner->SetFocus();
    }
}

void TEditLink::SetRect(ui::TRect r) {
    ui::TWinControl* control = GetEditControl();
    if (!control) return;
    const int lines = FOwner ? FOwner->GridLineWidth() : 0;
    control->SetBounds(r.Left, r.Top, r.Right - r.Left - lines, r.Bottom - r.Top - lines);
}

void TEditLink::SetVisible(bool value) {
    if (ui::TWinControl* control = GetEditControl()) control->SetVisible(value);
}

ui::TWinControl* TEditLink::GetParent() {
    if (EditStyle == esPopup) return FPopupForm;
    return FOwner;
}

QString TEditLink::GetCellValue() {
    if (!FOwner) return {};
    return FOwner->GetCellEx(FOwner->RealColIndex(FOwner->Col()), FOwner->Row());
}

void TEditLink::SetCellValue(const QString& s) {
    if (!FOwner) return;
    // The editor still shows the cell's own text: nothing to write.
    if (FStart.Unchanged(s)) return;
    FOwner->SetEditedCellText(FOwner->RealColIndex(FOwner->Col()), FOwner->Row(), s);
}

void TEditLink::HideEditor() {
    SetCellValue(GetEditorValue());
    if (FOwner) FOwner->HideInplaceEdit();
    RestoreWinProc();
}

void TEditLink::EditExit(ui::TControl*) {
    HideEditor();
    if (EditStyle == esPopup && FPopupForm) {
        DestroyEditor();
        FPopupForm->Hide();
    }
}

void TEditLink::FormExit(ui::TControl* sender) {
    const QString value = GetEditorValue();
    if (FOwner && FOwner->NormalEdit()) FOwner->NormalEdit()->SetText(value);
    if (FForcedExit) {
        SetCellValue(value);
        return;
    }
    EditExit(sender);
    if (FOwner) FOwner->InvokedFocusChange = true;
}

void TEditLink::SubClass(ui::TWinControl& control) {
    FSubClassedControl = &control;
    control.FreeNotification(this);
    FGridControlWndProc = ui::WindowProc(&control);
    ui::SetWindowProc(&control, [this, &control](ui::TMessage& m) {
        if (FGridControlWndProc)
            FGridControlWndProc(m);
        else
            control.WndProc(m);
        if (m.Msg == ui::WM_GETDLGCODE && FOwner && (FOwner->Options() & ui::goTabs))
            m.Result |= ui::DLGC_WANTARROWS | ui::DLGC_WANTTAB | ui::DLGC_WANTALLKEYS;
    });
    FSubClassed = true;
}

void TEditLink::RestoreWinProc() {
    if (FSubClassedControl) {
        ui::SetWindowProc(FSubClassedControl, FGridControlWndProc);
        FSubClassedControl->RemoveFreeNotification(this);
        FSubClassedControl = nullptr;
        FGridControlWndProc = nullptr;
    }
    FSubClassed = false;
    ui::TWinControl* control = GetEditControl();
    if (EditStyle != esInplace || !control) return;
    if (control->HandleAllocated()) control->Hide();
}

void TEditLink::FocusGrid() {
    if (!FOwner) return;
    TValueScope<bool> forced(FForcedExit, true);
    if (FOwner->CanFocus()) FOwner->SetFocus();
}

// ---- the leaving keys ---------------------------------------------------------------------------------

void TEditLink::EditKeyDown(ui::TControl*, std::uint16_t& key, ui::TShiftState shift) {
    bool leaving = false;
    switch (key) {
        case ui::VK_UP:
        case ui::VK_DOWN: leaving = !WantKeyUpDown; break;
        case ui::VK_LEFT:
        case ui::VK_RIGHT: leaving = !WantKeyLeftRight; break;
        case ui::VK_END: leaving = !WantKeyHomeEnd; break;
        case ui::VK_PRIOR:
        case ui::VK_NEXT: leaving = !WantKeyPriorNext; break;
        case ui::VK_RETURN: leaving = !WantKeyReturn; break;
        case ui::VK_ESCAPE: leaving = !WantKeyEscape; break;
        case ui::VK_TAB: leaving = !WantTabs; break;
        default: break;
    }
    ZOzeVuzuroVize* grid = FOwner;
    if (!leaving || !grid) return;

    QString value;
    bool haveValue = false;
    if (key == ui::VK_TAB || key == ui::VK_RETURN || key == ui::VK_UP || key == ui::VK_DOWN) {
        grid->SetCurrentCell(GetEditorValue());
        if (!grid->ValidateCell(grid->GetCurrentCell())) {
            SetEditorValue(grid->GetCurrentCell());
            key = 0;
            grid->FNoAutoAdvance = true;
            grid->Invalidate();
            return;
        }
        // What validation left in the cell is what the close writes.
        value = grid->GetCurrentCell();
        SetEditorValue(value);
        haveValue = true;
        FStart.Forget();
    }
    if (key == ui::VK_TAB && grid->Navigation().TabToNextAtEnd) {
        grid->FEditing = false;
        grid->HideInplaceEdit();
        FocusGrid();
        if (grid->NavigateFromEditor(shift & ui::ssShift)) {
            if (!grid->IsControlCell(grid->RealColIndex(grid->Col()), grid->Row()))
                ui::PostMessage(grid, ui::WM_KEYDOWN, ui::VK_F2, 0);
            key = 0;
            return;
        }
        key = 0;
    }
    if (key == ui::VK_ESCAPE) {
        value = grid->CellCache();
        SetEditorValue(value);
        haveValue = true;
        FStart.Forget();
    }
    // No edit is pending any more, and the grid's editor mode ends with the close, so the grid
    // taking the focus does not open its text editor.
    grid->FEditing = false;
    grid->HideInplaceEdit();
    FocusGrid();
    if (!FOwner) return;
    if (EditStyle == esPopup) {
        EditExit(nullptr);
        if (haveValue) SetCellValue(value);
    }
    grid->EditMode = false;
    grid->Select();

    ui::TWinControl* control = GetEditControl();
    auto disableAndFocusGrid = [&] {
        if (control) control->SetEnabled(false);
        FocusGrid();
    };
    if (!grid->FLastValidation) {
        grid->FLastValidation = true;
        grid->ShowEditorControl(grid->Col(), grid->Row());
        return;
    }
    switch (key) {
        case ui::VK_RETURN:
            grid->AdvanceAfterEdit(grid->Col(), grid->Row(), true, false, !(shift & ui::ssShift), true,
                                   false);
            key = 0;
            break;
        case ui::VK_ESCAPE: key = 0; break;
        case ui::VK_TAB:
        case ui::VK_LEFT:
        case ui::VK_RIGHT:
        case ui::VK_UP:
        case ui::VK_DOWN: {
            const std::uint16_t k = key;
            std::uint16_t passed = key;
            grid->EditorPassKey(passed, shift);
            // The control is done with it: it must not act on the key as well.
            key = 0;
            disableAndFocusGrid();
            if (k == ui::VK_TAB && (grid->Options() & ui::goTabs) &&
                !grid->IsControlCell(grid->RealColIndex(grid->Col()), grid->Row()))
                ui::PostMessage(grid, ui::WM_KEYDOWN, ui::VK_F2, 0);
            break;
        }
        default: disableAndFocusGrid(); break;
    }
}

// ---- the grid's side ----------------------------------------------------------------------------------

void ZOzeVuzuroVize::SetEditLink(TEditLink* link) {
    if (FEditLink == link) return;
    if (FEditLink) FEditLink->RemoveFreeNotification(this);
    FEditLink = link;
    if (link) link->FreeNotification(this);
}

void ZOzeVuzuroVize::EditLinkNotification(ui::TComponent* component) {
    if (component == FEditLink) FEditLink = nullptr;
    if (FEditCombo && component == static_cast<ui::TComponent*>(FEditCombo)) FEditCombo = nullptr;
    if (FEditBtn && component == static_cast<ui::TComponent*>(FEditBtn)) FEditBtn = nullptr;
    if (FUnitEditBtn && component == static_cast<ui::TComponent*>(FUnitEditBtn)) FUnitEditBtn = nullptr;
}

void ZOzeVuzuroVize::ShowEditLink(int col, int row, const ui::TRect& cell, ui::TColor color,
                                  const ui::TFont& font) {
    if (!FEditLink) return;
    TEditLink& link = *FEditLink;
    EditMode = true;
    if (link.FOwner != this) {
        if (link.FOwner) link.FOwner->RemoveFreeNotification(&link);
        link.FOwner = this;
        FreeNotification(&link);
    }
    const int realCol = DisplToRealCol(col);
    link.FEditCell = {realCol, row};
    link.FStart.Forget();
    if (link.EditStyle == esPopup) {
        if (link.AutoPopupWidth) link.PopupWidth = cell.Right - cell.Left;
        // Each link has a pop-up form of its own, so opening one link never frees another's.
        if (!link.FPopupForm) {
            auto* form = new ui::TPopupForm(&link);
            form->OnDeactivate = [&link](ui::TControl* sender) { link.FormExit(sender); };
            link.FPopupForm = form;
            form->FreeNotification(&link);
        }
        const ui::TPoint at = link.PopupLeft == -1 || link.PopupTop == -1
                                  ? ClientToScreen({cell.Left, cell.Top})
                                  : ui::TPoint{link.PopupLeft, link.PopupTop};
        link.FPopupForm->SetBounds(at.X, at.Y, link.PopupWidth, link.PopupHeight);
        link.FPopupForm->Show();
        link.CreateEditor(link.FPopupForm);
        link.SetRect({0, 0, link.PopupWidth, link.PopupHeight});
    } else {
        link.CreateEditor(this);
        link.SetRect(cell);
    }
    link.SetVisible(true);
    link.SetCellProps(color, font);
    link.SetProperties();
    GetEditorProp(realCol, row, &link);
    // The cell's own text: a close that finds the editor showing it has nothing to write, while
    // one that shows anything else (the link could not show the cell's value) writes what it shows.
    const QString editText = GetEditText(col, row);
    link.SetEditorValue(editText);
    link.FStart.Mark(editText);
    link.SetFocus(true);
    FEditActive = true;
    ui::TWinControl* control = link.GetEditControl();
    if (FStartEditChar != 0 && control) ui::PostMessage(control, ui::WM_CHAR, FStartEditChar, 0);
    FStartEditChar = 0;
    EditCtrl = control;
}

void ZOzeVuzuroVize::HideEditLink(int col, int row) {
    // With DropDownAlwaysVisible the cell's kind is asked again once the link closed: the link
    // that is open writes its value and ends its edit whatever the answer (its control's exit,
    // which the close may cause, closes it as the custom kind it is).
    // Asked in ordinary code, not from a destructor, so that a handler that raises reaches the
    // framework's error handling like any other handler's error.
    const auto askAgain = [&] {
        if (ControlLook().DropDownAlwaysVisible()) GetEditorType(DisplToRealCol(col), row, EditControl);
    };
    // Only an open editor writes: a closed one holds the value of an earlier cell. Without a link
    // nothing opened, and the edit ends here all the same.
    if (!FEditLink || !EditMode) {
        EditMode = false;
        askAgain();
        return;
    }
    TEditLink& link = *FEditLink;
    ui::TWinControl* control = link.GetEditControl();
    ui::TWinControl* focus = ui::GetFocus();
    const bool hadFocus = control && focus && (focus == control || control->ContainsControl(focus));
    const QString value = link.GetEditorValue();
    if (!link.FStart.Unchanged(value)) SetEditedCellText(DisplToRealCol(col), row, value);
    if (link.EditStyle != esPopup) link.SetVisible(false);
    link.RestoreWinProc();
    EditMode = false;
    if (hadFocus && CanFocus()) SetFocus();
    askAgain();
}

}  // namespace grid
