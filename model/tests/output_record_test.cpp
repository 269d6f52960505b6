// Daily recording of a run: the store sized from the farm, what each recorded variable holds on
// the simulated days, the identities between them, the whole-farm item, and the refusals.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <memory>

#include "model/output_vars.h"
#include "model/routines.h"
#include "model/storage.h"
#include "model/testing/output_record_farms.h"
#include "model/testing/silo_test_data.h"
#include "platform/rtl/dates.h"

using namespace model;
using record_test::FarmKind;
using simtest::D;

namespace {

// Values computed from the same model numbers along two roundings agree to a few units of the
// last place of the larger one.
void ExpectClose(double expected, double actual, const char* what, int year, int doy) {
    const double tol = 4e-6 * std::max({std::fabs(expected), std::fabs(actual), 1e-6});
    EXPECT_NEAR(expected, actual, tol) << what << " on " << year << "/" << doy;
}

template <class F>
void ForEachRunDay(const TStorage& store, F f) {
    for (TDateTime d = store.Dates().dt_start; d <= store.Dates().dt_end; d += 1)
        f(rtl::DecodeDate(d).year, DayOfYear(d));
}

struct FarmRun {
    std::unique_ptr<TQXsim> sim;
    std::unique_ptr<TStorage> store = std::make_unique<TStorage>();
};

FarmRun RunFarm(FarmKind kind, int years, bool patches = false) {
    FarmRun r{record_test::MakeFarm(kind, years, patches)};
    EXPECT_TRUE(record_test::RunInto(*r.sim, *r.store));
    return r;
}

// One year of the set-stocked flock, shared by the checks below.
class RecordedSheepYear : public ::testing::Test {
protected:
    static void SetUpTestSuite() { run = new FarmRun(RunFarm(FarmKind::SetStockedSheep, 1)); }
    static void TearDownTestSuite() {
        delete run;
        run = nullptr;
    }
    static Single P(int var, int year, int doy, int item = 1) {
        return run->store->St_pdk[static_cast<std::size_t>(var)]->Getx(item, 0, year, doy);
    }
    static Single A(int var, int year, int doy, int item = 1) {
        return run->store->St_an[static_cast<std::size_t>(var)]->Getx(item, 0, year, doy);
    }
    static FarmRun* run;
};
FarmRun* RecordedSheepYear::run = nullptr;

}  // namespace

TEST(OutputRecord, InitRefusedWithoutAFarmOrTheMemory) {
    TStorage store;
    EXPECT_FALSE(store.Init());
    store.SetStData();  // nothing sized, nothing recorded, no fault
    EXPECT_TRUE(store.St_pdk.empty());

    auto sim = record_test::MakeFarm(FarmKind::SetStockedSheep, 1);
    store.SetMemoryLimit(1 << 20);  // far below a year of 179 paddock variables
    EXPECT_FALSE(record_test::RunInto(*sim, store));
    EXPECT_TRUE(store.St_pdk.empty() && store.St_pdk_L.empty() && store.St_an.empty() &&
                store.St_clm.empty());
    store.SetStData();
    store.SetMemoryLimit(0);
    ASSERT_TRUE(store.Init());
    EXPECT_EQ(store.NoPdks(), 1);
    EXPECT_EQ(store.NoAns(), 1);
    EXPECT_EQ(store.Dates().yr_start, 1971);
    EXPECT_EQ(store.Dates().NoYrs_full, 1);
}

