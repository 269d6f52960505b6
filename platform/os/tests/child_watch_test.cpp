// The watch over a test's forked child: a child that works is never ended by the clock, however
// long it takes; one that sleeps without working is ended as blocked; one past its processor time
// is ended by the system; what a child writes comes back whole.
#include "platform/os/testing/child_watch.h"

#include <gtest/gtest.h>

#include <csignal>
#include <ctime>
#include <string>

#include "platform/os/testing/memory_limit.h"

namespace {

// Forks a child that runs body and ends with its code; answers what the watch saw.
template <typename Body>
os::testing::TChildEnd Watch(Body body, std::string& out, int blockedSeconds) {
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        ::_exit(body(fds[1]));
    }
    ::close(fds[1]);
    const os::testing::TChildEnd end = os::testing::WaitForChild(pid, fds[0], out, blockedSeconds);
    ::close(fds[0]);
    return end;
}

// Processor time the calling process has used, in seconds.
double ProcessorSeconds() {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

TEST(ChildWatch, AChildAsleepWithoutWorkingIsEndedAsBlocked) {
    std::string out;
    const auto end = Watch(
        [](int fd) {
            (void)::write(fd, "before", 6);
            for (;;) ::pause();
            return 0;
        },
        out, 1);
    EXPECT_TRUE(end.Blocked);
    ASSERT_TRUE(WIFSIGNALED(end.Status));
    EXPECT_EQ(WTERMSIG(end.Status), SIGKILL);
    EXPECT_EQ(out, "before");
}

// Working three times as long as a sleeper may sleep: never taken for blocked.
TEST(ChildWatch, AChildThatWorksIsNeverEndedByTheClock) {
    std::string out;
    const auto end = Watch(
        [](int fd) {
            const double start = ProcessorSeconds();
            volatile unsigned long spin = 0;
            while (ProcessorSeconds() - start < 3) spin = spin + 1;
            (void)::write(fd, "done", 4);
            return 7;
        },
        out, 1);
    EXPECT_FALSE(end.Blocked);
    ASSERT_TRUE(WIFEXITED(end.Status));
    EXPECT_EQ(WEXITSTATUS(end.Status), 7);
    EXPECT_EQ(out, "done");
    const double used = static_cast<double>(end.Usage.ru_utime.tv_sec + end.Usage.ru_stime.tv_sec) +
                        static_cast<double>(end.Usage.ru_utime.tv_usec + end.Usage.ru_stime.tv_usec) / 1e6;
    EXPECT_GE(used, 3.0) << "the child's processor time comes back";
}

// A child past its processor time ends by the system's signal, reported as such; a long answer
// comes back whole.
TEST(ChildWatch, ProcessorTimeBoundsAChildThatWorksForEver) {
    auto run = os::testing::RunInChild([](std::string&) { return true; },
                                       [](std::string&) {
                                           volatile unsigned long spin = 0;
                                           for (;;) spin = spin + 1;
                                           return 0;
                                       },
                                       1);
    EXPECT_EQ(run.Signal, SIGXCPU);
    EXPECT_NE(run.Message.find("out of processor time"), std::string::npos) << run.Message;
    run = os::testing::RunInChild([](std::string&) { return true; },
                                  [](std::string& message) {
                                      message.assign(1 << 20, 'x');
                                      return 3;
                                  },
                                  5);
    EXPECT_EQ(run.Code, 3);
    EXPECT_EQ(run.Message, std::string(1 << 20, 'x'));
}

// A process that is not the caller's child (here the caller's parent) cannot be waited for: its end
// is unknown and reads as neither an exit nor a signal, never as a success.
TEST(ChildWatch, AProcessThatIsNoChildIsLostNotASuccess) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ::close(fds[1]);
    std::string out;
    const os::testing::TChildEnd end = os::testing::WaitForChild(::getppid(), fds[0], out, 1);
    ::close(fds[0]);
    EXPECT_TRUE(end.Lost);
    EXPECT_FALSE(WIFEXITED(end.Status));
    EXPECT_FALSE(WIFSIGNALED(end.Status));
}

}  // namespace
