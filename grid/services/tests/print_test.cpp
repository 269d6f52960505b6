// Printing and preview: the layout on a recording painter canvas in 0.1 mm, and real PDF pages
// read back with poppler.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <functional>
#include <map>

#include "grid/core/string_grid.h"
#include "platform/ui/forms.h"
#include "platform/ui/printing.h"

namespace grid {
namespace {

// A small grid on an unshown form for one test. The form is passed as the grid's owner, and `grid`
// is a plain pointer that nothing here deletes. Each cell holds its own address, column 2 of row 5
// reading "c2r5", so a test can tell from the printed text alone which cell was drawn. Tests
// overwrite single cells where they need other content.
struct TPrintBox {
    ui::TForm form{nullptr};
    ZOzeVuzuroVize* grid = nullptr;
    TPrintBox(int cols, int rows) {
        grid = new ZOzeVuzuroVize(&form);
        grid->SetColCount(cols);
        grid->SetRowCount(rows);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c) grid->SetCells(c, r, QStringLiteral("c%1r%2").arg(c).arg(r));
    }
};

// A preview page of 100 x 150 mm at 96 dpi with every call logged in 0.1 mm.
struct TPage {
    // 378 x 567 pixels at 96 dpi are 100.0 x 150.0 mm, or 1000 x 1500 in the units of the log.
    QImage image{378, 567, QImage::Format_RGB32};
    // Declared before the canvas, which writes into it through the pointer given to SetLog.
    // Members are destroyed in reverse order, so the list and the image outlive the canvas.
    QStringList log;
    std::unique_ptr<ui::TPainterCanvas> canvas;
    TPage() {
        image.fill(Qt::white);
        canvas = std::make_unique<ui::TPainterCanvas>(&image);
        canvas->SetLog(&log);
    }
    // Returns the log lines in which the pattern occurs somewhere. Patterns that must hit a whole
    // text therefore end in "$" and have a blank before the text: " c1r1$" does not match a line
    // ending in "c1r12".
    QStringList Matching(const QString& pattern) const { return log.filter(QRegularExpression(pattern)); }
};

// Previews page 1 into the given page and returns the number of pages the layout came to. The grid
// is left with preview page 1 and with the column positions of this run, which the tests read
// afterwards. The log is not emptied, so a page used twice holds the calls of both runs.
int Pages(ZOzeVuzuroVize& g, TPage& page) {
    g.SetPreviewPage(1);
    g.PrintPreview(*page.canvas, {0, 0, page.image.width(), page.image.height()});
    return g.PrintNrOfPages;
}

// A point is 1/72 inch and an inch is 254 units of 0.1 mm. 10 points give 10 * 254 / 72 = 35.3,
// hence 35, and 72 points give 254. Heights come out negative, and MapFontSize leads back from 254
// to 72.
TEST(PrintLayout, FontMapping) {
    TPrintBox box(2, 2);
    EXPECT_EQ(box.grid->MapFontHeight(10), -35);
    EXPECT_EQ(box.grid->MapFontHeight(72), -254);
    EXPECT_EQ(ZOzeVuzuroVize::MapFontSize(254), 72);
    EXPECT_THROW(box.grid->GetPrintColWidth(-1), VEvuDiraVeduz);
}

// The column read-outs are filled by a layout run. Before one they answer 0 for a column that
// exists, while an index outside the grid throws: with three columns 0 to 2 are accepted, -1 and 3
// are not.
TEST(PrintLayout, ColumnReadOutsBeforeAnyLayoutAnswerZero) {
    TPrintBox box(3, 2);
    EXPECT_EQ(box.grid->GetPrintColWidth(0), 0);
    EXPECT_EQ(box.grid->GetPrintColOffset(2), 0);
    EXPECT_THROW(box.grid->GetPrintColOffset(3), VEvuDiraVeduz);
    EXPECT_THROW(box.grid->GetPrintColWidth(-1), VEvuDiraVeduz);
}

TEST(PrintLayout, PagesBreakAndFixedRowsRepeat) {
    TPrintBox box(3, 80);
    ZOzeVuzuroVize& g = *box.grid;
    g.PrintSettings().RepeatFixedRows = true;
    TPage page;
    const int pages = Pages(g, page);
    // With a single page the loop below would say nothing about repeated headers.
    ASSERT_GT(pages, 1);
    // Each page drawn shows the header row at its top.
    for (int p = 1; p <= pages; ++p) {
        // A fresh page for each number, so its log holds the calls of that page alone and a count
        // of 1 means once on this page.
        TPage one;
        g.SetPreviewPage(p);
        g.PrintPreview(*one.canvas, {0, 0, one.image.width(), one.image.height()});
        EXPECT_EQ(one.Matching(QStringLiteral("TextRect .* c1r0$")).size(), 1) << "page " << p;
    }
}

TEST(PrintLayout, BandsRepeatFixedColumnsAndNumberPages) {
    TPrintBox box(12, 6);
    ZOzeVuzuroVize& g = *box.grid;
    // Wide texts in row 1 make the twelve columns too wide for a 100 mm page, so they are split
    // into bands printed one after the other. Row 1 loses its "cXrY" texts by this, which is why
    // the test looks for column 0 in row 2.
    for (int c = 0; c < 12; ++c) g.SetCells(c, 1, QStringLiteral("a fairly wide text %1").arg(c));
    g.PrintSettings().RepeatFixedCols = true;
    g.PrintSettings().PageNr = ppBottomCenter;
    TPage page;
    const int pages = Pages(g, page);
    ASSERT_GE(pages, 2);
    // Page 2 is the second band: it starts with the repeated fixed column 0 at the band's left.
    TPage second;
    g.SetPreviewPage(2);
    g.PrintPreview(*second.canvas, {0, 0, second.image.width(), second.image.height()});
    EXPECT_EQ(second.Matching(QStringLiteral("TextRect .* c0r2$")).size(), 1);
    // With more than one band the number has two parts, the page within the band and then the
    // band: the first page of the second band reads "1-2".
    EXPECT_EQ(second.Matching(QStringLiteral("TextOut .* 1-2$")).size(), 1);
    // The offsets describe the page laid out last, here the second band. PrintColStart is the
    // first column of that band, and the repeated column 0 lies to its left.
    EXPECT_LT(g.GetPrintColOffset(0), g.GetPrintColOffset(g.PrintColStart));
}

TEST(PrintLayout, FrameSlotsPutTheDateBeforeTheTime) {
    TPrintBox box(2, 3);
    ZOzeVuzuroVize& g = *box.grid;
    // Time is assigned before Date and both go to the same slot, so the order in the output comes
    // from the engine and not from the order of assignment.
    g.PrintSettings().Time = ppTopLeft;
    g.PrintSettings().Date = ppTopLeft;
    g.PrintSettings().PageNr = ppBottomCenter;
    g.PrintSettings().PagePrefix = QStringLiteral("Page");
    TPage page;
    Pages(g, page);
    // Date and time must arrive as one text at x = 0. The anchors at both ends rule out two
    // separate TextOut calls and any other text in the slot.
    EXPECT_EQ(page.Matching(QStringLiteral("^TextOut 0,-\\d+ \\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d$")).size(), 1)
        << page.log.join(u'\n').toStdString();
    EXPECT_EQ(page.Matching(QStringLiteral("TextOut .* Page 1$")).size(), 1) << "one page: no total";
}

TEST(PrintLayout, BordersByMode) {
    // The two flags say whether thin lines of that direction may appear at all. ThickLines is an
    // exact count of the lines wider than 1 unit.
    struct TCase {
        TPrintBorders Mode;
        bool Vertical, Horizontal;
        int ThickLines;
    };
    for (const TCase& c : {TCase{pbSingle, true, true, 0}, TCase{pbHorizontal, false, true, 1},
                           TCase{pbVertical, true, false, 0}, TCase{pbAround, false, false, 4},
                           TCase{pbNoborder, false, false, 0}}) {
        SCOPED_TRACE(static_cast<int>(c.Mode));
        TPrintBox box(3, 3);
        box.grid->PrintSettings().Borders = c.Mode;
        TPage page;
        Pages(*box.grid, page);
        int vertical = 0, horizontal = 0, thick = 0;
        // The log names the end point first and the start point after "from", so groups 1 and 2
        // are the end, 3 and 4 the start, and 5 is the pen width.
        static const QRegularExpression re(
            QStringLiteral("^LineTo (-?\\d+),(-?\\d+) from (-?\\d+),(-?\\d+) width (\\d+)"));
        for (const QString& l : page.log) {
            const auto m = re.match(l);
            if (!m.hasMatch()) continue;
            // Thick lines are counted on their own and left out of the directions. Otherwise the
            // single thick line of pbHorizontal or the four of pbAround would pass for cell
            // borders.
            if (m.captured(5).toInt() > 1) {
                ++thick;
                continue;
            }
            // Equal x at both ends is a vertical line, equal y a horizontal one.
            if (m.captured(1) == m.captured(3)) ++vertical;
            if (m.captured(2) == m.captured(4)) ++horizontal;
        }
        EXPECT_EQ(vertical > 0, c.Vertical);
        EXPECT_EQ(horizontal > 0, c.Horizontal);
        EXPECT_EQ(thick, c.ThickLines);
    }
}

// A logged line in drawing order: X1,Y1 is where the pen started and X2,Y2 where it arrived. Units
// are 0.1 mm with y falling down the page, so lower lines have smaller, negative y values.
struct TLine {
    int X1, Y1, X2, Y2, Width;
};
// Collects the LineTo entries in the order they were drawn. The log has the end point first, so
// the groups are swapped here to give start before end; the outline test depends on that to follow
// one line into the next.
std::vector<TLine> Lines(const TPage& page) {
    static const QRegularExpression re(
        QStringLiteral("^LineTo (-?\\d+),(-?\\d+) from (-?\\d+),(-?\\d+) width (\\d+)"));
    std::vector<TLine> out;
    for (const QString& l : page.log) {
        const auto m = re.match(l);
        if (m.hasMatch())
            out.push_back({m.captured(3).toInt(), m.captured(4).toInt(), m.captured(1).toInt(),
                           m.captured(2).toInt(), m.captured(5).toInt()});
    }
    return out;
}

TEST(PrintLayout, AroundDrawsOneClosedOutlineOfTheBand) {
    TPrintBox box(3, 4);
    ZOzeVuzuroVize& g = *box.grid;
    g.PrintSettings().Borders = pbAround;
    TPage page;
    Pages(g, page);
    const auto lines = Lines(page);
    ASSERT_EQ(lines.size(), 4u) << page.log.join(u'\n').toStdString();
    const int left = g.GetPrintColOffset(0);
    // The outline's right side lies 20 units, 2 mm, beyond the printed width of the last column.
    const int right = g.GetPrintColOffset(2) + g.GetPrintColWidth(2) + 20;
    // Each line starts where the one before it ended and the last closes on the first.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const TLine& l = lines[i];
        const TLine& next = lines[(i + 1) % lines.size()];
        EXPECT_EQ(l.Width, 2);
        // Either x or y stays the same along a side, so no side runs at a slant.
        EXPECT_TRUE(l.X1 == l.X2 || l.Y1 == l.Y2) << i;
        EXPECT_EQ(l.X2, next.X1);
        EXPECT_EQ(l.Y2, next.Y1);
        // Together with the checks above this fixes each corner to the left or right edge of the
        // band. The heights are not compared with a row position.
        for (int x : {l.X1, l.X2}) EXPECT_TRUE(x == left || x == right) << x;
    }
}

