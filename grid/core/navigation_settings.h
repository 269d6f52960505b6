#pragma once
// Behaviour switches the grid groups into settings objects: keyboard navigation, editing and
// clipboard (TNavigation), the mouse (TMouseActions), alternating row bands (TBands), a second
// grid kept in step with this one (TSyncGrid), buttons over the row under the mouse
// (THoverButtons), and the content of an Office-style hint (TZvHintInfo). They hold values, fire
// their change events and copy themselves; the parts of the grid that read a switch give it its
// meaning. Assign copies only from an object of the same class, ignores any other source and
// never fires a change event.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "grid/core/settings_owner.h"
#include "grid/support/gdip_picture.h"
#include "platform/ui/graphic.h"
#include "platform/ui/graphics.h"

namespace ui {
class TComponent;
class TStringGrid;
}  // namespace ui

namespace grid {

enum TClipboardPasteAction : std::uint8_t { paReplace, paInsert };
enum TAdvanceDirection : std::uint8_t { adLeftRight, adTopBottom, adLeftRightInRow, adTopBottomInCol };
enum TInsertPosition : std::uint8_t { pInsertBefore, pInsertAfter };
enum THomeEndAction : std::uint8_t { heFirstLastColumn, heFirstLastRow, heFirstLastCell };
enum TCursorAdvance : std::uint8_t { caDefault, caSnake, caLoop };
enum TClipboardCutAction : std::uint8_t { caClear, caRemove };

class TNavigation : public ui::TPersistent {
public:
    TNavigation() = default;
    // Every switch but KeepScrollOnSort.
    void Assign(const ui::TPersistent* source) override;

    bool AllowInsertRow = false;
    bool AllowDeleteRow = false;
    bool AdvanceOnEnter = false;
    bool AdvanceInsert() const { return FAdvanceInsert; }
    void SetAdvanceInsert(bool value);  // OnChange on a change
    bool AutoGotoWhenSorted = false;
    bool AutoGotoIncremental = false;
    bool AutoComboDropSize = false;
    bool AutoComboSelect = true;
    bool AllowClipboardShortCuts = false;
    bool AllowRTFClipboard = false;
    bool AllowSmartClipboard = false;
    bool AllowClipboardAlways = false;
    bool AllowClipboardColGrow = true;
    bool AllowClipboardRowGrow = true;
    TClipboardPasteAction ClipboardPasteAction = paReplace;
    bool CopyHTMLTagsToClipboard = true;
    TAdvanceDirection AdvanceDirection() const { return FAdvanceDirection; }
    void SetAdvanceDirection(TAdvanceDirection value);  // OnChange on a change
    bool AdvanceAuto() const { return FAdvanceAuto; }
    void SetAdvanceAuto(bool value);  // turning on also sets AdvanceOnEnter
    bool AdvanceAutoEdit = true;
    bool CursorWalkEditor = false;
    bool CursorWalkAlwaysEdit = true;
    bool MoveRowOnSort = false;
    bool KeepScrollOnSort = false;
    bool ImproveMaskSel = false;
    bool AlwaysEdit = false;
    TInsertPosition InsertPosition = pInsertBefore;
    bool LineFeedOnEnter = false;
    THomeEndAction HomeEndKey = heFirstLastColumn;
    bool KeepHorizScroll = false;
    bool AllowFmtClipboard = false;
    bool TabToNextAtEnd = false;
    bool EditSelectAll = true;
    TAdvanceDirection TabAdvanceDirection = adLeftRight;
    bool SkipFixedCells = true;
    bool SkipDisabledRows = true;
    bool AllowCtrlEnter = true;
    bool AppendOnArrowDown = false;
    bool LeftRightRowSelect = true;
    bool MoveScrollOnly = false;
    bool ComboGetUpDown = true;
    bool AdvanceOnEnterLoop = true;
    TCursorAdvance CursorAdvance = caDefault;
    bool AdvanceSkipReadOnlyCells = true;
    bool CursorMoveRows = false;
    bool AllowEditButtonCells = false;
    TClipboardCutAction ClipboardCutAction = caClear;

    TSettingsNotifyEvent OnChange;

private:
    void Changed();
    bool FAdvanceInsert = false;
    TAdvanceDirection FAdvanceDirection = adLeftRight;
    bool FAdvanceAuto = false;
};

enum TGridFixedCellEdit : std::uint8_t { fceNone, fceDblClick, fceLeftClick, fceRightClick };
enum TGridFixedCellEditor : std::uint8_t { fceEdit, fceComboEdit, fceComboList };
enum TWheelAction : std::uint8_t { waMoveSelection, waScroll };
enum TWheelActive : std::uint8_t { waFocus, waMouseOver };

// (sender, answer; starts False)
using TIsDesigningEvent = std::function<void(ui::TPersistent* sender, bool& isDesigning)>;

class TMouseActions : public ui::TPersistent {
public:
    // The owner is not kept.
    explicit TMouseActions(ui::TComponent* owner = nullptr);
    // Every switch but HotmailRowSelect, EditOnDblClickOnly and FixedComboValues.
    void Assign(const ui::TPersistent* source) override;

