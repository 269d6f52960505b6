// The example files run as the batch runs them, over their whole range: each writes the sheets its
// description promises, and the grazed ones have animals that eat and grow.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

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
    // The example run on its own, as the only file of a batch.
    TBookCells Run(const std::string& name, TExportChoices choices = {true, true, true, true, true, 1}) {
        fs::copy_file(kExamples / name, dir / name, fs::copy_options::overwrite_existing);
        TBatchRunner runner(dir / "user");
        EXPECT_EQ(TLoadCode::Loaded, runner.Load(dir / name));
        const TRunOutcome outcome = runner.Run();
        EXPECT_EQ(TRunOutcome::Completed, outcome.kind) << outcome.message;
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

// Without the stock export the crop's workbook has no animal sheets.
TEST_F(ExampleWorkbooks, CropWithoutTheStockExportHasNoAnimalSheets) {
    EXPECT_EQ(kSinglePaddock, SheetNames(Run("wheat_crop.ztsx", {true, false, true, true, true, 1})));
}

}  // namespace
}  // namespace app
