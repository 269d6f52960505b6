// Sorting: the order each sort style gives, blanks, the way back to the unsorted order, the
// settings a sort keeps, and the sorts' own guards.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "grid/core/string_grid.h"
#include "platform/ui/format_settings.h"

namespace grid {
namespace {

// A grid with a header row and one data row per text in column 1; column 0 numbers the rows as
// they were filled, column 2 holds the text again in reverse order of filling.
void FillColumn(ZOzeVuzuroVize& g, const std::vector<QString>& texts) {
    // The extra row is the header, so text i lands in row i + 1: three texts give four rows, with
    // data in rows 1 to 3. Tests that need a second key fill column 2 themselves.
    g.SetColCount(3);
    g.SetRowCount(static_cast<int>(texts.size()) + 1);
    g.SetFixedRows(1);
    g.SetFixedCols(1);
    for (int i = 0; i < static_cast<int>(texts.size()); ++i) {
        g.SetCells(0, i + 1, QString::number(i + 1));
        g.SetCells(1, i + 1, texts[static_cast<std::size_t>(i)]);
    }
}

// Reads the rows between the fixed rows at the top and the footers at the bottom, so with one
// footer the last row is left out of the result.
std::vector<QString> DataColumn(ZOzeVuzuroVize& g, int col) {
    std::vector<QString> out;
    for (int r = g.FixedRows(); r < g.RowCount() - g.FixedFooters(); ++r) out.push_back(g.Cells(col, r));
    return out;
}

std::vector<QString> Q(std::initializer_list<const char*> items) {
    std::vector<QString> out;
    for (const char* s : items) out.push_back(QString::fromUtf8(s));
    return out;
}

// The locale of the tests: day/month/year with "/" and ":".
rtl::FormatSettings DayFirst() {
    // Starting from the invariant settings and then fixing the date parts makes the expected
    // orders independent of the locale of the machine.
    rtl::FormatSettings fs = rtl::FormatSettings::Invariant();
    fs.ShortDateFormat = "dd/mm/yyyy";
    fs.DateSeparator = u'/';
    fs.TimeSeparator = u':';
    return fs;
}

// One sort style with its input and expected order. SetUp, which may be empty, runs after the grid
// is filled and before the sort; Prefix is handed to the grid through the format handler.
struct TStyleCase {
    std::string Name;
    TSortStyle Style;
    std::vector<QString> Texts;
    std::vector<QString> Ascending;
    std::function<void(ZOzeVuzuroVize&)> SetUp;
    QString Prefix;
};

// Each case sorts a new grid upwards and then the same grid downwards. The second sort thus starts
// from sorted rows and must give the exact mirror image.
TEST(Sorting, EachStyleOrdersItsTexts) {
    ui::TFormatSettingsScope scope;
    ui::SetAppFormatSettings(DayFirst());
    const std::vector<TStyleCase> cases = {
        {"automatic reads numbers", ssAutomatic, Q({"10", "9", "100"}), Q({"9", "10", "100"}), {}, {}},
        {"alphabetic compares code units",
         ssAlphabetic,
         Q({"10", "9", "100"}),
         Q({"10", "100", "9"}),
         {},
         {}},
        {"alphabetic is case-sensitive", ssAlphaCase, Q({"b", "C", "a"}), Q({"C", "a", "b"}), {}, {}},
        {"without case", ssAlphaNoCase, Q({"b", "C", "a"}), Q({"a", "b", "C"}), {}, {}},
        {"locale without case", ssAnsiAlphaNoCase, Q({"b", "C", "a"}), Q({"a", "b", "C"}), {}, {}},
        {"numeric", ssNumeric, Q({"2.5", "-1", "10", "2"}), Q({"-1", "2", "2.5", "10"}), {}, {}},
        {"numeric: a text against numbers reads its leading number, 0 without one",
         ssNumeric,
         Q({"100", "12kg", "9", "x"}),
         Q({"x", "9", "12kg", "100"}),
         {},
         {}},
        {"locale dates, day first",
         ssDate,
         Q({"12/05/2013", "03/06/2014", "25/01/2014"}),
         Q({"12/05/2013", "25/01/2014", "03/06/2014"}),
         {},
         {}},
        {"date and time",
         ssDateTime,
         Q({"12/05/2013 10:00", "12/05/2013 09:30", "11/05/2013 23:00"}),
         Q({"11/05/2013 23:00", "12/05/2013 09:30", "12/05/2013 10:00"}),
         {},
         {}},
        {"times", ssTime, Q({"10:00", "9:30", "23:00"}), Q({"9:30", "10:00", "23:00"}), {}, {}},
        {"short dates, day first",
         ssShortDateEU,
         Q({"12.05.2013", "03.06.2014", "25.01.2014"}),
         Q({"12.05.2013", "25.01.2014", "03.06.2014"}),
         {},
         {}},
        {"short dates, month first",
         ssShortDateUS,
         Q({"05/12/2013", "06/03/2014", "01/25/2014"}),
         Q({"05/12/2013", "01/25/2014", "06/03/2014"}),
         {},
         {}},
        {"HTML without its tags",
         ssHTML,
         Q({"<b>b</b>", "c", "<i>a</i>"}),
         Q({"<i>a</i>", "<b>b</b>", "c"}),
         {},
         {}},
        {"natural order",
         ssNatural,
         Q({"file10", "file2", "File1"}),
         Q({"File1", "file2", "file10"}),
         {},
         {}},
        {"alphanumeric: numbers when both are",
         ssAlphaNumeric,
         Q({"10", "9", "100"}),
         Q({"9", "10", "100"}),
         {},
         {}},
        {"alphanumeric: text otherwise", ssAlphaNumeric, Q({"b", "10", "a"}), Q({"10", "a", "b"}), {}, {}},
        {"alphanumeric without case", ssAlphaNumericNoCase, Q({"b", "C", "a"}), Q({"a", "b", "C"}), {}, {}},
        {"custom: the handler decides",
         ssCustom,
         Q({"ccc", "a", "bb"}),
         Q({"a", "bb", "ccc"}),
         [](ZOzeVuzuroVize& g) {
             // The texts differ in length and the handler looks at nothing else, so 1, 2 and 3
             // characters give "a", "bb", "ccc", whatever their letters.
             g.OnCustomCompare = [](ui::TComponent*, const QString& a, const QString& b, int& res) {
                 res = a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
             };
         },
         {}},
        {"raw: the handler reads the rows",
         ssRaw,
         Q({"x", "y", "z"}),
         Q({"y", "z", "x"}),
         [](ZOzeVuzuroVize& g) {
             // Column 2 decides; the pivot's copy carries it too.
             g.SetCells(2, 1, QStringLiteral("3"));
             g.SetCells(2, 2, QStringLiteral("1"));
             g.SetCells(2, 3, QStringLiteral("2"));
             // This handler gets row numbers instead of texts and reads the cells itself. The keys
             // 3, 1, 2 for x, y, z give the order y, z, x.
             g.OnRawCompare = [&g](ui::TComponent*, int, int r1, int r2, int& res) {
                 res = g.Cells(2, r1).compare(g.Cells(2, r2));
             };
         },
         {}},
        {"images by index",
         ssImages,
         Q({"p", "q", "r"}),
         Q({"q", "r", "p"}),
         [](ZOzeVuzuroVize& g) {
             // Row r takes index[r - 1], so p, q, r carry the images 7, 2, 5 and sort as q, r, p.
             // The texts alone would have kept p, q, r.
             const int index[] = {7, 2, 5};
             for (int r = 1; r <= 3; ++r) {
                 TCellGraphic* graphic = g.CreateCellGraphic(1, r);
                 graphic->SetCellType(ctImageList);
                 graphic->SetCellIndex(index[r - 1]);
             }
         },
         {}},
        {"check boxes: unchecked first",
         ssCheckBox,
         Q({"p", "q", "r"}),
         Q({"q", "p", "r"}),
         [](ZOzeVuzuroVize& g) {
             // p and r are both checked, and q is not. The expected lists also fix the order of
             // the two equal boxes: p before r upwards, r before p downwards.
             g.AddCheckBox(1, 1, true, false);
             g.AddCheckBox(1, 2, false, false);
             g.AddCheckBox(1, 3, true, false);
         },
         {}},
        {"money with a currency prefix, point thousands and comma decimals", ssFinancial,
         Q({"EUR1.200,50", "EUR999,99", "EUR1.200,05", "EUR50"}),
         Q({"EUR50", "EUR999,99", "EUR1.200,05", "EUR1.200,50"}),
         [](ZOzeVuzuroVize&) {
             // With these separators and the prefix removed, "EUR1.200,50" reads as 1200.50 and
             // "EUR1.200,05" as 1200.05. Both come after 999.99, which a comparison of the texts
             // would place last.
             rtl::FormatSettings fs = DayFirst();
             fs.ThousandSeparator = u'.';
             fs.DecimalSeparator = u',';
             ui::SetAppFormatSettings(fs);
         },
         QStringLiteral("EUR")},
    };
    for (const TStyleCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The financial case changes the application's settings in its SetUp, so they are set
        // again for each case and the order of the cases does not matter.
        ui::SetAppFormatSettings(DayFirst());
        ZOzeVuzuroVize g(nullptr);
        FillColumn(g, c.Texts);
        if (c.SetUp) c.SetUp(g);
        // The handler is set after SetUp and holds the case by reference, which is valid because
        // the list of cases outlives each grid.
        g.OnGetFormat = [&c](ui::TComponent*, int, TSortStyle& style, QString& prefix, QString&) {
            style = c.Style;
            prefix = c.Prefix;
        };
        g.Sort(1, sdAscending);
        EXPECT_EQ(DataColumn(g, 1), c.Ascending);
        // The descending list is the ascending one read backwards, so a case whose texts compare
        // equal would also have to reverse those.
        std::vector<QString> descending(c.Ascending.rbegin(), c.Ascending.rend());
        g.Sort(1, sdDescending);
        EXPECT_EQ(DataColumn(g, 1), descending);
    }
}

// Compares two rows directly, without a sort around it, so the answer for equal or unreadable
// texts can be seen. In a sorted column such a tie would be hidden by the order of the rows.
TEST(Sorting, CompareRowsAnswersOneStepPerStyle) {
    struct TCase {
        std::string Name;
        TSortStyle Style;
        const char *A, *B;
        int Expected;
    };
    // A text that cannot be read counts as 0 here. An empty text against -3 is therefore 0 against
    // -3 and gives 1, while "soon" against 01/01/1900 gives -1, because that date counts as more
    // than 0.
    const std::vector<TCase> cases = {
        {"locale comparison without case sees equal texts", ssAnsiAlphaNoCase, "abc", "ABC", 0},
        {"locale comparison with case does not", ssAnsiAlphaCase, "abc", "ABC", 1},
        {"locale comparison orders letters", ssAnsiAlphaCase, "apple", "banana", -1},
        {"two texts that are no numbers are equal", ssNumeric, "abc", "xyz", 0},
        {"an empty text is 0", ssNumeric, "", "-3", 1},
        {"an unreadable date counts as 0", ssDate, "soon", "01/01/1900", -1},
        {"equal numbers", ssNumeric, "1.50", "1.5", 0},
    };
    ui::TFormatSettingsScope scope;
    ui::SetAppFormatSettings(DayFirst());
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        ZOzeVuzuroVize g(nullptr);
        FillColumn(g, {QString::fromUtf8(c.A), QString::fromUtf8(c.B)});
        g.OnGetFormat = [&c](ui::TComponent*, int, TSortStyle& style, QString&, QString&) {
            style = c.Style;
        };
        const int before = g.Compares;
        // Row 0 is the header, so the texts A and B are in rows 1 and 2.
        const int res = g.CompareRows(1, 1, 2, sdAscending);
        // Reduces the result to its sign, since a comparison may answer with any positive or
        // negative number.
        EXPECT_EQ(res == 0 ? 0 : res > 0 ? 1 : -1, c.Expected);
        // A single call must raise the counter by exactly one; a later test relies on this counter
        // to compare two ways of sorting.
        EXPECT_EQ(g.Compares, before + 1);
    }
}

// No format handler is set here, so the grid itself has to recognise from the texts whether they
// are dates, times or plain text.
TEST(Sorting, AutomaticDatesNeedTheSeparatorInTheDayOrMonthPlace) {
    ui::TFormatSettingsScope scope;
    ui::SetAppFormatSettings(DayFirst());
    struct TCase {
        std::string Name;
        std::vector<QString> Texts, Ascending;
    };
    // The three kinds can be told apart by their results. As plain text "03/06/2014" would come
    // before "12/05/2013", and "10:00" before "9:30"; with the year first, the order as text is
    // also the order in time.
    const std::vector<TCase> cases = {
        {"day-month-year texts sort as dates", Q({"12/05/2013", "03/06/2014", "25/01/2014"}),
         Q({"12/05/2013", "25/01/2014", "03/06/2014"})},
        // Read as day-first dates these would not parse and stay where they are.
        {"a four-digit year first is text", Q({"2014/05/12", "2013/12/01", "2014/01/30"}),
         Q({"2013/12/01", "2014/01/30", "2014/05/12"})},
        {"times sort as times", Q({"10:00", "9:30", "23:00"}), Q({"9:30", "10:00", "23:00"})},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        ZOzeVuzuroVize g(nullptr);
        FillColumn(g, c.Texts);
        g.Sort(1, sdAscending);
        EXPECT_EQ(DataColumn(g, 1), c.Ascending);
    }
}

// The direction turns round the filled texts alone. The two blanks stay at the end that BlankPos
// names, so they do not change ends when the sort is reversed.
TEST(Sorting, BlanksKeepTheirPlaceInBothDirections) {
    struct TCase {
        TSortBlankPosition Pos;
        TSortDirection Dir;
        std::vector<QString> Expected;
    };
    const std::vector<TCase> cases = {
        {blLast, sdAscending, Q({"a", "b", "c", "", ""})},
        {blLast, sdDescending, Q({"c", "b", "a", "", ""})},
        {blFirst, sdAscending, Q({"", "", "a", "b", "c"})},
        {blFirst, sdDescending, Q({"", "", "c", "b", "a"})},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.Pos) + "/" + std::to_string(c.Dir));
        ZOzeVuzuroVize g(nullptr);
        FillColumn(g, Q({"b", "", "c", "a", ""}));
        // Must be on for BlankPos to be tested: it takes blanks out of the ordinary comparison,
        // where they would change ends with the direction.
        g.SortSettings().IgnoreBlanks = true;
        g.SortSettings().BlankPos = c.Pos;
        g.Sort(1, c.Dir);
        EXPECT_EQ(DataColumn(g, 1), c.Expected);
    }
}

