#pragma once
// How numbers and dates are written in text that users produce: simulation files, SILO files and
// workbook cells follow the user's locale settings. One record carries those settings and is
// handed to every conversion, so nothing reads a global locale behind the caller's back.
#include <array>
#include <string>

namespace rtl {

enum class DateOrder { DMY, MDY, YMD };

// Separators are UTF-16 units, so a locale's no-break space as thousands separator (U+00A0,
// U+202F) is kept; text in UTF-8 writes and matches a separator as its UTF-8 sequence.
struct FormatSettings {
    char16_t DecimalSeparator = u'.';
    // u'\0' when the locale groups digits with no separator.
    char16_t ThousandSeparator = u',';
    char16_t DateSeparator = u'/';
    char16_t TimeSeparator = u':';
    // Tokens d, dd, m, mm, yy, yyyy; '/' stands for DateSeparator.
    std::string ShortDateFormat = "dd/mm/yyyy";
    // Tokens h, hh, n, nn, s, ss; ':' stands for TimeSeparator.
    std::string LongTimeFormat = "hh:nn:ss";
    std::string ShortTimeFormat = "hh:nn";
    // Tokens of FormatDateTime; the long form of a date ("dddddd").
    std::string LongDateFormat = "dddd, d mmmm yyyy";
    // Names for mmm, mmmm, ddd and dddd (UTF-8; months January first, days Sunday first) and the
    // morning and afternoon designators of "ampm" (empty where the locale has none).
    std::array<std::string, 12> ShortMonthNames{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::array<std::string, 12> LongMonthNames{"January",   "February", "March",    "April",
                                               "May",       "June",     "July",     "August",
                                               "September", "October",  "November", "December"};
    std::array<std::string, 7> ShortDayNames{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    std::array<std::string, 7> LongDayNames{"Sunday",   "Monday", "Tuesday", "Wednesday",
                                            "Thursday", "Friday", "Saturday"};
    std::string TimeAMString = "AM";
    std::string TimePMString = "PM";
    // Two-digit years fall in the hundred years ending this many years after the current year.
    int TwoDigitYearCenturyWindow = 50;
    // Money in Format's %m: the symbol (UTF-8), where it stands for positive amounts (0 "$1",
    // 1 "1$", 2 "$ 1", 3 "1 $") and for negative ones (0 "($1)", 1 "-$1", 2 "$-1", 3 "$1-",
    // 4 "(1$)", 5 "-1$", 6 "1-$", 7 "1$-", 8 "-1 $", 9 "-$ 1", 10 "1 $-", 11 "$ 1-", 12 "$ -1",
    // 13 "1- $", 14 "($ 1)", 15 "(1 $)"), and the digits after the separator. Locales leave these at
    // the invariant values; a caller that shows money sets them.
    std::string CurrencyString = "\u00A4";
    int CurrencyFormat = 0;
    int NegCurrFormat = 0;
    int CurrencyDecimals = 2;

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

// A separator as UTF-8 text; the empty text for u'\0' (no separator).
std::string SeparatorUtf8(char16_t separator);

// Applies "name=value" overrides separated by ';' (decimal, thousand, dateseparator, timeseparator,
// shortdate); EConvertError names the first entry it cannot use.
void ApplyFormatOverrides(FormatSettings& settings, const std::string& overrides);

}  // namespace rtl
