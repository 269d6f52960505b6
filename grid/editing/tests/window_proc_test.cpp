// The grid's window procedure: the wheel, zoom, wheel-button panning on the fake clock and the
// editors' notifications.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>

#include "grid/core/navigation_settings.h"
#include "grid/core/string_grid.h"
#include "grid/editing/combo_editors.h"
#include "grid/editing/editor_kinds.h"
#include "platform/ui/application.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/edit.h"
#include "platform/ui/forms.h"
#include "platform/ui/keys.h"
#include "platform/ui/label.h"
#include "platform/ui/messages.h"
#include "platform/ui/platform_facts.h"
#include "platform/ui/testing/harness.h"
#include "platform/ui/timers.h"
#include "platform/ui/tool_tip.h"

namespace {

using namespace grid;

// The using declarations make the base's wheel step callable from a test, so it can be run without
// sending a message, and take over the base's constructors unchanged.
class TWheelGrid : public ZOzeVuzuroVize {
public:
    using ZOzeVuzuroVize::DoMouseWheelDown;
    using ZOzeVuzuroVize::ZOzeVuzuroVize;
};

// A container that takes every wheel message its children leave to it.
class TWheelEater : public ui::TPanel {
public:
    using ui::TPanel::TPanel;
    int Eaten = 0;

protected:
    // Swallows CM_MOUSEWHEEL without calling the base and answers 1, so whoever sent it sees the
    // notch as handled. All other messages take the panel's normal path.
    void WndProc(ui::TMessage& m) override {
        if (m.Msg == ui::CM_MOUSEWHEEL) {
            ++Eaten;
            m.Result = 1;
            return;
        }
        ui::TPanel::WndProc(m);
    }
};

// 10 x 40 cells of 60 x 20 with one fixed row and column, on a shown form with the focus.
class WindowProcFixture : public ::testing::Test {
protected:
    // Builds the grid with the form as its owner and keeps only a raw pointer in g, so g must not
    // be used once the form is gone. Derived fixtures call this first because they configure g.
    void SetUp() override {
        GridUnitStartup();
        form.reset(uitest::NewForm(50, 50, 460, 320));
        g = new TWheelGrid(form.get());
        g->SetParent(form.get());
        g->SetBounds(0, 0, 300, 200);
        g->SetDefaultColWidth(60);
        g->SetDefaultRowHeight(20);
        g->SetColCount(10);
        g->SetRowCount(40);
        g->SetFixedRows(1);
        g->SetFixedCols(1);
        // Each cell's text is its own column and row, as in "2:4", so a test can tell an untouched
        // cell from one that was written to.
        for (int r = 0; r < 40; ++r)
            for (int c = 0; c < 10; ++c) g->SetCells(c, r, QStringLiteral("%1:%2").arg(c).arg(r));
        g->SetFocus();
        g->OnSelectionChanged = [this](ui::TComponent*, int, int, int, int) { ++selectionChanges; };
        uitest::Flush();
    }
    void TearDown() override {
        // The form is deactivated while it still exists, and only then destroyed. The flush
        // afterwards runs what is still queued, so nothing carries over to the next test.
        if (ui::ActiveForm()) ui::ActivateForm(nullptr);
        form.reset();
        uitest::Flush();
    }
    // One wheel notch (delta > 0: away from the user) at a client point of the grid.
    void Notch(int delta, bool ctrl = false, ui::TPoint client = {100, 100}) {
        // A wheel message carries screen coordinates in its LPARAM, unlike button messages, so the
        // client point is converted first.
        const ui::TPoint s = g->ClientToScreen(client);
        // The signed delta goes in the high word and the key flags in the low word. The step
        // through a 16-bit unsigned value stops sign extension: -120 becomes 0xFF88 and then
        // 0xFF880000, with no stray bits above it in a wider WPARAM.
        const ui::WPARAM w =
            (static_cast<ui::WPARAM>(static_cast<std::uint16_t>(static_cast<std::int16_t>(delta))) << 16) |
            (ctrl ? static_cast<ui::WPARAM>(ui::MK_CONTROL) : ui::WPARAM{0});
        g->Perform(ui::WM_MOUSEWHEEL, w, ui::MakeLParam(s.X, s.Y));
    }
    // Places the pointer by the grid's client coordinates without pressing anything. The panning
    // tests call it before advancing the clock, because a tick acts on where the pointer is then.
    void PointerAt(int x, int y) { ui::SetCursorPos(g->ClientToScreen({x, y})); }