TEST(Sorting, UnSortRestoresTheExactOrderAfterTwoSorts) {
    ZOzeVuzuroVize g(nullptr);
    FillColumn(g, Q({"d", "b", "e", "a", "c", "b"}));
    // Gives column 2 the values 2, 4, 1, 3, 0, 2, an order unrelated to column 1, so that the
    // second sort really mixes the rows again.
    for (int r = 1; r <= 6; ++r) g.SetCells(2, r, QString::number((r * 7) % 5));
    g.SetColors(1, 2, 0x112233);
    g.SetRowHeights(3, 40);
    std::vector<QString> texts[3];
    for (int c = 0; c < 3; ++c) texts[c] = DataColumn(g, c);
    // The colour set above gave this cell a properties object. The pointer is kept to check later
    // that the same object comes back, not a copy with equal values.
    TCellProperties* props = g.GetGridObject(1, 2);

    g.Sort(1, sdAscending);
    // A second sort without a return in between: the cross reference has to carry both moves, or
    // the way back would end at the order after the first sort.
    g.Sort(2, sdDescending);
    // Makes sure that the sorts moved rows; otherwise the comparisons after the return would hold
    // without proving anything.
    ASSERT_NE(DataColumn(g, 0), texts[0]);
    g.QUnSort();
    for (int c = 0; c < 3; ++c) EXPECT_EQ(DataColumn(g, c), texts[c]);
    EXPECT_EQ(g.GetGridObject(1, 2), props);
    // The object also stores its own row, which has to follow each move; here it must be back at
    // 2.
    EXPECT_EQ(props->OwnerRow(), 2);
    EXPECT_EQ(g.RowHeights(3), 40);
    // Back in the unsorted order, each entry of the cross reference names its own row, the header
    // included.
    for (int r = 0; r < g.RowCount(); ++r) EXPECT_EQ(g.SortRowXRef().Items(r), r);
}

