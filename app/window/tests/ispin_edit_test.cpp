// The integer spin edit, driven with real keys and clicks through the kernel: the
// value and its limits, the character filter with its beeps, stepping by the arrows and the
// button (saturated at the 32-bit limits), focus entry and exit, and the layout of the button.
#include "app/window/ispin_edit.h"
#include "platform/ui/application.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/control_messages.h"
#include "platform/ui/forms.h"
#include "platform/ui/graphics.h"
#include "platform/ui/screen.h"
#include "platform/ui/spin_button.h"
#include "platform/ui/testing/harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using app::TISpinEdit;
using namespace ui;

namespace {

constexpr int IntMax = std::numeric_limits<int>::max();
constexpr int IntMin = std::numeric_limits<int>::min();

class ISpinEditTest : public ::testing::Test {
protected:
    void SetUp() override {
        form.reset(uitest::NewForm(100, 100, 400, 300));
        spin = new TISpinEdit(form.get());
        spin->SetParent(form.get());
        spin->SetBounds(10, 20, 80, 24);
        spin->SetTabOrder(0);
        other = new TEdit(form.get());
        other->SetParent(form.get());
        other->SetBounds(10, 200, 100, 21);
        other->SetTabOrder(1);
        uitest::FakeClock().Advance(1000);
    }
    void TearDown() override {
        if (ActiveForm()) ActivateForm(nullptr);
        form.reset();
        uitest::Flush();
    }
    // Types a text as keys (each character a key press carrying it).
    static void Type(const QString& text) {
        for (QChar ch : text) {
            const int key = ch.isDigit() ? Qt::Key_0 + ch.digitValue()
                            : ch == u'-' ? Qt::Key_Minus
                            : ch == u'+' ? Qt::Key_Plus
                                         : Qt::Key_A + (ch.toLower().unicode() - u'a');
            uitest::PressKey(key, Qt::NoModifier, QString(ch));
        }
    }
    // A click at a point of the spin button.
    void ClickButton(int x, int y) {
        uitest::MouseDown(spin->Button(), x, y);
        uitest::MouseUp(spin->Button(), x, y);
        uitest::Flush();
    }
    void Limits(int minValue, int maxValue) {
        spin->SetMinValue(minValue);
        spin->SetMaxValue(maxValue);
    }

    std::unique_ptr<TForm> form;
    TISpinEdit* spin = nullptr;
    TEdit* other = nullptr;
};

// ---- creation ---------------------------------------------------------------------------------------

TEST_F(ISpinEditTest, ACreatedSpinEditHasItsButtonAndItsDefaults) {
    TISpinEdit fresh(nullptr);
    fresh.SetName("ISE_Remove");  // the name is not copied into the text
    EXPECT_EQ(fresh.Width(), 65);
    EXPECT_EQ(fresh.Height(), fresh.MinHeight());  // grown to its minimum height
    EXPECT_EQ(fresh.Text(), "0");
    EXPECT_EQ(fresh.Value(), 0);
    EXPECT_EQ(fresh.Increment(), 1);
    EXPECT_TRUE(fresh.EditorEnabled());
    EXPECT_EQ(fresh.MinValue(), 0);
    EXPECT_EQ(fresh.MaxValue(), 0);
    TSpinButton* b = fresh.Button();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Owner(), &fresh);
    EXPECT_EQ(b->Parent(), &fresh);
    EXPECT_EQ(b->FocusControl(), &fresh);
    EXPECT_TRUE(b->Visible());
    EXPECT_EQ(b->Width(), 15);
    EXPECT_FALSE(b->TabStop());
}

TEST_F(ISpinEditTest, TheMinimumHeightFollowsTheFontAndTheSystemFont) {
    TMeasuringCanvas c;
    for (int size : {6, 8, 12, 20}) {
        SCOPED_TRACE(size);
        spin->Font().SetSize(size);
        c.Font.Assign(spin->Font());
        const int h = c.TextMetrics().Height;
        c.Font.Assign(Screen::SystemFont());
        const int s = c.TextMetrics().Height;
        const int expected = h + std::min(h, s) / 4 + 4 * GetSystemMetrics(SM_CYBORDER) + 2;
        EXPECT_EQ(spin->MinHeight(), expected);
        spin->SetHeight(5);  // lower than that: it grows
        EXPECT_EQ(spin->Height(), expected);
    }
}

