// The paddock's composition, slot flags, canopy layers and light sharing, its events (cut,
// fire, grazing, harvest), the recomputed totals with the forage quality, and the yearly balance.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "model/sim.h"
#include "model/testing/paddock_test_support.h"

using namespace model;
using namespace paddock_test;

namespace {

// Fixture that keeps one climate for the whole suite and builds a fresh paddock per test. The
// climate's current day is shared state that tests move with SetToday, so a test that reads the
// day's light or weather must first put the climate on its own day, not rely on what the previous
// test left. The parameterised suite below derives from it and uses the same static pointer, which
// is filled before a suite starts and cleared after it ends.
class PaddockTest : public ::testing::Test {
protected:
    // The raw static pointer takes over ownership from the unique_ptr here, and TearDownTestSuite
    // deletes it. Two years are built because the yearly balance test steps into 1 January 2002.
    static void SetUpTestSuite() { climate_ = MakeClimate(SyntheticClimate(2001, 2)).release(); }
    static void TearDownTestSuite() {
        delete climate_;
        climate_ = nullptr;
    }

    TClimate& Climate() { return *climate_; }

    // A paddock on the climate, run up to and including the given day.
    std::unique_ptr<TQXPaddock> RunTo(std::initializer_list<int> slots, TDateTime last,
                                      bool nutrients = true) {
        auto pdk = MakePaddock(Climate(), Options(true, nutrients, false), slots);
        // The days run in order from the climate's start with the last one included, since plants,
        // soil and litter carry their state from one day to the next.
        for (TDateTime d = Climate().Dates().dt_start; d <= last; d += 1) RunDay(Climate(), *pdk, d);
        return pdk;
    }

