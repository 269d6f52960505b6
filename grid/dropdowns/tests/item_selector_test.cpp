// The item selector: layout, stepping without wrap, disabled items, lookup, scrolling into view,
// the cell looks and the guards on the index writer and the visible count.
#include "grid/dropdowns/item_selector.h"

#include "grid/dropdowns/colour_picker.h"
#include "grid/dropdowns/detail_drop_down.h"
#include "grid/dropdowns/image_picker.h"

#include "platform/ui/application.h"
#include "platform/ui/testing/harness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

using grid::TZvCustomItemSelector;

// Builds a fresh form and selector for each test and drives them along two paths: writers,
// stepping and lookup go to the selector, while layout, mouse input and pixels go through the
// panel it contains. The selection and the hot item are read back from the selector, and a counter
// fed by its select event shows whether a change was announced. Items go in through a helper that
// lays the panel out again, so cell rectangles are read only after it has run.
class ItemSelectorTest : public ::testing::Test {
protected:
    void SetUp() override {
        form.reset(uitest::NewForm(50, 50, 400, 300));
        selector = new TZvCustomItemSelector(form.get());
        selector->SetParent(form.get());
        selector->SetBounds(0, 0, 300, 250);
        selector->OnItemSelect = [this](ui::TControl*) { ++selects; };
    }
    // The form owns the selector, so resetting it destroys both; the flush afterwards runs
    // messages still posted, so none is left for the next test.
    void TearDown() override {
        form.reset();
        uitest::Flush();
    }
    void AddItems(std::initializer_list<const char*> captions) {
        for (const char* c : captions) selector->Items().Add().SetCaption(QString::fromUtf8(c));
        // Lays the panel out for the new items; the tests read its size and cell rectangles
        // straight after this call.
        selector->UpdateSelectorPanel();
    }
    grid::TCustomItemSelector& Panel() { return *selector->Panel(); }

    std::unique_ptr<ui::TForm> form;
    // Not a smart pointer, because the form passed to its constructor owns it; it must not be used
    // once the form is reset.
    TZvCustomItemSelector* selector = nullptr;
    int selects = 0;
};

TEST_F(ItemSelectorTest, EmptyListIsASmallPanelWithNothingToSelect) {
    int w = 0, h = 0;
    selector->GetSelectorPanelSize(w, h);
    // With no items there is no cell to measure, so the panel falls back to a fixed 100 by 50.
    EXPECT_EQ(w, 100);
    EXPECT_EQ(h, 50);
    EXPECT_EQ(selector->GetVisibleItemCount(), 0);
    selector->SelectNext();
    selector->SelectPrevious();
    EXPECT_EQ(selector->ItemIndex(), -1);
    EXPECT_FALSE(selector->LookupItem(QStringLiteral("A")));
    EXPECT_EQ(selects, 0);
}

TEST_F(ItemSelectorTest, SevenItemsInThreeColumnsMakeRowsOfThreeThreeAndOne) {
    selector->SetSelectorType(grid::stColor);
    selector->SetColumns(3);
    AddItems({"One", "Two", "Three", "Four", "Five", "Six", "Seven"});
    ui::TSize s;
    Panel().GetItemSize(s);
    ASSERT_GT(s.cx, 0);
    ASSERT_GT(s.cy, 0);
    // Two pixels of margin on each side make the 4, and seven items in three columns need three
    // rows, the last holding one item.
    EXPECT_EQ(Panel().Width(), 3 * s.cx + 4);
    EXPECT_EQ(Panel().Height(), 3 * s.cy + 4);
    // Index 6 is row 2, column 0 (6 / 3 and 6 % 3), hence two cell heights down and none across;
    // index 5 is row 1, column 2. Index 7 equals the item count and gets the all -1 rectangle,
    // which marks "no such item".
    EXPECT_EQ(Panel().GetItemRect(6), (ui::TRect{2, 2 + 2 * s.cy, 2 + s.cx, 2 + 3 * s.cy}));
    EXPECT_EQ(Panel().GetItemRect(5).Left, 2 + 2 * s.cx);
    EXPECT_EQ(Panel().GetItemRect(7), (ui::TRect{-1, -1, -1, -1}));
}

