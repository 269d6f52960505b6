// The OLE drag started by moving a press inside the selection, through a drag runner that records
// what was offered and answers with a chosen effect; and the feedback of enhanced column and row
// moves. The press state (a press inside the selection, its point, the moved column) is set
// directly: the grid's press has tests of its own.
#include <QMimeData>
#include <functional>
#include <map>
#include <vector>

#include "grid/core/check_arrow.h"
#include "grid/core/header_drag_button.h"
#include "grid/core/navigation_settings.h"
#include "grid/core/undo_redo.h"
#include "grid/editing/tests/move_fixture.h"
#include "grid/services/grid_drag_drop.h"
#include "grid/services/ole_drag_drop.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/drag_drop.h"
#include "platform/ui/label.h"

namespace editingtest {
namespace {

// Records the offered data and effects and ends the drag with Effect and Result.
class TRecordingRunner : public ui::TDragRunner {
public:
    ui::TDragResult Run(std::unique_ptr<QMimeData> data, ui::IDropSource&, int okEffects,
                        int& effect) override {
        ++Runs;
        if (During) During();
        Formats = data->formats();
        Text = data->text();
        OkEffects = okEffects;
        effect = Effect;
        return Result;
    }
    std::function<void()> During;  // while the drag runs
    int Runs = 0;
    QStringList Formats;
    QString Text;
    int OkEffects = 0;
    int Effect = ui::DROPEFFECT_COPY;
    ui::TDragResult Result = ui::DRAGDROP_S_DROP;
};

class DragStartTest : public MoveFixture {
protected:
    void SetUp() override {
        MoveFixture::SetUp();
        ui::SetDragRunner(&runner);
        g->DragDropSettings().OleDropSource = true;
        g->OnOleDragStart = [this](ui::TComponent*, int row, int col) {
            log << QStringLiteral("start %1,%2").arg(col).arg(row);
        };
        g->OnOleDragStop = [this](ui::TComponent*, int effect) {
            log << QStringLiteral("stop %1").arg(effect);
        };
    }
    void TearDown() override {
        ui::SetDragRunner(nullptr);
        MoveFixture::TearDown();
    }
    // What the grid's press leaves for a press inside the selection at the centre of a cell, with
    // the button down.
    ui::TPoint PressInSelection(int col, int row) {
        const ui::TPoint p = CellCentre(col, row);
        g->FSelectionClick = true;
        g->Clickposx = p.X;
        g->Clickposy = p.Y;
        ui::SetKeyState(ui::VK_LBUTTON, true);
        return p;
    }

