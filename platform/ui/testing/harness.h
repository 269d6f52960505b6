#pragma once
// The offscreen test driver the kernel's tests and the grid's tests share: a Qt application on the
// offscreen platform (unless "-platform xcb" asks for an X server) with DejaVu Sans, a fake clock,
// and helpers that drive the kernel through real Qt events sent to the forms' windows, so the
// kernel's translation is part of every test.
#include "platform/ui/application.h"
#include "platform/ui/forms.h"
#include "platform/ui/timers.h"

#include <QString>
#include <QWindow>

namespace uitest {

ui::TFakeClock& FakeClock();

// A form made visible and active, with a fixed position.
ui::TForm* NewForm(int left = 0, int top = 0, int width = 300, int height = 200);

// Sends a key press and release through the active form's window, as Qt delivers them.
void PressKey(int qtKey, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = QString());
void KeyDown(int qtKey, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = QString());
void KeyUp(int qtKey, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = QString());
// Mouse events at a client point of a control, sent to its window.
void MouseDown(ui::TControl* c, int x, int y, Qt::MouseButton b = Qt::LeftButton,
               Qt::KeyboardModifiers mods = Qt::NoModifier);
void MouseUp(ui::TControl* c, int x, int y, Qt::MouseButton b = Qt::LeftButton,
             Qt::KeyboardModifiers mods = Qt::NoModifier);
void MouseMove(ui::TControl* c, int x, int y, Qt::MouseButtons held = Qt::NoButton);
void DoubleClick(ui::TControl* c, int x, int y);
void Wheel(ui::TControl* over, int x, int y, int delta, Qt::KeyboardModifiers mods = Qt::NoModifier);
// Runs posted messages.
void Flush();

// Runs Qt's events until the window system reports `window` as its focus window (activation is
// asynchronous on an X server); false after a minute without it (a bound for a failure only).
bool WaitForFocusWindow(QWindow* window);
// Lets the window system deliver what it still has for us (a focus change it would make, the
// input a tool such as xdotool sent before it ended), however slowly a busy machine runs: on an X
// server a mark sent to ourselves through the server, which comes behind everything the server had
// for us, waited for and everything before it handled (the kernel's posted messages too), again
// until a mark comes with nothing before it; elsewhere Qt's own sync with the window system.
void SettleWindowSystem();
// Runs Qt's events for ms milliseconds of real time (what an X server or another program sends
// meanwhile: exposures, replies, selections), then settles the window system as above, so that
// what was sent before the call is handled however long the machine took.
void RunEventsFor(int ms);

// Whether the tests run on the fake clock (timers fire only when the test moves time on) or on the
// real one.
enum class TTestClock { Fake, Real };

// A test program's main: starts the application with the fixed font, sets the clock, runs the
// tests and deletes what they left for deferred deletion.
int RunTests(int argc, char** argv, TTestClock clock = TTestClock::Fake);

}  // namespace uitest
