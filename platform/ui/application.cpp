/*
 * Keeps one process-wide state record and turns Qt events into window messages for the controls. A
 * host widget passes each event to its control's HandleQtEvent, which runs under Guard, converts
 * keys and coordinates, and calls the Deliver functions; these update the key table and pointer
 * position, pick a target and Perform the messages on it. Posted messages wait in a queue that a
 * single Qt event wakes, and that key, button and wheel input may flush first. Any handler may
 * destroy controls, so code that goes on after a message first checks a liveness test or a serial
 * number.
 */
#include "platform/ui/application.h"

#include "platform/ui/hints.h"
#include "platform/ui/kernel_p.h"
#include "platform/ui/popups.h"
#include "platform/ui/timers.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <cstdio>

namespace ui {

KernelState& Kernel() {
    static KernelState state;
    return state;
}

// The pointer serves only as a lookup key and is not dereferenced, so a control that has been
// destroyed may be asked about. The serial tells apart two controls that used the same address: if
// serial 7 is gone and serial 9 now lives there, asking for 7 answers false.
bool IsAlive(const TControl* c, std::uint64_t serial) {
    if (!c) return false;
    const auto& live = Kernel().Live;
    auto it = live.find(c);
    return it != live.end() && it->second == serial;
}

void RunHooks(TControl* target, const TMessage& m) {
    KernelState& k = Kernel();
    if (k.Hooks.empty()) return;
    auto* w = dynamic_cast<TWinControl*>(target);
    if (!w) return;
    // The loop runs over a copy, so a hook may add or remove hooks while it runs. A hook removed
    // during the round is still called in that round, and one added waits for the next message.
    // The map's order is ascending id, which is the order of registration.
    for (auto& [id, hook] : std::map<int, TCallWndProcHook>(k.Hooks)) hook(w, m);
}

// Clears pointers without sending anything: the control gets no WM_KILLFOCUS or WM_CAPTURECHANGED
// here. The parent form is asked for its own two references as well, except when the control is
// itself that form.
void ForgetControl(TControl* c) {
    KernelState& k = Kernel();
    if (k.Focus == c) k.Focus = nullptr;
    if (k.Capture == c) k.Capture = nullptr;
    if (k.Hover == c) k.Hover = nullptr;
    if (k.FocusDuringActivation == c) k.FocusDuringActivation = nullptr;
    if (TForm* f = GetParentForm(c); f && f != c) {
        if (f->FActiveControl == c) f->FActiveControl = nullptr;
        if (f->FFocusedControl == c) f->FFocusedControl = nullptr;
    }
}

// ---- messages -------------------------------------------------------------------------------

LRESULT SendMessage(TControl* target, std::uint32_t msg, WPARAM wParam, LPARAM lParam) {
    if (!IsLiveControl(target)) return 0;
    return target->Perform(msg, wParam, lParam);
}

namespace {

constexpr QEvent::Type kWakeEvent = static_cast<QEvent::Type>(QEvent::User + 0x5A1);

// Receives the one queued Qt event that tells the kernel its own queue has work.
class TWaker : public QObject {
public:
    bool event(QEvent* e) override {
        if (e->type() != kWakeEvent) return QObject::event(e);
        // Cleared before the queue runs, so that a handler which posts and then enters an event
        // loop of its own gets a fresh wake event. Cleared afterwards, that post would find the
        // flag still set and queue no event.
        Kernel().WakePending = false;
        ProcessPostedMessages();
        return true;
    }
};

void Wake() {
    KernelState& k = Kernel();
    // At most one wake event is outstanding however many messages are posted, since one run
    // empties the queue. Without a Qt application object nothing is queued in Qt, and the messages
    // stay until ProcessPostedMessages or ProcessMessages is called.
    if (k.WakePending || !QCoreApplication::instance()) return;
    if (!k.Waker) k.Waker = new TWaker();
    k.WakePending = true;
    QCoreApplication::postEvent(k.Waker, new QEvent(kWakeEvent));
}

}  // namespace

bool PostMessage(TControl* target, std::uint32_t msg, WPARAM wParam, LPARAM lParam) {
    if (!IsLiveControl(target)) return false;
    // The serial is stored beside the pointer because the control may be destroyed before its turn
    // comes; ProcessPostedMessages then drops the message.
    Kernel().Queue.push_back({target, target->Serial(), TMessage{msg, wParam, lParam, 0}});
    Wake();
    return true;
}

void ProcessPostedMessages() {
    KernelState& k = Kernel();
    while (!k.Queue.empty()) {
        // Copied and removed before it is delivered: the handler may post more or run the queue
        // itself, and must not meet the same message again. Guard wraps each message separately,
        // so one that throws does not keep the rest from running.
        PostedMessage p = k.Queue.front();
        k.Queue.pop_front();
        if (!IsAlive(p.Target, p.Serial)) continue;
        Guard([&] {
            // Posted key messages take the road typed keys take, as the window system's message
            // loop sends them through the dialog-key and translation steps.
            if (!DeliverPostedKey(p.Target, p.Msg)) p.Target->Perform(p.Msg.Msg, p.Msg.WParam, p.Msg.LParam);
        });
    }
}

int PostedMessageCount() {
    return static_cast<int>(Kernel().Queue.size());
}

void ProcessMessages() {
    KernelState& k = Kernel();
    // A handler that lets the messages run (a run loop, a progress report, a drag) runs a message
    // loop of its own: the input it delivers is preceded by what was posted, as at the top level.
    struct TLoopScope {
        KernelState& K;
        int Saved = K.LoopDepth;
        ~TLoopScope() { K.LoopDepth = Saved; }
    } loop{k};
    // Events that processEvents delivers from here arrive one level deeper than the handler that
    // called, which is what PostedBeforeInput tests for. TLoopScope puts the old depth back even
    // when something throws.
    k.LoopDepth = k.QtEventDepth;
    if (QCoreApplication::instance()) QCoreApplication::processEvents();
    ProcessPostedMessages();
    RunDueTimers();
}

// ---- exceptions and hooks -------------------------------------------------------------------

void SetExceptionHandler(TExceptionHandler handler) {
    Kernel().OnException = std::move(handler);
}

void HandleException(std::exception_ptr error) {
    QString message;
    try {
        // Throwing the stored exception again is the way to reach its type: a std::exception gives
        // its own text, anything else a fixed one. If the handler itself throws, the text of the
        // first exception is printed, not that of the handler's failure.
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        message = QString::fromUtf8(e.what());
    } catch (...) {
        message = QStringLiteral("Unknown exception");
    }
    KernelState& k = Kernel();
    if (k.OnException) {
        try {
            k.OnException(message, error);
            return;
        } catch (...) {
            // A failing handler must not take the event loop down; fall back to the plain report.
        }
    }
    std::fprintf(stderr, "%s\n", message.toUtf8().constData());
}

int AddCallWndProcHook(TCallWndProcHook hook) {
    KernelState& k = Kernel();
    // Ids only count up and are not given out again on removal, so removing an id twice erases
    // nothing the second time and cannot hit a later hook.
    const int id = k.NextHook++;
    k.Hooks[id] = std::move(hook);
    return id;
}

void RemoveCallWndProcHook(int id) {
    Kernel().Hooks.erase(id);
}

void RegisterCursor(TCursor id, const QCursor& cursor) {
    Kernel().Cursors[id] = cursor;
}

QCursor CursorFor(TCursor c) {
    // The built-in ids are decided before the registered ones, so an image registered under one of
    // them is not used. An id found in neither place, crDefault included, gives the arrow.
    switch (c) {
        case crNone: return QCursor(Qt::BlankCursor);
        case crCross: return QCursor(Qt::CrossCursor);
        case crIBeam: return QCursor(Qt::IBeamCursor);
        case crSizeNESW: return QCursor(Qt::SizeBDiagCursor);
        case crSizeNS:
        case crVSplit: return QCursor(Qt::SizeVerCursor);
        case crSizeNWSE: return QCursor(Qt::SizeFDiagCursor);
        case crSizeWE:
        case crHSplit: return QCursor(Qt::SizeHorCursor);
        case crUpArrow: return QCursor(Qt::UpArrowCursor);
        case crHourGlass:
        case crSQLWait: return QCursor(Qt::WaitCursor);
        case crDrag:
        case crMultiDrag: return QCursor(Qt::DragCopyCursor);
        case crNoDrop:
        case crNo: return QCursor(Qt::ForbiddenCursor);
        case crAppStart: return QCursor(Qt::BusyCursor);
        case crHelp: return QCursor(Qt::WhatsThisCursor);
        case crHandPoint: return QCursor(Qt::PointingHandCursor);
        case crSizeAll: return QCursor(Qt::SizeAllCursor);
        default: break;
    }
    auto it = Kernel().Cursors.find(c);
    return it != Kernel().Cursors.end() ? it->second : QCursor(Qt::ArrowCursor);
}

TCursor ScreenCursor() {
    return Kernel().ScreenCursor;
}

void SetScreenCursor(TCursor c) {
    KernelState& k = Kernel();
    if (c == k.ScreenCursor) return;
    k.ScreenCursor = c;
    // Shows the change at once instead of at the next mouse move. With no hovered control the new
    // value is picked up when a move next calls ApplyCursor.
    if (k.Hover) ApplyCursor(k.Hover);
}

TControl* HoveredControl() {
    return Kernel().Hover;
}

// A screen cursor other than crDefault wins; otherwise the walk goes up from the target until a
// control names a cursor. The shape is then set on the nearest windowed control's widget, since a
// graphic control has none. A label with crDefault on a panel with crHandPoint thus shows the hand
// on the panel's widget.
void ApplyCursor(TControl* target) {
    TCursor c = Kernel().ScreenCursor;
    for (TControl* x = target; x && c == crDefault; x = x->Parent()) c = x->Cursor();
    TControl* w = target;
    while (w && !dynamic_cast<TWinControl*>(w)) w = w->Parent();
    if (auto* win = dynamic_cast<TWinControl*>(w); win && win->Widget())
        win->Widget()->setCursor(CursorFor(c));
}

// ---- focus, activation, capture -------------------------------------------------------------

TWinControl* GetFocus() {
    return Kernel().Focus;
}
TForm* ActiveForm() {
    return Kernel().Active;
}

// Passing nullptr just takes the focus away. The focus may change twice in one call, once through
// the form's activation and once here, and each message may destroy either window, hence the
// repeated checks.
TWinControl* SetFocus(TWinControl* window) {
    KernelState& k = Kernel();
    TWinControl* old = k.Focus;
    if (window && !IsLiveControl(window)) return old;
    if (window) {
        window->HandleNeeded();
        TForm* form = GetParentForm(window);
        if (form && k.Active != form && !form->NoActivate) {
            TWinControl* saved = k.FocusDuringActivation;
            // The window is on record in the kernel state while its form activates. The previous
            // value is put back afterwards because activations can nest.
            k.FocusDuringActivation = window;
            ActivateForm(form);
            k.FocusDuringActivation = saved;
            if (!IsLiveControl(window)) return old;
        }
    }
    // Read again, since activating the form may have moved the focus. If it already went to this
    // window, the call ends here without a second pair of messages and returns the window itself.
    old = k.Focus;
    if (old == window) return old;
    const std::uint64_t newSerial = window ? window->Serial() : 0;
    if (old) {
        const std::uint64_t oldSerial = old->Serial();
        // Sent while Focus still names the old window, so GetFocus called from its handler answers
        // the old one. Both serials are taken beforehand: if the old window dies it is reported as
        // nullptr, and if the new one dies the focus change is abandoned.
        old->Perform(WM_KILLFOCUS, HandleOf(window));
        if (!IsAlive(old, oldSerial)) old = nullptr;
        if (window && !IsAlive(window, newSerial)) return old;
    }
    k.Focus = window;
    if (window) window->Perform(WM_SETFOCUS, HandleOf(old));
    return old;
}

void ActivateForm(TForm* form, std::uint16_t how) {
    KernelState& k = Kernel();
    if (form && !IsLiveControl(form)) return;
    TForm* old = k.Active;
    if (old == form) return;
    if (old && IsLiveControl(old)) {
        // Whoever holds the mouse is told to give up its drag or menu before the old form learns
        // that it is losing activation.
        if (k.Capture) SendMessage(k.Capture, WM_CANCELMODE);
        old->Perform(WM_NCACTIVATE, 0, static_cast<LPARAM>(HandleOf(form)));
        if (IsLiveControl(old)) old->Perform(WM_ACTIVATE, WA_INACTIVE, static_cast<LPARAM>(HandleOf(form)));
        // Only a deactivation with no successor drops the focus here. When another form takes
        // over, the focus moves as part of that form's own activation.
        if (!form && k.Focus && GetParentForm(k.Focus) == old) SetFocus(nullptr);
    }
    // Set before the new form hears of it, so its handlers already see themselves active. The
    // check before WM_ACTIVATE covers a WM_NCACTIVATE handler that destroyed the form or activated
    // another one.
    k.Active = form;
    if (!form) return;
    const LPARAM other = static_cast<LPARAM>(HandleOf(IsLiveControl(old) ? old : nullptr));
    form->Perform(WM_NCACTIVATE, 1, other);
    if (IsLiveControl(form) && k.Active == form) form->Perform(WM_ACTIVATE, how, other);
}

TPoint GetCursorPos() {
    return Kernel().CursorPos;
}
void SetCursorPos(TPoint p) {
    Kernel().CursorPos = p;
}

TControl* GetCapture() {
    return Kernel().Capture;
}

void SetCapture(TControl* control) {
    KernelState& k = Kernel();
    if (!IsLiveControl(control) || k.Capture == control) return;
    TControl* old = k.Capture;
    // Changed before the old holder is told, so GetCapture in its WM_CAPTURECHANGED handler
    // answers the new holder. The message's LPARAM carries the new holder's address;
    // ReleaseCapture sends 0 there.
    k.Capture = control;
    if (old)
        SendMessage(old, WM_CAPTURECHANGED, 0,
                    static_cast<LPARAM>(reinterpret_cast<std::uintptr_t>(control)));
    TrackSizeCaptureChanged(old);
}

void ReleaseCapture() {
    KernelState& k = Kernel();
    TControl* old = k.Capture;
    if (!old) return;
    // Cleared first, so a WM_CAPTURECHANGED handler that calls ReleaseCapture again finds nothing
    // to release and the calls do not recurse.
    k.Capture = nullptr;
    SendMessage(old, WM_CAPTURECHANGED, 0, 0);
    TrackSizeCaptureChanged(old);
}

// ---- key state --------------------------------------------------------------------------------

std::int16_t GetKeyState(int vk) {
    if (vk < 0 || vk > 255) return 0;
    return Kernel().Keys[static_cast<std::size_t>(vk)];
}

void SetKeyState(int vk, bool down) {
    if (vk < 0 || vk > 255) return;
    std::int16_t& s = Kernel().Keys[static_cast<std::size_t>(vk)];
    // The sign bit means down, bit 0 is the toggle. From 0, a press gives 0x8001, the release 1,
    // the next press 0x8000 and its release 0. A second press without a release keeps the toggle,
    // so auto-repeat does not flip it.
    const bool wasDown = s < 0;
    const std::int16_t toggle = static_cast<std::int16_t>(s & 1);
    if (down)
        s = static_cast<std::int16_t>(static_cast<std::uint16_t>(0x8000) |
                                      static_cast<std::uint16_t>(wasDown ? toggle : (toggle ^ 1)));
    else
        s = toggle;
}

TShiftState ShiftStateFromKeyboard() {
    TShiftState s = 0;
    if (GetKeyState(VK_SHIFT) < 0) s |= ssShift;
    if (GetKeyState(VK_CONTROL) < 0) s |= ssCtrl;
    if (GetKeyState(VK_MENU) < 0) s |= ssAlt;
    return s;
}

TShiftState KeysToShiftState(WPARAM keys) {
    TShiftState s = 0;
    if (keys & MK_SHIFT) s |= ssShift;
    if (keys & MK_CONTROL) s |= ssCtrl;
    if (keys & MK_LBUTTON) s |= ssLeft;
    if (keys & MK_RBUTTON) s |= ssRight;
    if (keys & MK_MBUTTON) s |= ssMiddle;
    // The MK_ flags have no bit for Alt, so it comes from the key table and not from the message.
    if (GetKeyState(VK_MENU) < 0) s |= ssAlt;
    return s;
}

namespace {

// Brings the table in line with the modifiers the event itself carries, which may have changed
// while another program had the keyboard. The toggle bit moves only on a real change from up to
// down.
void SyncModifiers(TShiftState mods) {
    auto set = [](int vk, bool down) {
        if ((GetKeyState(vk) < 0) != down) SetKeyState(vk, down);
    };
    set(VK_SHIFT, mods & ssShift);
    set(VK_CONTROL, mods & ssCtrl);
    set(VK_MENU, mods & ssAlt);
}

WPARAM MouseKeys(TShiftState mods) {
    WPARAM k = 0;
    // Buttons are read from the key table, Shift and Ctrl from the event. DeliverMouseButton
    // updates the table first, so a WM_LBUTTONDOWN carries MK_LBUTTON and the WM_LBUTTONUP after
    // it does not.
    if (GetKeyState(VK_LBUTTON) < 0) k |= MK_LBUTTON;
    if (GetKeyState(VK_RBUTTON) < 0) k |= MK_RBUTTON;
    if (GetKeyState(VK_MBUTTON) < 0) k |= MK_MBUTTON;
    if (mods & ssShift) k |= MK_SHIFT;
    if (mods & ssCtrl) k |= MK_CONTROL;
    return k;
}

TControl* MouseTarget(TWinControl* host, TPoint screen) {
    KernelState& k = Kernel();
    // The capture holder gets the mouse wherever it is. Otherwise the search starts at the host's
    // topmost parent and goes down one windowed control at a time. A disabled child is passed over
    // in favour of the window that contains it.
    if (k.Capture) return k.Capture;
    TControl* top = host;
    while (top && top->Parent()) top = top->Parent();
    auto* cur = dynamic_cast<TWinControl*>(top);
    if (!cur || !cur->Visible()) return nullptr;
    for (;;) {
        const TPoint p = cur->ScreenToClient(screen);
        // A point on a window's border or scroll bars, outside its client area, is the window's
        // own, even where a child scrolled partly out of the client area lies behind it.
        if (p.X < 0 || p.Y < 0 || p.X >= cur->ClientWidth() || p.Y >= cur->ClientHeight()) return cur;
        TControl* child = cur->ControlAtPos(p, true);
        if (!child || !child->Enabled()) return cur;
        auto* w = dynamic_cast<TWinControl*>(child);
        if (!w) return child;
        cur = w;
    }
}

void UpdateHover(TControl* target) {
    KernelState& k = Kernel();
    if (k.Hover == target) return;
    TControl* old = k.Hover;
    // Recorded before the messages go out, so handlers that ask HoveredControl see the new one.
    // The CM_MOUSELEAVE handler may destroy the target, so it is checked before CM_MOUSEENTER.
    k.Hover = target;
    if (old) SendMessage(old, CM_MOUSELEAVE, 0, static_cast<LPARAM>(reinterpret_cast<std::uintptr_t>(old)));
    if (target && IsLiveControl(target))
        SendMessage(target, CM_MOUSEENTER, 0, static_cast<LPARAM>(reinterpret_cast<std::uintptr_t>(target)));
}

}  // namespace

namespace {
char16_t gKeyStrokeChar = 0;
}  // namespace

char16_t KeyStrokeChar() {
    return gKeyStrokeChar;
}

namespace {

// One key-down through the pipeline: CN_KEYDOWN first (the parents and the form's dialog keys may
// take it), then WM_KEYDOWN; only a key that nobody cleared and that types something is followed
// by CN_CHAR and WM_CHAR.
void KeyDownPipeline(TWinControl* target, std::uint32_t msg, WPARAM vk, std::uint32_t data, char16_t ch,
                     bool sys) {
    const std::uint64_t serial = target->Serial();
    TMessage m{msg, vk, static_cast<LPARAM>(data), 0};
    {
        // Restored on every exit: a delivery nested inside a handler keeps its own character.
        struct TCharScope {
            char16_t Saved = gKeyStrokeChar;
            ~TCharScope() { gKeyStrokeChar = Saved; }
        } scope;
        gKeyStrokeChar = ch;
        // A non-zero answer means that the key was taken: neither WM_KEYDOWN nor a character
        // follows.
        if (target->Perform(CN_BASE + msg, vk, static_cast<LPARAM>(data)) != 0) return;
        if (!IsAlive(target, serial)) return;
        RunHooks(target, m);
        // WndProc is called with the local message so that a handler can set WParam to 0 in it and
        // the test below sees the key as consumed. The hooks are run by hand just before for the
        // same message.
        target->WndProc(m);
    }
    if (m.WParam == 0 || ch == 0 || !IsAlive(target, serial)) return;
    const std::uint32_t charMsg = sys ? WM_SYSCHAR : WM_CHAR;
    if (target->Perform(CN_BASE + charMsg, ch, static_cast<LPARAM>(data)) != 0) return;
    if (IsAlive(target, serial)) target->Perform(charMsg, ch, static_cast<LPARAM>(data));
}

// A key message that carries no typing of its own (key-up, a character): its CN_ twin first.
void NotifiedKeyMessage(TWinControl* target, std::uint32_t msg, WPARAM wParam, LPARAM lParam) {
    const std::uint64_t serial = target->Serial();
    if (target->Perform(CN_BASE + msg, wParam, lParam) != 0) return;
    if (IsAlive(target, serial)) target->Perform(msg, wParam, lParam);
}

}  // namespace

// A key goes to the focused control through the key pipeline; a release through CN_KEYUP and
// WM_KEYUP.
void DeliverKey(const TKeyStroke& key, bool down, bool autoRepeat) {
    KernelState& k = Kernel();
    SyncModifiers(key.Shift);
    if (key.VirtualKey == 0) return;
    const bool alt = key.Shift & ssAlt, ctrl = key.Shift & ssCtrl;
    // Ctrl and Alt together count as ordinary typing because many keyboard layouts report AltGr
    // that way. Alt+F is therefore a system key, Ctrl+Alt+E is not, and F10 is one by itself.
    const bool sys = (alt && !ctrl) || key.VirtualKey == VK_F10;
    TWinControl* target = k.Focus ? k.Focus : k.Active;
    if (down) {
        // The table changes before any message is sent, so handlers see the key as down. A repeat
        // normally leaves it alone, but marks the key down if the table still has it up.
        if (!autoRepeat || GetKeyState(key.VirtualKey) >= 0) SetKeyState(key.VirtualKey, true);
    } else {
        SetKeyState(key.VirtualKey, false);
    }
    if (down) HintInput();
    if (TrackSizeKey(key.VirtualKey, down)) return;
    if (!target) return;
    std::uint32_t data = key.KeyData;
    if (down) {
        // In the key data bit 30 says that the key was down before and bit 31 that it is being
        // released. A first press sets neither here, a repeat sets bit 30, and a release sets
        // both.
        if (autoRepeat) data |= 1u << 30;
        KeyDownPipeline(target, sys ? WM_SYSKEYDOWN : WM_KEYDOWN, key.VirtualKey, data, key.Char, sys);
    } else {
        data |= (1u << 30) | (1u << 31);
        NotifiedKeyMessage(target, sys ? WM_SYSKEYUP : WM_KEYUP, key.VirtualKey, static_cast<LPARAM>(data));
    }
}

void HandKeyDownTo(TWinControl* target, WPARAM vk, LPARAM data) {
    const auto keyData = static_cast<std::uint32_t>(data);
    // Alt without Ctrl types a system key, as DeliverKey decides.
    const bool sys = (GetKeyState(VK_MENU) < 0 && GetKeyState(VK_CONTROL) >= 0) || vk == VK_F10;
    // The character is passed by value before the nested pipeline sets and restores its own copy.
    // Called outside a key delivery it is 0, so the target gets the key-down but no WM_CHAR.
    KeyDownPipeline(target, sys ? WM_SYSKEYDOWN : WM_KEYDOWN, vk, keyData, gKeyStrokeChar, sys);
}

char16_t PostedKeyChar(std::uint16_t vk, TShiftState shift) {
    const bool ctrl = shift & ssCtrl, withShift = shift & ssShift;
    if (vk >= 'A' && vk <= 'Z') {
        // With the C key, Ctrl gives 67 - 65 + 1 = 3, Shift gives 67 itself, and neither gives 67
        // - 65 + 97 = 99, a small c. Ctrl is tested first, so it wins over Shift.
        if (ctrl) return static_cast<char16_t>(vk - 'A' + 1);
        return static_cast<char16_t>(withShift ? vk : vk - 'A' + 'a');
    }
    if (ctrl) return 0;
    if (vk >= '0' && vk <= '9') return withShift ? 0 : static_cast<char16_t>(vk);
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return static_cast<char16_t>(u'0' + (vk - VK_NUMPAD0));
    switch (vk) {
        case VK_BACK: return 8;
        case VK_TAB: return 9;
        case VK_RETURN: return 13;
        case VK_ESCAPE: return 27;
        case VK_SPACE: return u' ';
        case VK_MULTIPLY: return u'*';
        case VK_ADD: return u'+';
        case VK_SUBTRACT: return u'-';
        case VK_DECIMAL: return u'.';
        case VK_DIVIDE: return u'/';
        default: return 0;
    }
}

bool DeliverPostedKey(TControl* target, const TMessage& m) {
    auto* w = dynamic_cast<TWinControl*>(target);
    if (!w) return false;
    switch (m.Msg) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN: {
            const auto vk = static_cast<std::uint16_t>(m.WParam);
            // The modifiers are those in the key table when the message is taken from the queue,
            // not when it was posted. A posted key does not change the table itself.
            KeyDownPipeline(w, m.Msg, m.WParam, static_cast<std::uint32_t>(m.LParam),
                            PostedKeyChar(vk, ShiftStateFromKeyboard()), m.Msg == WM_SYSKEYDOWN);
            return true;
        }
        case WM_CHAR:
        case WM_SYSCHAR:
        case WM_KEYUP:
        case WM_SYSKEYUP: NotifiedKeyMessage(w, m.Msg, m.WParam, m.LParam); return true;
        default: return false;
    }
}

