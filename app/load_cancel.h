#pragma once
// A cancel seen while simulation files and their climate are read. A long list takes minutes to
// read, and a long climate file most of a second: a Ctrl-C must not wait for the last of them.
#include <atomic>
#include <chrono>
#include <functional>

#include "xml/read_cancel.h"

namespace app {

// Set to abandon reading, for good: by the command line's signal handler (the store is lock-free),
// cleared only when the program starts its work again. Load then reads no further file, and a
// climate read under way stops where it is.
inline std::atomic<bool> g_loadCancelRequest{false};

// Raised by a read that saw the request. Not an rtl::Exception, so that no reader takes it for a
// fault of the file it was reading: the file is not read, not in error. The XML reader and the
// workbook reader, handed the request, raise the same inside a simulation file's parse and a climate
// workbook's first read, so one catch covers them all.
using ELoadCancelled = xml::EReadCancelled;

namespace detail {
// The poll of the thread that reads, when it last ran, and whether it is running now.
inline thread_local const std::function<void()>* t_loadPoll = nullptr;
inline thread_local std::chrono::steady_clock::time_point t_loadPolled;
inline thread_local bool t_loadPolling = false;
}  // namespace detail

// While one lives, the reading on the thread that made it runs `poll` wherever it looks at the
// request, once kEvery has passed since the last run: a window that reads on its own thread and
// takes its Cancel and its close in its message loop has them handled inside a large file's read,
// not only between the files. A poll that reads no file itself may be run from a reader midway
// through its part: it must not act on the list (the window's Busy() keeps the buttons off).
class TLoadPoll {
public:
    explicit TLoadPoll(std::function<void()> poll) : FPoll(std::move(poll)) {
        detail::t_loadPoll = &FPoll;
        detail::t_loadPolled = std::chrono::steady_clock::now();
    }
    ~TLoadPoll() { detail::t_loadPoll = nullptr; }
    TLoadPoll(const TLoadPoll&) = delete;
    TLoadPoll& operator=(const TLoadPoll&) = delete;

    // Often enough that a click is answered at once, seldom enough that a read hardly notices.
    static constexpr std::chrono::milliseconds kEvery{50};

private:
    std::function<void()> FPoll;
};

// Runs the thread's load poll when its time has come; never inside itself (a read the poll
// would start, were the window to start one, must not pump again midway).
inline void PollLoad() {
    const std::function<void()>* poll = detail::t_loadPoll;
    if (poll == nullptr || detail::t_loadPolling) return;
    const auto now = std::chrono::steady_clock::now();
    if (now - detail::t_loadPolled < TLoadPoll::kEvery) return;
    detail::t_loadPolling = true;
    struct Done {
        ~Done() {
            detail::t_loadPolling = false;
            detail::t_loadPolled = std::chrono::steady_clock::now();
        }
    } done;
    (*poll)();
}

// Throws ELoadCancelled once a cancel has been asked for (after the load poll's turn).
inline void CheckLoadCancel() {
    PollLoad();
    xml::CheckReadCancel(&g_loadCancelRequest);
}

}  // namespace app
