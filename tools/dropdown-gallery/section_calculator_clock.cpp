// The gallery's section of the calculator and the time picker: a calculator drop-down with a value
// and thousand separators, a time picker with seconds and its time field, and a standalone clock
// in a style preset.
#include "drop_down_row.h"
#include "gallery.h"
#include "grid/dropdowns/calculator_drop_down.h"
#include "grid/dropdowns/time_picker_drop_down.h"

#include <algorithm>

namespace gallery {

int BuildCalculatorClock(ui::TWinControl* parent, int top) {
    const int first = top;
    auto* calc = Place<grid::TZedAvivezezidEzidurir>(parent, top, QStringLiteral("Calculator:"));
    calc->SetShowThousandSeparator(true);
    calc->SetValue(12345.5L);
    top += kHeight + kGap;

    auto* time = Place<grid::TRozOzodUvovizUzirAror>(parent, top, QStringLiteral("Time:"));
    time->ShowTimePicker = true;
    time->SetTime(rtl::EncodeTime(14, 35, 20, 0));
    top += kHeight + kGap;

    auto* clock = new grid::TZvWatch(parent);
    clock->SetParent(parent);
    clock->SetBounds(kLeft + kWidth + 40, first, 120, 120);
    clock->SetStyle(grid::wsSmooth);
    clock->SetTime(rtl::EncodeTime(9, 30, 0, 0));
    return std::max(top, first + 120 + kGap);
}

}  // namespace gallery
