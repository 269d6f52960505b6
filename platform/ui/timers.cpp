/*
 * Fires window timers and TTimer components from one table, against a clock that can be swapped.
 * SetTimer and TTimer::UpdateTimer add an entry with an absolute due time, and Reschedule sets a
 * single QTimer to the earliest one. When it wakes, RunDueTimers calls FireDue, which sends
 * WM_TIMER to a window or runs a component's callback, and then sets the QTimer anew. With a fake
 * clock the QTimer stays stopped and TFakeClock::Advance steps from one due time to the next
 * itself.
 */
#include "platform/ui/timers.h"

#include "platform/ui/kernel_p.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <map>

namespace ui {
namespace {

// Shorter intervals are raised to this minimum, which also keeps a fake clock from looping.
constexpr std::int64_t kMinimumInterval = 10;

class TSystemClock : public IClock {
public:
    TSystemClock() { FTimer.start(); }
    std::int64_t Milliseconds() const override { return FTimer.elapsed(); }
    double Now() const override {
        const QDateTime now = QDateTime::currentDateTime();
        // The day number counts from 30 December 1899 and the fraction is the part of the day
        // gone: 1 January 2026 at 18:00 gives 46023.75.
        const qint64 days = QDate(1899, 12, 30).daysTo(now.date());
        return static_cast<double>(days) + now.time().msecsSinceStartOfDay() / 86400000.0;
    }
    void Sleep(std::int64_t ms) override {
        QThread::msleep(static_cast<unsigned long>(std::max<std::int64_t>(0, ms)));
    }

private:
    QElapsedTimer FTimer;
};

// Window entries use Window, WindowSerial and Id; component entries leave Window null and use
// Callback. Order settles equal due times: the entry created first fires first.
struct TimerEntry {
    const TControl* Window = nullptr;  // nullptr for component timers
    std::uint64_t WindowSerial = 0;
    std::uintptr_t Id = 0;
    std::int64_t Interval = 0;
    std::int64_t Due = 0;
    std::uint64_t Order = 0;
    std::function<void()> Callback;
};

struct Scheduler {
    IClock* Clock = nullptr;
    std::map<std::uint64_t, TimerEntry> Timers;  // by key
    std::uint64_t NextKey = 1;
    QTimer* Wake = nullptr;

    IClock& Current() {
        static TSystemClock system;
        return Clock ? *Clock : system;
    }

    std::int64_t NextDue() const {
        std::int64_t due = INT64_MAX;
        for (const auto& [key, t] : Timers) due = std::min(due, t.Due);
        return due;
    }

    // Production: one single-shot QTimer set to the earliest due time.
    void Reschedule() {
        // Without an application object no QTimer is started; the entries stay in the table, and
        // the next Reschedule after one exists picks them up.
        if (Current().IsFake() || !QCoreApplication::instance()) {
            if (Wake) Wake->stop();
            return;
        }
        if (!Wake) {
            Wake = new QTimer();
            Wake->setSingleShot(true);
            Wake->setTimerType(Qt::PreciseTimer);
            QObject::connect(Wake, &QTimer::timeout, [] { RunDueTimers(); });
        }
        const std::int64_t due = NextDue();
        if (due == INT64_MAX) {
            Wake->stop();
            return;
        }
        // An overdue timer gives 0. A wait cut to INT32_MAX just wakes early: RunDueTimers finds
        // nothing due and sets the rest.
        Wake->start(static_cast<int>(std::clamp<std::int64_t>(due - Current().Milliseconds(), 0, INT32_MAX)));
    }

