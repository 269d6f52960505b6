/*
 * Draws onto small in-memory images and compares single pixels with the expected colours. The box
 * tests share one geometry and give each part of the box its own colour, so a misplaced pixel
 * shows which part it came from. Box draws in its constructor, and the tests then only read its
 * image. The blit tests share one 4 x 3 picture, which ExpectBlitted looks for while checking the
 * whole surface around it.
 */
#include "grid/support/selection_box.h"

#include <gtest/gtest.h>

#include <QImage>

namespace grid {
namespace {

using namespace ui;

// The box (2,1)-(26,11) on a white 30 x 12 surface: L = 2, T = 1, R = 25, B = 9, mid = 5.
constexpr int L = 2, T = 1, R = 25, B = 9, Mid = 5;
constexpr TColor Fill = clRed, InnerTop = clYellow, InnerBottom = clLime, Border = clNavy, Corner = clMaroon,
                 Background = clSilver;

struct Box {
    explicit Box(std::uint8_t code, TColor colourTo = clNone, TColor mirror = clNone,
                 TColor mirrorTo = clNone)
        : Image(30, 12, QImage::Format_RGB32), Canvas(&Image) {
        // A new QImage holds undefined pixels, so this fill has to come before drawing; it lets
        // clWhite stand for an untouched pixel below.
        Image.fill(Qt::white);
        DrawRoundedSelectionRect(Canvas, Fill, colourTo, mirror, mirrorTo, InnerTop, InnerBottom, Border,
                                 Corner, Background, Rect(2, 1, 26, 11), code);
    }
    TColor At(int x, int y) const { return FromQRgb(Image.pixel(x, y)); }
    // Declared before Canvas, which is built on its address: members are initialised in
    // declaration order.
    QImage Image;
    TCanvas Canvas;
};

TEST(RoundedSelectionRect, EndsAndCornersFollowThePositionCode) {
    struct Corner4 {
        TColor outer, beside, below, middle, inside;  // (x,T), (x±1,T), (x,T+1), (x,Mid), (x±1,Mid)
    };
    // A closed end has the border in its outer column at mid height and InnerBottom beside it, so
    // the inner line down the side takes the bottom line's colour.
    const Corner4 closed{Background, Corner, Corner, Border, InnerBottom};
    const Corner4 open{Border, Border, InnerTop, Fill, Fill};
    // The top border and the middle row stay white in both end columns, while the inner top line
    // still reaches the outermost one.
    const Corner4 inset{clWhite, clWhite, InnerTop, clWhite, clWhite};
    struct Case {
        std::uint8_t code;
        Corner4 left, right;
    };
    // Code 1 opens the right end, 2 the left and 3 both; 4 and 200 are expected to look alike,
    // with both ends inset.
    const Case cases[] = {
        {0, closed, closed}, {1, closed, open}, {2, open, closed},
        {3, open, open},     {4, inset, inset}, {200, inset, inset},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.code));
        Box b(c.code);
        // The left end's outer column is L, the right end's R − 1; "beside" steps inwards.
        EXPECT_EQ(b.At(L, T), c.left.outer);
        EXPECT_EQ(b.At(L + 1, T), c.left.beside);
        EXPECT_EQ(b.At(L, T + 1), c.left.below);
        EXPECT_EQ(b.At(L, Mid), c.left.middle);
        EXPECT_EQ(b.At(L + 1, Mid), c.left.inside);
        EXPECT_EQ(b.At(R - 1, T), c.right.outer);
        EXPECT_EQ(b.At(R - 2, T), c.right.beside);
        EXPECT_EQ(b.At(R - 1, T + 1), c.right.below);
        EXPECT_EQ(b.At(R - 1, Mid), c.right.middle);
        EXPECT_EQ(b.At(R - 2, Mid), c.right.inside);
        // The bottom corners mirror the top ones; B is the border row.
        if (c.left.outer == Background) {
            // Of the three end shapes only the closed one has Background as its outer colour, so
            // open and inset ends skip this block.
            EXPECT_EQ(b.At(L, B), Background);
            EXPECT_EQ(b.At(L + 1, B), Corner);
            EXPECT_EQ(b.At(L + 1, B - 1), Corner);
            EXPECT_EQ(b.At(L, B - 1), Corner);
        }
        if (c.right.outer == Background) {
            EXPECT_EQ(b.At(R - 1, B), Background);
            EXPECT_EQ(b.At(R - 2, B), Corner);
            EXPECT_EQ(b.At(R - 1, B - 1), Corner);
        }
        // Middle of the long edges: border, inner top, fill, inner bottom, border.
        EXPECT_EQ(b.At(12, T), Border);
        EXPECT_EQ(b.At(12, T + 1), InnerTop);
        EXPECT_EQ(b.At(12, T + 2), Fill);
        EXPECT_EQ(b.At(12, B - 2), Fill);
        EXPECT_EQ(b.At(12, B - 1), InnerBottom);
        EXPECT_EQ(b.At(12, B), Border);
        // Nothing at column R and beyond, nor below B.
        for (int y = 0; y < 12; ++y) EXPECT_EQ(b.At(R, y), clWhite) << y;
        // Column 25 and row 10 still lie within the rectangle passed in, yet must stay white: the
        // box itself covers columns 2 to 24 and rows 1 to 9.
        for (int x = 0; x < 30; ++x) EXPECT_EQ(b.At(x, B + 1), clWhite) << x;
    }
}

