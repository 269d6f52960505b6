// Fuzz target of the grid's private clipboard block. The bytes after the flag byte are put on the
// clipboard as the cell block and pasted at a point the flag chooses, with the grid allowed to
// grow (and, by the flag, in insert mode). A block whose header the reader refuses must leave the
// grid as it was; no block may make the grid larger than its counts say, or than a grid holds.
#include <algorithm>
#include <cstdint>

#include "grid/core/navigation_settings.h"
#include "grid/services/cell_stream.h"
#include "grid_file_fuzz.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/messages.h"

namespace {

using gridfilefuzz::Check;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A copied block of a few thousand cells is tens of kilobytes; a whole sheet's, megabytes.
    if (size < 1 || size > (1 << 20)) return 0;
    gridfilefuzz::StartQt("grid_clipboard_block_fuzz");
    // Bounds that inputs of this size reach, so that their refusals are fuzzed too.
    grid::CellStreamBounds() = {.RecordItems = 64, .StreamItems = 1024, .ListDepth = 4, .RecordEntries = 64};
    const std::uint8_t flags = data[0];
    const QByteArray block(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    const std::uint32_t format = ui::RegisterClipboardFormat(QStringLiteral("ZOzeVuzuroVize Cells"));
    ui::Clipboard().Clear();
    ui::Clipboard().SetFormat(format, block);

    grid::TGridStreamHeader header;
    bool headerGood = true;
    try {
        header = grid::ReadGridStreamHeader(block);
    } catch (const rtl::Exception&) {
        headerGood = false;
    }

    grid::ZOzeVuzuroVize g(nullptr);
    g.SetColCount(3);
    g.SetRowCount(3);
    g.SetCells(2, 2, QStringLiteral("kept"));
    g.SetOptions(g.Options() | ui::goEditing);
    g.Navigation().AllowFmtClipboard = true;
    if (flags & 16) g.Navigation().ClipboardPasteAction = grid::paInsert;
    const int col = flags & 3, row = (flags >> 2) & 3;
    int rows = 0, cols = 0;
    try {
        g.PasteFromClipboardCore(col, row, rows, cols);
    } catch (const rtl::Exception&) {
        if (!headerGood)
            Check(g.ColCount() == 3 && g.RowCount() == 3 && g.Cells(2, 2) == QStringLiteral("kept"));
    }
    if (headerGood) {
        const std::int64_t blockCols = header.ColCount, blockRows = header.RowCount;
        Check(g.ColCount() <= std::max<std::int64_t>(3, col + blockCols));
        Check(g.RowCount() <= std::max<std::int64_t>(3, row + blockRows) + ((flags & 16) ? blockRows : 0));
        Check(grid::FitsGrid(g.ColCount(), g.RowCount()));
    }
    return 0;
}
