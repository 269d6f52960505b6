// The drawing side of printing: printed cell sizes, row heights, one printed row of cells with
// its borders by border mode, the page frame (time, date, page number, title) and the lines
// that frame a column band. All in 0.1 mm on the metric page (y up).
#include <algorithm>
#include <cmath>

#include "grid/services/print_run.h"
#include "grid/support/cell_drawing.h"
#include "grid/support/cell_text.h"
#include "platform/rtl/conversions.h"
#include "platform/ui/format_settings.h"
#include "platform/ui/timers.h"

namespace grid {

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
    Canvas.Font.SetHeight(Grid.MapFontHeight(font.Size()));
    if (brush) brush->Assign(b);
    if (ha) *ha = h;
    if (va) *va = v;
    if (gradientTo) *gradientTo = colorTo;
    if (wordWrap) *wordWrap = ww;
}

QStringList TPrintRun::CellLines(int col, int row, bool wordWrap) {
    const int real = Grid.DisplToRealCol(col);
    if (HasDataCellGraphic(Grid, real, row)) return {QString()};
    QString text = Grid.GetFormattedCell(real, row);
    Grid.GetDisplText(real, row, text);
    if (Grid.CellIsPassword(real, row)) text = QString(text.size(), Grid.PasswordChar);
    QStringList lines;
    const bool all = Grid.Multilinecells || wordWrap;
    const int count = TextLineCount(text, all);
    for (int i = 0; i < count; ++i) {
        QString line = SplitFirstLine(text, all);
        if (Grid.URLShow() && !Grid.URLFull()) StripURLProtocol(line);
        lines << line;
    }
    return lines;
}

ui::TSize TPrintRun::CellPrintSize(int col, int row) {
    bool wordWrap = false;
    SetCellFont(col, row, nullptr, nullptr, nullptr, nullptr, &wordWrap);
    const QStringList lines = CellLines(col, row, wordWrap);
    int angle = 0;
    const bool rotated = Grid.IsRotated(Grid.DisplToRealCol(col), row, angle) && angle != 0;
    if (wordWrap && Grid.PrintSettings().NoAutoSize && !rotated) {
        // Wrapped into the column's width: that width and the height of the wrapped lines.
        const int width = Grid.IsXMergedCell(Grid.DisplToRealCol(col), row) ? 65535 : Width(col);
        ui::TRect r{0, 0, width, 0};
        const int h = Canvas.DrawText(
            lines.join(u'\n'), r, ui::DT_CALCRECT | ui::DT_WORDBREAK | ui::DT_EXPANDTABS | ui::DT_NOPREFIX);
        return {Width(col), h};
    }
    int widest = 0;
    for (const QString& l : lines)
        widest = std::max(widest, Canvas.TextWidth(l.isEmpty() ? QStringLiteral("gh") : l));
    ui::TSize size{widest, Canvas.TextHeight(QStringLiteral("gh")) * static_cast<int>(lines.size())};
    if (rotated) {
        const double a = angle * M_PI / 180.0;
        const double w = size.cx, h = size.cy;
        size = {static_cast<int>(std::abs(std::cos(a)) * w + std::abs(std::sin(a)) * h),
                static_cast<int>(std::abs(std::sin(a)) * w + std::abs(std::cos(a)) * h)};
    }
    return size;
}

int TPrintRun::RowHeight(int row) {
    if (row == CachedRow) return CachedHeight;
    const TPrintSettings& ps = Grid.PrintSettings();
    int h = 0;
    if (ps.NoAutoSizeRow) {
        h = Grid.RowHeights(row) + 4;
    } else if (ps.UseFixedHeight) {
        h = ps.FixedHeight;
    } else {
        int last = 0;
        for (int c = Grid.FPrintRect.Left; c <= Grid.FPrintRect.Right; ++c) {
            if (Grid.IsYMergedCell(Grid.DisplToRealCol(c), row)) continue;
            last = std::max(last, CellPrintSize(c, row).cy);
        }
        h = last + last / 8;
    }
    if (Grid.OnPrintSetRowHeight) Grid.OnPrintSetRowHeight(&Grid, row, h);
    CachedRow = row;
    CachedHeight = h;
    return h;
}