TEST(RoundedSelectionRect, OpenBothEndsFillsFromLeftToRightLessOne) {
    Box b(3);
    for (int x = 0; x < 30; ++x) EXPECT_EQ(b.At(x, Mid), x >= L && x < R ? Fill : clWhite) << x;
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 30; ++x) {
            EXPECT_NE(b.At(x, y), Corner);
            EXPECT_NE(b.At(x, y), Background);
        }
}

TEST(RoundedSelectionRect, LeftAndRightOpenEndsAreMirrorImages) {
    Box left(1), right(2);
    for (int y = 0; y < 12; ++y)
        for (int x = L; x < R; ++x) {
            SCOPED_TRACE(testing::Message() << x << "," << y);
            // Column x pairs with 2 + 25 - 1 - x = 26 - x: 2 with 24, 3 with 23, and 13 with
            // itself.
            EXPECT_EQ(left.At(x, y), right.At(L + R - 1 - x, y));
        }
    // Two identical symmetrical boxes would also pass the loop, so this makes sure the codes give
    // different pictures.
    EXPECT_NE(left.Image, right.Image);
}

TEST(RoundedSelectionRect, SolidGradientAndMirroredFills) {
    // Without colour to the fill is solid, mirror colours or not.
    Box solid(0, clNone, clBlue, clAqua);
    for (int y = T + 2; y < B - 1; ++y) EXPECT_EQ(solid.At(12, y), Fill) << y;

    // One gradient from the colour to colour to, top to bottom, over rows T+2 .. B−2.
    Box gradient(0, clBlue);
    EXPECT_EQ(gradient.At(12, T + 2), Fill);
    EXPECT_EQ(gradient.At(12, B - 2), clBlue);
    EXPECT_EQ(gradient.At(5, 5), gradient.At(20, 5));

    // Mirrored: the upper half red → blue, the lower half green → aqua.
    Box mirrored(0, clBlue, clGreen, clAqua);
    // With top = 3, half = 3 + (8 - 3) / 2 = 5: rows 3 and 4 form the upper half and rows 5 to 7
    // the lower, which gets the odd row.
    const int top = T + 2, half = top + (B - 1 - top) / 2;
    EXPECT_EQ(mirrored.At(12, top), Fill);
    EXPECT_EQ(mirrored.At(12, half - 1), clBlue);
    EXPECT_EQ(mirrored.At(12, half), clGreen);
    EXPECT_EQ(mirrored.At(12, B - 2), clAqua);
}

TEST(RoundedSelectionRect, MissingLineColoursAreLeftOut) {
    QImage image(30, 12, QImage::Format_RGB32);
    image.fill(Qt::white);
    TCanvas canvas(&image);
    DrawRoundedSelectionRect(canvas, clRed, clNone, clNone, clNone, clNone, clNone, clNone, clNone, clNone,
                             Rect(2, 1, 26, 11), 0);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 30; ++x) {
            // Columns 4 to 22 and rows 3 to 7: the fill must not spread into the space of the
            // lines left out.
            const bool inner = x >= L + 2 && x < R - 2 && y >= T + 2 && y < B - 1;
            EXPECT_EQ(FromQRgb(image.pixel(x, y)), inner ? clRed : clWhite) << x << "," << y;
        }
}

