#pragma once
// The number and date settings of the user interface: one record that the program sets at
// start-up (the user's locale) and every control reads at each use, so that separators and the
// short date order follow it without a control keeping a copy. GUI thread only.
#include "platform/rtl/format_settings.h"

namespace ui {

// The record the controls read (the invariant settings until the program sets another).
const rtl::FormatSettings& AppFormatSettings();
void SetAppFormatSettings(const rtl::FormatSettings& settings);

// Restores the record it found when it goes out of scope; tests switch the settings inside one.
class TAppFormatSettingsScope {
public:
    TAppFormatSettingsScope() : FSaved(AppFormatSettings()) {}
    explicit TAppFormatSettingsScope(const rtl::FormatSettings& settings) : FSaved(AppFormatSettings()) {
        SetAppFormatSettings(settings);
    }
    ~TAppFormatSettingsScope() { SetAppFormatSettings(FSaved); }
    TAppFormatSettingsScope(const TAppFormatSettingsScope&) = delete;
    TAppFormatSettingsScope& operator=(const TAppFormatSettingsScope&) = delete;

private:
    rtl::FormatSettings FSaved;
};

}  // namespace ui
