#include "platform/office/workbook.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <charconv>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/office/sheet_store.h"
#include "platform/office/xlsx_parts.h"
#include "platform/os/testing/temp_folder.h"

using namespace office;
namespace fs = std::filesystem;

namespace {

class WorkbookTest : public ::testing::Test {
protected:
    os::testing::TTempFolder folder_{"zelto-xlsx"};
    const fs::path dir_ = folder_.Path();
};

// The whole content of a file.
std::string FileText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs Debian's Python with openpyxl over a workbook and returns what the script prints.
std::string RunPython(const std::string& script, const fs::path& workbook) {
    const fs::path py = workbook.parent_path() / "read.py";
    std::ofstream(py) << script;
    const std::string cmd = "/usr/bin/python3 " + py.string() + " " + workbook.string() + " 2>&1";
    FILE* p = ::popen(cmd.c_str(), "r");
    std::string out;
    char buf[4096];
    while (p != nullptr && std::fgets(buf, sizeof buf, p) != nullptr) out += buf;
    if (p != nullptr) ::pclose(p);
    return out;
}

const char* kDumpScript = R"(import sys, openpyxl, datetime
wb = openpyxl.load_workbook(sys.argv[1])
for ws in wb.worksheets:
    print("sheet", ws.title, ws.max_row, ws.max_column)
    for row in ws.iter_rows():
        for c in row:
            if c.value is None: continue
            v = c.value
            kind = type(v).__name__
            if isinstance(v, datetime.datetime): v = v.strftime("%Y-%m-%d")
            print(c.coordinate, kind, v)
    for letter, dim in sorted(ws.column_dimensions.items()):
        if dim.width: print("width", letter, round(dim.width, 2))
print("active", wb.active.title)
)";

}  // namespace

TEST(CellReferences, LettersAndParsing) {
    struct Case {
        int col;
        const char* letters;
    };
    const Case cases[] = {{1, "A"},    {26, "Z"},    {27, "AA"},    {52, "AZ"},
                          {702, "ZZ"}, {703, "AAA"}, {16384, "XFD"}};
    for (const Case& c : cases) {
        EXPECT_EQ(ColumnLetters(c.col), c.letters);
        int r, col;
        ASSERT_TRUE(ParseCellReference(std::string(c.letters) + "12", r, col));
        EXPECT_EQ(col, c.col);
        EXPECT_EQ(r, 12);
    }
    int r, c;
    for (const char* bad : {"", "A", "12", "A0", "XFE1", "A1048577", "A-1", "1A"})
        EXPECT_FALSE(ParseCellReference(bad, r, c)) << bad;
}

TEST(Sheets, NamesAreCheckedAsTheSpreadsheetDoes) {
    Application app;
    Workbook& book = app.GetWorkbooks().Add(xlWBATWorksheet);
    EXPECT_EQ(book.WorksheetCount(), 1);
    Worksheet& info = book.Worksheets(1);
    info.SetName("Info");
    Worksheet& second = book.AddSheetAfterLast();
    struct Case {
        std::string name;
        bool ok;
    };
    const Case cases[] = {
        {"Paddock 1", true},
        {"", false},
        {std::string(31, 'x'), true},
        {std::string(32, 'x'), false},
        {"a:b", false},
        {"a\\b", false},
        {"a/b", false},
        {"a?b", false},
        {"a*b", false},
        {"a[b", false},
        {"a]b", false},
        {"'ab", false},
        {"ab'", false},
        {"a'b", true},
        {"INFO", false},
        {"info", false},
        {"Süd-Weide", true},
    };
    for (const Case& c : cases) {
        if (c.ok)
            EXPECT_NO_THROW(second.SetName(c.name)) << c.name;
        else
            EXPECT_THROW(second.SetName(c.name), EOleException) << c.name;
    }
    EXPECT_EQ(&book.Worksheets("süd-weide"), &second);  // ASCII letters ignore case
    EXPECT_EQ(&book.Worksheets("INFO"), &info);
    EXPECT_THROW(book.Worksheets("Missing"), EOleException);
    EXPECT_THROW(book.Worksheets(3), EOleException);
    EXPECT_THROW(app.GetWorkbooks().Add(1), EOleException);
}

TEST(Ranges, WritesOverlapAndReadBack) {
    Application app;
    Worksheet& ws = app.GetWorkbooks().Add().Worksheets(1);
    VariantArray block(2, 3);
    block.At(0, 0) = std::string("a");
    block.At(0, 1) = 1.5;
    block.At(1, 2) = DateValue{43101};
    ws.GetRange("B2", "D3").SetValue(block);
    ws.SetCell(2, 3, true);       // a later write wins
    ws.SetCell(3, 4, Variant{});  // and an empty one clears
    EXPECT_EQ(std::get<std::string>(ws.Cell(2, 2)), "a");
    EXPECT_EQ(std::get<bool>(ws.Cell(2, 3)), true);
    EXPECT_TRUE(std::holds_alternative<Empty>(ws.Cell(3, 4)));
    const VariantArray back = ws.GetRange("A1", "D3").Value();
    EXPECT_EQ(back.Rows(), 3);
    EXPECT_TRUE(std::holds_alternative<Empty>(back.At(0, 0)));
    EXPECT_EQ(std::get<std::string>(back.At(1, 1)), "a");
    const Range used = ws.UsedRange();
    EXPECT_EQ(used.Row(), 2);
    EXPECT_EQ(used.Column(), 2);
    EXPECT_EQ(used.ColumnCount(), 2);
    VariantArray bad(1, 1);
    bad.At(0, 0) = std::numeric_limits<double>::infinity();
    EXPECT_THROW(ws.GetRange("A1", "A1").SetValue(bad), EOleException);
    EXPECT_THROW(ws.GetRange("A0", "A1"), EOleException);
    EXPECT_THROW(block.At(2, 0), EOleException);
}

// An array refilled block after block starts each block empty, whatever the last one held.
TEST(Ranges, AResetArrayHoldsOnlyEmptyCells) {
    VariantArray a(3, 3);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) a.At(r, c) = r == c ? Variant{std::string("text")} : Variant{1.5 * r};
    for (const auto& [rows, cols] : {std::pair{2, 2}, std::pair{4, 5}, std::pair{3, 3}}) {
        a.Reset(rows, cols);
        ASSERT_EQ(a.Rows(), rows);
        ASSERT_EQ(a.Cols(), cols);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c)
                EXPECT_TRUE(std::holds_alternative<Empty>(a.At(r, c))) << r << "," << c;
        EXPECT_THROW(a.At(rows, 0), EOleException);
        EXPECT_THROW(a.At(0, cols), EOleException);
        a.At(rows - 1, cols - 1) = std::string("left over");
    }
}

