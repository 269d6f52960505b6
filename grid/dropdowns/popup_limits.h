#pragma once
// The smallest pop-up of a drop-down: an opening never shows one below this size, so the pickers
// that size their pop-up around a list count with it.
namespace grid {

inline constexpr int kMinPopupWidth = 80;
inline constexpr int kMinPopupHeight = 50;

}  // namespace grid
