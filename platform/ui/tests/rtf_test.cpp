// The RTF reader and writer: what RTF from producers reads as (text, character and paragraph
// formats), what malformed RTF does, and that what the writer writes reads back the same.
#include <gtest/gtest.h>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <vector>

#include "platform/ui/rtf.h"

using namespace ui;

namespace {

// Flattens a QTextDocument into a list of text and format pairs, so that what ReadRtf produced can
// be compared without regard to how Qt split the text into fragments. Read fills a document and
// returns its text alone; the format tests then take the same document through Runs. The round
// trip goes the other way as well: it builds a document from such a list, writes it, reads it into
// a second document and compares the two lists by index. Reader, writer and FromQt are handed the
// same Defaults().
struct TRunOf {
    QString Text;
    TRichCharFormat Format;
};

// Tahoma at 8 pt differs from the Arial and 12 pt that the \plain check expects, so that check can
// tell the RTF default font from these defaults.
TRichCharFormat Defaults() {
    TRichCharFormat d;
    d.Name = QStringLiteral("Tahoma");
    d.HalfPoints = 16;
    return d;
}

// The document's runs, paragraph breaks as "\n" runs of their own, adjacent equal formats joined.
std::vector<TRunOf> Runs(const QTextDocument& doc) {
    std::vector<TRunOf> out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        // A document of n paragraphs gives n - 1 breaks, and an empty paragraph still gives its
        // own. The break's format is left at its default and means nothing.
        if (b != doc.begin()) out.push_back({QStringLiteral("\n"), {}});
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            const TRichCharFormat fmt = TRichCharFormat::FromQt(f.charFormat(), Defaults());
            // The test for "\n" keeps text off a break entry: a run whose format equals the
            // default one would otherwise be appended to it and become "\ntext". It also stops
            // runs from joining across paragraphs.
            if (!out.empty() && out.back().Text != QStringLiteral("\n") && out.back().Format == fmt)
                out.back().Text += f.text();
            else
                out.push_back({f.text(), fmt});
        }
    }
    return out;
}

QString PlainOf(const QTextDocument& doc) {
    QString s;
    for (const TRunOf& r : Runs(doc)) s += r.Text;
    return s;
}

QString Read(const QByteArray& rtf, QTextDocument& doc) {
    ReadRtf(rtf, doc, Defaults());
    return PlainOf(doc);
}

TEST(RtfReaderTest, TextOfProducersRtf) {
    struct TCase {
        const char* Rtf;
        QString Text;
    } cases[] = {
        {R"({\rtf1\ansi\ansicpg1252 caf\'e9})", QStringLiteral("café")},
        {R"({\rtf1\ansi \u8364?})", QStringLiteral("€")},
        {R"({\rtf1\ansi\uc2 \u8364\'80\'80x})", QStringLiteral("€x")},
        {R"({\rtf1\ansi\uc0 \u8364 x})", QStringLiteral("€x")},
        {R"({\rtf1 a\~b\-c\_d\{\}\\})", QStringLiteral("a\u00A0b\u00ADc\u2011d{}\\")},
        {R"({\rtf1 one\par two\line three\tab four})", QStringLiteral("one\ntwo\u2028three\tfour")},
        {R"({\rtf1{\*\unknown skipped {nested}}kept{\*\generator x;}})", QStringLiteral("kept")},
        // A table inside a skipped destination is not the document's.
        {R"({\rtf1{\colortbl;\red1\green2\blue3;}{\*\x{\colortbl;\red9;}{\fonttbl{\f0 Bad;}}}\cf1 c})",
         QStringLiteral("c")},
        {R"({\rtf1{\pict\pngblip 89504e47}{\object{\objdata 01}}a\bin2 {}b})", QStringLiteral("ab")},
        {R"({\rtf1{\info{\title t}}{\stylesheet{\s0 Normal;}}x})", QStringLiteral("x")},
        // \'hh in the font's code page (Cyrillic, Greek), the document's page otherwise.
        {R"({\rtf1\ansi\ansicpg1252{\fonttbl{\f0 Arial;}{\f1\fcharset204 Arial Cyr;}{\f2\fcharset161 Greek;}})"
         R"(\f1\'cf\'f0\f2\'e1\f0\'e9})",
         QStringLiteral("Прαé")},
        {R"({\rtf1\ansi\ansicpg1251 \'cf})", QStringLiteral("П")},
        // A multi-byte page: the two bytes of one character decode together.
        {R"({\rtf1{\fonttbl{\f0\fcharset128 MS Gothic;}}\f0\'82\'a0})", QStringLiteral("あ")},
        // Text after the document's closing brace is not part of it.
        {R"({\rtf1 in}out)", QStringLiteral("in")},
    };
    for (const TCase& c : cases) {
        QTextDocument doc;
        EXPECT_EQ(Read(c.Rtf, doc), c.Text) << c.Rtf;
    }
}

