// The bundled dairy farm moved to Dalby's weather, 1971 to 2000: a dry climate grazes the pasture
// down to its residual for weeks on end, the case that once ended runs on an arithmetic fault. The
// farm runs its thirty years to "Done" and its workbook passes the independent checker.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/batch_session.h"
#include "app/tests/batch_model_test_support.h"
#include "model/testing/sim_test_support.h"
#include "testdata/testdata.h"

namespace app {
namespace {

namespace fs = std::filesystem;

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    EXPECT_NE(std::string::npos, at) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

TEST(DalbyDairy, ThirtyYearsRunToDoneAndTheWorkbookPassesTheChecker) {
    const fs::path climate = testdata::ClimateFile("dalby.silo.txt");
    if (!fs::exists(climate)) GTEST_SKIP() << "no climate " << climate;
    const fs::path dir = fs::temp_directory_path() / ("zelto_dalby_dairy_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "out");
    fs::create_symlink(climate, dir / "dalby.silo.txt");
    std::string farm = testing::ReadFileText(fs::path(ZELTO_SOURCE_DIR) / "examples" / "dairy_farm.ztsx");
    farm = Replaced(farm, "<SILO_ClimateFileName>ruakura.silo.txt", "<SILO_ClimateFileName>dalby.silo.txt");
    farm = Replaced(farm, "<dt_Start>01/07/2005", "<dt_Start>01/01/1971");
    farm = Replaced(farm, "<dt_End>30/06/2010", "<dt_End>31/12/2000");
    const fs::path file = dir / "dairy_farm_dalby.ztsx";
    std::ofstream(file, std::ios::binary) << farm;

    testing::TOneFileBatch batch(dir / "user", dir / "out");
    batch.Run(file);
    const TBatchSession& session = batch.Session();
    model::TQXsim& sim = batch.Model().Sim();
    ASSERT_EQ(kStatusDone, session.Status(1)) << session.Note(1) << "\n" << batch.Log();
    EXPECT_EQ(10958, static_cast<int>(sim.FDates.dt_end - sim.FDates.dt_start) + 1);

    std::string checked;
    EXPECT_TRUE(
        testing::CheckWorkbook(dir / "out" / "dairy_farm_dalby.xlsx", sim, session.Choices, dir, checked))
        << checked;
    fs::remove_all(dir);
}

}  // namespace
}  // namespace app
