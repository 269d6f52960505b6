/*
 * Declares a drop-down edit control together with the data it shows and the grid it opens. Two
 * owning collections, one for columns and one for items, report structural changes through a
 * single callback each; the control keeps one of each, and the pop-up grid has a separate column
 * collection of its own. Settings are mostly plain fields on the control, so writing one changes
 * no grid by itself; the grid takes them over when the pop-up opens. Control and grid refer to
 * each other by raw pointers: the control steers the grid's current row, and the grid reports
 * selection, keys and events back. Because a selection can be held as an item index or as a grid
 * row, a change to either side has to keep the two in step.
 */
#pragma once
// The unit ZuzEzivezIrazOdevAvov: the grid drop-down, whose pop-up holds a whole string grid
// (sorting, filtering, bands, navigation and in-place editing come with it). The rows come from
// the drop-down's Items or from whatever the program puts into the inner grid; the edit shows the
// LookupColumn text of the chosen row; typing looks rows up or narrows the grid down; the inner
// grid's events are published again as the drop-down's OnGrid events.
//
// Rows and items: ItemIndex always counts items (with UseItems) or data rows from 0 (without);
// SelRow always holds a grid row. Every conversion between the two adds or takes FixedRows.
#include "grid/core/string_grid.h"
#include "grid/dropdowns/drop_down.h"

#include <QStringList>
#include <memory>
#include <vector>

namespace grid::ZuzEzivezIrazOdevAvov {

// Needed because the grid below holds a pointer to the drop-down while the drop-down holds one to
// the grid, so one of the two has to be known by name first.
class TCustomZvGridDropDown;

// These enums are unscoped, so their enumerators land directly in the namespace; the two-letter
// prefixes keep them apart, and a new value must not reuse a name from another enum here.
enum TColumnType : std::uint8_t { ctText, ctImage };
enum TLookupMethod : std::uint8_t { lmLookup, lmNarrowDown, lmNone };
enum TDropDownStyle : std::uint8_t { dsDropDown, dsDropDownList };
enum TGridSorting : std::uint8_t { gsNone, gsSingleColumn, gsMultiColumn };

// ---- columns and items --------------------------------------------------------------------------

class TDropDownColumn {
public:
    // A column holds no link back to its collection. Writing Width or Header on an existing column
    // therefore raises no OnChange, and whoever edits columns in place must see to the refresh.
    TDropDownColumn();
    bool Wordwrap = false;
    int Width = 80;
    bool AutoSize = false;
    QString Header;
    ui::TAlignment Alignment = ui::taLeftJustify;
    ui::TColor Color = 0xFFFFFF;
    TColumnType ColumnType = ctText;
    ui::TFont Font;
    bool Ellipsis = false;
    void Assign(const TDropDownColumn& source);
};

// Owns its columns through unique_ptr, which has two effects. A reference from Items or Add stays
// valid while the vector grows, because only the pointers move, and ends when that column is
// destroyed. The collection also cannot be copied by plain assignment, so copying goes through
// Assign.
class TDropDownColumns {
public:
    int Count() const { return static_cast<int>(FItems.size()); }
    // The bounds check of at() covers both ends: an index equal to Count() throws
    // std::out_of_range, and -1 turns into the largest size_t and throws as well. The method is
    // const, yet the column it returns can be changed.
    TDropDownColumn& Items(int i) const { return *FItems.at(static_cast<std::size_t>(i)); }
    // Appends by inserting at the end: with 3 columns, indexes 0 to 2, it calls Insert(3). Insert
    // must therefore go on accepting an index equal to Count().
    TDropDownColumn& Add() { return Insert(Count()); }
    TDropDownColumn& Insert(int index);
    void Delete(int index);
    void Clear();
    void Assign(const TDropDownColumns& source);
    // Holds one handler; assigning a second replaces the first. It may stay empty.
    TChangeEvent OnChange;

private:
    // The handler gets no arguments, so it cannot tell an insertion from a deletion and has to
    // read the collection again.
    void Changed() {
        if (OnChange) OnChange();
    }
    std::vector<std::unique_ptr<TDropDownColumn>> FItems;
};

// The base of polymorphic items: the collection destroys them through pointers to this class, so
// the virtual destructor is what lets a descendant's own members be released.
class TDropDownItem {
public:
    virtual ~TDropDownItem() = default;
    // The default lies outside the range of image indexes, which start at 0, so an item has no
    // image until one is set.
    int ImageIndex = -1;
    // One text per column.
    const QStringList& Text() const { return FText; }
    // Replaces the whole list and tells nobody: the item does not know its collection, so OnChange
    // is not raised. The list may be shorter or longer than the number of columns; TextAt covers
    // the short case.
    void SetText(const QStringList& v) { FText = v; }
    // The text of a column; empty for a column the item has no text for.
    QString TextAt(int col) const { return col >= 0 && col < FText.size() ? FText[col] : QString(); }
    // The source arrives as the base type. An override that copies extra fields has to find out
    // whether the source really is its own class before reading them, and should still call this
    // version for the image and texts.
    virtual void Assign(const TDropDownItem& source);

private:
    QStringList FText;
};

// Works like the column collection, but its elements can be of a descendant class: CreateItem
// decides which. A descendant collection should therefore override CreateItem rather than put
// foreign items in. The destructor is defaulted and does not call Changed, so destroying the
// collection raises no OnChange.
class TDropDownItems {
public:
    virtual ~TDropDownItems() = default;
    int Count() const { return static_cast<int>(FItems.size()); }
    // Returns the base type; code that needs a descendant's fields has to cast. Bad indexes,
    // negative ones included, throw std::out_of_range.
    TDropDownItem& Items(int i) const { return *FItems.at(static_cast<std::size_t>(i)); }
    TDropDownItem& Add() { return Insert(Count()); }
    TDropDownItem& Insert(int index);
    void Delete(int index);
    void Clear();
    void Assign(const TDropDownItems& source);
    TChangeEvent OnChange;

protected:
    // The item class of the collection; a descendant collection answers its own.
    virtual std::unique_ptr<TDropDownItem> CreateItem() const { return std::make_unique<TDropDownItem>(); }

private:
    // An unset handler is simply passed over, so a collection can be filled before anything is
    // listening.
    void Changed() {
        if (OnChange) OnChange();
    }
    std::vector<std::unique_ptr<TDropDownItem>> FItems;
};

// ---- the pop-up grid ----------------------------------------------------------------------------

class TZvColGrid : public ZOzeVuzuroVize {
public:
    explicit TZvColGrid(ui::TComponent* owner);
    ~TZvColGrid() override;

