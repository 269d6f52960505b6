// Fuzz target of data dropped on a grid. The flag byte chooses which format the rest of the bytes
// arrive in (the cell block, the dragged column, rich text, text, a URL or file list); the drop
// unit reads it and a grid takes what it reads. A lying length reads as no block, a short column
// as -1; nothing crashes or hangs.
#include <cstdint>

#include "grid/services/ole_drag_drop.h"
#include "grid_file_fuzz.h"
#include "platform/ui/clipboard.h"

namespace {

using gridfilefuzz::Check;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A dragged block of a few thousand cells is tens of kilobytes; a whole sheet's, megabytes.
    if (size < 1 || size > (1 << 20)) return 0;
    gridfilefuzz::StartQt("grid_drop_data_fuzz");
    const std::uint8_t flags = data[0];
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    QMimeData mime;
    switch (flags % 5) {
        case 0: mime.setData(ui::FormatMimeType(grid::CF_CELLBLOCK()), bytes); break;
        case 1: mime.setData(ui::FormatMimeType(grid::CF_GRIDCOLUMN()), bytes); break;
        case 2: mime.setData(ui::FormatMimeType(grid::CF_RTF()), bytes); break;
        case 3: mime.setData(QStringLiteral("text/plain"), bytes); break;
        default: mime.setData(QStringLiteral("text/uri-list"), bytes); break;
    }
    const grid::TEnumFormats f(mime);
    if (f.HasCol()) Check(bytes.size() >= 4 || f.Col() == -1);
    (void)f.RTF();
    (void)f.Files();
    (void)f.URL();
    if (auto ms = f.Stream()) {
        Check(ms->Size() <= bytes.size() - 8);
        grid::ZOzeVuzuroVize g(nullptr);
        g.SetColCount(3);
        g.SetRowCount(3);
        try {
            g.LoadAtPointFromBinStream({1, 1}, *ms);
        } catch (const rtl::Exception&) {
        }
    }
    if (f.HasText()) {
        grid::ZOzeVuzuroVize g(nullptr);
        g.SetColCount(3);
        g.SetRowCount(3);
        g.SetOptions(g.Options() | ui::goEditing);
        g.Navigation().AllowClipboardRowGrow = false;
        g.Navigation().AllowClipboardColGrow = false;
        int rows = 0, cols = 0;
        g.TextToCells(0, 0, rows, cols, f.Text());
        Check(g.ColCount() == 3 && g.RowCount() == 3);
    }
    return 0;
}