// ---- the value -------------------------------------------------------------------------------------

TEST_F(ISpinEditTest, ATextThatIsNoThirtyTwoBitIntegerReadsAsTheMinimum) {
    Limits(3, 10);
    struct Case {
        const char* text;
        int value;
    };
    // Beyond the 32-bit range is no integer (never an overflow); a value beyond the limits reads
    // as typed (clamping is the setter's and the focus exit's).
    const Case cases[] = {
        {"7", 7},          {"", 3},    {"x", 3},   {"12x", 3}, {"99999999999", 3}, {"-99999999999", 3},
        {"2147483648", 3}, {"25", 25}, {"-4", -4}, {"+6", 6},  {" 8", 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        spin->SetText(c.text);
        EXPECT_EQ(spin->Value(), c.value);
    }
    Limits(0, 0);
    spin->SetText("2147483647");
    EXPECT_EQ(spin->Value(), IntMax);
    spin->SetText("-2147483648");
    EXPECT_EQ(spin->Value(), IntMin);
    spin->SetText("-2147483649");
    EXPECT_EQ(spin->Value(), 0);
}

TEST_F(ISpinEditTest, TheSetterClampsUnlessBothLimitsAreZero) {
    struct Case {
        int minValue, maxValue, set;
        const char* text;
    };
    const Case cases[] = {
        {1, 10, 5, "5"},
        {1, 10, 25, "10"},
        {1, 10, -3, "1"},
        {0, 0, 123456, "123456"},
        {0, 0, -7, "-7"},
        {0, 0, IntMax, "2147483647"},
        {0, 0, IntMin, "-2147483648"},
        {0, 5, 9, "5"},  // only both zero means unclamped
        {-5, 0, -9, "-5"},
        {4, 4, 9, "4"},
        {10, 1, 5, "10"},  // a minimum above the maximum wins below it...
        {10, 1, 20, "1"},  // ...and the maximum above it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.minValue) + ".." + std::to_string(c.maxValue) + " " +
                     std::to_string(c.set));
        Limits(c.minValue, c.maxValue);
        spin->SetValue(c.set);
        EXPECT_EQ(spin->Text(), c.text);
    }
}

// ---- focus -----------------------------------------------------------------------------------------

TEST_F(ISpinEditTest, TypingBeyondTheMaximumShowsTheMaximumOnLeaving) {
    Limits(1, 10);
    spin->SetValue(1);
    spin->SetFocus();
    EXPECT_EQ(spin->SelLength(), 1);  // entered by the program: all selected
    Type("25");
    EXPECT_EQ(spin->Text(), "25");
    EXPECT_EQ(spin->Value(), 25);
    uitest::PressKey(Qt::Key_Tab);  // the focus moves on through the kernel's focus model
    EXPECT_EQ(GetFocus(), other);
    EXPECT_EQ(spin->Text(), "10");

    // Below the minimum, and back by Shift+Tab: the same on each exit.
    uitest::PressKey(Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(GetFocus(), spin);
    Type("-3");
    other->SetFocus();
    EXPECT_EQ(spin->Text(), "1");
    // A value inside the limits stays as typed; an empty text is left alone (it reads 1 anyway).
    spin->SetFocus();
    Type("07");
    other->SetFocus();
    EXPECT_EQ(spin->Text(), "07");
    spin->SetText("");
    spin->SetFocus();
    other->SetFocus();
    EXPECT_EQ(spin->Text(), "");
}

// Leaving the box shows the number clamped, but the number typed is what the user named: it is
// kept until the text changes again, by a step or by typing.
TEST_F(ISpinEditTest, TheNumberTypedOutlivesTheClampOnLeavingUntilTheTextChanges) {
    Limits(1, 3);
    struct Case {
        const char* typed;
        const char* shown;  // after leaving
        bool number;        // TypedValue's answer
        int value;          // and its number
    };
    const Case cases[] = {
        {"0", "1", true, 0},
        {"9", "3", true, 9},
        {"-4", "1", true, -4},
        {"2", "2", true, 2},  // nothing to clamp
        {"99999999999", "99999999999", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        spin->SetText("");
        spin->SetFocus();
        Type(c.typed);
        other->SetFocus();
        EXPECT_EQ(spin->Text(), c.shown);
        int v = -1;
        EXPECT_EQ(spin->TypedValue(v), c.number);
        if (c.number) {
            EXPECT_EQ(v, c.value);
        }
    }
    // A step, a setter and typing each make the text the number again.
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"a step", [&] { spin->StepDown(); }},
        {"the setter", [&] { spin->SetValue(2); }},
        {"typing",
         [&] {
             spin->SetFocus();
             spin->SelectAll();
             Type("2");
         }},
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        spin->SetFocus();
        spin->SelectAll();
        Type("9");
        other->SetFocus();
        change();
        int v = -1;
        ASSERT_TRUE(spin->TypedValue(v));
        EXPECT_EQ(v, spin->Value());
        EXPECT_EQ(QString::number(v), spin->Text());
    }
}

