/*
 * Classifies, parses, compares and rewrites the text of grid cells, with a few colour, date and
 * limit helpers beside them. Nothing is kept between calls: separators and date order come in with
 * the format settings, and results leave by return value or through reference arguments. Integers
 * inside dates and cell references go through ToInt, and the plain searches through Position,
 * which gives 1-based positions with 0 for absent. Walking through lines rests on SplitFirstLine,
 * where a carriage return ends a line. Several rewrites form pairs, one taking line breaks out and
 * the other putting them back, so both must agree on the replacement character.
 */
#include "grid/support/cell_text.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/rtl/conversions.h"

namespace grid {
namespace {

constexpr char16_t CR = 13, LF = 10;

// A separator of 0 means that none is set. Without the first test a zero character inside the text
// would match it.
bool IsSeparator(QChar c, char16_t separator) {
    return separator != 0 && c.unicode() == separator;
}

// The run-time's whole-text integer rule. It accepts ASCII only, so any other unit fails at once
// (and short texts need no allocation on the way).
bool ToInt(QStringView text, int& value) {
    std::string ascii;
    ascii.reserve(static_cast<size_t>(text.size()));
    for (const QChar c : text) {
        // A zero character is refused here too, so it never reaches the conversion as part of the
        // string.
        if (c.unicode() > 0x7F || c.unicode() == 0) return false;
        ascii += static_cast<char>(c.unicode());
    }
    int32_t v = 0;
    if (!rtl::TryStrToInt(ascii, v)) return false;
    // Written only on success; a caller's variable keeps its old content when the text is no
    // integer.
    value = v;
    return true;
}

// Index 0 becomes position 1, and the −1 of a failed search becomes 0, so callers can test the
// result as a truth value.
int Position(qsizetype index) {
    return index < 0 ? 0 : static_cast<int>(index) + 1;
}

// Day, month and year of a date written with its parts in the given order ("DMY", "MDY");
// the year placed by the century rule when written with one or two digits.
rtl::TDateTime ParseShortDateParts(const QString& text, bool monthFirst) {
    // The first of "/", "." and "-" that occurs anywhere in the text is the separator for both
    // places; the system's own date separator plays no part. Every failure below answers 0.
    const QChar separator = text.contains(u'/') ? u'/' : text.contains(u'.') ? u'.' : u'-';
    const qsizetype first = text.indexOf(separator);
    if (first < 0) return 0;
    const qsizetype second = text.indexOf(separator, first + 1);
    if (second < 0) return 0;
    int a = 0, b = 0, year = 0;
    const QString yearText = text.mid(second + 1);
    if (!ToInt(text.left(first), a) || !ToInt(text.mid(first + 1, second - first - 1), b) ||
        !ToInt(yearText, year))
        return 0;
    // The century rule goes by the number of digits written, not by the value, so leading blanks
    // and a sign are taken off a copy before counting. "0099" has four digits and stays year 99.
    QString written = yearText;
    while (!written.isEmpty() && (written[0] == u' ' || written[0] == u'\t')) written.remove(0, 1);
    if (!written.isEmpty() && (written[0] == u'+' || written[0] == u'-')) written.remove(0, 1);
    // Up to 25 belongs to the 2000s, 26 to 99 to the 1900s: "5" gives 2005, "25" gives 2025, "26"
    // gives 1926.
    if (written.size() <= 2) year += year <= 25 ? 2000 : year <= 99 ? 1900 : 0;
    rtl::TDateTime date = 0;
    if (!rtl::TryEncodeDate(year, monthFirst ? a : b, monthFirst ? b : a, date)) return 0;
    return date;
}

}  // namespace

// ---- classification and numbers --------------------------------------------------------------

int CellTextKind(const QString& text, bool allowHTML) {
    // The tests run from the strongest mark to the weakest and the first hit decides. An address
    // inside markup is therefore HTML when allowHTML is set, and a URL otherwise.
    if (text.isEmpty()) return ctkPlain;
    if (text[0] == u'=') return ctkFormula;
    if (text.startsWith(QStringLiteral("|\\"))) {
        // Behind the two-character mark, a zero character followed by "=" still makes a formula.
        // The length is tested first because both are read by index.
        return text.size() >= 4 && text[2].unicode() == 0 && text[3] == u'=' ? ctkFormula : ctkWideText;
    }
    if (text.startsWith(QStringLiteral("{\\"))) return ctkRichText;
    if (allowHTML) {
        for (qsizetype i = 0; i + 1 < text.size(); ++i) {
            if (text[i] != u'<') continue;
            const char16_t next = text[i + 1].unicode();
            const char16_t up = next >= u'a' && next <= u'z' ? next - 32 : next;
            if (up == u'/' || up == u'B' || up == u'C' || up == u'I' || up == u'P') return ctkHTML;
        }
    }
    return HasURLPrefix(text) ? ctkURL : ctkPlain;
}

// Starts with all three readings possible and strikes out those that a character contradicts, in
// one pass. The strictest surviving reading wins: integer, then float, then scientific, the last
// only when an exponent letter was seen.
int NumericTextKind(const QString& text, const rtl::FormatSettings& fs) {
    if (text.isEmpty()) return ntkNotNumber;
    bool isInteger = true, isFloat = true, isScientific = true, hasExponent = false;
    int decimals = 0, minuses = 0, exponents = 0;
    // Four before the start, so that the first thousand separator passes the distance test
    // wherever it stands.
    qsizetype previousThousand = -4;
    const qsizetype last = text.size() - 1;
    for (qsizetype i = 0; i <= last; ++i) {
        const QChar c = text[i];
        const bool number = IsNumberChar(c), minus = c == u'-';
        const bool thousand = IsSeparator(c, fs.ThousandSeparator),
                   decimal = IsSeparator(c, fs.DecimalSeparator);
        const bool exponent = c == u'e' || c == u'E';
        if (!(number || minus) || (minus && i > 0)) isInteger = false;
        if (!(number || minus || thousand || decimal) || (minus && i > 0)) isFloat = false;
        if (thousand) {
            // Two thousand separators need three characters between them. In "1,234,567" they
            // stand at 1 and 5, a distance of 4, which passes; in "1,23,456" the distance is 3 and
            // the text is no float.
            if (i - previousThousand < 4) isFloat = false;
            previousThousand = i;
        }
        if (!(number || decimal || exponent || c == u'+' || minus) || thousand) isScientific = false;
        if (exponent) {
            hasExponent = true;
            if (++exponents > 1 || i == 0) isScientific = false;
        }
        // An exponent letter or a sign needs something after it, so "1E" and "1E+" are not
        // scientific.
        if (i == last && (exponent || c == u'+' || minus)) isScientific = false;
        if (decimal) ++decimals;
        if (minus) ++minuses;
    }
    int kind = ntkNotNumber;
    if (isInteger) {
        kind = ntkInteger;
    } else if (isFloat && !hasExponent) {
        kind = ntkFloat;
    } else if (isScientific && hasExponent) {
        kind = ntkScientific;
        // A scientific number may carry a minus for the mantissa and another for the exponent, as
        // in "-1E-5". The pair is counted as one so that the general limit below lets it through.
        if (minuses == 2) minuses = 1;
    }
    // The loop only counts decimal separators, so "1.2.3" still looks like a float up to here and
    // is turned down by the count.
    return minuses > 1 || decimals > 1 ? ntkNotNumber : kind;
}

bool IsNumberChar(QChar c) {
    // Qt's test takes every Unicode number character, not just 0 to 9: "²" and "½" pass as well.
    // ToInt accepts ASCII only, so passing here does not promise that a text converts.
    return c.isNumber();
}
bool IsDigitChar(QChar c) {
    return IsNumberChar(c);
}

// Yields a number with "." as decimal mark and no thousand separators, whatever the settings use.
// With "," and "." as separators "(1,234.50)" becomes "-1234.50": the brackets set the sign, the
// opening one is skipped and the closing one ends the copy.
QString ExtractNumericText(const QString& text, const rtl::FormatSettings& fs) {
    QString t = TrimBlanksAndControls(text);
    if (t.isEmpty()) return QString();
    bool negative = t.startsWith(u'(') && t.endsWith(u')');
    qsizetype start = 0;
    auto keeps = [&](QChar c) {
        return IsNumberChar(c) || IsSeparator(c, fs.ThousandSeparator) ||
               IsSeparator(c, fs.DecimalSeparator) || c == u'e' || c == u'E';
    };
    // Skips leading signs, brackets and currency marks, remembering a minus on the way, so "-$5"
    // gives "-5" and "(-5)" gets one minus, not two. The last character is never skipped here; the
    // copy loop judges it.
    while (t.size() - start >= 2 && !keeps(t[start])) {
        if (t[start] == u'-') negative = true;
        ++start;
    }
    QString out;
    if (negative) out += u'-';
    for (qsizetype i = start; i < t.size(); ++i) {
        const QChar c = t[i];
        if (IsSeparator(c, fs.ThousandSeparator)) continue;
        if (IsSeparator(c, fs.DecimalSeparator)) {
            out += u'.';
        } else if (IsNumberChar(c) || c == u'+' || c == u'-' || c == u'.' || c == u'E' || c == u'e') {
            out += c;
        } else {
            // The first foreign character ends the number, so a unit or other text behind it is
            // dropped.
            break;
        }
    }
    return out;
}

bool HasURLPrefix(const QString& text) {
    // Both marks hold a colon: most texts have none and are told by one scan for it.
    const qsizetype colon = text.indexOf(u':');
    if (colon < 0) return false;
    // "mailto:" has six characters before its colon and "://" begins with one, so no mark can
    // start earlier than six before the first colon. With that colon at 10 the search begins at 4.
    const QStringView from = QStringView(text).sliced(std::max<qsizetype>(0, colon - 6));
    return from.contains(QStringLiteral("://")) || from.contains(QStringLiteral("mailto:"));
}

void StripURLProtocol(QString& text) {
    // Everything up to and including the mark goes, also words in front of the protocol. "mailto:"
    // is looked for only when "://" is absent.
    qsizetype p = text.indexOf(QStringLiteral("://"));
    if (p >= 0) {
        text.remove(0, p + 3);
        return;
    }
    p = text.indexOf(QStringLiteral("mailto:"));
    if (p >= 0) text.remove(0, p + 7);
}

// For "R12C3" the C is found at index 3, the row is read from "12" and the column from "3", and
// the point becomes x = 3, y = 12. Letters count in either case. The point is left alone on
// failure.
bool ParseR1C1Reference(const QString& text, QPoint& point) {
    const QString t = AsciiUpperCaseText(text);
    if (t.size() <= 3 || t[0] != u'R') return false;
    const qsizetype c = t.indexOf(u'C', 1);
    if (c < 0) return false;
    int row = 0, col = 0;
    if (!ToInt(t.mid(1, c - 1), row) || !ToInt(t.mid(c + 1), col)) return false;
    point = QPoint(col, row);
    return true;
}

QString ColorToHexRGB(ui::TColor colour) {
    // Red comes first and each channel is padded to two digits: red 0, green 10, blue 255 give
    // "000AFF".
    return QString::asprintf("%02X%02X%02X", ui::GetRValue(colour), ui::GetGValue(colour),
                             ui::GetBValue(colour));
}

ui::TColor HalveColorBrightness(ui::TColor colour) {
    // A system colour is an index, not a set of channels, so it is resolved before the channels
    // are taken apart. The shift rounds down: 255 becomes 127.
    const ui::TColor c = ui::ColorToRGB(colour);
    return ui::RGB(ui::GetRValue(c) >> 1, ui::GetGValue(c) >> 1, ui::GetBValue(c) >> 1);
}

ui::TColor ShiftColorBrightness(ui::TColor colour, int percent) {
    const ui::TColor c = ui::ColorToRGB(colour);
    auto shift = [percent](int channel) {
        // The percentage is a change relative to the channel: 100 at 50 gives 150, 200 at 50 gives
        // 300 and is limited to 255, and −100 gives black. Halves go to the even neighbour, so 15
        // at 10 percent is 16.5 and becomes 16.
        const double v = std::nearbyint(channel * static_cast<double>(percent) / 100.0 + channel);
        return static_cast<int>(std::clamp(v, 0.0, 255.0));
    };
    return ui::RGB(shift(ui::GetRValue(c)), shift(ui::GetGValue(c)), shift(ui::GetBValue(c)));
}

// ---- dates ------------------------------------------------------------------------------------

bool ParseShortDateText(const QString& text, rtl::TDateTime& value, const rtl::FormatSettings& fs) {
    const QChar separator(fs.DateSeparator);
    const qsizetype first = fs.DateSeparator == 0 ? -1 : text.indexOf(separator);
    if (first < 0) return false;
    const qsizetype second = text.indexOf(separator, first + 1);
    if (second < 0) return false;
    size_t letterPos[3] = {std::string::npos, std::string::npos, std::string::npos};
    // Running backwards leaves the first place of each letter in letterPos, since earlier ones
    // overwrite later ones. Only the order of these places matters, not how often a letter is
    // repeated.
    for (size_t i = fs.ShortDateFormat.size(); i-- > 0;) {
        switch (fs.ShortDateFormat[i]) {
            case 'd':
            case 'D': letterPos[0] = i; break;
            case 'm':
            case 'M': letterPos[1] = i; break;
            case 'y':
            case 'Y': letterPos[2] = i; break;
            default: break;
        }
    }
    if (letterPos[0] == std::string::npos || letterPos[1] == std::string::npos ||
        letterPos[2] == std::string::npos)
        return false;
    QString third = TrimBlanksAndControls(text.mid(second + 1)), timePart;
    const qsizetype blank = third.indexOf(u' ');
    if (blank >= 0) {
        // The time keeps its leading blank, so the hour reaches ToInt with the blank in front.
        timePart = third.mid(blank);
        third.truncate(blank);
    }
    // These views point into text and third, so neither may change until the numbers have been
    // read.
    const QStringView parts[3] = {QStringView(text).left(first),
                                  QStringView(text).mid(first + 1, second - first - 1), third};
    int numbers[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        if (!ToInt(parts[i], numbers[i])) return false;
    }
    // The k-th part of the text goes to the letter that stands k-th in the format.
    int dmy[3] = {0, 0, 0};
    for (int letter = 0; letter < 3; ++letter) {
        int rank = 0;
        // The rank is the number of letters standing earlier in the format. With "MM/dd/yyyy" the
        // places are d 3, M 0, y 6 and the ranks 1, 0, 2, so "12/31/2024" gives day 31, month 12,
        // year 2024.
        for (int other = 0; other < 3; ++other) rank += letterPos[other] < letterPos[letter] ? 1 : 0;
        dmy[letter] = numbers[rank];
    }
    const int day = dmy[0], month = dmy[1], year = dmy[2];
    if (day > 31 || month > 12) return false;
    rtl::TDateTime date = 0;
    if (timePart.isEmpty()) {
        if (!rtl::TryEncodeDate(year, month, day, date)) return false;
        value = date;
        return true;
    }
    const QChar timeSeparator(fs.TimeSeparator);
    const qsizetype t1 = fs.TimeSeparator == 0 ? -1 : timePart.indexOf(timeSeparator);
    if (t1 < 0) {
        // Text behind the date without a time separator answers false, yet a valid date is still
        // stored. False therefore does not mean that value is untouched.
        if (rtl::TryEncodeDate(year, month, day, date)) value = date;
        return false;
    }
    int hour = 0, minutes = 0, seconds = 0;
    const QStringView clock(timePart);
    if (!ToInt(clock.left(t1), hour) || hour > 23) return false;
    const qsizetype t2 = timePart.indexOf(timeSeparator, t1 + 1);
    // Seconds are optional: with a second separator the minutes end there, otherwise they run to
    // the end of the text.
    if (t2 >= 0) {
        if (!ToInt(clock.mid(t1 + 1, t2 - t1 - 1), minutes) || !ToInt(clock.mid(t2 + 1), seconds) ||
            seconds > 60)
            return false;
    } else if (!ToInt(clock.mid(t1 + 1), minutes)) {
        return false;
    }
    if (minutes > 59) return false;
    rtl::TDateTime time = 0;
    if (!rtl::TryEncodeDate(year, month, day, date) || !rtl::TryEncodeTime(hour, minutes, seconds, 0, time))
        return false;
    // Days are the whole part and the time is a fraction of a day, so adding them joins the two;
    // noon adds 0.5.
    value = date + time;
    return true;
}

rtl::TDateTime ParseUSShortDate(const QString& text) {
    return ParseShortDateParts(text, true);
}
rtl::TDateTime ParseEUShortDate(const QString& text) {
    return ParseShortDateParts(text, false);
}

// Exactly one of years, months and days may be non-zero to take effect; with none or several of
// them the plain increment is added instead. Years and months rebuild the date from its parts, so
// only the day and increment steps carry the time of day along.
rtl::TDateTime IncrementDate(int16_t years, int16_t months, int16_t days, rtl::TDateTime date,
                             double increment) {
    const rtl::DateParts d = rtl::DecodeDate(date);
    if (days != 0 && years == 0 && months == 0) return date + days;
    if (years != 0 && months == 0 && days == 0) return rtl::EncodeDate(d.year + years, d.month, d.day);
    if (months != 0 && years == 0 && days == 0) {
        int month = d.month + months, year = d.year;
        // January less one month gives 0 and becomes December of the year before; November plus
        // three gives 14 and becomes February of the next year. Only sums from 0 to 24 are brought
        // into the calendar here.
        if (month == 0) {
            month = 12;
            --year;
        } else if (month >= 13 && month <= 24) {
            month -= 12;
            ++year;
        }
        return rtl::EncodeDate(year, month, d.day);
    }
    return date + increment;
}

// ---- comparison and limits --------------------------------------------------------------------

int NaturalCompareText(const QString& a, const QString& b) {
    auto digit = [](QChar c) { return c.unicode() >= u'0' && c.unicode() <= u'9'; };
    qsizetype i = 0, j = 0;
    const qsizetype na = a.size(), nb = b.size();
    while (i < na && j < nb) {
        if (digit(a[i]) && digit(b[j])) {
            qsizetype ie = i, je = j;
            while (ie < na && digit(a[ie])) ++ie;
            while (je < nb && digit(b[je])) ++je;
            while (i < ie - 1 && a[i] == u'0') ++i;
            while (j < je - 1 && b[j] == u'0') ++j;
            // With leading zeros skipped, the longer run is the larger number, and equal lengths
            // are settled digit by digit. Nothing is converted, so runs of any length compare
            // without overflow.
            if (ie - i != je - j) return ie - i < je - j ? -1 : 1;
            for (; i < ie; ++i, ++j) {
                if (a[i] != b[j]) return a[i] < b[j] ? -1 : 1;
            }
            j = je;
            continue;
        }
        const char16_t ca = a[i].toLower().unicode(), cb = b[j].toLower().unicode();
        if (ca != cb) return ca < cb ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < na) return 1;
    if (j < nb) return -1;
    // Texts that differ only in case or leading zeros arrive here as equal, such as "a007" and
    // "a7". The exact comparison settles them, so 0 is answered for identical texts only and a
    // sort has a fixed order.
    const int ordinal = QString::compare(a, b, Qt::CaseSensitive);
    return ordinal < 0 ? -1 : ordinal > 0 ? 1 : 0;
}

int MaxOfTwo(int a, int b) {
    return a > b ? a : b;
}
int MinOfTwo(int a, int b) {
    return a < b ? a : b;
}

int LimitToRange(int value, int low, int high) {
    // The upper limit is tested first and decides when the limits cross: 5 with low 10 and high 3
    // gives 3.
    if (value > high) return high;
    if (value < low) return low;
    return value;
}

int ApplyMinMaxLimits(int value, int min, int max) {
    // Equal limits switch limiting off, and a limit of 0 or less is not applied on its side: −5
    // with 0 and 10 stays −5. The maximum is tested against the original value and has the last
    // word.
    if (min == max) return value;
    int result = min > 0 && value < min ? min : value;
    if (max > 0 && value > max) result = max;
    return result;
}

bool CellInGridRect(const TGridRect& rect, int col, int row) {
    return rect.Left <= col && col <= rect.Right && rect.Top <= row && row <= rect.Bottom;
}

// ---- searching, splitting and counting --------------------------------------------------------

int FindCharPos(QChar c, const QString& text) {
    return Position(text.indexOf(c));
}

int FindCharPosVar(QChar c, const QString& text, int& pos) {
    const int p = FindCharPos(c, text);
    // An absent character leaves pos as it was, whereas FindTextPosVar overwrites it with 0.
    if (p > 0) pos = p;
    return p;
}

int FindTextPosVar(const QString& sub, const QString& text, int& pos) {
    // Qt finds an empty text at index 0, which would come out as position 1; the test makes it
    // count as absent.
    pos = sub.isEmpty() ? 0 : Position(text.indexOf(sub));
    return pos;
}

int PosInUpperCase(const QString& sub, const QString& text) {
    // Only text is converted, so sub has to be upper case already. The conversion keeps the
    // length, so the position holds for the original text too.
    return sub.isEmpty() ? 0 : Position(AsciiUpperCaseText(text).indexOf(sub));
}

QString CutTextBefore(QString& text, const QString& delimiter) {
    const qsizetype p = delimiter.isEmpty() ? -1 : text.indexOf(delimiter);
    // Without a hit, or with an empty delimiter, text stays whole and the answer is empty. A
    // delimiter at the very start also gives an empty answer, but text gets shorter.
    if (p < 0) return QString();
    const QString before = text.left(p);
    text.remove(0, p + 1);
    return before;
}

void SplitTextToList(const QString& delimiter, const QString& text, QStringList& list) {
    qsizetype start = 0;
    if (!delimiter.isEmpty()) {
        for (qsizetype p; (p = text.indexOf(delimiter, start)) >= 0; start = p + 1)
            list.append(text.mid(start, p - start));
    }
    // The piece behind the last delimiter is always added, so an empty text gives one empty entry.
    // Entries already in the list stay.
    list.append(text.mid(start));
}

QString ConcatStringList(const QStringList& list) {
    return list.join(QString());
}

int CountCharInText(QChar c, const QString& text) {
    return static_cast<int>(text.count(c));
}
int CountCharOccurrences(QChar c, const QString& text) {
    return CountCharInText(c, text);
}

namespace {

// Looks for the first run of quotes that closes a field: one of odd length, or one reaching the
// end of the text. Even runs inside are doubled quotes and are passed over. In a""b",c the pair at
// index 1 is skipped and the single quote at 4 gives 5, which is also its 1-based position. 0
// means no closing quote.
qsizetype ClosingQuoteEnd(QChar quote, QStringView text) {
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n;) {
        if (text[i] != quote) {
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < n && text[end] == quote) ++end;
        if (end == n || (end - i) % 2 == 1) return end;
        i = end;
    }
    return 0;
}

}  // namespace

