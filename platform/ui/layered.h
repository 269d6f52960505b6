#pragma once

#include <cstdint>
#include <optional>

#include "platform/ui/controls.h"
#include "platform/ui/graphics.h"

namespace ui {

// Layered windows: a window shown at a constant opacity, optionally with a key colour left
// out, or updated in one step from a canvas's pixels. The state lives on the window
// (`TWinControl::LayeredAttributes`), so it survives the window's re-creation; the host window
// shows the opacity. Opacity applies to top-level windows (a child window keeps its state and
// shows opaque), and the key colour and per-pixel alpha are kept but not shown on screen.
//
// Without a compositing manager (DesktopComposited false) the window system blends nothing: a
// window's opacity is ignored and premultiplied pixels would show as they are stored, dark where
// their alpha is low. There a TLayeredWindow given per-pixel alpha (ULW_ALPHA with AC_SRC_ALPHA)
// shows its pixels opaque in their own colour (the premultiplication undone) and is shaped to
// the pixels of at least a quarter alpha, so a translucent ring shows as a ring of its colour.

enum : std::uint32_t {
    LWA_COLORKEY = 0x1,
    LWA_ALPHA = 0x2,
    ULW_COLORKEY = 0x1,
    ULW_ALPHA = 0x2,
    ULW_OPAQUE = 0x4,
    AC_SRC_OVER = 0x0,
    AC_SRC_ALPHA = 0x1,
};

struct BLENDFUNCTION {
    std::uint8_t BlendOp = AC_SRC_OVER;
    std::uint8_t BlendFlags = 0;
    std::uint8_t SourceConstantAlpha = 255;
    std::uint8_t AlphaFormat = 0;
};

// Makes the window layered with these attributes (read back with
// `TWinControl::LayeredAttributes`); false for no window.
bool SetLayeredWindowAttributes(TWinControl* window, TColor key, std::uint8_t alpha, std::uint32_t flags);
// Moves the window to `dst` (screen coordinates), sizes it to `size`, copies the pixels of
// `src` from `srcPoint` onto the whole window and shows it with the blend's constant alpha
// (ULW_ALPHA), the key colour (ULW_COLORKEY) or opaque (ULW_OPAQUE). Any of the pointers may be
// null: that part stays as it is. The destination device is not used (the window's own surface
// is the target). False for no window.
bool UpdateLayeredWindow(TWinControl* window, TCanvas* dstDC, const TPoint* dst, const TSize* size,
                         TCanvas* src, const TPoint* srcPoint, TColor key, const BLENDFUNCTION* blend,
                         std::uint32_t flags);

// Whether the window system blends translucent top-level windows with what lies under them.
// On X: whether the screen's compositing-manager selection (_NET_WM_CM_S<screen>) has an owner,
// asked at each use (a compositor may start or stop while the program runs). Other window systems
// (and the offscreen platform) count as composited. Tests set an answer with
// SetDesktopCompositedOverride (std::nullopt asks the window system again).
bool DesktopComposited();
void SetDesktopCompositedOverride(std::optional<bool> composited);

// A translucent frameless window floating above the others: top-level (never a child window),
// without border or task-bar entry, top-most, and never activated, focused or hit by the mouse
// (input reaches what lies under it). Showing it (Show, Visible) activates nothing. Its content
// is what it paints, or the pixels UpdateLayeredWindow gives it.
class TLayeredWindow : public TCustomControl {
public:
    explicit TLayeredWindow(TComponent* owner);
    // The part of the window that shows, in window coordinates; an empty region shows all of
    // it. Kept while the window does not exist.
    const QRegion& WindowRegion() const { return FRegion; }
    void SetWindowRegion(const QRegion& region);
    // The pixels UpdateLayeredWindow left shown where no compositor blends them (see above),
    // within the window region; none while the whole window region shows.
    const std::optional<QRegion>& PixelShape() const { return FPixelShape; }
    void SetPixelShape(std::optional<QRegion> shape);

protected:
    void CreateWnd() override;
    void Dispatch(TMessage& m) override;

private:
    void ApplyShape();
    QRegion FRegion;
    std::optional<QRegion> FPixelShape;
};

}  // namespace ui
