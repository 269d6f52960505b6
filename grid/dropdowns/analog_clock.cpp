// The analog clock: its appearance and settings, the time it shows, the hit tests that turn a
// click into an hour or a minute, the keys, and the hand animation on the kernel's timers.
#include "grid/dropdowns/time_picker_drop_down.h"

#include "platform/rtl/exceptions.h"
#include "platform/rtl/numeric.h"
#include "platform/ui/application.h"
#include "platform/ui/timers.h"

#include <cmath>
#include <numbers>

namespace grid {

using namespace ui;

// ---- appearance and settings --------------------------------------------------------------------

TWatchAppearance::TWatchAppearance() : FPicture(std::make_unique<TPicture>()) {
    // Only the name and size are set here. Reset reads both back from a freshly built object, so
    // this constructor is also the source of the default fonts.
    FHourFont.SetName(QStringLiteral("Tahoma"));
    FHourFont.SetSize(8);
    FAMPMFont.SetName(QStringLiteral("Tahoma"));
    FAMPMFont.SetSize(10);
    // The picture's own change event is passed on to Changed, which is why SetPicture doesn't call
    // Changed itself.
    FPicture->OnChange = [this](TPicture*) { Changed(); };
}

void TWatchAppearance::SetHourFont(const TFont& v) {
    FHourFont.Assign(v);
    Changed();
}

void TWatchAppearance::SetAMPMFont(const TFont& v) {
    FAMPMFont.Assign(v);
    Changed();
}

void TWatchAppearance::SetPicture(const TPicture& v) {
    FPicture->Assign(&v);
}

// The defaults come from a temporary TWatchAppearance, so they are kept in one place, its
// constructor and field initialisers. The picture is left as it is, and so are the colour and
// style of both fonts, of which only name and size go back.
void TWatchAppearance::Reset() {
    const TWatchAppearance d;
    const TChangeEvent saved = std::move(OnChange);
    // A moved-from handler isn't guaranteed to be empty, so it is cleared explicitly to keep the
    // copying below silent.
    OnChange = nullptr;
    TFont hour, ampm;
    hour.Assign(FHourFont);
    ampm.Assign(FAMPMFont);
    FSize = d.FSize;
    FHourPointer = d.FHourPointer;
    FBackgroundColor = d.FBackgroundColor;
    FMinutePointerShadow = d.FMinutePointerShadow;
    FBackgroundColorTo = d.FBackgroundColorTo;
    FHourPointerShadow = d.FHourPointerShadow;
    FSecondPointerShadow = d.FSecondPointerShadow;
    FSecondPointer = d.FSecondPointer;
    FBorderColor = d.FBorderColor;
    FMinutePointer = d.FMinutePointer;
    FAMPMFrame = d.FAMPMFrame;
    FShape = d.FShape;
    FPointerStyle = d.FPointerStyle;
    FBorderStyle = d.FBorderStyle;
    FHourPointerSize = d.FHourPointerSize;
    FSecondPointerSize = d.FSecondPointerSize;
    FMinutePointerSize = d.FMinutePointerSize;
    FHourColor = d.FHourColor;
    FMinuteColor = d.FMinuteColor;
    FCenterPointSize = d.FCenterPointSize;
    FCenterPointColor = d.FCenterPointColor;
    FCenterPointBorderColor = d.FCenterPointBorderColor;
    FBackgroundGradient = d.FBackgroundGradient;
    FRounding = d.FRounding;
    FHourMarkLength = d.FHourMarkLength;
    FHourMarkWidth = d.FHourMarkWidth;
    FMinuteMarkLength = d.FMinuteMarkLength;
    FMinuteMarkWidth = d.FMinuteMarkWidth;
    FBorderWidth = d.FBorderWidth;
    FAMPMColor = d.FAMPMColor;
    FAMPMBorderColor = d.FAMPMBorderColor;
    FCenterPointOuterBorderColor = d.FCenterPointOuterBorderColor;
    FTickMarks = d.FTickMarks;
    FHourMarkStyle = d.FHourMarkStyle;
    FHourFont.SetName(d.FHourFont.Name());
    FHourFont.SetSize(d.FHourFont.Size());
    FAMPMFont.SetName(d.FAMPMFont.Name());
    FAMPMFont.SetSize(d.FAMPMFont.Size());
    OnChange = saved;
}

// Plain fields are written directly and the last three go through their setters, so whatever those
// setters set off finds the fields above already copied.
void TWatchAppearance::Assign(const TWatchAppearance& s) {
    if (&s == this) return;
    FSize = s.FSize;
    FHourPointer = s.FHourPointer;
    FBackgroundColor = s.FBackgroundColor;
    FMinutePointerShadow = s.FMinutePointerShadow;
    FBackgroundColorTo = s.FBackgroundColorTo;
    FHourPointerShadow = s.FHourPointerShadow;
    FSecondPointerShadow = s.FSecondPointerShadow;
    FSecondPointer = s.FSecondPointer;
    FBorderColor = s.FBorderColor;
    FMinutePointer = s.FMinutePointer;
    FHourFont.Assign(s.FHourFont);
    FAMPMFont.Assign(s.FAMPMFont);
    {
        // The picture reports its change through Changed. With OnChange detached, the clock isn't
        // told to repaint from an appearance that is only half copied.
        const TChangeEvent saved = std::move(OnChange);
        OnChange = nullptr;
        FPicture->Assign(s.FPicture.get());
        OnChange = saved;
    }
    FAMPMFrame = s.FAMPMFrame;
    FShape = s.FShape;
    FPointerStyle = s.FPointerStyle;
    FBorderStyle = s.FBorderStyle;
    FHourPointerSize = s.FHourPointerSize;
    FSecondPointerSize = s.FSecondPointerSize;
    FMinutePointerSize = s.FMinutePointerSize;
    FHourColor = s.FHourColor;
    FMinuteColor = s.FMinuteColor;
    FCenterPointSize = s.FCenterPointSize;
    FCenterPointColor = s.FCenterPointColor;
    FCenterPointBorderColor = s.FCenterPointBorderColor;
    FBackgroundGradient = s.FBackgroundGradient;
    FRounding = s.FRounding;
    FHourMarkLength = s.FHourMarkLength;
    FHourMarkWidth = s.FHourMarkWidth;
    FMinuteMarkLength = s.FMinuteMarkLength;
    FMinuteMarkWidth = s.FMinuteMarkWidth;
    FBorderWidth = s.FBorderWidth;
    FAMPMColor = s.FAMPMColor;
    FAMPMBorderColor = s.FAMPMBorderColor;
    SetCenterPointOuterBorderColor(s.FCenterPointOuterBorderColor);
    SetTickMarks(s.FTickMarks);
    SetHourMarkStyle(s.FHourMarkStyle);
}

// In the clock, Changed ends in SettingsChanged, which starts or stops the watch timer. Setting
// the same value again returns before that.
void TWatchSettings::SetAuto(bool v) {
    if (v == FAuto) return;
    FAuto = v;
    Changed();
}

void TWatchSettings::SetSecond(bool v) {
    if (v == FSeconds) return;
    FSeconds = v;
    Changed();
}

// The offset is in minutes: GetCurrentTime divides it by 1440 to turn it into a fraction of a day.
void TWatchSettings::SetTimeOffset(int v) {
    if (v == FTimeOffset) return;
    FTimeOffset = v;
    Changed();
}

// SetAuto comes last because its notification makes the clock redraw at once, and that redraw
// reads the seconds flag and the offset.
void TWatchSettings::Assign(const TWatchSettings& s) {
    FSeconds = s.FSeconds;
    FTimeOffset = s.FTimeOffset;
    SetAuto(s.FAuto);
}

// ---- the clock ----------------------------------------------------------------------------------

namespace {

rtl::TDateTime WithParts(int h, int m, int s, int ms) {
    return rtl::EncodeTime(h, m, s, ms);
}

}  // namespace

TZvWatch::TZvWatch(TComponent* owner)
    : TCustomControl(owner),
      FAppearance(std::make_unique<TWatchAppearance>()),
      FSettings(std::make_unique<TWatchSettings>()) {
    // The face is cached, so a change of appearance needs a full Paint. RefreshHands alone would
    // put the hands over the old face.
    FAppearance->OnChange = [this] { Invalidate(); };
    FSettings->OnChange = [this] { SettingsChanged(); };
    FWatchTimer = new TTimer(this);
    // Ten ticks a second keep the second hand within about a tenth of a second of the clock. Each
    // tick is cheap, as it only redraws the hands over the cached face.
    FWatchTimer->SetInterval(100);
    FWatchTimer->SetEnabled(FSettings->Auto());
    FWatchTimer->SetOnTimer([this](TTimer*) { RefreshHands(); });
    FAnimationTimer = new TTimer(this);
    // Stays off until SetHour or SetMinute has a target to move to. Each tick then moves the hand
    // one step, so FAnimationFactor sets how many ticks a move takes.
    FAnimationTimer->SetEnabled(false);
    FAnimationTimer->SetInterval(1);
    FAnimationTimer->SetOnTimer([this](TTimer*) { AnimationTick(); });
    SetBounds(Left(), Top(), 180, 180);
    FBKGCache.SetSize(180, 180);
}

TZvWatch::~TZvWatch() {
    // Both handlers and both timer callbacks capture this, so they are cut off before the members
    // they use are destroyed.
    FAppearance->OnChange = nullptr;
    FSettings->OnChange = nullptr;
    delete FWatchTimer;
    delete FAnimationTimer;
    FWatchTimer = FAnimationTimer = nullptr;
}

QString TZvWatch::Version() const {
    const std::uint32_t v = GetVersionNr();
    return QStringLiteral("%1.%2.%3.%4")
        .arg(v >> 24)
        .arg((v >> 16) & 0xFF)
        .arg((v >> 8) & 0xFF)
        .arg(v & 0xFF);
}

bool TZvWatch::Animating() const {
    return FAnimationTimer && FAnimationTimer->Enabled();
}

// In Auto mode the stored FTime is ignored and the system time is used. A TDateTime counts days,
// so an offset of 90 minutes adds 90 / 1440 = 0.0625.
rtl::TDateTime TZvWatch::GetCurrentTime() const {
    if (FSettings->Auto()) return ui::Now() + FSettings->TimeOffset() / 1440.0;
    return FTime;
}

// Stores the time without redrawing the hands, which is left to the caller. The morning flag
// follows the hour only while FInternalSet is on, as SetTime arranges.
void TZvWatch::SetTimeInternal(rtl::TDateTime x) {
    if (x == FTime) return;
    // Stored before SetAM is called, because SetAM repaints at once and painting reads the time
    // back through GetCurrentTime.
    FTime = x;
    if (FInternalSet) SetAM(rtl::DecodeTime(x).hour < 12);
}

// A time written from outside also sets the box (without its roll): the box and the hour hit test
// must agree with the hands.
void TZvWatch::SetTime(rtl::TDateTime x) {
    if (x == FTime) return;
    // The old value is saved, not assumed false, so a call made while the flag is already on
    // doesn't switch it off for its caller.
    const bool saved = FInternalSet;
    FInternalSet = true;
    SetTimeInternal(x);
    FInternalSet = saved;
    RefreshHands();
}

void TZvWatch::SetShowAMPM(bool v) {
    if (v == FShowAMPM) return;
    FShowAMPM = v;
    Invalidate();
}

void TZvWatch::SetShowNumbers(bool v) {
    if (v == FShowNumbers) return;
    FShowNumbers = v;
    Invalidate();
}

// Works in two ways. A user's change with Animation on only records the target and starts the
// timer; AnimationTick then calls back with FInternalCall set and takes the immediate branch, one
// step at a time.
void TZvWatch::SetHour(int h) {
    const rtl::TimeParts t = rtl::DecodeTime(GetCurrentTime());
    if (h == t.hour) return;
    if (!Animation || FInternalCall || IsLoading() || (ComponentState() & csDesigning)) {
        SetTimeInternal(WithParts(h, t.minute, t.second, t.millisecond));
        RefreshHands();
        // While the hand is animated this keeps the steps on the way silent: from 3 to 7, the
        // hours 4, 5 and 6 raise no event and 7 does.
        if (h == FCurrentHourTo && OnChange) OnChange(this);
        return;
    }
    FCurrentHourTo = static_cast<std::uint8_t>(h);
    // One timer serves both hands and this flag tells the tick which one to move, so a new SetHour
    // or SetMinute takes over from a move still under way.
    FHourAnimating = true;
    FAnimationTimer->SetEnabled(true);
}

void TZvWatch::SetMinute(int m) {
    const rtl::TimeParts t = rtl::DecodeTime(GetCurrentTime());
    if (m >= 60 || m < 0) throw rtl::Exception("Invalid time");
    if (m == t.minute) return;
    if (Animation && !FInternalCall && !IsLoading() && !(ComponentState() & csDesigning)) {
        FCurrentMinuteTo = static_cast<std::uint8_t>(m);
        FHourAnimating = false;
        // Remembers where the move began. When the hand arrives at 0, this tells a forward move
        // past the hour from a backward one.
        FMinuteFrom = static_cast<std::uint8_t>(t.minute);
        FAnimationTimer->SetEnabled(true);
        return;
    }
    if (!Animation) FMinuteFrom = static_cast<std::uint8_t>(t.minute);
    int h = t.hour;
    // Reaching 0 from the second half of the hour counts as passing the hour: 10:45 becomes 11:00
    // and 23:45 becomes 0:00, while 10:20 becomes 10:00. Clearing FMinuteFrom keeps the same pass
    // from being counted twice.
    if (m == 0 && FMinuteFrom > 30) {
        h = (h + 1) % 24;
        FMinuteFrom = 0;
    }
    SetTimeInternal(WithParts(h, m, t.second, t.millisecond));
    RefreshHands();
    if (m == FCurrentMinuteTo && OnChange) OnChange(this);
}

// Changes only the flag and the box, not the time. Callers that mean to move the clock by twelve
// hours must set the hour as well, as MouseUp does.
void TZvWatch::SetAM(bool a) {
    if (a == FAM) return;
    // Set before anything is drawn. In Auto mode DrawHands calls SetAM again, and with the flag
    // already up to date that call returns at the guard.
    FAM = a;
    if (Animation && FShowAMPM && FAppearance->AMPMColor() != clNone && !FInternalSet) RollAMPM(a);
    Invalidate();
    Update();
}

void TZvWatch::SettingsChanged() {
    FWatchTimer->SetEnabled(FSettings->Auto());
    if (FSettings->Auto()) {
        const rtl::TDateTime now = ui::Now();
        SetTime(now);
        const bool saved = FInternalSet;
        FInternalSet = true;
        // SetTime returns early when the time equals FTime and then leaves the box alone, so the
        // flag is set here as well. FInternalSet suppresses the roll.
        SetAM(rtl::DecodeTime(now).hour < 12);
        FInternalSet = saved;
    }
    Invalidate();
}

// Moves one hand one step towards its target. The step is the remaining distance divided by the
// factor, at least 1, so the hand slows as it gets near. With factor 3, hour 2 to 11 runs 5, 7, 8,
// 9, 10, 11, and the tick after that stops the timer.
void TZvWatch::AnimationTick() {
    if (!Animation || IsLoading() || (ComponentState() & csDesigning)) return;
    const rtl::TimeParts t = rtl::DecodeTime(GetCurrentTime());
    // Keeps the divisions below away from zero and negative factors.
    const int factor = std::max(1, FAnimationFactor);
    const int h = t.hour, m = t.minute;
    // Sends SetHour and SetMinute down their immediate branch. Without it they would record a new
    // target and restart the timer instead of moving the hand.
    FInternalCall = true;
    try {
        if (FHourAnimating) {
            const int target = FCurrentHourTo;
            const int step = static_cast<int>(rtl::Round(std::abs(target - h) / static_cast<double>(factor)));
            if (h == target) {
                FAnimationTimer->SetEnabled(false);
                SetHour(target);
            } else {
                const int move = std::max(step, 1);
                SetHour(h < target ? std::min(h + move, target) : std::max(h - move, target));
            }
        } else {
            const int target = FCurrentMinuteTo;
            // From past the half hour, 0 is reached forwards: from minute 48 the distance is 12,
            // not 48. The test matches the one in SetMinute that advances the hour.
            const bool wrap = target == 0 && m > 30;
            const int distance = wrap ? 60 - m : std::abs(target - m);
            const int step = static_cast<int>(rtl::Round(distance / static_cast<double>(factor)));
            if (m == target) {
                FAnimationTimer->SetEnabled(false);
                SetMinute(target);
            } else {
                const int move = std::max(step, 1);
                // The step is limited so that it can't overshoot the target. On the forward way 60
                // or more becomes 0, since SetMinute throws on 60.
                int next;
                if (m < target)
                    next = std::min(m + move, target);
                else if (wrap)
                    next = m + move >= 60 ? 0 : m + move;
                else
                    next = std::max(m - move, target);
                SetMinute(next);
            }
        }
    } catch (...) {
        FInternalCall = false;
        FAnimationTimer->SetEnabled(false);
        throw;
    }
    FInternalCall = false;
}

// A size of 0 or less means fit to the control with 10 pixels free on each side. A client area of
// 180 by 180 gives side 160, corner (10, 10), centre (90, 90) and radius 80. A set size is cut to
// the client area.
TRect TZvWatch::DialSquare() const {
    const TRect c = ClientRect();
    int side = FAppearance->Size();
    if (side <= 0) side = std::min(c.Width(), c.Height()) - 20;
    side = std::min({side, c.Width(), c.Height()});
    side = std::max(side, 0);
    const int l = (c.Width() - side) / 2, t = (c.Height() - side) / 2;
    return {l, t, l + side, t + side};
}

TPoint TZvWatch::Centre() const {
    const TRect s = DialSquare();
    return {s.Left + s.Width() / 2, s.Top + s.Height() / 2};
}

int TZvWatch::Radius() const {
    return DialSquare().Width() / 2;
}

int TZvWatch::XYToMinute(int x, int y) const {
    const TPoint c = Centre();
    // Only the distances count here, and the quadrant is sorted out below. Zero becomes 1 so that
    // the division is defined for a click level with or straight above the centre.
    int dy = std::abs(c.Y - y), dx = std::abs(c.X - x);
    if (dy == 0) dy = 1;
    if (dx == 0) dx = 1;
    // The angle above or below the horizontal in steps of 6 degrees, 0 to 15. A point 40 to the
    // right and 23 away vertically gives about 30 degrees, so 5: minute 20 below the centre,
    // minute 10 above it.
    const int q =
        static_cast<int>(rtl::Round(std::atan(static_cast<double>(dy) / dx) * 180 / std::numbers::pi / 6));
    int r;
    if (x >= c.X && y >= c.Y)
        r = 15 + q;
    else if (x <= c.X && y >= c.Y)
        r = 45 - q;
    else if (x <= c.X && y <= c.Y)
        r = 45 + q;
    else
        r = 15 - q;
    // A click straight above the centre comes out as 45 + 15 = 60, which is minute 0.
    return r < 0 || r > 59 ? 0 : r;
}

// Rounds to the nearest hour mark, so minute 58 gives 12 and minute 2 gives 0, both the top of the
// dial. The dial shows only twelve hours and FAM picks the half: the mark at 3 is hour 3 or 15.
int TZvWatch::XYToHour(int x, int y) const {
    const int k = static_cast<int>(rtl::Round(XYToMinute(x, y) / 5.0));
    if (k == 0 || k == 12) return FAM ? 0 : 12;
    return FAM ? k : k + 12;
}

void TZvWatch::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    TCustomControl::MouseUp(button, shift, x, y);
    if (ReadOnly || FSettings->Auto()) return;
    const TRect s = DialSquare();
    // Inside the ellipse inscribed in the dial square.
    const double rx = s.Width() / 2.0, ry = s.Height() / 2.0;
    // The lower limit of 0.5 avoids dividing by zero when the dial has no size.
    const double ex = (x - (s.Left + rx)) / std::max(rx, 0.5), ey = (y - (s.Top + ry)) / std::max(ry, 0.5);
    // Clicks beyond the dial set the minute, those inside set the hour. With centre (90, 90) and
    // radius 80, a click at (175, 90) gives 1.0625 squared, over 1, and sets minute 15.
    if (ex * ex + ey * ey > 1.0) {
        SetMinute(XYToMinute(x, y));
        return;
    }
    // Tested before the hour because the box lies on the dial, where a click would otherwise be
    // taken as an hour.
    const TRect box = GetAMPMRect();
    if (FShowAMPM && x >= box.Left && x < box.Right && y >= box.Top && y < box.Bottom) {
        // The box always switches; the roll is SetAM's and runs only with Animation.
        SetAM(!FAM);
        const int h = rtl::DecodeTime(FTime).hour;
        const int target = h < 12 ? h + 12 : h - 12;
        // Makes the target equal to the hour being set, which is the condition for SetHour to
        // raise OnChange. The internal call skips the animation: 9 and 21 have the same hand
        // position, so there is nothing to sweep.
        FCurrentHourTo = static_cast<std::uint8_t>(target);
        FInternalCall = true;
        SetHour(target);
        FInternalCall = false;
        return;
    }
    SetHour(XYToHour(x, y));
}

