// Grazing and cutting rules: set stocking, the single-paddock rotations, the multi-paddock
// rotation's order, rules and cutting, and the bookkeeping between animal systems and paddocks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "model/sim.h"
#include "model/testing/sim_test_support.h"

using namespace model;
using simtest::D;
using simtest::Step;

namespace {

// A farm of paddocks 1..masses.size() whose pastures start at the given shoot masses (kg C/m²).
std::unique_ptr<TQXsim> FarmWithMasses(const std::vector<float>& masses, int manOption, int model = 0) {
    auto sim = simtest::FarmOnDalby(1971, model);
    for (int p = 1; p <= kMaxPaddocks; ++p) sim->SetImplementPaddock(p, p <= static_cast<int>(masses.size()));
    for (size_t i = 0; i < masses.size(); ++i) {
        TQXPlant& plant = sim->Paddocks[static_cast<int>(i) + 1]->Plant(1);
        TPlantParams pp = plant.Params();
        pp.Wsh_0 = masses[i];
        plant.SetParams(pp);
    }
    sim->SetManOption(manOption);
    sim->FDates.dt_start = D(1971, 1, 1);
    sim->SetToday(D(1971, 6, 1));
    sim->Init();
    return sim;
}

}  // namespace

TEST(SimGrazing, SetStockingHysteresis) {
    TSP_GrazeParams_SS ss;
    ss.IncludeDeStock = true;
    struct Step {
        float mass;
        bool on;
    } steps[] = {{0.05f, true},    {0.045f, true}, {0.04f, false}, {0.06f, false},
                 {0.0899f, false}, {0.09f, true},  {0.046f, true}, {0.02f, false}};
    bool on = true;
    for (const Step& s : steps) {
        on = SetStockingOn(on, s.mass, ss);
        EXPECT_EQ(on, s.on) << s.mass;
    }
    ss.IncludeDeStock = false;
    EXPECT_TRUE(SetStockingOn(true, 0.0f, ss));
}

TEST(SimGrazing, SortPdkOrderIsStableAndPutsShutUpPaddocksLast) {
    auto sim = FarmWithMasses({0.1f, 0.2f, 0.2f, 0.05f, 0.3f, 0.2f}, 2);
    sim->SetImplementPaddock(3, false);
    sim->GetNoPaddocks();
    sim->AllocateToCut[5] = true;
    sim->SortPdkOrder();
    const int expected[] = {2, 6, 1, 4, 5};
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(sim->pdk_order[i], expected[i - 1]) << i;
    for (int i = 6; i <= kMaxPaddocks; ++i) EXPECT_EQ(sim->pdk_order[i], 0);
}

TEST(SimGrazing, FixedTimeMovesOnDaySixteen) {
    auto sim = FarmWithMasses({0.1f, 0.1f, 0.1f}, 2);
    TMP_GrazeParams g = sim->GetMP_GrazeParams_array(1);
    g.MP_GrazeOption = 0;
    g.MP_GrazeParams_FixedTime.DaysOnPdk = 14;
    sim->SetMP_GrazeParams_array(1, g);
    sim->SetMP_phase(1);
    sim->change_MP_phase = false;
    sim->pdk_order[1] = 3;
    for (int day = 1; day <= 16; ++day) {
        sim->FSimDay = day;
        sim->MPgraze_FixedTime();
        EXPECT_EQ(sim->FMP_CurrentGrazePdk, day <= 15 ? 1 : 3) << day;
    }
    EXPECT_EQ(sim->FMP_DaysOnPdk, 1);

    // In sequence: the next implemented paddock by number, wrapping round.
    for (int p = 1; p <= kMaxPaddocks; ++p) sim->SetImplementPaddock(p, p == 2 || p == 5 || p == 9);
    g.MP_GrazeParams_FixedTime.Sequence = true;
    sim->SetMP_GrazeParams_array(1, g);
    sim->SetMP_phase(1);
    sim->FMP_CurrentGrazePdk = 2;
    std::vector<int> visited;
    for (int k = 0; k < 4; ++k) {
        sim->reset_MPgraze = true;  // forces a move
        sim->MPgraze_FixedTime();
        visited.push_back(sim->FMP_CurrentGrazePdk);
    }
    EXPECT_EQ(visited, (std::vector<int>{5, 9, 2, 5}));
    // With no paddock to go to the mob stays.
    for (int p = 1; p <= kMaxPaddocks; ++p) sim->SetImplementPaddock(p, false);
    sim->reset_MPgraze = true;
    sim->MPgraze_FixedTime();
    EXPECT_EQ(sim->FMP_CurrentGrazePdk, 5);
}

namespace {

struct RuleCase {
    const char* what;
    std::vector<float> masses;  // paddocks 1..n; the mob is on paddock 1
    int simDay;
    bool chase, phaseChange;
    int expected;
};

class SimMassRule : public ::testing::TestWithParam<RuleCase> {};

}  // namespace

TEST_P(SimMassRule, Moves) {
    const RuleCase c = GetParam();
    auto sim = FarmWithMasses(c.masses, 2);
    sim->FMP_HoldingPdk = static_cast<int>(c.masses.size());
    TMP_GrazeParams g = sim->GetMP_GrazeParams_array(1);
    g.MP_GrazeParams_Wt.ChaseFeed = c.chase;
    sim->SetMP_GrazeParams_array(1, g);
    sim->SetMP_phase(1);
    sim->change_MP_phase = c.phaseChange;
    sim->FSimDay = c.simDay;
    ASSERT_EQ(sim->FMP_CurrentGrazePdk, 1);
    sim->SortPdkOrder();
    sim->MPgraze_Wt();
    EXPECT_EQ(sim->FMP_CurrentGrazePdk, c.expected);
    EXPECT_EQ(sim->RotationReleaseGraze[1], c.expected != 1);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SimMassRule,
    ::testing::Values(RuleCase{"day 1 never moves", {0.05f, 0.3f, 0.02f}, 1, false, false, 1},
                      RuleCase{"enough left", {0.09f, 0.3f, 0.02f}, 2, false, false, 1},
                      RuleCase{"to the heaviest", {0.08f, 0.2f, 0.14f, 0.02f}, 2, false, false, 2},
                      RuleCase{
                          "none ready: holding paddock", {0.08f, 0.13f, 0.12f, 0.02f}, 2, false, false, 4},
                      RuleCase{"chasing feed", {0.08f, 0.13f, 0.12f, 0.02f}, 2, true, false, 2},
                      RuleCase{"chasing, little left", {0.06f, 0.13f, 0.12f, 0.02f}, 2, true, false, 4},
                      RuleCase{"a phase change moves", {0.2f, 0.3f, 0.02f}, 5, false, true, 2}));

