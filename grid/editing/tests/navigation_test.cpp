// Where Tab, Shift+Tab and Enter move the cursor after an edit: the grid's ends, appended rows
// (also above a floating footer), read-only cells skipped or stopped at, the focus handed to the
// form's next control, rows without a selectable cell, and long runs of read-only cells.
#include <chrono>
#include <functional>
#include <vector>

#include "grid/core/floating_footer.h"
#include "grid/editing/tests/grid_fixture.h"
#include "platform/ui/edit.h"
#include "platform/ui/keys.h"
#include "platform/ui/label.h"

namespace editingtest {
namespace {

using namespace grid;

class Navigation : public GridEditFixture {
public:
    void SetUp() override {
        GridEditFixture::SetUp();
        added.clear();
        g->SetFixedCols(1);
        g->SetFixedRows(1);
        g->OnAutoAddRow = [this](ui::TComponent*, int row) { added.push_back(row); };
    }
    // Cells refused by OnCanEditCell: a whole column (col >= 0, row -1), a whole row (col -1) or
    // one cell.
    void ReadOnly(std::vector<ui::TPoint> cells) {
        g->OnCanEditCell = [cells](ui::TComponent*, int row, int col, bool& canEdit) {
            for (const ui::TPoint p : cells)
                if ((p.X < 0 || p.X == col) && (p.Y < 0 || p.Y == row)) canEdit = false;
        };
    }
    std::vector<int> added;
};

enum TKey { kTab, kShiftTab, kEnter };

struct TNavCase {
    const char* name;
    std::function<void(TEditGrid&, Navigation&)> setup;
    ui::TPoint start;
    TKey key;
    ui::TPoint expected;
    int rowCount;                // after the key
    std::vector<int> addedRows;  // rows reported by OnAutoAddRow
    bool focusStays = true;      // NavigateFromEditor's answer
};

// 5 columns, 8 rows, one fixed column and row: data cells (1..4, 1..7).
TEST_F(Navigation, EdgeCases) {
    const std::vector<TNavCase> cases = {
        {"Tab at the end appends a row and lands in its first column",
         [](TEditGrid& grid, Navigation&) { grid.Navigation().SetAdvanceInsert(true); },
         {4, 7},
         kTab,
         {1, 8},
         9,
         {8}},
        {"Tab at the end with TabToNextAtEnd goes to the first row and hands the focus on",
         [](TEditGrid& grid, Navigation&) {
             grid.Navigation().SetAdvanceInsert(true);
             grid.Navigation().TabToNextAtEnd = true;
         },
         {4, 7},
         kTab,
         {1, 1},
         8,
         {},
         false},
        {"Tab at the end with the row refused goes to the first row and keeps the focus",
         [](TEditGrid& grid, Navigation&) {
             grid.Navigation().SetAdvanceInsert(true);
             grid.OnCanAddRow = [](ui::TComponent*, bool& canAdd) { canAdd = false; };
         },
         {4, 7},
         kTab,
         {1, 1},
         8,
         {}},
        {"Tab at the end without AdvanceInsert wraps to the top", nullptr, {4, 7}, kTab, {1, 1}, 8, {}},
        {"Tab at the end skips a read-only last column into the appended row",
         [](TEditGrid& grid, Navigation& t) {
             grid.Navigation().SetAdvanceInsert(true);
             t.ReadOnly({{4, -1}});
         },
         {3, 7},
         kTab,
         {1, 8},
         9,
         {8}},
        {"Tab passes over a row without an editable cell",
         [](TEditGrid&, Navigation& t) {
             t.ReadOnly({{-1, 4}});
         },
         {4, 3},
         kTab,
         {1, 5},
         8,
         {}},
        {"Tab skips read-only cells in the row",
         [](TEditGrid&, Navigation& t) {
             t.ReadOnly({{2, -1}, {3, -1}});
         },
         {1, 2},
         kTab,
         {4, 2},
         8,
         {}},
        {"Tab never lands on a cell fixed by OnIsFixedCell",
         [](TEditGrid& grid, Navigation&) {
             grid.OnIsFixedCell = [](ui::TComponent*, int, int col, bool& fixed) {
                 fixed = fixed || col == 1;
             };
         },
         {4, 2},
         kTab,
         {2, 3},
         8,
         {}},
        {"Shift+Tab from the first data cell wraps to the last cell",
         nullptr,
         {1, 1},
         kShiftTab,
         {4, 7},
         8,
         {}},
        {"Shift+Tab wraps to the last editable column of the last row",
         [](TEditGrid&, Navigation& t) {
             t.ReadOnly({{4, 7}});
         },
         {1, 1},
         kShiftTab,
         {3, 7},
         8,
         {}},
        {"Shift+Tab passes over a row without an editable cell",
         [](TEditGrid&, Navigation& t) {
             t.ReadOnly({{-1, 2}});
         },
         {1, 3},
         kShiftTab,
         {4, 1},
         8,
         {}},
        {"Tab down the columns moves to the next column's top",
         [](TEditGrid& grid, Navigation&) { grid.Navigation().TabAdvanceDirection = adTopBottom; },
         {2, 7},
         kTab,
         {3, 1},
         8,
         {}},
        {"Tab down the columns past the last one hands the focus on",
         [](TEditGrid& grid, Navigation&) {
             grid.Navigation().TabAdvanceDirection = adTopBottom;
             grid.Navigation().TabToNextAtEnd = true;
         },
         {4, 7},
         kTab,
         {1, 1},
         8,
         {},
         false},
        {"Enter moves right", nullptr, {2, 3}, kEnter, {3, 3}, 8, {}},
        {"Enter at the row's end goes to the next row", nullptr, {4, 3}, kEnter, {1, 4}, 8, {}},
        {"Enter on the last cell with AdvanceInsert appends a row",
         [](TEditGrid& grid, Navigation&) { grid.Navigation().SetAdvanceInsert(true); },
         {4, 7},
         kEnter,
         {1, 8},
         9,
         {8}},
        {"Enter on the last cell without looping stays",
         [](TEditGrid& grid, Navigation&) { grid.Navigation().AdvanceOnEnterLoop = false; },
         {4, 7},
         kEnter,
         {4, 7},
         8,
         {}},
        {"Enter in-row on the last column without looping stays",
         [](TEditGrid& grid, Navigation&) {
             grid.Navigation().SetAdvanceDirection(adLeftRightInRow);
             grid.Navigation().AdvanceOnEnterLoop = false;
         },
         {4, 3},
         kEnter,
         {4, 3},
         8,
         {}},
        {"Enter in-row on the last column with looping goes back to the first column",
         [](TEditGrid& grid, Navigation&) { grid.Navigation().SetAdvanceDirection(adLeftRightInRow); },
         {4, 3},
         kEnter,
         {1, 3},
         8,
         {}},
        {"Enter skips read-only cells",
         [](TEditGrid&, Navigation& t) {
             t.ReadOnly({{2, -1}, {3, -1}});
         },
         {1, 3},
         kEnter,
         {4, 3},
         8,
         {}},
        {"Enter stops on a read-only cell without AdvanceSkipReadOnlyCells",
         [](TEditGrid& grid, Navigation& t) {
             t.ReadOnly({{2, -1}, {3, -1}});
             grid.Navigation().AdvanceSkipReadOnlyCells = false;
         },
         {1, 3},
         kEnter,
         {2, 3},
         8,
         {}},
        {"Enter with nothing editable ahead and no looping stays",
         [](TEditGrid& grid, Navigation& t) {
             t.ReadOnly({{4, 7}, {3, 7}});
             grid.Navigation().AdvanceOnEnterLoop = false;
         },
         {2, 7},
         kEnter,
         {2, 7},
         8,
         {}},
        {"Enter with every other cell read-only comes round and stays",
         [](TEditGrid& grid, Navigation&) {
             grid.OnCanEditCell = [](ui::TComponent*, int row, int col, bool& canEdit) {
                 canEdit = col == 2 && row == 3;
             };
         },
         {2, 3},
         kEnter,
         {2, 3},
         8,
         {}},
        {"Enter down the columns moves to the next column's top",
         [](TEditGrid& grid, Navigation&) { grid.Navigation().SetAdvanceDirection(adTopBottom); },
         {2, 7},
         kEnter,
         {3, 1},
         8,
         {}},
        {"Enter down a column appends no endless rows of read-only cells",
         [](TEditGrid& grid, Navigation&) {
             grid.Navigation().SetAdvanceDirection(adTopBottomInCol);
             grid.Navigation().SetAdvanceInsert(true);
             grid.OnCanEditCell = [](ui::TComponent*, int row, int, bool& canEdit) { canEdit = row < 8; };
         },
         {2, 7},
         kEnter,
         {2, 7},
         9,
         {8}},
    };
    for (const TNavCase& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        g->Navigation().AdvanceOnEnter = true;
        g->Navigation().AdvanceAutoEdit = false;
        if (c.setup) c.setup(*g, *this);
        GoTo(c.start.X, c.start.Y);
        ASSERT_EQ(g->Col(), c.start.X);
        ASSERT_EQ(g->Row(), c.start.Y);
        bool focus = true;
        if (c.key == kEnter)
            g->DoneInplaceEdit(ui::VK_RETURN, 0);
        else
            focus = g->NavigateFromEditor(c.key == kShiftTab);
        EXPECT_EQ(g->Col(), c.expected.X);
        EXPECT_EQ(g->Row(), c.expected.Y);
        EXPECT_EQ(g->RowCount(), c.rowCount);
        EXPECT_EQ(added, c.addedRows);
        EXPECT_EQ(focus, c.focusStays);
        EXPECT_FALSE(g->IsFixed(g->Col(), g->Row()));
        EXPECT_EQ(g->FLastTabCol, -1);
    }
}

// A parent that notes the keys posted to it.
class TKeyNotingPanel : public ui::TPanel {
public:
    using ui::TPanel::TPanel;
    std::vector<std::uint16_t> keys;

protected:
    void WndProc(ui::TMessage& m) override {
        if (m.Msg == ui::WM_KEYDOWN) keys.push_back(static_cast<std::uint16_t>(m.WParam));
        ui::TPanel::WndProc(m);
    }
};

// At the end Tab posts a Tab to the parent, so that the form moves the focus on; a Tab that stays
// opens the editor of the cell it lands on (AdvanceAutoEdit).
TEST_F(Navigation, TabHandsTheFocusOnOrOpensTheEditor) {
    auto* panel = new TKeyNotingPanel(form.get());
    panel->SetParent(form.get());
    panel->SetBounds(0, 0, 410, 280);
    g->SetParent(panel);
    g->SetFocus();
    g->Navigation().TabToNextAtEnd = true;
    GoTo(4, 7);
    EXPECT_FALSE(g->NavigateFromEditor(false));
    EXPECT_EQ(g->Col(), 1);
    EXPECT_EQ(g->Row(), 1);
    EXPECT_FALSE(g->EditMode);
    uitest::Flush();
    EXPECT_EQ(panel->keys, std::vector<std::uint16_t>{ui::VK_TAB});

    GoTo(2, 3);
    EXPECT_TRUE(g->NavigateFromEditor(false));
    EXPECT_EQ(g->Col(), 3);
    EXPECT_TRUE(g->EditMode);
    EXPECT_TRUE(TextEditorShown());
    EXPECT_EQ(g->InplaceEditor()->Text(), QStringLiteral("3:3"));
    uitest::Flush();
    EXPECT_EQ(panel->keys.size(), 1u);
}

// OnKeyDown sees the Tab first and may keep it from moving the cursor.
TEST_F(Navigation, KeyHandlerCanStopTab) {
    std::vector<ui::TShiftState> seen;
    g->OnKeyDown = [&](ui::TControl*, std::uint16_t& key, ui::TShiftState shift) {
        seen.push_back(shift);
        if (shift & ui::ssShift) key = 0;
    };
    g->Navigation().AdvanceAutoEdit = false;
    GoTo(2, 3);
    EXPECT_TRUE(g->NavigateFromEditor(true));
    EXPECT_EQ(g->Col(), 2);
    EXPECT_TRUE(g->NavigateFromEditor(false));
    EXPECT_EQ(g->Col(), 3);
    EXPECT_EQ(seen, (std::vector<ui::TShiftState>{ui::ssShift, 0}));
}

// The keyboard's selection report fires only for a selection it has not reported yet.
TEST_F(Navigation, SelectionMovedIsReportedOncePerChange) {
    std::vector<std::vector<int>> reports;
    GoTo(2, 3);
    g->OnSelectionChanged = [&](ui::TComponent*, int l, int t, int r, int b) {
        reports.push_back({l, t, r, b});
    };
    g->NotifySelectionMoved();
    g->NotifySelectionMoved();
    EXPECT_EQ(reports, (std::vector<std::vector<int>>{{2, 3, 2, 3}}));
    g->OnSelectionChanged = nullptr;
    GoTo(3, 4);
    g->OnSelectionChanged = [&](ui::TComponent*, int l, int t, int r, int b) {
        reports.push_back({l, t, r, b});
    };
    g->NotifySelectionMoved();
    EXPECT_EQ(reports, (std::vector<std::vector<int>>{{2, 3, 2, 3}, {3, 4, 3, 4}}));
}

// Enter's advance asks OnAutoAdvance, which may refuse the move or name another cell.
TEST_F(Navigation, AutoAdvanceEventDecides) {
    g->Navigation().AdvanceOnEnter = true;
    bool allow = false;
    std::vector<int> args;
    g->OnAutoAdvance = [&](ui::TComponent*, int oldRow, int oldCol, int& newRow, int& newCol, bool& ok) {
        args = {oldRow, oldCol, newRow, newCol};
        ok = allow;
        newRow = 5;
    };
    GoTo(2, 3);
    g->DoneInplaceEdit(ui::VK_RETURN, 0);
    EXPECT_EQ(args, (std::vector<int>{3, 2, 3, 3}));
    EXPECT_EQ(g->Col(), 2);
    EXPECT_EQ(g->Row(), 3);
    allow = true;
    g->DoneInplaceEdit(ui::VK_RETURN, 0);
    EXPECT_EQ(g->Col(), 3);
    EXPECT_EQ(g->Row(), 5);
}

// An advance that shows the editor onto a cell holding a control gives that control the focus
// and leaves the cursor on the start cell.
TEST_F(Navigation, AdvanceOntoACellControlFocusesIt) {
    auto* edit = new ui::TEdit(form.get());
    g->SetCellControls(3, 4, edit);
    edit->Show();
    g->Navigation().AdvanceOnEnter = true;
    GoTo(2, 4);
    g->AdvanceAfterEdit(2, 4, true, false, true, true, false);
    EXPECT_TRUE(edit->Focused());
    EXPECT_EQ(g->Col(), 2);
    EXPECT_EQ(g->Row(), 4);
    // Without the editor shown the advance just moves.
    g->SetFocus();
    g->AdvanceAfterEdit(2, 4, false, false, true, true, false);
    EXPECT_EQ(g->Col(), 3);
    EXPECT_FALSE(edit->Focused());
}

// Down on the last data row with AppendOnArrowDown appends a row; with a floating footer the new
// row goes above the footer row, which keeps its text.
TEST_F(Navigation, ArrowDownAppendsARow) {
    g->Navigation().AppendOnArrowDown = true;
    GoTo(2, 7);
    g->DoneInplaceEdit(ui::VK_DOWN, 0);
    EXPECT_EQ(g->RowCount(), 9);
    EXPECT_EQ(g->Row(), 8);
    EXPECT_EQ(g->Cells(2, 8), QString());
    EXPECT_EQ(added, std::vector<int>{8});

    g->FloatingFooter().SetVisible(true);  // the last row (8) becomes the footer row
    g->SetCells(2, 8, QStringLiteral("total"));
    GoTo(2, 7);
    ASSERT_TRUE(g->IsAtLastDataRow());
    g->AutoAddRow();
    EXPECT_EQ(g->RowCount(), 10);
    EXPECT_EQ(g->Row(), 8);
    EXPECT_EQ(g->Cells(2, 8), QString());
    EXPECT_EQ(g->Cells(2, 9), QStringLiteral("total"));
    EXPECT_EQ(g->Cells(2, 7), QStringLiteral("2:7"));
}

// Tab and Enter append above a visible floating footer, which keeps its texts, in the footer's
// own fixed row and in the extra row of a preview footer.
TEST_F(Navigation, AppendedRowGoesAboveTheFloatingFooter) {
    for (TFooterStyle style : {fsFixedLastRow, fsColumnPreview}) {
        SCOPED_TRACE(style);
        TearDown();
        SetUp();
        g->FloatingFooter().SetFooterStyle(style);
        g->FloatingFooter().SetVisible(true);  // the last row is the footer row
        g->Navigation().SetAdvanceInsert(true);
        g->Navigation().AdvanceOnEnter = true;
        g->Navigation().AdvanceAutoEdit = false;
        for (TKey key : {kTab, kEnter}) {
            SCOPED_TRACE(key);
            const int footer = g->RowCount() - 1;
            g->SetCells(1, footer, QStringLiteral("sum"));
            GoTo(4, footer - 1);
            if (key == kTab)
                EXPECT_TRUE(g->NavigateFromEditor(false));
            else
                g->DoneInplaceEdit(ui::VK_RETURN, 0);
            EXPECT_EQ(g->RowCount(), footer + 2);
            EXPECT_EQ(g->Row(), footer);
            EXPECT_EQ(g->Col(), 1);
            EXPECT_EQ(g->Cells(1, footer), QString());
            EXPECT_EQ(g->Cells(1, footer + 1), QStringLiteral("sum"));
            ASSERT_FALSE(added.empty());
            EXPECT_EQ(added.back(), footer);
        }
    }
}

// The simulated click brings a cell out of view into view and opens its editor there, without
// the user's mouse events.
TEST_F(Navigation, SimulatedClickScrollsTheCellIntoView) {
    g->SetRowCount(60);
    int mouseEvents = 0;
    g->OnMouseDown = [&](ui::TControl*, ui::TMouseButton, ui::TShiftState, int, int) { ++mouseEvents; };
    g->OnMouseUp = [&](ui::TControl*, ui::TMouseButton, ui::TShiftState, int, int) { ++mouseEvents; };
    GoTo(2, 2);
    g->SimulateCellClick(3, 50);
    EXPECT_EQ(g->Col(), 3);
    EXPECT_EQ(g->Row(), 50);
    EXPECT_LE(g->TopRow(), 50);
    EXPECT_GT(g->TopRow() + g->VisibleRowCount(), 50);
    EXPECT_EQ(mouseEvents, 0);
    g->SimulateCellClick(3, 50);  // the current cell: the click opens its editor
    EXPECT_TRUE(TextEditorShown());
    ASSERT_TRUE(g->OnMouseDown);
}

// A 200,000-row grid whose only other editable cell is the last one: Tab and Enter (with and
// without looping) reach it in one pass over the cells.
TEST_F(Navigation, LongReadOnlyRunsAreCrossedInOnePass) {
    const int rows = 200000;
    g->SetColCount(3);
    g->SetRowCount(rows);
    g->OnCanEditCell = [](ui::TComponent*, int row, int col, bool& canEdit) {
        canEdit = (col == 1 && row == 1) || (col == 2 && row == rows - 1);
    };
    g->Navigation().AdvanceOnEnter = true;
    for (int variant = 0; variant < 3; ++variant) {
        SCOPED_TRACE(variant);
        g->Navigation().AdvanceOnEnterLoop = variant != 2;
        GoTo(1, 1);
        const auto begin = std::chrono::steady_clock::now();
        if (variant == 0)
            EXPECT_TRUE(g->NavigateFromEditor(false));
        else
            g->DoneInplaceEdit(ui::VK_RETURN, 0);
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - begin)
                .count();
        EXPECT_EQ(g->Col(), 2);
        EXPECT_EQ(g->Row(), rows - 1);
        EXPECT_LT(ms, 1000);
        g->HideInplaceEdit();
    }
}

}  // namespace
}  // namespace editingtest
