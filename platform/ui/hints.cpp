#include "platform/ui/hints.h"

#include "platform/ui/application.h"
#include "platform/ui/kernel_p.h"
#include "platform/ui/screen.h"
#include "platform/ui/timers.h"

#include <QCoreApplication>
#include <algorithm>
#include <memory>

namespace ui {

namespace {

// The hint window goes this far below the pointer, clear of the cursor's image.
constexpr int kCursorHeightMargin = 20;

struct THintState {
    TControl* Control = nullptr;  // the control whose hint is pending, showing or refused
    std::uint64_t Serial = 0;
    bool Shown = false;
    std::unique_ptr<THintWindow> Window;
    bool WindowStale = false;  // the class changed: make a new one at the next show
    std::unique_ptr<TTimer> Timer;
    THintWindowFactory Factory;
    int Pause = 500;
    int HidePause = 2500;
    bool Enabled = true;
    ~THintState() {
        // After the application is gone its windows cannot be freed any more; FreeWithApplication
        // has freed them while it still existed.
        if (!QCoreApplication::instance()) {
            (void)Window.release();
            (void)Timer.release();
        }
    }
};

THintState& State();

// The hint window and its timer are kernel objects: they go while the application still exists,
// from its destructor, before the widgets they stand on.
void FreeWithApplication() {
    THintState& s = State();
    s.Shown = false;
    s.Control = nullptr;
    s.Timer.reset();
    s.Window.reset();
}

THintState& State() {
    static THintState s;
    static bool registered = false;
    if (!registered && QCoreApplication::instance()) {
        qAddPostRoutine(FreeWithApplication);
        registered = true;
    }
    return s;
}

bool ControlAlive() {
    THintState& s = State();
    return s.Control && IsAlive(s.Control, s.Serial);
}

void StopTimer() {
    if (State().Timer) State().Timer->SetEnabled(false);
}

void StartTimer(int ms, std::function<void()> then) {
    THintState& s = State();
    if (!s.Timer) s.Timer = std::make_unique<TTimer>(nullptr);
    s.Timer->SetEnabled(false);
    s.Timer->SetInterval(static_cast<unsigned>(std::max(1, ms)));
    s.Timer->SetOnTimer([then = std::move(then)](TTimer* t) {
        t->SetEnabled(false);
        then();
    });
    s.Timer->SetEnabled(true);
}

void HideWindow() {
    THintState& s = State();
    s.Shown = false;
    if (s.Window && IsLiveControl(s.Window.get())) s.Window->ReleaseHandle();
}

// The hovered control, or its nearest parent, that has a hint to show.
TControl* HintSource(TControl* c) {
    while (c && c->Hint().isEmpty()) c = c->Parent();
    return c && c->ShowHint() ? c : nullptr;
}

void ShowNow() {
    THintState& s = State();
    if (!ControlAlive() || !s.Enabled) return;
    TControl* c = s.Control;
    THintInfo info;
    info.HintControl = c;
    const TPoint cursor = GetCursorPos();
    info.HintPos = {cursor.X, cursor.Y + kCursorHeightMargin};
    const TMonitor monitor = Screen::MonitorFromPoint(cursor);
    info.HintMaxWidth = monitor.WorkareaRect.Width();
    info.CursorRect = c->ClientRect();
    info.CursorPos = c->ScreenToClient(cursor);
    info.HintStr = c->Hint();
    const auto hideTimeout = [&s](const QString& hint) {
        return std::max(s.HidePause, HintReadingTime(hint));
    };
    info.HideTimeout = hideTimeout(info.HintStr);
    const QString asked = info.HintStr;
    const int askedTimeout = info.HideTimeout;
    const std::uint64_t serial = s.Serial;
    if (c->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&info)) != 0) return;
    if (!IsAlive(c, serial) || info.HintStr.isEmpty()) return;
    // A text the control gave instead gets its own time, unless the control chose one.
    if (info.HideTimeout == askedTimeout && info.HintStr != asked)
        info.HideTimeout = hideTimeout(info.HintStr);
    if (!s.Window || s.WindowStale) {
        s.Window.reset(s.Factory ? s.Factory(nullptr) : new THintWindow(nullptr));
        s.WindowStale = false;
    }
    THintWindow* w = s.Window.get();
    w->NoActivate = true;
    w->SetColor(info.HintColor);
    TRect r = w->CalcHintRect(info.HintMaxWidth, info.HintStr, info.HintData);
    r = r.Offset(info.HintPos.X - r.Left, info.HintPos.Y - r.Top);
    // Kept on the pointer's monitor: pulled left and up inside its work area.
    const TRect wa = monitor.WorkareaRect;
    if (r.Right > wa.Right) r = r.Offset(wa.Right - r.Right, 0);
    if (r.Left < wa.Left) r = r.Offset(wa.Left - r.Left, 0);
    if (r.Bottom > wa.Bottom) r = r.Offset(0, cursor.Y - r.Bottom);  // above the pointer
    if (r.Top < wa.Top) r = r.Offset(0, wa.Top - r.Top);
    w->ActivateHintData(r, info.HintStr, info.HintData);
    s.Shown = true;
    if (info.ReshowTimeout > 0)
        StartTimer(info.ReshowTimeout, [] { ShowNow(); });
    else if (info.HideTimeout > 0)
        StartTimer(info.HideTimeout, [] { HideWindow(); });
}

}  // namespace

