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
#include <cstdint>
#include <exception>
#include <functional>
#include <thread>
#include <vector>

namespace model {

class TPaddockTeam {
public:
    // `threads` counts the calling thread; 0 takes DefaultThreads().
    explicit TPaddockTeam(int threads = 0);
    ~TPaddockTeam();
    TPaddockTeam(const TPaddockTeam&) = delete;
    TPaddockTeam& operator=(const TPaddockTeam&) = delete;

    // One per processor the process may run on, at most eight.
    static int DefaultThreads();

    int Threads() const { return FThreads; }
    // Stops the helpers; the next Run starts as many as the new count asks for.
    void SetThreads(int threads);

    // Calls work(i) once for every i in 0..count−1, on this thread and the helpers, and returns
    // when every call has finished.
    void Run(int count, const std::function<void(int)>& work);

private:
    void Start();
    void Stop();
    // A helper's loop; `seen` is the generation when it was started.
    void Help(uint32_t seen);
    // Takes items of the current job until none is left; returns the flags the calls raised.
    int Work();

    int FThreads = 1;
    std::vector<std::thread> FHelpers;
    // The current job, valid while FState names its generation and is not closed.
    const std::function<void(int)>* FWork = nullptr;
    int FCount = 0;
    std::vector<std::exception_ptr> FErrors;
    std::atomic<int> FNext{0};
    std::atomic<uint32_t> FDone{0};  // items finished; the caller sleeps on it
    std::atomic<int> FFlags{0};
    // The job's generation (high half) and the helpers inside it (low half, kClosed once the
    // caller has closed it): a helper that wakes after the job was done finds it closed and
    // never reads its fields, so the caller waits only for the items, not for sleepy helpers.
    std::atomic<uint64_t> FState{0};
    std::atomic<uint32_t> FGeneration{0};  // helpers sleep on it; a new job or the end
    std::atomic<int> FSleepers{0};
    std::atomic<bool> FCallerSleeps{false};
    bool FStopping = false;
};

}  // namespace model
