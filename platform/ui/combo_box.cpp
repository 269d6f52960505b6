/*
 * Joins an optional inner edit, a list and a popup window into one control. The list holds the
 * items and the selection in every style; the edit, when there is one, holds the text, and
 * SyncControlText copies the result into the base control's text. User actions go through
 * UserSelect or EditChanged and notify the parent, whose reflected CN_COMMAND fires the events,
 * while SetItemIndex and SetText from the program send no such notification. Two flags,
 * FSettingEdit and FSyncingText, keep the control's own text changes from being taken for outside
 * ones.
 */
#include "platform/ui/combo_box.h"

#include "platform/ui/application.h"
#include "platform/ui/screen.h"
#include "platform/ui/theme.h"
#include "platform/ui/timers.h"

#include <algorithm>

namespace ui {

namespace {

// Room the frame (2) and the margin around the edit part (1) take on each side.
constexpr int FrameWidth = 2;
constexpr int EditPartMargin = 1;
// Characters typed within this many milliseconds of each other form one prefix.
constexpr std::uint32_t PrefixTimeout = 1000;

}  // namespace

// ---- the inner edit -----------------------------------------------------------------------------------

TComboEdit::TComboEdit(TCustomComboBox& combo) : TCustomEdit(&combo), FCombo(combo) {
    // The combo has the frame and the tab stop; it passes the focus on to the edit in WM_SETFOCUS,
    // so a tab stop here too would make Tab halt twice.
    SetBorderWidth(0);
    SetTabStop(false);
}

void TComboEdit::WndProc(TMessage& m) {
    switch (m.Msg) {
        case CM_WANTSPECIALKEY:
            // While the list is open, Enter and Esc are claimed for it, so they do not reach the
            // form's default or cancel button.
            if (FCombo.DroppedDown() && (m.WParam == VK_RETURN || m.WParam == VK_ESCAPE)) {
                m.Result = 1;
                return;
            }
            break;
        case WM_KILLFOCUS:
            // The edit finishes losing the focus before the combo looks at where it went and
            // perhaps closes the list.
            TCustomEdit::WndProc(m);
            FCombo.FocusLost(m.WParam);
            return;
        case WM_MOUSEWHEEL:
            // The edit has no use for the wheel: the combo gets the message itself, as an edit
            // hands an unused wheel message to its parent window.
            m.Result = FCombo.Perform(m.Msg, m.WParam, m.LParam);
            return;
        default: break;
    }
    TCustomEdit::WndProc(m);
}

void TComboEdit::KeyDown(std::uint16_t& key, TShiftState shift) {
    // The combo sees each key first; a key it sets to 0 is used up and the edit does not get it.
    FCombo.KeyDown(key, shift);
    if (key) TCustomEdit::KeyDown(key, shift);
}

void TComboEdit::KeyPress(char16_t& key) {
    FCombo.KeyPress(key);
    if (key) TCustomEdit::KeyPress(key);
}

void TComboEdit::KeyUp(std::uint16_t& key, TShiftState shift) {
    FCombo.KeyUp(key, shift);
    if (key) TCustomEdit::KeyUp(key, shift);
}

// ---- the combo box ------------------------------------------------------------------------------------

TCustomComboBox::TCustomComboBox(TComponent* owner) : TCustomControl(owner) {
    SetTabStop(true);
    FListWindow = new TPopupListWindow(this);
    FList = FListWindow->List();
    FList->HotTrack = true;
    FList->OnListClick = [this](TControl*) {
        // The row under the pointer is selected before the list closes, so the parent gets
        // CBN_SELCHANGE before CBN_CLOSEUP.
        const int hot = FList->HotIndex();
        if (hot >= 0) UserSelect(hot);
        CloseList(true);
    };
    TMeasuringCanvas measure;
    measure.Font.Assign(Font());
    // "Ag" has both an ascender and a descender, so its height fits a full line of the font.
    // SetBounds below derives the control's height from this value, so it must be known first.
    FEditHeight = measure.TextHeight("Ag") + 2;
    SetBorderWidth(FrameWidth);
    FEdit = new TComboEdit(*this);
    FEdit->SetParent(this);
    SetBounds(0, 0, 145, FEditHeight + 2 * (FrameWidth + EditPartMargin));
    Layout();
}

TCustomComboBox::~TCustomComboBox() {
    // With the flag cleared, a CloseList reached during destruction returns at once instead of
    // hiding the list and notifying the parent.
    FDropped = false;
}

void TCustomComboBox::SetStyle(TComboBoxStyle v) {
    if (v == FStyle) return;
    CloseList(true);
    // Read before the style changes and the edit is deleted, because Text takes its value from the
    // edit while there is one.
    const QString text = Text();
    FStyle = v;
    if (v == csDropDownList) {
        delete FEdit;
        FEdit = nullptr;
    } else if (!FEdit) {
        FEdit = new TComboEdit(*this);
        FEdit->SetParent(this);
        // A new edit knows nothing of the limit, which is why the combo keeps its own copy in
        // FMaxLength.
        FEdit->SetMaxLength(FMaxLength);
        SetEditText(text);
    }
    if (v == csSimple) {
        FList->HotTrack = false;
        FList->TakesFocusOnClick = false;
        // Without alNone the alignment would override the place Layout gives the list below the
        // edit.
        FList->SetAlign(alNone);
        FList->SetParent(this);
        FList->SetBorderWidth(1);
        // The list has already moved its own selection by now, so the edit just has to follow and
        // the parent be told.
        FList->OnClick = [this](TControl*) {
            SetEditText(Items().Strings(FList->ItemIndex()));
            NotifyParent(CBN_SELCHANGE);
        };
    } else if (FList->Parent() != FListWindow) {
        // Undoes the csSimple arrangement: the list goes back into the popup and fills it.
        FList->HotTrack = true;
        FList->OnClick = nullptr;
        FList->SetBorderWidth(0);
        FList->SetParent(FListWindow);
        FList->SetAlign(alClient);
    }
    // Runs the bounds through the new style's height rule: leaving csSimple brings a tall control
    // back to one line.
    SetBounds(Left(), Top(), Width(), Height());
    Layout();
    Invalidate();
}

TRect TCustomComboBox::ButtonRect() const {
    if (FStyle == csSimple) return {};
    const int w = GetSystemMetrics(SM_CXVSCROLL);
    // The button is as tall as the edit row, less if the client area is shorter.
    const int bottom = std::min(ClientHeight(), FEditHeight + 2 * EditPartMargin);
    return Rect(std::max(0, ClientWidth() - w), 0, ClientWidth(), bottom);
}

TRect TCustomComboBox::ItemRect() const {
    const TRect b = ButtonRect();
    // With a client width of 141 and a 17 pixel button, the button starts at 124 and this
    // rectangle runs from 1 to 123. A very narrow control gives an empty width rather than a
    // negative one.
    const int right = FStyle == csSimple ? ClientWidth() - EditPartMargin : b.Left - EditPartMargin;
    return Rect(EditPartMargin, EditPartMargin, std::max(EditPartMargin, right),
                EditPartMargin + FEditHeight);
}

void TCustomComboBox::Layout() {
    if (FEdit) {
        const TRect r = ItemRect();
        FEdit->SetBounds(r.Left, r.Top, r.Width(), r.Height());
    }
    if (FStyle == csSimple) {
        // In csSimple the list takes what height is left below the edit row, down to nothing.
        const int top = ItemRect().Bottom + EditPartMargin;
        FList->SetBounds(0, top, ClientWidth(), std::max(0, ClientHeight() - top));
    }
}

void TCustomComboBox::SetBounds(int left, int top, int width, int height) {
    // Outside csSimple the requested height is ignored: an edit height of 15 gives 15 + 2 * (2 +
    // 1) = 21. Until the font has been measured, FEditHeight is not positive and the height passes
    // unchanged.
    if (FStyle != csSimple && FEditHeight > 0) height = FEditHeight + 2 * (FrameWidth + EditPartMargin);
    TCustomControl::SetBounds(left, top, width, height);
}

void TCustomComboBox::Resize() {
    TCustomControl::Resize();
    Layout();
}

void TCustomComboBox::SetEditHeight(int v) {
    if (v <= 0) return;
    FEditHeight = v;
    SetBounds(Left(), Top(), Width(), Height());
    Layout();
    Invalidate();
}

void TCustomComboBox::SetItemHeight(int v) {
    FList->SetItemHeight(v);
}

void TCustomComboBox::SetMaxLength(int v) {
    FMaxLength = std::max(0, v);
    if (FEdit) FEdit->SetMaxLength(FMaxLength);
}

int TCustomComboBox::DroppedWidth() const {
    // The list may be wider than the control but not narrower.
    return std::max(FDroppedWidth, Width());
}

QString TCustomComboBox::Text() const {
    // ItemIndex is -1 when nothing is selected, so this relies on Strings giving an empty text for
    // -1, as SetItemIndex does.
    return FEdit ? FEdit->Text() : Items().Strings(ItemIndex());
}

void TCustomComboBox::SetText(const QString& v) {
    if (FEdit) {
        SetEditText(v);
        const int exact = Items().IndexOf(v);
        // The second comparison demands the exact text: if IndexOf finds "Red" for "red", the edit
        // keeps "red" and no item is selected.
        FList->SetItemIndex(exact >= 0 && Items().Strings(exact) == v ? exact : -1);
    } else {
        FList->SetItemIndex(Items().IndexOf(v));
    }
    SyncControlText();
    Invalidate();
}

void TCustomComboBox::SyncControlText() {
    // Setting the base text raises CM_TEXTCHANGED, which would lead back into SetText; the flag
    // breaks that circle.
    FSyncingText = true;
    TControl::SetText(Text());
    FSyncingText = false;
}

void TCustomComboBox::SetEditText(const QString& text) {
    if (!FEdit) return;
    // The edit reports this change with EN_CHANGE like a typed one; the flag stops WMCommand from
    // running EditChanged for it.
    FSettingEdit = true;
    FEdit->SetText(text);
    FSettingEdit = false;
    if (FEdit->Focused()) FEdit->SelectAll();
}

void TCustomComboBox::SetItemIndex(int v) {
    // An index out of range clears the selection, and with it the edit's text.
    if (v < -1 || v >= Items().Count()) v = -1;
    FList->SetItemIndex(v);
    if (FEdit) SetEditText(Items().Strings(v));
    SyncControlText();
    Invalidate();
}

void TCustomComboBox::UserSelect(int index) {
    // Choosing the current item again is no change and sends nothing, so arrow keys at either end
    // of the list stay silent.
    if (index < 0 || index >= Items().Count() || index == ItemIndex()) return;
    SetItemIndex(index);
    NotifyParent(CBN_SELCHANGE);
}

void TCustomComboBox::SetDroppedDown(bool v) {
    if (!v) {
        CloseList(true);
        return;
    }
    if (FDropped || FStyle == csSimple) return;
    NotifyParent(CBN_DROPDOWN);  // the handler may still fill the list
    FDropped = true;
    // Keys and wheel change the selection at once while the list is open, so Esc needs this index
    // to go back to.
    FIndexAtDrop = ItemIndex();
    // An empty list still shows one row, and 20 items with a DropDownCount of 8 show 8. The inner
    // max keeps the upper bound at 1 or more, as std::clamp requires.
    const int rows = std::clamp(Items().Count(), 1, std::max(1, DropDownCount));
    const int height = rows * FList->ItemHeight() + 2 * FListWindow->BorderWidth();
    const TPoint topLeft = Parent() ? Parent()->ClientToScreen({Left(), Top()}) : TPoint{Left(), Top()};
    TRect r = Bounds(topLeft.X, topLeft.Y + Height(), DroppedWidth(), height);
    const TRect work = Screen::MonitorFromPoint(topLeft).WorkareaRect;
    // The list opens upwards only when it does not fit below and does fit above. With the combo at
    // 700, a list 130 high and a work area of 0 to 800, it starts at 570.
    if (r.Bottom > work.Bottom && topLeft.Y - height >= work.Top)
        r = Bounds(topLeft.X, topLeft.Y - height, r.Width(), height);
    // Moves the list left by what sticks out, but not past the left edge: in a work area of 0 to
    // 1000, a list from 900 to 1100 moves by max(-900, -100) = -100.
    if (r.Right > work.Right) r = r.Offset(std::max(work.Left - r.Left, work.Right - r.Right), 0);
    FList->SetItemIndex(ItemIndex());
    FListWindow->SetPopupParent(GetParentForm(this));
    FListWindow->ShowAt(r);
    FList->MakeVisible(ItemIndex());
    Invalidate();
}

void TCustomComboBox::CloseList(bool accept) {
    if (!FDropped) return;
    // Cleared before Hide, so that a focus change caused by hiding cannot close the list a second
    // time.
    FDropped = false;
    FListWindow->Hide();
    // The selection was already reported while the user moved through the list, so taking it back
    // is reported too, before CBN_CLOSEUP.
    if (!accept && FIndexAtDrop != ItemIndex()) {
        SetItemIndex(FIndexAtDrop);
        NotifyParent(CBN_SELCHANGE);
    }
    Invalidate();
    NotifyParent(CBN_CLOSEUP);
}

bool TCustomComboBox::OwnsWindow(std::uintptr_t window) const {
    return window && (window == HandleOf(this) || (FEdit && window == HandleOf(FEdit)) ||
                      window == HandleOf(FList) || window == HandleOf(FListWindow));
}

void TCustomComboBox::FocusLost(std::uintptr_t newFocus) {
    // The focus may move among the combo, its edit and its list without closing the list. A zero
    // handle belongs to none of them and closes it.
    if (!OwnsWindow(newFocus)) CloseList(true);
}

// Returns true when the key was used, even if the selection did not move; KeyDown then sets it to
// 0, so the edit ignores it.
bool TCustomComboBox::ComboKey(std::uint16_t key, TShiftState shift) {
    const bool alt = shift & ssAlt;
    const bool list = FStyle == csDropDownList;
    const int count = Items().Count(), index = ItemIndex();
    // F4 with Alt is left alone, since it closes windows.
    if ((key == VK_F4 && !alt) || (alt && (key == VK_DOWN || key == VK_UP))) {
        if (FStyle == csSimple) return false;
        if (FDropped)
            CloseList(true);
        else
            SetDroppedDown(true);
        return true;
    }
    if (alt) return false;
    switch (key) {
        case VK_RETURN:
        case VK_ESCAPE:
            // With the list closed, Enter and Esc are not used here and stay available to the
            // form.
            if (!FDropped) return false;
            // Enter takes the item the pointer highlights in the list.
            if (key == VK_RETURN && FList->HotIndex() >= 0) UserSelect(FList->HotIndex());
            CloseList(key == VK_RETURN);
            return true;
        case VK_UP:
        case VK_LEFT:
            // With an edit, Left and Right move its caret, so they step through the items only in
            // csDropDownList.
            if (key == VK_LEFT && !list) return false;
            // With nothing selected, index is -1 and both Up and Down lead to item 0.
            if (count) UserSelect(std::max(0, index - 1));
            return true;
        case VK_DOWN:
        case VK_RIGHT:
            if (key == VK_RIGHT && !list) return false;
            if (count) UserSelect(std::min(count - 1, index + 1));
            return true;
        case VK_HOME:
        case VK_END:
            // In an edit, Home and End belong to the caret until the list is open.
            if (!list && !FDropped) return false;
            if (count) UserSelect(key == VK_HOME ? 0 : count - 1);
            return true;
        case VK_PRIOR:
        case VK_NEXT: {
            if (!count) return true;
            // A page is one row less than the list shows, so one row stays in view: 20 items and a
            // DropDownCount of 8 give 7, and PageDown goes from 3 to 10. With nothing selected it
            // counts from item 0.
            const int page = std::max(1, std::min(DropDownCount, count) - 1);
            UserSelect(key == VK_PRIOR ? std::max(0, index - page)
                                       : std::min(count - 1, std::max(0, index) + page));
            return true;
        }
        default: return false;
    }
}

void TCustomComboBox::KeyDown(std::uint16_t& key, TShiftState shift) {
    TCustomControl::KeyDown(key, shift);
    if (key && ComboKey(key, shift)) key = 0;
}

void TCustomComboBox::KeyPress(char16_t& key) {
    TCustomControl::KeyPress(key);
    // Typed search is for the style without an edit; control characters such as Backspace do not
    // join the prefix.
    if (FStyle != csDropDownList || key < 32) return;
    const std::uint32_t now = GetTickCount();
    // The unsigned difference stays right when the tick count wraps round to 0.
    const bool continued = !FPrefix.isEmpty() && now - FPrefixTime <= PrefixTimeout;
    FPrefixTime = now;
    FPrefix = continued ? FPrefix + QChar(key) : QString(QChar(key));
    // A longer prefix may still match the current item; a new one looks past it.
    const int found = Items().FindPrefix(FPrefix, continued ? ItemIndex() - 1 : ItemIndex());
    if (found >= 0) UserSelect(found);
    // The character is used up even when no item matches.
    key = 0;
}

void TCustomComboBox::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TCustomControl::MouseDown(button, shift, x, y);
    if (button != mbLeft || !IsEnabledChain()) return;
    // The edit takes the focus where there is one, so a click on the button also leaves the caret
    // ready for typing.
    TWinControl* focus = FEdit ? static_cast<TWinControl*>(FEdit) : this;
    if (focus->CanFocus() && !focus->Focused()) focus->SetFocus();
    // Without an edit, the whole face opens and closes the list; otherwise just the button does.
    if (FStyle == csDropDownList || ButtonRect().Contains({x, y})) {
        if (FDropped)
            CloseList(true);
        else
            SetDroppedDown(true);
    }
}