TEST(RtfReaderTest, CharacterAndParagraphFormats) {
    QTextDocument doc;
    Read(
        R"({\rtf1\ansi\deff0{\fonttbl{\f0\fswiss Arial;}{\f1\froman Times New Roman;}})"
        R"({\colortbl;\red255\green0\blue0;\red0\green0\blue255;})"
        R"(\pard\qc\li720\ri360\fi-240 \f1\fs28\b bold\b0\i it\i0\ul u\ulnone\strike s\strike0)"
        R"(\cf1 red\cf0\highlight2 back\highlight0\up8 up\up0\dn4 dn\dn0\super sup\nosupersub\sub sb\plain plain\par)"
        R"(\pard\qr right\par\pard\qj just})",
        doc);
    const std::vector<TRunOf> runs = Runs(doc);
    // Matches a run's whole text, so a format that spread to a neighbouring word joins the two
    // runs and the lookup fails.
    auto find = [&](const QString& text) {
        for (const TRunOf& r : runs)
            if (r.Text == text) return r.Format;
        // Records the failure and goes on, so the remaining words are still checked against a
        // default format.
        ADD_FAILURE() << text.toStdString();
        return TRichCharFormat();
    };
    EXPECT_EQ(find("bold").Style, fsBold);
    EXPECT_EQ(find("bold").Name, "Times New Roman");
    EXPECT_EQ(find("bold").HalfPoints, 28);
    EXPECT_EQ(find("it").Style, fsItalic);
    EXPECT_EQ(find("u").Style, fsUnderline);
    EXPECT_EQ(find("s").Style, fsStrikeOut);
    // The colour table starts with an empty entry, so red is number 1 and blue number 2. \cf0
    // picks the empty one, which reads as clNone.
    EXPECT_EQ(find("red").Color, RGB(255, 0, 0));
    EXPECT_EQ(find("red").Style, 0);
    EXPECT_EQ(find("back").BackColor, RGB(0, 0, 255));
    EXPECT_EQ(find("back").Color, clNone);
    EXPECT_EQ(find("up").OffsetTwips, 80);
    EXPECT_EQ(find("dn").OffsetTwips, -40);
    EXPECT_EQ(find("sup").Script, skSuperscript);
    EXPECT_EQ(find("sb").Script, skSubscript);
    EXPECT_EQ(find("plain").Name, "Arial");  // \plain goes back to the default font, 12 pt
    EXPECT_EQ(find("plain").HalfPoints, 24);
    EXPECT_EQ(find("plain").Script, skNormal);

    const TRichParaFormat p0 = TRichParaFormat::FromQt(doc.findBlockByNumber(0).blockFormat());
    EXPECT_EQ(p0, (TRichParaFormat{Qt::AlignHCenter, 720, 360, -240}));
    EXPECT_EQ(TRichParaFormat::FromQt(doc.findBlockByNumber(1).blockFormat()).Align, Qt::AlignRight);
    EXPECT_EQ(TRichParaFormat::FromQt(doc.findBlockByNumber(2).blockFormat()).Align, Qt::AlignJustify);
    // \pard resets the paragraph format; without it the 720 of the first paragraph would carry
    // over to here.
    EXPECT_EQ(TRichParaFormat::FromQt(doc.findBlockByNumber(2).blockFormat()).LeftTwips, 0);
}

// Outside RTF never crashes, hangs or recurses: each case reads what comes before the damage.
TEST(RtfReaderTest, MalformedInputReadsWhatItCan) {
    // A length past the end takes all that is left, so only "a" remains, while a negative one
    // skips nothing. A character number out of range becomes U+FFFD and its "?" is still dropped.
    // In the deep case the text inside the 100000 groups is lost, but their braces still have to
    // be counted for "after" to be back in the outer group.
    struct TCase {
        QByteArray Rtf;
        QString Text;
    } cases[] = {
        {"{\\rtf1 unterminated {\\b group", QStringLiteral("unterminated group")},
        {"{\\rtf1 a\\bin999999999 bc}", QStringLiteral("a")},
        {"{\\rtf1 a\\bin-5 b}", QStringLiteral("ab")},
        {"{\\rtf1 \\fs99999999999999999999 big}", QStringLiteral("big")},
        {"{\\rtf1 \\u99999999? \\u-99999999?x}", QStringLiteral("\uFFFD \uFFFDx")},
        {"{\\rtf1 \\cf99999\\f-3\\highlight-1 idx}", QStringLiteral("idx")},
        {"{\\rtf1 \\'zz\\'4}", QStringLiteral("zz")},
        {"{\\rtf1 trailing\\", QStringLiteral("trailing")},
        {"{\\rtf1 x}}}}{{{", QStringLiteral("x")},
        {QByteArray("{\\rtf1 ") + QByteArray(100000, '{') + "deep" + QByteArray(100000, '}') + "after}",
         QStringLiteral("after")},
    };
    for (const TCase& c : cases) {
        QTextDocument doc;
        // Cuts the message, as the deep case is over 200000 bytes long.
        EXPECT_EQ(Read(c.Rtf, doc), c.Text) << c.Rtf.left(60).toStdString();
    }
    QTextDocument doc;
    Read("{\\rtf1 \\fs99999999999999999999 big}", doc);
    // A number too large for an integer ends at the upper limit instead of wrapping round.
    EXPECT_EQ(Runs(doc).front().Format.HalfPoints, RtfMaxHalfPoints);
    // Tables inside a skipped destination leave the document's own alone.
    Read(
        R"({\rtf1{\fonttbl{\f0 Good;}}{\colortbl;\red1\green2\blue3;}{\*\x{\colortbl;\red9;}{\fonttbl{\f0 Bad;}}}\cf1 c})",
        doc);
    // The document still held "big" from the read above, so looking at the first run relies on
    // ReadRtf replacing the content.
    EXPECT_EQ(Runs(doc).front().Format.Color, RGB(1, 2, 3));
    // No \f selects a font here: the text takes font 0 of the table, not the Tahoma of Defaults().
    EXPECT_EQ(Runs(doc).front().Format.Name, "Good");
}

