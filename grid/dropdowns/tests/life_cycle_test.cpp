// Opening, placing, sizing and closing the pop-up of a drop-down edit.
#include "fixture.h"
#include "platform/ui/buttons.h"
#include "platform/ui/label.h"
#include "platform/ui/popups.h"

using namespace grid;
using namespace ui;
using dropdowntest::DropDownFixture;

namespace {

// The tests here drive one drop-down edit through its pop-up's life: they open it by call, key,
// button or mouse press, then read back where it stands, how large it is, why it closed and what
// text is left in the edit. The form, the edit and the pop-up come from the fixture, and time
// comes from a fake clock that moves on when a test advances it. A size dragged by the user stays
// with the edit from one opening to the next, so loops that need the configured size call
// ResetDropDownSize. HideDropDown(false) is the accepting close, while a cancelling one restores
// the text.
class LifeCycleTest : public DropDownFixture {};

TEST_F(LifeCycleTest, PlacedBelowOverlappingTheBorderOrAboveWhenItReachesTheScreenBottom) {
    edit->SetDropDownHeight(200);
    edit->SetDropDownWidth(150);
    struct Case {
        TDropPosition Position;
        int AnchorY;  // wanted screen y of the edit's top
        bool Below;
    };
    // The limit is counted from the edit's top, not from where the pop-up will start. At 567 the
    // sum stays under 768 and the pop-up goes below; at 568 it reaches 768 exactly and the pop-up
    // goes above, with its top at 568 - 200 = 368. The dpDown and dpUp cases show that a fixed
    // position skips this test.
    const Case cases[] = {
        {dpAuto, 300, true},  {dpAuto, 567, true},  // 567 + 200 = 767 < 768
        {dpAuto, 568, false}, {dpDown, 700, true},  // dpDown runs off the screen
        {dpUp, 300, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.AnchorY);
        // The edit moves with its form, so shifting the form by the difference between the wanted
        // and the current anchor puts the edit's top on the wanted screen row.
        form->SetTop(form->Top() + c.AnchorY - Anchor().Y);
        ASSERT_EQ(Anchor().Y, c.AnchorY);
        edit->DropPosition = c.Position;
        edit->ResetDropDownSize();
        edit->ShowDropDown();
        ASSERT_TRUE(edit->DroppedDown());
        EXPECT_TRUE(Popup()->Visible());
        EXPECT_EQ(Popup()->Left(), Anchor().X);
        // Below, the pop-up starts one pixel inside the edit, so the two borders share a row.
        // Above, there is no overlap: with the anchor at 300 it covers rows 100 to 299.
        EXPECT_EQ(Popup()->Top(), c.Below ? Anchor().Y + edit->Height() - 1 : Anchor().Y - 200);
        EXPECT_EQ(Popup()->Width(), 150);
        EXPECT_EQ(Popup()->Height(), 200);
        edit->HideDropDown(false);
        EXPECT_FALSE(edit->DroppedDown());
    }
}

TEST_F(LifeCycleTest, PulledLeftToTheWorkAreaButNotOnAMonitorLeftOfThePrimary) {
    // The primary monitor's work area ends at 1000 although the monitor reaches 1024, so a pop-up
    // aligned to the wrong rectangle gives a different result. The second monitor lies at negative
    // x.
    TScreenScope twoMonitors(std::make_unique<TFixedScreen>(
        std::vector<TMonitor>{{0, {0, 0, 1024, 768}, {0, 0, 1000, 728}, true},
                              {1, {-1024, 0, 0, 768}, {-1024, 0, 0, 728}, false}}));
    edit->SetDropDownWidth(300);
    edit->SetDropDownHeight(100);
    struct Case {
        int AnchorX;
        int Left;
    };
    // At 500 the right edge is 800 and fits. At 800 it would be 1100, so the pop-up is pulled left
    // to 1000 - 300 = 700. At -200 it would reach 100, across the border between the monitors, and
    // still it stays where the edit is.
    const Case cases[] = {{500, 500}, {800, 700}, {-200, -200}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.AnchorX);
        form->SetLeft(form->Left() + c.AnchorX - Anchor().X);
        edit->ShowDropDown();
        EXPECT_EQ(Popup()->Left(), c.Left);
        edit->HideDropDown(false);
        edit->ResetDropDownSize();
    }
}

