// Gestures on a merged block, followed by typing: a press, the clipboard keys on a block (the grid
// widens the selection to the whole block), a click on a selected block, a double click, a right
// click that selects, a touch tap, over blocks with hidden rows and columns inside and beside them
// and blocks whose base the scroll bars took away. Each leaves the block's base cell current and in
// view, so that "7" typed with Enter reaches the base cell and no other cell. Typing into a block
// whose base row is hidden stays in view once the row shows, and undoes exactly.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "../../core/tests/merged_blocks_check.h"
#include "grid/core/navigation_settings.h"
#include "grid/core/small_settings.h"
#include "grid/core/undo_redo.h"
#include "grid/editing/tests/release_grid.h"
#include "platform/ui/clipboard.h"

namespace editingtest {
namespace {

class MergedBlockGestures : public ReleaseFixture {
protected:
    // Every text of the grid, shown rows (all real columns) and hidden rows alike.
    QStringList AllTexts() const {
        QStringList all;
        for (int r = 0; r < g->RowCount(); ++r)
            for (int c = 0; c < g->AllColCount(); ++c)
                all << QStringLiteral("%1,%2 %3").arg(c).arg(r).arg(g->Cells(c, r));
        for (const auto& item : g->GridItems())
            all << QStringLiteral("hidden %1: ").arg(item->Idx) + item->Texts.join('|');
        return all;
    }
    // Texts as lines, so that a failure shows the lines that differ.
    static std::string Lines(const QStringList& texts) { return texts.join(QLatin1Char('\n')).toStdString(); }
    void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = QString()) {
        const bool ctrl = mods & Qt::ControlModifier;
        if (ctrl) ui::SetKeyState(ui::VK_CONTROL, true);
        uitest::PressKey(key, mods, text);
        if (ctrl) ui::SetKeyState(ui::VK_CONTROL, false);
        uitest::Flush();
    }
    void Ctrl(char letter) { Key(Qt::Key_A + (letter - 'a'), Qt::ControlModifier); }
};

enum TGesture {
    gPress,          // a click on the cell given
    gCopy,           // Ctrl+C on the cell given
    gCut,            // Ctrl+X
    gPaste,          // Ctrl+V of one text, after a click on the cell given where it is not the
                     // current one; it writes the text to the cell the typing reaches, in one undo
                     // step
    gPasteFields,    // the same with two fields: the second lands on a covered cell and is left out
    gPasteBlock,     // Ctrl+V of a cell block (the grid's own format) of one cell holding the text
    gPasteCells,     // Ctrl+V of a cell block of 2 x 2 plain cells, the text first: the base takes it,
                     // the cells that land on covered cells are left out
    gPasteColoured,  // the same, each cell with a colour of its own (a properties record each)
    gSmartPaste,     // Ctrl+V of one text with smart pasting on: the text fills the selection, the
                     // block's covered cells left out
    gClickSelected,  // editing off and drags of the selection on: a click on the cell given while
                     // the block's base is current (selected), editing on again for the typing
    gDoubleClick,    // a double click on the cell given
    gRightClick,     // a right click on the cell given
    gTouchTap,       // a tap with touch scrolling on
};

struct TGestureCase {
    const char* Name;
    std::function<void(grid::ZOzeVuzuroVize&)> Setup;  // blocks, hidden rows and columns, options
    TGesture Gesture;
    ui::TPoint From, At;   // the cell current before the gesture and the cell it acts on (displayed)
    int BaseCol, BaseRow;  // the cell that must be current after it: a real column, a displayed row
    // The first scrollable column and row shown once From is current (-1: as the move to From left
    // them), and the real column whose text the typing reaches where the current cell only stands
    // for it (-1: BaseCol): a block whose base column is hidden shows from its first shown column.
    ui::TPoint View{-1, -1};
    int TextCol = -1;
};

// The grid is 8 x 12 cells of 40 x 20 pixels with a fixed row, editing on and the clipboard keys
// bound; a narrowed grid shows little more than three columns and five rows, so that it scrolls.
TEST_F(MergedBlockGestures, EachGestureLeavesTheBaseCurrentAndTypingReachesItAlone) {
    using G = grid::ZOzeVuzuroVize;
    using Setup = std::function<void(G&)>;
    const auto block = [](int c, int r, int w, int h) {
        return [=](G& grid) { grid.MergeCells(c, r, w, h); };
    };
    const auto with = [](std::initializer_list<Setup> steps) {
        const std::vector<Setup> all(steps);
        return [all](G& grid) {
            for (const Setup& step : all) step(grid);
        };
    };
    const auto hideRow = [](int r) { return [r](G& grid) { grid.HideRow(r); }; };
    const auto hideCol = [](int c) { return [c](G& grid) { grid.HideColumn(c); }; };
    // Editing by double click (range select and edit).
    const Setup rangeEdit = [](G& grid) {
        grid.SetOptions(grid.Options() & ~ui::goEditing);
        grid.MouseActions().RangeSelectAndEdit = true;
    };
    const Setup selectOnRight = [](G& grid) { grid.MouseActions().SelectOnRightClick = true; };
    const Setup touch = [](G& grid) { grid.MouseActions().TouchScroll = true; };
    const Setup narrow = [](G& grid) { grid.SetBounds(0, 0, 190, 130); };
    const TGestureCase cases[] = {
        {"Ctrl+C on a block", block(2, 2, 2, 2), gCopy, {2, 2}, {2, 2}, 2, 2},
        {"Ctrl+X on a block", block(2, 2, 2, 2), gCut, {2, 2}, {2, 2}, 2, 2},
        {"Ctrl+V on a block", block(2, 2, 2, 2), gPaste, {2, 2}, {2, 2}, 2, 2},
        {"Ctrl+C on a block with a hidden column inside",
         with({block(2, 2, 3, 2), hideCol(3)}),
         gCopy,
         {2, 2},
         {2, 2},
         2,
         2},
        {"Ctrl+C on a block with a hidden column left of it",
         with({block(3, 2, 2, 2), hideCol(1)}),
         gCopy,
         {2, 2},
         {2, 2},
         3,
         2},
        {"Ctrl+X on a block with a hidden row inside",
         with({block(2, 2, 2, 4), hideRow(3)}),
         gCut,
         {2, 2},
         {2, 2},
         2,
         2},
        {"Ctrl+X on a block whose base column is hidden",
         with({block(2, 2, 3, 2), hideCol(2)}),
         gCut,
         {2, 2},
         {2, 2},
         3,
         2,
         {-1, -1},
         2},
        {"Ctrl+V on a block whose base column is hidden",
         with({block(2, 2, 3, 2), hideCol(2)}),
         gPaste,
         {2, 2},
         {2, 2},
         3,
         2,
         {-1, -1},
         2},
        {"Ctrl+V after a press on a covered cell of a block whose base column is hidden",
         with({block(2, 2, 3, 3), hideCol(2)}),
         gPaste,
         {1, 1},
         {3, 3},
         3,
         2,
         {-1, -1},
         2},
        {"Ctrl+V of two fields on a block whose base column is hidden",
         with({block(2, 2, 3, 2), hideCol(2)}),
         gPasteFields,
         {2, 2},
         {2, 2},
         3,
         2,
         {-1, -1},
         2},
        {"Ctrl+V of two fields on a block", block(2, 2, 2, 2), gPasteFields, {2, 2}, {2, 2}, 2, 2},
        {"Ctrl+V of a cell block on a block", block(2, 2, 2, 2), gPasteBlock, {2, 2}, {2, 2}, 2, 2},
        {"Ctrl+V of a cell block on a block whose base column is hidden",
         with({block(2, 2, 3, 2), hideCol(2)}),
         gPasteBlock,
         {2, 2},
         {2, 2},
         3,
         2,
         {-1, -1},
         2},
        {"Ctrl+V of plain cells on a block", block(2, 2, 2, 2), gPasteCells, {2, 2}, {2, 2}, 2, 2},
        {"Ctrl+V of coloured cells on a block", block(2, 2, 2, 2), gPasteColoured, {2, 2}, {2, 2}, 2, 2},
        {"Ctrl+V of plain cells on a block whose base column is hidden",
         with({block(2, 2, 3, 2), hideCol(2)}),
         gPasteCells,
         {2, 2},
         {2, 2},
         3,
         2,
         {-1, -1},
         2},
        {"smart Ctrl+V on a block", block(2, 2, 2, 2), gSmartPaste, {2, 2}, {2, 2}, 2, 2},
        {"smart Ctrl+V on a block whose base column is hidden",
         with({block(2, 2, 3, 2), hideCol(2)}),
         gSmartPaste,
         {2, 2},
         {2, 2},
         3,
         2,
         {-1, -1},
         2},
        {"Ctrl+V on a block with a hidden row inside",
         with({block(2, 2, 2, 4), hideRow(4)}),
         gPaste,
         {2, 2},
         {2, 2},
         2,
         2},
        {"a click on a covered cell of the selected block",
         block(2, 2, 2, 2),
         gClickSelected,
         {2, 2},
         {3, 3},
         2,
         2},
        {"a click on a selected block with a hidden row inside",
         with({block(2, 2, 2, 4), hideRow(3)}),
         gClickSelected,
         {2, 2},
         {3, 4},
         2,
         2},
        {"a double click on a covered cell, editing on",
         block(2, 2, 2, 3),
         gDoubleClick,
         {1, 1},
         {3, 3},
         2,
         2},
        {"a double click on a block whose base is scrolled away",
         with({block(2, 2, 1, 5), rangeEdit, [](G& grid) { grid.SetTopRow(4); }}),
         gDoubleClick,
         {1, 1},
         {2, 5},
         2,
         2},
        {"a double click beside a block, a hidden column left of both",
         with({block(2, 2, 1, 4), rangeEdit, hideCol(1)}),
         gDoubleClick,
         {1, 1},
         {2, 4},
         3,
         4},
        {"a double click on a block with a hidden row inside",
         with({block(2, 2, 2, 4), rangeEdit, hideRow(3)}),
         gDoubleClick,
         {1, 1},
         {3, 4},
         2,
         2},
        {"a right click that selects a block, a hidden column left of it",
         with({block(3, 2, 2, 2), selectOnRight, hideCol(1)}),
         gRightClick,
         {1, 1},
         {3, 3},
         3,
         2},
        {"a right click that selects a block, with its own handler",
         with({block(2, 2, 2, 2), selectOnRight,
               [](G& grid) { grid.OnRightClickCell = [](ui::TComponent*, int, int) {}; }}),
         gRightClick,
         {1, 1},
         {3, 3},
         2,
         2},
        {"a touch tap on a covered cell", with({block(2, 2, 2, 2), touch}), gTouchTap, {1, 1}, {3, 3}, 2, 2},
        {"a press on a covered cell", block(2, 2, 2, 2), gPress, {1, 1}, {3, 3}, 2, 2},
        {"a press on a block whose base column is scrolled away",
         with({block(2, 2, 3, 2), narrow}),
         gPress,
         {5, 6},
         {3, 3},
         2,
         2,
         {3, 1}},
        {"a press on a block whose base column is hidden",
         with({block(2, 2, 3, 2), hideCol(2)}),
         gPress,
         {1, 1},
         {3, 3},
         3,
         2,
         {-1, -1},
         2},
        {"a press on a block whose base column is hidden and its first shown column scrolled away",
         with({block(2, 2, 4, 2), hideCol(2), narrow}),
         gPress,
         {5, 6},
         {3, 3},
         3,
         2,
         {3, 1},
         2},
        {"a touch tap on a block whose base column is scrolled away",
         with({block(2, 2, 3, 2), touch, narrow}),
         gTouchTap,
         {5, 6},
         {3, 3},
         2,
         2,
         {3, 1}},
        {"a touch tap on a block whose base row is scrolled away",
         with({block(2, 2, 2, 4), touch, narrow}),
         gTouchTap,
         {5, 8},
         {3, 4},
         2,
         2,
         {1, 3}},
        {"a touch tap on a block scrolled away both ways, a row hidden inside it",
         with({block(2, 2, 3, 5), touch, narrow, hideRow(3)}),
         gTouchTap,
         {5, 8},
         {3, 4},
         2,
         2,
         {3, 3}},
        {"a double click on a block whose base row is scrolled away",
         with({block(2, 2, 1, 5), rangeEdit, narrow}),
         gDoubleClick,
         {5, 8},
         {2, 5},
         2,
         2,
         {1, 4}},
        {"a touch tap on a block whose base column is hidden",
         with({block(2, 2, 3, 2), touch, hideCol(2)}),
         gTouchTap,
         {1, 1},
         {3, 3},
         3,
         2,
         {-1, -1},
         2},
    };
    for (const TGestureCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TearDown();
        SetUp();
        g->SetOptions(g->Options() | ui::goEditing);
        g->Navigation().AllowClipboardShortCuts = true;
        c.Setup(*g);
        const bool paste = c.Gesture == gPaste || c.Gesture == gPasteFields || c.Gesture == gPasteBlock ||
                           c.Gesture == gPasteCells || c.Gesture == gPasteColoured ||
                           c.Gesture == gSmartPaste;
        // A cut or a paste writes the base: one step, whose undo gives the start back exactly.
        const bool writes = paste || c.Gesture == gCut;
        grid::TZvGridUndoRedo* store = nullptr;
        if (writes) {
            store = new grid::TZvGridUndoRedo(form.get());
            g->SetUndoRedo(store);
        }
        g->MoveColRow(c.From.X, c.From.Y, true, true);
        if (c.View.X >= 0) g->SetLeftCol(c.View.X);
        if (c.View.Y >= 0) g->SetTopRow(c.View.Y);
        uitest::Flush();
        const QStringList start = AllTexts();
        // Every gesture leaves the block as it was: a paste writes into it, never across it.
        const auto blockSpan = [&] { return g->CellSpan(c.TextCol >= 0 ? c.TextCol : c.BaseCol, c.BaseRow); };
        const ui::TPoint span = blockSpan();
        const ui::TPoint at = Centre(c.At.X, c.At.Y);
        ASSERT_TRUE(at.X > 0 && at.X < g->ClientWidth() && at.Y > 0 && at.Y < g->ClientHeight())
            << "the cell acted on shows";
        switch (c.Gesture) {
            case gPress: Click(at.X, at.Y); break;
            case gCopy: Ctrl('c'); break;
            case gCut: Ctrl('x'); break;
            case gPaste:
            case gPasteFields:
                if (c.At.X != c.From.X || c.At.Y != c.From.Y) Click(at.X, at.Y);
                ui::Clipboard().SetAsText(c.Gesture == gPaste ? QStringLiteral("p") : QStringLiteral("p\tq"));
                Ctrl('v');
                break;
            case gPasteBlock:
            case gPasteCells:
            case gPasteColoured: {
                G source(nullptr);
                source.SetColCount(3);
                source.SetRowCount(3);
                source.Navigation().AllowFmtClipboard = true;
                const QString texts[] = {QStringLiteral("p"), QStringLiteral("q"), QStringLiteral("r"),
                                         QStringLiteral("s")};
                for (int i = 0; i < 4; ++i) {
                    source.SetCells(1 + i % 2, 1 + i / 2, texts[i]);
                    if (c.Gesture == gPasteColoured) source.SetColors(1 + i % 2, 1 + i / 2, ui::clYellow);
                }
                source.SetSelection(
                    {1, 1, c.Gesture == gPasteBlock ? 1 : 2, c.Gesture == gPasteBlock ? 1 : 2});
                source.CopySelectionToClipboard();
                g->Navigation().AllowFmtClipboard = true;
                Ctrl('v');
                break;
            }
            case gSmartPaste:
                g->Navigation().AllowSmartClipboard = true;
                ui::Clipboard().SetAsText(QStringLiteral("p"));
                Ctrl('v');
                break;
            case gClickSelected:
                g->SetOptions(g->Options() & ~ui::goEditing);
                g->DragDropSettings().OleDropSource = true;
                Click(at.X, at.Y);
                g->SetOptions(g->Options() | ui::goEditing);
                break;
            case gDoubleClick:
                uitest::DoubleClick(g, at.X, at.Y);
                uitest::MouseUp(g, at.X, at.Y);
                uitest::Flush();
                break;
            case gRightClick:
                uitest::MouseDown(g, at.X, at.Y, Qt::RightButton);
                uitest::MouseUp(g, at.X, at.Y, Qt::RightButton);
                uitest::Flush();
                break;
            case gTouchTap: Click(at.X, at.Y); break;
        }
        EXPECT_EQ(gridcheck::BrokenBlock(*g).toStdString(), "");
        EXPECT_EQ(g->RealColIndex(g->Col()), c.BaseCol);
        EXPECT_EQ(g->Row(), c.BaseRow);
        EXPECT_TRUE(g->Col() >= g->LeftCol() && g->Col() < g->LeftCol() + g->VisibleColCount() &&
                    g->Row() >= g->TopRow() && g->Row() < g->TopRow() + g->VisibleRowCount())
            << "the base cell " << g->Col() << "," << g->Row() << " is out of view (first shown "
            << g->LeftCol() << "," << g->TopRow() << ")";
        const int textCol = c.TextCol >= 0 ? c.TextCol : c.BaseCol;
        const int index = c.BaseRow * g->AllColCount() + textCol;
        const QStringList before = AllTexts();
        if (writes) {
            QStringList written = start;
            written[index] = QStringLiteral("%1,%2 %3")
                                 .arg(textCol)
                                 .arg(c.BaseRow)
                                 .arg(paste ? QStringLiteral("p") : QString());
            EXPECT_EQ(Lines(before), Lines(written));
            store->Undo();
            EXPECT_EQ(Lines(AllTexts()), Lines(start));
            EXPECT_EQ(blockSpan(), span) << "undone";
            EXPECT_FALSE(store->CanUndo()) << "the cut or paste is one step";
            store->Redo();
            EXPECT_EQ(Lines(AllTexts()), Lines(before));
        }
        EXPECT_EQ(blockSpan(), span);
        Key(Qt::Key_7, Qt::NoModifier, QStringLiteral("7"));
        Key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        if (g->EditMode) Key(Qt::Key_Escape, Qt::NoModifier, QString(QChar(27)));
        QStringList expected = before;
        expected[index] = QStringLiteral("%1,%2 7").arg(textCol).arg(c.BaseRow);
        const QStringList after = AllTexts();
        for (int i = 0; i < after.size(); ++i) EXPECT_EQ(after[i].toStdString(), expected[i].toStdString());
    }
}

// A smart paste that fills the selection (one text over all of it, or a series down a column)
// leaves a block's covered cells out: the cells it reports pasted (OnClipboardAfterPasteCell) are
// the cells it wrote, each holding the value reported, and none a block covers.
TEST_F(MergedBlockGestures, ASmartPasteReportsOnlyTheCellsItWrote) {
    struct TCase {
        const char* Name;
        const char* Clip;
        ui::TGridRect Block, Selection;  // the block as (col, row, width, height)
        std::set<std::pair<int, int>> Reported;
    };
    const TCase cases[] = {
        {"one text over the selection",
         "p",
         {2, 2, 2, 2},
         {2, 1, 3, 4},
         {{2, 1}, {3, 1}, {2, 2}, {2, 4}, {3, 4}}},
        {"a series down a column", "1\r\n2", {2, 3, 1, 2}, {2, 1, 2, 5}, {{2, 1}, {2, 2}, {2, 3}, {2, 5}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        if (&c != cases) {  // a fresh grid for each case
            TearDown();
            SetUp();
        }
        g->SetOptions(g->Options() | ui::goEditing);
        g->Navigation().AllowSmartClipboard = true;
        g->MergeCells(c.Block.Left, c.Block.Top, c.Block.Right, c.Block.Bottom);
        std::set<std::pair<int, int>> reported;
        g->OnClipboardAfterPasteCell = [&](ui::TComponent*, int col, int row, const QString& value) {
            reported.insert({col, row});
            EXPECT_EQ(g->GetCellEx(g->DisplToRealCol(col), row), value) << col << "," << row;
            EXPECT_EQ(g->BaseCell(g->DisplToRealCol(col), row), (ui::TPoint{g->DisplToRealCol(col), row}))
                << col << "," << row << " is covered by a block";
        };
        ui::Clipboard().SetAsText(QString::fromLatin1(c.Clip));
        g->SetSelection(c.Selection);
        g->PasteSelectionFromClipboard();
        EXPECT_EQ(reported, c.Reported);
    }
}

// Typing into a block whose base row is hidden: the block's first row that shows stands in for its
// base and takes the text. Once the base row shows again the typed text still shows (the block is cut
// at the cell that took it, the rows above coming back as a block of their own), no text the grid held
// is lost, and undo and redo give back exactly what was there, before and after the show.
TEST_F(MergedBlockGestures, TypingWhereTheBaseRowIsHiddenStaysInViewOnceTheRowShows) {
    enum TKind { kHide, kShow, kType, kTypeF2, kPaste, kPasteBlock, kUndo, kRedo };
    struct TStep {
        TKind Kind;
        int Row = -1;  // real row hidden or shown
    };
    struct TCase {
        const char* Name;
        int Rows;  // the block: columns 2 and 3, rows 2 .. 1 + Rows
        bool Store;
        std::vector<TStep> Steps;
        int TypedRow;  // the real row whose cell of column 2 holds the typed text ("" none left)
        // What column 2 of the block shows, real row by real row ("#" hidden).
        QStringList Shown;
    };
    const auto hide = [](int r) { return TStep{kHide, r}; };
    const auto show = [](int r) { return TStep{kShow, r}; };
    const TStep type{kType}, typeF2{kTypeF2}, paste{kPaste}, pasteBlock{kPasteBlock}, undo{kUndo},
        redo{kRedo};
    const TCase cases[] = {
        {"hide the base row, type, show it", 3, false, {hide(2), type, show(2)}, 3, {"2:2", "x", "x"}},
        {"the same with an undo store", 3, true, {hide(2), type, show(2)}, 3, {"2:2", "x", "x"}},
        {"F2, type, Enter", 3, true, {hide(2), typeF2, show(2)}, 3, {"2:2", "2:3x", "2:3x"}},
        // A paste (Ctrl+V) into the block is the user's text as typing is.
        {"hide the base row, paste, show it", 3, true, {hide(2), paste, show(2)}, 3, {"2:2", "x", "x"}},
        {"paste, show, undo", 3, true, {hide(2), paste, show(2), undo, show(2)}, -1, {"2:2", "2:2", "2:2"}},
        {"paste, show, undo, redo", 3, true, {hide(2), paste, show(2), undo, redo}, 3, {"2:2", "x", "x"}},
        // So is a cell block pasted there with the grid's own format.
        {"hide the base row, paste a cell block, show it",
         3,
         true,
         {hide(2), pasteBlock, show(2)},
         3,
         {"2:2", "x", "x"}},
        {"paste a cell block, show, undo, redo",
         3,
         true,
         {hide(2), pasteBlock, show(2), undo, redo},
         3,
         {"2:2", "x", "x"}},
        {"paste a cell block, show, undo",
         3,
         true,
         {hide(2), pasteBlock, show(2), undo, show(2)},
         -1,
         {"2:2", "2:2", "2:2"}},
        // The typing's undo gives its text back and takes the show with it (the show reshaped the
        // block the typing's step names): the row hides again as it was, and the block is whole once
        // it shows.
        {"type, show, undo", 3, true, {hide(2), type, show(2), undo, show(2)}, -1, {"2:2", "2:2", "2:2"}},
        {"type, show, undo, redo", 3, true, {hide(2), type, show(2), undo, redo}, 3, {"2:2", "x", "x"}},
        // Undone before the show, the block is whole again once the row shows.
        {"hide, type, undo, show", 3, true, {hide(2), type, undo, show(2)}, -1, {"2:2", "2:2", "2:2"}},
        {"hide, type, undo, redo, show", 3, true, {hide(2), type, undo, redo, show(2)}, 3, {"2:2", "x", "x"}},
        {"the base row and the one below it hidden",
         4,
         true,
         {hide(2), hide(3), type, show(3), show(2)},
         4,
         {"2:2", "2:2", "x", "x"}},
        // A row hidden below the cell that takes the text still names the block's first row: it comes
        // back as a block of its own, and so do the rows below it, each showing its own text.
        {"a row hidden below the cell that takes the text",
         4,
         true,
         {hide(2), hide(4), type, show(2), show(4)},
         3,
         {"2:2", "x", "2:4", "2:5"}},
        {"hidden again after the show, then shown",
         3,
         true,
         {hide(2), type, show(2), hide(2), show(2)},
         3,
         {"2:2", "x", "x"}},
        {"the cell that took the text hidden and shown",
         3,
         true,
         {hide(2), type, hide(3), show(3), show(2)},
         3,
         {"2:2", "x", "x"}},
        // A row of the typed cell's block hidden after the typing narrows the block: undo still gives
        // the block back as it was (the step holds every cell of it), whole once every row shows.
        {"a row of its block hidden after the typing, then undone",
         3,
         true,
         {hide(2), type, hide(4), undo, show(4), show(2)},
         -1,
         {"2:2", "2:2", "2:2"}},
        {"the same, redone",
         3,
         true,
         {hide(2), type, hide(4), undo, redo, show(4), show(2)},
         3,
         {"2:2", "x", "x"}},
        {"shown, then the typing undone and redone twice",
         3,
         true,
         {hide(2), type, show(2), undo, redo, undo, redo},
         3,
         {"2:2", "x", "x"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TearDown();
        SetUp();
        g->SetOptions(g->Options() | ui::goEditing);
        grid::TZvGridUndoRedo* store = nullptr;
        if (c.Store) {
            store = new grid::TZvGridUndoRedo(form.get());
            g->SetUndoRedo(store);
        }
        g->MergeCells(2, 2, 2, c.Rows);
        QStringList expected = AllTexts();
        const bool f2 =
            std::any_of(c.Steps.begin(), c.Steps.end(), [](const TStep& s) { return s.Kind == kTypeF2; });
        // F2 opens the edit on the cell's text, the caret at its end.
        const QString typed = f2 ? QStringLiteral("2:%1x").arg(c.TypedRow) : QStringLiteral("x");
        // The texts before each typing, for its undo.
        std::vector<QStringList> before;
        for (const TStep& step : c.Steps) {
            switch (step.Kind) {
                case kHide: g->HideRow(step.Row); break;
                case kShow: g->UnHideRow(step.Row); break;
                case kType:
                case kTypeF2:
                case kPaste:
                case kPasteBlock: {
                    // The press on the block's first row that shows.
                    int first = 2;
                    while (g->IsHiddenRow(first)) ++first;
                    ClickCell(3, g->RealToDisplRow(first));
                    ASSERT_EQ(g->Row(), g->RealToDisplRow(first));
                    if (step.Kind == kPaste || step.Kind == kPasteBlock) {
                        g->Navigation().AllowClipboardShortCuts = true;
                        ui::Clipboard().SetAsText(QStringLiteral("x"));
                        if (step.Kind == kPasteBlock) {
                            grid::ZOzeVuzuroVize source(nullptr);
                            source.SetColCount(2);
                            source.SetRowCount(2);
                            source.Navigation().AllowFmtClipboard = true;
                            source.SetCells(1, 1, QStringLiteral("x"));
                            source.SetSelection({1, 1, 1, 1});
                            source.CopySelectionToClipboard();
                            g->Navigation().AllowFmtClipboard = true;
                        }
                        Ctrl('v');
                        break;
                    }
                    if (step.Kind == kTypeF2) Key(Qt::Key_F2);
                    Key(Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
                    Key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
                    break;
                }
                case kUndo: store->Undo(); break;
                case kRedo: store->Redo(); break;
            }
            uitest::Flush();
            EXPECT_EQ(gridcheck::BrokenBlock(*g).toStdString(), "");
        }
        EXPECT_FALSE(g->EditMode);
        if (g->NumHiddenRows() != 0) {
            ADD_FAILURE() << g->NumHiddenRows() << " rows hidden at the end";
            continue;
        }
        // Every text where it was, the typed one in the cell that took it.
        if (c.TypedRow >= 0) {
            const int index = c.TypedRow * g->AllColCount() + 2;
            expected[index] = QStringLiteral("2,%1 %2").arg(c.TypedRow).arg(typed);
        }
        EXPECT_EQ(Lines(AllTexts()), Lines(expected));
        QStringList shown;
        for (int r = 2; r < 2 + c.Rows; ++r) shown << g->GetCellEx(2, g->RealToDisplRow(r));
        EXPECT_EQ(shown.join(QLatin1Char(' ')).toStdString(), c.Shown.join(QLatin1Char(' ')).toStdString());
    }
}

// A check box toggled (a press on the box, Space), a cut (Ctrl+X, with and without the cell format)
// and a wide text validated in the cell that stands in for a block's hidden base row are the user's
// changes as typing there is: once the base row shows again the change still shows (the block is cut
// at that cell), no text the grid held is lost or copied, and one undo gives back exactly what was
// there, before and after the show, and a redo the change again.
TEST_F(MergedBlockGestures, AToggleACutOrAWideTextWhereTheBaseRowIsHiddenStaysInViewOnceTheRowShows) {
    enum TGestureKind { kPressBox, kSpaceBox, kPressPlainBox, kCut, kCutFmt, kWide };
    struct TGestureRow {
        const char* Name;
        TGestureKind Kind;
        QString Acted;  // what the cell that took the change shows after it
    };
    const TGestureRow gestures[] = {
        {"a press on a data check box", kPressBox, QStringLiteral("Y")},
        {"Space on a data check box", kSpaceBox, QStringLiteral("Y")},
        {"a press on a plain check box", kPressPlainBox, QStringLiteral("Y")},
        {"Ctrl+X", kCut, QString()},
        {"Ctrl+X with the cell format", kCutFmt, QString()},
        {"a wide text validated", kWide, QStringLiteral("w")},
    };
    enum TKind { kHide, kShow, kAct, kUndo, kRedo };
    struct TSequence {
        const char* Name;
        bool Store;
        std::vector<TKind> Steps;  // hides and shows are of the base row, real row 2
        bool Applied;              // the change stands at the end
    };
    const TSequence sequences[] = {
        {"act, show", true, {kHide, kAct, kShow}, true},
        {"act, show, without an undo store", false, {kHide, kAct, kShow}, true},
        // The undo takes the show back with it (the row hides again), and the block is whole once the
        // row shows.
        {"act, show, undo, show", true, {kHide, kAct, kShow, kUndo, kShow}, false},
        {"act, show, undo, redo", true, {kHide, kAct, kShow, kUndo, kRedo}, true},
        {"act, undo, show", true, {kHide, kAct, kUndo, kShow}, false},
        {"act, undo, redo, show", true, {kHide, kAct, kUndo, kRedo, kShow}, true},
    };
    for (const TGestureRow& gesture : gestures) {
        const bool box =
            gesture.Kind == kPressBox || gesture.Kind == kSpaceBox || gesture.Kind == kPressPlainBox;
        const bool plain = gesture.Kind == kPressPlainBox;
        for (const TSequence& c : sequences) {
            SCOPED_TRACE(std::string(gesture.Name) + ": " + c.Name);
            TearDown();
            SetUp();
            g->SetOptions(g->Options() | ui::goEditing);
            g->Navigation().AllowClipboardShortCuts = true;
            g->Navigation().AllowFmtClipboard = gesture.Kind == kCutFmt;
            grid::TZvGridUndoRedo* store = nullptr;
            if (c.Store) {
                store = new grid::TZvGridUndoRedo(form.get());
                g->SetUndoRedo(store);
            }
            // Unchecked boxes down column 2; a data box's text is its state ("N").
            if (box)
                for (int r = 2; r <= 4; ++r) g->AddCheckBox(2, r, false, !plain);
            g->MergeCells(2, 2, 2, 3);  // columns 2 and 3, rows 2 .. 4
            // What column 2 of the block shows at real row r: a plain box's state, else the text.
            const auto shownAt = [&](int r) {
                const int row = g->RealToDisplRow(r);
                if (!plain) return g->GetCellEx(2, row);
                const ui::TPoint base = g->BaseCell(2, row);
                const grid::TCellGraphic* graphic = g->GetCellGraphic(base.X, base.Y);
                return QString::fromLatin1(graphic && graphic->CellBoolean() ? "Y" : "N");
            };
            const QString before = shownAt(2);
            QStringList expected = AllTexts();
            for (const TKind step : c.Steps) {
                switch (step) {
                    case kHide: g->HideRow(2); break;
                    case kShow: g->UnHideRow(2); break;
                    case kAct: {
                        // The block's first row that shows stands in for its base.
                        const int row = g->RealToDisplRow(3);
                        if (gesture.Kind == kPressBox || gesture.Kind == kPressPlainBox) {
                            ClickCell(2, row);
                        } else {
                            // A press on the block would toggle its box: the keys take the current
                            // cell there, onto the block's base.
                            ClickCell(5, row);
                            Key(Qt::Key_Left);
                            Key(Qt::Key_Left);
                            ASSERT_EQ(g->Row(), row);
                            ASSERT_EQ(g->Col(), 2);
                        }
                        if (gesture.Kind == kSpaceBox)
                            Key(Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
                        if (gesture.Kind == kCut || gesture.Kind == kCutFmt) Ctrl('x');
                        if (gesture.Kind == kWide) {
                            // The edit a custom editor validates as wide text.
                            grid::TGridPointerAccess::PendingEdit(*g);
                            EXPECT_TRUE(g->ValidateCellWide(QStringLiteral("w")));
                        }
                        EXPECT_FALSE(g->EditMode);
                        ASSERT_EQ(shownAt(3), gesture.Acted);
                        break;
                    }
                    case kUndo: store->Undo(); break;
                    case kRedo: store->Redo(); break;
                }
                uitest::Flush();
                EXPECT_EQ(gridcheck::BrokenBlock(*g).toStdString(), "");
            }
            if (g->NumHiddenRows() != 0) {
                ADD_FAILURE() << g->NumHiddenRows() << " rows hidden at the end";
                continue;
            }
            // Every text where it was; the changed one only in the cell that took it.
            if (c.Applied && !plain)
                expected[3 * g->AllColCount() + 2] = QStringLiteral("2,3 ") + gesture.Acted;
            EXPECT_EQ(Lines(AllTexts()), Lines(expected));
            const QString changed = c.Applied ? gesture.Acted : before;
            EXPECT_EQ((QStringList{shownAt(2), shownAt(3), shownAt(4)}.join('|').toStdString()),
                      (QStringList{before, changed, changed}.join('|').toStdString()));
        }
    }
}

// Enter's advance and Tab, Shift+Tab stepping across a block take the cursor to the block's base
// cell or past the block, as the arrow keys do, never to a covered cell: what is typed there goes to
// the base alone, the covered cells keep their own texts, and undoing every step gives back exactly
// the texts the grid started with (redoing them, the texts typed).
TEST_F(MergedBlockGestures, EnterAndTabAcrossABlockReachTheBaseAndUndoWhole) {
    enum TKey { kType5, kType7, kEnter, kTab, kShiftTab };
    struct TCase {
        const char* Name;
        bool Tabs;  // goTabs on (Tab navigates); otherwise Enter advances
        grid::TAdvanceDirection Dir;
        ui::TPoint From;
        std::vector<std::pair<TKey, ui::TPoint>> Keys;          // each key and the cell current after it
        std::vector<std::pair<ui::TPoint, const char*>> Typed;  // the texts the keys leave
    };
    const TCase cases[] = {
        {"Enter down onto a covered cell, then down past the block",
         false,
         grid::adTopBottom,
         {3, 1},
         {{kType5, {3, 1}}, {kEnter, {2, 2}}, {kType7, {2, 2}}, {kEnter, {2, 4}}},
         {{{3, 1}, "5"}, {{2, 2}, "7"}}},
        {"Enter right onto a covered cell, then right past the block",
         false,
         grid::adLeftRight,
         {1, 3},
         {{kType5, {1, 3}}, {kEnter, {2, 2}}, {kType7, {2, 2}}, {kEnter, {4, 2}}},
         {{{1, 3}, "5"}, {{2, 2}, "7"}}},
        {"Enter down the block's first column from its base",
         false,
         grid::adTopBottom,
         {2, 2},
         {{kType7, {2, 2}}, {kEnter, {2, 4}}},
         {{{2, 2}, "7"}}},
        {"Shift+Tab across the block, then Tab back over it",
         true,
         grid::adLeftRight,
         {4, 3},
         {{kType5, {4, 3}}, {kShiftTab, {1, 3}}, {kType7, {1, 3}}, {kTab, {4, 3}}},
         {{{4, 3}, "5"}, {{1, 3}, "7"}}},
        {"Shift+Tab across the block with no editor open",
         true,
         grid::adLeftRight,
         {4, 3},
         {{kShiftTab, {1, 3}}, {kType7, {1, 3}}, {kEnter, {1, 3}}},
         {{{1, 3}, "7"}}},
        {"Tab onto the block, typing there, Shift+Tab off it",
         true,
         grid::adLeftRight,
         {1, 2},
         {{kType5, {1, 2}}, {kTab, {2, 2}}, {kType7, {2, 2}}, {kShiftTab, {1, 2}}},
         {{{1, 2}, "5"}, {{2, 2}, "7"}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TearDown();
        SetUp();
        g->SetOptions(g->Options() | ui::goEditing);
        if (c.Tabs) g->SetOptions(g->Options() | ui::goTabs);
        g->Navigation().AdvanceOnEnter = !c.Tabs;
        g->Navigation().SetAdvanceDirection(c.Dir);
        g->MergeCells(2, 2, 2, 2);
        auto* store = new grid::TZvGridUndoRedo(form.get());
        g->SetUndoRedo(store);
        g->MoveColRow(c.From.X, c.From.Y, true, true);
        uitest::Flush();
        const QStringList start = AllTexts();
        for (const auto& [key, after] : c.Keys) {
            switch (key) {
                case kType5: Key(Qt::Key_5, Qt::NoModifier, QStringLiteral("5")); break;
                case kType7: Key(Qt::Key_7, Qt::NoModifier, QStringLiteral("7")); break;
                case kEnter: Key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r")); break;
                case kTab: Key(Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t")); break;
                case kShiftTab: Key(Qt::Key_Backtab, Qt::ShiftModifier); break;
            }
            EXPECT_EQ((ui::TPoint{g->Col(), g->Row()}), after) << "after key " << int(key);
        }
        if (g->EditMode) Key(Qt::Key_Escape, Qt::NoModifier, QString(QChar(27)));
        QStringList expected = start;
        for (const auto& [cell, text] : c.Typed) {
            const int i = cell.Y * g->AllColCount() + cell.X;
            expected[i] = QStringLiteral("%1,%2 %3").arg(cell.X).arg(cell.Y).arg(QLatin1String(text));
        }
        EXPECT_EQ(Lines(AllTexts()), Lines(expected));
        EXPECT_EQ(g->CellSpan(2, 2), (ui::TPoint{1, 1}));
        while (store->CanUndo()) store->Undo();
        EXPECT_EQ(Lines(AllTexts()), Lines(start)) << "every step undone";
        while (store->CanRedo()) store->Redo();
        EXPECT_EQ(Lines(AllTexts()), Lines(expected)) << "every step redone";
    }
}

}  // namespace
}  // namespace editingtest
