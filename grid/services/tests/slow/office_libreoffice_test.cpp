// LibreOffice, an independent reader and writer, with the grid's workbooks and documents.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "grid/core/string_grid.h"
#include "platform/os/testing/temp_folder.h"

namespace grid {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes as written, line ends included. A file that cannot be opened gives
// an empty string, so a missing output shows up as a failed comparison.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class LibreOfficeExchangeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp also keeps the test body from running, so the tests can call Convert
        // without checking for soffice again.
        if (std::system("command -v soffice >/dev/null 2>&1") != 0) GTEST_SKIP() << "LibreOffice is missing";
    }
    // Converts a file in the folder; true when LibreOffice succeeded.
    bool Convert(const std::string& file, const std::string& filter) const {
        // No output folder is named, so the result lands in the current directory; the cd makes
        // that the test's own folder, where the tests then look for it.
        const std::string cmd = "cd '" + dir_.string() + "' && soffice -env:UserInstallation=file://" +
                                dir_.string() + "/profile --headless --convert-to '" + filter + "' '" + file +
                                "' >/dev/null 2>&1";
        return std::system(cmd.c_str()) == 0;
    }
    os::testing::TTempFolder folder_{"zelto-grid-lo"};
    // Members are initialised in the order of declaration, so folder_ must stay above dir_, which
    // is read from it.
    const fs::path dir_ = folder_.Path();
};

TEST_F(LibreOfficeExchangeTest, ReadsOurWorkbookSheets) {
    ZOzeVuzuroVize g(nullptr);
    g.SetColCount(2);
    g.SetRowCount(2);
    g.SetCells(0, 0, "Été");
    g.SetCells(1, 1, "12.5");
    const QString file = QString::fromStdString((dir_ / "grid.xlsx").string());
    g.SaveToXLSSheet(file, "Paddocks");
    ASSERT_TRUE(Convert("grid.xlsx",
                        "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,-1"));
    // The last filter option, -1, writes each sheet to a file named after workbook and sheet. The
    // empty Sheet1 beside "Paddocks" gives a lone line feed.
    EXPECT_EQ(ReadFile(dir_ / "grid-Sheet1.csv"), "\n");
    EXPECT_EQ(ReadFile(dir_ / "grid-Paddocks.csv"), "Été,\n,12.5\n");
}

TEST_F(LibreOfficeExchangeTest, ItsWorkbookLoads) {
    // Typed values (openpyxl makes them), saved again by LibreOffice as a workbook of its own.
    const fs::path script = dir_ / "make.py";
    // D1 is appended as None and then turned into an error cell, a kind that a plain append of
    // values would not produce here.
    std::ofstream(script) << R"(import sys, datetime, openpyxl
wb = openpyxl.Workbook()
ws = wb.active
ws.append([2.5, datetime.datetime(2020, 2, 29), True, None, "text"])
ws.append([-7, datetime.datetime(2020, 3, 1, 12, 0), False, 0.125, None])
ws["D1"] = "#N/A"
ws["D1"].data_type = "e"
wb.save(sys.argv[1])
)";
    // The converted workbook keeps the name made.xlsx, so it needs a folder of its own to stay
    // apart from its source.
    fs::create_directories(dir_ / "lo");
    if (std::system(
            ("/usr/bin/python3 '" + script.string() + "' '" + (dir_ / "made.xlsx").string() + "'").c_str()) !=
        0)
        GTEST_SKIP() << "openpyxl is missing";
    const std::string cmd = "cd '" + dir_.string() + "' && soffice -env:UserInstallation=file://" +
                            dir_.string() +
                            "/profile --headless --convert-to xlsx --outdir lo made.xlsx >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    ZOzeVuzuroVize g(nullptr);
    g.SetColCount(5);
    // This text sits where the workbook has its error cell. That it is still there after the load
    // shows that the error cell writes nothing over it.
    g.SetCells(3, 0, "kept");
    g.LoadFromXLS(QString::fromStdString((dir_ / "lo" / "made.xlsx").string()));
    ASSERT_EQ(g.ColCount(), 5);
    ASSERT_EQ(g.RowCount(), 2);
    const QStringList first = {g.Cells(0, 0), g.Cells(1, 0), g.Cells(2, 0), g.Cells(3, 0), g.Cells(4, 0)};
    const QStringList second = {g.Cells(0, 1), g.Cells(1, 1), g.Cells(2, 1), g.Cells(3, 1), g.Cells(4, 1)};
    // A date at midnight comes in without a time, while the one at noon in the second row keeps
    // its time part.
    EXPECT_EQ(first, (QStringList{"2.5", "29/02/2020", "True", "kept", "text"}));
    EXPECT_EQ(second, (QStringList{"-7", "01/03/2020 12:00:00", "False", "0.125", ""}));
}

TEST_F(LibreOfficeExchangeTest, ConvertsOurDocumentToPdf) {
    ZOzeVuzuroVize g(nullptr);
    g.SetText("Paddocks");
    g.SetColCount(3);
    g.SetRowCount(4);
    g.SetCells(1, 2, "two\nlines");
    g.SaveToDOC(QString::fromStdString((dir_ / "grid.docx").string()), true);
    ASSERT_TRUE(Convert("grid.docx", "pdf"));
    const std::string pdf = ReadFile(dir_ / "grid.pdf");
    // rfind with start position 0 can match at the beginning alone, so this is a test for the
    // prefix.
    EXPECT_EQ(pdf.rfind("%PDF", 0), 0u);
    // The text inside the PDF is compared when pdftotext is installed; without it the test ends
    // with the signature check.
    if (std::system("command -v pdftotext >/dev/null 2>&1") == 0) {
        ASSERT_EQ(std::system(("pdftotext '" + (dir_ / "grid.pdf").string() + "' '" +
                               (dir_ / "grid.txt").string() + "'")
                                  .c_str()),
                  0);
        const std::string text = ReadFile(dir_ / "grid.txt");
        EXPECT_NE(text.find("Paddocks"), std::string::npos) << text;
        // "lines" is the second line of the cell's text, so finding it shows that the text after
        // the line break reached the document.
        EXPECT_NE(text.find("lines"), std::string::npos) << text;
    }
}

}  // namespace
}  // namespace grid
