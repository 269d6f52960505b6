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
#include <memory>
#include <type_traits>

#include "model/sim.h"
#include "model/storage.h"
#include "model/testing/paddock_test_support.h"
#include "model/testing/sim_test_support.h"

namespace {

using namespace model;

// FNV-1a over the bytes of each record, day after day.
struct Checksum {
    uint64_t h = 1469598103934665603ull;
    template <class T>
    void Add(const T& record) {
        static_assert(std::is_trivially_copyable_v<T>);
        const auto* p = reinterpret_cast<const unsigned char*>(&record);
        for (size_t i = 0; i < sizeof(T); ++i) h = (h ^ p[i]) * 1099511628211ull;
    }
};

void AddPaddock(Checksum* sum, const TQXPaddock& pdk) {
    if (!sum) return;
    sum->Add(pdk.Vars());
    sum->Add(pdk.Water().Vars());
    sum->Add(pdk.Nutrient().Vars());
    for (int ps = 1; ps <= kMaxSlots; ++ps)
        if (pdk.ActivePlant(ps)) sum->Add(pdk.Plant(ps).Vars());
}

// Every value of the output store — each variable of the four groups, item, sub-item, year and
// day, the totals and annual sums included — in the store's own order; returns how many.
int64_t AddStore(Checksum& sum, const TStorage& store) {
    int64_t values = 0;
    for (const TSt_array* group : {&store.St_pdk, &store.St_pdk_L, &store.St_an, &store.St_clm})
        for (const auto& var : *group)
            for (int item = 0; item < var->ItemCount(); ++item)
                for (int sub = 0; sub < var->SubItemCount(); ++sub)
                    for (int y = 0; y < var->YearCount(); ++y)
                        for (int day = 0; day < kStoredDays; ++day, ++values)
                            sum.Add(var->Getx(item, sub, var->Dates().yr_start + y, day));
    return values;
}

constexpr int kPaddockFirstYear = 1971, kPaddockLastYear = 2000;

// One paddock as the validation runs drive it; returns the paddock-days simulated.
int64_t RunPaddock(const paddock_test::ClimateSeries& series, Checksum* sum) {
    const auto climate = paddock_test::MakeClimate(series);
    auto pdk = std::make_unique<TQXPaddock>(climate.get());
    pdk->SetZTOptions(paddock_test::Options(true, true, true));
    for (int ps = 1; ps <= kMaxSlots; ++ps) pdk->SetImplement_ps(ps <= 2, ps);
    climate->SetToday(series.days.front().date);
    pdk->Init();
    int64_t days = 0;
    for (const paddock_test::ClimateDay& day : series.days) {
        climate->SetToday(day.date);
        pdk->SetToday(day.date);
        TNuAnimalInputs a{};
        a.an_ha = 2;
        a.anDung_in[elC] = 0.5f;
        a.anDung_in[elN] = 0.02f;
        a.anUrine_in[elN] = 0.05f;
        a.anUrine_area = 0.5f;
        a.anUrine_events = 8;
        a.anResp_C = 1.5f;
        a.anResp_CH4 = 0.1f;
        pdk->SetAnimalInputs(a);
        pdk->RunOneDay();
        pdk->CalcMassBalance();
        AddPaddock(sum, *pdk);
        ++days;
    }
    return days;
}

constexpr int kFarmPaddocks = 4, kFarmFirstYear = 1971, kFarmLastYear = 1980;

std::unique_ptr<TQXsim> MakeFarm() {
    auto sim = simtest::FarmOnDalby(kFarmLastYear, 1);
    for (int p = 1; p <= kMaxPaddocks; ++p) sim->SetImplementPaddock(p, p <= kFarmPaddocks);
    sim->SetManOption(2);
    TZTOptions o = sim->ZTOptions();
    o.IncludeSoilWater = true;
    o.IncludeNutrient = true;
    sim->SetZTOptions(o);
    sim->FDates.dt_start = simtest::D(kFarmFirstYear, 1, 1);
    sim->FDates.dt_end = simtest::D(kFarmLastYear, 12, 31);
    sim->SetToday(simtest::D(kFarmFirstYear, 1, 1));
    sim->Init();
    return sim;
}

// With a store, records every day into it in the run loop's order and totals it at the end.
int64_t RunFarm(TQXsim& sim, Checksum* sum, TStorage* store = nullptr) {
    if (store) {
        store->stQXsim = &sim;
        for (int p = 1; p <= kMaxPaddocks; ++p) store->IncludePdk[p] = sim.GetImplementPaddock(p);
        for (int a = 1; a <= kStoreAnimalSystems; ++a)
            store->IncludeAn[a] = sim.GetImplementAnimalSysNo(sim.Core(), a);
        if (!store->Init()) std::fprintf(stderr, "the output store refused the farm\n");
    }
    int64_t days = 0;
    for (TDateTime d = simtest::D(kFarmFirstYear, 1, 1); d <= simtest::D(kFarmLastYear, 12, 31); d += 1) {
        simtest::Step(sim, d);
        if (store) store->SetStData();
        for (int p = 1; p <= kFarmPaddocks; ++p) AddPaddock(sum, *sim.Paddocks[p]);
        if (sum)
            for (const auto& an : sim.Animals)
                if (an) sum->Add(an->Vars());
        days += kFarmPaddocks;
    }
    if (store) store->CalcTotals();
    return days;
}

const paddock_test::ClimateSeries& DalbySeries() {
    static const paddock_test::ClimateSeries s =
        paddock_test::ReadSilo(paddock_test::ClimateFile("dalby.silo.txt"), kPaddockFirstYear, kPaddockLastYear);
    return s;
}

void BM_Paddock30Years(benchmark::State& state) {
    const auto& series = DalbySeries();
    int64_t days = 0;
    for (auto _ : state) days += RunPaddock(series, nullptr);
    state.counters["paddock_days_per_s"] = benchmark::Counter(static_cast<double>(days), benchmark::Counter::kIsRate);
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
    state.counters["paddock_days_per_s"] = benchmark::Counter(static_cast<double>(days), benchmark::Counter::kIsRate);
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
        Checksum paddock, farm, stored;
        const int64_t pd = RunPaddock(DalbySeries(), &paddock);
        auto sim = MakeFarm();
        TStorage store;
        const int64_t fd = RunFarm(*sim, &farm, &store);
        const int64_t sv = AddStore(stored, store);
        std::printf("paddock %lld days %016llx\nfarm %lld paddock-days %016llx\nstore %lld values %016llx\n",
                    static_cast<long long>(pd), static_cast<unsigned long long>(paddock.h),
                    static_cast<long long>(fd), static_cast<unsigned long long>(farm.h),
                    static_cast<long long>(sv), static_cast<unsigned long long>(stored.h));
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
