// Thirty years of real daily weather through every soil preset: the daily water balance must
// close, contents stay within zero..saturation, and mineral N must be conserved each day.
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>

#include <cmath>
#include <numbers>
#include <string>
#include <tuple>
#include <vector>

#include "model/testing/silo_test_data.h"
#include "model/water.h"
#include "platform/rtl/dates.h"
#include "platform/rtl/numeric.h"

using namespace model;

namespace {

// Day length as a fraction of 24 hours from latitude and day of year.
float DayFraction(double latitude, int doy) {
    const double decl = 0.409 * std::sin(2 * std::numbers::pi * doy / 365 - 1.39);
    const double x = std::clamp(-std::tan(latitude * std::numbers::pi / 180) * std::tan(decl), -1.0, 1.0);
    return static_cast<float>(std::acos(x) / std::numbers::pi);
}

struct Worst {
    double balance = 0, overSat = -1, minStore = 0, nitrogen = 0;
    int floatFaultDays = 0;
    double rain = 0, drainage = 0, runoff = 0, transp = 0, evap = 0, irrig = 0, leached = 0;
};

Worst RunSite(const silo_test::SiloFile& site, int preset) {
    TQXwater w(preset);
    w.Init();
    const TWaterParams& p = w.Params();
    const TSoilParams& s = w.SoilParams();
    const int n = s.NoSoilLayers;
    Worst worst;
    TWaterNuVars nu;
    TDateTime today = 30000;
    for (std::size_t k = 0; k < site.days.size(); ++k, today += 1) {
        const silo_test::SiloDay& day = site.days[k];
        const int doy = rtl::DayOfTheYear(day.date);
        const float rain = static_cast<float>(day.rain), evap = static_cast<float>(day.evap),
                    radn = static_cast<float>(day.radiation);
        // Canopy and litter follow the seasons; the plants take what the roots can reach.
        const double season = std::sin(2 * std::numbers::pi * doy / 365);
        TWaterPlantInfo& plant = w.PlantInfo();
        plant.LAI_tot = static_cast<float>(1.8 + 1.2 * season);
        plant.LI_tot_frac = static_cast<float>(1 - std::exp(-0.6 * plant.LAI_tot));
        plant.W_litter = static_cast<float>(0.06 + 0.03 * std::cos(2 * std::numbers::pi * doy / 365));
        plant.RootDepth = 0.8f;
        // Where the file has no pan evaporation a rough radiation-driven demand stands in.
        const float potEvap = evap >= 0 ? evap : 0.22f * radn;
        const int rootLayers = w.LayerB(plant.RootDepth);
        double available = 0;
        for (int i = 1; i <= rootLayers; ++i)
            available += std::max(0.0f, w.Vars().th[i] - p.th_w[i]) * s.dz[i];
        const double demand = 0.001 * potEvap * plant.LI_tot_frac;
        plant.TranspL = TLayerArrayS{};
        for (int i = 1; i <= rootLayers && available > 0; ++i) {
            const double avail = std::max(0.0f, w.Vars().th[i] - p.th_w[i]) * s.dz[i];
            plant.TranspL[i] = static_cast<float>(std::min(demand * avail / available, 0.5 * avail));
        }

        TWater_Env env;
        env.Rain = rain;
        env.PotEvap = potEvap;
        env.fday = DayFraction(site.lat, doy);
        const int hour = 1 + (doy * 7) % 22;  // heavy rain spreads over three hours
        if (rain > 20) {
            env.RainSubDay[hour] = env.RainSubDay[hour + 1] = rain / 3;
            env.RainSubDay[hour + 2] = rain - 2 * (rain / 3);
        } else {
            env.RainSubDay[hour] = rain;
        }

        // Fertiliser now and then, most of it in the urine patches; the solution share of NO3
        // is larger than that of NH4.
        if (k % 30 == 0) {
            nu.Nu_W[1][csNO3][1] += 0.0005f;
            nu.Nu_W[1][csNH4][1] += 0.0005f;
            nu.Nu_W[2][csNO3][1] += 0.002f;
            nu.Nu_W[2][csNH4][1] += 0.002f;
        }
        double before[3][2]{};
        for (int c = 1; c <= 2; ++c)
            for (int sp = 0; sp < 2; ++sp)
                for (int i = 1; i <= 32; ++i) {
                    const auto species = static_cast<TChemSpecies>(sp);
                    nu.Nu_W_soln[c][species][i] = nu.Nu_W[c][species][i] * (species == csNO3 ? 0.8f : 0.1f);
                    before[c][sp] += nu.Nu_W[c][species][i];
                }

        rtl::ClearFloatingPointFlags();
        w.SetToday(today);
        w.SetEnv(env);
        if (w.Vars().PAWfrac < 0.4f && doy % 7 == 0) w.ApplyIrrig(6, 10, 25);
        w.SetNuVars(nu);
        w.RunOneDay();
        nu = w.GetNuVars();
        if (rtl::TrappedFlagRaised()) ++worst.floatFaultDays;

        const TWaterVars& v = w.Vars();
        worst.balance = std::max(worst.balance, std::fabs(static_cast<double>(v.Balance)));
        worst.minStore = std::min({worst.minStore, static_cast<double>(v.m_surface),
                                   static_cast<double>(v.m_LAI), static_cast<double>(v.m_litter)});
        for (int i = 1; i <= n; ++i) {
            worst.minStore = std::min(worst.minStore, static_cast<double>(v.th[i]));
            worst.overSat = std::max(worst.overSat, static_cast<double>(v.th[i] - p.th_sat[i]));
        }
        for (int c = 1; c <= 2; ++c)
            for (int sp = 0; sp < 2; ++sp) {
                const auto species = static_cast<TChemSpecies>(sp);
                double after = nu.Nu_leach[c][species] + nu.Nu_runoff[c][species];
                for (int i = 1; i <= 32; ++i) {
                    after += nu.Nu_W[c][species][i];
                    worst.minStore = std::min(worst.minStore, static_cast<double>(nu.Nu_W[c][species][i]));
                }
                worst.nitrogen =
                    std::max(worst.nitrogen, std::fabs(before[c][sp] - after) / (before[c][sp] + 1e-9));
                worst.leached += nu.Nu_leach[c][species];
            }
        worst.rain += w.Env().Rain;
        worst.irrig += v.Irrig;
        worst.drainage += v.Drainage;
        worst.runoff += v.Runoff;
        worst.transp += v.Transp;
        worst.evap += v.Evap;
    }
    return worst;
}

// One case per site and soil preset, so the runs can go side by side.
class WaterOverRealClimate : public testing::TestWithParam<std::tuple<const char*, int>> {};

}  // namespace

