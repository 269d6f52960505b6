// Check boxes and radio buttons in cells: state rules per kind, toggling with vetoes, events,
// grouped node rows and the undo store, radio walks and groups, and the precise hit test.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "grid/core/string_grid.h"
#include "grid/core/undo_redo.h"

namespace grid {
namespace {

// Checks the state of check boxes and radio buttons in cells, and the events, undo records and hit
// areas that go with it. The fixture's grid has one fixed row, leaving rows 1 to 7 for data, and
// its change handler appends to a list, so tests can check both how many changes were reported and
// in what order. Plain, data and tri-state boxes keep or report their state differently, so many
// tests run the same action over several kinds. Radio tests tell column groups from row groups by
// which neighbours get cleared.
struct TBoxGrid {
    TBoxGrid() : G(nullptr) {
        G.SetColCount(4);
        G.SetRowCount(8);
        G.SetFixedRows(1);
        G.OnCheckBoxChange = [this](ui::TComponent*, int c, int r, bool s) { Events.push_back({c, r, s}); };
    }
    struct TEvent {
        int Col, Row;
        bool State;
    };
    ZOzeVuzuroVize G;
    std::vector<TEvent> Events;
};

TEST(CheckBoxes, AddingAndReading) {
    struct TCase {
        std::string Name;
        QString Text;
        bool State, Data;
        QString TextAfter;
        bool Checked;
    };
    // A data box takes its state from the cell text when that is already Y or N; the State
    // argument matters only for other text, which it replaces. A plain box leaves the text alone
    // and keeps the state itself, so "N" with State true reads as checked.
    const std::vector<TCase> cases = {
        {"data box on N keeps N although State is true", "N", true, true, "N", false},
        {"data box on Y keeps Y although State is false", "Y", false, true, "Y", true},
        {"data box on other text takes CheckTrue", "x", true, true, "Y", true},
        {"data box on an empty cell takes CheckFalse", "", false, true, "N", false},
        {"plain box keeps its text and reads State", "N", true, false, "N", true},
    };
    for (const TCase& c : cases) {
        TBoxGrid t;
        // The text has to be there before the box is added, because adding a data box reads it and
        // may replace it.
        t.G.SetCells(1, 2, c.Text);
        t.G.AddCheckBox(1, 2, c.State, c.Data);
        EXPECT_EQ(t.G.Cells(1, 2), c.TextAfter) << c.Name;
        EXPECT_EQ(t.G.IsChecked(1, 2), c.Checked) << c.Name;
        EXPECT_TRUE(t.G.HasCheckBox(1, 2)) << c.Name;
    }
    TBoxGrid t;
    EXPECT_FALSE(t.G.IsChecked(1, 2));
    // Column 4 and row 8 are each one past the last, and adding there raises instead of growing
    // the grid.
    EXPECT_THROW(t.G.AddCheckBox(4, 2, true, false), rtl::Exception);
    EXPECT_THROW(t.G.AddRadioButton(1, 8, true), rtl::Exception);
}

TEST(CheckBoxes, ReadTheSameWithHiddenRows) {
    TBoxGrid t;
    ZOzeVuzuroVize& g = t.G;
    // The argument type picks the kind: a check box state makes a tri-state box, while two
    // booleans make a plain or a data box.
    g.AddCheckBox(1, 3, ui::cbChecked);
    g.SetCells(1, 4, QStringLiteral("Y"));
    g.AddCheckBox(1, 4, false, true);
    g.AddCheckBox(1, 5, true, false);
    // The first pass reads with all rows shown, the second with row 2 hidden. The same row numbers
    // must still find the same boxes, although those rows are now displayed one place higher.
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_TRUE(g.IsChecked(1, 3)) << "tri-state, pass " << pass;
        EXPECT_TRUE(g.IsChecked(1, 4)) << "data box, pass " << pass;
        EXPECT_TRUE(g.IsChecked(1, 5)) << "plain box, pass " << pass;
        g.HideRow(2);
    }
    g.HideRow(4);
    EXPECT_TRUE(g.IsChecked(1, 4)) << "a hidden data box reads its text";
    // The write must reach the hidden row's stored text, which the last check reads as "N" after
    // the rows are shown again.
    EXPECT_TRUE(g.SetCheckBoxState(1, 4, false));
    EXPECT_FALSE(g.IsChecked(1, 4));
    g.UnHideRowsAll();
    EXPECT_EQ(g.Cells(1, 4), QStringLiteral("N"));
}

TEST(CheckBoxes, TriStateCyclesAndReportsFalse) {
    TBoxGrid t;
    t.G.AddCheckBox(1, 2, ui::cbUnchecked);
    std::vector<TCheckBoxState> seen;
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(t.G.ToggleCheckBox(1, 2));
        seen.push_back(t.G.GetCellGraphic(1, 2)->CellCheckBoxState());
    }
    // The cycle runs unchecked, grayed, checked, unchecked. The event carries a boolean, and it is
    // false for each of the three steps, even the one that ends in checked.
    EXPECT_EQ(seen, (std::vector<TCheckBoxState>{ui::cbGrayed, ui::cbChecked, ui::cbUnchecked}));
    ASSERT_EQ(t.Events.size(), 3u);
    for (const auto& e : t.Events) EXPECT_FALSE(e.State);
}

