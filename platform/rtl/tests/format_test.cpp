/*
 * Checks Format's specifiers for integers, text, floating point and money, and the errors for
 * unusable ones. Most cases go through F, which turns the UTF-16 result into UTF-8 for comparison
 * with plain literals and takes invariant settings unless a test passes its own, so the results do
 * not depend on the user's locale.
 */
#include "platform/rtl/format.h"

#include <gtest/gtest.h>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/utf.h"

namespace rtl {
namespace {

std::string F(std::u16string_view format, std::initializer_list<FormatArg> args,
              const FormatSettings& fs = FormatSettings::Invariant()) {
    return Utf16ToUtf8(Format(format, args, fs));
}

TEST(FormatTest, IntegersAndTexts) {
    EXPECT_EQ(F(u"%d items", {7}), "7 items");
    EXPECT_EQ(F(u"%d%%", {50}), "50%");
    // Width counts the whole field, but an integer's precision counts digits without the sign: -5
    // with %.3d becomes -005.
    EXPECT_EQ(F(u"[%5d|%-5d|%.3d|%.3d]", {42, 42, 5, -5}), "[   42|42   |005|-005]");
    EXPECT_EQ(F(u"%u %u", {-1, 3000000000u}), "4294967295 3000000000");
    // A negative number shows the bits of its argument's own size: 8 hex digits for an int, 16 for
    // a long long.
    EXPECT_EQ(F(u"%x %.4x %x", {255, 10, -1}), "FF 000A FFFFFFFF");
    EXPECT_EQ(F(u"%x", {-1LL}), "FFFFFFFFFFFFFFFF");
    // Written as a subtraction because 9223372036854775808 does not fit a signed literal.
    EXPECT_EQ(F(u"%d", {-9223372036854775807LL - 1}), "-9223372036854775808");
    EXPECT_EQ(F(u"%s-%s", {u"ab", u'c'}), "ab-c");
    EXPECT_EQ(F(u"%.2s|%4s|%-4s|", {u"abcdef", u"ab", u"ab"}), "ab|  ab|ab  |");
    EXPECT_EQ(F(u"%s%.8d", {u"StartHTML:", 97}), "StartHTML:00000097");
    EXPECT_EQ(F(u"%p", {static_cast<const void*>(nullptr)}), "0000000000000000");
    EXPECT_EQ(F(u"no specifiers", {}), "no specifiers");
}

TEST(FormatTest, IndexesAndStars) {
    // An index also moves the running position: after %0:s the plain %s takes argument 1, "b".
    EXPECT_EQ(F(u"%1:s %0:s %s", {u"a", u"b", u"c"}), "b a b");
    // A star takes its number from the list just before the value, so 4 is the width for 7 and 1
    // the precision for 2.25.
    EXPECT_EQ(F(u"%*d|%-*d|%.*f", {4, 7, 3, 8, 1, 2.25}), "   7|8  |2.3");
    EXPECT_EQ(F(u"%0:s%0:s", {u"x"}), "xx");
}

TEST(FormatTest, FloatingPoint) {
    EXPECT_EQ(F(u"%.1f %%", {12.34}), "12.3 %");
    EXPECT_EQ(F(u"%f", {1.0}), "1.00");
    // Halves go away from zero at the digit shown, as users read the written decimal.
    EXPECT_EQ(F(u"%.1f %.1f %.0f %.0f", {0.25, -0.25, 2.5, 0.4}), "0.3 -0.3 3 0");
    EXPECT_EQ(F(u"%.2f", {0.001}), "0.00");
    // A value that rounds to zero loses its minus sign.
    EXPECT_EQ(F(u"%.2f", {-0.001}), "0.00");
    EXPECT_EQ(F(u"%.2f", {99.999}), "100.00");
    EXPECT_EQ(F(u"%e", {1234.5}), "1.23450000000000E+003");
    // For %e the precision counts all significant digits, so 3 gives 1.23, with two after the
    // point.
    EXPECT_EQ(F(u"%.3e %.2e", {-0.00012345, 0.0}), "-1.23E-004 0.0E+000");
    EXPECT_EQ(F(u"%g %g %g %g", {1.5, 100.0, 0.00001, 1e20}), "1.5 100 0.00001 1E20");
    // Three digits cannot show the four whole digits of 1234.5, so %.3g changes to an exponent.
    EXPECT_EQ(F(u"%g %.3g", {1.5e-7, 1234.5}), "1.5E-7 1.23E3");
    EXPECT_EQ(F(u"%n", {1234567.891}), "1,234,567.89");
    // Grouping follows rounding: -999.6 becomes -1000 and only then needs a separator.
    EXPECT_EQ(F(u"%.0n %n", {-999.6, 12.0}), "-1,000 12.00");
    EXPECT_EQ(F(u"%f", {1.5f}), "1.50");
    EXPECT_EQ(F(u"%8.2f|%-8.2f|", {-3.14159, 3.14159}), "   -3.14|3.14    |");
}

TEST(FormatTest, SettingsGiveSeparatorsAndMoney) {
    FormatSettings fs;
    fs.DecimalSeparator = u',';
    fs.ThousandSeparator = u'\u202F';
    fs.CurrencyString = "\xE2\x82\xAC";  // €
    // With 3 the symbol follows the amount after a space; 8 does the same for negatives, with a
    // leading minus.
    fs.CurrencyFormat = 3;
    fs.NegCurrFormat = 8;
    EXPECT_EQ(F(u"%.1f %n", {2.5, 1234.5}, fs), "2,5 1\u202F234,50");
    EXPECT_EQ(F(u"%m|%m|%.0m", {1234.5, -2.0, 3.0}, fs), "1\u202F234,50 \u20AC|-2,00 \u20AC|3 \u20AC");
    EXPECT_EQ(F(u"%m %m", {1.0, -1.0}), "\u00A41.00 (\u00A41.00)");
    // A zero separator turns grouping off.
    fs.ThousandSeparator = 0;
    EXPECT_EQ(F(u"%n", {1234.5}, fs), "1234,50");
}

TEST(FormatTest, MismatchesRaise) {
    const std::u16string kRefused[] = {u"%s", u"%d", u"%f", u"%x", u"%p", u"%q", u"%", u"%5"};
    for (const std::u16string& f : kRefused) {
        // Each format gets an argument of the wrong kind; the last three are malformed whatever
        // they are given.
        const bool wantsText = f == u"%s";
        EXPECT_THROW(Format(f, {wantsText ? FormatArg(42) : FormatArg(u"text")}, FormatSettings()),
                     EConvertError)
            << Utf16ToUtf8(f);
    }
    // Integers are not widened to floating point, so a caller must pass 42.0 for %f.
    EXPECT_THROW(Format(u"%f", {42}, FormatSettings()), EConvertError);
    EXPECT_THROW(Format(u"%d", {1.5}, FormatSettings()), EConvertError);
    EXPECT_THROW(Format(u"%d", {true}, FormatSettings()), EConvertError);
    EXPECT_THROW(Format(u"%*d", {u"x", 1}, FormatSettings()), EConvertError);
    EXPECT_THROW(Format(u"%d %d", {1}, FormatSettings()), EConvertError);
    EXPECT_THROW(Format(u"%3:d", {1}, FormatSettings()), EConvertError);
    try {
        Format(u"%s", {42}, FormatSettings());
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "Format '%s' invalid or incompatible with argument");
    }
}

}  // namespace
}  // namespace rtl
