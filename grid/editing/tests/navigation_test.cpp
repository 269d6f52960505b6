// Where Tab, Shift+Tab and Enter move the cursor after an edit: the grid's ends, appended rows
// (also above a floating footer), read-only cells skipped or stopped at, the focus handed to the
// form's next control, rows without a selectable cell, and long runs of read-only cells.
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

// What a case changes on the grid before the key.
struct TNavSettings {
    bool insert = false;     // AdvanceInsert
    bool tabToNext = false;  // TabToNextAtEnd
    bool loop = true;        // AdvanceOnEnterLoop
    bool skip = true;        // AdvanceSkipReadOnlyCells
    bool refuseRow = false;  // OnCanAddRow refuses
    TAdvanceDirection dir = adLeftRight;
    TAdvanceDirection tabDir = adLeftRight;
    std::vector<ui::TPoint> readOnly = {};  // a column (row -1), a row (column -1) or a cell
    int fixedCol = -1;                      // made fixed by OnIsFixedCell
    ui::TPoint onlyEditable{-1, -1};        // the one editable cell
    int editableRows = -1;                  // rows below this one are read-only
};

struct TNavCase {
    const char* name;
    ui::TPoint start;
    TKey key;
    ui::TPoint expected;
    int rowCount;                // after the key
    std::vector<int> addedRows;  // rows reported by OnAutoAddRow
    bool focusStays;             // NavigateFromEditor's answer
    TNavSettings set;
};