TEST(Sorting, UnSortAfterRowsWereAddedLeavesTheOrder) {
    ZOzeVuzuroVize g(nullptr);
    FillColumn(g, Q({"c", "a", "b"}));
    g.Sort(1, sdAscending);
    // The new row is row 4, which the cross reference of the sort before does not know. The return
    // then moves nothing, so the rows stay as a, b, c, z.
    g.AddRow();
    g.SetCells(1, 4, QStringLiteral("z"));
    g.QUnSort();
    EXPECT_EQ(DataColumn(g, 1), Q({"a", "b", "c", "z"}));
    // The next sort starts a new cross reference, and the way back leads to that moment.
    g.Sort(1, sdDescending);
    // This leads back to a, b, c, z, the order just before the second sort, and not to c, a, b
    // from the time of filling.
    g.QUnSort();
    EXPECT_EQ(DataColumn(g, 1), Q({"a", "b", "c", "z"}));
}

TEST(Sorting, NormalCellsOnlyKeepsTheRowNumbers) {
    ZOzeVuzuroVize g(nullptr);
    FillColumn(g, Q({"c", "a", "b"}));
    // Column 0 is a fixed column, so with this setting its numbers stay 1, 2, 3 while the normal
    // cells beside them move.
    g.SortSettings().NormalCellsOnly = true;
    g.Sort(1, sdAscending);
    EXPECT_EQ(DataColumn(g, 0), Q({"1", "2", "3"}));
    EXPECT_EQ(DataColumn(g, 1), Q({"a", "b", "c"}));
}