TEST(SimGrazing, RotationCuttingShutsUpAndCuts) {
    auto sim = FarmWithMasses({0.1f, 0.1575f, 0.18f, 0.157f, 0.2f}, 2);
    sim->SetToday(D(1971, 6, 1));
    ASSERT_EQ(sim->FMP_CurrentGrazePdk, 1);
    sim->FMP_CurrentGrazePdk = 5;  // the mob grazes paddock 5: it is not cut
    sim->RotationCutting();
    EXPECT_TRUE(sim->AllocateToCut[2]);
    EXPECT_FALSE(sim->RotationReleaseCut[2]);
    EXPECT_FALSE(sim->AllocateToCut[3]);  // cut at once
    EXPECT_TRUE(sim->RotationReleaseCut[3]);
    EXPECT_NEAR(sim->PdkMass(3), 0.045f, 1e-6f);
    EXPECT_FALSE(sim->AllocateToCut[4]);
    EXPECT_FALSE(sim->AllocateToCut[5]);
    EXPECT_FLOAT_EQ(sim->PdkMass(5), 0.2f);
    // After 21 days shut up it is cut whatever its mass.
    sim->CutAllocateDays[2] = 20;
    sim->RotationCutting();
    EXPECT_TRUE(sim->AllocateToCut[2]);
    sim->CutAllocateDays[2] = 21;
    sim->RotationCutting();
    EXPECT_FALSE(sim->AllocateToCut[2]);
    EXPECT_TRUE(sim->RotationReleaseCut[2]);
    EXPECT_EQ(sim->CutAllocateDays[2], 0);
    // Outside the cutting window nothing is shut up.
    sim->FMP_CutParams.ApplydtRange = true;
    sim->AllocateToCut[4] = true;
    sim->CutAllocateDays[4] = 3;
    sim->RotationCutting();
    EXPECT_FALSE(sim->AllocateToCut[4]);
    EXPECT_EQ(sim->CutAllocateDays[4], 0);
    // A listed date cuts its paddock.
    TMP_CutParams_date& dated = sim->FMP_CutParams_date;
    dated.CutDateCount = 1;
    dated.CutDate[1] = D(1971, 6, 1) + 0.4;
    dated.PdkNo_cut[1] = 4;
    sim->RotationReleaseCut[4] = false;
    sim->RotationCutting();
    EXPECT_TRUE(sim->RotationReleaseCut[4]);
    EXPECT_NEAR(sim->PdkMass(4), 0.045f, 1e-6f);
}

TEST(SimGrazing, TwoSystemsOnOnePaddockRemoveWhatTheyEat) {
    auto sim = FarmWithMasses({0.2f}, 1, 2);
    sim->SetImplementAnimalSysNo(atDairy, 2, true);
    sim->SetNoAnimals_init(atDairy, 1, 30);
    sim->SetNoAnimals_init(atDairy, 2, 20);
    TZTOptions o = sim->ZTOptions();
    o.IncludeNutrient = true;
    o.IncludeSoilWater = true;
    sim->SetZTOptions(o);
    sim->Init();
    TQXPaddock& pdk = *sim->Paddocks[1];
    const float area = pdk.Params().area;
    for (TDateTime day = D(1971, 1, 1); day <= D(1971, 1, 20); day += 1) {
        Step(*sim, day);
        ASSERT_EQ(sim->an_no_tot(), 50);
        const TQXanimal& a1 = *sim->Animals[1];
        const TQXanimal& a2 = *sim->Animals[2];
        ASSERT_FLOAT_EQ(a1.SD(), 30 / area);
        ASSERT_FLOAT_EQ(a2.SD(), 20 / area);
        ASSERT_FLOAT_EQ(pdk.SD(), 50 / area);
        const float eaten = a1.Intake().Intake_pas_ha[elC] + a2.Intake().Intake_pas_ha[elC];
        ASSERT_NEAR(pdk.AnIntake_pas(), eaten, 1e-5f * eaten + 1e-9f);
        ASSERT_GE(sim->PdkMass(1), 0);
        for (int ps = 1; ps <= 8; ++ps) ASSERT_GE(pdk.Vars().Wtot[elC][ps], 0);
    }
    // What each system eats per hectare leaves the sward per square metre: one more day, taken
    // step by step up to the grazing.
    const TDateTime day = D(1971, 1, 21);
    sim->SetToday(day);
    sim->Climate->SetToday(day);
    pdk.SetToday(day);
    sim->DoHerdDynamics();
    double eaten = 0;
    for (int s : {1, 2}) {
        TQXanimal& an = *sim->Animals[s];
        sim->SetAnimalPastureInputs(an, pdk);
        an.SetSD(sim->GetNoAnimals(atDairy, s) / area);
        an.SetSD_tot(50 / area);
        an.SetOnPdk(true);
        an.InitDay();
        an.RunOneDay();
        eaten += 1e-4 * an.Intake().Intake_pas_ha[elC];
    }
    ASSERT_GT(eaten, 0);
    const double before = sim->PdkMass(1);
    sim->GrazePaddock(pdk, *sim->Animals[1]);
    sim->GrazePaddock(pdk, *sim->Animals[2]);
    EXPECT_NEAR(before - sim->PdkMass(1), eaten, 1e-4 * eaten);
}