    // A back pointer without ownership, null until SetDropDown is called. Code in the grid has to
    // test it before reaching for the drop-down.
    TCustomZvGridDropDown* DuvAdevAvoz = nullptr;
    void SetDropDown(TCustomZvGridDropDown* value) { DuvAdevAvoz = value; }
    // A separate object from the drop-down's Columns. Since the collection cannot be copied by
    // plain assignment, the contents come over by Assign, and a later edit of one set does not
    // show in the other.
    TDropDownColumns Columns;
    ui::TColor HeaderColor = ui::clWhite;
    ui::TColor HeaderColorTo = 0x808080;
    // The drop-down has a LineColor too, with a different default (0xC0C0C0). They are two fields,
    // and writing one leaves the other as it was.
    ui::TColor LineColor = 0x808080;
    ui::TColor FixedLineColor = 0x808080;
    // Not owned. The image list can be destroyed before the grid, and Notification is the place
    // where the component framework reports such a removal.
    ui::TImageList* Images = nullptr;
    int HeaderHeight = 25;
    ui::TFont HeaderFont;
    // The grid's own line width; the framework grid draws no lines of its own.
    int GridLineWidth() const { return FGridLineWidth; }
    void SetGridLineWidth(int value);
    ui::TNotifyEvent OnSelect;
    // The current row was chosen by a click or a key rather than by the wheel.
    bool ConfirmSelection = false;
    // A left press and its release are being handled: the cell selection comes from the mouse.
    bool InPress() const { return FInPress; }

