#pragma once
// The multi-column drop-down: an edit whose pop-up is a list of several columns (a string grid with
// a header row). Each item holds one text per column and an optional image; the text of the
// lookup column is what the edit shows for the chosen item. Typing in the edit completes the text
// from the lookup column, typing in the open list searches it, and the columns share the pop-up's
// width in proportion.
//
// The grid drop-down declares classes of the same names for its own pop-up; these live in the
// namespace of this unit and are separate types.
#include "grid/dropdowns/drop_down.h"
#include "platform/ui/grids.h"

#include <QStringList>
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace grid::ZazAdazeZidovoDodaZuda {

class TZazAdazeZidovoDodaZuda;

enum TColumnType { ctText, ctImage };

// A drop-down cell event: the drop-down, the list column and grid row, and the list's canvas.
using TDrawCellEvent =
    std::function<void(ui::TControl* sender, int column, int row, ui::TCanvas& canvas, ui::TRect rect)>;
using TGetCellPropEvent = std::function<void(ui::TControl* sender, int column, int row, ui::TFont& font,
                                             ui::TColor& color, ui::TColor& colorTo)>;
using TGetCellTextEvent = std::function<void(ui::TControl* sender, int column, int row, QString& text)>;

// ---- columns and items --------------------------------------------------------------------------

class TDropDownColumn {
public:
    bool Wordwrap = false;
    int Width = 80;
    bool AutoSize = false;  // fit the width to the content when the list opens
    QString Header;
    ui::TAlignment Alignment = ui::taLeftJustify;
    ui::TColor Color = 0xFFFFFF;
    TColumnType ColumnType = ctText;
    bool Ellipsis = false;
    ui::TFont& Font() { return FFont; }
    const ui::TFont& Font() const { return FFont; }
    void SetFont(const ui::TFont& v) { FFont.Assign(v); }
    void Assign(const TDropDownColumn& source);

private:
    ui::TFont FFont;
};

// Collections of columns and items; adding or deleting fires nothing, their owners lay out again
// themselves.
template <class TItem>
class TDropDownCollection {
public:
    explicit TDropDownCollection(void* owner = nullptr) : FOwner(owner) {}
    TDropDownCollection(const TDropDownCollection&) = delete;
    TDropDownCollection& operator=(const TDropDownCollection&) = delete;
    void* GetOwner() const { return FOwner; }
    int Count() const { return static_cast<int>(FItems.size()); }
    TItem& Items(int index) const { return *FItems.at(static_cast<std::size_t>(index)); }
    void SetItems(int index, const TItem& v) { Items(index).Assign(v); }
    TItem& Add() { return Insert(Count()); }
    TItem& Insert(int index) {
        index = std::clamp(index, 0, Count());
        FItems.insert(FItems.begin() + index, std::make_unique<TItem>());
        return *FItems[static_cast<std::size_t>(index)];
    }
    void Delete(int index) {
        if (index >= 0 && index < Count()) FItems.erase(FItems.begin() + index);
    }
    void Clear() { FItems.clear(); }
    void Assign(const TDropDownCollection& source) {
        if (&source == this) return;
        FItems.clear();
        for (int i = 0; i < source.Count(); ++i) Add().Assign(source.Items(i));
    }
    TChangeEvent OnChange;  // for the items' owner; the collection never fires it

private:
    void* FOwner;
    std::vector<std::unique_ptr<TItem>> FItems;
};

using TDropDownColumns = TDropDownCollection<TDropDownColumn>;

class TDropDownItem {
public:
    int ImageIndex = -1;  // drawn in the ctImage columns from the drop-down's Images
    // Entry k is the text of column k; an item may have fewer entries than there are columns.
    QStringList Text;
    int Tag = 0;
    void Assign(const TDropDownItem& source);
};

class TDropDownItems : public TDropDownCollection<TDropDownItem> {
public:
    using TDropDownCollection::TDropDownCollection;
    // The first item whose text at the column equals the value exactly (with case), −1 when none.
    int IndexInColumn(int column, const QString& value) const;
};

// The text of an item at a column; empty when the item has no entry there.
QString ItemText(const TDropDownItem& item, int column);

// ---- the list grid ------------------------------------------------------------------------------

// The pop-up's list: one header row and one row per item, painted by the grid itself.
class TZvColGrid : public ui::TStringGrid {
public:
    explicit TZvColGrid(ui::TComponent* owner);
    ~TZvColGrid() override;

    TZazAdazeZidovoDodaZuda* DuvAdevAvoz = nullptr;  // the owning drop-down; nil when used alone
    TDropDownColumns& Columns() { return FColumns; }
    void SetColumns(const TDropDownColumns& v) { FColumns.Assign(v); }
    ui::TColor HeaderColor = 0xFFFFFF, HeaderColorTo = 0x808080;
    ui::TColor LineColor = 0x808080;
    ui::TColor FixedLineColor = 0;
    ui::TImageList* Images = nullptr;  // not owned; the drop-down's
    int HeaderHeight = 25;
    ui::TFont& HeaderFont() { return FHeaderFont; }
    void SetHeaderFont(const ui::TFont& v) { FHeaderFont.Assign(v); }
    // The width of the lines the list draws itself; the framework's own lines stay at 0.
    int GridLineWidth() const { return FGridLineWidth; }
    void SetGridLineWidth(int v);
    // Declared for users of the list alone; the painting fires the drop-down's events instead.
    TGetCellPropEvent OnGetCellProp;
    TGetCellTextEvent OnGetCellText;
    ui::TNotifyEvent OnSelect;

    // The highlighted row is a choice (keys and clicks) or only where the wheel left it.
    bool ConfirmSelection() const { return FConfirmSelection; }
    bool MouseWheelSelection() const { return FMouseWheelSelection; }
    int OldRow() const { return FOldRow; }

    void LoadFromDropDown(TZazAdazeZidovoDodaZuda* d);
    // The width that shows every column: borders, columns and a vertical bar when rows are hidden.
    int TotalWidth() const;
    // The cell's rectangle with its full width and height (empty when the cell is not in view).
    ui::TRect GetCellRect(int col, int row) const;
    void AutoSizeColumns();
    void AutoSizeColumn(int col);
    void WordWrapRowHeights();
    virtual void DoSelect();

protected:
    void DrawCell(int col, int row, const ui::TRect& rect, ui::TGridDrawState state) override;
    void KeyDown(std::uint16_t& key, ui::TShiftState shift) override;
    void MouseDown(ui::TMouseButton button, ui::TShiftState shift, int x, int y) override;
    void MouseUp(ui::TMouseButton button, ui::TShiftState shift, int x, int y) override;
    bool DoMouseWheelDown(ui::TShiftState shift, ui::TPoint mousePos) override;
    bool DoMouseWheelUp(ui::TShiftState shift, ui::TPoint mousePos) override;
    void WMKeyDown(ui::TMessage& m) override;
    void WMGetDlgCode(ui::TMessage& m) override;

private:
    bool InPopup() const;
    // The text of a cell as the list shows it: the item's entry, or the grid cell without items.
    QString CellText(int col, int row) const;
    const TDropDownItem* RowItem(int row) const;
    TDropDownColumns FColumns;
    ui::TFont FHeaderFont;
    int FGridLineWidth = 1;
    int FOldRow = 0;
    bool FMouseWheelSelection = false;
    bool FConfirmSelection = false;
};

// ---- the drop-down ------------------------------------------------------------------------------

class TZazAdazeZidovoDodaZuda : public TZvCustomDropDown {
public:
    explicit TZazAdazeZidovoDodaZuda(ui::TComponent* owner);
    ~TZazAdazeZidovoDodaZuda() override;
    void AfterConstruction() override;

    TDropDownItems& Items() { return FItems; }
    const TDropDownItems& Items() const { return FItems; }
    void SetItems(const TDropDownItems& v) { FItems.Assign(v); }
    TDropDownColumns& Columns() { return FColumns; }
    const TDropDownColumns& Columns() const { return FColumns; }
    void SetColumns(const TDropDownColumns& v) { FColumns.Assign(v); }
    int ItemIndex() const { return FItemIndex; }
    void SetItemIndex(int v);
    int LookupColumn() const { return FLookupColumn; }
    void SetLookupColumn(int v);
    int RowCount() const { return FItems.Count(); }
    ui::TFont& HeaderFont() { return FHeaderFont; }
    const ui::TFont& HeaderFont() const { return FHeaderFont; }
    void SetHeaderFont(const ui::TFont& v) { FHeaderFont.Assign(v); }
    // The first item whose lookup text equals the value (with case), −1 when none.
    int GetItemIndex(const QString& value) const;
    // Items added at run time join the edit completion and Enter's lookup at EndUpdate.
    void BeginUpdate() {}
    void EndUpdate() { UpdateLookupList(); }
    void Assign(const ui::TComponent* source);

    // Item navigation of the keys and the wheel; none does anything without items.
    void SelectFirst();
    void SelectLast();
    void SelectNext();
    void SelectPrevious();
    void SelectPageDown();
    void SelectPageUp();

    bool ColumnSizing = false;
    ui::TColor HeaderColorTo = 0x808080, HeaderColor = 0xFFFFFF;
    ui::TColor LineColor = 0xC0C0C0;
    ui::TColor FixedLineColor = 0;
    int HeaderHeight = 25;
    bool MatchCase = false;
    bool MatchStart = true;  // stored only
    bool DropDownAutoWidth = true;
    bool ColumnSizeWithDropDown = true;
    ui::TColor SelectionTextColor = 0x000000;
    int DropDownRowHeight = 22;
    bool CaseSensitive = false;
    ui::TNotifyEvent OnSelect;
    TDrawCellEvent OnDropDownDrawItem;
    TGetCellPropEvent OnDropDownGetItemProp;  // declared; the list does not fire it
    TGetCellTextEvent OnDropDownGetItemText;

    TZvColGrid* ListGrid() const { return FZvColGrid; }
    QString LookupEntry() const { return FLookupEntry; }
    bool WorkMode() const { return FWorkMode; }

    void CreateDropDownForm() override;
    void BeforeDropDown() override;
    void AdjustDropDownHeight(int& height) override;
    void DoShowDropDown() override;
    void PlaceDropDownControl() override;
    void UpdateDropDownSize() override;
    void DoHideDropDown(bool canceled) override;
    void DropDownControlKeyDown(std::uint16_t& key, ui::TShiftState shift) override;
    void DropDownControlKeyUp(std::uint16_t& key, ui::TShiftState shift) override;
    void DropDownControlKeyPress(char16_t& key) override;
    void DropDownFormSizing() override;
    void SelectNextValue() override;
    void SelectPreviousValue() override;
    void SetSelectionColorStyle(TSelectionColorStyle value) override;
    void SetComponentStyle(TRUVIduze style) override;

protected:
    void Change() override;
    void KeyDown(std::uint16_t& key, ui::TShiftState shift) override;
    void KeyUp(std::uint16_t& key, ui::TShiftState shift) override;
    void KeyPress(char16_t& key) override;
    void WMKeyDown(ui::TMessage& m) override;
    void Loaded() override;
    void Notification(ui::TComponent* component, ui::TOperation operation) override;

private:
    friend class TZvColGrid;
    void UpdateLookupList();
    // The lookup list's entry equal to the text in any case, −1 when none.
    int LookupIndexOf(const QString& text) const;
    void SizeColumnsToPopup();
    void GridSelectCell(int row);
    void GridSelect();
    // The list's type-ahead: the item found for the character, −1 for none.
    int TypeAhead(char16_t c);
    bool FindPrefix(const QString& prefix, int& index, QString& text) const;
    void WriteText(const QString& text);
    int ListFixedRows() const;
    bool FTypingAhead = false;  // the type-ahead moves the list's row itself

    bool FShowing = false;
    int FLookupColumn = 0;
    TDropDownItems FItems;
    TDropDownColumns FColumns;
    int FItemIndex = -1;
    ui::TFont FHeaderFont;
    TZvColGrid* FZvColGrid = nullptr;
    bool FWorkMode = true;
    QString FOldValue;  // nothing writes it: any text counts as modified
    QStringList FLookupItems;
    bool FItemChange = false;
    int FItemIdx = -1, FItemSel = 0;
    int FOldItemIndex = -1;
    QString FLookupEntry;
    bool FCompleting = false;
};

}  // namespace grid::ZazAdazeZidovoDodaZuda