TEST(PrintLayout, ACellCutByThePageBottomHasNoBottomLine) {
    TPrintBox box(2, 3);
    ZOzeVuzuroVize& g = *box.grid;
    // Set so that the line breaks in the cell text count as lines. Sixty of them are meant to be
    // taller than the 150 mm page.
    g.Multilinecells = true;
    QStringList tall;
    for (int i = 0; i < 60; ++i) tall << QStringLiteral("line%1").arg(i);
    g.SetCells(1, 1, tall.join(QStringLiteral("\r\n")));
    TPage first;
    // The three pages are the header row, the tall row 1 and then row 2. The check below reads
    // page 2, so it relies on this split.
    ASSERT_EQ(Pages(g, first), 3) << "the tall row has a page of its own";
    TPage second;
    g.SetPreviewPage(2);
    g.PrintPreview(*second.canvas, {0, 0, second.image.width(), second.image.height()});
    int tops = 0;
    for (const TLine& l : Lines(second)) {
        // Vertical lines may run down to the page's end, so they are left out and horizontal ones
        // alone are examined.
        if (l.Y1 != l.Y2) continue;
        // The page is 1500 units high and y falls downwards, so a line beneath the bottom edge
        // would have a y below -1500.
        EXPECT_GE(l.Y1, -1500) << "no line below the page bottom";
        ++tops;
    }
    EXPECT_EQ(tops, 2) << "the two cells keep their top lines";
    // A row that ends on its page keeps its bottom line.
    const auto lines = Lines(first);
    // Requiring y < 0 leaves out lines drawn right at the top edge, y = 0. What remains are
    // horizontal lines further down, one for each of the two columns at least.
    const int bottoms = static_cast<int>(
        std::count_if(lines.begin(), lines.end(), [](const TLine& l) { return l.Y1 == l.Y2 && l.Y1 < 0; }));
    EXPECT_GE(bottoms, 2);
}

TEST(PrintLayout, MergedBlockDrawnOnceAcrossItsColumns) {
    TPrintBox box(4, 3);
    ZOzeVuzuroVize& g = *box.grid;
    // Merges columns 1 and 2 of row 1 into one block. The text of its first cell is to be printed
    // once, and the covered cell c2r1 not at all.
    g.MergeCells(1, 1, 2, 1);
    TPage page;
    Pages(g, page);
    EXPECT_EQ(page.Matching(QStringLiteral("TextRect .* c1r1$")).size(), 1);
    EXPECT_TRUE(page.Matching(QStringLiteral("TextRect .* c2r1$")).isEmpty());
}

