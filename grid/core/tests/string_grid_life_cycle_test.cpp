// The string grid's life cycle: defaults before any window, loading, copying, integral height,
// the scroll-bar state, the grid timer, destruction and the update lock.
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <vector>

#include "grid/core/string_grid.h"
#include "grid/core/tests/test_grid.h"
#include "grid/support/theme_notifier.h"
#include "platform/os/registry.h"
#include "platform/os/testing/environment.h"
#include "platform/os/testing/temp_folder.h"
#include "platform/ui/forms.h"
#include "platform/ui/messages.h"
#include "platform/ui/platform_facts.h"
#include "platform/ui/screen.h"
#include "platform/ui/testing/harness.h"
#include "platform/ui/timers.h"
#include "platform/ui/window_messages.h"

namespace grid {
namespace {

// A grid that records the hooks later parts fill: the looks applied, the footer recalculations,
// the repaints asked for, and the timer messages its window receives.
class TProbeGrid : public ZOzeVuzuroVize {
public:
    explicit TProbeGrid(ui::TComponent* owner = nullptr) : ZOzeVuzuroVize(owner) {}
    std::vector<TGridLook> LooksApplied;
    std::vector<int> Footers;
    std::vector<std::uintptr_t> Timers;
    int Invalidations = 0;
    void ApplyLook(TGridLook look) override { LooksApplied.push_back(look); }
    void CalcFooter(int col) override { Footers.push_back(col); }
    void Invalidate() override {
        ++Invalidations;
        ZOzeVuzuroVize::Invalidate();
    }

protected:
    void WMTimer(ui::TMessage& m) override { Timers.push_back(static_cast<std::uintptr_t>(m.WParam)); }
};

// Timers of these tests run on the shared fake clock.
class TFakeClockScope {
public:
    TFakeClockScope() { ui::SetClock(&uitest::FakeClock()); }
    ~TFakeClockScope() { ui::SetClock(nullptr); }
};

TEST(StringGridDefaults, ANewGridHasEveryDefaultBeforeAnyWindow) {
    ZOzeVuzuroVize g(nullptr);
    EXPECT_FALSE(g.HandleAllocated());
    EXPECT_EQ(g.RowCount(), 10);
    EXPECT_EQ(g.Width(), 400);
    EXPECT_EQ(g.Height(), 250);
    EXPECT_EQ(g.DefaultRowHeight(), 22);
    EXPECT_EQ(g.FixedRowHeight(), 22);
    EXPECT_EQ(g.FloatFormat, "%.2f");
    EXPECT_EQ(g.CheckTrue, "Y");
    EXPECT_EQ(g.CheckFalse, "N");
    EXPECT_EQ(g.XMLEncoding, "ISO-8859-1");
    EXPECT_EQ(g.FilterDropDownClear, "(All)");
    EXPECT_EQ(g.SelectionColor(), 0xEACAB6u);
    EXPECT_EQ(g.URLColor(), 0xFF0000u);
    EXPECT_EQ(g.ScrollBars(), ui::ssBoth);
    EXPECT_TRUE(g.EnableHTML);
    EXPECT_EQ(g.Look(), glXP);
    EXPECT_EQ(g.NormalRowCount(), 10);
    EXPECT_EQ(g.MaxRowCount(), 10);
    EXPECT_EQ(g.VisibleColumns(), std::vector<bool>(static_cast<std::size_t>(g.ColCount()), true));
    EXPECT_EQ(g.FixedFont().Name(), "Tahoma");
    EXPECT_EQ(g.FixedFont().Style(), ui::fsBold);
    EXPECT_EQ(g.VUDGradientTo(), ui::ColorToRGB(ui::clBtnFace));
    EXPECT_EQ(g.GetVersionNr(), 0x07050300);
    EXPECT_EQ(g.GetVersionString(), "7.5.3.0 Jan, 2015");
    EXPECT_EQ(LinkCursor(), -21);
}

TEST(StringGridDefaults, NoLookIsAppliedToAGridMadeInCode) {
    TProbeGrid g;
    EXPECT_EQ(g.Look(), glXP);
    EXPECT_TRUE(g.LooksApplied.empty());
    EXPECT_FALSE(g.FLoaded);
}

TEST(StringGridDefaults, PlatformFactsAreTakenAtConstruction) {
    struct TCase {
        int Major, Minor, ComCtlMajor;
        bool WinXP, Win7, ComCtl6;
        ui::TColor Border;
    };
    const TCase cases[] = {
        {5, 0, 5, false, false, false, 0x808080},
        {5, 1, 6, true, false, true, 0xB99D7F},
        {6, 1, 6, true, true, true, 0xB99D7F},
        {10, 0, -1, true, true, true, 0xB99D7F},  // an unreadable version counts as 6 or later
    };
    for (const TCase& c : cases) {
        ui::TPlatformFactsScope scope;
        ui::PlatformFacts().WindowsMajor = c.Major;
        ui::PlatformFacts().WindowsMinor = c.Minor;
        ui::PlatformFacts().CommonControlsMajor = c.ComCtlMajor;
        ZOzeVuzuroVize g(nullptr);
        SCOPED_TRACE(c.Major * 10 + c.Minor);
        EXPECT_EQ(g.IsWinXP(), c.WinXP);
        EXPECT_EQ(g.IsWin7(), c.Win7);
        EXPECT_EQ(g.IsComCtl6(), c.ComCtl6);
        EXPECT_EQ(g.BorderColor(), c.Border);
    }
}

TEST(StringGridLoading, AVUDLookReadFromTheResourceIsAppliedOnce) {
    TProbeGrid g;
    g.BeginLoading();
    g.SetLook(glVUD);
    g.LooksApplied.clear();
    g.Loaded();
    EXPECT_EQ(g.LooksApplied, std::vector<TGridLook>{glVUD});
    EXPECT_EQ(g.Look(), glVUD);
    EXPECT_TRUE(g.FLoaded);
}

TEST(StringGridLoading, AlwaysShowEditorBecomesTheNavigationSwitch) {
    ZOzeVuzuroVize g(nullptr);
    g.BeginLoading();
    g.SetOptions(g.Options() | ui::goAlwaysShowEditor | ui::goEditing);
    g.Loaded();
    EXPECT_TRUE(g.Navigation().AlwaysEdit);
    EXPECT_FALSE(g.Options() & ui::goAlwaysShowEditor);
    EXPECT_TRUE(g.Options() & ui::goEditing);
}

TEST(StringGridLoading, LoadingRecordsTheMinimaAndTheLargestCounts) {
    ZOzeVuzuroVize g(nullptr);
    g.BeginLoading();
    g.SetRowCount(4);
    g.SetColCount(3);
    g.SetFixedRows(2);
    g.Loaded();
    EXPECT_EQ(g.FixedRowsMin(), 2);
    EXPECT_EQ(g.FixedColsMin(), 1);
    EXPECT_EQ(g.MinRowHeight, 22);
    EXPECT_EQ(g.MinColWidth, 10);
    EXPECT_EQ(g.MaxRowCount(), 4);
    EXPECT_EQ(g.MaxColCount(), 3);
}

TEST(StringGridAssign, CopiesCountsWidthsHeightsAndSettings) {
    ZOzeVuzuroVize source(nullptr);
    source.SetColCount(4);
    source.SetRowCount(40);
    source.SetFixedRows(3);
    for (int c = 0; c < 4; ++c) source.SetColWidths(c, 30 + 10 * c);
    source.SetRowHeights(5, 40);
    source.SetRowHeights(39, 9);
    source.FloatFormat = "%.4f";  // not among what Assign copies
    source.SetSelectionColor(0x123456);
    source.Navigation().AlwaysEdit = true;
    source.DragScrollOptions().Active = true;
    source.DragScrollOptions().Margins.TopMargin = 7;
    source.DragScrollOptions().Delays.RepeatDelay = 90;
    source.SetColumnHeaders({"File name", "Output file"});

    ZOzeVuzuroVize target(nullptr);
    target.Assign(&source);
    EXPECT_EQ(target.RowCount(), 40);
    EXPECT_EQ(target.ColCount(), 4);
    EXPECT_EQ(target.FixedRows(), 3);
    for (int c = 0; c < 4; ++c) EXPECT_EQ(target.ColWidths(c), source.ColWidths(c)) << c;
    for (int r = 0; r < 40; ++r) EXPECT_EQ(target.RowHeights(r), source.RowHeights(r)) << r;
    EXPECT_EQ(target.SelectionColor(), 0x123456u);
    EXPECT_EQ(target.FloatFormat, "%.2f");
    EXPECT_TRUE(target.Navigation().AlwaysEdit);
    EXPECT_TRUE(target.DragScrollOptions().Active);
    EXPECT_EQ(target.DragScrollOptions().Margins.TopMargin, 7);
    EXPECT_EQ(target.DragScrollOptions().Delays.RepeatDelay, 90u);
    EXPECT_EQ(target.DragScrollOptions().Delays.InitialDelay, 1000u);
    EXPECT_EQ(target.ColumnHeaders(), (QStringList{"File name", "Output file"}));
    EXPECT_EQ(target.MaxRowCount(), 40);
}

TEST(StringGridAssign, ANullSourceAnotherClassOrTheGridItselfChangesNothing) {
    ZOzeVuzuroVize g(nullptr);
    g.SetRowCount(7);
    TTestGrid base(3, 40);  // a base grid, not a string grid
    g.Assign(nullptr);
    g.Assign(&g);
    g.Assign(&base);
    g.AssignCells(&base);
    EXPECT_EQ(g.RowCount(), 7);
}

TEST(StringGridBounds, IntegralHeightKeepsWholeRowsInsideTheBorder) {
    struct TCase {
        bool Integral;
        TGridBorderStyle Border;
        int Requested, Expected;
    };
    const TCase cases[] = {
        {true, bsSingle, 200, 202},  // 9 rows of 22 and 2 pixels of border each side
        {true, bsSingle, 210, 202}, {true, bsSingle, 224, 224},  // 10 rows
        {true, bsNone, 200, 198},   {false, bsSingle, 210, 210},
    };
    for (const TCase& c : cases) {
        ZOzeVuzuroVize g(nullptr);
        g.SetColCount(2);  // every column visible: no horizontal scroll bar counts
        g.SetBorderStyle(c.Border);
        g.SetIntegralHeight(c.Integral);
        g.SetBounds(0, 0, 400, c.Requested);
        EXPECT_EQ(g.Height(), c.Expected) << c.Requested;
    }
}

TEST(StringGridBounds, IntegralHeightWaitsWhileAnUpdateIsInProgress) {
    ZOzeVuzuroVize g(nullptr);
    g.SetColCount(2);
    g.SetIntegralHeight(true);
    g.BeginUpdate();
    g.SetBounds(0, 0, 400, 210);
    EXPECT_EQ(g.Height(), 210);
    g.EndUpdate();
}

TEST(StringGridBounds, SwitchingIntegralHeightOnFitsThePresentHeightAtOnce) {
    ZOzeVuzuroVize g(nullptr);
    g.SetColCount(2);
    g.SetBounds(5, 6, 400, 210);
    ASSERT_EQ(g.Height(), 210);
    g.SetIntegralHeight(true);
    EXPECT_EQ(g.Height(), 202);
    EXPECT_EQ(g.Left(), 5);
    EXPECT_EQ(g.Top(), 6);
    g.SetIntegralHeight(false);
    g.SetBounds(5, 6, 400, 210);
    EXPECT_EQ(g.Height(), 210) << "switched off, a height is taken as it comes";
}

TEST(StringGridScrollBars, ScrollBarAlwaysKeepsOrHidesTheBarsOfFittingRowsAndColumns) {
    struct TCase {
        TScrollBarAlways Always;
        bool Force;
        bool VertShown;
        unsigned VertArrows;
    };
    const TCase cases[] = {
        {saVert, false, true, ui::ESB_DISABLE_BOTH},
        {saBoth, false, true, ui::ESB_DISABLE_BOTH},
        {saHorz, false, false, ui::ESB_DISABLE_BOTH},
        {saNone, false, true, ui::ESB_ENABLE_BOTH},  // left as it was: only a forced update hides it
        {saNone, true, false, ui::ESB_ENABLE_BOTH},
    };
    for (const TCase& c : cases) {
        ZOzeVuzuroVize g(nullptr);
        g.SetRowCount(3);  // every row fits
        g.WindowScrollBars().ShowScrollBar(ui::SB_VERT, true);
        g.SetScrollBarAlways(c.Always);
        g.UpdateScrollBarState(c.Force);
        SCOPED_TRACE(static_cast<int>(c.Always) * 2 + c.Force);
        EXPECT_EQ(g.WindowScrollBars().Visible(ui::SB_VERT), c.VertShown);
        EXPECT_EQ(g.WindowScrollBars().DisabledArrows(ui::SB_VERT), c.VertArrows);
    }
}

TEST(StringGridScrollBars, RowsThatDoNotFitKeepTheirArrowsEnabled) {
    ZOzeVuzuroVize g(nullptr);
    g.SetRowCount(100);
    g.SetScrollBarAlways(saVert);
    g.WindowScrollBars().EnableScrollBar(ui::SB_VERT, ui::ESB_DISABLE_BOTH);
    g.UpdateScrollBarState(false);
    EXPECT_EQ(g.WindowScrollBars().DisabledArrows(ui::SB_VERT), ui::ESB_ENABLE_BOTH);
}

TEST(StringGridWindow, TheGridTimerFiresEvery500Milliseconds) {
    TFakeClockScope clock;
    TGridOnForm<TProbeGrid> f(200, 150);
    f.G->HandleNeeded();
    EXPECT_EQ(f.G->GridTimerID(), 111u);
    uitest::FakeClock().Advance(499);
    EXPECT_TRUE(f.G->Timers.empty());
    uitest::FakeClock().Advance(1);
    uitest::FakeClock().Advance(1000);
    EXPECT_EQ(f.G->Timers, (std::vector<std::uintptr_t>{111, 111, 111}));
}

TEST(StringGridWindow, WindowCreationReadsTheWheelSettings) {
    struct TCase {
        int Lines;
        bool Page;
    };
    for (const TCase c : {TCase{3, false}, TCase{5, false}, TCase{-1, true}}) {
        ui::TPlatformFactsScope scope;
        ui::PlatformFacts().WheelScrollLines = c.Lines;
        TGridOnForm<ZOzeVuzuroVize> f(200, 150);
        f.G->HandleNeeded();
        EXPECT_EQ(f.G->WheelMsg(), 0x020Au);
        EXPECT_EQ(f.G->WheelScrollLines(), c.Page ? f.G->VisibleRowCount() : c.Lines);
    }
}

TEST(StringGridDestruction, AGridShrunkFrom10To5RowsFreesTheCellsOfTheRowsBeyond) {
    auto g = std::make_unique<ZOzeVuzuroVize>(nullptr);
    for (int r = 5; r < 10; ++r) {
        TCellProperties* p = g->GetCellProperties(1, r);
        p->SetGraphicObject(new TCellGraphic());
    }
    g->SetRowCount(5);
    EXPECT_EQ(g->MaxRowCount(), 10);
    // The rows cut off take their cell objects with them at once.
    EXPECT_FALSE(g->HasCellProperties(1, 9));
    g.reset();  // the sanitizer run finds any cell object left behind
}

TEST(StringGridDestruction, ADestroyedGridIsNoLongerTheFocusFrameGrid) {
    auto g = std::make_unique<ZOzeVuzuroVize>(nullptr);
    SetFocusFrameGrid(g.get());
    g.reset();
    EXPECT_EQ(FocusFrameGrid(), nullptr);
}

// A settings store of its own for the test holding an Office 15.0 (2013): the theme notifier
// made under it gets a watcher.
struct TOffice15Settings {
    os::testing::TSavedEnvironment Environment{"ZELTO_SETTINGS_FILE"};
    os::testing::TTempFolder Folder{"zelto-grid-core"};
    TOffice15Settings() {
        const std::filesystem::path file = Folder.Path() / "settings.reg";
        ::setenv("ZELTO_SETTINGS_FILE", file.c_str(), 1);
        os::TRegistry reg(file);
        reg.OpenKey("\\Software\\Microsoft\\Office\\15.0\\Common\\General", true);
        reg.OpenKey("\\Software\\Microsoft\\Office\\15.0\\Common", true);
        reg.WriteInteger("UI Theme", 0);
    }
};

TEST(StringGridDestruction, ADestroyedGridIsNoLongerRegisteredWithTheThemeNotifier) {
    // An Office of the 2007 family or later in the settings store gives the notifier a watcher.
    TOffice15Settings office;
    // The process's notifier looks for Office when it is made: one an earlier test made without
    // Office goes, so the grid below makes it anew with the watcher.
    if (TThemeNotifier* earlier = FindSharedThemeNotifier(); earlier && !earlier->RegMonitorThread())
        delete earlier;
    ui::TWinControl owner(nullptr);
    auto* g = new ZOzeVuzuroVize(&owner);
    g->BeginLoading();
    g->AutoThemeAdapt = true;
    g->Loaded();
    TThemeNotifier* notifier = FindSharedThemeNotifier();
    ASSERT_NE(notifier, nullptr);
    ASSERT_NE(notifier->RegMonitorThread(), nullptr);
    TRegMonitorThread& watcher = *notifier->RegMonitorThread();
    const std::uintptr_t handle = ui::HandleOf(g);
    {
        std::lock_guard<std::mutex> lock(watcher.WinListLock());
        EXPECT_TRUE(watcher.WinList().HasValue(handle));
    }
    delete g;
    {
        std::lock_guard<std::mutex> lock(watcher.WinListLock());
        EXPECT_FALSE(watcher.WinList().HasValue(handle));
    }
    FreeSharedThemeNotifier();  // its settings store goes with this test
}

// Leaving the theme notifier never makes one: a grid destroyed after its notifier, a grid that
// never joined, or AutoThemeAdapt switched off before the grid joined leave no notifier (with a
// running watcher) that nobody owns.
TEST(StringGridDestruction, LeavingTheThemeNotifierMakesNone) {
    TOffice15Settings office;
    delete FindSharedThemeNotifier();
    ASSERT_EQ(FindSharedThemeNotifier(), nullptr);
    std::unique_ptr<ui::TForm> form(uitest::NewForm(0, 0, 300, 200));

    // A grid with a window that never followed the Office look.
    auto* plain = new ZOzeVuzuroVize(form.get());
    plain->SetParent(form.get());
    plain->HandleNeeded();
    delete plain;
    EXPECT_EQ(FindSharedThemeNotifier(), nullptr);

    // Switched on before it had a window: it joins when it gets one; once that notifier is gone,
    // switching off makes none.
    auto* early = new ZOzeVuzuroVize(form.get());
    early->SetAutoThemeAdapt(true);
    early->SetParent(form.get());
    early->HandleNeeded();
    EXPECT_NE(FindSharedThemeNotifier(), nullptr) << "joined when its window was made";
    FreeSharedThemeNotifier();
    early->SetAutoThemeAdapt(false);
    EXPECT_EQ(FindSharedThemeNotifier(), nullptr);
    delete early;

    // Joined, then its notifier is destroyed first.
    auto* joined = new ZOzeVuzuroVize(form.get());
    joined->SetParent(form.get());
    joined->HandleNeeded();
    joined->SetAutoThemeAdapt(true);
    TThemeNotifier* notifier = FindSharedThemeNotifier();
    ASSERT_NE(notifier, nullptr);
    EXPECT_NE(notifier->RegMonitorThread(), nullptr);
    delete notifier;
    delete joined;
    EXPECT_EQ(FindSharedThemeNotifier(), nullptr);
}

// Whether the process's notifier lists the window (false when there is none or it has no watcher).
bool ThemeListed(std::uintptr_t handle) {
    TThemeNotifier* n = FindSharedThemeNotifier();
    if (!n || !n->RegMonitorThread()) return false;
    std::lock_guard<std::mutex> lock(n->RegMonitorThread()->WinListLock());
    return n->RegMonitorThread()->WinList().HasValue(handle);
}

// The notifier belongs to the application: a dialog whose grid made it closes, and the main
// form's grid keeps hearing scheme changes; a grid without an owner leaves nothing behind the
// application's end, and a grid that outlives a notifier joins the next one.
TEST(StringGridDestruction, TheThemeNotifierOutlivesTheFormsOfTheGridsThatJoinIt) {
    TOffice15Settings office;
    delete FindSharedThemeNotifier();
    std::unique_ptr<ui::TForm> mainForm(uitest::NewForm(0, 0, 300, 200));
    auto* dialog = uitest::NewForm(40, 40, 300, 200);
    auto joined = [](ui::TForm* form) {
        auto* g = new ZOzeVuzuroVize(form);
        g->SetParent(form);
        g->HandleNeeded();
        g->SetAutoThemeAdapt(true);
        return g;
    };
    ZOzeVuzuroVize* onDialog = joined(dialog);  // the first to ask makes the notifier
    TThemeNotifier* notifier = FindSharedThemeNotifier();
    ASSERT_NE(notifier, nullptr);
    ASSERT_NE(notifier->RegMonitorThread(), nullptr);
    EXPECT_EQ(notifier->Owner(), nullptr);
    const std::uintptr_t dialogHandle = ui::HandleOf(onDialog);
    ZOzeVuzuroVize* onMain = joined(mainForm.get());
    const std::uintptr_t mainHandle = ui::HandleOf(onMain);
    EXPECT_TRUE(ThemeListed(dialogHandle));
    delete dialog;
    ASSERT_EQ(FindSharedThemeNotifier(), notifier) << "the dialog took the notifier along";
    EXPECT_FALSE(notifier->RegMonitorThread()->Finished());
    EXPECT_TRUE(ThemeListed(mainHandle));
    EXPECT_FALSE(ThemeListed(dialogHandle));

    // What the application's end does: the notifier and its watcher go; the grid that is left
    // does not touch it when it leaves, and joins a notifier made afterwards.
    FreeSharedThemeNotifier();
    EXPECT_EQ(FindSharedThemeNotifier(), nullptr);
    onMain->SetAutoThemeAdapt(false);
    EXPECT_EQ(FindSharedThemeNotifier(), nullptr);
    onMain->SetAutoThemeAdapt(true);
    EXPECT_TRUE(ThemeListed(mainHandle));
    FreeSharedThemeNotifier();
    onMain->SetAutoThemeAdapt(false);
    onMain->SetAutoThemeAdapt(true);
    EXPECT_TRUE(ThemeListed(mainHandle)) << "a grid switched back on joins the new notifier";

    // A grid without an owner: its notifier is the application's as well, not a watcher nobody frees.
    FreeSharedThemeNotifier();
    {
        ZOzeVuzuroVize ownerless(nullptr);
        ownerless.HandleNeeded();
        ownerless.SetAutoThemeAdapt(true);
        ASSERT_NE(FindSharedThemeNotifier(), nullptr);
        EXPECT_EQ(FindSharedThemeNotifier()->Owner(), nullptr);
        EXPECT_TRUE(ThemeListed(ui::HandleOf(&ownerless)));
    }
    FreeSharedThemeNotifier();
    EXPECT_EQ(FindSharedThemeNotifier(), nullptr);
}

TEST(StringGridDestruction, TheFocusFrameGridLosesItsFrameWhenItsCellLeavesTheView) {
    GridUnitStartup();
    TGridOnForm<ZOzeVuzuroVize> f(200, 150);
    f.G->SetRowCount(100);
    SetFocusFrameGrid(f.G);
    f.Form->SetBounds(10, 10, 240, 190);  // moving a window re-places the frame: the cell is in view
    EXPECT_EQ(FocusFrameGrid(), f.G);
    f.G->SetTopRow(50);
    f.Form->SetBounds(20, 20, 240, 190);
    EXPECT_EQ(FocusFrameGrid(), nullptr);
}

TEST(StringGridUpdate, UpdatesNestAndInvalidateOnceAtTheEnd) {
    TProbeGrid g;
    g.Invalidations = 0;
    g.BeginUpdate();
    g.BeginUpdate();
    EXPECT_EQ(g.UpdateCount(), 2);
    g.SetWordWrap(false);  // repaints nothing while an update is in progress
    g.EndUpdate();
    EXPECT_EQ(g.Invalidations, 0);
    g.EndUpdate();
    EXPECT_EQ(g.UpdateCount(), 0);
    EXPECT_EQ(g.Invalidations, 1);
    g.EndUpdate();  // an unmatched end changes nothing
    EXPECT_EQ(g.UpdateCount(), 0);
    EXPECT_EQ(g.Invalidations, 1);
}

TEST(StringGridUpdate, AHiddenGridTakesNoUpdateLevel) {
    ZOzeVuzuroVize g(nullptr);
    g.SetVisible(false);
    g.BeginUpdate();
    EXPECT_EQ(g.UpdateCount(), 0);
}

}  // namespace
}  // namespace grid
