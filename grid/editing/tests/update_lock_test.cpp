// The update lock: nested blocks paint once at their end, the quiet StartUpdate / ResetUpdate
// pair, a hidden grid's blocks, WM_PAINT inside a block, and the grid's control messages.
#include "message_grid.h"
#include "platform/ui/application.h"
#include "platform/ui/messages.h"

namespace editingtest {
namespace {

using grid::ZOzeVuzuroVize;

// Counts WM_SETREDRAW sent to one window while it lives.
class TRedrawCounter {
public:
    // Count is declared before FHook, so it is already 0 when the hook goes in. The lambda keeps
    // this, which ties the hook's life to the object's.
    explicit TRedrawCounter(ui::TWinControl* target)
        : FHook(ui::AddCallWndProcHook([this, target](ui::TWinControl* w, const ui::TMessage& m) {
              // The hook is handed the window along with the message, so both are compared;
              // WM_SETREDRAW sent to another control leaves Count alone.
              if (w == target && m.Msg == ui::WM_SETREDRAW) ++Count;
          })) {}
    // Without this the hook would outlive the counter and write to Count through a dangling
    // pointer.
    ~TRedrawCounter() { ui::RemoveCallWndProcHook(FHook); }
    // A copy would hold the same hook number and remove it a second time, while the lambda went on
    // counting in the original.
    TRedrawCounter(const TRedrawCounter&) = delete;
    TRedrawCounter& operator=(const TRedrawCounter&) = delete;
    int Count = 0;

private:
    int FHook;
};

using UpdateLock = MessageGridFixture;

TEST_F(UpdateLock, NestedBlocksPaintNothingUntilTheLastEndWhichRepaintsOnce) {
    const ui::TPoint p = CellCentre(2, 2);
    const ui::TColor before = grid->SurfacePixel(p.X, p.Y);
    // If the pixel were red from the start, the last check for red would pass without any paint.
    ASSERT_NE(before, ui::clRed);

    grid->BeginUpdate();
    grid->BeginUpdate();
    EXPECT_EQ(grid->UpdateCount(), 2);
    EXPECT_TRUE(grid->LockUpdate());
    grid->SetColors(2, 2, ui::clRed);
    grid->Invalidate();
    // The inner end takes the count from 2 to 1. The grid is still locked, so the Update and Flush
    // that follow must leave both Paints and the old pixel as they are.
    grid->EndUpdate();
    EXPECT_EQ(grid->UpdateCount(), 1);
    grid->Update();
    uitest::Flush();
    EXPECT_EQ(grid->Paints, 0);
    EXPECT_EQ(grid->SurfacePixel(p.X, p.Y), before);

    grid->EndUpdate();
    EXPECT_EQ(grid->UpdateCount(), 0);
    EXPECT_FALSE(grid->LockUpdate());
    grid->Update();
    uitest::Flush();
    // A second Update with nothing left invalid must not paint; if the end had queued more than
    // one repaint, Paints would pass 1 here.
    grid->Update();
    EXPECT_EQ(grid->Paints, 1);
    EXPECT_EQ(grid->SurfacePixel(p.X, p.Y), ui::clRed);
    // The whole client area was painted again, not only the changed cell.
    EXPECT_TRUE(grid->InvalidRegion().isEmpty());
}

TEST_F(UpdateLock, BeginAndEndTurnRedrawingOffAndOnStartAndResetSendNothing) {
    TRedrawCounter redraws(grid);
    grid->BeginUpdate();
    EXPECT_EQ(redraws.Count, 1);
    EXPECT_FALSE(grid->RedrawEnabled());
    grid->EndUpdate();
    EXPECT_EQ(redraws.Count, 2);
    EXPECT_TRUE(grid->RedrawEnabled());

    // EndUpdate left a repaint pending. It is carried out before the counters are zeroed, or it
    // would be counted against StartUpdate and ResetUpdate below.
    grid->Update();
    grid->Paints = 0;
    redraws.Count = 0;
    grid->StartUpdate();
    EXPECT_EQ(grid->UpdateCount(), 1);
    grid->ResetUpdate();
    EXPECT_EQ(grid->UpdateCount(), 0);
    EXPECT_EQ(redraws.Count, 0);
    grid->Update();
    EXPECT_EQ(grid->Paints, 0);  // nothing was invalidated either

    // ResetUpdate also ends the blocks around it.
    grid->StartUpdate();
    // Two starts bring the count to 2 and a single ResetUpdate takes it straight to 0, where
    // EndUpdate would have left 1.
    grid->StartUpdate();
    grid->ResetUpdate();
    EXPECT_EQ(grid->UpdateCount(), 0);
    EXPECT_EQ(redraws.Count, 0);
}

TEST_F(UpdateLock, AnEndAfterAResetInsideABlockTurnsRedrawingBackOn) {
    grid->BeginUpdate();
    grid->StartUpdate();
    grid->ResetUpdate();  // ends the outer block too, redrawing still off
    ASSERT_FALSE(grid->RedrawEnabled());
    // The count is already 0 here, yet EndUpdate must still switch redrawing on; if it returned
    // early on a zero count, the grid would stay frozen.
    grid->EndUpdate();
    EXPECT_EQ(grid->UpdateCount(), 0);
    EXPECT_TRUE(grid->RedrawEnabled());
    grid->Update();
    EXPECT_EQ(grid->Paints, 1);
}

TEST_F(UpdateLock, AHiddenGridCountsNoBlock) {
    grid->SetVisible(false);
    grid->SetLockUpdate(true);
    EXPECT_EQ(grid->UpdateCount(), 0);
    EXPECT_FALSE(grid->LockUpdate());
    grid->BeginUpdate();
    EXPECT_EQ(grid->UpdateCount(), 0);
    // The two calls made while hidden must leave nothing behind: the next lock gives 1, not 2 or
    // 3.
    grid->SetVisible(true);
    grid->SetLockUpdate(true);
    EXPECT_EQ(grid->UpdateCount(), 1);
    grid->SetLockUpdate(false);
    EXPECT_EQ(grid->UpdateCount(), 0);
    grid->EndUpdate();  // never below zero
    EXPECT_EQ(grid->UpdateCount(), 0);
}

TEST_F(UpdateLock, AGridHiddenInsideABlockPaintsAgainOnceShown) {
    grid->BeginUpdate();
    grid->SetVisible(false);
    grid->SetColors(2, 3, ui::clRed);
    // The block was counted while the grid was visible, so its end must count down although the
    // grid is now hidden. A count left at 1 would keep the grid locked after it is shown.
    grid->EndUpdate();
    EXPECT_EQ(grid->UpdateCount(), 0);
    grid->SetVisible(true);
    uitest::Flush();
    grid->Update();
    // Showing the grid may cause more than one paint, so just a lower bound is checked.
    EXPECT_GE(grid->Paints, 1);
    const ui::TPoint p = CellCentre(2, 3);
    EXPECT_EQ(grid->SurfacePixel(p.X, p.Y), ui::clRed);
}

TEST_F(UpdateLock, APaintInsideABlockPaintsNothingAndTheAreaStaysInvalid) {
    grid->StartUpdate();  // redrawing stays on: only the grid's own paint handler holds back
    grid->SetColors(3, 3, ui::clRed);
    grid->Invalidate();
    grid->Update();
    EXPECT_EQ(grid->Paints, 0);
    EXPECT_FALSE(grid->InvalidRegion().isEmpty());
    // Sent directly, WM_PAINT reaches the handler without going through Update; it answers 0 and
    // paints nothing.
    EXPECT_EQ(grid->Perform(ui::WM_PAINT, 0, 0), 0);
    EXPECT_EQ(grid->Paints, 0);

    // ResetUpdate invalidates nothing itself, so the paint in the next Update comes from the area
    // that stayed invalid during the block.
    grid->ResetUpdate();
    grid->Update();
    EXPECT_EQ(grid->Paints, 1);
    const ui::TPoint p = CellCentre(3, 3);
    EXPECT_EQ(grid->SurfacePixel(p.X, p.Y), ui::clRed);
}

// The accelerators of the search footer's buttons: a button takes its character only while the
// footer and the button are shown and the button is enabled.
TEST_F(UpdateLock, TheFindNextAcceleratorReachesItsHandlerOnlyWhileFooterAndButtonAreUsable) {
    auto* next = new ui::TButton(form.get());
    next->SetCaption("Find &next");
    auto* prev = new ui::TButton(form.get());
    prev->SetCaption("Find &previous");
    auto* hilite = new ui::TButton(form.get());
    hilite->SetCaption("&Highlight");
    // The slots matter: the clicks of 0, 1 and 2 are expected in ForwardClicks, BackwardClicks and
    // HighlightClicks.
    grid->Buttons[0] = next;
    grid->Buttons[1] = prev;
    grid->Buttons[2] = hilite;

    struct TCase {
        bool Footer, Visible, Enabled;
        // Serves as both the message result and the number of clicks: 1 means taken and handled
        // once, 0 means passed on.
        int Expected;
    };
    // The first case meets all three conditions, the next three drop one each, and the last drops
    // them all.
    const TCase cases[] = {
        {true, true, true, 1},  {false, true, true, 0},   {true, false, true, 0},
        {true, true, false, 0}, {false, false, false, 0},
    };
    for (const TCase& c : cases) {
        grid->SearchFooter().SetVisible(c.Footer);
        next->SetVisible(c.Visible);
        next->SetEnabled(c.Enabled);
        grid->ForwardClicks = 0;
        // The capital N against the caption's small n also shows that case is ignored, as does the
        // small h for "&Highlight" below.
        const auto result = grid->Perform(ui::CM_DIALOGCHAR, u'N', 0);
        EXPECT_EQ(result, c.Expected) << c.Footer << c.Visible << c.Enabled;
        EXPECT_EQ(grid->ForwardClicks, c.Expected) << c.Footer << c.Visible << c.Enabled;
    }

    // The other buttons answer their own characters; a character of none goes on.
    grid->SearchFooter().SetVisible(true);
    // The last case left the find-next button hidden and disabled; the other two must answer
    // regardless of it.
    EXPECT_EQ(grid->Perform(ui::CM_DIALOGCHAR, u'p', 0), 1);
    EXPECT_EQ(grid->Perform(ui::CM_DIALOGCHAR, u'h', 0), 1);
    EXPECT_EQ(grid->Perform(ui::CM_DIALOGCHAR, u'x', 0), 0);
    EXPECT_EQ(grid->BackwardClicks, 1);
    EXPECT_EQ(grid->HighlightClicks, 1);
    EXPECT_EQ(grid->ForwardClicks, 0);
}

TEST_F(UpdateLock, EnablingRepaintsTheWholeGrid) {
    grid->SetEnabled(false);
    // Read before any Update, since painting would empty the region.
    EXPECT_EQ(grid->InvalidRegion(), QRegion(grid->ClientRect().ToQRect()));
}

TEST_F(UpdateLock, ACursorChangeEndsTheHoverSelectModeUnlessTheHoverStepMadeIt) {
    grid->SetMouseSelectMode(grid::msColumn, true);
    // The mode was set with true as its second argument, so this cursor change leaves msColumn
    // standing; set again with false, the same mode falls back to msNormal at the next change.
    grid->SetCursor(ui::crHSplit);
    EXPECT_EQ(grid->MouseSelectMode(), grid::msColumn);
    grid->SetMouseSelectMode(grid::msColumn, false);
    grid->SetCursor(ui::crDefault);
    EXPECT_EQ(grid->MouseSelectMode(), grid::msNormal);
}

TEST_F(UpdateLock, ResettingTheFixedCellHighlightClearsTheStatesAndRepaintsTheHoveredCell) {
    grid->SetFixedSizingStates();
    grid->SetHoverFixedCell(2, 0);
    grid->ResetFixedCellHighlight();  // without HoverFixedCells the hovered cell is not the grid's
    EXPECT_FALSE(grid->AnyFixedSizingState());
    EXPECT_EQ(grid->HoverFixedCell(), (ui::TPoint{2, 0}));
    EXPECT_TRUE(grid->InvalidRegion().isEmpty());

    grid->HoverFixedCells = grid::hfAll;
    // The first call kept the hovered cell and left the region empty, so the region checked below
    // comes from this call alone: the rectangle of cell (2, 0), with the hover reset to (-1, -1).
    grid->ResetFixedCellHighlight();
    EXPECT_EQ(grid->HoverFixedCell(), (ui::TPoint{-1, -1}));
    EXPECT_EQ(grid->InvalidRegion(), QRegion(grid->CellRect(2, 0).ToQRect()));
}

}  // namespace
}  // namespace editingtest
