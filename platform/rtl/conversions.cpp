/*
 * Converts integers, floating-point numbers, dates and times to and from text, taking separators,
 * names and default formats from the FormatSettings passed in. The parsers scan from the left and
 * hand back a value only once the whole text is accepted; the throwing versions wrap the Try
 * versions and raise EConvertError. Dates are written by walking the format once, with a nested
 * walk for the formats held in the settings. Floats are turned into decimal digits first, rounded
 * as text, and then placed into the chosen section of the format, which is read once for its
 * pattern and once for output.
 */
#include "platform/rtl/conversions.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>
#include <vector>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/excerpt.h"

namespace rtl {
namespace {

// Space and tab alone are blanks, so a line break before or after a value makes the parsers refuse
// it.
bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// -1 marks a character that is no hexadecimal digit; ParseInteger uses the same mark for its
// decimal digits, so one test serves both bases.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads blanks, a sign, a base prefix ($, 0x or x for hexadecimal) and then digits up to the end
// of the text. Trailing blanks are refused: " 12" is read, "12 " is not. out is written only on
// success.
bool ParseInteger(const std::string& text, int64_t lo, int64_t hi, int64_t& out) {
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    int base = 10;
    if (i < text.size() && text[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    } else if (i < text.size() && (text[i] == 'x' || text[i] == 'X')) {
        base = 16;
        ++i;
    }
    // An empty or blank text ends here, and so does a sign or prefix with no digits after it, such
    // as "-", "$" or "0x".
    if (i >= text.size()) return false;
    // Accumulate the magnitude in unsigned arithmetic so the most negative value fits.
    const uint64_t limit = negative ? static_cast<uint64_t>(-(lo + 1)) + 1 : static_cast<uint64_t>(hi);
    uint64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        const int d = base == 16 ? HexValue(text[i]) : (IsDigit(text[i]) ? text[i] - '0' : -1);
        if (d < 0) return false;
        // Tested before multiplying, so the magnitude cannot wrap. For 32 bits, "2147483648"
        // reaches its last digit with magnitude 214748364: as a positive number (2147483647 - 8) /
        // 10 is 214748363 and it is refused, with a minus (2147483648 - 8) / 10 is 214748364 and
        // it fits. The limit must be at least 15, the largest digit, or the subtraction would
        // wrap.
        if (magnitude > (limit - static_cast<uint64_t>(d)) / static_cast<uint64_t>(base)) return false;
        magnitude = magnitude * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
    }
    // Negated while still unsigned, because the magnitude of the lowest 64-bit value has no
    // positive signed counterpart.
    out = negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
    return true;
}

[[noreturn]] void InvalidInteger(const std::string& text) {
    throw EConvertError("'" + Excerpt(text) + "' is not a valid integer value");
}
[[noreturn]] void InvalidFloat(const std::string& text) {
    throw EConvertError("'" + Excerpt(text) + "' is not a valid floating point value");
}

// Copies the number into C syntax ('.' as separator), checking the grammar on the way.
bool NormaliseFloat(const std::string& text, char16_t decimalUnit, std::string& out) {
    // The separator may take several bytes in UTF-8, so it is compared and skipped by its size
    // rather than as one character.
    const std::string decimal = SeparatorUtf8(decimalUnit);
    size_t b = 0, e = text.size();
    while (b < e && IsBlank(text[b])) ++b;
    while (e > b && IsBlank(text[e - 1])) --e;
    // b and e now enclose the text without its outer blanks. With ',' as the separator, " 1,5E3 "
    // comes out as "1.5e3".
    size_t i = b;
    out.clear();
    if (i < e && (text[i] == '+' || text[i] == '-')) out += text[i++];
    size_t digits = 0;
    while (i < e && IsDigit(text[i])) out += text[i++], ++digits;
    // The test against e keeps the match from reaching into the trailing blanks already cut off.
    if (!decimal.empty() && text.compare(i, decimal.size(), decimal) == 0 && i + decimal.size() <= e) {
        out += '.';
        i += decimal.size();
        while (i < e && IsDigit(text[i])) out += text[i++], ++digits;
    }
    // Digits on either side of the separator are enough: "5." and ".5" pass, a separator alone or
    // "e5" does not.
    if (digits == 0) return false;
    if (i < e && (text[i] == 'e' || text[i] == 'E')) {
        out += 'e';
        ++i;
        if (i < e && (text[i] == '+' || text[i] == '-')) out += text[i++];
        size_t expDigits = 0;
        while (i < e && IsDigit(text[i])) out += text[i++], ++expDigits;
        // "1e" and "1e+" are refused rather than read as 1.
        if (expDigits == 0) return false;
    }
    // Whatever the grammar did not take, such as a grouping separator or an inner blank, fails the
    // whole text.
    return i == e;
}

// The year in local time, which fills in dates typed without one and anchors the two-digit window.
int CurrentYear() {
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    return local.tm_year + 1900;
}

// Reads an unsigned decimal number at pos, skipping blanks before it; counts its digits.
bool ScanNumber(const std::string& s, size_t& pos, int& value, int& digits) {
    while (pos < s.size() && IsBlank(s[pos])) ++pos;
    digits = 0;
    int64_t v = 0;
    while (pos < s.size() && IsDigit(s[pos])) {
        v = v * 10 + (s[pos++] - '0');
        // Nine digits at most, so the largest value, 999999999, fits an int. The digit count goes
        // back to the caller because ScanDate tells "05" from "0005" by it.
        if (++digits > 9) return false;
    }
    value = static_cast<int>(v);
    return digits > 0;
}

// Moves pos past blanks even when the separator is not there, so a caller that must stay where it
// was saves pos first.
bool ScanChar(const std::string& s, size_t& pos, char16_t unit) {
    while (pos < s.size() && IsBlank(s[pos])) ++pos;
    const std::string c = SeparatorUtf8(unit);
    if (!c.empty() && s.compare(pos, c.size(), c) == 0) {
        pos += c.size();
        return true;
    }
    return false;
}

// Reads two or three numbers with the date separator between them and assigns them by the order of
// the short date format. Text after the date is left for the caller to judge with AtEnd.
bool ScanDate(const std::string& s, size_t& pos, const FormatSettings& fs, TDateTime& value) {
    int n[3] = {0, 0, 0}, digits[3] = {0, 0, 0};
    int count = 0;
    if (!ScanNumber(s, pos, n[0], digits[0])) return false;
    count = 1;
    while (count < 3) {
        size_t save = pos;
        if (!ScanChar(s, pos, fs.DateSeparator)) break;
        // A separator promises another number: "1/2/" is refused, not read as "1/2".
        if (!ScanNumber(s, pos, n[count], digits[count])) {
            pos = save;
            return false;
        }
        ++count;
    }
    if (count < 2) return false;
    // yearDigits starts at 4 so that a date without a year, which takes the current one, is not
    // widened below.
    int y, m, d, yearDigits = 4;
    const DateOrder order = fs.ShortDateOrder();
    if (count == 2) {
        y = CurrentYear();
        if (order == DateOrder::MDY)
            m = n[0], d = n[1];
        else if (order == DateOrder::YMD)
            m = n[0], d = n[1];
        else
            d = n[0], m = n[1];
    } else if (order == DateOrder::MDY) {
        m = n[0], d = n[1], y = n[2], yearDigits = digits[2];
    } else if (order == DateOrder::YMD) {
        y = n[0], m = n[1], d = n[2], yearDigits = digits[0];
    } else {
        d = n[0], m = n[1], y = n[2], yearDigits = digits[2];
    }
    // The digits typed decide, not the value: "05" is moved into the century window while "0005"
    // stays year 5.
    if (count == 3 && yearDigits <= 2) y = ExpandTwoDigitYear(y, CurrentYear(), fs);
    return TryEncodeDate(y, m, d, value);
}

// Hours and minutes are required, seconds and milliseconds optional, and a morning or afternoon
// marker may follow. Each optional part is tried from a saved position, to which pos returns when
// its separator is missing.
bool ScanTime(const std::string& s, size_t& pos, const FormatSettings& fs, TDateTime& value) {
    int h = 0, n = 0, sec = 0, ms = 0, digits;
    if (!ScanNumber(s, pos, h, digits)) return false;
    if (!ScanChar(s, pos, fs.TimeSeparator) || !ScanNumber(s, pos, n, digits)) return false;
    size_t save = pos;
    if (ScanChar(s, pos, fs.TimeSeparator)) {
        if (!ScanNumber(s, pos, sec, digits)) return false;
        save = pos;
        if (ScanChar(s, pos, fs.DecimalSeparator)) {
            if (!ScanNumber(s, pos, ms, digits)) return false;
        } else {
            pos = save;
        }
    } else {
        pos = save;
    }
    while (pos < s.size() && IsBlank(s[pos])) ++pos;
    // Compares without regard to case, for which word must be in capitals, and moves pos only when
    // the whole word matched.
    auto matchWord = [&](const char* word) {
        size_t k = 0;
        while (word[k] && pos + k < s.size() &&
               std::toupper(static_cast<unsigned char>(s[pos + k])) == word[k])
            ++k;
        if (word[k] != 0) return false;
        pos += k;
        return true;
    };
    // The longer word goes first: matching "A" in "AM" would leave the "M" behind, and AtEnd would
    // then refuse the text.
    if (matchWord("AM") || matchWord("A")) {
        // With a marker the hour must be 1 to 12. 12 AM becomes 0 and 12 PM stays 12, while 1 PM
        // becomes 13; "13:00 PM" is refused.
        if (h > 12 || h == 0) return false;
        if (h == 12) h = 0;
    } else if (matchWord("PM") || matchWord("P")) {
        if (h > 12 || h == 0) return false;
        if (h != 12) h += 12;
    }
    return TryEncodeTime(h, n, sec, ms, value);
}

// Lets the date and time parsers accept trailing blanks but nothing else after the value.
bool AtEnd(const std::string& s, size_t pos) {
    while (pos < s.size() && IsBlank(s[pos])) ++pos;
    return pos == s.size();
}

}  // namespace

bool TryStrToInt(const std::string& text, int32_t& value) {
    int64_t v;
    // The 32-bit limits are applied while parsing, so the cast below loses nothing. They hold for
    // hexadecimal too, where $7FFFFFFF is the largest value.
    if (!ParseInteger(text, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), v))
        return false;
    value = static_cast<int32_t>(v);
    return true;
}

