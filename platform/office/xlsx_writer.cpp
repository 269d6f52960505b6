// Saving a workbook as an .xlsx package. Each sheet's XML is cut into pieces of whole rows; the
// pieces are made and deflated (libdeflate) side by side on a few threads, each as a run of
// deflate blocks that starts fresh and ends on a byte boundary, so written one after another in
// sheet order they form the sheet's single deflate stream. The zip container is minizip's, the sheets given
// to it as raw (already deflated) entries. Only the pieces in flight are held, so the working room
// of a save does not grow with the number of cells (its plan, a record for each piece, does:
// SavePlanBytes), and since where a piece ends depends on the cells alone, the same workbook gives
// the same bytes whatever the number of threads.
#include <fcntl.h>
#include <libdeflate.h>
#include <minizip/zip.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <map>
#include <mutex>
#include <new>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/office/sheet_store.h"
#include "platform/office/workbook.h"
#include "platform/office/xlsx_parts.h"
#include "platform/os/thread.h"
#include "platform/rtl/utf.h"

namespace office {
namespace fs = std::filesystem;
namespace {

// The most characters a cell's text may have, as spreadsheet programs allow.
constexpr std::size_t kMaxTextChars = 32767;
// A piece of a sheet ends after the row that brings it to this many cells (about 200 kB of XML
// for numbers, made whole and then deflated): smaller pieces deflate a little worse (half as
// large, 1 % larger), larger ones take more memory per thread.
constexpr std::size_t kPieceCells = 1 << 13;
// libdeflate's level 5 deflates sheets of numbers about 2.5 times as fast as zlib's default level
// (libxlsxwriter's), to a size about 2 % smaller; level 4 is faster still, but on some sheets a
// fifth larger.
constexpr int kDeflateLevel = 5;
// The parts other than sheets are small; they are deflated by minizip (zlib) at its usual level.
constexpr int kSmallPartLevel = Z_DEFAULT_COMPRESSION;

[[noreturn]] void SaveCancelled(const std::string& fileName) {
    throw ESaveCancelled("The save of '" + fileName + "' was cancelled");
}

bool Cancelled(const std::atomic<bool>* cancel) {
    return cancel != nullptr && cancel->load(std::memory_order_relaxed);
}

// ---- the cells of a sheet, row by row --------------------------------------------------------

struct PendingCell {
    int col;
    uint64_t seq;
    const CellValue* value;
};

// Where a sweep over a sheet's rows stands: the next row, the blocks covering it, and the next
// block (of those ordered by first row) not yet reached.
struct SweepState {
    int row = 0;
    std::size_t next = 0;
    std::vector<const CellBlock*> active;
};

// Visits a sheet's rows in ascending order, each with its cells merged from the blocks that cover
// it (a later block wins where blocks overlap, its empty cells too), in column order; an empty
// cell may or may not be visited.
class RowSweep {
public:
    RowSweep(const std::vector<const CellBlock*>& blocks, SweepState state)
        : blocks_(blocks), s_(std::move(state)) {}

    const SweepState& State() const { return s_; }
    bool Done() const { return s_.next >= blocks_.size() && s_.active.empty(); }

