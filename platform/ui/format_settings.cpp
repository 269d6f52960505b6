#include "platform/ui/format_settings.h"

namespace ui {

namespace {
rtl::FormatSettings& Holder() {
    static rtl::FormatSettings settings = rtl::FormatSettings::Invariant();
    return settings;
}
}  // namespace

const rtl::FormatSettings& ApplicationFormatSettings() {
    return Holder();
}

void SetApplicationFormatSettings(const rtl::FormatSettings& settings) {
    Holder() = settings;
}

}  // namespace ui
