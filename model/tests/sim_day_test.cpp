// The whole farm's day on real weather: the urea split, irrigation by the first schedule that
// fires, the rain deficit, the inhibitor's hold on nitrification, fire years, cut days and the
// calendar counters.
#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>
#include <vector>

#include "model/routines.h"
#include "model/sim.h"
#include "model/testing/sim_test_support.h"
#include "platform/rtl/random.h"

using namespace model;
using simtest::D;
using simtest::Step;

namespace {

// A cutting-only farm of one paddock on Dalby weather of 1971..1972.
std::unique_ptr<TQXsim> OnePaddockFarm(bool nutrients) {
    auto sim = simtest::FarmOnDalby(1972);
    for (int p = 2; p <= kMaxPaddocks; ++p) sim->SetImplementPaddock(p, false);
    sim->SetManOption(0);
    sim->FSP_CutParams.SP_CutOption = 2;  // never cut
    TZTOptions o = sim->ZTOptions();
    o.IncludeSoilWater = true;
    o.IncludeNutrient = nutrients;
    sim->SetZTOptions(o);
    sim->FDates.dt_start = D(1971, 1, 1);
    return sim;
}

// The farm above with nutrients, started: the state of its first day is set up.
std::unique_ptr<TQXsim> StartedNutrientFarm() {
    auto sim = OnePaddockFarm(true);
    sim->Init();
    return sim;
}

// The text of the model error `run` stops with; empty where it goes on.
template <class Run>
std::string StopText(Run&& run) {
    try {
        run();
    } catch (const rtl::EModelError& error) {
        return error.what();
    }
    return {};
}

}  // namespace

TEST(SimDay, UreaIsSplitOverThreeDaysWhileTheSchedulesRest) {
    auto sim = OnePaddockFarm(true);
    TFertParams& f = sim->Fertilizer[1]->Params();
    f.Implement = true;
    f.FertOption = 6;
    TFertParams_date& dated = f.FertParams_date;
    dated.FertDateCount = 3;
    dated.FertDate[1] = D(1971, 3, 10);
    dated.FertDateAmount[csNH4][1] = 40;
    dated.FertDate[2] = D(1971, 3, 14);  // falls in the split: not even consulted
    dated.FertDateAmount[csNH4][2] = 40;
    dated.FertDate[3] = D(1971, 3, 15);  // nitrate with ammonium goes on at once, in full
    dated.FertDateAmount[csNO3][3] = 5;
    dated.FertDateAmount[csNH4][3] = 7;
    sim->Init();
    struct Expect {
        TDateTime day;
        float applied;
        int ureaDays;
    } expect[] = {{D(1971, 3, 9), 0, 0},   {D(1971, 3, 10), 0, 1},  {D(1971, 3, 11), 10, 2},
                  {D(1971, 3, 12), 20, 3}, {D(1971, 3, 13), 10, 4}, {D(1971, 3, 14), 0, 0},
                  {D(1971, 3, 15), 12, 0}, {D(1971, 3, 16), 0, 0}};
    size_t next = 0;
    for (TDateTime day = D(1971, 1, 1); day <= D(1971, 3, 16); day += 1) {
        Step(*sim, day);
        if (next < std::size(expect) && expect[next].day == day) {
            SCOPED_TRACE(rtl::DecodeDate(day).day);
            EXPECT_FLOAT_EQ(sim->Paddocks[1]->Nutrient().Vars().FertApp[elN], expect[next].applied);
            EXPECT_EQ(sim->UreaDays[1], expect[next].ureaDays);
            ++next;
        }
        if (day == D(1971, 3, 10)) {
            EXPECT_EQ(sim->DaysSinceApp_Fert[1], 0);
        }
    }
    EXPECT_EQ(next, std::size(expect));
}

TEST(SimDay, OneIrrigationADayAndTheRainDeficit) {
    auto sim = OnePaddockFarm(false);
    for (int i : {1, 2}) {
        TIrrigParams& p = sim->Irrigation[i]->Params();
        p.Implement = true;
        p.IrrigOption = 5;
        p.hour_start = 6;
        p.hour_end = 10;
        p.IrrigParams_date.IrrigDateCount = 1;
        p.IrrigParams_date.IrrigDate[1] = D(1971, 10, 5);
        p.IrrigParams_date.IrrigDateAmount[1] = i == 1 ? 20.0f : 30.0f;
    }
    sim->Init();
    Single deficit = 0;
    for (TDateTime day = D(1971, 1, 1); day <= D(1971, 12, 31); day += 1) {
        Step(*sim, day);
        ASSERT_GE(sim->RainDeficit_Irrig[1], 0);
        if (day < D(1971, 10, 5)) deficit = sim->RainDeficit_Irrig[1];
        if (day == D(1971, 10, 5)) {
            EXPECT_GT(deficit, 0);  // a dry spring at Dalby
            EXPECT_EQ(sim->RainDeficit_Irrig[1], 0);
            EXPECT_EQ(sim->DaysSinceApp_Irrig[1], 0);
            EXPECT_NEAR(sim->Paddocks[1]->Water().Vars().Irrig, 0.020, 1e-6);  // the first schedule's amount
        } else {
            EXPECT_EQ(sim->Paddocks[1]->Water().Vars().Irrig, 0);
        }
    }
    EXPECT_GT(sim->DaysSinceApp_Irrig[1], 80);
}