    // Moves to the next row any block covers and gives its number; call Done first.
    int Enter() {
        if (s_.active.empty() && s_.next < blocks_.size()) s_.row = std::max(s_.row, blocks_[s_.next]->row0);
        while (s_.next < blocks_.size() && blocks_[s_.next]->row0 <= s_.row)
            s_.active.push_back(blocks_[s_.next++]);
        return s_.row;
    }
    // The cells of the entered row: visit(column, cell) in column order.
    template <class Visit>
    void Cells(Visit&& visit) {
        if (s_.active.size() == 1) {
            // One block covers the row (a results sheet): its cells are already in column order,
            // and the empty ones past its array need no visit.
            const CellBlock* b = s_.active.front();
            const int r = s_.row - b->row0;
            for (int c = 0; r < b->givenRows && c < b->givenCols; ++c) visit(b->col0 + c, b->At(r, c));
            return;
        }
        pending_.clear();
        for (const CellBlock* b : s_.active)
            for (int c = 0; c < b->cols; ++c)
                pending_.push_back({b->col0 + c, b->seq, &b->At(s_.row - b->row0, c)});
        std::sort(pending_.begin(), pending_.end(), [](const PendingCell& a, const PendingCell& b) {
            return a.col != b.col ? a.col < b.col : a.seq < b.seq;
        });
        for (std::size_t i = 0; i < pending_.size(); ++i) {
            if (i + 1 < pending_.size() && pending_[i + 1].col == pending_[i].col)
                continue;  // a later write wins
            visit(pending_[i].col, *pending_[i].value);
        }
    }
    // The number of cells (empty ones too) the entered row spans across its blocks.
    std::size_t Width() const {
        std::size_t n = 0;
        for (const CellBlock* b : s_.active) n += static_cast<std::size_t>(b->cols);
        return n;
    }
    // Leaves the entered row.
    void Leave() {
        ++s_.row;
        std::erase_if(s_.active, [&](const CellBlock* b) { return b->row0 + b->rows <= s_.row; });
    }

private:
    const std::vector<const CellBlock*>& blocks_;
    SweepState s_;
    std::vector<PendingCell> pending_;
};

// Whether a cell is written: an empty text is no cell, as an empty cell is none.
bool Written(const SheetStore& store, const CellValue& v) {
    switch (v.kind) {
        case CellKind::Empty: return false;
        case CellKind::Text:
        case CellKind::Error: return !store.strings[v.str].empty();
        default: return true;
    }
}

// ---- the plan of a save ---------------------------------------------------------------------

struct SheetPlan {
    const SheetStore* store = nullptr;
    std::string name;  // as XML can hold it
    bool active = false;
    std::vector<const CellBlock*> blocks;                      // by first row
    int firstRow = 0, firstCol = 0, lastRow = 0, lastCol = 0;  // 0 when no cell is written
    std::uint64_t xmlBound = 0;                                // more than the sheet's XML can take
};

// Rows [state.row, endRow) of one sheet; the first piece of a sheet opens its XML, the last closes it.
struct Piece {
    std::size_t sheet = 0;
    SweepState state;
    int endRow = 0;
    bool first = false, last = false;
};

// Plans the pieces of one sheet and finds the rectangle its written cells take.
void PlanSheet(SheetPlan& sheet, std::size_t index, std::vector<Piece>& pieces) {
    const SheetStore& store = *sheet.store;
    for (const CellBlock& b : store.blocks) sheet.blocks.push_back(&b);
    std::stable_sort(sheet.blocks.begin(), sheet.blocks.end(),
                     [](const CellBlock* a, const CellBlock* b) { return a->row0 < b->row0; });
    RowSweep sweep(sheet.blocks, SweepState{sheet.blocks.empty() ? 0 : sheet.blocks.front()->row0, 0, {}});
    Piece piece{index, sweep.State(), 0, true, false};
    std::size_t cells = 0, allCells = 0;
    while (!sweep.Done()) {
        const int row = sweep.Enter();
        if (cells == 0) piece.state = sweep.State();
        const std::size_t width = sweep.Width();
        cells += width;
        allCells += width;
        int first = 0, last = 0;
        sweep.Cells([&](int col, const CellValue& v) {
            if (!Written(store, v)) return;
            if (first == 0) first = col;
            last = col;
        });
        if (first != 0) {
            if (sheet.firstRow == 0) sheet.firstRow = row, sheet.firstCol = first, sheet.lastCol = last;
            sheet.lastRow = row;
            sheet.firstCol = std::min(sheet.firstCol, first);
            sheet.lastCol = std::max(sheet.lastCol, last);
        }
        sweep.Leave();
        if (cells >= kPieceCells) {
            piece.endRow = row + 1;
            pieces.push_back(piece);
            piece = Piece{index, {}, 0, false, false};
            cells = 0;
        }
    }
    if (cells > 0 || piece.first) {
        // The rows since the last full piece, or the whole of a sheet without cells.
        piece.endRow = sweep.State().row;
        pieces.push_back(piece);
    }
    pieces.back().last = true;
    std::uint64_t textBytes = 0;
    for (const std::string& s : store.strings) textBytes += s.size();
    // Every character of a text may become a 7-byte escape; a row costs at most 30 bytes and a
    // cell at most 60 besides its text.
    sheet.xmlBound = 4096 + store.columnWidths.size() * 80 + allCells * 60 + textBytes * 7 +
                     static_cast<std::uint64_t>(std::max(0, sheet.lastRow - sheet.firstRow + 1)) * 30;
}

// ---- XML text -------------------------------------------------------------------------------

// Text as XML element content (quote too when in an attribute).
void AppendEscaped(std::string& out, std::string_view text, bool attribute) {
    for (char ch : text) {
        switch (ch) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"':
                if (attribute)
                    out += "&quot;";
                else
                    out += ch;
                break;
            default: out += ch;
        }
    }
}

// The letters of every column (at most three, then their count), made when the program is built:
// each cell's reference needs its column's, and a table made on the first save would be memory a
// batch's later files find taken that the first file had.
using ColumnName = std::array<char, 4>;
using ColumnNameTable = std::array<ColumnName, static_cast<std::size_t>(kMaxColumns) + 1>;
constexpr ColumnNameTable MakeColumnNames() {
    ColumnNameTable n{};
    for (int c = 1; c <= kMaxColumns; ++c) {
        char letters[7] = {};
        const int count = ColumnLettersBackwards(c, letters);
        ColumnName& name = n[static_cast<std::size_t>(c)];
        for (int i = 0; i < count; ++i) name[static_cast<std::size_t>(i)] = letters[7 - count + i];
        name[3] = static_cast<char>(count);
    }
    return n;
}
constexpr ColumnNameTable kColumnNames = MakeColumnNames();
const ColumnNameTable& ColumnNames() {
    return kColumnNames;
}

std::string CellRef(int row, int col) {
    return ColumnLetters(col) + std::to_string(row);
}

// The width a column has in the file for the width given in characters: whole pixels of Calibri
// 11 (7 a digit, 5 of padding) in 256ths of a character, as spreadsheet programs store it.
double FileColumnWidth(double width) {
    constexpr double kDigit = 7, kPadding = 5;
    if (width <= 0) return 0;
    const auto pixels =
        width < 1 ? static_cast<std::uint16_t>(width * (kDigit + kPadding) + 0.5)
                  : static_cast<std::uint16_t>(static_cast<std::uint16_t>(width * kDigit + 0.5) + kPadding);
    return static_cast<std::uint16_t>(pixels / kDigit * 256.0) / 256.0;
}

void AppendNumber(std::string& out, double v) {
    char buf[xlsx::kNumberTextSize];
    out.append(buf, xlsx::NumberText(v, buf));
}

std::string SheetHead(const SheetPlan& sheet) {
    std::string x = xlsx::kXmlDeclaration;
    x += R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
         R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><dimension ref=")";
    if (sheet.firstRow == 0) {
        x += "A1";
    } else {
        x += CellRef(sheet.firstRow, sheet.firstCol);
        if (sheet.lastRow != sheet.firstRow || sheet.lastCol != sheet.firstCol)
            x += ":" + CellRef(sheet.lastRow, sheet.lastCol);
    }
    x += sheet.active ? R"("/><sheetViews><sheetView tabSelected="1" workbookViewId="0"/></sheetViews>)"
                      : R"("/><sheetViews><sheetView workbookViewId="0"/></sheetViews>)";
    x += R"(<sheetFormatPr defaultRowHeight="15"/>)";
    if (!sheet.store->columnWidths.empty()) {
        x += "<cols>";
        for (const auto& [col, width] : sheet.store->columnWidths) {
            x += R"(<col min=")" + std::to_string(col) + R"(" max=")" + std::to_string(col) + R"(" width=")";
            AppendNumber(x, FileColumnWidth(width));
            // The default width is stored as a width, not as the user's choice.
            x += width == 8.43 ? R"("/>)" : R"(" customWidth="1"/>)";
        }
        x += "</cols>";
    }
    x += sheet.firstRow == 0 ? "<sheetData/>" : "<sheetData>";
    return x;
}

std::string SheetTail(const SheetPlan& sheet) {
    return std::string(sheet.firstRow == 0 ? "" : "</sheetData>") +
           R"(<pageMargins left="0.7" right="0.7" top="0.75" bottom="0.75" header="0.3" footer="0.3"/></worksheet>)";
}

