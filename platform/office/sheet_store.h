#pragma once
// How a worksheet keeps its cells: the blocks as they were written, compactly, in write order.
// Saving streams them row by row; reading builds a row index on demand.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/office/workbook.h"
#include "platform/os/memory.h"

namespace office {

enum class CellKind : uint8_t { Empty, Text, Number, SmallInt, Date, Bool, Error };

struct CellValue {
    double num = 0;
    uint32_t str = 0;  // index into the sheet's string pool for Text and Error
    CellKind kind = CellKind::Empty;
};

struct CellBlock {
    int row0 = 0, col0 = 0, rows = 0, cols = 0;
    uint64_t seq = 0;  // later blocks win where they overlap earlier ones
    std::vector<CellValue, os::WholePagesAllocator<CellValue>> cells;  // filled whole when made
};

struct SheetStore {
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

    // Row index for reads, rebuilt after writes.
    const std::map<int, std::map<int, CellValue>>& Index() const;

private:
    mutable std::map<int, std::map<int, CellValue>> index_;
    mutable bool indexValid_ = false;
};

}  // namespace office
