#pragma once
// The item selector: the scrolling pane of equal-sized item cells that the detail, colour and
// image drop-downs put in their pop-up. Each cell shows a mini-HTML caption beside, above or
// below a colour box or an image (the item's own picture, else an image of the image list).
// TZvCustomItemSelector is the scrolling container that owns the items and the settings;
// TCustomItemSelector is the panel inside it that lays the cells out, keeps the hot and selected
// cells and paints them. Part of the drop-down base's unit.
#include "grid/dropdowns/drop_down.h"
#include "platform/ui/graphic.h"
#include "platform/ui/scrolling.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ui {
class TImageList;
}

namespace grid {

enum TSelectorType { stImage, stColor };

// Sender: the inner panel for the selector's own events, the drop-down for the pickers'.
using TDrawItemEvent = std::function<void(ui::TControl* sender, ui::TCanvas& canvas, ui::TRect r, int index)>;
using TItemSizeEvent = std::function<void(ui::TControl* sender, ui::TSize& size)>;
using TOnDrawSelectedItem = std::function<void(ui::TControl* sender, ui::TCanvas& canvas, ui::TRect r)>;

// The hot and selected looks of the cells. Plain colours are fields; the colour style's writer
// overwrites the twelve colours of its preset.
class TItemAppearance {
public:
    TItemAppearance();
    ui::TColor ColorHot = 0, ColorHotTo = 0, ColorMirrorHot = 0, ColorMirrorHotTo = 0;
    ui::TColor ColorHotText = ui::clBlack, BorderColorHot = ui::clNone;
    ui::TColor ColorSelected = 0, ColorSelectedTo = 0, ColorMirrorSelected = 0, ColorMirrorSelectedTo = 0;
    ui::TColor ColorSelectedText = ui::clBlack, BorderColorSelected = ui::clNone;
    ui::TColor BorderColor = 0, BorderColorTop = 0, BorderColorBottom = 0, EdgeColor = 0;
    ui::TFont Font;
    TChangeEvent OnChange;  // nothing fires it
    TSelectionColorStyle ColorStyle() const { return FColorStyle; }
    // Nothing when equal; the three named styles overwrite the twelve preset colours.
    void SetColorStyle(TSelectionColorStyle style);
    // The twelve preset colours and the font, then the source's style, then the text and border
    // override colours.
    void Assign(const TItemAppearance& source);

private:
    void ApplyPreset(TSelectionColorStyle style);
    TSelectionColorStyle FColorStyle = scCustom;
};

// The item colours of a named look (tsCustom changes nothing; the four looks after
// tsOffice2010Black only reset the text and border override colours). Nothing for nullptr.
void SetItemAppearanceStyle(TItemAppearance* appearance, TRUVIduze style);

// What a key-down adds to a type-ahead search: the printable character the key types (as its
// WM_CHAR carries it), upper-cased; empty for a key that types nothing printable (Shift, function
// keys, Backspace, arrows).
QString TypeAheadText();

// The Home, End, Down and Up walks over count items from index (−1: none chosen): the item to
// choose, or nothing where the key leaves the choice as it is.
enum class TItemWalk { First, Last, Next, Previous };
std::optional<int> WalkItemIndex(int index, int count, TItemWalk walk);

class TSelectorItems;
class TZvCustomItemSelector;

// The type-ahead of the drop-downs with an item selector: the keys typed within half a second of
// the first make one search text, looked up on the selector after each key.
class TTypeAhead {
public:
    // The timer is a component of owner.
    explicit TTypeAhead(ui::TComponent* owner);
    ~TTypeAhead();
    TTypeAhead(const TTypeAhead&) = delete;
    TTypeAhead& operator=(const TTypeAhead&) = delete;
    QString Text() const { return FText; }
    // Appends typed (the key's TypeAheadText; nothing when empty), looks the whole text up on the
    // selector, with *internalCall set when given (the choice then leaves the pop-up open), and
    // starts the half second unless it runs already.
    void Add(const QString& typed, TZvCustomItemSelector& selector, bool* internalCall);

private:
    ui::TTimer* FTimer;
    QString FText;
};

// Selects index on the selector as the drop-down's own move (internalCall set, so the pop-up stays
// open) and scrolls it into view; nothing for an index outside the selector's items.
void SelectOnSelector(TZvCustomItemSelector& selector, int index, bool& internalCall);

// What the moving keys of a drop-down with an item selector work on.
struct TSelectorMoves {
    TZvCustomItemSelector& Selector;
    bool& InternalCall;
    std::function<int()> Current;  // the choice the moves start from, -1 for none
    bool Open;                     // the pop-up is open
    bool Editable;
    int Step;  // Up and Down move by one row of this many items
    // The page of Page Up and Page Down: the visible item count once the selector holds the
    // drop-down's items.
    std::function<int()> PageSize;
    // Home, End, Up and Down while the pop-up is closed: the drop-down's own choice.
    std::function<void(TItemWalk)> WalkClosed;
};

// Page Up and Page Down by a page (nothing for a page below 1); Home and End to the first and last
// item; Left and Right by one item while open in a non-editable edit; Up and Down by a row while
// open, by one item of the drop-down's own choice while closed. Moves while open select on the
// selector without closing the pop-up. Answers whether the key is one of these.
bool MoveBySelectorKey(std::uint16_t key, const TSelectorMoves& moves);

// The pop-up size of the colour list and the image picker: the selector takes its panel's size, or
// the drop-down's DropDownWidth and DropDownHeight when set; the pop-up is sized around it and,
// when the items overflow it, grows by the vertical scroll bar's width, so the bar hides no item
// (and by the horizontal bar's height when the items are wider than a DropDownWidth).
void SizePopupAroundSelector(TZvCustomDropDown& dropDown, TZvCustomItemSelector& selector);
// The bars decided again at the size the open pop-up really has (a size remembered from the last
// opening wins over the computed one): a bar that shows over items which fit the room without it
// grows the pop-up by what they lack beside it.
void FitOpenPopupToSelector(TZvCustomDropDown& dropDown, TZvCustomItemSelector& selector);

// The wheel of the colour and image pickers: while open it moves the hot item, while closed it
// selects the next or previous item without opening.
void SelectorWheel(TZvCustomItemSelector& selector, bool& internalCall, bool open, bool down);

class TSelectorItem {
public:
    explicit TSelectorItem(TSelectorItems* collection);
    QString Caption() const { return FCaption; }
    void SetCaption(const QString& v);
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int v);
    ui::TColor Color() const { return FColor; }
    void SetColor(ui::TColor v);
    bool Enabled = true;
    ui::TPicture& Image() { return FImage; }
    const ui::TPicture& Image() const { return FImage; }
    // Copies the picture; notifies nobody.
    void SetImage(const ui::TPicture& picture) { FImage.Assign(&picture); }
    ui::TRect Rect;
    QString Hint;
    int Index() const;
    void Assign(const TSelectorItem& source);

private:
    void Changed();
    TSelectorItems* FCollection;
    QString FCaption;
    int FImageIndex = -1;
    ui::TColor FColor = ui::clNone;
    ui::TPicture FImage;
};