// A cell's text as the element holds it: characters XML cannot hold are made safe, a carriage
// return is written as its escape (a reader would otherwise take it for a line feed), and the
// text may have at most kMaxTextChars characters.
void AppendTextCell(std::string& out, std::string_view ref, const std::string& given) {
    const std::string text = rtl::XmlSafeUtf8(given);
    std::size_t chars = 0;
    for (unsigned char c : text) chars += (c & 0xC0) != 0x80;
    if (chars > kMaxTextChars)
        throw EOleException("Cannot write a cell: String exceeds Excel's limit of 32,767 characters.");
    std::string escaped;
    for (char ch : text) {
        if (ch == '\r')
            escaped += "_x000D_";
        else
            escaped += ch;
    }
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n'; };
    out += R"(<c r=")";
    out += ref;
    out += space(escaped.front()) || space(escaped.back()) ? R"(" t="inlineStr"><is><t xml:space="preserve">)"
                                                           : R"(" t="inlineStr"><is><t>)";
    AppendEscaped(out, escaped, false);
    out += "</t></is></c>";
}

// ---- deflating a piece ----------------------------------------------------------------------

// Ends a piece's deflate stream so that the next piece's can follow it in one entry: the final
// block's flag is cleared and an empty stored block brings the end to a byte boundary. Where the
// final block starts is known only by decoding the blocks (as zlib's gzjoin example does):
// inflate stops at each block's end, and the next bit is the next block's final flag.
void JoinableEnd(std::vector<unsigned char>& bytes, std::vector<unsigned char>& junk) {
    z_stream z{};
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK) throw EOleException("Cannot compress the workbook");
    z.next_in = bytes.data();
    z.avail_in = static_cast<uInt>(bytes.size());
    // Whether the block being decoded is the final one, as the stream had it; inflate may see the
    // flag already cleared, so the end is told by this and not by inflate.
    bool last = (bytes[0] & 1u) != 0;
    bytes[0] &= static_cast<unsigned char>(~1u);
    int rc = Z_OK;
    while (true) {
        z.next_out = junk.data();
        z.avail_out = static_cast<uInt>(junk.size());
        rc = inflate(&z, Z_BLOCK);
        if (rc == Z_STREAM_END) break;
        if (rc != Z_OK) break;
        if ((z.data_type & 128) == 0) continue;
        if (last) break;
        // At a block's end: the next header starts after the unused bits of the byte just read,
        // or with the next byte.
        const int unused = z.data_type & 7;
        unsigned char* flagByte = unused != 0 ? z.next_in - 1 : z.next_in;
        const unsigned char flag = unused != 0 ? static_cast<unsigned char>(0x100u >> unused) : 1u;
        if (unused == 0 && z.avail_in == 0) break;
        last = (*flagByte & flag) != 0;
        *flagByte &= static_cast<unsigned char>(~flag);
    }
    const int unused = z.data_type & 7;
    const bool whole = (rc == Z_STREAM_END || (rc == Z_OK && last)) && z.avail_in == 0;
    inflateEnd(&z);
    if (!whole) throw EOleException("Cannot compress the workbook");
    // An empty stored block: three zero header bits, zeros to the byte's end, then LEN 0, NLEN
    // 0xFFFF. The header fits into the last byte's unused bits when there are three of them.
    bytes.back() &= static_cast<unsigned char>(0xFFu >> unused);
    if (unused < 3) bytes.push_back(0);
    for (unsigned char b : {0x00, 0x00, 0xFF, 0xFF}) bytes.push_back(b);
}

// One thread's compressor and buffers, reused piece after piece.
struct PieceWorkspace {
    PieceWorkspace() : compressor(libdeflate_alloc_compressor(kDeflateLevel)) {
        // At a level it knows, the library fails only for want of memory.
        if (compressor == nullptr) throw std::bad_alloc();
    }
    ~PieceWorkspace() { libdeflate_free_compressor(compressor); }
    PieceWorkspace(const PieceWorkspace&) = delete;
    PieceWorkspace& operator=(const PieceWorkspace&) = delete;

    libdeflate_compressor* compressor;
    std::string xml;
    std::vector<unsigned char> deflated;
    std::vector<unsigned char> inflated = std::vector<unsigned char>(std::size_t{1} << 16);  // thrown away
};

struct PieceResult {
    std::vector<unsigned char> bytes;  // deflated
    uLong crc = 0;                     // of the XML
    std::uint64_t size = 0;            // of the XML
    std::exception_ptr error;
    bool done = false;
};

// Makes and deflates one piece: its rows' XML (the sheet's head and tail in its first and last).
void MakePiece(const SheetPlan& sheet, const Piece& piece, PieceWorkspace& space, PieceResult& result,
               const std::atomic<bool>* cancel) {
    const SheetStore& store = *sheet.store;
    const ColumnNameTable& columns = ColumnNames();
    std::string& xml = space.xml;
    xml.clear();
    if (piece.first) xml += SheetHead(sheet);
    RowSweep sweep(sheet.blocks, piece.state);
    char rowText[16];
    while (!sweep.Done() && sweep.State().row < piece.endRow) {
        if (Cancelled(cancel)) return;
        const int row = sweep.Enter();
        if (row >= piece.endRow) break;
        const auto digits = std::to_chars(rowText, rowText + sizeof rowText, row);
        const std::string_view rowDigits(rowText, static_cast<std::size_t>(digits.ptr - rowText));
        bool open = false;
        char ref[24];
        sweep.Cells([&](int col, const CellValue& v) {
            if (!Written(store, v)) return;
            if (!open) {
                xml += R"(<row r=")";
                xml += rowDigits;
                xml += R"(">)";
                open = true;
            }
            const ColumnName& letters = columns[static_cast<std::size_t>(col)];
            const auto length = static_cast<std::size_t>(letters[3]);
            std::memcpy(ref, letters.data(), 3);
            std::memcpy(ref + length, rowDigits.data(), rowDigits.size());
            const std::string_view cellRef(ref, length + rowDigits.size());
            switch (v.kind) {
                case CellKind::Empty: break;
                case CellKind::Text:
                case CellKind::Error: AppendTextCell(xml, cellRef, store.strings[v.str]); break;
                case CellKind::Number:
                case CellKind::SmallInt:
                case CellKind::Date:
                    xml += R"(<c r=")";
                    xml += cellRef;
                    xml += v.kind == CellKind::Date ? R"(" s="1"><v>)" : R"("><v>)";
                    AppendNumber(xml, v.num);
                    xml += "</v></c>";
                    break;
                case CellKind::Bool:
                    xml += R"(<c r=")";
                    xml += cellRef;
                    xml += v.num != 0 ? R"(" t="b"><v>1</v></c>)" : R"(" t="b"><v>0</v></c>)";
                    break;
            }
        });
        if (open) xml += "</row>";
        sweep.Leave();
    }
    if (piece.last) xml += SheetTail(sheet);
    result.size = xml.size();
    result.crc = libdeflate_crc32(0, xml.data(), xml.size());
    space.deflated.resize(libdeflate_deflate_compress_bound(space.compressor, xml.size()));
    const std::size_t n = libdeflate_deflate_compress(space.compressor, xml.data(), xml.size(),
                                                      space.deflated.data(), space.deflated.size());
    if (n == 0) throw EOleException("Cannot compress the workbook");
    result.bytes.assign(space.deflated.begin(), space.deflated.begin() + static_cast<std::ptrdiff_t>(n));
    if (!piece.last) JoinableEnd(result.bytes, space.inflated);
}

