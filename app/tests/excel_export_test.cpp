/*
 * Checks the exported workbook cell by cell in memory, without saving it. The lower tests drive
 * the exporter by hand: select paddocks and animals, call InitExport to build the catalogues, call
 * InitExport_excel to start the workbook, then write one sheet and read it back. The sequence
 * tests call ExportResults instead, which does all of that itself, and look at sheet order and at
 * how a failure ends. Expected positions are written out as plain row and column numbers, so
 * adding or moving a catalogue entry shifts many of them at once.
 */
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>

#include "app/tests/excel_export_fixture.h"
#include "model/output_vars.h"

using namespace app;
using exporttest::ExportRun;
using exporttest::RunShape;

namespace {

// An empty cell and a cell that holds a number both give "", so a check that a cell is blank needs
// IsEmpty.
std::string Text(const office::Worksheet& s, int row, int col) {
    const office::Variant v = s.Cell(row, col);
    if (const auto* t = std::get_if<std::string>(&v)) return *t;
    return "";
}

bool IsEmpty(const office::Worksheet& s, int row, int col) {
    return std::holds_alternative<office::Empty>(s.Cell(row, col));
}

// Accepts only a double. Years, months and day numbers are stored as int16_t and must be read with
// std::get instead. The NAN returned on failure makes a following equality check fail too.
double Number(const office::Worksheet& s, int row, int col) {
    const office::Variant v = s.Cell(row, col);
    if (const auto* d = std::get_if<double>(&v)) return *d;
    ADD_FAILURE() << "cell (" << row << "," << col << ") of " << s.Name() << " holds no number";
    return NAN;
}

// Sheets are numbered from 1, in tab order.
std::vector<std::string> SheetNames(office::Workbook& book) {
    std::vector<std::string> names;
    for (int i = 1; i <= book.WorksheetCount(); ++i) names.push_back(book.Worksheets(i).Name());
    return names;
}

// Profile sheets are made for one chosen paddock besides the whole farm; 2 is a paddock of the
// default run shape.
TExportChoices All() {
    TExportChoices c;
    c.GHG = c.Stock = c.Paddock = c.SoilWater = c.SoilN = true;
    c.ProfilePaddock = 2;
    return c;
}

}  // namespace

// ---- Info sheet ---------------------------------------------------------------------------

struct InfoCase {
    const char* name;
    std::vector<int> paddocks;
    bool nutrients;
    int manOption;
    // Rows here count from 0 and sheet rows from 1, so array row 6 is looked up in sheet row 7.
    // lastRow counts the same way.
    std::vector<std::pair<int, std::string>> lines;  // array row, text
    int lastRow;
};

class InfoSheetTest : public ::testing::TestWithParam<InfoCase> {};

TEST_P(InfoSheetTest, LinesStandWhereTheLayoutPutsThem) {
    const InfoCase& c = GetParam();
    RunShape shape;
    shape.paddocks = c.paddocks;
    shape.manOption = c.manOption;
    shape.dt_start = rtl::EncodeDate(2001, 1, 1);
    shape.dt_end = rtl::EncodeDate(2001, 12, 31);
    ExportRun run(shape);
    run.Sim().IncludeNutrient = c.nutrients;
    TZeltoExcelExport& ex = run.Ex();
    // Without a selection a one-paddock cutting run has nothing to export, and InitExport_excel
    // would not return Ready for it.
    for (int p : c.paddocks) ex.exPdk[p] = true;
    ex.InitExport();
    ASSERT_EQ(ex.InitExport_excel(), TExportSetupCode::Ready);
    office::Worksheet& info = ex.xlBook->Worksheets(1);
    EXPECT_EQ(info.Name(), "Info");
    EXPECT_EQ(Text(info, 1, 1), "Zelto: (5.8.2)");
    EXPECT_EQ(Text(info, 2, 1), "Username: tester");
    // rfind with position 0 matches only at the start of the text, so the rest of this line is
    // left unchecked.
    EXPECT_EQ(Text(info, 3, 1).rfind("Simulation export: ", 0), 0u);
    EXPECT_EQ(Text(info, 5, 1), "Simulation file name:  Farm trial");
    for (const auto& [row, text] : c.lines) EXPECT_EQ(Text(info, row + 1, 1), text) << "array row " << row;
    EXPECT_FALSE(IsEmpty(info, c.lastRow + 1, 1));
    // Everything below the last line must be truly blank, not just empty text, or the used range
    // would grow past lastRow + 1.
    for (int r = c.lastRow + 2; r <= 201; ++r) ASSERT_TRUE(IsEmpty(info, r, 1)) << r;
    EXPECT_EQ(info.UsedRange().RowCount(), c.lastRow + 1);
    ex.CloseExcel();
}

