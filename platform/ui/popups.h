#pragma once
// Pop-up forms and the kernel's own activation and resize tracking.
//
// A pop-up form is a borderless form shown as a frameless, stay-on-top tool window that the
// window system never activates: it is transient for its owner form (taken again at each show,
// never a Qt child, so the owner may die first), and the owner keeps the window system's
// activation. The kernel activates the pop-up itself (WM_NCACTIVATE and WM_ACTIVATE pairs naming
// the other window), so focus rules work as they do between two ordinary forms.
#include "platform/ui/forms.h"
#include "platform/ui/window_messages.h"

namespace ui {

class TPopupForm : public TForm {
public:
    explicit TPopupForm(TComponent* owner);
    ~TPopupForm() override;

    // The form this pop-up belongs to; when none is set, the form active at show time is taken.
    TForm* PopupParent() const { return FPopupParent; }
    void SetPopupParent(TForm* form);
    // The owner the window of the last show was made transient for (nullptr once it is gone).
    TForm* ShownOwner() const { return FShownOwner; }
    // A drop shadow is only a hint to the window system.
    bool Shadow = true;

protected:
    void CreateWnd() override;
    void Dispatch(TMessage& m) override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    void TakeOwner();
    void ApplyWindowFlags();
    TForm* FPopupParent = nullptr;
    TForm* FShownOwner = nullptr;
};

// The form a pop-up chain ends at (the form itself when it is no pop-up).
TForm* PopupRoot(TForm* form);

// The window system's side of activation. Hosts call these from the window system's events;
// tests call them directly. Activation moving between an owner and its own pop-ups is ignored
// (the kernel decides between them); activation of any other form activates it in the kernel;
// losing the window system's activation deactivates the kernel's active form.
void WindowSystemActivated(TForm* form);
void WindowSystemDeactivated();
TForm* WindowSystemActiveForm();
// Qt reports a window of ours active. On the offscreen platform the kernel alone decides
// activation, so only the pop-up rule applies there.
void QtWindowActivated(TForm* form);

// Resize tracking: a form answering a sizing hit code (HTLEFT .. HTBOTTOMRIGHT) to WM_NCHITTEST,
// pressed there (or sent WM_NCLBUTTONDOWN with such a code), is sized by the kernel with the
// mouse captured: each move sends WM_SIZING (WMSZ_ edge, LParam a TRect* in screen coordinates
// that the handler may change), the constraints apply, and the new bounds send WM_SIZE. The
// release ends it; Esc, WM_CANCELMODE or a lost capture restore the size it started from.
void BeginSizeTracking(TForm* form, int hitCode, TPoint screen);
bool SizeTracking();
void CancelSizeTracking();
bool IsSizingHitCode(int hit);
// The cursor that shows a hit code.
TCursor CursorForHitCode(int hit);

// Input hooks of the kernel's delivery (application.cpp): each returns true when it used the
// event, which then goes nowhere else.
bool TrackSizeMove(TPoint screen);
bool TrackSizeButton(TMouseButton button, bool down, TPoint screen);
bool TrackSizeKey(int virtualKey, bool down);
void TrackSizeCaptureChanged(TControl* oldCapture);
// Hit-tests a form under the pointer: the answer to WM_NCHITTEST when the pointer is over the
// form's own area (not over a windowed child), else HTCLIENT.
int FormHitTest(TControl* target, TPoint screen);

}  // namespace ui
