// Row and column structure of the string grid: counts, fixed lines, sizes, ranges, hit tests.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "grid/core/cell_properties.h"
#include "grid/core/string_grid.h"
#include "grid/core/tests/test_grid.h"
#include "grid/editing/inplace_edit.h"
#include "platform/ui/forms.h"
#include "platform/ui/testing/harness.h"

namespace grid {
namespace {

// Each case pairs a description with a check and starts from a grid nobody has touched, so the
// expected numbers build on the defaults: 10 rows, one of them fixed, and row height 22.
TEST(StringGridStructure, EdgeCases) {
    struct TCase {
        std::string Name;
        std::function<void(ZOzeVuzuroVize&)> Check;
    };
    const std::vector<TCase> cases = {
        {"with FixedRowAlways a grid of no fixed rows reads 1",
         [](ZOzeVuzuroVize& g) {
             g.SetFixedRows(0);
             g.SetFixedRowAlways(true);
             EXPECT_EQ(g.FixedRows(), 1);
         }},
        {"FixedRowAlways applies what fits and brings the requested fixed rows back",
         [](ZOzeVuzuroVize& g) {
             g.SetFixedRowAlways(true);
             g.SetRowCount(2);
             g.SetFixedRows(3);
             // Two rows leave room for one fixed row, because at least one row must stay
             // scrollable. The requested 3 is remembered and applies once 10 rows are back.
             EXPECT_EQ(g.FixedRows(), 1);
             g.SetRowCount(10);
             EXPECT_EQ(g.FixedRows(), 3);
         }},
        {"without FixedRowAlways fixed rows dropped by a short grid stay dropped",
         [](ZOzeVuzuroVize& g) {
             g.SetRowCount(1);
             // The only row left cannot be fixed, so the default fixed row goes. With no request
             // remembered, growing to 10 rows does not restore it.
             EXPECT_EQ(g.FixedRows(), 0);
             g.SetRowCount(10);
             EXPECT_EQ(g.FixedRows(), 0);
         }},
        {"the largest row count is kept",
         [](ZOzeVuzuroVize& g) {
             g.SetRowCount(5);
             // The largest count only rises: the default 10 survives the cut to 5, while the
             // normal row count follows the present size.
             EXPECT_EQ(g.MaxRowCount(), 10);
             EXPECT_EQ(g.NormalRowCount(), 5);
         }},
        {"a fixed column width equal to the default changes no width",
         [](ZOzeVuzuroVize& g) {
             g.SetColWidths(0, 30);
             // Column 0 gets its own width of 30 first, so writing the default through to the
             // column would show up as a lost 30.
             g.SetFixedColWidth(g.DefaultColWidth());
             EXPECT_EQ(g.ColWidths(0), 30);
             g.SetFixedColWidth(40);
             EXPECT_EQ(g.ColWidths(0), 40);
             EXPECT_EQ(g.FixedColWidth(), 40);
         }},
        {"a fixed row height equal to the default row height is stored only",
         [](ZOzeVuzuroVize& g) {
             g.SetRowHeights(0, 30);
             g.SetFixedRowHeight(g.DefaultRowHeight());
             EXPECT_EQ(g.FixedRowHeight(), 22);
             EXPECT_EQ(g.RowHeights(0), 30);
             g.SetFixedRowHeight(26);
             EXPECT_EQ(g.RowHeights(0), 26);
         }},
        {"TopRow outside the scrollable rows changes nothing",
         [](ZOzeVuzuroVize& g) {
             g.SetRowCount(100);
             g.SetTopRow(5);
             // Row 0 is fixed and RowCount() is one past the last index, 99. Both are refused, not
             // clamped to the nearest valid row, so the 5 stays.
             g.SetTopRow(0);
             EXPECT_EQ(g.TopRow(), 5);
             g.SetTopRow(g.RowCount());
             EXPECT_EQ(g.TopRow(), 5);
         }},
        {"the used cells hold every non-empty cell",
         [](ZOzeVuzuroVize& g) {
             EXPECT_EQ(g.UsedCells(), (ui::TRect{0, 0, 0, 0}));
             g.SetCellEx(2, 3, "a");
             g.SetCellEx(4, 1, "b");
             // The rectangle is inclusive and spans both cells: columns 2 to 4 and rows 1 to 3,
             // although neither cell lies on its top left corner.
             EXPECT_EQ(g.UsedCells(), (ui::TRect{2, 1, 4, 3}));
         }},
        {"the saved rows leave out the fixed rows and footers",
         [](ZOzeVuzuroVize& g) {
             g.SaveFixedCells = false;
             g.SetFixedFooters(1);
             // Of rows 0 to 9, the fixed row 0 and the footer row 9 drop out, which leaves rows 1
             // to 8, eight in all.
             EXPECT_EQ(g.SaveStartRow(), 1);
             EXPECT_EQ(g.SaveEndRow(), 8);
             EXPECT_EQ(g.SaveRowCount(), 8);
             // This switch alone brings back the footer as well as the fixed row, even with
             // SaveFixedCells still off: the count goes from 8 to 10.
             g.SaveFixedRows = true;
             EXPECT_EQ(g.SaveStartRow(), 0);
             EXPECT_EQ(g.SaveRowCount(), 10);
         }},
        {"a row count of 0 leaves one row without fixed rows, and the normal rows follow",
         [](ZOzeVuzuroVize& g) {
             // The count is raised to 1, and that single row must be an ordinary one, so the fixed
             // row is given up.
             g.SetRowCount(0);
             EXPECT_EQ(g.RowCount(), 1);
             EXPECT_EQ(g.FixedRows(), 0);
             EXPECT_EQ(g.NormalRowCount(), 1);
         }},
        {"a column count of 0 leaves one column and one entry per column",
         [](ZOzeVuzuroVize& g) {
             g.SetColCount(0);
             EXPECT_EQ(g.ColCount(), 1);
             // The visibility flags and the stored widths run parallel to the columns, so both
             // have to shrink with the count.
             EXPECT_EQ(g.VisibleColumns().size(), 1u);
             EXPECT_EQ(g.AllColWidths().size(), 1u);
         }},
        {"growing the columns adds visible entries",
         [](ZOzeVuzuroVize& g) {
             g.SetColCount(7);
             EXPECT_EQ(g.VisibleColumns(), std::vector<bool>(7, true));
             EXPECT_EQ(g.MaxColCount(), 7);
             // Shrinking cuts the visibility list to the present columns but leaves the largest
             // count at 7.
             g.SetColCount(3);
             EXPECT_EQ(g.VisibleColumns().size(), 3u);
             EXPECT_EQ(g.MaxColCount(), 7);
         }},
        {"scaling by 120/96 turns a 9-point fixed font into 11 points",
         [](ZOzeVuzuroVize& g) {
             g.FixedFont().SetSize(9);
             g.ChangeScale(120, 96);
             // 9 * 120 / 96 is 11.25, which rounds to 11.
             EXPECT_EQ(g.FixedFont().Size(), 11);
         }},
        {"the row sizing test decides where both sizing tests apply",
         [](ZOzeVuzuroVize& g) {
             g.SetBorderStyle(bsNone);
             g.SetOptions(g.Options() | ui::goColSizing | ui::goRowSizing);
             const ui::TRect c00 = g.CellRect(0, 0);
             // The point lies 2 pixels inside the right edge of the corner cell, where a column
             // could be sized, but 10 pixels down, away from the row's lower edge.
             const int x = c00.Right - 2, y = c00.Top + 10;
             EXPECT_FALSE(g.IsOnSizingBorder(x, y));
             const ui::TRect c20 = g.CellRect(2, 0);
             // The same offsets in column 2 hit a sizing border, because outside the fixed column
             // only the column test applies.
             EXPECT_TRUE(g.IsOnSizingBorder(c20.Right - 2, c20.Top + 10));
         }},
        {"DefaultAlignment and word wrap are stored",
         [](ZOzeVuzuroVize& g) {
             g.SetDefaultAlignment(ui::taCenter);
             EXPECT_EQ(g.DefaultAlignment(), ui::taCenter);
             g.SetWordWrap(false);
             EXPECT_FALSE(g.WordWrap());
             // The qualified call reads the base grid's own value, which must agree with the
             // string grid's.
             EXPECT_FALSE(g.TBaseGrid::WordWrap());
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // A new grid for each case keeps one case's settings out of the next, so cases can be
        // added or reordered freely.
        ZOzeVuzuroVize g(nullptr);
        c.Check(g);
    }
}

TEST(StringGridStructure, TheRowWriterReportsTheChangedRowOnce) {
    ZOzeVuzuroVize g(nullptr);
    std::vector<std::pair<int, int>> changes;
    g.OnRowChanged = [&](ui::TComponent*, int oldRow, int newRow) { changes.push_back({oldRow, newRow}); };
    g.SetRow(3);
    g.SetRow(3);
    g.SetRow(5);
    // The current row starts at 1. The second SetRow(3) moves nothing and reports nothing, so
    // three calls give two pairs.
    EXPECT_EQ(changes, (std::vector<std::pair<int, int>>{{1, 3}, {3, 5}}));
}

TEST(StringGridStructure, ASynchronisedGridFollowsTheCurrentCell) {
    ZOzeVuzuroVize g(nullptr), partner(nullptr);
    g.SyncGrid().SetGrid(&partner);
    g.SyncGrid().SelectionRow = true;
    g.SetRow(4);
    g.SetCol(3);
    EXPECT_EQ(partner.Row(), 4);
    // Only row following is on so far, so the partner keeps its starting column although the grid
    // moved to column 3.
    EXPECT_EQ(partner.Col(), 1);
    g.SyncGrid().SelectionColumn = true;
    g.SetCol(2);
    EXPECT_EQ(partner.Col(), 2);
}

// The floating footer is the grid's last row: a count change moves its texts and calculations to
// the new last row and leaves the row it left an ordinary empty row.
TEST(StringGridStructure, TheFloatingFooterRowFollowsTheRowCount) {
    ZOzeVuzuroVize g(nullptr);
    g.SetColCount(3);
    g.SetRowCount(10);
    g.FloatingFooter().SetVisible(true);
    for (int r = 1; r <= 8; ++r) g.SetCells(1, r, QString::number(r));
    g.FloatingFooter().SetColumnCalc(1, acSUM);
    g.SetCells(2, 9, QStringLiteral("total"));
    // The footer is row 9 and sums rows 1 to 8: 1 + 2 + ... + 8 = 36.
    ASSERT_EQ(g.Cells(1, 9), QStringLiteral("36.00"));

    g.SetRowCount(12);
    for (int r : {9, 10}) {
        SCOPED_TRACE(r);
        EXPECT_TRUE(g.Cells(1, r).isEmpty());
        EXPECT_TRUE(g.Cells(2, r).isEmpty());
        EXPECT_EQ(g.FloatingFooter().GetColumnCalc(1), acSUM);
        // The calculation lives in the cell's properties, so an object left here would mean it had
        // been copied instead of moved.
        EXPECT_FALSE(g.HasCellProperties(1, r)) << "the calculation went with the footer";
    }
    EXPECT_EQ(g.Cells(2, 11), QStringLiteral("total"));
    // The sum now also covers rows 9 and 10, but they are empty and add nothing.
    EXPECT_EQ(g.Cells(1, 11), QStringLiteral("36.00"));

    // This value lies in a row the next call cuts off, so it must not reach the new sum. The 4
    // that row 4 held is replaced by the footer, leaving 1 + 2 + 3 = 6.
    g.SetCells(1, 9, QStringLiteral("4"));
    g.SetRowCount(5);  // the footer comes up to row 4 and sums rows 1 to 3 again
    EXPECT_EQ(g.Cells(2, 4), QStringLiteral("total"));
    EXPECT_EQ(g.Cells(1, 4), QStringLiteral("6.00"));
    EXPECT_EQ(g.FloatingFooter().GetColumnCalc(1), acSUM);

    // Inserting and removing rows shift the rows themselves: the footer stays the last row once.
    g.InsertRows(2, 2);
    EXPECT_EQ(g.RowCount(), 7);
    EXPECT_EQ(g.Cells(2, 6), QStringLiteral("total"));
    g.RemoveRows(2, 2);
    EXPECT_EQ(g.Cells(2, 4), QStringLiteral("total"));
    // The 3 was pushed down by the insertion and returns to row 3 when the same two rows are
    // removed.
    EXPECT_EQ(g.Cells(1, 3), QStringLiteral("3"));
}

TEST(StringGridStructure, APreviewFooterMovesNoRow) {
    ZOzeVuzuroVize g(nullptr);
    g.SetRowCount(5);
    g.FloatingFooter().SetFooterStyle(fsColumnPreview);
    g.SetCells(1, 4, QStringLiteral("data"));
    g.FloatingFooter().SetVisible(true);  // adds one empty row below the data
    EXPECT_EQ(g.RowCount(), 6);
    EXPECT_EQ(g.Cells(1, 4), QStringLiteral("data"));
    // Unlike the fixed last row style, this style treats the last row as data, so a count change
    // must not carry its text along.
    g.SetRowCount(8);
    EXPECT_EQ(g.Cells(1, 4), QStringLiteral("data"));
    g.FloatingFooter().SetFooterStyle(fsFixedLastRow);  // gives the added row back
    EXPECT_EQ(g.Cells(1, 4), QStringLiteral("data"));
}

TEST(StringGridStructure, TheDefaultRowHeightIsTheFloatingFootersHeight) {
    TGridOnForm<ZOzeVuzuroVize> f(300, 200);
    f.G->FloatingFooter().SetVisible(true);
    EXPECT_EQ(f.G->FloatingFooter().Height(), 22);
    // The panel starts one pixel below the footer's own height of 22; writing the default row
    // height below brings both to 30.
    EXPECT_EQ(f.G->FooterPanel()->Height(), 21) << "a footer made visible is never 0 pixels high";
    f.G->SetDefaultRowHeight(30);
    EXPECT_EQ(f.G->FloatingFooter().Height(), 30);
    EXPECT_EQ(f.G->FooterPanel()->Height(), 30);
}

TEST(StringGridStructure, TheRowWriterSelectsTheRowAndKeepsItAboveTheSearchBar) {
    TGridOnForm<ZOzeVuzuroVize> f(300, 200);
    ZOzeVuzuroVize& g = *f.G;
    g.SetRowCount(40);
    // This has to be on before the first row is written, since it decides whether the next SetRow
    // keeps or replaces the selection.
    g.MouseActions().SetDisjunctRowSelect(true);
    g.SetRow(4);
    EXPECT_TRUE(g.GetRowSelect(4));
    g.SetRow(6);
    EXPECT_TRUE(g.GetRowSelect(6));
    EXPECT_TRUE(g.GetRowSelect(4)) << "disjunct: rows selected before stay selected";
    EXPECT_EQ(g.RowSelectCount(), 2);

    g.MouseActions().SetDisjunctRowSelect(false);
    g.SearchFooter().SetVisible(true);
    g.SetRow(39);
    EXPECT_TRUE(g.LastRowAboveSearchPanel()) << "the last row is not left under the search bar";
}

// An advance remembers where it began (its guard against looping round the grid); the Col and Row
// writers end it, so that a later advance is not taken for one that came back to its start. The
// advance's own moves go through the same writers and still report and return to their start.
TEST(StringGridStructure, TheColAndRowWritersForgetTheStartOfTheLastAdvance) {
    TGridOnForm<ZOzeVuzuroVize> f(400, 250);
    ZOzeVuzuroVize& g = *f.G;
    g.SetColCount(6);
    g.SetRowCount(8);
    g.SetOptions(g.Options() | ui::goEditing);
    g.Navigation().AdvanceOnEnter = true;
    bool allow = false;
    // The handler decides through its last argument whether the advance may move; allow is
    // captured by reference, so each step below can change the answer.
    g.OnAutoAdvance = [&](ui::TComponent*, int, int, int&, int&, bool& ok) { ok = allow; };
    const auto at = [&] { return std::pair{g.Col(), g.Row()}; };
    // The remembered start is a column and a row; -1 in both means that no advance is remembered.
    const auto start = [&] { return std::pair{g.FAECol, g.FAERow}; };

    g.FocusCell(2, 3);
    g.AdvanceAfterEdit(2, 3, false, false, true, true, false);  // refused: the cursor stays
    EXPECT_EQ(at(), std::pair(2, 3));
    EXPECT_EQ(start(), std::pair(2, 3));
    allow = true;
    // The move is allowed this time, yet the cursor stays, because the cell matches the start the
    // refused advance left behind.
    g.AdvanceAfterEdit(2, 3, false, true, true, true, false);  // back at its start: the loop ends
    EXPECT_EQ(at(), std::pair(2, 3));

    for (const bool byCol : {true, false}) {
        SCOPED_TRACE(byCol);
        allow = false;
        g.FocusCell(2, 3);
        g.AdvanceAfterEdit(2, 3, false, false, true, true, false);
        // Without a remembered start the check after the writer would prove nothing, so the test
        // stops here if there is none.
        ASSERT_EQ(start(), std::pair(2, 3));
        if (byCol)
            g.SetCol(4);
        else
            g.SetRow(4);
        EXPECT_EQ(start(), std::pair(-1, -1));
        allow = true;
        // The same call stood still above while the start was remembered. With the start forgotten
        // it moves from column 2 to 3.
        g.AdvanceAfterEdit(2, 3, false, true, true, true, false);
        EXPECT_EQ(at(), std::pair(3, 3)) << "an advance from the old start moves on";
    }

    // Onto a check box with the editor shown: the cursor passes through the start cell, lands on
    // the box and the change is reported from the start.
    std::vector<std::vector<int>> changing;
    g.OnCellChanging = [&](ui::TComponent*, int oldRow, int oldCol, int newRow, int newCol, bool&) {
        changing.push_back({oldRow, oldCol, newRow, newCol});
    };
    g.AddCheckBox(4, 3, false, false);
    g.FocusCell(3, 3);
    g.AdvanceAfterEdit(3, 3, true, false, true, true, false);
    EXPECT_EQ(at(), std::pair(4, 3));
    // Calling front() or back() on an empty vector is undefined, so the test must stop here if
    // nothing was reported.
    ASSERT_FALSE(changing.empty());
    // These entries are row first, unlike the column-first pairs above: from row 3, column 3 to
    // row 3, column 4. Checking the first and last entries leaves the number of reports open.
    EXPECT_EQ(changing.front(), (std::vector<int>{3, 3, 3, 4}));
    EXPECT_EQ(changing.back(), (std::vector<int>{3, 3, 3, 4}));
    EXPECT_EQ(start(), std::pair(-1, -1));
}

// Word wrap shows at once: the long text of a high cell breaks into a second line after the grid
// repaints what the switch invalidated; while an update runs nothing is invalidated. An open text
// editor wraps with the grid.
TEST(StringGridStructure, WordWrapRepaintsUnlessUpdatingAndReachesTheTextEditor) {
    TGridOnForm<ZOzeVuzuroVize> f(400, 200);
    ZOzeVuzuroVize& g = *f.G;
    g.SetColCount(3);
    g.SetRowCount(4);
    g.SetColWidths(1, 60);
    g.SetRowHeights(2, 44);
    g.SetCells(1, 2, QStringLiteral("alpha beta gamma delta"));
    g.SetOptions(g.Options() | ui::goEditing);
    const ui::TRect cell = g.CellRect(1, 2);  // not the current cell: no selection colour
    // The height of the cell's text: the pixel rows holding text.
    const auto textHeight = [&] {
        int rows = 0;
        for (int y = cell.Top + 1; y < cell.Bottom - 1; ++y)
            for (int x = cell.Left + 1; x < cell.Right - 1; ++x) {
                const ui::TColor p = g.SurfacePixel(x, y);
                // A pixel counts as text when its three colour channels add up to less than 300 of
                // 765. The break counts each pixel row once, however many dark pixels it has.
                if ((p & 0xFF) + ((p >> 8) & 0xFF) + ((p >> 16) & 0xFF) < 300) {
                    ++rows;
                    break;
                }
            }
        return rows;
    };
    g.SetWordWrap(false);  // a grid wraps from the start
    ui::ProcessMessages();
    // The grid must be painted before measuring. It also leaves nothing invalid, which the check
    // during the update below relies on.
    g.Update();
    const int oneLine = textHeight();
    // Guards the baseline: a blank cell would measure 0 and make the later comparison meaningless.
    ASSERT_GT(oneLine, 5);

    g.StartUpdate();
    g.SetWordWrap(true);
    EXPECT_TRUE(g.InvalidRegion().isEmpty()) << "no repaint while an update runs";
    g.ResetUpdate();
    // Wrapping was already switched on during the update, so it goes off and is painted first. The
    // region found invalid below then comes from the next switch alone.
    g.SetWordWrap(false);
    g.Update();
    g.SetWordWrap(true);
    EXPECT_FALSE(g.InvalidRegion().isEmpty());
    g.Update();
    EXPECT_GT(textHeight(), oneLine + 8) << "a second line";

    // The key press goes to the focused control, so the grid needs the focus before F2 can open
    // the editor on the cell.
    g.SetFocus();
    g.FocusCell(1, 2);
    uitest::PressKey(Qt::Key_F2);
    ASSERT_NE(g.NormalEdit(), nullptr);
    EXPECT_TRUE(g.NormalEdit()->WordWrapping());
    // The editor is still open here, so the switch has to reach it directly and not only when it
    // is next opened.
    g.SetWordWrap(false);
    EXPECT_FALSE(g.NormalEdit()->WordWrapping());
}

TEST(StringGridStructure, ScalingSizesTheGridItsRowsColumnsAndFonts) {
    TGridOnForm<ZOzeVuzuroVize> f(200, 100);
    ZOzeVuzuroVize& g = *f.G;
    g.SetColCount(3);
    g.SetColWidths(2, 50);
    g.SetRowHeights(3, 30);
    g.FixedFont().SetSize(9);
    g.ActiveCellFont().SetSize(8);
    // Read before scaling, because the default width itself may change with the form.
    const int defaultWidth = g.DefaultColWidth();
    f.Form->ScaleBy(120, 96);
    EXPECT_EQ(g.Width(), 250);
    EXPECT_EQ(g.Height(), 125);
    EXPECT_EQ(g.DefaultRowHeight(), 28) << "22 * 1.25 rounds to nearest";
    EXPECT_EQ(g.RowHeights(1), 28);
    // 30 * 1.25 is 37.5 and rounds up to 38; likewise the column of 50 gives 62.5 and becomes 63.
    EXPECT_EQ(g.RowHeights(3), 38);
    EXPECT_EQ(g.ColWidths(2), 63);
    // Adding 48, half the divisor, makes the integer division round to nearest: a width of 50
    // would give 6048 / 96 = 63.
    EXPECT_EQ(g.ColWidths(1), (defaultWidth * 120 + 48) / 96);
    EXPECT_EQ(g.FixedFont().Size(), 11);
    EXPECT_EQ(g.ActiveCellFont().Size(), 10);
}

}  // namespace
}  // namespace grid