bool TCustomComboBox::DoMouseWheelDown(TShiftState shift, TPoint mousePos) {
    // A wheel handler in the base class comes first. After that the wheel counts as used even at
    // the end of the list or with no items, so it does not go on to scroll something else.
    if (TCustomControl::DoMouseWheelDown(shift, mousePos)) return true;
    if (Items().Count()) UserSelect(std::min(Items().Count() - 1, ItemIndex() + 1));
    return true;
}

bool TCustomComboBox::DoMouseWheelUp(TShiftState shift, TPoint mousePos) {
    if (TCustomControl::DoMouseWheelUp(shift, mousePos)) return true;
    if (Items().Count()) UserSelect(std::max(0, ItemIndex() - 1));
    return true;
}

void TCustomComboBox::Change() {
    if (OnChange) OnChange(this);
}

void TCustomComboBox::Select() {
    // OnChange stands in when no OnSelect is set; with OnSelect set, a selection does not fire
    // OnChange.
    if (OnSelect)
        OnSelect(this);
    else
        Change();
}

void TCustomComboBox::DropDown() {
    if (OnDropDown) OnDropDown(this);
}

void TCustomComboBox::CloseUp() {
    if (OnCloseUp) OnCloseUp(this);
}

void TCustomComboBox::EditChanged() {
    // The typed text selects the item it names exactly, else nothing; no CBN_SELCHANGE.
    const QString t = FEdit->Text();
    const int exact = Items().IndexOf(t);
    // The list is set directly, because the combo's SetItemIndex would overwrite the text being
    // typed.
    FList->SetItemIndex(exact >= 0 && Items().Strings(exact) == t ? exact : -1);
    SyncControlText();
    NotifyParent(CBN_EDITCHANGE);
}

