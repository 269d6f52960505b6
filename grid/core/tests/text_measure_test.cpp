// Measuring cell texts (plain, multi-line, wrapped, HTML, rich text, zoomed) and drawing a rich-text
// cell; the background picture in cells and in the client area outside them.
#include <gtest/gtest.h>

#include "grid/core/html_hint.h"
#include "grid/core/string_grid.h"
#include "grid/core/tests/test_grid.h"
#include "grid/support/draw_gradient.h"
#include "grid/support/html_render.h"
#include "platform/ui/printing.h"

namespace grid {
namespace {

// Real column 1 is hidden: displayed column d is real column d, or d + 1 from 1 on.
class THiddenGrid : public ZOzeVuzuroVize {
public:
    explicit THiddenGrid(ui::TComponent* owner) : ZOzeVuzuroVize(owner) {}
    int RealColIndex(int col) const override { return col < 1 ? col : col + 1; }
    int DisplColIndex(int col) const override { return col <= 1 ? col : col - 1; }
};

struct MeasureFixture : ::testing::Test {
    MeasureFixture() : Host(400, 200) {
        G().SetColCount(4);
        G().SetRowCount(4);
        G().SetColWidths(1, 60);
        G().SetColWidths(2, 200);
        G().SetDefaultRowHeight(20);
    }
    THiddenGrid& G() { return *Host.G; }
    int LineHeight() {
        ui::TMeasuringCanvas c;
        c.Font.Assign(G().Font());
        return c.TextHeight(QStringLiteral("gh"));
    }
    TGridOnForm<THiddenGrid> Host;
};

// The grid's rich edit reports its selection changes as OnRichEditSelectionChange, with the grid.
TEST_F(MeasureFixture, TheRichEditsSelectionChangeFiresTheGridsEvent) {
    std::vector<ui::TControl*> senders;
    G().OnRichEditSelectionChange = [&](ui::TControl* sender) { senders.push_back(sender); };
    TZvRichEdit* rich = G().GetRichEdit();
    rich->SetText(QStringLiteral("one two"));
    senders.clear();
    rich->SetSel(1, 3);
    ASSERT_FALSE(senders.empty());
    for (ui::TControl* s : senders) EXPECT_EQ(s, &G());
}

// A descendant answers its own used cells: UsedCells asks the virtual GetUsedCells.
TEST(UsedCells, ADescendantAnswersItsOwn) {
    class TBoxedGrid : public ZOzeVuzuroVize {
    public:
        using ZOzeVuzuroVize::ZOzeVuzuroVize;
        ui::TRect GetUsedCells() override { return {1, 1, 2, 2}; }
    } g(nullptr);
    g.SetCellEx(4, 4, QStringLiteral("x"));
    EXPECT_EQ(g.UsedCells(), (ui::TRect{1, 1, 2, 2}));
}

TEST_F(MeasureFixture, EmptyCellsMeasureNothingInBothModes) {
    EXPECT_EQ(G().GetCellTextSize(2, 2, false, false), (ui::TSize{0, 0}));
    EXPECT_EQ(G().GetCellTextSize(2, 2, true, false), (ui::TSize{0, 0}));
}

TEST_F(MeasureFixture, LinesCountOnlyWithMultilineCells) {
    G().SetCellEx(3, 1, QStringLiteral("one\r\ntwo\r\nthree"));
    G().Multilinecells = true;
    EXPECT_EQ(G().GetCellTextSize(3, 1, false, false).cy, 3 * LineHeight());
    G().Multilinecells = false;
    EXPECT_EQ(G().GetCellTextSize(3, 1, false, false).cy, LineHeight());
}

TEST_F(MeasureFixture, HTMLMeasuresTwoPixelsMoreThanTheRenderer) {
    const QString html = QStringLiteral("<b>bold</b> text");
    G().SetCellEx(3, 1, html);
    ui::TMeasuringCanvas c;
    c.Font.Assign(G().Font());
    THTMLRenderParams p;
    p.Rect = {0, 0, 65535, 65535};
    p.CheckHeight = true;
    RenderHTMLText(c, html, p);
    EXPECT_EQ(G().GetCellTextSize(3, 1, false, false), (ui::TSize{p.XSize + 2, p.YSize + 2}));
}

TEST_F(MeasureFixture, ZoomedSizesFollowTheZoomedFontAndNeverGoBelowOnePoint) {
    G().SetCellEx(3, 1, QStringLiteral("zoomed text"));
    G().Font().SetSize(8);
    const ui::TSize plain = G().GetCellTextSize(3, 1, false, false);
    G().ZoomFactor = 6;
    EXPECT_GT(G().GetCellTextSize(3, 1, false, false).cx, plain.cx);
    G().ZoomFactor = -20;
    const ui::TSize tiny = G().GetCellTextSize(3, 1, false, false);
    EXPECT_GT(tiny.cx, 0);
    EXPECT_LT(tiny.cx, plain.cx);
}

TEST_F(MeasureFixture, TheRealColumnGivesTheTextTheDisplayedColumnTheWidth) {
    // Real column 2 shows as displayed column 1 (60 wide); displayed column 2 is 200 wide.
    const QString words = QStringLiteral("several words that wrap in a narrow column");
    G().SetCellEx(2, 1, words);
    const ui::TSize wrapped = G().GetCellTextSize(2, 1, true, false);
    EXPECT_LE(wrapped.cx, 60);
    EXPECT_GT(wrapped.cy, LineHeight());
}

TEST_F(MeasureFixture, RichTextCellsMeasureAndDraw) {
    const QString rtf =
        QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 rich \\b bold\\b0\\par}");
    G().SetCellEx(3, 1, rtf);
    const ui::TSize s = G().GetCellTextSize(3, 1, false, false);
    EXPECT_GT(s.cx, 0);
    EXPECT_GT(s.cy, 4);
    ui::TRecordingCanvas canvas(120, 40);
    canvas.Brush.SetColor(ui::clWhite);
    canvas.FillRect({0, 0, 120, 40});
    const QImage blank = canvas.Image().copy();
    G().DrawRichCell(3, 1, {0, 0, 120, 40}, canvas);
    EXPECT_NE(canvas.Image(), blank);
    EXPECT_FALSE(G().GetRichEdit()->FormatCacheHeld());
}

// One loader reads rich-text cells for the in-place editor, the balloon, the measure and the
// painter: a cell holding "€" and "中" as characters reads as the same cell written with RTF's
// Unicode words, never as question marks.
TEST_F(MeasureFixture, RichTextKeepsEveryCharacterWhereverItIsRead) {
    const QString head = QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 ");
    const QString literal = head + QStringLiteral("Preis 5 \u20AC und \u4E2D}");
    const QString escaped = head + QStringLiteral("Preis 5 \\u8364? und \\u20013?}");
    const QString lost = head + QStringLiteral("Preis 5 ? und ?}");
    const QString shown = QStringLiteral("Preis 5 \u20AC und \u4E2D");
    G().SetCellEx(3, 1, literal);
    TZvRichEdit& rich = *G().GetInplaceRichEdit();
    G().CellToRich(3, 1, rich);
    EXPECT_EQ(rich.Text(), shown);
    QString title, text;
    TBalloonIcon icon = biInfo;
    G().BalloonTip(3, 1, title, text, icon);
    EXPECT_EQ(text, shown);
    // What the grid saves of the cell (exports, distinct values, OnSaveCell) keeps them too.
    const bool rtf = G().SaveWithRTF;
    G().SaveWithRTF = false;
    EXPECT_EQ(G().SaveCell(3, 1).trimmed(), shown);
    G().SaveWithRTF = rtf;
    // A character beyond the 16-bit range arrives whole; plain text in a rich edit too.
    G().SetCellEx(3, 1, head + QStringLiteral("G \U0001D11E}"));
    G().CellToRich(3, 1, rich);
    EXPECT_EQ(rich.Text(), QStringLiteral("G \U0001D11E"));
    G().SetCellEx(3, 1, QStringLiteral("5 \u20AC, \u00E9"));
    G().CellToRich(3, 1, rich);
    EXPECT_EQ(rich.Text(), QStringLiteral("5 \u20AC, \u00E9"));

    auto measureAndDraw = [&](const QString& cell) {
        G().SetCellEx(3, 1, cell);
        const ui::TSize size = G().GetCellTextSize(3, 1, false, false);
        ui::TRecordingCanvas canvas(200, 40);
        canvas.Brush.SetColor(ui::clWhite);
        canvas.FillRect({0, 0, 200, 40});
        G().DrawRichCell(3, 1, {0, 0, 200, 40}, canvas);
        return std::pair{size, canvas.Image().copy()};
    };
    const auto asWritten = measureAndDraw(literal), asWords = measureAndDraw(escaped),
               asQuestions = measureAndDraw(lost);
    EXPECT_EQ(asWritten.first, asWords.first);
    EXPECT_TRUE(asWritten.second == asWords.second);
    EXPECT_FALSE(asWritten.second == asQuestions.second);
}

// A wide text offset in rows of 26 pixels leaves the rich edit less than a line of height: the
// cell shows its text all the same, as a plain cell does.
TEST(RichTextCells, ShowWithAWideOffsetInLowRows) {
    TGridOnForm<ZOzeVuzuroVize> host(400, 200);
    ZOzeVuzuroVize& g = *host.G;
    g.SetColCount(4);
    g.SetRowCount(4);
    g.SetColWidths(2, 200);
    g.SetDefaultRowHeight(26);
    g.SetXYOffset({8, 2});
    g.Font().SetColor(ui::clBlack);
    g.SetCells(2, 1, QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 HHHH\\par}"));
    g.SetCells(2, 2, QStringLiteral("HHHH"));
    g.SetSelection({-1, -1, -1, -1});
    g.Repaint();
    const auto ink = [&](int row) {
        const ui::TRect r = g.CellRect(2, row);
        int n = 0;
        for (int y = r.Top + 1; y < r.Bottom - 1; ++y)
            for (int x = r.Left + 1; x < r.Right - 1; ++x) n += qGray(ui::ToQColor(host.At(x, y)).rgb()) < 80;
        return n;
    };
    ASSERT_GT(ink(2), 10) << "the plain cell";
    EXPECT_GT(ink(1), 10) << "the rich cell";
}

// With disjunct row and column selection both on, a rich-text cell in a selected column is drawn
// selected though its row is not, and one in a selected row though its column is not.
TEST_F(MeasureFixture, RichTextCellsFollowTheRowAndTheColumnSelectionEach) {
    const QString rtf = QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 HHHH\\par}");
    G().SetCellEx(3, 1, rtf);
    G().SetCellEx(2, 2, rtf);
    G().SetSelectionTextColor(ui::clRed);
    G().MouseActions().SetDisjunctRowSelect(true);
    G().MouseActions().SetDisjunctColSelect(true);
    auto drawnRed = [&](int col, int row) {
        ui::TRecordingCanvas canvas(200, 40);
        canvas.Brush.SetColor(ui::clWhite);
        canvas.FillRect({0, 0, 200, 40});
        G().DrawRichCell(col, row, {0, 0, 200, 40}, canvas);
        const QImage img = canvas.Image();
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (qRed(img.pixel(x, y)) > 150 && qGreen(img.pixel(x, y)) < 80) return true;
        return false;
    };
    EXPECT_FALSE(drawnRed(3, 1));
    G().SetColSelect(G().DisplColIndex(3), true);
    EXPECT_TRUE(drawnRed(3, 1)) << "its column is selected";
    EXPECT_FALSE(drawnRed(2, 2));
    G().SetRowSelect(2, true);
    EXPECT_TRUE(drawnRed(2, 2)) << "its row is selected";
}

