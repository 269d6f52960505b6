// Model speed: a 30-year grazed grass-clover paddock on Dalby weather (soil water, nutrients,
// urine patches) and a 4-paddock farm under rotational grazing with its animals, both reported
// as simulated paddock-days per second, and the making of a new farm, which every scenario of a
// batch pays once.
//
// `model_bench --fingerprint` instead runs both once and prints a checksum of every daily value
// the components hold (paddock, plant, soil water, soil nutrient and animal records) and, for the
// farm, of every value its output store holds after the run (what users read), so that a change
// meant only to make the model faster can be shown to leave every result unchanged.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "model/testing/run_fingerprint.h"

namespace {

using namespace model;
using fingerprint::RunFarm;
using fingerprint::RunPaddock;

constexpr int kPaddockFirstYear = 1971, kPaddockLastYear = 2000;
constexpr int kFarmFirstYear = 1971, kFarmLastYear = 1980;

std::unique_ptr<TQXsim> MakeFarm() {
    return fingerprint::MakeFarm(kFarmFirstYear, kFarmLastYear);
}

const paddock_test::ClimateSeries& DalbySeries() {
    static const paddock_test::ClimateSeries s =
        fingerprint::PaddockSeries(kPaddockFirstYear, kPaddockLastYear);
    return s;
}

void BM_Paddock30Years(benchmark::State& state) {
    const auto& series = DalbySeries();
    int64_t days = 0;
    for (auto _ : state) days += RunPaddock(series, nullptr);
    state.counters["paddock_days_per_s"] =
        benchmark::Counter(static_cast<double>(days), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Paddock30Years)->Unit(benchmark::kMillisecond);

void BM_Farm4Paddocks10Years(benchmark::State& state) {
    int64_t days = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto sim = MakeFarm();
        state.ResumeTiming();
        days += RunFarm(*sim, nullptr);
    }
    state.counters["paddock_days_per_s"] =
        benchmark::Counter(static_cast<double>(days), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Farm4Paddocks10Years)->Unit(benchmark::kMillisecond);

// Every scenario of a batch starts with a new farm of all its paddocks, plants and dated lists.
void BM_CreateFarm(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(TQXsim::Create(1));
}
BENCHMARK(BM_CreateFarm)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--fingerprint") == 0) {
        const fingerprint::Fingerprints f =
            fingerprint::Compute(kPaddockFirstYear, kPaddockLastYear, kFarmFirstYear, kFarmLastYear);
        std::printf("paddock %lld days %s\nfarm %lld paddock-days %s\nstore %lld values %s\n",
                    static_cast<long long>(f.paddockDays), fingerprint::Hex(f.paddock.h).c_str(),
                    static_cast<long long>(f.farmPaddockDays), fingerprint::Hex(f.farm.h).c_str(),
                    static_cast<long long>(f.storedValues), fingerprint::Hex(f.store.h).c_str());
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