TEST_F(RecordedSheepYear, RecordedIdentitiesHoldEveryDay) {
    const TGHGfactors f = run->sim->FGHGfactors;
    int grazedDays = 0;
    ForEachRunDay(*run->store, [&](int y, int d) {
        ExpectClose(double(P(poEvap, y, d)) + P(poTransp, y, d), P(poET, y, d), "ET", y, d);
        ExpectClose(double(P(poN2denitr, y, d)) + P(poN2Odenitr, y, d), P(poTotalDenitr, y, d), "denitr", y,
                    d);
        ExpectClose(
            double(P(poNleach, y, d)) + P(poNrunoff, y, d) + P(poVolat, y, d) + P(poTotalDenitr, y, d),
            P(poNoutput, y, d), "N output", y, d);
        ExpectClose(double(P(poLiveDwt, y, d)) + P(poDeadDwt, y, d), P(poTotalDwt, y, d), "mass", y, d);
        EXPECT_FALSE(P(poGrainDwt, y, d) != 0 && P(poGrainDwt_crop, y, d) != 0) << y << "/" << d;
        EXPECT_EQ(P(kPdkUnusedVar, y, d), 0.0f);
        const double net =
            -(44.0 / 12 * P(poSoilCbalance, y, d) - 16.0 / 12 * P(poCH4stock, y, d) * f.CH4toCO2e -
              44.0 / 28 * P(poN2Odenitr, y, d) * f.N2OtoCO2e - 16.0 / 12 * P(poCH4fire, y, d) * f.CH4toCO2e -
              44.0 / 28 * P(poN2Ofire, y, d) * f.N2OtoCO2e);
        EXPECT_NEAR(net, P(poNetCO2e, y, d), 1e-4 * std::max(1.0, std::fabs(net))) << y << "/" << d;
        ExpectClose(double(A(aoPasIntake, y, d)) + A(aoFrgIntake, y, d) + A(aoConcIntake, y, d) +
                        A(aoMRIntake, y, d) + A(aoMilkIntake, y, d),
                    A(aoIntake, y, d), "intake", y, d);
        EXPECT_EQ(A(aoNoAnimals, y, d), 60.0f);
        if (P(poIntake, y, d) > 0) ++grazedDays;
    });
    EXPECT_GT(grazedDays, 300);  // the flock grazes: the checks above saw real intakes
    EXPECT_FALSE(run->store->St_pdk[kPdkUnusedVar]->Written(1, 0));
    EXPECT_FALSE(run->store->St_pdk[poGrainDwt_crop]->Written(1, 0));  // no forage crop on a pasture
}

TEST_F(RecordedSheepYear, WholeFarmIsTheOnePaddockBitForBit) {
    const TStorage& s = *run->store;
    for (int v = 0; v < kPdkOutVarCount; ++v)
        for (int d = 0; d <= 366; ++d) {
            const Single item0 = P(v, 1971, d, 0), item1 = P(v, 1971, d, 1);
            ASSERT_EQ(std::bit_cast<uint32_t>(item0), std::bit_cast<uint32_t>(item1)) << v << " day " << d;
        }
    // And the whole flock is the one system.
    for (int d = 1; d <= 365; ++d) ASSERT_EQ(A(aoW, 1971, d, 0), A(aoW, 1971, d, 1));
    EXPECT_EQ(s.fnPdkNo(1), 1);
}

TEST_F(RecordedSheepYear, AnnualSumsAndTheMissingLeapDay) {
    const TStorage& s = *run->store;
    auto checkGroup = [](const TSt_array& group, int item) {
        for (std::size_t v = 0; v < group.size(); ++v) {
            double sum = 0;
            for (int d = 1; d <= 365; ++d) sum += group[v]->Getx(item, 0, 1971, d);
            EXPECT_NEAR(group[v]->Getx(item, 0, 1971, 0), sum, 1e-5 * std::max(1.0, std::fabs(sum))) << v;
            EXPECT_EQ(group[v]->Getx(item, 0, 1971, 366), 0.0f) << v;
        }
    };
    checkGroup(s.St_pdk, 1);
    checkGroup(s.St_an, 1);
    checkGroup(s.St_clm, 0);
    for (const auto& v : s.St_pdk_L) EXPECT_EQ(v->Getx(1, 0, 1971, 0), 0.0f);
    // One full year is far from the ten that statistics need.
    for (int stat = stMean; stat <= stMin; ++stat) {
        EXPECT_EQ(s.St_clm[coRain]->GetStats_mn(0, 0, 1, stat), 0.0f);
        EXPECT_EQ(s.St_pdk[poET]->GetStats_doy(1, 0, 10, stat), 0.0f);
    }
}