int FindClosingQuotePos(QChar quote, const QString& text, int& pos) {
    pos = static_cast<int>(ClosingQuoteEnd(quote, text));
    return pos;
}

int CountClosingQuotes(QChar quote, const QString& text) {
    int count = 0;
    QStringView rest(text);
    // Each hit is at least 1, so the rest shrinks every time and the loop ends.
    for (qsizetype end; (end = ClosingQuoteEnd(quote, rest)) > 0; rest = rest.mid(end)) ++count;
    return count;
}

// ---- case and characters ----------------------------------------------------------------------

QString UpperCaseText(const QString& text) {
    QString out = text;
    // Converting unit by unit keeps the length, so positions stay valid; "ß" stays one character,
    // where Qt's whole-string conversion would write "SS".
    for (QChar& c : out) c = c.toUpper();
    return out;
}

QString LowerCaseText(const QString& text) {
    QString out = text;
    for (QChar& c : out) c = c.toLower();
    return out;
}

QString AsciiUpperCaseText(const QString& text) {
    QString out = text;
    for (QChar& c : out) {
        if (c.unicode() >= u'a' && c.unicode() <= u'z') c = QChar(static_cast<char16_t>(c.unicode() - 32));
    }
    return out;
}

bool SameTextAscii(const QString& a, const QString& b) {
    // Only a to z are folded, so "É" and "é" count as different. The length test spares two copies
    // for most unequal texts.
    return a.size() == b.size() && AsciiUpperCaseText(a) == AsciiUpperCaseText(b);
}