// ---- the pieces' workers --------------------------------------------------------------------

// Makes the pieces on `threads` threads (the caller's among them), at most a window of them
// ahead of the one the caller writes next, and hands them to the caller in order.
class PieceMaker {
public:
    PieceMaker(const std::vector<SheetPlan>& sheets, const std::vector<Piece>& pieces, int threads,
               const std::atomic<bool>* cancel)
        : sheets_(sheets),
          pieces_(pieces),
          results_(pieces.size()),
          cancel_(cancel),
          window_(static_cast<std::size_t>(threads) * 2) {
        // A helper the system cannot start (no room for its stack under an address-space limit)
        // leaves its pieces to the others and to the caller. Anything else that fails (memory for
        // its record) ends the save: the helpers started stop first, or they would wait for work
        // for ever and their joins with them.
        try {
            for (int t = 1; t < threads; ++t) {
                try {
                    helpers_.emplace_back([this] { Work(); });
                } catch (const std::system_error&) {
                    break;
                }
            }
        } catch (...) {
            StopHelpers();
            throw;
        }
    }
    ~PieceMaker() { StopHelpers(); }
    PieceMaker(const PieceMaker&) = delete;
    PieceMaker& operator=(const PieceMaker&) = delete;

    // Piece i, made (by the caller if no helper has taken it), once every piece before it has been
    // taken and released; raises what making it raised.
    PieceResult& Take(std::size_t i) {
        std::unique_lock lock(mutex_);
        while (!results_[i].done) {
            if (Claimable()) {
                const std::size_t k = claimed_++;
                lock.unlock();
                Make(k, callerSpace_);
                lock.lock();
            } else {
                done_.wait(lock);
            }
        }
        if (results_[i].error) std::rethrow_exception(results_[i].error);
        return results_[i];
    }
    // Frees piece i once written; the window moves on.
    void Release(std::size_t i) {
        {
            std::lock_guard lock(mutex_);
            results_[i] = PieceResult{};
            results_[i].done = true;
            released_ = i + 1;
        }
        wake_.notify_all();
    }

private:
    // The caller takes pieces in order and releases each before taking the next, so the window
    // starts at the first piece not yet released.
    bool Claimable() const { return claimed_ < pieces_.size() && claimed_ < released_ + window_; }
    void StopHelpers() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        for (os::TThread& t : helpers_) t.join();
    }

    void Work() {
        std::unique_ptr<PieceWorkspace> space;
        std::unique_lock lock(mutex_);
        while (true) {
            wake_.wait(lock, [&] { return stop_ || Claimable(); });
            if (stop_) return;
            const std::size_t k = claimed_++;
            lock.unlock();
            Make(k, space);
            lock.lock();
        }
    }
    // The workspaces go with the save, so a save leaves no buffers behind.
    void Make(std::size_t k, std::unique_ptr<PieceWorkspace>& space) {
        PieceResult result;
        try {
            if (!space) space = std::make_unique<PieceWorkspace>();
            const Piece& piece = pieces_[k];
            MakePiece(sheets_[piece.sheet], piece, *space, result, cancel_);
        } catch (...) {
            result.error = std::current_exception();
        }
        result.done = true;
        {
            std::lock_guard lock(mutex_);
            results_[k] = std::move(result);
        }
        done_.notify_all();
    }

    const std::vector<SheetPlan>& sheets_;
    const std::vector<Piece>& pieces_;
    std::vector<PieceResult> results_;
    const std::atomic<bool>* cancel_;
    const std::size_t window_;
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    std::size_t claimed_ = 0, released_ = 0;
    bool stop_ = false;
    std::unique_ptr<PieceWorkspace> callerSpace_;
    std::vector<os::TThread> helpers_;
};

// How many threads a save uses when the workbook does not say: one per processor the process may
// run on, at most eight (beyond that the writing of the file is what a save waits for).
int DefaultSaveThreads() {
    cpu_set_t set;
    CPU_ZERO(&set);
    const int cpus = ::sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
    return std::clamp(cpus, 1, 8);
}

// ---- the package ----------------------------------------------------------------------------

// The package's file as minizip writes it, sent to the disk a step at a time. Written at once, a
// workbook of tens of MiB sits in the file's cache until the kernel gets round to writing it, and
// a page of the cache, and the kernel's own records of it, are taken back only once on the disk:
// in a memory group they count against the limit, as much as the save gets ahead of the disk, and
// they stay charged to the group after the save. Here the writing of each step is started as soon
// as it is complete and waited for a step later, then its pages leave the cache: at most two steps
// are not yet on the disk, whatever the disk's speed, and what the file leaves in the cache is
// what minizip writes back into it (a part's header, a few pages).
class PacedFile {
public:
    static constexpr off64_t kStep = off64_t{2} << 20;

