// Fuzz target of the filter-condition matcher. After the flags byte, the input up to its first
// line feed is the expression and the rest the cell text. Any crash, hang or sanitizer report is a
// fault; so is a case-insensitive match that differs from the case-sensitive match of both texts
// upper-cased, which is what ignoring case means.
#include <cstdlib>

#include "grid/support/cell_text.h"
#include "grid/support/filter_match.h"
#include "grid_fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t flags = data[0];
    const QString input = gridfuzz::Text(data + 1, size - 1, (flags & 0x80) != 0);
    const rtl::FormatSettings fs = gridfuzz::Settings(flags);
    const qsizetype cut = input.indexOf(u'\n');
    const QString expression = cut < 0 ? input : input.left(cut);
    const QString text = cut < 0 ? QString() : input.mid(cut + 1);

    grid::MatchFilterExpression(expression, text, true, fs);
    const bool insensitive = grid::MatchFilterExpression(expression, text, false, fs);
    if (insensitive !=
        grid::MatchFilterExpression(grid::UpperCaseText(expression), grid::UpperCaseText(text), true, fs))
        std::abort();
    grid::MatchFilterTerm(expression, text, (flags & 4) != 0, fs);
    return 0;
}
