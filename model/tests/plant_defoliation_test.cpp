/*
 * Checks how cutting, harvest, grazing and sowing take carbon and N out of a plant. Each test
 * fills the plant with the same known pools, applies one operation and compares three things: what
 * is left in the cohorts, what the call reports as removed and what is booked in TotOutputs. The
 * booking matters because the mass balance closes only if everything that leaves the pools is
 * counted there.
 */
#include <gtest/gtest.h>

#include "model/plant.h"
#include "plant_test_support.h"
#include "platform/rtl/dates.h"

using namespace model;
using namespace plant_test;

namespace {
// A plant holding 0.2 kg C/m² of shoot: leaf cohorts 0.03, 0.03, 0.03 and 0.02 dead; sheath
// 0.02 each and 0.03 dead; N at 4 % of leaf and 2 % of sheath carbon; plus any grain.
void Fill(TQXPlant& p, Single grain = 0) {
    // The options go in before the pools. The live cohorts hold 0.09 of leaf and 0.06 of sheath,
    // the dead ones 0.02 and 0.03, which makes the shoot 0.2 without grain.
    p.SetZTOptions(Options(true, true));
    TPlantVars& v = p.VarsRef();
    const Single leaf[] = {0.03f, 0.03f, 0.03f, 0.02f}, sheath[] = {0.02f, 0.02f, 0.02f, 0.03f};
    for (int k = 1; k <= 4; ++k) {
        v.Wleaf_ar[elC][k] = leaf[k - 1];
        v.Wsheath_ar[elC][k] = sheath[k - 1];
        v.Wleaf_ar[elN][k] = 0.04f * leaf[k - 1];
        v.Wsheath_ar[elN][k] = 0.02f * sheath[k - 1];
    }
    v.Wgrain[elC] = grain;
    v.Wgrain[elN] = 0.02f * grain;
    v.Wroot[elC] = 0.1f;
    v.Wroot[elN] = 0.002f;
    // Totals such as Wshoot and Wleaf_live are derived from the cohorts, so this must come after
    // the pools are written. Without it they would still describe the plant before the fill.
    p.CalcPlantVars();
}

void ExpectNoNegativePools(const TPlantVars& v) {
    for (int el : {elC, elN})
        for (int k = 1; k <= 4; ++k) {
            EXPECT_GE(v.Wleaf_ar[el][k], 0.0f) << el << k;
            EXPECT_GE(v.Wsheath_ar[el][k], 0.0f) << el << k;
        }
}
}  // namespace

TEST(PlantDefoliation, CutAboveTheShootTakesNothing) {
    TQXPlant p(7, kPlantKindPasture);
    Fill(p);
    const TPlantVars before = p.Vars();
    TElArrayS removed;
    // A value the cut must overwrite: when nothing is taken the caller has to get zeros, not what
    // was there before.
    removed[elC] = 9;
    p.Cut(removed, 0.25f);
    EXPECT_EQ(removed, TElArrayS{});
    EXPECT_EQ(p.Vars().Wleaf_ar, before.Wleaf_ar);
    EXPECT_EQ(p.Vars().Wsheath_ar, before.Wsheath_ar);
    EXPECT_EQ(p.Vars().TotOutputs, before.TotOutputs);
}

// Cutting 0.2 down to 0.05 removes 0.15, or 75 %. Both cutting modes must reach the same residual
// carbon; they differ in which tissue it comes from, and so in the N removed.
TEST(PlantDefoliation, CutsLeaveExactlyTheResidual) {
    for (bool proRata : {true, false}) {
        TQXPlant p(7, kPlantKindPasture);
        TPlantParams params = p.Params();
        params.CutProRata = proRata;
        p.SetParams(params);
        Fill(p);
        const TPlantVars before = p.Vars();
        TElArrayS removed{};
        p.Cut(removed, 0.05f);
        const TPlantVars& v = p.Vars();
        EXPECT_NEAR(v.Wshoot[elC], 0.05f, 1e-7f) << proRata;
        EXPECT_NEAR(removed[elC], 0.15f, 1e-7f) << proRata;
        EXPECT_NEAR(v.TotOutputs[elC], removed[elC], 1e-9f);
        EXPECT_NEAR(v.TotOutputs[elN], removed[elN], 1e-9f);
        EXPECT_NEAR(removed[elN], before.Wshoot[elN] - v.Wshoot[elN], 1e-9f) << proRata;
        EXPECT_EQ(v.Wroot[elC], 0.1f);
        ExpectNoNegativePools(v);
        if (proRata) {
            // 75 % of every cohort, dead pools included.
            for (int k = 1; k <= 4; ++k) {
                EXPECT_NEAR(v.Wleaf_ar[elC][k], 0.25f * before.Wleaf_ar[elC][k], 1e-8f) << k;
                EXPECT_NEAR(v.Wsheath_ar[elC][k], 0.25f * before.Wsheath_ar[elC][k], 1e-8f) << k;
                EXPECT_NEAR(v.Wleaf_ar[elN][k], 0.25f * before.Wleaf_ar[elN][k], 1e-9f) << k;
            }
        } else {
            // Leaf goes before sheath.
            const Single leafShare = 1 - v.Wleaf[elC] / before.Wleaf[elC];
            const Single sheathShare = 1 - v.Wsheath[elC] / before.Wsheath[elC];
            EXPECT_GT(leafShare, 0.75f);
            EXPECT_LT(sheathShare, 0.75f);
            // Within the leaf the cut is still even, so a single cohort keeps the same fraction as
            // the leaf as a whole.
            EXPECT_NEAR(v.Wleaf_ar[elC][2] / before.Wleaf_ar[elC][2], 1 - leafShare, 1e-5f);
        }
    }
}