    virtual void DoSelect();
    // The drop-down's settings (at each opening), its items as rows, a column's automatic width
    // and the rows' heights for word-wrapped columns.
    void ApplySettings();
    // Rows loaded from items carry their item in the first cell's object, which ItemIndexOfRow and
    // RowOfItemIndex depend on. Code that fills or moves rows has to keep that object with its
    // row.
    void LoadItems();
    void AutoSizeColumn(int col);
    void UpdateRowHeights();
    // The header rows take the pop-up grid's own header colours and font over the look's.
    void GetVisualProperties(int col, int row, ui::TGridDrawState& state, bool print, bool select, bool remap,
                             ui::TBrush& brush, ui::TColor& colorTo, ui::TColor& mirrorColor,
                             ui::TColor& mirrorColorTo, ui::TFont& font, TAlignment& ha, TVAlignment& va,
                             bool& ww, TCellGradientDirection& gd) override;

protected:
    void Notification(ui::TComponent* component, ui::TOperation operation) override;
    // The cell as the string grid paints it, then the pop-up grid's own lines.
    void DrawCell(int col, int row, const ui::TRect& rect, ui::TGridDrawState state) override;
    // The result is the answer to a requested move of the current cell: false refuses it, and the
    // current row stays where it was.
    bool SelectCell(int col, int row) override;
    void Resize() override;
    void WndProc(ui::TMessage& m) override;
    // The key comes by reference, so a handler can set it to 0 to mark it as used up and keep
    // later handling from acting on it.
    void KeyDown(std::uint16_t& key, ui::TShiftState shift) override;
    void WMKeyDown(ui::TMessage& m) override;
    void WMChar(ui::TMessage& m) override;
    // Works as a pair with MouseUp: InPress has to cover the handling of both, so an early return
    // in either must not leave FInPress set, or a later selection by key would look like one by
    // mouse.
    void MouseDown(ui::TMouseButton button, ui::TShiftState shift, int x, int y) override;
    void MouseUp(ui::TMouseButton button, ui::TShiftState shift, int x, int y) override;
    // The result tells the caller whether the wheel step was handled here.
    bool DoMouseWheelDown(ui::TShiftState shift, ui::TPoint mousePos) override;
    bool DoMouseWheelUp(ui::TShiftState shift, ui::TPoint mousePos) override;

private:
    bool OnPopupForm() const;
    QString RowText(int col, int row) const;
    int ImageRoom(int col, int row) const;
    int FGridLineWidth = 1;
    bool FInPress = false;
};

// ---- event types of the OnGrid events -----------------------------------------------------------

using TAnchorClickEvent =
    std::function<void(ui::TComponent* sender, int row, int col, const QString& anchor, bool& autoHandle)>;
using TAnchorEvent = std::function<void(ui::TComponent* sender, int row, int col, const QString& anchor)>;
using TAnchorHintEvent = std::function<void(ui::TComponent* sender, int row, int col, QString& anchor)>;
using TColumnSizingEvent = std::function<void(ui::TComponent* sender, int col, int columnSize)>;
using TRowSizingEvent = std::function<void(ui::TComponent* sender, int row, int rowSize)>;
using TMoveAllowEvent = std::function<void(ui::TComponent* sender, int index, bool& allow)>;
using TSearchEditChangeEvent =
    std::function<void(ui::TComponent* sender, const QString& value, bool& defaultSearch)>;
using TSpinClickEvent = std::function<void(ui::TComponent* sender, int col, int row, int value, bool up)>;
using TRightClickCellEvent = std::function<void(ui::TComponent* sender, int row, int col)>;

// ---- the drop-down ------------------------------------------------------------------------------

class TCustomZvGridDropDown : public TZvCustomDropDown {
public:
    explicit TCustomZvGridDropDown(ui::TComponent* owner);
    ~TCustomZvGridDropDown() override;
    // A separate step for work that needs the complete object. In C++ a virtual call inside this
    // class's constructor runs this class's version, so a descendant's CreateItems could not take
    // part there.
    void AfterConstruction() override;

    // The first added virtual operation: the item collection's factory.
    virtual std::unique_ptr<TDropDownItems> CreateItems();

