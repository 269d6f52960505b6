#pragma once
// The one band gradient of the grid and its drop-downs: the string grid's painters, printing and
// the drop-down pop-ups, strips and buttons all fill their gradients through it.
#include "platform/ui/graphics.h"

namespace grid {

// Fills r with `steps` bands (0 counts as 1) from `from` towards `to` (system colours resolved):
// band i has from + i × (to − from) / steps per channel, rounded half to even, and spans one pixel
// more than its share along the gradient axis. Horizontal bands run left to right, else top to
// bottom. Pen and brush are left in the last band's colour.
void DrawGradient(ui::TCanvas& canvas, ui::TColor from, ui::TColor to, int steps, const ui::TRect& r,
                  bool horizontal);

}  // namespace grid
