/*
 * Checks the text, number, colour and date helpers that grid cells use, through tables of input
 * and expected result plus a few single calls. A table row is run through one or more helpers, and
 * a mismatch prints the row's text or value so it can be found. The tests share no mutable state
 * and can run in any order. Expected positions are 1-based with 0 for "not found", and dates are
 * doubles compared exactly. Several tables pin down odd but deliberate-looking results, so a
 * changed row means changed behaviour for callers.
 */
#include "grid/support/cell_text.h"

#include <gtest/gtest.h>

#include "grid/support/wide_text.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"
#include "qstring_print.h"

namespace grid {
namespace {

using rtl::EncodeDate;
using rtl::EncodeTime;

const QString CRLF = QStringLiteral("\r\n");

// Groups with ',' and has '.' as the decimal sign, the mirror image of Comma(). Running one text
// under both shows that the separators come from the settings and not from constants in the
// helper.
rtl::FormatSettings Point() {
    return rtl::FormatSettings::Invariant();
}

// Only these three separators differ from a default-built FormatSettings; the time separator and
// the date formats keep their defaults.
rtl::FormatSettings Comma() {
    rtl::FormatSettings fs;
    fs.DecimalSeparator = u',';
    fs.ThousandSeparator = u'.';
    fs.DateSeparator = u'.';
    return fs;
}

TEST(CellText, Kinds) {
    struct Case {
        QString text;
        bool html;
        int kind;
    };
    const Case cases[] = {
        {QString(), true, ctkPlain},
        {QStringLiteral("=SUM(A1)"), true, ctkFormula},
        {QStringLiteral("{\\rtf1"), true, ctkRichText},
        {QStringLiteral("<b>x</b>"), true, ctkHTML},
        {QStringLiteral("<P>x"), true, ctkHTML},
        {QStringLiteral("a</"), true, ctkHTML},
        {QStringLiteral("<u>x"), true, ctkPlain},
        {QStringLiteral("<a href=x>"), true, ctkPlain},
        {QStringLiteral("<b>x</b>"), false, ctkPlain},
        {QStringLiteral("see http://x.org"), true, ctkURL},
        {QStringLiteral("mailto:a@b"), false, ctkURL},
        {QStringLiteral("<i>http://x</i>"), true, ctkHTML},
        {QStringLiteral("a=b"), true, ctkPlain},
        {QStringLiteral("<"), true, ctkPlain},
        {EncodeWideCellText(QStringLiteral("=A")), true, ctkFormula},
        {EncodeWideCellText(QStringLiteral("A=")), true, ctkWideText},
        {EncodeWideCellText(QString()), true, ctkWideText},
    };
    for (const Case& c : cases) EXPECT_EQ(CellTextKind(c.text, c.html), c.kind) << c.text.toStdString();
}

TEST(CellText, NumericKinds) {
    struct Case {
        const char16_t* text;
        int point;  // T = ',', D = '.'
        int comma;  // T = '.', D = ','
    };
    // A kind other than ntkNotNumber does not promise a convertible value: "-" counts as an
    // integer and "." as a float. One thousands separator is accepted even before a short group,
    // so "1.5" is a float under both settings, but repeated ones need groups of three: "1,234,567"
    // passes and "1,2,3" fails. A thousands separator together with an exponent is refused, as
    // "1,5e3" shows under Point().
    const Case cases[] = {
        {u"123", ntkInteger, ntkInteger},
        {u"-123", ntkInteger, ntkInteger},
        {u"12-3", ntkNotNumber, ntkNotNumber},
        {u"1.5", ntkFloat, ntkFloat},
        {u"1,234.5", ntkFloat, ntkFloat},
        {u"1,2,3", ntkNotNumber, ntkNotNumber},
        {u"1.2.3", ntkNotNumber, ntkNotNumber},
        {u"1e5", ntkScientific, ntkScientific},
        {u"-1.5e-3", ntkScientific, ntkNotNumber},
        {u"-1,5e-3", ntkNotNumber, ntkScientific},
        {u"e5", ntkNotNumber, ntkNotNumber},
        {u"1e", ntkNotNumber, ntkNotNumber},
        {u"", ntkNotNumber, ntkNotNumber},
        {u"-", ntkInteger, ntkInteger},
        {u".", ntkFloat, ntkFloat},
        {u"1,234,567", ntkFloat, ntkNotNumber},
        {u"1.234.567", ntkNotNumber, ntkFloat},
        {u"+5", ntkNotNumber, ntkNotNumber},
        {u"1e5e5", ntkNotNumber, ntkNotNumber},
        {u"--1", ntkNotNumber, ntkNotNumber},
        {u" 1", ntkNotNumber, ntkNotNumber},
        {u"\u00B2\u00BD", ntkInteger, ntkInteger},
        {u"1,5e3", ntkNotNumber, ntkScientific},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        EXPECT_EQ(NumericTextKind(text, Point()), c.point) << text.toStdString();
        EXPECT_EQ(NumericTextKind(text, Comma()), c.comma) << text.toStdString();
    }
    // A locale that groups with a narrow no-break space keeps it as its separator.
    rtl::FormatSettings fr = Comma();
    fr.ThousandSeparator = u'\u202F';
    EXPECT_EQ(NumericTextKind(QString::fromUtf16(u"1\u202F234,5"), fr), ntkFloat);
    // No separator: a #0 in the text is no thousands separator.
    fr.ThousandSeparator = 0;
    // The length 5 is passed because fromUtf16 would otherwise stop at the embedded #0 and the
    // helper would see just "1".
    EXPECT_EQ(NumericTextKind(QString::fromUtf16(u"1\u0000234", 5), fr), ntkNotNumber);
}

TEST(CellText, NumberCharacters) {
    // The test is wider than '0' to '9': superscript two, one half, an Arabic-Indic digit and a
    // Roman numeral count as well. Such characters therefore pass here although an ordinary
    // integer conversion may not take them.
    for (char16_t c : {u'0', u'9', u'\u00B2', u'\u00BD', u'\u0663', u'\u2167'})
        EXPECT_TRUE(IsNumberChar(QChar(c))) << int(c);
    // '/' and ':' are the neighbours of '0' and '9' in code order, so they catch a range that is
    // off by one. 0xD835 is half of a surrogate pair and is no digit by itself.
    for (char16_t c : {u'a', u'.', u'-', u' ', u'/', u':', char16_t(0xD835)})
        EXPECT_FALSE(IsDigitChar(QChar(c))) << int(c);
}

TEST(CellText, ExtractNumericText) {
    struct Case {
        const char16_t* text;
        const char16_t* point;
        const char16_t* comma;
    };
    // The result is written with '.' as decimal sign whatever the settings, and thousands
    // separators are dropped. Under Comma() "(1,234.50)" loses its '.', turns ',' into '.' and
    // becomes "-1.23450". Parentheses stand for a minus sign, even with blanks around them. Text
    // without digits can still give "-", so a non-empty result is not yet a number.
    const Case cases[] = {
        {u"(1,234.50)", u"-1234.50", u"-1.23450"},
        {u"\u20AC -12", u"-12", u"-12"},
        {u"12 kg", u"12", u"12"},
        {u" (12.5) ", u"-12.5", u"-125"},
        {u"1.000,5", u"1.0005", u"1000.5"},
        {u"", u"", u""},
        {u"abc", u"", u""},
        {u"x-", u"-", u"-"},
        {u"$1e5x", u"1e5", u"1e5"},
        {u"--5", u"-5", u"-5"},
        {u"\t\r7\n", u"7", u"7"},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        EXPECT_EQ(ExtractNumericText(text, Point()), QString::fromUtf16(c.point)) << text.toStdString();
        EXPECT_EQ(ExtractNumericText(text, Comma()), QString::fromUtf16(c.comma)) << text.toStdString();
    }
}

TEST(CellText, UrlsAndReferences) {
    EXPECT_TRUE(HasURLPrefix(QStringLiteral("ftp://a")));
    // The prefix is compared case-sensitively, so upper-case protocols are not recognised.
    EXPECT_FALSE(HasURLPrefix(QStringLiteral("MAILTO:a")));
    QString url = QStringLiteral("http://a/b://c");
    // The first protocol mark goes along with everything before it, and a later "://" is left
    // alone.
    StripURLProtocol(url);
    EXPECT_EQ(url, QStringLiteral("a/b://c"));
    // Text in front of the protocol is lost as well: "x " disappears together with "mailto:".
    url = QStringLiteral("x mailto:me@here");
    StripURLProtocol(url);
    EXPECT_EQ(url, QStringLiteral("me@here"));
    url = QStringLiteral("plain");
    StripURLProtocol(url);
    EXPECT_EQ(url, QStringLiteral("plain"));

    struct Case {
        const char* text;
        bool ok;
        int col, row;
    };
    // The numbers follow Pascal integer rules: "$A" is hexadecimal 10 and a leading blank is
    // accepted, but a trailing one is not. "R-1C2" succeeds with row -1, so success does not mean
    // that the cell exists, and callers need their own range check.
    const Case cases[] = {
        {"R2C3", true, 3, 2},  {"r10c1", true, 1, 10}, {"R$AC1", true, 1, 10}, {"R1C", false, 0, 0},
        {"RC1", false, 0, 0},  {"R1X1", false, 0, 0},  {"A1C1", false, 0, 0},  {"R1C1 ", false, 0, 0},
        {"R 1C2", true, 2, 1}, {"R-1C2", true, 2, -1},
    };
    for (const Case& c : cases) {
        // The odd start value proves that a failed parse leaves the caller's point untouched. On
        // success x holds the column and y the row, so "R2C3" gives (3, 2).
        QPoint p(-7, -7);
        EXPECT_EQ(ParseR1C1Reference(QString::fromLatin1(c.text), p), c.ok) << c.text;
        EXPECT_EQ(p, c.ok ? QPoint(c.col, c.row) : QPoint(-7, -7)) << c.text;
    }
}

TEST(CellText, Colours) {
    // Red comes first in the text, which is the reverse of the byte order inside a TColor, where
    // red is the lowest byte.
    EXPECT_EQ(ColorToHexRGB(ui::RGB(0x12, 0xAB, 0xF0)), QStringLiteral("12ABF0"));
    EXPECT_EQ(ColorToHexRGB(ui::clBtnFace), QStringLiteral("0F0000"));  // not resolved
    // Halving is an integer division for each channel, so 255 becomes 127 and 1 becomes 0.
    EXPECT_EQ(HalveColorBrightness(ui::RGB(255, 128, 1)), ui::RGB(127, 64, 0));
    const ui::TColor face = ui::ColorToRGB(ui::clBtnFace);
    // Unlike ColorToHexRGB, halving resolves a system colour to its real channels first.
    EXPECT_EQ(HalveColorBrightness(ui::clBtnFace),
              ui::RGB(ui::GetRValue(face) / 2, ui::GetGValue(face) / 2, ui::GetBValue(face) / 2));
    // The step is a percentage of the channel's own value, not an amount to add: -10 leaves 90
    // percent, so 200 becomes 180.
    EXPECT_EQ(ShiftColorBrightness(ui::RGB(200, 100, 15), -10), ui::RGB(180, 90, 14));  // 13.5 -> 14
    EXPECT_EQ(ShiftColorBrightness(ui::RGB(200, 100, 5), -20), ui::RGB(160, 80, 4));
    // Channels stay in 0..255 whatever the step.
    EXPECT_EQ(ShiftColorBrightness(ui::RGB(200, 250, 10), 50), ui::RGB(255, 255, 15));
    // Anything below -100 would make the factor negative (here -2), and the channels stop at 0
    // instead of wrapping.
    EXPECT_EQ(ShiftColorBrightness(ui::RGB(200, 250, 10), -300), ui::RGB(0, 0, 0));
}

TEST(CellText, ParseShortDateText) {
    rtl::FormatSettings fs = Point();
    fs.ShortDateFormat = "dd/MM/yyyy";
    struct Case {
        const char* text;
        bool ok;
        double value;  // 0: value left as it was
    };
    const double dec31 = EncodeDate(2015, 12, 31);
    // False does not always mean that the value is untouched. With "31/12/2015 abc" or "1/1/2015
    // 10" the date is stored although the time part fails, whereas an out-of-range time such as
    // 25:00 stores nothing. Years are taken literally, so "12/3/15" lies in the year 15, not 2015.
    // Numbers may be hexadecimal here too: "$1E" is day 30.
    const Case cases[] = {
        {"31/12/2015", true, dec31},
        {"31/12/2015 10:30", true, dec31 + EncodeTime(10, 30, 0, 0)},
        {"31/12/2015 10:30:15", true, dec31 + EncodeTime(10, 30, 15, 0)},
        {"31/12/2015 25:00", false, 0},
        {"32/12/2015", false, 0},
        {"31/12/2015 abc", false, dec31},
        {"30/02/2015", false, 0},
        {"31/04/2015", false, 0},
        {"0/1/2015", false, 0},
        {"1/1/0", false, 0},
        {"1/1/2015 10:60", false, 0},
        {"1/1/2015 10:59:60", false, 0},
        {"1/1/2015 10:59:61", false, 0},
        {"12/3/15", true, EncodeDate(15, 3, 12)},
        {" 5/ 6/2015  ", true, EncodeDate(2015, 6, 5)},
        {"5/6", false, 0},
        {"5", false, 0},
        {"a/6/2015", false, 0},
        {"5/6/2015x", false, 0},
        {"$1E/6/2015", true, EncodeDate(2015, 6, 30)},
        {"1/1/2015 10", false, EncodeDate(2015, 1, 1)},
    };
    for (const Case& c : cases) {
        // -1 marks "not written"; the check below expects it back wherever the table holds 0.
        double v = -1;
        EXPECT_EQ(ParseShortDateText(QString::fromLatin1(c.text), v, fs), c.ok) << c.text;
        EXPECT_EQ(v, c.value == 0 ? -1 : c.value) << c.text;
    }
    // The order and separators come from the settings.
    rtl::FormatSettings us = Point();
    us.ShortDateFormat = "M/d/yyyy";
    double v = 0;
    EXPECT_TRUE(ParseShortDateText(QStringLiteral("12/31/2015"), v, us));
    EXPECT_EQ(v, dec31);
    rtl::FormatSettings iso = Point();
    // Lower-case "mm" has to be read as the month here, although it sits in a format that could be
    // mistaken for minutes.
    iso.ShortDateFormat = "yyyy-mm-dd";
    iso.DateSeparator = u'-';
    // With '.' as time separator "10.30" is half past ten; the parser must not insist on ':'.
    iso.TimeSeparator = u'.';
    EXPECT_TRUE(ParseShortDateText(QStringLiteral("2015-12-31 10.30"), v, iso));
    EXPECT_EQ(v, dec31 + EncodeTime(10, 30, 0, 0));
    // A format lacking one of day, month and year parses nothing.
    rtl::FormatSettings partial = Point();
    // The text has three valid parts, so the refusal can come only from the day missing in the
    // format.
    partial.ShortDateFormat = "MM/yyyy";
    v = -1;
    EXPECT_FALSE(ParseShortDateText(QStringLiteral("12/12/2015"), v, partial));
    EXPECT_EQ(v, -1);
}

TEST(CellText, ParseUSAndEUShortDates) {
    struct Case {
        const char* text;
        double us, eu;
    };
    // Years of one or two digits get a century: up to 25 they fall in 20xx and from 26 in 19xx, so
    // "25" is 2025 and "26" is 1926. The number of digits decides, not the value, which is why
    // "015" stays the year 15. Failure is reported as 0 and not by an exception, so callers must
    // test for it.
    const Case cases[] = {
        {"5.3.15", EncodeDate(2015, 5, 3), EncodeDate(2015, 3, 5)},
        {"5-3-30", EncodeDate(1930, 5, 3), EncodeDate(1930, 3, 5)},
        {"5/3/25", EncodeDate(2025, 5, 3), EncodeDate(2025, 3, 5)},
        {"5/3/26", EncodeDate(1926, 5, 3), EncodeDate(1926, 3, 5)},
        {"5/3/0", EncodeDate(2000, 5, 3), EncodeDate(2000, 3, 5)},
        {"5/3/2015", EncodeDate(2015, 5, 3), EncodeDate(2015, 3, 5)},
        {"5/3/015", EncodeDate(15, 5, 3), EncodeDate(15, 3, 5)},
        {"1/2/3", EncodeDate(2003, 1, 2), EncodeDate(2003, 2, 1)},
        {"5/3", 0, 0},
        {"20150305", 0, 0},
        {"5/x/2015", 0, 0},
        {"31/4/2015", 0, 0},   // US: month 31; EU: 31 April
        {"2/30/2015", 0, 0},   // US: 30 February; EU: month 30
        {"1.2/3/2015", 0, 0},  // "/" wins over "."
    };
    for (const Case& c : cases) {
        // Both readers get the same text and differ in the order of month and day: "5.3.15" is 3
        // May for US and 5 March for EU.
        EXPECT_EQ(ParseUSShortDate(QString::fromLatin1(c.text)), c.us) << c.text;
        EXPECT_EQ(ParseEUShortDate(QString::fromLatin1(c.text)), c.eu) << c.text;
    }
}

TEST(CellText, IncrementDate) {
    const double jan15 = EncodeDate(2015, 1, 15);
    // The arguments are years, months, days, the date and a fallback step. A day that the target
    // month lacks is not moved to the month's end: 31 January plus one month would be 31 February,
    // and it throws.
    EXPECT_THROW(IncrementDate(0, 1, 0, EncodeDate(2015, 1, 31), 0), rtl::EConvertError);
    EXPECT_EQ(IncrementDate(0, -1, 0, jan15, 0), EncodeDate(2014, 12, 15));
    EXPECT_EQ(IncrementDate(0, 0, -1, jan15, 0), EncodeDate(2015, 1, 14));
    // The time of day survives a step in days, here noon as the fraction 0.5.
    EXPECT_EQ(IncrementDate(0, 0, 3, jan15 + 0.5, 0), jan15 + 3.5);
    EXPECT_EQ(IncrementDate(2, 0, 0, EncodeDate(2016, 2, 28), 0), EncodeDate(2018, 2, 28));
    // 29 February exists only in leap years, so a step of one year from it throws as well.
    EXPECT_THROW(IncrementDate(1, 0, 0, EncodeDate(2016, 2, 29), 0), rtl::EConvertError);
    // December plus 11 is month 23, which wraps to November of the next year.
    EXPECT_EQ(IncrementDate(0, 11, 0, EncodeDate(2015, 12, 15), 0), EncodeDate(2016, 11, 15));
    EXPECT_EQ(IncrementDate(0, 3, 0, EncodeDate(2015, 11, 28), 0), EncodeDate(2016, 2, 28));
    EXPECT_THROW(IncrementDate(0, 3, 0, EncodeDate(2015, 11, 30), 0), rtl::EConvertError);
    // January minus 1 gives month 0 and wraps to December, as above, but month -1 is not wrapped
    // and throws.
    EXPECT_THROW(IncrementDate(0, -2, 0, jan15, 0), rtl::EConvertError);  // leaves more than a year
    // 12 + 13 is 25, and one year taken off still leaves month 13, so forward steps also cross no
    // more than one year end.
    EXPECT_THROW(IncrementDate(0, 13, 0, EncodeDate(2015, 12, 15), 0), rtl::EConvertError);
    // Any other combination steps by the increment.
    EXPECT_EQ(IncrementDate(1, 1, 0, jan15, 0.25), jan15 + 0.25);
    EXPECT_EQ(IncrementDate(0, 0, 0, jan15, 2), jan15 + 2);
}

TEST(CellText, ProperCase) {
    struct Case {
        const char* text;
        const char* proper;
    };
    // The rest of each word is lowered first, so "MCDONALD" and "mcdonald" end alike, and the
    // letter after "Mc" is raised again. Blank, '-', apostrophe, ',' and '.' start a new word.
    // "ii" and "iii" become numerals at the end of a name, but a leading "iii" is treated as an
    // ordinary word.
    const Case cases[] = {
        {"mcdonald", "McDonald"},
        {"MCDONALD", "McDonald"},
        {"john mcdonald", "John McDonald"},
        {"henry iii", "Henry III"},
        {"henry ii", "Henry II"},
        {"o-neil smith jr.", "O-Neil Smith Jr."},
        {"o'brien", "O'Brien"},
        {"a,b.c", "A,B.C"},
        {"iii henry", "Iii Henry"},
        {"", ""},
        {"  x", "  X"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProperCaseText(QString::fromLatin1(c.text)), QString::fromLatin1(c.proper)) << c.text;
    // Simple per-unit mapping: lengths never change.
    EXPECT_EQ(ProperCaseText(QString::fromUtf16(u"\u00DFtra\u00DFe \u00E9t\u00C9")),
              QString::fromUtf16(u"\u00DFtra\u00DFe \u00C9t\u00E9"));
}

TEST(CellText, QuotesAndCharacters) {
    struct Case {
        const char* text;
        int pos;
        int count;
    };
    // A doubled quote is an escaped one and is skipped, so in "a###b" the first two pair up and
    // the third closes at 4. At the very end of the text the last quote closes even when it
    // follows another: "a##" gives 3. The count uses the same rule for the whole text.
    const Case cases[] = {
        {"ab#c", 3, 1}, {"a##b#", 5, 1}, {"a##b", 0, 0}, {"a###b", 4, 1},   {"a##", 3, 1},
        {"#", 1, 1},    {"", 0, 0},      {"#a#b", 1, 2}, {"##a#b#c", 4, 2}, {"a#b#c#", 2, 3},
    };
    for (const Case& c : cases) {
        // The return value and pos must agree, and a miss overwrites pos with 0 instead of leaving
        // -1.
        int pos = -1;
        EXPECT_EQ(FindClosingQuotePos(u'#', QString::fromLatin1(c.text), pos), c.pos) << c.text;
        EXPECT_EQ(pos, c.pos) << c.text;
        EXPECT_EQ(CountClosingQuotes(u'#', QString::fromLatin1(c.text)), c.count) << c.text;
    }
    EXPECT_EQ(DoubleQuoteChars(QStringLiteral("a\"b\"\"")), QStringLiteral("a\"\"b\"\"\"\""));
    // Pairs are taken from the left, so three quotes become two: the first pair shrinks to one and
    // the third stays single.
    EXPECT_EQ(UndoubleChar(u'"', QStringLiteral("a\"\"b\"\"\"c\"")), QStringLiteral("a\"b\"\"c\""));
    EXPECT_EQ(UndoubleChar(u'"', DoubleQuoteChars(QStringLiteral("\"x\"\"\""))), QStringLiteral("\"x\"\"\""));
    QString secret = QStringLiteral("pass");
    FillWithChar(secret, u'*');
    EXPECT_EQ(secret, QStringLiteral("****"));
    // Sharp s has no base letter with an accent on it, so it comes through unchanged.
    EXPECT_EQ(RemoveDiacritics(QString::fromUtf16(u"\u00E9l\u00E8ve \u00C5ngstr\u00F6m \u00DF \u0107")),
              QString::fromUtf16(u"eleve Angstrom \u00DF c"));
    // Any length folds.
    const QString longText = QString(1000, QChar(0x00E9));
    EXPECT_EQ(RemoveDiacritics(longText), QString(1000, u'e'));
    EXPECT_EQ(UpperCaseText(QString::fromUtf16(u"a\u00DF\u00E9")), QString::fromUtf16(u"A\u00DF\u00C9"));
}

TEST(CellText, SearchingSplittingCounting) {
    int pos = 9;
    EXPECT_EQ(FindCharPos(u'b', QStringLiteral("abcb")), 2);
    // A miss leaves pos as it was, so a caller must test the return value and not pos.
    EXPECT_EQ(FindCharPosVar(u'z', QStringLiteral("abc"), pos), 0);
    EXPECT_EQ(pos, 9);
    EXPECT_EQ(FindCharPosVar(u'c', QStringLiteral("abc"), pos), 3);
    EXPECT_EQ(pos, 3);
    EXPECT_EQ(FindTextPosVar(QStringLiteral("bc"), QStringLiteral("abcbc"), pos), 2);
    // Unlike FindCharPosVar, a miss here sets pos to 0.
    EXPECT_EQ(FindTextPosVar(QStringLiteral("x"), QStringLiteral("abc"), pos), 0);
    EXPECT_EQ(pos, 0);
    // An empty search text is never found.
    EXPECT_EQ(FindTextPosVar(QString(), QStringLiteral("abc"), pos), 0);
    // Only the searched text is upper-cased. The search text must already be in upper case, or it
    // finds nothing, as the next check shows.
    EXPECT_EQ(PosInUpperCase(QStringLiteral("<BLI"), QStringLiteral("x<blink>")), 2);
    EXPECT_EQ(PosInUpperCase(QStringLiteral("<bli"), QStringLiteral("x<blink>")), 0);
    EXPECT_EQ(PosInUpperCase(QString(), QStringLiteral("x")), 0);

    QString text = QStringLiteral("key=value=x");
    EXPECT_EQ(CutTextBefore(text, QStringLiteral("=")), QStringLiteral("key"));
    EXPECT_EQ(text, QStringLiteral("value=x"));
    // Without the delimiter the result is empty and the text stays whole, so a loop that cuts
    // parts must fetch the last one from the text itself.
    EXPECT_EQ(CutTextBefore(text, QStringLiteral(";")), QString());
    EXPECT_EQ(text, QStringLiteral("value=x"));
    EXPECT_EQ(CutTextBefore(text, QString()), QString());
    EXPECT_EQ(text, QStringLiteral("value=x"));
    // Only the delimiter's first character goes with the part.
    text = QStringLiteral("a::b");
    EXPECT_EQ(CutTextBefore(text, QStringLiteral("::")), QStringLiteral("a"));
    EXPECT_EQ(text, QStringLiteral(":b"));

    struct Split {
        const char* delimiter;
        const char* text;
        QStringList parts;
    };
    // Empty parts are kept, also after a trailing delimiter, and an empty text still adds one
    // empty item. With "::" just one character is removed per cut: "a::b::c" gives "a" and leaves
    // ":b::c", which gives ":b" and then ":c".
    const Split splits[] = {
        {"|", "a|b||c", {"a", "b", "", "c"}},
        {"|", "a|", {"a", ""}},
        {"|", "", {""}},
        {"|", "abc", {"abc"}},
        {"", "a|b", {"a|b"}},
        {"::", "a::b::c", {"a", ":b", ":c"}},
    };
    for (const Split& s : splits) {
        // The list starts with an item to show that splitting appends and does not clear; callers
        // that want just the parts must pass an empty list.
        QStringList list{QStringLiteral("kept")};
        SplitTextToList(QString::fromLatin1(s.delimiter), QString::fromLatin1(s.text), list);
        EXPECT_EQ(list, QStringList{QStringLiteral("kept")} + s.parts) << s.text;
    }
    EXPECT_EQ(ConcatStringList({QStringLiteral("a"), QString(), QStringLiteral("bc")}),
              QStringLiteral("abc"));
    EXPECT_EQ(CountCharInText(u'a', QStringLiteral("banana")), 3);
    EXPECT_EQ(CountCharOccurrences(u'x', QStringLiteral("banana")), 0);
}

TEST(CellText, Limits) {
    // With crossed limits the upper one wins: 5 is raised to 10 and then cut to 3.
    EXPECT_EQ(LimitToRange(5, 10, 3), 3);
    EXPECT_EQ(LimitToRange(1, 2, 8), 2);
    EXPECT_EQ(LimitToRange(4, 2, 8), 4);
    EXPECT_EQ(MaxOfTwo(-1, 3), 3);
    EXPECT_EQ(MinOfTwo(-1, 3), -1);
    struct Case {
        int value, min, max, result;
    };
    // Equal limits switch the check off, so 5 with 3 and 3 stays 5. A limit of 0 means "none": -4
    // is not raised to a minimum of 0, nor is 12 cut to a maximum of 0.
    const Case cases[] = {
        {5, 3, 3, 5},   {1, 3, 9, 3},   {12, 3, 9, 9},   {5, 3, 9, 5},
        {-4, 0, 9, -4}, {12, 3, 0, 12}, {-4, -9, 0, -4},
    };
    for (const Case& c : cases) EXPECT_EQ(ApplyMinMaxLimits(c.value, c.min, c.max), c.result) << c.value;
    // Left, top, right and bottom in that order, and the right and bottom cells belong to the
    // rectangle.
    const TGridRect r{1, 2, 3, 4};
    EXPECT_TRUE(CellInGridRect(r, 1, 2));
    EXPECT_TRUE(CellInGridRect(r, 3, 4));
    EXPECT_FALSE(CellInGridRect(r, 0, 3));
    EXPECT_FALSE(CellInGridRect(r, 2, 5));
}

TEST(CellText, NaturalCompare) {
    // Only the sign of the result is checked, so callers must not rely on its size.
    auto sign = [](int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; };
    struct Case {
        const char* a;
        const char* b;
        int order;
    };
    // Case is ignored at first and decides only between texts that are otherwise equal, with "ABC"
    // before "abc". Digit runs compare by value, and on a tie the run with more leading zeros
    // comes first. The runs of 20 and 21 digits do not fit a 64-bit integer, so they cannot be
    // compared by plain conversion.
    const Case cases[] = {
        {"file2", "file10", -1},
        {"a", "B", -1},
        {"B", "a", 1},
        {"abc", "ABC", 1},
        {"abc", "abc", 0},
        {"x01", "x1", -1},
        {"x1", "x01", 1},
        {"x9y", "x10a", -1},
        {"file", "file1", -1},
        {"", "a", -1},
        {"1", "a", -1},
        {"a2b3", "a2b10", -1},
        {"99999999999999999999", "100000000000000000000", -1},
        {"v1.10", "v1.9", 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sign(NaturalCompareText(QString::fromLatin1(c.a), QString::fromLatin1(c.b))), c.order)
            << c.a << " / " << c.b;
        // Swapping the texts must reverse the sign; sorting with an inconsistent comparison would
        // give unpredictable orders.
        EXPECT_EQ(sign(NaturalCompareText(QString::fromLatin1(c.b), QString::fromLatin1(c.a))), -c.order)
            << c.b << " / " << c.a;
    }
}

TEST(CellText, LineBreaks) {
    // Holds the three forms of break, CRLF, a lone CR and a lone LF, because the converters below
    // treat them differently.
    const QString text = QStringLiteral("a\r\nb\rc\nd");
    EXPECT_EQ(CRToBRTags(text), QStringLiteral("a<br>\nb<br>c\nd"));
    EXPECT_EQ(CRToBRTags(QStringLiteral("a\nb")), QStringLiteral("a\nb"));
    // A doubled backslash is no escape: its second half still joins the 'n' to make a break.
    EXPECT_EQ(BackslashNToCR(QStringLiteral("a\\nb\\\\n")), QStringLiteral("a\rb\\\r"));
    // CR alone carries the break and every LF is dropped, so a lone LF joins "c" and "d".
    EXPECT_EQ(CRToBackslashN(text), QStringLiteral("a\\nb\\ncd"));
    EXPECT_EQ(RemoveCRChars(text), QStringLiteral("a\nbc\nd"));
    // Each CR is replaced by itself, so a CRLF ends up as two LFs.
    EXPECT_EQ(CRToLF(text), QStringLiteral("a\n\nb\nc\nd"));
    QString t = text;
    // Only CRLF becomes a vertical tab; lone CR and LF stay inside the quotes.
    QuoteMultilineCSVField(t);
    EXPECT_EQ(t, QStringLiteral("\"a\vb\rc\nd\""));
    t = text;
    CRLFToLFOnly(t);
    EXPECT_EQ(t, QStringLiteral("a\nb\rc\nd"));
    t = QStringLiteral("a\vb\v");
    VTToCRLF(t);
    EXPECT_EQ(t, QStringLiteral("a\r\nb\r\n"));
    t = text;
    LineBreaksToTilde(t);
    EXPECT_EQ(t, QStringLiteral("a~b~cd"));
    // A single '^' stands for an empty text, but "^^" is ordinary content.
    t = QStringLiteral("^");
    TildeToLineBreaks(t);
    EXPECT_EQ(t, QString());
    t = QStringLiteral("a~b");
    TildeToLineBreaks(t);
    EXPECT_EQ(t, QStringLiteral("a\r\nb"));
    t = QStringLiteral("^^");
    TildeToLineBreaks(t);
    EXPECT_EQ(t, QStringLiteral("^^"));
    // The explicit length 6 keeps the part after the embedded #0. CR, LF and #0 then map to tab,
    // backspace and #1.
    const QString withNul = QString::fromUtf16(u"a\r\nb\u0000c", 6);
    EXPECT_EQ(LineBreaksToControlChars(withNul), QString::fromUtf16(u"a\t\bb\u0001c"));
    // This text has no CR and comes back as it was, with its LF and even its #0.
    EXPECT_EQ(LineBreaksToControlChars(QString::fromUtf16(u"a\nb\u0000", 4)),
              QString::fromUtf16(u"a\nb\u0000", 4));
    // A tab is a break only together with the backspace after it, so ordinary tabs survive. With
    // false, as in the next check, the text ends at its first break.
    EXPECT_EQ(ControlCharsToLineBreaks(QStringLiteral("a\tb"), true), QStringLiteral("a\tb"));
    EXPECT_EQ(ControlCharsToLineBreaks(QStringLiteral("a\t\bb"), false), QStringLiteral("a"));
    EXPECT_EQ(ConvertToOEMText(QString::fromUtf16(u"\u00E9")), QString::fromUtf16(u"\u00E9"));
    EXPECT_EQ(ConvertFromOEMText(QString::fromUtf16(u"\u00E9")), QString::fromUtf16(u"\u00E9"));
}

TEST(CellText, LineBreakRoundTrips) {
    // Breaks here are CRLF only and no text holds a tilde or a vertical tab, because the encodings
    // below cannot bring back lone LFs or tell such characters from breaks.
    const QString texts[] = {
        QStringLiteral("one line"),
        QStringLiteral("a\r\nb\r\n\r\nc"),
        QStringLiteral("\r\nlead and trail\r\n"),
        QString::fromUtf16(u"x\r\n\u0000y", 5),
    };
    for (const QString& text : texts) {
        // Control characters would garble the failure message, so #0 is spelled out and the rest
        // percent-encoded.
        const std::string what =
            QString(text).replace(QChar(0), QStringLiteral("#0")).toUtf8().toPercentEncoding().toStdString();
        EXPECT_EQ(ControlCharsToLineBreaks(LineBreaksToControlChars(text), true), text) << what;
        QString t = text;
        LineBreaksToTilde(t);
        EXPECT_FALSE(t.contains(u'\r')) << what;
        TildeToLineBreaks(t);
        EXPECT_EQ(t, text) << what;
        t = text;
        QuoteMultilineCSVField(t);
        ASSERT_TRUE(t.startsWith(u'"') && t.endsWith(u'"')) << what;
        // VTToCRLF does not remove the quotes that QuoteMultilineCSVField adds, so they are cut
        // off first.
        t = t.mid(1, t.size() - 2);
        VTToCRLF(t);
        EXPECT_EQ(t, text) << what;
        // This pair is lossy: breaks return as CR without LF, so the expected text has its LFs
        // removed.
        EXPECT_EQ(BackslashNToCR(CRToBackslashN(text)), QString(text).remove(u'\n')) << what;
    }
}

TEST(CellText, Lines) {
    QString text = QStringLiteral("a\r\nb\rc");
    // The line is returned and removed along with its break, whether CRLF or a lone CR, so
    // repeated calls walk through the text until it is empty.
    EXPECT_EQ(SplitFirstLine(text, true), QStringLiteral("a"));
    EXPECT_EQ(text, QStringLiteral("b\rc"));
    EXPECT_EQ(SplitFirstLine(text, true), QStringLiteral("b"));
    EXPECT_EQ(text, QStringLiteral("c"));
    EXPECT_EQ(SplitFirstLine(text, true), QStringLiteral("c"));
    EXPECT_EQ(text, QString());
    text = QStringLiteral("a\r\nb");
    // With false the remaining lines are thrown away, not kept in the text.
    EXPECT_EQ(SplitFirstLine(text, false), QStringLiteral("a"));
    EXPECT_EQ(text, QString());

    EXPECT_EQ(TextLineCount(QStringLiteral("a\r\nb"), true), 2);
    // A break at the very end opens no further line, while an empty line in the middle counts.
    EXPECT_EQ(TextLineCount(QStringLiteral("a\r\n"), true), 1);
    // With false the text counts as one line whatever breaks it holds.
    EXPECT_EQ(TextLineCount(QStringLiteral("a\r\nb\r\nc"), false), 1);
    EXPECT_EQ(TextLineCount(QStringLiteral("a\r\n\r\nb"), true), 3);
    EXPECT_EQ(TextLineCount(QString(), true), 1);

    ui::TMeasuringCanvas canvas;
    EXPECT_EQ(WidestTextLine(canvas, QStringLiteral("a\r\n\r\nwider line")), QStringLiteral("wider line"));
    EXPECT_EQ(WidestTextLine(canvas, QStringLiteral("wide\r\nmm\r\nwide")), QStringLiteral("wide"));
    // On equal width the earlier line is kept.
    EXPECT_EQ(WidestTextLine(canvas, QStringLiteral("ab\r\nba")), QStringLiteral("ab"));
    EXPECT_EQ(WidestTextLine(canvas, QString()), QString());
}

// The grid formats cell values with the run-time's Format; its texts pass as they are.
TEST(CellText, FormatTakesGridTexts) {
    const QString name = QString::fromUtf16(u"d\u00E9j\u00E0");
    // The decimal sign comes from the settings and 12.25 rounds up to "12,3". "%-6s" pads on the
    // right, adding four blanks to two letters. The view refers to name's own characters, so name
    // must outlive the call.
    const std::u16string out =
        rtl::Format(u"%s: %.1f %%|%-6s|", {name, 12.25, QStringView(name).left(2)}, Comma());
    EXPECT_EQ(QString::fromStdU16String(out), QString::fromUtf16(u"d\u00E9j\u00E0: 12,3 %|d\u00E9    |"));
    // A text is not converted for "%d"; the mismatch throws.
    EXPECT_THROW(rtl::Format(u"%d", {name}, Comma()), rtl::EConvertError);
}

}  // namespace
}  // namespace grid
