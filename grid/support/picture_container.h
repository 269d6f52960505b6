#pragma once
// The pictures mini-HTML text shows come from two stores: a `TPictureContainer`, a component of
// named pictures filled when a form is designed, and a `THTMLPictureCache`, the pictures the
// renderer loads on first use from a "RES://" or "FILE://" reference. Both hold `THTMLPicture`s:
// graphics that keep the raw bytes of any image format, let the GDI+ layer decode and draw them,
// and step through the frames of animated GIF files.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "grid/support/gdip_picture.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphic.h"
#include "platform/ui/graphics.h"

namespace grid {

class THTMLPicture : public TRawImageGraphic {
public:
    THTMLPicture() = default;

    // The picture becomes empty, its frame count unknown and its frame 1. Another HTML picture
    // then gives its Stretch, Frame, ID and data (rebuild, OnChange); a framework picture has its
    // graphic saved to a stream and loaded from it (none: the picture stays empty); nullptr and any
    // other source only reset.
    void Assign(const ui::TPersistent* source) override;
    // Nothing when empty or without data. A BMP is drawn as a framework bitmap with automatic
    // transparency, any other image (for a GIF, the selected frame's image) by the GDI+ layer,
    // stretched into rect. Data the layer cannot open draws nothing.
    void Draw(ui::TCanvas& canvas, const ui::TRect& rect) const override;
    // Streamed property data: as LoadFromStream without OnChange.
    void ReadData(rtl::TStream* stream) override;
    // Loads the file's bytes, rebuilds, fires OnChange; any failure leaves the picture empty.
    void LoadFromFile(const QString& fileName) override;
    // The bytes from the stream's position to its end (nullptr: nothing): not empty, rebuilt,
    // OnChange. Stream errors pass to the caller.
    void LoadFromStream(rtl::TStream* stream) override;
    std::unique_ptr<ui::TGraphic> NewEmpty() const override { return std::make_unique<THTMLPicture>(); }

    // "RES://name" (resource) and "FILE://name" (file) record ID and load (prefixes without regard
    // to case). Any other address: with Asynch off, URL and ID are recorded; with Asynch on and
    // not Busy, URL is recorded and the picture becomes Busy. Nothing is downloaded: the picture
    // stays empty (and Busy).
    void LoadFromURL(const QString& url);

    // Data of at least 5 bytes starting "GIF8".
    bool IsGIF() const;
    // -1 when not a GIF; else the number of frame blocks (a graphic control extension, 21 F9 04,
    // with an image descriptor's 2C eight bytes on, inside the data), counted once and kept.
    int FrameCount() const;
    // The i-th block's delay in hundredths of a second (1-based); -1 when not a GIF or no such block.
    int GetFrameTime(int i) const;
    int Frame() const { return FFrame; }
    // Stores the frame; with data present, rebuilds and fires OnFrameChange.
    void SetFrame(int frame);
    // The next / previous frame, wrapping at the ends; neither rebuilds.
    void FrameNext();
    void FramePrev();
    // One animation tick (a tick stands for 10 hundredths of a second of GIF delay): answers
    // whether the frame changed.
    bool Step();
    std::uint16_t FrameXPos() const { return FFrameXPos; }
    std::uint16_t FrameYPos() const { return FFrameYPos; }

    int MaxWidth() const { return FWidth; }
    int MaxHeight() const { return FHeight; }
    bool Busy() const { return FBusy; }

    bool Stretch = false;
    bool Asynch = true;
    QString ID;   // a cache picture's reference
    QString URL;  // the last web address given to LoadFromURL

