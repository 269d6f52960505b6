// The grid's left press driven by real WM_LBUTTONDOWN messages from offscreen mouse events: each
// target takes its own gesture (the veto, merged cells, header borders, radio groups, ratings,
// cell buttons, anchors and cell references, HTML check controls, header selection, check boxes)
// and the caret goes under the pointer when the click opened the text editor; an edit a press
// opened ends into its own cell when the program moves the current cell or works the undo store.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "grid/core/cell_graphics.h"
#include "grid/core/look_settings.h"
#include "grid/core/navigation_settings.h"
#include "grid/core/string_grid.h"
#include "grid/core/undo_redo.h"
#include "grid/editing/inplace_edit.h"
#include "grid/support/html_text.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/forms.h"
#include "platform/ui/graphics.h"
#include "platform/ui/keys.h"
#include "platform/ui/menus.h"
#include "platform/ui/testing/harness.h"

namespace {

using grid::ZOzeVuzuroVize;

// The grid with the hover step's state settable and the framework's press recorded.
class TPressGrid : public ZOzeVuzuroVize {
public:
    using ZOzeVuzuroVize::ZOzeVuzuroVize;
    void SetMouseSelectMode(grid::TMouseSelectMode mode) { FMouseSelectMode = mode; }
    void SetSizeFixed(bool on) { FSizeFixed = on; }
    int FrameworkPresses = 0;
    ui::TPoint FrameworkPoint{-1, -1};

protected:
    void MouseDown(ui::TMouseButton button, ui::TShiftState shift, int x, int y) override {
        ++FrameworkPresses;
        FrameworkPoint = {x, y};
        ZOzeVuzuroVize::MouseDown(button, shift, x, y);
    }
};

// A 5 x 8 grid of 60 x 20 cells with "c:r" texts on an active form; the dialogs are scripted so
// that no address ever reaches a desktop.
class MousePressTest : public ::testing::Test {
protected:
    void SetUp() override {
        grid::GridUnitStartup();
        form.reset(uitest::NewForm(50, 50, 420, 300));
        g = new TPressGrid(form.get());
        g->SetParent(form.get());
        g->SetBounds(0, 0, 400, 260);
        g->SetDefaultColWidth(60);
        g->SetDefaultRowHeight(20);
        g->SetColCount(5);
        g->SetRowCount(8);
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 5; ++c) g->SetCells(c, r, QStringLiteral("%1:%2").arg(c).arg(r));
        clicks.clear();
        g->OnClickCell = [this](ui::TComponent*, int row, int col) { clicks.push_back({col, row}); };
        g->SetFocus();
        uitest::Flush();
    }
    void TearDown() override {
        if (ui::ActiveForm()) ui::ActivateForm(nullptr);
        form.reset();
        uitest::Flush();
    }
    // A press and its release at a client point.
    void Press(int x, int y, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        uitest::MouseDown(g, x, y, Qt::LeftButton, mods);
        uitest::MouseUp(g, x, y, Qt::LeftButton, mods);
    }
    ui::TPoint Centre(int col, int row) const {
        const ui::TRect r = g->CellRect(col, row);
        return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    }
    void PressCentre(int col, int row, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        const ui::TPoint p = Centre(col, row);
        Press(p.X, p.Y, mods);
    }
    void GoTo(int col, int row) { g->MoveColRow(col, row, true, true); }
    bool EditorShown() const { return g->InplaceEditor() && g->InplaceEditor()->Visible(); }

    ui::TScriptedDialogs dialogs;
    ui::TDialogsScope dialogsScope{dialogs};
    std::unique_ptr<ui::TForm> form;
    TPressGrid* g = nullptr;
    std::vector<ui::TPoint> clicks;
};

// ---- the veto ----------------------------------------------------------------------------------

