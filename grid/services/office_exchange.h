#pragma once
// What the workbook exchange reads from a used range's address, on its own for tests.
#include <QString>

namespace grid {

struct TUsedRangeBounds {
    int FirstCol = 1, FirstRow = 1, LastCol = 1, LastRow = 1;
    bool operator==(const TUsedRangeBounds&) const = default;
};

// The absolute A1 address of a used range: "$B$3:$D$4", "$C$7", or "$1:$5" for whole rows
// (columns 1 to 256). Columns take every letter of the reference, up to XFD; a row, or a
// column, that does not read gives -1.
TUsedRangeBounds ParseUsedRangeAddress(const QString& address);

}  // namespace grid
