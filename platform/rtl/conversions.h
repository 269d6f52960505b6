#pragma once
// Text to number and date conversions, and back, under explicit format settings. The parsing
// rules and error messages are fixed, because simulation files and climate files written under
// those rules must read the same way on every machine and in every version.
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
// h:n[:s[.z]] with an optional AM/PM. EConvertError "'<text>' is not a valid time".
TDateTime StrToTime(const std::string& text, const FormatSettings& fs);
bool TryStrToTime(const std::string& text, TDateTime& value, const FormatSettings& fs);

// Tokens: d dd m mm yy yyyy h hh n nn s ss z zzz, '/' (DateSeparator), ':' (TimeSeparator),
// text in quotes copied; other characters copied.
std::string FormatDateTime(const std::string& format, TDateTime value, const FormatSettings& fs);
std::string DateToStr(TDateTime value, const FormatSettings& fs);
std::string TimeToStr(TDateTime value, const FormatSettings& fs);

// The current local date and time as a day number.
TDateTime Now();

}  // namespace rtl
