#pragma once
// The image picker drop-down: the edit shows the chosen image, the pop-up a list of images with
// captions in an item selector. Images come from each item's own picture or from the image list.
#include "grid/dropdowns/item_selector.h"

namespace ui {
class TTimer;
}

namespace grid {

class TImageItems;

class TImageItem {
public:
    explicit TImageItem(TImageItems* collection) : FCollection(collection) {}
    QString Caption() const { return FCaption; }
    void SetCaption(const QString& v);
    // Written without a change notification (folder loading names its items so).
    void SetCaptionQuietly(const QString& v) { FCaption = v; }
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int v);
    bool Enabled = true;  // stored and copied only
    ui::TPicture& Image() { return FImage; }
    const ui::TPicture& Image() const { return FImage; }
    void SetImage(const ui::TPicture& picture) { FImage.Assign(&picture); }
    ui::TRect Rect;
    QString Hint;
    void Assign(const TImageItem& source);

private:
    void Changed();
    TImageItems* FCollection;
    QString FCaption;
    int FImageIndex = -1;
    ui::TPicture FImage;
};

class TImageItems {
public:
    int Count() const { return static_cast<int>(FItems.size()); }
    TImageItem& Items(int i) const { return *FItems.at(static_cast<std::size_t>(i)); }
    TImageItem& Add();
    void Delete(int index);
    void Clear() { FItems.clear(); }
    void Assign(const TImageItems& source);
    TChangeEvent OnChange;

private:
    std::vector<std::unique_ptr<TImageItem>> FItems;
};

class TZezAdiveVediziReraDari : public TZvCustomDropDown {
public:
    explicit TZezAdiveVediziReraDari(ui::TComponent* owner);
    ~TZezAdiveVediziReraDari() override;
    void AfterConstruction() override;

    TImageItems& Items() { return FItems; }
    void SetItems(const TImageItems& v) { FItems.Assign(v); }
    int ItemIndex() const { return FItemIndex; }
    void SetItemIndex(int v);
    int ImageIndex() const;
    void SetImageIndex(int v);
    int Columns = 1;
    TItemLayout Layout = ilCaptionRight;
    TItemAppearance& ItemAppearance() { return FItemAppearance; }
    void SetItemAppearance(const TItemAppearance& v) { FItemAppearance.Assign(v); }
    ui::TNotifyEvent OnSelect;
    TOnDrawSelectedItem OnDrawSelectedImage;
    TDrawItemEvent OnDrawItem;

    // Adds an item per directory entry matching the mask of `folder` (a path ending in a mask;
    // "*" and "?" match without regard to case, "*.*" every name), sub-folders included; "." and
    // ".." are never listed. A file that does not load leaves its item an empty picture.
    void AddImagesFromFolder(const QString& folder, bool setImageCaption);
    void AddImagesFromImageList();
    void SelectFirst();
    void SelectLast();
    void SelectNext();
    void SelectPrevious();

    TZvCustomItemSelector* ItemSelector() const { return FSelector; }
    QString CurSearch() const { return FTypeAhead.Text(); }

    void CreateDropDownForm() override;
    void BeforeDropDown() override;
    void UpdateDropDownSize() override;
    void DoShowDropDown() override;
    void DoHideDropDown(bool canceled) override;
    void SelectNextValue() override;
    void SelectPreviousValue() override;
    void PaintEditorContent() override;
    void SetSelectionColorStyle(TSelectionColorStyle value) override;
    void SetComponentStyle(TRUVIduze style) override;

protected:
    void WMKeyDown(ui::TMessage& m) override;
    void Notification(ui::TComponent* component, ui::TOperation operation) override;

private:
    void SyncItemSelector();
    void RebuildSelectorItems();
    void SelectorItemSelect();
    TSelectorMoves Moves();
    void PaintEdit();
    TImageItems FItems;
    TItemAppearance FItemAppearance;
    TZvCustomItemSelector* FSelector = nullptr;
    TTypeAhead FTypeAhead;
    int FItemIndex = -1, FOldItemIndex = -1;
    bool FInternalCall = false;
};

}  // namespace grid
