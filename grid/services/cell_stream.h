#pragma once
// The grid's binary cell stream: records in the component-streaming layout ("TPF0", class name,
// typed property entries). The grid's own SaveRectToBinStream / LoadAtPointFromBinStream write
// and read it; the clipboard and drag and drop carry the same bytes. What is here is the part
// the clipboard and drop code need before they hand a stream to the grid.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <set>
#include <vector>

namespace rtl {
class TStream;
}
namespace ui {
struct TPoint;
struct TRect;
struct TGridRect;
}  // namespace ui

namespace grid {

class ZOzeVuzuroVize;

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

// A block of cells for the clipboard or a drag: never a whole grid, also when it holds every cell
// (only a saved grid replaces the grid it is loaded into). The rectangle's cells (real columns) as
// they stand; or the cells of the real columns and rows listed, recorded as one block numbered on
// from numberedFrom, the width of its i-th column from colWidth.
void SaveCellBlockToBinStream(ZOzeVuzuroVize& grid, const ui::TRect& rect, rtl::TStream& stream);
void SaveCellBlockToBinStream(ZOzeVuzuroVize& grid, const std::vector<int>& cols,
                              const std::vector<int>& rows, ui::TPoint numberedFrom,
                              const std::function<int(int)>& colWidth, rtl::TStream& stream);

// Whether the merged block of (c, r) (real column) is written whole with the cells of the real
// columns and rows listed: its base and every shown column and row of it are. A hidden column
// inside it cuts nothing: the block is written over the columns it shows, and the cells of the
// hidden column keep their own texts where they are.
bool BlockWrittenWhole(ZOzeVuzuroVize& grid, const std::set<int>& cols, const std::set<int>& rows, int c,
                       int r);

// A dropped block: never a whole grid, whatever its header says; its columns count over the shown
// ones from point (atRecordedCol: from the shown column recorded with its first cell) as dropped
// text's fields do. With counts (a drop), a cell the grid does not take (TakesBlockCell) is left
// out with what it carries, and counts learns how many cells were written and how many left out. Answers
// the shown rectangle its cells took ({-1, -1, -1, -1} for none).
// Whether a dropped or pasted cell of a block may write value into (realCol, row) as dropped text
// would: the grid takes text, the cell is editable (or AllowClipboardAlways), a check box only its
// state. A cell of the row header (rowHeader) takes the dragged rows' own header, editable or not.
bool TakesBlockCell(ZOzeVuzuroVize& grid, int realCol, int row, const QString& value, bool rowHeader = false);
// A plain check box: it holds a state, which its text does not carry.
bool IsPlainCheckBox(ZOzeVuzuroVize& g, int realCol, int row);
struct TBlockCellCounts {
    int Written = 0, Left = 0;
};
// Writes a text that a drop or a pasted cell block brings into a cell (real column), with its change
// registered in the grid's undo store. Written where a merged block's base row hides, into the cell
// that stands in for the base, it is the user's text as a typed one is: the block is cut there in
// one undo step with the text (CutForTypedText), so the text shows once the row does.
void WriteDroppedText(ZOzeVuzuroVize& grid, int realCol, int row, const QString& text);
// With rowHeaderCols >= 0 the block is whole rows of a grid with that many fixed columns, recorded
// from column 0: its row header lands in this grid's row header (a header column this grid lacks
// is left out), its other columns from this grid's first normal column.
ui::TGridRect LoadCellBlockFromBinStream(ZOzeVuzuroVize& grid, ui::TPoint point, rtl::TStream& stream,
                                         bool atRecordedCol, TBlockCellCounts* counts = nullptr,
                                         int rowHeaderCols = -1);

// What a cell stream may ask its reader to hold, each refused with an rtl::EReadError naming its
// bound: the list items and set members of one record (counted across nested lists) and of the
// whole stream, how deep lists nest, and the properties of one record. A cell's radio captions or
// image indexes are one list, far shorter in any grid we write; a carrier has a few dozen
// properties. The clipboard, drops and files read through the same reader. A fuzz target lowers
// them so that inputs of its size reach the refusals.
struct TCellStreamBounds {
    std::int64_t RecordItems = 65536;
    std::int64_t StreamItems = std::int64_t{1} << 22;
    int ListDepth = 8;
    int RecordEntries = 256;
};
TCellStreamBounds& CellStreamBounds();

// The fewest bytes one cell record can take; counts are checked against it.
inline constexpr int kMinCellRecordBytes = 40;

}  // namespace grid
