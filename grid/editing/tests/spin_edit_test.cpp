// The spin edit: stepping each kind, the character filter, the value getters and limits, the
// auto-repeat of its buttons on the fake clock, its layout and the looks of its arrow buttons.
#include "grid/editing/spin_edit.h"
#include "fixture.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/resources.h"
#include "platform/ui/screen.h"

#include <limits>

using namespace grid::zazided;
using namespace ui;
using editingtest::EditingFixture;
using editingtest::Settings;

namespace {

// Gives each test a fresh edit on the base fixture's form. The edit starts as an integer edit, so
// tests of the other kinds call SetSpinType themselves. The control named other, from the base
// fixture, is where tests send the focus when the edit has to lose it.
class SpinEditTest : public EditingFixture {
protected:
    void SetUp() override {
        // The base set-up goes first because the next lines already use the form.
        EditingFixture::SetUp();
        spin = new TZazIdedEdit(form.get());
        spin->SetParent(form.get());
        // The layout test counts on this 120 by 30 size, and its expected button positions and
        // rectangles are worked out from it.
        spin->SetBounds(10, 20, 120, 30);
        spin->SetTabStop(true);
    }
    // A press and release in the middle of an arrow button.
    void Click(TZvTimerSpeedButton* b) {
        // Both halves are needed: a short press changes nothing until the release, which makes the
        // step.
        uitest::MouseDown(b, 5, 5);
        uitest::MouseUp(b, 5, 5);
        uitest::Flush();
    }
    // Set anew in SetUp and not deleted here; the form is passed to it as owner.
    TZazIdedEdit* spin = nullptr;
};

// ---- stepping ---------------------------------------------------------------------------------------

TEST_F(SpinEditTest, TheCaretChoosesTheDatePartThatSteps) {
    // The caret is a position between characters, counted from 0. The flag up picks IncValue or
    // DecValue, and expected is the whole text after one step.
    struct Case {
        const char* format;
        const char* text;
        int caret;
        bool up;
        const char* expected;
    };
    // In "15/03/2026" the separators are characters 2 and 5. Caret 2 stands before the first one
    // and still means the first part, caret 4 lies in the second part and caret 8 in the third.
    // What a part means comes from the format, so caret 0 steps the day, the month or the year.
    const Case cases[] = {
        {"dd/mm/yyyy", "15/03/2026", 0, true, "16/03/2026"},   // day first: the day
        {"dd/mm/yyyy", "15/03/2026", 2, true, "16/03/2026"},   // just before the separator
        {"dd/mm/yyyy", "15/03/2026", 4, true, "15/04/2026"},   // the month
        {"dd/mm/yyyy", "15/03/2026", 8, true, "15/03/2027"},   // the year
        {"dd/mm/yyyy", "01/01/2026", 0, false, "31/12/2025"},  // a day down across the year
        {"dd/mm/yyyy", "31/01/2026", 3, true, "28/02/2026"},   // a month on, cut to February
        {"mm/dd/yyyy", "03/15/2026", 0, true, "04/15/2026"},   // month first: the month
        {"mm/dd/yyyy", "03/15/2026", 4, true, "03/16/2026"},   // the day
        {"mm/dd/yyyy", "03/15/2026", 9, false, "03/15/2025"},  // the year
        // A year from 29 February lands on 28 February.
        {"dd/mm/yyyy", "29/02/2024", 8, true, "28/02/2025"},
        {"mm/dd/yyyy", "02/29/2024", 8, false, "02/28/2023"},
        // Year first: the first part is the year, not the month.
        {"yyyy/mm/dd", "2026/03/15", 0, true, "2027/03/15"},
        {"yyyy/mm/dd", "2026/03/15", 6, true, "2026/04/15"},
        {"yyyy/mm/dd", "2026/03/15", 9, true, "2026/03/16"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.format) + " " + c.text + " caret " + std::to_string(c.caret));
        // The settings must be in force before the kind and the text are set, and stay so until
        // the step has been read back, so the scope lives to the end of the loop body.
        editingtest::TSettingsScope scope(Settings(u'.', u',', c.format));
        // The kind goes before the text, because setting the kind rewrites whatever text is there
        // in the new format.
        spin->SetSpinType(sptDate);
        spin->SetText(c.text);
        // Equal ends give a bare caret with nothing selected.
        spin->SetSel(c.caret, c.caret);
        c.up ? spin->IncValue(false) : spin->DecValue(false);
        EXPECT_EQ(spin->Text(), c.expected);
        // The flag is true for the year-first format as well as for month first: it tells only
        // that the day does not lead. It can't by itself say whether the first part is a month or
        // a year.
        EXPECT_EQ(spin->UsDates(), std::string(c.format) != "dd/mm/yyyy");
        EXPECT_EQ(spin->SelStart(), c.caret);  // the setter keeps the caret
    }
}

