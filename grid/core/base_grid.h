#pragma once
// The base grid: the layer between the framework's string grid and the grid control. It keeps
// the cell texts in the framework's text store and a TCellProperties for each cell that needs
// more (made on first need, in the cell's object slot), merges blocks of cells into one, paints
// every cell itself (background, hover and active rows, selection styles, grid lines) and links
// an undo/redo store. Columns handed to it are displayed columns unless a name says otherwise;
// the cell store and merged blocks live at real columns (RealColIndex / DisplColIndex).
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "grid/core/cell_properties.h"
#include "grid/core/grid_types.h"
#include "platform/ui/grids.h"

namespace grid {

class TZvGridUndoRedo;
struct TCellSpan;
struct TSortState;

// The library's own ancestor name for the framework's string grid.
class TObjStringGrid : public ui::TStringGrid {
public:
    using ui::TStringGrid::TStringGrid;
};

// (sender, column, row, text)
using TGetDisplTextEvent = std::function<void(ui::TComponent* sender, int col, int row, QString& value)>;
// (sender, column, row, wide text): the text decoded from the wide-text cell codec.
using TGetDisplWideTextEvent = std::function<void(ui::TComponent* sender, int col, int row, QString& value)>;

class TBaseGrid : public TObjStringGrid {
public:
    explicit TBaseGrid(ui::TComponent* owner);
    ~TBaseGrid() override;

    // ---- cell properties ---------------------------------------------------------------------
    // True for a cell of the grid (columns up to TotalColCount, hidden ones included) whose
    // object slot holds properties; never creates them.
    bool HasCellProperties(int col, int row) const;
    // The cell's properties, made with the grid's defaults when the slot is empty.
    TCellProperties* GetCellProperties(int col, int row);
    TCellProperties* CreateCellProperties(int col, int row);
    // Frees the properties in the slot (not their graphic object) and stores value (may be null).
    void SetCellProperties(int col, int row, TCellProperties* value);
    // The raw object slot, without freeing.
    TCellProperties* GetGridObject(int col, int row) const;
    void SetGridObject(int col, int row, TCellProperties* value);

    // ---- cell text -----------------------------------------------------------------------------
    QString GetGridCell(int col, int row) const { return Cells(col, row); }
    void SetGridCell(int col, int row, const QString& value) { SetCells(col, row, value); }
    // Reads the base cell of a merged block; rows below NormalRowCount pass the display hooks.
    QString GetCellEx(int col, int row);
    // Writes the base cell of a merged block, tells CellTextChanged and repaints the block.
    void SetCellEx(int col, int row, const QString& value);

    // ---- objects attached to cells -----------------------------------------------------------
    std::uintptr_t GetObjectEx(int col, int row) const;
    void SetObjectEx(int col, int row, std::uintptr_t value);
    ui::TPersistent* GetGraphicObjectEx(int col, int row) const;
    static ui::TPersistent* PropsGraphicObject(const TCellProperties* props);
    void SetGraphicObjectEx(int col, int row, ui::TPersistent* value);

    // ---- freeing and resetting ---------------------------------------------------------------
    void FreeCellPropsRect(int col1, int row1, int col2, int row2);
    void FreeCellProps(int col, int row);
    void FreeAllCellProps();
    void ResetColCells(int col);
    void ResetRowCells(int row);
    void ResetCell(int col, int row);

    // ---- merged cells (real columns) ---------------------------------------------------------
    virtual void MergeCells(int col, int row, int spanX, int spanY);
    virtual void SplitCells(int col, int row);
    ui::TPoint BaseCell(int col, int row) const;
    bool IsBaseCell(int col, int row) const;
    bool IsMergedCell(int col, int row) const;
    bool IsMergedNonBaseCell(int col, int row) const;
    bool IsXMergedCell(int col, int row) const;
    bool IsYMergedCell(int col, int row) const;
    ui::TPoint CellSpan(int col, int row) const;
    ui::TPoint CellExt(int col, int row) const;
    ui::TRect FullCell(int col, int row) const;
    int MinRowSpan(int row) const;
    int MaxRowSpan(int row) const;
    // Whether the two rows are covered by the same vertical blocks; `found` tells whether any
    // column had both rows vertically merged.
    bool RowSpanIdentical(int row1, int row2, bool* found = nullptr) const;
    bool ColSpanIdentical(int col1, int col2, bool* found = nullptr) const;
    // True with (col, row) for a base or unmerged cell; false with the base cell for a covered one.
    bool ResolveBaseCell(int col, int row, int& baseCol, int& baseRow) const;

