// Several years of real weather through the nutrient component, driven the way a paddock drives
// it, with every kind of input and loss; the soil's carbon and nitrogen must balance every day.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "model/nutrient.h"
#include "model/testing/silo_test_data.h"
#include "platform/rtl/dates.h"
#include "platform/rtl/numeric.h"

using namespace model;
using silo_test::SiloDay;

namespace {

// Collects the worst daily errors and the summed flows of one run. The maxima are compared with
// tolerances; the sums only have to be above 0, as proof that each process took place.
struct RunTotals {
    double maxBalanceC = 0, maxBalanceN = 0, maxClassGap = 0;
    int faultyDays = 0;  // days that raised a floating-point fault
    double volat = 0, n2o = 0, n2 = 0, mineralised = 0, leached = 0, fert = 0, urine = 0, burned = 0;
    Single maxPatch = 0;
    int halfLifeDays = 0;
};

// Runs the component through the given days and returns the totals. Options and environment are
// set before Init. Each day then follows a fixed order: weather, management, plant uptake, water
// movement, plant inputs, the daily step and the mass balance.
RunTotals Simulate(bool patches, const std::vector<SiloDay>& days) {
    TQXnutrient nu(2);
    TZTOptions o = nu.ZTOptions();
    o.IncludePatches = patches;
    nu.SetZTOptions(o);
    TNuEnv env;
    // A uniform profile, with air-dry, wilting, field capacity and saturation in rising order. All
    // kMaxLayers are filled, though the loops below stop at the layers in use.
    for (int L = 1; L <= kMaxLayers; ++L) {
        env.thAD[L] = 0.05f;
        env.thW[L] = 0.12f;
        env.thFC[L] = 0.3f;
        env.thSat[L] = 0.45f;
        env.th[L] = 0.3f;
    }
    nu.SetEnv(env);
    // Cleared before Init and not again until the end of the first day, so a fault raised while
    // initialising counts against that day.
    rtl::ClearFloatingPointFlags();
    nu.Init();
    const int layers = nu.SoilParams().NoSoilLayers;

    RunTotals r;
    double store = 60;  // mm in a simple bucket that sets the wetness of the topsoil
    for (const SiloDay& day : days) {
        const rtl::DateParts dp = rtl::DecodeDate(day.date);
        const int doy = rtl::DayOfTheYear(day.date);
        nu.SetToday(day.date);
        const Single rain = static_cast<Single>(day.rain), radn = static_cast<Single>(day.radiation);

        // Day set-up: temperature, rain and the topsoil's water.
        const Single et = std::max(0.0f, 0.25f * radn);
        // The bucket is held between 0 and 150 mm, which bounds the water content set below: 0.1
        // when empty, 0.42 when full, and 0.228 at the starting 60 mm. It thus stays between
        // air-dry 0.05 and saturation 0.45.
        store = std::clamp(store + rain - et, 0.0, 150.0);
        env.AirTemp = (static_cast<Single>(day.tmx) + static_cast<Single>(day.tmn)) / 2;
        env.Rain = rain;
        for (int L = 1; L <= 6; ++L) env.th[L] = static_cast<Single>(0.1 + 0.32 * store / 150);
        // env lives through the whole run, so yesterday's irrigation has to be cleared before
        // today's conditions are set.
        env.Irrig = 0;
        nu.SetEnv(env);

        // Management: grazing in spells, irrigation in dry summers, fertiliser each month, a fire.
        if (doy % 20 < 3) {
            TNuAnimalInputs a;
            a.an_ha = 20;
            a.anDung_in[elC] = 0.2f;
            a.anDung_in[elN] = 0.008f;
            a.anUrine_in[elN] = 0.015f;
            a.anUrine_events = 18;
            a.anUrine_area = 0.25f;
            nu.SetAnimalInputs(a);
        }
        if (store < 20 && doy % 7 == 0) {
            env.Irrig = 25;
            nu.SetEnv(env);
        }
        if (dp.day == 1) {
            // Bulk application is on in even months and off in odd ones, so both ways of applying
            // fertiliser are run.
            nu.SetBulkNuApp(dp.month % 2 == 0);
            TCSArrayS fert{};
            fert[csNH4] = 0.003f;
            fert[csNO3] = dp.month % 3 == 0 ? 0.001f : 0;
            nu.ApplyFert(fert);
        }
        if (dp.month == 2 && dp.day == 15) {
            const TElArrayS burned = nu.Burn(0.2f);
            TElArrayS ash{};
            ash[elC] = 0.3f * burned[elC];
            // Ash nitrogen is a tenth of ash carbon, that is 0.03 of the carbon burned.
            ash[elN] = 0.1f * ash[elC];
            nu.AddAsh(ash);
            r.burned += burned[elC];
        }

        // Plant uptake of 2 % of the mineral N in the root zone.
        TCSPatchLayerArrayS uptake{};
        // Classes 1 and 2 hold the separate pools, while class 0 is their area-weighted mean and
        // its uptake stays 0. The lower bound keeps a slightly negative pool from giving negative
        // uptake.
        for (int cls = 1; cls <= 2; ++cls)
            for (TChemSpecies cs : {csNO3, csNH4})
                for (int L = 1; L <= 6; ++L)
                    uptake[cls][cs][L] = std::max(0.0f, 0.02f * nu.Vars().WInorg[cls][cs][L]);
        nu.RemovePlantUptake(uptake);

        // The soil water moves nitrate below the profile and off the surface in heavy rain.
        TNuVars v = nu.Vars();
        for (int cls = 1; cls <= nu.p_mx(); ++cls) {
            Single& deep = v.WInorg[cls][csNO3][layers];
            const Single leach = 0.05f * std::max(0.0f, deep);
            deep -= leach;
            v.WInorg_leach[cls][csNO3] = leach;
            if (rain > 20)
                for (TChemSpecies cs : {csNO3, csNH4}) {
                    Single& top = v.WInorg[cls][cs][1];
                    const Single off = 0.01f * std::max(0.0f, top);
                    top -= off;
                    v.WInorg_runoff[cls][cs] = off;
                }
        }
        nu.SetVars(v);

        TNuPlantInputs in;
        in.plWsh_in[elC] = 0.0015f;
        in.plWsh_in[elN] = 0.00005f;
        // Root inputs fall with depth as 1/L: layer 1 gets 0.0004 of carbon and layer 4 gets
        // 0.0001.
        for (int L = 1; L <= 6; ++L) {
            in.plWr_in[elC][L] = 0.0004f / L;
            in.plWr_in[elN][L] = 0.00001f / L;
        }
        in.dig_Wsh_in = 0.55f;
        in.dig_Wr_in = 0.45f;
        nu.SetPlantInputs(in);

        // The environment is set once more because evaporation and the inhibitor factor are filled
        // in only now, and RunOneDay must see today's values.
        env.ET = et;
        env.EvapSoil = 0.4f * et;
        env.NI_inhib = doy < 60 ? 0.4f : 1.0f;
        nu.SetEnv(env);
        nu.RunOneDay();
        nu.CalcMassBalance();
        // Read before the flags are cleared, so that each fault is charged to one day and does not
        // mark all later days as faulty.
        if (rtl::TrappedFlagRaised()) ++r.faultyDays;
        rtl::ClearFloatingPointFlags();

        const TNuVars& s = nu.Vars();
        r.maxBalanceC = std::max(r.maxBalanceC, std::fabs(static_cast<double>(s.Balance[elC])));
        r.maxBalanceN = std::max(r.maxBalanceN, std::fabs(static_cast<double>(s.Balance[elN])));
        const double fa = s.fa_patch;
        for (int L = 1; L <= layers; ++L)
            for (TChemSpecies cs : {csNO3, csNH4}) {
                // The class 0 value must equal the two classes weighted by area. With a patch
                // fraction of 0.1 it is 0.9 of class 1 plus 0.1 of class 2.
                const double mean = (1 - fa) * s.WInorg[1][cs][L] + fa * s.WInorg[2][cs][L];
                r.maxClassGap = std::max(r.maxClassGap, std::fabs(s.WInorg[0][cs][L] - mean));
                // Without patches the mean and class 1 must be identical in all four arrays. A
                // mismatch sets the gap to 1, far beyond the 1e-9 allowed, so it fails the same
                // check.
                if (!patches)
                    for (const TCSPatchLayerArrayS* a :
                         {&s.WInorg, &s.Inorg_ppm, &s.WInorgSoln, &s.InorgSoln_ppm})
                        if ((*a)[0][cs][L] != (*a)[1][cs][L]) r.maxClassGap = 1;
            }
        if (!patches && s.fa_patch != 0) r.maxClassGap = 1;
        r.maxPatch = std::max(r.maxPatch, s.fa_patch);
        r.volat += s.VolatTot;
        r.n2o += s.SoilDeNitrN2O[0];
        r.n2 += s.SoilDeNitrN2[0];
        r.mineralised += s.WInorg_mnz_tot[elN];
        // The loop above writes leaching for classes from 1 up, so this class 0 total is the
        // component's own sum.
        r.leached += s.WInorg_leach[0][csNO3];
        r.fert += s.FertApp[elN];
        r.urine += s.Urine_in[elN];
        if (s.HL_30F > 0) ++r.halfLifeDays;
    }
    return r;
}

}  // namespace