    // Opens `file` as minizip's stream; nullptr with errno when it cannot. Nothing may throw
    // through minizip's C frames, and a program the session starts must not inherit the file.
    static void* Open(void* /*opaque*/, const void* file, int /*mode*/) {
        FILE* f = std::fopen(static_cast<const char*>(file), "wbe");
        if (f == nullptr) return nullptr;
        auto* self = new (std::nothrow) PacedFile(f);
        if (self == nullptr) {
            std::fclose(f);
            errno = ENOMEM;
        }
        return self;
    }
    static uLong Read(void*, void*, void*, uLong) { return 0; }  // a package being written is not read
    static uLong Write(void*, void* stream, const void* buf, uLong size) {
        auto* self = static_cast<PacedFile*>(stream);
        const std::size_t n = std::fwrite(buf, 1, size, self->file_);
        self->at_ += static_cast<off64_t>(n);
        self->end_ = std::max(self->end_, self->at_);
        if (n == size && !self->Pace()) return 0;
        return static_cast<uLong>(n);
    }
    static ZPOS64_T Tell(void*, void* stream) {
        return static_cast<ZPOS64_T>(static_cast<PacedFile*>(stream)->at_);
    }
    static long Seek(void*, void* stream, ZPOS64_T offset, int origin) {
        auto* self = static_cast<PacedFile*>(stream);
        const int whence = origin == ZLIB_FILEFUNC_SEEK_CUR   ? SEEK_CUR
                           : origin == ZLIB_FILEFUNC_SEEK_END ? SEEK_END
                                                              : SEEK_SET;
        if (::fseeko64(self->file_, static_cast<off64_t>(offset), whence) != 0) return -1;
        self->at_ = ::ftello64(self->file_);
        return 0;
    }
    static int Close(void*, void* stream) {
        auto* self = static_cast<PacedFile*>(stream);
        const int rc = std::fclose(self->file_);
        delete self;
        return rc;
    }
    static int Error(void*, void* stream) { return std::ferror(static_cast<PacedFile*>(stream)->file_); }

    static zlib_filefunc64_def Functions() {
        zlib_filefunc64_def f{};
        f.zopen64_file = Open;
        f.zread_file = Read;
        f.zwrite_file = Write;
        f.ztell64_file = Tell;
        f.zseek64_file = Seek;
        f.zclose_file = Close;
        f.zerror_file = Error;
        return f;
    }

private:
    explicit PacedFile(FILE* file) : file_(file) {}

    // Starts the writing of each complete step and drops the one before once on the disk; false
    // when the disk reported a fault (the final sync would report it too, but a save that cannot
    // be written ends here). A file system that cannot do this is written as it comes.
    bool Pace() {
        while (paced_ && end_ - started_ >= kStep) {
            const int fd = ::fileno(file_);
            if (std::fflush(file_) != 0) return false;
            if (::sync_file_range(fd, started_, kStep, SYNC_FILE_RANGE_WRITE) != 0) return Unpaced();
            started_ += kStep;
            if (started_ - dropped_ > kStep) {
                if (::sync_file_range(fd, dropped_, kStep,
                                      SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE |
                                          SYNC_FILE_RANGE_WAIT_AFTER) != 0)
                    return Unpaced();
                ::posix_fadvise(fd, dropped_, kStep, POSIX_FADV_DONTNEED);
                dropped_ += kStep;
            }
        }
        return true;
    }
    bool Unpaced() {
        if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP && errno != ESPIPE) return false;
        paced_ = false;
        return true;
    }

    FILE* file_;
    off64_t at_ = 0;       // where the next byte goes
    off64_t end_ = 0;      // the end of the bytes written so far
    off64_t started_ = 0;  // the bytes before this are being written to the disk
    off64_t dropped_ = 0;  // the bytes before this are on the disk and out of the cache
    bool paced_ = true;
};

// The zip file being written; closed (and so finished) when it goes.
class ZipPackage {
public:
    explicit ZipPackage(const std::string& file, const std::string& fileName) : name_(fileName) {
        zlib_filefunc64_def paced = PacedFile::Functions();
        zip_ = zipOpen2_64(file.c_str(), APPEND_STATUS_CREATE, nullptr, &paced);
        if (zip_ == nullptr) throw EOleException("Cannot create the workbook '" + fileName + "'");
    }
    ~ZipPackage() {
        if (zip_ != nullptr) zipClose(zip_, nullptr);
    }
    ZipPackage(const ZipPackage&) = delete;
    ZipPackage& operator=(const ZipPackage&) = delete;

    // A part deflated here, whole.
    void Add(const char* name, const std::string& text) {
        const zip_fileinfo info = Info();
        Check(zipOpenNewFileInZip64(zip_, name, &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                    kSmallPartLevel, 0));
        Check(zipWriteInFileInZip(zip_, text.data(), static_cast<unsigned>(text.size())));
        Check(zipCloseFileInZip(zip_));
        const auto* bytes = reinterpret_cast<const Bytef*>(text.data());
        sums_.push_back(
            {name, text.size(),
             static_cast<std::uint32_t>(crc32(crc32(0, nullptr, 0), bytes, static_cast<uInt>(text.size())))});
    }
    // A part deflated by the caller, given in pieces; large ones carry the zip64 sizes.
    void BeginRaw(const char* name, bool large) {
        const zip_fileinfo info = Info();
        Check(zipOpenNewFileInZip2_64(zip_, name, &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                      kSmallPartLevel, 1, large ? 1 : 0));
        raw_ = name;
    }
    void WriteRaw(const std::vector<unsigned char>& bytes) {
        for (std::size_t at = 0; at < bytes.size();) {
            const auto n = static_cast<unsigned>(std::min<std::size_t>(bytes.size() - at, 1u << 30));
            Check(zipWriteInFileInZip(zip_, bytes.data() + at, n));
            at += n;
        }
    }
    void EndRaw(std::uint64_t size, uLong crc) {
        Check(zipCloseFileInZipRaw64(zip_, size, crc));
        sums_.push_back({raw_, size, static_cast<std::uint32_t>(crc)});
    }
    // The digest of the parts added so far (xlsx::PartsDigest), as a reader of the file finds it.
    std::string Digest() const { return xlsx::PartsDigest(sums_); }
    void Close() {
        const int rc = zipClose(zip_, nullptr);
        zip_ = nullptr;
        Check(rc);
    }

private:
    // Every part carries the same time (the zip format's earliest), so a workbook's bytes depend
    // on its content alone.
    static zip_fileinfo Info() {
        zip_fileinfo info{};
        info.tmz_date.tm_year = 1980;
        info.tmz_date.tm_mday = 1;
        return info;
    }
    void Check(int rc) const {
        if (rc != ZIP_OK) throw EOleException("Cannot save '" + name_ + "': " + std::strerror(errno));
    }
    zipFile zip_ = nullptr;
    std::string name_;
    std::string raw_;  // the part being given in pieces
    std::vector<xlsx::PartSum> sums_;
};

std::string Attribute(const std::string& text) {
    std::string out;
    AppendEscaped(out, text, true);
    return out;
}