TEST_F(RecordedSheepYear, ClimateLayersAndStateOfTheLastDay) {
    const TStorage& s = *run->store;
    const TQXsim& sim = *run->sim;
    // The climate of each day is the weather file's.
    const silo_test::SiloFile silo =
        silo_test::ReadSilo(silo_test::ClimateFile("dalby.silo.txt"), 1971, 1971);
    for (const silo_test::SiloDay& day : silo.days) {
        const int doy = DayOfYear(day.date);
        ASSERT_EQ(s.St_clm[coRain]->Getx(0, 0, 1971, doy), static_cast<Single>(day.rain)) << doy;
        ASSERT_EQ(s.St_clm[coTmx]->Getx(0, 0, 1971, doy), static_cast<Single>(day.tmx)) << doy;
        ASSERT_EQ(s.St_clm[coTmn]->Getx(0, 0, 1971, doy), static_cast<Single>(day.tmn)) << doy;
    }
    // Without patches the store keeps three layer variables: water and the two N concentrations,
    // layer by layer, and nothing below the profile.
    ASSERT_EQ(s.St_pdk_L.size(), 3u);
    const TQXPaddock& pdk = *sim.Paddocks[1];
    const int layers = pdk.SoilParams().NoSoilLayers;
    ASSERT_GT(layers, 0);
    for (int l = 1; l <= kMaxLayers; ++l) {
        const Single swc = s.St_pdk_L[s.LayerVarNo(loSWC)]->Getx(1, l, 1971, 365);
        const Single no3 = s.St_pdk_L[s.LayerVarNo(loNO3)]->Getx(1, l, 1971, 365);
        const Single nh4 = s.St_pdk_L[s.LayerVarNo(loNH4)]->Getx(1, l, 1971, 365);
        EXPECT_EQ(swc, l <= layers ? pdk.Water().Vars().th[l] : 0.0f) << l;
        EXPECT_EQ(no3, l <= layers ? pdk.Nutrient().Vars().Inorg_ppm[0][csNO3][l] : 0.0f) << l;
        EXPECT_EQ(nh4, l <= layers ? pdk.Nutrient().Vars().Inorg_ppm[0][csNH4][l] : 0.0f) << l;
    }
    EXPECT_GT(s.St_pdk_L[s.LayerVarNo(loSWC)]->Getx(1, 1, 1971, 365), 0.0f);
    // A few paddock and animal values of the last day against the farm's own state.
    const TPaddockVars& v = pdk.Vars();
    EXPECT_EQ(P(poTotalDwt, 1971, 365), static_cast<Single>(v.Wtot[elC][0] * 22.2222L));
    EXPECT_EQ(P(SlotVar(poLAItot_ps, 1), 1971, 365), v.LAI_tot[1]);
    EXPECT_EQ(P(poSoilC_tot, 1971, 365), static_cast<Single>(pdk.Nutrient().Vars().WOrg_Tot[elC] * 10.0L));
    EXPECT_EQ(P(poStockDensity, 1971, 365), pdk.SD());
    EXPECT_EQ(A(aoW, 1971, 365), sim.Animals[1]->Vars().W);
    EXPECT_GT(A(aoW, 1971, 365), 0.0f);
}

TEST(OutputRecord, WholeFarmWeighsPaddocksByArea) {
    // Four paddocks of 10, 30, 20 and 40 ha over two months.
    auto sim = record_test::MakeFarm(FarmKind::DairyRotation, 1);
    sim->FDates.dt_end = D(1986, 2, 28);
    TStorage store;
    ASSERT_TRUE(record_test::RunInto(*sim, store));
    ASSERT_EQ(store.NoPdks(), 4);
    const double w[] = {0, 0.1, 0.3, 0.2, 0.4};
    for (int v :
         {int(poTotalDwt), int(poET), int(poIntake), int(poNoutput), int(poSoilC_tot), int(poStockDensity)})
        for (int d = 1; d <= 59; ++d) {
            double expected = 0;
            for (int k = 1; k <= 4; ++k)
                expected += w[k] * store.St_pdk[static_cast<std::size_t>(v)]->Getx(k, 0, 1986, d);
            const Single item0 = store.St_pdk[static_cast<std::size_t>(v)]->Getx(0, 0, 1986, d);
            ASSERT_NEAR(item0, expected, 1e-5 * std::max(1.0, std::fabs(expected))) << v << " day " << d;
        }
    // The cows moved through the paddocks: more than one paddock was grazed.
    int grazed = 0;
    for (int k = 1; k <= 4; ++k) {
        double intake = 0;
        for (int d = 1; d <= 59; ++d) intake += store.St_pdk[poIntake]->Getx(k, 0, 1986, d);
        grazed += intake > 0 ? 1 : 0;
    }
    EXPECT_GE(grazed, 2);
    // Days after the run's end stay 0.
    EXPECT_EQ(store.St_pdk[poTotalDwt]->Getx(1, 0, 1986, 60), 0.0f);
    EXPECT_GT(store.St_pdk[poTotalDwt]->Getx(1, 0, 1986, 59), 0.0f);
}

