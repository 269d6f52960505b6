// The framework string grid: the order of its steps for each gesture (real Qt events), the counts
// and their errors, the sparse store, geometry, the scroll bars on 0..127 and the paint loop.
#include "harness.h"
#include "platform/ui/grids.h"
#include "platform/ui/screen.h"

#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace ui;

namespace {

// Turns Qt text into std::string, so that it compares with the literals and std::to_string()
// results used below and GoogleTest prints it as text when a check fails.
std::string S(const QString& s) {
    return s.toStdString();
}

// A string grid that writes every virtual step it passes through into a log.
class TLogGrid : public TStringGrid {
public:
    explicit TLogGrid(TComponent* owner) : TStringGrid(owner) {}
    std::vector<std::string> Log;
    // Off until Start(), so the steps run by SetUp() and by a test's own preparation stay out of
    // the log.
    bool Logging = false;
    // The column SelectCell() turns down. The initial -1 matches no real column, so a test has to
    // set it to see a refusal.
    int RefuseCol = -1;
    using TCustomGrid::FocusCell;
    using TCustomGrid::ModifyScrollBar;

    void Note(const std::string& s) {
        if (Logging) Log.push_back(s);
    }
    // The leading space lets a step name be joined directly: "SelectCell" + At(2, 3) gives
    // "SelectCell 2,3". The paint test, which wants the bare pair, cuts the space off with
    // substr(1).
    static std::string At(int c, int r) { return " " + std::to_string(c) + "," + std::to_string(r); }

protected:
    bool SelectCell(int col, int row) override {
        Note("SelectCell" + At(col, row));
        // The request is noted before the answer, so a refused cell shows up in the log too. For
        // the refused column the && stops before the base method is asked.
        return col != RefuseCol && TStringGrid::SelectCell(col, row);
    }
    void TopLeftChanged() override {
        Note("TopLeftChanged" + At(LeftCol(), TopRow()));
        TStringGrid::TopLeftChanged();
    }
    void SizeChanged(int oldCols, int oldRows) override {
        // The arguments are the counts before the change; the new ones can be read from the grid.
        Note("SizeChanged" + At(oldCols, oldRows));
        TStringGrid::SizeChanged(oldCols, oldRows);
    }
    void ColWidthsChanged() override {
        Note("ColWidthsChanged");
        TStringGrid::ColWidthsChanged();
    }
    void RowHeightsChanged() override {
        Note("RowHeightsChanged");
        TStringGrid::RowHeightsChanged();
    }
    void ColumnMoved(int from, int to) override {
        Note("ColumnMoved" + At(from, to));
        TStringGrid::ColumnMoved(from, to);
    }
    void RowMoved(int from, int to) override {
        Note("RowMoved" + At(from, to));
        TStringGrid::RowMoved(from, to);
    }
    void CalcSizingState(int x, int y, TGridState& state, int& index, int& pos, int& ofs) override {
        // The base call has to come first: state and index are its results, and they decide
        // whether there is anything to note. A press away from a sizing border leaves gsNormal and
        // no entry.
        TStringGrid::CalcSizingState(x, y, state, index, pos, ofs);
        if (state != gsNormal) Note("CalcSizingState " + std::to_string(index));
    }
    bool BeginColumnDrag(int& origin, int& dest, TPoint p) override {
        // origin and dest are references the base method may change, so the log holds the values
        // passed in, not the outcome. The same goes for CheckColumnDrag() and EndColumnDrag().
        Note("BeginColumnDrag" + At(origin, dest));
        return TStringGrid::BeginColumnDrag(origin, dest, p);
    }
    bool CheckColumnDrag(int& origin, int& dest, TPoint p) override {
        Note("CheckColumnDrag" + At(origin, dest));
        return TStringGrid::CheckColumnDrag(origin, dest, p);
    }
    bool EndColumnDrag(int& origin, int& dest, TPoint p) override {
        Note("EndColumnDrag" + At(origin, dest));
        return TStringGrid::EndColumnDrag(origin, dest, p);
    }
    bool CanEditShow() override {
        // The base is asked first and only a yes is noted, so a key pressed in a grid that cannot
        // be edited adds no line. One opening of the editor asks twice, which is why the step
        // appears twice in the expected logs.
        const bool can = TStringGrid::CanEditShow();
        if (can) Note("CanEditShow");
        return can;
    }
    TInplaceEdit* CreateEditor() override {
        Note("CreateEditor");
        return TStringGrid::CreateEditor();
    }
    QString GetEditText(int col, int row) override {
        Note("GetEditText" + At(col, row));
        return TStringGrid::GetEditText(col, row);
    }
    void SetEditText(int col, int row, const QString& v) override {
        Note("SetEditText" + At(col, row) + " \"" + S(v) + "\"");
        TStringGrid::SetEditText(col, row, v);
    }
    QString GetEditMask(int col, int row) override {
        Note("GetEditMask" + At(col, row));
        return TStringGrid::GetEditMask(col, row);
    }
    int GetEditLimit() override {
        Note("GetEditLimit");
        return TStringGrid::GetEditLimit();
    }
    void ShowEditor() override {
        Note("ShowEditor");
        TStringGrid::ShowEditor();
    }
    void ShowEditorChar(char16_t ch) override {
        // The cast to char keeps the log readable for ASCII characters, which is what the tests
        // type; a character above that range would be cut down.
        Note(std::string("ShowEditorChar ") + static_cast<char>(ch));
        TStringGrid::ShowEditorChar(ch);
    }
    void HideEditor() override {
        // Every move of the current cell closes the editor; the log keeps the closings that close.
        if (EditorMode()) Note("HideEditor");
        TStringGrid::HideEditor();
    }
    void KeyDown(std::uint16_t& key, TShiftState shift) override {
        // key is passed by reference, so its code is noted before the base method has a chance to
        // change it.
        Note("KeyDown " + std::to_string(key));
        TStringGrid::KeyDown(key, shift);
    }
    void KeyPress(char16_t& key) override {
        Note("KeyPress " + std::to_string(static_cast<int>(key)));
        TStringGrid::KeyPress(key);
    }
    void MouseDown(TMouseButton b, TShiftState s, int x, int y) override {
        Note("MouseDown");
        TStringGrid::MouseDown(b, s, x, y);
    }
    void MouseUp(TMouseButton b, TShiftState s, int x, int y) override {
        Note("MouseUp");
        TStringGrid::MouseUp(b, s, x, y);
    }
    bool DoMouseWheelDown(TShiftState s, TPoint p) override {
        Note("DoMouseWheelDown");
        return TStringGrid::DoMouseWheelDown(s, p);
    }
    void Click() override {
        Note("Click");
        TStringGrid::Click();
    }
};

class GridTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The order matters for what follows: the grid gets its parent before its bounds and
        // counts, and focus comes last so that the keys the tests press reach it.
        form.reset(uitest::NewForm(50, 50, 400, 300));
        grid = new TLogGrid(form.get());
        grid->SetParent(form.get());
        // 5 columns of 64 + 1 and 10 rows of 24 + 1 in a client area of 330 x 130 (the vertical
        // bar takes 17 pixels): 4 scrolled rows shown whole, the fifth in part.
        grid->SetBounds(0, 0, 347, 130);
        grid->SetDefaultColWidth(64);
        grid->SetDefaultRowHeight(24);
        grid->SetColCount(5);
        grid->SetRowCount(10);
        grid->SetFocus();
        uitest::Flush();
    }
    void TearDown() override {
        // The form was given to the grid as its owner, so the tests never delete the grid
        // themselves; after this line the grid pointer must not be used.
        form.reset();
        uitest::Flush();
    }
    // Starts a fresh log for one gesture.
    void Start() {
        // The log is emptied before logging is switched on, so a list compared after Stop() holds
        // one gesture and nothing left from the last.
        grid->Log.clear();
        grid->Logging = true;
    }
    std::vector<std::string> Stop() {
        // Logging ends before the list is handed out, so the getters and setters a test calls
        // between two gestures add nothing. The list is a copy; the grid keeps its own until the
        // next Start().
        grid->Logging = false;
        return grid->Log;
    }
    TPoint Center(int col, int row) const {
        // The rectangle depends on the current scrolling, widths and line width, so take the
        // centre after those are set. For (2, 1) it is {130, 25, 194, 49}, which gives (162, 37).
        // A cell out of view has an empty rectangle and would give (0, 0), a point in the fixed
        // corner.
        const TRect r = grid->CellRect(col, row);
        return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    }
    void Click(int col, int row, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        const TPoint p = Center(col, row);
        // Press and release fall on the same point with no move between them, so the gesture
        // cannot turn into a drag.
        uitest::MouseDown(grid, p.X, p.Y, Qt::LeftButton, mods);
        uitest::MouseUp(grid, p.X, p.Y, Qt::LeftButton, mods);
    }
    std::unique_ptr<TForm> form;
    // A plain pointer that does not own the grid; it is valid from SetUp() until TearDown() resets
    // the form.
    TLogGrid* grid = nullptr;
};