TEST(SimDay, PaddocksSharingAnInhibitorSeeTheSameFactor) {
    auto sim = OnePaddockFarm(true);
    sim->SetImplementPaddock(2, true);
    sim->SetImplementPaddock(3, true);
    sim->ImplementNI[3] = false;
    TNitrInhibParams& ni = sim->NitrifInhib[1]->Params();
    ni.Implement = true;
    ni.NI_init = 0.4f;
    ni.NI_duration = 20;
    ni.NI_q = 1;
    ni.App_dy = 5;
    ni.App_mn = 3;
    sim->Init();
    int inhibited = 0;
    Single previous = 0;
    for (TDateTime day = D(1971, 3, 1); day <= D(1971, 4, 15); day += 1) {
        Step(*sim, day);
        const Single f = sim->Paddocks[1]->NI_inhib();
        EXPECT_EQ(sim->Paddocks[2]->NI_inhib(), f);
        EXPECT_EQ(sim->Paddocks[3]->NI_inhib(), 1);  // not in the schedule
        if (f < 1) {
            if (inhibited > 0) {
                EXPECT_GE(f, previous);  // wears off day by day
            }
            ++inhibited;
        }
        previous = f;
    }
    EXPECT_GE(inhibited, 19);
    EXPECT_LE(inhibited, 21);
}

// An inhibitor switched on slows the paddock's nitrification by its factor. Three runs of one farm,
// alike until the application day, one without an inhibitor and two with one starting at 0.4 and
// at 0.7: up to that day the soil's NO3 and NH4 are the same in all three; on it each inhibited
// paddock ends with less NO3 and more NH4, by shares of the nitrification the inhibitor held back
// that stand as one minus its factor does (0.4 + 0.6/60² and 0.7 + 0.3/60², the factors of a
// schedule's first day).
TEST(SimDay, AnInhibitorHoldsBackItsShareOfTheDaysNitrification) {
    const TDateTime applied = D(1971, 3, 5);
    const auto run = [&](Single start) {
        auto sim = OnePaddockFarm(true);
        if (start < 1) {
            TNitrInhibParams& ni = sim->NitrifInhib[1]->Params();
            ni.Implement = true;
            ni.NI_init = start;
            ni.NI_duration = 60;
            ni.NI_q = 2;
            ni.App_dy = 5;
            ni.App_mn = 3;
        }
        sim->Init();
        std::vector<std::array<double, 2>> days;  // the paddock's NO3 and NH4, kg N/m², each day
        for (TDateTime day = D(1971, 1, 1); day <= applied; day += 1) {
            Step(*sim, day);
            const TQXnutrient& nu = sim->Paddocks[1]->Nutrient();
            std::array<double, 2> sums{};
            for (int L = 1; L <= nu.SoilParams().NoSoilLayers; ++L) {
                sums[0] += nu.Vars().WInorg[0][csNO3][L];
                sums[1] += nu.Vars().WInorg[0][csNH4][L];
            }
            days.push_back(sums);
        }
        return days;
    };
    const auto none = run(1), strong = run(0.4f), weak = run(0.7f);
    for (std::size_t d = 0; d + 1 < none.size(); ++d) {
        ASSERT_EQ(none[d], strong[d]) << "day " << d + 1 << " before the application";
        ASSERT_EQ(none[d], weak[d]) << "day " << d + 1 << " before the application";
    }
    const double heldStrong = none.back()[0] - strong.back()[0], heldWeak = none.back()[0] - weak.back()[0];
    const double fStrong = 0.4 + 0.6 / 3600, fWeak = 0.7 + 0.3 / 3600;
    EXPECT_GT(heldWeak, 0);
    EXPECT_NEAR(heldStrong / heldWeak, (1 - fStrong) / (1 - fWeak), 1e-3);
    // The NH4 not nitrified stays, with the N2O its nitrification would have given off (a fiftieth
    // of it); a little of it volatilises from the top layer.
    for (const auto* inhibited : {&strong, &weak}) {
        const double held = none.back()[0] - inhibited->back()[0];
        EXPECT_NEAR((inhibited->back()[1] - none.back()[1]) / held, 1.02, 0.005);
    }
}

