// The example files run as the batch runs them, over their whole range: each writes the sheets its
// description promises, and the grazed ones have animals that eat and grow.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <sstream>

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
        fs::copy_file(kExamples / name, dir / name, fs::copy_options::overwrite_existing);
        return RunFile(dir / name, choices);
    }
    TBookCells RunFile(const fs::path& file, TExportChoices choices = {true, true, true, true, true, 1}) {
        TBatchRunner runner(dir / "user");
        const TRunOutcome outcome = SimulateFile(file, runner);
        if (!runner.Model().ExportResults(file.string(), choices, outcome)) return {};
        const fs::path book = file.parent_path() / (file.stem().string() + ".xlsx");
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
        // A crop runs no animals: its animal system is set aside, and has no sheets.
        {"wheat_crop.ztsx", kSinglePaddock, 5, false},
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
    double growth;        // net photosynthesis as dry matter, t DM/ha
    double harvested;     // cut, harvested as grain or eaten by the animals, t DM/ha
    double nApplied;      // fertiliser, kg N/ha
    double nFixed;        // kg N/ha
    double nLeached;      // kg N/ha
    double n2o;           // N2O from denitrification, kg N/ha
    double drainage;      // mm
    double soilC;         // change of soil organic carbon, t C/ha
    double nMineralised;  // the workbook's "Annual N mineralization", kg N/ha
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
            sum(poSoilCbalance) / 1000,
            sum(poNmineralization)};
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

// One figure as examples/README.md writes it: at the README's own number of decimals, a minus
// sign for a negative value and a plus sign where the README writes one.
std::string AsWritten(double value, int decimals, bool signed_ = false) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, std::fabs(value));
    const bool zero = std::string(text).find_first_not_of("0.") == std::string::npos;
    if (zero) return text;
    if (value < 0) return "\u2212" + std::string(text);
    return (signed_ ? "+" : "") + std::string(text);
}

// The first number of a table cell as written ("6.2 (eaten)", "\u22121.1", "+2.6"), with its
// number of decimals; nothing when the cell holds none.
std::optional<std::pair<std::string, int>> NumberInCell(std::string cell) {
    for (std::size_t at; (at = cell.find("\u2212")) != std::string::npos;) cell.replace(at, 3, "-");
    std::size_t begin = cell.find_first_of("+-0123456789");
    if (begin == std::string::npos) return std::nullopt;
    std::size_t end = cell.find_first_not_of("+-0123456789.", begin);
    std::string number = cell.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
    const std::size_t point = number.find('.');
    const int decimals = point == std::string::npos ? 0 : static_cast<int>(number.size() - point - 1);
    const double value = std::stod(number);
    return std::make_pair(AsWritten(value, decimals, number[0] == '+'), decimals);
}

std::vector<std::string> Cells(const std::string& row) {
    std::vector<std::string> cells;
    std::size_t from = row.find('|') + 1;
    for (std::size_t bar; (bar = row.find('|', from)) != std::string::npos; from = bar + 1)
        cells.push_back(row.substr(from, bar - from));
    return cells;
}

