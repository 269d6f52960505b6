#pragma once
// The selection box the grid paints behind selected cells and the drop-down lists behind their
// hot and selected items, and bitmaps drawn with the colour of their top-left pixel replaced by a
// background colour.
#include <QString>
#include <cstdint>

#include "platform/ui/graphics.h"

namespace grid {

// A box with a one-pixel border, rounded corners, lighter inner lines along the top and bottom
// and a solid, gradient or two-part mirrored fill, in r less one column at the right and two rows
// at the bottom. `position` tells which ends are closed, as the box stands in a run of selected
// cells: 0 both, 1 the left end only, 2 the right end only, 3 neither; 4 and above neither, with
// the fill kept 2 pixels in from both sides. Without colourTo the fill is solid in colour;
// without a mirror colour it is one gradient colour → colourTo, else colour → colourTo on the
// upper half and mirrorColour → mirrorColourTo on the lower. A line or corner colour of clNone
// is left out.
void DrawRoundedSelectionRect(ui::TCanvas& canvas, ui::TColor colour, ui::TColor colourTo,
                              ui::TColor mirrorColour, ui::TColor mirrorColourTo, ui::TColor innerTopColour,
                              ui::TColor innerBottomColour, ui::TColor borderColour, ui::TColor cornerColour,
                              ui::TColor backgroundColour, const ui::TRect& r, std::uint8_t position);

// Draws the bitmap at its own size at r's top-left corner, its pixels of the colour at its (0, 0)
// painted in the background colour.
void BlitBitmapTransparent(ui::TCanvas& canvas, const ui::TBitmap& bitmap, ui::TColor background,
                           const ui::TRect& r);

// BlitBitmapTransparent of the program's bitmap resource of that name (compared without case);
// an unknown name draws nothing.
void DrawResourceBitmapTransparent(ui::TCanvas& canvas, ui::TColor background, const ui::TRect& r,
                                   const QString& resourceName);

}  // namespace grid
