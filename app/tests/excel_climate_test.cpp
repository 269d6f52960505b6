/*
 * Checks how daily climate rows are read from a worksheet into the climate store, and which result
 * code and message come back when a sheet is refused. Many tests build a small sheet in memory,
 * damage one or more cells, read it through a column layout and compare the outcome; others read a
 * generated workbook file or probe the date search on its own. Parameters that switch off constant
 * wind speed or CO2 have to be set on the store before the read, because they decide whether those
 * columns are taken. A day has to be selected with SetToday before its values are queried. A sheet
 * of ten or twenty days still fills the store, but its result is PoorSummary rather than Good.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "app/excel_climate.h"
#include "app/silo_climate.h"
#include "model/climate.h"
#include "platform/office/testing/deflated_package.h"
#include "platform/office/workbook.h"
#include "platform/rtl/conversions.h"
#include "platform/rtl/dates.h"
#include "testdata/testdata.h"

using namespace app;
using office::DateValue;
using office::Variant;
using rtl::EncodeDate;

namespace {

// Column numbers count from 1 and follow the order in which MakeClimate writes its headings, so
// the two have to change together. The vapour pressure unit keeps its default, which the tests
// rely on being hectopascals; a test that wants kilopascals sets vp_kPa on its own copy.
TClimateFileParamsExcel Layout() {
    TClimateFileParamsExcel p;
    p.ClimateWS = "Site";
    p.col_dt = 1, p.col_rain = 2, p.col_Tmn = 3, p.col_Tmx = 4, p.col_RS = 5, p.col_VP = 6, p.col_WS = 7,
    p.col_CO2 = 8;
    return p;
}

// A workbook whose "Site" sheet has a heading row and one row per day from `start`.
office::Worksheet& MakeClimate(office::Application& app, double start, int days, int skipAfter = -1) {
    // The returned sheet belongs to the workbook added to the application passed in, so callers
    // use the reference only while that application is alive.
    office::Worksheet& ws = app.GetWorkbooks().Add().Worksheets(1);
    ws.SetName("Site");
    // The array counts from 0 and the sheet from 1, so array row r lands in sheet row r + 1. The
    // day start + k is therefore in sheet row k + 2: with a start of 1 January, 9 January (k = 8)
    // is in row 10. The cell names in the expected messages depend on this.
    office::VariantArray a(days + 1, 8);
    const char* heads[] = {"Date", "Rain", "Tmn", "Tmx", "RS", "VP", "WS", "CO2"};
    for (int c = 0; c < 8; ++c) a.At(0, c) = std::string(heads[c]);
    double day = start;
    for (int r = 1; r <= days; ++r, ++day) {
        // Leaves one date out while keeping the rows contiguous. With skipAfter 10, array row 11
        // would hold start + 10 but gets start + 11, so sheet row 11 shows 10 January and row 12
        // shows 12 January. The default of -1 never matches, since r - 1 starts at 0.
        if (r - 1 == skipAfter) ++day;
        a.At(r, 0) = DateValue{day};
        // Rain falls on every third row, first in array row 3, which is the day start + 2. A read
        // shifted by one row would therefore show up in the rain.
        a.At(r, 1) = r % 3 == 0 ? 5.0 : 0.0;
        a.At(r, 2) = 8.0;
        a.At(r, 3) = 20.0;
        a.At(r, 4) = 15.0;
        // This value is meant as kilopascals. Read as hectopascals it is still within 0 to 200, so
        // tests that do not look at vapour pressure can use the default layout unchanged.
        a.At(r, 5) = 1.85;
        a.At(r, 6) = 5.0;
        a.At(r, 7) = 400.0;
    }
    ws.GetRange(1, 1, days + 1, 8).SetValue(a);
    return ws;
}

// The same settings go to the reader and to the DateToStr calls that build the expected messages
// and the text dates, so both sides agree on how a date is written.
const rtl::FormatSettings kFs = rtl::FormatSettings::Invariant();

}  // namespace

// The list holds 26 single letters and 26 * 26 = 676 pairs, 702 in all. Its index counts from 0
// while layout columns count from 1, so column 702 is letters[701], "ZZ".
TEST(ExcelClimate, ColumnLetters) {
    std::vector<std::string> letters;
    FillExcelColumnLetters(letters);
    ASSERT_EQ(letters.size(), 702u);
    EXPECT_EQ(letters[0], "A");
    EXPECT_EQ(letters[25], "Z");
    EXPECT_EQ(letters[26], "AA");
    EXPECT_EQ(letters[701], "ZZ");
}

// Covers the plain path from finding the rows to converting the units, over a year that includes
// 29 February: one heading row and 366 days end in row 367.
TEST(ExcelClimate, LeapYearWithHeadingReads366Days) {
    office::Application app;
    MakeClimate(app, EncodeDate(2000, 1, 1), 366);
    // The sheet is named "Site" but asked for as "site", so this also relies on the lookup
    // ignoring case.
    ExcelDateRows rows = FindExcelDateRows(app.GetWorkbooks().Item(1).Worksheets("site"), 1, kFs);
    EXPECT_EQ(rows.firstRow, 2);
    EXPECT_EQ(rows.lastRow, 367);
    model::TClimate c;
    TClimateFileParamsExcel layout = Layout();
    layout.vp_kPa = true;
    EXPECT_EQ(ReadExcelClimate(c, app, layout, kFs), TExcelClimateCode::PoorSummary);  // one year only
    EXPECT_EQ(c.Dates().dt_start, EncodeDate(2000, 1, 1));
    EXPECT_EQ(c.Dates().dt_end, EncodeDate(2000, 12, 31));
    // 3 January is the first day with rain in the generated sheet, so a heading counted as a day
    // would give 0 here instead of 5.
    c.SetToday(EncodeDate(2000, 1, 3));
    EXPECT_FLOAT_EQ(c.GetRain(), 5.0f);
    // Radiation is entered in megajoules and held in joules, so 15 becomes 15e6.
    EXPECT_FLOAT_EQ(c.GetRS(), 15e6f);
    EXPECT_FLOAT_EQ(c.GetVP(), 1850.0f);  // 1.85 kPa
}

TEST(ExcelClimate, VapourPressureInHectopascals) {
    office::Application app;
    office::Worksheet& ws = MakeClimate(app, EncodeDate(2001, 1, 1), 10);
    // Rows 2 to 11 are all ten days of the sheet. With vp_kPa left alone, 18.5 hPa has to give the
    // same 1850 Pa that 1.85 gives in kilopascals.
    for (int r = 2; r <= 11; ++r) ws.SetCell(r, 6, 18.5);
    model::TClimate c;
    ReadExcelClimate(c, app, Layout(), kFs);
    c.SetToday(EncodeDate(2001, 1, 5));
    EXPECT_FLOAT_EQ(c.GetVP(), 1850.0f);
}

// A refusal of a value given in kilopascals tells it in hectopascals too, the domain's unit: 21 kPa
// told as "21 is outside 0 to 200 hPa" read as a value inside it.
TEST(ExcelClimate, AVapourPressureInKilopascalsIsRefusedInTheDomainsUnitToo) {
    office::Application app;
    office::Worksheet& ws = MakeClimate(app, EncodeDate(2001, 1, 1), 10);
    for (int r = 2; r <= 11; ++r) ws.SetCell(r, 6, 1.85);
    // 21 kPa is 210 hPa, just above the limit of 200. Compared before conversion, 21 would pass as
    // a value in range.
    ws.SetCell(5, 6, 21.0);
    TClimateFileParamsExcel layout = Layout();
    layout.vp_kPa = true;
    model::TClimate c;
    std::string problem;
    EXPECT_EQ(ReadExcelClimate(c, app, layout, kFs, &problem), TExcelClimateCode::ReadError);
    EXPECT_NE(problem.find("cell F5 (vapour pressure): 21 (210 hPa) is outside 0 to 200 hPa"),
              std::string::npos)
        << problem;
}

// Pins which code each kind of failure maps to: a sheet that cannot be found gives NoSheet, a date
// column without a usable daily run gives NoDates, and a bad cell or column in the layout gives
// ReadError.
TEST(ExcelClimate, ResultCodes) {
    struct Case {
        const char* what;
        std::function<void(office::Application&, TClimateFileParamsExcel&)> setUp;
        TExcelClimateCode expected;
    };
    const Case cases[] = {
        {"a sheet the workbook does not have",
         [](office::Application& a, TClimateFileParamsExcel& l) {
             MakeClimate(a, EncodeDate(2001, 1, 1), 20), l.ClimateWS = "Other";
         },
         TExcelClimateCode::NoSheet},
        {"no workbook open", [](office::Application&, TClimateFileParamsExcel&) {},
         TExcelClimateCode::NoSheet},
        {"a day missing",
         [](office::Application& a, TClimateFileParamsExcel&) {
             MakeClimate(a, EncodeDate(2001, 1, 1), 20, 10);
         },
         TExcelClimateCode::NoDates},
        {"only numbers below 367",
         [](office::Application& a, TClimateFileParamsExcel&) {
             office::Worksheet& ws = MakeClimate(a, EncodeDate(2001, 1, 1), 20);
             // The cells get their own row numbers, 2 to 21. They rise by one per row just as
             // dates do, so only their size can tell the reader that they are not dates.
             for (int r = 2; r <= 21; ++r) ws.SetCell(r, 1, static_cast<double>(r));
         },
         TExcelClimateCode::NoDates},
        {"text in the rain column",
         [](office::Application& a, TClimateFileParamsExcel&) {
             MakeClimate(a, EncodeDate(2001, 1, 1), 20).SetCell(5, 2, std::string("n/a"));
         },
         TExcelClimateCode::ReadError},
        {"a column beyond ZZ",
         [](office::Application& a, TClimateFileParamsExcel& l) {
             // 703 is one past "ZZ", the last column with letters. The store here keeps its
             // default constant CO2, so the layout is refused even though no value would be taken
             // from that column.
             MakeClimate(a, EncodeDate(2001, 1, 1), 20), l.col_CO2 = 703;
         },
         TExcelClimateCode::ReadError},
        {"an error value",
         [](office::Application& a, TClimateFileParamsExcel&) {
             MakeClimate(a, EncodeDate(2001, 1, 1), 20).SetCell(7, 3, office::ErrorValue{"#N/A"});
         },
         TExcelClimateCode::ReadError},
    };
    for (const Case& k : cases) {
        office::Application app;
        TClimateFileParamsExcel layout = Layout();
        // The application, layout and store are created anew for each case, so a workbook or
        // changed column from one case cannot affect the next.
        k.setUp(app, layout);
        model::TClimate c;
        EXPECT_EQ(ReadExcelClimate(c, app, layout, kFs), k.expected) << k.what;
    }
}

// Checks the date search alone, on a sheet with one column and no heading, which is why the run
// starts in row 1.
TEST(ExcelClimate, RunEndsAt2099AndTextDatesCount) {
    office::Application app;
    office::Worksheet& ws = app.GetWorkbooks().Add().Worksheets(1);
    ws.SetName("Site");
    // Dates as text in the user's format, running past the last day the store accepts.
    const int days = 800;
    // 2098 and 2099 have 365 days each, so the last accepted day is start + 729 in row 730. The
    // 800 rows go 70 days further, and those extra rows have to end the run rather than spoil it.
    const double start = EncodeDate(2098, 1, 1);
    office::VariantArray a(days, 1);
    for (int r = 0; r < days; ++r) a.At(r, 0) = rtl::DateToStr(start + r, kFs);
    ws.GetRange(1, 1, days, 1).SetValue(a);
    const ExcelDateRows rows = FindExcelDateRows(ws, 1, kFs);
    EXPECT_EQ(rows.firstRow, 1);
    EXPECT_EQ(rows.lastDate, EncodeDate(2099, 12, 31));
    EXPECT_EQ(rows.lastRow, 1 + static_cast<int>(EncodeDate(2099, 12, 31) - start));
}

// Reads the same sheet into two stores, one with its default parameters and one with wind speed
// and CO2 made variable, to show that the parameters and not the sheet decide whether those
// columns are used.
TEST(ExcelClimate, ConstantWindAndCO2AreNotOverwritten) {
    office::Application app;
    MakeClimate(app, EncodeDate(2001, 1, 1), 30);
    model::TClimate c;
    ASSERT_TRUE(c.Params().WS_const);
    ReadExcelClimate(c, app, Layout(), kFs);
    c.SetToday(EncodeDate(2001, 1, 10));
    // These two checks mean something only while the default constants differ from the sheet's 5
    // and 400; a default changed to either number would fail here without any fault in the reader.
    EXPECT_NE(c.GetWS(), 5.0f);
    EXPECT_NE(c.GetCO2(), 400.0f);

    model::TClimateParams p = c.Params();
    p.WS_const = false;
    p.CO2_const = false;
    model::TClimate v;
    // The parameters go in before the read. Set afterwards, they would come too late for the
    // columns to be taken.
    v.SetParams(p);
    office::Application app2;
    MakeClimate(app2, EncodeDate(2001, 1, 1), 30);
    ReadExcelClimate(v, app2, Layout(), kFs);
    v.SetToday(EncodeDate(2001, 1, 10));
    EXPECT_FLOAT_EQ(v.GetWS(), 5.0f);
    EXPECT_FLOAT_EQ(v.GetCO2(), 400.0f);
}

// Reads one climate record by two routes, from the SILO text file and from a workbook that a
// Python script writes from that file, and requires both stores to agree day by day.
TEST(ExcelClimate, WorkbookFromAnotherWriterGivesTheSiloStore) {
    namespace fs = std::filesystem;
    // The process number in the name keeps test processes that run at the same time from writing
    // into each other's directory.
    const fs::path dir = fs::temp_directory_path() / ("zelto-xlclm-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string silo = testdata::ClimateFile("dalby.silo.txt").string();
    const std::string cmd = "/usr/bin/python3 " + std::string(ZELTO_SOURCE_DIR) +
                            "/platform/office/tests/make_workbooks.py " + dir.string() + " " + silo + " 2>&1";
    // Nothing below can work without the generated workbook, so a script that does not exit with 0
    // ends the test here instead of causing confusing failures later.
    ASSERT_EQ(std::system(cmd.c_str()), 0);

    model::TClimate fromSilo;
    ASSERT_EQ(ReadSiloClimateFile(fromSilo, silo, kFs), kSiloGood);

    office::Application app;
    app.GetWorkbooks().Open((dir / "climate.xlsx").string());
    model::TClimate fromBook;
    TClimateFileParamsExcel layout = Layout();
    layout.col_rain = 2, layout.col_Tmn = 3, layout.col_Tmx = 4, layout.col_RS = 5, layout.col_VP = 6;
    fromBook.SetParams(fromSilo.Params());  // the site (latitude, elevation) comes with the simulation
    EXPECT_EQ(ReadExcelClimate(fromBook, app, layout, kFs), TExcelClimateCode::Good);
    app.GetWorkbooks().Item(1).Close();
    fs::remove_all(dir);

    // Both ends have to match before the loop, which walks the SILO store's dates and selects each
    // of them in the workbook's store as well.
    ASSERT_EQ(fromBook.Dates().dt_start, fromSilo.Dates().dt_start);
    ASSERT_EQ(fromBook.Dates().dt_end, fromSilo.Dates().dt_end);
    int differing = 0;
    for (double d = fromSilo.Dates().dt_start; d <= fromSilo.Dates().dt_end; ++d) {
        fromSilo.SetToday(d);
        fromBook.SetToday(d);
        // The comparison is exact, without a tolerance, so both routes have to arrive at identical
        // stored numbers. Evaporation and C3 transpiration are compared too although the layout
        // has no column for them, which also catches a difference in what the values depend on.
        if (fromSilo.GetRain() != fromBook.GetRain() || fromSilo.GetTmn() != fromBook.GetTmn() ||
            fromSilo.GetTmx() != fromBook.GetTmx() || fromSilo.GetRS() != fromBook.GetRS() ||
            fromSilo.GetVP() != fromBook.GetVP() || fromSilo.GetEvapDay() != fromBook.GetEvapDay() ||
            fromSilo.GetTranspC3() != fromBook.GetTranspC3())
            ++differing;
    }
    // Days are counted instead of checked one by one, so a systematic difference gives a single
    // failure with the number of days affected.
    EXPECT_EQ(differing, 0);
}

// A cell the workbook reader refuses is told as the reader names it, in whatever column: the date
// column is read first, but a bad cell elsewhere is not a fault of the dates.
TEST(ExcelClimate, ACellTheReaderRefusesIsNamedNotTheDateColumn) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("zelto-xlbad-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    struct Case {
        int row, column;
        std::string cell, problem;
    };
    const std::string part = " of 'xl/worksheets/sheet1.xml' is not valid";
    // Each case swaps one cell of an otherwise valid sheet for raw XML. The third one is in the
    // date column and still has to give ReadError, not NoDates, because the cell itself cannot be
    // read.
    const Case cases[] = {
        {5, 2, "<c r=\"B5\"><v>NaN</v></c>", "The number 'NaN' of cell B5" + part},
        {7, 6, "<c r=\"F7\"><v>1e400</v></c>", "The number '1e400' of cell F7" + part},
        {3, 1, "<c r=\"A3\" t=\"d\"><v>2001-13-01</v></c>", "The date '2001-13-01' of cell A3" + part},
        {9, 3, "<c r=\"C9\" s=\"x\"><v>8</v></c>", "The style index 'x' of cell C9" + part},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.problem);
        office::testing::TGeneratedPart sheet;
        sheet.Head = "<worksheet><sheetData>";
        // There is no heading here: row r holds r January 2001, so cell names and dates share a
        // number. The zero padding gives "2001-01-05" for row 5, and the fixed month limits the
        // sheet to 31 rows.
        for (int r = 1; r <= 20; ++r) {
            sheet.Head += "<row r=\"" + std::to_string(r) + "\">";
            for (int c = 1; c <= 8; ++c) {
                const std::string ref = office::ColumnLetters(c) + std::to_string(r);
                if (r == k.row && c == k.column)
                    sheet.Head += k.cell;
                else if (c == 1)
                    sheet.Head += "<c r=\"" + ref + "\" t=\"d\"><v>2001-01-" + (r < 10 ? "0" : "") +
                                  std::to_string(r) + "</v></c>";
                else
                    sheet.Head += "<c r=\"" + ref + "\"><v>5</v></c>";
            }
            sheet.Head += "</row>";
        }
        sheet.Tail = "</sheetData></worksheet>";
        const std::string book = (dir / "bad.xlsx").string();
        // The sheet name has to be the one Layout asks for, otherwise the result would be NoSheet.
        office::testing::WriteGeneratedWorkbook(book, sheet, nullptr, "Site");
        office::Application app;
        // Opening the book is expected to succeed despite the bad cell; the refusal has to surface
        // from the read below, which puts the worksheet's name in front of the message.
        app.GetWorkbooks().Open(book);
        model::TClimate c;
        std::string problem;
        EXPECT_EQ(ReadExcelClimate(c, app, Layout(), kFs, &problem), TExcelClimateCode::ReadError);
        EXPECT_EQ(problem, "worksheet \"Site\": " + k.problem);
    }
    fs::remove_all(dir);
}

// A value in the date column that is no date of the run, with the series going on below it, is
// refused naming its cell: taken as the run's end it would cut the climate short there, and the
// simulation would fail later on dates the workbook holds. An empty cell, a note below the series
// and the days past the last one the store takes still end the run.
TEST(ExcelClimate, AValueThatIsNoDateInsideTheSeriesIsRefusedNamingTheCell) {
    const double start = EncodeDate(2001, 1, 1);
    // The cases damage row 10, which held start + 8. With a start of 1 January the message has to
    // ask for 9 January, the day after the one left in row 9.
    const std::string expected = "; expected " + rtl::DateToStr(start + 8, kFs) +
                                 ", the day after the row above, as the dates go on below it";
    const std::string notADate =
        " is not a date from 1901 to " + rtl::DateToStr(EncodeDate(2099, 12, 31), kFs);
    struct Case {
        const char* what;
        std::function<void(office::Worksheet&)> damage;
        TExcelClimateCode code;
        std::string problem;  // for NoDates
        int lastRow;          // for a run that reads
    };
    const auto date = [](int row, Variant v) {
        // Row and value are captured by copy because the returned function runs later, in the loop
        // below, when the parameters of this call no longer exist.
        return [=](office::Worksheet& ws) { ws.SetCell(row, 1, v); };
    };
    const std::string a10 = "worksheet \"Site\", cell A10: ";
    const Case cases[] = {
        {"-5", date(10, -5.0), TExcelClimateCode::NoDates, a10 + "-5" + notADate + expected, 0},
        {"0", date(10, 0.0), TExcelClimateCode::NoDates, a10 + "0" + notADate + expected, 0},
        {"3e6", date(10, 3e6), TExcelClimateCode::NoDates, a10 + "3000000" + notADate + expected, 0},
        {"1e20", date(10, 1e20), TExcelClimateCode::NoDates, a10 + "1E20" + notADate + expected, 0},
        {"a date before 1901", date(10, DateValue{EncodeDate(1900, 5, 1)}), TExcelClimateCode::NoDates,
         a10 + rtl::DateToStr(EncodeDate(1900, 5, 1), kFs) + notADate + expected, 0},
        {"a date past 2099", date(10, DateValue{EncodeDate(2150, 1, 1)}), TExcelClimateCode::NoDates,
         a10 + rtl::DateToStr(EncodeDate(2150, 1, 1), kFs) + notADate + expected, 0},
        {"a missing-value mark", date(10, std::string("n/a")), TExcelClimateCode::NoDates,
         a10 + "\"n/a\"" + notADate + expected, 0},
        {"an error value", date(10, office::ErrorValue{"#VALUE!"}), TExcelClimateCode::NoDates,
         a10 + "#VALUE!" + notADate + expected, 0},
        {"two such values, the series going on after them",
         [](office::Worksheet& ws) {
             // Two bad cells in a row must not pass for the end of the series, since the dates
             // resume in row 12. The message names the first of them, A10.
             ws.SetCell(10, 1, -5.0);
             ws.SetCell(11, 1, -5.0);
         },
         TExcelClimateCode::NoDates, a10 + "-5" + notADate + expected, 0},
        // What ended the run before still does.
        {"an empty cell", date(10, office::Empty{}), TExcelClimateCode::PoorSummary, "", 9},
        {"a blank text", date(10, std::string("  ")), TExcelClimateCode::PoorSummary, "", 9},
        {"a note below the series", date(22, std::string("Source: SILO")), TExcelClimateCode::PoorSummary, "",
         21},
        {"a note and an empty cell below the series",
         [](office::Worksheet& ws) {
             // The note comes right after the last day in row 21, and row 23 stays empty. The lone
             // date in row 24 must not make the note count as a fault inside the series.
             ws.SetCell(22, 1, std::string("Source: SILO"));
             ws.SetCell(24, 1, DateValue{EncodeDate(2001, 1, 1)});
         },
         TExcelClimateCode::PoorSummary, "", 21},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        office::Application app;
        k.damage(MakeClimate(app, start, 20));
        model::TClimate c;
        std::string problem;
        EXPECT_EQ(ReadExcelClimate(c, app, Layout(), kFs, &problem), k.code) << problem;
        if (k.code == TExcelClimateCode::NoDates) {
            EXPECT_EQ(problem, k.problem);
        } else {
            EXPECT_EQ(c.Dates().dt_start, start);
            // Row 2 holds the start, so the last day is start + lastRow - 2. An empty cell in row
            // 10 gives lastRow 9 and an end of start + 7, 8 January, even though dates continue in
            // row 11.
            EXPECT_EQ(c.Dates().dt_end, start + k.lastRow - 2);
        }
    }
}

// A day a SILO file would be refused for is refused in a workbook too, naming the worksheet and
// cell: amounts below 0 (a missing-value mark such as -99.9), values that are not finite or do not
// fit, empty cells of a value the store takes, and dates that do not go on one row per day.
TEST(ExcelClimate, DaysASiloFileWouldRefuseAreRefusedNamingTheCell) {
    const double start = EncodeDate(2001, 1, 1);
    struct Case {
        const char* what;
        std::function<void(office::Worksheet&, model::TClimateParams&)> damage;
        TExcelClimateCode expected;
        std::string problem;
    };
    // Builds the damage for cases that change one cell and leave the parameters alone. As the
    // function is called after this one has returned, it keeps its own copies of the arguments.
    const auto set = [](int row, int col, Variant v) {
        return [=](office::Worksheet& ws, model::TClimateParams&) { ws.SetCell(row, col, v); };
    };
    const std::string site = "worksheet \"Site\", ";
    const Case cases[] = {
        {"rain -99.9", set(5, 2, -99.9), TExcelClimateCode::ReadError,
         site + "cell B5 (rain): -99.9 is outside 0 to 2000 mm"},
        {"empty rain", set(6, 2, office::Empty{}), TExcelClimateCode::ReadError,
         site + "cell B6 (rain): empty; expected a number"},
        {"negative radiation", set(7, 5, -1.0), TExcelClimateCode::ReadError,
         site + "cell E7 (radiation): -1 is outside 0 to 50 MJ/m²"},
        {"empty minimum temperature", set(21, 3, office::Empty{}), TExcelClimateCode::ReadError,
         site + "cell C21 (minimum temperature): empty; expected a number"},
        {"maximum temperature written as infinity", set(8, 4, std::string("inf")),
         TExcelClimateCode::ReadError, ""},
        {"vapour pressure past single precision", set(9, 6, 1e39), TExcelClimateCode::ReadError, ""},
        {"vapour pressure -5", set(9, 6, -5.0), TExcelClimateCode::ReadError,
         site + "cell F9 (vapour pressure): -5 is outside 0 to 200 hPa"},
        {"maximum temperature -300", set(8, 4, -300.0), TExcelClimateCode::ReadError,
         site + "cell D8 (maximum temperature): -300 is outside -90 to 60 °C"},
        {"minimum temperature -90.5", set(8, 3, -90.5), TExcelClimateCode::ReadError,
         site + "cell C8 (minimum temperature): -90.5 is outside -90 to 60 °C"},
        // The bounds themselves are temperatures.
        {"temperatures at the bounds",
         [](office::Worksheet& ws, model::TClimateParams&) {
             // Both limits are inclusive: -90 and 60 have to be accepted, while the case above
             // shows -90.5 refused. The result is then the same PoorSummary that an undamaged
             // sheet of twenty days gives.
             ws.SetCell(8, 3, -90.0);
             ws.SetCell(8, 4, 60.0);
         },
         TExcelClimateCode::PoorSummary, PoorSummaryReason(start, start + 19)},
        {"a repeated day",
         [&](office::Worksheet& ws, model::TClimateParams&) { ws.SetCell(10, 1, DateValue{start + 7}); },
         TExcelClimateCode::NoDates,
         site + "cell A10: " + rtl::DateToStr(start + 7, kFs) + " does not follow " +
             rtl::DateToStr(start + 7, kFs) + " in the row above; expected one row per day, in order"},
        {"two days swapped",
         [&](office::Worksheet& ws, model::TClimateParams&) {
             // Rows 10 and 11 held start + 8 and start + 9. After the swap the first break is at
             // A10, where start + 9 comes after start + 7, so that is the pair of dates the
             // message has to name.
             ws.SetCell(10, 1, DateValue{start + 9});
             ws.SetCell(11, 1, DateValue{start + 8});
         },
         TExcelClimateCode::NoDates,
         site + "cell A10: " + rtl::DateToStr(start + 9, kFs) + " does not follow " +
             rtl::DateToStr(start + 7, kFs) + " in the row above; expected one row per day, in order"},
        {"rain of 1e20 mm", set(5, 2, 1e20), TExcelClimateCode::ReadError,
         site + "cell B5 (rain): 1E20 is outside 0 to 2000 mm"},
        {"radiation past the sun's", set(7, 5, 51.0), TExcelClimateCode::ReadError,
         site + "cell E7 (radiation): 51 is outside 0 to 50 MJ/m²"},
        {"vapour pressure of 25 kPa given in hPa", set(9, 6, 250.0), TExcelClimateCode::ReadError,
         site + "cell F9 (vapour pressure): 250 is outside 0 to 200 hPa"},
        {"a CO2 the store takes past its ceiling",
         [](office::Worksheet& ws, model::TClimateParams& p) {
             ws.SetCell(12, 8, 20000.0);
             // The CO2 column is checked only when CO2 is not constant. Without this switch the
             // value would be ignored and the case would read without a refusal.
             p.CO2_const = false;
         },
         TExcelClimateCode::ReadError, site + "cell H12 (CO2): 20000 is outside 100 to 10000 ppm"},
        // The leaves' response to CO2 divides by it: a day without CO2 stopped the run.
        {"no CO2",
         [](office::Worksheet& ws, model::TClimateParams& p) {
             ws.SetCell(12, 8, 0.0);
             p.CO2_const = false;
         },
         TExcelClimateCode::ReadError, site + "cell H12 (CO2): 0 is outside 100 to 10000 ppm"},
        // An air of almost no CO2 gave leaves of such area per carbon that the live LAI reached 13.
        {"less CO2 than grasses grow in",
         [](office::Worksheet& ws, model::TClimateParams& p) {
             // 99 lies one below the lower limit of 100, so this case fixes where the range
             // starts, while the case of 0 would also be caught by a much lower limit.
             ws.SetCell(12, 8, 99.0);
             p.CO2_const = false;
         },
         TExcelClimateCode::ReadError, site + "cell H12 (CO2): 99 is outside 100 to 10000 ppm"},
        {"a wind speed the store takes past its ceiling",
         [](office::Worksheet& ws, model::TClimateParams& p) {
             ws.SetCell(12, 7, 500.0);
             p.WS_const = false;
         },
         TExcelClimateCode::ReadError, site + "cell G12 (wind speed): 500 is outside 0 to 120 m/s"},
        {"a negative wind speed the store takes",
         [](office::Worksheet& ws, model::TClimateParams& p) {
             ws.SetCell(12, 7, -2.0);
             p.WS_const = false;
         },
         TExcelClimateCode::ReadError, site + "cell G12 (wind speed): -2 is outside 0 to 120 m/s"},
        // A constant wind speed and CO2 take nothing from their columns, which may then be empty.
        {"empty wind speed and CO2 columns of constant values",
         [](office::Worksheet& ws, model::TClimateParams&) {
             // Empties both columns for all twenty days while the parameters keep their constant
             // defaults. An empty rain or temperature cell is refused, so this shows that the
             // demand for a number covers only columns the store takes.
             for (int r = 2; r <= 21; ++r)
                 ws.SetCell(r, 7, office::Empty{}), ws.SetCell(r, 8, office::Empty{});
         },
         TExcelClimateCode::PoorSummary, PoorSummaryReason(start, start + 19)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        office::Application app;
        office::Worksheet& ws = MakeClimate(app, start, 20);
        model::TClimate c;
        model::TClimateParams params = c.Params();
        k.damage(ws, params);
        // The case has changed only a copy of the parameters, so they have to be handed to the
        // store here, before the read, to have an effect.
        c.SetParams(params);
        std::string problem;
        EXPECT_EQ(ReadExcelClimate(c, app, Layout(), kFs, &problem), k.expected);
        // A case with no expected text fixes only the start of the message, so the rest of the
        // wording stays free. The rfind call with position 0 matches solely at the beginning,
        // which makes it a prefix test: the message has to name the worksheet and go on to a cell.
        if (!k.problem.empty())
            EXPECT_EQ(problem, k.problem);
        else
            EXPECT_EQ(problem.rfind(site + "cell ", 0), 0u) << problem;
    }
}