QString TrimBlanksAndControls(const QString& text) {
    qsizetype b = 0, e = text.size();
    while (b < e && text[b].unicode() <= u' ') ++b;
    while (e > b && text[e - 1].unicode() <= u' ') --e;
    // Text with nothing to trim is returned as it is, without building a new string. Characters
    // above the blank, such as the no-break space, are not trimmed.
    return b == 0 && e == text.size() ? text : text.mid(b, e - b);
}

QString ProperCaseText(const QString& text) {
    const qsizetype n = text.size();
    QString out;
    out.reserve(n);
    bool capitalise = true, foundMc = false;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c == u' ' || c == u'\'' || c == u',' || c == u'-' || c == u'.') {
            out += c;
            capitalise = true;
        } else {
            out += capitalise ? c.toUpper() : c.toLower();
            capitalise = false;
        }
        // Tested after each character: once the output is exactly "Mc" the next letter is raised,
        // so "mcdonald" becomes "McDonald". Inside the text the same happens for the first " Mc"
        // only.
        if (out == QStringLiteral("Mc")) capitalise = true;
        if (!foundMc && out.endsWith(QStringLiteral(" Mc"))) {
            foundMc = true;
            capitalise = true;
        }
        // Keeps a short Roman numeral at the end in capitals. In "henry iii" the first "I" stands
        // at 6 = 9 − 3, so the following letters are raised one after the other to "III".
        if (i >= n - 3 && (out.endsWith(QStringLiteral(" I")) || out.endsWith(QStringLiteral(" II"))))
            capitalise = true;
    }
    return out;
}