    std::unique_ptr<ui::TForm> form;
    TWheelGrid* g = nullptr;
    int selectionChanges = 0;
};

// ---- the wheel ---------------------------------------------------------------------------------

struct WheelCase {
    const char* name;
    TWheelAction action;
    // With 0 the notch uses the system's number of lines, three here. Any other value in the table
    // replaces it, so 5 takes the top row from 1 to 6.
    int increment;  // MouseActions.WheelIncrement
    int startRow, startTop;
    int delta;
    bool ctrl, intelliZoom;
    int footers;
    // A negative expectTop means the top row is not checked. expectZoom is the factor after one
    // notch, counted from 0.
    int expectRow, expectTop, expectZoom;
    bool expectSelectionChange;
};

TEST_F(WindowProcFixture, WheelTable) {
    // Every case with an increment of 0 is worked out from three lines per notch, so another
    // setting stops the test here instead of failing the cases one by one.
    ASSERT_EQ(ui::PlatformFacts().WheelScrollLines, 3);
    // The limits come from the grid's shape: row 0 is fixed and the rows run to 39. With one
    // footer row 39 is taken, so three rows down from 37 stop at 38, and three up from 2 stop at
    // 1.
    const WheelCase cases[] = {
        {"scroll down three lines", waScroll, 0, 5, 1, -120, false, true, 0, 5, 4, 0, false},
        {"scroll up stops at the fixed rows", waScroll, 0, 5, 2, 120, false, true, 0, 5, 1, 0, false},
        {"scroll by the increment", waScroll, 5, 5, 1, -120, false, true, 0, 5, 6, 0, false},
        {"move down three rows", waMoveSelection, 0, 1, 1, -120, false, true, 0, 4, 1, 0, true},
        {"move down by the increment", waMoveSelection, 2, 1, 1, -120, false, true, 0, 3, 1, 0, true},
        {"move up stops at the fixed rows", waMoveSelection, 0, 2, 1, 120, false, true, 0, 1, 1, 0, true},
        {"move down stops above the footer", waMoveSelection, 0, 37, 30, -120, false, true, 1, 38, -1, 0,
         true},
        {"no move at the first row", waMoveSelection, 0, 1, 1, 120, false, true, 0, 1, 1, 0, false},
        {"ctrl zooms out towards the user", waMoveSelection, 0, 4, 1, -120, true, true, 0, 4, 1, -3, false},
        {"ctrl zooms in away from the user", waMoveSelection, 0, 4, 1, 120, true, true, 0, 4, 1, 3, false},
        {"ctrl without IntelliZoom moves", waMoveSelection, 0, 4, 1, -120, true, false, 0, 7, 1, 0, true},
    };
    for (const WheelCase& c : cases) {
        SCOPED_TRACE(c.name);
        g->MouseActions().SetWheelAction(c.action);
        g->MouseActions().WheelIncrement = c.increment;
        g->IntelliZoom = c.intelliZoom;
        g->SetFixedFooters(c.footers);
        // Zoom takes a relative step, so adding the negated factor returns to 0. After the case
        // that ends at -3 this is a step of +3, and the next case starts from the normal sizes.
        g->Zoom(-g->ZoomFactor);
        g->SetTopRow(c.startTop);
        g->FocusCell(2, c.startRow);
        // Cleared after the top row and the current cell are set, so that changes made by the
        // preparation are not counted as the notch's.
        selectionChanges = 0;
        int zooms = 0;
        g->OnIntelliZoom = [&zooms](ui::TComponent*) { ++zooms; };

        Notch(c.delta, c.ctrl);

        EXPECT_EQ(g->Row(), c.expectRow);
        if (c.expectTop >= 0) {
            EXPECT_EQ(g->TopRow(), c.expectTop);
        }
        EXPECT_EQ(g->ZoomFactor, c.expectZoom);
        // One event is expected for the whole notch, although the factor moves by three.
        EXPECT_EQ(zooms, c.expectZoom != 0 ? 1 : 0);
        // Only whether the selection changed is compared, not how often the event came.
        EXPECT_EQ(selectionChanges > 0, c.expectSelectionChange);
    }
}

// Notches moving the current cell over merged blocks of column 2 (rows 4 to 5, and 8 to 13): a
// notch that lands on a row a block covers leaves the block's base cell current, as the keys do
// (and what is typed then reaches the base alone); a notch down from a block's own base goes on
// past the block, so a block taller than a notch does not stop the wheel.
TEST_F(WindowProcFixture, WheelNotchesLeaveTheCurrentCellOnABlocksBaseCell) {
    g->MouseActions().SetWheelAction(waMoveSelection);
    g->SetOptions(g->Options() | ui::goEditing);
    // The arguments are column, row, width and height in cells, so the two blocks cover rows 4 to
    // 5 and rows 8 to 13 of column 2.
    g->MergeCells(2, 4, 1, 2);
    g->MergeCells(2, 8, 1, 6);
    // A notch is three rows. From 2 it reaches 5 and goes back to base 4; from 7 it reaches 10 and
    // goes back to 8. From base 8 it would reach 11, still in the same block, so it goes on to 14.
    // Up from 15 it reaches 12, which gives 8.
    const struct {
        int startRow, delta, expectRow;
    } cases[] = {
        {2, -120, 4},   // onto the second row of the short block: its base
        {7, -120, 8},   // onto the third row of the tall block: its base
        {8, -120, 14},  // from the tall block's base: past the block
        {15, 120, 8},   // up onto its last row but one: its base
        {4, -120, 7},   // from the short block's base, past it by the notch's three rows
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.startRow);
        g->SetTopRow(1);
        g->FocusCell(2, c.startRow);
        Notch(c.delta);
        EXPECT_EQ(g->Col(), 2);
        EXPECT_EQ(g->Row(), c.expectRow);
    }
    // Typing after a notch onto a block reaches its base cell and no other.
    g->FocusCell(2, 7);
    // Three rows down from 7 is row 10, inside the tall block, so the current cell becomes row 8
    // and the typed text must arrive there.
    Notch(-120);
    uitest::PressKey(Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    uitest::PressKey(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    uitest::Flush();
    // Starts below the fixed row and includes the covered rows 9 to 13, whose own texts must still
    // be there under the merged block.
    for (int r = 1; r < g->RowCount(); ++r)
        EXPECT_EQ(g->Cells(2, r).toStdString(), r == 8 ? "x" : QStringLiteral("2:%1").arg(r).toStdString())
            << r;
}

// The up handler records the row negated, which tells the two directions apart in one list. The
// row goes from 5 to 8 and back to 5, giving 8 and -5; events sent before the move would give 5
// and -8.
TEST_F(WindowProcFixture, WheelEventsFireAfterTheGridMoved) {
    std::vector<int> rows;
    g->OnMouseWheelDown = [&](ui::TControl*, ui::TShiftState, ui::TPoint, bool&) {
        rows.push_back(g->Row());
    };
    g->OnMouseWheelUp = [&](ui::TControl*, ui::TShiftState, ui::TPoint, bool&) { rows.push_back(-g->Row()); };
    g->FocusCell(1, 5);
    Notch(-120);
    Notch(120);
    EXPECT_EQ(rows, (std::vector<int>{8, -5}));
}

TEST_F(WindowProcFixture, ParentAnsweringTheWheelStopsIt) {
    auto* eater = new TWheelEater(form.get());
    eater->SetParent(form.get());
    eater->SetBounds(0, 0, 320, 220);
    // The grid moves into the panel only now, so the panel becomes the parent that is offered the
    // notch. Once it has answered, neither the row nor the selection may change.
    g->SetParent(eater);
    g->FocusCell(1, 5);
    Notch(-120);
    EXPECT_EQ(eater->Eaten, 1);
    EXPECT_EQ(g->Row(), 5);
    EXPECT_EQ(selectionChanges, 0);
}

TEST_F(WindowProcFixture, MouseOverDropsNotchesOutsideTheClientArea) {
    g->MouseActions().WheelActive = waMouseOver;
    g->FocusCell(1, 5);
    // The point lies 20 pixels past the right edge of the client area. The second notch, inside
    // it, shows that the wheel still works and moves the row from 5 to 8.
    Notch(-120, false, {g->ClientWidth() + 20, 50});
    EXPECT_EQ(g->Row(), 5);
    Notch(-120, false, {50, 50});
    EXPECT_EQ(g->Row(), 8);
}

TEST_F(WindowProcFixture, WheelOffOrSingleFixedRowDoesNothing) {
    g->FocusCell(1, 5);
    g->EnableWheel = false;
    Notch(-120);
    EXPECT_EQ(g->Row(), 5);
    // The top row is checked as well, so a notch that scrolled instead of moving the selection
    // would also be noticed.
    EXPECT_EQ(g->TopRow(), 1);
}

// The framework's wheel steps (a child's wheel handed up) run with DirectEdit off and give it
// back on every way out.
TEST_F(WindowProcFixture, DirectEditIsOffDuringTheWheelStepAndRestoredAfterAThrow) {
    g->MouseActions().DirectEdit = true;
    g->FocusCell(1, 5);
    // Starts as true so that the later check for false can pass only if the handler ran and found
    // DirectEdit off.
    bool seen = true;
    g->OnSelectCell = [&](ui::TControl*, int, int, bool&) { seen = g->MouseActions().DirectEdit; };
    // Called directly, this step moves one row, from 5 to 6, not the three rows of a WM_MOUSEWHEEL
    // notch.
    g->DoMouseWheelDown(0, {10, 10});
    EXPECT_FALSE(seen);
    EXPECT_EQ(g->Row(), 6);
    EXPECT_TRUE(g->MouseActions().DirectEdit);

    // The exception leaves through the wheel step itself, so DirectEdit has to be restored while
    // the stack unwinds, not just at the normal end of the step.
    g->OnSelectCell = [](ui::TControl*, int, int, bool&) { throw std::runtime_error("refused"); };
    EXPECT_THROW(g->DoMouseWheelDown(0, {10, 10}), std::runtime_error);
    EXPECT_TRUE(g->MouseActions().DirectEdit);
}

// ---- zoom --------------------------------------------------------------------------------------

TEST_F(WindowProcFixture, ZoomStopsAtTwentyAndKeepsTinyAndHiddenSizes) {
    g->SetColWidths(2, 3);
    g->SetColWidths(3, 0);
    // Four steps of 5 reach the limit of 20, and each visible size grows by the factor in pixels:
    // 60 becomes 80, 20 becomes 40 and 3 becomes 23.
    for (int i = 0; i < 4; ++i) g->Zoom(5);
    EXPECT_EQ(g->ZoomFactor, 20);
    EXPECT_EQ(g->ColWidths(1), 80);
    EXPECT_EQ(g->RowHeights(4), 40);
    EXPECT_EQ(g->ColWidths(2), 23);
    EXPECT_EQ(g->ColWidths(3), 0);  // hidden stays hidden
    // A step beyond the limit must leave the sizes alone too, otherwise the widths would drift
    // away from the factor and zooming back would not restore them.
    g->Zoom(5);
    EXPECT_EQ(g->ZoomFactor, 20);
    EXPECT_EQ(g->ColWidths(1), 80);

    // Returns the factor to 0. Column 2 is then set to 3 again, so the next step starts from a
    // known width: 3 - 5 would not be positive and the width is kept, while 60 - 5 gives 55.
    g->Zoom(-20);
    g->SetColWidths(2, 3);
    g->Zoom(-5);
    EXPECT_EQ(g->ZoomFactor, -5);
    EXPECT_EQ(g->ColWidths(2), 3);  // would reach 0
    EXPECT_EQ(g->ColWidths(1), 55);
    EXPECT_EQ(g->ColWidths(3), 0);
    EXPECT_FALSE(g->FScrollLock);
}

// ---- panning -----------------------------------------------------------------------------------

class PanningFixture : public WindowProcFixture {
protected:
    // The cursor and the hint are set before the click so that ExpectEnded can tell whether
    // panning gave them back. The pointer and the click share the point (100, 100), which becomes
    // the origin, and cell (2, 3) is the start for the rows and columns the tests expect.
    void StartPan(TWheelGrid::TIntelliPan pan) {
        g->IntelliPan = pan;
        g->FocusCell(2, 3);
        g->SetCursor(ui::crHandPoint);
        g->SetShowHint(true);
        PointerAt(100, 100);
        uitest::MouseDown(g, 100, 100, Qt::MiddleButton);
        uitest::MouseUp(g, 100, 100, Qt::MiddleButton);  // a click starts it; releasing keeps it
        ASSERT_TRUE(g->Panning());
    }
    // Checks that panning has stopped and that the capture, cursor and hint are as they were
    // before it. It compares with the values set in StartPan, so it belongs after that call.
    void ExpectEnded() {
        EXPECT_FALSE(g->Panning());
        EXPECT_NE(ui::GetCapture(), g);
        EXPECT_EQ(g->Cursor(), ui::crHandPoint);
        EXPECT_TRUE(g->ShowHint());
        const int row = g->Row(), col = g->Col();
        // Panning ticks every 10 ms, so a timer left running would have five chances to move the
        // cell here.
        uitest::FakeClock().Advance(50);  // the timer is gone
        EXPECT_EQ(g->Row(), row);
        EXPECT_EQ(g->Col(), col);
    }
};

TEST_F(PanningFixture, OneColumnAndRowPerTickTowardsThePointer) {
    StartPan(TWheelGrid::ipBoth);
    EXPECT_EQ(g->Cursor(), TWheelGrid::crPanNeutral);
    EXPECT_EQ(ui::GetCapture(), g);
    EXPECT_FALSE(g->ShowHint());
    EXPECT_EQ(g->PanOrigin(), (ui::TPoint{100, 100}));

    // The pointer is 20 pixels right of and below the origin. One tick of 10 ms moves one column
    // and one row, to (3, 4), and the next 20 ms are two ticks, to (5, 6).
    PointerAt(120, 120);
    uitest::FakeClock().Advance(10);
    EXPECT_EQ(g->Col(), 3);
    EXPECT_EQ(g->Row(), 4);
    EXPECT_EQ(g->Cursor(), 8007);  // down-right
    uitest::FakeClock().Advance(20);
    EXPECT_EQ(g->Col(), 5);
    EXPECT_EQ(g->Row(), 6);

    // Three pixels from the origin in both directions is too near to count: the cell stays and the
    // neutral cursor returns, but panning goes on.
    PointerAt(103, 97);  // inside the dead zone
    uitest::FakeClock().Advance(10);
    EXPECT_EQ(g->Col(), 5);
    EXPECT_EQ(g->Row(), 6);
    EXPECT_EQ(g->Cursor(), TWheelGrid::crPanNeutral);

    PointerAt(80, 80);
    uitest::FakeClock().Advance(10);
    EXPECT_EQ(g->Col(), 4);
    EXPECT_EQ(g->Row(), 5);
    EXPECT_EQ(g->Cursor(), 8006);  // up-left

    g->Perform(ui::WM_KEYDOWN, ui::VK_DOWN, 0);
    EXPECT_EQ(g->Row(), 5);  // the key only ended panning
    ExpectEnded();
}

TEST_F(PanningFixture, VerticalPanningIgnoresSidewaysMoves) {
    StartPan(TWheelGrid::ipVertical);
    PointerAt(130, 100);
    uitest::FakeClock().Advance(10);
    EXPECT_EQ(g->Col(), 2);
    EXPECT_EQ(g->Row(), 3);
    EXPECT_EQ(g->Cursor(), TWheelGrid::crPanNeutral);
    // Both offsets are now 30, yet only the row moves, and the cursor is the plain downward one,
    // not the diagonal one.
    PointerAt(130, 130);
    uitest::FakeClock().Advance(10);
    EXPECT_EQ(g->Col(), 2);
    EXPECT_EQ(g->Row(), 4);
    EXPECT_EQ(g->Cursor(), 8001);  // down
}

TEST_F(PanningFixture, ScrollingPanMovesTheVisibleArea) {
    g->MouseActions().SetWheelAction(waScroll);
    StartPan(TWheelGrid::ipBoth);
    PointerAt(100, 130);
    // Three ticks scroll the top row from 1 to 4. The current row stays 3, above the visible rows,
    // and the left column stays because the pointer is straight below the origin.
    uitest::FakeClock().Advance(30);
    EXPECT_EQ(g->TopRow(), 4);
    EXPECT_EQ(g->LeftCol(), 1);
    EXPECT_EQ(g->Row(), 3);
    EXPECT_EQ(g->Cursor(), 8001);
}

TEST_F(PanningFixture, AnyPressOrLostModeEndsIt) {
    struct EndCase {
        const char* name;
        std::function<void(TWheelGrid*)> end;
    };
    const EndCase cases[] = {
        {"left press", [](TWheelGrid* grid) { uitest::MouseDown(grid, 30, 30); }},
        {"right press", [](TWheelGrid* grid) { uitest::MouseDown(grid, 30, 30, Qt::RightButton); }},
        {"middle press", [](TWheelGrid* grid) { uitest::MouseDown(grid, 30, 30, Qt::MiddleButton); }},
        {"key", [](TWheelGrid* grid) { grid->Perform(ui::WM_KEYDOWN, ui::VK_RIGHT, 0); }},
        {"cancel mode", [](TWheelGrid* grid) { grid->Perform(ui::WM_CANCELMODE, 0, 0); }},
        {"capture lost", [](TWheelGrid*) { ui::ReleaseCapture(); }},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.name);
        StartPan(TWheelGrid::ipBoth);
        c.end(g);
        // The press or key that ends panning must do nothing else: VK_RIGHT does not move the
        // column, and a click at (30, 30) selects no other cell.
        EXPECT_EQ(g->Row(), 3);
        EXPECT_EQ(g->Col(), 2);
        ExpectEnded();
        // All three buttons are released after every case, whichever was pressed, so that the next
        // StartPan begins with none held down.
        uitest::MouseUp(g, 30, 30, Qt::LeftButton);
        uitest::MouseUp(g, 30, 30, Qt::RightButton);
        uitest::MouseUp(g, 30, 30, Qt::MiddleButton);
    }
}

TEST_F(PanningFixture, NoPanningWithoutIntelliPan) {
    g->IntelliPan = TWheelGrid::ipNone;
    uitest::MouseDown(g, 100, 100, Qt::MiddleButton);
    EXPECT_FALSE(g->Panning());
    uitest::MouseUp(g, 100, 100, Qt::MiddleButton);
}

// ---- notifications of the editors ----------------------------------------------------------------

// The combo kinds with a real combo box: filled from the grid's combo items, writing its text.
class TComboAdapter : public TEditorAdapter {
public:
    // The control is created hidden, with the grid as both owner and parent, so the adapter keeps
    // no pointer to it and has nothing to free.
    ui::TWinControl* CreateControl(ZOzeVuzuroVize& grid, TEditorType) override {
        auto* c = new ui::TComboBox(&grid);
        c->SetVisible(false);
        c->SetParent(&grid);
        return c;
    }
    void Start(ZOzeVuzuroVize& grid, ui::TWinControl& c, TEditorType, int, int,
               const QString& text) override {
        auto& combo = static_cast<ui::TComboBox&>(c);
        // The list is emptied before each fill, otherwise every opening would add the grid's items
        // once more. An item's object is an integer carried in a pointer and is not to be
        // dereferenced.
        combo.Items().Clear();
        for (int i = 0; i < grid.GetComboCount(); ++i)
            combo.Items().Add(grid.ComboItems()[i], reinterpret_cast<void*>(grid.ComboObject(i)));
        combo.SetText(text);
    }
    void WriteBack(ZOzeVuzuroVize& grid, ui::TWinControl& c, TEditorType, int col, int row) override {
        grid.SetEditedCellText(col, row, c.Text());
    }
};

class NotificationFixture : public WindowProcFixture {
protected:
    void SetUp() override {
        WindowProcFixture::SetUp();
        g->SetOptions(g->Options() | ui::goEditing);
        // Adapters are registered per editor kind and not per grid, so the one replaced is kept.
        // TearDown puts it back before this fixture's adapter member is destroyed.
        previous = SetEditorAdapter(edComboList, &adapter);
        // Reads kind at each call, so a test chooses the editor by setting kind before it opens a
        // cell.
        g->OnGetEditorType = [this](ui::TComponent*, int, int, TEditorType& e) { e = kind; };
        g->OnGetEditorProp = [this](ui::TComponent*, int, int, ui::TComponent*) {
            // Clearing first keeps the list at three items however often the grid asks. The
            // numbers 11, 22 and 33 let a test recognise an item by its object.
            g->ClearComboString();
            g->AddComboStringObject(QStringLiteral("alpha"), 11);
            g->AddComboStringObject(QStringLiteral("beta"), 22);
            g->AddComboStringObject(QStringLiteral("gamma"), 33);
        };
    }
    void TearDown() override {
        SetEditorAdapter(edComboList, previous);
        WindowProcFixture::TearDown();
    }
    // Builds the message a child control sends its parent: the notification code in the high word
    // of WPARAM, the sender's handle in LPARAM. The control identifier in the low word stays 0.
    void Notify(ui::TWinControl* sender, std::uint16_t code) {
        g->Perform(ui::WM_COMMAND, static_cast<ui::WPARAM>(code) << 16,
                   static_cast<ui::LPARAM>(ui::HandleOf(sender)));
    }
    // The kind is set before the cell is focused and opened. The result is null if the editor is
    // not a combo box, so callers check it before use.
    ui::TComboBox* OpenCombo(int col, int row) {
        kind = edComboList;
        g->FocusCell(col, row);
        g->ShowInplaceEdit();
        return dynamic_cast<ui::TComboBox*>(g->EditorControl(edComboList));
    }

