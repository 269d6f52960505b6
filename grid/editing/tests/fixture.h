#pragma once
// A shown, active form on the offscreen platform with a second edit to move the focus to, and
// helpers for the number and date settings the controls read.
#include "platform/rtl/format_settings.h"
#include "platform/ui/application.h"
#include "platform/ui/control_messages.h"
#include "platform/ui/edit.h"
#include "platform/ui/format_settings.h"
#include "platform/ui/platform_facts.h"
#include "platform/ui/testing/harness.h"

#include <gtest/gtest.h>

#include <memory>

namespace editingtest {

// Settings with the given separators and short date format.
inline rtl::FormatSettings Settings(char16_t decimal, char16_t thousand,
                                    const char* shortDate = "dd/mm/yyyy") {
    rtl::FormatSettings fs = rtl::FormatSettings::Invariant();
    fs.DecimalSeparator = decimal;
    fs.ThousandSeparator = thousand;
    fs.ShortDateFormat = shortDate;
    fs.DateSeparator = u'/';
    fs.TimeSeparator = u':';
    return fs;
}

// The settings switched for a scope: restored when it ends.
class TSettingsScope {
public:
    explicit TSettingsScope(const rtl::FormatSettings& fs) { ui::SetAppFormatSettings(fs); }

private:
    ui::TFormatSettingsScope FScope;
};

class EditingFixture : public ::testing::Test {
protected:
    void SetUp() override {
        form.reset(uitest::NewForm(100, 100, 400, 300));
        other = new ui::TEdit(form.get());
        other->SetParent(form.get());
        other->SetBounds(10, 250, 100, 21);
        other->SetTabStop(true);
        uitest::FakeClock().Advance(1000);
    }
    void TearDown() override {
        if (ui::ActiveForm()) ui::ActivateForm(nullptr);
        form.reset();
        uitest::Flush();
    }
    // A character as the edit gets it from a typed key.
    static void Char(ui::TControl* c, char16_t ch, ui::LPARAM keyData = 1) {
        c->Perform(ui::WM_CHAR, ch, keyData);
    }

    TSettingsScope settings{Settings(u'.', u',')};
    ui::TPlatformFactsScope facts;
    std::unique_ptr<ui::TForm> form;
    ui::TEdit* other = nullptr;
};

}  // namespace editingtest