// A sheet is walked by the cells it holds, however far apart; a range's values as one array are
// refused past kMaxValueCells before anything is allocated.
TEST(Ranges, FarCellsAreWalkedAndAHugeArrayIsRefused) {
    Application app;
    Worksheet& ws = app.GetWorkbooks().Add().Worksheets(1);
    ws.SetCell(kMaxRows, kMaxColumns, std::string("far"));
    ws.SetCell(1, 1, 1.5);
    ws.SetCell(1, 3, std::string("c"));
    std::vector<std::string> seen;
    ws.ForEachCell([&](int row, int col, const Variant& v) {
        seen.push_back(std::to_string(row) + "," + std::to_string(col) + "," +
                       (std::holds_alternative<std::string>(v) ? std::get<std::string>(v) : "number"));
    });
    EXPECT_EQ(seen, (std::vector<std::string>{"1,1,number", "1,3,c", "1048576,16384,far"}));
    EXPECT_EQ(ws.UsedRange().Address(), "$A$1:$XFD$1048576");
    try {
        ws.UsedRange().Value();
        ADD_FAILURE() << "17 billion cells given as one array";
    } catch (const EOleException& e) {
        EXPECT_EQ(
            e.Message(),
            "The range $A$1:$XFD$1048576 holds 17179869184 cells; at most 16777216 are read as one array "
            "of values");
    }
}

TEST(Ranges, SheetsShareTheWorkbooksCellStorageWithoutOverlap) {
    // The blocks of all sheets are carved from one workbook arena: blocks of two sheets in turn,
    // together more than one of its chunks, one block larger than a chunk among them; each keeps
    // its own values, and cells past a given array read as empty.
    Application app;
    Workbook& book = app.GetWorkbooks().Add();
    Worksheet* sheets[2] = {&book.Worksheets(1), &book.AddSheetAfterLast()};
    struct Written {
        int sheet, col, rows;
    };
    std::vector<Written> written;
    for (int i = 0; i < 25; ++i) {
        const int rows = i == 12 ? 600'000 : 40'000;  // × 3 columns × 16 bytes: 29 MB or 1.9 MB
        VariantArray column(rows, 1);
        for (int r = 0; r < rows; ++r) column.At(r, 0) = i * 1e6 + r;
        const int col = 1 + 3 * (i / 2);
        sheets[i % 2]->GetRange(1, col, rows, col + 2).SetValue(column);
        written.push_back({i % 2, col, rows});
    }
    for (size_t i = 0; i < written.size(); ++i) {
        const Written& w = written[i];
        const CellBlock& b = sheets[w.sheet]->Store().blocks[i / 2];
        ASSERT_EQ(b.col0, w.col);
        // Only the given column is kept; the rest of the range reads as empty.
        ASSERT_EQ(b.givenCols, 1);
        ASSERT_EQ(b.givenRows, w.rows);
        for (int r : {0, w.rows / 2, w.rows - 1}) {
            SCOPED_TRACE(std::to_string(i) + " " + std::to_string(r));
            EXPECT_EQ(b.cells[r].kind, CellKind::Number);
            EXPECT_EQ(b.At(r, 0).num, static_cast<double>(i) * 1e6 + r);
            EXPECT_EQ(b.At(r, 1).kind, CellKind::Empty);
            EXPECT_EQ(b.At(r, 2).kind, CellKind::Empty);
        }
    }
    book.Close();
    EXPECT_EQ(app.GetWorkbooks().Count(), 0);
}

TEST_F(WorkbookTest, OpenpyxlReadsWhatWeWrite) {
    Application app;
    Workbook& book = app.GetWorkbooks().Add();
    Worksheet& info = book.Worksheets(1);
    info.SetName("Info");
    info.SetCell(1, 1, std::string("Simulation export: 2026-12-12"));
    info.SetCell(2, 1, std::string("  padded  "));
    Worksheet& data = book.AddSheetAfterLast();
    data.SetName("Paddock 1");
    VariantArray block(3, 4);
    block.At(0, 0) = std::string("Date");
    block.At(0, 1) = std::string("Rain");
    block.At(0, 3) = std::string("Flag");
    block.At(1, 0) = DateValue{43101};  // 2018-01-01
    block.At(1, 1) = 12.25;
    block.At(1, 3) = true;
    block.At(2, 0) = DateValue{43102};
    block.At(2, 1) = static_cast<int16_t>(-3);
    data.GetRange("A1", "D3").SetValue(block);
    data.GetRange("A1", "D3").SetColumnWidth(20);
    info.Activate();
    const fs::path file = dir_ / "out.xlsx";
    book.SaveAs(file.string());
    EXPECT_TRUE(book.Saved());
    const std::string out = RunPython(kDumpScript, file);
    const std::string expected =
        "sheet Info 2 1\n"
        "A1 str Simulation export: 2026-12-12\n"
        "A2 str   padded  \n"
        "sheet Paddock 1 3 4\n"
        "A1 str Date\nB1 str Rain\nD1 str Flag\n"
        "A2 datetime 2018-01-01\nB2 float 12.25\nD2 bool True\n"
        "A3 datetime 2018-01-02\nB3 int -3\n"
        "width A 20.71\nwidth B 20.71\nwidth C 20.71\nwidth D 20.71\n"  // 20 characters plus the cell padding
        "active Info\n";
    EXPECT_EQ(out, expected);
}