// Trampling grows with the density of every animal on the paddock, not with one mob's share: two
// mobs of 20 and 30 head on 10 ha trample as one of 50 head does.
TEST(SimGrazing, TwoMobsTrampleAsOneOfTheirJointSize) {
    auto farm = [](const std::vector<int>& mobs) {
        auto sim = FarmWithMasses({0.2f}, 1, 2);
        TPaddockParams pp = sim->Paddocks[1]->Params();
        pp.area = 10;
        sim->Paddocks[1]->SetParams(pp);
        for (size_t i = 0; i < mobs.size(); ++i) {
            const int s = static_cast<int>(i) + 1;
            sim->SetImplementAnimalSysNo(atDairy, s, true);
            sim->SetNoAnimals_init(atDairy, s, mobs[i]);
        }
        TZTOptions o = sim->ZTOptions();
        o.IncludeNutrient = true;
        o.IncludeSoilWater = true;
        sim->SetZTOptions(o);
        sim->Init();
        return sim;
    };
    auto twoMobs = farm({20, 30});
    auto oneMob = farm({50});
    const TQXanimal& first = *twoMobs->Animals[1];
    for (TDateTime day = D(1971, 1, 1); day <= D(1971, 1, 10); day += 1) {
        Step(*twoMobs, day);
        Step(*oneMob, day);
        ASSERT_TRUE(first.OnPdk());
        ASSERT_FLOAT_EQ(first.SD(), 2.0f);
        // 50 head on 10 ha; the first mob alone would trample distinctly less.
        const float joint = first.fn_trample(5.0f);
        ASSERT_GT(joint, first.fn_trample() * 1.2f);
        ASSERT_FLOAT_EQ(twoMobs->Paddocks[1]->Plant(1).fn_trample(), joint);
        ASSERT_FLOAT_EQ(oneMob->Paddocks[1]->Plant(1).fn_trample(), joint);
    }
}

TEST(SimGrazing, RotationByMassAndDaysGrazesThreeDaysAtATime) {
    auto sim = FarmWithMasses({0.5f}, 1);
    TSP_GrazeParams& g = sim->SP_GrazeParams();
    g.SP_GrazeOption = 4;
    g.SP_GrazeParams_RG_wt_days.days_on_pdk = 3;
    g.SP_GrazeParams_RG_wt_days.Wpas_graze = 0.135f;
    sim->SetSP_GrazeParams(g);
    sim->Init();
    const int herd = sim->SP_GrazeParams().SP_GrazeParams_RG_wt_days.NoAnimals;
    ASSERT_GT(herd, 0);
    std::vector<bool> on;
    for (TDateTime day = D(1971, 1, 1); day <= D(1971, 1, 12); day += 1) {
        Step(*sim, day);
        on.push_back(sim->AnimalsOnPdk[1]);
        if (on.back()) {
            EXPECT_EQ(sim->GetNoAnimals(atSheep, 1), herd);
        }
    }
    const std::vector<bool> pattern = {true, true,  true, false, true, true,
                                       true, false, true, true,  true, false};
    EXPECT_EQ(on, pattern);

    // A stay of no days puts no animals on the paddock instead of dividing by zero.
    g.SP_GrazeParams_RG_wt_days.days_on_pdk = 0;
    sim->SetSP_GrazeParams(g);
    EXPECT_EQ(sim->SP_GrazeParams().SP_GrazeParams_RG_wt_days.NoAnimals, 0);
}

TEST(SimGrazing, GrazingOnListedDatesOnlyWhereAnimalNumbersExist) {
    auto sim = FarmWithMasses({0.3f}, 1);
    TSP_GrazeParams& g = sim->SP_GrazeParams();
    g.SP_GrazeOption = 5;
    TSP_GrazeParams_RG_wt_date& d = g.SP_GrazeParams_RG_wt_date;
    d.GrazeDateCount = 5000;
    d.GrazeDate.fill(0);
    d.GrazeDate[2] = D(1971, 1, 3) + 0.5;
    d.GrazeDateAnNo[2] = 40;
    d.GrazeDate[4500] = D(1971, 1, 5);  // beyond the animal numbers: no grazing
    sim->SetSP_GrazeParams(g);
    sim->Init();
    std::vector<std::int64_t> animals;
    for (TDateTime day = D(1971, 1, 1); day <= D(1971, 1, 6); day += 1) {
        Step(*sim, day);
        animals.push_back(sim->an_no_tot());
        if (day == D(1971, 1, 4)) {
            EXPECT_TRUE(sim->RotationReleaseGraze[1]);  // released the day after
        }
    }
    EXPECT_EQ(animals, (std::vector<std::int64_t>{0, 0, 40, 0, 0, 0}));
}

TEST(SimGrazing, IntervalsBelowOneDayHaveNoDecisionDays) {
    for (int option : {1, 3}) {
        auto sim = FarmWithMasses({0.3f}, 1);
        TSP_GrazeParams& g = sim->SP_GrazeParams();
        g.SP_GrazeOption = option;
        g.SP_GrazeParams_VSS.vss_interval = 0;
        g.SP_GrazeParams_RG_time.Interval = 0;
        g.SP_GrazeParams_RG_time.Interval_days = true;
        sim->SetSP_GrazeParams(g);
        sim->Init();
        for (TDateTime day = D(1971, 1, 1); day <= D(1971, 1, 10); day += 1) ASSERT_NO_THROW(Step(*sim, day));
        if (option == 3) {
            EXPECT_FALSE(sim->AnimalsOnPdk[1]);
        }
    }
}

TEST(SimGrazing, RotationRunKeepsTheBooks) {
    auto sim = FarmWithMasses({0.2f, 0.15f, 0.1f, 0.05f}, 2);
    TZTOptions o = sim->ZTOptions();
    o.IncludeNutrient = true;
    o.IncludeSoilWater = true;
    sim->SetZTOptions(o);
    for (int p = 1; p <= 4; ++p) {
        TPaddockParams pp = sim->Paddocks[p]->Params();
        pp.area = 1;  // 100 sheep on a hectare move on within weeks
        sim->Paddocks[p]->SetParams(pp);
    }
    sim->FMP_HoldingPdk = 4;
    sim->Init();
    std::set<int> grazed;
    for (TDateTime day = D(1971, 1, 1); day <= D(1971, 4, 30); day += 1) {
        Step(*sim, day);
        const int cur = sim->FMP_CurrentGrazePdk;
        ASSERT_GE(cur, 1);
        ASSERT_LE(cur, 4);
        grazed.insert(cur);
        const TQXanimal& an = *sim->Animals[1];
        const float expected = an.OnPdk() ? an.Intake().Intake_pas_ha[elC] : 0.0f;
        ASSERT_NEAR(sim->Paddocks[cur]->AnIntake_pas(), expected, 1e-5f * expected + 1e-9f);
        for (int p = 1; p <= 4; ++p) ASSERT_GE(sim->PdkMass(p), 0);
    }
    EXPECT_GT(grazed.size(), 1u);
}

