#include "harness.h"

#include "platform/rtl/dates.h"
#include "platform/ui/control_messages.h"
#include "platform/ui/date_time_picker.h"
#include "platform/ui/edit.h"
#include "platform/ui/format_settings.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

using namespace ui;

namespace {

// A digit typed, as the keyboard sends it; a key pressed, as a step of a table of steps.
void Digit(int d) {
    uitest::PressKey(Qt::Key_0 + d, Qt::NoModifier, QString::number(d));
}
std::function<void()> Key(int k) {
    return [k] { uitest::PressKey(k); };
}

class TimePickerTest : public ::testing::Test {
protected:
    void SetUp() override {
        form.reset(uitest::NewForm());
        picker = new TDateTimePicker(form.get());
        picker->SetParent(form.get());
        picker->SetKind(dtkTime);
        picker->SetBounds(10, 10, 120, 22);
        picker->SetTime(rtl::EncodeTime(23, 59, 59, 0));
        picker->OnChange = [this](TControl*) { ++changes; };
        picker->SetFocus();
    }
    std::unique_ptr<TForm> form;
    TDateTimePicker* picker = nullptr;
    int changes = 0;
};

TEST_F(TimePickerTest, StepsTypedDigitsAndFieldMovesFromTheKeyboard) {
    struct Step {
        const char* Label;
        std::function<void()> Do;
        const char* Shown;
        int Field;
        int Changes;
    };
    const Step steps[] = {
        {"start", [] {}, "23:59:59", 0, 0},
        {"Up on the hour wraps", Key(Qt::Key_Up), "00:59:59", 0, 1},
        {"Down wraps back", Key(Qt::Key_Down), "23:59:59", 0, 2},
        {"0", [&] { Digit(0); }, "00:59:59", 0, 3},
        {"7 joins it and stays", [&] { Digit(7); }, "07:59:59", 0, 4},
        {"a third digit starts over", [&] { Digit(1); }, "01:59:59", 0, 5},
        {"out of range starts over", [&] { Digit(9); }, "19:59:59", 0, 6},
        {"Right to the minutes", Key(Qt::Key_Right), "19:59:59", 1, 6},
        {"Up on the minutes wraps", Key(Qt::Key_Up), "19:00:59", 1, 7},
        {"Right, Right stops at the last",
         [] { uitest::PressKey(Qt::Key_Right), uitest::PressKey(Qt::Key_Right); }, "19:00:59", 2, 7},
        {"5 then 9: two changes", [&] { Digit(5), Digit(9); }, "19:00:59", 2, 9},
        {"Left", Key(Qt::Key_Left), "19:00:59", 1, 9},
        {"0 on a zero field is no change", [&] { Digit(0); }, "19:00:59", 1, 9},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.Label);
        s.Do();
        EXPECT_EQ(picker->DisplayText(), s.Shown);
        EXPECT_EQ(picker->SelectedField(), s.Field);
        EXPECT_EQ(changes, s.Changes);
    }
    const rtl::TimeParts t = rtl::DecodeTime(picker->Time());
    EXPECT_EQ(t.hour, 19);
    EXPECT_EQ(t.minute, 0);
    EXPECT_EQ(t.second, 59);
}

TEST_F(TimePickerTest, ClicksChooseFieldsAndTheSpinButtonsStep) {
    const TRect minutes = picker->FieldRect(1);
    uitest::MouseDown(picker, minutes.Left + 2, minutes.Top + 2);
    uitest::MouseUp(picker, minutes.Left + 2, minutes.Top + 2);
    EXPECT_EQ(picker->SelectedField(), 1);
    const TRect spin = picker->SpinRect();
    uitest::MouseDown(picker, spin.Left + 3, spin.Top + 2);
    uitest::MouseUp(picker, spin.Left + 3, spin.Top + 2);
    EXPECT_EQ(picker->DisplayText(), "23:00:59");
    uitest::MouseDown(picker, spin.Left + 3, spin.Bottom - 2);
    uitest::MouseUp(picker, spin.Left + 3, spin.Bottom - 2);
    uitest::MouseDown(picker, spin.Left + 3, spin.Bottom - 2);
    uitest::MouseUp(picker, spin.Left + 3, spin.Bottom - 2);
    EXPECT_EQ(picker->DisplayText(), "23:58:59");
    EXPECT_EQ(changes, 3);
    // The selected field is drawn highlighted while focused.
    picker->Repaint();
    const TRect r = picker->FieldRect(1);
    bool highlighted = false;
    for (int y = r.Top; y < r.Bottom; ++y)
        highlighted = highlighted || ColorToRGB(picker->SurfacePixel(r.Left, y)) == ColorToRGB(clHighlight);
    EXPECT_TRUE(highlighted);
}