// 5 columns, 8 rows, one fixed column and row: data cells (1..4, 1..7).
TEST_F(Navigation, EdgeCases) {
    const std::vector<TNavCase> cases = {
        // Tab at the end of the grid appends a row and lands in its first column
        {"append", {4, 7}, kTab, {1, 8}, 9, {8}, true, {.insert = true}},
        // with TabToNextAtEnd it goes to the first row and hands the focus on
        {"hand on", {4, 7}, kTab, {1, 1}, 8, {}, false, {.insert = true, .tabToNext = true}},
        // with the row refused it goes to the first row and keeps the focus
        {"refused", {4, 7}, kTab, {1, 1}, 8, {}, true, {.insert = true, .refuseRow = true}},
        // without AdvanceInsert it wraps to the top
        {"wrap", {4, 7}, kTab, {1, 1}, 8, {}, true, {}},
        // a read-only last column is skipped into the appended row
        {"append past", {3, 7}, kTab, {1, 8}, 9, {8}, true, {.insert = true, .readOnly = {{4, -1}}}},
        // Tab: a row without an editable cell is passed over
        {"row over", {4, 3}, kTab, {1, 5}, 8, {}, true, {.readOnly = {{-1, 4}}}},
        // read-only cells in the row are skipped
        {"cells over", {1, 2}, kTab, {4, 2}, 8, {}, true, {.readOnly = {{2, -1}, {3, -1}}}},
        // Tab never makes a cell fixed by OnIsFixedCell current
        {"fixed", {4, 2}, kTab, {2, 3}, 8, {}, true, {.fixedCol = 1}},
        // Shift+Tab from the first data cell it wraps to the last cell
        {"back wrap", {1, 1}, kShiftTab, {4, 7}, 8, {}, true, {}},
        // Shift+Tab to the last editable column of the last row
        {"back wrap ro", {1, 1}, kShiftTab, {3, 7}, 8, {}, true, {.readOnly = {{4, 7}}}},
        // Shift+Tab passes over a row without an editable cell
        {"back row over", {1, 3}, kShiftTab, {4, 1}, 8, {}, true, {.readOnly = {{-1, 2}}}},
        // Tab down the columns: the next column's top; past the last column the focus is handed on
        {"down", {2, 7}, kTab, {3, 1}, 8, {}, true, {.tabDir = adTopBottom}},
        {"down hand on", {4, 7}, kTab, {1, 1}, 8, {}, false, {.tabToNext = true, .tabDir = adTopBottom}},
        // Enter: right, then the next row; at the end a new row, or nothing without looping
        {"enter", {2, 3}, kEnter, {3, 3}, 8, {}, true, {}},
        {"enter row end", {4, 3}, kEnter, {1, 4}, 8, {}, true, {}},
        {"enter append", {4, 7}, kEnter, {1, 8}, 9, {8}, true, {.insert = true}},
        {"enter no loop", {4, 7}, kEnter, {4, 7}, 8, {}, true, {.loop = false}},
        // in the row: stays at its end without looping, back to its start with it
        {"in row", {4, 3}, kEnter, {4, 3}, 8, {}, true, {.loop = false, .dir = adLeftRightInRow}},
        {"in row loop", {4, 3}, kEnter, {1, 3}, 8, {}, true, {.dir = adLeftRightInRow}},
        // down the columns: the next column's top
        {"enter down", {2, 7}, kEnter, {3, 1}, 8, {}, true, {.dir = adTopBottom}},
        // Enter and read-only cells: skipped, or stopped at without AdvanceSkipReadOnlyCells
        {"enter skip", {1, 3}, kEnter, {4, 3}, 8, {}, true, {.readOnly = {{2, -1}, {3, -1}}}},
        {"enter stop", {1, 3}, kEnter, {2, 3}, 8, {}, true, {.skip = false, .readOnly = {{2, -1}, {3, -1}}}},
        // nothing editable ahead and no looping: it stays
        {"nothing ahead", {2, 7}, kEnter, {2, 7}, 8, {}, true, {.loop = false, .readOnly = {{4, 7}, {3, 7}}}},
        // every other cell read-only: once round, and it stays
        {"once round", {2, 3}, kEnter, {2, 3}, 8, {}, true, {.onlyEditable = {2, 3}}},
        // down a column, a new row whose cell is read-only ends the advance (no endless rows)
        {"no endless rows",
         {2, 7},
         kEnter,
         {2, 7},
         9,
         {8},
         true,
         {.insert = true, .dir = adTopBottomInCol, .editableRows = 8}},
    };
    for (const TNavCase& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        TNavigation& nav = g->Navigation();
        nav.AdvanceOnEnter = true;
        nav.AdvanceAutoEdit = false;
        nav.SetAdvanceInsert(c.set.insert);
        nav.TabToNextAtEnd = c.set.tabToNext;
        nav.AdvanceOnEnterLoop = c.set.loop;
        nav.AdvanceSkipReadOnlyCells = c.set.skip;
        nav.SetAdvanceDirection(c.set.dir);
        nav.TabAdvanceDirection = c.set.tabDir;
        if (c.set.refuseRow) g->OnCanAddRow = [](ui::TComponent*, bool& canAdd) { canAdd = false; };
        if (!c.set.readOnly.empty()) ReadOnly(c.set.readOnly);
        if (const int fixedCol = c.set.fixedCol; fixedCol >= 0)
            g->OnIsFixedCell = [fixedCol](ui::TComponent*, int, int col, bool& fixed) {
                fixed = fixed || col == fixedCol;
            };
        if (const ui::TPoint only = c.set.onlyEditable; only.X >= 0)
            g->OnCanEditCell = [only](ui::TComponent*, int row, int col, bool& canEdit) {
                canEdit = col == only.X && row == only.Y;
            };
        if (const int rows = c.set.editableRows; rows >= 0)
            g->OnCanEditCell = [rows](ui::TComponent*, int row, int, bool& canEdit) { canEdit = row < rows; };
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

// At the end Tab posts a Tab to the parent, so that the form moves the focus on to its next
// control; a Tab that stays opens the editor of the cell it lands on (AdvanceAutoEdit).
TEST_F(Navigation, TabHandsTheFocusOnOrOpensTheEditor) {
    auto* next = new ui::TEdit(form.get());
    next->SetParent(form.get());
    next->SetBounds(0, 285, 100, 20);
    g->SetFocus();
    ASSERT_TRUE(g->Focused());
    g->Navigation().TabToNextAtEnd = true;
    GoTo(4, 7);
    EXPECT_FALSE(g->NavigateFromEditor(false));
    EXPECT_EQ(g->Col(), 1);
    EXPECT_EQ(g->Row(), 1);
    EXPECT_FALSE(g->EditMode);
    uitest::Flush();
    EXPECT_TRUE(next->Focused());

    g->SetFocus();
    GoTo(2, 3);
    EXPECT_TRUE(g->NavigateFromEditor(false));
    EXPECT_EQ(g->Col(), 3);
    EXPECT_TRUE(g->EditMode);
    EXPECT_TRUE(TextEditorShown());
    EXPECT_EQ(g->InplaceEditor()->Text(), QStringLiteral("3:3"));
    uitest::Flush();
    EXPECT_FALSE(next->Focused());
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
    // The questions asked tell the passes made: one pass asks about each cell a few times at most.
    long long asked = 0;
    g->OnCanEditCell = [&asked](ui::TComponent*, int row, int col, bool& canEdit) {
        ++asked;
        canEdit = (col == 1 && row == 1) || (col == 2 && row == rows - 1);
    };
    g->Navigation().AdvanceOnEnter = true;
    for (int variant = 0; variant < 3; ++variant) {
        SCOPED_TRACE(variant);
        g->Navigation().AdvanceOnEnterLoop = variant != 2;
        GoTo(1, 1);
        asked = 0;
        if (variant == 0)
            EXPECT_TRUE(g->NavigateFromEditor(false));
        else
            g->DoneInplaceEdit(ui::VK_RETURN, 0);
        EXPECT_EQ(g->Col(), 2);
        EXPECT_EQ(g->Row(), rows - 1);
        EXPECT_LT(asked, 2LL * rows * 3);
        g->HideInplaceEdit();
    }
}

}  // namespace
}  // namespace editingtest