QString RemoveDiacritics(const QString& text) {
    // Decomposition splits "é" into "e" and a combining accent above 255, which the filter drops.
    // Any other character from 256 up disappears as well, so text in other scripts does not
    // survive.
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString out;
    out.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.unicode() < 256) out += c;
    }
    return out;
}

void FillWithChar(QString& text, QChar c) {
    text.fill(c);
}

QString DoubleQuoteChars(const QString& text) {
    QString out = text;
    return out.replace(u'"', QStringLiteral("\"\""));
}

QString UndoubleChar(QChar c, const QString& text) {
    if (!text.contains(c)) return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        out += text[i];
        // Each pair yields one character, and the second is skipped at once so that it cannot
        // start a new pair: four in a row become two.
        if (text[i] == c && i + 1 < text.size() && text[i + 1] == c) ++i;
    }
    return out;
}

// ---- line breaks ------------------------------------------------------------------------------

QString CRToBRTags(const QString& text) {
    if (!text.contains(QChar(CR))) return text;
    QString out = text;
    return out.replace(QChar(CR), QStringLiteral("<br>"));
}

QString BackslashNToCR(const QString& text) {
    QString out = text;
    return out.replace(QStringLiteral("\\n"), QString(QChar(CR)));
}

QString CRToBackslashN(const QString& text) {
    QString out = text;
    // Line feeds go first, so that a CR LF pair becomes a single mark. BackslashNToCR brings back
    // the carriage return only.
    out.remove(QChar(LF));
    return out.replace(QChar(CR), QStringLiteral("\\n"));
}