TEST_F(LifeCycleTest, TheSizeGivenByTheCornerOrTheGripIsRememberedUntilTheSettingChanges) {
    edit->SetDropDownWidth(150);
    edit->SetDropDownHeight(120);
    // The first turn drags the pop-up's own corner, the second the grip in the footer; both must
    // end in the same remembered size.
    for (bool grip : {false, true}) {
        SCOPED_TRACE(grip);
        edit->ResetDropDownSize();
        edit->DropDownFooter().SetVisible(grip);
        edit->ShowDropDown();
        ASSERT_EQ(Popup()->Width(), 150);
        // On the grip turn this also switches the corner off, so the resize there can come from
        // the footer alone.
        edit->DropDownForm()->Sizeable = !grip;  // the corner resizes only a pop-up made sizeable
        TControl* target = Popup();
        // Two pixels in from the right and bottom edges of the 150 by 120 pop-up, which is inside
        // its resizing corner.
        int x = 148, y = 118;
        if (grip) {
            target = edit->DropDownForm()->Footer();
            x = target->Width() - 4;
            y = target->Height() - 4;
        }
        uitest::MouseDown(target, x, y);
        EXPECT_TRUE(SizeTracking());
        // The rest of the drag in the pop-up's coordinates (the footer moves with its bottom edge).
        const TPoint at = Popup()->ScreenToClient(target->ClientToScreen({x, y}));
        uitest::MouseMove(Popup(), at.X + 30, at.Y + 40, Qt::LeftButton);
        uitest::MouseUp(Popup(), at.X + 30, at.Y + 40);
        EXPECT_FALSE(SizeTracking());
        // The drag adds its distance to the size at the press: 150 + 30 = 180 and 120 + 40 = 160.
        // The second opening must show the same numbers without another drag.
        EXPECT_EQ(Popup()->Width(), 180);
        EXPECT_EQ(Popup()->Height(), 160);
        edit->HideDropDown(false);
        edit->ShowDropDown();
        EXPECT_EQ(Popup()->Width(), 180);
        EXPECT_EQ(Popup()->Height(), 160);
        edit->HideDropDown(false);
    }
    // The same value forgets nothing; a new width forgets only the width; -5 is no height.
    edit->SetDropDownWidth(150);
    EXPECT_EQ(edit->UserDropDownWidth(), 180);
    // A negative height is refused as a whole: the configured 120 stays, and so does the dragged
    // 160.
    edit->SetDropDownHeight(-5);
    EXPECT_EQ(edit->DropDownHeight(), 120);
    EXPECT_EQ(edit->UserDropDownHeight(), 160);
    // Zero differs from the configured 150, so the dragged width is dropped and reads -1, meaning
    // none. The height is kept apart from it and stays at 160.
    edit->SetDropDownWidth(0);
    EXPECT_EQ(edit->UserDropDownWidth(), -1);
    EXPECT_EQ(edit->UserDropDownHeight(), 160);
    edit->ShowDropDown();
    EXPECT_EQ(Popup()->Width(), edit->Width());  // automatic: the edit's width
    EXPECT_EQ(Popup()->Height(), 160);
}

TEST_F(LifeCycleTest, TheCornerResizesOnlyAPopupMadeSizeable) {
    // A content control over the client area, inside the form's one-pixel border.
    auto* panel = new TPanel(form.get());
    panel->SetBounds(0, 0, 150, 100);
    edit->SetControl(panel);
    edit->DropDownFooter().SetVisible(false);
    // The order matters: Sizeable is switched on for the second turn and not switched back, so the
    // turn without it has to come first.
    for (bool sizeable : {false, true}) {
        SCOPED_TRACE(sizeable);
        uitest::FakeClock().Advance(300);
        if (sizeable) edit->DropDownForm()->Sizeable = true;
        edit->ShowDropDown();
        ASSERT_TRUE(edit->DroppedDown());
        // The edit's own DropDownSizeable is true in both turns, yet the corner works in the
        // second one only. It is the pop-up form's flag that decides.
        EXPECT_TRUE(edit->DropDownSizeable);
        EXPECT_EQ(edit->DropDownForm()->Sizeable, sizeable);
        // The form's own bottom-right pixel, on its border, inside the 10-pixel corner.
        const int w = Popup()->Width(), x = w - 1, y = Popup()->Height() - 1;
        uitest::MouseDown(Popup(), x, y);
        EXPECT_EQ(SizeTracking(), sizeable);
        uitest::MouseMove(Popup(), x + 20, y + 20, Qt::LeftButton);
        uitest::MouseUp(Popup(), x + 20, y + 20);
        EXPECT_FALSE(SizeTracking());
        EXPECT_EQ(Popup()->Width(), sizeable ? w + 20 : w);
        edit->HideDropDown(false);
        // Without this the enlarged size of a successful drag would carry over into a later
        // opening.
        edit->ResetDropDownSize();
    }
}

