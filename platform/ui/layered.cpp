#include "platform/ui/layered.h"

#include "platform/ui/kernel_p.h"

#include <QWidget>

namespace ui {

void TWinControl::SetLayeredAttributes(const TLayeredAttributes& a) {
    if (a == FLayered) return;
    FLayered = a;
    ApplyLayered();
}

void TWinControl::ApplyLayered() {
    if (!FWidget || !FWidget->isWindow()) return;
    const bool alpha = FLayered.Layered && (FLayered.Flags & LWA_ALPHA);
    const double opacity = alpha ? FLayered.Alpha / 255.0 : 1.0;
    if (FWidget->windowOpacity() != opacity) FWidget->setWindowOpacity(opacity);
}

bool SetLayeredWindowAttributes(TWinControl* window, TColor key, std::uint8_t alpha, std::uint32_t flags) {
    if (!window) return false;
    window->SetLayeredAttributes({true, key, alpha, flags});
    return true;
}

bool UpdateLayeredWindow(TWinControl* window, TCanvas* /*dstDC*/, const TPoint* dst, const TSize* size,
                         TCanvas* src, const TPoint* srcPoint, TColor key, const BLENDFUNCTION* blend,
                         std::uint32_t flags) {
    if (!window) return false;
    int left = window->Left(), top = window->Top();
    if (dst) {
        // Screen coordinates, turned into the parent's client coordinates for a child window.
        const TPoint origin = window->Parent() ? window->Parent()->ClientOrigin() : TPoint{};
        left = dst->X - origin.X;
        top = dst->Y - origin.Y;
    }
    const int width = size ? size->cx : window->Width();
    const int height = size ? size->cy : window->Height();
    window->SetBounds(left, top, width, height);
    if (src) {
        // What the window would paint is painted first, so the pixels given here stay.
        window->HandleNeeded();
        window->Update();
        const TPoint from = srcPoint ? *srcPoint : TPoint{};
        window->GetWindowCanvas()->CopyRect({0, 0, width, height}, *src,
                                            {from.X, from.Y, from.X + width, from.Y + height});
    }
    TLayeredAttributes a = window->LayeredAttributes();
    a.Layered = true;
    if (flags & ULW_OPAQUE) {
        a.Flags &= ~LWA_ALPHA;
        a.Alpha = 255;
    } else if ((flags & ULW_ALPHA) && blend) {
        a.Flags |= LWA_ALPHA;
        a.Alpha = blend->SourceConstantAlpha;
    }
    if (flags & ULW_COLORKEY) {
        a.Flags |= LWA_COLORKEY;
        a.Key = key;
    }
    window->SetLayeredAttributes(a);
    return true;
}

// ---- the layered window -------------------------------------------------------------------

TLayeredWindow::TLayeredWindow(TComponent* owner) : TCustomControl(owner) {
    FVisible = false;
}

void TLayeredWindow::SetWindowRegion(const QRegion& region) {
    FRegion = region;
    SetWindowShape(FRegion);
}

void TLayeredWindow::CreateWnd() {
    TCustomControl::CreateWnd();
    QWidget* w = Widget();
    if (!w || Parent()) return;
    // Never a Qt pop-up, which would grab the input and close itself. New flags make the
    // platform window again, so the opacity the layered state gave is given back.
    const double opacity = w->windowOpacity();
    w->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                      Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput |
                      Qt::NoDropShadowWindowHint);
    w->setAttribute(Qt::WA_ShowWithoutActivating);
    w->setFocusPolicy(Qt::NoFocus);
    SyncWidgetGeometry();
    w->setWindowOpacity(opacity);
    SetWindowRegion(FRegion);
    if (FVisible) w->show();
}

void TLayeredWindow::Dispatch(TMessage& m) {
    if (m.Msg == CM_VISIBLECHANGED && !Parent()) {
        // A top-level window shows and hides itself; no form is activated or deactivated. What
        // UpdateLayeredWindow gave it stays: nothing is painted anew.
        if (FVisible) {
            HandleNeeded();
            Widget()->show();
        } else if (Widget()) {
            Widget()->hide();
        }
    }
    TCustomControl::Dispatch(m);
}

}  // namespace ui