TEST(SimCrop, SowingOnTwentyNinthFebruaryIsSkippedInCommonYears) {
    auto sim = FarmWithMasses({0.1f}, 3);
    sim->FSP_CropParams.dy_sow = 29;
    sim->FSP_CropParams.mn_sow = 2;
    sim->Init();
    EXPECT_TRUE(sim->Paddocks[1]->CropPdk());
    std::vector<TDateTime> sown;
    int lastPhase = sim->Paddocks[1]->Plant(kCropSlotFirst).Phase();
    for (TDateTime day = D(1971, 1, 1); day <= D(1972, 3, 31); day += 1) {
        ASSERT_NO_THROW(Step(*sim, day));
        const int phase = sim->Paddocks[1]->Plant(kCropSlotFirst).Phase();
        if (lastPhase == 0 && phase != 0) sown.push_back(day);
        lastPhase = phase;
    }
    // 1971 has no 29 February, and no other day stands in for it; 1972 sows on it.
    EXPECT_EQ(sown, (std::vector<TDateTime>{D(1972, 2, 29)}));
}

TEST(SimCrop, KaleSownEachYearAndHarvestedWhenRipe) {
    auto sim = FarmWithMasses({0.1f}, 3);
    const TQXPlant sownKale(6, kPlantKindCrop);
    sim->Paddocks[1]->Plant(6).Assign(&sownKale);
    sim->Init();
    ASSERT_EQ(sim->Paddocks[1]->Plant(6).CropKind(), 2);
    std::vector<TDateTime> sown, harvested;
    int lastPhase = sim->Paddocks[1]->Plant(6).Phase();
    for (TDateTime day = D(1971, 1, 1); day <= D(1972, 4, 30); day += 1) {
        Step(*sim, day);
        const TQXPlant& kale = sim->Paddocks[1]->Plant(6);
        if (lastPhase == 0 && kale.Phase() == 1) sown.push_back(day);
        if (sim->Paddocks[1]->CropYield().Wplant[elC] > 0) harvested.push_back(day);
        EXPECT_NE(kale.Phase(), 4);  // harvested on the day it gets there
        lastPhase = kale.Phase();
    }
    EXPECT_EQ(sown, (std::vector<TDateTime>{D(1971, 3, 15), D(1972, 3, 15)}));
    ASSERT_EQ(harvested.size(), 1u);
    EXPECT_GT(harvested[0], D(1971, 3, 15));
    EXPECT_LT(harvested[0], D(1971, 12, 31));
}

TEST(SimCrop, GrazingCropsInTheRotation) {
    auto sim = FarmWithMasses({0.15f, 0.1f, 0.12f}, 2);
    for (int c = 1; c <= 2; ++c) {
        TCropGrazeParams g = sim->GetCropGrazeParams(c);
        g.ImplementGrazeCrop = true;
        g.days2graze = 30;
        sim->SetCropGrazeParams(c, g);
        const TQXPlant turnip(5, kPlantKindCrop);
        sim->Paddocks[2]->Plant(6 + c).Assign(&turnip);
    }
    sim->FMP_HoldingPdk = 3;
    sim->Init();
    TDateTime firstGrazed = 0, crop1Harvested = 0, crop2Sown = 0;
    for (TDateTime day = D(1971, 1, 1); day <= D(1972, 3, 15); day += 1) {
        const bool crop1Before = sim->crop_growing[2][1];
        Step(*sim, day);
        const bool growing1 = sim->crop_growing[2][1], growing2 = sim->crop_growing[2][2];
        const bool grazing = sim->crop_grazing[2][1] || sim->crop_grazing[2][2];
        if (grazing) {
            EXPECT_EQ(sim->FMP_CurrentGrazePdk, 2);  // the mob is on the crop
            if (firstGrazed == 0) firstGrazed = day;
        } else if (growing1 || growing2) {
            EXPECT_EQ(sim->pdk_order[30], 2);  // out of the rotation while it grows
            EXPECT_NE(sim->FMP_CurrentGrazePdk, 2);
        }
        EXPECT_EQ(sim->Paddocks[2]->CropPdk(), growing1 || growing2);
        if (crop1Before && !growing1 && crop1Harvested == 0) crop1Harvested = day;
        if (growing2 && crop2Sown == 0) crop2Sown = day;
    }
    EXPECT_EQ(firstGrazed, D(1971, 3, 15) + 29);  // the sowing day counts as the first
    EXPECT_GT(crop1Harvested, firstGrazed);
    EXPECT_EQ(crop2Sown, crop1Harvested);  // crop 2 follows crop 1 at once, not on its own date
    EXPECT_TRUE(sim->crop_growing[2][1]);  // sown again on 15 March
    EXPECT_FALSE(sim->crop_growing[2][2]);
}

TEST(SimGrazing, TwinsShareTheirMothersMilk) {
    auto sim = FarmWithMasses({0.2f}, 1);
    sim->SetManOption_stock(atSheep, 2);
    sim->SetImplementAnimalSysNo(atSheep, 3, true);
    sim->SetImplementAnimalSysNo(atSheep, 4, true);
    TDamParams d = sim->GetDamParams(atSheep, 3);
    d.NoKids = 2;
    d.Wt_end = 1000;
    sim->SetDamParams(atSheep, 3, d);
    sim->Init();
    int sucklingDays = 0;
    for (TDateTime day = D(1971, 7, 1); day <= D(1971, 8, 15); day += 1) {
        Step(*sim, day);
        const TQXanimal& dam = *sim->Animals[3];
        const TQXanimal& young = *sim->Animals[4];
        if (!sim->FKidOn[atSheep][3]) continue;
        ++sucklingDays;
        EXPECT_EQ(sim->GetNoAnimals(atSheep, 4), 200);
        EXPECT_FLOAT_EQ(dam.Vars().Milk_mx, 2 * young.Intake().Intake_milk_req);
        EXPECT_FLOAT_EQ(young.Intake().Intake_milk,
                        std::min(dam.Vars().Milk / 2, young.Intake().Intake_milk_req));
        EXPECT_FLOAT_EQ(young.SD(), 200 / sim->Paddocks[1]->Params().area);
    }
    EXPECT_EQ(sucklingDays, 32);  // from 15 July
}