TEST_F(ItemSelectorTest, SteppingNeverWraps) {
    AddItems({"Apple", "Banana", "Cherry"});
    struct Case {
        int start;
        bool next;
        int expected;
    };
    // With nothing selected, both directions land on the first item; at either end a step leaves
    // the index where it is.
    for (const Case c : {Case{-1, true, 0}, Case{-1, false, 0}, Case{2, true, 2}, Case{0, false, 0},
                         Case{1, true, 2}, Case{1, false, 0}}) {
        // Clears what the previous case selected, so a start of -1 really begins without a
        // selection.
        selector->SetItemIndex(-1);
        if (c.start >= 0) selector->SetItemIndex(c.start);
        c.next ? selector->SelectNext() : selector->SelectPrevious();
        EXPECT_EQ(selector->ItemIndex(), c.expected) << c.start << (c.next ? " next" : " previous");
    }
}

TEST_F(ItemSelectorTest, ADisabledItemIsNeverHotOrSelected) {
    AddItems({"Apple", "Banana", "Cherry"});
    selector->Items().Items(1).Enabled = false;
    const ui::TRect r = Panel().GetItemRect(1);
    // The point lies 3 pixels inside the cell, so it is the disabled state and not a miss that
    // keeps the item from becoming hot.
    uitest::MouseMove(&Panel(), r.Left + 3, r.Top + 3);
    EXPECT_EQ(selector->ItemHot(), -1);
    uitest::MouseDown(&Panel(), r.Left + 3, r.Top + 3);
    uitest::MouseUp(&Panel(), r.Left + 3, r.Top + 3);
    EXPECT_EQ(selector->ItemIndex(), -1);
    // The index writer refuses a disabled item just as the mouse does, so code cannot select it
    // either.
    selector->SetItemIndex(1);
    EXPECT_EQ(selector->ItemIndex(), -1);
    EXPECT_EQ(selects, 0);

    // An enabled neighbour takes both.
    const ui::TRect r2 = Panel().GetItemRect(2);
    uitest::MouseMove(&Panel(), r2.Left + 3, r2.Top + 3);
    EXPECT_EQ(selector->ItemHot(), 2);
    uitest::MouseDown(&Panel(), r2.Left + 3, r2.Top + 3);
    // Checked before any button release: the press alone selects and raises the event.
    EXPECT_EQ(selector->ItemIndex(), 2);
    EXPECT_EQ(selects, 1);
}

TEST_F(ItemSelectorTest, LookupComparesPlainUpperCasedCaptions) {
    AddItems({"Apple", "Banana", "Apricot", "<b>Red</b>"});
    // Matched by the selected item and an earlier one: the second pass from the top finds the
    // earlier one.
    selector->SetItemIndex(2);
    EXPECT_TRUE(selector->LookupItem(QStringLiteral("AP")));
    EXPECT_EQ(selector->ItemIndex(), 0);
    // Tags are stripped before the comparison.
    EXPECT_TRUE(selector->LookupItem(QStringLiteral("RE")));
    EXPECT_EQ(selector->ItemIndex(), 3);
    // A failed lookup returns false and leaves the selection alone, so a mistyped key does not
    // lose the user's place.
    EXPECT_FALSE(selector->LookupItem(QStringLiteral("X")));
    EXPECT_EQ(selector->ItemIndex(), 3);
}