    bool ColSelect = false;
    bool RowSelect = false;
    bool AllSelect = false;
    bool DirectEdit = false;
    bool DirectComboDrop = false;
    bool DirectComboClose = false;
    bool DirectDateClose = false;
    bool DirectDateDrop = false;
    // The three disjunct selections: turning one on while OnIsDesigning answers True clears the
    // other two.
    bool DisjunctRowSelect() const { return FDisjunctRowSelect; }
    void SetDisjunctRowSelect(bool value);
    // The same field, written without the design-time rule.
    bool DisjunctRowSelectDirect() const { return FDisjunctRowSelect; }
    void SetDisjunctRowSelectDirect(bool value) { FDisjunctRowSelect = value; }
    bool DisjunctColSelect() const { return FDisjunctColSelect; }
    void SetDisjunctColSelect(bool value);
    bool AllColumnSize = false;
    bool AllRowSize = false;
    bool CaretPositioning = false;
    bool SizeFixedCol = false;
    bool SizeFixedRow = false;
    bool DisjunctCellSelect() const { return FDisjunctCellSelect; }
    void SetDisjunctCellSelect(bool value);
    TGridFixedCellEdit FixedRowsEdit = fceNone;
    TGridFixedCellEdit FixedColsEdit = fceNone;
    TGridFixedCellEditor FixedRowsEditor = fceEdit;
    TGridFixedCellEditor FixedColsEditor = fceEdit;
    // Turning on also sets DisjunctRowSelect and CheckAllCheck; then OnInvalidate.
    bool HotmailRowSelect() const { return FHotmailRowSelect; }
    void SetHotmailRowSelect(bool value);
    bool RangeSelectAndEdit = false;
    bool NoAutoRangeScroll = false;
    bool PreciseCheckBoxCheck = false;
    bool PreciseNodeClick = true;
    bool CheckAllCheck = false;
    bool NodeAllExpandContract = false;
    bool MoveRowOnNodeClick = false;
    bool RowSelectPersistent = false;
    bool SelectOnRightClick = false;
    bool NoScrollOnPartialRow = false;
    bool NoScrollOnPartialCol = false;
    int WheelIncrement = 0;
    TWheelAction WheelAction() const { return FWheelAction; }
    void SetWheelAction(TWheelAction value);  // OnChange on a change
    bool AutoSizeColOnDblClick = true;
    // Turning on fires OnDisableEdit.
    bool EditOnDblClickOnly() const { return FEditOnDblClickOnly; }
    void SetEditOnDblClickOnly(bool value);
    bool DisjunctRowSelectNoCtrl = false;
    const QStringList& FixedComboValues() const { return FFixedComboValues; }
    void SetFixedComboValues(const QStringList& value) { FFixedComboValues = value; }
    bool TouchScroll = false;
    TWheelActive WheelActive = waFocus;
    bool AutoFocus = false;

    TSettingsNotifyEvent OnChange;
    TSettingsNotifyEvent OnInvalidate;
    TIsDesigningEvent OnIsDesigning;
    TSettingsNotifyEvent OnDisableEdit;

private:
    bool IsDesigning();
    bool FDisjunctRowSelect = false;
    bool FDisjunctColSelect = false;
    bool FDisjunctCellSelect = false;
    bool FHotmailRowSelect = false;
    TWheelAction FWheelAction = waMoveSelection;
    bool FEditOnDblClickOnly = false;
    QStringList FFixedComboValues;
};

// Alternating row bands. TotalLength is always PrimaryLength + SecondaryLength.
class TBands : public ui::TPersistent {
public:
    TBands() = default;
    // Active, the two colours, the two lengths and Print.
    void Assign(const ui::TPersistent* source) override;

    bool Print = false;
    bool Active() const { return FActive; }
    void SetActive(bool value);  // OnChange on a change
    int TotalLength() const { return FTotalLength; }
    // A changed value is stored; OnChange fires only while the bands are active.
    int PrimaryLength() const { return FPrimaryLength; }
    void SetPrimaryLength(int value);
    int SecondaryLength() const { return FSecondaryLength; }
    void SetSecondaryLength(int value);
    ui::TColor PrimaryColor() const { return FPrimaryColor; }
    void SetPrimaryColor(ui::TColor value);
    ui::TColor SecondaryColor() const { return FSecondaryColor; }
    void SetSecondaryColor(ui::TColor value);