// The README's figures are the runs themselves, made the way the README says: every row of its
// table of annual figures and the figures its text gives for the run from the initial conditions,
// recomputed here at the README's own precision. A change of the model that moves a figure fails
// here until the README says what the program now gives.
TEST_F(ExampleWorkbooks, ReadmeFiguresAreWhatTheExamplesGive) {
    const std::string readme = testing::ReadFileText(kExamples / "README.md");
    const std::size_t table = readme.find("| file | years | growth");
    ASSERT_NE(std::string::npos, table);
    // scripts/run's own folder: the dairy farm beside the bundled eleven-year excerpt.
    const fs::path excerpt = dir / "excerpt";
    fs::create_directories(excerpt);
    fs::copy_file(kExamples / "ruakura.silo.txt", excerpt / "ruakura.silo.txt");
    fs::copy_file(kExamples / "dairy_farm.ztsx", excerpt / "dairy_farm.ztsx");

    struct TRun {
        std::vector<TAnnualFigures> years;  // from firstYear on
        int firstYear = 0;
        TAnnualFigures mean{};
    };
    const auto run = [&](const std::string& label) {
        TBatchRunner runner(dir / "user");
        if (label.find("initial_conditions.pdkx") != std::string::npos)
            SimulateFile(DairyFarmFromTheInitialConditions(dir), runner);
        else if (label.find("scripts/run") != std::string::npos)
            SimulateFile(excerpt / "dairy_farm.ztsx", runner);
        else
            Simulate(label.substr(label.find('`') + 1, label.find(".ztsx") + 4 - label.find('`')), runner);
        const model::TStorage& store = runner.Model().Storage();
        const model::TStorage_dates& dates = store.Dates();
        TRun r;
        r.firstYear = dates.yr_start_full;
        for (int year = dates.yr_start_full; year <= dates.yr_end_full; ++year) {
            r.years.push_back(FiguresOfYear(store, year));
            for (const TPlausibleRange& range : kPlausible)
                r.mean.*range.value += r.years.back().*range.value / dates.NoYrs_full;
        }
        return std::make_pair(
            r, std::to_string(dates.yr_start_full) + "\u2013" + std::to_string(dates.yr_end_full));
    };

    int rows = 0;
    std::optional<TRun> coldStart, fromInitialConditions;
    std::map<std::string, TRun> coldRuns;  // the rows run cold on the full series, by file
    std::istringstream lines(readme.substr(table));
    std::string line;
    std::getline(lines, line);  // the heading
    std::getline(lines, line);  // |---|
    while (std::getline(lines, line) && line.rfind("|", 0) == 0) {
        const std::vector<std::string> cells = Cells(line);
        if (cells.size() < 10 || cells[0].find(".ztsx") == std::string::npos) continue;
        SCOPED_TRACE(cells[0]);
        ++rows;
        const auto [figures, years] = run(cells[0]);
        EXPECT_EQ(" " + years + " ", cells[1]);
        for (std::size_t k = 0; k < std::size(kPlausible); ++k) {
            const auto written = NumberInCell(cells[2 + k]);
            ASSERT_TRUE(written.has_value()) << cells[2 + k];
            const bool signed_ = written->first[0] == '+';
            EXPECT_EQ(written->first, AsWritten(figures.mean.*kPlausible[k].value, written->second, signed_))
                << kPlausible[k].figure;
        }
        if (cells[0].find("initial_conditions.pdkx") == std::string::npos &&
            cells[0].find("scripts/run") == std::string::npos)
            coldRuns.emplace(
                cells[0].substr(cells[0].find('`') + 1, cells[0].find(".ztsx") + 4 - cells[0].find('`')),
                figures);
        if (cells[0] == " `dairy_farm.ztsx` ") coldStart = figures;
        if (cells[0].find("initial_conditions.pdkx") != std::string::npos) fromInitialConditions = figures;
    }
    EXPECT_EQ(8, rows);
    ASSERT_TRUE(coldStart.has_value());
    ASSERT_TRUE(fromInitialConditions.has_value());

    // The text on the run from the initial conditions: each year's range and the mean.
    const auto range = [&](double TAnnualFigures::*value, int decimals, bool signed_) {
        double low = 1e300, high = -1e300;
        for (const TAnnualFigures& f : fromInitialConditions->years) {
            low = std::min(low, f.*value);
            high = std::max(high, f.*value);
        }
        return std::make_pair(AsWritten(low, decimals, signed_), AsWritten(high, decimals, signed_));
    };
    const TRun& ic = *fromInitialConditions;
    const auto [minLow, minHigh] = range(&TAnnualFigures::nMineralised, 0, false);
    const auto [leachLow, leachHigh] = range(&TAnnualFigures::nLeached, 0, false);
    const auto [cLow, cHigh] = range(&TAnnualFigures::soilC, 1, true);
    const std::string text = std::regex_replace(readme, std::regex("\\s+"), " ");
    for (const std::string& said : {
             "each full year mineralises " + minLow + "\u2013" + minHigh + " kg N/ha",
             "N leaching is " + leachLow + "\u2013" + leachHigh + " kg N/ha/yr (" +
                 AsWritten(ic.mean.nLeached, 0) + " on average",
             "soil carbon moves by " + cLow + " to " + cHigh + " t C/ha/yr (" + AsWritten(ic.mean.soilC, 1) +
                 " on average",
             "Growth and intake are those of the cold start (" + AsWritten(coldStart->mean.growth, 1) +
                 " and " + AsWritten(coldStart->mean.harvested, 1) + " t DM/ha/yr)",
         })
        EXPECT_NE(std::string::npos, text.find(said)) << "examples/README.md does not say: " << said;
    // "Those of the cold start": the same at the precision the README gives them.
    EXPECT_EQ(AsWritten(coldStart->mean.growth, 1), AsWritten(ic.mean.growth, 1));
    EXPECT_EQ(AsWritten(coldStart->mean.harvested, 1), AsWritten(ic.mean.harvested, 1));

    // The text on what the cold runs show, figure by figure.
    ASSERT_EQ(6u, coldRuns.size());
    const auto mean = [&](const char* file, double TAnnualFigures::*value, int decimals,
                          bool signed_ = false) {
        return AsWritten(coldRuns.at(file).mean.*value, decimals, signed_);
    };
    // Over the cold runs: the lowest and highest of their means, and of their single years (with
    // the year and run of the highest leaching).
    double coldLeachLow = 1e300, coldLeachHigh = -1e300, coldLeachYearHigh = -1e300, soilCLow = 1e300,
           soilCHigh = -1e300, soilCYearLow = 1e300, soilCYearHigh = -1e300;
    std::string leachiest;
    std::map<std::string, std::string> soilCWay;  // run: "rises", "holds" or "falls"
    for (const auto& [file, r] : coldRuns) {
        coldLeachLow = std::min(coldLeachLow, r.mean.nLeached);
        coldLeachHigh = std::max(coldLeachHigh, r.mean.nLeached);
        soilCLow = std::min(soilCLow, r.mean.soilC);
        soilCHigh = std::max(soilCHigh, r.mean.soilC);
        const std::string c = AsWritten(r.mean.soilC, 1);
        soilCWay[file] = c == "0.0" ? "holds" : r.mean.soilC > 0 ? "rises" : "falls";
        for (std::size_t y = 0; y < r.years.size(); ++y) {
            if (r.years[y].nLeached > coldLeachYearHigh) {
                coldLeachYearHigh = r.years[y].nLeached;
                leachiest = file + " " + std::to_string(r.firstYear + static_cast<int>(y));
            }
            soilCYearLow = std::min(soilCYearLow, r.years[y].soilC);
            soilCYearHigh = std::max(soilCYearHigh, r.years[y].soilC);
        }
    }
    EXPECT_EQ("dairy_rotation.ztsx 2012", leachiest);
    EXPECT_EQ((std::map<std::string, std::string>{{"cutting_trial.ztsx", "holds"},
                                                  {"dairy_farm.ztsx", "falls"},
                                                  {"dairy_rotation.ztsx", "rises"},
                                                  {"old_build_rotation.ztsx", "rises"},
                                                  {"sheep_set_stocked.ztsx", "rises"},
                                                  {"wheat_crop.ztsx", "falls"}}),
              soilCWay)
        << "examples/README.md says where the soil carbon rises, holds and falls";
    std::vector<std::string> fertiliserByYear;
    for (const TAnnualFigures& f : coldRuns.at("dairy_rotation.ztsx").years)
        fertiliserByYear.push_back(AsWritten(f.nApplied, 0));
    double trialFertiliser = 0;
    for (const TAnnualFigures& f : coldRuns.at("cutting_trial.ztsx").years) trialFertiliser += f.nApplied;
    const TRun& wheat = coldRuns.at("wheat_crop.ztsx");
    for (const std::string& said : {
             "leaching is near zero (" + AsWritten(coldLeachLow, 1) + "\u2013" + AsWritten(coldLeachHigh, 1) +
                 " kg N/ha/yr on average over a run, at most " + AsWritten(coldLeachYearHigh, 1) +
                 " in any one year, the dairy rotation's 2012",
             "carbon moves by " + AsWritten(soilCLow, 1, true) + " to " + AsWritten(soilCHigh, 1, true) +
                 " t C/ha/yr on average over a run (" + AsWritten(soilCYearLow, 1, true) + " to " +
                 AsWritten(soilCYearHigh, 1, true) + " in single years)",
             std::string(
                 "It rises under the rotations and the sheep, holds under the cutting trial and falls "
                 "under the dairy farm and the wheat crop"),
             "the wheat's grain (" + mean("wheat_crop.ztsx", &TAnnualFigures::harvested, 1) + " t/ha",
             "N2O is high (about " + mean("dairy_farm.ztsx", &TAnnualFigures::n2o, 0) + " kg N/ha/yr",
             "(" + mean("dairy_rotation.ztsx", &TAnnualFigures::growth, 1) +
                 " t DM/ha/yr in `dairy_rotation.ztsx`, " +
                 mean("old_build_rotation.ztsx", &TAnnualFigures::growth, 1) +
                 " in `old_build_rotation.ztsx`; " +
                 mean("sheep_set_stocked.ztsx", &TAnnualFigures::growth, 1) + " for the sheep)",
             "grazed (" + mean("dairy_rotation.ztsx", &TAnnualFigures::harvested, 1) + " and " +
                 mean("old_build_rotation.ztsx", &TAnnualFigures::harvested, 1) + " t DM/ha/yr eaten or cut)",
             "soil carbon rises by " + mean("dairy_rotation.ztsx", &TAnnualFigures::soilC, 1) + " and " +
                 mean("old_build_rotation.ztsx", &TAnnualFigures::soilC, 1) + " t C/ha/yr",
             "(" + fertiliserByYear[0] + " in 2010, " + fertiliserByYear[1] + " in 2011, none after)",
             std::string("(five applications of 25, after the cuts of 1990\u20131991)"),
         })
        EXPECT_NE(std::string::npos, text.find(said)) << "examples/README.md does not say: " << said;
    // "None after"; "five applications of 25"; "over a tenth of the wheat's fertiliser".
    for (std::size_t y = 2; y < fertiliserByYear.size(); ++y)
        EXPECT_EQ("0", fertiliserByYear[y]) << "year " << y;
    EXPECT_EQ("125", AsWritten(trialFertiliser, 0));
    EXPECT_GT(wheat.mean.n2o, wheat.mean.nApplied / 10);
    EXPECT_NE(std::string::npos, text.find("over a tenth of the wheat's fertiliser"));
}

