// The focus frame's pieces (Gaussian kernel and blur, the blurred mask, the alpha mask) and the
// frame itself: shown around the edited cell, following moves and scrolling, hidden again. The
// frame's window shows no per-pixel alpha offscreen, so its pixels are read from its surface.
#include <gtest/gtest.h>

#include <QWidget>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <numeric>

#include "grid/core/focus_window.h"
#include "grid/core/string_grid.h"
#include "grid/core/tests/test_grid.h"
#include "platform/rtl/exceptions.h"
#include "platform/ui/application.h"
#include "platform/ui/forms.h"

namespace grid {
namespace {

std::uint32_t Word(const ui::TBitmap& b, int x, int y) {
    return reinterpret_cast<const std::uint32_t*>(b.ScanLine(y))[x];
}
int Red(const ui::TBitmap& b, int x, int y) {
    return static_cast<int>((Word(b, x, y) >> 16) & 0xFF);
}

// A black 24-bit bitmap with white pixels at the given places.
void BlackWithDots(ui::TBitmap& b, int width, int height, std::initializer_list<ui::TPoint> dots) {
    b.SetPixelFormat(ui::pf24bit);
    b.SetSize(width, height);
    b.Canvas().Brush.SetColor(ui::clBlack);
    b.Canvas().FillRect({0, 0, width, height});
    for (const ui::TPoint& p : dots) b.Canvas().SetPixel(p.X, p.Y, ui::clWhite);
}

// ---- kernel and clamps ---------------------------------------------------------------------------

TEST(GaussKernel, WiderRadiusKeepsMoreTapsAndTheKeptWeightsSumToOne) {
    struct Case {
        double radius;
        int size;
    };
    // Radius 1: offsets 3 and beyond weigh less than 1/510 together; radius 3: 9 and beyond.
    for (const Case c : {Case{1, 2}, Case{3, 8}, Case{0, 1}, Case{-2, 1}}) {
        TGaussKernel k;
        MakeGaussKernel(k, 255, 1, c.radius);
        EXPECT_EQ(k.Size, c.size) << c.radius;
        double sum = 0;
        for (int i = -k.Size; i <= k.Size; ++i) {
            sum += k.Weight(i);
            EXPECT_FLOAT_EQ(k.Weight(i), k.Weight(-i)) << c.radius;
            if (i > 0) {
                EXPECT_LE(k.Weight(i), k.Weight(i - 1)) << c.radius;
            }
        }
        EXPECT_NEAR(sum, 1.0, 1e-6) << c.radius;
    }
    // No radius: the kernel that changes nothing.
    TGaussKernel k;
    MakeGaussKernel(k, 255, 1, 0);
    EXPECT_EQ(k.Weight(0), 1.0f);
    EXPECT_EQ(k.Weight(1), 0.0f);
}

TEST(GaussKernel, ClampsHoldIndexesAndChannelsToTheirRange) {
    struct IndexCase {
        int x, expected;
    };
    for (const IndexCase c : {IndexCase{-3, 0}, {0, 0}, {5, 5}, {9, 9}, {12, 9}})
        EXPECT_EQ(ClampIndex(0, 9, c.x), c.expected) << c.x;
    struct ChannelCase {
        double x;
        int expected;
    };
    for (const ChannelCase c :
         {ChannelCase{255.0, 255}, {254.999, 254}, {300.5, 255}, {12.7, 12}, {0.0, 0}, {-0.5, 0}})
        EXPECT_EQ(ClampChannel(0, 255, c.x), c.expected) << c.x;
}

// ---- blur ----------------------------------------------------------------------------------------

TEST(GaussBlur, OnlyA24BitBitmapIsBlurred) {
    for (ui::TPixelFormat format : {ui::pfDevice, ui::pf32bit}) {
        ui::TBitmap b;
        b.SetPixelFormat(format);
        b.SetSize(5, 5);
        try {
            GaussBlurBitmap(b, 2);
            ADD_FAILURE() << "no error for format " << format;
        } catch (const rtl::Exception& e) {
            EXPECT_EQ(e.Message(), "Blur only works for 24-bit bitmaps");
        }
    }
}

TEST(GaussBlur, UniformAreasKeepTheirValue) {
    // A white bitmap stays 255 everywhere (a sum of exactly 255 is not cut to 254), black stays 0.
    for (ui::TColor colour : {ui::clWhite, ui::clBlack}) {
        ui::TBitmap b;
        BlackWithDots(b, 50, 45, {});
        b.Canvas().Brush.SetColor(colour);
        b.Canvas().FillRect({0, 0, 50, 45});
        for (double radius : {1.0, 3.0, 5.5}) {
            GaussBlurBitmap(b, radius);
            for (int y = 0; y < 45; ++y)
                for (int x = 0; x < 50; ++x)
                    ASSERT_EQ(Word(b, x, y), Word(b, 0, 0)) << radius << " at " << x << "," << y;
            EXPECT_EQ(b.Canvas().Pixel(25, 20), colour);
        }
    }
}

TEST(GaussBlur, A30By30BitmapIsBlurredWhole) {
    // Both stripes lie where a larger bitmap's rows and columns would be copies; here every row
    // and column is blurred, so each stripe spreads evenly to both sides along its whole length.
    ui::TBitmap b;
    BlackWithDots(b, 30, 30, {});
    b.Canvas().Brush.SetColor(ui::clWhite);
    b.Canvas().FillRect({22, 0, 23, 30});  // column 22
    b.Canvas().FillRect({0, 7, 30, 8});    // row 7
    GaussBlurBitmap(b, 1);
    for (int y = 0; y < 30; ++y) {
        if (std::abs(y - 7) <= 3) continue;
        EXPECT_GT(Red(b, 22, y), Red(b, 21, y)) << y;
        EXPECT_GT(Red(b, 21, y), 0) << y;
        EXPECT_EQ(Red(b, 21, y), Red(b, 23, y)) << y;
        EXPECT_EQ(Red(b, 25, y), 0) << y;  // beyond the two taps of radius 1
    }
    for (int x = 0; x < 30; ++x) {
        if (std::abs(x - 22) <= 3) continue;
        EXPECT_EQ(Red(b, x, 6), Red(b, x, 8)) << x;
        EXPECT_GT(Red(b, x, 6), 0) << x;
        EXPECT_EQ(Red(b, x, 10), 0) << x;
    }
}

TEST(GaussBlur, LargerBitmapsBlurTheirBorderBandsAndCopyRowAndColumn15Between) {
    // 60 x 60: rows and columns 0-20 and 40-59 are blurred, 21-39 copy row or column 15.
    struct Case {
        ui::TPoint dot;
        bool survives;
    };
    for (const Case c : {Case{{20, 20}, true},
                         {{40, 40}, true},
                         {{20, 40}, true},
                         {{21, 21}, false},
                         {{39, 39}, false},
                         {{20, 30}, false}}) {
        ui::TBitmap b;
        BlackWithDots(b, 60, 60, {c.dot});
        GaussBlurBitmap(b, 1);
        EXPECT_EQ(Red(b, c.dot.X, c.dot.Y) > 0, c.survives) << c.dot.X << "," << c.dot.Y;
    }
    // What lies on row 15 fills the rows between (then blurred down their column as a uniform
    // run), and what lies on column 15 the columns between.
    ui::TBitmap b;
    BlackWithDots(b, 60, 60, {{5, 15}, {15, 50}});
    GaussBlurBitmap(b, 1);
    EXPECT_GT(Red(b, 5, 30), Red(b, 5, 15));
    for (int y = 23; y <= 37; ++y) ASSERT_EQ(Red(b, 5, y), Red(b, 5, 30)) << y;
    EXPECT_EQ(Red(b, 5, 18), 0);  // beyond the two taps of radius 1
    EXPECT_GT(Red(b, 15, 50), 0);
    EXPECT_EQ(Red(b, 30, 50), Red(b, 15, 50));
}

TEST(GaussBlur, NoRadiusLeavesTheBitmapUnchanged) {
    for (double radius : {0.0, -2.0, std::numeric_limits<double>::quiet_NaN()}) {
        ui::TBitmap b;
        BlackWithDots(b, 30, 30, {{3, 3}, {15, 15}, {29, 0}});
        const QImage before = b.Image();
        GaussBlurBitmap(b, radius);
        EXPECT_EQ(b.Image(), before) << radius;
    }
}

// ---- the blurred mask ----------------------------------------------------------------------------

TEST(RoundRectMask, OutlineIsBlurredWhiteOnBlackAndAFilledOneIsWhiteInside) {
    ui::TBitmap b;
    MakeBlurredRoundRectMask(b, 49, 40, 4, 5, 3);
    EXPECT_EQ(b.PixelFormat(), ui::pf24bit);
    EXPECT_EQ(b.Width(), 49);
    EXPECT_EQ(b.Height(), 40);
    // The outline runs at 4 (line width / 2 + 2) from each side; blurred, it fades both ways.
    EXPECT_GT(Red(b, 24, 4), 100);
    EXPECT_GT(Red(b, 24, 4), Red(b, 24, 1));
    EXPECT_GT(Red(b, 24, 4), Red(b, 24, 8));
    EXPECT_EQ(Red(b, 24, 20), 0);  // the middle stays black
    EXPECT_EQ(Red(b, 24, 35), Red(b, 24, 4));
    EXPECT_EQ(Red(b, 44, 20), Red(b, 4, 20));
    // Grey: the three channels agree.
    EXPECT_EQ(Word(b, 24, 3) & 0xFF, (Word(b, 24, 3) >> 16) & 0xFF);

    MakeBlurredRoundRectMask(b, 30, 30, 0, 5, 0);
    EXPECT_EQ(b.Canvas().Pixel(15, 15), ui::clWhite);
    EXPECT_EQ(b.Canvas().Pixel(0, 0), ui::clBlack);
}

// ---- the alpha mask ------------------------------------------------------------------------------

TEST(AlphaMask, MergeTakesAlphaFromTheMasksRedAndPremultipliesTheColour) {
    constexpr ui::TColor kColour = 0xFDD397;  // blue FD, green D3, red 97
    ui::TBitmap colour;
    colour.SetPixelFormat(ui::pf24bit);
    colour.SetSize(3, 2);
    colour.Canvas().Brush.SetColor(kColour);
    colour.Canvas().FillRect({0, 0, 3, 2});
    ui::TBitmap shape;
    shape.SetPixelFormat(ui::pf24bit);
    shape.SetSize(2, 2);  // one column short: that column is transparent
    shape.Canvas().SetPixel(0, 0, 0x000000);
    shape.Canvas().SetPixel(1, 0, 0x0000FF);  // red 255
    shape.Canvas().SetPixel(0, 1, 0xFF0080);  // red 128, the other channels do not count
    shape.Canvas().SetPixel(1, 1, 0x00FF00);  // red 0
    TGridAlphaMask mask;
    mask.MergeMask(shape, colour, 0xFFFF);
    EXPECT_EQ(mask.PixelFormat(), ui::pf32bit);
    ASSERT_EQ(mask.Width(), 3);
    ASSERT_EQ(mask.Height(), 2);
    struct Case {
        int x, y;
        std::uint32_t expected;
    };
    const auto premultiplied = [](int a) {
        const auto ch = [a](int v) { return static_cast<std::uint32_t>(std::lround(a / 255.0 * v)); };
        return static_cast<std::uint32_t>(a) << 24 | ch(0x97) << 16 | ch(0xD3) << 8 | ch(0xFD);
    };
    for (const Case c :
         {Case{0, 0, 0u}, {1, 0, 0xFF97D3FDu}, {0, 1, premultiplied(128)}, {1, 1, 0u}, {2, 0, 0u}})
        EXPECT_EQ(Word(mask, c.x, c.y), c.expected) << c.x << "," << c.y;
    EXPECT_EQ(premultiplied(128), 0x804C6A7Fu);

    // A colour bitmap that is not 24-bit changes nothing.
    ui::TBitmap device(5, 5);
    mask.MergeMask(shape, device, 0);
    EXPECT_EQ(mask.Width(), 3);
    EXPECT_EQ(Word(mask, 1, 0), 0xFF97D3FDu);
}

TEST(AlphaMask, AssignCopiesAnotherMaskWholeAndAnyBitmapAsOpaque32Bit) {
    TGridAlphaMask source;
    source.SetSize(2, 2);
    reinterpret_cast<std::uint32_t*>(source.ScanLine(1))[1] = 0x40102030u;
    source.Opacity = 99;
    TGridAlphaMask copy;
    copy.Assign(&source);
    EXPECT_EQ(copy.Opacity, 99);
    EXPECT_EQ(copy.Width(), 2);
    EXPECT_EQ(Word(copy, 1, 1), 0x40102030u);

    ui::TBitmap plain(2, 1);
    plain.Canvas().SetPixel(1, 0, 0x102030);
    copy.Assign(&plain);
    EXPECT_EQ(copy.PixelFormat(), ui::pf32bit);
    EXPECT_EQ(copy.Width(), 2);
    EXPECT_EQ(Word(copy, 1, 0), 0xFF302010u);
}

// ---- the grid's frame ----------------------------------------------------------------------------

class FocusFrame : public ::testing::Test {
protected:
    void SetUp() override {
        GridUnitStartup();
        F = std::make_unique<TGridOnForm<ZOzeVuzuroVize>>(200, 150);
        G().SetRowCount(100);
        G().SetOptions(G().Options() | ui::goEditing | ui::goAlwaysShowEditor);
        G().FocusHelper().Enabled = true;
    }
    ZOzeVuzuroVize& G() { return *F->G; }
    TGridFocusWindow& W() { return *G().FocusWindow(); }
    // Where the frame of the current cell belongs: 4 pixels out at the left and top, 5 at the
    // right and bottom.
    ui::TRect Expected() {
        const ui::TRect r = G().CellRect(G().Col(), G().Row());
        const ui::TPoint p = G().ClientToScreen({r.Left, r.Top});
        return {p.X - 4, p.Y - 4, p.X + r.Width() + 5, p.Y + r.Height() + 5};
    }
    bool Shown() { return W().Visible() && W().HandleAllocated() && W().Widget()->isVisible(); }
    std::unique_ptr<TGridOnForm<ZOzeVuzuroVize>> F;
};

TEST_F(FocusFrame, OpeningTheEditorShowsATranslucentRingAroundTheCellWithoutActivatingIt) {
    ASSERT_NE(G().FocusWindow(), nullptr);
    EXPECT_FALSE(Shown());
    ui::TForm* active = ui::ActiveForm();
    G().SetEditorMode(true);
    ASSERT_TRUE(Shown());
    EXPECT_EQ(FocusFrameGrid(), &G());
    EXPECT_EQ(W().BoundsRect(), Expected());
    EXPECT_EQ(ui::ActiveForm(), active);
    EXPECT_FALSE(W().Enabled());
    EXPECT_EQ(W().LayeredAttributes(), (ui::TLayeredAttributes{true, 0, 230, ui::LWA_ALPHA}));
    // Only the 4-pixel ring outside the cell shows.
    const ui::TRect cell = G().CellRect(G().Col(), G().Row());
    const int w = cell.Width() + 9, h = cell.Height() + 9;
    EXPECT_EQ(W().WindowRegion(), QRegion(0, 0, w, h).xored(QRegion(4, 4, cell.Width(), cell.Height())));
    // The pixels are the frame colour premultiplied by the blurred outline: strongest on the
    // line, blue above green above red as in $FDD397, and black where the outline has no alpha.
    W().Update();  // a paint after the show keeps them
    ui::ProcessMessages();
    const QImage& s = W().Surface();
    ASSERT_EQ(s.size(), QSize(w, h));
    const QRgb onLine = s.pixel(w / 2, 4);
    EXPECT_GT(qBlue(onLine), 120);
    EXPECT_GT(qBlue(onLine), qGreen(onLine));
    EXPECT_GT(qGreen(onLine), qRed(onLine));
    EXPECT_GT(qBlue(onLine), qBlue(s.pixel(w / 2, 0)));
    EXPECT_EQ(s.pixel(w / 2, h / 2) & 0xFFFFFF, 0u);
}

// Without a compositing manager nothing blends the window's pixels with what lies under it: the
// premultiplied pixels would show as they are, dark where the blurred outline has little alpha.
// The ring shows instead in the frame colour $FDD397 itself, opaque, shaped to the pixels of at
// least a quarter alpha (all of the 4-pixel ring but its rounded corners). With a compositor the next frame
// is translucent again.
TEST_F(FocusFrame, WithoutACompositorTheRingShowsOpaqueInTheFrameColourShapedToItsPixels) {
    struct TRestore {
        ~TRestore() { ui::SetDesktopCompositedOverride(std::nullopt); }
    } restore;
    ui::SetDesktopCompositedOverride(false);
    G().SetEditorMode(true);
    ASSERT_TRUE(Shown());
    W().Update();
    ui::ProcessMessages();
    const ui::TRect cell = G().CellRect(G().Col(), G().Row());
    const int w = cell.Width() + 9, h = cell.Height() + 9;
    EXPECT_EQ(W().LayeredAttributes(), (ui::TLayeredAttributes{true, 0, 230, ui::LWA_ALPHA}));
    ASSERT_TRUE(W().PixelShape().has_value());
    const QRegion shown = W().WindowRegion().intersected(*W().PixelShape());
    EXPECT_EQ(W().Widget()->mask(), shown);
    // Nothing over the cell; a band at least two pixels deep along the middle of every side.
    EXPECT_FALSE(shown.intersects(QRect(4, 4, cell.Width(), cell.Height())));
    for (const QPoint p : {QPoint(w / 2, 2), QPoint(w / 2, 3), QPoint(w / 2, h - 4), QPoint(w / 2, h - 5),
                           QPoint(2, h / 2), QPoint(3, h / 2), QPoint(w - 4, h / 2), QPoint(w - 5, h / 2)})
        EXPECT_TRUE(shown.contains(p)) << p.x() << "," << p.y();
    // Every pixel shown is the frame colour, within the rounding of undoing the premultiplication
    // (2 at a quarter alpha).
    const QImage& s = W().Surface();
    int checked = 0;
    for (const QRect& r : shown)
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                const QRgb px = s.pixel(x, y);
                ++checked;
                ASSERT_LE(std::abs(qRed(px) - 0x97), 2) << x << "," << y;
                ASSERT_LE(std::abs(qGreen(px) - 0xD3), 2) << x << "," << y;
                ASSERT_LE(std::abs(qBlue(px) - 0xFD), 2) << x << "," << y;
            }
    EXPECT_GE(checked, 2 * (w + h));

