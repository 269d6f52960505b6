// Drawing cell graphics, in pixels on small surfaces: placement beside the text, data images,
// check boxes, ratings, comment triangles, expand chevrons, level bars, tree lines, the placement
// of rotated text and the scroll bars of cells.
#include <gtest/gtest.h>

#include <QImage>
#include <functional>
#include <string>
#include <vector>

#include "grid/core/cell_draw_context.h"
#include "grid/core/string_grid.h"
#include "grid/core/tests/test_grid.h"
#include "platform/ui/image_list.h"
#include "platform/ui/platform_facts.h"
#include "platform/ui/scroll_bar.h"

namespace grid {
namespace {

// A TColor holds blue, green and red from the high byte to the low one, so 0x0000FF is red and
// 0xFF0000 is blue, the reverse of the usual RGB order.
constexpr ui::TColor kRed = 0x0000FF, kBlue = 0xFF0000, kGreen = 0x00FF00;

// Takes the low byte as red and the third byte as blue: kBlue, 0xFF0000, becomes qRgb(0, 0, 255).
// qRgb sets the alpha to 255, so the result can be compared with the pixel of an opaque image.
QRgb Qt(ui::TColor c) {
    return qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

// A 4 x 4 grid with one fixed row and one fixed column, set up so that painted pixels can be told
// apart by colour. Content paints just the graphic of a cell and Cell paints the whole cell. The
// default cell size equals Content's 120 x 24 surface, so pixel positions in the tests hold for
// both ways.
struct TPaintHost : TGridOnForm<ZOzeVuzuroVize> {
    TPaintHost() : TGridOnForm<ZOzeVuzuroVize>(400, 200) {
        G->SetColCount(4);
        G->SetRowCount(4);
        G->SetFixedRows(1);
        G->SetFixedCols(1);
        G->SetDefaultColWidth(120);
        G->SetDefaultRowHeight(24);
        G->SetColor(ui::clWhite);
        G->SetLook(glStandard);
        // A selection outside the grid leaves no cell selected, so no test has to reckon with a
        // selected cell's look.
        G->SetSelection({-1, -1, -1, -1});
        // Classic drawing is the baseline here; the themed tests ask for csTheme themselves.
        G->ControlLook().SetControlStyle(csClassic);
    }
    // The graphic of (col, row) painted alone into a 120 x 24 surface.
    QImage Content(int col, int row, TVAlignment va = vtaTop, int textExtent = 0,
                   TAlignment ha = ui::taLeftJustify) {
        // The surface starts out white, because Count, ColumnsOf and the ink searches tell painted
        // pixels from the background by their colour.
        ui::TRecordingCanvas canvas(120, 24);
        canvas.Brush.SetColor(ui::clWhite);
        canvas.FillRect({0, 0, 120, 24});
        TCellDrawContext ctx;
        ctx.Grid = G;
        ctx.Canvas = &canvas;
        ctx.ACol = col;
        ctx.RCol = col;
        ctx.ARow = row;
        ctx.HA = ha;
        ctx.VA = va;
        ctx.TextExtent = textExtent;
        // The metrics call fills the sizes and alignments in the context by reference and returns
        // the graphic, so it has to run before DrawCellContent reads them.
        ctx.Graphic = G->GetCellGraphicMetrics(col, row, ctx.GraphicW, ctx.GraphicH, ctx.TextBeside,
                                               ctx.GraphicHAlign, ctx.GraphicVAlign);
        ui::TRect r{0, 0, 120, 24};
        // A cell without a graphic paints nothing and gives back the plain white surface.
        if (ctx.Graphic) G->DrawCellContent(ctx, r, *ctx.Graphic, va);
        // QImage::copy makes a deep copy, so the result stays valid after the local canvas is
        // gone.
        return canvas.Image().copy(0, 0, 120, 24);
    }
    // The whole cell through the drawing pipeline.
    QImage Cell(int col, int row) {
        ui::TRecordingCanvas canvas(200, 120);
        canvas.Brush.SetColor(ui::clWhite);
        canvas.FillRect({0, 0, 200, 120});
        const ui::TRect r = G->CellRect(col, row);
        // Moving the origin by the cell's own position puts its top left corner at pixel (0, 0),
        // so tests can use cell coordinates for whichever cell they paint.
        canvas.SetOrigin({-r.Left, -r.Top});
        // The cell is drawn one pixel in on each side, which makes 1 the first row and column
        // inside the grid lines.
        G->DrawGridCell(canvas, col, row, r.Inflate(-1, -1), 0);
        return canvas.Image().copy(0, 0, r.Right - r.Left, r.Bottom - r.Top);
    }
};

// Counts exact matches of the colour in the columns x0 up to but not including x1, over the full
// height. A negative x1 stands for the image width. Blended edge pixels don't match and are not
// counted.
int Count(const QImage& img, ui::TColor c, int x0 = 0, int x1 = -1) {
    if (x1 < 0) x1 = img.width();
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = x0; x < x1; ++x) n += img.pixel(x, y) == Qt(c);
    return n;
}

// Walks the columns from left to right, so the first hit fixes the low end and the last hit the
// high end. Gaps between them go unnoticed, and a colour that does not occur gives {-1, -1}.
std::pair<int, int> ColumnsOf(const QImage& img, ui::TColor c) {
    int lo = -1, hi = -1;
    for (int x = 0; x < img.width(); ++x)
        for (int y = 0; y < img.height(); ++y)
            if (img.pixel(x, y) == Qt(c)) {
                if (lo < 0) lo = x;
                hi = x;
            }
    return {lo, hi};
}

void Solid(ui::TBitmap& b, int w, int h, ui::TColor c) {
    // The size comes first, since the fill needs an area to cover.
    b.SetSize(w, h);
    b.Canvas().Brush.SetColor(c);
    b.Canvas().FillRect({0, 0, w, h});
}

TEST(CellGraphicPaint, BitmapBeforeRightAlignedText) {
    TPaintHost h;
    ZOzeVuzuroVize& g = *h.G;
    ui::TBitmap bmp;
    Solid(bmp, 16, 16, kRed);
    // The handler ignores the column and row it is given, so it right-aligns the text of whichever
    // cell asks.
    g.OnGetAlignment = [](ui::TComponent*, int, int, TAlignment& ha, TVAlignment&) {
        ha = ui::taRightJustify;
    };
    g.SetCellEx(1, 1, QStringLiteral("IIIIII"));
    g.AddBitmap(1, 1, &bmp, false, haBeforeText, vaTop);
    const QImage img = h.Cell(1, 1);
    const auto [redLeft, redRight] = ColumnsOf(img, kRed);
    ASSERT_GE(redLeft, 0);
    // All 16 columns must show, which proves that the bitmap is neither clipped nor partly covered
    // by the text.
    EXPECT_EQ(redRight - redLeft + 1, 16);
    int textLeft = -1;
    // The search begins right of the bitmap because red itself counts as dark: qGray of pure red
    // is 255 * 11 / 32 = 87, below the limit of 100. It ends at the first column with a dark
    // pixel.
    for (int x = redRight + 1; x < img.width() && textLeft < 0; ++x)
        for (int y = 0; y < img.height(); ++y)
            if (qGray(img.pixel(x, y)) < 100) textLeft = x;
    ASSERT_GT(textLeft, redRight);
    EXPECT_LE(textLeft - redRight, 6) << "the bitmap sits directly left of the text";
    // A text wider than the cell puts the bitmap at the left edge.
    const QImage wide = h.Content(1, 1, vtaTop, 300, ui::taRightJustify);
    // With a text extent of 300 in a cell 120 wide there is no room left of the text. The bitmap
    // then starts at column 2, instead of at a negative position outside the cell.
    EXPECT_EQ(ColumnsOf(wide, kRed).first, 2);
}

TEST(CellGraphicPaint, DataImageDrawsOnlyAValidIndex) {
    TPaintHost h;
    ZOzeVuzuroVize& g = *h.G;
    ui::TImageList images(16, 16);
    QImage green(16, 16, QImage::Format_RGB32);
    green.fill(QColor(0, 255, 0));
    images.Add(green);
    g.SetGridImages(&images);
    // The cell's text serves as the image index, which is why the loop below changes nothing but
    // the text.
    g.AddDataImage(1, 1, 0, haLeft, vaTop);
    // The image has 16 * 16 = 256 green pixels; more than 200 means that it is drawn nearly whole.
    EXPECT_GT(Count(h.Content(1, 1), kGreen), 200);
    // One text for each way an index can fail: empty, past the single image in the list, negative,
    // and not a number. None of them may draw or fall back to image 0.
    for (const QString& text : {QString(), QStringLiteral("5"), QStringLiteral("-1"), QStringLiteral("x")}) {
        g.SetCells(1, 1, text);
        EXPECT_EQ(Count(h.Content(1, 1), kGreen), 0) << text.toStdString();
    }
}

TEST(CellGraphicPaint, CheckBoxFollowsTheCellsVerticalAlignment) {
    TPaintHost h;
    ZOzeVuzuroVize& g = *h.G;
    g.AddCheckBox(1, 1, true, false);
    // Gives the first row that holds a pixel other than pure white, or -1 for an untouched
    // surface. The box outline is found in whatever colour it has.
    const auto topInk = [](const QImage& img) {
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (img.pixel(x, y) != qRgb(255, 255, 255)) return y;
        return -1;
    };
    EXPECT_LE(topInk(h.Content(1, 1, vtaTop)), 3);
    // A row of 24 less a box of 15 and a tolerance of 3 gives 6, so the box must not begin above
    // row 6.
    EXPECT_GE(topInk(h.Content(1, 1, vtaBottom)), 24 - 15 - 3) << "drawn at the bottom";
}

TEST(CellGraphicPaint, RatingOfThreePointSeven) {
    TPaintHost h;
    ZOzeVuzuroVize& g = *h.G;
    g.SetCells(1, 1, QStringLiteral("3.7"));
    // Red is given for the filled part of the five stars and blue for the rest, so the two colours
    // can be counted for each star.
    g.AddRating(1, 1, 5, kRed, kBlue);
    const QImage img = h.Content(1, 1);
    // Star i starts at 2 + 18 i (inset 1, then 1 in); its centre row is the middle of 16 pixels.
    std::vector<std::string> stars;
    // The ranges are 2 to 17, 20 to 35, 38 to 53, 56 to 71 and 74 to 89. Two columns lie between
    // neighbours, so a star's pixels are never counted for the next one.
    for (int i = 0; i < 5; ++i) {
        const int x = 2 + 18 * i;
        const int red = Count(img, kRed, x, x + 16), blue = Count(img, kBlue, x, x + 16);
        // A star with both colours is a half one. For 3.7 the stars 0 to 2 lie below the value and
        // are full, star 3 covers the range from 3 to 4 and is half, and star 4 is empty.
        stars.push_back(red > 0 && blue > 0 ? "half" : red > 0 ? "full" : blue > 0 ? "empty" : "none");
    }
    EXPECT_EQ(stars, (std::vector<std::string>{"full", "full", "full", "half", "empty"}));
}

TEST(CellGraphicPaint, CommentTriangleOnEveryKindButNodes) {
    struct TCase {
        std::string Name;
        std::function<void(ZOzeVuzuroVize&)> Add;
        bool Triangle;
        // Graphics drawn in the inset rectangle have their corner at (119, 1). A progress bar uses
        // the cell rectangle as it is, so its corner is (120, 0).
        int Right, Top;  // the corner the triangle hangs from
    };
    const std::vector<TCase> cases = {
        {"check box", [](ZOzeVuzuroVize& g) { g.AddCheckBox(1, 2, false, false); }, true, 119, 1},
        {"bitmap", [](ZOzeVuzuroVize& g) { g.CreateBitmap(1, 2, false, haLeft, vaTop); }, true, 119, 1},
        {"comment only", [](ZOzeVuzuroVize&) {}, true, 119, 1},
        {"progress (not inset)", [](ZOzeVuzuroVize& g) { g.AddProgress(1, 2, kBlue, ui::clWhite); }, true,
         120, 0},
        {"node", [](ZOzeVuzuroVize& g) { g.AddNode(2, 1); }, false, 120, 0},
    };
    for (const TCase& c : cases) {
        // Each case gets its own grid, so no graphic or comment of an earlier case can supply the
        // green pixels.
        TPaintHost h;
        ZOzeVuzuroVize& g = *h.G;
        // The graphic goes in before its comment, because creating a graphic replaces the cell's
        // previous one together with the comment on it.
        c.Add(g);
        // Nodes live in column 0, while the other kinds are put into column 1.
        const int col = c.Name == "node" ? 0 : 1;
        g.AddColorComment(col, 2, QStringLiteral("note"), kGreen);
        const QImage img = h.Content(col, 2);
        // The probe lies three columns left of the corner and one row below it: (116, 2) for an
        // inset graphic, (117, 1) for the progress bar.
        EXPECT_EQ(img.pixel(c.Right - 3, c.Top + 1) == Qt(kGreen), c.Triangle) << c.Name;
        // Counting over the whole surface also catches a triangle drawn in some other place on a
        // node cell.
        EXPECT_EQ(Count(img, kGreen) > 0, c.Triangle) << c.Name;
    }
    {
        // A comment without a colour of its own takes the control look's.
        TPaintHost h;
        h.G->ControlLook().SetCommentColor(kBlue);
        h.G->AddCheckBox(1, 2, false, false);
        h.G->SetComment(1, 2, QStringLiteral("note"));
        // The same probe as for the inset cases above: 119 - 3 = 116 and 1 + 1 = 2.
        EXPECT_EQ(h.Content(1, 2).pixel(116, 2), Qt(kBlue));
    }
    TPaintHost h;
    // When both the comment and the look have clNone there is no colour to fall back on, and the
    // triangle is left out instead of being painted in some default.
    h.G->ControlLook().SetCommentColor(ui::clNone);
    h.G->AddColorComment(1, 2, QStringLiteral("note"), ui::clNone);
    const QImage img = h.Content(1, 2);
    // Row 2 is the row the other cases probe; its last 20 columns would be crossed by a triangle
    // hanging from the top right corner.
    for (int x = 100; x < 120; ++x) EXPECT_EQ(img.pixel(x, 2), qRgb(255, 255, 255)) << x;
}

TEST(CellGraphicPaint, ExpandChevronFlips) {
    TPaintHost h;
    ZOzeVuzuroVize& g = *h.G;
    g.AddExpand(1, 1, 60);
    g.SetEnabled(false);
    // The working rectangle is inset by 1: R = 119, T = 1.
    const QImage closed = h.Content(1, 1);
    // The probes are (112, 9) and (112, 6). A closed cell has the point of its chevron at the
    // lower one, an open cell at the upper one, so each state is checked for one black pixel and
    // one that is not black.
    EXPECT_EQ(closed.pixel(119 - 7, 1 + 8), qRgb(0, 0, 0));
    EXPECT_NE(closed.pixel(119 - 7, 1 + 5), qRgb(0, 0, 0));
    // Toggling changes the state kept in the grid, so the next Content call paints the other
    // direction without further setup.
    g.ToggleExpand(1, 1);
    const QImage open = h.Content(1, 1);
    EXPECT_EQ(open.pixel(119 - 7, 1 + 5), qRgb(0, 0, 0));
    EXPECT_NE(open.pixel(119 - 7, 1 + 8), qRgb(0, 0, 0));
}

TEST(CellGraphicPaint, LevelBarWithAnEmptyRangeShowsNothingDone) {
    TPaintHost h;
    ZOzeVuzuroVize& g = *h.G;
    // A gradient would blend the level colour and a percentage would print text over it; with both
    // off the bar has pixels of exactly that colour to count.
    g.ProgressAppearance().SetShowGradient(false);
    g.ProgressAppearance().SetShowPercentage(false);
    g.SetCells(1, 1, QStringLiteral("50"));
    // The value 50 lies halfway in the range 0 to 100, so some of the bar is done and shows the
    // level colour.
    g.AddZvProgress(1, 1, 0, 100);
    const ui::TColor level0 = g.ProgressAppearance().Level0Color();
    EXPECT_GT(Count(h.Content(1, 1), level0), 0);
    // Here the minimum equals the maximum, so a share of the range would mean dividing by 50 - 50
    // = 0. The bar must then count as not done at all, even though the value 50 equals both
    // limits.
    g.AddZvProgress(1, 1, 50, 50);
    EXPECT_EQ(Count(h.Content(1, 1), level0), 0);
}

TEST(CellGraphicPaint, TreeLinesAndNodeGlyphs) {
    TPaintHost h;
    ZOzeVuzuroVize& g = *h.G;
    // Without fixed columns, column 0 is an ordinary data column and can show the tree.
    g.SetFixedCols(0);
    g.SetRowCount(6);
    g.CellNode().SetTreeColor(kGreen);
    // The node sits in row 1 with a span of 3. Row 2 lies under it and row 5 is beyond its reach.
    g.AddNode(1, 3);
    EXPECT_GT(Count(h.Cell(0, 2), kGreen), 0) << "a child row draws its branch";
    EXPECT_EQ(Count(h.Cell(0, 5), kGreen), 0) << "a row under no node draws none";
    // Hiding the tree takes away the branch of the same row 2 that had one before; the node itself
    // stays, as the glyph search below needs it.
    g.CellNode().SetShowTree(false);
    EXPECT_EQ(Count(h.Cell(0, 2), kGreen), 0);
    // The node glyph lies where the hit test finds it.
    const QImage node = h.Cell(0, 1);
    // Finds the leftmost dark column within the first 20. The green tree colour has a grey value
    // of 127 and would not pass the limit of 100, so the glyph's own dark outline is what gets
    // found.
    int ink = -1;
    for (int x = 0; x < 20 && ink < 0; ++x)
        for (int y = 0; y < node.height(); ++y)
            if (qGray(node.pixel(x, y)) < 100) ink = x;
    // The two extra pixels move the probe from the outline into the glyph. If drawing and hit
    // testing placed the glyph differently, a click on what the user sees would miss it.
    EXPECT_TRUE(g.IsInNodeGlyph(1, ink + 2)) << ink;
}

// A cell object whose size and place in the drawing order can be changed between calls. The grid
// is handed a pointer to it, so the test reads the effect of each change without adding the object
// again.
class TSwatch : public ui::TPersistent, public IGridCellObject {
public:
    int W = 30, H = 10;
    bool Before = false;
    // Counts the Draw calls, because a second drawing in the same place could not be seen in the
    // pixels.
    int Draws = 0;
    // Paints a fixed block of 10 x 10 pixels, one pixel in from the corner. It does not depend on
    // W and H, so the pixel check still holds after the height has been set to 0.
    void Draw(ui::TCanvas& canvas, const ui::TRect& r, ui::TComponent*, bool, int, int) override {
        ++Draws;
        canvas.Brush.SetColor(kGreen);
        canvas.FillRect({r.Left + 1, r.Top + 1, r.Left + 11, r.Top + 11});
    }
    int GetWidth() override { return W; }
    int GetHeight() override { return H; }
    bool IsBefore() override { return Before; }
};

TEST(CellGraphicPaint, InterfacedObjectsSizeAndDrawThemselves) {
    TPaintHost h;
    ZOzeVuzuroVize& g = *h.G;
    TSwatch swatch;
    g.AddInterfacedCell(1, 1, &swatch);
    EXPECT_EQ(g.GetInterfacedCell(1, 1), &swatch);
    // The size comes straight from GetWidth and GetHeight, here 30 and 10, not from the cell.
    EXPECT_EQ(g.GetCellGraphicSize(1, 1).X, 30);
    EXPECT_EQ(g.GetCellGraphicSize(1, 1).Y, 10);
    ui::TPoint print{};
    g.CalcCellGraphicPrintSize(1, 1, 0, 0, 1.0, print);
    EXPECT_EQ(print.X, 30);
    swatch.H = 0;
    EXPECT_EQ(g.GetCellGraphicSize(1, 1).Y, g.CellSize(1, 1).Y) << "a 0 stands for the cell's size";
    g.CalcCellGraphicPrintSize(1, 1, 0, 0, 1.0, print);
    EXPECT_EQ(print.X, 30) << "printing replaces only the 0";
    // The cell's drawing has two places for such an object, before and after the text. IsBefore
    // must select exactly one of them, so the counter starts from 0 in each round.
    for (bool before : {false, true}) {
        swatch.Before = before;
        swatch.Draws = 0;
        // The block has 100 green pixels; more than 50 leaves room for clipping at the cell's
        // edge.
        EXPECT_GT(Count(h.Cell(1, 1), kGreen), 50) << before;
        EXPECT_EQ(swatch.Draws, 1) << "drawn once, before or after the text";
    }
    // The swatch is declared after the host and so is destroyed first; taking it out here leaves
    // the grid no pointer to a dead object.
    g.RemoveInterfacedCell(1, 1);
}

TEST(CellGraphicPaint, RotatedTextDrawsAndMeasuresTurned) {
    TPaintHost h;
    ZOzeVuzuroVize& g = *h.G;
    // The turned text needs its length as height, which a row of 24 pixels would cut off.
    g.SetDefaultRowHeight(100);
    // Without wrapping the text stays on one line, so its flat width and height can simply be
    // compared in exchange.
    g.SetWordWrap(false);
    g.SetCellEx(1, 1, QStringLiteral("WWWWWW"));
    const ui::TSize flat = g.GetCellTextSize(1, 1, false, false);
    g.CreateCellGraphic(1, 1)->SetAngle(90);
    const ui::TSize turned = g.GetCellTextSize(1, 1, false, false);
    // Width and height change places and each gains 12 pixels. A flat text of 60 x 14 would
    // measure 26 x 72 when turned.
    EXPECT_EQ(turned.cx, flat.cy + 12);
    EXPECT_EQ(turned.cy, flat.cx + 12);
    const QImage img = h.Cell(1, 1);
    // The bounds start inside out, so the first dark pixel sets all four. A right bound still at
    // -1 means that nothing was drawn, which is checked before the bounds are compared.
    int left = img.width(), right = -1, top = img.height(), bottom = -1;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) < 100) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    ASSERT_GE(right, 0);
    // Six wide letters in one line are far longer than they are high, so turned text must be more
    // than twice as high as it is wide.
    EXPECT_GT(bottom - top, 2 * (right - left)) << "the text runs upward";
}

