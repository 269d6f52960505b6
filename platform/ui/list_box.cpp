/*
 * Keeps a list of strings with a selection and a scroll position, draws it row by row, and answers
 * keys, mouse and LB_ messages. Changes to the items go through TListItems, which corrects the
 * owner's selected index and then calls ItemsChanged to bring the scroll position, the bar and the
 * picture up to date. User selection runs through UserSelect, which notifies the parent, while
 * SetItemIndex selects silently. The check list adds a state to each item and a box in front of
 * its text, and the pop-up window hosts either list without taking the focus.
 */
#include "platform/ui/list_box.h"

#include "platform/ui/application.h"

#include <algorithm>

namespace ui {

// ---- items --------------------------------------------------------------------------------------------

QString TListItems::Strings(int index) const {
    // An index out of range reads as an empty string, so callers need no check of their own.
    return index >= 0 && index < Count() ? FItems[static_cast<std::size_t>(index)].Text : QString();
}

void* TListItems::Objects(int index) const {
    return index >= 0 && index < Count() ? FItems[static_cast<std::size_t>(index)].Object : nullptr;
}

void TListItems::SetString(int index, const QString& s) {
    if (index < 0 || index >= Count()) return;
    FItems[static_cast<std::size_t>(index)].Text = s;
    FOwner.ItemsChanged();
}

// The object is not drawn, so unlike SetString this asks for no repaint.
void TListItems::SetObject(int index, void* object) {
    if (index >= 0 && index < Count()) FItems[static_cast<std::size_t>(index)].Object = object;
}

int TListItems::Add(const QString& s, void* object) {
    return Insert(Count(), s, object);
}

int TListItems::Insert(int index, const QString& s, void* object) {
    // Count() itself is a valid position and appends, which is how Add works.
    if (index < 0 || index > Count()) return -1;
    FItems.insert(FItems.begin() + index, TItem{s, object, cbUnchecked});
    // The selection stays on the same item: inserting at 2 while 3 is selected makes it 4. With
    // nothing selected, -1 is below any valid index and stays.
    if (FOwner.FItemIndex >= index) ++FOwner.FItemIndex;
    FOwner.ItemsChanged();
    return index;
}

bool TListItems::Delete(int index) {
    if (index < 0 || index >= Count()) return false;
    FItems.erase(FItems.begin() + index);
    // Deleting the selected item leaves nothing selected; deleting one above it moves the index up
    // by one. This is done directly on the field, so no selection change is reported.
    if (FOwner.FItemIndex == index)
        FOwner.FItemIndex = -1;
    else if (FOwner.FItemIndex > index)
        --FOwner.FItemIndex;
    FOwner.ItemsChanged();
    return true;
}

void TListItems::Clear() {
    FItems.clear();
    FOwner.FItemIndex = -1;
    FOwner.FTopIndex = 0;
    FOwner.ItemsChanged();
}

int TListItems::IndexOf(const QString& s) const {
    for (int i = 0; i < Count(); ++i)
        if (FItems[static_cast<std::size_t>(i)].Text.compare(s, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

// The search starts after the given item and wraps round, testing that item last: with 5 items and
// after = 2 the order is 3, 4, 0, 1, 2. With after = -1 it starts at 0. An empty list skips the
// loop, so there is no division by zero.
int TListItems::FindPrefix(const QString& prefix, int after) const {
    const int n = Count();
    for (int k = 1; k <= n; ++k) {
        const int i = ((after < 0 ? -1 : after) + k) % n;
        if (FItems[static_cast<std::size_t>(i)].Text.startsWith(prefix, Qt::CaseInsensitive)) return i;
    }
    return -1;
}

QStringList TListItems::Texts() const {
    QStringList out;
    for (const TItem& i : FItems) out << i.Text;
    return out;
}

// The list is filled directly and ItemsChanged runs once at the end, not for each string.
// Selection and scroll position start afresh.
void TListItems::Assign(const QStringList& texts) {
    FItems.clear();
    for (const QString& t : texts) FItems.push_back(TItem{t, nullptr, cbUnchecked});
    FOwner.FItemIndex = -1;
    FOwner.FTopIndex = 0;
    FOwner.ItemsChanged();
}

// ---- list box -----------------------------------------------------------------------------------------

TCustomListBox::TCustomListBox(TComponent* owner) : TCustomControl(owner) {
    SetTabStop(true);
    SetBorderWidth(2);
    SetBounds(0, 0, 121, 97);
    TMeasuringCanvas measure;
    measure.Font.Assign(Font());
    // The row height comes from the font, and is at least 1 because it is used as a divisor.
    FItemHeight = std::max(1, measure.TextHeight("Ag"));
}

// The bars' room is added to the inherited border, so the client area, and with it the row width
// and count, excludes them.
TRect TCustomListBox::NonClientInsets() const {
    const TRect base = TCustomControl::NonClientInsets();
    const TRect bars = FBars.Insets();
    return {base.Left, base.Top, base.Right + bars.Right, base.Bottom + bars.Bottom};
}

// Counts whole rows only, and at least one, so that paging and scrolling work in a very low box.
// Paint counts a partly visible last row as well.
int TCustomListBox::VisibleRows() const {
    return std::max(1, ClientHeight() / std::max(1, FItemHeight));
}

void TCustomListBox::ItemsChanged() {
    // The last page stays full: with 10 items and 4 visible rows the top index is at most 6.
    // Deleting items or enlarging the box pulls it back.
    FTopIndex = std::clamp(FTopIndex, 0, std::max(0, Count() - VisibleRows()));
    UpdateScrollBar();
    Invalidate();
}

void TCustomListBox::UpdateScrollBar() {
    TScrollInfo info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMin = 0;
    // The range ends at the last index, inclusive. With 10 items and a page of 4 the highest
    // position is 9 - 4 + 1 = 6, the same limit the top index is clamped to.
    info.nMax = std::max(0, Count() - 1);
    info.nPage = static_cast<unsigned>(VisibleRows());
    info.nPos = FTopIndex;
    FBars.SetScrollInfo(SB_VERT, info);
}

void TCustomListBox::Resize() {
    TCustomControl::Resize();
    ItemsChanged();
}

void TCustomListBox::SetItemIndex(int v) {
    if (v < -1 || v >= Count()) v = -1;
    // The hot row follows even when the selection does not change, so a hot-tracking list starts
    // its highlight at the selected item again.
    FHot = v;
    if (v == FItemIndex) return;
    FItemIndex = v;
    if (v >= 0) MakeVisible(v);
    Invalidate();
}

void TCustomListBox::SetTopIndex(int v) {
    v = std::clamp(v, 0, std::max(0, Count() - VisibleRows()));
    if (v == FTopIndex) return;
    FTopIndex = v;
    UpdateScrollBar();
    Invalidate();
}

void TCustomListBox::SetItemHeight(int v) {
    if (v <= 0 || v == FItemHeight) return;
    FItemHeight = v;
    // Another row height changes the number of visible rows, so the scroll limits have to be
    // worked out again.
    ItemsChanged();
}

void TCustomListBox::SetStyle(TListBoxStyle v) {
    FStyle = v;
    Invalidate();
}

// Scrolls no further than needed: an item above becomes the first row, one below becomes the last.
// With 4 rows, showing item 9 gives top index 6.
void TCustomListBox::MakeVisible(int index) {
    if (index < 0 || index >= Count()) return;
    if (index < FTopIndex)
        SetTopIndex(index);
    else if (index >= FTopIndex + VisibleRows())
        SetTopIndex(index - VisibleRows() + 1);
}

int TCustomListBox::ItemAtPos(TPoint p) const {
    if (p.Y < 0 || p.X < 0 || p.X >= ClientWidth()) return -1;
    // With top index 3 and rows of 16, y = 40 gives 3 + 2 = 5. Space below the last item answers
    // -1.
    const int i = FTopIndex + p.Y / std::max(1, FItemHeight);
    return i < Count() ? i : -1;
}

TRect TCustomListBox::ItemRect(int index) const {
    const int top = (index - FTopIndex) * FItemHeight;
    return Rect(0, top, ClientWidth(), top + FItemHeight);
}

void TCustomListBox::SetHot(int index) {
    // A position off the items keeps the last hot row, so the highlight does not vanish when the
    // pointer leaves them.
    if (index < 0 || index == FHot) return;
    FHot = index;
    Invalidate();
}

// The path for keys and mouse. It scrolls first, so choosing the item already selected still
// brings it back into view, but only a real change is reported. The notification handled as
// CN_COMMAND in WndProc ends in Click.
void TCustomListBox::UserSelect(int index) {
    if (index < 0 || index >= Count()) return;
    MakeVisible(index);
    if (index == FItemIndex) return;
    SetItemIndex(index);
    if (Parent()) NotifyParent(LBN_SELCHANGE);
}

void TCustomListBox::KeyDown(std::uint16_t& key, TShiftState shift) {
    // The inherited step runs first; if it sets key to 0, the switch below falls to its default
    // and the list does nothing.
    TCustomControl::KeyDown(key, shift);
    if (Count() == 0) return;
    int target = FItemIndex;
    switch (key) {
        case VK_UP: target = std::max(0, FItemIndex - 1); break;
        case VK_DOWN: target = std::min(Count() - 1, FItemIndex + 1); break;
        case VK_HOME: target = 0; break;
        case VK_END: target = Count() - 1; break;
        // Paging keeps one row in common with the previous page: with 5 visible rows, item 10 goes
        // up to 6, and item 2 goes down to 6. With nothing selected, paging down counts from item
        // 0.
        case VK_PRIOR: target = std::max(0, FItemIndex - (VisibleRows() - 1)); break;
        case VK_NEXT: target = std::min(Count() - 1, std::max(0, FItemIndex) + VisibleRows() - 1); break;
        default: return;
    }
    // Marks the key as used, even when the selection is already at the end and does not move.
    key = 0;
    UserSelect(target);
}

void TCustomListBox::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    if (button == mbLeft) {
        if (TakesFocusOnClick && CanFocus() && !Focused()) SetFocus();
        FPressed = true;
        const int i = ItemAtPos({x, y});
        // A hot-tracking list only moves its highlight while the button is down; the choice is
        // left to OnListClick at the release.
        if (HotTrack)
            SetHot(i);
        else if (i >= 0)
            UserSelect(i);
    }
    TCustomControl::MouseDown(button, shift, x, y);
}

void TCustomListBox::MouseMove(TShiftState shift, int x, int y) {
    TCustomControl::MouseMove(shift, x, y);
    // Without hot tracking the selection follows the pointer only during a drag that began with a
    // press in this list.
    if (!HotTrack && !FPressed) return;
    const int i = ItemAtPos({x, y});
    if (HotTrack)
        SetHot(i);
    else if (i >= 0)
        UserSelect(i);
}

void TCustomListBox::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    // Taken before the inherited call, so what that call may do to the layout does not affect the
    // answer.
    const bool inside = ClientRect().Contains({x, y});
    if (button == mbLeft) FPressed = false;
    TCustomControl::MouseUp(button, shift, x, y);
    if (button == mbLeft && inside && OnListClick) OnListClick(this);
}

bool TCustomListBox::DoMouseWheelDown(TShiftState shift, TPoint mousePos) {
    if (TCustomControl::DoMouseWheelDown(shift, mousePos)) return true;
    // The wheel counts as handled even at the end of the list, where SetTopIndex clamps and
    // nothing moves.
    SetTopIndex(FTopIndex + WHEEL_SCROLL_LINES);
    return true;
}

bool TCustomListBox::DoMouseWheelUp(TShiftState shift, TPoint mousePos) {
    if (TCustomControl::DoMouseWheelUp(shift, mousePos)) return true;
    SetTopIndex(FTopIndex - WHEEL_SCROLL_LINES);
    return true;
}

void TCustomListBox::WndProc(TMessage& m) {
    // The scroll bars see each message first; what they take never reaches the list.
    if (FBars.HandleMessage(m)) return;
    const int n = Count();
    // The signed conversion keeps -1 as -1, which the LB_ cases below rely on for "none" or "at
    // the end". For messages whose WParam is no index the value is not used.
    const int index = static_cast<int>(static_cast<std::intptr_t>(m.WParam));
    const bool valid = index >= 0 && index < n;
    switch (m.Msg) {
        case CN_COMMAND:
            if (HiWord(m.WParam) == LBN_SELCHANGE) {
                Click();
                return;
            }
            break;
        case WM_NCPAINT:
            // The inherited frame is painted first, then the bars on top of it.
            TCustomControl::WndProc(m);
            if (auto canvas = GetWindowCanvas()) FBars.Paint(*canvas);
            return;
        case WM_VSCROLL: {
            const std::uint16_t code = LoWord(m.WParam);
            switch (code) {
                case SB_LINEUP: SetTopIndex(FTopIndex - 1); break;
                case SB_LINEDOWN: SetTopIndex(FTopIndex + 1); break;
                case SB_PAGEUP: SetTopIndex(FTopIndex - VisibleRows()); break;
                case SB_PAGEDOWN: SetTopIndex(FTopIndex + VisibleRows()); break;
                case SB_THUMBTRACK:
                case SB_THUMBPOSITION: SetTopIndex(static_cast<std::int16_t>(HiWord(m.WParam))); break;
                case SB_TOP: SetTopIndex(0); break;
                // The count lies past the last allowed position; SetTopIndex clamps it to the last
                // full page.
                case SB_BOTTOM: SetTopIndex(n); break;
                default: break;
            }
            m.Result = 0;
            return;
        }
        // Asks for arrows and characters, so that dialog navigation leaves them to the list.
        case WM_GETDLGCODE: m.Result = DLGC_WANTARROWS | DLGC_WANTCHARS; return;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            // The current item's focus frame comes and goes with the focus.
            Invalidate();
            break;
        case LB_GETCOUNT: m.Result = n; return;
        case LB_GETCURSEL: m.Result = FItemIndex; return;
        case LB_SETCURSEL:
            // -1 clears the selection (and answers LB_ERR, as nothing is selected then).
            if (!valid && index != -1) {
                m.Result = LB_ERR;
                return;
            }
            SetItemIndex(index);
            m.Result = valid ? LRESULT{index} : LRESULT{LB_ERR};
            return;
        case LB_ADDSTRING:
            // LParam points to a QString, not to raw characters; null adds an empty string.
            m.Result = FItems.Add(m.LParam ? *reinterpret_cast<const QString*>(m.LParam) : QString());
            return;
        case LB_INSERTSTRING: {
            const int at = index == -1 ? n : index;
            const int r =
                FItems.Insert(at, m.LParam ? *reinterpret_cast<const QString*>(m.LParam) : QString());
            m.Result = r < 0 ? LRESULT{LB_ERR} : LRESULT{r};
            return;
        }
        // The answer is the number of items left, so Count() is asked again; n still holds the
        // number before the deletion.
        case LB_DELETESTRING: m.Result = FItems.Delete(index) ? LRESULT{Count()} : LRESULT{LB_ERR}; return;
        case LB_RESETCONTENT: FItems.Clear(); return;
        case LB_GETTEXTLEN:
            m.Result = valid ? static_cast<LRESULT>(FItems.Strings(index).size()) : LRESULT{LB_ERR};
            return;
        case LB_GETTEXT: {
            auto* buffer = reinterpret_cast<TTextBuffer*>(m.LParam);
            if (!valid || !buffer || !buffer->Text || buffer->Capacity <= 0) {
                m.Result = LB_ERR;
                return;
            }
            const QString t = FItems.Strings(index);
            // Capacity includes the closing zero: "Hello" into a capacity of 4 copies "Hel", ends
            // it with 0 and answers 3.
            const int copy = std::min(static_cast<int>(t.size()), buffer->Capacity - 1);
            std::copy_n(reinterpret_cast<const char16_t*>(t.utf16()), copy, buffer->Text);
            buffer->Text[copy] = 0;
            m.Result = copy;
            return;
        }
        case LB_GETITEMDATA:
            m.Result = valid ? reinterpret_cast<LRESULT>(FItems.Objects(index)) : LRESULT{LB_ERR};
            return;
        case LB_SETITEMDATA:
            if (!valid) {
                m.Result = LB_ERR;
                return;
            }
            FItems.SetObject(index, reinterpret_cast<void*>(m.LParam));
            m.Result = 0;
            return;
        case LB_GETTOPINDEX: m.Result = FTopIndex; return;
        case LB_SETTOPINDEX:
            if (!valid) {
                m.Result = LB_ERR;
                return;
            }
            SetTopIndex(index);
            m.Result = 0;
            return;
        case LB_GETITEMHEIGHT: m.Result = FItemHeight; return;
        case LB_SETITEMHEIGHT:
            if (m.LParam <= 0 || m.LParam > 255) {
                m.Result = LB_ERR;
                return;
            }
            SetItemHeight(static_cast<int>(m.LParam));
            m.Result = 0;
            return;
        case LB_GETITEMRECT:
            if (!valid || !m.LParam) {
                m.Result = LB_ERR;
                return;
            }
            *reinterpret_cast<TRect*>(m.LParam) = ItemRect(index);
            m.Result = 1;
            return;
        case LB_ITEMFROMPOINT: {
            const int i = ItemAtPos({XFromLParam(m.LParam), YFromLParam(m.LParam)});
            // Off the items the answer names the last item, or 0 for an empty list, with 1 in the
            // high word to say the point was outside.
            m.Result = i < 0 ? MakeLParam(std::max(0, n - 1), 1) : MakeLParam(i, 0);
            return;
        }
        default: break;
    }
    TCustomControl::WndProc(m);
}

void TCustomListBox::DrawItem(int index, TRect rect, TOwnerDrawState state) {
    TCanvas& c = Canvas();
    // Owner drawing needs both the style and a handler; the handler then paints the whole row.
    // With the style alone the standard drawing still applies.
    if (FStyle == lbOwnerDrawFixed && OnDrawItem) {
        OnDrawItem(this, index, rect, state);
        return;
    }
    const bool selected = state & odSelected;
    c.Brush.SetColor(selected ? clHighlight : Color());
    c.FillRect(rect);
    c.Font.Assign(Font());
    c.Font.SetColor(selected ? clHighlightText : IsEnabledChain() ? clWindowText : clGrayText);
    // The text goes over the fill just made, so the brush is cleared for it and set back to solid
    // for whatever is filled next.
    c.Brush.SetStyle(bsClear);
    TRect text = rect;
    text.Left += TextIndent();
    c.DrawText(FItems.Strings(index), text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    c.Brush.SetStyle(bsSolid);
}

void TCustomListBox::Paint() {
    TCanvas& c = Canvas();
    // Rounded up, so a partly visible last row is drawn too: a height of 100 with rows of 16 gives
    // 7, where VisibleRows gives 6.
    const int rows = (ClientHeight() + FItemHeight - 1) / std::max(1, FItemHeight);
    for (int i = FTopIndex; i < Count() && i < FTopIndex + rows; ++i) {
        TOwnerDrawState state = 0;
        // With hot tracking the highlight shows the row under the pointer, while the focus frame
        // stays with the selected item.
        if (i == (HotTrack ? FHot : FItemIndex)) state |= odSelected;
        if (i == FItemIndex && Focused()) state |= odFocused;
        if (!IsEnabledChain()) state |= odDisabled;
        DrawItem(i, ItemRect(i), state);
        if (state & odFocused) c.DrawFocusRect(ItemRect(i));
    }
    // The rows paint only themselves, so the space under the last one is filled here; an empty
    // list is filled from the top.
    const int below = (Count() - FTopIndex) * FItemHeight;
    if (below < ClientHeight()) {
        c.Brush.SetColor(Color());
        c.FillRect(Rect(0, std::max(0, below), ClientWidth(), ClientHeight()));
    }
}

// ---- check list box -----------------------------------------------------------------------------------

TCheckBoxState TCheckListBox::State(int index) const {
    if (index < 0 || index >= Count()) return cbUnchecked;
    return Items().FItems[static_cast<std::size_t>(index)].State;
}

// Sets the state without calling OnClickCheck; only Toggle, the user's way, reports it. The state
// is stored in the item and so moves with it on insertion and deletion.
void TCheckListBox::SetState(int index, TCheckBoxState v) {
    if (index < 0 || index >= Count()) return;
    Items().FItems[static_cast<std::size_t>(index)].State = v;
    Invalidate();
}

TRect TCheckListBox::CheckRect(int index) const {
    const TRect r = ItemRect(index);
    const int top = r.Top + (r.Height() - TCheckBox::BoxSize) / 2;
    return Bounds(r.Left + 2, top, TCheckBox::BoxSize, TCheckBox::BoxSize);
}

void TCheckListBox::ClickCheck() {
    if (OnClickCheck) OnClickCheck(this);
}

void TCheckListBox::Toggle(int index) {
    if (index < 0 || index >= Count() || !IsEnabledChain()) return;
    const TCheckBoxState s = State(index);
    // The cycle is unchecked, checked, grayed, unchecked; without AllowGrayed the grayed step is
    // left out.
    SetState(index, s == cbUnchecked ? cbChecked : (s == cbChecked && AllowGrayed) ? cbGrayed : cbUnchecked);
    ClickCheck();
}

void TCheckListBox::KeyDown(std::uint16_t& key, TShiftState shift) {
    if (key == VK_SPACE && ItemIndex() >= 0) {
        // Goes past the list box's own KeyDown, since Space is dealt with here; a handler that
        // sets key to 0 prevents the toggle.
        TWinControl::KeyDown(key, shift);  // OnKeyDown first
        if (key == 0) return;
        key = 0;
        Toggle(ItemIndex());
        return;
    }
    TCustomListBox::KeyDown(key, shift);
}

void TCheckListBox::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TCustomListBox::MouseDown(button, shift, x, y);
    const int i = ItemAtPos({x, y});
    // Only a press inside the box toggles; one on the text just selects the row.
    if (button == mbLeft && i >= 0 && CheckRect(i).Contains({x, y})) Toggle(i);
}

void TCheckListBox::DrawItem(int index, TRect rect, TOwnerDrawState state) {
    TCustomListBox::DrawItem(index, rect, state);
    // The handler has already painted the whole row, so no box is drawn over it.
    if (Style() == lbOwnerDrawFixed && OnDrawItem) return;
    TCanvas& c = Canvas();
    // The strip under the box is painted again in the list's own colour, so the selection
    // highlight covers the text only.
    TRect face = Rect(rect.Left, rect.Top, rect.Left + TextIndent() - 2, rect.Bottom);
    c.Brush.SetColor(Color());
    c.FillRect(face);
    DrawCheckBox(this, c, CheckRect(index), State(index), IsEnabledChain(), false);
}

// ---- the pop-up list ----------------------------------------------------------------------------------

TPopupListWindow::TPopupListWindow(TComponent* owner, bool checkList) : TPopupForm(owner) {
    NoActivate = true;
    Shadow = true;
    SetBorderWidth(1);
    // The cast gives both branches a common type. The list has this window as its owner and as its
    // parent.
    FList = checkList ? static_cast<TCustomListBox*>(new TCheckListBox(this)) : new TListBox(this);
    FList->SetBorderWidth(0);
    // A click selects without moving the focus, in keeping with a window that is not activated.
    FList->TakesFocusOnClick = false;
    FList->SetParent(this);
    FList->SetAlign(alClient);
}

void TPopupListWindow::ShowAt(const TRect& screen) {
    // The bounds are set before showing, so the window appears at its final place and size.
    SetBounds(screen.Left, screen.Top, screen.Width(), screen.Height());
    Show();
}

}  // namespace ui
