#include <gtest/gtest.h>

#include <cmath>

#include "case_name.h"
#include "model/water.h"
#include "platform/rtl/numeric.h"

using namespace model;

namespace {

constexpr float kBalanceTolerance = 5e-5f;  // 0.05 mm

TWater_Env Weather(float rainMm, int rainHour, float potEvapMm, float fday) {
    TWater_Env e;
    e.Rain = rainMm;
    if (rainMm > 0) e.RainSubDay[rainHour] = rainMm;
    e.PotEvap = potEvapMm;
    e.fday = fday;
    return e;
}

// A medium soil whose wet days run 48 steps (its top layer drains fast enough to need them).
void UseWetDaySteps48(TQXwater& w) {
    TWaterParams p = w.Params();
    for (int h = 1; h <= 3; ++h) p.H_Ksat[h] = 0.1f;
    w.SetParams(p);
}

void SetProfile(TQXwater& w, float th) {
    for (int i = 1; i <= 32; ++i) w.Vars().th[i] = std::min(th, w.Params().th_sat[i]);
}

void SetProfileAtFieldCapacity(TQXwater& w) {
    for (int i = 1; i <= 32; ++i) w.Vars().th[i] = w.Params().th_fc[i];
}

void ExpectSoundState(const TQXwater& w) {
    const TWaterVars& v = w.Vars();
    EXPECT_NEAR(v.Balance, 0, kBalanceTolerance);
    EXPECT_GE(v.m_surface, 0);
    EXPECT_GE(v.m_LAI, 0);
    EXPECT_GE(v.m_litter, 0);
    for (int i = 1; i <= w.SoilParams().NoSoilLayers; ++i) {
        EXPECT_GE(v.th[i], 0) << i;
        EXPECT_LE(v.th[i], w.Params().th_sat[i]) << i;
    }
}

}  // namespace

TEST(WaterBalance, DryDayAtFieldCapacityRuns24Steps) {
    TQXwater w(1);  // even the fastest preset drains nothing at field capacity
    w.Init();
    SetProfileAtFieldCapacity(w);
    w.SetToday(40000);
    w.SetEnv(Weather(0, 1, 5, 0.5f));
    w.RunOneDay();
    EXPECT_EQ(w.dt_steps(), 24);
    EXPECT_GT(w.Vars().Evap_soil, 0);
    ExpectSoundState(w);

    // Well above field capacity the dry-day pace follows the drainage rate.
    SetProfile(w, 0.44f);
    w.SetToday(40001);
    w.SetEnv(Weather(0, 1, 5, 0.5f));
    w.RunOneDay();
    EXPECT_GT(w.dt_steps(), 24);
    EXPECT_EQ(w.dt_steps() % 24, 0);
    EXPECT_GT(w.Vars().Drainage, 0);
    ExpectSoundState(w);
}

TEST(WaterBalance, RainOfAnHourFallsOnItsSteps) {
    TQXwater w(2);
    UseWetDaySteps48(w);
    w.Init();
    ASSERT_EQ(w.dt_steps_wetday(), 48);
    w.SetToday(40000);
    w.SetEnv(Weather(10, 3, 0, 0.5f));
    EXPECT_FLOAT_EQ(w.Env().Rain, 0.01f);  // millimetres become metres
    w.RunOneDay();
    ASSERT_EQ(w.dt_steps(), 48);
    for (int i = 1; i <= 48; ++i) EXPECT_FLOAT_EQ(w.StepWater(i), i == 5 || i == 6 ? 0.005f : 0.0f) << i;
    EXPECT_EQ(w.StepHour(1), 1);
    EXPECT_EQ(w.StepHour(48), 24);
    ExpectSoundState(w);
}

