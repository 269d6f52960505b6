/*
 * Sends key presses, clicks and focus calls to forms and checks the messages and the focus that
 * result. The keyboard tests share a fixture with two recording controls, a and b, that write to
 * one log, so the order across both can be compared. What a control answers through DlgCode
 * decides whether a key such as Tab reaches it or moves the focus, so tests that need such keys
 * set it first. The activation tests build their own pairs of forms.
 */
#include "harness.h"

#include "platform/rtl/exceptions.h"

#include <gtest/gtest.h>
#include <memory>

using namespace ui;
using uitest::TLogControl;

namespace {

// One key as Qt delivers it (QtKey, Mods, Text) and what the control should receive: Vk as WParam
// of key-down and key-up, Scan in the key data, Char as WParam of WM_CHAR.
struct KeyCase {
    const char* Label;
    int QtKey;
    Qt::KeyboardModifiers Mods;
    QString Text;
    std::uint16_t Vk;
    char16_t Char;  // 0: no WM_CHAR expected
    std::uint8_t Scan;
};

class KeyboardTest : public ::testing::Test {
protected:
    void SetUp() override {
        form.reset(uitest::NewForm());
        a = new TLogControl(form.get(), &log);
        a->SetName("a");
        a->SetParent(form.get());
        a->SetBounds(10, 10, 100, 50);
        a->Watched = {WM_KEYDOWN, WM_KEYUP,    WM_CHAR,      WM_SYSKEYDOWN, WM_SYSKEYUP,
                      WM_SYSCHAR, WM_SETFOCUS, WM_KILLFOCUS, CM_ENTER,      CM_EXIT};
        b = new TLogControl(form.get(), &log);
        b->SetName("b");
        b->SetParent(form.get());
        b->SetBounds(10, 70, 100, 50);
        b->Watched = a->Watched;
        a->SetFocus();
        // Giving a the focus has already recorded messages, so the records are emptied and each
        // test sees only what it causes itself.
        a->Messages.clear();
        b->Messages.clear();
        log.clear();
    }
    // The controls hold a pointer to this log. It is declared before form, so it is destroyed
    // after the form and its controls.
    std::vector<std::string> log;
    std::unique_ptr<TForm> form;
    TLogControl* a = nullptr;
    TLogControl* b = nullptr;
};

TEST_F(KeyboardTest, KeyPressGivesKeyDownCharKeyUpWithVirtualKeyCodes) {
    // Asks for everything, so that Enter, Esc, Tab and the arrows arrive as plain messages and are
    // not used up as dialog keys.
    a->DlgCode = DLGC_WANTALLKEYS | DLGC_WANTTAB | DLGC_WANTARROWS | DLGC_WANTCHARS;
    // The same Qt key gives different virtual keys with and without KeypadModifier, as the points,
    // pluses and asterisks show. Ctrl+Z comes with an empty text and must still type 26, the
    // letter's place in the alphabet, just as Ctrl+C types 3.
    const KeyCase cases[] = {
        {"Enter", Qt::Key_Return, Qt::NoModifier, "\r", VK_RETURN, 13, 0x1C},
        {"Esc", Qt::Key_Escape, Qt::NoModifier, "\x1b", VK_ESCAPE, 27, 0x01},
        {"Tab", Qt::Key_Tab, Qt::NoModifier, "\t", VK_TAB, 9, 0x0F},
        {"Backspace", Qt::Key_Backspace, Qt::NoModifier, "\b", VK_BACK, 8, 0x0E},
        {"Ctrl+A", Qt::Key_A, Qt::ControlModifier, "\x01", 'A', 1, 0x1E},
        {"Ctrl+Z", Qt::Key_Z, Qt::ControlModifier, "", 'Z', 26, 0x2C},
        {"Ctrl+C", Qt::Key_C, Qt::ControlModifier, "\x03", 'C', 3, 0x2E},
        {"letter", Qt::Key_Q, Qt::NoModifier, "q", 'Q', u'q', 0x10},
        {"keypad 5", Qt::Key_5, Qt::KeypadModifier, "5", VK_NUMPAD0 + 5, u'5', 0x4C},
        {"keypad point", Qt::Key_Period, Qt::KeypadModifier, ".", VK_DECIMAL, u'.', 0x53},
        {"main point", Qt::Key_Period, Qt::NoModifier, ".", VK_OEM_PERIOD, u'.', 0x34},
        {"keypad plus", Qt::Key_Plus, Qt::KeypadModifier, "+", VK_ADD, u'+', 0x4E},
        {"main plus (Shift+=)", Qt::Key_Plus, Qt::ShiftModifier, "+", VK_OEM_PLUS, u'+', 0x0D},
        {"underscore", Qt::Key_Underscore, Qt::ShiftModifier, "_", VK_OEM_MINUS, u'_', 0x0C},
        {"apostrophe", Qt::Key_Apostrophe, Qt::NoModifier, "'", VK_OEM_7, u'\'', 0x28},
        {"dollar (Shift+4)", Qt::Key_Dollar, Qt::ShiftModifier, "$", '4', u'$', 0x05},
        {"main asterisk (Shift+8)", Qt::Key_Asterisk, Qt::ShiftModifier, "*", '8', u'*', 0x09},
        {"keypad asterisk", Qt::Key_Asterisk, Qt::KeypadModifier, "*", VK_MULTIPLY, u'*', 0x37},
        {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, "\r", VK_RETURN, 13, 0x1C},
        {"Down", Qt::Key_Down, Qt::NoModifier, "", VK_DOWN, 0, 0x50},
        {"F2", Qt::Key_F2, Qt::NoModifier, "", VK_F2, 0, 0x3C},
    };
    for (const KeyCase& k : cases) {
        SCOPED_TRACE(k.Label);
        a->Messages.clear();
        uitest::PressKey(k.QtKey, k.Mods, k.Text);
        const auto& m = a->Messages;
        // A key that types gives down, character and up; Down and F2 type nothing and give two
        // messages.
        ASSERT_EQ(m.size(), k.Char ? 3u : 2u);
        EXPECT_EQ(m[0].Msg, WM_KEYDOWN);
        EXPECT_EQ(m[0].WParam, k.Vk);
        // Bits 16 to 23 of the key data hold the scan code, and the low 16 bits hold the repeat
        // count.
        EXPECT_EQ((m[0].LParam >> 16) & 0xFF, k.Scan);
        EXPECT_EQ(m[0].LParam & 0xFFFF, 1);  // repeat count
        // Bit 31 is clear while the key goes down; the key-up below must have it set.
        EXPECT_EQ(m[0].LParam & (1L << 31), 0);
        if (k.Char) {
            EXPECT_EQ(m[1].Msg, WM_CHAR);
            EXPECT_EQ(m[1].WParam, k.Char);
        }
        const ui::TMessage& up = m.back();
        EXPECT_EQ(up.Msg, WM_KEYUP);
        EXPECT_EQ(up.WParam, k.Vk);
        EXPECT_NE(up.LParam & (1L << 31), 0);  // transition: released
    }
}

TEST_F(KeyboardTest, KeypadDecimalIsTheOnlyPointWithScanBitSix) {
    // The grid tells the keypad's point from the main one by bit 22 of the key data.
    a->DlgCode = DLGC_WANTCHARS;
    uitest::PressKey(Qt::Key_Period, Qt::KeypadModifier, ".");
    uitest::PressKey(Qt::Key_Period, Qt::NoModifier, ".");
    const auto chars = a->Of(WM_CHAR);
    ASSERT_EQ(chars.size(), 2u);
    // Bit 22 of the key data is bit 6 of the scan code, which starts at bit 16. The keypad's point
    // has scan code 0x53, with that bit (0x40) set; the main point has 0x34, without it.
    EXPECT_NE(chars[0].LParam & (1L << 22), 0);
    EXPECT_EQ(chars[1].LParam & (1L << 22), 0);
}

TEST_F(KeyboardTest, ClearingTheKeyInKeyDownStopsTheCharacter) {
    a->DlgCode = DLGC_WANTALLKEYS;
    // The key comes by reference, and setting it to 0 swallows it: no WM_CHAR follows and
    // OnKeyPress is not called.
    a->OnKeyDown = [](TControl*, std::uint16_t& key, TShiftState) {
        if (key == VK_RETURN || key == 'X') key = 0;
    };
    std::u16string typed;
    a->OnKeyPress = [&](TControl*, char16_t& ch) { typed += ch; };
    uitest::PressKey(Qt::Key_Return, Qt::NoModifier, "\r");
    uitest::PressKey(Qt::Key_X, Qt::NoModifier, "x");
    uitest::PressKey(Qt::Key_Y, Qt::NoModifier, "y");
    EXPECT_EQ(a->Of(WM_CHAR).size(), 1u);
    EXPECT_EQ(typed, u"y");
    // Only the character is held back. All three keys still send their key-up, including the two
    // that were cleared.
    EXPECT_EQ(a->Of(WM_KEYUP).size(), 3u);
}

TEST_F(KeyboardTest, KeyPreviewLetsTheFormSeeAndSwallowKeysFirst) {
    a->DlgCode = DLGC_WANTCHARS;
    std::vector<std::string> order;
    form->KeyPreview = true;
    form->OnKeyDown = [&](TControl*, std::uint16_t& key, TShiftState) {
        order.push_back("form");
        if (key == 'S') key = 0;
    };
    a->OnKeyDown = [&](TControl*, std::uint16_t&, TShiftState) { order.push_back("control"); };
    uitest::PressKey(Qt::Key_R, Qt::NoModifier, "r");
    uitest::PressKey(Qt::Key_S, Qt::NoModifier, "s");
    // R passes the form and then the control; S is cleared by the form, so the control's handler
    // does not run for it and only R types a character.
    EXPECT_EQ(order, (std::vector<std::string>{"form", "control", "form"}));
    EXPECT_EQ(a->Of(WM_CHAR).size(), 1u);
}

TEST_F(KeyboardTest, FocusMovesWithKillFocusThenSetFocusNamingTheOtherWindow) {
    b->SetFocus();
    // Both focus messages come before the exit and enter notices, and within each pair the control
    // that loses the focus comes first.
    EXPECT_EQ(log, (std::vector<std::string>{"a:WM_KILLFOCUS", "b:WM_SETFOCUS", "a:CM_EXIT", "b:CM_ENTER"}));
    ASSERT_EQ(a->Of(WM_KILLFOCUS).size(), 1u);
    // Each message names the other side: the loser gets the handle of the control gaining the
    // focus, the gainer the handle of the one losing it.
    EXPECT_EQ(a->Of(WM_KILLFOCUS)[0].WParam, HandleOf(b));
    EXPECT_EQ(b->Of(WM_SETFOCUS)[0].WParam, HandleOf(a));
    EXPECT_EQ(GetFocus(), b);
    EXPECT_EQ(form->ActiveControl(), b);
    // Focusing the focused control again sends nothing.
    log.clear();
    b->SetFocus();
    EXPECT_TRUE(log.empty());
}

TEST_F(KeyboardTest, TabIsADialogKeyUnlessTheControlWantsIt) {
    // a does not ask for Tab: the form moves the focus and a never sees the key-down.
    uitest::PressKey(Qt::Key_Tab, Qt::NoModifier, "\t");
    EXPECT_EQ(GetFocus(), b);
    EXPECT_TRUE(a->Of(WM_KEYDOWN).empty());
    EXPECT_TRUE(a->Of(WM_CHAR).empty());
    // Shift+Tab goes back; the key-up lands on the control that has the focus by then.
    uitest::PressKey(Qt::Key_Backtab, Qt::ShiftModifier, "");
    EXPECT_EQ(GetFocus(), a);
    // A control that wants Tab keeps it.
    a->DlgCode = DLGC_WANTTAB;
    uitest::PressKey(Qt::Key_Tab, Qt::NoModifier, "\t");
    EXPECT_EQ(GetFocus(), a);
    EXPECT_EQ(a->Of(WM_CHAR).size(), 1u);
}

TEST_F(KeyboardTest, NextDlgCtlMovesTheFocusLikeTabOrToANamedControl) {
    auto* c = new TLogControl(form.get());
    c->SetParent(form.get());
    c->SetBounds(120, 10, 50, 50);
    // With LParam 0, WParam gives the direction: 0 goes forward and 1 back. With LParam 1, WParam
    // is the handle of the control to focus. The tab order here is a, b, c, the order in which
    // they were made.
    form->Perform(WM_NEXTDLGCTL, 0, 0);
    EXPECT_EQ(GetFocus(), b);
    form->Perform(WM_NEXTDLGCTL, 1, 0);
    EXPECT_EQ(GetFocus(), a);
    form->Perform(WM_NEXTDLGCTL, 1, 0);  // backwards from the first wraps to the last
    EXPECT_EQ(GetFocus(), c);
    form->Perform(WM_NEXTDLGCTL, static_cast<WPARAM>(HandleOf(b)), 1);
    EXPECT_EQ(GetFocus(), b);
    b->SetEnabled(false);
    form->Perform(WM_NEXTDLGCTL, static_cast<WPARAM>(HandleOf(b)), 1);  // one that cannot take it
    // b had the focus when it was disabled. The check asks only that b no longer has it and leaves
    // open where it went.
    EXPECT_NE(GetFocus(), b);
}

TEST_F(KeyboardTest, TabSkipsControlsThatCannotTakeTheFocus) {
    auto* c = new TLogControl(form.get());
    c->SetParent(form.get());
    c->SetBounds(120, 10, 50, 50);
    // b is next in the tab order, so the Tab from a has to pass over it to reach c.
    b->SetEnabled(false);
    uitest::PressKey(Qt::Key_Tab, Qt::NoModifier, "\t");
    EXPECT_EQ(GetFocus(), c);
    c->SetTabOrder(0);  // now first: after c comes a
    uitest::PressKey(Qt::Key_Tab, Qt::NoModifier, "\t");
    EXPECT_EQ(GetFocus(), a);
}

TEST_F(KeyboardTest, AltKeysAreSystemKeys) {
    a->DlgCode = DLGC_WANTCHARS;
    uitest::PressKey(Qt::Key_F, Qt::AltModifier, "f");
    EXPECT_EQ(a->Of(WM_SYSKEYDOWN).size(), 1u);
    EXPECT_EQ(a->Of(WM_SYSCHAR).size(), 1u);
    // Bit 29 of the key data says that Alt was held.
    EXPECT_NE(a->Of(WM_SYSKEYDOWN)[0].LParam & (1L << 29), 0);
    EXPECT_TRUE(a->Of(WM_KEYDOWN).empty());
}

TEST_F(KeyboardTest, AKeyDownHandlerReadsTheCharacterTheKeyWillType) {
    a->DlgCode = DLGC_WANTALLKEYS | DLGC_WANTARROWS | DLGC_WANTCHARS;
    std::vector<char16_t> seen;
    // Before runs ahead of the inherited handling, when no WM_CHAR has arrived yet, so
    // KeyStrokeChar has to know the character in advance. For F2 and Left, which type nothing, it
    // gives 0.
    a->Before = [&](TMessage& m) {
        if (m.Msg == WM_KEYDOWN) seen.push_back(KeyStrokeChar());
    };
    struct Case {
        int qtKey;
        Qt::KeyboardModifiers mods;
        const char* text;
        char16_t expected;
    };
    for (const Case c :
         {Case{Qt::Key_Q, Qt::NoModifier, "q", u'q'}, Case{Qt::Key_Q, Qt::ShiftModifier, "Q", u'Q'},
          Case{Qt::Key_7, Qt::KeypadModifier, "7", u'7'}, Case{Qt::Key_F2, Qt::NoModifier, "", 0},
          Case{Qt::Key_Left, Qt::NoModifier, "", 0}, Case{Qt::Key_Backspace, Qt::NoModifier, "\b", 8}}) {
        seen.clear();
        uitest::PressKey(c.qtKey, c.mods, QString::fromUtf8(c.text));
        ASSERT_EQ(seen.size(), 1u) << c.qtKey;
        EXPECT_EQ(seen[0], c.expected) << c.qtKey;
    }
    // Outside a delivery there is none.
    EXPECT_EQ(KeyStrokeChar(), 0);
    SendMessage(a, WM_KEYDOWN, 'Q', 0);
    // A message sent by hand has no key stroke behind it, so the answer is 0 although WParam is
    // 'Q'. The last case left 8 in seen, so a 0 at the end also proves that the hook ran.
    EXPECT_EQ(seen.back(), 0);
}

TEST_F(KeyboardTest, KeyStateTableFollowsTheKeys) {
    a->DlgCode = DLGC_WANTCHARS;
    // GetKeyState reports a key that is down by its top bit, which makes the 16-bit result
    // negative. The values are taken inside the handler because A is up again once PressKey
    // returns.
    std::int16_t duringShift = 0, duringA = 0;
    std::vector<TShiftState> shifts;
    a->OnKeyDown = [&](TControl*, std::uint16_t& key, TShiftState shift) {
        if (key == 'A') {
            duringA = GetKeyState('A');
            duringShift = GetKeyState(VK_SHIFT);
            shifts.push_back(shift);
        }
    };
    uitest::PressKey(Qt::Key_A, Qt::ShiftModifier, "A");
    EXPECT_LT(duringA, 0);
    EXPECT_LT(duringShift, 0);
    EXPECT_GE(GetKeyState('A'), 0);
    uitest::KeyDown(Qt::Key_A, Qt::NoModifier, "a");  // no Shift: the table drops it
    EXPECT_GE(GetKeyState(VK_SHIFT), 0);
    uitest::KeyUp(Qt::Key_A, Qt::NoModifier, "a");
    // Two key-downs of A reached the handler: the first with Shift, the second with no modifier.
    EXPECT_EQ(shifts, (std::vector<TShiftState>{ssShift, 0}));
}

TEST_F(KeyboardTest, HidingOrDestroyingTheFocusedControlHandsTheFocusBack) {
    b->SetFocus();
    b->Hide();
    // Hiding the focused control hands the focus to the form itself, with no active control;
    // deleting one, further down, leaves no focus at all.
    EXPECT_EQ(GetFocus(), form.get());
    EXPECT_EQ(form->ActiveControl(), nullptr);
    a->SetFocus();
    // Taken before the delete, since a cannot be used after it; the old handle must then find no
    // control.
    const std::uintptr_t handle = HandleOf(a);
    delete a;
    EXPECT_EQ(GetFocus(), nullptr);
    EXPECT_EQ(FindControl(handle), nullptr);
    uitest::PressKey(Qt::Key_A, Qt::NoModifier, "a");  // goes to the form, nothing breaks
    // b is still hidden, and a control that cannot take the focus throws when asked to.
    EXPECT_THROW(b->SetFocus(), rtl::EInvalidOperation);
}

TEST(Activation, FormsExchangeActivateMessagesAndRestoreTheirFocus) {
    std::vector<std::string> log;
    std::unique_ptr<TForm> one(uitest::NewForm(0, 0, 200, 100));
    auto* x = new TLogControl(one.get(), &log);
    x->SetName("x");
    x->SetParent(one.get());
    x->SetBounds(0, 0, 50, 50);
    x->SetFocus();
    std::unique_ptr<TForm> two(uitest::NewForm(300, 0, 200, 100));
    auto* y = new TLogControl(two.get(), &log);
    y->SetName("y");
    y->SetParent(two.get());
    y->SetBounds(0, 0, 50, 50);
    // This leaves the second form active with y focused, the state from which the first activation
    // below starts.
    y->SetFocus();
    std::vector<std::pair<std::string, WPARAM>> activations;
    auto record = [&](TForm* f, const char* name) {
        // name is a parameter of record and is gone by the time the handler runs, so it is
        // captured by value; activations lives as long as the test and is captured by reference.
        f->OnActivate = [&, name](TControl*) { activations.push_back({name, 1}); };
        f->OnDeactivate = [&, name](TControl*) { activations.push_back({name, 0}); };
    };
    record(one.get(), "one");
    record(two.get(), "two");
    // Set only now, so that the focus changes made while building the forms stay out of the log.
    x->Watched = y->Watched = {WM_SETFOCUS, WM_KILLFOCUS};
    ActivateForm(one.get());
    // The form that loses the activation hears of it before the other gains it, and x, focused
    // earlier on its form, gets the focus back.
    EXPECT_EQ(activations, (std::vector<std::pair<std::string, WPARAM>>{{"two", 0}, {"one", 1}}));
    EXPECT_EQ(GetFocus(), x);
    EXPECT_EQ(log, (std::vector<std::string>{"y:WM_KILLFOCUS", "x:WM_SETFOCUS"}));
    // Focusing a control of the inactive form activates it and focuses that control directly.
    log.clear();
    y->SetFocus();
    EXPECT_EQ(ActiveForm(), two.get());
    EXPECT_EQ(log, (std::vector<std::string>{"x:WM_KILLFOCUS", "y:WM_SETFOCUS"}));
    // A click on the inactive form activates it as a click activation.
    std::vector<WPARAM> how;
    one->OnActivate = nullptr;
    // OnActivate does not tell how the form was activated, so the hook reads it from the WParam of
    // WM_ACTIVATE. It looks only at messages to the first form, and the single entry expected
    // below also shows that the click activates it once.
    const int hook = AddCallWndProcHook([&](TWinControl* t, const TMessage& m) {
        if (t == one.get() && m.Msg == WM_ACTIVATE) how.push_back(m.WParam);
    });
    uitest::MouseDown(x, 1, 1);
    uitest::MouseUp(x, 1, 1);
    // The hook refers to locals of this test, so it has to be removed before they go.
    RemoveCallWndProcHook(hook);
    EXPECT_EQ(ActiveForm(), one.get());
    EXPECT_EQ(how, (std::vector<WPARAM>{WA_CLICKACTIVE}));
    EXPECT_EQ(GetFocus(), x);
}

TEST(Activation, PopUpsThatDoNotActivateLeaveFocusAndActivationAlone) {
    std::unique_ptr<TForm> main(uitest::NewForm(0, 0, 200, 100));
    auto* edit = new TLogControl(main.get());
    edit->SetParent(main.get());
    edit->SetBounds(0, 0, 50, 20);
    edit->SetFocus();
    edit->Watched = {WM_KILLFOCUS};
    std::unique_ptr<TForm> popup(new TForm(nullptr));
    // Set before Show, so that it already holds when the window appears.
    popup->NoActivate = true;
    popup->SetBounds(20, 30, 80, 60);
    auto* list = new TLogControl(popup.get());
    list->SetParent(popup.get());
    list->SetBounds(0, 0, 80, 60);
    list->Watched = {WM_LBUTTONDOWN};
    popup->Show();
    EXPECT_EQ(ActiveForm(), main.get());
    EXPECT_EQ(GetFocus(), edit);
    uitest::MouseDown(list, 4, 5);
    uitest::MouseUp(list, 4, 5);
    // The pop-up still gets the mouse press; it is only the activation and the focus that the
    // click leaves where they were.
    EXPECT_EQ(list->Of(WM_LBUTTONDOWN).size(), 1u);
    EXPECT_EQ(ActiveForm(), main.get());
    EXPECT_TRUE(edit->Of(WM_KILLFOCUS).empty());
    EXPECT_EQ(popup->Widget()->windowType(), Qt::Tool);
    // Asking for the focus outright does move it into the pop-up, while the main form stays
    // active. The focused control need not belong to the active form.
    list->SetFocus();
    EXPECT_EQ(GetFocus(), list);
    EXPECT_EQ(ActiveForm(), main.get());  // not a Qt popup, which grabs the input
}

}  // namespace
