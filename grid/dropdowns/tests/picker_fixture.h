#pragma once
// A form on an injected 1024 × 768 desktop holding one focused drop-down of class T made by the
// factory, for the detail, colour and image picker tests.
#include "fixture.h"

namespace dropdowntest {

template <class T>
class PickerFixture : public ::testing::Test {
protected:
    void SetUp() override {
        form.reset(uitest::NewForm(100, 100, 400, 300));
        edit = grid::CreateDropDown<T>(form.get());
        edit->SetParent(form.get());
        edit->SetBounds(10, 20, 200, 21);
        edit->SetTabStop(true);
        edit->SetFocus();
        uitest::FakeClock().Advance(1000);
    }
    void TearDown() override {
        if (ui::ActiveForm()) ui::ActivateForm(nullptr);
        form.reset();
        uitest::Flush();
    }
    // A key typed as the keyboard delivers it: the letter keys with their lower-case text.
    static void Type(char letter) {
        uitest::PressKey(Qt::Key_A + (letter >= 'a' ? letter - 'a' : letter - 'A'), Qt::NoModifier,
                         QString(QChar(letter)));
    }

    ui::TScreenScope screen{std::make_unique<ui::TFixedScreen>(PrimaryOnly())};
    std::unique_ptr<ui::TForm> form;
    T* edit = nullptr;
};

}  // namespace dropdowntest
