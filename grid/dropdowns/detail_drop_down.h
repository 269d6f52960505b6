#pragma once
// The detail drop-down: a pop-up list of items with an image, a caption and a line of mini-HTML
// notes, one item a row. Typing in the edit completes the text to the first matching caption,
// arrow and page keys move through the items with or without the pop-up, and choosing an item
// writes its caption into the edit.
#include "grid/dropdowns/item_selector.h"

namespace ui {
class TTimer;
}

namespace grid {

class TDetailItems;

class TDetailItem {
public:
    explicit TDetailItem(TDetailItems* collection) : FCollection(collection) {}
    QString Caption() const { return FCaption; }
    void SetCaption(const QString& v);
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int v);
    bool Enabled = true;
    ui::TPicture& Image() { return FImage; }
    const ui::TPicture& Image() const { return FImage; }
    void SetImage(const ui::TPicture& picture) { FImage.Assign(&picture); }
    ui::TRect Rect;
    QString Notes;
    void* ItemObject = nullptr;  // not owned
    int Tag = 0;
    // Caption, image index, picture, Enabled, Tag and ItemObject (not the notes).
    void Assign(const TDetailItem& source);

private:
    void Changed();
    TDetailItems* FCollection;
    QString FCaption;
    int FImageIndex = -1;
    ui::TPicture FImage;
};

class TDetailItems {
public:
    int Count() const { return static_cast<int>(FItems.size()); }
    TDetailItem& Items(int i) const { return *FItems.at(static_cast<std::size_t>(i)); }
    TDetailItem& Add() { return Insert(Count()); }
    TDetailItem& Insert(int index);
    void Delete(int index);
    void Clear() { FItems.clear(); }
    void Assign(const TDetailItems& source);
    // The first item whose caption equals the text exactly (with case), -1 when none.
    int IndexOf(const QString& value) const;
    TChangeEvent OnChange;

private:
    std::vector<std::unique_ptr<TDetailItem>> FItems;
};

class TDerOvurarIzazAziv : public TZvCustomDropDown {
public:
    explicit TDerOvurarIzazAziv(ui::TComponent* owner);
    ~TDerOvurarIzazAziv() override;
    void AfterConstruction() override;

    TDetailItems& Items() { return FItems; }
    void SetItems(const TDetailItems& v) { FItems.Assign(v); }
    int ItemIndex() const { return FItemIndex; }
    void SetItemIndex(int v);
    TItemLayout Layout = ilCaptionRight;  // used at the next opening
    TItemAppearance& ItemAppearance() { return FItemAppearance; }
    void SetItemAppearance(const TItemAppearance& v) { FItemAppearance.Assign(v); }
    int ItemHeight = 22;
    ui::TFont& CaptionFont() { return FCaptionFont; }
    void SetCaptionFont(const ui::TFont& f) { FCaptionFont.Assign(f); }
    ui::TFont& NotesFont() { return FNotesFont; }
    void SetNotesFont(const ui::TFont& f) { FNotesFont.Assign(f); }
    bool MatchCase = false;
    bool MatchStart = false;  // stored only
    ui::TNotifyEvent OnSelect;
    TOnDrawSelectedItem OnDrawSelectedImage;

    void SelectFirst();
    void SelectLast();
    void SelectNext();
    void SelectPrevious();

    TZvCustomItemSelector* ItemSelector() const { return FItemSelector; }
    QString CurSearch() const { return FTypeAhead.Text(); }
    bool WorkMode() const { return FWorkMode; }

    void CreateDropDownForm() override;
    void BeforeDropDown() override;
    void UpdateDropDownSize() override;
    void DoHideDropDown(bool canceled) override;
    void DoShowDropDown() override;
    void DropDownFormSizing() override;
    void SelectNextValue() override;
    void SelectPreviousValue() override;
    void SetSelectionColorStyle(TSelectionColorStyle value) override;
    void SetComponentStyle(TRUVIduze style) override;

protected:
    void Change() override;
    void KeyDown(std::uint16_t& key, ui::TShiftState shift) override;
    void KeyUp(std::uint16_t& key, ui::TShiftState shift) override;
    void WMKeyDown(ui::TMessage& m) override;
    void Notification(ui::TComponent* component, ui::TOperation operation) override;

private:
    void LoadSelector();
    void ItemChosen();
    TSelectorMoves Moves();
    void DrawRow(ui::TCanvas& canvas, ui::TRect r, int index);
    void RowSize(ui::TSize& size);
    TDetailItems FItems;
    TItemAppearance FItemAppearance;
    TZvCustomItemSelector* FItemSelector = nullptr;
    TTypeAhead FTypeAhead;
    int FItemIndex = -1, FOldItemIndex = -1;
    ui::TFont FCaptionFont, FNotesFont;
    bool FInternalCall = false;
    bool FWorkMode = true;
    bool FCompleting = false;
    bool FItemChange = false;
    int FItemIdx = -1, FItemSel = 0;
};

}  // namespace grid
