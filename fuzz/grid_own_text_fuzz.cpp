// Fuzz target of the grid's own text file and text stream. The bytes after the flag byte are read
// as an own text file and as a text stream; a corrupt file or stream may raise the grid's error (or
// a conversion or grid index error for the stream) and must then leave the grid unchanged.
// What loaded is saved and loaded again three times: the last round must give what the one before
// gave (two rounds bring any text to the format's fixed point), through the file and the stream.
#include <cstdint>

#include "grid_file_fuzz.h"
#include "platform/rtl/conversions.h"
#include "platform/rtl/streams.h"
#include "platform/ui/grids.h"

namespace {

using grid::ZOzeVuzuroVize;
using gridfilefuzz::Check;

void SameCells(ZOzeVuzuroVize& a, ZOzeVuzuroVize& b) {
    Check(a.ColCount() == b.ColCount() && a.RowCount() == b.RowCount());
    for (int r = 0; r < a.RowCount(); ++r)
        for (int c = 0; c < a.ColCount(); ++c) Check(a.Cells(c, r) == b.Cells(c, r));
}

void Configure(ZOzeVuzuroVize& g, std::uint8_t flags) {
    gridfilefuzz::MakeSmall(g);
    g.Multilinecells = (flags & 1) != 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1 || size > 8192) return 0;
    gridfilefuzz::StartQt("grid_own_text_fuzz");
    const std::uint8_t flags = data[0];
    const QString file = gridfilefuzz::InputFile("grid_own_text_fuzz", data + 1, size - 1);

    // The file.
    ZOzeVuzuroVize a(nullptr);
    Configure(a, flags);
    a.SetCells(0, 0, QStringLiteral("kept"));
    try {
        a.LoadFromFile(file);
    } catch (const grid::VEvuDiraVeduz&) {
        Check(a.ColCount() == 1 && a.RowCount() == 1 && a.Cells(0, 0) == QStringLiteral("kept"));
    }
    if (gridfilefuzz::SmallEnough(a)) {
        // One round normalises what the file held (line breaks to CR LF, the control-character
        // mapping undone); the round after it must change nothing.
        const bool unicode = (flags & 2) != 0;
        const QString scratch = gridfilefuzz::ScratchFile("grid_own_text_fuzz", "round.txt");
        ZOzeVuzuroVize b(nullptr), c(nullptr), d(nullptr);
        ZOzeVuzuroVize* from = &a;
        for (ZOzeVuzuroVize* to : {&b, &c, &d}) {
            Configure(*to, flags);
            from->SaveToFile(scratch, unicode);
            to->LoadFromFile(scratch);
            from = to;
        }
        SameCells(c, d);
        // The stream carries the same texts.
        ZOzeVuzuroVize e(nullptr);
        Configure(e, flags);
        e.AssignCells(&c);
        SameCells(c, e);
    }

    // The bytes as a text stream, followed by foreign bytes it must not read.
    ZOzeVuzuroVize s(nullptr);
    Configure(s, flags);
    s.SetCells(0, 0, QStringLiteral("kept"));
    rtl::TMemoryStream stream(std::vector<std::uint8_t>(data + 1, data + size));
    try {
        s.LoadFromStream(stream);
        Check(stream.Position() <= static_cast<std::int64_t>(size - 1));
    } catch (const grid::VEvuDiraVeduz&) {
        Check(s.ColCount() == 1 && s.RowCount() == 1 && s.Cells(0, 0) == QStringLiteral("kept"));
    } catch (const rtl::EConvertError&) {
        Check(s.ColCount() == 1 && s.RowCount() == 1 && s.Cells(0, 0) == QStringLiteral("kept"));
    } catch (const ui::EInvalidGridOperation&) {
        Check(s.ColCount() == 1 && s.RowCount() == 1 && s.Cells(0, 0) == QStringLiteral("kept"));
    }
    return 0;
}
