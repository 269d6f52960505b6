// Double and right clicks, the mouse-down and mouse-up steps with the column filter drop-down, and
// the edit and combo shown over fixed cells, driven by real mouse and key messages.
#include "grid/core/filter_settings.h"
#include "grid/core/look_settings.h"
#include "grid/core/navigation_settings.h"
#include "grid/editing/fixed_cell_editors.h"
#include "grid/editing/tests/release_grid.h"
#include "platform/ui/menus.h"
#include "platform/ui/screen.h"
#include "platform/ui/window_messages.h"

namespace editingtest {
namespace {

using grid::TGridPointerAccess;

// ---- fixed-cell editors opened by clicks --------------------------------------------------------------

struct FixedClickCase {
    const char* name;
    // Stored in FixedRowsEdit before the click, so a row pairs the configured trigger with the
    // button really pressed; the two need not agree.
    grid::TGridFixedCellEdit trigger;
    Qt::MouseButton button;
    bool opens;
};

// Runs each case with a menu chooser that returns nullptr, so a popup menu raised by a
// right-button case gets no item chosen and the test goes on without a user.
class FixedCellClick : public ReleaseFixture, public ::testing::WithParamInterface<FixedClickCase> {
protected:
    void TearDown() override {
        // The chooser is set for the whole program, not for one grid, so the earlier one goes back
        // here or later tests would run with this stub.
        ui::SetMenuChooser(previous);
        ReleaseFixture::TearDown();
    }
    // SetMenuChooser hands back the chooser it replaces. As a member initializer the swap happens
    // once the base fixture is constructed and before SetUp, so it is in place before the first
    // click.
    ui::TMenuChooser previous = ui::SetMenuChooser([](ui::TPopupMenu&, ui::TPoint) { return nullptr; });
};

// Presses and releases one button over header cell (3, 0) and looks at the fixed edit. The edit
// object must exist in the refusing cases too; only its visibility tells whether the click opened
// it.
TEST_P(FixedCellClick, OpensTheFixedEditorOverTheHeader) {
    const FixedClickCase& c = GetParam();
    g->MouseActions().FixedRowsEdit = c.trigger;
    const ui::TPoint p = Centre(3, 0);
    uitest::MouseDown(g, p.X, p.Y, c.button);
    uitest::MouseUp(g, p.X, p.Y, c.button);
    uitest::Flush();
    grid::TGridTransEdit* edit = g->FixedEdit();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->Visible(), c.opens);
    // Focus, text and position have a meaning only for an edit that opened, so the refusing cases
    // end here.
    if (!c.opens) return;
    EXPECT_TRUE(edit->Focused());
    // The grid's cells hold their own "col:row", so this text also proves which cell the edit was
    // loaded from.
    EXPECT_EQ(edit->Text(), "3:0");
    const ui::TRect r = g->CellRect(3, 0);
    EXPECT_EQ(edit->Left(), r.Left + 1);
    EXPECT_EQ(edit->Top(), r.Top + 3);
    // The grid remembers the edited header cell in these two fields, apart from its current cell.
    EXPECT_EQ(g->FFixedColEdit, 3);
    EXPECT_EQ(g->FFixedRowEdit, 0);
}

// fceLeftClick is met by either button, while fceRightClick needs the right one; fceDblClick and
// fceNone ignore a single click. The last argument turns each name into the test's suffix, so
// names must be unique and hold no blanks or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Clicks, FixedCellClick,
    ::testing::Values(FixedClickCase{"LeftClickByLeftButton", grid::fceLeftClick, Qt::LeftButton, true},
                      FixedClickCase{"LeftClickByRightButton", grid::fceLeftClick, Qt::RightButton, true},
                      FixedClickCase{"RightClickByRightButton", grid::fceRightClick, Qt::RightButton, true},
                      FixedClickCase{"RightClickNotByLeftButton", grid::fceRightClick, Qt::LeftButton, false},
                      FixedClickCase{"DblClickNotBySingleClick", grid::fceDblClick, Qt::LeftButton, false},
                      FixedClickCase{"NoneNever", grid::fceNone, Qt::RightButton, false}),
    [](const auto& p) { return std::string(p.param.name); });

