/*
 * Exercises message delivery and what rests on it: the posted queue, registered message numbers,
 * notifications reflected to children, mouse routing, cursors, dialog keys and component lifetime.
 * Two logging controls on one form record the messages listed in their Watched set, both in a
 * shared log and per control for Of(), and a Before callback lets a test act while a message is
 * being handled. Sent messages run at once, while posted ones wait for Flush or for Qt's event
 * loop. Hooks are used where a test must see messages that arrive at the form itself.
 */
#include "harness.h"

#include "platform/rtl/exceptions.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <memory>

using namespace ui;
using uitest::TLogControl;

namespace {

// The controls sit one above the other, a at y 10 and b at y 100; the capture test relies on that
// distance of 90.
class MessagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        form.reset(uitest::NewForm(100, 50, 300, 200));
        a = new TLogControl(form.get(), &log);
        a->SetName("a");
        a->SetParent(form.get());
        a->SetBounds(10, 10, 100, 50);
        b = new TLogControl(form.get(), &log);
        b->SetName("b");
        b->SetParent(form.get());
        b->SetBounds(10, 100, 100, 50);
    }
    // Delivers leftover posted messages while the form still exists, so they do not run into the
    // next test.
    void TearDown() override { uitest::Flush(); }
    // Declared before the form and therefore destroyed after it: the controls hold its address
    // until the form frees them.
    std::vector<std::string> log;
    std::unique_ptr<TForm> form;
    TLogControl* a = nullptr;
    TLogControl* b = nullptr;
};

TEST_F(MessagesTest, PostedMessagesRunAfterTheCurrentHandlerInOrder) {
    const std::uint32_t first = WM_USER + 1, second = WM_USER + 2, trigger = WM_USER + 3;
    a->Watched = {first, second, trigger};
    b->Watched = {first};
    // The callback runs after the message has been logged, which is why "a:0x403" precedes
    // "handler done".
    a->Before = [&](TMessage& m) {
        if (m.Msg == trigger) {
            EXPECT_TRUE(PostMessage(a, first, 1, 0));
            EXPECT_TRUE(PostMessage(b, first, 2, 0));
            EXPECT_TRUE(PostMessage(a, second, 3, 0));
            log.push_back("handler done");
        }
        if (m.Msg == first) PostMessage(a, second, 4, 0);  // queued behind what is already there
    };
    a->Perform(trigger);
    // Nothing that the handler posted has run yet, although Perform has returned.
    EXPECT_EQ(log, (std::vector<std::string>{"a:0x403", "handler done"}));
    EXPECT_EQ(PostedMessageCount(), 3);
    uitest::Flush();
    // The queue starts as first to a, first to b, second to a with 3. Handling the first entry
    // appends second to a with 4, which therefore runs last. The WParam checks below tell the two
    // otherwise equal entries apart.
    EXPECT_EQ(log, (std::vector<std::string>{"a:0x403", "handler done", "a:0x401", "b:0x401", "a:0x402",
                                             "a:0x402"}));
    ASSERT_EQ(a->Of(second).size(), 2u);
    EXPECT_EQ(a->Of(second)[0].WParam, 3u);
    EXPECT_EQ(a->Of(second)[1].WParam, 4u);
}

TEST_F(MessagesTest, PostedMessagesAlsoRunFromTheQtEventLoop) {
    a->Watched = {WM_USER};
    PostMessage(a, WM_USER, 5, 6);
    // No Flush here: posting alone must have arranged for the event loop to deliver the message.
    QCoreApplication::processEvents();
    ASSERT_EQ(a->Of(WM_USER).size(), 1u);
    EXPECT_EQ(a->Of(WM_USER)[0].LParam, 6);
}