    // ---- geometry (displayed columns) --------------------------------------------------------
    // The merged block of a displayed cell in displayed columns and rows (inclusive): its first
    // and last shown column, its base row and last row; the cell itself outside blocks. A block's
    // hidden columns take no place, so one hidden at its start or end narrows it.
    ui::TRect DisplayedBlock(int col, int row) const;
    ui::TRect CalcCellRect(int col, int row) const;
    ui::TRect CellRect(int col, int row) const;
    ui::TPoint CellSize(int col, int row) const;
    void RepaintCell(int col, int row);
    int FixedColsWidth() const;
    int FixedRowsHeight() const;
    void MoveToBaseCell();
    // Makes (displayed col, row) the current cell.
    void MoveCurrentCell(int col, int row);

    // ---- painting ------------------------------------------------------------------------------
    void PaintCell(ui::TCanvas& canvas, int col, int row, ui::TRect rect, ui::TGridDrawState state);
    // Paints rect as it is: no block rectangle, no fixed-state remapping and no content; a
    // selected cell takes the active-row colours.
    void PaintCellExt(ui::TCanvas& canvas, int col, int row, ui::TRect rect, ui::TGridDrawState state);
    int PaintID() const { return FPaintID; }

    // ---- settings ------------------------------------------------------------------------------
    bool DefaultDrawing() const { return FDefaultDrawing; }
    void SetDefaultDrawing(bool v);
    int GridLineWidth() const { return FGridLineWidth; }
    void SetGridLineWidth(int v);
    ui::TColor GridLineColor() const { return FGridLineColor; }
    void SetGridLineColor(ui::TColor v);
    ui::TColor GridFixedLineColor() const { return FGridFixedLineColor; }
    void SetGridFixedLineColor(ui::TColor v);
    bool HideLastRow() const { return FHideLastRow; }
    void SetHideLastRow(bool v) { FHideLastRow = v; }
    int NormalRowCount() const { return FNormalRowCount; }
    void SetNormalRowCount(int v) { FNormalRowCount = v; }
    TZvGridUndoRedo* UndoRedo() const { return FUndoRedo; }
    void SetUndoRedo(TZvGridUndoRedo* value);
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool v) { FWordWrap = v; }
    bool ActiveRowShow() const { return FActiveRowShow; }
    void SetActiveRowShow(bool v);
    ui::TColor ActiveRowColor() const { return FActiveRowColor; }
    void SetActiveRowColor(ui::TColor v);
    ui::TColor ActiveRowColorTo() const { return FActiveRowColorTo; }
    void SetActiveRowColorTo(ui::TColor v);
    ui::TColor ActiveRowMirrorColor() const { return FActiveRowMirrorColor; }
    void SetActiveRowMirrorColor(ui::TColor v);
    ui::TColor ActiveRowMirrorColorTo() const { return FActiveRowMirrorColorTo; }
    void SetActiveRowMirrorColorTo(ui::TColor v);
    TGridSelectionStyle SelectionStyle() const { return FSelectionStyle; }
    void SetSelectionStyle(TGridSelectionStyle v);
    int HoverRowIdx() const { return FHoverRowIdx; }
    void SetHoverRowIdx(int v) { FHoverRowIdx = v; }
    bool HoverRow() const { return FHoverRow; }
    void SetHoverRow(bool v) { FHoverRow = v; }
    THoverRowCells HoverRowCells() const { return FHoverRowCells; }
    void SetHoverRowCells(THoverRowCells v) { FHoverRowCells = v; }
    ui::TColor HoverRowColor() const { return FHoverRowColor; }
    void SetHoverRowColor(ui::TColor v) { FHoverRowColor = v; }
    ui::TColor HoverRowColorTo() const { return FHoverRowColorTo; }
    void SetHoverRowColorTo(ui::TColor v) { FHoverRowColorTo = v; }
    bool ShowSel() const { return FShowSel; }
    void SetShowSel(bool v) { FShowSel = v; }
    bool HasCellProps() const { return FHasCellProps; }
    void SetHasCellProps(bool v) { FHasCellProps = v; }
    int MergeCount() const { return FMergeCount; }
    // Puts a cell back into the place in merged blocks the undo store recorded for it (a base
    // cell or one a block covers, and its spans; -1 spans: in no block), keeping MergeCount.
    void SetCellSpan(int col, int row, bool base, int spanX, int spanY);
    // Counts the merged blocks of the shown rows again from their cells, after a change that
    // rewrote cells' places in blocks directly (rows hidden or shown again): a block a shown row
    // brings back must count, or whatever skips blocks when there are none (a move's split, a row
    // move) leaves it unrecorded. `cols`: the columns of the store, hidden ones too.
    void RecountMergedBlocks(int cols);