// A page canvas at the printer's 600 dpi in the metric mapping: the cell's rectangle in 0.1 mm is
// laid out in twips from that resolution, as large on paper as on the screen, and a selected
// cell keeps its own colours there.
TEST_F(MeasureFixture, RichTextCellOnAPrinterCanvasFollowsItsResolution) {
    const QString rtf = QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 HHHH\\par}");
    G().SetCellEx(3, 1, rtf);
    G().SetSelectionTextColor(ui::clRed);
    G().SetSelection({0, 0, 3, 3});
    auto inkBox = [](const QImage& img, bool* red) {
        QRect box;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QRgb p = img.pixel(x, y);
                if (qGray(p) >= 160) continue;
                box |= QRect(x, y, 1, 1);
                if (qRed(p) > 150 && qGreen(p) < 80) *red = true;
            }
        return box;
    };
    // On the screen: selected, so red.
    ui::TRecordingCanvas screen(200, 60);
    screen.Brush.SetColor(ui::clWhite);
    screen.FillRect({0, 0, 200, 60});
    G().DrawRichCell(3, 1, {10, 10, 190, 50}, screen);
    bool screenRed = false;
    const QRect onScreen = inkBox(screen.Image(), &screenRed);
    ASSERT_FALSE(onScreen.isEmpty());
    EXPECT_TRUE(screenRed);

    QImage page(1250, 500, QImage::Format_RGB32);
    page.setDotsPerMeterX(std::lround(600 / 0.0254));
    page.setDotsPerMeterY(std::lround(600 / 0.0254));
    page.fill(Qt::white);
    bool pageRed = false;
    {
        ui::TPainterCanvas canvas(&page);
        canvas.SetMapMode(ui::MM_LOMETRIC);
        // 10 mm from the left and 5 mm down, 40 mm wide and 10 mm high.
        G().DrawRichCell(3, 1, {100, -50, 500, -150}, canvas);
        EXPECT_EQ(canvas.MapMode(), ui::MM_LOMETRIC) << "the mapping comes back";
    }
    const QRect onPage = inkBox(page, &pageRed);
    ASSERT_FALSE(onPage.isEmpty());
    EXPECT_FALSE(pageRed) << "no selection colouring on paper";
    // 10 mm = 236 device pixels; the text starts there (plus the text offset) and is 6.25 times
    // its screen size.
    EXPECT_GE(onPage.left(), 236);
    EXPECT_GE(onPage.top(), 118);
    EXPECT_NEAR(onPage.width(), onScreen.width() * 6.25, 2 * 6.25);
    EXPECT_NEAR(onPage.height(), onScreen.height() * 6.25, 2 * 6.25);
}

}  // namespace
}  // namespace grid

