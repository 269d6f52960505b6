#pragma once
// The framework string grid: TCustomGrid (counts, sizes, current cell and selection, scrolling on
// window scroll bars, the paint loop, the in-place editor protocol, default keys and mouse),
// TCustomDrawGrid (the events behind the virtual steps) and TStringGrid (a sparse store of texts
// and objects). Descendants change the behaviour by overriding the virtual steps; README.md in this
// folder ("The framework string grid") writes down which step calls which, and when.
#include "platform/rtl/exceptions.h"
#include "platform/ui/mask_edit.h"
#include "platform/ui/scrolling.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

namespace ui {

// The grid's own operation errors (an EInvalidOperation, so callers may catch either).
ZELTO_EXCEPTION_CLASS(EInvalidGridOperation, rtl::EInvalidOperation);
inline constexpr const char* GridIndexErrorText = "Grid index out of range";
inline constexpr const char* FixedRowCountErrorText = "Fixed row count must be less than row count";
inline constexpr const char* FixedColCountErrorText = "Fixed column count must be less than column count";

enum TGridOption : std::uint32_t {
    goFixedVertLine = 1u << 0,
    goFixedHorzLine = 1u << 1,
    goVertLine = 1u << 2,
    goHorzLine = 1u << 3,
    goRangeSelect = 1u << 4,
    goDrawFocusSelected = 1u << 5,
    goRowSizing = 1u << 6,
    goColSizing = 1u << 7,
    goRowMoving = 1u << 8,
    goColMoving = 1u << 9,
    goEditing = 1u << 10,
    goTabs = 1u << 11,
    goRowSelect = 1u << 12,
    goAlwaysShowEditor = 1u << 13,
    goThumbTracking = 1u << 14,
};
using TGridOptions = std::uint32_t;
inline constexpr TGridOptions DefaultGridOptions =
    goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRangeSelect;

enum TGridDrawStateFlag : std::uint32_t { gdSelected = 1, gdFocused = 2, gdFixed = 4 };
using TGridDrawState = std::uint32_t;

enum TGridState { gsNormal, gsSelecting, gsRowSizing, gsColSizing, gsRowMoving, gsColMoving };

struct TGridCoord {
    int X = 0, Y = 0;
    friend bool operator==(const TGridCoord&, const TGridCoord&) = default;
};
// Inclusive cell bounds.
struct TGridRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    friend bool operator==(const TGridRect&, const TGridRect&) = default;
};

enum TDragState { dsDragEnter, dsDragLeave, dsDragMove };

// The objects of the store are references the grid never frees nor owns.
using TGridObject = void*;

// The metrics the grid takes its scroll-bar sizes and sizing tolerance from: the screen service
// by default, a fixed table when set (tests, a grid printed off-screen).
struct TGridMetrics {
    int ScrollBarSize = 0;    // SM_CXVSCROLL: the thickness of both scroll bars
    int SizingTolerance = 3;  // pixels either side of a line that start sizing
};

class TCustomGrid;
class TStringGrid;

// The grid's in-place editor: a masked edit that reads the cell from the grid (GetEditText,
// GetEditMask, GetEditLimit), writes every change back (SetEditText) and hands the keys that move
// the current cell to the grid.
class TInplaceEdit : public TCustomMaskEdit {
public:
    explicit TInplaceEdit(TComponent* owner);
    TCustomGrid* Grid() const { return FGrid; }
    void SetGrid(TCustomGrid* grid) { FGrid = grid; }
    // Reads mask, text and limit of the grid's current cell (without writing back).
    virtual void UpdateContents();
    // Places the editor over a cell rectangle (grid client coordinates), shows and focuses it.
    void Move(const TRect& cell);
    // After each placement, before the editor shows: descendants fit themselves to the cell.
    virtual void BoundsChanged() {}
    // Hides the editor; the focus returns to the grid when the editor had it.
    void HideEditor();
    // While Move hides the editor because its cell is out of view: the edit goes on and the
    // editor comes back with its cell.
    bool HiddenOutOfView() const { return FHiddenOutOfView; }
    // Puts back the text the editor was filled with (the grid's Esc).
    void Restore();

protected:
    void WMGetDlgCode(TMessage& m) override;
    void KeyDown(std::uint16_t& key, TShiftState shift) override;
    void KeyPress(char16_t& key) override;
    void Change() override;
    // Set by a descendant while it handles the loss of its focus: hiding the editor then leaves
    // the focus where it is going instead of taking it back to the grid.
    bool FFocusLeaving = false;

private:
    TCustomGrid* FGrid = nullptr;
    bool FUpdating = false;
    bool FHiddenOutOfView = false;
    // Hidden by Move while its cell is out of view, with the selection it had then: it comes back
    // with its cell and that selection (showing and focusing it again would select all its text,
    // and the next key replace what was typed).
    bool FOutOfView = false;
    int FOutOfViewSelStart = 0, FOutOfViewSelEnd = 0;
    QString FStartText;
};

