#pragma once
// What the drop-down sections share: each drop-down on a row of its own, 200 × 21 pixels, with its
// caption label at its left.
#include <QString>

#include "grid/dropdowns/drop_down.h"

namespace gallery {

inline constexpr int kLeft = 110;
inline constexpr int kWidth = 200;
inline constexpr int kHeight = 21;
inline constexpr int kGap = 12;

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

}  // namespace gallery