void DeliverMouseButton(TWinControl* host, TPoint screen, TMouseButton button, bool down, bool doubleClick,
                        TShiftState modifiers) {
    SyncModifiers(modifiers);
    Kernel().CursorPos = screen;
    const int vk = button == mbLeft ? VK_LBUTTON : button == mbRight ? VK_RBUTTON : VK_MBUTTON;
    SetKeyState(vk, down);
    if (down) HintInput();
    if (TrackSizeButton(button, down, screen)) return;
    // Activation comes before the target is looked up, because its handlers may move, hide or
    // destroy controls. While the mouse is captured a press does not switch forms.
    if (down && !Kernel().Capture) {
        TForm* form = GetParentForm(host);
        if (form && form != Kernel().Active && form->Showing() && !form->NoActivate)
            ActivateForm(form, WA_CLICKACTIVE);
    }
    TControl* target = MouseTarget(host, screen);
    if (!target) return;
    // With a capture the hit test is skipped, so the holder also gets presses and releases over
    // borders or outside its window, where the client coordinates may be negative.
    if (!Kernel().Capture) {
        // The form's own area answers WM_NCHITTEST: nowhere drops the press, an edge sizes.
        const int hit = FormHitTest(target, screen);
        if (!IsLiveControl(target)) return;
        if (hit != HTCLIENT) {  // not the client area: no client message
            if (IsSizingHitCode(hit) && down && button == mbLeft)
                SendMessage(GetParentForm(target), WM_NCLBUTTONDOWN, static_cast<WPARAM>(hit),
                            MakeLParam(screen.X, screen.Y));
            return;
        }
    }
    // A press can arrive without a move before it, for instance when a window has just appeared
    // under the pointer; the target still gets CM_MOUSEENTER before its button message.
    if (down) UpdateHover(target);
    if (!IsLiveControl(target)) return;
    const TPoint p = target->ScreenToClient(screen);
    const std::uint32_t base = button == mbLeft    ? WM_LBUTTONDOWN
                               : button == mbRight ? WM_RBUTTONDOWN
                                                   : WM_MBUTTONDOWN;
    // Controls without double clicks in their style see a second press as a plain press.
    const bool dbl = doubleClick && (target->ControlStyle() & csDoubleClicks);
    // Relies on each button's messages being numbered down, up, double click: for the left button
    // base 0x201 gives 0x202 on release and 0x203 on a double click.
    const std::uint32_t msg = down ? (dbl ? base + 2 : base) : base + 1;
    target->Perform(msg, MouseKeys(modifiers), MakeLParam(p.X, p.Y));
}