TEST(Sorting, IndexedSortWithoutIndexesRaisesAndMovesNothing) {
    ZOzeVuzuroVize g(nullptr);
    FillColumn(g, Q({"c", "a", "b"}));
    try {
        g.QSortIndexed();
        // Reached when no exception was thrown; the try block is there so that the message can be
        // compared as well as the type.
        FAIL() << "no exception";
    } catch (const VEvuDiraVeduz& e) {
        EXPECT_STREQ(e.what(), "No indexes specified for indexed sort");
    }
    // The check for missing indexes has to come before the first exchange, so the rows are still
    // as they were filled.
    EXPECT_EQ(DataColumn(g, 1), Q({"c", "a", "b"}));
}

TEST(Sorting, IndexedSortUsesEachKeyWithItsDirection) {
    ZOzeVuzuroVize g(nullptr);
    FillColumn(g, Q({"a", "b", "a", "b"}));
    const char* second[] = {"1", "2", "3", "4"};
    for (int r = 1; r <= 4; ++r) g.SetCells(2, r, QString::fromUtf8(second[r - 1]));
    // The second argument is true for ascending. Column 1 goes down and column 2 up inside equal
    // texts, so (a,1), (b,2), (a,3), (b,4) become (b,2), (b,4), (a,1), (a,3).
    g.SortIndexes().AddIndex(1, false);
    g.SortIndexes().AddIndex(2, true);
    g.QSortIndexed();
    EXPECT_EQ(DataColumn(g, 1), Q({"b", "b", "a", "a"}));
    EXPECT_EQ(DataColumn(g, 2), Q({"2", "4", "1", "3"}));
}

