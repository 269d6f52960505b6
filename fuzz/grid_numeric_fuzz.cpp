// Fuzz target of ExtractNumericText and NumericTextKind. The extracted text holds only number
// characters, signs, '.', 'E' and 'e', and is never longer than the text plus its sign.
#include <cstdlib>

#include "grid/support/cell_text.h"
#include "grid_fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t flags = data[0];
    const QString text = gridfuzz::Text(data + 1, size - 1, (flags & 0x80) != 0);
    const rtl::FormatSettings fs = gridfuzz::Settings(flags);
    const QString number = grid::ExtractNumericText(text, fs);
    if (number.size() > text.size() + 1) std::abort();
    for (const QChar c : number) {
        if (!grid::IsNumberChar(c) && c != u'+' && c != u'-' && c != u'.' && c != u'E' && c != u'e')
            std::abort();
    }
    const int kind = grid::NumericTextKind(text, fs);
    if (kind != grid::ntkInteger && kind != grid::ntkFloat && kind != grid::ntkNotNumber &&
        kind != grid::ntkScientific)
        std::abort();
    grid::NumericTextKind(number, rtl::FormatSettings::Invariant());
    return 0;
}
