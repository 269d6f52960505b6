// The example files run as the batch runs them, over their whole range: each writes the sheets its
// description promises, and the grazed ones have animals that eat and grow.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "app/tests/batch_model_test_support.h"
#include "platform/os/testing/temp_folder.h"
#include "testdata/testdata.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using testing::FindSheet;
using testing::ReadBook;
using testing::SheetNames;
using testing::TBatchRunner;
using testing::TBookCells;
using testing::TSheetCells;
using V = std::vector<std::string>;

const fs::path kExamples = fs::path(ZELTO_SOURCE_DIR) / "examples";
const fs::path kClimateDir = testdata::ClimateDir();

// The numbers of the column headed `title` (heading row 3), one per row below it until the first
// row that has none; nothing when the sheet has no such column.
std::vector<double> Column(const TSheetCells& sheet, const std::string& title) {
    const office::VariantArray& c = sheet.cells;
    std::vector<double> values;
    for (int col = 0; col < c.Cols() && c.Rows() > 2; ++col) {
        const auto* heading = std::get_if<std::string>(&c.At(2, col));
        if (heading == nullptr || *heading != title) continue;
        for (int r = 3; r < c.Rows(); ++r) {
            const auto* v = std::get_if<double>(&c.At(r, col));
            if (v == nullptr) break;
            values.push_back(*v);
        }
        break;
    }
    return values;
}

const V kSinglePaddock = {"Info",           "Whole farm GHG balance", "Pdk 1, data",
                          "Pdk 1, summary", "Soil water, pdk 1",      "NO3, pdk 1",
                          "NH4, pdk 1"};

V WithAnimals(V sheets) {
    sheets.insert(sheets.begin() + 2, {"Animal 1, data", "Animal 1, summary"});
    return sheets;
}

V Rotation(int paddocks) {
    V sheets = {"Info",       "Whole farm GHG balance", "Animal 1, data", "Animal 1, summary",
                "Whole farm", "Whole farm summary"};
    for (int p = 1; p <= paddocks; ++p) {
        sheets.push_back("Pdk " + std::to_string(p) + ", data");
        sheets.push_back("Pdk " + std::to_string(p) + ", summary");
    }
    for (const char* s : {"Soil water", "NO3", "NH4"}) {
        sheets.push_back(std::string(s) + ", whole farm");
        sheets.push_back(std::string(s) + ", pdk 1");
    }
    return sheets;
}

class ExampleWorkbooks : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* climate : {"ruakura.silo.txt", "dalby.silo.txt"})
            ASSERT_TRUE(fs::is_regular_file(kClimateDir / climate)) << kClimateDir / climate;
        for (const char* climate : {"ruakura.silo.txt", "dalby.silo.txt"})
            fs::create_symlink(kClimateDir / climate, dir / climate);
    }
    // The example run on its own, as the only file of a batch of its own fresh model.
    TRunOutcome Simulate(const std::string& name, TBatchRunner& runner) {
        fs::copy_file(kExamples / name, dir / name, fs::copy_options::overwrite_existing);
        return SimulateFile(dir / name, runner);
    }
    TRunOutcome SimulateFile(const fs::path& file, TBatchRunner& runner) {
        EXPECT_EQ(TLoadCode::Loaded, runner.Load(file));
        const TRunOutcome outcome = runner.Run();
        EXPECT_EQ(TRunOutcome::Completed, outcome.kind) << outcome.message;
        return outcome;
    }
    // The same, with its workbook written and read back.
    TBookCells Run(const std::string& name, TExportChoices choices = {true, true, true, true, true, 1}) {
        TBatchRunner runner(dir / "user");
        const TRunOutcome outcome = Simulate(name, runner);
        if (!runner.Model().ExportResults((dir / name).string(), choices, outcome)) return {};
        const fs::path book = dir / (fs::path(name).stem().string() + ".xlsx");
        runner.Model().SaveWorkbook(book.string());
        return ReadBook(book);
    }

    os::testing::TTempFolder folder{"zelto_examples"};
    const fs::path dir = folder.Path();
};

