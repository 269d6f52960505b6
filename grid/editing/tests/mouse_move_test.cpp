// The grid's mouse-move step: touch dragging, the hover row, the in-cell scroll bar, hover buttons,
// the select mode a press would take, anchors, the sizing hint and stale cell hints and balloons.
// The press state these steps read (touch start, sizing column) is set directly: the grid's press
// has tests of its own.
#include "grid/core/html_hint.h"
#include "grid/editing/edit_button.h"
#include "grid/editing/tests/move_fixture.h"
#include "platform/ui/edit.h"
#include "platform/ui/hints.h"
#include "platform/ui/image_list.h"
#include "platform/ui/scroll_bar.h"
#include "platform/ui/tool_tip.h"

namespace editingtest {
namespace {

using grid::TMouseSelectMode;

class MouseMoveTest : public MoveFixture {};

// ---- touch dragging -------------------------------------------------------------------------------

struct TouchCase {
    const char* name;
    int rowHeight, colWidth;
    int dx, dy;  // pointer movement from the press
    int topRow, leftCol;
};

TEST_F(MouseMoveTest, TouchDragScrollsWholeDefaultLinesFromThePress) {
    // A default size below 1 counts as 1 instead of dividing by zero; the rows and columns keep
    // sizes of their own so that not all fit.
    const TouchCase cases[] = {
        {"45 up on 22-pixel rows", 22, 40, 0, -45, 3 + 2, 1},
        {"21 up is less than a row", 22, 40, 0, -21, 3, 1},
        {"45 down scrolls back", 22, 40, 3, 45, 1, 1},
        {"90 left on 40-pixel columns", 22, 40, -90, 10, 3, 1 + 2},
        {"rows of height 0", 0, 40, 0, -5, 3 + 5, 1},
        {"columns of width 0", 22, 0, -3, 0, 3, 1 + 3},
    };
    for (const TouchCase& c : cases) {
        SCOPED_TRACE(c.name);
        g->SetRowCount(60);
        g->SetColCount(40);
        g->SetDefaultRowHeight(c.rowHeight);
        g->SetDefaultColWidth(c.colWidth);
        for (int r = 0; r < g->RowCount(); ++r) g->SetRowHeights(r, 20);
        for (int col = 0; col < g->ColCount(); ++col) g->SetColWidths(col, 40);
        g->SetTopRow(3);
        g->SetLeftCol(1);
        g->FScrollStart = true;
        g->ptdown = {100, 100};
        g->FTopDown = 3;
        g->FLeftRight = 1;
        Move(100 + c.dx, 100 + c.dy, ui::MK_LBUTTON);
        EXPECT_EQ(g->TopRow(), c.topRow);
        EXPECT_EQ(g->LeftCol(), c.leftCol);
        g->FScrollStart = false;
    }
}

// ---- hover -------------------------------------------------------------------------------------------

TEST_F(MouseMoveTest, HoverRowRepaintsOnlyTheOldAndTheNewRow) {
    g->SetHoverRow(true);
    // Without the enhanced moves the step leaves the painting to the next paint, so what it
    // invalidated can be seen.
    g->EnhRowColMove = false;
    auto rowArea = [this](int row) {
        const ui::TRect r = g->CellRect(0, row);
        return QRegion(0, r.Top, g->ClientWidth(), r.Bottom - r.Top);
    };
    Move(CellCentre(2, 2));
    EXPECT_EQ(g->HoverRowIdx(), 2);
    g->Update();
    g->PaintedRows.clear();
    Move(CellCentre(3, 5));
    EXPECT_EQ(g->HoverRowIdx(), 5);
    const QRegion invalid = g->InvalidRegion();
    EXPECT_TRUE(invalid.contains(rowArea(2).boundingRect()));
    EXPECT_TRUE(invalid.contains(rowArea(5).boundingRect()));
    for (int row : {1, 3, 4, 6}) EXPECT_FALSE(invalid.intersects(rowArea(row))) << row;
    g->Update();
    EXPECT_TRUE(g->PaintedRows.count(2) && g->PaintedRows.count(5));

    // Moving within the row repaints nothing.
    g->PaintedRows.clear();
    Move(CellCentre(1, 5));
    EXPECT_TRUE(g->InvalidRegion().isEmpty());

    // Leaving the grid clears the hover row and repaints it.
    g->Perform(ui::CM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(g->HoverRowIdx(), -1);
    EXPECT_EQ(g->InvalidRegion(), rowArea(5).intersected(g->InvalidRegion().boundingRect()));
    EXPECT_FALSE(g->InvalidRegion().isEmpty());
}

TEST_F(MouseMoveTest, CellScrollBarStandsSeventeenPixelsWideAtTheCellsRightEdge) {
    g->AddScrollBar(2, 3, false);
    g->SetScrollProp(2, 3, {10, 100});
    g->SetScrollPosition(2, 3, 30);
    ui::TScrollBar* bar = g->CellScrollBar();
    ASSERT_NE(bar, nullptr);
    Move(CellCentre(2, 3));
    ASSERT_TRUE(bar->Visible());
    const ui::TRect cell = g->CellRect(2, 3);
    const int lw = g->GridLineWidth();
    EXPECT_EQ(bar->BoundsRect(),
              (ui::TRect{cell.Right - 17 - lw, cell.Top + lw, cell.Right - lw, cell.Bottom - lw}));
    EXPECT_EQ(bar->Width(), 17);
    EXPECT_EQ(bar->PageSize(), 10);
    EXPECT_EQ(bar->Position(), 30);
    EXPECT_EQ(g->FScrollCol, 2);
    EXPECT_EQ(g->FScrollRow, 3);

    Move(CellCentre(3, 3));
    EXPECT_FALSE(bar->Visible());

    // A page that shows the whole range needs no bar.
    g->SetScrollProp(2, 3, {100, 100});
    Move(CellCentre(2, 3));
    EXPECT_FALSE(bar->Visible());
}

// The hover buttons draw from the grid's images: freed or replaced, the images leave the buttons
// hidden, and shown again the buttons draw from what the grid has now (never from freed images).
TEST_F(MouseMoveTest, HoverButtonsNeverDrawFromImagesTheGridLetGo) {
    grid::THoverButtons& hb = g->HoverButtons();
    hb.Enabled = true;
    hb.Column = 2;
    hb.Buttons().Add()->ImageIndex = 0;
    auto images = std::make_unique<ui::TImageList>();
    g->SetGridImages(images.get());
    auto imagesOf = [&](ui::TForm* f) {
        auto* button = dynamic_cast<grid::DIVEvoz::TZvgSpeedButton*>(f->Controls(0));
        return button ? button->Images() : reinterpret_cast<const ui::TImageList*>(1);
    };
    Move(CellCentre(4, 3));
    ui::TForm* f = g->HoverButtonForm();
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(f->Visible());
    EXPECT_EQ(imagesOf(f), images.get());

    images.reset();
    EXPECT_FALSE(f->Visible()) << "freed images: the buttons hide";
    Move(CellCentre(4, 4));
    EXPECT_TRUE(f->Visible());
    EXPECT_EQ(imagesOf(f), nullptr);

    auto other = std::make_unique<ui::TImageList>();
    g->SetGridImages(other.get());
    EXPECT_FALSE(f->Visible()) << "replaced images: the buttons hide";
    Move(CellCentre(4, 5));
    EXPECT_EQ(imagesOf(f), other.get());
    g->SetGridImages(nullptr);
}

// The pointer leaving the hover-button form hides it, through the grid's ButtonFormMouseLeave.
TEST_F(MouseMoveTest, LeavingTheHoverButtonFormHidesIt) {
    grid::THoverButtons& hb = g->HoverButtons();
    hb.Enabled = true;
    hb.Column = 2;
    hb.Buttons().Add()->Width = 20;
    Move(CellCentre(4, 3));
    ui::TForm* f = g->HoverButtonForm();
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(f->Visible());
    ASSERT_TRUE(f->OnMouseLeave);
    f->OnMouseLeave(f);
    EXPECT_FALSE(f->Visible());
}

TEST_F(MouseMoveTest, HoverButtonsStandBesideTheConfiguredColumnOnTheHoveredRow) {
    grid::THoverButtons& hb = g->HoverButtons();
    hb.Enabled = true;
    hb.Column = 2;
    hb.Buttons().Add()->Width = 20;
    hb.Buttons().Add()->Width = 30;
    struct Case {
        grid::THoverButtonPosition position;
        int left;  // relative to the column's left edge
    } const cases[] = {
        {grid::hbLeftFromColumnLeft, -50},
        {grid::hbRightFromColumnLeft, 0},
        {grid::hbLeftFromColumnRight, 40 - 50},
        {grid::hbRightFromColumnRight, 40},
    };
    int row = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.position));
        hb.Position = c.position;
        Move(CellCentre(4, ++row));
        ui::TForm* f = g->HoverButtonForm();
        ASSERT_NE(f, nullptr);
        EXPECT_TRUE(f->Visible());
        const ui::TRect cell = g->CellRect(2, row);
        const ui::TPoint at = g->ClientToScreen({cell.Left + c.left, cell.Top});
        EXPECT_EQ(f->Left(), at.X);
        EXPECT_EQ(f->Top(), at.Y);
        EXPECT_EQ(f->Width(), 50);
        EXPECT_EQ(g->Row(), row);  // MoveActiveRow
    }
    // hbLeftFromColumnRight ends exactly at the column's right edge.
    hb.Position = grid::hbLeftFromColumnRight;
    Move(CellCentre(1, 7));
    ui::TForm* f = g->HoverButtonForm();
    EXPECT_EQ(f->Left() + f->Width(), g->ClientToScreen({g->CellRect(2, 7).Right, 0}).X);