void DeliverMouseMove(TWinControl* host, TPoint screen, TShiftState modifiers) {
    SyncModifiers(modifiers);
    Kernel().CursorPos = screen;
    if (TrackSizeMove(screen)) return;
    TControl* target = MouseTarget(host, screen);
    if (!target) return;
    // Hover and hints stand still during a capture, so a drag across other controls does not wake
    // them. The capture is read again below because the enter and leave handlers may have taken
    // it.
    if (!Kernel().Capture) {
        UpdateHover(target);
        HintMouseMove(Kernel().Hover);
    }
    if (!IsLiveControl(target)) return;
    if (!Kernel().Capture) {
        const int hit = FormHitTest(target, screen);
        if (!IsLiveControl(target)) return;
        if (hit != HTCLIENT) {  // the non-client area: a sizing cursor, no client message
            if (TForm* form = GetParentForm(target); form && form->Widget())
                form->Widget()->setCursor(CursorFor(CursorForHitCode(hit)));
            return;
        }
    }
    // WM_SETCURSOR to the windowed control under the pointer before the kernel chooses: a control
    // that shows a cursor of its own answers non-zero.
    TControl* owner = target;
    while (owner && !dynamic_cast<TWinControl*>(owner)) owner = owner->Parent();
    auto* windowed = static_cast<TWinControl*>(owner);
    // A WM_SETCURSOR answer other than 0 leaves the cursor as the control set it. The target is
    // checked again after the message since the handler may have destroyed it.
    if (!windowed ||
        windowed->Perform(WM_SETCURSOR, HandleOf(windowed), MakeLParam(HTCLIENT, WM_MOUSEMOVE)) == 0) {
        if (!IsLiveControl(target)) return;
        ApplyCursor(target);
    }
    if (!IsLiveControl(target)) return;
    const TPoint p = target->ScreenToClient(screen);
    target->Perform(WM_MOUSEMOVE, MouseKeys(modifiers), MakeLParam(p.X, p.Y));
}

