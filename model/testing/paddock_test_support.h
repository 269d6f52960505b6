#pragma once
// Shared set-up of the paddock tests: a deterministic synthetic climate, a real SILO climate, the
// model options, and a paddock ready to run on a climate.
#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "model/climate.h"
#include "model/paddock.h"
#include "model/testing/silo_test_data.h"
#include "platform/rtl/dates.h"

namespace paddock_test {

using namespace model;

inline TZTOptions Options(bool soilWater, bool nutrients, bool patches) {
    TZTOptions o{};
    o.ElActive[elC] = true;
    o.ElActive[elN] = true;
    o.IncludeSoilWater = soilWater;
    o.IncludeNutrient = nutrients;
    o.IncludePatches = patches;
    return o;
}

using ClimateDay = silo_test::SiloDay;
using ClimateSeries = silo_test::SiloFile;
using silo_test::ClimateFile;
using silo_test::ReadSilo;

// A temperate climate with a seasonal swing, a wet spell every fifth day and a dry summer
// month, the same in every run.
inline ClimateSeries SyntheticClimate(int firstYear, int years) {
    ClimateSeries s;
    s.lat = -37;
    const TDateTime start = rtl::EncodeDate(firstYear, 1, 1);
    const TDateTime end = rtl::EncodeDate(firstYear + years - 1, 12, 31);
    int n = 0;
    for (TDateTime d = start; d <= end; d += 1, ++n) {
        const double season = std::cos(2 * std::numbers::pi * (d - start - 15) / 365.25);  // 1 mid-summer
        ClimateDay c;
        c.date = d;
        c.tmx = 19 + 7 * season;
        c.tmn = 8 + 5 * season;
        const bool drySpell = rtl::DecodeDate(d).month == 2;
        c.rain = !drySpell && n % 5 == 0 ? 6 + 12 * (n % 3) : 0;
        c.radiation = 15 + 9 * season - (c.rain > 0 ? 5 : 0);
        c.vp = 11 + 3 * season;
        s.days.push_back(c);
    }
    return s;
}

// Fills a store from the series and derives the daily weather, without a summary.
inline std::unique_ptr<TClimate> MakeClimate(const ClimateSeries& s) {
    return silo_test::LoadClimate(s, {.summary = false});
}

// A pasture paddock with the given slots on, started on the climate's first day.
inline std::unique_ptr<TQXPaddock> MakePaddock(TClimate& climate, const TZTOptions& options,
                                               std::initializer_list<int> slots) {
    auto pdk = std::make_unique<TQXPaddock>(&climate);
    pdk->SetZTOptions(options);
    for (int ps = 1; ps <= kMaxSlots; ++ps) pdk->SetImplement_ps(false, ps);
    for (int ps : slots) pdk->SetImplement_ps(true, ps);
    climate.SetToday(climate.Dates().dt_start);
    pdk->Init();
    return pdk;
}

// One day as the whole farm runs it, without management.
// What a light grazing (two animals a hectare) returns to a paddock in a day, as the tests feed it.
inline TNuAnimalInputs LightGrazingInputs() {
    TNuAnimalInputs a{};
    a.an_ha = 2;
    a.anDung_in[elC] = 0.5f;
    a.anDung_in[elN] = 0.02f;
    a.anUrine_in[elN] = 0.05f;
    a.anUrine_area = 0.5f;
    a.anUrine_events = 8;
    a.anResp_C = 1.5f;
    a.anResp_CH4 = 0.1f;
    return a;
}

inline void RunDay(TClimate& climate, TQXPaddock& pdk, TDateTime date) {
    climate.SetToday(date);
    pdk.SetToday(date);
    pdk.RunOneDay();
    pdk.CalcMassBalance();
}

}  // namespace paddock_test