TEST_F(LifeCycleTest, EscInTheEditWhileThePopupIsOpenIsThePopupsAlone) {
    // A dialog's cancel button and the edit's parent must not take the Esc that closes the pop-up.
    auto* cancel = new TButton(form.get());
    cancel->SetParent(form.get());
    cancel->SetBounds(250, 20, 60, 24);
    cancel->Cancel = true;
    int cancels = 0;
    cancel->OnClick = [&](TControl*) { ++cancels; };
    std::vector<bool> dropUps;
    edit->OnDropUp = [&](TControl*, bool cancelled) { dropUps.push_back(cancelled); };
    edit->SetText("alpha");
    edit->ShowDropDown();
    ASSERT_TRUE(edit->DroppedDown());
    // The edit holds the focus with the pop-up open (the pop-up lets the activation go).
    edit->DropDownForm()->BlockActivate = true;
    ActivateForm(form.get());
    edit->SetFocus();
    // The block is needed just while the activation moves to the form, which would otherwise close
    // the pop-up. It is lifted before Esc so that the key meets the normal state.
    edit->DropDownForm()->BlockActivate = false;
    ASSERT_TRUE(edit->Focused());
    edit->SetSelText("beta");
    uitest::PressKey(Qt::Key_Escape);
    uitest::Flush();
    EXPECT_FALSE(edit->DroppedDown());
    // Comparing the whole list checks two things at once: the closing was reported as cancelled,
    // and it was reported once.
    EXPECT_EQ(dropUps, std::vector<bool>{true});
    EXPECT_EQ(edit->Text(), "alpha");
    EXPECT_EQ(cancels, 0);
    // With the pop-up closed the Esc goes on to the dialog.
    uitest::PressKey(Qt::Key_Escape);
    uitest::Flush();
    EXPECT_GT(cancels, 0);
}

TEST_F(LifeCycleTest, TheButtonClickThatClosesDoesNotReopenOneAfterTheGuardDoesAndARightClickNever) {
    ClickButton(Qt::RightButton);
    EXPECT_FALSE(edit->DroppedDown());
    ClickButton();
    ASSERT_TRUE(edit->DroppedDown());
    // The open pop-up holds the activation, so a click on the edit's button takes it away. That is
    // why the closing click could reopen the pop-up at once if nothing held it back.
    EXPECT_EQ(ActiveForm(), Popup());
    ClickButton();
    EXPECT_FALSE(edit->DroppedDown());
    EXPECT_FALSE(Popup()->Visible());
    uitest::FakeClock().Advance(100);
    ClickButton();
    EXPECT_FALSE(edit->DroppedDown()) << "within 250 ms of losing the activation";
    // 100 + 151 = 251 ms since the closing, just past the guard. The refused click in between must
    // not have restarted the count, or 151 ms would be too few.
    uitest::FakeClock().Advance(151);
    ClickButton();
    EXPECT_TRUE(edit->DroppedDown());
}

TEST_F(LifeCycleTest, ARefusedOpeningRanItsFirstStepsAndShowsNothing) {
    std::vector<std::string> log;
    edit->OnBeforeDropDown = [&](TControl*) { log.push_back("before"); };
    // The handler refuses through the reference parameter. OnBeforeDropDown has already run by
    // then, so it is no sign that the pop-up will appear.
    edit->OnDropDown = [&](TControl*, bool& accept) {
        log.push_back("drop");
        accept = false;
    };
    edit->ShowDropDown();
    EXPECT_EQ(log, (std::vector<std::string>{"before", "drop"}));
    EXPECT_FALSE(edit->DroppedDown());
    EXPECT_FALSE(Popup()->Visible());
}