void DeliverWheel(TPoint screen, int delta, TShiftState modifiers) {
    SyncModifiers(modifiers);
    Kernel().CursorPos = screen;
    // The wheel may scroll another item under the resting pointer: the hint shown told of the one
    // before. The next move shows the new item's own.
    CancelHint();
    KernelState& k = Kernel();
    // The wheel goes to the focused control, or to the active form without one, and not to the
    // control under the pointer.
    TWinControl* target = k.Focus ? k.Focus : k.Active;
    if (!target) return;
    const WPARAM w =
        (static_cast<WPARAM>(static_cast<std::uint16_t>(static_cast<std::int16_t>(delta))) << 16) |
        static_cast<std::uint16_t>(MouseKeys(modifiers));
    target->Perform(WM_MOUSEWHEEL, w, MakeLParam(screen.X, screen.Y));
}

void DeliverMouseLeaveWindow(TWinControl* host) {
    KernelState& k = Kernel();
    // Qt may report leaving one window after the pointer has entered another. The hover is cleared
    // only if it still belongs to the form being left.
    if (k.Hover && host && GetParentForm(k.Hover) == GetParentForm(host) && !k.Capture) {
        UpdateHover(nullptr);
        HintMouseMove(nullptr);
    }
}

// ---- the host widget ------------------------------------------------------------------------

