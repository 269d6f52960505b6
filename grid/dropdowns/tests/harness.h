#pragma once
// The drop-down tests' driver, in the UI kernel's test style: an offscreen Qt application with
// DejaVu Sans and the fake clock (main.cpp), and real Qt events sent to the forms' windows, so the
// kernel's translation is part of every test. (The kernel's own harness is private to its tests.)
#include "platform/ui/application.h"
#include "platform/ui/forms.h"
#include "platform/ui/timers.h"

#include <QString>
#include <QWindow>

namespace uitest {

ui::TFakeClock& FakeClock();
// A form made visible and active, with a fixed position.
ui::TForm* NewForm(int left = 0, int top = 0, int width = 300, int height = 200);
// A key press and release sent to the active form's window.
void PressKey(int qtKey, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = QString());
// Mouse events at a client point of a control, sent to its window.
void MouseDown(ui::TControl* c, int x, int y, Qt::MouseButton b = Qt::LeftButton);
void MouseUp(ui::TControl* c, int x, int y, Qt::MouseButton b = Qt::LeftButton);
void MouseMove(ui::TControl* c, int x, int y, Qt::MouseButtons held = Qt::NoButton);
void Wheel(ui::TControl* over, int x, int y, int delta);
// Runs posted messages.
void Flush();
// Runs Qt's events until the window system reports `window` as its focus window; false after five
// seconds. SettleWindowSystem lets the window system deliver what it still has for us.
bool WaitForFocusWindow(QWindow* window);
void SettleWindowSystem();

}  // namespace uitest
