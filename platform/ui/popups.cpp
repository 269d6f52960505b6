/*
 * Shows pop-up forms that do not take the activation, follows which form the window system has
 * active, and resizes forms by mouse. A pop-up takes its window flags and owner anew at each show,
 * and PopupRoot follows those owners so that a form and its pop-ups count as one for activation. A
 * resize starts from WM_NCLBUTTONDOWN in the form's default handler, runs through TrackSizeMove
 * and finishes in EndTracking. The activation and the resize each keep a process-wide record of a
 * form and its serial, by which a destroyed form is noticed.
 */
#include "platform/ui/popups.h"

#include "platform/ui/application.h"
#include "platform/ui/kernel_p.h"

#include <QGuiApplication>
#include <QWindow>

namespace ui {

// ---- the pop-up form ----------------------------------------------------------------------------

TPopupForm::TPopupForm(TComponent* owner) : TForm(owner) {}

TPopupForm::~TPopupForm() {
    SetPopupParent(nullptr);
    // SetPopupParent leaves the registration alone when the parent is also the shown owner, so it
    // is removed here.
    if (FShownOwner) FShownOwner->RemoveFreeNotification(this);
}

void TPopupForm::SetPopupParent(TForm* form) {
    if (form == FPopupParent) return;
    // One registration serves both fields. Removing it while FShownOwner still points at the form
    // would leave that pointer dangling after the form's destruction.
    if (FPopupParent && FPopupParent != FShownOwner) FPopupParent->RemoveFreeNotification(this);
    FPopupParent = form;
    if (form) form->FreeNotification(this);
}

void TPopupForm::Notification(TComponent* component, TOperation operation) {
    TForm::Notification(component, operation);
    if (operation != opRemove) return;
    if (component == FPopupParent) FPopupParent = nullptr;
    if (component == FShownOwner) {
        FShownOwner = nullptr;
        if (QWidget* w = Widget(); w && w->windowHandle()) w->windowHandle()->setTransientParent(nullptr);
    }
}

void TPopupForm::ApplyWindowFlags() {
    QWidget* w = Widget();
    if (!w) return;
    Qt::WindowFlags flags =
        Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus;
    // Shadow is read at each show, so a change to it takes effect the next time the pop-up
    // appears.
    if (!Shadow) flags |= Qt::NoDropShadowWindowHint;
    // The comparison keeps a visible pop-up from being hidden when its flags are already right.
    if (w->windowFlags() != flags) {
        w->setWindowFlags(flags);  // hides the window; Dispatch shows it again
        SyncWidgetGeometry();
    }
    w->setAttribute(Qt::WA_ShowWithoutActivating);
    w->setFocusPolicy(Qt::NoFocus);
}

void TPopupForm::CreateWnd() {
    TForm::CreateWnd();
    ApplyWindowFlags();
}

// The owner is taken again at each show: the explicit popup parent, else the active form (or the
// form the window system has active when the kernel has none).
void TPopupForm::TakeOwner() {
    TForm* owner = FPopupParent;
    if (!owner) {
        // When the active form is itself a pop-up, the form at the end of its owner chain is taken
        // instead.
        owner = PopupRoot(ActiveForm());
        if (!owner) owner = WindowSystemActiveForm();
    }
    // A pop-up cannot own itself; it is then shown without a transient parent.
    if (owner == this) owner = nullptr;
    if (owner != FShownOwner) {
        if (FShownOwner && FShownOwner != FPopupParent) FShownOwner->RemoveFreeNotification(this);
        FShownOwner = owner;
        if (owner) owner->FreeNotification(this);
    }
    QWidget* w = Widget();
    if (!w) return;
    w->winId();  // makes the platform window, so it can take a transient parent
    QWindow* parentWindow = nullptr;
    if (owner) {
        // The owner may not have its widget yet, and the next lines need one.
        owner->HandleNeeded();
        owner->Widget()->winId();
        parentWindow = owner->Widget()->windowHandle();
    }
    if (QWindow* win = w->windowHandle()) win->setTransientParent(parentWindow);
}

void TPopupForm::Dispatch(TMessage& m) {
    // Flags and owner must be settled before the base class handles the show. A hide (WParam 0)
    // goes straight through.
    if (m.Msg == CM_VISIBLECHANGED && m.WParam != 0) {
        HandleNeeded();
        ApplyWindowFlags();
        TakeOwner();
    }
    TForm::Dispatch(m);
}

// Follows the explicit parent first, else the owner of the last show. For a pop-up B owned by a
// pop-up A owned by a form F, the result is F; a pop-up without an owner is its own root, and null
// gives null.
TForm* PopupRoot(TForm* form) {
    // A chain of pop-ups is short; the bound stops a cycle made by hand.
    for (int depth = 0; form && depth < 64; ++depth) {
        auto* p = dynamic_cast<TPopupForm*>(form);
        if (!p) return form;
        TForm* owner = p->PopupParent() ? p->PopupParent() : p->ShownOwner();
        if (!owner) return form;
        form = owner;
    }
    return form;
}

// ---- the window system's activation -------------------------------------------------------------

namespace {

struct TWindowSystemState {
    TForm* Active = nullptr;
    std::uint64_t Serial = 0;
};

TWindowSystemState& WS() {
    static TWindowSystemState s;
    return s;
}

}  // namespace

TForm* WindowSystemActiveForm() {
    TWindowSystemState& s = WS();
    return IsAlive(s.Active, s.Serial) ? s.Active : nullptr;
}

void WindowSystemActivated(TForm* form) {
    if (!IsLiveControl(form)) return;
    TWindowSystemState& s = WS();
    // Recorded before the early returns below, so WindowSystemActiveForm is right even when the
    // kernel's active form stays as it is.
    s.Active = form;
    s.Serial = form->Serial();
    TForm* active = ActiveForm();
    if (active && PopupRoot(active) == PopupRoot(form)) return;  // between an owner and its pop-ups
    if (form->NoActivate) return;
    ActivateForm(form);
}

void QtWindowActivated(TForm* form) {
    // A pop-up or a form that never activates (a hint window) does not keep the window system's
    // activation: a platform that activates every window it shows (the offscreen one does, whatever
    // the flags say) has it handed back to the owner, or to the form the kernel has active.
    auto* popup = dynamic_cast<TPopupForm*>(form);
    if (popup || form->NoActivate) {
        // A pop-up hands the activation to its own root, a form that never activates to the root
        // of the active form.
        TForm* owner = popup ? PopupRoot(popup) : PopupRoot(ActiveForm());
        if (owner && owner != form && owner->Widget())
            if (QWindow* w = owner->Widget()->windowHandle()) {
                w->requestActivate();
                return;
            }
        if (form->NoActivate) return;
    }
    // On the offscreen platform the event stops here and does not change the kernel's active form.
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) WindowSystemActivated(form);
}

