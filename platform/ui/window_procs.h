#pragma once
// Replacement window procedures (subclassing): another component may take a control's messages
// over. While a control has one, Perform hands each of its messages to it instead of the control's
// own WndProc; the replacement keeps the procedure it replaced (empty: the control's WndProc) and
// passes on what it does not answer itself. The table lives beside the controls, as the window
// system keeps window procedures outside the objects, and forgets a control when it is destroyed.
#include <functional>

#include "platform/ui/messages.h"

namespace ui {

class TControl;

using TWndMethod = std::function<void(TMessage&)>;

// The control's replacement procedure; empty while it has none.
TWndMethod WindowProc(const TControl* control);
// Puts a replacement in (an empty one gives the control its own WndProc back).
void SetWindowProc(TControl* control, TWndMethod proc);

}  // namespace ui
