#include "grid/support/cell_drawing.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <climits>
#include <utility>
#include <vector>

#include "qstring_print.h"

namespace grid {
namespace {

using namespace ui;

// A white surface with a recording canvas: pixels are read back as TColor and each drawing call
// is logged ("TextRect 0,0,50,20 12,3 50%").
struct Surface {
    explicit Surface(int w = 40, int h = 30) : Canvas(w, h) { Canvas.Brush.SetColor(clWhite); }
    TColor At(int x, int y) const { return FromQRgb(Canvas.Image().pixel(x, y)); }
    int Width() const { return Canvas.Image().width(); }
    int Height() const { return Canvas.Image().height(); }
    // Bounding box of the pixels that are not `background` (empty when none).
    TRect Box(TColor background = clWhite) const {
        TRect r{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
        bool any = false;
        for (int y = 0; y < Height(); ++y)
            for (int x = 0; x < Width(); ++x)
                if (At(x, y) != background) {
                    any = true;
                    r = {std::min(r.Left, x), std::min(r.Top, y), std::max(r.Right, x + 1),
                         std::max(r.Bottom, y + 1)};
                }
        return any ? r : TRect{};
    }
    int Count(TColor c) const {
        int n = 0;
        for (int y = 0; y < Height(); ++y)
            for (int x = 0; x < Width(); ++x) n += At(x, y) == c;
        return n;
    }
    // The calls logged whose text starts with `prefix`.
    QStringList Calls(const QString& prefix) const {
        QStringList out;
        for (const QString& c : Canvas.Calls())
            if (c.startsWith(prefix)) out << c;
        return out;
    }
    TRecordingCanvas Canvas;
};

TColor Grey(int v) {
    return RGB(v, v, v);
}

// ---- fills ------------------------------------------------------------------------------------

TEST(FillGradientRect, BlackToWhiteOverTenPixelsTakesNineBands) {
    Surface s(10, 3);
    FillGradientRect(s.Canvas, clBlack, clWhite, 128, Rect(0, 0, 10, 3), true);
    const int expected[10] = {0, 28, 57, 85, 113, 142, 170, 198, 227, 255};
    for (int x = 0; x < 10; ++x)
        for (int y = 0; y < 3; ++y) {
            SCOPED_TRACE(testing::Message() << x << "," << y);
            EXPECT_EQ(s.At(x, y), Grey(expected[x]));
        }
    EXPECT_EQ(s.Calls(QStringLiteral("FillRect")).size(), 10);  // bands + 1 strips
}

TEST(FillGradientRect, BandsDirectionOrderAndMissingColours) {
    struct Case {
        const char* name;
        TColor from, to;
        int bands;
        TRect r;
        bool horizontal;
        std::vector<TColor> column;  // the colours along the gradient, pixel by pixel
    };
    const Case cases[] = {
        // One band: two strips; the second covers only the last pixel.
        {"one band", clBlack, clWhite, 1, Rect(0, 0, 4, 2), true, {Grey(0), Grey(0), Grey(0), Grey(255)}},
        // Bands below 1 count as 1.
        {"no bands", clBlack, clWhite, -3, Rect(0, 0, 4, 2), true, {Grey(0), Grey(0), Grey(0), Grey(255)}},
        // Vertical, and top and bottom given the wrong way round.
        {"vertical",
         clBlack,
         clWhite,
         128,
         Rect(0, 4, 2, 0),
         false,
         {Grey(0), Grey(85), Grey(170), Grey(255)}},
        // A system colour is resolved before mixing (clWindow is white).
        {"system", clBlack, clWindow, 3, Rect(0, 0, 4, 2), true, {Grey(0), Grey(85), Grey(170), Grey(255)}},
        // One colour missing: the other fills solid.
        {"no to", clRed, clNone, 8, Rect(0, 0, 4, 2), true, {clRed, clRed, clRed, clRed}},
        {"no from", clNone, clBlue, 8, Rect(0, 0, 4, 2), true, {clBlue, clBlue, clBlue, clBlue}},
        {"neither", clNone, clNone, 8, Rect(0, 0, 4, 2), true, {clWhite, clWhite, clWhite, clWhite}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Surface s(4, 4);
        FillGradientRect(s.Canvas, c.from, c.to, c.bands, c.r, c.horizontal);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(c.horizontal ? s.At(i, 1) : s.At(1, i), c.column[i]) << i;
    }
    // An empty rectangle draws nothing.
    Surface e(4, 4);
    FillGradientRect(e.Canvas, clBlack, clBlack, 8, Rect(0, 2, 4, 2), true);
    EXPECT_EQ(e.Box(), TRect{});
}

TEST(PaintMirrorGradient, SolidGradientMirrorAndBorders) {
    // Solid: the rectangle and one row below it.
    Surface solid(10, 10);
    PaintMirrorGradient(solid.Canvas, Rect(1, 1, 6, 5), clRed, clNone, clNone, clNone, true, clNone, false,
                        true);
    EXPECT_EQ(solid.Box(), Rect(1, 1, 6, 6));
    EXPECT_EQ(solid.Count(clRed), 25);

    // Top to bottom with a mirror: black → white on the upper half, blue → white on the lower.
    Surface mirror(4, 20);
    PaintMirrorGradient(mirror.Canvas, Rect(0, 0, 4, 20), clBlack, clWhite, clBlue, clWhite, true, clNone,
                        false, true);
    EXPECT_EQ(mirror.At(2, 0), clBlack);
    EXPECT_EQ(mirror.At(2, 9), clWhite);
    EXPECT_EQ(mirror.At(2, 10), clBlue);
    EXPECT_EQ(mirror.At(2, 19), clWhite);
    EXPECT_EQ(mirror.At(0, 5), mirror.At(3, 5));  // rows are one colour

    // Left to right without a mirror.
    Surface across(20, 4);
    PaintMirrorGradient(across.Canvas, Rect(0, 0, 20, 4), clBlack, clWhite, clNone, clNone, false, clNone,
                        false, true);
    EXPECT_EQ(across.At(0, 2), clBlack);
    EXPECT_EQ(across.At(19, 2), clWhite);
    EXPECT_EQ(across.At(5, 0), across.At(5, 3));

    // Borders without a fill: a frame, or the two sides only.
    Surface frame(10, 10);
    PaintMirrorGradient(frame.Canvas, Rect(1, 1, 9, 9), clRed, clNone, clNone, clNone, true, clNavy, false,
                        false);
    EXPECT_EQ(frame.Count(clNavy), 28);
    EXPECT_EQ(frame.Count(clRed), 0);
    Surface sides(10, 10);
    PaintMirrorGradient(sides.Canvas, Rect(1, 1, 9, 9), clRed, clNone, clNone, clNone, true, clNavy, true,
                        false);
    EXPECT_EQ(sides.Count(clNavy), 16);
    EXPECT_EQ(sides.At(1, 1), clNavy);
    EXPECT_EQ(sides.At(8, 8), clNavy);
    EXPECT_EQ(sides.At(4, 1), clWhite);
}

TEST(InterpolateColor, MixesPerChannelAndNeverDividesByAnEmptyRange) {
    struct Case {
        TColor from, to;
        int start, end, position;
        TColor want;
    };
    const Case cases[] = {
        // The channel's step per unit first: 255 / 100 × 50 lies just below 127.5.
        {clBlack, clWhite, 0, 100, 50, Grey(127)},
        {clBlack, clWhite, 0, 4, 1, Grey(64)},  // 63.75
        {clBlack, clWhite, 0, 100, 0, clBlack},
        {clBlack, clWhite, 0, 100, 100, clWhite},
        {RGB(200, 0, 100), RGB(0, 200, 100), 0, 4, 1, RGB(150, 50, 100)},
        {clBlack, clWindow, 0, 10, 10, clWhite},  // system colours resolved
        {clRed, clNone, 0, 10, 5, clRed},         // no second colour
        {clRed, clBlue, 7, 7, 3, clRed},          // empty range: the first colour
        {clBlack, clWhite, 0, 10, 30, clWhite},   // beyond the range: kept in the channel
        {clWhite, clBlack, 0, 10, -30, clWhite},
    };
    for (const Case& c : cases)
        EXPECT_EQ(InterpolateColor(c.from, c.to, c.start, c.end, c.position), c.want)
            << std::hex << c.from << " " << c.to << std::dec << " " << c.position;
}

TEST(SmallMarks, FillRectWithColorAndDownTriangle) {
    Surface s(20, 20);
    FillRectWithColor(s.Canvas, Rect(1, 1, 4, 3), clGreen);
    EXPECT_EQ(s.Box(), Rect(1, 1, 4, 3));
    EXPECT_EQ(s.Canvas.Brush.Color(), clGreen);

    Surface t(20, 20);
    DrawDownTriangleMark(t.Canvas, 10, 5, clRed);
    EXPECT_EQ(t.Box(), Rect(7, 5, 14, 9));
    EXPECT_EQ(t.At(7, 5), clRed);
    EXPECT_EQ(t.At(13, 5), clRed);
    EXPECT_EQ(t.At(10, 7), clRed);
    EXPECT_EQ(t.At(7, 7), clWhite);  // it narrows downwards
}

// ---- progress bar -------------------------------------------------------------------------------

class ProgressBar : public ::testing::Test {
protected:
    // The bar (2,2)-(102,22) on a 104 x 24 surface: the frames lie just outside it.
    void Draw(double value, const QString& format, double minimum = 0, double maximum = 100,
              bool print = false, const rtl::FormatSettings& fs = rtl::FormatSettings::Invariant()) {
        s.Canvas.Brush.SetColor(clSilver);
        DrawCellProgressBar(s.Canvas, Rect(2, 2, 102, 22), clRed, clWhite, clBlue, clYellow, value, 0, 0,
                            minimum, maximum, format, clBlack, print, fs);
    }
    // The width of the red part along the bar's top row (no text there).
    int Filled() const {
        int n = 0;
        for (int x = 2; x < 102; ++x) n += s.At(x, 2) == clRed;
        return n;
    }
    QString Text() const {
        const QStringList calls = s.Calls(QStringLiteral("TextRect"));
        return calls.isEmpty() ? QString() : calls.first().section(QLatin1Char(' '), 3);
    }
    Surface s{104, 24};
};

TEST_F(ProgressBar, WithoutAFormatTheValueIsThePercentage) {
    Draw(50, QString());
    EXPECT_EQ(Text(), QStringLiteral("50%"));
    EXPECT_EQ(Filled(), 50);
    for (int x = 2; x < 102; ++x) EXPECT_EQ(s.At(x, 2), x < 52 ? clRed : clBlue) << x;
    // The text is centred and drawn twice, clipped to each part, each time in that part's colour.
    const QStringList calls = s.Calls(QStringLiteral("TextRect"));
    ASSERT_EQ(calls.size(), 2);
    const int tx = 2 + (100 - s.Canvas.TextWidth(QStringLiteral("50%"))) / 2;
    const int ty = 2 + (20 - s.Canvas.TextHeight(QStringLiteral("50%"))) / 2;
    EXPECT_EQ(calls[0], QStringLiteral("TextRect 2,2,52,22 %1,%2 50%").arg(tx).arg(ty));
    EXPECT_EQ(calls[1], QStringLiteral("TextRect 52,2,102,22 %1,%2 50%").arg(tx).arg(ty));
    // Glyph pixels: white text on the red part (green rises), yellow on the blue (red rises).
    bool white = false, yellow = false;
    for (int y = 2; y < 22; ++y)
        for (int x = 2; x < 102; ++x) {
            white |= x < 52 && GetGValue(s.At(x, y)) > 128;
            yellow |= x >= 52 && GetRValue(s.At(x, y)) > 128;
        }
    EXPECT_TRUE(white);
    EXPECT_TRUE(yellow);
    // The border frame one pixel out, the entry brush colour one further.
    EXPECT_EQ(s.At(1, 10), clBlack);
    EXPECT_EQ(s.At(102, 1), clBlack);
    EXPECT_EQ(s.At(0, 10), clSilver);
    EXPECT_EQ(s.At(103, 23), clSilver);

    s.Canvas.ClearCalls();
    Draw(150, QString());
    EXPECT_EQ(Text(), QStringLiteral("150%"));
    EXPECT_EQ(Filled(), 100);
}

TEST_F(ProgressBar, AnIntegerFormatRoundsAndTheRangeGivesThePercentage) {
    Draw(7.6, QStringLiteral("%d items"), 0, 10);
    EXPECT_EQ(Text(), QStringLiteral("8 items"));
    EXPECT_EQ(Filled(), 76);
}

TEST_F(ProgressBar, FormatsRangesAndPrintOffsets) {
    struct Case {
        double value;
        QString format;
        double minimum, maximum;
        QString text;
        int filled;
    };
    const Case cases[] = {
        {7.3, QStringLiteral("%.1f done"), 0, 10, QStringLiteral("7,3 done"), 73},  // "d" of "done": floating
        {7.25, QStringLiteral("%d"), 0, 10, QStringLiteral("7"), 72},               // 72.5: halves to even
        {3, QStringLiteral("%3d"), 0, 4, QStringLiteral("  3"), 75},
        {3, QStringLiteral("%.2u"), 2, 6, QStringLiteral("03"), 25},
        {-5, QStringLiteral("%d"), 0, 10, QStringLiteral("-5"), 0},
        // An empty range: empty below it, full at or above it.
        {4, QStringLiteral("%d"), 5, 5, QStringLiteral("4"), 0},
        {5, QStringLiteral("%d"), 5, 5, QStringLiteral("5"), 100},
        {9, QStringLiteral("%d"), 5, 5, QStringLiteral("9"), 100},
        // Formats that do not take one number show the text without a format.
        {7.6, QStringLiteral("%s"), 0, 10, QStringLiteral("8%"), 76},
        {7.6, QStringLiteral("%d %d"), 0, 10, QStringLiteral("8%"), 76},
        {7.6, QStringLiteral("%q"), 0, 10, QStringLiteral("8%"), 76},
    };
    rtl::FormatSettings comma = rtl::FormatSettings::Invariant();
    comma.DecimalSeparator = u',';
    for (const Case& c : cases) {
        SCOPED_TRACE((c.format + QStringLiteral(" ") + QString::number(c.value)).toStdString());
        s.Canvas.ClearCalls();
        EXPECT_NO_THROW(Draw(c.value, c.format, c.minimum, c.maximum, false, comma));
        EXPECT_EQ(Text(), c.text);
        EXPECT_EQ(Filled(), c.filled);
    }
    // Printing: the text height counts upwards.
    s.Canvas.ClearCalls();
    Draw(50, QString(), 0, 100, true);
    const int th = s.Canvas.TextHeight(QStringLiteral("50%"));
    const int tx = 2 + (100 - s.Canvas.TextWidth(QStringLiteral("50%"))) / 2;
    EXPECT_EQ(s.Calls(QStringLiteral("TextRect")).first(),
              QStringLiteral("TextRect 2,2,52,22 %1,%2 50%").arg(tx).arg(2 + (20 + th) / 2));
}

TEST_F(ProgressBar, MarginsShrinkTheBarAndAMissingBorderLeavesItsRing) {
    s.Canvas.Brush.SetColor(clSilver);
    DrawCellProgressBar(s.Canvas, Rect(2, 2, 102, 22), clRed, clWhite, clBlue, clYellow, 50, 10, 4, 0, 100,
                        QString(), clNone, false, rtl::FormatSettings::Invariant());
    EXPECT_EQ(s.At(12, 6), clRed);
    EXPECT_EQ(s.At(51, 6), clRed);
    EXPECT_EQ(s.At(52, 6), clBlue);
    EXPECT_EQ(s.At(91, 6), clBlue);
    EXPECT_EQ(s.At(11, 6), clWhite);  // no border colour: that ring stays
    EXPECT_EQ(s.At(10, 6), clSilver);
    EXPECT_EQ(s.At(92, 6), clWhite);
}

// ---- level progress bar -----------------------------------------------------------------------

class LevelBar : public ::testing::Test {
protected:
    LevelBar() {
        set.Level0Color = clLime;
        set.Level1Color = clYellow;
        set.Level2Color = clFuchsia;
        set.Level3Color = clRed;
        set.Level0ColorTo = set.Level1ColorTo = set.Level2ColorTo = set.Level3ColorTo = clNone;
        set.Level1Perc = 70;
        set.Level2Perc = 90;
        set.ShowBorder = true;
        set.BorderColor = clBlack;
        set.ShowPercentage = false;
        set.ShowGradient = false;
        set.CompletionSmooth = true;
        set.BackgroundColor = clWhite;
    }
    // The colours along the middle row (or, vertical, the middle column from the bottom), inside
    // the outline: index 0 is the first pixel after it.
    std::vector<TColor> Along(const Surface& s) const {
        std::vector<TColor> out;
        if (set.Vertical)
            for (int y = s.Height() - 2; y >= 1; --y) out.push_back(s.At(s.Width() / 2, y));
        else
            for (int x = 1; x < s.Width() - 1; ++x) out.push_back(s.At(x, s.Height() / 2));
        return out;
    }
    // Pixels of colour c along the bar, as (first, count) runs.
    std::vector<std::pair<int, int>> RunsOf(const Surface& s, TColor c) const {
        std::vector<std::pair<int, int>> runs;
        const std::vector<TColor> a = Along(s);
        for (int i = 0; i < static_cast<int>(a.size()); ++i)
            if (a[i] == c) {
                if (!runs.empty() && runs.back().first + runs.back().second == i)
                    ++runs.back().second;
                else
                    runs.push_back({i, 1});
            }
        return runs;
    }
    TLevelProgressSettings set;
};

using Runs = std::vector<std::pair<int, int>>;

TEST_F(LevelBar, StackedSegmentsFollowTheLevels) {
    set.Stacked = true;
    // 102 wide: 100 usable pixels, one per percent.
    Surface s(102, 12);
    DrawLevelProgressBar(s.Canvas, Rect(0, 0, 102, 12), 95, set);
    EXPECT_EQ(RunsOf(s, clLime), (Runs{{0, 70}}));
    EXPECT_EQ(RunsOf(s, clYellow), (Runs{{70, 20}}));
    EXPECT_EQ(RunsOf(s, clRed), (Runs{{90, 5}}));  // the last segment takes level 3's colours
    EXPECT_EQ(s.At(0, 6), clBlack);
    EXPECT_EQ(s.At(50, 0), clBlack);
    EXPECT_EQ(s.At(50, 1), clLime);  // inset one pixel

    // Complete: the last segment takes exactly what is left; with an odd usable size rounding
    // would otherwise leave a gap or run over.
    Surface full(105, 12);
    DrawLevelProgressBar(full.Canvas, Rect(0, 0, 105, 12), 100, set);
    const int l0 = (70 * 103 + 50) / 100, l1 = 20 * 103 / 100 + 1;  // 72.1 → 72, 20.6 → 21
    EXPECT_EQ(RunsOf(full, clLime), (Runs{{0, l0}}));
    EXPECT_EQ(RunsOf(full, clYellow), (Runs{{l0, l1}}));
    EXPECT_EQ(RunsOf(full, clRed), (Runs{{l0 + l1, 103 - l0 - l1}}));
}

TEST_F(LevelBar, OneColourByLevelSmoothOrInBlocks) {
    struct Case {
        int p;
        TColor colour;
    };
    for (const Case& c : {Case{50, clLime}, Case{70, clYellow}, Case{89, clYellow}, Case{90, clFuchsia},
                          Case{99, clFuchsia}, Case{100, clRed}}) {
        SCOPED_TRACE(c.p);
        Surface s(102, 12);
        DrawLevelProgressBar(s.Canvas, Rect(0, 0, 102, 12), c.p, set);
        EXPECT_EQ(RunsOf(s, c.colour), (Runs{{0, c.p}}));
    }
    set.CompletionSmooth = false;
    // 50 pixels: five blocks of 7 with gaps of 2 from inset 2, then 50 mod 9 = 5 gives one of 4.
    Surface blocks(102, 12);
    DrawLevelProgressBar(blocks.Canvas, Rect(0, 0, 102, 12), 50, set);
    EXPECT_EQ(RunsOf(blocks, clLime), (Runs{{1, 7}, {10, 7}, {19, 7}, {28, 7}, {37, 7}, {46, 4}}));
    EXPECT_EQ(blocks.At(5, 1), clWhite);  // blocks are inset 2 across the bar too
    EXPECT_EQ(blocks.At(5, 2), clLime);
    // Below 10 pixels one block of n − 1; at 1 pixel none.
    Surface small(102, 12);
    DrawLevelProgressBar(small.Canvas, Rect(0, 0, 102, 12), 5, set);
    EXPECT_EQ(RunsOf(small, clLime), (Runs{{1, 4}}));
    Surface one(102, 12);
    DrawLevelProgressBar(one.Canvas, Rect(0, 0, 102, 12), 1, set);
    EXPECT_TRUE(RunsOf(one, clLime).empty());
}

TEST_F(LevelBar, PercentagesOutsideZeroToHundredAreLimited) {
    for (auto [wild, tame] : {std::pair{150, 100}, {-20, 0}}) {
        SCOPED_TRACE(wild);
        for (bool stacked : {false, true}) {
            set.Stacked = stacked;
            Surface a(102, 12), b(102, 12);
            DrawLevelProgressBar(a.Canvas, Rect(0, 0, 102, 12), wild, set);
            DrawLevelProgressBar(b.Canvas, Rect(0, 0, 102, 12), tame, set);
            EXPECT_EQ(a.Canvas.Image(), b.Canvas.Image());
            EXPECT_EQ(a.Box(), Rect(0, 0, 102, 12));
        }
    }
}

TEST_F(LevelBar, VerticalGrowsFromTheBottomAndGradientsMirrorAcrossTheBar) {
    set.Vertical = true;
    Surface s(12, 102);
    DrawLevelProgressBar(s.Canvas, Rect(0, 0, 12, 102), 30, set);
    EXPECT_EQ(RunsOf(s, clLime), (Runs{{0, 30}}));
    EXPECT_EQ(s.At(6, 100), clLime);
    EXPECT_EQ(s.At(6, 50), clWhite);

    set.Vertical = false;
    set.ShowGradient = true;
    set.Level0Color = clBlack;
    set.Level0ColorTo = clWhite;
    set.Steps = 4;
    set.BackgroundColor = clBlue;
    Surface g(22, 12);
    DrawLevelProgressBar(g.Canvas, Rect(0, 0, 22, 12), 50, set);
    // Inside the outline rows 1..10: the "to" colour at both edges, the colour in the middle.
    EXPECT_EQ(g.At(5, 1), clWhite);
    EXPECT_EQ(g.At(5, 10), clWhite);
    EXPECT_EQ(g.At(5, 5), clBlack);
    EXPECT_EQ(g.At(5, 6), clBlack);
    EXPECT_EQ(g.At(15, 5), clBlue);
}

TEST_F(LevelBar, PercentageTextCentredAndTurnedOnVerticalBars) {
    set.ShowPercentage = true;
    TFont font;
    font.SetHeight(-9);
    set.Font = &font;
    set.FontColor = clNavy;
    Surface s(102, 20);
    DrawLevelProgressBar(s.Canvas, Rect(0, 0, 102, 20), 40, set);
    const QString t = QStringLiteral("40%");
    const int tw = s.Canvas.TextWidth(t), th = s.Canvas.TextHeight(t);
    EXPECT_EQ(s.Calls(QStringLiteral("TextOut")),
              QStringList{QStringLiteral("TextOut %1,%2 40%").arg((102 - tw) / 2).arg((20 - th) / 2)});
    EXPECT_EQ(s.Canvas.Font.Height(), -9);
    EXPECT_GT(s.Count(clNavy), 0);
    EXPECT_EQ(s.At(80, 10), clWhite);  // a clear brush: no box behind the text

    set.Vertical = true;
    Surface v(20, 102);
    DrawLevelProgressBar(v.Canvas, Rect(0, 0, 20, 102), 40, set);
    EXPECT_EQ(v.Calls(QStringLiteral("TextOut")),
              QStringList{QStringLiteral("TextOut %1,%2 40%").arg((20 - th) / 2).arg((102 + tw) / 2)});
    EXPECT_EQ(v.Canvas.Font.Orientation(), 0);
    // The turned text stands within its box of th × tw.
    const TRect box = Bounds((20 - th) / 2, (102 + tw) / 2 - tw, th, tw);
    for (int y = 0; y < 102; ++y)
        for (int x = 0; x < 20; ++x)
            if (v.At(x, y) == clNavy) {
                EXPECT_TRUE(box.Inflate(1, 1).Contains({x, y})) << x << "," << y;
            }
    EXPECT_GT(v.Count(clNavy), 0);
}

// ---- range, pie, shapes -------------------------------------------------------------------------

TEST(RangeIndicator, HalfFromTheMiddleClampedAndNothingForAnEmptyRange) {
    struct Case {
        int value, range;
        TRect bar;  // empty when none
        TColor colour;
        QString text;
    };
    // The rectangle (0,0,44,14) shrinks to (2,2,42,12): half = 20, the middle at x = 22.
    const Case cases[] = {
        {-20, 10, Rect(2, 2, 22, 12), clRed, QStringLiteral("-10")},
        {5, 10, Rect(22, 2, 32, 12), clGreen, QStringLiteral("5")},
        {10, 10, Rect(22, 2, 42, 12), clGreen, QStringLiteral("10")},
        {-3, 10, Rect(16, 2, 22, 12), clRed, QStringLiteral("-3")},
        {0, 10, TRect{}, clGreen, QStringLiteral("0")},
        {5, 0, TRect{}, clGreen, QStringLiteral("5")},
        {-5, -10, TRect{}, clRed, QStringLiteral("-5")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " of " << c.range);
        Surface s(44, 14);
        EXPECT_NO_THROW(
            PaintRangeIndicatorBar(s.Canvas, Rect(0, 0, 44, 14), c.value, c.range, false, clRed, clGreen));
        EXPECT_EQ(s.Box(), c.bar);
        if (!c.bar.IsEmpty()) {
            EXPECT_EQ(s.Count(c.colour), c.bar.Width() * c.bar.Height());
        }
        Surface t(44, 14);
        PaintRangeIndicatorBar(t.Canvas, Rect(0, 0, 44, 14), c.value, c.range, true, clRed, clGreen);
        const int x = 2 + (40 - t.Canvas.TextWidth(c.text)) / 2;
        EXPECT_EQ(t.Calls(QStringLiteral("TextOut")),
                  QStringList{QStringLiteral("TextOut %1,2 ").arg(x) + c.text});
    }
}

TEST(PercentPie, FillsTheSectorClockwiseFromTwelveAndStaysInItsRectangle) {
    const TColor grey = 0x808080;
    Surface half(30, 30);
    DrawPercentPie(half.Canvas, Rect(5, 5, 26, 26), clRed, 50, false);
    // Centre (15,15): the right half is red, the left half as it was.
    EXPECT_EQ(half.At(20, 15), clRed);
    EXPECT_EQ(half.At(20, 10), clRed);
    EXPECT_EQ(half.At(20, 20), clRed);
    EXPECT_EQ(half.At(10, 10), clWhite);
    EXPECT_EQ(half.At(10, 20), clWhite);
    EXPECT_EQ(half.At(15, 5), grey);   // outline at the top
    EXPECT_EQ(half.At(15, 10), grey);  // the radius to 12 o'clock
    EXPECT_EQ(half.At(2, 2), clWhite);

    Surface quarter(30, 30);
    DrawPercentPie(quarter.Canvas, Rect(5, 5, 26, 26), clRed, 25, false);
    EXPECT_EQ(quarter.At(19, 11), clRed);
    EXPECT_EQ(quarter.At(19, 19), clWhite);
    EXPECT_EQ(quarter.At(11, 11), clWhite);

    Surface none(30, 30);
    DrawPercentPie(none.Canvas, Rect(5, 5, 26, 26), clRed, 0, false);
    EXPECT_EQ(none.Count(clRed), 0);
    EXPECT_GT(none.Count(grey), 0);

    // With the flag the fill starts above the rectangle on this canvas: it must not flood the
    // surface around the pie.
    Surface flagged(30, 30);
    DrawPercentPie(flagged.Canvas, Rect(5, 5, 26, 26), clRed, 50, true);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x)
            if (!Rect(5, 5, 26, 26).Contains({x, y})) {
                EXPECT_EQ(flagged.At(x, y), clWhite) << x << "," << y;
            }
    EXPECT_EQ(flagged.Canvas.ClipRect(), Rect(0, 0, 30, 30));  // the clip is given back
}

TEST(CellShape, ShapesFillTheirBoxes) {
    struct Case {
        int shape;
        int w, h;
        TRect box;  // at (2,3)
    };
    const Case cases[] = {
        {csCircle, 20, 10, Rect(2, 3, 12, 13)},
        {csEllips, 20, 10, Rect(2, 3, 22, 13)},
        {csRectangle, 20, 10, Rect(3, 4, 21, 12)},
        {csSquare, 20, 10, Rect(3, 4, 11, 12)},
        {csRoundSquare, 10, 16, Rect(2, 3, 12, 13)},
        {csRoundRect, 16, 10, Rect(2, 3, 18, 13)},
        {csLineVert, 10, 10, Rect(7, 3, 8, 13)},
        {csLineHorz, 10, 10, Rect(2, 8, 12, 9)},
        {csTriangleDown, 10, 10, Rect(2, 3, 13, 14)},
        {csDiamond, 11, 11, Rect(2, 3, 13, 14)},
        {csArrowUp, 11, 11, Rect(2, 3, 13, 15)},
        {csStar, 20, 20, Rect(2, 3, 23, 22)},
        {csHalfStar, 20, 20, Rect(2, 3, 13, 22)},
        {19, 10, 10, TRect{}},
        {-1, 10, 10, TRect{}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shape);
        Surface s(30, 30);
        DrawCellShape(s.Canvas, 2, 3, c.w, c.h, c.shape, clRed, clBlue);
        const TRect box = s.Box();
        if (c.box.IsEmpty()) {
            EXPECT_EQ(box, TRect{});
            continue;
        }
        // Polygon edges may take their closing pixel; allow one pixel at the right and bottom.
        EXPECT_EQ(box.Left, c.box.Left);
        EXPECT_EQ(box.Top, c.box.Top);
        EXPECT_GE(box.Right, c.box.Right - 1);
        EXPECT_LE(box.Right, c.box.Right);
        EXPECT_GE(box.Bottom, c.box.Bottom - 1);
        EXPECT_LE(box.Bottom, c.box.Bottom);
        EXPECT_EQ(s.Canvas.Pen.Color(), clBlue);
        EXPECT_EQ(s.Canvas.Brush.Color(), clRed);
    }
    // The circle of 20 × 10 is round: as wide as high, with its middle filled.
    Surface circle(30, 30);
    DrawCellShape(circle.Canvas, 0, 0, 20, 10, csCircle, clRed, clBlue);
    EXPECT_EQ(circle.Box(), Rect(0, 0, 10, 10));
    EXPECT_EQ(circle.At(5, 5), clRed);
    EXPECT_EQ(circle.At(0, 0), clWhite);
}

TEST(CellShape, ArrowsAndTrianglesPointTheirWay) {
    // The tip row or column holds few pixels, the base many.
    auto count = [](const Surface& s, bool row, int i) {
        int n = 0;
        for (int j = 0; j < 30; ++j) n += (row ? s.At(j, i) : s.At(i, j)) != clWhite;
        return n;
    };
    struct Case {
        int shape;
        bool row;
        int tip, base;
    };
    const Case cases[] = {
        {csArrowUp, true, 0, 11},     {csArrowDown, true, 12, 1},  {csArrowLeft, false, 0, 11},
        {csArrowRight, false, 12, 1}, {csTriangleUp, true, 0, 11}, {csTriangleLeft, false, 0, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shape);
        Surface s(30, 30);
        DrawCellShape(s.Canvas, 0, 0, 12, 12, c.shape, clRed, clRed);
        EXPECT_LE(count(s, c.row, c.tip), 3);
        EXPECT_GE(count(s, c.row, c.base), 4);
    }
}

// ---- zigzag -------------------------------------------------------------------------------------

TEST(ZigzagErrorMark, UnderlinesTheCharactersInTheOwnersFont) {
    TWinControl owner(nullptr);
    owner.Font().SetHeight(-20);
    TMeasuringCanvas m;
    m.Font.Assign(owner.Font());
    const QString text = QStringLiteral("abc defg hij");
    auto left = [&](int i) { return m.TextWidth(text.left(i)); };

    Surface s(300, 60);
    s.Canvas.Font.SetHeight(-8);  // the canvas's own font is not the one measured
    DrawZigzagErrorMark(owner, s.Canvas, text, Rect(10, 5, 290, 40), 20, 4, 4);
    const TRect box = s.Box();
    const int start = 10 + left(4), stop = 10 + left(7);
    // Steps of 3 while x ≤ stop, then one more; the pen is 2 wide.
    int last = start;
    while (last <= stop) last += 3;
    last += 3;
    EXPECT_NEAR(box.Left, start, 1);
    EXPECT_NEAR(box.Right, last, 2);
    EXPECT_NEAR(box.Top, 5 + 20, 1);
    EXPECT_NEAR(box.Bottom, 5 + 20 + 3 + 1, 1);
    EXPECT_EQ(s.Count(clRed) + s.Count(clWhite), 300 * 60);
    EXPECT_EQ(s.Canvas.Pen.Width(), 1);

    // Past the end of the text: from the text's end plus 4.
    Surface e(300, 60);
    DrawZigzagErrorMark(owner, e.Canvas, text, Rect(10, 5, 290, 40), 20, 12, 3);
    EXPECT_NEAR(e.Box().Left, 10 + left(12) + 4, 1);
}

// ---- text helpers -------------------------------------------------------------------------------

TEST(TextHelpers, WideTextPosAndLooksLikeDate) {
    EXPECT_EQ(WideTextPos(QStringLiteral("€"), QStringLiteral("a€b")), 2);
    EXPECT_EQ(WideTextPos(QStringLiteral("x"), QStringLiteral("abc")), 0);
    EXPECT_EQ(WideTextPos(QString(), QStringLiteral("abc")), 0);

    rtl::FormatSettings dots = rtl::FormatSettings::Invariant();
    dots.DateSeparator = u'.';
    struct Case {
        const char* text;
        bool slash, dot;
    };
    const Case cases[] = {
        {"1/2/2020", true, false},   {"12/1/99", true, false}, {"/1/2", false, false},
        {"1//2", false, false},      {"1//2/", true, false},   {"1/2", false, false},
        {"24.12.2020", false, true}, {"", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LooksLikeDate(QString::fromUtf8(c.text), rtl::FormatSettings::Invariant()), c.slash)
            << c.text;
        EXPECT_EQ(LooksLikeDate(QString::fromUtf8(c.text), dots), c.dot) << c.text;
    }
}

TEST(TextHelpers, WrapURLInAnchor) {
    QString result = QStringLiteral("untouched");
    EXPECT_TRUE(WrapURLInAnchor(QStringLiteral("go abc:x/y?z"), QStringLiteral("ABC:"), result));
    EXPECT_EQ(result, QStringLiteral("go <a href=\"abc:x/y\">abc:x/y</a>?z"));
    EXPECT_TRUE(WrapURLInAnchor(QStringLiteral("a<b abc:q"), QStringLiteral("ABC:"), result));
    EXPECT_EQ(result, QStringLiteral("a&lt;b <a href=\"abc:q\">abc:q</a>"));
    EXPECT_TRUE(WrapURLInAnchor(QStringLiteral("see http://x.org/a_b{1}(2)@%20> now"),
                                QStringLiteral("HTTP://"), result));
    EXPECT_EQ(
        result,
        QStringLiteral("see <a href=\"http://x.org/a_b{1}(2)@%20\">http://x.org/a_b{1}(2)@%20</a>&gt; now"));
    result = QStringLiteral("untouched");
    EXPECT_FALSE(WrapURLInAnchor(QStringLiteral("no address"), QStringLiteral("HTTP://"), result));
    EXPECT_FALSE(WrapURLInAnchor(QStringLiteral("anything"), QString(), result));
    EXPECT_EQ(result, QStringLiteral("untouched"));
}

// ---- HTML clipboard -----------------------------------------------------------------------------

// The header's value for `name`, e.g. "StartHTML:".
long Offset(const QByteArray& cf, const char* name) {
    const qsizetype p = cf.indexOf(name);
    if (p < 0) return -1;
    return cf.mid(p + qstrlen(name), 8).toLong();
}

TEST(ClipboardHTML, OffsetsCountUtf8BytesAndSliceOutTheFragment) {
    for (const QString& fragment :
         {QString(), QStringLiteral("<b>é€</b>"), QStringLiteral("plain"), QStringLiteral("𝄞 and ü")}) {
        SCOPED_TRACE(fragment.toStdString());
        QString cf = fragment;
        BuildClipboardHTML(cf);
        const QByteArray bytes = cf.toUtf8();
        EXPECT_TRUE(bytes.startsWith("Version:1.0\r\nStartHTML:00000097\r\nEndHTML:"));
        const long startHtml = Offset(bytes, "StartHTML:"), endHtml = Offset(bytes, "EndHTML:");
        const long startFragment = Offset(bytes, "StartFragment:"),
                   endFragment = Offset(bytes, "EndFragment:");
        EXPECT_EQ(startHtml, 97);
        EXPECT_EQ(endHtml, bytes.size());
        EXPECT_EQ(bytes.mid(startFragment, endFragment - startFragment), fragment.toUtf8());
        EXPECT_TRUE(bytes.mid(startHtml).startsWith("<!DOCTYPE HTML PUBLIC"));
        EXPECT_TRUE(bytes.mid(startFragment - 20, 20) == "<!--StartFragment-->");
        EXPECT_TRUE(bytes.mid(endFragment).startsWith("<!--EndFragment-->"));
        EXPECT_TRUE(bytes.contains("charset=utf-8"));
    }
    // The fixed parts: for an empty fragment the fragment starts and ends right after the head.
    QString empty;
    BuildClipboardHTML(empty);
    const QByteArray e = empty.toUtf8();
    EXPECT_EQ(Offset(e, "StartFragment:"), Offset(e, "EndFragment:"));
    EXPECT_EQ(Offset(e, "EndHTML:") - Offset(e, "EndFragment:"), 32);
}

TEST(ClipboardHTML, AHtmlParserReadsTheDocumentAsUtf8) {
    if (QProcess::execute(QStringLiteral("/usr/bin/python3"),
                          {QStringLiteral("-c"), QStringLiteral("import html5lib")}) != 0)
        GTEST_SKIP() << "python3-html5lib is not installed";
    QString cf = QStringLiteral("<p>é€</p>");
    BuildClipboardHTML(cf);
    const QByteArray bytes = cf.toUtf8();
    const long startHtml = Offset(bytes, "StartHTML:"), endHtml = Offset(bytes, "EndHTML:");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile file(dir.filePath(QStringLiteral("doc.html")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes.mid(startHtml, endHtml - startHtml));
    file.close();
    // The parser is given bytes and must find the encoding in the document itself.
    const QString script = QStringLiteral(
        "import sys, html5lib\n"
        "doc = html5lib.parse(open(sys.argv[1], 'rb').read(), treebuilder='dom')\n"
        "def text(n):\n"
        "    return ''.join(c.data if c.nodeType == c.TEXT_NODE else text(c)\n"
        "                   for c in n.childNodes if c.nodeType in (c.TEXT_NODE, c.ELEMENT_NODE))\n"
        "sys.stdout.buffer.write(text(doc.getElementsByTagName('body')[0]).encode('utf-8'))\n");
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, file.fileName()});
    ASSERT_TRUE(python.waitForFinished(30000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    EXPECT_EQ(QString::fromUtf8(python.readAllStandardOutput()), QStringLiteral("é€"));
}

}  // namespace
}  // namespace grid
