#pragma once
// Runs a piece of a test in a child process under a time limit and an address-space limit, so
// that hostile input which would make the code under test wait for ever or take all memory ends
// the test with a failure instead of stopping the test run.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <functional>
#include <optional>
#include <string>

#include "platform/os/testing/child_watch.h"

namespace os::testing {

// The address space the hostile-input tests allow a reader.
inline constexpr rlim_t kBoundedAddressSpace = 1'500'000'000;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kSanitized = true;
#elif defined(__has_feature)
inline constexpr bool kSanitized =
    __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer);
#else
inline constexpr bool kSanitized = false;
#endif

// Runs body in a child process that gets `seconds` of processor time and (outside sanitizer builds,
// whose shadow memory alone is larger) kBoundedAddressSpace bytes of address space, and gives back
// what body returned, for the test to look at. A child that uses up its processor time, blocks (as
// WaitForChild takes it), dies, or lets an exception out is a test failure, and the answer is then
// nullopt. The time on the clock is no bound: a loaded machine stretches it without end.
inline std::optional<std::string> RunBounded(const std::function<std::string()>& body, unsigned seconds = 30,
                                             rlim_t addressSpace = kBoundedAddressSpace) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) {
        ADD_FAILURE() << "pipe: " << std::strerror(errno);
        return std::nullopt;
    }
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) {
        ADD_FAILURE() << "fork: " << std::strerror(errno);
        return std::nullopt;
    }
    if (pid == 0) {
        ::close(pipeFds[0]);
        if (!kSanitized) {
            const rlimit limit{addressSpace, addressSpace};
            ::setrlimit(RLIMIT_AS, &limit);
        }
        const rlimit cpu{seconds, seconds + 1};
        ::setrlimit(RLIMIT_CPU, &cpu);
        std::string answer;
        int code = 0;
        try {
            answer = body();
        } catch (const std::exception& e) {
            answer = std::string("exception: ") + e.what();
            code = 1;
        }
        for (std::size_t done = 0; done < answer.size();) {
            const ssize_t n = ::write(pipeFds[1], answer.data() + done, answer.size() - done);
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        std::fflush(nullptr);
        ::_exit(code);
    }
    ::close(pipeFds[1]);
    std::string answer;
    const TChildEnd end = WaitForChild(pid, pipeFds[0], answer);
    ::close(pipeFds[0]);
    const int status = end.Status;
    if (WIFSIGNALED(status)) {
        const int sig = WTERMSIG(status);
        ADD_FAILURE() << (sig == SIGXCPU ? "used up its " + std::to_string(seconds) + " s of processor time"
                          : end.Blocked
                              ? "blocked: asleep without working for " + std::to_string(kBlockedSeconds) +
                                    " s"
                              : "killed by signal " + std::to_string(sig) + " (" + strsignal(sig) + ")")
                      << (answer.empty() ? "" : ": " + answer);
        return std::nullopt;
    }
    if (WEXITSTATUS(status) != 0) {
        ADD_FAILURE() << "exit status " << WEXITSTATUS(status) << ": " << answer;
        return std::nullopt;
    }
    return answer;
}

}  // namespace os::testing