std::string ContentTypes(std::size_t sheets, bool custom) {
    std::string x = xlsx::kXmlDeclaration;
    x +=
        R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
        R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
        R"(<Default Extension="xml" ContentType="application/xml"/>)"
        R"(<Override PartName="/docProps/app.xml" ContentType="application/vnd.openxmlformats-officedocument.extended-properties+xml"/>)"
        R"(<Override PartName="/docProps/core.xml" ContentType="application/vnd.openxmlformats-package.core-properties+xml"/>)";
    if (custom)
        x +=
            R"(<Override PartName="/docProps/custom.xml" ContentType="application/vnd.openxmlformats-officedocument.custom-properties+xml"/>)";
    x +=
        R"(<Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>)"
        R"(<Override PartName="/xl/theme/theme1.xml" ContentType="application/vnd.openxmlformats-officedocument.theme+xml"/>)"
        R"(<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>)";
    for (std::size_t i = 1; i <= sheets; ++i)
        x +=
            R"(<Override PartName="/xl/worksheets/sheet)" + std::to_string(i) +
            R"(.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>)";
    return x + "</Types>";
}

std::string PackageRelationships(bool custom) {
    return std::string(xlsx::kXmlDeclaration) +
           R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
           R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>)"
           R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties" Target="docProps/core.xml"/>)"
           R"(<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/extended-properties" Target="docProps/app.xml"/>)" +
           (custom
                ? R"(<Relationship Id="rId4" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/custom-properties" Target="docProps/custom.xml"/>)"
                : "") +
           R"(</Relationships>)";
}

std::string WorkbookRelationships(std::size_t sheets) {
    std::string x = xlsx::kXmlDeclaration;
    x += R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)";
    const auto rel = [&](std::size_t id, const char* type, const std::string& target) {
        x += R"(<Relationship Id="rId)" + std::to_string(id) +
             R"(" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/)" + type +
             R"(" Target=")" + target + R"("/>)";
    };
    for (std::size_t i = 1; i <= sheets; ++i)
        rel(i, "worksheet", "worksheets/sheet" + std::to_string(i) + ".xml");
    rel(sheets + 1, "theme", "theme/theme1.xml");
    rel(sheets + 2, "styles", "styles.xml");
    return x + "</Relationships>";
}

std::string WorkbookPart(const std::vector<SheetPlan>& sheets, int activeIndex) {
    std::string x = xlsx::kXmlDeclaration;
    x += R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
         R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
         R"(<fileVersion appName="xl" lastEdited="4" lowestEdited="4" rupBuild="4505"/>)"
         R"(<workbookPr defaultThemeVersion="124226"/><bookViews>)"
         R"(<workbookView xWindow="240" yWindow="15" windowWidth="16095" windowHeight="9660")";
    if (activeIndex > 1) x += R"( activeTab=")" + std::to_string(activeIndex - 1) + R"(")";
    x += "/></bookViews><sheets>";
    for (std::size_t i = 1; i <= sheets.size(); ++i)
        x += R"(<sheet name=")" + Attribute(sheets[i - 1].name) + R"(" sheetId=")" + std::to_string(i) +
             R"(" r:id="rId)" + std::to_string(i) + R"("/>)";
    return x + R"(</sheets><calcPr calcId="124519" fullCalcOnLoad="1"/></workbook>)";
}

// The document's properties carry no time of writing: the same workbook gives the same bytes.
std::string CoreProperties() {
    return std::string(xlsx::kXmlDeclaration) +
           R"(<cp:coreProperties xmlns:cp="http://schemas.openxmlformats.org/package/2006/metadata/core-properties" )"
           R"(xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:dcterms="http://purl.org/dc/terms/" )"
           R"(xmlns:dcmitype="http://purl.org/dc/dcmitype/" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">)"
           R"(<dc:creator></dc:creator><cp:lastModifiedBy></cp:lastModifiedBy></cp:coreProperties>)";
}

std::string AppProperties(const std::vector<SheetPlan>& sheets) {
    const std::string n = std::to_string(sheets.size());
    std::string x = xlsx::kXmlDeclaration;
    x +=
        R"(<Properties xmlns="http://schemas.openxmlformats.org/officeDocument/2006/extended-properties" )"
        R"(xmlns:vt="http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes">)"
        R"(<Application>Microsoft Excel</Application><DocSecurity>0</DocSecurity><ScaleCrop>false</ScaleCrop>)"
        R"(<HeadingPairs><vt:vector size="2" baseType="variant"><vt:variant><vt:lpstr>Worksheets</vt:lpstr>)"
        R"(</vt:variant><vt:variant><vt:i4>)" +
        n + R"(</vt:i4></vt:variant></vt:vector></HeadingPairs><TitlesOfParts><vt:vector size=")" + n +
        R"(" baseType="lpstr">)";
    for (const SheetPlan& s : sheets) {
        x += "<vt:lpstr>";
        AppendEscaped(x, s.name, false);
        x += "</vt:lpstr>";
    }
    return x + R"(</vt:vector></TitlesOfParts><Company></Company><LinksUpToDate>false</LinksUpToDate>)"
               R"(<SharedDoc>false</SharedDoc><HyperlinksChanged>false</HyperlinksChanged>)"
               R"(<AppVersion>12.0000</AppVersion></Properties>)";
}

// Texts by name, each under the property set the spreadsheet program gives user-defined
// properties, numbered from 2 as it numbers them.
std::string CustomProperties(const std::map<std::string, std::string>& properties) {
    std::string x = xlsx::kXmlDeclaration;
    x += R"(<Properties xmlns="http://schemas.openxmlformats.org/officeDocument/2006/custom-properties" )"
         R"(xmlns:vt="http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes">)";
    int pid = 2;
    for (const auto& [name, value] : properties) {
        x += R"(<property fmtid="{D5CDD505-2E9C-101B-9397-08002B2CF9AE}" pid=")" + std::to_string(pid++) +
             R"(" name=")" + Attribute(rtl::XmlSafeUtf8(name)) + R"("><vt:lpwstr>)";
        AppendEscaped(x, rtl::XmlSafeUtf8(value), false);
        x += "</vt:lpwstr></property>";
    }
    return x + "</Properties>";
}