TEST(Sorting, MoveRowOnSortKeepsTheCurrentRowOnItsRow) {
    ZOzeVuzuroVize g(nullptr);
    FillColumn(g, Q({"d", "b", "a", "c"}));
    g.Navigation().MoveRowOnSort = true;
    // Row 1 holds "d", the largest of the four texts, which the sort sends to row 4; the current
    // row has to go with it.
    g.SetRow(1);
    g.Sort(1, sdAscending);
    EXPECT_EQ(g.Row(), 4);
    EXPECT_EQ(g.Cells(1, g.Row()), QStringLiteral("d"));
}

TEST(Sorting, WithoutMoveRowOnSortTheRowChangedEventReportsTheRow) {
    ZOzeVuzuroVize g(nullptr);
    FillColumn(g, Q({"d", "b", "a"}));
    g.SetRow(2);
    std::vector<std::pair<int, int>> events;
    // Collects each call, so that both the number of events and their arguments can be checked.
    g.OnRowChanged = [&](ui::TComponent*, int from, int to) { events.emplace_back(from, to); };
    g.Sort(1, sdAscending);
    EXPECT_EQ(g.Row(), 2);
    ASSERT_EQ(events.size(), 1U);
    // The row number does not change, so both arguments are 2. The event still comes, because
    // another record may now stand in the current row.
    EXPECT_EQ(events[0], std::make_pair(2, 2));
}

TEST(Sorting, FixedFootersAndHiddenColumnsStayInPlaceOrMoveWithTheirRows) {
    ZOzeVuzuroVize g(nullptr);
    FillColumn(g, Q({"c", "a", "b", "total"}));
    g.SetFixedFooters(1);
    // Each text in column 2 is "h" plus its neighbour in column 1, so a row torn apart by the sort
    // shows up as a pair that no longer matches.
    for (int r = 1; r <= 4; ++r) g.SetCells(2, r, QStringLiteral("h") + g.Cells(1, r));
    // The column is filled first and hidden afterwards. It is still read under its own number 2
    // below, and its cells must have moved with their rows.
    g.HideColumn(2);
    g.Sort(1, sdAscending);
    EXPECT_EQ(DataColumn(g, 1), Q({"a", "b", "c"}));
    EXPECT_EQ(DataColumn(g, 2), Q({"ha", "hb", "hc"}));
    EXPECT_EQ(g.Cells(1, 4), QStringLiteral("total"));
}

TEST(Sorting, GroupSortOrdersTheRowsInsideEachExpandedNode) {
    ZOzeVuzuroVize g(nullptr);
    FillColumn(g, Q({"g1", "c", "a", "b", "g2", "z", "y"}));
    // The second argument counts the node's own row as well: rows 1 to 4 are "g1" with c, a, b,
    // and rows 5 to 7 are "g2" with z, y.
    g.AddNode(1, 4);
    g.AddNode(5, 3);
    // QSortGroup takes no column argument, so the column has to be set here first.
    g.SortSettings().Column = 1;
    g.QSortGroup();
    EXPECT_EQ(DataColumn(g, 1), Q({"g1", "a", "b", "c", "g2", "y", "z"}));
}

