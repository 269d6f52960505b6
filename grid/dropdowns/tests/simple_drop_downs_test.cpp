// The control, track-bar and memo drop-downs.
#include "fixture.h"
#include "grid/dropdowns/control_drop_down.h"
#include "grid/dropdowns/memo_drop_down.h"
#include "grid/dropdowns/track_bar_drop_down.h"
#include "platform/ui/label.h"

using namespace grid;
using namespace ui;
using dropdowntest::DropDownFixture;

namespace {

// Puts three kinds of drop-down through their paces: one that docks a control it is given, one
// with a track bar and one with a memo. Make places a drop-down on the fixture's form and focuses
// it, so the keys a test presses reach it until the test focuses the memo in the pop-up. The
// checks compare the value held in the pop-up with the text in the edit, and follow what closing
// does to it: Esc returns to the value held at opening, while Enter on the track bar and F4 in the
// memo keep the new one.
class SimpleDropDownsTest : public DropDownFixture {
protected:
    // The new drop-down takes the focus from whatever had it, which matters because PressKey names
    // no target. Calls that leave top alone put their drop-downs in the same place, so a test that
    // makes several either passes different tops or deletes the earlier one.
    template <class T>
    T* Make(int top = 60) {
        T* d = CreateDropDown<T>(form.get());
        d->SetParent(form.get());
        d->SetBounds(10, top, 200, 21);
        d->SetTabStop(true);
        d->SetFocus();
        return d;
    }
};

// The panel of 300 by 200 gives a height of 200 plus two border lines, 202, and each visible strip
// adds 22: 224 with the header, 246 with both. The width stays 300, with nothing added for the
// border. The strips are switched before SetControl, since the size is taken at that moment.
TEST_F(SimpleDropDownsTest, TheControlsSizeAtAssignmentWithTheVisibleStripsSetsThePopupSize) {
    struct Case {
        bool Header, Footer;
        int Height;
    };
    int top = 60;
    for (const Case& c : {Case{false, false, 202}, Case{true, false, 224}, Case{true, true, 246}}) {
        SCOPED_TRACE(c.Height);
        // The drop-downs of earlier rounds stay on the form, so each new one goes 30 lower, at 90,
        // 120 and 150.
        auto* d = Make<TZivUziveriRaviRovi>(top += 30);
        d->DropDownHeader().SetVisible(c.Header);
        d->DropDownFooter().SetVisible(c.Footer);
        auto* panel = new TPanel(form.get());
        panel->SetBounds(0, 0, 300, 200);
        d->SetControl(panel);
        d->ShowDropDown();
        ASSERT_TRUE(d->DroppedDown());
        EXPECT_EQ(d->DropDownForm()->Width(), 300);
        EXPECT_EQ(d->DropDownForm()->Height(), c.Height);
        d->HideDropDown(false);
    }
}

TEST_F(SimpleDropDownsTest, AControlSetsThePopupSizeAndFreeingItLeavesControlNil) {
    auto* d = Make<TZivUziveriRaviRovi>();
    d->DropDownHeader().SetVisible(false);
    d->DropDownFooter().SetVisible(false);
    auto* panel = new TPanel(form.get());
    panel->SetBounds(0, 0, 300, 200);
    d->SetControl(panel);
    // The panel moves to the pop-up's form at the assignment, before the pop-up has ever opened.
    EXPECT_EQ(panel->Parent(), d->DropDownForm());
    d->ShowDropDown();
    ASSERT_TRUE(d->DroppedDown());
    EXPECT_EQ(d->DropDownForm()->Width(), 300);
    EXPECT_EQ(d->DropDownForm()->Height(), 202);
    d->HideDropDown(false);
    delete panel;
    EXPECT_EQ(d->Control(), nullptr);
    // With the panel gone there is nothing to measure, so after the reset the next opening falls
    // back to the least height.
    d->ResetDropDownSize();
    d->ShowDropDown();
    EXPECT_TRUE(d->DroppedDown());
    EXPECT_EQ(d->DropDownForm()->Height(), 50) << "two border lines, grown to the pop-up's least height";
    d->HideDropDown(false);
}

TEST_F(SimpleDropDownsTest, AControlAssignedWhileLoadingIsDockedWhenLoadingEnds) {
    auto* d = Make<TZivUziveriRaviRovi>();
    auto* panel = new TPanel(form.get());
    panel->SetParent(form.get());
    d->BeginLoading();
    d->SetControl(panel);
    EXPECT_EQ(panel->Parent(), form.get());
    // Until this call the panel must stay where it was, because SetControl during loading only
    // remembers it. The cast makes the name lookup and the access check those of TComponent.
    static_cast<TComponent*>(d)->Loaded();
    EXPECT_EQ(panel->Parent(), d->DropDownForm());
}

// The position runs from 0 to 10, Down raises it and Up lowers it, and the edit shows it as text
// that cannot be typed over.
TEST_F(SimpleDropDownsTest, TheTrackBarStepsWithTheKeysWithinItsRangeAndFollowsADrag) {
    auto* d = Make<TVarIdidoVurEredIrod>();
    EXPECT_EQ(d->Text(), "0");
    EXPECT_FALSE(d->EditorEnabled());
    std::vector<int> changes;
    // Set before the Up at 0, so an event for a step that changes nothing would appear in the list
    // and break the comparison with 1, 2, 3.
    d->OnTrackChange = [&](TControl*) { changes.push_back(d->Position()); };
    uitest::PressKey(Qt::Key_Up);
    EXPECT_EQ(d->Text(), "0") << "Up at 0 stays";
    for (int i = 0; i < 3; ++i) uitest::PressKey(Qt::Key_Down);
    EXPECT_EQ(d->Text(), "3");
    EXPECT_EQ(changes, (std::vector<int>{1, 2, 3}));
    d->SetPosition(10);
    uitest::PressKey(Qt::Key_Down);
    EXPECT_EQ(d->Text(), "10") << "Down at 10 stays";
    // A drag over the edit: 5 pixels with PageSize 2 add 2; a PageSize below 1 counts as 1.
    struct Case {
        int PageSize, Start, Dx, Position;
    };
    // The pixels are divided by PageSize and the remainder is dropped: 5 / 2 adds 2 to 4, 1 / 2
    // adds 0, and with PageSize 0 taken as 1, 3 / 1 adds 3.
    for (const Case& c : {Case{2, 4, 5, 6}, Case{2, 4, 1, 4}, Case{0, 4, 3, 7}}) {
        SCOPED_TRACE(c.PageSize);
        d->SetPageSize(c.PageSize);
        d->SetPosition(c.Start);
        uitest::MouseDown(d, 20, 5);
        uitest::MouseMove(d, 20 + c.Dx, 5, Qt::LeftButton);
        uitest::MouseUp(d, 20 + c.Dx, 5);
        EXPECT_EQ(d->Position(), c.Position);
        EXPECT_EQ(d->Text(), QString::number(c.Position));
        // The press on the edit may have opened the pop-up as well, and the next round needs it
        // closed.
        if (d->DroppedDown()) d->HideDropDown(false);
        uitest::FakeClock().Advance(300);
    }
}

TEST_F(SimpleDropDownsTest, TheTrackBarKeepsItsPositionForATextThatIsNoIntegerOrOutOfItsRange) {
    auto* d = Make<TVarIdidoVurEredIrod>();
    d->SetPosition(4);
    // 99999999999 is more than a 32-bit int holds, so it is as little an integer here as "abc".
    // The 7 is the one usable text and comes last.
    for (const char* text : {"abc", "99999999999", "7"}) {
        SCOPED_TRACE(text);
        d->SetText(text);
    }
    EXPECT_EQ(d->Position(), 7);
    d->SetText("abc");
    EXPECT_EQ(d->Position(), 7);
    d->SetText("25");
    EXPECT_EQ(d->Position(), 10) << "clamped by the track bar";
    d->ShowDropDown();
    ASSERT_TRUE(d->DroppedDown());
    EXPECT_EQ(d->TrackBar()->Position(), 10);
    // Moving the open track bar writes through to the text and the position at once, without
    // waiting for the pop-up to close.
    d->TrackBar()->SetPosition(2);
    EXPECT_EQ(d->Text(), "2");
    EXPECT_EQ(d->Position(), 2);
}

TEST_F(SimpleDropDownsTest, EscBringsBackThePositionTheTrackBarOpenedWith) {
    auto* d = Make<TVarIdidoVurEredIrod>();
    // Positions set without SetText: the property, then the keys over the closed edit.
    d->SetPosition(5);
    uitest::PressKey(Qt::Key_Down);
    ASSERT_EQ(d->Text(), "6");
    // From 6 the first round moves to 9, goes back to 6 and keeps 7; the second moves to 10, goes
    // back to 7 and keeps 8. A third would ask for 11, beyond the range.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const int opened = d->Position();
        uitest::FakeClock().Advance(300);
        d->ShowDropDown();
        ASSERT_TRUE(d->DroppedDown());
        d->TrackBar()->SetPosition(opened + 3);
        ASSERT_EQ(d->Text(), QString::number(opened + 3));
        uitest::PressKey(Qt::Key_Escape);
        uitest::Flush();
        EXPECT_FALSE(d->DroppedDown());
        EXPECT_EQ(d->Position(), opened);
        EXPECT_EQ(d->Text(), QString::number(opened));
        // Enter keeps the moved position, and the next Esc comes back to that one.
        d->ShowDropDown();
        d->TrackBar()->SetPosition(opened + 1);
        uitest::PressKey(Qt::Key_Return);
        uitest::Flush();
        EXPECT_FALSE(d->DroppedDown());
        EXPECT_EQ(d->Position(), opened + 1);
    }
}