// The print font of the grid's cells measured as the engine measures it: on a page canvas in
// 0.1 mm.
struct TPrintMetrics {
    int Width, LineHeight, Inset;
};
// Switches the canvas to 0.1 mm, sets the grid's font at the print height and measures there, so
// the figures can be compared directly with logged positions. It changes the font and the map mode
// of the page's canvas, so the tests call it after the page has been drawn.
TPrintMetrics Measure(ZOzeVuzuroVize& g, TPage& page, const QString& text) {
    ui::TPainterCanvas& c = *page.canvas;
    c.SetMapMode(ui::MM_LOMETRIC);
    c.Font.Assign(g.Font());
    // Has to follow Assign, which would otherwise bring back the screen height.
    c.Font.SetHeight(g.MapFontHeight(g.Font().Size()));
    // The inset is half the width of a "g", rounded down: a "g" of 19 units gives 9.
    const TPrintMetrics m{c.TextWidth(text), c.TextHeight(QStringLiteral("gh")),
                          c.TextWidth(QStringLiteral("g")) / 2};
    // PrintPreview is given its rectangle in pixels, so the canvas goes back to pixel units in
    // case it is drawn on again.
    c.SetMapMode(ui::MM_TEXT);
    return m;
}

// "TextRect l,t,r,b x,y text" of the log.
struct TTextDraw {
    ui::TRect Box;
    ui::TPoint At;
};
// Finds the TextRect calls whose text equals `text` exactly, not just in part. Groups 1 to 4 are
// the clipping box and 5 and 6 the point where the text starts. An empty result means the text was
// not drawn this way, though it may still have been drawn by DrawText.
std::vector<TTextDraw> TextDraws(const TPage& page, const QString& text) {
    static const QRegularExpression re(
        QStringLiteral("^TextRect (-?\\d+),(-?\\d+),(-?\\d+),(-?\\d+) (-?\\d+),(-?\\d+) (.*)$"));
    std::vector<TTextDraw> out;
    for (const QString& l : page.log) {
        const auto m = re.match(l);
        if (!m.hasMatch() || m.captured(7) != text) continue;
        out.push_back(
            {{m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4).toInt()},
             {m.captured(5).toInt(), m.captured(6).toInt()}});
    }
    return out;
}

TEST(PrintCells, RotatedTextStartsWhereThePlacementRulePutsIt) {
    struct TCase {
        int Angle;
        TAlignment HA;
        TVAlignment VA;
    };
    for (const TCase& c : {TCase{90, ui::taLeftJustify, vtaTop}, TCase{180, ui::taLeftJustify, vtaTop},
                           TCase{90, ui::taRightJustify, vtaBottom}}) {
        SCOPED_TRACE(c.Angle);
        TPrintBox box(3, 3);
        ZOzeVuzuroVize& g = *box.grid;
        g.AddRotated(1, 1, c.Angle, QStringLiteral("Turned"));
        // The handler touches cell 1,1 alone and leaves the alignment of the others as it was
        // passed in. Row and column are both 1 here, so the test does not depend on which of them
        // comes first.
        g.OnGetAlignment = [&](ui::TComponent*, int row, int col, TAlignment& h, TVAlignment& v) {
            if (col == 1 && row == 1) {
                h = c.HA;
                v = c.VA;
            }
        };
        TPage page;
        Pages(g, page);
        const auto draws = TextDraws(page, QStringLiteral("Turned"));
        ASSERT_EQ(draws.size(), 1u) << page.log.join(u'\n').toStdString();
        const TPrintMetrics m = Measure(g, page, QStringLiteral("Turned"));
        // A line takes 9/8 of the font's height in whole units: 40 gives 45.
        const int pitch = m.LineHeight * 9 / 8;  // no row spacing
        const ui::TRect& b = draws[0].Box;
        // Turned text keeps the cell's own left edge as its box; the angle shows in the start
        // point alone.
        EXPECT_EQ(b.Left, g.GetPrintColOffset(1));
        if (c.Angle == 90 && c.HA == ui::taLeftJustify) {
            // Upward from the box's left edge, as far below the top (less the inset) as it is wide.
            EXPECT_EQ(draws[0].At.X, b.Left);
            EXPECT_EQ(draws[0].At.Y, b.Top - m.Inset - m.Width);
        } else if (c.Angle == 180) {
            // Upside down: as far right as it is wide, one line pitch below the top.
            EXPECT_EQ(draws[0].At.X, b.Left + m.Width);
            EXPECT_EQ(draws[0].At.Y, b.Top - m.Inset - pitch);
        } else {
            // Upward, right and bottom: its body ends at the right edge, it starts at the bottom.
            EXPECT_EQ(draws[0].At.X, b.Right - pitch);
            EXPECT_EQ(draws[0].At.Y, b.Bottom + m.Inset);
        }
    }
}

TEST(PrintCells, GradientBackgroundRunsFromTheBrushAtTheTopToTheEndColourAtTheBottom) {
    TPrintBox box(3, 3);
    ZOzeVuzuroVize& g = *box.grid;
    g.SetColors(1, 1, ui::clRed);
    g.SetColorsTo(1, 1, ui::clBlue);
    // The comparison cell gets a brush colour but no end colour. Lime is pure green, 0,255,0.
    g.SetColors(2, 1, ui::clLime);
    TPage page;
    Pages(g, page);
    const auto red = TextDraws(page, QStringLiteral("c1r1"));
    const auto green = TextDraws(page, QStringLiteral("c2r1"));
    ASSERT_EQ(red.size(), 1u);
    ASSERT_EQ(green.size(), 1u);
    // 0.1 mm on the page to pixels of the 96 dpi preview.
    auto at = [&](int x, int y) { return page.image.pixel(x * 96 / 254, -y * 96 / 254); };
    const ui::TRect& b = red[0].Box;
    const int midX = (b.Left + b.Right) / 2;
    // Samples 4 units inside the box at either end, which is 4 * 96 / 254 or about 1.5 pixels.
    // That keeps clear of the border while staying close to the pure end colours.
    const QRgb top = at(midX, b.Top - 4), bottom = at(midX, b.Bottom + 4);
    // The limits leave room for the first and last steps of the gradient, which need not be pure
    // red or pure blue.
    EXPECT_GT(qRed(top), 200);
    EXPECT_LT(qBlue(top), 60);
    EXPECT_GT(qBlue(bottom), 200);
    EXPECT_LT(qRed(bottom), 60);
    // A cell without an end colour is filled plainly.
    const ui::TRect& p = green[0].Box;
    // A plain fill has no steps, so the colour must be exact, and the same at top and bottom.
    EXPECT_EQ(at((p.Left + p.Right) / 2, p.Bottom + 4), qRgb(0, 255, 0));
    EXPECT_EQ(at((p.Left + p.Right) / 2, p.Top - 4), qRgb(0, 255, 0));
}

// "DrawText l,t,r,b format text" of the log.
struct TDrawTextCall {
    ui::TRect Box;
    std::uint32_t Format;
};
// Finds the DrawText calls that put exactly `text` on the page. The format is logged in
// hexadecimal and parsed with base 16, so it can be tested against the DT_ flags. Calls with
// DT_CALCRECT are dropped; counting them would make a text that is measured and then drawn appear
// twice.
std::vector<TDrawTextCall> DrawTexts(const TPage& page, const QString& text) {
    static const QRegularExpression re(
        QStringLiteral("^DrawText (-?\\d+),(-?\\d+),(-?\\d+),(-?\\d+) ([0-9a-f]+) (.*)$"));
    std::vector<TDrawTextCall> out;
    for (const QString& l : page.log) {
        const auto m = re.match(l);
        // Measuring calls draw nothing.
        if (!m.hasMatch() || m.captured(6) != text || (m.captured(5).toUInt(nullptr, 16) & ui::DT_CALCRECT))
            continue;
        out.push_back(
            {{m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4).toInt()},
             m.captured(5).toUInt(nullptr, 16)});
    }
    return out;
}