// The counterpart of the DblClickNotBySingleClick case: under the same trigger a full double click
// does open the edit.
TEST_F(ReleaseFixture, DoubleClickOpensTheFixedEditorUnderFceDblClick) {
    g->MouseActions().FixedRowsEdit = grid::fceDblClick;
    const ui::TPoint p = Centre(2, 0);
    uitest::DoubleClick(g, p.X, p.Y);
    uitest::Flush();
    EXPECT_TRUE(g->FixedEdit()->Visible());
    EXPECT_EQ(g->FixedEdit()->Text(), "2:0");
}

// ---- double clicks on header borders ---------------------------------------------------------------

class HeaderBorder : public ReleaseFixture {
protected:
    void SetUp() override {
        // The base set-up comes first because the lines after it need the grid it provides.
        ReleaseFixture::SetUp();
        g->SetOptions(g->Options() | ui::goColSizing);
        g->MouseActions().AutoSizeColOnDblClick = true;
        // The texts need more than the 40 pixels a column starts with. An auto-sized column
        // therefore shows as wider than 40 and an untouched one as exactly 40, which the tests
        // below rely on.
        for (int c = 0; c < 8; ++c) g->SetCells(c, 0, QStringLiteral("a wide header %1").arg(c));
    }
};

// One pixel inside a column's left edge counts as the border of the column before it. Here that is
// column 0, which is fixed, so neither it nor column 1 may change and no end-of-sizing event may
// come.
TEST_F(HeaderBorder, FirstScrollableColumnsLeftBorderSizesNoFixedColumn) {
    const ui::TRect r = g->CellRect(1, 0);
    int sized = 0;
    g->OnEndColumnSize = [&](ui::TComponent*, int) { ++sized; };
    uitest::DoubleClick(g, r.Left + 1, r.Top + 5);
    uitest::Flush();
    EXPECT_EQ(g->ColWidths(0), 40);
    EXPECT_EQ(g->ColWidths(1), 40);
    EXPECT_EQ(sized, 0);
}

TEST_F(HeaderBorder, LeftBorderOfALaterColumnSizesTheColumnBefore) {
    const ui::TRect r = g->CellRect(3, 0);
    // A list instead of a counter checks two things at once: that the event came once and that it
    // named column 2, the one left of the clicked border.
    QList<int> sized;
    g->OnEndColumnSize = [&](ui::TComponent*, int col) { sized << col; };
    uitest::DoubleClick(g, r.Left + 1, r.Top + 5);
    EXPECT_GT(g->ColWidths(2), 40);
    EXPECT_EQ(g->ColWidths(3), 40);
    EXPECT_EQ(sized, (QList<int>{2}));
}

// With five columns there is free space to the right of column 4, and a double click 2 pixels into
// that space still belongs to the last column's border.
TEST_F(HeaderBorder, RightOfTheLastColumnAutoSizesIt) {
    g->SetColCount(5);
    const ui::TRect r = g->CellRect(4, 0);
    // The click has to land in the client area; without this check a wider grid would make the
    // test fail for a reason that has nothing to do with sizing.
    ASSERT_LT(r.Right + 2, g->ClientWidth());
    uitest::DoubleClick(g, r.Right + 2, r.Top + 5);
    EXPECT_GT(g->ColWidths(4), 40);
    EXPECT_EQ(g->ColWidths(3), 40);
}

// One pixel inside the right edge means column 3 itself, unlike the left-edge clicks above. The
// handler clears allow, so the width stays at 40 although the header text needs more.
TEST_F(HeaderBorder, OnColumnSizeMayRefuseTheAutoSize) {
    g->OnColumnSize = [](ui::TComponent*, int, bool& allow) { allow = false; };
    const ui::TRect r = g->CellRect(3, 0);
    uitest::DoubleClick(g, r.Right - 1, r.Top + 5);
    EXPECT_EQ(g->ColWidths(3), 40);
}