TEST(WaterBalance, IrrigationBySchedulingHours) {
    struct Case {
        int start, end;
        float amount;
        int first, last;
    };
    const Case cases[] = {
        {6, 10, 20, 6, 9},    // a quarter in each of hours 6..9
        {1, 25, 24, 1, 24},   // the whole day
        {10, 10, 5, 10, 10},  // an empty window is one hour
        {12, 8, 5, 12, 12},   // so is a reversed one
        {0, 3, 6, 1, 2},      // hours before the day are clamped to hour 1
        {23, 40, 4, 23, 24},  // and hours after it to the end of the day
        {-5, -1, 3, 1, 1},   {30, 31, 3, 24, 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << ".." << c.end);
        TQXwater w(2);
        w.Init();
        w.SetToday(40000);
        w.ApplyIrrig(c.start, c.end, c.amount);
        const float share = c.amount * 0.001f / (c.last - c.first + 1);
        double sum = 0;
        for (int h = 1; h <= 24; ++h) {
            const float expected = h >= c.first && h <= c.last ? share : 0.0f;
            EXPECT_FLOAT_EQ(w.IrrigationByHour()[h], expected) << h;
            sum += w.IrrigationByHour()[h];
        }
        EXPECT_FLOAT_EQ(w.Vars().Irrig, c.amount * 0.001f);
        EXPECT_NEAR(sum, w.Vars().Irrig, 1e-8);
        w.SetEnv(Weather(0, 1, 3, 0.5f));
        w.RunOneDay();
        ExpectSoundState(w);
    }

    // Calls add up; nothing is given for a zero or negative amount; a new day clears the hours.
    TQXwater w(2);
    w.Init();
    w.SetToday(40000);
    w.ApplyIrrig(6, 10, 20);
    w.ApplyIrrig(8, 9, 3);
    w.ApplyIrrig(1, 5, 0);
    w.ApplyIrrig(1, 5, -4);
    EXPECT_FLOAT_EQ(w.IrrigationByHour()[8], 0.008f);
    EXPECT_FLOAT_EQ(w.IrrigationByHour()[1], 0);
    EXPECT_FLOAT_EQ(w.Vars().Irrig, 0.023f);
    w.SetToday(40001);
    EXPECT_EQ(w.IrrigationByHour()[8], 0);
    EXPECT_EQ(w.Vars().Irrig, 0);
}

TEST(WaterBalance, DaytimeStepsCarryEvaporationAndTranspiration) {
    // Transpiration is shared over N·fday steps but taken only in whole daytime steps.
    struct Case {
        float fday;
        double takenShare;
    };
    const Case cases[] = {{0.5f, 1.0}, {0.55f, 13 / 13.2}, {0.0f, 0.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fday);
        TQXwater w(2);
        w.Init();
        SetProfileAtFieldCapacity(w);
        w.PlantInfo().RootDepth = 0.3f;  // layers 1..5
        for (int i = 1; i <= 8; ++i) w.PlantInfo().TranspL[i] = 0.0004f;
        rtl::ClearFloatingPointFlags();
        w.SetToday(40000);
        w.SetEnv(Weather(0, 1, 4, c.fday));
        w.RunOneDay();
        EXPECT_FALSE(rtl::TrappedFlagRaised());  // a day without daylight is no fault
        ASSERT_EQ(w.dt_steps(), 24);
        EXPECT_NEAR(w.Vars().Transp, 5 * 0.0004 * c.takenShare, 1e-8);  // none below the roots
        if (c.fday == 0) {
            EXPECT_EQ(w.Vars().Evap, 0);
        } else {
            EXPECT_GT(w.Vars().Evap_soil, 0);
        }
        ExpectSoundState(w);
    }
}

TEST(WaterBalance, EvaporationOnlyInStepsWithoutWater) {
    // Rain in hour 1 only keeps step 1 wet; with the canopy holding nothing and no litter, the
    // water reaches the surface, so that step evaporates nothing. Rain all day stops it all.
    TQXwater w(2);
    w.Init();
    SetProfileAtFieldCapacity(w);
    w.SetToday(40000);
    TWater_Env e = Weather(0, 1, 6, 0.5f);
    e.Rain = 24;
    for (int h = 1; h <= 24; ++h) e.RainSubDay[h] = 1;
    w.SetEnv(e);
    w.RunOneDay();
    EXPECT_EQ(w.Vars().Evap, 0);
    ExpectSoundState(w);
}

TEST(WaterBalance, OversaturatedLayersBackUpAndRunOff) {
    // Layers left above saturation (say by a change of soil) push their excess up through the
    // profile to the surface, where it runs off on a day without rain.
    TQXwater w(3);
    w.Init();
    SetProfile(w, 1.0f);
    for (int i = 1; i <= 3; ++i) w.Vars().th[i] = w.Params().th_sat[i] + 0.1f;
    w.SetToday(40000);
    w.SetEnv(Weather(0, 1, 2, 0.5f));
    w.RunOneDay();
    const TWaterVars& v = w.Vars();
    EXPECT_GT(v.Runoff, 0.001f);
    EXPECT_GT(v.Drainage, 0);
    ExpectSoundState(w);
}