TEST_F(WorkbookTest, FailedSaveLeavesTheOldWorkbook) {
    const auto content = FileText;
    const fs::path file = dir_ / "keep.xlsx";
    Application app;
    Workbook& book = app.GetWorkbooks().Add();
    book.Worksheets(1).SetCell(1, 1, 1.0);
    book.SaveAs(file.string());
    const std::string old = content(file);
    ASSERT_GT(old.size(), 100u);
    // Saved again under its own name, the workbook now holds a text longer than a cell takes: the
    // writer refuses it half-way through the new file, and the old one must be what is left.
    book.Worksheets(1).SetCell(2, 1, std::string(40000, 'x'));
    EXPECT_THROW(book.SaveAs(file.string()), EOleException);
    EXPECT_TRUE(content(file) == old) << "the failed save changed the old workbook";
    EXPECT_THROW(book.SaveAs((dir_ / "missing" / "x.xlsx").string()), EOleException);
    // A target that is a folder cannot be replaced: the save fails with the system's reason and
    // nothing is left behind.
    book.Worksheets(1).SetCell(2, 1, std::string("short"));
    fs::create_directories(dir_ / "folder.xlsx" / "inside");
    try {
        book.SaveAs((dir_ / "folder.xlsx").string());
        ADD_FAILURE() << "a folder was replaced";
    } catch (const EOleException& e) {
        EXPECT_EQ("Cannot save '" + (dir_ / "folder.xlsx").string() + "': the file cannot be replaced (" +
                      std::strerror(EISDIR) + ")",
                  e.what());
    }
    size_t entries = 0;
    for (auto& e : fs::directory_iterator(dir_)) (void)e, ++entries;
    EXPECT_EQ(entries, 2u);  // keep.xlsx and folder.xlsx only: no temporary files left
    book.SaveAs(file.string());
    EXPECT_FALSE(content(file) == old) << "the good save left the old workbook";
    EXPECT_GT(fs::file_size(file), 100u);
}

// Open descriptors of this process: a cancelled save must not leave one behind.
size_t OpenDescriptors() {
    size_t n = 0;
    for (auto& e : fs::directory_iterator("/proc/self/fd")) (void)e, ++n;
    return n;
}

// A save cancelled before it starts or while its rows are written (from another thread, as the
// window cancels a save running beside it) raises, keeps the old workbook as it was and leaves no
// temporary file and no open file.
TEST_F(WorkbookTest, CancelledSaveLeavesTheOldWorkbookAndNothingElse) {
    const fs::path file = dir_ / "book.xlsx";
    Application app;
    Workbook& book = app.GetWorkbooks().Add();
    book.Worksheets(1).SetCell(1, 1, 1.0);
    book.SaveAs(file.string());
    const auto oldSize = fs::file_size(file);
    const auto oldTime = fs::last_write_time(file);
    const size_t descriptors = OpenDescriptors();
    // Enough rows that writing them takes a while.
    constexpr int kRows = 300000;
    VariantArray rows(kRows, 4);
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < 4; ++c) rows.At(r, c) = r * 4.0 + c;
    book.Worksheets(1).GetRange(1, 1, kRows, 4).SetValue(rows);

    std::atomic<bool> cancel{true};
    EXPECT_THROW(book.SaveAs(file.string(), &cancel), ESaveCancelled);

    // The save holds once its first rows are in the temporary file until the test has looked and
    // cancelled, so the cancel comes while it writes however the machine shares its time.
    std::mutex m;
    std::condition_variable changed;
    bool writing = false, looked = false, ended = false;
    book.SetWritingPause([&] {
        std::unique_lock<std::mutex> lock(m);
        writing = true;
        changed.notify_all();
        changed.wait(lock, [&] { return looked; });
    });
    cancel = false;
    std::exception_ptr raised;
    std::thread save([&] {
        try {
            book.SaveAs(file.string(), &cancel);
        } catch (...) {
            raised = std::current_exception();
        }
        std::lock_guard<std::mutex> lock(m);
        ended = true;
        changed.notify_all();
    });
    bool started = false;
    {
        std::unique_lock<std::mutex> lock(m);
        changed.wait(lock, [&] { return writing || ended; });
        for (auto& e : fs::directory_iterator(dir_))
            if (e.path().filename().string().rfind(".book.xlsx.", 0) == 0) started = true;
        cancel = true;
        looked = true;
        changed.notify_all();
    }
    save.join();
    book.SetWritingPause({});
    EXPECT_TRUE(writing) << "the save ended before it wrote its rows";
    EXPECT_TRUE(started) << "no temporary file while the save wrote";
    ASSERT_TRUE(raised != nullptr) << "the save ended without seeing the cancel";
    EXPECT_THROW(std::rethrow_exception(raised), ESaveCancelled);

    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
    EXPECT_EQ(std::vector<std::string>({"book.xlsx"}), names);
    EXPECT_EQ(oldSize, fs::file_size(file));
    EXPECT_TRUE(oldTime == fs::last_write_time(file));
    EXPECT_EQ(descriptors, OpenDescriptors());
    // Not cancelled, the same workbook saves whole.
    cancel = false;
    book.SaveAs(file.string(), &cancel);
    EXPECT_GT(fs::file_size(file), oldSize * 10);
}

