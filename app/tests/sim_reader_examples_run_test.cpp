// The example files are meant to be run: each, read as the loader reads it and given its named
// climate, starts and simulates its first year without a model error.
#include <cmath>
#include <map>

#include "app/silo_climate.h"
#include "app/tests/sim_reader_test_support.h"
#include "platform/rtl/dates.h"
#include "platform/rtl/numeric.h"
#include "testdata/testdata.h"

namespace app {
namespace {

TEST(ExampleRuns, FirstYearOfEveryExample) {
    for (const char* name : {"dairy_rotation.ztsx", "cutting_trial.ztsx", "sheep_set_stocked.ztsx",
                             "wheat_crop.ztsx", "old_build_rotation.ztsx"}) {
        SCOPED_TRACE(name);
        const auto r = testing::LoadExample(name);
        auto& sim = *r->sim;
        const auto climate = testdata::ClimateFile(r->climateFile);
        ASSERT_TRUE(std::filesystem::is_regular_file(climate)) << climate;
        ASSERT_LE(ReadSiloClimateFile(*sim.Climate, climate.string(), rtl::FormatSettings::Invariant()),
                  kSiloPoorSummary);
        rtl::ClearFloatingPointFlags();
        sim.Init();
        const double start = sim.FDates.dt_start;
        for (double day = start; day < start + 365; ++day) {
            sim.SetToday(day);
            sim.RunOneDay();
            rtl::CheckFloatingPoint(name);
        }
        EXPECT_GT(sim.Paddocks[1]->Vars().Wtot[0][model::elC], 0);
    }
}

// The dairy farm started from the bundled initial conditions, over the example's whole run. The
// file is a spin-up's end, so the soil carries on as the model itself left it: every layer's mineral
// N stays at or above zero and every day computes; the fast pool's decay rate stays where the model
// can put it (below the rate at which its microbial yield would reach one and it would stop
// respiring), and each full year mineralises nitrogen as a grazed pasture soil does.
TEST(ExampleRuns, DairyFarmFromTheBundledInitialConditions) {
    const auto r = testing::LoadExample("dairy_farm.ztsx");
    auto& sim = *r->sim;
    ASSERT_LE(ReadSiloClimateFile(*sim.Climate, testdata::ClimateFile(r->climateFile).string(),
                                  rtl::FormatSettings::Invariant()),
              kSiloPoorSummary);
    model::TPdkVars_IC ic{};
    ASSERT_TRUE(LoadPdkVarsICFile((testing::ExamplesDir() / "initial_conditions.pdkx").string(), ic,
                                  rtl::FormatSettings::Invariant()));
    model::TZTOptions options = sim.ZTOptions();
    options.UseUserPdkVars_IC = true;
    sim.SetZTOptions(options);
    sim.SetPdkVars_IC(ic);
    rtl::ClearFloatingPointFlags();
    sim.Init();
    const model::TQXnutrient& soil = sim.Paddocks[1]->Nutrient();
    const auto date = [](double day) {
        const rtl::DateParts d = rtl::DecodeDate(day);
        return std::to_string(d.day) + "/" + std::to_string(d.month) + "/" + std::to_string(d.year);
    };
    // Y_fast_ref x kF / kF_ref of a layer: at one the fast pool's yield is capped and it no longer
    // respires.
    const auto fastYield = [&soil](int layer) {
        return soil.Params().Y_fast_ref * soil.Vars().kF[layer] / soil.Params().kF_ref;
    };
    int negative = 0, capped = 0;
    std::map<int, double> mineralised;  // kg N/ha by calendar year
    for (double day = sim.FDates.dt_start; day <= sim.FDates.dt_end; ++day) {
        for (int layer = 1; layer <= soil.SoilParams().NoSoilLayers; ++layer)
            if (!(fastYield(layer) < 1) && ++capped <= 5)
                ADD_FAILURE() << date(day) << ", layer " << layer << ": kF " << soil.Vars().kF[layer]
                              << " gives the fast pool a yield of " << fastYield(layer);
        sim.SetToday(day);
        sim.RunOneDay();
        ASSERT_NO_THROW(rtl::CheckFloatingPoint("the simulated day")) << date(day);
        mineralised[rtl::DecodeDate(day).year] += soil.Vars().WInorg_mnz_tot[model::elN] * 10000.0;
        for (int layer = 1; layer <= soil.SoilParams().NoSoilLayers; ++layer)
            for (model::TChemSpecies cs : {model::csNO3, model::csNH4})
                if (!(soil.Vars().WInorg[1][cs][layer] >= 0) && ++negative <= 5)
                    ADD_FAILURE() << date(day) << ", layer " << layer << ", species " << cs << ": "
                                  << soil.Vars().WInorg[1][cs][layer];
    }
    EXPECT_EQ(0, negative);
    EXPECT_EQ(0, capped);
    // The full calendar years of the run (2006 to 2009).
    for (int year = 2006; year <= 2009; ++year)
        EXPECT_GT(mineralised[year], 20) << "kg N/ha mineralised in " << year;
    const model::TNuVars& v = soil.Vars();
    EXPECT_TRUE(std::isfinite(v.WOrg_Tot[model::elC]) && v.WOrg_Tot[model::elC] < 100)
        << v.WOrg_Tot[model::elC];
    EXPECT_TRUE(std::isfinite(sim.Paddocks[1]->Vars().Wtot[0][model::elC]));
}

}  // namespace
}  // namespace app