TEST(WaterBalance, FullCoverStopsSoilEvaporation) {
    TQXwater w(2);
    w.Init();
    SetProfileAtFieldCapacity(w);
    w.PlantInfo().LI_tot_frac = 1;
    w.PlantInfo().LAI_tot = 4;
    w.PlantInfo().W_litter = 0.2f;
    w.Vars().m_surface = 0.002f;
    w.Vars().m_litter = 0.001f;
    w.SetToday(40000);
    w.SetEnv(Weather(3, 1, 5, 0.5f));
    w.RunOneDay();
    EXPECT_EQ(w.Vars().Evap_soil, 0);
    EXPECT_GT(w.Vars().Evap_canopy, 0);  // the canopy caught rain and evaporated it
    ExpectSoundState(w);

    const TWaterParams& p = w.Params();
    const float m = 0.02f, slope = std::sqrt(p.inclination);
    EXPECT_FLOAT_EQ(w.fnRunoffSpeed(m, 1), p.runoff_lam_mx * (m - p.m_surface_bare) * slope);
    EXPECT_FLOAT_EQ(w.fnRunoffSpeed(m, 0), p.runoff_lam_0 * (m - p.m_surface_bare) * slope);
    EXPECT_EQ(w.fnRunoffSpeed(p.m_surface_bare * 0.5f, 0), 0);
}

TEST(WaterBalance, LayerFunctions) {
    TQXwater w(2);
    EXPECT_FLOAT_EQ(w.fn_EvapDepth(0.05f), std::exp(-0.69f));
    EXPECT_FLOAT_EQ(w.fn_LitterEvap(0.045f), std::exp(-0.69f));
    EXPECT_FLOAT_EQ(w.fn_q_th(0.2f, 0.5f, 0.4f, 2), 0.125f);
    EXPECT_EQ(w.fn_q_th(0.2f, 0.5f, 0.0f, 2), 0);  // failed arithmetic gives no flux
}

TEST(WaterBalance, DayWithEveryFluxBalances) {
    TQXwater w(4);
    w.Init();
    w.PlantInfo() = TWaterPlantInfo{0.4f, 1.5f, 0.08f, 0.6f, {}};
    for (int i = 1; i <= 7; ++i) w.PlantInfo().TranspL[i] = 0.0003f;
    SetProfile(w, 0.47f);  // above field capacity in both soils of the duplex
    w.SetToday(40000);
    TWater_Env e = Weather(0, 1, 6, 0.6f);
    e.Rain = 45;
    e.RainSubDay[4] = 30;
    e.RainSubDay[5] = 15;
    w.SetEnv(e);
    w.ApplyIrrig(14, 18, 12);
    w.RunOneDay();
    const TWaterVars& v = w.Vars();
    for (float flux : {v.Transp, v.Evap, v.Runoff, v.Drainage, v.Irrig}) EXPECT_GT(flux, 0);
    EXPECT_FLOAT_EQ(v.Evap, v.Evap_canopy + v.Evap_soil);
    ExpectSoundState(w);
}

namespace {

struct NitrogenTotals {
    double w[3][2]{};  // patch class × species
};

NitrogenTotals Totals(const TWaterNuVars& nu) {
    NitrogenTotals t;
    for (int c = 1; c <= 2; ++c)
        for (int s = 0; s < 2; ++s)
            for (int i = 1; i <= 32; ++i) t.w[c][s] += nu.Nu_W[c][static_cast<TChemSpecies>(s)][i];
    return t;
}

TWaterNuVars SomeNitrogen() {
    TWaterNuVars nu;
    for (int c = 1; c <= 2; ++c)
        for (int s = 0; s < 5; ++s)
            for (int i = 1; i <= 32; ++i) {
                const float amount = 1e-3f * c * (s + 1) / i;
                nu.Nu_W[c][static_cast<TChemSpecies>(s)][i] = amount;
                nu.Nu_W_soln[c][static_cast<TChemSpecies>(s)][i] = amount * (s == csNO3 ? 0.9f : 0.3f);
            }
    return nu;
}

}  // namespace

class WaterNitrogen : public testing::TestWithParam<bool> {};

