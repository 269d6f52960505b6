#pragma once
// The combo box: an edit part (an edit-engine edit for csDropDown and csSimple, the selected
// item drawn by the combo for csDropDownList) and a list, dropped down in a never-activated
// pop-up window or, for csSimple, always shown below the edit.
#include "platform/ui/edit.h"
#include "platform/ui/list_box.h"

namespace ui {

enum TComboBoxStyle { csDropDown, csSimple, csDropDownList };

class TCustomComboBox;

// The edit inside a combo box. Its keys go through the combo's key steps first (KeyDown,
// KeyPress, KeyUp, so the combo's events and a descendant's overrides see them as the combo's
// own); what the combo consumes (arrows, F4, Alt+Down, Enter and Esc while the list is down, or a
// key a handler sets to 0) the edit never sees.
class TComboEdit : public TCustomEdit {
public:
    TComboEdit(TCustomComboBox& combo);

protected:
    void WndProc(TMessage& m) override;
    void KeyDown(std::uint16_t& key, TShiftState shift) override;
    void KeyPress(char16_t& key) override;
    void KeyUp(std::uint16_t& key, TShiftState shift) override;

private:
    TCustomComboBox& FCombo;
};

// Notifications go to the parent (WM_COMMAND with CBN_ codes) and come back reflected: CBN_SELCHANGE
// to Select (OnSelect, else Change), CBN_EDITCHANGE to Change (OnChange), CBN_DROPDOWN to DropDown
// (OnDropDown), CBN_CLOSEUP to CloseUp (OnCloseUp). Only the user's changes notify.
//
// Keys: Up/Down (and Left/Right in csDropDownList) step the selection, Home/End and Page Up/Down
// in csDropDownList jump, F4 and Alt+Down/Up drop the list down or close it, Enter closes it
// keeping the selection, Esc closes it bringing back the selection it had when it dropped down;
// typing in csDropDownList selects the next item starting with what was typed (characters typed
// within a second of each other make one prefix). The wheel steps the selection. The list closes
// when the combo loses the focus. The frame is painted in WM_NCPAINT and the edit part and button
// in WM_PAINT, so a descendant may draw either itself.
class TCustomComboBox : public TCustomControl {
public:
    explicit TCustomComboBox(TComponent* owner);
    ~TCustomComboBox() override;

    TComboBoxStyle Style() const { return FStyle; }
    void SetStyle(TComboBoxStyle v);
    TListItems& Items() { return FList->Items(); }
    const TListItems& Items() const { return FList->Items(); }
    int ItemIndex() const { return FList->ItemIndex(); }
    void SetItemIndex(int v);
    // The edit's text (csDropDown, csSimple) or the selected item's (csDropDownList). Setting it
    // in csDropDownList selects the item with that text.
    QString Text() const;
    void SetText(const QString& v);
    bool DroppedDown() const { return FDropped; }
    void SetDroppedDown(bool v);
    int DropDownCount = 8;
    // The height of the list's items, and of the edit part (CB_SETITEMHEIGHT with -1).
    int ItemHeight() const { return FList->ItemHeight(); }
    void SetItemHeight(int v);
    int EditHeight() const { return FEditHeight; }
    void SetEditHeight(int v);
    int MaxLength() const { return FMaxLength; }
    void SetMaxLength(int v);
    // The dropped-down list's width (0: the combo's width; never narrower than the combo).
    int DroppedWidth() const;
    void SetDroppedWidth(int v) { FDroppedWidth = std::max(0, v); }

    TComboEdit* EditControl() const { return FEdit; }
    TCustomListBox* ListControl() const { return FList; }
    TPopupListWindow* ListWindow() const { return FListWindow; }
    // Client rectangles of the edit (or item) part and of the button.
    TRect ItemRect() const;
    TRect ButtonRect() const;

    // The height of the drop-down styles follows the edit part (EditHeight); csSimple takes any.
    void SetBounds(int left, int top, int width, int height) override;

    TNotifyEvent OnChange, OnSelect, OnDropDown, OnCloseUp;

    // A key of the combo's own (also when typed in its edit); true when it was used.
    bool ComboKey(std::uint16_t key, TShiftState shift);

protected:
    void WndProc(TMessage& m) override;
    void WMCommand(TMessage& m) override;
    void Paint() override;
    void KeyDown(std::uint16_t& key, TShiftState shift) override;
    void KeyPress(char16_t& key) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    bool DoMouseWheelDown(TShiftState shift, TPoint mousePos) override;
    bool DoMouseWheelUp(TShiftState shift, TPoint mousePos) override;
    void Resize() override;
    virtual void Change();
    virtual void Select();
    virtual void DropDown();
    virtual void CloseUp();

private:
    friend class TComboEdit;
    void Layout();
    void UserSelect(int index);
    void CloseList(bool accept);
    void SetEditText(const QString& text);
    // Keeps the control's own Text (TControl::Text) equal to the combo's.
    void SyncControlText();
    bool OwnsWindow(std::uintptr_t window) const;
    void FocusLost(std::uintptr_t newFocus);
    void EditChanged();
    LRESULT ComboMessage(TMessage& m, bool& handled);
    TComboBoxStyle FStyle = csDropDown;
    TPopupListWindow* FListWindow = nullptr;
    TCustomListBox* FList = nullptr;
    TComboEdit* FEdit = nullptr;
    bool FDropped = false;
    int FIndexAtDrop = -1;
    int FEditHeight = 0;
    int FMaxLength = 0;
    int FDroppedWidth = 0;
    bool FSettingEdit = false;
    bool FSyncingText = false;
    QString FPrefix;
    std::uint32_t FPrefixTime = 0;
};

class TComboBox : public TCustomComboBox {
public:
    using TCustomComboBox::TCustomComboBox;
};

}  // namespace ui