TEST(Sorting, SortsKeepTheirSettingsAndReleaseTheUpdateLock) {
    ZOzeVuzuroVize g(nullptr);
    FillColumn(g, Q({"c", "a", "b"}));
    // Shows first that the counter rises on this grid; without that, the checks for 0 further down
    // would also pass with a counter that never moved.
    g.BeginUpdate();
    ASSERT_EQ(g.UpdateCount(), 1) << "the update lock counts on this grid";
    g.EndUpdate();
    g.ClearTextOnly = true;
    const int before = g.MaxRowCount();
    g.OnGetFormat = [](ui::TComponent*, int, TSortStyle& style, QString&, QString&) { style = ssCustom; };
    // The exception is caught inside the sort, which takes the two rows as equal and goes on. Sort
    // therefore returns normally and the order c, a, b remains.
    g.OnCustomCompare = [](ui::TComponent*, const QString&, const QString&, int&) {
        throw std::runtime_error("x");
    };
    g.Sort(1, sdAscending);
    EXPECT_EQ(DataColumn(g, 1), Q({"c", "a", "b"})) << "a failing comparison leaves rows equal";
    EXPECT_TRUE(g.ClearTextOnly);
    EXPECT_EQ(g.MaxRowCount(), before);
    EXPECT_EQ(g.UpdateCount(), 0);
    EXPECT_EQ(g.RowCount(), 4);
    // The sort copies its pivot row to the row numbered RowCount() + 1, outside the visible rows.
    // Texts left there could turn up again when the grid grows.
    for (int c = 0; c < 3; ++c) EXPECT_TRUE(g.Cells(c, g.RowCount() + 1).isEmpty()) << "scratch row emptied";

    // A failure outside the comparison (the row-changed handler) passes on, with the lock released.
    g.OnGetFormat = nullptr;
    // MoveRowOnSort is off, so the sort ends by raising the row-changed event. That call lies
    // outside the guarded comparison, and its exception reaches the caller.
    g.OnRowChanged = [](ui::TComponent*, int, int) { throw std::runtime_error("handler"); };
    g.SortSettings().NormalCellsOnly = true;
    EXPECT_THROW(g.Sort(1, sdAscending), std::runtime_error);
    EXPECT_EQ(g.UpdateCount(), 0);
    EXPECT_TRUE(g.ClearTextOnly);
    // The fixed column must still read 1, 2, 3, although the sort was left by an exception.
    EXPECT_EQ(DataColumn(g, 0), Q({"1", "2", "3"}));
}

// The quicksort calls itself only for the smaller part of a partition: a comparison that makes
// every partition split off a single row does not nest one call per row.
TEST(Sorting, LopsidedPartitionsDoNotNestCallsPerRow) {
    ZOzeVuzuroVize g(nullptr);
    // With 1000 equal texts, the handler alone decides how the rows are split.
    std::vector<QString> texts(1000, QStringLiteral("x"));
    FillColumn(g, texts);
    // The header makes 1001 rows, so the copy of the pivot stands in row 1002. The handler
    // recognises the pivot by this number.
    const int scratch = g.RowCount() + 1;
    const char* top = nullptr;
    std::ptrdiff_t deepest = 0;
    g.OnGetFormat = [](ui::TComponent*, int, TSortStyle& style, QString&, QString&) { style = ssRaw; };
    // The pivot's copy compares above every row, so each partition drops only its last row.
    g.OnRawCompare = [&](ui::TComponent*, int, int r1, int r2, int& res) {
        // The address of this local variable serves as a measure of the stack. The first call
        // fixes the top, and on a stack that grows downwards a deeper call gives a larger
        // difference.
        const char here = 0;
        if (!top) top = &here;
        deepest = std::max(deepest, top - &here);
        // The copy of the pivot can be either argument, so both cases are answered with opposite
        // signs; two ordinary rows are equal.
        res = r1 == scratch ? 1 : r2 == scratch ? -1 : 0;
    };
    g.Sort(1, sdAscending);
    // One nested call for each of the 1000 rows would leave about 16 bytes a call within this
    // limit, far less than a real stack frame takes.
    EXPECT_LT(deepest, 16 * 1024) << "stack depth in bytes";
}

TEST(Sorting, ColumnTypeGuessesFromTheFirstTwoRows) {
    struct TCase {
        std::vector<QString> Texts;
        bool CheckBoxes;
        TColumnType Expected;
    };
    // Both rows have to agree on a kind: "1" with "2.5" is neither all whole numbers nor all
    // fractions and counts as text. Check boxes take precedence over number texts in the same
    // cells.
    const std::vector<TCase> cases = {
        {Q({"1", "22"}), false, ctNumeric}, {Q({"1.5", "2.25"}), false, ctFloat},
        {Q({"1", "2.5"}), false, ctAlpha},  {Q({"a", "1"}), false, ctAlpha},
        {Q({"1", "2"}), true, ctBoolean},
    };
    for (const TCase& c : cases) {
        ZOzeVuzuroVize g(nullptr);
        FillColumn(g, c.Texts);
        if (c.CheckBoxes)
            for (int r = 1; r <= 2; ++r) g.AddCheckBox(1, r, false, false);
        EXPECT_EQ(g.ColumnType(1), c.Expected);
    }
}

