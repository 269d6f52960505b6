/*
 * Runs tables of expression and text pairs through the filter matcher and compares each answer
 * with the outcome in the table. A row is evaluated twice, once per set of separators, because the
 * same digits can mean different numbers under each. The table tests share one loop, which calls
 * either the single-term or the whole-expression entry point. The wildcard rules are checked
 * separately, against a slow literal matcher on pseudo-random input, and the helper routines on
 * single inputs.
 */
#include "grid/support/filter_match.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "qstring_print.h"

namespace grid {
namespace {

// Day-first dates with "/" under both: decimal '.' and thousands ',' ("point"), and the reverse
// ("comma").
rtl::FormatSettings Point() {
    return rtl::FormatSettings::Invariant();
}

rtl::FormatSettings Comma() {
    // Starting from Point keeps the date settings identical, so a date row has one outcome under
    // both settings and only number rows can differ.
    rtl::FormatSettings fs = Point();
    fs.DecimalSeparator = u',';
    fs.ThousandSeparator = u'.';
    return fs;
}

struct Case {
    const char* expression;
    const char* text;
    bool caseSensitive;
    bool point;
    bool comma;
};

// The range is half-open, so a caller can pass just the first rows of a table. A failure does not
// stop the loop; its label names the row and the settings.
void Check(const Case* begin, const Case* end, bool asTerm) {
    for (const Case* c = begin; c != end; ++c) {
        const QString e = QString::fromUtf8(c->expression), t = QString::fromUtf8(c->text);
        const std::string what =
            std::string(c->expression) + " / '" + c->text + "'" + (c->caseSensitive ? " case" : "");
        if (asTerm) {
            EXPECT_EQ(MatchFilterTerm(e, t, c->caseSensitive, Point()), c->point) << what << " point";
            EXPECT_EQ(MatchFilterTerm(e, t, c->caseSensitive, Comma()), c->comma) << what << " comma";
        } else {
            EXPECT_EQ(MatchFilterExpression(e, t, c->caseSensitive, Point()), c->point) << what << " point";
            EXPECT_EQ(MatchFilterExpression(e, t, c->caseSensitive, Comma()), c->comma) << what << " comma";
        }
    }
}

TEST(FilterMatch, PatternsAndComparisons) {
    // The two ">1.000,5" rows show both readings. With the decimal comma they compare 1000.6 and
    // 2.0 with 1000.5, so the second fails. With the decimal point the commas drop out, leaving
    // 1.0006 and 20 against 1.0005, and both match.
    const Case cases[] = {
        {"ab*", "abc", true, true, true},
        {"ab*", "ab", true, true, true},
        {"ab*", "xab", true, false, false},
        {"*ab*", "xaby", true, true, true},
        {"?b", "ab", true, true, true},
        {"?b", "b", true, false, false},
        {"?b", "abc", true, false, false},
        {"!ab*", "xyz", true, true, true},
        {"!ab*", "abc", true, false, false},
        {"!ab*", "", true, true, true},
        {"\"\"", "", true, true, true},
        {"\"\"", "a", true, false, false},
        {"\"\"", " ", true, false, false},
        {"", "", true, true, true},
        {"", "a", true, false, false},
        {">10", "11", true, true, true},
        {">10", "9", true, false, false},
        {">10", "10", true, false, false},
        {">=10", "10", true, true, true},
        {"<=10", "10", true, true, true},
        {"<10", "9.5", true, true, false},  // comma: '9.5' is 95
        {">10", "9,5", true, true, false},  // point: '9,5' is 95
        {">1.000,5", "1.000,6", true, true, true},
        {">1.000,5", "2,0", true, true, false},
        {">b", "c", true, true, true},
        {">b", "C", true, false, false},
        {">b", "C", false, true, true},
        {">5", ">5", true, true, true},
        {"AB*", "abc", true, false, false},
        {"AB*", "abc", false, true, true},
        {"\"a\"\"b\"", "a\"b", true, true, true},
        {"\"a|b\"", "a|b", true, true, true},
        {"\u00E9*", "\u00C9t\u00E9", false, true, true},
    };
    Check(std::begin(cases), std::end(cases), false);
    // No row here joins two conditions outside quotes, so the term and the expression entry points
    // have to agree on the whole table.
    Check(std::begin(cases), std::end(cases), true);
}

TEST(FilterMatch, DateRanges) {
    // One term: both comparisons in one condition joined by "&".
    const Case terms[] = {
        {">=1/1/2015 & <1/2/2015", "15/1/2015", true, true, true},
        {">=1/1/2015 & <1/2/2015", "1/2/2015", true, false, false},
        {">=1/1/2015 & <1/2/2015", "1/1/2015", true, true, true},
        {"<5 ^ >10", "3", true, true, true},
        {"<5 ^ >10", "7", true, false, false},
        {"<5 ^ >10", "12", true, true, true},
    };
    Check(std::begin(terms), std::end(terms), true);
    // The same as an expression is split at "&" into two terms with the same outcome.
    Check(std::begin(terms), std::begin(terms) + 3, false);
    // As text the first row would match, since "5" sorts after "/" at the second character. Read
    // day first, 15 January lies before 1 February, so it must not.
    const Case dates[] = {
        {">1/2/2015", "15/1/2015", true, false, false},  // by date, not as text
        {">1/2/2015", "2/2/2015", true, true, true},
        {">1/2/2015 10:00", "1/2/2015 10:30", true, true, true},
    };
    Check(std::begin(dates), std::end(dates), true);
}

TEST(FilterMatch, ExpressionsBindLeftToRight) {
    // For "*a*|*b*&*c*" and "a", the left pair gives true and "& *c*" then makes it false. If "&"
    // bound tighter, "*a*" alone would decide and the answer would be true.
    const Case cases[] = {
        {"*a*|*b*&*c*", "ac", true, true, true},
        {"*a*|*b*&*c*", "bc", true, true, true},
        {"*a*|*b*&*c*", "c", true, false, false},
        {"*a*|*b*&*c*", "a", true, false, false},
        {"(a*|b*)&*z", "aaz", true, true, true},
        {"(a*|b*)&*z", "bz", true, true, true},
        {"(a*|b*)&*z", "az1", true, false, false},
        {"x|(a*)", "ab", true, true, true},
        {"(a*)|x", "x", true, true, true},
        {"((a*))", "ab", true, true, true},
        {"a;b", "b", true, true, true},
        {"a^b", "a", true, true, true},
        {"a b", "ab", true, true, true},
        {"\"a b\"", "a b", true, true, true},
        {"=abc", "abc", true, true, true},
        {"  =abc  ", "abc", true, true, true},
        {">=10&<20", "15", true, true, true},
        {">=10&<20", "25", true, false, false},
        {"!*x*&!*y*", "ab", true, true, true},
        {"!*x*&!*y*", "ay", true, false, false},
        {"(A*|B*)&*Z", "bz", false, true, true},
        // An unmatched "(" closes at the end of the expression.
        {"(a*|b*", "bx", true, true, true},
        {"(a*|b*", "cx", true, false, false},
        {"x|(a*&(b", "ab", true, false, false},
        {"((((", "", true, true, true},
    };
    Check(std::begin(cases), std::end(cases), false);
}

TEST(FilterMatch, MendsOfTheCostAndLengthLimits) {
    // Many stars cannot make the match exponential.
    const QString as(40, u'a');
    // The text holds no "b", so a matcher that backtracks would try every way of placing the
    // pattern's a's among the 40 before it could fail.
    EXPECT_FALSE(MatchFilterExpression(QStringLiteral("*a*a*a*a*a*a*a*a*a*a*b"), as, true, Point()));
    EXPECT_TRUE(MatchFilterExpression(QStringLiteral("*a*a*a*a*a*a*a*a*a*a*"), as, true, Point()));
    EXPECT_FALSE(MatchFilterTerm(QStringLiteral("!*a*a*a*a*a*a*a*a*a*a*a*a*"), as + u'b', true, Point()));
    // Comparison values longer than 255 characters compare whole.
    const QString prefix(300, u'a');
    // The values differ only at character 301. Cut to 255 characters they would be equal and both
    // strict comparisons would fail, so the two expected matches below prove that the tail is
    // read.
    EXPECT_FALSE(MatchFilterTerm(u'>' + prefix + u'c', prefix + u'b', true, Point()));
    EXPECT_TRUE(MatchFilterTerm(u'<' + prefix + u'c', prefix + u'b', true, Point()));
    EXPECT_TRUE(MatchFilterTerm(u'>' + prefix + u'a', prefix + u'b', true, Point()));
}

// The wildcard rules followed literally, trying every suffix after each star: exponential, so
// only for short texts, and the reference the remembered answers must agree with.
bool NaiveWildcard(QStringView p, QStringView s) {
    // Each "!" sets negate rather than flipping it, so "!!a" means the same as "!a". A "!" after a
    // star belongs to the recursive call and negates only that call's answer.
    bool negate = false, quote = false, result = false;
    qsizetype pi = 0, si = 0;
    while (true) {
        if (pi == p.size()) {
            result = si == s.size();
            break;
        }
        const QChar c = p[pi];
        if (c == u'!') {
            negate = true;
            quote = false;
            ++pi;
        } else if (c == u'"' && !quote) {
            // The first quote is skipped and arms the flag, so a quote right after it is taken as
            // a literal. The pattern of two quotes therefore matches a text of one quote. A "?"
            // leaves the flag armed.
            quote = true;
            ++pi;
        } else if (c == u'*') {
            while (pi < p.size() && p[pi] == u'*') ++pi;
            // Start begins at the end of the text, so the empty suffix is tried too and a final
            // star can match nothing.
            for (qsizetype start = s.size(); start >= si && !result; --start)
                result = NaiveWildcard(p.mid(pi), s.mid(start));
            break;
        } else if (c == u'?') {
            if (si >= s.size()) break;
            ++pi;
            ++si;
        } else {
            quote = false;
            if (si >= s.size() || s[si] != c) break;
            ++pi;
            ++si;
        }
    }
    // Failures leave the loop by break rather than return so that they reach this line: "!a" on an
    // empty text fails at "a" and comes back as true.
    return negate ? !result : result;
}

TEST(FilterMatch, WildcardAgreesWithTheRulesTakenLiterally) {
    // A fixed seed makes every run produce the same patterns, so a failure can be repeated.
    std::uint32_t seed = 1;
    auto next = [&seed](std::uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        // The low bits of such a generator repeat after short periods, so they are shifted out
        // before the remainder is taken.
        return (seed >> 8) % n;
    };
    const char16_t patternUnits[] = {u'a', u'b', u'*', u'*', u'?', u'!', u'"'};
    const char16_t subjectUnits[] = {u'a', u'b', u'"'};
    int outcomes[2] = {0, 0}, starredMatches = 0;
    for (int round = 0; round < 20000; ++round) {
        QString pattern, subject;
        // Lengths run from 0 to 8, which keeps the exponential reference affordable over 20000
        // rounds. The star stands twice in its table and is drawn twice as often.
        for (std::uint32_t i = next(9); i > 0; --i) pattern += QChar(patternUnits[next(7)]);
        for (std::uint32_t i = next(9); i > 0; --i) subject += QChar(subjectUnits[next(3)]);
        const bool expected = NaiveWildcard(pattern, subject);
        ASSERT_EQ(MatchFilterCondition(pattern, subject, Point()), expected)
            << pattern.toStdString() << " / " << subject.toStdString();
        ++outcomes[expected ? 1 : 0];
        if (pattern.count(u'*') >= 2 && expected) ++starredMatches;
    }
    // Both outcomes occur, and patterns with several stars that match.
    EXPECT_GT(outcomes[0], 1000);
    EXPECT_GT(outcomes[1], 1000);
    EXPECT_GT(starredMatches, 100);
}

TEST(FilterMatch, SupportingRoutines) {
    EXPECT_EQ(RemoveUnquotedSpaces(QStringLiteral(" a b \"c d\" e ")), QStringLiteral("ab\"c d\"e"));
    EXPECT_EQ(RemoveUnquotedSpaces(QStringLiteral("\"a b")), QStringLiteral("\"a b"));
    // Positions count from 1, and 0 reports that the text has no opening parenthesis or that its
    // first one stays open.
    EXPECT_EQ(MatchingParenPos(QStringLiteral("(a(b)c)d)")), 7);
    EXPECT_EQ(MatchingParenPos(QStringLiteral("((a)")), 0);
    EXPECT_EQ(MatchingParenPos(QStringLiteral("a)")), 0);
    int pos = 0;
    EXPECT_EQ(FirstSetCharOutsideQuotes(QStringLiteral("&|"), QStringLiteral("\"a&b\"|c&"), pos),
              QChar(u'|'));
    EXPECT_EQ(pos, 6);
    // Failure is reported by a null character and position -1, which replaces the 6 left by the
    // call before.
    EXPECT_EQ(FirstSetCharOutsideQuotes(QStringLiteral("&|"), QStringLiteral("\"a&b"), pos), QChar(0));
    EXPECT_EQ(pos, -1);
    EXPECT_TRUE(CharInCharSet(u'^', QStringLiteral("(;^&|")));
    EXPECT_FALSE(CharInCharSet(u'a', QStringLiteral("(;^&|")));
    EXPECT_EQ(NormalizeDecimalText(QStringLiteral("1.234,5"), Comma()), QStringLiteral("1234.5"));
    EXPECT_EQ(NormalizeDecimalText(QStringLiteral("1,234.5"), Point()), QStringLiteral("1234.5"));
    rtl::FormatSettings none = Comma();
    none.ThousandSeparator = 0;
    // With no thousands separator set, its value 0 must not cause the embedded null character to
    // be removed. The explicit length 5 carries that character into the string.
    EXPECT_EQ(NormalizeDecimalText(QString::fromUtf16(u"1\u00002,5", 5), none),
              QString::fromUtf16(u"1\u00002.5", 5));
}

}  // namespace
}  // namespace grid
