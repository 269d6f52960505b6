#pragma once
// The number and date settings the application hands the UI at start-up: one holder that grids
// and drop-downs read at each use (a control may hold its own override). Until the application
// sets it the holder has the invariant settings, so nothing depends on the process's locale.
#include "platform/rtl/format_settings.h"

namespace ui {

const rtl::FormatSettings& ApplicationFormatSettings();
void SetApplicationFormatSettings(const rtl::FormatSettings& settings);

// Restores the settings it found when it goes out of scope (tests).
class TFormatSettingsScope {
public:
    TFormatSettingsScope() : FSaved(ApplicationFormatSettings()) {}
    ~TFormatSettingsScope() { SetApplicationFormatSettings(FSaved); }
    TFormatSettingsScope(const TFormatSettingsScope&) = delete;
    TFormatSettingsScope& operator=(const TFormatSettingsScope&) = delete;

private:
    rtl::FormatSettings FSaved;
};

}  // namespace ui
