#pragma once
// A day's work of a farm's paddocks shared over a few threads.
//
// Each paddock's part of a day (its start, its soil, plants and nutrients, its balance, its
// record) reads what the whole farm shares — the day, the climate, the store's layout — and
// writes only that paddock's own objects and cells. So the paddocks can be taken in any order and
// on any thread, and every value comes out bit for bit as with one thread: no floating-point
// operation moves from one paddock to another, and none is regrouped.
//
// What a day reports is kept as one thread would have it: the floating-point flags every
// paddock's work raised are raised on the calling thread (the run loop checks them after the
// day), and a paddock's exception is thrown there, that of the lowest index when several throw.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <thread>
#include <vector>

#include "platform/os/thread.h"

namespace model {

// Whether a team of the default size shares its jobs or leaves them to the calling thread. On a
// machine whose processors are busy with other work, a day waits for helpers that lost their
// processor, and sharing is slower than one thread; on an idle one it is several times faster.
// So now and then a short run of jobs is timed each way, and the faster way is kept until the
// next trial; sharing must win by a tenth, since it takes more processor time.
//
// Faster for this process is not enough: where the other processors are busy (other runs of the
// program side by side, one a file, or anything else), a team that shares takes their time and
// the machine as a whole gets less done. So the team shares only while the machine had idle
// processors during the trial's jobs run alone: on average at least half a processor for each
// helper the jobs take. The jobs alone are timed first, and without that room the team is not
// tried at all.
class TTeamChooser {
public:
    // Jobs timed each way in a trial (a multiple of the jobs of a simulated day, two to four),
    // and jobs run the chosen way between trials.
    static constexpr int kTrialJobs = 96;
    static constexpr int kSettledJobs = 32 * kTrialJobs;

    // The machine's idle processor time so far, in seconds (any origin); below 0 when not known,
    // and then sharing is judged by the times alone.
    using TIdleClock = std::function<double()>;
    // The machine's own clock: the idle time of every processor from /proc/stat.
    static double MachineIdleSeconds();

    explicit TTeamChooser(TIdleClock idle = MachineIdleSeconds) : FIdle(std::move(idle)) {}

    bool Share() const { return FPhase == pTryShared || (FPhase == pSettled && FShare); }
    // The helpers a job of the trial would take besides the calling thread.
    void SetHelpers(int helpers) { FHelpers = helpers; }
    // The wall time of a job just run the way Share() said.
    void Record(std::chrono::nanoseconds took);

private:
    enum TPhase { pTryAlone, pTryShared, pSettled };
    TIdleClock FIdle;
    TPhase FPhase = pTryAlone;
    int FJobs = 0;
    int FHelpers = 1;
    std::chrono::nanoseconds FShared{0}, FAlone{0};
    double FIdleAtAlone = -1;  // the idle clock when the jobs alone began
    std::chrono::steady_clock::time_point FAloneBegan;
    bool FShare = true;
};

class TPaddockTeam {
public:
    // `threads` counts the calling thread; 0 takes DefaultThreads() and shares a job only while
    // that is faster (TTeamChooser); a count given is always used.
    explicit TPaddockTeam(int threads = 0);
    ~TPaddockTeam();
    TPaddockTeam(const TPaddockTeam&) = delete;
    TPaddockTeam& operator=(const TPaddockTeam&) = delete;

    // One per processor the process may run on, at most eight.
    static int DefaultThreads();

    int Threads() const { return FThreads; }
    // The helper threads a Run over `count` items may start that are not running yet (they stay
    // until the team stops or is resized): all but the calling thread when such a job is shared.
    int HelpersToStart(int count) const;
    // Stops the helpers; the next Run starts as many as the new count asks for.
    void SetThreads(int threads);

    // Calls work(i) once for every i in 0..count−1, on this thread and the helpers, and returns
    // when every call has finished. A job takes a thread for every kItemsPerThread items (waking
    // one costs about as much as a paddock's smaller steps); below two it runs on this thread.
    void Run(int count, const std::function<void(int)>& work);

private:
    void Start();
    void Stop();
    // A helper's loop; `seen` is the generation when it was started.
    void Help(uint32_t seen);
    // Takes items of the current job until none is left; returns the flags the calls raised.
    int Work();

    static constexpr int kItemsPerThread = 4;
    static constexpr int kMostThreads = 64;  // a count given is cut to this

    // Runs the job on the helpers and this thread.
    void Share(int count, int threads, const std::function<void(int)>& work);

    int FThreads = 1;
    bool FChoose = false;  // the default size: sharing only while it is faster
    TTeamChooser FChooser;
    std::vector<os::TThread> FHelpers;
    // The current job, valid while FState names its generation and is not closed.
    const std::function<void(int)>* FWork = nullptr;
    int FCount = 0;
    std::vector<std::exception_ptr> FErrors;
    std::atomic<int> FNext{0};
    std::atomic<int> FJobHelpers{0};  // helpers the current job takes
    std::atomic<uint32_t> FDone{0};   // items finished; the caller sleeps on it
    std::atomic<int> FFlags{0};
    // The job's generation (high half) and the helpers inside it (low half, kClosed once the
    // caller has closed it): a helper that wakes after the job was done finds it closed and
    // never reads its fields, so the caller waits only for the items, not for sleepy helpers.
    std::atomic<uint64_t> FState{0};
    std::atomic<uint32_t> FGeneration{0};  // helpers sleep on it; a new job or the end
    std::atomic<int> FSleepers{0};
    std::atomic<bool> FCallerSleeps{false};
    std::atomic<bool> FStopping{false};  // read by helpers woken for a job while Stop sets it
};

}  // namespace model
