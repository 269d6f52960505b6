// The example files are meant to be run: each, read as the loader reads it and given its named
// climate, starts and simulates its first year without a model error.
#include <cmath>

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

// The dairy farm started from the bundled initial conditions: their fast soil pool decays twenty
// times faster than the reference, which once let it grow without input until its carbon overflowed
// (April 2008), nitrate going below zero on the way. Every layer's mineral N stays at or above zero
// and every day computes.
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
    ASSERT_GT(soil.Vars().kF[1], 10 * soil.Params().kF_ref);  // the rate the file stores
    const auto date = [](double day) {
        const rtl::DateParts d = rtl::DecodeDate(day);
        return std::to_string(d.day) + "/" + std::to_string(d.month) + "/" + std::to_string(d.year);
    };
    int negative = 0;
    for (double day = sim.FDates.dt_start; day < rtl::EncodeDate(2009, 1, 1); ++day) {
        sim.SetToday(day);
        sim.RunOneDay();
        ASSERT_NO_THROW(rtl::CheckFloatingPoint("the simulated day")) << date(day);
        for (int layer = 1; layer <= soil.SoilParams().NoSoilLayers; ++layer)
            for (model::TChemSpecies cs : {model::csNO3, model::csNH4})
                if (!(soil.Vars().WInorg[1][cs][layer] >= 0) && ++negative <= 5)
                    ADD_FAILURE() << date(day) << ", layer " << layer << ", species " << cs << ": "
                                  << soil.Vars().WInorg[1][cs][layer];
    }
    EXPECT_EQ(0, negative);
    const model::TNuVars& v = soil.Vars();
    EXPECT_TRUE(std::isfinite(v.WOrg_Tot[model::elC]) && v.WOrg_Tot[model::elC] < 100)
        << v.WOrg_Tot[model::elC];
    EXPECT_TRUE(std::isfinite(sim.Paddocks[1]->Vars().Wtot[0][model::elC]));
}

}  // namespace
}  // namespace app
