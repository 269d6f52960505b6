// The filter conditions, the filter drop-down's look, the filter-edit row's settings and the two
// pop-up lists of the filter drop-down.
#include "grid/core/filter_settings.h"

#include "grid/core/string_grid.h"
#include "platform/rtl/exceptions.h"
#include "platform/ui/application.h"
#include "platform/ui/keys.h"
#include "platform/ui/messages.h"

namespace grid {

// ---- TFilterData --------------------------------------------------------------------------------

void TFilterData::Assign(const ui::TPersistent* source) {
    // The cast gives null for a null source as well as for another class, so both raise before any
    // field has changed.
    const auto* s = dynamic_cast<const TFilterData*>(source);
    if (!s) throw rtl::EConvertError("Invalid class typecast");
    Column = s->Column;
    Condition = s->Condition;
    CaseSensitive = s->CaseSensitive;
    Data = s->Data;
    Prefix = s->Prefix;
    Suffix = s->Suffix;
    Operation = s->Operation;
    RemoveAccented = s->RemoveAccented;
}

void TFilterData::BuildCondition(const QString& value) {
    QString s = value;
    // Quoting comes before the switch so that the wildcards and operators stay outside the quotes:
    // New York with ftContains becomes *"New York"*, while Paris becomes *Paris*.
    if (s.contains(u' ')) s = u'"' + s + u'"';
    switch (FilterType) {
        case ftStartsWith: Condition = s + u'*'; break;
        case ftEndsWith: Condition = u'*' + s; break;
        case ftContains: Condition = u'*' + s + u'*'; break;
        case ftNotContains: Condition = QStringLiteral("!*") + s + u'*'; break;
        case ftEqual: Condition = s; break;
        case ftNotEqual: Condition = u'!' + s; break;
        case ftLargerThan: Condition = u'>' + s; break;
        case ftSmallerThan: Condition = u'<' + s; break;
        case ftClear:
        case ftNone: break;
    }
}

// ---- TFilter ------------------------------------------------------------------------------------

void TFilter::Assign(const ui::TPersistent* source) {
    const auto* s = dynamic_cast<const TFilter*>(source);
    // Assigning a filter to itself must stop here, because the clear below would empty the source
    // before it is copied.
    if (!s || s == this) return;
    FItems.clear();
    for (const auto& item : s->FItems) {
        // Each condition is copied into a new object, so the two filters share none and can be
        // edited separately.
        auto copy = std::make_unique<TFilterData>();
        copy->Assign(item.get());
        FItems.push_back(std::move(copy));
    }
    Update();
}

TFilterData& TFilter::Items(int index) const {
    // Checked before the cast to size_t, which would turn a negative index into a huge one.
    if (index < 0 || index >= Count()) throw rtl::EListError("List index out of bounds");
    return *FItems[static_cast<std::size_t>(index)];
}

TFilterData& TFilter::Add() {
    FItems.push_back(std::make_unique<TFilterData>());
    // The list holds pointers, so this reference stays valid when later additions make the vector
    // grow. It ends when the condition is deleted or the list is cleared or assigned.
    TFilterData& item = *FItems.back();
    // The size already counts the new item, so 1 means it is the first and has no earlier result
    // to join.
    item.Operation = FItems.size() == 1 ? foNONE : foAND;
    Update();
    return item;
}

TFilterData& TFilter::Insert(int) {
    FItems.push_back(std::make_unique<TFilterData>());
    Update();
    return *FItems.back();
}

void TFilter::Delete(int index) {
    if (index < 0 || index >= Count()) throw rtl::EListError("List index out of bounds");
    // Destroys the condition, and the later ones move down one index with their Operation
    // unchanged.
    FItems.erase(FItems.begin() + index);
    Update();
}

void TFilter::Clear() {
    FItems.clear();
    Update();
}

TFilterData& TFilter::GetColFilter(int col) {
    for (const auto& item : FItems)
        if (item->Column == col) return *item;
    TFilterData& item = Add();
    // Add leaves Column at its default of 0, so the column has to be set here for the next lookup
    // to find this condition instead of appending another.
    item.Column = col;
    return item;
}

void TFilter::RemoveColumnFilter(int col) {
    // Runs backwards because erase shifts the later items down. With matches at 1 and 2, a forward
    // loop would erase 1, move the second match into its place and step past it.
    for (int i = Count() - 1; i >= 0; --i)
        if (FItems[static_cast<std::size_t>(i)]->Column == col) FItems.erase(FItems.begin() + i);
    Update();
}

bool TFilter::HasFilter(int col) const {
    for (const auto& item : FItems)
        if (item->Column == col) return true;
    return false;
}

// False for an empty list. With conditions on columns 1 and 3 it is true for column 1; with
// conditions on column 1 alone it is false.
bool TFilter::HasOtherFilter(int col) const {
    for (const auto& item : FItems)
        if (item->Column != col) return true;
    return false;
}

TFilterType TFilter::HasFilterType(int col) const {
    for (const auto& item : FItems)
        if (item->Column == col) return item->FilterType;
    return ftContains;
}

void TFilter::Update() {
    // The header row shows which columns filter.
    if (FOwner) FOwner->RepaintRow(0);
}

// ---- TFilterDropDown ------------------------------------------------------------------------------

TFilterDropDown::TFilterDropDown()
    : FGlyph(std::make_unique<ui::TBitmap>()), FGlyphActive(std::make_unique<ui::TBitmap>()) {}

void TFilterDropDown::Assign(const ui::TPersistent* source) {
    const auto* s = dynamic_cast<const TFilterDropDown*>(source);
    // A null source or another class is ignored here, whereas TFilterData raises.
    if (!s) return;
    CaseSensitive = s->CaseSensitive;
    Color = s->Color;
    ColumnWidth = s->ColumnWidth;
    FFont.Assign(s->FFont);
    Height = s->Height;
    Width = s->Width;
    // Copies into the existing bitmaps, so references obtained from Glyph and GlyphActive stay
    // valid. This bypasses SetGlyph and SetGlyphActive, so OnChange does not fire.
    FGlyph->Assign(s->FGlyph.get());
    FGlyphActive->Assign(s->FGlyphActive.get());
    TextChecked = s->TextChecked;
    TextUnChecked = s->TextUnChecked;
}

void TFilterDropDown::SetGlyph(const ui::TBitmap& value) {
    FGlyph->Assign(&value);
    if (OnChange) OnChange();
}

void TFilterDropDown::SetGlyphActive(const ui::TBitmap& value) {
    FGlyphActive->Assign(&value);
    if (OnChange) OnChange();
}

// ---- TFilterEdit ------------------------------------------------------------------------------------

TFilterEdit::TFilterEdit(ZOzeVuzuroVize* owner)
    : FOwner(owner), FTypeNames{QStringLiteral("Starts with"), QStringLiteral("Ends with"),
                                QStringLiteral("Contains"),    QStringLiteral("Not contains"),
                                QStringLiteral("Equal"),       QStringLiteral("Not equal"),
                                QStringLiteral("Larger than"), QStringLiteral("Smaller than"),
                                QStringLiteral("Clear")} {}

void TFilterEdit::Assign(const ui::TPersistent* source) {
    const auto* s = dynamic_cast<const TFilterEdit*>(source);
    if (!s || s == this) return;
    // Comes before SetRow, so when the flag changes, the texts cleared are those of the row held
    // so far, not of the copied one.
    SetEnabled(s->FEnabled);
    SetRow(s->FRow);
    SetColor(s->FColor);
    SetColumns(s->FColumns);
    SetTypeNames(s->FTypeNames);
    CaseSensitive = s->CaseSensitive;
}

void TFilterEdit::Invalidate() {
    if (FOwner) FOwner->Invalidate();
}

void TFilterEdit::SetEnabled(bool value) {
    if (value == FEnabled) return;
    FEnabled = value;
    // Without an owner only the flag is stored.
    if (!FOwner) return;
    FOwner->Invalidate();
    FOwner->SetFilterActive(false);
    FOwner->Filter().Clear();
    // FRow is stored without a range check, so it may lie outside the grid: row 5 in a grid of
    // three rows is skipped here.
    if (FRow >= 0 && FRow < FOwner->RowCount()) FOwner->ClearRect(0, FRow, FOwner->ColCount() - 1, FRow);
}

void TFilterEdit::SetRow(int value) {
    if (value == FRow) return;
    FRow = value;
    Invalidate();
}

void TFilterEdit::SetColor(ui::TColor value) {
    if (value == FColor) return;
    FColor = value;
    Invalidate();
}

void TFilterEdit::SetColumns(TFilterDropDownColumns value) {
    if (value == FColumns) return;
    FColumns = value;
    Invalidate();
}

// ---- the pop-up lists -----------------------------------------------------------------------------

namespace {

// The pointer lies in the list's client area, reaching `above` pixels above it.
bool PointerInside(ui::TControl& list, int above) {
    const ui::TPoint p = list.ScreenToClient(ui::GetCursorPos());
    // The right and bottom limits are exclusive: a width of 150 accepts x from 0 to 149. With
    // above at 20, y = -20 is still inside and -21 is not.
    return p.X >= 0 && p.X < list.ClientWidth() && p.Y >= -above && p.Y < list.ClientHeight();
}

}  // namespace

void TDropList::WndProc(ui::TMessage& m) {
    if (m.Msg == ui::WM_CANCELMODE && !PointerInside(*this, 20)) {
        // OnClose fires before Hide, so its handler runs before the list is hidden.
        if (OnClose) OnClose();
        Hide();
    }
    // The message goes on to the base class whether or not the list was closed.
    ui::TListBox::WndProc(m);
}

void TDropList::MouseUp(ui::TMouseButton button, ui::TShiftState shift, int x, int y) {
    // The base class handles the release first, so ItemIndex is read after its processing. The
    // list is hidden before OnSelect runs.
    ui::TListBox::MouseUp(button, shift, x, y);
    Hide();
    if (OnSelect) OnSelect(this, ItemIndex());
}

void TDropList::KeyDown(std::uint16_t& key, ui::TShiftState shift) {
    if (key == ui::VK_RETURN) {
        Hide();
        if (OnSelect) OnSelect(this, ItemIndex());
        // Zero marks the key as handled, and the return keeps Enter from the base class.
        key = 0;
        return;
    }
    ui::TListBox::KeyDown(key, shift);
}

void TDropCheckList::WndProc(ui::TMessage& m) {
    // No margin here, unlike TDropList: a pointer just above the list already closes it.
    if (m.Msg == ui::WM_CANCELMODE && !PointerInside(*this, 0)) {
        if (OnClose) OnClose();
        Hide();
    }
    ui::TCheckListBox::WndProc(m);
}

void TDropCheckList::ClickCheck() {
    // The base class processes the click before OnSelect reports it. The list is not hidden, so
    // several boxes can be toggled in one go.
    ui::TCheckListBox::ClickCheck();
    if (OnSelect) OnSelect(this, ItemIndex());
}

}  // namespace grid
