#pragma once
// A synchronous present of a window's retained surface: what was drawn on it reaches the screen
// now, without a message loop turn. For drawing frame by frame with a sleep between the frames
// (the clock's morning/afternoon roll), where no paint message would run until the end.
namespace ui {

class TWinControl;

// Nothing for a nil control or one without a visible window.
void PresentSurface(TWinControl* control);

}  // namespace ui
