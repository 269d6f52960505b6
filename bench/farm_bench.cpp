// Thirty years of each canned farm simulated and recorded into the output store, as the batch run
// loop runs them: simulated paddock-days per second of wall-clock time (the paddocks of a day share
// the processors the process may run on; the CPU column is the whole process's), and
// the peak resident memory of the run with the farm and its weather already built, and the time
// taken to build the farm.
//
//   build/bench/farm_bench
#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <string>

#include "model/storage.h"
#include "model/testing/output_record_farms.h"

namespace {

using record_test::FarmKind;

constexpr int kYears = 30;

// Starts a new peak of the resident set (the kernel resets VmHWM on "5").
void ResetPeakMemory() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

// A memory figure of /proc/self/status in bytes (VmHWM the peak resident set, VmRSS the current
// one), 0 when the kernel does not say.
double StatusBytes(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == field) {
            double kb = 0;
            status >> kb;
            return kb * 1024;
        }
        status.ignore(1 << 12, '\n');
    }
    return 0;
}

void BM_FarmRun(benchmark::State& state) {
    const auto kind = static_cast<FarmKind>(state.range(0));
    state.SetLabel(record_test::FarmName(kind));
    double paddockDays = 0, peak = 0, before = 0, storeBytes = 0, buildSeconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const auto buildStart = std::chrono::steady_clock::now();
        auto sim = record_test::MakeFarm(kind, kYears);
        buildSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - buildStart).count();
        auto store = std::make_unique<model::TStorage>();
        ResetPeakMemory();
        before = StatusBytes("VmRSS:");
        state.ResumeTiming();
        if (!record_test::RunInto(*sim, *store)) {
            state.SkipWithError("the output store refused the run");
            return;
        }
        state.PauseTiming();
        const double days = sim->FDates.dt_end - sim->FDates.dt_start + 1;
        paddockDays += days * store->NoPdks();
        peak = std::max(peak, StatusBytes("VmHWM:"));
        storeBytes = static_cast<double>(model::TStorage::RequiredBytes(
            store->Dates(), store->NoPdks(), store->NoAns(), store->IncludePatches()));
        state.ResumeTiming();
    }
    state.counters["paddock_days/s"] = benchmark::Counter(paddockDays, benchmark::Counter::kIsRate);
    // The farm and its weather are built before the run starts; the run adds the rest.
    state.counters["built_MiB"] = before / (1024.0 * 1024.0);
    // Making the farm and reading its 30 years of weather, in wall-clock seconds.
    state.counters["build_s"] = buildSeconds;
    state.counters["peak_MiB"] = peak / (1024.0 * 1024.0);
    state.counters["store_mapped_MiB"] = storeBytes / (1024.0 * 1024.0);
}

}  // namespace

BENCHMARK(BM_FarmRun)
    ->DenseRange(static_cast<int>(FarmKind::CuttingTrial), static_cast<int>(FarmKind::TradingStock))
    ->Arg(static_cast<int>(FarmKind::LargeDairyRotation))
    ->Iterations(1)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