using TGridRowColumnEvent = std::function<void(TControl* sender, int fromIndex, int toIndex)>;
using TSelectCellEvent = std::function<void(TControl* sender, int col, int row, bool& canSelect)>;
using TDrawCellEvent =
    std::function<void(TControl* sender, int col, int row, TRect rect, TGridDrawState state)>;
using TGetEditEvent = std::function<void(TControl* sender, int col, int row, QString& value)>;
using TSetEditEvent = std::function<void(TControl* sender, int col, int row, const QString& value)>;
using TDragOverEvent =
    std::function<void(TControl* sender, TControl* source, int x, int y, TDragState state, bool& accept)>;

class TCustomGrid : public TCustomControl {
    friend class TInplaceEdit;

public:
    explicit TCustomGrid(TComponent* owner);
    ~TCustomGrid() override;

    // ---- counts and sizes -----------------------------------------------------------------
    int ColCount() const { return FColCount; }
    void SetColCount(int value);
    int RowCount() const { return FRowCount; }
    void SetRowCount(int value);
    int FixedCols() const { return FFixedCols; }
    void SetFixedCols(int value);
    int FixedRows() const { return FFixedRows; }
    void SetFixedRows(int value);
    int DefaultColWidth() const { return FDefaultColWidth; }
    void SetDefaultColWidth(int value);  // every column takes it
    int DefaultRowHeight() const { return FDefaultRowHeight; }
    void SetDefaultRowHeight(int value);  // every row takes it
    int ColWidths(int index) const;       // DefaultColWidth outside the columns
    void SetColWidths(int index, int value);
    int RowHeights(int index) const;
    void SetRowHeights(int index, int value);
    int GridLineWidth() const { return FGridLineWidth; }
    void SetGridLineWidth(int value);
    bool DefaultDrawing() const { return FDefaultDrawing; }
    void SetDefaultDrawing(bool value);
    TColor FixedColor() const { return FFixedColor; }
    void SetFixedColor(TColor value);
    TGridOptions Options() const { return FOptions; }
    void SetOptions(TGridOptions value);  // a change invalidates the grid once
    TScrollStyle ScrollBars() const { return FScrollBars; }
    void SetScrollBars(TScrollStyle value);
    const TGridMetrics& Metrics() const;
    // A fixed table instead of the screen service (nullptr: the screen service again).
    void SetMetrics(const TGridMetrics* table);

    // ---- current cell, selection, scrolling ------------------------------------------------
    int Col() const { return FCurrent.X; }
    void SetCol(int value);
    int Row() const { return FCurrent.Y; }
    void SetRow(int value);
    TGridCoord Anchor() const { return FAnchor; }
    // The rectangle between anchor and current cell. Setting it is not checked against the grid,
    // so a selection may be parked outside it (anchor = top-left, current = bottom-right).
    TGridRect Selection() const;
    void SetSelection(const TGridRect& value);
    int TopRow() const { return FTopLeft.Y; }
    void SetTopRow(int value);
    int LeftCol() const { return FTopLeft.X; }
    void SetLeftCol(int value);
    // Scrollable rows (columns) wholly shown from TopRow (LeftCol), at least 1... or 0 when none.
    int VisibleRowCount() const;
    int VisibleColCount() const;
    // Moves the current cell (vetted by SelectCell), the anchor along unless range selection
    // keeps it, and scrolls it into view when `show`. Raises "Grid index out of range" outside.
    void MoveColRow(int col, int row, bool moveAnchor, bool show);
    // Client rectangle of a cell without its grid line; empty (0,0,0,0) when not in view; a cell
    // partly in view is cut at the client area.
    TRect CellRect(int col, int row) const;
    // The cell at a client point, (-1, -1) outside the cells.
    TGridCoord MouseCoord(int x, int y) const;
    void MouseToCell(int x, int y, int& col, int& row) const;
    TGridState GridState() const { return FGridState; }
    // Window scroll bars (show, hide, enable, info); the grid keeps its positions on 0..127.
    TWindowScrollBars& WindowScrollBars() { return FBars; }