    TGetDisplTextEvent OnGetDisplText;
    TGetDisplWideTextEvent OnGetDisplWideText;

    // ---- operations the string grid overrides --------------------------------------------------
    virtual bool IsFixed(int col, int row);
    virtual int RowIndent(int row);
    virtual bool HasNodes();
    virtual void DrawGridCell(ui::TCanvas& canvas, int col, int row, ui::TRect rect,
                              ui::TGridDrawState state);
    // The rectangle DrawGridCell is handed for a cell painted over `cell`: inside the grid lines
    // (a fixed cell keeps its left and top lines, those are its neighbours').
    ui::TRect CellContentRect(const ui::TRect& cell, bool fixed) const;
    virtual void LastRowChanged();
    virtual void GetDisplText(int col, int row, QString& value);
    virtual void GetDisplWideText(int col, int row, QString& value);
    virtual void GetDefaultVisualProperties(int col, int row, ui::TFont& font, ui::TBrush& brush,
                                            ui::TColor& colorTo, ui::TColor& mirrorColor,
                                            ui::TColor& mirrorColorTo, TAlignment& ha, TVAlignment& va,
                                            bool& ww, TCellGradientDirection& gd);
    virtual void CellTextChanged(int col, int row);
    // The value the undo store records and writes back for a cell: its text here; a cell that
    // keeps its value elsewhere (a check box's state) answers and takes that value.
    virtual QString GetUndoValue(int col, int row) { return GetCellEx(col, row); }
    virtual void SetUndoValue(int col, int row, const QString& value) { SetCellEx(col, row, value); }
    // Before the undo store undoes or redoes: an edit still open ends, so that what it writes
    // back is a change of its own and not written over what the store gives back.
    virtual void EndEditForUndo() {}
    // The row changes the undo store undoes and redoes: empty rows inserted at row (below the
    // first `hiddenAbove` of the hidden rows just above it), rows removed from row on, rows moved.
    // The grid's own row operations, which report to the store.
    virtual void UndoInsertRows(int row, int count, int hiddenAbove);
    virtual void UndoRemoveRows(int row, int count);
    // Rows first .. first + count - 1 moved so that they start at row `to`.
    virtual void UndoMoveRows(int first, int to, int count) {
        for (int k = 0; k < count; ++k)
            if (to > first)
                MoveRow(first, to + count - 1);
            else
                MoveRow(first + k, to + k);
    }
    // Rows first .. first + size - 1 reordered: row first + k takes the row at first + from[k].
    virtual void UndoReorderRows(int first, const std::vector<int>& from);
    // Real column `from` moved to `to`, the columns between shifting by one: a column move the
    // undo store undoes or redoes.
    virtual void UndoMoveColumn(int from, int to) { MoveColumn(from, to); }
    // Real columns `col1` and `col2` exchanged again: a column exchange the undo store undoes or
    // redoes (the string grid's own exchange; the plain grid records none).
    virtual void UndoSwapColumns(int /*col1*/, int /*col2*/) {}
    // The sort the header shows, given back or again with a sort's step (the string grid's).
    virtual void UndoSortState(const TSortState& /*state*/) {}
    // The column count given back or again with a step that added columns at the end.
    virtual void UndoColCount(int count) { SetColCount(count); }
    // The place in merged blocks of the cell (real column) of the hidden row whose real index is
    // `realRow`: a block that a column move split in hidden rows, given back or split again.
    virtual void SetHiddenCellSpan(int /*col*/, int /*realRow*/, const TCellSpan& /*span*/) {}
    // How many hidden rows lie between shown row `row` and the shown row before it.
    virtual int HiddenRowsAbove(int /*row*/) const { return 0; }
    // Rows (real indexes) hidden again, each at its level, or shown again: a hide or a show the
    // undo store holds in its history, undone or redone.
    virtual void UndoViewRows(const std::vector<int>& /*real*/, const std::vector<int>& /*levels*/,
                              bool /*hide*/) {}
    virtual bool HasCellBorders();
    virtual bool IsVCLStyled();
    virtual void GetVisualProperties(int col, int row, ui::TGridDrawState& state, bool print, bool select,
                                     bool remap, ui::TBrush& brush, ui::TColor& colorTo,
                                     ui::TColor& mirrorColor, ui::TColor& mirrorColorTo, ui::TFont& font,
                                     TAlignment& ha, TVAlignment& va, bool& ww, TCellGradientDirection& gd);
    virtual int RealColIndex(int col) const;
    virtual int DisplColIndex(int col) const;
    virtual int TotalColCount() const;
    // Right-to-left layout; the kernel lays every control out left to right.
    virtual bool UseRightToLeftAlignment() const { return false; }

protected:
    void Notification(ui::TComponent* component, ui::TOperation operation) override;
    QString GetEditText(int col, int row) override;
    void SetEditText(int col, int row, const QString& value) override;
    void Paint() override;
    void DrawCell(int col, int row, const ui::TRect& rect, ui::TGridDrawState state) override;
    bool SelectCell(int col, int row) override;
    void TopLeftChanged() override;
    void KeyDown(std::uint16_t& key, ui::TShiftState shift) override;
    bool DoMouseWheelDown(ui::TShiftState shift, ui::TPoint mousePos) override;
    bool DoMouseWheelUp(ui::TShiftState shift, ui::TPoint mousePos) override;

