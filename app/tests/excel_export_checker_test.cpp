// Runs the independent checker (Python, openpyxl) over saved results workbooks.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

#include "app/tests/excel_export_fixture.h"

using namespace app;
using exporttest::ExportRun;
using exporttest::RunShape;

namespace {

const std::string kChecker = std::string(ZELTO_SOURCE_DIR) + "/app/tests/check_results_workbook.py";

std::string Json(const std::vector<int>& v) {
    std::string s = "[";
    for (size_t i = 0; i < v.size(); ++i) s += (i ? ", " : "") + std::to_string(v[i]);
    return s + "]";
}

// What the run was, told in the checker's terms (taken from the test's own set-up).
std::string Facts(const RunShape& shape, ExportRun& run, const TExportChoices& ch) {
    const TExportSim& sim = run.Sim();
    std::ostringstream f;
    const auto iso = [](double day) {
        const rtl::DateParts p = rtl::DecodeDate(day);
        char text[16];
        std::snprintf(text, sizeof text, "%04d-%02d-%02d", p.year, p.month, p.day);
        return std::string(text);
    };
    f << "{\"first_day\": \"" << iso(shape.dt_start) << "\", \"last_day\": \"" << iso(shape.dt_end) << "\", ";
    f << "\"paddocks\": " << Json(shape.paddocks) << ", \"no_paddocks\": " << shape.paddocks.size()
      << ", \"single\": " << (shape.single ? "true" : "false")
      << ", \"single_paddock\": " << shape.paddocks.front() << ", \"animals\": " << Json(shape.animals)
      << ", \"man_option\": " << shape.manOption
      << ", \"include_an_averages\": " << (sim.IncludeAnAverages ? "true" : "false")
      << ", \"f_CH4\": " << sim.CH4toCO2e << ", \"f_N2O\": " << sim.N2OtoCO2e << ", \"fMilkSolids\": 0.13"
      << ", \"fN_milk\": 0.0055, \"no_layers\": " << shape.noLayers << ", \"layers_cm\": [";
    for (int i = 1; i <= 32; ++i) f << (i > 1 ? ", " : "") << "[" << (i - 1) * 10 << ", " << i * 10 << "]";
    f << "], \"species\": {";
    bool firstPdk = true;
    for (int p : shape.paddocks) {
        f << (firstPdk ? "" : ", ") << "\"" << p << "\": {";
        firstPdk = false;
        bool firstSlot = true;
        for (int s = 1; s <= 8; ++s) {
            if (sim.Paddocks[p].SlotSpecies[s].empty()) continue;
            f << (firstSlot ? "" : ", ") << "\"" << s << "\": \"" << sim.Paddocks[p].SlotSpecies[s] << "\"";
            firstSlot = false;
        }
        f << "}";
    }
    f << "}, \"choices\": {\"ghg\": " << ch.GHG << ", \"stock\": " << ch.Stock
      << ", \"paddock\": " << ch.Paddock << ", \"soil_water\": " << ch.SoilWater
      << ", \"soil_n\": " << ch.SoilN << ", \"profile_paddock\": " << ch.ProfilePaddock << "}}";
    std::string s = f.str();
    return s;
}

struct CheckResult {
    int status = -1;
    std::string output;
};

CheckResult RunChecker(const std::string& workbook, const std::string& facts,
                       const exporttest::fs::path& dir) {
    const std::string factsFile = (dir / "facts.json").string();
    const std::string outFile = (dir / "checker.txt").string();
    std::ofstream(factsFile) << facts;
    const std::string cmd =
        "/usr/bin/python3 '" + kChecker + "' '" + workbook + "' '" + factsFile + "' > '" + outFile + "' 2>&1";
    const int raw = std::system(cmd.c_str());
    CheckResult r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::ifstream in(outFile);
    std::stringstream ss;
    ss << in.rdbuf();
    r.output = ss.str();
    return r;
}

TExportChoices All(int profile) {
    TExportChoices c;
    c.GHG = c.Stock = c.Paddock = c.SoilWater = c.SoilN = true;
    c.ProfilePaddock = profile;
    return c;
}

// Exports, saves and closes the run's workbook; returns its path.
std::string SaveExport(ExportRun& run, const TExportChoices& ch,
                       const std::function<void(office::Workbook&)>& tamper = {}) {
    EXPECT_TRUE(ExportResults(run.Ex(), ch));
    office::Workbook& book = *run.Ex().xlBook;
    if (tamper) tamper(book);
    const std::string path = (run.Root() / "results.xlsx").string();
    book.SaveAs(path);
    book.Close();
    return path;
}

}  // namespace