TEST_F(MessagesTest, MessagesForDestroyedControlsAreDropped) {
    EXPECT_FALSE(PostMessage(nullptr, WM_USER));
    b->Watched = {WM_USER};
    PostMessage(a, WM_USER);
    PostMessage(b, WM_USER);
    // One message for a is still queued at this point, ahead of the one for b.
    delete a;
    // The pointer now dangles and serves just as a value to look up; posting reports false and
    // sending returns 0.
    EXPECT_FALSE(PostMessage(a, WM_USER));
    EXPECT_EQ(SendMessage(a, WM_USER), 0);
    uitest::Flush();
    // Dropping a's entry must not stop the queue, so b still gets its message.
    EXPECT_EQ(b->Of(WM_USER).size(), 1u);
}

// Names are compared without regard to case, equal names share one number in the range C000 to
// FFFF, and an empty name gives 0.
TEST(RegisteredMessages, SameNameSameNumberFromC000) {
    const std::uint32_t done = RegisterWindowMessage("GridEditDone");
    const std::uint32_t show = RegisterWindowMessage("GridEditShow");
    EXPECT_GE(done, 0xC000u);
    EXPECT_LE(done, 0xFFFFu);
    EXPECT_NE(done, show);
    EXPECT_EQ(RegisterWindowMessage("grideditdone"), done);
    EXPECT_EQ(RegisterWindowMessage("GridEditShow"), show);
    EXPECT_EQ(RegisterWindowMessage(""), 0u);
}

TEST_F(MessagesTest, NotificationsGoToTheParentAndAreReflectedToTheChild) {
    a->SetControlId(42);
    a->Watched = {CN_COMMAND};
    a->Before = [](TMessage& m) {
        if (m.Msg == CN_COMMAND) m.Result = 77;
    };
    std::vector<TMessage> seen;
    // The hook is called for other windows too, so it filters on the form and on WM_COMMAND.
    const int hook = AddCallWndProcHook([&](TWinControl* target, const TMessage& m) {
        if (target == form.get() && m.Msg == WM_COMMAND) seen.push_back(m);
    });
    // Sends WM_COMMAND to the parent with the notification code in the high word, the control id
    // in the low word and the child's handle in LParam. The parent then returns it to the child as
    // CN_COMMAND with the same WParam.
    a->NotifyParent(EN_CHANGE);
    // Removed before the first ASSERT, which may leave the test early while the hook still refers
    // to the local vector.
    RemoveCallWndProcHook(hook);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(HiWord(seen[0].WParam), EN_CHANGE);
    EXPECT_EQ(LoWord(seen[0].WParam), 42);
    EXPECT_EQ(seen[0].LParam, static_cast<LPARAM>(HandleOf(a)));
    ASSERT_EQ(a->Of(CN_COMMAND).size(), 1u);
    EXPECT_EQ(HiWord(a->Of(CN_COMMAND)[0].WParam), EN_CHANGE);
    // WM_NOTIFY is reflected to the window its header names.
    a->Watched.insert(CN_NOTIFY);
    NMHDR hdr;
    hdr.hwndFrom = HandleOf(a);
    hdr.code = 7;
    form->Perform(WM_NOTIFY, 42, reinterpret_cast<LPARAM>(&hdr));
    ASSERT_EQ(a->Of(CN_NOTIFY).size(), 1u);
    // The log kept the header's address, not a copy, so this works because hdr is still in scope.
    EXPECT_EQ(reinterpret_cast<const NMHDR*>(a->Of(CN_NOTIFY)[0].LParam)->code, 7u);
    // A WM_COMMAND naming a window that does not exist is the parent's own business.
    EXPECT_EQ(form->Perform(WM_COMMAND, 0, 12345), 0);
}

