#include "harness.h"
#include "platform/ui/painter_bridge.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QPainter>

using namespace ui;

namespace {

// A white image with a canvas on it; pixels are read back as TColor.
struct Surface {
    explicit Surface(int w = 20, int h = 20) : Image(w, h, QImage::Format_RGB32), Canvas(&Image) {
        Image.fill(Qt::white);
        Canvas.Brush.SetColor(clWhite);
    }
    TColor At(int x, int y) const { return FromQRgb(Image.pixel(x, y)); }
    // The set of pixels that differ from white, as "x,y" in row order.
    std::vector<std::pair<int, int>> Painted() const {
        std::vector<std::pair<int, int>> out;
        for (int y = 0; y < Image.height(); ++y)
            for (int x = 0; x < Image.width(); ++x)
                if (At(x, y) != clWhite) out.push_back({x, y});
        return out;
    }
    // Bounding box of the non-white pixels (empty when none).
    TRect Box() const {
        TRect r{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
        for (auto [x, y] : Painted())
            r = {std::min(r.Left, x), std::min(r.Top, y), std::max(r.Right, x + 1),
                 std::max(r.Bottom, y + 1)};
        return Painted().empty() ? TRect{} : r;
    }
    QImage Image;
    TCanvas Canvas;
};

TEST(Canvas, RectangleOutlinesWithThePenAndFillsInsideLeavingRightAndBottomOut) {
    Surface s;
    s.Canvas.Pen.SetColor(clBlack);
    s.Canvas.Brush.SetColor(clRed);
    s.Canvas.Rectangle(2, 3, 7, 8);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            SCOPED_TRACE(testing::Message() << x << "," << y);
            const bool inside = x >= 2 && x <= 6 && y >= 3 && y <= 7;
            const bool edge = inside && (x == 2 || x == 6 || y == 3 || y == 7);
            EXPECT_EQ(s.At(x, y), edge ? clBlack : inside ? clRed : clWhite);
        }
}

TEST(Canvas, RectangleWithoutPenIsOnePixelSmaller) {
    Surface s;
    s.Canvas.Pen.SetStyle(psClear);
    s.Canvas.Brush.SetColor(clBlue);
    s.Canvas.Rectangle(2, 2, 6, 6);
    EXPECT_EQ(s.Box(), Rect(2, 2, 5, 5));
}

TEST(Canvas, FillRectAndFrameRectLeaveRightAndBottomOut) {
    Surface s;
    s.Canvas.Brush.SetColor(clGreen);
    s.Canvas.FillRect(Rect(1, 1, 4, 3));
    EXPECT_EQ(s.Box(), Rect(1, 1, 4, 3));
    EXPECT_EQ(s.Painted().size(), 6u);
    Surface f;
    f.Canvas.Brush.SetColor(clNavy);
    f.Canvas.FrameRect(Rect(5, 5, 9, 8));
    EXPECT_EQ(f.Box(), Rect(5, 5, 9, 8));
    EXPECT_EQ(f.At(6, 6), clWhite);
    EXPECT_EQ(f.At(8, 7), clNavy);
    // A clear brush fills nothing.
    Surface c;
    c.Canvas.Brush.SetStyle(bsClear);
    c.Canvas.FillRect(Rect(0, 0, 5, 5));
    EXPECT_TRUE(c.Painted().empty());
}

TEST(Canvas, LineToLeavesOutItsEndPoint) {
    struct Case {
        int x0, y0, x1, y1;
        std::vector<std::pair<int, int>> pixels;
    };
    const Case cases[] = {
        {1, 1, 5, 1, {{1, 1}, {2, 1}, {3, 1}, {4, 1}}},
        {3, 6, 3, 2, {{3, 3}, {3, 4}, {3, 5}, {3, 6}}},
        {0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}}},
        {4, 4, 4, 4, {}},
        {5, 2, 1, 2, {{2, 2}, {3, 2}, {4, 2}, {5, 2}}},
        {16, 7, 25, 7, {{16, 7}, {17, 7}, {18, 7}, {19, 7}}},
        {9, -4, 9, 2, {{9, 0}, {9, 1}}},
    };
    for (const Case& c : cases) {
        Surface s;
        s.Canvas.Pen.SetColor(clBlack);
        s.Canvas.MoveTo(c.x0, c.y0);
        s.Canvas.LineTo(c.x1, c.y1);
        EXPECT_EQ(s.Painted(), c.pixels);
        EXPECT_EQ(s.Canvas.PenPos(), (TPoint{c.x1, c.y1}));
    }
}

