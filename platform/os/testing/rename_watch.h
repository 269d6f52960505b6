#pragma once
// Counts how often a file is replaced by a rename into its folder, through the kernel's file
// events: evidence of how many times a file was rewritten that does not depend on the clock or on
// inode numbers (which a file system may hand out again).
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <string>

namespace os::testing {

class TRenameWatch {
public:
    explicit TRenameWatch(const std::filesystem::path& folder)
        : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        // The kernel merges an event with an identical one still unread before it: closes after
        // writing are watched too, so the rename of each rewrite follows an event of another kind.
        if (fd_ < 0 || ::inotify_add_watch(fd_, folder.c_str(), IN_MOVED_TO | IN_CLOSE_WRITE) < 0)
            ADD_FAILURE() << "cannot watch " << folder << ": " << std::strerror(errno);
    }
    ~TRenameWatch() {
        if (fd_ >= 0) ::close(fd_);
    }
    TRenameWatch(const TRenameWatch&) = delete;
    TRenameWatch& operator=(const TRenameWatch&) = delete;

    // The renames onto `name` in the folder since the watch began or since the last call. The
    // events are queued when the rename returns, so no waiting is needed.
    int Count(const std::string& name) {
        int count = 0;
        alignas(inotify_event) char buffer[64 * (sizeof(inotify_event) + NAME_MAX + 1)];
        for (;;) {
            const ssize_t n = ::read(fd_, buffer, sizeof buffer);
            if (n <= 0) break;
            for (ssize_t at = 0; at < n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
                if ((e->mask & IN_Q_OVERFLOW) != 0) ADD_FAILURE() << "too many renames to count";
                if ((e->mask & IN_MOVED_TO) != 0 && e->len > 0 && name == e->name) ++count;
                at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
            }
        }
        return count;
    }

private:
    int fd_;
};

}  // namespace os::testing