    // ---- settings --------------------------------------------------------------------------
    TDropDownItems& Items() { return *FItems; }
    // Copies into the existing collection instead of replacing it, so a reference obtained from
    // Items() still refers to the drop-down's collection afterwards.
    void SetItems(const TDropDownItems& v) { FItems->Assign(v); }
    TDropDownColumns& Columns() { return FColumns; }
    void SetColumns(const TDropDownColumns& v) { FColumns.Assign(v); }
    // Decides what ItemIndex counts. Switching it converts nothing: an index stored under one
    // setting keeps its number and then means something else.
    bool UseItems = true;
    int ItemIndex() const { return FItemIndex; }
    void SetItemIndex(int value);
    int LookupColumn() const { return FLookupColumn; }
    // Just stores the column. FLookupItems stays as it was last built until BuildLookupItems runs
    // again, for instance through EndUpdate.
    void SetLookupColumn(int v) { FLookupColumn = v; }
    TLookupMethod LookupMethod() const { return FLookupMethod; }
    void SetLookupMethod(TLookupMethod v) { FLookupMethod = v; }
    TDropDownStyle Style() const { return FStyle; }
    void SetStyle(TDropDownStyle v);
    // Separate from MatchCase below, which governs auto-completion; setting one leaves the other
    // unchanged.
    bool CaseSensitive = false;
    bool AutoShowDropDown = false;
    TGridSorting Sorting() const { return FSorting; }
    // Stores the value without touching the grid, so a pop-up that is already open does not change
    // through this call.
    void SetSorting(TGridSorting v) { FSorting = v; }
    bool GridEditable = false;
    bool RowSelect = true;
    bool ColumnSizing = false, ColumnMoving = false, RowSizing = false, RowMoving = false;
    // Each column has an AutoSize flag of its own, off by default, while this control-wide switch
    // is on by default.
    bool AutoSizeColumns = true;
    bool ColumnSizeWithDropDown = true;
    bool DropDownAutoWidth = true;
    int DropDownRowHeight = 22;
    int HeaderHeight() const { return FHeaderHeight; }
    void SetHeaderHeight(int v) { FHeaderHeight = v; }
    // Hands out the live font: changes made through this reference take effect on the stored font
    // directly, without passing through SetHeaderFont.
    ui::TFont& HeaderFont() { return FHeaderFont; }
    void SetHeaderFont(const ui::TFont& f) { FHeaderFont.Assign(f); }
    ui::TColor HeaderColor = 0xFFFFFF;
    ui::TColor HeaderColorTo = 0x808080;
    ui::TColor LineColor() const { return FLineColor; }
    void SetLineColor(ui::TColor v) { FLineColor = v; }
    ui::TColor FixedLineColor = 0x808080;
    bool HoverRow = false;
    ui::TColor HoverRowColor = ui::clInfoBk;
    ui::TColor HoverRowColorTo = ui::clNone;
    // Set by the looks; not applied to the grid.
    ui::TColor SelectionTextColor = ui::clBlack;
    ui::TImageList* GridImages() const { return FGridImages; }
    void SetGridImages(ui::TImageList* v);
    TSearchFooter& SearchFooter() { return *FSearchFooter; }
    // This and the next three setters follow one pattern: the settings object is created once,
    // owned by the drop-down, and only its contents are overwritten. The references from the
    // matching getters stay usable, and the caller keeps its own object.
    void SetSearchFooter(const TSearchFooter& v) { FSearchFooter->Assign(&v); }
    TBands& Bands() { return *FBands; }
    void SetBands(const TBands& v) { FBands->Assign(&v); }
    TNavigation& Navigation() { return *FNavigation; }
    void SetNavigation(const TNavigation& v) { FNavigation->Assign(&v); }
    TMouseActions& MouseActions() { return *FMouseActions; }
    void SetMouseActions(const TMouseActions& v) { FMouseActions->Assign(&v); }
    ui::TNotifyEvent OnSelect;
    // Auto-completion compares exactly.
    bool MatchCase = false;

    // ---- state ------------------------------------------------------------------------------
    int RowCount() const { return GetItemCount(); }
    // RowCount is a second name for this, so a change of the counting rule here affects both.
    int GetItemCount() const;
    // A raw pointer that starts as null, so code that may run before the grid exists has to test
    // it.
    TZvColGrid* GetGrid() const { return FGrid; }
    // With one fixed row and UseItems off, data row 4 is grid row 5. The value -1 must be tested
    // before converting: -1 + 1 gives 0, which is a header row and not "nothing selected".
    int SelRow() const { return FSelRow; }
    int OldItemIndex() const { return FOldItemIndex; }
    QString LookupEntry() const { return FLookupEntry; }
    // Returns the list itself, not a copy; the contents behind the reference change when the list
    // is rebuilt.
    const QStringList& LookupItems() const { return FLookupItems; }
    bool NodeCell() const { return FNodeCell; }
    bool WorkMode() const { return FWorkMode; }
    std::uint32_t GetVersionNr() const override;
    // Does nothing and counts no nesting, so changes made before EndUpdate still raise their
    // notifications. Each EndUpdate rebuilds the lookup list at once: two nested pairs rebuild it
    // twice.
    void BeginUpdate() {}
    void EndUpdate() { BuildLookupItems(); }
    // Accepts any component, so the kind of the source has to be established before drop-down
    // settings can be read from it.
    void Assign(const ui::TComponent* source);