int32_t StrToInt(const std::string& text) {
    // Left without a value on purpose of the flow: InvalidInteger does not return, so v is read
    // only after it was set. The other throwing versions work the same way.
    int32_t v;
    if (!TryStrToInt(text, v)) InvalidInteger(text);
    return v;
}

bool TryStrToInt64(const std::string& text, int64_t& value) {
    return ParseInteger(text, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max(),
                        value);
}

int64_t StrToInt64(const std::string& text) {
    int64_t v;
    if (!TryStrToInt64(text, v)) InvalidInteger(text);
    return v;
}

// NormaliseFloat settles the grammar and the separator first, so from_chars sees plain C syntax
// whatever the settings are. Words such as "INF" or "NAN", which FloatToStr can write, have no
// digits and are refused here.
bool TryStrToFloat(const std::string& text, double& value, const FormatSettings& fs) {
    std::string c;
    if (!NormaliseFloat(text, fs.DecimalSeparator, c)) return false;
    const char* first = c.data();
    // from_chars accepts a leading minus but no plus.
    if (*first == '+') ++first;
    double v = 0;
    const auto r = std::from_chars(first, c.data() + c.size(), v);
    // from_chars reports a number too large and one too small with the same code, so strtod tells
    // them apart: "1e400" gives infinity there and is refused, "1e-400" gives something next to
    // zero and is read as 0.
    if (r.ec == std::errc::result_out_of_range) {
        // Underflow reads as zero; overflow is an error.
        if (std::fabs(std::strtod(c.c_str(), nullptr)) > 1.0) return false;
        v = 0;
    } else if (r.ec != std::errc() || r.ptr != c.data() + c.size()) {
        return false;
    }
    if (!std::isfinite(v)) return false;
    value = v;
    return true;
}