TEST_F(SimpleDropDownsTest, EscBringsBackTheWholeMemoTextThePopupOpenedWith) {
    for (bool editable : {false, true}) {
        SCOPED_TRACE(editable);
        auto* d = Make<TRazAvarIvovOzov>();
        d->SetEditorEnabled(editable);
        const QStringList lines{"Paddock notes", "Resown in autumn", "Lime in spring"};
        d->SetMemoText(lines);
        // Read back rather than written out, because the edit's text depends on the mode: with the
        // editor disabled, further lines are marked by dots.
        const QString shown = d->EditText();
        d->ShowDropDown();
        ASSERT_TRUE(d->DroppedDown());
        d->Memo()->SetFocus();
        // An empty selection at 0 puts the caret before the first letter, so the typed key lands
        // in front of the first line.
        d->Memo()->SetSel(0, 0);
        uitest::PressKey(Qt::Key_Z, Qt::NoModifier, "z");
        ASSERT_EQ(d->MemoText()[0], "zPaddock notes");
        uitest::PressKey(Qt::Key_Escape);
        uitest::Flush();
        EXPECT_FALSE(d->DroppedDown());
        EXPECT_EQ(d->MemoText(), lines);
        EXPECT_EQ(d->EditText(), shown);
        // The next opening starts from the text then kept: F4 keeps a change, Esc goes back to it.
        uitest::FakeClock().Advance(300);
        d->ShowDropDown();
        d->Memo()->SetFocus();
        d->Memo()->SetSel(0, 0);
        uitest::PressKey(Qt::Key_Y, Qt::NoModifier, "y");
        uitest::PressKey(Qt::Key_F4);
        uitest::Flush();
        const QStringList kept{"yPaddock notes", "Resown in autumn", "Lime in spring"};
        ASSERT_EQ(d->MemoText(), kept);
        uitest::FakeClock().Advance(300);
        d->ShowDropDown();
        d->Memo()->SetFocus();
        d->Memo()->SelectAll();
        uitest::PressKey(Qt::Key_Delete);
        // Joined before the test, so that no lines at all and one empty line both count as empty.
        ASSERT_TRUE(d->MemoText().join(QString()).isEmpty());
        uitest::PressKey(Qt::Key_Escape);
        uitest::Flush();
        EXPECT_EQ(d->MemoText(), kept);
        // The next round makes its drop-down at the same place, so this one has to go first.
        delete d;
    }
}

