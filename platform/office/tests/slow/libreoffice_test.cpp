/*
 * Saves workbooks and has a headless soffice convert them, then checks the result: CSV text for
 * the cell values in one test, a second xlsx for the custom properties in the other. Both build
 * the workbook in memory, save it as book.xlsx in a folder named after the process id, run the
 * command inside that folder and read what it wrote. There is no skip when soffice is missing: the
 * command's exit status fails the test. A failed ASSERT returns before the last cleanup, so the
 * folder then stays on disk.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/office/workbook.h"

namespace fs = std::filesystem;
using namespace office;

namespace {
// A file that cannot be opened gives an empty string, so a missing CSV shows up as a failed
// comparison.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
}  // namespace

// LibreOffice, an independent reader, converts what we write to CSV, one file per sheet.
TEST(LibreOffice, ReadsOurWorkbook) {
    const fs::path dir = fs::temp_directory_path() / ("zelto-lo-" + std::to_string(::getpid()));
    // Process ids come round again, so a folder left by an earlier run may bear the same name.
    fs::remove_all(dir);
    fs::create_directories(dir);

    Application app;
    Workbook& book = app.GetWorkbooks().Add();
    Worksheet& info = book.Worksheets(1);
    info.SetName("Info");
    info.SetCell(1, 1, std::string("Zelto: (5.8.2)"));
    // Row 2 is skipped on purpose and comes out as a blank line. The comma and quotes force the
    // CSV writer to quote this field and double the quotes inside it.
    info.SetCell(3, 1, std::string("comma, \"quote\" and é"));
    Worksheet& data = book.AddSheetAfterLast();
    data.SetName("Paddock 1");
    VariantArray a(3, 4);
    a.At(0, 0) = std::string("Date");
    a.At(0, 1) = std::string("Rain (mm)");
    a.At(0, 2) = std::string("Flag");
    a.At(0, 3) = std::string("Small");
    // Dates are day numbers: 43101 reads back as 2018-01-01 and 43102 as the day after.
    a.At(1, 0) = DateValue{43101};
    a.At(1, 1) = 12.25;
    a.At(1, 2) = true;
    a.At(1, 3) = static_cast<int16_t>(7);
    a.At(2, 0) = DateValue{43102};
    // The last two elements of this row stay unset and become empty cells, hence the two commas
    // that end the expected line.
    a.At(2, 1) = -0.5;
    data.GetRange("A1", "D3").SetValue(a);
    book.SaveAs((dir / "book.xlsx").string());

    // A profile inside the test folder keeps this run apart from a soffice the user has open. In
    // the filter options, 44 and 34 are the character codes of the comma and the double quote, and
    // the last -1 asks for all sheets.
    const std::string cmd = "cd " + dir.string() + " && soffice -env:UserInstallation=file://" +
                            dir.string() +
                            "/profile --headless --convert-to "
                            "'csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,-1' "
                            "book.xlsx >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    EXPECT_EQ(ReadFile(dir / "book-Info.csv"), "Zelto: (5.8.2)\n\n\"comma, \"\"quote\"\" and é\"\n");
    EXPECT_EQ(ReadFile(dir / "book-Paddock 1.csv"),
              "Date,Rain (mm),Flag,Small\n2018-01-01,12.25,TRUE,7\n2018-01-02,-0.5,,\n");
    fs::remove_all(dir);
}

// A workbook's custom properties are ones LibreOffice reads and keeps: saved again by it (as a user
// who edits a workbook would), the workbook still carries them where ReadCustomProperties looks.
TEST(LibreOffice, KeepsOurCustomPropertiesWhenItSavesTheWorkbook) {
    const fs::path dir = fs::temp_directory_path() / ("zelto-lo-props-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    // The converted file is also called book.xlsx, so it needs a folder of its own to leave the
    // source alone.
    fs::create_directories(dir / "again");

    Application app;
    Workbook& book = app.GetWorkbooks().Add();
    book.Worksheets(1).SetName("Info");
    book.Worksheets(1).SetCell(1, 1, std::string("Zelto: (5.8.2)"));
    book.SetCustomProperty("Made by", "a test");
    book.SaveAs((dir / "book.xlsx").string());

    const std::string cmd = "cd " + dir.string() + " && soffice -env:UserInstallation=file://" +
                            dir.string() +
                            "/profile --headless --convert-to 'xlsx:Calc MS Excel 2007 XML' --outdir again "
                            "book.xlsx >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    const std::map<std::string, std::string> properties =
        ReadCustomProperties((dir / "again" / "book.xlsx").string());
    // Looking with count first makes a lost property a readable mismatch with "(none)", where at
    // alone would throw.
    EXPECT_EQ("a test", properties.count("Made by") != 0 ? properties.at("Made by") : "(none)");
    fs::remove_all(dir);
}