double StrToFloat(const std::string& text, const FormatSettings& fs) {
    double v;
    if (!TryStrToFloat(text, v, fs)) InvalidFloat(text);
    return v;
}

bool TryStrToSingle(const std::string& text, float& value, const FormatSettings& fs) {
    double v;
    // The range is checked before the cast, since converting a double beyond a float's range is
    // undefined. "1e39" is refused although it is a valid double.
    if (!TryStrToFloat(text, v, fs) || std::fabs(v) > std::numeric_limits<float>::max()) return false;
    value = static_cast<float>(v);
    return true;
}

float StrToSingle(const std::string& text, const FormatSettings& fs) {
    float v;
    if (!TryStrToSingle(text, v, fs)) InvalidFloat(text);
    return v;
}

// Writes up to 15 significant digits, without trailing zeros, in plain notation where the size
// allows and with an exponent otherwise. No grouping separator is used.
std::string FloatToStr(double value, const FormatSettings& fs) {
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
    // Catches negative zero as well, which would otherwise keep its sign.
    if (value == 0) return "0";
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.14e", value);
    // buf: [-]d.dddddddddddddde[+-]xx
    std::string s(buf);
    const bool negative = s[0] == '-';
    if (negative) s.erase(0, 1);
    const size_t epos = s.find('e');
    const int exp10 = std::atoi(s.c_str() + epos + 1);
    // Joins the digit before the point with the 14 after it: 1234.5 is printed as
    // 1.23450000000000e+03 and ends up as "12345" with exponent 4.
    std::string digits = s.substr(0, 1) + s.substr(2, epos - 2);
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    const int exponent = exp10 + 1;  // value = 0.digits × 10^exponent
    std::string out = negative ? "-" : "";
    const std::string decimal = SeparatorUtf8(fs.DecimalSeparator);
    // Both ends of the plain range by example: 1e14 has exponent 15 and is written out in full,
    // 1e15 has 16 and becomes "1E15"; 0.00012 has -3 and stays plain, 0.000012 has -4 and becomes
    // "1.2E-5".
    if (exponent > 15 || exponent < -3) {
        out += digits[0];
        if (digits.size() > 1) {
            out += decimal;
            out += digits.substr(1);
        }
        out += 'E';
        out += std::to_string(exp10);
    } else if (exponent <= 0) {
        // For 0.00012, exponent -3 puts three zeros between the separator and "12".
        out += '0';
        out += decimal;
        out += std::string(static_cast<size_t>(-exponent), '0');
        out += digits;
    } else {
        const size_t whole = static_cast<size_t>(exponent);
        // Trailing zeros were stripped, so a whole number gets them back: 1200 is held as "12"
        // with exponent 4.
        if (digits.size() <= whole) {
            out += digits + std::string(whole - digits.size(), '0');
        } else {
            out += digits.substr(0, whole);
            out += decimal;
            out += digits.substr(whole);
        }
    }
    return out;
}

