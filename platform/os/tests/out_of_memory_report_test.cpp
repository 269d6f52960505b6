// The report of memory that ran out is written when nothing more can be allocated: this program's
// operator new refuses every allocation while asked to, as a system that has no memory left does.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include "platform/os/memory.h"
#include "platform/os/testing/memory_limit.h"
#include "platform/os/thread.h"

// The replacements below take their blocks from malloc and give them back to free, as a program's
// own operator new and delete may; GCC sees the pairs only once it has inlined them, and warns.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

namespace {
std::atomic<bool> g_refuse{false};

void* Allocate(std::size_t bytes) {
    if (g_refuse.load(std::memory_order_relaxed)) return nullptr;
    return std::malloc(bytes == 0 ? 1 : bytes);
}
}  // namespace

void* operator new(std::size_t bytes) {
    if (void* p = Allocate(bytes)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t bytes) {
    return operator new(bytes);
}
void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept {
    return Allocate(bytes);
}
void* operator new[](std::size_t bytes, const std::nothrow_t&) noexcept {
    return Allocate(bytes);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}

namespace {

// Without an address-space limit the report gives the memory available, a figure read from the
// system's files: when that reading cannot allocate, the report is still written (without the
// figure), and the program ends with its status, not an abort or a handler that calls itself.
TEST(OutOfMemoryReport, IsWrittenWhenNothingMoreCanBeAllocated) {
    const auto run = os::testing::RunInChild(
        [](std::string&) {
            const rlimit core{0, 0};
            setrlimit(RLIMIT_CORE, &core);
            rlimit address{};
            getrlimit(RLIMIT_AS, &address);
            address.rlim_cur = RLIM_INFINITY;
            setrlimit(RLIMIT_AS, &address);
            os::ExitOnUncaughtOutOfMemory("program", 3);
            return true;
        },
        [](std::string& message) {
            char path[] = "/tmp/zelto-report-XXXXXX";
            const int file = mkstemp(path);
            if (file < 0) return 10;
            unlink(path);
            const int saved = dup(STDERR_FILENO);
            dup2(file, STDERR_FILENO);
            g_refuse = true;
            os::ReportOutOfMemory("program");
            g_refuse = false;
            dup2(saved, STDERR_FILENO);
            char text[512] = {};
            const ssize_t n = pread(file, text, sizeof text - 1, 0);
            message = std::string(text, n > 0 ? std::size_t(n) : 0);
            if (message.rfind("program: needs more memory than the limit allows (", 0) != 0) return 1;
            // And through the handler, for memory that ran out where nothing catches it.
            os::TThread thread([] {
                g_refuse = true;
                static_cast<void>(std::make_unique<char[]>(16));
            });
            thread.join();
            return 2;
        },
        20);
    EXPECT_EQ(run.Code, 3) << run.Message;
    EXPECT_EQ(run.Signal, 0) << run.Message;
}

}  // namespace