TEST_F(ItemSelectorTest, ATallItemIsScrolledSoItsTopShows) {
    // Set before the items are added, because adding them lays the panel out with the size this
    // handler gives.
    selector->OnItemSize = [](ui::TControl*, ui::TSize& s) { s = {50, 300}; };
    // At 100 pixels high the selector cannot hold a 300-pixel cell, so top and bottom can't both
    // be shown and the top has to win.
    selector->SetBounds(0, 0, 120, 100);
    AddItems({"One", "Two", "Three"});
    ASSERT_TRUE(selector->VertScrollBar().IsScrollBarVisible());
    selector->SetItemIndex(1);
    // The panel moves up as the list scrolls, so its Top plus the cell's top inside it is the
    // cell's place in the selector; 0 means flush with the upper edge.
    EXPECT_EQ(Panel().Top() + Panel().GetItemRect(1).Top, 0);
    // Back up: the top of the first cell comes into view.
    selector->SetItemIndex(0);
    EXPECT_EQ(Panel().Top() + Panel().GetItemRect(0).Top, 0);
}

TEST_F(ItemSelectorTest, IndexWriterKeepsToTheItems) {
    AddItems({"Apple", "Banana", "Cherry"});
    selector->SetItemIndex(1);
    ASSERT_EQ(selects, 1);
    // 3 is the item count, the first index past the end, and -2 lies below the one negative value
    // allowed. Each is ignored: the index stays at 1 and no event is raised.
    for (int bad : {3, 7, -2}) {
        selector->SetItemIndex(bad);
        EXPECT_EQ(selector->ItemIndex(), 1) << bad;
    }
    EXPECT_EQ(selects, 1);
    // -1 is valid and clears the selection, but the select event stays silent: the count is still
    // 1 from the earlier choice.
    selector->SetItemIndex(-1);
    EXPECT_EQ(selector->ItemIndex(), -1);
    EXPECT_EQ(selects, 1);
}

TEST_F(ItemSelectorTest, ACellHeightBelowOneCountsAsOne) {
    selector->OnItemSize = [](ui::TControl*, ui::TSize& s) { s = {40, 0}; };
    selector->SetColumns(2);
    AddItems({"One", "Two"});
    // The count is the room for cells, not the number of items: 250 rows of one pixel in two
    // columns give 500, though only two items exist. Counting the height as one also keeps a zero
    // out of any division by it.
    EXPECT_EQ(selector->GetVisibleItemCount(), selector->Height() * 2);
}

// ---- looks --------------------------------------------------------------------------------------

class ItemSelectorLookTest : public ItemSelectorTest {
protected:
    ui::TColor At(int x, int y) {
        // Repaints first, so the pixel shows the current hot and selected state and not an earlier
        // drawing.
        Panel().Repaint();
        return Panel().SurfacePixel(x, y);
    }
    // Moves the mouse into the cell and confirms it became hot, so a later colour mismatch points
    // to the drawing and not to hit testing. It has to return void because ASSERT_EQ returns from
    // the function it stands in.
    void Hover(int index) {
        const ui::TRect r = Panel().GetItemRect(index);
        uitest::MouseMove(&Panel(), r.Left + 2, r.Top + 2);
        ASSERT_EQ(selector->ItemHot(), index);
    }
};

TEST_F(ItemSelectorLookTest, HotAndSelectedCellsInTheOffice2007Look) {
    selector->SetColor(ui::clWhite);
    AddItems({"Apple", "Banana", "Cherry"});
    const grid::TItemAppearance& a = selector->ItemAppearance();
    ASSERT_EQ(a.ColorStyle(), grid::scOffice2007);
    // One cell is selected, its neighbour hot and the third left unmarked, so a single layout
    // covers all three states.
    selector->SetItemIndex(0);
    Hover(1);
    struct Case {
        int index;
        ui::TColor upper, lower;
    };
    for (const Case c :
         {Case{0, a.ColorSelected, a.ColorMirrorSelected}, Case{1, a.ColorHot, a.ColorMirrorHot}}) {
        const ui::TRect r = Panel().GetItemRect(c.index);
        const int cx = (r.Left + r.Right) / 2;
        // The upper half starts in the first colour, the lower half in the mirror colour.
        const int innerTop = r.Top + 2, innerBottom = r.Bottom - 3;
        // The lower half starts at the middle of the inner area, rounded down: a cell from 2 to 26
        // has inner rows 4 to 23, and the mirror colour begins at 4 + 19 / 2 = 13.
        const int lowerTop = innerTop + (innerBottom - innerTop) / 2;
        EXPECT_EQ(At(cx, innerTop), c.upper) << c.index;
        EXPECT_EQ(At(cx, lowerTop), c.lower) << c.index;
        EXPECT_EQ(At(r.Left + 4, r.Top), a.BorderColor) << c.index;
    }
    // An unmarked cell has the panel's colour.
    const ui::TRect r = Panel().GetItemRect(2);
    EXPECT_EQ(At(r.Left + 1, r.Top + 1), ui::clWhite);
}