TEST(NutrientBalance, CarbonAndNitrogenCloseEveryDayOfAMultiYearRun) {
    const std::vector<SiloDay> days =
        silo_test::ReadSilo(silo_test::ClimateFile("ruakura.silo.txt"), 1990, 1993).days;
    // Four years with one leap day, 1992, make 1461 days. A shorter record stops the test here
    // instead of passing on less weather.
    ASSERT_EQ(days.size(), 4u * 365 + 1);
    for (bool patches : {true, false}) {
        const RunTotals r = Simulate(patches, days);
        SCOPED_TRACE(patches ? "with patches" : "without patches");
        // The carbon limit is 1/300 of the 0.0015 added daily as plant wash, and the nitrogen
        // limit below about 1/170 of its 0.00005.
        EXPECT_LT(r.maxBalanceC, 5e-6);
        EXPECT_LT(r.maxBalanceN, 3e-7);
        EXPECT_LT(r.maxClassGap, 1e-9);
        EXPECT_EQ(r.faultyDays, 0);
        // The run exercised every process it is meant to check.
        EXPECT_EQ(r.maxPatch > 0, patches);
        EXPECT_GT(r.volat, 0);
        EXPECT_GT(r.n2o, 0);
        EXPECT_GT(r.n2, 0);
        EXPECT_GT(r.mineralised, 0);
        EXPECT_GT(r.leached, 0);
        EXPECT_GT(r.fert, 0);
        EXPECT_GT(r.urine, 0);
        EXPECT_GT(r.burned, 0);
        // As many days as the run has years.
        EXPECT_EQ(r.halfLifeDays, 4);
    }
}
