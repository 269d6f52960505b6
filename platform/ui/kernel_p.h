#pragma once
// Kernel state shared by the kernel's own sources (not part of the public interface).
#include "platform/ui/application.h"
#include "platform/ui/forms.h"

#include <QCursor>
#include <QWidget>
#include <array>
#include <deque>
#include <map>
#include <unordered_map>

class QObject;

namespace ui {

struct PostedMessage {
    TControl* Target;
    std::uint64_t Serial;
    TMessage Msg;
};

struct KernelState {
    std::unordered_map<const TControl*, std::uint64_t> Live;
    std::uint64_t NextSerial = 1;
    TWinControl* Focus = nullptr;
    TForm* Active = nullptr;
    TControl* Capture = nullptr;
    TControl* Hover = nullptr;
    TWinControl* FocusDuringActivation = nullptr;
    std::array<std::int16_t, 256> Keys{};
    std::deque<PostedMessage> Queue;
    QObject* Waker = nullptr;
    bool WakePending = false;
    TExceptionHandler OnException;
    std::map<int, TCallWndProcHook> Hooks;
    int NextHook = 1;
    std::map<TCursor, QCursor> Cursors;
    TCursor ScreenCursor = crDefault;
    TPoint CursorPos;
    int QtEventDepth = 0;  // host-widget events being handled right now
    // QtEventDepth where the innermost message loop run by a handler (ProcessMessages) started; 0
    // for the application's own loop. Input at one level deeper comes from that loop.
    int LoopDepth = 0;
};

KernelState& Kernel();
bool IsAlive(const TControl* c, std::uint64_t serial);
void RunHooks(TControl* target, const TMessage& m);
void ApplyCursor(TControl* target);
// Clears kernel references to a control that is being destroyed (no messages are sent).
void ForgetControl(TControl* c);

// The QWidget behind a windowed control: it hands every event to the kernel.
class THostWidget : public QWidget {
public:
    THostWidget(TWinControl* control, QWidget* parent);
    TWinControl* Control = nullptr;

protected:
    bool event(QEvent* e) override;
    bool focusNextPrevChild(bool) override { return false; }
};

}  // namespace ui