TEST_F(ISpinEditTest, WithBothLimitsZeroAnyIntegerIsKept) {
    Limits(0, 0);
    for (const char* text : {"-2147483648", "2147483647", "0", "-12345"}) {
        SCOPED_TRACE(text);
        spin->SetFocus();
        Type(text);
        other->SetFocus();
        EXPECT_EQ(spin->Text(), text);
    }
}

TEST_F(ISpinEditTest, EnteringByKeySelectsAllAndByAClickDoesNot) {
    spin->SetValue(1234);
    other->SetFocus();
    uitest::PressKey(Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(GetFocus(), spin);
    EXPECT_EQ(spin->SelStart(), 0);
    EXPECT_EQ(spin->SelLength(), 4);

    other->SetFocus();
    uitest::MouseDown(spin, 3, 5);
    uitest::MouseUp(spin, 3, 5);
    ASSERT_EQ(GetFocus(), spin);
    EXPECT_EQ(spin->SelLength(), 0);

    other->SetFocus();
    spin->SetAutoSelect(false);
    spin->SetSel(2, 2);
    uitest::PressKey(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(spin->SelLength(), 0);
}

// ---- stepping --------------------------------------------------------------------------------------

TEST_F(ISpinEditTest, ArrowsStepAndStopAtTheLimits) {
    Limits(1, 10);
    spin->SetValue(9);
    spin->SetFocus();
    uitest::PressKey(Qt::Key_Up);
    EXPECT_EQ(spin->Text(), "10");
    uitest::PressKey(Qt::Key_Up);  // at the maximum it stays
    EXPECT_EQ(spin->Text(), "10");
    spin->SetIncrement(4);
    uitest::PressKey(Qt::Key_Down);
    uitest::PressKey(Qt::Key_Down);
    EXPECT_EQ(spin->Text(), "2");
    uitest::PressKey(Qt::Key_Down);
    EXPECT_EQ(spin->Text(), "1");
    // A text beyond the limits steps from where it reads.
    spin->SetText("25");
    uitest::PressKey(Qt::Key_Down);
    EXPECT_EQ(spin->Text(), "10");
    spin->SetText("junk");
    uitest::PressKey(Qt::Key_Up);  // reads 1
    EXPECT_EQ(spin->Text(), "5");
    EXPECT_EQ(GetFocus(), spin);  // the arrows are the edit's, not focus moves
}

TEST_F(ISpinEditTest, StepsSaturateAtTheThirtyTwoBitLimits) {
    struct Case {
        int minValue, maxValue, increment, start;
        bool up;
        int expected;
    };
    const Case cases[] = {
        {0, 0, 1, IntMax, true, IntMax},
        {0, 0, 1, IntMin, false, IntMin},
        {0, 0, 1, IntMax - 1, true, IntMax},
        {0, 0, 5, IntMax - 2, true, IntMax},
        {0, 0, IntMax, -5, true, IntMax - 5},
        {0, 0, IntMax, IntMax, true, IntMax},
        {0, 0, IntMax, IntMin, false, IntMin},
        {0, 0, IntMin, 0, false, IntMax},  // minus the most negative increment
        {0, 0, IntMin, -1, true, IntMin},
        {0, 0, -1, IntMin, true, IntMin},  // a negative increment steps the other way
        {IntMin, IntMax, 1, IntMax, true, IntMax},
        {IntMin, IntMax, 1, IntMin, false, IntMin},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.increment) + " from " + std::to_string(c.start) +
                     (c.up ? " up" : " down"));
        Limits(c.minValue, c.maxValue);
        spin->SetIncrement(c.increment);
        spin->SetValue(c.start);
        c.up ? spin->StepUp() : spin->StepDown();
        EXPECT_EQ(spin->Value(), c.expected);
    }
    // Through the keys too.
    Limits(0, 0);
    spin->SetIncrement(1);
    spin->SetValue(IntMax);
    spin->SetFocus();
    uitest::PressKey(Qt::Key_Up);
    EXPECT_EQ(spin->Text(), "2147483647");
    spin->SetValue(IntMin);
    uitest::PressKey(Qt::Key_Down);
    EXPECT_EQ(spin->Text(), "-2147483648");
}

