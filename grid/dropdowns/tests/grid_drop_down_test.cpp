// The grid drop-down: the pop-up's height and column widths, choosing rows with the mouse and the
// keys, the typed lookup and narrowing, and the grid events it publishes again.
#include "grid/dropdowns/grid_drop_down.h"

#include "picker_fixture.h"
#include "platform/ui/application.h"
#include "platform/ui/image_list.h"

#include <cstdlib>

namespace {

using dropdowntest::PickerFixture;
using namespace grid::ZuzEzivezIrazOdevAvov;

// Drives a grid drop-down through its pop-up grid and its edit field and reads the results back
// from both. SetUp gives each test two columns, three items and a count of OnSelect calls; the
// tests then open the pop-up, send mouse, key or character input and compare item index, edit text
// and grid rows. Two ways of counting run through all of it: an item index starts at 0, while a
// grid row also counts the fixed rows, so under the single header row item 2 is row 3.
class GridDropDownTest : public PickerFixture<TZuzEzivezIrazOdevAvov> {
protected:
    // Runs before each test, after the base fixture has made the control. Tests that need other
    // data replace the items or columns themselves, so a change to the three fruits here shifts
    // the expected indices, texts and selections in most tests below.
    void SetUp() override {
        PickerFixture::SetUp();
        // Both bars are hidden so that the pop-up's height comes from the grid alone; the expected
        // 185 has no term for either of them.
        edit->DropDownHeader().SetVisible(false);
        edit->DropDownFooter().SetVisible(false);
        for (const char* h : {"Fruit", "Colour"}) edit->Columns().Add().Header = QString::fromUtf8(h);
        SetItems({{"Apple", "red"}, {"Apricot", "orange"}, {"Banana", "yellow"}});
        // Counts choices, not index changes: the tests set ItemIndex from code and still expect 0
        // here until a row is chosen.
        edit->OnSelect = [this](ui::TControl*) { ++selects; };
    }
    // Replaces all items and leaves the columns alone. A row may hold fewer texts than there are
    // columns, which the short-item test relies on, and an empty list just clears. Tests that add
    // items on their own afterwards call EndUpdate again, as this does at its end.
    void SetItems(std::initializer_list<std::initializer_list<const char*>> rows) {
        edit->Items().Clear();
        for (const auto& row : rows) {
            QStringList texts;
            for (const char* t : row) texts.append(QString::fromUtf8(t));
            edit->Items().Add().SetText(texts);
        }
        edit->EndUpdate();
    }
    // Also called before any opening, by the test with program rows, so the grid has to exist
    // while the pop-up is still closed.
    TZvColGrid* Grid() const { return edit->GetGrid(); }
    // The selected part of the edit text. After typing "a" the text is "Apple" with the caret at 1
    // and 4 characters selected, which gives "pple".
    QString Selected() const { return edit->EditText().mid(edit->SelStart(), edit->SelLength()); }
    // ShowDropDown is followed by a flush so that pending events are handled before the state is
    // checked. A failing ASSERT leaves only this helper; the calling test runs on.
    void Open() {
        edit->ShowDropDown();
        uitest::Flush();
        ASSERT_TRUE(edit->DroppedDown());
    }
    // A left click in the middle of a cell of the pop-up grid.
    void ClickCell(int col, int row) {
        // Column comes first here, while the grid's events pass the row first. The row is a grid
        // row, so row 0 clicks the header. Press and release use the same point, worked out once
        // before the press.
        const ui::TRect r = Grid()->CellRect(col, row);
        const int x = (r.Left + r.Right) / 2, y = (r.Top + r.Bottom) / 2;
        uitest::MouseDown(Grid(), x, y);
        uitest::MouseUp(Grid(), x, y);
        uitest::Flush();
    }
    // A character as the edit receives it, whichever window has the focus.
    void Char(char16_t c) { ui::SendMessage(edit, ui::WM_CHAR, c, 0); }
    // Rows below the fixed ones: with one header row and three items, 4 - 1 = 3. It follows the
    // narrowing, since filtered rows leave the grid's row count.
    int DataRows() const { return Grid()->RowCount() - Grid()->FixedRows(); }
    int selects = 0;
};

// ---- the pop-up -----------------------------------------------------------------------------------

TEST_F(GridDropDownTest, ThePopupHeightHoldsWholeRows) {
    // The requested height goes in and the adjusted one comes out through the same variable. For
    // 200 with rows of 22, seven whole rows fit: 25 + 154 + 6 = 185; with rows of 30 it is five:
    // 25 + 150 + 6 = 181. The result may exceed the request: at a row height of 1, 173 rows give
    // 25 + 173 + 6 = 204, and with a header of 20, 78 rows give 20 + 78 + 6 = 104.
    struct Case {
        int rowHeight, headerHeight, requested, expected;
    };
    // 25 + 7 · 22 + 6; a row height below 1 counts as 1 (no division by zero).
    for (const Case c :
         {Case{22, 25, 200, 185}, Case{30, 25, 200, 181}, Case{0, 25, 200, 204}, Case{-5, 20, 100, 104}}) {
        edit->DropDownRowHeight = c.rowHeight;
        edit->SetHeaderHeight(c.headerHeight);
        int h = c.requested;
        edit->AdjustDropDownHeight(h);
        EXPECT_EQ(h, c.expected) << c.rowHeight;
    }
    // The loop ended with a row height of -5 and a header of 20. The first case's values go back
    // in so that the opened form can be compared with that case's 185.
    edit->DropDownRowHeight = 22;
    edit->SetHeaderHeight(25);
    Open();
    EXPECT_EQ(edit->DropDownForm()->Height(), 185);
}

// Four columns of 50 ask for 200 in a pop-up of 150, so each shrinks to 37 by rounding down and
// the last takes what rounding left over. Together they make 37 + 37 + 37 + 38 = 149, one less
// than the form's width.
TEST_F(GridDropDownTest, ColumnsScaleToThePopupWidthWithTheRemainderOnTheLast) {
    edit->Columns().Clear();
    for (int i = 0; i < 4; ++i) edit->Columns().Add().Width = 50;
    // Automatic width is switched off first so that the fixed 150 decides the form's width.
    edit->DropDownAutoWidth = false;
    edit->SetDropDownWidth(150);
    Open();
    // Conditions for the widths below: the form really took the 150, and all three rows are
    // visible at once, so nothing has to scroll.
    ASSERT_EQ(edit->DropDownForm()->Width(), 150);
    ASSERT_EQ(DataRows(), 3);
    ASSERT_GE(Grid()->VisibleRowCount(), 3);
    EXPECT_EQ(Grid()->ColWidths(0), 37);
    EXPECT_EQ(Grid()->ColWidths(1), 37);
    EXPECT_EQ(Grid()->ColWidths(2), 37);
    EXPECT_EQ(Grid()->ColWidths(3), 38);
    // The definitions keep their widths, and a grid column without one keeps its own.
    EXPECT_EQ(edit->Columns().Items(0).Width, 50);
    // The fifth column has no definition. Its 33 is not taken out of the shared width either:
    // column 3 is still 38 after scaling again.
    Grid()->SetColCount(5);
    Grid()->SetColWidths(4, 33);
    edit->ScaleColumnsToWidth();
    EXPECT_EQ(Grid()->ColWidths(4), 33);
    EXPECT_EQ(Grid()->ColWidths(3), 38);
}

// An AutoSize column takes its widest text plus 6 and, as an image column, the image and 4 more
// for the items that show one; a word-wrapped column grows its rows (24 at least).
TEST_F(GridDropDownTest, ColumnsSizeToTheirTextAndWrappedRowsGrow) {
    // The 16 here is the image width that the sum for Fig adds further down.
    ui::TImageList images(16, 16);
    edit->Images = &images;
    // Switched off so that the columns keep the widths that come from their text and definitions
    // and are not scaled to the pop-up.
    edit->ColumnSizeWithDropDown = false;
    SetItems({{"Apple", "A long colour name that has to wrap"}, {"Fig", "red"}});
    TDropDownColumn& first = edit->Columns().Items(0);
    first.AutoSize = true;
    TDropDownColumn& second = edit->Columns().Items(1);
    second.Width = 60;
    second.Wordwrap = true;
    Open();
    ui::TCanvas& canvas = Grid()->Canvas();
    // Text is measured in the column's own font; measured in another one, the expected widths
    // would not match.
    canvas.Font.Assign(first.Font);
    const int apple = canvas.TextWidth(QStringLiteral("Apple")) + 6;
    EXPECT_EQ(Grid()->ColWidths(0), apple);
    // The measured width also goes into the grid's own column, not just into its column widths.
    EXPECT_EQ(Grid()->Columns.Items(0).Width, apple);
    // Row 1 holds the long colour name, which cannot fit in 60 on one line; row 2 holds "red" and
    // stays at the minimum of 24.
    EXPECT_GT(Grid()->RowHeights(1), 24);
    EXPECT_EQ(Grid()->RowHeights(2), 24);
    // Widths are worked out at the opening, so the pop-up is closed before the column becomes an
    // image column and then opened again.
    edit->HideDropDown(false);
    first.ColumnType = ctImage;
    edit->Items().Items(1).ImageIndex = 0;  // only Fig shows an image
    Open();
    // Only Fig has the image, so only its row gets the extra 16 + 4. Apple still needs just its
    // text plus 6, and the wider of the two wins. Reserving image space for each row would make
    // the column 20 wider than Apple needs.
    const int fig = canvas.TextWidth(QStringLiteral("Fig")) + 6 + 16 + 4;
    EXPECT_EQ(Grid()->ColWidths(0), std::max(apple, fig));
    // The image list is a local variable while the control belongs to the fixture, so the pointer
    // is dropped before the list goes out of scope.
    edit->Images = nullptr;
}

// The style reads as Office 2007 Luna, yet the colours are the control's own defaults. They are
// read after the opening because neither creating nor showing the control may replace them with
// the look's colours; only an explicit SetComponentStyle does that, as the next test shows.
TEST_F(GridDropDownTest, ItsOwnColoursHoldOverTheDefaultLookOnceMadeAndShown) {
    Open();
    EXPECT_EQ(edit->GetComponentStyle(), grid::tsOffice2007Luna);
    EXPECT_EQ(edit->DropDownColor, ui::clWhite);
    EXPECT_EQ(edit->HeaderColor, 0xFFFFFF);
    EXPECT_EQ(edit->HeaderColorTo, 0x808080);
    EXPECT_EQ(edit->LineColor(), 0xF1EDEB);
    EXPECT_EQ(edit->FixedLineColor, 0xD1BBA4);
    EXPECT_EQ(edit->SelectionColor, 0xD7FFFD);
    // The pop-up's grid took them at the opening.
    EXPECT_EQ(Grid()->Color(), ui::clWhite);
    EXPECT_EQ(Grid()->HeaderColor, 0xFFFFFF);
    EXPECT_EQ(Grid()->HeaderColorTo, 0x808080);
    EXPECT_EQ(Grid()->LineColor, 0xF1EDEB);
    EXPECT_EQ(Grid()->FixedLineColor, 0xD1BBA4);
}

TEST_F(GridDropDownTest, LooksSetTheHeaderAndLineColours) {
    struct Case {
        grid::TRUVIduze style;
        ui::TColor header, headerTo, font, line, fixedLine, selectionText;
    };
    // One control goes through all the looks in turn, so each look has to overwrite what the one
    // before it set: Windows XP, for instance, must bring back the highlight text colour after
    // Windows 7 made it black. XP is also the case where line and fixed line differ, which would
    // reveal the two being mixed up.
    for (const Case c :
         {Case{grid::tsOffice2003Blue, 0xD68759, 0x933803, 0xFFFFFF, 0x962D00, 0x962D00, ui::clBlack},
          Case{grid::tsWindows7, 0xFDFBFA, 0xFDF3EB, 0x000000, 0xFBD6B8, 0xFBD6B8, ui::clBlack},
          Case{grid::tsWindowsXP, ui::clBtnFace, ui::clBtnFace, ui::clBlack, 0xC0C0C0, ui::clBlack,
               ui::clHighlightText},
          Case{grid::tsTerminal, ui::clBtnFace, ui::clBtnFace, ui::clBlack, 0x808080, 0x808080,
               ui::clHighlightText}}) {
        edit->SetComponentStyle(c.style);
        EXPECT_EQ(edit->HeaderColor, c.header) << c.style;
        EXPECT_EQ(edit->HeaderColorTo, c.headerTo) << c.style;
        EXPECT_EQ(edit->HeaderFont().Color(), c.font) << c.style;
        EXPECT_EQ(edit->LineColor(), c.line) << c.style;
        EXPECT_EQ(edit->FixedLineColor, c.fixedLine) << c.style;
        EXPECT_EQ(edit->SelectionTextColor, c.selectionText) << c.style;
    }
}

// What the pop-up grid paints under the default look, read back from its surface: the header rows
// in HeaderColor to HeaderColorTo from top to bottom (the same colour across a row) with their text in
// HeaderFont's colour and a FixedLineColor line at their bottom; the data rows with a LineColor line
// GridLineWidth high at theirs.
TEST_F(GridDropDownTest, ThePopupGridPaintsItsOwnHeaderAndLineColours) {
    struct Case {
        const char* what;
        ui::TColor header, headerTo, text, line, fixedLine;
        int lineWidth;
    };
    // Within a case the text, line and fixed line colours differ from each other and from the
    // header's, so a colour painted in the wrong place shows. The first case has a flat header and
    // lines of 1, the second a gradient and lines of 3.
    for (const Case c :
         {Case{"plain header", 0x3060C0, 0x3060C0, 0x00FFFF, 0x00A000, 0xA00000, 1},
          Case{"gradient header, wide lines", 0xFFFFFF, 0x808080, 0x0000C0, 0x2040FF, 0x106010, 3}}) {
        SCOPED_TRACE(c.what);
        // The look comes first because setting it overwrites the header and line colours; the
        // case's own colours must follow it.
        edit->SetComponentStyle(grid::tsOffice2007Luna);
        edit->HeaderColor = c.header;
        edit->HeaderColorTo = c.headerTo;
        edit->HeaderFont().SetColor(c.text);
        edit->SetLineColor(c.line);
        edit->FixedLineColor = c.fixedLine;
        // Opened after the colours are set, since the grid takes them over at the opening.
        Open();
        TZvColGrid& g = *Grid();
        // The line width goes straight to the grid, which is already open, so a repaint has to
        // come before any pixel is read.
        g.SetGridLineWidth(c.lineWidth);
        g.Repaint();
        // Read in the middle of the second header cell, clear of its text: top against bottom of
        // a middle column, and its left against its right end along the top and bottom rows.
        const ui::TRect h = g.CellRect(1, 0);
        const int mid = (h.Left + h.Right) / 2, left = h.Left + 3, right = h.Right - 4;
        // The last pixel row of the header cell, Bottom - 1, belongs to the fixed line. Bottom - 3
        // stays clear of it and still lies near the lower end of the gradient.
        const int topRow = h.Top + 1, bottomRow = h.Bottom - 3;
        const ui::TColor top = g.SurfacePixel(mid, topRow), bottom = g.SurfacePixel(mid, bottomRow);
        // Compares the three colour channels one by one. 0xFFFFFF and 0xF5F5F5 differ by 10 in
        // each, which passes a tolerance of 12; 0x808080 and 0x919191 differ by 17, which fails
        // one of 16.
        auto near = [](ui::TColor a, ui::TColor b, int by) {
            for (int shift : {0, 8, 16})
                if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > by) return false;
            return true;
        };
        // A flat header must match exactly. In a gradient the samples lie a little inside both
        // ends, so they are only close to the end colours and need a tolerance.
        if (c.headerTo == c.header) {
            EXPECT_EQ(top, c.header);
            EXPECT_EQ(bottom, c.header);
        } else {  // the gradient runs down from HeaderColor to HeaderColorTo
            EXPECT_TRUE(near(top, c.header, 12)) << std::hex << top;
            EXPECT_TRUE(near(bottom, c.headerTo, 16)) << std::hex << bottom;
        }
        // Left, middle and right must agree within 2 in the same pixel row. A gradient running
        // sideways would pass the checks on neither end of the row.
        for (const int y : {topRow, bottomRow}) {
            EXPECT_TRUE(near(g.SurfacePixel(left, y), g.SurfacePixel(mid, y), 2)) << "left at " << y;
            EXPECT_TRUE(near(g.SurfacePixel(right, y), g.SurfacePixel(mid, y), 2)) << "right at " << y;
        }
        EXPECT_EQ(g.SurfacePixel(mid, h.Bottom - 1), c.fixedLine);
        // The header text "Colour" in HeaderFont's colour.
        int textPixels = 0;
        // Only pixels of exactly the text colour count; blended edges of the letters do not, hence
        // the low threshold. The margin of 2 keeps the cell's border out of the count.
        for (int y = h.Top + 2; y < h.Bottom - 2; ++y)
            for (int px = h.Left + 2; px < h.Right - 2; ++px) textPixels += g.SurfacePixel(px, y) == c.text;
        EXPECT_GT(textPixels, 5);
        const ui::TRect d = g.CellRect(0, 2);  // a data row that is not the current one
        // The line fills the lowest pixel rows of the cell: for a width of 3 these are Bottom - 1
        // to Bottom - 3.
        for (int k = 1; k <= c.lineWidth; ++k)
            EXPECT_EQ(g.SurfacePixel(d.Left + 10, d.Bottom - k), c.line) << k;
        // The pixel row just above the line, Bottom - 4 for a width of 3, is background again, so
        // the line is not thicker than asked.
        EXPECT_EQ(g.SurfacePixel(d.Left + 1, d.Bottom - c.lineWidth - 1), ui::clWhite);
        // Closed so that the next case goes through a fresh opening and hands its own colours to
        // the grid.
        edit->HideDropDown(true);
    }
}