// Adding and deleting items fires nothing: owners lay the selector out after filling it.
class TSelectorItems {
public:
    explicit TSelectorItems(void* owner = nullptr) : FOwner(owner) {}
    void* GetOwner() const { return FOwner; }
    int Count() const { return static_cast<int>(FItems.size()); }
    TSelectorItem& Items(int i) const { return *FItems.at(static_cast<std::size_t>(i)); }
    TSelectorItem& Add() { return Insert(Count()); }
    TSelectorItem& Insert(int index);
    void Delete(int index);
    void Clear() { FItems.clear(); }
    void Assign(const TSelectorItems& source);
    int IndexOf(const TSelectorItem* item) const;
    TChangeEvent OnChange;

private:
    void* FOwner;
    std::vector<std::unique_ptr<TSelectorItem>> FItems;
};

class TCustomItemSelector;

// The scrolling container: owns the items, the settings and the appearance, and scrolls the
// panel vertically.
class TZvCustomItemSelector : public ui::TScrollingWinControl {
public:
    explicit TZvCustomItemSelector(ui::TComponent* owner);
    ~TZvCustomItemSelector() override;

    TSelectorItems& Items() { return *FItems; }
    void SetItems(const TSelectorItems& v) { FItems->Assign(v); }
    TItemAppearance& ItemAppearance() { return *FItemAppearance; }
    void SetItemAppearance(const TItemAppearance& v) { FItemAppearance->Assign(v); }
    TSelectorType SelectorType() const { return FSelectorType; }
    void SetSelectorType(TSelectorType v);
    // Stored only: the new layout takes effect at the next UpdateSelectorPanel.
    TItemLayout ItemLayout() const { return FItemLayout; }
    void SetItemLayout(TItemLayout v) { FItemLayout = v; }
    // Ignored unless positive and different.
    int Columns() const { return FColumns; }
    void SetColumns(int v);
    int ColorBoxWidth() const { return FColorBoxWidth; }
    void SetColorBoxWidth(int v);
    int ColorBoxHeight() const { return FColorBoxHeight; }
    void SetColorBoxHeight(int v);
    ui::TImageList* Images() const { return FImages; }
    void SetImages(ui::TImageList* v);