TEST(Canvas, LinesWithWildCoordinatesAreCutToTheSurface) {
    Surface s;
    s.Canvas.Pen.SetColor(clBlack);
    s.Canvas.MoveTo(-2000000000, 5);
    s.Canvas.LineTo(2000000000, 5);
    s.Canvas.Polygon({{-2000000000, 15}, {2000000000, 15}, {0, 2000000000}});
    for (int x = 0; x < 20; ++x) EXPECT_EQ(s.At(x, 5), clBlack) << x;
    EXPECT_EQ(s.At(10, 15), clBlack);
    EXPECT_EQ(s.At(10, 4), clWhite);
    Surface r;
    r.Canvas.Brush.SetColor(clBlack);
    r.Canvas.FillRect(Rect(-2000000000, -2000000000, 2000000000, 2000000000));
    r.Canvas.Rectangle(-2000000000, 3, 2000000000, 2000000000);
    EXPECT_EQ(r.Painted().size(), 400u);
    EXPECT_EQ(Rect(-2000000000, 0, 2000000000, 1).Width(), INT32_MAX);
}

TEST(Canvas, DottedPenFollowsTheGdiPattern) {
    Surface s(30, 3);
    s.Canvas.Pen.SetColor(clBlack);
    s.Canvas.Pen.SetStyle(psDot);
    s.Canvas.Brush.SetStyle(bsClear);
    s.Canvas.MoveTo(0, 1);
    s.Canvas.LineTo(12, 1);
    std::string row;
    for (int x = 0; x < 12; ++x) row += s.At(x, 1) == clBlack ? '#' : '.';
    EXPECT_EQ(row, "###...###...");
}

TEST(Canvas, XorDrawnTwiceRestoresThePixels) {
    Surface s;
    s.Canvas.Brush.SetColor(RGB(10, 200, 30));
    s.Canvas.FillRect(Rect(0, 0, 10, 20));
    const QImage before = s.Image.copy();
    s.Canvas.Pen.SetMode(pmXor);
    s.Canvas.Pen.SetColor(RGB(0xFF, 0x0F, 0x80));
    s.Canvas.Brush.SetStyle(bsClear);
    for (int pass = 0; pass < 2; ++pass) {
        s.Canvas.MoveTo(2, 1);
        s.Canvas.LineTo(17, 15);
        if (pass == 0) {
            EXPECT_EQ(s.At(2, 1), RGB(10 ^ 0xFF, 200 ^ 0x0F, 30 ^ 0x80));
        }
        s.Canvas.Rectangle(1, 1, 15, 12);
        s.Canvas.Ellipse(3, 3, 16, 14);
        s.Canvas.Polygon({{1, 18}, {9, 10}, {18, 18}});
        if (pass == 0) {
            EXPECT_NE(s.Image, before);
        }
    }
    EXPECT_EQ(s.Image, before);
    s.Canvas.Pen.SetMode(pmNot);
    s.Canvas.MoveTo(0, 0);
    s.Canvas.LineTo(3, 0);
    EXPECT_EQ(s.At(0, 0), RGB(255 - 10, 255 - 200, 255 - 30));
}