// Whatever the pressed cell holds, a refused press leaves selection, texts, options, the editor
// and the touch state as they were, and fires no click.
TEST_F(MousePressTest, ARefusedPressChangesNothing) {
    struct Case {
        const char* name;
        std::function<void(TPressGrid&)> setup;
    };
    const Case cases[] = {
        {"plain cell", [](TPressGrid&) {}},
        {"touch scrolling", [](TPressGrid& grid) { grid.MouseActions().TouchScroll = true; }},
        {"range select and edit",
         [](TPressGrid& grid) {
             grid.MouseActions().RangeSelectAndEdit = true;
             grid.MouseActions().DirectEdit = true;
         }},
        {"check box", [](TPressGrid& grid) { grid.AddCheckBox(3, 4, false, false); }},
        {"rating", [](TPressGrid& grid) { grid.AddRating(3, 4, 5, ui::clYellow, ui::clGray); }},
        {"anchor",
         [](TPressGrid& grid) {
             grid.SetURLShow(true);
             grid.SetCells(3, 4, QStringLiteral("CELL://R1C1"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        g->SetOptions(g->Options() | ui::goEditing);
        c.setup(*g);
        GoTo(1, 2);
        const ui::TGridRect before = g->GetSelection();
        const ui::TGridOptions options = g->Options();
        const QString text = g->Cells(3, 4);
        int asked = 0;
        g->OnCanClickCell = [&](ui::TComponent*, int row, int col, bool& allow) {
            ++asked;
            EXPECT_EQ(col, 3);
            EXPECT_EQ(row, 4);
            allow = false;
        };
        PressCentre(3, 4);
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(g->GetSelection(), before);
        EXPECT_EQ(g->Col(), 1);
        EXPECT_EQ(g->Row(), 2);
        EXPECT_EQ(g->Options(), options);
        EXPECT_EQ(g->Cells(3, 4), text);
        EXPECT_FALSE(g->FScrollStart);
        EXPECT_FALSE(EditorShown());
        EXPECT_TRUE(clicks.empty());
        EXPECT_TRUE(dialogs.Requests().empty());
        TearDown();
    }
}

// ---- merged cells and header borders -----------------------------------------------------------

TEST_F(MousePressTest, ACoveredMergedCellActsOnItsBaseTwoPixelsInside) {
    g->MergeCells(1, 2, 2, 2);
    const ui::TRect base = g->CellRect(1, 2);
    const ui::TPoint covered = Centre(2, 3);
    ASSERT_TRUE(base.Contains(covered));
    Press(covered.X, covered.Y);
    EXPECT_EQ(g->FrameworkPresses, 1);
    EXPECT_EQ(g->FrameworkPoint, (ui::TPoint{base.Left + 2, base.Top + 2}));
    EXPECT_EQ(g->Col(), 1);
    EXPECT_EQ(g->Row(), 2);
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0], (ui::TPoint{1, 2}));
}

// ---- a merged block whose base cell is scrolled away -------------------------------------------

// The grid widened to 12 x 30 cells with a fixed column and row, more than it shows, editing on:
// a press anywhere on a merged block makes the block's base cell current and shows it, however
// much of the block the grid has scrolled away, and "7" typed with Enter lands in the base cell
// and nowhere else. The press reaches the cell through a point of the pressed cell that shows.
TEST_F(MousePressTest, APressOnABlockWhoseBaseIsScrolledAwaySelectsAndShowsTheBase) {
    enum TGesture { gPress, gCtrl, gShift, gDouble, gRange };
    struct Case {
        const char* name;
        ui::TRect block;  // base column and row, columns and rows spanned
        int leftCol, topRow;
        ui::TPoint pressed;  // the block's cell pressed
        TGesture gesture;
        std::function<void(TPressGrid&)> setup;
    };
    const auto none = [](TPressGrid&) {};
    const Case cases[] = {
        {"the base column behind the fixed column", {1, 3, 3, 1}, 2, 1, {2, 3}, gPress, none},
        {"two of three columns scrolled away", {1, 3, 3, 1}, 3, 1, {3, 3}, gPress, none},
        {"scrolled down into a block", {2, 2, 1, 4}, 1, 4, {2, 4}, gPress, none},
        {"the base row and column both away", {3, 5, 2, 3}, 4, 6, {4, 7}, gPress, none},
        {"the base in view, the block past the right edge", {5, 4, 3, 1}, 1, 1, {6, 4}, gPress, none},
        {"the base in view, the block past the bottom edge", {2, 10, 1, 3}, 1, 1, {2, 11}, gPress, none},
        {"a hidden column inside the block",
         {1, 3, 3, 1},
         2,
         1,
         {2, 3},
         gPress,
         [](TPressGrid& grid) { grid.HideColumn(2); }},
        // The block's cells below a hidden row name the block's base, not a cell above it.
        {"a hidden row inside the block",
         {2, 2, 1, 4},
         1,
         1,
         {2, 4},
         gPress,
         [](TPressGrid& grid) { grid.HideRow(3); }},
        {"a hidden row inside the block, the base scrolled away",
         {2, 2, 1, 5},
         1,
         3,
         {2, 4},
         gPress,
         [](TPressGrid& grid) { grid.HideRow(3); }},
        // The rows that show are a block of their own, its first shown cell the base.
        {"the block's base row hidden",
         {2, 2, 1, 4},
         1,
         1,
         {2, 4},
         gPress,
         [](TPressGrid& grid) { grid.HideRow(2); }},
        {"a hidden row above the block",
         {2, 4, 1, 3},
         1,
         1,
         {2, 5},
         gPress,
         [](TPressGrid& grid) { grid.HideRow(2); }},
        {"a hidden column left of the block, the base scrolled away",
         {3, 3, 3, 1},
         3,
         1,
         {3, 3},
         gPress,
         [](TPressGrid& grid) { grid.HideColumn(1); }},
        {"a mouse-down handler assigned",
         {1, 3, 3, 1},
         2,
         1,
         {2, 3},
         gPress,
         [](TPressGrid& grid) {
             grid.OnMouseDown = [](ui::TControl*, ui::TMouseButton, ui::TShiftState, int, int) {};
         }},
        {"an always-visible combo button",
         {1, 3, 3, 1},
         2,
         1,
         {2, 3},
         gPress,
         [](TPressGrid& grid) {
             grid.ControlLook().SetDropDownAlwaysVisible(true);
             grid.OnGetEditorType = [](ui::TComponent*, int, int, grid::TEditorType& e) {
                 e = grid::edComboEdit;
             };
         }},
        {"with Ctrl held", {1, 3, 3, 1}, 2, 1, {2, 3}, gCtrl, none},
        {"with Shift held", {2, 2, 1, 4}, 1, 4, {2, 4}, gShift, none},
        {"a double click", {2, 2, 2, 4}, 2, 4, {2, 5}, gDouble, none},
        {"a press that drags a range on, editing with ranges",
         {2, 2, 2, 4},
         3,
         3,
         {3, 4},
         gRange,
         [](TPressGrid& grid) {
             grid.SetOptions(grid.Options() & ~ui::goEditing);
             grid.MouseActions().RangeSelectAndEdit = true;
         }},
        {"without range selection",
         {2, 2, 1, 4},
         1,
         4,
         {2, 4},
         gPress,
         [](TPressGrid& grid) { grid.SetOptions(grid.Options() & ~ui::goRangeSelect); }},
        {"with direct editing",
         {1, 3, 3, 1},
         2,
         1,
         {2, 3},
         gPress,
         [](TPressGrid& grid) { grid.MouseActions().DirectEdit = true; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        g->SetColCount(12);
        g->SetRowCount(30);
        g->SetFixedCols(1);
        g->SetFixedRows(1);
        for (int r = 0; r < g->RowCount(); ++r)
            for (int col = 0; col < g->ColCount(); ++col)
                g->SetCells(col, r, QStringLiteral("%1:%2").arg(col).arg(r));
        g->SetOptions(g->Options() | ui::goEditing);
        g->MergeCells(c.block.Left, c.block.Top, c.block.Right, c.block.Bottom);
        c.setup(*g);
        GoTo(1, 1);
        g->SetLeftCol(c.leftCol);
        g->SetTopRow(c.topRow);
        uitest::Flush();
        const int baseCol = g->DisplColIndex(c.block.Left), baseRow = g->RealToDisplRow(c.block.Top);
        ASSERT_TRUE(g->IsMergedCell(g->RealColIndex(c.pressed.X), c.pressed.Y));
        // The part of the pressed cell the grid shows.
        ui::TRect shown = g->CalcCellRect(c.pressed.X, c.pressed.Y);
        shown.Left = std::max(shown.Left, g->FixedColsWidth());
        shown.Top = std::max(shown.Top, g->FixedRowsHeight());
        shown.Right = std::min(shown.Right, g->ClientWidth());
        shown.Bottom = std::min(shown.Bottom, g->ClientHeight());
        ASSERT_FALSE(shown.IsEmpty());
        const ui::TPoint at{(shown.Left + shown.Right) / 2, (shown.Top + shown.Bottom) / 2};
        std::vector<std::vector<QString>> before;
        for (int r = 0; r < g->RowCount(); ++r) {
            before.emplace_back();
            for (int col = 0; col < g->AllColCount(); ++col) before.back().push_back(g->Cells(col, r));
        }
        switch (c.gesture) {
            case gPress: Press(at.X, at.Y); break;
            case gCtrl:
            case gShift: {
                const int key = c.gesture == gCtrl ? ui::VK_CONTROL : ui::VK_SHIFT;
                ui::SetKeyState(key, true);
                Press(at.X, at.Y, c.gesture == gCtrl ? Qt::ControlModifier : Qt::ShiftModifier);
                ui::SetKeyState(key, false);
                break;
            }
            case gDouble:
                Press(at.X, at.Y);
                uitest::DoubleClick(g, at.X, at.Y);
                break;
            case gRange: {
                uitest::MouseDown(g, at.X, at.Y);
                const ui::TRect to = g->CellRect(baseCol + 3, baseRow + 4);
                uitest::MouseMove(g, to.Left + 5, to.Top + 5, Qt::LeftButton);
                uitest::MouseUp(g, to.Left + 5, to.Top + 5);
                break;
            }
        }
        uitest::Flush();
        EXPECT_EQ(g->Col(), baseCol);
        EXPECT_EQ(g->Row(), baseRow);
        // The base cell shows whole.
        EXPECT_GE(baseCol, g->LeftCol());
        EXPECT_LT(baseCol, g->LeftCol() + g->VisibleColCount());
        EXPECT_GE(baseRow, g->TopRow());
        EXPECT_LT(baseRow, g->TopRow() + g->VisibleRowCount());
        if (c.gesture == gRange) {
            EXPECT_EQ(g->GetSelection().Left, baseCol);
            EXPECT_EQ(g->GetSelection().Top, baseRow);
            EXPECT_GT(g->GetSelection().Bottom, baseRow);
        }
        uitest::PressKey(Qt::Key_7, Qt::NoModifier, QStringLiteral("7"));
        uitest::PressKey(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        uitest::Flush();
        for (int r = 0; r < g->RowCount(); ++r)
            for (int col = 0; col < g->AllColCount(); ++col) {
                const bool base = col == c.block.Left && r == baseRow;
                EXPECT_EQ(g->Cells(col, r).toStdString(), base ? "7" : before[r][col].toStdString())
                    << "cell " << col << "," << r;
            }
        TearDown();
    }
}

// Within 3 pixels of a header cell's side border the press sizes the column and clicks nothing;
// in the middle of the header it clicks.
TEST_F(MousePressTest, AHeaderPressOnABorderSizesWithoutAClick) {
    g->SetOptions(g->Options() | ui::goColSizing);
    const ui::TRect header = g->CellRect(2, 0);
    uitest::MouseDown(g, header.Right - 1, header.Top + 5);
    EXPECT_EQ(g->GridState(), ui::gsColSizing);
    EXPECT_TRUE(clicks.empty());
    uitest::MouseUp(g, header.Right - 1, header.Top + 5);
    EXPECT_TRUE(clicks.empty());

    PressCentre(2, 0);
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0], (ui::TPoint{2, 0}));
}

// Touch scrolling: a press on another data row starts it and clicks at once, leaving the cursor
// where it is; a press on the current cell goes on to the framework (and editing).
TEST_F(MousePressTest, TouchScrollingStartsOffTheCurrentCell) {
    g->MouseActions().TouchScroll = true;
    GoTo(1, 2);
    const ui::TPoint p = Centre(3, 5);
    uitest::MouseDown(g, p.X, p.Y);
    EXPECT_TRUE(g->FScrollStart);
    EXPECT_EQ(g->ptdown, p);
    EXPECT_EQ(g->FTopDown, g->TopRow());
    EXPECT_TRUE(g->MouseCapture());
    EXPECT_EQ(g->FrameworkPresses, 0);
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0], (ui::TPoint{3, 5}));
    EXPECT_EQ(g->Row(), 2);
    uitest::MouseUp(g, p.X, p.Y);
    EXPECT_FALSE(g->FScrollStart);
    EXPECT_EQ(g->Row(), 5) << "the release made it a tap on its cell";

    PressCentre(3, 5);
    EXPECT_FALSE(g->FScrollStart);
    EXPECT_EQ(g->FrameworkPresses, 1);
}

// The hover step found a fixed column's border: the press starts sizing that column and clicks
// nothing.
TEST_F(MousePressTest, AFixedColumnBorderStartsItsSizing) {
    g->SetFixedCols(2);
    g->SetSizeFixed(true);
    const int border = g->ColWidths(0) + 1 + g->ColWidths(1) + 1;
    uitest::MouseDown(g, border - 1, 30);
    EXPECT_TRUE(g->FSizingFixed);
    EXPECT_EQ(g->FSizingFixedCol, 1);
    EXPECT_EQ(g->FSizeFixedX, border - 1);
    EXPECT_TRUE(clicks.empty());
    EXPECT_EQ(g->FrameworkPresses, 0);
    uitest::MouseUp(g, border - 1, 30);
}

// Fixed cells drawn as buttons are held down for the release; other fixed cells are not.
TEST_F(MousePressTest, AFixedCellAsAButtonIsHeldDown) {
    PressCentre(2, 0);
    EXPECT_FALSE(g->FFixedCellPushed);
    EXPECT_EQ(g->FPushedCellButton, (ui::TPoint{-1, -1}));

    g->FixedAsButtons = true;
    uitest::MouseDown(g, Centre(2, 0).X, Centre(2, 0).Y);
    EXPECT_TRUE(g->FFixedCellPushed);
    EXPECT_EQ(g->FPushedCellButton, (ui::TPoint{2, 0}));
    EXPECT_EQ(g->FPushedFixedCell, g->CellRect(2, 0));
    uitest::MouseUp(g, Centre(2, 0).X, Centre(2, 0).Y);
}

// ---- radio groups, ratings and cell buttons ----------------------------------------------------

TEST_F(MousePressTest, AHorizontalRadioGroupChoosesTheItemStrictlyUnderThePress) {
    g->SetOptions(g->Options() | ui::goEditing);
    g->SetColWidths(1, 200);
    QStringList* items = g->CreateRadio(1, 2, 1, -1);
    *items << QStringLiteral("Alpha") << QStringLiteral("Beta");
    g->SetCells(1, 2, QString());
    // The items' spans in the cell's font: text width plus the 16-pixel box each.
    ui::TMeasuringCanvas canvas;
    ui::TGridDrawState state = 0;
    g->GetFontProperties(1, 1, 2, state, canvas.Font, canvas.Brush);
    const int end0 = canvas.TextWidth(QStringLiteral("Alpha")) + 16;
    const int end1 = end0 + canvas.TextWidth(QStringLiteral("Beta")) + 16;
    const ui::TRect r = g->CellRect(1, 2);
    struct Case {
        int offset;
        int index;  // -1: nothing chosen
    };
    const Case cases[] = {{end0 - 1, 0}, {end0, -1}, {end0 + 1, 1}, {end1, -1}, {end1 + 5, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        g->SetRadioIdx(1, 2, -1);
        g->SetCells(1, 2, QString());
        int events = 0;
        g->OnRadioClick = [&](ui::TComponent*, int, int, int index) {
            ++events;
            EXPECT_EQ(index, c.index);
        };
        Press(r.Left + c.offset, r.Top + 5);
        int index = -2;
        ASSERT_TRUE(g->GetRadioIdx(1, 2, index));
        EXPECT_EQ(index, c.index);
        EXPECT_EQ(events, c.index >= 0 ? 1 : 0);
        EXPECT_EQ(g->Cells(1, 2), c.index >= 0 ? items->at(c.index) : QString());
    }
}

TEST_F(MousePressTest, ARatingTakesHalfStepsOfNinePixels) {
    g->SetOptions(g->Options() | ui::goEditing);
    g->AddRating(2, 3, 5, ui::clYellow, ui::clGray);
    const ui::TRect r = g->CellRect(2, 3);
    struct Case {
        int offset;
        double rate;
    };
    const Case cases[] = {{40, 2.0}, {8, 0.0}, {9, 0.5}, {45, 2.5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        double told = -1;
        g->OnRatingChange = [&](ui::TComponent*, int col, int row, double& rate, bool&) {
            EXPECT_EQ(col, 2);
            EXPECT_EQ(row, 3);
            told = rate;
        };
        Press(r.Left + c.offset, r.Top + 5);
        EXPECT_DOUBLE_EQ(told, c.rate);
        EXPECT_DOUBLE_EQ(g->GetFloats(2, 3), c.rate);
    }
    // A refused rating keeps the value.
    g->OnRatingChange = [](ui::TComponent*, int, int, double&, bool& allow) { allow = false; };
    Press(r.Left + 20, r.Top + 5);
    EXPECT_DOUBLE_EQ(g->GetFloats(2, 3), 2.5);
}

// The press pushes the button, holds the pointer and leaves the cell for the release; the
// button's own click belongs to the release, so the press alone fires none.
TEST_F(MousePressTest, ACellButtonIsPushedAndHeldForTheRelease) {
    g->AddButton(3, 2, 40, 16, QStringLiteral("Go"), grid::haCenter, grid::vaCenter);
    // Painting places the button in its cell.
    g->Invalidate();
    g->Update();
    uitest::Flush();
    int buttonClicks = 0;
    g->OnButtonClick = [&](ui::TComponent*, int, int) { ++buttonClicks; };
    const ui::TRect b = g->GetCellButtonRect(3, 2);
    ASSERT_FALSE(b.IsEmpty());
    uitest::MouseDown(g, b.Left + 3, b.Top + 3);
    EXPECT_EQ(g->FPushedCellButton, (ui::TPoint{3, 2}));
    EXPECT_TRUE(g->GetCellGraphic(3, 2)->CellBoolean());
    EXPECT_TRUE(g->MouseCapture());
    EXPECT_EQ(buttonClicks, 0);
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0], (ui::TPoint{3, 2}));
    uitest::MouseUp(g, b.Left + 3, b.Top + 3);

    // Beside the button the cell is pressed as any cell.
    const ui::TRect r = g->CellRect(3, 2);
    ASSERT_FALSE(b.Contains({r.Left + 1, r.Top + 1}));
    g->FPushedCellButton = {-1, -1};
    Press(r.Left + 1, r.Top + 1);
    EXPECT_EQ(g->FPushedCellButton, (ui::TPoint{-1, -1}));
    // An expand button is held the same way; expanding is the release's.
    g->AddExpand(1, 4, 60);
    const ui::TRect e = g->GetExpandButtonRect(1, 4);
    ASSERT_FALSE(e.IsEmpty());
    uitest::MouseDown(g, e.Left + 2, e.Top + 2);
    EXPECT_EQ(g->FPushedCellButton, (ui::TPoint{1, 4}));
    EXPECT_TRUE(g->GetCellGraphic(1, 4)->CellBoolean());
    EXPECT_TRUE(g->MouseCapture());
    EXPECT_FALSE(g->GetExpandState(1, 4));
    uitest::MouseUp(g, e.Left + 2, e.Top + 2);
}

// ---- anchors and cell references ---------------------------------------------------------------

TEST_F(MousePressTest, ACellReferenceMovesThereAndCentresIt) {
    g->SetRowCount(60);
    g->SetURLShow(true);
    g->SetCells(1, 1, QStringLiteral("CELL://R40C3"));
    g->SetCells(1, 2, QStringLiteral("cell://r3c2"));
    PressCentre(1, 1);
    EXPECT_EQ(g->Row(), 40);
    EXPECT_EQ(g->Col(), 3);
    const int visible = g->VisibleRowCount();
    EXPECT_LE(std::abs((40 - g->TopRow()) - (g->TopRow() + visible - 1 - 40)), 1);

    g->SetTopRow(1);
    PressCentre(1, 2);
    EXPECT_EQ(g->Row(), 3);
    EXPECT_EQ(g->Col(), 2);
    EXPECT_TRUE(dialogs.Requests().empty());
}

// A reference that is no reference, or lies outside the data cells, moves nowhere and opens
// nothing; a refused auto handle follows nothing.
TEST_F(MousePressTest, AnythingButAReferenceToADataCellGoesNowhere) {
    g->SetURLShow(true);
    const char* texts[] = {"CELL://sheet", "CELL://R3",   "CELL://R99C2",
                           "CELL://R3C9",  "CELL://R0C0", "CELL://R-1C2"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        GoTo(4, 6);
        g->SetCells(1, 2, QString::fromUtf8(text));
        PressCentre(1, 2);
        EXPECT_EQ(g->Col(), 4);
        EXPECT_EQ(g->Row(), 6);
    }
    g->SetCells(1, 2, QStringLiteral("http://example.com"));
    g->OnAnchorClick = [](ui::TComponent*, int, int, const QString&, bool& autoHandle) {
        autoHandle = false;
    };
    PressCentre(1, 2);
    EXPECT_TRUE(dialogs.Requests().empty());
}

// Anchors are handed to the desktop as the addresses they are, whatever they hold, and never
// move the cursor; the desktop service refuses what is no address.
TEST_F(MousePressTest, AnchorsAreHandedToTheDesktopAsAddresses) {
    g->SetURLShow(true);
    const QString anchors[] = {QStringLiteral("http://example.com/a?b=1"),
                               QStringLiteral("cmd.exe /c del *.* & mailto:x@y")};
    for (const QString& anchor : anchors) {
        g->SetCells(2, 3, anchor);
        PressCentre(2, 3);
    }
    // The same from an HTML anchor: only the HREF goes.
    g->SetCells(2, 4, QStringLiteral("<A HREF=\"https://example.org/x\">link text</A>"));
    const ui::TRect r = g->CellRect(2, 4);
    Press(r.Left + 8, r.Top + 8);
    ASSERT_EQ(dialogs.Requests().size(), 3u);
    for (const ui::TDialogRequest& request : dialogs.Requests())
        EXPECT_EQ(request.kind, ui::TDialogRequest::OpenAddress);
    EXPECT_EQ(dialogs.Requests()[0].address, anchors[0]);
    EXPECT_EQ(dialogs.Requests()[1].address, anchors[1]);
    EXPECT_EQ(dialogs.Requests()[2].address, QStringLiteral("https://example.org/x"));
    EXPECT_FALSE(ui::AddressUrl(anchors[1]).isValid());
}

// ---- HTML form controls --------------------------------------------------------------------------

TEST_F(MousePressTest, AnHTMLCheckControlTogglesItsValue) {
    g->SetOptions(g->Options() | ui::goEditing);
    g->SetCells(1, 3, QStringLiteral("<CONTROL TYPE=\"CHECK\" ID=\"c1\" VALUE=\"FALSE\">"));
    QStringList told;
    g->OnControlClick = [&](ui::TComponent*, int row, int col, const QString& id, const QString& type,
                            const QString& value) {
        EXPECT_EQ(col, 1);
        EXPECT_EQ(row, 3);
        told << id + QLatin1Char(' ') + type + QLatin1Char(' ') + value;
    };
    // The box sits 1 pixel into the text area, which starts XYOffset + 1 inside the cell.
    const ui::TRect r = g->CellRect(1, 3);
    const ui::TPoint box{r.Left + 1 + g->XYOffset.X + 8, r.Top + 1 + g->XYOffset.Y + 6};
    auto value = [this] {
        QString v;
        grid::GetHTMLControlValue(g->Cells(1, 3), QStringLiteral("c1"), v);
        return v;
    };
    Press(box.X, box.Y);
    EXPECT_EQ(value(), QStringLiteral("TRUE"));
    Press(box.X, box.Y);
    EXPECT_EQ(value(), QStringLiteral("FALSE"));
    EXPECT_EQ(told, (QStringList{QStringLiteral("c1 CHECK TRUE"), QStringLiteral("c1 CHECK FALSE")}));
    EXPECT_EQ(g->FCtrlDownId, QStringLiteral("c1"));
    EXPECT_TRUE(dialogs.Requests().empty());

    // A read-only cell's control stays as it is.
    g->SetReadOnly(1, 3, true);
    Press(box.X, box.Y);
    EXPECT_EQ(value(), QStringLiteral("FALSE"));
    EXPECT_TRUE(dialogs.Requests().empty());
}

// ---- header selection and check boxes --------------------------------------------------------------

TEST_F(MousePressTest, HeaderSelectionExtendsWithShift) {
    g->SetOptions(g->Options() | ui::goRangeSelect);
    g->MouseActions().ColSelect = true;
    g->MouseActions().RowSelect = true;
    g->SetMouseSelectMode(grid::msColumn);
    PressCentre(2, 0);
    EXPECT_EQ(g->GetSelection(), (ui::TGridRect{2, 1, 2, 7}));
    g->SetMouseSelectMode(grid::msColumn);
    PressCentre(4, 0, Qt::ShiftModifier);
    EXPECT_EQ(g->GetSelection(), (ui::TGridRect{2, 1, 4, 7}));
    g->SetMouseSelectMode(grid::msColumn);
    PressCentre(1, 0, Qt::ShiftModifier);
    EXPECT_EQ(g->GetSelection(), (ui::TGridRect{1, 1, 4, 7}));

    g->SetMouseSelectMode(grid::msRow);
    PressCentre(0, 3);
    EXPECT_EQ(g->GetSelection(), (ui::TGridRect{1, 3, 4, 3}));
    g->SetMouseSelectMode(grid::msRow);
    PressCentre(0, 6, Qt::ShiftModifier);
    EXPECT_EQ(g->GetSelection(), (ui::TGridRect{1, 3, 4, 6}));
    EXPECT_TRUE(clicks.empty());
}

TEST_F(MousePressTest, ACheckBoxTogglesAndMakesItsCellCurrent) {
    g->SetOptions(g->Options() | ui::goEditing);
    g->AddCheckBox(2, 4, false, false);
    std::vector<bool> states;
    g->OnCheckBoxClick = [&](ui::TComponent*, int col, int row, bool state) {
        EXPECT_EQ(col, 2);
        EXPECT_EQ(row, 4);
        states.push_back(state);
    };
    PressCentre(2, 4);
    EXPECT_TRUE(g->IsChecked(2, 4));
    EXPECT_EQ(g->Col(), 2);
    EXPECT_EQ(g->Row(), 4);
    PressCentre(2, 4);
    EXPECT_FALSE(g->IsChecked(2, 4));
    EXPECT_EQ(states, (std::vector<bool>{true, false}));
    EXPECT_FALSE(EditorShown());

    // Without editing the box is left alone unless CheckAlwaysActive.
    g->SetOptions(g->Options() & ~ui::goEditing);
    PressCentre(2, 4);
    EXPECT_FALSE(g->IsChecked(2, 4));
    g->ControlLook().CheckAlwaysActive = true;
    PressCentre(2, 4);
    EXPECT_TRUE(g->IsChecked(2, 4));
}

// ---- the caret under the pointer ----------------------------------------------------------------------

TEST_F(MousePressTest, CaretPositioningPutsTheCaretUnderTheClick) {
    g->SetOptions(g->Options() | ui::goEditing);
    g->MouseActions().DirectEdit = true;
    g->SetColWidths(2, 200);
    const QString text = QStringLiteral("abcdefghijklmnop");
    g->SetCells(2, 3, text);
    const ui::TRect r = g->CellRect(2, 3);

    g->MouseActions().CaretPositioning = true;
    Press(r.Left + 40, r.Top + 8);
    EXPECT_TRUE(g->LButFlg);
    ASSERT_TRUE(EditorShown());
    auto* edit = g->NormalEdit();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->SelLength(), 0);
    EXPECT_GT(edit->SelStart(), 0);
    EXPECT_LT(edit->SelStart(), text.size());
    const int middle = edit->SelStart();
    g->HideInplaceEdit();

    // Further right, further on in the text.
    Press(r.Left + 80, r.Top + 8);
    ASSERT_TRUE(EditorShown());
    EXPECT_GT(g->NormalEdit()->SelStart(), middle);
    g->HideInplaceEdit();

    // Without it the click leaves the caret where the editor puts it.
    g->MouseActions().CaretPositioning = false;
    Press(r.Left + 40, r.Top + 8);
    EXPECT_FALSE(g->LButFlg);
    ASSERT_TRUE(EditorShown());
    EXPECT_NE(g->NormalEdit()->SelStart(), middle);
}

}  // namespace