TEST(CellGraphicPaint, HtmlCellsTakePicturesFromTheGridImages) {
    TPaintHost h;
    ZOzeVuzuroVize& g = *h.G;
    ui::TImageList images(16, 16);
    QImage green(16, 16, QImage::Format_RGB32);
    green.fill(QColor(0, 255, 0));
    images.Add(green);
    g.SetCellEx(1, 1, QStringLiteral("<IMG SRC=\"IDX:0\">"));
    EXPECT_EQ(Count(h.Cell(1, 1), kGreen), 0);
    // Measured while the grid has no images yet, so the tag adds no picture width; the measurement
    // has to come before SetGridImages.
    const int widthWithout = g.GetCellTextSize(1, 1, false, false).cx;
    g.SetGridImages(&images);
    EXPECT_GT(Count(h.Cell(1, 1), kGreen), 100);
    // Measuring must know of the picture as well as drawing, or a column fitted to the text would
    // cut it off. The width grows by at least the 16 pixels of the image.
    EXPECT_GE(g.GetCellTextSize(1, 1, false, false).cx, widthWithout + 16);
}

TEST(CellGraphicPaint, RotatedTextPlacement) {
    TPaintHost h;
    ZOzeVuzuroVize& g = *h.G;
    struct TCase {
        int Angle;
        TAlignment HA;
        TVAlignment VA;
    };
    for (const TCase& c : {TCase{0, ui::taLeftJustify, vtaTop}, TCase{90, ui::taLeftJustify, vtaBottom},
                           TCase{90, ui::taRightJustify, vtaTop}, TCase{180, ui::taCenter, vtaCenter}}) {
        // The call changes the rectangle in place. A margin of 2 on each side turns 10..110 x
        // 10..90 into 12..108 x 12..88; then Left and Top become the point where the text starts,
        // while Right and Bottom keep the margin's edge.
        ui::TRect r{10, 10, 110, 90};
        ui::TSize size{};
        g.CalcRotatedTextRect(r, size, c.VA, c.HA, QStringLiteral("Hello"), c.Angle);
        // The size stays that of the unturned text at every angle, so the expectations below have
        // to exchange cx and cy themselves.
        EXPECT_EQ(size.cx, g.Canvas().TextWidth(QStringLiteral("Hello")));
        EXPECT_EQ(r.Right, 108);
        EXPECT_EQ(r.Bottom, 88);
        switch (c.Angle) {
            case 0:
                EXPECT_EQ(r.Left, 12);
                EXPECT_EQ(r.Top, 12);
                break;
            case 90:
                // Upward text: it starts at its bottom, which ends the box for bottom alignment.
                if (c.VA == vtaBottom) {
                    EXPECT_EQ(r.Top, 88);
                }
                if (c.HA == ui::taRightJustify) {
                    // Turned by 90 degrees, the text is as wide as it is high when flat: with a
                    // height of 14 it starts at 108 - 14 = 94.
                    EXPECT_EQ(r.Left, 108 - size.cy);
                }
                if (c.VA == vtaTop) {
                    // Text aligned to the top still starts at its lower end, one text length below
                    // the margin at 12.
                    EXPECT_EQ(r.Top, 12 + size.cx);
                }
                break;
            default:
                // Upside down and centred: the start is the text's top right corner.
                EXPECT_NEAR(r.Left, 60 + size.cx / 2, 1);
                EXPECT_NEAR(r.Top, 50 + size.cy / 2, 1);
                break;
        }
    }
}