void TZvWatch::HandleKey(std::uint16_t key) {
    if (FSettings->Auto()) return;
    const rtl::TimeParts t = rtl::DecodeTime(GetCurrentTime());
    const int h = t.hour, m = t.minute;
    // Used where a step wraps round midnight. Animated, 23 to 0 would run the hand backwards
    // through the whole day.
    auto immediateHour = [&](int v) {
        FInternalCall = true;
        SetHour(v);
        FInternalCall = false;
    };
    switch (key) {
        case 'A':
            if (h > 11) SetHour(h - 12);
            break;
        case 'P':
            if (h < 12) SetHour(h + 12);
            break;
        case VK_PRIOR:
            if (h <= 22)
                SetHour(h + 1);
            else
                immediateHour(0);
            break;
        case VK_NEXT:
            if (h > 0)
                SetHour(h - 1);
            else
                immediateHour(23);
            break;
        case VK_HOME: immediateHour(12); break;
        // At minute 0 the hour has to change too, so the whole time is set at once: 0:00 goes to
        // 23:59. SetTime also brings the box into line.
        case VK_LEFT:
            if (m > 0)
                SetMinute(m - 1);
            else
                SetTime(WithParts(h == 0 ? 23 : h - 1, 59, t.second, t.millisecond));
            break;
        // At 59 the call asks for 0 and relies on SetMinute to advance the hour, so 10:59 goes to
        // 11:00.
        case VK_RIGHT: SetMinute(m < 59 ? m + 1 : 0); break;
        case VK_END: SetMinute(0); break;
        default: break;
    }
}

void TZvWatch::Dispatch(TMessage& m) {
    if (m.Msg == WM_GETDLGCODE) {
        // Claims the keys only when the control can be reached with Tab. Without the claim, dialog
        // navigation would take the arrow keys before HandleKey saw them.
        m.Result = TabStop() ? 5 : 0;
        return;
    }
    TCustomControl::Dispatch(m);
    // Runs after the base class so that the cursor chosen here is the one that stays.
    if (m.Msg == WM_SETCURSOR && !(ComponentState() & csDesigning)) {
        const TPoint p = ScreenToClient(GetCursorPos());
        const TRect box = GetAMPMRect();
        const bool over =
            FShowAMPM && p.X >= box.Left && p.X < box.Right && p.Y >= box.Top && p.Y < box.Bottom;
        SetScreenCursor(over ? crHandPoint : crDefault);
    }
}

}  // namespace grid