namespace grid {
namespace {

// A 7 × 5 picture whose pixel (x, y) has its own colour.
void LoadStripes(ui::TBitmap& b) {
    QImage img(7, 5, QImage::Format_RGB32);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) img.setPixel(x, y, qRgb(x * 30, y * 40, 200));
    b.LoadFromImage(img);
}

TEST(BackgroundPicture, TilingContinuesAcrossCellsOfDifferentWidths) {
    TGridOnForm<ZOzeVuzuroVize> host(300, 100);
    ZOzeVuzuroVize& g = *host.G;
    g.SetColCount(4);
    g.SetFixedCols(0);
    g.SetFixedRows(0);
    g.SetColWidths(0, 23);
    g.SetColWidths(1, 31);
    g.BackGround().SetCells(bcAll);
    LoadStripes(g.BackGround().Bitmap());
    ui::TRecordingCanvas canvas(200, 60);
    const ui::TRect a = g.CellRect(0, 0), b = g.CellRect(1, 0);
    g.DrawBackgroundTiled(canvas, 0, 0, a);
    g.DrawBackgroundTiled(canvas, 1, 0, b);
    // Every pixel shows the picture's column (x − first x) mod 7, as if one picture were tiled
    // from the first cell's start.
    const int x0 = a.Left - 1, y0 = a.Top - 1;
    for (int x = a.Left; x < b.Right; ++x) {
        const QRgb want = qRgb(((x - x0) % 7) * 30, ((4 - y0) % 5) * 40, 200);
        EXPECT_EQ(canvas.Image().pixel(x, 4), want) << "x " << x;
    }
}

TEST(BackgroundPicture, APictureWithoutWidthTilesNothingAndAFixedPictureOnlyItsPlace) {
    TGridOnForm<ZOzeVuzuroVize> host(300, 100);
    ZOzeVuzuroVize& g = *host.G;
    ui::TRecordingCanvas canvas(200, 60);
    QStringList log;
    canvas.SetLog(&log);
    g.BackGround().SetBitmap(ui::TBitmap(0, 5));
    g.DrawBackgroundTiled(canvas, 1, 1, {0, 0, 50, 20});
    g.DrawBackgroundAreaTiled(canvas, {0, 0, 50, 20});
    EXPECT_TRUE(log.isEmpty());
    LoadStripes(g.BackGround().Bitmap());
    g.BackGround().SetLeft(100);
    g.BackGround().SetTop(10);
    g.DrawBackgroundFixed(canvas, {0, 0, 50, 20});  // left of the picture
    EXPECT_TRUE(log.isEmpty());
    g.DrawBackgroundFixed(canvas, {95, 0, 150, 20});
    ASSERT_EQ(log.size(), 1);
    EXPECT_EQ(log[0], QStringLiteral("CopyRect 100,10,107,15 0,0,7,5"));
}

// A grid of 3 columns of 50 and 2 rows of 20 on a 300 × 100 client (inside its 2-pixel border):
// the empty area lies right of x = 150 and below y = 40.
struct AreaFixture : ::testing::Test {
    AreaFixture() : Host(304, 104) {
        G().SetColCount(3);
        G().SetRowCount(2);
        G().SetDefaultColWidth(50);
        G().SetDefaultRowHeight(20);
        Canvas.Brush.SetColor(ui::clWhite);
        Canvas.FillRect({0, 0, 300, 100});
        Blank = Canvas.Image();
    }
    ZOzeVuzuroVize& G() { return *Host.G; }
    QRgb At(int x, int y) const { return Canvas.Image().pixel(x, y); }
    TGridOnForm<ZOzeVuzuroVize> Host;
    ui::TRecordingCanvas Canvas{300, 100};
    QImage Blank;
};

TEST_F(AreaFixture, TheGradientFillsOnlyTheAreaOutsideTheCells) {
    ASSERT_EQ(G().ClientWidth(), 300);
    ASSERT_EQ(G().ClientHeight(), 100);
    ASSERT_EQ(G().CellRect(2, 1), (ui::TRect{100, 20, 150, 40}));
    G().BackGround().SetDisplay(bdGradientHorz);
    G().BackGround().SetColor(0x0000FF);
    G().BackGround().SetColorTo(0xFF0000);
    G().PaintBackgroundArea(Canvas);
    // The gradient runs over the whole client; only the area right of the last column's line and
    // below the last row's line shows it.
    ui::TRecordingCanvas whole(300, 100);
    DrawGradient(whole, 0x0000FF, 0xFF0000, 128, {0, 0, 300, 100}, true);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 300; ++x) {
            const bool area = x > 150 || y > 40;
            ASSERT_EQ(At(x, y), area ? whole.Image().pixel(x, y) : qRgb(255, 255, 255)) << x << "," << y;
        }
    EXPECT_EQ(At(0, 41), qRgb(255, 0, 0));
    // Nothing beyond the area's clip is kept: the canvas clip is the whole surface again.
    EXPECT_EQ(Canvas.ClipRect(), (ui::TRect{0, 0, 300, 100}));
}

