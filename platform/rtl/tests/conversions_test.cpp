/*
 * Checks conversions between text and numbers, dates and times, the settings that steer them, and
 * the UTF-8 and UTF-16 helpers. Most tests walk a table of cases and print the failing input
 * beside the expectation. The Point and Comma settings use opposite separators, so running one
 * input under both shows whether a conversion obeys the settings it was handed. Conversions that
 * must fail are checked by exception type, and in several places by the exact message as well.
 */
#include "platform/rtl/conversions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/excerpt.h"
#include "platform/rtl/utf.h"

using namespace rtl;

namespace {
// The expectations under these settings rely on '.' for decimals, ',' for thousands and
// day/month/year order with '/'.
FormatSettings Point() {
    return FormatSettings::Invariant();
}
// The '/' in the date format is a placeholder for DateSeparator, not a literal: 5 June 2010 is
// expected as 05.06.2010.
FormatSettings Comma() {
    FormatSettings fs;
    fs.DecimalSeparator = ',';
    fs.ThousandSeparator = '.';
    fs.DateSeparator = '.';
    fs.ShortDateFormat = "dd/mm/yyyy";
    return fs;
}
// Only EConvertError is caught, so another exception type fails the test by itself. When nothing
// is thrown, the returned text differs from the expected message and shows up in the failure
// output.
std::string MessageOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const EConvertError& e) {
        return e.what();
    }
    return "(no error)";
}
}  // namespace

