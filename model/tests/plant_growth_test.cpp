#include <gtest/gtest.h>

#include <cmath>

#include "model/plant.h"
#include "model/routines.h"
#include "plant_test_support.h"
#include "platform/rtl/dates.h"

using namespace model;
using namespace plant_test;

namespace {
// A pasture of the given type in a paddock that simulates water and nutrients.
struct Sward {
    TQXPlant plant;
    explicit Sward(int type, bool nutrients = true) : plant(type, kPlantKindPasture) {
        plant.SetZTOptions(Options(true, nutrients));
        plant.SetWaterParams(UniformWater(0.1f, 0.3f, 0.45f));
        plant.SetCanopyParams(WholeCanopy());
        plant.SetImplementMono(true);
        plant.Init(1);
    }
    void Day(const TPlant_env& env) {
        plant.SetToday(rtl::EncodeDate(2001, 10, 1));
        plant.SetEnv(env);
        plant.RunOneDay();
        plant.CalcMassBalance();
    }
};
}  // namespace

TEST(PlantGrowth, TranspirationFactorBySoilWater) {
    Sward s(7);
    const Single thR = s.plant.WaterParams().thR[1];
    EXPECT_FLOAT_EQ(thR, 0.26f);
    struct Case {
        Single th, factor;
    };
    const Case cases[] = {{0.05f, 0},         {0.1f, 0},       {0.18f, 0.5f}, {0.26f, 1},
                          {0.3f, 0.9999999f}, {0.375f, 0.75f}, {0.45f, 0.5f}};
    for (const Case& c : cases) {
        TPlant_env e = s.plant.Env();
        e.th[1] = c.th;
        s.plant.SetEnv(e);
        EXPECT_NEAR(s.plant.fn_TranspFactor(1), c.factor, 1e-5f) << c.th;
    }
}

TEST(PlantGrowth, TranspirationTakesAtMostTheExtractableWater) {
    Sward s(7);  // roots in layers 1..6
    TPlant_env e = DayEnv(10, 20, 0.3f, 0);
    // A modest demand is met in the first pass, layer by layer in proportion to the roots.
    e.PotTransp = 0.003f;
    s.plant.SetEnv(e);
    s.plant.CalcTransp();
    const TPlantVars& v = s.plant.Vars();
    EXPECT_NEAR(v.TotalTransp, 0.003f, 1e-9f);
    EXPECT_FLOAT_EQ(v.TranspL[1], 0.003f * v.fWr_L[1]);
    EXPECT_EQ(v.GLF_water, 1.0f);
    EXPECT_EQ(v.TranspL[7], 0.0f);

    // A huge demand takes no more than each layer holds above wilting point.
    e.PotTransp = 1.0f;
    s.plant.SetEnv(e);
    s.plant.CalcTransp();
    Single extractable = 0;
    for (int L = 1; L <= 6; ++L) {
        const Single a = 0.2f * s.plant.SoilParams().dz[L];
        EXPECT_LE(v.TranspL[L], a * (1 + 1e-6f)) << L;
        extractable += a;
    }
    EXPECT_LE(v.TotalTransp, extractable * (1 + 1e-6f));
    EXPECT_NEAR(v.GLF_water, v.TotalTransp / 1.0f, 1e-7f);
    EXPECT_LT(v.GLF_water, 1.0f);

    // No rooted layer: nothing is taken; the water factor is 0 under demand and 1 without.
    s.plant.Lmx_Wr = 0;
    s.plant.CalcTransp();
    EXPECT_EQ(v.TotalTransp, 0.0f);
    EXPECT_EQ(v.GLF_water, 0.0f);
    e.PotTransp = 0;
    s.plant.SetEnv(e);
    s.plant.CalcTransp();
    EXPECT_EQ(v.GLF_water, 1.0f);
}

