// The focus frame on a real X server without a compositing manager (Xvfb runs none): what the
// screen shows around the edited cell. Run under Xvfb with -platform xcb at 24 bits (CTest:
// grid_focus_frame_xcb); skipped elsewhere.
#include <gtest/gtest.h>

#include <QtGui/qguiapplication_platform.h>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <cstdlib>

#if __has_include(<xcb/xcb.h>)
#include <xcb/xcb.h>
#endif

#include "grid/core/focus_window.h"
#include "grid/core/string_grid.h"
#include "grid/core/tests/test_grid.h"
#include "platform/ui/application.h"
#include "platform/ui/forms.h"
#include "platform/ui/layered.h"
#include "platform/ui/testing/harness.h"

namespace grid {
namespace {

// Within 12 of the frame colour $FDD397 (red 151, green 211, blue 253) each channel: the colour
// itself, not the dark premultiplied pixels nor a blend with the cell.
bool FrameColoured(QRgb px) {
    return std::abs(qRed(px) - 0x97) <= 12 && std::abs(qGreen(px) - 0xD3) <= 12 &&
           std::abs(qBlue(px) - 0xFD) <= 12;
}

TEST(FocusFrameXcb, TheRingShowsTheFrameColourAroundTheCellWithoutACompositor) {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs -platform xcb on an X server";
    if (QGuiApplication::primaryScreen()->depth() < 24) GTEST_SKIP() << "needs a screen of 24 bits";
    ASSERT_FALSE(ui::DesktopComposited()) << "Xvfb runs no compositing manager";
    GridUnitStartup();
    TGridOnForm<ZOzeVuzuroVize> f(300, 200);
    f.Form->SetBounds(60, 50, 340, 240);
    ZOzeVuzuroVize& g = *f.G;
    g.SetColCount(4);
    g.SetRowCount(8);
    g.SetOptions(g.Options() | ui::goEditing | ui::goAlwaysShowEditor);
    g.FocusHelper().Enabled = true;
    g.SetCol(2);
    g.SetRow(3);
    g.SetEditorMode(true);
    TGridFocusWindow& w = *g.FocusWindow();
    ASSERT_TRUE(w.Visible());
    // Shown and painted by the X server before the screen is read.
    uitest::RunEventsFor(200);
    for (int i = 0; i < 40 && !(w.Widget() && w.Widget()->isVisible()); ++i) uitest::RunEventsFor(50);
    uitest::RunEventsFor(300);

    const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    const ui::TRect cell = g.CellRect(g.Col(), g.Row());
    const ui::TPoint at = g.ClientToScreen({cell.Left, cell.Top});
    const QRect inner(at.X, at.Y, cell.Width(), cell.Height());
    const QRect outer = inner.adjusted(-4, -4, 5, 5);
    ASSERT_TRUE(screen.rect().contains(outer));
    // Across the middle of every side, the ring's 4 pixels are the frame colour.
    const int midX = inner.center().x(), midY = inner.center().y();
    for (int d = 1; d <= 4; ++d) {
        EXPECT_TRUE(FrameColoured(screen.pixel(midX, inner.top() - d))) << "top, " << d << " out";
        EXPECT_TRUE(FrameColoured(screen.pixel(inner.left() - d, midY))) << "left, " << d << " out";
        EXPECT_TRUE(FrameColoured(screen.pixel(midX, inner.bottom() + d))) << "bottom, " << d << " out";
        EXPECT_TRUE(FrameColoured(screen.pixel(inner.right() + d, midY))) << "right, " << d << " out";
    }
    // No dark pixel in the ring; all of it in the frame colour but the rounded corners, where
    // the cell and the grid lines show beyond the rounding (about a fifth of the ring's pixels).
    int coloured = 0, ring = 0;
    for (int y = outer.top(); y <= outer.bottom(); ++y)
        for (int x = outer.left(); x <= outer.right(); ++x) {
            if (inner.contains(x, y)) continue;
            ++ring;
            const QRgb px = screen.pixel(x, y);
            if (FrameColoured(px)) ++coloured;
            EXPECT_GT(qRed(px) + qGreen(px) + qBlue(px), 300) << "a dark frame pixel at " << x << "," << y;
        }
    EXPECT_GE(coloured, ring * 3 / 4) << coloured << " of " << ring;
    // The cell itself shows through: the frame does not cover it.
    EXPECT_FALSE(FrameColoured(screen.pixel(midX, midY)));
    g.HideInplaceEdit();
}

#if __has_include(<xcb/xcb.h>) && QT_CONFIG(xcb)
// A compositing manager is known by its selection: this process takes _NET_WM_CM_S0 as one would
// (Xvfb's display names screen 0), and the frame shown then is the translucent one; given up, the
// opaque ring is back.
TEST(FocusFrameXcb, ACompositorIsKnownByTheScreensSelection) {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs -platform xcb on an X server";
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    ASSERT_NE(x11, nullptr);
    xcb_connection_t* c = x11->connection();
    static constexpr char kName[] = "_NET_WM_CM_S0";
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof kName - 1, kName), nullptr);
    ASSERT_NE(atom, nullptr);
    const xcb_atom_t selection = atom->atom;
    std::free(atom);
    QWidget owner;
    const auto claim = [&](xcb_window_t window) {
        xcb_set_selection_owner(c, window, selection, XCB_CURRENT_TIME);
        xcb_flush(c);
    };

    GridUnitStartup();
    TGridOnForm<ZOzeVuzuroVize> f(300, 200);
    ZOzeVuzuroVize& g = *f.G;
    g.SetOptions(g.Options() | ui::goEditing | ui::goAlwaysShowEditor);
    g.FocusHelper().Enabled = true;
    TGridFocusWindow& w = *g.FocusWindow();
    EXPECT_FALSE(ui::DesktopComposited());
    claim(static_cast<xcb_window_t>(owner.winId()));
    EXPECT_TRUE(ui::DesktopComposited());
    g.SetEditorMode(true);
    ASSERT_TRUE(w.Visible());
    EXPECT_FALSE(w.PixelShape().has_value());
    g.HideInplaceEdit();
    claim(XCB_WINDOW_NONE);
    EXPECT_FALSE(ui::DesktopComposited());
    g.SetEditorMode(true);
    ASSERT_TRUE(w.Visible());
    EXPECT_TRUE(w.PixelShape().has_value());
    g.HideInplaceEdit();
}
#endif

}  // namespace
}  // namespace grid