void TCustomComboBox::WMCommand(TMessage& m) {
    // LParam names the sending control, so EN_CHANGE from anything but the inner edit goes the
    // ordinary way.
    if (FEdit && static_cast<std::uintptr_t>(m.LParam) == HandleOf(FEdit) && HiWord(m.WParam) == EN_CHANGE &&
        !FSettingEdit) {
        TCustomControl::WMCommand(m);  // the edit's own Change
        EditChanged();
        return;
    }
    TCustomControl::WMCommand(m);
}

void TCustomComboBox::WndProc(TMessage& m) {
    bool handled = false;
    // A message can arrive before the constructor has made the list, and ComboMessage reads the
    // items, so until then the base handles everything.
    const LRESULT r = FList ? ComboMessage(m, handled) : 0;
    if (handled) {
        m.Result = r;
        return;
    }
    TCustomControl::WndProc(m);
}

LRESULT TCustomComboBox::ComboMessage(TMessage& m, bool& handled) {
    // Cases that return have handled the message. Cases that break fall to the end, where handled
    // is cleared and the base class gets the message as well.
    handled = true;
    const int count = Items().Count();
    // Read as signed so that -1 survives; it has meaning just for the messages that carry an index
    // or a number in WParam.
    const int index = static_cast<int>(static_cast<std::intptr_t>(m.WParam));
    const bool valid = index >= 0 && index < count;
    switch (m.Msg) {
        case CN_COMMAND:
            switch (HiWord(m.WParam)) {
                case CBN_SELCHANGE: Select(); return 0;
                case CBN_EDITCHANGE: Change(); return 0;
                case CBN_DROPDOWN: DropDown(); return 0;
                case CBN_CLOSEUP: CloseUp(); return 0;
                default: break;
            }
            break;
        case WM_SETFOCUS:
            // The combo passes the focus straight on to its edit; a csDropDownList combo keeps it
            // and repaints to show it.
            if (FEdit && FEdit->CanFocus()) {
                FEdit->SetFocus();
                FEdit->SelectAll();
                return 0;
            }
            Invalidate();
            break;
        case WM_KILLFOCUS:
            // A search typed into the list ends with the focus: the first letter typed when the
            // focus comes back (a grid's next edit opened by that letter) starts a new one.
            FPrefix.clear();
            Invalidate();
            // The base is called here and not through a break, because FocusLost must run after it
            // and a break would run the base again.
            TCustomControl::WndProc(m);
            FocusLost(m.WParam);
            return m.Result;
        case WM_CHAR:
            // A character sent or posted to a combo with an edit goes to that edit, where the
            // typed ones go (an editor's start character would otherwise be lost).
            if (FEdit) {
                m.Result = FEdit->Perform(m.Msg, m.WParam, m.LParam);
                return m.Result;
            }
            break;
        case WM_CANCELMODE:
        // The list closes, and the break still lets the base do its own cancelling.
        case CM_CANCELMODE: CloseList(true); break;
        case CM_TEXTCHANGED:
            // Text set through the control's own SetText (a caller holding a TControl*).
            if (!FSyncingText && TControl::Text() != Text()) SetText(TControl::Text());
            break;
        case CM_WANTSPECIALKEY:
            if (FDropped && (m.WParam == VK_RETURN || m.WParam == VK_ESCAPE)) return 1;
            break;
        case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
        case CB_GETCOUNT: return count;
        case CB_GETCURSEL: return ItemIndex();
        case CB_SETCURSEL:
            if (!valid) {
                // An index of -1 clears the selection yet returns CB_ERR, as the window system
                // does; callers cannot tell it from a bad index by the result.
                if (index == -1) SetItemIndex(-1);
                return CB_ERR;
            }
            SetItemIndex(index);
            return index;
        case CB_ADDSTRING:
            // LParam points to a QString, not to a character buffer; null adds an empty item.
            return Items().Add(m.LParam ? *reinterpret_cast<const QString*>(m.LParam) : QString());
        case CB_INSERTSTRING: {
            // An index of -1 appends at the end.
            const int at = Items().Insert(index == -1 ? count : index,
                                          m.LParam ? *reinterpret_cast<const QString*>(m.LParam) : QString());
            return at < 0 ? LRESULT{CB_ERR} : LRESULT{at};
        }
        case CB_DELETESTRING: return Items().Delete(index) ? LRESULT{Items().Count()} : LRESULT{CB_ERR};
        case CB_RESETCONTENT:
            Items().Clear();
            // Without an edit the face shows the selected item's text, which has just gone, so it
            // needs a repaint.
            if (!FEdit) Invalidate();
            return CB_OKAY;
        case CB_GETLBTEXTLEN:
            return valid ? static_cast<LRESULT>(Items().Strings(index).size()) : LRESULT{CB_ERR};
        case CB_GETLBTEXT: {
            auto* buffer = reinterpret_cast<TTextBuffer*>(m.LParam);
            if (!valid || !buffer || !buffer->Text || buffer->Capacity <= 0) return CB_ERR;
            const QString t = Items().Strings(index);
            // Capacity includes the closing zero: "Yellow" into a buffer of 5 copies "Yell" and
            // returns 4.
            const int copy = std::min(static_cast<int>(t.size()), buffer->Capacity - 1);
            std::copy_n(reinterpret_cast<const char16_t*>(t.utf16()), copy, buffer->Text);
            buffer->Text[copy] = 0;
            return copy;
        }
        case CB_GETITEMDATA:
            return valid ? reinterpret_cast<LRESULT>(Items().Objects(index)) : LRESULT{CB_ERR};
        case CB_SETITEMDATA:
            if (!valid) return CB_ERR;
            Items().SetObject(index, reinterpret_cast<void*>(m.LParam));
            return CB_OKAY;
        case CB_GETITEMHEIGHT:
            if (index == -1) return FEditHeight;
            // Rows share one height, so index 0 is answered even when the list is empty.
            return index == 0 || valid ? LRESULT{ItemHeight()} : LRESULT{CB_ERR};
        case CB_SETITEMHEIGHT:
            if (m.LParam <= 0 || m.LParam > 255 || index < -1) return CB_ERR;
            // An index of -1 means the edit row, which also changes the control's height; any
            // other accepted index sets the height of all rows.
            if (index == -1)
                SetEditHeight(static_cast<int>(m.LParam));
            else
                SetItemHeight(static_cast<int>(m.LParam));
            return CB_OKAY;
        case CB_GETDROPPEDWIDTH: return DroppedWidth();
        case CB_SETDROPPEDWIDTH: SetDroppedWidth(index); return DroppedWidth();
        case CB_GETDROPPEDSTATE: return FDropped ? 1 : 0;
        case CB_SHOWDROPDOWN: SetDroppedDown(m.WParam != 0); return 1;
        case CB_LIMITTEXT: SetMaxLength(index); return 1;
        case CB_SETEDITSEL: {
            if (!FEdit) return CB_ERR;
            // Both ends are signed 16-bit halves of LParam. A start of -1 puts the caret at the
            // end with nothing selected, and an end of -1 means the end of the text: 0xFFFF0002
            // selects from 2 onwards.
            const int start = static_cast<std::int16_t>(LoWord(static_cast<std::uintptr_t>(m.LParam)));
            const int end = static_cast<std::int16_t>(HiWord(static_cast<std::uintptr_t>(m.LParam)));
            const int length = static_cast<int>(FEdit->Text().size());
            if (start == -1) {
                FEdit->SetSel(length, length);
            } else {
                FEdit->SetSel(start, end == -1 ? length : end);
            }
            return 1;
        }
        case CB_GETEDITSEL: {
            if (!FEdit) return CB_ERR;
            const int start = FEdit->SelStart(), end = start + FEdit->SelLength();
            return MakeLParam(start, end);
        }
        case CB_GETCOMBOBOXINFO: {
            auto* info = reinterpret_cast<TComboBoxInfo*>(m.LParam);
            if (!info) return 0;
            info->rcItem = ItemRect();
            info->rcButton = ButtonRect();
            info->hwndCombo = HandleOf(this);
            // Without an edit, the combo itself is reported as the item window.
            info->hwndItem = FEdit ? HandleOf(FEdit) : HandleOf(this);
            info->hwndList = HandleOf(FList);
            return 1;
        }
        default: break;
    }
    handled = false;
    return 0;
}