TEST(CheckBoxes, ToggleByKindAndVeto) {
    TBoxGrid t;
    ZOzeVuzuroVize& g = t.G;
    g.AddCheckBox(1, 2, false, false);
    g.AddCheckBox(2, 2, false, true);
    // The handler refuses every cell, so whatever still changes below got past the veto by rule.
    g.OnCanEditCell = [](ui::TComponent*, int, int, bool& can) { can = false; };
    EXPECT_FALSE(g.ToggleCheckCell(1, 2, true));
    EXPECT_FALSE(g.IsChecked(1, 2));
    EXPECT_TRUE(t.Events.empty());
    g.ControlLook().CheckAlwaysActive = true;
    EXPECT_TRUE(g.ToggleCheckCell(1, 2, true)) << "an always-active box ignores the veto";
    g.ControlLook().CheckAlwaysActive = false;
    EXPECT_TRUE(g.ToggleCheckBox(1, 2)) << "a programmatic toggle is never vetoed";
    EXPECT_FALSE(g.IsChecked(1, 2));
    EXPECT_TRUE(g.ToggleCheckBox(2, 2));
    EXPECT_EQ(g.Cells(2, 2), QStringLiteral("Y"));
    // The vetoed toggle left no event, so the three are the always-active toggle to true, the
    // programmatic one back to false, and the data box to true.
    ASSERT_EQ(t.Events.size(), 3u);
    EXPECT_TRUE(t.Events[0].State);
    EXPECT_FALSE(t.Events[1].State);
    EXPECT_TRUE(t.Events[2].State);
    EXPECT_FALSE(g.ToggleCheckBox(3, 2)) << "no graphic";
    g.AddRadioButton(3, 2, false);
    EXPECT_FALSE(g.ToggleCheckBox(3, 2)) << "radio buttons are not toggled";
}

TEST(CheckBoxes, ChangeCheckBoxStateReportsChangesOnly) {
    TBoxGrid t;
    ZOzeVuzuroVize& g = t.G;
    g.AddCheckBoxColumn(1, false, true);
    g.AddCheckBox(2, 3, ui::cbGrayed);
    g.CheckAll(1);
    // Data rows 1 to 7 each change once, giving 7 events; the repeated call finds them all checked
    // and adds none.
    EXPECT_EQ(t.Events.size(), 7u);
    g.CheckAll(1);
    EXPECT_EQ(t.Events.size(), 7u);
    // False here means that no change was reported, not that the box was left alone: the next line
    // finds it checked.
    EXPECT_FALSE(g.ChangeCheckBoxState(2, 3, true)) << "tri-state boxes are set without a report";
    EXPECT_TRUE(g.IsChecked(2, 3));
    g.UnCheckAll(1);
    EXPECT_EQ(t.Events.size(), 14u);
    EXPECT_TRUE(g.HasDataCheckBoxColumn(1));
    g.RemoveCheckBoxColumn(1);
    EXPECT_FALSE(g.HasCheckBox(1, 3));
}

TEST(CheckBoxes, AutoCheckGroupChecksNodeRowsAndParents) {
    TBoxGrid t;
    ZOzeVuzuroVize& g = t.G;
    // The option and the node come before the column of boxes, since the node's row receives a
    // tri-state box in place of a plain one.
    g.Grouping().AutoCheckGroup = true;
    g.AddNode(1, 3);
    g.AddCheckBoxColumn(2, false, false);
    ASSERT_EQ(g.GetCellType(2, 1), ctTriStateCheckBox);
    g.ContractNode(1);
    // Toggled while the child rows are hidden, so the change has to reach hidden rows too. One
    // toggle checks both children, where a lone tri-state box would stop at grayed first.
    EXPECT_TRUE(g.ToggleCheckBox(2, 1));
    g.ExpandNode(1);
    EXPECT_TRUE(g.IsChecked(2, 2));
    EXPECT_TRUE(g.IsChecked(2, 3));
    EXPECT_TRUE(g.ToggleCheckBox(2, 1));
    EXPECT_FALSE(g.IsChecked(2, 2));
    EXPECT_FALSE(g.IsChecked(2, 3));
    // One of the two children checked makes the parent grayed; once the second is checked as well,
    // the parent becomes checked.
    g.ToggleCheckBox(2, 2);
    EXPECT_EQ(g.GetCellGraphic(2, 1)->CellCheckBoxState(), ui::cbGrayed);
    g.ToggleCheckBox(2, 3);
    EXPECT_EQ(g.GetCellGraphic(2, 1)->CellCheckBoxState(), ui::cbChecked);
    EXPECT_FALSE(g.IsChecked(2, 4)) << "rows outside the node are left alone";
}

