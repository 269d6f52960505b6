/*
 * Paints a rounded selection box straight onto a canvas, and copies small bitmaps with one colour
 * swapped for a background colour. The box is laid down as inner lines, border, corner pixels and
 * finally the fill, which covers only the area the lines leave free. The bitmap path runs from
 * resource name to image to bitmap, then through a recoloured copy to the canvas. The box code
 * leaves the canvas's pen changed, so a caller that needs its old pen must set it again.
 */
#include "grid/support/selection_box.h"

#include <QImage>

#include "grid/support/cell_drawing.h"
#include "platform/ui/resources.h"

namespace grid {

using ui::TCanvas;
using ui::TColor;
using ui::TRect;

void DrawRoundedSelectionRect(TCanvas& canvas, TColor colour, TColor colourTo, TColor mirrorColour,
                              TColor mirrorColourTo, TColor innerTopColour, TColor innerBottomColour,
                              TColor borderColour, TColor cornerColour, TColor backgroundColour,
                              const TRect& r, std::uint8_t position) {
    // R is one past the last column, B is the last row. For r = (0, 0, 50, 20) they are 49 and 18,
    // so the right border stands in column 48 and the bottom border in row 18.
    const int L = r.Left, T = r.Top, R = r.Right - 1, B = r.Bottom - 2;
    const int mid = T + (B - T) / 2;
    const bool leftEnd = position == 0 || position == 1;
    const bool rightEnd = position == 0 || position == 2;
    const int li = position == 2 || position == 3 ? 0 : 2;
    const int ri = position == 1 || position == 3 ? 0 : 2;

    canvas.Pen.SetStyle(ui::psSolid);
    canvas.Pen.SetWidth(1);
    auto line = [&](TColor c, int x0, int y0, int x1, int y1) {
        if (c == ui::clNone) return;
        canvas.Pen.SetColor(c);
        canvas.MoveTo(x0, y0);
        canvas.LineTo(x1, y1);
    };
    auto pixel = [&](TColor c, int x, int y) {
        if (c != ui::clNone) canvas.SetPixel(x, y, c);
    };

    line(innerTopColour, L, T + 1, R, T + 1);
    if (leftEnd) line(innerTopColour, L + 1, T + 1, L + 1, mid);
    if (rightEnd) line(innerTopColour, R - 2, T + 1, R - 2, mid);

    line(innerBottomColour, L, B - 1, R, B - 1);
    if (leftEnd) line(innerBottomColour, L + 1, mid, L + 1, B - 1);
    if (rightEnd) line(innerBottomColour, R - 2, mid, R - 2, B - 1);

    line(borderColour, L + li, T, R - ri, T);
    line(borderColour, L + li, B, R - ri, B);
    if (rightEnd) line(borderColour, R - 1, T + 2, R - 1, B - 1);
    if (leftEnd) line(borderColour, L, T + 2, L, B - 1);

    // Corner pixels must follow the lines, as they overwrite the ends of the inner lines, for
    // instance at (L, T + 1).
    if (leftEnd) {
        for (auto [x, y] :
             {std::pair{L + 1, T}, {L + 1, T + 1}, {L, T + 1}, {L + 1, B}, {L + 1, B - 1}, {L, B - 1}})
            pixel(cornerColour, x, y);
        pixel(backgroundColour, L, T);
        pixel(backgroundColour, L, B);
    }
    if (rightEnd) {
        for (auto [x, y] : {std::pair{R - 2, T},
                            {R - 2, T + 1},
                            {R - 1, T + 1},
                            {R - 2, B},
                            {R - 2, B - 1},
                            {R - 1, B - 1}})
            pixel(cornerColour, x, y);
        pixel(backgroundColour, R - 1, T);
        pixel(backgroundColour, R - 1, B);
    }

    const TRect inner{L + li, T + 2, R - ri, B - 1};
    if (colourTo == ui::clNone) {
        canvas.Pen.SetColor(colour);
        FillRectWithColor(canvas, inner, colour);
    } else if (mirrorColour == ui::clNone) {
        FillGradientRect(canvas, colour, colourTo, 16, inner, false);
    } else {
        TRect upper = inner, lower = inner;
        // An odd height gives its spare row to the lower half: with r = (0, 0, 50, 20) the fill
        // spans rows 2 to 16, 7 above and 8 below.
        upper.Bottom = lower.Top = inner.Top + inner.Height() / 2;
        FillGradientRect(canvas, colour, colourTo, 16, upper, false);
        FillGradientRect(canvas, mirrorColour, mirrorColourTo, 16, lower, false);
    }
}

void BlitBitmapTransparent(TCanvas& canvas, const ui::TBitmap& bitmap, TColor background, const TRect& r) {
    // An empty bitmap has no pixel (0, 0) to take the replaced colour from.
    if (bitmap.Empty()) return;
    const int w = bitmap.Width(), h = bitmap.Height();
    const TRect whole{0, 0, w, h};
    ui::TBitmap temp(w, h);
    temp.Canvas().Brush.SetColor(background);
    temp.Canvas().BrushCopy(whole, bitmap, whole, ui::FromQRgb(bitmap.Image().pixel(0, 0)));
    // Only r's left and top are used, so a bitmap larger than r paints beyond it.
    canvas.CopyRect({r.Left, r.Top, r.Left + w, r.Top + h}, temp.Canvas(), whole);
}

void DrawResourceBitmapTransparent(TCanvas& canvas, TColor background, const TRect& r,
                                   const QString& resourceName) {
    const QImage image = ui::FindResourceBitmap(resourceName);
    if (image.isNull()) return;
    ui::TBitmap bitmap;
    bitmap.LoadFromImage(image);
    BlitBitmapTransparent(canvas, bitmap, background, r);
}

}  // namespace grid