TEST_F(SimpleDropDownsTest, TheMemoShowsItsFirstLineAndMarksMoreInANonEditableEdit) {
    auto* d = Make<TRazAvarIvovOzov>();
    d->SetEditorEnabled(false);
    d->SetMemoText({"abc", "def"});
    EXPECT_EQ(d->EditText(), "abc...");
    d->SetMemoText({"abc"});
    EXPECT_EQ(d->EditText(), "abc");
    d->SetMemoText({QString(200, QLatin1Char('w'))});
    EXPECT_TRUE(d->EditText().endsWith("...")) << "a line too wide is shortened";
    // The dots count too: a size below 200 means at most 196 letters were kept.
    EXPECT_LT(d->EditText().size(), 200);
}

TEST_F(SimpleDropDownsTest, EnterBreaksALineInTheMemoAndEscRestoresTheOpeningText) {
    auto* d = Make<TRazAvarIvovOzov>();
    d->SetText("first");
    EXPECT_EQ(d->MemoText(), QStringList{"first"});
    d->ShowDropDown();
    ASSERT_TRUE(d->DroppedDown());
    EXPECT_EQ(d->Memo()->Lines()[0], "first");
    d->Memo()->SetFocus();
    d->Memo()->SetSel(5, 5);
    // The memo takes Enter as a line break, unlike the track bar's pop-up, which Enter closes.
    // That leaves F4 as the key that closes and keeps the text.
    uitest::PressKey(Qt::Key_Return);
    uitest::PressKey(Qt::Key_X, Qt::NoModifier, "x");
    EXPECT_TRUE(d->DroppedDown()) << "Enter stays in the memo";
    EXPECT_EQ(d->MemoText(), (QStringList{"first", "x"}));
    EXPECT_EQ(d->EditText(), "first");
    uitest::PressKey(Qt::Key_Escape);
    uitest::Flush();
    EXPECT_FALSE(d->DroppedDown());
    EXPECT_EQ(d->Text(), "first");
    EXPECT_EQ(d->MemoText(), QStringList{"first"});
    // F4 closes keeping what was typed.
    d->ShowDropDown();
    d->Memo()->SetFocus();
    d->Memo()->SetSel(0, 0);
    uitest::PressKey(Qt::Key_Y, Qt::NoModifier, "y");
    uitest::PressKey(Qt::Key_F4);
    uitest::Flush();
    EXPECT_FALSE(d->DroppedDown());
    EXPECT_EQ(d->MemoText(), QStringList{"yfirst"});
    EXPECT_EQ(d->Text(), "yfirst");
}

TEST_F(SimpleDropDownsTest, AutoDropOpensOnEntryButNotWhenEscGivesTheFocusBack) {
    TEdit* other = new TEdit(form.get());
    other->SetParent(form.get());
    other->SetBounds(10, 150, 100, 21);
    auto* d = Make<TRazAvarIvovOzov>();
    d->AutoDrop = true;
    // Make focused the drop-down before AutoDrop was set. The focus has to leave and come back for
    // an entry that can open the pop-up.
    other->SetFocus();
    d->SetFocus();
    ASSERT_TRUE(d->DroppedDown());
    d->Memo()->SetFocus();
    uitest::PressKey(Qt::Key_Escape);
    uitest::Flush();
    EXPECT_FALSE(d->DroppedDown());
    EXPECT_TRUE(d->Focused());
    // The pop-up stays closed although the focus is back in the edit, and not because the property
    // was switched off: the next real entry still finds it set.
    EXPECT_TRUE(d->AutoDrop);
}

}  // namespace