// The lowest and highest of `values` as the README writes a range ("0.75 to 1.19", "0 to 9.1": none
// at all is 0), at its decimals, after scaling; one figure when both ends read alike.
std::string Span(const std::vector<double>& values, int decimals, double scale = 1) {
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    const auto written = [&](double v) { return v == 0 ? std::string("0") : AsWritten(v * scale, decimals); };
    const std::string a = written(*low), b = written(*high);
    return a == b ? a : a + " to " + b;
}

double Mean(const std::vector<double>& values) {
    double sum = 0;
    for (double v : values) sum += v;
    return values.empty() ? 0 : sum / static_cast<double>(values.size());
}

// The README's account of how the dairy farm's cows are fed and grazed is the run itself, made as it
// says (the bundled climate excerpt): the year's feed by kind, the days milking and dry, the bare
// sward's days and its longest spell, and the paddock's nitrogen. A change of the model's feeding
// that moves a figure fails here until the README says what the program now gives.
TEST_F(ExampleWorkbooks, DairyFarmFeedingIsWhatTheReadmeSays) {
    const fs::path excerpt = dir / "excerpt";
    fs::create_directories(excerpt);
    fs::copy_file(kExamples / "ruakura.silo.txt", excerpt / "ruakura.silo.txt");
    fs::copy_file(kExamples / "dairy_farm.ztsx", excerpt / "dairy_farm.ztsx");
    const TBookCells book = RunFile(excerpt / "dairy_farm.ztsx");
    const TSheetCells* summary = FindSheet(book, "Animal 1, summary");
    const TSheetCells* daily = FindSheet(book, "Animal 1, data");
    const TSheetCells* paddock = FindSheet(book, "Pdk 1, data");
    const TSheetCells* paddockYears = FindSheet(book, "Pdk 1, summary");
    ASSERT_TRUE(summary && daily && paddock && paddockYears);

    // A cow's year, 2006 to 2009 (kg DM and kg N a cow).
    const auto yearly = [&](const std::string& what, const char* unit) {
        return Column(*summary, what + ", ( " + unit + " / animal ) / yr");
    };
    const std::vector<double> total = yearly("Intake", "kg"), conc = yearly("Concentrate intake", "kg"),
                              forage = yearly("Forage intake", "kg"),
                              pasture = yearly("Pasture intake", "kg"), n = yearly("N intake", "kg N"),
                              concN = yearly("Concentrate N intake", "kg N"),
                              forageN = yearly("Forage N intake", "kg N"),
                              pastureN = yearly("Pasture N intake", "kg N");
    ASSERT_EQ(4u, total.size());
    std::vector<double> supplementShare, supplementN, supplementNShare, paddockN, supplementNPerHa;
    for (std::size_t y = 0; y < total.size(); ++y) {
        supplementShare.push_back((conc[y] + forage[y]) / total[y] * 100);
        supplementN.push_back(concN[y] + forageN[y]);
        supplementNShare.push_back(supplementN.back() / n[y] * 100);
        paddockN.push_back(3 * pastureN[y]);
        supplementNPerHa.push_back(3 * supplementN.back());
    }

    // Day by day: the milking days and the dry ones.
    const std::vector<double> milk = Column(*daily, "Lactation, ( L / animal ) / day");
    const auto daily_ = [&](const char* what) {
        return Column(*daily, std::string(what) + ", ( kg / animal ) / day");
    };
    const std::vector<double> dConc = daily_("Concentrate intake"), dPasture = daily_("Pasture intake"),
                              dForage = daily_("Forage intake"), dTotal = daily_("Intake");
    ASSERT_EQ(1826u, milk.size());
    std::vector<double> mConc, mPasture, mForage, mTotal, dryConc, dryPasture, dryForage;
    for (std::size_t d = 0; d < milk.size(); ++d) {
        if (milk[d] > 0) {
            mConc.push_back(dConc[d]), mPasture.push_back(dPasture[d]), mForage.push_back(dForage[d]);
            mTotal.push_back(dTotal[d]);
        } else {
            dryConc.push_back(dConc[d]), dryPasture.push_back(dPasture[d]), dryForage.push_back(dForage[d]);
        }
    }

    // The sward's bare days (under 10 kg DM/ha), their longest spell and what a cow eats on them.
    const std::vector<double> density = Column(*paddock, "Stock density, animals / ha");
    const std::vector<double> sward = Column(*paddock, "Total dwt, t / ha");
    const std::vector<double> day = Column(*paddock, "Day"), month = Column(*paddock, "Month"),
                              year = Column(*paddock, "Year");
    ASSERT_EQ(1826u, sward.size());
    std::vector<double> barePasture, bareTotal;
    std::size_t longest = 0, longestEnd = 0;
    for (std::size_t d = 0, spell = 0; d < sward.size(); ++d) {
        spell = sward[d] < 0.010 ? spell + 1 : 0;
        if (spell == 0) continue;
        barePasture.push_back(dPasture[d]), bareTotal.push_back(dTotal[d]);
        if (spell > longest) longest = spell, longestEnd = d;
    }
    ASSERT_GT(longest, 0u);
    const char* const months[] = {"January", "February", "March",     "April",   "May",      "June",
                                  "July",    "August",   "September", "October", "November", "December"};
    const auto date = [&](std::size_t d, bool withYear) {
        return AsWritten(day[d], 0) + " " + months[static_cast<int>(month[d]) - 1] +
               (withYear ? " " + AsWritten(year[d], 0) : "");
    };
    const std::size_t longestStart = longestEnd + 1 - longest;
    // The same bare days with the full 30-year series beside the file.
    const std::vector<double> fullSward =
        Column(*FindSheet(Run("dairy_farm.ztsx"), "Pdk 1, data"), "Total dwt, t / ha");
    ASSERT_EQ(1826u, fullSward.size());
    const auto bare = [](const std::vector<double>& s) {
        return std::to_string(std::count_if(s.begin(), s.end(), [](double v) { return v < 0.010; }));
    };

    const std::vector<double> dung = Column(*paddockYears, "Annual dung N inputs, ( kg N / ha ) / yr"),
                              urine = Column(*paddockYears, "Annual urine N inputs, ( kg N / ha ) / yr"),
                              fixed = Column(*paddockYears, "N fixed, ( kg N / ha ) / yr )");
    ASSERT_EQ(4u, dung.size());
    std::vector<double> returned;
    for (std::size_t y = 0; y < dung.size(); ++y) returned.push_back(dung[y] + urine[y]);
    const auto thousands = [](std::size_t v) {
        std::string s = std::to_string(v);
        return s.size() > 3 ? s.insert(s.size() - 3, ",") : s;
    };

    const std::string text =
        std::regex_replace(testing::ReadFileText(kExamples / "README.md"), std::regex("\\s+"), " ");
    for (const std::string& said : {
             "A cow eats " + Span(total, 1, 1e-3) + " t DM a year (2006\u20132009",
             Span(conc, 1, 1e-3) + " t of concentrate (\"Concentrate intake\"), " + Span(forage, 2, 1e-3) +
                 " t of forage (\"Forage intake\") and " + Span(pasture, 2, 1e-3) + " t of pasture",
             "supplements are " + Span(supplementShare, 0) + " % of what she eats",
             "Of the " + Span(n, 0) + " kg N she eats (\"N intake\"), " + Span(concN, 0) +
                 " kg come with the concentrate and " + Span(forageN, 0) +
                 " with the forage: " + Span(supplementN, 0) + " kg N, " + Span(supplementNShare, 0) + " %",
             "on the " + thousands(mConc.size()) + " milking days of the " + thousands(milk.size()),
             "a cow eats " + Span(mConc, 1) + " kg of concentrate (" + AsWritten(Mean(mConc), 1) +
                 " on average), " + Span(mPasture, 1) + " of pasture (" + AsWritten(Mean(mPasture), 1) +
                 ") and " + Span(mForage, 1) + " of forage (" + AsWritten(Mean(mForage), 1) + "), " +
                 AsWritten(Mean(mTotal), 1) + " kg in all on average",
             "on the " + std::to_string(dryConc.size()) + " dry days no concentrate, " + Span(dryPasture, 1) +
                 " kg of pasture (" + AsWritten(Mean(dryPasture), 1) + ") and " + Span(dryForage, 1) +
                 " of forage (" + AsWritten(Mean(dryForage), 1) + ")",
             "is " + Span(density, 0) + " on all " + thousands(density.size()) + " days",
             "below 0.010 t DM/ha (10 kg) on " + bare(sward) + " of them (" + bare(fullSward) +
                 " with the full 30-year series)",
             "the longest " + std::to_string(longest) + " days (" + date(longestStart, false) + " to " +
                 date(longestEnd, true) + ")",
             "On those days a cow eats " + AsWritten(Mean(barePasture), 1) +
                 " kg DM of pasture on average and " + AsWritten(Mean(bareTotal), 1) + " kg in all",
             "The three cows eat " + Span(paddockN, 0) + " kg N/ha a year from the paddock",
             "and " + Span(supplementNPerHa, 0) + " kg N/ha in supplements",
             "where the clover fixes " + Span(fixed, 0),
             "return " + Span(returned, 0) + " kg N/ha a year in dung and urine",
         })
        EXPECT_NE(std::string::npos, text.find(said)) << "examples/README.md does not say: " << said;
    // "No concentrate" on the dry days, and stocked every day.
    EXPECT_EQ(0, *std::max_element(dryConc.begin(), dryConc.end()));
    EXPECT_EQ(milk.size(), mConc.size() + dryConc.size());
}

// Without the stock export the crop's workbook has no animal sheets.
TEST_F(ExampleWorkbooks, CropWithoutTheStockExportHasNoAnimalSheets) {
    EXPECT_EQ(kSinglePaddock, SheetNames(Run("wheat_crop.ztsx", {true, false, true, true, true, 1})));
}

}  // namespace
}  // namespace app