TEST(PrintCells, WrappedTextWithoutAutoSizeBreaksInsideItsColumnAndSizesTheRow) {
    TPrintBox box(3, 3);
    ZOzeVuzuroVize& g = *box.grid;
    const QString text = QStringLiteral("alpha beta gamma delta epsilon zeta eta theta");
    g.SetCells(1, 1, text);
    g.SetColWidths(1, 60);
    // Wrapping is switched on for cell 1,1 and off for the others, so the height of row 1 comes
    // from this text.
    g.OnGetWordWrap = [](ui::TComponent*, int col, int row, bool& ww) { ww = col == 1 && row == 1; };
    // With automatic sizing the column would grow to fit the text and nothing would have to wrap.
    g.PrintSettings().NoAutoSize = true;
    TPage page;
    Pages(g, page);
    const auto draws = DrawTexts(page, text);
    ASSERT_EQ(draws.size(), 1u) << page.log.join(u'\n').toStdString();
    EXPECT_TRUE(draws[0].Format & ui::DT_WORDBREAK);
    const TPrintMetrics m = Measure(g, page, text);
    // The column is its screen width + 12 and the text wider: the row holds several lines.
    EXPECT_EQ(g.GetPrintColWidth(1), 72);
    // The text box begins 2 units plus the inset to the right of the column's offset.
    EXPECT_EQ(draws[0].Box.Left, g.GetPrintColOffset(1) + 2 + m.Inset);
    // y falls downwards, so the height is top minus bottom. Four line heights prove that the text
    // was really broken and the row sized for it.
    EXPECT_GE(draws[0].Box.Top - draws[0].Box.Bottom, 4 * m.LineHeight);
    // Wrapped text goes through DrawText, so a TextRect with the same text would mean it was
    // printed twice.
    EXPECT_TRUE(TextDraws(page, text).empty());
}

TEST(PrintCells, EnhancedTextSizeEndsATooLongLineInAnEllipsis) {
    TPrintBox box(3, 3);
    ZOzeVuzuroVize& g = *box.grid;
    const QString text = QStringLiteral("a text much longer than its column");
    g.SetCells(1, 1, text);
    g.SetColWidths(1, 40);
    g.EnhTextSize = true;
    // With an explicit offset the text starts 3 units from the column's left, in place of the 2
    // units plus inset of the wrapped case above.
    g.XYOffset = {3, 1};
    g.PrintSettings().NoAutoSize = true;
    TPage page;
    Pages(g, page);
    const auto draws = DrawTexts(page, text);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_TRUE(draws[0].Format & ui::DT_END_ELLIPSIS);
    EXPECT_TRUE(draws[0].Format & ui::DT_SINGLELINE);
    EXPECT_EQ(draws[0].Box.Left, g.GetPrintColOffset(1) + 3);
    // Without it the line is clipped at the cell, unchanged.
    g.EnhTextSize = false;
    // Needs a page of its own: the first one still holds the DrawText call, and the check for none
    // would fail.
    TPage plain;
    Pages(g, plain);
    EXPECT_TRUE(DrawTexts(plain, text).empty());
    EXPECT_EQ(TextDraws(plain, text).size(), 1u);
}

TEST(PrintLayout, FitToPageScalesAndWideMarginsKeepTheWidths) {
    TPrintBox box(3, 3);
    ZOzeVuzuroVize& g = *box.grid;
    TPage page;
    Pages(g, page);
    // The unscaled width, against which the three fitting cases below are compared.
    const int natural = g.GetPrintColWidth(1);
    g.PrintSettings().FitToPage = fpAlways;
    Pages(g, page);
    EXPECT_GT(g.GetPrintColWidth(1), natural) << "a narrow grid is stretched";
    // fpShrink is for grids wider than the page. This one already fits, so its width must stay as
    // it was.
    g.PrintSettings().FitToPage = fpShrink;
    Pages(g, page);
    EXPECT_EQ(g.GetPrintColWidth(1), natural);
    g.PrintSettings().FitToPage = fpAlways;
    // 5000 units are 500 mm on each side of a page 100 mm wide. No width remains to fit into, and
    // the columns must keep their natural size instead of being scaled to zero or below.
    g.PrintSettings().LeftSize = 5000;
    g.PrintSettings().RightSize = 5000;
    Pages(g, page);
    EXPECT_EQ(g.GetPrintColWidth(1), natural) << "no room to scale into";
}

TEST(PrintPreview, PreviewPageDrawsOnlyThatPageAndCountsAll) {
    TPrintBox box(2, 120);
    ZOzeVuzuroVize& g = *box.grid;
    TPage all;
    const int pages = Pages(g, all);
    ASSERT_GE(pages, 3);
    TPage third;
    g.SetPreviewPage(3);
    // The bitmap is filled with white first, so a dark pixel found later must come from the
    // printed page.
    ui::TBitmap bitmap(third.image.width(), third.image.height());
    bitmap.Canvas().Brush.SetColor(ui::clWhite);
    bitmap.Canvas().FillRect({0, 0, bitmap.Width(), bitmap.Height()});
    g.PrintPreview(*third.canvas, {0, 0, third.image.width(), third.image.height()});
    // Drawing page 3 alone must still report the number of all pages, the same as when page 1 was
    // drawn.
    EXPECT_EQ(g.PrintNrOfPages, pages);
    // Row 1 belongs to the first page. The check after it makes sure page 3 is not simply empty,
    // which would satisfy this one too.
    EXPECT_TRUE(third.Matching(QStringLiteral(" c1r1$")).isEmpty());
    EXPECT_FALSE(third.Matching(QStringLiteral("TextRect")).isEmpty());
    // Any canvas: the bitmap's raster canvas gets the same page.
    g.PrintPreview(bitmap.Canvas(), {0, 0, bitmap.Width(), bitmap.Height()});
    bool ink = false;
    for (int y = 0; y < bitmap.Height() && !ink; ++y)
        for (int x = 0; x < bitmap.Width() && !ink; ++x) ink = qGray(bitmap.Image().pixel(x, y)) < 128;
    EXPECT_TRUE(ink);
}

// The heights the engine gives the rows, as the row-height event sees them.
std::map<int, int> RowHeights(ZOzeVuzuroVize& g, TPage& page) {
    // Row number to height in 0.1 mm. Rows for which the event is not raised are missing, so
    // callers test with count() before using at(), which throws for an unknown key. If a row is
    // reported more than once, the last height stays.
    std::map<int, int> heights;
    // The height comes in by reference and is just noted, so listening does not change the layout.
    g.OnPrintSetRowHeight = [&](ui::TComponent*, int row, int& h) { heights[row] = h; };
    Pages(g, page);
    // The handler refers to the local map, so it has to be taken off before this function returns;
    // a later layout would write into a dead object.
    g.OnPrintSetRowHeight = nullptr;
    return heights;
}