TEST_F(LifeCycleTest, EscRestoresTheLastSetTextAndEnterKeepsTheNewOne) {
    std::vector<int> dropUps;
    edit->OnDropUp = [&](TControl*, bool cancelled) { dropUps.push_back(cancelled ? 1 : 0); };
    struct Case {
        int Key;
        QString Text;
        int Cancelled;
    };
    for (const Case& c : {Case{Qt::Key_Escape, "alpha", 1}, Case{Qt::Key_Return, "beta", 0}}) {
        edit->SetText("alpha");
        edit->ShowDropDown();
        ASSERT_EQ(ActiveForm(), Popup());
        // Selecting everything makes the next call replace the whole text; otherwise the result
        // would mix both words.
        edit->SelectAll();
        edit->SetSelText("beta");  // what a list in the pop-up does while it is open
        uitest::PressKey(c.Key);
        uitest::Flush();
        EXPECT_FALSE(edit->DroppedDown());
        EXPECT_EQ(edit->Text(), c.Text);
        ASSERT_FALSE(dropUps.empty());
        EXPECT_EQ(dropUps.back(), c.Cancelled);
        EXPECT_TRUE(edit->Focused()) << "the edit takes the focus back";
    }
    // One report for each of the two closings, none doubled by the loss of activation that goes
    // with it.
    EXPECT_EQ(dropUps.size(), 2u);
}

TEST_F(LifeCycleTest, AltDownAndF4ToggleFromTheEditAndFromThePopup) {
    struct Case {
        int Key;
        Qt::KeyboardModifiers Mods;
    };
    for (const Case& c : {Case{Qt::Key_Down, Qt::AltModifier}, Case{Qt::Key_Up, Qt::AltModifier},
                          Case{Qt::Key_F4, Qt::NoModifier}}) {
        SCOPED_TRACE(c.Key);
        ASSERT_TRUE(edit->Focused());
        // The first press reaches the focused edit and opens; the second reaches the pop-up, which
        // has the focus by then, and closes. The focus check at the top of the next turn confirms
        // that the edit got it back.
        uitest::PressKey(c.Key, c.Mods);
        uitest::Flush();
        EXPECT_TRUE(edit->DroppedDown());
        uitest::PressKey(c.Key, c.Mods);
        uitest::Flush();
        EXPECT_FALSE(edit->DroppedDown());
    }
}

TEST_F(LifeCycleTest, ANonEditableEditSwallowsMovingKeysButTabStillMovesOn) {
    TEdit* next = new TEdit(form.get());
    next->SetParent(form.get());
    next->SetBounds(10, 100, 100, 21);
    next->SetTabStop(true);
    edit->SetText("abcdef");
    edit->SetEditorEnabled(false);
    edit->SetFocus();
    // The caret stands inside the six characters, so each of the four keys would have somewhere to
    // move it: to 1, 3, 0 or 6.
    edit->SetSel(2, 2);
    for (int key : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Home, Qt::Key_End}) {
        uitest::PressKey(key);
        EXPECT_EQ(edit->SelStart(), 2) << key;
    }
    // A press on the edit opens the pop-up.
    uitest::MouseDown(edit, 20, 5);
    uitest::MouseUp(edit, 20, 5);
    EXPECT_TRUE(edit->DroppedDown());
    uitest::PressKey(Qt::Key_Escape);
    EXPECT_FALSE(edit->DroppedDown());
    ASSERT_TRUE(edit->Focused());
    uitest::PressKey(Qt::Key_Tab);
    EXPECT_TRUE(next->Focused());
}

