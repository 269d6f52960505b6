// The multi-column drop-down: columns and items, the edit's completion from the lookup column, its
// keys, and the pop-up's list with its type-ahead and proportional column widths.
#include "grid/dropdowns/multi_column_drop_down.h"

#include "platform/ui/application.h"
#include "platform/ui/screen.h"

#include <cmath>

namespace grid::ZazAdazeZidovoDodaZuda {

using namespace ui;

namespace {
// Page Up and Page Down move by this many items and stop at the ends: with 12 items, Page Down
// from index 4 gives min(14, 11) = 11, and Page Up from 4 gives max(-6, 0) = 0.
constexpr int kPageStep = 10;
// Completion copies at most this many characters of an entry after the typed part.
constexpr int kMaxCompletion = 255;
}  // namespace

// ---- columns and items --------------------------------------------------------------------------

void TDropDownColumn::Assign(const TDropDownColumn& s) {
    Wordwrap = s.Wordwrap;
    Width = s.Width;
    AutoSize = s.AutoSize;
    Header = s.Header;
    Alignment = s.Alignment;
    Color = s.Color;
    ColumnType = s.ColumnType;
    FFont.Assign(s.FFont);
    Ellipsis = s.Ellipsis;
}

// The texts are copied as a whole list, so an item may hold fewer entries than there are columns;
// readers must allow for a missing column, as ItemText does.
void TDropDownItem::Assign(const TDropDownItem& s) {
    ImageIndex = s.ImageIndex;
    Text = s.Text;
    Tag = s.Tag;
}

// A column out of range, -1 included, yields an empty text, so callers can pass FLookupColumn
// without checking it first.
QString ItemText(const TDropDownItem& item, int column) {
    return column >= 0 && column < item.Text.size() ? item.Text.at(column) : QString();
}

// Compares exactly, case included, and the first of several equal entries wins. Unlike a
// comparison through ItemText, an item with no entry at the column is skipped even when the value
// sought is empty.
int TDropDownItems::IndexInColumn(int column, const QString& value) const {
    for (int i = 0; i < Count(); ++i)
        if (column >= 0 && column < Items(i).Text.size() && Items(i).Text.at(column) == value) return i;
    return -1;
}

// ---- construction -------------------------------------------------------------------------------

TZazAdazeZidovoDodaZuda::TZazAdazeZidovoDodaZuda(TComponent* owner)
    : TZvCustomDropDown(owner), FItems(this), FColumns(this) {}

// The list is owned by this component and outlives this destructor's body, so its back link and
// handlers are cut here; otherwise a late event would run code on a partly destroyed object.
TZazAdazeZidovoDodaZuda::~TZazAdazeZidovoDodaZuda() {
    if (FZvColGrid) {
        FZvColGrid->DuvAdevAvoz = nullptr;
        FZvColGrid->OnSelectCell = nullptr;
        FZvColGrid->OnSelect = nullptr;
    }
}

void TZazAdazeZidovoDodaZuda::AfterConstruction() {
    TZvCustomDropDown::AfterConstruction();
    // The base applies its first look through our style writer; the list's own defaults win.
    HeaderColorTo = 0x808080;
    HeaderColor = 0xFFFFFF;
    SelectionTextColor = 0x000000;
    LineColor = 0xC0C0C0;
    DropDownColor = 0xFFFFFF;
    SetDropDownHeight(200);
    SetAutoSelect(true);
    // This also sets LineColor and FixedLineColor, so after construction they hold the
    // scOffice2007 values.
    SetSelectionColorStyle(scOffice2007);
}

// ---- items, the lookup list and the value -------------------------------------------------------

void TZazAdazeZidovoDodaZuda::SetItemIndex(int v) {
    // An index past the end changes nothing, while any negative one means no selection and empties
    // the text. With 3 items, 3 is ignored and -5 is stored as -1.
    if (v >= FItems.Count()) return;
    FItemIndex = std::max(v, -1);
    // Change returns before its completion step while this flag is set, so a text written from an
    // item is not taken for typing and completed again.
    FCompleting = true;
    SetText(FItemIndex >= 0 ? ItemText(FItems.Items(FItemIndex), FLookupColumn) : QString());
    FCompleting = false;
}

void TZazAdazeZidovoDodaZuda::SetLookupColumn(int v) {
    FLookupColumn = v;
    // Cleared here because UpdateLookupList returns early for a negative column or an empty item
    // list, which would leave the old column's entries in use.
    FLookupItems.clear();
    UpdateLookupList();
}

// Takes a copy of the lookup column in which entry i belongs to item i. Items without an entry
// there add an empty text to keep the two lists aligned, since Change and KeyDown use a position
// in this copy as an item index.
void TZazAdazeZidovoDodaZuda::UpdateLookupList() {
    if (FLookupColumn < 0 || FItems.Count() == 0) return;
    FLookupItems.clear();
    for (int i = 0; i < FItems.Count(); ++i) FLookupItems.append(ItemText(FItems.Items(i), FLookupColumn));
}

// Ignores case whatever MatchCase and CaseSensitive say, and searches the copied lookup entries,
// not the items. The first match wins.
int TZazAdazeZidovoDodaZuda::LookupIndexOf(const QString& text) const {
    for (int i = 0; i < FLookupItems.size(); ++i)
        if (FLookupItems.at(i).compare(text, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

// Compares exactly, case included, against the items themselves, so the result can differ from
// LookupIndexOf for the same text.
int TZazAdazeZidovoDodaZuda::GetItemIndex(const QString& value) const {
    // An item without an entry at the lookup column counts as an empty text.
    for (int i = 0; i < FItems.Count(); ++i)
        if (ItemText(FItems.Items(i), FLookupColumn) == value) return i;
    return -1;
}

void TZazAdazeZidovoDodaZuda::Loaded() {
    TZvCustomDropDown::Loaded();
    // Only after loading are both the items and the lookup column sure to be in place, so the copy
    // is built here.
    UpdateLookupList();
}

void TZazAdazeZidovoDodaZuda::Assign(const TComponent* source) {
    TZvCustomDropDown::Assign(source);
    const auto* s = dynamic_cast<const TZazAdazeZidovoDodaZuda*>(source);
    // A source of another class has given what it can through the base; the fields below exist
    // only in this class.
    if (!s) return;
    CaseSensitive = s->CaseSensitive;
    DropDownAutoWidth = s->DropDownAutoWidth;
    DropDownRowHeight = s->DropDownRowHeight;
    LineColor = s->LineColor;
    FixedLineColor = s->FixedLineColor;
    ColumnSizing = s->ColumnSizing;
    ColumnSizeWithDropDown = s->ColumnSizeWithDropDown;
    FColumns.Assign(s->FColumns);
    HeaderColor = s->HeaderColor;
    HeaderColorTo = s->HeaderColorTo;
    HeaderHeight = s->HeaderHeight;
    FHeaderFont.Assign(s->FHeaderFont);
    SetLookupColumn(s->FLookupColumn);
    SelectionTextColor = s->SelectionTextColor;
    FItems.Assign(s->FItems);
    // Stored directly and not through SetItemIndex, so this step writes no text.
    FItemIndex = s->FItemIndex;
}

// ---- item navigation ----------------------------------------------------------------------------

void TZazAdazeZidovoDodaZuda::SelectFirst() {
    if (FItems.Count() > 0) SetItemIndex(0);
}

void TZazAdazeZidovoDodaZuda::SelectLast() {
    if (FItems.Count() > 0) SetItemIndex(FItems.Count() - 1);
}

// With nothing selected it goes to the first item; on the last item it stays there without
// wrapping.
void TZazAdazeZidovoDodaZuda::SelectNext() {
    if (FItems.Count() == 0) return;
    if (FItemIndex == -1)
        SetItemIndex(0);
    else if (FItemIndex + 1 < FItems.Count())
        SetItemIndex(FItemIndex + 1);
}

// With nothing selected this also goes to the first item, not the last; on the first item it
// stays.
void TZazAdazeZidovoDodaZuda::SelectPrevious() {
    if (FItems.Count() == 0) return;
    if (FItemIndex == -1)
        SetItemIndex(0);
    else if (FItemIndex - 1 >= 0)
        SetItemIndex(FItemIndex - 1);
}

void TZazAdazeZidovoDodaZuda::SelectPageDown() {
    if (FItems.Count() == 0) return;
    // No selection is handled apart: the plain sum would turn -1 into index 9, skipping the first
    // nine items.
    SetItemIndex(FItemIndex == -1 ? 0 : std::min(FItemIndex + kPageStep, FItems.Count() - 1));
}

void TZazAdazeZidovoDodaZuda::SelectPageUp() {
    if (FItems.Count() == 0) return;
    SetItemIndex(FItemIndex == -1 ? 0 : std::max(FItemIndex - kPageStep, 0));
}

void TZazAdazeZidovoDodaZuda::SelectNextValue() {
    TZvCustomDropDown::SelectNextValue();
    SelectNext();
}

void TZazAdazeZidovoDodaZuda::SelectPreviousValue() {
    TZvCustomDropDown::SelectPreviousValue();
    SelectPrevious();
}

// ---- styles -------------------------------------------------------------------------------------

void TZazAdazeZidovoDodaZuda::SetSelectionColorStyle(TSelectionColorStyle value) {
    switch (value) {
        case scOffice2007:
            LineColor = 0xF1EDEB;
            FixedLineColor = 0xD1BBA4;
            break;
        case scWindowsVista:
        case scWindows7:
            LineColor = 0xECECF0;
            FixedLineColor = 0xD4D2D1;
            break;
        // A custom style keeps the line colours already set; only the base is told of the new
        // style.
        case scCustom: break;
    }
    TZvCustomDropDown::SetSelectionColorStyle(value);
}

void TZazAdazeZidovoDodaZuda::SetComponentStyle(TRUVIduze style) {
    TZvCustomDropDown::SetComponentStyle(style);
    constexpr TColor keep = clNone - 1;  // "unchanged" in the table below
    constexpr TColor hiliteFace = clHighlight, hiliteText = clHighlightText, buttonFace = clBtnFace;
    struct TRow {
        TRUVIduze Style;
        TColor From, To, Font;
        TSelectionColorStyle Selection;
        TColor Line, Fixed;
        TColor Selected, SelectedText;  // Selected: SelectionColor and SelectionColorTo (keep: as set)
    };
    // One row for each style handled here; a style without a row leaves the header, line and
    // selection settings below untouched.
    static constexpr TRow kRows[] = {
        {tsOffice2003Blue, 0xD68759, 0x933803, 0xFFFFFF, scOffice2007, 0x962D00, 0x962D00, keep, 0},
        {tsOffice2003Silver, 0xBDA4A5, 0x957475, keep, scOffice2007, 0x947C7C, 0x947C7C, keep, 0},
        {tsOffice2003Olive, 0x82C0AF, 0x447A63, keep, scOffice2007, 0x588060, 0x588060, keep, 0},
        {tsOffice2003Classic, 0x808080, 0x808080, keep, scOffice2007, 0x808080, 0x808080, keep, 0},
        {tsOffice2007Luna, 0xFFEFE3, 0xFFD2AF, 0x723708, scOffice2007, 0xFFD2AF, 0xFFD2AF, keep, 0},
        {tsOffice2007Obsidian, 0xF2F1F0, 0xC9C2BD, 0x433C37, scOffice2007, 0x5C534C, 0x5C534C, keep, 0},
        {tsWindowsXP, buttonFace, buttonFace, 0, scCustom, 0xC0C0C0, 0, hiliteFace, hiliteText},
        {tsWhidbey, 0xEBEEEF, 0x7E9898, 0xFFFFFF, scOffice2007, 0x962D00, 0x962D00, keep, 0},
        {tsOffice2007Silver, 0xF8F7F6, 0xE8E0DB, 0x8B4215, scOffice2007, 0x74706F, 0x74706F, keep, 0},
        {tsWindowsVista, 0xFFFDF9, 0xFFFAF0, 0, scWindowsVista, 0xFCF2DA, 0xFCF2DA, keep, 0},
        {tsWindows7, 0xFDFBFA, 0xFDF3EB, 0, scWindows7, 0xFBD6B8, 0xFBD6B8, keep, 0},
        {tsTerminal, buttonFace, buttonFace, 0, scCustom, 0x808080, 0x808080, hiliteFace, hiliteText},
        {tsOffice2010Blue, 0xEDDBCD, clNone, 0x5B391E, scCustom, 0xEEDDCF, 0xEEDDCF, 0x6CD0FF, 0},
        {tsOffice2010Silver, 0xEDE9E5, clNone, 0x5B391E, scCustom, 0xEEDDCF, 0xEEDDCF, 0x6CD0FF, 0},
        {tsOffice2010Black, 0x828282, clNone, 0xD7D7D6, scCustom, 0xEEDDCF, 0xEEDDCF, 0x6CD0FF, 0},
    };
    for (const TRow& r : kRows) {
        if (r.Style != style) continue;
        HeaderColor = r.From;
        HeaderColorTo = r.To;
        if (r.Font != keep) FHeaderFont.SetColor(r.Font);
        // Must come before the line colours, because for the non-custom styles it writes its own.
        // For tsOffice2003Blue, LineColor becomes 0xF1EDEB here and then 0x962D00 from the table.
        SetSelectionColorStyle(r.Selection);
        LineColor = r.Line;
        FixedLineColor = r.Fixed;
        if (r.Selected != keep) SelectionColor = SelectionColorTo = r.Selected;
        SelectionTextColor = r.SelectedText;
    }
}

// ---- the pop-up ---------------------------------------------------------------------------------

int TZazAdazeZidovoDodaZuda::ListFixedRows() const {
    // Until the list is created, one header row is assumed.
    return FZvColGrid ? FZvColGrid->FixedRows() : 1;
}

void TZazAdazeZidovoDodaZuda::CreateDropDownForm() {
    TZvCustomDropDown::CreateDropDownForm();
    // The method can run again for an existing pop-up; the list is created once and kept between
    // openings.
    if (!FDropDownForm || FZvColGrid) return;
    FZvColGrid = new TZvColGrid(this);
    // Notification sets FZvColGrid to null when the list is freed, which the null checks
    // throughout this class rely on.
    FZvColGrid->FreeNotification(this);
    FZvColGrid->SetParent(FDropDownForm);
    FZvColGrid->DuvAdevAvoz = this;
    FZvColGrid->SetBounds(0, 0, FZvColGrid->Width(), 180);
    FZvColGrid->SetColor(DropDownColor);
    // Docked from the start, so the first opening keeps the pop-up's own width.
    SetControl(FZvColGrid);
}

void TZazAdazeZidovoDodaZuda::BeforeDropDown() {
    TZvCustomDropDown::BeforeDropDown();
    if (FDropDownForm) FDropDownForm->CancelOnDeActivate = false;
    // Loading the rows and moving the highlight can raise OnSelectCell; while this is set
    // GridSelectCell ignores it, so opening the list does not change the item or the text.
    // DoShowDropDown clears it once its own row changes are done.
    FShowing = true;
    if (FZvColGrid) {
        TZvColGrid& g = *FZvColGrid;
        g.LoadFromDropDown(this);
        g.SetOptions(g.Options() | goThumbTracking);
        g.SetColor(DropDownColor);
        g.OnSelectCell = [this](TControl*, int, int row, bool&) { GridSelectCell(row); };
        g.OnSelect = [this](TControl*) { GridSelect(); };
        // A list without items has no data row to put the highlight on.
        const int row = std::max(FItemIndex + g.FixedRows(), g.FixedRows());
        // Grid rows count the fixed rows, so with one header row item 3 is row 4. With no
        // selection the row is max(0, 1) = 1: the first item is highlighted while FItemIndex stays
        // -1.
        if (FItems.Count() > 0 && row < g.RowCount()) g.SetRow(row);
    }
    // DoHideDropDown goes back to this item when the list is cancelled, since moving through the
    // list changes FItemIndex at once.
    FOldItemIndex = FItemIndex;
}

void TZazAdazeZidovoDodaZuda::PlaceDropDownControl() {
    SetControl(FZvColGrid);
    TZvCustomDropDown::PlaceDropDownControl();
}

void TZazAdazeZidovoDodaZuda::UpdateDropDownSize() {
    TZvCustomDropDown::UpdateDropDownSize();
    if (!DropDownAutoWidth || !FDropDownForm || !FZvColGrid) return;
    // While docked the list takes its width from the form. It is undocked so that the form can
    // take its width from the list, then docked again: a list 240 wide with borders of 1 gives a
    // form 242 wide.
    FZvColGrid->SetAlign(alNone);
    FZvColGrid->SetWidth(FZvColGrid->TotalWidth());
    FDropDownForm->SetWidth(FZvColGrid->Width() + 2 * DropDownBorderWidth);
    FZvColGrid->SetAlign(alClient);
}

void TZazAdazeZidovoDodaZuda::AdjustDropDownHeight(int& height) {
    FitWholeRows(height, HeaderHeight, DropDownRowHeight, 2);
}

void TZazAdazeZidovoDodaZuda::DoShowDropDown() {
    if (!Enabled() || ReadOnly()) return;
    TZvCustomDropDown::DoShowDropDown();
    // The base may have left the pop-up closed, so its state is checked before the list is sized
    // and focused.
    if (DroppedDown() && FZvColGrid) {
        TZvColGrid& g = *FZvColGrid;
        SizeColumnsToPopup();
        if (g.RowCount() > 1) {
            const int row = std::max(FItemIndex, 0) + g.FixedRows();
            if (row < g.RowCount()) {
                g.SetRow(row);
                const TRect r = g.CellRect(0, row);
                // An all-zero rectangle is taken to mean that the row is out of view. The list
                // then scrolls so that the row comes last in view: row 20 with 8 visible rows
                // gives top row 13.
                if (r.Left == 0 && r.Top == 0 && r.Right == 0 && r.Bottom == 0)
                    g.SetTopRow(row - g.VisibleRowCount() + 1);
            }
        }
        if (g.CanFocus()) g.SetFocus();
    }
    // From here on, a row change made in the list selects its item.
    FShowing = false;
}

void TZazAdazeZidovoDodaZuda::DoHideDropDown(bool canceled) {
    // With no pop-up showing there is no list choice to take over or undo, so the selected item is
    // left alone.
    if (!FDropDownForm || !FDropDownForm->Visible()) {
        TZvCustomDropDown::DoHideDropDown(canceled);
        return;
    }
    TZvCustomDropDown::DoHideDropDown(canceled);
    // Opened on item 2 and moved to item 5, a cancel selects 2 again and rewrites its text. A
    // normal close takes the highlighted row only if the list reports a confirmed selection.
    if (canceled && FItemIndex != FOldItemIndex)
        SetItemIndex(FOldItemIndex);
    else if (!canceled && FZvColGrid && FZvColGrid->ConfirmSelection())
        SetItemIndex(FZvColGrid->Row() - FZvColGrid->FixedRows());
    // Start and current item now agree, so a later cancel has no old choice to go back to.
    FOldItemIndex = FItemIndex;
}

void TZazAdazeZidovoDodaZuda::DropDownFormSizing() {
    TZvCustomDropDown::DropDownFormSizing();
    SizeColumnsToPopup();
}

void TZazAdazeZidovoDodaZuda::SizeColumnsToPopup() {
    if (!ColumnSizeWithDropDown || !FZvColGrid || !FDropDownForm) return;
    TZvColGrid& g = *FZvColGrid;
    g.SetScrollBars(ssVertical);
    if (FColumns.Count() == 0) return;
    std::vector<int> widths;
    // The defined widths are the basis, not the grid's current ones, so repeated resizing does not
    // pile up rounding errors.
    for (int k = 0; k < FColumns.Count(); ++k) widths.push_back(FColumns.Items(k).Width);
    int w = FDropDownForm->Width();
    // When the rows do not all fit, the vertical scroll bar takes part of the width; without this
    // the last column would run under it.
    if (g.VisibleRowCount() + g.FixedRows() < g.RowCount()) w -= GetSystemMetrics(SM_CXVSCROLL);
    const std::vector<int> scaled = ProportionalWidths(widths, w);
    // Grid columns without a definition keep their widths.
    for (int k = 0; k < g.ColCount() && k < static_cast<int>(scaled.size()); ++k)
        g.SetColWidths(k, scaled[k]);
}

void TZazAdazeZidovoDodaZuda::GridSelectCell(int row) {
    // A row change selects an item only when the user moves through the list. Wheel movement, the
    // opening itself and type-ahead are left out; TypeAhead has already set the item and the text.
    if (FZvColGrid && !FZvColGrid->MouseWheelSelection() && !FShowing && !FTypingAhead)
        SetItemIndex(row - FZvColGrid->FixedRows());
}

void TZazAdazeZidovoDodaZuda::GridSelect() {
    if (FZvColGrid && FZvColGrid->ConfirmSelection())
        SetItemIndex(FZvColGrid->Row() - FZvColGrid->FixedRows());
    DoHideDropDown(false);
    // Raised last, so the handler finds the item set and the hiding already done.
    if (OnSelect) OnSelect(this);
}

void TZazAdazeZidovoDodaZuda::DropDownControlKeyDown(std::uint16_t& key, TShiftState shift) {
    const bool listKey = key == VK_PRIOR || key == VK_NEXT || key == VK_UP || key == VK_DOWN;
    // Without Alt these keys belong to the list's own row movement, so the base does not see them;
    // with Alt they reach it.
    if (listKey && !(shift & ssAlt)) return;
    TZvCustomDropDown::DropDownControlKeyDown(key, shift);
}

void TZazAdazeZidovoDodaZuda::DropDownControlKeyUp(std::uint16_t& key, TShiftState shift) {
    const bool listKey = key == VK_PRIOR || key == VK_NEXT || key == VK_UP || key == VK_DOWN;
    // The same test as for key-down, so the base gets both halves of a key stroke or neither.
    if (listKey && !(shift & ssAlt)) return;
    TZvCustomDropDown::DropDownControlKeyUp(key, shift);
}

void TZazAdazeZidovoDodaZuda::DropDownControlKeyPress(char16_t& key) {
    // Enter and Esc close the list through the key-down; they never search.
    const bool closing = key == u'\r' || key == 27;
    const bool editing = FZvColGrid && (FZvColGrid->Options() & goEditing);
    // GetKeyState is negative while the key is held, so this covers Enter and Esc without Alt.
    // When cells can be edited, the characters belong to the cell editor. Either way the collected
    // search text is dropped.
    if ((closing && GetKeyState(VK_MENU) >= 0) || editing || !FZvColGrid) {
        FLookupEntry.clear();
        return;
    }
    const int r = TypeAhead(key);
    if (r == -1) {
        FLookupEntry.clear();
        return;
    }
    TZvColGrid& g = *FZvColGrid;
    const int row = r + g.FixedRows();
    if (row >= g.RowCount()) return;
    // Scrolls only when the row is out of view. With top row 1 and 8 visible rows, row 8 stays put
    // and row 9 becomes the top row.
    if (row >= g.TopRow() + g.VisibleRowCount() || row < g.TopRow()) g.SetTopRow(row);
    // Moving the row can raise OnSelectCell. Without the flag GridSelectCell would call
    // SetItemIndex, which rewrites the text and loses the selection TypeAhead has just placed.
    FTypingAhead = true;
    g.SetRow(row);
    g.SetCol(0);
    FTypingAhead = false;
}

// Finds the first item whose lookup text starts with the prefix, both sides folded by
// CaseSensitive. On failure index and text keep their old values; an empty prefix matches the
// first item.
bool TZazAdazeZidovoDodaZuda::FindPrefix(const QString& prefix, int& index, QString& text) const {
    if (!FZvColGrid) return false;
    const QString key = CaseFoldText(prefix, CaseSensitive);
    for (int i = 0; i < FItems.Count(); ++i) {
        // An item without an entry at the lookup column counts as an empty text.
        const QString t = ItemText(FItems.Items(i), FLookupColumn);
        if (CaseFoldText(t, CaseSensitive).startsWith(key)) {
            index = i;
            text = t;
            return true;
        }
    }
    return false;
}

// Writes the edit without counting as user input: the modified flag is put back afterwards, and
// FCompleting keeps Change from completing the text again.
void TZazAdazeZidovoDodaZuda::WriteText(const QString& text) {
    const bool modified = GetModified();
    FCompleting = true;
    TCustomMaskEdit::SetText(text);
    FCompleting = false;
    SetModified(modified);
}

// Adds the character to the collected search text and looks for an item starting with it, then for
// one starting with the character alone. Returns the item index, or -1 when the list should not
// move, as after Tab or Backspace.
int TZazAdazeZidovoDodaZuda::TypeAhead(char16_t c) {
    if (c == u'\t') return -1;
    if (c == u'\b') {
        if (SelLength() == 0) {
            FLookupEntry.chop(1);
            WriteText(FLookupEntry);
        } else {
            const QString t = EditText();
            // Removes just the selected part: "Berlin" with "lin" selected becomes "Ber".
            WriteText(t.left(SelStart()) + t.mid(SelStart() + SelLength()));
        }
        SetSel(EditText().size(), EditText().size());
        return -1;
    }
    FLookupEntry += QChar(c);
    int i = -1;
    QString t;
    // With the items "Berlin" and "Bern" and case ignored, "ber" shows "Berlin" with "lin"
    // selected, and a further "n" moves on to "Bern".
    if (FindPrefix(FLookupEntry, i, t)) {
        // Set directly, because SetItemIndex would write the text itself; WriteText and SetSel
        // control it here.
        FItemIndex = i;
        WriteText(t);
        SetSel(std::min<int>(FLookupEntry.size(), t.size()), t.size());
        return i;
    }
    // The longer text matched nothing, so this character may begin a new search: after "ber",
    // typing "m" finds "Munich", and the search text becomes "m".
    if (FindPrefix(QString(QChar(c)), i, t)) {
        FItemIndex = i;
        WriteText(t);
        FLookupEntry = QString(QChar(c));
        return i;
    }
    FLookupEntry.clear();
    return -1;
}

void TZazAdazeZidovoDodaZuda::Notification(TComponent* component, TOperation operation) {
    TZvCustomDropDown::Notification(component, operation);
    if (operation == opRemove && component == FZvColGrid) FZvColGrid = nullptr;
}

// ---- the edit: completion and keys --------------------------------------------------------------

void TZazAdazeZidovoDodaZuda::Change() {
    // Any change of the text cancels a completion still waiting for KeyUp.
    FItemChange = false;
    TZvCustomDropDown::Change();
    // FWorkMode is off after Backspace, Delete and Esc; otherwise deleting a completed tail would
    // bring it straight back.
    if ((ComponentState() & csDesigning) || FCompleting || !FWorkMode) return;
    const QString text = EditText();
    SetModified(text != FOldValue);
    const int p = std::clamp(SelStart(), 0, static_cast<int>(text.size()));
    // Only the text before the caret is matched; what follows it may be the tail of an earlier
    // completion.
    const QString typed = text.left(p);
    const QString key = CaseFoldText(typed, MatchCase);
    // An empty key would match the first entry and fill an edit the user has just emptied.
    if (FLookupItems.isEmpty() || key.isEmpty()) return;
    for (int i = 0; i < FLookupItems.size(); ++i) {
        const QString& entry = FLookupItems.at(i);
        if (!CaseFoldText(entry, MatchCase).startsWith(key)) continue;
        // The typed part keeps the case it was typed in until the key is released.
        const QString completed = text.left(key.size()) + entry.mid(key.size()).left(kMaxCompletion);
        // Typing "be" with the entry "Berlin" writes "berlin" and selects characters 2 to 6, so
        // the next key replaces "rlin". KeyUp later puts in the entry's own spelling.
        WriteText(completed);
        FItemIndex = i;
        FItemIdx = i;
        FItemSel = static_cast<int>(key.size());
        // Set after WriteText, because a Change raised by that write clears the flag on its first
        // line.
        FItemChange = true;
        SetSel(FItemSel, completed.size());
        return;
    }
    // Nothing matches, so the text after the caret is dropped: "bexlin" with the caret after "bex"
    // becomes "bex".
    if (typed != text) WriteText(typed);
    SetSel(typed.size(), typed.size());
}

void TZazAdazeZidovoDodaZuda::KeyDown(std::uint16_t& key, TShiftState shift) {
    // Without a lookup column or items there is nothing to complete, and the base handles the key
    // alone.
    if (FLookupColumn < 0 || FItems.Count() == 0) {
        TZvCustomDropDown::KeyDown(key, shift);
        return;
    }
    // Set before the base sees the key, so that it already holds when the key changes the text and
    // Change runs.
    FWorkMode = !(key == VK_BACK || key == VK_ESCAPE || key == VK_DELETE);
    // With ReturnIsTab the base has already turned Enter into Tab and posted it.
    if (key == VK_RETURN && !ReadOnly()) {
        // Enter accepts a fully typed entry whatever its case: "berlin" selects "Berlin" and takes
        // over its spelling.
        const int i = LookupIndexOf(EditText());
        if (i >= 0) {
            WriteText(FLookupItems.at(i));
            SetItemIndex(i);
            // Both writes above ran with FCompleting set, which stops Change halfway; this call
            // runs it in full for the accepted text.
            Change();
        }
    }
    // The base receives the key by reference and may alter it, so the Esc test below uses a copy.
    const std::uint16_t pressed = key;
    TZvCustomDropDown::KeyDown(key, shift);
    // Looked up only after the base has handled Esc, so the item follows the text the base leaves
    // in the edit.
    if (pressed == VK_ESCAPE) SetItemIndex(LookupIndexOf(EditText()));
}

void TZazAdazeZidovoDodaZuda::KeyUp(std::uint16_t& key, TShiftState shift) {
    if (!(key == VK_RETURN && ReturnIsTab)) TZvCustomDropDown::KeyUp(key, shift);
    if (!FItemChange) return;
    // Completes what Change prepared. Writing the item's text replaces the typed spelling and can
    // move the selection, so the completed tail is selected again: for "be" and "Berlin", from 2
    // to 6.
    SetItemIndex(FItemIdx);
    SetSel(FItemSel, EditText().size());
    FItemChange = false;
}

void TZazAdazeZidovoDodaZuda::KeyPress(char16_t& key) {
    if (key == u'\r' && ReturnIsTab) {
        // Enter acts as Tab here, so its character is swallowed and does not reach the edit.
        key = 0;
        return;
    }
    TZvCustomDropDown::KeyPress(key);
}

void TZazAdazeZidovoDodaZuda::WMKeyDown(TMessage& m) {
    TZvCustomDropDown::WMKeyDown(m);
    // Alt with these keys is left to the base and does not step through the items; a disabled or
    // read-only edit keeps its item.
    if (!Enabled() || GetKeyState(VK_MENU) < 0 || ReadOnly()) return;
    switch (m.WParam) {
        case VK_PRIOR: SelectPageUp(); break;
        case VK_NEXT: SelectPageDown(); break;
        case VK_END:
            // In an editable edit Home and End are caret keys, so they select the first or last
            // item only when typing is off.
            if (!EditorEnabled()) SelectLast();
            break;
        case VK_HOME:
            if (!EditorEnabled()) SelectFirst();
            break;
        case VK_UP: SelectPrevious(); break;
        case VK_DOWN: SelectNext(); break;
        default: break;
    }
}

}  // namespace grid::ZazAdazeZidovoDodaZuda