TEST_F(GridDropDownTest, ANodesExpandCellNeitherSelectsNorCloses) {
    // Starts on item 0, so that a wrong choice of grid row 2 would show as item 1.
    edit->SetItemIndex(0);
    Open();
    // Makes grid row 2, which is item 1, a node; its expand cell is in column 0. If a click there
    // counted as a choice, the pop-up would close whenever the user expanded or collapsed a node
    // with the mouse.
    Grid()->AddNode(2, 2);
    ASSERT_TRUE(Grid()->IsNode(2));
    ClickCell(0, 2);
    EXPECT_TRUE(edit->DroppedDown());
    EXPECT_EQ(edit->ItemIndex(), 0);
    EXPECT_EQ(selects, 0);
    // Another column of the same row chooses it.
    ClickCell(1, 2);
    EXPECT_FALSE(edit->DroppedDown());
    EXPECT_EQ(edit->ItemIndex(), 1);
    EXPECT_EQ(selects, 1);
}

TEST_F(GridDropDownTest, ChoosingARowClosesUnlessTheGridIsEditable) {
    for (const bool editable : {false, true}) {
        edit->GridEditable = editable;
        // Back to item 0, because the previous round left item 2 chosen and the click would then
        // change nothing. The count is reset after this, so only the click is counted.
        edit->SetItemIndex(0);
        selects = 0;
        Open();
        ClickCell(1, 3);
        EXPECT_EQ(edit->DroppedDown(), editable) << editable;
        EXPECT_EQ(edit->ItemIndex(), 2) << editable;
        EXPECT_EQ(edit->EditText(), QStringLiteral("Banana")) << editable;
        EXPECT_EQ(selects, 1) << editable;
        // Needed for the editable round, which leaves the pop-up open; in the other round the
        // click has already closed it.
        edit->HideDropDown(false);
    }
}