TEST(PlantDefoliation, CutOfACropInGrainFillNeverLeavesNegativePools) {
    for (bool proRata : {true, false}) {
        TQXPlant wheat(1, kPlantKindCrop);
        TPlantParams params = wheat.Params();
        params.CutProRata = proRata;
        wheat.SetParams(params);
        // Grain counts as shoot but sits in no leaf or sheath cohort, so a cut reckoned from the
        // whole shoot of 0.3 asks for more than the 0.2 in the cohorts. The pools must stop at 0.
        Fill(wheat, 0.1f);  // 0.3 of shoot with grain
        const Single shootN = wheat.Vars().Wshoot[elN];
        TElArrayS removed{};
        wheat.Cut(removed, 0.0f);  // a fire: everything above ground
        const TPlantVars& v = wheat.Vars();
        ExpectNoNegativePools(v);
        EXPECT_EQ(v.Wgrain[elC], 0.0f);
        EXPECT_NEAR(v.Wsheath[elC], 0.0f, 1e-8f) << proRata;
        // What is booked is what left the pools.
        EXPECT_NEAR(removed[elC], 0.3f - v.Wshoot[elC], 1e-7f) << proRata;
        EXPECT_NEAR(removed[elN], shootN - v.Wshoot[elN], 1e-9f) << proRata;
        if (proRata) {
            EXPECT_NEAR(v.Wshoot[elC], 0.0f, 1e-8f);
        }
    }
}

// The grain of 0.1 is taken out first, giving a harvest index of 0.1 / 0.3. The other 0.2 is then
// cut to the residual of 0.05, so 0.15 counts as plant yield and 0.25 is booked in all.
TEST(PlantDefoliation, HarvestReturnsGrainAndResetsThePhase) {
    TQXPlant wheat(1, kPlantKindCrop);
    Fill(wheat, 0.1f);
    wheat.SetPhase(7);
    wheat.a2sd_Tsum_count = 200;
    wheat.vern_Tsum_count = 310;
    TPlantCropYieldVars y{};
    wheat.DoHarvest(y, 0.05f);
    EXPECT_EQ(y.Wgrain[elC], 0.1f);
    EXPECT_EQ(y.Wgrain[elN], 0.002f);
    EXPECT_FLOAT_EQ(y.HI, 0.1f / 0.3f);
    EXPECT_NEAR(y.Wplant[elC], 0.15f, 1e-7f);
    EXPECT_NEAR(wheat.Vars().Wshoot[elC], 0.05f, 1e-7f);
    EXPECT_EQ(wheat.Vars().Wgrain[elC], 0.0f);
    EXPECT_NEAR(wheat.Vars().TotOutputs[elC], 0.25f, 1e-7f);
    EXPECT_EQ(wheat.Phase(), 0);
    EXPECT_EQ(wheat.a2sd_Tsum_count, 0.0f);
    EXPECT_EQ(wheat.vern_Tsum_count, 0.0f);
    EXPECT_EQ(wheat.Vars().Wroot[elC], 0.1f);  // roots stay to turn over

    // A crop without grain still yields its shoot. The same y is passed again, so the harvest must
    // overwrite the wheat's figures and not add to them.
    TQXPlant kale(6, kPlantKindCrop);
    Fill(kale);
    kale.DoHarvest(y, 0.0f);
    EXPECT_EQ(y.HI, 0.0f);
    EXPECT_NEAR(y.Wplant[elC], 0.2f, 1e-7f);

    // A crop with no shoot at all has a harvest index of 0.
    TQXPlant empty(1, kPlantKindCrop);
    // Grain over shoot would be 0 / 0 here, so the index has to be set to 0 explicitly.
    empty.DoHarvest(y, 0.0f);
    EXPECT_EQ(y.HI, 0.0f);
    EXPECT_EQ(y.Wgrain, TElArrayS{});
}