// Dark pixels of the 96 dpi preview inside a rectangle in 0.1 mm, as a box in pixels.
QRect InkIn(const TPage& page, const ui::TRect& r) {
    // Starts as a null rectangle and is united with each dark pixel, ending as their bounding box.
    // Without any ink it stays null, and isEmpty() is true.
    QRect ink;
    // Turns 0.1 mm into pixels of the preview and flips y: a left edge at 254 becomes pixel 96, a
    // top at -508 becomes pixel 192.
    const int l = r.Left * 96 / 254, t = -r.Top * 96 / 254, rr = r.Right * 96 / 254, b = -r.Bottom * 96 / 254;
    // The scan stays a pixel or two inside the rectangle, so that border lines do not count as
    // ink, and is clamped to the image, since pixel() needs valid coordinates.
    for (int y = std::max(0, t + 1); y < std::min(page.image.height(), b - 1); ++y)
        for (int x = std::max(0, l + 1); x < std::min(page.image.width(), rr - 1); ++x)
            if (qGray(page.image.pixel(x, y)) < 128) ink |= QRect(x, y, 1, 1);
    return ink;
}

TEST(PrintCells, ARowOfMergedCellsOnlyTakesTheLastMeasuredHeight) {
    TPrintBox box(2, 4);
    ZOzeVuzuroVize& g = *box.grid;
    // Both columns are merged over rows 1 and 2, so neither row has a cell of its own to measure.
    // They take over the height of row 0, the row measured before them.
    g.MergeCells(0, 1, 1, 2);
    g.MergeCells(1, 1, 1, 2);
    TPage page;
    const auto heights = RowHeights(g, page);
    ASSERT_TRUE(heights.count(0) && heights.count(1) && heights.count(2));
    EXPECT_GT(heights.at(0), 0);
    EXPECT_EQ(heights.at(1), heights.at(0));
    EXPECT_EQ(heights.at(2), heights.at(0));
}

TEST(PrintCells, HTMLTextIsRenderedAndSizesItsRow) {
    TPrintBox box(3, 3);
    ZOzeVuzuroVize& g = *box.grid;
    g.SetCells(1, 1, QStringLiteral("<b>Bold</b> one<br>two<br>three"));
    TPage page;
    const auto heights = RowHeights(g, page);
    // The markup is not printed as text; the renderer draws its runs.
    EXPECT_TRUE(page.Matching(QStringLiteral("<b>")).isEmpty()) << page.log.join(u'\n').toStdString();
    // The renderer sends each run to DrawText separately, so the bold word is found as a text of
    // its own.
    EXPECT_EQ(DrawTexts(page, QStringLiteral("Bold")).size(), 1u);
    EXPECT_EQ(DrawTexts(page, QStringLiteral("three")).size(), 1u);
    // Three lines of HTML make the row about three plain rows high.
    ASSERT_TRUE(heights.count(1) && heights.count(2));
    // Row 2 holds one plain line and serves as the measure. The range of two to four times that
    // height allows for the spacing and inset around the three HTML lines.
    EXPECT_GT(heights.at(1), 2 * heights.at(2));
    EXPECT_LT(heights.at(1), 4 * heights.at(2));
    // The ink of the HTML lies in its cell: the first line at its top.
    const auto plain = TextDraws(page, QStringLiteral("c1r2"));
    ASSERT_EQ(plain.size(), 1u);
    const ui::TRect cell{plain[0].Box.Left, plain[0].Box.Top + heights.at(1) * 3 / 2, plain[0].Box.Right,
                         plain[0].Box.Top};
    EXPECT_FALSE(InkIn(page, cell).isEmpty());
    // Without HTML the same text is printed as it stands.
    g.EnableHTML = false;
    TPage raw;
    Pages(g, raw);
    EXPECT_FALSE(raw.Matching(QStringLiteral("<b>Bold</b>")).isEmpty());
}

TEST(PrintLayout, HTMLTitleIsRenderedAndPushesTheTableDown) {
    // Prints page 1 and returns the top of header cell c1r0, or 0 if that cell was not drawn.
    // Tables further down the page give smaller, more negative values.
    auto firstRowTop = [](ZOzeVuzuroVize& g, TPage& page) {
        Pages(g, page);
        const auto draws = TextDraws(page, QStringLiteral("c1r0"));
        return draws.empty() ? 0 : draws[0].Box.Top;
    };
    TPrintBox box(3, 3);
    ZOzeVuzuroVize& g = *box.grid;
    g.PrintSettings().Title = ppTopLeft;
    g.PrintSettings().TitleLines() = {QStringLiteral("Plain title")};
    TPage plain;
    const int plainTop = firstRowTop(g, plain);
    g.PrintSettings().TitleLines() = {QStringLiteral("<b>Big</b> report"), QStringLiteral("<br>second line")};
    TPage html;
    const int htmlTop = firstRowTop(g, html);
    EXPECT_TRUE(html.Matching(QStringLiteral("<b>|<br>")).isEmpty()) << html.log.join(u'\n').toStdString();
    // Runs are also split at blanks: "second line" arrives word by word, so "line" is found alone.
    EXPECT_EQ(DrawTexts(html, QStringLiteral("Big")).size(), 1u);
    EXPECT_EQ(DrawTexts(html, QStringLiteral("line")).size(), 1u);
    // Two lines of title take room above the table, once in the header and once at the page
    // top on the first page.
    TPage m;
    const TPrintMetrics metrics = Measure(g, m, QStringLiteral("x"));
    // Lower on the page means a smaller y, so the HTML title must push the table down by more than
    // two line heights compared with the plain one.
    EXPECT_LT(htmlTop, plainTop - 2 * metrics.LineHeight);
    // 0 is the answer for a header cell that was not found, so this keeps a missing table from
    // being taken for a position.
    ASSERT_NE(htmlTop, 0);
}

TEST(PrintCells, RichTextPrintsItsTextInARowThatHoldsIt) {
    TPrintBox box(3, 3);
    ZOzeVuzuroVize& g = *box.grid;
    // RTF gives font sizes in half points, so \fs28 is 14 points.
    const QString rtf = QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs28 HHHH\\par}");
    g.SetCells(1, 1, rtf);
    // The same letters as plain text in the next column, as the measure for width, row position
    // and ink.
    g.SetCells(2, 1, QStringLiteral("HHHH"));
    TPage page;
    const auto heights = RowHeights(g, page);
    EXPECT_TRUE(page.Matching(QStringLiteral("rtf1")).isEmpty()) << page.log.join(u'\n').toStdString();
    // The column is as wide as the text asks, not as its RTF source; the row holds a line of
    // the 14 point rich font, taller than the plain rows.
    const TPrintMetrics m = Measure(g, page, rtf);
    // The rich font is larger than the grid's, so its column must be at least as wide as that of
    // the plain "HHHH", yet less than half as wide as the source.
    EXPECT_GE(g.GetPrintColWidth(1), g.GetPrintColWidth(2));
    EXPECT_LT(g.GetPrintColWidth(1), m.Width / 2);
    EXPECT_GT(heights.at(1), heights.at(2));
    const auto plain = TextDraws(page, QStringLiteral("HHHH"));
    ASSERT_EQ(plain.size(), 1u);
    const ui::TRect& b = plain[0].Box;
    // Rich text leaves no TextRect in the log, so the rectangle is put together from column 1's
    // offset and width and from the top and bottom of the plain neighbour in the same row.
    const ui::TRect richCell{g.GetPrintColOffset(1), b.Top, g.GetPrintColOffset(1) + g.GetPrintColWidth(1),
                             b.Bottom};
    EXPECT_FALSE(InkIn(page, richCell).isEmpty()) << "the rich edit drew into the cell";
}