TEST(ResultsWorkbookChecker, SyntheticRunPassesTheIndependentChecks) {
    RunShape
        shape;  // paddocks 2 and 5, animal system 1, rotational grazing, ten full years and two part-years
    ExportRun run(shape);
    const TExportChoices ch = All(5);
    const std::string path = SaveExport(run, ch);
    const CheckResult r = RunChecker(path, Facts(shape, run, ch), run.Root());
    EXPECT_EQ(r.status, 0) << r.output;
    // Every sheet is read by a check of its own: a sheet the checker passed over fails it.
    EXPECT_NE(r.output.find("16 sheets, 16 checked"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find(" 0 failures"), std::string::npos) << r.output;
    std::cout << r.output;
}

TEST(ResultsWorkbookChecker, AveragedAnimalsAndShortRun) {
    RunShape shape;
    shape.paddocks = {1, 3};
    shape.animals = {2, 4};
    shape.manOption = 1;
    shape.dt_start = rtl::EncodeDate(2001, 1, 1);
    shape.dt_end = rtl::EncodeDate(2003, 2, 10);
    ExportRun run(shape);
    run.Sim().IncludeAnAverages = true;
    const TExportChoices ch = All(3);
    const CheckResult r = RunChecker(SaveExport(run, ch), Facts(shape, run, ch), run.Root());
    EXPECT_EQ(r.status, 0) << r.output;
}

TEST(ResultsWorkbookChecker, TamperedAnnualSumIsCaught) {
    RunShape shape;
    shape.dt_start = rtl::EncodeDate(2001, 1, 1);
    shape.dt_end = rtl::EncodeDate(2002, 12, 31);
    ExportRun run(shape);
    const TExportChoices ch = All(2);
    const std::string path = SaveExport(run, ch, [](office::Workbook& book) {
        office::Worksheet& s = book.Worksheets("Pdk 2, summary");
        const double v = std::get<double>(s.Cell(5, 2));
        s.SetCell(5, 2, v + 0.5);  // the 2002 "Net phys" sum
    });
    const CheckResult r = RunChecker(path, Facts(shape, run, ch), run.Root());
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find("Pdk 2, summary: Net phys, kg C / yr 2002"), std::string::npos) << r.output;
}

// The checker reads every sheet to its end: a value that is wrong in the last row of the last
// column of the last sheet of each kind (the whole farm's and all animals' among them) is reported,
// and so are a wrong annual sum, monthly statistic and day-of-year statistic on one sheet, each
// beside the others.
TEST(ResultsWorkbookChecker, EveryKindOfSheetIsReadToItsLastCell) {
    RunShape shape;
    shape.animals = {1, 3};
    shape.dt_start = rtl::EncodeDate(2001, 1, 1);
    shape.dt_end = rtl::EncodeDate(2002, 12, 31);
    ExportRun run(shape);
    run.Sim().IncludeAnAverages = true;
    const TExportChoices ch = All(5);
    // The last row and column that hold a value.
    const auto lastCell = [](office::Worksheet& s) {
        std::pair<int, int> last{0, 0};
        s.ForEachCell([&](int row, int column, const office::Variant&) {
            last = {std::max(last.first, row), std::max(last.second, column)};
        });
        return last;
    };
    const auto add = [](office::Worksheet& s, int row, int column, double more) {
        s.SetCell(row, column, std::get<double>(s.Cell(row, column)) + more);
    };
    const std::string path = SaveExport(run, ch, [&](office::Workbook& book) {
        for (const char* name : {"Whole farm GHG balance", "Pdk 5, data", "Animal 3, summary",
                                 "Pdk 5, summary", "Whole farm summary", "Animal, summary"}) {
            office::Worksheet& s = book.Worksheets(name);
            const auto [row, column] = lastCell(s);
            add(s, row, column, 1000);
        }
        for (const char* name : {"Animal 3, data", "NH4, pdk 5", "Soil water, whole farm"}) {
            office::Worksheet& s = book.Worksheets(name);
            const auto [row, column] = lastCell(s);
            s.SetCell(row, column, std::string("n/a"));
        }
        // The last year's sum of the last annual block, which ends a column before the gap to the
        // "Monthly stats" heading, and December's least of the last monthly block, whose least
        // stands before its own gap and the one to the "Daily stats" heading.
        office::Worksheet& s = book.Worksheets("Pdk 5, summary");
        int monthlyAt = 0, dailyAt = 0;
        s.ForEachCell([&](int row, int column, const office::Variant& v) {
            if (row != 1) return;
            if (const auto* t = std::get_if<std::string>(&v)) {
                if (*t == "Monthly stats") monthlyAt = column;
                if (*t == "Daily stats") dailyAt = column;
            }
        });
        ASSERT_GT(monthlyAt, 0);
        ASSERT_GT(dailyAt, 0);
        add(s, 5, monthlyAt - 2, 1000);
        add(s, 15, dailyAt - 3, 1000);
    });
    const CheckResult r = RunChecker(path, Facts(shape, run, ch), run.Root());
    EXPECT_EQ(r.status, 1) << r.output;
    for (const char* reported : {
             // The last day's fire N2O enters both of its annual sums.
             "Whole farm GHG balance: Annual fire N2O emission, ( t N / ha ) / yr 2002",
             "Whole farm GHG balance: Annual fire N2O emission as CO2e, ( t CO2e / ha ) / yr 2002",
             "Animal 3, data: block 'Animal weight; fat: kg' has cells that are not numbers",
             "Animal 3, summary: Lactation, ( kg N / animal ) / day, daily stats row 365 stat 7",
             "Pdk 5, summary: Annual N mineralization, ( kg N / ha ) / yr 2002",
             "Pdk 5, summary: Annual fert N, ( kg N / ha ) / yr 2002",
             "Pdk 5, summary: Monthly urine N, ( kg N / ha ) / month, monthly stats row 12 stat 7",
             "Pdk 5, summary: GLF N, daily stats row 365 stat 7",
             "NH4, pdk 5: block '30-40 cm' has cells that are not numbers",
             "Whole farm summary: GLF N, daily stats row 365 stat 7",
             "Animal, summary: Lactation, ( kg N / animal ) / day, daily stats row 365 stat 7",
             "Soil water, whole farm: block '30-40 cm' has cells that are not numbers",
         })
        EXPECT_NE(r.output.find(reported), std::string::npos) << reported << "\n" << r.output;
    EXPECT_NE(r.output.find(" 12 failures"), std::string::npos) << r.output;
}
