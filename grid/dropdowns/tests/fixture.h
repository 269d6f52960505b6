#pragma once
// A form on an injected 1024 × 768 desktop holding one drop-down edit made by the factory.
#include "grid/dropdowns/drop_down.h"
#include "platform/ui/application.h"
#include "platform/ui/screen.h"
#include "platform/ui/testing/harness.h"

#include <gtest/gtest.h>

#include <memory>

namespace dropdowntest {

inline std::vector<ui::TMonitor> PrimaryOnly() {
    return {{0, {0, 0, 1024, 768}, {0, 0, 1024, 728}, true}};
}

class DropDownFixture : public ::testing::Test {
protected:
    void SetUp() override {
        form.reset(uitest::NewForm(100, 100, 400, 300));
        edit = grid::CreateDropDown<grid::TDuvAdevAvoz>(form.get());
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
    // The screen position the pop-up is anchored at: the edit's top-left corner.
    ui::TPoint Anchor() const { return form->ClientToScreen({edit->Left(), edit->Top()}); }
    ui::TForm* Popup() const { return edit->DropDownForm(); }
    // A left click on the drop button, pressed and released inside it.
    void ClickButton(Qt::MouseButton b = Qt::LeftButton) {
        ui::TControl* button = &edit->Button()->Button();
        uitest::MouseDown(button, 5, 5, b);
        uitest::MouseUp(button, 5, 5, b);
        uitest::Flush();
    }

    ui::TScreenScope screen{std::make_unique<ui::TFixedScreen>(PrimaryOnly())};
    std::unique_ptr<ui::TForm> form;
    grid::TDuvAdevAvoz* edit = nullptr;
};

}  // namespace dropdowntest
