// Lambs at foot in a rotation: the tests' breeding flock grazed in rotation (150 ewes in animal
// system 3 lambing single lambs on 1 September 1991, their lambs in system 4) gave milk that went
// nowhere, its lambs taking none and falling from their birth weight for weeks. They drink it now,
// and a day whose milk does not reach the lambs stops the run with a note that says so.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/tests/batch_model_test_support.h"
#include "model/sim.h"
#include "platform/os/testing/temp_folder.h"
#include "platform/rtl/dates.h"
#include "testdata/testdata.h"

namespace app {
namespace {

namespace fs = std::filesystem;

constexpr int kEwes = 3, kLambs = 4;

// The breeding flock's file in a temporary folder, with its Ruakura weather beside it.
struct FlockFolder {
    os::testing::TTempFolder folder{"zelto_young_milk"};
    fs::path dir = folder.Path();
    fs::path file = dir / "sheep_breeding_rotation.ztsx";
    FlockFolder() {
        fs::create_directories(dir / "user");
        fs::copy_file(fs::path(ZELTO_SOURCE_DIR) / "app/tests/data/farms/sheep_breeding_rotation.ztsx", file);
        fs::copy_file(testdata::ClimateFile("ruakura.silo.txt"), dir / "ruakura.silo.txt");
    }
};

// The lambs drink their ewes' milk from their birth day and grow. On their tenth day each lamb's
// milk is worked from the ewes' own figures: a ewe's milk over the lambs a ewe has (the flock's
// lambs over its ewes), all of which a lamb drinks while it needs more. Their first 30 days they
// gain more than 0.15 kg a day, where a suckled lamb gains 0.2 to 0.3 (unsuckled, the lambs born
// at 6 kg weighed 5.90 kg after their first day and 4.12 kg after their thirtieth).
TEST(YoungAtFootMilk, TheRotationsLambsDrinkTheirEwesMilkAndGrow) {
    FlockFolder f;
    testing::TBatchRunner runner(f.dir / "user");
    ASSERT_EQ(TLoadCode::Loaded, runner.Load(f.file));
    model::TQXsim& sim = runner.Model().Sim();
    ASSERT_EQ(2, sim.ManOption());
    ASSERT_EQ(2, sim.GetManOption_stock(model::atSheep));
    const model::TDateTime born = rtl::EncodeDate(1991, 9, 1);
    double birthWeight = 0, tenthDayMilk = -1, tenthDayShare = 0, tenthDayNeed = 0, thirtiethDayWeight = 0;
    const TRunOutcome outcome = runner.Model().RunSimulation([&] {
        const model::TDateTime today = sim.Today();
        if (today == born) birthWeight = sim.BodyAfterHerd(kLambs);
        if (today == born + 9) {
            const int ewes = sim.GetNoAnimals(model::atSheep, kEwes),
                      lambs = sim.GetNoAnimals(model::atSheep, kLambs);
            tenthDayShare =
                static_cast<double>(sim.Animals[kEwes]->Vars().Milk) / (static_cast<double>(lambs) / ewes);
            tenthDayMilk = sim.Animals[kLambs]->Intake().Intake_milk;
            tenthDayNeed = sim.Animals[kLambs]->Intake().Intake_milk_req;
        }
        if (today == born + 30) thirtiethDayWeight = sim.Animals[kLambs]->Vars().W;
        return false;
    });
    EXPECT_EQ(TRunOutcome::Completed, outcome.kind) << outcome.message;
    EXPECT_NEAR(6.0, birthWeight, 0.01);
    // A ewe's milk then is over a litre a day, and the lambs still want more.
    EXPECT_GT(tenthDayShare, 1.0);
    EXPECT_GT(tenthDayNeed, tenthDayShare);
    EXPECT_NEAR(tenthDayShare, tenthDayMilk, 1e-6 * tenthDayShare);
    EXPECT_GT(thirtiethDayWeight, birthWeight + 30 * 0.15);
}

// A day on which the lambs take less milk than their ewes gave stops the run "Run incomplete",
// its note naming the lambs' system and the ewes' and both figures: here the flock's run loses a
// lamb on its second day, the rest still handed one ewe's milk each.
TEST(YoungAtFootMilk, ADayWhoseMilkDoesNotReachTheLambsStopsTheRunByName) {
    FlockFolder f;
    testing::TBatchRunner runner(f.dir / "user");
    ASSERT_EQ(TLoadCode::Loaded, runner.Load(f.file));
    model::TQXsim& sim = runner.Model().Sim();
    const model::TDateTime born = rtl::EncodeDate(1991, 9, 1);
    const TRunOutcome outcome = runner.Model().RunSimulation([&] {
        if (sim.Today() == born + 1) sim.SetNoAnimals(model::atSheep, kLambs, 149);
        return false;
    });
    ASSERT_EQ(TRunOutcome::Stopped, outcome.kind) << outcome.message;
    EXPECT_EQ(born + 2, outcome.stopDay);
    // The day that stopped ran its animals before it stopped: the ewe's milk is that day's.
    const double ewe = sim.Animals[kEwes]->Vars().Milk;
    const std::string lead = "Stopped on 03/09/1991: Animal system 4 (sheep): young at foot took ";
    ASSERT_EQ(0u, outcome.message.rfind(lead, 0)) << outcome.message;
    const std::string of = " L of milk a day, of the ";
    const std::size_t gaveAt = outcome.message.find(of);
    ASSERT_NE(std::string::npos, gaveAt) << outcome.message;
    EXPECT_NE(std::string::npos, outcome.message.find(" L their dams in animal system 3 gave"))
        << outcome.message;
    const double took = std::strtod(outcome.message.c_str() + lead.size(), nullptr);
    const double gave = std::strtod(outcome.message.c_str() + gaveAt + of.size(), nullptr);
    EXPECT_NEAR(150 * ewe, gave, 1e-5 * gave);
    EXPECT_NEAR(149 * ewe, took, 1e-5 * gave);

    // The workbook of the days before it says so on its Info sheet.
    ASSERT_TRUE(runner.Model().ExportResults(f.file.string(), TExportChoices{true, true, true, true, true, 1},
                                             outcome));
    runner.Model().SaveWorkbook((f.dir / "flock.xlsx").string());
    const testing::TBookCells book = testing::ReadBook(f.dir / "flock.xlsx");
    const testing::TSheetCells* info = testing::FindSheet(book, "Info");
    ASSERT_NE(nullptr, info);
    bool noted = false;
    for (int r = 0; r < info->cells.Rows(); ++r) {
        const auto* text = std::get_if<std::string>(&info->cells.At(r, 0));
        if (text != nullptr && *text == "Run incomplete: " + outcome.message) noted = true;
    }
    EXPECT_TRUE(noted);
}

}  // namespace
}  // namespace app