void WindowSystemDeactivated() {
    WS() = {};
    if (ActiveForm()) ActivateForm(nullptr);
}

// ---- resize tracking ----------------------------------------------------------------------------

namespace {

struct TSizeTrack {
    TForm* Form = nullptr;
    std::uint64_t Serial = 0;
    int Hit = HTNOWHERE;
    // Each move is measured from this point and applied to Original, not to the form's current
    // bounds.
    TPoint Start;
    TRect Original;  // screen bounds when the drag began
    TPoint Last;     // where the last move was
    // Set while EndTracking runs, because releasing the capture or a handler can lead back into
    // it.
    bool Ending = false;
};

TSizeTrack& Track() {
    static TSizeTrack t;
    return t;
}

bool Live(const TSizeTrack& t) {
    return t.Form && IsAlive(t.Form, t.Serial);
}

void ApplyRect(TForm* form, const TRect& r) {
    form->SetBounds(r.Left, r.Top, r.Width(), r.Height());
}

// Ends the drag, going back to the original bounds when restore is set. If the form is already
// gone, just the record is cleared.
void EndTracking(bool restore) {
    TSizeTrack& t = Track();
    if (!t.Form || t.Ending) return;
    t.Ending = true;
    TForm* form = Live(t) ? t.Form : nullptr;
    const TRect original = t.Original;
    if (form && GetCapture() == form) ReleaseCapture();
    if (form && restore) ApplyRect(form, original);
    // Checked again because setting the bounds may run handlers that destroy the form.
    if (form && IsLiveControl(form)) form->Perform(WM_EXITSIZEMOVE);
    t = {};
}

}  // namespace

bool IsSizingHitCode(int hit) {
    // Relies on the edge and corner codes being consecutive.
    return hit >= HTLEFT && hit <= HTBOTTOMRIGHT;
}

TCursor CursorForHitCode(int hit) {
    switch (hit) {
        case HTLEFT:
        case HTRIGHT: return crSizeWE;
        case HTTOP:
        case HTBOTTOM: return crSizeNS;
        case HTTOPLEFT:
        case HTBOTTOMRIGHT: return crSizeNWSE;
        case HTTOPRIGHT:
        case HTBOTTOMLEFT: return crSizeNESW;
        default: return crArrow;
    }
}

bool SizeTracking() {
    return Live(Track());
}

void CancelSizeTracking() {
    EndTracking(true);
}

void BeginSizeTracking(TForm* form, int hitCode, TPoint screen) {
    if (!IsLiveControl(form) || !IsSizingHitCode(hitCode)) return;
    // A drag still running is ended at the size it has reached.
    if (SizeTracking()) EndTracking(false);
    TSizeTrack& t = Track();
    t.Form = form;
    t.Serial = form->Serial();
    t.Hit = hitCode;
    t.Start = screen;
    t.Last = screen;
    t.Original = form->BoundsRect();
    form->Perform(WM_ENTERSIZEMOVE);
    // The record was filled before WM_ENTERSIZEMOVE, so a handler that cancels the drag or
    // destroys the form shows up here, and the capture is not taken.
    if (!Live(t)) {
        t = {};
        return;
    }
    SetCapture(form);
}

