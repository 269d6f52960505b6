// Real-row access over rows the hidden-row store holds.
#include <gtest/gtest.h>

#include "grid/core/string_grid.h"

namespace grid {
namespace {

class THGrid : public ZOzeVuzuroVize {
public:
    THGrid() : ZOzeVuzuroVize(nullptr) {
        SetColCount(4);
        SetRowCount(8);
    }
};

TEST(CellValuesHidden, AllCellsOnAHiddenRow) {
    THGrid g;
    for (int r = 0; r < 8; ++r) g.SetCellEx(1, r, QStringLiteral("r%1").arg(r));
    g.HideRows(3, 4);
    EXPECT_EQ(g.RowCount(), 6);
    EXPECT_EQ(g.GetAllRowCount(), 8);
    EXPECT_EQ(g.GetCellsEx(1, 4), QStringLiteral("r4"));
    EXPECT_EQ(g.GetCellsEx(1, 5), QStringLiteral("r5"));  // displayed row 3
    EXPECT_EQ(g.GetCellEx(1, 3), QStringLiteral("r5"));
    // Writing a hidden row changes nothing visible; unhidden, the text is there.
    g.SetCellsEx(2, 4, QStringLiteral("new"));
    g.SetAllInts(3, 3, 12);
    for (int r = 0; r < g.RowCount(); ++r) EXPECT_NE(g.GetCellEx(2, r), QStringLiteral("new"));
    EXPECT_EQ(g.GetAllInts(3, 3), 12);
    EXPECT_EQ(g.GetGridCellsEx(2, 4), QStringLiteral("new"));
    g.SetObjectsEx(0, 4, 99);
    EXPECT_EQ(g.GetObjectsEx(0, 4), 99u);
    ASSERT_NE(g.GetHiddenRowStrings(4), nullptr);
    EXPECT_EQ(g.GetHiddenRowStrings(5), nullptr);
    g.AddCheckBox(2, 3, ui::cbGrayed);  // a shown cell at display row 3 (real 5)
    TCheckBoxState st;
    EXPECT_TRUE(g.GetCheckBoxState(2, 5, st));
    EXPECT_EQ(st, ui::cbGrayed);
    g.UnHideRows(3, 4);
    EXPECT_EQ(g.GetCellEx(2, 4), QStringLiteral("new"));
    EXPECT_EQ(g.GetCellEx(3, 3), QStringLiteral("12"));
    EXPECT_EQ(g.GetObjectEx(0, 4), 99u);
    EXPECT_EQ(g.GetCellType(2, 5), ctTriStateCheckBox);
}

TEST(CellValuesHidden, ACheckBoxOnAHiddenRowIsReadFromTheStore) {
    THGrid g;
    g.AddCheckBox(1, 2, ui::cbChecked);
    g.HideRow(2);
    TCheckBoxState st = ui::cbUnchecked;
    EXPECT_TRUE(g.GetCheckBoxState(1, 2, st));
    EXPECT_EQ(st, ui::cbChecked);
    EXPECT_FALSE(g.GetCheckBoxState(1, 3, st));
    // A real row beyond the displayed rows: a hidden one gets its box in the store, a shown one at
    // its displayed row.
    g.HideRow(6);  // 8 rows, 2 and 6 hidden: RowCount 6, real 7 shown at display row 5
    g.AddCheckBox(2, 6, ui::cbGrayed);
    EXPECT_TRUE(g.GetCheckBoxState(2, 6, st));
    EXPECT_EQ(st, ui::cbGrayed);
    g.AddCheckBox(2, 7, ui::cbChecked);
    EXPECT_EQ(g.GetCellType(2, 5), ctTriStateCheckBox);
    g.UnHideRowsAll();
    EXPECT_EQ(g.GetCellType(2, 6), ctTriStateCheckBox);
    EXPECT_EQ(g.GetCellType(1, 2), ctTriStateCheckBox);
}

}  // namespace
}  // namespace grid
