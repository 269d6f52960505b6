// The item selector: appearance presets, items, the scrolling container and the panel that lays
// out, paints and picks the cells.
#include "grid/dropdowns/item_selector.h"

#include "grid/dropdowns/popup_limits.h"
#include "grid/support/html_render.h"
#include "grid/support/html_text.h"
#include "grid/support/selection_box.h"
#include "platform/rtl/exceptions.h"
#include "platform/ui/application.h"
#include "platform/ui/hints.h"
#include "platform/ui/image_list.h"
#include "platform/ui/screen.h"
#include "platform/ui/timers.h"

#include <algorithm>

namespace grid {

using namespace ui;

// ---- appearance ---------------------------------------------------------------------------------

TItemAppearance::TItemAppearance() {
    Font.SetName(QStringLiteral("Tahoma"));
    // SetColorStyle does nothing when the style equals the stored one, so FColorStyle must start
    // with another value for this preset to load.
    SetColorStyle(scOffice2007);
}

void TItemAppearance::ApplyPreset(TSelectionColorStyle style) {
    struct TPreset {
        TColor Hot, HotTo, MirrorHot, MirrorHotTo, Top, Bottom, Border, Edge, Sel, SelTo, MirrorSel,
            MirrorSelTo;
    };
    static constexpr TPreset kPresets[] = {
        {0xD7FFFD, 0x58D4FC, 0x58D4FC, 0xB3F1FC, 0xF4FEFF, 0xCAF8FF, 0x8DD7D3, 0xC3D9DF, 0xA6FFFB, 0x04B9F4,
         0x15C1FB, 0x68E3F9},
        {0xFDF8F1, 0xFCEFD5, clNone, clNone, 0xFDFBF6, 0xFDF5E7, 0xFDDE99, 0xFCEDCB, 0xFAEEDE, 0xFAE3B4,
         clNone, clNone},
        {0xFCEBDC, 0xFCDBC1, clNone, clNone, 0xFDF4EB, 0xFDEADB, 0xCEA27D, 0xE0C5AE, 0xF9D8B9, 0xFBCAA2,
         clNone, clNone},
    };
    // The table is indexed by the style's number, so its rows must keep the order of the
    // enumeration. scCustom has no row and has to leave before the lookup; the present colours
    // stay.
    if (style == scCustom) return;
    const TPreset& p = kPresets[style];
    ColorHot = p.Hot;
    ColorHotTo = p.HotTo;
    ColorMirrorHot = p.MirrorHot;
    ColorMirrorHotTo = p.MirrorHotTo;
    BorderColorTop = p.Top;
    BorderColorBottom = p.Bottom;
    BorderColor = p.Border;
    EdgeColor = p.Edge;
    ColorSelected = p.Sel;
    ColorSelectedTo = p.SelTo;
    ColorMirrorSelected = p.MirrorSel;
    ColorMirrorSelectedTo = p.MirrorSelTo;
}

void TItemAppearance::SetColorStyle(TSelectionColorStyle style) {
    // Setting the same style again keeps colours that were changed by hand since the preset was
    // applied.
    if (style == FColorStyle) return;
    FColorStyle = style;
    ApplyPreset(style);
}

void TItemAppearance::Assign(const TItemAppearance& s) {
    ColorHot = s.ColorHot;
    ColorHotTo = s.ColorHotTo;
    ColorMirrorHot = s.ColorMirrorHot;
    ColorMirrorHotTo = s.ColorMirrorHotTo;
    BorderColorTop = s.BorderColorTop;
    BorderColorBottom = s.BorderColorBottom;
    BorderColor = s.BorderColor;
    EdgeColor = s.EdgeColor;
    ColorSelected = s.ColorSelected;
    ColorSelectedTo = s.ColorSelectedTo;
    ColorMirrorSelected = s.ColorMirrorSelected;
    ColorMirrorSelectedTo = s.ColorMirrorSelectedTo;
    Font.Assign(s.Font);
    SetColorStyle(s.FColorStyle);
    ColorSelectedText = s.ColorSelectedText;
    ColorHotText = s.ColorHotText;
    BorderColorHot = s.BorderColorHot;
    BorderColorSelected = s.BorderColorSelected;
}

void SetItemAppearanceStyle(TItemAppearance* a, TRUVIduze style) {
    if (!a || style == tsCustom) return;
    // This step is done for every style but tsCustom: no border override and black text for
    // selected and hot items.
    a->BorderColorHot = a->BorderColorSelected = clNone;
    a->ColorSelectedText = a->ColorHotText = clBlack;
    struct TRow {
        TColor Hot, HotTo, MirrorHot, MirrorHotTo, Border, Sel, SelTo, MirrorSel, MirrorSelTo, Top, Bottom,
            Edge, SelText;
    };
    constexpr TColor N = clNone;
    static constexpr TRow k2003 = {0xEBFDFF, 0xACECFF, 0x59DAFF, 0xA4E9FF, 0x42AEFE, 0xAAD9FF, 0x6EBBFF,
                                   0x42AEFE, 0x7AE1FE, N,        N,        N,        N};
    static constexpr TRow k2007 = {0xEBFDFF, 0xACECFF, 0x59DAFF, 0xA4E9FF, 0x42AEFE, 0xAAD9FF, 0x6EBBFF,
                                   0x42AEFE, 0x7AE1FE, 0xF4FEFF, 0xCAF8FF, 0xC3D9DF, N};
    static constexpr TRow kClassic = {0xD2BDB6, 0xD2BDB6, N, N, 0x808080, 0xB59285, 0xB59285,
                                      N,        N,        N, N, N,        N};
    static constexpr TRow kXP = {0xEFD3C6, 0xEFD3C6, N, N, clHighlight, clHighlight,    N,
                                 N,        N,        N, N, N,           clHighlightText};
    static constexpr TRow kVista = {0xFFFDF9, 0xFFFAF0, N,        N,        0xFEDF9A, 0xFEF9F0, 0xFDF0D7,
                                    N,        N,        0xFDFBF6, 0xFDF5E7, 0xFCEDCB, N};
    static constexpr TRow kSeven = {0xFDFBFA, 0xFDF3EB, N,        N,        0xCEA27D, 0xFCEBDC, 0xFCDBC1,
                                    N,        N,        0xFDF4EB, 0xFDEADB, 0xE0C5AE, N};
    static constexpr TRow kTerminal = {0xC0C0C0, 0xC0C0C0, N, N, 0x808080, clHighlight,    N,
                                       N,        N,        N, N, N,        clHighlightText};
    static constexpr TRow k2010 = {0xD9F9FD, 0x8AE3FD, 0x8AE3FD, 0xD9F9FD, 0x308AC2, 0x7BEEFF, 0x6CD0FF,
                                   0x6CD0FF, 0x7BEEFF, N,        N,        N,        clBlack};
    const TRow* row = nullptr;
    switch (style) {
        case tsOffice2003Blue:
        case tsOffice2003Silver:
        case tsOffice2003Olive:
        case tsWhidbey: row = &k2003; break;
        case tsOffice2007Luna:
        case tsOffice2007Obsidian:
        case tsOffice2007Silver: row = &k2007; break;
        case tsOffice2003Classic: row = &kClassic; break;
        case tsWindowsXP: row = &kXP; break;
        case tsWindowsVista: row = &kVista; break;
        case tsWindows7: row = &kSeven; break;
        case tsTerminal: row = &kTerminal; break;
        case tsOffice2010Blue:
        case tsOffice2010Silver:
        case tsOffice2010Black: row = &k2010; break;
        default: return;  // the later looks: only the first step
    }
    a->ColorHot = row->Hot;
    a->ColorHotTo = row->HotTo;
    a->ColorMirrorHot = row->MirrorHot;
    a->ColorMirrorHotTo = row->MirrorHotTo;
    a->BorderColor = row->Border;
    a->ColorSelected = row->Sel;
    a->ColorSelectedTo = row->SelTo;
    a->ColorMirrorSelected = row->MirrorSel;
    a->ColorMirrorSelectedTo = row->MirrorSelTo;
    // A top colour of clNone, as in k2003, makes DrawItem fill a plain rectangle; a real colour,
    // as in k2007, selects the rounded one with its inner borders.
    a->BorderColorTop = row->Top;
    a->BorderColorBottom = row->Bottom;
    a->EdgeColor = row->Edge;
    // clNone in the table stands for black text here: k2007 gives clBlack, kXP gives
    // clHighlightText.
    a->ColorSelectedText = row->SelText == N ? clBlack : row->SelText;
}

QString TypeAheadText() {
    const char16_t c = KeyStrokeChar();
    // Control characters and 127 give an empty text, which TTypeAhead::Add ignores. Other
    // characters are folded by the same call LookupItem uses on the captions, so the two can be
    // compared directly.
    if (c < 32 || c == 127) return {};
    return CaseFoldText(QString(QChar(c)), false);
}

std::optional<int> WalkItemIndex(int index, int count, TItemWalk walk) {
    // No result means no move: the list is empty or the walk is at its end, and it does not wrap.
    // With three items, Next from 2 and Previous from 0 give nothing, while both give 0 from -1.
    if (count <= 0) return std::nullopt;
    switch (walk) {
        case TItemWalk::First: return 0;
        case TItemWalk::Last: return count - 1;
        case TItemWalk::Next:
            if (index < 0) return 0;
            return index + 1 < count ? std::optional<int>(index + 1) : std::nullopt;
        case TItemWalk::Previous:
            if (index < 0) return 0;
            return index - 1 >= 0 ? std::optional<int>(index - 1) : std::nullopt;
    }
    return std::nullopt;
}

// ---- what the item-selector drop-downs share ----------------------------------------------------

TTypeAhead::TTypeAhead(TComponent* owner) : FTimer(new TTimer(owner)) {
    // The timer is off until a character is typed. When it fires it stops itself and forgets the
    // text, so the next character begins a new search.
    FTimer->SetEnabled(false);
    FTimer->SetInterval(500);
    FTimer->SetOnTimer([this](TTimer* t) {
        t->SetEnabled(false);
        FText.clear();
    });
}

// The timer belongs to the owner, which frees it after this object.
TTypeAhead::~TTypeAhead() {
    // The timer's handler captures this object and clears FText, so it has to be taken off before
    // FText is destroyed.
    FTimer->SetEnabled(false);
    FTimer->SetOnTimer(nullptr);
}

void TTypeAhead::Add(const QString& typed, TZvCustomItemSelector& selector, bool* internalCall) {
    if (typed.isEmpty()) return;
    // The text grows with each character: "b" then "l" looks up "b" and then "bl", until the timer
    // clears it.
    FText += typed;
    // The flag tells the owner that the selection reported during the lookup is not a click, so
    // the image picker keeps its pop-up open. The pointer may be null for an owner without such a
    // flag.
    if (internalCall) *internalCall = true;
    selector.LookupItem(FText);
    if (internalCall) *internalCall = false;
    FTimer->SetEnabled(true);
}

void SelectOnSelector(TZvCustomItemSelector& selector, int index, bool& internalCall) {
    // Targets outside the list are dropped, not clamped; the Up and Down keys rely on this at the
    // first and last rows.
    if (index < 0 || index >= selector.Items().Count()) return;
    internalCall = true;
    selector.SetItemIndex(index);
    internalCall = false;
    // SetItemIndex has scrolled to the item that is selected now. This call also shows the
    // requested item when it is disabled and the selection did not move.
    selector.ScrollItemInView(index);
}

bool MoveBySelectorKey(std::uint16_t key, const TSelectorMoves& m) {
    TZvCustomItemSelector& s = m.Selector;
    // Runs one of the selector's own steps with the flag raised, so the owner takes the new value
    // without treating it as a click.
    auto internal = [&](void (TZvCustomItemSelector::*step)()) {
        m.InternalCall = true;
        (s.*step)();
        m.InternalCall = false;
    };
    // The result tells whether the key belongs to the list, not whether anything moved. The image
    // picker hands a key to its type-ahead only after false.
    switch (key) {
        case VK_PRIOR:
        case VK_NEXT: {
            // Asked first because it may refill the selector, and the item count below must be the
            // refreshed one. A page of no items uses up the key without moving.
            const int n = m.PageSize();
            if (n < 1) return true;
            const int from = m.Current();
            // A page stops at the ends of the list. With 20 items and a page of 6, Page Up from 2
            // gives max(0, -4) = 0, and Page Down from 17 gives min(23, 19) = 19.
            SelectOnSelector(
                s, key == VK_PRIOR ? std::max(0, from - n) : std::min(from + n, s.Items().Count() - 1),
                m.InternalCall);
            return true;
        }
        case VK_END:
        case VK_HOME:
            // An open list moves in the selector, which reports the new item back. A closed one
            // moves the drop-down's own index through WalkClosed.
            if (m.Open)
                internal(key == VK_END ? &TZvCustomItemSelector::SelectLast
                                       : &TZvCustomItemSelector::SelectFirst);
            else
                m.WalkClosed(key == VK_END ? TItemWalk::Last : TItemWalk::First);
            return true;
        case VK_LEFT:
        case VK_RIGHT:
            // Left and Right move the selection only in an open list without an editor; otherwise
            // the key is used up here with no move.
            if (m.Open && !m.Editable)
                internal(key == VK_LEFT ? &TZvCustomItemSelector::SelectPrevious
                                        : &TZvCustomItemSelector::SelectNext);
            return true;
        case VK_UP:
        case VK_DOWN: {
            if (!m.Open) {
                m.WalkClosed(key == VK_UP ? TItemWalk::Previous : TItemWalk::Next);
                return true;
            }
            // In an open list Up and Down move by Step, which the image picker sets to its column
            // count, so the selection stays in its column. With three columns, 4 goes up to 1 and
            // down to 7, while up from 1 gives -2 and is dropped. With nothing selected the first
            // item is taken.
            const int from = m.Current();
            const int to = from < 0 ? 0 : key == VK_UP ? from - m.Step : from + m.Step;
            SelectOnSelector(s, to, m.InternalCall);
            return true;
        }
        default: return false;
    }
}

namespace {

// The bars a docked list of panelWidth × panelHeight shows in a pop-up of width × height: the room
// is the pop-up's size (never below its minimum) less the border and the strips shown, and a bar
// that shows narrows the room the other bar is decided by.
struct TPopupBars {
    bool Vert = false, Horz = false;
    int RoomWidth = 0, RoomHeight = 0;  // without the bars
};

TPopupBars BarsAt(TZvCustomDropDown& d, int panelWidth, int panelHeight, int width, int height) {
    TPopupBars b;
    b.RoomWidth = std::max(width, kMinPopupWidth) - 2 * d.DropDownBorderWidth;
    b.RoomHeight = std::max(height, kMinPopupHeight) - 2 * d.DropDownBorderWidth - d.StripsHeight();
    // The second round lets a horizontal bar found in the first count against the height. Take a
    // room of 100 by 100, bars of 17 and a panel of 110 by 95: round one finds only the horizontal
    // bar, then 95 > 83 brings the vertical one. Bars are only added from one round to the next,
    // so a third would change nothing.
    for (int round = 0; round < 2; ++round) {
        b.Vert = panelHeight > b.RoomHeight - (b.Horz ? GetSystemMetrics(SM_CYHSCROLL) : 0);
        b.Horz = panelWidth > b.RoomWidth - (b.Vert ? GetSystemMetrics(SM_CXVSCROLL) : 0);
    }
    return b;
}

// A horizontal bar that goes takes the list back to its left end: nothing could scroll it back.
void ShowHorzBar(TZvCustomItemSelector& s, bool show) {
    if (!show) s.HorzScrollBar().SetPosition(0);
    s.HorzScrollBar().SetVisible(show);
}

}  // namespace

void SizePopupAroundSelector(TZvCustomDropDown& d, TZvCustomItemSelector& s) {
    TDropDownForm* form = d.DropDownForm();
    if (!form) return;
    // An aligned control would take its bounds from its parent; without alignment the bounds set
    // below hold.
    s.SetAlign(alNone);
    int panelWidth = 0, panelHeight = 0;
    s.GetSelectorPanelSize(panelWidth, panelHeight);
    const int border = 2 * d.DropDownBorderWidth, strips = d.StripsHeight();
    // An automatic width holds the panel inside the pop-up's border.
    int width = d.DropDownWidth() >= 1 ? d.DropDownWidth() : panelWidth + border;
    // A set height of 1 or more is used as it is; otherwise the pop-up wraps the panel. With a
    // panel of 120 by 90, a border width of 1 and strips of 20, the automatic size is 122 by 112.
    int height = d.DropDownHeight() >= 1 ? d.DropDownHeight() : panelHeight + border + strips;
    s.SetBounds(s.Left(), s.Top(), width, d.DropDownHeight() >= 1 ? d.DropDownHeight() : panelHeight);
    // The qualified call goes straight to the base. A virtual call would reach the picker's
    // override, which calls this function again without end.
    d.TZvCustomDropDown::UpdateDropDownSize();
    // The bars are decided at the room the docked list really gets. A bar that shows widens (or
    // heightens) the pop-up by its own breadth, so the room for the items stays: no item lies
    // under the vertical bar, and the horizontal bar, which scrolls to the items' right ends, takes
    // no row from them.
    const TPopupBars room = BarsAt(d, panelWidth, panelHeight, width, height);
    // For a panel of 120 by 300 in a pop-up 122 wide with a set height of 112, a border width of 1
    // and strips of 20, the room is 120 by 90. As 300 > 90, a bar 17 wide makes the pop-up 139
    // wide, and 120 still fits across.
    if (panelHeight > room.RoomHeight) width += GetSystemMetrics(SM_CXVSCROLL);
    const bool horz = panelWidth > room.RoomWidth;
    if (horz) height += GetSystemMetrics(SM_CYHSCROLL);
    // Allowed only where it is wanted: a bar left free would stay on after a passing smaller size
    // (both bars then keep each other shown).
    ShowHorzBar(s, horz);
    // Set after the base's sizing, so these bounds, with the bars added, are the ones that stand.
    form->SetBounds(form->Left(), form->Top(), width, height);
}

void FitOpenPopupToSelector(TZvCustomDropDown& d, TZvCustomItemSelector& s) {
    TDropDownForm* form = d.DropDownForm();
    if (!form || !form->Visible()) return;
    int panelWidth = 0, panelHeight = 0;
    s.GetSelectorPanelSize(panelWidth, panelHeight);
    // Starts from the size the form really has, which may differ from the one computed before it
    // opened.
    int width = form->Width(), height = form->Height();
    TPopupBars bars;
    // A bar that covers items which fit the room without it widens (heightens) the pop-up by what
    // the items lack beside it; items that do not fit even without it are reached by the other bar.
    for (bool grew = true; grew;) {
        // A change in one direction can alter the bars of the other, so they are decided again
        // after each growth. The loop ends with a round in which neither size changed.
        grew = false;
        bars = BarsAt(d, panelWidth, panelHeight, width, height);
        // What the items lack beside a vertical bar. With a room of 125, a bar of 17 and a panel
        // of 120 it is 120 - 108 = 12, so the pop-up grows by 12. A lack above 17 means the panel
        // is wider than the room even without the bar, and the horizontal bar serves instead.
        const int lackWidth = panelWidth - (bars.RoomWidth - GetSystemMetrics(SM_CXVSCROLL));
        if (bars.Vert && lackWidth > 0 && lackWidth <= GetSystemMetrics(SM_CXVSCROLL)) {
            width += lackWidth;
            grew = true;
        }
        const int lackHeight = panelHeight - (bars.RoomHeight - GetSystemMetrics(SM_CYHSCROLL));
        if (bars.Horz && lackHeight > 0 && lackHeight <= GetSystemMetrics(SM_CYHSCROLL)) {
            height += lackHeight;
            grew = true;
        }
    }
    ShowHorzBar(s, bars.Horz);  // decided at the final size by the last round
    // With no growth the form is left alone, so it is neither resized nor moved back into the work
    // area.
    if (width == form->Width() && height == form->Height()) return;
    // Grown where it stands; a pop-up the program placed (OnGetDropDownPos) stays there, any
    // other is kept inside the work area as at its opening.
    form->SetBounds(form->Left(), form->Top(), width, height);
    if (!d.OnGetDropDownPos) d.KeepDropDownInWorkArea();
}

void SelectorWheel(TZvCustomItemSelector& selector, bool& internalCall, bool open, bool down) {
    // In an open list the wheel moves only the hot item and the selection stays. In a closed one
    // it changes the selection itself, with the flag raised as for keys.
    if (open) {
        down ? selector.HotNext() : selector.HotPrevious();
        return;
    }
    internalCall = true;
    down ? selector.SelectNext() : selector.SelectPrevious();
    internalCall = false;
}

// ---- items --------------------------------------------------------------------------------------

TSelectorItem::TSelectorItem(TSelectorItems* collection) : FCollection(collection) {}

void TSelectorItem::Changed() {
    // In a selector this handler ends in ArrangeItems, so each changed caption, colour or image
    // index measures and lays out the whole list. Code that fills many items should take OnChange
    // off and arrange once at the end.
    if (FCollection && FCollection->OnChange) FCollection->OnChange();
}

void TSelectorItem::SetCaption(const QString& v) {
    if (v == FCaption) return;
    FCaption = v;
    Changed();
}

void TSelectorItem::SetImageIndex(int v) {
    if (v == FImageIndex) return;
    FImageIndex = v;
    Changed();
}

void TSelectorItem::SetColor(TColor v) {
    if (v == FColor) return;
    FColor = v;
    Changed();
}

int TSelectorItem::Index() const {
    // The position is searched for, not stored, so it stays right after inserts and deletions. An
    // item without a collection gives -1.
    return FCollection ? FCollection->IndexOf(this) : -1;
}

void TSelectorItem::Assign(const TSelectorItem& s) {
    // The three setters each notify when their value differs. The picture, Enabled and Hint are
    // copied silently, and Rect is left to the next layout.
    SetCaption(s.FCaption);
    SetColor(s.FColor);
    SetImageIndex(s.FImageIndex);
    FImage.Assign(&s.FImage);
    Enabled = s.Enabled;
    Hint = s.Hint;
}

TSelectorItem& TSelectorItems::Insert(int index) {
    // An index outside the list is moved to the nearer end: with three items, 9 appends and -1
    // inserts at the front. Nothing is notified here; the new item gets its cell at the next
    // ArrangeItems.
    index = std::clamp(index, 0, Count());
    FItems.insert(FItems.begin() + index, std::make_unique<TSelectorItem>(this));
    return *FItems[static_cast<std::size_t>(index)];
}

void TSelectorItems::Delete(int index) {
    if (index < 0 || index >= Count()) return;
    FItems.erase(FItems.begin() + index);
}

void TSelectorItems::Assign(const TSelectorItems& source) {
    // Copying a list to itself would find it already emptied by the clear below.
    if (&source == this) return;
    FItems.clear();
    for (int i = 0; i < source.Count(); ++i) Add().Assign(source.Items(i));
}

int TSelectorItems::IndexOf(const TSelectorItem* item) const {
    for (int i = 0; i < Count(); ++i)
        if (FItems[static_cast<std::size_t>(i)].get() == item) return i;
    return -1;
}

// ---- the container ------------------------------------------------------------------------------

TZvCustomItemSelector::TZvCustomItemSelector(TComponent* owner) : TScrollingWinControl(owner) {
    // Items and appearance are made before the panel, because laying out the panel reads both.
    FItems = std::make_unique<TSelectorItems>(this);
    FItems->OnChange = [this] { ItemsChanged(); };
    FItemAppearance = std::make_unique<TItemAppearance>();
    AutoScroll = true;
    // The selector scrolls vertically; the thumb moves the panel while it is dragged. The pickers
    // let the horizontal bar show in a pop-up narrower than the items (SizePopupAroundSelector).
    HorzScrollBar().SetVisible(false);
    VertScrollBar().Tracking = true;
    CreateSelectorPanel();
    UpdateSelectorPanel();
}

TZvCustomItemSelector::~TZvCustomItemSelector() {
    // The panel is owned by this control and is freed after this body has run. Both handlers
    // capture this object, so neither may stay connected.
    FItems->OnChange = nullptr;
    if (FPanel) FPanel->OnItemSelect = nullptr;
}

void TZvCustomItemSelector::CreateSelectorPanel() {
    if (FPanel) return;
    FPanel = new TCustomItemSelector(this);
    FPanel->SetParent(this);
    // Passes the panel's selection on with the selector as sender, so owners deal with the
    // selector and not with the panel inside it. OnItemSelect is looked up at each call and may
    // therefore be exchanged at any time.
    FPanel->OnItemSelect = [this](TControl*) {
        if (OnItemSelect) OnItemSelect(this);
    };
}

void TZvCustomItemSelector::ItemsChanged() {
    UpdateSelectorPanel();
}

void TZvCustomItemSelector::UpdateSelectorPanel() {
    if (FPanel) FPanel->ArrangeItems();
}

void TZvCustomItemSelector::SetSelectorType(TSelectorType v) {
    if (v == FSelectorType) return;
    FSelectorType = v;
    UpdateSelectorPanel();
}

void TZvCustomItemSelector::SetColumns(int v) {
    // Counts below 1 are ignored and the previous number of columns stays.
    if (v <= 0 || v == FColumns) return;
    FColumns = v;
    UpdateSelectorPanel();
}

void TZvCustomItemSelector::SetColorBoxWidth(int v) {
    if (v == FColorBoxWidth) return;
    FColorBoxWidth = v;
    UpdateSelectorPanel();
}

void TZvCustomItemSelector::SetColorBoxHeight(int v) {
    if (v == FColorBoxHeight) return;
    FColorBoxHeight = v;
    UpdateSelectorPanel();
}

void TZvCustomItemSelector::SetImages(TImageList* v) {
    if (v == FImages) return;
    FImages = v;
    UpdateSelectorPanel();
}

int TZvCustomItemSelector::ItemHot() const {
    return FPanel ? FPanel->ItemHot() : -1;
}

int TZvCustomItemSelector::ItemIndex() const {
    return FPanel ? FPanel->ItemIndex() : -1;
}

void TZvCustomItemSelector::SetItemIndex(int v) {
    if (!FPanel) return;
    FPanel->SetItemIndex(v);
    // Scrolls to the index the panel holds afterwards, not to v: when v is disabled or out of
    // range the selection stays where it was, and that item is shown.
    ScrollItemInView(FPanel->ItemIndex());
}

// Writes one forwarding method per step. Which names the index to scroll to afterwards: ItemIndex
// for steps that select, ItemHot for those that only highlight.
#define ZV_SELECTOR_STEP(Name, Which)      \
    void TZvCustomItemSelector::Name() {   \
        if (!FPanel) return;               \
        FPanel->Name();                    \
        ScrollItemInView(FPanel->Which()); \
    }
ZV_SELECTOR_STEP(SelectFirst, ItemIndex)
ZV_SELECTOR_STEP(SelectLast, ItemIndex)
ZV_SELECTOR_STEP(SelectNext, ItemIndex)
ZV_SELECTOR_STEP(SelectPrevious, ItemIndex)
ZV_SELECTOR_STEP(HotNext, ItemHot)
ZV_SELECTOR_STEP(HotPrevious, ItemHot)
#undef ZV_SELECTOR_STEP

bool TZvCustomItemSelector::LookupItem(const QString& s) {
    return FPanel ? FPanel->LookupItem(s) : false;
}

void TZvCustomItemSelector::ScrollItemInView(int index) {
    if (!FPanel || index < 0 || index >= FItems->Count()) return;
    TControlScrollBar& bar = VertScrollBar();
    // With no vertical bar showing there is nothing to scroll.
    if (!bar.IsScrollBarVisible()) return;
    TRect r = FItems->Items(index).Rect;
    r.Top -= bar.Margin;
    r.Bottom += bar.Margin;
    // Rect is relative to the panel, whose Top is negative once it is scrolled; the shift gives
    // coordinates of the visible area. At a scroll position of 100, an item from 80 to 100 becomes
    // -20 to 0, and the position goes back to 80 if the margin is 0.
    r = r.Offset(FPanel->Left(), FPanel->Top());
    const int clientHeight = ClientHeight();
    if (r.Top < 0) {
        bar.SetPosition(bar.Position() + r.Top);
    } else if (r.Bottom > clientHeight) {
        // An item taller than the view is cut to the view's height, so the scroll stops with its
        // top at the upper edge instead of running on to its bottom.
        if (r.Height() > clientHeight) r.Bottom = r.Top + clientHeight;
        bar.SetPosition(bar.Position() + r.Bottom - clientHeight);
    }
}

int TZvCustomItemSelector::GetVisibleItemCount() {
    if (!FPanel || FItems->Count() == 0) return 0;
    int h = Height();
    // A showing horizontal bar takes 20 off the height before the rows are counted.
    if (HorzScrollBar().IsScrollBarVisible()) h -= 20;
    // A cell height below 1 (an OnItemSize handler's) counts as 1.
    const int cell = std::max(1, FItems->Items(0).Rect.Height());
    // Only whole rows count: a height of 150 with cells of 22 and three columns gives 6 * 3 = 18
    // items. A view lower than one cell gives 0, and the page keys then do not move.
    return h / cell * FColumns;
}

void TZvCustomItemSelector::GetSelectorPanelSize(int& w, int& h) const {
    if (!FPanel) {
        // The same size ArrangeItems gives a panel without items.
        w = 100;
        h = 50;
        return;
    }
    w = FPanel->Width();
    h = FPanel->Height();
}

void TZvCustomItemSelector::WndProc(TMessage& m) {
    if (m.Msg == WM_GETDLGCODE) {
        // Claims the arrows and the other keys for this control; a dialog would otherwise use them
        // to move the focus or press its default button.
        m.Result = DLGC_WANTARROWS | DLGC_WANTALLKEYS;
        return;
    }
    TScrollingWinControl::WndProc(m);
}

void TZvCustomItemSelector::Resize() {
    TScrollingWinControl::Resize();
    if (OnResize) OnResize(this);
}

// ---- the panel ----------------------------------------------------------------------------------

TCustomItemSelector::TCustomItemSelector(TComponent* owner) : TCustomControl(owner) {
    // The owner must be the selector itself. The other methods use FContainer mostly without a
    // test, which holds because construction fails here for any other owner.
    FContainer = dynamic_cast<TZvCustomItemSelector*>(owner);
    if (!FContainer) throw rtl::Exception("Invalid parent");
    SetParentColor(true);
}

bool TCustomItemSelector::ValidIndex(int i) const {
    return FContainer && i >= 0 && i < FContainer->Items().Count();
}

bool TCustomItemSelector::DisabledItem(int i) const {
    // An invalid index counts as not disabled, so -1 passes this test in SetItemIndex and
    // SetItemHot and can clear the selection or the hot item.
    return ValidIndex(i) && !FContainer->Items().Items(i).Enabled;
}

void TCustomItemSelector::DrawItemNow(int index) {
    // Paints the cell at once instead of waiting for a paint message. A hidden panel, or one
    // without a window handle, is skipped and draws the item in its next Paint.
    if (HandleAllocated() && Showing()) DrawItem(index, Canvas());
}

void TCustomItemSelector::SetItemIndex(int value) {
    // Only -1 and the items' indexes: a value beyond the list has no item to select or report.
    if (value < -1 || value >= FContainer->Items().Count()) return;
    // A disabled item is refused and the selection stays on the earlier one.
    if (DisabledItem(value)) return;
    if (FItemIndex >= 0 && value != FItemIndex) {
        const int old = FItemIndex;
        // The index is cleared before the old cell is invalidated, so a repaint at that moment
        // already draws it as not selected.
        FItemIndex = -1;
        InvalidateItem(old);
    }
    FItemIndex = value;
    // Clearing the selection is not reported to OnItemSelect.
    if (value < 0) return;
    DrawItemNow(value);
    // Reported even when the index is unchanged: a click on the item already selected still
    // reaches the owner, and the image picker closes its pop-up on it.
    if (OnItemSelect) OnItemSelect(this);
}

void TCustomItemSelector::SetItemHot(int index) {
    // A disabled item does not become hot. The present hot item then stays, unless the caller
    // passes -1, as MouseMove does over a disabled item.
    if (index == FItemHot || DisabledItem(index)) return;
    if (FItemHot >= 0) {
        const int old = FItemHot;
        FItemHot = -1;
        InvalidateItem(old);
    }
    FItemHot = index;
    if (index >= 0) DrawItemNow(index);
}

void TCustomItemSelector::SelectFirst() {
    if (const auto i = WalkItemIndex(FItemIndex, FContainer->Items().Count(), TItemWalk::First))
        SetItemIndex(*i);
}

void TCustomItemSelector::SelectLast() {
    if (const auto i = WalkItemIndex(FItemIndex, FContainer->Items().Count(), TItemWalk::Last))
        SetItemIndex(*i);
}

void TCustomItemSelector::SelectNext() {
    // At the last item the walk gives nothing. A disabled neighbour is refused by SetItemIndex and
    // is not stepped over.
    if (const auto i = WalkItemIndex(FItemIndex, FContainer->Items().Count(), TItemWalk::Next))
        SetItemIndex(*i);
}

void TCustomItemSelector::SelectPrevious() {
    if (const auto i = WalkItemIndex(FItemIndex, FContainer->Items().Count(), TItemWalk::Previous))
        SetItemIndex(*i);
}

void TCustomItemSelector::HotNext() {
    const int n = FContainer->Items().Count();
    if (n == 0) return;
    // With no hot item the step begins at the first one, whatever is selected; at the last item it
    // stops and does not wrap.
    if (FItemHot < 0)
        SetItemHot(0);
    else if (FItemHot + 1 < n)
        SetItemHot(FItemHot + 1);
}

void TCustomItemSelector::HotPrevious() {
    if (FContainer->Items().Count() == 0) return;
    if (FItemHot < 0)
        SetItemHot(0);
    else if (FItemHot - 1 >= 0)
        SetItemHot(FItemHot - 1);
}

bool TCustomItemSelector::LookupItem(const QString& s) {
    TSelectorItems& items = FContainer->Items();
    if (items.Count() == 0 || s.isEmpty()) return false;
    auto matches = [&](int i) {
        // Markup and outer spaces are removed, so a bold caption is found by its plain letters.
        // The search text must already be folded, as TypeAheadText does, because only the caption
        // is folded here.
        return CaseFoldText(HTMLToPlainText(items.Items(i).Caption()).trimmed(), false).startsWith(s);
    };
    // The search runs from the selected item to the end, leaving that item out, so typing a letter
    // moves on to the next match. With Blue, Red and Bronze and Blue selected, "b" finds Bronze.
    const int start = std::max(0, FItemIndex);
    for (int i = start; i < items.Count(); ++i) {
        if (matches(i) && i != FItemIndex) {
            SetItemIndex(i);
            return true;
        }
    }
    // Then it goes round from the top: with Bronze selected, "b" finds Blue. This pass does not
    // leave out the selected item, so a sole match is selected again and reported as found.
    if (start > 0) {
        for (int i = 0; i < items.Count(); ++i) {
            if (matches(i)) {
                SetItemIndex(i);
                return true;
            }
        }
    }
    return false;
}

TRect TCustomItemSelector::GetItemRect(int index) const {
    if (!ValidIndex(index)) return {-1, -1, -1, -1};
    return FContainer->Items().Items(index).Rect;
}

int TCustomItemSelector::ItemAtPos(int x, int y) const {
    const TSelectorItems& items = FContainer->Items();
    // The point is in the panel's own coordinates, as the cells are, so scrolling needs no
    // correction. The margin around the cells gives -1.
    for (int i = 0; i < items.Count(); ++i)
        if (items.Items(i).Rect.Contains({x, y})) return i;
    return -1;
}

void TCustomItemSelector::InvalidateItem(int index) {
    if (!ValidIndex(index)) return;
    const TRect r = FContainer->Items().Items(index).Rect;
    InvalidateRect(&r, true);
}

void TCustomItemSelector::GetItemsRect(TRect& rect) const {
    rect = ClientRect();
    rect = {rect.Left + OffSetX, rect.Top + OffSetY, rect.Right - OffSetX, rect.Bottom - OffSetY};
}

namespace {

// The extent of a mini-HTML text laid out in a 1000 by 500 rectangle, nothing drawn.
TSize MeasureHTML(TCanvas& canvas, const QString& text, TImageList* images) {
    // An empty caption measures zero, which lets GetItemSize leave out both the caption and its
    // gap.
    if (text.isEmpty()) return {0, 0};
    THTMLRenderParams p;
    p.Rect = {0, 0, 1000, 500};
    p.Images = images;
    p.CheckHeight = true;
    p.URLColor = 0xFF0000;
    p.ShadowColor = 0x808080;
    RenderHTMLText(canvas, text, p);
    return {p.XSize, p.YSize};
}

bool HasPicture(const TSelectorItem& item) {
    return item.Image().Graphic() && !item.Image().Graphic()->Empty();
}

}  // namespace

void TCustomItemSelector::GetItemSize(TSize& size) {
    TZvCustomItemSelector& c = *FContainer;
    // The handler's size replaces the whole calculation. One size serves every cell, with or
    // without a handler.
    if (c.OnItemSize) {
        c.OnItemSize(this, size);
        return;
    }
    int cw = 0, ch = 0;
    if (c.SelectorType() == stColor) {
        cw = c.ColorBoxWidth();
        ch = c.ColorBoxHeight();
    } else {
        // Widest and tallest are taken separately: an own picture of 32 by 16 and a list image of
        // 16 by 24 give a content of 32 by 24. An item's own picture goes before its list image,
        // the order DrawItem follows too.
        for (int i = 0; i < c.Items().Count(); ++i) {
            const TSelectorItem& item = c.Items().Items(i);
            if (HasPicture(item)) {
                cw = std::max(cw, item.Image().Width());
                ch = std::max(ch, item.Image().Height());
            } else if (item.ImageIndex() >= 0 && c.Images()) {
                cw = std::max(cw, c.Images()->Width());
                ch = std::max(ch, c.Images()->Height());
            }
        }
    }
    // Measured on a separate canvas with the appearance's font, so the panel's own canvas is not
    // needed for the layout.
    TMeasuringCanvas measure;
    measure.Font.Assign(c.ItemAppearance().Font);
    int tw = 0, th = 0;
    for (int i = 0; i < c.Items().Count(); ++i) {
        const TSize s = MeasureHTML(measure, c.Items().Items(i).Caption(), c.Images());
        tw = std::max(tw, s.cx);
        th = std::max(th, s.cy);
    }
    if (tw > 0) tw += 4;
    switch (c.ItemLayout()) {
        case ilCaptionLeft:
        case ilCaptionRight:
            // Side by side the widths add up and the gap counts only when both parts exist. With
            // an ItemOffSetX of 4, a CaptionGap of 2, content of 32 and a caption of 60 + 4, the
            // cell is 8 + 32 + 2 + 64 = 106 wide.
            size.cx = 2 * ItemOffSetX + (cw > 0 ? cw : 0) + (cw > 0 && tw > 0 ? CaptionGap : 0) + tw;
            size.cy = std::max(th, ch) + 2 * ItemOffSetY;
            break;
        case ilCaptionTop:
        case ilCaptionBottom:
            // One above the other the roles change: the wider part sets the width, and the heights
            // add up with the gap between them.
            size.cx = std::max(tw, cw) + 2 * ItemOffSetX;
            size.cy = 2 * ItemOffSetY + (ch > 0 ? ch : 0) + (ch > 0 && th >= 1 ? CaptionGap : 0) +
                      (th >= 1 ? th : 0);
            break;
    }
}

void TCustomItemSelector::ArrangeItems() {
    TSelectorItems& items = FContainer->Items();
    if (items.Count() == 0) {
        // An empty list has no cell to measure, so the panel gets a fixed size.
        SetBounds(Left(), Top(), 100, 50);
        return;
    }
    // The cells are about to move, so the old hot item need not lie under the mouse any more.
    FItemHot = -1;
    TSize s;
    GetItemSize(s);
    TRect area;
    GetItemsRect(area);
    const int x0 = area.Left, y0 = area.Top;
    int x = x0, y = y0, column = 0, widest = x0;
    for (int i = 0; i < items.Count(); ++i) {
        // Cells are set row by row without gaps. Five cells of 50 by 20 in two columns, with both
        // offsets 2, start at (2, 2), (52, 2), (2, 22), (52, 22) and (2, 42).
        items.Items(i).Rect = {x, y, x + s.cx, y + s.cy};
        // Stops before stepping past the last cell; a full last row would otherwise open an empty
        // row and make the panel one cell too high.
        if (i == items.Count() - 1) break;
        if (++column < FContainer->Columns()) {
            x += s.cx;
        } else {
            widest = std::max(widest, x);
            y += s.cy;
            x = x0;
            column = 0;
        }
    }
    widest = std::max(widest, x);
    // The panel takes the widest row and repeats the left and top margins at the right and bottom.
    // In the five-cell example, widest is 52 and y is 42, so it becomes 52 + 50 + 2 = 104 by 42 +
    // 20 + 2 = 64.
    SetBounds(Left(), Top(), widest + s.cx + x0, y + s.cy + y0);
    Invalidate();
}

void TCustomItemSelector::Paint() {
    TCustomControl::Paint();
    for (int i = 0; i < FContainer->Items().Count(); ++i) DrawItem(i, Canvas());
}

void TCustomItemSelector::DrawItem(int index, TCanvas& canvas) {
    if (!ValidIndex(index)) return;
    TZvCustomItemSelector& c = *FContainer;
    TSelectorItem& item = c.Items().Items(index);
    const TItemAppearance& a = c.ItemAppearance();
    const TRect cell = item.Rect;
    // Both states come from the panel's indexes. They must be set before this is called, as
    // SetItemIndex and SetItemHot do before they draw the cell.
    const bool selected = index == FItemIndex, hot = index == FItemHot;
    const TColor panelColor = Color();

    // 1. Background: the selected colours win over the hot ones.
    if (selected || hot) {
        TColor from = selected ? a.ColorSelected : a.ColorHot;
        TColor to = selected ? a.ColorSelectedTo : a.ColorHotTo;
        TColor mirror = selected ? a.ColorMirrorSelected : a.ColorMirrorHot;
        TColor mirrorTo = selected ? a.ColorMirrorSelectedTo : a.ColorMirrorHotTo;
        TColor border = a.BorderColor, top = a.BorderColorTop, bottom = a.BorderColorBottom,
               edge = a.EdgeColor;
        const TColor overrideBorder = selected ? a.BorderColorSelected : a.BorderColorHot;
        // A border override replaces the whole frame: the inner colours are dropped, and with top
        // at clNone the plain rectangle below is chosen.
        if (overrideBorder != clNone) {
            border = overrideBorder;
            top = bottom = edge = clNone;
        }
        if (top == clNone)
            DrawFilledRect(&canvas, cell, from, to, border, 1, gdVertical);
        else
            DrawRoundedSelectionRect(canvas, from, to, mirror, mirrorTo, top, bottom, border, edge,
                                     panelColor, cell, 0);
    } else {
        // Fills the cell with the panel's colour, so no selected or hot background is left under
        // an item drawn again.
        canvas.Brush.SetStyle(bsSolid);
        canvas.Brush.SetColor(panelColor);
        canvas.FillRect(cell);
    }

    // 2. The owner's painter.
    if (c.OnDrawItem) {
        // The handler gets a cell with its background already painted and draws the rest; picture
        // and caption are not added afterwards.
        c.OnDrawItem(this, canvas, cell, index);
        return;
    }

    // 3. The content size of this item.
    enum { kNone, kBox, kPicture, kListImage } kind = kNone;
    int cw = 0, ch = 0;
    // The same order of choice as in GetItemSize, but with this item's own size. The cell fits the
    // largest content, so a smaller one is placed inside it further down.
    if (c.SelectorType() == stColor) {
        kind = kBox;
        cw = c.ColorBoxWidth();
        ch = c.ColorBoxHeight();
    } else if (HasPicture(item)) {
        kind = kPicture;
        cw = item.Image().Width();
        ch = item.Image().Height();
    } else if (c.Images() && item.ImageIndex() >= 0) {
        kind = kListImage;
        cw = c.Images()->Width();
        ch = c.Images()->Height();
    }

    // 4. Content and caption rectangles, the caption's font.
    TRect content = {cell.Left + ItemOffSetX, cell.Top + ItemOffSetY, cell.Right - ItemOffSetX,
                     cell.Bottom - ItemOffSetY};
    TRect caption = content;
    canvas.Font.Assign(a.Font);
    // Selected goes before hot here too; an item in neither state keeps the colour of the
    // appearance's font.
    if (selected)
        canvas.Font.SetColor(a.ColorSelectedText);
    else if (hot)
        canvas.Font.SetColor(a.ColorHotText);
    // A clear brush lets the background show through behind the caption. The colour box needs a
    // solid one, so drawContent switches and sets it back.
    canvas.Brush.SetStyle(bsClear);

    auto drawContent = [&](int x, int y) {
        switch (kind) {
            case kBox:
                canvas.Brush.SetStyle(bsSolid);
                canvas.Pen.SetColor(clBlack);
                canvas.Pen.SetWidth(1);
                canvas.Pen.SetStyle(psSolid);
                canvas.Brush.SetColor(item.Color());
                canvas.Rectangle(x, y, x + cw, y + ch);
                canvas.Brush.SetStyle(bsClear);
                break;
            case kPicture: item.Image().Graphic()->Draw(canvas, {x, y, x + cw, y + ch}); break;
            case kListImage: c.Images()->Draw(canvas, x, y, item.ImageIndex(), item.Enabled); break;
            case kNone: break;
        }
    };
    const QString text = item.Caption();
    auto centreCaption = [&](TRect& r) {
        const TSize s = MeasureHTML(canvas, text, c.Images());
        // Moves the caption down to the middle: a text 14 high in a rectangle of 30 starts 8
        // lower. A text as high as the rectangle or higher keeps its top.
        if (s.cy < r.Height()) r.Top += (r.Height() - s.cy) / 2;
    };

    switch (c.ItemLayout()) {
        case ilCaptionLeft: {
            if (!text.isEmpty()) {
                // Room for the content is kept at the right. The content then follows the text as
                // drawn: a caption at 4 that is 40 wide, with a gap of 2, puts it at 46. Without a
                // caption it starts at the cell's left inset.
                caption.Right -= cw;
                centreCaption(caption);
                const TSize s = DrawHTMLText(canvas, text, caption, c.Images());
                content.Left = caption.Left + s.cx + CaptionGap;
            }
            // A colour box stays at the top of the cell, while pictures are centred in the height.
            if (kind == kBox)
                drawContent(content.Left, content.Top);
            else
                drawContent(content.Left, content.Top + (content.Height() - ch) / 2);
            break;
        }
        case ilCaptionRight: {
            // An item without content leaves the caption its full rectangle, starting at the left
            // inset without a gap.
            if (kind == kBox) {
                drawContent(content.Left, content.Top);
                caption.Left = content.Left + cw + CaptionGap;
            } else if (kind != kNone) {
                drawContent(content.Left, content.Top + (content.Height() - ch) / 2);
                caption.Left = content.Left + cw + CaptionGap;
            }
            if (!text.isEmpty()) {
                centreCaption(caption);
                DrawHTMLText(canvas, text, caption, c.Images());
            }
            break;
        }
        case ilCaptionTop: {
            if (!text.isEmpty()) {
                // The content's height is kept free below the caption, and the content then
                // follows directly under the text drawn. With no caption it is centred in the
                // height instead.
                caption.Bottom -= ch;
                const TSize s = DrawHTMLText(canvas, text, caption, c.Images());
                content.Top = caption.Top + s.cy + CaptionGap;
            } else {
                content.Top += (content.Height() - ch) / 2;
            }
            drawContent(content.Left + (content.Width() - cw) / 2, content.Top);
            break;
        }
        case ilCaptionBottom: {
            // The content stays at the top when a caption follows it and is centred in the height
            // when it stands alone.
            if (text.isEmpty()) content.Top += (content.Height() - ch) / 2;
            drawContent(content.Left + (content.Width() - cw) / 2, content.Top);
            caption.Top = content.Top + ch + CaptionGap;
            if (!text.isEmpty()) DrawHTMLText(canvas, text, caption, c.Images());
            break;
        }
    }
    // The brush was made clear for the caption and is left solid for whatever is drawn next on
    // this canvas.
    canvas.Brush.SetStyle(bsSolid);
}

void TCustomItemSelector::MouseMove(TShiftState shift, int x, int y) {
    TCustomControl::MouseMove(shift, x, y);
    const int i = ItemAtPos(x, y);
    if (i >= 0) {
        // Moves within the hot item change nothing, so its hint is not cancelled at each movement
        // of the mouse.
        if (i != FItemHot) {
            // Over a disabled item the highlight goes off, but the item's hint is still set.
            SetItemHot(DisabledItem(i) ? -1 : i);
            SetHint(FContainer->Items().Items(i).Hint);
            CancelHint();
        }
    } else if (FItemHot >= 0) {
        SetItemHot(-1);
    }
}

void TCustomItemSelector::CMMouseLeave(TMessage& m) {
    TCustomControl::CMMouseLeave(m);
    // No further MouseMove comes once the mouse has left, so the highlight is taken off here.
    SetItemHot(-1);
}

void TCustomItemSelector::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TCustomControl::MouseDown(button, shift, x, y);
    const int i = ItemAtPos(x, y);
    // A press beside the cells gives -1, which SetItemIndex would accept and clear the selection
    // with; the index test keeps it.
    if (ValidIndex(i) && !DisabledItem(i)) SetItemIndex(i);
}

}  // namespace grid
