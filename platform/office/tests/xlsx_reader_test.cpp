/*
 * Opens whole workbook files and checks the type and value of the cells read from them. A Python
 * script writes the sample files once for the suite into a temporary folder, and its output is
 * kept; each test first asserts that this output is exactly "ok", so a failed script shows its
 * message instead of puzzling read errors. The tests then open the samples by name. One test
 * writes a workbook through the same API and reads it back, and the last feeds in files that are
 * no workbook.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include "platform/office/workbook.h"
#include "platform/os/testing/temp_folder.h"
#include "platform/rtl/dates.h"

using namespace office;
namespace fs = std::filesystem;

namespace {

// Workbooks written by an independent writer, made once for the whole suite.
class XlsxReaderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = std::make_unique<os::testing::TTempFolder>("zelto-xlsxr");
        // Standard error is joined to standard output, so a Python traceback ends up in made_ and
        // is printed by the assertion in SetUp.
        const std::string cmd = "/usr/bin/python3 " + std::string(ZELTO_SOURCE_DIR) +
                                "/platform/office/tests/make_workbooks.py " + folder_->Path().string() +
                                " 2>&1";
        FILE* p = ::popen(cmd.c_str(), "r");
        char buf[512];
        while (p != nullptr && std::fgets(buf, sizeof buf, p) != nullptr) made_ += buf;
        if (p != nullptr) ::pclose(p);
    }
    static void TearDownTestSuite() { folder_.reset(); }
    // A fatal failure here keeps the test body from running. If the script could not be started at
    // all, made_ is empty and fails the same comparison.
    void SetUp() override { ASSERT_EQ(made_, "ok\n"); }
    static std::string Path(const char* name) { return (folder_->Path() / name).string(); }
    static std::unique_ptr<os::testing::TTempFolder> folder_;
    static std::string made_;
};
std::unique_ptr<os::testing::TTempFolder> XlsxReaderTest::folder_;
std::string XlsxReaderTest::made_;

}  // namespace

// The sheet is found by name without regard to case: "site" gives "Site". At counts from 0 within
// the range while Cell counts from 1 within the sheet, so At(3, 0) is A4.
TEST_F(XlsxReaderTest, OpenpyxlWorkbook) {
    Application app;
    Workbook& book = app.GetWorkbooks().Open(Path("openpyxl.xlsx"));
    ASSERT_EQ(book.WorksheetCount(), 2);
    EXPECT_EQ(book.Worksheets(1).Name(), "Site");
    Worksheet& ws = book.Worksheets("site");
    const VariantArray v = ws.GetRange("A1", "C4").Value();
    EXPECT_EQ(std::get<std::string>(v.At(0, 0)), "Date");
    EXPECT_EQ(std::get<DateValue>(v.At(1, 0)).day, rtl::EncodeDate(2018, 1, 1));
    EXPECT_DOUBLE_EQ(std::get<DateValue>(v.At(3, 0)).day, rtl::EncodeDate(2018, 1, 3) + 0.25);
    EXPECT_EQ(std::get<double>(v.At(1, 1)), 12.5);
    EXPECT_EQ(std::get<double>(v.At(2, 1)), 0.0);
    EXPECT_EQ(std::get<std::string>(v.At(1, 2)), "wet");
    EXPECT_TRUE(std::holds_alternative<Empty>(v.At(2, 2)));
    EXPECT_EQ(std::get<bool>(v.At(3, 2)), true);
    EXPECT_EQ(std::get<std::string>(book.Worksheets("Other").Cell(2, 2)), "second sheet");
}

// A workbook that counts its days from 1904 gives the same DateValue as any other, so callers need
// not look at Date1904 to use a date.
TEST_F(XlsxReaderTest, DateSystem1904) {
    Application app;
    Workbook& book = app.GetWorkbooks().Open(Path("epoch1904.xlsx"));
    EXPECT_TRUE(book.Date1904());
    EXPECT_EQ(std::get<DateValue>(book.Worksheets(1).Cell(1, 1)).day, rtl::EncodeDate(2018, 1, 1));
}

TEST_F(XlsxReaderTest, EveryCellFormAndOnlyTheUsedSheetIsParsed) {
    Application app;
    Workbook& book = app.GetWorkbooks().Open(Path("handmade.xlsm"));
    ASSERT_EQ(book.WorksheetCount(), 2);
    Worksheet& ws = book.Worksheets("Data");
    EXPECT_EQ(std::get<std::string>(ws.Cell(1, 1)), "plain");
    EXPECT_EQ(std::get<std::string>(ws.Cell(1, 3)), "rich text & more");  // runs joined, phonetics left out
    // Row 2 has neither row nor cell references: cells follow one another from column A.
    EXPECT_EQ(std::get<std::string>(ws.Cell(2, 1)), "inline");
    EXPECT_EQ(std::get<double>(ws.Cell(2, 2)), 42.0);
    EXPECT_EQ(std::get<DateValue>(ws.Cell(2, 3)).day, 43101.0);  // built-in date format 14
    EXPECT_EQ(std::get<DateValue>(ws.Cell(2, 4)).day, 43102.5);  // custom dd/mm/yyyy
    EXPECT_EQ(std::get<double>(ws.Cell(2, 5)), 7.5);             // "d" only inside quotes
    EXPECT_EQ(std::get<bool>(ws.Cell(5, 2)), true);
    EXPECT_EQ(std::get<ErrorValue>(ws.Cell(5, 3)).text, "#N/A");
    EXPECT_EQ(std::get<std::string>(ws.Cell(5, 4)), "plainx");  // cached formula result
    EXPECT_EQ(std::get<double>(ws.Cell(5, 5)), 2.0);
    EXPECT_DOUBLE_EQ(std::get<DateValue>(ws.Cell(5, 6)).day, rtl::EncodeDate(2018, 1, 4) + 0.5);
    // The second sheet is damaged; it is only read (and refused) when used.
    EXPECT_THROW(book.Worksheets("Broken").Cell(1, 1), EOleException);
    // Asked a second time because the first failure must not leave the sheet behind as an empty
    // one that then reads without error.
    EXPECT_THROW(book.Worksheets("Broken").Cell(1, 1), EOleException);
}

TEST_F(XlsxReaderTest, WhatWeWriteReadsBack) {
    Application app;
    Workbook& out = app.GetWorkbooks().Add();
    Worksheet& ws = out.Worksheets(1);
    ws.SetName("Back");
    VariantArray a(2, 4);
    a.At(0, 0) = std::string("tab\tand <xml> & \"quotes\"");
    a.At(0, 1) = 1e-300;
    a.At(0, 2) = DateValue{43101.75};
    a.At(1, 3) = false;
    // The 2 by 4 array fills B3 to E4, so At(0, 0) is read back as Cell(3, 2) and At(1, 3) as
    // Cell(4, 5).
    ws.GetRange("B3", "E4").SetValue(a);
    const std::string file = Path("back.xlsx");
    out.SaveAs(file);
    Workbook& in = app.GetWorkbooks().Open(file);
    Worksheet& r = in.Worksheets("Back");
    EXPECT_EQ(std::get<std::string>(r.Cell(3, 2)), "tab\tand <xml> & \"quotes\"");
    EXPECT_EQ(std::get<double>(r.Cell(3, 3)), 1e-300);
    EXPECT_EQ(std::get<DateValue>(r.Cell(3, 4)).day, 43101.75);
    EXPECT_EQ(std::get<bool>(r.Cell(4, 5)), false);
    // The two filled corners, B3 and E4, are enough to fix the used range; the cells left empty
    // between them do not shrink it.
    const Range used = r.UsedRange();
    EXPECT_EQ(used.Row(), 3);
    EXPECT_EQ(used.Column(), 2);
    EXPECT_EQ(used.RowCount(), 2);
    EXPECT_EQ(used.ColumnCount(), 4);
}

TEST_F(XlsxReaderTest, FilesThatAreNoWorkbook) {
    Application app;
    // The stream is a temporary, so the file is closed and written out before the next line opens
    // it.
    std::ofstream(Path("text.xlsx")) << "not a zip";
    EXPECT_THROW(app.GetWorkbooks().Open(Path("text.xlsx")), EOleException);
    EXPECT_THROW(app.GetWorkbooks().Open(Path("missing.xlsx")), EOleException);
    // A failed Open must leave no half-made workbook in the collection.
    EXPECT_EQ(app.GetWorkbooks().Count(), 0);
}
