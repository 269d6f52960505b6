// Layout reactions of the string grid: stretching, all-column sizing, drag scrolling on the
// grid's own timer, scrolling a cell into view, notifiers.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "grid/core/cell_checker.h"
#include "grid/core/floating_footer.h"
#include "grid/core/string_grid.h"
#include "grid/core/tests/test_grid.h"
#include "grid/support/picture_container.h"
#include "platform/ui/forms.h"
#include "platform/ui/image_list.h"
#include "platform/ui/menus.h"
#include "platform/ui/testing/harness.h"
#include "platform/ui/timers.h"

namespace grid {
namespace {

class TFakeClockScope {
public:
    TFakeClockScope() { ui::SetClock(&uitest::FakeClock()); }
    ~TFakeClockScope() { ui::SetClock(nullptr); }
};

// A grid whose client area is exactly `clientWidth` wide: no border, no scroll bars.
std::unique_ptr<ZOzeVuzuroVize> ClientGrid(int cols, int clientWidth) {
    auto g = std::make_unique<ZOzeVuzuroVize>(nullptr);
    g->SetBorderStyle(bsNone);
    g->SetScrollBars(ui::ssNone);
    g->SetColCount(cols);
    g->SetBounds(0, 0, clientWidth, 250);
    return g;
}

std::vector<int> Widths(const ZOzeVuzuroVize& g) {
    std::vector<int> w;
    for (int c = 0; c < g.ColCount(); ++c) w.push_back(g.ColWidths(c));
    return w;
}

TEST(StringGridStretch, StretchAllSharesTheRoomLeftByTheFixedColumns) {
    struct TCase {
        int Client;
        std::vector<int> Expected;
    };
    const TCase cases[] = {
        {500, {64, 109, 109, 109, 109}},
        {501, {64, 110, 109, 109, 109}},
    };
    for (const TCase& c : cases) {
        auto g = ClientGrid(5, c.Client);
        g->StretchColumns();
        EXPECT_EQ(Widths(*g), c.Expected) << c.Client;
    }
}

TEST(StringGridStretch, ThreeColumnsShareAHundredPixels) {
    auto g = ClientGrid(3, 100);
    g->SetFixedCols(0);
    g->StretchColumns();
    EXPECT_EQ(Widths(*g), (std::vector<int>{34, 33, 33}));
}

TEST(StringGridStretch, ASingleColumnFillsTheClientArea) {
    auto g = ClientGrid(1, 333);
    g->ColumnSize().SetStretch(true);
    g->ApplyColumnStretch(-1, -1);
    EXPECT_EQ(g->ColWidths(0), g->ClientRect().Width());
    EXPECT_EQ(g->ColWidths(0), 333);
}

TEST(StringGridStretch, TheStretchColumnTakesWhatTheOthersLeave) {
    auto g = ClientGrid(4, 300);
    g->ColumnSize().SetStretch(true);
    g->ApplyColumnStretch(2, -1);
    EXPECT_EQ(g->ColWidths(2), 300 - 3 * 64);
}

TEST(StringGridStretch, WidthsNeverTurnNegative) {
    auto g = ClientGrid(4, 100);
    g->SetColWidths(0, 90);
    g->ColumnSize().SetStretchAll(true);
    g->ColumnSize().SetStretch(true);
    g->ApplyColumnStretch(-1, 50);  // less room than the fixed column takes
    for (int c = 1; c < 4; ++c) EXPECT_EQ(g->ColWidths(c), 0) << c;
    g->ColumnSize().SetStretchAll(false);
    g->ApplyColumnStretch(3, 20);
    EXPECT_GE(g->ColWidths(3), 0);
}

TEST(StringGridStretch, AnIndexOutsideTheColumnsRaisesAndChangesNoWidth) {
    for (int index : {4, 9, -2, -5}) {
        auto g = ClientGrid(4, 300);
        g->ColumnSize().SetStretch(true);
        const std::vector<int> before = Widths(*g);
        try {
            g->ApplyColumnStretch(index, -1);
            ADD_FAILURE() << index << " raised nothing";
        } catch (const rtl::Exception& e) {
            EXPECT_EQ(e.Message(), "Stretch column index out of range");
        }
        EXPECT_EQ(Widths(*g), before);
    }
}

TEST(StringGridStretch, NothingIsStretchedWithoutTheSwitch) {
    auto g = ClientGrid(4, 300);
    g->ApplyColumnStretch(-1, -1);
    EXPECT_EQ(Widths(*g), (std::vector<int>(4, 64)));
}

TEST(StringGridSizing, AllColumnSizeScalesTheOtherColumnsWithTheSizedOne) {
    auto g = ClientGrid(4, 400);
    g->SetColWidths(1, 60);
    g->SetColWidths(2, 40);
    g->SetColWidths(3, 41);
    g->MouseActions().AllColumnSize = true;
    std::vector<int> ended;
    g->OnEndColumnSize = [&](ui::TComponent*, int col) { ended.push_back(col); };
    g->SetUserColSizing(1, 60);
    g->SetColWidths(1, 90);
    EXPECT_EQ(Widths(*g), (std::vector<int>{64, 90, 60, 62}));  // 61.5 rounds to the even 62
    EXPECT_EQ(ended, std::vector<int>{1});
    g->SetColWidths(2, 10);  // no user sizing now: nothing else scales
    EXPECT_EQ(Widths(*g), (std::vector<int>{64, 90, 10, 62}));
}

TEST(StringGridSizing, TheUpdateColumnSizeEventMayChangeTheSizedWidth) {
    auto g = ClientGrid(3, 400);
    g->OnUpdateColumnSize = [](ui::TComponent*, int, int& width) { width = 50; };
    g->SetUserColSizing(1, 64);
    g->SetColWidths(1, 80);
    EXPECT_EQ(g->ColWidths(1), 50);
}

TEST(StringGridSizing, AllRowSizeScalesTheOtherRowsAndKeepsTheFixedOnes) {
    ZOzeVuzuroVize g(nullptr);
    g.SetRowCount(4);
    g.SetRowHeights(0, 30);
    g.MouseActions().AllRowSize = true;
    g.SetUserRowSizing(2, 22);
    g.SetRowHeights(2, 33);
    EXPECT_EQ(g.RowHeights(0), 30);
    EXPECT_EQ(g.RowHeights(1), 33);
    EXPECT_EQ(g.RowHeights(3), 33);
    EXPECT_EQ(g.DefaultRowHeight(), 33);
}

TEST(StringGridDragScroll, ScrollsAfterTheInitialDelayThenEveryRepeatDelayAndStopsOnLeave) {
    TFakeClockScope clock;
    ZOzeVuzuroVize g(nullptr);
    g.SetRowCount(50);
    g.SetTopRow(4);
    g.DragScrollOptions().Active = true;
    bool accept = false;
    g.DragOver(nullptr, 100, 10, ui::dsDragEnter, accept);
    ASSERT_NE(g.DragScrollTimer(), nullptr);
    EXPECT_EQ(g.DragScrollDirection(), dsdUp);
    uitest::FakeClock().Advance(999);
    EXPECT_EQ(g.TopRow(), 4);
    uitest::FakeClock().Advance(1);
    EXPECT_EQ(g.TopRow(), 3);
    uitest::FakeClock().Advance(250);
    EXPECT_EQ(g.TopRow(), 2);
    uitest::FakeClock().Advance(1000);
    EXPECT_EQ(g.TopRow(), 1);  // the first scrollable row stays at the top
    g.DragOver(nullptr, 100, 10, ui::dsDragLeave, accept);
    EXPECT_EQ(g.DragScrollTimer(), nullptr);

    // Switched off while the timer waits: the next tick frees the timer and scrolls nothing.
    g.SetTopRow(4);
    g.DragOver(nullptr, 100, 10, ui::dsDragEnter, accept);
    ASSERT_NE(g.DragScrollTimer(), nullptr);
    g.DragScrollOptions().Active = false;
    uitest::FakeClock().Advance(1000);
    EXPECT_EQ(g.DragScrollTimer(), nullptr);
    uitest::FakeClock().Advance(1000);
    EXPECT_EQ(g.TopRow(), 4);
}

TEST(StringGridDragScroll, MovingInsideAMarginWaitsTheInitialDelayAgain) {
    TFakeClockScope clock;
    ZOzeVuzuroVize g(nullptr);
    g.SetRowCount(50);
    g.DragScrollOptions().Active = true;
    bool accept = false;
    g.DragOver(nullptr, 100, 240, ui::dsDragEnter, accept);
    uitest::FakeClock().Advance(1000);
    EXPECT_EQ(g.TopRow(), 2);
    g.DragOver(nullptr, 110, 241, ui::dsDragMove, accept);
    uitest::FakeClock().Advance(999);
    EXPECT_EQ(g.TopRow(), 2);
    uitest::FakeClock().Advance(1);
    EXPECT_EQ(g.TopRow(), 3);
}

TEST(StringGridDragScroll, TheDragScrollEventMayRefuseOrTurnOneStep) {
    TFakeClockScope clock;
    ZOzeVuzuroVize g(nullptr);
    g.SetRowCount(50);
    g.SetTopRow(10);
    g.DragScrollOptions().Active = true;
    int ticks = 0;
    g.OnDragScroll = [&](ui::TComponent*, int topRow, int, TDragScrollDirection& direction, bool& canScroll) {
        EXPECT_EQ(topRow, g.TopRow());
        EXPECT_TRUE(canScroll);
        ++ticks;
        if (ticks == 1) canScroll = false;
        if (ticks == 2) direction = dsdUp;
    };
    bool accept = false;
    g.DragOver(nullptr, 100, 240, ui::dsDragEnter, accept);
    uitest::FakeClock().Advance(1000);
    EXPECT_EQ(g.TopRow(), 10);  // refused
    uitest::FakeClock().Advance(250);
    EXPECT_EQ(g.TopRow(), 9);  // turned up for this tick only
    uitest::FakeClock().Advance(250);
    EXPECT_EQ(g.TopRow(), 10);
    EXPECT_EQ(g.DragScrollDirection(), dsdDown);
}

TEST(StringGridDragScroll, MarginsGiveTheDirections) {
    struct TCase {
        int X, Y;
        TDragScrollDirection Expected;
    };
    ZOzeVuzuroVize g(nullptr);  // 400 x 250
    g.DragScrollOptions().Active = true;
    const TCase cases[] = {
        {200, 10, dsdUp},     {200, 240, dsdDown},       {10, 100, dsdLeft},
        {390, 100, dsdRight}, {10, 10, dsdUp | dsdLeft}, {390, 240, dsdDown | dsdRight},
        {200, 100, 0},
    };
    for (const TCase& c : cases) {
        bool accept = false;
        g.DragOver(nullptr, c.X, c.Y, ui::dsDragMove, accept);
        EXPECT_EQ(g.DragScrollDirection(), c.Expected) << c.X << "," << c.Y;
        EXPECT_EQ(g.DragScrollTimer() != nullptr, c.Expected != 0);
    }
}

TEST(StringGridDragScroll, TheTimerGoesWithTheGrid) {
    TFakeClockScope clock;
    ui::TComponent parent(nullptr);
    auto g = std::make_unique<ZOzeVuzuroVize>(&parent);
    g->SetRowCount(50);
    g->DragScrollOptions().Active = true;
    bool accept = false;
    g->DragOver(nullptr, 100, 240, ui::dsDragMove, accept);
    ASSERT_NE(g->DragScrollTimer(), nullptr);
    EXPECT_EQ(g->DragScrollTimer()->Owner(), g.get());
    g.reset();
    uitest::FakeClock().Advance(5000);  // nothing fires into a freed grid
}

TEST(StringGridDragScroll, SwitchingOffStopsTheScrolling) {
    TFakeClockScope clock;
    ZOzeVuzuroVize g(nullptr);
    g.SetRowCount(50);
    g.DragScrollOptions().Active = true;
    bool accept = false;
    g.DragOver(nullptr, 100, 240, ui::dsDragMove, accept);
    g.DragScrollOptions().Active = false;
    const int top = g.TopRow();
    uitest::FakeClock().Advance(3000);
    EXPECT_EQ(g.TopRow(), top);
    g.DragOver(nullptr, 100, 240, ui::dsDragMove, accept);
    EXPECT_EQ(g.DragScrollTimer(), nullptr);
}

TEST(StringGridScrollInView, ARowBelowTheViewComesToTheMiddle) {
    ZOzeVuzuroVize g(nullptr);
    g.SetRowCount(100);
    const int visible = g.VisibleRowCount();
    ASSERT_GT(visible, 2);
    g.ScrollInView(1, 50, spMiddle);
    EXPECT_EQ(g.Row(), 50);
    EXPECT_EQ(g.TopRow(), 50 - visible / 2);
    g.ScrollInView(1, 80, spLeading);
    EXPECT_EQ(g.TopRow(), 80);
}

TEST(StringGridScrollInView, WithEveryRowVisibleNothingScrollsVertically) {
    ZOzeVuzuroVize g(nullptr);
    g.SetRowCount(5);
    g.ScrollInView(1, 4, spMiddle);  // in view already: the current cell stays
    EXPECT_EQ(g.TopRow(), 1);
    EXPECT_EQ(g.Row(), 1);
    g.ScrollInView(1, 5, spMiddle);  // outside the grid: nothing
    EXPECT_EQ(g.Row(), 1);
}

TEST(StringGridScrollInView, TheLastRowComesOutFromUnderTheSearchBar) {
    TGridOnForm<ZOzeVuzuroVize> f(300, 200);
    ZOzeVuzuroVize& g = *f.G;
    g.SetRowCount(40);
    g.SearchFooter().SetVisible(true);
    g.ScrollInView(1, 39, spTrailing);
    EXPECT_EQ(g.Row(), 39);
    EXPECT_TRUE(g.LastRowAboveSearchPanel());
}

TEST(StringGridStretch, StretchingDocksTheFloatingFooterAtTheBottomAgain) {
    TGridOnForm<ZOzeVuzuroVize> f(300, 200);
    ZOzeVuzuroVize& g = *f.G;
    g.FloatingFooter().SetVisible(true);
    g.FooterPanel()->SetAlign(ui::alNone);
    g.StretchColumns();
    EXPECT_EQ(g.FooterPanel()->Align(), ui::alBottom);
}

class TCountingNotifier : public TGridChangeNotifier {
public:
    using TGridChangeNotifier::TGridChangeNotifier;
    std::vector<ui::TRect> Changes;
    void CellsChanged(const ui::TRect& r) override { Changes.push_back(r); }
};

TEST(StringGridNotifiers, RegisteredNotifiersHearOfChangedCellsOnce) {
    ZOzeVuzuroVize g(nullptr);
    TCountingNotifier a(nullptr), b(nullptr);
    g.RegisterNotifier(&a);
    g.RegisterNotifier(&a);
    g.RegisterNotifier(&b);
    g.UnRegisterNotifier(&b);
    g.CellsChanged({1, 2, 3, 4});
    EXPECT_EQ(a.Changes, (std::vector<ui::TRect>{{1, 2, 3, 4}}));
    EXPECT_TRUE(b.Changes.empty());
}

TEST(StringGridNotifiers, AFreedNotifierIsForgotten) {
    ZOzeVuzuroVize g(nullptr);
    auto n = std::make_unique<TCountingNotifier>(nullptr);
    g.RegisterNotifier(n.get());
    n.reset();
    EXPECT_EQ(g.NotifierCount(), 0);
    g.CellsChanged({0, 0, 1, 1});  // the sanitizer run finds a call into the freed notifier
}

// The floating footer's cells follow the columns: a column widened left of the summed one moves
// the sum right, and a column count that drops the summed column takes its sum away, each once
// the panel repaints what was invalidated.
TEST(StringGridFooter, TheFooterFollowsTheColumnWidthsAndTheColumnCount) {
    TGridOnForm<ZOzeVuzuroVize> f(400, 200);
    ZOzeVuzuroVize& g = *f.G;
    g.SetColCount(4);
    g.SetRowCount(6);
    g.SetDefaultColWidth(60);
    g.FloatingFooter().SetColumnCalc(3, acSUM);
    g.FloatingFooter().SetVisible(true);
    for (int r = 1; r < 5; ++r) g.SetCells(3, r, QString::number(r));
    g.CalcFooter(-1);
    g.HandleNeeded();
    TFooterPanel* panel = g.FooterPanel();
    ASSERT_NE(panel, nullptr);
    // The leftmost pixel of text on the panel, -1 without any.
    const auto firstInk = [&] {
        ui::ProcessMessages();
        panel->Update();
        for (int x = 0; x < panel->ClientWidth(); ++x)
            for (int y = 0; y < panel->ClientHeight(); ++y) {
                const ui::TColor p = panel->SurfacePixel(x, y);
                if ((p & 0xFF) + ((p >> 8) & 0xFF) + ((p >> 16) & 0xFF) < 300) return x;
            }
        return -1;
    };
    const int before = firstInk();
    ASSERT_GE(before, g.CellRect(3, 1).Left);
    g.SetColWidths(1, 110);
    EXPECT_EQ(firstInk(), before + 50);
    g.SetColCount(3);
    EXPECT_EQ(firstInk(), -1);
}

// ---- editors and sizes ----------------------------------------------------------------------------------

// A shown grid of 6 x 8 cells of 60 x 20 with one fixed row and column, editable, with its cell
// (2, 3) current.
struct TEditingGrid {
    TEditingGrid() : Form(uitest::NewForm(0, 0, 520, 300)) {
        GridUnitStartup();
        G = new ZOzeVuzuroVize(Form.get());
        G->SetParent(Form.get());
        G->SetBounds(0, 0, 480, 240);
        G->SetDefaultColWidth(60);
        G->SetDefaultRowHeight(20);
        G->SetColCount(6);
        G->SetRowCount(8);
        G->SetOptions(G->Options() | ui::goEditing);
        G->SetFocus();
        G->FocusCell(2, 3);
        uitest::Flush();
    }
    ~TEditingGrid() {
        if (ui::ActiveForm()) ui::ActivateForm(nullptr);
        Form.reset();
        uitest::Flush();
    }
    std::unique_ptr<ui::TForm> Form;
    ZOzeVuzuroVize* G = nullptr;
};

// An editor control open on a cell stays on the cell while the columns change width: its own
// column's and one to the left of it. (Rows changing height leave it.)
TEST(StringGridSizing, AnOpenEditorControlFollowsItsCellWhenColumnsChangeWidth) {
    for (const TEditorType kind : {edComboList, edSpinEdit}) {
        SCOPED_TRACE(static_cast<int>(kind));
        TEditingGrid e;
        ZOzeVuzuroVize& g = *e.G;
        g.OnGetEditorType = [kind](ui::TComponent*, int, int, TEditorType& k) { k = kind; };
        uitest::PressKey(Qt::Key_F2);
        ASSERT_TRUE(g.EditMode);
        ui::TWinControl* control = g.EditorControl(kind);
        ASSERT_NE(control, nullptr);
        ASSERT_TRUE(control->Visible());
        const auto onCell = [&] {
            const ui::TRect r = g.CellRect(2, 3);
            EXPECT_EQ(control->Left(), r.Left);
            EXPECT_EQ(control->Top(), r.Top);
            EXPECT_EQ(control->Width(), r.Width() - 1);
        };
        onCell();
        g.SetColWidths(2, 110);
        onCell();
        g.SetColWidths(1, 30);
        onCell();
        EXPECT_TRUE(g.EditMode);
    }
}

// The framework's text editor never stays over a check box: a column or row changing size hides
// it once the current cell holds one.
TEST(StringGridSizing, ASizeChangeHidesTheTextEditorOverACheckBox) {
    for (const bool columns : {true, false}) {
        SCOPED_TRACE(columns);
        TEditingGrid e;
        ZOzeVuzuroVize& g = *e.G;
        uitest::PressKey(Qt::Key_F2);
        ASSERT_TRUE(g.EditorMode());
        const auto resize = [&](int size) {
            if (columns)
                g.SetColWidths(4, size);
            else
                g.SetRowHeights(5, size);
        };
        resize(70);
        EXPECT_TRUE(g.EditorMode()) << "a text cell keeps its editor";
        g.AddCheckBox(2, 3, false, false);
        resize(80);
        EXPECT_FALSE(g.EditorMode());
    }
}

// With a column hidden the current cell's check box is looked up in its real column: a width
// change keeps the editor over a text cell beside a check box and hides it over a check box.
TEST(StringGridSizing, TheCheckBoxUnderTheEditorIsLookedUpInItsRealColumn) {
    for (const int boxColumn : {2, 3}) {  // real columns; the current cell is real column 3
        SCOPED_TRACE(boxColumn);
        TEditingGrid e;
        ZOzeVuzuroVize& g = *e.G;
        g.SetColCount(4);
        g.HideColumn(1);
        ASSERT_EQ(g.DisplToRealCol(2), 3);
        g.FocusCell(2, 2);
        uitest::Flush();
        uitest::PressKey(Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        ASSERT_TRUE(g.EditorMode());
        g.AddCheckBox(boxColumn, 2, false, false);
        ASSERT_TRUE(g.HasCheckBox(boxColumn, 2));
        g.SetColWidths(0, 50);
        EXPECT_EQ(g.EditorMode(), boxColumn != 3);
    }
}

// Components the grid refers to without owning them are forgotten when freed, whoever owns them;
// one replaced by another is no longer watched.
TEST(StringGridNotification, FreedComponentsAreForgotten) {
    ui::TForm form(nullptr);
    ZOzeVuzuroVize g(nullptr);
    auto* images = new ui::TImageList(16, 16);  // no owner: only the free notification tells
    auto* sibling = new ui::TImageList(16, 16, &form);
    auto* menu = new ui::TPopupMenu(&form);
    auto* checker = new ZOzeVuzuroVizeCheck(nullptr);
    g.SetGridImages(images);
    g.SetFixedDropDownMenu(menu);
    g.SetCellChecker(checker);
    g.CreateCellGraphic(1, 1)->SetImageIdx(0, haLeft, vaTop);
    delete images;
    EXPECT_EQ(g.GridImages(), nullptr);
    EXPECT_EQ(g.GetCellImageList(), nullptr);
    EXPECT_EQ(g.GetCellGraphicSize(1, 1).X, 0) << "no list to measure from";
    g.SetGridImages(sibling);
    delete menu;
    EXPECT_EQ(g.FixedDropDownMenu(), nullptr);
    EXPECT_EQ(g.GridImages(), sibling);
    delete checker;
    EXPECT_EQ(g.CellChecker(), nullptr);

    // A list replaced by another keeps no link to the grid: freeing it later changes nothing.
    ui::TImageList other(8, 8);
    g.SetGridImages(&other);
    delete sibling;
    EXPECT_EQ(g.GridImages(), &other);
    g.SetGridImages(nullptr);
}

// A component of the kind Base that watches one other component through a property of its own,
// as any component may: the link it shares with the grid must outlive either side letting go.
template <class Base>
class TWatching : public Base {
public:
    template <class... A>
    explicit TWatching(A... a) : Base(a...) {}
    void Watch(ui::TComponent* c) {
        ui::TComponent* old = std::exchange(FWatched, c);
        if (old) this->ReleaseFreeNotification(old);
        if (c) this->FreeNotification(c);
    }

protected:
    bool RefersTo(const ui::TComponent* c) const override { return c && c == FWatched; }
    void Notification(ui::TComponent* c, ui::TOperation op) override {
        Base::Notification(c, op);
        if (op == ui::opRemove && c == FWatched) FWatched = nullptr;
    }

private:
    ui::TComponent* FWatched = nullptr;
};

// One component reached through two references between the same pair (two properties of the
// grid, or a property on each side): one reference let go, then the component freed; every
// property that still pointed at it reads nil (a stale one would be popped up or drawn from).
TEST(StringGridNotification, ASharedComponentLetGoByOnePropertyIsStillForgotten) {
    struct TCase {
        const char* name;
        std::function<void(ZOzeVuzuroVize&, ZOzeVuzuroVize&)> run;
    };
    const std::vector<TCase> cases = {
        {"drop-down menu kept, popup menu let go",
         [](ZOzeVuzuroVize& g, ZOzeVuzuroVize&) {
             auto* menu = new ui::TPopupMenu(nullptr);
             g.SetFixedDropDownMenu(menu);
             g.SetPopupMenu(menu);
             g.SetPopupMenu(nullptr);
             delete menu;
             EXPECT_EQ(g.FixedDropDownMenu(), nullptr);
         }},
        {"popup menu kept, drop-down menu let go",
         [](ZOzeVuzuroVize& g, ZOzeVuzuroVize&) {
             auto* menu = new ui::TPopupMenu(nullptr);
             g.SetPopupMenu(menu);
             g.SetFixedDropDownMenu(menu);
             g.SetFixedDropDownMenu(nullptr);
             delete menu;
             EXPECT_EQ(g.PopupMenu(), nullptr);
         }},
        {"drop-down menu kept, the menu's popup component moved on",
         [](ZOzeVuzuroVize& g, ZOzeVuzuroVize& other) {
             auto* menu = new ui::TPopupMenu(nullptr);
             g.SetFixedDropDownMenu(menu);
             menu->SetPopupComponent(&g);
             menu->SetPopupComponent(&other);
             delete menu;
             EXPECT_EQ(g.FixedDropDownMenu(), nullptr);
         }},
        {"cell checker kept, the checker moved to another grid",
         [](ZOzeVuzuroVize& g, ZOzeVuzuroVize& other) {
             auto* checker = new ZOzeVuzuroVizeCheck(nullptr);
             g.SetCellChecker(checker);
             checker->SetGrid(&other);
             delete checker;
             EXPECT_EQ(g.CellChecker(), nullptr);
         }},
        {"grid images kept, the list's own reference let go",
         [](ZOzeVuzuroVize& g, ZOzeVuzuroVize&) {
             auto* images = new TWatching<ui::TImageList>(16, 16, nullptr);
             images->Watch(&g);
             g.SetGridImages(images);
             images->Watch(nullptr);
             delete images;
             EXPECT_EQ(g.GridImages(), nullptr);
         }},
        {"picture container kept, the container's own reference let go",
         [](ZOzeVuzuroVize& g, ZOzeVuzuroVize&) {
             auto* pictures = new TWatching<TPictureContainer>(nullptr);
             g.SetPictureContainer(pictures);
             pictures->Watch(&g);
             pictures->Watch(nullptr);
             delete pictures;
             EXPECT_EQ(g.PictureContainer(), nullptr);
         }},
        {"the grid let go, the list still watching it",
         [](ZOzeVuzuroVize&, ZOzeVuzuroVize&) {
             TWatching<ui::TImageList> images(16, 16, nullptr);
             {
                 ZOzeVuzuroVize g(nullptr);
                 g.SetGridImages(&images);
                 images.Watch(&g);
                 g.SetGridImages(nullptr);
             }
             images.Watch(nullptr);  // would touch the freed grid had the link gone
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        ZOzeVuzuroVize g(nullptr), other(nullptr);
        c.run(g, other);
    }
}

}  // namespace
}  // namespace grid
