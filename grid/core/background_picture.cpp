// The background picture behind cells: a bitmap at a fixed place, a bitmap tiled seamlessly
// across cells of any size, or a two-colour gradient over the grid's width or height.
#include <algorithm>

#include "grid/core/string_grid.h"
#include "grid/support/cell_drawing.h"
#include "grid/support/draw_gradient.h"

namespace grid {

void ZOzeVuzuroVize::DrawBackgroundFixed(ui::TCanvas& canvas, const ui::TRect& rect) {
    ui::TBitmap& bmp = BackGround().Bitmap();
    const ui::TRect pic{BackGround().Left(), BackGround().Top(), BackGround().Left() + bmp.Width(),
                        BackGround().Top() + bmp.Height()};
    const ui::TRect part{std::max(rect.Left, pic.Left), std::max(rect.Top, pic.Top),
                         std::min(rect.Right, pic.Right), std::min(rect.Bottom, pic.Bottom)};
    if (part.Left >= part.Right || part.Top >= part.Bottom) return;
    canvas.CopyRect(part, bmp.Canvas(),
                    {part.Left - pic.Left, part.Top - pic.Top, part.Right - pic.Left, part.Bottom - pic.Top});
}

void ZOzeVuzuroVize::DrawBackgroundTiled(ui::TCanvas& canvas, int col, int row, const ui::TRect& rect) {
    ui::TBitmap& bmp = BackGround().Bitmap();
    const int bw = bmp.Width(), bh = bmp.Height();
    // A picture without width or height has nothing to tile.
    if (bw <= 0 || bh <= 0) return;
    const bool normalOnly = BackGround().Cells() == bcNormal;
    int phaseX = 0, phaseY = 0;
    for (int c = normalOnly ? FixedCols() : 0; c < col; ++c) phaseX += ColWidths(c);
    for (int r = normalOnly ? FixedRows() : 0; r < row; ++r) phaseY += RowHeights(r);
    phaseX %= bw;
    phaseY %= bh;
    int sy = phaseY;
    for (int y = rect.Top - 1; y < rect.Bottom;) {
        const int h = std::min(bh - sy, rect.Bottom - y);
        int sx = phaseX;
        for (int x = rect.Left - 1; x < rect.Right;) {
            const int w = std::min(bw - sx, rect.Right - x);
            canvas.CopyRect({x, y, x + w, y + h}, bmp.Canvas(), {sx, sy, sx + w, sy + h});
            x += w;
            sx = 0;
        }
        y += h;
        sy = 0;
    }
}

void ZOzeVuzuroVize::DrawBackgroundGradient(ui::TCanvas& canvas, ui::TRect rect) {
    const bool horizontal = BackGround().Display() == bdGradientHorz;
    const int from = horizontal ? rect.Left : rect.Top;
    const int to = horizontal ? rect.Right : rect.Bottom;
    const int range = horizontal ? Width() : Height();
    const ui::TColor c1 = InterpolateColor(BackGround().Color(), BackGround().ColorTo(), 0, range, from);
    const ui::TColor c2 = InterpolateColor(BackGround().Color(), BackGround().ColorTo(), 0, range, to);
    canvas.Brush.SetColor(c2);
    canvas.Pen.SetColor(c2);
    if (!(Options() & ui::goHorzLine)) rect.Bottom += 1;
    DrawGradient(canvas, c1, c2, 128, rect, horizontal);
}

}  // namespace grid