void TCustomComboBox::Paint() {
    TCanvas& c = Canvas();
    const bool enabled = IsEnabledChain();
    c.Brush.SetColor(enabled ? Color() : clBtnFace);
    c.FillRect(ClientRect());
    if (FStyle == csDropDownList) {
        const TRect r = ItemRect();
        // While the list is open it shows the highlight, so the face drops its own until the list
        // closes.
        const bool selected = Focused() && !FDropped;
        c.Brush.SetColor(selected ? clHighlight : enabled ? Color() : clBtnFace);
        c.FillRect(r);
        c.Font.Assign(Font());
        c.Font.SetColor(selected ? clHighlightText : enabled ? clWindowText : clGrayText);
        c.Brush.SetStyle(bsClear);
        TRect text = Rect(r.Left + 2, r.Top, r.Right, r.Bottom);
        // DT_NOPREFIX draws an '&' in an item as itself instead of as a mnemonic mark.
        c.DrawText(Items().Strings(ItemIndex()), text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        c.Brush.SetStyle(bsSolid);
        if (selected) c.DrawFocusRect(r);
    }
    const TRect b = ButtonRect();
    // An empty rectangle is the csSimple case, which has no button to draw.
    if (b.IsEmpty()) return;
    if (HTHEME theme = OpenThemeData(this, "combobox")) {
        DrawThemeBackground(theme, c, CP_DROPDOWNBUTTON,
                            !enabled   ? CBXS_DISABLED
                            : FDropped ? CBXS_PRESSED
                                       : CBXS_NORMAL,
                            b);
        CloseThemeData(theme);
    } else {
        c.DrawFrameControl(b, DFC_SCROLL,
                           DFCS_SCROLLCOMBOBOX | (FDropped ? DFCS_PUSHED | DFCS_FLAT : 0u) |
                               (enabled ? 0u : std::uint32_t{DFCS_INACTIVE}));
    }
}

}  // namespace ui
