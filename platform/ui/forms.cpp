#include "platform/ui/forms.h"

#include "platform/rtl/exceptions.h"
#include "platform/ui/kernel_p.h"

#include <algorithm>

namespace ui {

TForm::TForm(TComponent* owner) : TWinControl(owner) {
    FVisible = false;
    SetColor(clBtnFace);
}

TForm::~TForm() {
    // Children go while the form is still a form, so focus bookkeeping finds it.
    while (ControlCount() > 0) delete Controls(ControlCount() - 1);
    KernelState& k = Kernel();
    if (k.Active == this) k.Active = nullptr;
}

bool TForm::Showing() const {
    return FVisible && HandleAllocated();
}

bool TForm::Active() const {
    return Kernel().Active == this;
}

void TForm::CreateWnd() {
    TWinControl::CreateWnd();
    if (QWidget* w = Widget()) {
        w->setWindowTitle(Caption());
        if (NoActivate) {
            // A frameless tool window that the window manager does not focus; never a Qt popup,
            // which would grab the input and close itself.
            w->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
            w->setAttribute(Qt::WA_ShowWithoutActivating);
            w->setFocusPolicy(Qt::NoFocus);
            SyncWidgetGeometry();
        }
        if (FVisible) w->show();  // a window made again for a form that is showing
    }
}

void TForm::SetActiveControl(TWinControl* c) {
    if (c == FActiveControl) return;
    if (c && (c == this || GetParentForm(c) != this || (!IsLoading() && !c->CanFocus())))
        throw rtl::EInvalidOperation("Cannot focus a disabled or invisible window");
    FActiveControl = c;
    if (!IsLoading() && Active()) ui::SetFocus(c ? c : this);
}

void TForm::FocusControl(TWinControl* c) {
    if (!c) return;
    if (c != this && (GetParentForm(c) != this || !c->CanFocus()))
        throw rtl::EInvalidOperation("Cannot focus a disabled or invisible window");
    if (c == this && !(FVisible && Enabled()))
        throw rtl::EInvalidOperation("Cannot focus a disabled or invisible window");
    if (c != this) FActiveControl = c;
    ui::SetFocus(c);
}

// Leaving a control sends CM_EXIT to it and each parent that does not also contain the new
// focus; entering sends CM_ENTER from the outermost new parent down to the control.
void TForm::SetFocusedControl(TWinControl* c) {
    TWinControl* prev = IsLiveControl(FFocusedControl) ? FFocusedControl : nullptr;
    if (prev == c) return;
    FFocusedControl = c;
    if (c != this) FActiveControl = c;
    TWinControl* common = nullptr;
    for (TWinControl* x = prev; x && x != this; x = x->Parent()) {
        if (x->ContainsControl(c)) {
            common = x;
            break;
        }
        const std::uint64_t serial = x->Serial();
        x->Perform(CM_EXIT);
        if (!IsAlive(x, serial)) break;
    }
    std::vector<TWinControl*> chain;
    for (TWinControl* y = c; y && y != this && y != common; y = y->Parent()) chain.push_back(y);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        if (IsLiveControl(*it)) (*it)->Perform(CM_ENTER);
    Perform(CM_FOCUSCHANGED, 0, static_cast<LPARAM>(HandleOf(c)));
}

// A control that is hidden, disabled or removed gives up the focus to its form.
void TForm::DefocusControl(TWinControl* c) {
    if (!c) return;
    if (c->ContainsControl(FActiveControl)) FActiveControl = nullptr;
    KernelState& k = Kernel();
    if (c->ContainsControl(k.Focus)) {
        if (Showing() && Active() && c != this)
            ui::SetFocus(this);
        else
            ui::SetFocus(nullptr);
    }
    if (c->ContainsControl(FFocusedControl)) FFocusedControl = k.Focus == this ? this : nullptr;
}

TWinControl* TForm::FindNextControl(TWinControl* current, bool forward, bool checkTabStop) const {
    std::vector<TWinControl*> list;
    GetTabOrderList(list);
    if (list.empty()) return nullptr;
    const auto n = static_cast<std::ptrdiff_t>(list.size());
    std::ptrdiff_t start = std::find(list.begin(), list.end(), current) - list.begin();
    if (start >= n) start = forward ? n - 1 : 0;
    for (std::ptrdiff_t step = 1; step <= n; ++step) {
        const std::ptrdiff_t i = ((forward ? start + step : start - step) % n + n) % n;
        TWinControl* c = list[static_cast<std::size_t>(i)];
        if (c != current && c->CanFocus() && (c->TabStop() || !checkTabStop)) return c;
    }
    return nullptr;
}

void TForm::SelectNext(TWinControl* current, bool forward, bool checkTabStop) {
    if (TWinControl* next = FindNextControl(current, forward, checkTabStop)) next->SetFocus();
}

void TForm::Close() {
    Perform(WM_CLOSE);
}

void TForm::Release() {
    PostMessage(this, CM_RELEASE);
}

void TForm::Dispatch(TMessage& m) {
    switch (m.Msg) {
        case WM_ACTIVATE: WMActivate(m); break;
        case WM_CLOSE: Hide(); break;
        case WM_NEXTDLGCTL:
            // LParam set: WParam is the handle of the control to focus; otherwise the focus moves
            // from the active control to the next (WParam 0) or previous tab stop.
            if (m.LParam) {
                if (TWinControl* c = FindControl(static_cast<std::uintptr_t>(m.WParam)); c && c->CanFocus())
                    c->SetFocus();
            } else {
                SelectNext(FActiveControl, m.WParam == 0, true);
            }
            m.Result = 0;
            break;
        case CM_RELEASE:
            delete this;  // nothing of the form is touched after this
            return;
        case CM_TEXTCHANGED:
            if (QWidget* w = Widget()) w->setWindowTitle(Caption());
            TWinControl::Dispatch(m);
            break;
        case CM_VISIBLECHANGED:
            if (FVisible) {
                HandleNeeded();
                Widget()->show();
                InvalidateRect(nullptr, true);
                if (!NoActivate) ActivateForm(this);
            } else {
                if (Widget()) Widget()->hide();
                if (Active()) ActivateForm(nullptr);
            }
            break;
        default: TWinControl::Dispatch(m); break;
    }
}

void TForm::WMActivate(TMessage& m) {
    if (LoWord(m.WParam) != WA_INACTIVE) {
        if (OnActivate) OnActivate(this);
        KernelState& k = Kernel();
        // When activation comes from focusing one of our controls, that control gets the focus
        // directly; otherwise the form's active control (or the form) gets it back.
        if (!(k.FocusDuringActivation && GetParentForm(k.FocusDuringActivation) == this)) {
            TWinControl* target = FActiveControl && FActiveControl->CanFocus() ? FActiveControl : this;
            ui::SetFocus(target);
        }
    } else {
        if (OnDeactivate) OnDeactivate(this);
    }
    DefaultHandler(m);
}

void TForm::CMDialogKey(TMessage& m) {
    if (GetKeyState(VK_MENU) >= 0) {
        switch (m.WParam) {
            case VK_TAB:
                if (GetKeyState(VK_CONTROL) >= 0) {
                    SelectNext(FActiveControl, GetKeyState(VK_SHIFT) >= 0, true);
                    m.Result = 1;
                    return;
                }
                break;
            case VK_LEFT:
            case VK_RIGHT:
            case VK_UP:
            case VK_DOWN:
                if (FActiveControl) {
                    SelectNext(FActiveControl, m.WParam == VK_RIGHT || m.WParam == VK_DOWN, false);
                    m.Result = 1;
                }
                return;
            default: break;
        }
    }
    TWinControl::CMDialogKey(m);
}

void TForm::Notification(TComponent* component, TOperation operation) {
    TWinControl::Notification(component, operation);
    if (operation == opRemove) {
        if (component == FActiveControl) FActiveControl = nullptr;
        if (component == FFocusedControl) FFocusedControl = nullptr;
    }
}

}  // namespace ui
