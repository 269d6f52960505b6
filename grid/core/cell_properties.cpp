/*
 * Builds, copies, repaints and frees the settings record of one grid cell. Construction takes word
 * wrap from the owner grid and tells that grid it now has cell properties. The colour, vertical
 * alignment and word wrap setters store first and then repaint through the owner grid, while
 * copying writes the fields directly and paints nothing.
 */
#include "grid/core/cell_properties.h"

#include <typeinfo>

#include "grid/core/base_grid.h"

namespace grid {

void FreeCellProperties(TCellProperties* props) {
    if (!props) return;
    ui::TPersistent* graphic = props->GraphicObject();
    if (graphic && typeid(*graphic) == typeid(TCellGraphic)) delete graphic;
    delete props;
}

TCellProperties::TCellProperties(TBaseGrid* owner, int col, int row)
    : FOwnerGrid(owner), FOwnerCol(col), FOwnerRow(row), FWordWrap(owner ? owner->WordWrap() : true) {
    // A default-constructed font supplies size, name and style; the font colour stays clNone.
    const ui::TFont font;
    FFontSize = font.Size();
    FFontName = font.Name();
    FFontStyle = font.Style();
    if (owner) owner->SetHasCellProps(true);
}

void TCellProperties::Assign(const ui::TPersistent* source) {
    const auto* s = dynamic_cast<const TCellProperties*>(source);
    if (!s || s == this) return;
    FIsBaseCell = s->FIsBaseCell;
    FCellSpanX = s->FCellSpanX;
    // The position comes along too, so later repaints go to the source's row and column until the
    // owner position is set again.
    FCellSpanY = s->FCellSpanY;
    FOwnerRow = s->FOwnerRow;
    FOwnerCol = s->FOwnerCol;
    FObject = s->FObject;
    FAlignment = s->FAlignment;
    FBorderColor = s->FBorderColor;
    FBorderWidth = s->FBorderWidth;
    FBrushColor = s->FBrushColor;
    FBrushStyle = s->FBrushStyle;
    FFontColor = s->FFontColor;
    FFontStyle = s->FFontStyle;
    FFontName = s->FFontName;
    FFontSize = s->FFontSize;
    FReadOnly = s->FReadOnly;
    FEditor = s->FEditor;
    FVAlignment = s->FVAlignment;
    FWordWrap = s->FWordWrap;
    FNodeLevel = s->FNodeLevel;
    FControl = s->FControl;
}

ui::TPoint TCellProperties::GetBaseCell(int col, int row) const {
    // In a covered cell the spans hold the distance back to the base: (5, 7) with spans 2 and 1
    // gives (3, 6). In a base cell they are no such offset.
    if (FIsBaseCell || FCellSpanX == -1 || FCellSpanY == -1) return {col, row};
    return {col - FCellSpanX, row - FCellSpanY};
}

void TCellProperties::RepaintOwnerCell() {
    // The owner column is a real column; the repaint takes the column as it is shown.
    if (FOwnerGrid) FOwnerGrid->RepaintCell(FOwnerGrid->DisplColIndex(FOwnerCol), FOwnerRow);
}

void TCellProperties::SetBrushColor(ui::TColor v) {
    FBrushColor = v;
    RepaintOwnerCell();
}

void TCellProperties::SetBrushColorTo(ui::TColor v) {
    FBrushColorTo = v;
    RepaintOwnerCell();
}

void TCellProperties::SetVAlignment(TVAlignment v) {
    FVAlignment = v;
    RepaintOwnerCell();
}

void TCellProperties::SetWordWrap(bool v) {
    FWordWrap = v;
    RepaintOwnerCell();
}

}  // namespace grid