// The search footer covers the bottom 32 pixels: a vertical gradient runs over the room above it,
// reaching its end colour 32 pixels higher than without it.
TEST_F(AreaFixture, TheSearchFooterTakesItsRoomOffTheGradient) {
    G().BackGround().SetDisplay(bdGradientVert);
    G().BackGround().SetColor(0x0000FF);
    G().BackGround().SetColorTo(0xFF0000);
    G().SearchFooter().SetVisible(true);
    ASSERT_EQ(G().SearchFooterHeight(), 32);
    G().PaintBackgroundArea(Canvas);
    ui::TRecordingCanvas above(300, 100);
    DrawGradient(above, 0x0000FF, 0xFF0000, 128, {0, 0, 300, 68}, false);
    for (int y = 41; y < 68; ++y) ASSERT_EQ(At(200, y), above.Image().pixel(200, y)) << y;
    ui::TRecordingCanvas whole(300, 100);
    DrawGradient(whole, 0x0000FF, 0xFF0000, 128, {0, 0, 300, 100}, false);
    EXPECT_NE(At(200, 60), whole.Image().pixel(200, 60));
}

TEST_F(AreaFixture, NothingWithoutColorToOrWhileNeitherAllRowsNorAllColumnsShow) {
    G().BackGround().SetDisplay(bdGradientVert);
    G().BackGround().SetColor(0x0000FF);
    G().BackGround().SetColorTo(ui::clNone);
    G().PaintBackgroundArea(Canvas);
    EXPECT_EQ(Canvas.Image(), Blank);

    G().BackGround().SetColorTo(0xFF0000);
    G().SetRowCount(50);
    G().SetColCount(50);
    G().PaintBackgroundArea(Canvas);
    EXPECT_EQ(Canvas.Image(), Blank);
    // All columns show again: the area right of them is painted, none below the rows.
    G().SetColCount(3);
    G().PaintBackgroundArea(Canvas);
    EXPECT_NE(At(200, 50), qRgb(255, 255, 255));
    EXPECT_EQ(At(100, 99), qRgb(255, 255, 255));
}

