#include "platform/ui/format_settings.h"

namespace ui {

namespace {
rtl::FormatSettings& Holder() {
    static rtl::FormatSettings settings = rtl::FormatSettings::Invariant();
    return settings;
}
}  // namespace

const rtl::FormatSettings& AppFormatSettings() {
    return Holder();
}

void SetAppFormatSettings(const rtl::FormatSettings& settings) {
    Holder() = settings;
}

}  // namespace ui