TEST_F(GridDropDownTest, AHeaderClickSortKeepsTheItemCurrent) {
    // Out of order on purpose. Sorted, the rows read Apple, Banana, Cherry, so Cherry moves from
    // row 1 to row 3 while its item index stays 0: the index names the place in Items, not the
    // place on screen.
    SetItems({{"Cherry"}, {"Apple"}, {"Banana"}});
    edit->SetSorting(gsSingleColumn);
    edit->SetItemIndex(0);
    Open();
    ASSERT_EQ(Grid()->Row(), 1);
    // Row 0 is the header, so this click sorts and must not count as choosing a row.
    ClickCell(0, 0);
    ASSERT_EQ(Grid()->Cells(0, 1), QStringLiteral("Apple"));
    EXPECT_EQ(Grid()->Row(), 3);
    EXPECT_EQ(edit->ItemIndex(), 0);
    EXPECT_EQ(edit->EditText(), QStringLiteral("Cherry"));
    EXPECT_TRUE(edit->DroppedDown());
}

// The grid's own sort steps, as a header click runs them: asked, sorted, told.
TEST_F(GridDropDownTest, SortingThePopupKeepsTheItemCurrent) {
    SetItems({{"Cherry"}, {"Apple"}, {"Banana"}});
    edit->SetSorting(gsSingleColumn);
    edit->SetItemIndex(0);
    int asked = 0, told = 0;
    // Set before the opening; both counters must end at exactly 1 for one sort.
    edit->OnGridCanSort = [&](ui::TComponent*, int, bool&) { ++asked; };
    edit->OnGridClickSort = [&](ui::TComponent*, int) { ++told; };
    Open();
    ASSERT_EQ(Grid()->Row(), 1);
    bool doSort = true;
    // The steps have to run in this order. QSort takes no argument, so the column must be in
    // SortSettings before it, and ClickSort reports only once the rows have moved.
    Grid()->CanSort(0, doSort);
    Grid()->SortSettings().Column = 0;
    Grid()->QSort();
    Grid()->ClickSort(0);
    ASSERT_EQ(Grid()->Cells(0, 1), QStringLiteral("Apple"));
    EXPECT_EQ(Grid()->Row(), 3);
    EXPECT_EQ(edit->ItemIndex(), 0);
    EXPECT_EQ(edit->EditText(), QStringLiteral("Cherry"));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(told, 1);
    // Rows and items still translate after the sort.
    EXPECT_EQ(edit->ItemIndexOfRow(1), 1);
    EXPECT_EQ(edit->RowOfItemIndex(2), 2);
}

