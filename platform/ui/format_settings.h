#pragma once
// The number and date settings of the UI layer: the application hands in its user's settings at
// start-up, and controls that show or read numbers (the drop-down edits, the grid) read them here
// at each use, so a change made between two operations applies to the next one. Nothing changes
// them during an operation. Until the application sets them they are the default record ('.'
// decimal, ',' thousands).
#include "platform/rtl/format_settings.h"

namespace ui {

const rtl::FormatSettings& AppFormatSettings();
void SetAppFormatSettings(const rtl::FormatSettings& settings);

}  // namespace ui
