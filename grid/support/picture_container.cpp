/*
 * Keeps images as raw bytes, decodes them when drawn, and finds the frames of an animated GIF by
 * scanning those bytes for block markers. Bytes loaded from a stream or file go through TakeBytes,
 * which forgets the old frame count and has Rebuild work out the selected frame's offset and the
 * image size. For animation, the cache or the collection passes each tick to Step on its pictures,
 * which weighs the ticks against the GIF's delays. Frame numbers kept here start at 1. Both stores
 * own their pictures, so a pointer they hand out is valid only while its item exists.
 */
#include "grid/support/picture_container.h"

#include <QBuffer>
#include <algorithm>

#include "grid/support/cell_text.h"
#include "grid/support/gdip_picture.h"

namespace grid {

namespace gp = ui::gdiplus;

namespace {

// Reads a little-endian 16-bit value: bytes 0A 01 give 0x010A, or 266. The caller must make sure
// that at + 1 lies inside the data.
std::uint16_t Word(const QByteArray& d, qsizetype at) {
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(d[at]) | static_cast<std::uint8_t>(d[at + 1])
                                                                             << 8);
}

}  // namespace

// ---- THTMLPicture: frames -----------------------------------------------------------------------

bool THTMLPicture::IsGIF() const {
    return FData.size() >= 5 && FData.startsWith("GIF8");
}

std::vector<qsizetype> THTMLPicture::FrameBlocks(qsizetype limit) const {
    std::vector<qsizetype> blocks;
    const auto* d = reinterpret_cast<const std::uint8_t*>(FData.constData());
    const qsizetype size = FData.size();
    // The bound keeps every byte tested here, and the delay at p + 4 and p + 5, inside the data.
    // Reaching limit ends the scan early, so asking for n blocks leaves the n-th one last.
    for (qsizetype p = 0; p + 9 < size && qsizetype(blocks.size()) < limit; ++p) {
        if (d[p] == 0x21 && d[p + 1] == 0xF9 && d[p + 2] == 0x04 && d[p + 8] == 0x2C) blocks.push_back(p);
    }
    return blocks;
}

int THTMLPicture::FrameCount() const {
    if (!IsGIF()) return -1;
    // The count is cached because it needs a scan of all the data; whoever replaces FData must set
    // FFrameCount back to -1.
    if (FFrameCount < 0) FFrameCount = static_cast<int>(FrameBlocks(INT32_MAX).size());
    return FFrameCount;
}

int THTMLPicture::GetFrameTime(int i) const {
    if (!IsGIF() || i < 1) return -1;
    const std::vector<qsizetype> blocks = FrameBlocks(i);
    if (qsizetype(blocks.size()) < i) return -1;
    // The delay follows the three marker bytes and one flags byte, hence the offset of 4.
    return Word(FData, blocks[std::size_t(i - 1)] + 4);
}

void THTMLPicture::SetFrame(int frame) {
    FFrame = frame;
    if (FData.isEmpty()) return;
    // The rebuild comes before the event, so a handler already sees the new frame's offsets. A
    // frame number beyond the last block is stored as given and leaves both offsets 0.
    Rebuild();
    if (OnFrameChange) OnFrameChange(this);
}

void THTMLPicture::FrameNext() {
    ++FFrame;
    if (FFrame > FrameCount()) FFrame = 1;
}

void THTMLPicture::FramePrev() {
    --FFrame;
    if (FFrame < 1) FFrame = FrameCount();
}

bool THTMLPicture::Step() {
    bool changed = false;
    // Tests the cached count, not FrameCount(); Rebuild has filled it for a loaded GIF, while -1
    // for other images also stops here.
    if (FFrameCount < 2 || FEmpty) return false;
    if (FNextCount == -1) FNextCount = GetFrameTime(FFrame);
    // FTickCount starts at -1. With delays of 20, FNextCount is 20 and the fourth call (tick 2, 2
    // * 10 >= 20) changes the frame; the next change is due at 40, on tick 4. One call advances at
    // most one frame, and OnFrameChange is not fired: the caller learns of it from the result.
    if (FTickCount * 10 >= FNextCount) {
        FrameNext();
        Rebuild();
        FNextCount += GetFrameTime(FFrame);
        changed = true;
    }
    ++FTickCount;
    return changed;
}

// ---- THTMLPicture: data -------------------------------------------------------------------------