    TSettingsNotifyEvent OnChange;

private:
    void ChangedWhileActive();
    bool FActive = false;
    int FTotalLength = 2;
    int FSecondaryLength = 1;
    int FPrimaryLength = 1;
    ui::TColor FSecondaryColor = ui::clWindow;
    ui::TColor FPrimaryColor = ui::clInfoBk;
};

// A second grid kept in step with the owner for scrolling, selection and row and column moves.
// The grid is not owned and never the owner itself; setting it asks the partner to notify the
// owner of its destruction (the owner's Notification then sets the grid to nil).
class TSyncGrid : public ui::TPersistent {
public:
    explicit TSyncGrid(ui::TComponent* owner) : FOwner(owner) {}
    // Grid (through its writer) and the six flags.
    void Assign(const ui::TPersistent* source) override;

    ui::TComponent* Owner() const { return FOwner; }
    ui::TStringGrid* Grid() const { return FGrid; }
    void SetGrid(ui::TStringGrid* value);
    bool ScrollHorizontal = false;
    bool ScrollVertical = false;
    bool SelectionRow = false;
    bool SelectionColumn = false;
    bool MoveRow = false;
    bool MoveColumn = false;

private:
    ui::TComponent* FOwner;
    ui::TStringGrid* FGrid = nullptr;
};

class THoverButtonsCollection;

class THoverButtonsCollectionItem : public ui::TPersistent {
public:
    explicit THoverButtonsCollectionItem(THoverButtonsCollection* collection = nullptr)
        : FCollection(collection) {}
    // Tag, Flat, Enabled, Caption, Hint, Picture and Width; not ImageIndex.
    void Assign(const ui::TPersistent* source) override;

    THoverButtonsCollection* Collection() const { return FCollection; }
    bool Enabled = true;
    QString Hint;
    ui::TPicture& Picture() { return FPicture; }
    const ui::TPicture& Picture() const { return FPicture; }
    void SetPicture(const ui::TPicture* value) { FPicture.Assign(value); }
    QString Caption;
    int Tag = 0;
    int ImageIndex = 0;
    bool Flat = false;
    int Width = 0;

private:
    THoverButtonsCollection* FCollection;
    ui::TPicture FPicture;
};

// Owns its items.
class THoverButtonsCollection : public ui::TPersistent {
public:
    explicit THoverButtonsCollection(ui::TPersistent* owner) : FOwner(owner) {}
    ui::TPersistent* Owner() const { return FOwner; }
    int Count() const { return static_cast<int>(FItems.size()); }
    THoverButtonsCollectionItem* Add();
    // A new item at index (0..Count).
    THoverButtonsCollectionItem* Insert(int index);
    void Delete(int index);
    void Clear() { FItems.clear(); }
    THoverButtonsCollectionItem* GetItems(int index) const;
    THoverButtonsCollectionItem* Items(int index) const { return GetItems(index); }
    // Copies value into the item at index.
    void SetItems(int index, const THoverButtonsCollectionItem* value);
    // The same number of items, each copied by its Assign.
    void Assign(const ui::TPersistent* source) override;

private:
    ui::TPersistent* FOwner;
    std::vector<std::unique_ptr<THoverButtonsCollectionItem>> FItems;
};

enum THoverButtonPosition : std::uint8_t {
    hbLeftFromColumnLeft,
    hbRightFromColumnLeft,
    hbLeftFromColumnRight,
    hbRightFromColumnRight
};
enum THoverRows : std::uint8_t { hrAll, hrNormal };

class THoverButtons : public ui::TPersistent {
public:
    // owner: the grid (the component the buttons belong to; not owned).
    explicit THoverButtons(ui::TComponent* owner = nullptr) : FOwner(owner), FButtons(this) {}
    // Enabled, Buttons, Column, Position, Rows, MoveActiveRow.
    void Assign(const ui::TPersistent* source) override;

    ui::TComponent* Owner() const { return FOwner; }
    bool Enabled = false;
    int Column = 0;
    THoverButtonPosition Position = hbLeftFromColumnLeft;
    THoverButtonsCollection& Buttons() { return FButtons; }
    const THoverButtonsCollection& Buttons() const { return FButtons; }
    THoverRows Rows = hrNormal;
    bool MoveActiveRow = true;

private:
    ui::TComponent* FOwner;
    THoverButtonsCollection FButtons;
};

// The content of an Office-style hint.
class TZvHintInfo : public ui::TPersistent {
public:
    TZvHintInfo() = default;
    // Title, Notes, ShowHelp, Picture, WideTitle, WideNotes.
    void Assign(const ui::TPersistent* source) override;
    // True when Title and the text of Notes are empty (the picture and wide texts do not count).
    bool IsEmpty() const;

    TGDIPPicture& Picture() { return FPicture; }
    const TGDIPPicture& Picture() const { return FPicture; }
    void SetPicture(const ui::TPersistent* value) { FPicture.Assign(value); }
    bool ShowHelp = false;
    QStringList Notes;
    QString Title;
    QString WideTitle;
    QString WideNotes;

private:
    TGDIPPicture FPicture;
};

}  // namespace grid
