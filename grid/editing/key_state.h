#pragma once
// Whether a key is held down now, read from the kernel's key-state table (the grid's key and
// press steps read their modifiers this way, not from the message).
#include "platform/ui/application.h"

namespace grid {

inline bool KeyHeld(int vk) {
    return ui::GetKeyState(vk) < 0;
}

}  // namespace grid