    TRecordingRunner runner;
    QStringList log;
};

TEST_F(DragStartTest, MovingMoreThanThreePixelsStartsTheDrag) {
    g->SetSelection({1, 1, 2, 2});
    const ui::TPoint p = PressInSelection(1, 1);
    for (const ui::TPoint d : {ui::TPoint{3, 0}, ui::TPoint{0, -3}, ui::TPoint{-3, 3}}) {
        Move(p.X + d.X, p.Y + d.Y, ui::MK_LBUTTON);
        EXPECT_EQ(runner.Runs, 0);
        EXPECT_TRUE(g->FSelectionClick);
    }
    Move(p.X + 4, p.Y, ui::MK_LBUTTON);
    ASSERT_EQ(runner.Runs, 1);
    EXPECT_FALSE(g->FSelectionClick);
    EXPECT_EQ(runner.OkEffects, ui::DROPEFFECT_COPY | ui::DROPEFFECT_MOVE);
    EXPECT_EQ(runner.Text, "1:1\t2:1\r\n1:2\t2:2");
    EXPECT_TRUE(runner.Formats.contains(QStringLiteral("text/plain")));
    // The cells travel as a cell stream only with the formatted clipboard.
    EXPECT_FALSE(runner.Formats.contains(ui::FormatMimeType(grid::CF_CELLBLOCK())));
    EXPECT_EQ(log, (QStringList{"start 1,1", "stop 1"}));
    EXPECT_EQ(g->DropSelection(), (ui::TGridRect{1, 1, 2, 2}));
    // A copy leaves the cells.
    EXPECT_EQ(g->Cells(1, 1), "1:1");

    // Moving on after the drag starts nothing more.
    Move(p.X + 20, p.Y, ui::MK_LBUTTON);
    EXPECT_EQ(runner.Runs, 1);
}

TEST_F(DragStartTest, FormattedClipboardAddsTheCellStream) {
    g->Navigation().AllowFmtClipboard = true;
    g->SetSelection({2, 3, 2, 3});
    const ui::TPoint p = PressInSelection(2, 3);
    Move(p.X, p.Y + 10, ui::MK_LBUTTON);
    ASSERT_EQ(runner.Runs, 1);
    EXPECT_TRUE(runner.Formats.contains(ui::FormatMimeType(grid::CF_CELLBLOCK())));
}

TEST_F(DragStartTest, NothingStartsWithoutTheConditions) {
    g->SetSelection({1, 1, 2, 2});
    struct Case {
        const char* name;
        bool selectionClick, buttonDown, dropSource;
    } const cases[] = {
        {"no press inside the selection", false, true, true},
        {"the button is up", true, false, true},
        {"not a drag source", true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ui::TPoint p = PressInSelection(1, 1);
        g->FSelectionClick = c.selectionClick;
        ui::SetKeyState(ui::VK_LBUTTON, c.buttonDown);
        g->DragDropSettings().OleDropSource = c.dropSource;
        Move(p.X + 10, p.Y, ui::MK_LBUTTON);
        EXPECT_EQ(runner.Runs, 0);
    }
}

TEST_F(DragStartTest, ColumnsOnlyTurnsADataCellDragIntoARangeSelection) {
    g->DragDropSettings().OleColumnsOnly = true;
    int asked = 0;
    g->OnOleDrag = [&](ui::TComponent*, int, int, const QString&, bool&) { ++asked; };
    g->SetSelection({2, 2, 2, 2});
    const ui::TPoint p = PressInSelection(2, 2);
    Move(p.X + 5, p.Y, ui::MK_LBUTTON);
    EXPECT_EQ(runner.Runs, 0);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(g->GridState(), ui::gsSelecting);
    Move(CellCentre(4, 3), ui::MK_LBUTTON);
    EXPECT_EQ(g->GetSelection(), (ui::TGridRect{2, 2, 4, 3}));
    EXPECT_TRUE(log.isEmpty());
    Access::SetGridState(*g, ui::gsNormal);
}

TEST_F(DragStartTest, RefusedByOnOleDragStartsNothing) {
    QStringList asked;
    g->OnOleDrag = [&](ui::TComponent*, int row, int col, const QString& data, bool& allow) {
        asked << QStringLiteral("%1,%2 %3").arg(col).arg(row).arg(data);
        allow = false;
    };
    g->SetSelection({3, 2, 3, 2});
    const ui::TPoint p = PressInSelection(3, 2);
    Move(p.X, p.Y + 6, ui::MK_LBUTTON);
    EXPECT_EQ(asked, QStringList{"3,2 3:2"});
    EXPECT_EQ(runner.Runs, 0);
    EXPECT_EQ(g->GridState(), ui::gsSelecting);
    Access::SetGridState(*g, ui::gsNormal);
}

TEST_F(DragStartTest, AMoveRemovesOrClearsTheDraggedData) {
    struct Case {
        const char* name;
        bool removeRows, copyAlways, rowSelect;
        bool entireRows;  // the drag carries the row header too
        int hidden;       // a hidden column, -1 for none
        int effect;
        int rowCount;
        const char *row2, *row3;  // column 1 of rows 2 and 3 afterwards
    } const cases[] = {
        {"move with OleRemoveRows under row selection", true, false, true, true, -1, ui::DROPEFFECT_MOVE, 10,
         "1:4", "1:5"},
        {"the same with OleCopyAlways", true, true, true, true, -1, ui::DROPEFFECT_MOVE, 12, "1:2", "1:3"},
        {"a copy keeps the rows", true, false, true, true, -1, ui::DROPEFFECT_COPY, 12, "1:2", "1:3"},
        {"a move without OleRemoveRows clears the cells", false, false, true, true, -1, ui::DROPEFFECT_MOVE,
         12, "", ""},
        // Whole rows are dragged whatever part of them is selected: they go whole.
        {"whole rows go without row selection", true, false, false, true, -1, ui::DROPEFFECT_MOVE, 10, "1:4",
         "1:5"},
        {"OleRemoveRows needs row selection or whole rows", true, false, false, false, -1,
         ui::DROPEFFECT_MOVE, 12, "", ""},
        // Rows holding cells the drag did not carry stay; only what was carried is emptied.
        {"the row header left out of the drag keeps the rows", true, false, true, false, -1,
         ui::DROPEFFECT_MOVE, 12, "", ""},
        {"a hidden column keeps the rows", true, false, true, true, 5, ui::DROPEFFECT_MOVE, 12, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        runner = TRecordingRunner();
        log.clear();
        g->DragDropSettings().OleRemoveRows = c.removeRows;
        g->DragDropSettings().OleCopyAlways = c.copyAlways;
        g->DragDropSettings().OleEntireRows = c.entireRows;
        if (c.hidden >= 0) g->HideColumn(c.hidden);
        if (c.rowSelect) g->SetOptions(g->Options() | ui::goRowSelect);
        g->SetSelection(c.rowSelect ? ui::TGridRect{1, 2, 9, 3} : ui::TGridRect{1, 2, 2, 3});
        runner.Effect = c.effect;
        const ui::TPoint p = PressInSelection(1, 2);
        Move(p.X + 8, p.Y, ui::MK_LBUTTON);
        ASSERT_EQ(runner.Runs, 1);
        EXPECT_EQ(g->RowCount(), c.rowCount);
        EXPECT_EQ(g->Cells(1, 2), c.row2);
        EXPECT_EQ(g->Cells(1, 3), c.row3);
        EXPECT_EQ(g->Cells(1, 1), "1:1");
        EXPECT_EQ(log.last(), QStringLiteral("stop %1").arg(c.effect));
        if (c.rowCount == 12 && c.effect == ui::DROPEFFECT_MOVE) {
            EXPECT_EQ(g->GetCellEx(0, 2), c.entireRows && !c.copyAlways ? "" : "0:2")
                << "the row header goes only when dragged away";
            if (c.hidden >= 0) {
                EXPECT_EQ(g->GetCellEx(c.hidden, 2), QStringLiteral("%1:2").arg(c.hidden));
                EXPECT_EQ(g->GetCellEx(c.hidden, 3), QStringLiteral("%1:3").arg(c.hidden));
            }
        }
    }
}

// A cell holding a TAB or a line break falls apart into several cells in the drag's text. Without
// the cell block the drag offers only a copy; with it, a drop that took the text (another program
// answering move) still leaves the source whole.
TEST_F(DragStartTest, CellsTheTextSplitsAreNeverGivenUpForTheText) {
    struct TCase {
        const char* Name;
        const char* Text;
        bool Block, Excel;
        bool CheckBox = false;  // the cell is a plain check box, its state set: text only names it
        bool Comment = false;   // the cell has a comment, which its text does not carry
    } const cases[] = {{"a plain check box, no block", nullptr, false, false, true},
                       {"a comment, no block", "noted", false, false, false, true},
                       {"rich text, no block", "{\\rtf1\\ansi {\\b bold} x}", false, false},
                       {"a TAB, no block", "a\tb", false, false},
                       {"a line break, no block", "two\r\nlines", false, false},
                       {"a line break with the block, taken as text", "two\r\nlines", true, false},
                       {"a line break quoted for spreadsheets", "two\r\nlines", false, true}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TearDown();
        SetUp();
        runner = TRecordingRunner();
        log.clear();
        g->Navigation().AllowFmtClipboard = c.Block;
        g->ExcelClipboardFormat = c.Excel;
        if (c.CheckBox)
            g->AddCheckBox(1, 2, true, false);
        else
            g->SetCells(1, 2, QString::fromUtf8(c.Text));
        if (c.Comment) g->AddComment(1, 2, "a note");
        const QString before = g->Cells(1, 2);
        g->SetSelection({1, 2, 2, 3});
        runner.Effect = ui::DROPEFFECT_MOVE;
        const ui::TPoint p = PressInSelection(1, 2);
        Move(p.X + 8, p.Y, ui::MK_LBUTTON);
        ASSERT_EQ(runner.Runs, 1);
        EXPECT_EQ(runner.OkEffects,
                  c.Block ? ui::DROPEFFECT_COPY | ui::DROPEFFECT_MOVE : ui::DROPEFFECT_COPY);
        EXPECT_EQ(g->Cells(1, 2), before);
        if (c.CheckBox) {
            ui::TCheckBoxState state = ui::cbUnchecked;
            EXPECT_TRUE(g->GetCheckBoxState(1, 2, state));
            EXPECT_EQ(state, ui::cbChecked) << "the check box keeps its state";
        }
        if (c.Comment) {
            EXPECT_EQ(g->GetComment(1, 2), "a note");
        }
        EXPECT_EQ(g->Cells(2, 3), "2:3");
        EXPECT_EQ(log.last(), QStringLiteral("stop %1").arg(ui::DROPEFFECT_COPY));
    }
}

// Under disjunct row selection the flagged rows are dragged, and the picture under the pointer
// shows them (stacked, in their order), not the current row. Each row has a colour of its own.
TEST_F(DragStartTest, ThePictureOfDisjunctRowsShowsTheFlaggedRows) {
    g->DragDropSettings().ShowCells = true;
    g->SetOptions(g->Options() | ui::goRowSelect);
    g->MouseActions().SetDisjunctRowSelect(true);
    const ui::TColor red = 0x0000FF, green = 0x00FF00, blue = 0xFF0000;
    g->SetRowColor(2, red);
    g->SetRowColor(5, green);
    g->SetRowColor(4, blue);
    g->SetRowSelect(2, true);
    g->SetRowSelect(5, true);
    g->SetSelection({1, 5, 9, 5});
    // Pixels of each colour in the upper and lower half of the picture.
    std::map<ui::TColor, int> upper, lower;
    int height = 0;
    runner.During = [&] {
        ui::TForm* picture = g->MoveForm();
        ASSERT_NE(picture, nullptr);
        ASSERT_EQ(picture->ControlCount(), 1);
        auto* image = dynamic_cast<ui::TImage*>(picture->Controls(0));
        ASSERT_NE(image, nullptr);
        ui::TBitmap& bmp = image->Picture().Bitmap();
        height = bmp.Height();
        for (int y = 0; y < bmp.Height(); ++y)
            for (int x = 0; x < bmp.Width(); ++x) {
                const ui::TColor c = bmp.Canvas().Pixel(x, y);
                ++(2 * y < bmp.Height() ? upper : lower)[c];
            }
    };
    const ui::TPoint p = PressInSelection(1, 5);
    Move(p.X + 8, p.Y, ui::MK_LBUTTON);
    ASSERT_EQ(runner.Runs, 1);
    EXPECT_EQ(runner.Text, g->SelectedText());
    const int rowHeight = g->RowHeights(2) + 1;  // a row and its grid line
    EXPECT_EQ(height, 2 * rowHeight) << "both flagged rows";
    EXPECT_GT(upper[red], 100);
    EXPECT_GT(lower[green], 100);
    EXPECT_EQ(upper[green] + lower[red] + upper[blue] + lower[blue], 0);
    EXPECT_EQ(g->MoveForm(), nullptr);
}

TEST_F(DragStartTest, ACancelledDragChangesNothingAndFiresNoStop) {
    g->DragDropSettings().OleRemoveRows = true;
    g->SetOptions(g->Options() | ui::goRowSelect);
    g->SetSelection({1, 2, 9, 3});
    runner.Result = ui::DRAGDROP_S_CANCEL;
    runner.Effect = ui::DROPEFFECT_NONE;
    const ui::TPoint p = PressInSelection(1, 2);
    Move(p.X + 8, p.Y, ui::MK_LBUTTON);
    ASSERT_EQ(runner.Runs, 1);
    EXPECT_EQ(g->RowCount(), 12);
    EXPECT_EQ(g->Cells(1, 2), "1:2");
    EXPECT_EQ(log, QStringList{"start 1,2"});
}

TEST_F(DragStartTest, AHeaderDragWithColumnDragDropOffersTheColumn) {
    g->DragDropSettings().OleColumnDragDrop = true;
    g->DragDropSettings().ShowCells = false;
    g->SetSelection({3, 1, 3, 11});
    const ui::TPoint p = PressInSelection(3, 0);
    Move(p.X + 6, p.Y, ui::MK_LBUTTON);
    ASSERT_EQ(runner.Runs, 1);
    EXPECT_TRUE(runner.Formats.contains(ui::FormatMimeType(grid::CF_GRIDCOLUMN())));
    EXPECT_EQ(log, (QStringList{"start 3,0", "stop 1"}));
    // The header image goes with the drag.
    EXPECT_FALSE(g->MoveButton()->Visible());
}

// ---- drags played through the drop targets of grids ---------------------------------------------------

// Every text of a grid, row by row (empty cells at a row's end left out: columns a drop added
// stay): what the undo of a drag must give back.
QString AllTexts(grid::ZOzeVuzuroVize* grid) {
    QStringList all;
    for (int r = 0; r < grid->RowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < grid->AllColCount(); ++c) row << grid->Cells(c, r);
        while (!row.isEmpty() && row.last().isEmpty()) row.removeLast();
        all << row.join('|');
    }
    return all.join('\n');
}

// The fixture's grid as the source, a second grid beside it, both taking drops, and a scripted drag.
class DragBetweenGridsTest : public DragStartTest {
protected:
    void SetUp() override {
        DragStartTest::SetUp();
        ui::SetDragRunner(&script);
        other = AddOtherGrid();
        uitest::Flush();
        ownTarget = std::make_unique<grid::TGridDropTarget>(g);
        otherTarget = std::make_unique<grid::TGridDropTarget>(other);
        ASSERT_TRUE(ui::RegisterDragDrop(g, ownTarget.get()));
        ASSERT_TRUE(ui::RegisterDragDrop(other, otherTarget.get()));
    }
    void TearDown() override {
        ui::RevokeDragDrop(g);
        ui::RevokeDragDrop(other);
        DragStartTest::TearDown();
    }
    static ui::TPoint ScreenCentre(grid::ZOzeVuzuroVize* grid, int col, int row) {
        const ui::TRect r = grid->CellRect(col, row);
        return grid->ClientToScreen({(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
    }
    // Presses inside the selection at (col, row) and moves on: the drag plays the script.
    void Drag(int col, int row) {
        const ui::TPoint p = PressInSelection(col, row);
        Move(p.X + 8, p.Y, ui::MK_LBUTTON);
    }
    // A fresh pair of grids whose source edits and offers its cells as a block or as text only.
    void RestartWithEditingSource(bool block) {
        TearDown();
        SetUp();
        g->SetOptions(g->Options() | ui::goEditing);
        g->Navigation().AllowFmtClipboard = block;
    }
    // A fresh pair of grids, each linked to its undo store, and rows 3 and 7 of the source, flagged
    // one by one, moved whole to the target, which inserts them at its row 5. Answers the texts of
    // the source and of the target before the move.
    std::pair<QString, QString> MoveRowsThreeAndSeven(grid::TZvGridUndoRedo& sourceUndo,
                                                      grid::TZvGridUndoRedo& targetUndo) {
        return MoveRowsThreeAndSeven(&sourceUndo, targetUndo);
    }
    // The same, the source without an undo store when `sourceUndo` is nullptr.
    std::pair<QString, QString> MoveRowsThreeAndSeven(grid::TZvGridUndoRedo* sourceUndo,
                                                      grid::TZvGridUndoRedo& targetUndo) {
        TearDown();
        SetUp();
        g->SetUndoRedo(sourceUndo);
        other->SetUndoRedo(&targetUndo);
        g->SetOptions(g->Options() | ui::goRowSelect);
        g->MouseActions().SetDisjunctRowSelect(true);
        grid::TDragDropSettings& dd = g->DragDropSettings();
        dd.OleRemoveRows = dd.OleEntireRows = true;
        other->SetOptions(other->Options() | ui::goEditing);
        other->DragDropSettings().OleInsertRows = true;
        g->SetRowSelect(3, true);
        g->SetRowSelect(7, true);
        std::pair<QString, QString> before{AllTexts(g), AllTexts(other)};
        script.Move(ScreenCentre(other, 1, 5)).Move(ScreenCentre(other, 1, 5)).Release();
        Drag(1, 3);
        return before;
    }
    // Twenty rows ("r0" ... in column 1) in a taller grid, whole rows dragged and removed by a move,
    // rows 10 and 11 selected.
    void TwentyRowsTenAndElevenSelected() {
        g->SetRowCount(20);
        g->SetBounds(10, 10, 240, 440);
        form->SetBounds(100, 100, 560, 480);
        for (int r = 0; r < 20; ++r) g->SetCells(1, r, QStringLiteral("r%1").arg(r));
        g->Navigation().AllowClipboardAlways = true;
        g->SetOptions(g->Options() | ui::goRowSelect);
        g->DragDropSettings().OleRemoveRows = g->DragDropSettings().OleEntireRows = true;
        g->SetSelection({1, 10, g->ColCount() - 1, 11});
    }
    QString Column(grid::ZOzeVuzuroVize* grid, int col, int from, int to) {
        QStringList out;
        for (int r = from; r <= to; ++r) out << grid->Cells(col, r);
        return out.join(' ');
    }
    ui::TScriptedDragRunner script;
    TMoveGrid* other = nullptr;
    std::unique_ptr<grid::TGridDropTarget> ownTarget, otherTarget;
};

// Rows 10 and 11 of twenty, selected disjunctly, moved to row 2: every row keeps its text once.
TEST_F(DragBetweenGridsTest, DisjunctRowsMovedInsideTheGridMoveExactlyTheRowsDragged) {
    g->SetRowCount(20);
    for (int r = 0; r < 20; ++r) g->SetCells(1, r, QStringLiteral("r%1").arg(r));
    g->SetOptions(g->Options() | ui::goRowSelect);
    g->MouseActions().SetDisjunctRowSelect(true);
    g->Navigation().AllowClipboardAlways = true;
    auto& dd = g->DragDropSettings();
    dd.OleRemoveRows = dd.OleInsertRows = dd.OleEntireRows = true;
    g->SetRowSelect(10, true);
    g->SetRowSelect(11, true);
    g->SetSelection({1, 10, 9, 10});
    script.Move(ScreenCentre(g, 1, 3)).Move(ScreenCentre(g, 1, 2)).Release();
    Drag(1, 10);
    ASSERT_EQ(log.last(), QStringLiteral("stop %1").arg(ui::DROPEFFECT_MOVE));
    EXPECT_EQ(g->RowCount(), 20);
    EXPECT_EQ(Column(g, 1, 0, 19), "r0 r1 r10 r11 r2 r3 r4 r5 r6 r7 r8 r9 r12 r13 r14 r15 r16 r17 r18 r19");
    EXPECT_EQ(g->RowSelectCount(), 0) << "the moved rows are gone from the selection with their flags";
}

// Rows moved below the last row with OleAppendRows land at the end and the grid keeps its row
// count, whichever way the rows travel: a range of rows, flagged rows (their text ends with a line
// break), or the cell block.
TEST_F(DragBetweenGridsTest, RowsAppendedBelowTheLastRowAddNoEmptyRow) {
    struct TCase {
        const char* Name;
        bool Disjunct, Block;
    } const cases[] = {
        {"row range", false, false}, {"flagged rows", true, false}, {"flagged rows, block", true, true}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TearDown();
        SetUp();
        g->SetRowCount(6);
        for (int r = 0; r < 6; ++r) g->SetCells(1, r, QStringLiteral("r%1").arg(r));
        g->SetOptions(g->Options() | ui::goRowSelect);
        g->MouseActions().SetDisjunctRowSelect(c.Disjunct);
        g->Navigation().AllowClipboardAlways = true;
        g->Navigation().AllowFmtClipboard = c.Block;
        auto& dd = g->DragDropSettings();
        dd.OleRemoveRows = dd.OleInsertRows = dd.OleEntireRows = dd.OleAppendRows = true;
        if (c.Disjunct) {
            g->SetRowSelect(2, true);
            g->SetRowSelect(3, true);
            g->SetSelection({1, 2, 9, 2});
        } else {
            g->SetSelection({1, 2, 9, 3});
        }
        ui::TPoint below = ScreenCentre(g, 1, 5);
        below.Y += g->RowHeights(5) + 2;
        ASSERT_LT(g->ScreenToClient(below).Y, g->ClientHeight());
        script.Move(ScreenCentre(g, 1, 4)).Move(below).Release();
        Drag(1, 2);
        ASSERT_EQ(log.last(), QStringLiteral("stop %1").arg(ui::DROPEFFECT_MOVE));
        EXPECT_EQ(g->RowCount(), 6);
        EXPECT_EQ(Column(g, 1, 0, g->RowCount() - 1), "r0 r1 r4 r5 r2 r3");
    }
}

// A move out of a grid that does not edit: a grid that takes no text refuses the drop and the
// source keeps every cell; a grid that takes it gets the cells, and only then the source is emptied.
TEST_F(DragBetweenGridsTest, AMoveEmptiesItsSourceOnlyWhenTheDropWroteTheCells) {
    g->SetSelection({1, 2, 2, 3});
    QList<bool> shown;
    other->OnOleDragOver = [&](ui::TComponent*, int, int, bool& allow) { shown << allow; };
    struct TCase {
        const char* Name;
        bool Editing;
        int Effect;
    } const cases[] = {{"refused: no editing", false, ui::DROPEFFECT_NONE},
                       {"taken: editing", true, ui::DROPEFFECT_MOVE}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        shown.clear();
        log.clear();
        other->SetOptions(c.Editing ? other->Options() | ui::goEditing : other->Options() & ~ui::goEditing);
        script.Steps.clear();
        script.Move(ScreenCentre(g, 3, 3))
            .Move(ScreenCentre(other, 2, 2))
            .Move(ScreenCentre(other, 2, 3))
            .Release();
        Drag(1, 2);
        ASSERT_FALSE(shown.isEmpty());
        EXPECT_EQ(shown.last(), c.Editing) << "the refusing cursor shows over a grid that takes no text";
        if (!c.Editing) {
            EXPECT_EQ(log, QStringList{"start 1,2"}) << "a refused drag ends as a no-op";
            EXPECT_EQ(g->Cells(1, 2), "1:2");
            EXPECT_EQ(g->Cells(2, 3), "2:3");
            EXPECT_EQ(other->Cells(2, 3), "o2:3");
        } else {
            EXPECT_EQ(log.last(), QStringLiteral("stop %1").arg(c.Effect));
            EXPECT_EQ(other->Cells(2, 3), "1:2");
            EXPECT_EQ(other->Cells(3, 4), "2:3");
            for (const ui::TPoint cell :
                 {ui::TPoint{1, 2}, ui::TPoint{2, 2}, ui::TPoint{1, 3}, ui::TPoint{2, 3}})
                EXPECT_TRUE(g->Cells(cell.X, cell.Y).isEmpty());
        }
        EXPECT_EQ(g->MoveForm(), nullptr) << "the picture of the cells goes with the drag";
    }
}

// Every other way a drag ends keeps the source: Escape, a drop of which the target took only a
// part (a copy), a drop the target's event refused.
TEST_F(DragBetweenGridsTest, EscapePartialAndRefusedDropsKeepTheSource) {
    other->SetOptions(other->Options() | ui::goEditing);
    other->Navigation().AllowClipboardColGrow = false;
    g->SetSelection({1, 2, 2, 3});
    struct TCase {
        const char* Name;
        int Col;      // target column of the drop
        bool Escape;  // the drag is cancelled
        bool Refuse;  // OnOleDrop refuses
    } const cases[] = {{"Escape", 2, true, false},
                       {"the last column takes one of two (no column growth)", 5, false, false},
                       {"OnOleDrop refuses", 2, false, true}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        other->OnOleDrop = [&](ui::TComponent*, int, int, const QString&, bool& allow) { allow = !c.Refuse; };
        script.Steps.clear();
        script.Move(ScreenCentre(other, c.Col, 5));
        if (c.Escape)
            script.Escape();
        else
            script.Release();
        Drag(1, 2);
        EXPECT_NE(log.last(), QStringLiteral("stop %1").arg(ui::DROPEFFECT_MOVE));
        EXPECT_EQ(g->Cells(1, 2), "1:2");
        EXPECT_EQ(g->Cells(2, 3), "2:3");
        EXPECT_EQ(g->MoveForm(), nullptr);
    }
    EXPECT_EQ(other->Cells(5, 5), "1:2") << "the part that fits was copied";
}

// Dropped with the pointer over the row header, whose fixed cells take no field, the block starts
// at the first normal column: every cell arrives, and only then the move empties the source.
TEST_F(DragBetweenGridsTest, ADropOverTheRowHeaderStartsAtTheFirstNormalColumn) {
    other->SetOptions(other->Options() | ui::goEditing);
    g->SetSelection({1, 2, 2, 3});
    script.Move(ScreenCentre(other, 0, 5)).Release();
    Drag(1, 2);
    ASSERT_EQ(log.last(), QStringLiteral("stop %1").arg(ui::DROPEFFECT_MOVE));
    EXPECT_EQ(other->Cells(0, 5), "o0:5");
    EXPECT_EQ(other->Cells(1, 5), "1:2");
    EXPECT_EQ(other->Cells(2, 5), "2:2");
    EXPECT_EQ(other->Cells(1, 6), "1:3");
    EXPECT_EQ(other->Cells(2, 6), "2:3");
    EXPECT_EQ(other->Selection(), (ui::TGridRect{1, 5, 2, 6}));
    EXPECT_TRUE(g->Cells(1, 2).isEmpty());
    EXPECT_TRUE(g->Cells(2, 3).isEmpty());
}

// A drop that cannot write a dragged field leaves it out, never writes it over another cell, and
// answers no move: the source keeps every cell. A block of cells (the source offers it) is taken as
// its text would be.
TEST_F(DragBetweenGridsTest, AFieldTheDropCannotWriteKeepsTheSource) {
    struct TCase {
        const char* Name;
        std::function<void(TMoveGrid&)> Prepare;
        ui::TGridRect Dragged;
        int Col;      // shown column of the drop in the target, row 3
        int Written;  // real column of the target that takes the field Landed
        const char* Landed;
        bool Block = false;  // the source offers its cells as a block
    } const cases[] = {
        {"a block onto a grid that does not edit",
         [](TMoveGrid& t) { t.SetOptions(t.Options() & ~ui::goEditing); },
         {1, 2, 2, 2},
         2,
         2,
         "o2:3",
         true},
        {"a block onto a check box",
         [](TMoveGrid& t) { t.AddCheckBox(2, 3, false, false); },
         {1, 2, 2, 2},
         2,
         3,
         "2:2",
         true},
        {"text onto a merge: the field for its covered cell",
         [](TMoveGrid& t) { t.MergeCells(3, 3, 2, 1); },
         {1, 2, 3, 2},
         2,
         3,
         "2:2"},
        {"a block onto a merge: the cell for its covered cell",
         [](TMoveGrid& t) { t.MergeCells(3, 3, 2, 1); },
         {1, 2, 3, 2},
         2,
         3,
         "2:2",
         true},
        {"whole rows onto a grid with more fixed columns",
         [](TMoveGrid& t) {
             t.SetFixedCols(2);
             t.DragDropSettings().OleEntireRows = true;
         },
         {1, 2, 3, 2},
         3,
         2,
         "3:2"},
        {"text onto a check box",
         [](TMoveGrid& t) { t.AddCheckBox(2, 3, false, false); },
         {1, 2, 2, 2},
         2,
         3,
         "2:2"},
        {"past the last shown column of a grid with a hidden column",
         [](TMoveGrid& t) {
             t.HideColumn(2);
             t.Navigation().AllowClipboardColGrow = false;
             t.Navigation().AllowClipboardAlways = true;  // column 0 would take a field
         },
         {1, 2, 2, 2},
         4,
         5,
         "1:2"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TearDown();
        SetUp();
        other->SetOptions(other->Options() | ui::goEditing);
        c.Prepare(*other);
        g->Navigation().AllowFmtClipboard = c.Block;
        g->SetSelection(c.Dragged);
        script.Steps.clear();
        script.Move(ScreenCentre(other, c.Col, 3)).Release();
        Drag(c.Dragged.Left, c.Dragged.Top);
        EXPECT_NE(log.last(), QStringLiteral("stop %1").arg(ui::DROPEFFECT_MOVE));
        for (int col = c.Dragged.Left; col <= c.Dragged.Right; ++col)
            EXPECT_EQ(g->Cells(col, 2), QStringLiteral("%1:2").arg(col)) << "the source keeps column " << col;
        EXPECT_EQ(other->GetCellEx(c.Written, 3), c.Landed);
        for (const int col : {0, 1})
            EXPECT_EQ(other->GetCellEx(col, 3), QStringLiteral("o%1:3").arg(col))
                << "nothing written over it";
    }
}

// Drops that write every cell where it belongs: a block over the header row starts at the first
// normal row; a field past the last shown column of a grid with a hidden column grows the grid to
// it; an editor open on the target is closed (its edit kept) before the drop writes, so it cannot
// write its old text over the dropped cell afterwards. The move empties the source only then.
// An editor of the kind opened on cell (2, 3) of the grid, as a user's F2 there opens it.
void OpenEditor(TMoveGrid& t, grid::TEditorType kind) {
    t.OnGetEditorType = [kind](ui::TComponent*, int, int, grid::TEditorType& e) { e = kind; };
    t.SetFocus();
    t.SetCol(2);
    t.SetRow(3);
    t.ShowInplaceEdit();
    ASSERT_TRUE(t.EditMode);
}

TEST_F(DragBetweenGridsTest, EveryDroppedCellStaysWhereItBelongs) {
    struct TCase {
        const char* Name;
        std::function<void(TMoveGrid& source, TMoveGrid& target)> Prepare;
        ui::TPoint At;                                       // shown cell of the drop in the target
        std::vector<std::pair<ui::TPoint, QString>> Landed;  // real cells of the target
    } const cases[] = {
        {"a block over the header row",
         [](TMoveGrid& s, TMoveGrid&) { s.Navigation().AllowFmtClipboard = true; },
         {2, 0},
         {{{2, 1}, "1:2"}, {{3, 1}, "2:2"}, {{2, 2}, "1:3"}, {{3, 2}, "2:3"}, {{2, 0}, "o2:0"}}},
        {"text past the last shown column, the grid grows",
         [](TMoveGrid&, TMoveGrid& t) { t.HideColumn(2); },
         {4, 3},
         {{{5, 3}, "1:2"}, {{6, 3}, "2:2"}, {{5, 4}, "1:3"}, {{6, 4}, "2:3"}, {{0, 3}, "o0:3"}}},
        {"a spin editor open on the dropped cell",
         [](TMoveGrid&, TMoveGrid& t) { OpenEditor(t, grid::edSpinEdit); },
         {2, 3},
         {{{2, 3}, "1:2"}, {{3, 3}, "2:2"}, {{2, 4}, "1:3"}}},
        {"a date editor open on the dropped cell",
         [](TMoveGrid&, TMoveGrid& t) { OpenEditor(t, grid::edDateEdit); },
         {2, 3},
         {{{2, 3}, "1:2"}, {{3, 3}, "2:2"}, {{2, 4}, "1:3"}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TearDown();
        SetUp();
        other->SetOptions(other->Options() | ui::goEditing);
        c.Prepare(*g, *other);
        g->SetSelection({1, 2, 2, 3});
        script.Steps.clear();
        script.Move(ScreenCentre(other, c.At.X, c.At.Y)).Release();
        Drag(1, 2);
        EXPECT_EQ(log.last(), QStringLiteral("stop %1").arg(ui::DROPEFFECT_MOVE));
        // Whatever editor the target has goes before its cells are read.
        other->HideInplaceEdit();
        other->SetCol(1);
        for (const auto& [cell, text] : c.Landed) EXPECT_EQ(other->GetCellEx(cell.X, cell.Y), text);
        EXPECT_TRUE(g->Cells(1, 2).isEmpty());
        EXPECT_TRUE(g->Cells(2, 3).isEmpty());
    }
}

// Rows flagged one by one and dragged with the cell block: the block carries every flagged row, as
// the text does, and the move takes from the source only what it carried: the rows themselves
// with OleRemoveRows under row selection, else the flagged rows' dragged columns.
TEST_F(DragBetweenGridsTest, DisjunctRowsCarryAndGiveUpExactlyTheFlaggedRows) {
    struct TCase {
        const char* Name;
        bool RemoveRows;
        ui::TGridRect Selection;
    } const cases[] = {{"rows removed", true, {1, 2, 9, 2}},
                       {"dragged columns cleared", false, {1, 2, 2, 2}}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TearDown();
        SetUp();
        other->SetColCount(12);
        other->SetOptions(other->Options() | ui::goEditing);
        g->Navigation().AllowFmtClipboard = true;
        if (c.RemoveRows) g->SetOptions(g->Options() | ui::goRowSelect);
        g->MouseActions().SetDisjunctRowSelect(true);
        g->DragDropSettings().OleRemoveRows = c.RemoveRows;
        g->SetRowSelect(2, true);
        g->SetRowSelect(5, true);
        // Row headers holding nothing: the rows hold only what the drag carries, so they can go.
        if (c.RemoveRows)
            for (const int row : {2, 5}) g->SetCells(0, row, QString());
        g->SetSelection(c.Selection);
        script.Move(ScreenCentre(other, 1, 1)).Release();
        Drag(1, 2);
        ASSERT_EQ(log.last(), QStringLiteral("stop %1").arg(ui::DROPEFFECT_MOVE));
        for (int col = c.Selection.Left; col <= c.Selection.Right; ++col) {
            EXPECT_EQ(other->Cells(col, 1), QStringLiteral("%1:2").arg(col));
            EXPECT_EQ(other->Cells(col, 2), QStringLiteral("%1:5").arg(col)) << "every flagged row arrives";
        }
        if (c.RemoveRows) {
            EXPECT_EQ(g->RowCount(), 10);
            EXPECT_EQ(Column(g, 1, 1, 5), "1:1 1:3 1:4 1:6 1:7");
        } else {
            EXPECT_EQ(g->RowCount(), 12);
            for (const int row : {2, 5}) {
                EXPECT_TRUE(g->Cells(1, row).isEmpty());
                EXPECT_TRUE(g->Cells(2, row).isEmpty());
                EXPECT_EQ(g->Cells(0, row), QStringLiteral("0:%1").arg(row)) << "never dragged";
                EXPECT_EQ(g->Cells(3, row), QStringLiteral("3:%1").arg(row)) << "never dragged";
            }
            EXPECT_EQ(g->Cells(1, 3), "1:3");
        }
    }
}

// A drag of every cell of a grid is a block like any other: where it lands the grid keeps the rest
// of its cells and its size.
TEST_F(DragBetweenGridsTest, ADragOfTheWholeGridLandsAsABlock) {
    g->SetColCount(3);
    g->SetRowCount(4);
    g->SaveFixedCells = false;  // every normal cell is then the whole grid to a saved file
    g->Navigation().AllowFmtClipboard = true;
    other->SetOptions(other->Options() | ui::goEditing);
    g->SetSelection({1, 1, 2, 3});
    script.Move(ScreenCentre(other, 2, 2)).Release();
    Drag(1, 1);
    ASSERT_EQ(log.last(), QStringLiteral("stop %1").arg(ui::DROPEFFECT_MOVE));
    EXPECT_EQ(other->ColCount(), 6);
    EXPECT_EQ(other->RowCount(), 8);
    EXPECT_EQ(other->Cells(2, 2), "1:1");
    EXPECT_EQ(other->Cells(3, 4), "2:3");
    EXPECT_EQ(other->Cells(1, 1), "o1:1");
    EXPECT_EQ(other->Cells(5, 7), "o5:7");
}

// A block moved one cell right and down inside its own grid: the cells the drop wrote stay, the rest
// of the source is emptied.
TEST_F(DragBetweenGridsTest, AMoveOverlappingItsOwnSourceKeepsWhatTheDropWrote) {
    g->Navigation().AllowClipboardAlways = true;
    g->SetSelection({1, 2, 2, 3});
    script.Move(ScreenCentre(g, 2, 3)).Release();
    Drag(1, 2);
    ASSERT_EQ(log.last(), QStringLiteral("stop %1").arg(ui::DROPEFFECT_MOVE));
    EXPECT_EQ(g->Cells(2, 3), "1:2");
    EXPECT_EQ(g->Cells(3, 3), "2:2");
    EXPECT_EQ(g->Cells(2, 4), "1:3");
    EXPECT_EQ(g->Cells(3, 4), "2:3");
    EXPECT_TRUE(g->Cells(1, 2).isEmpty());
    EXPECT_TRUE(g->Cells(2, 2).isEmpty());
    EXPECT_TRUE(g->Cells(1, 3).isEmpty());
}

// The same move where one cell cannot be placed (a check box takes only its on/off text): the drop
// is a copy, and the source cells it wrote over first hold again what they held; what landed
// outside the source stays as a copy.
TEST_F(DragBetweenGridsTest, AMoveOntoItsOwnSourceThatCannotPlaceACellKeepsTheSource) {
    for (const bool block : {false, true}) {
        SCOPED_TRACE(block ? "a cell block" : "text");
        RestartWithEditingSource(block);
        g->AddCheckBox(3, 4, false, false);
        g->SetSelection({1, 2, 2, 3});
        script.Move(ScreenCentre(g, 2, 3)).Release();
        Drag(1, 2);
        ASSERT_EQ(log.last(), QStringLiteral("stop %1").arg(ui::DROPEFFECT_COPY));
        for (const ui::TPoint cell : {ui::TPoint{1, 2}, ui::TPoint{2, 2}, ui::TPoint{1, 3}, ui::TPoint{2, 3}})
            EXPECT_EQ(g->Cells(cell.X, cell.Y), QStringLiteral("%1:%2").arg(cell.X).arg(cell.Y))
                << "the source keeps cell " << cell.X << "," << cell.Y;
        EXPECT_EQ(g->Cells(3, 3), "2:2");
        EXPECT_EQ(g->Cells(2, 4), "1:3");
        ui::TCheckBoxState state = ui::cbChecked;
        EXPECT_TRUE(g->GetCheckBoxState(3, 4, state));
        EXPECT_EQ(state, ui::cbUnchecked);
    }
    // A box the block brings onto a source cell without properties goes again with them (freed
    // whole: the leak check of the sanitizer build watches it).
    RestartWithEditingSource(true);
    g->AddCheckBox(3, 4, false, false);
    g->AddCheckBox(1, 2, ui::cbGrayed);
    g->SetSelection({1, 2, 2, 3});
    script.Steps.clear();
    script.Move(ScreenCentre(g, 2, 3)).Release();
    Drag(1, 2);
    ASSERT_EQ(log.last(), QStringLiteral("stop %1").arg(ui::DROPEFFECT_COPY));
    EXPECT_FALSE(g->HasCellProperties(2, 3));
    EXPECT_EQ(g->Cells(2, 3), "2:3");
}

// A move inside one grid whose clipboard pastes by inserting rows: the drop places its rows by its
// own settings (no `OleInsertRows` here), so its own source is not pushed down under rows the
// paste would have inserted, and the move empties exactly the cells it carried.
TEST_F(DragBetweenGridsTest, AMoveInsideAGridThatPastesByInsertingEmptiesOnlyWhatItCarried) {
    for (const bool block : {false, true}) {
        SCOPED_TRACE(block ? "a cell block" : "text");
        RestartWithEditingSource(block);
        g->Navigation().ClipboardPasteAction = grid::paInsert;
        const int rows = g->RowCount();
        g->SetSelection({1, 5, 2, 6});
        script.Move(ScreenCentre(g, 1, 2)).Release();
        Drag(1, 5);
        ASSERT_EQ(log.last(), QStringLiteral("stop %1").arg(ui::DROPEFFECT_MOVE));
        EXPECT_EQ(g->RowCount(), rows);
        EXPECT_EQ(Column(g, 1, 1, 7), "1:1 1:5 1:6 1:4   1:7");
        EXPECT_EQ(Column(g, 2, 1, 7), "2:1 2:5 2:6 2:4   2:7");
        EXPECT_EQ(Column(g, 3, 1, 7), "3:1 3:2 3:3 3:4 3:5 3:6 3:7");
    }
}

// A move's emptied cells are a step of the source's undo store: undoing it and the drop gives every
// text back, inside one grid (two steps of its store) and between two (a step of each grid's).
TEST_F(DragBetweenGridsTest, UndoingAMoveAndItsDropGivesEveryTextBack) {
    const auto texts = [](grid::ZOzeVuzuroVize* grid) {
        QStringList all;
        for (int r = 0; r < grid->RowCount(); ++r)
            for (int c = 0; c < grid->ColCount(); ++c) all << grid->Cells(c, r);
        return all;
    };
    for (const bool inside : {true, false}) {
        SCOPED_TRACE(inside ? "inside the grid" : "onto another grid");
        TearDown();
        SetUp();
        grid::TZvGridUndoRedo sourceUndo(nullptr), targetUndo(nullptr);
        g->SetUndoRedo(&sourceUndo);
        other->SetUndoRedo(&targetUndo);
        g->Navigation().AllowClipboardAlways = true;
        other->SetOptions(other->Options() | ui::goEditing);
        const QStringList source = texts(g), target = texts(other);
        g->SetSelection({1, 1, 2, 2});
        const ui::TPoint to = inside ? ScreenCentre(g, 1, 5) : ScreenCentre(other, 1, 4);
        script.Steps.clear();
        script.Move(ScreenCentre(g, 3, 3)).Move(to).Move(to).Release();
        Drag(1, 1);
        ASSERT_EQ(log.last(), QStringLiteral("stop %1").arg(ui::DROPEFFECT_MOVE));
        ASSERT_EQ(g->Cells(1, 1), "");
        ASSERT_EQ(inside ? g->Cells(1, 5) : other->Cells(1, 4), "1:1");
        sourceUndo.Undo();
        EXPECT_EQ(g->Cells(2, 2), "2:2") << "the emptied cells come back first";
        (inside ? sourceUndo : targetUndo).Undo();
        EXPECT_EQ(texts(g), source);
        EXPECT_EQ(texts(other), target);
        g->SetUndoRedo(nullptr);
        other->SetUndoRedo(nullptr);
    }
}

// Whole rows moved inside a grid by inserting them at the drop and removing them behind: the move is
// one step of the undo store, rows and texts, so one undo puts every row back where it was, an edit
// made before the drag is undone in its own row, and redo moves the rows again.
TEST_F(DragBetweenGridsTest, UndoAfterRowsMovedWritesIntoNoShiftedRow) {
    grid::TZvGridUndoRedo undo(nullptr);
    g->SetUndoRedo(&undo);
    undo.RegisterChange(2, 9, g->Cells(2, 9), "X");
    g->SetCells(2, 9, "X");
    g->Navigation().AllowClipboardAlways = true;
    g->SetOptions(g->Options() | ui::goRowSelect);
    grid::TDragDropSettings& dd = g->DragDropSettings();
    dd.OleRemoveRows = dd.OleInsertRows = dd.OleEntireRows = true;
    g->SetSelection({1, 1, g->ColCount() - 1, 2});
    script.Steps.clear();
    script.Move(ScreenCentre(g, 3, 3)).Move(ScreenCentre(g, 1, 6)).Move(ScreenCentre(g, 1, 6)).Release();
    Drag(1, 1);
    ASSERT_EQ(log.last(), QStringLiteral("stop %1").arg(ui::DROPEFFECT_MOVE));
    ASSERT_EQ(Column(g, 1, 0, g->RowCount() - 1), "1:0 1:3 1:4 1:5 1:6 1:7 1:1 1:2 1:8 1:9 1:10 1:11");
    undo.Undo();
    EXPECT_EQ(g->RowCount(), 12);
    EXPECT_EQ(Column(g, 1, 0, g->RowCount() - 1), "1:0 1:1 1:2 1:3 1:4 1:5 1:6 1:7 1:8 1:9 1:10 1:11");
    EXPECT_EQ(g->Cells(2, 9), "X");
    undo.Undo();
    EXPECT_EQ(g->Cells(2, 9), "2:9") << "the edit made before the drag is undone in its row";
    undo.Redo();
    undo.Redo();
    EXPECT_EQ(Column(g, 1, 0, g->RowCount() - 1), "1:0 1:3 1:4 1:5 1:6 1:7 1:1 1:2 1:8 1:9 1:10 1:11");
    EXPECT_EQ(Column(g, 2, 9, 9), "X") << "redone in the row the edit had moved to";
    g->SetUndoRedo(nullptr);
}

// Rows 3 and 7, flagged one by one, moved whole to another grid that inserts them at its row 5:
// undone from either grid first (which takes the whole move back; the other's undo then finds
// nothing of it), both grids are as they began; no text is ever in neither grid.
TEST_F(DragBetweenGridsTest, WholeRowsMovedToAnotherGridComeBackByUndoInEitherOrder) {
    for (const bool targetFirst : {true, false}) {
        SCOPED_TRACE(targetFirst ? "target undone first" : "source undone first");
        grid::TZvGridUndoRedo sourceUndo(nullptr), targetUndo(nullptr);
        const auto [source, target] = MoveRowsThreeAndSeven(sourceUndo, targetUndo);
        ASSERT_EQ(log.last(), QStringLiteral("stop %1").arg(ui::DROPEFFECT_MOVE));
        ASSERT_EQ(g->RowCount(), 10);
        ASSERT_EQ(other->RowCount(), 10);
        ASSERT_EQ(Column(other, 2, 5, 6), "1:3 1:7");
        (targetFirst ? targetUndo : sourceUndo).Undo();
        EXPECT_EQ(AllTexts(targetFirst ? other : g), targetFirst ? target : source);
        (targetFirst ? sourceUndo : targetUndo).Undo();
        EXPECT_EQ(AllTexts(g), source);
        EXPECT_EQ(AllTexts(other), target);
        // Redone, the move is as it was.
        sourceUndo.Redo();
        targetUndo.Redo();
        EXPECT_EQ(g->RowCount(), 10);
        EXPECT_EQ(Column(other, 2, 4, 7), "o2:4 1:3 1:7 o2:5");
        g->SetUndoRedo(nullptr);
        other->SetUndoRedo(nullptr);
    }
}

// Rows 3 and 7 moved whole to another grid: one undo in the target puts them back in the source at
// their places with their texts, whether or not the source has an undo store, and one redo moves
// them again; an edit typed in the target after the undo then loses nothing. With a store on the
// source, its undo takes the whole move back as well.
TEST_F(DragBetweenGridsTest, OneUndoInTheTargetPutsTheMovedRowsBackInTheSource) {
    for (const bool sourceStore : {true, false}) {
        SCOPED_TRACE(sourceStore ? "source with a store" : "source without a store");
        grid::TZvGridUndoRedo sourceUndo(nullptr), targetUndo(nullptr);
        const auto [source, target] = MoveRowsThreeAndSeven(sourceStore ? &sourceUndo : nullptr, targetUndo);
        const QString movedSource = AllTexts(g), movedTarget = AllTexts(other);
        ASSERT_EQ(Column(other, 2, 5, 6), "1:3 1:7");
        targetUndo.Undo();
        EXPECT_EQ(AllTexts(g), source);
        EXPECT_EQ(AllTexts(other), target);
        targetUndo.Redo();
        EXPECT_EQ(AllTexts(g), movedSource);
        EXPECT_EQ(AllTexts(other), movedTarget);
        if (sourceStore) {
            sourceUndo.Undo();
            EXPECT_EQ(AllTexts(g), source);
            EXPECT_EQ(AllTexts(other), target);
            sourceUndo.Redo();
            EXPECT_EQ(AllTexts(other), movedTarget);
        }
        targetUndo.Undo();
        targetUndo.RegisterChange(1, 1, other->Cells(1, 1), "x");
        other->SetCells(1, 1, "x");
        EXPECT_EQ(AllTexts(g), source);
        g->SetUndoRedo(nullptr);
        other->SetUndoRedo(nullptr);
    }
}

// Rows 3 and 7 moved whole to another grid and undone there (both grids as they began), then row 8
// of the source moved down by Ctrl+Down, a new step there that throws the move's undone source step
// away: the target's undone drop goes with it, so no redo in the target copies the rows back while
// the source still holds them. With a store on the source and with the one the target gave it.
TEST_F(DragBetweenGridsTest, ANewStepInTheSourceAfterAnUndoneMoveLeavesTheTargetNothingToRedo) {
    for (const bool sourceStore : {true, false}) {
        SCOPED_TRACE(sourceStore ? "source with a store" : "source without a store");
        grid::TZvGridUndoRedo sourceUndo(nullptr), targetUndo(nullptr);
        const auto [source, target] = MoveRowsThreeAndSeven(sourceStore ? &sourceUndo : nullptr, targetUndo);
        ASSERT_EQ(Column(other, 2, 5, 6), "1:3 1:7");
        targetUndo.Undo();
        ASSERT_EQ(AllTexts(g), source);
        ASSERT_EQ(AllTexts(other), target);
        ASSERT_NE(g->UndoRedo(), nullptr);
        const int stored = g->UndoRedo()->Count();
        g->ClearRowSelect();
        g->Navigation().CursorMoveRows = true;
        g->SetSelection({1, 8, g->ColCount() - 1, 8});
        ui::SetKeyState(ui::VK_CONTROL, true);
        g->Perform(ui::WM_KEYDOWN, ui::VK_DOWN, 0);
        ui::SetKeyState(ui::VK_CONTROL, false);
        ASSERT_EQ(Column(g, 1, 8, 9), "1:9 1:8");
        ASSERT_NE(g->UndoRedo()->Count(), stored);
        EXPECT_FALSE(targetUndo.CanRedo());
        targetUndo.Redo();
        EXPECT_EQ(AllTexts(other).toStdString(), target.toStdString());
        // Each text of the moved rows once, in the source.
        QStringList notOnce;
        for (const int row : {3, 7})
            for (int c = 0; c < g->ColCount(); ++c) {
                const QString text = QStringLiteral("%1:%2").arg(c).arg(row);
                int n = 0;
                for (grid::ZOzeVuzuroVize* grid :
                     {static_cast<grid::ZOzeVuzuroVize*>(g), static_cast<grid::ZOzeVuzuroVize*>(other)})
                    for (int r = 0; r < grid->RowCount(); ++r)
                        for (int k = 0; k < grid->AllColCount(); ++k) n += grid->Cells(k, r) == text ? 1 : 0;
                if (n != 1) notOnce << QStringLiteral("%1 (%2 times)").arg(text).arg(n);
            }
        EXPECT_EQ(notOnce.join(", ").toStdString(), "");
        // Undone, the source is as it began.
        while (g->UndoRedo()->CanUndo()) g->UndoRedo()->Undo();
        EXPECT_EQ(AllTexts(g), source);
        g->SetUndoRedo(nullptr);
        other->SetUndoRedo(nullptr);
    }
}

// Rows 3 and 7 moved whole to another grid, a cell of the target edited after it, then two undos in
// the source: the two grids share one history, so the first takes back the edit (the last thing
// done, in the target) and the second the move: both grids as they began, no row in both. The
// source's history then ending (Reset, or the store destroyed) takes the undone move with it, so
// no redo in the target copies the rows back.
TEST_F(DragBetweenGridsTest, UndoInTheSourceTakesBackTheTargetsLaterEditThenTheMove) {
    for (const bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "store destroyed" : "Reset");
        auto sourceUndo = std::make_unique<grid::TZvGridUndoRedo>(nullptr);
        grid::TZvGridUndoRedo targetUndo(nullptr);
        const auto [source, target] = MoveRowsThreeAndSeven(sourceUndo.get(), targetUndo);
        ASSERT_EQ(Column(other, 2, 5, 6), "1:3 1:7");
        const QString moved = AllTexts(g);
        targetUndo.RegisterChange(1, 1, other->Cells(1, 1), "x");
        other->SetCells(1, 1, "x");
        sourceUndo->Undo();
        EXPECT_EQ(other->Cells(1, 1), "o1:1");
        EXPECT_EQ(Column(other, 2, 5, 6), "1:3 1:7");
        EXPECT_EQ(AllTexts(g), moved);
        sourceUndo->Undo();
        EXPECT_EQ(AllTexts(g).toStdString(), source.toStdString());
        EXPECT_EQ(AllTexts(other).toStdString(), target.toStdString());
        if (destroy) {
            sourceUndo.reset();
        } else {
            sourceUndo->Reset();
        }
        EXPECT_FALSE(targetUndo.CanRedo());
        while (targetUndo.CanRedo()) targetUndo.Redo();
        EXPECT_EQ(AllTexts(other).toStdString(), target.toStdString());
        EXPECT_EQ(AllTexts(g).toStdString(), source.toStdString());
        g->SetUndoRedo(nullptr);
        other->SetUndoRedo(nullptr);
    }
}

// Rows 3 and 7 moved whole to another grid, a cell of the source edited after it, then two undos in
// the target: the first takes back the source's edit (the last thing done), the second the move,
// so the rows are back in the source and gone from the target, never in neither grid. A new change
// in the target then (an edit, or a second move out of the source whose drop lands there) throws
// the undone steps away and loses nothing: undoing everything gives both grids as they began.
TEST_F(DragBetweenGridsTest, UndoInTheTargetTakesBackTheSourcesLaterEditThenTheMove) {
    for (const bool byDrag : {false, true}) {
        SCOPED_TRACE(byDrag ? "a second move" : "an edit");
        grid::TZvGridUndoRedo sourceUndo(nullptr), targetUndo(nullptr);
        const auto [source, target] = MoveRowsThreeAndSeven(sourceUndo, targetUndo);
        ASSERT_EQ(Column(other, 2, 5, 6), "1:3 1:7");
        ASSERT_EQ(g->Cells(2, 2), "2:2");
        sourceUndo.RegisterChange(2, 2, "2:2", "later");
        g->SetCells(2, 2, "later");
        targetUndo.Undo();
        EXPECT_EQ(g->Cells(2, 2), "2:2");
        EXPECT_EQ(Column(other, 2, 5, 6), "1:3 1:7");
        targetUndo.Undo();
        ASSERT_EQ(AllTexts(other), target);
        ASSERT_EQ(AllTexts(g), source);
        if (byDrag) {
            // Row 1 of the source moved to the target's row 2.
            g->ClearRowSelect();
            g->SetRowSelect(1, true);
            script.Steps.clear();
            script.Move(ScreenCentre(other, 1, 2)).Move(ScreenCentre(other, 1, 2)).Release();
            Drag(1, 1);
            ASSERT_EQ(Column(other, 2, 2, 2), "1:1");
            EXPECT_EQ(g->RowCount(), 11);
        } else {
            targetUndo.RegisterChange(1, 1, other->Cells(1, 1), "x");
            other->SetCells(1, 1, "x");
            EXPECT_EQ(AllTexts(g), source);
        }
        EXPECT_FALSE(sourceUndo.CanRedo());
        while (sourceUndo.CanUndo()) sourceUndo.Undo();
        EXPECT_EQ(AllTexts(g), source);
        EXPECT_EQ(AllTexts(other), target);
        g->SetUndoRedo(nullptr);
        other->SetUndoRedo(nullptr);
    }
}

// Rows 10-11 moved onto row 12 of their own grid, which writes over rows 12-13 and removes the
// dragged rows: twenty rows become eighteen, and one undo gives back all twenty with every text.
TEST_F(DragBetweenGridsTest, RowsMovedOverTheirNeighboursComeBackWithOneUndo) {
    grid::TZvGridUndoRedo undo(nullptr);
    g->SetUndoRedo(&undo);
    TwentyRowsTenAndElevenSelected();
    const QString before = AllTexts(g);
    script.Move(ScreenCentre(g, 1, 12)).Move(ScreenCentre(g, 1, 12)).Release();
    Drag(1, 10);
    ASSERT_EQ(log.last(), QStringLiteral("stop %1").arg(ui::DROPEFFECT_MOVE));
    ASSERT_EQ(g->RowCount(), 18);
    EXPECT_EQ(Column(g, 1, 9, 12), "r9 r10 r11 r14");
    undo.Undo();
    EXPECT_EQ(AllTexts(g), before);
    EXPECT_FALSE(undo.CanUndo()) << "the move is one step";
    undo.Redo();
    EXPECT_EQ(Column(g, 1, 9, 12), "r9 r10 r11 r14");
    g->SetUndoRedo(nullptr);
}

// A merged block moved by its cell block, as cells to another grid (emptied in the source) and as
// a whole row further down its own grid (removed where it was): the cell the block covers keeps a
// text of its own under the block, and one undo gives that text back, not the base cell's that
// the block shows.
TEST_F(DragBetweenGridsTest, UndoGivesACoveredCellItsOwnTextBack) {
    for (const bool wholeRows : {false, true}) {
        SCOPED_TRACE(wholeRows ? "the row moved inside its grid" : "the cells moved out");
        TearDown();
        SetUp();
        grid::TZvGridUndoRedo undo(nullptr);
        g->SetUndoRedo(&undo);
        g->MergeCells(2, 3, 2, 1);
        // Text does not carry a merge: only the cell block moves it.
        g->Navigation().AllowFmtClipboard = true;
        other->SetOptions(other->Options() | ui::goEditing);
        grid::ZOzeVuzuroVize* target = other;
        if (wholeRows) {
            target = g;
            g->SetOptions(g->Options() | ui::goRowSelect);
            grid::TDragDropSettings& dd = g->DragDropSettings();
            dd.OleRemoveRows = dd.OleInsertRows = true;
            g->Navigation().AllowClipboardAlways = true;
            // The row header holds nothing the drag leaves behind, so the row goes.
            g->SetCells(0, 3, QString());
        }
        g->SetSelection({1, 3, wholeRows ? g->ColCount() - 1 : 4, 3});
        const QString before = AllTexts(g);
        ASSERT_EQ(g->Cells(3, 3), "3:3");
        script.Steps.clear();
        script.Move(ScreenCentre(target, 1, 6)).Move(ScreenCentre(target, 1, 6)).Release();
        Drag(1, 3);
        ASSERT_EQ(log.last(), QStringLiteral("stop %1").arg(ui::DROPEFFECT_MOVE));
        ASSERT_NE(AllTexts(g), before);
        undo.Undo();
        EXPECT_EQ(g->Cells(3, 3), "3:3");
        EXPECT_EQ(AllTexts(g), before);
        g->SetUndoRedo(nullptr);
    }
}

// A merged block moved as a cell block onto cells of another grid, where its merge covers a cell
// with a text of its own: each grid's undo, in either order, takes the merge away from the target
// before the texts go back (the covered cell gets its own text, not the block's base cell) and
// puts the merge back in the source; redo merges the target's cells again.
TEST_F(DragBetweenGridsTest, AMergedBlockMovedOntoAnotherGridIsUndoneWithItsMerge) {
    const auto blocks = [](grid::ZOzeVuzuroVize* grid) {
        QStringList out;
        for (int r = 0; r < grid->RowCount(); ++r)
            for (int c = 0; c < grid->AllColCount(); ++c)
                if (grid->IsMergedCell(c, r))
                    out << QStringLiteral("%1,%2>%3,%4")
                               .arg(c)
                               .arg(r)
                               .arg(grid->BaseCell(c, r).X)
                               .arg(grid->BaseCell(c, r).Y);
        return out.join(' ');
    };
    for (const bool targetFirst : {true, false}) {
        SCOPED_TRACE(targetFirst ? "target undone first" : "source undone first");
        TearDown();
        SetUp();
        grid::TZvGridUndoRedo sourceUndo(nullptr), targetUndo(nullptr);
        g->SetUndoRedo(&sourceUndo);
        other->SetUndoRedo(&targetUndo);
        g->MergeCells(2, 3, 2, 1);
        g->Navigation().AllowFmtClipboard = true;
        other->SetOptions(other->Options() | ui::goEditing);
        g->SetSelection({1, 3, 4, 3});
        const QString source = AllTexts(g), target = AllTexts(other);
        script.Steps.clear();
        script.Move(ScreenCentre(other, 1, 3)).Move(ScreenCentre(other, 1, 3)).Release();
        Drag(1, 3);
        ASSERT_EQ(log.last(), QStringLiteral("stop %1").arg(ui::DROPEFFECT_MOVE));
        ASSERT_EQ(blocks(other), "2,3>2,3 3,3>2,3") << "the block brings its merge";
        ASSERT_EQ(other->Cells(2, 3), "2:3");
        ASSERT_EQ(blocks(g), "") << "the emptied source keeps no merge";
        (targetFirst ? targetUndo : sourceUndo).Undo();
        (targetFirst ? sourceUndo : targetUndo).Undo();
        EXPECT_EQ(blocks(other), "");
        EXPECT_EQ(other->MergeCount(), 0);
        EXPECT_EQ(other->Cells(3, 3), "o3:3") << "the covered cell's own text, under no merge";
        EXPECT_EQ(AllTexts(other), target);
        EXPECT_EQ(blocks(g), "2,3>2,3 3,3>2,3");
        EXPECT_EQ(g->MergeCount(), 1);
        EXPECT_EQ(AllTexts(g), source);
        sourceUndo.Redo();
        targetUndo.Redo();
        EXPECT_EQ(blocks(other), "2,3>2,3 3,3>2,3");
        EXPECT_EQ(other->Cells(2, 3), "2:3");
        EXPECT_EQ(blocks(g), "");
        EXPECT_EQ(g->Cells(2, 3), "");
        g->SetUndoRedo(nullptr);
        other->SetUndoRedo(nullptr);
    }
}

// A move with the cell format between grids: undo gives the source its formats and check boxes
// (the move freed them) and the target the ones the drop replaced, or none where it had none; redo
// moves them again.
TEST_F(DragBetweenGridsTest, AMoveWithTheCellFormatIsUndoneWithEveryFormatAndBox) {
    const auto formats = [](grid::ZOzeVuzuroVize* grid) {
        QStringList out;
        for (int c = 1; c <= 3; ++c) {
            QString s = grid->Cells(c, 3) + QLatin1Char('|');
            if (grid->HasCellProperties(c, 3)) {
                s += QString::number(grid->GetGridObject(c, 3)->BrushColor());
                if (const grid::TCellGraphic* box = grid->GetCellGraphic(c, 3))
                    s += QStringLiteral(" box %1 %2").arg(box->CellType()).arg(box->CellCheckBoxState());
            }
            out << s;
        }
        return out.join(QLatin1Char(' '));
    };
    grid::TZvGridUndoRedo sourceUndo(nullptr), targetUndo(nullptr);
    g->SetUndoRedo(&sourceUndo);
    other->SetUndoRedo(&targetUndo);
    g->Navigation().AllowFmtClipboard = true;
    other->SetOptions(other->Options() | ui::goEditing);
    g->GetCellProperties(1, 3)->SetBrushColor(ui::clRed);
    g->AddCheckBox(2, 3, true, false);
    other->GetCellProperties(1, 3)->SetBrushColor(ui::clYellow);
    other->AddCheckBox(2, 3, ui::cbGrayed);
    sourceUndo.Reset();
    targetUndo.Reset();
    g->SetSelection({1, 3, 3, 3});
    const QString source = formats(g), target = formats(other);
    script.Steps.clear();
    script.Move(ScreenCentre(other, 1, 3)).Move(ScreenCentre(other, 1, 3)).Release();
    Drag(1, 3);
    ASSERT_EQ(log.last(), QStringLiteral("stop %1").arg(ui::DROPEFFECT_MOVE));
    const QString movedSource = formats(g), movedTarget = formats(other);
    ASSERT_EQ(movedSource, "| | |") << "the move takes the formats along";
    ASSERT_EQ(movedTarget, source);
    for (int round = 0; round < 2; ++round) {
        targetUndo.Undo();
        EXPECT_FALSE(targetUndo.CanUndo() || sourceUndo.CanUndo()) << "one step";
        EXPECT_EQ(formats(g), source);
        EXPECT_EQ(formats(other), target);
        sourceUndo.Redo();
        EXPECT_EQ(formats(g), movedSource);
        EXPECT_EQ(formats(other), movedTarget);
    }
    g->SetUndoRedo(nullptr);
    other->SetUndoRedo(nullptr);
}

// Whole rows moved with the cell format to another grid: undo gives the source's rows back with their
// formats and check boxes, from either grid, and redo takes them out again.
TEST_F(DragBetweenGridsTest, WholeRowsMovedWithTheCellFormatComeBackWithTheirFormats) {
    const auto formats = [](grid::ZOzeVuzuroVize* grid) {
        QStringList out;
        for (int r = 3; r <= 4; ++r)
            for (int c = 1; c <= 2; ++c) {
                QString s = grid->Cells(c, r) + QLatin1Char('|');
                if (grid->HasCellProperties(c, r)) {
                    const grid::TCellProperties* p = grid->GetGridObject(c, r);
                    s += QStringLiteral("%1 %2").arg(p->BrushColor()).arg(p->FontColor());
                    if (const grid::TCellGraphic* box = grid->GetCellGraphic(c, r))
                        s += QStringLiteral(" box %1").arg(box->CellBoolean());
                }
                out << s;
            }
        return out.join(QLatin1Char(' '));
    };
    for (const bool fromTarget : {true, false}) {
        SCOPED_TRACE(fromTarget ? "undone in the target" : "undone in the source");
        TearDown();
        SetUp();
        grid::TZvGridUndoRedo sourceUndo(nullptr), targetUndo(nullptr);
        g->SetUndoRedo(&sourceUndo);
        other->SetUndoRedo(&targetUndo);
        g->Navigation().AllowFmtClipboard = true;
        g->SetOptions(g->Options() | ui::goRowSelect | ui::goEditing);
        g->DragDropSettings().OleRemoveRows = g->DragDropSettings().OleEntireRows = true;
        other->SetOptions(other->Options() | ui::goEditing);
        other->DragDropSettings().OleInsertRows = true;
        other->SetColCount(12);
        g->GetCellProperties(1, 3)->SetBrushColor(ui::clRed);
        g->AddCheckBox(2, 3, true, false);
        g->GetCellProperties(1, 4)->SetFontColor(ui::clBlue);
        g->MouseActions().SetDisjunctRowSelect(true);
        g->SetRowSelect(3, true);
        g->SetRowSelect(4, true);
        sourceUndo.Reset();
        targetUndo.Reset();
        const QString before = formats(g);
        script.Move(ScreenCentre(other, 1, 5)).Move(ScreenCentre(other, 1, 5)).Release();
        Drag(1, 3);
        ASSERT_EQ(log.last(), QStringLiteral("stop %1").arg(ui::DROPEFFECT_MOVE));
        const QString moved = formats(g);
        ASSERT_NE(moved, before);
        for (int round = 0; round < 2; ++round) {
            (fromTarget ? targetUndo : sourceUndo).Undo();
            EXPECT_EQ(formats(g), before);
            EXPECT_TRUE(g->IsChecked(2, 3));
            (fromTarget ? targetUndo : sourceUndo).Redo();
            EXPECT_EQ(formats(g), moved);
        }
        g->SetUndoRedo(nullptr);
        other->SetUndoRedo(nullptr);
    }
}

// A pointer resting on the row cut by the bottom edge keeps the grid scrolling, though no move
// reports it; a horizontal scroll places the drop arrow at the column now under the pointer.
TEST_F(DragBetweenGridsTest, AnEdgeKeepsScrollingWhileThePointerRestsAndTheArrowFollows) {
    other->SetOptions(other->Options() | ui::goEditing);
    other->SetRowCount(40);
    g->SetSelection({1, 1, 1, 1});
    const int top = other->TopRow();
    const ui::TRect cut = other->CellRect(1, top + other->VisibleRowCount());
    const ui::TPoint edge = other->ClientToScreen({cut.Left + 5, cut.Top + 3});
    int topWhileResting = -1;
    script.Move(ScreenCentre(other, 1, 2))
        .Move(edge)
        .Rest(static_cast<int>(grid::TGridDropTarget::kEdgeScrollInterval) * 6);
    script.Escape();
    other->OnOleDragOver = [&](ui::TComponent*, int, int, bool&) { topWhileResting = other->TopRow(); };
    Drag(1, 1);
    EXPECT_GE(topWhileResting, top + 4) << "one step per tick while the pointer rests";
    EXPECT_FALSE(other->ArrowWindow(grid::arrLeft)->Visible());
    const int after = other->TopRow();
    uitest::Flush();
    EXPECT_EQ(other->TopRow(), after) << "the scrolling ends with the drag";

    // Columns: the cut column at the right edge scrolls the grid one column on.
    other->OnOleDragOver = nullptr;
    other->SetColCount(20);
    other->SetTopRow(other->FixedRows());
    // The horizontal step waits for an even tick of the grid's timer.
    if (other->TimerTicks() % 2 != 0) uitest::FakeClock().Advance(500);
    ASSERT_EQ(other->TimerTicks() % 2, 0);
    const int left = other->LeftCol();
    const ui::TRect right = other->CellRect(left + other->VisibleColCount(), 3);
    const ui::TPoint pt = other->ClientToScreen({right.Left + 3, (right.Top + right.Bottom) / 2});
    bool allow = false;
    otherTarget->DragMouseMove(pt, allow, grid::DropFormatBit(grid::dfText));
    ASSERT_EQ(other->LeftCol(), left + 1);
    int col = -1, row = -1;
    other->ScreenToCell(pt, col, row);
    grid::TArrowWindow* arrow = other->ArrowWindow(grid::arrLeft);
    EXPECT_TRUE(arrow->Visible());
    EXPECT_EQ(arrow->Left(), other->CellRect(col, row).Left - 10) << "beside the column under the pointer";
    otherTarget->DragMouseLeave();
}

// A drop below the last row of a grid that appends rows but inserts none elsewhere: the rows are
// appended under the last row, where the arrow showed them going, and the last row keeps its text.
TEST_F(DragBetweenGridsTest, ADropBelowTheLastRowAppendsWithoutInsertingRows) {
    for (const bool block : {false, true}) {
        SCOPED_TRACE(block ? "a cell block" : "text");
        TearDown();
        SetUp();
        g->Navigation().AllowFmtClipboard = block;
        g->SetOptions(g->Options() | ui::goRowSelect);
        g->DragDropSettings().OleEntireRows = true;
        other->SetOptions(other->Options() | ui::goEditing);
        other->SetColCount(12);
        other->SetRowCount(6);
        other->DragDropSettings().OleEntireRows = other->DragDropSettings().OleAppendRows = true;
        other->DragDropSettings().OleInsertRows = false;
        g->SetSelection({1, 2, 9, 3});
        const ui::TRect last = other->CellRect(2, other->RowCount() - 1);
        ASSERT_GT(other->ClientHeight(), last.Bottom + 2) << "room below the last row";
        script.Move(other->ClientToScreen({(last.Left + last.Right) / 2, last.Bottom + 2})).Release();
        Drag(1, 2);
        EXPECT_EQ(other->RowCount(), 8);
        EXPECT_EQ(Column(other, 0, 5, 7), "o0:5 0:2 0:3");
        EXPECT_EQ(Column(other, 1, 5, 7), "o1:5 1:2 1:3");
        EXPECT_EQ(Column(other, 5, 5, 7), "o5:5 5:2 5:3");
    }
}

// Whole rows of a grid dragged onto a grid that takes whole rows: the row header goes into the
// target's row header, and the other columns land from the target's first normal column, also
// where it has more fixed columns. Everything arrives, so the move removes the source rows.
TEST_F(DragBetweenGridsTest, WholeRowsCarryTheirRowHeaderIntoTheTargets) {
    struct TCase {
        const char* Name;
        bool Block;
        int FixedCols;  // of the target
    } const cases[] = {{"text", false, 1},
                       {"a cell block", true, 1},
                       {"text, two fixed columns", false, 2},
                       {"a cell block, two fixed columns", true, 2}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TearDown();
        SetUp();
        g->Navigation().AllowFmtClipboard = c.Block;
        g->SetOptions(g->Options() | ui::goRowSelect);
        g->DragDropSettings().OleEntireRows = g->DragDropSettings().OleRemoveRows = true;
        other->SetOptions(other->Options() | ui::goEditing);
        other->SetColCount(12);
        other->SetFixedCols(c.FixedCols);
        other->DragDropSettings().OleEntireRows = true;
        g->SetSelection({1, 2, 9, 3});
        script.Move(ScreenCentre(other, 3, 3)).Release();
        Drag(1, 2);
        ASSERT_EQ(log.last(), QStringLiteral("stop %1").arg(ui::DROPEFFECT_MOVE));
        EXPECT_EQ(g->RowCount(), 10);
        EXPECT_EQ(Column(g, 1, 1, 3), "1:1 1:4 1:5");
        for (const int row : {3, 4}) {
            EXPECT_EQ(other->Cells(0, row), QStringLiteral("0:%1").arg(row - 1)) << "the row header arrives";
            if (c.FixedCols == 2) {
                EXPECT_EQ(other->Cells(1, row), QStringLiteral("o1:%1").arg(row)) << "no column lands in it";
            }
            for (int col = 1; col < 10; ++col)
                EXPECT_EQ(other->Cells(c.FixedCols + col - 1, row),
                          QStringLiteral("%1:%2").arg(col).arg(row - 1));
        }
    }
}

// Rows inserted for a drop above a hidden row: shown again, the hidden row stands between the rows
// it stood between, whether text or a cell block was dropped.
TEST_F(DragBetweenGridsTest, AHiddenRowBelowInsertedRowsShowsAgainWhereItWas) {
    for (const bool block : {false, true}) {
        SCOPED_TRACE(block ? "a cell block" : "text");
        RestartWithEditingSource(block);
        g->DragDropSettings().OleInsertRows = true;
        g->HideRow(8);
        g->SetSelection({1, 2, 2, 2});
        script.Move(ScreenCentre(g, 1, 5)).Release();
        Drag(1, 2);
        ASSERT_EQ(log.last(), QStringLiteral("stop %1").arg(ui::DROPEFFECT_MOVE));
        g->UnHideRowsAll();
        EXPECT_EQ(Column(g, 1, 0, 12), "1:0 1:1  1:3 1:4 1:2 1:5 1:6 1:7 1:8 1:9 1:10 1:11");
    }
}

// With the pointer on the covered half of a merged cell the drop starts at the merge itself.
TEST_F(DragBetweenGridsTest, ADropOnAMergesCoveredHalfStartsAtTheMerge) {
    other->SetOptions(other->Options() | ui::goEditing);
    other->MergeCells(2, 3, 2, 1);
    g->SetSelection({1, 2, 1, 3});
    const ui::TRect merged = other->CellRect(2, 3);
    script.Move(other->ClientToScreen({merged.Right - 5, (merged.Top + merged.Bottom) / 2})).Release();
    Drag(1, 2);
    ASSERT_EQ(log.last(), QStringLiteral("stop %1").arg(ui::DROPEFFECT_MOVE));
    EXPECT_EQ(other->Cells(2, 3), "1:2");
    EXPECT_EQ(other->Cells(2, 4), "1:3");
    EXPECT_EQ(other->Cells(3, 4), "o3:4");
    EXPECT_TRUE(g->Cells(1, 2).isEmpty());
}

// The picture of the dragged cells stays beside the pointer while the drag runs and goes with it;
// the next drag makes its own.
TEST_F(DragBetweenGridsTest, ThePictureFollowsThePointerAndGoesWhenTheDragEnds) {
    g->DragDropSettings().ShowCells = true;
    g->SetSelection({1, 2, 2, 3});
    QList<ui::TPoint> at;
    other->OnOleDragOver = [&](ui::TComponent*, int, int, bool&) {
        ASSERT_NE(g->MoveForm(), nullptr);
        at << ui::TPoint{g->MoveForm()->Left(), g->MoveForm()->Top()};
    };
    // The grid's drag-over event comes from the second step over it on (the first enters it).
    const ui::TPoint a = ScreenCentre(other, 1, 1), b = ScreenCentre(other, 3, 4);
    script.Move(a).Move(a).Move(b).Escape();
    Drag(1, 2);
    EXPECT_EQ(at, (QList<ui::TPoint>{{a.X + 4, a.Y + 4}, {b.X + 4, b.Y + 4}}));
    EXPECT_EQ(g->MoveForm(), nullptr);
    at.clear();
    script.Steps.clear();
    script.Move(b).Move(b).Release();
    Drag(1, 2);
    EXPECT_EQ(at, (QList<ui::TPoint>{{b.X + 4, b.Y + 4}})) << "a new picture, at the pointer";
    EXPECT_EQ(g->MoveForm(), nullptr);
}

// While a drag passes over a grid: the arrow beside the drop row, scrolling at the bottom edge, and
// no arrow left once the drag is gone.
TEST_F(DragBetweenGridsTest, DropArrowAndScrollingWhileADragPasses) {
    other->SetOptions(other->Options() | ui::goEditing);
    other->SetRowCount(30);
    grid::TArrowWindow* arrow = other->ArrowWindow(grid::arrLeft);
    ASSERT_NE(arrow, nullptr);
    bool allow = false;
    otherTarget->DragMouseMove(ScreenCentre(other, 2, 3), allow, grid::DropFormatBit(grid::dfText));
    EXPECT_TRUE(allow);
    EXPECT_TRUE(arrow->Visible());
    EXPECT_EQ(arrow->Left(), other->CellRect(2, 3).Left - 10);
    EXPECT_EQ(arrow->Top(), other->CellRect(2, 3).Top - 5);
    // The row cut by the bottom edge scrolls into view, one row per step.
    const int top = other->TopRow();
    const int cut = top + other->VisibleRowCount();
    const ui::TRect below = other->CellRect(1, cut - 1);
    otherTarget->DragMouseMove(other->ClientToScreen({below.Left + 5, below.Bottom + 3}), allow,
                               grid::DropFormatBit(grid::dfText));
    EXPECT_EQ(other->TopRow(), top + 1);
    otherTarget->DragMouseLeave();
    EXPECT_FALSE(arrow->Visible());
}

// ---- enhanced moves --------------------------------------------------------------------------------

class EnhancedMoveTest : public MoveFixture {
protected:
    static void TArrowCheck(const grid::TArrowWindow* arrow, int left, int top) {
        ASSERT_NE(arrow, nullptr);
        EXPECT_TRUE(arrow->Visible());
        EXPECT_EQ(arrow->Left(), left);
        EXPECT_EQ(arrow->Top(), top);
    }
    // The framework's press on a column header starts its column move; the grid's press would
    // leave the moved column and the press offset.
    void StartColumnMove(int col) {
        g->SetOptions(g->Options() | ui::goColMoving);
        g->DragDropSettings().ShowCells = false;
        const ui::TPoint p = CellCentre(col, 0);
        uitest::MouseDown(g, p.X, p.Y);
        ASSERT_EQ(g->GridState(), ui::gsColMoving);
        g->Movecell = col;
        g->Clickposx = p.X;
        g->Clickposy = p.Y;
        g->MoveOfsX = p.X - g->CellRect(col, 0).Left;
        g->MoveOfsY = p.Y - g->CellRect(col, 0).Top;
    }
    // The same for a row header: the framework's press starts its row move.
    void StartRowMove(int row) {
        g->SetOptions(g->Options() | ui::goRowMoving);
        g->DragDropSettings().ShowCells = false;
        const ui::TPoint p = CellCentre(0, row);
        uitest::MouseDown(g, p.X, p.Y);
        ASSERT_EQ(g->GridState(), ui::gsRowMoving);
        g->Movecell = row;
        g->Clickposx = p.X;
        g->Clickposy = p.Y;
    }
};

TEST_F(EnhancedMoveTest, HeaderDraggedPastTheRightEdgeScrollsOneColumnPerMove) {
    StartColumnMove(2);
    const int left = g->LeftCol();
    Move(g->Width() + 10, 10, ui::MK_LBUTTON);
    EXPECT_EQ(g->LeftCol(), left + 1);
    Move(g->Width() + 12, 10, ui::MK_LBUTTON);
    EXPECT_EQ(g->LeftCol(), left + 2);
    // Back inside the grid the scrolling stops; left of the fixed column it goes back.
    Move(CellCentre(4, 0), ui::MK_LBUTTON);
    EXPECT_EQ(g->LeftCol(), left + 2);
    Move(5, 10, ui::MK_LBUTTON);
    EXPECT_EQ(g->LeftCol(), left + 1);

    EXPECT_TRUE(g->MoveButton()->Visible());
    EXPECT_TRUE(g->MoveButton()->Enabled());
    EXPECT_EQ(g->MoveButton()->Caption(), "2:0");
    EXPECT_EQ(ui::ScreenCursor(), ui::crDrag);
    uitest::MouseUp(g, 5, 10);
}

TEST_F(EnhancedMoveTest, MoveButtonFollowsThePointerAtThePressOffset) {
    StartColumnMove(2);
    Move(CellCentre(4, 0).X + 3, 12, ui::MK_LBUTTON);
    const grid::THeaderDragButton* b = g->MoveButton();
    EXPECT_EQ(b->Left(), CellCentre(4, 0).X + 3 - g->MoveOfsX);
    EXPECT_EQ(b->Top(), 12 - g->MoveOfsY);
    EXPECT_EQ(b->Width(), g->ColWidths(2));
    EXPECT_EQ(b->Height(), g->RowHeights(0));
    // The drop arrows mark the column the pointer was over at the step before: right of the
    // moved column, at its right edge.
    Move(CellCentre(4, 0).X, 12, ui::MK_LBUTTON);
    TArrowCheck(g->ArrowWindow(grid::arrUp), g->CellRect(4, 0).Left + g->ColWidths(4) - 5,
                g->CellRect(4, 0).Bottom);
    TArrowCheck(g->ArrowWindow(grid::arrDown), g->CellRect(4, 0).Left + g->ColWidths(4) - 5,
                g->CellRect(4, 0).Top - 8);
    // Left of it, at the left edge.
    Move(CellCentre(1, 0).X, 12, ui::MK_LBUTTON);
    Move(CellCentre(1, 0).X, 12, ui::MK_LBUTTON);
    TArrowCheck(g->ArrowWindow(grid::arrUp), g->CellRect(1, 0).Left - 5, g->CellRect(1, 0).Bottom);
    uitest::MouseUp(g, CellCentre(1, 0).X, 12);
}

TEST_F(EnhancedMoveTest, RefusedDropPositionShowsTheNoDropCursorAndMovesNothing) {
    QList<int> asked;
    g->OnColumnMoving = [&](ui::TComponent*, int col, bool& allow) {
        asked << col;
        allow = col != 4;
    };
    StartColumnMove(2);
    Move(CellCentre(3, 0), ui::MK_LBUTTON);
    EXPECT_EQ(ui::ScreenCursor(), ui::crDrag);
    Move(CellCentre(4, 0), ui::MK_LBUTTON);
    EXPECT_EQ(ui::ScreenCursor(), ui::crNoDrop);
    EXPECT_EQ(asked, (QList<int>{3, 4}));
    // The move steps themselves move no column.
    for (int c = 0; c < g->ColCount(); ++c) EXPECT_EQ(g->Cells(c, 1), QStringLiteral("%1:1").arg(c));
    Access::SetGridState(*g, ui::gsNormal);
}

TEST_F(EnhancedMoveTest, RefusedOnColumnMoveEndsTheMove) {
    g->OnColumnMove = [](ui::TComponent*, int, bool& allow) { allow = false; };
    StartColumnMove(2);
    Move(CellCentre(4, 0), ui::MK_LBUTTON);
    EXPECT_EQ(g->GridState(), ui::gsNormal);
    EXPECT_FALSE(g->MoveButton()->Visible());
}

TEST_F(EnhancedMoveTest, RowHeaderDraggedBelowTheGridScrollsOneRowPerMove) {
    QList<int> asked;
    g->OnRowMoving = [&](ui::TComponent*, int row, bool& allow) {
        asked << row;
        allow = row != 3;
    };
    StartRowMove(2);
    Move(CellCentre(0, 4), ui::MK_LBUTTON);
    EXPECT_EQ(ui::ScreenCursor(), ui::crDrag);
    EXPECT_EQ(g->MoveButton()->Caption(), "0:2");
    EXPECT_EQ(g->MoveButton()->Height(), g->RowHeights(2));
    Move(CellCentre(0, 3), ui::MK_LBUTTON);
    EXPECT_EQ(ui::ScreenCursor(), ui::crNoDrop);
    const int top = g->TopRow();
    Move(10, g->Height() + 5, ui::MK_LBUTTON);
    EXPECT_EQ(g->TopRow(), top + 1);
    Move(10, g->Height() + 8, ui::MK_LBUTTON);
    EXPECT_EQ(g->TopRow(), top + 2);
    EXPECT_EQ(asked.mid(0, 2), (QList<int>{4, 3}));
    for (int r = 0; r < g->RowCount(); ++r) EXPECT_EQ(g->Cells(1, r), QStringLiteral("1:%1").arg(r));
    Access::SetGridState(*g, ui::gsNormal);
}

// A row dragged by its header and dropped is a step of a linked store: one undo gives the rows
// their order back, one redo moves it again.
TEST_F(EnhancedMoveTest, ARowMovedByItsHeaderIsOneUndoStep) {
    grid::TZvGridUndoRedo undo{nullptr};
    g->SetUndoRedo(&undo);
    const auto column = [&] {
        QStringList texts;
        for (int r = 0; r < g->RowCount(); ++r) texts << g->Cells(1, r);
        return texts;
    };
    const QStringList before = column();
    StartRowMove(2);
    const ui::TPoint to = CellCentre(0, 4);
    Move(to, ui::MK_LBUTTON);
    uitest::MouseUp(g, to.X, to.Y);
    const QStringList moved = column();
    ASSERT_NE(moved, before) << "the header drag moved no row";
    EXPECT_EQ(moved.count(QStringLiteral("1:2")), 1);
    ASSERT_TRUE(undo.CanUndo());
    undo.Undo();
    EXPECT_EQ(column(), before);
    EXPECT_FALSE(undo.CanUndo());
    undo.Redo();
    EXPECT_EQ(column(), moved);
    g->SetUndoRedo(nullptr);
}

TEST_F(EnhancedMoveTest, CancelModeEndsTheMove) {
    StartColumnMove(2);
    Move(CellCentre(4, 0), ui::MK_LBUTTON);
    ASSERT_TRUE(g->MoveButton()->Visible());
    ASSERT_EQ(ui::ScreenCursor(), ui::crDrag);
    g->Perform(ui::WM_CANCELMODE, 0, 0);
    EXPECT_EQ(g->GridState(), ui::gsNormal);
    EXPECT_EQ(ui::ScreenCursor(), ui::crDefault);
    EXPECT_FALSE(g->MoveButton()->Visible());
    EXPECT_FALSE(g->MoveButton()->Enabled());
    EXPECT_FALSE(g->ArrowWindow(grid::arrUp)->Visible());
    // Nothing moves any more.
    const int left = g->LeftCol();
    Move(g->Width() + 10, 10, ui::MK_LBUTTON);
    EXPECT_EQ(g->LeftCol(), left);
}

TEST_F(EnhancedMoveTest, NoFeedbackWithoutEnhRowColMove) {
    g->EnhRowColMove = false;
    StartColumnMove(2);
    Move(CellCentre(4, 0), ui::MK_LBUTTON);
    EXPECT_FALSE(g->MoveButton()->Visible());
    EXPECT_EQ(ui::ScreenCursor(), ui::crDefault);
    uitest::MouseUp(g, CellCentre(4, 0).X, 10);
}

}  // namespace
}  // namespace editingtest

namespace editingtest {
namespace {

// Row changes made outside a drag (by code, hiding, filtering) after drags of whole rows: the
// undo stores follow them where that is exact and end their history where not, and no undo in
// either grid then loses a text or writes one into another row.
class RowsOutsideADragTest : public DragBetweenGridsTest {
protected:
    void LinkStores() {
        g->SetUndoRedo(&gUndo);
        other->SetUndoRedo(&otherUndo);
    }
    // Whole rows of g moved by the row header into other, inserted there.
    void WholeRowSettings() {
        LinkStores();
        g->SetOptions(g->Options() | ui::goRowSelect);
        grid::TDragDropSettings& dd = g->DragDropSettings();
        dd.OleRemoveRows = dd.OleEntireRows = true;
        g->Navigation().AllowClipboardAlways = true;
        other->SetOptions(other->Options() | ui::goEditing);
        other->DragDropSettings().OleInsertRows = true;
        other->DragDropSettings().OleEntireRows = true;
    }
    void DragRowsToOther(int top, int bottom, int toRow) {
        g->SetSelection({1, top, g->ColCount() - 1, bottom});
        script.Steps.clear();
        script.Move(ScreenCentre(other, 1, toRow)).Move(ScreenCentre(other, 1, toRow)).Release();
        Drag(1, top);
        ASSERT_EQ(log.last(), QStringLiteral("stop %1").arg(ui::DROPEFFECT_MOVE));
    }
    void Edit(int col, int row, const QString& text) {
        gUndo.RegisterChange(col, row, g->Cells(col, row), text);
        g->SetCells(col, row, text);
    }
    void TearDown() override {
        g->SetUndoRedo(nullptr);
        other->SetUndoRedo(nullptr);
        DragBetweenGridsTest::TearDown();
    }
    // How many cells of both grids hold the text.
    int Have(const QString& t) {
        int n = 0;
        for (auto* gr : {static_cast<grid::ZOzeVuzuroVize*>(g), static_cast<grid::ZOzeVuzuroVize*>(other)})
            for (int r = 0; r < gr->RowCount(); ++r)
                for (int c = 0; c < gr->AllColCount(); ++c) n += gr->Cells(c, r) == t;
        return n;
    }
    grid::TZvGridUndoRedo gUndo{nullptr}, otherUndo{nullptr};
};

// The moved rows' step stands at the row below them: removing that row by code keeps the step
// (the rows come back where they were), and undoing both grids gives every text back.
TEST_F(RowsOutsideADragTest, RemovingTheRowBelowMovedRowsKeepsTheirStep) {
    WholeRowSettings();
    DragRowsToOther(3, 4, 5);
    ASSERT_EQ(g->Cells(1, 3), "1:5");
    g->RemoveRows(3, 1);
    otherUndo.Undo();
    while (gUndo.CanUndo()) gUndo.Undo();
    EXPECT_EQ(Column(g, 1, 0, 8).toStdString(), "1:0 1:1 1:2 1:3 1:4 1:6 1:7 1:8 1:9");
    EXPECT_EQ(Have("1:3"), 1);
    EXPECT_EQ(Have("1:4"), 1);
}

// A removal inside the rows a drop inserted: the drop's step can no longer name its rows, so the
// target's history ends there, and the source's step goes with it (its undo would bring back rows
// the target still has). No undo then removes a row the drop never inserted.
TEST_F(RowsOutsideADragTest, ARowChangeInsideDroppedRowsEndsBothStepsOfTheMove) {
    for (const bool remove : {true, false}) {
        SCOPED_TRACE(remove ? "removal" : "insertion");
        TearDown();
        SetUp();
        WholeRowSettings();
        DragRowsToOther(3, 4, 5);
        ASSERT_EQ(Column(other, 1, 4, 7), "o1:4 1:3 1:4 o1:5");
        if (remove)
            other->RemoveRows(6, 1);
        else
            other->InsertRows(6, 1);
        const QString source = AllTexts(g), target = AllTexts(other);
        while (otherUndo.CanUndo()) otherUndo.Undo();
        while (gUndo.CanUndo()) gUndo.Undo();
        EXPECT_EQ(AllTexts(other), target);
        EXPECT_EQ(AllTexts(g), source);
        EXPECT_EQ(Have("o1:5"), 1);
        EXPECT_EQ(Have("1:3"), 1);
    }
}

// Older items follow a later removal in their own numbering: an edit made before rows were moved
// out, then the edited row removed, leaves the rows below it alone when everything is undone.
TEST_F(RowsOutsideADragTest, OlderItemsFollowARemovalInTheirOwnNumbering) {
    WholeRowSettings();
    Edit(2, 9, "X");
    DragRowsToOther(3, 4, 5);
    ASSERT_EQ(g->Cells(2, 7), "X");
    g->RemoveRows(7, 1);
    gUndo.Undo();
    gUndo.Undo();
    EXPECT_EQ(Have("2:8"), 1);
    EXPECT_EQ(Column(g, 2, 6, 9).toStdString(), "2:6 2:7 2:8 2:10");
}

// Hiding a row above an edit: the edit's undo goes to the same row, now one higher, and the
// hidden row is untouched.
TEST_F(RowsOutsideADragTest, AnEditsUndoFollowsARowHiddenAboveIt) {
    LinkStores();
    Edit(2, 9, "X");
    g->HideRow(3);
    gUndo.Undo();
    EXPECT_EQ(Have("X"), 0);
    EXPECT_EQ(Have("2:10"), 1);
    g->UnHideRowsAll();
    EXPECT_EQ(Column(g, 2, 0, g->RowCount() - 1), "2:0 2:1 2:2 2:3 2:4 2:5 2:6 2:7 2:8 2:9 2:10 2:11");
    // An edit in the row that is hidden: the hide follows it in the history, so undo shows the
    // row again and takes the edit back, and redo gives both again.
    Edit(2, 5, "Y");
    g->HideRow(5);
    while (gUndo.CanUndo()) gUndo.Undo();
    EXPECT_FALSE(g->IsHiddenRow(5));
    EXPECT_EQ(g->Cells(2, 5), "2:5");
    while (gUndo.CanRedo()) gUndo.Redo();
    EXPECT_TRUE(g->IsHiddenRow(5));
    g->UnHideRowsAll();
    EXPECT_EQ(g->Cells(2, 5), "Y");
}

// A move inside one grid over its neighbours, then a row hidden above it, then the move undone:
// with every row shown again the grid is as it began.
TEST_F(RowsOutsideADragTest, UndoAfterARowIsHiddenAboveAMoveInsideOneGrid) {
    LinkStores();
    TwentyRowsTenAndElevenSelected();
    const QString before = AllTexts(g);
    script.Move(ScreenCentre(g, 1, 12)).Move(ScreenCentre(g, 1, 12)).Release();
    Drag(1, 10);
    ASSERT_EQ(g->RowCount(), 18);
    g->HideRow(2);
    gUndo.Undo();
    g->UnHideRowsAll();
    EXPECT_EQ(AllTexts(g), before);
}

// A hidden row just below the rows a move takes out comes back below them when the move is
// undone, and just above them when it was above.
TEST_F(RowsOutsideADragTest, HiddenRowsBesideMovedRowsComeBackOnTheirSide) {
    for (const int hidden : {6, 3}) {
        SCOPED_TRACE(hidden);
        TearDown();
        SetUp();
        WholeRowSettings();
        g->HideRow(hidden);
        const QString before = AllTexts(g);
        DragRowsToOther(4, 5, 2);
        gUndo.Undo();
        EXPECT_EQ(AllTexts(g), before);
        g->UnHideRowsAll();
        EXPECT_EQ(Column(g, 1, 2, 7), "1:2 1:3 1:4 1:5 1:6 1:7");
    }
}

}  // namespace
}  // namespace editingtest
