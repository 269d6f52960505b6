#pragma once
// Conversions between the UTF-8 text of the model and batch engine and the UTF-16 text of the
// XML library and the UI. Malformed input never fails: each bad sequence becomes U+FFFD.
#include <string>
#include <string_view>

namespace rtl {

std::u16string Utf8ToUtf16(std::string_view text);
// Unpaired surrogates become U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);
// The text as valid UTF-8 that XML 1.0 can hold: each malformed sequence, and each character XML
// forbids (controls other than tab, line feed and carriage return; U+FFFE, U+FFFF), becomes U+FFFD.
std::string XmlSafeUtf8(std::string_view text);

}  // namespace rtl
