// A file's results do not depend on the files run before it in a batch: one simulation object
// serves every file, so whatever a run computes must start again from the next run's own set-up.
// Values a file leaves out keep the previous file's (the file format's rule), so the file run on
// its own is the same file read after the other one: only what the other one's run left behind
// can make a difference.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "app/tests/batch_model_test_support.h"
#include "model/output_vars.h"
#include "model/sim.h"
#include "model/storage.h"
#include "platform/os/testing/temp_folder.h"
#include "platform/rtl/dates.h"
#include "testdata/testdata.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using testing::BookDifferences;
using testing::TBatchRunner;
using testing::TBookCells;

const fs::path kExamples = fs::path(ZELTO_SOURCE_DIR) / "examples";
const fs::path kFarms = fs::path(ZELTO_SOURCE_DIR) / "app/tests/data/farms";
const fs::path kClimateDir = testdata::ClimateDir();

using testing::ReadFileText;

// The file with its run cut to the year from its start date, so that every pair runs in minutes.
std::string OneYear(std::string text) {
    std::smatch m;
    const std::regex start("<dt_Start>(\\d+)/(\\d+)/(\\d+)</dt_Start>");
    if (!std::regex_search(text, m, start)) return text;
    const rtl::TDateTime end = rtl::EncodeDate(std::stoi(m[3]) + 1, std::stoi(m[2]), std::stoi(m[1])) - 1;
    const rtl::DateParts e = rtl::DecodeDate(end);
    const std::string endText =
        std::to_string(e.day) + "/" + std::to_string(e.month) + "/" + std::to_string(e.year);
    return std::regex_replace(text, std::regex("<dt_End>[^<]*</dt_End>"), "<dt_End>" + endText + "</dt_End>");
}

class BatchOrder : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* climate : {"ruakura.silo.txt", "dalby.silo.txt"})
            ASSERT_TRUE(fs::is_regular_file(kClimateDir / climate)) << kClimateDir / climate;
        fs::create_directories(dir / "out");
        for (const char* climate : {"ruakura.silo.txt", "dalby.silo.txt"})
            fs::create_symlink(kClimateDir / climate, dir / climate);
    }
    // A copy of the file in the run folder, beside its climate.
    fs::path Copy(const fs::path& file, bool oneYear) {
        const fs::path to = dir / file.filename();
        const std::string text = ReadFileText(file);
        std::ofstream(to, std::ios::binary) << (oneYear ? OneYear(text) : text);
        return to;
    }

    os::testing::TTempFolder folder{"zelto_order"};
    const fs::path dir = folder.Path();
};

// Every pair of farms among the examples and the test farms (cutting, set stocking of dairy, sheep
// and beef, rotations with a holding paddock, rotation cutting, cells, a crop, breeding and trading
// stock, fertiliser, irrigation and inhibitor schedules, fire): B run after A gives B's workbook
// cell for cell.
TEST_F(BatchOrder, EveryFarmGivesTheSameWorkbookWhateverRanBeforeIt) {
    std::vector<fs::path> files;
    for (const char* name : {"dairy_farm.ztsx", "dairy_rotation.ztsx", "sheep_set_stocked.ztsx",
                             "cutting_trial.ztsx", "wheat_crop.ztsx", "old_build_rotation.ztsx"})
        files.push_back(Copy(kExamples / name, true));
    for (const char* name : {"beef_set_stocked.ztsx", "sheep_breeding_rotation.ztsx",
                             "cattle_trading_rotational.ztsx", "set_stocked_previous_animal_set.ztsx"})
        files.push_back(Copy(kFarms / name, true));

    for (const fs::path& a : files) {
        for (const fs::path& b : files) {
            SCOPED_TRACE(a.filename().string() + " then " + b.filename().string());
            TBookCells alone;
            {
                TBatchRunner runner(dir / "user");
                ASSERT_EQ(TLoadCode::Loaded, runner.Load(a));
                ASSERT_EQ(TLoadCode::Loaded, runner.Load(b));
                alone = runner.RunAndExport(b, dir / "out" / "alone.xlsx");
            }
            TBatchRunner runner(dir / "user");
            ASSERT_EQ(TLoadCode::Loaded, runner.Load(a));
            runner.RunAndExport(a, dir / "out" / "first.xlsx");
            ASSERT_EQ(TLoadCode::Loaded, runner.Load(b));
            const TBookCells after = runner.RunAndExport(b, dir / "out" / "after.xlsx");
            ASSERT_FALSE(alone.empty());
            EXPECT_EQ("", BookDifferences(alone, after));
        }
    }
}

// The cutting trial has no animals: run after a set-stocked beef farm its paddock eats nothing.
TEST_F(BatchOrder, CuttingTrialAfterTheBeefFarmRecordsNoIntake) {
    const fs::path beef = Copy(kFarms / "beef_set_stocked.ztsx", false);
    const fs::path trial = Copy(kExamples / "cutting_trial.ztsx", false);
    TBatchRunner runner(dir / "user");
    ASSERT_EQ(TLoadCode::Loaded, runner.Load(beef));
    ASSERT_EQ(TRunOutcome::Completed, runner.Run().kind);
    const model::TStorage& store = runner.Model().Storage();
    EXPECT_GT(store.St_pdk[model::poIntake]->Getx(1, 0, 1990, 365), 0.0f);  // the cattle ate to the end

    ASSERT_EQ(TLoadCode::Loaded, runner.Load(trial));
    ASSERT_EQ(TRunOutcome::Completed, runner.Run().kind);
    for (int year = 1990; year <= 1992; ++year) {
        double intake = 0;
        for (int d = 1; d <= 365; ++d) intake += store.St_pdk[model::poIntake]->Getx(1, 0, year, d);
        EXPECT_EQ(0.0, intake) << year;
    }
}

}  // namespace
}  // namespace app
