#include "model/paddock_team.h"

#include <immintrin.h>
#include <linux/futex.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cfenv>
#include <chrono>
#include <cstdio>
#include <system_error>

namespace model {

namespace {

constexpr uint64_t kClosed = uint64_t{1} << 31;
constexpr int kSpinMicroseconds = 40;

void FutexWait(std::atomic<uint32_t>& word, uint32_t value) {
    ::syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAIT_PRIVATE, value, nullptr, nullptr, 0);
}

void FutexWake(std::atomic<uint32_t>& word, int count) {
    ::syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAKE_PRIVATE, count, nullptr, nullptr, 0);
}

void FutexWakeAll(std::atomic<uint32_t>& word) {
    FutexWake(word, INT32_MAX);
}

// Watches `word` for a few tens of microseconds before sleeping: the caller's own work between two
// jobs (the herd's day, the grazing) mostly ends within that, and a helper put to sleep and woken
// costs about as much. No longer: on a busy machine a watching thread takes the processor from one
// with work (and there the chooser leaves the helpers asleep). True when it changed.
bool SpinUntilChanged(const std::atomic<uint32_t>& word, uint32_t value) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(kSpinMicroseconds);
    for (;;) {
        for (int i = 0; i < 64; ++i) {
            if (word.load(std::memory_order_acquire) != value) return true;
            _mm_pause();
        }
        if (std::chrono::steady_clock::now() > until) return false;
    }
}

}  // namespace

TPaddockTeam::TPaddockTeam(int threads) {
    SetThreads(threads);
}

TPaddockTeam::~TPaddockTeam() {
    Stop();
}

int TPaddockTeam::DefaultThreads() {
    cpu_set_t set;
    CPU_ZERO(&set);
    const int cpus = ::sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
    return std::clamp(cpus, 1, 8);
}

double TTeamChooser::MachineIdleSeconds() {
    // The first line: "cpu  user nice system idle iowait ..." in clock ticks of all processors.
    std::FILE* f = std::fopen("/proc/stat", "r");
    if (f == nullptr) return -1;
    unsigned long long user = 0, nice = 0, system = 0, idle = 0;
    const int read = std::fscanf(f, "cpu %llu %llu %llu %llu", &user, &nice, &system, &idle);
    std::fclose(f);
    const long ticks = ::sysconf(_SC_CLK_TCK);
    if (read != 4 || ticks <= 0) return -1;
    return static_cast<double>(idle) / static_cast<double>(ticks);
}

void TTeamChooser::Record(std::chrono::nanoseconds took) {
    ++FJobs;
    switch (FPhase) {
        case pTryAlone: {
            // The machine's idle time is read over the trial's span from its first job on (the
            // caller's own work between its jobs included).
            if (FJobs == 1) {
                FIdleAtAlone = FIdle ? FIdle() : -1;
                FAloneBegan = std::chrono::steady_clock::now();
            }
            FAlone += took;
            if (FJobs < kTrialJobs) return;
            const double idleNow = FIdle ? FIdle() : -1;
            bool room = true;
            if (FIdleAtAlone >= 0 && idleNow >= 0) {
                const double seconds =
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - FAloneBegan).count();
                const double idleProcessors = seconds > 0 ? (idleNow - FIdleAtAlone) / seconds : 0;
                room = idleProcessors >= 0.5 * std::max(1, FHelpers);
            }
            // Without room the team is not even tried: its trial would take the others' time too.
            if (room) {
                FPhase = pTryShared;
            } else {
                FShare = false;
                FPhase = pSettled;
            }
            break;
        }
        case pTryShared:
            FShared += took;
            if (FJobs < kTrialJobs) return;
            FShare = FShared * 10 < FAlone * 9;
            FPhase = pSettled;
            break;
        case pSettled:
            if (FJobs < kSettledJobs) return;
            FPhase = pTryAlone;
            FShared = FAlone = std::chrono::nanoseconds{0};
            break;
    }
    FJobs = 0;
}

void TPaddockTeam::SetThreads(int threads) {
    Stop();
    FChoose = threads <= 0;
    FThreads = FChoose ? DefaultThreads() : std::min(threads, kMostThreads);
    FChooser = TTeamChooser();
}

int TPaddockTeam::HelpersToStart(int count) const {
    if (std::min(FThreads, count / kItemsPerThread) <= 1) return 0;
    return std::max(0, FThreads - 1 - static_cast<int>(FHelpers.size()));
}

void TPaddockTeam::Start() {
    FStopping = false;
    // A helper computes as this thread does: the same rounding and precision control.
    std::fenv_t env;
    std::fegetenv(&env);
    // A helper that starts late still sees every job and the end from here on.
    const uint32_t seen = FGeneration.load();
    for (int t = 1; t < FThreads; ++t)
        FHelpers.emplace_back([this, env, seen] {
            std::fesetenv(&env);
            Help(seen);
        });
}

