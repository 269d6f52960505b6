// Printing and print preview: the front ends and the page engine that measures the columns,
// fits them to the page, splits the grid into column bands and fills pages row by row.
#include <algorithm>
#include <climits>
#include <cmath>

#include "grid/services/print_run.h"

namespace grid {

namespace {

// Saves the canvas's mapping and clip for the run and gives them back on every exit.
class TMappingScope {
public:
    // The mapping mode is read and the canvas state saved before the switch to MM_LOMETRIC. In the
    // other order the destructor would give back the metric mode instead of the caller's.
    explicit TMappingScope(ui::TPainterCanvas& canvas) : FCanvas(canvas), FMode(canvas.MapMode()) {
        FSaved = canvas.SaveDC();
        canvas.SetMapMode(ui::MM_LOMETRIC);
    }
    ~TMappingScope() {
        FCanvas.RestoreDC(FSaved);
        FCanvas.SetMapMode(FMode);
    }

private:
    ui::TPainterCanvas& FCanvas;
    int FMode;
    int FSaved;
};

// The canvas the engine draws on: a canvas on a painter device as it is, any other canvas through
// a painter canvas on its surface at its origin.
struct TTargetCanvas {
    // Owns the wrapper only when one had to be made; it stays null when the caller's canvas is
    // already a painter canvas. Canvas points at one or the other, so it must not be used after
    // this struct has gone.
    std::unique_ptr<ui::TPainterCanvas> Own;
    ui::TPainterCanvas* Canvas = nullptr;
    explicit TTargetCanvas(ui::TCanvas& canvas) {
        Canvas = dynamic_cast<ui::TPainterCanvas*>(&canvas);
        if (!Canvas) {
            Own = std::make_unique<ui::TPainterCanvas>(canvas.Surface());
            Own->SetOrigin(canvas.Origin());
            Canvas = Own.get();
        }
    }
};

}  // namespace

// Converts points to 0.1 mm: an inch has 72 points and 254 tenths of a millimetre, so 10 points
// give 35.27, cut to -35 at scale 1. The minus sign asks for a character height rather than a cell
// height.
int ZOzeVuzuroVize::MapFontHeight(int pointSize) const {
    return -static_cast<int>(std::trunc(pointSize * 254.0 / 72.0 * FontScaleFactor));
}

// The way back from 0.1 mm to points, without FontScaleFactor. The sign is kept and the fraction
// cut off, so -35 gives -9 and not the 10 points it may have come from.
int ZOzeVuzuroVize::MapFontSize(int height) {
    return static_cast<int>(std::trunc(height * 72.0 / 254.0));
}

// A column of the grid that no print layout has measured yet (none computed, or the column came
// after the last one) answers 0.
int ZOzeVuzuroVize::GetPrintColWidth(int col) const {
    if (col < 0 || col >= AllColCount()) throw VEvuDiraVeduz("Columns is not in valid range");
    return static_cast<std::size_t>(col) < MaxWidths.size() ? MaxWidths[static_cast<std::size_t>(col)] : 0;
}

// The offset is in 0.1 mm and belongs to the last band that placed the column. Repeated fixed
// columns are placed anew in each band that repeats them, so their value changes during a run.
int ZOzeVuzuroVize::GetPrintColOffset(int col) const {
    if (col < 0 || col >= AllColCount()) throw VEvuDiraVeduz("Columns is not in valid range");
    return static_cast<std::size_t>(col) < Indents.size() ? Indents[static_cast<std::size_t>(col)] : 0;
}

void ZOzeVuzuroVize::InvalidateGridRect(const ui::TGridRect& gridRect) {
    const ui::TRect r =
        ui::UnionRect(CellRect(gridRect.Left, gridRect.Top), CellRect(gridRect.Right, gridRect.Bottom));
    InvalidateRect(&r, false);
}

// ---- the front ends ---------------------------------------------------------------------------------

namespace {

ui::TGridRect WholeGrid(ZOzeVuzuroVize& g) {
    return {0, 0, g.ColCount() - 1, g.RowCount() - 1};
}

// The engine loops from Left to Right and from Top to Bottom, so a rectangle given by its other
// corners is turned round first: columns 5 to 2 become 2 to 5.
ui::TGridRect Normalised(ui::TGridRect r) {
    if (r.Left > r.Right) std::swap(r.Left, r.Right);
    if (r.Top > r.Bottom) std::swap(r.Top, r.Bottom);
    return r;
}

// Runs the engine twice over the same rectangle: once to count the pages, then once to draw them,
// with the count handed on as the total. FastPrint leaves out the counting pass and uses INT_MAX
// as an open end.
void PrintCore(ZOzeVuzuroVize& g, const ui::TGridRect& rect, bool filter) {
    g.ExportNotification(esExportStart, -1);
    g.FPrintRect = Normalised(rect);
    ui::TPrinter& printer = ui::Printer();
    TPrintSettings& ps = g.PrintSettings();
    // The orientation is set only while no document is open; inside a running job the pages keep
    // the one the job has.
    if (!printer.Printing() && !ps.UseDefaultOrientation)
        printer.SetOrientation(ps.Orientation == poLandscape ? ui::pkLandscape : ui::pkPortrait);
    printer.SetTitle(ps.JobName);
    const int count =
        g.FastPrint ? INT_MAX : g.PrintPages(printer.Canvas(), ZOzeVuzuroVize::pmCountPrint, filter, 0);
    int from = 1, to = count;
    g.FPrintPageFrom = 1;
    g.FPrintPageTo = count;
    g.PrintNrOfPages = count;
    if (g.OnPrintStart) g.OnPrintStart(&g, count, from, to);
    // The limits are looked at again after the handler has run. Leaving here comes before
    // BeginDoc, so a refused print starts no job.
    if (from == 0 || to == 0 || to < from) return;
    g.FPrintPageFrom = from;
    g.FPrintPageTo = to;
    // A job that was already open belongs to the caller: this call then neither begins, ends nor
    // aborts it, and several grids can be printed into one document.
    const bool began = !printer.Printing();
    if (began) printer.BeginDoc();
    try {
        g.PrintNrOfPages = to;
        g.PrintPages(printer.Canvas(), ZOzeVuzuroVize::pmPrintDraw, filter, count);
    } catch (...) {
        // A document this call began is dropped, not left as a partial job; the error goes on.
        if (began) printer.Abort();
        throw;
    }
    if (began) printer.EndDoc();
    g.ExportNotification(esExportDone, -1);
}

void PreviewCore(ZOzeVuzuroVize& g, ui::TCanvas& canvas, const ui::TRect& displayRect,
                 const ui::TGridRect& rect, bool filter) {
    g.ExportNotification(esExportStart, -1);
    g.FPrintRect = Normalised(rect);
    TTargetCanvas target(canvas);
    ui::TPainterCanvas& pc = *target.Canvas;
    const ui::TPoint origin = pc.Origin();
    // Moves the origin to the top left of the display rectangle, so that the engine can place
    // everything from (0, 0) as on a real page.
    pc.SetOrigin({origin.X + displayRect.Left, origin.Y + displayRect.Top});
    // Declared after target, so it is destroyed first and the canvas still exists when its origin
    // is put back. It also runs on the early return and when a handler throws.
    struct TRestore {
        ZOzeVuzuroVize& Grid;
        ui::TPainterCanvas& Canvas;
        ui::TPoint Origin;
        ~TRestore() {
            Grid.IsPrintPreview = false;
            Canvas.SetOrigin(Origin);
        }
    } restore{g, pc, origin};
    g.IsPrintPreview = true;
    // The page area: the display rectangle in 0.1 mm.
    pc.SetMapMode(ui::MM_LOMETRIC);
    const ui::TPoint br = pc.DPtoLP({origin.X + displayRect.Right, origin.Y + displayRect.Bottom});
    // PrintPages switches to the metric mapping by itself and on its exit goes back to the mode it
    // found, which is this one.
    pc.SetMapMode(ui::MM_TEXT);
    g.PrintPageRect = {0, 0, br.X, br.Y};
    const int from = g.FPrintPageFrom, to = g.FPrintPageTo;
    if (!g.FastPrint) g.PrintNrOfPages = g.PrintPages(pc, ZOzeVuzuroVize::pmCountPreview, filter, 0);
    int startFrom = 1, startTo = g.PrintNrOfPages;
    if (g.OnPrintStart) g.OnPrintStart(&g, g.PrintNrOfPages, startFrom, startTo);
    if (startFrom == 0 || startTo == 0 || startTo < startFrom) return;
    // The pages drawn are those of the range the grid held before the call. The handler's
    // startFrom and startTo only decide whether anything is drawn at all.
    g.FPrintPageFrom = from;
    g.FPrintPageTo = to;
    g.PrintPages(pc, ZOzeVuzuroVize::pmPreviewDraw, filter, g.PrintNrOfPages);
    g.ExportNotification(esExportDone, -1);
}

}  // namespace

void ZOzeVuzuroVize::Print() {
    PrintCore(*this, WholeGrid(*this), false);
}
void ZOzeVuzuroVize::PrintRect(const ui::TGridRect& gridRect) {
    PrintCore(*this, gridRect, false);
}
// The selection is itself the rectangle, so no filter is needed. The filtered calls below pass the
// whole grid instead and let ColPrinted and RowPrinted drop what is not selected, which also copes
// with scattered rows and columns.
void ZOzeVuzuroVize::PrintSelection() {
    PrintCore(*this, Selection(), false);
}
void ZOzeVuzuroVize::PrintSelectedRows() {
    PrintCore(*this, WholeGrid(*this), true);
}
void ZOzeVuzuroVize::PrintSelectedCols() {
    PrintCore(*this, WholeGrid(*this), true);
}
void ZOzeVuzuroVize::PrintPreview(ui::TCanvas& canvas, const ui::TRect& displayRect) {
    PreviewCore(*this, canvas, displayRect, WholeGrid(*this), false);
}
void ZOzeVuzuroVize::PrintPreviewRect(ui::TCanvas& canvas, const ui::TRect& displayRect,
                                      const ui::TGridRect& gridRect) {
    PreviewCore(*this, canvas, displayRect, gridRect, false);
}
void ZOzeVuzuroVize::PrintPreviewSelection(ui::TCanvas& canvas, const ui::TRect& displayRect) {
    PreviewCore(*this, canvas, displayRect, Selection(), false);
}
void ZOzeVuzuroVize::PrintPreviewSelectedRows(ui::TCanvas& canvas, const ui::TRect& displayRect) {
    PreviewCore(*this, canvas, displayRect, WholeGrid(*this), true);
}
void ZOzeVuzuroVize::PrintPreviewSelectedCols(ui::TCanvas& canvas, const ui::TRect& displayRect) {
    PreviewCore(*this, canvas, displayRect, WholeGrid(*this), true);
}

void ZOzeVuzuroVize::PrintDraw(ui::TCanvas& canvas, const ui::TRect& drawRect) {
    PrintDrawRect(canvas, drawRect, WholeGrid(*this));
}

void ZOzeVuzuroVize::PrintDrawRect(ui::TCanvas& canvas, const ui::TRect& drawRect,
                                   const ui::TGridRect& gridRect) {
    FPrintRect = Normalised(gridRect);
    TTargetCanvas target(canvas);
    ui::TPainterCanvas& pc = *target.Canvas;
    const int saved = pc.SaveDC();
    pc.SetMapMode(ui::MM_LOMETRIC);
    // The clip must be in place before PrintPages runs, because in pmPrintDraw mode the engine
    // takes the page width and bottom from it.
    pc.SetClipRect(drawRect);
    // Sets a range of exactly one page: what does not fit the rectangle falls on later pages,
    // which are outside the range.
    FPrintPageFrom = FPrintPageTo = PrintNrOfPages = 1;
    struct TRestore {
        ui::TPainterCanvas& Canvas;
        int Saved;
        ~TRestore() { Canvas.RestoreDC(Saved); }
    } restore{pc, saved};
    PrintPages(pc, pmPrintDraw, false, 1);
}

// ---- the engine ---------------------------------------------------------------------------------------

bool TPrintRun::ColPrinted(int col) {
    if (!Filter) return true;
    const ui::TGridRect s = Grid.Selection();
    // With disjunct row selection whole rows are chosen, so no column is left out. Otherwise one
    // reason is enough: an always printed fixed column, a disjunct selected column or one inside
    // the selection rectangle.
    return Grid.MouseActions().DisjunctRowSelect() ||
           (col < Grid.FixedCols() && Grid.PrintSettings().FixedCellsAlways) ||
           (Grid.MouseActions().DisjunctColSelect() && Grid.GetColSelect(col)) ||
           (col >= s.Left && col <= s.Right);
}

bool TPrintRun::RowPrinted(int row) {
    if (!Filter) return true;
    const ui::TGridRect s = Grid.Selection();
    // Any one of the three reasons prints the row. With one fixed row, FixedCellsAlways and rows 4
    // to 6 selected, rows 0, 4, 5 and 6 are printed.
    return (row < Grid.FixedRows() && Grid.PrintSettings().FixedCellsAlways) ||
           (Grid.MouseActions().DisjunctRowSelect() && Grid.GetRowSelect(row)) ||
           (row >= s.Top && row <= s.Bottom);
}

int ZOzeVuzuroVize::PrintPages(ui::TCanvas& canvas, TPrintRunMode mode, bool selectionFilter, int total) {
    TTargetCanvas target(canvas);
    ui::TPainterCanvas& pc = *target.Canvas;
    // Must follow target, which may own the canvas, and precede all measuring: text heights and
    // the clip rectangle are read in 0.1 mm from here on.
    TMappingScope mapping(pc);
    TPrintSettings& ps = PrintSettings();
    TPrintRun run(*this, pc, mode);
    run.Filter = selectionFilter;
    run.Total = total;
    // Reset before the first font is measured, since MapFontHeight multiplies by it and a factor
    // left from before would change the line heights.
    FontScaleFactor = 1.0;

    // 1. Line heights on the target canvas.
    auto ghIn = [&](const ui::TFont& f) {
        pc.Font.Assign(f);
        pc.Font.SetHeight(MapFontHeight(f.Size()));
        return pc.TextHeight(QStringLiteral("gh"));
    };
    run.HeaderLine = ghIn(ps.HeaderFont());
    run.FooterLine = ghIn(ps.FooterFont());
    run.M = ghIn(ps.Font()) / 8;
    // 2. The page.
    if (mode == pmPrintDraw) {
        // The page is the clip box, read in the metric mapping, where y runs up and the bottom is
        // therefore negative.
        const ui::TRect clip = pc.ClipRect();
        run.W = clip.Right;
        run.H = clip.Bottom;
    } else if (mode == pmCountPrint) {
        ui::TPrinter& printer = ui::Printer();
        // Turns device pixels into 0.1 mm: 4800 pixels at 600 per inch give 2032. The height is
        // negated to match the upward y axis.
        run.W = static_cast<int>(std::lround(254.0 / printer.PixelsPerInchX() * printer.PageWidth()));
        run.H = -static_cast<int>(std::lround(254.0 / printer.PixelsPerInchY() * printer.PageHeight()));
    } else {
        run.W = PrintPageRect.Right;
        run.H = PrintPageRect.Bottom;
    }
    PrintPageRect = {0, 0, run.W, run.H};
    if (ps.Title >= ppTopLeft && ps.Title <= ppTopCenter && !run.TitleHTMLText().isEmpty()) {
        pc.Font.Assign(ps.HeaderFont());
        run.TopTitle = run.HTML(run.TitleHTMLText(), ps.HeaderFont().Size(),
                                {ps.LeftSize, -ps.HeaderSize, run.W - ps.RightSize, run.H}, false)
                           .cy;
    }
    // 3., 4. Column widths.
    run.Spacing = ps.UseFixedWidth ? 0 : ps.ColumnSpacing + 20;
    const ui::TGridRect& pr = FPrintRect;
    // Clearing to 0 matters, as columns the filter skips are never measured and must not keep a
    // width from an earlier run. The extra entry at AllColCount() takes the x reached after a
    // band's last column.
    MaxWidths.assign(static_cast<std::size_t>(AllColCount() + 1), 0);
    Indents.assign(static_cast<std::size_t>(AllColCount() + 1), 0);
    for (int c = pr.Left; c <= pr.Right; ++c) {
        if (!run.ColPrinted(c)) continue;
        int w = 0;
        if (ps.UseFixedWidth) {
            w = ps.FixedWidth;
        } else if (ps.NoAutoSize) {
            w = ColWidths(c) + 12;
        } else {
            auto measure = [&](int r) {
                // A cell merged across columns is not measured, because its content may spread
                // over its neighbours and would make this one column too wide.
                if (IsXMergedCell(DisplToRealCol(c), r)) return;
                w = std::max(w, run.CellPrintSize(c, r).cx);
            };
            for (int r = pr.Top; r <= pr.Bottom; ++r)
                if (run.RowPrinted(r)) measure(r);
            // Repeated fixed rows may lie outside the print rectangle but still appear on its
            // pages, so their cells count for the width too. Measuring a row twice does no harm,
            // as only the maximum is kept.
            if (ps.RepeatFixedRows)
                for (int r = 0; r < FixedRows(); ++r) measure(r);
        }
        MaxWidths[static_cast<std::size_t>(c)] = w;
    }
    // 5. Fit to page.
    double scale = 1.0;
    if (ps.FitToPage != fpNever) {
        const long long n = pr.Right - pr.Left + 1;
        long long sum = 0;
        for (int c = pr.Left; c <= pr.Right; ++c)
            if (run.ColPrinted(c)) sum += run.Width(c) + run.Spacing;
        // Spacing is not scaled, so it is taken off both sides. With W 2100, margins of 100 and
        // three printed columns of 400 with spacing 20, the scale is (1900 - 60) / (1260 - 60) =
        // 1.53. The test avoids dividing by zero when all widths are 0.
        if (sum != n * run.Spacing)
            scale = static_cast<double>(run.W - ps.RightSize - ps.LeftSize - n * run.Spacing) /
                    static_cast<double>(sum - n * run.Spacing);
        // Margins as wide as the page leave no room to scale into: the widths stay.
        if (scale <= 0) scale = 1.0;
        if (ps.FitToPage == fpShrink && scale > 1) scale = 1.0;
        if (ps.FitToPage == fpGrow && scale < 1) scale = 1.0;
        if (ps.FitToPage == fpCustom && scale != 1.0) {
            bool allow = true;
            if (OnFitToPage) OnFitToPage(this, scale, allow);
            if (!allow) scale = 1.0;
        }
        // Widths are cut, not rounded, so that together they never exceed the room the scale was
        // worked out for: 400 at 1.533 becomes 613, and three of them take 1839 of 1840.
        if (scale != 1.0)
            for (int c = pr.Left; c <= pr.Right; ++c)
                MaxWidths[static_cast<std::size_t>(c)] = static_cast<int>(std::trunc(run.Width(c) * scale));
    }
    // Runs after the fit, so the handler sees the fitted widths, and before the bands are cut,
    // which depend on them. Columns left out by the filter are reported too, with width 0.
    if (OnPrintSetColumnWidth)
        for (int c = pr.Left; c <= pr.Right; ++c)
            OnPrintSetColumnWidth(this, c, MaxWidths[static_cast<std::size_t>(c)]);
    // 6. Row notification state.
    const TGridExportState rowState = pr.Top <= FixedRows() && pr.Bottom >= RowCount() - FixedFooters() - 1
                                          ? esExportNewRow
                                          : esExportSelRow;

    // 7. - 10. Bands and pages.
    // The bands first, so that page numbers know how many there are.
    struct TBand {
        int First, Last;
        bool Repeat;
    };
    std::vector<TBand> bands;
    for (int c = pr.Left; c <= pr.Right;) {
        // The first band repeats the fixed columns only when the rectangle starts beyond them;
        // otherwise it already contains them and they would be printed twice.
        const bool repeat =
            FixedCols() > 0 && ps.RepeatFixedCols && (!bands.empty() || pr.Left >= FixedCols());
        int running = 0;
        if (repeat)
            for (int f = 0; f < FixedCols(); ++f) running += run.Width(f) + run.Spacing;
        const int first = c;
        // The first column is taken without a test, so one wider than the page gets a band to
        // itself and c always moves on. With 800 per column and a limit of 2000, a band takes two
        // columns. Columns the filter drops need no room and join the current band.
        do {
            if (run.ColPrinted(c)) running += run.Width(c) + run.Spacing;
            ++c;
        } while (c <= pr.Right &&
                 running + (run.ColPrinted(c) ? run.Width(c) + run.Spacing : 0) <= run.W - ps.RightSize);
        bands.push_back({first, c - 1, repeat});
    }
    run.BandCount = static_cast<int>(bands.size());
    int page = 0;
    bool anyPageDrawn = false;
    bool cancelled = false;
    for (std::size_t b = 0; b < bands.size() && !cancelled; ++b) {
        const TBand& band = bands[b];
        run.Band = static_cast<int>(b);
        run.BandFirst = band.First;
        run.BandLast = band.Last;
        run.FixedCols.clear();
        const int left = ps.Centered ? 0 : ps.LeftSize;
        int x = left;
        if (band.Repeat)
            for (int f = 0; f < FixedCols(); ++f) {
                run.FixedCols.push_back(f);
                Indents[static_cast<std::size_t>(f)] = x;
                x += run.Width(f) + run.Spacing;
            }
        for (int c = band.First; c <= band.Last; ++c) {
            Indents[static_cast<std::size_t>(c)] = x;
            if (run.ColPrinted(c)) x += run.Width(c) + run.Spacing;
        }
        const int bandWidth = x - left;
        // A centred band is laid out from 0 and then moved by half of the free width: 1500 on a
        // page of 2100 moves by 300. A band wider than the page stays at 0.
        if (ps.Centered && bandWidth < run.W) {
            const int shift = (run.W - bandWidth) / 2;
            for (int f : run.FixedCols) Indents[static_cast<std::size_t>(f)] += shift;
            for (int c = band.First; c <= band.Last; ++c) Indents[static_cast<std::size_t>(c)] += shift;
        }
        Indents[static_cast<std::size_t>(AllColCount())] = x;
        PrintColStart = band.First;
        PrintColEnd = band.Last;
        PrintPageWidth = bandWidth;

        run.PageInBand = 0;
        // Needed before the first page, since HeaderHeight and FooterHeight are read below to
        // place the rows.
        run.ComputeHeaderFooter();
        int r = pr.Top;
        while (r <= pr.Bottom && !cancelled) {
            // Numbers run on through the bands: all rows of the first band, then all rows of the
            // next. With two bands of three pages, the second band starts on page 4. Pages out of
            // range are still laid out, which keeps numbers and row breaks the same.
            ++page;
            ++run.PageInBand;
            run.InRange = page >= FPrintPageFrom && page <= FPrintPageTo;
            if (run.Drawing() && run.InRange) {
                // The first page drawn needs no NewPage, even if its number is not 1, so a range
                // of 3 to 4 puts out no blank sheets. A canvas other than the printer's never
                // ejects a page.
                if (mode == pmPrintDraw && anyPageDrawn && &pc == &ui::Printer().Canvas()) {
                    ui::Printer().NewPage();
                    pc.SetMapMode(ui::MM_LOMETRIC);
                }
                anyPageDrawn = true;
                if (OnPrintPage) OnPrintPage(this, pc, page, run.W, run.H);
            }
            int y = -run.HeaderHeight;
            if (run.Drawing() && run.InRange) run.PageFrame(run.PageInBand);
            // y goes down into the negative: a header of 150, title spacing 20 and an HTML title
            // of 60 put the table at -230.
            y -= ps.TitleSpacing + run.TopTitle;
            const int tableTop = y;
            // On a band's first page the fixed rows are repeated only if the rectangle starts
            // below them, as they otherwise come as ordinary rows.
            if (r > 0 && ps.RepeatFixedRows && FixedRows() > 0 &&
                (run.PageInBand > 1 || pr.Top >= FixedRows()))
                for (int f = 0; f < FixedRows(); ++f) y -= run.PrintRow(y, f);
            for (;;) {
                // The row is printed before any test for room, so a row taller than the page still
                // goes out and the loop cannot stall on it.
                if (run.RowPrinted(r)) {
                    ExportNotification(rowState, r);
                    y -= run.PrintRow(y, r);
                }
                const int next = r + 1;
                bool newPage = false;
                if (OnPrintNewPage) OnPrintNewPage(this, next, newPage);
                r = next;
                if (r > pr.Bottom) break;
                const int nextHeight = run.RowPrinted(r) ? run.RowUsed(r) : 0;
                // The next row must end above the footer. With H -2970 and a footer of 120 the
                // limit is -2850, so at y -2800 a row of 60 starts a new page.
                if (y - nextHeight < run.H + run.FooterHeight || newPage) break;
            }
            if (run.Drawing() && run.InRange) {
                if (OnPrintPageDone) OnPrintPageDone(this, pc, r, y, page, run.W, run.H);
                bool cancel = false;
                if (OnPrintCancel) OnPrintCancel(this, page, cancel);
                // Cancelling takes effect once this page is finished: the borders are still drawn,
                // then both the row loop and the band loop stop.
                cancelled = cancel;
                run.BandBorders(tableTop, y + run.M / 2);
            }
            run.FirstHeader = false;
            // Worked out again because FirstHeader has just changed; it stays false for the rest
            // of the run, later bands included.
            run.ComputeHeaderFooter();
            if (FastPrint && page > FPrintPageFrom) break;
        }
    }
    // Fires after a cancelled drawing run as well, but not after a counting pass.
    if (run.Drawing() && OnPrintDone) OnPrintDone(this);
    return page;
}

}  // namespace grid
