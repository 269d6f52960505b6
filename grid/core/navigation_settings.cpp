/*
 * Keeps the grid's option groups: navigation, mouse, row bands, a partner grid, hover buttons and
 * hint texts. Setters with side effects store the value, adjust dependent options and report
 * through callbacks that may be unset. The Assign methods cast the source to their own type; a
 * null or foreign source changes nothing, except that the button collection passes it to its base
 * class. Navigation, mouse and band options are copied field by field past their setters, so
 * neither callbacks nor dependent changes run. The partner grid is copied through its setter,
 * because that also registers for notice of its destruction.
 */
#include "grid/core/navigation_settings.h"

#include "platform/rtl/exceptions.h"
#include "platform/ui/controls.h"
#include "platform/ui/grids.h"

namespace grid {

// ---- TNavigation ------------------------------------------------------------------------------

void TNavigation::Changed() {
    if (OnChange) OnChange(this);
}

void TNavigation::SetAdvanceInsert(bool value) {
    // Writing the same value again is silent, so OnChange reports real changes only.
    if (FAdvanceInsert == value) return;
    FAdvanceInsert = value;
    Changed();
}

void TNavigation::SetAdvanceDirection(TAdvanceDirection value) {
    if (FAdvanceDirection == value) return;
    FAdvanceDirection = value;
    Changed();
}

// Only the step from off to on switches AdvanceOnEnter on. Setting true again leaves a later
// choice of AdvanceOnEnter alone, and switching off does not take it back.
void TNavigation::SetAdvanceAuto(bool value) {
    if (value && !FAdvanceAuto) AdvanceOnEnter = true;
    FAdvanceAuto = value;
}

// The list is kept by hand: an option added to the class is not copied until it gets a line here.
void TNavigation::Assign(const ui::TPersistent* source) {
    auto* s = dynamic_cast<const TNavigation*>(source);
    if (!s) return;
    AllowInsertRow = s->AllowInsertRow;
    AllowDeleteRow = s->AllowDeleteRow;
    AdvanceOnEnter = s->AdvanceOnEnter;
    FAdvanceInsert = s->FAdvanceInsert;
    AutoGotoWhenSorted = s->AutoGotoWhenSorted;
    AutoGotoIncremental = s->AutoGotoIncremental;
    AutoComboDropSize = s->AutoComboDropSize;
    AutoComboSelect = s->AutoComboSelect;
    AllowClipboardShortCuts = s->AllowClipboardShortCuts;
    AllowRTFClipboard = s->AllowRTFClipboard;
    AllowSmartClipboard = s->AllowSmartClipboard;
    AllowClipboardAlways = s->AllowClipboardAlways;
    AllowClipboardColGrow = s->AllowClipboardColGrow;
    AllowClipboardRowGrow = s->AllowClipboardRowGrow;
    ClipboardPasteAction = s->ClipboardPasteAction;
    CopyHTMLTagsToClipboard = s->CopyHTMLTagsToClipboard;
    FAdvanceDirection = s->FAdvanceDirection;
    // Written directly, since SetAdvanceAuto could turn AdvanceOnEnter on and lose a source that
    // has the first on and the second off.
    FAdvanceAuto = s->FAdvanceAuto;
    AdvanceAutoEdit = s->AdvanceAutoEdit;
    CursorWalkEditor = s->CursorWalkEditor;
    CursorWalkAlwaysEdit = s->CursorWalkAlwaysEdit;
    MoveRowOnSort = s->MoveRowOnSort;
    ImproveMaskSel = s->ImproveMaskSel;
    AlwaysEdit = s->AlwaysEdit;
    InsertPosition = s->InsertPosition;
    LineFeedOnEnter = s->LineFeedOnEnter;
    HomeEndKey = s->HomeEndKey;
    KeepHorizScroll = s->KeepHorizScroll;
    AllowFmtClipboard = s->AllowFmtClipboard;
    TabToNextAtEnd = s->TabToNextAtEnd;
    EditSelectAll = s->EditSelectAll;
    TabAdvanceDirection = s->TabAdvanceDirection;
    SkipFixedCells = s->SkipFixedCells;
    SkipDisabledRows = s->SkipDisabledRows;
    AllowCtrlEnter = s->AllowCtrlEnter;
    AppendOnArrowDown = s->AppendOnArrowDown;
    LeftRightRowSelect = s->LeftRightRowSelect;
    MoveScrollOnly = s->MoveScrollOnly;
    ComboGetUpDown = s->ComboGetUpDown;
    AdvanceOnEnterLoop = s->AdvanceOnEnterLoop;
    CursorAdvance = s->CursorAdvance;
    AdvanceSkipReadOnlyCells = s->AdvanceSkipReadOnlyCells;
    CursorMoveRows = s->CursorMoveRows;
    AllowEditButtonCells = s->AllowEditButtonCells;
    ClipboardCutAction = s->ClipboardCutAction;
}

// ---- TMouseActions ----------------------------------------------------------------------------

TMouseActions::TMouseActions(ui::TComponent*) {}

// The answer comes from the handler through the reference argument; with no handler set it stays
// false.
bool TMouseActions::IsDesigning() {
    bool designing = false;
    if (OnIsDesigning) OnIsDesigning(this, designing);
    return designing;
}

// The three disjunct modes exclude one another only while designing: turning rows on there clears
// columns and cells. At run time they can be combined. Turning a mode off never touches the
// others.
void TMouseActions::SetDisjunctRowSelect(bool value) {
    FDisjunctRowSelect = value;
    if (value && IsDesigning()) {
        FDisjunctColSelect = false;
        FDisjunctCellSelect = false;
    }
}

void TMouseActions::SetDisjunctColSelect(bool value) {
    FDisjunctColSelect = value;
    if (value && IsDesigning()) {
        FDisjunctRowSelect = false;
        FDisjunctCellSelect = false;
    }
}

void TMouseActions::SetDisjunctCellSelect(bool value) {
    FDisjunctCellSelect = value;
    if (value && IsDesigning()) {
        FDisjunctRowSelect = false;
        FDisjunctColSelect = false;
    }
}

// Switching on brings disjunct row selection and CheckAllCheck with it, and through the setter
// also clears the other two modes while designing. Switching off leaves both on. The repaint
// request goes out even if the value is unchanged.
void TMouseActions::SetHotmailRowSelect(bool value) {
    FHotmailRowSelect = value;
    if (value) {
        SetDisjunctRowSelect(true);
        CheckAllCheck = true;
    }
    if (OnInvalidate) OnInvalidate(this);
}

void TMouseActions::SetWheelAction(TWheelAction value) {
    if (FWheelAction == value) return;
    FWheelAction = value;
    if (OnChange) OnChange(this);
}

// Turning it on asks the handler to end editing, again on each call with true; turning it off only
// stores the value.
void TMouseActions::SetEditOnDblClickOnly(bool value) {
    FEditOnDblClickOnly = value;
    if (value && OnDisableEdit) OnDisableEdit(this);
}

void TMouseActions::Assign(const ui::TPersistent* source) {
    auto* s = dynamic_cast<const TMouseActions*>(source);
    if (!s) return;
    ColSelect = s->ColSelect;
    RowSelect = s->RowSelect;
    AllSelect = s->AllSelect;
    DirectEdit = s->DirectEdit;
    DirectComboDrop = s->DirectComboDrop;
    DirectComboClose = s->DirectComboClose;
    DirectDateClose = s->DirectDateClose;
    DirectDateDrop = s->DirectDateDrop;
    // Copied as they stand, so a source with several disjunct modes on keeps that combination even
    // while designing.
    FDisjunctRowSelect = s->FDisjunctRowSelect;
    FDisjunctColSelect = s->FDisjunctColSelect;
    AllColumnSize = s->AllColumnSize;
    AllRowSize = s->AllRowSize;
    CaretPositioning = s->CaretPositioning;
    SizeFixedCol = s->SizeFixedCol;
    SizeFixedRow = s->SizeFixedRow;
    FDisjunctCellSelect = s->FDisjunctCellSelect;
    FixedRowsEdit = s->FixedRowsEdit;
    FixedColsEdit = s->FixedColsEdit;
    FixedRowsEditor = s->FixedRowsEditor;
    FixedColsEditor = s->FixedColsEditor;
    RangeSelectAndEdit = s->RangeSelectAndEdit;
    NoAutoRangeScroll = s->NoAutoRangeScroll;
    PreciseCheckBoxCheck = s->PreciseCheckBoxCheck;
    PreciseNodeClick = s->PreciseNodeClick;
    CheckAllCheck = s->CheckAllCheck;
    NodeAllExpandContract = s->NodeAllExpandContract;
    MoveRowOnNodeClick = s->MoveRowOnNodeClick;
    RowSelectPersistent = s->RowSelectPersistent;
    SelectOnRightClick = s->SelectOnRightClick;
    NoScrollOnPartialRow = s->NoScrollOnPartialRow;
    NoScrollOnPartialCol = s->NoScrollOnPartialCol;
    WheelIncrement = s->WheelIncrement;
    FWheelAction = s->FWheelAction;
    AutoSizeColOnDblClick = s->AutoSizeColOnDblClick;
    DisjunctRowSelectNoCtrl = s->DisjunctRowSelectNoCtrl;
    TouchScroll = s->TouchScroll;
    WheelActive = s->WheelActive;
    AutoFocus = s->AutoFocus;
}

// ---- TBands -----------------------------------------------------------------------------------

void TBands::ChangedWhileActive() {
    // Lengths and colours set while the bands are off are stored without a report; SetActive
    // reports once they are switched on.
    if (FActive && OnChange) OnChange(this);
}

void TBands::SetActive(bool value) {
    if (FActive == value) return;
    FActive = value;
    // Calls OnChange itself, because ChangedWhileActive would stay silent when the bands have just
    // been switched off.
    if (OnChange) OnChange(this);
}

void TBands::SetPrimaryLength(int value) {
    if (FPrimaryLength == value) return;
    FPrimaryLength = value;
    // FTotalLength is kept equal to the sum of both lengths, 2 and 3 giving 5, and is updated
    // before the callback so that a handler reads the new total.
    FTotalLength = FPrimaryLength + FSecondaryLength;
    ChangedWhileActive();
}

void TBands::SetSecondaryLength(int value) {
    if (FSecondaryLength == value) return;
    FSecondaryLength = value;
    FTotalLength = FPrimaryLength + FSecondaryLength;
    ChangedWhileActive();
}

void TBands::SetPrimaryColor(ui::TColor value) {
    if (FPrimaryColor == value) return;
    FPrimaryColor = value;
    ChangedWhileActive();
}

void TBands::SetSecondaryColor(ui::TColor value) {
    if (FSecondaryColor == value) return;
    FSecondaryColor = value;
    ChangedWhileActive();
}

void TBands::Assign(const ui::TPersistent* source) {
    auto* s = dynamic_cast<const TBands*>(source);
    if (!s) return;
    FActive = s->FActive;
    FPrimaryColor = s->FPrimaryColor;
    FPrimaryLength = s->FPrimaryLength;
    FSecondaryColor = s->FSecondaryColor;
    FSecondaryLength = s->FSecondaryLength;
    // Worked out from the copied lengths, so the sum holds whatever the source's total is.
    FTotalLength = FPrimaryLength + FSecondaryLength;
    Print = s->Print;
}

// ---- TSyncGrid --------------------------------------------------------------------------------

void TSyncGrid::SetGrid(ui::TStringGrid* value) {
    // A grid cannot be its own partner: such a call is ignored and the previous partner stays.
    // Null passes and clears the partner.
    if (value && static_cast<ui::TComponent*>(value) == FOwner) return;
    FGrid = value;
    // The owner is told when the partner is destroyed, so that it can let go of it (its
    // Notification sets the grid to nil) instead of keeping a dangling partner.
    if (FGrid && FOwner) FGrid->FreeNotification(FOwner);
}

void TSyncGrid::Assign(const ui::TPersistent* source) {
    auto* s = dynamic_cast<const TSyncGrid*>(source);
    if (!s) return;
    // If the source's partner is this object's owner, SetGrid refuses it and the current partner
    // stays, while the flags below are still copied.
    SetGrid(s->FGrid);
    ScrollHorizontal = s->ScrollHorizontal;
    ScrollVertical = s->ScrollVertical;
    SelectionRow = s->SelectionRow;
    SelectionColumn = s->SelectionColumn;
    MoveRow = s->MoveRow;
    MoveColumn = s->MoveColumn;
}

// ---- hover buttons ----------------------------------------------------------------------------

void THoverButtonsCollectionItem::Assign(const ui::TPersistent* source) {
    auto* s = dynamic_cast<const THoverButtonsCollectionItem*>(source);
    if (!s) return;
    Tag = s->Tag;
    Flat = s->Flat;
    Enabled = s->Enabled;
    Caption = s->Caption;
    Hint = s->Hint;
    FPicture.Assign(&s->FPicture);
    Width = s->Width;
}

// The collection owns its items; the returned pointer is borrowed and ends with Delete or Assign.
// Adding more items does not move it, since the list holds pointers.
THoverButtonsCollectionItem* THoverButtonsCollection::Add() {
    FItems.push_back(std::make_unique<THoverButtonsCollectionItem>(this));
    return FItems.back().get();
}

THoverButtonsCollectionItem* THoverButtonsCollection::Insert(int index) {
    // Count() itself is allowed and appends: with 3 items, 0 to 3 are valid here, but only 0 to 2
    // in GetItems.
    if (index < 0 || index > Count())
        throw rtl::EListError("List index out of bounds (" + std::to_string(index) + ")");
    auto it = FItems.insert(FItems.begin() + index, std::make_unique<THoverButtonsCollectionItem>(this));
    return it->get();
}

void THoverButtonsCollection::Delete(int index) {
    // Called for its range check alone, which throws before anything is erased.
    GetItems(index);
    FItems.erase(FItems.begin() + index);
}

THoverButtonsCollectionItem* THoverButtonsCollection::GetItems(int index) const {
    if (index < 0 || index >= Count())
        throw rtl::EListError("List index out of bounds (" + std::to_string(index) + ")");
    return FItems[static_cast<std::size_t>(index)].get();
}

void THoverButtonsCollection::SetItems(int index, const THoverButtonsCollectionItem* value) {
    // Copies the contents into the item already there, so the caller keeps ownership of value and
    // pointers to the item stay good.
    GetItems(index)->Assign(value);
}

void THoverButtonsCollection::Assign(const ui::TPersistent* source) {
    auto* s = dynamic_cast<const THoverButtonsCollection*>(source);
    if (!s) {
        ui::TPersistent::Assign(source);
        return;
    }
    // Must come before the clear, which would otherwise destroy the very items about to be copied.
    if (s == this) return;
    FItems.clear();
    // Each copy is made by Add, so the new items belong to this collection and not to the source.
    for (const auto& item : s->FItems) Add()->Assign(item.get());
}

void THoverButtons::Assign(const ui::TPersistent* source) {
    auto* s = dynamic_cast<const THoverButtons*>(source);
    if (!s) return;
    Enabled = s->Enabled;
    // Replaces the whole button list, so pointers to the earlier buttons are no longer valid.
    FButtons.Assign(&s->FButtons);
    Column = s->Column;
    Position = s->Position;
    Rows = s->Rows;
    MoveActiveRow = s->MoveActiveRow;
}

// ---- TZvHintInfo ------------------------------------------------------------------------------

void TZvHintInfo::Assign(const ui::TPersistent* source) {
    auto* s = dynamic_cast<const TZvHintInfo*>(source);
    if (!s) return;
    Title = s->Title;
    Notes = s->Notes;
    ShowHelp = s->ShowHelp;
    FPicture.Assign(&s->FPicture);
    WideTitle = s->WideTitle;
    WideNotes = s->WideNotes;
}

// Only Title and Notes decide: a hint with just a picture, WideTitle or WideNotes still counts as
// empty.
bool TZvHintInfo::IsEmpty() const {
    // The text of a list holds a line break for every line, an empty one too.
    return Title.isEmpty() && Notes.isEmpty();
}

}  // namespace grid