void TPaddockTeam::Stop() {
    if (FHelpers.empty()) return;
    FStopping = true;
    FGeneration.fetch_add(1);
    FutexWakeAll(FGeneration);
    for (os::TThread& t : FHelpers) t.join();
    FHelpers.clear();
}

void TPaddockTeam::Help(uint32_t seen) {
    for (;;) {
        if (!SpinUntilChanged(FGeneration, seen)) {
            FSleepers.fetch_add(1);
            while (FGeneration.load() == seen) FutexWait(FGeneration, seen);
            FSleepers.fetch_sub(1);
        }
        seen = FGeneration.load(std::memory_order_acquire);
        if (FStopping) return;
        // Enter the job of this generation unless it is already over.
        uint64_t state = FState.load(std::memory_order_acquire);
        bool entered = false;
        // A job takes as many helpers as it has room for; one still watching from the last job
        // would otherwise join any job.
        while ((state >> 32) == seen && (state & kClosed) == 0 &&
               static_cast<int>(state & (kClosed - 1)) < FJobHelpers.load(std::memory_order_relaxed))
            if (FState.compare_exchange_weak(state, state + 1, std::memory_order_acq_rel)) {
                entered = true;
                break;
            }
        if (!entered) continue;
        const int flags = Work();
        if (flags != 0) FFlags.fetch_or(flags, std::memory_order_relaxed);
        FState.fetch_sub(1, std::memory_order_release);
    }
}

int TPaddockTeam::Work() {
    std::feclearexcept(FE_ALL_EXCEPT);
    for (int i = FNext.fetch_add(1, std::memory_order_relaxed); i < FCount;
         i = FNext.fetch_add(1, std::memory_order_relaxed)) {
        try {
            (*FWork)(i);
        } catch (...) {
            FErrors[static_cast<std::size_t>(i)] = std::current_exception();
        }
        if (FDone.fetch_add(1) + 1 == static_cast<uint32_t>(FCount) && FCallerSleeps.load())
            FutexWakeAll(FDone);
    }
    return std::fetestexcept(FE_ALL_EXCEPT);
}

void TPaddockTeam::Run(int count, const std::function<void(int)>& work) {
    if (count <= 0) return;
    const int threads = std::min(FThreads, count / kItemsPerThread);
    if (threads <= 1) {
        for (int i = 0; i < count; ++i) work(i);
        return;
    }
    if (!FChoose) {
        Share(count, threads, work);
        return;
    }
    FChooser.SetHelpers(threads - 1);
    const bool share = FChooser.Share();
    const auto start = std::chrono::steady_clock::now();
    if (share)
        Share(count, threads, work);
    else
        for (int i = 0; i < count; ++i) work(i);
    FChooser.Record(std::chrono::steady_clock::now() - start);
}

void TPaddockTeam::Share(int count, int threads, const std::function<void(int)>& work) {
    if (FHelpers.empty()) {
        // Without threads to start (a process at its limit), the helpers that did start share the
        // job, or none: the caller takes every item left.
        try {
            Start();
        } catch (const std::system_error&) {
        }
    }
    FJobHelpers.store(threads - 1, std::memory_order_relaxed);
    // The caller's flags so far stay raised; the helpers' are added to them below.
    std::fexcept_t saved;
    std::fegetexceptflag(&saved, FE_ALL_EXCEPT);
    FWork = &work;
    FCount = count;
    FErrors.assign(static_cast<std::size_t>(count), nullptr);
    FNext.store(0, std::memory_order_relaxed);
    FDone.store(0, std::memory_order_relaxed);
    FFlags.store(0, std::memory_order_relaxed);
    const uint32_t generation = FGeneration.load(std::memory_order_relaxed) + 1;
    FState.store(uint64_t{generation} << 32, std::memory_order_release);
    FGeneration.store(generation);
    if (FSleepers.load() > 0) FutexWake(FGeneration, threads - 1);

    const int own = Work();
    const uint32_t all = static_cast<uint32_t>(count);
    for (uint32_t done = FDone.load(); done != all; done = FDone.load()) {
        if (SpinUntilChanged(FDone, done)) continue;
        FCallerSleeps.store(true);
        done = FDone.load();
        if (done != all) FutexWait(FDone, done);
        FCallerSleeps.store(false);
    }
    // Close the job; helpers still inside it are only leaving (every item is done).
    uint64_t state = FState.load(std::memory_order_acquire);
    for (;;) {
        if ((state & ~(uint64_t{0xffffffff} << 32)) == 0) {
            if (FState.compare_exchange_weak(state, state | kClosed, std::memory_order_acq_rel)) break;
        } else {
            ::sched_yield();
            state = FState.load(std::memory_order_acquire);
        }
    }
    FWork = nullptr;

    std::fesetexceptflag(&saved, FE_ALL_EXCEPT);
    const int raised = own | FFlags.load(std::memory_order_relaxed);
    if (raised != 0) std::feraiseexcept(raised);
    for (std::exception_ptr& e : FErrors)
        if (e) std::rethrow_exception(e);
}

}  // namespace model