// Writes the whole package into `file`; the digest property (when named) gets its prefix and the
// digest of the other parts, which are all written before the custom properties' part.
void WritePackage(const std::string& file, std::vector<SheetPlan>& sheets, int activeIndex,
                  std::map<std::string, std::string> properties,
                  const std::pair<std::string, std::string>& digestProperty, int threads,
                  const std::atomic<bool>* cancel, const std::string& fileName,
                  const std::function<void()>& writingPause) {
    std::vector<Piece> pieces;
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        if (Cancelled(cancel)) SaveCancelled(fileName);
        PlanSheet(sheets[i], i, pieces);
    }
    ZipPackage zip(file, fileName);
    const bool custom = !properties.empty();
    zip.Add("[Content_Types].xml", ContentTypes(sheets.size(), custom));
    zip.Add("_rels/.rels", PackageRelationships(custom));
    zip.Add("xl/_rels/workbook.xml.rels", WorkbookRelationships(sheets.size()));
    {
        PieceMaker maker(sheets, pieces, std::max(1, std::min(threads, static_cast<int>(pieces.size()))),
                         cancel);
        uLong crc = crc32(0, nullptr, 0);
        std::uint64_t size = 0;
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            const Piece& piece = pieces[i];
            PieceResult& made = maker.Take(i);
            if (Cancelled(cancel)) SaveCancelled(fileName);
            if (piece.first) {
                const std::string part = "xl/worksheets/sheet" + std::to_string(piece.sheet + 1) + ".xml";
                zip.BeginRaw(part.c_str(), sheets[piece.sheet].xmlBound >= 0xFFFFFFFFull);
                crc = crc32(0, nullptr, 0);
                size = 0;
            }
            zip.WriteRaw(made.bytes);
            crc = crc32_combine(crc, made.crc, static_cast<z_off_t>(made.size));
            size += made.size;
            maker.Release(i);
            if (i == 0 && writingPause) writingPause();
            if (piece.last) zip.EndRaw(size, crc);
        }
    }
    zip.Add("xl/workbook.xml", WorkbookPart(sheets, activeIndex));
    zip.Add("xl/theme/theme1.xml", std::string(xlsx::kXmlDeclaration) + xlsx::kTheme);
    zip.Add("xl/styles.xml", std::string(xlsx::kXmlDeclaration) + xlsx::kStyles);
    zip.Add("docProps/core.xml", CoreProperties());
    zip.Add("docProps/app.xml", AppProperties(sheets));
    if (!digestProperty.first.empty())
        properties[digestProperty.first] = digestProperty.second + zip.Digest();
    if (custom) zip.Add(xlsx::kCustomPropertiesPart, CustomProperties(properties));
    zip.Close();
}

// Whether the open file is still the one the name stands for (the name was not removed or reused
// meanwhile).
bool NameStillOpens(int fd, const std::string& name) {
    struct stat byFd {};
    struct stat byName {};
    return ::fstat(fd, &byFd) == 0 && ::lstat(name.c_str(), &byName) == 0 && byFd.st_dev == byName.st_dev &&
           byFd.st_ino == byName.st_ino;
}

// A save's temporary name is ".<name>" (the workbook's name), this mark and six letters or digits
// of mkstemp's: a name no one gives a file of their own (a backup ".farm.xlsx.backup", notes, a
// simulation file), so the clean-up of abandoned temporaries, which goes by the name, never takes
// a user's file for one.
constexpr std::string_view kTemporaryMark = ".zeltobatch-save-";
constexpr std::size_t kTemporaryRandom = 6;  // as many as mkstemp fills

// The start of a save's temporary name, before its random characters. A name near the longest
// the folder holds is cut (at a character's start) so that the temporary name fits wherever the
// workbook's own does; names alike in that much share the start, which only lets one workbook's
// save clear another's abandoned file.
std::string TemporaryPrefix(const fs::path& folder, const std::string& targetName) {
    constexpr std::size_t kAdded = 1 + kTemporaryMark.size() + kTemporaryRandom;
    // A limit that leaves no room for the workbook's name is not trusted.
    const long longest = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    const std::size_t room =
        (longest > static_cast<long>(kAdded) ? static_cast<std::size_t>(longest) : 255) - kAdded;
    std::size_t keep = std::min(targetName.size(), room);
    while (keep > 0 && keep < targetName.size() &&
           (static_cast<unsigned char>(targetName[keep]) & 0xC0) == 0x80)
        --keep;
    return "." + targetName.substr(0, keep) + std::string(kTemporaryMark);
}

// Whether the name is exactly that of a temporary of a save with this prefix.
bool IsTemporaryName(const std::string& name, const std::string& prefix) {
    if (name.size() != prefix.size() + kTemporaryRandom || name.compare(0, prefix.size(), prefix) != 0)
        return false;
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    });
}

// A save writes its temporary beside the target and holds it locked until the rename. One that
// no one holds was left by a save that was killed; the next save of that workbook removes it, so
// a batch interrupted again and again does not fill the folder. Files of other workbooks, a save
// still running in another process, other users' files and every file not named exactly as a
// temporary are left alone.
void RemoveAbandonedTemporaries(const fs::path& folder, const std::string& targetName) {
    const std::string prefix = TemporaryPrefix(folder, targetName);
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!IsTemporaryName(name, prefix)) continue;
        std::error_code typeEc;
        if (!it->is_regular_file(typeEc) || it->is_symlink(typeEc)) continue;
        const std::string path = it->path().string();
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0) continue;
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0 && NameStillOpens(fd, path))
            ::unlink(path.c_str());
        ::close(fd);
    }
}