TEST_P(WaterNitrogen, ConservedThroughTheWaterStep) {
    const bool patches = GetParam();
    TQXwater w(2);
    TZTOptions o = w.ZTOptions();
    o.IncludePatches = patches;
    w.SetZTOptions(o);
    w.Init();
    SetProfile(w, 0.45f);
    const TWaterNuVars in = SomeNitrogen();
    const NitrogenTotals before = Totals(in);
    w.SetToday(40000);
    w.SetEnv(Weather(50, 2, 3, 0.5f));
    w.SetNuVars(in);
    w.RunOneDay();
    const TWaterNuVars& out = w.GetNuVars();
    const NitrogenTotals after = Totals(out);
    const int classes = patches ? 2 : 1;
    for (int c = 1; c <= 2; ++c)
        for (int s = 0; s < 2; ++s) {
            SCOPED_TRACE(testing::Message() << "class " << c << " species " << s);
            const auto sp = static_cast<TChemSpecies>(s);
            const double moved = out.Nu_leach[c][sp] + out.Nu_runoff[c][sp];
            EXPECT_NEAR(before.w[c][s], after.w[c][s] + moved, 1e-5 * before.w[c][s]);
            if (c <= classes) {
                EXPECT_GT(out.Nu_leach[c][sp], 0);
                EXPECT_GT(out.Nu_runoff[c][sp], 0);
                EXPECT_LT(out.Nu_W[c][sp][1], in.Nu_W[c][sp][1]);
            } else {
                EXPECT_EQ(moved, 0);  // an unused class is left alone
            }
            for (int i = 1; i <= 22; ++i) EXPECT_GE(out.Nu_W[c][sp][i], 0);
        }
    // Species other than NO3 and NH4 pass through untouched.
    EXPECT_EQ(out.Nu_W[1][csPO4], in.Nu_W[1][csPO4]);
    EXPECT_EQ(out.Nu_W_soln[1][csNO3], in.Nu_W_soln[1][csNO3]);
    EXPECT_GT(out.Nu_runoff_frac, 0);
    EXPECT_LE(out.Nu_runoff_frac, 1);
    ExpectSoundState(w);
}

INSTANTIATE_TEST_SUITE_P(Patches, WaterNitrogen, testing::Bool());

TEST(WaterNitrogenOff, NothingMovesWithoutNutrients) {
    TQXwater w(2);
    TZTOptions o = w.ZTOptions();
    o.IncludeNutrient = false;
    w.SetZTOptions(o);
    w.Init();
    SetProfile(w, 0.45f);
    const TWaterNuVars in = SomeNitrogen();
    w.SetToday(40000);
    w.SetEnv(Weather(50, 2, 3, 0.5f));
    w.SetNuVars(in);
    w.RunOneDay();
    const TWaterNuVars& out = w.GetNuVars();
    EXPECT_GT(w.Vars().Drainage, 0);
    EXPECT_GT(w.Vars().Runoff, 0);
    for (int c = 1; c <= 2; ++c)
        for (TChemSpecies sp : {csNO3, csNH4}) {
            EXPECT_EQ(out.Nu_leach[c][sp], 0);
            EXPECT_EQ(out.Nu_runoff[c][sp], 0);
            for (int i = 1; i <= 22; ++i) EXPECT_FLOAT_EQ(out.Nu_W[c][sp][i], in.Nu_W[c][sp][i]);
        }
}

TEST(WaterNitrogenRunoff, NeverTakesMoreThanTheTopLayerHolds) {
    // Water backing up from a deep oversaturated profile runs off far more than the rain,
    // surface and top layer held at the start of the day; the N carried off is still bounded by
    // the top layer's mobile solution.
    TQXwater w(3);
    w.Init();
    SetProfile(w, 1.0f);
    for (int i = 2; i <= 10; ++i) w.Vars().th[i] = w.Params().th_sat[i] + 0.3f;
    const TWaterNuVars in = SomeNitrogen();
    w.SetToday(40000);
    w.SetEnv(Weather(0, 1, 2, 0.5f));
    w.SetNuVars(in);
    w.RunOneDay();
    const TWaterNuVars& out = w.GetNuVars();
    ASSERT_GT(w.Vars().Runoff, w.Params().th_sat[1] * w.SoilParams().dz[1]);
    EXPECT_EQ(out.Nu_runoff_frac, 1);
    for (int c = 1; c <= 2; ++c)
        for (TChemSpecies sp : {csNO3, csNH4}) {
            EXPECT_GT(out.Nu_runoff[c][sp], 0);
            EXPECT_LE(out.Nu_runoff[c][sp], in.Nu_W_soln[c][sp][1]);
            EXPECT_GE(out.Nu_W[c][sp][1], 0);
        }
    ExpectSoundState(w);
}

