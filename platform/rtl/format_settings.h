#pragma once
// How numbers and dates are written in text that users produce: simulation files, SILO files and
// workbook cells follow the user's locale settings. One record carries those settings and is
// handed to every conversion, so nothing reads a global locale behind the caller's back.
#include <string>

namespace rtl {

enum class DateOrder { DMY, MDY, YMD };

struct FormatSettings {
    char DecimalSeparator = '.';
    // '\0' when the locale groups digits with no separator or with a character outside ASCII.
    char ThousandSeparator = ',';
    char DateSeparator = '/';
    char TimeSeparator = ':';
    // Tokens d, dd, m, mm, yy, yyyy; '/' stands for DateSeparator.
    std::string ShortDateFormat = "dd/mm/yyyy";
    // Tokens h, hh, n, nn, s, ss; ':' stands for TimeSeparator.
    std::string LongTimeFormat = "hh:nn:ss";
    std::string ShortTimeFormat = "hh:nn";
    // Two-digit years fall in the hundred years ending this many years after the current year.
    int TwoDigitYearCenturyWindow = 50;

    // '.', day/month/year: the settings of the C and POSIX locales.
    static FormatSettings Invariant();
    // The settings of a named locale ("" = the user's environment: LC_ALL, LC_NUMERIC, LC_TIME).
    // A locale that is not installed gives the invariant settings.
    static FormatSettings FromLocale(const std::string& name = "");

    // The settings a locale's data gives: its radix and thousands separator and its strftime
    // date format (for example "%d.%m.%Y").
    static FormatSettings FromLocaleData(const char* radix, const char* thousands, const char* dateFormat);

    DateOrder ShortDateOrder() const;
};

// Applies "name=value" overrides separated by ';' (decimal, thousand, dateseparator, timeseparator,
// shortdate); EConvertError names the first entry it cannot use.
void ApplyFormatOverrides(FormatSettings& settings, const std::string& overrides);

}  // namespace rtl
