// The grid's focus gain and loss, the cursor it chooses per select mode and over fixed borders,
// and its colours from the kernel's visual style.
#include <QWidget>
#include "grid/editing/inplace_edit.h"
#include "grid/editing/tests/grid_fixture.h"

#include "platform/ui/edit.h"
#include "platform/ui/visual_style.h"

namespace editingtest {
namespace {

using namespace grid;

class TFocusGrid : public TEditGrid {
public:
    using TEditGrid::FMouseSelectMode;
    using TEditGrid::FSizeFixed;
    using TEditGrid::FSizeFixedR;
    using TEditGrid::TEditGrid;
};

class FocusStyleTest : public GridEditFixture {
protected:
    void SetUp() override {
        GridEditFixture::SetUp();
        delete g;
        fg = new TFocusGrid(form.get());
        g = fg;
        g->SetParent(form.get());
        g->SetBounds(0, 0, 400, 200);
        g->SetDefaultColWidth(60);
        g->SetDefaultRowHeight(20);
        g->SetColCount(5);
        g->SetRowCount(8);
        g->SetOptions(g->Options() | ui::goEditing);
        other = new ui::TEdit(form.get());
        other->SetParent(form.get());
        other->SetBounds(10, 230, 100, 21);
        g->SetFocus();
        uitest::Flush();
    }
    void TearDown() override {
        ui::SetActiveVisualStyle(ui::TVisualStyle{});
        ui::SetScreenCursor(ui::crDefault);
        GridEditFixture::TearDown();
    }
    TFocusGrid* fg = nullptr;
    ui::TEdit* other = nullptr;
};

TEST_F(FocusStyleTest, AlwaysEditOpensTheTextEditorOnEnteringATextCellButNotACheckBox) {
    // The editor exists once a cell was edited.
    GoTo(1, 1);
    g->ShowInplaceEdit();
    g->HideInplaceEdit();
    ASSERT_NE(g->NormalEdit(), nullptr);
    g->Navigation().AlwaysEdit = true;
    g->AddCheckBox(2, 2, false, false);
    struct TCase {
        int Col, Row;
        bool Opens;
    };
    for (const TCase& c : {TCase{1, 1, true}, TCase{2, 2, false}}) {
        SCOPED_TRACE(c.Col);
        other->SetFocus();
        GoTo(c.Col, c.Row);
        g->SetFocus();
        uitest::Flush();
        EXPECT_EQ(TextEditorShown(), c.Opens);
        EXPECT_EQ(g->EditMode, c.Opens);
        g->HideInplaceEdit();
    }
    // A cell the application refuses stays closed.
    g->OnCanEditCell = [](ui::TComponent*, int, int, bool& canEdit) { canEdit = false; };
    other->SetFocus();
    GoTo(1, 1);
    g->SetFocus();
    EXPECT_FALSE(TextEditorShown());
}

TEST_F(FocusStyleTest, TheFocusComingBackFromTheEditorDoesNotReopenIt) {
    g->Navigation().AlwaysEdit = true;
    GoTo(1, 1);
    g->ShowInplaceEdit();
    ASSERT_TRUE(g->NormalEdit()->Focused());
    g->HideInplaceEdit();
    EXPECT_TRUE(g->Focused());
    EXPECT_FALSE(TextEditorShown());
    EXPECT_FALSE(g->EditMode);
}

TEST_F(FocusStyleTest, EnteringTakesTheSnapshotOfTheCurrentCell) {
    g->SetCells(3, 2, QStringLiteral("snap"));
    other->SetFocus();
    g->MoveColRow(3, 2, true, true);
    g->FOldCellText.clear();
    g->SetFocus();
    EXPECT_EQ(g->FOldCellText, QStringLiteral("snap"));
    EXPECT_EQ(g->FOldCol, 3);
    EXPECT_EQ(g->FOldRow, 2);
    // Not while the grid moves the focus itself.
    other->SetFocus();
    g->FOldCellText.clear();
    g->FBlockFocus = true;
    g->SetFocus();
    g->FBlockFocus = false;
    EXPECT_TRUE(g->FOldCellText.isEmpty());
}

TEST_F(FocusStyleTest, AFocusLossWhileAnEditorControlClosesLeavesTheGridAlone) {
    for (bool blocked : {true, false}) {
        SCOPED_TRACE(blocked);
        g->SetFocus();
        g->FCtrlDown = true;
        g->FCtrlXY = ui::TPoint{2, 2};
        g->FBlockKill = blocked;
        other->SetFocus();
        g->FBlockKill = false;
        EXPECT_EQ(g->FCtrlDown, blocked);
    }
}

TEST_F(FocusStyleTest, TheCursorFollowsTheSelectModeAndFixedBorders) {
    struct TCase {
        TMouseSelectMode Mode;
        ui::TCursor Cursor;
    };
    for (const TCase& c : {TCase{msColumn, 8011}, TCase{msRow, 8010}, TCase{msAll, 8012},
                           TCase{msResize, 8012}, TCase{msURL, ui::crDefault}}) {
        SCOPED_TRACE(static_cast<int>(c.Mode));
        fg->FMouseSelectMode = c.Mode;
        EXPECT_EQ(g->SetCursorFor(100, 50), c.Cursor);
    }
    fg->FMouseSelectMode = msNormal;
    g->FCellSelectorMode = true;
    EXPECT_EQ(g->SetCursorFor(100, 50), 8014);
    g->FCellSelectorMode = false;
    // Our own images are registered for each of them.
    EXPECT_FALSE(ui::CursorFor(8010).pixmap().isNull());
    EXPECT_FALSE(ui::CursorFor(8014).pixmap().isNull());
    // Over a cell the application's cursor is asked.
    int asked = 0;
    ui::TPoint askedCell{-1, -1};
    g->OnGetCellCursor = [&](ui::TComponent*, int col, int row, int, int, ui::TCursor&) {
        ++asked;
        askedCell = ui::TPoint{col, row};
    };
    EXPECT_EQ(g->SetCursorFor(70, 45), ui::crDefault);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(askedCell, (ui::TPoint{1, 2}));
    // Over a fixed column border the splitter shows, over a fixed row border the other one, for
    // that position only.
    fg->FSizeFixed = true;
    EXPECT_EQ(g->SetCursorFor(60, 5), ui::crHSplit);
    fg->FSizeFixed = false;
    fg->FSizeFixedR = true;
    EXPECT_EQ(g->SetCursorFor(5, 20), ui::crVSplit);
    EXPECT_EQ(ui::ScreenCursor(), ui::crDefault);
    // The kernel asks with WM_SETCURSOR before it chooses; the grid's answer is what shows.
    fg->FSizeFixedR = false;
    fg->FMouseSelectMode = msColumn;
    uitest::MouseMove(g, 100, 50);
    EXPECT_EQ(g->Widget()->cursor().pixmap().cacheKey(), ui::CursorFor(8011).pixmap().cacheKey());
}

TEST_F(FocusStyleTest, ADarkStyleColoursTheGridAndWindowsWithResetRestoresIt) {
    ui::TVisualStyle dark;
    dark.Name = QStringLiteral("Carbon");
    dark.GridCellNormal = {0x202020, 0x404040, 0xEEEEEE};
    dark.GridCellSelected = {0x603000, 0x404040, 0xFFFFFF};
    dark.GridFixedCellNormal = {0x303030, 0x505050, 0xDDDDDD};
    ui::SetActiveVisualStyle(dark);  // every control hears CM_STYLECHANGED
    EXPECT_TRUE(g->FUseVCLStyles);
    EXPECT_EQ(g->Color(), 0x202020u);
    EXPECT_EQ(g->GridLineColor(), 0x404040u);
    EXPECT_EQ(g->GridFixedLineColor(), 0x505050u);
    EXPECT_EQ(g->Options() & (ui::goFixedVertLine | ui::goFixedHorzLine), 0u);
    EXPECT_EQ(g->Font().Color(), 0xEEEEEEu);
    EXPECT_EQ(g->SelectionTextColor(), 0xFFFFFFu);
    EXPECT_EQ(g->FixedFont().Color(), 0xDDDDDDu);
    // A style without text colours leaves the fonts.
    dark.GridCellNormal.Text = ui::clNone;
    g->Font().SetColor(0x123456);
    ui::SetActiveVisualStyle(dark);
    EXPECT_EQ(g->Font().Color(), 0x123456u);

    ui::SetActiveVisualStyle(ui::TVisualStyle{});
    EXPECT_FALSE(g->FUseVCLStyles);
    EXPECT_EQ(g->Color(), ui::clWindow);
    EXPECT_EQ(g->GridLineColor(), 0xC0C0C0u);
    EXPECT_EQ(g->GridFixedLineColor(), 0x808080u);
    EXPECT_EQ(g->Options() & (ui::goFixedVertLine | ui::goFixedHorzLine),
              ui::goFixedVertLine | ui::goFixedHorzLine);
    EXPECT_EQ(g->Font().Color(), ui::clBlack);
    // Without Reset the Windows style changes nothing.
    g->SetGridLineColor(0x112233);
    g->AdaptToVclStyle(false);
    EXPECT_EQ(g->GridLineColor(), 0x112233u);
    // A disabled style counts as the system's own look.
    dark.Enabled = false;
    ui::SetActiveVisualStyle(dark);
    EXPECT_FALSE(g->FUseVCLStyles);
}

}  // namespace
}  // namespace editingtest
