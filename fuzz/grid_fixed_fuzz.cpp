// Fuzz target of the grid's fixed-width reader and writer. The first byte holds the flags, the next
// four the positions (each byte one position, 0 and repeats included, a count of 0 to 4 chosen by
// the flags); the rest is the file. Positions that are too few, below 1 or repeated raise the
// grid's error and leave the list and the grid as they were; others load, sorted in place. What
// loaded (trimmed) is written with the widths the positions give and read back the same, up to
// the characters the ANSI code page lacks.
#include <algorithm>
#include <cstdint>
#include <set>

#include "grid/core/support_lists.h"
#include "grid_file_fuzz.h"
#include "platform/os/codepages.h"

namespace {

using grid::ZOzeVuzuroVize;
using gridfilefuzz::Check;

QString ThroughAnsi(const QString& text) {
    const os::TEncoding& ansi = os::TEncoding::ANSI();
    return QString::fromStdU16String(ansi.GetString(ansi.GetBytes(text.toStdU16String())));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 5 || size > 8192) return 0;
    gridfilefuzz::StartQt("grid_fixed_fuzz");
    const std::uint8_t flags = data[0];
    const int count = flags % 5;
    std::vector<int> given;
    for (int k = 0; k < count; ++k) given.push_back(static_cast<int>(data[1 + k]) - 8);
    const QString file = gridfilefuzz::InputFile("grid_fixed_fuzz", data + 5, size - 5);
    const bool doTrim = (flags & 8) == 0;
    const int maxRows = (flags & 16) ? (flags >> 5) : -1;

    grid::TIntList positions(0, 0);
    for (const int p : given) positions.Add(p);
    ZOzeVuzuroVize a(nullptr);
    gridfilefuzz::MakeSmall(a);
    const std::set<int> distinct(given.begin(), given.end());
    const bool valid = given.size() >= 2 && distinct.size() == given.size() && *distinct.begin() >= 1;
    // A text the refused load must leave (a grid that loads starts empty, for the round trip).
    if (!valid) a.SetCells(0, 0, QStringLiteral("kept"));
    try {
        a.LoadFromFixed(file, positions, doTrim, maxRows);
        Check(valid);
    } catch (const grid::VEvuDiraVeduz&) {
        Check(!valid);
        Check(positions.Values() == given);
        Check(a.ColCount() == 1 && a.RowCount() == 1 && a.Cells(0, 0) == QStringLiteral("kept"));
        return 0;
    }
    std::vector<int> sorted = given;
    std::sort(sorted.begin(), sorted.end());
    Check(positions.Values() == sorted);
    Check(a.ColCount() == static_cast<int>(sorted.size()) - 1);
    if (maxRows >= 0) Check(a.RowCount() <= std::max(1, maxRows));

    if (!doTrim || !gridfilefuzz::SmallEnough(a)) return 0;
    // A character beyond the BMP is two units but one "?" in the ANSI page: the fields after it
    // would shift, so such loads make no round trip.
    for (int r = 0; r < a.RowCount(); ++r)
        for (int c = 0; c < a.ColCount(); ++c)
            for (const QChar ch : a.Cells(c, r))
                if (ch.isSurrogate()) return 0;
    // An ANSI file that starts with the characters of a byte order mark ("ÿþ", "þÿ", "ï»¿") reads
    // as Unicode, as every reader that looks for the mark does.
    const QString start = a.Cells(0, 0);
    if (start.startsWith(QStringLiteral("ÿþ")) || start.startsWith(QStringLiteral("þÿ")) ||
        start.startsWith(QStringLiteral("ï»¿")))
        return 0;
    grid::TIntList widths(0, 0);
    for (std::size_t k = 0; k + 1 < sorted.size(); ++k) widths.Add(sorted[k + 1] - sorted[k]);
    const QString round = gridfilefuzz::ScratchFile("grid_fixed_fuzz", "round.txt");
    a.SaveToFixed(round, widths);
    grid::TIntList again(0, 0);
    again.Add(1);
    for (const int w : widths.Values()) again.Add(again.Items(again.Count() - 1) + w);
    ZOzeVuzuroVize b(nullptr);
    gridfilefuzz::MakeSmall(b);
    b.LoadFromFixed(round, again);
    Check(b.ColCount() == a.ColCount() && b.RowCount() == a.RowCount());
    for (int r = 0; r < a.RowCount(); ++r)
        for (int c = 0; c < a.ColCount(); ++c) Check(b.Cells(c, r) == ThroughAnsi(a.Cells(c, r)));
    return 0;
}
