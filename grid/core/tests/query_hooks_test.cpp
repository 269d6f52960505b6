// The per-cell hooks for hints, cursors, cell fonts, fixed-cell editors, selection changes,
// automatic row insertion and deletion, filter pop-ups, check texts, print borders, cells without
// an editor, sorting, the search footer, cell buttons, expand buttons, combo lists and zooming:
// the order in which each fires its event, and the grid's own answers.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "grid/core/string_grid.h"
#include "grid/support/wide_text.h"
#include "platform/ui/application.h"

namespace grid {
namespace {

// 5 columns, 6 rows, one fixed row and column.
class THookGrid : public ZOzeVuzuroVize {
public:
    THookGrid() : ZOzeVuzuroVize(nullptr) {
        SetColCount(5);
        SetRowCount(6);
        SetFixedRows(1);
        SetFixedCols(1);
    }
};

// Column 2, row 4 everywhere, so that an event given (row, col) is told from one given (col, row).
constexpr int kCol = 2, kRow = 4;

// One hook with the event it should fire. The table states the order of the event's parameters,
// which is not the same for every event.
struct TOrderCase {
    const char* Event;
    // Assigns the event so that it records its integer arguments, then calls the hook.
    std::function<void(THookGrid&, std::vector<int>&)> WireAndCall;
    // Listed in the order of the event's own parameters, which may differ from the order in the
    // hook's call.
    std::vector<int> Expected;
};

// Most hooks take the column first, but some events receive the row first. As column 2 and row 4
// differ, a swapped pair shows as {2, 4} instead of {4, 2}. Handlers are assigned with matching
// types either way, so the compiler would not catch such a swap.
TEST(QueryHookEvents, ArgumentOrders) {
    const TOrderCase cases[] = {
        {"OnGridHint",
         [](THookGrid& g, std::vector<int>& a) {
             // The hook is called with (column, row), yet this event receives (row, column).
             g.OnGridHint = [&a](ui::TComponent*, int r, int c, QString&) { a = {r, c}; };
             QString h, w;
             g.GetCellHint(kCol, kRow, h, w);
         },
         {kRow, kCol}},
        {"OnGridWideHint",
         [](THookGrid& g, std::vector<int>& a) {
             g.OnGridWideHint = [&a](ui::TComponent*, int r, int c, QString&) { a = {r, c}; };
             QString h, w;
             g.GetCellHint(kCol, kRow, h, w);
         },
         {kRow, kCol}},
        {"OnOfficeHint",
         [](THookGrid& g, std::vector<int>& a) {
             // Fired from the same GetCellHint call as the two events above, but with the column
             // first. Code that serves several hint events must not share one parameter order.
             g.OnOfficeHint = [&a](ui::TComponent*, int c, int r, TZvHintInfo&) { a = {c, r}; };
             QString h, w;
             g.GetCellHint(kCol, kRow, h, w);
         },
         {kCol, kRow}},
        {"OnGetCellCursor",
         [](THookGrid& g, std::vector<int>& a) {
             // The pixel position 30, 70 follows the cell, and the four values differ so that no
             // two can be exchanged unseen.
             g.OnGetCellCursor = [&a](ui::TComponent*, int c, int r, int x, int y, ui::TCursor&) {
                 a = {c, r, x, y};
             };
             g.GetCellCursor(kCol, kRow, 30, 70);
         },
         {kCol, kRow, 30, 70}},
        {"OnFixedEdit",
         [](THookGrid& g, std::vector<int>& a) {
             g.OnFixedEdit = [&a](ui::TComponent*, int c, int r, TGridFixedCellEditor&, QStringList&) {
                 a = {c, r};
             };
             TGridFixedCellEditor e = fceEdit;
             QStringList v;
             g.PrepareFixedEdit(kCol, kRow, e, v);
         },
         {kCol, kRow}},
        {"OnSelectionChanged",
         [](THookGrid& g, std::vector<int>& a) {
             // Left, top, right and bottom are passed on unchanged; four different numbers expose
             // any exchange.
             g.OnSelectionChanged = [&a](ui::TComponent*, int l, int t, int r, int b) { a = {l, t, r, b}; };
             g.SelectionChanged(1, 2, 3, 4);
         },
         {1, 2, 3, 4}},
        {"OnAutoDeleteRow",
         [](THookGrid& g, std::vector<int>& a) {
             g.OnAutoDeleteRow = [&a](ui::TComponent*, int r) { a = {r}; };
             g.AutoDeleteRow(kRow);
         },
         {kRow}},
        {"OnFilterShow",
         [](THookGrid& g, std::vector<int>& a) {
             g.OnFilterShow = [&a](ui::TComponent*, int c, bool&) { a = {c}; };
             bool allow = true;
             g.FilterShow(kCol, allow);
         },
         {kCol}},
        {"OnFilterClose",
         [](THookGrid& g, std::vector<int>& a) {
             g.OnFilterClose = [&a](ui::TComponent*, int c) { a = {c}; };
             g.FilterClose(kCol);
         },
         {kCol}},
        {"OnFilterDone",
         [](THookGrid& g, std::vector<int>& a) {
             // This event carries no numbers, so the case records 1 when a sender arrives and
             // would record 0 for a null one.
             g.OnFilterDone = [&a](ui::TComponent* s) { a = {s != nullptr ? 1 : 0}; };
             g.FilterDone();
         },
         {1}},
        {"OnGetCheckTrue",
         [](THookGrid& g, std::vector<int>& a) {
             g.OnGetCheckTrue = [&a](ui::TComponent*, int c, int r, QString&) { a = {c, r}; };
             g.GetCheckTrue(kCol, kRow);
         },
         {kCol, kRow}},
        {"OnGetCheckFalse",
         [](THookGrid& g, std::vector<int>& a) {
             g.OnGetCheckFalse = [&a](ui::TComponent*, int c, int r, QString&) { a = {c, r}; };
             g.GetCheckFalse(kCol, kRow);
         },
         {kCol, kRow}},
        {"OnGetCellPrintBorder",
         [](THookGrid& g, std::vector<int>& a) {
             // Another event with the row first, although GetCellPrintBorder takes the column
             // first.
             g.OnGetCellPrintBorder = [&a](ui::TComponent*, int r, int c, ui::TPen&, TCellBorders&) {
                 a = {r, c};
             };
             ui::TPen pen;
             TCellBorders b = 0;
             g.GetCellPrintBorder(kCol, kRow, pen, b);
         },
         {kRow, kCol}},
        {"OnGetEditorType (HasNoEditor)",
         [](THookGrid& g, std::vector<int>& a) {
             // HasNoEditor finds its answer by firing the editor type event, so a handler must
             // expect calls made just to ask whether a cell can be edited.
             g.OnGetEditorType = [&a](ui::TComponent*, int c, int r, TEditorType&) { a = {c, r}; };
             g.HasNoEditor(kCol, kRow);
         },
         {kCol, kRow}},
        {"OnCanSort",
         [](THookGrid& g, std::vector<int>& a) {
             g.OnCanSort = [&a](ui::TComponent*, int c, bool&) { a = {c}; };
             bool doSort = true;
             g.CanSort(kCol, doSort);
         },
         {kCol}},
        {"OnSearchFooterAction",
         [](THookGrid& g, std::vector<int>& a) {
             // The length of the search text stands in for the text itself, so "abc" is recorded
             // as 3 ahead of the cell and the action.
             g.OnSearchFooterAction = [&a](ui::TComponent*, const QString& v, int c, int r, TSearchAction s) {
                 a = {static_cast<int>(v.size()), c, r, s};
             };
             g.SearchFooterAction(QStringLiteral("abc"), kCol, kRow, saFindPrevious);
         },
         {3, kCol, kRow, saFindPrevious}},
        {"OnButtonClick",
         [](THookGrid& g, std::vector<int>& a) {
             g.OnButtonClick = [&a](ui::TComponent*, int c, int r) { a = {c, r}; };
             g.ButtonClick(kCol, kRow);
         },
         {kCol, kRow}},
        {"OnButtonClick (the grid's button: current column, real row)",
         [](THookGrid& g, std::vector<int>& a) {
             g.OnButtonClick = [&a](ui::TComponent*, int c, int r) { a = {c, r}; };
             // Without a hidden row the displayed and real numbers would be equal, and the case
             // could not tell which of them the event receives.
             g.HideRow(1);
             g.MoveCurrentCell(kCol, kRow - 1);  // displayed row 3 is real row 4
             // The call names no cell, so the hook has to take the position from the current cell
             // and convert its displayed row to the real one.
             g.GridButtonClick(nullptr);
         },
         {kCol, kRow}},
        {"OnExpandClick",
         [](THookGrid& g, std::vector<int>& a) {
             g.OnExpandClick = [&a](ui::TComponent*, int c, int r, bool e) { a = {c, r, e ? 1 : 0}; };
             g.ExpandClick(kCol, kRow, true);
         },
         {kCol, kRow, 1}},
        {"OnComboCloseUp",
         [](THookGrid& g, std::vector<int>& a) {
             // Unlike the cell hooks above, both combo hooks take the row first themselves and
             // pass the pair on in that order.
             g.OnComboCloseUp = [&a](ui::TComponent*, int r, int c) { a = {r, c}; };
             g.ComboCloseUp(kRow, kCol);
         },
         {kRow, kCol}},
        {"OnComboDropDown",
         [](THookGrid& g, std::vector<int>& a) {
             g.OnComboDropDown = [&a](ui::TComponent*, int r, int c) { a = {r, c}; };
             g.ComboDropDown(kRow, kCol);
         },
         {kRow, kCol}},
        {"OnGetFormat",
         [](THookGrid& g, std::vector<int>& a) {
             g.OnGetFormat = [&a](ui::TComponent*, int c, TSortStyle&, QString&, QString&) { a = {c}; };
             TSortStyle style = ssAlphabetic;
             QString prefix, suffix;
             g.GetCellFormat(kCol, style, prefix, suffix);
         },
         {kCol}},
        {"OnIntelliZoom",
         [](THookGrid& g, std::vector<int>& a) {
             // Compares the sender with the grid itself, so 1 means the very same object and not
             // just some component.
             g.OnIntelliZoom = [&a, &g](ui::TComponent* s) { a = {s == &g ? 1 : 0}; };
             g.IntelliZoomDone();
         },
         {1}},
    };
    for (const TOrderCase& c : cases) {
        SCOPED_TRACE(c.Event);
        // A fresh grid for each case keeps an earlier handler from firing too and overwriting the
        // recorded arguments.
        THookGrid g;
        std::vector<int> args;
        c.WireAndCall(g, args);
        // If the event never fires, args stays empty and the comparison fails, since no case
        // expects an empty list.
        EXPECT_EQ(args, c.Expected);
    }
    // The screen cursor belongs to the application and not to a grid, so it outlives this test and
    // is put back for the next one.
    ui::SetScreenCursor(ui::crDefault);
}

// These hooks answer through reference parameters: the caller's values go in as defaults, the
// handler may replace them, and with no handler they come back unchanged.
TEST(QueryHookDefaults, SortFormatAndCanSortAnswersFlowBack) {
    THookGrid g;
    TSortStyle style = ssAlphabetic;
    QString prefix, suffix;
    g.GetCellFormat(kCol, style, prefix, suffix);  // no handler: as given
    EXPECT_EQ(style, ssAlphabetic);
    g.OnGetFormat = [](ui::TComponent*, int c, TSortStyle& s, QString& p, QString& x) {
        // Returning early leaves the three references as they were, which is how a handler
        // declines a column.
        if (c != kCol) return;
        s = ssFinancial;
        p = QStringLiteral("$");
        x = QStringLiteral(" net");
    };
    g.GetCellFormat(kCol, style, prefix, suffix);
    EXPECT_EQ(style, ssFinancial);
    EXPECT_EQ(prefix, QStringLiteral("$"));
    EXPECT_EQ(suffix, QStringLiteral(" net"));

    bool doSort = true;
    g.CanSort(kCol, doSort);
    EXPECT_TRUE(doSort);
    // doSort is still true from the call before, so a false result for column 2 can come only from
    // this handler.
    g.OnCanSort = [](ui::TComponent*, int c, bool& d) { d = c != kCol; };
    g.CanSort(kCol, doSort);
    EXPECT_FALSE(doSort);
}

// The steps share one grid and build on each other: no handler, a plain hint, a wide hint on top
// of it, and last an empty hint. Their order matters because handlers and notes carry over from
// one step to the next.
TEST(QueryHookDefaults, HintsFillTheOfficeHintAndWideHintsReplaceInTheCellEncoding) {
    THookGrid g;
    // The hint and the notes start with known texts, so leaving them alone can be told apart from
    // clearing them.
    QString hint = QStringLiteral("kept"), wide;
    g.OfficeHint().Notes = QStringList{QStringLiteral("old")};
    g.GetCellHint(kCol, kRow, hint, wide);
    EXPECT_EQ(hint, QStringLiteral("kept"));
    EXPECT_EQ(g.OfficeHint().Notes, QStringList{QStringLiteral("old")});

    g.OnGridHint = [](ui::TComponent*, int, int, QString& h) {
        // Mixes both kinds of line break and ends with one. Three expected notes mean that each
        // kind splits the text and that the final break adds no empty fourth note.
        h = QStringLiteral("first\r\nsecond\nthird\r\n");
    };
    g.GetCellHint(kCol, kRow, hint, wide);
    EXPECT_EQ(g.OfficeHint().Notes,
              (QStringList{QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("third")}));
    // A handler that leaves the wide hint empty keeps the hint.
    g.OnGridWideHint = [](ui::TComponent*, int, int, QString&) {};
    // OnGridHint is still assigned and fills the hint again during this call; the wide event that
    // follows adds nothing.
    g.GetCellHint(kCol, kRow, hint, wide);
    EXPECT_EQ(hint, QStringLiteral("first\r\nsecond\nthird\r\n"));
    const QString greek = QString::fromUtf8("\xce\xb1\xce\xb2");
    g.OnGridWideHint = [&](ui::TComponent*, int, int, QString& w) { w = greek; };
    g.GetCellHint(kCol, kRow, hint, wide);
    // The wide text does not land in the hint as it is but in the encoded form used for cell
    // texts, so a reader must decode it first, as the next check does.
    EXPECT_EQ(hint, EncodeWideCellText(greek));
    EXPECT_EQ(DecodeWideCellText(hint), greek);
    // An empty hint clears the notes.
    g.OnGridWideHint = nullptr;
    // Clearing differs from having no handler: in the first step the old note survived, while a
    // handler that empties the hint empties the notes too.
    g.OnGridHint = [](ui::TComponent*, int, int, QString& h) { h.clear(); };
    g.GetCellHint(kCol, kRow, hint, wide);
    EXPECT_TRUE(g.OfficeHint().Notes.isEmpty());
}

// Two cursors are involved: the grid's own, set to a cross, and the application's screen cursor.
// The hook may change the second and must leave the first as it is.
TEST(QueryHookDefaults, TheCellCursorChangesOnlyTheScreenCursor) {
    THookGrid g;
    g.SetCursor(ui::crCross);
    ui::SetScreenCursor(ui::crDefault);
    g.GetCellCursor(kCol, kRow, 1, 1);  // no handler: untouched
    EXPECT_EQ(ui::ScreenCursor(), ui::crDefault);

    ui::TCursor seen = 1;
    g.OnGetCellCursor = [&](ui::TComponent*, int, int, int, int, ui::TCursor& c) {
        seen = c;
        c = ui::crCross;  // the grid's own cursor: nothing to show
    };
    // The handler asks for the cursor the grid already has, so the screen cursor must remain at
    // its default.
    g.GetCellCursor(kCol, kRow, 1, 1);
    EXPECT_EQ(seen, ui::crDefault);  // starts as the screen's cursor
    EXPECT_EQ(ui::ScreenCursor(), ui::crDefault);

    // A cursor other than the grid's own is passed to the screen, while the grid keeps its cross.
    g.OnGetCellCursor = [](ui::TComponent*, int, int, int, int, ui::TCursor& c) { c = ui::crHandPoint; };
    g.GetCellCursor(kCol, kRow, 1, 1);
    EXPECT_EQ(ui::ScreenCursor(), ui::crHandPoint);
    EXPECT_EQ(g.Cursor(), ui::crCross);
    // Put back because the screen cursor is shared with whatever test runs next.
    ui::SetScreenCursor(ui::crDefault);
}

TEST(QueryHookDefaults, CellFontIsTheGridFontOrOneReusedFontFromTheProperties) {
    THookGrid g;
    // Compares addresses: a cell without properties gets the grid's font object itself, so writing
    // through that reference would change the whole grid.
    EXPECT_EQ(&g.GetCellFont(kCol, kRow), &g.Font());
    TCellProperties* p = g.GetCellProperties(kCol, kRow);
    p->SetFontName(QStringLiteral("Courier"));
    p->SetFontSize(14);
    p->SetFontStyle(ui::fsBold);
    p->SetFontColor(0x0000FF);
    // Once the cell has properties, a separate font object is returned, filled from their name,
    // size, style and colour.
    ui::TFont& f = g.GetCellFont(kCol, kRow);
    EXPECT_NE(&f, &g.Font());
    EXPECT_EQ(f.Name(), QStringLiteral("Courier"));
    EXPECT_EQ(f.Size(), 14);
    EXPECT_EQ(f.Style(), ui::fsBold);
    EXPECT_EQ(f.Color(), 0x0000FF);
    // The next call for another cell refills the same object, so f changes from size 14 to 20
    // under its holder. Copy what is needed before asking for another cell's font.
    g.GetCellProperties(3, kRow)->SetFontSize(20);
    EXPECT_EQ(&g.GetCellFont(3, kRow), &f);  // the same object, now set for the other cell
    EXPECT_EQ(f.Size(), 20);
    EXPECT_NE(g.Font().Size(), 14);
}

TEST(QueryHookDefaults, FixedEditSelectionAndFilterPopups) {
    THookGrid g;
    TGridFixedCellEditor editor = fceEdit;
    QStringList values;
    // Row 0 is a fixed row. With no handler the editor kind passed in comes back unchanged.
    g.PrepareFixedEdit(kCol, 0, editor, values);
    EXPECT_EQ(editor, fceEdit);
    g.OnFixedEdit = [](ui::TComponent*, int, int, TGridFixedCellEditor& e, QStringList& v) {
        e = fceComboList;
        // The handler appends to the caller's list, which is still empty here, hence exactly two
        // values afterwards.
        v << QStringLiteral("one") << QStringLiteral("two");
    };
    g.PrepareFixedEdit(kCol, 0, editor, values);
    EXPECT_EQ(editor, fceComboList);
    EXPECT_EQ(values.size(), 2);

    EXPECT_FALSE(g.FSelectionChanged);
    // No event is assigned, which shows that the flag is raised by the hook itself and does not
    // depend on a handler.
    g.SelectionChanged(1, 1, 2, 2);
    EXPECT_TRUE(g.FSelectionChanged);

    bool allow = true;
    g.FilterShow(kCol, allow);
    EXPECT_TRUE(allow);
    // allow is true going in, so the false that follows is the handler's refusal for column 2.
    g.OnFilterShow = [](ui::TComponent*, int c, bool& a) { a = c != kCol; };
    g.FilterShow(kCol, allow);
    EXPECT_FALSE(allow);
}

TEST(QueryHookDefaults, AutoInsertRowInsertsOneRowAtTheRow) {
    THookGrid g;
    // Marks the row that has to move: after the insertion row 2 is empty, its text is in row 3 and
    // the count has gone from 6 to 7.
    g.SetCells(1, 2, QStringLiteral("moved"));
    g.AutoInsertRow(2);
    EXPECT_EQ(g.RowCount(), 7);
    EXPECT_TRUE(g.Cells(1, 2).isEmpty());
    EXPECT_EQ(g.Cells(1, 3), QStringLiteral("moved"));
}

// Data rows are those left after the fixed row and the footers. Three rows with no footer leave
// two, so one is removed; three rows with one footer leave a single data row, which is cleared and
// kept. FixedRowAlways lifts this rule and lets the grid shrink to its fixed row.
TEST(QueryHookDefaults, AutoDeleteRowKeepsTheLastDataRowUnlessFixedRowAlways) {
    struct TCase {
        const char* Name;
        int Rows, Footers;
        bool FixedRowAlways;
        int RowsAfter;
    };
    const TCase cases[] = {
        {"two data rows: removed", 3, 0, false, 2},
        {"one data row: cleared, kept", 2, 0, false, 2},
        {"one data row and a footer: cleared, kept", 3, 1, false, 3},
        {"one data row, FixedRowAlways: removed", 2, 0, true, 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        THookGrid g;
        g.SetRowCount(c.Rows);
        g.SetFixedFooters(c.Footers);
        g.SetFixedRowAlways(c.FixedRowAlways);
        g.SetCells(1, 1, QStringLiteral("data"));
        // Stays -1 if the event does not fire, which matches no expected count.
        int rowsSeen = -1;
        g.OnAutoDeleteRow = [&](ui::TComponent*, int) { rowsSeen = g.RowCount(); };
        g.AutoDeleteRow(1);
        EXPECT_EQ(g.RowCount(), c.RowsAfter);
        EXPECT_EQ(rowsSeen, c.RowsAfter);  // the event comes after the change
        // An unchanged count means the row was kept, and then its text must be gone; after a
        // removal there is no such row to look at.
        if (c.RowsAfter == c.Rows) {
            EXPECT_TRUE(g.Cells(1, 1).isEmpty());
        }
    }
}

TEST(QueryHookDefaults, CheckTextsAndSavedCheckBoxes) {
    THookGrid g;
    EXPECT_EQ(g.GetCheckTrue(kCol, kRow), QStringLiteral("Y"));
    EXPECT_EQ(g.GetCheckFalse(kCol, kRow), QStringLiteral("N"));
    // Changes the text for column 3 alone; elsewhere the default "N" passed in is kept.
    g.OnGetCheckFalse = [](ui::TComponent*, int c, int, QString& v) {
        if (c == 3) v = QStringLiteral("no");
    };
    EXPECT_EQ(g.GetCheckFalse(kCol, kRow), QStringLiteral("N"));
    EXPECT_EQ(g.GetCheckFalse(3, kRow), QStringLiteral("no"));

    struct TCase {
        int Col;
        bool TriState;
        ui::TCheckBoxState State;
        const char* Text;
        const char* Saved;
    };
    // Column 3 gets "no" from the handler and column 1 keeps "N". A grayed box is saved with the
    // false text, and a cell that has its own text saves that text in place of the check box
    // state.
    const TCase cases[] = {
        {1, false, ui::cbChecked, "", "Y"},   {1, false, ui::cbUnchecked, "", "N"},
        {3, true, ui::cbChecked, "", "Y"},    {3, true, ui::cbGrayed, "", "no"},
        {3, true, ui::cbUnchecked, "", "no"}, {1, false, ui::cbChecked, "text", "text"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Saved) + " " + std::to_string(c.State));
        THookGrid s;
        // The handler from above is reused, so these grids give the same false texts as the direct
        // calls.
        s.OnGetCheckFalse = g.OnGetCheckFalse;
        s.SetCellEx(c.Col, 2, QString::fromUtf8(c.Text));
        if (c.TriState)
            s.AddCheckBox(c.Col, 2, c.State);
        else
            s.CreateCellGraphic(c.Col, 2)->SetCheckBox(c.State == ui::cbChecked, false, false, haBeforeText,
                                                       vaTop);
        // Stops the test here if the cell is not the intended kind of check box, since the saved
        // text would then prove nothing about it.
        ASSERT_EQ(s.GetCellType(c.Col, 2), c.TriState ? ctTriStateCheckBox : ctCheckBox);
        EXPECT_EQ(s.SaveCell(c.Col, 2), QString::fromUtf8(c.Saved));
    }
    EXPECT_TRUE(g.SaveCell(kCol, kRow).isEmpty());  // an empty cell without a check box
}

TEST(QueryHookDefaults, HasNoEditorAsksTheEditorEventFromNormal) {
    THookGrid g;
    EXPECT_FALSE(g.HasNoEditor(kCol, kRow));
    // Begins as edNone so that finding edNormal later proves that the hook supplied the starting
    // value.
    TEditorType start = edNone;
    g.OnGetEditorType = [&](ui::TComponent*, int c, int, TEditorType& e) {
        start = e;
        if (c == kCol) e = edNone;
    };
    EXPECT_TRUE(g.HasNoEditor(kCol, kRow));
    EXPECT_EQ(start, edNormal);
    // The handler leaves the type alone for this column, so the edNormal it was given stands and
    // the cell has an editor.
    EXPECT_FALSE(g.HasNoEditor(3, kRow));
}

}  // namespace
}  // namespace grid