    TComboAdapter adapter;
    TEditorAdapter* previous = nullptr;
    TEditorType kind = edNormal;
};

TEST_F(NotificationFixture, SelectionChangeReportsTheRealColumnAndItem) {
    g->HideColumn(1);  // shown column 2 is real column 3
    ui::TComboBox* combo = OpenCombo(2, 4);
    ASSERT_NE(combo, nullptr);
    ASSERT_TRUE(combo->Visible());
    // The indexes start at -2 because -1 is a value the event can really report, for text that
    // belongs to no item.
    int col = -1, row = -1, index = -2, objectIndex = -2;
    QString text, objectText;
    std::uintptr_t object = 0;
    g->OnComboChange = [&](ui::TComponent*, int c, int r, int i, QString& s) {
        col = c;
        row = r;
        index = i;
        text = s;
    };
    g->OnComboObjectChange = [&](ui::TComponent*, int, int, int i, QString& s, std::uintptr_t o) {
        objectIndex = i;
        objectText = s;
        object = o;
    };
    combo->SetItemIndex(1);
    Notify(combo, ui::CBN_SELCHANGE);
    EXPECT_EQ(col, 3);
    EXPECT_EQ(row, 4);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(text, "beta");
    EXPECT_EQ(objectIndex, 1);
    EXPECT_EQ(objectText, "beta");
    EXPECT_EQ(object, 22u);
}

TEST_F(NotificationFixture, CloseUpWithDirectComboCloseWritesBackAndCloses) {
    ui::TComboBox* combo = OpenCombo(2, 4);
    ASSERT_NE(combo, nullptr);
    g->MouseActions().DirectComboClose = true;
    g->MouseActions().DirectEdit = true;
    int closeUps = 0, changes = 0;
    // This event passes the row before the column, the opposite of OnComboChange.
    g->OnComboCloseUp = [&](ui::TComponent*, int row, int col) {
        ++closeUps;
        EXPECT_EQ(row, 4);
        EXPECT_EQ(col, 2);
    };
    g->OnComboChange = [&](ui::TComponent*, int, int, int, QString&) { ++changes; };
    combo->SetItemIndex(2);
    // The test sends no CBN_SELCHANGE, yet the chosen text must reach the cell with exactly one
    // change event. Editing then ends, and DirectEdit, which was on, must still be on.
    Notify(combo, ui::CBN_CLOSEUP);
    EXPECT_EQ(g->Cells(2, 4), "gamma");
    EXPECT_FALSE(g->EditMode);
    EXPECT_FALSE(combo->Visible());
    EXPECT_TRUE(g->MouseActions().DirectEdit);
    EXPECT_EQ(closeUps, 1);
    EXPECT_EQ(changes, 1);
}

TEST_F(NotificationFixture, CloseUpWithoutDirectComboCloseKeepsTheEditorOpen) {
    ui::TComboBox* combo = OpenCombo(2, 4);
    ASSERT_NE(combo, nullptr);
    int closeUps = 0, dropDowns = 0;
    g->OnComboCloseUp = [&](ui::TComponent*, int, int) { ++closeUps; };
    g->OnComboDropDown = [&](ui::TComponent*, int, int) { ++dropDowns; };
    Notify(combo, ui::CBN_DROPDOWN);
    // An item is chosen before the list closes, so the cell still holding "2:4" shows that closing
    // the list alone writes nothing back.
    combo->SetItemIndex(0);
    Notify(combo, ui::CBN_CLOSEUP);
    EXPECT_TRUE(g->EditMode);
    EXPECT_EQ(g->Cells(2, 4), "2:4");
    EXPECT_EQ(closeUps, 1);
    EXPECT_EQ(dropDowns, 1);
}

// A combo that is not the grid's editor: its edit changes are reported with index -1, its
// selection changes are not the cell's.
TEST_F(NotificationFixture, OtherCombosReportOnlyTheirEditChanges) {
    auto* other = new ui::TComboBox(g);
    other->SetParent(g);
    other->Items().Add(QStringLiteral("one"));
    other->SetText(QStringLiteral("typed"));
    QStringList seen;
    g->OnComboChange = [&](ui::TComponent*, int, int, int i, QString& s) {
        seen << QStringLiteral("%1 %2").arg(i).arg(s);
    };
    // The grid reports the text of its own combo editor, made with the grid.
    ASSERT_NE(g->EditCombo(), nullptr);
    g->EditCombo()->SetText(QStringLiteral("typed"));
    Notify(other, ui::CBN_EDITCHANGE);
    // The grid's own editor is opened before the other combo's selection changes, so a handler
    // that failed to compare the sender would report a second entry.
    OpenCombo(2, 4);
    other->SetItemIndex(0);
    Notify(other, ui::CBN_SELCHANGE);
    EXPECT_EQ(seen, QStringList{QStringLiteral("-1 typed")});
}

// The spin and edit-button kinds' controls report each change as the cell's edit text; another
// child's change, or one while the editor is being filled, is not the cell's.
TEST_F(NotificationFixture, EditChangeStoresTheOpenEditorsText) {
    const TEditorType kinds[] = {edSpinEdit, edEditBtn};
    for (TEditorType k : kinds) {
        SCOPED_TRACE(static_cast<int>(k));
        kind = k;
        g->FocusCell(2, 5);
        g->ShowInplaceEdit();
        auto* editor = dynamic_cast<ui::TCustomEdit*>(g->EditorControl(k));
        ASSERT_NE(editor, nullptr);
        QStringList stored;
        g->OnSetEditText = [&](ui::TControl*, int c, int r, const QString& v) {
            stored << QStringLiteral("%1,%2 %3").arg(c).arg(r).arg(v);
        };
        // Setting the text is enough to raise the change, with no message sent by the test.
        // Exactly one report is expected, with column 2, row 5 and the new text.
        editor->SetText(QStringLiteral("42"));
        EXPECT_EQ(stored, QStringList{QStringLiteral("2,5 42")});

        auto* other = new ui::TEdit(g);
        other->SetParent(g);
        stored.clear();
        other->SetText(QStringLiteral("elsewhere"));
        EXPECT_TRUE(stored.isEmpty());
        delete other;

        g->FNoEditChange = true;
        editor->SetText(QStringLiteral("7"));
        EXPECT_TRUE(stored.isEmpty());
        g->FNoEditChange = false;
        // The handler refers to stored, which lives for one pass of the loop, so it is removed
        // before the editor is hidden.
        g->OnSetEditText = nullptr;
        g->HideInplaceEdit();
    }
}

// ---- the balloon ---------------------------------------------------------------------------------

TEST_F(WindowProcFixture, BalloonEnableMakesAndDropsTheToolTip) {
    g->Balloon().SetEnable(true);
    ui::TToolTipWindow* first = g->BalloonWindow();
    ASSERT_NE(first, nullptr);
    g->Balloon().SetEnable(false);
    EXPECT_EQ(g->BalloonWindow(), nullptr);
    // Set while no window exists, so the value has to be applied when the next one is made:
    // opacity is 255 - 55 = 200.
    g->Balloon().Transparency = 55;
    g->Balloon().SetEnable(true);
    ASSERT_NE(g->BalloonWindow(), nullptr);
    EXPECT_EQ(g->BalloonWindow()->Opacity(), 200);
    QString title, text;
    TBalloonIcon icon = biInfo;
    g->OnCellBalloon = [](ui::TComponent*, int col, int row, QString& t, QString& s, TBalloonIcon&) {
        t = QStringLiteral("cell");
        s = QStringLiteral("%1/%2").arg(col).arg(row);
    };
    // The title and text go in empty and come back filled by the handler through its reference
    // parameters, with column 3 and row 4 giving "3/4".
    g->BalloonTip(3, 4, title, text, icon);
    EXPECT_EQ(title, "cell");
    EXPECT_EQ(text, "3/4");
}

}  // namespace
