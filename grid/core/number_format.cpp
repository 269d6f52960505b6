/*
 * Turns a cell value into text by a spreadsheet-style number format. FormatCellValue settles
 * blanks, booleans, text and opaque values itself and passes numbers and dates to FormatNumber,
 * which splits the format into sections, chooses one by condition or sign and has it rendered.
 * Rendering is a chain of readers that share a position and an output string: each consumes what
 * it recognises at the position and otherwise leaves it alone. A full round that moves nothing
 * means the section cannot be read, and the value's plain text is shown instead.
 */
#include "grid/core/number_format.h"

#include <array>
#include <charconv>
#include <cmath>
#include <string>

#include "platform/rtl/conversions.h"
#include "platform/rtl/exceptions.h"

namespace grid {
namespace {

// Fills the cell when no section fits the number, when an elapsed time is too large, and when a
// date is negative.
const QString kNoSection(19, u'#');

// A value a section cannot show (an elapsed time beyond 64 bits): the whole cell shows kNoSection.
struct TUnrepresentable {};
const QString kBadDate = QStringLiteral("##");

// What the section splitter keeps of a section's condition.
struct TResultCondition {
    bool SupressNeg = false;      // chosen because its condition held: no minus sign
    bool SupressNegComp = false;  // its condition failed and the next section is used: no minus sign
    bool Complement = false;      // the condition did not hold
    bool Assigned = false;        // the section has a condition
};

struct TSections {
    std::array<QString, 4> text;
    std::array<TResultCondition, 4> condition;
    // From 1 to 4 once the split is done; an empty section counts and keeps an empty text.
    int count = 0;
    int held = 0;  // the first section (1-based) whose condition held; 0 for none
};

// A plain decimal number with a point, optional sign and exponent, and nothing else.
bool ReadPlainNumber(const QString& text, double& value) {
    std::string s = text.toStdString();
    // std::from_chars accepts a leading minus but not a plus, so the plus is removed first.
    if (!s.empty() && s[0] == '+') s.erase(0, 1);
    if (s.empty()) return false;
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
    // The number must use up the whole text: "5x" is refused, and its bracket is then not a
    // condition.
    return error == std::errc() && end == s.data() + s.size();
}

// The condition "[<op><number>]" starting at `at` (just after "["), evaluated against x.
bool ReadCondition(const QString& format, qsizetype at, double x, TResultCondition& rc, bool& holds) {
    // Two-character operators come first. If "<" were tried before "<=", the condition "<=5" would
    // leave "=5" to be read as a number and fail.
    static const char* const kOperators[] = {"<=", "<>", ">=", "<", "=", ">"};
    for (const char* op : kOperators) {
        const QString name = QString::fromLatin1(op);
        if (format.mid(at, name.size()) != name) continue;
        const qsizetype close = format.indexOf(u']', at + name.size());
        double n = 0;
        if (close < 0 || !ReadPlainNumber(format.mid(at + name.size(), close - at - name.size()), n))
            return false;
        // With a limit of zero or less, a value below the limit is certainly negative, so the
        // section can stand for the sign. "[<0]" with -5 drops the minus, while "[<10]" with -5
        // keeps it, because that section also takes positive values.
        const bool notPositive = n <= 0;
        if (name == u"=") {
            holds = x == n;
            rc.SupressNeg = true;
        } else if (name == u"<=") {
            holds = x <= n;
            rc.SupressNeg = notPositive;
            rc.SupressNegComp = true;
        } else if (name == u"<>") {
            holds = x != n;
            rc.SupressNegComp = true;
        } else if (name == u"<") {
            holds = x < n;
            rc.SupressNeg = notPositive;
            rc.SupressNegComp = true;
        } else if (name == u">=") {
            holds = x >= n;
            // Here the failed condition is what proves the value negative: with "[>=0]0;0", -5
            // goes to the second section and shows as 5, but with "[>=10]0;0" it shows as -5.
            rc.SupressNegComp = notPositive;
        } else {
            holds = x > n;
            rc.SupressNegComp = notPositive;
        }
        rc.Assigned = true;
        rc.Complement = !holds;
        return true;
    }
    return false;
}

// Up to four sections split at semicolons outside quotes, brackets and escapes, with their
// conditions evaluated against x.
TSections SplitSections(const QString& format, double x) {
    TSections s;
    int counter = 0;
    qsizetype start = 0;
    bool quoted = false;
    qsizetype i = 0;
    while (i < format.size()) {
        const QChar c = format[i];
        if (c == u'"') {
            quoted = !quoted;
            ++i;
        } else if (quoted) {
            ++i;
        } else if (c == u'\\') {
            // Steps over the escaped character too, so an escaped semicolon does not split. The
            // position may pass the end after a trailing backslash, which simply ends the loop.
            i += 2;
        } else if (c == u'[') {
            if (format.size() - (i + 1) >= 2) {
                TResultCondition rc;
                bool holds = false;
                if (ReadCondition(format, i + 1, x, rc, holds)) {
                    s.condition[static_cast<size_t>(counter)] = rc;
                    // Later conditions are still recorded, but the first one that holds decides
                    // the section.
                    if (holds && s.held == 0) s.held = counter + 1;
                }
            }
            // The whole bracket is jumped, so a semicolon inside it does not split; an unclosed
            // bracket takes in the rest of the format.
            const qsizetype close = format.indexOf(u']', i + 1);
            i = close < 0 ? format.size() : close + 1;
        } else if (c == u';') {
            const QString text = format.mid(start, i - start);
            if (!text.isEmpty()) s.text[static_cast<size_t>(counter)] = text;
            ++counter;
            start = i + 1;
            ++i;
            // Anything after a fourth semicolon is dropped. Returning here also keeps counter
            // within the four array slots.
            if (counter == 4) {
                s.count = 4;
                return s;
            }
        } else {
            ++i;
        }
    }
    s.text[static_cast<size_t>(counter)] = format.mid(start);
    s.count = counter + 1;
    return s;
}

// The section (1-based) a number takes, and whether its minus sign is dropped.
int ChooseSection(const TSections& s, double x, bool& suppress) {
    suppress = false;
    // A condition that holds outranks the choice by sign.
    if (s.held != 0) {
        suppress = s.condition[static_cast<size_t>(s.held - 1)].SupressNeg;
        return s.held;
    }
    const TResultCondition& first = s.condition[0];
    // Without a condition the first section takes positive numbers, anything when it stands alone,
    // and zero when there are at most two sections.
    if (!first.Assigned && (x > 0 || s.count == 1 || (x == 0 && s.count <= 2))) return 1;
    if (!s.condition[1].Assigned && (x < 0 || s.count <= 2)) {
        // A plain second section is the one for negatives and supplies its own sign: "0;(0)" shows
        // -5 as (5). When the first of two sections has a condition, that condition decides
        // whether the minus goes.
        suppress = s.count == 2 && first.Assigned ? first.SupressNegComp : true;
        // The result can exceed the number of sections, which the caller must check. "[>5]0" with
        // 3 gives 2 although there is one section, and the cell is filled with number signs.
        return 2;
    }
    // Zero ends here when three plain sections exist, as does a value whose earlier conditions
    // failed. A failed condition on the third section passes it on to the fourth.
    return s.condition[2].Assigned ? 4 : 3;
}

std::string Utf8(const QString& text) {
    return text.toStdString();
}

QString FromUtf8(const std::string& text) {
    return QString::fromStdString(text);
}

// A date-time through a run-time date pattern; "##" when the calendar cannot hold it.
QString FormatDate(const QString& pattern, double x, const rtl::FormatSettings& fs) {
    try {
        return FromUtf8(rtl::FormatDateTime(Utf8(pattern), x, fs));
    } catch (const rtl::EConvertError&) {
        // Returned as ordinary text, so the rest of the section is still rendered around it.
        return kBadDate;
    }
}

double AsDouble(const TCellValue& value) {
    if (const auto* i = std::get_if<int64_t>(&value)) return static_cast<double>(*i);
    if (const auto* d = std::get_if<double>(&value)) return *d;
    // Currency is held as a whole number of ten-thousandths: 12345 is 1.2345.
    if (const auto* c = std::get_if<TCellCurrency>(&value)) return static_cast<double>(c->scaled) / 10000.0;
    if (const auto* t = std::get_if<TCellDateTime>(&value)) return t->days;
    return 0;
}

// The value's own text: integers in decimal, floats to 15 significant digits, dates in the
// short date (and long time) form; `negate` shows a number without its minus sign.
QString PlainText(const TCellValue& value, bool negate, const rtl::FormatSettings& fs) {
    if (const auto* i = std::get_if<int64_t>(&value)) {
        // The subtraction is unsigned because the lowest 64-bit integer has no positive
        // counterpart in the signed type; it comes out as 9223372036854775808.
        if (negate && *i < 0) return QString::number(static_cast<uint64_t>(0) - static_cast<uint64_t>(*i));
        return QString::number(*i);
    }
    if (std::holds_alternative<double>(value) || std::holds_alternative<TCellCurrency>(value)) {
        const double x = AsDouble(value);
        return FromUtf8(rtl::FloatToStr(negate && x < 0 ? -x : x, fs));
    }
    if (const auto* t = std::get_if<TCellDateTime>(&value)) {
        try {
            return FromUtf8(rtl::FormatDateTime("c", t->days, fs));
        } catch (const rtl::EConvertError&) {
            // A date outside the calendar is shown as its number of days.
            return FromUtf8(rtl::FloatToStr(t->days, fs));
        }
    }
    if (const auto* s = std::get_if<QString>(&value)) return *s;
    if (const auto* b = std::get_if<bool>(&value))
        return *b ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    if (const auto* o = std::get_if<TCellOtherValue>(&value)) return o->text;
    return QString();
}

// Where a section's text starts after a leading colour name.
qsizetype SkipColour(const QString& section) {
    static const char* const kColours[] = {"Black",   "Cyan", "Blue",  "Green",
                                           "Magenta", "Red",  "White", "Yellow"};
    if (!section.startsWith(u'[')) return 0;
    const qsizetype close = section.indexOf(u']');
    if (close < 0) return 0;
    const QString name = section.mid(1, close - 1);
    // The match is exact, including case. The colour does not affect the text; for "[Red]0" the
    // result is 5, the position of the "0". Any other bracket gives 0 and is left to the readers.
    for (const char* colour : kColours)
        if (name == QLatin1String(colour)) return close + 1;
    return 0;
}

// The text after "[$" up to the first "-" or "]" (or the end), and where that stop is (-1 for
// the end).
QString CurrencyText(const QString& section, qsizetype from, qsizetype& stop) {
    stop = -1;
    for (qsizetype k = from; k < section.size(); ++k)
        if (section[k] == u'-' || section[k] == u']') {
            stop = k;
            break;
        }
    return section.mid(from, (stop < 0 ? section.size() : stop) - from);
}

// "[$€-407]": the currency text, the locale part skipped.
void ReadCurrency(const QString& section, qsizetype& i, QString& out) {
    if (section.size() - i < 4 || section.mid(i, 2) != u"[$") return;
    qsizetype stop = 0;
    const QString text = CurrencyText(section, i + 2, stop);
    // Without a closing bracket or a hyphen the rest of the section is used up and nothing is
    // shown.
    if (stop < 0) {
        i = section.size();
        return;
    }
    out += text;
    if (section[stop] == u'-') {
        const qsizetype close = section.indexOf(u']', stop);
        // "[$€-407]" adds the euro sign and continues after the bracket; "[$-409]" has no currency
        // text and adds nothing.
        i = close < 0 ? section.size() : close + 1;
    } else {
        i = stop + 1;
    }
}

// "[h]", "[mm]", "[ss]": hours, minutes or seconds elapsed, truncated.
void ReadElapsed(const QString& section, qsizetype& i, QString& out, double x, bool& hours,
                 const rtl::FormatSettings& fs) {
    if (i >= section.size() || section[i] != u'[') return;
    const qsizetype close = section.indexOf(u']', i + 1);
    if (close <= i + 1 || close == section.size() - 1) return;
    const QString letters = section.mid(i + 1, close - i - 1).toUpper();
    const QChar letter = letters[0];
    if (letter != u'H' && letter != u'M' && letter != u'S') return;
    // A mix of letters, such as "[hm]", is not an elapsed time and is left to ReadOtherBracket.
    for (QChar c : letters)
        if (c != letter) return;
    // Times are counted in days, so 1.5 gives 36 for "[h]" and 2160 for "[m]".
    const double scale = letter == u'H' ? 24.0 : letter == u'M' ? 1440.0 : 86400.0;
    const double amount = std::trunc(x * scale);
    // An elapsed count is a whole number of 64 bits; beyond that the value cannot be shown.
    if (!(std::fabs(amount) < 9.2e18)) throw TUnrepresentable();
    // The number of letters is the least number of digits: "[hh]" shows 5 hours as 05, and 36
    // stays 36.
    out += FromUtf8(rtl::FormatFloat(std::string(static_cast<size_t>(letters.size()), '0'), amount, fs));
    i = close + 1;
    // Tells ReadDateTime in the same round that a following "m" means minutes.
    if (letter == u'H') hours = true;
}

// Any other bracket is skipped; one starting "[$" shows its currency text.
void ReadOtherBracket(const QString& section, qsizetype& i, QString& out) {
    if (i >= section.size() || section[i] != u'[') return;
    // Text sections reach this branch for currency brackets, since their loop does not call
    // ReadCurrency. Conditions such as "[<0]" are passed over in silence, having been evaluated
    // during the split.
    if (section.mid(i, 2) == u"[$") {
        qsizetype stop = 0;
        out += CurrencyText(section, i + 2, stop);
    }
    const qsizetype close = section.indexOf(u']', i + 1);
    i = close < 0 ? section.size() : close + 1;
}

// Consumes at most one literal per call; the rendering loops come back for the next.
void ReadLiteral(const QString& section, qsizetype& i, QString& out) {
    if (i >= section.size()) return;
    static const QString kShownAsIs = QStringLiteral(" !$&'()<=>^{}~\u00B4");
    const QChar c = section[i];
    if (kShownAsIs.contains(c)) {
        out += c;
        ++i;
    } else if (c == u'\\' || c == u'*') {
        if (i + 1 < section.size()) out += section[i + 1];
        i = std::min(i + 2, section.size());
    } else if (c == u'_') {
        // An underscore asks for a gap as wide as the next character; one space stands in for it,
        // so "_)" becomes a single space.
        if (i + 1 < section.size()) out += u' ';
        i = std::min(i + 2, section.size());
    } else if (c == u'"') {
        const qsizetype close = section.indexOf(u'"', i + 1);
        out += section.mid(i + 1, (close < 0 ? section.size() : close) - i - 1);
        i = close < 0 ? section.size() : close + 1;
    }
}

// One character of a pattern, quoted so the run-time's date formatter copies it as it is.
QString QuotedForDates(QChar c) {
    // A double quote is wrapped in single quotes, since inside double quotes it would end the
    // quoted text.
    const QChar quote = c == u'"' ? u'\'' : u'"';
    return QString(quote) + c + quote;
}

// Gathers a run of date and time codes, with escaped characters between them, into one pattern and
// formats it in a single call. It works from the raw x, so a percent sign elsewhere in the section
// does not shift the date.
void ReadDateTime(const QString& section, qsizetype& i, QString& out, double x, bool hours,
                  const rtl::FormatSettings& fs) {
    static const QString kDateLetters = QStringLiteral("/.:ACDHMNPQSTWY");
    QString pattern;
    bool hourMode = hours;
    while (i < section.size()) {
        const QChar c = section[i];
        if (c == u'\\') {
            if (i + 1 >= section.size()) return;  // a trailing backslash: nothing is shown
            pattern += QuotedForDates(section[i + 1]);
            i += 2;
            continue;
        }
        const QChar upper = c.toUpper();
        if (!kDateLetters.contains(upper)) break;
        if (upper == u'A' && section.mid(i, 5).compare(u"AM/PM", Qt::CaseInsensitive) == 0) {
            pattern += QStringLiteral("ampm");
            i += 5;
            hourMode = false;
        } else if (upper == u'H') {
            hourMode = true;
            pattern += c;
            ++i;
        } else if (upper == u'M' && hourMode) {
            // An "m" run after hours means minutes and is rewritten as "n", the run-time's own
            // letter for them: "h:mm" becomes "h:nn". The mode then ends, so a later "m" is a
            // month again.
            while (i < section.size() && section[i].toUpper() == u'M') {
                pattern += u'n';
                ++i;
            }
            hourMode = false;
        } else {
            pattern += c;
            ++i;
        }
    }
    if (!pattern.isEmpty()) out += FormatDate(pattern, x, fs);
}

// Collects a run of number characters into one pattern for FormatFloat. The value is passed by
// reference: scaling and the dropped sign carry over to later number runs in the same section.
void ReadNumber(const QString& section, qsizetype& i, QString& out, double& value, bool suppress,
                const rtl::FormatSettings& fs) {
    static const QString kNumberCharacters = QStringLiteral(" \"#%*+,-.0?Ee\\");
    QString pattern;
    const qsizetype runStart = i;
    bool escaped = false;
    while (i < section.size() && (escaped || kNumberCharacters.contains(section[i]))) {
        const QChar c = section[i];
        if (c == u'\\' && !escaped) {
            escaped = true;
            ++i;
            continue;
        }
        escaped = false;
        if (c == u'%') {
            // Each percent sign multiplies by 100 and stays in the pattern, so 0.25 with "0%" is
            // formatted as 25.
            value *= 100;
            pattern += c;
            ++i;
        } else if (c == u'?') {
            // "?" is treated as an optional digit, without the padding space a spreadsheet would
            // leave.
            pattern += u'#';
            ++i;
        } else if (c == u'*') {
            if (i + 1 < section.size()) pattern += section[i + 1];
            i = std::min(i + 2, section.size());
        } else if (c == u'"' && i != runStart) {
            const qsizetype close = section.indexOf(u'"', i + 1);
            const qsizetype end = close < 0 ? section.size() : close;
            for (qsizetype k = i + 1; k < end; ++k)
                if (section[k] != u'\\') pattern += section[k];
            i = close < 0 ? section.size() : close + 1;
        } else {
            pattern += c;
            ++i;
        }
    }
    if (suppress && value < 0) value = -value;
    if (!pattern.isEmpty()) out += FromUtf8(rtl::FormatFloat(Utf8(pattern), value, fs));
}

QString RenderNumberSection(const QString& section, const TCellValue& original, double x, bool suppress,
                            const rtl::FormatSettings& fs) {
    QString out;
    // A working copy for ReadNumber to scale and negate; x stays untouched for dates, elapsed
    // times and the plain-text fallback.
    double value = x;
    qsizetype i = SkipColour(section);
    while (i < section.size()) {
        const qsizetype before = i;
        bool hours = false;
        ReadCurrency(section, i, out);
        // Must run before ReadOtherBracket, which would swallow "[h]" as an unknown bracket. For
        // 1.5, "[hh]:mm" gives "36" here, and ReadDateTime adds ":00" in the same round.
        ReadElapsed(section, i, out, x, hours, fs);
        ReadOtherBracket(section, i, out);
        ReadLiteral(section, i, out);
        ReadDateTime(section, i, out, x, hours, fs);
        ReadNumber(section, i, out, value, suppress, fs);
        // What was already written to out is discarded. "General" ends here at its first letter,
        // so the number is shown in its own form.
        if (i == before) return PlainText(original, suppress && x < 0, fs);
    }
    return out;
}

// Puts the text in place of each "@" and copies literals around it: "5" with the format @ "kg"
// gives "5 kg". A character no branch recognises makes the result the bare text.
QString RenderTextSection(const QString& section, const QString& text) {
    QString out;
    qsizetype i = SkipColour(section);
    while (i < section.size()) {
        const qsizetype before = i;
        ReadOtherBracket(section, i, out);
        ReadLiteral(section, i, out);
        if (i < section.size() && section[i] == u'@') {
            out += text;
            ++i;
        }
        if (i == before) return text;
    }
    return out;
}

QString FormatNumber(const TCellValue& value, double x, const QString& format,
                     const rtl::FormatSettings& fs) {
    const TSections sections = SplitSections(format, x);
    bool suppress = false;
    const int chosen = ChooseSection(sections, x, suppress);
    if (chosen > sections.count) return kNoSection;
    const QString& section = sections.text[static_cast<size_t>(chosen - 1)];
    const QString upper = section.toUpper();
    // These two markers replace the whole section with the long date or long time of the settings;
    // whatever else the section holds is ignored.
    if (upper.contains(u"[$-F800]")) return FormatDate(QStringLiteral("dddddd"), x, fs);
    if (upper.contains(u"[$-F400]")) return FormatDate(QStringLiteral("tt"), x, fs);
    try {
        return RenderNumberSection(section, value, x, suppress, fs);
    } catch (const TUnrepresentable&) {
        return kNoSection;
    }
}

}  // namespace

// The order of the tests matters: AsDouble returns 0 for kinds it does not know, so everything
// that is not a number or a date has to leave before it is called.
QString FormatCellValue(const TCellValue& value, const QString& format, const rtl::FormatSettings& fs) {
    if (std::holds_alternative<std::monostate>(value) || std::holds_alternative<TCellNull>(value))
        return QString();
    if (const auto* b = std::get_if<bool>(&value))
        return *b ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    if (format.isEmpty()) return PlainText(value, false, fs);
    if (const auto* text = std::get_if<QString>(&value)) {
        // Zero is a placeholder, since conditions play no part in choosing a section for text.
        const TSections sections = SplitSections(format, 0);
        // A fourth section takes text even when it is empty, so ";;;" hides it. With fewer
        // sections, the first is used if it contains "@"; otherwise the text is shown unchanged.
        if (sections.count == 4) return RenderTextSection(sections.text[3], *text);
        if (!sections.text[0].contains(u'@')) return *text;
        return RenderTextSection(sections.text[0], *text);
    }
    if (std::holds_alternative<TCellOtherValue>(value)) return PlainText(value, false, fs);
    const double x = AsDouble(value);
    // Refused before any section is looked at. With an empty format a negative date has already
    // been returned as plain text.
    if (std::holds_alternative<TCellDateTime>(value) && x < 0) return kNoSection;
    return FormatNumber(value, x, format, fs);
}

}  // namespace grid