// ---- the hint window ------------------------------------------------------------------------------

THintWindow::THintWindow(TComponent* owner) : TForm(owner) {
    NoActivate = true;
    SetColor(clInfoBk);
    Font().Assign(Screen::SystemFont());
    Font().SetColor(clInfoText);
}

TRect THintWindow::CalcHintRect(int maxWidth, const QString& hint, void*) {
    TMeasuringCanvas canvas;
    canvas.Font.Assign(Font());
    TRect r = Rect(0, 0, maxWidth, 0);
    canvas.DrawText(hint, r, DT_CALCRECT | DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
    r.Right += 6;
    r.Bottom += 2;
    return r;
}

void THintWindow::ActivateHint(TRect rect, const QString& hint) {
    SetCaption(hint);
    SetBounds(rect.Left, rect.Top, rect.Width(), rect.Height());
    Show();
    Invalidate();
    Update();
}

void THintWindow::ActivateHintData(TRect rect, const QString& hint, void*) {
    ActivateHint(rect, hint);
}

void THintWindow::PaintWindow(TCanvas& canvas) {
    const TRect r = ClientRect();
    canvas.Brush.SetColor(Color());
    canvas.FillRect(r);
    canvas.Brush.SetColor(clWindowFrame);
    canvas.FrameRect(r);
    canvas.Brush.SetStyle(bsClear);
    canvas.Font.Assign(Font());
    TRect text = Rect(r.Left + 2, r.Top + 2, r.Right - 2, r.Bottom);
    canvas.DrawText(Caption(), text, DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
    canvas.Brush.SetStyle(bsSolid);
}

// ---- the application's side -----------------------------------------------------------------------

void SetHintWindowClass(THintWindowFactory factory) {
    THintState& s = State();
    HideWindow();
    s.Factory = std::move(factory);
    s.WindowStale = true;
}

int HintReadingTime(const QString& hint) {
    // Qt's own tool tips: ten seconds, and 40 ms more for each character past the hundredth.
    return 10000 + 40 * std::max(0, static_cast<int>(hint.size()) - 100);
}

int HintPause() {
    return State().Pause;
}
void SetHintPause(int ms) {
    State().Pause = std::max(0, ms);
}
int HintHidePause() {
    return State().HidePause;
}
void SetHintHidePause(int ms) {
    State().HidePause = std::max(0, ms);
}
bool ShowHints() {
    return State().Enabled;
}
void SetShowHints(bool on) {
    State().Enabled = on;
    if (!on) CancelHint();
}

void CancelHint() {
    THintState& s = State();
    StopTimer();
    HideWindow();
    s.Control = nullptr;
    s.Serial = 0;
}

THintWindow* ShownHintWindow() {
    THintState& s = State();
    return s.Shown && s.Window && s.Window->Visible() ? s.Window.get() : nullptr;
}

TControl* HintControl() {
    return ControlAlive() ? State().Control : nullptr;
}

void HintMouseMove(TControl* hovered) {
    THintState& s = State();
    TControl* source = HintSource(hovered);
    if (source == s.Control && ControlAlive()) return;  // pending, showing, or closed by input
    StopTimer();
    HideWindow();
    s.Control = source;
    s.Serial = source ? source->Serial() : 0;
    if (source && s.Enabled) StartTimer(s.Pause, [] { ShowNow(); });
}

void HintInput() {
    // The hint goes and stays away until the pointer reaches another control.
    StopTimer();
    HideWindow();
}

}  // namespace ui