    std::function<void(THTMLPicture*)> OnFrameChange;
    // Download events: declared for the renderer's users; nothing downloads, so nothing fires them.
    std::function<void(THTMLPicture*, std::uint32_t size, std::uint32_t totalSize)> OnDownLoadProgress;
    std::function<void(THTMLPicture*, bool& cancel)> OnDownLoadCancel;
    std::function<void(THTMLPicture*)> OnDownLoadComplete;
    std::function<void(THTMLPicture*, std::uint32_t error)> OnDownLoadError;

private:
    bool FBusy = false;
    int FFrame = 1;
    mutable int FFrameCount = -1;
    std::uint16_t FFrameXPos = 0;
    std::uint16_t FFrameYPos = 0;
    int FNextCount = -1;  // next change time, hundredths of a second
    int FTickCount = -1;
    void Rebuild();
    void TakeBytes(QByteArray bytes);
    // Byte offsets of the frame blocks (see FrameCount), at most `limit` of them.
    std::vector<qsizetype> FrameBlocks(qsizetype limit) const;
};

// The pictures the renderer loaded, owned; found by their exact reference.
class THTMLPictureCache {
public:
    THTMLPictureCache() = default;
    THTMLPictureCache(const THTMLPictureCache&) = delete;
    THTMLPictureCache& operator=(const THTMLPictureCache&) = delete;
    ~THTMLPictureCache() { ClearPictures(); }

    THTMLPicture* AddPicture();
    // The first picture whose ID equals id exactly; nullptr when none.
    THTMLPicture* FindPicture(const QString& id) const;
    void ClearPictures();
    // Steps every picture; answers whether any frame changed.
    bool Animate();
    int Count() const { return static_cast<int>(FItems.size()); }
    THTMLPicture* Items(int index) const;

private:
    std::vector<std::unique_ptr<THTMLPicture>> FItems;
};

class TPictureCollection;

class TPictureItem : public ui::TPersistent {
public:
    explicit TPictureItem(TPictureCollection& collection) : FCollection(collection) {}
    THTMLPicture& Picture() { return *FPicture; }
    const THTMLPicture& Picture() const { return *FPicture; }
    void SetPicture(const THTMLPicture* picture) { FPicture->Assign(picture); }
    QString Name;
    int Tag = 0;
    // Copies Name, Tag and the picture of another item.
    void Assign(const ui::TPersistent* source) override;
    TPictureCollection& Collection() const { return FCollection; }
    int Index() const;

protected:
    virtual std::unique_ptr<THTMLPicture> CreatePicture() { return std::make_unique<THTMLPicture>(); }

private:
    friend class TPictureCollection;
    TPictureCollection& FCollection;
    std::unique_ptr<THTMLPicture> FPicture;
};

class TPictureContainer;
using TPictureItemClass = std::unique_ptr<TPictureItem> (*)(TPictureCollection& collection);

class TPictureCollection {
public:
    explicit TPictureCollection(TPictureContainer* owner) : FOwner(owner) {}
    TPictureCollection(const TPictureCollection&) = delete;
    TPictureCollection& operator=(const TPictureCollection&) = delete;
    virtual ~TPictureCollection() = default;

    TPictureItem* Add();
    // A new item at index (clamped to 0..Count).
    TPictureItem* Insert(int index);
    int Count() const { return static_cast<int>(FItems.size()); }
    // nullptr outside the range.
    TPictureItem* Items(int index) const;
    // Copies value into the item at index (inside the range).
    void SetItems(int index, const TPictureItem& value);
    TPictureContainer* Owner() const { return FOwner; }
    // Steps the picture of every item; answers whether any frame changed.
    bool Animate();
    int IndexOf(const TPictureItem* item) const;

protected:
    // The class of the items Add and Insert create.
    virtual TPictureItemClass GetItemClass() const;

private:
    TPictureContainer* FOwner;
    std::vector<std::unique_ptr<TPictureItem>> FItems;
    TPictureItem* NewItem(int index);
};

class TPictureContainer : public ui::TComponent {
public:
    explicit TPictureContainer(ui::TComponent* owner);
    TPictureCollection& Items();
    // "2.0.0.0": the major, minor, release and build bytes of the packed version, top byte first.
    QString Version() const;
    // The picture of the first item whose Name equals name without regard to (ASCII) case.
    virtual THTMLPicture* FindPicture(const QString& name);

protected:
    // Creates the collection (on first use, so a descendant's collection class is the one made).
    virtual std::unique_ptr<TPictureCollection> CreateItems();

private:
    std::unique_ptr<TPictureCollection> FItems;
};

}  // namespace grid
