#pragma once
// Stopping a read on request. A reader given a request (a flag another thread or a signal handler
// may set) looks at it as it takes in each block of its input, so a read of any size ends soon
// after the flag is set, with EReadCancelled. A reader may also be given a poll, run just before
// each look: a window that reads on its own thread handles its events there (its Cancel among
// them, which sets the flag), so that it answers during a long read too.
#include <atomic>
#include <exception>
#include <functional>

namespace xml {

// Raised by a read that saw its cancel request set. Not an rtl::Exception and never a parse error:
// no reader may take it for a fault of what it was reading, which is left unread, not in error.
class EReadCancelled : public std::exception {
public:
    const char* what() const noexcept override { return "the reading was cancelled"; }
};

// Throws EReadCancelled when there is a request and it is set. The load is relaxed: the flag
// orders nothing else, and it is looked at once a block.
inline void CheckReadCancel(const std::atomic<bool>* request) {
    if (request != nullptr && request->load(std::memory_order_relaxed)) throw EReadCancelled();
}

// The poll's turn (when there is one), then the look at the request, so that a cancel the poll
// took in is seen at once. The poll runs once a block: one that does much keeps time itself.
inline void CheckReadCancel(const std::atomic<bool>* request, const std::function<void()>& poll) {
    if (poll) poll();
    CheckReadCancel(request);
}

}  // namespace xml