TEST(SimDay, FixedFireYearsIncludeYearsBeforeTheReference) {
    auto sim = TQXsim::Create(0);
    sim->FFireParams.Fire_yr_ref = 1950;
    sim->FFireParams.FireFreq = 5;
    std::vector<int> burnt;
    for (int y = 1940; y <= 1961; ++y)
        if (sim->FireYear(y)) burnt.push_back(y);
    EXPECT_EQ(burnt, (std::vector<int>{1940, 1945, 1950, 1955, 1960}));
    // An interval below one year never burns; it must not stop the run.
    for (int freq : {0, -3}) {
        sim->FFireParams.FireFreq = freq;
        sim->FFireParams.FireRandom = false;
        EXPECT_FALSE(sim->FireYear(1950));
        sim->FFireParams.FireRandom = true;
        EXPECT_FALSE(sim->FireYear(1950));
    }
}

TEST(SimDay, RandomFireYearsRepeatFromTheSameSeed) {
    auto sim = TQXsim::Create(0);
    sim->FFireParams.FireRandom = true;
    sim->FFireParams.FireFreq = 5;
    auto years = [&] {
        rtl::SetRandSeed(1);
        std::vector<int> burnt;
        for (int y = 1900; y < 2900; ++y)
            if (sim->FireYear(y)) burnt.push_back(y);
        return burnt;
    };
    const std::vector<int> first = years();
    EXPECT_EQ(years(), first);
    EXPECT_GT(first.size(), 150u);  // about one year in five
    EXPECT_LT(first.size(), 250u);
}

TEST(SimDay, TwoRunsWithRandomFireBurnInTheSameYears) {
    auto burnYears = [] {
        auto sim = simtest::FarmOnDalby(1976);  // deriving the weather restarts the generator
        for (int p = 2; p <= kMaxPaddocks; ++p) sim->SetImplementPaddock(p, false);
        sim->SetManOption(0);
        sim->FSP_CutParams.SP_CutOption = 2;
        sim->FFireParams.ImplementFire = true;
        sim->FFireParams.FireRandom = true;
        sim->FFireParams.FireFreq = 3;
        sim->FDates.dt_start = D(1971, 1, 1);
        sim->Init();
        std::vector<int> years;
        for (TDateTime day = D(1971, 1, 1); day <= D(1976, 12, 31); day += 1) {
            Step(*sim, day);
            if (sim->Paddocks[1]->BalVars().Fire_COx > 0) years.push_back(rtl::DecodeDate(day).year);
        }
        return years;
    };
    const std::vector<int> first = burnYears();
    EXPECT_FALSE(first.empty());
    EXPECT_LT(first.size(), 6u);
    EXPECT_EQ(burnYears(), first);
}

TEST(SimDay, FireBurnsOnTheFireDayOfAFireYear) {
    auto sim = OnePaddockFarm(false);
    sim->FFireParams.ImplementFire = true;
    sim->FFireParams.Fire_yr_ref = 1950;
    sim->FFireParams.FireFreq = 2;  // 1972 burns, 1971 does not
    sim->Init();
    for (TDateTime day = D(1971, 1, 1); day <= D(1972, 9, 2); day += 1) {
        Step(*sim, day);
        const bool fireDay = day == D(1972, 9, 1);
        EXPECT_EQ(sim->Paddocks[1]->BalVars().Fire_COx > 0, fireDay) << rtl::DecodeDate(day).year;
    }
    sim->FFireParams.ImplementFire = false;
    sim->Init();
    for (TDateTime day = D(1972, 8, 31); day <= D(1972, 9, 1); day += 1) Step(*sim, day);
    EXPECT_EQ(sim->Paddocks[1]->BalVars().Fire_COx, 0);
}