    static TClimate* climate_;
};

TClimate* PaddockTest::climate_ = nullptr;

// A day of active growth in the first year.
TDateTime Spring() {
    return rtl::EncodeDate(2001, 10, 15);
}

TEST_F(PaddockTest, NewPaddockHoldsTheDefaultSwardWithOnlySlotOneOn) {
    TQXPaddock pdk(&Climate());
    // Index 0 names the total and 1 to 8 name the slots, so a slot number indexes this list
    // directly, as in the arrays of TPaddockVars.
    EXPECT_EQ(pdk.GetSpNames(),
              (std::vector<std::string>{"Total", "*P ryegrass", "*White clover", "*C3", "*C3", "*C3",
                                        "*Winter wheat", "*Winter wheat", "*Maize"}));
    EXPECT_EQ(pdk.NoPlantSpecies(), 1);
    for (int ps = 1; ps <= kMaxSlots; ++ps) {
        EXPECT_EQ(pdk.GetImplement_ps()[ps], ps == 1) << ps;
        EXPECT_EQ(pdk.GetSpeciesUsed_ps()[ps], ps == 1) << ps;
        // The slot number fixes the kind of plant: 1 to 5 hold pastures, 6 to 8 crops.
        EXPECT_EQ(pdk.Plant(ps).PlantKind(), ps <= 5 ? kPlantKindPasture : kPlantKindCrop) << ps;
    }
    EXPECT_FALSE(pdk.CropPdk());
    EXPECT_FLOAT_EQ(pdk.NI_inhib(), 1);
    EXPECT_FLOAT_EQ(pdk.Params().area, 10);
    EXPECT_FLOAT_EQ(pdk.Params().TreeCover, 0.2f);
    EXPECT_EQ(pdk.Water().WaterType(), 2);
    EXPECT_EQ(pdk.Nutrient().NutrientType(), 2);
    // Slots are counted from 1, so 0 and 9 lie just outside the range. Plant and SetImplement_ps
    // throw there, while ActivePlant answers false, so a caller may ask it about an index it has
    // not checked.
    EXPECT_THROW(pdk.Plant(0), rtl::EArgumentError);
    EXPECT_THROW(pdk.Plant(9), rtl::EArgumentError);
    EXPECT_THROW(pdk.SetImplement_ps(true, 9), rtl::EArgumentError);
    EXPECT_FALSE(pdk.ActivePlant(0));
    EXPECT_FALSE(pdk.ActivePlant(9));
}

TEST_F(PaddockTest, TwoSlotsOnGiveTwoSpeciesAndUsedMarksStay) {
    TQXPaddock pdk(&Climate());
    pdk.SetZTOptions(Options(true, true, false));
    // Slot 1 is on from construction, so switching on slot 2 alone makes two species.
    pdk.SetImplement_ps(true, 2);
    EXPECT_EQ(pdk.NoPlantSpecies(), 2);
    Climate().SetToday(Climate().Dates().dt_start);
    pdk.Init();
    // Neither Init nor the daily run may change the count that the switches gave.
    EXPECT_EQ(pdk.NoPlantSpecies(), 2);
    for (TDateTime d = Climate().Dates().dt_start; d < Climate().Dates().dt_start + 3; d += 1) {
        RunDay(Climate(), pdk, d);
        EXPECT_EQ(pdk.NoPlantSpecies(), 2);
    }
    pdk.SetImplement_ps(false, 2);
    EXPECT_EQ(pdk.NoPlantSpecies(), 1);
    // The used mark records that the slot was on during the run, so switching it off lowers the
    // species count but leaves the mark. A new Init sets the marks of the pastures afresh.
    EXPECT_TRUE(pdk.GetSpeciesUsed_ps()[2]);
    // A crop paddock counts one species whatever is switched on.
    pdk.SetCropPdk(true);
    pdk.SetImplement_ps(true, 3);
    EXPECT_EQ(pdk.NoPlantSpecies(), 1);
    // The switch of slot 1 was never turned off. It is inactive because pasture slots do not take
    // part in a crop paddock.
    EXPECT_FALSE(pdk.ActivePlant(1));
}

TEST_F(PaddockTest, LeafStageCountsFromTheRunStartAndFromEachRestart) {
    auto pdk = MakePaddock(Climate(), Options(true, true, false), {1, 2});
    EXPECT_EQ(pdk->Plant(1).LeafStage(), 0);
    EXPECT_EQ(pdk->Plant(2).LeafStage(), 0);
    EXPECT_EQ(pdk->Plant(3).LeafStage(), 3);  // switched off: as its own start left it
    // The run begins 20 days before the spring day instead of at the climate's start, which is
    // enough growth for the leaf stage to leave zero.
    for (TDateTime d = Spring() - 20; d <= Spring(); d += 1) RunDay(Climate(), *pdk, d);
    EXPECT_GT(pdk->Vars().LeafStage[0], 0.5);
    pdk->ReSetLeafStage();
    EXPECT_EQ(pdk->Plant(1).LeafStage(), 0);
    EXPECT_EQ(pdk->Plant(2).LeafStage(), 0);
    // Vars().LeafStage[0] is a mean derived from the plants' own stages, so the paddock totals are
    // recomputed before it is compared.
    pdk->CalcPaddockVars();
    EXPECT_EQ(pdk->Vars().LeafStage[0], 0);
}

TEST_F(PaddockTest, InitSharesTheInitialSwardAmongTheSpecies) {
    auto one = MakePaddock(Climate(), Options(true, true, false), {1});
    auto two = MakePaddock(Climate(), Options(true, true, false), {1, 3});
    // The initial sward belongs to the paddock and not to the species: with two slots on, the
    // ryegrass starts with half the shoot carbon it has alone.
    EXPECT_NEAR(two->Plant(1).Vars().Wshoot[elC], one->Plant(1).Vars().Wshoot[elC] / 2, 1e-7);
    EXPECT_NEAR(two->Vars().fWtot[1] + two->Vars().fWtot[3], 1, 1e-6);
    // The used marks of the pastures follow the switches at the run start.
    EXPECT_FALSE(two->GetSpeciesUsed_ps()[2]);
    EXPECT_TRUE(two->GetSpeciesUsed_ps()[3]);
}

// A live leaf area and the number of canopy layers it should give.
struct LayerCase {
    Single lai;
    int layers;
};

class CanopyLayers : public PaddockTest, public ::testing::WithParamInterface<LayerCase> {};

TEST_P(CanopyLayers, TotalLiveLeafAreaSetsTheLayerCount) {
    auto pdk = MakePaddock(Climate(), Options(true, true, false), {1});
    Climate().SetToday(Spring());
    // The leaf area is written straight into the plant, so the two calls below must rebuild the
    // canopy from it: ResetCanopyVars first, then CalcLIstuff, which sets the layers.
    pdk->Plant(1).VarsRef().LAI_live = GetParam().lai;
    pdk->ResetCanopyVars();
    pdk->CalcLIstuff();
    EXPECT_EQ(pdk->Plant(1).LCanopyEnd(), GetParam().layers);
    EXPECT_EQ(pdk->Plant(1).LCanopyStart(), 1);  // the only species is the tallest
}

INSTANTIATE_TEST_SUITE_P(Paddock, CanopyLayers,
                         ::testing::Values(LayerCase{0.04f, 1}, LayerCase{0, 1}, LayerCase{1.0f, 10},
                                           LayerCase{3.26f, 33}, LayerCase{12.3f, 100}));

TEST_F(PaddockTest, ACropOutsideItsGrowingPhasesInterceptsNothing) {
    // Phase 3 is the control: the same crop with the same leaf area does intercept light there, so
    // the zeros in phases 1 and 7 come from the phase alone.
    for (int phase : {1, 3, 7}) {
        auto pdk = std::make_unique<TQXPaddock>(&Climate());
        pdk->SetZTOptions(Options(true, true, false));
        pdk->SetCropPdk(true);
        pdk->SetImplement_ps(true, kCropSlotFirst);
        Climate().SetToday(Climate().Dates().dt_start);
        pdk->Init();
        Climate().SetToday(Spring());
        pdk->Plant(kCropSlotFirst).SetPhase(phase);
        // Without leaf area the crop would intercept nothing in any phase and the test would prove
        // nothing, so it is given a leaf area of 2 after the phase is set.
        pdk->Plant(kCropSlotFirst).VarsRef().LAI_live = 2;
        pdk->ResetCanopyVars();
        pdk->CalcLIstuff();
        const TPaddockVars& v = pdk->Vars();
        SCOPED_TRACE(phase);
        if (phase == 3) {
            EXPECT_GT(v.LI_live[0], 0);
            EXPECT_GT(v.LI_tot_frac, 0);
            continue;
        }
        EXPECT_EQ(v.LI_live[0], 0);
        EXPECT_EQ(v.LI_live_frac[0], 0);
        // The height is zero too, so a crop outside its growing phases takes no place in the
        // canopy.
        EXPECT_EQ(v.hsp[0], 0);
        EXPECT_EQ(v.LI_dead, 0);
        EXPECT_EQ(v.LI_sheath, 0);
        EXPECT_EQ(v.LI_tot, 0);
        EXPECT_EQ(v.LI_tot_frac, 0);
    }
}

TEST_F(PaddockTest, TreeCoverTakesItsShareOfTheLightAboveTheSward) {
    auto open = MakePaddock(Climate(), Options(true, true, false), {1});
    auto treed = std::make_unique<TQXPaddock>(&Climate());
    treed->SetZTOptions(Options(true, true, false));
    // Only the tree switch differs from the open paddock. The tree cover stays at its default of
    // 0.2, so 1 - 0.2 = 0.8 of the light passes through to the sward.
    TPaddockParams p = treed->Params();
    p.ImplementTree = true;
    treed->SetParams(p);
    Climate().SetToday(Climate().Dates().dt_start);
    treed->Init();

    // No day has been run on either paddock, so both swards still hold their initial state and the
    // tree is the only cause of a difference in light. The climate moves first, because the
    // paddocks take the day's light from it.
    Climate().SetToday(Spring());
    open->SetToday(Spring());
    treed->SetToday(Spring());
    // The full light above the trees, and the base of the fractions below even for the sward under
    // them.
    const Single light = Climate().GetJsPPF() + Climate().GetJdPPF();
    EXPECT_NEAR(treed->Plant(1).Env().Jd[0], 0.8f * Climate().GetJdPPF(), 1e-3);
    EXPECT_NEAR(open->Plant(1).Env().Jd[0], Climate().GetJdPPF(), 1e-3);
    // The sward intercepts 80 % of what it would in the open, still counted against full light.
    EXPECT_NEAR(treed->Vars().LI_live[1], 0.8 * open->Vars().LI_live[1], 1e-4 * light);
    EXPECT_NEAR(treed->Vars().LI_live_frac[1], treed->Vars().LI_live[1] / light, 1e-6);
    EXPECT_LE(treed->Vars().LI_tot, 0.8 * light);
    // The tree's intercepted fraction is simply its cover, whatever the sward below it does.
    EXPECT_FLOAT_EQ(treed->Tree().CanopyParams().LI_live_frac, 0.2f);
}

TEST_F(PaddockTest, TheTallestSpeciesFillsTheCanopyFromTheTop) {
    auto pdk = RunTo({1, 2}, Spring());
    const TPaddockVars& v = pdk->Vars();
    // Which species is taller depends on the run, so it is looked up; 3 - tall then gives the
    // other slot, 2 for 1 and 1 for 2.
    const int tall = v.hsp[1] >= v.hsp[2] ? 1 : 2, short_ = 3 - tall;
    EXPECT_EQ(pdk->Plant(tall).LCanopyStart(), 1);
    EXPECT_GE(pdk->Plant(short_).LCanopyStart(), 1);
    // The species share the bottom layer of the canopy. A shorter one differs only in starting
    // further down.
    EXPECT_EQ(pdk->Plant(1).LCanopyEnd(), pdk->Plant(2).LCanopyEnd());
    // Index 0 of the heights is the tallest species, not a sum as it is for the masses and the
    // light.
    EXPECT_FLOAT_EQ(v.hsp[0], std::max(v.hsp[1], v.hsp[2]));
    EXPECT_NEAR(v.LI_live[0], v.LI_live[1] + v.LI_live[2], 1e-3);
    // Each plant's light in the canopy: full direct light at the top, less below.
    const TPlant_env& e = pdk->Plant(1).Env();
    EXPECT_FLOAT_EQ(e.phi_s[0], 1);
    EXPECT_LE(e.Jd[pdk->Plant(1).LCanopyEnd()], e.Jd[0]);
}

// Leaf area packed into few canopy layers (a sparse canopy's floor LAI_mn of 20 spread over the
// layers its live leaf area makes, or an extinction coefficient k_light of 10) made a layer take
// more light than reached it: the light below it negative, the plants' share of the light above 1,
// and transpiration and evaporation of down to -8 mm a day. A layer takes at most what reaches it,
// shared among its plants by their absorption.
TEST_F(PaddockTest, NoCanopyLayerTakesMoreLightThanReachesIt) {
    struct Case {
        const char* what;
        Single LAI_mn, k_light;
        std::initializer_list<int> slots;
    };
    // By the canopy rule worked through in the last test, k_light times leaf area in the single
    // layer is 0.5 * 20 = 10, then 10 * 0.5 = 5, and for two species 10 * (0.5 * 20) = 100 each.
    // Anything above 1 asks for more light than there is, so the limit acts in all three cases.
    const Case cases[] = {
        {"a floor of 20", 20, 0.5f, {1}},
        {"an extinction of 10", 0.5f, 10, {1}},
        {"both, on two species", 20, 10, {1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto pdk = RunTo(c.slots, Spring());
        for (int ps : c.slots) {
            TPlantParams p = pdk->Plant(ps).Params();
            p.LAI_mn = c.LAI_mn;
            p.k_light = c.k_light;
            pdk->Plant(ps).SetParams(p);
            pdk->Plant(ps).VarsRef().LAI_live = 0.05f;  // a grazed sward: one canopy layer
        }
        pdk->ResetCanopyVars();
        pdk->CalcLIstuff();
        const TPaddockVars& v = pdk->Vars();
        // One term is widened to double before the addition, so the sum is not rounded to Single
        // and the tight bounds below compare against the exact light.
        const double light = static_cast<double>(Climate().GetJsPPF()) + Climate().GetJdPPF();
        double taken = 0;
        for (int ps : c.slots) {
            const TPlant_env& e = pdk->Plant(ps).Env();
            // The whole arrays are checked, including index 0 and the entries past the canopy's
            // last layer, so no negative value may be left there either.
            for (int layer = 0; layer <= kCanopyLayersMax; ++layer) {
                EXPECT_GE(e.phi_s[layer], 0) << ps << " layer " << layer;
                EXPECT_GE(e.Jd[layer], 0) << ps << " layer " << layer;
            }
            EXPECT_LE(v.LI_live_frac[ps], 1) << ps;
            taken += v.LI_live[ps];
        }
        // The one layer takes all the light; none is left for the dead material.
        EXPECT_NEAR(taken, light, 1e-6 * light);
        EXPECT_NEAR(v.LI_dead, 0, 1e-6 * light);
        EXPECT_LE(v.LI_tot_frac, 1);
    }
}

// Dense dead material (k_dead at 10) takes all the light the live leaves leave: the canopy's
// parts then sum to the light only in exact arithmetic, and rounded they passed it by a unit in
// the last place on some days, which gave a negative evaporation. The canopy's share of the light
// is at most 1.
TEST_F(PaddockTest, TheCanopyTakesNoMoreThanTheLight) {
    auto pdk = RunTo({1, 2}, Spring());
    TPaddockParams p = pdk->Params();
    p.k_dead = 10;
    pdk->SetParams(p);
    int days = 0;
    // The days are only set up, not run, so the sward meets two years of different light values.
    // Rounding depends on those values, and a single day might not show it.
    for (TDateTime d = Climate().Dates().dt_start; d <= Climate().Dates().dt_end; d += 1) {
        Climate().SetToday(d);
        pdk->SetToday(d);
        EXPECT_LE(pdk->Vars().LI_tot_frac, 1) << "day " << d;
        // The comparison with exactly 1 is deliberate. It counts the days on which the share sits
        // on its upper bound, and the check after the loop fails if the loop never got there.
        days += pdk->Vars().LI_tot_frac == 1;
    }
    EXPECT_GT(days, 0);  // the bound is reached
}

TEST_F(PaddockTest, CutAboveTheShootRemovesNothing) {
    auto pdk = RunTo({1, 2}, Spring());
    // This must be a copy. Vars() returns a reference to the paddock's own record, which Cut
    // recomputes, so a reference would compare the new state with itself.
    const TPaddockVars before = pdk->Vars();
    // The second argument is the shoot carbon to leave standing. Here it is 1 % more than there
    // is, so the cut must not turn into growth or a negative yield.
    pdk->Cut(false, before.Wtot[elC][0] * 1.01f);
    EXPECT_EQ(pdk->CutYield()[elC], 0);
    EXPECT_EQ(pdk->CutYield()[elN], 0);
    EXPECT_FLOAT_EQ(pdk->Vars().Wtot[elC][0], before.Wtot[elC][0]);
}

TEST_F(PaddockTest, TwoSpeciesCutLeavesEachAtItsShareOfTheResidual) {
    auto pdk = RunTo({1, 2}, Spring());
    const TPaddockVars before = pdk->Vars();
    // Both species need a real share of the sward, or the split of the residual between them would
    // hardly be tested.
    ASSERT_GT(before.fWtot[1], 0.05);
    ASSERT_GT(before.fWtot[2], 0.05);
    const Single R = 0.5f * before.Wtot[elC][0];
    pdk->Cut(false, R);
    const TPaddockVars& after = pdk->Vars();
    // The residual is split by the shares before the cut, so here both species lose half and the
    // composition stays the same. With 60 % and 40 % of a shoot of 0.2, a residual of 0.1 leaves
    // 0.06 and 0.04.
    for (int ps : {1, 2}) EXPECT_NEAR(after.Wtot[elC][ps], R * before.fWtot[ps], 1e-6) << ps;
    // The yield is exactly what left the shoot, in carbon and in nitrogen, so a cut neither makes
    // nor loses material.
    EXPECT_NEAR(pdk->CutYield()[elC], before.Wtot[elC][0] - after.Wtot[elC][0], 1e-6);
    EXPECT_NEAR(pdk->CutYield()[elN], before.Wtot[elN][0] - after.Wtot[elN][0], 1e-7);
    EXPECT_GT(pdk->CutYield()[elN], 0);
}

TEST_F(PaddockTest, ReturnedCutGoesToTheLitter) {
    auto pdk = RunTo({1, 2}, Spring());
    const Single shoot = pdk->Vars().Wtot[elC][0];
    const TElArrayS litter = pdk->Nutrient().Vars().WLitter;
    // With true the cut material stays on the paddock: nothing counts as yield, and the litter
    // grows by the carbon that the shoot loses.
    pdk->Cut(true, 0.4f * shoot);
    EXPECT_EQ(pdk->CutYield()[elC], 0);
    EXPECT_EQ(pdk->CutYield()[elN], 0);
    const Single removed = shoot - pdk->Vars().Wtot[elC][0];
    EXPECT_GT(removed, 0);
    EXPECT_NEAR(pdk->Nutrient().Vars().WLitter[elC] - litter[elC], removed, 1e-6);
    EXPECT_GT(pdk->Nutrient().Vars().WLitter[elN], litter[elN]);
}

TEST_F(PaddockTest, FireOfEverythingBurnsTheShootButNoLitter) {
    auto pdk = RunTo({1, 2}, Spring());
    const TElArrayS shoot{pdk->Vars().Wtot[elC][0], pdk->Vars().Wtot[elN][0]};
    const TElArrayS litter = pdk->Nutrient().Vars().WLitter;
    const Single inert = pdk->Nutrient().Vars().WOrg[Inert][elC][1];
    TFireParams fire;
    // eps_fire is the burnt share of the shoot, and the litter burns by its complement, 1 -
    // eps_fire. At 1 the shoot goes completely and the litter is left untouched.
    fire.eps_fire = 1;
    pdk->Burn(fire);
    EXPECT_NEAR(pdk->Vars().Wtot[elC][0], 0, 1e-7);
    EXPECT_FLOAT_EQ(pdk->Nutrient().Vars().WLitter[elC], litter[elC]);
    const TPaddockBalVars& b = pdk->BalVars();
    EXPECT_NEAR(b.Fire_COx, fire.be_COx * shoot[elC], 1e-6);
    EXPECT_NEAR(b.Fire_CH4, fire.be_CH4 * shoot[elC], 1e-8);
    EXPECT_NEAR(b.Fire_N2O, fire.be_N2O * shoot[elN], 1e-8);
    // Ash is the burnt carbon that goes up neither as COx nor as CH4. Its share gam_ash enters the
    // inert pool of the top soil layer.
    const double ash = (1 - fire.be_COx - fire.be_CH4) * shoot[elC] * fire.gam_ash;
    EXPECT_NEAR(pdk->Nutrient().Vars().WOrg[Inert][elC][1] - inert, ash, 1e-7);
}

TEST_F(PaddockTest, PartialFireBurnsShootAndLitterAndEmissionsReset) {
    auto pdk = RunTo({1}, Spring());
    const Single shoot = pdk->Vars().Wtot[elC][0];
    const Single litter = pdk->Nutrient().Vars().WLitter[elC];
    TFireParams fire;  // 95 % of the shoot
    pdk->Burn(fire);
    EXPECT_NEAR(pdk->Vars().Wtot[elC][0], 0.05f * shoot, 1e-6);
    EXPECT_NEAR(pdk->Nutrient().Vars().WLitter[elC], 0.95f * litter, 1e-6);
    // The litter burns by 1 - 0.95 = 0.05, so it keeps 95 % of its carbon while the shoot keeps 5
    // %.
    const Single burnt = 0.95f * shoot + 0.05f * litter;
    // The burnt share comes in a second time here, on top of the amount burnt.
    EXPECT_NEAR(pdk->BalVars().Fire_COx, 0.95 * fire.be_COx * burnt, 1e-6);
    // Emissions belong to a single day: setting up the next one clears them without a day having
    // to be run.
    Climate().SetToday(Spring() + 1);
    pdk->SetToday(Spring() + 1);
    EXPECT_EQ(pdk->BalVars().Fire_COx, 0);
    EXPECT_EQ(pdk->BalVars().Fire_N2O, 0);
}

TEST_F(PaddockTest, GrazingRemovesTheIntakeOfEachSlot) {
    auto pdk = RunTo({1, 2}, Spring());
    const TPaddockVars before = pdk->Vars();
    // The braces zero the intakes, so tissues not named below are not grazed. The amounts that
    // follow are fractions of what the plant holds and cannot exceed it.
    TPlantGrazeArray intake{};
    intake[1].Intake_live_leaf[elC] = 0.1f * pdk->Plant(1).Vars().Wleaf_live[elC];
    intake[2].Intake_dead_sheath[elC] = 0.5f * pdk->Plant(2).Vars().Wsheath_dead[elC];
    intake[3].Intake_live_leaf[elC] = 1;  // switched off: not grazed
    pdk->Graze(intake);
    EXPECT_NEAR(pdk->Vars().Wtot[elC][1], before.Wtot[elC][1] - intake[1].Intake_live_leaf[elC], 1e-6);
    EXPECT_NEAR(pdk->Vars().Wtot[elC][2], before.Wtot[elC][2] - intake[2].Intake_dead_sheath[elC], 1e-6);
    // Slot 3 is off, so the intake of 1 asked from it is ignored and its mass stays at zero
    // instead of going negative.
    EXPECT_EQ(pdk->Vars().Wtot[elC][3], 0);
}

TEST_F(PaddockTest, ForageQualityOfTissuesWithoutNitrogenAndWithTooMuch) {
    auto pdk = RunTo({1}, Spring());
    // A writable reference to the plant's own state: the edits below act at once, and
    // CalcPaddockVars then derives the quality from them.
    TPlantVars& pv = pdk->Plant(1).VarsRef();
    const TPlantParams& par = pdk->Plant(1).Params();
    pv.Wleaf_live[elN] = 0;                       // no protein
    pv.Wsheath_live[elN] = pv.Wsheath_live[elC];  // protein fraction 2.8: the fibre floor
    pdk->CalcPaddockVars();
    const TPaddockVars& v = pdk->Vars();
    EXPECT_EQ(v.fP_leaf_live[1], 0);
    EXPECT_FLOAT_EQ(v.fS_leaf_live[1], par.fS_live);
    // Fibre is what protein and fS leave, but at least 0.05. The leaf has no protein, so it gets 1
    // - fS. In the sheath nitrogen equals carbon, protein comes to 6.25 / 2.2222222 = 2.81,
    // nothing is left, and fS drops to 0 and the fibre to its floor.
    EXPECT_FLOAT_EQ(v.fF_leaf_live[1], std::max(0.05f, 1 - par.fS_live));
    EXPECT_FLOAT_EQ(v.fF_sheath_live[1], 0.05f);
    EXPECT_EQ(v.fS_sheath_live[1], 0);
    EXPECT_NEAR(v.fP_sheath_live[1], 6.25 / 2.2222222, 1e-5);
    // The dead tissues keep their own fractions.
    EXPECT_FLOAT_EQ(v.fS_leaf_dead[1],
                    v.fP_leaf_dead[1] <= 0.95f - par.fS_dead ? par.fS_dead : v.fS_leaf_dead[1]);
    // Digestibility of the live shoot from its tissues.
    const double live = static_cast<double>(pv.Wleaf_live[elC]) + pv.Wsheath_live[elC];
    // A mean of leaf and sheath weighted by their carbon. The protein term of the leaf and the fS
    // term of the sheath are left out because those fractions are zero here.
    const double expect =
        ((v.fF_leaf_live[1] * pv.digF_live + v.fS_leaf_live[1] * par.digS) * pv.Wleaf_live[elC] +
         (v.fF_sheath_live[1] * pv.digF_live + v.fP_sheath_live[1] * par.digP) * pv.Wsheath_live[elC]) /
        live;
    EXPECT_NEAR(v.Dig_live[1], expect, 1e-5);
    EXPECT_NEAR(v.Dig_live[0], v.Dig_live[1], 1e-6);
    EXPECT_NEAR(v.Dig_tot[0], v.Dig_live[0] * v.fWlive[0] + v.Dig_dead[0] * v.fWdead[0], 1e-6);
}

TEST_F(PaddockTest, MeansOverAJustSownCropAreZero) {
    auto pdk = std::make_unique<TQXPaddock>(&Climate());
    pdk->SetZTOptions(Options(true, true, false));
    pdk->SetCropPdk(true);
    pdk->SetImplement_ps(true, kCropSlotFirst);
    Climate().SetToday(Climate().Dates().dt_start);
    pdk->Init();
    // Sowing without a day of growth leaves no shoot, so the weights of the paddock's means add up
    // to zero. The means must then be 0 and not the result of dividing zero by zero.
    pdk->Plant(kCropSlotFirst).DoSowing();
    pdk->CalcPaddockVars();
    const TPaddockVars& v = pdk->Vars();
    for (Single x :
         {v.LeafStage[0], v.GLF_water[0], v.gam_dead[0], v.fNu_shoot_live[elN][0],
          v.fNu_shoot_live_opt[elN][0], v.GLF_nu[elN][0], v.fNu_shoot_dead[elN][0], v.fNu_root[elN][0],
          v.Dig_live[0], v.Dig_dead[0], v.Dig_tot[0], v.fWtot[kCropSlotFirst], v.fWlive[0]}) {
        // A NaN is not equal to 0, so this also catches an unguarded division.
        EXPECT_EQ(x, 0);
    }
    // The empty crop runs a day without faults.
    EXPECT_NO_THROW(RunDay(Climate(), *pdk, Climate().Dates().dt_start));
    EXPECT_TRUE(std::isfinite(pdk->Vars().Dig_tot[0]));
}

TEST_F(PaddockTest, HarvestTakesTheGrainOfTheActiveCrop) {
    auto pdk = std::make_unique<TQXPaddock>(&Climate());
    pdk->SetZTOptions(Options(true, true, false));
    pdk->SetCropPdk(true);
    pdk->SetImplement_ps(true, 7);
    Climate().SetToday(Climate().Dates().dt_start);
    pdk->Init();
    // One day is run first, after which the paddock names slot 7 as its current crop, the one that
    // Harvest acts on.
    RunDay(Climate(), *pdk, Climate().Dates().dt_start);
    EXPECT_EQ(pdk->CurrentCropPlantID(), 7);
    TPlantVars& pv = pdk->Plant(7).VarsRef();
    pv.Wgrain[elC] = 0.05f;
    pv.Wgrain[elN] = 0.001f;
    // The grain was written directly into the plant, so its derived values are brought up to date
    // before the harvest uses them.
    pdk->Plant(7).CalcPlantVars();
    pdk->Harvest(0);
    EXPECT_FLOAT_EQ(pdk->CropYield().Wgrain[elC], 0.05f);
    EXPECT_FLOAT_EQ(pdk->CropYield().Wgrain[elN], 0.001f);
    EXPECT_EQ(pdk->Vars().Wgrain[elC][0], 0);
    // The harvest ends the crop: besides taking the grain it sets the plant back to phase 0.
    EXPECT_EQ(pdk->Plant(7).Phase(), 0);
}

TEST_F(PaddockTest, AnimalsOnThePaddockAddTheirRespirationForTheDay) {
    auto pdk = RunTo({1}, Spring());
    TNuAnimalInputs a{};
    a.an_ha = 20;
    a.anResp_C = 2;
    a.anResp_CO2 = 7;
    a.anResp_CH4 = 0.05f;
    pdk->SetAnimalInputs(a);
    // Two calls on the same day must add up, not overwrite each other. 20 animals per hectare are
    // 20e-4 per square metre, so the carbon is 2 * 20e-4 * 2 = 0.008.
    pdk->SetAnimalInputs(a);
    EXPECT_NEAR(pdk->BalVars().Cresp_An_pdk_C, 2 * 20e-4 * 2, 1e-7);
    EXPECT_NEAR(pdk->BalVars().Cresp_An_pdk_CO2, 2 * 20e-4 * 7, 1e-7);
    EXPECT_NEAR(pdk->BalVars().Cresp_An_pdk_CH4, 2 * 20e-4 * 0.05, 1e-8);
    pdk->RunOneDay();
    // The day's net carbon is the plants' gain less the respiration of the soil and of the
    // animals.
    EXPECT_NEAR(pdk->BalVars().Cnet,
                pdk->Vars().Pn_day[0] - pdk->Nutrient().Vars().Cresp_tot - pdk->BalVars().Cresp_An_pdk_C,
                1e-7);
    pdk->SetToday(Spring() + 1);
    EXPECT_EQ(pdk->BalVars().Cresp_An_pdk_C, 0);
}

TEST_F(PaddockTest, YearlyBalanceIsSetOn31DecemberAndKeptOtherwise) {
    auto pdk = RunTo({1, 2}, rtl::EncodeDate(2001, 12, 30));
    EXPECT_EQ(pdk->BalVars().W_end[elC], 0);
    EXPECT_EQ(pdk->BalVars().Balance[elC], 0);
    RunDay(Climate(), *pdk, rtl::EncodeDate(2001, 12, 31));
    // Copied because the set-up of 1 January starts a new balance in the same record.
    const TPaddockBalVars year = pdk->BalVars();
    EXPECT_GT(year.W_end[elC], 0);
    // A balance near zero means that the year's inputs, outputs and change in stock agree, for
    // carbon and for nitrogen.
    EXPECT_NEAR(year.Balance[elC], 0, 1e-5);
    EXPECT_NEAR(year.Balance[elN], 0, 1e-6);
    // The new year starts from the old year's end.
    Climate().SetToday(rtl::EncodeDate(2002, 1, 1));
    pdk->SetToday(rtl::EncodeDate(2002, 1, 1));
    EXPECT_NEAR(pdk->BalVars().W_start[elC], year.W_end[elC], 1e-5);
    EXPECT_EQ(pdk->BalVars().W_end[elC], 0);
    EXPECT_EQ(pdk->BalVars().TotInputs_plant[elC], 0);
}

TEST_F(PaddockTest, RunStartingWithinTheYearBalancesThatYear) {
    // The run starts in mid-year, so the opening stock has to be taken on its first day and not on
    // 1 January, or the balance on 31 December could not close.
    const TDateTime start = rtl::EncodeDate(2001, 7, 1);
    auto pdk = MakePaddock(Climate(), Options(true, true, true), {1, 2});
    for (TDateTime d = start; d <= rtl::EncodeDate(2001, 12, 31); d += 1) RunDay(Climate(), *pdk, d);
    const TPaddockBalVars& b = pdk->BalVars();
    EXPECT_GT(b.W_start[elC], 0);
    EXPECT_NEAR(b.Balance[elC], 0, 1e-5);
    EXPECT_NEAR(b.Balance[elN], 0, 1e-6);
}

TEST_F(PaddockTest, SoilCarbonChangeOfTheDay) {
    auto pdk = RunTo({1}, Spring());
    const TNuVars before = pdk->Nutrient().Vars();
    RunDay(Climate(), *pdk, Spring() + 1);
    const TNuVars& after = pdk->Nutrient().Vars();
    const TPaddockBalVars& b = pdk->BalVars();
    // The daily change is the difference between the stocks at the end of two successive days, for
    // the total and for each pool. The inert pool must not move at all on a day without fire,
    // hence the exact zero.
    EXPECT_NEAR(b.dWOrgC_Tot, after.WOrg_Tot[elC] - before.WOrg_Tot[elC], 1e-5);
    EXPECT_NEAR(b.dWOrgC_pool_Tot[Fast], after.WOrg_pool_Tot[Fast][elC] - before.WOrg_pool_Tot[Fast][elC],
                1e-5);
    EXPECT_NEAR(b.dWOrgC_pool_Tot[Slow], after.WOrg_pool_Tot[Slow][elC] - before.WOrg_pool_Tot[Slow][elC],
                1e-5);
    EXPECT_EQ(b.dWOrgC_pool_Tot[Inert], 0);
}

TEST_F(PaddockTest, TotalsAreSumsAndMeansOfTheActiveSlots) {
    auto pdk = RunTo({1, 2}, Spring());
    const TPaddockVars& v = pdk->Vars();
    for (int el : {elC, elN}) EXPECT_NEAR(v.Wtot[el][0], v.Wtot[el][1] + v.Wtot[el][2], 1e-6);
    EXPECT_NEAR(v.LAI_tot[0], v.LAI_live[0] + v.LAI_dead[0], 1e-5);
    // The mean leaf stage is weighted by live shoot carbon: stages 1 and 2 with live masses 3 and
    // 1 give (3 + 2) / 4 = 1.25, not 1.5.
    const double leafStage =
        (static_cast<double>(v.LeafStage[1]) * v.Wlive[elC][1] + v.LeafStage[2] * v.Wlive[elC][2]) /
        v.Wlive[elC][0];
    EXPECT_NEAR(v.LeafStage[0], leafStage, 1e-4);
    // Concentrations are weighted by the species' shares of the shoot, which gives the nitrogen of
    // the mixed shoot.
    EXPECT_NEAR(v.fNu_shoot[elN][0], v.fWtot[1] * v.fNu_shoot[elN][1] + v.fWtot[2] * v.fNu_shoot[elN][2],
                1e-6);
    EXPECT_NEAR(v.LAI_sheath,
                (pdk->Plant(1).Vars().Wsheath[elC] + pdk->Plant(2).Vars().Wsheath[elC]) * 22.222222, 1e-4);
    EXPECT_FLOAT_EQ(v.RootDepth, std::max(pdk->Plant(1).Vars().Wr_depth, pdk->Plant(2).Vars().Wr_depth));
    EXPECT_GE(v.RootDepth_zh, v.RootDepth);
    EXPECT_FLOAT_EQ(v.WaterProfile, pdk->Water().Vars().TotalSoilWater);
    EXPECT_FLOAT_EQ(v.WaterTopLayer, pdk->Water().Vars().th[1]);
    // The root zone reaches down to the deepest root of the active plants, so one deep species
    // sets it for the paddock.
    EXPECT_FLOAT_EQ(v.WaterRootZone, pdk->Water().fnWater2Depth(v.RootDepth));
    EXPECT_EQ(v.Wtot[elC][3], 0);
    // The light of the day set-up is gone after the recomputation; the heights stay.
    EXPECT_EQ(v.LI_tot, 0);
    EXPECT_GT(v.hsp[0], 0);
}

TEST_F(PaddockTest, AssignCopiesTheWholePaddock) {
    auto a = RunTo({1, 2}, Spring());
    // The target starts as a default paddock with only slot 1 on, so the second species, the soil
    // water and the litter can only come from Assign.
    TQXPaddock b(&Climate());
    b.Assign(a.get());
    EXPECT_EQ(b.NoPlantSpecies(), 2);
    EXPECT_EQ(b.GetImplement_ps(), a->GetImplement_ps());
    EXPECT_FLOAT_EQ(b.Vars().Wtot[elC][0], a->Vars().Wtot[elC][0]);
    EXPECT_FLOAT_EQ(b.Plant(2).Vars().Wroot[elC], a->Plant(2).Vars().Wroot[elC]);
    EXPECT_FLOAT_EQ(b.Water().Vars().TotalSoilWater, a->Water().Vars().TotalSoilWater);
    EXPECT_FLOAT_EQ(b.Nutrient().Vars().WLitter[elC], a->Nutrient().Vars().WLitter[elC]);
    // Both run on identically.
    RunDay(Climate(), *a, Spring() + 1);
    // Running one more day on each also tests state that the comparisons above do not reach: a
    // part left uncopied, or still shared by the two, could make them drift apart.
    RunDay(Climate(), b, Spring() + 1);
    EXPECT_FLOAT_EQ(b.Vars().Wtot[elC][0], a->Vars().Wtot[elC][0]);
}

TEST_F(PaddockTest, HandOversOfTheDay) {
    auto pdk = MakePaddock(Climate(), Options(true, true, false), {1, 3});
    TPaddockParams pp = pdk->Params();
    pp.ImplementTree = true;
    pdk->SetParams(pp);
    // The file reader sets a slot's species through the plant's Assign; the slot keeps the climate.
    const TQXPlant kikuyu(13, kPlantKindPasture);
    // The species is changed before Init, so that the run starts with it. Slot 3 now holds a C4
    // grass beside the C3 ryegrass, which tells the two transpiration values below apart.
    pdk->Plant(3).Assign(&kikuyu);
    EXPECT_EQ(pdk->GetSpNames()[3], "*Kikuyu");
    Climate().SetToday(Climate().Dates().dt_start);
    pdk->Init();
    EXPECT_EQ(pdk->Plant(3).Climate, &Climate());

    const TDateTime day = Spring();
    Climate().SetToday(day);
    pdk->SetToday(day);
    // The climate gives transpiration in mm and the plants take it in m, hence the factor 0.001.
    // The tree is handed the C3 value, as the ryegrass is.
    EXPECT_NEAR(pdk->Plant(1).Env().PotTransp, Climate().GetTranspC3() * 0.001, 1e-9);
    EXPECT_NEAR(pdk->Plant(3).Env().PotTransp, Climate().GetTranspC4() * 0.001, 1e-9);
    EXPECT_NEAR(pdk->Tree().Env().PotTransp, Climate().GetTranspC3() * 0.001, 1e-9);
    EXPECT_FLOAT_EQ(pdk->Plant(1).Env().th[2], pdk->Water().Vars().th[2]);
    EXPECT_FLOAT_EQ(pdk->Nutrient().Env().AirTemp, Climate().GetTmean());
    EXPECT_FLOAT_EQ(pdk->Nutrient().Env().Rain, Climate().GetRain());
    // The soil water takes rain in m while the nutrients take it in mm: 5 mm arrive as 0.005 here
    // and as 5 there.
    EXPECT_FLOAT_EQ(pdk->Water().Env().Rain, Climate().GetRain() * 0.001f);
    // Each layer's roots are shared among the plants and the tree.
    for (int L = 1; L <= 5; ++L) {
        const double shares = pdk->Plant(1).CanopyParams().fWrcL[L] + pdk->Plant(3).CanopyParams().fWrcL[L] +
                              pdk->Tree().CanopyParams().fWrcL[L];
        EXPECT_NEAR(shares, 1, 1e-5) << L;
    }
    EXPECT_FLOAT_EQ(pdk->Plant(1).CanopyParams().LI_live_frac, pdk->Vars().LI_live_frac[1]);
    // Kept in a variable because the recomputation at the end of the day clears the intercepted
    // light from Vars, while the soil water must still have received the cover of the day set-up.
    const Single cover = pdk->Vars().LI_tot_frac;

    pdk->SetNI_inhib(0.3f);
    pdk->RunOneDay();
    const TWaterPlantInfo& info = pdk->Water().PlantInfo();
    EXPECT_FLOAT_EQ(info.LI_tot_frac, cover);
    // The soil loses the water of both plants and the tree layer by layer, although the paddock's
    // own transpiration below leaves the tree out.
    for (int L = 1; L <= 5; ++L)
        EXPECT_NEAR(
            info.TranspL[L],
            pdk->Plant(1).Vars().TranspL[L] + pdk->Plant(3).Vars().TranspL[L] + pdk->Tree().Vars().TranspL[L],
            1e-9)
            << L;
    EXPECT_GT(pdk->Tree().Vars().TotalTransp, 0);
    // The paddock's transpiration is the sward's alone.
    EXPECT_NEAR(pdk->Vars().Transp, pdk->Plant(1).Vars().TotalTransp + pdk->Plant(3).Vars().TotalTransp,
                1e-9);
    const TNuEnv& ne = pdk->Nutrient().Env();
    EXPECT_FLOAT_EQ(ne.NI_inhib, 0.3f);
    // Going back from the soil water to the nutrients, the flows are turned from m into mm.
    EXPECT_NEAR(ne.ET, (pdk->Water().Vars().Transp + pdk->Water().Vars().Evap) * 1000, 1e-4);
    EXPECT_NEAR(ne.EvapSoil, pdk->Water().Vars().Evap_soil * 1000, 1e-4);
    // Trampling reaches the active plants only.
    pdk->Set_fn_trample(0.2f);
    EXPECT_FLOAT_EQ(pdk->Plant(1).fn_trample(), 0.2f);
    EXPECT_FLOAT_EQ(pdk->Plant(2).fn_trample(), 0);
}

}  // namespace

// Fire with the farm's own fire record: 95 % of the shoot and 5 % of the litter burn; of the
// burnt carbon 96 % goes up as CO and CO2 and 0.15 % as methane, of the burnt nitrogen 0.75 % as
// nitrous oxide, each times the burnt share 0.95 once more; half of the ash, with 1/30 kg N per
// kg C, goes into the inert pool of the top layer.
TEST_F(PaddockTest, FireOfTheFarmsRecordEmitsAndLeavesAshByItsDefaults) {
    auto pdk = RunTo({1, 2}, Spring());
    const TElArrayS shoot{pdk->Vars().Wtot[elC][0], pdk->Vars().Wtot[elN][0]};
    const TElArrayS litter = pdk->Nutrient().Vars().WLitter;
    const TElArrayS inert{pdk->Nutrient().Vars().WOrg[Inert][elC][1],
                          pdk->Nutrient().Vars().WOrg[Inert][elN][1]};
    ASSERT_GT(litter[elC], 0);
    pdk->Burn(TQXsim::Create(0)->FireParams());
    EXPECT_NEAR(pdk->Vars().Wtot[elC][0], 0.05 * shoot[elC], 1e-6 * shoot[elC]);
    double burnt[2];
    for (int e : {elC, elN}) {
        // What burnt is measured from what disappeared, so the emission and ash checks below rest
        // on the actual loss and not on the assumed shares.
        burnt[e] = shoot[e] - pdk->Vars().Wtot[e][0] + litter[e] - pdk->Nutrient().Vars().WLitter[e];
        EXPECT_NEAR(burnt[e], 0.95 * shoot[e] + 0.05 * litter[e], 1e-5 * burnt[e]) << e;
    }
    const TPaddockBalVars& b = pdk->BalVars();
    // 0.95 * 0.96 = 0.912 of the burnt carbon appears as COx.
    EXPECT_NEAR(b.Fire_COx, 0.95 * 0.96 * burnt[elC], 1e-5 * b.Fire_COx);
    EXPECT_NEAR(b.Fire_CH4, 0.95 * 0.0015 * burnt[elC], 1e-5 * b.Fire_CH4);
    EXPECT_NEAR(b.Fire_N2O, 0.95 * 0.0075 * burnt[elN], 1e-5 * b.Fire_N2O);
    // Of 1 kg of burnt carbon 1 - 0.96 - 0.0015 = 0.0385 kg becomes ash. Half of it, 0.01925 kg,
    // reaches the inert pool, with a thirtieth of that as nitrogen.
    const double ashC = (1 - 0.96 - 0.0015) * burnt[elC];
    const double toSoilC = pdk->Nutrient().Vars().WOrg[Inert][elC][1] - inert[elC];
    const double toSoilN = pdk->Nutrient().Vars().WOrg[Inert][elN][1] - inert[elN];
    EXPECT_NEAR(toSoilC, 0.5 * ashC, 1e-3 * toSoilC);
    EXPECT_NEAR(toSoilN, 0.5 * ashC / 30, 1e-3 * toSoilN);
}

// The light of a mixed sward worked through by hand: ryegrass with a full canopy and clover with
// less leaf than its smallest canopy, sharing 0.1-LAI layers from the top down, then the dead
// material and sheaths below them with an extinction coefficient of 0.3.
TEST_F(PaddockTest, MixedSwardSharesTheLightLayerByLayer) {
    auto pdk = RunTo({1, 2}, Spring());
    pdk->Plant(1).VarsRef().LAI_live = 2.34f;
    pdk->Plant(2).VarsRef().LAI_live = 0.06f;
    pdk->ResetCanopyVars();
    pdk->CalcLIstuff();
    const TPaddockVars& v = pdk->Vars();
    ASSERT_GT(v.LAI_dead[0], 0);
    ASSERT_GT(v.LAI_sheath, 0);

    const int n = 24;  // 2.4 / 0.1
    double Le[3], h[3], K[3], dL[3];
    int start[3];
    for (int ps : {1, 2}) {
        const TQXPlant& pl = pdk->Plant(ps);
        const double share = v.LAI_live[ps] / v.LAI_live[0];
        // A species spreads at least max(0.5, share) of its LAI_mn. The shares are 2.34 / 2.4 =
        // 0.975 and 0.06 / 2.4 = 0.025, so the clover counts with half its LAI_mn instead of 0.06.
        Le[ps] = std::max(std::max(0.5, share) * pl.Params().LAI_mn, double(v.LAI_live[ps]));
        h[ps] = pl.fn_ht(static_cast<Single>(Le[ps]));
        K[ps] = pl.Params().k_light;
    }
    ASSERT_GT(Le[2], v.LAI_live[2]);  // the clover is lifted to its smallest canopy
    const double H = std::max(h[1], h[2]);
    for (int ps : {1, 2}) {
        // The start layer follows from how far a species falls short of the tallest. The tallest
        // starts at 1; one half as high starts at 24 * 0.5 + 1 = 13. The cap at n leaves even a
        // very short species one layer.
        start[ps] = std::min(n, static_cast<int>(std::nearbyint(n * (H - h[ps]) / H)) + 1);
        // The leaf area is spread evenly from the start layer to the bottom: a start at 13 leaves
        // 12 layers.
        dL[ps] = Le[ps] / (n - start[ps] + 1);
        EXPECT_EQ(pdk->Plant(ps).LCanopyStart(), start[ps]) << ps;
        EXPECT_EQ(pdk->Plant(ps).LCanopyEnd(), n) << ps;
        EXPECT_NEAR(pdk->Plant(ps).dL(), dL[ps], 1e-6 * dL[ps]) << ps;
    }
    ASSERT_NE(start[1], start[2]);  // one species reaches higher than the other

    const double Js0 = Climate().GetJsPPF(), Jd0 = Climate().GetJdPPF();
    double Js = Js0, Jd = Jd0, LI[3] = {0, 0, 0};
    for (int c = 1; c <= n; ++c) {
        for (int ps : {1, 2}) {
            const TPlant_env& e = pdk->Plant(ps).Env();
            // The two arrays are offset by one: phi_s[c] and Jd[c - 1] both describe the light
            // that reaches layer c.
            EXPECT_NEAR(e.phi_s[c], Js / Js0, 1e-5) << ps << " layer " << c;
            EXPECT_NEAR(e.Jd[c - 1], Jd, 1e-5 * Jd0) << ps << " layer " << c;
        }
        double k = 0;
        for (int ps : {1, 2}) {
            // Above its start layer a species has no leaves, so it neither takes light there nor
            // adds to the layer's absorption.
            if (start[ps] > c) continue;
            k += K[ps] * dL[ps];
            LI[ps] += (Js + Jd) * K[ps] * dL[ps];
        }
        // The light is reduced only after both species have drawn on the same incoming light, so
        // their order within a layer does not matter. The loss is linear in the layer's
        // absorption, not exponential.
        Js *= 1 - k;
        Jd *= 1 - k;
    }
    const double light = Js0 + Jd0;
    for (int ps : {1, 2}) {
        EXPECT_NEAR(v.LI_live[ps], LI[ps], 1e-5 * light) << ps;
        EXPECT_NEAR(v.LI_live_frac[ps], LI[ps] / light, 1e-5) << ps;
    }
    EXPECT_NEAR(v.LI_live[0], LI[1] + LI[2], 1e-5 * light);
    const double below = Js + Jd;
    const double E = std::exp(-0.3 * (v.LAI_dead[0] + v.LAI_sheath)) * below;
    // With a dead leaf area of 1 and a sheath area of 0.5, E is exp(-0.45) = 0.638 of the light
    // below the leaves. The dead material takes the other 0.362, and the sheaths take 1 -
    // exp(-0.15) = 0.139 of E, or 0.089.
    const double dead = below - E, sheath = (1 - std::exp(-0.3 * v.LAI_sheath)) * E;
    EXPECT_NEAR(v.LI_dead, dead, 1e-5 * light);
    EXPECT_NEAR(v.LI_sheath, sheath, 1e-5 * light);
    EXPECT_NEAR(v.LI_tot, LI[1] + LI[2] + dead + sheath, 1e-5 * light);
    EXPECT_NEAR(v.LI_tot_frac, (LI[1] + LI[2] + dead + sheath) / light, 1e-5);
}
