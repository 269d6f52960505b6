#pragma once

#include <QPainter>

#include "platform/ui/graphics.h"

namespace ui {

// A QPainter on a canvas's surface, for the drawing the GDI rules do not cover (themed parts,
// anti-aliased shapes, gradients). Logical (0,0) is the canvas's origin and the painter is
// clipped to the canvas's clip region, so a caller draws in the same coordinates and within the
// same bounds as with the canvas itself. The canvas counts as drawn on when the bridge ends.
// A canvas without a surface gives an inactive bridge: `Active()` is false and nothing drawn
// through `Painter()` lands anywhere.
class TPainterBridge {
public:
    explicit TPainterBridge(TCanvas& canvas);
    ~TPainterBridge();
    TPainterBridge(const TPainterBridge&) = delete;
    TPainterBridge& operator=(const TPainterBridge&) = delete;

    bool Active() const { return FActive; }
    QPainter& Painter() { return FPainter; }

private:
    TCanvas& FCanvas;
    QImage FScratch;  // the painter's device when the canvas has no surface
    QPainter FPainter;
    bool FActive = false;
};

}  // namespace ui
