// Bulk edits: rows and columns picked by the selection, by check boxes or by duplicates, trimming,
// colouring, joining columns, merging and splitting runs, exchanging rows and columns.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "grid/core/string_grid.h"
#include "platform/ui/edit.h"

namespace grid {
namespace {

// Column 1 holds the given texts from row 1 on; column 0 names each row by its first position.
void FillRows(ZOzeVuzuroVize& g, const std::vector<QString>& texts, int cols = 3) {
    // The counts are set before the fixed parts and the texts. One row is added for the header, so
    // the first text lands in row 1.
    g.SetColCount(cols);
    g.SetRowCount(static_cast<int>(texts.size()) + 1);
    g.SetFixedRows(1);
    g.SetFixedCols(1);
    for (int i = 0; i < static_cast<int>(texts.size()); ++i) {
        g.SetCells(0, i + 1, QStringLiteral("r%1").arg(i + 1));
        g.SetCells(1, i + 1, texts[static_cast<std::size_t>(i)]);
        // The other cells hold their own column and row, so 2:3 was written to column 2, row 3.
        // After rows or columns have moved, the text still tells where a cell came from.
        for (int c = 2; c < cols; ++c) g.SetCells(c, i + 1, QStringLiteral("%1:%2").arg(c).arg(i + 1));
    }
}

// Reading starts below the fixed rows and ends at RowCount, which does not count hidden rows. The
// result is therefore the list of shown rows, and the hiding tests rely on that.
std::vector<QString> Column(ZOzeVuzuroVize& g, int col) {
    std::vector<QString> out;
    for (int r = g.FixedRows(); r < g.RowCount(); ++r) out.push_back(g.Cells(col, r));
    return out;
}

// The texts are taken as UTF-8. The short form keeps the expected lists in the case tables
// readable.
std::vector<QString> Q(std::initializer_list<const char*> items) {
    std::vector<QString> out;
    for (const char* s : items) out.push_back(QString::fromUtf8(s));
    return out;
}

const std::vector<QString> kFive = Q({"a", "b", "c", "d", "e"});

TEST(BulkEdits, RowsBySelection) {
    struct TCase {
        std::string Name;
        std::function<void(ZOzeVuzuroVize&)> Act;
        std::vector<QString> Remaining;  // column 0 of the shown data rows
    };
    const std::vector<TCase> cases = {
        {"a rectangle dragged upwards removes the same rows",
         [](ZOzeVuzuroVize& g) {
             // The rectangle gives left, top, right, bottom, so top 4 and bottom 2 is a selection
             // made from below. Rows 2 to 4 have to go, as they do with the corners in order.
             g.SetSelection(ui::TGridRect{1, 4, 2, 2});
             g.RemoveSelectedRows();
         },
         Q({"r1", "r5"})},
        {"a rectangle dragged downwards",
         [](ZOzeVuzuroVize& g) {
             g.SetSelection(ui::TGridRect{1, 2, 2, 4});
             g.RemoveSelectedRows();
         },
         Q({"r1", "r5"})},
        {"disjunct rows",
         [](ZOzeVuzuroVize& g) {
             // Single rows are selected one by one here, so disjunct selection is switched on
             // before the flags are set.
             g.MouseActions().SetDisjunctRowSelect(true);
             g.SetRowSelect(1, true);
             g.SetRowSelect(3, true);
             g.SetRowSelect(4, true);
             g.RemoveSelectedRows();
             // The flags must go with the rows. A flag left behind would select whichever row
             // moved up into that place.
             EXPECT_EQ(g.RowSelectCount(), 0);
         },
         Q({"r2", "r5"})},
        {"unselected rows go",
         [](ZOzeVuzuroVize& g) {
             g.MouseActions().SetDisjunctRowSelect(true);
             g.SetRowSelect(2, true);
             g.SetRowSelect(5, true);
             // Rows 1, 3 and 4 go, and the kept rows close up in their old order.
             g.RemoveUnSelectedRows();
         },
         Q({"r2", "r5"})},
        {"selected rows are hidden",
         [](ZOzeVuzuroVize& g) {
             g.MouseActions().SetDisjunctRowSelect(true);
             g.SetRowSelect(2, true);
             g.SetRowSelect(3, true);
             g.HideSelectedRows();
             // Hidden rows are counted apart from the shown ones; the shown list then skips r2 and
             // r3 without losing the order.
             EXPECT_EQ(g.NumHiddenRows(), 2);
         },
         Q({"r1", "r4", "r5"})},
        {"two adjacent unselected rows are both hidden",
         [](ZOzeVuzuroVize& g) {
             // Rows 2 and 3 are neighbours. Once r2 is hidden, r3 moves up into its index, so a
             // loop that simply stepped forward would miss it.
             g.MouseActions().SetDisjunctRowSelect(true);
             g.SetRowSelect(1, true);
             g.SetRowSelect(4, true);
             g.HideUnSelectedRows();
             EXPECT_EQ(g.NumHiddenRows(), 3);
         },
         Q({"r1", "r4"})},
        {"persistent row flags are kept by real row",
         [](ZOzeVuzuroVize& g) {
             g.MouseActions().SetDisjunctRowSelect(true);
             g.MouseActions().RowSelectPersistent = true;
             // With r2 hidden, the shown index 4 belongs to r5. The expected r4 proves that the
             // flag is looked up by real row, and a look-up by shown index would keep r5 instead.
             g.HideRow(2);
             // Shown rows r1 r3 r4 r5; the flag of real row 4 selects the shown row r4.
             g.SetRowSelect(4, true);
             g.SetRowSelect(1, true);
             g.HideUnSelectedRows();
         },
         Q({"r1", "r4"})},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        ZOzeVuzuroVize g(nullptr);
        FillRows(g, kFive);
        c.Act(g);
        // Column 0 names the rows by their first position, so this one comparison shows which rows
        // are left and in what order.
        EXPECT_EQ(Column(g, 0), c.Remaining);
    }
}

TEST(BulkEdits, HiddenUnselectedRowsComeBackInPlace) {
    ZOzeVuzuroVize g(nullptr);
    FillRows(g, kFive);
    g.MouseActions().SetDisjunctRowSelect(true);
    g.SetRowSelect(3, true);
    g.HideUnSelectedRows();
    ASSERT_EQ(Column(g, 0), Q({"r3"}));
    // The four hidden rows lay on both sides of r3, so they have to go back to their old places
    // and not to the end. Column 1 is compared too, to show that the contents came back with the
    // names.
    g.UnHideRowsAll();
    EXPECT_EQ(Column(g, 0), Q({"r1", "r2", "r3", "r4", "r5"}));
    EXPECT_EQ(Column(g, 1), kFive);
}

TEST(BulkEdits, ColumnsBySelection) {
    struct TCase {
        std::string Name;
        std::function<void(ZOzeVuzuroVize&)> Act;
        std::vector<QString> Row1;
    };
    const std::vector<TCase> cases = {
        {"a rectangle's columns, corners either way",
         [](ZOzeVuzuroVize& g) {
             // Left is 3 and right is 2, so the corners are put in order first and columns 2 and 3
             // are removed.
             g.SetSelection(ui::TGridRect{3, 1, 2, 1});
             g.RemoveSelectedCols();
         },
         Q({"r1", "a", "4:1"})},
        {"disjunct columns",
         [](ZOzeVuzuroVize& g) {
             g.MouseActions().SetDisjunctColSelect(true);
             g.SetColSelect(1, true);
             g.SetColSelect(3, true);
             // Both columns are named by their index before the removal. Column 3 moves to index 2
             // once column 1 is gone, so removing one must not shift the target of the other.
             g.RemoveSelectedCols();
         },
         Q({"r1", "2:1", "4:1"})},
        {"outside a rectangle",
         [](ZOzeVuzuroVize& g) {
             g.SetSelection(ui::TGridRect{2, 1, 3, 1});
             // Column 0 lies outside the rectangle as well but stays, because fixed columns are
             // not taken as unselected.
             g.RemoveUnSelectedCols();
         },
         Q({"r1", "2:1", "3:1"})},
        {"unselected disjunct columns, then no flags left",
         [](ZOzeVuzuroVize& g) {
             g.MouseActions().SetDisjunctColSelect(true);
             g.SetColSelect(2, true);
             g.RemoveUnSelectedCols();
             EXPECT_EQ(g.ColSelectCount(), 0);
         },
         Q({"r1", "2:1"})},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        ZOzeVuzuroVize g(nullptr);
        FillRows(g, kFive, 5);
        c.Act(g);
        // One data row read across is enough to tell the columns apart, since the texts carry
        // their column number.
        std::vector<QString> row;
        for (int col = 0; col < g.ColCount(); ++col) row.push_back(g.Cells(col, 1));
        EXPECT_EQ(row, c.Row1);
    }
}

TEST(BulkEdits, RowsByContent) {
    struct TCase {
        std::string Name;
        std::vector<QString> Texts;
        std::function<void(ZOzeVuzuroVize&)> Act;
        std::vector<QString> Remaining;
    };
    const std::vector<TCase> cases = {
        {"duplicates without case, the first one kept", Q({"a", "A", "b", "a"}),
         [](ZOzeVuzuroVize& g) { g.RemoveDuplicates(1, false); }, Q({"a", "b"})},
        {"duplicates with DoCase: the look-up still ignores case", Q({"a", "A", "b", "a"}),
         [](ZOzeVuzuroVize& g) { g.RemoveDuplicates(1, true); }, Q({"a", "b"})},
        {"checked rows", Q({"a", "b", "c", "d"}),
         [](ZOzeVuzuroVize& g) {
             // The check boxes go into column 2, which leaves the texts in column 1 free to show
             // which rows remain.
             g.AddCheckBoxColumn(2, false, false);
             g.SetCheckBoxState(2, 2, true);
             g.SetCheckBoxState(2, 4, true);
             // The second argument is the state to remove: true takes out the checked rows 2 and
             // 4, and false in the next case keeps just the checked row 2.
             g.RemoveCheckedRows(2, true);
         },
         Q({"a", "c"})},
        {"unchecked rows", Q({"a", "b", "c", "d"}),
         [](ZOzeVuzuroVize& g) {
             g.AddCheckBoxColumn(2, false, false);
             g.SetCheckBoxState(2, 2, true);
             g.RemoveCheckedRows(2, false);
         },
         Q({"b"})},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        ZOzeVuzuroVize g(nullptr);
        FillRows(g, c.Texts);
        c.Act(g);
        EXPECT_EQ(Column(g, 1), c.Remaining);
    }
}

TEST(BulkEdits, RemoveCheckedRowsReleasesTheUpdateLockOnAnException) {
    ZOzeVuzuroVize g(nullptr);
    FillRows(g, Q({"a", "b", "c"}));
    g.BeginUpdate();
    // This tries the counter first. If the lock did not count here, the zero at the end would hold
    // even with a lock left open.
    ASSERT_EQ(g.UpdateCount(), 1) << "the update lock counts on this grid";
    g.EndUpdate();
    g.AddCheckBoxColumn(2, false, true);
    // The handler raises at row 2, in the middle of the run, when the method is already looking at
    // the rows.
    g.OnGetCheckTrue = [](ui::TComponent*, int, int row, QString&) {
        if (row == 2) throw std::runtime_error("check text");
    };
    EXPECT_THROW(g.RemoveCheckedRows(2, true), std::runtime_error);
    // A lock left open would keep the grid from updating after the exception, so the count must be
    // 0 again although the method did not reach its normal end.
    EXPECT_EQ(g.UpdateCount(), 0);
}

TEST(BulkEdits, CellTextsAndColours) {
    struct TCase {
        std::string Name;
        std::function<void(ZOzeVuzuroVize&)> Check;
    };
    const std::vector<TCase> cases = {
        {"TrimRow strips blanks and control characters",
         [](ZOzeVuzuroVize& g) {
             g.SetCells(1, 2, QStringLiteral(" a\t"));
             g.SetCells(2, 2, QStringLiteral("\r\nb c "));
             // Blanks, tabs and line breaks go from both ends of the cells in the row, and the
             // blank inside b c stays.
             g.TrimRow(2);
             EXPECT_EQ(g.Cells(1, 2), QStringLiteral("a"));
             EXPECT_EQ(g.Cells(2, 2), QStringLiteral("b c"));
         }},
        {"TrimRect with the corners the wrong way round does nothing",
         [](ZOzeVuzuroVize& g) {
             g.SetCells(1, 2, QStringLiteral(" a "));
             // Top 3 lies below bottom 2. Unlike the selection, this rectangle is not put in
             // order, so the range is empty and the text keeps its blanks.
             g.TrimRect(1, 3, 1, 2);
             EXPECT_EQ(g.Cells(1, 2), QStringLiteral(" a "));
         }},
        {"MergeCols with an empty second column leaves no trailing blank",
         [](ZOzeVuzuroVize& g) {
             for (int r = 1; r < g.RowCount(); ++r) g.SetCells(2, r, QString());
             g.SetCells(2, 1, QStringLiteral("x"));
             // The separator is placed only between two texts: a and x become a x, while b with an
             // empty neighbour stays b.
             g.MergeCols(1, 2, QStringLiteral(" "));
             EXPECT_EQ(g.ColCount(), 2);
             EXPECT_EQ(g.Cells(1, 1), QStringLiteral("a x"));
             EXPECT_EQ(g.Cells(1, 2), QStringLiteral("b"));
             // Column 2 has gone with the join, so this index is past the last column and reads as
             // empty.
             EXPECT_TRUE(g.Cells(2, 1).isEmpty());
         }},
        {"ColorRect colours every cell",
         [](ZOzeVuzuroVize& g) {
             g.ColorRect(1, 1, 2, 2, 0x00FF00);
             for (int r = 1; r <= 2; ++r)
                 for (int c = 1; c <= 2; ++c) EXPECT_EQ(g.GetColors(c, r), 0x00FF00);
             // A cell outside the rectangle must not even get a property object, which shows that
             // colouring stayed within its bounds.
             EXPECT_FALSE(g.HasCellProperties(1, 3));
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        ZOzeVuzuroVize g(nullptr);
        FillRows(g, kFive);
        c.Check(g);
    }
}

// The blocks of a column: for each data row, its base row and the block's height.
std::vector<std::pair<int, int>> Blocks(ZOzeVuzuroVize& g, int col) {
    // A block that spans further rows reports the number of extra rows, so 1 is added to get its
    // height. An unmerged cell yields its own row and 1, and the rows of one block all yield the
    // same pair.
    std::vector<std::pair<int, int>> out;
    for (int r = g.FixedRows(); r < g.RowCount(); ++r)
        out.emplace_back(g.BaseCell(col, r).Y, g.CellSpan(col, r).Y + 1);
    return out;
}

TEST(BulkEdits, MergingAndSplittingRuns) {
    ZOzeVuzuroVize g(nullptr);
    FillRows(g, Q({"x", "x", "y", "y", "y"}), 4);
    for (int r = 1; r <= 5; ++r) g.SetCells(2, r, r <= 3 ? QStringLiteral("p") : QStringLiteral("q"));

    // The second argument is false, so this column depends on blocks that exist already. There are
    // none yet, and its equal texts stay apart.
    g.MergeColumnCells(2, false);
    EXPECT_EQ(g.MergeCount(), 0) << "a subordinate column merges only inside other blocks";

    g.MergeColumnCells(1, true);
    // The two x rows form a block from row 1 with height 2, and the three y rows one from row 3
    // with height 3.
    const std::vector<std::pair<int, int>> main{{1, 2}, {1, 2}, {3, 3}, {3, 3}, {3, 3}};
    EXPECT_EQ(Blocks(g, 1), main);

    // Column 2 (p p p q q) merges only inside column 1's blocks: rows 1-2, row 3 alone, rows 4-5.
    g.MergeColumnCells(2, false);
    // Row 3 has the same text as row 2, but the border between x and y runs between them, so the p
    // run is cut there and row 3 stays single.
    const std::vector<std::pair<int, int>> sub{{1, 2}, {1, 2}, {3, 1}, {4, 2}, {4, 2}};
    EXPECT_EQ(Blocks(g, 2), sub);

    // Splitting column 1 leaves the blocks of column 2 standing, even though they were formed
    // inside it.
    g.SplitColumnCells(1);
    EXPECT_FALSE(g.IsMergedCell(1, 1));
    EXPECT_FALSE(g.IsMergedCell(1, 4));
    EXPECT_TRUE(g.IsMergedCell(2, 4));
    g.SplitAllCells();
    EXPECT_EQ(g.MergeCount(), 0);

    // Along a row: runs of equal cells become blocks, single cells stay as they are.
    for (int c = 1; c < 4; ++c) g.SetCells(c, 1, c < 3 ? QStringLiteral("s") : QStringLiteral("t"));
    g.MergeRowCells(1, true);
    // The span counts extra columns, so 1 means that columns 1 and 2 are joined. The t in column 3
    // has no equal neighbour and gets no properties.
    EXPECT_EQ(g.CellSpan(1, 1).X, 1);
    EXPECT_FALSE(g.HasCellProperties(3, 1));
    g.SplitRowCells(1);
    EXPECT_FALSE(g.IsMergedCell(1, 1));
}

TEST(BulkEdits, ChangingTheMergedColumnsListMergesThem) {
    ZOzeVuzuroVize g(nullptr);
    FillRows(g, Q({"x", "x", "y"}));
    // Adding to the list is enough to start the merging; no separate call follows. The span of 1
    // means one extra row, rows 1 and 2.
    g.MergedColumns().Add(1);
    EXPECT_EQ(g.CellSpan(1, 1).Y, 1);
    g.SetCells(1, 3, QStringLiteral("x"));
    // The third row now holds x as well. Adding column 2 makes the grid work through the listed
    // columns again, so the block of column 1 grows to three rows, while column 2, with a
    // different text in each row, merges nothing.
    g.MergedColumns().Add(2);
    EXPECT_EQ(g.CellSpan(1, 1).Y, 2) << "split and merged again";
    EXPECT_FALSE(g.IsMergedCell(2, 1));
}

TEST(BulkEdits, SwapRowsAndColumns) {
    ZOzeVuzuroVize g(nullptr);
    FillRows(g, kFive, 4);
    auto edit = std::make_unique<ui::TEdit>(nullptr);
    ui::TControl* control = edit.get();
    // Row 1 is given a control, a height and a colour, and column 1 a width, so the swaps below
    // have something of each kind to carry along.
    g.SetCellControls(2, 1, control);
    g.SetRowHeights(1, 30);
    g.SetColors(2, 1, 0x0000FF);
    g.SortSettings().Column = 3;
    g.SetColWidths(1, 17);

    g.SwapRows(1, 3);
    // Six rows as before: the exchange must not leave a helper row behind.
    EXPECT_EQ(g.RowCount(), 6);
    EXPECT_EQ(Column(g, 1), Q({"c", "b", "a", "d", "e"}));
    EXPECT_EQ(g.RowHeights(3), 30);
    EXPECT_EQ(g.GetColors(2, 3), 0x0000FF);
    // The objects stored with the cells know their own row, so moving them is not enough and that
    // number has to change as well.
    EXPECT_EQ(g.GetGridObject(2, 3)->OwnerRow(), 3);
    EXPECT_EQ(g.GetCellControls(2, 3), control);
    EXPECT_EQ(g.GetCellControls(2, 1), nullptr);
    ASSERT_EQ(g.ControlList().Count(), 1);
    // The control is also listed with its row, and this entry must follow; otherwise the list and
    // the cell would point to different rows.
    EXPECT_EQ(g.ControlList().GetControl(0)->Y, 3);
    EXPECT_EQ(g.SortRowXRef().Count(), 0) << "the sort cross reference is not touched";

    // Row 2 is hidden before the columns change places, because hidden rows are kept outside the
    // shown ones and could easily be left out.
    g.HideRow(2);
    g.SwapColumns(1, 3);
    EXPECT_EQ(g.Cells(3, 1), QStringLiteral("c"));
    // Row 1 holds the former row 3 since the first swap, so its text from column 3 reads 3:3, not
    // 3:1.
    EXPECT_EQ(g.Cells(1, 1), QStringLiteral("3:3"));
    EXPECT_EQ(g.ColWidths(3), 17);
    // The sort column was 3 and its content is now in column 1, so the setting follows the
    // content.
    EXPECT_EQ(g.SortSettings().Column, 1);
    g.UnHideRowsAll();
    EXPECT_EQ(g.Cells(3, 2), QStringLiteral("b")) << "a hidden row's cells change columns too";
    EXPECT_EQ(g.Cells(1, 2), QStringLiteral("3:2"));
}

}  // namespace
}  // namespace grid