TEST(PlantGrowth, MonocultureCanopyLayers) {
    Sward s(7);
    TPlantParams p = s.plant.Params();
    p.LAI_mn = 0.1f;
    s.plant.SetParams(p);
    // Live leaf for a leaf area index of 0.15.
    TPlantVars& v = s.plant.VarsRef();
    const Single leaf = 0.15f / p.sigma_ref;
    for (int k = 1; k <= 3; ++k) v.Wleaf_ar[elC][k] = leaf / 3;
    s.plant.CalcPlantVars();
    ASSERT_NEAR(v.LAI_live, 0.15f, 1e-6f);

    TPlant_env e = DayEnv(10, 20, 0.3f, 0);
    s.plant.SetEnv(e);
    const Single pg = s.plant.CalcCanopyPg_Mono();
    EXPECT_EQ(s.plant.LCanopyStart(), 1);
    EXPECT_EQ(s.plant.LCanopyEnd(), 2);
    EXPECT_NEAR(s.plant.dL(), 0.15f, 1e-6f);

    // The two layers lie at the top of the canopy and at its full leaf area.
    TPleaf leafModel(true);
    leafModel.Assign(s.plant.Pleaf.get());
    auto pgAt = [&](double ppf) {
        leafModel.SetEnv(TPleaf_env{static_cast<Single>(ppf), leafModel.Env().T, leafModel.Env().C});
        return static_cast<double>(leafModel.Get_Pg_leaf());
    };
    const double k = 0.5, S = e.SunSecs, DL = e.DayLength, dL = s.plant.dL();
    double expected = 0, x = 0;
    for (int i = 0; i < 2; ++i) {
        const double sun = pgAt((std::exp(-k * x) * e.JdPPF + e.JsPPF) * k);
        const double shade = pgAt(k * e.JdPPF * std::exp(-k * x));
        x += dL;
        const double phi = std::exp(-k * x);
        expected += S * sun * phi * dL + (1 - phi) * S * shade * dL + (DL - S) * shade * dL;
    }
    EXPECT_NEAR(pg, expected, expected * 1e-5);

    // Below LAI_mn the canopy is integrated as LAI_mn.
    for (int k2 = 1; k2 <= 3; ++k2) v.Wleaf_ar[elC][k2] = 0.01f / p.sigma_ref;
    s.plant.CalcPlantVars();
    s.plant.CalcCanopyPg_Mono();
    EXPECT_EQ(s.plant.LCanopyEnd(), 1);
    EXPECT_FLOAT_EQ(s.plant.dL(), 0.1f);
}

TEST(PlantGrowth, MixedCanopyWithoutSunUsesShadedLeavesAllDay) {
    Sward s(7);
    TPlant_env e = DayEnv(10, 20, 0.3f, 0);
    e.SunSecs = 0;
    for (int i = 0; i <= 100; ++i) {
        e.phi_s[i] = 0.3f;
        e.Jd[i] = 100.0f;
    }
    s.plant.SetEnv(e);
    s.plant.SetLCanopyStart(1);
    s.plant.SetLCanopyEnd(5);
    s.plant.SetdL(0.2f);
    const Single pg = s.plant.CalcCanopyPg();
    TPleaf leafModel(true);
    leafModel.Assign(s.plant.Pleaf.get());
    leafModel.SetEnv(TPleaf_env{0.5f * 100.0f, leafModel.Env().T, leafModel.Env().C});
    const double expected = 5 * 43200.0 * leafModel.Get_Pg_leaf() * 0.2;
    EXPECT_NEAR(pg, expected, expected * 1e-5);
}

TEST(PlantGrowth, RespirationBeyondPhotosynthesisLeavesNoGrowth) {
    Sward s(7);
    s.plant.SetToday(rtl::EncodeDate(2001, 10, 1));
    s.plant.SetEnv(DayEnv(10, 20, 0.3f, 0));
    // Nitrogen respiration owed from uptake larger than the day's photosynthesis.
    s.plant.VarsRef().RNup = 1.0f;
    s.plant.VarsRef().RNfix = 1.0f;
    s.plant.CalcPhys();
    const TPlantVars& v = s.plant.Vars();
    EXPECT_GT(v.Pg_day, 0.0f);
    EXPECT_EQ(v.Rm, 0.0f);
    EXPECT_EQ(v.dWsh[elC], 0.0f);
    EXPECT_EQ(v.dWr[elC], 0.0f);
    EXPECT_FLOAT_EQ(v.RNup + v.RNfix, v.Pg_day);
    EXPECT_NEAR(v.Pn_day, 0.0f, 1e-9f);

    // In the dark maintenance cannot be paid either, and nothing grows.
    TPlant_env dark = DayEnv(10, 20, 0.3f, 0);
    dark.JsPPF = dark.JdPPF = 0;
    s.Day(dark);
    EXPECT_EQ(v.Pg_day, 0.0f);
    EXPECT_EQ(v.Rm, 0.0f);
    EXPECT_EQ(v.dWsh[elC], 0.0f);
    EXPECT_EQ(v.Pn_day, 0.0f);
}

