// The detail drop-down: items, the pop-up's rows, completion of the typed text and the keys.
#include "grid/dropdowns/detail_drop_down.h"

#include "grid/support/html_render.h"
#include "platform/ui/application.h"
#include "platform/ui/edit.h"
#include "platform/ui/image_list.h"
#include "platform/ui/screen.h"
#include "platform/ui/timers.h"

#include <algorithm>

namespace grid {

using namespace ui;

// ---- items --------------------------------------------------------------------------------------

void TDetailItem::Changed() {
    // An item without a collection, or in one without a handler, changes silently.
    if (FCollection && FCollection->OnChange) FCollection->OnChange();
}

// An equal value returns early, so OnChange reports real changes and not repeated assignments.
void TDetailItem::SetCaption(const QString& v) {
    if (v == FCaption) return;
    FCaption = v;
    Changed();
}

void TDetailItem::SetImageIndex(int v) {
    if (v == FImageIndex) return;
    FImageIndex = v;
    Changed();
}

// The caption and the image index go through their setters, so one copy can fire OnChange twice;
// Enabled, Tag and ItemObject are assigned without notice.
void TDetailItem::Assign(const TDetailItem& s) {
    SetCaption(s.FCaption);
    SetImageIndex(s.FImageIndex);
    FImage.Assign(&s.FImage);
    Enabled = s.Enabled;
    Tag = s.Tag;
    ItemObject = s.ItemObject;
}

// An index out of range is pulled to the nearest end: with three items, 10 appends at 3 and -1
// inserts at 0. The item is held by pointer, so the returned reference survives later insertions.
// The insertion itself does not fire OnChange.
TDetailItem& TDetailItems::Insert(int index) {
    index = std::clamp(index, 0, Count());
    FItems.insert(FItems.begin() + index, std::make_unique<TDetailItem>(this));
    return *FItems[static_cast<std::size_t>(index)];
}

// An index outside the list is ignored. The item is destroyed here, and no OnChange follows.
void TDetailItems::Delete(int index) {
    if (index >= 0 && index < Count()) FItems.erase(FItems.begin() + index);
}

void TDetailItems::Assign(const TDetailItems& source) {
    // Without this test, assigning a list to itself would clear the source before it is read.
    if (&source == this) return;
    FItems.clear();
    for (int i = 0; i < source.Count(); ++i) Add().Assign(source.Items(i));
}

// Compares exactly, with case, whatever MatchCase says. Among equal captions the first wins; -1
// means none.
int TDetailItems::IndexOf(const QString& value) const {
    for (int i = 0; i < Count(); ++i)
        if (Items(i).Caption() == value) return i;
    return -1;
}

// ---- the drop-down ------------------------------------------------------------------------------

TDerOvurarIzazAziv::TDerOvurarIzazAziv(TComponent* owner) : TZvCustomDropDown(owner), FTypeAhead(this) {
    // Editing the items does not touch the pop-up. The rows are brought up to date by
    // LoadSelector, which runs before each opening and when a key move finds a different item
    // count.
    FItems.OnChange = [] {};
    // Copies, not links: captions and notes start in the control's own font and can then be
    // changed apart from it.
    FCaptionFont.Assign(Font());
    FNotesFont.Assign(Font());
}

TDerOvurarIzazAziv::~TDerOvurarIzazAziv() {
    // The selector is owned by this component and so outlives this body. Its handlers capture
    // this, and clearing them keeps a late event from calling into a half-destroyed object.
    if (FItemSelector) {
        FItemSelector->OnItemSelect = nullptr;
        FItemSelector->OnDrawItem = nullptr;
        FItemSelector->OnItemSize = nullptr;
        FItemSelector->OnResize = nullptr;
    }
}

void TDerOvurarIzazAziv::AfterConstruction() {
    TZvCustomDropDown::AfterConstruction();
    // The base's look, applied on the finished object, leaves the item colours alone: they keep
    // the appearance's own preset until a look is chosen.
    FItemAppearance.Assign(TItemAppearance());
    SetEditorEnabled(true);
    SetDropDownEnabled(true);
}

// A valid index fills the edit and fires OnSelect, -1 empties the edit without OnSelect, and any
// other value is ignored: with three items, 5 changes nothing. Setting the current index again
// also does nothing, not even restoring the text.
void TDerOvurarIzazAziv::SetItemIndex(int v) {
    if (v == FItemIndex) return;
    if (v >= 0 && v < FItems.Count()) {
        FItemIndex = v;
        // Change sees FCompleting and returns, so text written by the program is not taken for
        // typing and completed again.
        FCompleting = true;
        SetText(FItems.Items(v).Caption());
        FCompleting = false;
        SelectAll();
        Invalidate();
        if (FItemSelector) FItemSelector->Invalidate();
        // Fired last, so the handler already sees the new index and text.
        if (OnSelect) OnSelect(this);
    } else if (v == -1) {
        FCompleting = true;
        SetText(QString());
        FCompleting = false;
        FItemIndex = -1;
    }
}

void TDerOvurarIzazAziv::SelectFirst() {
    // An empty result from the walk leaves the selection as it is; the three methods below work
    // the same way.
    if (const auto i = WalkItemIndex(FItemIndex, FItems.Count(), TItemWalk::First)) SetItemIndex(*i);
}

void TDerOvurarIzazAziv::SelectLast() {
    if (const auto i = WalkItemIndex(FItemIndex, FItems.Count(), TItemWalk::Last)) SetItemIndex(*i);
}

void TDerOvurarIzazAziv::SelectNext() {
    if (const auto i = WalkItemIndex(FItemIndex, FItems.Count(), TItemWalk::Next)) SetItemIndex(*i);
}

void TDerOvurarIzazAziv::SelectPrevious() {
    if (const auto i = WalkItemIndex(FItemIndex, FItems.Count(), TItemWalk::Previous)) SetItemIndex(*i);
}

// ---- the pop-up ---------------------------------------------------------------------------------

void TDerOvurarIzazAziv::CreateDropDownForm() {
    TZvCustomDropDown::CreateDropDownForm();
    // The base may leave no form, and then there is nothing to put the list in.
    if (!FDropDownForm) return;
    // Built at the first opening and reused afterwards; it is built anew if Notification has
    // cleared the pointer in between.
    if (!FItemSelector) {
        FItemSelector = new TZvCustomItemSelector(this);
        FItemSelector->FreeNotification(this);
        FItemSelector->SetParent(FDropDownForm);
        FItemSelector->SetSelectorType(stImage);
        FItemSelector->SetBounds(0, 0, FItemSelector->Width(), 150);
        FItemSelector->OnDrawItem = [this](TControl*, TCanvas& canvas, TRect r, int index) {
            DrawRow(canvas, r, index);
        };
        // Bound before UpdateSelectorPanel, which lays out the rows by the size RowSize returns.
        FItemSelector->OnItemSize = [this](TControl*, TSize& size) { RowSize(size); };
        FItemSelector->UpdateSelectorPanel();
        // Bound after SetBounds above, so the initial sizing does not come through here. Later a
        // new width needs a new layout, as the rows follow the pop-up's width.
        FItemSelector->OnResize = [this](TControl*) {
            if (FItemSelector) FItemSelector->UpdateSelectorPanel();
        };
    }
    // Done on every call, so a DropDownColor changed since the last opening takes effect.
    FItemSelector->SetColor(DropDownColor);
    FItemSelector->UpdateSelectorPanel();
    SetControl(FItemSelector);
}

void TDerOvurarIzazAziv::LoadSelector() {
    if (!FItemSelector) return;
    TZvCustomItemSelector& s = *FItemSelector;
    // Detached until the rows are complete: setting the index below must not count as a user's
    // choice, which would run ItemChosen and close the pop-up.
    s.OnItemSelect = nullptr;
    s.SetColumns(1);
    s.SetImages(Images);
    s.SetItemLayout(Layout);
    s.SetColor(DropDownColor);
    s.SetItemAppearance(FItemAppearance);
    const TChangeEvent changed = s.Items().OnChange;
    // Held back so that adding and filling the rows does not report each step; one
    // UpdateSelectorPanel after the loop does the layout for all of them.
    s.Items().OnChange = nullptr;
    s.Items().Clear();
    for (int i = 0; i < FItems.Count(); ++i) {
        // Row i must stay item i. DrawRow reads caption and notes from FItems by the row's index,
        // and ItemChosen uses the selector's index directly.
        TSelectorItem& item = s.Items().Add();
        item.SetCaption(FItems.Items(i).Caption());
        item.SetImage(FItems.Items(i).Image());
        item.SetImageIndex(FItems.Items(i).ImageIndex());
    }
    s.Items().OnChange = changed;
    s.UpdateSelectorPanel();
    // Set after the rows exist, since the index refers to them.
    s.SetItemIndex(FItemIndex);
    s.OnItemSelect = [this](TControl*) { ItemChosen(); };
}

void TDerOvurarIzazAziv::BeforeDropDown() {
    TZvCustomDropDown::BeforeDropDown();
    LoadSelector();
    // Kept for DoHideDropDown, which goes back to it when the pop-up is cancelled.
    FOldItemIndex = FItemIndex;
}

void TDerOvurarIzazAziv::UpdateDropDownSize() {
    if (FItemSelector) {
        // An aligned control gets its bounds from its parent, which would override the SetBounds
        // below.
        FItemSelector->SetAlign(alNone);
        // A size of 0 or less means automatic: the edit's width and a height of 100. With neither
        // set, an edit 120 wide gets a list of 120 × 100.
        const int w = DropDownWidth() > 0 ? FItemSelector->Width() : Width();
        const int h = DropDownHeight() > 0 ? FItemSelector->Height() : 100;
        FItemSelector->SetBounds(FItemSelector->Left(), FItemSelector->Top(), w, h);
    }
    TZvCustomDropDown::UpdateDropDownSize();
}

void TDerOvurarIzazAziv::DoShowDropDown() {
    TZvCustomDropDown::DoShowDropDown();
    // The base may have declined to open.
    if (!DroppedDown() || !FItemSelector) return;
    // The rows take the pop-up's width (RowSize), which is only known now that the pop-up is
    // placed and shown: at the first opening no resize of the selector has laid them out yet.
    FItemSelector->UpdateSelectorPanel();
    // Comes after the layout, because the scroll position depends on where the rows lie.
    FItemSelector->ScrollItemInView(FItemSelector->ItemIndex());
    if (FItemSelector->CanFocus()) FItemSelector->SetFocus();
}

void TDerOvurarIzazAziv::DropDownFormSizing() {
    TZvCustomDropDown::DropDownFormSizing();
    if (FItemSelector) FItemSelector->UpdateSelectorPanel();
}

void TDerOvurarIzazAziv::DoHideDropDown(bool canceled) {
    TZvCustomDropDown::DoHideDropDown(canceled);
    // Goes through SetItemIndex, so text and index return together and OnSelect fires again for
    // the old item; if the selection never moved, nothing happens.
    if (canceled && FItemSelector && FOldItemIndex != -1) SetItemIndex(FOldItemIndex);
}

void TDerOvurarIzazAziv::RowSize(TSize& size) {
    // Automatic width takes the form's width, or the edit's before a form exists. With a form of
    // 200, a visible scroll bar of 17 and a border of 1, a row is 200 - 17 - (2 × 1 + 4) = 177
    // wide.
    int w = DropDownWidth() <= 0 ? (FDropDownForm ? FDropDownForm->Width() : Width()) : DropDownWidth();
    if (FItemSelector && FItemSelector->VertScrollBar().IsScrollBarVisible())
        w -= GetSystemMetrics(SM_CXVSCROLL);
    w -= 2 * GetSystemMetrics(SM_CXBORDER) + 4;
    size = {w, ItemHeight};
}

void TDerOvurarIzazAziv::DrawRow(TCanvas& c, TRect r, int i) {
    // An application handler replaces the whole row drawing; it gets the canvas and the rectangle
    // but not the row's index.
    if (OnDrawSelectedImage) {
        OnDrawSelectedImage(this, c, r);
        return;
    }
    if (i < 0 || i >= FItems.Count()) return;
    const TDetailItem& item = FItems.Items(i);
    const TGraphic* g = item.Image().Graphic();
    // Centres the picture vertically, and horizontally too when there is no caption; otherwise it
    // sits 2 from the left. A picture 16 high in a row of 20 starts 2 below the top.
    auto place = [&](int w, int h) {
        const int x = item.Caption().isEmpty() ? r.Left + (r.Width() - w) / 2 : r.Left + 2;
        return TPoint{x, r.Top + (r.Height() - h) / 2};
    };
    // The item's own picture wins over the image list. In a row starting at 0, a picture 16 wide
    // covers 2 to 18, the left edge moves to 20, and the 4 added further down put the text at 24.
    if (g && !g->Empty()) {
        const TPoint p = place(g->Width(), g->Height());
        g->Draw(c, {p.X, p.Y, p.X + g->Width(), p.Y + g->Height()});
        r.Left += g->Width() + 4;
    } else if (Images && item.ImageIndex() >= 0) {
        const TPoint p = place(Images->Width(), Images->Height());
        Images->Draw(c, p.X, p.Y, item.ImageIndex(), true);
        r.Left += Images->Width() + 4;
    }
    const bool hot = FItemSelector && i == FItemSelector->ItemHot();
    const bool selected = i == FItemIndex;
    // Assign brings back the font's own colour, so a plain row keeps it; selected is tested before
    // hot and wins when both apply.
    auto colourFont = [&](const TFont& font) {
        c.Font.Assign(font);
        if (selected)
            c.Font.SetColor(FItemAppearance.ColorSelectedText);
        else if (hot)
            c.Font.SetColor(FItemAppearance.ColorHotText);
    };
    colourFont(FCaptionFont);
    // A clear brush lets the row's background show through the text; it is set back to solid at
    // the end for whatever is drawn next.
    c.Brush.SetStyle(bsClear);
    r = {r.Left + 4, r.Top + 2, r.Right - 4, r.Bottom};
    // DrawText gets a copy, so r still holds the full area for the notes.
    TRect text = r;
    c.DrawText(item.Caption(), text, DT_END_ELLIPSIS | DT_SINGLELINE | DT_NOPREFIX);
    if (!item.Notes.isEmpty()) {
        // Measured while the caption font is still selected, so the notes begin one caption line
        // lower; the sample has both an ascender and a descender.
        r.Top += c.TextHeight(QStringLiteral("gh"));
        colourFont(FNotesFont);
        THTMLRenderParams p;
        p.Rect = r;
        p.Images = Images;
        RenderHTMLText(c, item.Notes, p);
    }
    c.Brush.SetStyle(bsSolid);
}

void TDerOvurarIzazAziv::ItemChosen() {
    const int v = FItemSelector->ItemIndex();
    SetItemIndex(v);
    // SetItemIndex returns early for the item already selected, so the text is written again here.
    // Otherwise picking the current item after typing over it would leave the typed text standing.
    if (v >= 0 && v < FItems.Count()) {
        FCompleting = true;
        SetText(FItems.Items(v).Caption());
        FCompleting = false;
        SelectAll();
    }
    // Key moves receive FInternalCall through Moves; while it is set, a changed row does not close
    // the pop-up. OnSelect has already fired when the pop-up closes.
    if (!FInternalCall) DoHideDropDown(false);
}

void TDerOvurarIzazAziv::SetSelectionColorStyle(TSelectionColorStyle value) {
    TZvCustomDropDown::SetSelectionColorStyle(value);
    if (FItemSelector) FItemSelector->ItemAppearance().SetColorStyle(value);
}

void TDerOvurarIzazAziv::SetComponentStyle(TRUVIduze style) {
    TZvCustomDropDown::SetComponentStyle(style);
    // The pop-up gets these colours when LoadSelector next copies FItemAppearance to the selector.
    SetItemAppearanceStyle(&FItemAppearance, style);
}

void TDerOvurarIzazAziv::Notification(TComponent* component, TOperation operation) {
    TZvCustomDropDown::Notification(component, operation);
    // The selector can be freed before this control. Clearing the pointer makes the null tests
    // elsewhere work and lets CreateDropDownForm build a new one.
    if (operation == opRemove && component == FItemSelector) FItemSelector = nullptr;
}

// ---- completion ---------------------------------------------------------------------------------

void TDerOvurarIzazAziv::Change() {
    TZvCustomDropDown::Change();
    // FWorkMode is off after Backspace, Delete and Escape; without that, a deleted tail would be
    // completed again at once.
    if ((ComponentState() & csDesigning) || FCompleting || !FWorkMode) return;
    const QString text = Text();
    SetModified(!text.isEmpty());
    const int caret = std::min(SelStart(), static_cast<int>(text.size()));
    // What lies right of the caret is not counted as typed; it may be the tail of an earlier
    // completion.
    const QString typed = text.left(caret);
    const QString key = CaseFoldText(typed, MatchCase);
    // Every caption starts with an empty text, so going on would select the first item.
    if (key.isEmpty()) return;
    for (int i = 0; i < FItems.Count(); ++i) {
        const QString caption = FItems.Items(i).Caption();
        // The first match in list order wins. With the item "Berlin" and MatchCase off, typing
        // "be" gives "be" + "rlin", shown as "berlin".
        if (!CaseFoldText(caption, MatchCase).startsWith(key)) continue;
        // The typed part keeps the case it was typed in; the rest comes from the caption.
        const QString completed = typed + caption.mid(key.size()).left(255);
        FCompleting = true;
        if (completed != text) SetText(completed);
        FCompleting = false;
        // Set directly, not through SetItemIndex, which would select the whole text and fire
        // OnSelect on each keystroke.
        FItemIndex = i;
        FItemChange = true;
        FItemIdx = i;
        FItemSel = static_cast<int>(typed.size());
        // The range is given backwards, 6 to 2 for "berlin" after "be": the completed tail is
        // selected with the caret at the typed part, so the next key replaces the tail.
        SendMessage(this, EM_SETSEL, static_cast<WPARAM>(completed.size()),
                    static_cast<LPARAM>(typed.size()));
        return;
    }
    // No caption matches: the text is cut back to the typed part and the caret set at its end.
    if (typed != text) {
        FCompleting = true;
        SetText(typed);
        FCompleting = false;
    }
    SendMessage(this, EM_SETSEL, static_cast<WPARAM>(typed.size()), static_cast<LPARAM>(typed.size()));
}

void TDerOvurarIzazAziv::KeyDown(std::uint16_t& key, TShiftState shift) {
    if (FItems.Count() == 0) {
        TZvCustomDropDown::KeyDown(key, shift);
        return;
    }
    if (key == VK_BACK || key == VK_ESCAPE || key == VK_DELETE) {
        // Tells Change not to complete the text this key leaves behind.
        FWorkMode = false;
    } else if (key == VK_RETURN) {
        // Enter selects an item when the text equals its caption exactly; other text leaves the
        // index alone.
        const int i = FItems.IndexOf(Text());
        if (i >= 0) {
            FCompleting = true;
            SetText(FItems.Items(i).Caption());
            FCompleting = false;
            SetItemIndex(i);
            Change();
        }
    } else {
        FWorkMode = true;
    }
    // The base takes the key by reference and may change it, so the test after the call uses this
    // copy.
    const std::uint16_t pressed = key;
    TZvCustomDropDown::KeyDown(key, shift);
    if (pressed == VK_ESCAPE) {
        // Runs after the base has handled Escape, so the index follows the text the edit holds by
        // then.
        const int i = FItems.IndexOf(Text());
        if (i >= 0) SetItemIndex(i);
    }
}

void TDerOvurarIzazAziv::KeyUp(std::uint16_t& key, TShiftState shift) {
    TZvCustomDropDown::KeyUp(key, shift);
    if (!FItemChange) return;
    // Changes nothing unless the selection moved since the completion: a completion alone never
    // fires OnSelect.
    SetItemIndex(FItemIdx);
    FItemChange = false;
}

// ---- keys ---------------------------------------------------------------------------------------

TSelectorMoves TDerOvurarIzazAziv::Moves() {
    // Dereferences the selector, so callers must check FItemSelector first, as the three below do.
    return {*FItemSelector,
            FInternalCall,
            [this] { return FItemSelector->ItemIndex(); },
            DroppedDown(),
            EditorEnabled(),
            1,
            [this] {
                // Keys also work on a closed drop-down, whose rows may be out of step with the
                // items; a differing count triggers a reload before the page size is asked for.
                if (FItemSelector->Items().Count() != FItems.Count()) LoadSelector();
                return FItemSelector->GetVisibleItemCount();
            },
            [this](TItemWalk walk) {
                // Home and End choose only in an edit that takes no typing (else they move the caret).
                if ((walk == TItemWalk::First || walk == TItemWalk::Last) && EditorEnabled()) return;
                if (const auto i = WalkItemIndex(FItemIndex, FItems.Count(), walk)) SetItemIndex(*i);
            }};
}

void TDerOvurarIzazAziv::WMKeyDown(TMessage& m) {
    const auto key = static_cast<std::uint16_t>(m.WParam);
    // Read before the move, as a handler run by it may open or close the pop-up.
    const bool open = DroppedDown();
    // A negative key state means the key is down, so Alt combinations go straight to the base. So
    // does everything before the first opening, when no selector exists.
    if (Enabled() && GetKeyState(VK_MENU) >= 0 && FItemSelector) {
        const bool moving = MoveBySelectorKey(key, Moves());
        // A key that moves nothing feeds the type-ahead search, unless Ctrl is held.
        if (!moving && GetKeyState(VK_CONTROL) >= 0) FTypeAhead.Add(TypeAheadText(), *FItemSelector, nullptr);
        if (moving && open && (key == VK_UP || key == VK_DOWN)) Invalidate();
        // While open, the page and arrow keys are the list's alone.
        if (moving && open && key != VK_HOME && key != VK_END) return;
    }
    TZvCustomDropDown::WMKeyDown(m);
}

void TDerOvurarIzazAziv::SelectNextValue() {
    TZvCustomDropDown::SelectNextValue();
    // Replays the Down key, so stepping follows the same rules as the keyboard, open or closed.
    if (FItemSelector) MoveBySelectorKey(VK_DOWN, Moves());
}

void TDerOvurarIzazAziv::SelectPreviousValue() {
    TZvCustomDropDown::SelectPreviousValue();
    if (FItemSelector) MoveBySelectorKey(VK_UP, Moves());
}

}  // namespace grid
