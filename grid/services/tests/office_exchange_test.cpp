// Workbook, document and database exchange through the office stand-ins, with outside readers
// (openpyxl, python-docx, the sqlite3 tool) where the machine has them.
#include "grid/services/office_exchange.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "grid/core/string_grid.h"
#include "platform/office/word_document.h"
#include "platform/office/workbook.h"
#include "platform/os/testing/temp_folder.h"
#include "platform/ui/application.h"
#include "platform/ui/format_settings.h"

namespace grid {
namespace {

namespace fs = std::filesystem;
using office::DateValue;
using office::VariantArray;

// Runs Debian's Python with a script and the arguments; what it prints.
std::string Python(const fs::path& dir, const std::string& script, const std::string& args) {
    // The script always has this name, so a second call with the same folder replaces the first
    // script.
    const fs::path py = dir / "script.py";
    // The stream is a temporary, closed at the end of the statement, so the script is complete on
    // disk before Python starts.
    std::ofstream(py) << script;
    // The arguments go to the shell as they are, so callers must quote paths themselves. Error
    // output is joined to the normal output, which makes a Python traceback part of the returned
    // text and fails the comparisons with a readable message.
    const std::string cmd = "/usr/bin/python3 '" + py.string() + "' " + args + " 2>&1";
    std::string out;
    if (FILE* p = ::popen(cmd.c_str(), "r")) {
        char buf[4096];
        while (std::fgets(buf, sizeof buf, p) != nullptr) out += buf;
        ::pclose(p);
    }
    // Stays empty if the process could not be started.
    return out;
}

// Tries the import in a separate process and looks at the exit status, which is 0 only if Python
// exists and the module loads. Tests call it first, to skip on machines without the module.
bool HasPythonModule(const char* module) {
    return std::system(
               ("/usr/bin/python3 -c 'import " + std::string(module) + "' >/dev/null 2>&1").c_str()) == 0;
}

// Collects the texts of one row over all columns, so a test can compare a whole row with a list. A
// wrong column count shows up as well, as a list of another length.
QStringList Row(ZOzeVuzuroVize& g, int row) {
    QStringList out;
    for (int c = 0; c < g.ColCount(); ++c) out << g.Cells(c, row);
    return out;
}

// Gives each test its own folder and checks afterwards that no office application is left running.
// A test that starts one with CreateApplication must therefore quit it before it ends.
class OfficeExchangeTest : public ::testing::Test {
protected:
    void TearDown() override {
        EXPECT_EQ(office::GetActiveApplication(), nullptr) << "an application created here is left running";
        EXPECT_EQ(office::word::GetActiveApplication(), nullptr);
    }
    std::string File(const char* name) const { return (dir_ / name).string(); }
    os::testing::TTempFolder folder_{"zelto-grid-office"};
    // Initialized from folder_, so it must stay declared after it: members are initialized in the
    // order of their declaration.
    const fs::path dir_ = folder_.Path();
};

TEST(UsedRangeAddress, Bounds) {
    struct TCase {
        const char* address;
        TUsedRangeBounds bounds;
    };
    // The bounds are first column, first row, last column, last row, counted from 1. Column
    // letters are digits in base 26 without a zero: AD is 1*26 + 4 = 30, AAA is 676 + 26 + 1 = 703
    // and XFD is 24*676 + 6*26 + 4 = 16384. A single cell fills both ends, an address of rows
    // alone gets columns 1 to 256, and a part that cannot be read, or a column past XFD, becomes
    // -1 while the other parts are still read.
    const TCase cases[] = {
        {"$B$3:$D$4", {2, 3, 4, 4}},
        {"$A$1:$AD$2", {1, 1, 30, 2}},
        {"$C$7", {3, 7, 3, 7}},
        {"$1:$5", {1, 1, 256, 5}},
        {"$AAA$1:$XFD$3", {703, 1, 16384, 3}},
        {"A1", {1, 1, 1, 1}},
        {"$B$x:$C$2", {2, -1, 3, 2}},
        {"$XFE$1", {-1, 1, -1, 1}},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(ParseUsedRangeAddress(QString::fromLatin1(c.address)), c.bounds) << c.address;
}

// A workbook with the block at (row, col) of the sheet named, the active one.
void MakeWorkbook(const std::string& file, int row, int col, const VariantArray& block,
                  const char* sheet = "Data") {
    office::Application app;
    office::Workbook& book = app.GetWorkbooks().Add();
    // The block goes into a second sheet, so a load that simply took the first sheet would find it
    // empty.
    book.Worksheets(1).SetName("First");
    office::Worksheet& ws = book.AddSheetAfterLast();
    ws.SetName(sheet);
    // The end of the range is inclusive, hence the -1. A block of 2 rows and 3 columns at row 3,
    // column 2 fills rows 3 to 4 and columns 2 to 4, which is $B$3:$D$4.
    ws.GetRange(row, col, row + block.Rows() - 1, col + block.Cols() - 1).SetValue(block);
    // LoadFromXLS is given no sheet name, so the tests depend on this sheet being the active one
    // when the file is saved.
    ws.Activate();
    book.SaveAs(file);
}

TEST_F(OfficeExchangeTest, LoadPlacesTheUsedRange) {
    struct TCase {
        const char* name;
        int row, col, rows, cols;
        bool saveFixed;
        int expectCols, expectRows, firstCol, firstRow;
    };
    // The position in the sheet does not carry over: the first used cell lands at (0, 0), or after
    // the fixed cells if those are not saved. In the second case 3 columns and 2 rows plus one
    // fixed of each make a grid of 4 x 3. The last case spans columns 700 to 704 and so crosses
    // ZZ, which is column 702.
    const TCase cases[] = {
        {"$B$3:$D$4 with the fixed cells saved", 3, 2, 2, 3, true, 3, 2, 0, 0},
        {"$B$3:$D$4 after one fixed column and row", 3, 2, 2, 3, false, 4, 3, 1, 1},
        {"$A$1:$AD$2", 1, 1, 2, 30, true, 30, 2, 0, 0},
        {"$C$7, one cell", 7, 3, 1, 1, true, 1, 1, 0, 0},
        {"past ZZ", 2, 700, 2, 5, true, 5, 2, 0, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        VariantArray block(c.rows, c.cols);
        // Each value names its own row and column within the block, so a shifted or transposed
        // load gives a wrong text and not just a wrong size.
        for (int r = 0; r < c.rows; ++r)
            for (int k = 0; k < c.cols; ++k)
                block.At(r, k) = "r" + std::to_string(r) + "c" + std::to_string(k);
        MakeWorkbook(File("load.xlsx"), c.row, c.col, block);
        ZOzeVuzuroVize g(nullptr);
        g.SaveFixedCells = c.saveFixed;
        g.LoadFromXLS(QString::fromStdString(File("load.xlsx")));
        EXPECT_EQ(g.ColCount(), c.expectCols);
        EXPECT_EQ(g.RowCount(), c.expectRows);
        EXPECT_EQ(g.Cells(c.firstCol, c.firstRow), "r0c0");
        // The opposite corner from the one just checked. Together with the grid size it shows that
        // the whole block arrived in the right direction.
        EXPECT_EQ(
            g.Cells(c.firstCol + c.cols - 1, c.firstRow + c.rows - 1),
            QString::fromStdString("r" + std::to_string(c.rows - 1) + "c" + std::to_string(c.cols - 1)));
        // These counts are never set here, so this checks that a new grid's single fixed row and
        // column survive the load.
        if (!c.saveFixed) {
            EXPECT_EQ(g.FixedCols(), 1);
            EXPECT_EQ(g.FixedRows(), 1);
        }
    }
}

TEST_F(OfficeExchangeTest, ValuesBecomeTheLocalesTexts) {
    // One row of ten values of different types. Index 8 is never assigned and stays empty, which
    // the expected lists show as an empty text.
    VariantArray block(1, 10);
    block.At(0, 0) = 0.1;
    block.At(0, 1) = 1e20;
    block.At(0, 2) = -3.0;
    block.At(0, 3) = static_cast<int16_t>(7);
    // Dates are day numbers with the time as a fraction: 43101 is 1 January 2018, and .75 of a day
    // is 18:00. The whole number is shown without a time.
    block.At(0, 4) = DateValue{43101};
    block.At(0, 5) = DateValue{43101.75};
    block.At(0, 6) = true;
    block.At(0, 7) = -0.25;
    block.At(0, 9) = std::string("Été");
    MakeWorkbook(File("values.xlsx"), 1, 1, block);
    struct TCase {
        char16_t decimal;
        const char* dateFormat;
        QStringList texts;
    };
    // Both rows load the same file and differ just in the format settings. The decimal separator
    // changes 0.1 and -0.25, and the date format changes the two dates; "1e+20", the whole numbers
    // and "True" look the same in both.
    const TCase cases[] = {
        {u'.',
         "dd/mm/yyyy",
         {"0.1", "1e+20", "-3", "7", "01/01/2018", "01/01/2018 18:00:00", "True", "-0.25", "", "Été"}},
        {u',',
         "yyyy-mm-dd",
         {"0,1", "1e+20", "-3", "7", "2018-01-01", "2018-01-01 18:00:00", "True", "-0,25", "", "Été"}},
    };
    for (const TCase& c : cases) {
        ui::TFormatSettingsScope scope;
        rtl::FormatSettings fs;
        fs.DecimalSeparator = c.decimal;
        // The third character tells the two formats apart: "dd/mm/yyyy" has a slash there and
        // "yyyy-mm-dd" has a "y", so the second one gets the dash.
        fs.DateSeparator = c.dateFormat[2] == '/' ? u'/' : u'-';
        fs.ShortDateFormat = c.dateFormat;
        ui::SetAppFormatSettings(fs);
        ZOzeVuzuroVize g(nullptr);
        // Makes room for column 8, so the text set next has a cell to stand in.
        g.SetColCount(10);
        g.SetCells(8, 0, "gone");  // an empty value empties the cell
        g.LoadFromXLSSheet(QString::fromStdString(File("values.xlsx")), "Data");
        EXPECT_EQ(Row(g, 0), c.texts);
    }
}

// A workbook holding the given cells (row, column, text) on its one sheet.
void MakeSparseWorkbook(const std::string& file,
                        const std::vector<std::tuple<int, int, std::string>>& cells) {
    office::Application app;
    office::Workbook& book = app.GetWorkbooks().Add();
    // Rows and columns are 1-based. Nothing between the given cells is set, so a sheet may have a
    // huge used range and still hold two cells.
    for (const auto& [row, col, text] : cells) book.Worksheets(1).SetCell(row, col, text);
    book.SaveAs(file);
}

// The load walks the cells the sheet holds, not the rectangle between its first and last cell:
// only held cells and the grid's own texts in the range are loaded. A range the grid cannot hold
// (A1 and XFD1048576: 17 billion cells) is refused before the grid changes.
TEST_F(OfficeExchangeTest, LoadWalksTheHeldCellsAndRefusesARangeTheGridCannotHold) {
    struct TCase {
        const char* Name;
        std::vector<std::tuple<int, int, std::string>> Cells;
        bool Refused;
        int Cols, Rows;
    };
    // The first three ranges have 100, 1048576 and 16384 cells. The last has 16384 * 1048576 =
    // 17179869184, far above the limit of 2147483647 named in the error message.
    const TCase cases[] = {
        {"A1 and J10", {{1, 1, "a"}, {10, 10, "j"}}, false, 10, 10},
        {"A1 and A1048576", {{1, 1, "a"}, {office::kMaxRows, 1, "far"}}, false, 1, office::kMaxRows},
        {"A1 and XFD1", {{1, 1, "a"}, {1, office::kMaxColumns, "far"}}, false, office::kMaxColumns, 1},
        {"A1 and XFD1048576", {{1, 1, "a"}, {office::kMaxRows, office::kMaxColumns, "far"}}, true, 0, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        MakeSparseWorkbook(File("sparse.xlsx"), c.Cells);
        ZOzeVuzuroVize g(nullptr);
        g.SaveFixedCells = true;
        g.SetColCount(3);
        g.SetRowCount(3);
        g.SetCells(1, 1, "gone");  // inside every range, empty in every sheet
        // Counts the calls of the grid's load event, which is how the test sees the number of
        // cells visited. A walk over the full rectangle from A1 to J10 would give 100 instead of
        // 3.
        int loads = 0;
        g.OnLoadCell = [&loads](ui::TComponent*, int, int, QString&) { ++loads; };
        if (c.Refused) {
            try {
                g.LoadFromXLS(QString::fromStdString(File("sparse.xlsx")));
                ADD_FAILURE() << "loaded";
            } catch (const VEvuDiraVeduz& e) {
                EXPECT_EQ(
                    e.Message(),
                    "The used range $A$1:$XFD$1048576 of 16384 columns and 1048576 rows is larger than the "
                    "grid can hold (2147483647 cells)");
            }
            // The old size, the old text and the count of 0 together show that the range is
            // checked before the grid is resized or any cell is loaded.
            EXPECT_EQ(g.ColCount(), 3);
            EXPECT_EQ(g.RowCount(), 3);
            EXPECT_EQ(g.Cells(1, 1), "gone");
            EXPECT_EQ(loads, 0);
            continue;
        }
        g.LoadFromXLS(QString::fromStdString(File("sparse.xlsx")));
        EXPECT_EQ(g.ColCount(), c.Cols);
        EXPECT_EQ(g.RowCount(), c.Rows);
        // The sheet counts from 1 and the grid from 0, so J10 is read back as cell (9, 9).
        for (const auto& [row, col, text] : c.Cells)
            EXPECT_EQ(g.Cells(col - 1, row - 1), QString::fromStdString(text));
        // Cell (1, 1) is still in the grid only if the loaded range has more than one column and
        // more than one row. In the ranges of a single column or row it disappears with the resize
        // and is not loaded as an emptied cell.
        const bool emptied = c.Cols > 1 && c.Rows > 1;
        if (emptied) {
            EXPECT_EQ(g.Cells(1, 1), "");
        }
        // For A1 and J10 this is 2 held cells plus 1 emptied, 3 in all; for the single column and
        // the single row it is 2.
        EXPECT_EQ(loads, static_cast<int>(c.Cells.size()) + (emptied ? 1 : 0))
            << "a cell loaded for each held cell and each emptied one";
    }
}

TEST_F(OfficeExchangeTest, SheetsAndMissingSheets) {
    VariantArray one(1, 1);
    one.At(0, 0) = std::string("x");
    MakeWorkbook(File("s.xlsx"), 1, 1, one, "Paddock 1");
    ZOzeVuzuroVize g(nullptr);
    EXPECT_EQ(g.GetXLSSheets(QString::fromStdString(File("s.xlsx"))), (QStringList{"First", "Paddock 1"}));
    // Taken before the failing load, so the later comparison does not depend on which cursor was
    // set at the start.
    const ui::TCursor cursor = ui::ScreenCursor();
    try {
        // Loading compares sheet names with their letter case. Saving does not:
        // SheetWriterAndWideRoundTrip finds "Wide" again by the name "wide".
        g.LoadFromXLSSheet(QString::fromStdString(File("s.xlsx")), "paddock 1");
        FAIL() << "a sheet name differing in case was found";
    } catch (const VEvuDiraVeduz& e) {
        EXPECT_EQ(e.Message(), "Excel worksheet paddock 1 not found");
    }
    EXPECT_EQ(ui::ScreenCursor(), cursor) << "the cursor comes back after an error";
    // A missing file raises the office layer's exception, unlike a missing sheet, which raises the
    // grid's own type with a message. Code that catches one of them does not see the other case.
    EXPECT_THROW(g.LoadFromXLS(QString::fromStdString(File("missing.xlsx"))), office::EOleException);
    EXPECT_THROW(g.GetXLSSheets(QString::fromStdString(File("missing.xlsx"))), office::EOleException);
}

// A grid of cols × rows whose cells name themselves.
void Fill(ZOzeVuzuroVize& g, int cols, int rows) {
    // The texts have the form column:row, both from 0, so the last cell of a grid of 30 x 5 reads
    // "29:4". Filling again with a smaller size also shrinks the grid.
    g.SetColCount(cols);
    g.SetRowCount(rows);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) g.SetCells(c, r, QStringLiteral("%1:%2").arg(c).arg(r));
}

// Saves the same grid of 30 columns and 5 rows twice: first as a new workbook, then into the
// workbook open in a running application, where the rows go to the active sheet from the active
// cell's row on.
TEST_F(OfficeExchangeTest, SaveTargetsAndTheRunningWorkbook) {
    ZOzeVuzuroVize g(nullptr);
    Fill(g, 30, 5);
    g.SetCells(2, 1, "line\r\nbreak");
    g.SaveToXLS(QString::fromStdString(File("new.xlsx")), true);
    {
        office::Application app;
        office::Worksheet& ws = app.GetWorkbooks().Open(File("new.xlsx")).Worksheets(1);
        EXPECT_EQ(ws.UsedRange().Address(), "$A$1:$AD$5");
        // Row 2, column 3 of the sheet is grid cell (2, 1), as the sheet counts from 1 and takes
        // the row first.
        EXPECT_EQ(std::get<std::string>(ws.Cell(2, 3)), "line\nbreak") << "carriage returns removed";
    }

    // A running application with a workbook open at row 4 of its second sheet.
    auto running = office::CreateApplication();
    office::Workbook& open = running->GetWorkbooks().Add();
    open.Worksheets(1).SetCell(1, 1, std::string("keep"));
    office::Worksheet& second = open.AddSheetAfterLast();
    // The active cell is in column B, yet the rows are expected from column A: just its row
    // decides the place. Five rows from row 4 on end at row 8, as the address below shows.
    second.GetRange(4, 2, 4, 2).Activate();
    // With false the save uses the workbook already open instead of adding one. The count stays 1,
    // and that workbook takes the new file name.
    g.SaveToXLS(QString::fromStdString(File("active.xlsx")), false);
    EXPECT_EQ(office::GetActiveApplication(), running) << "the running application is left running";
    EXPECT_EQ(running->GetWorkbooks().Count(), 1);
    EXPECT_EQ(open.FullName(), File("active.xlsx"));
    EXPECT_EQ(second.UsedRange().Address(), "$A$4:$AD$8");
    // Needed before the test ends, because TearDown requires that no application is active.
    running->Quit();
    office::Application app;
    office::Workbook& back = app.GetWorkbooks().Open(File("active.xlsx"));
    // The first sheet was not the active one, so its text must be unchanged in the saved file.
    EXPECT_EQ(std::get<std::string>(back.Worksheets(1).Cell(1, 1)), "keep");
    EXPECT_EQ(std::get<std::string>(back.Worksheets(2).Cell(8, 30)), "29:4");
}

TEST_F(OfficeExchangeTest, SheetWriterAndWideRoundTrip) {
    ZOzeVuzuroVize g(nullptr);
    Fill(g, 800, 3);
    const QString file = QString::fromStdString(File("wide.xlsx"));
    g.SaveToXLSSheet(file, "Wide");
    // The grid now has 2 columns and 2 rows. The two saves that follow add one new sheet and write
    // over the top left corner of an existing one.
    Fill(g, 2, 2);
    g.SaveToXLSSheet(file, "Small");
    g.SaveToXLSSheet(file, "wide");  // the same sheet again, by its name without case
    // There is no fourth sheet, so the third save went into "Wide", which also keeps its original
    // spelling. "Sheet1" comes from the new workbook the first save had to create.
    EXPECT_EQ(g.GetXLSSheets(file), (QStringList{"Sheet1", "Wide", "Small"}));

    ZOzeVuzuroVize back(nullptr);
    back.LoadFromXLSSheet(file, "Wide");
    // The width is still 800 after the 2 x 2 grid was written over the corner, so saving to an
    // existing sheet does not clear the cells outside the new block. The corner texts are equal in
    // both grids, so the far cells carry the proof.
    ASSERT_EQ(back.ColCount(), 800);
    EXPECT_EQ(back.Cells(0, 0), "0:0") << "overwritten by the later small grid";
    EXPECT_EQ(back.Cells(799, 2), "799:2");
    EXPECT_EQ(back.Cells(702, 1), "702:1") << "column AAA";
    EXPECT_EQ(back.Cells(1, 1), "1:1");
}

TEST_F(OfficeExchangeTest, FailedSaveRaisesAndKeepsTheFile) {
    ZOzeVuzuroVize g(nullptr);
    Fill(g, 2, 2);
    // The target is a folder with a file in it, which no save can replace.
    fs::create_directories(dir_ / "taken.xlsx");
    std::ofstream(dir_ / "taken.xlsx" / "inside") << "old";
    const ui::TCursor cursor = ui::ScreenCursor();
    // The save must report the failure, leave the folder and the file in it as they were, and put
    // the cursor back. All three are checked, since an exception could skip the clean-up.
    EXPECT_THROW(g.SaveToXLS(QString::fromStdString(File("taken.xlsx")), true), office::EOleException);
    EXPECT_TRUE(fs::exists(dir_ / "taken.xlsx" / "inside"));
    EXPECT_EQ(ui::ScreenCursor(), cursor);
    // The parent folder does not exist; the save raises and does not create it, which the count of
    // entries at the end confirms.
    EXPECT_THROW(g.SaveToXLS(QString::fromStdString((dir_ / "none" / "x.xlsx").string()), true),
                 office::EOleException);
    // A workbook that cannot be opened is not replaced by a new one.
    std::ofstream(dir_ / "old.xlsx") << "not a workbook";
    EXPECT_THROW(g.SaveToXLSSheet(QString::fromStdString(File("old.xlsx")), "Sheet"), office::EOleException);
    std::ifstream in(dir_ / "old.xlsx");
    std::string text;
    std::getline(in, text);
    EXPECT_EQ(text, "not a workbook");
    // Exactly two entries are expected: the folder taken.xlsx and the file old.xlsx. A temporary
    // file left by one of the three failed saves would raise the count.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 2)
        << "no temporaries left";
}

TEST_F(OfficeExchangeTest, OpenpyxlReadsOurWorkbook) {
    if (!HasPythonModule("openpyxl")) GTEST_SKIP() << "openpyxl is missing";
    ZOzeVuzuroVize g(nullptr);
    Fill(g, 3, 2);
    // Letters outside ASCII and the characters "&" and "<" must be encoded in the XML of the
    // sheet. Reading them with another library shows that the file itself is right, and not just
    // our own reading of it.
    g.SetCells(1, 1, "Été & <b>");
    const QString file = QString::fromStdString(File("read.xlsx"));
    g.SaveToXLSSheet(file, "Grid");
    const std::string out = Python(dir_, R"(import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
for ws in wb.worksheets:
    print(ws.title, ws.dimensions, [[c.value for c in r] for r in ws.iter_rows()])
)",
                                   "'" + file.toStdString() + "'");
    // The new workbook's first sheet stays in the file and is empty; the grid goes into a second
    // one. openpyxl gives the cells as text, because the grid holds texts.
    EXPECT_EQ(out, "Sheet1 A1:A1 []\nGrid A1:C2 [['0:0', '1:0', '2:0'], ['0:1', 'Été & <b>', '2:1']]\n");
}

TEST_F(OfficeExchangeTest, OpenpyxlWorkbookLoads) {
    if (!HasPythonModule("openpyxl")) GTEST_SKIP() << "openpyxl is missing";
    const std::string file = File("openpyxl.xlsx");
    // The used range is B2 to F3, so it becomes 5 columns and 2 rows. The cells have mixed types:
    // numbers, dates with and without a time, a boolean, an error value and a formula.
    const std::string made = Python(dir_, R"(import sys, datetime, openpyxl
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "Made"
ws["B2"] = 2.5
ws["C2"] = datetime.datetime(2020, 2, 29)
ws["D2"] = datetime.datetime(2020, 2, 29, 6, 30)
ws["E2"] = True
ws["F2"] = "#DIV/0!"
ws["F2"].data_type = "e"
ws["C3"] = "text"
ws["E3"] = 42
ws["B3"] = "=1/3"
wb.save(sys.argv[1])
)",
                                    "'" + file + "'");
    // The script prints nothing when it succeeds, and error output would be returned too, so any
    // text here means the workbook was not made properly.
    ASSERT_EQ(made, "");
    ZOzeVuzuroVize g(nullptr);
    g.SetColCount(5);
    // Stands where F2 with its error value will be loaded. The error does not replace the text,
    // whereas an empty cell of the sheet would have emptied it.
    g.SetCells(4, 0, "kept");
    g.LoadFromXLS(QString::fromStdString(file));
    ASSERT_EQ(g.ColCount(), 5);
    ASSERT_EQ(g.RowCount(), 2);
    EXPECT_EQ(Row(g, 0), (QStringList{"2.5", "29/02/2020", "29/02/2020 06:30:00", "True", "kept"}));
    // A formula openpyxl wrote has no cached value to read.
    EXPECT_EQ(Row(g, 1), (QStringList{"", "text", "", "42", ""}));
}

// ---- documents ------------------------------------------------------------------------------

TEST_F(OfficeExchangeTest, DocumentTablePlaces) {
    struct TCase {
        const char* name;
        std::function<void(ZOzeVuzuroVize&, const QString&)> write;
        std::vector<std::string> outline;
    };
    // The outline gives rows before columns, so a grid of 3 columns and 2 rows is a 2x3 table.
    const std::string table = "<table 2x3>";
    const std::vector<TCase> cases = {
        {"a new document",
         [](ZOzeVuzuroVize& g, const QString& f) { g.SaveToDOC(f, true); },
         {table, "Cows", ""}},
        // The document made first starts with its table; the text goes before it.
        {"appended without a bookmark",
         [](ZOzeVuzuroVize& g, const QString& f) { g.AppendToDoc(f, ""); },
         {"Cows", "", "<table 1x1>", "Made", "", table, ""}},
        {"appended at a missing bookmark",
         [](ZOzeVuzuroVize& g, const QString& f) { g.AppendToDoc(f, "nowhere"); },
         {"Cows", "", "<table 1x1>", "Made", "", table, ""}},
    };
    const QString file = QString::fromStdString(File("t.docx"));
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each round writes the document anew, so the append cases start from the same content: a
        // 1x1 table, the text "Made" and an empty paragraph.
        ZOzeVuzuroVize first(nullptr);
        first.SetText("Made");
        Fill(first, 1, 1);
        first.SaveToDOC(file, true);
        ZOzeVuzuroVize g(nullptr);
        g.SetText("Cows");
        Fill(g, 3, 2);
        c.write(g, file);
        // The file is opened again from disk, so the check covers what was saved. In the append
        // cases the grid's text goes to the start and its table to the end; the new document has
        // its table first.
        EXPECT_EQ(office::word::Document::Open(file.toStdString())->BodyOutline(), c.outline);
    }
}

TEST_F(OfficeExchangeTest, DocumentIntoTheRunningWordProcessor) {
    auto running = office::word::CreateApplication();
    office::word::Document& active = running->GetDocuments().Add();
    active.TypeText("Already here");
    ZOzeVuzuroVize g(nullptr);
    Fill(g, 1, 1);
    // With false the grid goes into the active document of the running application, which is why
    // there is still one document afterwards.
    g.SaveToDOC(QString::fromStdString(File("active.docx")), false);
    EXPECT_EQ(office::word::GetActiveApplication(), running);
    EXPECT_EQ(running->GetDocuments().Count(), 1);
    // The text goes where the selection was, after the typed words; the table at the start.
    EXPECT_EQ(active.BodyOutline(), (std::vector<std::string>{"<table 1x1>", "Already here", ""}));
    // Quit by hand, as the application was started by the test and the save leaves it running.
    running->Quit();
}

TEST_F(OfficeExchangeTest, PythonDocxReadsTheTable) {
    if (!HasPythonModule("docx")) GTEST_SKIP() << "python-docx is missing";
    ZOzeVuzuroVize g(nullptr);
    // The control character is not allowed in XML 1.0 text, and the expected title shows that it
    // is left out while "<list>" is kept. The "<" also ends the \x escape, which would otherwise
    // take in any hex digits that follow.
    g.SetText("Paddocks \x01<list>");
    Fill(g, 3, 2);
    g.SetCells(0, 1, "two\nlines");
    g.SetCells(1, 1, "12.5");
    // The event passes the row before the column, the reverse of SetCells. It sets an alignment
    // for two cells; the others are expected to read as None, meaning that no alignment was
    // written for them.
    g.OnGetAlignment = [](ui::TComponent*, int row, int col, ui::TAlignment& align, TVAlignment&) {
        if (row == 0 && col == 2) align = ui::taCenter;
        if (row == 1 && col == 1) align = ui::taRightJustify;
    };
    const QString file = QString::fromStdString(File("read.docx"));
    g.SaveToDOC(file, true);
    const std::string out = Python(dir_, R"(import sys, docx
d = docx.Document(sys.argv[1])
print([p.text for p in d.paragraphs])
t = d.tables[0]
print(len(t.rows), len(t.columns))
for row in t.rows:
    print([(c.text, str(c.paragraphs[0].alignment)) for c in row.cells])
)",
                                   "'" + file.toStdString() + "'");
    // python-docx lists paragraphs apart from tables, so the first line has just the title and the
    // empty paragraph. The "\n" in the cell text survives as a line break within one paragraph.
    EXPECT_EQ(out,
              "['Paddocks <list>', '']\n2 3\n"
              "[('0:0', 'None'), ('1:0', 'None'), ('2:0', 'CENTER (1)')]\n"
              "[('two\\nlines', 'None'), ('12.5', 'RIGHT (2)'), ('2:1', 'None')]\n");
}

