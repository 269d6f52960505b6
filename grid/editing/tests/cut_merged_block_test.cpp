// Ctrl+X on a merged block, then undo and redo: the cut is one step that gives back every cell's own
// text (a covered cell's too) and the block, and never shows a text the block kept hidden; and a
// click on a selected block whose base the scroll bars took away brings the base into view.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../../core/tests/merged_blocks_check.h"
#include "grid/core/navigation_settings.h"
#include "grid/core/small_settings.h"
#include "grid/core/undo_redo.h"
#include "grid/editing/tests/release_grid.h"

namespace editingtest {
namespace {

using G = grid::ZOzeVuzuroVize;

// A cell's own text and its place in merged blocks, named "column,row" (real column, displayed row)
// or "hidden row:column" for the cells of a hidden row.
struct TCell {
    QString Name, Text, Span;
};
using TCells = std::vector<TCell>;

TCells CellsAndSpans(const G& g) {
    const auto span = [](const grid::TCellProperties* p) {
        if (!p || (p->CellSpanX() == -1 && p->CellSpanY() == -1)) return QString();
        return QStringLiteral("%1 %2,%3")
            .arg(p->IsBaseCell() ? QStringLiteral("base") : QStringLiteral("covered"))
            .arg(p->CellSpanX())
            .arg(p->CellSpanY());
    };
    TCells all;
    for (int r = 0; r < g.RowCount(); ++r)
        for (int c = 0; c < g.AllColCount(); ++c)
            all.push_back({QStringLiteral("%1,%2").arg(c).arg(r), g.Cells(c, r),
                           span(g.HasCellProperties(c, r) ? g.GetGridObject(c, r) : nullptr)});
    for (const auto& item : g.GridItems())
        for (int c = 0; c < item->Texts.size(); ++c) {
            const auto k = static_cast<std::size_t>(c);
            all.push_back({QStringLiteral("hidden %1:%2").arg(item->Idx).arg(c), item->Texts[c],
                           span(k < item->Objects.size() ? item->Objects[k] : nullptr)});
        }
    return all;
}

// One line a cell, so that a failure shows the cells that differ.
std::string Lines(const TCells& cells) {
    QStringList lines;
    for (const TCell& c : cells)
        lines << c.Name + QLatin1Char(' ') + c.Text + QStringLiteral(" [") + c.Span + ']';
    return lines.join(QLatin1Char('\n')).toStdString();
}

// What the grid shows in its displayed cells (a block's text on each of its cells).
QStringList Shown(G& g) {
    QStringList shown;
    for (int r = 0; r < g.RowCount(); ++r)
        for (int c = 0; c < g.ColCount(); ++c) shown << g.GetCellEx(g.RealColIndex(c), r);
    return shown;
}

class CutMergedBlock : public ReleaseFixture {};

struct TCutCase {
    const char* Name;
    std::function<void(G&)> Setup;  // the block, hidden rows and columns
    bool Fmt;                       // AllowFmtClipboard
    ui::TGridRect Selection;        // displayed columns
    // The cells the cut empties (a covered cell's own text included) and, with Unmerged, takes out
    // of their block; every other cell keeps its text and place.
    QStringList Emptied;
    bool Unmerged;
};

// "column,row" of every cell of a rectangle (real columns, displayed rows).
QStringList Cells(int c1, int r1, int c2, int r2) {
    QStringList all;
    for (int r = r1; r <= r2; ++r)
        for (int c = c1; c <= c2; ++c) all << QStringLiteral("%1,%2").arg(c).arg(r);
    return all;
}

// The grid of the release tests: 8 x 12 cells holding "column:row", a fixed row.
TEST_F(CutMergedBlock, UndoGivesBackEveryTextAndTheBlockAndRedoCutsAgain) {
    const auto block = [](int c, int r, int w, int h) {
        return [=](G& grid) { grid.MergeCells(c, r, w, h); };
    };
    // A block of 3 x 2 at (2, 2), one of its columns hidden.
    const auto blockHidingCol = [](int hidden) {
        return [=](G& grid) {
            grid.MergeCells(2, 2, 3, 2);
            grid.HideColumn(hidden);
        };
    };
    // A block of 2 x 4 at (2, 2), its second row hidden: it shows on rows 2 to 4.
    const auto blockHidingRow = [](G& grid) {
        grid.MergeCells(2, 2, 2, 4);
        grid.HideRow(3);
    };
    const TCutCase cases[] = {
        {"the block selected whole", block(2, 2, 2, 2), true, {2, 2, 3, 3}, Cells(2, 2, 3, 3), true},
        {"the base alone selected", block(2, 2, 2, 2), true, {2, 2, 2, 2}, Cells(2, 2, 3, 3), true},
        {"a covered cell alone selected", block(2, 2, 2, 2), true, {3, 3, 3, 3}, Cells(2, 2, 3, 3), true},
        {"the block and a cell beside it", block(2, 2, 2, 2), true, {1, 2, 3, 3}, Cells(1, 2, 3, 3), true},
        // Displayed columns 2 and 3 are then real columns 2 and 4, or 3 and 4.
        {"a hidden column inside the block", blockHidingCol(3), true, {2, 2, 2, 2}, Cells(2, 2, 4, 3), true},
        {"the base column hidden", blockHidingCol(2), true, {2, 2, 2, 2}, Cells(2, 2, 4, 3), true},
        // A block that the cut takes only in part, or whose hidden rows it cannot reach, stays
        // whole, its text emptied.
        {"a row hidden inside the block", blockHidingRow, true, {2, 2, 2, 2}, {"2,2"}, false},
        {"the block's base row hidden",
         [](G& grid) {
             grid.MergeCells(2, 2, 2, 4);
             grid.HideRow(2);
         },
         true,
         {2, 2, 2, 2},
         {"2,2"},
         false},
        {"the block's lower row alone selected, with a cell beside it",
         block(2, 2, 2, 2),
         true,
         {1, 3, 3, 3},
         {"1,3", "2,2"},
         false},
        {"without the cell format the block stays", block(2, 2, 2, 2), false, {2, 2, 2, 2}, {"2,2"}, false},
        {"without the cell format, a hidden column inside",
         blockHidingCol(3),
         false,
         {2, 2, 2, 2},
         {"2,2"},
         false},
        {"without the cell format, the base column hidden",
         blockHidingCol(2),
         false,
         {2, 2, 2, 2},
         {"2,2"},
         false},
        {"without the cell format, a row hidden inside", blockHidingRow, false, {2, 2, 2, 2}, {"2,2"}, false},
    };
    for (const TCutCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TearDown();
        SetUp();
        g->SetOptions(g->Options() | ui::goEditing);
        c.Setup(*g);
        g->Navigation().AllowFmtClipboard = c.Fmt;
        auto* store = new grid::TZvGridUndoRedo(form.get());
        g->SetUndoRedo(store);
        const TCells start = CellsAndSpans(*g);
        const QStringList shownBefore = Shown(*g);
        g->SetSelection(c.Selection);
        g->CutSelectionToClipboard();

        TCells expected = start;
        for (TCell& cell : expected)
            if (c.Emptied.contains(cell.Name)) {
                cell.Text.clear();
                if (c.Unmerged) cell.Span.clear();
            }
        const TCells cut = CellsAndSpans(*g);
        EXPECT_EQ(Lines(cut), Lines(expected)) << "after the cut";
        EXPECT_EQ(gridcheck::BrokenBlock(*g).toStdString(), "");
        EXPECT_EQ(g->MergeCount(), gridcheck::BlockCount(*g)) << "after the cut";
        // A cut shows no text the grid did not show before.
        const QStringList shownAfter = Shown(*g);
        for (int i = 0; i < shownAfter.size(); ++i) {
            if (shownAfter[i].isEmpty()) continue;
            EXPECT_EQ(shownAfter[i].toStdString(), shownBefore[i].toStdString()) << "displayed cell " << i;
        }

        store->Undo();
        EXPECT_FALSE(store->CanUndo()) << "the cut is one step";
        EXPECT_EQ(Lines(CellsAndSpans(*g)), Lines(start)) << "after undo";
        EXPECT_EQ(gridcheck::BrokenBlock(*g).toStdString(), "");
        EXPECT_EQ(g->MergeCount(), gridcheck::BlockCount(*g)) << "after undo";
        store->Redo();
        EXPECT_EQ(Lines(CellsAndSpans(*g)), Lines(cut)) << "after redo";
        EXPECT_EQ(gridcheck::BrokenBlock(*g).toStdString(), "");
        EXPECT_EQ(g->MergeCount(), gridcheck::BlockCount(*g)) << "after redo";
        g->SetUndoRedo(nullptr);
    }
}

// Editing off and drags of the selection on, the block selected by its base: a click on the part of
// the block that shows selects the base, and brings it into view where the scroll bars took it away.
TEST_F(CutMergedBlock, AClickOnASelectedBlockShowsItsBase) {
    struct TCase {
        const char* Name;
        ui::TRect Block;  // column, row, width, height
        ui::TPoint View;  // the first scrollable column and row shown before the click
        ui::TPoint At;    // the cell clicked
    };
    const TCase cases[] = {
        {"the base column scrolled away", {2, 2, 3, 2}, {3, 1}, {3, 3}},
        {"the base row scrolled away", {2, 2, 2, 4}, {1, 3}, {3, 4}},
        {"the base scrolled away both ways", {2, 2, 3, 4}, {3, 3}, {3, 4}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TearDown();
        SetUp();
        g->SetBounds(0, 0, 190, 130);  // little more than three columns and five rows show
        g->MergeCells(c.Block.Left, c.Block.Top, c.Block.Right, c.Block.Bottom);
        g->DragDropSettings().OleDropSource = true;
        g->MoveColRow(c.Block.Left, c.Block.Top, true, true);
        g->SetLeftCol(c.View.X);
        g->SetTopRow(c.View.Y);
        uitest::Flush();
        const ui::TPoint at = Centre(c.At.X, c.At.Y);
        ASSERT_TRUE(at.X > 0 && at.X < g->ClientWidth() && at.Y > 0 && at.Y < g->ClientHeight())
            << "the cell clicked shows";
        Click(at.X, at.Y);
        EXPECT_EQ(g->Col(), c.Block.Left);
        EXPECT_EQ(g->Row(), c.Block.Top);
        EXPECT_TRUE(g->Col() >= g->LeftCol() && g->Col() < g->LeftCol() + g->VisibleColCount() &&
                    g->Row() >= g->TopRow() && g->Row() < g->TopRow() + g->VisibleRowCount())
            << "the base cell is out of view (first shown " << g->LeftCol() << "," << g->TopRow() << ")";
    }
}

// A header drag by the pointer that takes a column out of a block, or drops one in between its
// columns, splits the block: every cell then names itself, each with its own text, and the merge
// count follows; a drag past the block moves it whole.
TEST_F(CutMergedBlock, AHeaderDragThatWouldTearABlockSplitsIt) {
    struct TCase {
        const char* Name;
        int From, To;  // displayed columns of the header drag
        bool Splits;
    };
    const TCase cases[] = {
        {"the block's last column dragged out", 3, 6, true},
        {"a column dragged in between the block's columns", 5, 3, true},
        {"a column dragged past the block", 1, 5, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TearDown();
        SetUp();
        g->SetOptions(g->Options() | ui::goColMoving);
        g->SetFocus();
        ASSERT_TRUE(g->Focused());
        g->MergeCells(2, 2, 2, 2);
        const TCells start = CellsAndSpans(*g);
        const QString header = g->Cells(c.From, 0);
        HeaderDrag(c.From, c.To);
        ASSERT_EQ(g->GridState(), ui::gsNormal);
        ASSERT_EQ(g->Cells(c.To, 0), header) << "the column moved";
        // The keys after the move reach the grid, which had the focus before it.
        EXPECT_TRUE(g->Focused());
        EXPECT_EQ(gridcheck::BrokenBlock(*g).toStdString(), "");
        EXPECT_EQ(g->MergeCount(), gridcheck::BlockCount(*g));
        EXPECT_EQ(g->MergeCount(), c.Splits ? 0 : 1);
        // Each text of the block's cells is in a cell in no block, or in the block that moved whole.
        for (int r = 2; r <= 3; ++r)
            for (int col = 2; col <= 3; ++col) {
                const QString own = start[static_cast<std::size_t>(r * g->AllColCount() + col)].Text;
                bool found = false;
                for (int x = 0; x < g->AllColCount(); ++x) {
                    if (g->Cells(x, r) != own) continue;
                    found = true;
                    EXPECT_EQ(g->IsMergedCell(x, r), !c.Splits) << own.toStdString();
                }
                EXPECT_TRUE(found) << own.toStdString();
            }
    }
}

}  // namespace
// Typing left open in a cell, then its column exchanged with another by code: the edit ends into
// the cell it was opened on before the exchange, so undo gives each column's text back and no text
// is lost or shown twice.
TEST_F(CutMergedBlock, AnEditOpenAcrossAColumnExchangeEndsIntoItsOwnCell) {
    g->SetOptions(g->Options() | ui::goEditing);
    auto* store = new grid::TZvGridUndoRedo(form.get());
    g->SetUndoRedo(store);
    const QString left = g->Cells(2, 3), right = g->Cells(4, 3);
    ClickCell(4, 3);
    uitest::PressKey(Qt::Key_T, Qt::NoModifier, QStringLiteral("t"));
    uitest::Flush();
    ASSERT_TRUE(g->EditorMode());
    g->SwapColumns(2, 4);
    EXPECT_EQ(g->Cells(2, 3), "t");
    EXPECT_EQ(g->Cells(4, 3), left);
    while (store->CanUndo()) store->Undo();
    EXPECT_EQ(g->Cells(2, 3), right);
    EXPECT_EQ(g->Cells(4, 3), left);
    while (store->CanRedo()) store->Redo();
    EXPECT_EQ(g->Cells(2, 3), "t");
    EXPECT_EQ(g->Cells(4, 3), left);
    g->SetUndoRedo(nullptr);
}

}  // namespace editingtest