// One day of infiltration from ponded water, worked by hand. The top horizon is the top layer
// alone (5 cm) and conducts 4 mm a day; the layers below conduct 100 mm a day and start at
// wilting point (0.15, below field capacity 0.3), so they pass nothing on. No rain, no daylight,
// no canopy or litter, and the pond stays below the depth that runs off: the surface loses only
// what infiltrates, and each sub-step takes the share 1/N of the day's infiltration rate
// 0.5 × (Ksat of layer 1 + the flux out of layer 1), so the day's sums do not depend on N.
// - Topsoil at 0.10, below field capacity: no flux leaves layer 1, so 0.5 × 4 = 2 mm a day
//   infiltrate; layer 1 gains 0.002/0.05 = 0.04.
// - Topsoil saturated: it drains at its full 4 mm a day, so 0.5 × (4 + 4) = 4 mm a day
//   infiltrate and pass straight through; layer 1 stays saturated, layer 2 gains
//   0.004/0.05 = 0.08.
namespace {

struct InfiltrationCase {
    const char* what;
    bool topSaturated;
    float th1, th2;  // layer contents at the end of the day (th1 < 0: saturation)
    float surface;   // ponded water at the end of the day, m
};

class WaterInfiltration : public testing::TestWithParam<InfiltrationCase> {};

// A failing case is listed by its description.
void PrintTo(const InfiltrationCase& c, std::ostream* os) {
    *os << c.what;
}

}  // namespace

TEST_P(WaterInfiltration, OneDayWorkedByHand) {
    const InfiltrationCase c = GetParam();
    SCOPED_TRACE(c.what);
    TQXwater w(2);
    TSoilParams s = w.SoilParams();
    s.HorizonDepths[1] = 0.05f;
    w.SetSoilParams(s);
    TWaterParams p = w.Params();
    for (int h = 1; h <= 3; ++h) {
        p.H_th_w[h] = 0.15f;
        p.H_th_fc[h] = 0.3f;
        p.H_Ksat[h] = h == 1 ? 0.004f : 0.1f;
    }
    p.m_surface_bare = 0.05f;
    w.SetParams(p);
    w.Init();
    ASSERT_EQ(w.SoilParams().dz[1], 0.05f);
    ASSERT_EQ(w.SoilParams().dz[2], 0.05f);
    ASSERT_EQ(w.Params().Ksat[1], 0.004f);
    ASSERT_EQ(w.Params().Ksat[2], 0.1f);
    const float sat1 = w.Params().th_sat[1];
    SetProfile(w, 0.15f);
    w.Vars().th[1] = c.topSaturated ? sat1 : 0.10f;
    w.Vars().m_surface = 0.03f;
    w.SetToday(40000);
    w.SetEnv(Weather(0, 1, 0, 0));
    w.RunOneDay();

    const TWaterVars& v = w.Vars();
    const float th1 = c.th1 < 0 ? sat1 : c.th1;
    EXPECT_NEAR(v.th[1], th1, 1e-6f);
    EXPECT_NEAR(v.th[2], c.th2, 1e-6f);
    for (int i = 3; i <= w.SoilParams().NoSoilLayers; ++i) EXPECT_EQ(v.th[i], 0.15f) << i;
    EXPECT_NEAR(v.m_surface, c.surface, 1e-7f);
    EXPECT_EQ(v.Runoff, 0);
    EXPECT_EQ(v.Drainage, 0);
    EXPECT_EQ(v.Evap, 0);
    EXPECT_NEAR(v.Balance, 0, 1e-7f);
}

INSTANTIATE_TEST_SUITE_P(Table, WaterInfiltration,
                         testing::Values(InfiltrationCase{"topsoil below field capacity", false, 0.14f, 0.15f,
                                                          0.028f},
                                         InfiltrationCase{"saturated topsoil", true, -1, 0.23f, 0.026f}),
                         case_name::ByWhat());
