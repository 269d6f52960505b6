// The GDI+ picture, the HTML picture with its frames, the picture cache and the container.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <cstdlib>

#include "gif_fixture.h"
#include "grid/support/gdip_picture.h"
#include "grid/support/picture_container.h"
#include "platform/ui/testing/image_bytes.h"
#include "qstring_print.h"

using namespace grid;
using giffixture::ThreeFrames;
using imagebytes::BytesOf;
using imagebytes::Encode;
using imagebytes::StreamOf;
using imagebytes::TempFile;

namespace {

// QRgb is written as alpha, red, green, blue, while TColor has red in the low byte: 0xFFFF0000
// here is the clRed, 0x0000FF, that the drawing tests expect.
QImage Filled(int w, int h, QRgb colour) {
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// The file object closes when the function returns, so the bytes are on disk before the caller
// opens the path. Callers remove the file themselves.
QString WriteTemp(const QString& name, const QByteArray& bytes) {
    const QString path = TempFile(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

// Fills up to 64 bytes, well over the 44 at which detection starts to answer, so that only the
// leading bytes decide the result. The head must not be longer than the size.
QByteArray Padded(const QByteArray& head, int size = 64) {
    return head + QByteArray(size - head.size(), '\x11');
}

// An enhanced-metafile header: record type 1, " EMF" at offset 40.
QByteArray EmfHeader() {
    // Everything not set below stays zero. The 1 in the first byte makes the little-endian record
    // type 1.
    QByteArray b(108, '\0');
    b[0] = 1;
    // Four bytes replace four, so the header keeps its length of 108.
    b.replace(40, 4, " EMF");
    return b;
}

// A PNG header declaring 100000 × 100000 pixels, cut after the header.
QByteArray HugePng() {
    // Starts from a valid file so that the signature and the chunk layout are right and only the
    // declared size is out of the ordinary.
    QByteArray png = Encode(Filled(1, 1, 0xFF000000), "PNG");
    // Big-endian 0x000186A0: 65536 + 134 * 256 + 160 = 100000.
    const char side[4] = {0x00, 0x01, char(0x86), char(0xA0)};
    // Width lies at offset 16, after the 8-byte signature and the length and type of the first
    // chunk; height follows at 20. The explicit length is needed because the first byte is zero.
    png.replace(16, 4, QByteArray(side, 4));
    png.replace(20, 4, QByteArray(side, 4));
    // 60 bytes keep the whole first chunk, which ends at 33, and still pass the length check of
    // the format detection.
    return png.left(60);
}

ui::TColor At(ui::TBitmap& bitmap, int x, int y) {
    return bitmap.Canvas().Pixel(x, y);
}

}  // namespace

// Fewer than 44 bytes give no format, however clear the signature. After that the first bytes
// decide, with a 1 in the second 16-bit word read as an icon unless the data starts with "II".
TEST(DetectPictureFormat, TellsTheFormatFromTheLeadingBytes) {
    const QByteArray png = Encode(Filled(4, 4, 0xFF00FF00), "PNG");
    const QByteArray bmp = Encode(Filled(4, 4, 0xFF00FF00), "BMP");
    struct Case {
        const char* what;
        QByteArray bytes;
        TPictureFormat format;
    };
    // Signatures that contain zero bytes are built with an explicit length, since a plain literal
    // would be cut at the first zero. The two rows with "II" and "XY" before the same second word
    // show that the TIFF mark is judged ahead of the icon rule.
    const Case cases[] = {
        {"40 bytes of a PNG", png.left(40), pfNone},
        {"a full PNG", png, pfPNG},
        {"43 bytes of a BMP", bmp.left(43), pfNone},
        {"44 bytes of a BMP", bmp.left(44), pfBMP},
        {"a JPEG", Encode(Filled(4, 4, 0xFF00FF00), "JPEG"), pfJPG},
        {"a GIF", ThreeFrames(), pfGIF},
        {"00 00 01 00 (icon)", Padded(QByteArray("\0\0\1\0", 4)), pfICO},
        {"an icon from the codec", Encode(Filled(16, 16, 0xFF00FF00), "ICO"), pfICO},
        {"other data with 1 in its second word", Padded(QByteArray("XY\1\0", 4)), pfICO},
        {"II*\\0", Padded(QByteArray("II*\0", 4)), pfTiff},
        {"MM\\0*", Padded(QByteArray("MM\0*", 4)), pfTiff},
        {"a TIFF from the codec", Encode(Filled(4, 4, 0xFF00FF00), "TIFF"), pfTiff},
        {"II alone", Padded(QByteArray("II", 2)), pfNone},
        {"II with 1 in its second word", Padded(QByteArray("II\1\0", 4)), pfNone},
        {"MM alone", Padded(QByteArray("MM", 2)), pfNone},
        {"EMF", EmfHeader(), pfMetaFile},
        {"placeable metafile key", Padded(QByteArray("\xD7\xCD\xC6\x9A", 4)), pfMetaFile},
        {"record type 1 without EMF", Padded(QByteArray("\1\0\0\0", 4)), pfNone},
        {"text", Padded("hello, world"), pfNone},
        {"empty", QByteArray(), pfNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(DetectPictureFormat(c.bytes), c.format);
    }
    // A null pointer gives no format even when the length claims 100 bytes, so the pointer must be
    // checked before the first read.
    EXPECT_EQ(DetectPictureFormat(nullptr, 100), pfNone);
}

TEST(GDIPPicture, LoadsStreamsFilesResourcesAndUrls) {
    const QByteArray png = Encode(Filled(5, 3, 0xFFFF0000), "PNG");
    TGDIPPicture picture;
    EXPECT_TRUE(picture.Empty());
    // Records both callbacks in one list, so the order between them is tested as well as their
    // number.
    std::vector<std::string> events;
    picture.OnChange = [&](ui::TGraphic*) { events.push_back("change"); };
    picture.OnClear = [&](TGDIPPicture*) { events.push_back("clear"); };

    rtl::TMemoryStream stream = StreamOf(png);
    picture.LoadFromStream(&stream);
    EXPECT_FALSE(picture.Empty());
    EXPECT_EQ(picture.Width(), 5);
    EXPECT_EQ(picture.Height(), 3);
    EXPECT_EQ(picture.PictureFormat(), pfPNG);
    // Loading from a stream reports a change only; no clear is reported, in contrast to the file
    // case below.
    EXPECT_EQ(events, std::vector<std::string>{"change"});
    rtl::TMemoryStream saved;
    picture.SaveToStream(&saved);
    // The original bytes are kept and written back; nothing is encoded again, or the two files
    // could differ.
    EXPECT_EQ(BytesOf(saved), png);

    const QString path = WriteTemp("gdip_picture.jpg", Encode(Filled(7, 2, 0xFF0000FF), "JPEG"));
    events.clear();
    picture.LoadFromFile(path);
    EXPECT_EQ(picture.FileName(), path);
    EXPECT_EQ(picture.PictureFormat(), pfJPG);
    EXPECT_EQ(picture.Width(), 7);
    // Loading a file drops the old picture first, which is why a clear comes ahead of the change.
    EXPECT_EQ(events, (std::vector<std::string>{"clear", "change"}));

    // A file that cannot be read leaves the picture empty, without raising or telling.
    events.clear();
    // The JPEG from above was still loaded, so an empty result means that the old picture is gone
    // as well.
    picture.LoadFromFile(TempFile("no_such_picture.png"));
    EXPECT_TRUE(picture.Empty());
    EXPECT_TRUE(events.empty());

    struct Url {
        QString url;
        bool loads;
        int width;
    };
    // The prefix decides the way of loading and ignores case, as do resource names. A bare path is
    // not taken even though the file exists, and a web address loads nothing.
    const Url urls[] = {
        {"file://" + path, true, 7},
        {"FILE://" + path, true, 7},
        {path, false, 0},
        {"res://logo", true, 6},
        {"RES://LOGO", true, 6},
        {"RES://NOSUCH", false, 0},
        {"http://example.com/x.png", false, 0},
    };
    // A new picture for each address, so a failed load cannot show the width of the one before.
    for (const Url& u : urls) {
        SCOPED_TRACE(u.url.toStdString());
        TGDIPPicture p;
        p.LoadFromURL(u.url);
        EXPECT_EQ(!p.Empty(), u.loads);
        EXPECT_EQ(p.Width(), u.width);
    }
    TGDIPPicture byName;
    byName.LoadFromResourceName(QStringLiteral("Logo"));
    EXPECT_EQ(byName.PictureFormat(), pfPNG);
    QFile::remove(path);
}

// Assign works on the encoded bytes of the source, so the resulting format tells which kind of
// graphic was behind it.
TEST(GDIPPicture, AssignTakesBytesOfAnyGraphic) {
    TGDIPPicture picture;
    int changes = 0, clears = 0;
    picture.OnChange = [&](ui::TGraphic*) { ++changes; };
    picture.OnClear = [&](TGDIPPicture*) { ++clears; };

    ui::TBitmap bitmap;
    bitmap.LoadFromImage(Filled(3, 4, 0xFF102030));
    // A framework bitmap arrives as BMP data.
    picture.Assign(&bitmap);
    EXPECT_EQ(picture.PictureFormat(), pfBMP);
    EXPECT_EQ(picture.Width(), 3);
    EXPECT_EQ(picture.Height(), 4);
    EXPECT_EQ(changes, 1);

    ui::TPngImage png;
    png.SetImage(Filled(2, 9, 0x80FF0000));
    ui::TPicture framework;
    framework.SetGraphic(&png);
    // The wrapping TPicture is looked through to the graphic it holds; the result is PNG and not a
    // bitmap.
    picture.Assign(&framework);
    EXPECT_EQ(picture.PictureFormat(), pfPNG);
    EXPECT_EQ(picture.Height(), 9);

    TGDIPPicture copy;
    copy.Assign(&picture);
    // Equal bytes rather than equal pixels: the copy was not encoded again.
    EXPECT_EQ(copy.Data(), picture.Data());
    EXPECT_EQ(copy.Height(), 9);
    EXPECT_FALSE(copy.Empty());

    ui::TPicture none;
    copy.Assign(&none);  // a picture without a graphic gives no bytes
    EXPECT_TRUE(copy.Empty());

    changes = 0;
    // Assigning null empties the picture and reports both events. The clear counter was never
    // reset, so its 1 also shows that the earlier assignments reported no clear.
    picture.Assign(nullptr);
    EXPECT_TRUE(picture.Empty());
    EXPECT_TRUE(picture.Data().isEmpty());
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(clears, 1);
}

// Covers the stretched draw to a canvas, the transparent colour of bitmaps and the two ways of
// drawing on a GDI+ graphics.
TEST(GDIPPicture, DrawsStretchedAndBitmapsWithAutomaticTransparency) {
    TGDIPPicture picture;
    rtl::TMemoryStream png = StreamOf(Encode(Filled(2, 2, 0xFFFF0000), "PNG"));
    picture.LoadFromStream(&png);
    ui::TBitmap target(12, 12);
    // Right and bottom are exclusive: the rectangle covers pixels 2 to 9, so 9 is red while 1 and
    // 10 keep the white of the new bitmap.
    picture.Draw(target.Canvas(), ui::Rect(2, 2, 10, 10));
    EXPECT_EQ(At(target, 2, 2), ui::clRed);
    EXPECT_EQ(At(target, 9, 9), ui::clRed);
    EXPECT_EQ(At(target, 1, 1), ui::clWhite);
    EXPECT_EQ(At(target, 10, 10), ui::clWhite);

    // A BMP whose bottom-left pixel (the automatic transparent colour) is magenta.
    QImage image = Filled(4, 4, 0xFF0000FF);
    // Row 3 is the bottom of this image of height 4, so (0, 3) is the pixel that sets the
    // transparent colour.
    image.setPixel(0, 3, 0xFFFF00FF);
    // A second pixel in the same colour. The check below reads this one, which shows that
    // transparency goes by colour and not by position.
    image.setPixel(1, 3, 0xFFFF00FF);
    rtl::TMemoryStream bmp = StreamOf(Encode(image, "BMP"));
    picture.LoadFromStream(&bmp);
    for (bool transparent : {true, false}) {
        SCOPED_TRACE(transparent);
        ui::TBitmap canvas(4, 4);
        picture.TransparentBitmap = transparent;
        picture.Draw(canvas.Canvas(), ui::Rect(0, 0, 4, 4));
        // With transparency the white canvas shows through; without it the magenta is painted. The
        // blue pixel next to it must be painted both times.
        EXPECT_EQ(At(canvas, 1, 3), transparent ? ui::clWhite : ui::clFuchsia);
        EXPECT_EQ(At(canvas, 2, 3), ui::clBlue);
    }

    // On a given GDI+ graphics: stretched, or at the image's own size.
    picture.LoadFromStream(&png);  // the stream is at its end: no bytes
    EXPECT_TRUE(picture.Data().isEmpty());
    // Loading reads from the current position to the end, so the stream has to be rewound before
    // it can be used again.
    png.SetPosition(0);
    picture.LoadFromStream(&png);
    ui::TBitmap onGraphics(12, 12);
    {
        // The graphics object ends with this block, before the pixels are read from the bitmap it
        // draws on.
        ui::gdiplus::TGPGraphics graphics(onGraphics.Canvas());
        // Stretches the 2 x 2 image over pixels 0 to 5. The call after it keeps the image's own
        // size and covers only 8 and 9.
        picture.DrawImageRect(graphics, 0, 0, 6, 6);
        picture.DrawImage(graphics, 8, 8);
    }
    EXPECT_EQ(At(onGraphics, 5, 5), ui::clRed);
    EXPECT_EQ(At(onGraphics, 6, 6), ui::clWhite);
    EXPECT_EQ(At(onGraphics, 9, 9), ui::clRed);
    EXPECT_EQ(At(onGraphics, 10, 10), ui::clWhite);
}

// A picture can hold bytes without having a usable image. Such data must neither raise nor draw,
// and its size must read as 0.
TEST(GDIPPicture, DamagedHugeAndMetafileDataGiveNoSizeAndDrawNothing) {
    const QByteArray png = Encode(Filled(6, 6, 0xFFFF0000), "PNG");
    struct Case {
        const char* what;
        QByteArray bytes;
        bool opens;  // a metafile is recognised by the layer, without a size
    };
    const Case cases[] = {
        {"truncated PNG", png.left(png.size() - 20), false},
        {"PNG declaring 100000 x 100000", HugePng(), false},
        {"EMF", EmfHeader(), true},
        {"garbage", QByteArray(500, '\x7f'), false},
        {"GIF header only", QByteArray("GIF89a\x08\x00\x08\x00", 10), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TGDIPPicture picture;
        rtl::TMemoryStream stream = StreamOf(c.bytes);
        picture.LoadFromStream(&stream);
        // Empty tells whether there are bytes, not whether they decode.
        EXPECT_FALSE(picture.Empty());
        EXPECT_EQ(picture.Width(), 0);
        EXPECT_EQ(picture.Height(), 0);
        // Returns whether the data could be opened, which is true for the metafile although its
        // sizes stay 0. A caller therefore cannot take true as a promise of a size.
        EXPECT_EQ(picture.GetImageSizes(), c.opens);
        EXPECT_EQ(picture.Width(), 0);
        ui::TBitmap target(8, 8);
        picture.Draw(target.Canvas(), ui::Rect(0, 0, 8, 8));
        // The fatal check stops at the first wrong pixel instead of reporting up to 64 of them.
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) ASSERT_EQ(At(target, x, y), ui::clWhite) << x << "," << y;

        // The same bytes go through the HTML picture, which prepares its frames while loading and
        // so takes another path.
        THTMLPicture html;
        rtl::TMemoryStream again = StreamOf(c.bytes);
        html.LoadFromStream(&again);
        EXPECT_EQ(html.Width(), 0);
        html.Draw(target.Canvas(), ui::Rect(0, 0, 8, 8));
        EXPECT_EQ(At(target, 4, 4), ui::clWhite);
    }
    // Data that decodes keeps the sizes of the last data that did (the layer could not open it).
    TGDIPPicture picture;
    rtl::TMemoryStream good = StreamOf(png);
    picture.LoadFromStream(&good);
    rtl::TMemoryStream bad = StreamOf(png.left(30));
    // The first 30 bytes of a PNG cannot be decoded. A new picture would show width 0, as above,
    // but this one still has the 6 from its previous load.
    picture.LoadFromStream(&bad);
    EXPECT_EQ(picture.Width(), 6);
}

TEST(HTMLPicture, CountsFramesReadsDelaysAndOffsets) {
    THTMLPicture picture;
    rtl::TMemoryStream stream = StreamOf(ThreeFrames());
    picture.LoadFromStream(&stream);
    EXPECT_TRUE(picture.IsGIF());
    EXPECT_EQ(picture.FrameCount(), 3);
    EXPECT_EQ(picture.Width(), 8);
    EXPECT_EQ(picture.MaxHeight(), 8);
    // Frames count from 1, so 0 and 4 lie just outside the three frames and give -1. The delays
    // are in hundredths of a second.
    const int times[] = {-1, 10, 20, 5, -1};
    for (int i = 0; i <= 4; ++i) EXPECT_EQ(picture.GetFrameTime(i), times[i]) << i;

    int frameChanges = 0;
    picture.OnFrameChange = [&](THTMLPicture*) { ++frameChanges; };
    struct Offsets {
        int frame, x, y;
    };
    // Goes back to frame 1 at the end, so offsets that were merely left over from frame 3 would be
    // noticed.
    for (const Offsets o : {Offsets{2, 2, 3}, Offsets{3, 4, 1}, Offsets{1, 0, 0}}) {
        picture.SetFrame(o.frame);
        EXPECT_EQ(picture.FrameXPos(), o.x) << o.frame;
        EXPECT_EQ(picture.FrameYPos(), o.y) << o.frame;
    }
    EXPECT_EQ(frameChanges, 3);

    // Raises the change count from 3 to 4; the final count below relies on this call.
    picture.SetFrame(3);
    // Stepping wraps at both ends: from 3 on to 1, and from 1 back to 3.
    picture.FrameNext();
    EXPECT_EQ(picture.Frame(), 1);
    picture.FramePrev();
    EXPECT_EQ(picture.Frame(), 3);
    picture.FramePrev();
    EXPECT_EQ(picture.Frame(), 2);
    EXPECT_EQ(picture.FrameXPos(), 4);  // neither rebuilds: still frame 3's offsets

    // Empty pictures store the frame without rebuilding or telling.
    THTMLPicture empty;
    empty.OnFrameChange = [&](THTMLPicture*) { ++frameChanges; };
    empty.SetFrame(2);
    EXPECT_EQ(empty.Frame(), 2);
    // Still 4, so neither FrameNext and FramePrev above nor SetFrame on an empty picture called
    // the handler.
    EXPECT_EQ(frameChanges, 4);
}

// Step is called once per timer tick and returns true only when it moved to another frame, which
// is when a repaint is needed.
TEST(HTMLPicture, StepsAtTheStoredDelays) {
    THTMLPicture picture;
    rtl::TMemoryStream stream = StreamOf(ThreeFrames());
    picture.LoadFromStream(&stream);
    // Delays 10, 20, 5 hundredths; one tick is 10 hundredths, the tick count starts at -1.
    std::vector<int> changedAt, frames;
    for (int tick = 1; tick <= 9; ++tick) {
        if (picture.Step()) {
            changedAt.push_back(tick);
            frames.push_back(picture.Frame());
        }
    }
    // The count starting at -1 delays the first change to tick 3. From then on frame 2 with 20
    // lasts two ticks (3 to 5), frame 3 with 5 is rounded up to one (5 to 6), frame 1 with 10
    // lasts one (6 to 7) and frame 2 again two (7 to 9).
    EXPECT_EQ(changedAt, (std::vector<int>{3, 5, 6, 7, 9}));
    EXPECT_EQ(frames, (std::vector<int>{2, 3, 1, 2, 3}));
    EXPECT_EQ(picture.FrameXPos(), 4);  // a step rebuilds

    THTMLPicture png;
    rtl::TMemoryStream pngStream = StreamOf(Encode(Filled(2, 2, 0xFF000000), "PNG"));
    png.LoadFromStream(&pngStream);
    // Data that is not a GIF has a frame count of -1, which differs from the 0 of a GIF in which
    // no frame block was found.
    EXPECT_EQ(png.FrameCount(), -1);
    EXPECT_EQ(png.GetFrameTime(1), -1);
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(png.Step());

    // One frame never animates.
    THTMLPicture single;
    rtl::TMemoryStream one = StreamOf(giffixture::Gif(2, 2, {{0, 0, 2, 2, 0, 1}}));
    single.LoadFromStream(&one);
    EXPECT_EQ(single.FrameCount(), 1);
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(single.Step());
}

// A screen of no size: the decoder makes the image the first frame's 1024 × 512 (2 MB), a size
// only decoding tells. Rebuilding a frame of the same data keeps the sizes without decoding
// again: with the decoder then allowed 1 MB, a decode would fail and leave no size.
TEST(HTMLPicture, RebuildingAFrameKeepsTheSizesWithoutDecodingAgain) {
    // 1024 * 512 pixels at 4 bytes each are 2097152 bytes, twice the limit set further down. The
    // second frame is tiny, so the sizes cannot come from it.
    const QByteArray gif = giffixture::Gif(0, 0, {{0, 0, 1024, 512, 10, 1}, {0, 0, 4, 4, 10, 2}});
    THTMLPicture picture;
    rtl::TMemoryStream stream = StreamOf(gif);
    picture.LoadFromStream(&stream);
    // These checks are fatal, as the rest proves nothing unless the sizes were read once under the
    // normal limit.
    ASSERT_EQ(picture.FrameCount(), 2);
    ASSERT_EQ(picture.Width(), 1024);
    ASSERT_EQ(picture.Height(), 512);
    // The plain picture is loaded under the normal limit too, so that its later GetImageSizes can
    // be tested for the same reuse.
    TGDIPPicture still;
    rtl::TMemoryStream stillStream = StreamOf(gif);
    still.LoadFromStream(&stillStream);
    ASSERT_EQ(still.Width(), 1024);

    // The limit is shared by the whole process and is put back on the last line. The checks in
    // between are therefore EXPECT: a fatal one would leave the test early and the low limit would
    // reach later tests.
    const int allocationLimit = QImageReader::allocationLimit();
    QImageReader::setAllocationLimit(1);
    picture.SetFrame(2);
    EXPECT_EQ(picture.Width(), 1024);
    EXPECT_EQ(picture.Height(), 512);
    int steps = 0;
    for (int tick = 0; tick < 8; ++tick) steps += picture.Step() ? 1 : 0;
    // Makes sure that at least one step really rebuilt a frame; otherwise the width checks after
    // it would prove nothing.
    EXPECT_GT(steps, 0);
    EXPECT_EQ(picture.Width(), 1024);
    EXPECT_EQ(picture.Height(), 512);
    EXPECT_TRUE(still.GetImageSizes());
    EXPECT_EQ(still.Height(), 512);

    // Other data is read afresh.
    rtl::TMemoryStream small = StreamOf(giffixture::Gif(6, 5, {{0, 0, 6, 5, 10, 1}}));
    // 6 * 5 pixels need only 120 bytes, so decoding works under the low limit, and the new sizes
    // show that the remembered ones belong to the old data.
    picture.LoadFromStream(&small);
    EXPECT_EQ(picture.Width(), 6);
    EXPECT_EQ(picture.Height(), 5);
    QImageReader::setAllocationLimit(allocationLimit);
}

TEST(HTMLPicture, OffsetsOfACutBlockAreReadOnlyInsideTheData) {
    // "GIF89a", filler, then a frame block cut after the image descriptor's mark.
    const QByteArray head =
        QByteArray("GIF89a") + QByteArray(7, '\0') + QByteArray("\x21\xF9\x04\x00\x07\x00\x00\x00\x2C", 9);
    struct Case {
        QByteArray tail;
        int count, x, y;
    };
    // Coordinates are two bytes, low byte first: 05 01 is 0x105. One that is cut in half reads as
    // 0 and not as its single byte, so the first row with data gives x = 0 and not 5. The frame
    // itself counts as soon as one byte follows the mark.
    const Case cases[] = {
        {QByteArray(), 0, 0, 0},                       // the mark is the last byte: no block
        {QByteArray("\x05", 1), 1, 0, 0},              // one byte of X
        {QByteArray("\x05\x01", 2), 1, 0x105, 0},      // X whole, Y missing
        {QByteArray("\x05\x01\x09", 3), 1, 0x105, 0},  // one byte of Y
        {QByteArray("\x05\x01\x09\x00", 4), 1, 0x105, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tail.size());
        THTMLPicture picture;
        rtl::TMemoryStream stream = StreamOf(head + c.tail);
        picture.LoadFromStream(&stream);
        EXPECT_EQ(picture.FrameCount(), c.count);
        // The delay sits ahead of the cut, as 07 00, so it is read even when the offsets are not.
        EXPECT_EQ(picture.GetFrameTime(1), c.count ? 7 : -1);
        picture.SetFrame(1);
        EXPECT_EQ(picture.FrameXPos(), c.x);
        EXPECT_EQ(picture.FrameYPos(), c.y);
        ui::TBitmap target(4, 4);
        picture.Draw(target.Canvas(), ui::Rect(0, 0, 4, 4));  // no image: nothing
        EXPECT_EQ(At(target, 1, 1), ui::clWhite);
    }
}

TEST(HTMLPicture, DrawsTheSelectedFramesOwnImage) {
    THTMLPicture picture;
    rtl::TMemoryStream stream = StreamOf(ThreeFrames());
    picture.LoadFromStream(&stream);
    struct Case {
        int frame;
        // Frame 2 starts at (2, 3) and frame 3 at (4, 1). Point (3, 3) lies left of frame 3 and
        // point (5, 2) above frame 2, so each point can be recoloured by only one of them.
        ui::TColor at33, at52;  // inside frame 2's rectangle; inside frame 3's only
    };
    // Frames are left in place, so each image shows the earlier frames under its own.
    const Case cases[] = {
        {1, ui::clRed, ui::clRed},
        {2, ui::clLime, ui::clRed},
        {3, ui::clLime, ui::clBlue},
        {4, ui::clWhite, ui::clWhite},  // no such frame: nothing drawn
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        picture.SetFrame(c.frame);
        // A new white target for each frame, so no colour can be left over from the frame drawn
        // before.
        ui::TBitmap target(8, 8);
        picture.Draw(target.Canvas(), ui::Rect(0, 0, 8, 8));
        EXPECT_EQ(At(target, 3, 3), c.at33);
        EXPECT_EQ(At(target, 5, 2), c.at52);
    }
}

// File and resource addresses load at once, whatever Asynch says, and become the ID exactly as
// written. Other addresses are only recorded in URL: with Asynch the picture turns busy and has no
// ID yet, without it the ID is set straight away.
TEST(HTMLPicture, LoadFromUrlByPrefix) {
    const QString path = WriteTemp("html_picture.png", Encode(Filled(3, 2, 0xFF00FF00), "PNG"));
    struct Case {
        QString url;
        bool asynch;
        bool loads, busy;
        QString id, recordedUrl;
    };
    const Case cases[] = {
        {"file://" + path, true, true, false, "file://" + path, ""},
        {"FiLe://" + path, false, true, false, "FiLe://" + path, ""},
        {"res://LOGO", true, true, false, "res://LOGO", ""},
        {"RES://logo", false, true, false, "RES://logo", ""},
        {"x.png", false, false, false, "x.png", "x.png"},
        {"x.png", true, false, true, "", "x.png"},
        {"http://example.com/a.gif", true, false, true, "", "http://example.com/a.gif"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url.toStdString());
        THTMLPicture picture;
        // Has to be set before the load, which decides on it whether the picture turns busy.
        picture.Asynch = c.asynch;
        picture.LoadFromURL(c.url);
        EXPECT_EQ(!picture.Empty(), c.loads);
        EXPECT_EQ(picture.Busy(), c.busy);
        EXPECT_EQ(picture.ID, c.id);
        EXPECT_EQ(picture.URL, c.recordedUrl);
    }
    // While busy a further address is not taken.
    THTMLPicture busy;
    // Asynch keeps its default here, and the first address makes the picture busy, so the second
    // is dropped without being queued.
    busy.LoadFromURL(QStringLiteral("http://a/1.png"));
    busy.LoadFromURL(QStringLiteral("http://a/2.png"));
    EXPECT_EQ(busy.URL, QStringLiteral("http://a/1.png"));
    // A file that cannot be read leaves the picture empty.
    THTMLPicture missing;
    missing.LoadFromURL("file://" + TempFile("none.png"));
    EXPECT_TRUE(missing.Empty());
    QFile::remove(path);
}

TEST(HTMLPicture, AssignCopiesPicturesAndResetsForOtherSources) {
    THTMLPicture source;
    rtl::TMemoryStream stream = StreamOf(ThreeFrames());
    source.LoadFromStream(&stream);
    // Sets the properties to values other than those of a new picture, so that the checks on the
    // copy tell copied from untouched.
    source.Stretch = true;
    source.SetFrame(2);
    source.ID = QStringLiteral("RES://ANIM");
    source.URL = QStringLiteral("http://x");

    THTMLPicture copy;
    int changes = 0;
    copy.OnChange = [&](ui::TGraphic*) { ++changes; };
    copy.Assign(&source);
    EXPECT_TRUE(copy.Stretch);
    EXPECT_EQ(copy.Frame(), 2);
    EXPECT_EQ(copy.ID, source.ID);
    // The URL is left behind, while ID, frame and stretching are copied.
    EXPECT_TRUE(copy.URL.isEmpty());
    EXPECT_EQ(copy.Data(), source.Data());
    // Frame 2's own offset: the copy was rebuilt for the frame it took over, without a call to
    // SetFrame.
    EXPECT_EQ(copy.FrameXPos(), 2);
    EXPECT_EQ(copy.FrameCount(), 3);
    // One notification for the whole assignment, although data, frame and properties all changed.
    EXPECT_EQ(changes, 1);

    ui::TPngImage png;
    png.SetImage(Filled(4, 5, 0xFF0000FF));
    ui::TPicture framework;
    framework.SetGraphic(&png);
    // A framework picture brings only image bytes, so the frame goes back to 1 and the GIF frame
    // count of 3 is replaced by -1.
    copy.Assign(&framework);
    EXPECT_EQ(copy.Frame(), 1);
    EXPECT_EQ(copy.FrameCount(), -1);
    EXPECT_EQ(copy.Height(), 5);
    EXPECT_EQ(DetectPictureFormat(copy.Data()), pfPNG);

    TGDIPPicture other;  // any other source only resets
    copy.Assign(&other);
    EXPECT_TRUE(copy.Empty());
    // Fills the copy again; otherwise it would be empty before null is assigned and the check
    // would prove nothing.
    copy.Assign(&source);
    copy.Assign(nullptr);
    EXPECT_TRUE(copy.Empty());
    EXPECT_TRUE(copy.Data().isEmpty());
    ui::TPicture none;
    copy.Assign(&none);
    EXPECT_TRUE(copy.Empty());
}

TEST(PictureCache, FindsExactIdsAndAnimatesItsPictures) {
    THTMLPictureCache cache;
    THTMLPicture* logo = cache.AddPicture();
    // Loading by address sets the ID under which the cache finds the picture later.
    logo->LoadFromURL(QStringLiteral("RES://LOGO"));
    THTMLPicture* anim = cache.AddPicture();
    rtl::TMemoryStream stream = StreamOf(ThreeFrames());
    anim->LoadFromStream(&stream);
    // A stream has no address, so the ID must be given by hand.
    anim->ID = QStringLiteral("FILE://anim.gif");
    EXPECT_EQ(cache.Count(), 2);
    EXPECT_EQ(cache.FindPicture(QStringLiteral("RES://LOGO")), logo);
    // IDs are compared exactly, case included, even though resource loading itself ignores case.
    EXPECT_EQ(cache.FindPicture(QStringLiteral("res://logo")), nullptr);
    EXPECT_EQ(cache.FindPicture(QStringLiteral("FILE://anim.gif")), anim);
    std::vector<bool> animated;
    // Animate steps each picture and reports whether one of them changed. The PNG never does. The
    // GIF changes on the third call, as with Step alone, and its frame 2 then lasts two ticks, so
    // the fourth call reports nothing.
    for (int i = 0; i < 4; ++i) animated.push_back(cache.Animate());
    EXPECT_EQ(animated, (std::vector<bool>{false, false, true, false}));
    cache.ClearPictures();
    EXPECT_EQ(cache.Count(), 0);
    EXPECT_EQ(cache.FindPicture(QStringLiteral("RES://LOGO")), nullptr);
}

TEST(PictureContainer, FindsNamesWithoutAsciiCaseAndKeepsItemsInOrder) {
    TPictureContainer container(nullptr);
    EXPECT_EQ(container.Version(), QStringLiteral("2.0.0.0"));
    TPictureItem* logo = container.Items().Add();
    logo->Name = QStringLiteral("LOGO");
    logo->Picture().LoadFromURL(QStringLiteral("RES://LOGO"));
    // Inserting in front moves the first item to index 1, while the pointer to it stays valid.
    TPictureItem* first = container.Items().Insert(0);
    first->Name = QStringLiteral("\u00C4rger");
    first->Tag = 7;
    EXPECT_EQ(first->Index(), 0);
    EXPECT_EQ(logo->Index(), 1);

    EXPECT_EQ(container.FindPicture(QStringLiteral("Logo")), &logo->Picture());
    EXPECT_EQ(container.FindPicture(QStringLiteral("logo")), &logo->Picture());
    EXPECT_EQ(container.FindPicture(QStringLiteral("Log")), nullptr);
    // The capital umlaut is the same character in both names and only the ASCII letters differ in
    // case; in the next check the umlaut itself differs, and the name is not found.
    EXPECT_EQ(container.FindPicture(QStringLiteral("\u00C4RGER")), &first->Picture());
    EXPECT_EQ(container.FindPicture(QStringLiteral("\u00E4rger")), nullptr);  // ASCII letters only

    // Writing an item copies name, tag and picture.
    container.Items().SetItems(0, *logo);
    EXPECT_EQ(container.Items().Items(0)->Name, QStringLiteral("LOGO"));
    EXPECT_EQ(container.Items().Items(0)->Tag, 0);
    EXPECT_EQ(container.Items().Items(0)->Picture().Width(), 6);
    // The picture is a copy of its own and not shared, so later changes to one item do not reach
    // the other.
    EXPECT_NE(&container.Items().Items(0)->Picture(), &logo->Picture());
    // An index past the end gives null instead of raising.
    EXPECT_EQ(container.Items().Items(2), nullptr);
    EXPECT_EQ(container.Items().Owner(), &container);

    TPictureItem* anim = container.Items().Add();
    rtl::TMemoryStream stream = StreamOf(ThreeFrames());
    anim->Picture().LoadFromStream(&stream);
    std::vector<bool> animated;
    // The container steps the pictures of its items in the same way as the cache: the GIF's first
    // change comes on the third call.
    for (int i = 0; i < 3; ++i) animated.push_back(container.Items().Animate());
    EXPECT_EQ(animated, (std::vector<bool>{false, false, true}));
}

// Properties read while a form is being loaded must not look like changes by the user, so ReadData
// fills the picture without calling OnChange.
TEST(Pictures, StreamedPropertyDataLoadsWithoutTelling) {
    const QByteArray png = Encode(Filled(3, 5, 0xFF00FF00), "PNG");
    TGDIPPicture gdip;
    THTMLPicture html;
    int changes = 0;
    gdip.OnChange = [&](ui::TGraphic*) { ++changes; };
    html.OnChange = [&](ui::TGraphic*) { ++changes; };
    // Two streams, because reading leaves a stream at its end and the second picture would get no
    // bytes.
    rtl::TMemoryStream a = StreamOf(png), b = StreamOf(png);
    gdip.ReadData(&a);
    html.ReadData(&b);
    EXPECT_EQ(changes, 0);
    EXPECT_FALSE(gdip.Empty());
    EXPECT_EQ(gdip.Width(), 0);  // the GDI+ picture reads its sizes later
    // Until this call the sizes read as 0 although the data is complete, so code that needs them
    // right after ReadData has to ask for them.
    EXPECT_TRUE(gdip.GetImageSizes());
    EXPECT_EQ(gdip.Height(), 5);
    EXPECT_EQ(html.Height(), 5);  // the HTML picture rebuilds
    rtl::TMemoryStream out;
    html.WriteData(&out);
    // What WriteData stores is exactly what ReadData was given, so saving and loading repeatedly
    // does not alter the picture.
    EXPECT_EQ(BytesOf(out), png);
}