namespace {

// ---- components the grid refers to, and the header sizing veto --------------------------------

// A drop-down menu freed while the grid refers to it is forgotten: the next press on a header's
// drop-down part neither writes to it nor pops it up. So is one that was the grid's PopupMenu too
// and let go there first (the link the two references share stays until the last lets go).
TEST_F(MousePressTest, AFreedFixedDropDownMenuIsForgotten) {
    for (bool alsoPopupMenu : {false, true}) {
        SCOPED_TRACE(alsoPopupMenu ? "also the PopupMenu, let go there" : "the drop-down menu only");
        int offered = 0;
        ui::TMenuChooser previous = ui::SetMenuChooser([&](ui::TPopupMenu&, ui::TPoint) {
            ++offered;
            return nullptr;
        });
        g->HoverFixedCells = grid::hfAll;
        g->ControlLook().FixedDropDownButton = true;
        g->OnFixedDropDownClick = nullptr;
        auto* menu = new ui::TPopupMenu(nullptr);
        g->SetFixedDropDownMenu(menu);
        if (alsoPopupMenu) {
            g->SetPopupMenu(menu);
            g->SetPopupMenu(nullptr);
        }
        const ui::TRect r = g->CellRect(2, 0);
        const int x = r.Right - 8, y = (r.Top + r.Bottom) / 2;
        uitest::MouseMove(g, x, y);
        Press(x, y);
        EXPECT_EQ(offered, 1);
        EXPECT_EQ(menu->Tag, 2) << "the menu learns the column";

        delete menu;
        EXPECT_EQ(g->FixedDropDownMenu(), nullptr);
        ui::TPopupMenu* handed = reinterpret_cast<ui::TPopupMenu*>(1);
        g->OnFixedDropDownClick = [&](ui::TComponent*, int, int, ui::TPopupMenu*& m, bool&) { handed = m; };
        uitest::MouseMove(g, x, y);
        Press(x, y);
        EXPECT_EQ(handed, nullptr) << "the event is offered no menu";
        EXPECT_EQ(offered, 1) << "no freed menu popped up";
        g->OnFixedDropDownClick = nullptr;
        ui::SetMenuChooser(previous);
    }
}

// An OnColumnSize veto over a fixed column's border stops the fixed-column sizing the hover step
// found there, as it stops the framework's sizing.
TEST_F(MousePressTest, AVetoedColumnSizeStopsAFixedColumnsSizing) {
    g->MouseActions().SizeFixedCol = true;
    const int width = g->ColWidths(0);
    const int border = width + 1;
    std::vector<int> asked;
    g->OnColumnSize = [&](ui::TComponent*, int col, bool& allow) {
        asked.push_back(col);
        allow = col != 0;
    };
    uitest::MouseMove(g, border - 1, 10);
    uitest::MouseDown(g, border - 1, 10);
    uitest::MouseMove(g, border + 30, 10, Qt::LeftButton);
    uitest::MouseUp(g, border + 30, 10);
    EXPECT_FALSE(asked.empty());
    EXPECT_FALSE(g->FSizingFixed);
    EXPECT_EQ(g->ColWidths(0), width);

    g->OnColumnSize = nullptr;  // without the veto the same gesture sizes the fixed column
    uitest::MouseMove(g, border - 1, 10);
    uitest::MouseDown(g, border - 1, 10);
    uitest::MouseMove(g, border + 30, 10, Qt::LeftButton);
    uitest::MouseUp(g, border + 30, 10);
    EXPECT_NE(g->ColWidths(0), width);
}

}  // namespace