TEST_F(ItemSelectorLookTest, BorderColorHotGivesThePlainGradientBox) {
    selector->SetColor(ui::clWhite);
    // Colours hold blue in the high byte and red in the low one, so this is pure red. Giving the
    // hot border its own colour is what switches the cell from the two-part look to the plain box.
    selector->ItemAppearance().BorderColorHot = 0x0000FF;
    AddItems({"Apple", "Banana"});
    Hover(0);
    const grid::TItemAppearance& a = selector->ItemAppearance();
    const ui::TRect r = Panel().GetItemRect(0);
    const int cx = (r.Left + r.Right) / 2;
    EXPECT_EQ(At(r.Left, (r.Top + r.Bottom) / 2), 0x0000FF);
    EXPECT_EQ(At(cx, r.Top), 0x0000FF);
    // One gradient from ColorHot at the top to ColorHotTo at the bottom, no mirrored lower half
    // (which would end near ColorMirrorHotTo, far from ColorHotTo in blue).
    auto near = [](ui::TColor c, ui::TColor expected) {
        // A gradient row near an end may differ slightly from the end colour, so each channel may
        // be off by 16: a blue of 0xD7 (215) accepts 199 to 231.
        return std::abs(ui::GetRValue(c) - ui::GetRValue(expected)) <= 16 &&
               std::abs(ui::GetGValue(c) - ui::GetGValue(expected)) <= 16 &&
               std::abs(ui::GetBValue(c) - ui::GetBValue(expected)) <= 16;
    };
    EXPECT_TRUE(near(At(cx, r.Top + 1), a.ColorHot));
    // Bottom is exclusive and the border takes the row at Bottom - 1, so Bottom - 2 is the last
    // row of the gradient.
    EXPECT_TRUE(near(At(cx, r.Bottom - 2), a.ColorHotTo));
    EXPECT_FALSE(near(At(cx, r.Bottom - 2), a.ColorMirrorHotTo));
}

TEST(ItemAppearanceTest, StylesAndAssign) {
    grid::TItemAppearance a;
    EXPECT_EQ(a.ColorHot, 0xD7FFFD);
    EXPECT_EQ(a.ColorMirrorSelectedTo, 0x68E3F9);
    a.SetColorStyle(grid::scWindows7);
    EXPECT_EQ(a.ColorHot, 0xFCEBDC);
    EXPECT_EQ(a.ColorMirrorHot, ui::clNone);
    a.ColorHot = 0x123456;
    // The custom style has no preset: switching to it keeps the colours as they are, whereas the
    // other styles used here overwrite them.
    a.SetColorStyle(grid::scCustom);
    EXPECT_EQ(a.ColorHot, 0x123456);

    // The source's style is applied after its colours are copied.
    grid::TItemAppearance b;
    // Set to differ from the source, so the black expected below shows that Assign replaces the
    // target's text colour too.
    b.ColorHotText = 0x00FF00;
    b.Assign(a);
    EXPECT_EQ(b.ColorStyle(), grid::scCustom);
    EXPECT_EQ(b.ColorHot, 0x123456);
    EXPECT_EQ(b.ColorHotText, ui::clBlack);

    grid::SetItemAppearanceStyle(&b, grid::tsWindowsXP);
    EXPECT_EQ(b.ColorSelected, ui::clHighlight);
    EXPECT_EQ(b.ColorSelectedTo, ui::clNone);
    EXPECT_EQ(b.ColorSelectedText, ui::clHighlightText);
    grid::SetItemAppearanceStyle(&b, grid::tsCustom);
    EXPECT_EQ(b.ColorSelected, ui::clHighlight);
    // A null appearance is accepted and ignored; the test passes by getting past this call.
    grid::SetItemAppearanceStyle(nullptr, grid::tsWindowsXP);
}

