#include <gtest/gtest.h>

#include "platform/ui/graphics.h"

using namespace ui;

namespace {

// A white 12 x 12 surface with a closed one-pixel frame (2,2)-(9,9) in blue around a green pixel
// at (5,5); the outside stays white.
struct Framed {
    Framed() : Image(12, 12, QImage::Format_RGB32), Canvas(&Image) {
        Image.fill(Qt::white);
        Canvas.Pen.SetColor(clBlue);
        Canvas.Brush.SetStyle(bsClear);
        Canvas.Rectangle(2, 2, 10, 10);
        Canvas.SetPixel(5, 5, clGreen);
        Canvas.Brush.SetColor(clRed);
    }
    TColor At(int x, int y) const { return FromQRgb(Image.pixel(x, y)); }
    int Count(TColor c) const {
        int n = 0;
        for (int y = 0; y < Image.height(); ++y)
            for (int x = 0; x < Image.width(); ++x) n += At(x, y) == c;
        return n;
    }
    QImage Image;
    TCanvas Canvas;
};

TEST(FloodFill, SurfaceFillsTheConnectedPixelsOfTheColourOnly) {
    Framed f;
    f.Canvas.FloodFill(4, 4, clWhite, fsSurface);
    // The frame's inside is 6 x 6 = 36 pixels, one of them green.
    EXPECT_EQ(f.Count(clRed), 35);
    EXPECT_EQ(f.At(5, 5), clGreen);
    EXPECT_EQ(f.At(0, 0), clWhite);
    EXPECT_EQ(f.At(2, 2), clBlue);
    // Outside the frame the white area is reached around it.
    Framed g;
    g.Canvas.FloodFill(0, 0, clWhite, fsSurface);
    EXPECT_EQ(g.Count(clRed), 144 - 28 - 36);
    EXPECT_EQ(g.At(4, 4), clWhite);
}

TEST(FloodFill, BorderFillsEveryColourUpToTheBorder) {
    Framed f;
    f.Canvas.FloodFill(4, 4, clBlue, fsBorder);
    EXPECT_EQ(f.Count(clRed), 36);  // the green pixel too
    EXPECT_EQ(f.Count(clBlue), 28);
    EXPECT_EQ(f.At(11, 11), clWhite);
}

TEST(FloodFill, StartsThatTheStyleDoesNotTakeFillNothing) {
    struct Case {
        int x, y;
        TColor colour;
        TFillStyle style;
    };
    const Case cases[] = {
        {2, 2, clBlue, fsBorder},     // on the border
        {5, 5, clWhite, fsSurface},   // not the colour
        {-1, 4, clWhite, fsSurface},  // off the surface
        {12, 0, clWhite, fsSurface},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        Framed f;
        f.Canvas.FloodFill(c.x, c.y, c.colour, c.style);
        EXPECT_EQ(f.Count(clRed), 0);
    }
}

TEST(FloodFill, DiagonalBorderLinesHoldTheFill) {
    // A diagonal line touches its neighbours only at corners; the fill goes through the four
    // neighbours of a pixel, never the diagonals, so the line holds it.
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::white);
    TCanvas c(&image);
    c.Pen.SetColor(clBlack);
    c.MoveTo(0, 0);
    c.LineTo(8, 8);
    c.Brush.SetColor(clRed);
    c.FloodFill(5, 1, clBlack, fsBorder);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            SCOPED_TRACE(testing::Message() << x << "," << y);
            const TColor want = x == y ? clBlack : x > y ? clRed : clWhite;
            EXPECT_EQ(FromQRgb(image.pixel(x, y)), want);
        }
}

TEST(FloodFill, StaysInTheClipAndFollowsTheOrigin) {
    Framed f;
    f.Canvas.SetOrigin({1, 1});
    f.Canvas.IntersectClipRect(Rect(2, 2, 5, 9));  // device columns 3..5 and rows 3..9
    f.Canvas.FloodFill(3, 3, clBlue, fsBorder);    // device (4,4)
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) {
            SCOPED_TRACE(testing::Message() << x << "," << y);
            const bool in = x >= 3 && x <= 5 && y >= 3 && y <= 8;
            EXPECT_EQ(f.At(x, y) == clRed, in);
        }
    // A start outside the clip fills nothing.
    Framed g;
    g.Canvas.SetClipRect(Rect(0, 0, 4, 4));
    g.Canvas.FloodFill(6, 6, clBlue, fsBorder);
    EXPECT_EQ(g.Count(clRed), 0);
}

TEST(FloodFill, TheAreaIsFoundBeforeTheBrushPaints) {
    // A brush in the border colour and a hatch brush both leave the area as it was found.
    Framed f;
    f.Canvas.Brush.SetColor(clBlue);
    f.Canvas.FloodFill(4, 4, clBlue, fsBorder);
    EXPECT_EQ(f.Count(clBlue), 28 + 36);
    EXPECT_EQ(f.At(0, 0), clWhite);
    Framed h;
    h.Canvas.Brush.SetColor(clRed);
    h.Canvas.Brush.SetStyle(bsHorizontal);  // every eighth row of the surface
    h.Canvas.FloodFill(4, 4, clBlue, fsBorder);
    EXPECT_EQ(h.Count(clRed), 6);  // row 8 of the inside; row 0 lies outside the frame
    EXPECT_EQ(h.At(4, 8), clRed);
    EXPECT_EQ(h.At(4, 7), clWhite);
    Framed clear;
    clear.Canvas.Brush.SetStyle(bsClear);
    clear.Canvas.FloodFill(4, 4, clBlue, fsBorder);
    EXPECT_EQ(clear.Count(clRed), 0);
}

}  // namespace
