// The floating footer's calculations, styles and template; highlighting, marking and the cell
// checker; fills, header lists and date and time cells.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "grid/core/string_grid.h"
#include "grid/core/tests/test_grid.h"
#include "platform/ui/application.h"
#include "platform/ui/format_settings.h"
#include "platform/ui/messages.h"

namespace grid {
namespace {

// Changes the application-wide format settings, which is why both callers open a
// TFormatSettingsScope first. Expected texts such as "6.00" need the point as decimal separator,
// whatever the machine's locale uses.
void SetPointDecimals() {
    rtl::FormatSettings fs = ui::AppFormatSettings();
    fs.DecimalSeparator = u'.';
    fs.ThousandSeparator = u',';
    ui::SetAppFormatSettings(fs);
}

// Rows: 0 captions, 1..3 the values 1, 2, 3 in column 2, 4 the footer row.
void FillFooter(ZOzeVuzuroVize& g) {
    // The grid is sized before it is filled, and the footer is shown last, when the last row,
    // index 4, already exists to become the footer row. Column 1 gets the names r1 to r3, which
    // the template test looks up.
    g.SetColCount(3);
    g.SetRowCount(5);
    g.SetFixedRows(1);
    for (int r = 1; r <= 3; ++r) {
        g.SetCells(1, r, QStringLiteral("r%1").arg(r));
        g.SetCells(2, r, QString::number(r));
    }
    g.FloatingFooter().SetVisible(true);
}

TEST(FloatingFooter, Calculations) {
    ui::TFormatSettingsScope scope;
    SetPointDecimals();
    struct TCase {
        std::string Name;
        TColumnCalcType Type;
        QString Keep;  // the filter condition on column 2 ("" no filter)
        // Goes into CalculateHiddenRows: true lets rows hidden by the filter count in the result,
        // false limits it to the shown rows.
        bool HiddenToo;
        QString Expected;
    };
    // The column holds 1, 2 and 3. The condition ">2" hides two rows, so the count is 3 with
    // hidden rows and 1 without. "!1" hides only the row with 1, so the shown rows sum to 2 + 3 =
    // 5 and all rows to 6. The count comes out as a plain integer, the other numeric results in
    // the float format with two decimals.
    const std::vector<TCase> cases = {
        {"sum in the float format", acSUM, QString(), true, QStringLiteral("6.00")},
        {"average", acAVG, QString(), true, QStringLiteral("2.00")},
        {"minimum", acMIN, QString(), true, QStringLiteral("1.00")},
        {"maximum", acMAX, QString(), true, QStringLiteral("3.00")},
        {"distinct", acDISTINCT, QString(), true, QStringLiteral("3.00")},
        {"count with two hidden rows", acCOUNT, QStringLiteral(">2"), true, QStringLiteral("3")},
        {"count without the hidden rows", acCOUNT, QStringLiteral(">2"), false, QStringLiteral("1")},
        {"sum with two hidden rows", acSUM, QStringLiteral(">2"), true, QStringLiteral("6.00")},
        {"sum with one hidden row, never the footer row itself", acSUM, QStringLiteral("!1"), true,
         QStringLiteral("6.00")},
        {"sum of the shown rows", acSUM, QStringLiteral("!1"), false, QStringLiteral("5.00")},
        {"custom without events empties the cell", acCUSTOM, QString(), true, QString()},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        ZOzeVuzuroVize g(nullptr);
        FillFooter(g);
        EXPECT_EQ(g.FixedFooters(), 1);
        // Old text in the footer cell must neither enter a result nor survive it. The custom case
        // depends on this: without a handler the cell has to become empty, which an untouched cell
        // could not prove.
        g.SetCells(2, 4, QStringLiteral("stale"));
        // Hidden-row handling and the filter are set up before SetColumnCalc, because that call
        // already fills the footer cell; no separate CalcFooter follows.
        g.FloatingFooter().CalculateHiddenRows = c.HiddenToo;
        if (!c.Keep.isEmpty()) {
            TFilterData& f = g.Filter().Add();
            f.Column = 2;
            f.Condition = c.Keep;
            g.SetFilterActive(true);
        }
        g.FloatingFooter().SetColumnCalc(2, c.Type);
        EXPECT_EQ(g.FloatingFooter().GetColumnCalc(2), c.Type);
        // The footer is addressed from the end, since rows hidden by the filter can move it up
        // from index 4.
        EXPECT_EQ(g.Cells(2, g.RowCount() - 1), c.Expected);
    }
}

TEST(FloatingFooter, EventsSwitchesAndStyles) {
    ui::TFormatSettingsScope scope;
    SetPointDecimals();
    ZOzeVuzuroVize g(nullptr);
    FillFooter(g);
    // The handler receives the footer cell's own coordinates, so column 1 of the five-row grid
    // gives "ff 1 4".
    g.FloatingFooter().OnCalcFooter = [](ui::TComponent*, int col, int row, QString& v) {
        v = QStringLiteral("ff %1 %2").arg(col).arg(row);
    };
    g.FloatingFooter().SetColumnCalc(1, acCUSTOM);
    EXPECT_EQ(g.Cells(1, 4), QStringLiteral("ff 1 4"));
    // Both handlers are now set, and the text of the grid's own event is the one that ends up in
    // the cell.
    g.OnFooterCalc = [](ui::TComponent*, int, int, QString& v) { v = QStringLiteral("grid"); };
    g.CalcFooter(-1);
    EXPECT_EQ(g.Cells(1, 4), QStringLiteral("grid"));

    g.FloatingFooter().SetColumnCalc(2, acSUM);
    // Calculation is still enabled here, yet the footer keeps 1 + 2 + 3 = 6.00 below: writing a
    // cell does not by itself recalculate the footer.
    g.SetCells(2, 1, QStringLiteral("10"));
    g.FloatingFooter().EnableCalculation = false;
    // With EnableCalculation off even an explicit recalculation leaves the old sum standing.
    g.CalcFooter(-1);
    EXPECT_EQ(g.Cells(2, 4), QStringLiteral("6.00"));
    g.FloatingFooter().EnableCalculation = true;
    // Turning the switch back on is followed by AllCellsChanged, which brings the footer up to
    // date: 10 + 2 + 3 = 15.00.
    g.AllCellsChanged();
    EXPECT_EQ(g.Cells(2, 4), QStringLiteral("15.00"));
    EXPECT_TRUE(g.HideLastRow());

    // A preview style adds a row while shown; the fixed last row style takes it away again.
    g.FloatingFooter().SetVisible(false);
    EXPECT_EQ(g.FixedFooters(), 0);
    // The style is changed while the footer is hidden, so the extra row appears only with
    // SetVisible(true), taking the count from 5 to 6. That row is not counted as a fixed footer.
    g.FloatingFooter().SetFooterStyle(fsColumnPreview);
    g.FloatingFooter().SetVisible(true);
    EXPECT_EQ(g.RowCount(), 6);
    EXPECT_EQ(g.FixedFooters(), 0);
    // Changing the style while the footer is visible must undo the preview row at once, or the
    // grid would keep a surplus row.
    g.FloatingFooter().SetFooterStyle(fsFixedLastRow);
    EXPECT_EQ(g.RowCount(), 5);
    g.FloatingFooter().SetVisible(false);
    g.FloatingFooter().SetVisible(true);
    EXPECT_EQ(g.FixedFooters(), 1);

    // Grouping sums also set the footer's calculation of the column.
    ZOzeVuzuroVize h(nullptr);
    // A second grid is used so that the calculations and handlers set on g cannot produce the
    // result.
    FillFooter(h);
    h.GroupSum(2);
    EXPECT_EQ(h.FloatingFooter().GetColumnCalc(2), acSUM);
}

TEST(FloatingFooter, TemplateAndCopy) {
    ZOzeVuzuroVize g(nullptr);
    FillFooter(g);
    // The last argument is the row whose cells replace the <#column> marks. In row 2, <#2> gives
    // "2", while <#x> is no column number and expands to nothing, leaving the leading space.
    EXPECT_EQ(ExpandFooterTemplate(g, QStringLiteral("<#x> and <#2>"), 2), QStringLiteral(" and 2"));
    EXPECT_EQ(ExpandFooterTemplate(g, QStringLiteral("Total: <#1>!"), 3), QStringLiteral("Total: r3!"));
    // Column 9 lies outside the three columns and gives nothing. A mark without its closing
    // bracket at the end of the text is still expanded, here to "r1".
    EXPECT_EQ(ExpandFooterTemplate(g, QStringLiteral("<#9> open <#1"), 1), QStringLiteral(" open r1"));

    ZOzeVuzuroVize h(nullptr);
    // Assigning the settings also applies them to the receiving grid: h never had its footer shown
    // directly, yet it gains the fixed footer row.
    h.FloatingFooter().Assign(&g.FloatingFooter());
    EXPECT_TRUE(h.FloatingFooter().Visible());
    EXPECT_EQ(h.FixedFooters(), 1);
}

TEST(FloatingFooter, OnAFormThePanelPaintsAndTheFooterRowIsNeverCurrent) {
    TGridOnForm<ZOzeVuzuroVize> f(400, 200);
    ZOzeVuzuroVize& g = *f.G;
    g.SetColCount(3);
    g.SetRowCount(20);
    g.SetFixedRows(1);
    // Columns 30 wide put x = 45 in column 1 (about 30 to 60) and end the three columns near 90,
    // so x = 200 is past them. The pixel, ColumnAt and click checks below rely on this.
    g.SetDefaultColWidth(30);
    g.SetColor(0x00FF00);
    // The panel comes out one pixel lower than the height set here, 24 for 25.
    g.FloatingFooter().SetHeight(25);
    g.FloatingFooter().SetBorderColor(0x0000FF);
    g.FloatingFooter().SetVisible(true);
    // The window handle is created before the panel is asked for and measured.
    g.HandleNeeded();
    TFooterPanel* panel = g.FooterPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->Parent(), &g);
    EXPECT_TRUE(panel->Visible());
    EXPECT_EQ(panel->Height(), 24);
    // The pixels are read from the panel's surface, so it has to be painted first.
    panel->Repaint();
    EXPECT_EQ(panel->SurfacePixel(200, 12), ui::TColor{0x00FF00});  // beyond the columns: the grid's colour
    EXPECT_EQ(panel->SurfacePixel(40, 0), ui::TColor{0x0000FF});    // the border line over the columns
    EXPECT_EQ(panel->ColumnAt(45), 1);
    EXPECT_EQ(panel->ColumnAt(200), -1);

