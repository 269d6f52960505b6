#pragma once
// The grid's binary cell stream: records in the component-streaming layout ("TPF0", class name,
// typed property entries). The grid's own SaveRectToBinStream / LoadAtPointFromBinStream write
// and read it; the clipboard and drag and drop carry the same bytes. What is here is the part
// the clipboard and drop code need before they hand a stream to the grid.
#include <QByteArray>
#include <QString>
#include <cstdint>

namespace rtl {
class TStream;
}

namespace grid {

// The first record of every cell stream.
struct TGridStreamHeader {
    int ColCount = 0;
    int RowCount = 0;
    QString ColWidths;
    QString RowHeights;
    bool FullGrid = false;
    int ID = 0;
};

// Reads and checks the header record at the stream's position (the position moves past it).
// Raises rtl::EReadError for a damaged record or counts the bytes after it cannot hold (every
// cell of the rectangle has a record), and, for a full-grid header, width and height lists
// shorter than the counts or holding a non-number.
TGridStreamHeader ReadGridStreamHeader(rtl::TStream& stream);
TGridStreamHeader ReadGridStreamHeader(const QByteArray& bytes);

// The fewest bytes one cell record can take; counts are checked against it.
inline constexpr int kMinCellRecordBytes = 40;

}  // namespace grid
