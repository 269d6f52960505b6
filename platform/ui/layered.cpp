#include "platform/ui/layered.h"

#include "platform/ui/kernel_p.h"

#include <QtGui/qguiapplication_platform.h>
#include <QByteArray>
#include <QGuiApplication>
#include <QImage>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <vector>

#if defined(ZELTO_HAVE_XCB)
#include <xcb/xcb.h>
#endif

namespace ui {

namespace {

std::optional<bool> gCompositedOverride;

#if defined(ZELTO_HAVE_XCB) && QT_CONFIG(xcb)
// The screen Qt's X connection uses by default: the number after the dot of the display name.
int DefaultX11Screen() {
    const QByteArray display = qgetenv("DISPLAY");
    const qsizetype colon = display.lastIndexOf(':');
    const qsizetype dot = display.indexOf('.', colon < 0 ? 0 : colon);
    if (colon < 0 || dot < 0) return 0;
    bool ok = false;
    const int screen = display.mid(dot + 1).toInt(&ok);
    return ok && screen >= 0 ? screen : 0;
}

// A compositing manager owns the selection _NET_WM_CM_S<screen> while it runs.
std::optional<bool> AskX11Compositor() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c) return std::nullopt;
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(DefaultX11Screen());
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 1, static_cast<std::uint16_t>(name.size()), name.constData()), nullptr);
    if (!atom) return std::nullopt;
    const xcb_atom_t selection = atom->atom;
    std::free(atom);
    // An atom nobody ever made: no compositor has run on this server.
    if (selection == XCB_ATOM_NONE) return false;
    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr);
    if (!owner) return std::nullopt;
    const bool owned = owner->owner != XCB_WINDOW_NONE;
    std::free(owner);
    return owned;
}
#endif

// The pixels of a per-pixel alpha source (colours premultiplied by the alpha byte) as opaque
// pixels in their own colour, and the part of them to show: the pixels of at least a quarter
// alpha. Down to there undoing the premultiplication keeps each channel within 2 of its colour;
// below, the colour is lost (at alpha 1 every channel is 0 or 1), and such a pixel would have
// shown mostly what lies under it.
constexpr std::uint32_t kLeastShownAlpha = 64;

QRegion MakeOpaque(QImage& pixels) {
    std::vector<QRect> shown;
    for (int y = 0; y < pixels.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(pixels.scanLine(y));
        int runStart = -1;
        for (int x = 0; x <= pixels.width(); ++x) {
            const bool inside = x < pixels.width() && (line[x] >> 24) >= kLeastShownAlpha;
            if (x < pixels.width()) {
                const std::uint32_t a = line[x] >> 24;
                const auto own = [a](std::uint32_t channel) {
                    return a == 0 ? 0u : std::min<std::uint32_t>(255, (channel * 255 + a / 2) / a);
                };
                const QRgb p = line[x];
                line[x] =
                    0xFF000000u | own((p >> 16) & 0xFF) << 16 | own((p >> 8) & 0xFF) << 8 | own(p & 0xFF);
            }
            if (inside && runStart < 0) runStart = x;
            if (!inside && runStart >= 0) {
                shown.emplace_back(runStart, y, x - runStart, 1);
                runStart = -1;
            }
        }
    }
    QRegion region;
    region.setRects(shown.data(), static_cast<int>(shown.size()));
    return region;
}

}  // namespace

bool DesktopComposited() {
    if (gCompositedOverride) return *gCompositedOverride;
#if defined(ZELTO_HAVE_XCB) && QT_CONFIG(xcb)
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        if (const std::optional<bool> composited = AskX11Compositor()) return *composited;
#endif
    return true;
}

void SetDesktopCompositedOverride(std::optional<bool> composited) {
    gCompositedOverride = composited;
}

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
        auto* layered = dynamic_cast<TLayeredWindow*>(window);
        const bool perPixel = (flags & ULW_ALPHA) && blend && (blend->AlphaFormat & AC_SRC_ALPHA);
        if (layered && perPixel && !window->Parent() && src->Surface() && !DesktopComposited()) {
            QImage pixels =
                src->Surface()
                    ->copy(QRect(from.X + src->Origin().X, from.Y + src->Origin().Y, width, height))
                    .convertToFormat(QImage::Format_ARGB32);
            const QRegion shown = MakeOpaque(pixels);
            TBitmap opaque;
            opaque.LoadFromImage(pixels);
            window->GetWindowCanvas()->Draw(0, 0, opaque);
            layered->SetPixelShape(shown);
        } else {
            window->GetWindowCanvas()->CopyRect({0, 0, width, height}, *src,
                                                {from.X, from.Y, from.X + width, from.Y + height});
            if (layered) layered->SetPixelShape(std::nullopt);
        }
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
    ApplyShape();
}

void TLayeredWindow::SetPixelShape(std::optional<QRegion> shape) {
    FPixelShape = std::move(shape);
    ApplyShape();
}

void TLayeredWindow::ApplyShape() {
    if (!FPixelShape) {
        SetWindowShape(FRegion);
        return;
    }
    // An empty window region shows the whole window; an empty shape would too, so a window left
    // with nothing to show gets a rectangle outside itself.
    const QRegion shown = FRegion.isEmpty() ? *FPixelShape : FRegion.intersected(*FPixelShape);
    SetWindowShape(shown.isEmpty() ? QRegion(-1, -1, 1, 1) : shown);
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
    ApplyShape();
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