void QuoteMultilineCSVField(QString& text) {
    // Character 11 takes the place of each CR LF so that the field stays on one line; VTToCRLF
    // turns it back. Quotes inside the field are not doubled here.
    text.replace(QStringLiteral("\r\n"), QString(QChar(11)));
    text = u'"' + text + u'"';
}

void CRLFToLFOnly(QString& text) {
    text.replace(QStringLiteral("\r\n"), QString(QChar(LF)));
}

void VTToCRLF(QString& text) {
    if (text.contains(QChar(11))) text.replace(QChar(11), QStringLiteral("\r\n"));
}

void LineBreaksToTilde(QString& text) {
    text.remove(QChar(LF));
    text.replace(QChar(CR), QChar(u'~'));
}

void TildeToLineBreaks(QString& text) {
    // A lone "^" stands for an empty text. Any other "~" becomes a line break, including one that
    // was typed as such before LineBreaksToTilde ran.
    if (text == QStringLiteral("^")) {
        text.clear();
        return;
    }
    text.replace(QChar(u'~'), QStringLiteral("\r\n"));
}

QString RemoveCRChars(const QString& text) {
    QString out = text;
    return out.remove(QChar(CR));
}

QString CRToLF(const QString& text) {
    QString out = text;
    return out.replace(QChar(CR), QChar(LF));
}

