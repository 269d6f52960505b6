/*
 * Pins the behaviour of the text helpers that turn plain text into the mini-HTML and back. Most
 * tests run a table of literal inputs through free functions and compare the exact result, so a
 * change in letter case, attribute order or entity spelling shows up as a failure. Escaping and
 * unescaping are also run against each other on generated texts, and the control tests rewrite a
 * string in place and read it again. The tests share no mutable state, so they can run in any
 * order.
 */
#include "grid/support/html_text.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <cstring>

#include "qstring_print.h"

namespace grid {
namespace {

const QString CR = QStringLiteral("\r");
// The break that HTMLToPlainText is expected to write for BR and HR tags, whatever the case of the
// tag.
const QString CRLF = QStringLiteral("\r\n");

// The lookup searches by halves, so one entry out of strcmp order could hide others. The order
// check is strict, which also rules out two entries with the same name.
TEST(HTMLTables, ColourNamesAreSortedForTheBinarySearchAndEntitiesComplete) {
    const auto& names = HTMLColorNames();
    ASSERT_EQ(names.size(), 40u);
    // Starts at 1 because each step compares an entry with the one before it.
    for (std::size_t i = 1; i < names.size(); ++i)
        EXPECT_LT(std::strcmp(names[i - 1].Name, names[i].Name), 0);
    // The table stores names without their "cl", so the prefix is put back before the lookup;
    // every entry must be reachable through the search, not merely present.
    for (const THTMLColorName& n : names)
        EXPECT_EQ(HTMLColorByName(QStringLiteral("cl") + QLatin1String(n.Name)), n.Color) << n.Name;
    EXPECT_EQ(HTMLEntities().size(), 51u);
    // The std::string on the right makes this a comparison of characters, not of pointers.
    EXPECT_EQ(HTMLEntities().front().Name, std::string("&eacute;"));
    EXPECT_EQ(HTMLEntities().back().Char, u'»');
}

// Hex text runs red, green, blue, while TColor keeps red in its lowest byte. "#00ff80" has red 00,
// green FF and blue 80, which gives 0x80FF00. A pair that is not hex counts as 0 without spoiling
// the others: "#GG0011" still yields blue 11.
TEST(HTMLColors, NamesAndHexValues) {
    const struct {
        const char* text;
        ui::TColor color;
    } cases[] = {
        {"clred", 0x0000FF},
        {"clRed", 0},  // names are looked up as written; callers lower-case them
        {"red", 0},    // without "cl" a name is black
        {"#FF0000", 0x0000FF},
        {"#00ff80", 0x80FF00},
        {"#123", 0x12},  // "3" has no second digit: green 0
        {"#GG0011", 0x110000},
        {"#F", 0},
        {"clhighlight", ui::clHighlight},
        {"clgraytext", ui::TColor(0xFF000011)},
        {"clunknown", 0},
        {"", 0},
    };
    // The literal is streamed into the message because the line number alone would not tell which
    // row failed.
    for (const auto& c : cases) EXPECT_EQ(HTMLColorByName(QString::fromUtf8(c.text)), c.color) << c.text;
    EXPECT_EQ(HTMLHexColor(QStringLiteral("#00FF00")), 0x00FF00);
    EXPECT_EQ(HTMLHexColor(QStringLiteral("#0")), 0);  // never reads past the value
    // Red "zz" reads as 0, green is 10 and blue is ab, hence 0xAB1000; both cases of hex digit are
    // taken.
    EXPECT_EQ(HTMLHexColor(QStringLiteral("#zz10ab")), 0xAB1000);
}

// The searched names also occur inside other words or values here: "alt" in "salt.png", HREF in a
// quoted title, COLOR at the end of BGCOLOR. A plain substring search would report all of them.
TEST(HTMLAttributes, NamesMatchOnlyWhereANameStartsOutsideQuotes) {
    QString v;
    EXPECT_FALSE(FindHTMLAttribute(QStringLiteral("<IMG SRC=\"salt.png\">"), QStringLiteral("ALT"), &v));
    // Fatal on failure, since v is read next and would hold nothing useful.
    ASSERT_TRUE(
        FindHTMLAttribute(QStringLiteral("<A TITLE=\"see HREF=x\" HREF=\"u\">"), QStringLiteral("HREF"), &v));
    EXPECT_EQ(v, QStringLiteral("u"));
    EXPECT_FALSE(
        FindHTMLAttribute(QStringLiteral("<FONT BGCOLOR=\"#FF0000\">"), QStringLiteral("COLOR"), &v));
    // The name is matched without regard to case, but the value comes back as written, so a colour
    // still has to be lower-cased before HTMLColorByName.
    ASSERT_TRUE(FindHTMLAttribute(QStringLiteral("<font color=\"clRed\">"), QStringLiteral("COLOR"), &v));
    EXPECT_EQ(v, QStringLiteral("clRed"));
    // The return value alone tells that the attribute is there; an empty v does not mean it is
    // missing.
    ASSERT_TRUE(FindHTMLAttribute(QStringLiteral("<IMG WIDTH=32 SRC=\"x\">"), QStringLiteral("WIDTH"), &v));
    EXPECT_EQ(v, QString());  // an unquoted value reads as empty
    QString raw;
    // The optional fourth argument receives text for LeadingHTMLInteger, which turns it into a
    // number held between the two limits.
    ASSERT_TRUE(FindHTMLAttribute(QStringLiteral("<FONT SIZE=\"3\">"), QStringLiteral("SIZE"), &v, &raw));
    int n = 0;
    EXPECT_TRUE(LeadingHTMLInteger(raw, 0, 100, n));
    EXPECT_EQ(n, 3);
    // Twenty nines do not fit in 64 bits, so the reader has to stop at the upper limit of 500
    // instead of wrapping round.
    EXPECT_TRUE(LeadingHTMLInteger(QStringLiteral("99999999999999999999"), 0, 500, n));
    EXPECT_EQ(n, 500);
    // Without a digit at the front there is no number, and the result is false instead of a 0 that
    // could pass for a real value.
    EXPECT_FALSE(LeadingHTMLInteger(QStringLiteral("x1"), 0, 500, n));
}

// The last argument switches the entity table on. Without it the markup characters are still
// escaped but accented letters pass through; with it "é" becomes "&eacute;" and back.
TEST(HTMLEscaping, EscapeAndUnescape) {
    EXPECT_EQ(EscapeHTMLText(QStringLiteral("a<b & \"c\""), false),
              QStringLiteral("a&lt;b &amp; &quot;c&quot;"));
    EXPECT_EQ(EscapeHTMLText(QStringLiteral("é>"), true), QStringLiteral("&eacute;&gt;"));
    EXPECT_EQ(EscapeHTMLText(QStringLiteral("é"), false), QStringLiteral("é"));
    EXPECT_EQ(UnescapeHTMLText(QStringLiteral("&eacute;&lt;"), true), QStringLiteral("é<"));
    EXPECT_EQ(UnescapeHTMLText(QStringLiteral("&eacute;"), false), QStringLiteral("&eacute;"));
    // Single passes: a literal "*amp;" stays; an escaped entity name comes back as written.
    EXPECT_EQ(EscapeHTMLText(QStringLiteral("*amp;"), false), QStringLiteral("*amp;"));
    // Decoding "&amp;" first and the other names in a second pass would turn this into a bare
    // quote; one pass gives back the text that was escaped.
    EXPECT_EQ(UnescapeHTMLText(QStringLiteral("&amp;quot;"), false), QStringLiteral("&quot;"));
    EXPECT_EQ(UnescapeHTMLText(QStringLiteral("&amp;eacute;"), true), QStringLiteral("&eacute;"));
    // Entity names are case-sensitive, so "&Eacute;" is the capital letter. An unknown name and a
    // lone "&" at the end stay as they are.
    EXPECT_EQ(UnescapeHTMLText(QStringLiteral("&Eacute;&foo;&"), true), QStringLiteral("É&foo;&"));
}

// A tag that is not kept has only its "<" escaped, which is enough to make it text, so its ">"
// stays. Kept tags lose single attributes, not the whole tag. A tag without its end, or with a
// quote left open, is text too. In the row with x=a"onclick=y the quote sits inside an unquoted
// value and opens no string, so the next ">" still closes the tag.
TEST(HTMLEscaping, SafeMarkupKeepsTheMiniHTMLAndNothingThatRunsScript) {
    const struct {
        const char* In;
        const char* Out;
    } cases[] = {
        {"<b>bold</b><I>i</I><br><FONT color=\"red\" face='Arial'>f</FONT>",
         "<b>bold</b><I>i</I><br><FONT color=\"red\" face='Arial'>f</FONT>"},
        {"<script>x()</script>", "&lt;script>x()&lt;/script>"},
        {"</td><td>", "&lt;/td>&lt;td>"},
        {"<b onclick=\"x()\" ONMOUSEOVER=y style=\"a\">b</b>", "<b>b</b>"},
        {"<a href=\" JavaScript:x()\">l</a><a href=\"http://x.org\">m</a>",
         "<a>l</a><a href=\"http://x.org\">m</a>"},
        {"<img src=data:image/png;base64,AA><img src=\"pic.png\">", "<img><img src=\"pic.png\">"},
        {"<b x=a\"onclick=y>t", "<b>t"},
        {"<b", "&lt;b"},
        {"<b title=\"never closed>", "&lt;b title=\"never closed>"},
        {"<!-- c --><iframe src=x>", "&lt;!-- c -->&lt;iframe src=x>"},
        {"a < b & c > d &amp; &#233; &x", "a &lt; b &amp; c > d &amp; &#233; &amp;x"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SafeHTMLMarkup(QString::fromUtf8(c.In)), QString::fromUtf8(c.Out)) << c.In;
}

// Addresses judged as a browser reads them: references decoded, tabs and line ends dropped, the
// ends trimmed, case folded.
TEST(HTMLEscaping, ScriptAddressesAreJudgedAsABrowserDecodesThem) {
    // Decimal 106 and hex 6A are both "j", 97 is "a" and 115 is "s", so the encoded rows all spell
    // the same scheme. "&#x6A;ava" decodes to "java" without a colon and therefore names no
    // scheme.
    const struct {
        const char* Value;
        bool Script;
    } cases[] = {
        {"javascript:alert(1)", true},
        {"java&#115;cript:alert(1)", true},
        {"&#106;avascript:alert(1)", true},
        {"&#0000106&#0000097vascript:alert(1)", true},  // no semicolons, leading zeros
        {"&#x6A;avascript:alert(1)", true},
        {"&#X6a;avascript:alert(1)", true},
        {"jav&#x09;ascript:alert(1)", true},
        {"jav&#10;ascript:alert(1)", true},
        {"java&Tab;script:alert(1)", true},
        {"java&NewLine;script:alert(1)", true},
        {"javascript&colon;alert(1)", true},
        {"java\tscript:alert(1)", true},
        {"java\r\nscript:alert(1)", true},
        {"  JaVaScRiPt:alert(1)", true},
        {"&#14; javascript:alert(1)", true},  // a control character before it is trimmed
        {"VBScript:msgbox(1)", true},
        {"DATA:text/html,<script>x()</script>", true},
        {"java&unknownname;script:x()", true},  // a name this table may not know
        {"http://example.org/?a=1&b=2", false},
        {"mailto:me@example.org", false},
        {"page.html?go=javascript:x", false},  // the query holds it, not the scheme
        {"/javascript:x", false},
        {"java script:x", false},  // a blank ends no scheme: a relative address
        {"&#x6A;ava", false},
        {"cell://R1C1", false},
        {"", false},
        {"&#;javascript:x", true},  // "&#" without digits is no reference: the "&" stays
    };
    for (const auto& c : cases) {
        const QString v = QString::fromUtf8(c.Value);
        // The first check asks the judge directly; the one below goes through SafeHTMLMarkup, so
        // both must agree on every row.
        EXPECT_EQ(IsScriptAddress(v), c.Script) << c.Value;
        // A tag of the mini-HTML loses such an address and keeps any other.
        const QString tag = QStringLiteral("<a href=\"") + v + QStringLiteral("\">l</a>");
        // A double quote in the value would end the href early and the tag would then test a
        // different address.
        if (!v.contains(u'"')) {
            EXPECT_EQ(SafeHTMLMarkup(tag).contains(QStringLiteral("href")), !c.Script) << c.Value;
        }
    }
}

// The pieces include texts that already look escaped. "&quot;" must become "&amp;quot;" and return
// as "&quot;", not as a quote character. Joining pieces at random also puts a bare "&" in front of
// names and letters.
TEST(HTMLEscaping, UnescapeUndoesEscapeForRandomTexts) {
    const QString pieces[] = {QStringLiteral("*amp;"),    QStringLiteral("&quot;"), QStringLiteral("&amp;"),
                              QStringLiteral("é"),        QStringLiteral("»"),      QStringLiteral("<"),
                              QStringLiteral(">"),        QStringLiteral("\""),     QStringLiteral("&"),
                              QStringLiteral("&eacute;"), QStringLiteral("x"),      QStringLiteral(" ")};
    // A fixed seed gives the same 500 texts on each run, so a failure can be repeated.
    QRandomGenerator rng(30);
    for (int round = 0; round < 500; ++round) {
        QString s;
        // The bound is exclusive: 0 to 11 pieces, so the empty string is covered too.
        const int n = rng.bounded(12);
        for (int i = 0; i < n; ++i) s += pieces[rng.bounded(static_cast<int>(std::size(pieces)))];
        // Both directions must be given the same table setting; escaping with the table and
        // unescaping without it would leave "&eacute;" in the text.
        for (const bool table : {false, true})
            EXPECT_EQ(UnescapeHTMLText(EscapeHTMLText(s, table), table), s) << s.toStdString();
    }
}

TEST(HTMLTextForms, SmallConversions) {
    EXPECT_EQ(SpacesToNbsp(QStringLiteral("a b ")), QStringLiteral("a&nbsp;b&nbsp;"));
    // CR LF counts as one break, not two, and a lone CR counts as well. Without tags, each break
    // turns into a single blank.
    EXPECT_EQ(LineBreaksToBRTags(QStringLiteral("a\r\nb\rc"), true), QStringLiteral("a<BR>b<BR>c"));
    EXPECT_EQ(LineBreaksToBRTags(QStringLiteral("a\r\nb"), false), QStringLiteral("a b"));
    // The second placeholder has no ">", yet its "<" is still removed.
    EXPECT_EQ(UnwrapHashPlaceholders(QStringLiteral("x<#name>y<#z")), QStringLiteral("x#namey#z"));
    EXPECT_EQ(MaskedPasswordText(QStringLiteral("abc")), QStringLiteral("***"));
    QString t = QStringLiteral("One TWO two");
    // Replaces the first match only: "TWO" goes and the later "two" stays, though it matches the
    // case exactly.
    EXPECT_TRUE(ReplaceFirstIgnoreCase(QStringLiteral("two"), QStringLiteral("2"), t));
    EXPECT_EQ(t, QStringLiteral("One 2 two"));
    EXPECT_FALSE(ReplaceFirstIgnoreCase(QStringLiteral("three"), QStringLiteral("3"), t));
    // An empty search text counts as not found; otherwise it would match at position 0 and insert
    // the replacement there.
    EXPECT_FALSE(ReplaceFirstIgnoreCase(QString(), QStringLiteral("3"), t));
    EXPECT_EQ(t, QStringLiteral("One 2 two"));
}

// The two functions differ in two ways: only HTMLToPlainText turns BR and HR into line breaks, and
// a ">" ahead of the first tag makes StripHTMLTags return the text with its tags. A "<" that is
// never closed stays as text in both.
TEST(HTMLPlainText, TagsAndLineBreaks) {
    const struct {
        QString in, plain, stripped;
    } cases[] = {
        {QStringLiteral("a<BR>b<B>c</B>"), QStringLiteral("a") + CRLF + QStringLiteral("bc"),
         QStringLiteral("abc")},
        {QStringLiteral("x<y"), QStringLiteral("x<y"), QStringLiteral("x<y")},
        {QStringLiteral("a<hr>b"), QStringLiteral("a") + CRLF + QStringLiteral("b"), QStringLiteral("ab")},
        {QStringLiteral("a>b<I>c</I>"), QStringLiteral("a>bc"), QStringLiteral("a>b<I>c</I>")},
        {QStringLiteral("<B>x</B><y"), QStringLiteral("x<y"), QStringLiteral("x<y")},
        {QString(), QString(), QString()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HTMLToPlainText(c.in), c.plain) << c.in.toStdString();
        EXPECT_EQ(StripHTMLTags(c.in), c.stripped) << c.in.toStdString();
    }
}

// The tag name is written in capitals. Text without markup is escaped on the way, so "a<b" becomes
// "a&lt;" plus the match, while text with tags keeps its characters as written. Matches side by
// side each get their own pair, and a whole match ignores tags, so the pair goes around them.
TEST(HTMLHighlight, WrapAndRemove) {
    const struct {
        const char16_t *text, *search, *tag;
        bool whole, matchCase;
        const char16_t* result;
    } cases[] = {
        {u"Hello world", u"o", u"hi", false, false, u"Hell<HI>o</HI> w<HI>o</HI>rld"},
        {u"<B>Hello</B>", u"ell", u"hi", false, false, u"<B>H<HI>ell</HI>o</B>"},
        {u"a<b", u"b", u"e", false, true, u"a&lt;<E>b</E>"},
        {u"Hello", u"HELLO", u"hi", true, false, u"<HI>Hello</HI>"},
        {u"Hello", u"HELLO", u"hi", true, true, u"Hello"},
        {u"<B>Hi</B>", u"hi", u"hi", true, false, u"<HI><B>Hi</B></HI>"},
        {u"é", u"é", u"hi", true, true, u"<HI>&eacute;</HI>"},
        {u"Hell<HI>o</HI>", u"l", u"hi", false, false, u"He<HI>l</HI><HI>l</HI>o"},
        {u"Hello", u"", u"hi", false, false, u"Hello"},
        // Entities count one character; an unknown one counts as written.
        {u"<B>a&amp;b</B>", u"&b", u"hi", false, false, u"<B>a<HI>&amp;b</HI></B>"},
        {u"<B>&foo;x</B>", u"x", u"hi", false, false, u"<B>&foo;<HI>x</HI></B>"},
        // Per-unit case mapping: 'ß' keeps its place.
        {u"<B>ßab</B>", u"AB", u"hi", false, false, u"<B>ß<HI>ab</HI></B>"},
        // The highlight closes and reopens around the end of a font change.
        {u"<FONT COLOR=\"clred\">ab</FONT>cd</B>", u"bc", u"hi", false, false,
         u"<FONT COLOR=\"clred\">a<HI>b</FONT></HI><HI>c</HI>d</B>"},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        EXPECT_EQ(WrapMatchesInHTMLTag(text, QString::fromUtf16(c.search), QString::fromUtf16(c.tag), c.whole,
                                       c.matchCase),
                  QString::fromUtf16(c.result))
            << text.toStdString();
    }
    // The tag name is given in lower case and still finds the capital tags that
    // WrapMatchesInHTMLTag writes.
    EXPECT_EQ(RemoveHTMLTagPair(QStringLiteral("Hell<HI>o</HI> w<HI>o</HI>rld"), QStringLiteral("hi")),
              QStringLiteral("Hello world"));
    // Once the last tag is gone the text is plain again, so "&lt;" is decoded; this undoes the
    // escaping done when the highlight was added. In the next check a B tag remains and the entity
    // has to stay.
    EXPECT_EQ(RemoveHTMLTagPair(QStringLiteral("a&lt;<E>b</E>"), QStringLiteral("e")), QStringLiteral("a<b"));
    EXPECT_EQ(RemoveHTMLTagPair(QStringLiteral("<B>a&lt;<hi>b</hi></B>"), QStringLiteral("HI")),
              QStringLiteral("<B>a&lt;b</B>"));
}

// Covers the reading side first, then the in-place rewrite. Both depend on each other: a rewrite
// decodes the attributes it finds and encodes them again.
TEST(HTMLControls, ParseFindAndRewrite) {
    QString type, id, value, width, height, prop, maxLen;
    ParseHTMLControlTag(
        QStringLiteral(
            "<CONTROL type=\"edit\" ID=\"e1\" VALUE=\"a&amp;&eacute;\" WIDTH=\"50\" PROP=\"99&lt;\" "
            "MAXLEN=\"8x\">"),
        type, id, value, width, height, prop, maxLen);
    // The type is folded to capitals so callers can compare it directly; id and value keep their
    // case.
    EXPECT_EQ(type, QStringLiteral("EDIT"));
    EXPECT_EQ(id, QStringLiteral("e1"));
    EXPECT_EQ(value, QStringLiteral("a&é"));
    EXPECT_EQ(width, QStringLiteral("50"));
    // A missing attribute comes back as an empty string, the same as one written with an empty
    // value.
    EXPECT_EQ(height, QString());
    EXPECT_EQ(prop, QStringLiteral("99<"));
    // The length is handed over as text, without any check that it is a number.
    EXPECT_EQ(maxLen, QStringLiteral("8x"));

    const QString cells = QStringLiteral(
        "<CONTROL TYPE=\"CHECK\" ID=\"c1\" VALUE=\"TRUE\"> <control TYPE=\"EDIT\" ID=\"e1\" VALUE=\"x\" "
        "MAXLEN=\"12\" PROP=\"m\"> <CONTROL TYPE=\"EDIT\" ID=\"e2\" VALUE=\"\">");
    EXPECT_TRUE(HasHTMLControl(cells));
    EXPECT_FALSE(HasHTMLControl(QStringLiteral("<B>x</B>")));
    // An empty id asks for the first edit control, so the CHECK in front is skipped. Feeding each
    // result back in walks the edits until an empty id ends the loop.
    EXPECT_EQ(NextHTMLEditControlID(cells, QString()), QStringLiteral("e1"));
    EXPECT_EQ(NextHTMLEditControlID(cells, QStringLiteral("e1")), QStringLiteral("e2"));
    EXPECT_EQ(NextHTMLEditControlID(cells, QStringLiteral("e2")), QString());
    // A marker value shows below that a failed lookup leaves the output argument untouched.
    QString v = QStringLiteral("unchanged");
    EXPECT_TRUE(GetHTMLControlValue(cells, QStringLiteral("e1"), v));
    EXPECT_EQ(v, QStringLiteral("x"));
    v = QStringLiteral("unchanged");
    EXPECT_FALSE(GetHTMLControlValue(cells, QStringLiteral("zz"), v));
    EXPECT_EQ(v, QStringLiteral("unchanged"));
    EXPECT_EQ(GetHTMLControlProp(cells, QStringLiteral("e1")), QStringLiteral("m"));
    EXPECT_EQ(GetHTMLControlProp(cells, QStringLiteral("c1")), QString());
    EXPECT_EQ(GetHTMLControlMaxLen(cells, QStringLiteral("e1")), 12);
    // No MAXLEN reads as 0, so 0 has to be taken as "no limit given".
    EXPECT_EQ(GetHTMLControlMaxLen(cells, QStringLiteral("e2")), 0);

    QString t = QStringLiteral("x<CONTROL TYPE=\"EDIT\" ID=\"e1\" VALUE=\"1\" WIDTH=\"50\">y");
    // The tag is rebuilt, not patched: attributes come out in a fixed order with TYPE after WIDTH,
    // the absent HEIGHT is not added, and the new value is escaped. The text around the tag stays.
    EXPECT_TRUE(SetHTMLControlValue(t, QStringLiteral("e1"), QStringLiteral("a&b")));
    EXPECT_EQ(t, QStringLiteral("x<CONTROL ID=\"e1\" VALUE=\"a&amp;b\" WIDTH=\"50\" TYPE=\"EDIT\">y"));
    EXPECT_FALSE(SetHTMLControlValue(t, QStringLiteral("nope"), QStringLiteral("z")));
    EXPECT_EQ(t, QStringLiteral("x<CONTROL ID=\"e1\" VALUE=\"a&amp;b\" WIDTH=\"50\" TYPE=\"EDIT\">y"));

    // HEIGHT, PROP and MAXLEN survive a rewrite.
    QString tall = QStringLiteral(
        "<CONTROL TYPE=\"MASK\" ID=\"m\" VALUE=\"\" WIDTH=\"40\" HEIGHT=\"30\" "
        "PROP=\"é\" MAXLEN=\"4\">");
    // PROP was not the target, yet it changes from "é" to "&eacute;", because it passes through
    // the same decoding and encoding as the value.
    EXPECT_TRUE(SetHTMLControlValue(tall, QStringLiteral("m"), QStringLiteral("é")));
    EXPECT_EQ(tall,
              QStringLiteral("<CONTROL ID=\"m\" VALUE=\"&eacute;\" WIDTH=\"40\" TYPE=\"MASK\" HEIGHT=\"30\" "
                             "PROP=\"&eacute;\" MAXLEN=\"4\">"));

    QString radios = QStringLiteral(
        "<CONTROL TYPE=\"RADIO\" ID=\"r1\" VALUE=\"TRUE\">|"
        "<CONTROL TYPE=\"CHECK\" ID=\"c\" VALUE=\"TRUE\">|"
        "<CONTROL TYPE=\"radio\" ID=\"r2\" VALUE=\"TRUE\">");
    // Only radio controls are switched to FALSE, whichever case their type is written in; the
    // check box between them must keep TRUE.
    ClearHTMLRadioControls(radios);
    QString r1, c, r2;
    GetHTMLControlValue(radios, QStringLiteral("r1"), r1);
    GetHTMLControlValue(radios, QStringLiteral("c"), c);
    GetHTMLControlValue(radios, QStringLiteral("r2"), r2);
    EXPECT_EQ(r1, QStringLiteral("FALSE"));
    EXPECT_EQ(c, QStringLiteral("TRUE"));
    EXPECT_EQ(r2, QStringLiteral("FALSE"));
    // Both separators still being there shows that the rewrites, which change the length of the
    // text, did not eat into what lies between the tags.
    EXPECT_EQ(radios.count(QLatin1Char('|')), 2);
}

}  // namespace
}  // namespace grid