TEST_F(SpinEditTest, TimeStepsWrapAtMidnightInThePartUnderTheCaret) {
    // Set before the kind so that times are written without seconds; the expected texts rely on
    // that.
    spin->ShowSeconds = false;
    spin->SetSpinType(sptTime);
    struct Case {
        const char* text;
        int caret;
        bool up;
        const char* expected;
    };
    // A step carries into the larger part: 23:59 plus one minute is 24:00, which wraps to 0:00, so
    // the hour changes although the caret is in the minutes. Hours are written without a leading
    // zero, which moves the separator from character 2 to character 1.
    const Case cases[] = {
        {"23:59", 4, true, "0:00"},    // minutes up past midnight
        {"0:00", 0, false, "23:00"},   // hours down past midnight
        {"0:00", 1, true, "1:00"},     // the caret before the separator: hours
        {"10:30", 3, false, "10:29"},  // after it: minutes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " caret " + std::to_string(c.caret));
        spin->SetText(c.text);
        spin->SetSel(c.caret, c.caret);
        c.up ? spin->IncValue(false) : spin->DecValue(false);
        EXPECT_EQ(spin->Text(), c.expected);
    }
    // With seconds, the part after the second separator steps the seconds.
    spin->ShowSeconds = true;
    spin->SetText("10:30:59");
    // The second separator is character 5, so caret 7 is in the seconds. One second on 10:30:59
    // carries into the minutes and gives 10:31:00.
    spin->SetSel(7, 7);
    spin->IncValue(false);
    EXPECT_EQ(spin->Text(), "10:31:00");
}

TEST_F(SpinEditTest, FloatPrecisionLimitsTheDecimalsTypedAtTheEnd) {
    spin->SetPrecision(2);
    spin->SetSpinType(sptFloat);
    spin->SetFloatValue(1.25);
    ASSERT_EQ(spin->Text(), "1.25");
    spin->SetFocus();
    // The beep counter runs on, so tests note its value first and compare the difference.
    const int beeps = MessageBeepCount();
    // Position 4 is behind the second decimal, where another digit would make three and break the
    // precision of 2.
    spin->SetSel(4, 4);
    Char(spin, u'7');
    EXPECT_EQ(spin->Text(), "1.25");
    EXPECT_EQ(MessageBeepCount(), beeps + 1);
    // In front of the number the same full set of decimals does not matter, because the digit
    // joins the whole part.
    spin->SetSel(0, 0);
    Char(spin, u'3');
    EXPECT_EQ(spin->Text(), "31.25");
    EXPECT_EQ(MessageBeepCount(), beeps + 1);
    // Steps: the line step and the page step of the keys.
    spin->SetFloatValue(1.25);
    // Neither step size is set here, so these are the starting ones: the arrow key adds 0.1 (1.25
    // to 1.35) and the page key takes off 1 (1.35 to 0.35).
    spin->SetSel(0, 0);
    uitest::PressKey(Qt::Key_Up);
    EXPECT_EQ(spin->Text(), "1.35");
    uitest::PressKey(Qt::Key_PageDown);
    EXPECT_EQ(spin->Text(), "0.35");
}

TEST_F(SpinEditTest, AnIntegerEditRefusesEveryControlCharacterButBackspaceWithABeep) {
    spin->SetFocus();
    spin->SetText("12");
    spin->SetSel(2, 2);
    // Something pasteable is on the clipboard, so that if character 22, which is Ctrl+V, led to a
    // paste, the text would show it.
    Clipboard().SetAsText("99");
    // As control characters these are Escape, Return, Tab, Ctrl+V and Ctrl+A.
    for (char16_t ch : {char16_t{27}, char16_t{13}, char16_t{9}, char16_t{22}, char16_t{1}}) {
        SCOPED_TRACE(int(ch));
        const int beeps = MessageBeepCount();
        Char(spin, ch);
        EXPECT_EQ(spin->Text(), "12");
        EXPECT_EQ(MessageBeepCount(), beeps + 1);
    }
    const int beeps = MessageBeepCount();
    // Backspace is the one control character let through: it deletes the "2" and makes no beep.
    Char(spin, 8);
    EXPECT_EQ(spin->Text(), "1");
    EXPECT_EQ(MessageBeepCount(), beeps);
}

// ---- the character filter ---------------------------------------------------------------------------

