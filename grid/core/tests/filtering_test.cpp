// Filtering: how conditions join, which text of a row each one tests, the rows kept out of the
// filter, stacked levels with narrow-down, and the choices of the filter drop-down lists.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "grid/core/string_grid.h"
#include "grid/core/tests/test_grid.h"
#include "grid/support/wide_text.h"
#include "platform/ui/menus.h"

namespace grid {
namespace {

// A grid with one fixed row and the given texts in columns 1 and 2 of its data rows.
struct TFilterGrid {
    // Row 0 is the header, so the grid gets one row more than `col1` has texts, and entry i lands
    // in row i + 1: "apple" at index 0 is row 1.
    TFilterGrid(const QStringList& col1, const QStringList& col2 = {}) : G(nullptr) {
        G.SetColCount(3);
        G.SetRowCount(static_cast<int>(col1.size()) + 1);
        G.SetFixedRows(1);
        G.SetCells(1, 0, QStringLiteral("header"));
        for (int i = 0; i < col1.size(); ++i) {
            G.SetCells(1, i + 1, col1[i]);
            // `col2` may be shorter than `col1`, or empty. The remaining cells of column 2 are
            // then never written.
            if (i < col2.size()) G.SetCells(2, i + 1, col2[i]);
        }
    }
    // The column-1 texts of the shown data rows.
    QStringList Shown() {
        // Filtered-out rows leave RowCount, so walking from FixedRows to RowCount collects just
        // what is shown, in grid order. The texts are the stored ones, which is why the wide-cell
        // case expects the encoded form.
        QStringList result;
        for (int r = G.FixedRows(); r < G.RowCount(); ++r) result.append(G.Cells(1, r));
        return result;
    }
    // Returns the entry held by the grid's filter, so a caller can still set Operation, Method or
    // Data on it. Operation is left as the collection gave it: foNONE for the first entry, foAND
    // for the next.
    TFilterData& Add(int col, const QString& condition) {
        TFilterData& f = G.Filter().Add();
        f.Column = col;
        f.Condition = condition;
        return f;
    }
    ZOzeVuzuroVize G;
};

// The expected lists rest on the pairs apple/x, banana/y, cherry/x and date/y. "*a*" passes apple,
// banana and date, "b*" passes banana, and "x" in column 2 passes apple and cherry.
const QStringList kFruit = {QStringLiteral("apple"), QStringLiteral("banana"), QStringLiteral("cherry"),
                            QStringLiteral("date")};
const QStringList kTags = {QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("x"),
                           QStringLiteral("y")};

TEST(Filtering, ConditionsAndTheTextsTheyTest) {
    // Setup runs on a new grid before the filter is switched on. Expected holds the stored
    // column-1 texts that must remain.
    struct TCase {
        std::string Name;
        QStringList Col1, Col2;
        std::function<void(TFilterGrid&)> Setup;
        QStringList Expected;
    };
    // Some cases turn on one detail. With the prefix gone, "$12" is compared as 12 and passes
    // ">10", while "$8" fails as 8. For the suffix, "5 kg" shrinks to "5" and no longer matches
    // "*kg", but in "1 kg 2 kg" the first " kg" is not at the end, so the text stays whole and
    // matches. In the fcRow case "q" stays because its column 2 holds "zaBz".
    const std::vector<TCase> cases = {
        {"two added conditions must both hold",
         kFruit,
         kTags,
         [](TFilterGrid& t) {
             // Apple is the only fruit with an "a" and the tag "x": banana and date fail the
             // second condition, cherry fails the first.
             t.Add(1, QStringLiteral("*a*"));
             t.Add(2, QStringLiteral("x"));
             EXPECT_EQ(t.G.Filter().Items(0).Operation, foNONE);
             EXPECT_EQ(t.G.Filter().Items(1).Operation, foAND);
         },
         {QStringLiteral("apple")}},
        {"foOR lets either suffice",
         kFruit,
         kTags,
         [](TFilterGrid& t) {
             // Banana passes the first condition, apple and cherry the second. Date passes neither
             // and is the only row hidden.
             t.Add(1, QStringLiteral("b*"));
             t.Add(2, QStringLiteral("x")).Operation = foOR;
         },
         {QStringLiteral("apple"), QStringLiteral("banana"), QStringLiteral("cherry")}},
        {"foXOR keeps the rows passing exactly one",
         kFruit,
         kTags,
         [](TFilterGrid& t) {
             // Apple passes both conditions and so drops out. Banana and date pass only the first,
             // cherry only the second.
             t.Add(1, QStringLiteral("*a*"));
             t.Add(2, QStringLiteral("x")).Operation = foXOR;
         },
         {QStringLiteral("banana"), QStringLiteral("cherry"), QStringLiteral("date")}},
        {"a failing foSHORT stops the walk before a later foOR",
         kFruit,
         kTags,
         [](TFilterGrid& t) {
             // The conditions are those of the foOR case, but apple and cherry fail "b*" and the
             // walk ends there, so their "x" can't bring them back. Banana passes and goes on to
             // the foOR, which leaves it accepted.
             t.Add(1, QStringLiteral("b*")).Operation = foSHORT;
             t.Add(2, QStringLiteral("x")).Operation = foOR;
         },
         {QStringLiteral("banana")}},
        {"a disabled condition between two changes nothing",
         kFruit,
         kTags,
         [](TFilterGrid& t) {
             t.Add(1, QStringLiteral("*a*"));
             // No fruit matches "zzz", so the result would be empty if this entry still took part
             // in the join.
             t.Add(1, QStringLiteral("zzz")).Enabled = false;
             t.Add(2, QStringLiteral("x"));
         },
         {QStringLiteral("apple")}},
        {"the two-quote literal keeps the empty and blank cells",
         {QStringLiteral("a"), QStringLiteral("   "), QString(), QStringLiteral("\"\"")},
         {},
         [](TFilterGrid& t) { t.Add(1, QStringLiteral("\"\"")).Method = fmLiteral; },
         {QStringLiteral("   "), QString()}},
        {"another literal compares with case whatever CaseSensitive says",
         {QStringLiteral("B"), QStringLiteral("b"), QStringLiteral("b*")},
         {},
         [](TFilterGrid& t) {
             // Read as a pattern, "b*" would match "b" too. As a literal it must equal the whole
             // text, so only the cell "b*" stays.
             TFilterData& f = t.Add(1, QStringLiteral("b*"));
             f.Method = fmLiteral;
             f.CaseSensitive = false;
         },
         {QStringLiteral("b*")}},
        {"fcRow finds the condition in any cell in any case",
         {QStringLiteral("xAByz"), QStringLiteral("none"), QStringLiteral("q")},
         {QStringLiteral(""), QStringLiteral(""), QStringLiteral("zaBz")},
         [](TFilterGrid& t) { t.Add(-1, QStringLiteral("ab")).Data = fcRow; },
         {QStringLiteral("xAByz"), QStringLiteral("q")}},
        {"a prefix is stripped before a comparison",
         {QStringLiteral("$12"), QStringLiteral("$8"), QStringLiteral("15")},
         {},
         [](TFilterGrid& t) { t.Add(1, QStringLiteral(">10")).Prefix = QStringLiteral("$"); },
         {QStringLiteral("$12"), QStringLiteral("15")}},
        {"a suffix is stripped only where its first occurrence ends the text",
         {QStringLiteral("5 kg"), QStringLiteral("1 kg 2 kg"), QStringLiteral("3 lb")},
         {},
         [](TFilterGrid& t) { t.Add(1, QStringLiteral("*kg")).Suffix = QStringLiteral(" kg"); },
         {QStringLiteral("1 kg 2 kg")}},
        {"wide cells are matched on their decoded text",
         {EncodeWideCellText(QStringLiteral("\u03A9mega")), QStringLiteral("omega")},
         {},
         [](TFilterGrid& t) { t.Add(1, QStringLiteral("\u03A9*")); },
         {EncodeWideCellText(QStringLiteral("\u03A9mega"))}},
        {"accents are folded out of text and condition",
         {QStringLiteral("caf\u00E9"), QStringLiteral("cafe"), QStringLiteral("tea")},
         {},
         [](TFilterGrid& t) { t.Add(1, QStringLiteral("caf\u00E9")).RemoveAccented = true; },
         {QStringLiteral("caf\u00E9"), QStringLiteral("cafe")}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // A new grid for each case keeps conditions, hidden rows and filter levels from reaching
        // the next one.
        TFilterGrid t(c.Col1, c.Col2);
        c.Setup(t);
        t.G.SetFilterActive(true);
        EXPECT_EQ(t.Shown(), c.Expected);
        // One activation makes one level, however many conditions it applies.
        EXPECT_EQ(t.G.FilterLevel(), 1);
    }
}

TEST(Filtering, CustomFilterSeesTheResultOfAStoppedWalk) {
    TFilterGrid t(kFruit, kTags);
    t.Add(1, QStringLiteral("b*")).Operation = foSHORT;
    t.Add(2, QStringLiteral("x")).Operation = foOR;
    // Records the row and the verdict that the handler receives, before any change by the handler.
    std::vector<std::pair<int, bool>> seen;
    t.G.OnCustomFilter = [&](ui::TComponent*, int row, bool& accept) { seen.push_back({row, accept}); };
    EXPECT_FALSE(t.G.MatchFilter(1));  // apple: stopped at the first condition
    // Banana passes "b*", so its walk is not cut short. The handler is called for it as well,
    // which makes two records.
    EXPECT_TRUE(t.G.MatchFilter(2));
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], std::make_pair(1, false));
    // The handler has the last word: apple arrives as rejected and leaves as accepted.
    t.G.OnCustomFilter = [](ui::TComponent*, int row, bool& accept) { accept = row == 1; };
    EXPECT_TRUE(t.G.MatchFilter(1));
}

TEST(Filtering, NodeAndSummaryRowsStayWithNormalCellsOnly) {
    TFilterGrid t(
        {QStringLiteral("group"), QStringLiteral("a1"), QStringLiteral("b1"), QStringLiteral("total")});
    // Neither "group" nor "total" matches "a*". They can stay only because a node row and a
    // summary row are exempt from the test.
    t.G.AddNode(1, 3);
    t.G.MarkSummaryRow(4);
    t.Add(1, QStringLiteral("a*"));
    std::vector<int> progress;
    // The handler must be in place before the filter is switched on, since the reports come while
    // the rows are being tested.
    t.G.OnFilterProgress = [&](ui::TComponent*, int p) { progress.push_back(p); };
    t.G.SetFilterActive(true);
    EXPECT_EQ(t.Shown(),
              (QStringList{QStringLiteral("group"), QStringLiteral("a1"), QStringLiteral("total")}));
    // Two counted rows of four: 25 %, 50 %, then the final report again.
    EXPECT_EQ(progress, (std::vector<int>{25, 50, 50}));

    // Switching off brings all four rows back, so the next activation tests the full grid under
    // the changed setting.
    t.G.SetFilterActive(false);
    t.G.FilterNormalCellsOnly = false;
    t.G.SetFilterActive(true);
    // With the exemption gone, the node and summary rows are tested like the others and fail "a*".
    EXPECT_EQ(t.Shown(), (QStringList{QStringLiteral("a1")}));
}

TEST(Filtering, SwitchingOffPopsTheLevelItShowedAgain) {
    TFilterGrid t(kFruit, kTags);
    t.Add(1, QStringLiteral("*a*"));
    t.Add(2, QStringLiteral("x"));
    // Repeating the cycle would expose a level left behind by switching off: FilterLevel would
    // then climb from round to round instead of returning to 1 and 0.
    for (int i = 0; i < 3; ++i) {
        t.G.SetFilterActive(true);
        EXPECT_EQ(t.Shown(), (QStringList{QStringLiteral("apple")}));
        EXPECT_EQ(t.G.FilterLevel(), 1);
        t.G.SetFilterActive(false);
        EXPECT_EQ(t.Shown(), kFruit);
        EXPECT_EQ(t.G.FilterLevel(), 0);
    }
    // No level is left over for RemoveAllFilters to pop: it clears the conditions instead of
    // deleting them one per phantom level.
    EXPECT_EQ(t.G.Filter().Count(), 2);
    // With no level to pop, the call reports false and must leave both conditions alone.
    EXPECT_FALSE(t.G.RemoveLastFilter());
    EXPECT_EQ(t.G.Filter().Count(), 2);
    t.G.RemoveAllFilters();
    EXPECT_EQ(t.G.Filter().Count(), 0);
    EXPECT_EQ(t.Shown(), kFruit);
}

TEST(Filtering, SwitchingOffRestoresTheFixedRowsOfTheFilter) {
    TFilterGrid t(kFruit);
    // No fruit matches this condition, so each data row is hidden and only the header remains.
    t.Add(1, QStringLiteral("none"));
    t.G.SetFixedRowAlways(true);
    t.G.SetFilterActive(true);
    EXPECT_EQ(t.G.RowCount(), 1);
    EXPECT_EQ(t.G.FixedRows(), 1);
    t.G.SetFilterActive(false);
    // Shown starts at FixedRows, so a wrong count here would also add the header to the list or
    // skip a fruit.
    EXPECT_EQ(t.G.FixedRows(), 1);
    EXPECT_EQ(t.Shown(), kFruit);
}

TEST(Filtering, NarrowDownStacksAndPopsLevels) {
    const QStringList words = {QStringLiteral("abc"), QStringLiteral("xab"), QStringLiteral("acd"),
                               QStringLiteral("zzz"), QStringLiteral("yx")};
    // The steps run in order on one grid, so each expected list and level depends on the steps
    // before it.
    struct TStep {
        QString Text;
        QStringList Shown;
        int Level;
    };
    // Going from "a" to "ab" adds a level, and going back to "a" pops it. "x" is also one
    // character shorter than "ab", but it is not the start of it: popping would show the three
    // rows of "a", so the levels are dropped and a new first one is built. The empty text removes
    // them all.
    const std::vector<TStep> steps = {
        {QStringLiteral("a"), {QStringLiteral("abc"), QStringLiteral("xab"), QStringLiteral("acd")}, 1},
        {QStringLiteral("ab"), {QStringLiteral("abc"), QStringLiteral("xab")}, 2},
        {QStringLiteral("a"), {QStringLiteral("abc"), QStringLiteral("xab"), QStringLiteral("acd")}, 1},
        {QStringLiteral("ab"), {QStringLiteral("abc"), QStringLiteral("xab")}, 2},
        // Anything but one character more or less starts over from the full grid.
        {QStringLiteral("x"), {QStringLiteral("xab"), QStringLiteral("yx")}, 1},
        {QString(), words, 0},
    };
    // Column 1 is the only data column with texts, so -1, which names no single column, must give
    // the same rows as 1.
    for (const int col : {-1, 1}) {
        SCOPED_TRACE(col);
        TFilterGrid t(words);
        for (const TStep& s : steps) {
            SCOPED_TRACE(s.Text.toStdString());
            t.G.NarrowDown(s.Text, col);
            EXPECT_EQ(t.Shown(), s.Shown);
            EXPECT_EQ(t.G.FilterLevel(), s.Level);
            EXPECT_EQ(t.G.IsNarrowDown(), !s.Text.isEmpty());
        }
    }
}

TEST(Filtering, NarrowDownInAColumnIgnoresCaseAndLeavesOtherHiddenRows) {
    TFilterGrid t({QStringLiteral("New York"), QStringLiteral("newark"), QStringLiteral("Boston")});
    // Boston is hidden by hand first, so that clearing the narrow-down can be seen to leave it
    // hidden.
    t.G.HideRow(3);
    t.G.NarrowDown(QStringLiteral("NEW"), 1);
    EXPECT_EQ(t.Shown(), (QStringList{QStringLiteral("New York"), QStringLiteral("newark")}));
    t.G.NarrowDown(QString(), 1);
    // The row hidden by HideRow is still held, not dropped with the filter levels.
    EXPECT_TRUE(t.G.IsHiddenRow(3));
    t.G.UnHideRow(3);
    EXPECT_EQ(t.Shown().size(), 3);
}

TEST(Filtering, FilterCollectionOperations) {
    ZOzeVuzuroVize g(nullptr);
    TFilter& f = g.Filter();
    // An entry made by Insert starts with foSHORT, unlike one made by Add, which starts with
    // foNONE or foAND.
    EXPECT_EQ(f.Insert(0).Operation, foSHORT);
    f.Clear();
    // GetColFilter creates the entry when the column has none. Asking again returns the same
    // object, as the address check below shows, and adds no second entry.
    TFilterData& a = f.GetColFilter(3);
    EXPECT_EQ(a.Column, 3);
    EXPECT_EQ(&f.GetColFilter(3), &a);
    f.GetColFilter(4).FilterType = ftEqual;
    // An entry is enough for HasFilter: column 4 has been given a type but no condition text.
    EXPECT_TRUE(f.HasFilter(4));
    EXPECT_TRUE(f.HasOtherFilter(4));
    EXPECT_EQ(f.HasFilterType(4), ftEqual);
    // A column without an entry reports ftContains. The later Count of 1 shows that asking did not
    // create one.
    EXPECT_EQ(f.HasFilterType(9), ftContains);
    f.RemoveColumnFilter(3);
    EXPECT_FALSE(f.HasFilter(3));
    EXPECT_EQ(f.Count(), 1);

    struct TBuild {
        TFilterType Type;
        QString Value, Condition;
    };
    // A value with a space is put in quotes inside the wildcards, while "a" is used bare. ftClear
    // builds nothing and leaves the condition as it was.
    const std::vector<TBuild> builds = {
        {ftStartsWith, QStringLiteral("a"), QStringLiteral("a*")},
        {ftEndsWith, QStringLiteral("a"), QStringLiteral("*a")},
        {ftContains, QStringLiteral("new york"), QStringLiteral("*\"new york\"*")},
        {ftNotContains, QStringLiteral("a"), QStringLiteral("!*a*")},
        {ftEqual, QStringLiteral("a"), QStringLiteral("a")},
        {ftNotEqual, QStringLiteral("a"), QStringLiteral("!a")},
        {ftLargerThan, QStringLiteral("5"), QStringLiteral(">5")},
        {ftSmallerThan, QStringLiteral("5"), QStringLiteral("<5")},
        {ftClear, QStringLiteral("5"), QStringLiteral("kept")},
    };
    for (const TBuild& b : builds) {
        TFilterData d;
        // A known starting text makes the ftClear row meaningful: "kept" must survive there and be
        // replaced for the other types.
        d.Condition = QStringLiteral("kept");
        d.FilterType = b.Type;
        d.BuildCondition(b.Value);
        EXPECT_EQ(d.Condition, b.Condition) << int(b.Type);
    }
    TFilterData copy;
    TFilterData src;
    // FriendlyName and Enabled are set away from their defaults, so the checks below can tell that
    // Assign passes over them while it copies Condition.
    src.FriendlyName = QStringLiteral("name");
    src.Enabled = false;
    src.Condition = QStringLiteral("c");
    copy.Assign(&src);
    EXPECT_EQ(copy.Condition, QStringLiteral("c"));
    EXPECT_TRUE(copy.FriendlyName.isEmpty());
    EXPECT_TRUE(copy.Enabled);
    // A source of an unrelated class raises an error instead of being ignored.
    EXPECT_THROW(copy.Assign(&g.FilterDropDown()), rtl::EConvertError);
}

TEST(Filtering, TheTextEachDataKindTests) {
    TFilterGrid t({QStringLiteral("<b>ab</b>"), QStringLiteral("ab"), QStringLiteral("cd")});
    t.G.SetFixedRowAlways(true);  // the header stays when every data row is hidden
    // Only the display text gets the "Z"; the stored cell stays "ab". This separates the data
    // kinds that test the displayed text from those that test the stored one.
    t.G.OnGetDisplText = [](ui::TComponent*, int col, int, QString& v) {
        if (col == 1) v += QStringLiteral("Z");
    };
    struct TCase {
        TFilterCells Data;
        QString Condition;
        QStringList Expected;
    };
    // fcVirtual sees "abZ", so "*Z" keeps all rows; fcNormal sees "ab", so "*Z" keeps none.
    // fcStripHTML works on the displayed text without its tags: "<b>ab</b>Z" becomes "abZ" and
    // matches along with the plain cell.
    const std::vector<TCase> cases = {
        {fcVirtual,
         QStringLiteral("*Z"),
         {QStringLiteral("<b>ab</b>"), QStringLiteral("ab"), QStringLiteral("cd")}},
        {fcNormal, QStringLiteral("*Z"), {}},
        {fcNormal, QStringLiteral("ab"), {QStringLiteral("ab")}},
        {fcStripHTML, QStringLiteral("abZ"), {QStringLiteral("<b>ab</b>"), QStringLiteral("ab")}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(int(c.Data));
        // Without this, the new condition would join those of the earlier cases.
        t.G.Filter().Clear();
        t.Add(1, c.Condition).Data = c.Data;
        t.G.SetFilterActive(true);
        EXPECT_EQ(t.Shown(), c.Expected);
        // Leaves the full grid and no level for the next case.
        t.G.SetFilterActive(false);
    }
}

TEST(Filtering, ColumnFilterEntries) {
    TFilterGrid t(
        {QStringLiteral("b"), QStringLiteral("a"), QString(), QStringLiteral("a"), QStringLiteral("x y")});
    t.G.FilterDropDownAuto = true;
    ASSERT_TRUE(t.G.GetColumnFilter(1, false));
    // The list is sorted, with "a" offered once although two cells hold it. An entry may carry its
    // condition after "=": the empty cell becomes the two-quote condition, and "x y" gets a quoted
    // one because of its space.
    EXPECT_EQ(t.G.FilterList(),
              (QStringList{QStringLiteral("(All)"), QStringLiteral("=\"\""), QStringLiteral("a"),
                           QStringLiteral("b"), QStringLiteral("x y=\"x y\"")}));
    // The rows a filter of the column hides still offer their values.
    t.Add(1, QStringLiteral("a"));
    t.G.SetFilterActive(true);
    ASSERT_EQ(t.Shown().size(), 2);
    t.G.GetColumnFilter(1, false);
    EXPECT_TRUE(t.G.FilterList().contains(QStringLiteral("b")));
    // Now only values from the rows still shown are offered, so "b" disappears from the list.
    t.G.FilterIncremental = true;
    t.G.GetColumnFilter(1, false);
    EXPECT_EQ(t.G.FilterList(), (QStringList{QStringLiteral("(All)"), QStringLiteral("a")}));
    t.G.FilterIncremental = false;
    t.G.SetFilterActive(false);

    // A check-box column offers the checked and unchecked texts.
    t.G.AddCheckBoxColumn(2);
    // Both texts must be set before GetColumnFilter, which builds the list from them.
    t.G.FilterDropDown().TextChecked = QStringLiteral("On");
    t.G.FilterDropDown().TextUnChecked = QStringLiteral("Off");
    t.G.GetColumnFilter(2, false);
    EXPECT_EQ(t.G.FilterList(),
              (QStringList{QStringLiteral("(All)"), QStringLiteral("Off"), QStringLiteral("On")}));
}

TEST(Filtering, AssignCopiesTheFilterSettings) {
    ZOzeVuzuroVize a(nullptr), b(nullptr);
    TFilterData& f = a.Filter().Add();
    f.Column = 2;
    f.Condition = QStringLiteral("x*");
    a.FilterDropDown().Width = 321;
    // Sorted is set away from its default, so that its not being copied shows in the target.
    a.FilterDropDown().Sorted = false;
    a.FilterEdit().SetRow(3);
    a.Grouping().MergeHeader = true;
    a.Grouping().Summary = true;
    b.Assign(&a);
    ASSERT_EQ(b.Filter().Count(), 1);
    EXPECT_EQ(b.Filter().Items(0).Condition, QStringLiteral("x*"));
    EXPECT_EQ(b.Filter().Items(0).Column, 2);
    EXPECT_EQ(b.FilterDropDown().Width, 321);
    EXPECT_TRUE(b.FilterDropDown().Sorted);  // not copied
    EXPECT_EQ(b.FilterEdit().Row(), 3);
    EXPECT_TRUE(b.Grouping().MergeHeader);
    // Of the two grouping settings turned on in the source, MergeHeader is copied and Summary is
    // not.
    EXPECT_FALSE(b.Grouping().Summary);
}

// ---- the drop-down lists ------------------------------------------------------------------------

TEST(FilterDropDown, PlainListChoices) {
    TFilterGrid t({QStringLiteral("50"), QStringLiteral("150"), QStringLiteral("a&b"), QStringLiteral("a")},
                  {QStringLiteral("k"), QStringLiteral("k"), QStringLiteral("k"), QStringLiteral("m")});
    // The text before the first "=" is the caption and the rest the condition: "Big=>100" gives
    // "Big" and ">100". An entry without "=" serves as both.
    t.G.OnGetColumnFilter = [](ui::TComponent*, int, QStringList& list) {
        list = QStringList{QStringLiteral("(All)"), QStringLiteral("Big=>100"), QStringLiteral("a&b")};
    };
    // The list and the column must both be set before the selection, which uses them. The column
    // is reset to -1 afterwards, so it has to be set again for each choice.
    const auto choose = [&](int item) {
        t.G.GetColumnFilter(1, false);
        t.G.SetFilterCol(1);
        t.G.FilterListSelect(item);
        EXPECT_EQ(t.G.FilterCol(), -1);
    };
    choose(1);
    TFilterData& big = t.G.Filter().GetColFilter(1);
    EXPECT_EQ(big.FriendlyName, QStringLiteral("Big"));
    EXPECT_EQ(big.Condition, QStringLiteral(">100"));
    // Texts that are no numbers compare ordinally with "100".
    EXPECT_EQ(t.Shown(), (QStringList{QStringLiteral("150"), QStringLiteral("a&b"), QStringLiteral("a")}));

    choose(2);
    // The quotes make "&" part of the text to match. The choice replaces ">100" in the column's
    // entry instead of adding a second condition.
    EXPECT_EQ(t.G.Filter().GetColFilter(1).Condition, QStringLiteral("\"a&b\""));
    EXPECT_EQ(t.Shown(), (QStringList{QStringLiteral("a&b")}));

    // Another column's condition stays when this column's is cleared.
    t.G.Filter().GetColFilter(2).Condition = QStringLiteral("k");
    choose(0);
    EXPECT_FALSE(t.G.Filter().HasFilter(1));
    EXPECT_EQ(t.Shown(), (QStringList{QStringLiteral("50"), QStringLiteral("150"), QStringLiteral("a&b")}));
}

TEST(FilterDropDown, CheckListJoinsCheckedValuesAndTheCheckAllEntry) {
    TFilterGrid t({QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z"), QStringLiteral("x")});
    t.G.FilterDropDownAuto = true;
    t.G.FilterDropDownCheck = true;
    t.G.FilterDropDownCheckUnCheckAll = QStringLiteral("All");
    ASSERT_TRUE(t.G.GetColumnFilter(1, false));
    ASSERT_EQ(t.G.FilterList(), (QStringList{QStringLiteral("All"), QStringLiteral("x"), QStringLiteral("y"),
                                             QStringLiteral("z")}));
    TDropCheckList& list = t.G.DropCheckList();
    // The check list is filled by hand from the same list, so the item numbers agree: 0 is "All",
    // 1 to 3 are x, y and z.
    list.Items().Assign(t.G.FilterList());
    t.G.SetFilterCol(1);
    // The state is set first because the selection builds the condition from the checked items.
    // Unlike the plain list, one SetFilterCol serves several clicks.
    const auto click = [&](int item, bool state) {
        list.SetChecked(item, state);
        t.G.FilterCheckListSelect(item);
    };
    click(1, true);
    click(2, true);
    EXPECT_EQ(t.G.Filter().GetColFilter(1).Condition, QStringLiteral("x|y"));
    EXPECT_EQ(t.G.Filter().GetColFilter(1).FriendlyName, QStringLiteral("x|y"));
    EXPECT_EQ(t.Shown(), (QStringList{QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("x")}));

    // Checking entry 0 checks the whole list, and all four rows return.
    click(0, true);
    for (int i = 0; i < list.Count(); ++i) EXPECT_TRUE(list.Checked(i)) << i;
    EXPECT_EQ(t.Shown().size(), 4);

    // Unchecking one value also unchecks "All", since the list is no longer complete. The
    // condition is rebuilt from what is left, x and y.
    click(3, false);
    EXPECT_FALSE(list.Checked(0));
    EXPECT_EQ(t.G.Filter().GetColFilter(1).Condition, QStringLiteral("x|y"));
    EXPECT_EQ(t.Shown(), (QStringList{QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("x")}));
}

TEST(FilterDropDown, SettingsAndTheFilterEditRow) {
    TFilterGrid t(kFruit);
    t.G.SetFilterDropDownRow(1);  // not below FixedRows: ignored
    EXPECT_EQ(t.G.FilterDropDownRow(), 0);
    EXPECT_FALSE(t.G.HasFilterEdit(1, 0));

    // Both the condition and the header text are there to be wiped: enabling the filter edit
    // clears the conditions and empties the cells of its row.
    t.Add(2, QStringLiteral("k"));
    t.G.SetCells(1, 0, QStringLiteral("typed"));
    t.G.FilterEdit().SetEnabled(true);
    EXPECT_EQ(t.G.Filter().Count(), 0);
    EXPECT_TRUE(t.G.Cells(1, 0).isEmpty());
    EXPECT_TRUE(t.G.HasFilterEdit(1, 0));
    EXPECT_FALSE(t.G.HasFilterEdit(1, 1));
    // The event can refuse the filter edit column by column, here for column 1 only.
    t.G.OnHasFilterEdit = [](ui::TComponent*, int col, bool& has) { has = col != 1; };
    EXPECT_FALSE(t.G.HasFilterEdit(1, 0));
    // Removed so that column 1 has its filter edit again for the steps below.
    t.G.OnHasFilterEdit = nullptr;

    std::vector<QString> updates;
    t.G.OnFilterEditUpdate = [&](ui::TComponent*, int, const QString& text, TFilterType) {
        updates.push_back(text);
    };
    // ApplyFilterEdit takes its text from the edit row's cell, so the cell is written before each
    // call.
    t.G.SetCells(1, 0, QStringLiteral("an"));
    t.G.ApplyFilterEdit(1, ftContains);
    EXPECT_EQ(t.Shown(), (QStringList{QStringLiteral("banana")}));
    t.G.SetCells(1, 0, QStringLiteral("a"));
    t.G.ApplyFilterEdit(1, ftEndsWith);
    // Apple and date contain an "a" too, but only banana ends with one.
    EXPECT_EQ(t.Shown(), (QStringList{QStringLiteral("banana")}));
    t.G.ApplyFilterEdit(1, ftClear);
    EXPECT_EQ(t.Shown(), kFruit);
    // Clearing is reported like the other updates, with an empty text.
    EXPECT_EQ(updates, (std::vector<QString>{QStringLiteral("an"), QStringLiteral("a"), QString()}));

    // The menu of filter types carries the type names and applies the column kept in its tag.
    ui::TPopupMenu& menu = t.G.FilterPopup();
    ASSERT_EQ(menu.Items().Count(), 9);
    EXPECT_EQ(menu.Items().Items(2)->Caption, QStringLiteral("Contains"));
    t.G.SetCells(1, 0, QStringLiteral("ch"));
    // The tag must hold the column before the click, because the menu item has no other way to
    // know it.
    menu.Tag = 1;
    menu.Items().Items(0)->Click();
    EXPECT_EQ(t.Shown(), (QStringList{QStringLiteral("cherry")}));
}

TEST(FilterDropDown, GlyphAndFilterEditRowArePainted) {
    TGridOnForm<ZOzeVuzuroVize> f(300, 200);
    ZOzeVuzuroVize& g = *f.G;
    g.SetColCount(3);
    g.SetRowCount(5);
    // Row 0 carries the drop-down glyph and row 1 becomes the filter edit row, so each can be
    // sampled apart from the other.
    g.SetFixedRows(2);
    g.SetDefaultColWidth(60);
    for (int r = 2; r < 5; ++r) g.SetCells(1, r, QStringLiteral("v%1").arg(r));
    g.FilterDropDownAuto = true;  // the columns offer their values
    ui::TBitmap glyph(16, 16);
    glyph.Canvas().Brush.SetColor(0xFF0000);
    glyph.Canvas().FillRect(ui::Rect(0, 0, 16, 16));
    // The corner pixel differs from the fill. If it had the fill's colour, the whole glyph would
    // count as transparent and the sample below would miss it.
    glyph.Canvas().SetPixel(0, 15, 0x000000);  // the transparent colour
    g.FilterDropDown().SetGlyph(glyph);
    g.FilterEdit().SetRow(1);
    g.FilterEdit().SetColor(0x00FFFF);
    g.FilterEdit().SetEnabled(true);
    g.Repaint();
    const ui::TRect header = g.CellRect(1, 0);
    // The glyph sits at the right of the header cell, so a point 10 pixels in from that edge and 6
    // down falls on it.
    EXPECT_EQ(f.At(header.Right - 10, header.Top + 6), ui::TColor{0xFF0000});
    // Column 2 has no text in the edit row, so the sampled point shows the plain background
    // colour.
    const ui::TRect edit = g.CellRect(2, 1);
    EXPECT_EQ(f.At(edit.Left + 20, edit.Top + 8), ui::TColor{0x00FFFF});

    // With no automatic values and no handler to supply a list, the column has nothing to offer
    // and its glyph must vanish.
    g.FilterDropDownAuto = false;
    g.Repaint();
    EXPECT_NE(f.At(header.Right - 10, header.Top + 6), ui::TColor{0xFF0000});
}

}  // namespace
}  // namespace grid
