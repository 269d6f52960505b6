// The detail drop-down: completion of the typed text, Backspace, Enter, Esc, Down while closed and
// the half-second type-ahead burst.
#include "grid/dropdowns/detail_drop_down.h"

#include "picker_fixture.h"
#include "platform/ui/screen.h"

namespace {

using dropdowntest::PickerFixture;
using grid::TDerOvurarIzazAziv;

class DetailTest : public PickerFixture<TDerOvurarIzazAziv> {
protected:
    void SetUp() override {
        PickerFixture::SetUp();
        // Apple and Apricot part at the third letter, so the tests can steer between them; Banana
        // has its first letter to itself.
        for (const char* c : {"Apple", "Apricot", "Banana"})
            edit->Items().Add().SetCaption(QString::fromUtf8(c));
        edit->OnSelect = [this](ui::TControl*) { ++selects; };
    }
    // The edit text and its selected part.
    QString Selected() const { return edit->EditText().mid(edit->SelStart(), edit->SelLength()); }
    int selects = 0;
};

// The typed letters stay as typed and the rest of the caption is added as a selection: a gives
// apple, not Apple, with pple selected. The next key replaces that selection, so p makes ap, which
// completes to apple again, and r makes apr, which matches Apricot.
TEST_F(DetailTest, TypingCompletesToTheFirstMatchingCaption) {
    Type('a');
    EXPECT_EQ(edit->EditText(), QStringLiteral("apple"));
    EXPECT_EQ(Selected(), QStringLiteral("pple"));
    Type('p');
    Type('r');
    EXPECT_EQ(edit->EditText(), QStringLiteral("apricot"));
    EXPECT_EQ(Selected(), QStringLiteral("icot"));
    EXPECT_EQ(edit->ItemIndex(), 1);
    EXPECT_EQ(selects, 0);  // a completion alone selects without the event
}

TEST_F(DetailTest, MatchCaseDecidesWhetherLowerCaseFindsACapital) {
    struct Case {
        bool matchCase;
        char key;
        const char* text;
    };
    // Without MatchCase b finds Banana and the text keeps the typed b, giving banana. With it b
    // matches no caption and stays alone.
    for (const Case c : {Case{false, 'B', "Banana"}, Case{false, 'b', "banana"}, Case{true, 'b', "b"},
                         Case{true, 'B', "Banana"}}) {
        edit->SetText(QString());
        edit->MatchCase = c.matchCase;
        Type(c.key);
        EXPECT_EQ(edit->EditText(), QString::fromUtf8(c.text)) << c.matchCase << c.key;
    }
}

// Backspace removes the selected pple, which would return at once if a were completed again, so
// WorkMode goes off. The next typed letter turns it on and ap completes as usual.
TEST_F(DetailTest, BackspaceStopsCompletionUntilAnotherKey) {
    Type('a');
    ASSERT_EQ(edit->EditText(), QStringLiteral("apple"));
    uitest::PressKey(Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"));
    EXPECT_FALSE(edit->WorkMode());
    EXPECT_EQ(edit->EditText(), QStringLiteral("a"));
    Type('p');
    EXPECT_TRUE(edit->WorkMode());
    EXPECT_EQ(edit->EditText(), QStringLiteral("apple"));
}

TEST_F(DetailTest, EnterOnAnExactCaptionSelectsIt) {
    // Setting the text does not select an item, so the index stays -1 until Enter compares the
    // text with the captions.
    edit->SetText(QStringLiteral("Banana"));
    ASSERT_EQ(edit->ItemIndex(), -1);
    uitest::PressKey(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    EXPECT_EQ(edit->ItemIndex(), 2);
    EXPECT_EQ(selects, 1);
    // Already selected after a completion: no second event.
    edit->SetText(QString());
    Type('b');
    uitest::PressKey(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    EXPECT_EQ(selects, 1);
    // A text no caption has changes nothing.
    edit->SetText(QStringLiteral("Cherry"));
    uitest::PressKey(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    EXPECT_EQ(edit->ItemIndex(), 2);
    EXPECT_EQ(selects, 1);
}

// Down in the open list changes the index at once, so Esc has to bring back both the item and its
// text from the time of opening.
TEST_F(DetailTest, EscRestoresTheItemOfTheOpening) {
    edit->SetItemIndex(0);
    edit->ShowDropDown();
    ASSERT_TRUE(edit->DroppedDown());
    uitest::PressKey(Qt::Key_Down);
    EXPECT_EQ(edit->ItemIndex(), 1);
    EXPECT_TRUE(edit->DroppedDown());
    uitest::PressKey(Qt::Key_Escape);
    EXPECT_FALSE(edit->DroppedDown());
    EXPECT_EQ(edit->ItemIndex(), 0);
    EXPECT_EQ(edit->EditText(), QStringLiteral("Apple"));
}

TEST_F(DetailTest, TheFirstOpeningLaysTheRowsOutAtThePopupsWidthAndAClickChoosesOne) {
    edit->ShowDropDown();
    ASSERT_TRUE(edit->DroppedDown());
    grid::TZvCustomItemSelector* s = edit->ItemSelector();
    grid::TCustomItemSelector* panel = s->Panel();
    // The rows should fill the pop-up's width less a system border on each side and 4 more pixels.
    // The check for more than 100 keeps a pop-up that was not laid out from passing with tiny
    // rows.
    const int rowWidth = edit->DropDownForm()->Width() - 2 * ui::GetSystemMetrics(ui::SM_CXBORDER) - 4;
    ASSERT_GT(rowWidth, 100);
    for (int i = 0; i < 3; ++i) {
        const ui::TRect r = panel->GetItemRect(i);
        EXPECT_EQ(r.Width(), rowWidth) << i;
        EXPECT_EQ(r.Height(), edit->ItemHeight) << i;
    }
    EXPECT_LE(panel->Width(), s->ClientWidth());
    // The rows are painted: the caption's dark pixels in the third row.
    panel->Repaint();
    const ui::TRect third = panel->GetItemRect(2);
    // Counts pixels with a red part below 100 in the row's first 60 columns, where the caption
    // starts; a light row without text would stay at zero.
    int dark = 0;
    for (int y = third.Top; y < third.Bottom; ++y)
        for (int x = third.Left; x < third.Left + 60; ++x)
            if (ui::GetRValue(panel->SurfacePixel(x, y)) < 100) ++dark;
    EXPECT_GT(dark, 10);
    const int y = (third.Top + third.Bottom) / 2;
    uitest::MouseMove(panel, third.Left + 20, y);
    uitest::MouseDown(panel, third.Left + 20, y);
    uitest::MouseUp(panel, third.Left + 20, y);
    uitest::Flush();
    EXPECT_EQ(edit->ItemIndex(), 2);
    EXPECT_EQ(edit->EditText(), QStringLiteral("Banana"));
    EXPECT_FALSE(edit->DroppedDown());
    EXPECT_EQ(selects, 1);
}

// The first Down goes from -1 to 0. Of the three that follow, two reach index 2 and the last stays
// there without an event, hence three events for four keys.
TEST_F(DetailTest, DownWhileClosedStepsWithoutWrapping) {
    uitest::PressKey(Qt::Key_Down);
    EXPECT_EQ(edit->ItemIndex(), 0);
    EXPECT_EQ(edit->EditText(), QStringLiteral("Apple"));
    uitest::PressKey(Qt::Key_Down);
    uitest::PressKey(Qt::Key_Down);
    uitest::PressKey(Qt::Key_Down);
    EXPECT_EQ(edit->ItemIndex(), 2);
    EXPECT_EQ(selects, 3);
}

// Later keys do not extend the half second: a comes at 0 ms, p at 200 ms, and at 550 ms the search
// is empty although p is just 350 ms old.
TEST_F(DetailTest, ABurstLongerThanHalfASecondStartsOver) {
    edit->ShowDropDown();  // loads the selector
    edit->HideDropDown(true);
    Type('a');
    EXPECT_EQ(edit->CurSearch(), QStringLiteral("A"));
    uitest::FakeClock().Advance(200);
    Type('p');
    EXPECT_EQ(edit->CurSearch(), QStringLiteral("AP"));
    // Half a second after the first key the search is cleared, however late the last key came.
    uitest::FakeClock().Advance(350);
    EXPECT_TRUE(edit->CurSearch().isEmpty());
    Type('b');
    EXPECT_EQ(edit->CurSearch(), QStringLiteral("B"));
    // Keys that type nothing printable never enter it.
    uitest::PressKey(Qt::Key_Shift);
    uitest::PressKey(Qt::Key_F3);
    EXPECT_EQ(edit->CurSearch(), QStringLiteral("B"));
}

}  // namespace