TEST_F(MessagesTest, ClickSendsButtonMessagesWithClientPointsAndCallsClick) {
    a->Watched = {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_MOUSEMOVE};
    int clicks = 0, doubles = 0;
    a->OnClick = [&](TControl*) { ++clicks; };
    a->OnDblClick = [&](TControl*) { ++doubles; };
    std::vector<std::tuple<TMouseButton, TShiftState, int, int>> downs;
    // Collects button, shift state and client position of each press, including the second press
    // of a double click.
    a->OnMouseDown = [&](TControl*, TMouseButton btn, TShiftState s, int x, int y) {
        downs.push_back({btn, s, x, y});
    };
    uitest::MouseDown(a, 7, 9);
    uitest::MouseUp(a, 7, 9);
    ASSERT_EQ(a->Of(WM_LBUTTONDOWN).size(), 1u);
    EXPECT_EQ(XFromLParam(a->Of(WM_LBUTTONDOWN)[0].LParam), 7);
    EXPECT_EQ(YFromLParam(a->Of(WM_LBUTTONDOWN)[0].LParam), 9);
    EXPECT_TRUE(a->Of(WM_LBUTTONDOWN)[0].WParam & MK_LBUTTON);
    EXPECT_EQ(clicks, 1);
    // Releasing outside the control does not click.
    uitest::MouseDown(a, 5, 5);
    // x 150 lies beyond the control's width of 100. The control still gets the release, but no
    // click follows.
    uitest::MouseUp(a, 150, 5);
    EXPECT_EQ(clicks, 1);
    uitest::DoubleClick(a, 3, 4);
    EXPECT_EQ(doubles, 1);
    EXPECT_EQ(a->Of(WM_LBUTTONDBLCLK).size(), 1u);
    // One press from each of the two single clicks plus two from the double click. The last of
    // them, index 3, carries ssDouble.
    ASSERT_EQ(downs.size(), 4u);
    EXPECT_EQ(std::get<1>(downs[3]), ssLeft | ssDouble);
    // Without double clicks in its style a control sees two presses.
    b->Watched = {WM_LBUTTONDOWN, WM_LBUTTONDBLCLK};
    // With the style bit cleared, the second press arrives as another WM_LBUTTONDOWN.
    b->SetControlStyle(b->ControlStyle() & ~csDoubleClicks);
    uitest::DoubleClick(b, 3, 4);
    EXPECT_EQ(b->Of(WM_LBUTTONDOWN).size(), 2u);
    EXPECT_TRUE(b->Of(WM_LBUTTONDBLCLK).empty());
}

