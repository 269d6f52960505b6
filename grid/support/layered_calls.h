#pragma once

#include <cstdint>

#include "platform/ui/layered.h"

namespace grid {

// The layered-window calls the grid's pop-up windows (focus frame, balloon tips) make. The
// kernel always has them, so each forwards and answers the kernel's result.
bool CallUpdateLayeredWindow(ui::TWinControl* window, ui::TCanvas* dstDC, const ui::TPoint* dst,
                             const ui::TSize* size, ui::TCanvas* src, const ui::TPoint* srcPoint,
                             ui::TColor key, const ui::BLENDFUNCTION* blend, std::uint32_t flags);
bool CallSetLayeredWindowAttributes(ui::TWinControl* window, ui::TColor key, std::uint8_t alpha,
                                    std::uint32_t flags);

}  // namespace grid
