/*
 * Keeps spreadsheet workbooks in memory and answers reads and writes by cell position. A write
 * goes through a range, which checks the values and hands them to the sheet's store as one block;
 * the blocks of a workbook's sheets take their cells from one shared arena. A read replays the
 * blocks, oldest first, into a sorted index that is kept until the next write. A sheet may carry a
 * postponed load, which runs the first time its store is needed. Closed workbooks stay listed but
 * are passed over until they are purged, and the open one activated last counts as active.
 */
#include "platform/office/workbook.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstddef>
#include <new>
#include <span>
#include <type_traits>

#include "platform/office/running.h"
#include "platform/office/sheet_store.h"

namespace office {
namespace {

// Compares byte by byte, folding case with tolower. In the default C locale only A to Z fold, so
// accented letters in UTF-8 that differ in case count as different. The cast to unsigned char is
// needed because tolower is undefined for negative values.
bool SameText(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Counts every byte that does not continue a character (10xxxxxx in binary). "é" is C3 A9: C3
// counts and A9 does not, which gives 1.
size_t Utf8Length(const std::string& s) {
    size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// Rows and columns are 1-based and both limits are still inside the sheet.
void CheckCell(int row, int col) {
    if (row < 1 || row > kMaxRows || col < 1 || col > kMaxColumns)
        throw EOleException("Cell position outside the worksheet (row " + std::to_string(row) + ", column " +
                            std::to_string(col) + ")");
}

// Hands out 1, 2, 3 and so on across the whole process, so a greater number means a later
// activation. The counter is atomic, so two threads cannot get the same number.
std::uint64_t NextActivation() {
    static std::atomic<std::uint64_t> counter{0};
    return ++counter;
}

}  // namespace

void VariantArray::OutOfBounds(int r, int c) {
    throw EOleException("Array index outside its bounds (" + std::to_string(r) + ", " + std::to_string(c) +
                        ")");
}

// The letters fill the buffer from its end, so the text is its last count characters: column 28
// gives "AB" in letters[5] and letters[6]. Seven letters are enough for the largest 32-bit int.
std::string ColumnLetters(int column) {
    char letters[7];
    const int count = ColumnLettersBackwards(column, letters);
    return std::string(letters + 7 - count, letters + 7);
}

// Reads letters as base 26 digits running from 1 to 26, then a row number: "AB12" gives column 1 *
// 26 + 2 = 28 and row 12. Signs such as $ are refused, as are a missing part and row 0. The
// outputs are written only on success.
bool ParseCellReference(const std::string& ref, int& row, int& column) {
    size_t i = 0;
    int col = 0;
    while (i < ref.size() && std::isalpha(static_cast<unsigned char>(ref[i]))) {
        col = col * 26 + (std::toupper(static_cast<unsigned char>(ref[i])) - 'A' + 1);
        // Checked after each letter, not at the end, so that a long run of letters stops here
        // before col can overflow. The row check below does the same for digits.
        if (col > kMaxColumns) return false;
        ++i;
    }
    if (i == 0 || i == ref.size()) return false;
    int r = 0;
    for (; i < ref.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(ref[i]))) return false;
        r = r * 10 + (ref[i] - '0');
        if (r > kMaxRows) return false;
    }
    if (r < 1) return false;
    row = r;
    column = col;
    return true;
}

// Returns 0 for anything that is not a column. With at most three letters the sum cannot exceed
// that of "ZZZ", 18278, so it needs no overflow check inside the loop.
int ColumnNumber(const std::string& letters) {
    if (letters.empty() || letters.size() > 3) return 0;
    int col = 0;
    for (char ch : letters) {
        if (!std::isalpha(static_cast<unsigned char>(ch))) return 0;
        col = col * 26 + (std::toupper(static_cast<unsigned char>(ch)) - 'A' + 1);
    }
    return col <= kMaxColumns ? col : 0;
}

// ---- SheetStore ---------------------------------------------------------------------------

CellValue SheetStore::Encode(const Variant& v) {
    CellValue c;
    // The case numbers are the positions of the alternatives in Variant. If those are reordered,
    // these cases must follow, or std::get throws std::bad_variant_access.
    switch (v.index()) {
        case 0: break;
        case 1:
            c.kind = CellKind::Text;
            // The cell keeps the position its text is about to take in strings, so this must come
            // before the push_back. Equal texts are not shared: each one encoded adds an entry.
            c.str = static_cast<uint32_t>(strings.size());
            strings.push_back(std::get<std::string>(v));
            break;
        case 2: c.kind = CellKind::Number, c.num = std::get<double>(v); break;
        case 3: c.kind = CellKind::SmallInt, c.num = std::get<int16_t>(v); break;
        case 4: c.kind = CellKind::Date, c.num = std::get<DateValue>(v).day; break;
        case 5: c.kind = CellKind::Bool, c.num = std::get<bool>(v) ? 1 : 0; break;
        case 6:
            c.kind = CellKind::Error;
            c.str = static_cast<uint32_t>(strings.size());
            strings.push_back(std::get<ErrorValue>(v).text);
            break;
    }
    return c;
}

// Reverses Encode. Text and error cells hold only an index into this store's strings, so they must
// be decoded by the store that encoded them.
Variant SheetStore::Decode(const CellValue& c) const {
    switch (c.kind) {
        case CellKind::Empty: return Empty{};
        case CellKind::Text: return strings[c.str];
        case CellKind::Number: return c.num;
        case CellKind::SmallInt: return static_cast<int16_t>(c.num);
        case CellKind::Date: return DateValue{c.num};
        case CellKind::Bool: return c.num != 0;
        case CellKind::Error: return ErrorValue{strings[c.str]};
    }
    return Empty{};
}

// Blocks from this size on have their pages committed at once; a call per small block (a single
// cell written) would cost more than the faults it saves.
constexpr std::size_t kPopulateMin = std::size_t{64} << 10;

// Cuts zeroed room for count cells from the last chunk, or from a new one when the rest is too
// small. The cells belong to the arena and are not freed one by one. A count of 0 gives a null
// pointer.
CellValue* CellArena::Allocate(std::size_t count) {
    // Cells are neither constructed nor destroyed one by one; they come to be in mapped memory and
    // vanish with it. A member with a constructor or destructor of its own, such as a std::string,
    // would break that.
    static_assert(std::is_trivially_copyable_v<CellValue> && std::is_trivially_destructible_v<CellValue>);
    if (count == 0) return nullptr;
    // Tested before the multiplication below, which could otherwise wrap round to a small size.
    if (count > std::size_t(-1) / sizeof(CellValue)) throw std::bad_alloc();
    const std::size_t bytes = count * sizeof(CellValue);
    if (chunks_.empty() || chunks_.back().size() - used_ < bytes) {
        // Mapped room costs nothing until written, so chunks are generous: a results sheet's
        // blocks come out of a few of them.
        constexpr std::size_t kChunk = std::size_t{16} << 20;
        // The room the last one keeps is given back: it would stay mapped, unused, as long as the
        // workbook, which an address-space limit counts.
        if (!chunks_.empty()) chunks_.back().Shrink(used_);
        // A block larger than kChunk gets a chunk of its own size: 20 MiB of cells map 20 MiB,
        // while 1 MiB maps the full 16.
        chunks_.emplace_back(std::max(bytes, kChunk), os::ZeroPages::Pages::Small);
        used_ = 0;
    }
    // The fresh mapping implicitly holds the cells; its zero bytes are empty cells.
    char* start = static_cast<char*>(chunks_.back().data()) + used_;
    // Rounds up so that the next block starts aligned. With an alignment of 16, 40 bytes take (40
    // + 15) / 16 * 16 = 48.
    used_ += (bytes + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) * alignof(std::max_align_t);
    if (bytes >= kPopulateMin) {
        // Every cell of a block is written right after this.
        os::CommitPages(start, bytes);
    }
    return std::launder(reinterpret_cast<CellValue*>(start));
}

// Records one write as a block laid over the earlier ones; nothing already stored is changed. The
// block covers rows by cols, while only the part that the array really has takes up arena room.
void SheetStore::AddBlock(int row0, int col0, const VariantArray& values, int rows, int cols) {
    CellBlock b;
    b.row0 = row0;
    b.col0 = col0;
    b.rows = rows;
    b.cols = cols;
    b.seq = nextSeq++;
    // Each given cell is written once, row by row from the array's own rows; cells past the array
    // are not kept.
    b.givenRows = std::max(0, std::min(rows, values.Rows()));
    b.givenCols = std::max(0, std::min(cols, values.Cols()));
    // An array without columns has no cell (r, 0) for the loop below to point at, so its rows must
    // not be visited.
    if (b.givenCols == 0) b.givenRows = 0;
    const size_t perRow = static_cast<size_t>(b.givenCols);
    b.cells = arena_->Allocate(static_cast<size_t>(b.givenRows) * perRow);
    for (int r = 0; r < b.givenRows; ++r) {
        // Bounds are checked for the first cell only; the rest of the row is read through this
        // pointer, which relies on a row's values lying side by side.
        const Variant* given = &values.At(r, 0);
        CellValue* out = b.cells + static_cast<size_t>(r) * perRow;
        for (int c = 0; c < b.givenCols; ++c) {
            // Numbers, nearly every cell of a results sheet, go straight into the cell (its other
            // bytes are the arena's zeros) rather than through a whole cell made and copied.
            if (const double* d = std::get_if<double>(&given[c])) {
                out[c].num = *d;
                out[c].kind = CellKind::Number;
            } else {
                out[c] = Encode(given[c]);
            }
        }
    }
    // Added only once its cells are filled, so an exception while encoding leaves no half-written
    // block behind.
    blocks.push_back(b);
    // The next read rebuilds the whole index from all blocks, so alternating single writes and
    // reads is costly on a large sheet.
    indexValid_ = false;
}

// Maps row to column to value, both ascending. Blocks are replayed in the order they were written,
// so the latest write to a cell wins.
const std::map<int, std::map<int, CellValue>>& SheetStore::Index() const {
    if (!indexValid_) {
        // Built aside and kept only whole: a cancel midway leaves no part of it for a later use.
        index_.clear();
        std::map<int, std::map<int, CellValue>> built;
        std::uint32_t steps = 0;
        for (const CellBlock& b : blocks)
            for (int r = 0; r < b.rows; ++r) {
                // Creates the row even when no cell of it ends up filled, so the index may hold
                // empty rows; Bounds has to skip them.
                auto& row = built[b.row0 + r];
                for (int c = 0; c < b.cols; ++c) {
                    CancelStep(steps);
                    const CellValue& v = b.At(r, c);
                    // An empty value deletes what an earlier block put there: 5 written to A1 and
                    // then cleared leaves no entry for A1.
                    if (v.kind == CellKind::Empty)
                        row.erase(b.col0 + c);
                    else
                        row[b.col0 + c] = v;
                }
            }
        index_ = std::move(built);
        indexValid_ = true;
    }
    return index_;
}

// A cell that was never written and one that was cleared look the same here: both give an empty
// CellValue.
CellValue SheetStore::Lookup(int row, int column) const {
    const auto& idx = Index();
    auto r = idx.find(row);
    if (r == idx.end()) return {};
    auto c = r->second.find(column);
    return c == r->second.end() ? CellValue{} : c->second;
}

// Returns false and leaves all four outputs untouched when no cell is filled; UsedRange relies on
// this to keep its A1 defaults. With only C2 and A5 filled the result is rows 2 to 5 and columns 1
// to 3.
bool SheetStore::Bounds(int& firstRow, int& firstCol, int& lastRow, int& lastCol) const {
    bool any = false;
    std::uint32_t steps = 0;
    for (const auto& [row, cells] : Index()) {
        CancelStep(steps);
        if (cells.empty()) continue;
        if (!any)
            firstRow = row, firstCol = cells.begin()->first, lastCol = cells.rbegin()->first, any = true;
        // Rows come in ascending order, so the last one that is not empty is the greatest.
        lastRow = row;
        firstCol = std::min(firstCol, cells.begin()->first);
        lastCol = std::max(lastCol, cells.rbegin()->first);
    }
    return any;
}

// ---- Range --------------------------------------------------------------------------------

Range::Range(Worksheet& sheet, int firstRow, int firstCol, int lastRow, int lastCol)
    : sheet_(&sheet),
      firstRow_(std::min(firstRow, lastRow)),
      firstCol_(std::min(firstCol, lastCol)),
      lastRow_(std::max(firstRow, lastRow)),
      lastCol_(std::max(firstCol, lastCol)) {
    // The corners were put in order above, so checking these two covers every cell between them.
    CheckCell(firstRow_, firstCol_);
    CheckCell(lastRow_, lastCol_);
}

// Checks every value that will be stored before storing any, so a refused number or date leaves
// the sheet as it was. Values beyond the range are ignored, both here and by AddBlock.
void Range::SetValue(const VariantArray& values) {
    const int cols = std::min(values.Cols(), ColumnCount());
    for (int r = 0; r < values.Rows() && r < RowCount() && cols > 0; ++r)
        for (const Variant* row = &values.At(r, 0);
             const Variant& v : std::span(row, static_cast<size_t>(cols))) {
            if (const double* d = std::get_if<double>(&v); d != nullptr && !std::isfinite(*d))
                throw EOleException("A number that is not finite cannot be stored in a cell");
            if (const DateValue* d = std::get_if<DateValue>(&v); d != nullptr && !std::isfinite(d->day))
                throw EOleException("A date that is not finite cannot be stored in a cell");
        }
    sheet_->Store().AddBlock(firstRow_, firstCol_, values, RowCount(), ColumnCount());
    sheet_->Parent().MarkChanged();
}

VariantArray Range::Value() const {
    // Multiplied in 64 bits, since the rows times the columns of a large range can exceed an int.
    const std::int64_t cells = static_cast<std::int64_t>(RowCount()) * ColumnCount();
    if (cells > kMaxValueCells)
        throw EOleException("The range " + Address() + " holds " + std::to_string(cells) +
                            " cells; at most " + std::to_string(kMaxValueCells) +
                            " are read as one array of values");
    VariantArray out(RowCount(), ColumnCount());
    const SheetStore& store = sheet_->Store();
    const auto& idx = store.Index();
    std::uint32_t steps = 0;
    // Visits only the filled cells inside the range, so a large, sparse range costs little beyond
    // its array. Positions in the array are 0-based: for B2:C3, cell C3 goes to (1, 1).
    for (auto it = idx.lower_bound(firstRow_); it != idx.end() && it->first <= lastRow_; ++it) {
        store.CancelStep(steps);
        for (auto c = it->second.lower_bound(firstCol_); c != it->second.end() && c->first <= lastCol_; ++c) {
            store.CancelStep(steps);
            out.At(it->first - firstRow_, c->first - firstCol_) = store.Decode(c->second);
        }
    }
    return out;
}

void Range::SetColumnWidth(double width) {
    for (int c = firstCol_; c <= lastCol_; ++c) sheet_->SetColumnWidth(c, width);
}

// Gives "$B$2" for a single cell and "$B$2:$C$3" for a larger range. ParseCellReference does not
// accept the $ signs, so this text cannot be passed back to GetRange.
std::string Range::Address() const {
    std::string a = '$' + ColumnLetters(firstCol_) + '$' + std::to_string(firstRow_);
    if (lastRow_ != firstRow_ || lastCol_ != firstCol_)
        a += ":$" + ColumnLetters(lastCol_) + "$" + std::to_string(lastRow_);
    return a;
}

void Range::Activate() {
    sheet_->Activate();
    sheet_->SetActiveCell(firstRow_, firstCol_);
}

// ---- Worksheet ----------------------------------------------------------------------------

Worksheet::Worksheet(Workbook& book, std::string name)
    : book_(&book), name_(std::move(name)), store_(std::make_unique<SheetStore>(book.CellStorage())) {}

// Defined here because the unique_ptr needs the complete SheetStore type to delete it.
Worksheet::~Worksheet() = default;

// Runs the postponed load at most once if it succeeds. It is const so that reading methods can
// trigger it too.
void Worksheet::EnsureLoaded() const {
    if (!pendingLoad_) return;
    // Taken out of the member before it runs: if the load itself reaches Store(), it finds nothing
    // pending instead of starting again. A moved-from std::function has an unspecified state,
    // hence the explicit reset.
    auto load = std::move(pendingLoad_);
    pendingLoad_ = nullptr;
    try {
        load(*store_);
    } catch (...) {
        // A sheet that cannot be read stays unread: every later use raises again.
        *store_ = SheetStore(store_->Arena());
        pendingLoad_ = std::move(load);
        throw;
    }
}

SheetStore& Worksheet::Store() {
    EnsureLoaded();
    return *store_;
}

const SheetStore& Worksheet::Store() const {
    EnsureLoaded();
    return *store_;
}

// Reports only the first rule that is broken and changes the name only when none is. The empty
// test must stay first, because front() and back() need at least one character. Passing this to
// NameTaken lets a sheet change just the case of its own name.
void Worksheet::SetName(const std::string& name) {
    std::string problem;
    if (name.empty())
        problem = "is empty";
    else if (Utf8Length(name) > 31)
        problem = "is longer than 31 characters";
    else if (name.find_first_of(":\\/?*[]") != std::string::npos)
        problem = "contains one of : \\ / ? * [ ]";
    else if (name.front() == '\'' || name.back() == '\'')
        problem = "begins or ends with an apostrophe";
    else if (book_->NameTaken(name, this))
        problem = "is already the name of another sheet";
    if (!problem.empty()) throw EOleException("The sheet name '" + name + "' " + problem);
    name_ = name;
    book_->MarkChanged();
}

// Goes through Range so that a single cell gets the same checks as an array. Each call adds a
// block of its own, so many cells are better written with one SetValue.
void Worksheet::SetCell(int row, int column, const Variant& value) {
    VariantArray one(1, 1);
    one.At(0, 0) = value;
    GetRange(row, column, row, column).SetValue(one);
}

Variant Worksheet::Cell(int row, int column) const {
    CheckCell(row, column);
    return Store().Decode(Store().Lookup(row, column));
}

// Visits filled cells only, row by row and by ascending column. The visitor must not write to this
// sheet and then read from it, since that read would rebuild the index being walked.
void Worksheet::ForEachCell(
    const std::function<void(int row, int column, const Variant& value)>& visit) const {
    for (const auto& [row, cells] : Store().Index())
        for (const auto& [column, cell] : cells) visit(row, column, Store().Decode(cell));
}

// The two corners may be given in either order. For a single cell both must name it, as an empty
// reference is refused.
Range Worksheet::GetRange(const std::string& first, const std::string& last) {
    int r1, c1, r2, c2;
    if (!ParseCellReference(first, r1, c1) || !ParseCellReference(last, r2, c2))
        throw EOleException("'" + first + "', '" + last + "' is not a valid range");
    return Range(*this, r1, c1, r2, c2);
}

Range Worksheet::GetRange(int firstRow, int firstCol, int lastRow, int lastCol) {
    return Range(*this, firstRow, firstCol, lastRow, lastCol);
}

Range Worksheet::UsedRange() {
    int r1 = 1, c1 = 1, r2 = 1, c2 = 1;  // an empty sheet's used range is A1
    Store().Bounds(r1, c1, r2, c2);
    return Range(*this, r1, c1, r2, c2);
}

// The workbook knows its active sheet by 1-based index, so the sheet looks for its own address to
// learn its position.
void Worksheet::Activate() {
    for (int i = 1; i <= book_->WorksheetCount(); ++i)
        if (&book_->Worksheets(i) == this) book_->SetActive(i);
}

Range Worksheet::ActiveCell() {
    return Range(*this, activeRow_, activeCol_, activeRow_, activeCol_);
}

void Worksheet::SetActiveCell(int row, int column) {
    CheckCell(row, column);
    activeRow_ = row;
    activeCol_ = column;
}

// A column whose width was never set has the default of 8.43.
double Worksheet::ColumnWidth(int column) const {
    auto it = Store().columnWidths.find(column);
    return it == Store().columnWidths.end() ? 8.43 : it->second;
}

void Worksheet::SetColumnWidth(int column, double width) {
    CheckCell(1, column);
    // Written as a negated test so that NaN, for which every comparison is false, is refused too.
    if (!(width >= 0 && width <= 255)) throw EOleException("A column width must lie between 0 and 255");
    Store().columnWidths[column] = width;
    book_->MarkChanged();
}

// ---- Workbook -----------------------------------------------------------------------------

Workbook::Workbook(std::string fullName)
    : fullName_(std::move(fullName)),
      cellStorage_(std::make_shared<CellArena>()),
      activation_(NextActivation()) {}
Workbook::~Workbook() = default;

Worksheet& Workbook::Worksheets(int index) {
    if (index < 1 || index > WorksheetCount())
        throw EOleException("Worksheet " + std::to_string(index) + " does not exist");
    return *sheets_[static_cast<size_t>(index - 1)];
}

Worksheet& Workbook::Worksheets(const std::string& name) {
    for (auto& s : sheets_)
        if (SameText(s->Name(), name)) return *s;
    throw EOleException("The workbook has no worksheet named '" + name + "'");
}

// Passing the sheet being renamed as except keeps it from clashing with itself; nullptr compares
// against every sheet.
bool Workbook::NameTaken(const std::string& name, const Worksheet* except) const {
    for (const auto& s : sheets_)
        if (s.get() != except && SameText(s->Name(), name)) return true;
    return false;
}

// Does not check the name, so a caller must make sure it is free. The returned reference stays
// valid as more sheets are added, because the vector holds pointers.
Worksheet& Workbook::AppendSheet(const std::string& name) {
    sheets_.push_back(std::make_unique<Worksheet>(*this, name));
    saved_ = false;
    return *sheets_.back();
}

Worksheet& Workbook::AddSheetAfterLast(int count) {
    if (count < 1) throw EOleException("At least one sheet must be added");
    Worksheet* last = nullptr;
    for (int i = 0; i < count; ++i) {
        std::string name;
        // Skips numbers whose name is taken: with nextSheetNumber_ at 2 and a sheet called
        // "sheet2", the new one becomes "Sheet3". The number only moves forward here, so skipped
        // ones are not tried again.
        do {
            name = "Sheet" + std::to_string(nextSheetNumber_++);
        } while (NameTaken(name, nullptr));
        last = &AppendSheet(name);
    }
    return *last;
}

// Setting a name again replaces its value. The length is counted in characters, not bytes, so 255
// accented letters still fit.
void Workbook::SetCustomProperty(const std::string& name, const std::string& value) {
    // The spreadsheet program takes names of 1 to 255 characters.
    const auto characters = std::count_if(
        name.begin(), name.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
    if (characters < 1 || characters > 255)
        throw EOleException("A document property's name must have 1 to 255 characters");
    customProperties_[name] = value;
    saved_ = false;
}

void Workbook::SetDigestProperty(const std::string& name, const std::string& prefix) {
    // Comes first because it raises on an unusable name, which then leaves digestProperty_
    // unchanged.
    SetCustomProperty(name, prefix);
    digestProperty_ = {name, prefix};
}

void Workbook::Save() {
    if (fullName_.empty()) throw EOleException("The workbook has never been saved; it needs a file name");
    SaveAs(fullName_);
}

void Workbook::Activate() {
    if (Closed()) throw EOleException("The workbook is closed");
    // Takes the highest number so far, which makes this the workbook that Workbooks::Active picks.
    activation_ = NextActivation();
}

// Drops the sheets and their cells but keeps the object, so a reference to the workbook can still
// be asked whether it is closed. References to its sheets are no longer valid.
void Workbook::Close() {
    sheets_.clear();
    cellStorage_ = std::make_shared<CellArena>();
    saved_ = true;
    closed_ = true;
}

// ---- Workbooks ----------------------------------------------------------------------------

void Workbooks::Purge() {
    // Destroys the closed workbooks; references to them end here, not at Close.
    books_.erase(std::remove_if(books_.begin(), books_.end(), [](const auto& b) { return b->Closed(); }),
                 books_.end());
}

int Workbooks::Count() const {
    return static_cast<int>(
        std::count_if(books_.begin(), books_.end(), [](const auto& b) { return !b->Closed(); }));
}

Workbook& Workbooks::Add(int templateKind) {
    if (templateKind != xlWBATWorksheet) throw EOleException("Only worksheet templates can be added");
    Purge();
    books_.push_back(std::make_unique<Workbook>());
    // ActiveSheet looks up a worksheet in any open workbook, so a new one must not be left without
    // a sheet.
    books_.back()->AddSheetAfterLast(1);
    return *books_.back();
}

// Null when no workbook is open. With activation numbers 3, 7 and 5, where 7 is closed, the
// workbook with 5 is returned.
Workbook* Workbooks::Active() {
    Workbook* active = nullptr;
    for (auto& b : books_)
        if (!b->Closed() && (active == nullptr || b->ActivationOrder() > active->ActivationOrder()))
            active = b.get();
    return active;
}

// The index is 1-based and counts open workbooks only: of A, B and C with B closed, Item(2) is C.
// An index of 0 or less matches nothing and raises.
Workbook& Workbooks::Item(int index) {
    int seen = 0;
    for (auto& b : books_)
        if (!b->Closed() && ++seen == index) return *b;
    throw EOleException("Workbook " + std::to_string(index) + " is not open");
}

// ---- Application ---------------------------------------------------------------------------

Worksheet* Application::ActiveSheet() {
    Workbook* book = ActiveWorkbook();
    return book == nullptr ? nullptr : &book->Worksheets(book->ActiveSheetIndex());
}

// Raises where ActiveSheet returns null, since a Range cannot exist without a sheet.
Range Application::ActiveCell() {
    Worksheet* sheet = ActiveSheet();
    if (sheet == nullptr) throw EOleException("No workbook is open, so there is no active cell");
    return sheet->ActiveCell();
}

void Application::Quit() {
    // Each Close lowers the count, so the loop goes from the last to the first. Counting upwards,
    // closing the first of three would turn the second into Item(1), and Item(2) would then skip
    // it.
    for (int n = workbooks_.Count(); n > 0; --n) workbooks_.Item(n).Close();
    quit_ = true;
    RunningApplications<Application>::Remove(this);
}

std::shared_ptr<Application> CreateApplication() {
    return RunningApplications<Application>::Start();
}

std::shared_ptr<Application> GetActiveApplication() {
    return RunningApplications<Application>::Active();
}

}  // namespace office
