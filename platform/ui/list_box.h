#pragma once
// The list box, the check list box and the pop-up window a list drops down in.
#include "platform/ui/buttons.h"
#include "platform/ui/popups.h"
#include "platform/ui/scrolling.h"

#include <functional>
#include <vector>

namespace ui {

class TCustomListBox;

// The items of a list: a text and an object (any pointer the program attaches) each, and the
// check state a check list box shows.
class TListItems {
public:
    int Count() const { return static_cast<int>(FItems.size()); }
    QString Strings(int index) const;  // empty outside the range
    void* Objects(int index) const;    // nullptr outside the range
    void SetString(int index, const QString& s);
    void SetObject(int index, void* object);
    int Add(const QString& s, void* object = nullptr);
    // Inserts before `index` (Count appends); answers the index, or -1 outside 0 … Count.
    int Insert(int index, const QString& s, void* object = nullptr);
    bool Delete(int index);
    void Clear();
    // The first item with this text (without regard to case), or -1.
    int IndexOf(const QString& s) const;
    // The first item after `after` (wrapping round) whose text starts with `prefix` (without
    // regard to case), or -1.
    int FindPrefix(const QString& prefix, int after) const;
    QStringList Texts() const;
    void Assign(const QStringList& texts);

private:
    friend class TCustomListBox;
    friend class TCheckListBox;
    struct TItem {
        QString Text;
        void* Object = nullptr;
        TCheckBoxState State = cbUnchecked;
    };
    explicit TListItems(TCustomListBox& owner) : FOwner(owner) {}
    TCustomListBox& FOwner;
    std::vector<TItem> FItems;
};

enum TListBoxStyle { lbStandard, lbOwnerDrawFixed };
enum TOwnerDrawStateFlag : std::uint32_t { odSelected = 1, odDisabled = 4, odFocused = 16 };
using TOwnerDrawState = std::uint32_t;
using TDrawItemEvent =
    std::function<void(TWinControl* control, int index, TRect rect, TOwnerDrawState state)>;

// A list of items of one height with a selected item (ItemIndex, -1 for none) and the first item
// shown (TopIndex); a vertical scroll bar shows while the items do not fit. The user's selection
// (click, arrows, Home/End, Page Up/Down) sends LBN_SELCHANGE to the parent, reflected to Click
// (OnClick); the program's does not. The LB_ messages check their indexes (LB_ERR, nothing
// changes). With lbOwnerDrawFixed, OnDrawItem (or a descendant's DrawItem) draws each item.
class TCustomListBox : public TCustomControl {
public:
    explicit TCustomListBox(TComponent* owner);
    TListItems& Items() { return FItems; }
    const TListItems& Items() const { return FItems; }
    int Count() const { return FItems.Count(); }
    int ItemIndex() const { return FItemIndex; }
    void SetItemIndex(int v);
    int TopIndex() const { return FTopIndex; }
    void SetTopIndex(int v);
    int ItemHeight() const { return FItemHeight; }
    void SetItemHeight(int v);
    TListBoxStyle Style() const { return FStyle; }
    void SetStyle(TListBoxStyle v);
    // The item under a client point (-1 below the last).
    int ItemAtPos(TPoint p) const;
    TRect ItemRect(int index) const;
    // Rows that fit the client area wholly (at least 1).
    int VisibleRows() const;
    // Makes the item visible, scrolling as little as possible.
    void MakeVisible(int index);
    TWindowScrollBars& ScrollBars() { return FBars; }
    TRect NonClientInsets() const override;

    // As a drop-down list: the item under the pointer is highlighted as the pointer moves
    // (HotIndex, shown in place of the selection; ItemIndex stays), a press does not take the
    // focus, and a release inside fires OnListClick.
    bool HotTrack = false;
    int HotIndex() const { return FHot; }
    bool TakesFocusOnClick = true;
    TNotifyEvent OnListClick;
    TDrawItemEvent OnDrawItem;

    // Called by the item store after each change.
    void ItemsChanged();

protected:
    void WndProc(TMessage& m) override;
    void Paint() override;
    void KeyDown(std::uint16_t& key, TShiftState shift) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    bool DoMouseWheelDown(TShiftState shift, TPoint mousePos) override;
    bool DoMouseWheelUp(TShiftState shift, TPoint mousePos) override;
    void Resize() override;
    virtual void DrawItem(int index, TRect rect, TOwnerDrawState state);
    // Where an item's text starts (a check list box puts its box before it).
    virtual int TextIndent() const { return 2; }
    // Selects as the user does: LBN_SELCHANGE when the selection changes.
    void UserSelect(int index);
    void SetHot(int index);

private:
    friend class TListItems;
    void UpdateScrollBar();
    TListItems FItems{*this};
    TWindowScrollBars FBars{*this};
    int FItemIndex = -1;
    int FTopIndex = 0;
    int FItemHeight = 0;
    TListBoxStyle FStyle = lbStandard;
    bool FPressed = false;
    int FHot = -1;
};

class TListBox : public TCustomListBox {
public:
    using TCustomListBox::TCustomListBox;
};

// A list box with a check box before each item. A press on the box or Space toggles the item's
// state (unchecked → checked → grayed with AllowGrayed → unchecked) and fires OnClickCheck.
class TCheckListBox : public TCustomListBox {
public:
    using TCustomListBox::TCustomListBox;
    bool Checked(int index) const { return State(index) == cbChecked; }
    void SetChecked(int index, bool v) { SetState(index, v ? cbChecked : cbUnchecked); }
    TCheckBoxState State(int index) const;
    void SetState(int index, TCheckBoxState v);
    bool AllowGrayed = false;
    TNotifyEvent OnClickCheck;
    TRect CheckRect(int index) const;

protected:
    void KeyDown(std::uint16_t& key, TShiftState shift) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void DrawItem(int index, TRect rect, TOwnerDrawState state) override;
    int TextIndent() const override { return TCheckBox::BoxSize + 6; }
    virtual void ClickCheck();

private:
    void Toggle(int index);
};

// A list shown as a pop-up window: a never-activated pop-up form with a one-pixel frame holding
// the list (a TListBox, or a TCheckListBox when asked) that fills it.
class TPopupListWindow : public TPopupForm {
public:
    TPopupListWindow(TComponent* owner, bool checkList = false);
    TCustomListBox* List() const { return FList; }
    // Shows the window at a screen rectangle (not activated).
    void ShowAt(const TRect& screen);

private:
    TCustomListBox* FList;
};

}  // namespace ui
