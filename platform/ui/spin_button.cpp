/*
 * Runs a two-part button that repeats while held. MouseDown sets FPressed and starts a timer,
 * MouseMove keeps FOver up to date, and the timer message in WndProc or the release in MouseUp
 * turns the press into clicks through ClickHalf, which the arrow keys use too. Stop ends a press
 * without clicking, and Paint draws from FPressed and FOver.
 */
#include "platform/ui/spin_button.h"

#include "platform/ui/application.h"
#include "platform/ui/graphic.h"
#include "platform/ui/theme.h"
#include "platform/ui/timers.h"

namespace ui {

TSpinButton::TSpinButton(TComponent* owner) : TCustomControl(owner) {
    SetControlStyle((ControlStyle() & ~(csClickEvents | csDoubleClicks)) | csCaptureMouse);
    SetColor(clBtnFace);
    SetBounds(0, 0, 20, 25);
}

TSpinButton::~TSpinButton() {
    // The timer is set for this object, so it must not outlive it.
    KillTimer(this, RepeatTimerId);
}

void TSpinButton::SetFocusControl(TWinControl* c) {
    // Being registered with the focus control lets Notification clear the pointer when that
    // control is removed, before MouseDown could use it again.
    if (FFocusControl) FFocusControl->RemoveFreeNotification(this);
    FFocusControl = c;
    if (c) c->FreeNotification(this);
}

void TSpinButton::Notification(TComponent* component, TOperation operation) {
    TCustomControl::Notification(component, operation);
    if (operation == opRemove && component == FFocusControl) FFocusControl = nullptr;
}

// Keeps the pointer and makes no copy: the bitmap must live as long as it is set here.
void TSpinButton::SetUpGlyph(const TBitmap* glyph) {
    FUpGlyph = glyph;
    Invalidate();
}

void TSpinButton::SetDownGlyph(const TBitmap* glyph) {
    FDownGlyph = glyph;
    Invalidate();
}

// Both halves split at Height() / 2, so no row is shared or left out: a height of 25 gives rows 0
// to 11 up and 12 to 24 down.
TRect TSpinButton::UpRect() const {
    return Rect(0, 0, Width(), Height() / 2);
}

TRect TSpinButton::DownRect() const {
    return Rect(0, Height() / 2, Width(), Height());
}

void TSpinButton::UpClick() {
    if (OnUpClick) OnUpClick(this);
}

void TSpinButton::DownClick() {
    if (OnDownClick) OnDownClick(this);
}

void TSpinButton::ClickHalf(int half) {
    if (half > 0)
        UpClick();
    else
        DownClick();
}

void TSpinButton::Stop() {
    KillTimer(this, RepeatTimerId);
    FPressed = 0;
    FOver = false;
    Invalidate();
}

void TSpinButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TCustomControl::MouseDown(button, shift, x, y);
    if (button != mbLeft || !IsEnabledChain()) return;
    TWinControl* target = FFocusControl && FFocusControl->CanFocus() ? FFocusControl : this;
    if (target->CanFocus() && !target->Focused()) target->SetFocus();
    FPressed = UpRect().Contains({x, y}) ? 1 : -1;
    FOver = true;
    SetTimer(this, RepeatTimerId, RepeatDelay);
    Invalidate();
}

void TSpinButton::MouseMove(TShiftState shift, int x, int y) {
    TCustomControl::MouseMove(shift, x, y);
    if (!FPressed) return;
    const bool over = (FPressed > 0 ? UpRect() : DownRect()).Contains({x, y});
    if (over != FOver) {
        FOver = over;
        Invalidate();
    }
}

void TSpinButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    // Saved before Stop clears FPressed. Stop runs before the click, so a handler finds no press
    // and no running timer. The release clicks even after repeats: held for 650 ms, timely ticks
    // at 400, 500 and 600 and the release make four clicks.
    const int half = button == mbLeft ? FPressed : 0;
    const bool over = half && (half > 0 ? UpRect() : DownRect()).Contains({x, y});
    if (half) Stop();
    TCustomControl::MouseUp(button, shift, x, y);
    if (over) ClickHalf(half);
}

void TSpinButton::WndProc(TMessage& m) {
    switch (m.Msg) {
        case WM_TIMER:
            if (m.WParam == RepeatTimerId) {
                if (!FPressed) {
                    KillTimer(this, RepeatTimerId);
                } else {
                    // Set again before the click: if the handler ends the press, Stop then has the
                    // last word on the timer. With the pointer off the half the ticks go on
                    // without clicks, so coming back resumes the repeat.
                    SetTimer(this, RepeatTimerId, RepeatInterval);
                    if (FOver) ClickHalf(FPressed);
                }
                return;
            }
            break;
        case WM_LBUTTONUP:
            // The capture goes before the release reaches MouseUp; that loss is the release's own.
            FReleasing = true;
            // Without the flag, the capture loss would call Stop, MouseUp would find FPressed at 0
            // and the click would be lost.
            TCustomControl::WndProc(m);
            FReleasing = false;
            return;
        case WM_CANCELMODE:
        case WM_CAPTURECHANGED:
            if (FPressed && !FReleasing && GetCapture() != this) Stop();
            break;
        // Asks for the arrow keys, which dialog navigation could otherwise take before KeyDown.
        case WM_GETDLGCODE: m.Result = DLGC_WANTARROWS; return;
        default: break;
    }
    TCustomControl::WndProc(m);
}

void TSpinButton::KeyDown(std::uint16_t& key, TShiftState shift) {
    TCustomControl::KeyDown(key, shift);
    if (key == VK_UP || key == VK_DOWN) {
        ClickHalf(key == VK_UP ? 1 : -1);
        key = 0;
    }
}

void TSpinButton::Paint() {
    TCanvas& c = Canvas();
    c.Brush.SetColor(Color());
    c.FillRect(ClientRect());
    const bool enabled = IsEnabledChain();
    HTHEME theme = OpenThemeData(this, "spin");
    for (int half : {1, -1}) {
        const TRect r = half > 0 ? UpRect() : DownRect();
        const bool down = FPressed == half && FOver;
        const TBitmap* glyph = half > 0 ? FUpGlyph : FDownGlyph;
        if (theme) {
            DrawThemeBackground(theme, c, half > 0 ? SPNP_UP : SPNP_DOWN,
                                !enabled ? UPS_DISABLED
                                : down   ? UPS_PRESSED
                                         : UPS_NORMAL,
                                r);
        } else if (glyph) {
            c.DrawFrameControl(r, DFC_BUTTON, DFCS_BUTTONPUSH | (down ? DFCS_PUSHED : 0u));
        } else {
            c.DrawFrameControl(r, DFC_SCROLL,
                               (half > 0 ? DFCS_SCROLLUP : DFCS_SCROLLDOWN) | (down ? DFCS_PUSHED : 0u) |
                                   (enabled ? 0u : std::uint32_t{DFCS_INACTIVE}));
        }
        if (glyph && !glyph->Empty()) {
            // Example: a 9 by 5 glyph in a half 20 by 12 lands 5 right and 3 down from its corner,
            // or 6 and 4 while down.
            const int x = r.Left + (r.Width() - glyph->Width()) / 2 + (down ? 1 : 0);
            const int y = r.Top + (r.Height() - glyph->Height()) / 2 + (down ? 1 : 0);
            const TRect src = Rect(0, 0, glyph->Width(), glyph->Height());
            c.BrushCopy(Bounds(x, y, glyph->Width(), glyph->Height()), *glyph, src,
                        glyph->EffectiveTransparentColor());
        }
    }
    if (theme) CloseThemeData(theme);
}

}  // namespace ui