TEST(Canvas, ShapesStayInsideTheirRectangleAndFillTheirMiddle) {
    struct Case {
        const char* Name;
        std::function<void(TCanvas&)> Draw;
        TRect Box;
        TPoint Middle;
    };
    const Case cases[] = {
        {"Ellipse", [](TCanvas& c) { c.Ellipse(2, 3, 15, 12); }, Rect(2, 3, 15, 12), {8, 7}},
        {"RoundRect", [](TCanvas& c) { c.RoundRect(2, 3, 15, 12, 6, 6); }, Rect(2, 3, 15, 12), {8, 7}},
        {"Polygon",
         [](TCanvas& c) {
             c.Polygon({{2, 11}, {8, 3}, {14, 11}});
         },
         Rect(2, 3, 15, 12),
         {8, 9}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.Name);
        Surface s;
        s.Canvas.Pen.SetColor(clBlack);
        s.Canvas.Brush.SetColor(clRed);
        k.Draw(s.Canvas);
        EXPECT_EQ(s.Box(), k.Box);
        EXPECT_EQ(s.At(k.Middle.X, k.Middle.Y), clRed);
        EXPECT_EQ(s.At(k.Middle.X, k.Box.Top), clBlack);  // the outline crosses the top middle
    }
}

TEST(Canvas, EllipsesCoverExactlyTheirRectangle) {
    // Right and bottom excluded; flat, tall, round and small ellipses, and reversed corners.
    const TRect cases[] = {Rect(2, 3, 22, 13), Rect(1, 1, 39, 7), Rect(3, 2, 9, 30),  Rect(0, 0, 10, 10),
                           Rect(5, 5, 31, 17), Rect(4, 4, 8, 7),  Rect(2, 10, 38, 12)};
    for (const TRect& r : cases) {
        for (const bool reversed : {false, true}) {
            SCOPED_TRACE(testing::Message() << r.Left << "," << r.Top << "," << r.Right << "," << r.Bottom
                                            << (reversed ? " reversed" : ""));
            Surface s(40, 40);
            s.Canvas.Pen.SetColor(clBlack);
            s.Canvas.Brush.SetColor(clRed);
            if (reversed)
                s.Canvas.Ellipse(r.Right, r.Bottom, r.Left, r.Top);
            else
                s.Canvas.Ellipse(r.Left, r.Top, r.Right, r.Bottom);
            EXPECT_EQ(s.Box(), r);
        }
    }
    // A wider pen is centred on the outline: it covers the rectangle and reaches at most half its
    // width beyond it.
    Surface s(40, 40);
    s.Canvas.Pen.SetColor(clBlack);
    s.Canvas.Pen.SetWidth(3);
    s.Canvas.Ellipse(5, 5, 31, 17);
    const TRect box = s.Box();
    EXPECT_EQ(UnionRect(box, Rect(5, 5, 31, 17)), box);
    EXPECT_EQ(UnionRect(box, Rect(4, 4, 32, 18)), Rect(4, 4, 32, 18));
}

TEST(Canvas, TextOutPaintsItsBoxWithTheBrushAndMovesThePen) {
    Surface s(120, 40);
    s.Canvas.Font.SetColor(clBlack);
    s.Canvas.Brush.SetColor(clYellow);
    s.Canvas.TextOut(3, 4, "Hay");
    const TSize ext = s.Canvas.TextExtent("Hay");
    EXPECT_EQ(s.Box(), Bounds(3, 4, ext.cx, ext.cy));
    EXPECT_EQ(s.At(3, 4), clYellow);
    EXPECT_EQ(s.Canvas.PenPos(), (TPoint{3 + ext.cx, 4}));
    // A clear brush draws only the glyphs; TextRect clips to its rectangle.
    Surface t(120, 40);
    t.Canvas.Font.SetColor(clBlack);
    t.Canvas.Brush.SetStyle(bsClear);
    t.Canvas.TextRect(Rect(0, 0, 6, 40), 0, 0, "WWWW");
    EXPECT_FALSE(t.Painted().empty());
    EXPECT_LE(t.Box().Right, 6);
    EXPECT_EQ(t.At(0, 0), clWhite);
}