TEST(SimDay, CutsOnTheLastDayOfEachMonthAndOnListedDays) {
    auto sim = OnePaddockFarm(false);
    sim->FSP_CutParams.SP_CutOption = 0;
    sim->Init();
    std::vector<TDateTime> cuts;
    for (TDateTime day = D(1971, 1, 1); day <= D(1972, 12, 31); day += 1) {
        Step(*sim, day);
        if (sim->RotationReleaseCut[1]) cuts.push_back(day);
    }
    ASSERT_EQ(cuts.size(), 24u);
    for (TDateTime day : cuts) {
        uint16_t y, m, d;
        EXPECT_TRUE(IsLastDayOfMonth(day, y, m, d));
    }
    EXPECT_EQ(cuts[1], D(1971, 2, 28));
    EXPECT_EQ(cuts[13], D(1972, 2, 29));
    EXPECT_EQ(sim->FSimYear, 2);
    EXPECT_EQ(sim->FSimMonth, 24);
    EXPECT_EQ(sim->FSimDay, 731);
    EXPECT_EQ(sim->FSimWeek, 105);  // 731 days: week 105 started on day 729

    // Listed dates match their whole day; a count beyond the list is read as the whole list.
    sim->FSP_CutParams.SP_CutOption = 1;
    TSP_CutParams_date& dated = sim->FSP_CutParams.SP_CutParams_date;
    dated.CutDateCount = 1000000;
    dated.CutDate.fill(0);
    dated.CutDate[kSimDateListSize] = D(1971, 6, 10) + 0.75;
    sim->Init();
    int cutDays = 0;
    for (TDateTime day = D(1971, 6, 1); day <= D(1971, 6, 30); day += 1) {
        Step(*sim, day);
        if (sim->RotationReleaseCut[1]) {
            ++cutDays;
            EXPECT_EQ(day, D(1971, 6, 10));
        }
    }
    EXPECT_EQ(cutDays, 1);
}

TEST(SimDay, CellsRunNoPaddockButTheFarmStillAdvances) {
    auto sim = simtest::FarmOnDalby(1971);
    sim->SetManOption(4);
    sim->FDates.dt_start = D(1971, 1, 1);
    EXPECT_THROW(sim->Init(), ESimSetupError);  // no cells laid out yet
    sim->SetSHPparams(sim->SHPparams());
    sim->Init();
    const Single before = sim->PdkMass(1);
    for (TDateTime day = D(1971, 1, 1); day <= D(1971, 1, 20); day += 1) Step(*sim, day);
    EXPECT_EQ(sim->PdkMass(1), before);
    EXPECT_EQ(sim->FSimDay, 20);
    EXPECT_GT(sim->DaysSinceApp_Fert[1], 0);
}

