// Fuzz target of the wide-text cell codec. Decoding any text must not overrun, gives at most one
// unit per pair after the mark, and encoding then decoding gives every text back.
#include <cstdlib>

#include "grid/support/wide_text.h"
#include "grid_fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const QString text = gridfuzz::Text(data + 1, size - 1, (data[0] & 0x80) != 0);
    const QString decoded = grid::DecodeWideCellText(text);
    if (text.startsWith(QStringLiteral("|\\")) ? decoded.size() != (text.size() - 2) / 2 : decoded != text)
        std::abort();
    if (grid::DecodeWideCellText(grid::EncodeWideCellText(text)) != text) std::abort();
    return 0;
}
