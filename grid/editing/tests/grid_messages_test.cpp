// The grid timer on the fake clock (search text expiry, hovering, blinking cells) and the size
// step (proportional columns, the stretch column and its scroll bar).
#include "grid/core/companion_settings.h"
#include "grid/core/navigation_settings.h"
#include "grid/core/support_lists.h"
#include "message_grid.h"
#include "platform/ui/label.h"
#include "platform/ui/scrolling.h"
#include "platform/ui/window_messages.h"

namespace editingtest {
namespace {

using GridTimer = MessageGridFixture;

// The timer ticks every 500 ms, so 1000 ms hold two ticks and 2000 ms four, wherever in the period
// the text was typed. The text must outlive the first two and be gone after the fourth.
TEST_F(GridTimer, TypedSearchTextIsKeptAtOneSecondAndGoneAtTwo) {
    grid->Navigation().AutoGotoIncremental = true;
    // The last character may come at any point of the timer's period.
    for (int phase : {0, 1, 250, 499}) {
        // The phases add up over the rounds, while the 2000 ms of each round are whole periods.
        // Measured from the first round, the texts start at 0, 1, 251 and 750 ms, the last being
        // 250 ms into a period.
        uitest::FakeClock().Advance(phase);
        grid->SearchInc = "ab";
        // No key is pressed here, so the tick count is restarted by hand along with the text.
        grid->SearchTics = 0;
        uitest::FakeClock().Advance(1000);
        EXPECT_EQ(grid->SearchInc, "ab") << phase;
        uitest::FakeClock().Advance(1000);
        EXPECT_EQ(grid->SearchInc, "") << phase;
        EXPECT_EQ(grid->SearchTics, 0) << phase;
    }
}

TEST_F(GridTimer, SearchTextStaysWithoutIncrementalGoto) {
    grid->SearchInc = "ab";
    grid->SearchTics = 0;
    const int ticks = grid->TimerTicks();
    uitest::FakeClock().Advance(3000);
    EXPECT_EQ(grid->SearchInc, "ab");
    // Six ticks in 3000 ms prove that the timer was running, so the text was kept by choice and
    // not for want of a tick.
    EXPECT_EQ(grid->TimerTicks() - ticks, 6);
}

TEST_F(GridTimer, HoveringMovesToTheDataCellUnderARestingPointerNeverToAFixedOne) {
    grid->Hovering = true;
    struct TCase {
        int Col, Row;
        bool Moves;
    };
    // Row 0 and column 0 are fixed. Over (0, 2) the row must not follow either: both coordinates
    // stay at 1. The last case changes the row alone.
    const TCase cases[] = {{3, 4, true}, {0, 2, false}, {2, 0, false}, {0, 0, false}, {1, 2, true}};
    for (const TCase& c : cases) {
        grid->SetCol(1);
        grid->SetRow(1);
        const ui::TPoint p = CellCentre(c.Col, c.Row);
        uitest::MouseMove(grid, p.X, p.Y);
        // One timer period, so exactly one tick sees the resting pointer.
        uitest::FakeClock().Advance(500);
        EXPECT_EQ(grid->Col(), c.Moves ? c.Col : 1) << c.Col << "," << c.Row;
        EXPECT_EQ(grid->Row(), c.Moves ? c.Row : 1) << c.Col << "," << c.Row;
        if (c.Moves) {
            EXPECT_TRUE(grid->Focused());
        }
    }
    // Beside the cells nothing moves either.
    grid->SetBounds(10, 10, 280, 160);
    // The last case left the current cell in column 1, so a 1 below means that nothing moved.
    uitest::MouseMove(grid, 260, 50);
    uitest::FakeClock().Advance(500);
    EXPECT_EQ(grid->Col(), 1);
}

TEST_F(GridTimer, HoveringOffLeavesTheCurrentCell) {
    const ui::TPoint p = CellCentre(3, 4);
    uitest::MouseMove(grid, p.X, p.Y);
    uitest::FakeClock().Advance(1000);
    EXPECT_EQ(grid->Col(), 1);
    EXPECT_EQ(grid->Row(), 1);
}

TEST_F(GridTimer, BlinkingRepaintsOnlyTheShownBlinkTaggedCells) {
    grid->EnableBlink = true;
    grid->SetRowCount(12);
    // The tag counts in any letter case, after other text, and in fixed cells too. Cell (2, 2) has
    // only another tag and (1, 10) is scrolled out of view, so neither may be repainted.
    grid->SetCells(1, 1, "<BLINK>one</BLINK>");
    grid->SetCells(3, 2, "x<blink>two</blink>");
    grid->SetCells(2, 0, "<Blink>head</Blink>");
    grid->SetCells(0, 3, "<BLINK>side</BLINK>");
    grid->SetCells(2, 2, "plain <B>bold</B>");
    grid->SetCells(1, 10, "<BLINK>below</BLINK>");
    // Paints everything pending, so the invalid region after the tick holds only what the tick
    // added.
    grid->Update();
    ASSERT_LT(grid->TopRow() + grid->VisibleRowCount(), 10);  // row 10 is not shown
    const bool phase = grid->GridBlink();

    uitest::FakeClock().Advance(500);
    EXPECT_NE(grid->GridBlink(), phase);
    QRegion expected;
    for (auto [col, row] : {std::pair{1, 1}, {3, 2}, {2, 0}, {0, 3}})
        expected |= grid->CellRect(col, row).ToQRect();
    // Equality of the whole region catches a cell repainted needlessly as well as one forgotten.
    EXPECT_EQ(grid->InvalidRegion(), expected);

    grid->Update();
    grid->EnableBlink = false;
    uitest::FakeClock().Advance(500);
    EXPECT_TRUE(grid->InvalidRegion().isEmpty());
}

// The framework's scroll timer of a range drag below the cells scrolls, unless partial rows must
// not scroll into view.
TEST_F(GridTimer, TheRangeDragScrollTimerScrollsOnlyWithoutNoScrollOnPartialRow) {
    grid->SetRowCount(20);
    for (bool keep : {false, true}) {
        grid->MouseActions().NoScrollOnPartialRow = keep;
        // The first round scrolls the grid, so the top row and the current row are put back before
        // the cell's position is worked out.
        grid->SetTopRow(1);
        grid->SetRow(1);
        const ui::TPoint p = CellCentre(1, 2);
        uitest::MouseDown(grid, p.X, p.Y);
        // The pointer is held 30 pixels below the client area with the button down. From here on
        // only the timer can scroll, as no further move is sent.
        uitest::MouseMove(grid, p.X, grid->ClientHeight() + 30, Qt::LeftButton);
        uitest::FakeClock().Advance(60);
        if (keep) {
            EXPECT_EQ(grid->TopRow(), 1);
        } else {
            EXPECT_GT(grid->TopRow(), 1);
        }
        uitest::MouseUp(grid, p.X, grid->ClientHeight() + 30);
    }
}

using GridSize = MessageGridFixture;

TEST_F(GridSize, AShownSearchPanelIsDockedAtTheBottom32PixelsHigh) {
    auto* panel = new ui::TPanel(grid);
    panel->SetParent(grid);
    panel->SetBounds(0, 0, 50, 10);
    grid->Panel = panel;
    grid->SetBounds(10, 10, 260, 170);
    EXPECT_EQ(panel->Height(), 32);
    EXPECT_EQ(panel->Align(), ui::alBottom);
    EXPECT_EQ(panel->Top(), grid->ClientHeight() - 32);
    EXPECT_EQ(panel->Width(), grid->ClientWidth());

    panel->SetVisible(false);
    // The docking is undone by hand, so that a hidden panel which the size step still touched
    // would show it.
    panel->SetAlign(ui::alNone);
    panel->SetHeight(10);
    grid->SetBounds(10, 10, 240, 160);
    EXPECT_EQ(panel->Height(), 10);
    EXPECT_EQ(panel->Align(), ui::alNone);
}

TEST_F(GridSize, ColumnsFollowTheGridWidthInProportion) {
    struct TCase {
        bool NormalOnly;
        int FixedWidth;  // column 0 after the resize
    };
    for (const TCase& c : {TCase{false, 75}, TCase{true, 50}}) {
        // In the second round the switch is still on and this resize scales the columns, so the
        // widths, the original sizes and the old size are written after it.
        grid->SetBounds(10, 10, 400, 160);
        for (int col = 0; col < 5; ++col) grid->SetColWidths(col, col == 0 ? 50 : 100);
        grid->OrigColSizes().Clear();
        for (int col = 0; col < 5; ++col) grid->OrigColSizes().Add(col == 0 ? 50 : 100);
        grid->SetOldSize(400);
        grid->ColumnSize().SynchWithGrid = true;
        grid->ColumnSize().SynchNormalCellsOnly = c.NormalOnly;
        // From 400 to 600 the factor is 1.5: 100 becomes 150 and the fixed column's 50 becomes 75,
        // or stays 50 when only normal cells follow.
        grid->SetBounds(10, 10, 600, 160);
        EXPECT_EQ(grid->ColWidths(0), c.FixedWidth) << c.NormalOnly;
        for (int col = 1; col < 5; ++col) EXPECT_EQ(grid->ColWidths(col), 150) << col;
    }
    // Without the switch the widths stay.
    grid->ColumnSize().SynchWithGrid = false;
    grid->SetBounds(10, 10, 300, 160);
    EXPECT_EQ(grid->ColWidths(1), 150);
}

TEST_F(GridSize, NarrowingAStretchedGridKeepsTheStretchColumnAndShowsTheHorizontalBar) {
    int resizes = 0;
    grid->OnGridResize = [&](ui::TComponent*) { ++resizes; };
    grid->SetColCount(4);
    grid->ColumnSize().SetStretch(true);
    grid->SetBounds(10, 10, 300, 160);
    // Columns 0 to 2 keep 40 each; column 3 is the stretched one and takes what is left of the
    // client width.
    const int others = 3 * 40;
    const int stretched = grid->ColWidths(3);
    EXPECT_EQ(stretched, grid->ClientWidth() - others);
    EXPECT_FALSE(grid->WindowScrollBars().Visible(ui::SB_HORZ));
    EXPECT_GE(resizes, 1);

    resizes = 0;
    // At most 100 pixels cannot hold the other columns' 120, so nothing is left to stretch into.
    // Column 3 keeps its last width, the bar appears, and OnGridResize is not fired.
    grid->SetBounds(10, 10, 100, 160);  // the client area is narrower than the other columns
    EXPECT_EQ(grid->ColWidths(3), stretched);
    for (int col = 0; col < 3; ++col) EXPECT_EQ(grid->ColWidths(col), 40);
    EXPECT_TRUE(grid->WindowScrollBars().Visible(ui::SB_HORZ));
    EXPECT_EQ(resizes, 0);

    grid->SetBounds(10, 10, 400, 160);  // wide again: stretched to the new width, no bar
    EXPECT_FALSE(grid->WindowScrollBars().Visible(ui::SB_HORZ));
    EXPECT_EQ(grid->ColWidths(3), grid->ClientWidth() - others);
    EXPECT_GE(resizes, 1);
}

TEST_F(GridSize, WithoutStretchingABarTheScrollBarsSettingLacksStaysHidden) {
    grid->SetScrollBars(ui::ssVertical);
    grid->SetBounds(10, 10, 100, 160);  // the columns do not fit
    EXPECT_FALSE(grid->WindowScrollBars().Visible(ui::SB_HORZ));
}

TEST_F(GridSize, TheBackgroundIsNeverErased) {
    EXPECT_EQ(grid->Perform(ui::WM_ERASEBKGND, 0, 0), 0);
    const ui::TPoint p = CellCentre(1, 1);
    // Taken before the colour changes. An erase would fill with the new red, so an unchanged pixel
    // shows that the message painted nothing.
    const ui::TColor before = grid->SurfacePixel(p.X, p.Y);
    grid->SetColor(ui::clRed);
    grid->Perform(ui::WM_ERASEBKGND, 0, 0);
    EXPECT_EQ(grid->SurfacePixel(p.X, p.Y), before);
}

}  // namespace
}  // namespace editingtest
