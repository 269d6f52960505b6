// The multi-column drop-down: completion from the lookup column in the edit, Enter's lookup, the
// keys that step through the items, the pop-up's whole-row height, the list's type-ahead and
// proportional column widths; and its list grid: auto-sized columns, wrapped row heights, the
// flat header, Tab and Alt+Down.
#include "grid/dropdowns/multi_column_drop_down.h"

#include "picker_fixture.h"
#include "platform/ui/image_list.h"

#include <QImage>

namespace {

using dropdowntest::PickerFixture;
using namespace grid::ZazAdazeZidovoDodaZuda;

// Exercises the multi-column drop-down from both sides: typing and keys in the edit, and the list
// grid inside the pop-up. Each test starts from two columns and three fruit items, changes what it
// needs, and compares the item index, the edit's text and the grid's highlighted row. These count
// differently: item 0 stands on grid row 1, below the header row. SetItems must end with
// EndUpdate, because lookups work on a list rebuilt there. Loops that open the pop-up repeatedly
// advance the fake clock by 300 ms first.
class MultiColumnTest : public PickerFixture<TZazAdazeZidovoDodaZuda> {
protected:
    void SetUp() override {
        PickerFixture::SetUp();
        // Without the pop-up's own header and footer strips the list has the pop-up to itself; a
        // test that wants the header strip turns it on.
        edit->DropDownHeader().SetVisible(false);
        edit->DropDownFooter().SetVisible(false);
        for (int k = 0; k < 2; ++k) edit->Columns().Add().Header = k == 0 ? "Fruit" : "Colour";
        SetItems({{"Apple", "red"}, {"Apricot", "orange"}, {"Banana", "yellow"}});
        edit->OnSelect = [this](ui::TControl*) { ++selects; };
    }
    void SetItems(const std::vector<QStringList>& texts) {
        edit->Items().Clear();
        for (const QStringList& t : texts) edit->Items().Add().Text = t;
        // Rebuilds the lookup list from the new items. Without it Enter would not find them, as
        // the test of Enter's lookup shows.
        edit->EndUpdate();
    }
    // After a completion this is the part the control added by itself, which the next typed
    // character replaces.
    QString Selected() const { return edit->EditText().mid(edit->SelStart(), edit->SelLength()); }
    TZvColGrid& List() const { return *edit->ListGrid(); }
    // Sends the key together with its character, for Backspace, Enter and Tab, whose tests want
    // both. Keys such as Down go through PressKey alone.
    static void Press(int qtKey, const char* text) {
        uitest::PressKey(qtKey, Qt::NoModifier, QString::fromUtf8(text));
    }
    // Counts OnSelect calls, to tell a real choice from a highlight that merely moved.
    int selects = 0;
};

// ---- the edit -----------------------------------------------------------------------------------

TEST_F(MultiColumnTest, TypingCompletesFromTheLookupColumn) {
    // Both "Apple" and "Apricot" start with A, and the first in item order wins. The added "pple"
    // is left selected, so the next key overwrites it and the search goes on with what was really
    // typed.
    Type('A');
    EXPECT_EQ(edit->EditText(), QStringLiteral("Apple"));
    EXPECT_EQ(Selected(), QStringLiteral("pple"));
    EXPECT_EQ(edit->ItemIndex(), 0);
    Type('p');
    // "Apr" no longer fits "Apple", so the completion moves on to item 1, with "icot" selected
    // after the three typed letters.
    Type('r');
    EXPECT_EQ(edit->EditText(), QStringLiteral("Apricot"));
    EXPECT_EQ(Selected(), QStringLiteral("icot"));
    EXPECT_EQ(edit->ItemIndex(), 1);
}

TEST_F(MultiColumnTest, TheTypedCaseStaysWhileTheKeyIsDownAndTheItemsAfterwards) {
    // Press and release are sent apart because the text changes between them: the typed "b" stands
    // until the release, and then the item's own "Banana" replaces it with the selection
    // unchanged.
    uitest::KeyDown(Qt::Key_B, Qt::NoModifier, QStringLiteral("b"));
    EXPECT_EQ(edit->EditText(), QStringLiteral("banana"));
    EXPECT_EQ(Selected(), QStringLiteral("anana"));
    uitest::KeyUp(Qt::Key_B, Qt::NoModifier, QStringLiteral("b"));
    EXPECT_EQ(edit->EditText(), QStringLiteral("Banana"));
    EXPECT_EQ(Selected(), QStringLiteral("anana"));
    EXPECT_EQ(edit->ItemIndex(), 2);
}

TEST_F(MultiColumnTest, MatchCaseKeepsALowerCaseKeyFromCapitals) {
    // With case matching on, "b" is no start of "Banana", so nothing is completed and no item is
    // chosen.
    edit->MatchCase = true;
    Type('b');
    EXPECT_EQ(edit->EditText(), QStringLiteral("b"));
    EXPECT_EQ(edit->ItemIndex(), -1);
}

TEST_F(MultiColumnTest, ATextNoItemStartsWithDropsTheCompletedTail) {
    Type('A');
    Type('p');
    ASSERT_EQ(edit->EditText(), QStringLiteral("Apple"));
    // The x replaces the selected "ple", giving "Apx". No item starts with that, so the text stays
    // as typed, with the caret at its end and no selection.
    Type('x');
    EXPECT_EQ(edit->EditText(), QStringLiteral("Apx"));
    EXPECT_EQ(edit->SelStart(), 3);
    EXPECT_EQ(edit->SelLength(), 0);
}

TEST_F(MultiColumnTest, BackspaceStopsCompletionUntilAnotherKey) {
    Type('A');
    // Backspace removes the selected "pple". Were completion still on, "A" would be completed to
    // "Apple" again at once and the tail could not be deleted. WorkMode shows the pause, which the
    // next character ends.
    Press(Qt::Key_Backspace, "\b");
    EXPECT_FALSE(edit->WorkMode());
    EXPECT_EQ(edit->EditText(), QStringLiteral("A"));
    Type('p');
    EXPECT_TRUE(edit->WorkMode());
    EXPECT_EQ(edit->EditText(), QStringLiteral("Apple"));
}

TEST_F(MultiColumnTest, EnterFindsOnlyItemsTheLookupListWasRebuiltWith) {
    edit->Items().Add().Text = QStringList{"Cherry", "dark red"};
    edit->SetText(QStringLiteral("cherry"));
    Press(Qt::Key_Return, "\r");
    EXPECT_EQ(edit->ItemIndex(), -1) << "added without EndUpdate";
    // Now the lookup list includes the fourth item, so the same text and key find index 3. The
    // search ignores case, and the edit then takes the item's spelling.
    edit->EndUpdate();
    edit->SetText(QStringLiteral("cherry"));
    Press(Qt::Key_Return, "\r");
    EXPECT_EQ(edit->ItemIndex(), 3);
    EXPECT_EQ(edit->EditText(), QStringLiteral("Cherry")) << "the entry's own case";
}

TEST_F(MultiColumnTest, KeysStepThroughTheItemsWhileClosed) {
    std::vector<QStringList> hundred;
    for (int i = 0; i < 100; ++i) hundred.push_back({QStringLiteral("Item %1").arg(i)});
    SetItems(hundred);
    struct Case {
        int from;
        int key;
        int to;
    };
    // A page is ten items: 50 goes to 60 or 40. Steps stop at the ends, so 95 goes to 99 and 5 to
    // 0. From -1, no item, each of the three keys tried goes to item 0, Page Up included.
    for (const Case c :
         {Case{95, Qt::Key_PageDown, 99}, Case{50, Qt::Key_PageDown, 60}, Case{-1, Qt::Key_PageDown, 0},
          Case{5, Qt::Key_PageUp, 0}, Case{50, Qt::Key_PageUp, 40}, Case{-1, Qt::Key_PageUp, 0},
          Case{99, Qt::Key_Down, 99}, Case{-1, Qt::Key_Down, 0}, Case{0, Qt::Key_Up, 0},
          Case{7, Qt::Key_Up, 6}}) {
        SCOPED_TRACE(testing::Message() << c.from << " key " << c.key);
        edit->SetItemIndex(c.from);
        uitest::PressKey(c.key);
        EXPECT_EQ(edit->ItemIndex(), c.to);
        EXPECT_EQ(edit->EditText(), QStringLiteral("Item %1").arg(c.to));
        EXPECT_FALSE(edit->DroppedDown());
    }
}

TEST_F(MultiColumnTest, ItemIndexAtOrAboveTheCountIsIgnoredAndNegativeClears) {
    edit->SetItemIndex(1);
    // With three items, 3 is the first index out of range. The call changes nothing, so item 1 and
    // its text remain.
    edit->SetItemIndex(3);
    EXPECT_EQ(edit->ItemIndex(), 1);
    EXPECT_EQ(edit->EditText(), QStringLiteral("Apricot"));
    edit->SetItemIndex(-1);
    EXPECT_EQ(edit->ItemIndex(), -1);
    EXPECT_TRUE(edit->EditText().isEmpty());
}

TEST_F(MultiColumnTest, ItemsShortOfTheLookupColumnCountAsEmpty) {
    edit->SetLookupColumn(1);
    // The second item has just one text, so in lookup column 1 it counts as an empty string.
    // Searching for an empty text therefore finds index 1, while "Plain" is not found because it
    // stands in column 0.
    SetItems({{"Apple", "red"}, {"Plain"}, {"Banana", "yellow"}});
    EXPECT_EQ(edit->GetItemIndex(QStringLiteral("yellow")), 2);
    EXPECT_EQ(edit->GetItemIndex(QString()), 1);
    EXPECT_EQ(edit->GetItemIndex(QStringLiteral("Plain")), -1);
    edit->SetItemIndex(1);
    EXPECT_TRUE(edit->EditText().isEmpty());
    // The list's type-ahead passes over the short item.
    edit->ShowDropDown();
    ASSERT_TRUE(edit->DroppedDown());
    Type('y');
    EXPECT_EQ(edit->ItemIndex(), 2);
    EXPECT_EQ(edit->EditText(), QStringLiteral("yellow"));
}

TEST_F(MultiColumnTest, TheListsOwnDefaultsOutliveTheFirstLookAndStylesSetLinesAndHeader) {
    // A new control is used because the fixture has already changed the one in edit.
    auto* fresh = grid::CreateDropDown<TZazAdazeZidovoDodaZuda>(form.get());
    EXPECT_EQ(fresh->HeaderColor, 0xFFFFFF);
    EXPECT_EQ(fresh->HeaderColorTo, 0x808080);
    EXPECT_EQ(fresh->LineColor, 0xF1EDEB);
    EXPECT_EQ(fresh->FixedLineColor, 0xD1BBA4);
    EXPECT_EQ(fresh->DropDownHeight(), 200);
    EXPECT_EQ(fresh->DropDownColor, 0xFFFFFF);
    struct Case {
        grid::TRUVIduze style;
        ui::TColor from, to, line, fixed, selection;
    };
    // The same control runs through the styles one after another, so each style has to set all
    // five colours; one it left alone would still show the previous style's value. clNone as the
    // second header colour stands for no gradient.
    for (const Case c :
         {Case{grid::tsOffice2010Blue, 0xEDDBCD, ui::clNone, 0xEEDDCF, 0xEEDDCF, 0x6CD0FF},
          Case{grid::tsWindowsXP, ui::clBtnFace, ui::clBtnFace, 0xC0C0C0, 0x000000, ui::clHighlight},
          Case{grid::tsWindowsVista, 0xFFFDF9, 0xFFFAF0, 0xFCF2DA, 0xFCF2DA, 0xFDF8F1}}) {
        SCOPED_TRACE(c.style);
        fresh->SetComponentStyle(c.style);
        EXPECT_EQ(fresh->HeaderColor, c.from);
        EXPECT_EQ(fresh->HeaderColorTo, c.to);
        EXPECT_EQ(fresh->LineColor, c.line);
        EXPECT_EQ(fresh->FixedLineColor, c.fixed);
        EXPECT_EQ(fresh->SelectionColor, c.selection);
    }
}

// ---- the pop-up ---------------------------------------------------------------------------------

TEST_F(MultiColumnTest, ThePopupShowsWholeRows) {
    // Worked through for rows of 22: 200 - 25 - 2 = 173 holds 7 rows, so the height becomes 181.
    // Rows of 30 fit 5 times, giving 177. With the header strip 151 is left, which holds 6 rows
    // and again gives 181. With a row height counted as 1 all 173 pixels are used and the height
    // stays 200.
    struct Case {
        bool header;
        int rowHeight;
        int height;
    };
    // 200 high: 25 for the list's header row, 2 for the lines, whole rows in the rest; the
    // pop-up's own header strip (22) comes off first. A row height of 0 counts as 1.
    for (const Case c : {Case{false, 22, 25 + 7 * 22 + 2}, Case{false, 30, 25 + 5 * 30 + 2},
                         Case{true, 22, 22 + 25 + 6 * 22 + 2}, Case{false, 0, 200}}) {
        SCOPED_TRACE(testing::Message() << c.header << " " << c.rowHeight);
        edit->DropDownHeader().SetVisible(c.header);
        edit->DropDownRowHeight = c.rowHeight;
        // Makes each turn compute the height from the configured 200 rather than from an earlier
        // opening.
        edit->ResetDropDownSize();
        uitest::FakeClock().Advance(300);
        edit->ShowDropDown();
        ASSERT_TRUE(edit->DroppedDown());
        EXPECT_EQ(edit->DropDownForm()->Height(), c.height);
        edit->HideDropDown(true);
    }
}

TEST_F(MultiColumnTest, TheOpenListFollowsTheHighlightAndEscRestores) {
    edit->SetItemIndex(0);
    edit->ShowDropDown();
    ASSERT_TRUE(edit->DroppedDown());
    EXPECT_EQ(List().Row(), 1);
    // In the open list Down changes the item index and the edit's text right away, before anything
    // is chosen. Esc therefore has to put back the item from the time of opening, and OnSelect
    // must not fire.
    uitest::PressKey(Qt::Key_Down);
    EXPECT_EQ(List().Row(), 2);
    EXPECT_EQ(edit->ItemIndex(), 1);
    EXPECT_EQ(edit->EditText(), QStringLiteral("Apricot"));
    uitest::PressKey(Qt::Key_Escape);
    EXPECT_FALSE(edit->DroppedDown());
    EXPECT_EQ(edit->ItemIndex(), 0);
    EXPECT_EQ(edit->EditText(), QStringLiteral("Apple"));
    EXPECT_EQ(selects, 0);
}

TEST_F(MultiColumnTest, EnterInTheListChoosesTheHighlightedItem) {
    edit->ShowDropDown();
    ASSERT_TRUE(edit->DroppedDown());
    // The list opens without an item but with the highlight on row 1, so two steps lead to row 3,
    // which is item 2. OnSelect counts 1: the Enter, not the steps before it.
    uitest::PressKey(Qt::Key_Down);
    uitest::PressKey(Qt::Key_Down);
    uitest::PressKey(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    EXPECT_FALSE(edit->DroppedDown());
    EXPECT_EQ(edit->ItemIndex(), 2);
    EXPECT_EQ(edit->EditText(), QStringLiteral("Banana"));
    EXPECT_EQ(selects, 1);
}

TEST_F(MultiColumnTest, TheListsTypeAheadSearchesTheLookupColumn) {
    struct Case {
        bool caseSensitive;
        const char* keys;
        int item;  // −1: not found, the item stays and the highlight on the first row
        const char* entry;
    };
    // Keys gather into one entry as long as some item starts with it. With "ab" the a finds
    // "Apple", but nothing starts with "ab", so the search begins again with b alone and finds
    // "Banana". For x that fails too and the entry ends up empty. The case-sensitive "a" finds
    // nothing because the items start with capitals.
    for (const Case c : {Case{false, "a", 0, "A"}, Case{false, "apr", 1, "APR"}, Case{false, "b", 2, "B"},
                         Case{false, "ab", 2, "B"}, Case{false, "x", -1, ""}, Case{true, "a", -1, ""},
                         Case{true, "B", 2, "B"}}) {
        SCOPED_TRACE(testing::Message() << c.caseSensitive << " " << c.keys);
        edit->CaseSensitive = c.caseSensitive;
        edit->SetItemIndex(-1);
        uitest::FakeClock().Advance(300);
        edit->ShowDropDown();
        ASSERT_TRUE(edit->DroppedDown());
        for (const char* k = c.keys; *k; ++k) Type(*k);
        EXPECT_EQ(edit->ItemIndex(), c.item);
        // The entry is compared in upper case, so the check does not depend on the case in which
        // it is kept.
        EXPECT_EQ(edit->LookupEntry().toUpper(), QString::fromUtf8(c.entry));
        if (c.item >= 0) {
            // An item index in ItemIndex, its row (below the header row) in the list.
            EXPECT_EQ(List().Row(), c.item + List().FixedRows());
            EXPECT_EQ(edit->EditText(), edit->Items().Items(c.item).Text.at(0));
        }
        uitest::PressKey(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        EXPECT_FALSE(edit->DroppedDown());
        // When nothing was found the highlight is still on the first row, so Enter chooses item 0;
        // that is why -1 turns into 0 here.
        EXPECT_EQ(edit->ItemIndex(), std::max(c.item, 0)) << "Enter takes the highlighted row";
    }
}

TEST_F(MultiColumnTest, ColumnsShareThePopupWidthInProportion) {
    // With automatic width on, the width would not be left to the 303 set below.
    edit->DropDownAutoWidth = false;
    edit->Columns().Items(0).Width = 100;
    edit->Columns().Items(1).Width = 200;
    edit->SetDropDownWidth(303);
    edit->ShowDropDown();
    ASSERT_TRUE(edit->DroppedDown());
    ASSERT_EQ(edit->DropDownForm()->Width(), 303);
    // 303 / 301 of each width, the rounding error carried to the next column.
    EXPECT_EQ(List().ColWidths(0), 101);
    EXPECT_EQ(List().ColWidths(1), 201);
    // A list column without a definition keeps its width.
    List().SetColCount(3);
    List().SetColWidths(2, 33);
    // Runs the sizing a second time. Column 0 stays at 101 because the widths are worked out from
    // the column definitions; scaling the current 101 again would give 102.
    edit->DropDownFormSizing();
    EXPECT_EQ(List().ColWidths(2), 33);
    EXPECT_EQ(List().ColWidths(0), 101);
}

TEST_F(MultiColumnTest, AListWithoutItemsOpensAndClosesWithoutAChoice) {
    SetItems({});
    // Closing is tried both ways, since the accepting one must not take a row from a list that has
    // none.
    for (bool cancel : {false, true}) {
        uitest::FakeClock().Advance(300);
        edit->ShowDropDown();
        ASSERT_TRUE(edit->DroppedDown());
        Type('a');
        uitest::PressKey(Qt::Key_Down);
        edit->HideDropDown(cancel);
        EXPECT_FALSE(edit->DroppedDown());
        EXPECT_EQ(edit->ItemIndex(), -1);
    }
    // Items added later show below the header row again.
    SetItems({{"Apple"}});
    uitest::FakeClock().Advance(300);
    edit->ShowDropDown();
    // After a spell without items the header row must be back as a fixed row, with the highlight
    // on the first item below it and not on the header.
    EXPECT_EQ(List().FixedRows(), 1);
    EXPECT_EQ(List().Row(), 1);
}

TEST_F(MultiColumnTest, TheWheelInTheListMovesTheHighlightWithoutChoosing) {
    edit->SetItemIndex(0);
    edit->ShowDropDown();
    ASSERT_TRUE(edit->DroppedDown());
    // Unlike the Down key, the wheel moves the highlight alone: the item index stays at 0 and
    // ConfirmSelection is false. So even the accepting close below keeps the old item.
    uitest::Wheel(&List(), 10, 40, -120);
    EXPECT_GT(List().Row(), 1) << "the highlight moved";
    EXPECT_EQ(edit->ItemIndex(), 0);
    EXPECT_FALSE(List().ConfirmSelection());
    edit->HideDropDown(false);
    EXPECT_EQ(edit->ItemIndex(), 0) << "a wheeled row is no choice";
}

TEST_F(MultiColumnTest, AClickOnADataRowChoosesItAndCloses) {
    edit->ShowDropDown();
    ASSERT_TRUE(edit->DroppedDown());
    // Column 0, row 3, which is item 2. The height check makes sure the row is really on view, as
    // a click into an empty rectangle would prove nothing.
    const ui::TRect r = List().CellRect(0, 3);
    ASSERT_GT(r.Bottom, r.Top);
    uitest::MouseDown(&List(), r.Left + 5, r.Top + 5);
    uitest::MouseUp(&List(), r.Left + 5, r.Top + 5);
    uitest::Flush();
    EXPECT_FALSE(edit->DroppedDown());
    EXPECT_EQ(edit->ItemIndex(), 2);
    EXPECT_EQ(selects, 1);
}

// ---- the list grid ------------------------------------------------------------------------------

TEST_F(MultiColumnTest, AnAutoSizedColumnFitsItsWidestImageAndText) {
    // Static because the edit keeps a pointer to the list and is destroyed only after the test
    // body has ended. For the same reason the image is added just once, even if the test is
    // repeated in one run.
    static ui::TImageList images(16, 16);
    if (images.Count() == 0) {
        QImage image(16, 16, QImage::Format_ARGB32);
        image.fill(Qt::red);
        images.Add(image);
    }
    edit->Images = &images;
    // Otherwise the columns would share the pop-up's width in proportion and overwrite the
    // measured widths.
    edit->ColumnSizeWithDropDown = false;
    const QString widest = QStringLiteral("A longer text of the list");
    ui::TCanvas measure;
    // Measuring with the column's own font lets the expected width follow the font instead of
    // being a fixed number.
    measure.Font.Assign(edit->Columns().Items(0).Font());
    const int w = measure.TextWidth(widest);
    struct Case {
        TColumnType type;
        int imageIndex;
        int width;
    };
    // The text needs its width plus 6. An image adds its own 16 and 4 more, but only in an image
    // column and with a valid index: -1 adds nothing, and a text column ignores index 0.
    for (const Case c :
         {Case{ctImage, 0, 16 + 4 + w + 6}, Case{ctImage, -1, w + 6}, Case{ctText, 0, w + 6}}) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.imageIndex);
        edit->Columns().Items(0).AutoSize = true;
        edit->Columns().Items(0).ColumnType = c.type;
        SetItems({{"Short"}, {widest}, {"Mid text"}});
        // SetItems creates new items on each turn, so the image index has to be set after it.
        for (int i = 0; i < 3; ++i) edit->Items().Items(i).ImageIndex = c.imageIndex;
        uitest::FakeClock().Advance(300);
        edit->ShowDropDown();
        ASSERT_TRUE(edit->DroppedDown());
        EXPECT_EQ(List().ColWidths(0), c.width);
        // The measured width is also written to the list's column definition, not just to the
        // grid.
        EXPECT_EQ(List().Columns().Items(0).Width, c.width);
        EXPECT_EQ(List().ColWidths(1), 80) << "not auto-sized";
        edit->HideDropDown(true);
    }
}

TEST_F(MultiColumnTest, WrappedTextSetsTheRowHeight) {
    TDropDownColumn& column = edit->Columns().Items(0);
    column.Wordwrap = true;
    ui::TCanvas measure;
    measure.Font.Assign(column.Font());
    const int lineHeight = measure.TextMetrics().Height;
    // Wide enough for the widest single word plus 2 pixels, but not for two words, as the next
    // check confirms. So the three words must wrap into three lines, whatever the font's measures
    // are.
    column.Width =
        std::max({measure.TextWidth("wwww"), measure.TextWidth("xxxx"), measure.TextWidth("yyyy")}) + 2;
    ASSERT_LT(column.Width, measure.TextWidth("wwww xxxx"));
    edit->ColumnSizeWithDropDown = false;
    SetItems({{"wwww xxxx yyyy"}, {"w"}, {""}});
    edit->ShowDropDown();
    ASSERT_TRUE(edit->DroppedDown());
    // Three lines plus 6 pixels. The one-word and the empty item would need less than the minimum
    // of 24 and get that instead.
    EXPECT_EQ(List().RowHeights(1), 3 * lineHeight + 6);
    EXPECT_EQ(List().RowHeights(2), 24) << "short rows keep the minimum";
    EXPECT_EQ(List().RowHeights(3), 24);
    EXPECT_EQ(List().RowHeights(0), 25) << "the header row";
}

TEST_F(MultiColumnTest, AHeaderWithoutAGradientEndIsFlat) {
    const ui::TColor from = ui::RGB(200, 120, 40);
    struct Case {
        ui::TColor to;
        bool flat;
    };
    for (const Case c : {Case{ui::clNone, true}, Case{ui::RGB(0, 0, 0), false}}) {
        SCOPED_TRACE(c.flat);
        // The header text is removed so that the two sampled pixels show background and not a
        // letter.
        edit->Columns().Items(0).Header.clear();
        edit->HeaderColor = from;
        edit->HeaderColorTo = c.to;
        uitest::FakeClock().Advance(300);
        edit->ShowDropDown();
        ASSERT_TRUE(edit->DroppedDown());
        List().Repaint();
        const int x = 10;
        // One pixel is taken at the top of the header and one near its bottom. Without a gradient
        // end both have the start colour; the turn with a second colour proves that the samples
        // can tell the difference.
        const ui::TColor top = List().SurfacePixel(x, 0),
                         bottom = List().SurfacePixel(x, edit->HeaderHeight - 3);
        EXPECT_EQ(top == from && bottom == from, c.flat) << std::hex << top << " " << bottom;
        edit->HideDropDown(true);
    }
}

TEST_F(MultiColumnTest, TabInTheListDoesNothingAndAltDownCloses) {
    edit->SetItemIndex(1);
    edit->ShowDropDown();
    ASSERT_TRUE(edit->DroppedDown());
    ASSERT_TRUE(List().Focused());
    Press(Qt::Key_Tab, "\t");
    EXPECT_TRUE(edit->DroppedDown());
    EXPECT_TRUE(List().Focused());
    EXPECT_EQ(List().Row(), 2);
    EXPECT_EQ(edit->ItemIndex(), 1);
    // With Alt held, Down closes instead of stepping: the index stays 1, where a plain Down would
    // have gone to item 2.
    uitest::PressKey(Qt::Key_Down, Qt::AltModifier);
    uitest::Flush();
    EXPECT_FALSE(edit->DroppedDown());
    EXPECT_EQ(edit->ItemIndex(), 1);
}

TEST_F(MultiColumnTest, AssignCopiesTheListAndItsItems) {
    // The header height, lookup column and item index are moved away from what the copy starts
    // with, so equal values afterwards must come from Assign.
    edit->HeaderHeight = 30;
    edit->SetLookupColumn(1);
    edit->SetItemIndex(2);
    auto* copy = grid::CreateDropDown<TZazAdazeZidovoDodaZuda>(form.get());
    copy->Assign(edit);
    EXPECT_EQ(copy->Items().Count(), 3);
    EXPECT_EQ(copy->Columns().Count(), 2);
    EXPECT_EQ(copy->Columns().Items(1).Header, QStringLiteral("Colour"));
    EXPECT_EQ(copy->HeaderHeight, 30);
    EXPECT_EQ(copy->LookupColumn(), 1);
    EXPECT_EQ(copy->ItemIndex(), 2);
    // Finding "orange" at index 1 shows that the copy can search its own items, and in the copied
    // lookup column 1.
    EXPECT_EQ(copy->GetItemIndex(QStringLiteral("orange")), 1);
}

}  // namespace
