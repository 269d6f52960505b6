/*
 * Passes both layered-window calls straight to the ui layer with their arguments unchanged and
 * hands back its result; nothing is checked, retried or remembered here, so a false answer is the
 * caller's to handle.
 */
#include "grid/support/layered_calls.h"

namespace grid {

bool CallUpdateLayeredWindow(ui::TWinControl* window, ui::TCanvas* dstDC, const ui::TPoint* dst,
                             const ui::TSize* size, ui::TCanvas* src, const ui::TPoint* srcPoint,
                             ui::TColor key, const ui::BLENDFUNCTION* blend, std::uint32_t flags) {
    return ui::UpdateLayeredWindow(window, dstDC, dst, size, src, srcPoint, key, blend, flags);
}

bool CallSetLayeredWindowAttributes(ui::TWinControl* window, ui::TColor key, std::uint8_t alpha,
                                    std::uint32_t flags) {
    return ui::SetLayeredWindowAttributes(window, key, alpha, flags);
}

}  // namespace grid