    // ---- editor ---------------------------------------------------------------------------
    bool EditorMode() const { return FEditorMode; }
    void SetEditorMode(bool value);
    TInplaceEdit* InplaceEditor() const { return FInplaceEdit; }

    // ---- rows and columns ------------------------------------------------------------------
    void DeleteRow(int row);
    void DeleteColumn(int col);
    void MoveRow(int from, int to);
    void MoveColumn(int from, int to);

    // ---- painting helpers ------------------------------------------------------------------
    void InvalidateCell(int col, int row);
    void InvalidateRow(int row);
    void InvalidateCol(int col);
    void InvalidateGrid();
    // Client extent covered by cells (never more than the client area).
    int GridWidth() const;
    int GridHeight() const;

    TRect NonClientInsets() const override;
    // Besides the bounds: the default sizes and every column width and row height, each by m / d.
    void ChangeScale(int m, int d) override;

protected:
    // ---- the virtual steps ------------------------------------------------------------------
    virtual bool SelectCell(int col, int row);
    virtual void DrawCell(int col, int row, const TRect& rect, TGridDrawState state) = 0;
    virtual void TopLeftChanged();
    virtual void SizeChanged(int oldColCount, int oldRowCount);
    virtual void ColWidthsChanged();
    virtual void RowHeightsChanged();
    virtual void ColumnMoved(int from, int to);
    virtual void RowMoved(int from, int to);
    virtual void DragOver(TControl* source, int x, int y, TDragState state, bool& accept);
    // Sizing: what a press at (x, y) would start (gsColSizing / gsRowSizing or gsNormal), the
    // column or row whose far line is under the point, the line's position and the offset of the
    // point from it.
    virtual void CalcSizingState(int x, int y, TGridState& state, int& index, int& sizingPos, int& sizingOfs);
    // Column and row drags: Begin may refuse or change the origin, Check the drop position, End
    // the final move.
    virtual bool BeginColumnDrag(int& origin, int& destination, TPoint mousePt);
    virtual bool CheckColumnDrag(int& origin, int& destination, TPoint mousePt);
    virtual bool EndColumnDrag(int& origin, int& destination, TPoint mousePt);
    virtual bool BeginRowDrag(int& origin, int& destination, TPoint mousePt);
    virtual bool CheckRowDrag(int& origin, int& destination, TPoint mousePt);
    virtual bool EndRowDrag(int& origin, int& destination, TPoint mousePt);

    // Editor protocol.
    virtual bool CanEditShow();
    virtual bool CanEditAcceptKey(char16_t key);
    virtual bool CanEditModify();
    virtual TInplaceEdit* CreateEditor();
    virtual QString GetEditText(int col, int row);
    virtual void SetEditText(int col, int row, const QString& value);
    virtual QString GetEditMask(int col, int row);
    virtual int GetEditLimit();
    virtual void ShowEditor();
    virtual void ShowEditorChar(char16_t ch);
    virtual void HideEditor();
    // Creates, refills and places the editor for the current cell while the gate allows it.
    virtual void UpdateEdit();
    // Writes the editor's text to the cell it was filled from.
    void UpdateText();
    // Hides the editor after writing its text back (the editor mode stays).
    void HideEdit();

    // Framework steps the grid overrides.
    void Paint() override;
    void KeyDown(std::uint16_t& key, TShiftState shift) override;
    void KeyPress(char16_t& key) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    bool DoMouseWheelDown(TShiftState shift, TPoint mousePos) override;
    bool DoMouseWheelUp(TShiftState shift, TPoint mousePos) override;
    void Resize() override;
    void DoExit() override;
    void WndProc(TMessage& m) override;
    void WMGetDlgCode(TMessage& m) override;
    void WMChar(TMessage& m) override;
    void WMTimer(TMessage& m) override;
    void WMSetFocus(TMessage& m) override;
    void WMKillFocus(TMessage& m) override;

