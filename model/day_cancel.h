#pragma once
// A cancel seen inside a day. A day of a large farm on a fast-draining soil takes many sub-daily
// steps, and a run's cancel must not wait for the day's end: the day's longest loops look at one
// flag and abandon the day half done.
#include <atomic>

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
}

// Called by every check, on whichever thread runs the loop; tests make a day long with it.
inline void SetDayCheckHook(void (*hook)()) {
    detail::g_dayCheckHook.store(hook);
}

// Throws EDayCancelled when a cancel has been asked for.
inline void CheckDayCancel() {
    if (void (*hook)() = detail::g_dayCheckHook.load(std::memory_order_relaxed)) hook();
    if (g_dayCancelRequest.load(std::memory_order_relaxed)) throw EDayCancelled("cancelled inside the day");
}

}  // namespace model
