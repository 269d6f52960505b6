/*
 * Renders small pieces of markup onto an off-screen surface and checks both the pixels and the
 * values the renderer reports. The parameter record travels both ways: a test fills in the
 * rectangle, mode and pointer, and RenderHTMLText writes sizes, anchor and control data back into
 * it. Expected positions are mostly worked out from text widths measured with the same font, so
 * they hold for whatever font the platform supplies. Tests of themed controls read the log of a
 * recording canvas instead of pixels. Highlight colours, line-break handling and platform facts
 * are shared by the whole process, so a test that changes them has to leave them fit for the next
 * one.
 */
#include "grid/support/html_render.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <memory>

#include "grid/support/picture_container.h"
#include "grid/support/theme_binding.h"
#include "platform/ui/image_list.h"
#include "platform/ui/platform_facts.h"
#include "platform/ui/printing.h"
#include "platform/ui/testing/image_bytes.h"
#include "qstring_print.h"

namespace grid {
namespace {

using ui::TColor;
using ui::TRect;

// These bounds also limit the pixel loops below, so everything a test wants to see must fall
// inside 320 × 120.
constexpr int kW = 320, kH = 120;

// A white surface with the grid's default font in black.
struct TSurface {
    // Bitmap must stay declared before C, because members are initialised in that order and C
    // refers to the bitmap's own canvas. A copied surface would get a reference into the source
    // object, so surfaces are passed by reference or held by pointer.
    ui::TBitmap Bitmap{kW, kH};
    ui::TCanvas& C = Bitmap.Canvas();
    TSurface() {
        C.Brush.SetColor(ui::clWhite);
        C.FillRect(TRect{0, 0, kW, kH});
        C.Font.SetName(QStringLiteral("Tahoma"));
        // The tests on canvas state compare the font height with this same -11 after rendering, so
        // the two have to change together.
        C.Font.SetHeight(-11);
        C.Font.SetColor(ui::clBlack);
        C.Pen.SetColor(ui::clBlack);
    }
    QRgb Pixel(int x, int y) const { return Bitmap.Image().pixel(x, y); }
    // The height of "gh", with an ascender and a descender, is the unit in which the tests count
    // lines.
    int GH() const { return C.TextHeight(QStringLiteral("gh")); }
    int Width(const QString& s) const { return C.TextWidth(s); }
    // The top of a text drawn on a line of height h: runs are drawn bottom-aligned.
    int TextTop(int lineBottom) const {
        const ui::TTextMetric tm = C.TextMetrics();
        return lineBottom - tm.Height - tm.ExternalLeading;
    }
};

// The caller gets a fresh record each time. That matters because the renderer writes results into
// it, and some of those fields, such as ControlID, are inputs as well.
THTMLRenderParams Params(TRect r = TRect{0, 0, kW, kH}) {
    THTMLRenderParams p;
    p.Rect = r;
    return p;
}

bool Draw(TSurface& s, const QString& text, THTMLRenderParams& p) {
    return RenderHTMLText(s.C, text, p);
}
// CheckHeight asks for the layout size, which may go past the bottom of the rectangle, where
// drawing would stop.
THTMLRenderParams Measure(TSurface& s, const QString& text, TRect r = TRect{0, 0, kW, kH}, bool wrap = true) {
    THTMLRenderParams p = Params(r);
    p.CheckHeight = true;
    p.WordWrap = wrap;
    RenderHTMLText(s.C, text, p);
    return p;
}
// The whole surface is the layout rectangle here, so x and y are plain surface coordinates. The
// function's result goes to hit, and the anchor and control details come back in the record.
THTMLRenderParams HitTest(TSurface& s, const QString& text, int x, int y, bool& hit) {
    THTMLRenderParams p = Params();
    p.CheckHotSpot = true;
    p.XPos = x;
    p.YPos = y;
    hit = RenderHTMLText(s.C, text, p);
    return p;
}

bool IsWhite(QRgb p) {
    return (p & 0xFFFFFF) == 0xFFFFFF;
}
bool Reddish(QRgb p) {
    // The margin of 60 accepts the blended edges of glyphs: red mixed half with white, about (255,
    // 128, 128), counts, while a faint (255, 200, 200) does not.
    return qRed(p) > qGreen(p) + 60 && qRed(p) > qBlue(p) + 60;
}
// Counts pixels in [x0, x1) × [y0, y1) that satisfy test.
template <class F>
int Count(const TSurface& s, int x0, int x1, int y0, int y1, F test) {
    int n = 0;
    // The range is clipped to the surface, so callers may pass limits beyond its edges, such as gh
    // + 2, without reading outside the image.
    for (int y = std::max(0, y0); y < std::min(kH, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(kW, x1); ++x) n += test(s.Pixel(x, y)) ? 1 : 0;
    return n;
}

// Restores the desktop facts after a test changes them.
using TFactsScope = ui::TPlatformFactsScope;

TEST(HTMLRender, EmptyTextDrawsNothingAndMeasuresOneLine) {
    TSurface s;
    THTMLRenderParams p = Params();
    EXPECT_FALSE(Draw(s, QString(), p));
    EXPECT_EQ(p.XSize, 0);
    // Even without text the height is one line, while the width stays 0.
    EXPECT_EQ(p.YSize, s.GH());
    EXPECT_EQ(Count(s, 0, kW, 0, kH, [](QRgb c) { return !IsWhite(c); }), 0);
    EXPECT_EQ(p.MouseLink, -1);
}

TEST(HTMLRender, EntitiesDrawAsTheirCharactersWithoutSwitchingTags) {
    const struct {
        QString markup, shown;
    } cases[] = {
        {QStringLiteral("a&amp;b"), QStringLiteral("a&b")},
        {QStringLiteral("&lt;B&gt;x"), QStringLiteral("<B>x")},
        {QStringLiteral("&Eacute;t&eacute;"), QStringLiteral("Été")},
        {QStringLiteral("x&nbsp;y"), QStringLiteral("x y")},
        {QStringLiteral("ab<"), QStringLiteral("ab")},  // a "<" at the very end is dropped
    };
    for (const auto& c : cases) {
        TSurface drawn, expected;
        THTMLRenderParams p = Params();
        // Without wrapping each sample is a single run, so its width can be compared with one
        // plain measurement.
        p.WordWrap = false;
        Draw(drawn, c.markup, p);
        EXPECT_EQ(p.XSize, expected.Width(c.shown)) << c.markup.toStdString();
        // The same pixels as the plain text drawn with the same font where the line puts it.
        expected.C.Brush.SetStyle(ui::bsClear);
        // Text starts at x = 1 because the working rectangle begins one pixel inside the given
        // one. Vertically the run hangs from the bottom of a line that is one "gh" high.
        expected.C.TextOut(1, expected.TextTop(expected.GH()), c.shown);
        EXPECT_TRUE(drawn.Bitmap.Image() == expected.Bitmap.Image()) << c.markup.toStdString();
    }
}

TEST(HTMLRender, WordWrapKeepsFittingRunsOnOneLineAndLongWordsWhole) {
    TSurface s;
    THTMLRenderParams p = Measure(s, QStringLiteral("<B>x</B> y"));
    // Bold is switched on only to measure "x" and off again before " y" is measured, since the
    // expected width adds a bold and a plain part.
    s.C.Font.SetStyle(ui::fsBold);
    const int bold = s.Width(QStringLiteral("x"));
    s.C.Font.SetStyle(0);
    EXPECT_EQ(p.XSize, bold + s.Width(QStringLiteral(" y")));
    EXPECT_EQ(p.YSize, s.GH());

    const QString longWord = QStringLiteral("wwwwwwwwwwwwwwwwwwww");
    // Half the word's width guarantees that the word cannot fit even on a line of its own.
    const int narrow = s.Width(longWord) / 2;
    p = Measure(s, longWord + QStringLiteral(" bb"), TRect{0, 0, narrow, kH});
    EXPECT_EQ(p.YSize, 2 * s.GH());
    EXPECT_EQ(p.XSize, s.Width(longWord));  // unbroken; its trailing space not counted
}

TEST(HTMLRender, WithoutWordWrapAnOverflowingRunEndsTheText) {
    TSurface s;
    const QString tail = QStringLiteral("bbbbbbbbbbbbbbbb");
    // The line has room for "aa " and about half of the bold run, so the overflow happens inside
    // the second run and not the first.
    const int width = s.Width(QStringLiteral("aa ")) + s.Width(tail) / 2 + 2;
    THTMLRenderParams p = Measure(s, QStringLiteral("aa <B>") + tail + QStringLiteral("</B><BR>ccc"),
                                  TRect{0, 0, width, kH}, false);
    // A height of one line shows that the text ended at the overflowing run: the BR and "ccc"
    // after it added nothing.
    EXPECT_EQ(p.YSize, s.GH());
    EXPECT_FALSE(p.StripVal.contains(QStringLiteral("ccc")));

    // A single run wider than the line stays, cut with an ellipsis inside the rectangle.
    TSurface d;
    THTMLRenderParams q = Params(TRect{0, 0, 60, kH});
    q.WordWrap = false;
    Draw(d, QStringLiteral("wwwwwwwwwwwwwwwwwwwwwwww<BR>ccc"), q);
    // Here the too-wide run is the first on its line, so it is shortened and the text goes on: the
    // BR still starts a second line.
    EXPECT_EQ(q.YSize, 2 * d.GH());
    EXPECT_LE(q.XSize, 60);
    EXPECT_EQ(Count(d, 60, kW, 0, kH, [](QRgb c) { return !IsWhite(c); }), 0);
    EXPECT_GT(Count(d, 0, 60, 0, d.GH(), [](QRgb c) { return !IsWhite(c); }), 0);
}

TEST(HTMLRender, ClosingAnchorRestoresTheBaseColourInsideFont) {
    TSurface s;
    THTMLRenderParams p = Params();
    Draw(s, QStringLiteral("<FONT COLOR=\"clRed\">a <A HREF=\"x\">b</A> c</FONT>"), p);
    // The space after "b" belongs to the run behind the anchor, but adding it to "b" gives the
    // same start for "c".
    const int xa = 1, xb = xa + s.Width(QStringLiteral("a ")), xc = xb + s.Width(QStringLiteral("b ")),
              end = xc + s.Width(QStringLiteral("c"));
    const int gh = s.GH();
    EXPECT_GT(Count(s, xa, xb - 2, 0, gh, Reddish), 0);
    EXPECT_EQ(Count(s, xc, end, 0, gh, Reddish), 0);
    // Dark pixels must be found where "c" stands; otherwise the zero count of red above could
    // simply mean that nothing was drawn.
    EXPECT_GT(Count(s, xc, end, 0, gh, [](QRgb c) { return qGray(c) < 100; }), 0);
}

TEST(HTMLRender, FontSizesAndColours) {
    TSurface s;
    // Sizes 1, 3 and 5 are steps that map to 8, 12 and 16 points, while 20 is taken as points
    // directly.
    for (const auto& [size, points] :
         {std::pair{3, 12}, std::pair{20, 20}, std::pair{1, 8}, std::pair{5, 16}}) {
        const THTMLRenderParams p =
            Measure(s, QStringLiteral("<FONT SIZE=\"%1\">gh</FONT>").arg(size), TRect{0, 0, 2000, 2000});
        ui::TFont f;
        f.Assign(s.C.Font);
        s.C.Font.SetSize(points);
        const int w = s.Width(QStringLiteral("gh")), h = s.GH();
        s.C.Font.Assign(f);
        EXPECT_EQ(p.XSize, w) << size;
        // A line is no lower than the canvas's own font, so the 8-point case may be held up by the
        // base height instead of its own.
        EXPECT_EQ(p.YSize, std::max(h, s.GH())) << size;
    }
    // A giant size is held to the documented limit.
    const THTMLRenderParams giant =
        Measure(s, QStringLiteral("<FONT SIZE=\"99999999\">g</FONT>"), TRect{0, 0, 20000, 20000});
    // The expected height comes from a real font at the limit, so 99999999 has to measure exactly
    // like kHTMLMaxFontPoints.
    s.C.Font.SetSize(kHTMLMaxFontPoints);
    EXPECT_EQ(giant.YSize, s.GH());
    s.C.Font.SetHeight(-11);

    const struct {
        const char* value;
        TColor color;
    } colours[] = {
        {"clRed", ui::clRed}, {"red", ui::clBlack}, {"#FF0000", ui::clRed}, {"#00FF00", ui::clLime}};
    for (const auto& c : colours) {
        TSurface d;
        // With a blue canvas font, the black expected for "red" proves that an unknown name turns
        // into black and does not just leave the colour alone.
        d.C.Font.SetColor(ui::clBlue);
        // A large solid block makes its centre pixel pure text colour, untouched by smoothed
        // edges, so the colour can be compared exactly.
        d.C.Font.SetHeight(-40);
        THTMLRenderParams p = Params();
        Draw(d, QStringLiteral("<FONT COLOR=\"%1\">\u2588</FONT>").arg(QLatin1String(c.value)), p);
        const int cx = 1 + d.Width(QStringLiteral("\u2588")) / 2;
        const int cy = d.TextTop(p.YSize) + d.C.TextMetrics().Ascent / 2;
        EXPECT_EQ(d.Pixel(cx, cy) & 0xFFFFFF, ui::ToQRgb(c.color) & 0xFFFFFF) << c.value;
    }
}

TEST(HTMLRender, DrawingStopsAtTheRectangleWhileMeasuringGoesOn) {
    TSurface s;
    const int gh = s.GH();
    const QString text = QStringLiteral("1<BR>2<BR>3<BR>4<BR>5");
    // The rectangle holds two and a half lines. The third would cross its bottom edge, so drawing
    // reports two lines while measuring the same text reports five.
    THTMLRenderParams p = Params(TRect{0, 0, 100, gh * 5 / 2});
    Draw(s, text, p);
    EXPECT_EQ(p.YSize, 2 * gh);
    EXPECT_FALSE(p.StripVal.contains(QLatin1Char('3')));
    EXPECT_EQ(Measure(s, text, TRect{0, 0, 100, gh * 5 / 2}).YSize, 5 * gh);
    // The first line is always drawn.
    THTMLRenderParams one = Params(TRect{0, 0, 100, 1});
    Draw(s, text, one);
    EXPECT_EQ(one.YSize, gh);
}

TEST(HTMLRender, AnchorHitAndMissBesideIt) {
    TSurface s;
    const QString text = QStringLiteral("<A HREF=\"u\" TITLE=\"t\">link</A> after");
    const int gh = s.GH(), linkEnd = 1 + s.Width(QStringLiteral("link"));
    bool hit = false;
    // The point lies after "li", well inside the link and halfway down the line.
    THTMLRenderParams p = HitTest(s, text, 1 + s.Width(QStringLiteral("li")), gh / 2, hit);
    EXPECT_TRUE(hit);
    EXPECT_EQ(p.AnchorVal, QStringLiteral("u"));
    EXPECT_EQ(p.AnchorTitle, QStringLiteral("t"));
    EXPECT_EQ(p.MouseLink, 1);
    EXPECT_EQ(p.HyperLinks, 1);
    // The rectangle spans exactly the anchor's text and the full line height, starting at the
    // one-pixel inset.
    EXPECT_EQ(p.HoverRect, (TRect{1, 0, linkEnd, gh}));

    p = HitTest(s, text, linkEnd + s.Width(QStringLiteral(" af")), gh / 2, hit);
    EXPECT_FALSE(hit);
    EXPECT_EQ(p.MouseLink, -1);
    p = HitTest(s, text, 3, gh + 5, hit);  // below the line
    EXPECT_FALSE(hit);
}

// Whether some row of [x0, x1) on the line is dark over its whole width: an underline.
bool Underlined(const TSurface& s, int x0, int x1, int gh) {
    // Two extra rows are searched because an underline may lie just below the text height. An
    // empty column range returns true at once, so x1 must be greater than x0.
    for (int y = 0; y < gh + 2; ++y) {
        bool all = true;
        for (int x = x0; x < x1 && all; ++x) all = !IsWhite(s.Pixel(x, y));
        if (all) return true;
    }
    return false;
}

TEST(HTMLRender, HoverStyleUnderlinesOnlyTheHoveredAnchor) {
    TSurface s;
    THTMLRenderParams p = Params();
    p.HoverStyle = true;
    // HoverLink counts anchors from 1, so 2 selects the second. Both anchors have the same text,
    // which makes the underline the one difference to look for.
    p.HoverLink = 2;
    Draw(s, QStringLiteral("<A HREF=\"a\">iii</A> <A HREF=\"b\">iii</A>"), p);
    const int w = s.Width(QStringLiteral("iii")), second = 1 + w + s.Width(QStringLiteral(" "));
    EXPECT_FALSE(Underlined(s, 1, 1 + w, s.GH()));
    EXPECT_TRUE(Underlined(s, second, second + w, s.GH()));
    EXPECT_EQ(p.HyperLinks, 2);

    // The same markup without HoverStyle is the counter-check: an anchor that is not hovered is
    // underlined by default.
    TSurface all;
    THTMLRenderParams q = Params();
    Draw(all, QStringLiteral("<A HREF=\"a\">iii</A> <A HREF=\"b\">iii</A>"), q);
    EXPECT_TRUE(Underlined(all, 1, 1 + w, all.GH()));
}

TEST(HTMLRender, HighlightUsesTheProcessColours) {
    TSurface s;
    SetHTMLHighlightColors(ui::clLime, ui::clRed);
    THTMLRenderParams p = Params();
    Draw(s, QStringLiteral("a<HI>www</HI>b"), p);
    // The colours are put back before the checks, so later tests see the system highlight again
    // whatever the checks find.
    SetHTMLHighlightColors(ui::clHighlight, ui::clHighlightText);
    const int x0 = 1 + s.Width(QStringLiteral("a")), x1 = x0 + s.Width(QStringLiteral("www"));
    EXPECT_GT(Count(s, x0, x1, 0, s.GH(), [](QRgb c) { return (c & 0xFFFFFF) == 0x00FF00; }), 0);
    EXPECT_EQ(Count(s, x1 + 1, kW, 0, kH, [](QRgb c) { return (c & 0xFFFFFF) == 0x00FF00; }), 0);
}

TEST(HTMLRender, MeasuringAndDrawingAgree) {
    const QString texts[] = {
        QStringLiteral("<B>bold</B> and <I>italic</I> and <U>under</U> <S>strike</S>"),
        QStringLiteral(
            "<FONT SIZE=\"5\" FACE=\"Courier New\">big</FONT> small<BR><P ALIGN=\"CENTER\">mid</P>x"),
        QStringLiteral("a<SUP>2</SUP> b<SUB>i</SUB> <SHAD>shadow</SHAD> <Z>hidden</Z>seen <E>error</E>"),
        QStringLiteral(
            "<UL><LI>one<LI>two</UL><IND x=\"50\">ind <A HREF=\"h\">a very long anchor text here</A>"),
    };
    for (const QString& t : texts) {
        TSurface s;
        // Measuring and drawing share one surface on purpose: a font or brush left changed by the
        // first pass would shift the second. The width of 150 forces some of the texts to wrap.
        const THTMLRenderParams m = Measure(s, t, TRect{0, 0, 150, 1000});
        THTMLRenderParams d = Params(TRect{0, 0, 150, 1000});
        Draw(s, t, d);
        EXPECT_EQ(d.XSize, m.XSize) << t.toStdString();
        EXPECT_EQ(d.YSize, m.YSize) << t.toStdString();
        // The canvas comes back as it was.
        EXPECT_EQ(s.C.Font.Height(), -11);
        EXPECT_EQ(s.C.Font.Style(), 0);
        EXPECT_EQ(s.C.Font.Color(), ui::clBlack);
        EXPECT_EQ(s.C.Font.Orientation(), 0);
        EXPECT_EQ(s.C.Brush.Style(), ui::bsSolid);
        EXPECT_EQ(s.C.Brush.Color(), ui::clWhite);
    }
    // Hidden runs are counted in StripVal but take no width.
    TSurface s;
    EXPECT_EQ(Measure(s, QStringLiteral("<Z>hidden</Z>x")).XSize, s.Width(QStringLiteral("x")));
}

TEST(HTMLRender, RotationFollowsTheFontOrientation) {
    TSurface flat, turned;
    THTMLRenderParams p = Params(), q = Params();
    // An angle of 0 keeps the same tag in both texts, so the only thing that can make the images
    // differ is the turn itself.
    Draw(flat, QStringLiteral("<R A=\"0\">www</R>"), p);
    Draw(turned, QStringLiteral("<R A=\"90\">www</R>"), q);
    EXPECT_FALSE(flat.Bitmap.Image() == turned.Bitmap.Image());
    EXPECT_EQ(turned.C.Font.Orientation(), 0);
}

TEST(HTMLRender, LayoutTagsMeasure) {
    TSurface s;
    const int gh = s.GH();
    const int a = s.Width(QStringLiteral("a")), b = s.Width(QStringLiteral("b"));
    // Heights follow from which tags end a line. In the nested list the first LI stays on the open
    // line, the second starts a new one and each closing UL ends one: two items and two closings
    // give four lines. IND sets the position counted from the line's start, so "a" does not add to
    // the 50.
    const struct {
        QString text;
        int x, y;
    } cases[] = {
        {QStringLiteral("<UL><LI>a</UL>"), 12 + a, 2 * gh},  // UL ends its line; LI indents 12 a level
        {QStringLiteral("<UL><UL><LI>a<LI>b</UL></UL>"), 24 + std::max(a, b), 4 * gh},
        {QStringLiteral("a<IND x=\"50\">b"), 50 + b, gh},
        {QStringLiteral("a<IND x=\"-5\">b"), a + b, gh},  // only a larger width moves on
        {QStringLiteral("a<SUP>b</SUP>"), a + b, gh + gh / 4},
        {QStringLiteral("a<SUB>b</SUB><BR>a"), a + b, gh + gh / 4 + gh},
        {QStringLiteral("a<HR>b"), a, 2 * gh},
        {QStringLiteral("a<P>b</P>a"), a + b, 2 * gh},
        {QStringLiteral("<Q tag>a<x"), a, gh},      // unknown tags are consumed
        {QStringLiteral("<unknown>a"), a, 2 * gh},  // any "<U" other than "<U>" opens a list
        {QStringLiteral("a<B"), a, gh},             // a tag without ">" drops the rest
        {QStringLiteral("a<#b>"), a + s.Width(QStringLiteral("#b")), gh},
    };
    for (const auto& c : cases) {
        const THTMLRenderParams p = Measure(s, c.text);
        EXPECT_EQ(p.XSize, c.x) << c.text.toStdString();
        EXPECT_EQ(p.YSize, c.y) << c.text.toStdString();
    }
    // With line breaks not kept, "a" and "b" share one line. Switching the setting on must split
    // them and keep the carriage return in StripVal.
    SetHTMLKeepLineBreak(false);
    EXPECT_EQ(Measure(s, QStringLiteral("a\r\nb")).YSize, gh);
    SetHTMLKeepLineBreak(true);
    const THTMLRenderParams broken = Measure(s, QStringLiteral("a\r\nb"));
    EXPECT_EQ(broken.YSize, 2 * gh);
    EXPECT_TRUE(broken.StripVal.contains(QLatin1Char('\r')));
}

TEST(HTMLRender, AlignmentMovesTheLineForHitTesting) {
    TSurface s;
    const int w = s.Width(QStringLiteral("x")), gh = s.GH();
    bool hit = false;
    const QString right = QStringLiteral("<P ALIGN=\"RIGHT\"><A HREF=\"u\">x</A>");
    // Half a glyph in from the right edge lies inside "x" only if the hit test uses the aligned
    // position. The point that would hit an unaligned "x" must then miss.
    HitTest(s, right, kW - w / 2 - 1, gh / 2, hit);
    EXPECT_TRUE(hit);
    HitTest(s, right, 1 + w / 2, gh / 2, hit);
    EXPECT_FALSE(hit);
    const QString indented = QStringLiteral("<P INDENT=\"40\"><A HREF=\"u\">x</A>");
    // The target is the one-pixel inset plus the indent of 40, then half the glyph.
    HitTest(s, indented, 41 + w / 2, gh / 2, hit);
    EXPECT_TRUE(hit);
}

TEST(HTMLRender, ColourTagsOnTheSurface) {
    // The surface is returned through a pointer because its canvas reference must keep pointing
    // into the same object. The setup callback runs before rendering, so it can change any
    // parameter.
    auto draw = [](const QString& text, auto setup) {
        auto s = std::make_unique<TSurface>();
        s->C.Font.SetHeight(-30);
        THTMLRenderParams p = Params(TRect{0, 0, 200, 100});
        setup(p);
        RenderHTMLText(s->C, text, p);
        return s;
    };
    auto none = [](THTMLRenderParams&) {};
    const QString block = QStringLiteral("\u2588");
    // Selected leaves the canvas colours alone.
    auto selected = draw(QStringLiteral("<FONT COLOR=\"clRed\">") + block + QStringLiteral("</FONT>"),
                         [](THTMLRenderParams& p) { p.Selected = true; });
    EXPECT_EQ(Count(*selected, 0, kW, 0, kH, Reddish), 0);
    // Blinking text in its hidden phase takes the background colour.
    auto blink = draw(QStringLiteral("<BLINK>") + block + QStringLiteral("</BLINK>"),
                      [](THTMLRenderParams& p) { p.BlinkOn = false; });
    EXPECT_EQ(Count(*blink, 0, kW, 0, kH, [](QRgb c) { return !IsWhite(c); }), 0);
    // P BGCOLOR fills the band across the layout rectangle; BODY BGCOLOR the whole rectangle.
    auto para = draw(QStringLiteral("<P BGCOLOR=\"clYellow\">x</P>"), none);
    // x = 198 is far right of the "x" but still inside the 200-wide rectangle, so only a full band
    // can colour it. x = 205 lies outside and must stay white.
    EXPECT_EQ(para->Pixel(198, 2) & 0xFFFFFF, 0xFFFF00u);
    EXPECT_TRUE(IsWhite(para->Pixel(205, 2)));
    auto body = draw(QStringLiteral("x<BODY BGCOLOR=\"#00FF00\">"), none);
    // BODY comes after the text, yet its colour must reach the bottom of the rectangle, far below
    // the single line.
    EXPECT_EQ(body->Pixel(150, 90) & 0xFFFFFF, 0x00FF00u);
    EXPECT_TRUE(IsWhite(body->Pixel(250, 90)));
    // Shadows in their colour and offset; the error mark as a red zigzag under the run.
    auto shadow =
        draw(QStringLiteral("<SHAD>") + block + QStringLiteral("</SHAD>"), [](THTMLRenderParams& p) {
            p.ShadowColor = ui::clRed;
            p.ShadowOffset = 3;
        });
    EXPECT_GT(Count(*shadow, 0, kW, 0, kH, Reddish), 0);
    auto error = draw(QStringLiteral("<E>xx</E>"), none);
    const int gh = error->GH();
    // Only a narrow strip around the text's bottom is searched, since that is where the mark
    // belongs. The plain "xx" below proves that the red comes from the tag.
    EXPECT_GT(Count(*error, 0, 200, gh - 2, gh + 2, [](QRgb c) { return (c & 0xFFFFFF) == 0xFF0000; }), 4);
    auto plain = draw(QStringLiteral("xx"), none);
    EXPECT_EQ(Count(*plain, 0, kW, 0, kH, [](QRgb c) { return (c & 0xFFFFFF) == 0xFF0000; }), 0);
    // HR: a black line across the line rectangle below the text.
    auto rule = draw(QStringLiteral("<HR>"), none);
    // The line runs from the one-pixel inset to the right edge of a 200-wide rectangle, so a rule
    // one pixel thick has 199 black pixels.
    EXPECT_EQ(Count(*rule, 0, kW, 0, kH, [](QRgb c) { return (c & 0xFFFFFF) == 0; }), 199);
}

TEST(HTMLRender, FocusedAnchorGivesItsHrefAndAFocusFrame) {
    TSurface focused, plain;
    const QString text = QStringLiteral("<A HREF=\"f\">x</A> <A HREF=\"g\">y</A>");
    THTMLRenderParams p = Params(), q = Params();
    // FocusLink counts from 0, unlike HoverLink and MouseLink: the value 1 means the second
    // anchor, whose HREF is "g".
    p.FocusLink = 1;
    Draw(focused, text, p);
    Draw(plain, text, q);
    EXPECT_EQ(p.FocusAnchor, QStringLiteral("g"));
    EXPECT_EQ(q.FocusAnchor, QString());
    const int yLeft = 1 + focused.Width(QStringLiteral("x "));
    // The frame differs from the plain drawing only around the second anchor.
    int differing = 0, outside = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            if (focused.Pixel(x, y) != plain.Pixel(x, y)) {
                ++differing;
                // Differences are tolerated from one pixel left of the second anchor to the column
                // just past it, which is the room the focus frame needs.
                outside += x < yLeft - 1 || x > yLeft + focused.Width(QStringLiteral("y")) ? 1 : 0;
            }
    EXPECT_GT(differing, 4);
    EXPECT_EQ(outside, 0);
}

TEST(HTMLRender, RightToLeftNeedsTheLocaleAndTheMode) {
    // The scope restores the facts when the test ends, so the right-to-left locale set below does
    // not leak into other tests.
    TFactsScope scope;
    auto inkLeft = [](int mode) {
        TSurface s;
        THTMLRenderParams p = Params(TRect{0, 0, 200, 40});
        p.BiDiMode = mode;
        RenderHTMLText(s.C, QStringLiteral("xx"), p);
        // Columns are scanned from the left, so the first one with ink is the text's left edge; -1
        // means a blank surface.
        for (int x = 0; x < kW; ++x)
            if (Count(s, x, x + 1, 0, kH, [](QRgb c) { return !IsWhite(c); }) > 0) return x;
        return -1;
    };
    EXPECT_LT(inkLeft(1), 20);  // without the locale's support the mode changes nothing
    ui::PlatformFacts().RightToLeftLocale = true;
    EXPECT_GT(inkLeft(1), 150);  // right-aligned reading from the right edge
    EXPECT_LT(inkLeft(0), 20);
}

// ---- pictures and form controls ---------------------------------------------------------------

QImage Filled(int w, int h, QRgb c) {
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(c);
    return img;
}

QByteArray Png(const QImage& image) {
    return imagebytes::Encode(image, "PNG");
}

// A container item of that name holding those bytes.
void AddPicture(TPictureContainer& container, const QString& name, const QByteArray& bytes) {
    // The name is what an IMG SRC looks up. Bytes that are no picture are accepted here as well,
    // which lets a test add a broken entry.
    TPictureItem* item = container.Items().Add();
    item->Name = name;
    rtl::TMemoryStream stream = imagebytes::StreamOf(bytes);
    item->Picture().LoadFromStream(&stream);
}

// The smallest rectangle holding every pixel that satisfies test; empty when none does.
template <class F>
TRect Bounds(const TSurface& s, F test) {
    // The start value is inside out, so the first matching pixel sets all four sides. Right and
    // bottom are one past the last pixel, so a single match at (5, 5) gives {5, 5, 6, 6}. If
    // nothing matched, Left is still the larger and an empty rectangle is returned.
    TRect b{kW, kH, 0, 0};
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            if (test(s.Pixel(x, y)))
                b = TRect{std::min(b.Left, x), std::min(b.Top, y), std::max(b.Right, x + 1),
                          std::max(b.Bottom, y + 1)};
    return b.Left < b.Right ? b : TRect{};
}
// An exact comparison is right for filled pictures and bands, which have no blended edges. Text
// needs the looser Reddish.
bool PureRed(QRgb c) {
    return (c & 0xFFFFFF) == 0xFF0000;
}
bool PureBlue(QRgb c) {
    return (c & 0xFFFFFF) == 0x0000FF;
}

TEST(HTMLRenderObjects, ImageListPicturesTakeTheListSize) {
    TSurface s;
    ui::TImageList list(16, 16);
    list.Add(Filled(16, 16, qRgb(255, 0, 0)));
    list.Add(Filled(16, 16, qRgb(0, 128, 0)));
    THTMLRenderParams p = Params();
    p.Images = &list;
    const int a = s.Width(QStringLiteral("a"));
    Draw(s, QStringLiteral("a<IMG SRC=\"IDX:1\">"), p);
    EXPECT_EQ(p.XSize, a + 16);
    EXPECT_EQ(p.YSize, std::max(16, s.GH()));
    // IDX counts from 0, so IDX:1 is the green picture. The point is its centre, after the inset
    // and the width of "a".
    EXPECT_EQ(s.Pixel(1 + a + 8, 8) & 0xFFFFFF, 0x008000u);

    // Printing stretches the picture by the resolution factor; the line keeps the list size.
    TSurface printed;
    THTMLRenderParams q = Params();
    q.Images = &list;
    q.Print = true;
    q.ResFactor = 2.0;
    Draw(printed, QStringLiteral("<IMG SRC=\"IDX:0\">"), q);
    EXPECT_EQ(q.XSize, 16);
    // At a factor of 2 the picture covers 32 pixels from the inset, so x = 31 is red only if it
    // was stretched. The reported width stays 16.
    EXPECT_EQ(printed.Pixel(1 + 30, 30) & 0xFFFFFF, 0xFF0000u);

    // Outside the list, not a number, or no list at all: no space.
    for (const char* src : {"IDX:2", "IDX:-1", "IDX:x", "IDX:"}) {
        THTMLRenderParams r = Params();
        r.Images = &list;
        r.CheckHeight = true;
        RenderHTMLText(s.C, QStringLiteral("<IMG SRC=\"%1\">").arg(QLatin1String(src)), r);
        EXPECT_EQ(r.XSize, 0) << src;
    }
    EXPECT_EQ(Measure(s, QStringLiteral("<IMG SRC=\"IDX:0\">")).XSize, 0);
}

TEST(HTMLRenderObjects, ContainerPicturesScaleByWidthOrHeight) {
    TPictureContainer container(nullptr);
    // The picture is 4:3, so one given side yields the other: WIDTH 32 gives 32 * 48 / 64 = 24,
    // and HEIGHT 24 gives 32. With both sides given the proportion is dropped, as in the 10 × 70
    // case.
    AddPicture(container, QStringLiteral("Logo"), Png(Filled(64, 48, qRgb(255, 0, 0))));
    AddPicture(container, QStringLiteral("broken"), QByteArray("not an image at all"));
    AddPicture(container, QStringLiteral("7"), Png(Filled(20, 10, qRgb(255, 0, 0))));
    AddPicture(container, QStringLiteral("C:logo"), Png(Filled(20, 10, qRgb(255, 0, 0))));
    const struct {
        const char* tag;
        int w, h;
    } cases[] = {
        {"<IMG SRC=\"logo\" WIDTH=\"32\">", 32, 24},
        {"<IMG SRC=\"LOGO\" HEIGHT=\"24\">", 32, 24},
        {"<IMG SRC=\"logo\">", 64, 48},
        {"<IMG SRC=\"logo\" WIDTH=\"10\" HEIGHT=\"70\">", 10, 70},
        {"<IMG SRC=\"broken\" WIDTH=\"10\">", 0, 0},
        {"<IMG SRC=\"nothere\">", 0, 0},
        {"<IMG SRC=\"IDX:7\">", 20, 10},  // no image list: what is left is a container name
        {"<IMG SRC=\"C:logo\">", 0, 0},   // ":" without "://" is neither store's
        {"<IMG SRC=\"logo\" WIDTH=\"99999999\">", kHTMLMaxExtent, kHTMLMaxExtent * 48 / 64},
    };
    for (const auto& c : cases) {
        TSurface s;
        THTMLRenderParams p = Params();
        p.PictureContainer = &container;
        Draw(s, QString::fromLatin1(c.tag), p);
        EXPECT_EQ(p.XSize, c.w) << c.tag;
        // Pixels are compared only for pictures narrower than the surface. A wider one is checked
        // by its reported width alone, and a width of 0 must leave no red at all.
        if (c.w > 0 && c.w < kW) {
            EXPECT_EQ(Bounds(s, PureRed), (TRect{1, 0, 1 + c.w, std::min(c.h, kH)})) << c.tag;
        } else if (c.w == 0) {
            EXPECT_EQ(Bounds(s, PureRed), TRect{}) << c.tag;
        }
    }
    // Without a container nothing is found.
    TSurface s;
    EXPECT_EQ(Measure(s, QStringLiteral("<IMG SRC=\"logo\">")).XSize, 0);
}

TEST(HTMLRenderObjects, AddressesLoadIntoTheCacheOnce) {
    THTMLPictureCache cache;
    TSurface s;
    THTMLRenderParams p = Params();
    p.ImageCache = &cache;
    // One address is used at two sizes. The cache must hold a single entry for both, so scaling
    // belongs to the drawing and not to the stored picture.
    Draw(s, QStringLiteral("<IMG SRC=\"RES://LOGO\" WIDTH=\"12\"><IMG SRC=\"RES://LOGO\">"), p);
    // The test resources' LOGO is a blue picture of 6 × 3 pixels.
    EXPECT_EQ(p.XSize, 12 + 6);
    // The first picture is doubled to 12 × 6 and the second keeps 6 × 3 beside it, which together
    // make a box of 18 × 6.
    EXPECT_EQ(Bounds(s, PureBlue), (TRect{1, 0, 1 + 18, 6}));
    ASSERT_EQ(cache.Count(), 1);
    EXPECT_EQ(cache.Items(0)->ID, QStringLiteral("RES://LOGO"));
    EXPECT_FALSE(cache.Items(0)->Asynch);
    // An address that loads nothing is kept in the cache, empty, and takes no space.
    THTMLRenderParams q = Params();
    q.ImageCache = &cache;
    q.CheckHeight = true;
    RenderHTMLText(s.C, QStringLiteral("<IMG SRC=\"http://example.com/x.png\">"), q);
    EXPECT_EQ(q.XSize, 0);
    // The failed address still gets an entry, which is no longer busy, so it takes a place after
    // LOGO in the cache.
    ASSERT_EQ(cache.Count(), 2);
    EXPECT_EQ(cache.Items(1)->URL, QStringLiteral("http://example.com/x.png"));
    EXPECT_FALSE(cache.Items(1)->Busy());
}

TEST(HTMLRenderObjects, BodyBackgroundTilesTheRectangle) {
    THTMLPictureCache cache;
    TSurface s;
    // The rectangle measures 20 × 10, and 6 × 3 tiles fit neither side evenly, so the last column
    // and row have to be cut at its edge.
    THTMLRenderParams p = Params(TRect{10, 10, 30, 20});
    p.ImageCache = &cache;
    Draw(s, QStringLiteral("<BODY BACKGROUND=\"res://logo\">"), p);
    EXPECT_EQ(Count(s, 10, 30, 10, 20, PureBlue), 200);
    // The same 200 on the whole surface means that no tile ran over the rectangle.
    EXPECT_EQ(Count(s, 0, kW, 0, kH, PureBlue), 200);
}

TEST(HTMLRenderObjects, AHoveredPictureInsideAnAnchorDrawsItsAlt) {
    TPictureContainer container(nullptr);
    const struct {
        const char* name;
        QRgb colour;
    } pictures[] = {
        {"off", qRgb(0, 0, 255)}, {"on", qRgb(255, 0, 0)}, {"x", qRgb(0, 255, 0)}, {"y", qRgb(0, 0, 0)}};
    for (const auto& pic : pictures)
        AddPicture(container, QString::fromLatin1(pic.name), Png(Filled(20, 20, pic.colour)));
    const QString text =
        QStringLiteral("<A HREF=\"u\"><IMG SRC=\"off\" ALT=\"on\"></A><IMG SRC=\"x\" ALT=\"y\">");
    // The pictures cover x from 1 to 20 and from 21 to 40, so 10 points at the first and 31 at the
    // second. Only the first sits in an anchor, so only it may swap to its ALT picture; the second
    // stays green even under the pointer.
    for (const auto& [x, first] : {std::pair{10, qRgb(255, 0, 0)}, std::pair{31, qRgb(0, 0, 255)}}) {
        TSurface s;
        THTMLRenderParams p = Params();
        p.PictureContainer = &container;
        p.XPos = x;
        p.YPos = 10;
        // Drawing reports the hit on the anchor as well, although CheckHotSpot is not set here.
        EXPECT_EQ(Draw(s, text, p), x == 10);
        EXPECT_EQ(s.Pixel(5, 5) & 0xFFFFFF, first & 0xFFFFFF) << x;
        EXPECT_EQ(s.Pixel(25, 5) & 0xFFFFFF, 0x00FF00u) << x;
    }
}

TEST(HTMLRenderObjects, PictureInsideAnAnchorHitsAndOutsideNot) {
    ui::TImageList list(16, 16);
    list.Add(Filled(16, 16, qRgb(0, 0, 255)));
    for (const bool inAnchor : {true, false}) {
        TSurface s;
        THTMLRenderParams p = Params();
        p.Images = &list;
        p.CheckHotSpot = true;
        p.XPos = 1 + 8;
        p.YPos = 8;
        const QString img = QStringLiteral("<IMG SRC=\"IDX:0\">");
        const bool hit = RenderHTMLText(
            s.C, inAnchor ? QStringLiteral("<A HREF=\"u\">") + img + QStringLiteral("</A>") : img, p);
        EXPECT_EQ(hit, inAnchor);
        EXPECT_EQ(p.AnchorVal, inAnchor ? QStringLiteral("u") : QString());
    }
}

TEST(HTMLRenderObjects, CheckBoxLocatedByIDGivesItsRectangle) {
    TSurface s;
    const QString text = QStringLiteral("<CONTROL TYPE=\"CHECK\" ID=\"c1\" VALUE=\"TRUE\">");
    EXPECT_EQ(Measure(s, text).YSize, 16);
    THTMLRenderParams p = Params();
    p.CheckHotSpot = true;
    p.ControlID = QStringLiteral("c1");
    // The pointer is placed far from the box, so the only way to succeed is to find the control by
    // its ID.
    p.XPos = p.YPos = 200;
    EXPECT_TRUE(RenderHTMLText(s.C, text, p));
    EXPECT_EQ(p.AnchorVal, QStringLiteral("ctrl"));
    // The box is 16 pixels square and starts at the one-pixel inset.
    EXPECT_EQ(p.ControlRect, (TRect{1, 0, 17, 16}));
    EXPECT_EQ(p.ControlValue, QStringLiteral("TRUE"));
    EXPECT_EQ(p.ControlType, QStringLiteral("CHECK"));
    // A point on the box hits it too; an ID-less control is never "located" by an empty ID.
    bool hit = false;
    // No ID is passed in this time; the ID in the result has been filled in from the control under
    // the point.
    THTMLRenderParams q = HitTest(s, text, 8, 8, hit);
    EXPECT_TRUE(hit);
    EXPECT_EQ(q.ControlID, QStringLiteral("c1"));
    HitTest(s, QStringLiteral("<CONTROL TYPE=\"CHECK\" VALUE=\"TRUE\">"), 200, 100, hit);
    EXPECT_FALSE(hit);
}

// The theme painter's calls in a recording canvas's log, as "<class> <part> <state> <rect>".
QStringList ThemedCalls(const ui::TRecordingCanvas& rec) {
    QStringList calls;
    // The trailing space keeps calls with a longer name out. Removing the prefix lets the tests
    // compare from the class name on.
    const QString head = QStringLiteral("DrawThemeBackground ");
    for (const QString& line : rec.Calls())
        if (line.startsWith(head)) calls << line.mid(head.size());
    return calls;
}

TEST(HTMLRenderObjects, ControlsAskTheThemePainterForTheirStates) {
    TFactsScope scope;
    ui::PlatformFacts().ThemesActive = true;
    // Themes are switched on in the facts before the library is bound, and the scope above takes
    // the facts back afterwards.
    BindThemeLibrary();
    const QString button = QStringLiteral("<CONTROL TYPE=\"BUTTON\" ID=\"b\" VALUE=\"OK\" WIDTH=\"60\">");
    for (const auto& [pressed, state] : {std::pair{true, 3}, std::pair{false, 1}}) {
        ui::TRecordingCanvas rec(kW, kH);
        THTMLRenderParams p = Params();
        // Being pressed takes two settings: the flag and the ID of the control it applies to.
        // Without the flag the same button is asked for in state 1 instead of 3.
        p.ControlPressed = pressed;
        p.PressedControlID = QStringLiteral("b");
        RenderHTMLText(rec, button, p);
        const QStringList calls = ThemedCalls(rec);
        // An assertion is needed here because the next check reads the first element, which an
        // empty list does not have.
        ASSERT_EQ(calls.size(), 1) << rec.Calls().join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(calls[0].startsWith(QStringLiteral("button 1 %1 ").arg(state))) << calls[0].toStdString();
        EXPECT_EQ(p.XSize, 60);
        for (const QString& line : rec.Calls())
            EXPECT_FALSE(line.startsWith(QStringLiteral("DrawFrameControl")));
    }
    // The themed button really paints: the pressed button leaves ink in its box.
    TSurface drawn;
    THTMLRenderParams d = Params();
    d.ControlPressed = true;
    d.PressedControlID = QStringLiteral("b");
    Draw(drawn, button, d);
    // The count leaves out the outermost columns, so ink has to be found within the button and not
    // just at its edge.
    EXPECT_GT(Count(drawn, 3, 59, 0, 25, [](QRgb c) { return !IsWhite(c); }), 100);

    ui::TRecordingCanvas rec(kW, kH);
    THTMLRenderParams p = Params();
    RenderHTMLText(
        rec,
        QStringLiteral("<CONTROL TYPE=\"CHECK\" VALUE=\"true\"><CONTROL TYPE=\"RADIO\" VALUE=\"no\">"
                       "<CONTROL TYPE=\"COMBO\" VALUE=\"v\" WIDTH=\"50\">"),
        p);
    const QStringList calls = ThemedCalls(rec);
    // The three calls come in markup order: check box, radio button, combo box. VALUE "true" in
    // lower case still ticks the box and gives state 5, while "no" leaves the radio button in
    // state 1.
    ASSERT_EQ(calls.size(), 3);
    EXPECT_TRUE(calls[0].startsWith(QStringLiteral("button 3 5 "))) << calls[0].toStdString();
    EXPECT_TRUE(calls[1].startsWith(QStringLiteral("button 2 1 "))) << calls[1].toStdString();
    EXPECT_TRUE(calls[2].startsWith(QStringLiteral("combobox 1 1 "))) << calls[2].toStdString();

    // Without active themes the classic frame controls are drawn instead.
    ui::PlatformFacts().ThemesActive = false;
    ui::TRecordingCanvas classic(kW, kH);
    THTMLRenderParams c = Params();
    c.ControlPressed = true;
    c.PressedControlID = QStringLiteral("b");
    // The pointer is placed within the 60-pixel-wide button in addition to the pressed flag and
    // the ID.
    c.XPos = 20;
    c.YPos = 10;
    RenderHTMLText(classic, button, c);
    EXPECT_TRUE(ThemedCalls(classic).isEmpty());
    bool found = false;
    for (const QString& line : classic.Calls())
        if (line.startsWith(QStringLiteral("DrawFrameControl")))
            found = line.endsWith(
                QStringLiteral(" %1 %2").arg(ui::DFC_BUTTON).arg(ui::DFCS_BUTTONPUSH | ui::DFCS_PUSHED));
    EXPECT_TRUE(found) << classic.Calls().join(QLatin1Char('\n')).toStdString();
}

TEST(HTMLRenderObjects, PasswordShowsOneStarPerCharacter) {
    ui::TRecordingCanvas rec(kW, kH);
    THTMLRenderParams p = Params();
    RenderHTMLText(rec, QStringLiteral("<CONTROL TYPE=\"PASSWORD\" VALUE=\"abc\" WIDTH=\"80\">"), p);
    // Three characters must give three stars, and the check below makes sure that the plain value
    // reaches none of the canvas calls.
    EXPECT_TRUE(rec.Calls().join(QLatin1Char('\n')).contains(QStringLiteral(" ***")));
    EXPECT_FALSE(rec.Calls().join(QLatin1Char('\n')).contains(QStringLiteral("abc")));
    EXPECT_EQ(p.XSize, 80);
}

TEST(HTMLRenderObjects, ShellIconsMeasureTheSystemSizes) {
    TSurface s;
    EXPECT_EQ(Measure(s, QStringLiteral("<IMG SRC=\"SSYS:3\">")).XSize, 16);
    // SSYS takes the small system size and LSYS the large one. A file name works as well as a
    // number, and the file need not be opened to know the size.
    EXPECT_EQ(Measure(s, QStringLiteral("<IMG SRC=\"LSYS:readme.txt\">")).XSize, 32);
    ui::TSize size;
    // The size is handed back through the last argument, and it is 32 × 32 as for the large icon
    // above.
    DrawShellIcon(s.C, 0, 0, QStringLiteral("0"), true, false, false, 1.0, size);
    EXPECT_EQ(size, (ui::TSize{32, 32}));
}

TEST(HTMLRenderObjects, StretchDrawBitmapCopiesEveryPixel) {
    TSurface s;
    ui::TBitmap b(2, 2);
    b.Canvas().Brush.SetColor(ui::clRed);
    b.Canvas().FillRect(TRect{0, 0, 2, 2});
    b.Transparent = true;  // ignored: the copy is pixel for pixel
    // A 2 × 2 bitmap stretched over 20 × 10 pixels must give exactly 200 red ones, both inside the
    // target and on the whole surface. A skipped or spilled pixel would upset one of the two
    // counts.
    StretchDrawBitmap(s.C, TRect{10, 10, 30, 20}, b);
    EXPECT_EQ(Count(s, 10, 30, 10, 20, [](QRgb c) { return (c & 0xFFFFFF) == 0xFF0000; }), 200);
    EXPECT_EQ(Count(s, 0, kW, 0, kH, [](QRgb c) { return (c & 0xFFFFFF) == 0xFF0000; }), 200);
}

// ---- layout and colour rules pinned on the surface ---------------------------------------------

bool Dark(QRgb c) {
    // The limit of 60 per channel takes in black text with slight smoothing but rejects the red,
    // green and yellow fills used nearby.
    return qRed(c) < 60 && qGreen(c) < 60 && qBlue(c) < 60;
}

TEST(HTMLRenderPins, ParagraphAlignmentPlacesTheLine) {
    // The working rectangle starts one pixel in; the free width is shared by the alignment.
    const QString block = QStringLiteral("\u2588\u2588");
    auto inkLeft = [&](const QString& align) {
        TSurface s;
        THTMLRenderParams p = Params(TRect{0, 0, 200, kH});
        Draw(s, QStringLiteral("<P ALIGN=\"%1\">").arg(align) + block + QStringLiteral("</P>"), p);
        return Bounds(s, Dark).Left;
    };
    TSurface s;
    const int w = s.Width(block), left = inkLeft(QStringLiteral("LEFT"));
    // Of the 200 pixels one is the left inset, so 199 - w are free. RIGHT moves the text by all of
    // them and CENTER by half, rounded down.
    EXPECT_EQ(inkLeft(QStringLiteral("CENTER")), left + (199 - w) / 2);
    EXPECT_EQ(inkLeft(QStringLiteral("RIGHT")), left + 199 - w);
    EXPECT_EQ(inkLeft(QStringLiteral("center")), left + (199 - w) / 2);  // values upper-cased
}

// A subscript adds room below the line and leaves the line's other text where it was; the
// subscript itself sits a quarter of the text height lower.
TEST(HTMLRenderPins, ASubscriptHangsBelowTheLineItsTextStaysOn) {
    const QString block = QStringLiteral("\u2588");
    TSurface plain, sub;
    THTMLRenderParams p = Params(), q = Params();
    Draw(plain, block, p);
    Draw(sub, block + QStringLiteral("<SUB>") + block + QStringLiteral("</SUB>"), q);
    const int w = plain.Width(block), gh = plain.GH();
    // Rows are visited from top to bottom and each dark one overwrites the result, so the lowest
    // remains; -1 means the columns hold no ink.
    const auto bottomIn = [](const TSurface& s, int x0, int x1) {
        int bottom = -1;
        for (int y = 0; y < kH; ++y)
            for (int x = x0; x < x1; ++x)
                if (Dark(s.Pixel(x, y))) bottom = y;
        return bottom;
    };
    const int base = bottomIn(plain, 0, w);
    ASSERT_GE(base, 0);
    // The first block covers x from 1 to w, so stopping before w - 1 keeps the subscript's columns
    // out of this reading, and starting at w + 1 keeps the first block out of the next.
    EXPECT_EQ(bottomIn(sub, 0, w - 1), base);
    EXPECT_EQ(bottomIn(sub, w + 1, kW), base + gh / 4);
}

// A list item's text starts 12 pixels in a level: the bullet takes the first 12.
TEST(HTMLRenderPins, ListItemsIndentTwelvePixelsALevel) {
    // Red text on its own can be told from the bullet, so the left edge found is that of the item
    // and not of its mark.
    const QString red = QStringLiteral("<FONT COLOR=\"clRed\">\u2588</FONT>");
    const auto redLeft = [&](const QString& text) {
        TSurface s;
        THTMLRenderParams p = Params();
        Draw(s, text, p);
        return Bounds(s, Reddish).Left;
    };
    const int plain = redLeft(red);
    EXPECT_EQ(redLeft(QStringLiteral("<UL><LI>") + red + QStringLiteral("</UL>")), plain + 12);
    EXPECT_EQ(redLeft(QStringLiteral("<UL><UL><LI>") + red + QStringLiteral("</UL></UL>")), plain + 24);
}

// The rule of HR lies one pixel below the bottom of its line's text.
TEST(HTMLRenderPins, TheRuleLiesOnePixelBelowTheText) {
    TSurface s;
    THTMLRenderParams p = Params();
    Draw(s, QStringLiteral("<HR>"), p);
    // Nothing else is drawn in this test, so the bounds of the black pixels are the rule itself.
    const TRect rule = Bounds(s, [](QRgb c) { return (c & 0xFFFFFF) == 0; });
    ASSERT_FALSE(rule.IsEmpty());
    EXPECT_EQ(rule.Bottom - rule.Top, 1);
    EXPECT_EQ(rule.Top, s.GH() + 1);
}

// The error mark's zigzag has a fixed phase: at an x that is a multiple of 4 it is at its low
// point (one below the text's bottom), at the other even x at its high point.
TEST(HTMLRenderPins, TheZigzagIsLowAtEveryFourthPixel) {
    // Four starting positions cover every remainder of x modulo 4. The vertices must stay at the
    // same absolute x in all of them, which fails if the pattern starts afresh with each run.
    for (const int left : {0, 1, 2, 3}) {
        SCOPED_TRACE(left);
        TSurface s;
        THTMLRenderParams p = Params(TRect{left, 0, kW, kH});
        Draw(s, QStringLiteral("<E>xxxx</E>"), p);
        const auto red = [](QRgb c) { return (c & 0xFFFFFF) == 0xFF0000; };
        const TRect mark = Bounds(s, red);
        // The vertex checks derive the low row as Top + 2, so they mean something only if the mark
        // is exactly three rows high.
        ASSERT_EQ(mark.Bottom - mark.Top, 3);
        int vertices = 0;
        // The last column is left out because the line ends there, and odd x are skipped because
        // they lie between two vertices.
        for (int x = mark.Left; x < mark.Right - 1; ++x) {
            if (x % 2 != 0) continue;
            const int low = mark.Top + 2, high = mark.Top;
            EXPECT_TRUE(red(s.Pixel(x, x % 4 == 0 ? low : high))) << x;
            EXPECT_FALSE(red(s.Pixel(x, x % 4 == 0 ? high : low))) << x;
            ++vertices;
        }
        // Without a minimum number of vertices a very short mark could pass having checked next to
        // nothing.
        EXPECT_GT(vertices, 4);
    }
}

TEST(HTMLRenderPins, PictureAlignmentRaisesTheTextOfItsLine) {
    ui::TImageList list(40, 40);
    list.Add(Filled(40, 40, qRgb(0, 128, 0)));
    auto textBounds = [&](const char* align) {
        TSurface s;
        THTMLRenderParams p = Params();
        p.Images = &list;
        Draw(s, QStringLiteral("<IMG SRC=\"IDX:0\"%1>\u2588").arg(QLatin1String(align)), p);
        // The picture sets the line height to 40 whatever its alignment, so the text bottoms can
        // be compared directly.
        EXPECT_EQ(p.YSize, 40) << align;
        return Bounds(s, Dark);
    };
    TSurface s;
    const int gh = s.GH();
    const TRect bottom = textBounds(""), top = textBounds(" ALIGN=\"TOP\""),
                middle = textBounds(" ALIGN=\"MIDDLE\"");
    ASSERT_FALSE(bottom.IsEmpty());
    EXPECT_GT(bottom.Bottom, 40 - 3);
    // TOP raises the text by line height - height of "gh", MIDDLE by half of it.
    EXPECT_EQ(top.Bottom, bottom.Bottom - (40 - gh));
    EXPECT_EQ(middle.Bottom, bottom.Bottom - (40 - gh) / 2);
}

TEST(HTMLRenderPins, EveryFontSizeStepHasItsPoints) {
    TSurface s;
    // Twelve letters add up small differences in glyph width, so that even one point of font size
    // shows in the total.
    const QString text = QStringLiteral("ghwmghwmghwm");
    for (const auto& [size, points] :
         {std::pair{1, 8}, std::pair{2, 10}, std::pair{3, 12}, std::pair{4, 14}, std::pair{5, 16}}) {
        const THTMLRenderParams p =
            Measure(s, QStringLiteral("<FONT SIZE=\"%1\">").arg(size) + text + QStringLiteral("</FONT>"),
                    TRect{0, 0, 2000, 2000});
        TSurface sized;
        sized.C.Font.SetSize(points);
        EXPECT_EQ(p.XSize, sized.Width(text)) << size;
        // One point more or less is a different width: the steps are told apart.
        sized.C.Font.SetSize(points + 1);
        EXPECT_NE(p.XSize, sized.Width(text)) << size;
    }
}

TEST(HTMLRenderPins, AnAnchorWrappedOntoTheNextLineHoversThere) {
    TSurface s;
    const int gh = s.GH();
    const QString first = QStringLiteral("aaaa "), second = QStringLiteral("bbbb");
    // Narrow enough that the anchor's second word starts the second line.
    const TRect r{0, 0, 1 + s.Width(first) + s.Width(QStringLiteral("bb")), kH};
    THTMLRenderParams p = Params(r);
    p.CheckHotSpot = true;
    p.XPos = 1 + s.Width(QStringLiteral("bb"));
    // One and a half lines down is the middle of the second line, where only the wrapped part of
    // the anchor stands.
    p.YPos = gh + gh / 2;
    EXPECT_TRUE(
        RenderHTMLText(s.C, QStringLiteral("<A HREF=\"u\">") + first + second + QStringLiteral("</A>"), p));
    EXPECT_EQ(p.YSize, 2 * gh);
    // The anchor is drawn as two pieces but is still one link, so the number stays 1 on the second
    // line.
    EXPECT_EQ(p.MouseLink, 1);
    EXPECT_EQ(p.AnchorVal, QStringLiteral("u"));
    // The rectangle of the line the anchor ends on, from that line's left.
    EXPECT_EQ(p.HoverRect, (TRect{1, gh, 1 + s.Width(second), 2 * gh}));
}

TEST(HTMLRenderPins, ClosingAHoveredAnchorGivesBackTheBrush) {
    TSurface s;
    THTMLRenderParams p = Params();
    p.HoverColor = ui::clYellow;
    // The hovered link is named directly, so no pointer position is needed to bring out the
    // colour.
    p.HoverLink = 1;
    Draw(s, QStringLiteral("<A HREF=\"a\">www</A>www"), p);
    auto yellow = [](QRgb c) { return (c & 0xFFFFFF) == 0xFFFF00; };
    const int end = 1 + s.Width(QStringLiteral("www")), gh = s.GH();
    EXPECT_GT(Count(s, 1, end, 0, gh, yellow), 0);
    // The second "www" has no tag of its own; yellow behind it would mean that the brush was not
    // restored at the closing tag.
    EXPECT_EQ(Count(s, end, kW, 0, kH, yellow), 0);
}

TEST(HTMLRenderPins, BodyColourIsWhatClosingFontReturnsTo) {
    // The paragraph band is red; </FONT> takes the brush from the FONT/BODY slot, which BODY
    // filled with yellow, so the text after it stands on yellow.
    TSurface s;
    THTMLRenderParams p = Params(TRect{0, 0, 200, kH});
    Draw(s, QStringLiteral("<BODY BGCOLOR=\"clYellow\"><P BGCOLOR=\"clRed\"></FONT>www"), p);
    auto yellow = [](QRgb c) { return (c & 0xFFFFFF) == 0xFFFF00; };
    const int gh = s.GH();
    EXPECT_GT(Count(s, 1, 1 + s.Width(QStringLiteral("www")), 0, gh, yellow), 0);
    // Right of the text the band keeps its red, so the closing tag changes the brush for what
    // follows and does not repaint what is already there.
    EXPECT_GT(Count(s, 150, 200, 0, gh, PureRed), 0);
    EXPECT_GT(Count(s, 0, 200, gh + 2, kH, yellow), 0);
}

TEST(HTMLRenderPins, PicturesFollowTheCanvasResolution) {
    ui::TImageList list(16, 16);
    list.Add(Filled(16, 16, qRgb(255, 0, 0)));
    auto measure = [&](int dpi, int mapMode) {
        QImage page(200, 100, QImage::Format_RGB32);
        // QImage stores its resolution in dots per metre, so dpi is divided by 0.0254 and rounded:
        // 96 dpi gives 3779.5, stored as 3780.
        page.setDotsPerMeterX(static_cast<int>(dpi / 0.0254 + 0.5));
        page.setDotsPerMeterY(static_cast<int>(dpi / 0.0254 + 0.5));
        ui::TPainterCanvas canvas(&page);
        canvas.SetMapMode(mapMode);
        THTMLRenderParams p = Params(TRect{0, 0, 200, 100});
        p.Images = &list;
        p.CheckHeight = true;
        RenderHTMLText(canvas, QStringLiteral("<IMG SRC=\"IDX:0\">"), p);
        return p.XSize;
    };
    EXPECT_EQ(measure(96, ui::MM_TEXT), 16);
    // Pictures count as 96 dpi, so the size grows with the canvas: 16 * 120 / 96 = 20, and at 192
    // dpi it doubles to 32.
    EXPECT_EQ(measure(120, ui::MM_TEXT), 20);
    EXPECT_EQ(measure(192, ui::MM_TEXT), 32);
    // A page drawn in screen units keeps the picture's own size.
    EXPECT_EQ(measure(600, ui::MM_SCREEN), 16);
}

}  // namespace
}  // namespace grid