namespace {

// ---- an edit the program moves the current cell under -----------------------------------------

// A press on the current cell of an editing grid opens its editor; the program then moves the
// current cell (a selection set, a cell focused) while the edit is open. However the edit ends
// (a press on another cell, a press on the new current cell, the program closing it), what was
// typed lands in the cell the editor opened on and every other cell keeps its text.
TEST_F(MousePressTest, AnEditEndsIntoTheCellItOpenedOnWhereverTheProgramMovedTheCurrentCell) {
    struct Case {
        const char* name;
        std::function<void(TPressGrid&)> move;
    };
    const Case moves[] = {
        {"a cell selected",
         [](TPressGrid& grid) {
             grid.SetSelection({3, 5, 3, 5});
         }},
        {"a range selected",
         [](TPressGrid& grid) {
             grid.SetSelection({1, 3, 3, 5});
         }},
        {"a cell focused", [](TPressGrid& grid) { grid.FocusCell(3, 5); }},
    };
    const Case ends[] = {
        {"a press on another cell", [this](TPressGrid&) { PressCentre(1, 1); }},
        {"a press on the new current cell", [this](TPressGrid&) { PressCentre(3, 5); }},
        {"closed by the program", [](TPressGrid& grid) { grid.HideInplaceEdit(); }},
    };
    for (const grid::TEditorType kind : {grid::edNormal, grid::edEditBtn}) {
        for (const char* typed : {"", "x"}) {
            for (const Case& move : moves) {
                for (const Case& end : ends) {
                    SCOPED_TRACE(std::string(move.name) + ", " + end.name + ", typed \"" + typed +
                                 "\", kind " + std::to_string(kind));
                    SetUp();
                    g->SetOptions(g->Options() | ui::goEditing);
                    g->OnGetEditorType = [kind](ui::TComponent*, int, int, grid::TEditorType& e) {
                        e = kind;
                    };
                    GoTo(2, 4);
                    PressCentre(2, 4);
                    ASSERT_TRUE(g->EditMode);
                    if (*typed) uitest::PressKey(Qt::Key_X, Qt::NoModifier, QString::fromLatin1(typed));
                    move.move(*g);
                    end.move(*g);
                    for (int r = 0; r < g->RowCount(); ++r)
                        for (int c = 0; c < g->ColCount(); ++c) {
                            const QString own = QStringLiteral("%1:%2").arg(c).arg(r);
                            const QString expected =
                                c == 2 && r == 4 && *typed ? QString::fromLatin1(typed) : own;
                            EXPECT_EQ(g->Cells(c, r).toStdString(), expected.toStdString());
                        }
                    TearDown();
                }
            }
        }
    }
}

// An undo store worked while a press left an edit open (and typed into, or not): the edit ends
// first, kept as a change of its own, so undoing everything gives the grid as it was before any
// change and redoing everything gives it back as it was, the typed text included.
TEST_F(MousePressTest, UndoAndRedoWithAnEditOpenEndItFirstAndGiveTheGridBack) {
    for (const grid::TEditorType kind : {grid::edNormal, grid::edEditBtn}) {
        for (const char* typed : {"", "x"}) {
            for (const bool changeInEditedCell : {false, true}) {
                SCOPED_TRACE(std::string("typed \"") + typed + "\", kind " + std::to_string(kind) +
                             (changeInEditedCell ? ", the edited cell changed before" : ""));
                SetUp();
                grid::TZvGridUndoRedo store(nullptr);
                g->SetUndoRedo(&store);
                g->SetOptions(g->Options() | ui::goEditing);
                g->OnGetEditorType = [kind](ui::TComponent*, int, int, grid::TEditorType& e) { e = kind; };
                const auto texts = [this] {
                    std::vector<std::string> all;
                    for (int r = 0; r < g->RowCount(); ++r)
                        for (int c = 0; c < g->ColCount(); ++c) all.push_back(g->Cells(c, r).toStdString());
                    return all;
                };
                const std::vector<std::string> begun = texts();
                const ui::TPoint changed[] = {{1, 1},
                                              changeInEditedCell ? ui::TPoint{2, 4} : ui::TPoint{3, 2}};
                for (const ui::TPoint& p : changed) {
                    store.RegisterChange(p.X, p.Y, g->Cells(p.X, p.Y), QStringLiteral("new"));
                    g->SetCells(p.X, p.Y, QStringLiteral("new"));
                }
                GoTo(2, 4);
                PressCentre(2, 4);
                ASSERT_TRUE(g->EditMode);
                if (*typed) uitest::PressKey(Qt::Key_X, Qt::NoModifier, QString::fromLatin1(typed));
                std::vector<std::string> edited = texts();
                if (*typed) edited[4 * 5 + 2] = typed;
                while (store.CanUndo()) store.Undo();
                EXPECT_FALSE(g->EditMode);
                EXPECT_EQ(texts(), begun);
                while (store.CanRedo()) store.Redo();
                EXPECT_EQ(texts(), edited);
                g->SetUndoRedo(nullptr);
                TearDown();
            }
        }
    }
}

}  // namespace
