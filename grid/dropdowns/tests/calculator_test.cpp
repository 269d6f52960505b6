// The calculator keypad (layout, mouse tracking) and the calculator drop-down (keypad keys, typed
// keys, memory, formats and the faults it must not raise).
#include "fixture.h"
#include "grid/dropdowns/calculator_drop_down.h"
#include "platform/ui/format_settings.h"

#include <vector>

using namespace grid;
using namespace ui;
using dropdowntest::DropDownFixture;

namespace {

// ---- the keypad ---------------------------------------------------------------------------------

class KeypadTest : public DropDownFixture {
protected:
    // The bounds matter: the layout test's numbers hold for a panel of 230 by 150. Clicks are
    // recorded in order as key indexes in the list the tests compare.
    TCustomButtonPanel* MakePanel() {
        auto* p = new TCustomButtonPanel(form.get());
        p->SetParent(form.get());
        p->SetBounds(0, 60, 230, 150);
        p->CreateButtons();
        p->OnButtonClick = [this](TControl*, int index) { clicks.push_back(index); };
        return p;
    }
    // Finds the first key with the caption; -1 when there is none, which one test passes on
    // deliberately as an invalid index.
    static int IndexOf(TCustomButtonPanel* p, const char* caption) {
        for (int i = 0; i < p->Buttons().Count(); ++i)
            if (p->Buttons().Items(i).Caption == QLatin1String(caption)) return i;
        return -1;
    }
    static TPoint MidOf(TCustomButtonPanel* p, int index) {
        const TRect r = p->GetButtonRect(index);
        return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    }
    std::vector<int> clicks;
};

TEST_F(KeypadTest, A230By150PanelLaysTheKeysOutOnA214By134Area) {
    TCustomButtonPanel* p = MakePanel();
    ASSERT_EQ(p->Buttons().Count(), 28);
    TRect r;
    p->GetButtonsRect(r);
    EXPECT_EQ(r.Width(), 214);
    EXPECT_EQ(r.Height(), 134);
    const TRect seven = p->GetButtonRect(IndexOf(p, "7"));
    EXPECT_EQ(seven.Width(), 34);
    EXPECT_EQ(seven.Height(), 26);
    // Six keys of 34 have five joins. Two are gaps of 4 and three share a border pixel, so 8 - 3 =
    // 5 is added to 204 and the right edge lies 209 from the left.
    EXPECT_EQ(p->GetButtonRect(IndexOf(p, "=")).Right, r.Left + 6 * 34 + 5);
    EXPECT_EQ(p->GetButtonRect(IndexOf(p, "C")).Right, r.Left + 6 * 34 + 5)
        << "the top row ends where the keypad does";
    // Adjacent keys share their border line; the groups keep a gap of 4.
    EXPECT_EQ(p->GetButtonRect(IndexOf(p, "8")).Left, seven.Right - 1);
    EXPECT_EQ(p->GetButtonRect(IndexOf(p, "4")).Top, seven.Bottom - 1);
    EXPECT_EQ(seven.Left, p->GetButtonRect(IndexOf(p, "MC")).Right + 4);
    // No key has this caption, so the lookup gives -1 and GetButtonRect is asked for an index out
    // of range.
    EXPECT_EQ(p->GetButtonRect(IndexOf(p, "-1")).Left, -1) << "no such key";
}

TEST_F(KeypadTest, APressCountsOnlyWhenReleasedOnTheSameKey) {
    TCustomButtonPanel* p = MakePanel();
    const int seven = IndexOf(p, "7"), eight = IndexOf(p, "8");
    const TPoint a = MidOf(p, seven), b = MidOf(p, eight);
    uitest::MouseDown(p, a.X, a.Y);
    EXPECT_EQ(p->DownButton(), seven);
    // The left button is passed as held, which makes this a drag and not a hover.
    uitest::MouseMove(p, b.X, b.Y, Qt::LeftButton);
    uitest::MouseUp(p, b.X, b.Y);
    EXPECT_TRUE(clicks.empty()) << "dragged off and released elsewhere";
    EXPECT_EQ(p->DownButton(), -1);
    uitest::MouseDown(p, b.X, b.Y);
    uitest::MouseUp(p, b.X, b.Y);
    // The list was empty before this press, so exactly one click from one press and release is
    // checked as well.
    EXPECT_EQ(clicks, std::vector<int>{eight});
}

TEST_F(KeypadTest, ADisabledKeyNeverBecomesHotOrPressed) {
    TCustomButtonPanel* p = MakePanel();
    const int five = IndexOf(p, "5");
    p->Buttons().Items(five).Enabled = false;
    const TPoint m = MidOf(p, five);
    uitest::MouseMove(p, m.X, m.Y);
    EXPECT_EQ(p->HotButton(), -1);
    uitest::MouseDown(p, m.X, m.Y);
    EXPECT_EQ(p->DownButton(), -1);
    uitest::MouseUp(p, m.X, m.Y);
    EXPECT_TRUE(clicks.empty());
    // Moving on to an enabled key shows that the panel still tracks the mouse after the disabled
    // one.
    const TPoint six = MidOf(p, IndexOf(p, "6"));
    uitest::MouseMove(p, six.X, six.Y);
    EXPECT_EQ(p->HotButton(), IndexOf(p, "6"));
}

// Runs the same three buttons through a custom panel and through a calculator panel whose buttons
// are not the calculator's keys. Neither LayoutButtons nor a new size may move them: button 1
// stays at 10 + 50 = 60 to 100 across and 5 to 45 down.
TEST_F(KeypadTest, LayoutLeavesAnythingButTheCalculatorKeysAlone) {
    auto* p = new TCustomButtonPanel(form.get());
    p->SetParent(form.get());
    p->SetBounds(0, 60, 230, 150);
    for (TButtonPanelType type : {plCustom, plCalculator}) {
        SCOPED_TRACE(type);
        p->ClearButtons();
        p->SetButtonPanelType(type);
        for (int i = 0; i < 3; ++i) {
            TButtonItem& b = p->Buttons().Add();
            b.Caption = QString::number(i);
            b.Left = 10 + 50 * i;
            b.Top = 5;
            b.Width = b.Height = 40;
        }
        // On a custom panel CreateButtons has to add nothing, which the count of 3 below confirms.
        if (type == plCustom) p->CreateButtons();
        p->LayoutButtons();
        p->SetBounds(0, 60, 300, 200);
        ASSERT_EQ(p->Buttons().Count(), 3) << "no keys are added to the owner's buttons";
        for (int i = 0; i < 3; ++i) EXPECT_EQ(p->GetButtonRect(i), (TRect{10 + 50 * i, 5, 50 + 50 * i, 45}));
    }
}

// ---- the calculator ------------------------------------------------------------------------------

class CalculatorTest : public DropDownFixture {
protected:
    void SetUp() override {
        DropDownFixture::SetUp();
        calc = CreateDropDown<TZedAvivezezidEzidurir>(form.get());
        calc->SetParent(form.get());
        calc->SetBounds(10, 60, 200, 21);
        calc->SetTabStop(true);
        // PressKey names no target control, so the tests with typed keys rely on the focus.
        calc->SetFocus();
    }
    void TearDown() override {
        // The format settings are shared by the application; restoring the defaults keeps one
        // test's separators out of the next test's expected texts.
        SetAppFormatSettings(rtl::FormatSettings{});
        DropDownFixture::TearDown();
    }
    // Clicks the keypad keys with these captions, in order.
    void Keys(std::initializer_list<const char*> captions) {
        // The keys go directly to KeypadButtonClick, without the mouse and whether or not the
        // pop-up is open. A failed assertion here leaves only this helper; the test itself runs
        // on.
        TCustomButtonPanel* p = calc->ButtonPanel();
        ASSERT_NE(p, nullptr);
        for (const char* c : captions) {
            int index = -1;
            for (int i = 0; i < p->Buttons().Count(); ++i)
                if (p->Buttons().Items(i).Caption == QLatin1String(c)) index = i;
            ASSERT_GE(index, 0) << c;
            calc->KeypadButtonClick(p, index);
        }
    }
    QString Display() const { return calc->Text(); }
    TZedAvivezezidEzidurir* calc = nullptr;
};

// Each sequence starts from a cleared calculator and is compared with the formatted display, hence
// the two decimals even for whole numbers.
TEST_F(CalculatorTest, KeySequencesShowTheirResults) {
    struct Case {
        std::initializer_list<const char*> Keys;
        const char* Display;
    };
    // Operators apply from left to right without precedence: 2 + 3 * 4 is 5 * 4 = 20. A percentage
    // refers to the pending operand: 10% of 50 is 5, so 50 + 10% gives 55. A digit after Error
    // starts a new number, Back right after an operator leaves the operand alone, and C keeps the
    // memory, which MR then recalls as 8.
    const Case cases[] = {
        {{"1"}, "1.00"},
        {{"1", "2"}, "12.00"},
        {{"1", "2", ".", "5"}, "12.50"},
        {{"1", "2", ".", "5", "+", "3", "="}, "15.50"},
        {{"2", "+", "3", "*", "4", "="}, "20.00"},
        {{"5", "0", "+", "1", "0", "%", "="}, "55.00"},
        {{"7", "/", "0", "="}, "Error"},
        {{"7", "/", "0", "=", "4"}, "4.00"},
        {{"5", "+/-"}, "-5.00"},
        {{"5", "+/-", "+/-"}, "5.00"},
        {{"1", "2", "3", ".", "4", "5"}, "123.45"},
        {{"1", "2", "3", ".", "4", "5", "Back"}, "123.40"},
        {{"5", "Back"}, "0.00"},
        {{"5", "+", "Back"}, "5.00"},
        {{"3", "+", "C", "4", "="}, "4.00"},
        {{"3", "+", "CE", "4", "="}, "4.00"},
        {{"9", "sqrt"}, "3.00"},
        {{"9", "+/-", "sqrt"}, "Error"},
        {{"4", "1/x"}, "0.25"},
        {{"0", "1/x"}, "Error"},
        {{"8", "MS", "C", "MR"}, "8.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Display);
        // The cases share one calculator, so anything pending from the previous case is cleared
        // first; the memory may carry over.
        Keys({"C"});
        calc->SetText("0");
        Keys(c.Keys);
        EXPECT_EQ(Display(), QLatin1String(c.Display));
    }
}

// MC empties the memory and each M+ adds the displayed 2, so it holds 0 + 2 + 2 = 4. On the Error
// display both MS and M+ must leave that 4 in place, and Value reads as 0.
TEST_F(CalculatorTest, MemoryKeysAddAndNeverRaiseOnAnErrorDisplay) {
    Keys({"2", "MC", "M+", "M+"});
    EXPECT_EQ(calc->Memory(), 4.0L);
    Keys({"7", "/", "0", "="});
    ASSERT_EQ(Display(), QLatin1String("Error"));
    EXPECT_NO_THROW(Keys({"MS", "M+"}));
    EXPECT_EQ(calc->Memory(), 4.0L) << "a display that is no number leaves the memory";
    EXPECT_EQ(calc->Value(), 0.0L);
}

// The product would be 1e600, far beyond the range of a double, about 1.8e308. The following + 2 =
// shows that the accumulator itself is 0, not just the display.
TEST_F(CalculatorTest, AnOverflowResetsTheAccumulatorToZero) {
    calc->SetValue(1e300L);
    Keys({"*"});
    calc->SetValue(1e300L);
    Keys({"="});
    EXPECT_EQ(Display(), QLatin1String("0.00"));
    Keys({"+", "2", "="});
    EXPECT_EQ(Display(), QLatin1String("2.00"));
}

// The second sum has to read the number back from a display of 1,234.00: reading must skip the
// separator for 1234 + 1 to give 1,235.00. Switching the option reformats the display at once,
// with no key pressed.
TEST_F(CalculatorTest, ThousandSeparatorsAreShownAndStillRead) {
    calc->SetValue(1234);
    calc->SetShowThousandSeparator(true);
    EXPECT_EQ(Display(), QLatin1String("1,234.00"));
    Keys({"+", "1", "="});
    EXPECT_EQ(Display(), QLatin1String("1,235.00"));
    calc->SetShowThousandSeparator(false);
    EXPECT_EQ(Display(), QLatin1String("1235.00"));
}

// 1234.00 is exactly 7 characters long, so the display is full. The 5, the sign and the point are
// ignored, and = then adds the displayed 1234 to the pending 1234, giving 2468.
TEST_F(CalculatorTest, AtMaxLengthDigitsSignAndPointDoNothingButOperatorsWork) {
    calc->SetMaxLength(7);
    calc->SetValue(1234);
    Keys({"+"});
    // Cleared after the operator, so that the check below covers only the three ignored keys.
    calc->SetModified(false);
    Keys({"5", "+/-", "."});
    EXPECT_EQ(Display(), QLatin1String("1234.00"));
    EXPECT_FALSE(calc->GetModified());
    Keys({"="});
    EXPECT_EQ(Display(), QLatin1String("2468.00"));
}

// Both routes calculate 2 + 3 and must agree on 5. With the keypad closed the keys are typed into
// the focused edit; with it open they are handed to the pop-up's key handler.
TEST_F(CalculatorTest, AnOperatorTypedWithTheKeypadClosedOrOpenAppliesOnce) {
    for (bool open : {false, true}) {
        SCOPED_TRACE(open);
        Keys({"C"});
        calc->SetFocus();
        uitest::PressKey(Qt::Key_2, Qt::NoModifier, "2");
        if (open) {
            calc->ShowDropDown();
            ASSERT_TRUE(calc->DroppedDown());
            for (char16_t c : {u'+', u'3', u'='}) calc->DropDownFormKeyPress(c);
            calc->HideDropDown(false);
        } else {
            uitest::PressKey(Qt::Key_Plus, Qt::KeypadModifier, "+");
            uitest::PressKey(Qt::Key_3, Qt::NoModifier, "3");
            uitest::PressKey(Qt::Key_Equal, Qt::NoModifier, "=");
        }
        EXPECT_EQ(Display(), QLatin1String("5.00"));
    }
}

TEST_F(CalculatorTest, DeleteOnAnErrorDisplayShowsZero) {
    Keys({"7", "/", "0", "="});
    ASSERT_EQ(Display(), QLatin1String("Error"));
    calc->SetFocus();
    // Places the caret after the five letters of Error. Delete has no character to its right
    // there, yet must still turn the display into 0.00.
    calc->SetSel(5, 5);
    uitest::PressKey(Qt::Key_Delete);
    EXPECT_EQ(Display(), QLatin1String("0.00"));
}

// The keypad exists before the first opening, and keys work on it while closed. Opening with 6 *
// pending must keep both operand and operator, so that 7 = gives 42; closing then leaves the
// result on display.
TEST_F(CalculatorTest, OpeningKeepsTheCalculationAndDocksTheKeypad) {
    Keys({"6", "*"});
    EXPECT_EQ(calc->ButtonPanel()->Height(), 150);
    calc->ShowDropDown();
    ASSERT_TRUE(calc->DroppedDown());
    EXPECT_EQ(calc->Control(), calc->ButtonPanel());
    Keys({"7", "="});
    EXPECT_EQ(Display(), QLatin1String("42.00"));
    calc->HideDropDown(false);
    EXPECT_EQ(Display(), QLatin1String("42.00"));
}

// Each style must pass the button colours on to the calculator's keys. The glow colours are
// checked separately because their source depends on the style: the hot colour for
// tsOffice2010Blue, the lower pressed colour and a fixed value for the other two.
TEST_F(CalculatorTest, ALookColoursTheKeysAndTheKeypadTakesThemAtOpening) {
    for (TRUVIduze style : {tsOffice2010Blue, tsOffice2007Luna, tsWindows7}) {
        SCOPED_TRACE(style);
        calc->SetComponentStyle(style);
        const TZvButtonAppearance& b = calc->ButtonAppearance();
        const TButtonAppearance& k = calc->CalcButtonAppearance();
        EXPECT_EQ(k.Color(), b.Color());
        EXPECT_EQ(k.ColorHotTo(), b.ColorHotTo());
        EXPECT_EQ(k.BorderColorDown(), b.BorderColorDown());
        if (style == tsOffice2010Blue) {
            EXPECT_EQ(k.GlowColorHot, b.ColorHot());
            EXPECT_EQ(k.GlowColorDown, b.ColorHot());
        } else {
            EXPECT_EQ(k.GlowColorHot, b.ColorDownTo());
            EXPECT_EQ(k.GlowColorDown, static_cast<TColor>(0xD5C244));
        }
    }
    // The last style of the loop is still set; the opened keypad must show the key colours that
    // belong to it.
    calc->ShowDropDown();
    ASSERT_TRUE(calc->DroppedDown());
    EXPECT_EQ(calc->ButtonPanel()->ButtonAppearance().Color(), calc->CalcButtonAppearance().Color());
    EXPECT_EQ(calc->ButtonPanel()->ButtonAppearance().GlowColorHot,
              calc->CalcButtonAppearance().GlowColorHot);
    calc->HideDropDown(false);
}

}  // namespace
