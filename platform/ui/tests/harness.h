#pragma once
// Offscreen test harness: a Qt application on the offscreen platform with DejaVu Sans, a fake
// clock, and helpers that drive the kernel through real Qt events.
#include "platform/ui/application.h"
#include "platform/ui/forms.h"
#include "platform/ui/timers.h"

#include <QKeyEvent>
#include <QString>
#include <QWidget>
#include <QWindow>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace uitest {

ui::TFakeClock& FakeClock();

// A custom control that records the messages it is asked to watch, in a log it may share with
// others, and paints through a replaceable function.
class TLogControl : public ui::TCustomControl {
public:
    explicit TLogControl(ui::TComponent* owner, std::vector<std::string>* sharedLog = nullptr);
    std::vector<ui::TMessage> Messages;  // every watched message, in order
    std::set<std::uint32_t> Watched;
    std::uint32_t DlgCode = 0;
    std::function<void(ui::TCanvas&)> OnPaint;
    std::function<void(ui::TMessage&)> Before;  // runs before the inherited handling
    std::vector<std::string>* Log;
    std::vector<ui::TMessage> Of(std::uint32_t msg) const;
    void WndProc(ui::TMessage& m) override;
    using ui::TWinControl::PaintInvalid;

protected:
    void Paint() override;
};

// A form made visible and active, with a fixed position.
ui::TForm* NewForm(int left = 0, int top = 0, int width = 300, int height = 200);

// Sends a key press and release through the form's window, as Qt delivers them.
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

std::string Name(std::uint32_t msg);

// Runs Qt's events until the window system reports `window` as its focus window (activation is
// asynchronous on an X server); false after five seconds without it.
bool WaitForFocusWindow(QWindow* window);
// Lets the window system deliver what it still has for us (a focus change it would make).
void SettleWindowSystem();

}  // namespace uitest