    // Rows and items: the item of a grid row (its first cell's object) and the first data row
    // holding an item.
    int ItemIndexOfRow(int row) const;
    // Needs a search instead of arithmetic, because sorting moves rows along with their objects.
    // With one fixed row and five items, item 0 sits in grid row 1 when unsorted but in row 5
    // after a sort that puts it last.
    int RowOfItemIndex(int index) const;

    // ---- lookup and navigation ---------------------------------------------------------------
    bool FindLookupText(QString s, QString& text, int& position);
    // Receives one UTF-16 unit, so a character outside the basic plane does not fit into a single
    // call.
    int LookupChar(char16_t key);
    void BuildLookupItems();
    void SelectFirstRow();
    void SelectLastRow();
    void SelectNextRow();
    void SelectPreviousRow();
    void PageDownRow();
    void PageUpRow();
    void ScaleColumnsToWidth();

    // ---- the pop-up (overrides of the base's operations) ----------------------------------
    void CreateDropDownForm() override;
    void BeforeDropDown() override;
    // The height is both input and result: the proposed value comes in and the adjusted one goes
    // back through the same variable.
    void AdjustDropDownHeight(int& height) override;
    void FocusDropDownControl() override;
    void DoShowDropDown() override;
    void PlaceDropDownControl() override;
    void UpdateDropDownSize() override;
    // The flag separates a dismissed pop-up from an accepted choice; work that belongs to
    // acceptance has to test it.
    void DoHideDropDown(bool canceled) override;
    void DropDownFormHide() override;
    // Public, unlike the edit's own KeyDown further down. The inner grid is neither a descendant
    // nor a friend, so it could not call these key operations through its back pointer if they
    // were protected.
    void DropDownControlKeyDown(std::uint16_t& key, ui::TShiftState shift) override;
    void DropDownControlKeyUp(std::uint16_t& key, ui::TShiftState shift) override;
    void DropDownControlKeyPress(char16_t& key) override;
    void DropDownFormSizing() override;
    void SelectNextValue() override;
    void SelectPreviousValue() override;
    void SetSelectionColorStyle(TSelectionColorStyle value) override;
    void SetComponentStyle(TRUVIduze style) override;

    // ---- selection from the grid ---------------------------------------------------------------
    void GridSelectCell(ui::TControl* sender, int col, int row, bool& canSelect);
    void GridSelect(ui::TControl* sender);
    // Has the shape of the can-sort event, which comes before the rows move, while RestoreSortItem
    // has the shape of the click-sort event, which comes after. They belong together: a sort
    // changes the grid row of the chosen item, so the item has to be noted first and found again
    // afterwards.
    void RememberSortItem(ui::TComponent* sender, int col, bool& doSort);
    void RestoreSortItem(ui::TComponent* sender, int col);