    TDrawItemEvent OnDrawItem;
    TItemSizeEvent OnItemSize;
    ui::TNotifyEvent OnItemSelect, OnResize;

    // -1 while there is no panel.
    int ItemHot() const;
    int ItemIndex() const;
    // The panel's writer, then the new selection scrolled into view.
    void SetItemIndex(int v);
    void SelectFirst();
    void SelectLast();
    void SelectNext();
    void SelectPrevious();
    void HotNext();
    void HotPrevious();
    // The selector's owners pass the text upper-cased.
    bool LookupItem(const QString& s);
    void ScrollItemInView(int index);
    int GetVisibleItemCount();
    void GetSelectorPanelSize(int& w, int& h) const;
    void UpdateSelectorPanel();
    TCustomItemSelector* Panel() const { return FPanel; }

protected:
    void WndProc(ui::TMessage& m) override;
    void Resize() override;

private:
    void CreateSelectorPanel();
    void ItemsChanged();
    std::unique_ptr<TSelectorItems> FItems;
    std::unique_ptr<TItemAppearance> FItemAppearance;
    TCustomItemSelector* FPanel = nullptr;
    TSelectorType FSelectorType = stImage;
    TItemLayout FItemLayout = ilCaptionRight;
    int FColumns = 1;
    int FColorBoxWidth = 14, FColorBoxHeight = 14;
    ui::TImageList* FImages = nullptr;
};

// The panel: lays the cells out, sizes itself to fit them all and paints them.
class TCustomItemSelector : public ui::TCustomControl {
public:
    // The owner must be a TZvCustomItemSelector: rtl::Exception "Invalid parent" otherwise.
    explicit TCustomItemSelector(ui::TComponent* owner);

    int ItemIndex() const { return FItemIndex; }
    // Values outside -1 .. Count - 1 and disabled items are ignored.
    void SetItemIndex(int value);
    int ItemHot() const { return FItemHot; }
    void SetItemHot(int index);
    int OffSetX = 2, OffSetY = 2;
    int ItemOffSetX = 4, ItemOffSetY = 4;
    int CaptionGap = 4;
    TZvCustomItemSelector* ZvItemSelector() const { return FContainer; }
    ui::TNotifyEvent OnItemSelect;

    void SelectFirst();
    void SelectLast();
    void SelectNext();
    void SelectPrevious();
    void HotNext();
    void HotPrevious();
    bool LookupItem(const QString& s);
    ui::TRect GetItemRect(int index) const;
    int ItemAtPos(int x, int y) const;

    // The added virtual operations, in their order.
    virtual void DrawItem(int index, ui::TCanvas& canvas);
    virtual void GetItemsRect(ui::TRect& rect) const;
    virtual void GetItemSize(ui::TSize& size);
    virtual void InvalidateItem(int index);
    virtual void ArrangeItems();

protected:
    void Paint() override;
    void MouseDown(ui::TMouseButton button, ui::TShiftState shift, int x, int y) override;
    void MouseMove(ui::TShiftState shift, int x, int y) override;
    void CMMouseLeave(ui::TMessage& m) override;

private:
    bool ValidIndex(int i) const;
    bool DisabledItem(int i) const;
    void DrawItemNow(int index);
    TZvCustomItemSelector* FContainer = nullptr;
    int FItemIndex = -1;
    int FItemHot = -1;
};

}  // namespace grid