    // Moves the current cell with SelectCell's consent and fires Click.
    void FocusCell(int col, int row, bool moveAnchor);
    // Moves the top-left cell (clamped) and, when it changed, scrolls and calls TopLeftChanged.
    void MoveTopLeft(int left, int top);
    // Scrolls so the cell is wholly in view.
    void ClampInView(TGridCoord cell);
    // The largest top row and left column that still fill the client area.
    TGridCoord MaxTopLeft() const;
    // Pixels at the client area's right (cols) or bottom that a descendant covers with a panel of
    // its own: the grid scrolls far enough for the last column or row to come out beside it.
    virtual int ScrollRoomInset(bool /*cols*/) const { return 0; }
    // A scroll request (SB_ code, position) on a bar.
    void ModifyScrollBar(int bar, int code, int pos);
    // Brings the scroll bars in line with the counts and the top-left cell.
    void UpdateScrollRange();
    void UpdateScrollPos();
    // Repaints what a selection change touched.
    void SelectionMoved(const TGridRect& oldSel);
    // The left edge of a column / top of a row in client coordinates (fixed and scrolled lines
    // alike; a scrolled one above the top-left gives a position inside the fixed area).
    int ColumnLeft(int col) const;
    int RowTop(int row) const;
    bool IsActiveControl() const;
    // The XOR line of a sizing drag and the marker of a move drag.
    void DrawSizingLine();
    void DrawMove();

    TGridCoord FCurrent{1, 1};
    TGridCoord FAnchor{1, 1};
    TGridCoord FTopLeft{1, 1};
    TGridState FGridState = gsNormal;
    bool FEditorMode = false;
    TInplaceEdit* FInplaceEdit = nullptr;
    int FInplaceCol = -1, FInplaceRow = -1;
    // The heights of the rows first..last - 1 (inside the row count) put in the order of row
    // first + k taking row first + from[k]'s; RowHeightsChanged once when a height changed.
    void PermuteRowHeights(int first, const std::vector<int>& from);
    void RotateRowHeights(int first, int middle, int last);

private:
    void ChangeSize(int newColCount, int newRowCount);
    bool MoveCurrent(int col, int row, bool moveAnchor, bool show);  // false: refused
    void MoveAnchor(TGridCoord cell);
    void Initialize();
    void SizingMoved(int pos);
    void EndSizing(int x, int y);
    void AutoScrollTick();
    int AxisSpan(bool cols, int from, int to) const;  // sum of sizes plus lines, [from, to)
    int Extent(bool cols) const;                      // client width / height
    int FixedExtent(bool cols) const;

    int FColCount = 5, FRowCount = 5, FFixedCols = 1, FFixedRows = 1;
    int FDefaultColWidth = 64, FDefaultRowHeight = 24;
    std::vector<int> FColWidths, FRowHeights;
    int FGridLineWidth = 1;
    bool FDefaultDrawing = true;
    TColor FFixedColor = clBtnFace;
    TGridOptions FOptions = DefaultGridOptions;
    TScrollStyle FScrollBars = ssBoth;
    TWindowScrollBars FBars{*this};
    std::unique_ptr<TGridMetrics> FMetricsTable;
    mutable TGridMetrics FScreenMetrics;
    int FSizingIndex = -1, FSizingPos = 0, FSizingOfs = 0;
    bool FSizingLineShown = false;
    int FMoveIndex = -1, FMovePos = -1;
    bool FMoveMarkShown = false;
    int FMoveMarkLine = 0;
    TPoint FLastMouse;
    bool FScrollingUpdate = false;
    bool FAutoScrollTimer = false;
};

// The grid whose steps fire events.
class TCustomDrawGrid : public TCustomGrid {
public:
    explicit TCustomDrawGrid(TComponent* owner) : TCustomGrid(owner) {}

    TSelectCellEvent OnSelectCell;
    TDrawCellEvent OnDrawCell;
    TNotifyEvent OnTopLeftChanged;
    TGridRowColumnEvent OnColumnMoved, OnRowMoved;
    TGetEditEvent OnGetEditText, OnGetEditMask;
    TSetEditEvent OnSetEditText;
    TDragOverEvent OnDragOver;

protected:
    bool SelectCell(int col, int row) override;
    void DrawCell(int col, int row, const TRect& rect, TGridDrawState state) override;
    void TopLeftChanged() override;
    void ColumnMoved(int from, int to) override;
    void RowMoved(int from, int to) override;
    void DragOver(TControl* source, int x, int y, TDragState state, bool& accept) override;
    QString GetEditText(int col, int row) override;
    void SetEditText(int col, int row, const QString& value) override;
    QString GetEditMask(int col, int row) override;
};

class TDrawGrid : public TCustomDrawGrid {
public:
    explicit TDrawGrid(TComponent* owner) : TCustomDrawGrid(owner) {}
};