// A picker made, shown and opened on a form: its item colours are the appearance's own preset,
// in the picker and in the selector of its pop-up; a look chosen later still sets them.
template <class T, class Fill>
void ExpectOwnItemPreset(Fill fill) {
    std::unique_ptr<ui::TForm> form(uitest::NewForm(50, 50, 400, 300));
    T* picker = grid::CreateDropDown<T>(form.get());
    picker->SetParent(form.get());
    picker->SetBounds(10, 10, 200, 21);
    fill(*picker);
    uitest::FakeClock().Advance(1000);
    picker->ShowDropDown();
    ASSERT_TRUE(picker->DroppedDown());
    EXPECT_EQ(picker->GetComponentStyle(), grid::tsOffice2007Luna);
    // A default-made appearance supplies the expected mirror colour; the other colours are written
    // out, so a change to the preset itself is noticed as well.
    const grid::TItemAppearance preset;
    for (const grid::TItemAppearance* a :
         {&picker->ItemAppearance(), &picker->ItemSelector()->ItemAppearance()}) {
        EXPECT_EQ(a->ColorStyle(), grid::scOffice2007);
        EXPECT_EQ(a->ColorHot, 0xD7FFFD);
        EXPECT_EQ(a->ColorSelected, 0xA6FFFB);
        EXPECT_EQ(a->BorderColor, 0x8DD7D3);
        EXPECT_EQ(a->EdgeColor, 0xC3D9DF);
        EXPECT_EQ(a->ColorMirrorSelectedTo, preset.ColorMirrorSelectedTo);
    }
    picker->HideDropDown(false);
    // The picker already has this style, yet writing it again must apply the look's item colours,
    // ColorHot going from 0xD7FFFD to 0xEBFDFF. A writer that returned early on an equal value
    // would break this.
    picker->SetComponentStyle(grid::tsOffice2007Luna);
    EXPECT_EQ(picker->ItemAppearance().ColorHot, 0xEBFDFF);
    EXPECT_EQ(picker->ItemAppearance().BorderColor, 0x42AEFE);
    form.reset();
    uitest::Flush();
}

TEST(PickerItemAppearanceTest, EachPickerStartsWithTheAppearancesOwnPreset) {
    {
        // The three calls share one template and so the same failing lines; the trace tells which
        // picker failed.
        SCOPED_TRACE("detail");
        ExpectOwnItemPreset<grid::TDerOvurarIzazAziv>(
            [](grid::TDerOvurarIzazAziv& p) { p.Items().Add().SetCaption(QStringLiteral("One")); });
    }
    {
        SCOPED_TRACE("image");
        ExpectOwnItemPreset<grid::TZezAdiveVediziReraDari>(
            [](grid::TZezAdiveVediziReraDari& p) { p.Items().Add().SetCaption(QStringLiteral("One")); });
    }
    {
        SCOPED_TRACE("colour");
        // This picker is filled with its default colours instead of a captioned item, which is why
        // the template takes the filling step as a parameter.
        ExpectOwnItemPreset<grid::TVidAzeriRurizaVavaDezi>(
            [](grid::TVidAzeriRurizaVavaDezi& p) { p.AddDefaultColors(); });
    }
}

TEST(ItemSelectorPanelTest, APanelNeedsTheContainerAsOwner) {
    ui::TForm form(nullptr);
    // A panel depends on its container, so the constructor throws when its owner is a plain form
    // and not an item selector.
    EXPECT_THROW(grid::TCustomItemSelector panel(&form), rtl::Exception);
}

}  // namespace
