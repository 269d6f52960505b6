#pragma once
// Scrolling while something is dragged over the grid: whether it is on, how long the pointer
// waits in a margin before the first step and between steps, and how wide the margins are.
#include "platform/ui/graphic.h"

namespace grid {

class TDragScrollDelays : public ui::TPersistent {
public:
    void Assign(const ui::TPersistent* source) override;
    unsigned InitialDelay = 1000;  // ms before the first step
    unsigned RepeatDelay = 250;    // ms between later steps
};

class TDragScrollMargins : public ui::TPersistent {
public:
    void Assign(const ui::TPersistent* source) override;
    int TopMargin = 50;
    int BottomMargin = 50;
    int LeftMargin = 50;
    int RightMargin = 50;
};

class TDragScrollOptions : public ui::TPersistent {
public:
    // Margins, delays and Active.
    void Assign(const ui::TPersistent* source) override;
    bool Active = false;
    TDragScrollDelays Delays;
    TDragScrollMargins Margins;
};

}  // namespace grid
