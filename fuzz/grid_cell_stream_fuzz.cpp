// Fuzz target of the grid's binary cell stream. The bytes after the flag byte are loaded at a
// point the flag chooses. A header the reader refuses must leave the grid as it was; a damaged
// record later may raise, keeping what came before. What loaded is written again and must load
// into a second grid with the same texts.
#include <cstdint>

#include "grid/services/cell_stream.h"
#include "grid_file_fuzz.h"
#include "platform/rtl/streams.h"

namespace {

using grid::ZOzeVuzuroVize;
using gridfilefuzz::Check;

void Mark(ZOzeVuzuroVize& g) {
    g.SetColCount(3);
    g.SetRowCount(3);
    g.SetCells(2, 2, QStringLiteral("kept"));
}

bool Unchanged(ZOzeVuzuroVize& g) {
    return g.ColCount() == 3 && g.RowCount() == 3 && g.Cells(2, 2) == QStringLiteral("kept");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1 || size > 16384) return 0;
    gridfilefuzz::StartQt("grid_cell_stream_fuzz");
    // Bounds that inputs of this size reach, so that their refusals are fuzzed too.
    grid::CellStreamBounds() = {.RecordItems = 64, .StreamItems = 1024, .ListDepth = 4, .RecordEntries = 64};
    const std::uint8_t flags = data[0];
    const std::vector<std::uint8_t> bytes(data + 1, data + size);
    const QByteArray block(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));

    bool headerGood = true;
    try {
        grid::ReadGridStreamHeader(block);
    } catch (const rtl::Exception&) {
        headerGood = false;
    }

    ZOzeVuzuroVize a(nullptr);
    Mark(a);
    rtl::TMemoryStream in(bytes);
    bool loaded = true;
    try {
        a.LoadAtPointFromBinStream({flags & 3, (flags >> 2) & 3}, in);
    } catch (const rtl::Exception&) {
        loaded = false;
        if (!headerGood) Check(Unchanged(a));
    }
    Check(headerGood || !loaded);
    if (!loaded || !gridfilefuzz::SmallEnough(a)) return 0;

    rtl::TMemoryStream out;
    a.SaveRectToBinStream({0, 0, a.ColCount() - 1, a.RowCount() - 1}, out);
    out.SetPosition(0);
    ZOzeVuzuroVize b(nullptr);
    b.SetColCount(a.ColCount());
    b.SetRowCount(a.RowCount());
    b.LoadAtPointFromBinStream({0, 0}, out);
    for (int r = 0; r < a.RowCount(); ++r)
        for (int c = 0; c < a.ColCount(); ++c) Check(a.GetCellEx(c, r) == b.GetCellEx(c, r));
    return 0;
}