// The start point of turned text, on the screen (y down) and on the metric page (y up, the same
// box mirrored): text 40 wide and 10 high in the box 100..200 x 0..80 (page: 0..-80).
TEST(CellGraphicPaint, RotatedTextStartOnScreenAndPage) {
    struct TCase {
        int Angle;
        TAlignment HA;
        TVAlignment VA;
        // One expectation serves both systems, so a change that treats the page differently from
        // the screen shows up in the same row.
        int X, YDown;  // on the screen; on the page y is -YDown
    };
    // Centred flat text starts at 100 + (100 - 40) / 2 = 130 and (80 - 10) / 2 = 35. Upward text
    // at the right and bottom starts at 200 - 10 = 190 and 80, and text turned by 270 degrees
    // starts at its upper end, one text height in: 100 + 10 = 110.
    for (const TCase& c : {
             // Upward text left and top: at the left edge, as far below the top as it is wide.
             TCase{90, ui::taLeftJustify, vtaTop, 100, 40},
             // Upside down left and top: as far right as it is wide, one text height down.
             TCase{180, ui::taLeftJustify, vtaTop, 140, 10},
             TCase{90, ui::taRightJustify, vtaBottom, 190, 80},
             TCase{0, ui::taCenter, vtaCenter, 130, 35},
             TCase{270, ui::taLeftJustify, vtaTop, 110, 0},
         }) {
        SCOPED_TRACE(c.Angle);
        const ui::TPoint screen =
            ZOzeVuzuroVize::RotatedTextStart({100, 0, 200, 80}, 40, 10, c.VA, c.HA, c.Angle, false);
        EXPECT_EQ(screen.X, c.X);
        EXPECT_EQ(screen.Y, c.YDown);
        // The page box has its bottom at -80, below its top in a system where y grows upward, and
        // the last argument selects that direction.
        const ui::TPoint page =
            ZOzeVuzuroVize::RotatedTextStart({100, 0, 200, -80}, 40, 10, c.VA, c.HA, c.Angle, true);
        EXPECT_EQ(page.X, c.X);
        EXPECT_EQ(page.Y, -c.YDown);
    }
}