TEST_F(OfficeExchangeTest, AppendAtABookmarkOfAPythonDocxDocument) {
    if (!HasPythonModule("docx")) GTEST_SKIP() << "python-docx is missing";
    // The script saves the document once and copies it, so the untouched copy can be compared with
    // the changed file part by part.
    const std::string file = File("made.docx"), original = File("original.docx");
    ASSERT_EQ(Python(dir_, R"(import sys, shutil, docx
from docx.oxml import OxmlElement
from docx.oxml.ns import qn
d = docx.Document()
d.add_paragraph("Intro")
p = d.add_paragraph("Before ")
for tag in ("w:bookmarkStart", "w:bookmarkEnd"):
    e = OxmlElement(tag)
    e.set(qn("w:id"), "3")
    if tag == "w:bookmarkStart": e.set(qn("w:name"), "GridHere")
    p._p.append(e)
p.add_run("after")
d.add_paragraph("End")
d.save(sys.argv[1])
shutil.copy(sys.argv[1], sys.argv[2])
)",
                     "'" + file + "' '" + original + "'"),
              "");
    ZOzeVuzuroVize g(nullptr);
    g.SetText("Grid");
    Fill(g, 2, 2);
    g.AppendToDoc(QString::fromStdString(file), "GridHere");
    // Compares the two packages entry by entry, then lists the body in order. Only the main
    // document part may differ; styles, settings and the rest must be the same bytes as before.
    const std::string out = Python(dir_, R"(import sys, zipfile, docx
a, b = zipfile.ZipFile(sys.argv[1]), zipfile.ZipFile(sys.argv[2])
print("names", sorted(a.namelist()) == sorted(b.namelist()))
print("changed", [n for n in a.namelist() if a.read(n) != b.read(n)])
d = docx.Document(sys.argv[1])
body = d.element.body
print([("table" if e.tag.endswith("}tbl") else docx.text.paragraph.Paragraph(e, None).text) for e in body if not e.tag.endswith("}sectPr")])
print([c.text for c in d.tables[0].rows[1].cells])
)",
                                   "'" + file + "' '" + original + "'");
    // The bookmark lies in the middle of a paragraph. A table cannot stand inside one, so the
    // paragraph is split: "Before ", the table, "after". The grid's own text does not go to the
    // bookmark but to the start of the document.
    EXPECT_EQ(out,
              "names True\nchanged ['word/document.xml']\n"
              "['Grid', 'Intro', 'Before ', 'table', 'after', 'End']\n['0:1', '1:1']\n");
}