    // The footer row (the last one) refuses the current cell; the row above it is taken.
    g.SetRow(g.RowCount() - 2);
    EXPECT_EQ(g.Row(), 18);
    // Row 19 is the footer row. The request is ignored and the current row stays 18 instead of
    // moving elsewhere.
    g.SetRow(g.RowCount() - 1);
    EXPECT_EQ(g.Row(), 18);
    // The row shown just above the footer is in view, not behind the panel.
    EXPECT_LE(g.CellRect(1, 18).Bottom, g.ClientHeight() - panel->Height() + 2);
    int clicked = -1;
    // The event passes row before column, the reverse of Cells and SetCells. Both go into one
    // number, so row 19 and column 1 give 1901, and the starting -1 would show that no event came.
    g.OnClickCell = [&](ui::TComponent*, int row, int col) { clicked = row * 100 + col; };
    // The messages go to the panel, not the grid, with coordinates relative to the panel. The
    // panel must turn x = 45 into column 1 and report the grid's last row.
    ui::SendMessage(panel, ui::WM_LBUTTONDOWN, 0, ui::MakeLParam(45, 5));
    ui::SendMessage(panel, ui::WM_LBUTTONUP, 0, ui::MakeLParam(45, 5));
    EXPECT_EQ(clicked, 19 * 100 + 1);
}

// ---- highlighting, marking, checking ----------------------------------------------------------

class TWriteCountingGrid : public ZOzeVuzuroVize {
public:
    TWriteCountingGrid() : ZOzeVuzuroVize(nullptr) {
        SetColCount(3);
        SetRowCount(4);
        SetFixedRows(1);
    }
    // Counts the report and passes it on, so the grid's own handling of a text change still runs.
    void CellTextChanged(int col, int row) override {
        ++Writes;
        ZOzeVuzuroVize::CellTextChanged(col, row);
    }
    int Writes = 0;
};

TEST(Highlighting, RangesAndTheirRemoval) {
    TWriteCountingGrid g;
    g.SetCells(1, 1, QStringLiteral("a b"));
    g.SetCells(1, 2, QStringLiteral("nothing"));
    g.SetCells(1, 3, QStringLiteral("x a b"));
    for (int r = 1; r <= 3; ++r) g.GetCellProperties(1, r);  // cells with properties report each write
    g.Writes = 0;
    // Case is ignored here, so "A B" matches rows 1 and 3, and the tags are put around the text as
    // the cell spells it, "a b".
    g.HilightInCol(false, false, 1, QStringLiteral("A B"));
    EXPECT_EQ(g.Writes, 2);  // the cell without a match is not written
    EXPECT_EQ(g.Cells(1, 1), QStringLiteral("<HI>a b</HI>"));
    EXPECT_EQ(g.Cells(1, 2), QStringLiteral("nothing"));
    g.Writes = 0;
    g.UnHilightInCol(false, 1);
    // Removal reports all three cells, including "nothing", which held no tags; only highlighting
    // leaves untouched cells unwritten.
    EXPECT_EQ(g.Writes, 3);
    EXPECT_EQ(g.Cells(1, 1), QStringLiteral("a b"));
    EXPECT_EQ(g.Cells(1, 3), QStringLiteral("x a b"));
    g.HilightInCol(false, true, 1, QStringLiteral("A B"));  // with case: no match
    EXPECT_EQ(g.Cells(1, 1), QStringLiteral("a b"));

    // The search text is escaped first, so it matches the escaped form a cell holds.
    g.SetCells(2, 1, QStringLiteral("a&lt;b"));
    g.HilightInCell(false, 2, 1, QStringLiteral("a<b"));
    EXPECT_TRUE(g.Cells(2, 1).startsWith(QStringLiteral("<HI>"))) << g.Cells(2, 1).toStdString();
    g.SetCells(2, 1, QStringLiteral("a b c"));
    g.HilightInCell(false, 2, 1, QStringLiteral("a b"), true);  // whole text only
    EXPECT_EQ(g.Cells(2, 1), QStringLiteral("a b c"));

    // Only the own tags go: escaped markup stays escaped, other tags stay.
    g.SetCells(2, 2, QStringLiteral("<i>&lt;b&gt;</i> <HI>y</HI> <e>z</e>"));
    g.UnHilightInCell(2, 2);
    EXPECT_EQ(g.Cells(2, 2), QStringLiteral("<i>&lt;b&gt;</i> y <e>z</e>"));
    // Marks are written as <E> but removed in lower case too, so <e>z</e> becomes z while the <i>
    // tags stay.
    g.UnMarkInCell(2, 2);
    EXPECT_EQ(g.Cells(2, 2), QStringLiteral("<i>&lt;b&gt;</i> y z"));
    g.SetCells(2, 3, QStringLiteral("x &amp; y"));
    g.UnHilightInCell(2, 3);
    EXPECT_EQ(g.Cells(2, 3), QStringLiteral("x &amp; y"));

    // Marks and case.
    g.SetCells(1, 2, QStringLiteral("Word word"));
    // With case respected only the second word matches, so "Word" keeps its form without a tag.
    g.MarkInRow(false, true, 2, QStringLiteral("word"));
    EXPECT_EQ(g.Cells(1, 2), QStringLiteral("Word <E>word</E>"));
    EXPECT_EQ(UnMarkText(g.Cells(1, 2)), QStringLiteral("Word word"));
    // Each occurrence gets its own pair of tags, even when two matches touch.
    EXPECT_EQ(HilightText(false, QStringLiteral("Aa"), QStringLiteral("a")),
              QStringLiteral("<HI>A</HI><HI>a</HI>"));
    EXPECT_EQ(UnHilightText(QStringLiteral("<HI>A</HI>b")), QStringLiteral("Ab"));
}

TEST(Highlighting, GridRangesAndHiddenColumns) {
    ZOzeVuzuroVize g(nullptr);
    g.SetColCount(4);
    g.SetRowCount(2);
    g.SetFixedRows(1);
    for (int c = 1; c < 4; ++c) g.SetCells(c, 1, QStringLiteral("q"));
    // The hidden column's text is read through GetGridCell below, to see what the grid-wide calls
    // do to cells that are not shown.
    g.HideColumn(3);
    g.HilightInGrid(false, false, QStringLiteral("q"));
    EXPECT_EQ(g.GetGridCell(3, 1), QStringLiteral("<HI>q</HI>"));
    g.UnHilightInGrid(false);
    EXPECT_EQ(g.GetGridCell(3, 1), QStringLiteral("q"));
    // Marking differs from highlighting here: HilightInGrid reached the hidden column 3, while
    // MarkInGrid leaves its text as it was.
    g.MarkInGrid(false, false, QStringLiteral("q"));
    EXPECT_EQ(g.GetGridCell(3, 1), QStringLiteral("q"));
    EXPECT_EQ(g.GetGridCell(1, 1), QStringLiteral("<E>q</E>"));
    g.UnMarkInGrid(false);
    EXPECT_EQ(g.GetGridCell(1, 1), QStringLiteral("q"));
}

class TUpperChecker : public ZOzeVuzuroVizeCheck {
public:
    using ZOzeVuzuroVizeCheck::ZOzeVuzuroVizeCheck;
    // The stop is raised through LastResult in the call whose number equals StopAfter, but the
    // corrected text is still returned for that cell. With StopAfter at -1 it does not happen,
    // because the counter starts at 1 and rises.
    QString Correct(int, int, const QString& s) override {
        if (++Checked == StopAfter) LastResult = 2;
        return s.toUpper();
    }
    QString MarkError(int, int, const QString& s) override {
        return QStringLiteral("<e>") + s + QStringLiteral("</e>");
    }
    void StartCheck() override { ++Runs; }
    int Checked = 0, StopAfter = -1, Runs = 0;
};

TEST(CellChecking, CorrectsMarksAndStops) {
    ZOzeVuzuroVize g(nullptr);
    g.SetColCount(4);
    g.SetRowCount(3);
    g.SetFixedRows(1);
    for (int c = 1; c < 4; ++c)
        for (int r = 1; r < 3; ++r) g.SetCells(c, r, QStringLiteral("v"));
    EXPECT_TRUE(g.CheckGrid(false));  // no checker: nothing happens
    EXPECT_EQ(g.Cells(1, 1), QStringLiteral("v"));

    TUpperChecker checker(nullptr);
    // From here on the grid refers to the local checker, so it must be detached before the checker
    // goes out of scope.
    g.SetCellChecker(&checker);
    checker.UseCorrect = true;
    checker.StopAfter = 2;
    // The range is walked row by row: (1,1), then (2,1), where the second call stops it. Cell
    // (2,1) still gets its "V", while (3,1) in the same row and (1,2) in the next keep "v", so the
    // stop ends the whole walk and not just the row.
    EXPECT_FALSE(g.CheckCells(1, 1, 3, 2));
    EXPECT_EQ(checker.Checked, 2);
    EXPECT_EQ(g.Cells(2, 1), QStringLiteral("V"));
    EXPECT_EQ(g.Cells(3, 1), QStringLiteral("v"));
    EXPECT_EQ(g.Cells(1, 2), QStringLiteral("v"));

    // Clears the result left by the stopped run and switches the stop off, so the next checks are
    // judged on their own text.
    checker.LastResult = kCheckResultOK;
    checker.StopAfter = -1;
    EXPECT_TRUE(g.CheckCell(1, 1));  // already upper case: unchanged
    checker.UseMarkError = true;     // the corrected text is marked
    // The old mark has to be removed before the text is corrected. Otherwise upper-casing would
    // also change the tag and a second pair would be put around it; expected is a single <e> pair
    // around "W".
    g.SetCells(3, 2, QStringLiteral("<e>w</e>"));
    EXPECT_FALSE(g.CheckCell(3, 2));
    EXPECT_EQ(g.Cells(3, 2), QStringLiteral("<e>W</e>"));

    checker.UseMarkError = false;
    checker.GotoCell = true;
    // The current cell is placed at (1,1) first, outside row 2, so that any move during the
    // failing check would show. It is expected to stay there even with GotoCell on.
    g.FocusCell(1, 1);
    EXPECT_FALSE(g.CheckRow(false, 2));
    EXPECT_EQ(g.Col(), 1);
    EXPECT_EQ(g.Row(), 1);
    // The checker is declared after the grid and so destroyed before it; detaching it keeps the
    // grid from holding a pointer to a dead object.
    g.SetCellChecker(nullptr);
}

// ---- fills, headers, dates ------------------------------------------------------------------------

TEST(Fills, PatternsAndRanges) {
    struct TCase {
        std::string Name;
        std::function<void(ZOzeVuzuroVize&)> Fill;
        // The digits are column, then row: At21 is column 2, row 1. At00 is the fixed corner,
        // which tells whether fixed cells were filled.
        QString At11, At21, At12, At00;
    };
    // The flag passed to each fill decides whether fixed cells take part, so the corner keeps
    // "fixed" except in the second case. The linear and format fills write column before row, as
    // in "2:1" and "2/1". The random bound is exclusive, so 1 allows only 0, and a bound of 0 must
    // give 0 as well.
    const std::vector<TCase> cases = {
        {"linear", [](ZOzeVuzuroVize& g) { g.LinearFill(false); }, QStringLiteral("1:1"),
         QStringLiteral("2:1"), QStringLiteral("1:2"), QStringLiteral("fixed")},
        {"linear with fixed cells", [](ZOzeVuzuroVize& g) { g.LinearFill(true); }, QStringLiteral("1:1"),
         QStringLiteral("2:1"), QStringLiteral("1:2"), QStringLiteral("0:0")},
        {"format", [](ZOzeVuzuroVize& g) { g.FormatFill(false, QStringLiteral("%d/%d")); },
         QStringLiteral("1/1"), QStringLiteral("2/1"), QStringLiteral("1/2"), QStringLiteral("fixed")},
        {"text", [](ZOzeVuzuroVize& g) { g.TextFill(false, QStringLiteral("t")); }, QStringLiteral("t"),
         QStringLiteral("t"), QStringLiteral("t"), QStringLiteral("fixed")},
        {"random below 1 fills 0", [](ZOzeVuzuroVize& g) { g.RandomFill(false, 0); }, QStringLiteral("0"),
         QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("fixed")},
        {"random with a bound of 1", [](ZOzeVuzuroVize& g) { g.RandomFill(false, 1); }, QStringLiteral("0"),
         QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("fixed")},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        ZOzeVuzuroVize g(nullptr);
        g.SetColCount(3);
        g.SetRowCount(3);
        g.SetFixedRows(1);
        g.SetFixedCols(1);
        g.SetCells(0, 0, QStringLiteral("fixed"));
        c.Fill(g);
        EXPECT_EQ(g.Cells(1, 1), c.At11);
        EXPECT_EQ(g.Cells(2, 1), c.At21);
        EXPECT_EQ(g.Cells(1, 2), c.At12);
        EXPECT_EQ(g.Cells(0, 0), c.At00);
    }
    ZOzeVuzuroVize g(nullptr);
    g.SetColCount(20);
    g.SetRowCount(20);
    g.RandomFill(false, 5);
    // The loops start after the fixed rows and columns, because the fill was asked to leave those
    // alone. A bound of 5 allows 0 to 4.
    for (int r = g.FixedRows(); r < 20; ++r)
        for (int c = g.FixedCols(); c < 20; ++c) {
            const int v = g.GetInts(c, r);
            EXPECT_TRUE(v >= 0 && v < 5) << v;
        }
}

TEST(Fills, HeaderListsDatesAndTimes) {
    ZOzeVuzuroVize g(nullptr);
    g.SetColCount(3);
    g.SetRowCount(3);
    g.SetFixedRows(1);
    g.SetFixedCols(1);
    g.SetCells(2, 0, QStringLiteral("old"));
    // The second header holds a backslash and the letter n as two characters, which the cell shows
    // as a carriage return. The list has two entries for three columns, so "old" in column 2 goes
    // only if the row is cleared.
    g.SetColumnHeaders({QStringLiteral("#"), QStringLiteral("a\\nb")});
    EXPECT_EQ(g.Cells(1, 0), QStringLiteral("a\rb"));
    EXPECT_TRUE(g.Cells(2, 0).isEmpty());  // row 0 is cleared first

    g.SetCells(0, 2, QStringLiteral("kept"));
    g.SetRowHeaders({QStringLiteral("x"), QStringLiteral("r1")});
    EXPECT_EQ(g.Cells(0, 1), QStringLiteral("r1"));
    EXPECT_EQ(g.Cells(0, 2), QStringLiteral("kept"));  // not cleared at run time
    g.ClearRowHeaders();
    EXPECT_TRUE(g.Cells(0, 2).isEmpty());

    g.ShowNullDates = false;
    g.SetDates(1, 1, 0);
    EXPECT_TRUE(g.Cells(1, 1).isEmpty());
    // A date cell keeps only the whole days, so 45000.75 reads back as 45000.
    g.SetDates(1, 1, 45000.75);
    EXPECT_DOUBLE_EQ(g.GetDates(1, 1), 45000);
    // Unlike a zero date with ShowNullDates off, a zero time is a real value, midnight, and must
    // be written.
    g.SetTimes(2, 1, 0);
    EXPECT_FALSE(g.Cells(2, 1).isEmpty());
    EXPECT_DOUBLE_EQ(g.GetTimes(2, 1), 0);
    // A time cell keeps only the fraction of a day: 3.5 reads back as 0.5, which is noon.
    g.SetTimes(2, 1, 3.5);
    EXPECT_DOUBLE_EQ(g.GetTimes(2, 1), 0.5);
    g.SetCells(2, 2, QStringLiteral("no date"));
    EXPECT_THROW(g.GetDates(2, 2), rtl::EConvertError);
}

// The header lists changed in place show at once; a column header change runs the grid's hook.
TEST(Fills, HeaderListsChangedInPlaceShowAtOnce) {
    struct THookGrid : ZOzeVuzuroVize {
        THookGrid() : ZOzeVuzuroVize(nullptr) {}
        int Hooks = 0;
        // The base method is not called, so the header texts expected in the cells must get there
        // without it.
        void ColumnHeadersChanged() override { ++Hooks; }
    } g;
    g.SetColCount(3);
    g.SetRowCount(3);
    g.SetFixedRows(1);
    g.ColumnHeaders().Add(QStringLiteral("#"));
    g.ColumnHeaders().Add(QStringLiteral("a\\nb"));
    EXPECT_EQ(g.Cells(1, 0), QStringLiteral("a\rb"));
    EXPECT_EQ(g.Hooks, 2);
    // The third hook call, after one for each Add. The list itself keeps the texts as given, with
    // the backslash and n, although the cell shows a carriage return.
    g.ColumnHeaders().SetStrings(0, QStringLiteral("No."));
    EXPECT_EQ(g.Cells(0, 0), QStringLiteral("No."));
    EXPECT_EQ(g.ColumnHeaders(), (QStringList{QStringLiteral("No."), QStringLiteral("a\\nb")}));
    g.RowHeaders().Add(QStringLiteral("x"));
    g.RowHeaders().Add(QStringLiteral("r1"));
    EXPECT_EQ(g.Cells(0, 1), QStringLiteral("r1"));
    g.RowHeaders().SetStrings(1, QStringLiteral("r2"));
    EXPECT_EQ(g.Cells(0, 1), QStringLiteral("r2"));
    EXPECT_EQ(g.Hooks, 3) << "row headers run no column hook";
}

// ShowDesignHelper repaints on a change; ScrollBarAlways updates the bars when set.
TEST(SmallSettings, DesignHelperAndScrollBarAlwaysTakeEffectWhenSet) {
    struct TCountGrid : ZOzeVuzuroVize {
        TCountGrid() : ZOzeVuzuroVize(nullptr) {}
        int Invalidations = 0;
        // Virtual calls made while the base class is being constructed do not reach this override,
        // so the count starts at 0 for the test.
        void Invalidate() override {
            ++Invalidations;
            ZOzeVuzuroVize::Invalidate();
        }
    } g;
    g.SetShowDesignHelper(false);
    EXPECT_FALSE(g.ShowDesignHelper());
    EXPECT_EQ(g.Invalidations, 1);
    g.SetShowDesignHelper(false);
    EXPECT_EQ(g.Invalidations, 1) << "no change, no repaint";

    g.SetRowCount(3);  // every row fits
    // The bar is hidden by hand first, so that its later appearance can only come from the setter.
    g.WindowScrollBars().ShowScrollBar(ui::SB_VERT, false);
    g.SetScrollBarAlways(saVert);
    EXPECT_TRUE(g.WindowScrollBars().Visible(ui::SB_VERT)) << "shown without waiting for a resize";
    EXPECT_EQ(g.WindowScrollBars().DisabledArrows(ui::SB_VERT), ui::ESB_DISABLE_BOTH);
    // Moving the setting to the horizontal bar also takes back the vertical one, which the three
    // fitting rows do not need.
    g.SetScrollBarAlways(saHorz);
    EXPECT_FALSE(g.WindowScrollBars().Visible(ui::SB_VERT));
}

}  // namespace
}  // namespace grid