TEST(Canvas, FocusRectInvertsEveryOtherPixelAndUndoesItself) {
    Surface s;
    const QImage before = s.Image.copy();
    s.Canvas.DrawFocusRect(Rect(2, 2, 8, 6));
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            const bool frame = x >= 2 && x <= 7 && y >= 2 && y <= 5 && (x == 2 || x == 7 || y == 2 || y == 5);
            const bool dot = frame && (x + y) % 2 == 0;
            EXPECT_EQ(s.At(x, y), dot ? clBlack : clWhite) << x << "," << y;
        }
    s.Canvas.DrawFocusRect(Rect(2, 2, 8, 6));
    EXPECT_EQ(s.Image, before);
}

TEST(Canvas, ClipRegionsIntersectExcludeAndRestore) {
    Surface s;
    s.Canvas.Brush.SetColor(clBlack);
    const int saved = s.Canvas.SaveDC();
    s.Canvas.IntersectClipRect(Rect(2, 2, 10, 10));
    s.Canvas.ExcludeClipRect(Rect(4, 4, 6, 6));
    s.Canvas.FillRect(Rect(0, 0, 20, 20));
    EXPECT_EQ(s.Box(), Rect(2, 2, 10, 10));
    EXPECT_EQ(s.At(4, 4), clWhite);
    EXPECT_EQ(s.Painted().size(), 64u - 4u);
    EXPECT_TRUE(s.Canvas.RestoreDC(saved));
    s.Canvas.FillRect(Rect(15, 15, 16, 16));
    EXPECT_EQ(s.At(15, 15), clBlack);
    EXPECT_FALSE(s.Canvas.RestoreDC(-1));
    // The origin moves logical coordinates; the clip stays where it was on the surface.
    s.Canvas.MoveOrigin(5, 5);
    s.Canvas.SetPixel(0, 0, clRed);
    EXPECT_EQ(s.At(5, 5), clRed);
    EXPECT_EQ(s.Canvas.Pixel(0, 0), clRed);
    EXPECT_EQ(s.Canvas.Pixel(100, 0), clNone);
}

TEST(Canvas, SystemColoursAreFixed) {
    EXPECT_EQ(ColorToRGB(clBtnFace), RGB(0xF0, 0xF0, 0xF0));
    EXPECT_EQ(ColorToRGB(clHighlight), RGB(0x00, 0x78, 0xD7));
    EXPECT_EQ(ColorToRGB(clWindow), clWhite);
    EXPECT_EQ(ColorToRGB(clInfoBk), RGB(0xFF, 0xFF, 0xE1));
    EXPECT_EQ(ColorToRGB(clNone), clNone);
    EXPECT_EQ(ColorToRGB(RGB(1, 2, 3)), RGB(1, 2, 3));
    EXPECT_EQ(GetSysColor(200), clBlack);
    EXPECT_EQ(static_cast<std::uint32_t>(clBtnFace), 0xFF00000Fu);
}

TEST(Canvas, FontPointsAndPixelsConvertAt96Dpi) {
    TFont f;
    const std::pair<int, int> sizes[] = {{8, -11}, {9, -12}, {10, -13}, {12, -16}};
    for (auto [points, height] : sizes) {
        f.SetSize(points);
        EXPECT_EQ(f.Height(), height);
        EXPECT_EQ(f.Size(), points);
    }
    f.SetName("Tahoma");
    EXPECT_EQ(f.ToQFont().family(), "DejaVu Sans");
    f.SetName("Courier New");
    EXPECT_EQ(f.ToQFont().family(), "DejaVu Sans Mono");
    EXPECT_EQ(f.ToQFont().pixelSize(), 16);
}

class DrawTextTest : public ::testing::Test {
protected:
    DrawTextTest() : s(200, 120) {
        s.Canvas.Font.SetName("Tahoma");
        s.Canvas.Font.SetSize(10);
        s.Canvas.Font.SetColor(clBlack);
        s.Canvas.Brush.SetStyle(bsClear);
        lineHeight = s.Canvas.TextMetrics().Height;
    }
    Surface s;
    int lineHeight = 0;
};

