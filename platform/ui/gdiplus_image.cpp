// The GDI+ layer's images: reading through Qt's codecs with size limits, saving by encoder,
// pixel formats, bitmaps with pixel access, texture brushes.
#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>
#include <algorithm>
#include <cstring>

#include "platform/ui/gdiplus_p.h"
#include "platform/ui/gif_header.h"

namespace ui::gdiplus {

namespace {

// The most bytes an image file or stream is read for.
constexpr qint64 kMaxImageBytes = 256LL * 1024 * 1024;

// Tells whether b holds exactly these bytes from offset at onwards. The length is tested first, so
// b[i] stays within the array and data that is too short just gives false: four bytes at offset 40
// need a b of at least 44.
bool StartsWith(const QByteArray& b, int at, std::initializer_list<unsigned char> bytes) {
    if (b.size() < at + static_cast<qsizetype>(bytes.size())) return false;
    int i = at;
    for (unsigned char c : bytes)
        if (static_cast<unsigned char>(b[i++]) != c) return false;
    return true;
}

// Metafiles are recognised by their headers and kept without pixels.
TGPImageFormat MetafileKind(const QByteArray& b) {
    // Both tests are needed: the first four bytes alone are too ordinary to prove a metafile, so
    // the signature at offset 40 must agree.
    if (StartsWith(b, 0, {0x01, 0x00, 0x00, 0x00}) && StartsWith(b, 40, {0x20, 0x45, 0x4D, 0x46}))
        return ifEMF;
    if (StartsWith(b, 0, {0xD7, 0xCD, 0xC6, 0x9A})) return ifWMF;  // placeable header
    if ((StartsWith(b, 0, {0x01, 0x00, 0x09, 0x00}) || StartsWith(b, 0, {0x02, 0x00, 0x09, 0x00})) &&
        (StartsWith(b, 4, {0x00, 0x03}) || StartsWith(b, 4, {0x00, 0x01})))
        return ifWMF;
    return ifUndefined;
}

// Maps Qt's codec name to an image kind and doubles as the list of accepted codecs. A format that
// Qt can read through a plugin but that has no line here gives ifUndefined, which Decode turns
// into UnknownImageFormat. An empty name, where no codec recognised the data, ends the same way.
TGPImageFormat KindOfCodec(const QByteArray& format) {
    const QByteArray f = format.toLower();
    if (f == "png") return ifPNG;
    if (f == "jpeg" || f == "jpg") return ifJPEG;
    if (f == "bmp") return ifBMP;
    if (f == "gif") return ifGIF;
    if (f == "ico" || f == "cur") return ifIcon;
    if (f == "tiff" || f == "tif") return ifTIFF;
    return ifUndefined;
}

// Describes the image as the decoder delivered it. Decode must therefore call this before
// converting to ARGB32, after which every image would look alike.
PixelFormat PixelFormatOf(const QImage& image) {
    switch (image.format()) {
        case QImage::Format_Mono:
        case QImage::Format_MonoLSB: return PixelFormat1bppIndexed;
        // The size of the colour table stands in for the bit depth: 2 colours give 1bpp, 3 to 16
        // give 4bpp, 17 or more give 8bpp.
        case QImage::Format_Indexed8:
            return image.colorCount() <= 2    ? PixelFormat1bppIndexed
                   : image.colorCount() <= 16 ? PixelFormat4bppIndexed
                                              : PixelFormat8bppIndexed;
        case QImage::Format_Grayscale8: return PixelFormat8bppIndexed;
        case QImage::Format_Grayscale16: return PixelFormat16bppGrayScale;
        case QImage::Format_RGB16: return PixelFormat16bppRGB565;
        case QImage::Format_RGB555: return PixelFormat16bppRGB555;
        case QImage::Format_RGB32:
        case QImage::Format_RGB888:
        case QImage::Format_BGR888:
        case QImage::Format_RGBX8888: return PixelFormat24bppRGB;
        case QImage::Format_RGBX64:
        case QImage::Format_BGR30:
        case QImage::Format_RGB30: return PixelFormat48bppRGB;
        case QImage::Format_RGBA64:
        case QImage::Format_RGBA64_Premultiplied: return PixelFormat64bppARGB;
        case QImage::Format_ARGB32_Premultiplied: return PixelFormat32bppPARGB;
        // What remains is told apart by alpha alone, so plain ARGB32 ends here as
        // PixelFormat32bppARGB.
        default: return image.hasAlphaChannel() ? PixelFormat32bppARGB : PixelFormat24bppRGB;
    }
}

// A closed list: the bitmap constructor refuses a format that is not named here, even if its bits
// would make sense.
bool ValidPixelFormat(PixelFormat f) {
    for (PixelFormat v :
         {PixelFormat1bppIndexed, PixelFormat4bppIndexed, PixelFormat8bppIndexed, PixelFormat16bppGrayScale,
          PixelFormat16bppRGB555, PixelFormat16bppRGB565, PixelFormat16bppARGB1555, PixelFormat24bppRGB,
          PixelFormat32bppRGB, PixelFormat32bppARGB, PixelFormat32bppPARGB, PixelFormat48bppRGB,
          PixelFormat64bppARGB, PixelFormat64bppPARGB})
        if (f == v) return true;
    return false;
}

// The answer comes from a flag within the format value, not from pixels. It decides whether alpha
// is written by Encode, how new bitmaps are filled, and whether GetPixel and SetPixel force opaque
// colours.
bool FormatHasAlpha(PixelFormat f) {
    return (f & PixelFormatAlpha) != 0;
}

// Decodes image bytes. Data no codec of the list recognises gives UnknownImageFormat, an image
// over the size limits OutOfMemory, data a codec cannot decode GenericError.
Status Decode(const QByteArray& bytes, GpImage*& out) {
    // Cleared first, so that out is null after each failing return and the caller never deletes a
    // stale pointer.
    out = nullptr;
    if (bytes.isEmpty()) return UnknownImageFormat;
    // Metafiles are sorted out before Qt sees the data. The null QImage stored here is what later
    // marks the image as one without pixels: Encode, GetHBITMAP and MakeTexture test for it with
    // isNull().
    if (const TGPImageFormat meta = MetafileKind(bytes); meta != ifUndefined) {
        out = new GpImage{QImage(), PixelFormat32bppRGB, meta};
        return Ok;
    }
    // Declared before the reader, which only borrows it, so the buffer is destroyed after the
    // reader.
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    const TGPImageFormat kind = KindOfCodec(reader.format());
    if (kind == ifUndefined) return UnknownImageFormat;
    // Reads the dimensions from the header, so an oversized image is refused before its pixels are
    // allocated. A codec that can't tell its size in advance gives an invalid QSize; the check
    // after decoding then catches it.
    const QSize size = reader.size();
    if (size.isValid() && !ImageSizeAllowed(size.width(), size.height())) return OutOfMemory;
    // A GIF's screen over the limits is refused before the decoder makes it (a GIF of 43 bytes
    // would otherwise make an image of up to 256 MB, only to have it refused once decoded).
    if (const QSize screen = GifScreenSize(bytes);
        screen.isValid() && !ImageSizeAllowed(screen.width(), screen.height()))
        return OutOfMemory;
    QImage image;
    if (!reader.read(&image) || image.isNull()) {
        return reader.error() == QImageReader::UnsupportedFormatError ? UnknownImageFormat : GenericError;
    }
    // Tested again on the real result, because the size announced earlier may have been missing or
    // different.
    if (!ImageSizeAllowed(image.width(), image.height())) return OutOfMemory;
    // Taken from the decoded image before the next line converts it. An 8-bit palette image thus
    // still reports PixelFormat8bppIndexed, though its pixels are kept as ARGB32.
    const PixelFormat format = PixelFormatOf(image);
    out = new GpImage{image.convertToFormat(QImage::Format_ARGB32), format, kind};
    // convertToFormat returns a null image when it can't get memory. Left in place, that would
    // pass for a metafile, so the object is deleted and the failure reported.
    if (out->Image.isNull()) {
        delete out;
        out = nullptr;
        return OutOfMemory;
    }
    return Ok;
}

// Reads from the stream's current position to its end in pieces of 64 KB. After a failure, bytes
// may hold the part read so far, so callers look at the status first.
Status ReadAll(QIODevice* stream, QByteArray& bytes) {
    if (!stream || !stream->isOpen() || !stream->isReadable()) return InvalidParameter;
    bytes.clear();
    char chunk[65536];
    for (;;) {
        const qint64 n = stream->read(chunk, sizeof chunk);
        if (n < 0) return Win32Error;
        if (n == 0) break;
        // Tested before appending, so the array never grows past the limit. Exactly 256 MB is
        // still accepted; one byte more is not.
        if (bytes.size() + n > kMaxImageBytes) return OutOfMemory;
        bytes.append(chunk, n);
    }
    return Ok;
}

Status LoadFile(const QString& filename, GpImage*& out) {
    out = nullptr;
    QFile file(filename);
    // isFile() is also false for a directory, which is therefore reported as FileNotFound rather
    // than AccessDenied.
    if (filename.isEmpty() || !QFileInfo(filename).isFile()) return FileNotFound;
    if (!file.open(QIODevice::ReadOnly)) return AccessDenied;
    // An early way out that saves reading a file known to be too big. ReadAll still counts the
    // bytes itself, since the reported size need not match what is read.
    if (file.size() > kMaxImageBytes) return OutOfMemory;
    QByteArray bytes;
    const Status s = ReadAll(&file, bytes);
    return s != Ok ? s : Decode(bytes, out);
}

Status LoadStream(QIODevice* stream, GpImage*& out) {
    out = nullptr;
    QByteArray bytes;
    const Status s = ReadAll(stream, bytes);
    return s != Ok ? s : Decode(bytes, out);
}

// Gives the format name for QImageWriter, or null for an encoder that isn't supported. GIF has no
// entry because Encode answers for it before calling this.
const char* CodecOf(const TGUID& clsid) {
    if (clsid == EncoderBMP) return "BMP";
    if (clsid == EncoderJPEG) return "JPEG";
    if (clsid == EncoderPNG) return "PNG";
    if (clsid == EncoderTIFF) return "TIFF";
    return nullptr;
}

Status Encode(const GpImage& image, QIODevice* device, const TGUID& clsid, const EncoderParameters* params) {
    // Must come before CodecOf, whose null result would turn this into InvalidParameter. Callers
    // can so tell a known but unwritten format from an unknown encoder.
    if (clsid == EncoderGIF) return NotImplemented;  // GIF is not written
    const char* codec = CodecOf(clsid);
    if (!codec) return InvalidParameter;
    if (image.Image.isNull()) return NotImplemented;  // a metafile has no pixels to write
    // -1 means that no quality was given, and the codec's default is then left alone.
    int quality = -1;
    if (params) {
        // Count is supplied by the caller and is checked against the array, so the loop below
        // can't index past its end.
        if (params->Count > params->Parameter.size()) return InvalidParameter;
        for (std::uint32_t i = 0; i < params->Count; ++i) {
            const EncoderParameter& p = params->Parameter[i];
            // Parameters other than quality are skipped without an error. If quality appears more
            // than once, the last value counts.
            if (!(p.Guid == EncoderQuality)) continue;
            if (p.Type != EncoderParameterValueTypeLong || p.NumberOfValues < 1 || !p.Value)
                return InvalidParameter;
            std::uint32_t v;
            // Value is copied bytewise because the pointer need not be aligned for a 32-bit read.
            std::memcpy(&v, p.Value, sizeof v);
            // The value is unsigned, so only the upper bound needs a test. It is checked for every
            // codec although only JPEG uses it: a PNG saved with quality 101 fails too.
            if (v > 100) return InvalidParameter;
            quality = static_cast<int>(v);
        }
    }
    // Formats without alpha are written without it.
    const QImage pixels =
        FormatHasAlpha(image.Format) ? image.Image : image.Image.convertToFormat(QImage::Format_RGB32);
    QImageWriter writer(device, codec);
    if (quality >= 0 && std::strcmp(codec, "JPEG") == 0) writer.setQuality(quality);
    return writer.write(pixels) ? Ok : Win32Error;
}

}  // namespace

// ---- images -----------------------------------------------------------------------------------

Status TGPImage::SetStatus(Status s) {
    // Only failures are stored. A later success doesn't wipe out an earlier error, which stays
    // until GetLastStatus fetches it.
    if (s != Ok) lastResult = s;
    return s;
}
// Reading resets the status: after one failure the first call returns the error and a second call
// returns Ok.
Status TGPImage::GetLastStatus() {
    const Status s = lastResult;
    lastResult = Ok;
    return s;
}

// Embedded colour management is not applied: images are drawn as their pixels say.
TGPImage::TGPImage(const QString& filename, bool) {
    // The constructor can't return a status, so a failed load leaves nativeImage null and the
    // reason in lastResult. The other methods cope with the null pointer.
    lastResult = LoadFile(filename, nativeImage);
}
TGPImage::TGPImage(QIODevice* stream, bool) {
    lastResult = LoadStream(stream, nativeImage);
}
// Takes ownership of native, which the destructor deletes; the caller must not delete it or give
// it to a second image. Null is allowed and is how a failed result is returned, together with its
// status.
TGPImage::TGPImage(GpImage* native, Status status) : nativeImage(native), lastResult(status) {}
TGPImage::~TGPImage() {
    delete nativeImage;
}

TGPImageFormat TGPImage::GetFormat() {
    if (!nativeImage) {
        SetStatus(InvalidParameter);
        return ifUndefined;
    }
    return nativeImage->Kind;
}
// A metafile has a native image but no pixels, so its width and height are 0 without an error
// being set.
unsigned TGPImage::GetWidth() {
    if (!nativeImage) {
        SetStatus(InvalidParameter);
        return 0;
    }
    return static_cast<unsigned>(nativeImage->Image.width());
}
unsigned TGPImage::GetHeight() {
    if (!nativeImage) {
        SetStatus(InvalidParameter);
        return 0;
    }
    return static_cast<unsigned>(nativeImage->Image.height());
}
PixelFormat TGPImage::GetPixelFormat() {
    if (!nativeImage) {
        SetStatus(InvalidParameter);
        return PixelFormatUndefined;
    }
    return nativeImage->Format;
}
// GDI+ keeps the bits per pixel in bits 8 to 15 of the format value. PixelFormat24bppRGB is
// 0x21808: shifted by 8 it is 0x218, and the mask leaves 0x18, which is 24.
unsigned TGPImage::GetPixelDepth() {
    return (static_cast<unsigned>(GetPixelFormat()) >> 8) & 0xFF;
}
// Goes by the format recorded at loading or creation. The pixels themselves are held as ARGB32 in
// either case, so asking the QImage would give a different answer.
bool TGPImage::HasAlphaChannel() {
    return (GetPixelFormat() & PixelFormatAlpha) != 0;
}
// True for an image that was indexed when decoded, although its stored pixels no longer use a
// colour table.
bool TGPImage::HasPalette() {
    return (GetPixelFormat() & PixelFormatIndexed) != 0;
}

// Returns an image object in each case, never null; a failure shows as an object without a native
// image that carries the status. The abort callback and its data are ignored.
std::unique_ptr<TGPImage> TGPImage::GetThumbnailImage(unsigned thumbWidth, unsigned thumbHeight,
                                                      GetThumbnailImageAbort, void*) {
    if (!nativeImage) {
        SetStatus(InvalidParameter);
        return std::make_unique<TGPImage>(nullptr, lastResult);
    }
    // Only when both sides are 0 is the default of 120 by 120 used. A single 0 goes on to the size
    // check and is reported as InvalidParameter.
    if (thumbWidth == 0 && thumbHeight == 0) thumbWidth = thumbHeight = 120;
    if (!ImageSizeAllowed(thumbWidth, thumbHeight)) {
        SetStatus(thumbWidth == 0 || thumbHeight == 0 ? InvalidParameter : OutOfMemory);
        return std::make_unique<TGPImage>(nullptr, lastResult);
    }
    QImage scaled;
    // The aspect ratio is not kept: a 200 by 100 image asked for at 120 by 120 is stretched to
    // fill the square. Scaling may change the pixel format, so the result is brought back to
    // ARGB32.
    if (!nativeImage->Image.isNull())
        scaled = nativeImage->Image
                     .scaled(static_cast<int>(thumbWidth), static_cast<int>(thumbHeight),
                             Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                     .convertToFormat(QImage::Format_ARGB32);
    else
        scaled = QImage(static_cast<int>(thumbWidth), static_cast<int>(thumbHeight), QImage::Format_ARGB32);
    if (scaled.isNull()) {
        SetStatus(OutOfMemory);
        return std::make_unique<TGPImage>(nullptr, lastResult);
    }
    return std::make_unique<TGPImage>(new GpImage{scaled, nativeImage->Format, ifMemoryBMP}, lastResult);
}

Status TGPImage::Save(const QString& filename, const TGUID& clsidEncoder, const EncoderParameters* params) {
    if (!nativeImage || filename.isEmpty()) return SetStatus(InvalidParameter);
    // Written to a temporary file that replaces the target only when complete.
    QSaveFile file(filename);
    if (!file.open(QIODevice::WriteOnly)) return SetStatus(AccessDenied);
    const Status s = Encode(*nativeImage, &file, clsidEncoder, params);
    // Encode can refuse the encoder or its parameters after the temporary file has been opened.
    // Cancelling drops that file, and an existing file of this name stays as it was.
    if (s != Ok) {
        file.cancelWriting();
        return SetStatus(s);
    }
    // Only commit() puts the new file in place, so its result counts as part of saving; a
    // successful Encode alone is not enough.
    return SetStatus(file.commit() ? Ok : Win32Error);
}
// Writes straight into the caller's stream, without the temporary file of the other overload.
// Refused parameters leave the stream untouched, since Encode checks them before writing, but a
// failed write may leave part of an image behind. The stream stays open.
Status TGPImage::Save(QIODevice* stream, const TGUID& clsidEncoder, const EncoderParameters* params) {
    if (!nativeImage || !stream || !stream->isOpen() || !stream->isWritable())
        return SetStatus(InvalidParameter);
    return SetStatus(Encode(*nativeImage, stream, clsidEncoder, params));
}
// The arguments are checked first, so NotImplemented is returned only when both images are
// present.
Status TGPImage::SaveAdd(const TGPImage* newImage, const EncoderParameters*) {
    if (!newImage) return SetStatus(InvalidParameter);
    if (!nativeImage || !newImage->nativeImage) return SetStatus(InvalidParameter);
    // Multi-frame files are not written: every image is saved as a file of its own.
    return SetStatus(NotImplemented);
}
// The type is a number from 0 to 7: the low two bits count quarter turns clockwise, and bit 4 adds
// a horizontal mirroring. Rotate90FlipX is 5: 5 & 3 gives one quarter turn, 5 & 4 asks for the
// mirror. A vertical flip is a half turn plus the mirror, value 6.
Status TGPImage::RotateFlip(RotateFlipType type) {
    if (!nativeImage || type < RotateNoneFlipNone || type > Rotate270FlipX)
        return SetStatus(InvalidParameter);
    // A reference, so the image is changed in place. One or three quarter turns swap its width and
    // height.
    QImage& img = nativeImage->Image;
    if (img.isNull()) return Ok;
    const int quarter = type & 3;
    if (quarter)
        img = img.transformed(QTransform().rotate(90.0 * quarter)).convertToFormat(QImage::Format_ARGB32);
    // Mirroring must follow the turn. For a quarter turn the other order would give a different
    // picture.
    if (type & 4) img = img.mirrored(true, false);
    return Ok;
}

// ---- bitmaps ----------------------------------------------------------------------------------

TGPBitmap::TGPBitmap(QIODevice* stream, bool icm) : TGPImage(stream, icm) {}
TGPBitmap::TGPBitmap(GpImage* native) : TGPImage(native, Ok) {}
// Pixels are allocated as ARGB32 for each accepted format; the format is only recorded and decides
// how alpha is treated. On failure nativeImage stays null and lastResult tells why.
TGPBitmap::TGPBitmap(int width, int height, PixelFormat format) : TGPImage(nullptr, Ok) {
    if (width <= 0 || height <= 0 || !ValidPixelFormat(format)) {
        lastResult = InvalidParameter;
        return;
    }
    // Comes before the allocation, so an excessive size never reaches QImage.
    if (!ImageSizeAllowed(width, height)) {
        lastResult = OutOfMemory;
        return;
    }
    QImage image(width, height, QImage::Format_ARGB32);
    if (image.isNull()) {
        lastResult = OutOfMemory;
        return;
    }
    // New pixels are zero: transparent, or black where the format has no alpha.
    image.fill(FormatHasAlpha(format) ? 0u : 0xFF000000u);
    nativeImage = new GpImage{image, format, ifMemoryBMP};
}
// The pointer returned is never null, even if loading fails; callers must ask GetLastStatus.
std::unique_ptr<TGPBitmap> TGPBitmap::FromStream(QIODevice* stream, bool icm) {
    return std::make_unique<TGPBitmap>(stream, icm);
}
// Lays the image over an opaque background and gives the result to a new TBitmap. Where a pixel is
// partly transparent, the background shows through in proportion. out is replaced only after the
// input check has passed.
Status TGPBitmap::GetHBITMAP(ARGB background, std::unique_ptr<TBitmap>& out) {
    if (!nativeImage || nativeImage->Image.isNull()) return SetStatus(InvalidParameter);
    QImage flat(nativeImage->Image.size(), QImage::Format_RGB32);
    flat.fill(ToQColor(background | 0xFF000000u));
    QPainter p(&flat);
    p.drawImage(0, 0, nativeImage->Image);
    // Painting has to be finished before flat is read by LoadFromImage.
    p.end();
    out = std::make_unique<TBitmap>();
    out->LoadFromImage(flat);
    return Ok;
}
Status TGPBitmap::GetPixel(int x, int y, ARGB& color) {
    // valid() rejects negative coordinates as well as those past the edge. A metafile has no valid
    // position at all, so it fails here too, and color is left unchanged.
    if (!nativeImage || !nativeImage->Image.valid(x, y)) return SetStatus(InvalidParameter);
    color = nativeImage->Image.pixel(x, y);
    if (!FormatHasAlpha(nativeImage->Format)) color |= 0xFF000000u;
    return Ok;
}
Status TGPBitmap::SetPixel(int x, int y, ARGB color) {
    if (!nativeImage || !nativeImage->Image.valid(x, y)) return SetStatus(InvalidParameter);
    // Keeps the rule that pixels of a format without alpha are opaque: 0x00112233 is stored as
    // 0xFF112233. setPixel detaches shared data first, so other QImage copies of these pixels
    // don't change.
    nativeImage->Image.setPixel(x, y, FormatHasAlpha(nativeImage->Format) ? color : (color | 0xFF000000u));
    return Ok;
}

// ---- texture brushes --------------------------------------------------------------------------

namespace {
// Shared by the texture brush constructors. The brush is allocated only after all checks have
// passed, so each failing return leaves out null. The new brush belongs to the caller, which keeps
// it in nativeBrush.
Status MakeTexture(TGPImage* image, const GpImage* native, WrapMode wrap, const QRectF* part,
                   const GpImageAttributes* attrs, GpBrush*& out) {
    out = nullptr;
    if (!image || !native || wrap < WrapModeTile || wrap > WrapModeClamp) return InvalidParameter;
    if (native->Image.isNull()) return NotImplemented;
    QImage tile = native->Image;
    if (part) {
        // isValid() rejects a width or height of 0 or less but lets infinity through. The finite
        // tests must come before toAlignedRect, which converts the values to integers.
        if (!part->isValid() || !std::isfinite(part->x()) || !std::isfinite(part->y()) ||
            !std::isfinite(part->width()) || !std::isfinite(part->height()))
            return InvalidParameter;
        // Rounds outwards to whole pixels, then clips to the image. With x 0.5 and width 1 the
        // area reaches from 0.5 to 1.5, so pixels 0 and 1 are both taken. An area wholly outside
        // the image ends up empty and is refused.
        const QRect r = part->toAlignedRect().intersected(tile.rect());
        if (r.isEmpty()) return InvalidParameter;
        tile = tile.copy(r);
    }
    out = new GpBrush;
    out->Kind = BrushKind::Texture;
    // Crop and attributes are worked into the texture once, here. Later changes to the source
    // image or to attrs don't reach the brush.
    out->Texture = Adjusted(tile, attrs, ColorAdjustTypeBitmap).convertToFormat(QImage::Format_ARGB32);
    out->Wrap = wrap;
    return Ok;
}
}  // namespace

// The base starts with a null brush, which MakeTexture then fills in. The image is tested before
// its nativeImage is read, so a null image ends as InvalidParameter.
TGPTextureBrush::TGPTextureBrush(TGPImage* image, WrapMode wrapMode) : TGPBrush(nullptr, Ok) {
    lastResult =
        MakeTexture(image, image ? image->nativeImage : nullptr, wrapMode, nullptr, nullptr, nativeBrush);
}
TGPTextureBrush::TGPTextureBrush(TGPImage* image, WrapMode wrapMode, const TGPRectF& d)
    : TGPBrush(nullptr, Ok) {
    const QRectF part(d.X, d.Y, d.Width, d.Height);
    lastResult =
        MakeTexture(image, image ? image->nativeImage : nullptr, wrapMode, &part, nullptr, nativeBrush);
}
// The integer and the separate-coordinate overloads all pass through the TGPRectF constructor, so
// the area is checked in one place.
TGPTextureBrush::TGPTextureBrush(TGPImage* image, WrapMode wrapMode, const TGPRect& d)
    : TGPTextureBrush(image, wrapMode, TGPRectF{float(d.X), float(d.Y), float(d.Width), float(d.Height)}) {}
TGPTextureBrush::TGPTextureBrush(TGPImage* image, WrapMode wrapMode, float x, float y, float w, float h)
    : TGPTextureBrush(image, wrapMode, TGPRectF{x, y, w, h}) {}
TGPTextureBrush::TGPTextureBrush(TGPImage* image, WrapMode wrapMode, int x, int y, int w, int h)
    : TGPTextureBrush(image, wrapMode, TGPRectF{float(x), float(y), float(w), float(h)}) {}
TGPTextureBrush::TGPTextureBrush(TGPImage* image, const TGPRectF& d, const TGPImageAttributes* attrs)
    : TGPBrush(nullptr, Ok) {
    // attrs itself may be null, meaning no adjustment, but an attributes object without its native
    // part is an error.
    if (attrs && !attrs->nativeImageAttr) {
        lastResult = InvalidParameter;
        return;
    }
    const QRectF part(d.X, d.Y, d.Width, d.Height);
    // The wrap mode comes from the attributes only if one was set there; otherwise the brush
    // tiles.
    lastResult =
        MakeTexture(image, image ? image->nativeImage : nullptr,
                    attrs && attrs->nativeImageAttr->WrapSet ? attrs->nativeImageAttr->Wrap : WrapModeTile,
                    &part, attrs ? attrs->nativeImageAttr : nullptr, nativeBrush);
}
TGPTextureBrush::TGPTextureBrush(TGPImage* image, const TGPRect& d, const TGPImageAttributes* attrs)
    : TGPTextureBrush(image, TGPRectF{float(d.X), float(d.Y), float(d.Width), float(d.Height)}, attrs) {}
// Leaves nativeBrush null while the status is Ok. The methods below then answer InvalidParameter,
// as IsTexture fails for a null brush.
TGPTextureBrush::TGPTextureBrush() : TGPBrush(nullptr, Ok) {}

namespace {
// Guards each method below, both against a failed or default construction and against a brush of
// another kind.
bool IsTexture(const GpBrush* b) {
    return b && b->Kind == BrushKind::Texture;
}
}  // namespace

Status TGPTextureBrush::ResetTransform() {
    if (!IsTexture(nativeBrush)) return SetStatus(InvalidParameter);
    nativeBrush->Transform = QTransform();
    return Ok;
}
// Like the scaling and rotating below, this adds to the existing transform instead of replacing
// it, and order decides on which side. Bad values are refused before the transform is touched, so
// a failed call changes nothing.
Status TGPTextureBrush::TranslateTransform(float dx, float dy, MatrixOrder order) {
    if (!IsTexture(nativeBrush) || !Finite(dx, dy) ||
        (order != MatrixOrderPrepend && order != MatrixOrderAppend))
        return SetStatus(InvalidParameter);
    nativeBrush->Transform = Combine(nativeBrush->Transform, QTransform::fromTranslate(dx, dy), order);
    return Ok;
}
Status TGPTextureBrush::ScaleTransform(float sx, float sy, MatrixOrder order) {
    if (!IsTexture(nativeBrush) || !Finite(sx, sy) ||
        (order != MatrixOrderPrepend && order != MatrixOrderAppend))
        return SetStatus(InvalidParameter);
    nativeBrush->Transform = Combine(nativeBrush->Transform, QTransform::fromScale(sx, sy), order);
    return Ok;
}
Status TGPTextureBrush::RotateTransform(float angle, MatrixOrder order) {
    if (!IsTexture(nativeBrush) || !Finite(angle) ||
        (order != MatrixOrderPrepend && order != MatrixOrderAppend))
        return SetStatus(InvalidParameter);
    // QTransform::rotate takes degrees; with y pointing down, positive angles turn clockwise.
    nativeBrush->Transform = Combine(nativeBrush->Transform, QTransform().rotate(angle), order);
    return Ok;
}
Status TGPTextureBrush::SetWrapMode(WrapMode wrapMode) {
    if (!IsTexture(nativeBrush) || wrapMode < WrapModeTile || wrapMode > WrapModeClamp)
        return SetStatus(InvalidParameter);
    nativeBrush->Wrap = wrapMode;
    return Ok;
}
// The fallback WrapModeTile is also a regular answer, so only GetLastStatus tells a failed call
// from a tiling brush.
WrapMode TGPTextureBrush::GetWrapMode() {
    if (!IsTexture(nativeBrush)) {
        SetStatus(InvalidParameter);
        return WrapModeTile;
    }
    return nativeBrush->Wrap;
}
// Returns the texture as the brush holds it, cropped and adjusted, not the image it was made from.
// The format is given as 32bpp ARGB whatever the source had. The new image has its own GpImage,
// and QImage copies on writing, so editing it leaves the brush alone.
std::unique_ptr<TGPImage> TGPTextureBrush::GetImage() {
    if (!IsTexture(nativeBrush)) {
        SetStatus(InvalidParameter);
        return std::make_unique<TGPImage>(nullptr, lastResult);
    }
    return std::make_unique<TGPImage>(new GpImage{nativeBrush->Texture, PixelFormat32bppARGB, ifMemoryBMP},
                                      lastResult);
}

}  // namespace ui::gdiplus
