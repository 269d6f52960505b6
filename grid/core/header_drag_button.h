#pragma once
// The header image that follows the pointer while a column or row is dragged: the look of the
// grid's corner cell with the dragged header's text over it.
#include "platform/ui/controls.h"

namespace grid {

class ZOzeVuzuroVize;

// The text shown is the control's Caption: mini-HTML when it holds a closing tag ("</"), drawn
// with the grid's GridImages; otherwise one line, centred, cut with an ellipsis. The kernel has
// no pop-up style for a custom control, so the image is a child window of the grid: the dragging
// code places it in the grid's client coordinates.
class THeaderDragButton : public ui::TCustomControl {
public:
    // A one-pixel frame in the button-face colour.
    explicit THeaderDragButton(ui::TComponent* owner);
    ~THeaderDragButton() override;
    // The grid whose cell look the image paints; without one the image shows its Color.
    ZOzeVuzuroVize* Grid() const { return FGrid; }
    void SetGrid(ZOzeVuzuroVize* grid);
    // Stored only: the image looks the same either way.
    bool Flat = false;

protected:
    void Paint() override;
    void Notification(ui::TComponent* component, ui::TOperation operation) override;

private:
    ZOzeVuzuroVize* FGrid = nullptr;
};

}  // namespace grid
