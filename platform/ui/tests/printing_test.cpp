// The canvas on a device with its own resolution and the printer: the metric mapping (0.1 mm,
// y up) converted by the canvas, upright text, vector PDF output read back with poppler.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cmath>

#include "platform/ui/printing.h"

namespace ui {
namespace {

// Waits up to 20 seconds and returns only standard output. A tool that cannot start gives an empty
// string, which then shows up as a failed contains check in the caller.
QString RunTool(const QString& tool, const QStringList& args) {
    QProcess p;
    p.start(tool, args);
    p.waitForFinished(20000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Both tools are needed: pdfinfo for page count, size and title, pdftotext for the words.
// findExecutable answers an empty path for a program it cannot find.
bool HavePoppler() {
    return !QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty() &&
           !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty();
}

TEST(PainterCanvas, MetricMappingConvertsCoordinatesWithYUp) {
    QImage image(200, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    TPainterCanvas canvas(&image);
    canvas.SetMapMode(MM_LOMETRIC);
    // The numbers below rest on this resolution: device pixels = units * 96 / 254.
    EXPECT_EQ(canvas.PixelsPerInch(), 96);
    // One inch is 254 units; a point one inch below the top is y = -254.
    EXPECT_EQ(canvas.LPtoDP({254, -254}), (TPoint{96, 96}));
    EXPECT_EQ(canvas.DPtoLP({96, 96}), (TPoint{254, -254}));
    // The origin is given in device pixels, so logical (0, 0) lands on it. It goes back to the
    // corner afterwards because the clip and fill checks count from there.
    canvas.SetOrigin({10, 20});
    EXPECT_EQ(canvas.LPtoDP({0, 0}), (TPoint{10, 20}));
    canvas.SetOrigin({0, 0});
    const TRect clip = canvas.ClipRect();
    EXPECT_EQ(clip.Top, 0);
    // 200 pixels * 254 / 96 = 529.17, so the bottom is -529.
    EXPECT_EQ(clip.Bottom, -std::lround(200 * 254.0 / 96)) << "the page bottom is a negative y";

    canvas.Brush.SetColor(clBlack);
    // 254 by 127 units are 96 by 48 pixels, so columns 0 to 95 and rows 0 to 47 turn black. The
    // checks take the last pixel inside and leave one pixel of slack outside.
    canvas.FillRect({0, 0, 254, -127});
    canvas.Painter()->end();
    EXPECT_EQ(image.pixel(95, 47), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(97, 47), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(95, 49), qRgb(255, 255, 255));
}

TEST(PainterCanvas, ScreenMappingKeepsScreenSizesOnAnyDevice) {
    // 96 units an inch, y down: a 600 dpi device draws 6.25 device pixels a unit.
    QImage image(700, 700, QImage::Format_RGB32);
    // QImage stores whole dots per metre: 600 / 0.0254 rounds to 23622, which the canvas has to
    // turn back into exactly 600.
    image.setDotsPerMeterX(std::lround(600 / 0.0254));
    image.setDotsPerMeterY(std::lround(600 / 0.0254));
    image.fill(Qt::white);
    TPainterCanvas canvas(&image);
    ASSERT_EQ(canvas.PixelsPerInch(), 600);
    canvas.SetMapMode(MM_SCREEN);
    EXPECT_EQ(canvas.LPtoDP({96, 48}), (TPoint{600, 300}));
    EXPECT_EQ(canvas.DPtoLP({600, 300}), (TPoint{96, 48}));
    // A font of 12 pixels is 12 screen pixels high: 75 device pixels.
    canvas.Font.SetHeight(-12);
    canvas.Font.SetName(QStringLiteral("Arial"));
    // The reference size comes from a measuring canvas with the same font. Both extents are in
    // 96-per-inch units, so they compare directly, with a small allowance for rounding in the font
    // metrics.
    const TSize screen = [] {
        TMeasuringCanvas m;
        m.Font.SetHeight(-12);
        m.Font.SetName(QStringLiteral("Arial"));
        return m.TextExtent(QStringLiteral("Wheat"));
    }();
    const TSize here = canvas.TextExtent(QStringLiteral("Wheat"));
    EXPECT_NEAR(here.cx, screen.cx, 2);
    EXPECT_NEAR(here.cy, screen.cy, 1);
    canvas.Brush.SetColor(clBlack);
    // At 6.25 device pixels a unit the square runs from 62.5 to 125. Pixels 63 and 124 are surely
    // inside, 61 and 126 surely outside; the half-covered edge at 62 is not tested.
    canvas.FillRect({10, 10, 20, 20});
    canvas.Painter()->end();
    EXPECT_EQ(image.pixel(63, 63), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(124, 124), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(126, 126), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(61, 61), qRgb(255, 255, 255));
}

TEST(PainterCanvas, FontHeightsAndTextFollowTheMapping) {
    QImage image(400, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    TPainterCanvas canvas(&image);
    canvas.SetMapMode(MM_LOMETRIC);
    canvas.Font.SetName(QStringLiteral("Arial"));
    canvas.Font.SetHeight(-50);  // 5 mm
    const TSize ext = canvas.TextExtent(QStringLiteral("Wheat"));
    // The same text measured in pixels at 96 dpi with a 5 mm (18.9 px) font, back in 0.1 mm.
    QFont f = canvas.Font.ToQFont();
    // setPixelSize takes whole pixels, so 18.9 becomes 19. The tolerance of 6 units below, about
    // 2.3 pixels, absorbs that difference.
    f.setPixelSize(19);
    QFontMetricsF fm(f, &image);
    EXPECT_NEAR(ext.cx, fm.horizontalAdvance(QStringLiteral("Wheat")) * 254 / 96, 6);
    // The extent's height is that of a whole line, which is more than the 50 units of the font
    // height.
    EXPECT_GT(ext.cy, 50);
    // Text stays upright: its ink lies below the start point (y down on the device) and reads
    // left to right; a mirrored transform would put it above.
    canvas.Brush.SetStyle(bsClear);
    canvas.Font.SetColor(clBlack);
    // 100 units are 37.8 pixels, hence the 37 in the checks below. The 25 pixels added to it leave
    // room for one line of a 19 pixel font.
    canvas.TextOut(100, -100, QStringLiteral("Wheat"));
    canvas.Painter()->end();
    int top = image.height(), bottom = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    EXPECT_GE(top, 37);
    EXPECT_LE(bottom, 37 + 25);
}

// The device is a plain image, so the test can look at every pixel afterwards, yet the canvas
// still refuses what would need reading its surface back: Pixel answers clNone and the flood fill
// leaves no red.
TEST(PainterCanvas, RasterOnlyCallsDoNothingOnAVectorCanvas) {
    QImage image(50, 50, QImage::Format_RGB32);
    image.fill(Qt::white);
    TPainterCanvas canvas(&image);
    canvas.DrawFocusRect({0, 0, 50, 50});
    canvas.Brush.SetColor(clRed);
    canvas.FloodFill(5, 5, clWhite, fsSurface);
    // A pmNop pen must leave no trace either, so the line across the middle stays white.
    canvas.Pen.SetMode(pmNop);
    canvas.MoveTo(0, 25);
    canvas.LineTo(50, 25);
    EXPECT_EQ(canvas.Pixel(5, 5), clNone);
    canvas.Painter()->end();
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 50; ++x) ASSERT_EQ(image.pixel(x, y), qRgb(255, 255, 255));
}

// Sends the printer's output to a PDF in a temporary directory of its own for each test, so no
// real printer is needed and no test sees another's file.
class PrinterTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString file;
    void SetUp() override {
        file = dir.filePath(QStringLiteral("out.pdf"));
        SetPrinterFactory(PdfPrinterFactory(file));
    }
    // The factory outlives the test, so it is taken out here; otherwise later users of the printer
    // would be pointed at a directory that is gone.
    void TearDown() override { SetPrinterFactory(nullptr); }
};

TEST_F(PrinterTest, PagesOrientationAndVectorText) {
    TPrinter& p = Printer();
    EXPECT_FALSE(p.Printing());
    EXPECT_EQ(p.PixelsPerInchX(), 600);
    // The printable area: A4 less its 1 cm margins.
    EXPECT_NEAR(p.PageWidth(), 190 / 25.4 * 600, 4);
    // 297 mm less 20 mm is 277 mm, or about 6543 pixels at 600 dpi; the width above is 190 mm,
    // about 4488.
    EXPECT_NEAR(p.PageHeight(), 277 / 25.4 * 600, 10);
    p.SetOrientation(pkLandscape);
    EXPECT_EQ(p.Orientation(), pkLandscape);
    EXPECT_GT(p.PageWidth(), p.PageHeight());
    p.SetTitle(QStringLiteral("Paddocks"));
    p.BeginDoc();
    EXPECT_TRUE(p.Printing());
    TPainterCanvas& c = p.Canvas();
    c.SetMapMode(MM_LOMETRIC);
    c.Font.SetHeight(-42);
    c.Brush.SetStyle(bsClear);
    c.TextOut(100, -100, QStringLiteral("Ryegrass"));
    p.NewPage();
    // The mapping is set again on the new page, so that (100, -100) means 1 cm right and 1 cm down
    // here too.
    p.Canvas().SetMapMode(MM_LOMETRIC);
    p.Canvas().TextOut(100, -100, QStringLiteral("Clover"));
    EXPECT_EQ(p.PageNumber(), 2);
    // The document has to be ended before the tools read it, as a PDF is complete only once its
    // writer has finished.
    p.EndDoc();
    EXPECT_FALSE(p.Printing());
    ASSERT_TRUE(QFile::exists(file));
    // The skip comes after the checks that need no tool, so those still count on a machine without
    // poppler.
    if (!HavePoppler()) GTEST_SKIP() << "poppler-utils are not installed";
    const QString info = RunTool(QStringLiteral("pdfinfo"), {file});
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+2")))) << info.toStdString();
    // Landscape A4 in points: 297 / 25.4 * 72 = 842 and 210 / 25.4 * 72 = 595, rounded.
    EXPECT_TRUE(info.contains(QStringLiteral("842 x 595"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("Paddocks"))) << info.toStdString();
    // The "-" makes pdftotext write to standard output, where RunTool reads it. Finding the words
    // shows they were stored as text and not as a picture.
    const QString text = RunTool(QStringLiteral("pdftotext"), {file, QStringLiteral("-")});
    EXPECT_TRUE(text.contains(QStringLiteral("Ryegrass")));
    EXPECT_TRUE(text.contains(QStringLiteral("Clover")));
}

TEST_F(PrinterTest, AbortDropsThePartialJob) {
    TPrinter& p = Printer();
    p.BeginDoc();
    p.Canvas().TextOut(10, 10, QStringLiteral("half"));
    // Abort ends the job as EndDoc does, but Aborted stays true afterwards and no output file
    // remains.
    p.Abort();
    EXPECT_FALSE(p.Printing());
    EXPECT_TRUE(p.Aborted());
    EXPECT_FALSE(QFile::exists(file));
}

}  // namespace
}  // namespace ui
