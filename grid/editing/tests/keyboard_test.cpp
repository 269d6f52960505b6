// The grid's own keys: the search as you type, Esc, cells selected one by one, the key-down steps
// around the framework's navigation, Insert and Delete of rows with a filter, the clipboard
// shortcuts and the typed characters. Keys arrive as real Qt events through the form's window.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "grid/core/filter_settings.h"
#include "grid/core/look_settings.h"
#include "grid/core/search_footer.h"
#include "grid/core/string_grid.h"
#include "grid/core/undo_redo.h"
#include "platform/rtl/format_settings.h"
#include "platform/ui/application.h"
#include "platform/ui/edit.h"
#include "platform/ui/format_settings.h"
#include "platform/ui/forms.h"
#include "platform/ui/keys.h"
#include "platform/ui/messages.h"
#include "platform/ui/testing/harness.h"

namespace {

using namespace grid;

// Logs each clipboard operation the shortcuts reach instead of touching the clipboard.
class TKeyGrid : public ZOzeVuzuroVize {
public:
    using ZOzeVuzuroVize::FEditing;
    using ZOzeVuzuroVize::ZOzeVuzuroVize;
    void CopySelectionToClipboard() override { Log.push_back("copy"); }
    void CutSelectionToClipboard() override { Log.push_back("cut"); }
    void PasteSelectionFromClipboard() override { Log.push_back("paste"); }
    // The search footer's edit box stands here for the panel the grid lays out.
    ui::TControl* SearchPanelPart(TSearchPanelPart part) const override {
        return part == spEdit ? SearchEdit : nullptr;
    }
    std::vector<std::string> Log;
    ui::TWinControl* SearchEdit = nullptr;
};

class Keyboard : public ::testing::Test {
protected:
    void SetUp() override {
        GridUnitStartup();
        form.reset(uitest::NewForm(40, 40, 420, 240));
        g = new TKeyGrid(form.get());
        g->SetParent(form.get());
        g->SetBounds(0, 0, 400, 200);
        g->SetDefaultColWidth(50);
        g->SetDefaultRowHeight(20);
        g->SetColCount(6);
        g->SetRowCount(12);
        for (int r = 0; r < 12; ++r)
            for (int c = 0; c < 6; ++c) g->SetCells(c, r, QStringLiteral("%1:%2").arg(c).arg(r));
        g->SetFocus();
        uitest::Flush();
    }
    void TearDown() override {
        if (ui::ActiveForm()) ui::ActivateForm(nullptr);
        form.reset();
        uitest::Flush();
    }
    void At(int col, int row) { g->MoveColRow(col, row, true, true); }
    void Press(int qtKey, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = QString()) {
        uitest::PressKey(qtKey, mods, text);
        uitest::Flush();
    }
    ui::TGridCoord Cell() const { return ui::TGridCoord{g->Col(), g->Row()}; }