// A vertical scroll bar of the cell's height with the given values, painted alone.
QImage ScrollBarStrip(int height, int page, int max, int position) {
    // A real scroll bar serves as the reference picture, so the test compares the cell's bar pixel
    // by pixel and need not know how a bar looks.
    ui::TScrollBar bar(nullptr);
    bar.SetKind(ui::sbVertical);
    bar.SetBounds(0, 0, bar.Width(), height);
    bar.SetPageSize(page);
    bar.SetParams(position, 0, max);
    ui::TRecordingCanvas canvas(bar.Width(), height);
    bar.Bar().Paint(canvas);
    return canvas.Image().copy(0, 0, bar.Width(), height);
}

// Gives the first row with a dark pixel left of column x1, or -1 if there is none. The limit lets
// a caller leave out the scroll bar, whose own dark pixels would otherwise be taken for text.
int TopInk(const QImage& img, int x1) {
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < x1; ++x)
            if (qGray(img.pixel(x, y)) < 100) return y;
    return -1;
}

TEST(CellGraphicPaint, ACellScrollBarTakesTheRightEdgeAndScrollsTheText) {
    TPaintHost h;
    ZOzeVuzuroVize& g = *h.G;
    g.SetRowHeights(1, 60);
    g.SetCellEx(1, 1, QStringLiteral("WWWWWWWWWWWWWWWWWWWWWWWWWW"));
    const QImage plain = h.Cell(1, 1);
    g.AddScrollBar(1, 1, false);
    // The page and position do not matter here; the strip is painted just to learn the bar's
    // width.
    const int barWidth = ScrollBarStrip(40, 0, 100, 0).width();
    const ui::TRect cell = g.CellRect(1, 1);
    const int inner = cell.Bottom - cell.Top - 2;  // the rectangle inside the grid lines
    // The bar ends one pixel before the cell's right edge, at the grid line. In a cell 120 wide a
    // bar of 17 would start at 120 - 1 - 17 = 102.
    const int stripLeft = cell.Right - cell.Left - 1 - barWidth;
    // The later text checks mean something only if the text is long enough to reach the bar's
    // place, so this is made sure of first.
    ASSERT_GE(TopInk(plain.copy(stripLeft, 0, barWidth, plain.height()), barWidth), 0)
        << "without the bar the text runs where the bar goes";
    struct TCase {
        int Page, Range, Position;
        int Max, Shown;  // the bar's maximum and position as drawn
    };
    // The first case has to be one with position 0, because it records the text's unscrolled top
    // that the others are measured against.
    const TCase cases[] = {
        {0, 100, 0, 100, 0},   // as added: no page, range 100
        {20, 100, 3, 100, 3},  // a page shorter than the range: the thumb moves down
        {60, 40, 25, 0, 0},    // the page holds the whole range: no thumb, no scrolling
    };
    int topAtZero = -1;
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.Page) + "/" + std::to_string(c.Range));
        g.SetScrollProp(1, 1, {c.Page, c.Range});
        g.SetScrollPosition(1, 1, c.Position);
        const QImage img = h.Cell(1, 1);
        // When the page holds the whole range the expected bar has page, maximum and position 0,
        // although the cell was given 60, 40 and 25.
        const QImage want = ScrollBarStrip(inner, c.Max == 0 ? 0 : c.Page, c.Max, c.Shown);
        ASSERT_EQ(want.width(), barWidth);
        EXPECT_EQ(img.copy(stripLeft, 1, barWidth, inner), want) << "the bar at the cell's right edge";
        // The text gives the bar its room (it is not drawn over it) and moves up by the position.
        const int top = TopInk(img, stripLeft);
        // The first unscrolled case stores the top row and any later one must match it, so the
        // ignored position 25 may not move the text.
        if (c.Shown == 0) {
            if (topAtZero < 0) topAtZero = top;
            EXPECT_EQ(top, topAtZero);
        } else {
            // Position 3 lifts the text by three rows, but ink cannot appear above row 1, inside
            // the grid line: a top of 5 becomes 2, and a top of 3 stops at 1.
            EXPECT_EQ(top, std::max(1, topAtZero - c.Shown));
        }
    }
    // A top of -1 would mean that no text was found at all and the comparisons above matched
    // nothing with nothing.
    ASSERT_GT(topAtZero, 0);
}

