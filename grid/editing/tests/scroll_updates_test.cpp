// What happens when the grid's visible area moves, the controls of cells, the search bar's
// layout and events, and the small hooks of the grid.
#include <gtest/gtest.h>

#include <memory>

#include "grid/core/cell_properties.h"
#include "grid/core/search_footer.h"
#include "grid/core/search_panel.h"
#include "grid/core/string_grid.h"
#include "grid/core/support_lists.h"
#include "grid/editing/editor_kinds.h"
#include "platform/ui/application.h"
#include "platform/ui/forms.h"
#include "platform/ui/label.h"
#include "platform/ui/layered.h"
#include "platform/ui/testing/harness.h"

namespace {

using namespace grid;

// Counts the search bar's six events as the grid receives them.
class THookGrid : public ZOzeVuzuroVize {
public:
    using ZOzeVuzuroVize::ZOzeVuzuroVize;
    // The overrides below don't call the base versions, so an event adds one word here and the
    // grid's own reaction to it doesn't run. The words stand in call order.
    QStringList Log;
    void SearchEditChange() override { Log << "edit"; }
    void SearchForwardClick() override { Log << "forward"; }
    void SearchBackwardClick() override { Log << "backward"; }
    void SearchCloseClick() override { Log << "close"; }
    void SearchHighLightClick() override { Log << "highlight"; }
    void SearchMatchCaseClick() override { Log << "match case"; }
};

// 10 x 40 cells of 60 x 20 with one fixed row and column.
class ScrollUpdatesFixture : public ::testing::Test {
protected:
    void SetUp() override {
        GridUnitStartup();
        form.reset(uitest::NewForm(50, 50, 620, 360));
        g = MakeGrid(0);
        g->SetFocus();
        uitest::Flush();
    }
    // The form is deactivated before it is destroyed. The grids go with it as their owner, so `g`
    // dangles from the reset until the next SetUp, and the final flush must not rely on it.
    void TearDown() override {
        if (ui::ActiveForm()) ui::ActivateForm(nullptr);
        form.reset();
        uitest::Flush();
    }
    // Builds a grid at the given left edge so that a second one can stand beside the first. 10
    // columns of 60 pixels and 40 rows of 20 need 600 x 800 pixels against the 300 x 200 given,
    // which leaves room to scroll both ways. The counts are set before the texts so that each text
    // has a cell to go to.
    THookGrid* MakeGrid(int left) {
        auto* grid = new THookGrid(form.get());
        grid->SetParent(form.get());
        grid->SetBounds(left, 0, 300, 200);
        grid->SetDefaultColWidth(60);
        grid->SetDefaultRowHeight(20);
        grid->SetColCount(10);
        grid->SetRowCount(40);
        grid->SetFixedRows(1);
        grid->SetFixedCols(1);
        grid->SetOptions(grid->Options() | ui::goEditing);
        for (int r = 0; r < 40; ++r)
            for (int c = 0; c < 10; ++c) grid->SetCells(c, r, QStringLiteral("%1:%2").arg(c).arg(r));
        return grid;
    }
    // Opens an editor of the given kind on a cell. The handler stays installed after the return,
    // hence the capture by value. A failed assertion here leaves this helper but not the test that
    // called it.
    void OpenEditor(TEditorType kind, int col, int row) {
        g->OnGetEditorType = [kind](ui::TComponent*, int, int, TEditorType& e) { e = kind; };
        g->FocusCell(col, row);
        g->ShowInplaceEdit();
        ASSERT_TRUE(g->EditMode);
    }