int TPrintRun::PrintRow(int y, int row) {
    const int used = RowUsed(row);
    if (!Drawing() || !InRange) return used;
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

void TPrintRun::PrintCell(int col, int row, int y, int used, bool firstOfBand) {
    const TPrintSettings& ps = Grid.PrintSettings();
    const int real = Grid.DisplToRealCol(col);
    int baseCol = real, baseRow = row;
    const bool isBase = Grid.ResolveBaseCell(real, row, baseCol, baseRow);
    // A covered cell of a merged block is drawn with its base cell, once.
    if (!isBase) return;
    const ui::TPoint ext = Grid.CellExt(real, row);
    const int spanX = std::max(1, ext.X), spanY = std::max(1, ext.Y);
    int lastCol = std::min(col + spanX - 1, BandLast);
    ui::TRect box;
    box.Left = Grid.Indents[static_cast<std::size_t>(col)];
    box.Right = box.Left;
    for (int c = col; c <= std::max(col, lastCol); ++c) box.Right += Width(c) + Spacing;
    box.Top = y;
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
    Grid.GetCellPrintBorder(real, row, cellPen, sides);

    // Background and text.
    ui::TBrush brush;
    TAlignment ha = ui::taLeftJustify;
    TVAlignment va = vtaTop;
    ui::TColor gradientTo = ui::clNone;
    bool wordWrap = false;
    SetCellFont(col, row, &brush, &ha, &va, &gradientTo, &wordWrap);
    const ui::TColor fill = ui::ColorToRGB(brush.Color());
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
    const QStringList lines = CellLines(col, row, wordWrap);
    const int inset = Canvas.TextWidth(QStringLiteral("g")) / 2;
    const int lineHeight = Canvas.TextHeight(QStringLiteral("gh"));
    const int pitch = (lineHeight + ps.RowSpacing) * 9 / 8;
    Canvas.Brush.SetStyle(ui::bsClear);
    // The text box: the cell box a further row spacing lower.
    ui::TRect textBox = box;
    textBox.Bottom -= ps.RowSpacing;
    int angle = 0;
    if (Grid.IsRotated(real, row, angle) && angle != 0) {
        Canvas.Font.SetOrientation(angle * 10);
        int widest = 0;
        for (const QString& l : lines) widest = std::max(widest, Canvas.TextWidth(l));
        ui::TRect place = textBox;
        place.Top -= inset;
        place.Bottom += inset;
        const ui::TPoint start = ZOzeVuzuroVize::RotatedTextStart(place, widest, pitch, va, ha, angle, true);
        Canvas.TextRect(textBox, start.X, start.Y, lines.value(0));
        // Upright columns of text: each further line one line height to the right.
        if (angle == 90)
            for (int i = 1; i < lines.size(); ++i)
                Canvas.TextRect(textBox, start.X + i * lineHeight, start.Y, lines[i]);
    } else if (wordWrap && ps.NoAutoSize) {
        // One word-breaking draw, 2 in from the left and the inset on the aligned side.
        ui::TRect r = box;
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
        ui::TRect r = box;
        r.Left += Grid.XYOffset.X;
        r.Top -= Grid.XYOffset.Y;
        std::uint32_t format = ui::DT_SINGLELINE | ui::DT_END_ELLIPSIS | ui::DT_NOPREFIX;
        if (ha == ui::taRightJustify) format |= ui::DT_RIGHT;
        if (ha == ui::taCenter) format |= ui::DT_CENTER;
        Canvas.DrawText(lines[0], r, format);
    } else {
        const int textHeight = lineHeight * static_cast<int>(lines.size());
        int top = box.Top - M;
        const int room = box.Top - box.Bottom - 2 * M;
        if (va == vtaCenter)
            top = box.Top - M - (room - textHeight) / 2;
        else if (va == vtaBottom)
            top = box.Bottom + M + textHeight;
        for (int i = 0; i < lines.size(); ++i) {
            const int tw = Canvas.TextWidth(lines[i]);
            int x = box.Left + inset;
            if (ha == ui::taRightJustify)
                x = box.Right - inset - tw;
            else if (ha == ui::taCenter)
                x = box.Left + (box.Width() - tw) / 2;
            Canvas.TextRect(box, x, top - i * lineHeight, lines[i]);
        }
    }
    if (Grid.OnCustomCellDraw) Grid.OnCustomCellDraw(&Grid, Canvas, real, row, 0, box, true);

    // Borders: a cell cut by the page bottom has no bottom line; the right edge stays in the band.
    if (box.Bottom < H) sides &= static_cast<TCellBorders>(~cbBottom);
    if (sides == 0) return;
    Canvas.Pen.Assign(cellPen);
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

void TPrintRun::ComputeHeaderFooter() {
    const TPrintSettings& ps = Grid.PrintSettings();
    auto top = [](TPrintPosition p) { return p == ppTopLeft || p == ppTopRight || p == ppTopCenter; };
    auto bottom = [](TPrintPosition p) {
        return p == ppBottomLeft || p == ppBottomRight || p == ppBottomCenter;
    };
    const int titleLines = static_cast<int>(ps.TitleLines().size());
    if (top(ps.Time) || top(ps.Date) || top(ps.PageNr) || top(ps.Title)) {
        HeaderHeight = M + HeaderLine + ps.HeaderSize;
        if (top(ps.Title) && titleLines > 1) HeaderHeight += (titleLines - 1) * HeaderLine;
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

void TPrintRun::PageFrame(int pageNr) {
    const TPrintSettings& ps = Grid.PrintSettings();
    QString texts[7];
    auto put = [&](TPrintPosition at, const QString& part) {
        if (at == ppNone) return;
        QString& slot = texts[at];
        if (at == ppTopLeft || at == ppBottomLeft)
            slot = slot.isEmpty() ? part : part + u' ' + slot;
        else
            slot = slot.isEmpty() ? part : slot + u' ' + part;
    };
    const double now = ui::Now();
    const rtl::FormatSettings& fs = ui::AppFormatSettings();
    put(ps.Time, QString::fromStdString(rtl::FormatDateTime("hh:nn", now, fs)));
    put(ps.Date, QString::fromStdString(rtl::FormatDateTime(ps.DateFormat.toStdString(), now, fs)));
    QString number;
    if (BandCount > 1) {
        number = QStringLiteral("%1-%2").arg(pageNr).arg(Band + 1);
    } else {
        number = QString::number(pageNr + ps.PageNumberOffset);
        // Without a count (FastPrint) the total is unknown and left out.
        if (!ps.PageNumSep.isEmpty() && Total > 1 && !Grid.FastPrint)
            number += ps.PageNumSep + QString::number(Total + ps.MaxPagesOffset);
    }
    if (Grid.OnPrintGetPageNum) Grid.OnPrintGetPageNum(&Grid, pageNr, Band + 1, number);
    if (ps.PageNr != ppNone) {
        QString part = number;
        if (!ps.PagePrefix.isEmpty()) part = ps.PagePrefix + u' ' + part;
        if (!ps.PageSuffix.isEmpty()) part = part + u' ' + ps.PageSuffix;
        put(ps.PageNr, part);
    }
    const QString title = !ps.TitleText.isEmpty()     ? ps.TitleText
                          : ps.TitleLines().isEmpty() ? QString()
                                                      : ps.TitleLines().first();
    if (!title.isEmpty()) put(ps.Title, title);

    Canvas.Brush.SetStyle(ui::bsClear);
    for (int at = ppTopLeft; at <= ppBottomCenter; ++at) {
        if (texts[at].isEmpty()) continue;
        const bool isTop = at <= ppTopCenter;
        const ui::TFont& f = isTop ? ps.HeaderFont() : ps.FooterFont();
        Canvas.Font.Assign(f);
        Canvas.Font.SetHeight(Grid.MapFontHeight(f.Size()));
        const int tw = Canvas.TextWidth(texts[at]);
        int x = ps.LeftSize;
        if (at == ppTopRight || at == ppBottomRight)
            x = W - ps.RightSize - 20 - tw;
        else if (at == ppTopCenter || at == ppBottomCenter)
            x = (W - tw) / 2;
        const int y = isTop ? -M : H + FooterHeight - M - FooterLine;
        Canvas.TextOut(x, y, texts[at]);
        if (at == ps.Title && ps.TitleLines().size() > 1)
            for (int i = 1; i < ps.TitleLines().size(); ++i) {
                const int lh = isTop ? HeaderLine : FooterLine;
                Canvas.TextOut(x, y - i * lh, ps.TitleLines()[i]);
            }
    }
}

void TPrintRun::BandBorders(int tableTop, int yEnd) {
    const TPrintSettings& ps = Grid.PrintSettings();
    Canvas.Pen.SetColor(ui::clBlack);
    Canvas.Pen.SetStyle(ps.BorderStyle);
    Canvas.Pen.SetWidth(ps.Borders == pbDouble ? 10 : 2);
    Canvas.Pen.SetMode(ui::pmCopy);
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
    if (b == pbDouble || b == pbHorizontal || b == pbAroundHorizontal) line(left, yEnd, right, yEnd);
    if (b == pbDouble || b == pbVertical || b == pbAroundVertical)
        for (int f : FixedCols) {
            const int x = Grid.Indents[static_cast<std::size_t>(f)];
            line(x, tableTop, x, yEnd);
        }
}

}  // namespace grid