TEST(OutputRecord, PatchesStoreSevenLayerVariables) {
    auto sim = record_test::MakeFarm(FarmKind::SetStockedSheep, 1, true);
    sim->FDates.dt_end = D(1971, 3, 31);
    TStorage store;
    ASSERT_TRUE(record_test::RunInto(*sim, store));
    ASSERT_EQ(store.St_pdk_L.size(), 7u);
    const TNuVars& n = sim->Paddocks[1]->Nutrient().Vars();
    auto at = [&](TPdkLayerOutVar v, int l) {
        return store.St_pdk_L[static_cast<std::size_t>(store.LayerVarNo(v))]->Getx(1, l, 1971, 90);
    };
    for (int l = 1; l <= sim->Paddocks[1]->SoilParams().NoSoilLayers; ++l) {
        // Nitrate as amounts per hectare of each class, ammonium as concentrations.
        EXPECT_EQ(at(loNO3, l), static_cast<Single>(n.WInorg[0][csNO3][l] * 10000.0L)) << l;
        EXPECT_EQ(at(loNO3_p1, l), static_cast<Single>(n.WInorg[1][csNO3][l] * 10000.0L)) << l;
        EXPECT_EQ(at(loNO3_p2, l), static_cast<Single>(n.WInorg[2][csNO3][l] * 10000.0L)) << l;
        EXPECT_EQ(at(loNH4, l), n.Inorg_ppm[0][csNH4][l]) << l;
        EXPECT_EQ(at(loNH4_p1, l), n.Inorg_ppm[1][csNH4][l]) << l;
        EXPECT_EQ(at(loNH4_p2, l), n.Inorg_ppm[2][csNH4][l]) << l;
    }
    EXPECT_GT(at(loNO3, 1), 0.0f);
}

// The pasture is set to 0.2 kg C/m² the evening before 30 April and 31 October, so those two
// month ends cut whatever the weather grew (the residual is 0.045).
TEST(OutputRecord, CutsAndTheirMonthlyGrowthRate) {
    auto sim = record_test::MakeFarm(FarmKind::CuttingTrial, 1);
    TStorage store;
    ASSERT_TRUE(record_test::RunInto(*sim, store, [&] {
        const TDateTime today = sim->Today();
        if (today == D(1971, 4, 29) || today == D(1971, 10, 30))
            simtest::SetShootMass(*sim->Paddocks[sim->FSingle_pdk], 0.2f);
    }));
    EXPECT_GT(store.St_pdk[poCutYield]->Getx(1, 0, 1971, DayOfYear(D(1971, 4, 30))), 0);
    EXPECT_GT(store.St_pdk[poCutYield]->Getx(1, 0, 1971, DayOfYear(D(1971, 10, 31))), 0);
    int cuts = 0;
    ForEachRunDay(store, [&](int y, int d) {
        const Single cut = store.St_pdk[poCutYield]->Getx(1, 0, y, d);
        const Single rate = store.St_pdk[poCutGrowthRate]->Getx(1, 0, y, d);
        const TDateTime date = rtl::EncodeDate(y, 1, 1) + d - 1;
        const rtl::DateParts p = rtl::DecodeDate(date);
        // t/ha over the month's days to kg/ha a day.
        EXPECT_NEAR(rate, cut * 1000.0 / DaysInMonth(y, p.month), 1e-4 * std::max(1.0f, rate)) << d;
        if (cut > 0) {
            ++cuts;
            EXPECT_EQ(p.day, DaysInMonth(y, p.month)) << "cut on " << d;
        }
    });
    EXPECT_GE(cuts, 2);
}