bool TrackSizeMove(TPoint screen) {
    TSizeTrack& t = Track();
    if (!Live(t)) return false;
    t.Last = screen;
    const int dx = screen.X - t.Start.X, dy = screen.Y - t.Start.Y;
    // Starting from the original bounds each time keeps the constraints of one move from building
    // up in the next.
    TRect r = t.Original;
    const bool left = t.Hit == HTLEFT || t.Hit == HTTOPLEFT || t.Hit == HTBOTTOMLEFT;
    const bool right = t.Hit == HTRIGHT || t.Hit == HTTOPRIGHT || t.Hit == HTBOTTOMRIGHT;
    const bool top = t.Hit == HTTOP || t.Hit == HTTOPLEFT || t.Hit == HTTOPRIGHT;
    const bool bottom = t.Hit == HTBOTTOM || t.Hit == HTBOTTOMLEFT || t.Hit == HTBOTTOMRIGHT;
    if (left) r.Left += dx;
    if (right) r.Right += dx;
    if (top) r.Top += dy;
    if (bottom) r.Bottom += dy;
    // The constraints hold the edge that is not dragged in place.
    int w = r.Width(), h = r.Height();
    t.Form->ConstrainSize(w, h);
    // With an original Left of 100 and Right of 300, dragging the left edge by 30 gives a width of
    // 170. If the constraints raise that to 180, Left becomes 120 and Right stays 300.
    if (left)
        r.Left = r.Right - w;
    else
        r.Right = r.Left + w;
    if (top)
        r.Top = r.Bottom - h;
    else
        r.Bottom = r.Top + h;
    // Copied because a WM_SIZING handler may end the drag, which resets the record.
    const std::uint64_t serial = t.Serial;
    // The hit code is shifted to the matching WMSZ_ edge number, HTLEFT giving WMSZ_LEFT. The
    // handler gets the address of r and may change it; the changed rectangle is applied without
    // being constrained again.
    t.Form->Perform(WM_SIZING, static_cast<WPARAM>(t.Hit - HTLEFT + WMSZ_LEFT), reinterpret_cast<LPARAM>(&r));
    if (!IsAlive(t.Form, serial)) {
        Track() = {};
        return true;
    }
    ApplyRect(t.Form, r);
    return true;
}

bool TrackSizeButton(TMouseButton button, bool down, TPoint screen) {
    // While a drag runs, every button event is reported as handled, though just the left button's
    // release ends it.
    if (!SizeTracking()) return false;
    if (button == mbLeft && !down) {
        // The release may come at a point no move has reported, so the size catches up first.
        if (screen != Track().Last) TrackSizeMove(screen);
        EndTracking(false);
    }
    return true;
}

bool TrackSizeKey(int virtualKey, bool down) {
    if (!SizeTracking()) return false;
    // Esc restores the original bounds and Enter keeps the present ones; other keys are swallowed
    // during the drag.
    if (down && virtualKey == VK_ESCAPE)
        EndTracking(true);
    else if (down && virtualKey == VK_RETURN)
        EndTracking(false);
    return true;
}

void TrackSizeCaptureChanged(TControl* oldCapture) {
    TSizeTrack& t = Track();
    // Losing the capture to something else cancels the drag. The release made by EndTracking
    // itself is ignored through Ending.
    if (t.Form && !t.Ending && oldCapture == t.Form) EndTracking(true);
}

int FormHitTest(TControl* target, TPoint screen) {
    TControl* w = target;
    while (w && !dynamic_cast<TWinControl*>(w)) w = w->Parent();
    auto* form = dynamic_cast<TForm*>(w);
    // Only a form without a parent is asked. A point on another windowed control, or on no
    // control, counts as client area.
    if (!form || form->Parent()) return HTCLIENT;
    return static_cast<int>(form->Perform(WM_NCHITTEST, 0, MakeLParam(screen.X, screen.Y)));
}

// ---- the form's defaults ------------------------------------------------------------------------

void TForm::DefaultHandler(TMessage& m) {
    switch (m.Msg) {
        // A form therefore has sizing edges only where its own handling of WM_NCHITTEST answers
        // with a sizing code.
        case WM_NCHITTEST: m.Result = HTCLIENT; return;
        case WM_NCACTIVATE: m.Result = 1; return;
        case WM_NCLBUTTONDOWN:
            if (IsSizingHitCode(static_cast<int>(m.WParam)))
                BeginSizeTracking(this, static_cast<int>(m.WParam),
                                  {XFromLParam(m.LParam), YFromLParam(m.LParam)});
            return;
        default: TWinControl::DefaultHandler(m); return;
    }
}

}  // namespace ui