using Steps = std::vector<std::string>;

// ---- call order ------------------------------------------------------------------------------

TEST_F(GridTest, GesturesRunTheirStepsInOrder) {
    Start();
    // The cell is asked for on the press, while Click comes after the release. A press that
    // selects nothing therefore gives no Click, as the refusal test shows.
    Click(2, 2);
    EXPECT_EQ(Stop(), (Steps{"MouseDown", "SelectCell 2,2", "MouseUp", "Click"}));
    EXPECT_EQ(grid->Selection(), (TGridRect{2, 2, 2, 2}));

    Start();
    // The current cell goes from (2, 2) to (2, 3) while the anchor stays, so the selection spans
    // both rows. Key code 40 is the Windows code for Down.
    uitest::PressKey(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(Stop(), (Steps{"KeyDown 40", "SelectCell 2,3", "Click"}));
    EXPECT_EQ(grid->Selection(), (TGridRect{2, 2, 2, 3})) << "Shift keeps the anchor";
    EXPECT_EQ(grid->Anchor(), (TGridCoord{2, 2}));

    // PgDn from the first page scrolls first and then moves; on the last page only moves.
    Start();
    uitest::PressKey(Qt::Key_PageDown);
    // Four rows are shown whole, so the top row goes from 1 to 5 and the current row from 3 to 7,
    // keeping its place on the page. The scroll is logged before the cell is asked for.
    EXPECT_EQ(Stop(), (Steps{"KeyDown 34", "TopLeftChanged 1,5", "SelectCell 2,7", "Click"}));
    // With 10 rows and 4 shown whole, 10 - 4 = 6 is the last possible top row. The current row
    // stays at 7, so the next PgDn would reach 11 and is held at 9.
    grid->SetTopRow(6);
    EXPECT_EQ(grid->TopRow(), 6) << "the last page";
    Start();
    uitest::PressKey(Qt::Key_PageDown);
    EXPECT_EQ(Stop(), (Steps{"KeyDown 34", "SelectCell 2,9", "Click"}));
    EXPECT_EQ(grid->TopRow(), 6);
    EXPECT_EQ(grid->Row(), 9);
}

TEST_F(GridTest, EditorOpensFillsWritesBackAndCloses) {
    // Without goEditing the grid would not open an editor, and the key would log no editor steps.
    grid->SetOptions(grid->Options() | goEditing);
    grid->SetCells(1, 1, "old");
    Start();
    uitest::PressKey(Qt::Key_F2);
    // The editor is created on this first opening, then loaded with mask, text and limit in that
    // order. CanEditShow is asked once before the editor is created and once more after it is
    // filled.
    EXPECT_EQ(Stop(), (Steps{"KeyDown 113", "ShowEditor", "CanEditShow", "CreateEditor", "GetEditMask 1,1",
                             "GetEditText 1,1", "GetEditLimit", "CanEditShow"}));
    ASSERT_NE(grid->InplaceEditor(), nullptr);
    EXPECT_TRUE(grid->InplaceEditor()->Visible());
    EXPECT_TRUE(grid->InplaceEditor()->Focused());
    // "old" has three characters, so position 3 is behind the last one and nothing is about to be
    // replaced.
    EXPECT_EQ(grid->InplaceEditor()->SelStart(), 3) << "F2 leaves the caret at the end";

    // Esc in the editor: the grid puts the text back and closes, writing the (old) text once.
    uitest::PressKey(Qt::Key_X, Qt::NoModifier, "x");
    Start();
    // The x typed before Start() has already changed the cell, because an edit is written through
    // as it happens. Esc must therefore write "old" back to the cell, not just close the editor.
    uitest::PressKey(Qt::Key_Escape);
    EXPECT_EQ(Stop(),
              (Steps{"KeyDown 27", "SetEditText 1,1 \"old\"", "HideEditor", "SetEditText 1,1 \"old\""}));
    EXPECT_FALSE(grid->EditorMode());
    EXPECT_FALSE(grid->InplaceEditor()->Visible());
    // The editor held the focus while it was open; closing has to hand it back to the grid, or the
    // next key would go nowhere useful.
    EXPECT_TRUE(grid->Focused());
    EXPECT_EQ(S(grid->Cells(1, 1)), "old");

    // A typed character opens the editor with the text selected and replaces it.
    Start();
    uitest::PressKey(Qt::Key_A, Qt::NoModifier, "a");
    uitest::Flush();
    // CreateEditor is missing here because the editor made by F2 was only hidden and is used
    // again. The final SetEditText holds "a" alone, which shows that the character replaced the
    // selected "old" and was not added to it.
    EXPECT_EQ(Stop(), (Steps{"KeyDown 65", "ShowEditorChar a", "ShowEditor", "CanEditShow", "GetEditMask 1,1",
                             "GetEditText 1,1", "GetEditLimit", "CanEditShow", "SetEditText 1,1 \"a\""}));
    Start();
    uitest::PressKey(Qt::Key_Return, Qt::NoModifier, "\r");
    // Enter reaches the grid as KeyPress 13, with no KeyDown step before it. Closing writes the
    // editor's text to the cell once more, even though it is already there.
    EXPECT_EQ(Stop(), (Steps{"KeyPress 13", "HideEditor", "SetEditText 1,1 \"a\""}));
    EXPECT_EQ(S(grid->Cells(1, 1)), "a");
    EXPECT_TRUE(grid->Focused());
}

TEST_F(GridTest, HeaderBorderDraggedSizesTheColumn) {
    grid->SetOptions(grid->Options() | goColSizing);
    const int line = grid->CellRect(1, 0).Right;  // the far line of column 1
    Start();
    // The line lies at 65 + 64 = 129, and y = 10 is inside the fixed row, where a column border
    // can be grabbed.
    uitest::MouseDown(grid, line, 10);
    uitest::MouseMove(grid, line + 15, 10, Qt::LeftButton);
    uitest::MouseMove(grid, line + 30, 10, Qt::LeftButton);
    uitest::MouseUp(grid, line + 30, 10);
    // The two moves log nothing: the width is set on the release, so a single ColWidthsChanged
    // follows MouseUp however many moves there were.
    EXPECT_EQ(Stop(), (Steps{"MouseDown", "CalcSizingState 1", "MouseUp", "ColWidthsChanged"}));
    // The old width of 64 plus the 30 pixels the mouse travelled from the line.
    EXPECT_EQ(grid->ColWidths(1), 94);
    EXPECT_EQ(grid->GridState(), gsNormal);
}

TEST_F(GridTest, SizingLineIsXorAndLeavesNoTrace) {
    grid->SetOptions(grid->Options() | goColSizing);
    // The grid is painted first, so that the pixels read below are those of a finished surface.
    grid->Update();
    const int line = grid->CellRect(1, 0).Right;
    std::vector<TColor> before;
    // Samples 48 pixels below the fixed row, in the column where the sizing line will be drawn.
    // Index y - 40 finds a pixel's earlier colour again.
    for (int y = 40; y < 88; ++y) before.push_back(grid->SurfacePixel(line + 20, y));
    uitest::MouseDown(grid, line, 10);
    uitest::MouseMove(grid, line + 20, 10, Qt::LeftButton);
    EXPECT_EQ(grid->GridState(), gsColSizing);
    // Dotted: runs of three inverted pixels and three untouched ones down the line.
    QString pattern;
    for (int y = 40; y < 88; ++y) {
        const TColor was = ColorToRGB(before[static_cast<std::size_t>(y - 40)]);
        const TColor now = grid->SurfacePixel(line + 20, y);
        // A dot is an unchanged pixel, x one with all 24 colour bits flipped, and a question mark
        // anything else. A pixel can never equal its own inversion, so the first two cases do not
        // overlap.
        pattern += now == was ? u'.' : now == (was ^ 0xFFFFFF) ? u'x' : u'?';
    }
    EXPECT_EQ(pattern.count(u'?'), 0) << pattern.toStdString();
    // The search does not fix where the dots begin: any start offset leaves two full periods of
    // six within the 48 pixels. The next check then rules out runs longer than three.
    EXPECT_TRUE(pattern.contains(QStringLiteral("xxx...xxx..."))) << pattern.toStdString();
    EXPECT_FALSE(pattern.contains(QStringLiteral("xxxx"))) << pattern.toStdString();
    // Drawing the same inverted line a second time restores what was under it. This works only if
    // nothing else repaints those pixels between the two drawings.
    uitest::MouseMove(grid, line + 25, 10, Qt::LeftButton);
    for (int y = 40; y < 88; ++y)
        EXPECT_EQ(grid->SurfacePixel(line + 20, y), before[static_cast<std::size_t>(y - 40)])
            << "moving on erases it";
    // Ends the drag before the form is torn down, so the grid is not destroyed in the middle of a
    // sizing.
    uitest::MouseUp(grid, line + 25, 10);
}

TEST_F(GridTest, HeaderDraggedTwoColumnsMovesColumnAndData) {
    grid->SetOptions(grid->Options() | goColMoving);
    for (int c = 0; c < 5; ++c) grid->SetCells(c, 3, QString::number(c));
    // Set before the centres are taken, because it shifts the columns to its right: column 1 now
    // spans 65 to 115 and column 3 starts at 181.
    grid->SetColWidths(1, 50);
    const TPoint from = Center(1, 0), to = Center(3, 0);
    Start();
    uitest::MouseDown(grid, from.X, from.Y);
    uitest::MouseMove(grid, Center(2, 0).X, from.Y, Qt::LeftButton);
    uitest::MouseMove(grid, to.X, to.Y, Qt::LeftButton);
    uitest::MouseUp(grid, to.X, to.Y);
    // The drag starts with origin and destination both at 1, and each move over another column
    // adds one check with the new destination. The data moves after the release: ColumnMoved comes
    // after EndColumnDrag.
    EXPECT_EQ(Stop(), (Steps{"MouseDown", "BeginColumnDrag 1,1", "CheckColumnDrag 1,2", "CheckColumnDrag 1,3",
                             "MouseUp", "EndColumnDrag 1,3", "ColumnMoved 1,3", "ColWidthsChanged"}));
    // Column 1 lands at position 3, and the old columns 2 and 3 close the gap by moving one to the
    // left.
    EXPECT_EQ(grid->Rows(3).Texts(), (QStringList{"0", "2", "3", "1", "4"}));
    EXPECT_EQ(grid->ColWidths(3), 50) << "the width moves with the column";
}

TEST_F(GridTest, RefusedSelectCellChangesNothing) {
    Click(1, 1);
    // From here on (1, 1) is the current cell and its right neighbour is refused. A mouse press,
    // an arrow key and SetCol() each try to get there.
    grid->RefuseCol = 2;
    const TGridRect sel = grid->Selection();
    const TGridCoord top{grid->LeftCol(), grid->TopRow()};
    Start();
    Click(2, 3);
    uitest::PressKey(Qt::Key_Right);
    grid->SetCol(2);
    // There is no Click after the refused press or the refused key. The second and third requests
    // are for row 1, since the current cell never left (1, 1).
    EXPECT_EQ(Stop(), (Steps{"MouseDown", "SelectCell 2,3", "MouseUp", "KeyDown 39", "SelectCell 2,1",
                             "SelectCell 2,1"}));
    EXPECT_EQ(grid->Selection(), sel);
    EXPECT_EQ(grid->Anchor(), (TGridCoord{1, 1}));
    EXPECT_EQ((TGridCoord{grid->LeftCol(), grid->TopRow()}), top);
    // The refused press must not leave the grid in its range-selecting state, or later mouse moves
    // would extend a selection that never began.
    EXPECT_EQ(grid->GridState(), gsNormal);
}

TEST_F(GridTest, WheelMovesTheCurrentRow) {
    Click(1, 1);
    const TPoint p = Center(1, 1);
    Start();
    // Qt counts one wheel notch as 120, and a negative value turns it towards the user. One notch
    // moves the current row by one and does not scroll while that row is in view, so no
    // TopLeftChanged is logged.
    uitest::Wheel(grid, p.X, p.Y, -120);
    EXPECT_EQ(Stop(), (Steps{"DoMouseWheelDown", "SelectCell 1,2", "Click"}));
    EXPECT_EQ(grid->Row(), 2);
}

TEST_F(GridTest, RangeDragBelowTheGridAutoScrolls) {
    const TPoint p = Center(1, 2);
    uitest::MouseDown(grid, p.X, p.Y);
    EXPECT_EQ(grid->GridState(), gsSelecting);
    // The mouse leaves the client area with the button still held. From here no further mouse
    // event arrives; the scrolling is driven by the clock alone.
    uitest::MouseMove(grid, p.X, grid->ClientHeight() + 10, Qt::LeftButton);
    // Three periods of 60 scroll three rows, so the top row goes from 1 to 4. Rows 4 to 7 are then
    // shown whole, and the selection ends at 7.
    uitest::FakeClock().Advance(60 * 3);
    EXPECT_EQ(grid->TopRow(), 4);
    EXPECT_EQ(grid->Selection(), (TGridRect{1, 2, 1, 7})) << "the selection follows to the last row shown";
    uitest::MouseUp(grid, p.X, grid->ClientHeight() + 10);
    // The clock runs on by the same amount after the release. A timer left running would bring the
    // top row to 6 or so.
    uitest::FakeClock().Advance(60 * 3);
    EXPECT_EQ(grid->TopRow(), 4) << "the release stops the scrolling";
}

// ---- counts ----------------------------------------------------------------------------------

TEST_F(GridTest, CountsFollowTheirRules) {
    // A count below 1 is raised to 1 without an error. The fixed count must stay below the count,
    // so it drops to 0 along with it.
    grid->SetRowCount(0);
    EXPECT_EQ(grid->RowCount(), 1);
    EXPECT_EQ(grid->FixedRows(), 0);
    grid->SetColCount(-4);
    EXPECT_EQ(grid->ColCount(), 1);
    EXPECT_EQ(grid->FixedCols(), 0);

    grid->SetRowCount(3);
    grid->SetColCount(3);
    struct Case {
        bool rows;
        int value;
        const char* error;
    };
    // With a count of 3 the fixed count may be at most 2, because one scrolled line has to remain.
    // Too large and negative values are refused with different texts.
    const Case cases[] = {
        {true, 3, FixedRowCountErrorText},  {true, 4, FixedRowCountErrorText}, {true, -1, GridIndexErrorText},
        {false, 3, FixedColCountErrorText}, {false, -1, GridIndexErrorText},
    };
    for (const Case& c : cases) {
        try {
            c.rows ? grid->SetFixedRows(c.value) : grid->SetFixedCols(c.value);
            // Reached only when the setter did not throw. ADD_FAILURE lets the loop go on, so one
            // missing error does not hide the cases after it.
            ADD_FAILURE() << c.value << " was taken";
        } catch (const rtl::EInvalidOperation& e) {
            EXPECT_STREQ(e.what(), c.error);
        }
    }
    // The refused values left the fixed count as it was, and raising the count to 3 did not bring
    // back the fixed row lost earlier.
    EXPECT_EQ(grid->FixedRows(), 0);
    grid->SetFixedRows(2);
    EXPECT_EQ(grid->Row(), 2) << "fixed rows put the current cell on the first scrolled row";
}

TEST_F(GridTest, RowCountLoweredAndRaisedKeepsTheData) {
    for (int r = 0; r < 10; ++r) grid->SetCells(1, r, "r" + QString::number(r));
    // Only its address matters: the grid hands back the same pointer, and the value is not read.
    int marker = 0;
    grid->SetObjects(2, 8, &marker);
    // Rows 3 to 9 fall outside the count, but their cells stay in the store. Raising the count
    // again brings them back with texts and objects.
    grid->SetRowCount(3);
    EXPECT_EQ(S(grid->Cells(1, 7)), "r7") << "data beyond the count stays readable";
    grid->SetRowCount(10);
    for (int r = 3; r < 10; ++r) EXPECT_EQ(S(grid->Cells(1, r)), "r" + std::to_string(r));
    EXPECT_EQ(grid->Objects(2, 8), &marker);
}

TEST_F(GridTest, SizeChangedGetsTheOldCounts) {
    Start();
    grid->SetRowCount(12);
    grid->SetColCount(7);
    // The second entry reports 12 rows, the count left by the first call: each call notifies on
    // its own, with the counts from just before it.
    EXPECT_EQ(Stop(), (Steps{"SizeChanged 5,10", "SizeChanged 5,12"}));
}

// ---- store ------------------------------------------------------------------------------------

TEST_F(GridTest, StoreReadsEmptyAnywhereAndRefusesNegativeWrites) {
    // The last pair, (4, 9), lies inside the grid but was never written; the others are negative
    // or far outside. All of them read as empty without an error.
    const int reads[][2] = {{-1, 0}, {0, -1}, {1000000, 3}, {3, 2000000000}, {4, 9}};
    for (auto [c, r] : reads) {
        EXPECT_TRUE(grid->Cells(c, r).isEmpty());
        EXPECT_EQ(grid->Objects(c, r), nullptr);
    }
    // Only negative positions are refused. The write to (40, 300) further down lies beyond both
    // counts and is kept.
    const int writes[][2] = {{-1, 0}, {0, -1}, {-5, -5}};
    for (auto [c, r] : writes) {
        EXPECT_THROW(grid->SetCells(c, r, "x"), EInvalidGridOperation);
        EXPECT_THROW(grid->SetObjects(c, r, grid), EInvalidGridOperation);
    }
    grid->SetCells(40, 300, "far");
    EXPECT_EQ(S(grid->Cells(40, 300)), "far") << "a cell beyond the counts keeps its text";
}

// Where index k goes when the line at from moves to to: the lines between shift by one.
static int MovedTo(int k, int from, int to) {
    if (k == from) return to;
    // Moving 1 to 3 sends 2 to 1 and 3 to 2, while 0 and 4 stay. The other direction, 3 to 1,
    // sends 1 to 2 and 2 to 3. With from equal to to, no index changes.
    if (from < to && k > from && k <= to) return k - 1;
    if (from > to && k >= to && k < from) return k + 1;
    return k;
}

// The store keeps a row's cells in a block from column 0 and its far cells apart; whatever the
// order of writes, moves and clears, it reads back what a plain map of cells holds, walks its text
// cells in order and counts its objects. Sequences from a seeded generator.
TEST_F(GridTest, StoreOfNearAndFarCellsReadsLikeAMapOverRandomSequences) {
    constexpr int kCols = 70, kRows = 12;
    grid->SetColCount(kCols);
    grid->SetRowCount(kRows);
    int objects[3] = {};
    const unsigned firstSeed = 9001;
    for (unsigned seed = firstSeed; seed < firstSeed + 40; ++seed) {
        // Puts the seed into the message of any failure inside the loop, so that one sequence can
        // be run again by itself.
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        // The numbers std::mt19937 yields are fixed by the C++ standard, and a plain remainder
        // keeps them equal across libraries, which std::uniform_int_distribution does not promise.
        // n must be greater than 0.
        const auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
        // Mostly near columns, sometimes far ones, so rows hold both kinds.
        const auto column = [&] { return below(4) == 0 ? below(kCols) : below(6); };
        // The same grid serves all 40 seeds, so the store has to start as empty as the new model.
        grid->ClearStore();
        // With the row first in the key, the map runs row by row and from left to right within a
        // row. That is the order in which TextCellsIn() is expected to walk.
        std::map<std::pair<int, int>, std::pair<QString, TGridObject>> model;  // (row, col)
        const auto put = [&](int c, int r, const QString& text, TGridObject object) {
            auto& cell = model[{r, c}];
            cell = {text, object};
            // A cell with neither text nor object is taken out, so the model holds just the cells
            // that count and a missing key means an empty cell.
            if (text.isEmpty() && !object) model.erase({r, c});
        };
        for (int step = 0; step < 300; ++step) {
            const int c = column(), r = below(kRows);
            switch (below(7)) {
                case 0:
                case 1: {
                    // One text in five is empty, so clearing a cell by writing nothing to it is
                    // part of the sequences.
                    const QString text = below(5) == 0 ? QString() : QString::number(step);
                    grid->SetCells(c, r, text);
                    // Writing a text must leave the cell's object alone, so the model passes on
                    // the object it already has. Case 2 does the same with the text.
                    put(c, r, text, model.count({r, c}) ? model[{r, c}].second : nullptr);
                    break;
                }
                case 2: {
                    TGridObject object = below(3) == 0 ? nullptr : &objects[below(3)];
                    grid->SetObjects(c, r, object);
                    put(c, r, model.count({r, c}) ? model[{r, c}].first : QString(), object);
                    break;
                }
                case 3: {
                    const int to = column();
                    grid->MoveColumn(c, to);
                    // The moved cells go into a new map, because changing keys in place could run
                    // into cells not yet moved. MovedTo() gives each index a different target, so
                    // no cell overwrites another.
                    decltype(model) moved;
                    for (auto& [at, cell] : model) moved[{at.first, MovedTo(at.second, c, to)}] = cell;
                    model = std::move(moved);
                    break;
                }
                case 4: {
                    const int to = below(kRows);
                    grid->MoveRow(r, to);
                    decltype(model) moved;
                    for (auto& [at, cell] : model) moved[{MovedTo(at.first, r, to), at.second}] = cell;
                    model = std::move(moved);
                    break;
                }
                case 5: {
                    const QString text = below(2) ? QStringLiteral("s") + QString::number(step) : QString();
                    TGridObject object = below(2) ? &objects[0] : nullptr;
                    // Sets text and object in one call, replacing both. Unlike cases 0 to 2,
                    // nothing of the old cell survives, and with both empty the cell disappears.
                    grid->SetStoreCell(c, r, text, object);
                    put(c, r, text, object);
                    break;
                }
                default: {
                    // Clearing happens on a quarter of these draws, about one step in 28. More of
                    // it would keep the store too empty to test much.
                    if (below(4) != 0) break;
                    // last is exclusive, so one to three rows are cleared. It may pass the end of
                    // the grid: r = 11 can give 14, which has to be harmless.
                    const int last = r + 1 + below(3);
                    grid->ClearStoreRows(r, last);
                    std::erase_if(model,
                                  [&](const auto& e) { return e.first.first >= r && e.first.first < last; });
                }
            }
            // Pairs here are (column, row), the reverse of the model's key, to match the X and Y
            // of the cells the grid returns.
            std::vector<std::pair<int, int>> texts;
            int objectCount = 0;
            for (const auto& [at, cell] : model) {
                if (!cell.first.isEmpty()) texts.emplace_back(at.second, at.first);
                objectCount += cell.second != nullptr;
            }
            std::vector<std::pair<int, int>> walked;
            // The rectangle names its last column and row inclusively, hence the - 1.
            for (const TGridCoord& at : grid->TextCellsIn({0, 0, kCols - 1, kRows - 1}))
                walked.emplace_back(at.X, at.Y);
            // ASSERT ends the test at the first difference. Once store and model disagree, later
            // steps would only repeat the same fault under other numbers.
            ASSERT_EQ(walked, texts) << "step " << step;
            ASSERT_EQ(grid->StoreObjectCount(), objectCount) << "step " << step;
            // After each step all 70 x 12 = 840 cells are compared, the empty ones too, so a cell
            // that turns up where none was written is also caught.
            for (int row = 0; row < kRows; ++row)
                for (int col = 0; col < kCols; ++col) {
                    const auto it = model.find({row, col});
                    ASSERT_EQ(S(grid->Cells(col, row)), it == model.end() ? "" : S(it->second.first))
                        << "step " << step << " cell " << col << "," << row;
                    ASSERT_EQ(grid->Objects(col, row), it == model.end() ? nullptr : it->second.second)
                        << "step " << step << " cell " << col << "," << row;
                }
        }
    }
}

// A wide row written in the orders loads and pastes write it (from either end, every other or
// every third column, from both ends inward) reads back whole, however its far cells joined the
// block; cleared cells, then written again from the other end, read back too.
TEST_F(GridTest, StoreOfAWideRowReadsBackWhateverOrderFilledIt) {
    constexpr int kWidth = 5000;
    grid->SetColCount(kWidth);
    grid->SetRowCount(3);
    std::vector<std::pair<const char*, std::vector<int>>> orders(5);
    orders[0].first = "left to right";
    orders[1].first = "right to left";
    orders[2].first = "every other column, evens first";
    orders[3].first = "every third column from the right";
    orders[4].first = "both ends inward";
    for (int k = 0; k < kWidth; ++k) {
        orders[0].second.push_back(k);
        orders[1].second.push_back(kWidth - 1 - k);
        // Even k count up from the left and odd k down from the right: 0, 4999, 1, 4998, and so on
        // until they meet in the middle.
        orders[4].second.push_back(k % 2 ? kWidth - 1 - k / 2 : k / 2);
    }
    for (int start = 0; start < 2; ++start)
        for (int c = start; c < kWidth; c += 2) orders[2].second.push_back(c);
    // Three passes starting at 4999, 4998 and 4997, each stepping left by 3, cover every column
    // once.
    for (int start = kWidth - 1; start > kWidth - 4; --start)
        for (int c = start; c >= 0; c -= 3) orders[3].second.push_back(c);
    int marker = 0;
    for (const auto& [name, order] : orders) {
        SCOPED_TRACE(name);
        grid->ClearStore();
        std::vector<bool> seen(kWidth);
        ASSERT_EQ(order.size(), static_cast<std::size_t>(kWidth));
        for (const int c : order) {
            // Checks the test's own lists: with the right length, no column out of range and none
            // twice, an order is sure to fill the whole row.
            ASSERT_TRUE(c >= 0 && c < kWidth && !seen[static_cast<std::size_t>(c)]) << "column " << c;
            seen[static_cast<std::size_t>(c)] = true;
            grid->SetCells(c, 1, "c" + QString::number(c));
        }
        for (int c = 0; c < kWidth; c += 7) grid->SetCells(c, 1, QString());
        // Columns such as 0 and 77 are multiples of both 7 and 11, so they hold an object but no
        // text. They must be counted as objects and skipped by the text walk.
        for (int c = 0; c < kWidth; c += 11) grid->SetObjects(c, 1, &marker);
        // An ASSERT inside returns from this lambda only, so the loop over the orders goes on
        // after a failed check.
        const auto check = [&](bool cleared) {
            std::vector<int> walked;
            for (const TGridCoord& at : grid->TextCellsIn({0, 0, kWidth - 1, 2})) {
                ASSERT_EQ(at.Y, 1);
                walked.push_back(at.X);
            }
            std::vector<int> texts;
            for (int c = 0; c < kWidth; ++c) {
                const bool empty = cleared && c % 7 == 0;
                if (!empty) texts.push_back(c);
                ASSERT_EQ(S(grid->Cells(c, 1)), empty ? "" : "c" + std::to_string(c)) << "column " << c;
                ASSERT_EQ(grid->Objects(c, 1), c % 11 == 0 ? &marker : nullptr) << "column " << c;
            }
            EXPECT_EQ(walked, texts);
            // The number of multiples of 11 below 5000, rounded up because column 0 counts: 5010 /
            // 11 = 455.
            EXPECT_EQ(grid->StoreObjectCount(), (kWidth + 10) / 11);
        };
        check(true);
        // Integer division finds the last multiple of 7 in the row: 4999 / 7 * 7 = 4998. The gaps
        // are filled from the right, opposite to the way they were made.
        for (int c = (kWidth - 1) / 7 * 7; c >= 0; c -= 7) grid->SetCells(c, 1, "c" + QString::number(c));
        check(false);
    }
}

TEST_F(GridTest, RowAssignmentCopiesTextsAndObjects) {
    int a = 0, b = 0;
    // Three texts for a row of five columns; the last two positions have none, which the
    // assignment below depends on.
    grid->Rows(1).SetTexts({"a", "b", "c"});
    grid->SetObjects(0, 1, &a);
    grid->SetObjects(4, 2, &b);
    // Gives the last cell of the target row a text as well as an object, so both must go when row
    // 1 is copied over it.
    grid->SetCells(4, 2, "gone");
    grid->Rows(2).Assign(grid->Rows(1));
    EXPECT_EQ(grid->Rows(2).Texts(), (QStringList{"a", "b", "c", "", ""}));
    EXPECT_EQ(grid->Objects(0, 2), &a);
    EXPECT_EQ(grid->Objects(4, 2), nullptr) << "positions the source lacks are cleared";
    // A column has as many entries as the grid has rows, here 10, whatever was written to it.
    EXPECT_EQ(grid->Cols(1).Count(), 10);
    EXPECT_EQ(S(grid->Cols(1).Strings(2)), "b");
}

TEST_F(GridTest, DeleteAndMoveRowsCarryData) {
    for (int r = 0; r < 10; ++r) grid->SetCells(0, r, QString::number(r));
    grid->SetRowHeights(2, 40);
    Start();
    grid->DeleteRow(2);
    // A deletion is a move to the last row followed by lowering the count, so the row's data and
    // its height of 40 leave together. SizeChanged still reports the 10 rows from before.
    EXPECT_EQ(Stop(), (Steps{"RowMoved 2,9", "RowHeightsChanged", "SizeChanged 5,10"}));
    EXPECT_EQ(grid->RowCount(), 9);
    EXPECT_EQ(S(grid->Cells(0, 2)), "3");
    EXPECT_EQ(grid->RowHeights(2), 24);
    grid->MoveRow(8, 1);
    // After the deletion, index 8 holds "9". Moving it to index 1 pushes "1" and the rows after it
    // down by one.
    EXPECT_EQ(grid->Cols(0).Texts(), (QStringList{"0", "9", "1", "3", "4", "5", "6", "7", "8"}));
}

// ---- geometry and scrolling -------------------------------------------------------------------

TEST_F(GridTest, CellRectAndMouseToCell) {
    EXPECT_EQ(grid->CellRect(0, 0), (TRect{0, 0, 64, 24}));
    // Each column takes 64 + 1 pixels and each row 24 + 1, so column 2 starts at 130 and row 1 at
    // 25. Right and bottom are exclusive: the line is drawn at 194 and 49.
    EXPECT_EQ(grid->CellRect(2, 1), (TRect{130, 25, 194, 49}));
    EXPECT_EQ(grid->CellRect(4, 1), (TRect{260, 25, 324, 49}));
    EXPECT_EQ(grid->CellRect(1, 6), (TRect{})) << "a row not in view";
    grid->SetTopRow(3);
    EXPECT_EQ(grid->CellRect(1, 2), (TRect{})) << "a row scrolled away";
    EXPECT_EQ(grid->CellRect(1, 3), (TRect{65, 25, 129, 49}));
    // The top row is 3 here, so y = 25 hits row 3 and y = 60 hits row 4. The pixel (64, 24) lies
    // on a line, which belongs to the cell on its left and above. One coordinate outside is enough
    // to turn both results into -1.
    const struct {
        int x, y, col, row;
    } hits[] = {{0, 0, 0, 0},    {64, 24, 0, 0},  {65, 25, 1, 3},
                {200, 60, 3, 4}, {-1, 5, -1, -1}, {5, 400, -1, -1}};
    for (const auto& h : hits) {
        // Started at 0, so an expected -1 proves that the call wrote to both variables.
        int c = 0, r = 0;
        grid->MouseToCell(h.x, h.y, c, r);
        EXPECT_EQ(c, h.col) << h.x << "," << h.y;
        EXPECT_EQ(r, h.row) << h.x << "," << h.y;
    }
}

TEST_F(GridTest, SelectionMayBeParkedOutsideTheGrid) {
    grid->SetSelection({-1, -1, -1, -1});
    EXPECT_EQ(grid->Selection(), (TGridRect{-1, -1, -1, -1}));
    EXPECT_EQ(grid->Row(), -1);
    grid->Update();  // paints with nothing selected
    // Column 5 is one past the last of the five columns. Parking through SetSelection() is
    // allowed, but a move of the current cell is checked against the counts.
    EXPECT_THROW(grid->MoveColRow(5, 1, true, true), EInvalidGridOperation);
    grid->MoveColRow(2, 2, true, false);
    // The move from the parked state takes the anchor along; otherwise the selection would still
    // reach back to -1.
    EXPECT_EQ(grid->Selection(), (TGridRect{2, 2, 2, 2}));
}

TEST_F(GridTest, ScrollPositionsRunFrom0To127) {
    TScrollInfo info;
    // One fixed and three scrolled rows take 4 x 25 = 100 of the 130 pixels.
    grid->SetRowCount(4);
    EXPECT_FALSE(grid->WindowScrollBars().Visible(SB_VERT)) << "all rows fit";
    grid->SetRowCount(1000);
    ASSERT_TRUE(grid->WindowScrollBars().Visible(SB_VERT));
    ASSERT_TRUE(grid->WindowScrollBars().GetScrollInfo(SB_VERT, info));
    EXPECT_EQ(info.nMax, 127);
    uitest::PressKey(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(grid->Row(), 999);
    EXPECT_EQ(grid->WindowScrollBars().GetScrollPos(SB_VERT), 127);

    grid->SetTopRow(1);
    // Read after the jump to the top. With 4 rows shown whole, span is 1000 - 4 - 1 = 995, the
    // number of rows the top can travel.
    const int visible = grid->VisibleRowCount();
    const int span = grid->RowCount() - visible - grid->FixedRows();
    // Adding 63, half of 127, before the division rounds to nearest: (63680 + 63) / 127 = 501,
    // plus the fixed row gives 502. Going back, 501 x 127 / 995 rounds to 64 again.
    const int expected = (64 * span + 63) / 127 + grid->FixedRows();  // MulDiv rounds to nearest
    // As in the Windows message, the low word holds the request and the high word the thumb
    // position. Line and page requests need no position and are passed bare.
    grid->Perform(WM_VSCROLL, MakeLParam(SB_THUMBPOSITION, 64), 0);
    EXPECT_EQ(grid->TopRow(), expected);
    EXPECT_EQ(grid->WindowScrollBars().GetScrollPos(SB_VERT), 64);
    grid->Perform(WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(grid->TopRow(), expected + 1);
    grid->Perform(WM_VSCROLL, SB_PAGEUP, 0);
    // A page is the number of rows shown whole: from 503 up by 4 to 499.
    EXPECT_EQ(grid->TopRow(), expected + 1 - visible);
    // Position 0 would put the top row at 1 if it were obeyed, so an unchanged top row shows that
    // the message was ignored.
    grid->Perform(WM_VSCROLL, MakeLParam(SB_THUMBTRACK, 0), 0);
    EXPECT_EQ(grid->TopRow(), expected + 1 - visible) << "tracking moves only with goThumbTracking";
}

TEST_F(GridTest, ScrollBarsFollowMetricsTableAndCanBeDisabled) {
    // Twenty columns need 20 x 65 = 1300 pixels, so the horizontal bar appears and takes its share
    // of the height.
    grid->SetColCount(20);
    EXPECT_EQ(grid->Metrics().ScrollBarSize, GetSystemMetrics(SM_CXVSCROLL));
    TGridMetrics table;
    table.ScrollBarSize = 11;
    grid->SetMetrics(&table);
    EXPECT_EQ(grid->Metrics().ScrollBarSize, 11);
    ASSERT_TRUE(grid->WindowScrollBars().Visible(SB_HORZ));
    // Both bars are shown, so the width of one comes off the client width and the height of the
    // other off the client height.
    EXPECT_EQ(grid->ClientWidth(), 347 - 11);
    EXPECT_EQ(grid->ClientHeight(), 130 - 11);

    // A press on the down arrow scrolls a line, unless the arrows are disabled.
    const TRect bar = grid->WindowScrollBars().BarRect(SB_VERT);
    // Five pixels into a bar 11 wide and three up from its end, which falls on the down arrow.
    uitest::MouseDown(grid, bar.Left + 5, bar.Bottom - 3);
    uitest::MouseUp(grid, bar.Left + 5, bar.Bottom - 3);
    EXPECT_EQ(grid->TopRow(), 2);
    grid->WindowScrollBars().EnableScrollBar(SB_VERT, ESB_DISABLE_BOTH);
    uitest::MouseDown(grid, bar.Left + 5, bar.Bottom - 3);
    uitest::MouseUp(grid, bar.Left + 5, bar.Bottom - 3);
    EXPECT_EQ(grid->TopRow(), 2);
    grid->WindowScrollBars().EnableScrollBar(SB_VERT, ESB_ENABLE_BOTH);
    grid->WindowScrollBars().ShowScrollBar(SB_VERT, false);
    EXPECT_FALSE(grid->WindowScrollBars().Visible(SB_VERT));

    grid->SetScrollBars(ssNone);
    EXPECT_FALSE(grid->WindowScrollBars().Visible(SB_HORZ));
    EXPECT_FALSE(grid->WindowScrollBars().Visible(SB_VERT));
    // With both bars gone the client area has the full width of the control again.
    EXPECT_EQ(grid->ClientWidth(), 347);
}

TEST_F(GridTest, OptionsInvalidateOnlyOnAChange) {
    // Painting empties the invalid region first; otherwise an old entry would make the check after
    // it fail.
    grid->Update();
    grid->SetOptions(grid->Options());
    EXPECT_TRUE(grid->InvalidRegion().isEmpty());
    // A changed option is expected to mark the whole client area, even though row sizing alters
    // nothing that is drawn.
    grid->SetOptions(grid->Options() | goRowSizing);
    EXPECT_EQ(grid->InvalidRegion(), QRegion(0, 0, grid->ClientWidth(), grid->ClientHeight()));
}

// ---- painting ---------------------------------------------------------------------------------

TEST_F(GridTest, PaintAsksEachVisibleCellWithItsState) {
    Click(1, 1);
    // Extends the selection from the anchor (1, 1) to (2, 1). Both cells are selected, but only
    // the second is current and has the focus.
    uitest::PressKey(Qt::Key_Right, Qt::ShiftModifier);
    std::vector<std::string> drawn;
    grid->OnDrawCell = [&](TControl*, int c, int r, TRect, TGridDrawState st) {
        std::string s = TLogGrid::At(c, r).substr(1);
        if (st & gdFixed) s += " fixed";
        if (st & gdSelected) s += " selected";
        if (st & gdFocused) s += " focused";
        drawn.push_back(s);
    };
    grid->Invalidate();
    grid->Update();
    // ASSERT rather than EXPECT, because the lines below read fixed places of the list. Cells come
    // row by row, five to a row, so (1, 1) is at 1 x 5 + 1 = 6.
    ASSERT_EQ(drawn.size(), 30u) << "5 columns x (1 fixed + 4 whole + 1 partial) rows";
    EXPECT_EQ(drawn[0], "0,0 fixed");
    EXPECT_EQ(drawn[6], "1,1 selected");
    EXPECT_EQ(drawn[7], "2,1 selected focused");
    EXPECT_EQ(drawn[8], "3,1");
}

TEST_F(GridTest, LinesAndDefaultColours) {
    grid->SetGridLineWidth(3);
    grid->Update();
    const TRect cell = grid->CellRect(2, 2);
    // Columns now take 64 + 3 = 67 pixels and rows 27, so cell (2, 2) starts at 134 and 54.
    EXPECT_EQ(cell, (TRect{134, 54, 198, 78})) << "each line takes 3 pixels";
    EXPECT_EQ(grid->SurfacePixel(cell.Right + 1, cell.Top + 5), ColorToRGB(clSilver));
    EXPECT_EQ(grid->SurfacePixel(cell.Left + 5, cell.Bottom + 2), ColorToRGB(clSilver));
    EXPECT_EQ(grid->SurfacePixel(cell.Left + 5, cell.Top + 5), ColorToRGB(clWindow));
    // The line after column 0 covers x = 64 to 66, so this reads its last pixel and proves the
    // full width of 3.
    EXPECT_EQ(grid->SurfacePixel(66, 10), ColorToRGB(clBlack)) << "fixed lines";
    EXPECT_EQ(grid->SurfacePixel(20, 10), ColorToRGB(clBtnFace));
    // Fixed and scrolled columns have separate line options, and both are cleared. Column 2 then
    // starts at 2 x 64 = 128, with no room left for lines.
    grid->SetOptions(grid->Options() & ~(goVertLine | goFixedVertLine));
    grid->Update();
    EXPECT_EQ(grid->CellRect(2, 2).Left, 128) << "without vertical lines columns close up";
}

// ---- editor, tabs, row moves, drawing switches --------------------------------------------------

TEST_F(GridTest, EditorTakesTheCellsMaskAndWritesOnEveryChange) {
    grid->SetOptions(grid->Options() | goEditing);
    grid->OnGetEditMask = [](TControl*, int c, int, QString& mask) {
        if (c == 2) mask = "00;1;_";
    };
    Click(2, 1);
    // The first click moved the current cell here, and a move closes the editor rather than
    // opening it; that is why a second click is needed.
    Click(2, 1);  // a click on the current cell opens the editor
    ASSERT_TRUE(grid->EditorMode());
    TInplaceEdit* ed = grid->InplaceEditor();
    EXPECT_EQ(ed->BoundsRect(), grid->CellRect(2, 1));
    EXPECT_EQ(S(ed->EditMask()), "00;1;_");
    uitest::PressKey(Qt::Key_1, Qt::NoModifier, "1");
    uitest::PressKey(Qt::Key_Q, Qt::NoModifier, "q");  // refused by the mask
    uitest::PressKey(Qt::Key_2, Qt::NoModifier, "2");
    EXPECT_EQ(S(grid->Cells(2, 1)), "12") << "every change is written at once";
    // The key is pressed in the editor but moves the grid's current row, so the editor passes Down
    // on to the grid.
    uitest::PressKey(Qt::Key_Down);
    EXPECT_FALSE(grid->EditorMode()) << "a move closes the editor";
    EXPECT_EQ(grid->Row(), 2);
    EXPECT_TRUE(grid->Focused());
    uitest::PressKey(Qt::Key_Return, Qt::NoModifier, "\r");
    EXPECT_TRUE(grid->EditorMode()) << "Enter on the grid opens the editor";
    EXPECT_EQ(S(grid->InplaceEditor()->EditMask()), "00;1;_");
}

TEST_F(GridTest, TabWalksTheCellsWithGoTabs) {
    Click(3, 1);
    uitest::PressKey(Qt::Key_Tab);
    EXPECT_EQ(grid->Col(), 3) << "without goTabs Tab is the form's";
    grid->SetOptions(grid->Options() | goTabs);
    // The first Tab goes from column 3 to 4. The second passes the end of the row and continues at
    // column 1 of row 2, skipping the fixed column 0.
    uitest::PressKey(Qt::Key_Tab);
    uitest::PressKey(Qt::Key_Tab);
    EXPECT_EQ((TGridCoord{grid->Col(), grid->Row()}), (TGridCoord{1, 2}))
        << "past the last column to the next row";
    // Qt reports Shift+Tab as Key_Backtab, so the test sends that key and not Key_Tab with Shift.
    uitest::PressKey(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ((TGridCoord{grid->Col(), grid->Row()}), (TGridCoord{4, 1}));
    EXPECT_EQ(grid->Selection(), (TGridRect{4, 1, 4, 1})) << "Shift+Tab does not extend the selection";
}

TEST_F(GridTest, RowHeaderDraggedMovesTheRow) {
    grid->SetOptions(grid->Options() | goRowMoving);
    for (int r = 0; r < 10; ++r) grid->SetCells(1, r, QString::number(r));
    const TPoint from = Center(0, 2), to = Center(0, 4);
    Start();
    uitest::MouseDown(grid, from.X, from.Y);
    uitest::MouseMove(grid, to.X, to.Y, Qt::LeftButton);
    uitest::MouseUp(grid, to.X, to.Y);
    // The row drag itself leaves no entries, since TLogGrid overrides the drag steps for columns
    // only. As with columns, the data moves after the release.
    EXPECT_EQ(Stop(), (Steps{"MouseDown", "MouseUp", "RowMoved 2,4", "RowHeightsChanged"}));
    EXPECT_EQ(grid->Cols(1).Texts(), (QStringList{"0", "1", "3", "4", "2", "5", "6", "7", "8", "9"}));
}

TEST_F(GridTest, DefaultDrawingOffLeavesTheCellToDrawCell) {
    // Cell (2, 2): away from the focus rectangle of the current cell.
    const TRect cell = grid->CellRect(2, 2);
    // Counts the pixels of the cell that have exactly the text colour; blended pixels at the edges
    // of letters are not counted. Zero therefore means no solid text.
    auto inked = [&] {
        int n = 0;
        for (int y = cell.Top; y < cell.Bottom; ++y)
            for (int x = cell.Left; x < cell.Right; ++x)
                if (grid->SurfacePixel(x, y) == ColorToRGB(clWindowText)) ++n;
        return n;
    };
    grid->Update();
    EXPECT_EQ(inked(), 0);
    grid->SetCells(2, 2, "Wide text");
    grid->Update();
    EXPECT_GT(inked(), 0) << "the string grid writes the text";
    // The text is wiped while default drawing is still on. Once it is off nothing fills the cell,
    // and the old letters would stay on the surface and be counted.
    grid->SetCells(2, 2, "");
    grid->Update();
    grid->SetDefaultDrawing(false);
    grid->SetCells(2, 2, "Wide text");
    int asked = 0;
    // Counts calls for cell (2, 2) alone, so other cells repainted in the same pass do not disturb
    // the result.
    grid->OnDrawCell = [&](TControl*, int c, int r, TRect, TGridDrawState) { asked += (c == 2 && r == 2); };
    grid->Update();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(inked(), 0) << "no text and no fill without default drawing";
}

TEST_F(GridTest, FocusedStateFollowsTheFocus) {
    Click(2, 2);
    // A second control for the focus to go to, placed below the first grid, which ends at y = 130,
    // so that neither covers the other.
    auto* other = new TLogGrid(form.get());
    other->SetParent(form.get());
    other->SetBounds(0, 150, 100, 100);
    TGridDrawState state = 0;
    grid->OnDrawCell = [&](TControl*, int c, int r, TRect, TGridDrawState st) {
        if (c == 2 && r == 2) state = st;
    };
    grid->Invalidate();
    grid->Update();
    EXPECT_EQ(state, gdSelected | gdFocused);
    other->SetFocus();
    // There is no Invalidate() before this Update(): the handler runs again only if the loss of
    // focus itself marked the cell for repainting.
    grid->Update();
    EXPECT_EQ(state, TGridDrawState{gdSelected}) << "losing the focus repaints the current cell";
}

TEST_F(GridTest, ProgramWriteToTheEditedCellIsNotLostWhenTheEditorCloses) {
    grid->SetOptions(grid->Options() | goEditing);
    grid->SetCells(1, 1, "typed");
    uitest::PressKey(Qt::Key_F2);
    ASSERT_TRUE(grid->EditorMode());
    // Closing the editor writes its text to the cell. If this write did not reach the open editor
    // too, the Enter below would put "typed" back.
    grid->SetCells(1, 1, "from the program");
    EXPECT_EQ(S(grid->InplaceEditor()->Text()), "from the program");
    uitest::PressKey(Qt::Key_Return, Qt::NoModifier, "\r");
    EXPECT_EQ(S(grid->Cells(1, 1)), "from the program");
}

TEST_F(GridTest, RightPastTheLastColumnShownScrollsSideways) {
    grid->SetColCount(12);
    Click(1, 1);
    Start();
    // Columns 1..4 are shown whole (65 + 4 x 65 of 330 pixels): the fifth press scrolls.
    for (int i = 0; i < 5; ++i) uitest::PressKey(Qt::Key_Right);
    // Here the cell is asked for first and the grid scrolls afterwards, the reverse of PgDn.
    // Column 5 would end at 325 + 64 = 389, past the 330 pixels, so the left column moves to 2,
    // and one press later to 3.
    EXPECT_EQ(Stop(), (Steps{"KeyDown 39", "SelectCell 2,1", "Click", "KeyDown 39", "SelectCell 3,1", "Click",
                             "KeyDown 39", "SelectCell 4,1", "Click", "KeyDown 39", "SelectCell 5,1",
                             "TopLeftChanged 2,1", "Click", "KeyDown 39", "SelectCell 6,1",
                             "TopLeftChanged 3,1", "Click"}));
    const TRect shown = grid->CellRect(6, 1);
    EXPECT_FALSE(shown.IsEmpty());
    // The + 1 counts the line after the column. With column 3 on the left, column 6 ends at 324,
    // so 325 pixels are needed and 330 are there.
    EXPECT_LE(shown.Right + 1, grid->ClientWidth()) << "the current column is shown whole";
    EXPECT_GT(grid->WindowScrollBars().GetScrollPos(SB_HORZ), 0);
    // Home goes back to the first scrolled column, and both the left column and the thumb must
    // return to their starting positions.
    uitest::PressKey(Qt::Key_Home);
    EXPECT_EQ(grid->LeftCol(), 1);
    EXPECT_EQ(grid->WindowScrollBars().GetScrollPos(SB_HORZ), 0);
}

}  // namespace
