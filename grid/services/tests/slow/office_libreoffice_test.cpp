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

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class LibreOfficeExchangeTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::system("command -v soffice >/dev/null 2>&1") != 0) GTEST_SKIP() << "LibreOffice is missing";
    }
    // Converts a file in the folder; true when LibreOffice succeeded.
    bool Convert(const std::string& file, const std::string& filter) const {
        const std::string cmd = "cd '" + dir_.string() + "' && soffice -env:UserInstallation=file://" +
                                dir_.string() + "/profile --headless --convert-to '" + filter + "' '" + file +
                                "' >/dev/null 2>&1";
        return std::system(cmd.c_str()) == 0;
    }
    os::testing::TTempFolder folder_{"zelto-grid-lo"};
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
    EXPECT_EQ(ReadFile(dir_ / "grid-Sheet1.csv"), "");
    EXPECT_EQ(ReadFile(dir_ / "grid-Paddocks.csv"), "Été,\n,12.5\n");
}

TEST_F(LibreOfficeExchangeTest, ItsWorkbookLoads) {
    // A text file of values that LibreOffice types on import, saved by it as a workbook.
    std::ofstream(dir_ / "made.csv") << "2.5,2020-02-29,TRUE,,text\n-7,,FALSE,0.125,\n";
    ASSERT_TRUE(Convert("made.csv", "xlsx:Calc MS Excel 2007 XML"));
    ZOzeVuzuroVize g(nullptr);
    g.LoadFromXLS(QString::fromStdString((dir_ / "made.xlsx").string()));
    ASSERT_EQ(g.ColCount(), 5);
    ASSERT_EQ(g.RowCount(), 2);
    EXPECT_EQ(g.Cells(0, 0), "2.5");
    EXPECT_EQ(g.Cells(1, 0), "29/02/2020");
    EXPECT_EQ(g.Cells(2, 0), "True");
    EXPECT_EQ(g.Cells(3, 0), "");
    EXPECT_EQ(g.Cells(4, 0), "text");
    EXPECT_EQ(g.Cells(0, 1), "-7");
    EXPECT_EQ(g.Cells(2, 1), "False");
    EXPECT_EQ(g.Cells(3, 1), "0.125");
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
    EXPECT_EQ(pdf.rfind("%PDF", 0), 0u);
    if (std::system("command -v pdftotext >/dev/null 2>&1") == 0) {
        ASSERT_EQ(std::system(("pdftotext '" + (dir_ / "grid.pdf").string() + "' '" +
                               (dir_ / "grid.txt").string() + "'")
                                  .c_str()),
                  0);
        const std::string text = ReadFile(dir_ / "grid.txt");
        EXPECT_NE(text.find("Paddocks"), std::string::npos) << text;
        EXPECT_NE(text.find("lines"), std::string::npos) << text;
    }
}

}  // namespace
}  // namespace grid