THostWidget::THostWidget(TWinControl* control, QWidget* parent) : QWidget(parent), Control(control) {
    // Each paint copies the control's finished surface onto the widget, so Qt need not fill the
    // background first, which would flicker.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    // Without tracking Qt reports moves only while a button is held, and hover, hints and cursors
    // need them all the time.
    setMouseTracking(true);
    // Only a top-level host takes Qt's keyboard focus. Keys arrive there and DeliverKey sends them
    // on to the control that has the kernel's own focus.
    setFocusPolicy(parent ? Qt::NoFocus : Qt::StrongFocus);
}

bool THostWidget::event(QEvent* e) {
    KernelState& k = Kernel();
    // Counts how many Qt events are nested at the moment. Leave lowers the count on every way out
    // and refers to the kernel's record, not to this widget.
    ++k.QtEventDepth;
    struct Leave {
        int& d;
        ~Leave() { --d; }
    } leave{k.QtEventDepth};
    if (Control && Control->HandleQtEvent(e)) return true;
    return QWidget::event(e);
}

namespace {
// The window system hands out a thread's posted messages before its input: what an input posted
// (an editor's start character, a key handed on) is handled before the next key, press or wheel
// notch, however fast the window system queued them. Only an event from a message loop flushes
// (the application's, or one a handler runs with ProcessMessages); one sent from inside a handler
// runs where it was sent. Answers whether the control that got the input is still there.
bool PostedBeforeInput(TWinControl* c, std::uint64_t serial) {
    KernelState& k = Kernel();
    // With LoopDepth 0, an event from the main loop has depth 1 and flushes. One sent from inside
    // its handler has depth 2 and does not. If that handler calls ProcessMessages, LoopDepth
    // becomes 1 and events of depth 2 flush again.
    if (k.QtEventDepth == k.LoopDepth + 1 && !k.Queue.empty()) ProcessPostedMessages();
    return IsAlive(c, serial);
}

TShiftState ShiftFromQt(Qt::KeyboardModifiers m) {
    TShiftState s = 0;
    if (m & Qt::ShiftModifier) s |= ssShift;
    if (m & Qt::ControlModifier) s |= ssCtrl;
    if (m & Qt::AltModifier) s |= ssAlt;
    return s;
}
}  // namespace

