#pragma once
// A cancel seen inside a day. A day of a large farm on a fast-draining soil takes many sub-daily
// steps, and a run's cancel must not wait for the day's end: the day's longest loops look at one
// flag and abandon the day half done.
#include <atomic>
#include <chrono>
#include <functional>

#include "platform/rtl/exceptions.h"

namespace model {

// Raised from inside a day once a cancel is asked for. The simulation is then half way through
// the day: nothing of it may be stored, and the run ends.
ZELTO_EXCEPTION_CLASS(EDayCancelled, rtl::Exception);

// Set to abandon the day being simulated: from another thread, a window's Cancel or a signal
// handler (the store is lock-free). Whoever starts a batch clears it.
inline std::atomic<bool> g_dayCancelRequest{false};

namespace detail {
inline std::atomic<void (*)()> g_dayCheckHook{nullptr};
// The poll of the thread that runs the days, and when it last ran.
inline thread_local const std::function<void()>* t_dayPoll = nullptr;
inline thread_local std::chrono::steady_clock::time_point t_dayPolled;
}  // namespace detail

// While one lives, the day's checks on the thread that made it run `poll` once a quarter of a
// second has passed since its last run: a window whose Cancel is handled in its message loop has
// it handled inside a long day too. Now() runs it at once (after a day).
class TDayPoll {
public:
    explicit TDayPoll(std::function<void()> poll) : FPoll(std::move(poll)) {
        detail::t_dayPoll = &FPoll;
        detail::t_dayPolled = std::chrono::steady_clock::now();
    }
    ~TDayPoll() { detail::t_dayPoll = nullptr; }
    TDayPoll(const TDayPoll&) = delete;
    TDayPoll& operator=(const TDayPoll&) = delete;
    void Now() const {
        detail::t_dayPolled = std::chrono::steady_clock::now();
        FPoll();
    }

    static constexpr std::chrono::milliseconds kEvery{250};

private:
    std::function<void()> FPoll;
};

// Called by every check, on whichever thread runs the loop; tests make a day long with it.
inline void SetDayCheckHook(void (*hook)()) {
    detail::g_dayCheckHook.store(hook);
}

// Throws EDayCancelled when a cancel has been asked for.
inline void CheckDayCancel() {
    if (void (*hook)() = detail::g_dayCheckHook.load(std::memory_order_relaxed)) hook();
    if (const std::function<void()>* poll = detail::t_dayPoll) {
        const auto now = std::chrono::steady_clock::now();
        if (now - detail::t_dayPolled >= TDayPoll::kEvery) {
            detail::t_dayPolled = now;
            (*poll)();
        }
    }
    if (g_dayCancelRequest.load(std::memory_order_relaxed)) throw EDayCancelled("cancelled inside the day");
}

}  // namespace model
