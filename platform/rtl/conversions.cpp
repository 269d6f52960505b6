#include "platform/rtl/conversions.h"

#include <cctype>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>
#include <vector>

#include "platform/rtl/exceptions.h"

namespace rtl {
namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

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
    if (i >= text.size()) return false;
    // Accumulate the magnitude in unsigned arithmetic so the most negative value fits.
    const uint64_t limit = negative ? static_cast<uint64_t>(-(lo + 1)) + 1 : static_cast<uint64_t>(hi);
    uint64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        const int d = base == 16 ? HexValue(text[i]) : (IsDigit(text[i]) ? text[i] - '0' : -1);
        if (d < 0) return false;
        if (magnitude > (limit - static_cast<uint64_t>(d)) / static_cast<uint64_t>(base)) return false;
        magnitude = magnitude * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
    }
    out = negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
    return true;
}

[[noreturn]] void InvalidInteger(const std::string& text) {
    throw EConvertError("'" + text + "' is not a valid integer value");
}
[[noreturn]] void InvalidFloat(const std::string& text) {
    throw EConvertError("'" + text + "' is not a valid floating point value");
}

// Copies the number into C syntax ('.' as separator), checking the grammar on the way.
bool NormaliseFloat(const std::string& text, char16_t decimalUnit, std::string& out) {
    const std::string decimal = SeparatorUtf8(decimalUnit);
    size_t b = 0, e = text.size();
    while (b < e && IsBlank(text[b])) ++b;
    while (e > b && IsBlank(text[e - 1])) --e;
    size_t i = b;
    out.clear();
    if (i < e && (text[i] == '+' || text[i] == '-')) out += text[i++];
    size_t digits = 0;
    while (i < e && IsDigit(text[i])) out += text[i++], ++digits;
    if (!decimal.empty() && text.compare(i, decimal.size(), decimal) == 0 && i + decimal.size() <= e) {
        out += '.';
        i += decimal.size();
        while (i < e && IsDigit(text[i])) out += text[i++], ++digits;
    }
    if (digits == 0) return false;
    if (i < e && (text[i] == 'e' || text[i] == 'E')) {
        out += 'e';
        ++i;
        if (i < e && (text[i] == '+' || text[i] == '-')) out += text[i++];
        size_t expDigits = 0;
        while (i < e && IsDigit(text[i])) out += text[i++], ++expDigits;
        if (expDigits == 0) return false;
    }
    return i == e;
}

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
        if (++digits > 9) return false;
    }
    value = static_cast<int>(v);
    return digits > 0;
}

bool ScanChar(const std::string& s, size_t& pos, char16_t unit) {
    while (pos < s.size() && IsBlank(s[pos])) ++pos;
    const std::string c = SeparatorUtf8(unit);
    if (!c.empty() && s.compare(pos, c.size(), c) == 0) {
        pos += c.size();
        return true;
    }
    return false;
}

bool ScanDate(const std::string& s, size_t& pos, const FormatSettings& fs, TDateTime& value) {
    int n[3] = {0, 0, 0}, digits[3] = {0, 0, 0};
    int count = 0;
    if (!ScanNumber(s, pos, n[0], digits[0])) return false;
    count = 1;
    while (count < 3) {
        size_t save = pos;
        if (!ScanChar(s, pos, fs.DateSeparator)) break;
        if (!ScanNumber(s, pos, n[count], digits[count])) {
            pos = save;
            return false;
        }
        ++count;
    }
    if (count < 2) return false;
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
    if (count == 3 && yearDigits <= 2) {
        const int window = fs.TwoDigitYearCenturyWindow;
        const int current = CurrentYear();
        int century = (current - window) / 100 * 100;
        if (window <= 0) century = current / 100 * 100;
        y += century;
        if (window > 0 && y < current - window) y += 100;
    }
    return TryEncodeDate(y, m, d, value);
}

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
    auto matchWord = [&](const char* word) {
        size_t k = 0;
        while (word[k] && pos + k < s.size() &&
               std::toupper(static_cast<unsigned char>(s[pos + k])) == word[k])
            ++k;
        if (word[k] != 0) return false;
        pos += k;
        return true;
    };
    if (matchWord("AM") || matchWord("A")) {
        if (h > 12 || h == 0) return false;
        if (h == 12) h = 0;
    } else if (matchWord("PM") || matchWord("P")) {
        if (h > 12 || h == 0) return false;
        if (h != 12) h += 12;
    }
    return TryEncodeTime(h, n, sec, ms, value);
}

bool AtEnd(const std::string& s, size_t pos) {
    while (pos < s.size() && IsBlank(s[pos])) ++pos;
    return pos == s.size();
}

}  // namespace

bool TryStrToInt(const std::string& text, int32_t& value) {
    int64_t v;
    if (!ParseInteger(text, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), v))
        return false;
    value = static_cast<int32_t>(v);
    return true;
}

