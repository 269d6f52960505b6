/*
 * Expands a %-format and its arguments into UTF-16 text. A Formatter walks the format once, copies
 * literal text and hands each specifier to Specifier, which reads index, width and precision,
 * takes the argument and chooses a converter by the type letter. Floating-point values share one
 * path: ToDecimal turns them into decimal digits, RoundDigits shortens these, and Fixed,
 * Scientific or General lays them out with the settings' separators. Those three return the
 * magnitude and report the sign through a flag, so that Specifier can put the minus in front
 * before padding; Money builds on Fixed but places the sign itself.
 */
#include "platform/rtl/format.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/utf.h"

namespace rtl {
namespace {

// Widens byte by byte, which is right only for ASCII such as digits and exponents; the currency
// symbol, which may be any UTF-8, goes through Utf8ToUtf16 instead.
std::u16string Ascii(const std::string& s) {
    return std::u16string(s.begin(), s.end());
}

// A finite value as decimal digits: value = 0.digits × 10^exponent, at most 18 digits, no
// trailing zeros ("0" and exponent 0 for zero).
struct Decimal {
    // Stays false for negative zero, so that no "-0" is shown.
    bool negative = false;
    std::string digits;
    // Places the decimal point relative to the front of digits: 1234.5 is "12345" with exponent 4,
    // and 0.05 is "5" with exponent -1.
    int exponent = 0;
};

// The value must be finite: the text for NaN or infinity has no exponent to find, so Specifier
// deals with those first.
Decimal ToDecimal(long double value) {
    Decimal d;
    d.negative = std::signbit(value) && value != 0;
    char buf[64];
    // One digit before the point and 17 after it make the 18 significant digits; the sign is
    // dropped here because it is already recorded.
    std::snprintf(buf, sizeof buf, "%.17Le", std::fabs(value));
    const std::string s(buf);
    const size_t e = s.find('e');
    // Skips the character at index 1, the radix character, without looking at it.
    d.digits = s.substr(0, 1) + s.substr(2, e - 2);
    // The extra 1 comes from moving the point before the first digit: 1234.5 prints as 1.2345e+03
    // and becomes 0.12345 × 10^4.
    d.exponent = std::atoi(s.c_str() + e + 1) + 1;
    while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
    if (d.digits == "0") d.exponent = 0;
    return d;
}

// Keeps `keep` digits (>= 0), rounding the rest half away from zero; may carry into a new digit.
void RoundDigits(Decimal& d, int keep) {
    // A negative count means even the first digit lies below half of the last place shown: 0.004
    // with one decimal gives keep = -2 + 1 = -1, which is zero.
    if (keep < 0) {
        d.digits.assign(1, '0');
        d.exponent = 0;
        return;
    }
    // There is nothing to cut; DigitAt supplies the missing zeros when the text is laid out.
    if (static_cast<size_t>(keep) >= d.digits.size()) return;
    // Only the first dropped digit decides. The double 2.675 is held as 2.67499999999999982, so
    // two decimals give 2.67, not 2.68.
    const bool up = d.digits[static_cast<size_t>(keep)] >= '5';
    d.digits.resize(static_cast<size_t>(keep));
    if (up) {
        int i = keep - 1;
        while (i >= 0 && d.digits[static_cast<size_t>(i)] == '9') d.digits[static_cast<size_t>(i--)] = '0';
        // Every kept digit was 9, or none was kept. 9.996 to two decimals turns "999" into "1000"
        // with exponent 2, shown as 10.00; 0.05 to one decimal keeps no digit and becomes 0.1.
        if (i < 0) {
            d.digits.insert(d.digits.begin(), '1');
            ++d.exponent;
        } else {
            ++d.digits[static_cast<size_t>(i)];
        }
    }
    while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
    // All kept digits were zero or cut away, so the value returns to the one form of zero that the
    // callers compare with.
    if (d.digits.empty()) {
        d.digits.assign(1, '0');
        d.exponent = 0;
    }
}

// Any index outside the stored digits reads as '0', negative ones included. This restores stripped
// trailing zeros and gives the zeros between the point and the first digit of a small fraction.
char DigitAt(const Decimal& d, int index) {  // index 0 = first digit
    return index >= 0 && static_cast<size_t>(index) < d.digits.size() && d.digits != "0"
               ? d.digits[static_cast<size_t>(index)]
               : '0';
}

// Fixed notation of the magnitude with `decimals` digits after the separator.
std::u16string Fixed(long double value, int decimals, const FormatSettings& fs, bool thousands,
                     bool& negative) {
    Decimal d = ToDecimal(value);
    // The digits before the point plus the decimals are what is kept; for a small fraction the
    // exponent is zero or negative and reduces the count.
    RoundDigits(d, d.exponent + decimals);
    // Tested after rounding, so -0.001 with two decimals gives "0.00" without a minus.
    negative = d.negative && d.digits != "0";
    std::u16string whole;
    const int wholeDigits = std::max(d.exponent, 1);
    for (int i = 0; i < wholeDigits; ++i) {
        // Separates where a multiple of three whole digits remains: 1234.5 has four, so the
        // separator comes before i = 1 and the result is "1,234.50".
        if (thousands && fs.ThousandSeparator != 0 && i > 0 && (wholeDigits - i) % 3 == 0)
            whole += fs.ThousandSeparator;
        whole += static_cast<char16_t>(d.exponent >= 1 ? DigitAt(d, i) : '0');
    }
    if (decimals > 0) {
        whole += fs.DecimalSeparator;
        // For 0.05 the exponent is -1, so the indexes are -1 and 0 and the decimals read "05".
        for (int i = 0; i < decimals; ++i) whole += static_cast<char16_t>(DigitAt(d, d.exponent + i));
    }
    return whole;
}

std::u16string Scientific(long double value, int precision, const FormatSettings& fs, bool& negative) {
    Decimal d = ToDecimal(value);
    // Precision counts all digits, the one before the separator included: 1234.5 with precision 3
    // gives "1.23E+003".
    RoundDigits(d, precision);
    negative = d.negative && d.digits != "0";
    std::u16string out(1, static_cast<char16_t>(DigitAt(d, 0)));
    if (precision > 1) {
        out += fs.DecimalSeparator;
        for (int i = 1; i < precision; ++i) out += static_cast<char16_t>(DigitAt(d, i));
    }
    // The point stands after the first digit here, hence one less than the stored exponent; zero
    // is set apart because it would otherwise show E-001.
    const int exp = d.digits == "0" ? 0 : d.exponent - 1;
    std::string e = std::to_string(std::abs(exp));
    if (e.size() < 3) e.insert(0, 3 - e.size(), '0');
    out += exp < 0 ? u"E-" : u"E+";
    return out + Ascii(e);
}

std::u16string General(long double value, int precision, const FormatSettings& fs, bool& negative) {
    Decimal d = ToDecimal(value);
    RoundDigits(d, precision);
    negative = d.negative && d.digits != "0";
    std::u16string out;
    if (d.digits == "0") return u"0";
    // Chosen by magnitude after rounding, not by comparing lengths. With precision 15, 1e15 has
    // exponent 16 and becomes "1E15"; 0.00001 has exponent -4 and stays fixed, while 0.000001
    // becomes "1E-6".
    if (d.exponent > precision || d.exponent < -4) {
        out += static_cast<char16_t>(d.digits[0]);
        if (d.digits.size() > 1) out += fs.DecimalSeparator + Ascii(d.digits.substr(1));
        return out + u"E" + Ascii(std::to_string(d.exponent - 1));
    }
    if (d.exponent <= 0)
        return u"0" + std::u16string(1, fs.DecimalSeparator) +
               std::u16string(static_cast<size_t>(-d.exponent), u'0') + Ascii(d.digits);
    // DigitAt refills zeros stripped from whole numbers: 1200 is stored as "12" with exponent 4.
    for (int i = 0; i < d.exponent; ++i) out += static_cast<char16_t>(DigitAt(d, i));
    if (d.digits.size() > static_cast<size_t>(d.exponent))
        out += fs.DecimalSeparator + Ascii(d.digits.substr(static_cast<size_t>(d.exponent)));
    return out;
}

std::u16string Money(long double value, int decimals, const FormatSettings& fs) {
    bool negative = false;
    const std::u16string n = Fixed(value, decimals, fs, true, negative);
    const std::u16string c = Utf8ToUtf16(fs.CurrencyString);
    // An amount that rounds to zero counts as positive and takes the positive layout.
    if (!negative) {
        switch (fs.CurrencyFormat) {
            case 1: return n + c;
            case 2: return c + u" " + n;
            case 3: return n + u" " + c;
            default: return c + n;
        }
    }
    switch (fs.NegCurrFormat) {
        case 1: return u"-" + c + n;
        case 2: return c + u"-" + n;
        case 3: return c + n + u"-";
        case 4: return u"(" + n + c + u")";
        case 5: return u"-" + n + c;
        case 6: return n + u"-" + c;
        case 7: return n + c + u"-";
        case 8: return u"-" + n + u" " + c;
        case 9: return u"-" + c + u" " + n;
        case 10: return n + u" " + c + u"-";
        case 11: return c + u" " + n + u"-";
        case 12: return c + u" -" + n;
        case 13: return n + u"- " + c;
        case 14: return u"(" + c + u" " + n + u")";
        case 15: return u"(" + n + u" " + c + u")";
        default: return u"(" + c + n + u")";
    }
}

// The loop body runs at least once, so zero gives "0". A least of -1, meaning no precision was
// written, adds no zeros.
std::u16string Digits(uint64_t v, int base, int least) {
    std::u16string s;
    do {
        const int digit = static_cast<int>(v % static_cast<uint64_t>(base));
        s.insert(s.begin(), static_cast<char16_t>(digit < 10 ? u'0' + digit : u'A' + digit - 10));
        v /= static_cast<uint64_t>(base);
    } while (v != 0);
    if (static_cast<int>(s.size()) < least) s.insert(0, static_cast<size_t>(least) - s.size(), u'0');
    return s;
}

// Keeps a view of the format, pointers to the arguments and a reference to the settings, so it
// must not outlive the call that supplies them.
class Formatter {
public:
    Formatter(std::u16string_view format, std::initializer_list<FormatArg> args, const FormatSettings& fs)
        : FFormat(format), FSettings(fs) {
        for (const FormatArg& a : args) FArgs.push_back(&a);
    }

