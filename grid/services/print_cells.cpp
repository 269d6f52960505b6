// The drawing side of printing: printed cell sizes, row heights, one printed row of cells with
// its borders by border mode, the page frame (time, date, page number, title) and the lines
// that frame a column band. All in 0.1 mm on the metric page (y up).
#include <algorithm>
#include <cmath>

#include "grid/core/cell_draw_context.h"
#include "grid/core/html_hint.h"
#include "grid/services/print_run.h"
#include "grid/support/cell_drawing.h"
#include "grid/support/cell_text.h"
#include "grid/support/html_render.h"
#include "platform/rtl/conversions.h"
#include "platform/ui/format_settings.h"
#include "platform/ui/timers.h"

namespace grid {

// Asks the grid for the cell's look and loads its font into the canvas. It also leaves the point
// size in FontPoints, which CellPrintSize and PrintCell hand on to HTML, so it has to run before
// any text of the cell is measured or drawn. Each output pointer may be null when the caller
// doesn't need that value.
void TPrintRun::SetCellFont(int col, int row, ui::TBrush* brush, TAlignment* ha, TVAlignment* va,
                            ui::TColor* gradientTo, bool* wordWrap) {
    ui::TGridDrawState state = 0;
    ui::TBrush b;
    ui::TColor colorTo = ui::clNone, mirror = ui::clNone, mirrorTo = ui::clNone;
    ui::TFont font;
    TAlignment h = ui::taLeftJustify;
    TVAlignment v = vtaTop;
    bool ww = false;
    TCellGradientDirection gd{};
    Grid.GetVisualProperties(col, row, state, true, false, false, b, colorTo, mirror, mirrorTo, font, h, v,
                             ww, gd);
    Canvas.Font.Assign(font);
    FontPoints = font.Size();
    // The mapped height goes in after Assign, which would otherwise overwrite it with the font's
    // own height.
    Canvas.Font.SetHeight(Grid.MapFontHeight(FontPoints));
    if (brush) brush->Assign(b);
    if (ha) *ha = h;
    if (va) *va = v;
    if (gradientTo) *gradientTo = colorTo;
    if (wordWrap) *wordWrap = ww;
}

// Classifies the cell's formatted text. A cell whose data belongs to a graphic answers ctkPlain
// with an empty text, so its raw data is never taken for HTML or rich text.
int TPrintRun::TextKind(int col, int row, QString* text) {
    const int real = Grid.DisplToRealCol(col);
    if (HasDataCellGraphic(Grid, real, row)) {
        if (text) text->clear();
        return ctkPlain;
    }
    const QString t = Grid.GetFormattedCell(real, row);
    if (text) *text = t;
    return CellTextKind(t, Grid.EnableHTML);
}

namespace {

// Switches the page to screen pixels for drawing written for the screen and back to 0.1 mm;
// Rect is the metric rectangle given, in screen pixels.
struct TScreenUnits {
    ui::TPainterCanvas& Canvas;
    ui::TRect Rect;
    // The corners pass through device points because these stay put when the mapping changes:
    // LPtoDP must run under the metric mapping and DPtoLP under the screen mapping. Swapping the
    // mode earlier would convert with the wrong scale.
    TScreenUnits(ui::TPainterCanvas& canvas, const ui::TRect& metric) : Canvas(canvas) {
        const ui::TPoint a = canvas.LPtoDP({metric.Left, metric.Top});
        const ui::TPoint b = canvas.LPtoDP({metric.Right, metric.Bottom});
        canvas.SetMapMode(ui::MM_SCREEN);
        const ui::TPoint la = canvas.DPtoLP(a), lb = canvas.DPtoLP(b);
        Rect = {la.X, la.Y, lb.X, lb.Y};
    }
    // A screen rectangle back in 0.1 mm (valid while the screen mapping holds).
    ui::TRect Metric(const ui::TRect& r) const {
        // Takes the constructor's route backwards, switching to the metric mapping just for the
        // second conversion and then back, so that drawing in the same scope can go on in pixels.
        const ui::TPoint a = Canvas.LPtoDP({r.Left, r.Top}), b = Canvas.LPtoDP({r.Right, r.Bottom});
        Canvas.SetMapMode(ui::MM_LOMETRIC);
        const ui::TPoint la = Canvas.DPtoLP(a), lb = Canvas.DPtoLP(b);
        Canvas.SetMapMode(ui::MM_SCREEN);
        return {la.X, la.Y, lb.X, lb.Y};
    }
    // The metric mapping returns when the scope ends, also on an exception. Metric sizes may only
    // be used with the canvas again after that point.
    ~TScreenUnits() { Canvas.SetMapMode(ui::MM_LOMETRIC); }
};

// The largest box HTML is measured in: 65535 screen pixels.
constexpr int kUnlimited = 65535;

}  // namespace

// Measures (draw false) or draws HTML inside a metric box. The renderer works in screen pixels, so
// the font height and box are converted on the way in and the size it reports is scaled back to
// 0.1 mm. The canvas font keeps its pixel height afterwards; a caller that goes on with metric
// text has to set the font again.
ui::TSize TPrintRun::HTML(const QString& text, int points, const ui::TRect& box, bool draw) {
    const int height = static_cast<int>(std::lround(std::abs(Grid.MapFontHeight(points)) / F));
    TScreenUnits screen(Canvas, box);
    // At least 1, because a height of 0 conventionally asks for a default font size rather than a
    // tiny one. The minus sign asks for character height, not line height.
    Canvas.Font.SetHeight(-std::max(1, height));
    THTMLRenderParams p;
    p.Rect = screen.Rect;
    p.CheckHeight = !draw;
    p.Selected = !draw;
    p.Print = true;
    p.BlinkOn = true;
    p.WordWrap = !Grid.EnhTextSize;
    p.URLColor = Grid.URLColor();
    p.ShadowColor = 0x808080;
    p.ImageCache = &Grid.ImageCache();
    p.PictureContainer = Grid.PictureContainer();
    p.Images = Grid.GetCellImageList();
    RenderHTMLText(Canvas, text, p);
    return {static_cast<int>(std::lround(p.XSize * F)), static_cast<int>(std::lround(p.YSize * F))};
}

// An empty result also serves as the answer "the title is plain text"; ComputeHeaderFooter and
// PageFrame choose their title layout by it.
QString TPrintRun::TitleHTMLText() const {
    const QStringList& lines = Grid.PrintSettings().TitleLines();
    if (lines.isEmpty()) return {};
    const QString joined = ConcatStringList(lines);
    return CellTextKind(joined, true) == ctkHTML ? joined : QString();
}

// Draws the cell's graphic and shrinks textBox by the room it took, so the text that PrintCell
// draws next stays beside it. Without a graphic, or with a kind that isn't printed, textBox stays
// as it came.
void TPrintRun::PrintGraphic(int col, int row, const ui::TRect& box, TAlignment ha, TVAlignment va,
                             const QStringList& lines, ui::TRect& textBox) {
    const int real = Grid.DisplToRealCol(col);
    TCellGraphic* g = Grid.GetCellGraphic(real, row);
    if (!g) return;
    switch (g->CellType()) {
        // Turned text is text; a node glyph is placed by the screen's row indent, and buttons
        // keep their place on the screen in the graphic: neither belongs on paper.
        case ctRotated:
        case ctNode:
        case ctButton:
        case ctBitButton:
        case ctExpand:
        case ctRating: return;
        default: break;
    }
    // Measured here, while the metric mapping and the metric font still hold; the context receives
    // it converted to pixels.
    int textWidth = 0;
    for (const QString& l : lines) textWidth = std::max(textWidth, Canvas.TextWidth(l));
    // Keeps the metric font, since the block below puts a pixel height on the canvas font. It is
    // restored only after the block, when the metric mapping is back.
    ui::TFont font;
    font.Assign(Canvas.Font);
    ui::TRect place;
    bool narrows = true;
    {
        TScreenUnits screen(Canvas, box);
        Canvas.Font.SetHeight(-std::max(1, static_cast<int>(std::lround(std::abs(font.Height()) / F))));
        ui::TPoint size;
        Grid.CalcCellGraphicPrintSize(real, row, screen.Rect.Width(), screen.Rect.Height(), F, size);
        TCellDrawContext ctx;
        ctx.Grid = &Grid;
        ctx.Canvas = &Canvas;
        ctx.ACol = col;
        ctx.RCol = real;
        ctx.ARow = row;
        ctx.SelRow = row;
        ctx.Rect = screen.Rect;
        ctx.HA = ctx.HAOriginal = ha;
        ctx.VA = va;
        ctx.HasGraphic = true;
        ctx.Graphic = g;
        ctx.GraphicW = size.X;
        ctx.GraphicH = size.Y;
        ctx.GraphicHAlign = g->CellHAlign();
        ctx.GraphicVAlign = g->CellVAlign();
        ctx.TextExtent = static_cast<int>(std::lround(textWidth / F));
        ui::TRect r = screen.Rect;
        Grid.DrawCellContent(ctx, r, *g, va);
        // The rectangle left by the drawing call becomes the graphic's place. It has to be
        // converted before the block ends, while the screen mapping is active.
        place = screen.Metric(r);
        const TCellType kind = g->CellType();
        // Bars and radio groups fill the cell: the text stays where it is.
        narrows = kind != ctProgress && kind != ctXPProgress && kind != ctRangeIndicator && kind != ctRadio &&
                  kind != ctInterface;
    }
    Canvas.Font.Assign(font);
    Canvas.Brush.SetStyle(ui::bsClear);
    if (!narrows) return;
    // Each edge only ever moves inwards, through max on the left and min on the right, so a
    // graphic lying outside the text's part can't widen it.
    switch (g->CellHAlign()) {
        case haLeft:
        case haBeforeText: textBox.Left = std::max(textBox.Left, place.Right); break;
        case haRight:
        case haAfterText: textBox.Right = std::min(textBox.Right, place.Left); break;
        default: break;
    }
    // With y pointing up, "under" means smaller values: for a cell from -100 down to -200 and a
    // graphic whose top is at -170, the text's bottom rises to -170.
    if (g->CellVAlign() == vaUnderText) textBox.Bottom = std::max(textBox.Bottom, place.Top);
    if (g->CellVAlign() == vaAboveText) textBox.Top = std::min(textBox.Top, place.Bottom);
}

// Gives the plain lines that both measuring and drawing use, so CellPrintSize and PrintCell agree
// on the line count. A cell holding graphic data gives one empty line, not an empty list.
QStringList TPrintRun::CellLines(int col, int row, bool wordWrap) {
    const int real = Grid.DisplToRealCol(col);
    if (HasDataCellGraphic(Grid, real, row)) return {QString()};
    QString text = Grid.GetFormattedCell(real, row);
    if (CellTextKind(text, Grid.EnableHTML) == ctkRichText && !Grid.IsDesigning()) {
        // The grid's rich edit serves here as a converter to plain text and is refilled on each
        // call, so nothing may rely on what it held before.
        TZvRichEdit& rich = *Grid.GetRichEdit();
        Grid.CellToRich(real, row, rich);
        text = rich.Text();
    }
    Grid.GetDisplText(real, row, text);
    // Masking comes before splitting and replaces line breaks too, so a password's length is kept
    // while its line structure disappears.
    if (Grid.CellIsPassword(real, row)) text = QString(text.size(), Grid.PasswordChar);
    QStringList lines;
    const bool all = Grid.Multilinecells || wordWrap;
    // The count is fixed before the loop because SplitFirstLine takes a line off text on each
    // pass.
    const int count = TextLineCount(text, all);
    for (int i = 0; i < count; ++i) {
        QString line = SplitFirstLine(text, all);
        if (Grid.URLShow() && !Grid.URLFull()) StripURLProtocol(line);
        lines << line;
    }
    return lines;
}

// Computes the room a cell asks for in 0.1 mm, using the cell's own font. The largest need among
// text, graphic and rich text wins; RowHeight uses the height part.
ui::TSize TPrintRun::CellPrintSize(int col, int row) {
    const TPrintSettings& ps = Grid.PrintSettings();
    const int real = Grid.DisplToRealCol(col);
    bool wordWrap = false;
    SetCellFont(col, row, nullptr, nullptr, nullptr, nullptr, &wordWrap);
    QString html;
    // The text is filled in whatever kind is returned, which is why the rich text test further
    // down can look at html again.
    if (TextKind(col, row, &html) == ctkHTML) {
        // Measured in the printed column without auto-size, else without a width limit.
        const int huge = static_cast<int>(std::lround(kUnlimited * F));
        const ui::TSize s = HTML(html, FontPoints, {0, 0, ps.NoAutoSize ? Width(col) : huge, -huge}, false);
        return {s.cx, s.cy - static_cast<int>(std::lround(M * F))};
    }
    // Rich text takes at least the room its own fonts ask, with the rich edit's inset on each
    // side: measured by its plain text alone a larger rich font would not fit its row, and the
    // rich edit prints only whole lines.
    ui::TSize rich{0, 0};
    if (CellTextKind(html, false) == ctkRichText && !Grid.IsDesigning()) {
        // Unwrapped: the printed column takes the widest line.
        TZvRichEdit& edit = *Grid.GetRichEdit();
        Grid.CellToRich(real, row, edit);
        edit.SetWordWrap(false);
        const ui::TRect req = edit.RequiredRect();
        // Added once to the width and once to the height, so it covers both opposite sides: an
        // XYOffset.X of 2 gives 6 pixels.
        const int inset = 2 * Grid.XYOffset.X + 2;
        rich = {static_cast<int>(std::lround((req.Width() + inset) * F)),
                static_cast<int>(std::lround((req.Height() + inset) * F))};
    }
    ui::TSize graphic{0, 0};
    if (ps.PrintGraphics)
        if (const TCellGraphic* g = Grid.GetCellGraphic(real, row); g && g->CellType() != ctRotated) {
            const ui::TPoint gs = Grid.GetCellGraphicSize(real, row);
            graphic = {static_cast<int>(std::lround(gs.X * F)), static_cast<int>(std::lround(gs.Y * F))};
        }
    const QStringList lines = CellLines(col, row, wordWrap);
    int angle = 0;
    const bool rotated = Grid.IsRotated(real, row, angle) && angle != 0;
    if (wordWrap && ps.NoAutoSize && !rotated) {
        // Wrapped into the column's width: that width and the height of the wrapped lines.
        const int width = Grid.IsXMergedCell(real, row) ? 65535 : Width(col);
        ui::TRect r{0, 0, width, 0};
        const int h = Canvas.DrawText(
            lines.join(u'\n'), r, ui::DT_CALCRECT | ui::DT_WORDBREAK | ui::DT_EXPANDTABS | ui::DT_NOPREFIX);
        return {std::max(Width(col), graphic.cx), std::max({h, graphic.cy, rich.cy})};
    }
    int widest = 0;
    // An empty line is measured as "gh", so an empty cell still asks for some width.
    for (const QString& l : lines)
        widest = std::max(widest, Canvas.TextWidth(l.isEmpty() ? QStringLiteral("gh") : l));
    ui::TSize size{widest + graphic.cx,
                   Canvas.TextHeight(QStringLiteral("gh")) * static_cast<int>(lines.size())};
    if (rotated) {
        // Takes the upright box around the turned text. A text of 200 by 40 at 30 degrees needs
        // 0.866 * 200 + 0.5 * 40 = 193 across and 0.5 * 200 + 0.866 * 40 = 134 down, fractions cut
        // off.
        const double a = angle * M_PI / 180.0;
        const double w = size.cx, h = size.cy;
        size = {static_cast<int>(std::abs(std::cos(a)) * w + std::abs(std::sin(a)) * h),
                static_cast<int>(std::abs(std::sin(a)) * w + std::abs(std::cos(a)) * h)};
    }
    return {std::max({size.cx, graphic.cx, rich.cx}), std::max({size.cy, graphic.cy, rich.cy})};
}

// Remembers one row, so repeated questions about the same row cost nothing and don't call the
// handler again; asking about another row replaces the entry. NoAutoSizeRow goes before
// UseFixedHeight, and measuring is the last choice.
int TPrintRun::RowHeight(int row) {
    if (row == CachedRow) return CachedHeight;
    const TPrintSettings& ps = Grid.PrintSettings();
    int h = 0;
    if (ps.NoAutoSizeRow) {
        h = Grid.RowHeights(row) + 4;
    } else if (ps.UseFixedHeight) {
        h = ps.FixedHeight;
    } else {
        int tallest = 0;
        bool measured = false;
        // Covers every column of the print range, not just the current band, so a row has the same
        // height in all the bands it is split over.
        for (int c = Grid.FPrintRect.Left; c <= Grid.FPrintRect.Right; ++c) {
            if (Grid.IsYMergedCell(Grid.DisplToRealCol(c), row)) continue;
            tallest = std::max(tallest, CellPrintSize(c, row).cy);
            measured = true;
        }
        // A row of merged cells only has nothing of its own to measure: it takes the height last
        // measured rather than none.
        if (measured) LastMeasuredHeight = tallest;
        // An eighth is added as air between rows: a tallest cell of 80 gives 90.
        // LastMeasuredHeight keeps the bare 80, so the addition doesn't pile up over rows that
        // reuse it.
        h = LastMeasuredHeight + LastMeasuredHeight / 8;
    }
    if (Grid.OnPrintSetRowHeight) Grid.OnPrintSetRowHeight(&Grid, row, h);
    // Stored after the handler has run, so a height it changed is the one that later calls get.
    CachedRow = row;
    CachedHeight = h;
    return h;
}

// Returns the height used even when nothing is drawn, so a pass that only counts pages, or skips
// them, advances exactly like a drawing pass.
int TPrintRun::PrintRow(int y, int row) {
    const int used = RowUsed(row);
    if (!Drawing() || !InRange) return used;
    // True for the first cell drawn in the row only, be it a fixed column or a band column;
    // PrintCell places the left border line by it.
    bool first = true;
    for (int f : FixedCols) {
        PrintCell(f, row, y, used, first);
        first = false;
    }
    for (int c = BandFirst; c <= BandLast; ++c) {
        if (!ColPrinted(c)) continue;
        PrintCell(c, row, y, used, first);
        first = false;
    }
    return used;
}

// Draws one cell in layers: fill, graphic, text, the custom draw handler and at last the borders.
// The order matters, as each layer may cover the one before, and the graphic must be placed before
// the text knows its room.
void TPrintRun::PrintCell(int col, int row, int y, int used, bool firstOfBand) {
    const TPrintSettings& ps = Grid.PrintSettings();
    const int real = Grid.DisplToRealCol(col);
    int baseCol = real, baseRow = row;
    const bool isBase = Grid.ResolveBaseCell(real, row, baseCol, baseRow);
    // A covered cell of a merged block is drawn with its base cell, once.
    if (!isBase) return;
    const ui::TPoint ext = Grid.CellExt(real, row);
    const int spanX = std::max(1, ext.X), spanY = std::max(1, ext.Y);
    // A block reaching past the band is cut at its last column: column 3 spanning 4 with BandLast
    // 5 covers columns 3 to 5. The max in the loop below makes sure that the cell's own width
    // counts even if BandLast lies before it.
    int lastCol = std::min(col + spanX - 1, BandLast);
    ui::TRect box;
    box.Left = Grid.Indents[static_cast<std::size_t>(col)];
    box.Right = box.Left;
    for (int c = col; c <= std::max(col, lastCol); ++c) box.Right += Width(c) + Spacing;
    box.Top = y;
    // Each spanned row counts with this row's height: y -500, 90 used and a span of 2 put the
    // bottom at -680.
    box.Bottom = y - used * spanY;

    TCellBorders sides = 0;
    switch (ps.Borders) {
        case pbSingle:
        case pbDouble: sides = cbTop | cbLeft | cbRight | cbBottom; break;
        case pbVertical:
        case pbAroundVertical: sides = cbLeft | cbRight; break;
        case pbHorizontal:
        case pbAroundHorizontal: sides = cbTop | cbBottom; break;
        default: break;
    }
    ui::TPen cellPen;
    cellPen.SetColor(ps.BorderColor);
    cellPen.SetWidth(1);
    // The grid gets the pen and the sides before the fill, since the fill's margins and the border
    // lines both depend on them.
    Grid.GetCellPrintBorder(real, row, cellPen, sides);

    // Background and text.
    ui::TBrush brush;
    TAlignment ha = ui::taLeftJustify;
    TVAlignment va = vtaTop;
    ui::TColor gradientTo = ui::clNone;
    bool wordWrap = false;
    SetCellFont(col, row, &brush, &ha, &va, &gradientTo, &wordWrap);
    const ui::TColor fill = ui::ColorToRGB(brush.Color());
    // A plain white fill is skipped, as the paper already shows it; white still counts when a
    // gradient runs to another colour.
    if (brush.Color() != ui::clNone && brush.Style() != ui::bsClear &&
        (fill != ui::clWhite || gradientTo != ui::clNone)) {
        // The fill keeps clear of the neighbours' lines on the sides drawn by them.
        ui::TRect area = box;
        if (!(sides & cbLeft)) area.Left += 2 * cellPen.Width();
        if (!(sides & cbTop)) area.Top -= 2 * cellPen.Width();
        // The brush colour at the top: on the page the top is the higher y, which the fill
        // takes as its end.
        FillGradientRect(Canvas, gradientTo, fill, 64, area, false);
    }
    QString source;
    const int kind = TextKind(col, row, &source);
    const QStringList lines = CellLines(col, row, wordWrap);
    // The inset and line heights come from the cell's font, so they are valid only after
    // SetCellFont, and after PrintGraphic only because that puts the font back.
    const int inset = Canvas.TextWidth(QStringLiteral("g")) / 2;
    const int lineHeight = Canvas.TextHeight(QStringLiteral("gh"));
    // Used only to place turned text: a line height of 40 and a row spacing of 8 give 48 * 9 / 8 =
    // 54.
    const int pitch = (lineHeight + ps.RowSpacing) * 9 / 8;
    Canvas.Brush.SetStyle(ui::bsClear);
    // The text's part of the cell: all of it, less the graphic's place.
    ui::TRect tb = box;
    if (ps.PrintGraphics) PrintGraphic(col, row, box, ha, va, kind == ctkPlain ? lines : QStringList(), tb);
    // The box of turned text: the text's part a further row spacing lower.
    ui::TRect textBox = tb;
    textBox.Bottom -= ps.RowSpacing;
    int angle = 0;
    if (kind == ctkHTML) {
        ui::TRect r = tb;
        r.Right -= inset;
        HTML(source, FontPoints, r, true);
    } else if (kind == ctkRichText) {
        Grid.DrawRichCell(real, row, tb, Canvas);
    } else if (Grid.IsRotated(real, row, angle) && angle != 0) {
        // The orientation is in tenths of a degree, so 90 degrees becomes 900.
        Canvas.Font.SetOrientation(angle * 10);
        int widest = 0;
        for (const QString& l : lines) widest = std::max(widest, Canvas.TextWidth(l));
        ui::TRect place = textBox;
        place.Top -= inset;
        place.Bottom += inset;
        const ui::TPoint start = ZOzeVuzuroVize::RotatedTextStart(place, widest, pitch, va, ha, angle, true);
        // value(0) gives an empty string for an empty list, where indexing would be invalid.
        Canvas.TextRect(textBox, start.X, start.Y, lines.value(0));
        // Upright columns of text: each further line one line height to the right.
        if (angle == 90)
            for (int i = 1; i < lines.size(); ++i)
                Canvas.TextRect(textBox, start.X + i * lineHeight, start.Y, lines[i]);
    } else if (wordWrap && ps.NoAutoSize) {
        // One word-breaking draw, 2 in from the left and the inset on the aligned side.
        ui::TRect r = tb;
        r.Left += 2;
        std::uint32_t format = ui::DT_WORDBREAK | ui::DT_EXPANDTABS | ui::DT_NOPREFIX | ui::DT_EDITCONTROL;
        if (ha == ui::taRightJustify) {
            r.Right -= inset;
            format |= ui::DT_RIGHT;
        } else if (ha == ui::taCenter) {
            format |= ui::DT_CENTER;
        } else {
            r.Left += inset;
        }
        Canvas.DrawText(lines.join(u'\n'), r, format);
    } else if (lines.size() == 1 && Grid.EnhTextSize && ps.NoAutoSize) {
        // One line ending in an ellipsis where it does not fit, from the grid's text offset.
        ui::TRect r = tb;
        r.Left += Grid.XYOffset.X;
        r.Top -= Grid.XYOffset.Y;
        std::uint32_t format = ui::DT_SINGLELINE | ui::DT_END_ELLIPSIS | ui::DT_NOPREFIX;
        if (ha == ui::taRightJustify) format |= ui::DT_RIGHT;
        if (ha == ui::taCenter) format |= ui::DT_CENTER;
        Canvas.DrawText(lines[0], r, format);
    } else {
        const int textHeight = lineHeight * static_cast<int>(lines.size());
        // Top alignment is the default and the others replace it. With margins of 5, a cell from
        // -100 to -200 and 40 of text, room is 90: centred text starts at -105 - 25 = -130, bottom
        // text at -200 + 5 + 40 = -155. Text taller than the room gives a negative difference, so
        // centred text sticks out evenly above and below.
        int top = tb.Top - M;
        const int room = tb.Top - tb.Bottom - 2 * M;
        if (va == vtaCenter)
            top = tb.Top - M - (room - textHeight) / 2;
        else if (va == vtaBottom)
            top = tb.Bottom + M + textHeight;
        // Lines step by the bare line height, the same step CellPrintSize multiplies by the line
        // count, so a row measured there holds them all.
        for (int i = 0; i < lines.size(); ++i) {
            const int tw = Canvas.TextWidth(lines[i]);
            int x = tb.Left + inset;
            if (ha == ui::taRightJustify)
                x = tb.Right - inset - tw;
            else if (ha == ui::taCenter)
                x = tb.Left + (tb.Width() - tw) / 2;
            Canvas.TextRect(tb, x, top - i * lineHeight, lines[i]);
        }
    }
    // The handler gets the whole cell box, not the part left for text. It runs before the borders,
    // so the lines stay on top of what it paints.
    if (Grid.OnCustomCellDraw) Grid.OnCustomCellDraw(&Grid, Canvas, real, row, 0, box, true);

    // Borders: a cell cut by the page bottom has no bottom line; the right edge stays in the band.
    if (box.Bottom < H) sides &= static_cast<TCellBorders>(~cbBottom);
    if (sides == 0) return;
    Canvas.Pen.Assign(cellPen);
    // The first cell has no neighbour on its left and keeps the line on its own edge; the others
    // draw it one pen width further left.
    const int shift = firstOfBand ? 0 : cellPen.Width();
    auto line = [&](int x1, int y1, int x2, int y2) {
        Canvas.MoveTo(x1, y1);
        Canvas.LineTo(x2, y2);
    };
    if (sides & cbTop) line(box.Left, box.Top, box.Right, box.Top);
    if (sides & cbBottom) line(box.Left, box.Bottom, box.Right, box.Bottom);
    if (sides & cbLeft) line(box.Left - shift, box.Top, box.Left - shift, box.Bottom);
    if (sides & cbRight) line(box.Right, box.Top, box.Right, box.Bottom);
}

// Reserves the page's header and footer room. Time, date, page number and title share one text
// line, so a single reservation serves them all and only further title lines add height: three
// lines at 40 add 80. PageFrame places the footer from FooterHeight, so this has to run first.
void TPrintRun::ComputeHeaderFooter() {
    const TPrintSettings& ps = Grid.PrintSettings();
    auto top = [](TPrintPosition p) { return p == ppTopLeft || p == ppTopRight || p == ppTopCenter; };
    auto bottom = [](TPrintPosition p) {
        return p == ppBottomLeft || p == ppBottomRight || p == ppBottomCenter;
    };
    const int titleLines = static_cast<int>(ps.TitleLines().size());
    if (top(ps.Time) || top(ps.Date) || top(ps.PageNr) || top(ps.Title)) {
        HeaderHeight = M + HeaderLine + ps.HeaderSize;
        // An HTML title makes room for itself on the first page only; the page top skips its
        // height on every page.
        if (top(ps.Title) && titleLines > 0 && FirstHeader && !TitleHTMLText().isEmpty())
            HeaderHeight += TopTitle + ps.HeaderSize;
        else if (top(ps.Title) && titleLines > 1)
            HeaderHeight += (titleLines - 1) * HeaderLine;
    } else {
        HeaderHeight = ps.HeaderSize;
    }
    if (bottom(ps.Time) || bottom(ps.Date) || bottom(ps.PageNr) || bottom(ps.Title)) {
        FooterHeight = 2 * M + 2 * FooterLine + ps.FooterSize;
        if (bottom(ps.Title) && titleLines > 1) FooterHeight += (titleLines - 1) * FooterLine;
    } else {
        FooterHeight = M + FooterLine + ps.FooterSize;
    }
}

// Collects the texts by position first and draws them afterwards, because several parts may share
// one position and have to be joined before their width is known.
void TPrintRun::PageFrame(int pageNr) {
    const TPrintSettings& ps = Grid.PrintSettings();
    // Indexed by TPrintPosition, so its values must stay below 7. The drawing loop also relies on
    // the top positions coming before the bottom ones.
    QString texts[7];
    auto put = [&](TPrintPosition at, const QString& part) {
        if (at == ppNone) return;
        QString& slot = texts[at];
        // On the left a later part goes in front, elsewhere behind, so with everything in one
        // corner the left reads title, page, date, time and the right reads time, date, page,
        // title.
        if (at == ppTopLeft || at == ppBottomLeft)
            slot = slot.isEmpty() ? part : part + u' ' + slot;
        else
            slot = slot.isEmpty() ? part : slot + u' ' + part;
    };
    // Read once, so the time and the date can't fall on different sides of midnight.
    const double now = ui::Now();
    const rtl::FormatSettings& fs = ui::AppFormatSettings();
    put(ps.Time, QString::fromStdString(rtl::FormatDateTime("hh:nn", now, fs)));
    put(ps.Date, QString::fromStdString(rtl::FormatDateTime(ps.DateFormat.toStdString(), now, fs)));
    QString number;
    if (BandCount > 1) {
        // With several bands the number names the page and the band, counted from 1: page 2 in the
        // first band prints as "2-1". The offset and the total apply only to the single-band form,
        // where page 3 with an offset of 4 prints as 7.
        number = QStringLiteral("%1-%2").arg(pageNr).arg(Band + 1);
    } else {
        number = QString::number(pageNr + ps.PageNumberOffset);
        // Without a count (FastPrint) the total is unknown and left out.
        if (!ps.PageNumSep.isEmpty() && Total > 1 && !Grid.FastPrint)
            number += ps.PageNumSep + QString::number(Total + ps.MaxPagesOffset);
    }
    // The handler sees the bare number, before prefix and suffix, and is called even when no page
    // number is printed.
    if (Grid.OnPrintGetPageNum) Grid.OnPrintGetPageNum(&Grid, pageNr, Band + 1, number);
    if (ps.PageNr != ppNone) {
        QString part = number;
        if (!ps.PagePrefix.isEmpty()) part = ps.PagePrefix + u' ' + part;
        if (!ps.PageSuffix.isEmpty()) part = part + u' ' + ps.PageSuffix;
        put(ps.PageNr, part);
    }
    const QString htmlTitle = TitleHTMLText();
    // TitleText goes before the title lines. An HTML title gives no plain text here, since it is
    // drawn on its own at the end.
    const QString title = !ps.TitleText.isEmpty()                             ? ps.TitleText
                          : ps.TitleLines().isEmpty() || !htmlTitle.isEmpty() ? QString()
                                                                              : ps.TitleLines().first();
    if (!title.isEmpty()) put(ps.Title, title);

    Canvas.Brush.SetStyle(ui::bsClear);
    for (int at = ppTopLeft; at <= ppBottomCenter; ++at) {
        if (texts[at].isEmpty()) continue;
        const bool isTop = at <= ppTopCenter;
        const ui::TFont& f = isTop ? ps.HeaderFont() : ps.FooterFont();
        Canvas.Font.Assign(f);
        Canvas.Font.SetHeight(Grid.MapFontHeight(f.Size()));
        // The width is taken of the joined text in the font just set; right and centred positions
        // are worked out from it.
        const int tw = Canvas.TextWidth(texts[at]);
        int x = ps.LeftSize;
        if (at == ppTopRight || at == ppBottomRight)
            x = W - ps.RightSize - 20 - tw;
        else if (at == ppTopCenter || at == ppBottomCenter)
            x = (W - tw) / 2;
        // Starting from the bottom of the reserved footer, a title with more lines begins higher,
        // because FooterHeight grew by those lines, and its last line ends up where a single line
        // would stand.
        const int y = isTop ? -M : H + FooterHeight - M - FooterLine;
        Canvas.TextOut(x, y, texts[at]);
        if (at == ps.Title && ps.TitleLines().size() > 1 && htmlTitle.isEmpty())
            for (int i = 1; i < ps.TitleLines().size(); ++i) {
                const int lh = isTop ? HeaderLine : FooterLine;
                Canvas.TextOut(x, y - i * lh, ps.TitleLines()[i]);
            }
    }
    // Drawn last because HTML leaves a pixel-sized font on the canvas. It uses the header font
    // even when the title stands at the bottom.
    if (!htmlTitle.isEmpty() && ps.Title != ppNone) {
        const bool isTop = ps.Title <= ppTopCenter;
        Canvas.Font.Assign(ps.HeaderFont());
        const int top = isTop ? -ps.HeaderSize : H + FooterHeight - M;
        HTML(htmlTitle, ps.HeaderFont().Size(), {ps.LeftSize, top, W - ps.RightSize, H}, true);
    }
}

// Draws the lines that belong to the band as a whole, from the top of the table to where its rows
// end; the lines of single cells come from PrintCell.
void TPrintRun::BandBorders(int tableTop, int yEnd) {
    const TPrintSettings& ps = Grid.PrintSettings();
    Canvas.Pen.SetColor(ui::clBlack);
    Canvas.Pen.SetStyle(ps.BorderStyle);
    Canvas.Pen.SetWidth(ps.Borders == pbDouble ? 10 : 2);
    Canvas.Pen.SetMode(ui::pmCopy);
    // The frame begins at the first fixed column if there is one, since those are repeated to the
    // left of the band's own columns.
    const int left = FixedCols.empty() ? Grid.Indents[static_cast<std::size_t>(BandFirst)]
                                       : Grid.Indents[static_cast<std::size_t>(FixedCols.front())];
    const int right = Grid.Indents[static_cast<std::size_t>(BandLast)] + Width(BandLast) + Spacing;
    auto line = [&](int x1, int y1, int x2, int y2) {
        Canvas.MoveTo(x1, y1);
        Canvas.LineTo(x2, y2);
    };
    const TPrintBorders b = ps.Borders;
    if (b == pbAround || b == pbAroundVertical || b == pbAroundHorizontal) {
        line(left, tableTop, right, tableTop);
        line(right, tableTop, right, yEnd);
        line(right, yEnd, left, yEnd);
        line(left, yEnd, left, tableTop);
    }
    // Closes the table at the bottom, where PrintCell leaves out the bottom line of a cell cut by
    // the page end.
    if (b == pbDouble || b == pbHorizontal || b == pbAroundHorizontal) line(left, yEnd, right, yEnd);
    if (b == pbDouble || b == pbVertical || b == pbAroundVertical)
        for (int f : FixedCols) {
            const int x = Grid.Indents[static_cast<std::size_t>(f)];
            line(x, tableTop, x, yEnd);
        }
}

}  // namespace grid
