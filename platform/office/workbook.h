#pragma once
// An in-process stand-in for the spreadsheet application's automation server: the application,
// its workbooks, worksheets and ranges, with exactly the members the batch program and the grid
// use. Workbooks are saved as .xlsx (the sheets' rows made and deflated in pieces on a few threads,
// streamed into a minizip package) and read from .xlsx/.xlsm packages. Every failure raises
// EOleException.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "platform/os/memory.h"
#include "platform/rtl/exceptions.h"

namespace office {

ZELTO_EXCEPTION_CLASS(EOleException, rtl::Exception);
// A save given up because its caller asked for it: neither the workbook nor a temporary file is left.
ZELTO_EXCEPTION_CLASS(ESaveCancelled, EOleException);

// The value of one cell.
struct Empty {
    bool operator==(const Empty&) const = default;
};
struct DateValue {
    double day = 0;  // day number from 30 December 1899
    bool operator==(const DateValue&) const = default;
};
struct ErrorValue {
    std::string text;  // "#N/A", "#VALUE!", ...
    bool operator==(const ErrorValue&) const = default;
};
using Variant = std::variant<Empty, std::string, double, int16_t, DateValue, bool, ErrorValue>;

// Rows × columns of values, zero-based, row by row.
class VariantArray {
public:
    VariantArray() = default;
    VariantArray(int rows, int cols) : rows_(rows), cols_(cols), cells_(static_cast<size_t>(rows) * cols) {}
    // Makes it rows × cols of empty cells, keeping the room it has: an array refilled block
    // after block commits its memory once, not once a block.
    void Reset(int rows, int cols) {
        rows_ = rows;
        cols_ = cols;
        cells_.assign(static_cast<size_t>(rows) * static_cast<size_t>(cols), Variant{});
    }
    int Rows() const { return rows_; }
    int Cols() const { return cols_; }
    Variant& At(int r, int c) { return cells_[Index(r, c)]; }
    const Variant& At(int r, int c) const { return cells_[Index(r, c)]; }

private:
    // Every cell of a results sheet passes here, so the check is inline and the raise is not.
    size_t Index(int r, int c) const {
        if (r < 0 || r >= rows_ || c < 0 || c >= cols_) OutOfBounds(r, c);
        return static_cast<size_t>(r) * static_cast<size_t>(cols_) + static_cast<size_t>(c);
    }
    [[noreturn]] static void OutOfBounds(int r, int c);
    int rows_ = 0, cols_ = 0;
    // A results sheet's array is tens of megabytes, filled right after it is made.
    std::vector<Variant, os::WholePagesAllocator<Variant>> cells_;
};

// The letters of a column (1-based) written from the end of `letters` backwards; their count.
// `letters` holds seven, enough for any int; a sheet's columns take at most three.
constexpr int ColumnLettersBackwards(int column, char (&letters)[7]) {
    int count = 0;
    for (; column > 0; column = (column - 1) / 26)
        letters[6 - count++] = static_cast<char>('A' + (column - 1) % 26);
    return count;
}
// Column letters ("A".."XFD") and cell references ("B7") in both directions.
std::string ColumnLetters(int column);
// Parses "B7" into row 7 and column 2; false for anything else.
bool ParseCellReference(const std::string& ref, int& row, int& column);
// The column of letters without case ("A" = 1, "XFD" = 16384); 0 for anything else.
int ColumnNumber(const std::string& letters);

constexpr int kMaxRows = 1048576;
constexpr int kMaxColumns = 16384;
// The most cells Range::Value gives as one array (about 640 MB of values): a sheet's far corner
// must not turn into an array of billions of empty cells. Walk a sheet with ForEachCell instead.
constexpr std::int64_t kMaxValueCells = std::int64_t{1} << 24;
constexpr int xlWBATWorksheet = -4167;

class Workbook;
class Worksheet;
struct SheetStore;
class CellArena;

// A rectangle of one worksheet.
class Range {
public:
    Range(Worksheet& sheet, int firstRow, int firstCol, int lastRow, int lastCol);
    // Fills the range row by row from the array; cells of the range past the array are emptied,
    // array entries past the range are ignored.
    void SetValue(const VariantArray& values);
    // The range's values as one array; raises when the range holds more than kMaxValueCells cells.
    VariantArray Value() const;
    void SetColumnWidth(double width);
    // The absolute A1 address: "$B$2" for one cell, "$A$1:$D$20" for more.
    std::string Address() const;
    // Makes the range's first cell the active cell and its sheet the active sheet.
    void Activate();
    int Row() const { return firstRow_; }
    int Column() const { return firstCol_; }
    int RowCount() const { return lastRow_ - firstRow_ + 1; }
    int ColumnCount() const { return lastCol_ - firstCol_ + 1; }

private:
    Worksheet* sheet_;
    int firstRow_, firstCol_, lastRow_, lastCol_;
};

class Worksheet {
public:
    Worksheet(Workbook& book, std::string name);
    ~Worksheet();

