/*
 * Exercises a GDI+-style drawing layer through its public classes: the rule for stored failures,
 * fonts and text measuring, pixel results, transforms and clips, and reading and writing images.
 * Many tests draw on a TSheet, a bitmap with its graphics, and then read single pixels or the box
 * of red pixels back. The image tests encode a picture with Qt or take bytes written by hand,
 * damage some of them, and load them through ImageOf. The order of calls matters in the status
 * tests, because GetLastStatus hands out the stored failure and clears it, so one read decides
 * what the next call answers.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QImageReader>
#include <QImageWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <cmath>
#include <limits>

#include "harness.h"
#include "platform/ui/gdiplus.h"
#include "platform/ui/platform_facts.h"

using namespace ui;
using namespace ui::gdiplus;

namespace {

// Values are 0xAARRGGBB and opaque, so after a plain fill a pixel can be compared with them for
// equality.
constexpr ARGB kWhite = 0xFFFFFFFF, kRed = 0xFFFF0000, kBlue = 0xFF0000FF, kBlack = 0xFF000000,
               kGreen = 0xFF00FF00, kMagenta = 0xFFFF00FF;

// A bitmap of one colour with a graphics on it.
struct TSheet {
    // The graphics is built on the bitmap's address, and clearing it gives the sheet a known
    // opaque colour in place of the transparent pixels of a new ARGB bitmap.
    explicit TSheet(int w = 40, int h = 40, ARGB fill = kWhite) : Bitmap(w, h), Graphics(&Bitmap) {
        Graphics.Clear(fill);
    }
    // Returns 0, transparent black, when the read fails. The failed expectation prints the
    // coordinates, so a position off the sheet shows up in the test that asked for it.
    ARGB At(int x, int y) {
        ARGB c = 0;
        EXPECT_EQ(Bitmap.GetPixel(x, y, c), Ok) << x << "," << y;
        return c;
    }
    // Bounding box (x, y, width, height) of pixels whose red channel is above 128 and blue below.
    TGPRect RedBox() {
        // The limits start inside out, so the first matching pixel sets all four of them, and l >
        // r at the end means that nothing matched.
        int l = INT32_MAX, t = INT32_MAX, r = INT32_MIN, b = INT32_MIN;
        for (int y = 0; y < int(Bitmap.GetHeight()); ++y)
            for (int x = 0; x < int(Bitmap.GetWidth()); ++x) {
                // A pixel counts with red over 128 and green under 128. White has full green and
                // blue has no red, so neither widens the box.
                const ARGB c = At(x, y);
                if (ARGBRed(c) > 128 && ARGBGreen(c) < 128) {
                    l = std::min(l, x), t = std::min(t, y), r = std::max(r, x), b = std::max(b, y);
                }
            }
        // Both ends are inclusive, hence the + 1: red in columns 10 to 13 gives a width of 13 - 10
        // + 1 = 4. With no red pixel the result is the empty rectangle.
        return l > r ? TGPRect{} : TGPRect{l, t, r - l + 1, b - t + 1};
    }
    // The bitmap must stay declared before the graphics: members are constructed in this order and
    // destroyed in reverse, so the graphics has its bitmap for its whole life.
    TGPBitmap Bitmap;
    TGPGraphics Graphics;
};

// Encodes a picture with Qt's own writer, for reading back through the layer.
QByteArray Encoded(const QImage& image, const char* format) {
    // QBuffer writes straight into this array, so it is declared first and outlives the buffer.
    // The format goes to the writer by name, and a codec that Qt cannot write fails the
    // expectation here.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(QImageWriter(&buffer, format).write(image)) << format;
    return bytes;
}

// The PNG chunk checksum.
std::uint32_t Crc32(const QByteArray& bytes) {
    // CRC-32 in its reflected form: the register starts with all bits set, takes the low bit
    // first, and is complemented at the end.
    std::uint32_t crc = 0xFFFFFFFFu;
    for (char ch : bytes) {
        // The cast matters where char is signed: a byte such as 0x86 would otherwise be
        // sign-extended and disturb the upper 24 bits.
        crc ^= static_cast<std::uint8_t>(ch);
        // 0u - (crc & 1u) is a mask of all ones when the low bit is set and zero otherwise, so the
        // polynomial is applied without a branch.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// The buffer is gone when this returns, so what a test asks of the image later has to work without
// the stream. No format is named; the layer must recognise it from the bytes.
std::unique_ptr<TGPImage> ImageOf(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return std::make_unique<TGPImage>(&buffer);
}

// Makes a picture whose colour changes with the position, so neighbouring pixels differ and the
// encoders have real data to store.
QImage Sample(int w, int h, bool alpha) {
    // Format_RGB32 carries no alpha, and the PNG written from it is expected to load without an
    // alpha channel. With alpha, the values run from 128 upwards by column, so a 9 pixel wide
    // sample has 128 to 136.
    QImage image(w, h, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y,
                           qRgba(x * 30 % 256, y * 40 % 256, (x + y) * 17 % 256, alpha ? 128 + x : 255));
    return image;
}

// Builds the canvas kind of font, which MakeFont, DrawText and TextWidth take, as opposed to the
// layer's own TGPFont. The size is in points, and style 0 is a plain font.
TFont FontOf(const QString& name, int points, TFontStyles style = 0) {
    TFont f;
    f.SetName(name);
    f.SetSize(points);
    f.SetStyle(style);
    return f;
}

// ---- the status discipline and the edge cases -------------------------------------------------

TEST(GdiplusStatus, LastFailureIsKeptUntilReadOnce) {
    // With all elements zero the determinant is 0, so there is no inverse.
    TGPMatrix singular(0, 0, 0, 0, 0, 0);
    EXPECT_EQ(singular.Invert(), InvalidParameter);
    EXPECT_EQ(singular.Translate(1, 2), Ok);  // a later success leaves the failure stored
    EXPECT_EQ(singular.GetLastStatus(), InvalidParameter);
    // The read on the line before took the failure out, so the second read gives Ok.
    EXPECT_EQ(singular.GetLastStatus(), Ok);
}

// Clone looks at the stored status of the source: while a failure waits there it returns null, and
// once GetLastStatus has taken the failure away the same call succeeds.
TEST(GdiplusStatus, CloneAfterAnEarlierFailureGivesNil) {
    TGPMatrix m(1, 2, 3, 4, 5, 6);
    EXPECT_EQ(m.Multiply(nullptr), InvalidParameter);
    EXPECT_EQ(m.Clone(), nullptr);  // the clone itself would have worked
    EXPECT_EQ(m.GetLastStatus(), InvalidParameter);
    // Works now because the line above has read the failure. The refused Multiply has not touched
    // the elements, as the comparison with 1 to 6 shows.
    const std::unique_ptr<TGPMatrix> copy = m.Clone();
    ASSERT_NE(copy, nullptr);
    float e[6];
    ASSERT_EQ(copy->GetElements(e), Ok);
    EXPECT_EQ(std::vector<float>(e, e + 6), (std::vector<float>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(copy->GetLastStatus(), Ok);
}

TEST(GdiplusStatus, EdgeCasesTable) {
    // Interpolation colours with count 0: InvalidParameter (2), recorded.
    TGPLinearGradientBrush line(TGPRectF{0, 0, 10, 10}, kRed, kBlue, LinearGradientModeHorizontal);
    // Colours and positions go in pairs, with positions running from 0 to 1. Reading the status
    // after the refused call clears it, so the line object goes on without a stored failure.
    const ARGB colors[3] = {kRed, kGreen, kBlue};
    const float positions[3] = {0, 0.5f, 1};
    EXPECT_EQ(line.SetInterpolationColors(colors, positions, 0), 2);
    EXPECT_EQ(line.GetLastStatus(), 2);
    EXPECT_EQ(line.SetInterpolationColors(colors, positions, 3), Ok);

    // Surround colours: more than the path's points → 2; a buffer smaller than the brush's → 5.
    TGPGraphicsPath triangle;
    // Three points fix the limit for the surround colours below: the brush reports 3 points, so 4
    // colours are too many.
    const TGPPointF pts[3] = {{0, 0}, {10, 0}, {5, 10}};
    ASSERT_EQ(triangle.AddPolygon(pts, 3), Ok);
    TGPPathGradientBrush radial(&triangle);
    ASSERT_EQ(radial.GetPointCount(), 3);
    // One colour more than the triangle has points. When count is lowered to 3, the first three
    // are taken, which is why out[2] is blue further down.
    const ARGB four[4] = {kRed, kGreen, kBlue, kBlack};
    int count = 4;
    EXPECT_EQ(radial.SetSurroundColors(four, count), 2);
    count = 3;
    EXPECT_EQ(radial.SetSurroundColors(four, count), Ok);
    ARGB out[3] = {};
    // The size of the caller's buffer goes in through this variable. With 2 the brush's 3 colours
    // do not fit, and the call fails instead of writing part of them.
    int room = 2;
    EXPECT_EQ(radial.GetSurroundColors(out, room), 5);
    room = 3;
    EXPECT_EQ(radial.GetSurroundColors(out, room), Ok);
    EXPECT_EQ(room, 3);
    EXPECT_EQ(out[2], kBlue);
    int dummy = 1;
    // This is the last of three failures on the brush: 2, then 5, then InvalidParameter. A newer
    // failure replaces the stored one, so the centre colour calls below meet InvalidParameter and
    // not 5.
    EXPECT_EQ(radial.GetSurroundColors(nullptr, dummy), InvalidParameter);

    // Pixel formats of the 32-bit ARGB, 24-bit and indexed bitmaps.
    TGPBitmap argb(2, 2, PixelFormat32bppARGB), rgb(2, 2, PixelFormat24bppRGB),
        indexed(2, 2, PixelFormat8bppIndexed);
    // The depth is that of the format asked for, in bits per pixel, and the alpha and palette
    // answers follow from the same format.
    EXPECT_EQ(argb.GetPixelDepth(), 32u);
    EXPECT_TRUE(argb.HasAlphaChannel());
    EXPECT_FALSE(argb.HasPalette());
    EXPECT_EQ(rgb.GetPixelDepth(), 24u);
    EXPECT_FALSE(rgb.HasAlphaChannel());
    EXPECT_TRUE(indexed.HasPalette());
    EXPECT_EQ(indexed.GetPixelDepth(), 8u);

    // Centre colour: the call's result is recorded and the brush's status field answered.
    TGPPathGradientBrush broken(static_cast<const TGPGraphicsPath*>(nullptr));
    // A null path leaves no brush to set a colour on, so here the failure comes from the call
    // itself. In the next check on radial it comes from an earlier call.
    EXPECT_EQ(broken.SetCenterColor(kRed), InvalidParameter);
    // The failures above are still stored: the centre colour is set, and the stored failure is
    // answered instead of the call's own result.
    EXPECT_EQ(radial.SetCenterColor(kRed), InvalidParameter);
    // SetCenterColor answered with the stored failure but did not clear it. This read does, and
    // the same call then gives Ok.
    EXPECT_EQ(radial.GetLastStatus(), InvalidParameter);
    EXPECT_EQ(radial.SetCenterColor(kRed), Ok);
    ARGB centre = 0;
    EXPECT_EQ(radial.GetCenterColor(centre), Ok);
    EXPECT_EQ(centre, kRed);
}

// Constructors report trouble through the status and not by an exception. Later calls on such an
// object must answer with a status or a neutral value such as 0 or -1.
TEST(GdiplusStatus, FailedCreationAnswersEveryCallWithoutRaising) {
    TGPPen pen(static_cast<const TGPBrush*>(nullptr), 1);
    EXPECT_EQ(pen.GetLastStatus(), InvalidParameter);
    // The line above has already cleared the stored status, so this InvalidParameter is a new one:
    // the pen was not created, and setting a style on it fails again.
    EXPECT_EQ(pen.SetDashStyle(DashStyleDash), InvalidParameter);
    TGPBrush base;
    EXPECT_EQ(base.GetLastStatus(), NotImplemented);
    // A brush made without a colour stores no failure; it is refused when it is used for a fill.
    TGPSolidBrush empty;
    EXPECT_EQ(empty.GetLastStatus(), Ok);
    TSheet sheet(4, 4);
    EXPECT_EQ(sheet.Graphics.FillRectangle(&empty, 0, 0, 4, 4), InvalidParameter);
    // The cast picks the constructor that takes a native path; a bare nullptr could stand for
    // other pointer types too.
    TGPGraphicsPath path(static_cast<GpPath*>(nullptr));
    EXPECT_EQ(path.GetPointCount(), 0);
    EXPECT_EQ(path.GetLastStatus(), InvalidParameter);
    TGPGraphics none(static_cast<TGPImage*>(nullptr));
    // A graphics on no image also starts with Ok. The lack of a target shows in the calls: -1 for
    // the smoothing mode and InvalidParameter for Clear.
    EXPECT_EQ(none.GetLastStatus(), Ok);
    EXPECT_EQ(none.GetSmoothingMode(), -1);
    EXPECT_EQ(none.Clear(kRed), InvalidParameter);
    TGPImage missing(QStringLiteral("/nonexistent/picture.png"));
    EXPECT_EQ(missing.GetLastStatus(), FileNotFound);
    EXPECT_EQ(missing.GetWidth(), 0u);
    EXPECT_EQ(missing.GetFormat(), ifUndefined);
    EXPECT_EQ(sheet.Graphics.DrawImage(&missing, 0, 0), InvalidParameter);
    // NaN compares false with everything, so a range check written as a comparison can let it
    // through. The fill has to reject it explicitly.
    const float nan = std::nanf("");
    TGPSolidBrush red(kRed);
    EXPECT_EQ(sheet.Graphics.FillRectangle(&red, nan, 0, 4, 4), InvalidParameter);
    // The refused fills and the refused image must leave the sheet as it was, so the corner is
    // still white.
    EXPECT_EQ(sheet.At(0, 0), kWhite);
}

TEST(GdiplusStatus, DrawImageRectRoundsHalvesToEven) {
    TGPBitmap red(3, 3);
    // The temporary graphics ends with this statement, so nothing is still attached to the bitmap
    // when it is drawn below.
    TGPGraphics(&red).Clear(kRed);
    TSheet rounded, integer;
    ASSERT_EQ(rounded.Graphics.DrawImageRect(&red, TGPRectF{0.5f, 1.5f, 10.5f, 20.4f}), Ok);
    ASSERT_EQ(integer.Graphics.DrawImageRect(&red, 0, 2, 10, 20), Ok);
    EXPECT_EQ(rounded.RedBox(), (TGPRect{0, 2, 10, 20}));
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) ASSERT_EQ(rounded.At(x, y), integer.At(x, y)) << x << "," << y;
}

// ---- fonts and text ---------------------------------------------------------------------------

TEST(GdiplusText, FontFamiliesPresentOrNot) {
    // Family names are matched without regard to case, as the entry "dejavu serif" checks. An
    // unknown name is a failure here, whereas TGPFont further down replaces it.
    struct Case {
        const char* name;
        Status status;
    } cases[] = {{"Tahoma", Ok},
                 {"Arial", Ok},
                 {"Segoe UI", Ok},
                 {"Courier New", Ok},
                 {"DejaVu Sans", Ok},
                 {"dejavu serif", Ok},
                 {"NoSuchFace 123", FontFamilyNotFound},
                 {"", FontFamilyNotFound}};
    for (const Case& c : cases) {
        TGPFontFamily family(QString::fromLatin1(c.name));
        EXPECT_EQ(family.GetLastStatus(), c.status) << c.name;
    }
    // Every face the canvas substitutes is present here, with or without case, and the canvas
    // draws it with the installed face it lists.
    for (const TFaceSubstitute& f : FaceSubstitutes()) {
        const QString face = QString::fromLatin1(f.Face);
        EXPECT_EQ(TGPFontFamily(face).GetLastStatus(), Ok) << f.Face;
        EXPECT_EQ(TGPFontFamily(face.toUpper()).GetLastStatus(), Ok) << f.Face;
        EXPECT_EQ(SubstituteFontFamily(face), QString::fromLatin1(f.Installed)) << f.Face;
        EXPECT_TRUE(QFontDatabase::families().contains(QString::fromLatin1(f.Installed))) << f.Installed;
    }
    // The face must match as a whole; a leading part of "Tahoma" is not enough.
    EXPECT_FALSE(IsSubstitutedFace(QStringLiteral("Taho")));
    // A font by a missing family's name falls back to the generic sans-serif family.
    TGPFont fallback(QStringLiteral("NoSuchFace 123"), 12, FontStyleBold, UnitPoint);
    EXPECT_EQ(fallback.GetLastStatus(), Ok);
    EXPECT_EQ(fallback.GetFamilyName(), TGPFontFamily::GenericSansSerif()->GetFamilyName());
    // The two calls must give the same pointer: the generic family is one shared object and not a
    // new one for each call.
    EXPECT_EQ(TGPFontFamily::GenericSansSerif(), TGPFontFamily::GenericSansSerif());
    TGPFont displayUnit(TGPFontFamily::GenericSerif(), 12, 0, UnitDisplay);
    // UnitDisplay is refused as the unit of a font size, even though the family and the size are
    // valid.
    EXPECT_EQ(displayUnit.GetLastStatus(), InvalidParameter);
}

// MakeFont handles an unknown face differently from the TGPFont constructor: it falls back to
// Arial, not to the generic sans-serif family, and keeps size, style and the unit point.
TEST(GdiplusText, MakeFontOfAMissingFaceIsArialOfTheSameSizeAndStyle) {
    TSheet sheet(4, 4);
    const std::unique_ptr<TGPFont> missing =
        sheet.Graphics.MakeFont(FontOf(QStringLiteral("NoSuchFace 123"), 11, fsBold | fsItalic));
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->GetLastStatus(), Ok);
    EXPECT_EQ(missing->GetFamilyName(), QStringLiteral("Arial"));
    EXPECT_EQ(missing->GetSize(), 11.0f);
    EXPECT_EQ(missing->GetStyle(), FontStyleBold | FontStyleItalic);
    EXPECT_EQ(missing->GetUnit(), UnitPoint);
    // The control case: a known face keeps the name it was asked for, not the name of the
    // installed face that stands in for it.
    const std::unique_ptr<TGPFont> tahoma = sheet.Graphics.MakeFont(FontOf(QStringLiteral("Tahoma"), 9));
    EXPECT_EQ(tahoma->GetFamilyName(), QStringLiteral("Tahoma"));
}

TEST(GdiplusText, DrawTextMeasureOnlyAt10PointsUsesPadding3AndDrawsNothing) {
    TSheet sheet(200, 40);
    const TFont font = FontOf(QStringLiteral("Tahoma"), 10);
    const QString text = QStringLiteral("Hello world");
    const std::unique_ptr<TGPFont> f = sheet.Graphics.MakeFont(font);
    TGPRectF box;
    // The layout is the rectangle below with 1000 added to its width: 100 - 5 = 95 becomes 1095,
    // and the height is 33 - 3 = 30. The extra width keeps the text on one line.
    ASSERT_EQ(sheet.Graphics.MeasureString(text, -1, f.get(), TGPRectF{5, 3, 1095, 30}, box), Ok);
    TRect r{5, 3, 100, 33};
    const int height = sheet.Graphics.DrawText(text, -1, r, font, DT_CALCRECT, clNone);
    EXPECT_EQ(r.Left, 5);
    EXPECT_EQ(r.Top, 3);
    // DT_CALCRECT keeps the top-left corner and moves the other one. The measured width loses the
    // 3 pixels of padding that belong to 10 points, and the result is rounded to whole pixels.
    EXPECT_EQ(r.Right, 5 + static_cast<int>(std::nearbyint(box.Width - 3)));
    EXPECT_EQ(r.Bottom, 3 + static_cast<int>(std::nearbyint(box.Height)));
    EXPECT_EQ(height, r.Bottom - r.Top);
    EXPECT_GT(height, 0);
    // Measuring must not paint, so the whole sheet is still white.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 200; ++x) ASSERT_EQ(sheet.At(x, y), kWhite);
}

TEST(GdiplusText, TrailingBlankIsMeasuredAsI) {
    TSheet sheet(4, 4);
    const TFont font = FontOf(QStringLiteral("Tahoma"), 10);
    // Measures in a fresh rectangle on each call, because DrawText overwrites the one it is given
    // and a second text would start from the first one's result.
    auto measured = [&](const QString& s) {
        TRect r{0, 0, 50, 20};
        sheet.Graphics.DrawText(s, -1, r, font, DT_CALCRECT, clNone);
        return r;
    };
    EXPECT_EQ(measured(QStringLiteral("a ")), measured(QStringLiteral("ai")));
    // Without this check the line above would also pass if the blank were dropped and "i" had no
    // width.
    EXPECT_NE(measured(QStringLiteral("a ")), measured(QStringLiteral("a")));
    // One blank alone is measured as it is: the padding only, less DrawText's correction.
    const std::unique_ptr<TGPFont> f = sheet.Graphics.MakeFont(font);
    TGPRectF box;
    // 1050 is the width 50 of the lambda's rectangle plus 1000, the same widening as in the test
    // before, so both sides measure in the same layout.
    sheet.Graphics.MeasureString(QStringLiteral(" "), -1, f.get(), TGPRectF{0, 0, 1050, 20}, box);
    EXPECT_EQ(measured(QStringLiteral(" ")).Right, static_cast<int>(std::nearbyint(box.Width - 3)));
}

// Text measured by the layer has to match the classic canvas at each size, or controls that mix
// the two would lay out differently. The padding correction must therefore suit sizes 8 to 20 and
// not just 10.
TEST(GdiplusText, DrawTextWidthIsTheCanvasTextWidthFrom8To20Points) {
    TSheet sheet(4, 4);
    TMeasuringCanvas canvas;
    for (const QString& text :
         {QStringLiteral("Quarterly report"), QStringLiteral("W"), QStringLiteral("ilj 1234")}) {
        for (int points = 8; points <= 20; ++points) {
            const TFont font = FontOf(QStringLiteral("Tahoma"), points);
            canvas.Font.Assign(font);
            TRect r{0, 0, 0, 0};
            sheet.Graphics.DrawText(text, -1, r, font, DT_CALCRECT, clNone);
            // One pixel of tolerance is left for the width, since the two sides reach whole pixels
            // by different ways; the height must match exactly.
            EXPECT_NEAR(r.Right - r.Left, canvas.TextWidth(text), 1)
                << points << " pt " << text.toStdString();
            EXPECT_EQ(r.Bottom - r.Top, canvas.TextHeight(text)) << points;
        }
    }
}

TEST(GdiplusText, DrawTextWithBackgroundFillsFromTheSecondColumnAndDrawsTheText) {
    TSheet sheet(120, 30);
    TFont font = FontOf(QStringLiteral("Tahoma"), 10);
    font.SetColor(clBlack);
    TRect r{10, 5, 110, 25};
    const int height = sheet.Graphics.DrawText(QStringLiteral("Mm"), -1, r, font, 0, clRed);
    // Compared with the rectangle as it stands after the call, which is also the area that the ink
    // count below scans.
    EXPECT_EQ(height, r.Bottom - r.Top);
    EXPECT_EQ(sheet.At(10, 5), kWhite);  // the fill starts one pixel right of the left edge
    EXPECT_EQ(sheet.At(11, 5), kRed);
    EXPECT_EQ(sheet.At(r.Right + 2, 6), kWhite);
    int ink = 0;
    for (int y = r.Top; y < r.Bottom; ++y)
        for (int x = r.Left; x < r.Right; ++x) ink += ARGBRed(sheet.At(x, y)) < 100;
    EXPECT_GT(ink, 10);
    // TextWidth is the measured width, padding included.
    const std::unique_ptr<TGPFont> f = sheet.Graphics.MakeFont(font);
    TGPRectF box;
    sheet.Graphics.MeasureString(QStringLiteral("Mm"), -1, f.get(), TGPRectF{0, 0, 10000, 10000}, box);
    EXPECT_EQ(sheet.Graphics.TextWidth(QStringLiteral("Mm"), font),
              static_cast<int>(std::nearbyint(box.Width)));
    EXPECT_EQ(sheet.Graphics.TextHeight(QStringLiteral("Mm"), font),
              static_cast<int>(std::nearbyint(box.Height)));
    TMeasuringCanvas canvas;
    canvas.Font.Assign(font);
    // TextWidth keeps the padding that DrawText takes off, so at 10 points it is 3 pixels more
    // than the canvas width.
    EXPECT_EQ(sheet.Graphics.TextWidth(QStringLiteral("Mm"), font),
              canvas.TextWidth(QStringLiteral("Mm")) + 3);
}

TEST(GdiplusText, DrawStringPutsInkInsideTheMeasuredBox) {
    TSheet sheet(120, 40);
    TGPFont font(QStringLiteral("Tahoma"), 12, 0, UnitPoint);
    TGPSolidBrush ink(kBlack);
    TGPStringFormat format;
    format.SetAlignment(StringAlignmentCenter);
    const TGPRectF layout{0, 0, 120, 40};
    TGPRectF box;
    ASSERT_EQ(sheet.Graphics.MeasureString(QStringLiteral("Ab"), -1, &font, layout, &format, box), Ok);
    // The format centres the text, so the middle of the measured box lies at half of the 120 pixel
    // layout, 60.
    EXPECT_NEAR(box.X + box.Width / 2, 60, 0.5);
    ASSERT_EQ(sheet.Graphics.DrawString(QStringLiteral("Ab"), -1, &font, layout, &format, &ink), Ok);
    // The start values lie outside the sheet. If no dark pixel is found, inkRight stays -1 and the
    // assertion after the loop stops the test before the comparisons.
    int inkLeft = 999, inkRight = -1;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 120; ++x)
            if (ARGBRed(sheet.At(x, y)) < 128)
                inkLeft = std::min(inkLeft, x), inkRight = std::max(inkRight, x);
    ASSERT_GE(inkRight, 0);
    EXPECT_GE(inkLeft, int(box.X));
    // The box edge can fall inside a pixel column, so it is rounded up here and cut down on the
    // left; a partly covered column still counts as inside.
    EXPECT_LE(inkRight, int(std::ceil(box.X + box.Width)));
}

TEST(GdiplusText, HotkeyPrefixAndWrapping) {
    TSheet sheet(4, 4);
    TGPFont font(QStringLiteral("Tahoma"), 10, 0, UnitPoint);
    TGPStringFormat show;
    show.SetHotkeyPrefix(HotkeyPrefixShow);
    TGPRectF plain, prefixed;
    sheet.Graphics.MeasureString(QStringLiteral("Save"), -1, &font, TGPPointF{0, 0}, nullptr, plain);
    sheet.Graphics.MeasureString(QStringLiteral("&Save"), -1, &font, TGPPointF{0, 0}, &show, prefixed);
    // With HotkeyPrefixShow the ampersand takes no room and the underline adds none, so both
    // widths are equal.
    EXPECT_EQ(plain.Width, prefixed.Width);
    TGPRectF one, wrapped;
    int fitted = 0, lines = 0;
    // A layout of size 0 means no limit, so this gives the natural width of "alpha beta", which
    // then serves as the wrap width.
    sheet.Graphics.MeasureString(QStringLiteral("alpha beta"), -1, &font, TGPRectF{0, 0, 0, 0}, nullptr, one);
    sheet.Graphics.MeasureString(QStringLiteral("alpha beta gamma"), -1, &font, TGPRectF{0, 0, one.Width, 0},
                                 nullptr, wrapped, &fitted, &lines);
    EXPECT_EQ(lines, 2);
    // The whole text fits: 5 + 1 + 4 + 1 + 5 = 16 characters, with the blank at the line break
    // counted. "alpha beta" fills the first line and "gamma" goes to the second.
    EXPECT_EQ(fitted, 16);
    EXPECT_LE(wrapped.Width, one.Width);
    EXPECT_FLOAT_EQ(wrapped.Height, 2 * one.Height);
}

// ---- pixels -----------------------------------------------------------------------------------

TEST(GdiplusPixels, HalfTransparentFillBlendsOverWhite) {
    TSheet sheet(10, 10);
    // An alpha of 128 leaves 127/255 of the white: green and blue become 255 * 127 / 255 = 127,
    // while red stays 255 because both colours have it in full.
    TGPSolidBrush half(ARGBFromChannels(128, 255, 0, 0));
    ASSERT_EQ(sheet.Graphics.FillRectangle(&half, 0, 0, 10, 10), Ok);
    const ARGB c = sheet.At(5, 5);
    EXPECT_EQ(ARGBRed(c), 255);
    EXPECT_NEAR(ARGBGreen(c), 127, 1);
    EXPECT_NEAR(ARGBBlue(c), 127, 1);
}

// A graphics made on a canvas takes over its origin and clip. With origin (10,5) the clip 6 x 20
// covers device columns 10 to 15, so the 10 x 10 fill is cut to these columns and rows 5 to 14.
TEST(GdiplusPixels, OnACanvasInItsCoordinatesAndClip) {
    QImage surface(30, 30, QImage::Format_RGB32);
    surface.fill(Qt::white);
    TCanvas canvas(&surface);
    canvas.SetOrigin({10, 5});
    canvas.SetClipRect(Rect(0, 0, 6, 20));
    TGPGraphics g(canvas);
    TGPSolidBrush blue(kBlue);
    ASSERT_EQ(g.FillRectangle(&blue, 0, 0, 10, 10), Ok);
    EXPECT_EQ(surface.pixel(10, 5), qRgb(0, 0, 255));      // logical (0,0)
    EXPECT_EQ(surface.pixel(15, 14), qRgb(0, 0, 255));     // inside the clip
    EXPECT_EQ(surface.pixel(16, 5), qRgb(255, 255, 255));  // clipped away
    EXPECT_EQ(surface.pixel(9, 5), qRgb(255, 255, 255));
    // While the canvas is handed out, the graphics is busy.
    TCanvas* dc = g.GetHDC();
    EXPECT_EQ(dc, &canvas);
    EXPECT_EQ(g.FillRectangle(&blue, 0, 0, 1, 1), ObjectBusy);
    EXPECT_EQ(g.ReleaseHDC(dc), Ok);
    // ReleaseHDC succeeded, but the refused fill before it is still stored and comes out here.
    EXPECT_EQ(g.GetLastStatus(), ObjectBusy);
}

TEST(GdiplusPixels, RedToBlueGradientStartsAndEndsAtItsColours) {
    TSheet sheet(100, 4);
    TGPLinearGradientBrush brush(TGPRectF{0, 0, 100, 4}, kRed, kBlue, LinearGradientModeHorizontal);
    ASSERT_EQ(sheet.Graphics.FillRectangle(&brush, 0, 0, 100, 4), Ok);
    const ARGB first = sheet.At(0, 2), last = sheet.At(99, 2);
    // The outer columns lie half a pixel inside the gradient, so they are nearly but not exactly
    // the end colours; the limits leave room for that.
    EXPECT_GE(ARGBRed(first), 252);
    EXPECT_LE(ARGBBlue(first), 3);
    EXPECT_LE(ARGBRed(last), 3);
    EXPECT_GE(ARGBBlue(last), 252);
    // Red may not rise and blue may not fall from one column to the next, which rules out banding
    // backwards or a wrapped end.
    for (int x = 1; x < 100; ++x) {
        EXPECT_LE(ARGBRed(sheet.At(x, 2)), ARGBRed(sheet.At(x - 1, 2))) << x;
        EXPECT_GE(ARGBBlue(sheet.At(x, 2)), ARGBBlue(sheet.At(x - 1, 2))) << x;
    }
    // A preset blend passes through its middle colour.
    const ARGB colors[3] = {kRed, kGreen, kBlue};
    const float positions[3] = {0, 0.5f, 1};
    ASSERT_EQ(brush.SetInterpolationColors(colors, positions, 3), Ok);
    sheet.Graphics.FillRectangle(&brush, 0, 0, 100, 4);
    // Column 50 of 100 is where position 0.5 lies, so green is close to full there. The preset
    // colours replace the red and blue given to the constructor.
    EXPECT_GE(ARGBGreen(sheet.At(50, 2)), 245);
}

TEST(GdiplusPixels, EllipseEdgesArePartlyCoveredOnlyWhenSmoothed) {
    // Counts the pixels that are neither black nor white, the trace of smoothing. The mode's own
    // status is checked, so an ignored setting is not taken for a result.
    auto partial = [](SmoothingMode mode) {
        TSheet sheet(40, 40);
        EXPECT_EQ(sheet.Graphics.SetSmoothingMode(mode), Ok);
        TGPSolidBrush black(kBlack);
        sheet.Graphics.FillEllipse(&black, 5.0f, 5.0f, 30.0f, 30.0f);
        int count = 0, full = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x) {
                const int r = ARGBRed(sheet.At(x, y));
                count += r > 0 && r < 255;
                full += r == 0;
            }
        // A circle of diameter 30 covers about 3.14 * 15 * 15 = 707 pixels, so more than 500 black
        // ones show that it was really filled.
        EXPECT_GT(full, 500);
        return count;
    };
    EXPECT_GT(partial(SmoothingModeAntiAlias), 20);
    EXPECT_EQ(partial(SmoothingModeNone), 0);
    // The default mode draws hard edges, the same as SmoothingModeNone.
    EXPECT_EQ(partial(SmoothingModeDefault), 0);
}

TEST(GdiplusPixels, ColourKeyLeavesTheBackgroundAlone) {
    TGPBitmap picture(8, 8);
    {
        // The inner block ends this graphics before the picture is read and drawn.
        TGPGraphics g(&picture);
        g.Clear(kMagenta);
        TGPSolidBrush green(kGreen);
        g.FillRectangle(&green, 2, 2, 4, 4);
    }
    ARGB key = 0;
    ASSERT_EQ(picture.GetPixel(0, 0, key), Ok);  // the top-left pixel's colour is the key
    TGPImageAttributes attrs;
    // Low and high end of the key are the same colour, so just this exact magenta is left out.
    ASSERT_EQ(attrs.SetColorKey(key, key), Ok);
    TSheet sheet(20, 20, kBlue);
    ASSERT_EQ(sheet.Graphics.DrawImage(&picture, TGPRectF{4, 4, 8, 8}, 0, 0, 8, 8, UnitPixel, &attrs), Ok);
    EXPECT_EQ(sheet.At(4, 4), kBlue);
    EXPECT_EQ(sheet.At(11, 11), kBlue);
    // The picture is placed at (4,4) without scaling, so this is its pixel (3,3), inside the green
    // square of 2 to 5. The two checks above hit its magenta corners.
    EXPECT_EQ(sheet.At(7, 7), kGreen);
    // Without the key the magenta frame is drawn.
    sheet.Graphics.DrawImage(&picture, TGPRectF{4, 4, 8, 8}, 0, 0, 8, 8, UnitPixel);
    EXPECT_EQ(sheet.At(4, 4), kMagenta);
}

TEST(GdiplusPixels, ColourMatrixAndRemapTableApplyWhenDrawing) {
    TGPBitmap picture(2, 1);
    picture.SetPixel(0, 0, kRed);
    picture.SetPixel(1, 0, kGreen);
    TGPImageAttributes attrs;
    // One pair, old colour and new colour: red becomes blue, and other colours pass unchanged.
    ColorMap map{kRed, kBlue};
    ASSERT_EQ(attrs.SetRemapTable(1, &map), Ok);
    TSheet remapped(2, 1);
    remapped.Graphics.DrawImage(&picture, TGPRectF{0, 0, 2, 1}, 0, 0, 2, 1, UnitPixel, &attrs);
    EXPECT_EQ(remapped.At(0, 0), kBlue);
    EXPECT_EQ(remapped.At(1, 0), kGreen);
    // Swapping red and green through the matrix; the bitmap category overrides the default one.
    ColorMatrix swap;
    // Entries [0][1] and [1][0] exchange red and green, while the remaining ones on the diagonal
    // keep blue, alpha and the constant term.
    swap.m[0][1] = swap.m[1][0] = swap.m[2][2] = swap.m[3][3] = swap.m[4][4] = 1;
    ASSERT_EQ(attrs.SetColorMatrix(&swap, ColorMatrixFlagsDefault, ColorAdjustTypeBitmap), Ok);
    TSheet swapped(2, 1);
    swapped.Graphics.DrawImage(&picture, TGPRectF{0, 0, 2, 1}, 0, 0, 2, 1, UnitPixel, &attrs);
    // The remap table sits in the default category and would give blue. Green shows that the
    // bitmap category's matrix is used instead of it, not on top of it.
    EXPECT_EQ(swapped.At(0, 0), kGreen);
    EXPECT_EQ(swapped.At(1, 0), kRed);
    ColorPalette palette{0, 1, {kRed}};
    // Asked for the default category, so the remap table applies here and the matrix does not: red
    // gives blue.
    ASSERT_EQ(attrs.GetAdjustedPalette(&palette, ColorAdjustTypeDefault), Ok);
    EXPECT_EQ(palette.Entries[0], kBlue);
    EXPECT_EQ(attrs.SetRemapTable(0, &map), InvalidParameter);
}

// The source is 4 pixels wide but the picture has 2, so columns 2 and 3 lie outside it. Clamp
// paints them in its colour, tile repeats the picture, and without attributes they are not drawn.
TEST(GdiplusPixels, SourceBeyondTheImageFollowsTheWrapMode) {
    TGPBitmap picture(2, 2);
    TGPGraphics(&picture).Clear(kRed);
    TGPImageAttributes clamp, tile;
    ASSERT_EQ(clamp.SetWrapMode(WrapModeClamp, kGreen), Ok);
    ASSERT_EQ(tile.SetWrapMode(WrapModeTile), Ok);
    TSheet a(4, 2), b(4, 2), c(4, 2);
    a.Graphics.DrawImage(&picture, TGPRectF{0, 0, 4, 2}, 0, 0, 4, 2, UnitPixel, &clamp);
    b.Graphics.DrawImage(&picture, TGPRectF{0, 0, 4, 2}, 0, 0, 4, 2, UnitPixel, &tile);
    c.Graphics.DrawImage(&picture, TGPRectF{0, 0, 4, 2}, 0, 0, 4, 2, UnitPixel);
    EXPECT_EQ(a.At(1, 1), kRed);
    EXPECT_EQ(a.At(3, 1), kGreen);
    EXPECT_EQ(b.At(3, 1), kRed);
    EXPECT_EQ(c.At(1, 1), kRed);
    EXPECT_EQ(c.At(3, 1), kWhite);
    TGPImageAttributes attrs;
    // The source rectangle can be given in pixels; another unit is answered with NotImplemented
    // and not converted silently.
    EXPECT_EQ(a.Graphics.DrawImage(&picture, TGPRectF{0, 0, 4, 2}, 0, 0, 4, 2, UnitInch, &attrs),
              NotImplemented);
    // A callback that returns true asks for the drawing to stop, and the call reports Aborted.
    EXPECT_EQ(a.Graphics.DrawImage(
                  &picture, TGPRectF{0, 0, 4, 2}, 0, 0, 4, 2, UnitPixel, nullptr, [](void*) { return true; },
                  nullptr),
              Aborted);
}

TEST(GdiplusPixels, ClassicDrawingOnAnImageThroughItsCanvas) {
    TSheet sheet(10, 10);
    TCanvas* dc = sheet.Graphics.GetHDC();
    ASSERT_NE(dc, nullptr);
    // The canvas can be lent out once at a time: a second request gives null and stores
    // ObjectBusy, and the first pointer stays valid.
    EXPECT_EQ(sheet.Graphics.GetHDC(), nullptr);
    EXPECT_EQ(sheet.Graphics.GetLastStatus(), ObjectBusy);
    dc->Brush.SetColor(clBlue);
    dc->FillRect(Rect(0, 0, 5, 5));
    EXPECT_EQ(sheet.Graphics.ReleaseHDC(dc), Ok);
    EXPECT_EQ(sheet.At(2, 2), kBlue);
    EXPECT_EQ(sheet.At(7, 7), kWhite);
    // The canvas was given back two checks earlier, so a second release has nothing to match.
    EXPECT_EQ(sheet.Graphics.ReleaseHDC(dc), InvalidParameter);
}

TEST(GdiplusPixels, HatchKeepsToTheSurfaceGrid) {
    QImage surface(16, 4, QImage::Format_RGB32);
    surface.fill(Qt::white);
    TCanvas canvas(&surface);
    canvas.SetOrigin({3, 0});
    TGPGraphics g(canvas);
    // Together with the origin this moves the drawing by 3 + 2 = 5 columns, so the fill from -5
    // covers the surface from column 0. A pattern that moved along would have lines at columns 5
    // and 13; it keeps to column 8.
    g.TranslateTransform(2, 0);
    TGPHatchBrush hatch(HatchStyleVertical, kBlack, kWhite);
    g.FillRectangle(&hatch, -5, 0, 20, 4);
    EXPECT_EQ(surface.pixel(8, 1), qRgb(0, 0, 0));
    EXPECT_EQ(surface.pixel(5, 1), qRgb(255, 255, 255));
}

// Finite coordinates far beyond the range of an int are clipped and give Ok, while infinity is
// refused. A direct conversion of such floats to int would be undefined behaviour.
TEST(GdiplusPixels, FarAwayCoordinatesAreHarmless) {
    TSheet sheet(10, 10);
    TGPSolidBrush red(kRed);
    TGPPen pen(kRed, 3);
    EXPECT_EQ(sheet.Graphics.FillRectangle(&red, -1e30f, -1e30f, 2e30f, 2e30f), Ok);
    EXPECT_EQ(sheet.Graphics.DrawLine(&pen, -1e20f, 5, 1e20f, 5), Ok);
    EXPECT_EQ(sheet.Graphics.DrawEllipse(&pen, 1e9f, 1e9f, 1e9f, 1e9f), Ok);
    TGPBitmap small(2, 2);
    EXPECT_EQ(sheet.Graphics.DrawImage(&small, -1e9f, -1e9f, 2e9f, 2e9f), Ok);
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(sheet.Graphics.DrawLine(&pen, 0, 0, inf, 0), InvalidParameter);
    EXPECT_EQ(sheet.Graphics.ScaleTransform(inf, 1), InvalidParameter);
    TGPFont font(QStringLiteral("Tahoma"), 10);
    // Starts with values that differ from the expected ones, so a call that left the box untouched
    // would be noticed.
    TGPRectF box{1, 1, 1, 1};
    EXPECT_EQ(sheet.Graphics.MeasureString(QString(), -1, &font, TGPRectF{3, 4, 50, 50}, box), Ok);
    EXPECT_EQ(box, (TGPRectF{3, 4, 0, 0}));
    // A length of -1 stands for the whole text; another negative length is an error.
    EXPECT_EQ(sheet.Graphics.MeasureString(QStringLiteral("abc"), -2, &font, TGPRectF{}, box),
              InvalidParameter);
}

TEST(GdiplusPixels, PathGradientIsRadialFromTheCentreAndStaysInsideThePath) {
    TGPGraphicsPath circle;
    circle.AddEllipse(10.0f, 10.0f, 20.0f, 20.0f);
    TGPPathGradientBrush brush(&circle);
    brush.SetCenterColor(kRed);
    brush.SetCenterPoint(TGPPoint{20, 20});
    // One colour is accepted for an ellipse path of 13 points, so fewer colours than points are
    // allowed, and the whole edge becomes blue.
    const ARGB surround[1] = {kBlue};
    int count = 1;
    ASSERT_EQ(brush.SetSurroundColors(surround, count), Ok);
    TSheet sheet(40, 40);
    ASSERT_EQ(sheet.Graphics.FillRectangle(&brush, 0, 0, 40, 40), Ok);
    EXPECT_GE(ARGBRed(sheet.At(20, 20)), 225);
    // The pixel is about 8.5 from the centre of a circle of radius 10, so roughly 85 percent of
    // the way to blue: 0.85 * 255 = 217.
    EXPECT_GE(ARGBBlue(sheet.At(11, 20)), 200);
    // The fill rectangle covers this pixel, but it lies outside the circle and must stay white.
    EXPECT_EQ(sheet.At(2, 2), kWhite);
    EXPECT_GT(ARGBRed(sheet.At(20, 20)), ARGBRed(sheet.At(15, 20)));
}

TEST(GdiplusPixels, HatchAndTextureBrushes) {
    TGPHatchBrush hatch(HatchStyleCross, kBlack, kWhite);
    ARGB fore = 0;
    EXPECT_EQ(hatch.GetForegroundColor(fore), Ok);
    EXPECT_EQ(fore, kBlack);
    TSheet sheet(16, 16, kRed);
    sheet.Graphics.FillRectangle(&hatch, 0, 0, 16, 16);
    // The cross has its lines at columns and rows that are multiples of 8: (0,3) is on a vertical
    // line, (8,8) on both, and (3,3) between them.
    EXPECT_EQ(sheet.At(0, 3), kBlack);
    EXPECT_EQ(sheet.At(8, 8), kBlack);
    EXPECT_EQ(sheet.At(3, 3), kWhite);
    TGPBitmap tile(2, 2);
    tile.SetPixel(0, 0, kRed);
    tile.SetPixel(1, 1, kRed);
    tile.SetPixel(1, 0, kBlue);
    tile.SetPixel(0, 1, kBlue);
    TGPTextureBrush texture(&tile);
    ASSERT_EQ(texture.GetLastStatus(), Ok);
    sheet.Graphics.FillRectangle(&texture, 0, 0, 16, 16);
    // The tile repeats every 2 pixels from the origin: (4,4) falls on its pixel (0,0), red, and
    // (5,4) on (1,0), blue.
    EXPECT_EQ(sheet.At(4, 4), kRed);
    EXPECT_EQ(sheet.At(5, 4), kBlue);
    ASSERT_EQ(texture.SetWrapMode(WrapModeClamp), Ok);
    TSheet clamped(8, 8);
    clamped.Graphics.FillRectangle(&texture, 0, 0, 8, 8);
    EXPECT_EQ(clamped.At(1, 1), kRed);
    // With clamp the tile is painted once at the origin, so beyond its 2 x 2 pixels the sheet is
    // left as it was.
    EXPECT_EQ(clamped.At(5, 5), kWhite);
}

// ---- transforms, clips, paths -----------------------------------------------------------------

TEST(GdiplusGeometry, MatrixOrderPrependAndAppend) {
    // Prepend applies the new step before the existing ones: 1 * 2 + 10 = 12. Append applies it
    // after them: (1 + 10) * 2 = 22.
    struct Case {
        MatrixOrder order;
        TGPPointF expected;
    } cases[] = {{MatrixOrderPrepend, {12, 2}}, {MatrixOrderAppend, {22, 2}}};
    for (const Case& c : cases) {
        TGPMatrix m;
        m.Translate(10, 0);
        m.Scale(2, 2, c.order);
        TGPPointF p{1, 1};
        ASSERT_EQ(m.TransformPoints(&p), Ok);
        EXPECT_EQ(p, c.expected) << c.order;
    }
    // Starting from the identity, both orders must give the same turn about (5,5). RotateAt is
    // made of several steps, and adding them in the wrong sequence for one order would move the
    // centre.
    for (MatrixOrder order : {MatrixOrderPrepend, MatrixOrderAppend}) {
        TGPMatrix r;
        r.RotateAt(90, TGPPointF{5, 5}, order);
        TGPPoint p{10, 5};
        r.TransformPoints(&p);
        EXPECT_EQ(p, (TGPPoint{5, 10})) << order;
    }
    TGPMatrix m(1, 0, 0, 1, 7, 9);
    EXPECT_EQ(m.OffsetX(), 7);
    EXPECT_EQ(m.OffsetY(), 9);
    TGPPoint v{1, 1};
    // A vector has a direction but no place, so the offset (7,9) is not added to it.
    m.TransformVectors(&v);
    EXPECT_EQ(v, (TGPPoint{1, 1}));
    EXPECT_FALSE(m.IsIdentity());
    m.Reset();
    EXPECT_TRUE(m.IsIdentity());
    // The three points are the images of the top-left, top-right and bottom-left corners. The 10 x
    // 20 rectangle is doubled and moved by (10,10), so its far corner goes to 10 * 2 + 10 = 30 and
    // 20 * 2 + 10 = 50.
    const TGPPointF plg[3] = {{10, 10}, {30, 10}, {10, 50}};
    TGPMatrix fit(TGPRectF{0, 0, 10, 20}, plg);
    TGPPointF corner{10, 20};
    fit.TransformPoints(&corner);
    EXPECT_EQ(corner, (TGPPointF{30, 50}));
}

TEST(GdiplusGeometry, GraphicsTransformMovesDrawing) {
    TSheet sheet(20, 20);
    sheet.Graphics.TranslateTransform(10, 0);
    sheet.Graphics.ScaleTransform(2, 2);  // prepended: scaled first, then moved
    TGPSolidBrush red(kRed);
    sheet.Graphics.FillRectangle(&red, 0, 0, 2, 2);
    // The square from 0 to 2 is doubled to 0 to 4 and then moved to columns 10 to 13. In the other
    // order it would begin at column 20, off the sheet.
    EXPECT_EQ(sheet.RedBox(), (TGPRect{10, 0, 4, 4}));
}

TEST(GdiplusGeometry, ClipCombining) {
    // The path is owned by a temporary and dies at the end of the SetClip statement, so the clip
    // must not depend on it afterwards.
    auto rect = [](float x, float y, float w, float h) {
        auto p = std::make_unique<TGPGraphicsPath>();
        p->AddRectangle(TGPRectF{x, y, w, h});
        return p;
    };
    // The first clip covers columns 0 to 9 and the second 5 to 14, so x = 2 is in the first alone,
    // 7 in both and 12 in the second alone. Exclude keeps the first without the second, Complement
    // the second without the first.
    struct Case {
        CombineMode mode;
        bool at2, at7, at12;  // painted at x = 2, 7 and 12
    } cases[] = {{CombineModeReplace, false, true, true},  {CombineModeIntersect, false, true, false},
                 {CombineModeUnion, true, true, true},     {CombineModeXor, true, false, true},
                 {CombineModeExclude, true, false, false}, {CombineModeComplement, false, false, true}};
    for (const Case& c : cases) {
        TSheet sheet(20, 4);
        sheet.Graphics.SetClip(rect(0, 0, 10, 4).get());
        sheet.Graphics.SetClip(rect(5, 0, 10, 4).get(), c.mode);
        TGPSolidBrush red(kRed);
        sheet.Graphics.FillRectangle(&red, 0, 0, 20, 4);
        EXPECT_EQ(sheet.At(2, 1) == kRed, c.at2) << c.mode;
        EXPECT_EQ(sheet.At(7, 1) == kRed, c.at7) << c.mode;
        EXPECT_EQ(sheet.At(12, 1) == kRed, c.at12) << c.mode;
        // Column 17 lies in neither clip, so no mode may paint it.
        EXPECT_EQ(sheet.At(17, 1), kWhite) << c.mode;
    }
    TSheet sheet(20, 4);
    TGPRegion region(TGPRectF{0, 0, 4, 4});
    TGPRegion other(TGPRectF{16, 0, 4, 4});
    region.Union(&other);
    sheet.Graphics.SetClip(&region);
    // Narrows the current clip of columns 0 to 3 and 16 to 19 to columns 2 to 3 and 16 to 19.
    sheet.Graphics.ExcludeClip(TGPRectF{0, 0, 2, 4});
    TGPSolidBrush red(kRed);
    sheet.Graphics.FillRectangle(&red, 0, 0, 20, 4);
    EXPECT_EQ(sheet.At(1, 1), kWhite);
    EXPECT_EQ(sheet.At(3, 1), kRed);
    EXPECT_EQ(sheet.At(10, 1), kWhite);
    EXPECT_EQ(sheet.At(18, 1), kRed);
    sheet.Graphics.ResetClip();
    sheet.Graphics.FillRectangle(&red, 0, 0, 20, 4);
    EXPECT_EQ(sheet.At(10, 1), kRed);
}

TEST(GdiplusGeometry, PathFiguresPointsAndTypes) {
    TGPGraphicsPath path;
    path.AddLine(0.0f, 0.0f, 10.0f, 0.0f);
    path.AddLine(10.0f, 0.0f, 10.0f, 10.0f);   // continues the figure without repeating its start
    path.AddLine(20.0f, 20.0f, 30.0f, 20.0f);  // joined by a line
    path.CloseFigure();
    path.AddEllipse(0.0f, 0.0f, 10.0f, 10.0f);
    // The lines leave 5 points: (0,0), (10,0), (10,10), (20,20) and (30,20). The ellipse is four
    // Bezier curves, one start point and 4 * 3 more.
    ASSERT_EQ(path.GetPointCount(), 5 + 13);
    std::vector<std::uint8_t> types(18);
    ASSERT_EQ(path.GetPathTypes(types.data(), 18), Ok);
    // 0 starts a figure, 1 is the end of a line, and 0x80 is added to the last point of a closed
    // figure. Index 5 is therefore the start of the ellipse.
    EXPECT_EQ(std::vector<std::uint8_t>(types.begin(), types.begin() + 6),
              (std::vector<std::uint8_t>{0, 1, 1, 1, 0x81, 0}));
    // 3 marks a Bezier point, and the ellipse closes itself, so its last point carries the 0x80
    // flag as well.
    EXPECT_EQ(types[17], 0x83);
    TGPRectF bounds;
    ASSERT_EQ(path.GetBounds(bounds), Ok);
    EXPECT_EQ(bounds, (TGPRectF{0, 0, 30, 20}));
    TGPPen wide(kBlack, 4);
    path.GetBounds(bounds, nullptr, &wide);
    // Half of the pen's width 4 is added on each side: the box starts at -2 and grows by 4 in both
    // directions.
    EXPECT_EQ(bounds, (TGPRectF{-2, -2, 34, 24}));
    std::vector<TGPPointF> few(3);
    // The path has 18 points, so room for 3 is refused.
    EXPECT_EQ(path.GetPathPoints(few.data(), 3), InsufficientBuffer);
    const TGPPointF two[2] = {{0, 0}, {1, 1}};
    // A polygon needs at least 3 points.
    EXPECT_EQ(path.AddPolygon(two, 2), InvalidParameter);
    // A round trip through points and types draws the same.
    std::vector<TGPPointF> pts(18);
    path.GetPathPoints(pts.data(), 18);
    TGPGraphicsPath copy(pts.data(), types.data(), 18);
    TSheet a(40, 40), b(40, 40);
    TGPSolidBrush red(kRed);
    a.Graphics.FillPath(&red, &path);
    b.Graphics.FillPath(&red, &copy);
    EXPECT_EQ(a.RedBox(), b.RedBox());
    EXPECT_GE(a.RedBox().Width, 28);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) ASSERT_EQ(a.At(x, y), b.At(x, y)) << x << "," << y;
}

TEST(GdiplusGeometry, ArcsPiesAndStrings) {
    TGPGraphicsPath pie;
    // Angles start at the positive x axis and grow clockwise, since y points down; 0 to 90 is
    // therefore the quarter right of and below the centre (10,10).
    pie.AddPie(0.0f, 0.0f, 20.0f, 20.0f, 0, 90);  // the lower right quarter
    TSheet sheet(20, 20);
    TGPSolidBrush red(kRed);
    sheet.Graphics.FillPath(&red, &pie);
    EXPECT_EQ(sheet.At(14, 14), kRed);
    EXPECT_EQ(sheet.At(5, 14), kWhite);
    EXPECT_EQ(sheet.At(14, 5), kWhite);
    TGPGraphicsPath text;
    ASSERT_EQ(text.AddString(QStringLiteral("H"), -1, TGPFontFamily::GenericSansSerif(), 0, 20,
                             TGPPointF{0, 0}, nullptr),
              Ok);
    EXPECT_GT(text.GetPointCount(), 4);
    TGPRectF bounds;
    text.GetBounds(bounds);
    // The size 20 is that of the em square, and a capital letter is lower than that, so the
    // outline's height is checked within a range and not for one value.
    EXPECT_GT(bounds.Height, 10);
    EXPECT_LT(bounds.Height, 22);
}

// A pen made from a brush reports the matching pen type and can give back a copy of the brush. For
// a gradient the copy carries NotImplemented as its status but still fills.
TEST(GdiplusGeometry, PenBrushKinds) {
    TGPLinearGradientBrush gradient(TGPPoint{0, 0}, TGPPoint{10, 0}, kRed, kBlue);
    struct Case {
        const TGPBrush* brush;
        PenType type;
        Status brushStatus;
    };
    TGPSolidBrush solid(kRed);
    TGPHatchBrush hatch(HatchStyleVertical, kRed, kBlue);
    const Case cases[] = {{&solid, PenTypeSolidColor, Ok},
                          {&hatch, PenTypeHatchFill, Ok},
                          {&gradient, PenTypeLinearGradient, NotImplemented}};
    for (const Case& c : cases) {
        TGPPen pen(c.brush, 2);
        EXPECT_EQ(pen.GetPenType(), c.type);
        const std::unique_ptr<TGPBrush> copy = pen.GetBrush();
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->GetLastStatus(), c.brushStatus);
        TSheet sheet(10, 10);
        EXPECT_EQ(sheet.Graphics.FillRectangle(copy.get(), 0, 0, 10, 10), Ok);
        EXPECT_NE(sheet.At(5, 5), kWhite);
    }
    TGPPen pen(kRed, 1);
    EXPECT_EQ(pen.SetDashStyle(DashStyleDot), Ok);
    EXPECT_EQ(pen.GetDashStyle(), DashStyleDot);
    TSheet sheet(20, 3);
    sheet.Graphics.DrawLine(&pen, 0, 1.5f, 20, 1.5f);
    // The pen is 1 pixel wide, so a dot and the gap after it take one column each. The line at y =
    // 1.5 runs through the middle of row 1.
    EXPECT_EQ(sheet.At(0, 1), kRed);
    EXPECT_EQ(sheet.At(1, 1), kWhite);
    EXPECT_EQ(sheet.At(2, 1), kRed);
}

// ---- images -----------------------------------------------------------------------------------

TEST(GdiplusImages, FormatsOfDecodedImages) {
    const QImage sample = Sample(5, 4, false);
    struct Case {
        const char* codec;
        TGPImageFormat format;
    } cases[] = {{"png", ifPNG}, {"ico", ifIcon}, {"bmp", ifBMP}, {"jpeg", ifJPEG}, {"tiff", ifTIFF}};
    for (const Case& c : cases) {
        const std::unique_ptr<TGPImage> image = ImageOf(Encoded(sample, c.codec));
        EXPECT_EQ(image->GetLastStatus(), Ok) << c.codec;
        EXPECT_EQ(image->GetFormat(), c.format) << c.codec;
        EXPECT_EQ(image->GetWidth(), 5u) << c.codec;
        EXPECT_EQ(image->GetHeight(), 4u) << c.codec;
    }
    // Qt writes no GIF: a one-pixel GIF by hand.
    const std::unique_ptr<TGPImage> gif = ImageOf(QByteArray::fromHex(
        "47494638396101000100800000000000ffffff21f90401000000002c00000000010001000002024401003b"));
    EXPECT_EQ(gif->GetLastStatus(), Ok);
    EXPECT_EQ(gif->GetFormat(), ifGIF);
    EXPECT_EQ(gif->GetWidth(), 1u);
    // These numbers are fixed on purpose: a change in the order of the enumeration would go
    // unnoticed by the comparisons by name above.
    EXPECT_EQ(ifPNG, 6);
    EXPECT_EQ(ifIcon, 10);
    // A format outside the list is not read.
    const std::unique_ptr<TGPImage> ppm = ImageOf(Encoded(sample, "ppm"));
    EXPECT_EQ(ppm->GetLastStatus(), UnknownImageFormat);
    EXPECT_EQ(ppm->GetFormat(), ifUndefined);
    // A PNG with alpha keeps it; one without has none.
    EXPECT_TRUE(ImageOf(Encoded(Sample(2, 2, true), "png"))->HasAlphaChannel());
    EXPECT_FALSE(ImageOf(Encoded(Sample(2, 2, false), "png"))->HasAlphaChannel());
}

TEST(GdiplusImages, DamagedHugeAndForeignDataFailWithoutCrashing) {
    const QByteArray png = Encoded(Sample(16, 16, false), "png");
    struct Case {
        const char* what;
        // The PNG cuts hit different stages: 40 bytes hold the signature and header chunk but no
        // picture data, while cutting 30 bytes removes the 12 byte end chunk and part of what
        // precedes it.
        QByteArray bytes;
    } cases[] = {{"empty", QByteArray()},
                 {"garbage", QByteArray(200, 'x')},
                 {"truncated png", png.left(40)},
                 {"png cut in its data", png.left(png.size() - 30)},
                 {"jpeg header only", QByteArray::fromHex("ffd8ffe000104a46494600")}};
    for (const Case& c : cases) {
        const std::unique_ptr<TGPImage> image = ImageOf(c.bytes);
        const Status s = image->GetLastStatus();
        if (s == Ok) {  // a decoder may give what it could read; it is a real image then
            EXPECT_GT(image->GetWidth(), 0u) << c.what;
        } else {
            EXPECT_EQ(image->GetWidth(), 0u) << c.what;
        }
        // Drawing a failed image is part of the test: it may return an error but must not crash,
        // so the result is not looked at.
        TSheet sheet(4, 4);
        sheet.Graphics.DrawImage(image.get(), 0, 0);
    }
    EXPECT_NE(ImageOf(QByteArray(200, 'x'))->GetLastStatus(), Ok);
    // A PNG header that claims 100000 x 100000 pixels.
    QByteArray huge = png;
    // 100000 is 0x000186A0, written with the high byte first as PNG requires, once for the width
    // and once for the height.
    const char dims[8] = {0, 1, char(0x86), char(0xA0), 0, 1, char(0x86), char(0xA0)};
    // The size fields start at 16, after the 8 byte signature and the header chunk's length and
    // type of 4 bytes each.
    huge.replace(16, 8, QByteArray(dims, 8));
    // The checksum covers the chunk's type and its 13 data bytes, 17 bytes from offset 12, and is
    // stored at 29. Without a new one a decoder could refuse the file for the checksum, and the
    // size limit would not be tested.
    const std::uint32_t crc = Crc32(huge.mid(12, 17));
    for (int i = 0; i < 4; ++i) huge[29 + i] = char(crc >> (24 - 8 * i));
    EXPECT_EQ(ImageOf(huge)->GetLastStatus(), OutOfMemory);
    // A GIF of one 1 x 1 frame on a logical screen of 65286 x 252: the decoder makes the whole
    // screen (66 MB, for 43 bytes) though the size it reports is the frame's, so the screen is
    // refused from the header, before any decoding; a decoder allowed 1 MB shows that order.
    QByteArray wideGif = QByteArray::fromHex(
        "47494638396101000100800000000000ffffff21f90401000000002c00000000010001000002024401003b");
    // A GIF keeps the logical screen size at offset 6, low byte first: 06 ff is 0xFF06 = 65286 and
    // fc 00 is 252.
    wideGif.replace(6, 4, QByteArray::fromHex("06fffc00"));
    // The limit holds for the whole process, so it is saved here and put back below. The check
    // between is an EXPECT, which lets the test run on to the restoring line if it fails.
    const int allocationLimit = QImageReader::allocationLimit();
    QImageReader::setAllocationLimit(1);
    EXPECT_EQ(ImageOf(wideGif)->GetLastStatus(), OutOfMemory);
    QImageReader::setAllocationLimit(allocationLimit);
    // 100000 * 100000 is 10 to the 10th pixels, more than a 32-bit product can hold, so the size
    // check has to be done in a wider type.
    TGPBitmap tooBig(100000, 100000);
    EXPECT_EQ(tooBig.GetLastStatus(), OutOfMemory);
    TGPBitmap badFormat(4, 4, 12345);
    EXPECT_EQ(badFormat.GetLastStatus(), InvalidParameter);
    TGPImage nilStream(static_cast<QIODevice*>(nullptr));
    EXPECT_EQ(nilStream.GetLastStatus(), InvalidParameter);
}

// Bytes of every readable format, changed at random places (fixed seed), decode to an image or
// to a failure status and are drawn without harm.
TEST(GdiplusImages, AlteredImageBytesNeverCrash) {
    const QImage sample = Sample(9, 7, true);
    std::vector<QByteArray> sources;
    for (const char* codec : {"png", "bmp", "ico", "jpeg", "tiff"}) sources.push_back(Encoded(sample, codec));
    sources.push_back(QByteArray::fromHex(
        "47494638396101000100800000000000ffffff21f90401000000002c00000000010001000002024401003b"));
    std::uint32_t seed = 12345;
    // Unsigned arithmetic wraps at 2 to the 32nd, so the sequence is the same on every platform
    // and a failing round can be repeated. The seed runs on across the sources.
    auto next = [&seed]() { return seed = seed * 1664525u + 1013904223u; };
    TSheet sheet(8, 8);
    int decoded = 0;
    for (const QByteArray& source : sources) {
        for (int round = 0; round < 60; ++round) {
            QByteArray bytes = source;
            // One to four bytes are changed in each round.
            const int changes = 1 + static_cast<int>(next() % 4);
            for (int i = 0; i < changes; ++i) {
                // Most changes fall in the headers, where sizes and offsets live.
                const int at = static_cast<int>(
                    next() % static_cast<std::uint32_t>(i == 0 ? std::min<qsizetype>(64, bytes.size())
                                                               : bytes.size()));
                // Takes the top byte of the number, since the low bits of such a generator repeat
                // in short cycles.
                bytes[at] = static_cast<char>(next() >> 24);
            }
            // Rounds 0, 7, 14 and so on up to 56 also cut the file, to a length between 0 and one
            // byte less than it had.
            if (round % 7 == 0)
                bytes.truncate(static_cast<int>(next() % static_cast<std::uint32_t>(bytes.size())));
            const std::unique_ptr<TGPImage> image = ImageOf(bytes);
            if (image->GetLastStatus() == Ok) {
                ++decoded;
                // The cast comes before the multiplication, so a large width and height cannot
                // wrap to a small product and slip under the limit.
                EXPECT_LE(static_cast<long long>(image->GetWidth()) * image->GetHeight(), kMaxImagePixels);
            }
            sheet.Graphics.DrawImage(image.get(), TGPRectF{0, 0, 8, 8});
        }
    }
    // Guards the test itself: if no altered file decoded, the size check and the drawing of
    // decoded images would not have run.
    EXPECT_GT(decoded, 0);
}

TEST(GdiplusImages, MetafilesAreRecognisedButNotDrawn) {
    // Just enough for recognition: a block of header size with the record type 1 at the start and
    // the signature " EMF" at offset 40.
    QByteArray emf(88, '\0');
    emf[0] = 1;
    emf.replace(40, 4, QByteArray(" EMF"));
    const std::unique_ptr<TGPImage> image = ImageOf(emf);
    EXPECT_EQ(image->GetLastStatus(), Ok);
    EXPECT_EQ(image->GetFormat(), ifEMF);
    EXPECT_EQ(image->GetWidth(), 0u);
    TSheet sheet(4, 4);
    // Ok without painting: a metafile loads and has a format, but its size is 0 and drawing it
    // leaves the sheet white.
    EXPECT_EQ(sheet.Graphics.DrawImage(image.get(), TGPRectF{0, 0, 4, 4}), Ok);
    EXPECT_EQ(sheet.At(1, 1), kWhite);
    const std::unique_ptr<TGPImage> wmf = ImageOf(QByteArray::fromHex("d7cdc69a0000000000000000"));
    EXPECT_EQ(wmf->GetFormat(), ifWMF);
}

TEST(GdiplusImages, PixelAccessRotationAndThumbnails) {
    TGPBitmap bitmap(3, 2);
    EXPECT_EQ(bitmap.SetPixel(2, 0, kRed), Ok);
    // Columns are 0 to 2, so x = 3 is the first one outside.
    EXPECT_EQ(bitmap.SetPixel(3, 0, kRed), InvalidParameter);
    // Starts at 1, so the 0 expected below must have come from GetPixel.
    ARGB c = 1;
    EXPECT_EQ(bitmap.GetPixel(0, 0, c), Ok);
    EXPECT_EQ(c, 0u);  // a new ARGB bitmap is transparent
    ASSERT_EQ(bitmap.RotateFlip(Rotate90FlipNone), Ok);
    EXPECT_EQ(bitmap.GetWidth(), 2u);
    EXPECT_EQ(bitmap.GetHeight(), 3u);
    bitmap.GetPixel(1, 2, c);  // the top-right corner turned clockwise to the bottom right
    EXPECT_EQ(c, kRed);
    ASSERT_EQ(bitmap.RotateFlip(RotateNoneFlipX), Ok);
    // Mirroring a width of 2 takes column 1 to column 0, and the row stays 2.
    bitmap.GetPixel(0, 2, c);
    EXPECT_EQ(c, kRed);
    const std::unique_ptr<TGPImage> thumb = bitmap.GetThumbnailImage(0, 0);
    // Asking for size 0 gives the default thumbnail, 120 pixels wide.
    EXPECT_EQ(thumb->GetWidth(), 120u);
    std::unique_ptr<TBitmap> flat;
    // The flat bitmap has no alpha, so the transparent pixels take the given white background,
    // while the opaque red one keeps its colour.
    ASSERT_EQ(bitmap.GetHBITMAP(kWhite, flat), Ok);
    EXPECT_EQ(flat->Image().pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(flat->Image().pixel(0, 2), qRgb(255, 0, 0));
}

// Saved files are read back by Pillow, an independent decoder.
TEST(GdiplusImages, SavedFilesReadBackByPillow) {
    const QString python = QStringLiteral("/usr/bin/python3");
    // Any result but 0, be it a missing interpreter or a failed import, skips the test instead of
    // failing it.
    if (QProcess::execute(python, {QStringLiteral("-c"), QStringLiteral("import PIL.Image")}) != 0)
        GTEST_SKIP() << "python3 with PIL is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TGPBitmap bitmap(7, 5, PixelFormat24bppRGB);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            bitmap.SetPixel(x, y, OpaqueARGB(std::uint8_t(x * 36), std::uint8_t(y * 60), 200));
    struct Case {
        const char* file;
        TGUID encoder;
        bool lossless;
        TGPImageFormat format;
    } cases[] = {{"a.png", EncoderPNG, true, ifPNG},
                 {"a.bmp", EncoderBMP, true, ifBMP},
                 {"a.tif", EncoderTIFF, true, ifTIFF},
                 {"a.jpg", EncoderJPEG, false, ifJPEG}};
    // The parameter block holds the address of this variable, so it must live as long as the Save
    // calls in the loop.
    const std::uint32_t quality = 95;
    EncoderParameters params{1,
                             {EncoderParameter{EncoderQuality, 1, EncoderParameterValueTypeLong, &quality}}};
    for (const Case& c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.file));
        // The quality goes to the JPEG encoder alone; the others are called without parameters.
        ASSERT_EQ(bitmap.Save(path, c.encoder, c.encoder == EncoderJPEG ? &params : nullptr), Ok) << c.file;
        QProcess py;
        // Arguments are passed as a list and not through a shell, so the path needs no quoting.
        // The script prints the size on one line and the pixels on the next, row by row.
        py.start(
            python,
            {QStringLiteral("-c"),
             QStringLiteral("import sys\nfrom PIL import Image\nim = Image.open(sys.argv[1]).convert('RGB')\n"
                            "print(im.size[0], im.size[1])\n"
                            "print(' '.join('%d,%d,%d' % im.getpixel((x, y)) for y in range(im.size[1]) "
                            "for x in range(im.size[0])))"),
             path});
        ASSERT_TRUE(py.waitForFinished(30000));
        ASSERT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();
        const QStringList lines = QString::fromLatin1(py.readAllStandardOutput()).split(QLatin1Char('\n'));
        ASSERT_GE(lines.size(), 2);
        EXPECT_EQ(lines[0], QStringLiteral("7 5")) << c.file;
        const QStringList pixels = lines[1].split(QLatin1Char(' '));
        ASSERT_EQ(pixels.size(), 35) << c.file;
        // Lossless files give every pixel back; the JPEG file is close on average.
        double error = 0;
        for (int i = 0; i < 35; ++i) {
            const QStringList rgb = pixels[i].split(QLatin1Char(','));
            ARGB expected = 0;
            // Turns the running number back into a position: pixel 9 is column 9 % 7 = 2 in row 9
            // / 7 = 1.
            bitmap.GetPixel(i % 7, i / 7, expected);
            const int dr = rgb[0].toInt() - ARGBRed(expected), dg = rgb[1].toInt() - ARGBGreen(expected),
                      db = rgb[2].toInt() - ARGBBlue(expected);
            if (c.lossless) {
                EXPECT_TRUE(dr == 0 && dg == 0 && db == 0)
                    << c.file << " pixel " << i << ": " << pixels[i].toStdString();
            }
            error += std::abs(dr) + std::abs(dg) + std::abs(db);
        }
        // The mean error over 35 pixels with 3 channels, 105 values. For JPEG up to 12 steps are
        // accepted, because its compression changes single pixels.
        EXPECT_LT(error / (35 * 3), c.lossless ? 0.01 : 12.0) << c.file;
        // And the layer reads its own file back.
        TGPImage back(path);
        EXPECT_EQ(back.GetLastStatus(), Ok) << c.file;
        EXPECT_EQ(back.GetFormat(), c.format) << c.file;
    }
    // The GIF encoder is known but cannot write, so the answer is NotImplemented, and no empty
    // file may be left behind.
    EXPECT_EQ(bitmap.Save(dir.filePath(QStringLiteral("a.gif")), EncoderGIF), NotImplemented);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("a.gif"))));
    EXPECT_EQ(bitmap.SaveAdd(nullptr, nullptr), InvalidParameter);
}

TEST(GdiplusImages, SaveToAStreamAndLoadBack) {
    TGPBitmap bitmap(4, 3);
    // Clear writes the colour with its alpha and does not blend. The exact comparison below
    // matters: passing through premultiplied 8-bit channels would turn 30 at alpha 100 into 12 and
    // back into 31.
    TGPGraphics(&bitmap).Clear(ARGBFromChannels(100, 10, 20, 30));
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    ASSERT_EQ(bitmap.Save(&out, EncoderPNG), Ok);
    // A second buffer on the same bytes, because the first was opened for writing only and stands
    // at the end of the data.
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    const std::unique_ptr<TGPBitmap> back = TGPBitmap::FromStream(&in);
    ASSERT_EQ(back->GetLastStatus(), Ok);
    ARGB c = 0;
    back->GetPixel(3, 2, c);
    EXPECT_EQ(c, ARGBFromChannels(100, 10, 20, 30));
    EXPECT_EQ(back->GetFormat(), ifPNG);
    const TGUID unknown{1, 2, 3, {}};
    // An identifier that belongs to no encoder is a wrong argument, unlike the known GIF encoder,
    // which gives NotImplemented.
    EXPECT_EQ(bitmap.Save(&out, unknown), InvalidParameter);
}

TEST(GdiplusFree, ColourHelpers) {
    EXPECT_EQ(ARGBFromColor(clRed), 0xFFFF0000u);
    // clBtnFace names a system colour and is not an RGB value itself, so it has to be resolved
    // first. The channels then change places, since a TColor keeps red in its low byte and an ARGB
    // value in bits 16 to 23.
    EXPECT_EQ(ARGBFromColor(clBtnFace), 0xFF000000u | (GetRValue(ColorToRGB(clBtnFace)) << 16) |
                                            (GetGValue(ColorToRGB(clBtnFace)) << 8) |
                                            GetBValue(ColorToRGB(clBtnFace)));
    EXPECT_EQ(ARGBFromChannels(0x12, 0x34, 0x56, 0x78), 0x12345678u);
    EXPECT_EQ(ARGBRed(0x12345678), 0x34);
    EXPECT_EQ(ARGBGreen(0x12345678), 0x56);
    EXPECT_EQ(ARGBBlue(0x12345678), 0x78);
    // The four numbers are taken over as they are, so the third and fourth become width and
    // height.
    EXPECT_EQ(GPRectFFromBounds(1, 2, 3, 4), (TGPRectF{1, 2, 3, 4}));
    EXPECT_EQ(GdiplusStartupCount(), 1);
    TPlatformFactsScope scope;
    PlatformFacts().WindowsMajor = 5;
    EXPECT_FALSE(IsWindowsVistaOrLater());
    // Windows Vista has the major version 6, so 5 is the last value below the limit and 6 the
    // first that counts.
    PlatformFacts().WindowsMajor = 6;
    EXPECT_TRUE(IsWindowsVistaOrLater());
}

}  // namespace
