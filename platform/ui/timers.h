#pragma once
// Timers and time on one scheduler over an injectable clock. Production runs on the steady clock
// with one QTimer waking the scheduler; tests install a fake clock and advance it, which fires
// the due timers synchronously, in time order.
#include "platform/ui/controls.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace ui {

class IClock {
public:
    virtual ~IClock() = default;
    virtual std::int64_t Milliseconds() const = 0;  // monotonic
    virtual double Now() const = 0;                 // local date and time as a day number
    virtual void Sleep(std::int64_t ms) = 0;
    virtual bool IsFake() const { return false; }
};

class TFakeClock : public IClock {
public:
    explicit TFakeClock(double start = 46023.0 /* 1 Jan 2026 */);
    std::int64_t Milliseconds() const override { return FMs; }
    double Now() const override { return FStart + static_cast<double>(FMs) / 86400000.0; }
    void Sleep(std::int64_t ms) override;  // time passes, nothing fires (no messages are processed)
    bool IsFake() const override { return true; }
    // Moves time on, firing each timer at its due time (WM_TIMER or the TTimer event).
    void Advance(std::int64_t ms);

private:
    friend class TScheduler;
    double FStart;
    std::int64_t FMs = 0;
};

// Installs a clock (nullptr: the system clock). The scheduler does not own it.
void SetClock(IClock* clock);
IClock& Clock();

// Window timers: WM_TIMER with the id in WParam, every `ms` (at least 10). Setting an existing
// id of the same window restarts it with the new interval.
std::uintptr_t SetTimer(TWinControl* window, std::uintptr_t id, unsigned ms);
bool KillTimer(TWinControl* window, std::uintptr_t id);
void KillTimersOf(const TControl* window);
// Fires the timers that are due now (the production wake-up and ProcessMessages call it).
void RunDueTimers();

std::uint32_t GetTickCount();
double Now();
void Sleep(unsigned ms);

// The framework's timer component: OnTimer every Interval ms while Enabled. Setting a property
// to its current value changes nothing (re-enabling a running timer does not restart it).
class TTimer : public TComponent {
public:
    explicit TTimer(TComponent* owner);
    ~TTimer() override;
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool v);
    unsigned Interval() const { return FInterval; }
    void SetInterval(unsigned v);
    void SetOnTimer(std::function<void(TTimer*)> handler);

protected:
    virtual void Timer();

private:
    void UpdateTimer();
    bool FEnabled = true;
    unsigned FInterval = 1000;
    std::function<void(TTimer*)> FOnTimer;
    std::uint64_t FTimerKey = 0;
};

}  // namespace ui
