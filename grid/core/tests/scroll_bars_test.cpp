// Scroll bars of the string grid: proportional thumbs, the thin (ssMetro) bars, scroll hints and
// the in-cell scroll bar's messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "grid/core/html_hint.h"
#include "grid/core/scroll_bars.h"
#include "grid/core/string_grid.h"
#include "grid/support/html_render.h"
#include "platform/os/testing/environment.h"
#include "platform/os/testing/temp_folder.h"
#include "platform/ui/forms.h"
#include "platform/ui/screen.h"
#include "platform/ui/testing/harness.h"

namespace grid {
namespace {

// Drives string grids through their setters, window messages and simulated mouse input, then
// checks the scroll state, pixels, hints and events that result. RowGrid and ColumnGrid build
// grids with sizes chosen to give round visible shares, and the proportional tests read the window
// bars back through BarInfo. TShownGrid puts a grid on a shown form for tests that need a window,
// such as those for thin bars, hints, the editor and the in-cell bar. Table-driven tests build a
// new grid for each case, so no grid state passes from one case to the next.
ui::WPARAM ScrollCode(int code, int pos = 0) {
    // The request goes in the low word and the position in the high word, the layout of WM_VSCROLL
    // and WM_HSCROLL. Position 64 becomes 64 << 16 = 0x400000 before the code is added. The mask
    // keeps a negative position from spilling into the bits above the high word.
    return (static_cast<ui::WPARAM>(pos & 0xFFFF) << 16) | static_cast<ui::WPARAM>(code);
}

ui::TScrollInfo BarInfo(ZOzeVuzuroVize& g, int bar) {
    ui::TScrollInfo info;
    g.WindowScrollBars().GetScrollInfo(bar, info);
    return info;
}

// A grid without border or fixed columns whose rows are one fixed row of 22 pixels and then
// `heights`; its two columns fit.
std::unique_ptr<ZOzeVuzuroVize> RowGrid(int height, const std::vector<int>& heights) {
    // The grid gets no owner, so the returned unique_ptr alone decides how long it lives.
    auto g = std::make_unique<ZOzeVuzuroVize>(nullptr);
    g->SetBorderStyle(bsNone);
    g->SetFixedCols(0);
    g->SetColCount(2);
    g->SetRowCount(1 + static_cast<int>(heights.size()));
    g->SetRowHeights(0, 22);
    // Row 0 is the fixed row, so heights[i] belongs to grid row i + 1; SetRowCount above already
    // allowed for that extra row.
    for (std::size_t i = 0; i < heights.size(); ++i) g->SetRowHeights(1 + static_cast<int>(i), heights[i]);
    g->SetBounds(0, 0, 300, height);
    return g;
}

// Rows of 21 pixels with the last one 20: with their lines n * 22 - 1 pixels.
std::vector<int> Rows(int n) {
    // n must be at least 1, because the last element is written without a check. Shortening that
    // row by one pixel makes up for the 1 that T adds: 100 rows give 99 * 22 + 21 = 2199, so T is
    // exactly 2200 and the shares come out round.
    std::vector<int> r(static_cast<std::size_t>(n), 21);
    r[r.size() - 1] = 20;
    return r;
}

// Checks both ends of the scale for two shares. The expected values fit nPage = 128 * r / (1 - r)
// + 1 and nMax = nPage + 126: r = 0.2 gives 32 + 1 = 33 and 159, r = 0.5 gives 128 + 1 = 129 and
// 255.
TEST(GridScrollProportion, TheVerticalThumbShowsTheVisibleShareOnPositionsZeroTo127) {
    // F = 1 + 23 = 24; T = 1 + the scrollable rows with their lines; r = (H - F) / T.
    struct TCase {
        const char* Name;
        int Height;
        int Rows;
        int Max, Page;
    };
    const TCase cases[] = {
        {"r = 0.2: H - F = 440, T = 2200", 464, 100, 159, 33},
        {"r = 0.5: H - F = 220, T = 440", 244, 20, 255, 129},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        auto g = RowGrid(c.Height, Rows(c.Rows));
        g->SetScrollProportional(true);
        const ui::TScrollInfo info = BarInfo(*g, ui::SB_VERT);
        EXPECT_EQ(info.nMin, 0);
        EXPECT_EQ(info.nMax, c.Max);
        EXPECT_EQ(static_cast<int>(info.nPage), c.Page);
        EXPECT_EQ(info.nPos, 0);
        // The last top row is position 127, the framework's own end of the scale.
        g->SetTopRow(g->RowCount() - g->VisibleRowCount());
        // The proportion is updated explicitly before the position is read, so this check does not
        // tell whether SetTopRow alone would have moved the thumb.
        g->UpdateVertScrollProportion();
        EXPECT_EQ(BarInfo(*g, ui::SB_VERT).nPos, 127);
        // A bar with a page stops at nMax - nPage + 1, here 159 - 33 + 1 = 127 or 255 - 129 + 1 =
        // 127. The oversized 500 must therefore be cut to 127 although nMax itself is larger.
        g->WindowScrollBars().SetScrollPos(ui::SB_VERT, 500);
        EXPECT_EQ(g->WindowScrollBars().GetScrollPos(ui::SB_VERT), 127);
    }
}

// More rows make T larger and the visible share smaller, so page and maximum both shrink while
// their difference stays put. The last reachable position must remain 127 whatever the thumb's
// size.
TEST(GridScrollProportion, ARowCountChangeSizesTheThumbAgain) {
    auto g = RowGrid(464, Rows(100));
    g->SetScrollProportional(true);
    ASSERT_EQ(BarInfo(*g, ui::SB_VERT).nMax, 159);
    // 40 more rows of the default height: the framework resets its bar, the grid sizes it again.
    g->SetRowCount(141);
    const ui::TScrollInfo info = BarInfo(*g, ui::SB_VERT);
    EXPECT_LT(info.nMax, 159);
    EXPECT_EQ(info.nMax - static_cast<int>(info.nPage) + 1, 127);
}

// The framework sets its bars' ranges again when the row heights change; the proportional thumb
// comes back with the next paint, a button release or a resize.
TEST(GridScrollProportion, TheThumbComesBackAfterTheFrameworkResetItsBar) {
    // Each message gets a grid of its own, since the first one handled would already have restored
    // the thumb and the others would prove nothing.
    for (const std::uint32_t msg : {ui::WM_PAINT, ui::WM_LBUTTONUP, ui::WM_SIZE}) {
        SCOPED_TRACE(msg);
        auto g = RowGrid(464, Rows(100));
        g->SetScrollProportional(true);
        ASSERT_EQ(BarInfo(*g, ui::SB_VERT).nPage, 33u);
        // This takes the page from 33 to 0. The ASSERT after it makes sure the thumb was really
        // lost before the message is sent; otherwise the final checks could pass without any
        // restoring.
        g->SetDefaultRowHeight(30);
        ASSERT_EQ(BarInfo(*g, ui::SB_VERT).nPage, 0u) << "the framework's own bar";
        g->Perform(msg, 0, 0);
        const ui::TScrollInfo info = BarInfo(*g, ui::SB_VERT);
        // The new row height changes the share, so the old page of 33 is not expected again. Only
        // a page above zero and the fixed end position of 127 are required.
        EXPECT_GT(info.nPage, 0u);
        EXPECT_EQ(info.nMax - static_cast<int>(info.nPage) + 1, 127);
    }
}

// Collects the states in which turning the proportion on must leave the bar without a page. Shares
// of 1, 0 or less give no usable thumb: at r = 1 the divisor 1 - r is zero, and at r = 0 or below
// nothing of the scrollable rows shows.
TEST(GridScrollProportion, BarsItCannotSizeAreLeftAsTheyAre) {
    struct TCase {
        const char* Name;
        // Builds the grid complete with its special state, so that state is already in force when
        // the loop turns the proportion on.
        std::function<std::unique_ptr<ZOzeVuzuroVize>()> Make;
    };
    const TCase cases[] = {
        {"all rows visible", [] { return RowGrid(464, Rows(10)); }},
        {"r of 1: the border hides the last pixels (T = H - F = 440)",
         [] {
             auto g = RowGrid(464, Rows(20));
             g->SetBorderStyle(bsSingle);
             return g;
         }},
        {"r below 0: the fixed row is taller than the grid",
         [] {
             auto g = RowGrid(200, Rows(100));
             // With its line the fixed row makes F = 1 + 301 = 302, more than the height of 200,
             // so H - F is -102.
             g->SetRowHeights(0, 300);
             return g;
         }},
        {"r of 0: the fixed row fills the grid",
         [] {
             auto g = RowGrid(200, Rows(100));
             g->SetRowHeights(0, 198);  // F = 1 + 199 = H
             return g;
         }},
        {"Metro bars",
         [] {
             auto g = RowGrid(464, Rows(100));
             g->SetScrollType(ssMetro);
             return g;
         }},
        {"locked",
         [] {
             auto g = RowGrid(464, Rows(100));
             g->FScrollLock = true;
             return g;
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        auto g = c.Make();
        g->SetScrollProportional(true);
        const ui::TScrollInfo info = BarInfo(*g, ui::SB_VERT);
        // Without a proportional page the range is 0 to 127 if some scrollable rows are out of
        // view, and 0 if they all fit. The condition works that out from the grid's own counts, so
        // one expression serves every case.
        EXPECT_EQ(info.nMax, g->VisibleRowCount() + g->FixedRows() < g->RowCount() ? 127 : 0);
        EXPECT_EQ(info.nPage, 0u);
    }
}

// Turning the proportion off must remove the page as well as the enlarged maximum. Position 500
// still ends at 127, but now because nMax itself is 127 and no page is subtracted.
TEST(GridScrollProportion, SwitchingOffGivesTheFrameworkItsThumbsBack) {
    auto g = RowGrid(464, Rows(100));
    g->SetScrollProportional(true);
    ASSERT_EQ(BarInfo(*g, ui::SB_VERT).nPage, 33u);
    g->SetScrollProportional(false);
    const ui::TScrollInfo info = BarInfo(*g, ui::SB_VERT);
    EXPECT_EQ(info.nMax, 127);
    EXPECT_EQ(info.nPage, 0u);
    g->WindowScrollBars().SetScrollPos(ui::SB_VERT, 500);
    EXPECT_EQ(g->WindowScrollBars().GetScrollPos(ui::SB_VERT), 127);
}

// A grid without fixed lines whose two rows fit, with `cols` columns `colWidth` wide.
std::unique_ptr<ZOzeVuzuroVize> ColumnGrid(int width, int cols, int colWidth) {
    auto g = std::make_unique<ZOzeVuzuroVize>(nullptr);
    g->SetBorderStyle(bsNone);
    g->SetFixedRows(0);
    g->SetFixedCols(0);
    g->SetRowCount(2);
    g->SetColCount(cols);
    // Each column takes its width plus one pixel of line. Nine columns of 110 need 9 * 111 = 999
    // pixels, which makes T = 1000 and lets the grid's width alone set the share.
    for (int c = 0; c < cols; ++c) g->SetColWidths(c, colWidth);
    g->SetBounds(0, 0, width, 200);
    return g;
}

// Near a full view the divisor 1 - r gets small and the page grows quickly: r = 0.979 gives 128 *
// 0.979 / 0.021 + 1, about 5968. That exceeds the limit, so the bar must keep its plain range of
// 127 with no page.
TEST(GridScrollProportion, TheHorizontalThumbIsWrittenOnlyBelowAPageOf4000) {
    struct TCase {
        const char* Name;
        int Width, Cols, ColWidth;
        int Max, Page;
    };
    // F = 1, T = 1 + the columns with their lines, r = (W - F) / T.
    const TCase cases[] = {
        {"r = 0.5: W - F = 500, T = 1000", 501, 9, 110, 255, 129},
        {"r = 0.2: W - F = 200, T = 1000", 201, 9, 110, 159, 33},
        {"r = 0.979: the page would be 5968", 980, 9, 110, 127, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        auto g = ColumnGrid(c.Width, c.Cols, c.ColWidth);
        g->SetScrollProportional(true);
        const ui::TScrollInfo info = BarInfo(*g, ui::SB_HORZ);
        EXPECT_EQ(info.nMax, c.Max);
        EXPECT_EQ(static_cast<int>(info.nPage), c.Page);
    }
}

// ---- the thin bars -------------------------------------------------------------------------------

// A shown form with a grid of 1 fixed and `rows` - 1 rows of 20 pixels (21 with the line), no
// border, 206 pixels high.
struct TShownGrid {
    // The window is forced into being at the end because the thin bars are created only for a grid
    // that has one. Tests can then use VertScrollControl() straight after SetScrollType(ssMetro).
    explicit TShownGrid(int rows) : Form(uitest::NewForm(0, 0, 340, 260)) {
        G = new ZOzeVuzuroVize(Form.get());
        G->SetParent(Form.get());
        G->SetBorderStyle(bsNone);
        G->SetRowCount(rows);
        G->SetDefaultRowHeight(20);
        G->SetBounds(0, 0, 300, 206);
        Form->Show();
        G->HandleNeeded();
    }
    std::unique_ptr<ui::TForm> Form;
    // A plain pointer to a grid that was created with Form as its owner. Nothing here deletes it,
    // and it must not be used once Form is gone.
    ZOzeVuzuroVize* G = nullptr;
};

// Checks the exchange in both directions: Metro must turn the window's bars off and supply two
// visible 6 pixel controls, and ssNormal must undo both halves. A grid that did only one half
// would show two sets of bars or none.
TEST(GridMetroBars, SwitchingToAndFromMetroTradesTheWindowBarsForTheThinOnes) {
    TShownGrid s(21);
    ZOzeVuzuroVize& g = *s.G;
    g.SetScrollType(ssMetro);
    EXPECT_EQ(g.ScrollBars(), ui::ssNone);
    ASSERT_NE(g.VertScrollControl(), nullptr);
    ASSERT_NE(g.HorzScrollControl(), nullptr);
    const TScrollControl& v = *g.VertScrollControl();
    const TScrollControl& h = *g.HorzScrollControl();
    EXPECT_TRUE(v.Visible());
    EXPECT_TRUE(h.Visible());
    EXPECT_EQ(v.Direction(), sdVertical);
    EXPECT_EQ(h.Direction(), sdHorizontal);
    EXPECT_EQ(v.Width(), 6);
    EXPECT_EQ(v.Left(), g.ClientWidth() - 6) << "aligned right";
    EXPECT_EQ(h.Height(), 6);
    EXPECT_EQ(h.Top(), g.ClientHeight() - 6) << "aligned bottom";
    EXPECT_FALSE(g.WindowScrollBars().Visible(ui::SB_VERT));

    // From here on the grid no longer hands out the thin bars, so the references v and h must not
    // be used after this call.
    g.SetScrollType(ssNormal);
    EXPECT_EQ(g.ScrollBars(), ui::ssBoth);
    EXPECT_EQ(g.VertScrollControl(), nullptr);
    EXPECT_EQ(g.HorzScrollControl(), nullptr);
    EXPECT_TRUE(g.WindowScrollBars().Visible(ui::SB_VERT)) << "20 rows do not fit";
}

// Choosing Metro before there is a window only records the type: the standard bars stay selected
// and the thin controls are null. The exchange happens when the window is created, so callers must
// expect null pointers until then.
TEST(GridMetroBars, AMetroGridGetsItsThinBarsWithItsWindow) {
    auto form = std::unique_ptr<ui::TForm>(uitest::NewForm(0, 0, 340, 260));
    auto* g = new ZOzeVuzuroVize(form.get());
    g->SetScrollType(ssMetro);
    EXPECT_EQ(g->VertScrollControl(), nullptr) << "no window yet";
    EXPECT_EQ(g->ScrollBars(), ui::ssBoth);
    g->SetParent(form.get());
    g->HandleNeeded();
    EXPECT_NE(g->VertScrollControl(), nullptr);
    EXPECT_NE(g->HorzScrollControl(), nullptr);
    EXPECT_EQ(g->ScrollBars(), ui::ssNone) << "never the window's bars and the thin ones at once";
}

TEST(GridMetroBars, TheFlatStylesKeepTheStandardBars) {
    // These types are stored and reported back, yet they change neither the choice of bars nor
    // create thin controls.
    for (TScrollType t : {ssFlat, ssEncarta}) {
        TShownGrid s(21);
        s.G->SetScrollType(t);
        EXPECT_EQ(s.G->ScrollType(), t);
        EXPECT_EQ(s.G->ScrollBars(), ui::ssBoth);
        EXPECT_EQ(s.G->VertScrollControl(), nullptr);
        EXPECT_TRUE(s.G->WindowScrollBars().Visible(ui::SB_VERT));
    }
}

TEST(GridMetroBars, TheThumbFollowsTheShareShownAndIsNeverShorterThan20Pixels) {
    // The vertical bar is 200 high (the horizontal one takes the bottom 6 pixels); the fixed row
    // takes 20 of them: the track is 180. 9 scrollable rows show.
    struct TCase {
        int Rows, TopRow;
        int Start, Length;
    };
    // Position and length divide by different counts. The length uses all rows including the fixed
    // one, 180 * 9 / 21, while the start uses only the scrollable rows, 20 + 180 * (TopRow - 1) /
    // 20. In the last case the start would be 20 + 180 * 990 / 999 = 198, and a thumb of 20 would
    // pass the end at 200, so it is pulled back to 180.
    const TCase cases[] = {
        {21, 1, 20, 77},       // 180 * 9 / 21 = 77.1
        {21, 5, 56, 77},       // 20 + 180 * 4 / 20
        {21, 12, 119, 77},     // the last top row: 20 + 180 * 11 / 20
        {1000, 1, 20, 20},     // 180 * 9 / 1000 = 1.6: at least 20
        {1000, 991, 180, 20},  // 20 + 178: kept inside the bar
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Rows << " rows, top row " << c.TopRow);
        TShownGrid s(c.Rows);
        s.G->SetScrollType(ssMetro);
        s.G->SetTopRow(c.TopRow);
        ASSERT_EQ(s.G->VisibleRowCount(), 9);
        // Confirms that the requested top row was accepted as it is. With 9 rows showing the
        // largest one is 21 - 9 = 12 or 1000 - 9 = 991, so the last rows of the table sit exactly
        // on that limit.
        ASSERT_EQ(s.G->TopRow(), c.TopRow);
        const TScrollControl& v = *s.G->VertScrollControl();
        ASSERT_EQ(v.Height(), 200);
        EXPECT_TRUE(v.ThumbShown());
        int start = 0, length = 0;
        v.ThumbExtent(start, length);
        EXPECT_EQ(start, c.Start);
        EXPECT_EQ(length, c.Length);
        EXPECT_LE(start + length, v.Height());
    }
}

TEST(GridMetroBars, OnlyTheThumbIsDrawnAndItFollowsTheTopRow) {
    TShownGrid s(21);
    ZOzeVuzuroVize& g = *s.G;
    // White sets the grid's background apart from the thumb's grey, so a single pixel tells which
    // of the two was painted.
    g.SetColor(0xFFFFFF);
    g.SetScrollType(ssMetro);
    TScrollControl& v = *g.VertScrollControl();
    v.Repaint();
    // The thumb runs from 20 to 97, 4 pixels wide, in the bar's colour; around it the grid's.
    EXPECT_EQ(v.SurfacePixel(1, 21), 0xC0C0C0u);
    EXPECT_EQ(v.SurfacePixel(3, 95), 0xC0C0C0u);
    EXPECT_EQ(v.SurfacePixel(5, 21), 0xFFFFFFu);
    EXPECT_EQ(v.SurfacePixel(1, 10), 0xFFFFFFu);
    EXPECT_EQ(v.SurfacePixel(1, 150), 0xFFFFFFu);
    // A new top row asks both bars to paint again: the thumb starts at 20 + 180 * 10 / 20 = 110.
    g.SetTopRow(11);
    EXPECT_FALSE(v.InvalidRegion().isEmpty());
    EXPECT_FALSE(g.HorzScrollControl()->InvalidRegion().isEmpty());
    // Update paints only what is already marked invalid, unlike the Repaint used at the start. The
    // new pixels therefore show that the change of top row asked for the painting itself.
    v.Update();
    EXPECT_EQ(v.SurfacePixel(1, 21), 0xFFFFFFu);
    EXPECT_EQ(v.SurfacePixel(1, 111), 0xC0C0C0u);
    // A new colour must invalidate the bar by itself; the Update that follows would otherwise
    // leave the old grey in place.
    v.SetColor(0x0000FF);
    EXPECT_FALSE(v.InvalidRegion().isEmpty());
    v.Update();
    EXPECT_EQ(v.SurfacePixel(1, 111), 0x0000FFu);
    // With every row in view there is no thumb.
    g.SetRowCount(5);
    EXPECT_FALSE(v.ThumbShown());
    v.Repaint();
    EXPECT_EQ(v.SurfacePixel(1, 30), 0xFFFFFFu);
}

// Presses beside the thumb move by the 9 visible rows, from 1 to 10 and back. A press on the thumb
// starts a drag instead, and the distance from the press is turned into rows. The ASSERT on the
// start makes sure that y = 25 really hits the thumb, which spans 20 to 40.
TEST(GridMetroBars, PressesPageAndDraggingTheThumbScrolls) {
    TShownGrid s(101);  // 9 of 100 scrollable rows show; the thumb is 20 long
    ZOzeVuzuroVize& g = *s.G;
    g.SetScrollType(ssMetro);
    TScrollControl* v = g.VertScrollControl();
    int start = 0, length = 0;
    v->ThumbExtent(start, length);
    ASSERT_EQ(start, 20);
    uitest::MouseDown(v, 2, 150);  // below the thumb: a page down
    uitest::MouseUp(v, 2, 150);
    EXPECT_EQ(g.TopRow(), 10);
    uitest::MouseDown(v, 2, 5);  // above it: a page up
    uitest::MouseUp(v, 2, 5);
    EXPECT_EQ(g.TopRow(), 1);
    // On the thumb: 36 pixels of the 180 below row 0 are a fifth of the 101 rows.
    uitest::MouseDown(v, 2, 25);
    EXPECT_TRUE(v->Dragging());
    uitest::MouseMove(v, 2, 61, Qt::LeftButton);
    EXPECT_EQ(g.TopRow(), 1 + 20);  // Round(36 / 180 * 101) = 20
    // Far below the bar the distance would ask for more rows than there are, so the top row stops
    // at 101 - 9 = 92. The drag stays active outside the control until the button is released.
    uitest::MouseMove(v, 2, 400, Qt::LeftButton);
    EXPECT_EQ(g.TopRow(), 101 - 9) << "never beyond the last top row";
    uitest::MouseUp(v, 2, 400);
    EXPECT_FALSE(v->Dragging());
}

// Repeats paging and dragging across. The fixed column takes 64 of the 300 pixels and leaves a
// track of 236. All five rows fit, and the top row must stay at 1 while the columns move.
TEST(GridMetroBars, TheHorizontalBarWorksOnColumns) {
    TShownGrid s(5);
    ZOzeVuzuroVize& g = *s.G;
    g.SetColCount(30);  // 64 pixels each, one fixed
    g.SetScrollType(ssMetro);
    TScrollControl* h = g.HorzScrollControl();
    ASSERT_EQ(h->Width(), 300);
    const int visible = g.VisibleColCount();
    int start = 0, length = 0;
    h->ThumbExtent(start, length);
    EXPECT_EQ(start, 64);
    // The number of visible columns is read from the grid, so the expected length is computed the
    // same way as for rows: share of the track, rounded, and at least 20.
    EXPECT_EQ(length, std::max(20, static_cast<int>(std::nearbyint(236.0 * visible / 30))));
    uitest::MouseDown(h, 290, 2);  // right of the thumb: a page on
    uitest::MouseUp(h, 290, 2);
    EXPECT_EQ(g.LeftCol(), 1 + visible);
    EXPECT_EQ(g.TopRow(), 1);
    // The extent is read again because paging has moved the thumb; pressing at the old start could
    // miss it and page instead of drag.
    h->ThumbExtent(start, length);
    // Dragging by 59 pixels of the 236 right of column 0 is a quarter of the 30 columns (7.5 -> 8).
    uitest::MouseDown(h, start + 1, 2);
    uitest::MouseMove(h, start + 60, 2, Qt::LeftButton);
    uitest::MouseUp(h, start + 60, 2);
    EXPECT_EQ(g.LeftCol(), 1 + visible + 8);
}

// A fixed row as high as the bar leaves a track of 200 - 200 = 0 pixels, so a drag distance cannot
// be converted into a share of it. The drag must still start and end normally, with the top row
// untouched.
TEST(GridMetroBars, DraggingOnABarNoLongerThanTheHeaderMovesNothing) {
    TShownGrid s(101);
    ZOzeVuzuroVize& g = *s.G;
    g.SetScrollType(ssMetro);
    g.SetRowHeights(0, 200);  // as high as the bar: no room to drag in
    TScrollControl* v = g.VertScrollControl();
    int start = 0, length = 0;
    v->ThumbExtent(start, length);
    // The thumb would begin below the header at 200, but it is kept inside the bar: 200 - 20 =
    // 180. The press at 190 therefore lands on it.
    ASSERT_EQ(start, 180);
    const int top = g.TopRow();
    uitest::MouseDown(v, 2, 190);
    ASSERT_TRUE(v->Dragging());
    uitest::MouseMove(v, 2, 199, Qt::LeftButton);
    EXPECT_EQ(g.TopRow(), top);
    uitest::MouseUp(v, 2, 199);
}

// ---- scroll hints and scrolling along -----------------------------------------------------------------

TEST(GridScrollHints, DraggingTheThumbShowsTheLineThatComesToTheTop) {
    TShownGrid s(1000);
    ZOzeVuzuroVize& g = *s.G;
    g.ScrollHints = shVertical;
    std::vector<int> told;
    g.OnScrollHint = [&](ui::TComponent* sender, int index, QString&) {
        EXPECT_EQ(sender, &g);
        told.push_back(index);
    };
    // Tracking to 64 opens the hint but leaves the grid where it is. The caption is saved at this
    // point and compared only after the release, when the top row it promised can be read from the
    // grid.
    g.Perform(ui::WM_VSCROLL, ScrollCode(ui::SB_THUMBTRACK, 64));
    ASSERT_NE(g.ScrollHintWindow(), nullptr);
    EXPECT_TRUE(g.FScrollHintShow);
    EXPECT_TRUE(g.ScrollHintWindow()->Visible());
    const QString hint = g.ScrollHintWindow()->Caption();
    EXPECT_EQ(g.TopRow(), 1) << "without ScrollSynch the grid waits for the release";
    g.Perform(ui::WM_VSCROLL, ScrollCode(ui::SB_THUMBPOSITION, 64));
    EXPECT_EQ(hint, QStringLiteral("Row : ") + QString::number(g.TopRow()));
    // Exactly one entry is expected: the tracking message raised the event, and the release did
    // not raise it a second time.
    EXPECT_EQ(told, std::vector<int>{g.TopRow()});
    // Position 64 of 127 is scaled onto the steps between row 1 and the last top row, and the
    // added 63 rounds to the nearest row. With 9 rows showing there are 990 steps: (64 * 990 + 63)
    // / 127 = 499, so the top row is 500.
    EXPECT_EQ(g.TopRow(), 1 + (64 * (1000 - g.VisibleRowCount() - 1) + 63) / 127);
    g.Perform(ui::WM_VSCROLL, ScrollCode(ui::SB_ENDSCROLL));
    EXPECT_FALSE(g.FScrollHintShow);
    EXPECT_FALSE(g.ScrollHintWindow()->Visible());
}

// A hint shown while the grid is designed goes when a column or row changes size (it would stand
// beside the old border); at run time the size change leaves it.
TEST(GridScrollHints, AColumnOrRowSizedInTheDesignerTakesAShownHintAway) {
    struct TCase {
        bool Designing, Columns;
    };
    for (const TCase c : {TCase{true, true}, TCase{true, false}, TCase{false, true}, TCase{false, false}}) {
        SCOPED_TRACE(testing::Message() << "designing " << c.Designing << " columns " << c.Columns);
        TShownGrid s(1000);
        ZOzeVuzuroVize& g = *s.G;
        g.ScrollHints = shVertical;
        g.Perform(ui::WM_VSCROLL, ScrollCode(ui::SB_THUMBTRACK, 64));
        ASSERT_TRUE(g.ScrollHintWindow()->Visible());
        // Design mode is switched on only after the hint is up, so both modes start from the same
        // visible hint and differ only in how they treat the size change.
        g.SetDesigning(c.Designing);
        if (c.Columns)
            g.SetColWidths(1, 90);
        else
            g.SetRowHeights(2, 30);
        EXPECT_EQ(g.FScrollHintShow, !c.Designing);
        EXPECT_EQ(g.ScrollHintWindow()->Visible(), !c.Designing);
        // Puts the grid back into its run-time state before the form and the grid are destroyed at
        // the end of the pass.
        g.SetDesigning(false);
    }
}

TEST(GridScrollHints, EachBarShowsItsHintOnlyWhenAskedForAndTheEventMayRewordIt) {
    struct TCase {
        TScrollHintType Hints;
        std::uint32_t Msg;
        bool Shown;
    };
    const TCase cases[] = {
        {shVertical, ui::WM_HSCROLL, false},  {shHorizontal, ui::WM_VSCROLL, false},
        {shHorizontal, ui::WM_HSCROLL, true}, {shBoth, ui::WM_VSCROLL, true},
        {shBoth, ui::WM_HSCROLL, true},       {shNone, ui::WM_VSCROLL, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.Hints) << " " << c.Msg);
        TShownGrid s(125);
        ZOzeVuzuroVize& g = *s.G;
        g.SetColCount(50);
        g.ScrollHints = c.Hints;
        // The handler receives the finished default text by reference, so appending to it turns
        // \"Row : n\" into \"Row : n of 50\". The 50 is plain text here and has no tie to the
        // number of rows.
        g.OnScrollHint = [](ui::TComponent*, int, QString& text) { text += QStringLiteral(" of 50"); };
        g.Perform(c.Msg, ScrollCode(ui::SB_THUMBTRACK, 64));
        EXPECT_EQ(g.FScrollHintShow, c.Shown);
        // Without a hint there is no caption to compare, so the rest of the pass is left out and
        // the hint window is not touched.
        if (!c.Shown) continue;
        // Tracking alone does not move the grid. Releasing at the same position does, and brings
        // TopRow or LeftCol to the number that the caption announced.
        g.Perform(c.Msg, ScrollCode(ui::SB_THUMBPOSITION, 64));
        const bool vert = c.Msg == ui::WM_VSCROLL;
        const QString expected = (vert ? QStringLiteral("Row : ") : QStringLiteral("Col : ")) +
                                 QString::number(vert ? g.TopRow() : g.LeftCol()) + QStringLiteral(" of 50");
        EXPECT_EQ(g.ScrollHintWindow()->Caption(), expected);
    }
}

// With ScrollSynch on, tracking alone moves the grid and no release is sent. Position 127 is the
// end of the scale, so it must lead to the last top row and the last left column.
TEST(GridScrollHints, ScrollSynchMovesAlongWithTheThumb) {
    TShownGrid s(1000);
    ZOzeVuzuroVize& g = *s.G;
    g.SetColCount(50);
    g.ScrollSynch = true;
    g.Perform(ui::WM_VSCROLL, ScrollCode(ui::SB_THUMBTRACK, 127));
    EXPECT_EQ(g.TopRow(), 1000 - g.VisibleRowCount());
    g.Perform(ui::WM_HSCROLL, ScrollCode(ui::SB_THUMBTRACK, 127));
    EXPECT_EQ(g.LeftCol(), 50 - g.VisibleColCount());
}

// A line down closes the editor only when the grid is always editing. A jump to the right end
// closes it when there is no fixed column and the editor stands in column 0; with one fixed column
// and the editor in column 1 it stays open.
TEST(GridScrollHints, ScrollingClosesTheEditorWhereItWouldBeLeftBehind) {
    struct TCase {
        const char* Name;
        std::uint32_t Msg;
        int Code, Pos, FixedCols;
        bool AlwaysEdit, Open;
    };
    const TCase cases[] = {
        {"a line down while always editing", ui::WM_VSCROLL, ui::SB_LINEDOWN, 0, 1, true, false},
        {"a line down", ui::WM_VSCROLL, ui::SB_LINEDOWN, 0, 1, false, true},
        {"to the right end past the editor's column", ui::WM_HSCROLL, ui::SB_THUMBPOSITION, 127, 0, false,
         false},
        {"to the right end with a fixed column", ui::WM_HSCROLL, ui::SB_THUMBPOSITION, 127, 1, false, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TShownGrid s(100);
        ZOzeVuzuroVize& g = *s.G;
        g.SetColCount(30);
        g.SetFixedCols(c.FixedCols);
        g.SetOptions(g.Options() | ui::goEditing);
        g.Navigation().AlwaysEdit = c.AlwaysEdit;
        // The fixed columns come first, so the column with index FixedCols is the first one that
        // scrolls. The editor opens there, in column 0 or 1 depending on the case.
        g.SetCol(c.FixedCols);
        g.SetRow(1);
        g.SetFocus();  // the editor opens only in the focused grid
        g.SetEditorMode(true);
        ASSERT_TRUE(g.EditMode);
        g.Perform(c.Msg, ScrollCode(c.Code, c.Pos));
        EXPECT_EQ(g.EditorMode(), c.Open);
    }
}

// ---- the in-cell scroll bar --------------------------------------------------------------------------

TEST(GridCellScrollBar, ItsRequestsMoveItTenAtATimeAndReachTheCell) {
    struct TCase {
        const char* Name;
        int Code, Pos;
        int From, To;
    };
    // Range 0 .. 100 with a page of 10: positions 0 .. 91. The control moves 1 itself first.
    const TCase cases[] = {
        {"line up from 5", ui::SB_LINEUP, 0, 5, 0},          {"line down from 5", ui::SB_LINEDOWN, 0, 5, 16},
        {"page down from 5", ui::SB_PAGEDOWN, 0, 5, 91},     {"page up from 50", ui::SB_PAGEUP, 0, 50, 0},
        {"thumb track to 40", ui::SB_THUMBTRACK, 40, 5, 40}, {"line up at the top", ui::SB_LINEUP, 0, 0, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TShownGrid s(10);
        ZOzeVuzuroVize& g = *s.G;
        g.AddScrollBar(1, 2, false);
        g.SetScrollProp(1, 2, {10, 100});
        g.SetScrollPosition(1, 2, c.From);
        // The grid has one in-cell bar control, and these two fields say which cell it currently
        // stands for. Without them the request could not be stored for cell (1, 2) or reported
        // with its column and row.
        g.FScrollCol = 1;
        g.FScrollRow = 2;
        ui::TScrollBar& bar = *g.CellScrollBar();
        // The control and the cell keep their positions separately, so both are set to the same
        // start before the message is sent.
        bar.SetParams(c.From, 0, 100);
        bar.SetPageSize(10);
        std::vector<std::vector<int>> events;
        g.OnScrollCell = [&](ui::TComponent*, int col, int row, int pos, int min, int max) {
            events.push_back({col, row, pos, min, max});
        };
        // The last parameter names the control that sent the message. It lets the grid treat the
        // request as the cell's; the same message without it scrolls the grid's own rows.
        const ui::LRESULT result =
            g.Perform(ui::WM_VSCROLL, ScrollCode(c.Code, c.Pos), reinterpret_cast<ui::LPARAM>(&bar));
        EXPECT_EQ(bar.Position(), c.To);
        EXPECT_EQ(g.GetScrollPosition(1, 2), c.To);
        const bool moved = c.To != c.From;
        // The result tells whether the position changed. A line up at 0 has nowhere to go, so it
        // must return 0 and raise no event.
        EXPECT_EQ(result, moved ? 1 : 0);
        if (moved)
            EXPECT_EQ(events, (std::vector<std::vector<int>>{{1, 2, c.To, 0, 100}}));
        else
            EXPECT_TRUE(events.empty());
        EXPECT_EQ(g.TopRow(), 1) << "the grid itself does not scroll";
    }
}

// Here the message goes to the control and not to the grid, so the test covers the way from one to
// the other. The control's own step and the grid's ten add up to 30 + 1 + 10 = 41, and the cell
// must hold the same value.
TEST(GridCellScrollBar, ItsOwnArrowReachesTheGrid) {
    TShownGrid s(10);
    ZOzeVuzuroVize& g = *s.G;
    g.AddScrollBar(1, 2, false);
    g.SetScrollProp(1, 2, {10, 100});
    g.FScrollCol = 1;
    g.FScrollRow = 2;
    ui::TScrollBar& bar = *g.CellScrollBar();
    bar.SetParams(30, 0, 100);
    // What the control's own bar sends itself when its down arrow is pressed.
    bar.Perform(ui::WM_VSCROLL, ScrollCode(ui::SB_LINEDOWN));
    EXPECT_EQ(bar.Position(), 41);
    EXPECT_EQ(g.GetScrollPosition(1, 2), 41);
}

// ---- small writers beside the scroll bars --------------------------------------------------------

TEST(GridSmallWriters, KeepLineBreakIsOneSettingForTheWholeProcess) {
    ZOzeVuzuroVize a(nullptr), b(nullptr);
    a.SetHTMLKeepLineBreak(false);
    EXPECT_FALSE(grid::HTMLKeepLineBreak());
    b.Assign(&a);
    EXPECT_FALSE(b.HTMLKeepLineBreak());
    b.SetHTMLKeepLineBreak(true);
    EXPECT_TRUE(grid::HTMLKeepLineBreak());
    EXPECT_FALSE(a.HTMLKeepLineBreak()) << "each grid keeps what it was given";
}

// Reads the answer to WM_GETDLGCODE, by which a control says which keys it wants for itself.
// Characters are asked for when editing is off or AutoGotoWhenSorted is on; in the other cases the
// framework's answer stands. The arrow keys must be wanted in all four cases.
TEST(GridSmallWriters, TheGridWantsCharactersWhenTypingCannotEditOrSearchesTheSortedColumn) {
    struct TCase {
        ui::TGridOptions Options;
        bool AutoGoto, WantChars;
    };
    const TCase cases[] = {
        {ui::goFixedVertLine, false, true},               // no editing: typing searches
        {ui::goEditing | ui::goRowSelect, false, false},  // the framework's answer
        {ui::goEditing | ui::goRowSelect, true, true},    // typing goes to the sorted column
        {ui::goEditing, false, true},                     // the framework's answer
    };
    for (const TCase& c : cases) {
        ZOzeVuzuroVize g(nullptr);
        g.SetOptions(c.Options);
        g.Navigation().AutoGotoWhenSorted = c.AutoGoto;
        const ui::LRESULT code = g.Perform(ui::WM_GETDLGCODE);
        EXPECT_EQ((code & ui::DLGC_WANTCHARS) != 0, c.WantChars) << c.Options << " " << c.AutoGoto;
        EXPECT_NE(code & ui::DLGC_WANTARROWS, 0);
    }
}

// A grid that counts its repaint requests.
class TCountingGrid : public ZOzeVuzuroVize {
public:
    TCountingGrid() : ZOzeVuzuroVize(nullptr) {}
    int Invalidations = 0;
    // Counts the request and then passes it on, so the grid still behaves normally. Calls made
    // while the base class is being constructed do not arrive here, because the override is not
    // yet active then.
    void Invalidate() override {
        ++Invalidations;
        ZOzeVuzuroVize::Invalidate();
    }
};

// Each case pairs a writer with a check of the stored value and says whether a repaint must be
// requested. False is as strict as true: UpdateXYOffset and rewriting the same highlight colour
// must make no request at all.
TEST(GridSmallWriters, EachWriterStoresAndRepaints) {
    struct TCase {
        const char* Name;
        std::function<void(ZOzeVuzuroVize&)> Write;
        std::function<bool(ZOzeVuzuroVize&)> Stored;
        bool Repaints;
    };
    // The font and the picture are captured by reference in the table below, so they must stay
    // alive until the loop has finished.
    ui::TFont bold;
    bold.SetSize(13);
    TBackGround picture;
    picture.SetTop(7);
    const TCase cases[] = {
        {"ActiveCellShow", [](ZOzeVuzuroVize& g) { g.SetActiveCellShow(true); },
         [](ZOzeVuzuroVize& g) { return g.ActiveCellShow; }, true},
        {"ActiveCellColor", [](ZOzeVuzuroVize& g) { g.SetActiveCellColor(0x123456); },
         [](ZOzeVuzuroVize& g) { return g.ActiveCellColor == 0x123456u; }, true},
        {"ActiveCellColorTo", [](ZOzeVuzuroVize& g) { g.SetActiveCellColorTo(0x654321); },
         [](ZOzeVuzuroVize& g) { return g.ActiveCellColorTo == 0x654321u; }, true},
        {"ActiveCellFont", [&](ZOzeVuzuroVize& g) { g.SetActiveCellFont(bold); },
         [](ZOzeVuzuroVize& g) { return g.ActiveCellFont().Size() == 13; }, true},
        {"BackGround", [&](ZOzeVuzuroVize& g) { g.SetBackGround(picture); },
         [](ZOzeVuzuroVize& g) { return g.BackGround().Top() == 7; }, true},
        {"XYOffset",
         [](ZOzeVuzuroVize& g) {
             g.SetXYOffset({5, 6});
         },
         [](ZOzeVuzuroVize& g) {
             return g.XYOffset == ui::TPoint{5, 6};
         },
         true},
        {"UpdateXYOffset", [](ZOzeVuzuroVize& g) { g.UpdateXYOffset(3, 4); },
         [](ZOzeVuzuroVize& g) {
             return g.XYOffset == ui::TPoint{3, 4};
         },
         false},
        {"the same highlight colour", [](ZOzeVuzuroVize& g) { g.SetHighlightColor(g.HighlightColor); },
         [](ZOzeVuzuroVize&) { return true; }, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TCountingGrid g;
        // Anything counted during setup is dropped, so the number afterwards belongs to the writer
        // alone.
        g.Invalidations = 0;
        c.Write(g);
        EXPECT_TRUE(c.Stored(g));
        EXPECT_EQ(g.Invalidations > 0, c.Repaints);
    }
}

// The renderer is given only a canvas, a text and a rectangle, never the grid. That the colours
// show up in its output means the grid's setters store them where the renderer reads them without
// a grid.
TEST(GridSmallWriters, TheHighlightColoursReachTheRenderer) {
    ZOzeVuzuroVize g(nullptr);
    g.SetHighlightColor(ui::clLime);
    g.SetHighlightTextColor(ui::clRed);
    ui::TBitmap bmp(120, 20);
    ui::TCanvas& c = bmp.Canvas();
    // A plain white ground makes sure that lime or red pixels found later can come only from the
    // rendered text.
    c.Brush.SetColor(ui::clWhite);
    c.FillRect(ui::TRect{0, 0, 120, 20});
    THTMLRenderParams p;
    p.Rect = ui::TRect{0, 0, 120, 20};
    RenderHTMLText(c, QStringLiteral("a<HI>www</HI>b"), p);
    // The colours outlive this grid as far as the renderer is concerned, so the system highlight
    // colours are set again for the tests that follow.
    g.SetHighlightColor(ui::clHighlight);
    g.SetHighlightTextColor(ui::clHighlightText);
    int lime = 0, red = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 120; ++x) {
            // The mask removes the alpha byte so that the colour can be compared directly. Lime
            // fills an area and is matched exactly; red is drawn as text, whose edges may blend
            // with the ground, so a range of reds is accepted.
            const QRgb px = bmp.Image().pixel(x, y) & 0xFFFFFF;
            lime += px == 0x00FF00;
            red += qRed(px) > 200 && qGreen(px) < 60 && qBlue(px) < 60;
        }
    EXPECT_GT(lime, 0);
    EXPECT_GT(red, 0);
}

TEST(GridSmallWriters, TheRowIndicatorCopiesThePictureAndRepaintsTheCurrentRowsIndicatorCell) {
    TShownGrid s(10);
    ZOzeVuzuroVize& g = *s.G;
    g.SetRow(3);
    ui::TBitmap arrow(8, 8);
    // Painting now empties the invalid region that showing the form and changing the row left
    // behind. Whatever is invalid after the next call was caused by the new indicator, so row 5
    // can be checked as untouched.
    g.Repaint();
    g.SetRowIndicator(arrow);
    EXPECT_EQ(g.RowIndicator().Width(), 8);
    const ui::TRect cell = g.CellRect(0, 3);
    EXPECT_TRUE(g.InvalidRegion().contains(QPoint(cell.Left + 1, cell.Top + 1)));
    EXPECT_FALSE(g.InvalidRegion().contains(QPoint(cell.Left + 1, g.CellRect(0, 5).Top + 1)));
}

// Points the settings variable at a file in a temporary folder before each test, so the machine's
// own settings do not decide the result. The test itself never creates that file. Members are
// destroyed in reverse order, so Env goes before the folder does.
class GridAutoThemeAdapt : public ::testing::Test {
protected:
    os::testing::TTempFolder Dir{"autothemeadapt"};
    os::testing::TSavedEnvironment Env{"ZELTO_SETTINGS_FILE"};
    void SetUp() override { ::setenv("ZELTO_SETTINGS_FILE", (Dir.Path() / "settings.reg").c_str(), 1); }
};

// Turning the option on must change the style and the colours at once, without a paint or a
// message, and the search footer must follow in both directions.
TEST_F(GridAutoThemeAdapt, SwitchingOnAdaptsAtOnceAndTheSearchFooterFollows) {
    ZOzeVuzuroVize g(nullptr);
    g.SetAutoThemeAdapt(true);
    EXPECT_TRUE(g.AutoThemeAdapt);
    EXPECT_TRUE(g.SearchFooter().AutoThemeAdapt());
    EXPECT_EQ(g.ComponentStyle(), tsOffice2003Blue) << "no Office: the desktop's blue scheme";
    EXPECT_EQ(g.ActiveCellColor, 0x94E6FBu);
    // A colour that belongs to no scheme is written straight to the field. If switching off
    // applied or restored a scheme, this value would be lost.
    g.ActiveCellColor = 0x010101;
    g.SetAutoThemeAdapt(false);
    EXPECT_FALSE(g.SearchFooter().AutoThemeAdapt());
    EXPECT_EQ(g.ActiveCellColor, 0x010101u) << "switching off keeps the colours";
}

}  // namespace
}  // namespace grid