TEST(Sorting, SingleColumnMovesOnlyTheSortColumn) {
    ZOzeVuzuroVize g(nullptr);
    FillColumn(g, Q({"c", "a", "b"}));
    // Just the cells of column 1 change places, so the numbers in column 0 no longer belong to the
    // texts beside them.
    g.SortSettings().SingleColumn = true;
    g.Sort(1, sdAscending);
    EXPECT_EQ(DataColumn(g, 1), Q({"a", "b", "c"}));
    EXPECT_EQ(DataColumn(g, 0), Q({"1", "2", "3"}));
}

TEST(Sorting, SwapsCarryTheRowFlags) {
    ZOzeVuzuroVize g(nullptr);
    FillColumn(g, Q({"c", "a", "b"}));
    // Each row gets a different flag, so a mix-up shows: c is modified, a is disabled and b is
    // selected.
    g.SetRowModified(1, true);
    g.SetRowEnabled(2, false);
    g.MouseActions().SetDisjunctRowSelect(true);
    g.Navigation().MoveRowOnSort = true;
    g.SetRowSelect(3, true);
    g.Sort(1, sdAscending);
    // c went to row 3, a to row 1, b to row 2.
    EXPECT_TRUE(g.GetRowModified(3));
    EXPECT_FALSE(g.GetRowModified(1));
    EXPECT_FALSE(g.GetRowEnabled(1));
    EXPECT_TRUE(g.GetRowEnabled(2));
    EXPECT_TRUE(g.GetRowSelect(2));
    EXPECT_FALSE(g.GetRowSelect(3));
    // The list of selected rows holds row numbers of its own, and its entry has to change from 3
    // to 2 along with the flag.
    EXPECT_EQ(g.SelectedRows().Items(0), 2);
}