TEST_F(SpinEditTest, IsValidCharFollowsTheSeparatorsOfTheSettings) {
    // The key is judged against the text as it would be once the selection is replaced, so each
    // case needs the selection as well as the text.
    struct Case {
        char16_t decimal, thousand;
        TZazIdedType kind;
        const char* text;
        int selStart, selLength;
        char16_t key;
        bool ok;
    };
    // In "1.2" a selection of length 1 at 1 covers the ".", so typing "." leaves one separator and
    // is accepted; with the caret at the end it would be the second. A time takes two separators,
    // so "1:2" accepts another ":" and "1:2:3" does not.
    const Case cases[] = {
        // "." decimal, "," thousands.
        {u'.', u',', sptFloat, "12", 2, 0, u'.', true},
        {u'.', u',', sptFloat, "1.2", 3, 0, u'.', false},  // a second decimal separator
        {u'.', u',', sptFloat, "1.2", 1, 1, u'.', true},   // replacing the selected one
        {u'.', u',', sptFloat, "12", 2, 0, u',', false},   // thousands separator
        {u'.', u',', sptNormal, "12", 2, 0, u'.', false},  // an integer takes no separator
        {u'.', u',', sptFloat, "12", 0, 0, u'-', true},    // a minus in front
        {u'.', u',', sptFloat, "12", 1, 0, u'-', false},   // not inside
        {u'.', u',', sptFloat, "-12", 0, 1, u'-', true},   // replacing the selected minus
        {u'.', u',', sptFloat, "-12", 0, 0, u'-', false},  // a second minus
        {u'.', u',', sptNormal, "12", 2, 0, u'a', false},
        {u'.', u',', sptNormal, "12", 2, 0, u'7', true},
        {u'.', u',', sptTime, "1:2", 3, 0, u':', true},
        {u'.', u',', sptTime, "1:2:3", 5, 0, u':', false},  // three time separators
        {u'.', u',', sptFloat, "12", 2, 0, u':', false},    // time separator outside a time
        {u'.', u',', sptTime, "12", 2, 0, u'/', false},     // date separator outside a date
        {u'.', u',', sptDate, "1/2", 3, 0, u'/', true},
        // "," decimal, "." thousands.
        {u',', u'.', sptFloat, "12", 2, 0, u',', true},
        {u',', u'.', sptFloat, "12", 2, 0, u'.', false},
        {u',', u'.', sptFloat, "1,5", 3, 0, u',', false},
        {u',', u'.', sptNormal, "12", 2, 0, u',', false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " key " + char(c.key) + " kind " + std::to_string(c.kind) +
                     " decimal " + char(c.decimal));
        editingtest::TSettingsScope scope(Settings(c.decimal, c.thousand));
        spin->SetSpinType(c.kind);
        spin->SetText(c.text);
        // The case holds a length but SetSel takes an end: start 1 and length 1 become 1 and 2.
        spin->SetSel(c.selStart, c.selStart + c.selLength);
        char16_t key = c.key;
        EXPECT_EQ(spin->IsValidChar(key), c.ok);
    }
}

TEST_F(SpinEditTest, TheKeypadDecimalKeyTypesTheLocaleSeparatorWhenAsked) {
    editingtest::TSettingsScope scope(Settings(u',', u'.'));
    spin->SetSpinType(sptFloat);
    spin->SetText("12");
    spin->SetFocus();
    // The character message carries the scan code of the key in bits 16 to 23: 0x53 is the decimal
    // key of the keypad, 0x34 the full stop of the main block. The character is "." for both, so
    // only this value tells them apart.
    const LPARAM keypad = 0x00530001, main = 0x00340001;
    spin->SetSel(2, 2);
    Char(spin, u'.', keypad);
    EXPECT_EQ(spin->Text(), "12");  // without the option "." is the thousands separator: refused
    spin->ExcelStyleDecimalSeparator = true;
    // The option covers the keypad key alone; the main key still types the thousands separator and
    // is refused.
    Char(spin, u'.', main);
    EXPECT_EQ(spin->Text(), "12");
    Char(spin, u'.', keypad);
    EXPECT_EQ(spin->Text(), "12,");
}

