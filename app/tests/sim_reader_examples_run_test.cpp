// The example files are meant to be run: each, read as the loader reads it and given its named
// climate, starts and simulates its first year without a model error.
#include "app/silo_climate.h"
#include "app/tests/sim_reader_test_support.h"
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

}  // namespace
}  // namespace app