    // Fires every timer due at `now`, earliest first. A timer behind by several intervals fires
    // once (as window timers coalesce) and is due again one interval later.
    void FireDue(std::int64_t now) {
        for (;;) {
            const TimerEntry* next = nullptr;
            std::uint64_t nextKey = 0;
            for (const auto& [key, t] : Timers)
                if (t.Due <= now &&
                    (!next || t.Due < next->Due || (t.Due == next->Due && t.Order < next->Order))) {
                    next = &t;
                    nextKey = key;
                }
            if (!next) break;
            TimerEntry& t = Timers[nextKey];
            // Moving the due time before the call lets the loop end and keeps a nested FireDue
            // from repeating this tick. With due 100, interval 50 and now 270, 150 is still past,
            // so the next due time is 320.
            t.Due += t.Interval;
            if (t.Due <= now) t.Due = now + t.Interval;
            if (t.Window) {
                if (!IsAlive(t.Window, t.WindowSerial)) {
                    Timers.erase(nextKey);
                    continue;
                }
                auto* w = const_cast<TControl*>(t.Window);
                const std::uintptr_t id = t.Id;
                Guard([&] { w->Perform(WM_TIMER, id, 0); });
            } else {
                // The copy keeps the function alive while it runs, even if it erases its own
                // entry.
                const std::function<void()> cb = t.Callback;
                Guard([&] { cb(); });
            }
        }
    }
};

Scheduler& S() {
    static Scheduler s;
    return s;
}

}  // namespace

TFakeClock::TFakeClock(double start) : FStart(start) {}

void TFakeClock::Sleep(std::int64_t ms) {
    FMs += std::max<std::int64_t>(0, ms);
}

void TFakeClock::Advance(std::int64_t ms) {
    const std::int64_t target = FMs + std::max<std::int64_t>(0, ms);
    for (;;) {
        const std::int64_t due = S().NextDue();
        if (due > target) break;
        // Sleep may have passed a due time without firing it; max keeps the clock from going back
        // to it.
        FMs = std::max(FMs, due);
        S().FireDue(FMs);
    }
    FMs = target;
}

void SetClock(IClock* clock) {
    S().Clock = clock;
    S().Reschedule();
}

IClock& Clock() {
    return S().Current();
}

std::uintptr_t SetTimer(TWinControl* window, std::uintptr_t id, unsigned ms) {
    if (!IsLiveControl(window)) return 0;
    window->HandleNeeded();
    Scheduler& s = S();
    const std::int64_t interval = std::max<std::int64_t>(kMinimumInterval, ms);
    for (auto& [key, t] : s.Timers)
        if (t.Window == window && t.WindowSerial == window->Serial() && t.Id == id) {
            // A restart keeps the entry's Order, so the timer keeps its place among equal due
            // times.
            t.Interval = interval;
            t.Due = s.Current().Milliseconds() + interval;
            s.Reschedule();
            return id == 0 ? 1 : id;
        }
    TimerEntry t;
    t.Window = window;
    t.WindowSerial = window->Serial();
    t.Id = id;
    t.Interval = interval;
    t.Due = s.Current().Milliseconds() + interval;
    t.Order = s.NextKey;
    s.Timers[s.NextKey++] = t;
    s.Reschedule();
    // 0 means failure, so a timer with id 0 reports 1; it is still stored, and delivered in
    // WM_TIMER, as 0.
    return id == 0 ? 1 : id;
}

bool KillTimer(TWinControl* window, std::uintptr_t id) {
    Scheduler& s = S();
    for (auto it = s.Timers.begin(); it != s.Timers.end(); ++it)
        if (it->second.Window == window && window && it->second.WindowSerial == window->Serial() &&
            it->second.Id == id) {
            s.Timers.erase(it);
            s.Reschedule();
            return true;
        }
    return false;
}

// Matches the address alone, whatever the serial. The QTimer is left as it is: a wake-up that
// finds nothing due just sets the next one.
void KillTimersOf(const TControl* window) {
    Scheduler& s = S();
    for (auto it = s.Timers.begin(); it != s.Timers.end();)
        it = it->second.Window == window ? s.Timers.erase(it) : std::next(it);
}

void RunDueTimers() {
    Scheduler& s = S();
    s.FireDue(s.Current().Milliseconds());
    s.Reschedule();
}

std::uint32_t GetTickCount() {
    // Wraps to 0 after 2^32 ms, about 49.7 days.
    return static_cast<std::uint32_t>(Clock().Milliseconds());
}
double Now() {
    return Clock().Now();
}
void Sleep(unsigned ms) {
    Clock().Sleep(ms);
}

// ---- TTimer ---------------------------------------------------------------------------------

TTimer::TTimer(TComponent* owner) : TComponent(owner) {}

TTimer::~TTimer() {
    if (FTimerKey) S().Timers.erase(FTimerKey);
}

void TTimer::SetEnabled(bool v) {
    if (v == FEnabled) return;
    FEnabled = v;
    UpdateTimer();
}

void TTimer::SetInterval(unsigned v) {
    if (v == FInterval) return;
    FInterval = v;
    UpdateTimer();
}

// Handlers cannot be compared, so setting one restarts the interval even when it is the same.
void TTimer::SetOnTimer(std::function<void(TTimer*)> handler) {
    FOnTimer = std::move(handler);
    UpdateTimer();
}

void TTimer::Timer() {
    // The handler runs from a copy: it may free this timer (a tick that ends its own work).
    if (const std::function<void(TTimer*)> handler = FOnTimer) handler(this);
}

// Replaces the entry, so a running timer begins a full interval again. While the timer is
// disabled, has interval 0 or has no handler there is no entry, and FTimerKey is 0, which no entry
// uses because keys start at 1. The callback holds this, which is why the destructor erases the
// entry.
void TTimer::UpdateTimer() {
    Scheduler& s = S();
    if (FTimerKey) {
        s.Timers.erase(FTimerKey);
        FTimerKey = 0;
    }
    if (FEnabled && FInterval > 0 && FOnTimer) {
        TimerEntry t;
        t.Interval = std::max<std::int64_t>(kMinimumInterval, FInterval);
        t.Due = s.Current().Milliseconds() + t.Interval;
        t.Order = s.NextKey;
        t.Callback = [this] { Timer(); };
        FTimerKey = s.NextKey++;
        s.Timers[FTimerKey] = t;
    }
    s.Reschedule();
}

}  // namespace ui
