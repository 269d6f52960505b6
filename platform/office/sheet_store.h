#pragma once
// How a worksheet keeps its cells: the blocks as they were written, compactly, in write order.
// Saving streams them row by row; reading builds a row index on demand.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/office/workbook.h"
#include "platform/os/memory.h"
#include "xml/read_cancel.h"

namespace office {

enum class CellKind : uint8_t { Empty, Text, Number, SmallInt, Date, Bool, Error };

struct CellValue {
    double num = 0;
    uint32_t str = 0;  // index into the sheet's string pool for Text and Error
    CellKind kind = CellKind::Empty;
};

// Storage for the cell blocks of one workbook's sheets. Blocks are never dropped before their
// workbook, so they are carved one after another from large zero mappings shared by all the
// sheets; everything goes with the arena. Every cell a block keeps is written as soon as it is
// carved, so each block's pages are committed in one call before it is filled rather than a
// fault at a time. The mappings stay on small pages: huge ones made the last page's rest part of
// the peak and, on a machine short of free huge pages, had the kernel compact memory first,
// without filling results sheets any faster in our measurements.
class CellArena {
public:
    // `count` empty cells, valid as long as the arena, to be written at once: a large run's
    // pages are committed in one call rather than a fault at a time.
    CellValue* Allocate(std::size_t count);

private:
    std::vector<os::ZeroPages> chunks_;
    std::size_t used_ = 0;  // bytes given out of the last chunk
};

inline constexpr CellValue kEmptyCell{};

// A range written in one go. Only the cells of the array it was given are kept: a results
// block's range is a row and a column wider than its array, and what lies past the array is
// empty, so keeping it would double the memory a sheet of one-column blocks fills.
struct CellBlock {
    int row0 = 0, col0 = 0, rows = 0, cols = 0;  // the range
    int givenRows = 0, givenCols = 0;            // the cells kept, from the range's first cell
    uint64_t seq = 0;                            // later blocks win where they overlap earlier ones
    CellValue* cells = nullptr;                  // givenRows × givenCols, row by row, in the arena

    // The cell at (r, c) of the range (0 <= r < rows, 0 <= c < cols).
    const CellValue& At(int r, int c) const {
        return r < givenRows && c < givenCols
                   ? cells[static_cast<std::size_t>(r) * static_cast<std::size_t>(givenCols) +
                           static_cast<std::size_t>(c)]
                   : kEmptyCell;
    }
};

struct SheetStore {
    // A store of its own, or one of a workbook's sheets sharing the workbook's arena.
    explicit SheetStore(std::shared_ptr<CellArena> arena = std::make_shared<CellArena>())
        : arena_(std::move(arena)) {}

    std::vector<CellBlock> blocks;
    std::vector<std::string> strings;
    std::map<int, double> columnWidths;
    uint64_t nextSeq = 0;

    CellValue Encode(const Variant& v);
    Variant Decode(const CellValue& c) const;
    void AddBlock(int row0, int col0, const VariantArray& values, int rows, int cols);
    // The cell at (row, column) after every write; Empty when none.
    CellValue Lookup(int row, int column) const;
    bool Bounds(int& firstRow, int& firstCol, int& lastRow, int& lastCol) const;

    // Row index for reads, rebuilt after writes. A sheet of millions of cells takes a second or
    // more: a read's cancel ends it with xml::EReadCancelled, the index left unbuilt.
    const std::map<int, std::map<int, CellValue>>& Index() const;
    const std::shared_ptr<CellArena>& Arena() const { return arena_; }

    // The cancel of the read that filled the store (ReadBounds): looked at, after its poll, once
    // every kCancelEvery steps of a loop over the sheet's cells. No request and no poll for none.
    void SetReadCancel(const std::atomic<bool>* request, std::function<void()> poll) {
        cancelRequest_ = request;
        cancelPoll_ = std::move(poll);
    }
    // Counts one step of such a loop; throws xml::EReadCancelled when it is a step to look and
    // the cancel is set.
    void CancelStep(std::uint32_t& steps) const {
        if ((++steps & (kCancelEvery - 1)) == 0) xml::CheckReadCancel(cancelRequest_, cancelPoll_);
    }
    // A few milliseconds of indexing: a map insertion is the dearest step, far dearer than a look.
    static constexpr std::uint32_t kCancelEvery = 1u << 13;

private:
    std::shared_ptr<CellArena> arena_;
    const std::atomic<bool>* cancelRequest_ = nullptr;
    std::function<void()> cancelPoll_;
    mutable std::map<int, std::map<int, CellValue>> index_;
    mutable bool indexValid_ = false;
};

}  // namespace office
