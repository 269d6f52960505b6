// The graphic family, image decoding limits and the resource look-up.
#include "platform/ui/graphic.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <cstdlib>

#include "platform/ui/graphics.h"
#include "platform/ui/resources.h"
#include "platform/ui/testing/image_bytes.h"

using namespace ui;
using imagebytes::BytesOf;
using imagebytes::Encode;
using imagebytes::StreamOf;
using imagebytes::TempFile;

namespace {

// Each pixel's colour follows from its position, so a test can work out the value it expects: (3,
// 2) is red 120, green 120, blue 200. qRgba keeps the low eight bits of each channel, so in larger
// images the pattern wraps, as at x = 7, where 280 becomes 24.
QImage Sample(int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image.setPixel(x, y, qRgba(40 * x, 60 * y, 200, 255));
    return image;
}

// Bitwise form of the CRC-32 that PNG chunks carry, lowest bit first. The register starts with all
// bits set and is inverted at the end.
std::uint32_t Crc32(const QByteArray& data) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (char ch : data) {
        // The cast stops a negative char from being sign-extended over the upper 24 bits of the
        // register.
        c ^= static_cast<std::uint8_t>(ch);
        // 0u - (c & 1u) is all ones when the low bit is set and zero otherwise, so the polynomial
        // is applied without a branch.
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
}

// A PNG whose header declares width × height with nothing behind it.
QByteArray PngHeaderOnly(std::uint32_t width, std::uint32_t height) {
    // PNG stores its integers with the highest byte first. The explicit length of 4 keeps zero
    // bytes, which would otherwise end the string.
    auto be32 = [](std::uint32_t v) {
        const char b[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
        return QByteArray(b, 4);
    };
    // The chunk type is part of this buffer because the CRC covers type and data but not the
    // length. The data is 4 + 4 + 5 = 13 bytes, the length written in front of it.
    QByteArray ihdr = "IHDR" + be32(width) + be32(height) + QByteArray("\x08\x06\x00\x00\x00", 5);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + be32(13) + ihdr + be32(Crc32(ihdr)) + be32(0) + "IEND" +
           be32(Crc32("IEND"));
}

}  // namespace

TEST(Graphic, BitmapTravelsAsBmpAndRefusesOtherData) {
    TBitmap bitmap;
    bitmap.LoadFromImage(Sample(4, 3));
    rtl::TMemoryStream stream;
    bitmap.SaveToStream(&stream);
    ASSERT_GE(stream.Size(), 2);
    EXPECT_EQ(BytesOf(stream).left(2), "BM");

    TBitmap back;
    int changes = 0;
    back.OnChange = [&](TGraphic*) { ++changes; };
    // Saving leaves the position at the end of the stream, so it must go back to the start before
    // loading.
    stream.SetPosition(0);
    back.LoadFromStream(&stream);
    EXPECT_EQ(changes, 1);
    ASSERT_EQ(back.Width(), 4);
    EXPECT_EQ(back.GetHeight(), 3);
    EXPECT_EQ(back.Canvas().Pixel(3, 2), bitmap.Canvas().Pixel(3, 2));

    // A sound image in the wrong format must throw and leave both the picture and the change count
    // as they were.
    rtl::TMemoryStream png = StreamOf(Encode(Sample(2, 2), "PNG"));
    EXPECT_THROW(back.LoadFromStream(&png), EInvalidGraphic);
    EXPECT_EQ(back.Width(), 4);  // unchanged
    EXPECT_EQ(changes, 1);
    back.LoadFromStream(nullptr);  // nothing
    EXPECT_EQ(changes, 1);
}

TEST(Graphic, PngKeepsAlphaAndDrawsBlendedAndStretched) {
    QImage source = Sample(2, 2);
    source.setPixel(0, 0, qRgba(255, 0, 0, 128));
    rtl::TMemoryStream stream = StreamOf(Encode(source, "PNG"));
    TPngImage png;
    png.LoadFromStream(&stream);
    ASSERT_EQ(png.Width(), 2);
    EXPECT_EQ(qAlpha(png.Image().pixel(0, 0)), 128);

    rtl::TMemoryStream saved;
    png.SaveToStream(&saved);
    TPngImage again;
    saved.SetPosition(0);
    again.LoadFromStream(&saved);
    // QImage equality also compares the formats, so both sides are brought to the same one first.
    EXPECT_EQ(again.Image().convertToFormat(QImage::Format_ARGB32),
              png.Image().convertToFormat(QImage::Format_ARGB32));

    TBitmap target(8, 8);                         // white
    // The rectangle excludes its right and bottom edges, so each source pixel covers a 2 by 2
    // block and (2, 2) shows source pixel (0, 0). With alpha 128 over white, green is 255 * (255 -
    // 128) / 255 = 127, while red stays at 255.
    png.Draw(target.Canvas(), Rect(2, 2, 6, 6));  // 2× stretch
    const TColor blended = target.Canvas().Pixel(2, 2);
    EXPECT_NEAR(GetRValue(blended), 255, 1);
    EXPECT_NEAR(GetGValue(blended), 127, 2);  // half red over white
    // (1, 1) and (6, 6) lie just outside the rectangle and (5, 5) is the last pixel inside it.
    EXPECT_EQ(target.Canvas().Pixel(1, 1), clWhite);
    EXPECT_EQ(target.Canvas().Pixel(6, 6), clWhite);
    EXPECT_NE(target.Canvas().Pixel(5, 5), clWhite);

    rtl::TMemoryStream bmp = StreamOf(Encode(Sample(2, 2), "BMP"));
    EXPECT_THROW(png.LoadFromStream(&bmp), EInvalidGraphic);
}

TEST(Graphic, IconKeepsItsBytesAndSize) {
    const QByteArray ico = Encode(Sample(16, 16), "ICO");
    rtl::TMemoryStream stream = StreamOf(ico);
    TIcon icon;
    icon.LoadFromStream(&stream);
    EXPECT_EQ(icon.Width(), 16);
    EXPECT_EQ(icon.Height(), 16);
    rtl::TMemoryStream saved;
    icon.SaveToStream(&saved);
    // The icon writes back exactly the bytes it was loaded from, so the comparison is on the file
    // and not just on the pixels.
    EXPECT_EQ(BytesOf(saved), ico);
    TBitmap target(16, 16);
    icon.Draw(target.Canvas(), Rect(0, 0, 16, 16));
    EXPECT_EQ(target.Canvas().Pixel(3, 2), RGB(120, 120, 200));
    rtl::TMemoryStream png = StreamOf(Encode(Sample(2, 2), "PNG"));
    EXPECT_THROW(icon.LoadFromStream(&png), EInvalidGraphic);
}

TEST(Graphic, PictureChoosesTheClassByExtensionAndCopiesOnAssign) {
    struct Case {
        QString name;
        const char* format;
        // A plain function pointer is enough because the lambdas below capture nothing. Each tests
        // the dynamic type of the graphic.
        bool (*isClass)(const TGraphic*);
    };
    const Case cases[] = {
        {"picture_test.png", "PNG",
         [](const TGraphic* g) { return dynamic_cast<const TPngImage*>(g) != nullptr; }},
        {"picture_test.BMP", "BMP",
         [](const TGraphic* g) { return dynamic_cast<const TBitmap*>(g) != nullptr; }},
        {"picture_test.ico", "ICO",
         [](const TGraphic* g) { return dynamic_cast<const TIcon*>(g) != nullptr; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const QString path = TempFile(c.name);
        ASSERT_TRUE(Sample(6, 5).save(path, c.format));
        TPicture picture;
        int changes = 0;
        picture.OnChange = [&](TPicture*) { ++changes; };
        picture.LoadFromFile(path);
        EXPECT_TRUE(c.isClass(picture.Graphic()));
        EXPECT_EQ(picture.Width(), 6);
        EXPECT_EQ(picture.Height(), 5);
        EXPECT_EQ(changes, 1);

        TPicture copy;
        copy.Assign(&picture);
        ASSERT_NE(copy.Graphic(), nullptr);
        // Assign makes a separate graphic of the same class, so the two pictures do not share one
        // object.
        EXPECT_NE(copy.Graphic(), picture.Graphic());
        EXPECT_TRUE(c.isClass(copy.Graphic()));
        EXPECT_EQ(copy.Width(), 6);
        QFile::remove(path);
    }
    TPicture picture;
    // An unknown extension and a file that cannot be opened raise different exceptions, and after
    // both the picture still holds no graphic.
    EXPECT_THROW(picture.LoadFromFile(TempFile("x.gifx")), EInvalidGraphic);
    EXPECT_THROW(picture.LoadFromFile(TempFile("missing.png")), rtl::EFOpenError);
    EXPECT_EQ(picture.Graphic(), nullptr);

    // A change of the held graphic reaches the picture; Bitmap() turns it into a bitmap.
    TPngImage png;
    png.SetImage(Sample(3, 3));
    picture.SetGraphic(&png);
    int changes = 0;
    picture.OnChange = [&](TPicture*) { ++changes; };
    // SetGraphic took a copy: this changes the held image to 4 by 4, while png stays 3 by 3, as
    // the check on fromPng shows further down.
    static_cast<TPngImage*>(picture.Graphic())->SetImage(Sample(4, 4));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(picture.Width(), 4);
    // Asking for the bitmap while another class is held discards that graphic and puts an empty
    // bitmap in its place, hence width 0 and a second notification.
    EXPECT_EQ(picture.Bitmap().Width(), 0);
    EXPECT_EQ(changes, 2);
    TBitmap fromPng;
    fromPng.Assign(&png);  // any graphic, drawn
    EXPECT_EQ(fromPng.Width(), 3);
    EXPECT_EQ(fromPng.Canvas().Pixel(2, 1), RGB(80, 60, 200));
    EXPECT_THROW(fromPng.Assign(&picture), rtl::EConvertError);
}

TEST(Graphic, DamagedAndHugeImagesReadAsNothing) {
    const QByteArray png = Encode(Sample(8, 8), "PNG");
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    // The array lengths are given explicitly where the bytes contain zeros. The two PNG headers
    // have valid checksums, so their declared size is what stands out: 16000 x 16000 is already
    // 256 million pixels.
    const Case cases[] = {
        {"empty", QByteArray()},
        {"garbage", QByteArray(300, '\x5a')},
        {"truncated png", png.left(png.size() / 2)},
        {"png header of 100000 x 100000", PngHeaderOnly(100000, 100000)},
        {"png header of 16000 x 16000 (above the pixel count)", PngHeaderOnly(16000, 16000)},
        {"bmp header only", Encode(Sample(8, 8), "BMP").left(54)},
        {"tiff marks only", QByteArray("II*\0\x08\0\0\0", 8) + QByteArray(40, '\xff')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(ReadImage(c.bytes).isNull());
    }
    QByteArray format;
    // The third argument is the index of the image, counted from 0, and the last one receives the
    // name of the detected format in lower case.
    EXPECT_EQ(ReadImage(png, nullptr, 0, &format).size(), QSize(8, 8));
    EXPECT_EQ(format, "png");
    EXPECT_TRUE(ReadImage(png, "bmp").isNull());       // the codec asked for must match
    EXPECT_TRUE(ReadImage(png, nullptr, 1).isNull());  // one image only
}

TEST(Resources, LookUpByNameWithoutCaseAndById) {
    for (const char* name : {"LOGO", "logo", "Logo", "logo.PNG"}) {  // the file name names it too
        SCOPED_TRACE(name);
        const auto data = FindResourceData(QString::fromLatin1(name));
        ASSERT_TRUE(data.has_value());
        EXPECT_EQ(ReadImage(*data).size(), QSize(5, 4));
    }
    // Only the whole name matches, with or without its own extension: a prefix, another extension
    // or an empty name finds nothing.
    EXPECT_FALSE(FindResourceData(QStringLiteral("LOG")).has_value());
    EXPECT_FALSE(FindResourceData(QStringLiteral("LOGO.bmp")).has_value());
    EXPECT_FALSE(FindResourceData(QString()).has_value());
    EXPECT_FALSE(FindResourceData(QStringLiteral("Check")).has_value());  // a bitmap, not raw data
    ASSERT_TRUE(FindResourceData(42).has_value());
    EXPECT_EQ(*FindResourceData(42), "forty-two");
    EXPECT_FALSE(FindResourceData(43).has_value());
    // Bitmaps and raw data are looked up separately, so each function misses what the other one
    // finds.
    const QImage check = FindResourceBitmap(QStringLiteral("CHECK"));
    ASSERT_EQ(check.size(), QSize(3, 2));
    // The mask removes the alpha byte, leaving red and green full and blue zero.
    EXPECT_EQ(check.pixel(2, 1) & 0xFFFFFF, 0xFFFF00u);
    EXPECT_TRUE(FindResourceBitmap(QStringLiteral("Logo")).isNull());
}

// ---- pixel formats ------------------------------------------------------------------------------

TEST(BitmapPixelFormat, ChangingFormatKeepsColoursAndOnly32BitKeepsAlpha) {
    TBitmap b(3, 2);
    EXPECT_EQ(b.PixelFormat(), pfDevice);
    b.Canvas().Brush.SetColor(0x123456);
    b.Canvas().FillRect({0, 0, 3, 2});
    b.SetPixelFormat(pf32bit);
    // The row address is fetched on every call, so no pointer is kept across a change of format or
    // size.
    const auto word = [&](int x, int y) { return reinterpret_cast<const std::uint32_t*>(b.ScanLine(y))[x]; };
    // TColor holds red in its low byte, so 0x123456 is red 0x56, green 0x34, blue 0x12. The pixel
    // word has red above blue, and the conversion filled in an opaque alpha.
    EXPECT_EQ(word(2, 1), 0xFF563412u);  // blue, green, red, alpha from the low byte up
    // Alpha bytes written in place stay, also through a size change and a copy.
    reinterpret_cast<std::uint32_t*>(b.ScanLine(1))[2] = 0x40102030u;
    b.SetSize(4, 3);
    EXPECT_EQ(word(2, 1), 0x40102030u);
    TBitmap copy;
    copy.Assign(&b);
    EXPECT_EQ(copy.PixelFormat(), pf32bit);
    EXPECT_EQ(reinterpret_cast<const std::uint32_t*>(copy.ScanLine(1))[2], 0x40102030u);
    // Leaving 32 bits drops the alpha and keeps the colour bytes.
    b.SetPixelFormat(pf24bit);
    // Rows are still read as four bytes per pixel in pf24bit, with the top byte now 0xFF.
    EXPECT_EQ(word(2, 1), 0xFF102030u);
    EXPECT_EQ(b.Canvas().Pixel(2, 1), TColor(0x302010));
    // The height is 3, so only rows 0 to 2 exist and the rows next to that range give null.
    EXPECT_EQ(b.ScanLine(-1), nullptr);
    EXPECT_EQ(b.ScanLine(3), nullptr);
}

TEST(BitmapPixelFormat, CanvasDrawsIntoEveryFormatAndDrawingCopiesTheColourBytes) {
    for (TPixelFormat format : {pfDevice, pf24bit, pf32bit}) {
        TBitmap b;
        b.SetPixelFormat(format);
        b.SetSize(4, 4);
        b.Canvas().Brush.SetColor(clRed);
        b.Canvas().FillRect({1, 1, 3, 3});
        EXPECT_EQ(b.Canvas().Pixel(1, 1), clRed) << format;
        // Pixels that come from SetSize start out white in all three formats.
        EXPECT_EQ(b.Canvas().Pixel(0, 0), clWhite) << format;
        EXPECT_EQ(b.PixelFormat(), format);
    }
    // A translucent 32-bit pixel is copied as its colour bytes, as a copy of the bits does.
    TBitmap source;
    source.SetPixelFormat(pf32bit);
    source.SetSize(1, 1);
    // Alpha is 0 here, so blending would leave the white target unchanged. Copying the bytes gives
    // red 0x40, green 0x20, blue 0x10, which is TColor 0x102040.
    reinterpret_cast<std::uint32_t*>(source.ScanLine(0))[0] = 0x00402010u;
    TBitmap target(1, 1);
    target.Canvas().Draw(0, 0, source);
    EXPECT_EQ(target.Canvas().Pixel(0, 0), TColor(0x102040));
    target.Canvas().CopyRect({0, 0, 1, 1}, source.Canvas(), {0, 0, 1, 1});
    EXPECT_EQ(target.Canvas().Pixel(0, 0), TColor(0x102040));
}
