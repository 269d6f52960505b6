#pragma once
// Checksums of whole runs: every daily value the components hold (paddock, plant, soil water, soil
// nutrient and animal records) and every value an output store holds after a run, for the two
// standard runs, a grazed grass-clover paddock on Dalby weather (soil water, nutrients, urine
// patches) and a 4-paddock farm under rotational grazing with its animals. A change meant to leave
// results alone can be shown to leave every one of them unchanged, and a test keeps their values.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>

#include "model/sim.h"
#include "model/storage.h"
#include "model/testing/output_record_farms.h"
#include "model/testing/paddock_test_support.h"
#include "model/testing/sim_test_support.h"

namespace fingerprint {

using namespace model;

// FNV-1a over the bytes of each record, day after day. The records hold numbers only, but for the
// plant's (see AddPlant), so their bytes are their values.
struct Checksum {
    uint64_t h = 1469598103934665603ull;
    template <class T>
    void Add(const T& record) {
        static_assert(std::is_trivially_copyable_v<T>);
        AddBytes(reinterpret_cast<const unsigned char*>(&record), sizeof(T));
    }
    void AddBytes(const unsigned char* p, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    }
};

// The plant's record: the bytes of its values, with the padding after its one bool taken as zero.
// Padding holds no value of the run, only what a copy of the record left there, and that differs
// between compilers (zeros in GCC's builds, other bytes in clang's).
inline void AddPlant(Checksum& sum, const TPlantVars& v) {
    constexpr std::size_t flagEnd = offsetof(TPlantVars, vswitch) + sizeof(bool);
    constexpr std::size_t next = offsetof(TPlantVars, Wr_depth);
    static_assert(next >= flagEnd && next - flagEnd < alignof(Single));
    const auto* p = reinterpret_cast<const unsigned char*>(&v);
    const unsigned char zeros[alignof(Single)] = {};
    sum.AddBytes(p, flagEnd);
    sum.AddBytes(zeros, next - flagEnd);
    sum.AddBytes(p + next, sizeof(TPlantVars) - next);
}

inline void AddPaddock(Checksum* sum, const TQXPaddock& pdk) {
    if (!sum) return;
    sum->Add(pdk.Vars());
    sum->Add(pdk.Water().Vars());
    sum->Add(pdk.Nutrient().Vars());
    for (int ps = 1; ps <= kMaxSlots; ++ps)
        if (pdk.ActivePlant(ps)) AddPlant(*sum, pdk.Plant(ps).Vars());
}

// Every value of the output store — each variable of the four groups, item, sub-item, year and
// day, the totals and annual sums included — in the store's own order; returns how many.
inline int64_t AddStore(Checksum& sum, const TStorage& store) {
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

// The paddock's weather: Dalby, whole calendar years.
inline paddock_test::ClimateSeries PaddockSeries(int firstYear, int lastYear) {
    return paddock_test::ReadSilo(paddock_test::ClimateFile("dalby.silo.txt"), firstYear, lastYear);
}

// One paddock as the validation runs drive it; returns the paddock-days simulated.
inline int64_t RunPaddock(const paddock_test::ClimateSeries& series, Checksum* sum) {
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
        pdk->SetAnimalInputs(paddock_test::LightGrazingInputs());
        pdk->RunOneDay();
        pdk->CalcMassBalance();
        AddPaddock(sum, *pdk);
        ++days;
    }
    return days;
}

constexpr int kFarmPaddocks = 4;

// The farm on Dalby weather from 1 January of firstYear to 31 December of lastYear.
inline std::unique_ptr<TQXsim> MakeFarm(int firstYear, int lastYear) {
    auto sim = simtest::FarmOnDalby(lastYear, 1);
    for (int p = 1; p <= kMaxPaddocks; ++p) sim->SetImplementPaddock(p, p <= kFarmPaddocks);
    sim->SetManOption(2);
    TZTOptions o = sim->ZTOptions();
    o.IncludeSoilWater = true;
    o.IncludeNutrient = true;
    sim->SetZTOptions(o);
    sim->FDates.dt_start = simtest::D(firstYear, 1, 1);
    sim->FDates.dt_end = simtest::D(lastYear, 12, 31);
    sim->SetToday(simtest::D(firstYear, 1, 1));
    sim->Init();
    return sim;
}

// Runs the farm over its dates; with a store, records every day into it in the run loop's order
// and totals it at the end. Returns the paddock-days simulated.
inline int64_t RunFarm(TQXsim& sim, Checksum* sum, TStorage* store = nullptr) {
    if (store) {
        store->stQXsim = &sim;
        for (int p = 1; p <= kMaxPaddocks; ++p) store->IncludePdk[p] = sim.GetImplementPaddock(p);
        for (int a = 1; a <= kStoreAnimalSystems; ++a)
            store->IncludeAn[a] = sim.GetImplementAnimalSysNo(sim.Core(), a);
        if (!store->Init()) throw rtl::EModelError("the output store refused the farm");
    }
    int64_t days = 0;
    for (TDateTime d = sim.FDates.dt_start; d <= sim.FDates.dt_end; d += 1) {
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

// The three checksums of both runs over the years, as `model_bench --fingerprint` prints them.
struct Fingerprints {
    int64_t paddockDays = 0, farmPaddockDays = 0, storedValues = 0;
    Checksum paddock, farm, store;
};

inline Fingerprints Compute(int paddockFirstYear, int paddockLastYear, int farmFirstYear, int farmLastYear) {
    Fingerprints f;
    f.paddockDays = RunPaddock(PaddockSeries(paddockFirstYear, paddockLastYear), &f.paddock);
    auto sim = MakeFarm(farmFirstYear, farmLastYear);
    TStorage store;
    f.farmPaddockDays = RunFarm(*sim, &f.farm, &store);
    f.storedValues = AddStore(f.store, store);
    return f;
}

// A farm of each of the other animal types (a dairy herd grazing in rotation, a set-stocked
// cattle herd) over `years` years: every daily record of its paddocks and animals, and every value
// of its output store.
struct HerdFingerprint {
    int64_t paddockDays = 0, storedValues = 0;
    Checksum farm, store;
};

// `threads` shares the days' paddock work over that many threads (0: the farm's default).
inline HerdFingerprint ComputeHerd(record_test::FarmKind kind, int years, int threads = 0) {
    HerdFingerprint f;
    auto sim = record_test::MakeFarm(kind, years);
    if (threads > 0) sim->PaddockTeam().SetThreads(threads);
    TStorage store;
    const bool ran = record_test::RunInto(*sim, store, [&] {
        for (int p = 1; p <= kMaxPaddocks; ++p) {
            if (!sim->GetImplementPaddock(p)) continue;
            AddPaddock(&f.farm, *sim->Paddocks[p]);
            ++f.paddockDays;
        }
        for (const auto& an : sim->Animals)
            if (an) f.farm.Add(an->Vars());
    });
    if (!ran) throw rtl::EModelError("the output store refused the farm");
    f.storedValues = AddStore(f.store, store);
    return f;
}

inline std::string Hex(uint64_t h) {
    static const char digits[] = "0123456789abcdef";
    std::string s(16, '0');
    for (int i = 15; i >= 0; --i, h >>= 4) s[i] = digits[h & 15];
    return s;
}

}  // namespace fingerprint
