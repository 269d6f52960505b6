/*
 * Paints the contents of grid cells (gradients, progress and level bars, pies, shapes, error
 * marks) and holds a few text helpers for dates, clipboard HTML and links. The drawing routines
 * work directly on the canvas they are given and leave most pen, brush and font changes behind, so
 * the order of colour settings and shape calls matters. Mirrored gradients and level bars both end
 * in FillGradientRect, which paints a gradient as a row of solid strips. Fractional pixel and
 * colour values pass through RoundToInt or TruncToInt, which keep them within the range of int.
 */
#include "grid/support/cell_drawing.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <string_view>
#include <vector>

#include "grid/support/cell_text.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"
#include "platform/rtl/numeric.h"

namespace grid {

using ui::clNone;
using ui::TCanvas;
using ui::TColor;
using ui::TRect;

// Converting NaN or an out-of-range double to int is undefined in C++, so NaN becomes 0 and the
// rest is clamped first: 3e9 gives 2147483647.
int RoundToInt(double v) {
    if (std::isnan(v)) return 0;
    constexpr double lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    return static_cast<int>(rtl::Round(std::clamp(v, lo, hi)));
}

namespace {

// Same guards as RoundToInt, but the fraction is dropped: 2.9 gives 2.
int TruncToInt(double v) {
    if (std::isnan(v)) return 0;
    constexpr double lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    return static_cast<int>(rtl::Trunc(std::clamp(v, lo, hi)));
}

// Pen and brush in one solid colour, as the routines fill their shapes.
void PenAndBrush(TCanvas& canvas, TColor colour) {
    canvas.Pen.SetColor(colour);
    canvas.Brush.SetStyle(ui::bsSolid);
    canvas.Brush.SetColor(colour);
}

// The view borrows the string's buffer without copying, so `s` must stay alive and unchanged while
// the view is in use.
std::u16string_view View(const QString& s) {
    return {reinterpret_cast<const char16_t*>(s.utf16()), static_cast<std::size_t>(s.size())};
}

}  // namespace

// ---- fills ------------------------------------------------------------------------------------

void FillGradientRect(TCanvas& canvas, TColor from, TColor to, int bands, TRect r, bool horizontal) {
    // A rectangle given upside down is turned over, while one with Left beyond Right is not; a
    // horizontal gradient then returns at the negative extent below.
    if (r.Top == r.Bottom) return;
    if (r.Top > r.Bottom) std::swap(r.Top, r.Bottom);
    from = ui::ColorToRGB(from);
    to = ui::ColorToRGB(to);
    // With one colour missing the rectangle is filled plainly in the other; with both missing it
    // is left untouched. The test follows ColorToRGB, so it relies on clNone passing through that
    // call unchanged.
    if (from == clNone || to == clNone) {
        if (from == clNone && to == clNone) return;
        PenAndBrush(canvas, from == clNone ? to : from);
        canvas.FillRect(r);
        return;
    }
    // Distance from the first pixel to the last, one less than the size, so that the final strip
    // starts on the last pixel.
    const int extent = (horizontal ? r.Width() : r.Height()) - 1;
    if (extent < 0) return;
    // No more bands than pixels to step over. The lower limit of 1 prevents division by zero for a
    // one-pixel extent or a band count of 0 or less.
    bands = std::max(1, std::min(bands, extent));
    const double step = static_cast<double>(extent) / bands;
    const int start = horizontal ? r.Left : r.Top, end = horizontal ? r.Right : r.Bottom;
    // Linear blend of one channel: from 0 to 200 in 4 bands, i = 3 gives 150.
    auto channel = [&](int f, int t, int i) {
        return f + RoundToInt(static_cast<double>(i) * (t - f) / bands);
    };
    // Runs to `bands` inclusive, so there is one strip more than bands and the last has exactly
    // the `to` colour. For a width of 101 and 4 bands the step is 25 and strips start at 0, 25,
    // 50, 75 and 100.
    for (int i = 0; i <= bands; ++i) {
        const TColor colour = ui::RGB(channel(ui::GetRValue(from), ui::GetRValue(to), i),
                                      channel(ui::GetGValue(from), ui::GetGValue(to), i),
                                      channel(ui::GetBValue(from), ui::GetBValue(to), i));
        const int offset = TruncToInt(i * step);
        const int a = start + offset;
        // Each strip is a whole step plus one pixel, 26 in that example, so truncated offsets
        // leave no gaps; the next strip paints over the overlap. The sum is made in long long to
        // avoid overflow, and `end` cuts the last strip off.
        const int b =
            static_cast<int>(std::min<long long>(end, static_cast<long long>(a) + TruncToInt(step + 1)));
        PenAndBrush(canvas, colour);
        canvas.FillRect(horizontal ? TRect{a, r.Top, b, r.Bottom} : TRect{r.Left, a, r.Right, b});
    }
}

void PaintMirrorGradient(TCanvas& canvas, TRect r, TColor colour, TColor colourTo, TColor mirrorColour,
                         TColor mirrorColourTo, bool topToBottom, TColor borderColour, bool borderSidesOnly,
                         bool fill) {
    const bool horizontal = !topToBottom;
    // Filling and border are independent: without a fill or a start colour the border is still
    // drawn.
    if (fill && colour != clNone) {
        if (mirrorColour == clNone) {
            if (colourTo == clNone) {
                PenAndBrush(canvas, colour);
                // PenAndBrush sets only the pen's colour, so style and width are set here to keep
                // an earlier dashed or wide pen from shaping the outline.
                canvas.Pen.SetStyle(ui::psSolid);
                canvas.Pen.SetWidth(1);
                canvas.Rectangle(r.Left, r.Top, r.Right, r.Bottom + 1);
            } else {
                FillGradientRect(canvas, colour, colourTo, 128, r, horizontal);
            }
        } else {
            // The two halves share the middle line. With an odd size the second half gets the
            // extra pixel: a height of 21 splits into 10 and 11. An end colour of clNone makes its
            // half plain, through FillGradientRect.
            TRect first = r, second = r;
            if (topToBottom) {
                first.Bottom = second.Top = r.Top + r.Height() / 2;
            } else {
                first.Right = second.Left = r.Left + r.Width() / 2;
            }
            FillGradientRect(canvas, colour, colourTo, 128, first, horizontal);
            FillGradientRect(canvas, mirrorColour, mirrorColourTo, 128, second, horizontal);
        }
    }
    if (borderColour == clNone) return;
    if (borderSidesOnly) {
        canvas.Pen.SetColor(borderColour);
        canvas.MoveTo(r.Left, r.Top);
        canvas.LineTo(r.Left, r.Bottom);
        // Right is exclusive, so the last column inside the rectangle is Right - 1. Top and bottom
        // stay open, which lets stacked cells run together.
        canvas.MoveTo(r.Right - 1, r.Top);
        canvas.LineTo(r.Right - 1, r.Bottom);
    } else {
        // FrameRect draws with the brush, not the pen, hence the border colour goes there.
        canvas.Brush.SetStyle(ui::bsSolid);
        canvas.Brush.SetColor(borderColour);
        canvas.FrameRect(r);
    }
}

// Moves `from` towards `to` by `position` out of the span between rangeStart and rangeEnd. With a
// span of 10 and position 5, a channel going from 0 to 200 becomes 100. A missing colour or an
// empty range returns `from` as passed in, without conversion to RGB, which also avoids dividing
// by zero.
TColor InterpolateColor(TColor from, TColor to, int rangeStart, int rangeEnd, int position) {
    if (to == clNone || from == clNone || rangeStart == rangeEnd) return from;
    from = ui::ColorToRGB(from);
    to = ui::ColorToRGB(to);
    // Widened before subtracting, so that far-apart limits cannot overflow int.
    const double span = static_cast<double>(rangeEnd) - rangeStart;
    auto channel = [&](int f, int t) {
        // A position beyond the span extrapolates: position 20 in a span of 10 would give 400,
        // which is cut to 255.
        return std::clamp(f + RoundToInt((t - f) / span * position), 0, 255);
    };
    return ui::RGB(channel(ui::GetRValue(from), ui::GetRValue(to)),
                   channel(ui::GetGValue(from), ui::GetGValue(to)),
                   channel(ui::GetBValue(from), ui::GetBValue(to)));
}

void FillRectWithColor(TCanvas& canvas, const TRect& r, TColor colour) {
    canvas.Brush.SetStyle(ui::bsSolid);
    canvas.Brush.SetColor(colour);
    canvas.FillRect(r);
}

// (x, y) is the middle of the upper edge; the mark is 6 pixels wide and its tip lies 3 pixels
// lower.
void DrawDownTriangleMark(TCanvas& canvas, int x, int y, TColor colour) {
    PenAndBrush(canvas, colour);
    canvas.Polygon({{x - 3, y}, {x + 3, y}, {x, y + 3}});
}

// ---- progress ---------------------------------------------------------------------------------

namespace {

// A format writes an integer when its "d" (or, without one, its "u") follows "%", "*", "." or a
// digit, as in "%d", "%3d", "%.2d", "%*d".
bool FormatsAnInteger(const QString& format) {
    // Only the first "d" is tested, and "u" only when there is no "d" at all. In "%.1f loaded" the
    // "d" follows a letter, so the value is formatted as a floating-point number.
    qsizetype p = format.indexOf(QLatin1Char('d'));
    if (p < 0) p = format.indexOf(QLatin1Char('u'));
    // Covers both no match and a match at the very start, where there is no character before it to
    // read.
    if (p <= 0) return false;
    const QChar before = format[p - 1];
    return before == QLatin1Char('%') || before == QLatin1Char('*') || before == QLatin1Char('.') ||
           (before >= QLatin1Char('0') && before <= QLatin1Char('9'));
}

}  // namespace

void DrawCellProgressBar(TCanvas& canvas, TRect r, TColor fillColour, TColor fillTextColour,
                         TColor emptyColour, TColor emptyTextColour, double value, int marginX, int marginY,
                         double minimum, double maximum, const QString& format, TColor borderColour,
                         bool print, const rtl::FormatSettings& fs) {
    // Read before the brush changes, because the outermost frame is drawn in this colour at the
    // end.
    const TColor entryBrush = canvas.Brush.Color();
    PenAndBrush(canvas, fillColour);
    canvas.Font.SetColor(fillTextColour);

    const int rounded = RoundToInt(value);
    // Without a format the value itself is the percentage and minimum and maximum are not used:
    // 42.6 shows "43%" and fills 43 percent.
    const QString plain = QString::number(rounded) + QLatin1Char('%');
    QString text = plain;
    int percent = rounded;
    if (!format.isEmpty()) {
        try {
            // The argument's type has to suit the format: an integer for "%d", the unrounded
            // double for the likes of "%.1f".
            const std::u16string out = FormatsAnInteger(format)
                                           ? rtl::Format(View(format), {static_cast<long long>(rounded)}, fs)
                                           : rtl::Format(View(format), {value}, fs);
            text = QString::fromStdU16String(out);
        } catch (const rtl::EConvertError&) {
            // A format that does not fit one number (say "%s" or "%d %d") shows the plain text.
            text = plain;
        }
        // With a format the fill depends on where the value lies in its range: 5 in 0 to 20 fills
        // 25 percent. Equal limits would divide by zero, so the bar is full from that limit
        // upwards and empty below it.
        if (maximum == minimum)
            percent = value >= minimum ? 100 : 0;
        else
            percent = RoundToInt((value - minimum) * 100 / (maximum - minimum));
    }
    // Limits the fill but not the text: a value of 150 without a format fills the bar and still
    // reads "150%".
    percent = std::clamp(percent, 0, 100);

    r = {r.Left + marginX, r.Top + marginY, r.Right - marginX, r.Bottom - marginY};
    const int w = r.Width(), h = r.Height();
    const TRect filled{r.Left, r.Top, r.Left + RoundToInt(static_cast<double>(w) * percent / 100), r.Bottom};
    // The text is centred over the whole bar, not over one part. Both TextRect calls use the same
    // x and y and each shows what falls inside its own rectangle, so the text changes colour
    // exactly where the fill ends.
    const int x = r.Left + (w - canvas.TextWidth(text)) / 2;
    // Printing adds the text height instead of subtracting it: with h = 20 and a text height of
    // 12, the offset is 4 on screen and 16 in print.
    const int y = r.Top + (h - (print ? -1 : 1) * canvas.TextHeight(text)) / 2;
    canvas.TextRect(filled, x, y, text);
    PenAndBrush(canvas, emptyColour);
    canvas.Font.SetColor(emptyTextColour);
    canvas.TextRect({filled.Right, r.Top, r.Right, r.Bottom}, x, y, text);

    // Both frames lie outside the bar: the border one pixel out, the frame in the entry brush
    // colour two pixels out. Margins of at least 2 keep them inside the rectangle passed in.
    r = r.Inflate(1, 1);
    if (borderColour != clNone) {
        canvas.Brush.SetColor(borderColour);
        canvas.FrameRect(r);
    }
    r = r.Inflate(1, 1);
    canvas.Brush.SetColor(entryBrush);
    canvas.FrameRect(r);
}

namespace {

// One segment or block of a level bar: solid, or with the gradient as two mirrored halves
// across the bar.
void FillLevelPart(TCanvas& canvas, const TRect& part, TColor colour, TColor colourTo,
                   const TLevelProgressSettings& s) {
    // Shares that round to zero pixels arrive here as empty parts.
    if (part.IsEmpty()) return;
    if (!s.ShowGradient) {
        FillRectWithColor(canvas, part, colour);
        return;
    }
    TRect first = part, second = part;
    if (s.Vertical)
        first.Right = second.Left = part.Left + part.Width() / 2;
    else
        first.Bottom = second.Top = part.Top + part.Height() / 2;
    // The halves run colourTo, colour, colourTo, so `colour` lies along the middle of the bar.
    // Passing s.Vertical as the direction makes the gradient run across the bar, not along it.
    FillGradientRect(canvas, colourTo, colour, s.Steps, first, s.Vertical);
    FillGradientRect(canvas, colour, colourTo, s.Steps, second, s.Vertical);
}

}  // namespace

void DrawLevelProgressBar(TCanvas& canvas, const TRect& r, int p, const TLevelProgressSettings& s) {
    p = std::clamp(p, 0, 100);
    const int size = s.Vertical ? r.Height() : r.Width();
    // Without a border the outline takes the background colour, so it blends in while the geometry
    // stays the same.
    const TColor outline = s.ShowBorder ? s.BorderColor : s.BackgroundColor;
    canvas.Brush.SetStyle(ui::bsSolid);
    canvas.Brush.SetColor(s.BackgroundColor);
    canvas.Pen.SetColor(outline);
    canvas.Rectangle(r);
    // One pixel at each end belongs to the outline.
    const int usable = size - 2;

    // A part `length` long, `offset` from the start edge, inset from the outline by `inset`.
    auto part = [&](int offset, int length, int inset) -> TRect {
        // A vertical bar grows upwards, so offsets count from the bottom: with r.Bottom = 100,
        // offset 10, length 20 and inset 1, the part covers y 69 to 89.
        if (s.Vertical)
            return {r.Left + inset, r.Bottom - inset - offset - length, r.Right - inset,
                    r.Bottom - inset - offset};
        return {r.Left + inset + offset, r.Top + inset, r.Left + inset + offset + length, r.Bottom - inset};
    };
    auto share = [&](int percent) { return RoundToInt(static_cast<double>(percent) * usable / 100); };

    if (p > 0 && usable > 0) {
        // Stacked bars show each level reached as its own segment. With 200 usable pixels, levels
        // at 30 and 70 and p = 80, the segments are 60, 80 and 20 pixels long.
        if (s.Stacked) {
            const int first = share(std::min(p, s.Level1Perc));
            FillLevelPart(canvas, part(0, first, 1), s.Level0Color, s.Level0ColorTo, s);
            int second = 0;
            if (p >= s.Level1Perc) {
                second = share(std::min(p, s.Level2Perc) - s.Level1Perc);
                FillLevelPart(canvas, part(first, second, 1), s.Level1Color, s.Level1ColorTo, s);
            }
            if (p >= s.Level2Perc) {
                // At 100 percent the last segment takes whatever is left, so separate rounding
                // cannot leave a gap. With 101 usable pixels and levels at 33 and 66, the shares
                // are 33, 33 and 34, one short; the remainder gives 35.
                const int last = p == 100 ? usable - first - second : share(p - s.Level2Perc);
                FillLevelPart(canvas, part(first + second, last, 1), s.Level3Color, s.Level3ColorTo, s);
            }
        } else {
            // An unstacked bar has one colour throughout, chosen by p. With levels at 30 and 70,
            // 20 takes Level0, 50 Level1, 80 Level2 and 100 Level3.
            TColor colour = s.Level2Color, colourTo = s.Level2ColorTo;
            if (p < s.Level1Perc) {
                colour = s.Level0Color;
                colourTo = s.Level0ColorTo;
            } else if (p < s.Level2Perc) {
                colour = s.Level1Color;
                colourTo = s.Level1ColorTo;
            } else if (p > 99) {
                colour = s.Level3Color;
                colourTo = s.Level3ColorTo;
            }
            const int n = share(p);
            if (s.CompletionSmooth) {
                FillLevelPart(canvas, part(0, n, 1), colour, colourTo, s);
            } else if (n < 10) {
                // Too short for the row of blocks, so one piece is drawn, a pixel shorter than the
                // share; a share of 1 draws nothing.
                if (n > 1) FillLevelPart(canvas, part(0, n - 1, 2), colour, colourTo, s);
            } else {
                // Blocks are 7 pixels long with a gap of 2. A share of 40 gives four blocks at 0,
                // 9, 18 and 27, and the remaining 4 pixels give a piece of 3 at 36. A remainder of
                // 1 or 2 is dropped.
                for (int k = 0; k < n / 9; ++k) FillLevelPart(canvas, part(k * 9, 7, 2), colour, colourTo, s);
                if (n % 9 > 2) FillLevelPart(canvas, part(n / 9 * 9, n % 9 - 1, 2), colour, colourTo, s);
            }
        }
    }

    if (s.ShowPercentage) {
        canvas.Brush.SetStyle(ui::bsClear);
        // The colour is set after Assign, which would otherwise overwrite it with the font's own.
        // Without a font the one on the canvas is used.
        if (s.Font) canvas.Font.Assign(*s.Font);
        canvas.Font.SetColor(s.FontColor);
        const QString text = QString::number(p) + QLatin1Char('%');
        const int tw = canvas.TextWidth(text), th = canvas.TextHeight(text);
        if (s.Vertical) {
            // Turned a quarter to the left, the text runs upwards from (x, y) with its top to the
            // left, so its box is th wide and tw high.
            const int orientation = canvas.Font.Orientation();
            canvas.Font.SetOrientation(900);
            canvas.TextOut(r.Left + (r.Width() - th) / 2, r.Top + (r.Height() + tw) / 2, text);
            canvas.Font.SetOrientation(orientation);
        } else {
            canvas.TextOut(r.Left + (r.Width() - tw) / 2, r.Top + (r.Height() - th) / 2, text);
        }
    }
    // The outline is drawn again over the fill and the text; the clear brush leaves the inside as
    // it is.
    canvas.Pen.SetColor(outline);
    canvas.Brush.SetStyle(ui::bsClear);
    canvas.Rectangle(r);
}

// Draws a bar from the middle, to the left for negative values and to the right for others. With
// an inner width of 100, range 10 and value -4, it covers the 20 pixels left of the middle.
void PaintRangeIndicatorBar(TCanvas& canvas, TRect r, int value, int range, bool showValue,
                            TColor negativeColour, TColor positiveColour) {
    r = r.Inflate(-2, -2);
    const int half = r.Width() / 2;
    if (range > 0) {
        // The clamped value is also the one printed below. With a range of 0 or less there is no
        // bar, and the value is printed as given.
        value = std::clamp(value, -range, range);
        const int e = RoundToInt(static_cast<double>(half) * value / range);
        const int middle = r.Left + half;
        if (value < 0) {
            PenAndBrush(canvas, negativeColour);
            canvas.Rectangle(middle + e, r.Top, middle, r.Bottom);
        } else {
            PenAndBrush(canvas, positiveColour);
            canvas.Rectangle(middle, r.Top, middle + e, r.Bottom);
        }
    }
    if (showValue) {
        const QString text = QString::number(value);
        canvas.Brush.SetStyle(ui::bsClear);
        canvas.TextOut(r.Left + (r.Width() - canvas.TextWidth(text)) / 2, r.Top, text);
    }
}

void DrawPercentPie(TCanvas& canvas, const TRect& r, TColor colour, int p, bool printFlag) {
    constexpr TColor grey = 0x808080;
    canvas.Pen.SetColor(grey);
    canvas.Pen.SetWidth(1);
    canvas.Pen.SetStyle(ui::psSolid);
    // Outline and both rays share the same grey, because the flood fill further down stops at that
    // colour.
    canvas.Ellipse(r);
    const int cx = r.Left + r.Width() / 2, cy = r.Top + r.Height() / 2;
    canvas.MoveTo(cx, cy);
    canvas.LineTo(cx, r.Top);
    // The angle runs clockwise from the top, hence sine for x and minus cosine for y: p = 25
    // points straight right.
    const double a = p / 100.0 * 2 * std::numbers::pi;
    canvas.MoveTo(cx, cy);
    // Half a pixel longer than the radius, so that the ray meets the outline and closes the slice
    // for the flood fill.
    canvas.LineTo(cx + RoundToInt((r.Width() + 1) / 2.0 * std::sin(a)),
                  cy - RoundToInt((r.Height() + 1) / 2.0 * std::cos(a)));
    // At 0 the two rays coincide and there is no slice; a fill would spread over the entire pie,
    // which is the picture for 100.
    if (p == 0) return;
    canvas.Brush.SetStyle(ui::bsSolid);
    canvas.Brush.SetColor(colour);
    // Where the outline leaves a gap, or the start lies outside the pie, the fill stops at the
    // rectangle instead of running over the rest of the surface.
    canvas.SaveDC();
    canvas.IntersectClipRect(r);
    // The seed lies just right of the vertical ray, near the rim, where the slice begins. Printing
    // moves it to the other side of r.Top.
    canvas.FloodFill(cx + 1, printFlag ? r.Top - 2 : r.Top + 2, grey, ui::fsBorder);
    // Drops the clip rectangle by returning to the state just saved.
    canvas.RestoreDC(-1);
}

void DrawCellShape(TCanvas& canvas, int x, int y, int w, int h, int shape, TColor brushColour,
                   TColor penColour) {
    canvas.Pen.SetColor(penColour);
    canvas.Brush.SetStyle(ui::bsSolid);
    canvas.Brush.SetColor(brushColour);
    // These shapes use the shorter side and stay at the top-left corner: 60 by 20 becomes 20 by 20
    // at (x, y).
    if (shape == csCircle || shape == csSquare || shape == csRoundSquare) w = h = std::min(w, h);
    const int hw = w / 2, hh = h / 2, cx = x + hw, cy = y + hh;
    // Sizes rounded down to even, used for the arrows: w = 21 gives 20, which puts the up arrow's
    // tip at x + 10 and its shaft between x + 5 and x + 15.
    const int we = w & ~1, he = h & ~1;
    // A point of the star, k tenths of a turn clockwise from the top, on the outer or inner circle.
    auto starPoint = [&](int k, bool outer) -> ui::TPoint {
        // The inner radius is a third of the outer one. Separate x and y radii stretch the star
        // with the cell.
        const double t = k * 36 * std::numbers::pi / 180, rx = outer ? hw : hw / 3.0,
                     ry = outer ? hh : hh / 3.0;
        return {cx + RoundToInt(std::sin(t) * rx), cy - RoundToInt(std::cos(t) * ry)};
    };
    switch (shape) {
        case csRectangle:
        case csSquare: canvas.Rectangle(x + 1, y + 1, x + w - 1, y + h - 1); break;
        case csCircle:
        case csEllips: canvas.Ellipse(x, y, x + w, y + h); break;
        case csTriangleLeft: canvas.Polygon({{x + w, y}, {x + w, y + h}, {x, cy}}); break;
        case csTriangleRight: canvas.Polygon({{x, y}, {x, y + h}, {x + w, cy}}); break;
        case csTriangleUp: canvas.Polygon({{x, y + h}, {x + w, y + h}, {cx, y}}); break;
        case csTriangleDown: canvas.Polygon({{x, y}, {x + w, y}, {cx, y + h}}); break;
        // Twice the halved size, not w and h, keeps opposite corners equally far from the centre
        // when a size is odd.
        case csDiamond: canvas.Polygon({{x, cy}, {cx, y}, {x + 2 * hw, cy}, {cx, y + 2 * hh}}); break;
        case csLineVert: canvas.Rectangle(cx, y, cx + 1, y + h); break;
        case csLineHorz: canvas.Rectangle(x, cy, x + w, cy + 1); break;
        case csRoundRect:
        case csRoundSquare: canvas.RoundRect(x, y, x + w, y + h, 10, 10); break;
        case csStar: {
            std::vector<ui::TPoint> points;
            // Even points lie on the outer circle and odd ones on the inner, which gives five
            // tips.
            for (int k = 0; k < 10; ++k) points.push_back(starPoint(k, k % 2 == 0));
            canvas.Polygon(points);
            break;
        }
        case csHalfStar:
            // The left half: from the top tip straight down the centre line to the inner point at
            // the bottom, then back up around the left side.
            canvas.Polygon({starPoint(0, true), starPoint(5, false), starPoint(6, true), starPoint(7, false),
                            starPoint(8, true), starPoint(9, false)});
            break;
        case csArrowUp:
            canvas.Polygon({{x, cy},
                            {x + we / 2, y},
                            {x + we, cy},
                            {x + 3 * (we / 4), cy},
                            {x + 3 * (we / 4), y + h},
                            {x + we / 4, y + h},
                            {x + we / 4, cy}});
            break;
        case csArrowDown:
            canvas.Polygon({{x, cy},
                            {x + we / 2, y + h},
                            {x + we, cy},
                            {x + 3 * (we / 4), cy},
                            {x + 3 * (we / 4), y},
                            {x + we / 4, y},
                            {x + we / 4, cy}});
            break;
        case csArrowLeft:
            canvas.Polygon({{x, y + he / 2},
                            {cx, y},
                            {cx, y + he / 4},
                            {x + w, y + he / 4},
                            {x + w, y + 3 * (he / 4)},
                            {cx, y + 3 * (he / 4)},
                            {cx, y + he}});
            break;
        case csArrowRight:
            canvas.Polygon({{x + w, y + he / 2},
                            {cx, y},
                            {cx, y + he / 4},
                            {x, y + he / 4},
                            {x, y + 3 * (he / 4)},
                            {cx, y + 3 * (he / 4)},
                            {cx, y + he}});
            break;
        // An unknown shape draws nothing, though pen and brush have already been changed.
        default: break;
    }
}

void DrawZigzagErrorMark(const ui::TWinControl& owner, TCanvas& canvas, const QString& text, const TRect& r,
                         int textHeight, int first, int count) {
    DrawZigzagErrorMark(owner.Font(), canvas, text, r, textHeight, first, count);
}

// Underlines `count` characters from the zero-based index `first` with a red zigzag. The canvas
// gets its pen width back, but the pen stays red.
void DrawZigzagErrorMark(const ui::TFont& font, TCanvas& canvas, const QString& text, const TRect& r,
                         int textHeight, int first, int count) {
    // Character positions as a one-line text box at r shows them in the font: a character's left
    // edge is the width of the text before it.
    ui::TMeasuringCanvas measure;
    measure.Font.Assign(font);
    const int length = static_cast<int>(text.size());
    auto leftOf = [&](int index) { return index <= 0 ? 0 : measure.TextWidth(text.left(index)); };
    // A mark that starts at or behind the end of the text begins 4 pixels after it, so a missing
    // character can be marked too.
    const int startX = first < length ? leftOf(first) : leftOf(length) + 4;
    const int last = first + count - 1;
    // Within the text the mark aims at the left edge of the last marked character; when the range
    // reaches the end of the text, 4 pixels further than the last character's left edge.
    const int endX = first + count < length ? leftOf(last) : leftOf(length - 1) + 4;

    const int entryWidth = canvas.Pen.Width();
    canvas.Pen.SetColor(ui::clRed);
    canvas.Pen.SetWidth(2);
    const int high = r.Top + textHeight, low = high + 3;
    int x = r.Left + startX;
    canvas.MoveTo(x, low);
    bool up = true;
    // Each stroke goes 3 pixels right and switches between the two heights. The line starts low,
    // so the first stroke rises.
    auto step = [&] {
        x += 3;
        canvas.LineTo(x, up ? high : low);
        up = !up;
    };
    const int stop = r.Left + endX;
    while (x <= stop) step();
    // One stroke beyond the loop, so there is a visible mark even when `stop` lies left of the
    // start. From x = 0 with stop = 10 the loop ends at 12 and this stroke at 15.
    step();
    canvas.Pen.SetWidth(entryWidth);
}

// ---- text ---------------------------------------------------------------------------------------

int WideTextPos(const QString& sub, const QString& text) {
    // Positions count from 1 and 0 means not found: "b" in "abc" gives 2. An empty `sub` needs its
    // own test, as indexOf would find it at 0 and the result would be 1.
    if (sub.isEmpty()) return 0;
    return static_cast<int>(text.indexOf(sub)) + 1;
}

bool LooksLikeDate(const QString& text, const rtl::FormatSettings& fs) {
    const QChar separator(fs.DateSeparator);
    const qsizetype p = text.indexOf(separator);
    // Needs a character before the first separator and at least one between it and the next one
    // counted, hence p + 2. Nothing checks for digits: "a/b/c" passes when the separator is "/".
    return p >= 1 && text.indexOf(separator, p + 2) >= 0;
}

void BuildClipboardHTML(QString& fragment) {
    static const QString kDocType =
        QStringLiteral("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\">");
    static const QString kHead = QStringLiteral(
        "<html><head><META http-equiv=Content-Type content=\"text/html; charset=utf-8\">"
        "</head><body><!--StartFragment-->");
    static const QString kTail = QStringLiteral("<!--EndFragment--></body></html>");
    // Offsets are byte offsets into the UTF-8 form the clipboard carries.
    const qsizetype before = kDocType.toUtf8().size() + kHead.toUtf8().size();
    // Measured in UTF-8 because QString counts UTF-16 units: "é" is one unit but two bytes.
    const qsizetype body = fragment.toUtf8().size();
    const qsizetype after = kTail.toUtf8().size();
    auto line = [](const char16_t* name, qsizetype value) {
        // Zero padding to eight digits keeps the header length steady: 97 is written as 00000097.
        return QString::fromStdU16String(rtl::Format(u"%s%.8d\r\n", {name, static_cast<long long>(value)},
                                                     rtl::FormatSettings::Invariant()));
    };
    // The header is 97 bytes while every offset fits eight digits; a longer number lengthens it,
    // and the offsets behind it move along.
    qsizetype headerSize = 97;
    QString header;
    for (;;) {
        const qsizetype startFragment = headerSize + before;
        header = QStringLiteral("Version:1.0\r\n") + line(u"StartHTML:", headerSize) +
                 line(u"EndHTML:", startFragment + body + after) + line(u"StartFragment:", startFragment) +
                 line(u"EndFragment:", startFragment + body);
        // The offsets depend on the header's length and the header contains the offsets, so it is
        // built with an assumed length and accepted when that proves right. Its text is plain
        // ASCII, so its character count equals its byte count.
        if (header.size() == headerSize) break;
        headerSize = header.size();
    }
    // The order of the pieces must match the sums above, or the offsets point to the wrong places.
    fragment = header + kDocType + kHead + fragment + kTail;
}

// Turns the first address that starts with `prefix` into a link. The prefix must be in upper case,
// since it is looked up in an upper-cased copy. On false, `result` is left as it was.
bool WrapURLInAnchor(const QString& text, const QString& prefix, QString& result) {
    if (prefix.isEmpty() || !UpperCaseText(text).contains(prefix)) return false;
    QString escaped = text;
    escaped.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    escaped.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    // Searched again because escaping shifts positions, and a prefix containing "<" or ">" may no
    // longer match. The index is applied to `escaped` itself, so it relies on UpperCaseText
    // keeping the length.
    const qsizetype start = UpperCaseText(escaped).indexOf(prefix);
    if (start < 0) return false;
    // "&" is not in the set, so an address followed by an escaped "<" ends before "&lt;". Spaces
    // and quotes end it as well.
    auto inAddress = [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') ||
               std::u16string_view(u"%()-./:@\\_{}").find(u) != std::u16string_view::npos;
    };
    qsizetype end = start;
    while (end < escaped.size() && inAddress(escaped[end])) ++end;
    const QString address = escaped.mid(start, end - start);
    // The address serves as both target and visible text; what surrounds it is kept in escaped
    // form.
    result = escaped.left(start) + QStringLiteral("<a href=\"") + address + QStringLiteral("\">") + address +
             QStringLiteral("</a>") + escaped.mid(end);
    return true;
}

}  // namespace grid
