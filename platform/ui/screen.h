#pragma once
// The screen service: monitors and their work areas, the nearest monitor to a point or a
// rectangle, system metrics, the system font, and the active form and control. Production reads
// Qt's screens; tests inject a fixed desktop (TScreenScope), so placement is the same everywhere.
#include "platform/ui/graphics.h"
#include "platform/ui/window_messages.h"

#include <memory>
#include <vector>

namespace ui {

class TForm;
class TWinControl;

struct TMonitor {
    int MonitorNum = 0;
    TRect BoundsRect;    // the whole monitor, in desktop coordinates
    TRect WorkareaRect;  // without task bars and docked bars
    bool Primary = false;
};

// What the desktop looks like. Replace it with SetScreenService (or TScreenScope in tests).
class TScreenService {
public:
    virtual ~TScreenService() = default;
    virtual std::vector<TMonitor> Monitors() const = 0;
    // GetSystemMetrics: the SM_ index answers; unknown indexes answer 0. The base answers the
    // classic metrics of the standard scheme and the desktop ones from Monitors().
    virtual int SystemMetric(int index) const;
    // The font of dialogs and hints (face and pixel height).
    virtual TFont SystemFont() const;
};

// A desktop fixed by the caller (tests, and any host that knows its screens better than Qt).
class TFixedScreen : public TScreenService {
public:
    explicit TFixedScreen(std::vector<TMonitor> monitors) : FMonitors(std::move(monitors)) {}
    std::vector<TMonitor> Monitors() const override { return FMonitors; }

private:
    std::vector<TMonitor> FMonitors;
};

TScreenService& ScreenService();
// Installs a service (nullptr: back to Qt's screens); returns the previous one.
std::unique_ptr<TScreenService> SetScreenService(std::unique_ptr<TScreenService> service);

// Installs a service for a scope and puts the previous one back at its end.
class TScreenScope {
public:
    explicit TScreenScope(std::unique_ptr<TScreenService> service)
        : FPrevious(SetScreenService(std::move(service))) {}
    ~TScreenScope() { SetScreenService(std::move(FPrevious)); }
    TScreenScope(const TScreenScope&) = delete;
    TScreenScope& operator=(const TScreenScope&) = delete;

private:
    std::unique_ptr<TScreenService> FPrevious;
};

// The framework's screen object over the service.
namespace Screen {
int MonitorCount();
TMonitor Monitors(int index);
TMonitor PrimaryMonitor();
// The monitor that holds the point, else the nearest one (distance to its bounds).
TMonitor MonitorFromPoint(TPoint p);
// The monitor that overlaps the rectangle most, else the nearest one to its centre.
TMonitor MonitorFromRect(const TRect& r);
// The monitor of a control's window (its screen rectangle).
TMonitor MonitorFromWindow(const TWinControl* control);
TRect WorkAreaRect();  // the primary monitor's work area
TRect DesktopRect();   // the union of all monitors
int Width();           // the primary monitor
int Height();
TForm* ActiveForm();
TWinControl* ActiveControl();
TFont SystemFont();
}  // namespace Screen

int GetSystemMetrics(int index);

}  // namespace ui
