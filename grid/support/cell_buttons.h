#pragma once

#include <QString>

#include "platform/ui/graphics.h"

namespace ui {
class TWinControl;
}

namespace grid {

// Three colours of one button look.
struct TButtonColorGroup {
    ui::TColor Fill = ui::clNone;
    ui::TColor Border = ui::clNone;
    ui::TColor Third = ui::clNone;  // the arrow of the normal look
};

// The colours a self-coloured cell button is drawn in, one group per look. `Second` is filled
// by the callers' colour schemes and not read by the cell buttons.
struct TCellButtonColors {
    TButtonColorGroup Normal;
    TButtonColorGroup Second;
    TButtonColorGroup Down;
    TButtonColorGroup Hot;
    TButtonColorGroup Disabled;
};

enum TCellButtonStyle : int {
    cbsThemed = 0,    // the theme painter; the classic look when themed drawing is off
    cbsClassic = 1,   // 3-D frame control
    cbsFlat = 2,      // flat frame control
    cbsColorSet = 3,  // drawn in the colour set
};

enum TCellButtonState : int { cbstNormal = 0, cbstHot = 1, cbstDown = 2, cbstDisabled = 3 };

// A drop-down button at the right edge of `r`: its rightmost 17 pixels, 1 pixel in at top and
// bottom, moved 2 pixels left. Only the disabled state changes its look.
void DrawCellComboButton(ui::TCanvas& canvas, const ui::TWinControl* window, const ui::TRect& r, int style,
                         int state, const TCellButtonColors& colors);

// A push button filling `r`, with the caption centred below a 4-pixel top margin.
void DrawCellPushButton(ui::TCanvas& canvas, const ui::TWinControl* window, const ui::TRect& r, int style,
                        int state, const TCellButtonColors& colors, const QString& caption);

// Up and down buttons in the rightmost 15 pixels of `r`, moved 1 pixel left and up. Only the
// disabled state changes their look.
void DrawCellSpinButtons(ui::TCanvas& canvas, const ui::TWinControl* window, const ui::TRect& r, int style,
                         int state, const TCellButtonColors& colors);

}  // namespace grid
