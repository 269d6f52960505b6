#pragma once
// The working state of one cell while DrawGridCell paints it; the text painter and the graphic
// painter read and change it. It lives only for the one cell.
#include "grid/core/string_grid.h"

namespace grid {

struct TCellDrawContext {
    ZOzeVuzuroVize* Grid = nullptr;
    ui::TCanvas* Canvas = nullptr;
    int ACol = 0;  // displayed column as passed in
    int RCol = 0;  // real column
    int ARow = 0;
    int SelRow = 0;  // the row of row-selection lookups
    ui::TGridDrawState AState = 0;
    ui::TRect Rect;  // narrowed by buttons, indicators and glyphs
    TAlignment HA = ui::taLeftJustify, HAOriginal = ui::taLeftJustify;
    TVAlignment VA = vtaTop;
    bool WW = false;
    TCellGradientDirection GD = GradientVertical;
    ui::TColor ColorTo = ui::clNone, MirrorColor = ui::clNone, MirrorColorTo = ui::clNone;
    bool HasGraphic = false;
    TCellGraphic* Graphic = nullptr;  // the cell's graphic (GetCellGraphicMetrics)
    int GraphicW = 0, GraphicH = 0;
    TCellHAlign GraphicHAlign = haLeft;
    TCellVAlign GraphicVAlign = vaTop;
    bool TextBeside = true;
    bool FilterGlyph = false;
    int ScrollOffset = 0;
    ui::TColor SavedBrushColor = ui::clNone, SavedFontColor = ui::clNone;
    bool FixedLook = false;
    bool Styled = false;
    int TextKind = 0;
    int TextExtent = 0;
    int TextHeight = 0;
    int SortGlyphY = 0;
};

// Whether the header cell (real column) shows the sort indicator: the sort row of a grid with
// fixed rows, in the sort column or a column of the sort index list, a fixed column only when
// the sort settings allow it.
bool ShowsSortIndicator(ZOzeVuzuroVize& grid, int rcol, int row);
// Whether the sort index list lets the column draw its glyph: the first sort key, a column not in
// the list, or every key while the index is shown.
bool SortIndexShowsGlyph(ZOzeVuzuroVize& grid, int rcol);

// A zoomed font size: size + zoom, never below 1 (0 would mean the default size and a negative
// size a pixel height).
inline int ZoomedFontSize(int size, int zoom) {
    const int s = size + zoom;
    return s < 1 ? 1 : s;
}

}  // namespace grid
