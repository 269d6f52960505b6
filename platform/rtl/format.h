#pragma once
// printf-style formatting with the framework's %-syntax, on UTF-16 text:
//
//   "%" [index ":"] ["-"] [width] ["." precision] type
//
// index, width and precision are decimal numbers or "*" (taken from the next argument, which must
// be an integer). An index chooses the argument (from 0) for this specifier, and the ones after it
// continue from there. "-" pads on the right instead of the left; padding is blanks. "%%" is "%".
//
//   d  integer, precision = least digits (zero-filled)      u  the same, the integer as unsigned
//   x  integer in upper-case hexadecimal, precision as d    p  pointer in 16 hexadecimal digits
//   e  "-d.ddd...E+ddd", precision = digits in all (default 15, 1..18), exponent of 3 digits or more
//   f  fixed, precision = digits after the separator (default 2, 0..18)
//   n  as f, with thousands separators                      m  money, as the settings' currency
//   g  the shorter of fixed and scientific, precision = significant digits (default 15, 1..18);
//      trailing zeros dropped; the exponent written as FloatToStr writes it
//   s  text or one character, precision = most characters
//
// Floating-point values are taken to 18 significant digits and then rounded half away from zero
// at the last digit shown. A specifier whose argument has another type, a missing argument or an
// unknown type raises EConvertError ("Format '<format>' invalid or incompatible with argument",
// or "No argument for format '<format>'").
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/rtl/format_settings.h"

namespace rtl {

class FormatArg {
public:
    enum class Kind { Integer, Int64, Float, Text, Pointer, Boolean };

    FormatArg(int v) : FKind(Kind::Integer), FInt(v) {}
    FormatArg(unsigned v) : FKind(Kind::Int64), FInt(v) {}
    FormatArg(long v) : FKind(Kind::Int64), FInt(v) {}
    FormatArg(long long v) : FKind(Kind::Int64), FInt(v) {}
    FormatArg(unsigned long v) : FKind(Kind::Int64), FInt(static_cast<int64_t>(v)) {}
    FormatArg(unsigned long long v) : FKind(Kind::Int64), FInt(static_cast<int64_t>(v)) {}
    FormatArg(bool v) : FKind(Kind::Boolean), FInt(v) {}
    FormatArg(float v) : FKind(Kind::Float), FFloat(v) {}
    FormatArg(double v) : FKind(Kind::Float), FFloat(v) {}
    FormatArg(long double v) : FKind(Kind::Float), FFloat(v) {}
    FormatArg(char16_t c) : FKind(Kind::Text), FChar(c), FText(&FChar, 1) {}
    FormatArg(std::u16string_view text) : FKind(Kind::Text), FText(text) {}
    FormatArg(const std::u16string& text) : FKind(Kind::Text), FText(text) {}
    FormatArg(const char16_t* text) : FKind(Kind::Text), FText(text) {}
    FormatArg(const void* p)
        : FKind(Kind::Pointer), FInt(static_cast<int64_t>(reinterpret_cast<uintptr_t>(p))) {}
    // Any UTF-16 string type with utf16() and size() (QString, QStringView), without naming it here.
    template <class S, class = std::enable_if_t<
                           std::is_convertible_v<decltype(std::declval<const S&>().utf16()), const void*>>>
    FormatArg(const S& text)
        : FKind(Kind::Text),
          FText(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size())) {}

    FormatArg(const FormatArg& o)
        : FKind(o.FKind), FInt(o.FInt), FFloat(o.FFloat), FChar(o.FChar), FText(o.FText) {
        if (FText.data() == &o.FChar) FText = std::u16string_view(&FChar, 1);
    }
    FormatArg& operator=(const FormatArg&) = delete;

    Kind ArgKind() const { return FKind; }
    int64_t Integer() const { return FInt; }
    long double Float() const { return FFloat; }
    std::u16string_view Text() const { return FText; }

private:
    Kind FKind;
    int64_t FInt = 0;
    long double FFloat = 0;
    char16_t FChar = 0;
    std::u16string_view FText;
};

std::u16string Format(std::u16string_view format, std::initializer_list<FormatArg> args,
                      const FormatSettings& fs);

}  // namespace rtl
