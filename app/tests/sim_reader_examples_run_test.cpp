// The example files are meant to be run: each, read as the loader reads it and given its named
// climate, starts and simulates its first year without a model error.
#include "app/silo_climate.h"
#include "app/tests/sim_reader_test_support.h"
#include "platform/rtl/numeric.h"

namespace app {
namespace {

std::filesystem::path SharedClimate(const std::string& name) {
    namespace fs = std::filesystem;
    for (fs::path p = fs::path(ZELTO_SOURCE_DIR); !p.empty() && p != p.root_path(); p = p.parent_path())
        if (fs::exists(p / "shared" / "data" / "climate" / name))
            return p / "shared" / "data" / "climate" / name;
    return fs::path(ZELTO_SHARED_DATA_DIR) / "climate" / name;
}

TEST(ExampleRuns, FirstYearOfEveryExample) {
    for (const char* name : {"dairy_rotation.ztsx", "cutting_trial.ztsx", "sheep_set_stocked.ztsx",
                             "wheat_crop.ztsx", "old_build_rotation.ztsx"}) {
        SCOPED_TRACE(name);
        const auto r = testing::LoadExample(name);
        auto& sim = *r->sim;
        const auto climate = SharedClimate(r->climateFile);
        if (!std::filesystem::exists(climate)) GTEST_SKIP() << "no climate " << climate;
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
