#pragma once
// Text to number and date conversions, and back, under explicit format settings. The parsing
// rules and error messages are fixed, because simulation files and climate files written under
// those rules must read the same way on every machine and in every version.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/rtl/dates.h"
#include "platform/rtl/format_settings.h"

namespace rtl {

// Leading blanks, an optional sign, decimal digits or hexadecimal after '$', '0x' or 'x';
// nothing after the digits. Outside the 32-bit range is an error.
// EConvertError "'<text>' is not a valid integer value".
int32_t StrToInt(const std::string& text);
bool TryStrToInt(const std::string& text, int32_t& value);
int64_t StrToInt64(const std::string& text);
bool TryStrToInt64(const std::string& text, int64_t& value);

// Blanks around, an optional sign, digits with at most one DecimalSeparator (digits on at least
// one side), an optional exponent (E or e, optional sign, digits). No thousands separators.
// EConvertError "'<text>' is not a valid floating point value"; values beyond the double range too.
double StrToFloat(const std::string& text, const FormatSettings& fs);
bool TryStrToFloat(const std::string& text, double& value, const FormatSettings& fs);
// As StrToFloat, then rounded to single precision; a value beyond the single range is an error.
float StrToSingle(const std::string& text, const FormatSettings& fs);
bool TryStrToSingle(const std::string& text, float& value, const FormatSettings& fs);

// General format with 15 significant digits: "123.456", "0.0001", "1E-5", "1.5E20", "-INF", "NAN".
std::string FloatToStr(double value, const FormatSettings& fs);

// Day, month and year as numbers in the short date order, separated by DateSeparator (blanks
// around the parts are allowed); two numbers mean the current year; a two-digit year is placed
// by the century window. EConvertError "'<text>' is not a valid date".
TDateTime StrToDate(const std::string& text, const FormatSettings& fs);
bool TryStrToDate(const std::string& text, TDateTime& value, const FormatSettings& fs);
// A year written with one or two digits placed by the century window: in the hundred years from
// `currentYear` - TwoDigitYearCenturyWindow on; with no window (0 or less), in the century of
// `currentYear`.
int ExpandTwoDigitYear(int year, int currentYear, const FormatSettings& fs);
// h:n[:s[.z]] with an optional AM/PM. EConvertError "'<text>' is not a valid time".
TDateTime StrToTime(const std::string& text, const FormatSettings& fs);
bool TryStrToTime(const std::string& text, TDateTime& value, const FormatSettings& fs);

// Tokens, without case: d dd (day), ddd dddd (day name), ddddd (ShortDateFormat), dddddd
// (LongDateFormat), m mm (month), mmm mmmm (month name), yy yyyy, h hh, n nn, s ss, z zzz, c (short
// date, then the long time unless it is midnight), t (ShortTimeFormat), tt (LongTimeFormat),
// "ampm" (the locale's designators, AM and PM where it has none), "am/pm" and "a/p" (those
// letters in the case written; any of the three puts h on a 12-hour clock), '/' (DateSeparator),
// ':' (TimeSeparator); text in quotes copied; other characters copied. A day number outside years
// 1 to 9999 (or not a number) is EConvertError "Invalid argument to date encode".
std::string FormatDateTime(const std::string& format, TDateTime value, const FormatSettings& fs);

// The longest format FormatFloat takes.
constexpr size_t kMaxFloatFormat = 224;
// A number through a digit pattern: up to three sections "positive;negative;zero" (an empty
// negative or zero section falls back to the first; the negative one shows no minus sign of its
// own); "0" a digit or 0, "#" a digit or nothing, the first "." the DecimalSeparator, a ","
// between digit places groups the integer digits by thousands, "E+0", "E-0", "e+0", "e-0"
// scientific with at least as many exponent digits as zeros; text in quotes and other
// characters copied. The value is rounded, half away from zero, from its 15 significant digits
// to the decimal places; all integer digits are written, those beyond the places at the first
// one. An empty format or first section gives FloatToStr. A format longer than kMaxFloatFormat
// is EConvertError "Format string too long".
std::string FormatFloat(const std::string& format, double value, const FormatSettings& fs);
std::string DateToStr(TDateTime value, const FormatSettings& fs);
std::string TimeToStr(TDateTime value, const FormatSettings& fs);

// The current local date and time as a day number.
TDateTime Now();

}  // namespace rtl
