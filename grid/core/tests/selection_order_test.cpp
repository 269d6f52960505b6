// The selection model (row and column flags, their events, counts and ranges, the repaint
// operations, distinct values) and the column order, moves and selection hiding.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "grid/core/string_grid.h"
#include "grid/core/tests/test_grid.h"

namespace grid {
namespace {

// The text names its own column and row, as in "3:7", so after a move or a removal the text found
// in a cell tells which cell it came from.
QString Text(int c, int r) {
    return QStringLiteral("%1:%2").arg(c).arg(r);
}

// The counts come first so that every cell written exists. Row 0 and column 0 get texts as well,
// and the tests that want them fixed set that afterwards.
void Fill(ZOzeVuzuroVize& g, int cols, int rows) {
    g.SetColCount(cols);
    g.SetRowCount(rows);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) g.SetCells(c, r, Text(c, r));
}

// Records the two row selection events in the order they fire. The handlers keep a pointer to this
// object, so it must outlive every selection change made on the hooked grid.
struct TEvents {
    std::vector<std::string> Log;
    // Read each time the handler runs, so a test may change it after Hook.
    bool Allow = true;
    void Hook(ZOzeVuzuroVize& g) {
        // The entry is logged before the answer is given, so a refused change still leaves its
        // "select" entry, with no "selected" entry after it.
        g.OnRowDisjunctSelect = [this](ui::TComponent*, int row, bool state, bool& allow) {
            Log.push_back("select " + std::to_string(row) + (state ? " on" : " off"));
            allow = Allow;
        };
        g.OnRowDisjunctSelected = [this](ui::TComponent*, int row) {
            Log.push_back("selected " + std::to_string(row));
        };
    }
};

// Each case is a named check run on a grid of its own with 5 columns, 10 rows, row 0 fixed and
// disjunct row selection on. Valid rows are therefore 0 to 9 and valid columns 0 to 4, which the
// limits used in the cases rely on.
TEST(SelectionModel, EdgeCases) {
    struct TCase {
        std::string Name;
        std::function<void(ZOzeVuzuroVize&)> Check;
    };
    const std::vector<TCase> cases = {
        {"SetRowSelect fires its two events only on a change",
         [](ZOzeVuzuroVize& g) {
             TEvents e;
             e.Hook(g);
             // Only this call changes a flag: the next one repeats it, and row 6 is already off,
             // so neither adds to the log.
             g.SetRowSelect(5, true);
             g.SetRowSelect(5, true);
             g.SetRowSelect(6, false);
             EXPECT_EQ(e.Log, (std::vector<std::string>{"select 5 on", "selected 5"}));
             EXPECT_EQ(g.SelectedRows().Values(), std::vector<int>{5});
         }},
        {"a handler that refuses leaves flag and list unchanged",
         [](ZOzeVuzuroVize& g) {
             TEvents e;
             e.Hook(g);
             e.Allow = false;
             g.SetRowSelect(4, true);
             EXPECT_FALSE(g.GetRowSelect(4));
             EXPECT_EQ(g.SelectedRows().Count(), 0);
             EXPECT_EQ(e.Log, std::vector<std::string>{"select 4 on"});
         }},
        {"a selected fixed row is flagged but not listed",
         [](ZOzeVuzuroVize& g) {
             g.SetRowSelect(0, true);
             EXPECT_TRUE(g.GetRowSelect(0));
             EXPECT_EQ(g.SelectedRows().Count(), 0);
         }},
        {"with persistent flags a real row within the hidden rows reads unselected",
         [](ZOzeVuzuroVize& g) {
             // With rows hidden, fewer than ten are displayed, so 9 lies past the displayed rows
             // but still names a real one. It has to read as unselected instead of raising.
             g.HideRows(2, 3);
             g.MouseActions().RowSelectPersistent = true;
             EXPECT_FALSE(g.GetRowSelect(9));
         }},
        {"a negative row raises, also with persistent flags",
         [](ZOzeVuzuroVize& g) {
             g.MouseActions().RowSelectPersistent = true;
             EXPECT_THROW(g.GetRowSelect(-1), VEvuDiraVeduz);
             EXPECT_THROW(g.SetRowSelect(-1, true), VEvuDiraVeduz);
             // The upper limit is tried with persistent flags off again; row 10 is the first one
             // past the end.
             g.MouseActions().RowSelectPersistent = false;
             try {
                 g.GetRowSelect(10);
                 // Reached only when the call returns normally. Without it the case would pass
                 // though nothing was raised, since the message is checked only in the catch
                 // block.
                 ADD_FAILURE() << "no error";
             } catch (const VEvuDiraVeduz& e) {
                 EXPECT_EQ(e.Message(), "Invalid row 10 accessed");
             }
         }},
        {"SelectRows (8, 100) selects rows 8 and 9 only",
         [](ZOzeVuzuroVize& g) {
             // The end is cut back to the last row, 9, while a single flag access outside the rows
             // raises.
             g.SelectRows(8, 100);
             EXPECT_EQ(g.RowSelectCount(), 2);
             EXPECT_TRUE(g.GetRowSelect(8));
             EXPECT_TRUE(g.GetRowSelect(9));
             EXPECT_FALSE(g.GetRowSelect(7));
         }},
        {"column flags raise outside the columns and count",
         [](ZOzeVuzuroVize& g) {
             // Column 5 is one past the last. SetColSelect raises there, whereas SelectCols below
             // cuts its range 1 to 10 back to 1 to 4, hence the count of four.
             EXPECT_THROW(g.SetColSelect(5, true), VEvuDiraVeduz);
             g.MouseActions().SetDisjunctColSelect(true);
             g.SelectCols(1, 10);
             EXPECT_EQ(g.ColSelectCount(), 4);
             g.ClearColSelect();
             EXPECT_EQ(g.ColSelectCount(), 0);
         }},
        {"disabling the current row moves the current row to another enabled row",
         [](ZOzeVuzuroVize& g) {
             g.SetRow(1);
             EXPECT_TRUE(g.GetRowEnabled(3));
             // Row 2 goes first, while the current row is still 1. Disabling row 1 then has to
             // pass over row 2 as well, and the current row lands on 3.
             g.SetRowEnabled(2, false);
             g.SetRowEnabled(1, false);
             EXPECT_EQ(g.Row(), 3);
             EXPECT_TRUE(g.UseEnabledRows());
             EXPECT_FALSE(g.GetRowEnabled(1));
         }},
        {"modified rows",
         [](ZOzeVuzuroVize& g) {
             g.SetRowModified(4, true);
             g.SetRowModified(6, true);
             g.SetRowModified(4, false);
             EXPECT_EQ(g.ModifiedRowCount(), 1);
             EXPECT_TRUE(g.GetRowModified(6));
             // A row far outside the grid reads as unmodified; unlike the selection flags, this
             // getter does not raise.
             EXPECT_FALSE(g.GetRowModified(60));
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        ZOzeVuzuroVize g(nullptr);
        Fill(g, 5, 10);
        g.SetFixedRows(1);
        g.MouseActions().SetDisjunctRowSelect(true);
        c.Check(g);
    }
}

// With disjunct selection left off, the same call sets the ordinary selection rectangle: left 1,
// past the fixed column, top 8, right 4, the last column, and bottom 100 cut back to 9.
TEST(SelectionModel, SelectRowsWithoutDisjunctSelectionSetsTheRectangle) {
    ZOzeVuzuroVize g(nullptr);
    Fill(g, 5, 10);
    g.SetFixedCols(1);
    g.SelectRows(8, 100);
    EXPECT_EQ(g.Selection(), (ui::TGridRect{1, 8, 4, 9}));
}

TEST(SelectionModel, DistinctValues) {
    ZOzeVuzuroVize g(nullptr);
    g.SetColCount(2);
    g.SetRowCount(5);
    g.SetFixedRows(1);
    const QStringList texts{QStringLiteral("b"), QStringLiteral("A"), QStringLiteral("a"),
                            QStringLiteral("b")};
    for (int i = 0; i < 4; ++i) g.SetCells(1, i + 1, texts[i]);
    // Ignoring case, "A" and "a" count as one value and the spelling met first, "A", is kept. The
    // result comes sorted, not in row order, as "b" stands above "A" in the grid.
    EXPECT_EQ(g.DistinctValues(1, false), (QStringList{QStringLiteral("A"), QStringLiteral("b")}));
    QStringList cs = g.DistinctValues(1, true);
    EXPECT_EQ(cs.size(), 3);
    // Only membership is checked, so the order of "A" and "a", which differ in case alone, is left
    // open.
    EXPECT_TRUE(cs.contains(QStringLiteral("a")) && cs.contains(QStringLiteral("A")) &&
                cs.contains(QStringLiteral("b")));
    // Two rows, one fixed and one a footer, leave no data row, and the list must be empty.
    g.SetRowCount(2);
    g.SetFixedFooters(1);
    EXPECT_TRUE(g.DistinctValues(1, false).isEmpty());
}

// The distinct values are the texts a save writes: check boxes as their check texts, what
// OnSaveCell makes of a text, rich text as its plain text.
TEST(SelectionModel, DistinctValuesAreTheSavedTexts) {
    ZOzeVuzuroVize g(nullptr);
    g.SetColCount(2);
    g.SetRowCount(6);
    g.SetFixedRows(1);
    g.AddCheckBox(1, 1, ui::cbChecked);
    g.AddCheckBox(1, 2, ui::cbUnchecked);
    g.AddCheckBox(1, 3, ui::cbChecked);
    g.SetCells(1, 4, QStringLiteral("{\\rtf1\\ansi plain}"));
    g.SetCells(1, 5, QStringLiteral("secret"));
    g.OnSaveCell = [](ui::TComponent*, int, int row, QString& value) {
        if (row == 5) value = QStringLiteral("hidden");
    };
    // The two checked boxes merge into one "Y". The order ignores case even though the comparison
    // of values does not: "hidden" comes before "N", which a plain character code order would
    // reverse.
    EXPECT_EQ(g.DistinctValues(1, true), (QStringList{QStringLiteral("hidden"), QStringLiteral("N"),
                                                      QStringLiteral("plain"), QStringLiteral("Y")}));
}

TEST(SelectionModel, RepaintRect) {
    TGridOnForm<ZOzeVuzuroVize> f(200, 120);
    Fill(*f.G, 5, 20);
    f.G->SetDefaultColWidth(30);
    // Twenty rows of 20 pixels need 400, far more than the 120 of height, so row 15 cannot be in
    // view.
    f.G->SetDefaultRowHeight(20);
    f.G->Repaint();
    ASSERT_TRUE(f.G->InvalidRegion().isEmpty());
    // A negative edge makes the call do nothing, rather than being cut back to column 0.
    f.G->RepaintRect(ui::TRect{-1, 1, 2, 2});
    EXPECT_TRUE(f.G->InvalidRegion().isEmpty());
    f.G->RepaintRect(ui::TRect{1, 1, 2, 2});
    const QRegion part = f.G->InvalidRegion();
    EXPECT_FALSE(part.isEmpty());
    EXPECT_LT(part.boundingRect().width(), f.G->ClientWidth());
    // Clears the pending region, so the last check sees only what the next call adds.
    f.G->Repaint();
    // Row 15 is scrolled off screen: the whole grid is repainted.
    f.G->RepaintRect(ui::TRect{1, 1, 2, 15});
    EXPECT_EQ(f.G->InvalidRegion().boundingRect(), QRect(0, 0, f.G->ClientWidth(), f.G->ClientHeight()));
}

TEST(ColumnOrder, RoundTripAndEdgeCases) {
    ZOzeVuzuroVize g(nullptr);
    Fill(g, 5, 3);
    EXPECT_EQ(g.ColumnAtPosition(2), 2);
    // The order becomes 1, 2, 3, 0, 4. ColumnAtPosition and ColumnPosition are inverses: position
    // 3 holds column 0, and column 0 stands at position 3.
    g.MoveColumn(0, 3);
    EXPECT_EQ(g.ColumnAtPosition(3), 0);
    EXPECT_EQ(g.ColumnPosition(0), 3);
    EXPECT_EQ(g.Cells(3, 1), Text(0, 1));
    g.ResetColumnOrder();
    for (int c = 0; c < 5; ++c) {
        EXPECT_EQ(g.Cells(c, 1), Text(c, 1));
        EXPECT_EQ(g.ColumnAtPosition(c), c);
    }
}

// Cell (c, r) of the first layout: its text, its user object 100 * c + r, its brush colour
// 16 * c + r; column c is 20 + c pixels wide.
void FillLayout(ZOzeVuzuroVize& g, int cols, int rows) {
    // Text, object, brush colour and width each get a value that tells its column, so one left
    // behind by a move shows up on its own. Cell (3, 2) has "3:2", 302 and 50, in a column 23
    // wide. Call it before hiding anything, while displayed and real indexes agree.
    Fill(g, cols, rows);
    for (int c = 0; c < cols; ++c) {
        g.SetColWidths(c, 20 + c);
        for (int r = 0; r < rows; ++r) {
            g.SetObjectEx(c, r, static_cast<std::uintptr_t>(100 * c + r));
            g.GetCellProperties(c, r)->SetBrushColor(static_cast<ui::TColor>(16 * c + r));
        }
    }
}

// Real column c of every real row, hidden rows included, holds column order[c] of the first layout.
void ExpectLayout(ZOzeVuzuroVize& g, const std::vector<int>& order, int rows) {
    // Ends this helper before `order` is read past its end; the calling test goes on.
    ASSERT_EQ(g.AllColCount(), static_cast<int>(order.size()));
    for (int c = 0; c < g.AllColCount(); ++c) {
        const int first = order[static_cast<std::size_t>(c)];
        EXPECT_EQ(g.ColumnAtPosition(c), first) << "position " << c;
        for (int r = 0; r < rows; ++r) {
            SCOPED_TRACE(testing::Message() << "real column " << c << ", real row " << r);
            EXPECT_EQ(g.GetCellsEx(c, r), Text(first, r));
            EXPECT_EQ(g.GetObjectsEx(c, r), static_cast<std::uintptr_t>(100 * first + r));
            TCellProperties* props = g.GetGridObjectEx(c, r);
            ASSERT_NE(props, nullptr);
            EXPECT_EQ(props->BrushColor(), static_cast<ui::TColor>(16 * first + r));
            // The brush colour travels with the column, but the owner column must be renumbered to
            // the new position, so it is compared with c and not with first.
            EXPECT_EQ(props->OwnerCol(), c);
        }
    }
}

TEST(ColumnOrder, AMoveCarriesHiddenColumnsAndHiddenRowsAlong) {
    struct TCase {
        const char* Name;
        int HiddenCol, HiddenRow;  // real indexes, -1 none
        int From, To;              // displayed columns
        bool ThroughFramework;     // the framework's move, as a header drag makes it
        // The first-layout column at each real position after the move, and after moving back:
        // the shown columns are back in order, and a hidden column that the moved one crossed
        // stays where the move back left it (the move lands at the shown target's real index).
        std::vector<int> Order, Back;
    };
    // Take the second case: with column 2 hidden, displayed 1 and 3 are real 1 and 4, so the move
    // gives 0, 2, 3, 4, 1. The hidden column now stands at real 1, which makes displayed 1 real 2.
    // Moving back therefore inserts column 1 there, giving 0, 2, 1, 3, 4.
    const TCase cases[] = {
        {"a hidden row follows", -1, 3, 0, 3, false, {1, 2, 3, 0, 4}, {0, 1, 2, 3, 4}},
        {"right across a hidden column", 2, 3, 1, 3, false, {0, 2, 3, 4, 1}, {0, 2, 1, 3, 4}},
        {"left across a hidden column", 2, -1, 3, 0, false, {4, 0, 1, 2, 3}, {0, 1, 2, 3, 4}},
        {"beside the last column hidden", 4, 2, 0, 3, false, {1, 2, 3, 0, 4}, {0, 1, 2, 3, 4}},
        {"a header drag across a hidden column", 1, 4, 0, 2, true, {1, 2, 3, 0, 4}, {1, 0, 2, 3, 4}},
    };
    constexpr int kRows = 6;
    for (const TCase& tc : cases) {
        SCOPED_TRACE(tc.Name);
        ZOzeVuzuroVize g(nullptr);
        FillLayout(g, 5, kRows);
        if (tc.HiddenCol >= 0) g.HideColumn(tc.HiddenCol);
        if (tc.HiddenRow >= 0) g.HideRow(tc.HiddenRow);
        // Taken before the first move, so that positions are later reported in terms of the first
        // layout.
        g.SetColumnOrder();
        auto move = [&](int from, int to) {
            // The cast makes the call through the framework's base class instead of the grid's own
            // MoveColumn. Texts, objects and properties have to follow on this path too.
            if (tc.ThroughFramework)
                static_cast<ui::TCustomGrid&>(g).MoveColumn(from, to);
            else
                g.MoveColumn(from, to);
        };

        // Read before the move, since afterwards the same displayed index stands for another
        // column. At this point a real index is still the first-layout column, so it also gives
        // the expected text.
        const int moved = g.RealColIndex(tc.From);
        move(tc.From, tc.To);
        ExpectLayout(g, tc.Order, kRows);
        EXPECT_EQ(g.GetCellEx(g.RealColIndex(tc.To), 1), Text(moved, 1));
        // The column that was hidden is still the hidden one, wherever it now stands.
        for (int c = 0; c < g.AllColCount(); ++c)
            EXPECT_EQ(g.IsHiddenColumn(c), tc.Order[static_cast<std::size_t>(c)] == tc.HiddenCol) << c;

        move(tc.To, tc.From);
        ExpectLayout(g, tc.Back, kRows);
        // Shown columns must be in their first order again, skipping the hidden one: with column 2
        // hidden, displayed 0 to 3 hold columns 0, 1, 3 and 4.
        for (int d = 0; d < g.ColCount(); ++d)
            EXPECT_EQ(g.GetCellEx(g.RealColIndex(d), 1),
                      Text(d < tc.HiddenCol || tc.HiddenCol < 0 ? d : d + 1, 1));
        // The reset shows the hidden column and brings every column, and its width, home.
        g.ResetColumnOrder();
        // The column reset leaves hidden rows alone. They must be shown before the loop below,
        // because Cells counts displayed rows.
        g.UnHideRowsAll();
        ExpectLayout(g, {0, 1, 2, 3, 4}, kRows);
        for (int c = 0; c < 5; ++c) {
            EXPECT_EQ(g.ColWidths(c), 20 + c) << c;
            for (int r = 0; r < kRows; ++r) EXPECT_EQ(g.Cells(c, r), Text(c, r));
        }
    }
}

TEST(ColumnOrder, AResetEndsOnAnOrderThatIsNoPermutation) {
    ZOzeVuzuroVize g(nullptr);
    Fill(g, 4, 3);
    g.SetColumnOrder();
    // Every position names column 0, so columns 1 to 3 are nowhere in the order and a search for
    // them cannot succeed. The reset must still return and keep all four columns; how they end up
    // arranged is not checked.
    for (int p = 0; p < 4; ++p) g.ColumnOrder().SetItems(p, 0);
    g.ResetColumnOrder();
    EXPECT_EQ(g.ColCount(), 4);
}

TEST(ColumnOrder, ColumnByHeader) {
    ZOzeVuzuroVize g(nullptr);
    g.SetColCount(4);
    g.SetCells(1, 0, QStringLiteral("Name"));
    g.SetCells(3, 0, QStringLiteral("Name"));
    // With the same header in columns 1 and 3 the leftmost wins. The comparison minds case, and -1
    // means no match.
    EXPECT_EQ(g.ColumnByHeader(QStringLiteral("Name")), 1);
    EXPECT_EQ(g.ColumnByHeader(QStringLiteral("name")), -1);
    EXPECT_EQ(g.ColumnByHeader(QStringLiteral("Size")), -1);
}

TEST(ColumnOrder, MoveRowsTargets) {
    // Both targets must give the same result. Target 6 is the row the block of rows 2 and 3 lands
    // in front of, counted before the move; target 4 is where the block starts afterwards.
    for (int target : {6, 4}) {
        SCOPED_TRACE(target);
        ZOzeVuzuroVize g(nullptr);
        Fill(g, 2, 10);
        // The only cell given properties. They must move from row 2 to row 4 with the text and
        // leave nothing behind, so GetGridObject returns null at the old place.
        g.GetCellProperties(1, 2)->SetBrushColor(0x010203);
        g.MoveRows(2, target, 2);
        const std::vector<int> order{0, 1, 4, 5, 2, 3, 6, 7, 8, 9};
        for (int r = 0; r < 10; ++r) EXPECT_EQ(g.Cells(0, r), Text(0, order[static_cast<std::size_t>(r)]));
        ASSERT_NE(g.GetGridObject(1, 4), nullptr);
        EXPECT_EQ(g.GetGridObject(1, 4)->BrushColor(), 0x010203);
        EXPECT_EQ(g.GetGridObject(1, 2), nullptr);
    }
}

TEST(ColumnOrder, HideSelectionAndUnHide) {
    ZOzeVuzuroVize g(nullptr);
    Fill(g, 5, 10);
    g.SetFixedRows(1);
    g.SetFixedCols(1);
    g.SetSelection(ui::TGridRect{1, 7, 3, 8});
    g.HideSelection();
    EXPECT_TRUE(g.SelHidden());
    // While hidden, the selection is parked at column 5, row 10, one past the last column and the
    // last row, so no cell lies in it. The real rectangle is remembered for UnHideSelection.
    EXPECT_EQ(g.Selection(), (ui::TGridRect{5, 10, 5, 10}));
    g.UnHideSelection();
    EXPECT_EQ(g.Selection(), (ui::TGridRect{1, 7, 3, 8}));

    g.HideSelection();
    // Five rows remain, so the remembered rows 7 and 8 no longer exist. UnHideSelection then falls
    // back to the first cell that is not fixed, (1, 1).
    g.RemoveRows(5, 5);
    g.UnHideSelection();
    EXPECT_EQ(g.Selection(), (ui::TGridRect{1, 1, 1, 1}));
}

}  // namespace
}  // namespace grid
