/*
 * Converts text between UTF-8 and UTF-16 one code point at a time, and makes text fit for XML by
 * passing it through both conversions. The two decoding loops do the validation and put U+FFFD for
 * bad input; the Append helpers encode what they are given without checks, so callers must pass a
 * valid code point.
 */
#include "platform/rtl/utf.h"

#include <algorithm>
#include <cstdint>

namespace rtl {
namespace {

// Above U+FFFF the value less 0x10000 has 20 bits, split over two units: U+1F600 leaves 0xF600,
// giving D83D and DE00.
void AppendUtf16(std::u16string& out, char32_t cp) {
    if (cp >= 0x10000) {
        cp -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (cp >> 10));
        out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
        out += static_cast<char16_t>(cp);
    }
}

// The lead byte tells the length and the following bytes carry six bits apiece: U+20AC becomes E2
// 82 AC.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace

std::u16string Utf8ToUtf16(std::string_view text) {
    std::u16string out;
    // Enough for any input, since no sequence yields more units than it has bytes.
    out.reserve(text.size());
    size_t i = 0;
    const size_t n = text.size();
    while (i < n) {
        const uint8_t b = static_cast<uint8_t>(text[i]);
        if (b < 0x80) {
            out += static_cast<char16_t>(b);
            ++i;
            continue;
        }
        int len;
        char32_t cp, min;
        // C0 and C1 could only begin overlong forms, and F5 and above would pass U+10FFFF. min is
        // the smallest value that needs the length, so E0 80 80, which decodes to 0, is caught
        // below.
        if (b >= 0xC2 && b <= 0xDF)
            len = 2, cp = b & 0x1F, min = 0x80;
        else if (b >= 0xE0 && b <= 0xEF)
            len = 3, cp = b & 0x0F, min = 0x800;
        else if (b >= 0xF0 && b <= 0xF4)
            len = 4, cp = b & 0x07, min = 0x10000;
        else {
            out += u'\uFFFD';
            ++i;
            continue;
        }
        int k = 1;
        for (; k < len && i + k < n; ++k) {
            const uint8_t c = static_cast<uint8_t>(text[i + k]);
            if ((c & 0xC0) != 0x80) break;
            cp = (cp << 6) | (c & 0x3F);
        }
        // A truncated or overlong sequence, a surrogate or a value past U+10FFFF is replaced; the
        // bytes consumed are those that belonged to it, so the next character is not lost.
        if (k < len || cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out += u'\uFFFD';
            // k counts the lead byte and its valid followers, so it is at least 1 and the loop
            // advances. For E2 82 41, two bytes are replaced and 41 is read next as "A".
            i += k;
            continue;
        }
        AppendUtf16(out, cp);
        i += len;
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view text) {
    std::string out;
    // A starting size only: one unit can take three bytes, and the string then grows.
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t u = text[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            // Reverses the split in AppendUtf16: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
            // U+1F600.
            AppendUtf8(out, 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            AppendUtf8(out, 0xFFFD);
        } else {
            AppendUtf8(out, u);
        }
    }
    return out;
}

std::string XmlSafeUtf8(std::string_view text) {
    const auto allowed = [](unsigned char c) { return c >= 0x20 || c == '\t' || c == '\n' || c == '\r'; };
    // Most texts are plain ASCII already; they are returned as they are.
    if (std::all_of(text.begin(), text.end(), [&](char c) {
            // Bytes from 0x80 up take the long way, because only decoding shows whether they are
            // well formed.
            const auto b = static_cast<unsigned char>(c);
            return b < 0x80 && allowed(b);
        }))
        return std::string(text);
    std::u16string wide = Utf8ToUtf16(text);
    // The test for u < 0x20 must come before the cast, which would cut U+0100 down to 0. Surrogate
    // pairs match none of these values and pass unchanged.
    for (char16_t& u : wide)
        if ((u < 0x20 && !allowed(static_cast<unsigned char>(u))) || u == 0xFFFE || u == 0xFFFF)
            u = u'\uFFFD';
    return Utf16ToUtf8(wide);
}

}  // namespace rtl
