/*
 * Paints a colour gradient as a row of solid, slightly overlapping rectangles, working out each
 * one's colour and edges afresh from its index so rounding errors never accumulate.
 */
#include "grid/support/draw_gradient.h"

#include <cmath>

namespace grid {

void DrawGradient(ui::TCanvas& canvas, ui::TColor from, ui::TColor to, int steps, const ui::TRect& r,
                  bool horizontal) {
    const int n = steps <= 0 ? 1 : steps;
    const ui::TColor a = ui::ColorToRGB(from), b = ui::ColorToRGB(to);
    const int r0 = ui::GetRValue(a), g0 = ui::GetGValue(a), b0 = ui::GetBValue(a);
    const int dr = ui::GetRValue(b) - r0, dg = ui::GetGValue(b) - g0, db = ui::GetBValue(b) - b0;
    const double span = horizontal ? r.Right - r.Left - 1 : r.Bottom - r.Top - 1;
    const double band = span / n;
    for (int i = 0; i < n; ++i) {
        // std::nearbyint rounds half to even in the default rounding mode.
        auto channel = [&](int start, int delta) {
            // The index stops at n - 1, so the end colour itself is not reached: 0 to 255 in 4
            // steps gives 0, 64, 128, 191.
            return start + static_cast<int>(std::nearbyint(static_cast<double>(i) * delta / n));
        };
        const ui::TColor c = ui::RGB(channel(r0, dr), channel(g0, dg), channel(b0, db));
        // Rectangle outlines with the pen, so it must match the brush or every band would show a
        // border.
        canvas.Pen.SetColor(c);
        canvas.Pen.SetWidth(1);
        canvas.Pen.SetStyle(ui::psSolid);
        canvas.Brush.SetColor(c);
        const int offset = static_cast<int>(std::nearbyint(i * band));
        // With a width of 101 and 4 steps, band is 25 and the last extent is 75 + 25 + 1 = 101,
        // exactly r.Right.
        const int extent = offset + static_cast<int>(std::nearbyint(band)) + 1;
        if (horizontal)
            canvas.Rectangle(r.Left + offset, r.Top, r.Left + extent, r.Bottom);
        else
            canvas.Rectangle(r.Left, r.Top + offset, r.Right, r.Top + extent);
    }
}

}  // namespace grid