TEST_F(TimePickerTest, FormatWithoutSecondsAndKeyEvents) {
    picker->SetFormat("HH:mm");
    EXPECT_EQ(picker->DisplayText(), "23:59");
    EXPECT_EQ(picker->FieldCount(), 2);
    picker->SetFormat("H 'h' m");
    picker->SetTime(rtl::EncodeTime(7, 5, 0, 0));
    EXPECT_EQ(picker->DisplayText(), "7 h 5");
    // Setting the time from the program is no change event.
    EXPECT_EQ(changes, 0);
    // A key handler that takes the key stops the picker's handling.
    picker->OnKeyDown = [](TControl*, std::uint16_t& k, TShiftState) {
        if (k == VK_UP) k = 0;
    };
    std::u16string pressed;
    picker->OnKeyPress = [&](TControl*, char16_t& k) { pressed += k; };
    uitest::PressKey(Qt::Key_Up);
    Digit(3);
    EXPECT_EQ(picker->DisplayText(), "3 h 5");
    EXPECT_EQ(pressed, u"3");
    EXPECT_EQ(changes, 1);
}

// Format letters: n is the minutes as m is; a 12-hour field without a designator shows the day's
// hours; with one, a and p type the designator.
TEST_F(TimePickerTest, MinutesAsNAndTheDesignator) {
    picker->SetTime(rtl::EncodeTime(21, 5, 0, 0));
    picker->SetFormat("hh:nn");
    EXPECT_EQ(picker->DisplayText(), "21:05");
    uitest::PressKey(Qt::Key_Right);
    Digit(4), Digit(7);
    EXPECT_EQ(picker->DisplayText(), "21:47");
    picker->SetFormat("hh:mm tt");
    EXPECT_EQ(picker->DisplayText(), "09:47 PM");
    picker->SetSelectedField(2);
    uitest::PressKey(Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    EXPECT_EQ(picker->DisplayText(), "09:47 AM");
    uitest::PressKey(Qt::Key_P, Qt::NoModifier, QStringLiteral("P"));
    EXPECT_EQ(picker->DisplayText(), "09:47 PM");
    const int beeps = MessageBeepCount();
    uitest::PressKey(Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    EXPECT_EQ(MessageBeepCount(), beeps + 1);
    EXPECT_EQ(rtl::DecodeTime(picker->Time()).hour, 21);
}

// The date kind: the picker records every notification it reflects, with the flag of a change.
class TRecordingPicker : public TDateTimePicker {
public:
    using TDateTimePicker::TDateTimePicker;
    std::vector<std::uint32_t> Codes;
    std::vector<int> Flags;
    int Count(std::uint32_t code) const {
        return static_cast<int>(std::count(Codes.begin(), Codes.end(), code));
    }

protected:
    void CNNotify(TMessage& m) override {
        const auto* hdr = reinterpret_cast<const NMHDR*>(m.LParam);
        Codes.push_back(hdr->code);
        if (hdr->code == DTN_DATETIMECHANGE)
            Flags.push_back(reinterpret_cast<const NMDATETIMECHANGE*>(hdr)->dwFlags);
        TDateTimePicker::CNNotify(m);
    }
};

class DatePickerTest : public ::testing::Test {
protected:
    void SetUp() override {
        form.reset(uitest::NewForm(50, 50, 400, 300));
        picker = new TRecordingPicker(form.get());
        picker->SetParent(form.get());
        picker->SetBounds(10, 10, 150, 22);
        picker->SetFormat("dd/MM/yyyy");
        picker->SetDate(rtl::EncodeDate(2023, 1, 31));
        edit = new TEdit(form.get());
        edit->SetParent(form.get());
        edit->SetBounds(10, 200, 80, 21);
        picker->SetFocus();
    }
    TEdit* other() const { return edit; }
    void TearDown() override {
        picker->CloseUp(false);
        form.reset();
        uitest::Flush();
    }
    rtl::TDateTime CalendarDate() const {
        const TMonthCalendar* c = picker->Calendar();
        return c ? c->Date() : -1;
    }
    bool CalendarSelectable(rtl::TDateTime day) const {
        const TMonthCalendar* c = picker->Calendar();
        return c && c->Selectable(day);
    }
    void ClickDay(rtl::TDateTime day) {
        TMonthCalendar* cal = picker->Calendar();
        ASSERT_NE(cal, nullptr);
        const TRect r = cal->DayRect(day);
        ASSERT_FALSE(r.IsEmpty());
        uitest::MouseDown(cal, r.Left + r.Width() / 2, r.Top + r.Height() / 2);
        if (picker->Calendar()) uitest::MouseUp(cal, r.Left + r.Width() / 2, r.Top + r.Height() / 2);
    }
    std::unique_ptr<TForm> form;
    TRecordingPicker* picker = nullptr;
    TEdit* edit = nullptr;
};

TEST_F(DatePickerTest, DigitsFillTheFieldAndUpDownStepInsideIt) {
    struct Step {
        const char* Label;
        std::function<void()> Do;
        const char* Shown;
        int Field;
    };
    const Step steps[] = {
        {"start", [] {}, "31/01/2023", 0},
        {"Up on the 31st wraps to the 1st", Key(Qt::Key_Up), "01/01/2023", 0},
        {"Down wraps back", Key(Qt::Key_Down), "31/01/2023", 0},
        {"0 waits for its next digit, shown as typed", [&] { Digit(0); }, "0/01/2023", 0},
        {"5 fills the day and stays", [&] { Digit(5); }, "05/01/2023", 0},
        {"Right to the month", Key(Qt::Key_Right), "05/01/2023", 1},
        {"Up on the month", Key(Qt::Key_Up), "05/02/2023", 1},
        {"1 then 2: December", [&] { Digit(1), Digit(2); }, "05/12/2023", 1},
        {"Right to the year; 2 digits wait, shown as typed",
         [&] { uitest::PressKey(Qt::Key_Right), Digit(1), Digit(9); }, "05/12/19", 2},
        {"all four digits set the year", [&] { Digit(9), Digit(9); }, "05/12/1999", 2},
        {"Down on the year", Key(Qt::Key_Down), "05/12/1998", 2},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.Label);
        s.Do();
        EXPECT_EQ(picker->DisplayText(), s.Shown);
        EXPECT_EQ(picker->SelectedField(), s.Field);
    }
    // Up on the month of 31 January keeps the day inside February.
    picker->SetDate(rtl::EncodeDate(2023, 1, 31));
    picker->SetSelectedField(1);
    uitest::PressKey(Qt::Key_Up);
    EXPECT_EQ(picker->DisplayText(), "28/02/2023");
    // A click chooses the field under it.
    const TRect year = picker->FieldRect(2);
    uitest::MouseDown(picker, year.Left + 2, year.Top + 2);
    uitest::MouseUp(picker, year.Left + 2, year.Top + 2);
    EXPECT_EQ(picker->SelectedField(), 2);
}

// Typing that cannot make a value: a digit out of the field's range is refused with a beep,
// Backspace takes the last typed digit back (the field's value from before once none is left),
// a day the typed month lacks shows as typed and the date counts as not existing, a half-typed
// year commits by the two-digit year rule, and the open calendar takes no typing.
TEST_F(DatePickerTest, TypingThatMakesNoValueIsShownAsTypedOrRefused) {
    struct Step {
        const char* Label;
        std::function<void()> Do;
        const char* Shown;
        bool Beeped;
        bool Exists;
    };
    auto back = [] { uitest::PressKey(Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b")); };
    const Step steps[] = {
        {"start", [] {}, "31/01/2023", false, true},
        {"3", [&] { Digit(3); }, "03/01/2023", false, true},
        {"2 would make day 32", [&] { Digit(2); }, "03/01/2023", true, true},
        {"Backspace: none left, the day from before", back, "31/01/2023", false, true},
        {"Backspace with none typed", back, "31/01/2023", false, true},
        {"1 then 0 and Backspace: the 1 left", [&] { Digit(1), Digit(0), back(); }, "01/01/2023", false,
         true},
        {"0: shown as typed", [&] { back(), Digit(0); }, "0/01/2023", false, true},
        {"Backspace, 3 0: day 30", [&] { back(), Digit(3), Digit(0); }, "30/01/2023", false, true},
        {"month 02: 30 February shown as typed", [&] { uitest::PressKey(Qt::Key_Right), Digit(0), Digit(2); },
         "30/02/2023", false, false},
        {"month 4 over it: 30 April exists", [&] { Digit(4); }, "30/04/2023", false, true},
        {"13 would be no month",
         [&] { uitest::PressKey(Qt::Key_Left), uitest::PressKey(Qt::Key_Right), Digit(1), Digit(3); },
         "30/01/2023", true, true},
        {"a year of two digits waits", [&] { uitest::PressKey(Qt::Key_Right), Digit(8), Digit(5); },
         "30/01/85", false, true},
        {"year 0000 is refused", [&] { back(), back(), Digit(0), Digit(0), Digit(0), Digit(0); }, "30/01/000",
         true, true},
        {"F4, then digits: refused", [&] { back(), back(), back(), Key(Qt::Key_F4)(), Digit(5); },
         "30/01/2023", true, true},
        {"the calendar's day did not move; Esc", Key(Qt::Key_Escape), "30/01/2023", false, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.Label);
        const int beeps = MessageBeepCount();
        s.Do();
        if (picker->DroppedDown()) {
            EXPECT_EQ(CalendarDate(), rtl::EncodeDate(2023, 1, 30));
        }
        EXPECT_EQ(picker->DisplayText(), s.Shown);
        EXPECT_EQ(MessageBeepCount() > beeps, s.Beeped);
        EXPECT_EQ(picker->TypedDateExists(), s.Exists);
    }
    // A half-typed year commits by the two-digit year rule (the clock's year 2026, a window of 50
    // years): 85 is 1985; a three-digit year does not commit.
    picker->SetSelectedField(2);
    Digit(8), Digit(5);
    EXPECT_TRUE(picker->CommitTyped());
    EXPECT_EQ(picker->DisplayText(), "30/01/1985");
    Digit(2), Digit(0), Digit(2);
    EXPECT_FALSE(picker->CommitTyped());
    EXPECT_EQ(picker->DisplayText(), "30/01/202");
}

// The focus leaving ends the typing of the field as a separator would: a year typed half is read by
// the two-digit year rule. Digits that make no value yet (three digits of a year, a day typed as 0)
// stay as typed while the focus is away and when it comes back, and a move to another field keeps
// the caret with them, with a beep: neither drops digits the field shows.
TEST_F(DatePickerTest, TheFocusLeavingEndsTheTypingAndKeepsDigitsThatMakeNoValue) {
    struct Step {
        const char* Label;
        std::function<void()> Do;
        const char* Shown;
        int Field;
        bool Complete;  // TypingComplete
        bool Beeped;
    };
    auto away = [this] { other()->SetFocus(); };
    auto back = [this] { picker->SetFocus(); };
    auto click = [this](int field) {
        const TRect r = picker->FieldRect(field);
        uitest::MouseDown(picker, r.Left + 2, r.Top + 2);
        uitest::MouseUp(picker, r.Left + 2, r.Top + 2);
    };
    const Step steps[] = {
        {"85 typed into the year", [&] { picker->SetSelectedField(2), Digit(8), Digit(5); }, "31/01/85", 2,
         false, false},
        {"the focus leaves: 1985", away, "31/01/1985", 2, true, false},
        {"back, 2 0 2 typed", [&] { back(), Digit(2), Digit(0), Digit(2); }, "31/01/202", 2, false, false},
        {"the focus leaves: still as typed", away, "31/01/202", 2, false, false},
        {"the focus back: still as typed", back, "31/01/202", 2, false, false},
        {"4 completes the year typed", [&] { Digit(4); }, "31/01/2024", 2, true, false},
        {"a day typed as 0", [&] { picker->SetSelectedField(0), Digit(0); }, "0/01/2024", 0, false, false},
        {"Right keeps it, with a beep", Key(Qt::Key_Right), "0/01/2024", 0, false, true},
        {"a click on the year too", [&] { click(2); }, "0/01/2024", 0, false, true},
        {"a click on its own field keeps it", [&] { click(0); }, "0/01/2024", 0, false, false},
        {"Left at the first field keeps it", Key(Qt::Key_Left), "0/01/2024", 0, false, false},
        {"5 completes the day", [&] { Digit(5); }, "05/01/2024", 0, true, false},
        {"Right moves on", Key(Qt::Key_Right), "05/01/2024", 1, true, false},
        {"19 into the year, then Left: read as 2019",
         [&] { click(2), Digit(1), Digit(9), uitest::PressKey(Qt::Key_Left); }, "05/01/2019", 1, true, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.Label);
        const int beeps = MessageBeepCount();
        s.Do();
        EXPECT_EQ(picker->DisplayText(), s.Shown);
        EXPECT_EQ(picker->SelectedField(), s.Field);
        EXPECT_EQ(picker->TypingComplete(), s.Complete);
        EXPECT_EQ(MessageBeepCount() > beeps, s.Beeped);
    }
    EXPECT_EQ(picker->Date(), rtl::EncodeDate(2019, 1, 5));
}

TEST_F(DatePickerTest, TheFieldsComeFromTheLocaleShortDateWithoutAFormat) {
    TFormatSettingsScope scope;
    rtl::FormatSettings fs = AppFormatSettings();
    fs.ShortDateFormat = "yyyy/mm/dd";
    fs.DateSeparator = u'-';
    SetAppFormatSettings(fs);
    picker->SetFormat("x");
    picker->SetFormat("");
    EXPECT_EQ(picker->DisplayText(), "2023-01-31");
    picker->SetFormat("ddd d MMMM yy");
    EXPECT_EQ(picker->DisplayText(), "Tue 31 January 23");
}

TEST_F(DatePickerTest, TheCalendarOpensPicksADayAndClosesOrIsCancelled) {
    int drops = 0, closes = 0;
    picker->OnDropDown = [&](TControl*) { ++drops; };
    picker->OnCloseUp = [&](TControl*) { ++closes; };
    struct Opener {
        const char* Label;
        Qt::Key Key;
        Qt::KeyboardModifiers Mods;
    };
    for (const Opener& o :
         {Opener{"F4", Qt::Key_F4, Qt::NoModifier}, Opener{"Alt+Down", Qt::Key_Down, Qt::AltModifier}}) {
        SCOPED_TRACE(o.Label);
        picker->Codes.clear();
        picker->SetDate(rtl::EncodeDate(2023, 1, 31));
        uitest::PressKey(o.Key, o.Mods);
        ASSERT_TRUE(picker->DroppedDown());
        EXPECT_EQ(picker->Perform(DTM_GETMONTHCAL), static_cast<LRESULT>(HandleOf(picker->Calendar())));
        EXPECT_EQ(picker->Count(DTN_DROPDOWN), 1);
        EXPECT_TRUE(picker->Focused());  // the pop-up never takes the focus
        ClickDay(rtl::EncodeDate(2023, 1, 12));
        EXPECT_FALSE(picker->DroppedDown());
        EXPECT_EQ(picker->Perform(DTM_GETMONTHCAL), 0);
        EXPECT_EQ(picker->DisplayText(), "12/01/2023");
        EXPECT_EQ(picker->Count(DTN_CLOSEUP), 1);
        EXPECT_EQ(picker->Count(DTN_DATETIMECHANGE), 1);
    }
    EXPECT_EQ(drops, 2);
    EXPECT_EQ(closes, 2);
    // Esc closes with the date unchanged, after keys moved the calendar's selection.
    picker->Codes.clear();
    uitest::PressKey(Qt::Key_F4);
    ASSERT_TRUE(picker->DroppedDown());
    uitest::PressKey(Qt::Key_Right);
    EXPECT_EQ(CalendarDate(), rtl::EncodeDate(2023, 1, 13));
    uitest::PressKey(Qt::Key_Escape);
    EXPECT_FALSE(picker->DroppedDown());
    EXPECT_EQ(picker->DisplayText(), "12/01/2023");
    EXPECT_EQ(picker->Count(DTN_DATETIMECHANGE), 0);
    EXPECT_EQ(picker->Count(DTN_CLOSEUP), 1);
    // Enter takes the calendar's selection.
    uitest::PressKey(Qt::Key_F4);
    uitest::PressKey(Qt::Key_Down);
    uitest::PressKey(Qt::Key_Return);
    EXPECT_FALSE(picker->DroppedDown());
    EXPECT_EQ(picker->DisplayText(), "19/01/2023");
}

TEST_F(DatePickerTest, DaysOutsideMinAndMaxDateCannotBeChosen) {
    picker->SetMinDate(rtl::EncodeDate(2023, 1, 10));
    picker->SetMaxDate(rtl::EncodeDate(2023, 1, 20));
    EXPECT_EQ(picker->DisplayText(), "20/01/2023");  // the value moved into the range
    uitest::PressKey(Qt::Key_F4);
    ASSERT_TRUE(picker->DroppedDown());
    EXPECT_FALSE(CalendarSelectable(rtl::EncodeDate(2023, 1, 21)));
    ClickDay(rtl::EncodeDate(2023, 1, 25));
    EXPECT_TRUE(picker->DroppedDown());  // nothing chosen
    EXPECT_EQ(CalendarDate(), rtl::EncodeDate(2023, 1, 20));
    uitest::PressKey(Qt::Key_Right);  // the key cannot move past MaxDate
    EXPECT_EQ(CalendarDate(), rtl::EncodeDate(2023, 1, 20));
    ClickDay(rtl::EncodeDate(2023, 1, 9));
    EXPECT_TRUE(picker->DroppedDown());
    ClickDay(rtl::EncodeDate(2023, 1, 10));
    EXPECT_FALSE(picker->DroppedDown());
    EXPECT_EQ(picker->DisplayText(), "10/01/2023");
    // Stepping the fields stays inside the range too.
    picker->SetSelectedField(1);
    uitest::PressKey(Qt::Key_Up);
    EXPECT_EQ(picker->DisplayText(), "20/01/2023");
}

TEST_F(DatePickerTest, TheCheckBoxClearsTheValueAndGreysTheFields) {
    picker->SetShowCheckbox(true);
    EXPECT_TRUE(picker->Checked());
    picker->Repaint();
    const TRect day = picker->FieldRect(0);
    auto hasColour = [&](TColor colour) {
        for (int y = day.Top; y < day.Bottom; ++y)
            for (int x = day.Left; x < day.Right; ++x)
                if (ColorToRGB(picker->SurfacePixel(x, y)) == ColorToRGB(colour)) return true;
        return false;
    };
    other()->SetFocus();
    picker->Repaint();
    EXPECT_TRUE(hasColour(clWindowText));
    const TRect box = picker->CheckboxRect();
    uitest::MouseDown(picker, box.Left + 3, box.Top + 3);
    uitest::MouseUp(picker, box.Left + 3, box.Top + 3);
    EXPECT_FALSE(picker->Checked());
    ASSERT_EQ(picker->Flags.size(), 1u);
    EXPECT_EQ(picker->Flags[0], GDT_NONE);
    rtl::TDateTime v = 0;
    EXPECT_EQ(picker->Perform(DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&v)), GDT_NONE);
    other()->SetFocus();
    picker->Repaint();
    EXPECT_FALSE(hasColour(clWindowText));
    EXPECT_TRUE(hasColour(clGrayText));
    // Unchecked fields take no keys; Space ticks the box again.
    picker->SetFocus();
    uitest::PressKey(Qt::Key_Up);
    EXPECT_EQ(picker->DisplayText(), "31/01/2023");
    uitest::PressKey(Qt::Key_Space, Qt::NoModifier, " ");
    EXPECT_TRUE(picker->Checked());
    EXPECT_EQ(picker->Flags.back(), GDT_VALID);
    // DTM_SETSYSTEMTIME with GDT_NONE clears it; with a value it sets and ticks it.
    picker->Perform(DTM_SETSYSTEMTIME, static_cast<WPARAM>(GDT_NONE), 0);
    EXPECT_FALSE(picker->Checked());
    const rtl::TDateTime d = rtl::EncodeDate(2024, 2, 29);
    picker->Perform(DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&d));
    EXPECT_TRUE(picker->Checked());
    EXPECT_EQ(picker->DisplayText(), "29/02/2024");
}

TEST_F(DatePickerTest, UpDownModeStepsWithTheSpinButtons) {
    picker->SetDateMode(dmUpDown);
    uitest::PressKey(Qt::Key_F4);
    EXPECT_FALSE(picker->DroppedDown());
    const TRect spin = picker->SpinRect();
    uitest::MouseDown(picker, spin.Left + 3, spin.Top + 2);
    uitest::MouseUp(picker, spin.Left + 3, spin.Top + 2);
    EXPECT_EQ(picker->DisplayText(), "01/01/2023");
}

TEST_F(DatePickerTest, ATypedTextIsConvertedAndOnUserInputDecides) {
    picker->ParseInput = true;
    auto typeText = [&](const QString& text) {
        uitest::PressKey(Qt::Key_F2);
        for (int i = 0; i < 10; ++i) uitest::PressKey(Qt::Key_Backspace);
        for (QChar ch : text) picker->Perform(WM_CHAR, ch.unicode());
        uitest::PressKey(Qt::Key_Return);
    };
    typeText("15/03/2022");
    EXPECT_EQ(picker->DisplayText(), "15/03/2022");
    // Without a handler a text that does not convert keeps the date.
    typeText("nonsense");
    EXPECT_EQ(picker->DisplayText(), "15/03/2022");
    EXPECT_EQ(picker->Count(DTN_USERSTRING), 2);
    // A handler may turn any text into a date, or refuse one that converts.
    picker->OnUserInput = [](TControl*, const QString& s, rtl::TDateTime& v, bool& ok) {
        ok = s == "tomorrow" || s == "01/01/2000";
        if (s == "tomorrow") v = rtl::EncodeDate(2030, 6, 1);
    };
    typeText("tomorrow");
    EXPECT_EQ(picker->DisplayText(), "01/06/2030");
    typeText("02/02/2002");
    EXPECT_EQ(picker->DisplayText(), "01/06/2030");
}

class MonthCalendarTest : public ::testing::Test {
protected:
    void SetUp() override {
        form.reset(uitest::NewForm(50, 50, 400, 300));
        cal = new TMonthCalendar(form.get());
        cal->SetParent(form.get());
        cal->SetDate(rtl::EncodeDate(2023, 1, 31));
    }
    std::unique_ptr<TForm> form;
    TMonthCalendar* cal = nullptr;
};

TEST_F(MonthCalendarTest, TheOptionsChangeTheMinimumSizeAndWhatIsDrawn) {
    TRect plain{};
    cal->Perform(MCM_GETMINREQRECT, 0, reinterpret_cast<LPARAM>(&plain));
    cal->SetStyle(MCS_WEEKNUMBERS);
    TRect weeks{};
    cal->Perform(MCM_GETMINREQRECT, 0, reinterpret_cast<LPARAM>(&weeks));
    EXPECT_GT(weeks.Width(), plain.Width());
    EXPECT_EQ(weeks.Height(), plain.Height());
    cal->SetStyle(MCS_NOTODAY);
    TRect noToday{};
    cal->Perform(MCM_GETMINREQRECT, 0, reinterpret_cast<LPARAM>(&noToday));
    EXPECT_LT(noToday.Height(), plain.Height());
    EXPECT_TRUE(cal->TodayRect().IsEmpty());
    // The today circle: red around today's day, gone with MCS_NOTODAYCIRCLE.
    cal->SetStyle(0);
    cal->SetBounds(0, 0, plain.Width(), plain.Height());
    cal->SetDate(TMonthCalendar::Today());
    cal->SetDate(TMonthCalendar::Today() + 1);  // today itself is not highlighted
    auto redAround = [&] {
        cal->Repaint();
        const TRect r = cal->DayRect(TMonthCalendar::Today());
        return ColorToRGB(cal->SurfacePixel(r.Left, r.Top + r.Height() / 2)) == ColorToRGB(clRed);
    };
    EXPECT_TRUE(redAround());
    cal->SetStyle(MCS_NOTODAYCIRCLE);
    EXPECT_FALSE(redAround());
    // The week numbers column shows text only with the option.
    // Left of the Monday column of the selected day's week.
    auto inkInWeekColumn = [&] {
        cal->Repaint();
        const double day = std::floor(cal->Date());
        const double monday = day - ((static_cast<long long>(day) + 5) % 7 + 7) % 7;
        const TRect first = cal->DayRect(monday);
        for (int y = first.Top; y < first.Bottom; ++y)
            for (int x = 0; x < first.Left - 1; ++x)
                if (ColorToRGB(cal->SurfacePixel(x, y)) != ColorToRGB(clWindow)) return true;
        return false;
    };
    cal->SetStyle(0);
    EXPECT_FALSE(inkInWeekColumn());
    cal->SetStyle(MCS_WEEKNUMBERS);
    cal->SetBounds(0, 0, weeks.Width(), weeks.Height());
    EXPECT_TRUE(inkInWeekColumn());
}

TEST_F(MonthCalendarTest, KeysAndClicksMoveTheSelection) {
    int selects = 0;
    cal->OnSelect = [&](TControl*) { ++selects; };
    cal->SetFocus();
    struct Case {
        Qt::Key Key;
        int Y, M, D;
    };
    const Case cases[] = {{Qt::Key_Left, 2023, 1, 30},   {Qt::Key_Down, 2023, 2, 6},
                          {Qt::Key_Up, 2023, 1, 30},     {Qt::Key_PageDown, 2023, 2, 28},
                          {Qt::Key_Home, 2023, 2, 1},    {Qt::Key_End, 2023, 2, 28},
                          {Qt::Key_PageUp, 2023, 1, 28}, {Qt::Key_Right, 2023, 1, 29}};
    for (const Case& c : cases) {
        uitest::PressKey(c.Key);
        EXPECT_EQ(cal->Date(), rtl::EncodeDate(c.Y, c.M, c.D)) << c.Key;
    }
    EXPECT_EQ(selects, 0);
    const TRect next = cal->NextRect();
    uitest::MouseDown(cal, next.Left + 2, next.Top + 2);
    uitest::MouseUp(cal, next.Left + 2, next.Top + 2);
    EXPECT_EQ(cal->ShownMonth(), rtl::EncodeDate(2023, 2, 1));
    const TRect day = cal->DayRect(rtl::EncodeDate(2023, 2, 14));
    uitest::MouseDown(cal, day.Left + 3, day.Top + 3);
    uitest::MouseUp(cal, day.Left + 3, day.Top + 3);
    EXPECT_EQ(cal->Date(), rtl::EncodeDate(2023, 2, 14));
    EXPECT_EQ(selects, 1);
    const TRect today = cal->TodayRect();
    uitest::MouseDown(cal, today.Left + 40, today.Top + 3);
    uitest::MouseUp(cal, today.Left + 40, today.Top + 3);
    EXPECT_EQ(cal->Date(), TMonthCalendar::Today());
    EXPECT_EQ(selects, 2);
}

TEST(IsoWeekNumberTest, WeeksStartOnMondayAndWeekOneHoldsTheFirstThursday) {
    struct Case {
        int Y, M, D, Week;
    };
    for (const Case& c : {Case{2023, 1, 1, 52}, Case{2023, 1, 2, 1}, Case{2020, 12, 31, 53},
                          Case{2021, 1, 4, 1}, Case{2024, 12, 30, 1}})
        EXPECT_EQ(IsoWeekNumber(rtl::EncodeDate(c.Y, c.M, c.D)), c.Week) << c.Y << "-" << c.M << "-" << c.D;
}

}  // namespace
