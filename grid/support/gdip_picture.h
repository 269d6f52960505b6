#pragma once
// A picture of the graphic family that keeps the raw bytes of an image file of any format the
// GDI+ layer reads (BMP, GIF, JPEG, PNG, icon, TIFF; metafiles are recognised but not decoded) and
// draws it through that layer scaled into the target rectangle, so settings objects (the picture
// of a hint) hold a PNG or JPEG as it was given. `DetectPictureFormat` tells an image's format
// from its first bytes.
#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "platform/ui/gdiplus.h"
#include "platform/ui/graphic.h"
#include "platform/ui/graphics.h"

namespace grid {

enum TPictureFormat { pfBMP, pfGIF, pfJPG, pfPNG, pfICO, pfTiff, pfMetaFile, pfNone };

// Data of 43 bytes or fewer is pfNone; otherwise by the leading bytes: "II" + 42 and "MM" + 0x2A00
// TIFF (other "II"/"MM" data pfNone), "BM", FF D8, the PNG signature, a placeable-metafile key or
// an enhanced-metafile header (1, " EMF" at 40), "GIF", and any other data whose second 16-bit
// word is 1 an icon.
TPictureFormat DetectPictureFormat(const std::uint8_t* data, std::size_t size);
TPictureFormat DetectPictureFormat(const QByteArray& data);

// Opens image bytes as a GDI+ image (the layer reads from the buffer's start to its end).
std::unique_ptr<ui::gdiplus::TGPImage> OpenGPImage(const QByteArray& bytes);
// Draws a BMP the framework way: a bitmap with automatic transparency (the bottom-left pixel's
// colour) stretched into rect. Bytes that are no bitmap draw nothing.
void DrawTransparentBitmap(ui::TCanvas& canvas, const ui::TRect& rect, const QByteArray& bytes);

// What both pictures of raw image bytes share (this one and the HTML picture): the bytes as
// given, whether any were given, the sizes the GDI+ layer reads from them, saving the bytes, and
// loading a raw-data resource or a "RES://" or "FILE://" address.
class TRawImageGraphic : public ui::TGraphic {
public:
    bool GetEmpty() const override { return FEmpty; }
    int GetHeight() const override { return FHeight; }
    int GetWidth() const override { return FWidth; }
    void SetHeight(int) override {}
    void SetWidth(int) override {}
    void WriteData(rtl::TStream* stream) const override { SaveToStream(stream); }
    // Writes the bytes as given.
    void SaveToStream(rtl::TStream* stream) const override;
    // The raw-data resource of that name (without regard to case) or number, loaded as a stream,
    // when there is one.
    void LoadFromResourceName(const QString& name);
    void LoadFromResourceID(int id);
    const QByteArray& Data() const { return FData; }

protected:
    // "RES://name" loads the resource, "FILE://name" the file (prefixes without regard to case);
    // false, loading nothing, for any other address.
    bool LoadFromLocalURL(const QString& url);
    // The file's bytes; nothing when it is missing, unreadable or too large.
    static std::optional<QByteArray> ReadFileBytes(const QString& fileName);
    // Takes the sizes from the data when the layer can open it; false (sizes unchanged) otherwise.
    // The layer decodes the whole image to tell its sizes, so they are kept with the data they were
    // read from: the same bytes again (each rebuild of an animation's frame) are not decoded again.
    bool ReadImageSizes() const;
    // No data, and none kept for the sizes.
    void ClearData();

    QByteArray FData;
    bool FEmpty = true;
    mutable int FWidth = 0;
    mutable int FHeight = 0;

private:
    struct TDataSizes {
        QByteArray Data;  // shares the bytes read, so new data never shows the same address
        bool Opened = false;
        int Width = 0;
        int Height = 0;
    };
    mutable std::optional<TDataSizes> FDataSizes;
};

class TGDIPPicture : public TRawImageGraphic {
public:
    TGDIPPicture() = default;

    // nullptr clears the data (OnChange, OnClear); another GDI+ picture gives its bytes; any other
    // graphic, or a framework picture's graphic, gives the bytes it saves. Then OnChange fires and
    // the sizes are read. A source that is no graphic leaves the picture empty.
    void Assign(const ui::TPersistent* source) override;
    // Nothing when empty or without data, or for data the layer cannot open. A BMP with
    // TransparentBitmap on is drawn as a framework bitmap with automatic transparency; any other
    // image by the layer, stretched into rect (the sizes are refreshed from it).
    void Draw(ui::TCanvas& canvas, const ui::TRect& rect) const override;
    // Streamed property data: the bytes, not empty, nothing more.
    void ReadData(rtl::TStream* stream) override;
    // Loads the file's bytes, records its name, fires OnClear, reads the sizes and fires OnChange;
    // any failure only leaves the picture empty.
    void LoadFromFile(const QString& fileName) override;
    // The bytes from the stream's position to its end (nullptr: nothing); reads the sizes, fires
    // OnChange. Stream errors pass to the caller.
    void LoadFromStream(rtl::TStream* stream) override;
    std::unique_ptr<ui::TGraphic> NewEmpty() const override { return std::make_unique<TGDIPPicture>(); }

    // "RES://name" loads the resource, "FILE://name" the file (prefixes without regard to case);
    // any other address does nothing.
    void LoadFromURL(const QString& url) { LoadFromLocalURL(url); }
    // Whether the layer could open the data; when it could, the sizes are taken from it.
    bool GetImageSizes();
    // Draw on a given GDI+ graphics, stretched into the rectangle or at the image's own size;
    // nothing when empty.
    void DrawImageRect(ui::gdiplus::TGPGraphics& graphics, int x, int y, int width, int height) const;
    void DrawImage(ui::gdiplus::TGPGraphics& graphics, int x, int y) const;

    TPictureFormat PictureFormat() const { return DetectPictureFormat(FData); }
    const QString& FileName() const { return FFileName; }

    // Stored; drawing does not consult them.
    bool DoubleBuffered = false;
    ui::TColor BackgroundColor = 0;
    bool TransparentBitmap = true;
    std::function<void(TGDIPPicture*)> OnClear;

private:
    QString FFileName;
    void SetData(QByteArray bytes);
    void Cleared();
};

}  // namespace grid
