// The image picker drop-down: its items, loading them from a folder or the image list, the
// pop-up's item selector, the edit painting and the keys.
#include "grid/dropdowns/image_picker.h"

#include "platform/ui/application.h"
#include "platform/ui/image_list.h"
#include "platform/ui/screen.h"
#include "platform/ui/timers.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <exception>

namespace grid {

using namespace ui;

// ---- items --------------------------------------------------------------------------------------

void TImageItem::Changed() {
    // An item may have no collection and a collection may have no handler; both are tested first,
    // so such an edit passes silently.
    if (FCollection && FCollection->OnChange) FCollection->OnChange();
}

void TImageItem::SetCaption(const QString& v) {
    if (v == FCaption) return;
    FCaption = v;
    Changed();
}

void TImageItem::SetImageIndex(int v) {
    if (v == FImageIndex) return;
    FImageIndex = v;
    Changed();
}

// Caption and image index go through their setters, so each one that differs raises a change
// notification. The picture, Enabled and Hint are copied without one.
void TImageItem::Assign(const TImageItem& s) {
    SetCaption(s.FCaption);
    SetImageIndex(s.FImageIndex);
    FImage.Assign(&s.FImage);
    Enabled = s.Enabled;
    Hint = s.Hint;
}

TImageItem& TImageItems::Add() {
    // Each item has its own heap block, so the returned reference stays valid while the list
    // grows, until that item is deleted or the list is cleared.
    FItems.push_back(std::make_unique<TImageItem>(this));
    return *FItems.back();
}

void TImageItems::Delete(int index) {
    if (index >= 0 && index < Count()) FItems.erase(FItems.begin() + index);
}

void TImageItems::Assign(const TImageItems& source) {
    // The list is cleared before it is copied, so without this test assigning it to itself would
    // lose its items.
    if (&source == this) return;
    FItems.clear();
    for (int i = 0; i < source.Count(); ++i) Add().Assign(source.Items(i));
}

// ---- the picker ---------------------------------------------------------------------------------

TZezAdiveVediziReraDari::TZezAdiveVediziReraDari(TComponent* owner)
    : TZvCustomDropDown(owner), FTypeAhead(this) {
    FItems.OnChange = [] {};  // item edits reach the pop-up at its next synchronisation
}

TZezAdiveVediziReraDari::~TZezAdiveVediziReraDari() {
    // The selector is owned by this component and can outlive this destructor body. Its handlers
    // capture the picker, so they are taken off before the picker's members go.
    if (FSelector) {
        FSelector->OnItemSelect = nullptr;
        FSelector->OnDrawItem = nullptr;
    }
}

void TZezAdiveVediziReraDari::AfterConstruction() {
    TZvCustomDropDown::AfterConstruction();
    // The base's look, applied on the finished object, leaves the item colours alone: they keep
    // the appearance's own preset until a look is chosen.
    FItemAppearance.Assign(TItemAppearance());
    SetEditorEnabled(false);
    SetDropDownEnabled(true);
    SetCursor(crArrow);
}

void TZezAdiveVediziReraDari::AddImagesFromFolder(const QString& folder, bool setImageCaption) {
    const QFileInfo info(folder);
    QString mask = info.fileName();
    const QDir dir = info.dir();
    // "*.*" is every name, with or without a dot (sub-folders mostly have none).
    if (mask == QStringLiteral("*.*")) mask = QStringLiteral("*");
    const QStringList names = dir.entryList(
        {mask}, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : names) {
        // Added before the load, so an entry that fails to load still has its item and the items
        // keep the name order.
        TImageItem& item = FItems.Add();
        try {
            item.Image().LoadFromFile(dir.filePath(name));
        } catch (const std::exception&) {
            // A folder, an unreadable file or data no codec reads: the item keeps an empty picture.
        }
        if (setImageCaption) item.SetCaptionQuietly(name);
    }
}

void TZezAdiveVediziReraDari::AddImagesFromImageList() {
    if (!Images) return;
    for (int i = 0; i < Images->Count(); ++i) FItems.Add().SetImageIndex(i);
}

void TZezAdiveVediziReraDari::SetItemIndex(int v) {
    // Valid values run from -1 (nothing chosen) to Count() - 1: with three items, 3 and -2 are
    // ignored. Setting the current index again raises no events.
    if (v == FItemIndex || v >= FItems.Count() || v < -1) return;
    FItemIndex = v;
    Invalidate();
    if (OnChange) OnChange(this);
    if (OnSelect) OnSelect(this);
}

int TZezAdiveVediziReraDari::ImageIndex() const {
    return FItemIndex < 0 ? -1 : FItems.Items(FItemIndex).ImageIndex();
}

void TZezAdiveVediziReraDari::SetImageIndex(int v) {
    // The first item with this image index wins, and no match clears the choice. Items without an
    // image index hold -1, so passing -1 chooses the first of those if there is one.
    for (int i = 0; i < FItems.Count(); ++i) {
        if (FItems.Items(i).ImageIndex() == v) {
            SetItemIndex(i);
            return;
        }
    }
    SetItemIndex(-1);
}

void TZezAdiveVediziReraDari::SelectFirst() {
    // The walk gives no index for an empty list, and the choice then stays as it is.
    if (const auto i = WalkItemIndex(FItemIndex, FItems.Count(), TItemWalk::First)) SetItemIndex(*i);
}

void TZezAdiveVediziReraDari::SelectLast() {
    if (const auto i = WalkItemIndex(FItemIndex, FItems.Count(), TItemWalk::Last)) SetItemIndex(*i);
}

void TZezAdiveVediziReraDari::SelectNext() {
    if (const auto i = WalkItemIndex(FItemIndex, FItems.Count(), TItemWalk::Next)) SetItemIndex(*i);
}

void TZezAdiveVediziReraDari::SelectPrevious() {
    if (const auto i = WalkItemIndex(FItemIndex, FItems.Count(), TItemWalk::Previous)) SetItemIndex(*i);
}

// ---- the pop-up ---------------------------------------------------------------------------------

void TZezAdiveVediziReraDari::CreateDropDownForm() {
    TZvCustomDropDown::CreateDropDownForm();
    if (!FDropDownForm) return;
    if (!FSelector) {
        FSelector = new TZvCustomItemSelector(this);
        // Asks to be told when the selector is freed, so that Notification can clear the pointer.
        FSelector->FreeNotification(this);
        FSelector->SetSelectorType(stImage);
        FSelector->SetParent(FDropDownForm);
        FSelector->SetBounds(0, 0, FSelector->Width(), 150);
    }
    FSelector->SetColor(DropDownColor);
    FSelector->UpdateSelectorPanel();
    SetControl(FSelector);
}

void TZezAdiveVediziReraDari::RebuildSelectorItems() {
    TSelectorItems& items = FSelector->Items();
    const TChangeEvent changed = items.OnChange;
    // With the handler in place every setter below would lay out the whole panel again. The caller
    // arranges once after the rebuild.
    items.OnChange = nullptr;
    items.Clear();
    for (int i = 0; i < FItems.Count(); ++i) {
        const TImageItem& source = FItems.Items(i);
        TSelectorItem& item = items.Add();
        item.SetCaption(source.Caption());
        item.SetImage(source.Image());
        item.SetImageIndex(source.ImageIndex());
        item.Hint = source.Hint;
    }
    items.OnChange = changed;
}

void TZezAdiveVediziReraDari::SyncItemSelector() {
    if (!FSelector) return;
    // Off while the selector is filled: SetItemIndex below reports even an unchanged index, which
    // would run SelectorItemSelect and close the pop-up.
    FSelector->OnItemSelect = nullptr;
    FSelector->SetColumns(Columns);
    FSelector->SetImages(Images);
    FSelector->SetItemLayout(Layout);
    FSelector->SetColor(DropDownColor);
    FSelector->SetItemAppearance(FItemAppearance);
    RebuildSelectorItems();
    // The cells must be laid out before an item is selected, because scrolling the item into view
    // reads its Rect.
    FSelector->UpdateSelectorPanel();
    FSelector->SetItemIndex(FItemIndex);
    FSelector->OnItemSelect = [this](TControl*) { SelectorItemSelect(); };
    FSelector->SetShowHint(ShowHint());
}

void TZezAdiveVediziReraDari::BeforeDropDown() {
    TZvCustomDropDown::BeforeDropDown();
    SyncItemSelector();
    if (FSelector) {
        // The panel skips its own drawing of picture and caption once OnDrawItem is set, so the
        // forwarder is installed only for a picker that has a handler. The inner test covers a
        // handler removed while the pop-up is open.
        if (OnDrawItem)
            FSelector->OnDrawItem = [this](TControl*, TCanvas& canvas, TRect r, int index) {
                if (OnDrawItem) OnDrawItem(this, canvas, r, index);
            };
        else
            FSelector->OnDrawItem = nullptr;
    }
    // DoHideDropDown goes back to this index when the pop-up is cancelled.
    FOldItemIndex = FItemIndex;
}

// The pop-up opens at the size remembered from the last opening when there is one, not at the
// one UpdateDropDownSize computed: its bars are decided again at the size it really has.
void TZezAdiveVediziReraDari::DoShowDropDown() {
    TZvCustomDropDown::DoShowDropDown();
    if (DroppedDown() && FSelector) FitOpenPopupToSelector(*this, *FSelector);
}

void TZezAdiveVediziReraDari::UpdateDropDownSize() {
    if (!FSelector || !FDropDownForm) {
        TZvCustomDropDown::UpdateDropDownSize();
        return;
    }
    SizePopupAroundSelector(*this, *FSelector);
}

void TZezAdiveVediziReraDari::SelectorItemSelect() {
    SetItemIndex(FSelector->ItemIndex());
    // FInternalCall is set while a key, the wheel or the type-ahead moves the selection: the value
    // then follows, but the pop-up stays open. A click leaves it clear and closes the pop-up.
    if (!FInternalCall) DoHideDropDown(false);
}

void TZezAdiveVediziReraDari::DoHideDropDown(bool canceled) {
    TZvCustomDropDown::DoHideDropDown(canceled);
    // Key moves have already changed the value, so cancelling restores it through SetItemIndex,
    // which raises OnChange and OnSelect again if the index differs.
    if (canceled && FSelector) SetItemIndex(FOldItemIndex);
}

void TZezAdiveVediziReraDari::Notification(TComponent* component, TOperation operation) {
    TZvCustomDropDown::Notification(component, operation);
    if (operation == opRemove && component == FSelector) FSelector = nullptr;
}

void TZezAdiveVediziReraDari::SetSelectionColorStyle(TSelectionColorStyle value) {
    TZvCustomDropDown::SetSelectionColorStyle(value);
    if (FSelector) FSelector->ItemAppearance().SetColorStyle(value);
}

void TZezAdiveVediziReraDari::SetComponentStyle(TRUVIduze style) {
    TZvCustomDropDown::SetComponentStyle(style);
    // Only the picker's own appearance changes here; SyncItemSelector hands it to the selector
    // before the next opening.
    SetItemAppearanceStyle(&FItemAppearance, style);
}

// ---- the edit -----------------------------------------------------------------------------------

void TZezAdiveVediziReraDari::PaintEditorContent() {
    TZvCustomDropDown::PaintEditorContent();
    PaintEdit();
}

void TZezAdiveVediziReraDari::PaintEdit() {
    if (!HandleAllocated()) return;
    TCanvas& c = Canvas();
    const TRect r = EditRectSet();
    // The handler replaces the whole drawing and is called even when no item is chosen.
    if (OnDrawSelectedImage) {
        OnDrawSelectedImage(this, c, r);
        return;
    }
    if (FItemIndex < 0) return;
    const TImageItem& item = FItems.Items(FItemIndex);
    const TGraphic* g = item.Image().Graphic();
    if (g && !g->Empty()) {
        // Centred in the edit: a picture 40 wide in a rectangle 100 wide starts 30 from its left.
        // A larger picture gets a negative offset and hangs over on both sides.
        const int x = r.Left + (r.Width() - g->Width()) / 2, y = r.Top + (r.Height() - g->Height()) / 2;
        g->Draw(c, {x, y, x + g->Width(), y + g->Height()});
    } else if (Images && item.ImageIndex() >= 0) {
        Images->Draw(c, r.Left + (r.Width() - Images->Width()) / 2,
                     r.Top + (r.Height() - Images->Height()) / 2, item.ImageIndex(), true);
    }
}

// ---- keys and the wheel -------------------------------------------------------------------------

TSelectorMoves TZezAdiveVediziReraDari::Moves() {
    // FSelector is dereferenced here, so callers must test it first, as WMKeyDown does. The
    // structure refers to FInternalCall itself, so the shared key code can raise it.
    return {*FSelector,
            FInternalCall,
            [this] { return FItemIndex; },
            DroppedDown(),
            EditorEnabled(),
            Columns,
            [this] {
                // A selector not yet filled, or filled from a list of another length, is brought
                // up to date before its rows are counted.
                if (FSelector->Items().Count() != FItems.Count()) SyncItemSelector();
                return FSelector->GetVisibleItemCount();
            },
            [this](TItemWalk walk) {
                if (const auto i = WalkItemIndex(FItemIndex, FItems.Count(), walk)) SetItemIndex(*i);
            }};
}

void TZezAdiveVediziReraDari::WMKeyDown(TMessage& m) {
    const auto key = static_cast<std::uint16_t>(m.WParam);
    // The character the key types, read before the base may act on the key.
    const QString typed = TypeAheadText();
    bool enterHandled = false;
    if (Enabled() && DroppedDown() && key == VK_RETURN && FSelector && FSelector->ItemHot() >= 0) {
        // Selecting the hot item runs SelectorItemSelect, which takes over the value and closes
        // the pop-up. enterHandled then keeps OnSelect from being raised once more below.
        FSelector->SetItemIndex(FSelector->ItemHot());
        enterHandled = true;
    }
    TZvCustomDropDown::WMKeyDown(m);
    if (GetKeyState(VK_MENU) < 0 || !Enabled() || !FSelector) return;
    if (key == VK_RETURN) {
        if (!enterHandled && OnSelect) OnSelect(this);
        return;
    }
    // The move is tried first, so Ctrl with an arrow still moves the selection, while Ctrl with a
    // letter does not reach the type-ahead.
    if (MoveBySelectorKey(key, Moves()) || GetKeyState(VK_CONTROL) < 0) return;
    FTypeAhead.Add(typed, *FSelector, &FInternalCall);
}

void TZezAdiveVediziReraDari::SelectNextValue() {
    TZvCustomDropDown::SelectNextValue();
    // The last argument is the direction: true moves down the list.
    if (Enabled() && !ReadOnly() && FSelector) SelectorWheel(*FSelector, FInternalCall, DroppedDown(), true);
}

void TZezAdiveVediziReraDari::SelectPreviousValue() {
    TZvCustomDropDown::SelectPreviousValue();
    if (Enabled() && !ReadOnly() && FSelector) SelectorWheel(*FSelector, FInternalCall, DroppedDown(), false);
}

}  // namespace grid