bool TryStrToDate(const std::string& text, TDateTime& value, const FormatSettings& fs) {
    size_t pos = 0;
    TDateTime v;
    // The scan works on a local value, so the caller's variable keeps its content when the text is
    // refused.
    if (!ScanDate(text, pos, fs, v) || !AtEnd(text, pos)) return false;
    value = v;
    return true;
}

// Places a two-digit year in the hundred years that begin window years before the current one.
// With 2024 and a window of 50 these are 1974 to 2073; a window of 0 or less means the current
// century.
int ExpandTwoDigitYear(int year, int currentYear, const FormatSettings& fs) {
    const int window = fs.TwoDigitYearCenturyWindow;
    if (window <= 0) return currentYear / 100 * 100 + year;
    // In that example the base is 1974 / 100 * 100 = 1900: 74 becomes 1974 and stays, 73 becomes
    // 1973, which lies before the window, and moves to 2073.
    year += (currentYear - window) / 100 * 100;
    return year < currentYear - window ? year + 100 : year;
}

TDateTime StrToDate(const std::string& text, const FormatSettings& fs) {
    TDateTime v;
    if (!TryStrToDate(text, v, fs)) throw EConvertError("'" + Excerpt(text) + "' is not a valid date");
    return v;
}

bool TryStrToTime(const std::string& text, TDateTime& value, const FormatSettings& fs) {
    size_t pos = 0;
    TDateTime v;
    if (!ScanTime(text, pos, fs, v) || !AtEnd(text, pos)) return false;
    value = v;
    return true;
}

TDateTime StrToTime(const std::string& text, const FormatSettings& fs) {
    TDateTime v;
    if (!TryStrToTime(text, v, fs)) throw EConvertError("'" + Excerpt(text) + "' is not a valid time");
    return v;
}