TEST_F(LifeCycleTest, AnotherFormTakingTheActivationClosesButAWindowOfThePopupDoesNot) {
    edit->SetText("alpha");
    edit->ShowDropDown();
    // A window owned by the pop-up takes the activation: the pop-up stays.
    auto* child = new TPopupForm(nullptr);
    std::unique_ptr<TPopupForm> childOwner(child);
    // This link makes the window count as part of the pop-up, so its activation is not taken for
    // leaving the drop-down.
    child->SetPopupParent(Popup());
    child->SetBounds(10, 10, 50, 50);
    child->Show();
    EXPECT_EQ(ActiveForm(), child);
    EXPECT_TRUE(edit->DroppedDown());
    child->Hide();
    ActivateForm(Popup());
    // Another form: the pop-up closes, cancelling.
    edit->SelectAll();
    edit->SetSelText("beta");
    // Creating the form is enough to take the activation away, and the pop-up closes without a
    // further call.
    std::unique_ptr<TForm> other(uitest::NewForm(600, 100, 100, 100));
    EXPECT_FALSE(edit->DroppedDown());
    EXPECT_EQ(edit->Text(), "alpha");
    // Not cancelling when the form says so.
    ActivateForm(form.get());
    edit->SetFocus();
    uitest::FakeClock().Advance(300);
    edit->ShowDropDown();
    // Set while the pop-up is open, the flag still governs this closing: it counts as accepted and
    // "gamma" stays.
    edit->DropDownForm()->CancelOnDeActivate = false;
    edit->SelectAll();
    edit->SetSelText("gamma");
    ActivateForm(other.get());
    EXPECT_FALSE(edit->DroppedDown());
    EXPECT_EQ(edit->Text(), "gamma");
}

TEST_F(LifeCycleTest, TheOwnerIsTakenAtEachOpeningSoAGoneFormIsNeverIt) {
    // Created without an owner and held here, so that it outlives the first form, which is
    // destroyed halfway through.
    std::unique_ptr<TDuvAdevAvoz> moving(CreateDropDown<TDuvAdevAvoz>(nullptr));
    moving->SetParent(form.get());
    moving->SetTabStop(true);
    moving->SetFocus();
    moving->ShowDropDown();
    ASSERT_TRUE(moving->DroppedDown());
    EXPECT_EQ(static_cast<TPopupForm*>(moving->DropDownForm())->ShownOwner(), form.get());
    moving->HideDropDown(false);
    std::unique_ptr<TForm> second(uitest::NewForm(500, 100, 300, 200));
    moving->SetParent(second.get());
    edit = nullptr;
    form.reset();  // the first form is gone
    moving->SetFocus();
    moving->ShowDropDown();
    ASSERT_TRUE(moving->DroppedDown());
    // The same drop-down has already been shown for the first form. An owner kept from that
    // opening would now point to a destroyed form.
    EXPECT_EQ(static_cast<TPopupForm*>(moving->DropDownForm())->ShownOwner(), second.get());
    moving->HideDropDown(false);
    // Locals are destroyed in reverse order, so the second form goes before the drop-down.
    // Detaching first keeps the drop-down from being a child of a form that is gone.
    moving->SetParent(nullptr);
    ActivateForm(nullptr);
}

TEST_F(LifeCycleTest, WheelTurnsOverTheEditAndThePopupStepTheValue) {
    // Overriding the two step methods records which way a wheel turn went, without needing a list
    // of values.
    struct TStepping : TDuvAdevAvoz {
        using TDuvAdevAvoz::TDuvAdevAvoz;
        std::vector<int> Steps;
        void SelectNextValue() override { Steps.push_back(1); }
        void SelectPreviousValue() override { Steps.push_back(-1); }
    };
    auto* stepping = CreateDropDown<TStepping>(form.get());
    stepping->SetParent(form.get());
    stepping->SetBounds(10, 60, 200, 21);
    stepping->SetTabStop(true);
    stepping->SetFocus();
    uitest::Wheel(stepping, 5, 5, -120);
    uitest::Wheel(stepping, 5, 5, 120);
    stepping->ShowDropDown();
    // A turn over the pop-up must reach the edit's step method as well. A negative delta means the
    // next value in both places, hence 1, -1, 1.
    uitest::Wheel(stepping->DropDownForm(), 20, 20, -120);
    EXPECT_EQ(stepping->Steps, (std::vector<int>{1, -1, 1}));
}

}  // namespace
