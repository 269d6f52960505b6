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

namespace {

// Copies the picture tile by tile from (rect.Left - 1, rect.Top - 1) to rect's right and bottom,
// the first tile from (phaseX, phaseY) of the picture, each tile cut at rect's edges.
void TileBitmap(ui::TCanvas& canvas, ui::TBitmap& bmp, const ui::TRect& rect, int phaseX, int phaseY) {
    const int bw = bmp.Width(), bh = bmp.Height();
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

}  // namespace

void ZOzeVuzuroVize::DrawBackgroundTiled(ui::TCanvas& canvas, int col, int row, const ui::TRect& rect) {
    ui::TBitmap& bmp = BackGround().Bitmap();
    const int bw = bmp.Width(), bh = bmp.Height();
    // A picture without width or height has nothing to tile.
    if (bw <= 0 || bh <= 0) return;
    const bool normalOnly = BackGround().Cells() == bcNormal;
    int phaseX = 0, phaseY = 0;
    for (int c = normalOnly ? FixedCols() : 0; c < col; ++c) phaseX += ColWidths(c);
    for (int r = normalOnly ? FixedRows() : 0; r < row; ++r) phaseY += RowHeights(r);
    TileBitmap(canvas, bmp, rect, phaseX % bw, phaseY % bh);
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

void ZOzeVuzuroVize::DrawBackgroundAreaFixed(ui::TCanvas& canvas, const ui::TRect& rect) {
    DrawBackgroundFixed(canvas, rect);
}

void ZOzeVuzuroVize::DrawBackgroundAreaTiled(ui::TCanvas& canvas, const ui::TRect& rect) {
    ui::TBitmap& bmp = BackGround().Bitmap();
    if (bmp.Width() <= 0 || bmp.Height() <= 0) return;
    TileBitmap(canvas, bmp, rect, 0, 0);
}

void ZOzeVuzuroVize::PaintBackgroundArea(ui::TCanvas& canvas) {
    const TBackGround& bg = BackGround();
    const bool gradient = bg.Display() == bdGradientHorz || bg.Display() == bdGradientVert;
    const bool allRows = TopRow() + VisibleRowCount() >= RowCount();
    const bool allCols = LeftCol() + VisibleColCount() >= ColCount();
    if (!allRows && !allCols) return;
    if (gradient && bg.ColorTo() == ui::clNone) return;

    const int lw = GridLineWidth();
    const int cw = ClientWidth(), ch = ClientHeight();
    QRegion area;
    // The framework's rectangles: empty for a cell out of view.
    const ui::TRect lastCol = TObjStringGrid::CellRect(ColCount() - 1, TopRow());
    if (!lastCol.IsEmpty() && lastCol.Right + lw < cw)
        area += ui::TRect{lastCol.Right + lw, 0, cw, ch}.ToQRect();
    const ui::TRect lastRow = TObjStringGrid::CellRect(LeftCol(), RowCount() - 1);
    if (!lastRow.IsEmpty() && lastRow.Bottom + lw < ch)
        area += ui::TRect{0, lastRow.Bottom + lw, cw, ch}.ToQRect();
    if (area.isEmpty()) return;

    // The search footer and the floating footer cover the bottom: the picture and gradient span
    // the room above them.
    ui::TRect client{0, 0, cw, ch};
    client.Bottom -= SearchFooterHeight();
    if (FFloatingFooter->Visible() && FFooterPanel) client.Bottom -= FFooterPanel->Height();
    const int saved = canvas.SaveDC();
    canvas.SetClipRegion(canvas.ClipRegion() & area);
    ui::TBitmap& bmp = BackGround().Bitmap();
    if (bmp.Empty()) {
        if (gradient)
            DrawGradient(canvas, bg.Color(), bg.ColorTo(), 128, client, bg.Display() == bdGradientHorz);
    } else if (bg.Display() != bdTile) {
        DrawBackgroundAreaFixed(canvas, client);
    } else if (bg.Cells() != bcFixed) {
        ui::TRect tiled = client;
        if (bg.Cells() == bcNormal) {
            const ui::TRect first = CellRect(FixedCols(), FixedRows());
            tiled.Left = first.Left + XYOffset.X;
            tiled.Top = first.Top + XYOffset.Y;
        }
        DrawBackgroundAreaTiled(canvas, tiled);
    }
    canvas.RestoreDC(saved);
}

}  // namespace grid
