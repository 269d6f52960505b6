// Fuzz target of the date parsers: the short-date parser under the settings the flags choose, and
// the month-first and day-first parsers of the date sort, which answer 0 for anything they cannot
// read. A parsed value must be a real date of the run-time's range.
#include <cmath>
#include <cstdlib>

#include "grid/support/cell_text.h"
#include "grid_fuzz_input.h"
#include "platform/rtl/dates.h"

namespace {

void CheckDate(rtl::TDateTime v) {
    // 1 January 0001 to 31 December 9999, plus less than a day.
    if (!std::isfinite(v) || v < -693594 || v >= 2958466) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t flags = data[0];
    const QString text = gridfuzz::Text(data + 1, size - 1, (flags & 0x80) != 0);
    rtl::TDateTime value = 1e300;
    if (grid::ParseShortDateText(text, value, gridfuzz::Settings(flags)))
        CheckDate(value);
    else if (value != 1e300)
        CheckDate(value);
    for (const rtl::TDateTime v : {grid::ParseUSShortDate(text), grid::ParseEUShortDate(text)}) {
        if (v != 0) CheckDate(v);
    }
    return 0;
}