TEST(PlantDefoliation, GrazingTakesFromLiveCohortsInProportion) {
    TQXPlant p(7, kPlantKindPasture);
    Fill(p);
    const TPlantVars before = p.Vars();
    // A request of zero must change neither pools nor bookings.
    p.Graze(TPlantGraze{});
    EXPECT_EQ(p.Vars().Wleaf_ar, before.Wleaf_ar);
    EXPECT_EQ(p.Vars().Wsheath_ar, before.Wsheath_ar);
    EXPECT_EQ(p.Vars().TotOutputs, TElArrayS{});

    TPlantGraze g{};
    // Taking 0.03 of 0.09 leaves two thirds of each live cohort, 0.02 of carbon. N is scaled by
    // its own request: 0.0012 of 0.0036 brings each cohort from 0.0012 to 0.0008.
    g.Intake_live_leaf[elC] = 0.03f;  // a third of the live leaf
    g.Intake_live_leaf[elN] = 0.0012f;
    // The dead sheath holds 0.03, so this request empties it, and the pool must end at 0 and not
    // at -0.02.
    g.Intake_dead_sheath[elC] = 0.05f;  // more than the dead sheath holds
    p.Graze(g);
    const TPlantVars& v = p.Vars();
    for (int k = 1; k <= 3; ++k) EXPECT_NEAR(v.Wleaf_ar[elC][k], 0.02f, 1e-8f) << k;
    EXPECT_NEAR(v.Wleaf_ar[elN][1], 0.0008f, 1e-9f);
    EXPECT_EQ(v.Wleaf_ar[elC][4], 0.02f);
    EXPECT_EQ(v.Wsheath_ar[elC][4], 0.0f);
    EXPECT_FLOAT_EQ(v.TotOutputs[elC], 0.08f);  // the full request is booked
    EXPECT_FLOAT_EQ(v.TotOutputs[elN], 0.0012f);
    EXPECT_NEAR(v.Wleaf_live[elC], 0.06f, 1e-7f);
}

TEST(PlantDefoliation, SowingDiscardsResiduesAndBooksThem) {
    TQXPlant wheat(1, kPlantKindCrop);
    wheat.SetWaterParams(UniformWater(0.1f, 0.3f, 0.45f));
    wheat.SetCanopyParams(WholeCanopy());
    wheat.SetImplementMono(true);
    Fill(wheat, 0.1f);
    // A phase and a day count left over from an earlier crop, so that the reset by sowing can be
    // seen.
    wheat.SetPhase(4);
    wheat.germ_day_count = 5;
    const TPlant_env env = DayEnv(5, 15, 0.3f, 0.01f);
    wheat.SetEnv(env);
    wheat.SetToday(rtl::EncodeDate(2001, 3, 15));
    wheat.SetEnv(env);
    wheat.DoSowing();
    const TPlantVars& v = wheat.Vars();
    EXPECT_EQ(wheat.Phase(), 1);
    EXPECT_EQ(wheat.germ_day_count, 0);
    EXPECT_EQ(v.Wshoot[elC], 0.0f);
    EXPECT_EQ(v.Wroot[elC], 0.0f);
    for (int k = 1; k <= 4; ++k) EXPECT_EQ(v.Wleaf_ar[elC][k], 0.0f);
    EXPECT_EQ(v.GLF, 0.0f);
    EXPECT_FLOAT_EQ(wheat.SowingDiscard()[elC], 0.3f + 0.1f);
    // The N adds up to 0.0044 + 0.0018 + 0.002 + 0.002 = 0.0102.
    EXPECT_FLOAT_EQ(wheat.SowingDiscard()[elN],
                    0.04f * 0.11f + 0.02f * 0.09f + 0.002f + 0.002f);  // leaf, sheath, grain, root
    EXPECT_FLOAT_EQ(v.TotOutputs[elC], 0.4f);
    // The balance is worked out after a day's run, as on the farm. It closes only if the 0.4
    // discarded at sowing is still among the outputs by then. v refers to the plant's own
    // variables, so it shows the new values.
    wheat.RunOneDay();
    wheat.CalcMassBalance();
    EXPECT_NEAR(v.Balance[elC], 0.0f, 1e-7f);
    EXPECT_NEAR(v.Balance[elN], 0.0f, 1e-9f);
}