    const std::string& Name() const { return name_; }
    // Checks the name as the spreadsheet does: not empty, at most 31 characters, none of
    // : \ / ? * [ ], no apostrophe at either end, not the name of another sheet (ignoring case).
    void SetName(const std::string& name);

    void SetCell(int row, int column, const Variant& value);
    Variant Cell(int row, int column) const;
    // Every cell the sheet holds, row by row and left to right: the walk takes what the sheet
    // stores, however far apart its cells lie.
    void ForEachCell(const std::function<void(int row, int column, const Variant& value)>& visit) const;
    Range GetRange(const std::string& first, const std::string& last);
    Range GetRange(int firstRow, int firstCol, int lastRow, int lastCol);
    // The smallest rectangle holding every cell with a value; an empty sheet gives A1.
    Range UsedRange();
    void Activate();
    // The cell the sheet's selection starts at (A1 until a range is activated).
    Range ActiveCell();
    void SetActiveCell(int row, int column);
    double ColumnWidth(int column) const;
    void SetColumnWidth(int column, double width);

    Workbook& Parent() { return *book_; }
    // The cells; a sheet read from a file is parsed here, on first use.
    SheetStore& Store();
    const SheetStore& Store() const;
    void SetPendingLoad(std::function<void(SheetStore&)> load) { pendingLoad_ = std::move(load); }

private:
    void EnsureLoaded() const;

    Workbook* book_;
    std::string name_;
    std::unique_ptr<SheetStore> store_;
    mutable std::function<void(SheetStore&)> pendingLoad_;
    int activeRow_ = 1, activeCol_ = 1;
};

class Workbook {
public:
    explicit Workbook(std::string fullName = "");
    ~Workbook();

    int WorksheetCount() const { return static_cast<int>(sheets_.size()); }
    // 1-based; raises when out of range.
    Worksheet& Worksheets(int index);
    // By name, ignoring case; raises when there is none.
    Worksheet& Worksheets(const std::string& name);
    // Appends count new worksheets after the last one (named "SheetN" as the spreadsheet does).
    Worksheet& AddSheetAfterLast(int count = 1);
    // The sheet that opens first (set by Worksheet::Activate).
    int ActiveSheetIndex() const { return active_; }

    // Whether a save may replace the file its name already names: given that name, why the file
    // must stay ("" when it may go).
    using ReplaceCheck = std::function<std::string(const std::string& fileName)>;
    // Always writes .xlsx, replacing an existing file; written to a temporary file in the target
    // folder and renamed over the target, so a failed save leaves the old file as it was.
    // cancel (when given) may be set from another thread while the save runs: it is looked at
    // between rows and before the rename, and once set the save ends with ESaveCancelled.
    // mayReplace (when given) is asked about a file of the name before the save writes and again
    // as it renames; a reason to keep the file ends the save with EOleException carrying that
    // reason, the file as it was. Where no file had the name, one that appears meanwhile is never
    // replaced unasked.
    void SaveAs(const std::string& fileName, const std::atomic<bool>* cancel = nullptr,
                const ReplaceCheck& mayReplace = {});
    // Saves under the name the workbook was opened or last saved with (as .xlsx content).
    void Save();
    // How many threads a save makes the sheets' XML on; 0 (the default) for one per processor
    // the process may run on, at most eight. The file is the same whatever the number.
    void SetSaveThreads(int threads) { saveThreads_ = std::max(0, threads); }
    // For tests: called on the saving thread once the first piece of sheet rows is in the
    // temporary file and before the save looks at its cancel again, so that a test acts while the
    // save writes however soon a loaded machine would otherwise let it end.
    void SetWritingPause(std::function<void()> pause) { writingPause_ = std::move(pause); }
    // Makes this the application's active workbook.
    void Activate();
    std::uint64_t ActivationOrder() const { return activation_; }
    // Closes the workbook: its sheets are dropped and it leaves the application's collection.
    void Close();
    bool Closed() const { return closed_; }
    bool Saved() const { return saved_; }
    const std::string& FullName() const { return fullName_; }
    // The date system of a workbook read from file (true for the 1904 system).
    bool Date1904() const { return date1904_; }
    // Custom document properties (texts by name), saved with the workbook where a reader finds
    // them without loading the sheets (ReadCustomProperties).
    void SetCustomProperty(const std::string& name, const std::string& value);
    const std::map<std::string, std::string>& CustomProperties() const { return customProperties_; }
    // A custom property whose value each save makes the prefix followed by the digest of every
    // other part of the package it writes (PackageDigest), so that a reader can tell a file still
    // as it was saved from one another program saved or changed since. One such property; it
    // replaces a custom property of the same name.
    void SetDigestProperty(const std::string& name, const std::string& prefix);