// The selected frame's offsets are the first two 16-bit fields after the image descriptor's 2C,
// read only where they lie inside the data (a cut block gives 0); the size is the image's.
void THTMLPicture::Rebuild() {
    if (FData.isEmpty()) return;
    FWidth = FHeight = 0;
    FFrameXPos = FFrameYPos = 0;
    if (IsGIF() && FrameCount() >= 1 && FFrame >= 1) {
        const std::vector<qsizetype> blocks = FrameBlocks(FFrame);
        // Fewer blocks than FFrame means the selected frame does not exist, and the offsets stay
        // 0.
        if (qsizetype(blocks.size()) == FFrame) {
            const qsizetype mark = blocks.back() + 8;
            if (mark + 2 < FData.size()) FFrameXPos = Word(FData, mark + 1);
            if (mark + 4 < FData.size()) FFrameYPos = Word(FData, mark + 3);
        }
    }
    ReadImageSizes();
}

void THTMLPicture::TakeBytes(QByteArray bytes) {
    FData = std::move(bytes);
    FEmpty = false;
    // Must precede Rebuild, which asks for the frame count and would otherwise use the previous
    // data's.
    FFrameCount = -1;  // new data has its own frames
    Rebuild();
}

void THTMLPicture::LoadFromStream(rtl::TStream* stream) {
    if (!stream) return;
    TakeBytes(ui::ReadStreamRest(*stream));
    Changed();
}

void THTMLPicture::ReadData(rtl::TStream* stream) {
    if (stream) TakeBytes(ui::ReadStreamRest(*stream));
}

void THTMLPicture::LoadFromFile(const QString& fileName) {
    std::optional<QByteArray> bytes = ReadFileBytes(fileName);
    if (!bytes) {
        // The cached count goes with the data, so Step does not go on animating frames that are
        // gone. OnChange is not fired on this path.
        ClearData();
        FFrameCount = -1;
        return;
    }
    TakeBytes(std::move(*bytes));
    Changed();
}

void THTMLPicture::LoadFromURL(const QString& url) {
    if (url.startsWith(u"RES://", Qt::CaseInsensitive) || url.startsWith(u"FILE://", Qt::CaseInsensitive)) {
        // ID keeps the address as written, since the cache's FindPicture compares it exactly, case
        // included.
        ID = url;
        LoadFromLocalURL(url);
    } else if (!Asynch) {
        URL = url;
        ID = url;
    } else if (!FBusy) {
        // A download would start here; none is made, so the picture stays empty and busy.
        URL = url;
        // While this is set, a further web address changes nothing, not even URL.
        FBusy = true;
    }
}

void THTMLPicture::Assign(const ui::TPersistent* source) {
    ClearData();
    FFrameCount = -1;
    FFrame = 1;
    FWidth = FHeight = 0;
    FFrameXPos = FFrameYPos = 0;
    if (const auto* other = dynamic_cast<const THTMLPicture*>(source)) {
        if (other == this) return;
        Stretch = other->Stretch;
        // The frame is copied before Rebuild, which uses it to find the offsets.
        FFrame = other->FFrame;
        ID = other->ID;
        FData = other->FData;
        FEmpty = FData.isEmpty();
        Rebuild();
        Changed();
    } else if (const auto* picture = dynamic_cast<const ui::TPicture*>(source)) {
        if (!picture->Graphic()) return;
        rtl::TMemoryStream stream;
        picture->Graphic()->SaveToStream(&stream);
        // LoadFromStream reads from the current position to the end, so without this rewind it
        // would find no bytes after the save.
        stream.SetPosition(0);
        LoadFromStream(&stream);
    }
}

void THTMLPicture::Draw(ui::TCanvas& canvas, const ui::TRect& rect) const {
    // Both tests are needed: loading from a stream already at its end clears FEmpty but leaves no
    // data.
    if (FEmpty || FData.isEmpty()) return;
    std::unique_ptr<gp::TGPImage> image = OpenGPImage(FData);
    if (!image) return;
    // Bitmaps leave here because their transparency is handled by DrawTransparentBitmap and not by
    // the GDI+ layer.
    if (image->GetFormat() == gp::ifBMP) {
        DrawTransparentBitmap(canvas, rect, FData);
        return;
    }
    if (IsGIF() && FFrame > 1) {
        // The layer opens a GIF at its first frame: the selected frame's own image is decoded
        // here and handed to the layer losslessly.
        const QImage frame = ui::ReadImage(FData, "gif", FFrame - 1);
        if (frame.isNull()) return;
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!frame.save(&buffer, "PNG")) return;
        image = OpenGPImage(png);
        if (!image) return;
    }
    gp::TGPGraphics graphics(canvas);
    graphics.DrawImage(image.get(), float(rect.Left), float(rect.Top), float(rect.Width()),
                       float(rect.Height()));
}