    void DoPaintCell(ui::TCanvas& canvas, int col, int row, ui::TRect rect, ui::TGridDrawState state,
                     bool useCellRect);
    void RepaintMergedFixedRows();
    void RepaintMergedFixedCols();

private:
    void ApplyDefaults(TCellProperties& props, const ui::TFont& font, const ui::TBrush& brush,
                       ui::TColor colorTo, TAlignment ha, TVAlignment va, bool ww, TCellGradientDirection gd);

    bool FDefaultDrawing = false;
    int FGridLineWidth = 1;
    ui::TColor FGridLineColor = 0xC0C0C0;
    ui::TColor FGridFixedLineColor = 0x808080;
    int FPaintID = 1;
    bool FInPaint = false;  // inside Paint: merged blocks are painted once per pass
    bool FHideLastRow = false;
    int FNormalRowCount = 0;
    TZvGridUndoRedo* FUndoRedo = nullptr;
    bool FWordWrap = true;
    bool FActiveRowShow = false;
    ui::TColor FActiveRowColor = ui::clInfoBk;
    ui::TColor FActiveRowColorTo = ui::clNone;
    ui::TColor FActiveRowMirrorColor = ui::clNone;
    ui::TColor FActiveRowMirrorColorTo = ui::clNone;
    TGridSelectionStyle FSelectionStyle = ssDefault;
    std::unique_ptr<ui::TFont> FDefFont;
    std::unique_ptr<ui::TBrush> FDefBrush;
    int FHoverRowIdx = -1;
    bool FHoverRow = false;
    THoverRowCells FHoverRowCells = hcNormal | hcSelected;
    ui::TColor FHoverRowColor = ui::clInfoBk;
    ui::TColor FHoverRowColorTo = ui::clNone;
    bool FShowSel = true;
    bool FHasCellProps = false;
    int FMergeCount = 0;
    int FPropsMaxCol = -1, FPropsMaxRow = -1;  // the farthest slot properties were put in
};

}  // namespace grid