TEST_F(ISpinEditTest, AClickOnTheButtonsUpperHalfStepsUpAndOnItsLowerHalfDown) {
    Limits(1, 10);
    spin->SetValue(5);
    int ups = 0, downs = 0;
    int valueAtUp = 0;
    spin->OnUpClick = [&](TControl* sender) {
        EXPECT_EQ(sender, spin);
        valueAtUp = spin->Value();  // the event comes after the step
        ++ups;
    };
    spin->OnDownClick = [&](TControl*) { ++downs; };
    TSpinButton* b = spin->Button();
    ASSERT_GT(b->Height(), 4);
    ClickButton(b->Width() / 2, 2);
    EXPECT_EQ(spin->Text(), "6");
    EXPECT_EQ(ups, 1);
    EXPECT_EQ(valueAtUp, 6);
    EXPECT_EQ(GetFocus(), spin);  // the press gave the edit the focus
    ClickButton(b->Width() / 2, b->Height() - 2);
    ClickButton(b->Width() / 2, b->Height() - 2);
    EXPECT_EQ(spin->Text(), "4");
    EXPECT_EQ(downs, 2);
    // Held down, it repeats.
    uitest::MouseDown(b, b->Width() / 2, 2);
    uitest::FakeClock().Advance(TSpinButton::RepeatDelay + 2 * TSpinButton::RepeatInterval + 10);
    uitest::MouseUp(b, b->Width() / 2, 2);
    EXPECT_EQ(spin->Text(), "8");  // three repeats and the release
}

TEST_F(ISpinEditTest, AReadOnlyEditBeepsInsteadOfStepping) {
    spin->SetValue(3);
    spin->SetReadOnly(true);
    int events = 0;
    spin->OnUpClick = spin->OnDownClick = [&](TControl*) { ++events; };
    spin->SetFocus();
    const int beeps = MessageBeepCount();
    uitest::PressKey(Qt::Key_Up);
    uitest::PressKey(Qt::Key_Down);
    ClickButton(spin->Button()->Width() / 2, 2);
    EXPECT_EQ(spin->Text(), "3");
    EXPECT_EQ(MessageBeepCount(), beeps + 3);
    EXPECT_EQ(events, 0);
    // Paste and cut are ignored.
    Clipboard().SetAsText("77");
    spin->SelectAll();
    uitest::PressKey(Qt::Key_V, Qt::ControlModifier, QString(QChar(22)));
    spin->CutToClipboard();
    EXPECT_EQ(spin->Text(), "3");
    EXPECT_EQ(Clipboard().AsText(), "77");
}

// ---- the character filter --------------------------------------------------------------------------

TEST_F(ISpinEditTest, TheCharacterFilter) {
    struct Case {
        char16_t key;
        bool editor, noEditor;
    };
    const Case cases[] = {
        {u'0', true, false},  {u'9', true, false},  {u'+', true, false},       {u'-', true, false},
        {u'a', false, false}, {u'.', false, false}, {u',', false, false},      {u' ', false, false},
        {8, true, false},    // Backspace
        {13, false, false},  // carriage return
        {27, true, true},     {22, true, true},     {24, true, true},          {3, true, true},
        {1, true, true},      {31, true, true},     {u'\u00e9', false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.key));
        spin->SetEditorEnabled(true);
        EXPECT_EQ(spin->AcceptsChar(c.key), c.editor);
        spin->SetEditorEnabled(false);
        EXPECT_EQ(spin->AcceptsChar(c.key), c.noEditor);
    }
}