// A save killed before its rename leaves its temporary file; the next save of the same workbook
// removes it, but not another workbook's, not one a running save holds, and no file of the user's
// however near its name is to the workbook's: only a name exactly of a temporary's form goes.
TEST_F(WorkbookTest, SaveRemovesTheTemporaryFileAKilledSaveLeft) {
    struct Case {
        const char* name;
        bool removed;
    };
    const Case cases[] = {
        {".book.xlsx.zeltobatch-save-Ab12Cd", true},    // a killed save's
        {".book.xlsx.zeltobatch-save-Zz99zz", false},   // held by a running save (below)
        {".other.xlsx.zeltobatch-save-Ab12Cd", false},  // another workbook's
        {".book.xlsx.backup", false},                   // the user's, six letters
        {".book.xlsx.notes1", false},                   // six letters and digits
        {".book.xlsx.run001", false},                   // a simulation file
        {".book.xlsx.Ab12Cd", false},
        {".book.xlsx.zeltobatch-save-Ab12C", false},    // one character short
        {".book.xlsx.zeltobatch-save-Ab12Cde", false},  // one too many
        {".book.xlsx.zeltobatch-save-Ab-2Cd", false},   // not mkstemp's characters
        {"book.xlsx.zeltobatch-save-Ab12Cd", false},    // not hidden
    };
    for (const Case& c : cases) std::ofstream(dir_ / c.name) << "half a workbook";
    const int held = ::open((dir_ / ".book.xlsx.zeltobatch-save-Zz99zz").c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(0, ::flock(held, LOCK_EX));

    Application app;
    Workbook& book = app.GetWorkbooks().Add();
    book.Worksheets(1).SetCell(1, 1, 1.0);
    book.SaveAs((dir_ / "book.xlsx").string());
    ::close(held);

    for (const Case& c : cases) EXPECT_EQ(c.removed, !fs::exists(dir_ / c.name)) << c.name;
    // The save's own temporary went into the workbook.
    std::size_t entries = 0;
    for (auto& e : fs::directory_iterator(dir_)) (void)e, ++entries;
    EXPECT_EQ(std::size(cases), entries);
}

// Custom document properties are saved where other programs find them, and read back from the
// package's directory alone; a file that is no workbook package, or no regular file, is refused
// without being waited on.
TEST_F(WorkbookTest, CustomPropertiesAreSavedAndReadBackWithoutLoadingTheWorkbook) {
    const fs::path file = dir_ / "marked.xlsx";
    Application app;
    Workbook& book = app.GetWorkbooks().Add();
    book.Worksheets(1).SetCell(1, 1, 1.0);
    book.SetCustomProperty("Made by", "a <test> & \"more\"");
    book.SetCustomProperty("Second", "two");
    EXPECT_THROW(book.SetCustomProperty("", "no name"), EOleException);
    EXPECT_THROW(book.SetCustomProperty(std::string(256, 'n'), "too long"), EOleException);
    book.SaveAs(file.string());
    const std::map<std::string, std::string> expected = {{"Made by", "a <test> & \"more\""},
                                                         {"Second", "two"}};
    EXPECT_EQ(expected, ReadCustomProperties(file.string()));
    // The workbook stays one that openpyxl reads.
    EXPECT_EQ("sheet Sheet1 1 1\nA1 int 1\nactive Sheet1\n", RunPython(kDumpScript, file));

    Workbook& plain = app.GetWorkbooks().Add();
    plain.SaveAs((dir_ / "plain.xlsx").string());
    EXPECT_TRUE(ReadCustomProperties((dir_ / "plain.xlsx").string()).empty());

    std::ofstream(dir_ / "text.xlsx") << "not a workbook";
    EXPECT_THROW(ReadCustomProperties((dir_ / "text.xlsx").string()), EOleException);
    EXPECT_THROW(ReadCustomProperties((dir_ / "missing.xlsx").string()), EOleException);
    ASSERT_EQ(0, ::mkfifo((dir_ / "fifo.xlsx").c_str(), 0600));
    EXPECT_THROW(ReadCustomProperties((dir_ / "fifo.xlsx").string()), EOleException);
}

// A digest property carries the digest of every other part of the package as the save wrote it,
// which PackageDigest finds again from the file's zip directory: the same for the same workbook
// saved again (in a second save, on any number of threads), different when a cell, a sheet's name
// or the sheets differ. The property's own part is left out, so other properties beside it count
// only through the property list (the caller's to look at).
TEST_F(WorkbookTest, ADigestPropertyCarriesTheDigestOfTheOtherParts) {
    Application app;
    const auto save = [&](const std::string& name, const std::function<void(Workbook&)>& change,
                          int threads) {
        Workbook& book = app.GetWorkbooks().Add();
        book.Worksheets(1).SetName("Info");
        book.Worksheets(1).SetCell(1, 1, std::string("Zelto: (5.8.2)"));
        Worksheet& data = book.AddSheetAfterLast();
        data.SetName("Whole farm");
        VariantArray block(3000, 4);
        for (int r = 0; r < 3000; ++r)
            for (int c = 0; c < 4; ++c) block.At(r, c) = r * 0.25 + c;
        data.GetRange(1, 1, 3000, 4).SetValue(block);
        book.SetDigestProperty("Mark", "ours ");
        book.SetCustomProperty("Other", "text");
        if (change) change(book);
        book.SetSaveThreads(threads);
        const fs::path file = dir_ / name;
        book.SaveAs(file.string());
        book.Close();
        const std::map<std::string, std::string> properties = ReadCustomProperties(file.string());
        const std::string digest = PackageDigest(file.string());
        EXPECT_EQ(16u, digest.size()) << name;
        EXPECT_EQ("ours " + digest, properties.count("Mark") != 0 ? properties.at("Mark") : "(none)") << name;
        EXPECT_EQ(2u, properties.size()) << name;
        return digest;
    };
    const std::string first = save("first.xlsx", nullptr, 1);
    EXPECT_EQ(first, save("again.xlsx", nullptr, 4));
    EXPECT_EQ(first,
              save(
                  "other-property.xlsx", [](Workbook& b) { b.SetCustomProperty("Other", "changed"); }, 2));
    const std::map<std::string, std::function<void(Workbook&)>> changes = {
        {"cell.xlsx", [](Workbook& b) { b.Worksheets(2).SetCell(2000, 3, 1.5); }},
        {"name.xlsx", [](Workbook& b) { b.Worksheets(2).SetName("Whole farm 2"); }},
        {"sheet.xlsx", [](Workbook& b) { b.AddSheetAfterLast().SetName("My analysis"); }},
        {"active.xlsx", [](Workbook& b) { b.Worksheets(2).Activate(); }},
    };
    std::set<std::string> digests = {first};
    for (const auto& [name, change] : changes)
        EXPECT_TRUE(digests.insert(save(name, change, 2)).second) << name;

    std::ofstream(dir_ / "text.xlsx") << "not a workbook";
    EXPECT_THROW(PackageDigest((dir_ / "text.xlsx").string()), EOleException);
    EXPECT_THROW(PackageDigest((dir_ / "missing.xlsx").string()), EOleException);
}

// Each part of a package as its zip directory lists it: name, then uncompressed size and CRC-32.
std::map<std::string, std::pair<zip_uint64_t, zip_uint32_t>> PartSums(const fs::path& file) {
    std::map<std::string, std::pair<zip_uint64_t, zip_uint32_t>> sums;
    int err = 0;
    zip_t* z = zip_open(file.c_str(), ZIP_RDONLY, &err);
    if (z == nullptr) return sums;
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        zip_stat_t st;
        if (zip_stat_index(z, static_cast<zip_uint64_t>(i), 0, &st) == 0) sums[st.name] = {st.size, st.crc};
    }
    zip_discard(z);
    return sums;
}

