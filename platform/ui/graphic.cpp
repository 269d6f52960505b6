/*
 * Turns encoded bytes into images and back for the bitmap, icon and PNG classes, and keeps a
 * picture informed about the graphic it owns. Loading runs from a file to a stream to a byte array
 * to ReadImage, which checks sizes before and after decoding; a class stores the result once
 * decoding has succeeded and then fires its change event. Assigning takes the image straight from
 * a known class and otherwise lets the source draw itself onto a bitmap. A picture replaces its
 * graphic through Take, which also ties the graphic's change event to its own.
 */
#include "platform/ui/graphic.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

#include "platform/ui/gif_header.h"
#include "platform/ui/graphics.h"
#include "platform/ui/painter_bridge.h"

namespace ui {

// ---- decoding -----------------------------------------------------------------------------------

namespace {

// The product is taken in 64 bits so two large sides cannot overflow. Both limits count: 16384 x
// 4096 is exactly the allowed number of pixels, while 16384 x 4097 is refused although each side
// fits.
bool SizeAllowed(const QSize& s) {
    return s.isValid() && s.width() <= kMaxImageSide && s.height() <= kMaxImageSide &&
           qint64(s.width()) * s.height() <= kMaxImagePixels;
}

// The image reader keeps a pointer to the buffer, so Buffer is declared first: members are
// destroyed in reverse order, and the reader is gone before its device.
struct Reader {
    QBuffer Buffer;
    QImageReader Image;
    Reader(const QByteArray& bytes, const char* format) {
        Buffer.setData(bytes);
        Buffer.open(QIODevice::ReadOnly);
        Image.setDevice(&Buffer);
        if (format) Image.setFormat(format);
        // With a format given, detection by content is switched off, so PNG bytes handed to the
        // "bmp" reader fail instead of being decoded by another codec.
        Image.setDecideFormatFromContent(format == nullptr);
        // Qt's own guard against allocations beyond this many megabytes, for the codecs that
        // do not declare a size before decoding.
        Image.setAllocationLimit(int(kMaxImagePixels * 4 / (1024 * 1024)));
    }
};

}  // namespace

QImage ReadImage(const QByteArray& bytes, const char* format, int frame, QByteArray* formatOut) {
    if (formatOut) formatOut->clear();
    if (bytes.isEmpty() || frame < 0) return {};
    Reader r(bytes, format);
    if (!r.Image.canRead()) return {};
    if (formatOut) *formatOut = r.Image.format();
    const QSize declared = r.Image.size();
    // An invalid declared size means the codec cannot tell before decoding, so it passes here; the
    // allocation limit and the check of the decoded image then apply.
    if (declared.isValid() && !SizeAllowed(declared)) return {};
    if (const QSize screen = GifScreenSize(bytes); screen.isValid() && !SizeAllowed(screen)) return {};
    QImage image;
    // Frames are read in sequence, so asking for frame 2 decodes frames 0, 1 and 2. A file with
    // fewer frames fails at the first missing one and gives a null image.
    for (int i = 0; i <= frame; ++i) {
        image = r.Image.read();
        if (image.isNull()) return {};
    }
    return SizeAllowed(image.size()) ? image : QImage();
}

void StretchDrawImage(TCanvas& canvas, const TRect& rect, const QImage& image) {
    if (image.isNull() || rect.IsEmpty()) return;
    TPainterBridge bridge(canvas);
    if (!bridge.Active()) return;
    QPainter& p = bridge.Painter();
    const QRect target(rect.Left, rect.Top, rect.Width(), rect.Height());
    if (target.size() != image.size()) p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(target, image);
}

QByteArray ReadStreamRest(rtl::TStream& stream) {
    // A position beyond the end counts as nothing left, not as a negative length.
    const std::int64_t left = std::max<std::int64_t>(stream.Size() - stream.Position(), 0);
    if (left > std::int64_t(INT32_MAX)) throw rtl::EReadError("Stream read error");
    QByteArray bytes(static_cast<qsizetype>(left), Qt::Uninitialized);
    stream.ReadBuffer(bytes.data(), left);
    return bytes;
}

void WriteBytes(rtl::TStream& stream, const QByteArray& bytes) {
    stream.WriteBuffer(bytes.constData(), bytes.size());
}

namespace {
QByteArray Encode(const QImage& image, const char* format) {
    QByteArray bytes;
    if (image.isNull()) return bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Any other graphic as an image: drawn onto a white bitmap of its size.
QImage Render(const TGraphic& graphic) {
    // An empty graphic gives a null image, which the assigning class then stores, so it becomes
    // empty as well.
    if (graphic.Empty() || graphic.Width() <= 0 || graphic.Height() <= 0) return {};
    TBitmap canvas(graphic.Width(), graphic.Height());
    if (canvas.Empty()) return {};
    graphic.Draw(canvas.Canvas(), Rect(0, 0, canvas.Width(), canvas.Height()));
    return canvas.Image();
}
}  // namespace

// ---- TPersistent, TGraphic ----------------------------------------------------------------------

void TPersistent::Assign(const TPersistent*) {
    throw rtl::EConvertError("Cannot assign");
}

void TGraphic::LoadFromFile(const QString& fileName) {
    rtl::TFileStream file(fileName.toStdString(), rtl::TFileMode::fmOpenRead);
    LoadFromStream(&file);
}

void TGraphic::SaveToFile(const QString& fileName) const {
    rtl::TFileStream file(fileName.toStdString(), rtl::TFileMode::fmCreate);
    SaveToStream(&file);
}

// ---- TBitmap ------------------------------------------------------------------------------------

void TBitmap::Assign(const TPersistent* source) {
    if (!source) {
        SetSize(0, 0);
    } else if (const auto* bitmap = dynamic_cast<const TBitmap*>(source)) {
        if (bitmap == this) return;
        // The pixel format is copied first because LoadFromImage converts the pixels to the format
        // it implies.
        FPixelFormat = bitmap->FPixelFormat;
        LoadFromImage(bitmap->Image());
        Transparent = bitmap->Transparent;
        TransparentColor = bitmap->TransparentColor;
    } else if (const auto* graphic = dynamic_cast<const TGraphic*>(source)) {
        LoadFromImage(Render(*graphic));
    } else {
        TGraphic::Assign(source);
        return;
    }
    Changed();
}

void TBitmap::Draw(TCanvas& canvas, const TRect& rect) const {
    canvas.StretchDraw(rect, *this);
}

void TBitmap::LoadFromStream(rtl::TStream* stream) {
    if (!stream) return;
    const QImage image = ReadImage(ReadStreamRest(*stream), "bmp");
    if (image.isNull()) throw EInvalidGraphic("Bitmap image is not valid");
    LoadFromImage(image);
    Changed();
}

void TBitmap::SaveToStream(rtl::TStream* stream) const {
    if (stream) WriteBytes(*stream, Encode(Image(), "BMP"));
}

// ---- TIcon --------------------------------------------------------------------------------------

void TIcon::Assign(const TPersistent* source) {
    if (!source) {
        FBytes.clear();
        FImage = QImage();
    } else if (const auto* icon = dynamic_cast<const TIcon*>(source)) {
        FBytes = icon->FBytes;
        FImage = icon->FImage;
    } else {
        TGraphic::Assign(source);
        return;
    }
    Changed();
}

void TIcon::Draw(TCanvas& canvas, const TRect& rect) const {
    StretchDrawImage(canvas, rect, FImage);
}

void TIcon::LoadFromStream(rtl::TStream* stream) {
    if (!stream) return;
    const QByteArray bytes = ReadStreamRest(*stream);
    const QImage image = ReadImage(bytes, "ico");
    if (image.isNull()) throw EInvalidGraphic("Icon image is not valid");
    // The original bytes are kept next to the decoded image, so saving writes back the whole file
    // and not just the image shown. Both fields are set after decoding, so bad data leaves the
    // previous icon in place.
    FBytes = bytes;
    FImage = image;
    Changed();
}

void TIcon::SaveToStream(rtl::TStream* stream) const {
    if (stream) WriteBytes(*stream, FBytes);
}

// ---- TPngImage ----------------------------------------------------------------------------------

void TPngImage::Assign(const TPersistent* source) {
    if (!source) {
        FImage = QImage();
    } else if (const auto* png = dynamic_cast<const TPngImage*>(source)) {
        FImage = png->FImage;
    } else if (const auto* bitmap = dynamic_cast<const TBitmap*>(source)) {
        FImage = bitmap->Image();
    } else if (const auto* icon = dynamic_cast<const TIcon*>(source)) {
        FImage = icon->Image();
    } else if (const auto* graphic = dynamic_cast<const TGraphic*>(source)) {
        FImage = Render(*graphic);
    } else {
        TGraphic::Assign(source);
        return;
    }
    Changed();
}

void TPngImage::Draw(TCanvas& canvas, const TRect& rect) const {
    StretchDrawImage(canvas, rect, FImage);
}

void TPngImage::LoadFromStream(rtl::TStream* stream) {
    if (!stream) return;
    const QImage image = ReadImage(ReadStreamRest(*stream), "png");
    if (image.isNull()) throw EInvalidGraphic("PNG image is not valid");
    FImage = image;
    Changed();
}

void TPngImage::SaveToStream(rtl::TStream* stream) const {
    if (stream) WriteBytes(*stream, Encode(FImage, "PNG"));
}

void TPngImage::SetImage(const QImage& image) {
    FImage = image;
    Changed();
}

// ---- TPicture -----------------------------------------------------------------------------------

TPicture::~TPicture() = default;

void TPicture::Take(std::unique_ptr<TGraphic> graphic) {
    // The old graphic is destroyed here, before listeners hear of the change, so pointers to it
    // end with this line. The callback captures this picture, which owns the graphic and so
    // outlives it. A null graphic is reported too.
    FGraphic = std::move(graphic);
    if (FGraphic)
        FGraphic->OnChange = [this](TGraphic*) {
            if (OnChange) OnChange(this);
        };
    if (OnChange) OnChange(this);
}

void TPicture::SetGraphic(const TGraphic* graphic) {
    // Given the graphic it already holds, the picture keeps the object and fires nothing, so a
    // pointer from Graphic() stays valid.
    if (graphic == FGraphic.get()) return;
    if (!graphic) {
        Take(nullptr);
        return;
    }
    // The copy is completed before Take, so an Assign that throws leaves the current graphic
    // untouched, and the copy's own change event has no listener yet.
    std::unique_ptr<TGraphic> copy = graphic->NewEmpty();
    copy->Assign(graphic);
    Take(std::move(copy));
}

TBitmap& TPicture::Bitmap() {
    // A graphic of another class is dropped rather than converted, and OnChange fires for the new
    // bitmap. After this line the graphic is a TBitmap in both cases, which the static cast relies
    // on.
    if (!dynamic_cast<TBitmap*>(FGraphic.get())) Take(std::make_unique<TBitmap>());
    return static_cast<TBitmap&>(*FGraphic);
}

void TPicture::LoadFromFile(const QString& fileName) {
    const QString ext = QFileInfo(fileName).suffix().toLower();
    std::unique_ptr<TGraphic> graphic;
    if (ext == u"bmp")
        graphic = std::make_unique<TBitmap>();
    else if (ext == u"ico")
        graphic = std::make_unique<TIcon>();
    else if (ext == u"png")
        graphic = std::make_unique<TPngImage>();
    else
        throw EInvalidGraphic("Unknown picture file extension (." + ext.toStdString() + ")");
    // Loading comes before Take, so a file that cannot be read leaves the picture as it was.
    graphic->LoadFromFile(fileName);
    Take(std::move(graphic));
}

void TPicture::SaveToFile(const QString& fileName) const {
    if (FGraphic) FGraphic->SaveToFile(fileName);
}

void TPicture::Assign(const TPersistent* source) {
    if (!source) {
        SetGraphic(nullptr);
    } else if (const auto* picture = dynamic_cast<const TPicture*>(source)) {
        if (picture != this) SetGraphic(picture->Graphic());
    } else if (const auto* graphic = dynamic_cast<const TGraphic*>(source)) {
        SetGraphic(graphic);
    } else {
        TPersistent::Assign(source);
    }
}

}  // namespace ui