// Each example's workbook holds the sheets its description promises; the grazed ones have animals
// that eat pasture in every year of the run.
TEST_F(ExampleWorkbooks, EveryExampleWritesItsSheetsAndItsAnimalsEat) {
    struct Case {
        const char* file;
        V sheets;
        int years;  // whole calendar years of the run (the summary rows)
        bool grazed;
    };
    const Case cases[] = {
        {"dairy_farm.ztsx", WithAnimals(kSinglePaddock), 4, true},  // whole years 2006 to 2009
        {"dairy_rotation.ztsx", Rotation(4), 4, true},
        {"sheep_set_stocked.ztsx", WithAnimals(kSinglePaddock), 5, true},
        {"old_build_rotation.ztsx", Rotation(2), 3, true},
        {"cutting_trial.ztsx", kSinglePaddock, 3, false},
        // A crop simulation's workbook carries the animal sheets of the export's crop rule.
        {"wheat_crop.ztsx", WithAnimals(kSinglePaddock), 5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const TBookCells book = Run(c.file);
        EXPECT_EQ(c.sheets, SheetNames(book));
        if (!c.grazed) continue;
        const TSheetCells* summary = FindSheet(book, "Animal 1, summary");
        ASSERT_NE(nullptr, summary);
        const std::vector<double> intake = Column(*summary, "Pasture intake, ( kg / animal ) / yr");
        ASSERT_EQ(static_cast<std::size_t>(c.years), intake.size());
        for (std::size_t y = 0; y < intake.size(); ++y) EXPECT_GT(intake[y], 0) << "year " << y + 1;
    }
}

// The set-stocked flock grazes and grows: live weight moves over the run.
TEST_F(ExampleWorkbooks, SetStockedSheepGrowAndEatEveryYear) {
    const TBookCells book = Run("sheep_set_stocked.ztsx");
    const TSheetCells* data = FindSheet(book, "Animal 1, data");
    ASSERT_NE(nullptr, data);
    const std::vector<double> weight = Column(*data, "Animal weight, kg");
    ASSERT_EQ(1827u, weight.size());  // 1988 to 1992, every day
    const auto [lightest, heaviest] = std::minmax_element(weight.begin(), weight.end());
    EXPECT_GT(*lightest, 0);
    EXPECT_GT(*heaviest - *lightest, 1.0);
    const std::vector<double> paddockIntake =
        Column(*FindSheet(book, "Pdk 1, summary"), "Intake, kg dwt / yr");
    ASSERT_EQ(5u, paddockIntake.size());
    for (double v : paddockIntake) EXPECT_GT(v, 0);
}

// An example's main figures for one full calendar year of its run: the whole farm, per hectare.
struct TAnnualFigures {
    double growth;     // net photosynthesis as dry matter, t DM/ha
    double harvested;  // cut, harvested as grain or eaten by the animals, t DM/ha
    double nApplied;   // fertiliser, kg N/ha
    double nFixed;     // kg N/ha
    double nLeached;   // kg N/ha
    double n2o;        // N2O from denitrification, kg N/ha
    double drainage;   // mm
    double soilC;      // change of soil organic carbon, t C/ha
};

// What a real farm could show in one year, whatever the example (kept beside each example's
// figures in examples/README.md): a figure outside its range is a unit slip in an example.
struct TPlausibleRange {
    const char* figure;
    double TAnnualFigures::*value;
    double low, high;
};
const TPlausibleRange kPlausible[] = {
    {"growth, t DM/ha", &TAnnualFigures::growth, 0.1, 40},
    {"harvested, t DM/ha", &TAnnualFigures::harvested, 0, 25},
    {"N applied, kg N/ha", &TAnnualFigures::nApplied, 0, 400},
    {"N fixed, kg N/ha", &TAnnualFigures::nFixed, 0, 400},
    {"N leached, kg N/ha", &TAnnualFigures::nLeached, 0, 200},
    {"N2O, kg N/ha", &TAnnualFigures::n2o, 0, 30},
    {"drainage, mm", &TAnnualFigures::drainage, 0, 2000},
    {"soil C change, t C/ha", &TAnnualFigures::soilC, -10, 10},
};

TAnnualFigures FiguresOfYear(const model::TStorage& store, int year) {
    const auto sum = [&](model::TPdkOutVar v) -> double {
        return store.St_pdk[static_cast<std::size_t>(v)]->Getx(0, 0, year, 0);
    };
    using namespace model;
    return {sum(poNetPhys) / 0.45 / 1000,
            sum(poCutYield) + sum(poGrainYield) + sum(poIntake) / 1000,
            sum(poFertN),
            sum(poNfixed),
            sum(poNleach),
            sum(poN2Odenitr),
            sum(poDrainage),
            sum(poSoilCbalance) / 1000};
}

// The dairy farm started from the bundled initial conditions, found in the user folder as a user
// of the program keeps them.
fs::path DairyFarmFromTheInitialConditions(const fs::path& dir) {
    fs::create_directories(dir / "user");
    fs::copy_file(kExamples / "initial_conditions.pdkx", dir / "user" / "initial_conditions.pdkx",
                  fs::copy_options::overwrite_existing);
    std::string text = testing::ReadFileText(kExamples / "dairy_farm.ztsx");
    const std::string off = "<UseUserPdkVars_IC>FALSE</UseUserPdkVars_IC>";
    const auto at = text.find(off);
    EXPECT_NE(std::string::npos, at);
    if (at != std::string::npos)
        text.replace(at, off.size(),
                     "<UseUserPdkVars_IC>TRUE</UseUserPdkVars_IC>"
                     "<UserPdkVars_IC_name>initial_conditions</UserPdkVars_IC_name>");
    const fs::path file = dir / "dairy_farm_from_initial_conditions.ztsx";
    std::ofstream(file, std::ios::binary) << text;
    return file;
}

// Every example, run alone, stays within what a real farm could show in every full year of its
// run (the dairy farm also from the bundled initial conditions); the means over those years are
// printed as examples/README.md gives them.
TEST_F(ExampleWorkbooks, EveryExampleStaysWithinPlausibleAnnualFigures) {
    const char* const files[] = {"dairy_farm.ztsx",
                                 "dairy_rotation.ztsx",
                                 "sheep_set_stocked.ztsx",
                                 "old_build_rotation.ztsx",
                                 "cutting_trial.ztsx",
                                 "wheat_crop.ztsx",
                                 "dairy_farm.ztsx + initial_conditions.pdkx"};
    for (const std::string file : files) {
        SCOPED_TRACE(file);
        TBatchRunner runner(dir / "user");
        if (file.find(".pdkx") != std::string::npos)
            SimulateFile(DairyFarmFromTheInitialConditions(dir), runner);
        else
            Simulate(file, runner);
        const model::TStorage& store = runner.Model().Storage();
        const model::TStorage_dates& dates = store.Dates();
        ASSERT_GT(dates.NoYrs_full, 0);
        TAnnualFigures mean{};
        for (int year = dates.yr_start_full; year <= dates.yr_end_full; ++year) {
            const TAnnualFigures f = FiguresOfYear(store, year);
            for (const TPlausibleRange& r : kPlausible) {
                EXPECT_GE(f.*r.value, r.low) << r.figure << " in " << year;
                EXPECT_LE(f.*r.value, r.high) << r.figure << " in " << year;
                mean.*r.value += f.*r.value / dates.NoYrs_full;
            }
        }
        std::printf(
            "%-24s growth %5.1f  harvested %5.1f  N applied %7.1f  N fixed %6.1f  N leached %7.1f  "
            "N2O %5.2f  drainage %5.0f  soil C %5.2f\n",
            file.c_str(), mean.growth, mean.harvested, mean.nApplied, mean.nFixed, mean.nLeached, mean.n2o,
            mean.drainage, mean.soilC);
    }
}

// Without the stock export the crop's workbook has no animal sheets.
TEST_F(ExampleWorkbooks, CropWithoutTheStockExportHasNoAnimalSheets) {
    EXPECT_EQ(kSinglePaddock, SheetNames(Run("wheat_crop.ztsx", {true, false, true, true, true, 1})));
}

}  // namespace
}  // namespace app