// Rewrites one part of a package in place with `change` applied to its bytes, or takes it out of
// the package when `change` is empty, every other part kept as it was. False when the package or
// the part cannot be opened.
bool EditPart(const fs::path& file, const std::string& name,
              const std::function<void(std::string&)>& change) {
    int err = 0;
    zip_t* z = zip_open(file.c_str(), 0, &err);
    if (z == nullptr) return false;
    const zip_int64_t index = zip_name_locate(z, name.c_str(), 0);
    zip_stat_t st;
    if (index < 0 || zip_stat_index(z, static_cast<zip_uint64_t>(index), 0, &st) != 0) {
        zip_discard(z);
        return false;
    }
    const auto close = [z] {
        if (zip_close(z) == 0) return true;
        zip_discard(z);
        return false;
    };
    if (!change) {
        const bool deleted = zip_delete(z, static_cast<zip_uint64_t>(index)) == 0;
        return close() && deleted;
    }
    std::string part(static_cast<std::size_t>(st.size), '\0');
    zip_file_t* f = zip_fopen_index(z, static_cast<zip_uint64_t>(index), 0);
    const bool read =
        f != nullptr && zip_fread(f, part.data(), part.size()) == static_cast<zip_int64_t>(part.size());
    if (f != nullptr) zip_fclose(f);
    if (!read) {
        zip_discard(z);
        return false;
    }
    change(part);
    zip_source_t* source = zip_source_buffer(z, part.data(), part.size(), 0);
    if (source == nullptr || zip_file_replace(z, static_cast<zip_uint64_t>(index), source, 0) != 0) {
        if (source != nullptr) zip_source_free(source);
        zip_discard(z);
        return false;
    }
    return close();
}

// Saves the workbook to `file` with a digest property "Mark", closes it, and returns the digest of
// the file's parts, which the mark carries.
std::string SaveMarked(Workbook& book, const fs::path& file) {
    book.SetDigestProperty("Mark", "ours ");
    book.SaveAs(file.string());
    book.Close();
    const std::string digest = PackageDigest(file.string());
    const std::map<std::string, std::string> properties = ReadCustomProperties(file.string());
    EXPECT_EQ("ours " + digest, properties.count("Mark") != 0 ? properties.at("Mark") : "(none)");
    return digest;
}

// The digest holds what each part holds, not its size alone: one digit of a cell changed in place
// in its sheet's part (501.75 to 501.25, as a user's zip tool or script would), every other part
// copied as it was and every part keeping its size, no longer matches the digest the mark still
// carries.
TEST_F(WorkbookTest, AnEditThatKeepsEveryPartsSizeNoLongerMatchesTheDigest) {
    Application app;
    Workbook& book = app.GetWorkbooks().Add();
    book.Worksheets(1).SetName("Info");
    book.Worksheets(1).SetCell(1, 1, 501.75);
    const fs::path written = dir_ / "written.xlsx", edited = dir_ / "edited.xlsx";
    const std::string digest = SaveMarked(book, written);

    fs::copy_file(written, edited);
    const char* const sheet = "xl/worksheets/sheet1.xml";
    bool found = false;
    ASSERT_TRUE(EditPart(edited, sheet, [&](std::string& part) {
        const std::string cell = "<v>501.75</v>";
        const auto at = part.find(cell);
        found = at != std::string::npos;
        if (found) part[at + cell.find('7')] = '2';
    }));
    ASSERT_TRUE(found) << "no cell 501.75 in the sheet's part";

    const auto before = PartSums(written), after = PartSums(edited);
    ASSERT_EQ(before.size(), after.size());
    for (const auto& [name, sum] : before) {
        SCOPED_TRACE(name);
        ASSERT_EQ(1u, after.count(name));
        EXPECT_EQ(sum.first, after.at(name).first) << "the part's size changed";
        EXPECT_EQ(name != sheet, sum.second == after.at(name).second);
    }
    EXPECT_EQ("ours " + digest, ReadCustomProperties(edited.string()).at("Mark"));
    EXPECT_NE(digest, PackageDigest(edited.string()));
}

// The digest covers every part but the one that carries it, the sheets and the others alike (the
// styles, the workbook part, the document properties, the content types, the relationships, the
// theme): any one part changed alone in place, its last digit changed so that it keeps its size,
// or taken out of the package, no longer matches the digest; the properties' own part changed
// alone still does.
TEST_F(WorkbookTest, EachPartChangedAloneNoLongerMatchesTheDigest) {
    Application app;
    Workbook& book = app.GetWorkbooks().Add();
    book.Worksheets(1).SetName("Info");
    book.Worksheets(1).SetCell(1, 1, std::string("Zelto: (5.8.2)"));
    Worksheet& data = book.AddSheetAfterLast();
    data.SetName("Whole farm");
    data.SetCell(1, 1, 12.5);
    const fs::path written = dir_ / "written.xlsx", edited = dir_ / "edited.xlsx";
    const std::string digest = SaveMarked(book, written);

    const auto parts = PartSums(written);
    for (const char* name :
         {"[Content_Types].xml", "_rels/.rels", "xl/_rels/workbook.xml.rels", "xl/workbook.xml",
          "xl/styles.xml", "xl/theme/theme1.xml", "docProps/core.xml", "docProps/app.xml",
          "docProps/custom.xml", "xl/worksheets/sheet1.xml", "xl/worksheets/sheet2.xml"})
        EXPECT_EQ(1u, parts.count(name)) << name << " is not in the package";
    for (const auto& [name, sum] : parts) {
        SCOPED_TRACE(name);
        const bool carrier = name == xlsx::kCustomPropertiesPart;
        fs::remove(edited);
        fs::copy_file(written, edited);
        ASSERT_TRUE(EditPart(edited, name, [](std::string& part) {
            const auto at = part.find_last_of("0123456789");
            if (at != std::string::npos) part[at] = part[at] == '1' ? '2' : '1';
        }));
        const auto after = PartSums(edited);
        ASSERT_EQ(parts.size(), after.size());
        EXPECT_EQ(sum.first, after.at(name).first) << "the part's size changed";
        EXPECT_NE(sum.second, after.at(name).second) << "the part is as it was";
        if (carrier) {
            EXPECT_EQ(digest, PackageDigest(edited.string()));
            continue;
        }
        EXPECT_NE(digest, PackageDigest(edited.string())) << "changed in place";
        fs::remove(edited);
        fs::copy_file(written, edited);
        ASSERT_TRUE(EditPart(edited, name, nullptr));
        ASSERT_EQ(0u, PartSums(edited).count(name));
        EXPECT_NE(digest, PackageDigest(edited.string())) << "taken out";
    }
}

