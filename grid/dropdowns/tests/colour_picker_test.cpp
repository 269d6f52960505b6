// The colour picker and its panels: the palette's layout, the cube's hit test, the colour texts,
// type-ahead, Esc, Page Down and the colour box in the edit.
#include "grid/dropdowns/colour_picker.h"

#include "picker_fixture.h"
#include "platform/ui/label.h"

namespace {

using dropdowntest::PickerFixture;
using grid::TVidAzeriRurizaVavaDezi;

// One column takes 21 pixels across (see ColumnsZeroLaysOutOneColumn) and each further one 16, so
// ten columns give 21 + 9 * 16 = 165. The sixty boxes fill six rows of ten, which is why indexes
// 0, 10 and 20 below start the first three rows.
TEST(ColourPanelsTest, TheDefaultPaletteIs165By84) {
    ui::TForm form(nullptr);
    grid::TCustomColorSelector palette(&form);
    palette.LoadPalette();
    palette.ArrangeItems();
    ASSERT_EQ(palette.Items().Count(), 60);
    EXPECT_EQ(palette.Width(), 165);
    EXPECT_EQ(palette.Height(), 84);
    // The first row stands apart by the gap; the shade rows touch.
    EXPECT_EQ(palette.GetItemRect(10).Top - palette.GetItemRect(0).Bottom, 4);
    EXPECT_EQ(palette.GetItemRect(20).Top, palette.GetItemRect(10).Bottom);
}

TEST(ColourPanelsTest, PaletteSelectionByColourTakesTheFirstBox) {
    ui::TForm form(nullptr);
    grid::TCustomColorSelector palette(&form);
    palette.LoadPalette();
    int selects = 0;
    palette.OnItemSelect = [&](ui::TControl*) { ++selects; };
    // The search runs from box 0 and stops at the first match, so 11 in the second row wins over
    // the equal grey at 50 in the sixth.
    palette.SetSelectedColor(0x7F7F7F);  // also first in row 6
    EXPECT_EQ(palette.ItemIndex(), 11);
    EXPECT_EQ(selects, 1);
    // A colour the palette lacks clears the selection instead of keeping the old box.
    palette.SetSelectedColor(0x123456);
    EXPECT_EQ(palette.ItemIndex(), -1);
    // Valid indexes end at 59. The index is already -1 here, so the check shows that 60 is not
    // stored, not whether it would clear a selected box.
    palette.SetItemIndex(60);  // beyond the boxes
    EXPECT_EQ(palette.ItemIndex(), -1);
    // Nothing selected: next takes the first box, previous does nothing.
    palette.SelectPrevious();
    EXPECT_EQ(palette.ItemIndex(), -1);
    palette.SelectNext();
    EXPECT_EQ(palette.ItemIndex(), 0);
    // Down on the last row while dropped down stays.
    palette.SetItemIndex(55);
    // 55 + 10 would be 65, past the last box, so Down leaves the index alone; Up takes off one row
    // of ten, 55 - 10 = 45.
    palette.HandleKey(ui::VK_DOWN, false, true);
    EXPECT_EQ(palette.ItemIndex(), 55);
    palette.HandleKey(ui::VK_UP, false, true);
    EXPECT_EQ(palette.ItemIndex(), 45);
}

TEST(ColourPanelsTest, ColumnsZeroLaysOutOneColumn) {
    ui::TForm form(nullptr);
    grid::TCustomColorSelector palette(&form);
    palette.LoadPalette();
    palette.SetColumns(0);
    for (int i = 1; i < palette.Items().Count(); ++i)
        ASSERT_EQ(palette.GetItemRect(i).Left, palette.GetItemRect(0).Left) << i;
    EXPECT_EQ(palette.Width(), 4 + 12 + 4 + 1);
}

// A point belongs to a cell when its distance from the centre is at most 6, edge included: (6, 0)
// gives 36 <= 36 and hits, while (6, 3) gives 36 + 9 = 45 and misses although it lies within the
// surrounding square. A miss reports -1.
TEST(ColourPanelsTest, CubeHitTestIsACircleOfSixAroundEachCentre) {
    ui::TForm form(nullptr);
    grid::TZvColorCubePanel cube(&form);
    const ui::TPoint c = cube.Cell(1).Center;
    ASSERT_EQ(c, (ui::TPoint{55, 20}));
    // TColor keeps blue in the high byte and red in the low one, so 0x2100A5 reads backwards as
    // RGB A50021.
    EXPECT_EQ(cube.Cell(127).Color, 0x2100A5);  // RGB A50021
    struct Case {
        int dx, dy, expected;
    };
    for (const Case k :
         {Case{0, 0, 1}, Case{6, 0, 1}, Case{0, 6, 1}, Case{-6, 0, 1}, Case{6, 3, -1}, Case{-6, -3, -1}})
        EXPECT_EQ(cube.CellAtPos(c.X + k.dx, c.Y + k.dy), k.expected) << k.dx << "," << k.dy;
    cube.SetSelectedColor(0xFFFFFF);
    // The rows grow from 7 cells to 13 and shrink again, 127 in total. The six rows before the
    // middle one hold 57, and its seventh cell is the white centre: 57 + 7 = 64, counting from 1.
    EXPECT_EQ(cube.SelectedIndex(), 7 + 8 + 9 + 10 + 11 + 12 + 7);
}

// The column sets the hue and the row the lightness: column 64 of 128 is half the colour circle,
// hence cyan, and row 64 holds the pure hue between white at row 0 and black at row 127. qRgb
// takes red first, unlike the TColor literals in these tests.
TEST(ColourPanelsTest, SpectrumRunsFromWhiteThroughTheHueToBlack) {
    const QImage s = grid::TZvColorSpectrumPanel::SpectrumBitmap();
    ASSERT_EQ(s.size(), QSize(128, 128));
    EXPECT_EQ(s.pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(s.pixel(0, 64), qRgb(255, 0, 0));
    EXPECT_EQ(s.pixel(0, 127), qRgb(0, 0, 0));
    EXPECT_EQ(s.pixel(64, 64), qRgb(0, 255, 255));  // cyan half-way across
    ui::TForm form(nullptr);
    grid::TZvColorSpectrumPanel panel(&form);
    EXPECT_EQ(panel.SpectrumImage()->Cursor(), grid::crColorPicker);
    EXPECT_EQ(ui::CursorFor(grid::crColorPicker).shape(), Qt::BitmapCursor);
}

// ---- the picker ---------------------------------------------------------------------------------

class ColourPickerTest : public PickerFixture<TVidAzeriRurizaVavaDezi> {
protected:
    // The base runs first because the lines after it use edit, which this class does not create.
    void SetUp() override {
        PickerFixture::SetUp();
        edit->AddDefaultColors();
        edit->OnSelect = [this](ui::TControl*) { ++selects; };
    }
    int selects = 0;
};

// The text has two sources: the caption of the selected item in the list style, and the colour
// formatted by ColorValueText in the cube style. Switching the style keeps the colour and changes
// just the text.
TEST_F(ColourPickerTest, TheListCaptionWinsInTheListStyle) {
    edit->ColorValueText = grid::cvtHTML;
    edit->SetItemIndex(2);
    EXPECT_EQ(edit->SelectedColor(), 0x008000);
    EXPECT_EQ(edit->SelectedColorText(), QStringLiteral("Green"));
    edit->SetColorSelectionStyle(grid::csColorCube);
    EXPECT_EQ(edit->SelectedColorText(), QStringLiteral("#008000"));
    // A colour the list lacks clears the list selection, so the list style shows the value text.
    edit->SetColorSelectionStyle(grid::csList);
    // Red is the low byte, so 0x010203 is red 3, green 2, blue 1 and comes out as #030201.
    edit->SetSelectedColor(0x010203);
    EXPECT_EQ(edit->ItemIndex(), -1);
    EXPECT_EQ(edit->SelectedColorText(), QStringLiteral("#030201"));
}

TEST_F(ColourPickerTest, ColourTextsOfPureRed) {
    edit->SetColorSelectionStyle(grid::csColorCube);
    edit->SetSelectedColor(0x0000FF);
    struct Case {
        grid::TColorValueText kind;
        const char* text;
    };
    // cvtHex prints the TColor value as stored, blue first and padded to six digits, while cvtHTML
    // puts red first; the same red is 0000FF in one and #FF0000 in the other. The text follows
    // ColorValueText without the colour being set again.
    for (const Case c :
         {Case{grid::cvtNone, ""}, Case{grid::cvtHex, "0000FF"}, Case{grid::cvtRGB, "Red:255,Green:0,Blue:0"},
          Case{grid::cvtHTML, "#FF0000"}, Case{grid::cvtWebName, "red"}}) {
        edit->ColorValueText = c.kind;
        EXPECT_EQ(edit->SelectedColorText(), QString::fromUtf8(c.text)) << c.kind;
    }
    edit->ColorValueText = grid::cvtHex;
    // A system colour is a marker with FF in its high byte and an index below, and the hex text
    // prints that marker in eight digits rather than the colour it resolves to.
    edit->SetSelectedColor(ui::clBtnFace);
    EXPECT_EQ(edit->SelectedColorText(), QStringLiteral("FF00000F"));
}

// Sixteen colours give indexes 0 to 15. 16 is dropped with the selection and the event count
// untouched, whereas -1 is a valid request: it clears the selection and fires OnSelect as a choice
// does.
TEST_F(ColourPickerTest, ItemIndexKeepsToTheList) {
    edit->SetItemIndex(3);
    ASSERT_EQ(selects, 1);
    edit->SetItemIndex(16);
    EXPECT_EQ(edit->ItemIndex(), 3);
    EXPECT_EQ(selects, 1);
    edit->SetItemIndex(-1);
    EXPECT_EQ(edit->ItemIndex(), -1);
    EXPECT_EQ(selects, 2);
}

// Each search starts at the item after the selected one and goes on from the top if nothing
// matches. RE therefore comes round to Red at 9 again, and BL, started after Blue at 12, finds
// Black at 0 instead of staying on Blue.
TEST_F(ColourPickerTest, TypeAheadSearchesFromTheSelectionForHalfASecond) {
    edit->ShowDropDown();  // fills the list selector
    edit->HideDropDown(false);
    Type('r');
    EXPECT_EQ(edit->ItemIndex(), 9);  // Red
    Type('e');
    EXPECT_EQ(edit->ItemIndex(), 9);
    // 600 ms passes the half second a search lives, so the b below begins a new one instead of
    // making REB.
    uitest::FakeClock().Advance(600);
    EXPECT_TRUE(edit->CurSearch().isEmpty());
    Type('b');
    EXPECT_EQ(edit->ItemIndex(), 12);  // Blue, after the selected item
    Type('l');
    EXPECT_EQ(edit->ItemIndex(), 0);  // Black, the second pass from the top
}

TEST_F(ColourPickerTest, OnlyPrintableCharactersEnterTheSearch) {
    edit->ShowDropDown();
    edit->HideDropDown(false);
    struct Case {
        int qtKey;
        Qt::KeyboardModifiers mods;
        const char* text;
        const char* search;
    };
    // Backspace does carry a text, the control character, so the filter has to look at the
    // character and not just for an empty text. Letters are stored in upper case, with or without
    // Shift.
    for (const Case c :
         {Case{Qt::Key_5, Qt::KeypadModifier, "5", "5"}, Case{Qt::Key_Shift, Qt::NoModifier, "", ""},
          Case{Qt::Key_F5, Qt::NoModifier, "", ""}, Case{Qt::Key_Backspace, Qt::NoModifier, "\b", ""},
          Case{Qt::Key_Y, Qt::NoModifier, "y", "Y"}, Case{Qt::Key_Y, Qt::ShiftModifier, "Y", "Y"}}) {
        // Lets the previous case's search lapse; otherwise the texts would pile up.
        uitest::FakeClock().Advance(600);
        ASSERT_TRUE(edit->CurSearch().isEmpty());
        uitest::PressKey(c.qtKey, c.mods, QString::fromUtf8(c.text));
        EXPECT_EQ(edit->CurSearch(), QString::fromUtf8(c.search)) << c.qtKey;
    }
    // The second Y starts after Yellow, finds nothing further down and returns to 11 from the top.
    EXPECT_EQ(edit->ItemIndex(), 11);  // Yellow
}

// In the list style Down changes the selection at once, so the index at opening, 4 here, has to be
// kept for Esc to put back. In the cube style Esc closes the pop-up and the colour set meanwhile
// stays.
TEST_F(ColourPickerTest, EscRestoresTheListSelectionOnly) {
    edit->SetItemIndex(4);
    edit->ShowDropDown();
    ASSERT_TRUE(edit->DroppedDown());
    uitest::PressKey(Qt::Key_Down);
    EXPECT_EQ(edit->ItemIndex(), 5);
    EXPECT_TRUE(edit->DroppedDown());
    uitest::PressKey(Qt::Key_Escape);
    EXPECT_FALSE(edit->DroppedDown());
    EXPECT_EQ(edit->ItemIndex(), 4);

    edit->SetColorSelectionStyle(grid::csColorCube);
    edit->ShowDropDown();
    ASSERT_TRUE(edit->DroppedDown());
    edit->SetSelectedColor(0x00FFFF);
    uitest::PressKey(Qt::Key_Escape);
    EXPECT_FALSE(edit->DroppedDown());
    EXPECT_EQ(edit->SelectedColor(), 0x00FFFF);
}

TEST_F(ColourPickerTest, PageDownMovesByTheVisibleCountUpToTheLast) {
    edit->ShowDropDown();
    grid::TZvCustomItemSelector* s = edit->ItemSelector();
    ASSERT_NE(s, nullptr);
    const int cell = s->Panel()->GetItemRect(0).Height();
    edit->HideDropDown(false);
    // Eight cells fit the selector's height.
    s->SetAlign(ui::alNone);
    // Alignment is off by now, or the parent could size the selector again. The extra half cell
    // must not count as visible, so 8.5 cells still make a page of 8.
    s->SetBounds(0, 0, s->Width() + 40, 8 * cell + cell / 2);
    ASSERT_EQ(s->GetVisibleItemCount(), 8);
    // 12 + 8 = 20 stops at the last index, 15; Page Up then goes to 15 - 8 = 7.
    edit->SetItemIndex(12);
    uitest::PressKey(Qt::Key_PageDown);
    EXPECT_EQ(edit->ItemIndex(), 15);
    uitest::PressKey(Qt::Key_PageUp);
    EXPECT_EQ(edit->ItemIndex(), 7);
}

TEST_F(ColourPickerTest, AListTallerThanThePopupGrowsByTheScrollBarAndEveryColourCanBeClicked) {
    ExpectEveryItemReachable(*edit, [&] { return edit->ItemIndex(); });
    EXPECT_EQ(edit->SelectedColorText(), QStringLiteral("White"));
}

// The colour list with a header strip, DropDownHeight around the list's height and the pop-up
// width set or automatic: the bar shows exactly when the list overflows the room left beside the
// strip, and then widens the pop-up.
TEST_F(ColourPickerTest, TheListsBarFollowsTheRoomBesideTheHeader) {
    edit->DropDownHeader().SetVisible(true);
    edit->SetDropDownHeight(0);
    edit->ShowDropDown();
    const int listHeight = edit->ItemSelector()->Panel()->Height();
    edit->HideDropDown(true);
    // This is the part of the pop-up's height the list does not get: the strips and the border at
    // top and bottom. The list just fits at listHeight + around and is one pixel short at
    // listHeight + around - 1.
    const int around = edit->StripsHeight() + 2 * edit->DropDownBorderWidth;
    for (const int height : {listHeight - 40, listHeight, listHeight + 3, listHeight + around - 1,
                             listHeight + around, listHeight + 150}) {
        SCOPED_TRACE(height);
        edit->SetDropDownHeight(height);
        // A reopened pop-up comes back at its last size, so the remembered one is dropped for the
        // new height to count.
        edit->ResetDropDownSize();
        edit->SetItemIndex(0);
        ExpectEveryItemReachable(*edit, [&] { return edit->ItemIndex(); });
    }
}

// The colour list the user made wide enough for all its colours and then shorter again: each
// reopening decides the bar at the remembered size, so the bar that shows again widens the pop-up
// and covers no caption.
TEST_F(ColourPickerTest, AReopenedListDecidesItsBarAtTheRememberedSize) {
    edit->SetDropDownHeight(0);
    edit->ShowDropDown();
    grid::TDropDownForm& popup = *edit->DropDownForm();
    const int w = popup.Width(), h = popup.Height();
    EXPECT_FALSE(edit->ItemSelector()->VertScrollBar().IsScrollBarVisible());
    // Takes 60 pixels off the height in place of the user's drag; Esc then closes at that size,
    // which the next opening has to use.
    popup.SetBounds(popup.Left(), popup.Top(), w, h - 60);
    uitest::PressKey(Qt::Key_Escape);
    edit->ShowDropDown();
    EXPECT_EQ(popup.Height(), h - 60);
    // Wider by what the colours lack beside the bar (the bar's breadth when the width was theirs).
    EXPECT_EQ(popup.Width(),
              std::max(w, edit->ItemSelector()->Panel()->Width() + 2 * edit->DropDownBorderWidth +
                              ui::GetSystemMetrics(ui::SM_CXVSCROLL)));
    EXPECT_TRUE(edit->ItemSelector()->VertScrollBar().IsScrollBarVisible());
    ExpectNoItemBeyondTheBars(*edit);
    uitest::PressKey(Qt::Key_Escape);
}

TEST_F(ColourPickerTest, TheEditShowsTheColourBox) {
    edit->SetSelectedColor(0x0000FF);
    edit->Repaint();
    // The box is centred in the height and starts at x = 5. Seven pixels in from its left and top
    // is the filling, while x = 5 itself is the frame.
    const int top = 1 + (edit->Height() - edit->ColorBoxHeight) / 2;
    EXPECT_EQ(edit->SurfacePixel(5 + 7, top + 7), 0x0000FF);
    EXPECT_EQ(edit->SurfacePixel(5, top + 7), ui::clBlack);  // the box's frame
}

TEST_F(ColourPickerTest, ThePaletteStyleTakesAClickAsTheChoice) {
    edit->SetColorSelectionStyle(grid::csDiscrete);
    edit->ShowDropDown();
    grid::TCustomColorSelector* palette = edit->Palette();
    ASSERT_NE(palette, nullptr);
    EXPECT_FALSE(edit->DropDownForm()->Sizeable);
    const ui::TRect r = palette->GetItemRect(2);
    uitest::MouseDown(palette, r.Left + 3, r.Top + 3);
    uitest::MouseUp(palette, r.Left + 3, r.Top + 3);
    EXPECT_EQ(edit->SelectedColor(), 0xE1ECEE);  // RGB EEECE1
    // The list has no such colour, so its index stays at -1 though a colour is selected.
    EXPECT_EQ(edit->ItemIndex(), -1);
    EXPECT_FALSE(edit->DroppedDown());
}

TEST_F(ColourPickerTest, TheCubeAndTheSpectrumTakeTheColourUnderThePointer) {
    edit->SetColorSelectionStyle(grid::csColorCube);
    edit->ShowDropDown();
    grid::TZvColorCubePanel* cube = edit->Cube();
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(cube->Width(), 182);
    const ui::TPoint c = cube->Cell(2).Center;
    uitest::MouseMove(cube, c.X, c.Y);
    EXPECT_EQ(cube->HotIndex(), 2);
    // The hint gives the parts in decimal, red first: 336699 is 51, 102, 153. The TColor checked
    // after the click holds the same bytes in reverse.
    EXPECT_EQ(cube->Hint(), QStringLiteral("Red: 51,  Green: 102,  Blue: 153"));
    uitest::MouseDown(cube, c.X, c.Y);
    uitest::MouseUp(cube, c.X, c.Y);
    EXPECT_EQ(edit->SelectedColor(), 0x996633);  // RGB 336699
    EXPECT_FALSE(edit->DroppedDown());

    edit->SetColorSelectionStyle(grid::csSpectrum);
    edit->ShowDropDown();
    grid::TZvColorSpectrumPanel* spectrum = edit->Spectrum();
    ASSERT_NE(spectrum, nullptr);
    EXPECT_EQ(spectrum->HotColor(), ui::clNone);
    ui::TControl* image = spectrum->SpectrumImage();
    uitest::MouseMove(image, 0, 64);
    EXPECT_EQ(spectrum->HotColor(), 0x0000FF);
    // No separate move to row 127 comes first and the last hot colour was red, so black shows that
    // the click reads the colour at its own position.
    uitest::MouseDown(image, 0, 127);
    uitest::MouseUp(image, 0, 127);
    EXPECT_EQ(edit->SelectedColor(), ui::clBlack);
    EXPECT_FALSE(edit->DroppedDown());
}

}  // namespace
