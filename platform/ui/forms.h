#pragma once
// The form: a top-level window with its own active control, key preview and the dialog keys
// (Tab and the arrows move the focus between controls).
#include "platform/ui/controls.h"

namespace ui {

class TForm : public TWinControl {
public:
    explicit TForm(TComponent* owner);
    ~TForm() override;

    // The control that has (or gets, when the form becomes active) the focus.
    TWinControl* ActiveControl() const { return FActiveControl; }
    void SetActiveControl(TWinControl* c);
    // Focuses a control of this form (activating the form when needed).
    void FocusControl(TWinControl* c);
    // Called by a control that received WM_SETFOCUS: sends CM_EXIT up the old chain and
    // CM_ENTER down the new one.
    void SetFocusedControl(TWinControl* c);
    TWinControl* FocusedControl() const { return FFocusedControl; }
    // Moves the focus to the next (or previous) control in tab order after `current`.
    void SelectNext(TWinControl* current, bool forward, bool checkTabStop);
    TWinControl* FindNextControl(TWinControl* current, bool forward, bool checkTabStop) const;

    bool KeyPreview = false;
    // A pop-up that never takes activation: showing it or clicking it leaves the active form and
    // the focus where they are (drop-down lists and hint windows); focusing one of its controls
    // moves the focus without activating it. Set before the form is shown.
    bool NoActivate = false;
    bool Active() const;
    void Close();
    // Frees the form once the handler that asks for it has returned (a posted message does the
    // deletion), so a form can be freed from one of its own controls' handlers. Only for a form
    // that nobody else deletes (no owner, or a component owner).
    void Release();
    bool Showing() const override;

    TNotifyEvent OnActivate, OnDeactivate;
    // The result a modal loop would end with; a form not shown modally only stores it.
    int ModalResult = 0;

    // Positions are on the screen; the client area is the whole window (the frame belongs to
    // the window manager).
    TPoint ClientOrigin() const override {
        return {FLeft + NonClientInsets().Left, FTop + NonClientInsets().Top};
    }

protected:
    void Dispatch(TMessage& message) override;
    // WM_NCHITTEST answers HTCLIENT, WM_NCACTIVATE TRUE, and WM_NCLBUTTONDOWN with a sizing hit
    // code starts the kernel's resize tracking (popups.cpp).
    void DefaultHandler(TMessage& message) override;
    virtual void WMActivate(TMessage& m);
    void CMDialogKey(TMessage& m) override;
    void Notification(TComponent* component, TOperation operation) override;
    void CreateWnd() override;

private:
    friend class TControl;
    friend class TWinControl;
    friend void ForgetControl(TControl* c);
    void DefocusControl(TWinControl* c);
    TWinControl* FActiveControl = nullptr;
    TWinControl* FFocusedControl = nullptr;
};

}  // namespace ui