// ---- THTMLPictureCache --------------------------------------------------------------------------

THTMLPicture* THTMLPictureCache::AddPicture() {
    // Each picture is allocated on its own, so pointers already handed out survive the vector's
    // growth, until ClearPictures.
    FItems.push_back(std::make_unique<THTMLPicture>());
    return FItems.back().get();
}

THTMLPicture* THTMLPictureCache::FindPicture(const QString& id) const {
    for (const auto& p : FItems)
        if (p->ID == id) return p.get();
    return nullptr;
}

void THTMLPictureCache::ClearPictures() {
    FItems.clear();
}

bool THTMLPictureCache::Animate() {
    bool changed = false;
    // Step stands on the left of || on purpose: the other way round, the pictures after the first
    // change would miss their tick.
    for (const auto& p : FItems) changed = p->Step() || changed;
    return changed;
}

THTMLPicture* THTMLPictureCache::Items(int index) const {
    return index >= 0 && index < Count() ? FItems[std::size_t(index)].get() : nullptr;
}

// ---- TPictureItem, TPictureCollection, TPictureContainer ----------------------------------------

void TPictureItem::Assign(const ui::TPersistent* source) {
    const auto* other = dynamic_cast<const TPictureItem*>(source);
    if (!other) {
        ui::TPersistent::Assign(source);
        return;
    }
    // This must come before the picture copy, because THTMLPicture::Assign clears its target
    // first. The item's collection is not changed by assignment.
    if (other == this) return;
    Name = other->Name;
    Tag = other->Tag;
    FPicture->Assign(other->FPicture.get());
}

int TPictureItem::Index() const {
    return FCollection.IndexOf(this);
}

TPictureItemClass TPictureCollection::GetItemClass() const {
    // A descendant collection overrides this to have Add and Insert create its own item class.
    return [](TPictureCollection& collection) { return std::make_unique<TPictureItem>(collection); };
}

TPictureItem* TPictureCollection::NewItem(int index) {
    std::unique_ptr<TPictureItem> item = GetItemClass()(*this);
    // The picture is made after construction so that a descendant's CreatePicture is the one
    // called; Picture() must not be used before this line.
    item->FPicture = item->CreatePicture();
    // With three items, an index of -1 inserts at 0 and 99 appends at 3.
    index = std::clamp(index, 0, Count());
    return FItems.insert(FItems.begin() + index, std::move(item))->get();
}

TPictureItem* TPictureCollection::Add() {
    return NewItem(Count());
}

TPictureItem* TPictureCollection::Insert(int index) {
    return NewItem(index);
}

TPictureItem* TPictureCollection::Items(int index) const {
    return index >= 0 && index < Count() ? FItems[std::size_t(index)].get() : nullptr;
}

void TPictureCollection::SetItems(int index, const TPictureItem& value) {
    // An index outside the range is ignored.
    if (TPictureItem* item = Items(index)) item->Assign(&value);
}

int TPictureCollection::IndexOf(const TPictureItem* item) const {
    for (std::size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i].get() == item) return static_cast<int>(i);
    return -1;
}

bool TPictureCollection::Animate() {
    bool changed = false;
    // As in the cache, Step is evaluated first so that every picture gets its tick.
    for (const auto& item : FItems) changed = item->Picture().Step() || changed;
    return changed;
}

TPictureContainer::TPictureContainer(ui::TComponent* owner) : ui::TComponent(owner) {}

std::unique_ptr<TPictureCollection> TPictureContainer::CreateItems() {
    return std::make_unique<TPictureCollection>(this);
}

TPictureCollection& TPictureContainer::Items() {
    if (!FItems) FItems = CreateItems();
    return *FItems;
}

QString TPictureContainer::Version() const {
    constexpr std::uint32_t kVersion = 0x02000000;
    return QStringLiteral("%1.%2.%3.%4")
        .arg(kVersion >> 24)
        .arg((kVersion >> 16) & 0xFF)
        .arg((kVersion >> 8) & 0xFF)
        .arg(kVersion & 0xFF);
}

THTMLPicture* TPictureContainer::FindPicture(const QString& name) {
    // Items() creates the collection if there is none yet, so a lookup in a new container finds an
    // empty list and gives nullptr.
    TPictureCollection& items = Items();
    for (int i = 0; i < items.Count(); ++i)
        if (SameTextAscii(items.Items(i)->Name, name)) return &items.Items(i)->Picture();
    return nullptr;
}

}  // namespace grid