// A row or a column of a string grid, as a list of texts with objects. Count is the other count
// of the grid (ColCount for a row, RowCount for a column).
class TGridStrings {
public:
    TGridStrings(TStringGrid& grid, bool isRow, int index) : FGrid(grid), FIsRow(isRow), FIndex(index) {}
    int Count() const;
    QString Strings(int i) const;
    void SetStrings(int i, const QString& s);
    TGridObject Objects(int i) const;
    void SetObjects(int i, TGridObject o);
    // Copies texts and objects position by position; positions past the source end are cleared.
    void Assign(const TGridStrings& source);
    void SetTexts(const QStringList& texts);
    QStringList Texts() const;
    void Clear();

private:
    TStringGrid& FGrid;
    bool FIsRow;
    int FIndex;
};

// The sparse text and object store: any index reads empty / nil, a write at a negative index raises
// "Grid index out of range", and cells beyond the counts keep their data (a row count lowered and
// raised again shows them again). Row and column moves carry the data along.
class TStringGrid : public TCustomDrawGrid {
public:
    explicit TStringGrid(TComponent* owner);
    ~TStringGrid() override;

    QString Cells(int col, int row) const;
    void SetCells(int col, int row, const QString& value);
    TGridObject Objects(int col, int row) const;
    void SetObjects(int col, int row, TGridObject value);
    TGridStrings Rows(int row) { return TGridStrings(*this, true, row); }
    TGridStrings Cols(int col) { return TGridStrings(*this, false, col); }
    // Drops every stored text and object, inside the counts and beyond.
    void ClearStore();
    // The cells of the rectangle that hold a text, row by row and left to right: a walk over what
    // the store holds, however large the rectangle.
    std::vector<TGridCoord> TextCellsIn(const TGridRect& r) const;

    // Whole rows of the store at once, for descendants that move many rows (removing, inserting,
    // sorting, hiding): each row moves with every column it holds, so a caller that must leave
    // the columns from some count on in place uses them only while StoreWidth() is within that
    // count. Rows inside the row count take their heights along; neither changes a count; the
    // moved rows are repainted and an open editor on a moved cell is refilled.
    // The rows first..last - 1 take the order std::rotate(first, middle, last) gives them.
    void RotateStoreRows(int first, int middle, int last);
    // Row first + k takes what row first + from[k] held; from is a permutation of 0..n - 1.
    void PermuteStoreRows(int first, const std::vector<int>& from);
    // Empties the rows first..last - 1 (texts and objects, nothing freed), repainting once.
    void ClearStoreRows(int first, int last);
    // A cell's text and object at once, for a caller that repaints the rows it fills itself.
    void SetStoreCell(int col, int row, const QString& text, TGridObject object);
    // The most columns a row of the store has held since it was last cleared, and the number of
    // cells holding an object.
    int StoreWidth() const { return FStoreWidth; }
    int StoreObjectCount() const { return FObjectCount; }

protected:
    void DrawCell(int col, int row, const TRect& rect, TGridDrawState state) override;
    void ColumnMoved(int from, int to) override;
    void RowMoved(int from, int to) override;
    QString GetEditText(int col, int row) override;
    void SetEditText(int col, int row, const QString& value) override;

private:
    struct TCellData {
        QString Text;
        TGridObject Object = nullptr;
    };
    // The cells far past a row's block, by column, and how many cells of the row (block and far)
    // hold a text or an object: the block grows over a gap only while it stays within about twice
    // that count. Made at the row's first write past the end of its block, so a row filled from
    // column 0 on carries none; a far cell left holding nothing is dropped.
    struct TFarCells {
        int Held = 0;
        std::map<int, TCellData> Cells;
    };
    // A row's cells from column 0 on in one block, and the cells far past that block: a row of a
    // few far cells (one in column 0, one in column 14) holds those cells, not every column between
    // them, and a row filled from its far end costs a tree insert a cell.
    struct TRowData {
        std::vector<TCellData> Dense;
        std::unique_ptr<TFarCells> Far;  // none until a row is written past its block
    };
    TCellData* Slot(int col, int row);
    // Writes a cell's text, its object or both (a null pointer leaves that part), keeping the
    // counts of held cells and objects.
    void Put(int col, int row, const QString* text, const TGridObject* object);
    const TCellData* Find(int col, int row) const;
    void StoreRowsMoved(int first, int last);
    // Indexed by row: removing or inserting a row moves the rows below as one block, not row by
    // row through a hash.
    std::vector<TRowData> FRows;
    int FStoreWidth = 0;
    int FObjectCount = 0;
    bool FEditWriting = false;  // SetEditText is writing the editor's text
};

}  // namespace ui
