#pragma once
// Canned farms for the recording tests and the benchmark, built through the model's own setters
// on real SILO weather, and a run of a farm into an output store in the batch run loop's order.
#include <functional>
#include <memory>
#include <string>

#include "model/sim.h"
#include "model/storage.h"
#include "model/testing/sim_test_support.h"

namespace record_test {

using namespace model;

enum class FarmKind {
    CuttingTrial,        // one paddock cut at the end of every month
    SetStockedSheep,     // one paddock, a constant flock all year
    DairyRotation,       // four paddocks of different sizes grazed in rotation by a milking herd
    BreedingHerd,        // ewes lambing each year, their lambs kept until weaning
    TradingStock,        // lambs bought in autumn and spring, each mob sold on its sale date; the
                         // pasture burns every fourth spring
    SelfReplacing,       // ewes replaced from their own daughters, raised through yearly cohorts
    LargeDairyRotation,  // the largest farm a file can describe: 30 paddocks grazed in rotation by a
                         // milking herd
    SetStockedCattle,    // one paddock, a constant herd of cattle all year
};

constexpr FarmKind kFiveFarms[] = {FarmKind::CuttingTrial, FarmKind::SetStockedSheep, FarmKind::DairyRotation,
                                   FarmKind::BreedingHerd, FarmKind::TradingStock};

inline std::string FarmName(FarmKind kind) {
    switch (kind) {
        case FarmKind::CuttingTrial: return "CuttingTrial";
        case FarmKind::SetStockedSheep: return "SetStockedSheep";
        case FarmKind::DairyRotation: return "DairyRotation";
        case FarmKind::BreedingHerd: return "BreedingHerd";
        case FarmKind::TradingStock: return "TradingStock";
        case FarmKind::SelfReplacing: return "SelfReplacing";
        case FarmKind::LargeDairyRotation: return "LargeDairyRotation";
        case FarmKind::SetStockedCattle: return "SetStockedCattle";
    }
    return "?";
}

// The first calendar year of each weather file (each holds 30 full years).
constexpr int kDalbyFirstYear = 1971;
constexpr int kRuakuraFirstYear = 1986;

inline int FirstYear(FarmKind kind) {
    return kind == FarmKind::DairyRotation ? kRuakuraFirstYear : kDalbyFirstYear;
}

// A farm of the given kind simulated over `years` calendar years from its weather's first year.
inline std::unique_ptr<TQXsim> MakeFarm(FarmKind kind, int years, bool patches = false) {
    const bool dairy = kind == FarmKind::DairyRotation || kind == FarmKind::LargeDairyRotation;
    const int first = FirstYear(kind);
    auto sim = TQXsim::Create(dairy ? 2 : 0);
    simtest::LoadSilo(*sim->Climate, first == kRuakuraFirstYear ? "ruakura.silo.txt" : "dalby.silo.txt",
                      first + years - 1);

    TZTOptions o = sim->ZTOptions();
    o.ElActive[elC] = true;
    o.ElActive[elN] = true;
    o.IncludeSoilWater = true;
    o.IncludeNutrient = true;
    o.IncludePatches = patches;
    sim->SetZTOptions(o);
    sim->FDates.dt_start = simtest::D(first, 1, 1);
    sim->FDates.dt_end = simtest::D(first + years - 1, 12, 31);

    switch (kind) {
        case FarmKind::CuttingTrial:
            sim->SetManOption(0);
            sim->FSP_CutParams.SP_CutOption = 0;
            break;
        case FarmKind::SetStockedSheep:
            sim->SetManOption(1);
            sim->SetManOption_stock(atSheep, 0);
            sim->SetNoAnimals_init(atSheep, 1, 60);
            break;
        case FarmKind::DairyRotation: {
            sim->SetManOption(2);
            const Single areas[] = {10, 30, 20, 40};
            for (int p = 1; p <= kMaxPaddocks; ++p) sim->SetImplementPaddock(p, p <= 4);
            for (int p = 1; p <= 4; ++p) {
                TPaddockParams pp = sim->Paddocks[p]->Params();
                pp.area = areas[p - 1];
                sim->Paddocks[p]->SetParams(pp);
            }
            // A fixed fortnight on each paddock, in paddock order.
            TMP_GrazeParams g = sim->GetMP_GrazeParams_array(1);
            g.MP_GrazeOption = 0;
            g.MP_GrazeParams_FixedTime.DaysOnPdk = 14;
            g.MP_GrazeParams_FixedTime.Sequence = true;
            sim->SetMP_GrazeParams_array(1, g);
            sim->SetManOption_stock(atDairy, 3);
            sim->SetNoAnimals_init(atDairy, 1, 200);
            break;
        }
        case FarmKind::LargeDairyRotation: {
            sim->SetManOption(2);
            for (int p = 1; p <= kMaxPaddocks; ++p) {
                sim->SetImplementPaddock(p, true);
                TPaddockParams pp = sim->Paddocks[p]->Params();
                pp.area = static_cast<Single>(5 + 5 * (p % 4));  // 5 to 20 ha
                sim->Paddocks[p]->SetParams(pp);
            }
            // Two days on each paddock in paddock order: a two-month round.
            TMP_GrazeParams g = sim->GetMP_GrazeParams_array(1);
            g.MP_GrazeOption = 0;
            g.MP_GrazeParams_FixedTime.DaysOnPdk = 2;
            g.MP_GrazeParams_FixedTime.Sequence = true;
            sim->SetMP_GrazeParams_array(1, g);
            sim->SetManOption_stock(atDairy, 3);
            sim->SetNoAnimals_init(atDairy, 1, 500);
            break;
        }
        case FarmKind::SetStockedCattle: {
            // The systems become cattle the way a file makes them so: each takes the preset's
            // system whole.
            const TQXanimal cattle(atCattle);
            for (int s = 1; s <= kAnimalSystems; ++s) sim->Animals[s]->Assign(&cattle);
            sim->SetManOption(1);
            sim->SetManOption_stock(atCattle, 0);
            sim->SetNoAnimals_init(atCattle, 1, 12);
            break;
        }
        case FarmKind::BreedingHerd: {
            sim->SetManOption(1);
            sim->SetManOption_stock(atSheep, 2);
            for (int s = 1; s <= kAnimalSystems; ++s)
                sim->SetImplementAnimalSysNo(atSheep, s, s == 3 || s == 4);
            sim->SetNoAnimals_init(atSheep, 3, 40);
            TDamParams d = sim->GetDamParams(atSheep, 3);
            d.NoKids = 2;
            sim->SetDamParams(atSheep, 3, d);
            break;
        }
        case FarmKind::TradingStock:
            sim->SetManOption(1);
            sim->SetManOption_stock(atSheep, 1);
            for (int s = 1; s <= kAnimalSystems; ++s)
                sim->SetImplementAnimalSysNo(atSheep, s, s == 2 || s == 3);
            for (int s = 2; s <= 3; ++s) {
                sim->SetNoAnimals_init(atSheep, s, 50);
                TWeanerParams w = sim->GetWeanerParams(atSheep, s);
                w.RemoveOption = 0;  // sold on the sale date
                w.Wt_end = 1000;     // never heavy enough to go earlier
                sim->SetWeanerParams(atSheep, s, w);
            }
            sim->FFireParams.ImplementFire = true;
            sim->FFireParams.FireFreq = 4;
            sim->FFireParams.Fire_yr_ref = kDalbyFirstYear + 1;
            sim->FFireParams.Fire_mn = 9;
            break;
        case FarmKind::SelfReplacing: {
            sim->SetManOption(1);
            sim->SetManOption_stock(atSheep, 4);
            for (int s = 1; s <= kAnimalSystems; ++s) sim->SetImplementAnimalSysNo(atSheep, s, s >= 13);
            sim->SetNoAnimals_init(atSheep, 13, 100);
            TDamReplacementParams r = sim->GetDamReplacementParams(atSheep, 13);
            r.NoMother = 100;
            sim->SetDamReplacementParams(atSheep, 13, r);
            break;
        }
    }
    return sim;
}

// The run loop's order: a single-paddock run keeps only its paddock, the farm is initialised,
// the store records the implemented paddocks and the core category's implemented systems, then
// every day is simulated and recorded (afterRecording, when given, sees each recorded day), and the
// totals follow the last day.
inline bool RunInto(TQXsim& sim, TStorage& store, const std::function<void()>& afterRecording = {}) {
    if (sim.Single_pdk_sim()) {
        for (int p = 1; p <= kMaxPaddocks; ++p) sim.SetImplementPaddock(p, false);
        sim.SetImplementPaddock(sim.FSingle_pdk, true);
    }
    sim.Init();
    store.stQXsim = &sim;
    for (int p = 1; p <= kMaxPaddocks; ++p) store.IncludePdk[p] = sim.GetImplementPaddock(p);
    const int core = sim.Core();
    for (int a = kStoreAnimalSystems; a >= 1; --a) store.IncludeAn[a] = sim.GetImplementAnimalSysNo(core, a);
    if (!store.Init()) return false;
    for (TDateTime day = sim.FDates.dt_start; day <= sim.FDates.dt_end; day += 1) {
        sim.SetToday(day);
        sim.RunOneDay();
        store.SetStData();
        if (afterRecording) afterRecording();
    }
    store.CalcTotals();
    return true;
}

// The farm's single paddock made ready for a test that runs and records its days itself: the farm
// keeps only that paddock and is initialised, and the store records that paddock alone. Whether the
// store started.
inline bool RecordSinglePaddock(TQXsim& sim, TStorage& store) {
    for (int p = 1; p <= kMaxPaddocks; ++p) sim.SetImplementPaddock(p, p == sim.FSingle_pdk);
    sim.Init();
    store.stQXsim = &sim;
    for (int p = 1; p <= kMaxPaddocks; ++p) store.IncludePdk[p] = sim.GetImplementPaddock(p);
    return store.Init();
}

}  // namespace record_test