    // Used by the reader and the sheets.
    void MarkChanged() { saved_ = false; }
    void MarkSaved() { saved_ = true; }
    void SetActive(int index) { active_ = index; }
    void SetDate1904(bool value) { date1904_ = value; }
    bool NameTaken(const std::string& name, const Worksheet* except) const;
    Worksheet& AppendSheet(const std::string& name);
    // Where the sheets keep their cells; released with the workbook or when it is closed.
    const std::shared_ptr<CellArena>& CellStorage() const { return cellStorage_; }

private:
    std::string fullName_;
    std::shared_ptr<CellArena> cellStorage_;  // outlives the sheets, declared before them
    std::vector<std::unique_ptr<Worksheet>> sheets_;
    int active_ = 1;
    bool saved_ = true;
    bool date1904_ = false;
    bool closed_ = false;
    int nextSheetNumber_ = 1;
    int saveThreads_ = 0;
    std::function<void()> writingPause_;
    std::uint64_t activation_ = 0;
    std::map<std::string, std::string> customProperties_;
    std::pair<std::string, std::string> digestProperty_;  // name and prefix; no name for none
};

// The memory a save takes for its plan of the sheets' rows, beside the working room of its threads,
// for a workbook whose blocks of cells (a cell set alone is one) span `spannedCells` cells over
// `sheets` sheets, `blocks` blocks in all and no more than `sheetBlocks` in one sheet: a record for
// each piece of a few thousand cells, holding the blocks its first row crosses. Unlike the working
// room it grows with the cells: 4.5 MiB for one of 21 million cells in sheets of up to 82 blocks
// (thirty paddocks over 20 years).
std::uint64_t SavePlanBytes(std::uint64_t spannedCells, std::uint64_t sheets, std::uint64_t sheetBlocks,
                            std::uint64_t blocks);

// What reading one workbook may make the reader hold; past any of them it refuses the workbook
// while reading, naming the file, the part and the bound. A climate sheet of 150 years holds under
// half a million cells; the defaults leave room for sheets ten times larger and still keep a load
// in a few hundred megabytes (a loaded number takes about 80 bytes with the row index). A caller
// that keeps less of what it reads (the grid) passes its own, so the reader stops at them.
struct ReadBounds {
    long long SheetCells = 4ll << 20;     // cells kept of one sheet
    long long TextBytes = 256ll << 20;    // UTF-8 text kept of one sheet, and of the shared strings
    long long SharedStrings = 4ll << 20;  // entries of the shared-string table
    std::string Most = "the most a workbook may hold";  // ends a refusal: whose bound it is
    // When given, a flag another thread or a signal handler may set to abandon the read: Open and
    // a sheet's first use then end with xml::EReadCancelled within a block of the part they read
    // (the sheet stays unread, read again at its next use). The flag must outlive the workbook.
    // The row index of a sheet so read and the reads of its ranges look at it too, every so many
    // cells, and leave nothing half built.
    const std::atomic<bool>* Cancel = nullptr;
    // When given, run wherever the flag is looked at, just before: see xml::CheckReadCancel. It
    // runs often (once a block or a few thousand cells) and must keep its own time if it does much.
    std::function<void()> Poll;
};

class Workbooks {
public:
    // A new workbook with one worksheet (the argument must be xlWBATWorksheet).
    Workbook& Add(int templateKind = xlWBATWorksheet);
    // Opens a workbook package (.xlsx or .xlsm); raises when it cannot be read (a legacy .xls
    // workbook with a message that says so).
    Workbook& Open(const std::string& fileName, const ReadBounds& bounds = {});
    // 1-based among the open workbooks.
    Workbook& Item(int index);
    int Count() const;
    // The open workbook added, opened or activated last; nullptr when none is open.
    Workbook* Active();

private:
    // Forgets closed workbooks; nobody holds them after closing.
    void Purge();
    std::vector<std::unique_ptr<Workbook>> books_;
};

class Application {
public:
    Application() = default;
    Workbooks& GetWorkbooks() { return workbooks_; }
    bool Visible = false;
    bool DisplayAlerts = true;

    // Null when no workbook is open.
    Workbook* ActiveWorkbook() { return workbooks_.Active(); }
    Worksheet* ActiveSheet();
    // The active cell of the active sheet; raises when no workbook is open.
    Range ActiveCell();
    // Closes every workbook without saving and leaves the running applications.
    void Quit();
    bool Running() const { return !quit_; }

private:
    Workbooks workbooks_;
    bool quit_ = false;
};

// The process-wide applications stand for the spreadsheet server as other programs reach it:
// CreateApplication starts one (as creating the server's object does) and it runs until its
// Quit; GetActiveApplication gives the one started first that still runs, or nullptr. An
// Application constructed directly is private to its owner and never shown here.
// The custom document properties of the workbook package in the file, read from its directory and
// that one small part without loading the workbook; empty when it has none. Raises when the file
// cannot be opened, is not a regular file (never opened, so a FIFO cannot hold the caller) or is no
// workbook package.
std::map<std::string, std::string> ReadCustomProperties(const std::string& fileName);
// The digest of the package's parts other than its custom properties, from its zip directory
// (names, sizes and CRCs: nothing is inflated): what a save put after a digest property's prefix
// when the file is as that save wrote it. Raises as ReadCustomProperties does, and on a package
// of more parts than a workbook of ours has.
std::string PackageDigest(const std::string& fileName);

std::shared_ptr<Application> CreateApplication();
std::shared_ptr<Application> GetActiveApplication();

}  // namespace office
