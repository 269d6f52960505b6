// The gallery's section of the calculator and the time picker: a calculator drop-down with a value
// and thousand separators, a time picker with seconds and its time field, and a standalone clock
// in a style preset.
#include "gallery.h"
#include "grid/dropdowns/calculator_drop_down.h"
#include "grid/dropdowns/time_picker_drop_down.h"

#include <algorithm>

namespace gallery {

namespace {

constexpr int kLeft = 110;
constexpr int kWidth = 200;
constexpr int kHeight = 21;
constexpr int kGap = 12;

template <class T>
T* Place(ui::TWinControl* parent, int top, const QString& caption) {
    T* d = grid::CreateDropDown<T>(parent);
    d->SetParent(parent);
    d->SetBounds(kLeft, top, kWidth, kHeight);
    d->SetLabelPosition(grid::lpLeftCenter);
    d->SetLabelMargin(6);
    d->SetLabelCaption(caption);
    return d;
}

}  // namespace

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
