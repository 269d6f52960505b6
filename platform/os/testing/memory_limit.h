#pragma once
// Runs a piece of work in a forked child whose address space is capped, so that a test shows a
// reader refusing a large input before it holds it (or reading it within the cap) instead of the
// machine running short. The child reports a result code and a message back through a pipe.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <fstream>
#include <functional>
#include <new>
#include <string>

#include "platform/os/testing/child_watch.h"

namespace os::testing {

// The cap the readers' tests hold them to: 1.5 GB, a fraction of what their inputs asked for
// before the readers were bounded.
inline constexpr long long kReaderAddressLimit = 1500000000;

struct TLimitedRun {
    int Code = -1;          // the work's result; -1 when the child did not end by returning
    int Signal = 0;         // the signal that ended the child (SIGXCPU: out of processor time)
    std::string Message;    // what the work wrote back, or what ended it
    long PeakKb = 0;        // the child's peak resident memory
    double CpuSeconds = 0;  // the processor time the child used, user and system
};

// The address space the process has mapped (VmSize), for a test that caps what it may map next, and
// the most it has had mapped at any moment (VmPeak).
inline uint64_t StatusBytes(const std::string& key) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(key, 0) == 0) return std::stoull(line.substr(key.size())) * 1024;
    return 0;
}
inline uint64_t MappedBytes() {
    return StatusBytes("VmSize:");
}
inline uint64_t PeakMappedBytes() {
    return StatusBytes("VmPeak:");
}

// The most address space the process held mapped while it lived, read every millisecond by a
// thread of its own (a 64 kB stack, nothing allocated, so that it adds no arena): what a run keeps
// mapped, not VmPeak, which also counts the allocator's momentary reservations (glibc reserves twice
// an arena's size to align a new one and gives half back at once; threads starting together on a
// busy machine may each hold one at the same moment). Under a limit such a reservation that fails
// only costs the thread an arena of its own, so the limited runs show those moments harmless.
class TMappedPeakSampler {
public:
    TMappedPeakSampler() {
        pthread_attr_t attr;
        pthread_attr_init(&attr);
        pthread_attr_setstacksize(&attr, std::size_t{64} << 10);
        FStarted = pthread_create(&FThread, &attr, &Sample, this) == 0;
        pthread_attr_destroy(&attr);
    }
    ~TMappedPeakSampler() { Stop(); }
    TMappedPeakSampler(const TMappedPeakSampler&) = delete;
    TMappedPeakSampler& operator=(const TMappedPeakSampler&) = delete;
    // The peak so far, the mapping of this moment included.
    uint64_t Peak() {
        Read();
        return FPeak.load();
    }
    void Stop() {
        if (!FStarted) return;
        FStop = true;
        pthread_join(FThread, nullptr);
        FStarted = false;
    }

private:
    static void* Sample(void* self) {
        auto* sampler = static_cast<TMappedPeakSampler*>(self);
        while (!sampler->FStop) {
            sampler->Read();
            const timespec pause{0, 1000000};
            ::nanosleep(&pause, nullptr);
        }
        return nullptr;
    }
    void Read() {
        char text[4096];
        const int fd = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
        if (fd < 0) return;
        const ssize_t n = ::read(fd, text, sizeof text - 1);
        ::close(fd);
        if (n <= 0) return;
        text[n] = 0;
        const char* at = std::strstr(text, "VmSize:");
        if (!at) return;
        const uint64_t bytes = std::strtoull(at + 7, nullptr, 10) * 1024;
        for (uint64_t peak = FPeak.load(); bytes > peak && !FPeak.compare_exchange_weak(peak, bytes);) {
        }
    }
    pthread_t FThread{};
    bool FStarted = false;
    std::atomic<bool> FStop{false};
    std::atomic<uint64_t> FPeak{0};
};

// An address-space cap cannot be used where a sanitizer maps its shadow memory.
inline bool AddressLimitUsable() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
    return false;
#else
    return true;
#endif
#else
    return true;
#endif
}

// work(message) → code runs in a forked child after enter() (which sets the child's limits, and
// whose false ends the child with code 125 and the message enter wrote), with `seconds` of processor
// time; an exception that leaves work is reported as code 124 (std::bad_alloc) or 123 (any other)
// with its text. The time on the clock bounds nothing: a machine loaded many times over stretches
// it without end (an alarm at ten times the processor time ended a reader on a loaded machine
// that had used a third of it); a child asleep without working is ended as WaitForChild says.
inline TLimitedRun RunInChild(const std::function<bool(std::string&)>& enter,
                              const std::function<int(std::string&)>& work, unsigned seconds) {
    TLimitedRun run;
    int fds[2];
    if (::pipe(fds) != 0) {
        run.Message = "no pipe";
        return run;
    }
    std::fflush(nullptr);  // what the test printed is printed once, not again by the child
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        const rlimit cpu{seconds, seconds + 1};
        ::setrlimit(RLIMIT_CPU, &cpu);
        std::string message;
        int code = 0;
        try {
            code = enter(message) ? work(message) : 125;
        } catch (const std::bad_alloc&) {
            message = "std::bad_alloc";
            code = 124;
        } catch (const std::exception& e) {
            message = std::string("exception: ") + e.what();
            code = 123;
        }
        const char* p = message.data();
        std::size_t left = message.size();
        while (left > 0) {
            const ssize_t n = ::write(fds[1], p, left);
            if (n <= 0) break;
            p += n;
            left -= static_cast<std::size_t>(n);
        }
        ::_exit(code & 0xFF);
    }
    ::close(fds[1]);
    const TChildEnd end = WaitForChild(pid, fds[0], run.Message);
    ::close(fds[0]);
    const int status = end.Status;
    const rusage& usage = end.Usage;
    run.PeakKb = usage.ru_maxrss;
    run.CpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    if (WIFEXITED(status)) {
        run.Code = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        run.Signal = WTERMSIG(status);
        run.Message +=
            run.Signal == SIGXCPU ? " (out of processor time)"
            : end.Blocked ? " (blocked: asleep without working for " + std::to_string(kBlockedSeconds) + " s)"
                          : " (ended by a signal)";
    }
    return run;
}

// work(message) → code runs in the child under the address-space cap, as RunInChild runs it. The
// processor time: the heaviest reader case (a workbook of 4194300 cells) used 6.3 s, at rest and on
// a machine loaded at six times its processors alike; 60 s leaves it ten times over.
inline TLimitedRun RunWithAddressLimit(const std::function<int(std::string&)>& work,
                                       long long limit = kReaderAddressLimit, unsigned seconds = 60) {
    return RunInChild(
        [limit](std::string&) {
            const rlimit cap{static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
            ::setrlimit(RLIMIT_AS, &cap);
            return true;
        },
        work, seconds);
}

}  // namespace os::testing