TEST_F(ISpinEditTest, ARefusedCharacterIsDroppedWithABeep) {
    spin->SetFocus();
    spin->SetText("12");
    spin->SetSel(2, 2);
    int beeps = MessageBeepCount();
    Type("a");
    EXPECT_EQ(spin->Text(), "12");
    EXPECT_EQ(MessageBeepCount(), beeps + 1);
    Type("3");
    EXPECT_EQ(spin->Text(), "123");
    EXPECT_EQ(MessageBeepCount(), beeps + 1);
    spin->Perform(WM_CHAR, 13, 1);  // a carriage return no dialog key handling took
    EXPECT_EQ(spin->Text(), "123");
    EXPECT_EQ(MessageBeepCount(), beeps + 2);
    beeps = MessageBeepCount();
    uitest::PressKey(Qt::Key_Backspace, Qt::NoModifier, "\b");
    EXPECT_EQ(spin->Text(), "12");
    EXPECT_EQ(MessageBeepCount(), beeps);
}

// A paste takes only what could be typed: a word, a space or a line break in the pasted text
// refuses it whole, with a beep, and the text stays as it was.
TEST_F(ISpinEditTest, APasteHoldingWhatCannotBeTypedIsRefused) {
    struct Case {
        QString pasted;
        QString after;  // "12" with the selection "2" replaced
    } cases[] = {
        {"3", "13"},   {"45", "145"}, {"-5", "1-5"}, {"+7", "1+7"},    {"three", "12"}, {"3 4", "12"},
        {"3\n", "12"}, {"\t3", "12"}, {"3.5", "12"}, {"\u0663", "12"},  // an Arabic-Indic three: no digit the
                                                                        // box reads
    };
    spin->SetFocus();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pasted.toStdString());
        spin->SetText("12");
        spin->SetSel(1, 2);
        Clipboard().SetAsText(c.pasted);
        const int beeps = MessageBeepCount();
        uitest::PressKey(Qt::Key_V, Qt::ControlModifier, QString(QChar(22)));
        EXPECT_EQ(spin->Text(), c.after);
        EXPECT_EQ(MessageBeepCount(), beeps + (c.after == "12" ? 1 : 0));
        EXPECT_EQ(spin->AcceptsPaste(c.pasted), c.after != "12");
    }
    // "three" pasted into an emptied box leaves it empty: no number, and HoldsNumber says so.
    spin->SetText("");
    Clipboard().SetAsText("three");
    uitest::PressKey(Qt::Key_V, Qt::ControlModifier, QString(QChar(22)));
    EXPECT_EQ(spin->Text(), "");
    EXPECT_FALSE(spin->HoldsNumber());
    spin->SetText("7");
    EXPECT_TRUE(spin->HoldsNumber());
}