// ---- databases -----------------------------------------------------------------------------

class DatabaseExchangeTest : public OfficeExchangeTest {
protected:
    void SetUp() override {
        // A skip raised in SetUp also keeps the test body from running, so the tests themselves
        // need no check for the tool.
        if (std::system("command -v sqlite3 >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "the sqlite3 tool is missing";
        // The three records cover the cases the tests need: full values, a NULL number with an
        // empty text, and a NULL text. The temporary stream is closed at the end of the statement,
        // before the shell reads the file.
        std::ofstream(dir_ / "make.sql") << "CREATE TABLE herd(tag INTEGER, weight REAL, name TEXT);\n"
                                            "INSERT INTO herd VALUES(17, 412.5, 'Bête noire');\n"
                                            "INSERT INTO herd VALUES(18, NULL, '');\n"
                                            "INSERT INTO herd VALUES(19, 0.1, NULL);\n";
        ASSERT_EQ(std::system(("sqlite3 '" + File("farm.db") + "' < '" + File("make.sql") + "'").c_str()), 0);
    }
    QString Db() const { return QString::fromStdString(File("farm.db")); }
};

TEST_F(DatabaseExchangeTest, TableIntoFixedRowAndColumn) {
    ZOzeVuzuroVize g(nullptr);
    g.SetColCount(2);
    g.SetRowCount(2);
    // Sits where the first field of the first record will go, to show that loading overwrites what
    // was there.
    g.SetCells(1, 1, "replaced");
    g.SetFixedCols(1);
    g.SetFixedRows(1);
    g.LoadFromMDBTable(Db(), "herd");
    // One fixed column plus three fields, and one fixed row plus three records. The grid started
    // as 2 x 2 and grows in both directions.
    ASSERT_EQ(g.ColCount(), 4);
    ASSERT_EQ(g.RowCount(), 4) << "grown record by record: the count is not known in advance";
    // The field names go into the fixed row, and the fixed column stays empty.
    EXPECT_EQ(Row(g, 0), (QStringList{"", "tag", "weight", "name"}));
    EXPECT_EQ(Row(g, 1), (QStringList{"", "17", "412.5", "Bête noire"}));
    EXPECT_EQ(Row(g, 2), (QStringList{"", "18", "", ""})) << "NULL and empty text have no size";
    EXPECT_EQ(Row(g, 3), (QStringList{"", "19", "0.1", ""}));

    ZOzeVuzuroVize tall(nullptr);
    tall.SetRowCount(6);
    tall.SetCells(0, 5, "below");
    // The query returns two records, fewer than the six rows the grid has, so it keeps its rows
    // and the text in the last one.
    tall.LoadFromMDBSQL(Db(), "SELECT name FROM herd WHERE tag > 17");
    EXPECT_EQ(tall.RowCount(), 6) << "the grid is not cleared";
    EXPECT_EQ(tall.Cells(0, 5), "below");
    EXPECT_EQ(tall.Cells(0, 1), "");
}

TEST_F(DatabaseExchangeTest, ErrorsCarryTheDatabaseMessage) {
    struct TCase {
        const char* name;
        std::function<void(ZOzeVuzuroVize&)> load;
        const char* message;
    };
    const QString missing = QString::fromStdString(File("none.db"));
    const std::vector<TCase> cases = {
        {"bad SQL", [this](ZOzeVuzuroVize& g) { g.LoadFromMDBSQL(Db(), "SELECT FROM"); }, "syntax error"},
        {"a missing file", [missing](ZOzeVuzuroVize& g) { g.LoadFromMDBTable(missing, "herd"); },
         "unable to open database file"},
        {"text after the table name",
         [this](ZOzeVuzuroVize& g) { g.LoadFromMDBTable(Db(), "herd; DROP TABLE herd"); },
         "Characters found after end of SQL statement."},
    };
    // A new grid for each case. Just a part of the message is compared, as the database's text may
    // be surrounded by more.
    for (const TCase& c : cases) {
        ZOzeVuzuroVize g(nullptr);
        try {
            c.load(g);
            ADD_FAILURE() << c.name << ": nothing raised";
        } catch (const office::EOleException& e) {
            EXPECT_NE(e.Message().find(c.message), std::string::npos) << c.name << ": " << e.Message();
        }
    }
    ZOzeVuzuroVize g(nullptr);
    // Starts with one row and ends with three, one for each record in herd. Had the text after the
    // table name been executed, this load would raise because the table would be missing.
    g.SetRowCount(1);
    g.LoadFromMDBTable(Db(), "herd");
    EXPECT_EQ(g.RowCount(), 3) << "the table is still there";
    // A database file released after errors can be removed and made again at once.
    EXPECT_TRUE(fs::remove(dir_ / "farm.db"));
}

}  // namespace
}  // namespace grid
