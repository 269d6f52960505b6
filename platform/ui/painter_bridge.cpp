/*
 * Opens a QPainter on a canvas for the bridge's lifetime, or on a one-pixel scratch image when the
 * canvas cannot be painted on.
 */
#include "platform/ui/painter_bridge.h"

namespace ui {

TPainterBridge::TPainterBridge(TCanvas& canvas) : FCanvas(canvas) {
    QImage* surface = canvas.Surface();
    if (surface && !surface->isNull()) {
        FActive = FPainter.begin(surface);
    }
    if (!FActive) {
        FScratch = QImage(1, 1, QImage::Format_ARGB32);
        FPainter.begin(&FScratch);
        FPainter.setClipRect(QRect(), Qt::ReplaceClip);
        return;
    }
    const TPoint origin = canvas.Origin();
    FPainter.translate(origin.X, origin.Y);
    FPainter.setClipRegion(canvas.ClipRegion(), Qt::ReplaceClip);
}

TPainterBridge::~TPainterBridge() {
    // Painting ends before the canvas is told of it; an inactive bridge reports nothing.
    FPainter.end();
    if (FActive) FCanvas.Touched();
}

}  // namespace ui