TEST(CellGraphicPaint, ARotatedSortHeaderMarksItsTopRightCorner) {
    struct TCase {
        const char* Name;
        int Col;
        int SortColumn;
        bool Show, FixedCols;
        bool Drawn;
    };
    // A glyph needs sorting glyphs to be on and the cell to be in the sort column; in a fixed
    // column the FixedCols setting is needed as well. Each row that draws nothing breaks one of
    // these conditions.
    const TCase cases[] = {
        {"the sort column", 2, 2, true, false, true},
        {"another column", 2, 3, true, false, false},
        {"sort glyphs off", 2, 2, false, false, false},
        {"a fixed column", 0, 0, true, false, false},
        {"a fixed column the settings allow", 0, 0, true, true, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TPaintHost h;
        ZOzeVuzuroVize& g = *h.G;
        g.AddRotated(c.Col, 0, 90, QStringLiteral("Name"));
        g.SortSettings().SetShow(c.Show);
        g.SortSettings().Column = c.SortColumn;
        g.SortSettings().FixedCols = c.FixedCols;
        g.SortSettings().Direction = sdAscending;
        // The surface is as large as the grid and the origin is not moved, so the logged
        // coordinates are those of CellRect.
        ui::TRecordingCanvas canvas(400, 200);
        QStringList log;
        canvas.SetLog(&log);
        const ui::TRect cell = g.CellRect(c.Col, 0);
        g.DrawGridCell(canvas, c.Col, 0, cell.Inflate(-1, -1), ui::gdFixed);
        // The ascending outline starts at (X − 4, Y + 4) and turns at (X, Y − 4); the header's
        // graphic rectangle starts one pixel below the cell's top.
        const int x = cell.Right - 10, y = cell.Top + 1 + 8;
        // An exact count of 1 also catches a glyph drawn twice, once by the rotated text and once
        // by the ordinary header drawing.
        EXPECT_EQ(log.count(QStringLiteral("MoveTo %1,%2").arg(x - 4).arg(y + 4)), c.Drawn ? 1 : 0)
            << log.join(u'\n').toStdString();
        EXPECT_EQ(log.contains(QStringLiteral("LineTo %1,%2").arg(x).arg(y - 4)), c.Drawn);
    }
}

// The themed control style draws check boxes, radio buttons and (with ProgressXP) progress bars
// through the theme painter's "button" and "progress" classes, in the states the cell asks for;
// without themed drawing the classic frame controls stand in.
TEST(ThemedCellControls, DrawThroughTheThemePainterAndFallBackWithoutThemes) {
    struct TCase {
        const char* Name;
        bool Themes;
        bool Checked, Grayed, Enabled;
        // The logged call as text: the theme class, the part, the state and the rectangle. An
        // empty string stands for no themed call. The box is 15 pixels square and starts at the
        // corner (10, 4) of the given rectangle.
        QString Expected;
    };
    const TCase cases[] = {
        {"checked", true, true, false, true, QStringLiteral("DrawThemeBackground button 3 5 10,4,25,19")},
        {"unchecked, disabled", true, false, false, false,
         QStringLiteral("DrawThemeBackground button 3 4 10,4,25,19")},
        {"grayed, disabled", true, false, true, false,
         QStringLiteral("DrawThemeBackground button 3 12 10,4,25,19")},
        {"grayed", true, false, true, true, QStringLiteral("DrawThemeBackground button 3 9 10,4,25,19")},
        {"no themes", false, true, false, true, QString()},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The scope must be set up before the facts are changed. It ends with each case, so the
        // last case's ThemesActive = false does not reach the themed radio and progress checks
        // after the loop.
        ui::TPlatformFactsScope facts;
        ui::PlatformFacts().ThemesActive = c.Themes;
        TPaintHost h;
        ui::TRecordingCanvas canvas(120, 24);
        QStringList log;
        canvas.SetLog(&log);
        h.G->DrawCellCheckBox(canvas, {10, 4, 40, 24}, c.Checked, ui::cbUnchecked, false, csTheme, c.Grayed,
                              c.Enabled);
        if (c.Expected.isEmpty()) {
            EXPECT_TRUE(log.filter(QStringLiteral("DrawThemeBackground")).isEmpty())
                << log.join(u'\n').toStdString();
            // The missing themed call alone would also hold if nothing were drawn, so the classic
            // call is asked for too.
            EXPECT_FALSE(log.filter(QStringLiteral("DrawFrameControl")).isEmpty())
                << log.join(u'\n').toStdString();
        } else {
            // Comparing the whole filtered list allows one themed call and no second one.
            EXPECT_EQ(log.filter(QStringLiteral("DrawThemeBackground")), QStringList{c.Expected});
        }
    }

    // Radio buttons: 16-pixel themed parts, the second of three checked.
    {
        TPaintHost h;
        ui::TRecordingCanvas canvas(120, 24);
        QStringList log;
        canvas.SetLog(&log);
        h.G->DrawCellRadioGroup(canvas, {0, 0, 120, 24}, false, 1.0, csTheme, 1, 1, false, nullptr, false,
                                true, 1, 3);
        // The parts stand side by side at 2, 18 and 34, each 16 wide, and are centred in the row:
        // (24 - 16) / 2 = 4. The middle one alone has another state, as it is the checked one.
        EXPECT_EQ(log.filter(QStringLiteral("DrawThemeBackground")),
                  (QStringList{QStringLiteral("DrawThemeBackground button 2 1 2,4,18,20"),
                               QStringLiteral("DrawThemeBackground button 2 5 18,4,34,20"),
                               QStringLiteral("DrawThemeBackground button 2 1 34,4,50,20")}));
    }

    // A themed progress bar: the bar inside the margins and the chunk over 40 % of it, 2 pixels in.
    {
        TPaintHost h;
        // The host starts in the classic style, so both this and ProgressXP have to be set for a
        // themed bar.
        h.G->ControlLook().SetControlStyle(csTheme);
        h.G->ControlLook().SetProgressXP(true);
        h.G->AddProgress(1, 1, ui::clBlue, ui::clWhite);
        h.G->SetCells(1, 1, QStringLiteral("40"));
        ui::TRecordingCanvas canvas(120, 24);
        QStringList log;
        canvas.SetLog(&log);
        TCellDrawContext ctx;
        ctx.Grid = h.G;
        ctx.Canvas = &canvas;
        ctx.ACol = ctx.RCol = ctx.ARow = 1;
        ctx.Graphic = h.G->GetCellGraphicMetrics(1, 1, ctx.GraphicW, ctx.GraphicH, ctx.TextBeside,
                                                 ctx.GraphicHAlign, ctx.GraphicVAlign);
        // The drawing below dereferences the graphic, so the test must stop here if the cell has
        // none.
        ASSERT_NE(ctx.Graphic, nullptr);
        // At a width of 104 the bar between the margins is exactly 100 wide, from 2 to 102, so
        // percent and pixels agree: the chunk ends at 2 + 40 = 42.
        ui::TRect r{0, 0, 104, 24};
        h.G->DrawCellContent(ctx, r, *ctx.Graphic, vtaTop);
        EXPECT_EQ(log.filter(QStringLiteral("DrawThemeBackground")),
                  (QStringList{QStringLiteral("DrawThemeBackground progress 1 1 2,2,102,22"),
                               QStringLiteral("DrawThemeBackground progress 3 1 4,4,42,20")}))
            << log.join(u'\n').toStdString();
    }
}

}  // namespace
}  // namespace grid
