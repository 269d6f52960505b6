#pragma once
// Process-wide kernel services: the message queue, focus, activation, mouse capture, the key
// state table, the exception boundary and window-procedure hooks.
#include "platform/ui/controls.h"

#include <QCursor>
#include <exception>
#include <functional>

namespace ui {

// Sends a message synchronously (as Perform; nullptr or a dead control answers 0).
LRESULT SendMessage(TControl* target, std::uint32_t msg, WPARAM wParam = 0, LPARAM lParam = 0);
// Queues a message; it runs after the current handler returns to the event loop, in posting
// order. False when the target is not a live control.
bool PostMessage(TControl* target, std::uint32_t msg, WPARAM wParam = 0, LPARAM lParam = 0);
// Runs queued messages (including those queued meanwhile) until the queue is empty.
void ProcessPostedMessages();
int PostedMessageCount();
// Runs Qt's pending events, the queued messages and due timers once.
void ProcessMessages();

// Focus and activation.
TWinControl* GetFocus();
// Moves the focus: WM_KILLFOCUS (with the new window) to the old one, then WM_SETFOCUS (with the
// old one) to the new one. Activates the new window's form first when it is not active.
// Returns the previous focus.
TWinControl* SetFocus(TWinControl* window);
TForm* ActiveForm();
// Makes a form the active window: WM_ACTIVATE(WA_INACTIVE, new) to the old form, then
// WM_ACTIVATE(how, old) to the new one, which restores its focus. nullptr deactivates. A press of
// a mouse button on an inactive form activates it with WA_CLICKACTIVE.
void ActivateForm(TForm* form, std::uint16_t how = WA_ACTIVE);

// Where the mouse pointer was last seen, in screen coordinates (tests may set it).
TPoint GetCursorPos();
void SetCursorPos(TPoint p);

// Mouse capture (any control; graphic controls capture through their parent's window).
TControl* GetCapture();
void SetCapture(TControl* control);
void ReleaseCapture();

// Key state table: negative while the key is down; bit 0 toggles with each press.
std::int16_t GetKeyState(int vk);
void SetKeyState(int vk, bool down);
TShiftState ShiftStateFromKeyboard();
TShiftState KeysToShiftState(WPARAM keys);

// The exception boundary: every entry from Qt runs inside Guard; an escaping exception goes to
// the application's handler (OnException, or a message on standard error) and the program goes on.
using TExceptionHandler = std::function<void(const QString& message, std::exception_ptr error)>;
void SetExceptionHandler(TExceptionHandler handler);
void HandleException(std::exception_ptr error);
template <class F>
void Guard(F&& f) {
    try {
        f();
    } catch (...) {
        HandleException(std::current_exception());
    }
}

// Window-procedure hooks: called before each message reaches a windowed control.
using TCallWndProcHook = std::function<void(TWinControl* target, const TMessage& message)>;
int AddCallWndProcHook(TCallWndProcHook hook);
void RemoveCallWndProcHook(int id);

// Cursors: custom ids (the program's own cursor resources) are registered with their image; the
// screen cursor, when not crDefault, overrides every control's cursor. The shown cursor is the
// hovered control's (or its nearest parent's that sets one).
void RegisterCursor(TCursor id, const QCursor& cursor);
QCursor CursorFor(TCursor id);
TCursor ScreenCursor();
void SetScreenCursor(TCursor c);
// The control under the pointer.
TControl* HoveredControl();

// Key and mouse input as the host widgets deliver it (tests call these through the harness).
void DeliverKey(const TKeyStroke& key, bool down, bool autoRepeat = false);
// While the kernel delivers a key press (its CN_KEYDOWN and WM_KEYDOWN, and every message sent
// from their handlers), the character its WM_CHAR will carry when nothing consumes the key; 0 for
// a key that types nothing and outside a delivery. A key-down handler reads what the key types
// here instead of guessing it from the virtual key.
char16_t KeyStrokeChar();
// Hands the key press being delivered over to another control, from a handler of its CN_KEYDOWN or
// WM_KEYDOWN (the grid giving a key to its editor): the key's pipeline runs again on target, with
// the same key data and the character KeyStrokeChar names, as if the key had been typed there. The
// caller consumes the key where it got it.
void HandKeyDownTo(TWinControl* target, WPARAM vk, LPARAM data);
// A posted key message (WM_KEYDOWN, WM_SYSKEYDOWN, WM_CHAR, WM_SYSCHAR, WM_KEYUP, WM_SYSKEYUP) to
// a windowed control goes through the pipeline of a typed key: CN_ first (the parents and the
// form's dialog keys), then the message; a key-down nobody consumed is followed by CN_CHAR and
// WM_CHAR with PostedKeyChar. False for any other message or target.
bool DeliverPostedKey(TControl* target, const TMessage& m);
// What a posted key-down types, from the virtual key and the key state (the key data names no
// layout): letters (lower case, upper case with Shift, 1..26 with Ctrl), the digits of the main
// row without Shift and of the keypad, the keypad's * + - . /, Space, Backspace 8, Tab 9,
// Enter 13, Esc 27; 0 for every other key, whose character depends on the keyboard layout.
char16_t PostedKeyChar(std::uint16_t vk, TShiftState shift);
void DeliverMouseButton(TWinControl* host, TPoint screen, TMouseButton button, bool down, bool doubleClick,
                        TShiftState modifiers);
void DeliverMouseMove(TWinControl* host, TPoint screen, TShiftState modifiers);
void DeliverWheel(TPoint screen, int delta, TShiftState modifiers);
void DeliverMouseLeaveWindow(TWinControl* host);

}  // namespace ui