    std::unique_ptr<ui::TForm> form;
    TKeyGrid* g = nullptr;
};

// ---- key press ------------------------------------------------------------------------------------

class SearchAsYouType : public Keyboard {
protected:
    void SetUp() override {
        Keyboard::SetUp();
        const QStringList names{"apple", "banana", "bean", "berry", "cherry", "date"};
        g->SetRowCount(1 + names.size());
        for (int i = 0; i < names.size(); ++i) g->SetCells(1, i + 1, names[i]);
        g->SortSettings().Column = 1;
        g->SortSettings().SetShow(true);
        g->Navigation().AutoGotoWhenSorted = true;
        g->Navigation().AutoGotoIncremental = true;
        At(2, 1);
    }
};

TEST_F(SearchAsYouType, LettersWithinThreeTicksNarrowThePauseStartsAgain) {
    Press(Qt::Key_B, Qt::NoModifier, "b");
    EXPECT_EQ(g->Row(), 2);  // banana
    uitest::FakeClock().Advance(1000);
    Press(Qt::Key_E, Qt::NoModifier, "e");
    EXPECT_EQ(g->Row(), 3);  // bean: compared upper-cased
    EXPECT_EQ(g->SearchInc, "be");
    uitest::FakeClock().Advance(2500);  // the grid timer forgot the text
    Press(Qt::Key_C, Qt::NoModifier, "c");
    EXPECT_EQ(g->Row(), 5);  // cherry, a new search
    EXPECT_EQ(g->SearchInc, "c");
}

TEST_F(SearchAsYouType, BackspaceShortensAndAMissForgetsTheText) {
    Press(Qt::Key_B, Qt::NoModifier, "b");
    Press(Qt::Key_E, Qt::NoModifier, "e");
    Press(Qt::Key_R, Qt::NoModifier, "r");
    EXPECT_EQ(g->Row(), 4);  // berry
    Press(Qt::Key_Backspace, Qt::NoModifier, "\b");
    EXPECT_EQ(g->SearchInc, "be");
    EXPECT_EQ(g->Row(), 3);
    Press(Qt::Key_X, Qt::NoModifier, "x");  // "bex" starts no row: the cursor stays
    EXPECT_EQ(g->Row(), 3);
    EXPECT_EQ(g->SearchInc, "");
    // Without the incremental mode each letter is a search of its own.
    g->Navigation().AutoGotoIncremental = false;
    Press(Qt::Key_D, Qt::NoModifier, "d");
    EXPECT_EQ(g->Row(), 6);
    Press(Qt::Key_A, Qt::NoModifier, "a");
    EXPECT_EQ(g->Row(), 1);
}

TEST_F(SearchAsYouType, AnEditableGridTypesIntoTheCellInstead) {
    g->SetOptions(g->Options() | ui::goEditing);
    Press(Qt::Key_C, Qt::NoModifier, "c");
    EXPECT_EQ(g->Row(), 1);
    EXPECT_EQ(g->SearchInc, "");
}

TEST_F(Keyboard, EscWithoutAPendingEditOnlyFiresOnKeyPress) {
    g->SetOptions(g->Options() | ui::goEditing);
    At(2, 3);
    std::vector<char16_t> pressed;
    g->OnKeyPress = [&](ui::TControl*, char16_t& key) { pressed.push_back(key); };
    g->SetCells(2, 3, "changed");
    Press(Qt::Key_Escape, Qt::NoModifier, "\x1b");
    EXPECT_EQ(pressed, std::vector<char16_t>{27});
    EXPECT_EQ(g->Cells(2, 3), "changed");
    EXPECT_EQ(Cell(), (ui::TGridCoord{2, 3}));
    EXPECT_FALSE(g->EditorMode());
}

// ---- key release: cells selected one by one ------------------------------------------------------

TEST_F(Keyboard, ShiftArrowsReplaceTheListedBlockSpaceListsTheCell) {
    g->SetOptions(g->Options() | ui::goRangeSelect);
    g->MouseActions().SetDisjunctCellSelect(true);
    At(2, 2);
    auto listed = [&] {
        std::vector<std::pair<int, int>> cells;
        for (int i = 0; i < g->SelectedCellsCount(); ++i)
            cells.emplace_back(g->SelectedCell(i).X, g->SelectedCell(i).Y);
        std::sort(cells.begin(), cells.end());
        return cells;
    };
    using Cells = std::vector<std::pair<int, int>>;
    Press(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(listed(), (Cells{{2, 2}}));  // the current cell shows as current, not listed
    Press(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(listed(), (Cells{{2, 2}, {2, 3}}));
    Press(Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(listed(), (Cells{{2, 2}, {2, 3}, {2, 4}, {3, 2}, {3, 3}}));
    Press(Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(listed(), (Cells{{2, 2}, {2, 3}, {3, 2}}));
    // Space without Ctrl starts the list again with the block; Ctrl+Space toggles one cell.
    At(5, 6);
    Press(Qt::Key_Space, Qt::NoModifier, " ");
    EXPECT_EQ(listed(), (Cells{{5, 6}}));
    At(4, 8);
    Press(Qt::Key_Space, Qt::ControlModifier, " ");
    EXPECT_EQ(listed(), (Cells{{4, 8}, {5, 6}}));
    Press(Qt::Key_Space, Qt::ControlModifier, " ");
    EXPECT_EQ(listed(), (Cells{{5, 6}}));
}

TEST_F(Keyboard, CellsListedBySpaceBeyondRow65535StayDistinct) {
    g->MouseActions().SetDisjunctCellSelect(true);
    g->SetRowCount(70000);
    for (int row : {65537, 1, 69999}) {
        At(1, row);
        Press(Qt::Key_Space, Qt::ControlModifier, " ");
    }
    ASSERT_EQ(g->SelectedCellsCount(), 3);
    EXPECT_EQ(g->SelectedCell(0).Y, 65537);
    EXPECT_EQ(g->SelectedCell(2).Y, 69999);
    EXPECT_TRUE(g->GetSelectedCells(1, 65537));
    EXPECT_FALSE(g->GetSelectedCells(1, 65536 + 65537));
}

TEST_F(Keyboard, DisjunctRowsFollowTheArrowsShiftAndSpace) {
    g->MouseActions().SetDisjunctRowSelect(true);
    At(2, 2);
    auto flagged = [&] {
        std::vector<int> rows;
        for (int r = 0; r < g->RowCount(); ++r)
            if (g->GetRowSelect(r)) rows.push_back(r);
        return rows;
    };
    Press(Qt::Key_Down);
    EXPECT_EQ(flagged(), std::vector<int>{3});
    Press(Qt::Key_Down, Qt::ShiftModifier);
    Press(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(flagged(), (std::vector<int>{3, 4, 5}));
    Press(Qt::Key_Space, Qt::NoModifier, " ");
    EXPECT_EQ(flagged(), (std::vector<int>{3, 4}));
    Press(Qt::Key_Up);
    EXPECT_EQ(flagged(), std::vector<int>{4});
}

TEST_F(Keyboard, RangeSelectAndEditStartsEditingWithEnterOnAnEditableCell) {
    g->MouseActions().RangeSelectAndEdit = true;
    g->OnCanEditCell = [](ui::TComponent*, int, int col, bool& can) { can = col != 4; };
    At(4, 2);
    Press(Qt::Key_Return, Qt::NoModifier, "\r");
    EXPECT_FALSE(g->Options() & ui::goEditing);
    At(2, 2);
    Press(Qt::Key_Return, Qt::NoModifier, "\r");
    EXPECT_TRUE(g->Options() & ui::goEditing);
    ASSERT_NE(g->InplaceEditor(), nullptr);
    EXPECT_TRUE(g->InplaceEditor()->Visible());
}

TEST_F(Keyboard, AlwaysEditReopensTheEditorAfterAnArrowNotOnAControlCell) {
    g->SetOptions(g->Options() | ui::goEditing);
    g->Navigation().AlwaysEdit = true;
    g->AddCheckBox(4, 2, false, false);
    At(2, 2);
    Press(Qt::Key_Right);
    ASSERT_NE(g->InplaceEditor(), nullptr);
    EXPECT_TRUE(g->InplaceEditor()->Visible());
    EXPECT_EQ(Cell(), (ui::TGridCoord{3, 2}));
    g->HideInplaceEdit();
    g->SetFocus();
    Press(Qt::Key_Right);
    EXPECT_EQ(Cell(), (ui::TGridCoord{4, 2}));
    EXPECT_FALSE(g->InplaceEditor()->Visible());
}

TEST_F(Keyboard, ArrowsReportAMovedSelectionOnce) {
    std::vector<ui::TGridRect> changes;
    g->OnSelectionChanged = [&](ui::TComponent*, int l, int t, int r, int b) {
        changes.push_back(ui::TGridRect{l, t, r, b});
    };
    At(1, 1);
    Press(Qt::Key_Right);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0], (ui::TGridRect{2, 1, 2, 1}));
}

// ---- key-down: the table of edge cases -----------------------------------------------------------

struct KeyCase {
    const char* name;
    std::function<void(TKeyGrid&)> setup;
    ui::TGridCoord start;
    int key;
    Qt::KeyboardModifiers mods;
    ui::TGridCoord expected;
    int expectedTopRow;  // -1: not checked, -2: unchanged
};

// Each case's settings are made once the cursor is on its start cell.
class KeyDownTable : public Keyboard, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyDownTable, MovesTheCursorAsTheSettingsSay) {
    const KeyCase& c = GetParam();
    At(c.start.X, c.start.Y);
    c.setup(*g);
    const int top = g->TopRow();
    Press(c.key, c.mods);
    EXPECT_EQ(Cell(), c.expected);
    if (c.expectedTopRow >= 0) {
        EXPECT_EQ(g->TopRow(), c.expectedTopRow);
    } else if (c.expectedTopRow == -2) {
        EXPECT_EQ(g->TopRow(), top);
    }
}

// A row 3 whose every cell is refused, so it has no selectable column.
void NoSelectableColumnInRow3(TKeyGrid& g) {
    g.OnSelectCell = [](ui::TControl*, int, int row, bool& can) {
        if (row == 3) can = false;
    };
}

// Column 3 and row 5 hold fixed cells inside the scrollable area.
void FixedColumn3AndRow5(TKeyGrid& g) {
    g.OnIsFixedCell = [](ui::TComponent*, int row, int col, bool& fixed) { fixed = col == 3 || row == 5; };
}

const KeyCase kKeyCases[] = {
    {"SkipFixedCellsRight", FixedColumn3AndRow5, {2, 4}, Qt::Key_Right, Qt::NoModifier, {4, 4}, -1},
    {"SkipFixedCellsLeft", FixedColumn3AndRow5, {4, 4}, Qt::Key_Left, Qt::NoModifier, {2, 4}, -1},
    {"SkipFixedCellsDown", FixedColumn3AndRow5, {2, 4}, Qt::Key_Down, Qt::NoModifier, {2, 6}, -1},
    {"MoveScrollOnlyPgDnOnTheLastPage",
     [](TKeyGrid& g) {
         g.Navigation().MoveScrollOnly = true;
         g.SetTopRow(g.RowCount() - g.VisibleRowCount());
     },
     {2, 9},
     Qt::Key_PageDown,
     Qt::NoModifier,
     {2, 9},
     -2},
    {"MoveScrollOnlyDownScrollsOnly",
     [](TKeyGrid& g) { g.Navigation().MoveScrollOnly = true; },
     {2, 2},
     Qt::Key_Down,
     Qt::NoModifier,
     {2, 2},
     2},
    {"HomeFirstLastCellGoesToTheFirstDataCell",
     [](TKeyGrid& g) { g.Navigation().HomeEndKey = heFirstLastCell; },
     {4, 6},
     Qt::Key_Home,
     Qt::NoModifier,
     {1, 1},
     -1},
    {"CtrlEndFirstLastCellIsTheFrameworks",
     [](TKeyGrid& g) { g.Navigation().HomeEndKey = heFirstLastCell; },
     {4, 6},
     Qt::Key_End,
     Qt::ControlModifier,
     {4, 11},
     -1},
    {"EndFirstLastCellGoesToTheLastCell",
     [](TKeyGrid& g) { g.Navigation().HomeEndKey = heFirstLastCell; },
     {2, 2},
     Qt::Key_End,
     Qt::NoModifier,
     {5, 11},
     -1},
    {"HomeFirstLastRowWithFooters",
     [](TKeyGrid& g) {
         g.Navigation().HomeEndKey = heFirstLastRow;
         g.SetFixedFooters(1);
     },
     {3, 6},
     Qt::Key_End,
     Qt::NoModifier,
     {3, 10},
     -1},
    {"HomeFirstLastColumn", [](TKeyGrid&) {}, {4, 6}, Qt::Key_Home, Qt::NoModifier, {1, 6}, -1},
    {"CtrlHomeFirstLastColumn", [](TKeyGrid&) {}, {4, 6}, Qt::Key_Home, Qt::ControlModifier, {1, 1}, -1},
    {"HomeOnARowWithoutSelectableColumnStays",
     NoSelectableColumnInRow3,
     {4, 3},
     Qt::Key_Home,
     Qt::NoModifier,
     {4, 3},
     -1},
    {"CtrlHomeToARowWithoutSelectableColumnStays",
     [](TKeyGrid& g) {
         g.OnSelectCell = [](ui::TControl*, int, int row, bool& can) {
             if (row == 1) can = false;
         };
     },
     {4, 6},
     Qt::Key_Home,
     Qt::ControlModifier,
     {4, 6},
     -1},
    {"CaLoopRightInTheLastColumn",
     [](TKeyGrid& g) { g.Navigation().CursorAdvance = caLoop; },
     {5, 4},
     Qt::Key_Right,
     Qt::NoModifier,
     {1, 4},
     -1},
    {"CaSnakeRightInTheLastColumn",
     [](TKeyGrid& g) { g.Navigation().CursorAdvance = caSnake; },
     {5, 4},
     Qt::Key_Right,
     Qt::NoModifier,
     {1, 5},
     -1},
    {"CaSnakeRightStopsAtTheLastDataRow",
     [](TKeyGrid& g) {
         g.Navigation().CursorAdvance = caSnake;
         g.SetFixedFooters(1);
     },
     {5, 10},
     Qt::Key_Right,
     Qt::NoModifier,
     {1, 10},
     -1},
    {"CaLoopUpFromTheFirstRow",
     [](TKeyGrid& g) { g.Navigation().CursorAdvance = caLoop; },
     {3, 1},
     Qt::Key_Up,
     Qt::NoModifier,
     {3, 11},
     -1},
    {"CtrlTabWrapsPastRightFixedColumns",
     [](TKeyGrid& g) {
         g.SetOptions(g.Options() | ui::goTabs);
         g.SetFixedRightCols(1);
     },
     {4, 2},
     Qt::Key_Tab,
     Qt::ControlModifier,
     {1, 3},
     -1},
    {"CtrlAWithoutRangeOrRowSelectDoesNothing",
     [](TKeyGrid& g) { g.SetOptions(g.Options() & ~(ui::goRangeSelect | ui::goRowSelect)); },
     {3, 3},
     Qt::Key_A,
     Qt::ControlModifier,
     {3, 3},
     -1},
    {"SkipDisabledRowsDown",
     [](TKeyGrid& g) {
         g.SetRowEnabled(4, false);
         g.SetRowEnabled(5, false);
     },
     {2, 3},
     Qt::Key_Down,
     Qt::NoModifier,
     {2, 6},
     -1},
};

INSTANTIATE_TEST_SUITE_P(EdgeCases, KeyDownTable, ::testing::ValuesIn(kKeyCases),
                         [](const ::testing::TestParamInfo<KeyCase>& p) {
                             return std::string(p.param.name);
                         });

TEST_F(Keyboard, CtrlASelectsTheDataCellsOnlyWithRangeSelect) {
    g->SetOptions(g->Options() | ui::goRangeSelect);
    g->SetFixedRightCols(1);
    At(2, 2);
    Press(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(g->Selection(), (ui::TGridRect{1, 1, 4, 11}));
}

TEST_F(Keyboard, EnterOnAReadOnlyGridFiresOnKeyDownOnceOrReachesTheForm) {
    int grid = 0, formKeys = 0;
    g->OnKeyDown = [&](ui::TControl*, std::uint16_t& key, ui::TShiftState) { grid += key == ui::VK_RETURN; };
    form->OnKeyDown = [&](ui::TControl*, std::uint16_t& key, ui::TShiftState) {
        formKeys += key == ui::VK_RETURN;
    };
    At(2, 2);
    Press(Qt::Key_Return, Qt::NoModifier, "\r");
    EXPECT_EQ(grid, 1);
    EXPECT_EQ(formKeys, 0);
    EXPECT_EQ(Cell(), (ui::TGridCoord{2, 2}));
    form->KeyPreview = true;
    Press(Qt::Key_Return, Qt::NoModifier, "\r");
    EXPECT_EQ(formKeys, 1);
}

TEST_F(Keyboard, SpaceTogglesAReadOnlyCheckBoxOnlyWhenAlwaysActiveEnterNever) {
    g->AddCheckBox(2, 2, false, false);
    std::vector<bool> clicks;
    g->OnCheckBoxClick = [&](ui::TComponent*, int, int, bool state) { clicks.push_back(state); };
    At(2, 2);
    auto checked = [&] {
        bool state = false;
        g->GetCheckBoxState(2, 2, state);
        return state;
    };
    Press(Qt::Key_Space, Qt::NoModifier, " ");
    EXPECT_FALSE(checked());
    g->ControlLook().CheckAlwaysActive = true;
    Press(Qt::Key_Return, Qt::NoModifier, "\r");
    EXPECT_FALSE(checked());
    Press(Qt::Key_Space, Qt::NoModifier, " ");
    EXPECT_TRUE(checked());
    EXPECT_EQ(clicks, std::vector<bool>{true});
}

TEST_F(Keyboard, CtrlDownMovesTheSelectedRowsWithTheirTexts) {
    g->SetOptions(g->Options() | ui::goRangeSelect | ui::goRowSelect);
    g->Navigation().CursorMoveRows = true;
    g->SetSelection(ui::TGridRect{1, 3, 5, 5});
    Press(Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(g->Selection(), (ui::TGridRect{1, 4, 5, 6}));
    EXPECT_EQ(g->Cells(1, 3), "1:6");
    EXPECT_EQ(g->Cells(1, 4), "1:3");
    EXPECT_EQ(g->Cells(1, 6), "1:5");
    Press(Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(g->Selection(), (ui::TGridRect{1, 3, 5, 5}));
    EXPECT_EQ(g->Cells(1, 3), "1:3");
    EXPECT_EQ(g->Cells(1, 6), "1:6");
}

// Every row's texts, row by row: what undo must give back.
QString AllTexts(ZOzeVuzuroVize& g) {
    QStringList rows;
    for (int r = 0; r < g.RowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < g.ColCount(); ++c) cells << g.Cells(c, r);
        rows << cells.join(' ');
    }
    return rows.join('\n');
}

// Row moves by Ctrl+arrows and by code are undo steps: after a step that inserted rows elsewhere,
// the moves keep the history before them, and undoing everything gives the rows back in their
// first order; redoing everything moves them again.
TEST_F(Keyboard, RowMovesByKeysAndByCodeAreUndoStepsThatKeepTheHistory) {
    struct TCase {
        const char* Name;
        ui::TGridRect Selection;
        std::function<void()> Moves;
    };
    const TCase cases[] = {
        {"one row, Ctrl+Down twice",
         {2, 8, 2, 8},
         [this] {
             Press(Qt::Key_Down, Qt::ControlModifier);
             Press(Qt::Key_Down, Qt::ControlModifier);
         }},
        {"three rows, Ctrl+Up then Ctrl+Down twice",
         {1, 6, 5, 8},
         [this] {
             Press(Qt::Key_Up, Qt::ControlModifier);
             Press(Qt::Key_Down, Qt::ControlModifier);
             Press(Qt::Key_Down, Qt::ControlModifier);
         }},
        {"by code",
         {2, 8, 2, 8},
         [this] {
             g->MoveRow(9, 5);
             g->MoveRows(5, 11, 2);
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        SetUp();
        TZvGridUndoRedo store(nullptr);
        g->SetUndoRedo(&store);
        g->SetOptions(g->Options() | ui::goRangeSelect);
        if (c.Selection.Left == 1) g->SetOptions(g->Options() | ui::goRowSelect);
        g->Navigation().CursorMoveRows = true;
        const QString first = AllTexts(*g);
        // A step of rows far from the moved ones: a row inserted and written at row 2.
        store.BeginStep();
        g->InsertRows(2, 1);
        store.RegisterChange(1, 2, "", "new");
        g->SetCells(1, 2, "new");
        store.EndStep();
        g->SetSelection(c.Selection);
        c.Moves();
        const QString moved = AllTexts(*g);
        ASSERT_NE(moved, first);
        while (store.CanUndo()) store.Undo();
        EXPECT_EQ(AllTexts(*g), first);
        while (store.CanRedo()) store.Redo();
        EXPECT_EQ(AllTexts(*g), moved);
        g->SetUndoRedo(nullptr);
        TearDown();
    }
}

// Every row's texts in the rows' real order, a hidden row's marked '#': undo must give back where
// the hidden rows stand too.
std::string RealTexts(ZOzeVuzuroVize& g) {
    QStringList rows;
    for (int r = 0; r < g.AllRowCount(); ++r) {
        QStringList cells;
        if (const ZOzeVuzuroVize::TGridItem* hidden = g.GetHiddenRowStrings(r))
            cells = hidden->Texts;
        else
            for (int c = 0; c < g.ColCount(); ++c) cells << g.Cells(c, g.RealToDisplRow(r));
        rows << (g.IsHiddenRow(r) ? "#" : "") + cells.join(' ');
    }
    return rows.join('\n').toStdString();
}

// Removing every row inside a step leaves the one row the grid keeps, empty, where the first row
// was among the hidden rows: undo gives the rows back with no extra row, the hidden row in its
// place, and redo empties the grid again. (A hidden row inside one removed range comes back beside
// it: only the hidden rows beside the removed rows keep their side.)
TEST_F(Keyboard, RemovingEveryRowInsideAStepUndoesToTheSameRows) {
    struct TCase {
        const char* Name;
        int Hidden;
        std::function<void(ZOzeVuzuroVize&)> Remove;
    };
    const TCase cases[] = {
        {"DeleteRowRange, row 11 hidden", 11,
         [](ZOzeVuzuroVize& grid) { grid.DeleteRowRange(0, grid.RowCount()); }},
        {"RemoveRows, row 0 hidden", 0, [](ZOzeVuzuroVize& grid) { grid.RemoveRows(0, grid.RowCount()); }},
        {"DeleteRowRange, row 0 hidden", 0,
         [](ZOzeVuzuroVize& grid) { grid.DeleteRowRange(0, grid.RowCount()); }},
        {"row by row from the last, row 5 hidden", 5,
         [](ZOzeVuzuroVize& grid) {
             for (int r = grid.RowCount() - 1; r >= 0; --r) grid.DeleteRowRange(r, 1);
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        SetUp();
        g->SetFixedRows(0);
        g->HideRow(c.Hidden);
        TZvGridUndoRedo store(nullptr);
        g->SetUndoRedo(&store);
        const std::string first = RealTexts(*g);
        store.BeginStep();
        c.Remove(*g);
        store.EndStep();
        const std::string removed = RealTexts(*g);
        ASSERT_EQ(g->RowCount(), 1);
        EXPECT_EQ(AllTexts(*g), "     ");
        store.Undo();
        EXPECT_EQ(RealTexts(*g), first);
        store.Redo();
        EXPECT_EQ(RealTexts(*g), removed);
        g->SetUndoRedo(nullptr);
        TearDown();
    }
}

// Rows moved by Ctrl+arrows beside or around a hidden row: the shown rows change places among
// themselves and the hidden row keeps its real place (as one row's move leaves it), undoing the
// move gives every row back in its place, and redoing it moves the shown rows again.
TEST_F(Keyboard, RowMovesBesideAHiddenRowUndoToTheSameRows) {
    struct TCase {
        const char* Name;
        int Hidden, Top, Bottom;  // the hidden row (real), the selected shown rows
        bool Up;
    };
    const TCase cases[] = {
        {"hide 5, rows 3-4 down", 5, 3, 4, false}, {"hide 5, rows 3-5 down", 5, 3, 5, false},
        {"hide 5, rows 5-7 up", 5, 5, 7, true},    {"hide 9, rows 6-7 down", 9, 6, 7, false},
        {"hide 2, rows 3-4 up", 2, 3, 4, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        SetUp();
        TZvGridUndoRedo store(nullptr);
        g->SetUndoRedo(&store);
        g->SetOptions(g->Options() | ui::goRangeSelect | ui::goRowSelect);
        g->Navigation().CursorMoveRows = true;
        g->HideRow(c.Hidden);
        const std::string first = RealTexts(*g);
        const QString shown = AllTexts(*g);
        g->SetSelection({1, c.Top, g->ColCount() - 1, c.Bottom});
        Press(c.Up ? Qt::Key_Up : Qt::Key_Down, Qt::ControlModifier);
        const std::string moved = RealTexts(*g);
        ASSERT_NE(AllTexts(*g), shown) << "the keys moved no row";
        EXPECT_TRUE(g->IsHiddenRow(c.Hidden)) << "the hidden row keeps its place\n" << moved;
        while (store.CanUndo()) store.Undo();
        EXPECT_EQ(RealTexts(*g), first);
        while (store.CanRedo()) store.Redo();
        EXPECT_EQ(RealTexts(*g), moved);
        g->SetUndoRedo(nullptr);
        TearDown();
    }
}

// Whether every merged block is whole: each covered cell's base cell is a base cell whose block
// reaches it.
bool BlocksWhole(ZOzeVuzuroVize& g) {
    for (int r = 0; r < g.RowCount(); ++r)
        for (int c = 0; c < g.ColCount(); ++c) {
            if (!g.IsMergedCell(c, r)) continue;
            const ui::TPoint base = g.BaseCell(c, r);
            const ui::TPoint span = g.CellSpan(base.X, base.Y);
            if (!g.IsBaseCell(base.X, base.Y) || base.X + span.X < c || base.Y + span.Y < r) return false;
        }
    return true;
}

// A row moved by keys past a merged block never lands inside it: the block a move would cut is
// split first, inside the move's step, so the moved row shows its own texts, the text under the
// block is still in its cell, and undoing everything merges the block again over the first rows.
TEST_F(Keyboard, RowMovesPastAMergedBlockSplitItAndUndoMergesItAgain) {
    TZvGridUndoRedo store(nullptr);
    g->SetUndoRedo(&store);
    g->Navigation().CursorMoveRows = true;
    g->MergeCells(1, 9, 2, 2);  // rows 9 and 10, columns 1 and 2: "1:10" lies under the block
    const QString first = AllTexts(*g);
    At(3, 8);
    Press(Qt::Key_Up, Qt::ControlModifier);
    Press(Qt::Key_Down, Qt::ControlModifier);
    Press(Qt::Key_Down, Qt::ControlModifier);
    ASSERT_EQ(g->Cells(3, 9), "3:8");
    EXPECT_TRUE(BlocksWhole(*g));
    for (int c = 0; c < 4; ++c) EXPECT_EQ(g->GetCellEx(c, 9), QStringLiteral("%1:8").arg(c));
    EXPECT_EQ(g->GetCellEx(1, 10), "1:10");
    Press(Qt::Key_Down, Qt::ControlModifier);
    EXPECT_TRUE(BlocksWhole(*g));
    while (store.CanUndo()) store.Undo();
    EXPECT_EQ(AllTexts(*g), first);
    EXPECT_EQ(g->CellSpan(2, 10), (ui::TPoint{1, 1}));
    EXPECT_EQ(g->BaseCell(2, 10), (ui::TPoint{1, 9}));
    g->SetUndoRedo(nullptr);
}

// Rows moved together with a merged block wholly inside them keep it: it moves with its rows.
TEST_F(Keyboard, ABlockInsideTheMovedRowsMovesWithThem) {
    g->SetOptions(g->Options() | ui::goRangeSelect | ui::goRowSelect);
    g->Navigation().CursorMoveRows = true;
    g->MergeCells(1, 4, 2, 2);
    g->SetSelection(ui::TGridRect{1, 4, 5, 5});
    Press(Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(g->BaseCell(2, 6), (ui::TPoint{1, 5}));
    EXPECT_EQ(g->GetCellEx(2, 6), "1:4");
    EXPECT_TRUE(BlocksWhole(*g));
}

TEST_F(Keyboard, CtrlFFocusesTheSearchFootersEditOnlyWhileItIsShown) {
    auto* edit = new ui::TEdit(form.get());
    edit->SetParent(form.get());
    edit->SetBounds(0, 205, 100, 20);
    g->SearchEdit = edit;
    g->SetFocus();
    Press(Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(g->Focused());
    g->SearchFooter().SetVisible(true);
    g->SetFocus();
    Press(Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(edit->Focused());
}

// With the search footer shown, the last row is kept above its panel: Down (and PgDn, End) onto the
// last row scroll until the row's bottom clears the panel, and other keys there leave the top row.
TEST_F(Keyboard, TheLastRowStaysAboveTheSearchFooter) {
    g->SearchFooter().SetVisible(true);
    uitest::Flush();
    const int panelTop = g->ClientHeight() - g->SearchPanelRoom();
    ASSERT_GT(g->SearchPanelRoom(), 0);
    struct Case {
        const char* Name;
        ui::TGridCoord Start;
        int Key;
        ui::TGridCoord Expected;
        bool Scrolls;  // else the top row stays
    };
    const Case cases[] = {
        {"down onto the last row", {2, 10}, Qt::Key_Down, {2, 11}, true},
        {"down on the last row", {2, 11}, Qt::Key_Down, {2, 11}, true},
        {"page down to the last row", {2, 3}, Qt::Key_PageDown, {2, 11}, true},
        {"right in the last column", {5, 11}, Qt::Key_Right, {5, 11}, false},
        {"left in the first data column", {1, 11}, Qt::Key_Left, {1, 11}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        g->SetTopRow(1);
        At(c.Start.X, c.Start.Y);
        const int top = g->TopRow();
        Press(c.Key);
        EXPECT_EQ(Cell(), c.Expected);
        if (c.Scrolls) {
            EXPECT_LE(g->CellRect(g->Col(), g->Row()).Bottom, panelTop + 2)
                << "the current row clears the panel";
        } else {
            EXPECT_EQ(g->TopRow(), top);
        }
    }
    // A key that moves nothing leaves the top row where it is.
    const int top = g->TopRow();
    Press(Qt::Key_Shift, Qt::ShiftModifier);
    Press(Qt::Key_F5);
    EXPECT_EQ(g->TopRow(), top);
    EXPECT_EQ(Cell(), (ui::TGridCoord{1, 11}));
}

// In row selection KeepHorizScroll keeps the columns scrolled where they were while the rows move.
TEST_F(Keyboard, KeepHorizScrollHoldsTheColumnsInRowSelection) {
    g->SetColCount(20);
    g->SetOptions(g->Options() | ui::goRowSelect);
    for (const bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "kept" : "not kept");
        g->Navigation().KeepHorizScroll = keep;
        At(1, 2);
        g->SetLeftCol(8);
        uitest::Flush();
        for (const int key : {Qt::Key_Down, Qt::Key_PageDown, Qt::Key_Up}) {
            Press(key);
            if (keep) {
                EXPECT_EQ(g->LeftCol(), 8) << key;
            }
        }
        if (!keep) {
            EXPECT_NE(g->LeftCol(), 8) << "without the setting the framework brings the current column in";
        }
    }
}

// Right on a node row's merged cell opens the node, Left closes it; elsewhere they only move.
TEST_F(Keyboard, NodeKeysOpenAndCloseANodeFromItsMergedCell) {
    g->AddNode(2, 4);
    g->MergeCells(1, 2, 2, 1);
    struct Case {
        const char* Name;
        bool StartContracted;
        int Col;
        int Key;
        bool Contracted;
    };
    const Case cases[] = {
        {"right opens", true, 1, Qt::Key_Right, false},
        {"left closes", false, 1, Qt::Key_Left, true},
        {"right on an open node keeps it open", false, 1, Qt::Key_Right, false},
        {"left outside the merged cell only moves", false, 4, Qt::Key_Left, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        if (c.StartContracted)
            g->ContractNode(2);
        else
            g->ExpandNode(2);
        At(c.Col, 2);
        Press(c.Key);
        EXPECT_EQ(g->GetNodeState(2), c.Contracted);
        EXPECT_EQ(g->RowCount(), c.Contracted ? 9 : 12) << "the node's three rows follow its state";
    }
}

// ---- the clipboard shortcuts ------------------------------------------------------------------------

TEST_F(Keyboard, ClipboardShortcutsCallEachOperationOnce) {
    g->Navigation().AllowClipboardShortCuts = true;
    struct Shortcut {
        int key;
        Qt::KeyboardModifiers mods;
        const char* op;
    };
    for (const Shortcut& s :
         {Shortcut{Qt::Key_C, Qt::ControlModifier, "copy"},
          Shortcut{Qt::Key_Insert, Qt::ControlModifier, "copy"},
          Shortcut{Qt::Key_X, Qt::ControlModifier, "cut"}, Shortcut{Qt::Key_Delete, Qt::ShiftModifier, "cut"},
          Shortcut{Qt::Key_V, Qt::ControlModifier, "paste"},
          Shortcut{Qt::Key_Insert, Qt::ShiftModifier, "paste"}}) {
        SCOPED_TRACE(s.op);
        g->Log.clear();
        Press(s.key, s.mods);
        EXPECT_EQ(g->Log, std::vector<std::string>{s.op});
    }
    // Refused by its event, nothing reaches the clipboard; off, the keys are plain keys.
    g->OnClipboardCopy = [](ui::TComponent*, bool& allow) { allow = false; };
    g->Log.clear();
    Press(Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(g->Log.empty());
    g->OnClipboardCopy = nullptr;
    g->Navigation().AllowClipboardShortCuts = false;
    Press(Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(g->Log.empty());
}

TEST_F(Keyboard, CutDoneReportsTheSelectionBeforeTheCut) {
    g->Navigation().AllowClipboardShortCuts = true;
    g->SetOptions(g->Options() | ui::goRangeSelect);
    g->SetSelection(ui::TGridRect{1, 1, 2, 3});
    std::vector<ui::TGridRect> done;
    g->OnClipboardCutDone = [&](ui::TComponent*, const ui::TGridRect& r) { done.push_back(r); };
    Press(Qt::Key_X, Qt::ControlModifier);
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0], (ui::TGridRect{1, 1, 2, 3}));
}

// ---- Insert and Delete ------------------------------------------------------------------------------

class RowKeys : public Keyboard {
protected:
    void SetUp() override {
        Keyboard::SetUp();
        g->Navigation().AllowInsertRow = true;
        g->Navigation().AllowDeleteRow = true;
    }
    // Hides every row whose column-1 text is "1:5".
    void FilterOutRow5() {
        TFilterData& f = g->Filter().Add();
        f.Column = 1;
        f.Condition = "!1:5";
        g->SetFilterActive(true);
    }
};

TEST_F(RowKeys, InsertBeforeAndAfterTheCurrentRow) {
    At(2, 4);
    Press(Qt::Key_Insert);
    EXPECT_EQ(g->RowCount(), 13);
    EXPECT_EQ(g->Cells(1, 4), "");
    EXPECT_EQ(g->Cells(1, 5), "1:4");
    EXPECT_EQ(g->Row(), 4);
    EXPECT_TRUE(g->GridModified());
    g->Navigation().InsertPosition = pInsertAfter;
    Press(Qt::Key_Insert);
    EXPECT_EQ(g->Cells(1, 4), "");
    EXPECT_EQ(g->Cells(1, 5), "");
    EXPECT_EQ(g->Row(), 5);
}

TEST_F(RowKeys, DeleteRemovesTheRowOnlyWhenAllowed) {
    At(2, 4);
    bool allow = false;
    g->OnCanDeleteRow = [&](ui::TComponent*, int, bool& can) { can = allow; };
    Press(Qt::Key_Delete);
    EXPECT_EQ(g->RowCount(), 12);
    allow = true;
    Press(Qt::Key_Delete);
    EXPECT_EQ(g->RowCount(), 11);
    EXPECT_EQ(g->Cells(1, 4), "1:5");
    // A grid of fixed rows and footers only has nothing to delete.
    g->SetRowCount(2);
    g->SetFixedFooters(1);
    Press(Qt::Key_Delete);
    EXPECT_EQ(g->RowCount(), 2);
}

TEST_F(RowKeys, TheFilterComesBackOnEveryWayOut) {
    FilterOutRow5();
    ASSERT_TRUE(g->FilterActive());
    ASSERT_EQ(g->RowCount(), 11);
    At(2, 6);
    ASSERT_EQ(g->Cells(1, 6), "1:7");
    // Refused, refused by an exception, insertion refused: nothing changes.
    g->OnCanDeleteRow = [](ui::TComponent*, int, bool& can) { can = false; };
    Press(Qt::Key_Delete);
    EXPECT_TRUE(g->FilterActive());
    g->OnCanDeleteRow = [](ui::TComponent*, int, bool&) { throw std::runtime_error("refused"); };
    EXPECT_THROW(g->Perform(ui::WM_KEYDOWN, ui::VK_DELETE, 0), std::runtime_error);
    EXPECT_TRUE(g->FilterActive());
    g->OnCanInsertRow = [](ui::TComponent*, int, bool& can) { can = false; };
    Press(Qt::Key_Insert);
    EXPECT_TRUE(g->FilterActive());
    EXPECT_EQ(g->RowCount(), 11);
    EXPECT_EQ(g->Cells(1, 6), "1:7");
    EXPECT_EQ(Cell(), (ui::TGridCoord{2, 6}));
    // Allowed: the event is asked with the real row, counted with the hidden one.
    int asked = -1;
    g->OnCanDeleteRow = [&](ui::TComponent*, int row, bool& can) {
        asked = row;
        can = true;
    };
    Press(Qt::Key_Delete);
    EXPECT_EQ(asked, 7);
    EXPECT_TRUE(g->FilterActive());
    EXPECT_EQ(g->RowCount(), 10);
    EXPECT_EQ(g->Cells(1, 6), "1:8");
    // An exception after the insertion leaves the filter on too.
    g->OnCanInsertRow = nullptr;
    g->OnAutoInsertRow = [](ui::TComponent*, int) { throw std::runtime_error("late"); };
    EXPECT_THROW(g->Perform(ui::WM_KEYDOWN, ui::VK_INSERT, 0), std::runtime_error);
    EXPECT_TRUE(g->FilterActive());
}

// ---- typed characters -------------------------------------------------------------------------------

TEST_F(Keyboard, KeypadPointTypesTheLocaleSeparatorTheMainPointStays) {
    const rtl::FormatSettings saved = ui::AppFormatSettings();
    rtl::FormatSettings comma = saved;
    comma.DecimalSeparator = u',';
    ui::SetAppFormatSettings(comma);
    g->ExcelStyleDecimalSeparator = true;
    g->SetOptions(g->Options() | ui::goEditing);
    std::vector<char16_t> typed;
    g->OnKeyPress = [&](ui::TControl*, char16_t& key) {
        typed.push_back(key);
        key = 0;  // taken: no editor opens
    };
    g->Perform(ui::WM_CHAR, u'.', 1 << 22);
    g->Perform(ui::WM_CHAR, u'.', 0);
    ui::SetAppFormatSettings(saved);
    EXPECT_EQ(typed, (std::vector<char16_t>{u',', u'.'}));
}

TEST_F(Keyboard, ATypedCharacterOpensTheEditorWithIt) {
    g->SetOptions(g->Options() | ui::goEditing);
    At(3, 3);
    Press(Qt::Key_Q, Qt::NoModifier, "q");
    EXPECT_EQ(g->FStartEditChar, u'q');
    ASSERT_NE(g->InplaceEditor(), nullptr);
    EXPECT_TRUE(g->InplaceEditor()->Visible());
}

TEST_F(Keyboard, ClipboardControlCharactersAreDroppedOnlyWithTheShortcuts) {
    int pressed = 0;
    g->OnKeyPress = [&](ui::TControl*, char16_t&) { ++pressed; };
    ui::SetKeyState(ui::VK_CONTROL, true);
    g->Navigation().AllowClipboardShortCuts = true;
    for (char16_t ch : {u'\x03', u'\x16', u'\x18'}) g->Perform(ui::WM_CHAR, ch, 0);
    EXPECT_EQ(pressed, 0);
    g->Navigation().AllowClipboardShortCuts = false;
    g->Perform(ui::WM_CHAR, 3, 0);
    ui::SetKeyState(ui::VK_CONTROL, false);
    EXPECT_EQ(pressed, 1);
}

}  // namespace