    std::u16string Run() {
        std::u16string out;
        size_t i = 0;
        while (i < FFormat.size()) {
            const char16_t c = FFormat[i++];
            if (c != u'%') {
                out += c;
                continue;
            }
            if (i < FFormat.size() && FFormat[i] == u'%') {
                out += u'%';
                ++i;
                continue;
            }
            // Specifier moves i past the type letter. A lone "%" at the end also gets there and
            // raises the error for an invalid format.
            out += Specifier(i);
        }
        return out;
    }

private:
    [[noreturn]] void Invalid() const {
        throw EConvertError("Format '" + Utf16ToUtf8(FFormat) + "' invalid or incompatible with argument");
    }

    // Serves values as well as "*" widths and precisions, so each "*" uses up an argument.
    const FormatArg& Next() {
        if (FNext >= FArgs.size())
            throw EConvertError("No argument for format '" + Utf16ToUtf8(FFormat) + "'");
        return *FArgs[FNext++];
    }

    // A decimal number or "*"; -1 when there is none.
    int Number(size_t& i) {
        if (i < FFormat.size() && FFormat[i] == u'*') {
            ++i;
            const FormatArg& a = Next();
            if (a.ArgKind() != FormatArg::Kind::Integer && a.ArgKind() != FormatArg::Kind::Int64) Invalid();
            // Clamped before the cast so that a large Int64 cannot wrap into a small int.
            return static_cast<int>(std::clamp<int64_t>(a.Integer(), -1000000, 1000000));
        }
        if (i >= FFormat.size() || FFormat[i] < u'0' || FFormat[i] > u'9') return -1;
        int64_t n = 0;
        while (i < FFormat.size() && FFormat[i] >= u'0' && FFormat[i] <= u'9') {
            // Capped at each step, so a long run of digits cannot overflow n.
            n = std::min<int64_t>(n * 10 + (FFormat[i++] - u'0'), 1000000);
        }
        return static_cast<int>(n);
    }