// A sort with no handler reads each row's keys once and moves the rows once at the end; a format
// handler that changes nothing makes the same sort compare row by row. Both must give the same
// rows, cross reference, current row, comparisons and exchanges, on texts that mix the automatic
// style's kinds (numbers, dates, times, words, blanks, texts with a leading number), with ties for
// the following columns, cell properties and row heights.
TEST(Sorting, KeysReadOncePerRowSortAsTheRowByRowComparison) {
    ui::TFormatSettingsScope scope;
    ui::SetAppFormatSettings(DayFirst());
    const char* kinds[] = {"12",         "3.5",      "-7",    "12kg", "",         "abc", "Abd",
                           "01/02/2013", "3/1/2013", "10:30", "9:05", "<b>x</b>", "b",   "12/05/2013 10:00",
                           "1e3",        " 4 "};
    std::vector<QString> texts;
    // A fixed seed gives the same 300 texts in each run, so a failure can be repeated. The
    // unsigned arithmetic wraps round on overflow, which is well defined.
    unsigned seed = 7;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7FFF;
    };
    for (int i = 0; i < 300; ++i) texts.push_back(QString::fromUtf8(kinds[next() % 16]));
    struct TCase {
        std::string Name;
        std::function<void(ZOzeVuzuroVize&)> SetUp;
        int Col;
        TSortDirection Dir;
    };
    // Sets the style through the sort settings instead of a format handler, since a handler would
    // push the first grid onto the row-by-row path as well.
    auto style = [](TSortStyle s) {
        return [s](ZOzeVuzuroVize& g) {
            g.SortSettings().AutoFormat = false;
            g.SortSettings().DefaultFormat = s;
        };
    };
    // Column 1 made of number texts (few, so they tie), with a word at row wordRow when it is one.
    auto numbersOnly = [](int wordRow) {
        // A wordRow of -1 matches no row, so the column stays purely numeric. Since 5 and 8 have
        // no common factor, (r * 5) % 8 runs through all eight texts; "12", "0012" and "12.0" are
        // equal as numbers and make ties.
        return [wordRow](ZOzeVuzuroVize& g) {
            const char* numbers[] = {"12", "3.5", "-7", "1e3", " 4 ", "0012", "12.0", "-0.5"};
            for (int r = 1; r < g.RowCount(); ++r)
                g.SetCells(1, r,
                           r == wordRow ? QStringLiteral("abc") : QString::fromUtf8(numbers[(r * 5) % 8]));
        };
    };
    const std::vector<TCase> cases = {
        {"automatic, following columns on ties", {}, 1, sdAscending},
        {"automatic, descending", {}, 2, sdDescending},
        {"automatic, one column", [](ZOzeVuzuroVize& g) { g.SortSettings().Full = false; }, 2, sdAscending},
        {"automatic without case", [](ZOzeVuzuroVize& g) { g.SortSettings().IgnoreCase = true; }, 1,
         sdAscending},
        {"blanks first, descending",
         [](ZOzeVuzuroVize& g) {
             g.SortSettings().IgnoreBlanks = true;
             g.SortSettings().BlankPos = blFirst;
         },
         1, sdDescending},
        {"numeric", style(ssNumeric), 1, sdAscending},
        {"financial, blanks last",
         [&](ZOzeVuzuroVize& g) {
             style(ssFinancial)(g);
             g.SortSettings().IgnoreBlanks = true;
         },
         1, sdAscending},
        {"dates", style(ssDate), 1, sdAscending},
        {"date and time", style(ssDateTime), 1, sdDescending},
        {"times", style(ssTime), 2, sdAscending},
        {"short dates", style(ssShortDateUS), 1, sdAscending},
        {"HTML", style(ssHTML), 1, sdAscending},
        {"natural", style(ssNatural), 1, sdAscending},
        {"alphanumeric without case", style(ssAlphaNumericNoCase), 1, sdAscending},
        {"locale without case", style(ssAnsiAlphaNoCase), 2, sdAscending},
        // Columns of numbers alone keep no texts; a word late in one makes every text readable.
        {"numbers only, following columns on ties", numbersOnly(-1), 1, sdAscending},
        {"numbers only, descending, blanks last",
         [&](ZOzeVuzuroVize& g) {
             numbersOnly(-1)(g);
             g.SortSettings().IgnoreBlanks = true;
         },
         1, sdDescending},
        {"numbers only, alphanumeric",
         [&](ZOzeVuzuroVize& g) {
             numbersOnly(-1)(g);
             style(ssAlphaNumeric)(g);
         },
         1, sdAscending},
        {"numbers, then a word", numbersOnly(250), 1, sdAscending},
        {"numbers, then a word, alphanumeric without case",
         [&](ZOzeVuzuroVize& g) {
             numbersOnly(250)(g);
             style(ssAlphaNumericNoCase)(g);
         },
         1, sdDescending},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Both grids are filled and set up alike, and differ in one thing: the second gets a
        // format handler before it is sorted.
        ZOzeVuzuroVize keyed(nullptr), rowByRow(nullptr);
        for (ZOzeVuzuroVize* g : {&keyed, &rowByRow}) {
            FillColumn(*g, texts);
            // FillColumn leaves three columns; the fourth gives a tie in columns 1 and 2 one more
            // column to be decided by.
            g->SetColCount(4);
            for (int r = 1; r < g->RowCount(); ++r) {
                // Few values, so the sort column's ties go on to the next columns.
                g->SetCells(2, r, texts[static_cast<std::size_t>((r * 7) % 300)].left(2));
                g->SetCells(3, r, texts[static_cast<std::size_t>((r * 13) % 300)]);
            }
            g->SetColors(1, 5, 0x112233);
            g->SetColors(3, 40, 0x445566);
            g->SetRowHeights(9, 40);
            g->SetRow(20);
            g->Navigation().MoveRowOnSort = true;
            // Runs after the filling, because some cases write over the texts of column 1.
            if (c.SetUp) c.SetUp(*g);
        }
        TCellProperties* props[] = {keyed.GetGridObject(1, 5), rowByRow.GetGridObject(1, 5)};
        const std::vector<QString> unsorted = DataColumn(keyed, 0);
        rowByRow.OnGetFormat = [](ui::TComponent*, int, TSortStyle&, QString&, QString&) {};
        keyed.Sort(c.Col, c.Dir);
        rowByRow.Sort(c.Col, c.Dir);
        for (int col = 0; col < 4; ++col) EXPECT_EQ(DataColumn(keyed, col), DataColumn(rowByRow, col)) << col;
        // Two grids that were both left unsorted would agree in everything above, so this makes
        // sure that the sort did something.
        EXPECT_NE(DataColumn(keyed, 0), unsorted) << "the rows moved";
        // Equal counts of comparisons and exchanges show that both ways took the same steps, and
        // did not just arrive at the same rows.
        EXPECT_EQ(keyed.Compares, rowByRow.Compares);
        EXPECT_EQ(keyed.Swaps, rowByRow.Swaps);
        EXPECT_EQ(keyed.Row(), rowByRow.Row());
        EXPECT_EQ(keyed.SortRowXRef().Values(), rowByRow.SortRowXRef().Values());
        for (int r = 0; r < keyed.RowCount(); ++r)
            EXPECT_EQ(keyed.RowHeights(r), rowByRow.RowHeights(r)) << r;
        EXPECT_EQ(props[0]->OwnerRow(), props[1]->OwnerRow());
        // The object taken before the sort must be found again in the row it names as its own, so
        // the move at the end has carried the pointer and the stored row together.
        EXPECT_EQ(keyed.GetGridObject(1, props[0]->OwnerRow()), props[0]);
    }
}

}  // namespace
}  // namespace grid