namespace {

// A flock lambing on 15 July 1971 (Dalby), set stocked on one paddock (management option 1) or in a
// rotation over two (option 2): 50 ewes of a breeding flock with twins (stock option 2, ewes in
// system 3, lambs in 4), or 7 ewes of a self-replacing flock with 1.5 lambs a ewe, which make 10
// lambs, the 10.5 rounded down (stock option 4, ewes in system 13, lambs in 14); neither weaned in
// the weeks a test runs.
struct SucklingFlock {
    int manOption, stockOption;
    int dams() const { return stockOption == 2 ? 3 : 13; }
    int young() const { return dams() + 1; }
    std::unique_ptr<TQXsim> Make() const {
        auto sim = manOption == 1 ? FarmWithMasses({0.2f}, 1) : FarmWithMasses({0.2f, 0.2f}, 2);
        sim->SetManOption_stock(atSheep, stockOption);
        for (int s = 1; s <= kAnimalSystems; ++s) {
            sim->SetImplementAnimalSysNo(atSheep, s, s == dams() || s == young());
            sim->SetNoAnimals_init(atSheep, s, 0);
        }
        if (stockOption == 2) {
            sim->SetNoAnimals_init(atSheep, 3, 50);
            TDamParams d = sim->GetDamParams(atSheep, 3);
            d.NoKids = 2;
            d.Wt_end = 1000;
            sim->SetDamParams(atSheep, 3, d);
        } else {
            sim->SetNoAnimals_init(atSheep, 13, 7);
            TDamReplacementParams r = sim->GetDamReplacementParams(atSheep, 13);
            r.NoKids = 1.5f;
            r.NoMother = 7;
            r.Wt_end = 1000;
            sim->SetDamReplacementParams(atSheep, 13, r);
        }
        sim->Init();
        return sim;
    }
};

const SucklingFlock kSucklingFlocks[] = {{1, 2}, {2, 2}, {1, 4}, {2, 4}};

std::string FlockName(const SucklingFlock& f) {
    return std::string(f.stockOption == 2 ? "breeding flock" : "self-replacing flock") +
           (f.manOption == 1 ? " on one paddock" : " in a rotation");
}

// The day's step, and the stop's text ("" when the day runs through).
std::string StepStop(TQXsim& sim, TDateTime day) {
    try {
        Step(sim, day);
    } catch (const rtl::EModelError& e) {
        return e.what();
    }
    return {};
}

}  // namespace

// Lambs at foot drink their dams' milk whether their flock is set stocked or in a rotation, and
// whether it breeds its lambs or keeps them as replacements. Each day the ewes' milk is shared
// over the lambs there are (the self-replacing flock's 7 ewes feed 10 lambs, 0.7 of a ewe's milk
// a lamb); a lamb drinks its share up to its need, and its dams' most milk is that need. The lambs
// grow, by more than 2 kg over their first 30 days on this winter pasture (twins about 2.8 kg,
// lambs of 0.7 of a ewe's milk 4.3 kg); lambs that drink nothing lose weight.
TEST(SimGrazing, LambsAtFootDrinkTheirDamsMilkSetStockedAndInARotation) {
    for (const SucklingFlock& f : kSucklingFlocks) {
        SCOPED_TRACE(FlockName(f));
        auto sim = f.Make();
        const TQXanimal& dam = *sim->Animals[f.dams()];
        const TQXanimal& lamb = *sim->Animals[f.young()];
        const int ewes = f.stockOption == 2 ? 50 : 7, lambs = f.stockOption == 2 ? 100 : 10;
        const TDateTime born = D(1971, 7, 15);
        double birthWeight = 0;
        int sucklingDays = 0, drankAll = 0;
        for (TDateTime day = D(1971, 7, 1); day <= born + 30; day += 1) {
            ASSERT_EQ("", StepStop(*sim, day));
            ASSERT_EQ(day >= born, sim->YoungAtFoot(atSheep, f.dams()));
            if (day < born) continue;
            if (day == born) birthWeight = sim->BodyAfterHerd(f.young());
            ++sucklingDays;
            ASSERT_EQ(ewes, sim->GetNoAnimals(atSheep, f.dams()));
            ASSERT_EQ(lambs, sim->GetNoAnimals(atSheep, f.young()));
            const double share = static_cast<double>(dam.Vars().Milk) * ewes / lambs;
            const double need = lamb.Intake().Intake_milk_req;
            ASSERT_GT(dam.Vars().Milk, 0.5);
            EXPECT_NEAR(lamb.Intake().Intake_milk, std::min(share, need), 1e-6 * share);
            EXPECT_NEAR(dam.Vars().Milk_mx, need * lambs / ewes, 1e-6 * need);
            if (need > share) ++drankAll;
        }
        EXPECT_EQ(31, sucklingDays);
        // The lambs drank all they were handed on most days.
        EXPECT_GT(drankAll, 20);
        EXPECT_GT(birthWeight, 2);
        EXPECT_GT(lamb.Vars().W, birthWeight + 2);
    }
}

// A day on which the lambs take less milk than their dams gave stops the run, naming the lambs'
// system and their dams' and both figures: here a lamb fewer than the ewes' twins, each still
// handed half a ewe's milk. The same flock as it is runs on.
TEST(SimGrazing, ADayWhoseMilkDoesNotReachTheLambsStops) {
    for (const SucklingFlock& f : {kSucklingFlocks[0], kSucklingFlocks[1]}) {
        for (const bool lambLost : {false, true}) {
            SCOPED_TRACE(FlockName(f) + (lambLost ? ", a lamb fewer" : ""));
            auto sim = f.Make();
            for (TDateTime day = D(1971, 7, 1); day <= D(1971, 7, 16); day += 1)
                ASSERT_EQ("", StepStop(*sim, day));
            ASSERT_TRUE(sim->YoungAtFoot(atSheep, 3));
            if (lambLost) sim->SetNoAnimals(atSheep, 4, 99);
            const std::string text = StepStop(*sim, D(1971, 7, 17));
            if (!lambLost) {
                EXPECT_EQ("", text);
                continue;
            }
            const std::string lead = "Animal system 4 (sheep): young at foot took ";
            ASSERT_EQ(0u, text.rfind(lead, 0)) << text;
            const std::size_t gaveAt = text.find(" L of milk a day, of the ");
            ASSERT_NE(std::string::npos, gaveAt) << text;
            EXPECT_NE(std::string::npos, text.find(" L their dams in animal system 3 gave")) << text;
            const double took = std::strtod(text.c_str() + lead.size(), nullptr);
            const double gave =
                std::strtod(text.c_str() + gaveAt + std::strlen(" L of milk a day, of the "), nullptr);
            // 99 lambs of half a ewe's milk each, of 50 ewes' milk.
            const double ewe = sim->Animals[3]->Vars().Milk;
            EXPECT_NEAR(gave, 50 * ewe, 1e-5 * gave);
            EXPECT_NEAR(took, 99 * ewe / 2, 1e-5 * gave);
        }
    }
}

