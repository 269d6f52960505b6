#pragma once
// A cancel seen while simulation files and their climate are read. A long list takes minutes to
// read, and a long climate file most of a second: a Ctrl-C must not wait for the last of them.
#include <atomic>
#include <exception>

namespace app {

// Set to abandon reading, for good: by the command line's signal handler (the store is lock-free),
// cleared only when the program starts its work again. Load then reads no further file, and a
// climate read under way stops where it is.
inline std::atomic<bool> g_loadCancelRequest{false};

// Raised by a read that saw the request. Not an rtl::Exception, so that no reader takes it for a
// fault of the file it was reading: the file is not read, not in error.
class ELoadCancelled : public std::exception {
public:
    const char* what() const noexcept override { return "the reading of the files was cancelled"; }
};

// Throws ELoadCancelled once a cancel has been asked for.
inline void CheckLoadCancel() {
    if (g_loadCancelRequest.load(std::memory_order_relaxed)) throw ELoadCancelled();
}

}  // namespace app