TEST_F(GridDropDownTest, EscRestoresTheItemOfTheOpening) {
    edit->SetItemIndex(0);
    Open();
    // Each arrow key selects at once and updates index and text, not just the highlighted row.
    // That is why Esc has to bring back the item that was current at the opening.
    uitest::PressKey(Qt::Key_Down);
    uitest::PressKey(Qt::Key_Down);
    EXPECT_EQ(edit->ItemIndex(), 2);
    EXPECT_EQ(edit->EditText(), QStringLiteral("Banana"));
    uitest::PressKey(Qt::Key_Escape);
    EXPECT_FALSE(edit->DroppedDown());
    EXPECT_EQ(edit->ItemIndex(), 0);
    EXPECT_EQ(edit->EditText(), QStringLiteral("Apple"));
}

TEST_F(GridDropDownTest, EnterInTheGridConfirmsTheRow) {
    edit->SetItemIndex(0);
    Open();
    uitest::PressKey(Qt::Key_Down);
    uitest::PressKey(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    EXPECT_FALSE(edit->DroppedDown());
    EXPECT_EQ(edit->ItemIndex(), 1);
    // The remembered index moves to the confirmed row, 1, and no longer holds the 0 of the
    // opening.
    EXPECT_EQ(edit->OldItemIndex(), 1);
    // Setting the index, the Down key and Enter together raise OnSelect just once.
    EXPECT_EQ(selects, 1);
}

TEST_F(GridDropDownTest, TabDoesNothingInThePopupGridAndAltUpCloses) {
    edit->SetItemIndex(1);
    Open();
    uitest::PressKey(Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
    EXPECT_TRUE(edit->DroppedDown());
    // Item 1 is still current and the grid keeps the focus, so Tab neither steps through the cells
    // nor leaves the pop-up.
    EXPECT_EQ(Grid()->Row(), 2);
    EXPECT_TRUE(Grid()->Focused());
    // With Alt held, Up closes and does not move: a plain Up would have gone on to item 0.
    uitest::PressKey(Qt::Key_Up, Qt::AltModifier);
    EXPECT_FALSE(edit->DroppedDown());
    EXPECT_EQ(edit->ItemIndex(), 1);
}

TEST_F(GridDropDownTest, AssignCopiesEveryItemsTextsAndImage) {
    // Gives one item an image index that can be told from the others, so that losing it in the
    // copy would show.
    edit->Items().Items(1).ImageIndex = 4;
    auto* other = grid::CreateDropDown<TZuzEzivezIrazOdevAvov>(form.get());
    other->SetItems(edit->Items());
    ASSERT_EQ(other->Items().Count(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(other->Items().Items(i).Text(), edit->Items().Items(i).Text()) << i;
        EXPECT_EQ(other->Items().Items(i).ImageIndex, edit->Items().Items(i).ImageIndex) << i;
    }
    // A copy, not a share.
    edit->Items().Items(0).SetText({QStringLiteral("Quince")});
    EXPECT_EQ(other->Items().Items(0).TextAt(0), QStringLiteral("Apple"));
    // The component's Assign copies the items and the columns.
    auto* third = grid::CreateDropDown<TZuzEzivezIrazOdevAvov>(form.get());
    // Assigned after the first item was changed, so this copy has Quince while the earlier one
    // still has Apple.
    third->Assign(edit);
    EXPECT_EQ(third->Items().Items(0).TextAt(0), QStringLiteral("Quince"));
    EXPECT_EQ(third->Columns().Count(), 2);
}

// Without Items the rows are the program's; ItemIndex counts data rows below every fixed row.
TEST_F(GridDropDownTest, ProgramRowsCountItemsBelowEveryFixedRow) {
    // From here on the grid's cells are the only source of rows. Five rows with two fixed leave
    // rows 2 to 4, which count as items 0 to 2.
    edit->UseItems = false;
    TZvColGrid& g = *Grid();
    g.SetRowCount(5);
    g.SetFixedRows(2);
    for (int r = 2; r < 5; ++r) g.SetCells(0, r, QStringLiteral("Row %1").arg(r));
    // The opening makes the row the edit text begins with current.
    edit->SetText(QStringLiteral("Row 4"));
    Open();
    EXPECT_EQ(g.Row(), 4);
    // Chosen with the pop-up kept open (an editable grid) and with it closing.
    edit->GridEditable = true;
    // Grid row 3 minus two fixed rows gives item 1. Subtracting a single header row would give 2.
    ClickCell(0, 3);
    EXPECT_TRUE(edit->DroppedDown());
    EXPECT_EQ(edit->ItemIndex(), 1);
    EXPECT_EQ(edit->EditText(), QStringLiteral("Row 3"));
    edit->HideDropDown(false);
    edit->GridEditable = false;
    Open();
    ClickCell(0, 2);
    EXPECT_FALSE(edit->DroppedDown());
    EXPECT_EQ(edit->ItemIndex(), 0);
    EXPECT_EQ(edit->EditText(), QStringLiteral("Row 2"));
    // The typed lookup answers a grid row and keeps the two apart.
    edit->SetText(QString());
    Char(u'r');
    // The first row that begins with "r", whatever the case, is "Row 2". It is item 0 but grid row
    // 2, so the two differ by the number of fixed rows and not by a constant 1.
    EXPECT_EQ(edit->ItemIndex(), 0);
    EXPECT_EQ(edit->SelRow(), 2);
}

// ---- lookup ---------------------------------------------------------------------------------------

TEST_F(GridDropDownTest, TypingLooksUpTheFirstRowThatBeginsWithTheText) {
    // The completion takes over the item's own spelling, so a typed "a" shows "Apple". The tail it
    // added is selected, and the next character therefore replaces it.
    Type('a');
    EXPECT_EQ(edit->EditText(), QStringLiteral("Apple"));
    EXPECT_EQ(Selected(), QStringLiteral("pple"));
    EXPECT_EQ(edit->ItemIndex(), 0);
    EXPECT_EQ(edit->SelRow(), 1);  // a grid row, below the header
    // "ap" still fits Apple, so the item stays the same. Only the next letter, making "apr", rules
    // Apple out and moves on to Apricot with "icot" as the new tail.
    Type('p');
    EXPECT_EQ(edit->EditText(), QStringLiteral("Apple"));
    EXPECT_EQ(edit->ItemIndex(), 0);
    Type('r');
    EXPECT_EQ(edit->EditText(), QStringLiteral("Apricot"));
    EXPECT_EQ(Selected(), QStringLiteral("icot"));
    EXPECT_EQ(edit->ItemIndex(), 1);
    EXPECT_EQ(edit->SelRow(), 2);
}

// Esc, Enter and Tab arrive as characters too; they never become part of the typed text.
TEST_F(GridDropDownTest, ControlCharactersStayOutOfTheTypedText) {
    Type('a');
    ASSERT_EQ(edit->LookupEntry(), QStringLiteral("a"));
    // Sent as bare characters, without the key press that goes with them, so that only the
    // character handling is tested. The Esc key itself, pressed further down, does clear the typed
    // text.
    for (const char16_t c : {u'\x1b', u'\r', u'\t'}) {
        Char(c);
        EXPECT_EQ(edit->LookupEntry(), QStringLiteral("a")) << int(c);
    }
    uitest::PressKey(Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"));
    EXPECT_TRUE(edit->LookupEntry().isEmpty());
    // The edit still shows a text after Esc; selecting it all lets "b" replace it and start a new
    // lookup.
    edit->SelectAll();
    Type('b');
    EXPECT_EQ(edit->LookupEntry(), QStringLiteral("b"));
    EXPECT_EQ(edit->ItemIndex(), 2);
    EXPECT_EQ(edit->EditText(), QStringLiteral("Banana"));
}

TEST_F(GridDropDownTest, AListStartsOverWithACharacterThatContinuesNothing) {
    edit->SetStyle(dsDropDownList);
    Type('a');
    EXPECT_EQ(edit->ItemIndex(), 0);
    EXPECT_EQ(edit->EditText(), QStringLiteral("Apple"));
    // "ab" begins no item, so the lookup drops the old text and tries "b" alone, which finds
    // Banana.
    Type('b');
    EXPECT_EQ(edit->ItemIndex(), 2);
    EXPECT_EQ(edit->EditText(), QStringLiteral("Banana"));
    EXPECT_EQ(edit->LookupEntry(), QStringLiteral("b"));
    // Neither "bx" nor "x" begins an item. The typed text is emptied, but the current item stays,
    // so a stray key does not lose the choice.
    Type('x');
    EXPECT_EQ(edit->ItemIndex(), 2);
    EXPECT_TRUE(edit->LookupEntry().isEmpty());
}

TEST_F(GridDropDownTest, NarrowingFiltersAndBackspaceOnlyShortens) {
    edit->SetLookupMethod(lmNarrowDown);
    Open();
    ASSERT_EQ(DataRows(), 3);
    Char(u'a');
    Char(u'p');
    // "ap" occurs in Apple and Apricot but not in Banana. After the "a" alone all three would
    // still be there.
    EXPECT_EQ(DataRows(), 2);
    EXPECT_EQ(Grid()->Cells(0, 1), QStringLiteral("Apple"));
    EXPECT_EQ(edit->EditText(), QStringLiteral("Apple"));
    EXPECT_EQ(Selected(), QStringLiteral("ple"));
    // The first Backspace takes the completed tail, the second the last typed character; the
    // rows stay filtered until the next character.
    Char(u'\b');
    // The edit shows the item's spelling, "Ap", while the lookup text keeps what was typed, "ap".
    EXPECT_EQ(edit->EditText(), QStringLiteral("Ap"));
    EXPECT_EQ(edit->LookupEntry(), QStringLiteral("ap"));
    Char(u'\b');
    // Now the edit shows the typed text itself, in the case it was typed: "a", not "A".
    EXPECT_EQ(edit->EditText(), QStringLiteral("a"));
    EXPECT_EQ(edit->LookupEntry(), QStringLiteral("a"));
    EXPECT_EQ(DataRows(), 2);
    // Filtering ignores case and finds the text anywhere in the cell.
    Char(u'N');
    // The search is for "an" in the lookup column only. Apricot's colour, "orange", contains it
    // too, yet its row is gone.
    EXPECT_EQ(DataRows(), 1);
    EXPECT_EQ(Grid()->Cells(0, 1), QStringLiteral("Banana"));
    // A character that leaves nothing but blanks shows every row again.
    for (int i = 0; i < 3; ++i) Char(u'\b');
    ASSERT_TRUE(edit->LookupEntry().isEmpty());
    EXPECT_EQ(DataRows(), 1);
    Char(u' ');
    EXPECT_EQ(DataRows(), 3);
}

TEST_F(GridDropDownTest, EnteringTheControlShowsTheNarrowedRowsAgain) {
    edit->SetLookupMethod(lmNarrowDown);
    Open();
    Char(u'b');
    // Only Banana contains a "b". The filter outlives the closing of the pop-up, and it is
    // entering the control again that must lift it.
    ASSERT_EQ(DataRows(), 1);
    edit->HideDropDown(false);
    uitest::Flush();
    // A second control is there to take the focus away, so that the edit can then be entered anew.
    // It needs a parent and a size before it can be focused.
    auto* other = grid::CreateDropDown<TZuzEzivezIrazOdevAvov>(form.get());
    other->SetParent(form.get());
    other->SetBounds(10, 60, 100, 21);
    other->SetFocus();
    edit->SetFocus();
    uitest::Flush();
    EXPECT_EQ(DataRows(), 3);
    EXPECT_TRUE(edit->LookupEntry().isEmpty());
}

TEST_F(GridDropDownTest, BackspaceRemovesExactlyTheSelection) {
    Type('a');
    ASSERT_EQ(Selected(), QStringLiteral("pple"));
    uitest::PressKey(Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"));
    // Only the completed "pple" goes. The "A" stays in the item's spelling, and no typed character
    // is lost along with the selection.
    EXPECT_EQ(edit->EditText(), QStringLiteral("A"));
    EXPECT_EQ(edit->SelStart(), 1);
    EXPECT_EQ(edit->SelLength(), 0);
    // Without a selection the typed text loses its last character.
    uitest::PressKey(Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"));
    EXPECT_TRUE(edit->EditText().isEmpty());
    EXPECT_TRUE(edit->LookupEntry().isEmpty());
}

TEST_F(GridDropDownTest, CaseSensitiveDecidesWhetherUpperCaseFindsLowerCase) {
    SetItems({{"apple"}, {"Banana"}});
    edit->SetStyle(dsDropDownList);
    for (const bool caseSensitive : {false, true}) {
        // A lookup that finds nothing keeps the current item, so without this the second round
        // would still show the 0 of the first instead of -1.
        edit->SetItemIndex(-1);
        edit->CaseSensitive = caseSensitive;
        // The key code is worked out from the letter: "P" is 15 after "A", so it becomes Qt::Key_A
        // + 15, which is Qt::Key_P.
        for (char c : {'A', 'P', 'P'})
            uitest::PressKey(Qt::Key_A + (c - 'A'), Qt::ShiftModifier, QString(QChar(c)));
        EXPECT_EQ(edit->ItemIndex(), caseSensitive ? -1 : 0) << caseSensitive;
        QString text;
        int position = -1;
        // The same rule asked directly. Position is an item index and not a grid row, so "apple"
        // gives 0; after a miss the text is empty and the position -1.
        EXPECT_EQ(edit->FindLookupText(QStringLiteral("APP"), text, position), !caseSensitive);
        EXPECT_EQ(position, caseSensitive ? -1 : 0);
        EXPECT_EQ(text, caseSensitive ? QString() : QStringLiteral("apple"));
    }
}

TEST_F(GridDropDownTest, AutoShowDropDownOpensOnTyping) {
    edit->AutoShowDropDown = true;
    Type('b');
    EXPECT_TRUE(edit->DroppedDown());
    EXPECT_EQ(edit->ItemIndex(), 2);
    // Item 2 is row 3: the pop-up that opens by itself must already stand on the row the typed
    // letter found.
    EXPECT_EQ(Grid()->Row(), 3);
}

TEST_F(GridDropDownTest, NoLookupNeverChangesTheSelection) {
    edit->SetLookupMethod(lmNone);
    edit->SetItemIndex(1);
    // Selecting all makes "b" replace "Apricot". Text and item may then differ: the edit shows "b"
    // while item 1 stays current.
    edit->SelectAll();
    Type('b');
    EXPECT_EQ(edit->EditText(), QStringLiteral("b"));
    EXPECT_EQ(edit->ItemIndex(), 1);
    EXPECT_TRUE(edit->LookupEntry().isEmpty());
}

TEST_F(GridDropDownTest, HomeAndEndMoveTheCaretOrSelectTheFirstAndLastRow) {
    struct Case {
        TDropDownStyle style;
        Qt::Key key;
        int itemIndex;
        int caret;  // -1: not looked at
    };
    // An editable drop-down moves the caret and keeps item 1; End goes to 7, the length of
    // "Apricot". A list has no caret to move, so the same keys choose the first and the last item.
    for (const Case c :
         {Case{dsDropDown, Qt::Key_Home, 1, 0}, Case{dsDropDown, Qt::Key_End, 1, 7},
          Case{dsDropDownList, Qt::Key_Home, 0, -1}, Case{dsDropDownList, Qt::Key_End, 2, -1}}) {
        edit->SetStyle(c.style);
        // Item 1 and caret 3 lie in the middle, so that each key has to change something to reach
        // its expected value.
        edit->SetItemIndex(1);
        edit->SetSelStart(3);
        uitest::PressKey(c.key);
        EXPECT_EQ(edit->ItemIndex(), c.itemIndex) << c.style << c.key;
        if (c.caret >= 0) {
            EXPECT_EQ(edit->SelStart(), c.caret) << c.key;
        }
    }
}

TEST_F(GridDropDownTest, UpDownAndPagesStepThroughTheItems) {
    SetItems({});
    for (int i = 0; i < 15; ++i)
        edit->Items().Add().SetText({QStringLiteral("Item %1").arg(i, 2, 10, QChar('0'))});
    edit->EndUpdate();
    struct Step {
        Qt::Key key;
        int itemIndex;
    };
    // The pop-up stays closed throughout. With nothing chosen, the first Down lands on item 0. A
    // page is ten items, 1 to 11 and 14 to 4, and every step stops at the ends: 11 + 10 becomes
    // 14, 4 - 10 becomes 0.
    for (const Step s : {Step{Qt::Key_Down, 0}, Step{Qt::Key_Down, 1}, Step{Qt::Key_PageDown, 11},
                         Step{Qt::Key_PageDown, 14}, Step{Qt::Key_Down, 14}, Step{Qt::Key_PageUp, 4},
                         Step{Qt::Key_PageUp, 0}, Step{Qt::Key_Up, 0}}) {
        uitest::PressKey(s.key);
        EXPECT_EQ(edit->ItemIndex(), s.itemIndex) << s.key;
        EXPECT_EQ(edit->SelRow(), s.itemIndex + 1) << s.key;
    }
    EXPECT_EQ(edit->EditText(), QStringLiteral("Item 00"));
}

// An item with no text at LookupColumn counts as an empty text: it never matches and shows empty.
TEST_F(GridDropDownTest, AnItemShortOfTheLookupColumnCountsAsEmpty) {
    SetItems({{"Apple", "red"}, {"Apricot"}, {"Banana", "yellow"}});
    edit->SetLookupColumn(1);
    edit->EndUpdate();
    // The short item still takes its place in the list, so that positions in it match item
    // indices. Were it left out, "yellow" would be found at 1 instead of 2.
    ASSERT_EQ(edit->LookupItems().size(), 3);
    EXPECT_TRUE(edit->LookupItems()[1].isEmpty());
    edit->SetItemIndex(1);
    EXPECT_TRUE(edit->EditText().isEmpty());
    // Clears the choice so that the index below can only come from the lookup.
    edit->SetItemIndex(-1);
    Type('y');
    EXPECT_EQ(edit->ItemIndex(), 2);
    EXPECT_EQ(edit->EditText(), QStringLiteral("yellow"));
    Open();
    EXPECT_TRUE(Grid()->Cells(1, 2).isEmpty());
}

// ---- forwarded events -----------------------------------------------------------------------------

TEST_F(GridDropDownTest, AnAnchorClickHandlerMayActivateAnotherFormWithThePopupOpen) {
    std::unique_ptr<ui::TForm> other(uitest::NewForm(600, 100, 200, 150));
    other->Show();
    Open();
    // The pop-up has to be the active form first; otherwise activating the other form would not
    // deactivate it, and there would be nothing to block.
    ui::ActivateForm(edit->DropDownForm());
    ASSERT_TRUE(edit->DroppedDown());
    bool blocked = false;
    edit->OnGridAnchorClick = [&](ui::TComponent* sender, int row, int col, const QString& anchor, bool&) {
        EXPECT_EQ(sender, Grid());
        EXPECT_EQ(row, 1);
        EXPECT_EQ(col, 0);
        EXPECT_EQ(anchor, QStringLiteral("details"));
        // Read while the handler runs: the forwarding code raises BlockActivate around the call,
        // so the pop-up does not take the loss of activation for a reason to close.
        blocked = edit->DropDownForm()->BlockActivate;
        ui::ActivateForm(other.get());
        // Flushed inside the handler so that the activation is handled while the block is still in
        // force.
        uitest::Flush();
    };
    bool autoHandle = true;
    edit->GridAnchorClick(Grid(), 1, 0, QStringLiteral("details"), autoHandle);
    uitest::Flush();
    EXPECT_TRUE(blocked);
    // The block must end with the handler. If it stayed on, the pop-up would no longer close when
    // the user goes to another form, which the last part checks.
    EXPECT_FALSE(edit->DropDownForm()->BlockActivate);
    EXPECT_TRUE(edit->DroppedDown());
    // The same activation outside a handler closes the pop-up.
    ui::ActivateForm(edit->DropDownForm());
    ui::ActivateForm(other.get());
    uitest::Flush();
    EXPECT_FALSE(edit->DroppedDown());
}

TEST_F(GridDropDownTest, ColumnAlignmentAndColourApplyWithoutHandlersAndAHandlerHasTheLastWord) {
    edit->Columns().Items(0).Alignment = ui::taRightJustify;
    edit->Columns().Items(0).Color = ui::clYellow;
    Open();
    TZvColGrid& g = *Grid();
    g.SetColCount(3);  // a column without a definition keeps the grid's own values
    struct Case {
        int col;
        ui::TAlignment alignment;
    };
    for (const Case c : {Case{0, ui::taRightJustify}, Case{1, ui::taLeftJustify}, Case{2, ui::taCenter}}) {
        // Each call starts from centred, which neither definition uses. Columns 0 and 1 must
        // therefore overwrite it, and column 2, without a definition, must leave it as it is.
        grid::TAlignment ha = ui::taCenter;
        grid::TVAlignment va = grid::vtaTop;
        g.OnGetAlignment(&g, 1, c.col, ha, va);
        EXPECT_EQ(ha, c.alignment) << c.col;
    }
    ui::TBrush brush;
    ui::TFont font;
    brush.SetColor(ui::clWhite);
    g.OnGetCellColor(&g, 1, 0, 0, brush, font);
    EXPECT_EQ(brush.Color(), ui::clYellow);
    // Back to white, since the previous call left the brush yellow and column 2 is expected to
    // change nothing.
    brush.SetColor(ui::clWhite);
    g.OnGetCellColor(&g, 1, 2, 0, brush, font);
    EXPECT_EQ(brush.Color(), ui::clWhite);

    // Handlers are bound at the opening and see the column's values first.
    edit->HideDropDown(false);
    edit->OnGridGetAlignment = [](ui::TComponent*, int, int col, grid::TAlignment& ha, grid::TVAlignment&) {
        if (col == 0) {
            EXPECT_EQ(ha, ui::taRightJustify);
            ha = ui::taCenter;
        }
    };
    edit->OnGridGetCellColor = [](ui::TComponent*, int, int, ui::TGridDrawState, ui::TBrush& b, ui::TFont&) {
        EXPECT_EQ(b.Color(), ui::clYellow);
        b.SetColor(ui::clRed);
    };
    Open();
    // Runs through three values: left goes in, the column's definition makes it right, and the
    // handler sees right and turns it into centred.
    grid::TAlignment ha = ui::taLeftJustify;
    grid::TVAlignment va = grid::vtaTop;
    Grid()->OnGetAlignment(Grid(), 1, 0, ha, va);
    EXPECT_EQ(ha, ui::taCenter);
    Grid()->OnGetCellColor(Grid(), 1, 0, 0, brush, font);
    EXPECT_EQ(brush.Color(), ui::clRed);
}

TEST_F(GridDropDownTest, TheFloatFormatIsEmptyUnlessAHandlerSetsOne) {
    Open();
    bool isFloat = true;
    // Filled in beforehand to show that the drop-down empties the format it is given and does not
    // just leave it alone. A handler is asked after that and so starts from an empty text.
    QString format = QStringLiteral("%.2f");
    Grid()->OnGetFloatFormat(Grid(), 0, 1, isFloat, format);
    EXPECT_TRUE(format.isEmpty());
    edit->HideDropDown(false);
    edit->OnGridGetFloatFormat = [](ui::TComponent*, int, int, bool&, QString& f) {
        EXPECT_TRUE(f.isEmpty());
        f = QStringLiteral("%.1f");
    };
    Open();
    format = QStringLiteral("%.2f");
    Grid()->OnGetFloatFormat(Grid(), 0, 1, isFloat, format);
    EXPECT_EQ(format, QStringLiteral("%.1f"));
}

TEST_F(GridDropDownTest, TopLeftChangesComeFromTheDropDownAndRowMovesFromTheGrid) {
    SetItems({});
    // Thirty items, so that there is enough below row 10 for the grid to scroll that far.
    for (int i = 0; i < 30; ++i) edit->Items().Add().SetText({QStringLiteral("Item %1").arg(i)});
    edit->EndUpdate();
    ui::TComponent* topLeftSender = nullptr;
    ui::TComponent* movedSender = nullptr;
    int from = -1, to = -1;
    edit->OnGridTopLeftChanged = [&](ui::TControl* s) { topLeftSender = s; };
    edit->OnGridRowMoved = [&](ui::TControl* s, int f, int t) {
        movedSender = s;
        from = f;
        to = t;
    };
    Open();
    Grid()->SetTopRow(10);
    // The two events differ in their sender: scrolling is reported in the name of the drop-down, a
    // moved row in the name of the grid. Handlers that cast the sender depend on this.
    EXPECT_EQ(topLeftSender, edit);
    static_cast<ui::TCustomGrid*>(Grid())->MoveRow(2, 4);
    EXPECT_EQ(movedSender, Grid());
    EXPECT_EQ(from, 2);
    EXPECT_EQ(to, 4);
}

// The pop-up grid's anchor, sizing-drag, move, right-click and search-edit events reach the
// drop-down's OnGrid events with their arguments, and an answer a handler gives goes back.
TEST_F(GridDropDownTest, AnchorSizingMoveRightClickAndSearchEventsReachTheirOnGridEvents) {
    QStringList heard;
    edit->OnGridAnchorEnter = [&](ui::TComponent* s, int row, int col, const QString& anchor) {
        EXPECT_EQ(s, Grid());
        heard << QStringLiteral("anchor %1 %2 %3").arg(row).arg(col).arg(anchor);
    };
    edit->OnGridColumnSizing = [&](ui::TComponent* s, int col, int size) {
        EXPECT_EQ(s, Grid());
        heard << QStringLiteral("sizing %1 %2").arg(col).arg(size);
    };
    // Answers no through the reference, and the search handler below does the same; the test later
    // checks that the answer gets back to the grid's caller.
    edit->OnGridRowMoving = [&](ui::TComponent* s, int row, bool& allow) {
        EXPECT_EQ(s, Grid());
        heard << QStringLiteral("moving %1").arg(row);
        allow = false;
    };
    edit->OnGridRightClickCell = [&](ui::TComponent* s, int row, int col) {
        EXPECT_EQ(s, Grid());
        heard << QStringLiteral("right %1 %2").arg(row).arg(col);
    };
    edit->OnGridSearchEditChange = [&](ui::TComponent* s, const QString& value, bool& defaultSearch) {
        EXPECT_EQ(s, Grid());
        heard << QStringLiteral("search %1").arg(value);
        defaultSearch = false;
    };
    Open();
    TZvColGrid& g = *Grid();
    // The rest of each family, by name only.
    edit->OnGridAnchorClick = [&](ui::TComponent*, int, int, const QString&, bool&) { heard << "click"; };
    edit->OnGridAnchorExit = [&](ui::TComponent*, int, int, const QString&) { heard << "exit"; };
    edit->OnGridAnchorHint = [&](ui::TComponent*, int, int, QString&) { heard << "hint"; };
    edit->OnGridRowSizing = [&](ui::TComponent*, int, int) { heard << "row sizing"; };
    edit->OnGridColumnMove = [&](ui::TComponent*, int, bool&) { heard << "col move"; };
    edit->OnGridColumnMoving = [&](ui::TComponent*, int, bool&) { heard << "col moving"; };
    edit->OnGridRowMove = [&](ui::TComponent*, int, bool&) { heard << "row move"; };
    bool flag = true;
    QString text;
    // These handlers were set after the opening and are still heard, so the forwarding looks them
    // up at the time of each call. The alignment and cell colour handlers are different: they are
    // bound at the opening.
    g.OnAnchorClick(&g, 1, 1, text, flag);
    g.OnAnchorExit(&g, 1, 1, text);
    g.OnAnchorHint(&g, 1, 1, text);
    g.OnRowSizing(&g, 1, 20);
    g.OnColumnMove(&g, 1, flag);
    g.OnColumnMoving(&g, 1, flag);
    g.OnRowMove(&g, 1, flag);
    // Comparing the whole list checks the number, the order and the pairing at once; a move event
    // wired to the moving handler, for example, would put the wrong word in its place.
    EXPECT_EQ(heard,
              (QStringList{"click", "exit", "hint", "row sizing", "col move", "col moving", "row move"}));
    heard.clear();
    g.OnAnchorEnter(&g, 2, 1, QStringLiteral("link"));
    g.OnColumnSizing(&g, 1, 44);
    // Starts as true, so that only the handler's answer can make it false; defaultSearch below
    // works the same way.
    bool allow = true;
    g.OnRowMoving(&g, 3, allow);
    EXPECT_FALSE(allow);
    g.OnRightClickCell(&g, 2, 0);
    bool defaultSearch = true;
    g.OnSearchEditChange(&g, QStringLiteral("ap"), defaultSearch);
    EXPECT_FALSE(defaultSearch);
    EXPECT_EQ(heard, (QStringList{QStringLiteral("anchor 2 1 link"), QStringLiteral("sizing 1 44"),
                                  QStringLiteral("moving 3"), QStringLiteral("right 2 0"),
                                  QStringLiteral("search ap")}));
}

}  // namespace