TEST(Conversions, Integers) {
    struct Case {
        const char* text;
        bool ok;
        int32_t value;
    };
    // Leading spaces and a sign are accepted, but anything after the digits, even one space, is
    // refused. '$' and '0x' both introduce hexadecimal, so "$1F" is 1 * 16 + 15 = 31. The values
    // 2147483647 and 2147483648 lie on either side of the int32 limit, so the second must fail and
    // not wrap to a negative number.
    const Case cases[] = {
        {"0", true, 0},
        {"42", true, 42},
        {"  -17", true, -17},
        {"+8", true, 8},
        {"$1F", true, 31},
        {"0x10", true, 16},
        {"2147483647", true, 2147483647},
        {"-2147483648", true, INT32_MIN},
        {"2147483648", false, 0},
        {"", false, 0},
        {" ", false, 0},
        {"12 ", false, 0},
        {"1.5", false, 0},
        {"1e3", false, 0},
        {"-", false, 0},
        {"abc", false, 0},
    };
    for (const Case& c : cases) {
        // No accepted case expects -1, so a conversion that reports success without storing a
        // value is noticed.
        int32_t v = -1;
        EXPECT_EQ(TryStrToInt(c.text, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
    EXPECT_EQ(MessageOf([] { StrToInt("12a"); }), "'12a' is not a valid integer value");
    EXPECT_EQ(MessageOf([] { StrToInt(""); }), "'' is not a valid integer value");
    // The magnitude is one more than INT64_MAX, so a parser that reads the digits as a positive
    // int64 and negates afterwards would overflow here.
    EXPECT_EQ(StrToInt64("-9223372036854775808"), INT64_MIN);
}

// A separator outside ASCII (the Arabic decimal separator, a no-break space between date parts)
// is written and read as its UTF-8 sequence.
// A conversion error quotes at most 40 bytes of the text, cut at a character boundary: a value of
// a hundred megabytes must not become a message of a hundred megabytes.
TEST(Conversions, ErrorsQuoteAnExcerpt) {
    // "é" is two bytes: byte 40 is the second half of one, so the excerpt stops before it.
    const std::string longText = "é" + std::string(37, 'x') + "éééé";
    // The kept part is 2 + 37 = 39 bytes. Another two-byte character would make 41, one over the
    // limit.
    const std::string excerpt = "é" + std::string(37, 'x');
    // The text is invalid for all four conversions, so one loop can check that each of them
    // shortens its quotation.
    const std::function<void(const std::string&)> conversions[] = {
        [](const std::string& t) { rtl::StrToInt(t); },
        [](const std::string& t) { rtl::StrToFloat(t, rtl::FormatSettings::Invariant()); },
        [](const std::string& t) { rtl::StrToDate(t, rtl::FormatSettings::Invariant()); },
        [](const std::string& t) { rtl::StrToTime(t, rtl::FormatSettings::Invariant()); },
    };
    for (const auto& convert : conversions) {
        try {
            convert(longText);
            ADD_FAILURE() << "converted";
        } catch (const rtl::EConvertError& e) {
            // rfind with position 0 only tests the beginning of the message. The kind of value
            // named after "valid" differs between the conversions and is left open.
            EXPECT_EQ(e.Message().rfind("'" + excerpt + "...' is not a valid ", 0), 0u) << e.Message();
        }
    }
    EXPECT_EQ(rtl::Excerpt("short"), "short");
    // Forty-one bytes is the shortest length that gets cut, and the dots come on top of the forty
    // bytes kept.
    EXPECT_EQ(rtl::Excerpt(std::string(41, 'a')), std::string(40, 'a') + "...");
}

// One separator character in the settings takes two bytes in the text: U+066B is D9 AB and U+00A0
// is C2 A0. Code that compares or skips a single byte would fail in both directions.
TEST(Conversions, SeparatorsOutsideAscii) {
    FormatSettings fs = FormatSettings::Invariant();
    fs.DecimalSeparator = u'\u066B';
    fs.DateSeparator = u'\u00A0';
    EXPECT_EQ(FloatToStr(-1.25, fs), "-1\u066B25");
    double v = 0;
    EXPECT_TRUE(TryStrToFloat("-1\u066B25", v, fs));
    EXPECT_EQ(v, -1.25);
    // The configured separator replaces the point and does not merely join it, so the usual
    // spelling is refused here.
    EXPECT_FALSE(TryStrToFloat("1.5", v, fs));
    EXPECT_EQ(DateToStr(EncodeDate(2015, 3, 5), fs), "05\u00A003\u00A02015");
    EXPECT_EQ(StrToDate("05\u00A003\u00A02015", fs), EncodeDate(2015, 3, 5));
}

TEST(Conversions, FloatsUnderEachDecimalSeparator) {
    struct Case {
        const char* text;
        bool point_ok;
        double point;
        bool comma_ok;
        double comma;
    };
    // Thousands separators are not read, so "1,000.5" fails under both settings. Overflow and
    // underflow differ: 1e400 is beyond the largest double and is refused, while 1e-400 is
    // accepted as 0. "nan" and "inf" are refused although the C library's strtod takes them.
    // Unlike integers, floats may have a trailing space.
    const Case cases[] = {
        {"1.5", true, 1.5, false, 0},       {"1,5", false, 0, true, 1.5},
        {" -2.25 ", true, -2.25, false, 0}, {"3", true, 3, true, 3},
        {".5", true, 0.5, false, 0},        {"5.", true, 5, false, 0},
        {"1e3", true, 1000, true, 1000},    {"2,5E-2", false, 0, true, 0.025},
        {"1,000.5", false, 0, false, 0},    {"", false, 0, false, 0},
        {".", false, 0, false, 0},          {"1e", false, 0, false, 0},
        {"1e400", false, 0, false, 0},      {"nan", false, 0, false, 0},
        {"inf", false, 0, false, 0},        {"1.5.2", false, 0, false, 0},
        {"1e-400", true, 0, true, 0},
    };
    for (const Case& c : cases) {
        double v = -1;
        EXPECT_EQ(TryStrToFloat(c.text, v, Point()), c.point_ok) << c.text;
        if (c.point_ok) {
            EXPECT_DOUBLE_EQ(v, c.point) << c.text;
        }
        EXPECT_EQ(TryStrToFloat(c.text, v, Comma()), c.comma_ok) << c.text;
        if (c.comma_ok) {
            EXPECT_DOUBLE_EQ(v, c.comma) << c.text;
        }
    }
    EXPECT_EQ(MessageOf([] { StrToFloat("1.5", Comma()); }), "'1.5' is not a valid floating point value");
    // The comparison is exact and against a float literal, so the result has to be the float
    // nearest to the text.
    EXPECT_EQ(StrToSingle("0.0888889", Point()), 0.0888889f);
    // 1e39 fits a double but exceeds the largest float, about 3.4e38, so the narrower range needs
    // its own check.
    EXPECT_THROW(StrToSingle("1e39", Point()), EConvertError);
}

TEST(Conversions, FloatToStrGeneralFormat) {
    struct Case {
        double value;
        const char* point;
        const char* comma;
    };
    // At most 15 significant digits are written: 0.1f widened to double is 0.10000000149011612 and
    // comes out as 0.100000001490116. The exponent form begins at 1E15 and again below 0.0001, so
    // 0.0001 stays plain and 0.00001 becomes 1E-5. The exponent has no plus sign and no leading
    // zeros.
    const Case cases[] = {
        {0, "0", "0"},
        {123.456, "123.456", "123,456"},
        {-0.5, "-0.5", "-0,5"},
        {0.0001, "0.0001", "0,0001"},
        {0.00001, "1E-5", "1E-5"},
        {1.5e-7, "1.5E-7", "1,5E-7"},
        {1e14, "100000000000000", "100000000000000"},
        {1e15, "1E15", "1E15"},
        {2.5e20, "2.5E20", "2,5E20"},
        {1.0 / 3.0, "0.333333333333333", "0,333333333333333"},
        {100, "100", "100"},
        {0.1f, "0.100000001490116", "0,100000001490116"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FloatToStr(c.value, Point()), c.point) << c.value;
        EXPECT_EQ(FloatToStr(c.value, Comma()), c.comma) << c.value;
    }
    // What FloatToStr writes, StrToFloat reads back.
    for (double v : {123.456, -1e-7, 6.02214076e23, 0.07})
        EXPECT_DOUBLE_EQ(StrToFloat(FloatToStr(v, Comma()), Comma()), v);
}

TEST(Conversions, DatesInEachOrder) {
    FormatSettings dmy = Point();
    FormatSettings mdy = Point();
    mdy.ShortDateFormat = "mm/dd/yyyy";
    FormatSettings ymd = Point();
    ymd.ShortDateFormat = "yyyy/mm/dd";
    ymd.DateSeparator = '-';
    EXPECT_EQ(StrToDate("15/06/2010", dmy), EncodeDate(2010, 6, 15));
    EXPECT_EQ(StrToDate(" 1/2/2003 ", dmy), EncodeDate(2003, 2, 1));
    EXPECT_EQ(StrToDate("06/15/2010", mdy), EncodeDate(2010, 6, 15));
    EXPECT_EQ(StrToDate("2010-06-15", ymd), EncodeDate(2010, 6, 15));
    EXPECT_EQ(StrToDate("15.06.2010", Comma()), EncodeDate(2010, 6, 15));
    // Two-digit years fall in the window around the current year.
    const DateParts two = DecodeDate(StrToDate("1/1/05", dmy));
    // The century depends on the year in which the test runs, so only the last two digits and a
    // lower bound are checked. Exact centuries are tested with fixed years in
    // TwoDigitYearsByTheCenturyWindow.
    EXPECT_EQ(two.year % 100, 5);
    EXPECT_GE(two.year, 2000);
    // These fail for different reasons: a 29 February outside a leap year, a month 13, empty text,
    // the wrong separator, a trailing letter, letters for numbers and an empty middle part.
    for (const char* bad :
         {"29/02/2001", "15/13/2010", "", "15/06", "15-06-2010", "15/06/2010x", "a/b/c", "1//2010"}) {
        if (std::string(bad) == "15/06") continue;  // two parts mean the current year: valid
        EXPECT_THROW(StrToDate(bad, dmy), EConvertError) << bad;
    }
    // Only the month is compared, because the year is taken from the clock.
    EXPECT_EQ(DecodeDate(StrToDate("15/06", dmy)).month, 6);
    EXPECT_EQ(MessageOf([&] { StrToDate("31/04/2010", dmy); }), "'31/04/2010' is not a valid date");
    EXPECT_EQ(DateToStr(EncodeDate(2010, 6, 5), dmy), "05/06/2010");
    EXPECT_EQ(DateToStr(EncodeDate(2010, 6, 5), Comma()), "05.06.2010");
    EXPECT_EQ(DateToStr(EncodeDate(2010, 6, 5), ymd), "2010-06-05");
}

// The century window places a two-digit year in the hundred years from the current year less the
// window on; no window (0 or less) keeps the current century. Both the date conversions and the
// date picker's typing place years so.
TEST(Conversions, TwoDigitYearsByTheCenturyWindow) {
    struct Case {
        int window, current, year, expected;
    };
    // With window 50 in 2026 the hundred years run from 1976 to 2075, so 76 gives 1976 and 75
    // gives 2075. With window 10 they run from 2016 to 2115, which moves 15 to 2115. Without a
    // window, 5 typed in 1999 becomes 1900 + 5 = 1905. The current year is passed in, so these
    // results do not depend on the clock.
    for (const Case& c : {Case{50, 2026, 76, 1976}, Case{50, 2026, 75, 2075}, Case{50, 2026, 0, 2000},
                          Case{50, 2026, 99, 1999}, Case{10, 2026, 16, 2016}, Case{10, 2026, 15, 2115},
                          Case{0, 2026, 5, 2005}, Case{0, 2026, 99, 2099}, Case{-1, 1999, 5, 1905}}) {
        FormatSettings fs = Point();
        fs.TwoDigitYearCenturyWindow = c.window;
        EXPECT_EQ(ExpandTwoDigitYear(c.year, c.current, fs), c.expected)
            << "window " << c.window << ", year " << c.current << ", typed " << c.year;
    }
}

TEST(Conversions, Times) {
    const FormatSettings fs = Point();
    EXPECT_DOUBLE_EQ(StrToTime("13:45", fs), EncodeTime(13, 45, 0, 0));
    EXPECT_DOUBLE_EQ(StrToTime("1:05:09 PM", fs), EncodeTime(13, 5, 9, 0));
    // Twelve in the morning is hour 0, not hour 12; the formatting test checks the way back, where
    // 0:30 is written with hour 12.
    EXPECT_DOUBLE_EQ(StrToTime("12:00 AM", fs), 0);
    EXPECT_THROW(StrToTime("25:00", fs), EConvertError);
    // An hour alone is not a time; the minutes are required.
    EXPECT_THROW(StrToTime("13", fs), EConvertError);
    EXPECT_EQ(TimeToStr(EncodeTime(9, 5, 7, 0), fs), "09:05:07");
    // A date and a time are added to form one value. In this format mm is the month and nn the
    // minutes, and zzz pads 7 milliseconds to 007.
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", EncodeDate(2001, 2, 3) + EncodeTime(4, 5, 6, 7), fs),
              "2001-02-03 04:05:06.007");
}

TEST(Conversions, FormatDateTimeNamesMarkersAndSettingsFormats) {
    FormatSettings fs = Point();
    // A word no built-in default would give, and below it an empty one, show whether ampm takes
    // its text from the settings. The forms am/pm and a/p write their own letters, in the case
    // used by the format.
    fs.TimeAMString = "vorm.";
    fs.TimePMString = "";
    const TDateTime saturday = EncodeDate(2020, 2, 29) + EncodeTime(18, 5, 0, 0);
    struct Case {
        const char* format;
        TDateTime value;
        const char* text;
    };
    // A marker anywhere in the format switches to 12 hours, so 18 becomes 6 and 0 becomes 12. "c"
    // leaves out the time when it is midnight, as its second case shows. Day 0 is a Saturday and
    // 24 December 1899 is day -6; the remainder of a negative number is negative in C++, so the
    // weekday has to be brought back into range to reach Sunday.
    const Case cases[] = {
        {"ddd dddd", saturday, "Sat Saturday"},
        {"mmm mmmm", saturday, "Feb February"},
        {"DD/MM/YYYY", saturday, "29/02/2020"},
        {"h:nn ampm", saturday, "6:05 PM"},  // no afternoon designator: the letters
        {"h:nn ampm", EncodeTime(9, 0, 0, 0), "9:00 vorm."},
        {"hh am/pm", EncodeTime(0, 30, 0, 0), "12 am"},
        {"h A/P", EncodeTime(13, 0, 0, 0), "1 P"},
        {"hh:nn", saturday, "18:05"},  // no marker: 24 hours
        {"c", saturday, "29/02/2020 18:05:00"},
        {"c", EncodeDate(2020, 2, 29), "29/02/2020"},
        {"t|tt", saturday, "18:05|18:05:00"},
        {"ddddd", saturday, "29/02/2020"},
        {"dddddd", saturday, "Saturday, 29 February 2020"},
        {"dd \"dd\" 'mm'", saturday, "29 dd mm"},
        {"dddd", EncodeDate(1899, 12, 30), "Saturday"},
        {"dddd", EncodeDate(1899, 12, 24), "Sunday"},  // before day 0
    };
    for (const Case& c : cases) EXPECT_EQ(FormatDateTime(c.format, c.value, fs), c.text) << c.format;

    // A settings format that names itself is copied, not expanded forever.
    fs.ShortDateFormat = "c";
    // "c" expands to the short date format, which is now "c" again. Only the first character is
    // checked, so the rest of the output is left open.
    EXPECT_EQ(FormatDateTime("c", EncodeDate(2020, 2, 29), fs).substr(0, 1), "c");
    // Counted from day 0, 30 December 1899, the first two values lie one day outside the years 1
    // to 9999. NaN makes every ordering comparison false, so a range test has to be written so
    // that NaN counts as outside.
    for (double outside : {-693594.0, 2958466.0, 1e300, std::nan("")})
        EXPECT_THROW(FormatDateTime("dd", outside, fs), EConvertError) << outside;
}

// A format has up to three sections, for positive, negative and zero values. The negative section
// receives the magnitude, so -5 under (0) gives (5) without a minus sign. An empty first section
// means the general format: ";0" writes 3.25 in full.
TEST(Conversions, FormatFloatPatterns) {
    struct Case {
        const char* format;
        double value;
        const char* point;  // under "." decimals and "," thousands
        const char* comma;  // under "," decimals and "." thousands
    };
    // The double nearest 1.005 lies slightly below it, so rounding it directly would give 1.00;
    // taking 15 digits first restores the half, which then goes up to 1.01. The same rule turns
    // 2.5 into 3, where Round in numeric.h gives 2. Literals may stand between digits: 1234 under
    // 00-00 is 12-34. The places before the point set the exponent, so 00.0E-0 writes 1234 as
    // 12.3E2. When rounding carries 9.99 to 10.0, the mantissa goes back to 1.0 and the exponent
    // rises by one.
    const Case cases[] = {
        {"0.00", 3, "3.00", "3,00"},
        {"#,##0.00", 1234.5, "1,234.50", "1.234,50"},
        {"#,##0", -1234567.8, "-1,234,568", "-1.234.568"},
        {"0.00", 1.005, "1.01", "1,01"},  // from 15 digits, half away from zero
        {"0", 2.5, "3", "3"},
        {"0", -2.5, "-3", "-3"},
        {"0.00", -0.001, "0.00", "0,00"},  // no minus sign before zeros
        {"#.##", 0.5, ".5", ",5"},
        {"#.##", 2, "2", "2"},
        {"0.0#", 2.5, "2.5", "2,5"},
        {"000", 7, "007", "007"},
        {"0", 12345, "12345", "12345"},
        {"00-00", 1234, "12-34", "12-34"},
        {"0.00E+00", 1234, "1.23E+03", "1,23E+03"},
        {"0.00E+00", 0.000123, "1.23E-04", "1,23E-04"},
        {"00.0E-0", 1234, "12.3E2", "12,3E2"},
        {"0.0E+0", 9.99, "1.0E+1", "1,0E+1"},
        {"0.00E+00", 0, "0.00E+00", "0,00E+00"},
        {"\"kg \"0", 7, "kg 7", "kg 7"},
        {"0 'units'", 7, "7 units", "7 units"},
        {"\"none\"", 7, "none", "none"},
        {"0;(0);\"zero\"", -5, "(5)", "(5)"},
        {"0;(0);\"zero\"", 0, "zero", "zero"},
        {"0;;\"zero\"", -5, "-5", "-5"},  // an empty negative section falls back to the first
        {"", 3.25, "3.25", "3,25"},
        {";0", 3.25, "3.25", "3,25"},
    };
    FormatSettings comma = Comma();
    for (const Case& c : cases) {
        EXPECT_EQ(FormatFloat(c.format, c.value, Point()), c.point) << c.format << " " << c.value;
        EXPECT_EQ(FormatFloat(c.format, c.value, comma), c.comma) << c.format << " " << c.value;
    }
    // A format of exactly kMaxFloatFormat characters still works, and each '0' yields a digit; one
    // character more is refused.
    EXPECT_EQ(FormatFloat(std::string(kMaxFloatFormat, '0'), 1, Point()),
              std::string(kMaxFloatFormat - 1, '0') + "1");
    try {
        FormatFloat(std::string(kMaxFloatFormat + 1, '0'), 1, Point());
        ADD_FAILURE() << "no error";
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "Format string too long");
    }
}

TEST(FormatSettingsTest, LocalesAndOverrides) {
    const FormatSettings c = FormatSettings::FromLocale("C");
    EXPECT_EQ(c.DecimalSeparator, '.');
    EXPECT_EQ(c.ShortDateOrder(), DateOrder::DMY);
    // A locale that is not installed falls back to the invariant settings.
    EXPECT_EQ(FormatSettings::FromLocale("xx_NOWHERE.UTF-8").DecimalSeparator, '.');

    FormatSettings fs = Point();
    // An empty value is allowed for thousand and switches the separator off, stored as '\0'.
    ApplyFormatOverrides(fs, "decimal=,;dateseparator=.;shortdate=mdy;thousand=");
    EXPECT_EQ(fs.DecimalSeparator, ',');
    EXPECT_EQ(fs.DateSeparator, '.');
    EXPECT_EQ(fs.ThousandSeparator, '\0');
    EXPECT_EQ(fs.ShortDateOrder(), DateOrder::MDY);
    // Refused in turn: a separator of two characters, an unknown key, and an order that has the
    // right letters but is not a supported sequence.
    EXPECT_THROW(ApplyFormatOverrides(fs, "decimal=ab"), EConvertError);
    EXPECT_THROW(ApplyFormatOverrides(fs, "colour=red"), EConvertError);
    EXPECT_THROW(ApplyFormatOverrides(fs, "shortdate=dym"), EConvertError);
}

TEST(FormatSettingsTest, FromLocaleData) {
    struct Case {
        const char* radix;
        const char* thousands;
        const char* dfmt;
        char16_t dec, thou, datesep;
        DateOrder order;
    };
    // %D is the strftime shorthand for %m/%d/%y, so it has to give month first and '/' although
    // neither appears in it. The French separator is three bytes of UTF-8 but a single char16_t,
    // so it must be decoded and not taken from its first byte.
    const Case cases[] = {
        {",", ".", "%d.%m.%Y", ',', '.', '.', DateOrder::DMY},                   // German
        {".", ",", "%m/%d/%Y", '.', ',', '/', DateOrder::MDY},                   // United States
        {".", ",", "%d/%m/%y", '.', ',', '/', DateOrder::DMY},                   // Australia
        {",", "\xE2\x80\xAF", "%d/%m/%Y", ',', u'\u202F', '/', DateOrder::DMY},  // French (U+202F)
        {".", "", "%Y-%m-%d", '.', '\0', '-', DateOrder::YMD},                   // ISO
        {".", ",", "%D", '.', ',', '/', DateOrder::MDY},
        {".", ",", nullptr, '.', ',', '/', DateOrder::DMY},  // C locale: date left as it was
    };
    for (const Case& c : cases) {
        const FormatSettings fs = FormatSettings::FromLocaleData(c.radix, c.thousands, c.dfmt);
        EXPECT_EQ(fs.DecimalSeparator, c.dec) << (c.dfmt ? c.dfmt : "null");
        EXPECT_EQ(fs.ThousandSeparator, c.thou) << (c.dfmt ? c.dfmt : "null");
        EXPECT_EQ(fs.DateSeparator, c.datesep) << (c.dfmt ? c.dfmt : "null");
        EXPECT_EQ(fs.ShortDateOrder(), c.order) << (c.dfmt ? c.dfmt : "null");
    }
    // A date written under a locale's settings reads back under the same settings.
    const FormatSettings de = FormatSettings::FromLocaleData(",", ".", "%d.%m.%Y");
    EXPECT_EQ(StrToDate(DateToStr(EncodeDate(2018, 3, 1), de), de), EncodeDate(2018, 3, 1));
}

TEST(Utf, RoundTripsAndReplacesMalformedInput) {
    // The characters take 1, 2, 3, 4 and 1 bytes. The four-byte one, U+1F600, lies above U+FFFF
    // and needs a surrogate pair, so five characters become six UTF-16 units.
    const std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z";  // a é € 😀 z
    const std::u16string wide = Utf8ToUtf16(text);
    EXPECT_EQ(wide, std::u16string(u"a\u00E9\u20AC\U0001F600z"));
    EXPECT_EQ(Utf16ToUtf8(wide), text);
    struct Case {
        std::string in;
        std::u16string out;
    };
    // The number of replacements is part of the expectation. C0 cannot start a sequence, so it and
    // the byte after it are replaced separately. E0 80 AF, ED A0 80 and F4 90 80 80 have the shape
    // of a sequence but a forbidden value, and each is replaced as a whole by one character. The
    // literal before "A" is split because A is a hexadecimal digit and would be read into the
    // escape.
    const Case cases[] = {
        {"\xC3", u"\uFFFD"},  // truncated at the end
        {"\xC3"
         "A",
         u"\uFFFD"
         u"A"},                           // continuation missing: the next character survives
        {"\xC0\xAF", u"\uFFFD\uFFFD"},    // overlong lead byte
        {"\xE0\x80\xAF", u"\uFFFD"},      // overlong three-byte form
        {"\xED\xA0\x80", u"\uFFFD"},      // an encoded surrogate
        {"\xF4\x90\x80\x80", u"\uFFFD"},  // past U+10FFFF
        {"\x80", u"\uFFFD"},
    };
    for (const Case& c : cases) EXPECT_EQ(Utf8ToUtf16(c.in), c.out);
    EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t(0xD800)) + u"x"), "\xEF\xBF\xBDx");
}