// Drags column 3's border twice as a pair of opposites: a release beyond the last column drops the
// new width, a release within the columns keeps it.
TEST_F(ReleaseFixture, ColumnSizingReleasedOutsideTheGridKeepsTheWidth) {
    g->SetOptions(g->Options() | ui::goColSizing);
    g->SetColCount(4);
    // Four columns must leave at least 30 pixels of client area free, as the release point lies 30
    // pixels beyond the grid's last column.
    ASSERT_LT(g->GridWidth() + 30, g->ClientWidth());
    const ui::TRect r = g->CellRect(3, 0);
    uitest::MouseDown(g, r.Right, r.Top + 5);
    // Proves that the press really began a sizing; otherwise the unchanged width below would say
    // nothing.
    ASSERT_EQ(g->GridState(), ui::gsColSizing);
    uitest::MouseMove(g, g->GridWidth() + 30, r.Top + 5, Qt::LeftButton);
    uitest::MouseUp(g, g->GridWidth() + 30, r.Top + 5);
    EXPECT_EQ(g->ColWidths(3), 40);
    // Dropping the width must still end the drag, or the grid would stay in the sizing state and
    // spoil the second half.
    EXPECT_EQ(g->GridState(), ui::gsNormal);

    // Inside the grid the sizing holds.
    const ui::TRect r1 = g->CellRect(1, 0);
    uitest::MouseDown(g, r1.Right, r1.Top + 5);
    uitest::MouseMove(g, r1.Right + 12, r1.Top + 5, Qt::LeftButton);
    uitest::MouseUp(g, r1.Right + 12, r1.Top + 5);
    // The border moved 12 pixels to the right, so 40 + 12 = 52.
    EXPECT_EQ(g->ColWidths(1), 52);
}

// ---- right clicks ------------------------------------------------------------------------------------

struct RightClickCase {
    const char* name;
    int row;
    // In ascending order, because the test collects the flagged rows from row 0 upwards and
    // compares the vectors directly.
    std::vector<int> flaggedAfter;
};

class RightClickRows : public ReleaseFixture, public ::testing::WithParamInterface<RightClickCase> {
protected:
    void TearDown() override {
        ui::SetMenuChooser(previous);
        ReleaseFixture::TearDown();
    }
    ui::TMenuChooser previous = ui::SetMenuChooser([](ui::TPopupMenu&, ui::TPoint) { return nullptr; });
};