namespace {

// The first day and the day after the last of years 1 to 9999 as day numbers.
constexpr double kFirstDay = -693593.0;
// Exclusive, so that any time of day on the last day, 2958465.5 for its noon, is still in range.
constexpr double kPastLastDay = 2958466.0;

// Only the text is folded to lower case, so prefix must be given in lower case.
bool StartsWithNoCase(const std::string& text, size_t at, const char* prefix) {
    for (size_t k = 0; prefix[k] != 0; ++k) {
        if (at + k >= text.size()) return false;
        if (std::tolower(static_cast<unsigned char>(text[at + k])) != prefix[k]) return false;
    }
    return true;
}

// Whether a format shows a morning/afternoon marker, which puts its hours on a 12-hour clock.
bool HasDayHalfMarker(const std::string& format) {
    for (size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        if (c == '"' || c == '\'') {
            const size_t close = format.find(c, i + 1);
            // An unclosed quote makes the rest literal, as AppendDateTime treats it, so no marker
            // can follow.
            if (close == std::string::npos) return false;
            i = close;
        } else if (StartsWithNoCase(format, i, "ampm") || StartsWithNoCase(format, i, "am/pm") ||
                   StartsWithNoCase(format, i, "a/p")) {
            return true;
        }
    }
    return false;
}

// Appends value written by format to out. depth is 0 for the caller's format and grows by one with
// each settings format entered; at depth 2 a further one is copied as text, which bounds the
// recursion.
void AppendDateTime(std::string& out, const std::string& format, TDateTime value, const FormatSettings& fs,
                    int depth) {
    const DateParts d = DecodeDate(value);
    const TimeParts t = DecodeTime(value);
    // Found before the walk, because the marker usually stands after the hours it changes. Each
    // nested format is judged by itself: a marker in the long time format does not alter hours
    // written directly in the caller's format.
    const bool twelveHour = HasDayHalfMarker(format);
    const bool afternoon = t.hour >= 12;
    auto pad = [](int v, int width) {
        std::string s = std::to_string(v);
        return s.size() < static_cast<size_t>(width)
                   ? std::string(static_cast<size_t>(width) - s.size(), '0') + s
                   : s;
    };
    // The settings' own formats ("c", "t", "ddddd") are expanded once; a settings format that
    // names itself again is copied rather than expanded forever.
    auto expand = [&](const std::string& nested) {
        if (depth < 2)
            AppendDateTime(out, nested, value, fs, depth + 1);
        else
            out += nested;
    };
    // Days of the week: 30 December 1899 was a Saturday.
    const int weekday = static_cast<int>(((static_cast<int64_t>(std::floor(value)) + 6) % 7 + 7) % 7);
    // Each turn takes a run of the same letter in either case, so "Mm" counts as "mm", and the
    // run's length picks the form.
    size_t i = 0;
    while (i < format.size()) {
        const char c = format[i];
        const char l = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        size_t run = 1;
        while (i + run < format.size() && std::tolower(static_cast<unsigned char>(format[i + run])) == l)
            ++run;
        if (c == '"' || c == '\'') {
            const size_t close = format.find(c, i + 1);
            // Without a closing quote the literal runs to the end of the format, and i then lands
            // past it and ends the loop.
            const size_t end = close == std::string::npos ? format.size() : close;
            out += format.substr(i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        if (l == 'a') {
            // "ampm" shows the locale's designators (AM and PM where it has none); "am/pm" and
            // "a/p" show the letters in the case they are written.
            if (StartsWithNoCase(format, i, "ampm")) {
                const std::string& mark = afternoon ? fs.TimePMString : fs.TimeAMString;
                out += !mark.empty() ? mark : afternoon ? "PM" : "AM";
                i += 4;
                continue;
            }
            if (StartsWithNoCase(format, i, "am/pm")) {
                out += afternoon ? format.substr(i + 3, 2) : format.substr(i, 2);
                i += 5;
                continue;
            }
            if (StartsWithNoCase(format, i, "a/p")) {
                out += afternoon ? format[i + 2] : format[i];
                i += 3;
                continue;
            }
            // An 'a' that starts no marker is plain text. One is taken at a time, so that a marker
            // beginning at the next character is still seen.
            out += c;
            ++i;
            continue;
        }
        switch (l) {
            case 'd':
                // Weekday 0 is Sunday, so the name tables start there: day 1, 31 December 1899,
                // gives (1 + 6) % 7 = 0. The second remainder keeps days before 1899's end from
                // giving a negative index: day -8 gives -2, then 5, a Friday.
                if (run <= 2)
                    out += pad(d.day, static_cast<int>(run));
                else if (run == 3)
                    out += fs.ShortDayNames[static_cast<size_t>(weekday)];
                else if (run == 4)
                    out += fs.LongDayNames[static_cast<size_t>(weekday)];
                else if (run == 5)
                    expand(fs.ShortDateFormat);
                else
                    expand(fs.LongDateFormat);
                break;
            case 'm':
                if (run <= 2)
                    out += pad(d.month, static_cast<int>(run));
                else if (run == 3)
                    out += fs.ShortMonthNames[static_cast<size_t>(d.month - 1)];
                else
                    out += fs.LongMonthNames[static_cast<size_t>(d.month - 1)];
                break;
            // Three or more letters give four digits; 2005 is "05" under "y" and "yy" alike.
            case 'y': out += run >= 3 ? pad(d.year, 4) : pad(d.year % 100, 2); break;
            case 'h': {
                int hour = t.hour;
                // On the 12-hour clock both 0 and 12 show as 12, and 13 shows as 1.
                if (twelveHour) hour = hour % 12 == 0 ? 12 : hour % 12;
                out += pad(hour, run >= 2 ? 2 : 1);
                break;
            }
            case 'n': out += pad(t.minute, run >= 2 ? 2 : 1); break;
            case 's': out += pad(t.second, run >= 2 ? 2 : 1); break;
            // 7 milliseconds are "7" under "z" and "zz", and "007" from three letters on.
            case 'z': out += pad(t.millisecond, run >= 3 ? 3 : 1); break;
            case 'c':
                // The short date, then the long time unless the time is midnight.
                for (size_t k = 0; k < run; ++k) {
                    expand(fs.ShortDateFormat);
                    if (t.hour != 0 || t.minute != 0 || t.second != 0 || t.millisecond != 0) {
                        out += ' ';
                        expand(fs.LongTimeFormat);
                    }
                }
                break;
            case 't':
                if (run == 1)
                    expand(fs.ShortTimeFormat);
                else
                    expand(fs.LongTimeFormat);
                // At most two letters are used up here, and the rest are read again: "ttt" gives
                // the long time followed by the short one.
                run = std::min<size_t>(run, 2);
                break;
            case '/':
                for (size_t k = 0; k < run; ++k) out += SeparatorUtf8(fs.DateSeparator);
                break;
            case ':':
                for (size_t k = 0; k < run; ++k) out += SeparatorUtf8(fs.TimeSeparator);
                break;
            // Unknown characters are copied from the format itself, which keeps their case.
            default: out += format.substr(i, run); break;
        }
        i += run;
    }
}

}  // namespace

std::string FormatDateTime(const std::string& format, TDateTime value, const FormatSettings& fs) {
    // Written as a negated range so that NaN, for which both comparisons are false, is refused
    // too.
    if (!(value >= kFirstDay && value < kPastLastDay)) throw EConvertError("Invalid argument to date encode");
    std::string out;
    AppendDateTime(out, format, value, fs, 0);
    return out;
}

namespace {

// A value as decimal digits: value = 0.digits × 10^point, digits without leading zeros (empty
// for zero).
struct DecimalDigits {
    std::string digits;
    int point = 0;
};

// |value| to 15 significant digits, the precision a double's decimal form can be trusted to.
DecimalDigits ToDecimalDigits(double value) {
    // 1234.5 becomes digits "12345" with point 4, and 0.005 becomes "5" with point -2. The sign is
    // dropped; FormatFloatSection takes it from the value.
    DecimalDigits out;
    if (value == 0) return out;
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.14e", std::fabs(value));
    const char* e = std::strchr(buffer, 'e');
    for (const char* p = buffer; p != e; ++p)
        if (*p != '.') out.digits += *p;
    out.point = std::atoi(e + 1) + 1;
    while (!out.digits.empty() && out.digits.back() == '0') out.digits.pop_back();
    return out;
}

// The integer digits and `decimals` fraction digits of a decimal value, rounded half away from
// zero at the last fraction digit kept.
void RoundFixed(const DecimalDigits& v, int decimals, std::string& integer, std::string& fraction) {
    // All digits from the units place down to the last kept decimal, as one string.
    std::string all;
    // A point of 0 or less leaves no integer digits, and the loop below adds none. Places past the
    // stored digits are zeros: "12" with point 4 gives "1200".
    const int intLength = std::max(v.point, 0);
    for (int k = 0; k < intLength; ++k)
        all += k < static_cast<int>(v.digits.size()) ? v.digits[static_cast<size_t>(k)] : '0';
    // One units digit must exist, or a carry out of the fraction would have to be told apart from
    // a longer fraction.
    if (all.empty()) all.assign(1, '0');
    const int fracStart = v.point;  // index in v.digits of the first fraction digit
    for (int k = 0; k < decimals; ++k) {
        // Negative while still in the zeros between the decimal point and the first stored digit.
        const int at = fracStart + k;
        all += at >= 0 && at < static_cast<int>(v.digits.size()) ? v.digits[static_cast<size_t>(at)] : '0';
    }
    const int next = fracStart + decimals;
    // Looks at the first dropped digit alone. 0.005 to two places has next = -2 + 2 = 0, finds '5'
    // and gives "01"; to one place next is -1, a zero, and nothing is rounded. As decimal digits
    // decide, 1.005 gives 1.01 although its double lies slightly below.
    if (next >= 0 && next < static_cast<int>(v.digits.size()) && v.digits[static_cast<size_t>(next)] >= '5') {
        // The carry turns trailing nines into zeros and raises the digit before them; with nines
        // alone a new leading 1 is added, so 9.99 to one place goes from "99" to "100", split
        // below into "10" and "0".
        int k = static_cast<int>(all.size()) - 1;
        while (k >= 0 && all[static_cast<size_t>(k)] == '9') all[static_cast<size_t>(k--)] = '0';
        if (k >= 0)
            ++all[static_cast<size_t>(k)];
        else
            all.insert(all.begin(), '1');
    }
    integer = all.substr(0, all.size() - static_cast<size_t>(decimals));
    fraction = all.substr(all.size() - static_cast<size_t>(decimals));
    size_t lead = 0;
    while (lead < integer.size() && integer[lead] == '0') ++lead;
    integer.erase(0, lead);  // "" for a value below 1
}

// The sections of a float format: text between semicolons outside quotes.
std::vector<std::string> SplitFloatSections(const std::string& format) {
    // Starts with one section, so even an empty format has a first one for FormatFloat to look at.
    std::vector<std::string> sections(1);
    char quote = 0;
    for (char c : format) {
        if (quote != 0) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == ';') {
            sections.emplace_back();
            continue;
        }
        // Quotes stay in the section, because the later passes need them to tell literal text from
        // digit places.
        sections.back() += c;
    }
    return sections;
}

struct FloatPattern {
    int intPlaces = 0;      // 0 and # before the decimal point
    int intZeros = 0;       // places from the first 0 before the point to the point
    int decPlaces = 0;      // 0 and # after the decimal point
    int decZeros = 0;       // decimal places up to the last 0
    bool grouping = false;  // a ',' between digit places
    bool scientific = false;
    size_t exponentAt = 0;  // where E or e stands
    int exponentDigits = 0;
};

// Collects what must be known before the first digit is written; quoted text is skipped.
// "#,##0.0#" gives four integer places with one zero, two decimal places with one zero, and
// grouping.
FloatPattern ReadFloatPattern(const std::string& section) {
    FloatPattern p;
    bool point = false;
    bool commaPending = false;
    int firstIntZero = -1;
    for (size_t i = 0; i < section.size(); ++i) {
        const char c = section[i];
        if (c == '"' || c == '\'') {
            const size_t close = section.find(c, i + 1);
            i = close == std::string::npos ? section.size() : close;
        } else if (c == '0' || c == '#') {
            if (point) {
                ++p.decPlaces;
                // Moves to the latest 0 seen, so in "0.0#0" all three decimal places are kept.
                if (c == '0') p.decZeros = p.decPlaces;
            } else {
                if (c == '0' && firstIntZero < 0) firstIntZero = p.intPlaces;
                ++p.intPlaces;
                // A comma groups only when a digit place follows it: "#,##0" does, "0," does not.
                if (commaPending) p.grouping = true;
            }
        } else if (c == '.' && !point) {
            point = true;
        } else if (c == ',' && !point && p.intPlaces > 0) {
            commaPending = true;
        } else if ((c == 'E' || c == 'e') && i + 1 < section.size() &&
                   (section[i + 1] == '+' || section[i + 1] == '-')) {
            p.scientific = true;
            p.exponentAt = i;
            size_t k = i + 2;
            while (k < section.size() && section[k] == '0') ++p.exponentDigits, ++k;
            // The pattern ends at the exponent; digit places after it are not counted.
            break;
        }
    }
    // Any # after the first 0 counts as a zero place as well: "#0##" has three.
    if (firstIntZero >= 0) p.intZeros = p.intPlaces - firstIntZero;
    return p;
}

// Writes value by one section: digits are rounded to the decimal places, trimmed and padded to the
// zero places, and then put where the section's places stand, with other characters copied between
// them.
std::string FormatFloatSection(const std::string& section, double value, const FormatSettings& fs) {
    const FloatPattern p = ReadFloatPattern(section);
    std::string out;
    if (p.intPlaces == 0 && p.decPlaces == 0 && !p.scientific) {
        // No digit places: the section's text alone.
        for (size_t i = 0; i < section.size(); ++i) {
            const char c = section[i];
            if (c == '"' || c == '\'') {
                const size_t close = section.find(c, i + 1);
                const size_t end = close == std::string::npos ? section.size() : close;
                out += section.substr(i + 1, end - i - 1);
                i = end;
            } else if (c != ',') {
                // Commas are dropped here as they are beside digit places.
                out += c;
            }
        }
        return out;
    }
    DecimalDigits digits = ToDecimalDigits(value);
    int exponent = 0;
    std::string integer, fraction;
    if (p.scientific) {
        const int lead = std::max(p.intPlaces, 1);
        if (!digits.digits.empty()) {
            // Scales the number so that lead digits stand before the point: 12345 under "0.00E+00"
            // has point 5 and lead 1, hence exponent 4 and the result "1.23E+04".
            exponent = digits.point - lead;
            DecimalDigits mantissa{digits.digits, lead};
            RoundFixed(mantissa, p.decPlaces, integer, fraction);
            if (static_cast<int>(integer.size()) > lead) {  // 9.99 rounded up to 10.0
                ++exponent;
                // Rounds the original digits again with the point one place further left, so 9.99
                // under "0.0E+0" becomes 1.0 with the exponent raised by one.
                mantissa.point = lead - 1;
                RoundFixed(mantissa, p.decPlaces, integer, fraction);
                integer = integer.substr(0, static_cast<size_t>(lead));
            }
        } else {
            // Zero has no digits to scale: the exponent stays 0 and the integer part is filled by
            // the padding below.
            fraction.assign(static_cast<size_t>(p.decPlaces), '0');
        }
    } else {
        RoundFixed(digits, p.decPlaces, integer, fraction);
    }
    // Drops zeros only from # places: under "0.0##" the value 2.5 keeps "5" and 2 keeps "0". Under
    // "0.##" the value 2 keeps no fraction at all.
    while (static_cast<int>(fraction.size()) > p.decZeros && !fraction.empty() && fraction.back() == '0')
        fraction.pop_back();
    while (static_cast<int>(integer.size()) < p.intZeros) integer.insert(integer.begin(), '0');
    // Judged after rounding, so that -0.001 under "0.00" is written "0.00" without a minus.
    const bool zero = integer.find_first_not_of('0') == std::string::npos &&
                      fraction.find_first_not_of('0') == std::string::npos;
    bool minusDue = value < 0 && !zero;
    // Called at digit places and at the point, and writes once, so the minus follows any leading
    // text: -5 under "$0" is "$-5".
    auto minus = [&] {
        if (minusDue) out += '-', minusDue = false;
    };
    const std::string thousands = SeparatorUtf8(fs.ThousandSeparator);
    const int intLength = static_cast<int>(integer.size());
    int intPlace = 0;  // integer places met so far
    int decPlace = 0;
    bool point = false;
    auto emitIntegerDigit = [&](int at) {
        out += integer[static_cast<size_t>(at)];
        // A separator follows a digit with a multiple of three digits still to come: in 1234567
        // after the 1 (six left) and after the 4 (three left).
        const int rest = intLength - 1 - at;
        if (p.grouping && rest > 0 && rest % 3 == 0) out += thousands;
    };
    for (size_t i = 0; i < section.size(); ++i) {
        const char c = section[i];
        if (c == '"' || c == '\'') {
            const size_t close = section.find(c, i + 1);
            const size_t end = close == std::string::npos ? section.size() : close;
            out += section.substr(i + 1, end - i - 1);
            i = end;
        } else if (p.scientific && i == p.exponentAt) {
            // The integer digits were all placed, so only the exponent is left to write.
            out += c;
            // "E+" shows the sign in both directions, "E-" only a negative one: 100 is "1E+2"
            // under "0E+0" and "1E2" under "0E-0".
            if (exponent < 0)
                out += '-';
            else if (section[i + 1] == '+')
                out += '+';
            std::string e = std::to_string(std::abs(exponent));
            while (static_cast<int>(e.size()) < p.exponentDigits) e.insert(e.begin(), '0');
            out += e;
            // Together with the loop's own step this passes the E, its sign and its zeros, which
            // would otherwise be taken for digit places.
            i += 1 + static_cast<size_t>(p.exponentDigits);
        } else if ((c == '0' || c == '#') && !point) {
            minus();
            // The first place takes any digits beyond the places; places before the digits start
            // stay empty (the 0 places were filled with zeros already).
            const int offset = p.intPlaces - intLength;  // places without a digit
            // 1234567 in four places has offset -3: the first place writes digits 0 to 3, and the
            // others one each. 42 in four # places has offset 2, so the first two places write
            // nothing.
            if (intPlace == 0 && offset < 0)
                for (int k = 0; k <= -offset; ++k) emitIntegerDigit(k);
            else if (intPlace - offset >= 0)
                emitIntegerDigit(intPlace - offset);
            ++intPlace;
        } else if (c == '.' && !point) {
            point = true;
            minus();
            // With no place before the point the integer digits are still shown: 12.5 under ".00"
            // is "12.50".
            if (p.intPlaces == 0)
                for (int k = 0; k < intLength; ++k) emitIntegerDigit(k);
            // A fraction trimmed to nothing takes its separator along, so 2 under "0.##" is "2",
            // not "2.".
            if (!fraction.empty()) out += SeparatorUtf8(fs.DecimalSeparator);
        } else if ((c == '0' || c == '#') && point) {
            // Places whose zeros were trimmed write nothing.
            if (decPlace < static_cast<int>(fraction.size())) out += fraction[static_cast<size_t>(decPlace)];
            ++decPlace;
        } else if (c == ',' && !point) {
            // Grouping is written by the digits themselves.
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

// Picks one of up to three sections, for positive, negative and zero values, and lets it do the
// writing. A section that is absent or empty falls back to the first.
std::string FormatFloat(const std::string& format, double value, const FormatSettings& fs) {
    if (format.size() > kMaxFloatFormat) throw EConvertError("Format string too long");
    if (!std::isfinite(value)) return FloatToStr(value, fs);
    const std::vector<std::string> sections = SplitFloatSections(format);
    // An empty first section means general notation for every value, even when later sections have
    // text.
    if (sections[0].empty()) return FloatToStr(value, fs);
    // The magnitude is passed, so the section's own text has to show the sign: -1.5 under
    // "0.00;(0.00)" is "(1.50)".
    if (value < 0 && sections.size() > 1 && !sections[1].empty())
        return FormatFloatSection(sections[1], -value, fs);
    if (value == 0 && sections.size() > 2 && !sections[2].empty())
        return FormatFloatSection(sections[2], value, fs);
    return FormatFloatSection(sections[0], value, fs);
}

// Goes through FormatDateTime, so a value outside years 1 to 9999 throws; TimeToStr shares that
// check.
std::string DateToStr(TDateTime value, const FormatSettings& fs) {
    return FormatDateTime(fs.ShortDateFormat, value, fs);
}

std::string TimeToStr(TDateTime value, const FormatSettings& fs) {
    return FormatDateTime(fs.LongTimeFormat, value, fs);
}

// The current local time as a day number plus a fraction of a day, to the millisecond.
TDateTime Now() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    // tm counts years from 1900 and months from 0. A leap second, reported as 60, is held at 59 to
    // stay an ordinary time of day.
    return EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) +
           EncodeTime(local.tm_hour, local.tm_min, std::min(local.tm_sec, 59), static_cast<int>(ms));
}

}  // namespace rtl
