/*
 * Checks how FormatCellValue turns a cell value and a format code into display text. One table
 * drives the first test: each row is formatted with the point settings and again with the comma
 * settings, and both texts are compared. A separator fixed inside the formatter would therefore
 * show up in the comma column. The second test covers patterns over the length limit, which raise
 * an error, and damaged codes, which must still give text.
 */
#include "grid/core/number_format.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/rtl/conversions.h"
#include "platform/rtl/exceptions.h"

namespace grid {
namespace {

// The lower-case "pm" set here is what the AM/PM row of the table expects, so that row depends on
// this string and not on the invariant default.
rtl::FormatSettings Point() {
    rtl::FormatSettings fs = rtl::FormatSettings::Invariant();
    fs.TimePMString = "pm";
    return fs;
}

// Starts from Point() so that the two locales differ in the four separators and nothing else. A
// row whose text holds no separator, such as "d mmm yy", must then read the same in both columns.
rtl::FormatSettings Comma() {
    rtl::FormatSettings fs = Point();
    fs.DecimalSeparator = u',';
    fs.ThousandSeparator = u'.';
    fs.DateSeparator = u'.';
    fs.TimeSeparator = u'.';
    return fs;
}

// The texts are plain pointers, so whatever they point to must outlive the table.
struct Case {
    const char16_t* format;
    TCellValue value;
    const char16_t* point;  // "." decimals, "," thousands, "/" and ":" separators
    const char16_t* comma;  // "," decimals, "." thousands, "." date and time separators
};

TEST(NumberFormat, SectionsConditionsReadersAndTextsUnderTwoLocales) {
    // Nineteen hashes are the expected text when no section accepts the number, as with 5 under
    // "[>10]0", and when an elapsed time does not fit.
    const QString hashes(19, u'#');
    // Named so that the c_str() pointers stored in the table stay valid until the loop is done; a
    // temporary would leave them dangling.
    const std::u16string noSection = hashes.toStdU16String();
    // Some rows fix rules by their numbers. Halves round away from zero: 0.125 as "0%" is 12.5,
    // shown as 13%, and -2.25 with one decimal is -2.3. Dates count days, so 1.5 is 36 hours, -0.5
    // is -720 minutes and 0.75 is 18:00. TCellCurrency counts ten-thousandths, so 12345 is 1.2345.
    const Case cases[] = {
        // Sections and the minus sign.
        {u"0;0", -5.0, u"5", u"5"},
        {u"0;-0", -5.0, u"-5", u"-5"},
        {u"0", -5.0, u"-5", u"-5"},
        {u"0.00;(0.00);\"zero\"", 0.0, u"zero", u"zero"},
        {u"0.00;(0.00);\"zero\"", int64_t{-3}, u"(3.00)", u"(3,00)"},
        {u"0;0;0;0;1", 7.0, u"7", u"7"},  // a fifth section is ignored
        // Conditions.
        {u"[<0]\"neg\";\"pos\"", -1.0, u"neg", u"neg"},
        {u"[<0]\"neg\";\"pos\"", 1.0, u"pos", u"pos"},
        {u"[>10]0", 5.0, noSection.c_str(), noSection.c_str()},
        {u"[>10]0", 12.0, u"12", u"12"},
        {u"[=1]\"one\";0", 1.0, u"one", u"one"},
        {u"[<=-1]0;0", -4.0, u"4", u"4"},   // chosen by a condition that holds at n ≤ 0: no minus
        {u"[>=5]0;0", -2.0, u"-2", u"-2"},  // n > 0: the complement keeps the minus
        {u"[<x]0", 3.0, u"3", u"3"},        // a number that does not read is no condition
        // Percent, grouping, literals.
        {u"0%", 0.125, u"13%", u"13%"},
        {u"0.0%", 0.125, u"12.5%", u"12,5%"},
        {u"#,##0.00", 1234.5, u"1,234.50", u"1.234,50"},
        {u"0\" kg\"", int64_t{7}, u"7 kg", u"7 kg"},
        {u"\\$0.00_)", 3.5, u"$3.50 ", u"$3,50 "},
        {u"??0", 5.0, u"5", u"5"},
        {u"0.00E+00", 12345.0, u"1.23E+04", u"1,23E+04"},
        {u"[$\u20AC-407]#,##0.00", 3.0, u"\u20AC3.00", u"\u20AC3,00"},
        {u"[$USD] 0", 3.0, u"USD 3", u"USD 3"},
        {u"[Red]0.0", -2.25, u"-2.3", u"-2,3"},
        {u"[Red]General", 3.25, u"3.25", u"3,25"},
        {u"General", 3.25, u"3.25", u"3,25"},
        {u"General", int64_t{-12}, u"-12", u"-12"},
        {u"", 3.25, u"3.25", u"3,25"},
        {u"0;General", -2.5, u"2.5", u"2,5"},  // the plain text without the suppressed sign
        // Dates and times.
        {u"[h]:mm", 1.5, u"36:00", u"36.00"},
        {u"[h]", 1.5, u"", u""},  // the bracket is the last character: only skipped
        {u"[mm]\"min\"", -0.5, u"-720min", u"-720min"},
        {u"[ss]\" s\"", 0.5, u"43200 s", u"43200 s"},
        {u"dd/mm/yyyy", int64_t{43831}, u"01/01/2020", u"01.01.2020"},
        {u"d mmm yy", TCellDateTime{43831.5}, u"1 Jan 20", u"1 Jan 20"},
        {u"h:mm AM/PM", 0.75, u"18:00 pm", u"18.00 pm"},
        {u"hh\\hmm", 0.75, u"18h00", u"18h00"},
        {u"[$-F800]", 43831.0, u"Wednesday, 1 January 2020", u"Wednesday, 1 January 2020"},
        {u"[$-F400]", 0.75, u"18:00:00", u"18.00.00"},
        {u"dd/mm/yyyy", 1e9, u"##", u"##"},
        {u"[ss]\"s\"", 1e300, noSection.c_str(), noSection.c_str()},  // beyond 64 bits
        {u"[h]:mm", -1e300, noSection.c_str(), noSection.c_str()},
        {u"0", TCellDateTime{-1}, noSection.c_str(), noSection.c_str()},
        // Texts, Booleans and the value kinds.
        {u"@\" kg\"", QStringLiteral("5"), u"5 kg", u"5 kg"},
        {u"0.0", QStringLiteral("abc"), u"abc", u"abc"},
        {u"0;0;0;\"<\"@\">\"", QStringLiteral("t"), u"<t>", u"<t>"},
        {u"[Blue]@", QStringLiteral("t"), u"t", u"t"},
        {u"0.0", true, u"TRUE", u"TRUE"},
        {u"", false, u"FALSE", u"FALSE"},
        {u"0.00", TCellCurrency{12345}, u"1.23", u"1,23"},
        {u"", TCellCurrency{12345}, u"1.2345", u"1,2345"},
        {u"0", TCellOtherValue{QStringLiteral("blob")}, u"blob", u"blob"},
        {u"0", TCellNull{}, u"", u""},
        {u"0", std::monostate{}, u"", u""},
    };
    for (const Case& c : cases) {
        const QString format = QString::fromStdU16String(c.format);
        // The rows have no names, so the format code is printed to show which one failed.
        EXPECT_EQ(FormatCellValue(c.value, format, Point()), QString::fromStdU16String(c.point))
            << format.toStdString();
        EXPECT_EQ(FormatCellValue(c.value, format, Comma()), QString::fromStdU16String(c.comma))
            << format.toStdString();
    }
}

TEST(NumberFormat, TooLongAPatternRaisesAndEverythingElseBecomesText) {
    // One character past the limit, the shortest pattern that must be refused.
    const QString tooLong = QString(rtl::kMaxFloatFormat + 1, u'0');
    EXPECT_THROW(FormatCellValue(1.0, tooLong, Point()), rtl::EConvertError);
    // Here the long run sits inside brackets with a single digit after it, so the limit has to
    // cover the bracketed part as well.
    EXPECT_THROW(
        FormatCellValue(1.0,
                        QStringLiteral("[") + QString(rtl::kMaxFloatFormat + 1, u'h') + QStringLiteral("]0"),
                        Point()),
        rtl::EConvertError);
    // Damaged codes give texts, never an error.
    for (const char16_t* format : {u"[", u"[<", u"\"open", u"\\", u"0;", u"[$", u"[$-", u"_", u"*", u";;;;"})
        EXPECT_NO_THROW(FormatCellValue(-1.5, QString::fromStdU16String(format), Point()))
            << QString::fromStdU16String(format).toStdString();
    // The trailing semicolon opens a second section. A positive number still uses the first, so
    // 2.0 is unaffected by the empty one.
    EXPECT_EQ(FormatCellValue(2.0, QStringLiteral("0;"), Point()), u"2");
    EXPECT_EQ(FormatCellValue(-2.0, QStringLiteral("0;"), Point()), u"");  // the empty second section
}

}  // namespace
}  // namespace grid