TEST(SimGrazing, VariableSetStockingDecidesEverySeventhDay) {
    auto sim = FarmWithMasses({0.3f}, 1);
    TSP_GrazeParams& g = sim->SP_GrazeParams();
    g.SP_GrazeOption = 1;
    g.SP_GrazeParams_VSS.vss_interval = 7;
    g.SP_GrazeParams_VSS.Residual_vss = 0.05f;
    sim->SetSP_GrazeParams(g);
    sim->Init();
    const float area = sim->Paddocks[1]->Params().area;
    int previous = sim->GetNoAnimals(atSheep, 1);
    int decisions = 0;
    bool emptied = false;  // a decision found nothing to eat: no density until the next one
    for (TDateTime day = D(1971, 1, 1); day <= D(1971, 3, 31); day += 1) {
        Step(*sim, day);
        const int n = sim->GetNoAnimals(atSheep, 1);
        if (sim->FSimDay % 7 != 0) {
            EXPECT_EQ(n, previous) << sim->FSimDay;
        } else {
            emptied = sim->Animals[1]->SD() == 0;
            if (n != previous) ++decisions;
        }
        EXPECT_FLOAT_EQ(sim->Animals[1]->SD(), emptied ? 0.0f : n / area) << sim->FSimDay;
        EXPECT_EQ(sim->an_no_tot(), n);
        previous = n;
    }
    EXPECT_GT(decisions, 0);
}

TEST(SimGrazing, PhaseStartForcesAMoveThatDay) {
    auto sim = FarmWithMasses({0.2f, 0.3f, 0.25f}, 2);
    for (int j : {1, 2}) {
        TMP_GrazeParams g = sim->GetMP_GrazeParams_array(j);
        g.MP_GrazeOption = 0;
        g.MP_GrazeParams_FixedTime.DaysOnPdk = 60;
        g.MP_GrazeParams_FixedTime.Sequence = true;
        sim->SetMP_GrazeParams_array(j, g);
    }
    sim->SetMP_implement_phase(2, true);  // starts 1 February
    sim->Init();
    EXPECT_EQ(sim->MP_phase(), 1);
    for (TDateTime day = D(1971, 1, 1); day <= D(1971, 2, 1); day += 1) {
        Step(*sim, day);
        EXPECT_EQ(sim->MP_phase(), day < D(1971, 2, 1) ? 1 : 2);
        EXPECT_FALSE(sim->change_MP_phase);
    }
    EXPECT_EQ(sim->FMP_DaysOnPdk, 1);  // moved on 1 February although 60 days were allowed
    EXPECT_EQ(sim->FMP_CurrentGrazePdk, 2);
}

TEST(SimGrazing, AnimalsOffPastureReturnExcretaToTheHoldingPaddock) {
    auto sim = FarmWithMasses({0.2f, 0.2f, 0.2f}, 2);
    TZTOptions o = sim->ZTOptions();
    o.IncludeNutrient = true;
    sim->SetZTOptions(o);
    sim->FMP_HoldingPdk = 3;
    TPaddockParams pp = sim->Paddocks[3]->Params();
    pp.area = 2;  // a small holding paddock: its own area sets the rate
    sim->Paddocks[3]->SetParams(pp);
    // Fed on forage only: the mob is off pasture.
    for (int m = 1; m <= 12; ++m) {
        TFeedMan_an& f = sim->FFeedMan_Mature[atSheep][m];
        f.FeedOrder = TFeedOrderArrayI{};
        f.FeedOrder[1] = fsForage;
        sim->FFeedMan_Growing[atSheep][m] = f;
    }
    sim->Init();
    Step(*sim, D(1971, 1, 1));
    const TQXanimal& an = *sim->Animals[1];
    ASSERT_FALSE(an.OnPdk());
    ASSERT_EQ(sim->FMP_CurrentGrazePdk, 1);
    EXPECT_EQ(sim->Paddocks[1]->AnIntake_pas(), 0);
    const double expected = 100 / 2.0 * 1e-4 * an.Outputs().Resp_C;
    EXPECT_NEAR(sim->Paddocks[3]->BalVars().Cresp_An_pdk_C, expected, 1e-5 * expected);
    EXPECT_EQ(sim->Paddocks[1]->BalVars().Cresp_An_pdk_C, 0);
}

TEST(SimGrazing, LeafStageRuleChasesByTheNextPaddocksMass) {
    for (bool leafRule : {false, true}) {
        auto sim = FarmWithMasses({0.05f, 0.13f, 0.02f}, 2);
        sim->FMP_HoldingPdk = 3;
        TMP_GrazeParams g = sim->GetMP_GrazeParams_array(1);
        g.MP_GrazeOption = leafRule ? 4 : 3;
        g.MP_GrazeParams_Wt.ChaseFeed = true;
        g.MP_GrazeParams_LeafStage.ChaseFeed = true;
        g.MP_GrazeParams_LeafStage.LeafStage = 3;
        sim->SetMP_GrazeParams_array(1, g);
        sim->SetMP_phase(1);
        sim->change_MP_phase = false;
        sim->FSimDay = 2;
        sim->SortPdkOrder();
        ASSERT_EQ(sim->Paddocks[2]->Vars().LeafStage[0], 0);  // restarted at the run start
        if (leafRule)
            sim->MPgraze_LeafStage();
        else
            sim->MPgraze_Wt();
        // The paddock left holds less than Wpas_crit, the next one more: only the leaf-stage rule
        // chases feed there.
        EXPECT_EQ(sim->FMP_CurrentGrazePdk, leafRule ? 2 : 3);
    }
}

TEST(SimGrazing, RotationByTimeGrazesOneDayInEachInterval) {
    auto sim = FarmWithMasses({0.3f}, 1);
    TSP_GrazeParams& g = sim->SP_GrazeParams();
    g.SP_GrazeOption = 3;
    g.SP_GrazeParams_RG_time.Interval = 3;
    g.SP_GrazeParams_RG_time.Interval_days = true;
    sim->SetSP_GrazeParams(g);
    sim->Init();
    std::vector<int> onDays, released;
    for (TDateTime day = D(1971, 1, 1); day <= D(1971, 1, 10); day += 1) {
        Step(*sim, day);
        if (sim->AnimalsOnPdk[1]) onDays.push_back(sim->FSimDay);
        if (sim->RotationReleaseGraze[1]) released.push_back(sim->FSimDay);
        EXPECT_EQ(sim->Animals[1]->SD() > 0, sim->AnimalsOnPdk[1]);
        EXPECT_EQ(sim->Animals[1]->OnPdk(), sim->AnimalsOnPdk[1]);
    }
    EXPECT_EQ(onDays, (std::vector<int>{3, 6, 9}));
    EXPECT_EQ(released, (std::vector<int>{1, 4, 7, 10}));
}

