#pragma once
// What one run of the page engine shares between the layout (print_layout.cpp) and the printed
// cells, page frame and band borders (print_cells.cpp). Values are 0.1 mm on a canvas in the
// metric mapping (y up: positions below the page top are negative).
#include <vector>

#include "grid/core/string_grid.h"
#include "platform/ui/printing.h"

namespace grid {

struct TPrintRun {
    TPrintRun(ZOzeVuzuroVize& grid, ui::TPainterCanvas& canvas, ZOzeVuzuroVize::TPrintRunMode mode)
        : Grid(grid), Canvas(canvas), Mode(mode) {}
    ZOzeVuzuroVize& Grid;
    ui::TPainterCanvas& Canvas;
    ZOzeVuzuroVize::TPrintRunMode Mode;
    bool Filter = false;
    int Total = 0;
    int M = 0;           // line margin: an eighth of "gh" in the print font
    int HeaderLine = 0;  // "gh" in the header font
    int FooterLine = 0;  // "gh" in the footer font
    int Spacing = 0;     // column spacing
    int W = 0, H = 0;    // page width and (negative) page bottom
    int HeaderHeight = 0, FooterHeight = 0;
    int PageInBand = 0, Band = 0, BandCount = 1;
    bool InRange = false;
    std::vector<int> FixedCols;  // repeated fixed columns of the current band
    int BandFirst = 0, BandLast = -1;
    int CachedRow = -1, CachedHeight = 0;
    int LastMeasuredHeight = 0;  // the tallest cell of the last row that had cells to measure
    int FontPoints = 0;          // the point size of the last print font set
    // Screen pixels of graphics and HTML to 0.1 mm: the screen's 96 per inch, whatever the
    // target's resolution, so that they print as large as they show.
    double F = 254.0 / 96.0;
    int TopTitle = 0;  // height of an HTML title at the top of the page
    bool FirstHeader = true;

    bool Drawing() const {
        return Mode == ZOzeVuzuroVize::pmPreviewDraw || Mode == ZOzeVuzuroVize::pmPrintDraw;
    }
    bool ColPrinted(int col);
    bool RowPrinted(int row);
    int Width(int col) const { return Grid.MaxWidths[static_cast<std::size_t>(col)]; }

    // The print font of a cell on the canvas; answers the display text's lines.
    void SetCellFont(int col, int row, ui::TBrush* brush, TAlignment* ha, TVAlignment* va,
                     ui::TColor* colorTo = nullptr, bool* wordWrap = nullptr);
    // The text kind (CellTextKind) of a cell as printed, and its text.
    int TextKind(int col, int row, QString* text = nullptr);
    // All lines with Multilinecells or word wrap, else the first; rich text as its plain text.
    QStringList CellLines(int col, int row, bool wordWrap = false);
    // HTML in screen pixels of the given font size: measured in a box width wide (0.1 mm), or
    // drawn in the box (0.1 mm); answers the size in 0.1 mm.
    ui::TSize HTML(const QString& text, int points, const ui::TRect& box, bool draw);
    // The title lines when they form HTML text, else empty.
    QString TitleHTMLText() const;
    ui::TSize CellPrintSize(int col, int row);
    int RowHeight(int row);
    int RowUsed(int row) { return 2 * M + RowHeight(row) + Grid.PrintSettings().RowSpacing; }
    // Draws the cells of the row from y down over the repeated fixed columns and the band;
    // answers the height used.
    int PrintRow(int y, int row);
    void PrintCell(int col, int row, int y, int used, bool firstOfBand);
    // The time, date, page number and title; the page number within the band and the band.
    void PageFrame(int pageNr);
    void BandBorders(int tableTop, int yEnd);
    void ComputeHeaderFooter();
    // Draws the cell's graphic in the cell box (PrintGraphics) and narrows the text box by it.
    void PrintGraphic(int col, int row, const ui::TRect& box, TAlignment ha, TVAlignment va,
                      const QStringList& lines, ui::TRect& textBox);
};

}  // namespace grid