int32_t StrToInt(const std::string& text) {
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

bool TryStrToFloat(const std::string& text, double& value, const FormatSettings& fs) {
    std::string c;
    if (!NormaliseFloat(text, fs.DecimalSeparator, c)) return false;
    const char* first = c.data();
    if (*first == '+') ++first;
    double v = 0;
    const auto r = std::from_chars(first, c.data() + c.size(), v);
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
    if (!TryStrToFloat(text, v, fs) || std::fabs(v) > std::numeric_limits<float>::max()) return false;
    value = static_cast<float>(v);
    return true;
}

float StrToSingle(const std::string& text, const FormatSettings& fs) {
    float v;
    if (!TryStrToSingle(text, v, fs)) InvalidFloat(text);
    return v;
}

std::string FloatToStr(double value, const FormatSettings& fs) {
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
    if (value == 0) return "0";
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.14e", value);
    // buf: [-]d.dddddddddddddde[+-]xx
    std::string s(buf);
    const bool negative = s[0] == '-';
    if (negative) s.erase(0, 1);
    const size_t epos = s.find('e');
    const int exp10 = std::atoi(s.c_str() + epos + 1);
    std::string digits = s.substr(0, 1) + s.substr(2, epos - 2);
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    const int exponent = exp10 + 1;  // value = 0.digits × 10^exponent
    std::string out = negative ? "-" : "";
    const std::string decimal = SeparatorUtf8(fs.DecimalSeparator);
    if (exponent > 15 || exponent < -3) {
        out += digits[0];
        if (digits.size() > 1) {
            out += decimal;
            out += digits.substr(1);
        }
        out += 'E';
        out += std::to_string(exp10);
    } else if (exponent <= 0) {
        out += '0';
        out += decimal;
        out += std::string(static_cast<size_t>(-exponent), '0');
        out += digits;
    } else {
        const size_t whole = static_cast<size_t>(exponent);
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
    if (!ScanDate(text, pos, fs, v) || !AtEnd(text, pos)) return false;
    value = v;
    return true;
}

TDateTime StrToDate(const std::string& text, const FormatSettings& fs) {
    TDateTime v;
    if (!TryStrToDate(text, v, fs)) throw EConvertError("'" + text + "' is not a valid date");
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
    if (!TryStrToTime(text, v, fs)) throw EConvertError("'" + text + "' is not a valid time");
    return v;
}

std::string FormatDateTime(const std::string& format, TDateTime value, const FormatSettings& fs) {
    const DateParts d = DecodeDate(value);
    const TimeParts t = DecodeTime(value);
    std::string out;
    auto pad = [](int v, int width) {
        std::string s = std::to_string(v);
        return s.size() < static_cast<size_t>(width)
                   ? std::string(static_cast<size_t>(width) - s.size(), '0') + s
                   : s;
    };
    size_t i = 0;
    while (i < format.size()) {
        const char c = format[i];
        const char l = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        size_t run = 1;
        while (i + run < format.size() && std::tolower(static_cast<unsigned char>(format[i + run])) == l)
            ++run;
        if (c == '"' || c == '\'') {
            const size_t close = format.find(c, i + 1);
            const size_t end = close == std::string::npos ? format.size() : close;
            out += format.substr(i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        switch (l) {
            case 'd': out += pad(d.day, run >= 2 ? 2 : 1); break;
            case 'm': out += pad(d.month, run >= 2 ? 2 : 1); break;
            case 'y': out += run >= 3 ? pad(d.year, 4) : pad(d.year % 100, 2); break;
            case 'h': out += pad(t.hour, run >= 2 ? 2 : 1); break;
            case 'n': out += pad(t.minute, run >= 2 ? 2 : 1); break;
            case 's': out += pad(t.second, run >= 2 ? 2 : 1); break;
            case 'z': out += pad(t.millisecond, run >= 3 ? 3 : 1); break;
            case '/':
                for (size_t k = 0; k < run; ++k) out += SeparatorUtf8(fs.DateSeparator);
                break;
            case ':':
                for (size_t k = 0; k < run; ++k) out += SeparatorUtf8(fs.TimeSeparator);
                break;
            default: out += format.substr(i, run); break;
        }
        i += run;
    }
    return out;
}

std::string DateToStr(TDateTime value, const FormatSettings& fs) {
    return FormatDateTime(fs.ShortDateFormat, value, fs);
}

std::string TimeToStr(TDateTime value, const FormatSettings& fs) {
    return FormatDateTime(fs.LongTimeFormat, value, fs);
}

TDateTime Now() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    return EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) +
           EncodeTime(local.tm_hour, local.tm_min, std::min(local.tm_sec, 59), static_cast<int>(ms));
}

}  // namespace rtl