// A table of runs written and read back gives the same runs and paragraphs.
TEST(RtfWriterTest, RoundTripOfRuns) {
    TRichCharFormat plain = Defaults();
    // Unlike the 16 of Defaults(), so a size left out of the RTF shows up as a difference.
    plain.HalfPoints = 20;
    TRichCharFormat bold = plain, italic = plain, red = plain, down = plain, up = plain, under = plain;
    bold.Style = fsBold;
    italic.Style = fsItalic;
    red.HalfPoints = 24;
    red.Color = RGB(255, 0, 0);
    red.Name = QStringLiteral("Arial");
    down.OffsetTwips = -40;
    up.OffsetTwips = 40;
    under.Style = fsUnderline | fsStrikeOut;
    under.BackColor = RGB(0, 128, 0);
    under.Script = skSuperscript;
    // Neighbouring entries need different formats: Runs joins equal ones, and the indexes of the
    // two lists would no longer match.
    const std::vector<TRunOf> runs = {
        {"bold", bold},
        {"italic", italic},
        {"red 12", red},
        {"down", down},
        {"up", up},
        {"\n", {}},
        {"café €", plain},
        {"\t{\\}\u00A0\u2028", under},
        {"\U0001F600", plain},
    };
    QTextDocument doc;
    QTextCursor c(&doc);
    for (const TRunOf& r : runs) {
        if (r.Text == "\n")
            c.insertBlock();
        else
            c.insertText(r.Text, r.Format.ToQt());
    }
    QTextBlockFormat centred;
    TRichParaFormat{Qt::AlignHCenter, 100, 200, -50}.ApplyTo(centred);
    QTextCursor(doc.findBlockByNumber(1)).setBlockFormat(centred);

    const QByteArray rtf = WriteRtf(doc, Defaults());
    // The cast matters where char is signed: a byte from 0x80 up would be negative there and pass
    // the comparison.
    for (char ch : rtf) ASSERT_LT(static_cast<unsigned char>(ch), 0x80) << "the writer writes 7-bit text";
    // é is U+00E9, 233 in decimal; the "?" is the one fallback character for readers without
    // Unicode.
    EXPECT_TRUE(rtf.contains("caf\\u233?"));
    EXPECT_TRUE(rtf.contains("\\u8364?"));

    QTextDocument back;
    ReadRtf(rtf, back, Defaults());
    const std::vector<TRunOf> got = Runs(back);
    // Stops here on a different count, since the loop indexes both lists with i.
    ASSERT_EQ(got.size(), runs.size());
    for (std::size_t i = 0; i < runs.size(); ++i) {
        EXPECT_EQ(got[i].Text, runs[i].Text) << i;
        if (runs[i].Text != "\n") {
            EXPECT_EQ(got[i].Format, runs[i].Format) << runs[i].Text.toStdString();
        }
    }
    EXPECT_EQ(TRichParaFormat::FromQt(back.findBlockByNumber(1).blockFormat()),
              (TRichParaFormat{Qt::AlignHCenter, 100, 200, -50}));
    // The centring set on paragraph 1 must not leak back into paragraph 0.
    EXPECT_EQ(TRichParaFormat::FromQt(back.findBlockByNumber(0).blockFormat()).Align, Qt::AlignLeft);

    // A range writes only its characters.
    QTextDocument part;
    // The range is half open and crosses a format change: positions 2 to 7 of "bolditalic" are
    // "ld" and "ital".
    ReadRtf(WriteRtf(doc, Defaults(), 2, 8), part, Defaults());
    EXPECT_EQ(PlainOf(part), QStringLiteral("ldital"));
}

}  // namespace