    // The header row does not qualify under hrNormal: the buttons go.
    Move(CellCentre(3, 0));
    EXPECT_FALSE(f->Visible());

    int clickedRow = -1;
    grid::THoverButtonsCollectionItem* clicked = nullptr;
    g->OnHoverButtonClick = [&](ui::TComponent*, int r, grid::THoverButtonsCollectionItem* item) {
        clickedRow = r;
        clicked = item;
    };
    Move(CellCentre(1, 5));
    ASSERT_EQ(f->ControlCount(), 2);
    g->HoverButtonClick(f->Controls(1));
    EXPECT_EQ(clickedRow, 5);
    EXPECT_EQ(clicked, hb.Buttons().Items(1));
}

TEST_F(MouseMoveTest, SelectModeFollowsThePointerOverTheHeaders) {
    g->SetOptions(g->Options() | ui::goColSizing | ui::goRowSizing);
    g->MouseActions().ColSelect = true;
    g->MouseActions().RowSelect = true;
    g->MouseActions().AllSelect = true;
    const ui::TRect header = g->CellRect(2, 0);
    struct Case {
        const char* name;
        ui::TPoint at;
        TMouseSelectMode mode;
    } const cases[] = {
        {"middle of a column header", {(header.Left + header.Right) / 2, 10}, grid::msColumn},
        {"4 pixels right of the left border", {header.Left + 4, 10}, grid::msColumn},
        {"4 pixels left of the right border", {header.Right - 4, 10}, grid::msColumn},
        {"3 pixels right of the left border", {header.Left + 3, 10}, grid::msNormal},
        {"on the right border", {header.Right, 10}, grid::msNormal},
        {"2 pixels left of the right border", {header.Right - 2, 10}, grid::msNormal},
        // The sizing cursor goes back to the default: the mode stays.
        {"from the border back to the middle", {(header.Left + header.Right) / 2, 10}, grid::msColumn},
        {"the corner", CellCentre(0, 0), grid::msAll},
        {"a row header", CellCentre(0, 3), grid::msRow},
        {"a data cell", CellCentre(3, 3), grid::msNormal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Move(c.at);
        EXPECT_EQ(Access::SelectMode(*g), c.mode);
    }
    // Off, the headers select nothing.
    g->MouseActions().ColSelect = false;
    Move((header.Left + header.Right) / 2, 10);
    EXPECT_EQ(Access::SelectMode(*g), grid::msNormal);
}

TEST_F(MouseMoveTest, HeaderDragSelectsWholeColumnsFromTheFirstPressed) {
    g->MouseActions().ColSelect = true;
    Move(CellCentre(2, 0));
    ASSERT_EQ(Access::SelectMode(*g), grid::msColumn);
    g->FMouseSelectStart = 2;  // what the press on the header leaves
    Move(CellCentre(4, 0), ui::MK_LBUTTON);
    EXPECT_EQ(g->GetSelection(), (ui::TGridRect{2, 1, 4, 11}));
    Move(CellCentre(1, 0), ui::MK_LBUTTON);
    EXPECT_EQ(g->GetSelection(), (ui::TGridRect{1, 1, 2, 11}));
    g->FMouseSelectStart = -1;
}

TEST_F(MouseMoveTest, HoveredAndPressedHeadersTakeTheirGradients) {
    constexpr ui::TColor kHover = 0x0000FF, kDown = 0xFF0000;
    grid::TControlLook& look = g->ControlLook();
    look.SetFixedGradientHoverFrom(kHover);
    look.SetFixedGradientHoverTo(kHover);
    look.SetFixedGradientHoverBorder(kHover);
    look.SetFixedGradientDownFrom(kDown);
    look.SetFixedGradientDownTo(kDown);
    look.SetFixedGradientDownBorder(kDown);
    g->HoverFixedCells = grid::hfAll;
    const ui::TRect nc = g->NonClientInsets();
    auto pixel = [&](ui::TPoint p) {
        g->Update();
        return g->SurfacePixel(p.X + nc.Left, p.Y + nc.Top);
    };
    const ui::TPoint header = CellCentre(2, 0), other = CellCentre(3, 0);
    const ui::TColor normal = pixel(header);
    ASSERT_NE(normal, kHover);
    Move(header);
    EXPECT_EQ(pixel(header), kHover);
    EXPECT_EQ(pixel(other), normal);
    // Held down (what the press leaves), the down gradient.
    g->FPushedCellButton = {2, 0};
    g->RepaintCell(2, 0);
    EXPECT_EQ(pixel(header), kDown);
    g->FPushedCellButton = {-1, -1};
    // The highlight follows the pointer and leaves with it.
    Move(other);
    EXPECT_EQ(pixel(header), normal);
    EXPECT_EQ(pixel(other), kHover);
    g->Perform(ui::CM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(pixel(other), normal);

    // A drop-down button takes the right 16 pixels: pressed, the left part is down and the right
    // part hovered.
    look.FixedDropDownButton = true;
    Move(header);
    g->FPushedCellButton = {2, 0};
    g->RepaintCell(2, 0);
    const ui::TRect r = g->CellRect(2, 0);
    EXPECT_EQ(pixel({r.Left + 2, r.Top + 12}), kDown);
    EXPECT_EQ(pixel({r.Right - 14, r.Top + 12}), kHover);
    EXPECT_EQ(pixel({r.Right - 5, r.Top + 12}), kHover);
    // The drop-down mark in the right part.
    g->Update();
    bool mark = false;
    for (int y = r.Top; y < r.Top + 12; ++y)
        for (int x = r.Right - 14; x < r.Right - 2; ++x)
            mark = mark || g->SurfacePixel(x + nc.Left, y + nc.Top) == ui::clBlack;
    EXPECT_TRUE(mark);
    g->FPushedCellButton = {-1, -1};
}

// A grid made in code, no look applied: its hovered and pressed headers paint in the control
// look's default gradients (white to grey, light grey to grey), never black, so the black
// drop-down mark stands out on them.
TEST_F(MouseMoveTest, HeadersOfAGridWithNoLookAppliedHoverInGrey) {
    g->HoverFixedCells = grid::hfAll;
    g->ControlLook().FixedDropDownButton = true;
    const ui::TRect nc = g->NonClientInsets();
    const ui::TRect r = g->CellRect(2, 0);
    auto pixel = [&](int x, int y) { return g->SurfacePixel(x + nc.Left, y + nc.Top); };
    auto light = [](ui::TColor c, int least) {
        return (c & 0xFF) >= least && ((c >> 8) & 0xFF) >= least && ((c >> 16) & 0xFF) >= least;
    };
    // The drop-down part: the mark's black pixels on a background that is not black.
    auto markStandsOut = [&] {
        int black = 0, other = 0;
        for (int y = r.Top + 1; y < r.Bottom - 1; ++y)
            for (int x = r.Right - 14; x < r.Right - 1; ++x) (pixel(x, y) == ui::clBlack ? black : other)++;
        return black > 0 && other > 4 * black;
    };
    Move(CellCentre(2, 0));
    g->Update();
    const int upper = r.Top + (r.Bottom - r.Top) / 4;
    EXPECT_TRUE(light(pixel(r.Left + 4, upper), 0x90)) << "the hover gradient starts near white";
    EXPECT_TRUE(light(pixel(r.Left + 4, r.Bottom - 3), 0x60)) << "and ends grey";
    EXPECT_TRUE(markStandsOut());
    // Held down: the pressed gradient on the left part, the hovered one under the mark.
    g->FPushedCellButton = {2, 0};
    g->RepaintCell(2, 0);
    g->Update();
    EXPECT_TRUE(light(pixel(r.Left + 4, upper), 0x70)) << "the pressed gradient starts light grey";
    EXPECT_TRUE(light(pixel(r.Left + 4, r.Bottom - 3), 0x60));
    EXPECT_TRUE(markStandsOut());
    g->FPushedCellButton = {-1, -1};
}

// ---- links -----------------------------------------------------------------------------------------

TEST_F(MouseMoveTest, AnAnchorIsEnteredOnceAndLeftWithAnEmptyAnchor) {
    g->SetColWidths(1, 150);
    g->SetCells(1, 2, QStringLiteral("<a href=\"x1\">link</a>"));
    QStringList log;
    g->OnAnchorEnter = [&](ui::TComponent*, int row, int col, const QString& a) {
        log << QStringLiteral("enter %1,%2 %3").arg(col).arg(row).arg(a);
    };
    g->OnAnchorExit = [&](ui::TComponent*, int row, int col, const QString& a) {
        log << QStringLiteral("exit %1,%2 '%3'").arg(col).arg(row).arg(a);
    };
    const ui::TRect cell = g->CellRect(1, 2);
    Move(cell.Left + 8, cell.Top + 9);
    EXPECT_EQ(g->Cursor(), grid::LinkCursor());
    Move(cell.Left + 12, cell.Top + 9);
    EXPECT_EQ(log, QStringList{"enter 1,2 x1"});
    EXPECT_EQ(g->FHoverAnchor, "x1");
    // Off the anchor, within the same cell.
    Move(cell.Left + 100, cell.Top + 9);
    EXPECT_EQ(log, (QStringList{"enter 1,2 x1", "exit 1,2 ''"}));
    EXPECT_TRUE(g->FHoverAnchor.isEmpty());
    EXPECT_NE(g->Cursor(), grid::LinkCursor());
    // Back on it: entered again.
    Move(cell.Left + 8, cell.Top + 9);
    EXPECT_EQ(log.size(), 3);
}

TEST_F(MouseMoveTest, UrlCellsShowTheLinkCursorWithUrlShow) {
    g->SetCells(2, 2, QStringLiteral("http://example.org"));
    g->SetURLShow(true);
    Move(CellCentre(2, 2));
    EXPECT_EQ(g->Cursor(), grid::LinkCursor());
    Move(CellCentre(3, 2));
    EXPECT_EQ(g->Cursor(), ui::crDefault);
}

TEST_F(MouseMoveTest, UnderlineOnHoverFollowsTheLinkUnderThePointer) {
    g->URLUnderlineOnHover = true;
    g->EnhRowColMove = false;
    g->SetColWidths(1, 150);
    g->SetCells(1, 2, QStringLiteral("<a href=\"a\">one</a> gap <a href=\"b\">two</a>"));
    const ui::TRect cell = g->CellRect(1, 2);
    g->Update();
    Move(cell.Left + 8, cell.Top + 9);
    EXPECT_EQ(g->FHoverCell, (ui::TPoint{1, 2}));
    const int first = g->FHoverlink;
    EXPECT_GE(first, 0);
    EXPECT_TRUE(g->InvalidRegion().contains(QPoint((cell.Left + cell.Right) / 2, cell.Top + 5)));
    g->Update();
    // The second link of the same cell is another link.
    int x = cell.Left + 8;
    while (x < cell.Right && (g->FHoverlink == first || g->FHoverlink < 0)) Move(++x, cell.Top + 9);
    EXPECT_NE(g->FHoverlink, first);
    EXPECT_EQ(g->FHoverCell, (ui::TPoint{1, 2}));
    // Off the links the hover goes and the cell is repainted.
    g->Update();
    Move(cell.Left + 140, cell.Top + 9);
    EXPECT_EQ(g->FHoverCell, (ui::TPoint{-1, -1}));
    EXPECT_EQ(g->FHoverlink, -1);
    EXPECT_FALSE(g->InvalidRegion().isEmpty());
}

TEST_F(MouseMoveTest, EnteringTheGridTakesTheFocusWithAutoFocus) {
    auto* edit = new ui::TEdit(form.get());
    edit->SetParent(form.get());
    edit->SetBounds(10, 200, 100, 21);
    for (const bool autoFocus : {false, true}) {
        edit->SetFocus();
        ASSERT_TRUE(edit->Focused());
        g->MouseActions().AutoFocus = autoFocus;
        g->Perform(ui::CM_MOUSEENTER, 0, 0);
        EXPECT_EQ(g->Focused(), autoFocus);
    }
}

// ---- the sizing hint -------------------------------------------------------------------------------

TEST_F(MouseMoveTest, ColumnSizingHintFollowsThePointerAndGoesOnRelease) {
    g->SetOptions(g->Options() | ui::goColSizing);
    g->HintShowSizing = true;
    std::vector<std::pair<int, int>> sizing;
    g->OnColumnSizing = [&](ui::TComponent*, int col, int size) { sizing.emplace_back(col, size); };
    const ui::TRect header = g->CellRect(1, 0);
    // The framework's press on the column's right border starts the sizing; the grid's press
    // would leave the clicked column and the offset from its right edge.
    uitest::MouseDown(g, header.Right, 10);
    ASSERT_EQ(g->GridState(), ui::gsColSizing);
    grid::TMouseMoveTestAccess::SetClicked(*g, 1, 0);
    g->Clickposdx = 0;
    grid::THTMLHintWindow* hint = g->ScrollHintWindow();
    ASSERT_NE(hint, nullptr);

    Move(header.Left + 120, 10, ui::MK_LBUTTON);
    EXPECT_TRUE(hint->Visible());
    EXPECT_EQ(hint->Caption(), "cw=<b>120</b>");
    const ui::TPoint at = g->ClientToScreen({header.Left, header.Top});
    EXPECT_EQ(hint->Left(), at.X);
    EXPECT_EQ(hint->Top(), at.Y);
    Move(header.Left + 90, 10, ui::MK_LBUTTON);
    EXPECT_EQ(hint->Caption(), "cw=<b>90</b>");
    EXPECT_EQ(sizing, (std::vector<std::pair<int, int>>{{1, 120}, {1, 90}}));

    uitest::MouseUp(g, header.Left + 90, 10);
    EXPECT_EQ(g->GridState(), ui::gsNormal);
    EXPECT_FALSE(hint->Visible());
    EXPECT_FALSE(g->FScrollHintShow);
}

TEST_F(MouseMoveTest, NoSizingHintWithoutHintShowSizing) {
    g->SetOptions(g->Options() | ui::goRowSizing);
    int events = 0;
    g->OnRowSizing = [&](ui::TComponent*, int row, int size) {
        EXPECT_EQ(row, 2);
        EXPECT_EQ(size, 33);
        ++events;
    };
    const ui::TRect rowHeader = g->CellRect(0, 2);
    uitest::MouseDown(g, 10, rowHeader.Bottom);
    ASSERT_EQ(g->GridState(), ui::gsRowSizing);
    grid::TMouseMoveTestAccess::SetClicked(*g, 0, 2);
    g->Clickposdy = 0;
    Move(10, rowHeader.Top + 33, ui::MK_LBUTTON);
    EXPECT_EQ(events, 1);
    EXPECT_FALSE(g->ScrollHintWindow()->Visible());
    uitest::MouseUp(g, 10, rowHeader.Top + 33);
}

TEST_F(MouseMoveTest, FixedColumnBorderOffersSizingAndTheSizingFollowsThePointer) {
    g->MouseActions().SizeFixedCol = true;
    const int border = g->ColWidths(0) + 1;
    const int y = CellCentre(1, 3).Y;
    for (const int dx : {-2, 0, 2}) {
        Move(border + dx, y);
        EXPECT_EQ(g->SetCursorFor(border + dx, y), ui::crHSplit) << dx;
    }
    Move(border + 3, y);
    EXPECT_NE(g->SetCursorFor(border + 3, y), ui::crHSplit);
    g->MouseActions().SizeFixedCol = false;
    Move(border, y);
    EXPECT_NE(g->SetCursorFor(border, y), ui::crHSplit);

    // While the press sizes the fixed column, the line, the event and the hint follow.
    g->HintShowSizing = true;
    std::vector<std::pair<int, int>> sizing;
    g->OnColumnSizing = [&](ui::TComponent*, int col, int size) { sizing.emplace_back(col, size); };
    g->FSizingFixed = true;
    g->FSizeFixedX = border;
    Move(55, y, ui::MK_LBUTTON);
    EXPECT_EQ(g->FSizeFixedX, 55);
    EXPECT_EQ(sizing, (std::vector<std::pair<int, int>>{{0, 55}}));
    EXPECT_EQ(g->ScrollHintWindow()->Caption(), "cw=<b>55</b>");
    EXPECT_EQ(g->ScrollHintWindow()->Left(), g->ClientToScreen({0, 0}).X);
    g->FSizingFixed = false;
}

// ---- cell hints and balloons -----------------------------------------------------------------------

TEST_F(MouseMoveTest, CellHintGoesOnAnotherBaseCellAndStaysInsideAMergedBlock) {
    g->MergeCells(1, 1, 2, 2);
    g->HintShowCells = true;
    g->SetShowHint(true);
    g->SetHint(QStringLiteral("grid"));
    const ui::TPoint inBlock = CellCentre(1, 1);
    uitest::MouseMove(g, inBlock.X, inBlock.Y);
    uitest::FakeClock().Advance(ui::HintPause() + 100);
    uitest::Flush();
    ui::THintWindow* shown = ui::ShownHintWindow();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->Caption(), "1:1");
    EXPECT_EQ(g->FLastHintPos, (ui::TPoint{1, 1}));

    // The covered cells of the block belong to the same base cell.
    const ui::TRect block = g->CellRect(1, 1);
    uitest::MouseMove(g, block.Right - 3, block.Bottom - 3);
    uitest::Flush();
    EXPECT_EQ(ui::ShownHintWindow(), shown);
    EXPECT_EQ(g->FLastHintPos, (ui::TPoint{1, 1}));

    const ui::TPoint other = CellCentre(4, 1);
    uitest::MouseMove(g, other.X, other.Y);
    uitest::Flush();
    EXPECT_EQ(ui::ShownHintWindow(), nullptr);
    EXPECT_EQ(g->FLastHintPos, (ui::TPoint{-1, -1}));
}

TEST_F(MouseMoveTest, BuildCellHintPlacesTheHintByItsKind) {
    g->SetColWidths(2, 20);
    g->SetCells(2, 3, QStringLiteral("a long text that does not fit"));
    ui::THintInfo info;
    QString text;
    info.CursorPos = CellCentre(2, 3);
    g->HintShowLargeText = true;
    g->BuildCellHint(text, info);
    const ui::TRect r = g->CellRect(2, 3);
    EXPECT_EQ(text, "a long text that does not fit");
    EXPECT_EQ(info.HintPos, g->ClientToScreen({r.Left, r.Top}));
    EXPECT_EQ(info.HintColor, g->HintColor);

    // The application has the last word.
    g->OnGridHint = [](ui::TComponent*, int row, int col, QString& hint) {
        hint = QStringLiteral("row %1 col %2").arg(row).arg(col);
    };
    text.clear();
    g->BuildCellHint(text, info);
    EXPECT_EQ(text, "row 3 col 2");
}

TEST_F(MouseMoveTest, BalloonIsPoppedOnLeavingItsCell) {
    g->Balloon().SetEnable(true);
    g->BalloonInit();
    ui::TToolTipWindow* tip = g->BalloonWindow();
    ASSERT_NE(tip, nullptr);
    const ui::TPoint in = CellCentre(2, 2);
    uitest::MouseMove(g, in.X, in.Y);
    uitest::FakeClock().Advance(600);
    uitest::Flush();
    ASSERT_TRUE(tip->Visible());
    EXPECT_EQ(tip->ShownText(), "2:2");
    ASSERT_EQ(g->LastBalloonCell(), (ui::TPoint{2, 2}));
    Move(in.X + 5, in.Y);
    EXPECT_EQ(g->LastBalloonCell(), (ui::TPoint{2, 2}));
    EXPECT_TRUE(tip->Visible());
    Move(CellCentre(3, 2));
    EXPECT_EQ(g->LastBalloonCell(), (ui::TPoint{-1, -1}));
    EXPECT_FALSE(tip->Visible());
}

}  // namespace
}  // namespace editingtest