TEST_P(WaterOverRealClimate, BalancesEveryDay) {
    const auto [file, preset] = GetParam();
    const silo_test::SiloFile site = silo_test::ReadSilo(silo_test::ClimateFile(file));
    ASSERT_GT(site.days.size(), 10950u);  // thirty years
    ASSERT_LT(site.lat, -20);
    const Worst r = RunSite(site, preset);
    EXPECT_LT(r.balance, 5e-5);  // 0.05 mm
    EXPECT_LE(r.overSat, 0.0);
    EXPECT_GE(r.minStore, 0.0);
    EXPECT_LT(r.nitrogen, 1e-5);
    EXPECT_EQ(r.floatFaultDays, 0);
    // The run went through the paths of the balance. At Ruakura every soil drains; at dry
    // Dalby only the lighter ones do.
    for (double total : {r.irrig, r.runoff, r.transp, r.evap}) EXPECT_GT(total, 0);
    if (std::string(file).starts_with("ruakura") || preset == 1) {
        EXPECT_GT(r.drainage, 0);
        EXPECT_GT(r.leached, 0);
    }
    std::cout << file << " preset " << preset << ": rain " << r.rain << " irrig " << r.irrig << " drainage "
              << r.drainage << " runoff " << r.runoff << " transp " << r.transp << " evap " << r.evap
              << " (m over the run); worst daily balance " << r.balance << " m\n";
}

INSTANTIATE_TEST_SUITE_P(Silo, WaterOverRealClimate,
                         testing::Combine(testing::Values("dalby.silo.txt", "ruakura.silo.txt"),
                                          testing::Range(0, 7)),
                         [](const auto& testInfo) {
                             const std::string file = std::get<0>(testInfo.param);
                             return file.substr(0, file.find('.')) + "_preset" +
                                    std::to_string(std::get<1>(testInfo.param));
                         });