// Flags rows 2 and 3, then right-clicks in column 3. A click on row 3 is inside the selection and
// leaves {2, 3} for the menu to act on; a click on row 6 is outside and leaves {6}.
TEST_P(RightClickRows, AMultiRowSelectionWithAPopupMenuStaysForTheMenu) {
    const RightClickCase& c = GetParam();
    g->MouseActions().SetDisjunctRowSelect(true);
    g->MouseActions().SelectOnRightClick = true;
    ui::TPopupMenu menu(form.get());
    menu.Items().Add("Delete");
    g->SetPopupMenu(&menu);
    QList<QPair<int, int>> rightClicks;
    // This event passes the row before the column, the reverse of OnEditChange and most grid calls
    // here, so the expected pair is {row, 3}.
    g->OnRightClickCell = [&](ui::TComponent*, int row, int col) { rightClicks.append({row, col}); };
    g->SetRowSelect(2, true);
    g->SetRowSelect(3, true);
    const ui::TPoint p = Centre(3, c.row);
    uitest::MouseDown(g, p.X, p.Y, Qt::RightButton);
    uitest::MouseUp(g, p.X, p.Y, Qt::RightButton);
    std::vector<int> flagged;
    for (int r = 0; r < g->RowCount(); ++r)
        if (g->GetRowSelect(r)) flagged.push_back(r);
    EXPECT_EQ(flagged, c.flaggedAfter);
    EXPECT_EQ(rightClicks, (QList<QPair<int, int>>{{c.row, 3}}));
    // The clicked row becomes the current one in both cases, even where the flags stay as they
    // were.
    EXPECT_EQ(g->Row(), c.row);
    // The menu is a local that dies when the test body ends, while the grid lives on into
    // TearDown, so the grid must let go of its address first.
    g->SetPopupMenu(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Clicks, RightClickRows,
                         ::testing::Values(RightClickCase{"InsideKeepsThem", 3, {2, 3}},
                                           RightClickCase{"OutsideTakesOnlyItsRow", 6, {6}}),
                         [](const auto& p) { return std::string(p.param.name); });

// ---- the column filter drop-down ---------------------------------------------------------------------

class FilterDropDown : public ReleaseFixture {
protected:
    void SetUp() override {
        ReleaseFixture::SetUp();
        // Answers for column 2 alone and leaves the list of every other column untouched. It reads
        // entries when the grid asks, so a test can fill or change them after SetUp, even between
        // two openings.
        g->OnGetColumnFilter = [this](ui::TComponent*, int col, QStringList& filter) {
            if (col == 2) filter = entries;
        };
    }
    void ClickButton(int col) {
        // Aims 8 pixels left of the header cell's right edge and 5 below its top, where the
        // drop-down button sits.
        const ui::TRect r = g->CellRect(col, 0);
        Click(r.Right - 8, r.Top + 5);
    }
    // Takes the common base class, so one helper reads both the plain list and the check list.
    QStringList Items(ui::TCustomListBox& list) const {
        QStringList items;
        for (int i = 0; i < list.Items().Count(); ++i) items << list.Items().Strings(i);
        return items;
    }
    QStringList entries;
};

// An entry may be "caption=condition": the list shows the part before the first "=", so "Big=>100"
// appears as "Big", and an entry without one, such as "All", appears whole.
TEST_F(FilterDropDown, ShowsTheCaptionsBeforeTheCondition) {
    entries = {"Big=>100", "Small=<10", "All"};
    // Lists of columns show both which column each event named and that it came once per opening
    // and closing.
    QList<int> shown, closed;
    g->OnFilterShow = [&](ui::TComponent*, int col, bool&) { shown << col; };
    g->OnFilterClose = [&](ui::TComponent*, int col) { closed << col; };
    ClickButton(2);
    ASSERT_TRUE(g->DropList().Visible());
    EXPECT_EQ(Items(g->DropList()), (QStringList{"Big", "Small", "All"}));
    EXPECT_EQ(g->DropList().ItemIndex(), 0);
    EXPECT_EQ(g->FilterCol(), 2);
    EXPECT_EQ(shown, (QList<int>{2}));
    const ui::TRect r = g->CellRect(2, 0);
    EXPECT_EQ(g->DropList().Top(), r.Top + 16);
    EXPECT_EQ(g->DropList().Width(), 150);

    // A click elsewhere closes it.
    ClickCell(6, 10);
    EXPECT_FALSE(TGridPointerAccess::FilterListShown(*g));
    // -1 means that no column's list is open; it must be reset on closing, not just the list
    // hidden.
    EXPECT_EQ(g->FilterCol(), -1);
    EXPECT_EQ(closed, (QList<int>{2}));
}

// Two separate reasons for no list: column 3 gets no entries from the handler, while column 2 has
// one and is stopped by OnFilterShow clearing allow.
TEST_F(FilterDropDown, NothingForAColumnWithoutAListOrWhenRefused) {
    entries = {"x"};
    ClickButton(3);
    EXPECT_FALSE(TGridPointerAccess::FilterListShown(*g));
    g->OnFilterShow = [](ui::TComponent*, int, bool& allow) { allow = false; };
    ClickButton(2);
    EXPECT_FALSE(TGridPointerAccess::FilterListShown(*g));
    EXPECT_EQ(g->FilterCol(), -1);
}

struct CheckCase {
    const char* name;
    QString friendlyName;
    std::vector<bool> checked;  // New York, Paris, Rome
};

class FilterCheckList : public FilterDropDown, public ::testing::WithParamInterface<CheckCase> {};

// Opens the check list over a filter whose FriendlyName is already set and checks which boxes
// start ticked. Names are separated by "|", and each is compared with a whole caption, quoted or
// not. "Rome=Rome*" is matched by its caption Rome, not by its condition.
TEST_P(FilterCheckList, CaptionsWithBlanksMatchQuoted) {
    const CheckCase& c = GetParam();
    entries = {"New York", "Paris", "Rome=Rome*"};
    g->FilterDropDownCheck = true;
    grid::TFilterData& f = g->Filter().Add();
    f.Column = 2;
    f.FriendlyName = c.friendlyName;
    ClickButton(2);
    ui::TCheckListBox& list = g->DropCheckList();
    ASSERT_TRUE(list.Visible());
    // The expected flags go by index, so the order of the items has to be settled first.
    ASSERT_EQ(Items(list), (QStringList{"New York", "Paris", "Rome"}));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(list.Checked(i), c.checked[static_cast<std::size_t>(i)]) << i;
}

// "York|New" ticks nothing: both words occur in "New York", but neither is the whole caption.
INSTANTIATE_TEST_SUITE_P(Clicks, FilterCheckList,
                         ::testing::Values(CheckCase{"Quoted", "\"New York\"|Rome", {true, false, true}},
                                           CheckCase{"Unquoted", "New York|Paris", {true, true, false}},
                                           CheckCase{"PartOfAName", "York|New", {false, false, false}}),
                         [](const auto& p) { return std::string(p.param.name); });

// The grid paints while its list shows, and painting the header glyphs asks each column for its
// first entry only: the entries below the second are still chosen, by a click and by the keys, in
// the plain list and the check list.
TEST_F(FilterDropDown, EveryEntryFiltersAfterTheGridPainted) {
    // Without the fixture's handler the entries come from the column's own cells, through
    // FilterDropDownAuto.
    g->OnGetColumnFilter = nullptr;
    g->FilterDropDownAuto = true;
    struct TCase {
        const char* Name;
        bool Check, Keys;
    };
    for (const TCase c : {TCase{"plain list, click", false, false}, TCase{"plain list, keys", false, true},
                          TCase{"check list, click", true, false}, TCase{"check list, keys", true, true}}) {
        SCOPED_TRACE(c.Name);
        // Each round starts from the full, unfiltered grid; with an old filter left on, the list
        // would be built from fewer rows and the indexes below would not fit.
        g->SetFilterActive(false);
        g->Filter().Clear();
        g->FilterDropDownCheck = c.Check;
        ClickButton(2);
        // Both branches are cast to the shared base because a conditional expression needs one
        // common type.
        ui::TCustomListBox& list = c.Check ? static_cast<ui::TCustomListBox&>(g->DropCheckList())
                                           : static_cast<ui::TCustomListBox&>(g->DropList());
        ASSERT_TRUE(list.Visible());
        // The plain list starts with "(All)"; the entries are sorted ("2:1", "2:10", ...).
        const int third = 2;
        ASSERT_GT(list.Items().Count(), 10);
        const QString chosen = list.Items().Strings(third);
        // Text order puts "2:10" and "2:11" before "2:2". The plain list is "(All)", "2:1",
        // "2:10", so index 2 is "2:10"; the check list has no "(All)", so its index 2 is "2:11".
        ASSERT_EQ(chosen, c.Check ? QStringLiteral("2:11") : QStringLiteral("2:10"));
        g->Repaint();
        // Makes sure the painting really cut the grid's filter list short; index 2 then lies
        // beyond it, which is the situation the choice below must survive.
        ASSERT_LE(g->FilterList().size(), 2) << "the paint asked for the first entry only";
        if (c.Keys) {
            // The plain list starts on its first entry; the check list may start on none.
            for (int i = 0; i < 4 && list.ItemIndex() < third; ++i) uitest::PressKey(Qt::Key_Down);
            // The loop gives up after four presses, so keys that do not reach the list fail here
            // instead of looping for ever. From index 0 two presses are enough, from -1 three.
            ASSERT_EQ(list.ItemIndex(), third);
            if (c.Check)
                uitest::PressKey(Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
            else
                uitest::PressKey(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        } else {
            const ui::TRect item = list.ItemRect(third);
            // In the check list the click has to hit the box, so its centre is used instead of the
            // item's. The points are in the list's own coordinates, since the mouse messages go to
            // the list.
            const ui::TRect box = c.Check ? g->DropCheckList().CheckRect(third) : item;
            const ui::TPoint at{(box.Left + box.Right) / 2, (box.Top + box.Bottom) / 2};
            uitest::MouseDown(&list, at.X, at.Y);
            uitest::MouseUp(&list, at.X, at.Y);
        }
        uitest::Flush();
        EXPECT_TRUE(g->FilterActive());
        // Each cell text in the column is unique, so the header and one matching row remain, and
        // that match moves up to row 1.
        ASSERT_EQ(g->RowCount(), 2) << "one row is left";
        EXPECT_EQ(g->Cells(2, 1), chosen);
        // A click outside closes a list that is still open before the next round. It goes to row
        // 1, the one data row left.
        ClickCell(6, 1);
        g->SetFilterActive(false);
    }
}

TEST_F(FilterDropDown, AutoSizeFitsTheItems) {
    entries = {"Big", "A rather longer entry", "Small"};
    g->FilterDropDown().AutoSize = true;
    ClickButton(2);
    grid::TDropList& list = g->DropList();
    ASSERT_TRUE(list.Visible());
    // The widest text gets 8 pixels of padding; the list's frame is added separately below, as two
    // edges in each direction.
    const int widest = list.Canvas().TextWidth("A rather longer entry") + 8;
    EXPECT_EQ(list.Height(), 3 * list.ItemHeight() + 2 * ui::GetSystemMetrics(ui::SM_CYEDGE));
    EXPECT_EQ(list.Width(), widest + 2 * ui::GetSystemMetrics(ui::SM_CXEDGE));

    // More items than the grid has room for: the height is cut and a scroll bar's width added.
    entries.clear();
    for (int i = 0; i < 40; ++i) entries << QStringLiteral("item %1").arg(i);
    // Closes the list that still shows the three old entries, so the next button click fetches the
    // forty new ones.
    ClickCell(4, 4);
    ClickButton(2);
    // The list may use what is left of the grid's height below the header row.
    const int room = g->GridHeight() - g->RowHeights(0);
    EXPECT_LE(list.Height(), room);
    // The right side is the full width without a scroll bar, so anything above it is the room
    // added for the bar.
    EXPECT_GT(list.Width(), list.Canvas().TextWidth("item 39") + 8 + 2 * ui::GetSystemMetrics(ui::SM_CXEDGE));
}

// ---- the fixed-cell edit and combo ------------------------------------------------------------------

TEST_F(ReleaseFixture, EnterInTheFixedEditStoresAndHidesIt) {
    QList<QString> changes;
    g->OnEditChange = [&](ui::TComponent*, int col, int row, const QString& text) {
        changes << QStringLiteral("%1,%2:%3").arg(col).arg(row).arg(text);
    };
    int done = 0;
    g->OnEditingDone = [&](ui::TComponent*) { ++done; };
    g->EditFixedCell(2, 0, false);
    grid::TGridTransEdit* edit = g->FixedEdit();
    ASSERT_TRUE(edit->Visible());
    // With the whole text selected, the typed N replaces "2:0" instead of being added to it, which
    // gives exactly "N" in the event and in the cell.
    edit->SelectAll();
    uitest::PressKey(Qt::Key_N, Qt::NoModifier, "N");
    EXPECT_EQ(changes.last(), "2,0:N");
    uitest::PressKey(Qt::Key_Return, Qt::NoModifier, "\r");
    EXPECT_FALSE(edit->Visible());
    EXPECT_EQ(g->Cells(2, 0), "N");
    // One edit ends once: hiding the edit also takes the focus from it, and that must not report a
    // second end.
    EXPECT_EQ(done, 1);
}

// Unlike the edit, the combo does not store on Enter: it stays open and the cell keeps "2:0" until
// the focus moves to another control, which stores the text and hides the combo.
TEST_F(ReleaseFixture, EnterInTheFixedComboWaitsForTheFocusToLeave) {
    g->MouseActions().FixedRowsEditor = grid::fceComboEdit;
    g->EditFixedCell(2, 0, false);
    grid::TGridTransCombo* combo = g->FixedComboBox();
    ASSERT_TRUE(combo->Visible());
    EXPECT_FALSE(g->FixedEdit()->Visible());
    combo->SetText("Chosen");
    uitest::PressKey(Qt::Key_Return, Qt::NoModifier, "\r");
    EXPECT_TRUE(combo->Visible());
    EXPECT_EQ(g->Cells(2, 0), "2:0");
    other->SetFocus();
    uitest::Flush();
    EXPECT_FALSE(combo->Visible());
    EXPECT_EQ(g->Cells(2, 0), "Chosen");
}

TEST_F(ReleaseFixture, FixedComboChoiceTellsOnComboChange) {
    g->MouseActions().FixedRowsEditor = grid::fceComboList;
    g->MouseActions().SetFixedComboValues({"one", "two", "three"});
    // The cell's text picks the starting item: "two" is index 1, so one Down key reaches index 2,
    // "three".
    g->SetCells(2, 0, "two");
    QList<QString> changes;
    g->OnComboChange = [&](ui::TComponent*, int col, int row, int index, QString& text) {
        changes << QStringLiteral("%1,%2:%3 %4").arg(col).arg(row).arg(index).arg(text);
    };
    g->EditFixedCell(2, 0, false);
    grid::TGridTransCombo* combo = g->FixedComboBox();
    EXPECT_EQ(combo->ItemIndex(), 1);
    uitest::PressKey(Qt::Key_Down);
    EXPECT_EQ(changes.last(), "2,0:2 three");
}

struct DropWidthCase {
    const char* name;
    // Number of short values put before the widest one, so the combo holds one item more than
    // this.
    int items;
    // Pixels expected on top of the widest text: 8 without a scroll bar and 25 with one, so the
    // bar accounts for 17.
    int extra;
};

class FixedComboDropWidth : public ReleaseFixture, public ::testing::WithParamInterface<DropWidthCase> {};

TEST_P(FixedComboDropWidth, IsTheWidestItemPlusRoomForAScrollBar) {
    const DropWidthCase& c = GetParam();
    g->MouseActions().FixedRowsEditor = grid::fceComboList;
    g->Navigation().AutoComboDropSize = true;
    // The limit that decides on the scroll bar: 10 + 1 = 11 items exceed 8 and need one, 3 + 1 = 4
    // do not.
    g->ControlLook().DropDownCount = 8;
    QStringList values;
    for (int i = 0; i < c.items; ++i) values << QStringLiteral("v%1").arg(i);
    values << "the widest value of all";
    g->MouseActions().SetFixedComboValues(values);
    g->EditFixedCell(2, 0, false);
    grid::TGridTransCombo* combo = g->FixedComboBox();
    EXPECT_EQ(combo->DropWidth(), g->Canvas().TextWidth("the widest value of all") + c.extra);
}

INSTANTIATE_TEST_SUITE_P(Clicks, FixedComboDropWidth,
                         ::testing::Values(DropWidthCase{"WithScrollBar", 10, 25},
                                           DropWidthCase{"WithoutScrollBar", 3, 8}),
                         [](const auto& p) { return std::string(p.param.name); });

// With column 1 hidden, shown and real column numbers differ, and validation must be told the real
// one. The handler also changes the value through its reference, so the upper-case text is what
// gets stored.
TEST_F(ReleaseFixture, CellValidateGetsTheRealColumnAndTheFixedRow) {
    g->HideColumn(1);
    // Starting at -1, which is no column or row, makes the test fail if the handler is never
    // called.
    int col = -1, row = -1;
    g->OnCellValidate = [&](ui::TComponent*, int c, int r, QString& value, bool&) {
        col = c;
        row = r;
        value = value.toUpper();
    };
    g->EditFixedCell(2, 0, false);  // shown column 2 is real column 3
    EXPECT_EQ(g->FixedEdit()->Text(), "3:0");
    g->FixedEdit()->SetText("x");
    uitest::PressKey(Qt::Key_Return, Qt::NoModifier, "\r");
    EXPECT_EQ(col, 3);
    EXPECT_EQ(row, 0);
    // GetCellEx is asked for real column 3, the number the validation got, not for shown column 2.
    EXPECT_EQ(g->GetCellEx(3, 0), "X");
}

TEST_F(ReleaseFixture, ARefusedFixedValueKeepsItsEditorOpenAndFocused) {
    // Puts the current cell well away from the header, so that a move to the refused cell would
    // show in Col and Row.
    g->MoveColRow(4, 5, true, true);
    bool refuse = true;
    // Captures refuse by reference: setting it to false later lets the same open editor close
    // without a new handler.
    g->OnCellValidate = [&](ui::TComponent*, int, int, QString&, bool& valid) { valid = !refuse; };
    int done = 0;
    g->OnEditingDone = [&](ui::TComponent*) { ++done; };
    g->EditFixedCell(2, 0, false);
    grid::TGridTransEdit* edit = g->FixedEdit();
    edit->SetText("no");

    // Enter: the edit stays, with the focus; the header is not made the grid's current cell.
    uitest::PressKey(Qt::Key_Return, Qt::NoModifier, "\r");
    EXPECT_TRUE(edit->Visible());
    EXPECT_TRUE(edit->Focused());
    EXPECT_EQ(g->Col(), 4);
    EXPECT_EQ(g->Row(), 5);

    // Leaving for another control: the focus comes back.
    other->SetFocus();
    uitest::Flush();
    EXPECT_TRUE(edit->Visible());
    EXPECT_TRUE(edit->Focused());
    // A refusal stores nothing: the typed "no" stays in the edit while the cell keeps its old
    // text, and OnEditingDone has not come.
    EXPECT_EQ(g->Cells(2, 0), "2:0");
    EXPECT_EQ(done, 0);
    EXPECT_EQ(g->Col(), 4);
    EXPECT_EQ(g->Row(), 5);

    // A second fixed editor cannot open while this one refuses to close.
    g->EditFixedCell(3, 0, false);
    // FCol still names the first cell, so the second call neither moved the edit nor loaded it
    // anew.
    EXPECT_EQ(edit->FCol, 2);

    // The refusal must not leave the editor stuck: once the value is accepted, one Enter stores
    // it, hides the edit and reports the end a single time.
    refuse = false;
    uitest::PressKey(Qt::Key_Return, Qt::NoModifier, "\r");
    EXPECT_FALSE(edit->Visible());
    EXPECT_EQ(g->Cells(2, 0), "no");
    EXPECT_EQ(done, 1);
}

// Row 1, the second fixed row, serves as the filter row. Enter there sets a filter on column 2
// instead of ending as a plain header edit.
TEST_F(ReleaseFixture, FilterEditCellAppliesItsTextAsTheColumnFilter) {
    g->SetRowCount(12);
    g->SetFixedRows(2);
    g->FilterEdit().SetEnabled(true);
    g->FilterEdit().SetRow(1);
    g->EditFixedCell(2, 1, true);
    grid::TGridTransEdit* edit = g->FixedEdit();
    ASSERT_TRUE(edit->Visible());
    // A header edit starts 1 pixel inside its cell; in the filter row it starts another 19 pixels
    // further right.
    EXPECT_EQ(edit->Left(), g->CellRect(2, 1).Left + 1 + 19);
    edit->SetText("2:5");
    uitest::PressKey(Qt::Key_Return, Qt::NoModifier, "\r");
    EXPECT_FALSE(edit->Visible());
    EXPECT_TRUE(g->Filter().HasFilter(2));
}

}  // namespace
}  // namespace editingtest

namespace editingtest {
namespace {

// ---- disjunct cell clicks ----------------------------------------------------------------------------

TEST_F(ReleaseFixture, DisjunctCellClicksAddToggleAndReplace) {
    g->MouseActions().SetDisjunctCellSelect(true);
    // Decodes the packed selection keys into (col, row) pairs and sorts them, so the expected
    // lists do not depend on the order in which the cells were clicked.
    auto selected = [this] {
        std::vector<std::pair<int, int>> cells;
        for (std::int64_t k : g->SelectedCells())
            cells.emplace_back(grid::ZOzeVuzuroVize::CellSelectionKeyCol(k),
                               grid::ZOzeVuzuroVize::CellSelectionKeyRow(k));
        std::sort(cells.begin(), cells.end());
        return cells;
    };
    using Cells = std::vector<std::pair<int, int>>;
    ClickCell(2, 3);
    EXPECT_EQ(selected(), (Cells{{2, 3}}));
    const ui::TPoint p = Centre(4, 5);
    Click(p.X, p.Y, Qt::ControlModifier);
    EXPECT_EQ(selected(), (Cells{{2, 3}, {4, 5}}));
    const ui::TPoint q = Centre(2, 3);
    // A Ctrl+click on a cell that is already selected takes it out again and leaves the others
    // alone.
    Click(q.X, q.Y, Qt::ControlModifier);
    EXPECT_EQ(selected(), (Cells{{4, 5}}));
    ClickCell(1, 1);
    EXPECT_EQ(selected(), (Cells{{1, 1}}));

    // OnSelectCell refusing adds nothing: a Ctrl+click leaves the list as it is, a plain click
    // (whose press starts a new list) leaves it empty.
    g->OnSelectCell = [](ui::TControl*, int col, int, bool& canSelect) { canSelect = col != 6; };
    const ui::TPoint r = Centre(6, 6);
    Click(r.X, r.Y, Qt::ControlModifier);
    EXPECT_EQ(selected(), (Cells{{1, 1}}));
    ClickCell(6, 6);
    EXPECT_EQ(selected(), Cells{});
}

}  // namespace
}  // namespace editingtest