TEST_F(DrawTextTest, CalcRectMeasuresOneLineLikeTextExtent) {
    TRect r = Rect(10, 20, 11, 21);
    const int h = s.Canvas.DrawText("Paddock 12", r, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(h, lineHeight);
    EXPECT_EQ(r, Bounds(10, 20, s.Canvas.TextWidth("Paddock 12"), lineHeight));
    EXPECT_EQ(s.Canvas.TextHeight("Paddock 12"), lineHeight);
    EXPECT_TRUE(s.Painted().empty());  // measuring draws nothing
}

TEST_F(DrawTextTest, WordBreakWrapsAtSpacesWithinTheWidth) {
    const int width = s.Canvas.TextWidth("grass clover");
    TRect r = Rect(0, 0, width, 10);
    const int h = s.Canvas.DrawText("grass clover lucerne", r, DT_CALCRECT | DT_WORDBREAK);
    EXPECT_EQ(h, 2 * lineHeight);
    EXPECT_EQ(r.Width(), width);
    // Explicit line breaks count too; a word wider than the line keeps its line.
    TRect r2 = Rect(0, 0, s.Canvas.TextWidth("ab"), 10);
    EXPECT_EQ(s.Canvas.DrawText("ab\r\nabcdefgh ab", r2, DT_CALCRECT | DT_WORDBREAK), 3 * lineHeight);
    EXPECT_EQ(r2.Width(), s.Canvas.TextWidth("abcdefgh"));
    // Edit controls cut such a word between characters.
    TRect r3 = Rect(0, 0, s.Canvas.TextWidth("abcd"), 10);
    s.Canvas.DrawText("abcdefgh", r3, DT_CALCRECT | DT_WORDBREAK | DT_EDITCONTROL);
    EXPECT_EQ(r3.Height(), 2 * lineHeight);
    // The drawn text stays inside the measured rectangle.
    TRect draw = Rect(5, 5, 5 + width, 100);
    TRect measured = draw;
    s.Canvas.DrawText("grass clover lucerne", measured, DT_CALCRECT | DT_WORDBREAK);
    s.Canvas.DrawText("grass clover lucerne", draw, DT_WORDBREAK);
    const TRect box = s.Box();
    EXPECT_GE(box.Left, measured.Left);
    EXPECT_LE(box.Right, measured.Right);
    EXPECT_GE(box.Top, measured.Top);
    EXPECT_LE(box.Bottom, measured.Bottom);
    EXPECT_GT(box.Bottom, measured.Top + lineHeight);  // the second line is drawn
}

TEST_F(DrawTextTest, EndEllipsisCutsTheTextToFitAndAddsDots) {
    const QString text = "Superphosphate application";
    const int width = s.Canvas.TextWidth("Superphos");
    TRect r = Rect(0, 0, width, lineHeight);
    QString shown;
    s.Canvas.DrawText(text, r, DT_SINGLELINE | DT_END_ELLIPSIS | DT_MODIFYSTRING | DT_CALCRECT, &shown);
    EXPECT_TRUE(shown.endsWith("..."));
    EXPECT_TRUE(text.startsWith(shown.chopped(3)));
    EXPECT_LE(s.Canvas.TextWidth(shown), width);
    EXPECT_GT(s.Canvas.TextWidth(shown.chopped(3) + text.at(shown.size() - 3) + "..."), width);
    EXPECT_EQ(r.Width(), s.Canvas.TextWidth(shown));
    // With several lines only the end of the text is shortened.
    TRect two = Rect(0, 0, width, 100);
    s.Canvas.DrawText("Superphosphate\nSuperphosphate", two, DT_END_ELLIPSIS | DT_MODIFYSTRING | DT_CALCRECT,
                      &shown);
    EXPECT_EQ(shown, "Superphosphate\n" + shown.section('\n', 1));
    EXPECT_TRUE(shown.endsWith("..."));
    // Text that fits is left alone.
    TRect wide = Rect(0, 0, 1000, 20);
    s.Canvas.DrawText(text, wide, DT_SINGLELINE | DT_END_ELLIPSIS | DT_MODIFYSTRING | DT_CALCRECT, &shown);
    EXPECT_EQ(shown, text);
}

TEST_F(DrawTextTest, LongTextsAreLaidOutCorrectly) {
    // A pasted cell can hold a very long text; layout must stay correct for it.
    QString words;
    for (int i = 0; i < 20000; ++i) words += QStringLiteral("w%1 ").arg(i % 97);
    const int width = s.Canvas.TextWidth("w10 w20 w30 w40");
    TRect r = Rect(0, 0, width, 10);
    QString shown;
    const int h =
        s.Canvas.DrawText(words, r, DT_CALCRECT | DT_WORDBREAK | DT_END_ELLIPSIS | DT_MODIFYSTRING, &shown);
    const QStringList lines = shown.split('\n');
    EXPECT_EQ(h, lineHeight * static_cast<int>(lines.size()));
    EXPECT_GT(lines.size(), 4000);
    for (const QString& line : lines) ASSERT_LE(s.Canvas.TextWidth(line), width) << line.toStdString();
    EXPECT_EQ(lines.join(' ').simplified(), words.simplified());
    TRect one = Rect(0, 0, width, 10);
    s.Canvas.DrawText(words, one, DT_CALCRECT | DT_SINGLELINE | DT_END_ELLIPSIS | DT_MODIFYSTRING, &shown);
    EXPECT_TRUE(shown.endsWith("..."));
    EXPECT_LE(s.Canvas.TextWidth(shown), width);
}

TEST_F(DrawTextTest, MnemonicPrefixIsRemovedAndUnderlined) {
    TRect r = Rect(0, 0, 1, 1);
    s.Canvas.DrawText("&File", r, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(r.Width(), s.Canvas.TextWidth("File"));
    r = Rect(0, 0, 1, 1);
    s.Canvas.DrawText("Salt && pepper", r, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(r.Width(), s.Canvas.TextWidth("Salt & pepper"));
    r = Rect(0, 0, 1, 1);
    s.Canvas.DrawText("&File", r, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    EXPECT_EQ(r.Width(), s.Canvas.TextWidth("&File"));

    // Drawn: the underline sits below the baseline, under the first letter only.
    const TTextMetric tm = s.Canvas.TextMetrics();
    TRect box = Rect(0, 0, 150, 40);
    s.Canvas.DrawText("F&ile", box, DT_SINGLELINE);
    const int underlineRow = tm.Ascent + 1;
    const int iLeft = s.Canvas.TextWidth("F"), iRight = s.Canvas.TextWidth("Fi");
    int inside = 0, outside = 0;
    for (int x = 0; x < 150; ++x) {
        if (s.At(x, underlineRow) != clBlack) continue;
        (x >= iLeft && x < iRight ? inside : outside)++;
    }
    EXPECT_EQ(inside, iRight - iLeft);
    EXPECT_EQ(outside, 0);
    // HIDEPREFIX draws the same text without the line.
    Surface hidden(200, 120);
    hidden.Canvas.Font.Assign(s.Canvas.Font);
    hidden.Canvas.Brush.SetStyle(bsClear);
    TRect box2 = Rect(0, 0, 150, 40);
    hidden.Canvas.DrawText("F&ile", box2, DT_SINGLELINE | DT_HIDEPREFIX);
    for (int x = iLeft; x < iRight; ++x) EXPECT_NE(hidden.At(x, underlineRow), clBlack);
}

// A line drawn again is drawn from glyphs kept since its earlier drawing: every drawing of it, in
// every font and script, gives the pixels the painter gives the text.
TEST_F(DrawTextTest, ALineDrawnAgainHasThePaintersPixels) {
    struct Case {
        const char* family;
        TFontStyles style;
        const char* text;
    };
    const Case cases[] = {
        {"Tahoma", 0, "C:/data/farms/farm_12/run_3.zsim"},
        {"Tahoma", fsBold, "Hello, World! fi ffl AVAWAT  "},
        {"Arial", fsItalic, "caf\u00e9 & \u00fcn\u00efc\u00f6d\u00e9 \u20ac 12.50"},
        {"Courier New", fsBold | fsItalic, "\u65e5\u672c\u8a9e and \u0394\u03b5\u03bb\u03c4\u03b1"},
        {"Tahoma", fsUnderline, "an anchor"},
        {"Tahoma", 0, "tab\there"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        s.Canvas.Font.SetName(c.family);
        s.Canvas.Font.SetStyle(c.style);
        s.Canvas.Font.SetColor(clNavy);
        const QString text = QString::fromUtf8(c.text);
        QImage reference(200, 120, QImage::Format_RGB32);
        reference.fill(Qt::white);
        {
            const QFont f = s.Canvas.Font.ToQFont();
            QPainter p(&reference);
            p.setClipRect(QRect(7, 9, 150, 30));
            p.setFont(f);
            p.setPen(QColor::fromRgb(ToQRgb(clNavy)));
            p.translate(7, 9);
            p.drawText(0, QFontMetrics(f, &reference).ascent(), text);
        }
        for (int drawing = 1; drawing <= 3; ++drawing) {
            SCOPED_TRACE(drawing);
            s.Image.fill(Qt::white);
            TRect r = Rect(7, 9, 157, 39);
            s.Canvas.DrawText(text, r, DT_SINGLELINE | DT_NOPREFIX);
            EXPECT_TRUE(s.Image == reference);
        }
    }
}

TEST_F(DrawTextTest, AlignmentAndVerticalCentring) {
    const int w = s.Canvas.TextWidth("Ok");
    TRect r = Rect(20, 10, 120, 10 + 3 * lineHeight);
    const int result = s.Canvas.DrawText("Ok", r, DT_SINGLELINE | DT_RIGHT | DT_VCENTER);
    const TRect box = s.Box();
    EXPECT_LE(box.Right, 120);
    EXPECT_GE(box.Left, 120 - w);
    const int top = 10 + (3 * lineHeight - lineHeight) / 2;
    EXPECT_GE(box.Top, top);
    EXPECT_LE(box.Bottom, top + lineHeight);
    EXPECT_EQ(result, top - 10 + lineHeight);
    // Opaque text paints its line box with the brush colour.
    Surface o(200, 60);
    o.Canvas.Font.Assign(s.Canvas.Font);
    o.Canvas.Brush.SetColor(clYellow);
    TRect line = Rect(0, 0, 200, 60);
    o.Canvas.DrawText("Ok", line, DT_SINGLELINE | DT_CENTER);
    EXPECT_EQ(o.At((200 - w) / 2, lineHeight - 1), clYellow);
    EXPECT_EQ(o.At(0, 0), clWhite);
}

TEST_F(DrawTextTest, ExternalLeadingAndRightToLeftReading) {
    const TTextMetric tm = s.Canvas.TextMetrics();
    TRect r = Rect(0, 0, 200, 10);
    EXPECT_EQ(s.Canvas.DrawText("a\nb", r, DT_CALCRECT | DT_EXTERNALLEADING),
              2 * (tm.Height + tm.ExternalLeading));
    // Right-to-left reading keeps the text inside its measured box, at the alignment asked for.
    TRect box = Rect(10, 10, 190, 10 + lineHeight);
    const int w = s.Canvas.TextWidth("abc def");
    s.Canvas.DrawText("abc def", box, DT_SINGLELINE | DT_RIGHT | DT_RTLREADING);
    ASSERT_FALSE(s.Painted().empty());
    EXPECT_GE(s.Box().Left, 190 - w);
    EXPECT_LE(s.Box().Right, 190);
}

TEST_F(DrawTextTest, TabsExpandToEightAverageCharacters) {
    TRect r = Rect(0, 0, 1, 1);
    s.Canvas.DrawText("a\tb", r, DT_CALCRECT | DT_SINGLELINE | DT_EXPANDTABS);
    EXPECT_EQ(r.Width(), 8 * s.Canvas.TextMetrics().AveCharWidth + s.Canvas.TextWidth("b"));
}

TEST(RecordingCanvas, LogsEachCallAndStillMeasures) {
    TRecordingCanvas c;
    c.MoveTo(1, 2);
    c.LineTo(5, 2);
    c.FillRect(Rect(0, 0, 3, 3));
    TRect r = Rect(0, 0, 50, 10);
    c.DrawText("x", r, DT_CALCRECT);
    EXPECT_EQ(c.Calls(),
              (QStringList{"MoveTo 1,2", "LineTo 5,2", "FillRect 0,0,3,3", "DrawText 0,0,50,10 400 x"}));
    TMeasuringCanvas m;
    EXPECT_EQ(m.TextWidth("x"), c.TextWidth("x"));
    EXPECT_GT(m.TextWidth("xx"), m.TextWidth("x"));
}

TEST(Canvas, DrawEdgeUsesSystemColoursAndAdjusts) {
    Surface s;
    TRect r = Rect(2, 2, 12, 12);
    s.Canvas.DrawEdge(r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    EXPECT_EQ(r, Rect(4, 4, 10, 10));
    EXPECT_EQ(s.At(2, 5), ColorToRGB(clBtnShadow));      // outer left
    EXPECT_EQ(s.At(11, 5), ColorToRGB(clBtnHighlight));  // outer right
    EXPECT_EQ(s.At(3, 5), ColorToRGB(cl3DDkShadow));     // inner left
    EXPECT_EQ(s.At(10, 5), ColorToRGB(cl3DLight));       // inner right
    EXPECT_EQ(s.At(12, 5), clWhite);
}

TEST(Canvas, TransparentBitmapsSkipTheirKeyColour) {
    Surface s;
    TBitmap b(4, 4);
    b.Canvas().Brush.SetColor(clFuchsia);
    b.Canvas().FillRect(Rect(0, 0, 4, 4));
    b.Canvas().SetPixel(1, 1, clBlue);
    b.Transparent = true;  // the key is the bottom-left pixel
    s.Canvas.Draw(5, 5, b);
    EXPECT_EQ(s.Painted(), (std::vector<std::pair<int, int>>{{6, 6}}));
    b.Transparent = false;
    s.Canvas.StretchDraw(Rect(10, 10, 18, 18), b);
    EXPECT_EQ(s.At(17, 17), clFuchsia);
    EXPECT_EQ(s.At(12, 12), clBlue);
}

}  // namespace

namespace {

TEST(PainterBridge, DrawsInTheCanvasCoordinatesAndClipAndReportsTheDrawing) {
    Surface s;
    s.Canvas.SetOrigin({5, 4});
    s.Canvas.SetClipRect({0, 0, 6, 6});
    s.Canvas.ExcludeClipRect({2, 2, 4, 4});
    int drawn = 0;
    s.Canvas.OnDrawn = [&] { ++drawn; };
    {
        TPainterBridge bridge(s.Canvas);
        ASSERT_TRUE(bridge.Active());
        bridge.Painter().fillRect(QRect(-10, -10, 40, 40), Qt::black);
    }
    EXPECT_EQ(drawn, 1);
    // The fill lands only on logical (0,0)-(6,6) at the origin, minus the excluded square.
    EXPECT_EQ(s.Box(), (TRect{5, 4, 11, 10}));
    EXPECT_EQ(s.Painted().size(), 36u - 4u);
    EXPECT_EQ(s.At(5 + 2, 4 + 2), clWhite);
    EXPECT_EQ(s.At(5 + 1, 4 + 1), clBlack);
}

TEST(PainterBridge, ACanvasWithoutASurfaceDrawsNothing) {
    TCanvas canvas;
    int drawn = 0;
    canvas.OnDrawn = [&] { ++drawn; };
    {
        TPainterBridge bridge(canvas);
        EXPECT_FALSE(bridge.Active());
        bridge.Painter().fillRect(QRect(0, 0, 10, 10), Qt::black);
    }
    EXPECT_EQ(drawn, 0);
}

}  // namespace