QString LineBreaksToControlChars(const QString& text) {
    // Without a carriage return the text is returned unchanged, line feeds and zero characters
    // included. Otherwise "a", CR, LF, "b" becomes "a", 9, 8, "b".
    if (!text.contains(QChar(CR))) return text;
    QString out = text;
    for (QChar& c : out) {
        if (c == QChar(CR))
            c = QChar(9);
        else if (c == QChar(LF))
            c = QChar(8);
        else if (c.unicode() == 0)
            c = QChar(1);
    }
    return out;
}

QString ControlCharsToLineBreaks(const QString& text, bool whole) {
    QString out = text;
    // Character 8 marks text that went through the conversion. Without it ordinary tabs stay tabs.
    if (out.contains(QChar(8))) {
        for (QChar& c : out) {
            if (c == QChar(9))
                c = QChar(CR);
            else if (c == QChar(8))
                c = QChar(LF);
            else if (c.unicode() == 1)
                c = QChar(0);
        }
    }
    // The split looks for a carriage return, so it has to come after the conversion.
    return whole ? out : SplitFirstLine(out, false);
}

QString ConvertToOEMText(const QString& text) {
    return text;
}
QString ConvertFromOEMText(const QString& text) {
    return text;
}

// ---- lines ------------------------------------------------------------------------------------