// A 4 x 3 bitmap, white but for black at (1,0) and (2,1) and red at (3,2).
void Paint(TBitmap& b) {
    b.SetSize(4, 3);
    b.Canvas().Brush.SetColor(clWhite);
    // Covers (0,0) as well: the top left pixel gives the colour that the blit replaces, so it must
    // be white for ExpectBlitted to hold.
    b.Canvas().FillRect(Rect(0, 0, 4, 3));
    b.Canvas().SetPixel(1, 0, clBlack);
    b.Canvas().SetPixel(2, 1, clBlack);
    b.Canvas().SetPixel(3, 2, clRed);
}

// The 4 x 3 picture at (x0,y0) with white turned to `background`, the rest of the surface blue.
void ExpectBlitted(const QImage& image, int x0, int y0, TColor background) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            SCOPED_TRACE(testing::Message() << x << "," << y);
            const int bx = x - x0, by = y - y0;
            TColor want = clBlue;
            if (bx >= 0 && bx < 4 && by >= 0 && by < 3) {
                // Pixels read back are plain RGB, so a system colour such as clBtnFace has to be
                // resolved before comparing.
                want = ColorToRGB(background);
                if ((bx == 1 && by == 0) || (bx == 2 && by == 1)) want = clBlack;
                if (bx == 3 && by == 2) want = clRed;
            }
            EXPECT_EQ(FromQRgb(image.pixel(x, y)), want);
        }
}

TEST(BlitBitmapTransparent, TheTopLeftColourTakesTheBackgroundAtTheBitmapsOwnSize) {
    TBitmap bitmap;
    Paint(bitmap);
    for (TColor background : {TColor{clGray}, clBtnFace}) {
        QImage image(10, 8, QImage::Format_RGB32);
        image.fill(QColor(Qt::blue));
        TCanvas canvas(&image);
        // The rectangle is only 2 x 1, yet the whole picture is expected, over columns 3 to 6 and
        // rows 2 to 4.
        BlitBitmapTransparent(canvas, bitmap, background, Rect(3, 2, 5, 3));  // only the corner counts
        ExpectBlitted(image, 3, 2, background);
    }
    // An empty bitmap draws nothing.
    QImage image(10, 8, QImage::Format_RGB32);
    image.fill(QColor(Qt::blue));
    TCanvas canvas(&image);
    BlitBitmapTransparent(canvas, TBitmap(), clGray, Rect(0, 0, 10, 8));
    // At (100,100) the picture lies off the 10 x 8 surface, so every pixel must still be blue.
    ExpectBlitted(image, 100, 100, clGray);
}

TEST(DrawResourceBitmapTransparent, FindsTheResourceByNameWithoutCase) {
    for (const QString& name :
         {QStringLiteral("zvgtest"), QStringLiteral("ZVGTEST"), QStringLiteral("ZvgTest.bmp")}) {
        SCOPED_TRACE(name.toStdString());
        QImage image(10, 8, QImage::Format_RGB32);
        image.fill(QColor(Qt::blue));
        TCanvas canvas(&image);
        // The target is 8 x 4, larger than the picture, which must still come out 4 x 3 at (1,4).
        DrawResourceBitmapTransparent(canvas, clGray, Rect(1, 4, 9, 8), name);
        ExpectBlitted(image, 1, 4, clGray);
    }
    QImage image(10, 8, QImage::Format_RGB32);
    image.fill(QColor(Qt::blue));
    TCanvas canvas(&image);
    DrawResourceBitmapTransparent(canvas, clGray, Rect(1, 4, 9, 8), QStringLiteral("nosuchbitmap"));
    DrawResourceBitmapTransparent(canvas, clGray, Rect(1, 4, 9, 8), QString());
    ExpectBlitted(image, 100, 100, clGray);
}

}  // namespace
}  // namespace grid