// A save asked to replace only what its check lets go: a file the check keeps is left as it was,
// the save failing with the check's reason before anything is written, and no temporary file
// stays; one it lets go is replaced; with no file of the name the check is not asked.
TEST_F(WorkbookTest, SaveReplacesOnlyAFileItsCheckLetsGo) {
    Application app;
    Workbook& book = app.GetWorkbooks().Add();
    book.Worksheets(1).SetCell(1, 1, 1.0);
    std::vector<std::string> asked;
    const Workbook::ReplaceCheck check = [&](const std::string& name) {
        asked.push_back(name);
        return fs::path(name).filename() == "keep.xlsx" ? std::string("keep it") : std::string();
    };
    const fs::path keep = dir_ / "keep.xlsx", replace = dir_ / "replace.xlsx", fresh = dir_ / "fresh.xlsx";
    std::ofstream(keep) << "the user's";
    std::ofstream(replace) << "an old one";
    try {
        book.SaveAs(keep.string(), nullptr, check);
        ADD_FAILURE() << "the save replaced a file its check keeps";
    } catch (const EOleException& e) {
        EXPECT_STREQ("keep it", e.what());
    }
    EXPECT_EQ(std::vector<std::string>({keep.string()}), asked);
    EXPECT_EQ("the user's", FileText(keep));
    book.SaveAs(replace.string(), nullptr, check);
    EXPECT_GT(fs::file_size(replace), 100u);
    asked.clear();
    book.SaveAs(fresh.string(), nullptr, check);
    EXPECT_TRUE(asked.empty());
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(std::vector<std::string>({"fresh.xlsx", "keep.xlsx", "replace.xlsx"}), names);
}

// A workbook saved over another keeps that one's permissions: a private workbook stays private,
// one the group may write stays so; a new one is as readable as the user's other files.
TEST_F(WorkbookTest, SaveKeepsThePermissionsOfTheWorkbookItReplaces) {
    Application app;
    Workbook& book = app.GetWorkbooks().Add();
    book.Worksheets(1).SetCell(1, 1, 1.0);
    const mode_t mask = ::umask(0);
    ::umask(mask);
    const fs::path file = dir_ / "book.xlsx";
    const struct {
        const char* name;
        mode_t before;  // 0: no file
        mode_t after;
    } cases[] = {
        {"a new workbook", 0, 0666 & ~mask},
        {"a private workbook", 0600, 0600},
        {"a workbook the group writes", 0664, 0664},
        {"a workbook all may run", 0755, 0755},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(file);
        if (c.before != 0) {
            book.SaveAs(file.string());
            ASSERT_EQ(0, ::chmod(file.c_str(), c.before));
        }
        book.SaveAs(file.string());
        struct stat st {};
        ASSERT_EQ(0, ::stat(file.c_str(), &st));
        EXPECT_EQ(c.after, st.st_mode & 07777) << std::oct << (st.st_mode & 07777);
    }
}

// A file of the workbook's name that appears while the save writes (another process's, a user's
// copy) is asked about before the rename, not replaced unasked.
TEST_F(WorkbookTest, SaveAsksAboutAFileThatAppearedWhileItWrote) {
    Application app;
    Workbook& book = app.GetWorkbooks().Add();
    constexpr int kRows = 300000;
    VariantArray rows(kRows, 4);
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < 4; ++c) rows.At(r, c) = r * 4.0 + c;
    book.Worksheets(1).GetRange(1, 1, kRows, 4).SetValue(rows);
    const fs::path file = dir_ / "book.xlsx";
    // The user's file comes while the save holds with its first rows written in its temporary file.
    bool appeared = false, temporary = false;
    book.SetWritingPause([&] {
        for (auto& e : fs::directory_iterator(dir_))
            if (e.path().filename().string().rfind(".book.xlsx.", 0) == 0) temporary = true;
        std::ofstream(file) << "the user's";
        appeared = true;
    });
    std::string refusal;
    try {
        book.SaveAs(file.string(), nullptr, [](const std::string&) { return std::string("not ours"); });
    } catch (const EOleException& e) {
        refusal = e.what();
    }
    ASSERT_TRUE(appeared) << "the save ended before it wrote its rows";
    EXPECT_TRUE(temporary) << "no temporary file while the save wrote";
    EXPECT_EQ("not ours", refusal);
    EXPECT_EQ("the user's", FileText(file));
}

TEST(Workbooks, CloseLeavesTheCollection) {
    Application app;
    Workbook& a = app.GetWorkbooks().Add();
    Workbook& b = app.GetWorkbooks().Add();
    EXPECT_EQ(app.GetWorkbooks().Count(), 2);
    a.Close();
    EXPECT_EQ(app.GetWorkbooks().Count(), 1);
    EXPECT_EQ(&app.GetWorkbooks().Item(1), &b);
    EXPECT_THROW(app.GetWorkbooks().Item(2), EOleException);
}

TEST(WorkbookAddress, AbsoluteA1Form) {
    struct TCase {
        int r1, c1, r2, c2;
        const char* address;
    };
    const TCase cases[] = {
        {2, 2, 2, 2, "$B$2"},
        {1, 1, 20, 4, "$A$1:$D$20"},
        {3, 2, 4, 4, "$B$3:$D$4"},
        {1, 1, 2, 30, "$A$1:$AD$2"},
        {7, 3, 7, 3, "$C$7"},
        {1, 703, 1, 703, "$AAA$1"},
        {5, 16384, 1048576, 16384, "$XFD$5:$XFD$1048576"},
    };
    Application app;
    Worksheet& ws = app.GetWorkbooks().Add().Worksheets(1);
    for (const TCase& c : cases) EXPECT_EQ(ws.GetRange(c.r1, c.c1, c.r2, c.c2).Address(), c.address);
    EXPECT_EQ(ws.UsedRange().Address(), "$A$1") << "an empty sheet";
    ws.SetCell(4, 3, 1.0);
    ws.SetCell(3, 2, std::string("x"));
    ws.SetCell(3, 4, true);
    EXPECT_EQ(ws.UsedRange().Address(), "$B$3:$D$4");
}

TEST(WorkbookAddress, ColumnNumbersBothWays) {
    struct TCase {
        const char* letters;
        int column;
    };
    const TCase cases[] = {{"A", 1},     {"z", 26},      {"AA", 27}, {"AZ", 52},  {"BA", 53}, {"ZZ", 702},
                           {"AAA", 703}, {"XFD", 16384}, {"XFE", 0}, {"AAAA", 0}, {"", 0},    {"A1", 0}};
    for (const TCase& c : cases) {
        EXPECT_EQ(ColumnNumber(c.letters), c.column) << c.letters;
        if (c.column > 0) {
            EXPECT_EQ(ColumnNumber(ColumnLetters(c.column)), c.column);
        }
    }
}

