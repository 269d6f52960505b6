#include "harness.h"

#include "platform/rtl/dates.h"
#include "platform/ui/date_time_picker.h"

#include <gtest/gtest.h>
#include <functional>
#include <memory>

using namespace ui;

namespace {

class TimePickerTest : public ::testing::Test {
protected:
    void SetUp() override {
        form.reset(uitest::NewForm());
        picker = new TDateTimePicker(form.get());
        picker->SetParent(form.get());
        picker->SetBounds(10, 10, 120, 22);
        picker->SetTime(rtl::EncodeTime(23, 59, 59, 0));
        picker->OnChange = [this](TControl*) { ++changes; };
        picker->SetFocus();
    }
    void Digit(int d) { uitest::PressKey(Qt::Key_0 + d, Qt::NoModifier, QString::number(d)); }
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
    auto key = [](int k) { return [k] { uitest::PressKey(k); }; };
    const Step steps[] = {
        {"start", [] {}, "23:59:59", 0, 0},
        {"Up on the hour wraps", key(Qt::Key_Up), "00:59:59", 0, 1},
        {"Down wraps back", key(Qt::Key_Down), "23:59:59", 0, 2},
        {"0", [&] { Digit(0); }, "00:59:59", 0, 3},
        {"7 joins it and stays", [&] { Digit(7); }, "07:59:59", 0, 4},
        {"a third digit starts over", [&] { Digit(1); }, "01:59:59", 0, 5},
        {"out of range starts over", [&] { Digit(9); }, "19:59:59", 0, 6},
        {"Right to the minutes", key(Qt::Key_Right), "19:59:59", 1, 6},
        {"Up on the minutes wraps", key(Qt::Key_Up), "19:00:59", 1, 7},
        {"Right, Right stops at the last",
         [] { uitest::PressKey(Qt::Key_Right), uitest::PressKey(Qt::Key_Right); }, "19:00:59", 2, 7},
        {"5 then 9: two changes", [&] { Digit(5), Digit(9); }, "19:00:59", 2, 9},
        {"Left", key(Qt::Key_Left), "19:00:59", 1, 9},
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

}  // namespace