TEST_F(SpinEditTest, WithTheEditorDisabledOnlyStepsChangeTheValue) {
    spin->SetText("5");
    spin->EditorEnabled = false;
    spin->SetFocus();
    spin->SetSel(1, 1);
    const int beeps = MessageBeepCount();
    Char(spin, u'7');
    Char(spin, 8);
    EXPECT_EQ(spin->Text(), "5");
    // One beep for the digit and one for the backspace.
    EXPECT_EQ(MessageBeepCount(), beeps + 2);
    Clipboard().SetAsText("42");
    // With everything selected, a paste that got through would give "42" and a cut would leave the
    // text empty.
    spin->SelectAll();
    spin->Perform(WM_PASTE);
    spin->Perform(WM_CUT);
    // Delete needs a character behind the caret, so the caret goes to the front of "5".
    spin->SetSel(0, 0);
    uitest::PressKey(Qt::Key_Delete);
    EXPECT_EQ(spin->Text(), "5");
    uitest::PressKey(Qt::Key_Up);
    EXPECT_EQ(spin->Text(), "6");
    // Unlike the date steps, which keep the caret where it was, an integer step leaves the new
    // value selected.
    EXPECT_EQ(spin->SelLength(), 1);  // the setter selects the whole value
    Click(spin->Button()->DownButton());
    EXPECT_EQ(spin->Text(), "5");
    // With the editor on, the same paste reaches the text.
    spin->EditorEnabled = true;
    spin->SelectAll();
    // The clipboard still holds "42" here, which also shows that the earlier cut did not put "5"
    // on it.
    spin->Perform(WM_PASTE);
    EXPECT_EQ(spin->Text(), "42");
}

TEST_F(SpinEditTest, AStepOnAReadOnlyEditBeepsAndChangesNothing) {
    spin->SetText("5");
    spin->SetReadOnly(true);
    const int beeps = MessageBeepCount();
    // Both directions are tried, and each refused step makes its own beep.
    spin->IncValue(false);
    spin->DecValue(true);
    EXPECT_EQ(spin->Text(), "5");
    EXPECT_EQ(MessageBeepCount(), beeps + 2);
}

// ---- values and limits ------------------------------------------------------------------------------

TEST_F(SpinEditTest, GettersOfUnreadableTextGiveTheirFallbackWithoutRaising) {
    spin->MinValue = 3;
    spin->MaxValue = 9;
    // Dates are counted in days, and 45000 is 15 March 2023.
    spin->MinDateValue = 45000;
    spin->SetText("abc");
    // Unreadable text reads as the lower limit for the integer, float and date getters; the time
    // getter gives 0.
    EXPECT_EQ(spin->Value(), 3);
    EXPECT_EQ(spin->FloatValue(), 3.0);  // the integer lower limit, not MinFloatValue
    EXPECT_EQ(spin->DateValue(), 45000.0);
    EXPECT_EQ(spin->TimeValue(), 0.0);
    spin->SetText("");
    // Empty text is a case of its own: it reads as 0, not as the lower limit, even though 0 lies
    // outside 3 to 9.
    EXPECT_EQ(spin->Value(), 0);
    // The comparison allows only a few units in the last place, so the getter and this call must
    // see the same moment.
    EXPECT_DOUBLE_EQ(spin->DateValue(), Now());  // an empty date reads as now
}

TEST_F(SpinEditTest, EqualLimitsNeverClampAndOthersClampOnSetAndOnLeaving) {
    // Two equal limits mean that there is no range, not a range of one value; otherwise 500 would
    // become 0.
    spin->MinValue = spin->MaxValue = 0;
    spin->SetValue(500);
    EXPECT_EQ(spin->Text(), "500");
    spin->MinValue = 1;
    spin->MaxValue = 10;
    spin->SetValue(500);
    EXPECT_EQ(spin->Text(), "10");
    // Typing may leave the range until the edit is left.
    spin->SetFocus();
    // The first digit replaces the selected "10" and the second follows it, which gives 25, above
    // the upper limit.
    spin->SelectAll();
    Char(spin, u'2');
    Char(spin, u'5');
    EXPECT_EQ(spin->Text(), "25");
    // Losing the focus is what applies the limits to typed text: 25 is cut to 10.
    other->SetFocus();
    EXPECT_EQ(spin->Text(), "10");
}

TEST_F(SpinEditTest, IntegerStepsSaturateAtThe32BitLimits) {
    // The range is switched off so that only the limits of the 32-bit type can stop the steps.
    spin->MinValue = spin->MaxValue = 0;
    spin->SetValue(std::numeric_limits<int>::max());
    spin->IncValue(false);
    EXPECT_EQ(spin->Text(), "2147483647");
    spin->SetValue(std::numeric_limits<int>::min());
    spin->DecValue(false);
    EXPECT_EQ(spin->Text(), "-2147483648");
    // The step itself can overflow: -5 - 2,147,483,647 is -2,147,483,652, four below the smallest
    // value. Wrapped arithmetic would give 2147483644, a large positive number.
    spin->Increment = std::numeric_limits<int>::max();
    spin->SetValue(-5);
    spin->DecValue(false);
    EXPECT_EQ(spin->Text(), "-2147483648");
}

