#pragma once
// The per-cell properties object: everything a cell holds besides its text, made on first need
// and kept in the cell's object slot of the framework grid.
#include <QString>
#include <cstdint>

#include "grid/core/cell_graphics.h"
#include "grid/core/grid_types.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphic.h"
#include "platform/ui/graphics.h"

namespace grid {

class TBaseGrid;

class TCellProperties : public ui::TPersistent {
public:
    TCellProperties(TBaseGrid* owner, int col, int row);

    // Copies the cell's settings from another cell's properties, by field and without repaints;
    // not the owner grid, the graphic object, BrushColorTo, the paint pass, the calculation, the
    // gradient direction or the hidden rows above a block (they are this grid's). Any other source
    // is ignored.
    void Assign(const ui::TPersistent* source) override;

    // The top-left cell of the merged block (col, row) belongs to; (col, row) itself for a base or
    // unmerged cell. (col, row) is the cell this object belongs to.
    ui::TPoint GetBaseCell(int col, int row) const;

    TBaseGrid* OwnerGrid() const { return FOwnerGrid; }
    int OwnerCol() const { return FOwnerCol; }
    void SetOwnerCol(int v) { FOwnerCol = v; }
    int OwnerRow() const { return FOwnerRow; }
    void SetOwnerRow(int v) { FOwnerRow = v; }
    std::uintptr_t CellObject() const { return FObject; }
    void SetCellObject(std::uintptr_t v) { FObject = v; }
    ui::TPersistent* GraphicObject() const { return FGraphicObject; }
    void SetGraphicObject(ui::TPersistent* v) { FGraphicObject = v; }
    ui::TBrushStyle BrushStyle() const { return FBrushStyle; }
    void SetBrushStyle(ui::TBrushStyle v) { FBrushStyle = v; }
    ui::TColor BrushColor() const { return FBrushColor; }
    void SetBrushColor(ui::TColor v);  // repaints the owner cell
    ui::TColor BrushColorTo() const { return FBrushColorTo; }
    void SetBrushColorTo(ui::TColor v);  // repaints the owner cell
    int FontSize() const { return FFontSize; }
    void SetFontSize(int v) { FFontSize = v; }
    ui::TColor FontColor() const { return FFontColor; }
    void SetFontColor(ui::TColor v) { FFontColor = v; }
    ui::TFontStyles FontStyle() const { return FFontStyle; }
    void SetFontStyle(ui::TFontStyles v) { FFontStyle = v; }
    int CellSpanY() const { return FCellSpanY; }
    void SetCellSpanY(int v) { FCellSpanY = v; }
    int CellSpanX() const { return FCellSpanX; }
    void SetCellSpanX(int v) { FCellSpanX = v; }
    int BorderWidth() const { return FBorderWidth; }
    void SetBorderWidth(int v) { FBorderWidth = v; }
    ui::TColor BorderColor() const { return FBorderColor; }
    void SetBorderColor(ui::TColor v) { FBorderColor = v; }
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment v) { FAlignment = v; }
    TVAlignment VAlignment() const { return FVAlignment; }
    void SetVAlignment(TVAlignment v);  // repaints the owner cell
    int PaintID() const { return FPaintID; }
    void SetPaintID(int v) { FPaintID = v; }
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool v);  // repaints the owner cell
    bool IsBaseCell() const { return FIsBaseCell; }
    void SetIsBaseCell(bool v) { FIsBaseCell = v; }
    // A cell of a merged block (its base or a cell it covers): both spans are set.
    bool InBlock() const { return FCellSpanX != -1 && FCellSpanY != -1; }
    // For the base cell of the rows of a block that show while the block's own first rows are
    // hidden: how many real rows above it the block begins (0 otherwise). Hiding and showing rows
    // find the block of a row that comes back by it.
    int HiddenAbove() const { return FHiddenAbove; }
    void SetHiddenAbove(int v) { FHiddenAbove = v; }
    TColumnCalcType CalcType() const { return FCalcType; }
    void SetCalcType(TColumnCalcType v) { FCalcType = v; }
    ui::TPersistent* CalcObject() const { return FCalcObject; }
    void SetCalcObject(ui::TPersistent* v) { FCalcObject = v; }
    int NodeLevel() const { return FNodeLevel; }
    void SetNodeLevel(int v) { FNodeLevel = v; }
    TEditorType Editor() const { return FEditor; }
    void SetEditor(TEditorType v) { FEditor = v; }
    QString FontName() const { return FFontName; }
    void SetFontName(const QString& v) { FFontName = v; }
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool v) { FReadOnly = v; }
    TCellGradientDirection GradientDirection() const { return FGradientDirection; }
    void SetGradientDirection(TCellGradientDirection v) { FGradientDirection = v; }
    ui::TControl* Control() const { return FControl; }
    void SetControl(ui::TControl* v) { FControl = v; }

private:
    friend class TBaseGrid;
    void RepaintOwnerCell();

    TBaseGrid* FOwnerGrid;
    int FOwnerCol;
    int FOwnerRow;
    std::uintptr_t FObject = 0;  // the user's object or value; not owned
    ui::TPersistent* FGraphicObject = nullptr;
    ui::TBrushStyle FBrushStyle = ui::bsSolid;
    ui::TColor FBrushColor = ui::clNone;
    ui::TColor FBrushColorTo = ui::clNone;
    int FFontSize = 0;
    ui::TColor FFontColor = ui::clNone;
    ui::TFontStyles FFontStyle = 0;
    int FCellSpanY = -1;
    int FCellSpanX = -1;
    int FBorderWidth = 0;
    ui::TColor FBorderColor = ui::clBlack;
    TAlignment FAlignment = ui::taLeftJustify;
    TVAlignment FVAlignment = vtaTop;
    int FPaintID = 0;
    bool FWordWrap;
    bool FIsBaseCell = true;
    int FHiddenAbove = 0;
    TColumnCalcType FCalcType = acNONE;
    ui::TPersistent* FCalcObject = nullptr;
    int FNodeLevel = 0;
    TEditorType FEditor = edNormal;
    QString FFontName;
    bool FReadOnly = false;
    TCellGradientDirection FGradientDirection = GradientVertical;
    ui::TControl* FControl = nullptr;  // not owned
};

// Frees a cell's properties as the grid does: only a plain cell graphic belongs to the cell;
// descendants and other objects belong to whoever made them.
void FreeCellProperties(TCellProperties* props);

}  // namespace grid
