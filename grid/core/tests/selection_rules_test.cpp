// The rules of moving the current cell: merged blocks, the node column, disabled rows, refused
// validation, the row-change event and the repaint with cell borders.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "grid/core/string_grid.h"
#include "grid/core/tests/test_grid.h"

namespace grid {
namespace {

// Opens up members of the grid that the tests need and replaces ValidateCell, so a test picks the
// answer through Valid and reads from Validations how often the grid asked.
class TSelGrid : public ZOzeVuzuroVize {
public:
    using ZOzeVuzuroVize::FEditing;
    using ZOzeVuzuroVize::SelectCell;
    using ZOzeVuzuroVize::ZOzeVuzuroVize;
    bool Valid = true;
    int Validations = 0;
    bool ValidateCell(const QString&) override {
        ++Validations;
        return Valid;
    }
};

// Five columns and eight rows with one fixed row and one fixed column leave columns 1 to 4 and
// rows 1 to 7 as normal cells.
struct TSelForm : TGridOnForm<TSelGrid> {
    TSelForm() : TGridOnForm<TSelGrid>(300, 200) {
        G->SetColCount(5);
        G->SetRowCount(8);
        G->SetFixedRows(1);
        G->SetFixedCols(1);
        G->SetDefaultColWidth(40);
        G->SetDefaultRowHeight(18);
    }
};

TEST(SelectionRules, CoveredCellMovesToTheBaseCell) {
    TSelForm f;
    TSelGrid& g = *f.G;
    g.MergeCells(2, 2, 2, 2);
    g.SetOptions(g.Options() & ~ui::goRangeSelect);
    // The block covers columns 2 to 3 and rows 2 to 3. The answer is false although the current
    // cell does move: SelectCell has already gone to the base cell itself.
    EXPECT_FALSE(g.SelectCell(3, 3));
    EXPECT_EQ(g.Col(), 2);
    EXPECT_EQ(g.Row(), 2);
    g.SetOptions(g.Options() | ui::goRangeSelect);
    // Leaves the base cell first, so the Col check below shows that a true answer alone moves
    // nothing.
    g.SetCol(1);
    g.SetRow(1);
    EXPECT_TRUE(g.SelectCell(3, 3)) << "range selection takes covered cells plainly";
    EXPECT_EQ(g.Col(), 1);
}

TEST(SelectionRules, RefusedTargets) {
    TSelForm f;
    TSelGrid& g = *f.G;
    // Makes column 0 a normal column, so its refusal below comes from the node and not from a
    // fixed column.
    g.SetFixedCols(0);
    g.AddNode(1, 3);
    EXPECT_FALSE(g.SelectCell(0, 2)) << "the node column";
    EXPECT_TRUE(g.SelectCell(1, 2));
    g.SetOptions(g.Options() | ui::goRowSelect);
    EXPECT_TRUE(g.SelectCell(0, 2)) << "whole rows are selected with goRowSelect";
    g.SetOptions(g.Options() & ~ui::goRowSelect);
    g.SetRowEnabled(4, false);
    EXPECT_FALSE(g.SelectCell(1, 4)) << "a disabled row";
    g.Navigation().SkipDisabledRows = false;
    EXPECT_TRUE(g.SelectCell(1, 4));
    // Row 4 was accepted one line above, so the negative column alone causes this refusal.
    EXPECT_FALSE(g.SelectCell(-1, 4));
}

TEST(SelectionRules, FailingValidationKeepsTheCell) {
    TSelForm f;
    TSelGrid& g = *f.G;
    g.SetRow(2);
    g.SetCol(2);
    // Set directly, without opening an editor, so that leaving the cell asks ValidateCell.
    g.FEditing = true;
    g.Valid = false;
    g.SetRow(5);
    EXPECT_EQ(g.Row(), 2);
    EXPECT_GT(g.Validations, 0);
    g.Valid = true;
    g.SetRow(5);
    EXPECT_EQ(g.Row(), 5);
}

TEST(SelectionRules, RowChangedOncePerRowChange) {
    TSelForm f;
    TSelGrid& g = *f.G;
    std::vector<std::pair<int, int>> events;
    g.OnRowChanged = [&](ui::TComponent*, int o, int n) { events.emplace_back(o, n); };
    g.SetRow(2);
    g.SetRow(3);
    g.SetCol(2);
    g.SetCol(3);
    g.SetRowEnabled(5, false);
    // The refused move reports nothing, so the next event starts from row 3 and not from 5.
    g.SetRow(5);
    g.SetRow(4);
    // The first report names no previous row: none was reported before.
    EXPECT_EQ(events, (std::vector<std::pair<int, int>>{{-1, 2}, {2, 3}, {3, 4}}));
}

TEST(SelectionRules, CellBordersRepaintTheOldRowsAcross) {
    for (bool borders : {false, true}) {
        TSelForm f;
        TSelGrid& g = *f.G;
        // The handler does nothing: its mere presence widens the repaint.
        if (borders) g.OnGetCellBorder = [](ui::TComponent*, int, int, ui::TPen&, TCellBorders&) {};
        g.SetCol(1);
        g.SetRow(2);
        g.Update();
        ASSERT_TRUE(g.InvalidRegion().isEmpty());
        g.SetRow(5);
        // Cell (4, 2) lies in the row being left but away from the current column 1, so it is
        // repainted only when the old row is repainted across.
        EXPECT_EQ(g.InvalidRegion().contains(g.CellRect(4, 2).ToQRect()), borders) << borders;
    }
}

// The selection turned into row selection stops above the fixed footer rows: a selection reaching
// the footer flags the data rows only.
TEST(SelectionToRowSelect, StopsAboveTheFixedFooters) {
    ZOzeVuzuroVize g(nullptr);
    g.SetColCount(3);
    g.SetRowCount(8);
    g.SetFixedRows(1);
    g.SetFixedFooters(2);
    g.MouseActions().SetDisjunctRowSelect(true);
    // The selection spans rows 4 to 7. With eight rows and two footers, rows 6 and 7 are footers,
    // which leaves 4 and 5.
    g.SetSelection({1, 4, 2, 7});
    g.SelectionToRowSelect(false);
    std::vector<int> flagged;
    for (int r = 0; r < g.RowCount(); ++r)
        if (g.GetRowSelect(r)) flagged.push_back(r);
    EXPECT_EQ(flagged, (std::vector<int>{4, 5}));
}

}  // namespace
}  // namespace grid
