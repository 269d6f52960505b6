/*
 * Builds the settings record from a locale or from override text. FromLocale opens the locale,
 * passes its raw strings to FromLocaleData for separators and date order, then copies month names,
 * day names and designators. Each step starts from the invariant values and replaces what it can
 * use, so unusable locale data leaves a default. ApplyFormatOverrides is stricter and raises an
 * error for an entry it cannot use.
 */
#include "platform/rtl/format_settings.h"

#include <langinfo.h>
#include <locale.h>

#include <cctype>
#include <cstdlib>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/utf.h"

namespace rtl {
namespace {

// Turns a strftime date format ("%d/%m/%Y", "%m/%d/%y", "%Y-%m-%d", "%d.%m.%Y") into the
// run-time's tokens, taking the separator from the first literal between two fields.
void ApplyStrftimeDate(const std::string& fmt, FormatSettings& fs) {
    // Collects one letter per date field in the order met: "%d.%m.%Y" gives "dmy" and the
    // separator '.'.
    std::string order;
    char separator = 0;
    for (size_t i = 0; i < fmt.size(); ++i) {
        if (fmt[i] == '%' && i + 1 < fmt.size()) {
            char c = fmt[++i];
            // These characters modify the field letter after them, so the letter that counts is
            // the next one.
            if (c == 'E' || c == 'O' || c == '-') {
                if (i + 1 >= fmt.size()) break;
                c = fmt[++i];
            }
            if (c == 'd' || c == 'e')
                order += 'd';
            else if (c == 'm')
                order += 'm';
            else if (c == 'y' || c == 'Y' || c == 'C')
                order += 'y';
            else if (c == 'D')
                order += "mdy", separator = separator ? separator : '/';
            else if (c == 'F')
                order += "ymd", separator = separator ? separator : '-';
        } else if (!order.empty() && separator == 0 && !std::isspace(static_cast<unsigned char>(fmt[i]))) {
            // Blanks are passed over, so "%d. %m. %Y" gives '.'. Literals before the first field
            // do not count.
            separator = fmt[i];
        }
    }
    // Changes nothing unless three fields and an ASCII separator were found. A byte from 0x80 up
    // is only a piece of a UTF-8 character and could not stand as a separator.
    if (order.size() < 3 || separator == 0 || static_cast<unsigned char>(separator) >= 0x80) return;
    fs.DateSeparator = separator;
    // The '/' in these patterns stands for DateSeparator, so they hold only the order. An order
    // other than these two becomes day first.
    if (order.compare(0, 3, "mdy") == 0)
        fs.ShortDateFormat = "mm/dd/yyyy";
    else if (order.compare(0, 3, "ymd") == 0)
        fs.ShortDateFormat = "yyyy/mm/dd";
    else
        fs.ShortDateFormat = "dd/mm/yyyy";
}

// The one UTF-16 unit a UTF-8 text of one character gives; 0 for any other text.
char16_t SingleUnit(const char* text) {
    if (text == nullptr || text[0] == 0) return 0;
    const std::u16string wide = Utf8ToUtf16(text);
    // A no-break space takes several bytes in UTF-8 but one unit here, so it is accepted. Longer
    // texts, characters needing a surrogate pair and the replacement character U+FFFD give 0.
    return wide.size() == 1 && wide[0] != 0xFFFD ? wide[0] : 0;
}

// The locale a category takes from the environment, as setlocale(category, "") resolves it.
std::string EnvironmentLocale(const char* category) {
    // The first variable with a value wins, and an empty one counts as unset: with LC_ALL empty
    // and LC_TIME=de_DE.UTF-8, LANG is not consulted.
    for (const char* var : {"LC_ALL", category, "LANG"}) {
        const char* value = getenv(var);
        if (value != nullptr && *value != 0) return value;
    }
    return "";
}

}  // namespace

FormatSettings FormatSettings::Invariant() {
    return FormatSettings{};
}

FormatSettings FormatSettings::FromLocale(const std::string& name) {
    FormatSettings fs = Invariant();
    locale_t loc = newlocale(LC_ALL_MASK, name.c_str(), static_cast<locale_t>(nullptr));
    if (loc == static_cast<locale_t>(nullptr)) {
        // Some categories may name a locale that is not installed; try the two we need alone.
        loc = newlocale(LC_NUMERIC_MASK, name.c_str(), static_cast<locale_t>(nullptr));
        // Neither attempt opened a locale, so the invariant settings go back and there is nothing
        // to free.
        if (loc == static_cast<locale_t>(nullptr)) return fs;
    }
    // The C locale's "%m/%d/%y" is not what its users expect; keep day/month/year there.
    const std::string timeLocale = name.empty() ? EnvironmentLocale("LC_TIME") : name;
    // Judged by the time category alone, because the environment can mix locales: a German
    // LC_NUMERIC with LC_TIME=C gives a decimal comma but keeps dd/mm/yyyy. The "C." prefix covers
    // names such as C.UTF-8.
    const bool isC =
        timeLocale.empty() || timeLocale == "C" || timeLocale == "POSIX" || timeLocale.rfind("C.", 0) == 0;
    // Replaces the whole record, so the names have to be filled in afterwards.
    fs = FromLocaleData(nl_langinfo_l(RADIXCHAR, loc), nl_langinfo_l(THOUSEP, loc),
                        isC ? nullptr : nl_langinfo_l(D_FMT, loc));
    if (!isC) {
        // Names stay English where the locale leaves one empty (a locale with only numeric data).
        auto take = [&](nl_item item, std::string& target) {
            const char* text = nl_langinfo_l(item, loc);
            if (text != nullptr && *text != 0) target = text;
        };
        // Counts on the langinfo month constants being consecutive from January, the order of the
        // arrays.
        for (int i = 0; i < 12; ++i) {
            take(static_cast<nl_item>(ABMON_1 + i), fs.ShortMonthNames[static_cast<size_t>(i)]);
            take(static_cast<nl_item>(MON_1 + i), fs.LongMonthNames[static_cast<size_t>(i)]);
        }
        // ABDAY_1 and DAY_1 are Sunday, which matches index 0 of the day arrays.
        for (int i = 0; i < 7; ++i) {
            take(static_cast<nl_item>(ABDAY_1 + i), fs.ShortDayNames[static_cast<size_t>(i)]);
            take(static_cast<nl_item>(DAY_1 + i), fs.LongDayNames[static_cast<size_t>(i)]);
        }
        // A 24-hour locale has no designators; "ampm" then shows none of its own.
        const char* am = nl_langinfo_l(AM_STR, loc);
        const char* pm = nl_langinfo_l(PM_STR, loc);
        // Assigned directly, not through take, because take would keep "AM" where the locale's
        // text is empty.
        fs.TimeAMString = am != nullptr ? am : "";
        fs.TimePMString = pm != nullptr ? pm : "";
    }
    // The langinfo texts belong to the locale, so it is released only after they have been copied
    // into fs.
    freelocale(loc);
    return fs;
}

FormatSettings FormatSettings::FromLocaleData(const char* radix, const char* thousands,
                                              const char* dateFormat) {
    FormatSettings fs = Invariant();
    // An empty or unusable radix leaves the invariant '.', since numbers need some decimal
    // separator.
    if (char16_t d = SingleUnit(radix)) fs.DecimalSeparator = d;
    // Assigned even when 0, so a locale without grouping does not keep the invariant ','.
    fs.ThousandSeparator = SingleUnit(thousands);
    // With one character in both roles a number could not be read back unambiguously, so grouping
    // gives way.
    if (fs.ThousandSeparator == fs.DecimalSeparator) fs.ThousandSeparator = 0;
    if (dateFormat != nullptr) ApplyStrftimeDate(dateFormat, fs);
    return fs;
}

DateOrder FormatSettings::ShortDateOrder() const {
    // The first d, m or y in either case decides; the rest of the pattern is not looked at. A
    // pattern with none of them counts as day first.
    for (char c : ShortDateFormat) {
        const char l = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (l == 'd') return DateOrder::DMY;
        if (l == 'm') return DateOrder::MDY;
        if (l == 'y') return DateOrder::YMD;
    }
    return DateOrder::DMY;
}

// Entries take effect as they are read, so those before a bad one are already in fs when the error
// is raised, and a repeated name ends with its last value. Names and values are case-sensitive.
void ApplyFormatOverrides(FormatSettings& fs, const std::string& overrides) {
    size_t start = 0;
    while (start <= overrides.size()) {
        size_t end = overrides.find(';', start);
        if (end == std::string::npos) end = overrides.size();
        const std::string entry = overrides.substr(start, end - start);
        // After the last entry this is size + 1, which ends the loop. Empty entries, as from a
        // trailing ';', are skipped.
        start = end + 1;
        if (entry.empty()) continue;
        const size_t eq = entry.find('=');
        const std::string key = entry.substr(0, eq);
        const std::string value = eq == std::string::npos ? std::string() : entry.substr(eq + 1);
        // Accepts one ASCII character other than a blank. "thousand=" with no value turns grouping
        // off; the other separators refuse an empty value. A no-break space is two bytes in UTF-8
        // and is refused.
        auto oneChar = [&](char16_t& target, bool allowNone) {
            if (value.size() == 1 && static_cast<unsigned char>(value[0]) < 0x80 && value[0] != ' ')
                target = value[0];
            else if (allowNone && value.empty())
                target = 0;
            else
                throw EConvertError("'" + entry + "' is not a valid format setting");
        };
        // An entry without '=' is refused here, so that "thousand" alone is not taken for
        // "thousand=".
        if (eq == std::string::npos) throw EConvertError("'" + entry + "' is not a valid format setting");
        if (key == "decimal")
            oneChar(fs.DecimalSeparator, false);
        else if (key == "thousand")
            oneChar(fs.ThousandSeparator, true);
        else if (key == "dateseparator")
            oneChar(fs.DateSeparator, false);
        else if (key == "timeseparator")
            oneChar(fs.TimeSeparator, false);
        else if (key == "shortdate" && (value == "dmy" || value == "mdy" || value == "ymd"))
            fs.ShortDateFormat = value == "dmy" ? "dd/mm/yyyy" : value == "mdy" ? "mm/dd/yyyy" : "yyyy/mm/dd";
        else
            throw EConvertError("'" + entry + "' is not a valid format setting");
        if (start > overrides.size()) break;
    }
}

// A 0 gives empty text and not a NUL character, so it can be appended to output as it is.
std::string SeparatorUtf8(char16_t separator) {
    return separator == 0 ? std::string() : Utf16ToUtf8(std::u16string_view(&separator, 1));
}

}  // namespace rtl