// Through the daily step, the respiration for the nitrate taken up and the nitrogen fixed on one
// day is paid out of the next day's photosynthesis, once: the clover fixes on a soil without
// mineral N, the grass takes up nitrate.
TEST(PlantGrowth, TheDailyStepPaysForYesterdaysUptakeAndFixation) {
    struct Case {
        int type;
        Single soilN;
        Single leastShare;  // least share of the day's photosynthesis that the day before owes
    };
    const Case cases[] = {{11, 0, 0.05f}, {7, 0.001f, 0.002f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        Sward s(c.type);
        const TPlant_env env = DayEnv(10, 20, 0.3f, c.soilN);
        const TPlantVars& v = s.plant.Vars();
        s.Day(env);
        for (int day = 2; day <= 4; ++day) {
            SCOPED_TRACE(day);
            const double owed = static_cast<double>(v.RNup) + v.RNfix;
            ASSERT_GT(owed, c.leastShare * v.Pg_day);
            s.Day(env);
            const double paid = static_cast<double>(v.Pg_day) - v.Rm - v.Rg - v.Pn_day;
            EXPECT_NEAR(paid, owed, 1e-5 * v.Pg_day);
            EXPECT_NEAR(v.Rd, v.Rm + v.Rg + owed, 1e-5 * v.Pg_day);
            // What is left after respiration is the day's growth, and the plant's carbon adds up.
            EXPECT_NEAR(v.Pn_day, static_cast<double>(v.dWsh[elC]) + v.dWr[elC], 1e-5 * v.Pg_day);
            EXPECT_NEAR(v.Balance[elC], 0.0f, 1e-7f);
        }
    }

    // A dull day after a bright one: the plant owes more than the day's photosynthesis, which
    // pays what it can; no carbon is left for maintenance or growth. Nothing grows, so nothing is
    // taken up or fixed, and the bright day after owes nothing: what the dull day paid is not
    // paid again. The clover owes for fixation on a soil without mineral N, the grass for the
    // nitrate it took up.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        Sward s(c.type);
        const TPlant_env bright = DayEnv(10, 20, 0.3f, c.soilN);
        TPlant_env dull = bright;
        dull.JsPPF = dull.JdPPF = 1;
        dull.SunSecs = 0;
        const TPlantVars& v = s.plant.Vars();
        s.Day(bright);
        const double owed = static_cast<double>(v.RNup) + v.RNfix;
        s.Day(dull);
        ASSERT_GT(v.Pg_day, 0.0f);
        ASSERT_GT(owed, v.Pg_day);
        EXPECT_EQ(v.Rm, 0.0f);
        EXPECT_EQ(v.dWsh[elC], 0.0f);
        EXPECT_EQ(v.dWr[elC], 0.0f);
        EXPECT_FLOAT_EQ(v.Rd, v.Pg_day);
        EXPECT_NEAR(v.Pn_day, 0.0f, 1e-9f);
        EXPECT_EQ(v.RNup, 0.0f);
        EXPECT_EQ(v.RNfix, 0.0f);
        s.Day(bright);
        EXPECT_GT(v.Pn_day, 0.0f);
        EXPECT_NEAR(v.Pg_day - v.Rm - v.Rg, v.Pn_day, 1e-6f * v.Pg_day);
        EXPECT_NEAR(v.Rd, v.Rm + v.Rg, 1e-6f * v.Pg_day);
    }
}

// A soil whose nitrate has gone below zero (a flow of the soil that took more than the layer held)
// gives the plant nothing and takes nothing from it: no uptake, nothing owed for it the next day,
// and a legume fixes what it would on a soil without mineral N.
TEST(PlantGrowth, SoilBelowZeroGivesNothing) {
    for (int type : {7, 11}) {
        SCOPED_TRACE(type);
        Sward below(type), bare(type);
        TPlant_env overdrawn = DayEnv(10, 20, 0.3f, 0);
        for (int L = 1; L <= kMaxLayers; ++L)
            for (int p = 0; p <= 2; ++p) {
                overdrawn.WInorg[p][csNO3][L] = -0.001f;
                overdrawn.Inorg_ppm[p][csNO3][L] = -0.001f / 6e-5f;
            }
        const TPlantVars& v = below.plant.Vars();
        for (int day = 1; day <= 2; ++day) {
            SCOPED_TRACE(day);
            below.Day(overdrawn);
            bare.Day(DayEnv(10, 20, 0.3f, 0));
            ASSERT_GT(v.dWsh[elC], 0.0f);
            for (int L = 1; L <= kMaxLayers; ++L)
                for (int p = 0; p <= 2; ++p) EXPECT_EQ(v.Nu_up[p][csNO3][L], 0.0f) << L;
            EXPECT_EQ(v.RNup, 0.0f);
            EXPECT_EQ(v.Nfix, bare.plant.Vars().Nfix);
            EXPECT_EQ(v.Pn_day, bare.plant.Vars().Pn_day);
            EXPECT_NEAR(v.Balance[elN], 0.0f, 1e-9f);
        }
    }
}

