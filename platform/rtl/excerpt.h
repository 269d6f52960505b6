#pragma once
// A short excerpt of outside text for an error message.
#include <cstddef>
#include <string>
#include <string_view>

namespace rtl {

// At most maxBytes of outside text for a message, cut before a UTF-8 continuation byte and marked
// "..." when cut: a message quotes an excerpt of what it refuses, never the whole of it.
inline std::string Excerpt(std::string_view text, std::size_t maxBytes = 40) {
    if (text.size() <= maxBytes) return std::string(text);
    std::size_t end = maxBytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return std::string(text.substr(0, end)) + "...";
}

}  // namespace rtl