QString SplitFirstLine(QString& text, bool keepRest) {
    const qsizetype p = text.indexOf(QChar(CR));
    if (p < 0) {
        const QString line = text;
        text.clear();
        return line;
    }
    const QString line = text.left(p);
    qsizetype cut = p + 1;
    // A line feed directly after the carriage return belongs to the same break; one standing alone
    // does not end a line. For "a", CR, LF, "b" the cut is 3 and "b" remains.
    if (cut < text.size() && text[cut] == QChar(LF)) ++cut;
    if (keepRest)
        text.remove(0, cut);
    else
        text.clear();
    return line;
}

int TextLineCount(const QString& text, bool multiLine) {
    if (!multiLine) return 1;
    int count = 1;
    for (qsizetype p = 0; (p = text.indexOf(QChar(CR), p)) >= 0;) {
        // Steps over both characters of a CR LF pair. A break at the very end opens no further
        // line: "a" with a pair behind it counts as 1, and with "b" after that as 2.
        p += 2;
        if (p < text.size()) ++count;
    }
    return count;
}

QString WidestTextLine(ui::TCanvas& canvas, const QString& text) {
    QString rest = text, widest;
    // Below any real width, so the first line is taken even when it is empty. Of equally wide
    // lines the first one stays.
    int widestWidth = -1;
    do {
        const QString line = SplitFirstLine(rest, true);
        const int width = canvas.TextWidth(line);
        if (width > widestWidth) {
            widestWidth = width;
            widest = line;
        }
    } while (!rest.isEmpty());
    return widest;
}

}  // namespace grid