namespace grid {
namespace {

TEST(SmallSettings, DefaultsCopiesAndEvents) {
    ZOzeVuzuroVize g(nullptr);
    EXPECT_TRUE(g.DragDropSettings().ShowCells);
    EXPECT_TRUE(g.DragDropSettings().OleAcceptURLs());
    EXPECT_FALSE(g.DragDropSettings().OleDropTarget());
    EXPECT_EQ(g.ShowModified().Color(), ui::TColor{0x00FFFF});
    EXPECT_EQ(g.Balloon().InitialDelay, -1);

    int enableChanges = 0;
    g.Balloon().OnEnableChange = [&] { ++enableChanges; };
    g.Balloon().SetEnable(true);
    // Setting the same value again must not raise the event a second time.
    g.Balloon().SetEnable(true);
    EXPECT_EQ(enableChanges, 1);

    TBalloonSettings b;
    b.Transparency = 9;
    b.ReshowDelay = 7;
    b.SetEnable(true);
    TBalloonSettings c;
    int copied = 0;
    c.OnEnableChange = [&] { ++copied; };
    // Assign takes over ReshowDelay and Enable but leaves Transparency at its 0. Enable changes
    // here without raising OnEnableChange, unlike a call of SetEnable.
    c.Assign(&b);
    EXPECT_EQ(c.ReshowDelay, 7);
    EXPECT_EQ(c.Transparency, 0);
    EXPECT_TRUE(c.Enable());
    EXPECT_EQ(copied, 0);

    int changes = 0;
    TShowModified m;
    m.OnChange = [&] { ++changes; };
    m.SetColor(0x123456);
    EXPECT_EQ(changes, 1);

    ZOzeVuzuroVize h(nullptr);
    g.DragDropSettings().OleColumnsOnly = true;
    g.ShowModified().Enabled = true;
    // The balloon was enabled on g further up, so this one copy has to carry three groups of
    // settings to h.
    h.Assign(&g);
    EXPECT_TRUE(h.DragDropSettings().OleColumnsOnly);
    EXPECT_TRUE(h.ShowModified().Enabled);
    EXPECT_TRUE(h.Balloon().Enable());
}

TEST(SmallSettings, ReplaceMarksModifiedRows) {
    ZOzeVuzuroVize g(nullptr);
    g.SetColCount(2);
    g.SetRowCount(4);
    g.SetFixedRows(1);
    g.SetCells(1, 2, QStringLiteral("a"));
    // With ShowModified off the text is replaced but row 2 is not flagged. Row 2 then holds "b",
    // so the second Replace finds only row 3 and returns 1.
    g.Replace(QStringLiteral("a"), QStringLiteral("b"), {});
    EXPECT_FALSE(g.GetRowModified(2));
    g.SetCells(1, 3, QStringLiteral("a"));
    g.ShowModified().Enabled = true;
    EXPECT_EQ(g.Replace(QStringLiteral("a"), QStringLiteral("b"), {}), 1);
    EXPECT_TRUE(g.GetRowModified(3));
    EXPECT_FALSE(g.GetRowModified(1));
}

TEST(SmallSettings, SearchEditReportsEnter) {
    ui::TForm form(nullptr);
    form.Show();
    TRetEdit* edit = new TRetEdit(&form);
    edit->SetParent(&form);
    int returns = 0, ctrlReturns = 0;
    std::vector<char16_t> pressed;
    edit->OnReturn = [&](ui::TControl*) { ++returns; };
    edit->OnCtrlReturn = [&](ui::TControl*) { ++ctrlReturns; };
    // Records each character offered to the key press event, to show that the return character
    // still arrives there although it adds nothing to the text.
    edit->OnKeyPress = [&](ui::TControl*, char16_t& key) { pressed.push_back(key); };
    edit->SetText(QStringLiteral("ab"));
    ui::SendMessage(edit, ui::WM_KEYDOWN, ui::VK_RETURN);
    // A real key press gives a key-down and a character message; the pair must count as one
    // return, not two.
    ui::SendMessage(edit, ui::WM_CHAR, 13);
    EXPECT_EQ(returns, 1);
    EXPECT_EQ(ctrlReturns, 0);
    EXPECT_EQ(pressed, std::vector<char16_t>{13});
    EXPECT_EQ(edit->Text(), QStringLiteral("ab"));
    // The control key is held only around the key-down message and released before the next
    // typing, so the later character is not taken as a control combination.
    ui::SetKeyState(ui::VK_CONTROL, true);
    ui::SendMessage(edit, ui::WM_KEYDOWN, ui::VK_RETURN);
    ui::SetKeyState(ui::VK_CONTROL, false);
    EXPECT_EQ(ctrlReturns, 1);
    EXPECT_EQ(returns, 1);
    ui::SendMessage(edit, ui::WM_CHAR, u'c');  // other characters are typed as usual
    // Only the length and the presence of the letter are checked, because the test does not set
    // the caret and so does not fix where the letter lands.
    EXPECT_EQ(edit->Text().size(), 3);
    EXPECT_TRUE(edit->Text().contains(u'c'));
}

}  // namespace
}  // namespace grid