bool TWinControl::HandleQtEvent(QEvent* e) {
    bool handled = false;
    const std::uint64_t serial = Serial();
    Guard([&] {
        switch (e->type()) {
            case QEvent::Paint: {
                FInQtPaint = true;
                try {
                    PaintInvalid();
                } catch (...) {
                    // The flag must not stay set after a failed paint, but it may be touched only
                    // if the control still exists. The exception then goes on to Guard.
                    if (IsAlive(this, serial)) FInQtPaint = false;
                    throw;
                }
                if (!IsAlive(this, serial)) break;
                FInQtPaint = false;
                if (!FWidget) break;
                QPainter p(FWidget);
                p.drawImage(0, 0, FSurface);
                handled = true;
                break;
            }
            case QEvent::KeyPress:
            case QEvent::KeyRelease: {
                // Set before anything runs, so the key counts as handled even when a handler
                // throws or a flushed message destroys this control; Qt's default handling is then
                // skipped.
                handled = true;
                if (!PostedBeforeInput(this, serial)) break;
                auto* ke = static_cast<QKeyEvent*>(e);
                const Qt::KeyboardModifiers mods = ke->modifiers();
                const TKeyStroke k =
                    TranslateQtKey(ke->key(), mods & Qt::ShiftModifier, mods & Qt::ControlModifier,
                                   mods & Qt::AltModifier, mods & Qt::KeypadModifier, ke->text());
                DeliverKey(k, e->type() == QEvent::KeyPress, ke->isAutoRepeat());
                handled = true;
                break;
            }
            case QEvent::ShortcutOverride:
                // Accepting this tells Qt to send the key as a normal key press instead of trying
                // it as a shortcut, so every key reaches the pipeline.
                e->accept();
                handled = true;
                break;
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick: {
                handled = true;
                if (!PostedBeforeInput(this, serial)) break;
                auto* me = static_cast<QMouseEvent*>(e);
                const TMouseButton b = me->button() == Qt::RightButton    ? mbRight
                                       : me->button() == Qt::MiddleButton ? mbMiddle
                                                                          : mbLeft;
                const QPoint local = me->position().toPoint();
                // Qt measures from the widget's corner, ClientToScreen from the client area's.
                // With insets of 2 on the left and top, a press at (10, 10) in the widget is (8,
                // 8) in the client area.
                const TPoint screen =
                    ClientToScreen({local.x() - NonClientInsets().Left, local.y() - NonClientInsets().Top});
                DeliverMouseButton(this, screen, b, e->type() != QEvent::MouseButtonRelease,
                                   e->type() == QEvent::MouseButtonDblClick, ShiftFromQt(me->modifiers()));
                handled = true;
                break;
            }
            case QEvent::MouseMove: {
                auto* me = static_cast<QMouseEvent*>(e);
                const QPoint local = me->position().toPoint();
                DeliverMouseMove(
                    this,
                    ClientToScreen({local.x() - NonClientInsets().Left, local.y() - NonClientInsets().Top}),
                    ShiftFromQt(me->modifiers()));
                handled = true;
                break;
            }
            case QEvent::Wheel: {
                handled = true;
                if (!PostedBeforeInput(this, serial)) break;
                auto* we = static_cast<QWheelEvent*>(e);
                const QPoint local = we->position().toPoint();
                DeliverWheel(
                    ClientToScreen({local.x() - NonClientInsets().Left, local.y() - NonClientInsets().Top}),
                    we->angleDelta().y(), ShiftFromQt(we->modifiers()));
                handled = true;
                break;
            }
            case QEvent::Leave: DeliverMouseLeaveWindow(this); break;
            case QEvent::FocusIn:
            case QEvent::FocusOut:
                handled = true;  // the kernel keeps its own focus
                break;
            case QEvent::WindowActivate:
                // On a real display the window manager decides activation (between an owner and its
                // pop-ups the kernel does); the offscreen platform is driven by the kernel alone.
                if (!FParent)
                    if (auto* form = dynamic_cast<TForm*>(this)) QtWindowActivated(form);
                break;
            case QEvent::WindowDeactivate:
                // Moving between two of the program's own windows also deactivates one of them;
                // only when no window of the program has the focus has the user gone elsewhere.
                if (!FParent && QGuiApplication::platformName() != QLatin1String("offscreen") &&
                    !QGuiApplication::focusWindow())
                    WindowSystemDeactivated();
                break;
            case QEvent::Resize:
                // Acts only on a size that differs from the recorded one, so a resize that reports
                // a size already known does not call SetBounds again.
                if (!FParent && FWidget && (FWidget->width() != FWidth || FWidget->height() != FHeight) &&
                    FWidth > 0)
                    SetBounds(FLeft, FTop, FWidget->width(), FWidget->height());
                break;
            case QEvent::Move:
                // The window manager moved a form: its position is the form's screen position.
                // (geometry() is the client area, without the frame the window manager adds)
                if (!FParent && FWidget &&
                    (FWidget->geometry().x() != FLeft || FWidget->geometry().y() != FTop)) {
                    // The window is already there, so the position is only recorded and announced
                    // with WM_MOVE. Equal coordinates are skipped, which keeps a repeated report
                    // from sending a second message.
                    FLeft = FWidget->geometry().x();
                    FTop = FWidget->geometry().y();
                    Perform(WM_MOVE, 0, MakeLParam(FLeft, FTop));
                }
                break;
            case QEvent::Close:
                // Refusing the event keeps Qt from hiding the widget by itself; what happens to
                // the window is left to the form's handling of WM_CLOSE.
                e->ignore();
                Perform(WM_CLOSE);
                handled = true;
                break;
            default: break;
        }
    });
    return handled;
}

}  // namespace ui