TEST(PlantGrowth, LegumeFixesWhatTheSoilCannotSupply) {
    Sward clover(11), grass(7);
    const TPlant_env hungry = DayEnv(10, 20, 0.3f, 0);  // no mineral N in the soil
    clover.Day(hungry);
    grass.Day(hungry);
    for (Sward* s : {&clover, &grass}) {
        const TPlantVars& v = s->plant.Vars();
        ASSERT_GT(v.dWsh[elC], 0.0f);
        EXPECT_EQ(v.Nu_up_tot[csNO3] + v.Nu_up_tot[csNH4], 0.0f);
        EXPECT_NEAR(v.Balance[elN], 0.0f, 1e-9f);
        EXPECT_NEAR(v.Balance[elC], 0.0f, 1e-8f);
    }
    const TQXPlant& c = clover.plant;
    const TPlantVars& v = c.Vars();
    const TPlantParams& p = c.Params();
    const double demand =
        ((1.0 - c.rho_leaf) * p.fNu_sheath_mx[elN] + c.rho_leaf * p.fNu_leaf_mx[elN]) * v.dWsh[elC] +
        static_cast<double>(v.dWr[elC]) * p.fNu_root_mx[elN];
    const double remobilised =
        static_cast<double>(c.nu_remob_leaf[elN]) + c.nu_remob_sheath[elN] + c.nu_remob_root[elN];
    // New tissue receives the whole demand; fixation covers all but what the plant remobilised.
    EXPECT_NEAR(c.Nu_avail[elN], demand, demand * 1e-5);
    EXPECT_NEAR(v.Nfix, demand - remobilised, demand * 1e-5);
    EXPECT_FLOAT_EQ(v.RNfix, 6 * v.Nfix);
    // The nutrient factor reports the supply from soil and tissue alone.
    EXPECT_NEAR(v.GLF_Nu[elN], remobilised / (0.9 * demand), 1e-5);
    EXPECT_LT(v.GLF_Nu[elN], 1.0f);
    // The grass fixes nothing and is short of N.
    EXPECT_EQ(grass.plant.Vars().Nfix, 0.0f);
    EXPECT_LT(grass.plant.Vars().GLF_Nu[elN], 0.5f);
}

TEST(PlantGrowth, UptakeIsLimitedByDemandAndWeightedByPatch) {
    Sward s(7);
    s.plant.SetZTOptions(Options(true, true, true));
    TPlant_env e = DayEnv(10, 20, 0.3f, 0.01f);  // plenty of N everywhere
    e.fa_patch = 0.25f;
    s.Day(e);
    const TPlantVars& v = s.plant.Vars();
    EXPECT_EQ(v.GLF_Nu[elN], 1.0f);
    for (int L = 1; L <= 6; ++L)
        for (int sp : {csNO3, csNH4})
            EXPECT_NEAR(v.Nu_up[0][sp][L], 0.75f * v.Nu_up[1][sp][L] + 0.25f * v.Nu_up[2][sp][L], 1e-12f);
    // With supply beyond the demand the plant takes exactly its demand.
    const TPlantParams& p = s.plant.Params();
    const double demand =
        ((1.0 - s.plant.rho_leaf) * p.fNu_sheath_mx[elN] + s.plant.rho_leaf * p.fNu_leaf_mx[elN]) *
            v.dWsh[elC] +
        static_cast<double>(v.dWr[elC]) * p.fNu_root_mx[elN];
    EXPECT_NEAR(s.plant.Nu_avail[elN], demand, demand * 1e-5);
    EXPECT_FLOAT_EQ(v.RNup, 0.6f * v.Nu_up_tot[csNO3]);
    EXPECT_NEAR(v.Balance[elN], 0.0f, 1e-9f);

    // A dark day grows nothing and takes up nothing: no uptake carried over from the day before.
    ASSERT_GT(v.Nu_up_tot[csNO3], 0.0f);
    TPlant_env dark = e;
    dark.JsPPF = dark.JdPPF = 0;
    s.Day(dark);
    EXPECT_EQ(v.dWsh[elC], 0.0f);
    EXPECT_EQ(v.Nu_up_tot[csNO3], 0.0f);
    EXPECT_EQ(v.Nu_up_tot[csNH4], 0.0f);
    EXPECT_EQ(v.Nu_up[0][csNO3][1], 0.0f);
}