TEST_F(SpinEditTest, TheKindSetterRewritesTheTextInItsFormat) {
    spin->SetText("7");
    spin->SetPrecision(2);
    spin->SetSpinType(sptFloat);
    EXPECT_EQ(spin->Text(), "7.00");
    // The separators change while the edit exists; the next value set is written with them, and
    // the getter reads the comma back.
    editingtest::TSettingsScope scope(Settings(u',', u'.'));
    spin->SetFloatValue(2.5);
    EXPECT_EQ(spin->Text(), "2,50");
    EXPECT_DOUBLE_EQ(spin->FloatValue(), 2.5);
}

// ---- the buttons --------------------------------------------------------------------------------------

TEST_F(SpinEditTest, AButtonRepeatsWhileHeldAndPausesOffTheButton) {
    spin->SetText("0");
    TZvTimerSpeedButton* up = spin->Button()->UpButton();
    // A quick click steps once, on the release.
    uitest::MouseDown(up, 5, 5);
    EXPECT_EQ(spin->Text(), "0");
    uitest::MouseUp(up, 5, 5);
    EXPECT_EQ(spin->Text(), "1");
    // Held 1,050 ms: seven repeats (400, 500, ... 1,000 ms) and the release.
    spin->SetText("0");
    uitest::MouseDown(up, 5, 5);
    // One millisecond short of the first repeat, so nothing has changed yet.
    uitest::FakeClock().Advance(399);
    EXPECT_EQ(spin->Text(), "0");
    // 399 + 651 makes 1,050 ms in all.
    uitest::FakeClock().Advance(651);
    EXPECT_EQ(spin->Text(), "7");
    uitest::MouseUp(up, 5, 5);
    EXPECT_EQ(spin->Text(), "8");
    // A full second after the release adds nothing, so the repeat has ended with it.
    uitest::FakeClock().Advance(1000);
    EXPECT_EQ(spin->Text(), "8");
    // Off the button the repeat pauses; back on it, it resumes.
    spin->SetText("0");
    uitest::MouseDown(up, 5, 5);
    uitest::FakeClock().Advance(450);
    EXPECT_EQ(spin->Text(), "1");
    // At y = 60 the pointer is below the whole edit, with the button still held. The 300 ms that
    // follow would bring three steps on the button.
    uitest::MouseMove(up, 5, 60, Qt::LeftButton);
    uitest::FakeClock().Advance(300);
    EXPECT_EQ(spin->Text(), "1");
    uitest::MouseMove(up, 5, 5, Qt::LeftButton);
    // At one step every 100 ms this gives two more, from 1 to 3; the first wait of 400 ms is not
    // served again.
    uitest::FakeClock().Advance(200);
    EXPECT_EQ(spin->Text(), "3");
    uitest::MouseUp(up, 5, 60);  // released off the button: no click
    EXPECT_EQ(spin->Text(), "3");
}

TEST_F(SpinEditTest, ACancelledPressStopsTheRepeat) {
    spin->SetText("0");
    TZvTimerSpeedButton* up = spin->Button()->UpButton();
    uitest::MouseDown(up, 5, 5);
    uitest::FakeClock().Advance(450);
    ASSERT_EQ(spin->Text(), "1");
    // Windows sends this message to end a mouse capture, so the press can end with no release; the
    // timer must stop here too, or the value would run on.
    up->Perform(WM_CANCELMODE);
    EXPECT_FALSE(up->RepeatTimer()->Enabled());
    uitest::FakeClock().Advance(500);
    EXPECT_EQ(spin->Text(), "1");
    uitest::MouseUp(up, 5, 5);
}

TEST_F(SpinEditTest, APressFocusesTheEditAndTheDownButtonStepsDown) {
    // The focus starts elsewhere, so finding it on the edit afterwards is the work of the press.
    other->SetFocus();
    spin->SetText("4");
    Click(spin->Button()->DownButton());
    EXPECT_EQ(spin->Text(), "3");
    EXPECT_TRUE(spin->Focused());
}

TEST_F(SpinEditTest, AFocusedPairStepsWithSpaceAndTheArrowsAndMovesItsMark) {
    TZazIdedButton* pair = spin->Button();
    // With no control to hand the focus to, the pair can hold it itself and take the keys.
    pair->SetFocusControl(nullptr);
    pair->SetTabStop(true);
    spin->SetText("5");
    pair->SetFocus();
    ASSERT_TRUE(pair->Focused());
    EXPECT_TRUE(pair->UpButton()->TimeBtnState() & tbFocusRect);
    uitest::PressKey(Qt::Key_Space);
    EXPECT_EQ(spin->Text(), "6");
    // An arrow key does two things: it steps the value and moves the mark to the button of its
    // direction, which the space key then presses.
    uitest::PressKey(Qt::Key_Down);
    EXPECT_EQ(spin->Text(), "5");
    EXPECT_EQ(pair->FocusedButton(), pair->DownButton());
    EXPECT_TRUE(pair->DownButton()->TimeBtnState() & tbFocusRect);
    EXPECT_FALSE(pair->UpButton()->TimeBtnState() & tbFocusRect);
    uitest::PressKey(Qt::Key_Space);
    EXPECT_EQ(spin->Text(), "4");
    // The mark shows only while the pair has the focus, so leaving clears it on the marked button.
    other->SetFocus();
    EXPECT_FALSE(pair->DownButton()->TimeBtnState() & tbFocusRect);
}