TEST(Utf, XmlSafeTextKeepsTextAndReplacesWhatXmlCannotHold) {
    struct Case {
        std::string in, out;
    };
    // Tab, line feed and carriage return are the only characters below U+0020 that XML 1.0 allows,
    // so they stay while other controls are replaced one by one. U+FFFE and U+FFFF are well-formed
    // UTF-8 and still forbidden, so checking the encoding alone is not enough. The case with a
    // zero byte passes its length, since the string would otherwise end after "a".
    const Case cases[] = {
        {"plain\ttext\r\n", "plain\ttext\r\n"},
        {"caf\xC3\xA9 \xF0\x9F\x98\x80", "caf\xC3\xA9 \xF0\x9F\x98\x80"},  // valid UTF-8 stays
        {"caf\xE9", "caf\xEF\xBF\xBD"},                                    // Latin-1
        {std::string("a\0b", 3),
         "a\xEF\xBF\xBD"
         "b"},
        {"\x01\x0B\x1F", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // controls XML forbids
        {"\xEF\xBF\xBE\xEF\xBF\xBF", "\xEF\xBF\xBD\xEF\xBF\xBD"},  // U+FFFE, U+FFFF
        {"\xED\xA0\x80", "\xEF\xBF\xBD"},                          // an encoded surrogate
    };
    for (const Case& c : cases) EXPECT_EQ(c.out, XmlSafeUtf8(c.in)) << c.in;
}
