/*
 * Answers questions about monitors, system metrics and the system font through one replaceable
 * service. The functions in Screen ask ScreenService() for a new monitor list on each call and
 * keep none, so a changed screen layout or service shows at the next call. SystemMetric takes its
 * screen sizes from those same functions, which lead back to the installed service's Monitors().
 * When the list is empty, rectangles come from a fixed fallback monitor, while MonitorCount still
 * reports 0.
 */
#include "platform/ui/screen.h"

#include "platform/ui/application.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <limits>

namespace ui {

namespace {

// Qt's screens: geometry is the monitor, availableGeometry the part without task bars.
class TQtScreen : public TScreenService {
public:
    std::vector<TMonitor> Monitors() const override {
        std::vector<TMonitor> list;
        // Without an application object there are no screens to ask for; the empty list leads
        // callers to Fallback().
        if (!QGuiApplication::instance()) return list;
        const QScreen* primary = QGuiApplication::primaryScreen();
        int n = 0;
        for (const QScreen* s : QGuiApplication::screens())
            list.push_back({n++, TRect::FromQRect(s->geometry()), TRect::FromQRect(s->availableGeometry()),
                            s == primary});
        return list;
    }
};

// Built on first use. The owning pointer itself is returned by reference so that SetScreenService
// can exchange it.
std::unique_ptr<TScreenService>& CurrentScreen() {
    static std::unique_ptr<TScreenService> service = std::make_unique<TQtScreen>();
    return service;
}

// Squared distance from a point to a rectangle (0 inside).
long long Distance2(const TRect& r, TPoint p) {
    // Right and Bottom lie just outside the rectangle: with Right at 1024, a point at X 1024 is 1
    // away and one at 1023 is inside. The squares are formed in 64 bits, as they could overflow an
    // int.
    const long long dx = p.X < r.Left ? r.Left - p.X : p.X >= r.Right ? p.X - r.Right + 1 : 0;
    const long long dy = p.Y < r.Top ? r.Top - p.Y : p.Y >= r.Bottom ? p.Y - r.Bottom + 1 : 0;
    return dx * dx + dy * dy;
}

TMonitor Fallback() {
    // No screen at all: one 1024x768 monitor, so callers always get a usable rectangle.
    return {0, Rect(0, 0, 1024, 768), Rect(0, 0, 1024, 768), true};
}

}  // namespace

int TScreenService::SystemMetric(int index) const {
    switch (index) {
        // Screen sizes come from the installed service, which need not be this object. The fixed
        // values below do not depend on any monitor, and an unknown index gives 0.
        case SM_CXSCREEN: return Screen::Width();
        case SM_CYSCREEN: return Screen::Height();
        case SM_XVIRTUALSCREEN: return Screen::DesktopRect().Left;
        case SM_YVIRTUALSCREEN: return Screen::DesktopRect().Top;
        case SM_CXVIRTUALSCREEN: return Screen::DesktopRect().Width();
        case SM_CYVIRTUALSCREEN: return Screen::DesktopRect().Height();
        case SM_CMONITORS: return Screen::MonitorCount();
        // The classic metrics of the standard scheme at 96 DPI.
        case SM_CXVSCROLL:
        case SM_CYHSCROLL:
        case SM_CYVSCROLL:
        case SM_CXHSCROLL:
        case SM_CYVTHUMB:
        case SM_CXHTHUMB: return 17;
        case SM_CYCAPTION: return 23;
        case SM_CXBORDER:
        case SM_CYBORDER: return 1;
        case SM_CXDLGFRAME:
        case SM_CYDLGFRAME: return 3;
        case SM_CXICON:
        case SM_CYICON:
        case SM_CXCURSOR:
        case SM_CYCURSOR: return 32;
        case SM_CYMENU: return 20;
        case SM_SWAPBUTTON: return 0;
        case SM_CXMIN: return 136;
        case SM_CYMIN: return 39;
        case SM_CXSIZE:
        case SM_CYSIZE: return 22;
        case SM_CXFRAME:
        case SM_CYFRAME: return 4;
        case SM_CXDOUBLECLK:
        case SM_CYDOUBLECLK: return 4;
        case SM_CXEDGE:
        case SM_CYEDGE: return 2;
        case SM_CXSMICON:
        case SM_CYSMICON: return 16;
        case SM_CXDRAG:
        case SM_CYDRAG: return 4;
        default: return 0;
    }
}

TFont TScreenService::SystemFont() const {
    TFont f;
    f.SetName(QStringLiteral("Tahoma"));
    f.SetHeight(-11);
    return f;
}

TScreenService& ScreenService() {
    return *CurrentScreen();
}

// The caller receives the previous service and owns it; references obtained earlier from
// ScreenService() point into that object. Passing null installs a new Qt service, so there is
// always one to ask.
std::unique_ptr<TScreenService> SetScreenService(std::unique_ptr<TScreenService> service) {
    std::unique_ptr<TScreenService> old = std::move(CurrentScreen());
    CurrentScreen() = service ? std::move(service) : std::make_unique<TQtScreen>();
    return old;
}

int GetSystemMetrics(int index) {
    return ScreenService().SystemMetric(index);
}

namespace Screen {

int MonitorCount() {
    return static_cast<int>(ScreenService().Monitors().size());
}

TMonitor Monitors(int index) {
    const auto list = ScreenService().Monitors();
    if (index < 0 || index >= static_cast<int>(list.size())) return Fallback();
    return list[static_cast<std::size_t>(index)];
}

TMonitor PrimaryMonitor() {
    const auto list = ScreenService().Monitors();
    for (const TMonitor& m : list)
        if (m.Primary) return m;
    // If no monitor is marked primary, the first one stands in.
    return list.empty() ? Fallback() : list.front();
}

// The nearest monitor, so a point off every screen still finds one. A point inside has distance 0,
// and on a tie the earlier monitor in the list wins.
TMonitor MonitorFromPoint(TPoint p) {
    const auto list = ScreenService().Monitors();
    if (list.empty()) return Fallback();
    const TMonitor* best = &list.front();
    long long bestDistance = std::numeric_limits<long long>::max();
    for (const TMonitor& m : list) {
        const long long d = Distance2(m.BoundsRect, p);
        if (d < bestDistance) {
            bestDistance = d;
            best = &m;
        }
    }
    return *best;
}

// The monitor sharing the largest area wins: a window from X 900 to 1100 over monitors 0..1024 and
// 1024..2048 overlaps them by 124 and 76, so the first is chosen. Without any overlap, including
// for an empty rectangle, the monitor nearest the centre is taken.
TMonitor MonitorFromRect(const TRect& r) {
    const auto list = ScreenService().Monitors();
    if (list.empty()) return Fallback();
    long long bestArea = 0;
    const TMonitor* best = nullptr;
    for (const TMonitor& m : list) {
        const long long w = std::min(r.Right, m.BoundsRect.Right) - std::max(r.Left, m.BoundsRect.Left);
        const long long h = std::min(r.Bottom, m.BoundsRect.Bottom) - std::max(r.Top, m.BoundsRect.Top);
        if (w > 0 && h > 0 && w * h > bestArea) {
            bestArea = w * h;
            best = &m;
        }
    }
    if (best) return *best;
    return MonitorFromPoint({r.Left + r.Width() / 2, r.Top + r.Height() / 2});
}

TMonitor MonitorFromWindow(const TWinControl* control) {
    if (!control) return PrimaryMonitor();
    const TPoint o = control->ClientToScreen({0, 0});
    const TRect nc = control->NonClientInsets();
    // ClientToScreen gives the corner of the client area; taking off the left and top insets gives
    // the corner of the whole window, frame included.
    return MonitorFromRect(Bounds(o.X - nc.Left, o.Y - nc.Top, control->Width(), control->Height()));
}

TRect WorkAreaRect() {
    return PrimaryMonitor().WorkareaRect;
}

// The smallest rectangle around all monitors. Left or Top is negative when a monitor stands left
// of or above the origin, and gaps between monitors are included.
TRect DesktopRect() {
    const auto list = ScreenService().Monitors();
    if (list.empty()) return Fallback().BoundsRect;
    TRect u = list.front().BoundsRect;
    for (const TMonitor& m : list) {
        u.Left = std::min(u.Left, m.BoundsRect.Left);
        u.Top = std::min(u.Top, m.BoundsRect.Top);
        u.Right = std::max(u.Right, m.BoundsRect.Right);
        u.Bottom = std::max(u.Bottom, m.BoundsRect.Bottom);
    }
    return u;
}

int Width() {
    return PrimaryMonitor().BoundsRect.Width();
}

int Height() {
    return PrimaryMonitor().BoundsRect.Height();
}

TForm* ActiveForm() {
    // The ui:: is needed: an unqualified call would find this function itself and never return.
    return ui::ActiveForm();
}

TWinControl* ActiveControl() {
    return ui::GetFocus();
}

TFont SystemFont() {
    return ScreenService().SystemFont();
}

}  // namespace Screen

}  // namespace ui
