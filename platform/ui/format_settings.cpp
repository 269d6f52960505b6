#include "platform/ui/format_settings.h"

namespace ui {

namespace {
rtl::FormatSettings& Held() {
    static rtl::FormatSettings settings;
    return settings;
}
}  // namespace

const rtl::FormatSettings& AppFormatSettings() {
    return Held();
}

void SetAppFormatSettings(const rtl::FormatSettings& settings) {
    Held() = settings;
}

}  // namespace ui
