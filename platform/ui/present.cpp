/*
 * Repaints a control's visible widget synchronously, because repaint() does not wait for the event
 * loop.
 */
#include "platform/ui/present.h"

#include "platform/ui/controls.h"

#include <QWidget>

namespace ui {

void PresentSurface(TWinControl* control) {
    if (!control) return;
    QWidget* w = control->Widget();
    if (w && w->isVisible()) w->repaint();
}

}  // namespace ui