    // A compositor blends the pixels: the next frame is the translucent one, the whole ring.
    ui::SetDesktopCompositedOverride(true);
    G().HideInplaceEdit();
    G().SetEditorMode(true);
    ASSERT_TRUE(Shown());
    EXPECT_FALSE(W().PixelShape().has_value());
    EXPECT_EQ(W().Widget()->mask(), W().WindowRegion());
}

TEST_F(FocusFrame, FollowsScrollingOutAndBackIn) {
    G().SetEditorMode(true);
    ASSERT_TRUE(Shown());
    const ui::TRect at = Expected();
    G().SetTopRow(50);  // the current row 1 leaves the view
    EXPECT_FALSE(Shown());
    EXPECT_EQ(FocusFrameGrid(), nullptr);
    G().SetTopRow(1);
    EXPECT_TRUE(Shown());
    EXPECT_EQ(FocusFrameGrid(), &G());
    EXPECT_EQ(W().BoundsRect(), at);
    // Scrolling while the cell stays in view moves the frame with it. (Moving the current cell
    // ends the edit; the editor opens again at the new cell.)
    G().SetRow(5);
    EXPECT_FALSE(Shown());
    G().SetEditorMode(true);
    G().SetTopRow(3);
    EXPECT_TRUE(Shown());
    EXPECT_EQ(W().BoundsRect(), Expected());
}

TEST_F(FocusFrame, FollowsTheEditedCellAndMovesOfTheForm) {
    G().SetEditorMode(true);
    G().SetRow(4);
    G().SetCol(2);
    G().SetEditorMode(true);
    ASSERT_TRUE(Shown());
    EXPECT_EQ(W().BoundsRect(), Expected());
    F->Form->SetBounds(30, 25, F->Form->Width(), F->Form->Height());
    EXPECT_EQ(W().BoundsRect(), Expected());
    EXPECT_EQ(W().Left(), G().ClientToScreen({0, 0}).X + G().CellRect(2, 4).Left - 4);
}

// An accepted value takes the frame down.
TEST_F(FocusFrame, AnAcceptedValueHidesTheFrame) {
    G().SetEditorMode(true);
    ASSERT_TRUE(Shown());
    EXPECT_TRUE(G().ValidateCell(QStringLiteral("typed")));
    EXPECT_FALSE(Shown());
    EXPECT_EQ(FocusFrameGrid(), nullptr);
}

TEST_F(FocusFrame, ClosingTheEditorHidesTheFrameAndWithoutFocusHelperNoneShows) {
    G().SetEditorMode(true);
    ASSERT_TRUE(Shown());
    G().HideInplaceEdit();
    EXPECT_FALSE(Shown());
    EXPECT_EQ(FocusFrameGrid(), nullptr);

    G().FocusHelper().Enabled = false;
    G().SetEditorMode(true);
    G().SetTopRow(2);
    EXPECT_FALSE(Shown());

    // The grid's window going takes the frame with it.
    G().FocusHelper().Enabled = true;
    G().HideInplaceEdit();
    G().SetTopRow(1);
    G().SetEditorMode(true);
    ASSERT_TRUE(Shown());
    G().DestroyHandle();
    EXPECT_FALSE(W().Visible());
    EXPECT_EQ(FocusFrameGrid(), nullptr);
}

TEST_F(FocusFrame, OneGridShowsTheFrameAtATime) {
    TGridOnForm<ZOzeVuzuroVize> other(200, 150);
    G().ShowFocusFrame(G().CellRect(1, 1));
    ASSERT_TRUE(Shown());
    other.G->ShowFocusFrame(other.G->CellRect(1, 1));
    EXPECT_EQ(FocusFrameGrid(), other.G);
    EXPECT_FALSE(Shown());
    EXPECT_TRUE(other.G->FocusWindow()->Visible());
    // Hiding a frame that is not shown leaves the other grid's alone.
    G().HideFocusFrame();
    EXPECT_EQ(FocusFrameGrid(), other.G);
    other.G->HideFocusFrame();
    EXPECT_EQ(FocusFrameGrid(), nullptr);
}

TEST(FocusHelperSettings, OffByDefaultAndCopiedWithTheGrid) {
    ZOzeVuzuroVize source(nullptr), target(nullptr);
    EXPECT_FALSE(source.FocusHelper().Enabled);
    source.FocusHelper().Enabled = true;
    target.Assign(&source);
    EXPECT_TRUE(target.FocusHelper().Enabled);
    TFocusHelper off;
    target.SetFocusHelper(off);
    EXPECT_FALSE(target.FocusHelper().Enabled);
    off.Assign(&source.RowIndicator());  // another class: ignored
    EXPECT_FALSE(off.Enabled);
}

}  // namespace
}  // namespace grid