TEST(CheckBoxes, ToggleRegistersOneUndoableChange) {
    struct TCase {
        std::string Name;
        std::function<void(ZOzeVuzuroVize&)> Add;
    };
    const std::vector<TCase> cases = {
        {"plain", [](ZOzeVuzuroVize& g) { g.AddCheckBox(1, 2, false, false); }},
        {"data", [](ZOzeVuzuroVize& g) { g.AddCheckBox(1, 2, false, true); }},
        {"tri-state", [](ZOzeVuzuroVize& g) { g.AddCheckBox(1, 2, ui::cbUnchecked); }},
    };
    for (const TCase& c : cases) {
        TBoxGrid t;
        auto store = std::make_unique<TZvGridUndoRedo>(nullptr);
        t.G.SetUndoRedo(store.get());
        c.Add(t.G);
        // The kinds keep their state in different places, a data box in its text, so graphic state
        // and undo value are compared together.
        const auto state = [&] {
            TCellGraphic* gr = t.G.GetCellGraphic(1, 2);
            return std::make_pair(gr->CellCheckBoxState(), t.G.GetUndoValue(1, 2));
        };
        const auto before = state();
        t.G.ToggleCheckBox(1, 2);
        const auto after = state();
        // The box was added with the store already linked, so a count of 1 also shows that adding
        // it recorded nothing.
        ASSERT_EQ(store->Count(), 1) << c.Name;
        EXPECT_EQ(store->Items()[0].OrigValue, before.second) << c.Name;
        EXPECT_EQ(store->Items()[0].Value, after.second) << c.Name;
        // Guards the checks below: if the toggle changed nothing, undo and redo would pass without
        // doing anything.
        EXPECT_NE(before, after) << c.Name;
        store->Undo();
        EXPECT_EQ(state(), before) << c.Name;
        EXPECT_FALSE(t.G.IsChecked(1, 2)) << c.Name;
        store->Redo();
        EXPECT_EQ(state(), after) << c.Name;
        // The store is declared after the grid and is therefore destroyed first, so the grid must
        // let go of it here.
        t.G.SetUndoRedo(nullptr);
    }
}

TEST(RadioButtons, WalksStopAtCellsWithoutRadioButton) {
    TBoxGrid t;
    ZOzeVuzuroVize& g = t.G;
    for (int r = 1; r <= 5; ++r) g.AddRadioButton(1, r, false);
    // Setting a state directly does not clear the rest of the group, which is how rows 1 and 5 can
    // both be checked; SelectRadioButton is what clears the others.
    g.SetRadioButtonState(1, 1, true);
    g.SetRadioButtonState(1, 5, true);
    EXPECT_TRUE(g.SelectRadioButton(1, 3, false));
    EXPECT_EQ(g.GetRadioButtonColumnIndex(1), 3);
    EXPECT_FALSE(g.IsRadioButtonChecked(1, 5));
    g.SetRadioButtonColumnIndex(1, 1);
    g.SetRadioButtonState(1, 5, true);
    // With the gap at row 4, the walk down from row 3 never reaches row 5, which stays checked,
    // while the walk up still clears row 1.
    g.RemoveRadioButton(1, 4);
    g.SelectRadioButton(1, 3, false);
    EXPECT_FALSE(g.IsRadioButtonChecked(1, 1));
    EXPECT_TRUE(g.IsRadioButtonChecked(1, 5)) << "row 4 without a radio button ends the walk";
    EXPECT_TRUE(g.HasRadioButtonGroup(1, 3, rgCol));
}

