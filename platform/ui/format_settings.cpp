/*
 * One shared record backs reading, replacing and formatting.
 */
#include "platform/ui/format_settings.h"

namespace ui {

namespace {
// Built on first call, so static initialisers elsewhere can use it.
rtl::FormatSettings& Holder() {
    static rtl::FormatSettings settings = rtl::FormatSettings::Invariant();
    return settings;
}
}  // namespace

const rtl::FormatSettings& AppFormatSettings() {
    return Holder();
}

// Assigns in place, so references handed out earlier see the new values.
void SetAppFormatSettings(const rtl::FormatSettings& settings) {
    Holder() = settings;
}

QString AppFormat(const QString& format, std::initializer_list<rtl::FormatArg> args) {
    return QString::fromStdU16String(rtl::Format(format.toStdU16String(), args, Holder()));
}

}  // namespace ui