    // ---- forwarded events ----------------------------------------------------------------------
    TAnchorClickEvent OnGridAnchorClick;
    TAnchorEvent OnGridAnchorEnter, OnGridAnchorExit;
    TAnchorHintEvent OnGridAnchorHint;
    TCanSortEvent OnGridCanSort;
    // Where decltype is used, the type is taken from the grid's own event, so a changed signature
    // there carries over to this event without an edit here.
    decltype(ZOzeVuzuroVize::OnClickSort) OnGridClickSort;
    TCustomCompareEvent OnGridCustomCompare;
    TRawCompareEvent OnGridRawCompare;
    TCustomCellDrawEvent OnGridCustomCellDraw, OnGridCustomCellBkgDraw;
    TGridAlignEvent OnGridGetAlignment;
    TGridColorEvent OnGridGetCellColor;
    TGridGradientEvent OnGridGetCellGradient;
    TGetDisplTextEvent OnGridGetDiplText;
    TFloatFormatEvent OnGridGetFloatFormat;
    TGridFormatEvent OnGridGetFormat;
    TGridHintEvent OnGridHint;
    TRightClickCellEvent OnGridRightClickCell;
    decltype(ZOzeVuzuroVize::OnScrollHint) OnGridScrollHint;
    ui::TMouseMoveEvent OnGridMouseMove;
    ui::TMouseEvent OnGridMouseDown, OnGridMouseUp;
    ui::TKeyEvent OnGridKeyDown, OnGridKeyUp;
    ui::TKeyPressEvent OnGridKeyPress;
    TButtonClickEvent OnGridButtonClick;
    decltype(ZOzeVuzuroVize::OnCheckBoxClick) OnGridCheckBoxClick;
    decltype(ZOzeVuzuroVize::OnColumnSize) OnGridColumnSize;
    TColumnSizingEvent OnGridColumnSizing;
    TEndColumnSizeEvent OnGridEndColumnSize;
    decltype(ZOzeVuzuroVize::OnRowSize) OnGridRowSize;
    TRowSizingEvent OnGridRowSizing;
    TEndRowSizeEvent OnGridEndRowSize;
    TGetEditorTypeEvent OnGridGetEditorType;
    decltype(ZOzeVuzuroVize::OnGetEditorPropInt) OnGridGetEditorProp;
    TCanEditCellEvent OnGridCanEditCell;
    decltype(ZOzeVuzuroVize::OnEllipsClick) OnGridEllipsClick;
    decltype(ZOzeVuzuroVize::OnCellBalloon) OnGridCellBalloon;
    decltype(ZOzeVuzuroVize::OnAutoInsertCol) OnGridInsertCol;
    decltype(ZOzeVuzuroVize::OnAutoInsertRow) OnGridInsertRow;
    TAutoDeleteRowEvent OnGridDeleteRow;
    decltype(ZOzeVuzuroVize::OnAutoAddRow) OnGridAutoAddRow;
    decltype(ZOzeVuzuroVize::OnCanAddRow) OnGridCanAddRow;
    decltype(ZOzeVuzuroVize::OnCanDeleteRow) OnGridCanDeleteRow;
    decltype(ZOzeVuzuroVize::OnCanInsertRow) OnGridCanInsertRow;
    TMoveAllowEvent OnGridColumnMove, OnGridColumnMoving;
    TMoveAllowEvent OnGridRowMove, OnGridRowMoving;
    ui::TGridRowColumnEvent OnGridColumnMoved, OnGridRowMoved;
    ui::TNotifyEvent OnGridTopLeftChanged;
    TSearchEditChangeEvent OnGridSearchEditChange;
    TSpinClickEvent OnGridSpinClick;
    TOfficeHintEvent OnGridOfficeHint;

