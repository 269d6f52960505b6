#pragma once
// A thread with a stack of the size its work needs, mapped when it starts and unmapped when it is
// joined. std::thread takes the C library's default, as large as the stack limit the program
// started under (8 MB is usual), and the library keeps up to 40 MB of ended threads' stacks mapped
// for later ones: under an address-space limit (ulimit -v) that is room the program cannot use for
// anything else, and what one batch file's threads left would be counted again for the next.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace os {

// The stack each of the program's worker threads gets (the export's and save's threads, the
// helpers that share a farm's days): over thirty times the most any of them was seen to use
// (under 32 kB, in every bundled example and a farm of twelve paddocks).
constexpr std::size_t kWorkerStackBytes = std::size_t{1} << 20;

class TThread {
public:
    TThread() = default;
    // Starts body on a thread of its own with a stack of stackBytes (rounded up to whole pages)
    // below a guard page; std::system_error when the system cannot start it (no room for the
    // stack under an address-space limit, too many threads). As with std::thread, an exception
    // that leaves body ends the program.
    explicit TThread(std::function<void()> body, std::size_t stackBytes = kWorkerStackBytes);
    // Joins a thread not yet joined.
    ~TThread();
    TThread(TThread&& other) noexcept;
    TThread& operator=(TThread&& other) noexcept;
    TThread(const TThread&) = delete;
    TThread& operator=(const TThread&) = delete;

    bool joinable() const { return FState != nullptr; }
    // Waits for the thread to end and unmaps its stack.
    void join();

    // The address space a thread of stackBytes maps: its stack and guard page.
    static uint64_t MappedBytes(std::size_t stackBytes = kWorkerStackBytes);

    struct TState;  // the body, the thread and its stack's mapping

private:
    std::unique_ptr<TState> FState;
};

// Gives every thread started from now on without a stack of its own (std::thread, the threads
// libraries start for themselves) a stack of stackBytes, rounded as TThread rounds it, below a
// guard page, in place of the C library's default, which is as large as the stack limit the
// program started under. False when the C library refused it (the default is then unchanged).
bool SetDefaultThreadStack(std::size_t stackBytes);
// The address space a thread started now without a stack of its own maps: the C library's default
// stack and its guard.
uint64_t DefaultThreadMappedBytes();

// For tests of what starts threads: the nth TThread started from now (1: the next) fails, and every
// other one starts as usual; 0 fails none. It fails as memory that runs out does (std::bad_alloc),
// or, given an errno, as the system's refusal (std::system_error: no room for the stack, too many
// threads). Holds until that start or the next call.
void FailThreadStartForTesting(int nth, int error = 0);

}  // namespace os