// Management stands in array row 6, and a stock line or the nutrient note each push what follows
// down by two rows. A paddock takes five rows, the last one blank, except that nothing follows the
// final paddock: three paddocks from row 10 start at 10, 15 and 20 and end at 23. An unknown
// management option leaves its row blank but keeps the rows below in place.
INSTANTIATE_TEST_SUITE_P(
    Layouts, InfoSheetTest,
    ::testing::Values(InfoCase{"ThreePaddocksGrazing",
                               {1, 2, 3},
                               true,
                               1,
                               {{6, "Management:  grazing"},
                                {8, "Stock:  Merino"},
                                {9, ""},
                                {10, "Paddock 1"},
                                {11, "Plant species:  "},
                                {12, "Soil hyrology type:  Clay loam 1"},
                                {13, "Soil organic matter type:  Pasture soil 1"},
                                {14, ""},
                                {15, "Paddock 2"},
                                {16, "Plant species:  Ryegrass, White clover"},
                                {20, "Paddock 3"}},
                               23},
                      InfoCase{"NoNutrientsCutting",
                               {1, 2},
                               false,
                               0,
                               {{6, "Soil organic matter and nutrients not included"},
                                {7, ""},
                                {8, "Management:  cutting trial"},
                                {9, ""},
                                {10, "Paddock 1"},
                                {15, "Paddock 2"}},
                               18},
                      // Only the implemented paddocks are listed, under their own numbers.
                      InfoCase{"ImplementedPaddocksByNumber",
                               {5, 9},
                               true,
                               2,
                               {{6, "Management:  rotational grazing"},
                                {8, "Stock:  Merino"},
                                {10, "Paddock 5"},
                                {11, "Plant species:  Kikuyu"},
                                {15, "Paddock 9"},
                                {16, "Plant species:  "}},
                               18},
                      // A farm whose only paddock is paddock 4 names it so, as its sheets do.
                      InfoCase{"OnlyPaddockFour",
                               {4},
                               true,
                               0,
                               {{6, "Management:  cutting trial"},
                                {7, ""},
                                {8, "Paddock 4"},
                                {9, "Plant species:  "},
                                {10, "Soil hyrology type:  Clay loam 4"}},
                               11},
                      InfoCase{"UnknownManagementLeavesRowEmpty",
                               {1, 2},
                               true,
                               7,
                               {{6, ""}, {8, "Stock:  Merino"}, {10, "Paddock 1"}},
                               18}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// InfoLines needs no workbook, so the text is checked directly. In a batch run the version is the
// one handed to the exporter; otherwise it is the program's own, of which the test only requires
// that it differs and has two dots.
TEST(InfoSheet, VersionAndUnsavedMark) {
    ExportRun run;
    TZeltoExcelExport& ex = run.Ex();
    ex.dirty = true;
    ex.ZeltoVersion = "9.9.9";
    int last = 0;
    const std::vector<std::string> lines = ex.InfoLines(last);
    EXPECT_EQ(lines[0], "Zelto: (9.9.9)");
    EXPECT_EQ(lines[4], "Simulation file name:  Farm trial (unsaved)");
    ex.RunningBatch = false;
    const std::string own = ex.InfoLines(last)[0];
    EXPECT_NE(own, "Zelto: (9.9.9)");
    EXPECT_EQ(std::count(own.begin(), own.end(), '.'), 2) << own;
}

// A user who never set a name in the settings, started where the environment names no user
// (a service, a container): the sheet names the account.
TEST(InfoSheet, UserNameFallsBackToTheAccountsName) {
    // getpwuid returns null when the effective user has no entry, as can happen in a container,
    // and then there is no name to compare with. The skip comes before USER is touched, so nothing
    // needs restoring.
    const passwd* account = ::getpwuid(::geteuid());
    if (account == nullptr) GTEST_SKIP() << "this account has no entry in the user database";
    const char* oldUser = std::getenv("USER");
    // Copied before unsetenv, which may invalidate the pointer; oldUser is later used only to tell
    // whether the variable was set.
    const std::string keptUser = oldUser == nullptr ? "" : oldUser;
    ::unsetenv("USER");
    ExportRun run;
    // The fixture sets a name, which would otherwise be used and hide the fallback.
    run.Options().UserName.clear();
    int last = 0;
    const std::string line = run.Ex().InfoLines(last)[1];
    if (oldUser != nullptr) ::setenv("USER", keptUser.c_str(), 1);
    EXPECT_EQ("Username: " + std::string(account->pw_name), line);
}

// ---- Workbook set-up codes ----------------------------------------------------------------

TEST(InitExportExcel, NothingToExportInAOnePaddockCuttingRun) {
    // Option 0 is a cutting trial, so with one paddock and no flags set there is nothing selected.
    RunShape shape;
    shape.paddocks = {1};
    shape.manOption = 0;
    ExportRun run(shape);
    run.Ex().InitExport();
    EXPECT_EQ(run.Ex().InitExport_excel(), TExportSetupCode::NothingToExport);
    // The check for something to export comes before the application is started.
    EXPECT_EQ(run.Ex().xlOLE, nullptr);
    // InitExport is not repeated here: the paddock flags are read by InitExport_excel itself, so
    // setting one is enough to turn the same exporter from NothingToExport to Ready.
    run.Ex().exPdk[1] = true;
    EXPECT_EQ(run.Ex().InitExport_excel(), TExportSetupCode::Ready);
    EXPECT_EQ(run.Ex().noPdksExport, 1);
}

TEST(InitExportExcel, ApplicationThatDoesNotStartGivesOne) {
    ExportRun run;
    // The factory lambda names its return type because its body only throws, which would otherwise
    // make it void and not fit the constructor.
    TZeltoExcelExport ex(
        []() -> std::unique_ptr<office::Application> { throw office::EOleException("no server"); });
    ex.exSim = &run.Sim();
    ex.exStorage = &run.Store();
    ex.FrmOptions = run.Ex().FrmOptions;
    ex.InitExport();
    EXPECT_EQ(ex.InitExport_excel(), TExportSetupCode::NoApplication);
    EXPECT_EQ(ex.xlBook, nullptr);
    // A start-up failure is reported as false, whereas a sheet that fails later raises
    // EExportError.
    EXPECT_FALSE(ExportResults(ex, All()));
}

// When the Info sheet cannot be written the application stays up, but the half-made workbook is
// closed and the pointer to it cleared. The ASSERT on xlOLE guards the dereference in the last
// line.
TEST(InitExportExcel, FailedInfoSheetDiscardsTheWorkbook) {
    ExportRun run;
    TZeltoExcelExport& ex = run.Ex();
    ex.FrmOptions = nullptr;  // the Info lines cannot be made
    ex.InitExport();
    ASSERT_EQ(ex.InitExport_excel(), TExportSetupCode::InfoFailed);
    EXPECT_EQ(ex.xlBook, nullptr);
    ASSERT_NE(ex.xlOLE, nullptr);
    EXPECT_EQ(ex.xlOLE->GetWorkbooks().Count(), 0);
}

// ---- Catalogues ---------------------------------------------------------------------------

TEST(Catalogues, SizesFactorsAndLayerLabels) {
    ExportRun run;
    TZeltoExcelExport& ex = run.Ex();
    ex.InitExport();
    // These counts are the last valid index, not the size: 17 means 18 entries, and -1 means an
    // empty catalogue. The 18 match the 11 annual and 7 daily columns of the greenhouse gas sheet.
    EXPECT_EQ(ex.ex_count_GHG, 17);
    EXPECT_EQ(ex.ex_count_an, -1);  // no animal system selected
    EXPECT_TRUE(ex.exInfo_an.empty());
    EXPECT_EQ(ex.ex_count_pdk, 127);
    EXPECT_EQ(ex.ex_count_pdk_L, 2);
    EXPECT_EQ(ex.ex_count_clm, -1);
    // Scale factors depend on the conversion factors 25 and 298 that the fixture sets, so changing
    // those changes these numbers. They are floats, hence the tolerances.
    EXPECT_NEAR(ex.exInfo_GHG[4]->sf, 0.033333f, 1e-6);
    EXPECT_NEAR(ex.exInfo_GHG[6]->sf, 0.46829f, 1e-5);
    EXPECT_NEAR(ex.exInfo_GHG[14]->sf, 33.333f, 1e-3);
    EXPECT_NEAR(ex.exInfo_GHG[2]->sf, -0.0036667f, 1e-7);
    EXPECT_EQ(ex.exInfo_GHG[17]->CrvID[0], model::poN2Ofire);
    EXPECT_EQ(ex.exInfo_GHG[17]->exKind, exDaily);

    // Catalogues are built from the flags at the time of the call, so a newly selected animal
    // system shows up only after InitExport runs again.
    ex.exAn[3] = true;
    ex.InitExport();
    ASSERT_EQ(ex.ex_count_an, 29);
    // These two scales are the milk fractions the fixture puts into the simulation facts, taken
    // over unchanged.
    EXPECT_FLOAT_EQ(ex.exInfo_an[11]->sf, 0.13f);
    EXPECT_FLOAT_EQ(ex.exInfo_an[25]->sf, 0.0055f);
    EXPECT_EQ(ex.exInfo_an[29]->Title(0, 0), "Animal weight; fat: kg");
    EXPECT_EQ(ex.exInfo_an[29]->Title(3, 0), "blank");  // animal titles live in list 0 only

    // Labels count from 0 and layers from 1, so layer 32, from 3.1 to 3.2 m, has label 31.
    ASSERT_EQ(ex.slLayers.size(), 32u);
    EXPECT_EQ(ex.slLayers[0], "0-10 cm");
    EXPECT_EQ(ex.slLayers[31], "310-320 cm");  // all 32 although the run has four layers
    EXPECT_EQ(ex.exInfo_pdk_L[ex.ex_id_pdk_NH4]->CrvID[0], run.Store().LayerVarNo(model::loNH4));
    // Stored water content is a fraction and the sheet shows percent by volume, hence the factor
    // of 100.
    EXPECT_FLOAT_EQ(ex.exInfo_pdk_L[ex.ex_id_pdk_water]->sf, 100.0f);
}

TEST(Catalogues, SlotCurvesAreTitledBySpeciesOrEmpty) {
    ExportRun run;
    TZeltoExcelExport& ex = run.Ex();
    ex.InitExport();
    const TexInfo& total = *ex.exInfo_pdk[16];
    // Curve 0 is the total and curves 1 to 8 are the species slots. Slot s reads variable
    // poTotalDwt_ps + s - 1, so slot 3 reads poTotalDwt_ps + 2.
    ASSERT_EQ(total.CrvID.size(), 9u);
    EXPECT_EQ(total.CrvID[3], model::poTotalDwt_ps + 2);
    // The first argument is the paddock and the second the curve. A slot without a species in that
    // paddock is titled "empty", and so are all slots of paddock 0, the whole farm, since species
    // belong to single paddocks.
    EXPECT_EQ(total.Title(2, 0), "Total dwt, t / ha");
    EXPECT_EQ(total.Title(2, 1), "Total dwt, t / ha: Ryegrass");
    EXPECT_EQ(total.Title(2, 2), "empty");
    EXPECT_EQ(total.Title(2, 3), "Total dwt, t / ha: White clover");
    EXPECT_EQ(total.Title(5, 2), "Total dwt, t / ha: Kikuyu");
    for (int s = 1; s <= 8; ++s) EXPECT_EQ(total.Title(0, s), "empty");
    EXPECT_EQ(ex.exInfo_pdk[17]->CrvID.size(), 1u);
    // An entry without slot curves has a title for every paddock number, even one such as 30 that
    // this run does not use.
    EXPECT_EQ(ex.exInfo_pdk[17]->Title(30, 0), "Live dwt, t / ha");
}

// ---- Block placement ----------------------------------------------------------------------

class SheetLayoutTest : public ::testing::Test {
protected:
    // Uses the default run, July 2000 to December 2010, with both paddocks and the animal system
    // selected. Flags must be set before InitExport, and the workbook must exist before a test
    // writes a sheet.
    SheetLayoutTest() {
        ex().exPdk[2] = ex().exPdk[5] = true;
        ex().exAn[1] = true;
        ex().InitExport();
        EXPECT_EQ(ex().InitExport_excel(), TExportSetupCode::Ready);
    }
    TZeltoExcelExport& ex() { return run_.Ex(); }
    // Returns the sheet written last. Each export call moves xlSheet on, so a reference taken
    // earlier still means the earlier sheet and must be fetched again.
    office::Worksheet& Sheet() { return *ex().xlSheet; }
    ExportRun run_;
};

TEST_F(SheetLayoutTest, PaddockSummaryColumns) {
    ex().ExportPdk_summary(2);
    office::Worksheet& s = Sheet();
    EXPECT_EQ(s.Name(), "Pdk 2, summary");
    EXPECT_EQ(Text(s, 1, 1), "Annual sums");
    EXPECT_EQ(Text(s, 3, 2), "Net phys, kg C / yr");
    // Only full years get a row, so 2000 is left out and rows 4 to 13 hold 2001 to 2010. Year
    // labels are text, unlike the day numbers further right.
    EXPECT_EQ(Text(s, 4, 1), "2001");
    EXPECT_EQ(Text(s, 13, 1), "2010");
    EXPECT_TRUE(IsEmpty(s, 14, 1));
    EXPECT_EQ(Text(s, 3, 3), "Intake, kg dwt / yr");
    EXPECT_EQ(Text(s, 3, 32), "Annual fert N, ( kg N / ha ) / yr");
    EXPECT_TRUE(IsEmpty(s, 3, 33));
    // Each statistics block is ten columns wide: a label column, eight statistics and a gap. The
    // first monthly block starts at 34 and the 19th at 34 + 18 * 10 = 214; the next would start at
    // 224, and one more gap column puts the daily heading at 225.
    EXPECT_EQ(Text(s, 1, 34), "Monthly stats");
    EXPECT_EQ(Text(s, 2, 34), "Cut growth rate, ( kg dwt / ha ) / day, monthly stats");
    EXPECT_EQ(Text(s, 3, 35), "Mean");
    EXPECT_EQ(Text(s, 3, 42), "Min");
    EXPECT_EQ(Text(s, 4, 34), "Jan");
    EXPECT_EQ(Text(s, 15, 34), "Dec");
    EXPECT_EQ(Text(s, 2, 44), "N fixed, ( kg N / ha ) / month, monthly stats");
    EXPECT_EQ(Text(s, 2, 214), "Monthly urine N, ( kg N / ha ) / month, monthly stats");
    EXPECT_EQ(Text(s, 1, 225), "Daily stats");
    EXPECT_EQ(Text(s, 2, 225), "Net phys, ( kg C / ha ) / day, daily stats");
    EXPECT_EQ(Text(s, 3, 225), "Day of year");
    EXPECT_EQ(std::get<int16_t>(s.Cell(4, 225)), 1);
    // Day-of-year statistics stop at 365, so row 3 + 365 = 368 is the last, even though the run
    // contains leap years.
    EXPECT_EQ(std::get<int16_t>(s.Cell(368, 225)), 365);
    EXPECT_TRUE(IsEmpty(s, 369, 225));
    EXPECT_EQ(Text(s, 2, 265), "GLF N, daily stats");
    EXPECT_EQ(Text(s, 3, 273), "Min");
    EXPECT_EQ(s.UsedRange().ColumnCount(), 273);
    EXPECT_DOUBLE_EQ(s.ColumnWidth(274), 20);  // widened to the last range's end

    // Annual values are the stored sums of the item times the scale.
    const model::TSt_data& et = *run_.Store().St_pdk[model::poNetPhys];
    // The store keeps paddocks under item numbers of its own, so paddock 2 has to be translated
    // first. Day 0 of a year holds that year's sum.
    const int item = run_.Store().fnItemNo_pdk(2);
    // The expected value repeats the exporter's arithmetic, with the scale as a float: 0.001f
    // differs from 0.001 by far more than EXPECT_DOUBLE_EQ tolerates.
    EXPECT_DOUBLE_EQ(Number(s, 4, 2),
                     static_cast<double>(static_cast<long double>(et.Getx(item, 0, 2001, 0)) * 0.001f));
}

TEST_F(SheetLayoutTest, GreenhouseGasSheetColumns) {
    ex().ExportGHG(0);
    office::Worksheet& s = Sheet();
    EXPECT_EQ(s.Name(), "Whole farm GHG balance");
    EXPECT_EQ(Text(s, 1, 1), "Annual GHG balance");
    EXPECT_EQ(Text(s, 3, 2), "Annual net CO2e emission ( t CO2e / ha ) / yr");
    EXPECT_EQ(Text(s, 3, 12), "Annual fire N2O emission as CO2e, ( t CO2e / ha ) / yr");
    // Two empty columns separate the annual block from the daily one, whose date, year, month and
    // day fill columns 15 to 18 before the first value.
    EXPECT_TRUE(IsEmpty(s, 1, 13) && IsEmpty(s, 1, 14) && IsEmpty(s, 3, 13) && IsEmpty(s, 3, 14));
    EXPECT_EQ(Text(s, 1, 15), "Daily GHG data");
    EXPECT_EQ(Text(s, 3, 15), "Date");
    EXPECT_EQ(Text(s, 3, 18), "Day");
    EXPECT_EQ(Text(s, 3, 19), "Daily net CO2e emission ( kg CO2e / ha ) / d");
    EXPECT_EQ(Text(s, 3, 25), "Daily fire N2O emission as CO2e, ( kg CO2e / ha ) / d");
    EXPECT_EQ(s.UsedRange().ColumnCount(), 25);
    // First simulated day, 1 July 2000: date, year, month, day, then the whole-farm value.
    EXPECT_EQ(std::get<office::DateValue>(s.Cell(4, 15)).day, rtl::EncodeDate(2000, 7, 1));
    EXPECT_EQ(std::get<int16_t>(s.Cell(4, 16)), 2000);
    EXPECT_EQ(std::get<int16_t>(s.Cell(4, 17)), 7);
    EXPECT_EQ(std::get<int16_t>(s.Cell(4, 18)), 1);
    // Item 0 is the whole farm. Column 20 shows the stored soil carbon balance with its sign
    // reversed, hence the minus in the check.
    const float v = run_.Store().St_pdk[model::poSoilCbalance]->Getx(
        0, 0, 2000, rtl::DayOfTheYear(rtl::EncodeDate(2000, 7, 1)));
    EXPECT_DOUBLE_EQ(Number(s, 4, 20), -static_cast<double>(v));
}

// Every row of a daily block carries its own day: the date, its year, month and day, and the
// value stored for that year and day of the year, across month ends, year ends and leap days.
TEST_F(SheetLayoutTest, DailyRowsFollowTheCalendar) {
    ex().ExportGHG(0);
    office::Worksheet& s = Sheet();
    const model::TSt_data& stored = *run_.Store().St_pdk[model::poSoilCbalance];
    const double first = rtl::EncodeDate(2000, 7, 1), last = rtl::EncodeDate(2010, 12, 31);
    int row = 4, leapDays = 0;
    // Dates are whole numbers held in doubles, so adding one moves exactly one day on. ASSERT
    // stops at the first wrong row, since a slip in the calendar would otherwise be reported for
    // thousands of rows.
    for (double date = first; date <= last; ++date, ++row) {
        const rtl::DateParts p = rtl::DecodeDate(date);
        SCOPED_TRACE(std::to_string(p.year) + "-" + std::to_string(p.month) + "-" + std::to_string(p.day));
        ASSERT_EQ(std::get<office::DateValue>(s.Cell(row, 15)).day, date);
        ASSERT_EQ(std::get<int16_t>(s.Cell(row, 16)), p.year);
        ASSERT_EQ(std::get<int16_t>(s.Cell(row, 17)), p.month);
        ASSERT_EQ(std::get<int16_t>(s.Cell(row, 18)), p.day);
        const float v = stored.Getx(0, 0, p.year, rtl::DayOfTheYear(date));
        ASSERT_DOUBLE_EQ(Number(s, row, 20), -static_cast<double>(v));
        leapDays += p.month == 2 && p.day == 29;
    }
    // 2000 is a leap year too, but the run starts after its February. The count proves that the
    // loop really crossed a 29 February.
    EXPECT_EQ(leapDays, 2);  // 2004 and 2008
    // After the loop row is one past the last day, so the block must end there.
    EXPECT_TRUE(IsEmpty(s, row, 15));
}

TEST_F(SheetLayoutTest, PaddockDataSheetBlocksAndSlotCurves) {
    ex().ExportPdk_data(2);
    office::Worksheet& s = Sheet();
    EXPECT_EQ(s.Name(), "Pdk 2, data");
    EXPECT_EQ(Text(s, 1, 1), "Simulation data");
    EXPECT_EQ(Text(s, 3, 1), "Date");
    EXPECT_EQ(Text(s, 3, 5), "Stock density, animals / ha");
    EXPECT_EQ(Text(s, 3, 6), "Total dwt, t / ha");
    // Only slots with a species get a column, so slots 1 and 3 stand side by side in 7 and 8 and
    // column 8 belongs to slot 3, not slot 2.
    EXPECT_EQ(Text(s, 3, 7), "Total dwt, t / ha: Ryegrass");
    EXPECT_EQ(Text(s, 3, 8), "Total dwt, t / ha: White clover");
    EXPECT_EQ(Text(s, 3, 9), "Live dwt, t / ha");
    // Rows: heading, then one per day from 1 July 2000 to 31 December 2010.
    const int days = static_cast<int>(rtl::EncodeDate(2010, 12, 31) - rtl::EncodeDate(2000, 7, 1)) + 1;
    // 184 days in 2000 and 3652 in the ten years after make 3836, so the last value is in row
    // 3839.
    EXPECT_FALSE(IsEmpty(s, 3 + days, 9));
    EXPECT_TRUE(IsEmpty(s, 4 + days, 9));
    // A slot curve reads its own slot variable.
    const int item = run_.Store().fnItemNo_pdk(2);
    // In the leap year 2000, 1 July is day 183: 182 days from January to June, plus one.
    const float v = run_.Store().St_pdk[model::poTotalDwt_ps + 2]->Getx(item, 0, 2000, 183);
    EXPECT_DOUBLE_EQ(Number(s, 4, 8), static_cast<double>(v));

    ex().ExportPdk_data(0);
    office::Worksheet& farm = Sheet();
    EXPECT_EQ(farm.Name(), "Whole farm");
    EXPECT_EQ(Text(farm, 3, 6), "Total dwt, t / ha");
    // The whole farm has no slot columns, so "Live dwt" moves from column 9 to 7.
    EXPECT_EQ(Text(farm, 3, 7), "Live dwt, t / ha");
}

TEST_F(SheetLayoutTest, AnimalSummaryWithoutMonthlySeries) {
    ex().ExportAn_summary(1);
    office::Worksheet& s = Sheet();
    EXPECT_EQ(s.Name(), "Animal 1, summary");
    EXPECT_EQ(Text(s, 3, 14), "Lactation N, ( kg N / animal ) / year");
    // With no monthly series the heading still takes its own column, and the daily heading follows
    // directly in 17 instead of after a row of blocks.
    EXPECT_EQ(Text(s, 1, 16), "Monthly stats");
    for (int r = 2; r <= 20; ++r) EXPECT_TRUE(IsEmpty(s, r, 16)) << r;
    EXPECT_EQ(Text(s, 1, 17), "Daily stats");
    EXPECT_EQ(Text(s, 2, 17), "Lactation, ( L / animal ) / day, daily stats");
    EXPECT_EQ(Text(s, 2, 27), "Lactation, ( kg solids / animal ) / day, daily stats");
}

TEST_F(SheetLayoutTest, ProfileSheetOneBlockPerSimulatedLayer) {
    ex().ExportPdk_L_data(ex().ex_id_pdk_water, 2);
    office::Worksheet& s = Sheet();
    EXPECT_EQ(s.Name(), "Soil water, pdk 2");
    EXPECT_EQ(Text(s, 1, 1), "Soil water content, % volume, paddock 2");
    EXPECT_EQ(Text(s, 3, 1), "Date");
    EXPECT_EQ(Text(s, 3, 5), "0-10 cm");
    EXPECT_EQ(Text(s, 3, 6), "10-20 cm");
    EXPECT_EQ(Text(s, 3, 8), "30-40 cm");
    // Labels exist for 32 layers, but only the four simulated ones get a column. Layer n stands in
    // column 4 + n, so layer 3 is read from column 7.
    EXPECT_TRUE(IsEmpty(s, 3, 9));
    const int item = run_.Store().fnItemNo_pdk(2);
    const float v = run_.Store().St_pdk_L[run_.Store().LayerVarNo(model::loSWC)]->Getx(item, 3, 2000, 183);
    EXPECT_DOUBLE_EQ(Number(s, 4, 7), static_cast<double>(static_cast<long double>(v) * 100));

    ex().ExportPdk_L_data(ex().ex_id_pdk_NO3, 0);
    EXPECT_EQ(Sheet().Name(), "NO3, whole farm");
    EXPECT_EQ(Text(Sheet(), 1, 1), "NO3 concentration, ppm, whole farm");
}

TEST_F(SheetLayoutTest, FailingDayOfYearBlockEndsOnlyThatSection) {
    // Removing one stored variable makes the fourth day-of-year block fail. The three before it,
    // at 225, 235 and 245, stay on the sheet, and from 255 on nothing is written.
    run_.Store().St_pdk[model::poGLFwater].reset();
    ex().ExportPdk_summary(5);
    office::Worksheet& s = Sheet();
    EXPECT_EQ(Text(s, 2, 245), "C to soil, ( kg C / ha ) / day, daily stats");
    EXPECT_TRUE(IsEmpty(s, 2, 255));
    EXPECT_THROW(ex().ExportPdk_data(5), EExportError);  // elsewhere the failure is raised
}

TEST_F(SheetLayoutTest, SheetsBeyondTheirLimitsRaise) {
    // A sheet whose blocks would pass column "ZZ" cannot be addressed.
    for (int i = 0; i < 700; ++i) {
        // Each extra daily entry takes one column. Column ZZ is number 26 + 26 * 26 = 702, and
        // four date columns plus 700 entries already make 704.
        auto extra = std::make_unique<TexInfo>();
        extra->exKind = exDaily;
        extra->CrvID[0] = model::poET;
        extra->txt[0][0] = "ET";
        ex().exInfo_pdk.push_back(std::move(extra));
    }
    // The count is the last index and is not updated by push_back, so without this line the added
    // entries would not be exported.
    ex().ex_count_pdk = static_cast<int>(ex().exInfo_pdk.size()) - 1;
    EXPECT_THROW(ex().ExportPdk_data(0), EExportError);
    // A layer count outside the profile.
    run_.Sim().NoLayers = 33;
    EXPECT_THROW(ex().ExportPdk_L_data(0, 2), EExportError);
}

// ---- Short runs -----------------------------------------------------------------------------

TEST(ShortRun, NoFullYearGivesTitleOnlyAnnualBlocksAndZeroStatistics) {
    // A run from March to June holds no complete year and no January or December data.
    RunShape shape;
    shape.dt_start = rtl::EncodeDate(2003, 3, 15);
    shape.dt_end = rtl::EncodeDate(2003, 6, 20);
    ExportRun run(shape);
    TZeltoExcelExport& ex = run.Ex();
    ex.exPdk[2] = ex.exPdk[5] = true;
    ex.InitExport();
    ASSERT_EQ(ex.InitExport_excel(), TExportSetupCode::Ready);
    ex.ExportPdk_summary(2);
    office::Worksheet& s = *ex.xlSheet;
    // Titles and column positions are the same as for a long run; only the year rows are absent.
    EXPECT_EQ(Text(s, 3, 2), "Net phys, kg C / yr");
    EXPECT_TRUE(IsEmpty(s, 4, 1));
    EXPECT_TRUE(IsEmpty(s, 4, 2));
    // Statistics with no data behind them are written as the number 0, not left blank: here the
    // January mean, and the "Min" of day 365 in the first daily block.
    EXPECT_EQ(Number(s, 4, 35), 0.0);
    EXPECT_EQ(Number(s, 368, 233), 0.0);
}

// ---- Export sequence ------------------------------------------------------------------------

TEST(ExportSequence, MultiPaddockGrazingSheetOrder) {
    // ExportResults selects paddocks and animals from the choices and calls both set-up steps
    // itself, so no flags are set here. With one animal system there is no sheet for all animals,
    // and each profile variable gives a whole-farm sheet followed by paddock 2.
    ExportRun run;
    ASSERT_TRUE(ExportResults(run.Ex(), All()));
    EXPECT_EQ(SheetNames(*run.Ex().xlBook),
              (std::vector<std::string>{"Info", "Whole farm GHG balance", "Animal 1, data",
                                        "Animal 1, summary", "Whole farm", "Whole farm summary",
                                        "Pdk 2, data", "Pdk 2, summary", "Pdk 5, data", "Pdk 5, summary",
                                        "Soil water, whole farm", "Soil water, pdk 2", "NO3, whole farm",
                                        "NO3, pdk 2", "NH4, whole farm", "NH4, pdk 2"}));
    // The closing step goes back to the Info sheet and lets go of the application, while xlBook
    // stays usable for the caller.
    EXPECT_EQ(run.Ex().xlBook->ActiveSheetIndex(), 1);
    EXPECT_EQ(run.Ex().xlOLE, nullptr);  // the closing step ran
}

TEST(ExportSequence, SinglePaddockCuttingRun) {
    RunShape shape;
    // In a single-paddock run paddock 4 gets the profile sheets although the choices name paddock
    // 2. Cutting brings no animal sheets even though stock is chosen, and the greenhouse gas sheet
    // is the only one for the whole farm.
    shape.paddocks = {4};
    shape.single = true;
    shape.manOption = 0;
    shape.dt_start = rtl::EncodeDate(2001, 1, 1);
    shape.dt_end = rtl::EncodeDate(2001, 12, 31);
    ExportRun run(shape);
    ASSERT_TRUE(ExportResults(run.Ex(), All()));
    EXPECT_EQ(SheetNames(*run.Ex().xlBook),
              (std::vector<std::string>{"Info", "Whole farm GHG balance", "Pdk 4, data", "Pdk 4, summary",
                                        "Soil water, pdk 4", "NO3, pdk 4", "NH4, pdk 4"}));
}

TEST(ExportSequence, AnimalSystemsWithAndWithoutAverages) {
    RunShape shape;
    shape.animals = {1, 2};
    shape.dt_start = rtl::EncodeDate(2001, 1, 1);
    shape.dt_end = rtl::EncodeDate(2001, 12, 31);
    TExportChoices stock;
    stock.Stock = true;
    for (bool averages : {false, true}) {
        // A new run for each pass keeps sheets and flags of the first export out of the second.
        ExportRun run(shape);
        run.Sim().IncludeAnAverages = averages;
        ASSERT_TRUE(ExportResults(run.Ex(), stock));
        std::vector<std::string> want{"Info"};
        // The averages are an addition placed before the single systems; those are exported either
        // way.
        if (averages) want.insert(want.end(), {"All animals", "Animal, summary"});
        want.insert(want.end(),
                    {"Animal 1, data", "Animal 1, summary", "Animal 2, data", "Animal 2, summary"});
        EXPECT_EQ(SheetNames(*run.Ex().xlBook), want) << averages;
    }
}

TEST(ExportSequence, FailingSheetRaisesAfterTheClosingStep) {
    ExportRun run;
    // Keeps a plain pointer to the application the factory made, because the closing step clears
    // xlOLE and its final state could not be read through the exporter.
    office::Application* started = nullptr;
    TZeltoExcelExport ex([&started] {
        auto a = std::make_unique<office::Application>();
        started = a.get();
        return a;
    });
    ex.exSim = &run.Sim();
    ex.exStorage = &run.Store();
    ex.FrmOptions = run.Ex().FrmOptions;
    // With no animal variables in the store the first animal sheet fails, after the workbook is
    // already open. The error must still reach the caller, but only once the application has been
    // released, hidden and with its alerts off.
    run.Store().St_an.clear();
    EXPECT_THROW(ExportResults(ex, All()), EExportError);
    ASSERT_NE(started, nullptr);
    EXPECT_EQ(ex.xlOLE, nullptr);
    EXPECT_FALSE(started->DisplayAlerts);
    EXPECT_FALSE(started->Visible);
}