    // The forwarding operations, in their order (grid_drop_down_events.cpp).
    virtual void GridAnchorClick(ui::TComponent* sender, int row, int col, const QString& anchor,
                                 bool& autoHandle);
    virtual void GridAnchorEnter(ui::TComponent* sender, int row, int col, const QString& anchor);
    virtual void GridAnchorExit(ui::TComponent* sender, int row, int col, const QString& anchor);
    virtual void GridAnchorHint(ui::TComponent* sender, int row, int col, QString& anchor);
    // Mind the argument order: this takes col before row, while the anchor operations above take
    // row before col, and the rest of the list mixes both. All are plain ints, so the compiler
    // accepts a swapped pair without complaint.
    virtual void GridButtonClick(ui::TComponent* sender, int col, int row);
    virtual void GridCanSort(ui::TComponent* sender, int col, bool& doSort);
    virtual void GridClickSort(ui::TComponent* sender, int col);
    virtual void GridCustomCompare(ui::TComponent* sender, const QString& str1, const QString& str2,
                                   int& res);
    // Gets row numbers where GridCustomCompare gets the two texts, so a handler can compare
    // something other than the displayed strings, such as the cells' objects.
    virtual void GridRawCompare(ui::TComponent* sender, int col, int row1, int row2, int& res);
    // Of the three column-size operations this is the one that can refuse, through allow;
    // GridColumnSizing and GridEndColumnSize just report. The row-size operations are split the
    // same way.
    virtual void GridColumnSize(ui::TComponent* sender, int col, bool& allow);
    virtual void GridColumnSizing(ui::TComponent* sender, int col, int columnSize);
    virtual void GridEndColumnSize(ui::TComponent* sender, int col);
    virtual void GridRowSize(ui::TComponent* sender, int row, bool& allow);
    virtual void GridRowSizing(ui::TComponent* sender, int row, int rowSize);
    virtual void GridEndRowSize(ui::TComponent* sender, int row);
    virtual void GridRowMove(ui::TComponent* sender, int row, bool& allow);
    virtual void GridRowMoving(ui::TComponent* sender, int row, bool& allow);
    // Reports a move that has already happened, hence two indexes and no allow flag; a refusal has
    // to come from GridRowMove or GridRowMoving. The column operations match this.
    virtual void GridRowMoved(ui::TControl* sender, int fromIndex, int toIndex);
    virtual void GridColumnMove(ui::TComponent* sender, int col, bool& allow);
    virtual void GridColumnMoving(ui::TComponent* sender, int col, bool& allow);
    virtual void GridColumnMoved(ui::TControl* sender, int fromIndex, int toIndex);
    virtual void GridCustomCellDraw(ui::TComponent* sender, ui::TCanvas& canvas, int col, int row,
                                    ui::TGridDrawState state, ui::TRect rect, bool printing);
    virtual void GridCustomCellBkgDraw(ui::TComponent* sender, ui::TCanvas& canvas, int col, int row,
                                       ui::TGridDrawState state, ui::TRect rect, bool printing);
    virtual void GridCellBalloon(ui::TComponent* sender, int col, int row, QString& title, QString& text,
                                 TBalloonIcon& icon);
    virtual void GridGetAlignment(ui::TComponent* sender, int row, int col, TAlignment& hAlign,
                                  TVAlignment& vAlign);
    // The brush and font are references, so a handler changes the cell's look by writing into
    // them; the state is a copy, and changing it has no effect on the caller.
    virtual void GridGetCellColor(ui::TComponent* sender, int row, int col, ui::TGridDrawState state,
                                  ui::TBrush& brush, ui::TFont& font);
    virtual void GridGetCellGradient(ui::TComponent* sender, int row, int col, ui::TColor& color,
                                     ui::TColor& colorTo, ui::TColor& mirrorColor, ui::TColor& mirrorColorTo,
                                     TCellGradientDirection& gd);
    virtual void GridGetFloatFormat(ui::TComponent* sender, int col, int row, bool& isFloat,
                                    QString& floatFormat);
    virtual void GridGetEditorType(ui::TComponent* sender, int col, int row, TEditorType& editor);
    virtual void GridGetEditorProp(ui::TComponent* sender, int col, int row, ui::TComponent* editLink);
    virtual void GridCanEditCell(ui::TComponent* sender, int row, int col, bool& canEdit);
    // The text is passed by reference, so whatever the handler leaves in it goes back to the
    // caller.
    virtual void GridEllipsClick(ui::TComponent* sender, int col, int row, QString& value);
    virtual void GridGetDisplText(ui::TComponent* sender, int col, int row, QString& value);
    virtual void GridGetFormat(ui::TComponent* sender, int col, TSortStyle& style, QString& prefix,
                               QString& suffix);
    virtual void GridHint(ui::TComponent* sender, int row, int col, QString& hint);
    virtual void GridOfficeHint(ui::TComponent* sender, int col, int row, TZvHintInfo& officeHint);
    virtual void GridMouseMove(ui::TControl* sender, ui::TShiftState shift, int x, int y);
    virtual void GridMouseDown(ui::TControl* sender, ui::TMouseButton button, ui::TShiftState shift, int x,
                               int y);
    virtual void GridMouseUp(ui::TControl* sender, ui::TMouseButton button, ui::TShiftState shift, int x,
                             int y);
    virtual void GridKeyDownEvent(ui::TControl* sender, std::uint16_t& key, ui::TShiftState shift);
    virtual void GridKeyUpEvent(ui::TControl* sender, std::uint16_t& key, ui::TShiftState shift);
    virtual void GridKeyPressEvent(ui::TControl* sender, char16_t& key);
    virtual void GridRightClickCell(ui::TComponent* sender, int row, int col);
    virtual void GridScrollHint(ui::TComponent* sender, int index, QString& text);
    virtual void GridTopLeftChanged(ui::TControl* sender);
    virtual void GridSearchEditChange(ui::TComponent* sender, const QString& value, bool& defaultSearch);
    virtual void GridSpinClick(ui::TComponent* sender, int col, int row, int value, bool up);
    virtual void GridAutoAddRow(ui::TComponent* sender, int row);
    virtual void GridAutoInsertRow(ui::TComponent* sender, int row);
    virtual void GridAutoInsertCol(ui::TComponent* sender, int col);
    virtual void GridAutoDeleteRow(ui::TComponent* sender, int row);
    // Has no row argument, unlike the insert and delete queries that follow.
    virtual void GridCanAddRow(ui::TComponent* sender, bool& canAdd);
    virtual void GridCanInsertRow(ui::TComponent* sender, int row, bool& canInsert);
    virtual void GridCanDeleteRow(ui::TComponent* sender, int row, bool& canDelete);
    // Not virtual, unlike the operations above. A descendant declaring the same function would
    // hide it rather than override it, and a call through this class would still run this one.
    void GridCheckBoxClick(ui::TComponent* sender, int col, int row, bool state);

protected:
    // An edit reports a change for text set by code as well as for typed text, which is why
    // WriteText exists: without it, a completion that writes text would set itself off again.
    void Change() override;
    void KeyDown(std::uint16_t& key, ui::TShiftState shift) override;
    void KeyUp(std::uint16_t& key, ui::TShiftState shift) override;
    void KeyPress(char16_t& key) override;
    void WMChar(ui::TMessage& m) override;
    void WMKeyDown(ui::TMessage& m) override;
    void DoEnter() override;
    // Runs once the stored properties have been read. Their order is not fixed while loading, so
    // steps that combine several of them belong here rather than in a setter.
    void Loaded() override;
    // The place to drop raw component pointers such as FGridImages when their target is removed.
    void Notification(ui::TComponent* component, ui::TOperation operation) override;

private:
    // grid_drop_down_events.cpp: binds the inner grid's events to the forwarding operations.
    void BindGridEvents();
    // The grid's current row moves to a data row (its cell selection follows).
    void MoveGridRow(int row);
    void StepRow(int indexStep, bool toEnd);
    // Writes the edit text without running the completion.
    void WriteText(const QString& text);
    void SelectTail(int from);
    int DataRows() const;
    // Held by pointer because CreateItems may supply a descendant collection; the virtual
    // destructor of TDropDownItems makes the release correct. The columns have no such factory and
    // are a plain member.
    std::unique_ptr<TDropDownItems> FItems;
    TDropDownColumns FColumns;
    TZvColGrid* FGrid = nullptr;
    int FItemIndex = -1;
    int FLookupColumn = 0;
    TLookupMethod FLookupMethod = lmLookup;
    TDropDownStyle FStyle = dsDropDown;
    TGridSorting FSorting = gsNone;
    int FHeaderHeight = 25;
    ui::TFont FHeaderFont;
    ui::TColor FLineColor = 0xC0C0C0;
    ui::TImageList* FGridImages = nullptr;
    std::unique_ptr<TSearchFooter> FSearchFooter;
    std::unique_ptr<TBands> FBands;
    std::unique_ptr<TNavigation> FNavigation;
    std::unique_ptr<TMouseActions> FMouseActions;
    // A grid row, fixed rows included, in contrast to FItemIndex. Both start at -1 for no
    // selection, and code that changes one has to bring the other along.
    int FSelRow = -1;
    int FOldItemIndex = -1;
    QString FLookupEntry;
    QStringList FLookupItems;
    int FTempItemIndex = -1;
    bool FNodeCell = false;
    bool FBalloonInit = false;
    bool FWorkMode = true;
    bool FItemChange = false;
    int FItemIdx = -1, FItemSel = 0;
    // Marks text being written by the control itself. It must be reset on each way out of the
    // write, or later typing would be taken for the control's own text and get no completion.
    bool FWriting = false;
};

// The published form.
class TZuzEzivezIrazOdevAvov : public TCustomZvGridDropDown {
public:
    // Adds nothing but the constructor; the behaviour sits in the base class, so a further variant
    // can derive from that instead.
    explicit TZuzEzivezIrazOdevAvov(ui::TComponent* owner) : TCustomZvGridDropDown(owner) {}
};

}  // namespace grid::ZuzEzivezIrazOdevAvov
