#pragma once
// The graphic family: an image that knows its size, draws itself stretched into a rectangle of a
// canvas and travels through byte streams. `TGraphic` is the base every picture class derives
// from (the kernel's bitmap, the icon and PNG image here, the grid's own pictures); `TPicture`
// holds one graphic of any class and picks the class from a file's extension.
#include <QByteArray>
#include <QImage>
#include <QString>
#include <functional>
#include <memory>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/streams.h"

namespace ui {

class TCanvas;
struct TRect;

// Data that is not an image of the expected kind, or a file extension no graphic class reads.
ZELTO_EXCEPTION_CLASS(EInvalidGraphic, rtl::Exception);

// The root of the objects that copy themselves from one another. The default refuses
// (rtl::EConvertError "Cannot assign"), so a class accepts only the sources it knows.
class TPersistent {
public:
    TPersistent() = default;
    TPersistent(const TPersistent&) = delete;
    TPersistent& operator=(const TPersistent&) = delete;
    virtual ~TPersistent() = default;
    virtual void Assign(const TPersistent* source);
};

class TGraphic : public TPersistent {
public:
    // Draws the image stretched into rect (logical coordinates of the canvas).
    virtual void Draw(TCanvas& canvas, const TRect& rect) const = 0;
    virtual bool GetEmpty() const = 0;
    virtual int GetHeight() const = 0;
    virtual int GetWidth() const = 0;
    // Streamed property data; by default the same bytes as the stream forms.
    virtual void ReadData(rtl::TStream* stream) { LoadFromStream(stream); }
    virtual void SetHeight(int height) = 0;
    virtual void SetWidth(int width) = 0;
    virtual void WriteData(rtl::TStream* stream) const { SaveToStream(stream); }
    // Files through a file stream (UTF-8 name); a failure raises as the stream forms do.
    virtual void LoadFromFile(const QString& fileName);
    virtual void SaveToFile(const QString& fileName) const;
    // Read the bytes from the stream's position to its end; write the whole image.
    virtual void LoadFromStream(rtl::TStream* stream) = 0;
    virtual void SaveToStream(rtl::TStream* stream) const = 0;
    // A new empty graphic of the same class (how a picture copies a graphic it is given).
    virtual std::unique_ptr<TGraphic> NewEmpty() const = 0;

    bool Empty() const { return GetEmpty(); }
    int Width() const { return GetWidth(); }
    int Height() const { return GetHeight(); }

    std::function<void(TGraphic*)> OnChange;

protected:
    void Changed() {
        if (OnChange) OnChange(this);
    }
};

// Decodes image bytes with Qt's codecs (BMP, GIF, ICO, JPEG, PNG, TIFF and the other installed
// ones). Image bytes come from files and the clipboard, so they are outside input: an image whose
// declared size is above kMaxImageSide on a side or kMaxImagePixels in all, or that does not
// decode, gives a null image, never a crash. format (lower-case, "png") restricts the codec;
// frame (0-based) picks an image of a multi-image file; formatOut receives the codec's name.
constexpr int kMaxImageSide = 16384;
constexpr qint64 kMaxImagePixels = qint64(1) << 26;
QImage ReadImage(const QByteArray& bytes, const char* format = nullptr, int frame = 0,
                 QByteArray* formatOut = nullptr);
// Draws an image stretched into rect of a canvas, alpha-blended, within the canvas's clip.
void StretchDrawImage(TCanvas& canvas, const TRect& rect, const QImage& image);
// The rest of a stream as a QByteArray (streams hand over bytes, the codecs take QByteArray).
QByteArray ReadStreamRest(rtl::TStream& stream);
void WriteBytes(rtl::TStream& stream, const QByteArray& bytes);

// An icon: the bytes of an .ico file, shown by its first image.
class TIcon : public TGraphic {
public:
    void Assign(const TPersistent* source) override;
    void Draw(TCanvas& canvas, const TRect& rect) const override;
    bool GetEmpty() const override { return FImage.isNull(); }
    int GetHeight() const override { return FImage.height(); }
    int GetWidth() const override { return FImage.width(); }
    void SetHeight(int) override {}
    void SetWidth(int) override {}
    // Raises EInvalidGraphic "Icon image is not valid" for bytes that are not an icon.
    void LoadFromStream(rtl::TStream* stream) override;
    void SaveToStream(rtl::TStream* stream) const override;
    std::unique_ptr<TGraphic> NewEmpty() const override { return std::make_unique<TIcon>(); }
    const QImage& Image() const { return FImage; }

private:
    QByteArray FBytes;
    QImage FImage;
};

// A PNG image with its alpha channel, saved as PNG.
class TPngImage : public TGraphic {
public:
    void Assign(const TPersistent* source) override;
    void Draw(TCanvas& canvas, const TRect& rect) const override;
    bool GetEmpty() const override { return FImage.isNull(); }
    int GetHeight() const override { return FImage.height(); }
    int GetWidth() const override { return FImage.width(); }
    void SetHeight(int) override {}
    void SetWidth(int) override {}
    // Raises EInvalidGraphic "PNG image is not valid" for bytes that are not a PNG image.
    void LoadFromStream(rtl::TStream* stream) override;
    void SaveToStream(rtl::TStream* stream) const override;
    std::unique_ptr<TGraphic> NewEmpty() const override { return std::make_unique<TPngImage>(); }
    const QImage& Image() const { return FImage; }
    void SetImage(const QImage& image);

private:
    QImage FImage;
};

class TBitmap;

// Holds one graphic (owned) of any class. Loading a file picks the class by the extension: .bmp a
// bitmap, .ico an icon, .png a PNG image; another extension raises EInvalidGraphic
// "Unknown picture file extension (.ext)". A change of the graphic fires OnChange.
class TPicture : public TPersistent {
public:
    TPicture() = default;
    ~TPicture() override;
    TGraphic* Graphic() const { return FGraphic.get(); }
    // Takes a copy of the graphic (nullptr: none).
    void SetGraphic(const TGraphic* graphic);
    // The graphic as a bitmap; a picture whose graphic is something else gets a new empty bitmap.
    TBitmap& Bitmap();
    int Width() const { return FGraphic ? FGraphic->Width() : 0; }
    int Height() const { return FGraphic ? FGraphic->Height() : 0; }
    void LoadFromFile(const QString& fileName);
    void SaveToFile(const QString& fileName) const;
    // A picture copies the other's graphic, a graphic is copied, nullptr leaves no graphic.
    void Assign(const TPersistent* source) override;

    std::function<void(TPicture*)> OnChange;

private:
    std::unique_ptr<TGraphic> FGraphic;
    void Take(std::unique_ptr<TGraphic> graphic);
};

}  // namespace ui