TEST_F(ISpinEditTest, WithTheEditorOffDigitsBackspaceAndDeleteAreRefusedButTheArrowsAndTheButtonStep) {
    Limits(1, 10);
    spin->SetValue(5);
    spin->SetEditorEnabled(false);
    spin->SetFocus();
    spin->SetSel(1, 1);
    const int beeps = MessageBeepCount();
    Type("7");
    uitest::PressKey(Qt::Key_Backspace, Qt::NoModifier, "\b");
    Type("-");
    uitest::PressKey(Qt::Key_Delete);
    EXPECT_EQ(spin->Text(), "5");
    EXPECT_EQ(MessageBeepCount(), beeps + 4);  // one beep each, counted by the kernel
    // Paste and cut are ignored.
    Clipboard().SetAsText("9");
    spin->SelectAll();
    uitest::PressKey(Qt::Key_V, Qt::ControlModifier, QString(QChar(22)));
    uitest::PressKey(Qt::Key_X, Qt::ControlModifier, QString(QChar(24)));
    EXPECT_EQ(spin->Text(), "5");
    EXPECT_EQ(Clipboard().AsText(), "9");
    EXPECT_EQ(MessageBeepCount(), beeps + 4);  // control characters pass the filter silently
    // The arrows and the button still step.
    uitest::PressKey(Qt::Key_Up);
    EXPECT_EQ(spin->Text(), "6");
    uitest::PressKey(Qt::Key_Down);
    uitest::PressKey(Qt::Key_Down);
    EXPECT_EQ(spin->Text(), "4");
    ClickButton(spin->Button()->Width() / 2, 2);
    EXPECT_EQ(spin->Text(), "5");
    EXPECT_EQ(MessageBeepCount(), beeps + 4);

    // With the editor on again, paste and cut work.
    spin->SetEditorEnabled(true);
    spin->SelectAll();
    uitest::PressKey(Qt::Key_V, Qt::ControlModifier, QString(QChar(22)));
    EXPECT_EQ(spin->Text(), "9");
    spin->SelectAll();
    uitest::PressKey(Qt::Key_X, Qt::ControlModifier, QString(QChar(24)));
    EXPECT_EQ(spin->Text(), "");
}

// ---- enabling ---------------------------------------------------------------------------------------

TEST_F(ISpinEditTest, ADisabledSpinEditTakesNoClickOnItsButton) {
    spin->SetValue(2);
    spin->SetEnabled(false);
    EXPECT_FALSE(spin->Enabled());
    ClickButton(spin->Button()->Width() / 2, 2);
    EXPECT_EQ(spin->Text(), "2");
    EXPECT_NE(GetFocus(), spin);
    spin->SetEnabled(true);
    ClickButton(spin->Button()->Width() / 2, 2);
    EXPECT_EQ(spin->Text(), "3");
}

// ---- layout -----------------------------------------------------------------------------------------

TEST_F(ISpinEditTest, TheButtonAndTheTextAreaAfterAResize) {
    const int minimum = spin->MinHeight();
    TMeasuringCanvas measure;
    measure.Font.Assign(spin->Font());
    const int line = measure.TextMetrics().Height;
    struct Case {
        bool ctl3d;
        int width, height;
        TRect button;  // left, top, right, bottom in the edit's client coordinates
        int height_after;
    };
    const Case cases[] = {
        {true, 65, 30, {65 - 15 - 5, 0, 65 - 5, 25}, 30},
        {true, 120, 40, {120 - 15 - 5, 0, 120 - 5, 35}, 40},
        {true, 80, 4, {80 - 15 - 5, 0, 80 - 5, minimum - 5}, minimum},  // grown to the minimum
        {false, 65, 30, {65 - 15, 1, 65, 28}, 30},
        {false, 100, 40, {100 - 15, 1, 100, 38}, 40},
        {false, 80, 4, {80 - 15, 1, 80, minimum - 2}, minimum},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.ctl3d) + " " + std::to_string(c.width) + "x" +
                     std::to_string(c.height));
        spin->SetCtl3D(c.ctl3d);
        EXPECT_EQ(spin->BorderWidth(), c.ctl3d ? 2 : 1);
        spin->SetBounds(10, 20, c.width, c.height);
        EXPECT_EQ(spin->Height(), c.height_after);
        EXPECT_EQ(spin->Button()->BoundsRect(), c.button);
        // The number keeps a margin from the border, and its line is centred in the height.
        const TRect text = spin->EditRect();
        EXPECT_EQ(text, (TRect{TISpinEdit::kTextMargin, std::max(0, (spin->ClientHeight() - line) / 2),
                               spin->ClientWidth() - 15 - 2, spin->ClientHeight() + 1}));
    }
}

TEST_F(ISpinEditTest, TheTextAreaEndsBeforeTheButton) {
    // A long number scrolls inside the text area instead of running under the button.
    spin->SetBounds(10, 20, 65, 24);
    spin->SetFocus();
    Type("1234567890123");
    spin->Repaint();
    EXPECT_LE(spin->EditRect().Right, spin->Button()->Left() - 1);
    EXPECT_GT(spin->ScrollX(), 0);
}

}  // namespace