TEST(OutputRecord, GrainOfCropsOtherThanGrainCropsIsKeptApart) {
    for (int cropKind : {0, 1}) {
        auto sim = record_test::MakeFarm(FarmKind::CuttingTrial, 1);
        sim->SetManOption(3);
        sim->Paddocks[1]->Plant(8).SetCropKind(cropKind);
        TStorage store;
        ASSERT_TRUE(record_test::RunInto(*sim, store));
        ASSERT_TRUE(sim->Paddocks[1]->CropPdk());
        const TSt_data& grain = *store.St_pdk[poGrainDwt];
        const TSt_data& crop = *store.St_pdk[poGrainDwt_crop];
        EXPECT_EQ(grain.Written(1, 0), cropKind == 0) << cropKind;
        EXPECT_EQ(crop.Written(1, 0), cropKind > 0) << cropKind;
        double grainDays = 0;
        ForEachRunDay(store, [&](int y, int d) {
            EXPECT_FALSE(grain.Getx(1, 0, y, d) != 0 && crop.Getx(1, 0, y, d) != 0);
            grainDays += (grain.Getx(1, 0, y, d) != 0 || crop.Getx(1, 0, y, d) != 0) ? 1 : 0;
        });
        EXPECT_GT(grainDays, 0) << cropKind;
    }
}

// A day with a fire, recorded: its methane and nitrous oxide reach the net CO2-equivalent each by
// its own factor. The fire burns eps_fire of the shoot and a share of the litter; of what burns,
// be_CH4 of the carbon leaves as methane and be_N2O of the nitrogen as nitrous oxide, each a share
// eps_fire of it. Worked here from the carbon and nitrogen that leave the shoot and the litter: the
// methane as CH4 (16/12 of its C) at CH4toCO2e, the nitrous oxide as N2O (44/28 of its N) at
// N2OtoCO2e, in kg CO2-e/ha. On a farm that has not run a day nothing else (soil carbon change,
// the animals' methane, denitrification) enters the net, so the net is the fire's terms alone.
TEST(OutputRecord, AFiresMethaneAndNitrousOxideReachTheNetCO2eByTheirOwnFactors) {
    auto sim = record_test::MakeFarm(FarmKind::SetStockedSheep, 1);
    sim->FGHGfactors.CH4toCO2e = 25;
    sim->FGHGfactors.N2OtoCO2e = 298;
    TStorage store;
    ASSERT_TRUE(record_test::RecordSinglePaddock(*sim, store));

    const TDateTime day = sim->FDates.dt_start;
    sim->SetToday(day);
    TQXPaddock& pdk = *sim->Paddocks[sim->FSingle_pdk];
    const auto held = [&](int el) {
        return static_cast<double>(pdk.Vars().Wtot[el][0]) + pdk.Nutrient().Vars().WLitter[el];
    };
    const double carbonBefore = held(elC), nitrogenBefore = held(elN);
    TFireParams fire;
    fire.eps_fire = 0.8f;
    fire.be_CH4 = 0.02f;
    fire.be_COx = 0.9f;
    fire.be_N2O = 0.05f;
    pdk.Burn(fire);
    const double burntC = carbonBefore - held(elC), burntN = nitrogenBefore - held(elN);
    ASSERT_GT(burntC, 0);
    ASSERT_GT(burntN, 0);
    store.SetStData();

    auto recorded = [&](TPdkOutVar var) {
        return static_cast<double>(store.St_pdk[static_cast<std::size_t>(var)]->Getx(1, 0, 1971, 1));
    };
    for (TPdkOutVar var : {poSoilCbalance, poCH4stock, poN2Odenitr})
        ASSERT_EQ(recorded(var), 0.0) << "output " << var << " must be 0 for the net to be the fire's alone";
    const double eps = fire.eps_fire, methaneC = eps * fire.be_CH4 * burntC * 1e4,
                 nitrousN = eps * fire.be_N2O * burntN * 1e4;
    EXPECT_NEAR(recorded(poCH4fire), methaneC, 1e-5 * methaneC);
    EXPECT_NEAR(recorded(poN2Ofire), nitrousN, 1e-5 * nitrousN);
    const double net = 16.0 / 12 * methaneC * 25 + 44.0 / 28 * nitrousN * 298;
    EXPECT_NEAR(recorded(poNetCO2e), net, 1e-5 * net);
}
