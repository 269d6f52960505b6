#pragma once
// The number and date settings of the user interface: one record that the program sets at
// start-up (the user's locale) and every control reads at each use, so that separators and the
// short date order follow it without a control keeping a copy. Nothing changes it during an
// operation. GUI thread only.
#include "platform/rtl/format.h"
#include "platform/rtl/format_settings.h"

#include <QString>
#include <initializer_list>

namespace ui {

// The record the controls read (the invariant settings until the program sets another).
const rtl::FormatSettings& AppFormatSettings();
void SetAppFormatSettings(const rtl::FormatSettings& settings);
// rtl::Format with the record the controls read.
QString AppFormat(const QString& format, std::initializer_list<rtl::FormatArg> args);

// Restores the record it found when it goes out of scope; tests switch the settings inside one.
class TFormatSettingsScope {
public:
    TFormatSettingsScope() : FSaved(AppFormatSettings()) {}
    ~TFormatSettingsScope() { SetAppFormatSettings(FSaved); }
    TFormatSettingsScope(const TFormatSettingsScope&) = delete;
    TFormatSettingsScope& operator=(const TFormatSettingsScope&) = delete;

private:
    rtl::FormatSettings FSaved;
};

}  // namespace ui
