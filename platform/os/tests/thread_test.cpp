#include "platform/os/thread.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/os/memory.h"
#include "platform/os/testing/memory_limit.h"

namespace {

// A thread maps what MappedBytes says while it runs, and gives it all back when joined: nothing
// of it is left to count against the next thread. Threads that allocate once the process shares
// one arena map no arena of their own; without the sharing each would reserve one of 64 MB.
TEST(Thread, MapsItsStackAloneAndGivesItBackWhenJoined) {
    if (!os::testing::AddressLimitUsable()) GTEST_SKIP() << "a sanitizer maps memory of its own for threads";
    const auto run = os::testing::RunInChild(
        [](std::string&) { return os::ShareAllocatorArena(); },
        [](std::string& message) {
            const uint64_t before = os::testing::MappedBytes();
            std::atomic<int> started{0};
            std::atomic<bool> done{false};
            std::vector<os::TThread> threads;
            for (int t = 0; t < 8; ++t)
                threads.emplace_back([&] {
                    // Small blocks, as the export's threads
                    // make them, kept while the others start.
                    std::vector<std::unique_ptr<char[]>> blocks;
                    for (int b = 0; b < 1000; ++b) blocks.push_back(std::make_unique<char[]>(200));
                    ++started;
                    started.notify_all();
                    done.wait(false);
                });
            for (int now = started.load(); now < 8; now = started.load()) started.wait(now);
            const uint64_t running = os::testing::MappedBytes() - before;
            done = true;
            done.notify_all();
            for (os::TThread& t : threads) t.join();
            const uint64_t after = os::testing::MappedBytes();
            const uint64_t stacks = 8 * os::TThread::MappedBytes();
            message = std::to_string(running >> 10) + " kB mapped by 8 threads, " +
                      std::to_string(stacks >> 10) + " kB of stacks; " +
                      std::to_string((after - before) >> 10) + " kB left after joining";
            // The shared arena may grow by the blocks (1.6 MB).
            if (running < stacks || running > stacks + (uint64_t{4} << 20)) return 1;
            return after <= before + (uint64_t{4} << 20) ? 0 : 2;
        },
        20);
    EXPECT_EQ(run.Code, 0) << run.Message;
}

// A thread whose stack cannot be mapped under an address-space limit is told as memory that ran out.
TEST(Thread, ThatCannotMapItsStackIsOutOfMemory) {
    if (!os::testing::AddressLimitUsable()) GTEST_SKIP() << "a sanitizer maps its shadow memory";
    const auto run = os::testing::RunInChild(
        [](std::string&) {
            const rlimit cap{os::testing::MappedBytes() + (uint64_t{4} << 20),
                             os::testing::MappedBytes() + (uint64_t{4} << 20)};
            return setrlimit(RLIMIT_AS, &cap) == 0;
        },
        [](std::string& message) {
            try {
                os::TThread thread([] {}, std::size_t{64} << 20);
            } catch (const std::system_error& e) {
                message = os::OutOfMemoryText();
                return os::IsOutOfMemory(e) ? 0 : 1;
            }
            return 2;
        },
        20);
    EXPECT_EQ(run.Code, 0) << run.Message;
    EXPECT_EQ(
        run.Message.rfind("needs more memory than the limit allows (address-space limit, ulimit -v, of ", 0),
        0u)
        << run.Message;
}

// Memory that runs out where nothing catches it (here on a thread) ends the program with a message
// and the status given, not an abort; any other exception still aborts.
TEST(Thread, UncaughtOutOfMemoryEndsTheProgramWithAMessage) {
    const struct {
        bool memory;
        int code, signal;
    } cases[] = {{true, 3, 0}, {false, -1, SIGABRT}};
    for (const auto& c : cases) {
        const auto run = os::testing::RunInChild(
            [](std::string&) {
                const rlimit core{0, 0};
                setrlimit(RLIMIT_CORE, &core);
                os::ExitOnUncaughtOutOfMemory("program", 3);
                return true;
            },
            [&c](std::string&) {
                os::TThread thread([&c] {
                    if (c.memory) throw std::bad_alloc();
                    throw std::runtime_error("other");
                });
                thread.join();
                return 0;
            },
            20);
        EXPECT_EQ(run.Code, c.code) << c.memory << run.Message;
        EXPECT_EQ(run.Signal, c.signal) << c.memory << run.Message;
    }
}

}  // namespace
