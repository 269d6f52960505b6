// The left button's release: touch taps and flicks, fixed-cell sizing, sorting on a header click,
// column and row moves and the fill drag, driven by real press and release messages.
#include <QImage>
#include <cstdint>
#include <tuple>
#include <vector>

#include "grid/core/cell_graphics.h"
#include "grid/core/look_settings.h"
#include "grid/core/navigation_settings.h"
#include "grid/core/support_lists.h"
#include "grid/core/undo_redo.h"
#include "grid/editing/tests/release_grid.h"

namespace editingtest {
namespace {

using grid::TGridPointerAccess;

// ---- touch ----------------------------------------------------------------------------------------

// A column of unchecked boxes; the tap toggles the tapped box alone, and `OnCheckBoxClick` hears
// what a press on the same box tells it: the shown cell and the box's new state.
TEST_F(ReleaseFixture, TouchTapSelectsTheCellAndTogglesAnEditableCheckBox) {
    struct TCase {
        const char* Name;
        int HiddenCol, HiddenRow;  // real, before the tap (-1: none)
        int BoxCol;                // the real column of boxes
        ui::TPoint At;             // the tapped cell as shown
        int RealRow;               // the real row of the tapped box
    };
    const TCase cases[] = {
        {"nothing hidden", -1, -1, 3, {3, 4}, 4},
        {"a column and a row hidden before the box", 1, 3, 2, {1, 5}, 6},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TearDown();
        SetUp();
        g->MouseActions().TouchScroll = true;
        g->SetOptions(g->Options() | ui::goEditing);
        for (int r = g->FixedRows(); r < g->RowCount(); ++r) g->AddCheckBox(c.BoxCol, r, false, false);
        const int realRows = g->RowCount();
        if (c.HiddenCol >= 0) g->HideColumn(c.HiddenCol);
        if (c.HiddenRow >= 0) g->HideRow(c.HiddenRow);
        std::vector<std::tuple<int, int, bool>> clicks;
        g->OnCheckBoxClick = [&](ui::TComponent*, int col, int row, bool state) {
            clicks.emplace_back(col, row, state);
        };
        const ui::TPoint p = Centre(c.At.X, c.At.Y);
        TGridPointerAccess::StartTouch(*g, p);
        uitest::FakeClock().Advance(80);
        uitest::MouseUp(g, p.X + 1, p.Y);

        EXPECT_EQ(g->Col(), c.At.X);
        EXPECT_EQ(g->Row(), c.At.Y);
        for (int r = 1; r < realRows; ++r) {
            bool state = false;
            g->GetCheckBoxState(c.BoxCol, r, state);
            EXPECT_EQ(state, r == c.RealRow) << "the box of real row " << r;
        }
        EXPECT_EQ(clicks, (std::vector<std::tuple<int, int, bool>>{{c.At.X, c.At.Y, true}}));
        EXPECT_FALSE(g->FScrollStart);
        EXPECT_EQ(g->ptdown.X, -1);

        // Refused by CanEditCell: the cell is selected, the box stays.
        g->OnCanEditCell = [](ui::TComponent*, int, int, bool& canEdit) { canEdit = false; };
        TGridPointerAccess::StartTouch(*g, p);
        uitest::MouseUp(g, p.X, p.Y);
        bool state = false;
        g->GetCheckBoxState(c.BoxCol, c.RealRow, state);
        EXPECT_TRUE(state);
        EXPECT_EQ(clicks.size(), 1u);
    }
}

struct FlickCase {
    const char* name;
    int topAtPress, topAtRelease;
    int releaseDy;        // release point minus press point
    std::int64_t heldMs;  // press to release
    int topAfter50, topAfterAll;
};

class TouchFlick : public ReleaseFixture, public ::testing::WithParamInterface<FlickCase> {};

TEST_P(TouchFlick, GlidesTenRowsAtTenMillisecondsEachWithinHalfASecond) {
    const FlickCase& c = GetParam();
    g->SetRowCount(60);
    g->MouseActions().TouchScroll = true;
    g->SetTopRow(c.topAtPress);
    const ui::TPoint p = Centre(2, 5);
    TGridPointerAccess::StartTouch(*g, p);
    g->SetTopRow(c.topAtRelease);  // what the drag scrolled
    uitest::FakeClock().Advance(c.heldMs);
    uitest::MouseUp(g, p.X, p.Y + c.releaseDy);
    EXPECT_EQ(g->TopRow(), c.topAtRelease);
    uitest::FakeClock().Advance(50);
    EXPECT_EQ(g->TopRow(), c.topAfter50);
    uitest::FakeClock().Advance(60);
    EXPECT_EQ(g->TopRow(), c.topAfterAll);
    uitest::FakeClock().Advance(500);
    EXPECT_EQ(g->TopRow(), c.topAfterAll);  // the timer stopped
}

INSTANTIATE_TEST_SUITE_P(Release, TouchFlick,
                         ::testing::Values(FlickCase{"Upwards", 3, 6, -60, 200, 11, 16},
                                           FlickCase{"DownwardsStopsAtFixedRows", 9, 6, 60, 200, 1, 1},
                                           FlickCase{"AfterHalfASecondNone", 3, 6, -60, 600, 6, 6}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(ReleaseFixture, HorizontalTouchTapKeepsTheLeftColumn) {
    g->SetColCount(30);
    g->MouseActions().TouchScroll = true;
    g->SetLeftCol(4);
    const ui::TPoint p = Centre(7, 3);
    TGridPointerAccess::StartTouch(*g, p);
    uitest::MouseUp(g, p.X + 6, p.Y + 1);
    EXPECT_EQ(g->Col(), 7);
    EXPECT_EQ(g->Row(), 3);
    EXPECT_EQ(g->LeftCol(), 4);
}

// ---- held cell buttons ---------------------------------------------------------------------------

TEST_F(ReleaseFixture, AHeldCellButtonClicksOnceWhenReleasedInsideNeverOutside) {
    g->SetOptions(g->Options() | ui::goEditing);
    g->AddButton(3, 4, 30, 14, "Go", grid::haCenter, grid::vaCenter);
    QList<QPair<int, int>> clicks;
    g->OnButtonClick = [&](ui::TComponent*, int col, int row) { clicks.append({col, row}); };
    const ui::TRect b = g->GetCellButtonRect(3, 4);
    ASSERT_FALSE(b.IsEmpty());

    // What the press on the button leaves (the grid's own press, not the framework's).
    g->FPushedCellButton = {3, 4};
    uitest::MouseUp(g, (b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2);
    EXPECT_EQ(clicks, (QList<QPair<int, int>>{{3, 4}}));
    EXPECT_EQ(g->FPushedCellButton, (ui::TPoint{-1, -1}));

    g->FPushedCellButton = {3, 4};
    const ui::TPoint away = Centre(5, 7);
    uitest::MouseUp(g, away.X, away.Y);
    EXPECT_EQ(clicks.size(), 1);
    EXPECT_EQ(g->FPushedCellButton, (ui::TPoint{-1, -1}));
}

// ---- fixed-cell sizing ----------------------------------------------------------------------------

TEST_F(ReleaseFixture, FixedSizingReleasedBeforeTheLineStartGivesZeroNeverNegative) {
    g->SetFixedCols(2);
    g->SetFixedRows(2);
    int endedCol = -1, endedRow = -1;
    g->OnEndColumnSize = [&](ui::TComponent*, int col) { endedCol = col; };
    g->OnEndRowSize = [&](ui::TComponent*, int row) { endedRow = row; };

    // Column 1 starts at 40: released at 65 it is 25 wide, released at 20 it is 0 wide.
    TGridPointerAccess::StartFixedColSizing(*g, 1);
    uitest::MouseUp(g, 65, 10);
    EXPECT_EQ(g->ColWidths(1), 25);
    EXPECT_EQ(endedCol, 1);
    TGridPointerAccess::StartFixedColSizing(*g, 1);
    uitest::MouseUp(g, 20, 10);
    EXPECT_EQ(g->ColWidths(1), 0);
    EXPECT_FALSE(g->FSizingFixed);

    // Row 1 starts at 20.
    TGridPointerAccess::StartFixedRowSizing(*g, 1);
    uitest::MouseUp(g, 10, 33);
    EXPECT_EQ(g->RowHeights(1), 13);
    EXPECT_EQ(endedRow, 1);
    TGridPointerAccess::StartFixedRowSizing(*g, 1);
    uitest::MouseUp(g, 10, 5);
    EXPECT_EQ(g->RowHeights(1), 0);
}

TEST_F(ReleaseFixture, UpdateColumnSizeMayChangeTheFixedWidthOnceMore) {
    g->OnUpdateColumnSize = [](ui::TComponent*, int, int& width) { width += 7; };
    TGridPointerAccess::StartFixedColSizing(*g, 0);
    uitest::MouseUp(g, 30, 10);
    EXPECT_EQ(g->ColWidths(0), 37);
}

// ---- sorting on a header click --------------------------------------------------------------------

// Ctrl and a letter, as the keyboard sends them (the control character as the text).
void PressCtrl(char letter) {
    uitest::PressKey(Qt::Key_A + (letter - 'a'), Qt::ControlModifier, QString(QChar(letter - 'a' + 1)));
    ui::SetKeyState(ui::VK_CONTROL, false);
    uitest::Flush();
}

class SortFixture : public ReleaseFixture {
protected:
    void SetUp() override {
        ReleaseFixture::SetUp();
        g->SortSettings().SetShow(true);
        const QStringList two = {"b", "d", "a", "c", "b", "e", "a", "d", "c", "f", "a"};
        for (int r = 1; r < 12; ++r) {
            g->SetCells(2, r, two[r - 1]);
            g->SetCells(1, r, QString::number(r));
        }
        g->InitSortXRef();
        sorts.clear();
        g->OnClickSort = [this](ui::TComponent*, int col) { sorts << col; };
    }
    QList<int> sorts;
};

TEST_F(SortFixture, WithUndoSortThreeClicksGiveAscendingDescendingUnsorted) {
    g->SortSettings().UndoSort = true;
    const QStringList original = Column(2);

    ClickCell(2, 0);
    QStringList ascending = original;
    std::sort(ascending.begin(), ascending.end());
    EXPECT_EQ(Column(2), ascending);
    EXPECT_EQ(g->SortSettings().Column, 2);
    EXPECT_EQ(g->SortSettings().Direction, grid::sdAscending);

    ClickCell(2, 0);
    QStringList descending = ascending;
    std::reverse(descending.begin(), descending.end());
    EXPECT_EQ(Column(2), descending);
    EXPECT_EQ(g->SortSettings().Direction, grid::sdDescending);

    ClickCell(2, 0);
    EXPECT_EQ(Column(2), original);
    EXPECT_EQ(g->SortSettings().Column, -1);
    EXPECT_EQ(sorts, (QList<int>{2, 2, -1}));
}

TEST_F(SortFixture, WithoutUndoSortTheThirdClickSortsAscendingAgain) {
    for (int i = 0; i < 3; ++i) ClickCell(2, 0);
    EXPECT_EQ(g->SortSettings().Column, 2);
    EXPECT_EQ(g->SortSettings().Direction, grid::sdAscending);
}

TEST_F(SortFixture, CtrlClickAddsAnIndexColumnAPlainClickLeavesItAlone) {
    g->SortSettings().IndexShow = true;
    g->SortSettings().IndexSortKey = grid::ikCtrl;
    grid::TSortIndexList& list = g->SortIndexes();

    ClickCell(2, 0);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.GetSortColumns(0), 2);

    ui::SetKeyState(ui::VK_CONTROL, true);
    const ui::TPoint p = Centre(1, 0);
    Click(p.X, p.Y, Qt::ControlModifier);
    ui::SetKeyState(ui::VK_CONTROL, false);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.GetSortColumns(1), 1);
    EXPECT_TRUE(list.GetSortDirections(1));
    EXPECT_EQ(g->SortSettings().Column, 2);
    // Rows sorted on column 2, then column 1 inside equal texts.
    EXPECT_EQ(g->Cells(2, 1), "a");
    EXPECT_EQ(g->Cells(1, 1), "3");
    EXPECT_EQ(g->Cells(1, 2), "7");

    ClickCell(1, 0);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.GetSortColumns(0), 1);
    EXPECT_EQ(g->SortSettings().Column, 1);
    // A plain click on the only index column turns its direction.
    ClickCell(1, 0);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_FALSE(list.GetSortDirections(0));
}

TEST_F(SortFixture, NoSortFromAFilteredColumnsButtonZone) {
    g->OnGetColumnFilter = [](ui::TComponent*, int col, QStringList& filter) {
        if (col == 2)
            filter << "a"
                   << "b";
    };
    const ui::TRect r = g->CellRect(2, 0);
    Click(r.Right - 8, r.Top + 5);
    EXPECT_EQ(g->SortSettings().Column, -1);
    EXPECT_TRUE(sorts.isEmpty());
    ClickCell(2, 0);  // the middle of the header sorts
    EXPECT_EQ(g->SortSettings().Column, 2);
}

TEST_F(SortFixture, NoSortWhenRefusedIgnoredOrNotAHeaderRow) {
    g->OnCanSort = [](ui::TComponent*, int col, bool& doSort) { doSort = col != 2; };
    ClickCell(2, 0);
    EXPECT_EQ(g->SortSettings().Column, -1);
    ClickCell(3, 2);  // a data row
    EXPECT_EQ(g->SortSettings().Column, -1);
    ClickCell(0, 0);  // the corner
    EXPECT_EQ(g->SortSettings().Column, -1);
    ClickCell(3, 0);
    EXPECT_EQ(g->SortSettings().Column, 3);
    EXPECT_EQ(sorts, (QList<int>{3}));
}

TEST_F(SortFixture, BorderDoubleClickAutoSizesAndSortsNothing) {
    g->SetOptions(g->Options() | ui::goColSizing);
    g->MouseActions().AutoSizeColOnDblClick = true;
    g->SetCells(2, 0, "a much longer header");
    const ui::TRect r = g->CellRect(2, 0);
    uitest::DoubleClick(g, r.Right - 1, r.Top + 5);
    uitest::Flush();
    EXPECT_GT(g->ColWidths(2), 40);
    EXPECT_EQ(g->SortSettings().Column, -1);
    EXPECT_TRUE(sorts.isEmpty());
    ClickCell(2, 0);
    EXPECT_EQ(g->SortSettings().Column, 2);
}

// ---- moves ------------------------------------------------------------------------------------------

struct MoveCase {
    const char* name;
    int from, to, sortedOn, sortedAfter;
};

class ColumnMove : public ReleaseFixture, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(ColumnMove, TheSortColumnFollowsAHeaderDrag) {
    const MoveCase& c = GetParam();
    g->SetOptions(g->Options() | ui::goColMoving);
    g->SortSettings().SetShow(true);
    g->SortSettings().Column = c.sortedOn;
    const QString moved = g->Cells(c.from, 3);
    HeaderDrag(c.from, c.to);
    ASSERT_EQ(g->Cells(c.to, 3), moved);
    EXPECT_EQ(g->SortSettings().Column, c.sortedAfter);
    EXPECT_EQ(g->GridState(), ui::gsNormal);
}

INSTANTIATE_TEST_SUITE_P(Release, ColumnMove,
                         ::testing::Values(MoveCase{"TwoToFiveSortedOnFive", 2, 5, 5, 5},
                                           MoveCase{"FiveToTwoSortedOnTwo", 5, 2, 2, 3},
                                           MoveCase{"TwoToFiveSortedOnTwo", 2, 5, 2, 5},
                                           MoveCase{"TwoToFiveSortedOnThree", 2, 5, 3, 2},
                                           MoveCase{"TwoToFiveSortedOnSix", 2, 5, 6, 6}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(ReleaseFixture, ColumnMoveCarriesTheIndexSortColumnsAndTheCurrentColumn) {
    g->SortSettings().IndexShow = true;
    g->SortIndexes().AddIndex(5, false);
    g->SortIndexes().AddIndex(3, true);
    g->MoveColRow(3, 4, true, true);
    g->MoveColumn(5, 2);
    EXPECT_EQ(g->SortIndexes().GetSortColumns(0), 2);
    EXPECT_FALSE(g->SortIndexes().GetSortDirections(0));
    EXPECT_EQ(g->SortIndexes().GetSortColumns(1), 4);
    EXPECT_EQ(g->Col(), 4);
    EXPECT_EQ(g->Row(), 4);
}

TEST_F(ReleaseFixture, RowMoveTellsOnRowMovedOnce) {
    QList<QPair<int, int>> moves;
    g->OnRowMoved = [&](ui::TControl*, int from, int to) { moves.append({from, to}); };
    const QString moved = g->Cells(3, 2);
    g->MoveRow(2, 6);
    EXPECT_EQ(g->Cells(3, 6), moved);
    EXPECT_EQ(moves, (QList<QPair<int, int>>{{2, 6}}));
}

// ---- undo after a column move ----------------------------------------------------------------------

// The grid as the user sees it: each displayed row's texts, and where each merged block stands.
QString Shown(const grid::ZOzeVuzuroVize& g) {
    QStringList lines;
    for (int r = 0; r < g.RowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < g.ColCount(); ++c) {
            const int real = g.RealColIndex(c);
            QString cell = g.Cells(real, r);
            if (g.IsMergedCell(real, r)) {
                const ui::TPoint base = g.BaseCell(real, r), span = g.CellSpan(base.X, base.Y);
                cell += QStringLiteral("[%1,%2 %3x%4]").arg(base.X).arg(base.Y).arg(span.X).arg(span.Y);
            }
            row << cell;
        }
        lines << row.join(' ');
    }
    return lines.join('\n');
}

// A click on a header sorts the rows and shows the sort on the header; Ctrl+Z puts the rows back
// and the header with them (no sort glyph where none was, the earlier column and direction where
// one was), and Ctrl+Y gives the sort and its glyph again.
TEST_F(SortFixture, CtrlZAfterAHeaderClickGivesBackTheHeadersSort) {
    grid::TZvGridUndoRedo& store = Recording();
    // The header row as painted.
    const auto header = [this] {
        g->Repaint();
        return g->Surface().copy(0, 0, g->ClientWidth(), g->RowHeights(0));
    };
    struct TState {
        QStringList Rows;
        int Column;
        grid::TSortDirection Direction;
        QImage Header;
    };
    const auto state = [&] {
        return TState{Column(2), g->SortSettings().Column, g->SortSettings().Direction, header()};
    };
    const auto same = [](const TState& a, const TState& b, const char* what) {
        SCOPED_TRACE(what);
        EXPECT_EQ(a.Rows, b.Rows);
        EXPECT_EQ(a.Column, b.Column);
        EXPECT_EQ(a.Direction, b.Direction);
        EXPECT_TRUE(a.Header == b.Header) << "the header looks as it did";
    };
    const TState unsorted = state();
    ASSERT_EQ(unsorted.Column, -1);
    ClickCell(2, 0);
    const TState ascending = state();
    ASSERT_EQ(ascending.Column, 2);
    ASSERT_NE(ascending.Rows, unsorted.Rows);
    ASSERT_FALSE(ascending.Header == unsorted.Header) << "the glyph shows";
    ClickCell(2, 0);
    const TState descending = state();
    ASSERT_EQ(descending.Direction, grid::sdDescending);
    ClickCell(1, 0);
    const TState byFirst = state();
    ASSERT_EQ(byFirst.Column, 1);

    PressCtrl('z');
    same(state(), descending, "the click on column 1 undone");
    PressCtrl('z');
    same(state(), ascending, "the descending click undone");
    PressCtrl('z');
    same(state(), unsorted, "the first click undone");
    EXPECT_FALSE(store.CanUndo());
    PressCtrl('y');
    same(state(), ascending, "the first click redone");
    PressCtrl('y');
    PressCtrl('y');
    same(state(), byFirst, "every click redone");
}

// An edit typed into a cell, two clicks on a header (ascending, then descending, which reverses the
// rows and so takes a merged block of two rows apart), then a header drag that moves a column out
// of the block's columns: the history goes on through the drag, and Ctrl+Z, one press at a time,
// gives back each state before the last thing done down to the start (the block merged again where
// it was, the column back); Ctrl+Y gives every step again.
TEST_F(SortFixture, CtrlZAfterAHeaderDragThatTearsASplitBlockGoesBackStepByStep) {
    grid::TZvGridUndoRedo& store = Recording();
    g->SetOptions(g->Options() | ui::goEditing | ui::goColMoving);
    g->MergeCells(2, 3, 2, 2);
    std::vector<QString> states{Shown(*g)};
    std::vector<int> levels{store.Level()};
    const auto done = [&](const char* what) {
        SCOPED_TRACE(what);
        ASSERT_TRUE(store.CanUndo());
        if (store.Level() == levels.back()) return;  // nothing to take back (a sort that kept the order)
        states.push_back(Shown(*g));
        levels.push_back(store.Level());
    };
    ClickCell(5, 7);
    for (const QChar ch : QStringLiteral("xy"))
        uitest::PressKey(ch.toUpper().unicode(), Qt::NoModifier, QString(ch));
    uitest::PressKey(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    uitest::Flush();
    ASSERT_EQ(g->Cells(5, 7), "xy");
    done("the edit");
    ClickCell(1, 0);
    done("the first click on the header");
    ClickCell(1, 0);
    ASSERT_EQ(g->SortSettings().Direction, grid::sdDescending);
    ASSERT_EQ(g->Cells(1, 1), "11");
    ASSERT_FALSE(g->IsMergedCell(2, 8)) << "the descending sort takes the block apart";
    done("the descending sort");
    const QString moved = g->Cells(3, 5);
    HeaderDrag(3, 6);
    ASSERT_EQ(g->Cells(6, 5), moved) << "the drag moved the column";
    done("the header drag");
    // The first click keeps the rows' order but shows the sort on the header: a step too.
    ASSERT_EQ(states.size(), 5u) << "the edit, both clicks and the drag are steps";

    for (std::size_t k = states.size() - 1; k > 0; --k) {
        PressCtrl('z');
        EXPECT_EQ(Shown(*g).toStdString(), states[k - 1].toStdString()) << "Ctrl+Z back to state " << k - 1;
        EXPECT_EQ(store.Level(), levels[k - 1]);
    }
    EXPECT_FALSE(store.CanUndo());
    EXPECT_TRUE(g->IsMergedCell(2, 3) && g->IsBaseCell(2, 3));
    EXPECT_EQ(g->CellSpan(2, 3), (ui::TPoint{1, 1}));
    for (std::size_t k = 1; k < states.size(); ++k) {
        PressCtrl('y');
        EXPECT_EQ(Shown(*g).toStdString(), states[k].toStdString()) << "Ctrl+Y to state " << k;
    }
}

// A history that holds a column move: a block over columns 2 and 3 of row 3, torn by dragging
// column 3's header to column 6, a recorded step.
class ColumnHistoryFixture : public ReleaseFixture {
protected:
    void SetUp() override {
        ReleaseFixture::SetUp();
        Recording();
        g->SetOptions(g->Options() | ui::goColMoving);
        g->MergeCells(2, 3, 2, 1);
        HeaderDrag(3, 6);
        ASSERT_TRUE(undoStore->CanUndo());
    }
};

// Once the history holds a column move, an exchange of two columns is recorded too, as an exchange:
// its undo exchanges them again, so the column order list, which column is hidden and the widths
// are what they were before it, and a later reset of the order keeps the block whole.
TEST_F(ColumnHistoryFixture, UndoingARecordedColumnExchangeExchangesThemBack) {
    g->SetColWidths(4, 55);
    g->HideColumn(2);
    const int o2 = g->ColumnOrder().Items(2), o4 = g->ColumnOrder().Items(4);
    const QString c2 = g->Cells(2, 1), c4 = g->Cells(4, 1);
    g->SwapColumns(2, 4);
    ASSERT_EQ(g->Cells(2, 1), c4);
    undoStore->Undo();
    EXPECT_EQ(g->Cells(2, 1), "2:1");
    EXPECT_EQ(g->Cells(2, 1), c2);
    EXPECT_EQ(g->Cells(4, 1), c4);
    EXPECT_FALSE(g->ColumnVisible(2));
    EXPECT_TRUE(g->ColumnVisible(4));
    EXPECT_EQ(g->ColumnOrder().Items(2), o2);
    EXPECT_EQ(g->ColumnOrder().Items(4), o4);
    EXPECT_EQ(g->ColWidths(g->RealToDisplCol(4)), 55);
    undoStore->Redo();
    EXPECT_EQ(g->Cells(2, 1), c4);
    EXPECT_EQ(g->ColumnOrder().Items(2), o2);
    EXPECT_EQ(g->ColumnOrder().Items(4), o4);
    EXPECT_FALSE(g->ColumnVisible(2));
    undoStore->Undo();
    undoStore->Undo();  // the drag
    EXPECT_EQ(g->Cells(2, 1), "2:1");
    EXPECT_TRUE(g->IsBaseCell(2, 3));
    EXPECT_EQ(g->CellSpan(2, 3), (ui::TPoint{1, 0})) << "the block merged again";
    g->UnHideColumn(2);
    g->ResetColumnOrder();
    EXPECT_EQ(g->CellSpan(2, 3), (ui::TPoint{1, 0})) << "the order reset keeps the block";
    for (int c = 0; c < g->ColCount(); ++c) EXPECT_EQ(g->Cells(c, 1), QStringLiteral("%1:1").arg(c));
}

// A lower column count that takes away a column a recorded column move names ends the grid's
// history, as removing columns does: an undo then restores no block over other columns.
TEST_F(ColumnHistoryFixture, AColumnCountThatDropsAMovedColumnEndsTheHistory) {
    g->SetColCount(5);
    undoStore->Undo();
    EXPECT_FALSE(g->IsMergedCell(3, 3));
    EXPECT_FALSE(g->IsMergedCell(2, 3));
    for (int c = 0; c < g->ColCount(); ++c)
        EXPECT_EQ(g->CellSpan(c, 3), (ui::TPoint{0, 0})) << "no block over column " << c;
}

// ---- the fill drag ---------------------------------------------------------------------------------

TEST_F(ReleaseFixture, FillDragRepeatsTheCopiedBlockAndTellsBothSelections) {
    g->Navigation().AllowSmartClipboard = true;
    g->SetOptions(g->Options() | ui::goEditing | ui::goRangeSelect);
    g->SetCells(1, 1, "a");
    g->SetCells(1, 2, "b");
    const ui::TGridRect block{1, 1, 1, 2};
    g->SetSelection(block);
    g->CopySelectionToClipboard();
    TGridPointerAccess::StartFillDrag(*g, block);
    const ui::TGridRect grown{1, 1, 1, 6};
    g->SetSelection(grown);

    QList<QPair<ui::TGridRect, ui::TGridRect>> resize, resized;
    g->OnSelectionResize = [&](ui::TComponent*, const ui::TGridRect& o, const ui::TGridRect& n) {
        resize.append({o, n});
    };
    g->OnSelectionResized = [&](ui::TComponent*, const ui::TGridRect& o, const ui::TGridRect& n) {
        resized.append({o, n});
    };
    const ui::TPoint p = Centre(1, 6);
    uitest::MouseUp(g, p.X, p.Y);

    EXPECT_EQ(Column(1).mid(0, 7), (QStringList{"a", "b", "a", "b", "a", "b", "1:7"}));
    ASSERT_EQ(resize.size(), 1);
    ASSERT_EQ(resized.size(), 1);
    EXPECT_EQ(resize[0].first, block);
    EXPECT_EQ(resize[0].second, grown);
    EXPECT_EQ(resized[0].first, block);
    EXPECT_EQ(resized[0].second, grown);
    EXPECT_FALSE(g->FMouseResize);
}

}  // namespace
}  // namespace editingtest