TEST(RadioButtons, RowGroupsLeaveTheColumnAlone) {
    TBoxGrid t;
    ZOzeVuzuroVize& g = t.G;
    // Two group columns side by side make each row a group: selecting (1, 3) clears (2, 3) beside
    // it and leaves (1, 4) below it checked.
    g.AddRadioButtonGroupColumn(1);
    g.AddRadioButtonGroupColumn(2);
    g.SetRadioButtonState(1, 4, true);
    g.SetRadioButtonState(2, 3, true);
    g.SelectRadioButton(1, 3, false);
    EXPECT_TRUE(g.IsRadioButtonChecked(1, 4));
    EXPECT_FALSE(g.IsRadioButtonChecked(2, 3));
    EXPECT_TRUE(g.HasRadioButtonGroup(1, 3, rgRow));
}

TEST(RadioGroups, AdvanceWrapsAndIndexRules) {
    TBoxGrid t;
    ZOzeVuzuroVize& g = t.G;
    // The returned list is the one the grid keeps using, so items may be added after the call. The
    // group starts at index 2, the last of three, so one advance wraps to 0 and writes "a".
    QStringList* items = g.CreateRadio(1, 2, 0, 2);
    *items << QStringLiteral("a") << QStringLiteral("b") << QStringLiteral("c");
    EXPECT_FALSE(g.AdvanceRadioIdx(1, 2, false));
    // The odd start value shows that GetRadioIdx really writes its result.
    int idx = -5;
    EXPECT_TRUE(g.GetRadioIdx(1, 2, idx));
    EXPECT_EQ(idx, 0);
    EXPECT_EQ(g.Cells(1, 2), QStringLiteral("a"));
    // Index -1 means no selection: it is accepted and empties the cell text.
    EXPECT_TRUE(g.SetRadioIdx(1, 2, -1));
    EXPECT_EQ(g.Cells(1, 2), QString());
    // The text "b" is item 1, so the next advance gives item 2, "c".
    g.SetCells(1, 2, QStringLiteral("b"));
    g.AdvanceRadioIdx(1, 2, false);
    EXPECT_EQ(g.Cells(1, 2), QStringLiteral("c")) << "without an index the text decides";
    EXPECT_EQ(g.GetRadioStrings(1, 2), items);
    g.AddNode(3, 2);
    EXPECT_FALSE(g.SetRadioIdx(0, 3, -1));
    EXPECT_FALSE(g.GetRadioIdx(2, 2, idx)) << "no graphic";
    QStringList own{QStringLiteral("x")};
    g.AddRadio(2, 2, 1, 0, &own);
    g.RemoveRadio(2, 2);
    EXPECT_EQ(own.size(), 1) << "the caller's list survives the graphic";
}

TEST(CheckBoxes, PreciseHitTestFindsTheBoxLeftOfRightAlignedText) {
    TBoxGrid t;
    ZOzeVuzuroVize& g = t.G;
    g.SetDefaultColWidth(120);
    g.SetDefaultRowHeight(24);
    g.SetCells(1, 2, QStringLiteral("Hello there"));
    g.AddCheckBox(1, 2, false, false);
    // The alignment comes from the event, so the hit test must ask for it rather than assume text
    // on the left.
    g.OnGetAlignment = [](ui::TComponent*, int, int, TAlignment& ha, TVAlignment&) {
        ha = ui::taRightJustify;
    };
    EXPECT_TRUE(g.IsInCheckBox(1, 2, 0, 0)) << "anywhere without precise checks";
    g.MouseActions().PreciseCheckBoxCheck = true;
    const ui::TRect r = g.CellRect(1, 2);
    const int textW = g.GetCellTextSize(1, 2, false, false).cx;
    // With no text width, the box would sit near the cell's right edge and the checks below would
    // not show that the text moves it.
    ASSERT_GT(textW, 0);
    // The box takes 15 pixels and ends 2 before the text. For instance, with the cell's right edge
    // at 240 and a text 60 wide, left is 240 - 15 - 2 - 60 = 163: x 163 to 177 hit, while 162 and
    // 178 miss.
    const int left = r.Right - 15 - 2 - textW;
    EXPECT_TRUE(g.IsInCheckBox(1, 2, left, r.Top + 2));
    EXPECT_TRUE(g.IsInCheckBox(1, 2, left + 14, r.Top + 16));
    EXPECT_FALSE(g.IsInCheckBox(1, 2, left + 15, r.Top + 2));
    EXPECT_FALSE(g.IsInCheckBox(1, 2, left - 1, r.Top + 2));
    EXPECT_FALSE(g.IsInCheckBox(1, 2, r.Right - 4, r.Top + 4)) << "the text is not the box";
    EXPECT_FALSE(g.IsInCheckBox(2, 2, 0, 0)) << "no box";
}

}  // namespace
}  // namespace grid