TEST(PrintCells, GraphicsPrintOnlyWithPrintGraphics) {
    // Whether the page shows the graphic: a logged call or its colour in the cell.
    auto hasCall = [](const QString& pattern) {
        // The pattern is captured by value because the returned function outlives this call. The
        // cell rectangle goes unused: a logged call anywhere on the page is enough.
        return [pattern](const TPage& page, const ui::TRect&) { return !page.Matching(pattern).isEmpty(); };
    };
    auto hasColour = [](QRgb colour) {
        return [colour](const TPage& page, const ui::TRect& cell) {
            // Looks for one pixel of exactly this colour, keeping 2 pixels away from the cell's
            // edges so that neither borders nor a neighbour can match.
            for (int y = -cell.Top * 96 / 254 + 2; y < -cell.Bottom * 96 / 254 - 2; ++y)
                for (int x = cell.Left * 96 / 254 + 2; x < cell.Right * 96 / 254 - 2; ++x)
                    if (page.image.pixel(x, y) == colour) return true;
            return false;
        };
    };
    // Add puts the graphic into cell 1,1 and Shows decides whether a finished page contains it.
    // Each case is printed twice, first without PrintGraphics and then with it.
    struct TCase {
        const char* Name;
        std::function<void(ZOzeVuzuroVize&, ui::TBitmap&)> Add;
        std::function<bool(const TPage&, const ui::TRect&)> Shows;
    };
    const std::vector<TCase> cases = {
        {"check box", [](ZOzeVuzuroVize& g, ui::TBitmap&) { g.AddCheckBox(1, 1, true, false); },
         hasCall(QStringLiteral("^DrawFrameControl "))},
        {"bitmap", [](ZOzeVuzuroVize& g, ui::TBitmap& bmp) { g.AddBitmap(1, 1, &bmp, false, haLeft, vaTop); },
         hasColour(qRgb(0, 0, 128))},
        {"progress", [](ZOzeVuzuroVize& g, ui::TBitmap&) { g.AddProgress(1, 1, ui::clRed, ui::clWhite); },
         hasColour(qRgb(255, 0, 0))},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TPrintBox box(3, 3);
        ZOzeVuzuroVize& g = *box.grid;
        ui::TBitmap bmp(40, 30);
        bmp.Canvas().Brush.SetColor(ui::clNavy);
        bmp.Canvas().FillRect({0, 0, 40, 30});
        // Without text nothing but the graphic can leave colour in the cell or ask for height in
        // the row.
        g.SetCells(1, 1, QString());
        c.Add(g, bmp);
        // Done for the progress case alone, so that the cells of the other two stay empty.
        if (QString(c.Name) == QStringLiteral("progress")) g.SetFloats(1, 1, 50);
        TPage without;
        Pages(g, without);
        // Works out where cell 1,1 lies. It may have no text in the log, so top and bottom come
        // from its neighbour c2r1, and left and right from the grid's latest layout. It must
        // therefore be called with the page printed last. If the neighbour is missing the height
        // is 0 and no colour can be found.
        auto cell = [&](const TPage& page) {
            const auto right = TextDraws(page, QStringLiteral("c2r1"));
            const int top = right.empty() ? 0 : right[0].Box.Top,
                      bottom = right.empty() ? 0 : right[0].Box.Bottom;
            return ui::TRect{g.GetPrintColOffset(1), top, g.GetPrintColOffset(1) + g.GetPrintColWidth(1),
                             bottom};
        };
        EXPECT_FALSE(c.Shows(without, cell(without)));
        g.PrintSettings().PrintGraphics = true;
        TPage with;
        const auto heights = RowHeights(g, with);
        EXPECT_TRUE(c.Shows(with, cell(with))) << with.log.join(u'\n').toStdString();
        // A bitmap in a cell without text: 30 screen pixels high, the row grows to hold it.
        if (QString(c.Name) == QStringLiteral("bitmap")) {
            // 30 pixels at 96 dpi are 30 * 254 / 96 = 79.4, rounded to 79 units.
            EXPECT_GE(heights.at(1), std::lround(30 * 254.0 / 96));
        }
    }
}

TEST(PrintCells, TextStartsRightOfAGraphicBeforeIt) {
    TPrintBox box(3, 3);
    ZOzeVuzuroVize& g = *box.grid;
    ui::TBitmap bmp(40, 30);
    g.AddBitmap(1, 1, &bmp, false, haBeforeText, vaTop);
    g.PrintSettings().PrintGraphics = true;
    TPage page;
    Pages(g, page);
    const auto text = TextDraws(page, QStringLiteral("c1r1"));
    ASSERT_EQ(text.size(), 1u);
    // The bitmap is 40 pixels wide, which is 105.8 and rounds to 106 units; the text may not start
    // before that distance from the column's left.
    EXPECT_GE(text[0].At.X, g.GetPrintColOffset(1) + std::lround(40 * 254.0 / 96));
    // Beside its text the graphic's width counts in the column's.
    EXPECT_GE(g.GetPrintColWidth(1),
              Measure(g, page, QStringLiteral("c1r1")).Width + std::lround(40 * 254.0 / 96));
}

// A check box prints as large as it shows, whatever the page's resolution.
TEST(PrintCells, ACheckBoxKeepsItsScreenSizeOnAnyResolution) {
    for (int dpi : {96, 300}) {
        SCOPED_TRACE(dpi);
        TPrintBox box(3, 3);
        ZOzeVuzuroVize& g = *box.grid;
        g.AddCheckBox(1, 1, true, false);
        g.PrintSettings().PrintGraphics = true;
        // Device pixels for each screen pixel: 1 at 96 dpi and 3.125 at 300 dpi.
        const double s = dpi / 96.0;
        // The same paper size at either resolution: 378 x 300 pixels at 96 dpi become 1181 x 937
        // at 300 dpi.
        QImage image(static_cast<int>(378 * s), static_cast<int>(300 * s), QImage::Format_RGB32);
        // QImage keeps its resolution in dots per metre, so 300 dpi is 300 / 0.0254, about 11811.
        // Without it the larger image would count as a larger sheet and not as a finer one.
        image.setDotsPerMeterX(std::lround(dpi / 0.0254));
        image.setDotsPerMeterY(std::lround(dpi / 0.0254));
        image.fill(Qt::white);
        QStringList log;
        {
            // The canvas lives in a block of its own, so painting has ended before the image is
            // read below.
            ui::TPainterCanvas canvas(&image);
            canvas.SetLog(&log);
            g.SetPreviewPage(1);
            g.PrintPreview(canvas, {0, 0, image.width(), image.height()});
        }
        const QStringList frames = log.filter(QRegularExpression(QStringLiteral("^DrawFrameControl ")));
        ASSERT_EQ(frames.size(), 1);
        // Logged in screen pixels: the control look's check size.
        const auto m =
            QRegularExpression(QStringLiteral("^DrawFrameControl (-?\\d+),(-?\\d+),(-?\\d+),(-?\\d+) "))
                .match(frames[0]);
        ASSERT_TRUE(m.hasMatch());
        const int side = g.ControlLook().CheckSize();
        // The logged rectangle must have the same side at 96 and at 300 dpi; the scaling to the
        // page shows in the pixels alone.
        EXPECT_EQ(m.captured(3).toInt() - m.captured(1).toInt(), side);
        // In device pixels: that size at the page's resolution, inside the cell's column.
        const int left = static_cast<int>(std::lround(m.captured(1).toInt() * s));
        const int top = static_cast<int>(std::lround(m.captured(2).toInt() * s));
        // Walks along one pixel row through the middle of the box and notes the last dark pixel.
        // Its distance from the left edge, plus one, is the width of the drawn box.
        int inkW = 0;
        for (int x = left - 2; x < left + static_cast<int>(side * s) + 4; ++x)
            if (qGray(image.pixel(x, top + static_cast<int>(side * s / 2))) < 128) inkW = x - left + 1;
        // A tolerance of two screen pixels, so 2 at 96 dpi and 6.25 at 300 dpi, covers rounding
        // and the thickness of the frame.
        EXPECT_NEAR(inkW, side * s, 2 * s);
        EXPECT_GE(left, std::lround(g.GetPrintColOffset(1) * dpi / 254.0));
    }
}

