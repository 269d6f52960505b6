#pragma once
// Helpers of the whole-farm tests: a farm on real SILO weather, and stepping it day by day the way
// the run loop does.
#include <climits>
#include <filesystem>
#include <memory>
#include <string>

#include "model/sim.h"
#include "model/testing/silo_test_data.h"
#include "platform/rtl/dates.h"

namespace simtest {

// Fills the farm's own store (the paddocks keep pointing at it) with the SILO days from the
// file's first day up to 31 December of lastYear, the way the climate import fills it, then
// derives the daily weather.
inline void LoadSilo(model::TClimate& c, const std::string& name, int lastYear) {
    const silo_test::SiloFile f = silo_test::ReadSilo(silo_test::ClimateFile(name), INT_MIN, lastYear);
    model::TClimateParams params = c.Params();
    params.lat = static_cast<float>(f.lat);
    params.elevation = static_cast<float>(f.elevation);
    c.SetParams(params);
    model::TClimateDates dates = c.Dates();
    dates.dt_start = f.days.front().date;
    c.SetDates(dates);
    for (const silo_test::SiloDay& d : f.days) {
        c.SetToday(d.date);
        c.SetTmx(static_cast<float>(d.tmx));
        c.SetTmn(static_cast<float>(d.tmn));
        c.SetRain(static_cast<float>(d.rain));
        c.SetRS(static_cast<float>(d.radiation * 1e6));
        c.SetVP(static_cast<float>(d.vp * 100));
    }
    dates.dt_end = f.days.back().date;
    c.SetDates(dates);
    c.Init();
}

// A farm of the batch program's edition on Dalby weather of 1889..lastYear.
inline std::unique_ptr<model::TQXsim> FarmOnDalby(int lastYear, int model = 0) {
    auto sim = model::TQXsim::Create(model);
    LoadSilo(*sim->Climate, "dalby.silo.txt", lastYear);
    return sim;
}

// One day as the run loop runs it.
inline void Step(model::TQXsim& sim, model::TDateTime day) {
    sim.SetToday(day);
    sim.RunOneDay();
}

// Brings the shoots of every active plant of the paddock, in each element and cohort, to the share
// of their present mass that makes the paddock's shoot carbon `mass` (kg C/m²), as a day's
// decision will find it: a test sets the mass a management rule reads rather than waiting for
// the weather to grow it.
inline void SetShootMass(model::TQXPaddock& pdk, float mass) {
    const double share = mass / static_cast<double>(pdk.Vars().Wtot[model::elC][0]);
    for (int ps = 1; ps <= model::kMaxSlots; ++ps) {
        if (!pdk.ActivePlant(ps)) continue;
        model::TPlantVars& v = pdk.Plant(ps).VarsRef();
        for (int el = model::elC; el <= model::elK; ++el)
            for (int k = 1; k <= 4; ++k) {
                v.Wleaf_ar[el][k] = static_cast<float>(v.Wleaf_ar[el][k] * share);
                v.Wsheath_ar[el][k] = static_cast<float>(v.Wsheath_ar[el][k] * share);
            }
        pdk.Plant(ps).CalcPlantVars();
    }
    pdk.CalcPaddockVars();
}

inline model::TDateTime D(int y, int m, int d) {
    return rtl::EncodeDate(y, m, d);
}

}  // namespace simtest