    std::unique_ptr<ui::TForm> form;
    THookGrid* g = nullptr;
};

// ---- scrolling with an editor open ------------------------------------------------------------------

TEST_F(ScrollUpdatesFixture, ScrollingClosesEditorsThatCannotFollow) {
    struct Case {
        TEditorType kind;
        bool staysOpen;
    };
    const Case cases[] = {
        {edNormal, true}, {edUpperCase, true}, {edNumeric, false}, {edComboEdit, false}, {edSpinEdit, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        // Back to the first data row, since the round before left the top row at 2. Row 3 is in
        // view before and after the scroll to 2, so an editor that closes does so because of its
        // kind and not because its cell went out of sight.
        g->SetTopRow(1);
        OpenEditor(c.kind, 2, 3);
        g->SetTopRow(2);
        EXPECT_EQ(g->EditMode, c.staysOpen);
        // Closes the editors that stayed open, so that the next kind starts with none.
        g->HideInplaceEdit();
    }
}

TEST_F(ScrollUpdatesFixture, AComboEditorClosedByScrollingKeepsItsText) {
    OpenEditor(edComboEdit, 2, 3);
    ui::TWinControl* editor = g->EditorControl(edComboEdit);
    ASSERT_NE(editor, nullptr);
    // The text goes straight into the control and nothing confirms it, so it can reach the cell
    // only if closing by the scroll stores it.
    editor->SetText(QStringLiteral("typed"));
    g->SetTopRow(2);
    EXPECT_FALSE(g->EditMode);
    EXPECT_FALSE(editor->Visible());
    EXPECT_EQ(g->Cells(2, 3), "typed");
}

// ---- controls of cells --------------------------------------------------------------------------

TEST_F(ScrollUpdatesFixture, ControlsFollowTheirCellsAndFixedOnesStay) {
    auto* fixedCtl = new ui::TPanel(g);
    fixedCtl->SetParent(g);
    auto* dataCtl = new ui::TPanel(g);
    dataCtl->SetParent(g);
    g->GetCellProperties(0, 3)->SetControl(fixedCtl);
    g->GetCellProperties(2, 3)->SetControl(dataCtl);
    // Setting a control in the cell properties is followed by this update, which must be done
    // before the counts and positions below are read. The scrolls further down do without it, so
    // scrolling has to move the controls by itself.
    g->CellControlsUpdate(true);
    EXPECT_EQ(g->NumCellControls(), 2);
    EXPECT_EQ(g->ControlList().Count(), 2);

    // Kept for the later check that scrolling back returns the control to the same place. The
    // control starts one pixel left of and above the cell and is one pixel larger, so its far
    // edges meet the cell's: for a cell from 120 to 180 it starts at 119, is 61 wide and ends at
    // 180.
    const ui::TRect cell = g->CellRect(2, 3);
    EXPECT_TRUE(dataCtl->Visible());
    EXPECT_EQ(dataCtl->Left(), cell.Left - 1);
    EXPECT_EQ(dataCtl->Top(), cell.Top - 1);
    EXPECT_EQ(dataCtl->Width(), cell.Right - cell.Left + 1);
    EXPECT_EQ(dataCtl->Height(), cell.Bottom - cell.Top + 1);
    EXPECT_TRUE(fixedCtl->Visible());

    // Sideways: the data column leaves the view, the fixed column stays.
    g->SetLeftCol(4);
    EXPECT_FALSE(dataCtl->Visible());
    EXPECT_TRUE(fixedCtl->Visible());
    EXPECT_EQ(fixedCtl->Top(), g->CellRect(0, 3).Top - 1);
    g->SetLeftCol(1);
    EXPECT_TRUE(dataCtl->Visible());
    EXPECT_EQ(dataCtl->Left(), cell.Left - 1);

    // Down: the row moves up with the cells.
    g->SetTopRow(2);
    EXPECT_EQ(dataCtl->Top(), g->CellRect(2, 3).Top - 1);
    EXPECT_EQ(fixedCtl->Top(), g->CellRect(0, 3).Top - 1);

    // A hidden column hides its control.
    g->HideColumn(2);
    g->CellControlsUpdate(false);
    EXPECT_FALSE(dataCtl->Visible());
}

// ---- the partner grid ---------------------------------------------------------------------------

TEST_F(ScrollUpdatesFixture, APartnerGridFollowsTheScrolling) {
    THookGrid* partner = MakeGrid(310);
    // A link works from the grid it is set on, so both directions are set. The last check, where
    // the partner scrolls, needs the second one.
    g->SyncGrid().SetGrid(partner);
    partner->SyncGrid().SetGrid(g);
    g->SyncGrid().ScrollVertical = true;
    partner->SyncGrid().ScrollVertical = true;
    g->SetTopRow(7);
    EXPECT_EQ(partner->TopRow(), 7);
    EXPECT_EQ(partner->LeftCol(), 1);  // ScrollHorizontal is off
    g->SetLeftCol(3);
    EXPECT_EQ(partner->LeftCol(), 1);
    // Set on the scrolling grid alone, and that is enough for the partner to follow. The partner
    // takes over the column itself and not the distance: it goes from 1 to 4 although this grid
    // moves just from 3 to 4.
    g->SyncGrid().ScrollHorizontal = true;
    g->SetLeftCol(4);
    EXPECT_EQ(partner->LeftCol(), 4);
    // And back: the partner's scrolling moves this grid.
    partner->SetTopRow(3);
    EXPECT_EQ(g->TopRow(), 3);
    // Both links are cut before the form destroys the two grids, so neither refers to a grid that
    // has gone.
    g->SyncGrid().SetGrid(nullptr);
    partner->SyncGrid().SetGrid(nullptr);
}

// ---- the search bar -----------------------------------------------------------------------------

TEST_F(ScrollUpdatesFixture, SearchBarLayoutFollowsItsSettings) {
    TSearchFooter& f = g->SearchFooter();
    TSearchPanel& p = *g->SearchPanel();
    f.SetFindNextCaption(QStringLiteral("Next"));
    f.SetHintFindPrev(QStringLiteral("Back up"));
    f.SetHintClose(QString());
    f.SetVisible(true);
    EXPECT_TRUE(p.Visible());
    EXPECT_EQ(p.Height(), 32);
    EXPECT_EQ(p.ForwardButton()->Caption(), "Next");
    EXPECT_EQ(p.BackwardButton()->Hint(), "Back up");
    EXPECT_TRUE(p.BackwardButton()->ShowHint());
    EXPECT_FALSE(p.ExitButton()->ShowHint());
    EXPECT_EQ(p.MatchCase()->Left(), 425);
    EXPECT_EQ(p.HiliteButton()->Height(), 23);

    // Hiding a button closes the gap it leaves: the match case box moves 95 pixels left, from 425
    // to 330. The hidden button also gets height 0.
    f.SetShowHighLight(false);
    EXPECT_FALSE(p.HiliteButton()->Visible());
    EXPECT_EQ(p.MatchCase()->Left(), 330);
    EXPECT_EQ(p.HiliteButton()->Height(), 0);
    f.SetShowMatchCase(false);
    EXPECT_EQ(p.MatchCase()->Height(), 0);
    f.SetShowFindPrev(false);
    EXPECT_FALSE(p.BackwardButton()->Visible());

    f.SetVisible(false);
    EXPECT_FALSE(p.Visible());
    EXPECT_EQ(p.Height(), 0);
}

// The current row is kept clear of the bar when it is shown.
TEST_F(ScrollUpdatesFixture, ShowingTheSearchBarKeepsTheCurrentRowAboveIt) {
    g->FocusCell(2, 8);
    const int top = g->TopRow();
    // Worked out before the bar is shown, with the bar's height of 32 from the layout test above.
    // If that height changes, this number has to change with it.
    const int panelTop = g->ClientHeight() - 32;
    ASSERT_GT(g->CellRect(2, 8).Bottom, panelTop) << "the row starts under where the bar goes";
    g->SearchFooter().SetVisible(true);
    EXPECT_GT(g->TopRow(), top);
    EXPECT_LE(g->CellRect(2, 8).Bottom, panelTop);
    // A row scrolled out of view could give a rectangle of zeros, which would pass the check
    // above, so the row must also have a real place. The view moves while the current row stays 8.
    EXPECT_GT(g->CellRect(2, 8).Bottom, 0);
    EXPECT_EQ(g->Row(), 8);
}

TEST_F(ScrollUpdatesFixture, TheSearchBarsEventsReachTheGrid) {
    TSearchPanel& p = *g->SearchPanel();
    // The handlers are called directly below in place of real clicks, so a missing one has to stop
    // the test first.
    ASSERT_TRUE(p.OnEditChange && p.OnForwardClick && p.OnBackwardClick && p.OnExitClick &&
                p.OnHighLightClick && p.OnMatchCaseClick);
    p.OnEditChange(&p);
    p.OnForwardClick(&p);
    p.OnBackwardClick(&p);
    p.OnExitClick(&p);
    p.OnHighLightClick(&p);
    p.OnMatchCaseClick(&p);
    EXPECT_EQ(g->Log, (QStringList{"edit", "forward", "backward", "close", "highlight", "match case"}));
}

// ---- small operations and hooks -----------------------------------------------------------------

// The drag image of moves: the cells as shown, one pixel in, a fixed line put back on an edge
// that starts at a fixed cell, in a translucent form that takes no focus.
TEST_F(ScrollUpdatesFixture, SelectionToFormPicturesTheCellsAsShown) {
    // The line colour is one the cells don't use, so that a single pixel tells whether a fixed
    // line was drawn. Both fixed line options must be on for the last two cases.
    g->SetColors(2, 3, 0x0000FF);
    g->SetGridFixedLineColor(0x00FF00);
    g->SetOptions(g->Options() | ui::goFixedVertLine | ui::goFixedHorzLine);
    struct Case {
        const char* Name;
        ui::TGridRect Sel;
        bool LeftLine, TopLine;
    };
    // Corners are left, top, right, bottom. The backward case {3, 5, 2, 3} covers the same cells
    // as the first, columns 2 to 3 and rows 3 to 5, and must give the same picture. A line is
    // expected on the left when the block starts in column 0 and on top when it starts in row 0.
    const Case cases[] = {
        {"data block", {2, 3, 3, 5}, false, false},
        {"corners given backwards", {3, 5, 2, 3}, false, false},
        {"row from the fixed column", {0, 3, 3, 3}, true, false},
        {"column from the header", {2, 0, 2, 4}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // The pixels are compared with the grid's canvas, which must hold the current colours and
        // options by then.
        g->Repaint();
        ui::TForm* active = ui::ActiveForm();
        // The grid is the form's owner, but the pointer frees the form at the end of the round,
        // ahead of the grid.
        std::unique_ptr<ui::TForm> f(g->SelectionToForm(c.Sel));
        EXPECT_EQ(f->Owner(), g);
        const ui::TRect a = g->CellRect(std::min(c.Sel.Left, c.Sel.Right), std::min(c.Sel.Top, c.Sel.Bottom));
        const ui::TRect b = g->CellRect(std::max(c.Sel.Left, c.Sel.Right), std::max(c.Sel.Top, c.Sel.Bottom));
        EXPECT_EQ(f->Width(), b.Right - a.Left + 1);
        EXPECT_EQ(f->Height(), b.Bottom - a.Top + 1);
        EXPECT_EQ(f->LayeredAttributes().Alpha, 192);
        EXPECT_TRUE(f->LayeredAttributes().Flags & ui::LWA_ALPHA);
        auto* image = dynamic_cast<ui::TImage*>(f->Controls(0));
        ASSERT_NE(image, nullptr);
        // Picture pixel (5, 5) is compared with the grid's pixel 6 right of and 6 below the
        // block's corner. The last sample, at width - 2, falls on b.Right, because the width is
        // b.Right - a.Left + 1.
        ui::TCanvas& pic = image->Picture().Bitmap().Canvas();
        // Inside the picture every pixel is the grid's, one pixel down and right.
        for (const ui::TPoint p :
             {ui::TPoint{5, 5}, ui::TPoint{30, 12}, ui::TPoint{f->Width() - 2, f->Height() - 2}})
            EXPECT_EQ(pic.Pixel(p.X, p.Y), g->Canvas().Pixel(a.Left + 1 + p.X, a.Top + 1 + p.Y))
                << p.X << "," << p.Y;
        // Comparing the two truth values catches a line that is missing as well as one drawn where
        // none belongs. The probes sit in the middle of the left and top edges, away from the
        // corner both edges share.
        EXPECT_EQ(pic.Pixel(0, f->Height() / 2) == 0x00FF00, c.LeftLine);
        EXPECT_EQ(pic.Pixel(f->Width() / 2, 0) == 0x00FF00, c.TopLine);
        f->Show();
        EXPECT_EQ(ui::ActiveForm(), active) << "showing the picture activates nothing";
    }
}

TEST_F(ScrollUpdatesFixture, OriginalColumnSizesAndVersion) {
    g->SetColWidths(3, 90);
    // Takes a copy of the widths as they are now, so the 90 set before it is included.
    g->InitOrigColSizes();
    ASSERT_EQ(g->OrigColSizes().Count(), 10);
    EXPECT_EQ(g->OrigColSizes().Items(0), 60);
    EXPECT_EQ(g->OrigColSizes().Items(3), 90);
    // The same version as in the text below, one byte for each part: 7 * 16777216 + 5 * 65536 + 3
    // * 256 + 0.
    EXPECT_EQ(g->GetVersionNr(), 117768960);
    EXPECT_EQ(g->GetVersionString(), "7.5.3.0 Jan, 2015");
}

TEST_F(ScrollUpdatesFixture, ClipboardPasteDoneFiresItsEvent) {
    // Starts with values the call doesn't pass, so a handler that never ran can't look like a
    // match.
    ui::TGridRect seen{-1, -1, -1, -1};
    int calls = 0;
    g->OnClipboardPasteDone = [&](ui::TComponent* sender, const ui::TGridRect& r) {
        EXPECT_EQ(sender, g);
        seen = r;
        ++calls;
    };
    g->ClipboardPasteDone({1, 2, 3, 4});
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seen, (ui::TGridRect{1, 2, 3, 4}));
}

// Each hook fires its event with its own arguments.
TEST_F(ScrollUpdatesFixture, HooksFireTheirEvents) {
    QStringList log;
    g->OnClickSort = [&](ui::TComponent* s, int col) {
        log << QStringLiteral("sort %1 %2").arg(s == g).arg(col);
    };
    g->OnPrintGetPageNum = [&](ui::TComponent*, int page, int pageCol, QString& text) {
        text = QStringLiteral("p%1.%2").arg(page).arg(pageCol);
    };
    g->OnStartBlockFocus = [&](ui::TComponent*) { log << "start"; };
    g->OnEndBlockFocus = [&](ui::TComponent*) { log << "end"; };
    // With real column 1 hidden, real columns 0, 2 and 3 are shown as 0, 1 and 2, so focusing
    // column 2 lands on real column 3. The ellipsis event reports that real column, while
    // ClickSort hands on its 4 unchanged.
    g->HideColumn(1);
    g->FocusCell(2, 6);  // real column 3
    // The value arrives holding the text given to EllipsClick, and what the handler leaves in it
    // becomes the result: "x" turns into "x!".
    g->OnEllipsClick = [&](ui::TComponent*, int col, int row, QString& value) {
        log << QStringLiteral("ellipsis %1,%2 %3").arg(col).arg(row).arg(value);
        value += "!";
    };
    g->ClickSort(4);
    QString page;
    g->PrintGetPageNum(2, 3, page);
    g->StartBlockFocus();
    g->EndBlockFocus();
    QString result;
    g->EllipsClick(QStringLiteral("x"), result);
    EXPECT_EQ(log, (QStringList{"sort 1 4", "start", "end", "ellipsis 3,6 x"}));
    EXPECT_EQ(page, "p2.3");
    EXPECT_EQ(result, "x!");

    // Without a handler the text passes through as it is and replaces the "x!" left from before.
    g->OnEllipsClick = nullptr;
    g->EllipsClick(QStringLiteral("y"), result);
    EXPECT_EQ(result, "y");
    // MakeGrid switched goEditing on, so the check below shows a real change.
    g->ClearEditingOption();
    EXPECT_FALSE(g->Options() & ui::goEditing);
    EXPECT_EQ(g->SpareIntHook(), 0);
}

}  // namespace