TEST(SimCrop, SowingCropOneEndsTheGrazingOfBothCrops) {
    auto sim = FarmWithMasses({0.15f, 0.1f, 0.12f}, 2);
    for (int c = 1; c <= 2; ++c) {
        TCropGrazeParams g = sim->GetCropGrazeParams(c);
        g.ImplementGrazeCrop = true;
        sim->SetCropGrazeParams(c, g);
        const TQXPlant turnip(5, kPlantKindCrop);
        sim->Paddocks[2]->Plant(6 + c).Assign(&turnip);
    }
    sim->FMP_HoldingPdk = 3;
    sim->Init();
    sim->crop_growing[2][2] = true;
    sim->crop_grazing[2][2] = true;
    sim->reset_MPgraze = false;
    sim->SetToday(D(1971, 3, 15));
    sim->CropGrazingDay();
    EXPECT_FALSE(sim->crop_grazing[2][1]);
    EXPECT_FALSE(sim->crop_grazing[2][2]);
    EXPECT_FALSE(sim->crop_growing[2][2]);
    EXPECT_TRUE(sim->crop_growing[2][1]);
    EXPECT_TRUE(sim->reset_MPgraze);
    EXPECT_EQ(sim->crop_days_since_sowing[1], 1);  // the sowing day counts
    EXPECT_TRUE(sim->Paddocks[2]->CropPdk());
    EXPECT_TRUE(sim->Paddocks[2]->GetImplement_ps()[7]);
    EXPECT_EQ(sim->PdkMass(2), 0);  // cut to nothing before sowing
}

// Rotation on the single paddock by pasture mass, with the record's defaults: the mob comes off
// below 1.1 x 0.045 kg C/m² (so a little above the destocking mass itself), returns at 0.1125,
// and grazes down to 0.036 kg C/m² (360 kg C/ha) while on.
namespace {

struct MassRotationCase {
    const char* what;
    float mass;  // shoot C at the start of the day, kg C/m²
    bool wasOn, on, released;
};

class SimMassRotation : public ::testing::TestWithParam<MassRotationCase> {};

std::unique_ptr<TQXsim> MassRotationFarm(float mass) {
    auto sim = FarmWithMasses({mass}, 1);
    TSP_GrazeParams g = sim->SP_GrazeParams();
    g.SP_GrazeOption = 2;
    sim->SetSP_GrazeParams(g);
    sim->Init();
    return sim;
}

}  // namespace

