// Drags of cell blocks over merged blocks that hidden rows and columns cut, on the drag sequences'
// grids (drag_sequence.h): g ("c:r", 10 x 12, its fourth column hidden inside a block three
// columns wide and two rows high) and other ("oc:r", 6 x 8, its seventh row hidden, a block two
// columns wide and three rows high), each with an undo store; every invariant of the sequences is
// checked after each step.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "grid/editing/tests/drag_sequence.h"
#include "grid/editing/tests/move_fixture.h"
#include "platform/ui/drag_drop.h"

namespace editingtest {
namespace {

class CutBlockDrops : public TwoGridDragFixture {
protected:
    void SetUp() override {
        TwoGridDragFixture::SetUp();
        g->HideColumn(4);
        other->HideRow(6);
        other->MergeCells(2, 2, 2, 3);
        g->MergeCells(3, 2, 3, 2);
        uitest::Flush();
    }
    void Drag(const dragsequence::TDrag& d) { dragsequence::ScriptedDrag(script, d); }
    std::string Replay(const std::vector<dragsequence::TStep>& steps) {
        std::ostringstream trace;
        const std::string broken = dragsequence::Play(
            *g, *other, steps, [this](const dragsequence::TDrag& d) { Drag(d); }, &trace);
        return broken.empty() ? broken : broken + "\nstep by step:\n" + trace.str();
    }
};

// The steps of a generated sequence (drawn as the sequences over cut blocks draw them: blocks,
// changes outside a drag, row moves by keys, presses) that the shrinking kept, found by what they
// say.
std::vector<dragsequence::TStep> ShrunkSteps(unsigned seed, int length,
                                             const std::vector<std::string>& kept) {
    std::vector<dragsequence::TStep> all = dragsequence::Generate(seed, length, true, true, true, true), out;
    for (const std::string& said : kept)
        for (const dragsequence::TStep& step : all)
            if (dragsequence::Describe(step) == said) {
                out.push_back(step);
                break;
            }
    return out;
}

// The first grid's block, cut by its hidden column, copied within it (a row of two of its cells
// inserted above it), then dragged onto the second grid where its base lands on a cell the second
// grid's block covers: the base stays out, so the block is no block there, and the cell beside
// shows what the block showed, never the text the first grid keeps unseen under its block. A move
// afterwards that inserts a row into the first grid's block (splitting it, its covered texts shown)
// so copies nothing.
TEST_F(CutBlockDrops, ABlockWhoseBaseStaysOutShowsItsTextNotTheTextsUnderIt) {
    const std::vector<dragsequence::TStep> steps =
        ShrunkSteps(63000287, 25,
                    {"drag a[IASDW] rows 17+1 flags 9 cols 74+0 to a[IASDW] 63,71 copy",
                     "drag a[RIFSD] rows 43+0 flags 27 cols 74+2 to b[REFW] 12,20",
                     "drag b[FSW] rows 47+2 flags 24 cols 72+2 to a[RI] 8,54"});
    ASSERT_EQ(steps.size(), 3U);
    EXPECT_EQ(Replay(steps), "");
    EXPECT_EQ(dragsequence::Count({other})["5:2"], 0) << dragsequence::Texts(*other).toStdString();
}

// Rows picked apart (the second grid's rows 2, 4 and 5: its block's first and last row and the row
// below it) copied into rows inserted within the grid: the block is cut by the rows written, so its
// cells land as plain cells showing what they showed, the block's text. They happen to fill the
// block's span where they land, yet no block is merged over them: it would keep the block's text
// unseen in its covered cells, and a move of whole rows that splits it afterwards would show the
// text twice more (the move would copy).
TEST_F(CutBlockDrops, RowsPickedApartFromABlockLandAsPlainCells) {
    const std::vector<dragsequence::TStep> steps =
        ShrunkSteps(1002339, 25,
                    {"drag b[REIACFSD] rows 73+1 flags 14 cols 65+2 to b[REIACFSD] 53,74",
                     "drag b[EIFSDW] rows 48+0 flags 5 cols 97+0 to b[EIFSDW] 24,46"});
    ASSERT_EQ(steps.size(), 2U);
    EXPECT_EQ(Replay({steps[0]}), "");
    const std::string texts = dragsequence::Texts(*other).toStdString();
    for (int r = 3; r <= 4; ++r)
        for (int c = 2; c <= 3; ++c) {
            EXPECT_EQ(other->GetCellEx(c, r), "o2:2") << c << "," << r << " shows what it showed\n" << texts;
            EXPECT_FALSE(other->IsMergedNonBaseCell(c, r)) << c << "," << r << "\n" << texts;
        }
    EXPECT_EQ(dragsequence::BaseTextUnderItsBlock(*other), "") << texts;
    TearDown();
    gUndo.Reset();
    otherUndo.Reset();
    SetUp();
    EXPECT_EQ(Replay(steps), "");
}

// The second grid's block with its base row hidden: the row below the cell that stands for the base
// dragged out alone holds part of the block without its base, so it only copies (its covered cells
// carry the stand-in's text, as they showed it, and the source keeps every text). Once the base row
// shows again, a copy back onto the block's first rows writes that text into the block's base over
// the covered cell whose own text it is: the text shows twice, as a copy may, and none is lost.
TEST_F(CutBlockDrops, ACopyOutOfABlockWhoseBaseRowHidesAndBackOntoItCopiesOnly) {
    // The sequences over cut blocks hide and show rows where the generated steps change rows or
    // cells by code.
    const auto rowStep = [](dragsequence::TStep::TKind kind, int top) {
        dragsequence::TStep s;
        s.Kind = kind;
        s.Grid = 1;
        s.Top = top;
        return s;
    };
    const std::vector<dragsequence::TStep> drags =
        ShrunkSteps(70000308, 25,
                    {"drag a[RI] rows 3+2 flags 4 cols 65+1 to b[RICF] 23,22",
                     "drag b[EIAFSDW] rows 79+2 flags 16 cols 25+1 to a[ESDW] 93,93",
                     "drag a[EFSDW] rows 33+1 flags 19 cols 43+0 to b[RSW] 88,7"});
    ASSERT_EQ(drags.size(), 3U);
    const std::vector<dragsequence::TStep> steps = {drags[0], rowStep(dragsequence::TStep::TKind::Hide, 33),
                                                    drags[1], rowStep(dragsequence::TStep::TKind::Show, 10),
                                                    drags[2]};
    const auto replayFresh = [&](std::size_t count) {
        TearDown();
        gUndo.Reset();
        otherUndo.Reset();
        SetUp();
        return Replay({steps.begin(), steps.begin() + static_cast<std::ptrdiff_t>(count)});
    };
    EXPECT_EQ(replayFresh(2), "");
    const std::map<QString, int> heldBefore = dragsequence::Count({other}, true);
    ASSERT_EQ(other->Cells(2, 2), "o2:3") << "the stand-in for the hidden base row";
    EXPECT_EQ(replayFresh(3), "");
    std::string texts =
        dragsequence::Texts(*g).toStdString() + "\n--\n" + dragsequence::Texts(*other).toStdString();
    EXPECT_EQ(dragsequence::Count({other}, true), heldBefore) << "the source keeps every text\n" << texts;
    EXPECT_EQ(dragsequence::Count({g})["o2:3"], 2) << texts;

    EXPECT_EQ(replayFresh(steps.size()), "");
    texts = dragsequence::Texts(*other).toStdString();
    EXPECT_EQ(other->BaseCell(2, 3), (ui::TPoint{2, 2})) << texts;
    EXPECT_EQ(other->GetCellEx(2, 2), "o2:3") << texts;
    EXPECT_EQ(other->Cells(2, 3), "o2:3") << "the covered cell keeps its own text\n" << texts;
    EXPECT_EQ(dragsequence::Count({g})["o2:3"], 2) << "the copies stay in the first grid\n" << texts;
}

// A one-cell block dragged from the second grid onto the cell of the first that stands for a
// block's hidden base column (the block's first shown column): the base takes it, as it takes a
// typed or a pasted text, the covered cell's own text stays, and one undo gives both grids back.
TEST_F(CutBlockDrops, ABlockDroppedWhereABlocksHiddenBaseShowsReachesTheBase) {
    g->MergeCells(4, 7, 2, 1);
    const dragsequence::TSettings blocks{false, false, false, false, false, true, false, false, true};
    dragsequence::Apply(*g, blocks);
    dragsequence::Apply(*other, blocks);
    const QString start = dragsequence::State(*g) + "\n--\n" + dragsequence::State(*other);
    other->SetSelection({1, 1, 1, 1});
    // The drag lands a row below the cell it is aimed at, as the sequences' drags do.
    Drag({other, g, 1, 1, g->DisplColIndex(5), 6, false});
    EXPECT_EQ(g->Cells(4, 7), "o1:1") << dragsequence::Texts(*g).toStdString();
    EXPECT_EQ(g->Cells(5, 7), "5:7") << "the covered cell keeps its own text";
    EXPECT_EQ(other->Cells(1, 1), "") << "the move takes the text out of its source";
    EXPECT_TRUE(g->IsMergedCell(5, 7));
    gUndo.Undo();
    EXPECT_EQ(dragsequence::State(*g) + "\n--\n" + dragsequence::State(*other), start);
}

// A cell dropped onto the cell that stands for the second grid's block while its base row hides
// (the block's first row that shows): the text is the user's as a typed or a pasted one is, so the
// block is cut there in the drop's step and the text still shows once the base row does, the rows
// above coming back as a block of their own with the base's text. One undo after the show gives
// both grids back as they were before the drop (the row hidden again), one redo the drop and the
// show.
TEST_F(CutBlockDrops, ADropWhereABlocksBaseRowHidesStaysInViewOnceTheRowShows) {
    struct TCase {
        const char* Name;
        bool FromOther;  // dragged within the second grid, else from the first
        bool Block;      // the drag carries the cell block, else text only
        const char* Text;
    };
    const TCase cases[] = {
        {"a cell block from the first grid", false, true, "1:1"},
        {"a cell block within the second grid", true, true, "o1:1"},
        {"text from the first grid", false, false, "1:1"},
    };
    for (const TCase& tc : cases) {
        SCOPED_TRACE(tc.Name);
        TearDown();
        gUndo.Reset();
        otherUndo.Reset();
        SetUp();
        const dragsequence::TSettings settings{false,    false, false, false, false,
                                               tc.Block, false, false, true};
        dragsequence::Apply(*g, settings);
        dragsequence::Apply(*other, settings);
        other->HideRow(2);
        ASSERT_EQ(other->GetCellEx(2, 2), "o2:3") << "the stand-in for the hidden base row";
        const auto state = [&] { return dragsequence::State(*g) + "\n--\n" + dragsequence::State(*other); };
        const QString start = state();
        grid::ZOzeVuzuroVize* source = tc.FromOther ? static_cast<grid::ZOzeVuzuroVize*>(other) : g;
        source->SetSelection({1, 1, 1, 1});
        Drag({source, other, 1, 1, 2, 2, false});
        ASSERT_EQ(other->Cells(2, 2), tc.Text) << dragsequence::Texts(*other).toStdString();
        other->UnHideRow(2);
        const std::string texts = dragsequence::Texts(*other).toStdString();
        EXPECT_EQ(other->GetCellEx(2, 3), tc.Text) << "the dropped text shows\n" << texts;
        EXPECT_EQ(other->GetCellEx(2, 2), "o2:2") << texts;
        EXPECT_EQ(other->BaseCell(3, 4), (ui::TPoint{2, 3})) << texts;
        EXPECT_EQ(other->BaseCell(3, 2), (ui::TPoint{2, 2})) << texts;
        EXPECT_EQ(dragsequence::BaseTextUnderItsBlock(*other), "") << texts;
        EXPECT_EQ(dragsequence::Count({g, other})[tc.Text], 1)
            << "the move takes the text out of its source\n"
            << texts;
        const QString dropped = state();
        otherUndo.Undo();
        EXPECT_EQ(state(), start);
        otherUndo.Redo();
        EXPECT_EQ(state(), dropped);
    }
}

// The first grid's whole block (its base and every column it shows; the hidden column inside it
// never dragged) moved onto the second grid, and moved within the first grid: the block lands
// merged over the columns it showed with every text it carries, the source's cells it carried are
// emptied, the hidden column's cells keep their own texts where they were (never lost, never
// copied), every carried text is in the grids once, and one undo gives both grids back. Before,
// such a drag only copied.
TEST_F(CutBlockDrops, AWholeBlockAHiddenColumnCrossesMoves) {
    struct TCase {
        const char* Name;
        bool ToOther;
        int ToCol, ToRow;  // the cell aimed at
    };
    const TCase cases[] = {{"onto the second grid", true, 4, 3}, {"within the first grid", false, 7, 7}};
    const dragsequence::TSettings blocks{false, false, false, false, false, true, false, false, true};
    for (const TCase& tc : cases) {
        SCOPED_TRACE(tc.Name);
        dragsequence::Apply(*g, blocks);
        dragsequence::Apply(*other, blocks);
        const QString start = dragsequence::State(*g) + "\n--\n" + dragsequence::State(*other);
        g->SetSelection({g->DisplColIndex(3), 2, g->DisplColIndex(5), 3});
        grid::ZOzeVuzuroVize* target = tc.ToOther ? static_cast<grid::ZOzeVuzuroVize*>(other) : g;
        Drag({g, target, g->DisplColIndex(3), 2, tc.ToCol, tc.ToRow, false});
        const std::string texts =
            (dragsequence::Texts(*g) + "\n--\n" + dragsequence::Texts(*other)).toStdString();
        for (const QString text : {"3:2", "5:2", "3:3", "5:3", "4:2", "4:3"})
            EXPECT_EQ(dragsequence::Count({g, other}, true)[text], 1) << text.toStdString() << "\n" << texts;
        for (const auto& [c, r] : {std::pair{3, 2}, {5, 2}, {3, 3}, {5, 3}})
            EXPECT_EQ(g->Cells(c, r), "") << c << "," << r << " moved out\n" << texts;
        EXPECT_EQ(g->Cells(4, 2), "4:2");
        EXPECT_EQ(g->Cells(4, 3), "4:3");
        // The block where it landed: its base and the cell across from it, one block.
        bool landed = false;
        for (int r = target->FixedRows(); r + 1 < target->RowCount(); ++r)
            for (int c = target->FixedCols(); c + 1 < target->ColCount(); ++c) {
                const int real = target->DisplToRealCol(c), far = target->DisplToRealCol(c + 1);
                if (target->Cells(real, r) != "3:2") continue;
                landed = true;
                EXPECT_EQ(target->Cells(far, r + 1), "5:3") << texts;
                EXPECT_EQ(target->BaseCell(far, r + 1), (ui::TPoint{real, r})) << texts;
            }
        EXPECT_TRUE(landed) << texts;
        (tc.ToOther ? otherUndo : gUndo).Undo();
        EXPECT_EQ(dragsequence::State(*g) + "\n--\n" + dragsequence::State(*other), start);
    }
}

// A block whose base column is hidden carries only covered cells, which would land as plain cells
// showing the base's text while their own texts stay behind: the drag only copies, and says so (the
// effect reported is a copy) and leaves the source as it was.
TEST_F(CutBlockDrops, ABlockWhoseBaseColumnIsHiddenOnlyCopies) {
    g->MergeCells(4, 1, 2, 1);
    const dragsequence::TSettings blocks{false, false, false, false, false, true, false, false, true};
    dragsequence::Apply(*g, blocks);
    dragsequence::Apply(*other, blocks);
    const QString start = dragsequence::State(*g);
    int effect = -1;
    g->OnOleDragStop = [&](ui::TComponent*, int e) { effect = e; };
    g->SetSelection({g->DisplColIndex(5), 1, g->DisplColIndex(5), 1});
    Drag({g, other, g->DisplColIndex(5), 1, 4, 3, false});
    EXPECT_EQ(effect, ui::DROPEFFECT_COPY);
    EXPECT_EQ(dragsequence::State(*g), start);
}

// A copied block pasted onto the grid's own blocks (the clipboard's cell block, its covered cells'
// own texts with it): the pasted block lands at the cell aimed at with every text it carries in its
// own cell, the base showing the copied base's text; the grid's blocks it overlaps are split first,
// so no carried text is written through to a block's base, and their cells it leaves show their own
// texts. One undo gives the grid back, one redo the paste.
TEST_F(CutBlockDrops, ABlockPastedOverTheGridsBlocksKeepsEveryCellsText) {
    struct TCase {
        const char* Name;
        ui::TRect Target;  // the grid's own block: base column and row, far column and row
        int AtCol, AtRow;  // where the copy is pasted (real column)
    };
    const TCase cases[] = {
        {"onto a block of the same shape", {1, 8, 2, 9}, 1, 8},
        {"onto a block of another shape", {1, 8, 3, 8}, 1, 8},
        {"partly over a block's covered cells", {2, 7, 3, 8}, 1, 8},
        {"a covered cell onto a block's base", {2, 9, 3, 10}, 1, 8},
    };
    const dragsequence::TSettings blocks{false, false, false, false, false, true, false, false, true};
    for (const TCase& tc : cases) {
        SCOPED_TRACE(tc.Name);
        g->SetUndoRedo(nullptr);
        for (int r = 5; r < g->RowCount(); ++r)
            for (int c = 1; c < 4; ++c) {
                if (g->IsMergedCell(c, r)) g->SplitCells(c, r);
                g->SetCells(c, r, QStringLiteral("%1:%2").arg(c).arg(r));
            }
        g->MergeCells(1, 5, 2, 2);
        g->MergeCells(tc.Target.Left, tc.Target.Top, tc.Target.Right - tc.Target.Left + 1,
                      tc.Target.Bottom - tc.Target.Top + 1);
        gUndo.Reset();
        g->SetUndoRedo(&gUndo);
        dragsequence::Apply(*g, blocks);
        const QString start = dragsequence::State(*g);
        g->SetSelection({1, 5, 2, 6});
        g->CopySelectionToClipboard();
        g->SetSelection({tc.AtCol, tc.AtRow, tc.AtCol, tc.AtRow});
        g->PasteSelectionFromClipboard();
        const std::string texts = dragsequence::Texts(*g).toStdString();
        for (int dr = 0; dr < 2; ++dr)
            for (int dc = 0; dc < 2; ++dc) {
                const int c = tc.AtCol + dc, r = tc.AtRow + dr;
                EXPECT_EQ(g->Cells(c, r), QStringLiteral("%1:%2").arg(1 + dc).arg(5 + dr))
                    << c << "," << r << "\n"
                    << texts;
                EXPECT_EQ(g->BaseCell(c, r), (ui::TPoint{tc.AtCol, tc.AtRow})) << c << "," << r << "\n"
                                                                               << texts;
            }
        // The grid's block's cells the paste left keep their own texts, shown.
        for (int r = tc.Target.Top; r <= tc.Target.Bottom; ++r)
            for (int c = tc.Target.Left; c <= tc.Target.Right; ++c) {
                if (c >= tc.AtCol && c <= tc.AtCol + 1 && r >= tc.AtRow && r <= tc.AtRow + 1) continue;
                EXPECT_EQ(g->Cells(c, r), QStringLiteral("%1:%2").arg(c).arg(r)) << c << "," << r << "\n"
                                                                                 << texts;
                EXPECT_FALSE(g->IsMergedCell(c, r)) << c << "," << r << "\n" << texts;
            }
        EXPECT_EQ(dragsequence::BaseTextUnderItsBlock(*g), "") << texts;
        const QString pasted = dragsequence::State(*g);
        gUndo.Undo();
        EXPECT_EQ(dragsequence::State(*g), start);
        gUndo.Redo();
        EXPECT_EQ(dragsequence::State(*g), pasted);
    }
}

// A copied row of plain cells above a block, pasted where the plain row lands on a covered cell of
// the grid's own block and the copied block on the rest of it: the grid's block is split before
// any cell is written, so the plain cell lands in the cell it shows in (not left out as a covered
// cell, nor written through to the block's base), and the copied block lands whole below it. One
// undo gives the grid back, one redo the paste.
TEST_F(CutBlockDrops, APlainRowAheadOfACopiedBlockLandsInTheBlockTheCopySplits) {
    g->SetUndoRedo(nullptr);
    for (int r = 4; r < g->RowCount(); ++r)
        for (int c = 1; c < 4; ++c) g->SetCells(c, r, QStringLiteral("%1:%2").arg(c).arg(r));
    g->MergeCells(1, 5, 2, 2);
    g->MergeCells(1, 7, 2, 2);
    gUndo.Reset();
    g->SetUndoRedo(&gUndo);
    dragsequence::Apply(*g, {false, false, false, false, false, true, false, false, true});
    const QString start = dragsequence::State(*g);
    g->SetSelection({1, 4, 2, 6});
    g->CopySelectionToClipboard();
    g->SetSelection({1, 7, 1, 7});
    g->PasteSelectionFromClipboard();
    const std::string texts = dragsequence::Texts(*g).toStdString();
    const char* landed[3][2] = {{"1:4", "2:4"}, {"1:5", "2:5"}, {"1:6", "2:6"}};
    for (int r = 7; r <= 9; ++r)
        for (int c = 1; c <= 2; ++c)
            EXPECT_EQ(g->Cells(c, r), landed[r - 7][c - 1]) << c << "," << r << "\n" << texts;
    EXPECT_FALSE(g->IsMergedCell(2, 7)) << texts;
    EXPECT_EQ(g->BaseCell(2, 9), (ui::TPoint{1, 8})) << texts;
    EXPECT_EQ(g->CellSpan(1, 8), (ui::TPoint{1, 1})) << texts;
    const QString pasted = dragsequence::State(*g);
    gUndo.Undo();
    EXPECT_EQ(dragsequence::State(*g), start);
    gUndo.Redo();
    EXPECT_EQ(dragsequence::State(*g), pasted);
}

// The first grid's block (three columns, the hidden one inside it, shown two by two) dragged with
// the pointer on a cell the second grid's block of the same shown size covers: the drop takes the
// block the pointer is on as one cell, as every drop does, so the carried block lands at its base
// and replaces it, every carried text in its own cell (the second grid's texts it writes over go to
// the undo store), and the drag moves: every carried text in the grids once, the source's cells
// emptied. One undo gives both grids back. Before, the covered cells refused their texts, so only
// the base was written and the drag copied.
TEST_F(CutBlockDrops, ABlockDroppedOntoACoveredCellOfAnotherBlockMoves) {
    other->SplitCells(2, 2);
    other->MergeCells(2, 3, 2, 2);
    gUndo.Reset();
    otherUndo.Reset();
    const dragsequence::TSettings blocks{false, false, false, false, false, true, false, false, true};
    dragsequence::Apply(*g, blocks);
    dragsequence::Apply(*other, blocks);
    const QString start = dragsequence::State(*g) + "\n--\n" + dragsequence::State(*other);
    int effect = -1;
    g->OnOleDragStop = [&](ui::TComponent*, int e) { effect = e; };
    g->SetSelection({g->DisplColIndex(3), 2, g->DisplColIndex(5), 3});
    // The pointer at the middle of the block, on (3, 4), a covered cell.
    Drag({g, other, g->DisplColIndex(3), 2, 3, 4, false});
    const std::string texts =
        (dragsequence::Texts(*g) + "\n--\n" + dragsequence::Texts(*other)).toStdString();
    EXPECT_EQ(effect, ui::DROPEFFECT_MOVE) << texts;
    const std::pair<int, int> landed[] = {{2, 3}, {3, 3}, {2, 4}, {3, 4}};
    const char* carried[] = {"3:2", "5:2", "3:3", "5:3"};
    for (int i = 0; i < 4; ++i) {
        const auto [c, r] = landed[i];
        EXPECT_EQ(other->Cells(c, r), carried[i]) << c << "," << r << "\n" << texts;
        EXPECT_EQ(other->BaseCell(c, r), (ui::TPoint{2, 3})) << c << "," << r << "\n" << texts;
        EXPECT_EQ(dragsequence::Count({g, other}, true)[carried[i]], 1) << carried[i] << "\n" << texts;
    }
    for (const auto& [c, r] : {std::pair{3, 2}, {5, 2}, {3, 3}, {5, 3}})
        EXPECT_EQ(g->Cells(c, r), "") << c << "," << r << " moved out\n" << texts;
    otherUndo.Undo();
    EXPECT_EQ(dragsequence::State(*g) + "\n--\n" + dragsequence::State(*other), start);
}

// A move of cells holding a block one column along its own rows, onto a cell that takes no edit:
// the drop cannot place every cell, so it is no move, and the source's rows are as they were, the
// block merged again (the drop split it before writing over it) and every cell's own text back,
// under the block too (a block taller than a row is kept in the rows as plain cells).
TEST_F(CutBlockDrops, AMoveOntoItsOwnBlockThatTurnsOutACopyKeepsTheBlock) {
    const dragsequence::TSettings blocks{false, false, false, false, false, true, false, false, true};
    for (const int rows : {1, 2}) {
        SCOPED_TRACE(rows);
        TearDown();
        SetUp();
        g->MergeCells(2, 5, 2, rows);
        gUndo.Reset();
        dragsequence::Apply(*g, blocks);
        g->OnCanEditCell = [](ui::TComponent*, int row, int col, bool& can) {
            can = !(col == 5 && row == 5);
        };
        int effect = -1;
        g->OnOleDragStop = [&](ui::TComponent*, int e) { effect = e; };
        g->SetSelection({1, 5, 3, 5 + rows - 1});
        // One column to the right: its last cells land past the hidden column, one on the cell that
        // takes no edit.
        Drag({g, g, 1, 5, 2, 5, false});
        const std::string texts = dragsequence::Texts(*g).toStdString();
        EXPECT_EQ(effect, ui::DROPEFFECT_COPY) << texts;
        for (int r = 5; r < 5 + rows; ++r)
            for (const int c : {1, 2, 3})
                EXPECT_EQ(g->Cells(c, r), QStringLiteral("%1:%2").arg(c).arg(r)) << c << "," << r << "\n"
                                                                                 << texts;
        EXPECT_EQ(g->BaseCell(3, 5 + rows - 1), (ui::TPoint{2, 5})) << texts;
        EXPECT_EQ(g->CellSpan(2, 5), (ui::TPoint{1, rows - 1})) << texts;
    }
}

}  // namespace
}  // namespace editingtest
