// Measuring cell texts (plain, multi-line, wrapped, HTML, rich text, zoomed) and drawing a rich-text
// cell.
#include <gtest/gtest.h>

#include "grid/core/html_hint.h"
#include "grid/core/string_grid.h"
#include "grid/core/tests/test_grid.h"
#include "grid/support/html_render.h"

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

}  // namespace
}  // namespace grid