TEST(RunningApplication, ActiveWorkbookSheetAndCell) {
    ASSERT_EQ(GetActiveApplication(), nullptr);
    auto app = CreateApplication();
    EXPECT_EQ(GetActiveApplication(), app);
    EXPECT_EQ(app->ActiveWorkbook(), nullptr);
    EXPECT_EQ(app->ActiveSheet(), nullptr);
    EXPECT_THROW(app->ActiveCell(), EOleException);

    Workbook& first = app->GetWorkbooks().Add();
    Workbook& second = app->GetWorkbooks().Add();
    EXPECT_EQ(app->ActiveWorkbook(), &second) << "the workbook added last";
    first.Activate();
    EXPECT_EQ(app->ActiveWorkbook(), &first);
    Worksheet& other = first.AddSheetAfterLast();
    other.GetRange(9, 3, 12, 5).Activate();
    EXPECT_EQ(app->ActiveSheet(), &other);
    EXPECT_EQ(app->ActiveCell().Row(), 9);
    EXPECT_EQ(app->ActiveCell().Column(), 3);
    EXPECT_EQ(first.Worksheets(1).ActiveCell().Address(), "$A$1");
    first.Close();
    EXPECT_EQ(app->ActiveWorkbook(), &second) << "a closed workbook is never active";

    // An application made directly is its owner's alone.
    Application own;
    own.GetWorkbooks().Add();
    EXPECT_EQ(GetActiveApplication(), app);

    auto later = CreateApplication();
    EXPECT_EQ(GetActiveApplication(), app) << "the one started first";
    app->Quit();
    EXPECT_FALSE(app->Running());
    EXPECT_EQ(app->GetWorkbooks().Count(), 0) << "quitting closes without saving";
    EXPECT_EQ(GetActiveApplication(), later);
    later->Quit();
    EXPECT_EQ(GetActiveApplication(), nullptr);
}

TEST_F(WorkbookTest, SaveWritesAnOpenedWorkbookBack) {
    const std::string file = (dir_ / "kept.xlsx").string();
    {
        Application app;
        Workbook& book = app.GetWorkbooks().Add();
        EXPECT_THROW(book.Save(), EOleException) << "a new workbook has no name to save under";
        book.Worksheets(1).SetCell(1, 1, std::string("before"));
        book.SaveAs(file);
        EXPECT_EQ(book.FullName(), file);
    }
    Application app;
    Workbook& book = app.GetWorkbooks().Open(file);
    EXPECT_EQ(book.ActiveSheetIndex(), 1);
    book.Worksheets(1).SetCell(2, 1, std::string("after"));
    book.AddSheetAfterLast().Activate();
    EXPECT_FALSE(book.Saved());
    book.Save();
    EXPECT_TRUE(book.Saved());
    Workbook& again = app.GetWorkbooks().Open(file);
    EXPECT_EQ(std::get<std::string>(again.Worksheets(1).Cell(1, 1)), "before");
    EXPECT_EQ(std::get<std::string>(again.Worksheets(1).Cell(2, 1)), "after");
    EXPECT_EQ(again.ActiveSheetIndex(), 2) << "the sheet shown first is read back";
}

TEST_F(WorkbookTest, LegacyWorkbookIsRefusedClearly) {
    const fs::path xls = dir_ / "old.xls";
    std::ofstream(xls, std::ios::binary)
        << std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) << std::string(504, '\0');
    Application app;
    try {
        app.GetWorkbooks().Open(xls.string());
        FAIL() << "a legacy workbook opened";
    } catch (const EOleException& e) {
        EXPECT_NE(e.Message().find("legacy .xls"), std::string::npos) << e.Message();
    }
}

namespace {

// Doubles whose text is easy to get wrong: the shortest text of each must read back as the same
// bits, and a whole number below 1e16 as an integer.
std::vector<double> AwkwardNumbers() {
    std::vector<double> v = {0.1 + 0.2,
                             5e-324,
                             std::numeric_limits<double>::min(),
                             std::numeric_limits<double>::max(),
                             -std::numeric_limits<double>::max(),
                             1e15,
                             1e16,
                             9007199254740993.0,
                             1234567890123456.5,
                             123456789012345678.0,
                             0.0001,
                             1.5e-7,
                             -3,
                             0,
                             static_cast<double>(0.1f),
                             static_cast<double>(3.4028235e38f),
                             43101.999988425923};
    // Random bit patterns (finite ones) and single-precision values, as the model records them.
    std::uint64_t x = 0x9E3779B97F4A7C15ull;
    for (int i = 0; i < 3000; ++i) {
        x ^= x << 13, x ^= x >> 7, x ^= x << 17;
        double d;
        std::memcpy(&d, &x, sizeof d);
        if (std::isfinite(d)) v.push_back(d);
        v.push_back(static_cast<double>(static_cast<float>(static_cast<double>(x % 2000000) / 977.0 - 1000)));
    }
    return v;
}

}  // namespace

TEST(NumberText, ShortestTextReadsBackAsTheSameDouble) {
    for (double d : AwkwardNumbers()) {
        char text[xlsx::kNumberTextSize];
        const std::string_view s(text, xlsx::NumberText(d, text));
        double back = 0;
        const auto r = std::from_chars(s.data(), s.data() + s.size(), back);
        ASSERT_TRUE(r.ec == std::errc() && r.ptr == s.data() + s.size()) << s;
        EXPECT_EQ(std::bit_cast<std::uint64_t>(back), std::bit_cast<std::uint64_t>(d)) << s;
        const bool looksWhole = s.find_first_of(".E") == std::string_view::npos;
        EXPECT_EQ(looksWhole, std::fabs(d) < 1e16 && d == std::trunc(d)) << s;
    }
}