// ---- PDF output ------------------------------------------------------------------------------------

QString RunTool(const QString& tool, const QStringList& args) {
    QProcess p;
    p.start(tool, args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Lets the grid print into a real PDF in a temporary directory that is deleted with the fixture.
// SetUp replaces the printer factory used by the whole process and TearDown puts the default back,
// so tests that follow do not print into a directory that is gone. Without poppler's tools the
// tests are skipped, as the output could not be read back.
class PrintPdf : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString file;
    void SetUp() override {
        if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty())
            GTEST_SKIP() << "poppler-utils are not installed";
        file = dir.filePath(QStringLiteral("grid.pdf"));
        ui::SetPrinterFactory(ui::PdfPrinterFactory(file));
    }
    void TearDown() override { ui::SetPrinterFactory(nullptr); }
};

TEST_F(PrintPdf, FivePagesNumberedAtBottomCentre) {
    TPrintBox box(3, 10);
    ZOzeVuzuroVize& g = *box.grid;
    g.PrintSettings().PageNr = ppBottomCenter;
    g.PrintSettings().RepeatFixedRows = true;
    int pages = 0;
    // Breaks before rows 2, 4, 6 and 8. Ten rows thus make five pages: 0-1, 2-3, 4-5, 6-7 and 8-9.
    g.OnPrintNewPage = [&](ui::TComponent*, int row, bool& newPage) { newPage = row > 1 && row % 2 == 0; };
    g.OnPrintPage = [&](ui::TComponent*, ui::TCanvas&, int, int, int) { ++pages; };
    g.Print();
    const QString info = RunTool(QStringLiteral("pdfinfo"), {file});
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+5")))) << info.toStdString();
    // A4 upright in points, as pdfinfo reports it.
    EXPECT_TRUE(info.contains(QStringLiteral("595 x 842"))) << info.toStdString();
    const QString bbox =
        RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), file, QStringLiteral("-")});
    for (int p = 1; p <= 5; ++p) {
        // Looks for the number of page p with the total, such as "3/5", and takes its left and top
        // position. pdftotext measures y from the top of the page.
        const QRegularExpression word(
            QStringLiteral("xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\"[^>]*>%1/5<").arg(p));
        const auto m = word.match(bbox);
        ASSERT_TRUE(m.hasMatch()) << p;
        // The left edge of the number must be within 30 points of the middle, 297.5, and its top
        // in the lowest tenth of the page, below 757.8.
        EXPECT_NEAR(m.captured(1).toDouble(), 595 / 2.0, 30);
        EXPECT_GT(m.captured(2).toDouble(), 842 * 0.9);
    }
    EXPECT_EQ(bbox.count(QStringLiteral(">c1r0<")), 5) << "the header row atop every page";
}

TEST_F(PrintPdf, LandscapeAndTwoBands) {
    TPrintBox box(8, 4);
    ZOzeVuzuroVize& g = *box.grid;
    // Each text has 20 extra letters, so eight columns do not fit across even a landscape page and
    // a second band is needed.
    for (int c = 0; c < 8; ++c) g.SetCells(c, 1, QStringLiteral("wide_%1_").arg(c) + QString(20, u'x'));
    g.PrintSettings().Orientation = poLandscape;
    g.PrintSettings().PageNr = ppBottomCenter;
    g.Print();
    const QString info = RunTool(QStringLiteral("pdfinfo"), {file});
    EXPECT_TRUE(info.contains(QStringLiteral("842 x 595"))) << info.toStdString();
    const QString text = RunTool(QStringLiteral("pdftotext"), {file, QStringLiteral("-")});
    EXPECT_TRUE(text.contains(QStringLiteral("1-1")));
    EXPECT_TRUE(text.contains(QStringLiteral("1-2")));
    // Column 7 is the last one, so finding it shows that the second band was printed to its end.
    EXPECT_TRUE(text.contains(QStringLiteral("wide_7_")));
    RunTool(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("50"),
                                         QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                         QStringLiteral("1"), file, dir.filePath(QStringLiteral("page"))});
    // Setting this variable keeps the PDF for a look at it, since the fixture deletes its
    // directory. QFile::copy does not overwrite, so an older copy has to be removed first.
    if (qEnvironmentVariableIsSet("ZELTO_KEEP_PRINT"))
        QFile::copy(file, QStringLiteral("/tmp/grid_print.pdf"));
}

// The words of each page of "pdftotext -bbox": text and x range in points.
struct TPdfWord {
    QString Text;
    double XMin, XMax, YMin;
};
// Reads the words of a PDF back as one list for each page. The pattern matches either a page tag,
// which opens a new list, or a word, which goes into the latest one, so the order of the tool's
// output is what ties words to pages. Pages without words still count, as empty lists.
std::vector<std::vector<TPdfWord>> PdfWords(const QString& file) {
    const QString bbox =
        RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), file, QStringLiteral("-")});
    std::vector<std::vector<TPdfWord>> pages;
    static const QRegularExpression re(QStringLiteral(
        "<page |<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"[\\d.]+\">([^<]*)<"));
    for (auto it = re.globalMatch(bbox); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(0).startsWith(QStringLiteral("<page"))) {
            pages.emplace_back();
            continue;
        }
        if (pages.empty()) continue;
        // The tool writes xMin, yMin, xMax and then the text, while the struct wants text, XMin,
        // XMax, YMin, so the groups are taken as 4, 1, 3, 2.
        pages.back().push_back(
            {m.captured(4), m.captured(1).toDouble(), m.captured(3).toDouble(), m.captured(2).toDouble()});
    }
    return pages;
}

