// The numbers a workbook package holds (row numbers, shared-string and style indexes, number
// format ids, cell values and ISO dates) are read whole or the workbook is refused: "12x" is no
// row 12, and a number beyond its type's range is an error, never a wrapped or clamped value.
#include <gtest/gtest.h>
#include <unistd.h>
#include <zip.h>

#include <filesystem>
#include <string>

#include "platform/office/workbook.h"
#include "platform/rtl/dates.h"

using namespace office;
namespace fs = std::filesystem;

namespace {

// Cell style 0 has format id 0, and style 1 takes the id that Write puts in place of %ID%. A
// cell's s attribute is an index into these two xf entries, not a format id itself.
const char* const kStyles =
    "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
    "<cellXfs count=\"2\"><xf numFmtId=\"0\"/><xf numFmtId=\"%ID%\"/></cellXfs></styleSheet>";

// Replaces the first occurrence, which is enough for the single %ID% in kStyles; a text without
// the marker comes back unchanged.
std::string Replace(std::string s, const std::string& what, const std::string& with) {
    const size_t at = s.find(what);
    return at == std::string::npos ? s : s.replace(at, what.size(), with);
}

// A one-sheet package ("S") with two shared strings and a cell style 1 of the given format id.
class XlsxNumbersTest : public ::testing::Test {
protected:
    // The process id in the folder's name keeps test processes that run at the same time out of
    // each other's files. The folder is made before each test and removed with its contents after
    // it.
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("zelto-xlsxn-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Builds a package around the given rows and returns its path. The rows go in as raw XML,
    // unescaped, so a test can place a malformed attribute or value exactly as written. With the
    // default format id 14, a cell with s="1" is a date.
    std::string Write(const std::string& sheetData, const std::string& formatId = "14") {
        const std::string file = (dir_ / ("book" + std::to_string(++count_) + ".xlsx")).string();
        const std::string ns = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
        const auto rel = [](const std::string& id, const std::string& type, const std::string& target) {
            return "<Relationship Id=\"" + id +
                   "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                   "relationships/" +
                   type + "\" Target=\"" + target + "\"/>";
        };
        // The opening tag alone: both relationship parts start with it and close the element
        // themselves.
        const std::string rels =
            "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
        const std::pair<std::string, std::string> parts[] = {
            {"_rels/.rels", rels + rel("rId1", "officeDocument", "xl/workbook.xml") + "</Relationships>"},
            {"xl/workbook.xml",
             "<workbook xmlns=\"" + ns + "\" xmlns:r=\"http://schemas.openxmlformats.org/" +
                 "officeDocument/2006/relationships\"><sheets><sheet name=\"S\" sheetId=\"1\" " +
                 "r:id=\"rId1\"/></sheets></workbook>"},
            {"xl/_rels/workbook.xml.rels", rels + rel("rId1", "worksheet", "worksheets/sheet1.xml") +
                                               rel("rId2", "sharedStrings", "sharedStrings.xml") +
                                               rel("rId3", "styles", "styles.xml") + "</Relationships>"},
            {"xl/sharedStrings.xml",
             "<sst xmlns=\"" + ns + "\"><si><t>zero</t></si><si><t>one</t></si></sst>"},
            {"xl/styles.xml", Replace(kStyles, "%ID%", formatId)},
            {"xl/worksheets/sheet1.xml",
             "<worksheet xmlns=\"" + ns + "\"><sheetData>" + sheetData + "</sheetData></worksheet>"},
        };
        int err = 0;
        zip_t* zip = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
        EXPECT_NE(zip, nullptr);
        for (const auto& [name, text] : parts) {
            // The last argument, 0, leaves the buffer with the caller: libzip keeps a pointer into
            // the text and neither copies nor frees it.
            zip_source_t* src = zip_source_buffer(zip, text.data(), text.size(), 0);
            EXPECT_GE(zip_file_add(zip, name.c_str(), src, ZIP_FL_OVERWRITE), 0);
        }
        EXPECT_EQ(zip_close(zip), 0);  // the sources are read here, while the texts still live
        return file;
    }

    fs::path dir_;
    // Raised before each use, so the files of one test are book1.xlsx, book2.xlsx and so on, and
    // no case reads the package of another.
    int count_ = 0;
};

}  // namespace

// A sheet is read at its first use, so Open stands outside the expectation and the error must come
// from the cell access. One bad row number refuses the whole sheet, which is why asking for
// Cell(1, 1) is enough. Of the numbers, 1048576 (2^20) is the last row allowed, and 4294967308 is
// 2^32 + 12, which would pass for row 12 if it were cut to 32 bits.
TEST_F(XlsxNumbersTest, RowNumbers) {
    const struct {
        const char* r;
        bool read;
    } cases[] = {
        {"12", true},
        {"1048576", true},
        {"12x", false},
        {"x12", false},
        {"", false},
        {" 12", false},
        {"12 ", false},
        {"+12", false},
        {"-12", false},
        {"0", false},
        {"1048577", false},
        {"4294967308", false},
        {"99999999999999999999", false},
        {"1.0", false},
    };
    for (const auto& c : cases) {
        Application app;
        Workbook& book =
            app.GetWorkbooks().Open(Write(std::string("<row r=\"") + c.r + "\"><c><v>5</v></c></row>"));
        if (c.read) {
            // Reached for the accepted texts alone, which are plain digits that fit an int. The
            // cell carries no reference of its own, so it lands in column 1.
            const int row = std::stoi(c.r);
            EXPECT_EQ(std::get<double>(book.Worksheets(1).Cell(row, 1)), 5.0) << c.r;
        } else {
            EXPECT_THROW(book.Worksheets(1).Cell(1, 1), EOleException) << c.r;
        }
    }
}

// Both indexes count from 0: with strings "zero" and "one", index 1 gives "one" and 2 is already
// out of range. The value 43101 is read with style 1 and with style 0 to show that the style alone
// decides between a DateValue and a plain number.
TEST_F(XlsxNumbersTest, SharedStringAndStyleIndexes) {
    const struct {
        const char* cell;
        Variant expected;  // Empty: the sheet is refused
    } cases[] = {
        {"<c t=\"s\"><v>1</v></c>", std::string("one")},
        {"<c t=\"s\"><v>1x</v></c>", Empty{}},
        {"<c t=\"s\"><v> 1</v></c>", Empty{}},
        {"<c t=\"s\"><v></v></c>", Empty{}},
        {"<c t=\"s\"><v>2</v></c>", Empty{}},  // two strings only
        {"<c t=\"s\"><v>-1</v></c>", Empty{}},
        {"<c t=\"s\"><v>18446744073709551617</v></c>", Empty{}},  // wraps to 1 in 64 bits
        {"<c s=\"1\"><v>43101</v></c>", DateValue{43101}},
        {"<c s=\"0\"><v>43101</v></c>", 43101.0},
        {"<c s=\"1x\"><v>43101</v></c>", Empty{}},
        {"<c s=\"-1\"><v>43101</v></c>", Empty{}},
        {"<c s=\"4294967297\"><v>43101</v></c>", Empty{}},  // wraps to 1 in 32 bits
    };
    for (const auto& c : cases) {
        Application app;
        Workbook& book = app.GetWorkbooks().Open(Write(std::string("<row r=\"1\">") + c.cell + "</row>"));
        if (std::holds_alternative<Empty>(c.expected))
            EXPECT_THROW(book.Worksheets(1).Cell(1, 1), EOleException) << c.cell;
        else
            EXPECT_EQ(book.Worksheets(1).Cell(1, 1), c.expected) << c.cell;
    }
}

// Here the error must come from Open itself, unlike the tests of cells: the sheet is empty and
// never asked for. The id 4294967310 is 2^32 + 14 and would look like date format 14 after a wrap
// to 32 bits.
TEST_F(XlsxNumbersTest, NumberFormatIdsAreCheckedWhenTheWorkbookOpens) {
    for (const char* id : {"14x", "", " 14", "-14", "4294967310", "1e1"}) {
        Application app;
        EXPECT_THROW(app.GetWorkbooks().Open(Write("", id)), EOleException) << id;
    }
    // The accepting case: format id 22 also makes the number a date, so the cell holds a
    // DateValue.
    Application app;
    Workbook& book = app.GetWorkbooks().Open(Write("<row r=\"1\"><c s=\"1\"><v>43101</v></c></row>", "22"));
    EXPECT_EQ(std::get<DateValue>(book.Worksheets(1).Cell(1, 1)).day, 43101.0);
}

// Overflow and underflow are treated differently: 1e400 is refused, while 1e-400, too small for a
// double, reads as 0. The texts nan, inf and 0x10 are ones that strtod would take, so they show
// that the reader is stricter than the C library.
TEST_F(XlsxNumbersTest, CellNumbers) {
    const struct {
        const char* v;
        bool read;
        // Left 0 and not looked at where read is false.
        double value;
    } cases[] = {
        {"42", true, 42},     {"-2.5E-3", true, -2.5e-3}, {"+1.5", true, 1.5}, {"1e-400", true, 0},
        {"12x", false, 0},    {" 12", false, 0},          {"12 ", false, 0},   {"1e400", false, 0},
        {"-1e400", false, 0}, {"nan", false, 0},          {"inf", false, 0},   {"0x10", false, 0},
        {"1,5", false, 0},    {"+-1", false, 0},          {"--1", false, 0},   {".", false, 0},
    };
    for (const auto& c : cases) {
        Application app;
        Workbook& book =
            app.GetWorkbooks().Open(Write(std::string("<row r=\"1\"><c><v>") + c.v + "</v></c></row>"));
        if (c.read)
            EXPECT_EQ(std::get<double>(book.Worksheets(1).Cell(1, 1)), c.value) << c.v;
        else
            EXPECT_THROW(book.Worksheets(1).Cell(1, 1), EOleException) << c.v;
    }
}

// A time is added as a fraction of the day: 06:00 is 6/24 = 0.25, and 43.2 seconds are 43.2/86400
// = 0.0005. A trailing Z is accepted and shifts nothing. The refused texts include ones of the
// right shape that name no real moment, such as 30 February or hour 25.
TEST_F(XlsxNumbersTest, IsoDates) {
    const double day = rtl::EncodeDate(2018, 1, 2);
    const struct {
        const char* v;
        bool read;
        double value;
    } cases[] = {
        {"2018-01-02", true, day},
        {"2018-01-02T06:00:00", true, day + 0.25},
        {"2018-01-02T06:00", true, day + 0.25},
        {"2018-01-02T06:00:00Z", true, day + 0.25},
        {"2018-01-02T00:00:43.2", true, day + 0.0005},
        {"2018-01-02x", false, 0},
        {"2018-1-2", false, 0},
        {" 2018-01-02", false, 0},
        {"2018-01-02T06", false, 0},
        {"2018-01-02T25:00:00", false, 0},
        {"2018-02-30", false, 0},
        {"99999999999-01-01", false, 0},
        {"2018-01-02T06:00:00.", false, 0},
        {"", false, 0},
    };
    for (const auto& c : cases) {
        Application app;
        Workbook& book = app.GetWorkbooks().Open(
            Write(std::string("<row r=\"1\"><c t=\"d\"><v>") + c.v + "</v></c></row>"));
        if (c.read)
            EXPECT_DOUBLE_EQ(std::get<DateValue>(book.Worksheets(1).Cell(1, 1)).day, c.value) << c.v;
        else
            EXPECT_THROW(book.Worksheets(1).Cell(1, 1), EOleException) << c.v;
    }
}