TEST(PlantGrowth, WithoutNutrientsNitrogenStaysPut) {
    Sward s(7, false);
    s.plant.VarsRef().GLF_Nu[elN] = 0.6f;
    const TPlantVars before = s.plant.Vars();
    s.Day(DayEnv(10, 20, 0.3f, 0.01f));
    const TPlantVars& v = s.plant.Vars();
    EXPECT_GT(v.dWsh[elC], 0.0f);
    EXPECT_EQ(v.GLF_Nu[elN], 0.6f);
    for (int k = 1; k <= 4; ++k) {
        EXPECT_EQ(v.Wleaf_ar[elN][k], before.Wleaf_ar[elN][k]) << k;
        EXPECT_EQ(v.Wsheath_ar[elN][k], before.Wsheath_ar[elN][k]) << k;
    }
    EXPECT_EQ(v.Wroot[elN], before.Wroot[elN]);
    EXPECT_EQ(v.Nu_up_tot[csNO3], 0.0f);
}

// Rates above one a day empty a cohort or the roots and no more.
TEST(PlantGrowth, TurnoverAboveOneADayEmptiesCohortsAndRootsAndNoMore) {
    Sward s(7);
    TPlantParams p = s.plant.Params();
    p.gam_Root_ref = 3;
    s.plant.SetParams(p);
    s.plant.SetToday(rtl::EncodeDate(2001, 10, 1));
    s.plant.SetEnv(DayEnv(10, 20, 0.3f, 0.01f));
    s.plant.gam_leaf = 3;
    s.plant.gam_sheath = 3;
    s.plant.RunOneDay();
    const TPlantVars& v = s.plant.Vars();
    for (int el : {elC, elN})
        for (int k = 1; k <= 4; ++k) {
            EXPECT_GE(v.Wleaf_ar[el][k], 0.0f) << el << k;
            EXPECT_GE(v.Wsheath_ar[el][k], 0.0f) << el << k;
        }
    EXPECT_GE(v.Wroot[elC], 0.0f);
    EXPECT_GE(v.Wroot[elN], 0.0f);
}

TEST(PlantGrowth, HeightAndLightHelpers) {
    Sward s(7);
    EXPECT_FLOAT_EQ(s.plant.fn_ht(2), 25.0f);  // half of ht_mx at LAI_ht_h
    EXPECT_EQ(s.plant.fn_ht(0), 1.0f);
    EXPECT_LT(s.plant.fn_ht(50), 50.0f);
    EXPECT_FLOAT_EQ(TQXPlant::CalcLIkL(2, 0.5f), std::exp(-1.0f));
    EXPECT_FLOAT_EQ(s.plant.NuUptakeCapacity(csNO3, 2, 3), 0.0004444444f * 6);
}

TEST(PlantGrowth, RootsDeeperThanTheSoilKeepTheirTurnoverInIt) {
    Sward s(14);  // Rhodes grass roots to 1.5 m
    TSoilParams soil = s.plant.SoilParams();
    soil.HorizonDepths[3] = 1.0f;  // a 1 m soil: layers 1..12
    s.plant.SetSoilParams(soil);
    ASSERT_EQ(s.plant.SoilParams().NoSoilLayers, 12);
    s.plant.SetParams(s.plant.Params());
    EXPECT_EQ(s.plant.Lmx_Wr, 12);
    s.plant.Init(1);
    s.Day(DayEnv(18, 30, 0.3f, 0.01f));
    const TPlantVars& v = s.plant.Vars();
    double fractions = 0, toSoil = 0;
    for (int L = 1; L <= 32; ++L) fractions += v.fWr_L[L];
    for (int L = 1; L <= 12; ++L) toSoil += v.W_root2soil[elC][L];
    EXPECT_NEAR(fractions, 1.0, 1e-6);
    EXPECT_EQ(v.fWr_L[13], 0.0f);
    EXPECT_NEAR(toSoil, s.plant.flux_root[elC] - s.plant.nu_remob_root[elC], 1e-9);
    EXPECT_NEAR(v.Balance[elC], 0.0f, 1e-8f);
    EXPECT_NEAR(v.Balance[elN], 0.0f, 1e-9f);

    // A profile made shallower after the roots were laid out still bounds them.
    soil.HorizonDepths[3] = 0.5f;
    s.plant.SetSoilParams(soil);
    s.plant.SetRootDistnArray();
    for (int L = 8; L <= 32; ++L) EXPECT_EQ(s.plant.Vars().fWr_L[L], 0.0f) << L;
    s.Day(DayEnv(18, 30, 0.3f, 0.01f));
    EXPECT_NEAR(s.plant.Vars().Balance[elC], 0.0f, 1e-8f);
    EXPECT_EQ(s.plant.Vars().TranspL[8], 0.0f);
}
