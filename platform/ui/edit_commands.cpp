/*
 * Turns editing keystrokes into messages performed on the control at once; true means the
 * keystroke was recognised, not that anything changed.
 */
#include "platform/ui/edit_commands.h"

#include "platform/ui/edit.h"  // WM_UNDO
#include "platform/ui/keys.h"
#include "platform/ui/messages.h"

namespace ui {

bool PerformEditCommandChar(TControl& control, char16_t ch) {
    switch (ch) {
        case 3: control.Perform(WM_COPY); return true;
        case 22: control.Perform(WM_PASTE); return true;
        case 24: control.Perform(WM_CUT); return true;
        case 26: control.Perform(WM_UNDO); return true;
        default: return false;
    }
}

bool PerformEditCommandKey(TControl& control, std::uint16_t key, bool shift, bool ctrl) {
    if (key == VK_DELETE && shift) {
        control.Perform(WM_CUT);
        return true;
    }
    // Insert with neither modifier sends nothing yet still returns true. With both, copying runs
    // first, so the selection is taken before the paste can replace it.
    if (key != VK_INSERT) return false;
    if (ctrl) control.Perform(WM_COPY);
    if (shift) control.Perform(WM_PASTE);
    return true;
}

// An end above 65535 is whole only in the DWORDs, as each half of the result has 16 bits.
void AnswerGetSel(TMessage& m, int start, int end) {
    if (auto* s = reinterpret_cast<std::uint32_t*>(m.WParam)) *s = static_cast<std::uint32_t>(start);
    if (auto* e = reinterpret_cast<std::uint32_t*>(m.LParam)) *e = static_cast<std::uint32_t>(end);
    m.Result = MakeLParam(start, end);
}

}  // namespace ui
