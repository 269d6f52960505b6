/*
 * Copies settings objects and tells the grid when a column stretch setting changes. The stretch
 * setters store their value first and then call the owner, which does the sizing; without an owner
 * they only store. Each Assign casts its source before touching a field, so a source of the wrong
 * type leaves the target unchanged: the column and HTML versions return silently, while the print
 * version throws.
 */
#include "grid/core/companion_settings.h"

#include "platform/rtl/exceptions.h"

namespace grid {

// ---- TColumnSize ------------------------------------------------------------------------------

void TColumnSize::SetStretch(bool value) {
    FStretch = value;
    // The call goes out for false as well as true and does not carry the value, so FStretch has to
    // be stored before it.
    if (FOwner && FOwner->SettingsHasParent()) FOwner->SettingsApplyColumnStretch(StretchColumn, -1);
}

void TColumnSize::SetStretchAll(bool value) {
    if (FStretchAll == value) return;
    // The single column is dropped before the owner is called. Turning the setting off later does
    // not bring the old column back: StretchColumn stays as it is.
    if (value) StretchColumn = -1;
    FStretchAll = value;
    if (FOwner) FOwner->SettingsApplyColumnStretch(-1, -1);
}

void TColumnSize::Assign(const ui::TPersistent* source) {
    auto* s = dynamic_cast<const TColumnSize*>(source);
    if (!s) return;
    Rows = s->Rows;
    Save = s->Save;
    Key = s->Key;
    Section = s->Section;
    // Written to the field, not through SetStretch, so copying never calls the owner.
    FStretch = s->FStretch;
    StretchColumn = s->StretchColumn;
    SynchWithGrid = s->SynchWithGrid;
    SynchNormalCellsOnly = s->SynchNormalCellsOnly;
    Location = s->Location;
}

// ---- THTMLSettings ----------------------------------------------------------------------------

void THTMLSettings::Assign(const ui::TPersistent* source) {
    auto* s = dynamic_cast<const THTMLSettings*>(source);
    if (!s) return;
    BorderSize = s->BorderSize;
    CellSpacing = s->CellSpacing;
    CellPadding = s->CellPadding;
    SaveColor = s->SaveColor;
    SaveFonts = s->SaveFonts;
    FooterFile = s->FooterFile;
    FooterText = s->FooterText;
    HeaderFile = s->HeaderFile;
    HeaderText = s->HeaderText;
    TableStyle = s->TableStyle;
    PrefixTag = s->PrefixTag;
    SuffixTag = s->SuffixTag;
    Summary = s->Summary;
    Width = s->Width;
    XHTML = s->XHTML;
    ConvertSpecialChars = s->ConvertSpecialChars;
    AutoPreview = s->AutoPreview;
    NonBreakingText = s->NonBreakingText;
}

// ---- TPrintSettings ---------------------------------------------------------------------------

void TPrintSettings::Assign(const ui::TPersistent* source) {
    auto* s = dynamic_cast<const TPrintSettings*>(source);
    // Copying print settings from anything else is a programming error, reported as one.
    if (!s) throw rtl::EConvertError("Invalid class typecast");
    FooterSize = s->FooterSize;
    HeaderSize = s->HeaderSize;
    Time = s->Time;
    Date = s->Date;
    DateFormat = s->DateFormat;
    PageNr = s->PageNr;
    Title = s->Title;
    TitleText = s->TitleText;
    FTitleLines = s->FTitleLines;
    // The fonts are members, so their contents are copied in place and references handed out
    // earlier by Font() and its siblings stay valid.
    FFont.Assign(s->FFont);
    FHeaderFont.Assign(s->FHeaderFont);
    FFooterFont.Assign(s->FFooterFont);
    FFixedFont.Assign(s->FFixedFont);
    Borders = s->Borders;
    BorderStyle = s->BorderStyle;
    Centered = s->Centered;
    RepeatFixedRows = s->RepeatFixedRows;
    RepeatFixedCols = s->RepeatFixedCols;
    LeftSize = s->LeftSize;
    RightSize = s->RightSize;
    ColumnSpacing = s->ColumnSpacing;
    RowSpacing = s->RowSpacing;
    TitleSpacing = s->TitleSpacing;
    Orientation = s->Orientation;
    PagePrefix = s->PagePrefix;
    PageSuffix = s->PageSuffix;
    PageNumberOffset = s->PageNumberOffset;
    MaxPagesOffset = s->MaxPagesOffset;
    FixedWidth = s->FixedWidth;
    FixedHeight = s->FixedHeight;
    UseFixedHeight = s->UseFixedHeight;
    UseFixedWidth = s->UseFixedWidth;
    FitToPage = s->FitToPage;
    JobName = s->JobName;
    PageNumSep = s->PageNumSep;
    NoAutoSize = s->NoAutoSize;
    NoAutoSizeRow = s->NoAutoSizeRow;
    PrintGraphics = s->PrintGraphics;
    UseDisplayFont = s->UseDisplayFont;
    UseDefaultOrientation = s->UseDefaultOrientation;
    BorderColor = s->BorderColor;
}

}  // namespace grid
