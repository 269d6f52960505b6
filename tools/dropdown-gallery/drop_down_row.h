#pragma once
// What the drop-down sections share: each drop-down on a row of its own, 200 × 21 pixels, with its
// caption label at its left, its place and its closings told on the standard output (so a drive
// on an X server finds the drop-downs and checks what a click or a key did).
#include <QString>

#include "grid/dropdowns/drop_down.h"

namespace gallery {

inline constexpr int kLeft = 110;
inline constexpr int kWidth = 200;
inline constexpr int kHeight = 21;
inline constexpr int kGap = 12;

// Tells each closing of the drop-down's pop-up on the standard output, as "caption|kept|value"
// or "caption|cancelled|value", and lists it for ReportPlaces.
void Report(grid::TZvCustomDropDown* d, const QString& caption);
// Lists every reported drop-down's place in the form's client area, one line each:
// "at|caption|left|top|width|height".
void ReportPlaces();

template <class T>
T* Place(ui::TWinControl* parent, int top, const QString& caption) {
    T* d = grid::CreateDropDown<T>(parent);
    d->SetParent(parent);
    d->SetBounds(kLeft, top, kWidth, kHeight);
    d->SetLabelPosition(grid::lpLeftCenter);
    d->SetLabelMargin(6);
    d->SetLabelCaption(caption);
    Report(d, caption);
    return d;
}

}  // namespace gallery
