#pragma once
// What the edit and the rich edit answer alike: the undo and clipboard commands at the keyboard,
// and the selection asked by message. Each command is sent to the control as its message
// (WM_COPY, WM_CUT, WM_PASTE, WM_UNDO), so the control's own handling, and a descendant's, does
// the work.
#include "platform/ui/controls.h"

#include <cstdint>

namespace ui {

// Ctrl+C, Ctrl+V, Ctrl+X and Ctrl+Z as the control characters WM_CHAR brings; false for any other
// character.
bool PerformEditCommandChar(TControl& control, char16_t ch);

// Shift+Delete cuts; Insert copies with Ctrl and pastes with Shift (both with both). False for any
// other key, and for Delete without Shift, which deletes as the control's text model says.
bool PerformEditCommandKey(TControl& control, std::uint16_t key, bool shift, bool ctrl);

// EM_GETSEL's answer: the selection's ends in the DWORDs WParam and LParam point at (either may be
// null) and in the low and high words of the result.
void AnswerGetSel(TMessage& m, int start, int end);

}  // namespace ui