    std::u16string Specifier(size_t& i) {
        int width = -1, precision = -1;
        bool left = false;
        // The first number may be an index or a width; only a following ':' tells. In "%8d" it is
        // the width, in "%1:8d" the index.
        int n = Number(i);
        if (i < FFormat.size() && FFormat[i] == u':') {
            ++i;
            if (n < 0 || static_cast<size_t>(n) >= FArgs.size())
                throw EConvertError("No argument for format '" + Utf16ToUtf8(FFormat) + "'");
            // Moves the shared cursor, so "%1:s %s" shows arguments 1 and 2.
            FNext = static_cast<size_t>(n);
            n = -1;
        }
        if (n < 0) {
            if (i < FFormat.size() && FFormat[i] == u'-') {
                left = true;
                ++i;
            }
            n = Number(i);
        }
        width = n;
        if (i < FFormat.size() && FFormat[i] == u'.') {
            ++i;
            // A '.' without a number gives -1, the same as no precision at all.
            precision = Number(i);
        }
        if (i >= FFormat.size()) Invalid();
        const char16_t type = FFormat[i] >= u'A' && FFormat[i] <= u'Z' ? FFormat[i] + 32 : FFormat[i];
        ++i;
        // Taken after width and precision, so "%*.*f" expects width, precision and value in that
        // order.
        const FormatArg& a = Next();
        // There is no conversion between kinds: an integer given to "f" is refused, and a Boolean
        // argument fits none of the types.
        const bool integer = a.ArgKind() == FormatArg::Kind::Integer || a.ArgKind() == FormatArg::Kind::Int64;
        std::u16string text;
        bool negative = false;
        switch (type) {
            case u'd':
            case u'u': {
                if (!integer) Invalid();
                uint64_t magnitude;
                if (type == u'u' && a.ArgKind() == FormatArg::Kind::Integer) {
                    // Narrowed to 32 bits first, so an int of -1 shows 4294967295 and not the
                    // 64-bit value.
                    magnitude = static_cast<uint32_t>(a.Integer());
                } else if (type == u'u') {
                    magnitude = static_cast<uint64_t>(a.Integer());
                } else {
                    negative = a.Integer() < 0;
                    // Negated as unsigned because the lowest int64_t has no positive counterpart.
                    magnitude = negative ? 0 - static_cast<uint64_t>(a.Integer())
                                         : static_cast<uint64_t>(a.Integer());
                }
                text = Digits(magnitude, 10, precision);
                break;
            }
            case u'x':
                if (!integer) Invalid();
                text = Digits(a.ArgKind() == FormatArg::Kind::Integer ? static_cast<uint32_t>(a.Integer())
                                                                      : static_cast<uint64_t>(a.Integer()),
                              16, precision);
                break;
            case u'p':
                if (a.ArgKind() != FormatArg::Kind::Pointer) Invalid();
                text = Digits(static_cast<uint64_t>(a.Integer()), 16, 16);
                break;
            case u's':
                if (a.ArgKind() != FormatArg::Kind::Text) Invalid();
                text = a.Text();
                // Precision counts UTF-16 units, as does the width below.
                if (precision >= 0 && text.size() > static_cast<size_t>(precision))
                    text.resize(static_cast<size_t>(precision));
                break;
            case u'e':
            case u'f':
            case u'g':
            case u'n':
            case u'm': {
                if (a.ArgKind() != FormatArg::Kind::Float) Invalid();
                const long double v = a.Float();
                if (std::isnan(v)) {
                    text = u"NAN";
                } else if (std::isinf(v)) {
                    // The minus is part of the text, so the negative flag stays false and no
                    // second one is added.
                    text = v > 0 ? u"INF" : u"-INF";
                } else if (type == u'e') {
                    text =
                        Scientific(v, std::clamp(precision < 0 ? 15 : precision, 1, 18), FSettings, negative);
                } else if (type == u'g') {
                    text = General(v, std::clamp(precision < 0 ? 15 : precision, 1, 18), FSettings, negative);
                } else if (type == u'm') {
                    // The flag is left alone here too, since Money has already written the sign in
                    // the settings' layout.
                    text = Money(v, std::clamp(precision < 0 ? FSettings.CurrencyDecimals : precision, 0, 18),
                                 FSettings);
                } else {
                    text = Fixed(v, std::clamp(precision < 0 ? 2 : precision, 0, 18), FSettings, type == u'n',
                                 negative);
                }
                break;
            }
            default: Invalid();
        }
        // Added after zero-filling but before padding: -42 gives "-00042" for "%.5d" and "  -42"
        // for "%5d".
        if (negative) text.insert(text.begin(), u'-');
        if (width > 0 && text.size() < static_cast<size_t>(width)) {
            const std::u16string pad(static_cast<size_t>(width) - text.size(), u' ');
            text = left ? text + pad : pad + text;
        }
        return text;
    }

    std::u16string_view FFormat;
    std::vector<const FormatArg*> FArgs;
    const FormatSettings& FSettings;
    size_t FNext = 0;
};

}  // namespace

std::u16string Format(std::u16string_view format, std::initializer_list<FormatArg> args,
                      const FormatSettings& fs) {
    return Formatter(format, args, fs).Run();
}

}  // namespace rtl