// The temporary file of one save, locked while it lives so that other saves leave it alone.
class LockedTemporary {
public:
    LockedTemporary(const fs::path& folder, const fs::path& target) {
        const std::string pattern = (folder / (TemporaryPrefix(folder, target.filename().string()) +
                                               std::string(kTemporaryRandom, 'X')))
                                        .string();
        // Another save's clean-up may take the file in the moment between its creation and the
        // lock; then a new one is made.
        for (int attempt = 0; attempt < 10 && fd_ < 0; ++attempt) {
            std::vector<char> buf(pattern.begin(), pattern.end());
            buf.push_back('\0');
            const int fd = ::mkstemp(buf.data());
            if (fd < 0)
                throw EOleException("Cannot write '" + target.string() + "': " + std::strerror(errno));
            if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && NameStillOpens(fd, buf.data())) {
                fd_ = fd;
                name_ = buf.data();
            } else {
                ::close(fd);
            }
        }
        if (fd_ < 0) throw EOleException("Cannot write '" + target.string() + "': no temporary file");
    }
    ~LockedTemporary() {
        if (!kept_) {
            std::error_code ec;
            fs::remove(name_, ec);
        }
        ::close(fd_);
    }
    LockedTemporary(const LockedTemporary&) = delete;
    LockedTemporary& operator=(const LockedTemporary&) = delete;

    const std::string& Name() const { return name_; }
    // The package's bytes reach the disk before the rename puts the file in place: otherwise a
    // power cut soon after the save can leave the workbook's name on an empty or partial file.
    void Sync(const std::string& target) const {
        if (::fsync(fd_) != 0) throw EOleException("Cannot save '" + target + "': " + std::strerror(errno));
    }
    // mkstemp makes the file private; the workbook takes the permissions of the one it replaces (a
    // private one stays private), and a new one is as readable as the user's other files.
    void TakeModeOf(const std::string& target) const {
        struct stat st {};
        mode_t mode = 0;
        if (::lstat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
            mode = st.st_mode & 0777;
        } else {
            const mode_t mask = ::umask(0);
            ::umask(mask);
            mode = 0666 & ~mask;
        }
        if (::fchmod(fd_, mode) != 0)
            throw EOleException("Cannot save '" + target + "': " + std::strerror(errno));
    }
    // Once the workbook is on the disk its pages leave the file's cache (PacedFile tells why):
    // nothing of it stays charged to a memory group for the next file to find used.
    void DropCache() const { ::posix_fadvise(fd_, 0, 0, POSIX_FADV_DONTNEED); }
    // The file was renamed to the target: nothing to remove.
    void Keep() { kept_ = true; }

private:
    int fd_ = -1;
    std::string name_;
    bool kept_ = false;
};

// Refuses the save when the check gives a reason to keep the file the name names.
void Refuse(const Workbook::ReplaceCheck& mayReplace, const std::string& target) {
    if (std::string why = mayReplace(target); !why.empty()) throw EOleException(why);
}

// Puts the finished temporary file in the target's place. Unchecked, whatever has the name is
// replaced. Checked, a file that has the name goes only when the check lets it, and where none
// has it the rename makes sure none has appeared meanwhile (another process's save or a user's
// copy); one that has is checked as any other.
void PutInPlace(const std::string& temporary, const std::string& target, const std::string& fileName,
                const Workbook::ReplaceCheck& mayReplace) {
    const auto failed = [&] {
        const int error = errno;
        throw EOleException("Cannot save '" + fileName + "': the file cannot be replaced (" +
                            std::strerror(error) + ")");
    };
    if (!mayReplace) {
        if (::rename(temporary.c_str(), target.c_str()) != 0) failed();
        return;
    }
    // A name taken and freed again and again by another process is not waited for forever.
    for (int attempt = 0; attempt < 8; ++attempt) {
        struct stat st {};
        if (::lstat(target.c_str(), &st) != 0 && errno == ENOENT) {
            if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
                return;
            if (errno == EEXIST) continue;
            // A file system without the no-replace rename: the name was free a moment ago.
            if (errno != EINVAL && errno != ENOSYS) failed();
        } else {
            Refuse(mayReplace, target);
        }
        if (::rename(temporary.c_str(), target.c_str()) != 0) failed();
        return;
    }
    failed();
}

// The rename itself is an entry of the folder: syncing the folder makes the new name last. The
// workbook is complete under its name whatever this gives, so a folder that cannot be synced (some
// file systems refuse it) does not fail the save.
void SyncFolder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

std::uint64_t SavePlanBytes(std::uint64_t spannedCells, std::uint64_t sheets, std::uint64_t sheetBlocks,
                            std::uint64_t blocks) {
    // Each piece but a sheet's last spans kPieceCells cells or more. A piece keeps the blocks its
    // first row crosses (a vector of its own: the allocator's header and rounding, and its least
    // block of 32 bytes, besides) and has a result; the plan's vectors grow by doubling, the old
    // one held while the new is filled. A sheet's name (31 characters at most) may be a block.
    constexpr std::uint64_t kVectorBytes = 32, kNameBytes = 48;
    const std::uint64_t pieces = spannedCells / kPieceCells + sheets;
    const std::uint64_t perPiece =
        3 * sizeof(Piece) + sizeof(PieceResult) + kVectorBytes + sheetBlocks * sizeof(const CellBlock*);
    return pieces * perPiece + 3 * blocks * sizeof(const CellBlock*) +
           sheets * (3 * sizeof(SheetPlan) + kNameBytes);
}

void Workbook::SaveAs(const std::string& fileName, const std::atomic<bool>* cancel,
                      const ReplaceCheck& mayReplace) {
    if (Closed()) throw EOleException("The workbook is closed");
    fs::path target = fileName;
    fs::path folder = target.parent_path();
    if (folder.empty()) folder = ".";
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) throw EOleException("The folder of '" + fileName + "' does not exist");
    if (Cancelled(cancel)) SaveCancelled(fileName);
    // A file that must stay is told before the workbook is written, not after.
    if (struct stat st{}; mayReplace && ::lstat(fileName.c_str(), &st) == 0) Refuse(mayReplace, fileName);
    RemoveAbandonedTemporaries(folder, target.filename().string());
    // A temporary name in the same folder, so the final rename replaces the target in one step.
    LockedTemporary temporary(folder, target);

    std::vector<SheetPlan> sheets;
    for (int i = 1; i <= WorksheetCount(); ++i) {
        SheetPlan plan;
        plan.store = &Worksheets(i).Store();
        plan.name = rtl::XmlSafeUtf8(Worksheets(i).Name());
        plan.active = i == ActiveSheetIndex();
        sheets.push_back(std::move(plan));
    }
    WritePackage(temporary.Name(), sheets, ActiveSheetIndex(), customProperties_, digestProperty_,
                 saveThreads_ > 0 ? saveThreads_ : DefaultSaveThreads(), cancel, fileName, writingPause_);
    // A cancel that came while the package was closed still keeps the old workbook.
    if (Cancelled(cancel)) SaveCancelled(fileName);
    temporary.TakeModeOf(fileName);
    temporary.Sync(fileName);
    PutInPlace(temporary.Name(), target.string(), fileName, mayReplace);
    temporary.Keep();
    SyncFolder(folder);
    temporary.DropCache();
    fullName_ = fileName;
    saved_ = true;
}

}  // namespace office