TEST_F(SpinEditTest, ReturnAsTabMovesTheFocusOn) {
    spin->SetFocus();
    uitest::PressKey(Qt::Key_Return);
    uitest::Flush();
    EXPECT_TRUE(spin->Focused());
    spin->ReturnIsTab = true;
    uitest::PressKey(Qt::Key_Return);
    uitest::Flush();
    EXPECT_TRUE(other->Focused());
}

TEST_F(SpinEditTest, EnteringByKeySelectsTheWholeValue) {
    spin->SetText("123");
    // The edit must be entered from another control for the selection on entry to take place.
    other->SetFocus();
    spin->SetFocus();
    EXPECT_EQ(spin->SelLength(), 3);
}

TEST_F(SpinEditTest, TheButtonsCarryTheProgramsOwnGlyphs) {
    // The resources are checked first, since the widths compared below mean nothing without them.
    ASSERT_FALSE(FindResourceBitmap("ZazIdedUp").isNull());
    ASSERT_FALSE(FindResourceBitmap("ZazIdedDown").isNull());
    TZazIdedButton* pair = spin->Button();
    EXPECT_FALSE(pair->UpGlyph().Empty());
    EXPECT_FALSE(pair->DownGlyph().Empty());
    // Another glyph replaces it; none brings the resource back.
    TBitmap glyph(3, 3);
    pair->SetUpGlyph(&glyph);
    EXPECT_EQ(pair->UpGlyph().Width(), 3);
    // This also takes the local bitmap out of use before it goes out of scope.
    pair->SetUpGlyph(nullptr);
    EXPECT_EQ(pair->UpGlyph().Width(), FindResourceBitmap("ZazIdedUp").width());
}

TEST_F(SpinEditTest, TheHorizontalPairPutsDownLeftAndUpRight) {
    spin->SetDirection(spHorizontal);
    TZazIdedButton* pair = spin->Button();
    EXPECT_EQ(pair->Width(), 20);
    EXPECT_EQ(pair->DownButton()->ButtonDirection(), bdLeft);
    EXPECT_EQ(pair->UpButton()->ButtonDirection(), bdRight);
    EXPECT_EQ(pair->DownButton()->Left(), 0);
    EXPECT_EQ(pair->UpButton()->Left(), 11);
    EXPECT_EQ(pair->UpButton()->Height(), pair->Height());
}

// ---- layout -------------------------------------------------------------------------------------------

TEST_F(SpinEditTest, TheButtonSitsByTheBorderAndTheFormattingRectangleEndsBesideIt) {
    // The left, top and height are those of the button pair, and rect is the formatting rectangle
    // as left, top, right, bottom.
    struct Case {
        bool border, ctl3D;
        int left, top, height;
        TRect rect;
    };
    // 120 × 30; the button is 15 wide.
    const Case cases[] = {
        {true, true, 100, 0, 25, {0, 0, 116 - 17, 27}},
        {false, true, 104, 0, 29, {3, 3, 120 - 20, 31}},
        {true, false, 105, 1, 27, {0, 0, 118 - 17, 29}},
        {false, false, 105, 1, 27, {3, 3, 120 - 20, 31}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.border) + " " + std::to_string(c.ctl3D));
        spin->SetHasBorder(c.border);
        spin->SetCtl3D(c.ctl3D);
        // The width goes to 121 and back so that the last call is a real change of size, made
        // after both border settings, and the layout is worked out for them. In the first case the
        // text then ends at 116 - 17 = 99, one pixel before the button at 100.
        spin->SetBounds(10, 20, 121, 30);
        spin->SetBounds(10, 20, 120, 30);
        const TControl* b = spin->Button();
        EXPECT_EQ(b->Left(), c.left);
        EXPECT_EQ(b->Top(), c.top);
        EXPECT_EQ(b->Height(), c.height);
        EXPECT_EQ(spin->EditRect(), c.rect);
    }
}