// Dung from a stocking heavy enough decays into the top soil layer year after year: the layer came to
// hold more carbon than soil ("Total soil C 0-30cm, %" of 101 %) and the run ended "Done". The day the
// layer's organic matter (the carbon of its pools with the litter and dung over it, at 0.45 of the
// matter's dry mass) passes its soil, the day stops naming the paddock and the layer; at the soil's
// mass it goes on.
TEST(SimDay, ADayStopsOnceALayerHoldsMoreOrganicMatterThanItsSoil) {
    struct Case {
        const char* what;
        Single dungShare;  // of the soil the top layer holds, as carbon beside the pools' own
        bool stops;
    } cases[] = {{"organic matter at the soil's mass", 0.0f, false},
                 {"dung's organic matter past the soil's mass", 0.02f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto sim = StartedNutrientFarm();
        TQXnutrient& nu = sim->Paddocks[1]->Nutrient();
        const TSoilParams& s = nu.SoilParams();
        const Single soil = s.dz[1] * s.BD[1];
        TNuVars v = nu.Vars();
        const Single pools = v.WOrg[Fast][elC][1] + v.WOrg[Slow][elC][1] + v.WOrg[Inert][elC][1];
        v.WDung[elC] = (soil + c.dungShare * soil) * static_cast<Single>(kOrganicMatterCarbonShare) - pools -
                       v.WLitter[elC];
        v.WDung[elN] = v.WDung[elC] / 20;
        nu.SetVars(v);
        const std::string text = StopText([&] { Step(*sim, D(1971, 1, 1)); });
        if (!c.stops) {
            EXPECT_EQ(text, "");
            continue;
        }
        EXPECT_EQ(text.rfind("The organic carbon of soil layer 1 of paddock 1, ", 0), 0u) << text;
        EXPECT_NE(text.find(" kg/m² in its pools and in the litter and dung that decay into it, is "),
                  std::string::npos)
            << text;
        EXPECT_NE(text.find(" kg/m² of organic matter at 0.45 of its dry matter, more than the 69 kg/m² of "
                            "soil the layer holds (0.05 m of 1380 kg/m³)"),
                  std::string::npos)
            << text;
    }
}

// Without nutrients the soil's carbon neither decays nor takes litter or dung, but a fire's ash still
// joins the top layer's inert pool: a farm burnt every year came to hold more organic matter than
// soil there and ended "Done". The day the ash takes it past the soil's mass stops as a decaying
// soil's does; with no fire that day the pools stay as they were and the day goes on.
TEST(SimDay, AFiresAshStopsTheDayWithoutNutrientsToo) {
    for (const bool fire : {false, true}) {
        SCOPED_TRACE(fire ? "burnt" : "not burnt");
        auto sim = OnePaddockFarm(false);
        TFireParams& f = sim->FFireParams;
        f.ImplementFire = fire;
        f.FireFreq = 1;
        f.Fire_yr_ref = 1971;
        f.FireRandom = false;
        f.Fire_mn = 1;
        f.Fire_dy = 1;
        f.eps_fire = 1;  // the whole shoot burns
        f.be_COx = f.be_CH4 = 0;
        f.gam_ash = 1;
        sim->Init();
        TQXnutrient& nu = sim->Paddocks[1]->Nutrient();
        const TSoilParams& s = nu.SoilParams();
        TNuVars v = nu.Vars();
        // The top layer's organic matter a kilogram of carbon a hectare short of its soil's mass.
        const Extended soil = static_cast<Extended>(s.dz[1]) * s.BD[1];
        const Extended fits = soil * static_cast<Extended>(kOrganicMatterCarbonShare) * (1 - 0x1p-16L);
        v.WOrg[Inert][elC][1] = static_cast<Single>(fits - v.WOrg[Fast][elC][1] - v.WOrg[Slow][elC][1] -
                                                    v.WLitter[elC] - v.WDung[elC]);
        nu.SetVars(v);
        const Single inert = nu.Vars().WOrg[Inert][elC][1];
        ASSERT_GT(sim->Paddocks[1]->Vars().Wtot[elC][0], soil * 0x1p-16L)
            << "a shoot the fire's ash tips over";
        const std::string text = StopText([&] { Step(*sim, D(1971, 1, 1)); });
        if (!fire) {
            EXPECT_EQ(text, "");
            EXPECT_EQ(nu.Vars().WOrg[Inert][elC][1], inert);
            continue;
        }
        EXPECT_GT(nu.Vars().WOrg[Inert][elC][1], inert) << text;
        EXPECT_EQ(text.rfind("The organic carbon of soil layer 1 of paddock 1, ", 0), 0u) << text;
    }
}

// The stop's bound, checked on the state itself: organic matter outweighs the soil when its carbon
// passes 0.45 of the soil's mass (where organic matter at 0.45 carbon weighs more than the soil, a
// layer of 60 % carbon went on while it was read against the soil's mass in carbon), with an
// allowance for the rounding of Singles of 2^-20 of the soil's mass: a layer 2^-21 past goes on,
// 2^-19 past stops, in the top layer (whose litter and dung count) and below it.
TEST(SimDay, TheLayerStopHoldsOrganicMatterToTheSoilsMassWithinRounding) {
    struct Case {
        const char* what;
        int layer;
        long double past;  // the organic matter's share above the soil's mass
        bool stops;
    } cases[] = {
        {"top layer's dung 2^-21 past", 1, 0x1p-21L, false},
        {"top layer's dung 2^-19 past", 1, 0x1p-19L, true},
        {"third layer's inert pool 2^-21 past", 3, 0x1p-21L, false},
        {"third layer's inert pool 2^-19 past", 3, 0x1p-19L, true},
        {"third layer's inert pool at 0.45 below", 3, -0.01L, false},
        {"third layer of 60 % carbon", 3, 0.6L / 0.45L - 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto sim = StartedNutrientFarm();
        TQXnutrient& nu = sim->Paddocks[1]->Nutrient();
        const TSoilParams& s = nu.SoilParams();
        TNuVars v = nu.Vars();
        for (int L = 1; L <= kMaxLayers; ++L)
            for (TOMPool pool : {Fast, Slow, Inert}) v.WOrg[pool][elC][L] = 0;
        v.WLitter[elC] = v.WDung[elC] = 0;
        const Extended soil = static_cast<Extended>(s.dz[c.layer]) * s.BD[c.layer];
        const Single carbon =
            static_cast<Single>(soil * static_cast<Extended>(kOrganicMatterCarbonShare) * (1 + c.past));
        (c.layer == 1 ? v.WDung[elC] : v.WOrg[Inert][elC][c.layer]) = carbon;
        nu.SetVars(v);
        const std::string text = StopText([&] { nu.CheckCarbonFitsSoil(1); });
        if (c.stops) {
            EXPECT_EQ(
                text.rfind("The organic carbon of soil layer " + std::to_string(c.layer) + " of paddock 1, ",
                           0),
                0u)
                << text;
        } else {
            EXPECT_EQ(text, "");
        }
    }
}
