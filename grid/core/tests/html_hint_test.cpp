// The grid's HTML hint window (placement on an injected screen, wide hints) and its rich edit
// (keys handed to the grid, row growth while typing).
#include <gtest/gtest.h>

#include "grid/core/html_hint.h"
#include "grid/core/string_grid.h"
#include "grid/core/tests/test_grid.h"
#include "grid/support/wide_text.h"
#include "platform/ui/hints.h"
#include "platform/ui/image_list.h"
#include "platform/ui/keys.h"
#include "platform/ui/messages.h"
#include "platform/ui/screen.h"
#include "platform/ui/testing/harness.h"
#include "platform/ui/timers.h"

namespace grid {
namespace {

// The work area stops 40 pixels above the monitor's bottom edge (560 against 600), so a test can
// tell which of the two rectangles limits a hint.
std::unique_ptr<ui::TScreenService> OneMonitor() {
    ui::TMonitor m;
    m.BoundsRect = {0, 0, 800, 600};
    m.WorkareaRect = {0, 0, 800, 560};
    return std::make_unique<ui::TFixedScreen>(std::vector<ui::TMonitor>{m});
}

// The first hint fits at x = 20 and gives the natural width; the second starts 20 pixels from the
// right edge and must be shifted, not narrowed or wrapped.
TEST(HTMLHintWindow, AHintPastTheMonitorsRightEdgeMovesLeftKeepingItsWidth) {
    ui::TScreenScope screen(OneMonitor());
    THTMLHintWindow w(nullptr);
    const QString hint = QStringLiteral("<b>a hint text wider than the space left</b>");
    w.ActivateHint({20, 100, 21, 101}, hint);
    const int width = w.Width();
    EXPECT_EQ(width, w.TextWidth() + 16);
    EXPECT_EQ(w.Left(), 20);
    w.ActivateHint({780, 590, 781, 591}, hint);
    EXPECT_EQ(w.Width(), width);
    // The right edge ends 2 pixels inside the 800 pixel monitor and the bottom 2 pixels inside
    // 600. Since 598 lies below the work area's 560, the full monitor bounds are what limits the
    // hint.
    EXPECT_EQ(w.Left() + w.Width(), 798);
    EXPECT_EQ(w.Top() + w.Height(), 598);
    EXPECT_EQ(w.Height(), w.TextHeight() + 4);
}

// The height of a single "x" serves as the one-line reference. The text with a line break must
// measure the same height, while WideCaption still returns the decoded text with its break intact.
TEST(HTMLHintWindow, AWideHintIsMeasuredAsOneLine) {
    ui::TScreenScope screen(OneMonitor());
    THTMLHintWindow w(nullptr);
    w.ActivateHint({10, 10, 11, 11}, EncodeWideCellText(QStringLiteral("x")));
    const int oneLine = w.TextHeight();
    w.ActivateHint({10, 10, 11, 11}, EncodeWideCellText(QStringLiteral("first line\r\nsecond line")));
    EXPECT_EQ(w.TextHeight(), oneLine);
    EXPECT_EQ(w.WideCaption(), QStringLiteral("first line\r\nsecond line"));
    // A wide hint adds 8 pixels to its text width, where the HTML hint above adds 16.
    EXPECT_EQ(w.Width(), w.TextWidth() + 8);
    EXPECT_GT(w.TextWidth(), 0);
}

TEST(HTMLHintWindow, AGridsHintTakesItsImages) {
    ui::TScreenScope screen(OneMonitor());
    ZOzeVuzuroVize grid(nullptr);
    ui::TImageList images(16, 16);
    QImage green(16, 16, QImage::Format_RGB32);
    green.fill(QColor(0, 255, 0));
    images.Add(green);
    THTMLHintWindow w(nullptr);
    const QString hint = QStringLiteral("<IMG SRC=\"IDX:0\">");
    w.ActivateHintData({10, 10, 11, 11}, hint, &grid);
    // Without an image list the tag has no picture to draw, so this width is the baseline. The
    // same window is activated again afterwards, so the images have to be taken from the grid at
    // activation.
    const int without = w.TextWidth();
    grid.SetGridImages(&images);
    w.ActivateHintData({10, 10, 11, 11}, hint, &grid);
    EXPECT_GE(w.TextWidth(), without + 16);
}

// Puts the grid on row 3 of 6, leaving rows above and below to move to, then shows and focuses the
// grid's own rich edit at bounds set by hand.
struct RichEditFixture : ::testing::Test {
    RichEditFixture() : Host(300, 200) {
        G().SetColCount(3);
        G().SetRowCount(6);
        G().MoveCurrentCell(1, 3);
        Edit = G().GetInplaceRichEdit();
        Edit->SetBounds(70, 70, 60, 20);
        Edit->SetVisible(true);
        Edit->SetFocus();
    }
    ZOzeVuzuroVize& G() { return *Host.G; }
    TGridOnForm<ZOzeVuzuroVize> Host;
    // Obtained from the grid, so the fixture does not delete it.
    TZvRichEdit* Edit = nullptr;
};

// With word wrap on, the up key belongs to the text and the row stays 3; with it off, the key goes
// to the grid and the row becomes 2.
TEST_F(RichEditFixture, UpMovesTheGridRowOnlyWithoutWordWrap) {
    G().SetWordWrap(true);
    Edit->Perform(ui::WM_KEYDOWN, ui::VK_UP, 0);
    EXPECT_EQ(G().Row(), 3);
    G().SetWordWrap(false);
    Edit->SetFocus();
    Edit->Perform(ui::WM_KEYDOWN, ui::VK_UP, 0);
    EXPECT_EQ(G().Row(), 2);
}

TEST_F(RichEditFixture, ALockedEditorDoesNotGrowTheRow) {
    G().SizeWhileTyping().Height = true;
    const int before = G().RowHeights(3);
    int ended = 0;
    // Adds 1 only for row 3, so a notice for another row would leave the count short.
    G().OnEndRowSize = [&](ui::TComponent*, int row) { ended += row == 3; };
    Edit->Lock();
    Edit->SetText(QStringLiteral("one\r\ntwo\r\nthree\r\nfour"));
    EXPECT_EQ(G().RowHeights(3), before);
    EXPECT_EQ(ended, 0);
    Edit->Unlock();
    // One line more than the text set under the lock, so this write is a real change and must both
    // grow the row and fire the event once.
    Edit->SetText(QStringLiteral("one\r\ntwo\r\nthree\r\nfour\r\nfive"));
    EXPECT_GT(G().RowHeights(3), before);
    EXPECT_EQ(ended, 1);
}

TEST(ZvRichEdit, OnlyAGridMayOwnIt) {
    ui::TComponent owner(nullptr);
    EXPECT_THROW(TZvRichEdit edit(&owner), rtl::Exception);
}

TEST_F(RichEditFixture, SubAndSuperscript) {
    Edit->SetText(QStringLiteral("H2O"));
    Edit->SetSel(1, 2);
    EXPECT_TRUE(Edit->IsSelNormal());
    Edit->SelSubscript();
    EXPECT_TRUE(Edit->IsSelSubscript());
    // Superscript replaces subscript directly, with no SelNormal in between.
    Edit->SelSuperscript();
    EXPECT_TRUE(Edit->IsSelSuperscript());
    Edit->SelNormal();
    EXPECT_TRUE(Edit->IsSelNormal());
}

// The grid's switch acts on the hint window class of the whole application, so the test looks at
// the window actually shown. Running on and then off also proves that the class is switched back.
TEST(HTMLHintWindow, UseHTMLHintsSwitchesTheApplicationsHintWindow) {
    ui::SetClock(&uitest::FakeClock());
    TGridOnForm<ZOzeVuzuroVize> f(300, 200);
    f.G->SetHint(QStringLiteral("<b>grid</b>"));
    f.G->SetShowHint(true);
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on);
        f.G->SetUseHTMLHints(on);
        EXPECT_EQ(f.G->UseHTMLHints(), on);
        ui::CancelHint();
        // The bool adds 1 to x, giving 21 and then 20, so the pointer really moves in both rounds.
        uitest::MouseMove(f.G, 20 + on, 15);
        uitest::FakeClock().Advance(ui::HintPause());
        ui::THintWindow* w = ui::ShownHintWindow();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(dynamic_cast<THTMLHintWindow*>(w) != nullptr, on);
    }
    // The hint, its window class and the clock are shared by the whole process and are put back
    // here for later tests.
    ui::CancelHint();
    ui::SetHintWindowClass({});
    ui::SetClock(nullptr);
}

}  // namespace
}  // namespace grid
