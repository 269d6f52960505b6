#pragma once
// The grid's thin scroll bars (the ssMetro scroll type): two controls of the grid's own, a
// vertical one at its right edge and a horizontal one at its bottom, that draw only a thumb.
#include <cstdint>

#include "platform/ui/controls.h"
#include "platform/ui/scroll_bar.h"

namespace grid {

class ZOzeVuzuroVize;

enum TScrollDirection : std::uint8_t { sdVertical, sdHorizontal };

// Color (default $C0C0C0) is the thumb's colour. The bar finds its grid through its parent and
// does nothing without one.
class TScrollControl : public ui::TCustomControl {
public:
    explicit TScrollControl(ui::TComponent* owner);
    // The drawn thumb's thickness.
    int ScrollWidth() const { return FScrollWidth; }
    void SetScrollWidth(int value);
    TScrollDirection Direction() const { return FDirection; }
    void SetDirection(TScrollDirection value);
    // Whether some scrollable rows (columns) are out of view, so the thumb is drawn.
    bool ThumbShown() const;
    // The thumb along the bar (pixels from the bar's top or left): at least 20 long and inside
    // the bar.
    void ThumbExtent(int& start, int& length) const;
    bool Dragging() const { return FDownOnScroller; }

protected:
    void Paint() override;
    void MouseDown(ui::TMouseButton button, ui::TShiftState shift, int x, int y) override;
    void MouseMove(ui::TShiftState shift, int x, int y) override;
    void MouseUp(ui::TMouseButton button, ui::TShiftState shift, int x, int y) override;

private:
    ZOzeVuzuroVize* Grid() const;
    bool FDownOnScroller = false;
    int FDownPos = 0;  // the mouse coordinate along the bar at the press
    int FDownRow = 0;  // TopRow (LeftCol) at the press
    int FScrollWidth = 4;
    TScrollDirection FDirection = sdVertical;
};

// The control that serves the grid's in-cell scroll bars: its requests go to the grid first
// (WM_VSCROLL with the control as LParam), which passes them back and moves the bar further.
class TCellScrollBar : public ui::TScrollBar {
public:
    using ui::TScrollBar::TScrollBar;

protected:
    void WndProc(ui::TMessage& m) override;
};

}  // namespace grid
