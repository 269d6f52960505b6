// The string grid's hooks (cell events, cells-changed notices, footer recalculation, settings
// handlers) and the grid unit's start-up and process-wide values.
#include <gtest/gtest.h>

#include <vector>

#include "grid/core/string_grid.h"
#include "platform/ui/class_registry.h"
#include "platform/ui/format_settings.h"
#include "platform/ui/forms.h"
#include "platform/ui/messages.h"
#include "platform/ui/platform_facts.h"

namespace grid {
namespace {

// Records what the string grid reports through its events and overridable methods, and compares
// the recorded values and their order with what each call should produce. Handlers push into local
// vectors, while the subclass below logs footer requests and counts repaints, so the hook tests
// need no shown window. The later tests work on state shared by the whole process: the class
// registry, registered formats and messages, and platform facts. Those that shut the unit down or
// occupy a class name start it up again before they end, because later tests rely on it.
class TFooterGrid : public ZOzeVuzuroVize {
public:
    TFooterGrid() : ZOzeVuzuroVize(nullptr) {}
    std::vector<int> Footers;
    int Invalidations = 0;
    // Only logs the request and does not call the base, so no footer is computed here. A column of
    // -1 is what the grid passes when a change is not tied to one column.
    void CalcFooter(int col) override { Footers.push_back(col); }
    // Counts first, then forwards, so the grid's own repaint handling still runs.
    void Invalidate() override {
        ++Invalidations;
        ZOzeVuzuroVize::Invalidate();
    }
    void DisableChange(bool on) { FDisableChange = on; }
    void SetDesigning(bool on) { SetComponentState(ui::csDesigning, on); }
};

TEST(StringGridHooks, CellChangingAsksForEachChangedPartAndMayBeRefused) {
    struct TCase {
        int Col, Row;
        bool Disabled;
        std::vector<char> Expected;  // r: row, c: column, x: cell
    };
    // Starting from (1, 1), a part is asked about only if it differs: (3, 1) keeps the row, giving
    // c and x, and (1, 1) changes nothing and gives no event. With changes disabled the row and
    // column events still fire, but the cell event does not.
    const TCase cases[] = {
        {3, 4, false, {'r', 'c', 'x'}}, {1, 4, false, {'r', 'x'}},
        {3, 1, false, {'c', 'x'}},      {1, 1, false, {}},
        {3, 4, true, {'r', 'c'}},
    };
    for (const TCase& c : cases) {
        TFooterGrid g;  // current cell (1, 1)
        g.DisableChange(c.Disabled);
        std::vector<char> fired;
        g.OnRowChanging = [&](ui::TComponent*, int oldRow, int newRow, bool&) {
            EXPECT_EQ(oldRow, 1);
            EXPECT_EQ(newRow, c.Row);
            fired.push_back('r');
        };
        g.OnColChanging = [&](ui::TComponent*, int oldCol, int newCol, bool&) {
            EXPECT_EQ(oldCol, 1);
            EXPECT_EQ(newCol, c.Col);
            fired.push_back('c');
        };
        g.OnCellChanging = [&](ui::TComponent*, int oldRow, int oldCol, int newRow, int newCol, bool& allow) {
            EXPECT_EQ(oldRow, 1);
            EXPECT_EQ(oldCol, 1);
            EXPECT_EQ(newRow, c.Row);
            EXPECT_EQ(newCol, c.Col);
            fired.push_back('x');
            // Refusing here shows that the handler's answer travels back through CellChanging to
            // the caller's flag.
            allow = false;
        };
        bool allow = true;
        g.CellChanging(c.Col, c.Row, allow);
        EXPECT_EQ(fired, c.Expected) << c.Col << "," << c.Row;
        // The flag must be false exactly when x is in the expected list. The disabled case has two
        // entries, but its second is c, so nobody refused and the flag stays true. The size test
        // comes before the index, so the empty list is never indexed.
        EXPECT_EQ(allow, !(c.Expected.size() == 3 || (c.Expected.size() == 2 && c.Expected[1] == 'x')));
    }
}

TEST(StringGridHooks, ClickAndScrollCellFireTheirEventsInTheirOrder) {
    TFooterGrid g;
    std::vector<int> clicked, scrolled;
    g.OnClickCell = [&](ui::TComponent* s, int row, int col) {
        EXPECT_EQ(s, &g);
        clicked = {row, col};
    };
    // The click event passes the row before the column, while this one passes the column first.
    // Its last three values also arrive in the reverse of ScrollCell's order: 100, 0, 50 becomes
    // 50, 0, 100.
    g.OnScrollCell = [&](ui::TComponent*, int col, int row, int pos, int min, int max) {
        scrolled = {col, row, pos, min, max};
    };
    g.ClickCell(4, 2);
    g.ScrollCell(2, 3, 100, 0, 50);  // (column, row, maximum, minimum, position)
    EXPECT_EQ(clicked, (std::vector<int>{4, 2}));
    EXPECT_EQ(scrolled, (std::vector<int>{2, 3, 50, 0, 100}));
}

TEST(StringGridHooks, CellChangesRecalculateTheFooters) {
    TFooterGrid g;
    std::vector<ui::TRect> told;
    g.OnCellsChanged = [&](ui::TComponent*, const ui::TRect& r) { told.push_back(r); };
    g.CellsChanged({1, 1, 2, 2});
    // Recalculates the footers as CellsChanged does but fires no cells-changed event, so only one
    // rectangle is recorded.
    g.AllCellsChanged();
    g.RecalcFooter(3, 5);
    EXPECT_EQ(told, (std::vector<ui::TRect>{{1, 1, 2, 2}}));
    EXPECT_EQ(g.Footers, (std::vector<int>{-1, -1, 3}));
}

TEST(StringGridHooks, ClearModifiedRowsEmptiesTheListAndRepaints) {
    TFooterGrid g;
    g.ModifiedRows().Add(3);
    g.ModifiedRows().Add(5);
    // Reset after the set-up, so that only the repaint asked for by ClearModifiedRows is counted.
    g.Invalidations = 0;
    g.ClearModifiedRows();
    EXPECT_EQ(g.ModifiedRows().Count(), 0);
    EXPECT_EQ(g.Invalidations, 1);
}

TEST(StringGridHooks, SettingsChangesReachTheGrid) {
    TFooterGrid g;
    g.Invalidations = 0;
    g.Bands().SetActive(true);  // bands repaint the grid
    EXPECT_EQ(g.Invalidations, 1);
    g.MouseActions().SetHotmailRowSelect(true);  // asks for a repaint
    EXPECT_EQ(g.Invalidations, 2);
    // Outside design mode the three disjunct selections may be on together.
    g.MouseActions().SetDisjunctRowSelect(true);
    g.MouseActions().SetDisjunctColSelect(true);
    EXPECT_TRUE(g.MouseActions().DisjunctRowSelect());
    // In design mode the disjunct selections exclude each other: switching on the cell one turns
    // off the row and column ones set above.
    g.SetDesigning(true);
    g.MouseActions().SetDisjunctCellSelect(true);
    EXPECT_FALSE(g.MouseActions().DisjunctRowSelect());
    EXPECT_FALSE(g.MouseActions().DisjunctColSelect());
    g.SetDesigning(false);
}

TEST(StringGridHooks, SortSettingsSortThroughTheGridAndReadItsFixedRows) {
    // Counts the sort calls instead of sorting. Five columns give indexes 0 to 4, so the column 4
    // used below exists.
    struct TSortGrid : ZOzeVuzuroVize {
        TSortGrid() : ZOzeVuzuroVize(nullptr) { SetColCount(5); }
        int Sorts = 0, IndexedSorts = 0;
        void QSort() override { ++Sorts; }
        void QSortIndexed() override { ++IndexedSorts; }
    } g;
    g.SortSettings().LoadFromString("d4");
    EXPECT_EQ(g.Sorts, 1);
    EXPECT_EQ(g.SortSettings().Column, 4);
    // The leading i selects the indexed sort. The remaining entries become the sort indexes and
    // are saved back in the same order, without the i.
    g.SortSettings().LoadFromString("i;u2;d3");
    EXPECT_EQ(g.IndexedSorts, 1);
    EXPECT_EQ(g.SortIndexes().SaveToString(), "u2;d3");
    EXPECT_THROW(g.SortSettings().SetRow(1), rtl::Exception);  // one fixed row
}

TEST(StringGridHooks, TheColumnSizeStretchSwitchStretchesAGridWithAParent) {
    ui::TWinControl parent(nullptr);
    ZOzeVuzuroVize g(nullptr);
    // Without border and scroll bars the client area is the full 300 pixels, which the width
    // expected below depends on.
    g.SetBorderStyle(bsNone);
    g.SetScrollBars(ui::ssNone);
    g.SetColCount(3);
    g.SetBounds(0, 0, 300, 100);
    g.ColumnSize().SetStretch(true);  // no parent yet: nothing
    EXPECT_EQ(g.ColWidths(2), 64);
    g.SetParent(&parent);
    // Switched off first so that switching it on is a real change, now that a parent exists. The
    // last column then gets 300 - 2 * 64 = 172.
    g.ColumnSize().SetStretch(false);
    g.ColumnSize().SetStretch(true);
    EXPECT_EQ(g.ColWidths(2), 300 - 2 * 64);
    g.SetParent(nullptr);
}

TEST(StringGridHooks, TheDisjunctCellKeySeparatesEveryCell) {
    // The arguments are column, then row. 70000 does not fit in 16 bits, so neither half of the
    // key may be cut to that size.
    const std::int64_t a = ZOzeVuzuroVize::CellSelectionKey(70000, 3);
    const std::int64_t b = ZOzeVuzuroVize::CellSelectionKey(3, 70000);
    EXPECT_NE(a, b);
    // The row weighs more than the column, so keys sort row by row: even column 100000 of row 1
    // comes before column 0 of row 2.
    EXPECT_LT(ZOzeVuzuroVize::CellSelectionKey(100000, 1), ZOzeVuzuroVize::CellSelectionKey(0, 2));
    EXPECT_EQ(ZOzeVuzuroVize::CellSelectionKeyCol(b), 3);
    EXPECT_EQ(ZOzeVuzuroVize::CellSelectionKeyRow(b), 70000);
}

TEST(StringGridHooks, TheParentFormAndTheEditMask) {
    ui::TForm form(nullptr);
    ui::TWinControl panel(nullptr);
    panel.SetParent(&form);
    TFooterGrid g;
    // The search climbs the parents: none gives null, the panel leads to its form, and a form is
    // its own answer.
    EXPECT_EQ(ZOzeVuzuroVize::FindParentForm(&g), nullptr);
    g.SetParent(&panel);
    EXPECT_EQ(ZOzeVuzuroVize::FindParentForm(&g), &form);
    EXPECT_EQ(ZOzeVuzuroVize::FindParentForm(&form), &form);
    g.SetParent(nullptr);
    panel.SetParent(nullptr);

    g.EditMask = "999";
    EXPECT_EQ(g.GetEditMask(1, 1), "999");
    // The handler sets a mask for column 2 only. For column 1 it leaves the value alone, and the
    // EditMask property's mask comes back.
    g.OnGetEditMask = [](ui::TComponent*, int col, int, QString& value) {
        if (col == 2) value = "!aaa";
    };
    EXPECT_EQ(g.GetEditMask(1, 1), "999");
    EXPECT_EQ(g.GetEditMask(2, 1), "!aaa");
}

// ---- the grid unit ---------------------------------------------------------------------------------

TEST(GridUnit, StartUpRegistersTheNamesAndASecondStartUpChangesNothing) {
    GridUnitStartup();
    ASSERT_TRUE(GridUnitStarted());
    const int hook = GridHookHandle();
    const std::uint16_t format = CF_GRIDCELLS();
    const std::uint16_t done = WM_GRIDEDITDONE();
    const QStringList classes = ui::RegisteredClassNames();
    EXPECT_NE(hook, 0);
    // Windows gives registered clipboard formats identifiers from 0xC000 upwards.
    EXPECT_GE(format, 0xC000);
    // Names are matched without regard to case, so this lower-case spelling finds the same format,
    // while the name read back keeps its first spelling.
    EXPECT_EQ(format, ui::RegisterClipboardFormat("zozevuzurovize cells"));
    EXPECT_EQ(ui::GetClipboardFormatName(format), "ZOzeVuzuroVize Cells");
    EXPECT_EQ(done, ui::RegisterWindowMessage("GridEditDone"));
    EXPECT_NE(WM_GRIDEDITSHOW(), done);
    EXPECT_NE(WM_GRIDEDITPROP(), done);
    EXPECT_NE(WM_DTPSHIFTFOCUS(), done);
    for (const QString& name : GridClassNames())
        EXPECT_TRUE(ui::IsClassRegistered(name)) << name.toStdString();
    // Pins the length of the list, so adding or removing a grid class means changing this number
    // too.
    EXPECT_EQ(GridClassNames().size(), 28);

    GridUnitStartup();
    EXPECT_EQ(GridHookHandle(), hook);
    EXPECT_EQ(CF_GRIDCELLS(), format);
    EXPECT_EQ(WM_GRIDEDITDONE(), done);
    EXPECT_EQ(ui::RegisteredClassNames(), classes);
}

TEST(GridUnit, ANameTakenByAnotherClassEndsTheRegistrationQuietly) {
    GridUnitShutdown();
    // The names are removed explicitly so that the next start-up has to register them afresh and
    // runs into the clash.
    for (const QString& name : GridClassNames()) ui::UnRegisterClass(name);
    struct TOther {};
    ui::RegisterClass("TGridSpin", std::type_index(typeid(TOther)));
    EXPECT_NO_THROW(GridUnitStartup());
    EXPECT_TRUE(ui::IsClassRegistered("TGridCombo"));
    // Registration stops at the clash: TGridCombo was registered before it, and TGridTransEdit was
    // not reached.
    EXPECT_FALSE(ui::IsClassRegistered("TGridTransEdit"));
    EXPECT_NE(CF_GRIDCELLS(), 0);  // the rest of the start-up still ran
    GridUnitShutdown();
    // The foreign class must give up its name before the restart, or registration would stop there
    // again and leave names missing for later tests.
    ui::UnRegisterClass("TGridSpin");
    GridUnitStartup();
    for (const QString& name : GridClassNames())
        EXPECT_TRUE(ui::IsClassRegistered(name)) << name.toStdString();
}

TEST(GridUnit, CommonControlsVersionDecidesComCtrls470) {
    struct TCase {
        int Major, Minor;
        bool Expected;
    };
    // The threshold is 4.70, with the major number deciding first: 6.0 passes although its minor
    // number is below 70. A major of -1 counts as too old.
    const TCase cases[] = {{4, 70, true}, {4, 71, true}, {4, 0, false}, {6, 0, true}, {-1, 0, false}};
    for (const TCase& c : cases) {
        ui::TPlatformFactsScope scope;
        ui::PlatformFacts().CommonControlsMajor = c.Major;
        ui::PlatformFacts().CommonControlsMinor = c.Minor;
        // The unit is restarted after the facts are set, so that its start-up runs with this
        // case's version.
        GridUnitShutdown();
        GridUnitStartup();
        EXPECT_EQ(ComCtrls470(), c.Expected) << c.Major << "." << c.Minor;
    }
    // The facts scope ended with the loop body, so this restart no longer uses the last case's
    // numbers.
    GridUnitShutdown();
    GridUnitStartup();
}

TEST(GridUnit, FileVersionNumbers) {
    ui::TPlatformFactsScope scope;
    ui::PlatformFacts().CommonControlsMajor = 6;
    ui::PlatformFacts().CommonControlsMinor = 10;
    // The major number sits above the low 16 bits and the minor within them: 6.10 gives 393216 +
    // 10 = 393226. An unknown file gives -1.
    EXPECT_EQ(GetFileVersionNumber("COMCTL32.DLL"), (6 << 16) | 10);
    EXPECT_EQ(GetFileVersionNumber("nothing.dll"), -1);
}

TEST(GridUnit, LocaleAccessorsReadTheInjectedSettings) {
    ui::TFormatSettingsScope scope;
    rtl::FormatSettings fs = rtl::FormatSettings::Invariant();
    fs.DecimalSeparator = u',';
    fs.ThousandSeparator = u'.';
    fs.DateSeparator = u'-';
    fs.TimeSeparator = u'.';
    fs.ShortDateFormat = "yyyy/mm/dd";
    fs.ShortTimeFormat = "hh.nn";
    fs.LongTimeFormat = "hh.nn.ss";
    ui::SetAppFormatSettings(fs);
    EXPECT_EQ(LocaleDecimalSeparator(), QChar(u','));
    EXPECT_EQ(LocaleThousandSeparator(), QChar(u'.'));
    EXPECT_EQ(LocaleDateSeparator(), QChar(u'-'));
    EXPECT_EQ(LocaleTimeSeparator(), QChar(u'.'));
    // The pattern comes back as it was set: its slashes are not replaced by the date separator,
    // which is a hyphen here.
    EXPECT_EQ(LocaleShortDateFormat(), "yyyy/mm/dd");
    EXPECT_EQ(LocaleShortTimeFormat(), "hh.nn");
    EXPECT_EQ(LocaleLongTimeFormat(), "hh.nn.ss");
}

}  // namespace
}  // namespace grid
