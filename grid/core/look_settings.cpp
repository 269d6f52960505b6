/*
 * Holds three groups of grid settings: control look, sorting and background. Each object keeps its
 * own values and reaches the grid only through FOwner, which may be null, so each use of it is
 * guarded. Setters store first and then, where the change needs it, ask the owner to repaint or
 * pass the value on. The sort settings also convert themselves to and from a short text, and
 * loading that text can start a sort in the owner. The Assign methods write fields directly and
 * make no owner calls of their own.
 */
#include "grid/core/look_settings.h"

#include "grid/core/support_lists.h"
#include "grid/dropdowns/drop_down.h"
#include "platform/rtl/conversions.h"
#include "platform/rtl/exceptions.h"

namespace grid {

// ---- TControlLook -----------------------------------------------------------------------------

TControlLook::TControlLook(TSettingsOwner* owner)
    : FOwner(owner),
      FDropDownHeader(std::make_unique<THeaderAppearance>()),
      FDropDownFooter(std::make_unique<TFooterAppearance>()) {
    // Runs after the appearance objects exist. It already calls back into the owner through
    // SetFixedGradient, so an owner must be able to take that call while it is still constructing
    // this object.
    Init();
}

// Defaulted here rather than in the class, because unique_ptr needs the complete appearance types
// at the point where it deletes them.
TControlLook::~TControlLook() = default;

// The value goes into the existing header object instead of replacing it, so pointers to that
// object stay valid. No repaint is requested here.
void TControlLook::SetDropDownHeader(const THeaderAppearance& value) {
    FDropDownHeader->Assign(value);
}

void TControlLook::SetDropDownFooter(const TFooterAppearance& value) {
    FDropDownFooter->Assign(value);
}

void TControlLook::Invalidate() {
    if (FOwner) FOwner->SettingsInvalidate();
}

// The plain gradient colours are written straight into the array, so the owner hears nothing about
// them and keeps its own drawing colours until SetFixedGradient is called.
void TControlLook::Init() {
    FColor = 0x000000;
    FCommentColor = 0x0000FF;
    ProgressBorderColor = 0x808080;
    FGradient[fgFrom] = ui::clNone;
    FGradient[fgTo] = ui::clNone;
    FGradient[fgMirrorFrom] = ui::clNone;
    FGradient[fgMirrorTo] = ui::clNone;
    FGradient[fgHoverFrom] = 0xFFFFFF;
    FGradient[fgHoverTo] = 0x808080;
    FGradient[fgHoverBorder] = 0xC0C0C0;
    FGradient[fgDownFrom] = 0xC0C0C0;
    FGradient[fgDownTo] = 0x808080;
    FGradient[fgDownBorder] = 0x808080;
    // The mirror colours go through their writers so that the grid's drawing colours follow.
    SetFixedGradient(fgHoverMirrorFrom, ui::clNone);
    SetFixedGradient(fgHoverMirrorTo, ui::clNone);
    SetFixedGradient(fgDownMirrorFrom, ui::clNone);
    SetFixedGradient(fgDownMirrorTo, ui::clNone);
}

// The array is always updated, but the owner is told only under the condition below, so the two
// can differ. Setting fgFrom to clNone, for example, stores clNone here while the grid goes on
// drawing with its former colour.
void TControlLook::SetFixedGradient(TFixedGradientColor which, ui::TColor value) {
    FGradient[which] = value;
    const bool mirror = which == fgMirrorFrom || which == fgMirrorTo || which == fgHoverMirrorFrom ||
                        which == fgHoverMirrorTo || which == fgDownMirrorFrom || which == fgDownMirrorTo;
    // A mirror colour follows even to clNone; the others keep the grid's drawing colour then.
    if (FOwner && (mirror || value != ui::clNone)) FOwner->SettingsSetFixedGradient(which, value);
}

// Like the setters that follow, this requests a repaint even when the value is unchanged. Code
// that sets many properties in a row therefore sends one request per property.
void TControlLook::SetColor(ui::TColor value) {
    FColor = value;
    Invalidate();
}

void TControlLook::SetCommentColor(ui::TColor value) {
    FCommentColor = value;
    Invalidate();
}

void TControlLook::SetCheckedGlyph(const ui::TBitmap& value) {
    FCheckedGlyph.Assign(&value);
    Invalidate();
}

void TControlLook::SetUnCheckedGlyph(const ui::TBitmap& value) {
    FUnCheckedGlyph.Assign(&value);
    Invalidate();
}

void TControlLook::SetRadioOnGlyph(const ui::TBitmap& value) {
    FRadioOnGlyph.Assign(&value);
    Invalidate();
}

void TControlLook::SetRadioOffGlyph(const ui::TBitmap& value) {
    FRadioOffGlyph.Assign(&value);
    Invalidate();
}

void TControlLook::SetCheckSize(int value) {
    FCheckSize = value;
    Invalidate();
}

void TControlLook::SetRadioSize(int value) {
    FRadioSize = value;
    Invalidate();
}

void TControlLook::SetControlStyle(TControlStyle value) {
    FControlStyle = value;
    Invalidate();
}

void TControlLook::SetDropDownAlwaysVisible(bool value) {
    FDropDownAlwaysVisible = value;
    Invalidate();
}

void TControlLook::SetSpinButtonsAlwaysVisible(bool value) {
    FSpinButtonsAlwaysVisible = value;
    Invalidate();
}

void TControlLook::SetFlatButton(bool value) {
    FFlatButton = value;
    Invalidate();
}

void TControlLook::SetNoDisabledCheckRadioLook(bool value) {
    FNoDisabledCheckRadioLook = value;
    Invalidate();
}

void TControlLook::SetNoDisabledButtonLook(bool value) {
    FNoDisabledButtonLook = value;
    Invalidate();
}

void TControlLook::SetProgressMarginX(int value) {
    FProgressMarginX = value;
    Invalidate();
}

void TControlLook::SetProgressMarginY(int value) {
    FProgressMarginY = value;
    Invalidate();
}

void TControlLook::SetProgressXP(bool value) {
    FProgressXP = value;
    Invalidate();
}

void TControlLook::Assign(const ui::TPersistent* source) {
    auto* s = dynamic_cast<const TControlLook*>(source);
    // A null source or one of another type gives a null cast and is ignored without an error.
    // Self-assignment stops here too, before a bitmap could be assigned to itself.
    if (!s || s == this) return;
    FCheckSize = s->FCheckSize;
    FRadioSize = s->FRadioSize;
    FControlStyle = s->FControlStyle;
    FCheckedGlyph.Assign(&s->FCheckedGlyph);
    FUnCheckedGlyph.Assign(&s->FUnCheckedGlyph);
    FRadioOnGlyph.Assign(&s->FRadioOnGlyph);
    FRadioOffGlyph.Assign(&s->FRadioOffGlyph);
    FProgressMarginX = s->FProgressMarginX;
    FProgressMarginY = s->FProgressMarginY;
    FCommentColor = s->FCommentColor;
    FColor = s->FColor;
    ProgressBorderColor = s->ProgressBorderColor;
    CheckAlwaysActive = s->CheckAlwaysActive;
    RadioAlwaysActive = s->RadioAlwaysActive;
    // The bound is inclusive, so fgDownBorder itself is copied. A gradient index added after it
    // would be left out unless the bound moves as well.
    for (int i = 0; i <= fgDownBorder; ++i) FGradient[i] = s->FGradient[i];
    FDropDownAlwaysVisible = s->FDropDownAlwaysVisible;
    FSpinButtonsAlwaysVisible = s->FSpinButtonsAlwaysVisible;
    DropDownCount = s->DropDownCount;
    HintMaxWidth = s->HintMaxWidth;
    // Both sides can be dereferenced without a check, since the constructor creates these objects
    // and nothing in this code releases them.
    FDropDownHeader->Assign(*s->FDropDownHeader);
    FDropDownFooter->Assign(*s->FDropDownFooter);
}

// ---- TSortSettings ----------------------------------------------------------------------------

void TSortSettings::Assign(const ui::TPersistent* source) {
    // The cast yields null for a null or foreign source, which the next line turns into a silent
    // no-op.
    auto* s = dynamic_cast<const TSortSettings*>(source);
    if (!s || s == this) return;
    AutoSortForGrouping = s->AutoSortForGrouping;
    AutoColumnMerge = s->AutoColumnMerge;
    DefaultFormat = s->DefaultFormat;
    Column = s->Column;
    FShow = s->FShow;
    IndexShow = s->IndexShow;
    IndexColor = s->IndexColor;
    Full = s->Full;
    SingleColumn = s->SingleColumn;
    IgnoreBlanks = s->IgnoreBlanks;
    BlankPos = s->BlankPos;
    AutoFormat = s->AutoFormat;
    Direction = s->Direction;
    FUpGlyph.Assign(&s->FUpGlyph);
    FDownGlyph.Assign(&s->FDownGlyph);
    FIndexUpGlyph.Assign(&s->FIndexUpGlyph);
    FIndexDownGlyph.Assign(&s->FIndexDownGlyph);
    IndexSortKey = s->IndexSortKey;
    InitSortDirection = s->InitSortDirection;
    FixedCols = s->FixedCols;
    NormalCellsOnly = s->NormalCellsOnly;
    FRow = s->FRow;
    UndoSort = s->UndoSort;
    FHeaderColor = s->FHeaderColor;
    FHeaderColorTo = s->FHeaderColorTo;
    FHeaderMirrorColor = s->FHeaderMirrorColor;
    FHeaderMirrorColorTo = s->FHeaderMirrorColorTo;
}

// A single-column sort is written as a direction letter and the column: column 3 descending gives
// "d3", and no sort column with ascending direction gives "u-1". An indexed sort is "i;" followed
// by the owner's key list, or just "i;" without an owner.
QString TSortSettings::SaveToString() const {
    if (IndexShow)
        return QStringLiteral("i;") + (FOwner ? FOwner->SettingsSortIndexes().SaveToString() : QString());
    return (Direction == sdDescending ? QStringLiteral("d") : QStringLiteral("u")) + QString::number(Column);
}

// Reads two forms. "d3" selects column 3 descending; "i;u2;d0" selects column 2 ascending, then
// column 0 descending. Empty text changes nothing, while a single character throws.
void TSortSettings::LoadFromString(const QString& value) {
    if (value.isEmpty()) return;
    // Happens before the text is checked, so any non-empty text turns the sort display on, even if
    // its column is then refused.
    SetShow(true);
    if (value.size() < 2) throw rtl::Exception("Invalid sort settings specifier");
    // With an owner of 5 columns, 0 to 4 are accepted. Without an owner there is no count to check
    // against, so inGrid lets every column pass.
    const int columns = FOwner ? FOwner->SettingsColCount() : 0;
    // A column the grid does not have is never stored: sorting on it would read outside the grid.
    auto inGrid = [&](int column) { return !FOwner || (column >= 0 && column < columns); };

    if (value.contains(QStringLiteral("i;"))) {
        IndexShow = true;
        const QString rest = value.mid(2);
        // A bare "i;" switches to indexed mode but leaves the owner's existing keys alone and
        // starts no sort.
        if (rest.isEmpty() || !FOwner) return;
        // This is a reference to the owner's own list, so the old keys are gone as soon as Clear
        // runs.
        TSortIndexList& list = FOwner->SettingsSortIndexes();
        list.Clear();
        for (const QString& part : rest.split(u';')) {
            // A key needs a direction letter and at least one digit; this also drops the empty
            // pieces that a trailing or doubled semicolon produces.
            if (part.size() < 2) continue;
            int column = 0;
            // One unusable key is skipped on its own, and the remaining keys keep their relative
            // order.
            if (!rtl::TryStrToInt(part.mid(1).toStdString(), column) || !inGrid(column)) continue;
            // Only a leading 'u' means ascending; any other letter counts as descending.
            list.AddIndex(column, part[0] == u'u');
        }
        // An indexed sort needs at least one key; with none left there is nothing to sort by.
        if (list.Count() > 0) FOwner->SettingsQSortIndexed();
        return;
    }

    IndexShow = false;
    // Mode and direction are set before the column is parsed, so text with a refused column still
    // changes them while Column keeps its old value.
    Direction = value.contains(u'u') ? sdAscending : sdDescending;
    int column = 0;
    if (!rtl::TryStrToInt(value.mid(1).toStdString(), column)) return;
    // -1 is "no sort column", the text a grid without a sort saves.
    if (column != -1 && !inGrid(column)) return;
    Column = column;
    // Also reached with Column at -1, so the owner's sort has to cope with having no sort column.
    if (FOwner) FOwner->SettingsQSort();
}

// Row indexes start at 0, so with 2 fixed rows this repaints row 1. With no fixed rows there is
// nothing to repaint.
void TSortSettings::RepaintLastFixedRow() {
    if (!FOwner) return;
    const int fixedRows = FOwner->SettingsFixedRows();
    if (fixedRows > 0) FOwner->SettingsRepaintRow(fixedRows - 1);
}

// Forgets both the single column and the indexed keys, then refreshes the header. No sort is
// started, and Direction, IndexShow and FShow keep their values.
void TSortSettings::Remove() {
    Column = -1;
    if (FOwner) FOwner->SettingsSortIndexes().Clear();
    RepaintLastFixedRow();
}

// Only flips the stored value; the caller has to start the sort.
void TSortSettings::ToggleDirection() {
    Direction = Direction == sdAscending ? sdDescending : sdAscending;
}

void TSortSettings::SetShow(bool value) {
    // An unchanged value returns early, which spares the grid a full repaint each time
    // LoadFromString runs with the display already on.
    if (FShow == value) return;
    FShow = value;
    if (FOwner) FOwner->SettingsInvalidate();
}

void TSortSettings::SetUpGlyph(const ui::TBitmap& value) {
    FUpGlyph.Assign(&value);
}

void TSortSettings::SetDownGlyph(const ui::TBitmap& value) {
    FDownGlyph.Assign(&value);
}

void TSortSettings::SetIndexUpGlyph(const ui::TBitmap& value) {
    FIndexUpGlyph.Assign(&value);
}

void TSortSettings::SetIndexDownGlyph(const ui::TBitmap& value) {
    FIndexDownGlyph.Assign(&value);
}

void TSortSettings::SetRow(int value) {
    // Checked before storing, so a refused value leaves FRow as it was. With 2 fixed rows, 0 and 1
    // pass and 2 throws; negative values pass too, and without an owner nothing is checked.
    if (FOwner && value >= FOwner->SettingsFixedRows())
        throw rtl::Exception("Sort row should be smaller than number of fixed rows");
    FRow = value;
}

// Shared by the four header colour setters, which pass their own member by reference. Only a real
// change is stored, and it repaints just the last fixed row, not the whole grid.
void TSortSettings::SetHeader(ui::TColor& field, ui::TColor value) {
    if (field == value) return;
    field = value;
    RepaintLastFixedRow();
}

void TSortSettings::SetHeaderColor(ui::TColor value) {
    SetHeader(FHeaderColor, value);
}

void TSortSettings::SetHeaderColorTo(ui::TColor value) {
    SetHeader(FHeaderColorTo, value);
}

void TSortSettings::SetHeaderMirrorColor(ui::TColor value) {
    SetHeader(FHeaderMirrorColor, value);
}

void TSortSettings::SetHeaderMirrorColorTo(ui::TColor value) {
    SetHeader(FHeaderMirrorColorTo, value);
}

// ---- TBackGround ------------------------------------------------------------------------------

void TBackGround::Invalidate() {
    if (FOwner) FOwner->SettingsInvalidate();
}

void TBackGround::SetTop(int value) {
    FTop = value;
    Invalidate();
}

void TBackGround::SetLeft(int value) {
    FLeft = value;
    Invalidate();
}

void TBackGround::SetDisplay(TBackGroundDisplay value) {
    FDisplay = value;
    Invalidate();
}

// The pixels go into the bitmap this object already owns, so the caller keeps its own bitmap
// object.
void TBackGround::SetBitmap(const ui::TBitmap& value) {
    FBitmap.Assign(&value);
    Invalidate();
}

void TBackGround::SetCells(TBackGroundCells value) {
    FCells = value;
    Invalidate();
}

void TBackGround::SetColor(ui::TColor value) {
    FColor = value;
    Invalidate();
}

void TBackGround::SetColorTo(ui::TColor value) {
    FColorTo = value;
    Invalidate();
}

void TBackGround::Assign(const ui::TPersistent* source) {
    auto* s = dynamic_cast<const TBackGround*>(source);
    // Skips null, foreign and self sources. The fields below bypass the setters, so copying all
    // seven causes no repaint request; a caller that wants the result shown must ask for it.
    if (!s || s == this) return;
    FTop = s->FTop;
    FLeft = s->FLeft;
    FDisplay = s->FDisplay;
    FBitmap.Assign(&s->FBitmap);
    FCells = s->FCells;
    FColor = s->FColor;
    FColorTo = s->FColorTo;
}

}  // namespace grid