// openpyxl reads every number back as the same double, integers as int and the rest as float.
TEST_F(WorkbookTest, OpenpyxlReadsEveryNumberBackExactly) {
    const std::vector<double> numbers = AwkwardNumbers();
    Application app;
    Workbook& book = app.GetWorkbooks().Add();
    VariantArray block(static_cast<int>(numbers.size()), 1);
    for (size_t i = 0; i < numbers.size(); ++i) block.At(static_cast<int>(i), 0) = numbers[i];
    book.Worksheets(1).GetRange(1, 1, static_cast<int>(numbers.size()), 1).SetValue(block);
    const fs::path file = dir_ / "numbers.xlsx";
    book.SaveAs(file.string());
    const std::string out = RunPython(R"(import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1], read_only=True).worksheets[0]
for (v,) in ws.iter_rows(values_only=True):
    print(type(v).__name__, float(v).hex())
)",
                                      file);
    std::istringstream lines(out);
    std::string kind, hex;
    size_t i = 0;
    for (; lines >> kind >> hex && i < numbers.size(); ++i) {
        const double d = numbers[i];
        double back = 0;
        std::from_chars(hex.data() + (hex[0] == '-') + 2, hex.data() + hex.size(), back,
                        std::chars_format::hex);
        if (hex[0] == '-') back = -back;
        EXPECT_EQ(back, d) << i << " " << hex;
        EXPECT_EQ(std::signbit(back), std::signbit(d)) << i << " " << hex;
        EXPECT_EQ(kind, std::fabs(d) < 1e16 && d == std::trunc(d) ? "int" : "float") << i << " " << hex;
    }
    EXPECT_EQ(i, numbers.size()) << out.substr(0, 400);
}

// A range wider and taller than its array empties the cells past the array, over what earlier
// writes put there, both as the sheet reads and as it is saved.
TEST_F(WorkbookTest, ARangeLargerThanItsArrayEmptiesTheRest) {
    Application app;
    Workbook& book = app.GetWorkbooks().Add();
    Worksheet& ws = book.Worksheets(1);
    VariantArray full(4, 4);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) full.At(r, c) = r * 10.0 + c + 1;
    ws.GetRange("A1", "D4").SetValue(full);
    VariantArray corner(2, 1);
    corner.At(0, 0) = std::string("kept");
    corner.At(1, 0) = 2.5;
    ws.GetRange("B2", "D4").SetValue(corner);  // a 3 × 3 range given 2 × 1 cells
    const std::map<std::pair<int, int>, std::string> expected = {
        {{1, 1}, "1"},  {{1, 2}, "2"},  {{1, 3}, "3"},    {{1, 4}, "4"},  {{2, 1}, "11"},
        {{3, 1}, "21"}, {{4, 1}, "31"}, {{2, 2}, "kept"}, {{3, 2}, "2.5"}};
    const auto cells = [](const Worksheet& sheet) {
        std::map<std::pair<int, int>, std::string> seen;
        sheet.ForEachCell([&](int row, int column, const Variant& v) {
            if (const auto* t = std::get_if<std::string>(&v))
                seen[{row, column}] = *t;
            else if (const auto* d = std::get_if<double>(&v)) {
                std::ostringstream text;
                text << *d;
                seen[{row, column}] = text.str();
            }
        });
        return seen;
    };
    EXPECT_EQ(cells(ws), expected);
    const fs::path file = dir_ / "emptied.xlsx";
    book.SaveAs(file.string());
    EXPECT_EQ(cells(app.GetWorkbooks().Open(file.string()).Worksheets(1)), expected);
}

// A workbook saved on one thread and on several is the same file, byte for byte, and reads back
// whole. Its sheets are cut into several pieces each (more cells than a piece takes), with texts,
// dates, booleans, blocks that overlap and a row left empty by a later write.
TEST_F(WorkbookTest, SavedOnSeveralThreadsTheFileIsTheSame) {
    Application app;
    Workbook& book = app.GetWorkbooks().Add();
    constexpr int kRows = 9000, kCols = 30;  // 270,000 cells a sheet
    for (int s = 0; s < 3; ++s) {
        Worksheet& ws = s == 0 ? book.Worksheets(1) : book.AddSheetAfterLast();
        ws.SetName("Sheet & <" + std::to_string(s) + ">");
        VariantArray block(kRows, kCols);
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kCols; ++c) {
                Variant& v = block.At(r, c);
                switch ((r * 7 + c + s) % 11) {
                    case 0:
                        v = std::string("text ") + std::to_string(r) + (c % 2 ? " & more" : "\t\n");
                        break;
                    case 1: v = DateValue{40000.0 + r}; break;
                    case 2: v = (r + c) % 2 == 0; break;
                    case 3: v = static_cast<int16_t>(r % 3000 - 1500); break;
                    case 4: break;
                    default: v = static_cast<double>(static_cast<float>((r * kCols + c) * 0.37 + s));
                }
            }
        ws.GetRange(2, 2, kRows + 1, kCols + 1).SetValue(block);
        ws.GetRange(5000, 10, 5000, 12).SetValue(VariantArray(1, 3));  // three cells emptied again
        ws.GetRange(7, 1, 7, 40).SetValue(VariantArray(1, 40));        // a row emptied whole
        ws.SetCell(kRows + 40, 3, std::string("last"));
        ws.SetColumnWidth(2, 14);
    }
    book.Worksheets(2).Activate();
    std::vector<std::string> files;
    for (int threads : {1, 2, 5, 8}) {
        book.SetSaveThreads(threads);
        const fs::path file = dir_ / ("book" + std::to_string(threads) + ".xlsx");
        book.SaveAs(file.string());
        std::ifstream in(file, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        files.push_back(bytes.str());
    }
    for (size_t i = 1; i < files.size(); ++i) EXPECT_TRUE(files[i] == files[0]) << "threads case " << i;

    Workbook& back = app.GetWorkbooks().Open((dir_ / "book5.xlsx").string());
    ASSERT_EQ(back.WorksheetCount(), 3);
    EXPECT_EQ(back.ActiveSheetIndex(), 2);
    for (int s = 1; s <= 3; ++s) {
        Worksheet& written = book.Worksheets(s);
        Worksheet& read = back.Worksheets(s);
        EXPECT_EQ(read.Name(), written.Name());
        size_t cells = 0;
        read.ForEachCell([&](int row, int column, const Variant& value) {
            ++cells;
            const Variant expected = written.Cell(row, column);
            if (const auto* text = std::get_if<std::string>(&expected))
                EXPECT_EQ(value, Variant(*text)) << row << "," << column;
            else if (const auto* small = std::get_if<int16_t>(&expected))
                EXPECT_EQ(value, Variant(static_cast<double>(*small))) << row << "," << column;
            else
                EXPECT_EQ(value, expected) << row << "," << column;
        });
        size_t expectedCells = 0;
        written.ForEachCell([&](int, int, const Variant&) { ++expectedCells; });
        EXPECT_EQ(cells, expectedCells);
    }
}