TEST_F(SpinEditTest, TheHeightNeverFallsBelowTheFontsMinimum) {
    TMeasuringCanvas c;
    c.Font.Assign(spin->Font());
    const int h = c.TextMetrics().Height;
    c.Font.Assign(Screen::SystemFont());
    const int s = c.TextMetrics().Height;
    // The division is in whole numbers. With both font heights at 16 this gives 16 + 4 + 2 = 22,
    // and 26 with the single border below.
    EXPECT_EQ(spin->GetMinHeight(), h + std::min(h, s) / 4 + 2);
    spin->SetCtl3D(false);  // a single border adds four border heights
    EXPECT_EQ(spin->GetMinHeight(), h + std::min(h, s) / 4 + 2 + 4);
    // A height under the minimum is raised to it, not refused.
    spin->SetHeight(5);
    EXPECT_EQ(spin->Height(), spin->GetMinHeight());
}

// ---- the looks of the arrow buttons -------------------------------------------------------------

TEST_F(SpinEditTest, ColouredButtonsFillInTheirStateColourWithABlackTriangle) {
    TZazIdedButton* pair = spin->Button();
    pair->ButtonColor = RGB(200, 220, 240);
    pair->ButtonColorHot = RGB(250, 200, 100);
    pair->ButtonColorDown = RGB(100, 150, 250);
    // The three colours are plain fields, so the pair has to be told once they are set.
    pair->ColorsChanged();
    pair->Repaint();
    // Up: (L+4, T+4), (L+8, T+4), (L+6, T+2); down: (L+4, T+2), (L+8, T+2), (L+6, T+4).
    const int downTop = pair->DownButton()->Top();
    // The fourth point lies inside the triangle, not on a corner, and so checks that it is filled.
    for (TPoint p : {TPoint{4, 4}, TPoint{8, 4}, TPoint{6, 2}, TPoint{6, 3}})
        EXPECT_EQ(pair->SurfacePixel(p.X, p.Y), TColor(clBlack)) << p.X << "," << p.Y;
    for (TPoint p : {TPoint{4, 2}, TPoint{8, 2}, TPoint{6, 4}})
        EXPECT_EQ(pair->SurfacePixel(p.X, downTop + p.Y), TColor(clBlack)) << p.X << "," << p.Y;
    // This point is outside the triangle and shows the fill; the same one is read again for the
    // hot and pressed colours.
    EXPECT_EQ(pair->SurfacePixel(11, 8), RGB(200, 220, 240));
    EXPECT_EQ(pair->SurfacePixel(3, 2), RGB(200, 220, 240));
    uitest::MouseMove(pair->UpButton(), 11, 8);
    pair->Update();
    EXPECT_EQ(pair->SurfacePixel(11, 8), RGB(250, 200, 100));
    // The pointer is still over the button, so the pressed colour has to win over the hot one.
    uitest::MouseDown(pair->UpButton(), 11, 8);
    pair->Update();
    EXPECT_EQ(pair->SurfacePixel(11, 8), RGB(100, 150, 250));
    uitest::MouseUp(pair->UpButton(), 11, 8);
}

TEST_F(SpinEditTest, HighContrastDrawsAWhiteTriangleOnBlackFromTheRightEdge) {
    PlatformFacts().HighContrast = true;
    TZazIdedButton* pair = spin->Button();
    pair->ButtonColor = RGB(200, 220, 240);  // high contrast goes first
    pair->Repaint();
    // The triangle is measured from the right edge: with a width of 15 the upper one has its
    // corners at (5, 6), (11, 6) and (8, 3).
    const int R = pair->UpButton()->Width(), downTop = pair->DownButton()->Top();
    // Up: (R-10, T+6), (R-4, T+6), (R-7, T+3); down: (R-10, T+3), (R-4, T+3), (R-7, T+6).
    for (TPoint p : {TPoint{R - 10, 6}, TPoint{R - 4, 6}, TPoint{R - 7, 3}, TPoint{R - 7, 5}})
        EXPECT_EQ(pair->SurfacePixel(p.X, p.Y), TColor(clWhite)) << p.X << "," << p.Y;
    for (TPoint p : {TPoint{R - 10, 3}, TPoint{R - 4, 3}, TPoint{R - 7, 6}})
        EXPECT_EQ(pair->SurfacePixel(p.X, downTop + p.Y), TColor(clWhite)) << p.X << "," << p.Y;
    EXPECT_EQ(pair->SurfacePixel(1, 8), TColor(clBlack));
    // Two pixels left of the base corner at R - 10, where the background must already be black.
    EXPECT_EQ(pair->SurfacePixel(R - 12, 6), TColor(clBlack));
}