TEST_P(SimMassRotation, DecidesOnTheDaysMass) {
    const MassRotationCase c = GetParam();
    SCOPED_TRACE(c.what);
    auto sim = MassRotationFarm(c.mass);
    ASSERT_NEAR(sim->PdkMass(1), c.mass, 1e-7f);
    sim->AnimalsOnPdk[1] = c.wasOn;
    Step(*sim, D(1971, 6, 2));
    const TQXanimal& an = *sim->Animals[1];
    EXPECT_EQ(sim->AnimalsOnPdk[1], c.on);
    EXPECT_EQ(an.OnPdk(), c.on);
    EXPECT_EQ(sim->RotationReleaseGraze[1], c.released);
    // The whole mob of 100 sheep on 10 ha, or none.
    EXPECT_FLOAT_EQ(an.SD(), c.on ? 10.0f : 0.0f);
    EXPECT_NEAR(an.WPasResidual(), 360, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SimMassRotation,
    ::testing::Values(MassRotationCase{"on, above 1.1 x destock", 0.0497f, true, true, false},
                      MassRotationCase{"on, just below 1.1 x destock", 0.0493f, true, false, true},
                      MassRotationCase{"on, between destock and 1.1 x destock", 0.0470f, true, false, true},
                      MassRotationCase{"on, below destock", 0.040f, true, false, true},
                      MassRotationCase{"on, heavy", 0.3f, true, true, false},
                      MassRotationCase{"off, below restock", 0.1123f, false, false, false},
                      MassRotationCase{"off, at restock", 0.1127f, false, true, false},
                      MassRotationCase{"off, light", 0.06f, false, false, false}));

// Grazing down from a little above the residual with more sheep than the pasture can feed: the
// mob eats exactly what lies above 360 kg C/ha.
TEST(SimGrazing, RotationByMassGrazesDownToItsResidual) {
    auto sim = MassRotationFarm(0.06f);
    TPaddockParams pp = sim->Paddocks[1]->Params();
    pp.area = 0.05f;  // 2000 sheep a hectare
    sim->Paddocks[1]->SetParams(pp);
    sim->Init();
    Step(*sim, D(1971, 6, 2));
    ASSERT_TRUE(sim->AnimalsOnPdk[1]);
    const TQXanimal& an = *sim->Animals[1];
    EXPECT_FLOAT_EQ(an.SD(), 2000);
    EXPECT_NEAR(an.Intake().Intake_pas_ha[elC], 0.06 * 10000 - 360, 1e-3 * 240);
}

// A year of rotation on 8 ha: every day the mob follows the rule on the mass the day starts with.
// On five days the pasture is set where the rule must act whatever the weather grew: 0.03 kg C/m²
// (below 1.1 x destock: off) on 10 and 12 April and 13 September, 0.2 (above restock: on) on 11
// April and 12 September; so the mob goes back on at least once (11 April) and comes off at least
// twice (12 April, 13 September).
TEST(SimGrazing, RotationByMassFollowsItsRuleThroughAYear) {
    auto sim = MassRotationFarm(0.15f);
    TPaddockParams pp = sim->Paddocks[1]->Params();
    pp.area = 8;  // 12.5 sheep a hectare
    sim->Paddocks[1]->SetParams(pp);
    sim->Init();
    bool on = sim->AnimalsOnPdk[1];
    ASSERT_TRUE(on);
    const struct {
        TDateTime day;
        float mass;
    } settings[] = {{D(1971, 4, 10), 0.03f},
                    {D(1971, 4, 11), 0.2f},
                    {D(1971, 4, 12), 0.03f},
                    {D(1971, 9, 12), 0.2f},
                    {D(1971, 9, 13), 0.03f}};
    int offs = 0, ons = 0;
    for (TDateTime day = D(1971, 1, 1); day <= D(1971, 12, 31); day += 1) {
        for (const auto& s : settings)
            if (s.day == day) simtest::SetShootMass(*sim->Paddocks[1], s.mass);
        const float mass = sim->PdkMass(1);
        const bool expected = on ? !(mass < 1.1 * 0.045) : mass >= 0.1125f;
        Step(*sim, day);
        ASSERT_EQ(sim->AnimalsOnPdk[1], expected) << "day " << day - D(1971, 1, 1) << " mass " << mass;
        ASSERT_EQ(sim->RotationReleaseGraze[1], on && !expected) << "day " << day - D(1971, 1, 1);
        offs += on && !expected;
        ons += !on && expected;
        on = expected;
    }
    EXPECT_GE(offs, 2);
    EXPECT_GE(ons, 1);
}

// Grazing a grain crop (winter wheat, crop 1, on paddock 2) in the rotation, with the record's
// defaults: grazing starts above 0.135 kg C/m² in the vegetative phases and stops at 0.09, which
// harvests the crop; from phase 3 on the harvest option decides.
namespace {

struct GrainGrazeCase {
    const char* what;
    bool includeGraze;
    int harvestOption, phase;
    float mass;
    bool grazingBefore;
    bool grazing, reset, harvested;
};

class SimGrainCropGrazing : public ::testing::TestWithParam<GrainGrazeCase> {};

// A rotation of three paddocks whose paddock 2 carries wheat as crop 1, sown on 15 March 1971
// and run to the next day.
std::unique_ptr<TQXsim> GrainCropFarm(bool includeGraze, int harvestOption) {
    auto sim = FarmWithMasses({0.15f, 0.1f, 0.12f}, 2);
    TCropGrazeParams g = sim->GetCropGrazeParams(1);
    g.ImplementGrazeCrop = true;
    g.Include_graze = includeGraze;
    g.Harvest_option = harvestOption;
    sim->SetCropGrazeParams(1, g);
    sim->FMP_HoldingPdk = 3;
    sim->Init();
    Step(*sim, D(1971, 3, 15));
    Step(*sim, D(1971, 3, 16));
    return sim;
}

// Sets the crop's phase and shoot mass as the next day's decision will find them.
void SetCrop(TQXsim& sim, int phase, float mass) {
    TQXPlant& wheat = sim.Paddocks[2]->Plant(7);
    wheat.SetPhase(phase);
    wheat.VarsRef().Wshoot[elC] = mass;
    sim.Paddocks[2]->CalcPaddockVars();
}

}  // namespace

TEST_P(SimGrainCropGrazing, Decides) {
    const GrainGrazeCase c = GetParam();
    SCOPED_TRACE(c.what);
    auto sim = GrainCropFarm(c.includeGraze, c.harvestOption);
    ASSERT_TRUE(sim->crop_growing[2][1]);
    ASSERT_EQ(sim->Paddocks[2]->Plant(7).CropKind(), 0);  // grain
    SetCrop(*sim, c.phase, c.mass);
    ASSERT_NEAR(sim->PdkMass(2), c.mass, 1e-7f);
    sim->crop_grazing[2][1] = c.grazingBefore;
    sim->reset_MPgraze = false;
    sim->SetToday(D(1971, 3, 17));
    sim->CropGrazingDay();
    EXPECT_EQ(sim->crop_grazing[2][1], c.grazing);
    EXPECT_EQ(sim->reset_MPgraze, c.reset);
    EXPECT_EQ(sim->crop_growing[2][1], !c.harvested);
    EXPECT_EQ(sim->Paddocks[2]->GetImplement_ps()[7], !c.harvested);
    EXPECT_EQ(sim->Paddocks[2]->CropPdk(), !c.harvested);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SimGrainCropGrazing,
    ::testing::Values(
        GrainGrazeCase{"vegetative, above the grazing mass", true, 0, 2, 0.1360f, false, true, false, false},
        GrainGrazeCase{"vegetative, below the grazing mass", true, 0, 2, 0.1340f, false, false, false, false},
        GrainGrazeCase{"vegetative, grazed above the move-on mass", true, 0, 1, 0.0910f, true, true, false,
                       false},
        GrainGrazeCase{"vegetative, grazed to the move-on mass", true, 0, 2, 0.0890f, true, false, true,
                       true},
        GrainGrazeCase{"vegetative, grazing excluded", false, 0, 2, 0.3f, false, false, false, false},
        GrainGrazeCase{"phase 3, option 0, grazed above the move-on mass", true, 0, 3, 0.0910f, true, true,
                       false, false},
        GrainGrazeCase{"phase 3, option 0, grazed to the move-on mass", true, 0, 3, 0.0890f, true, false,
                       true, true},
        GrainGrazeCase{"phase 3, option 0, not grazed", true, 0, 3, 0.3f, false, false, true, true},
        GrainGrazeCase{"phase 3, option 1: grazing ends", true, 1, 3, 0.3f, true, false, true, false},
        GrainGrazeCase{"phase 4, option 1: harvest", true, 1, 4, 0.3f, false, false, false, true},
        GrainGrazeCase{"phase 7, option 1: no harvest", true, 1, 7, 0.3f, false, false, false, false},
        GrainGrazeCase{"phase 5, option 2: no harvest", true, 2, 5, 0.3f, false, false, false, false},
        GrainGrazeCase{"phase 6, option 2: grazing ends, harvest", true, 2, 6, 0.3f, true, false, true, true},
        GrainGrazeCase{"phase 6, option 3: no harvest", true, 3, 6, 0.3f, false, false, false, false},
        GrainGrazeCase{"phase 7, option 3: harvest", true, 3, 7, 0.3f, false, false, false, true}));

// While the mob grazes the grain crop it is on the crop's paddock and leaves 450 kg C/ha.
TEST(SimCrop, TheMobOnAGrainCropLeavesItsResidual) {
    auto sim = GrainCropFarm(true, 0);
    SetCrop(*sim, 2, 0.2f);
    Step(*sim, D(1971, 3, 17));
    ASSERT_TRUE(sim->crop_grazing[2][1]);
    EXPECT_EQ(sim->FMP_CurrentGrazePdk, 2);
    EXPECT_NEAR(sim->Animals[1]->WPasResidual(), 450, 1e-3);
}
