#pragma once
// Waits for a test's forked child while reading what it writes back, and ends a child that
// blocks. The time on the clock bounds nothing else: a machine loaded many times over its
// processors stretches a working child's clock time without end, so a child that works is bounded
// by its processor time (RLIMIT_CPU, set in the child), and only a child that sleeps without using
// any processor time for a long while is taken for blocked.
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fstream>
#include <sstream>
#include <string>

namespace os::testing {

// The child's scheduling state and its processor time in clock ticks, from /proc; false once the
// child is gone.
inline bool ReadChildProgress(pid_t pid, char& state, unsigned long long& ticks) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!std::getline(stat, text)) return false;
    // The command name, in parentheses, may hold blanks: the fields follow its last ')'.
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos) return false;
    std::istringstream fields(text.substr(close + 1));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    // Field 3 is the state; fields 14 and 15 the user and system time.
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 3) state = field.empty() ? '?' : field[0];
        if (i == 14) utime = std::stoull(field);
        if (i == 15) stime = std::stoull(field);
    }
    ticks = utime + stime;
    return true;
}

// How long a child may sleep without using any processor time before it is taken for blocked.
inline constexpr int kBlockedSeconds = 120;

struct TChildEnd {
    int Status = 0;        // the wait status
    bool Blocked = false;  // the child slept without working for kBlockedSeconds and was killed
    bool Lost = false;     // the child could not be waited for (Status then reads as neither end)
    rusage Usage{};        // what the child used (its peak resident memory, its processor time)
};

// Reads what the child `pid` writes to `fd` into `out` until the child has ended, and reaps it.
// A child that is runnable (waiting for a processor on a busy machine counts) or whose processor
// time grows is working; one asleep with its processor time still for `blockedSeconds` is killed.
inline TChildEnd WaitForChild(pid_t pid, int fd, std::string& out, int blockedSeconds = kBlockedSeconds) {
    using Clock = std::chrono::steady_clock;
    TChildEnd end;
    bool open = true, ended = false;
    char state = 'R';
    unsigned long long ticks = 0, lastTicks = 0;
    Clock::time_point progress = Clock::now();
    char buffer[4096];
    while (!ended) {
        if (open) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 100) > 0) {
                const ssize_t n = ::read(fd, buffer, sizeof buffer);
                if (n > 0) {
                    out.append(buffer, static_cast<std::size_t>(n));
                    continue;
                }
                if (n == 0 || errno != EINTR) open = false;
            }
        } else {
            ::poll(nullptr, 0, 100);
        }
        const pid_t r = ::wait4(pid, &end.Status, WNOHANG, &end.Usage);
        if (r == pid) {
            ended = true;
            break;
        }
        if (r < 0 && errno != EINTR) {
            // Not this process's child, or reaped elsewhere: its end is unknown, never a success.
            end.Lost = true;
            end.Status = 0x7f;  // neither exited nor killed by a signal, as a stopped child reads
            break;
        }
        if (end.Blocked || !ReadChildProgress(pid, state, ticks)) continue;
        if (state == 'R' || ticks != lastTicks) {
            lastTicks = ticks;
            progress = Clock::now();
        } else if (Clock::now() - progress > std::chrono::seconds(blockedSeconds)) {
            ::kill(pid, SIGKILL);
            end.Blocked = true;
        }
    }
    // What the child wrote before it ended (a process it started may still hold the pipe: no wait
    // for that one).
    if (open) {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
            out.append(buffer, static_cast<std::size_t>(n));
    }
    return end;
}

}  // namespace os::testing
