#include "platform/os/thread.h"

#include <pthread.h>
#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <exception>
#include <new>
#include <system_error>
#include <utility>

#include "platform/os/memory.h"

namespace os {

struct TThread::TState {
    std::function<void()> body;
    pthread_t thread{};
    void* mapping = nullptr;
    std::size_t mappingBytes = 0;
};

namespace {

// Through a noexcept call, so that an exception leaving the body ends the program with the
// exception still current (the handler for memory that ran out reads it), whatever the C library's
// thread start does with an exception unwinding into it.
void RunNoexcept(TThread::TState& state) noexcept {
    state.body();
}

extern "C" void* RunBody(void* state) {
    RunNoexcept(*static_cast<TThread::TState*>(state));
    return nullptr;
}

// Starts left before the one FailThreadStartForTesting makes fail; 0: none fails. And how it fails.
std::atomic<int> g_startsBeforeFailure{0};
std::atomic<int> g_failureError{0};

// The stack of stackBytes, in whole pages and no smaller than the system allows.
std::size_t StackBytes(std::size_t stackBytes) {
    const std::size_t page = PageSize();
    const std::size_t bytes = std::max<std::size_t>(stackBytes, PTHREAD_STACK_MIN);
    return (bytes + page - 1) / page * page;
}

}  // namespace

uint64_t TThread::MappedBytes(std::size_t stackBytes) {
    return StackBytes(stackBytes) + PageSize();
}

bool SetDefaultThreadStack(std::size_t stackBytes) {
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0) return false;
    const bool set = pthread_attr_setstacksize(&attr, StackBytes(stackBytes)) == 0 &&
                     pthread_attr_setguardsize(&attr, PageSize()) == 0 &&
                     pthread_setattr_default_np(&attr) == 0;
    pthread_attr_destroy(&attr);
    return set;
}

uint64_t DefaultThreadMappedBytes() {
    pthread_attr_t attr;
    std::size_t stack = 0, guard = 0;
    if (pthread_getattr_default_np(&attr) != 0) return TThread::MappedBytes();
    pthread_attr_getstacksize(&attr, &stack);
    pthread_attr_getguardsize(&attr, &guard);
    pthread_attr_destroy(&attr);
    return StackBytes(stack) + std::max(guard, PageSize());
}

void FailThreadStartForTesting(int nth, int error) {
    g_failureError.store(error);
    g_startsBeforeFailure.store(std::max(0, nth));
}

TThread::TThread(std::function<void()> body, std::size_t stackBytes) : FState(std::make_unique<TState>()) {
    // A start that fails gives back what it took (the record, the stack once mapped) and says why.
    const auto fail = [this](int error, const char* what) {
        if (FState->mapping != nullptr) munmap(FState->mapping, FState->mappingBytes);
        FState.reset();
        if (error == 0) throw std::bad_alloc();
        throw std::system_error(error, std::generic_category(), what);
    };
    for (int left = g_startsBeforeFailure.load(); left > 0;) {
        if (!g_startsBeforeFailure.compare_exchange_weak(left, left - 1)) continue;
        if (left == 1) fail(g_failureError.load(), "thread");
        break;
    }
    FState->body = std::move(body);
    const std::size_t stack = StackBytes(stackBytes);
    const std::size_t guard = PageSize();
    FState->mappingBytes = stack + guard;
    // The pages are committed as the thread's calls reach them; the guard below stops one that
    // runs past the end.
    void* mapping = mmap(nullptr, FState->mappingBytes, PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
    if (mapping == MAP_FAILED) fail(errno, "thread stack");
    FState->mapping = mapping;
    if (mprotect(mapping, guard, PROT_NONE) != 0) fail(errno, "thread stack guard");
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstack(&attr, static_cast<char*>(mapping) + guard, stack);
    const int error = pthread_create(&FState->thread, &attr, &RunBody, FState.get());
    pthread_attr_destroy(&attr);
    if (error != 0) fail(error, "thread");
}

TThread::~TThread() {
    if (joinable()) join();
}

TThread::TThread(TThread&& other) noexcept : FState(std::move(other.FState)) {}

TThread& TThread::operator=(TThread&& other) noexcept {
    if (this != &other) {
        if (joinable()) join();
        FState = std::move(other.FState);
    }
    return *this;
}

void TThread::join() {
    if (!FState) throw std::system_error(std::make_error_code(std::errc::invalid_argument), "join");
    pthread_join(FState->thread, nullptr);
    munmap(FState->mapping, FState->mappingBytes);
    FState.reset();
}

}  // namespace os