TEST_F(MessagesTest, CaptureKeepsTheMouseWithTheControlUntilReleased) {
    a->Watched = {WM_MOUSEMOVE, WM_LBUTTONUP, WM_CAPTURECHANGED};
    b->Watched = {WM_MOUSEMOVE, WM_LBUTTONUP};
    // Pressing a button captures the mouse without an explicit SetCapture.
    uitest::MouseDown(a, 5, 5);
    EXPECT_EQ(GetCapture(), a);
    uitest::MouseMove(b, 20, 20, Qt::LeftButton);  // over b, still a's
    ASSERT_EQ(a->Of(WM_MOUSEMOVE).size(), 1u);
    // The point is converted to a's coordinates: 20 within b plus the distance of 90 gives 110,
    // outside a's own height.
    EXPECT_EQ(YFromLParam(a->Of(WM_MOUSEMOVE)[0].LParam), 110);  // b is 90 pixels below a
    EXPECT_TRUE(b->Of(WM_MOUSEMOVE).empty());
    uitest::MouseUp(b, 20, 20);
    EXPECT_EQ(a->Of(WM_LBUTTONUP).size(), 1u);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(a->Of(WM_CAPTURECHANGED).size(), 1u);
    uitest::MouseMove(b, 20, 20);
    EXPECT_EQ(b->Of(WM_MOUSEMOVE).size(), 1u);
    // The cursor position is kept in screen coordinates, so the client point has to be converted
    // before comparing.
    EXPECT_EQ(GetCursorPos(), b->ClientToScreen({20, 20}));
    // WM_CANCELMODE ends a capture.
    SetCapture(b);
    // This capture was set by hand with no button down, so no release would end it.
    SendMessage(b, WM_CANCELMODE);
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(MessagesTest, MouseEnterAndLeaveFollowThePointer) {
    a->Watched = b->Watched = {CM_MOUSEENTER, CM_MOUSELEAVE};
    uitest::MouseMove(a, 5, 5);
    uitest::MouseMove(a, 6, 5);
    uitest::MouseMove(b, 5, 5);
    // The second move inside a adds no entry, and a is left before b is entered.
    EXPECT_EQ(log, (std::vector<std::string>{"a:CM_MOUSEENTER", "a:CM_MOUSELEAVE", "b:CM_MOUSEENTER"}));
}

TEST_F(MessagesTest, WheelGoesToTheFocusedControlAndUnhandledToItsParent) {
    a->Watched = b->Watched = {WM_MOUSEWHEEL};
    a->SetFocus();
    std::vector<int> downs;
    // Handles downward notches only; the last part of the test depends on upward ones having no
    // handler.
    a->OnMouseWheelDown = [&](TControl*, TShiftState, TPoint, bool& handled) {
        downs.push_back(1);
        handled = true;
    };
    uitest::Wheel(b, 5, 5, -WHEEL_DELTA);  // the pointer is over b
    ASSERT_EQ(a->Of(WM_MOUSEWHEEL).size(), 1u);
    EXPECT_TRUE(b->Of(WM_MOUSEWHEEL).empty());
    const TMessage m = a->Of(WM_MOUSEWHEEL)[0];
    // HiWord yields an unsigned value, so -120 arrives as 65416 and needs the cast to become
    // negative again.
    EXPECT_EQ(static_cast<std::int16_t>(HiWord(m.WParam)), -WHEEL_DELTA);
    // Wheel messages carry screen coordinates, unlike the button messages, which carry client
    // ones.
    const TPoint screen = b->ClientToScreen({5, 5});
    EXPECT_EQ(XFromLParam(m.LParam), screen.X);
    EXPECT_EQ(YFromLParam(m.LParam), screen.Y);
    EXPECT_EQ(downs.size(), 1u);
    // Half a notch waits; the second half completes one step.
    uitest::Wheel(a, 5, 5, -60);
    EXPECT_EQ(downs.size(), 1u);
    // -60 and -60 add up to -120, one full notch, so the handler runs once for the pair.
    uitest::Wheel(a, 5, 5, -60);
    EXPECT_EQ(downs.size(), 2u);
    // Nobody handles an upward notch: it travels up to the form as CM_MOUSEWHEEL.
    std::vector<TMessage> formWheel;
    const int hook = AddCallWndProcHook([&](TWinControl* t, const TMessage& msg) {
        if (t == form.get() && msg.Msg == CM_MOUSEWHEEL) formWheel.push_back(msg);
    });
    uitest::Wheel(a, 5, 5, WHEEL_DELTA);
    // Taken out before the ASSERT for the same reason as in the notification test: it refers to a
    // local vector.
    RemoveCallWndProcHook(hook);
    ASSERT_EQ(formWheel.size(), 1u);
    EXPECT_EQ(static_cast<std::int16_t>(HiWord(formWheel[0].WParam)), WHEEL_DELTA);
}

TEST_F(MessagesTest, TheHoveredControlsCursorIsShownAndTheScreenCursorOverridesIt) {
    b->SetCursor(crHSplit);
    uitest::MouseMove(b, 5, 5);
    EXPECT_EQ(b->Widget()->cursor().shape(), Qt::SizeHorCursor);
    b->SetCursor(crHandPoint);  // changes under the pointer show at once
    EXPECT_EQ(b->Widget()->cursor().shape(), Qt::PointingHandCursor);
    // Ties a number of the program's own to a Qt cursor, so that SetCursor accepts it like the
    // built-in ones.
    RegisterCursor(8001, QCursor(Qt::SizeVerCursor));
    b->SetCursor(8001);
    EXPECT_EQ(b->Widget()->cursor().shape(), Qt::SizeVerCursor);
    // Takes effect on the hovered control without a mouse move.
    SetScreenCursor(crHourGlass);
    EXPECT_EQ(b->Widget()->cursor().shape(), Qt::WaitCursor);
    // crDefault lifts the override, so controls show their own cursors again.
    SetScreenCursor(crDefault);
    uitest::MouseMove(a, 5, 5);  // a sets none: its form's default arrow
    EXPECT_EQ(a->Widget()->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(MessagesTest, UnwantedEnterIsOfferedToTheFormsControlsAsADialogKey) {
    // b plays a default button: it takes Enter when the form offers it.
    b->Before = [](TMessage& m) {
        if (m.Msg == CM_DIALOGKEY && m.WParam == VK_RETURN) m.Result = 1;
    };
    a->Watched = {WM_KEYDOWN, WM_KEYUP, WM_CHAR};
    b->Watched = {CM_DIALOGKEY};
    a->SetFocus();
    // The form offers the key to its controls as CM_DIALOGKEY first. Since b answers 1, the
    // focused control sees neither the key message nor the character.
    uitest::PressKey(Qt::Key_Return, Qt::NoModifier, "\r");
    EXPECT_EQ(b->Of(CM_DIALOGKEY).size(), 1u);
    EXPECT_TRUE(a->Of(WM_KEYDOWN).empty());
    EXPECT_TRUE(a->Of(WM_CHAR).empty());
    // Escape is not taken by anybody, so the focused control gets it after all.
    uitest::PressKey(Qt::Key_Escape, Qt::NoModifier, "\x1b");
    // b leaves the result at 0 for Escape, so the key goes on to the focused control as both
    // messages.
    EXPECT_EQ(a->Of(WM_KEYDOWN).size(), 1u);
    EXPECT_EQ(a->Of(WM_CHAR).size(), 1u);
}

TEST(Components, OwnerFreesOwnedAndReferencesHearOfDestruction) {
    // Clears its reference when told that the component it points to is being removed, so the
    // pointer does not outlive its target.
    struct Watcher : TComponent {
        using TComponent::TComponent;
        TComponent* Ref = nullptr;
        void Notification(TComponent* c, TOperation op) override {
            TComponent::Notification(c, op);
            if (op == opRemove && c == Ref) Ref = nullptr;
        }
    };
    auto owner = std::make_unique<TComponent>(nullptr);
    auto* owned = new TComponent(owner.get());
    auto* other = new TComponent(owner.get());
    EXPECT_EQ(owner->ComponentCount(), 2);
    // An index past the end yields null instead of an error.
    EXPECT_EQ(owner->Components(5), nullptr);
    Watcher watcher(nullptr);
    watcher.Ref = other;
    // The watcher has no owner in common with the component, so it must register to hear of its
    // destruction.
    other->FreeNotification(&watcher);
    delete other;
    EXPECT_EQ(watcher.Ref, nullptr);
    EXPECT_EQ(owner->ComponentCount(), 1);
    // A watcher that goes first is not called later.
    auto* watcher2 = new Watcher(nullptr);
    watcher2->Ref = owned;
    owned->FreeNotification(watcher2);
    // Destroying the watcher has to cancel its registration with the component that is still
    // alive.
    delete watcher2;
    owner.reset();  // frees `owned`, which must not call the dead watcher
}

TEST(Components, ChildControlsGoWithTheirWindow) {
    std::unique_ptr<TForm> form(uitest::NewForm());
    auto* panel = new TCustomControl(form.get());
    panel->SetParent(form.get());
    auto* inner = new TCustomControl(nullptr);  // no owner: the parent still takes it along
    inner->SetParent(panel);
    // Taken before the deletion, because afterwards the pointer dangles and the handle is the
    // remaining way to ask whether the control exists.
    const std::uintptr_t innerHandle = HandleOf(inner);
    EXPECT_TRUE(inner->HandleAllocated());
    delete panel;
    EXPECT_EQ(FindControl(innerHandle), nullptr);
    // Deleting the panel also takes it out of the form's list of children.
    EXPECT_EQ(form->ControlCount(), 0);
    // A window cannot become its own child, so the call is refused with an exception.
    EXPECT_THROW(form->InsertControl(form.get()), rtl::EInvalidOperation);
}

}  // namespace