TEST_F(AreaFixture, PicturesTileFromTheirStartAndAFixedPictureShowsOnlyOutsideTheCells) {
    LoadStripes(G().BackGround().Bitmap());
    auto picture = [](int x, int y) { return qRgb((x % 7) * 30, (y % 5) * 40, 200); };
    struct TCase {
        const char* Name;
        TBackGroundCells Cells;
        int X0, Y0;  // the top left of the first tile
    };
    const TCase cases[] = {
        {"all cells: from the client's top left", bcAll, -1, -1},
        // The first normal cell (1, 1) starts at (50, 20); XYOffset (2, 2) moves it.
        {"normal cells: from the first normal cell moved by XYOffset", bcNormal, 51, 21},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Canvas.Brush.SetColor(ui::clWhite);
        Canvas.FillRect({0, 0, 300, 100});
        G().BackGround().SetCells(c.Cells);
        G().PaintBackgroundArea(Canvas);
        for (const ui::TPoint p : {ui::TPoint{151, 0}, ui::TPoint{200, 33}, ui::TPoint{299, 99},
                                   ui::TPoint{60, 41}, ui::TPoint{0, 99}}) {
            if (p.X < c.X0 || p.Y < c.Y0) continue;
            EXPECT_EQ(At(p.X, p.Y), picture(p.X - c.X0, p.Y - c.Y0)) << p.X << "," << p.Y;
        }
        EXPECT_EQ(At(120, 10), qRgb(255, 255, 255));
    }
    // Fixed cells only: the area is left alone.
    Canvas.Brush.SetColor(ui::clWhite);
    Canvas.FillRect({0, 0, 300, 100});
    G().BackGround().SetCells(bcFixed);
    G().PaintBackgroundArea(Canvas);
    EXPECT_EQ(Canvas.Image(), Blank);

    // A fixed picture over the last column's edge shows only right of it.
    G().BackGround().SetDisplay(bdFixed);
    G().BackGround().SetLeft(146);
    G().BackGround().SetTop(3);
    G().PaintBackgroundArea(Canvas);
    EXPECT_EQ(At(150, 4), qRgb(255, 255, 255));
    EXPECT_EQ(At(151, 4), picture(151 - 146, 4 - 3));
    EXPECT_EQ(At(152, 7), picture(152 - 146, 7 - 3));
    EXPECT_EQ(At(153, 4), qRgb(255, 255, 255));  // right of the 7-pixel picture
}

}  // namespace
}  // namespace grid