TEST_F(SpinEditTest, HighContrastHorizontalTrianglesPointLeftAndRight) {
    PlatformFacts().HighContrast = true;
    spin->SetDirection(spHorizontal);
    TZazIdedButton* pair = spin->Button();
    pair->Repaint();
    // Down (bdLeft): (R-3, T+5), (R-6, T+7), (R-3, T+9); up (bdRight): (R-6, T+5), (R-3, T+7), (R-6, T+9).
    const TZvTimerSpeedButton* down = pair->DownButton();
    const TZvTimerSpeedButton* up = pair->UpButton();
    // Side by side, the buttons have different left edges, so each right edge is worked out in the
    // coordinates of the pair.
    const int dr = down->Left() + down->Width(), ur = up->Left() + up->Width();
    for (TPoint p : {TPoint{dr - 3, 5}, TPoint{dr - 6, 7}, TPoint{dr - 3, 9}})
        EXPECT_EQ(pair->SurfacePixel(p.X, p.Y), TColor(clWhite)) << p.X << "," << p.Y;
    for (TPoint p : {TPoint{ur - 6, 5}, TPoint{ur - 3, 7}, TPoint{ur - 6, 9}})
        EXPECT_EQ(pair->SurfacePixel(p.X, p.Y), TColor(clWhite)) << p.X << "," << p.Y;
}

TEST_F(SpinEditTest, TheThemedFlagFollowsTheSystemVersionAtCreation) {
    struct Case {
        int major, minor;
        bool xp;
    };
    // Windows XP is 5.1. Both numbers have to be weighed together: 5.0 is too old, while 6.0 and
    // 10.0 count although their minor number is 0.
    const Case cases[] = {{5, 0, false}, {5, 1, true}, {6, 0, true}, {10, 0, true}};
    for (const Case& c : cases) {
        PlatformFacts().WindowsMajor = c.major;
        PlatformFacts().WindowsMinor = c.minor;
        // The edit is made after the version is set because it takes the flag when it is created;
        // its buttons carry the same flag.
        TZazIdedEdit s(form.get());
        EXPECT_EQ(s.IsWinXP(), c.xp) << c.major << "." << c.minor;
        EXPECT_EQ(s.Button()->UpButton()->IsWinXP(), c.xp);
    }
}

TEST_F(SpinEditTest, WhileLoadingTheDateAndTimeSettersOnlyStore) {
    spin->BeginLoading();
    spin->SetSpinType(sptDate);
    // Text that is no date, so any rewriting during loading would show.
    spin->SetText("x");
    spin->SetDateValue(46100);  // 19 March 2026
    EXPECT_EQ(spin->Text(), "x");
    EXPECT_EQ(spin->StoredDateValue(), 46100.0);
    // The end of loading writes the stored date into the text.
    spin->Loaded();
    EXPECT_EQ(spin->Text(), "19/03/2026");
}

TEST_F(SpinEditTest, ThemedButtonsAskForTheSpinPartsAndTheClassicOnesDrawFrames) {
    spin->SetIsWinXP(true);
    TZazIdedButton* pair = spin->Button();
    QStringList log;
    // Both buttons write to one log, so a single search covers the drawing of the pair.
    pair->UpButton()->Canvas().SetLog(&log);
    pair->DownButton()->Canvas().SetLog(&log);
    pair->Repaint();
    // The first number is the part, 1 for up and 2 for down; the second is the state: 1 normal, 2
    // hot, 3 pressed.
    EXPECT_TRUE(log.join("\n").contains("DrawThemeBackground spin 1 1")) << log.join("\n").toStdString();
    EXPECT_TRUE(log.join("\n").contains("DrawThemeBackground spin 2 1"));
    // Hot and pressed states.
    log.clear();
    uitest::MouseMove(pair->UpButton(), 5, 5);
    pair->Update();
    EXPECT_TRUE(log.join("\n").contains("DrawThemeBackground spin 1 2")) << log.join("\n").toStdString();
    uitest::MouseDown(pair->UpButton(), 5, 5);
    pair->Update();
    EXPECT_TRUE(log.join("\n").contains("DrawThemeBackground spin 1 3")) << log.join("\n").toStdString();
    uitest::MouseUp(pair->UpButton(), 5, 5);
    // Themes off (or the look not asked): the classic frames; horizontal arrows as scroll arrows.
    PlatformFacts().ThemesActive = false;
    spin->SetDirection(spHorizontal);
    log.clear();
    pair->Repaint();
    EXPECT_FALSE(log.join("\n").contains("DrawThemeBackground"));
    EXPECT_TRUE(log.join("\n").contains("DrawFrameControl")) << log.join("\n").toStdString();
    // The log is a local, so the canvases must let go of it before the test ends.
    pair->UpButton()->Canvas().SetLog(nullptr);
    pair->DownButton()->Canvas().SetLog(nullptr);
}

}  // namespace