TEST_F(PrintPdf, TwoBandsNumberTheirPagesAndKeepTextsInTheirColumns) {
    TPrintBox box(8, 6);
    ZOzeVuzuroVize& g = *box.grid;
    for (int c = 0; c < 8; ++c) g.SetCells(c, 1, QStringLiteral("wide%1_").arg(c) + QString(16, u'x'));
    g.PrintSettings().PageNr = ppBottomCenter;
    // One forced break before row 3 gives two pages for each band, so two bands make the four
    // pages expected below.
    g.OnPrintNewPage = [](ui::TComponent*, int row, bool& newPage) { newPage = row == 3; };
    g.Print();
    const auto pages = PdfWords(file);
    ASSERT_EQ(pages.size(), 4u);
    // A band is printed through all its pages before the next begins: pages 1 and 2 of band 1,
    // then pages 1 and 2 of band 2.
    const QStringList numbers{QStringLiteral("1-1"), QStringLiteral("2-1"), QStringLiteral("1-2"),
                              QStringLiteral("2-2")};
    for (std::size_t p = 0; p < pages.size(); ++p) {
        QStringList found;
        // The cell texts use letters, digits and underscores, so a word with a hyphen can only be
        // a page number.
        for (const TPdfWord& w : pages[p])
            if (w.Text.contains(u'-')) found << w.Text;
        EXPECT_EQ(found, QStringList{numbers[static_cast<int>(p)]}) << "page " << p + 1;
    }
    // The last page holds the second band, whose columns the grid still knows: every cell text
    // lies inside its column (0.1 mm to points, from the printable area's corner 1 cm in).
    const double margin = 10 / 25.4 * 72;
    // An inch is 254 units or 72 points. The 1 cm margin is 28.3 points, so an offset of 254 lands
    // at 28.3 + 72 = 100.3.
    auto pt = [&](int tenthMm) { return margin + tenthMm * 72.0 / 254.0; };
    // Takes the column out of either kind of cell text, "c6r4" or "wide6_xxx". One of the two
    // groups stays empty; page numbers do not match and are passed over.
    static const QRegularExpression cell(QStringLiteral("^(?:c(\\d)r\\d|wide(\\d)_x+)$"));
    int checked = 0;
    for (const TPdfWord& w : pages.back()) {
        const auto m = cell.match(w.Text);
        if (!m.hasMatch()) continue;
        const int col = (m.captured(1).isEmpty() ? m.captured(2) : m.captured(1)).toInt();
        SCOPED_TRACE(w.Text.toStdString());
        // Fixed columns are not set to repeat in this test, so the second band may hold just the
        // columns from its own start onwards.
        ASSERT_GE(col, g.PrintColStart);
        EXPECT_GE(w.XMin, pt(g.GetPrintColOffset(col)));
        // The same 20 units beyond the printed width that the outline test adds to reach a
        // column's right edge.
        EXPECT_LE(w.XMax, pt(g.GetPrintColOffset(col) + g.GetPrintColWidth(col) + 20));
        ++checked;
    }
    // Two full rows of the band at least; otherwise a page without recognised texts would pass the
    // loop unchecked.
    EXPECT_GE(checked, 2 * (8 - g.PrintColStart));
}

TEST_F(PrintPdf, SelectedRowsPrintOnlyTheDisjunctRowsChosen) {
    TPrintBox box(3, 8);
    ZOzeVuzuroVize& g = *box.grid;
    // Rows are now chosen one by one, so 2 and 5 can be selected without those between them.
    g.MouseActions().SetDisjunctRowSelect(true);
    g.SetRowSelect(2, true);
    g.SetRowSelect(5, true);
    // The selection rectangle (the current cell) also prints: it lies on a chosen row.
    g.SetRow(5);
    // Makes row 0 print although it is not among the chosen rows.
    g.PrintSettings().FixedCellsAlways = true;
    g.PrintSelectedRows();
    const auto pages = PdfWords(file);
    ASSERT_EQ(pages.size(), 1u);
    QSet<int> rows;
    static const QRegularExpression cell(QStringLiteral("^c\\dr(\\d)$"));
    for (const TPdfWord& w : pages[0])
        if (const auto m = cell.match(w.Text); m.hasMatch()) rows.insert(m.captured(1).toInt());
    // The fixed row always, then only the two rows chosen, every column of them.
    EXPECT_EQ(rows, (QSet<int>{0, 2, 5}));
    int row5 = 0;
    for (const TPdfWord& w : pages[0]) row5 += w.Text.endsWith(QStringLiteral("r5"));
    // Row 5 is both chosen and the current row. Three words, one for each column, show that it is
    // printed once and not twice.
    EXPECT_EQ(row5, 3);
}

TEST_F(PrintPdf, StartEventCanCancelAndErrorsAbortTheJob) {
    TPrintBox box(2, 3);
    ZOzeVuzuroVize& g = *box.grid;
    g.OnPrintStart = [](ui::TComponent*, int, int& from, int& to) {
        // A range that ends before it starts is the way to cancel: Print returns without a job,
        // and no file is created.
        from = 2;
        to = 1;
    };
    g.Print();
    EXPECT_FALSE(QFile::exists(file));
    // The cancelling handler must be gone, or the second Print would end before it reaches the
    // page event that throws.
    g.OnPrintStart = nullptr;
    g.OnPrintPage = [](ui::TComponent*, ui::TCanvas&, int, int, int) { throw VEvuDiraVeduz("paper jam"); };
    // The exception from the handler reaches the caller of Print, but the job is ended first: the
    // printer is idle again and leaves no file behind.
    EXPECT_THROW(g.Print(), VEvuDiraVeduz);
    EXPECT_FALSE(ui::Printer().Printing());
    EXPECT_FALSE(QFile::exists(file)) << "no partial job is left";
}

TEST_F(PrintPdf, HTMLRichTextAndGraphicsPrintAsText) {
    TPrintBox box(4, 4);
    ZOzeVuzuroVize& g = *box.grid;
    g.SetCells(1, 1, QStringLiteral("<b>Boldface</b> and <i>italic</i>"));
    g.SetCells(
        2, 1,
        QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 Richly \\b formatted\\b0\\par}"));
    // Box and text share this cell, so the word "Checked" has to survive next to the graphic.
    g.AddCheckBox(3, 1, true, false);
    g.SetCells(3, 1, QStringLiteral("Checked"));
    g.PrintSettings().PrintGraphics = true;
    g.PrintSettings().Title = ppTopCenter;
    g.PrintSettings().TitleLines() = {QStringLiteral("<b>Quarterly</b> figures")};
    g.Print();
    // pdftotext finds characters, not shapes, so the words below show that HTML and rich text went
    // into the PDF as real text and not as pictures.
    const QString text = RunTool(QStringLiteral("pdftotext"), {file, QStringLiteral("-")});
    for (const char* word : {"Boldface", "italic", "Richly", "formatted", "Checked", "Quarterly"})
        EXPECT_TRUE(text.contains(QLatin1String(word))) << word << "\n" << text.toStdString();
    for (const char* markup : {"<b>", "<i>", "rtf1", "fonttbl"})
        EXPECT_FALSE(text.contains(QLatin1String(markup))) << markup;
    // The variable's value is the target for a copy that outlives the temporary directory; left
    // empty, nothing is copied.
    if (!qEnvironmentVariableIsEmpty("ZELTO_KEEP_PDF"))
        QFile::copy(file, qEnvironmentVariable("ZELTO_KEEP_PDF"));
}

TEST_F(PrintPdf, FastPrintLeavesTheTotalOut) {
    TPrintBox box(2, 3);
    ZOzeVuzuroVize& g = *box.grid;
    // In this mode the page number is printed without the total that would otherwise follow it.
    g.FastPrint = true;
    g.PrintSettings().PageNr = ppBottomCenter;
    g.Print();
    const QString text = RunTool(QStringLiteral("pdftotext"), {file, QStringLiteral("-")});
    // Wants a "1" standing alone between blanks or at either end, so cell texts such as "c1r1" do
    // not satisfy it.
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("(^|\\s)1(\\s|$)")))) << text.toStdString();
    // The largest 32-bit int must not turn up in the output where a total would stand.
    EXPECT_FALSE(text.contains(QStringLiteral("2147483647")));
}

}  // namespace
}  // namespace grid
