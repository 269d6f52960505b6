/*
 * Recognises image formats from their leading bytes, and keeps an image as the raw bytes it came
 * in, decoding them through GDI+ when sizes or a drawing are wanted. LoadFromStream and
 * LoadFromFile replace the byte store, read the sizes and tell listeners; drawing opens a fresh
 * image from the bytes. Sizes are remembered with the bytes they came from, so asking again for
 * unchanged data costs no decoding. Resource and address loading end in the virtual loading
 * methods, so a derived picture's own steps run there too.
 */
#include "grid/support/gdip_picture.h"

#include <QBuffer>
#include <cstring>

#include "platform/ui/resources.h"

namespace grid {

namespace gp = ui::gdiplus;

// ---- format detection ---------------------------------------------------------------------------

TPictureFormat DetectPictureFormat(const std::uint8_t* data, std::size_t size) {
    // The enhanced-metafile test below reads four bytes from offset 40, up to 43, so 44 bytes are
    // needed; this one check covers the reads that follow.
    if (!data || size <= 43) return pfNone;
    // Joins two bytes with the low one first. A big-endian TIFF starts 4D 4D 00 2A, so its second
    // word comes out as 0x2A00, where a little-endian one gives 42.
    auto word = [&](std::size_t at) { return static_cast<unsigned>(data[at] | data[at + 1] << 8); };
    const unsigned first = word(0);
    if (first == 0x4949) return word(2) == 42 ? pfTiff : pfNone;      // "II"
    if (first == 0x4D4D) return word(2) == 0x2A00 ? pfTiff : pfNone;  // "MM"
    if (first == 0x4D42) return pfBMP;                                // "BM"
    if (first == 0xD8FF) return pfJPG;
    if (std::memcmp(data, "\x89PNG\r\n\x1a\n", 8) == 0) return pfPNG;
    if (std::memcmp(data, "\xD7\xCD\xC6\x9A", 4) == 0) return pfMetaFile;  // placeable metafile key
    if (std::memcmp(data, "\x01\x00\x00\x00", 4) == 0 && std::memcmp(data + 40, " EMF", 4) == 0)
        return pfMetaFile;
    if (std::memcmp(data, "GIF", 3) == 0) return pfGIF;
    // The weakest test, so it stands last: data with 01 00 at offset 2 that matched nothing above
    // passes as an icon.
    if (word(2) == 1) return pfICO;  // icon resource header
    return pfNone;
}

TPictureFormat DetectPictureFormat(const QByteArray& data) {
    return DetectPictureFormat(reinterpret_cast<const std::uint8_t*>(data.constData()),
                               static_cast<std::size_t>(data.size()));
}

// ---- opening and drawing ------------------------------------------------------------------------

std::unique_ptr<gp::TGPImage> OpenGPImage(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    auto image = std::make_unique<gp::TGPImage>(&buffer);
    if (image->GetLastStatus() != gp::Ok) return nullptr;
    return image;
}

void DrawTransparentBitmap(ui::TCanvas& canvas, const ui::TRect& rect, const QByteArray& bytes) {
    ui::TBitmap bitmap;
    rtl::TMemoryStream stream(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    try {
        bitmap.LoadFromStream(&stream);
    } catch (const ui::EInvalidGraphic&) {
        // Bytes that are no bitmap leave the canvas untouched; other exceptions go on to the
        // caller.
        return;
    }
    bitmap.Transparent = true;
    canvas.StretchDraw(rect, bitmap);
}

// ---- TRawImageGraphic ---------------------------------------------------------------------------

void TRawImageGraphic::SaveToStream(rtl::TStream* stream) const {
    if (stream) ui::WriteBytes(*stream, FData);
}

void TRawImageGraphic::LoadFromResourceName(const QString& name) {
    if (const auto bytes = ui::FindResourceData(name)) {
        rtl::TMemoryStream stream(std::vector<std::uint8_t>(bytes->begin(), bytes->end()));
        // A virtual call: the derived picture stores the bytes and sends its own notifications.
        // Without such a resource nothing is called and the present data stays.
        LoadFromStream(&stream);
    }
}

void TRawImageGraphic::LoadFromResourceID(int id) {
    LoadFromResourceName(QString::number(id));
}

bool TRawImageGraphic::LoadFromLocalURL(const QString& url) {
    if (url.startsWith(u"RES://", Qt::CaseInsensitive))
        LoadFromResourceName(url.mid(6));
    else if (url.startsWith(u"FILE://", Qt::CaseInsensitive))
        LoadFromFile(url.mid(7));
    else
        return false;
    return true;
}

std::optional<QByteArray> TRawImageGraphic::ReadFileBytes(const QString& fileName) {
    try {
        rtl::TFileStream file(fileName.toStdString(), rtl::TFileMode::fmOpenRead);
        return ui::ReadStreamRest(file);
    } catch (const std::exception&) {  // a missing, unreadable or too large file
        return std::nullopt;
    }
}

bool TRawImageGraphic::ReadImageSizes() const {
    if (FData.isEmpty()) return false;
    // While the kept copy shares the bytes, bytes at the same address of the same length are the
    // same bytes; other data at a different address may still be equal (an assigned copy).
    const bool known = FDataSizes && FDataSizes->Data.size() == FData.size() &&
                       (FDataSizes->Data.constData() == FData.constData() || FDataSizes->Data == FData);
    if (!known) {
        // A failed attempt is kept as well, with Opened false, so undecodable bytes are not tried
        // again until the data changes.
        TDataSizes sizes{FData};
        if (const std::unique_ptr<gp::TGPImage> image = OpenGPImage(FData)) {
            sizes.Opened = true;
            sizes.Width = static_cast<int>(image->GetWidth());
            sizes.Height = static_cast<int>(image->GetHeight());
        }
        FDataSizes = std::move(sizes);
    }
    if (!FDataSizes->Opened) return false;
    FWidth = FDataSizes->Width;
    FHeight = FDataSizes->Height;
    return true;
}

void TRawImageGraphic::ClearData() {
    FData.clear();
    FEmpty = true;
    FDataSizes.reset();
}

// ---- TGDIPPicture -------------------------------------------------------------------------------

void TGDIPPicture::SetData(QByteArray bytes) {
    FData = std::move(bytes);
    // Set even for zero bytes, which is why the drawing methods test FData.isEmpty() besides
    // FEmpty.
    FEmpty = false;
}

void TGDIPPicture::Cleared() {
    if (OnClear) OnClear(this);
}

bool TGDIPPicture::GetImageSizes() {
    return ReadImageSizes();
}

void TGDIPPicture::LoadFromFile(const QString& fileName) {
    std::optional<QByteArray> bytes = ReadFileBytes(fileName);
    if (!bytes) {
        // Neither OnChange nor OnClear fires on this path, and FFileName keeps the earlier name.
        ClearData();
        return;
    }
    SetData(std::move(*bytes));
    FFileName = fileName;
    // OnClear fires with the new bytes already in place, but before their sizes are read.
    Cleared();
    GetImageSizes();
    Changed();
}

void TGDIPPicture::LoadFromStream(rtl::TStream* stream) {
    if (!stream) return;
    SetData(ui::ReadStreamRest(*stream));
    GetImageSizes();
    Changed();
}

void TGDIPPicture::ReadData(rtl::TStream* stream) {
    if (stream) SetData(ui::ReadStreamRest(*stream));
}

void TGDIPPicture::Assign(const ui::TPersistent* source) {
    if (!source) {
        ClearData();
        Changed();
        Cleared();
        return;
    }
    QByteArray bytes;
    bool graphic = true;
    // Tested before the general graphic, since this type is a TGraphic too: here the byte array is
    // shared instead of being written through a stream.
    if (const auto* other = dynamic_cast<const TGDIPPicture*>(source)) {
        bytes = other->FData;
    } else if (const auto* picture = dynamic_cast<const ui::TPicture*>(source)) {
        // A framework picture without a graphic leaves bytes empty, which makes this picture empty
        // below.
        if (picture->Graphic()) {
            rtl::TMemoryStream stream;
            picture->Graphic()->SaveToStream(&stream);
            bytes =
                QByteArray(reinterpret_cast<const char*>(stream.Memory()), qsizetype(stream.Bytes().size()));
        }
    } else if (const auto* any = dynamic_cast<const ui::TGraphic*>(source)) {
        rtl::TMemoryStream stream;
        any->SaveToStream(&stream);
        bytes = QByteArray(reinterpret_cast<const char*>(stream.Memory()), qsizetype(stream.Bytes().size()));
    } else {
        graphic = false;
    }
    if (graphic) {
        FData = bytes;
        FEmpty = FData.isEmpty();
        Changed();
    } else {
        ClearData();
    }
    GetImageSizes();
}

void TGDIPPicture::Draw(ui::TCanvas& canvas, const ui::TRect& rect) const {
    if (FEmpty || FData.isEmpty()) return;
    const std::unique_ptr<gp::TGPImage> image = OpenGPImage(FData);
    if (!image) return;
    if (image->GetFormat() == gp::ifBMP && TransparentBitmap) {
        // DrawTransparentBitmap decodes the bytes itself, and this route returns without
        // refreshing the sizes.
        DrawTransparentBitmap(canvas, rect, FData);
        return;
    }
    FWidth = static_cast<int>(image->GetWidth());
    FHeight = static_cast<int>(image->GetHeight());
    gp::TGPGraphics graphics(canvas);
    graphics.DrawImage(image.get(), float(rect.Left), float(rect.Top), float(rect.Width()),
                       float(rect.Height()));
}

void TGDIPPicture::DrawImageRect(gp::TGPGraphics& graphics, int x, int y, int width, int height) const {
    if (FEmpty || FData.isEmpty()) return;
    if (const std::unique_ptr<gp::TGPImage> image = OpenGPImage(FData))
        graphics.DrawImage(image.get(), float(x), float(y), float(width), float(height));
}

void TGDIPPicture::DrawImage(gp::TGPGraphics& graphics, int x, int y) const {
    if (FEmpty || FData.isEmpty()) return;
    if (const std::unique_ptr<gp::TGPImage> image = OpenGPImage(FData)) graphics.DrawImage(image.get(), x, y);
}

}  // namespace grid
