/*
 * Drives controls in tests through real Qt events and waits for their effects. The key, mouse and
 * wheel helpers build an event and hand it straight to a widget with sendEvent, so it has been
 * delivered when they return; messages posted meanwhile wait for Flush or SettleWindowSystem. The
 * latter covers what arrives from outside: it compares TEventCounter's count around a mark sent
 * through the X server, or around a sync elsewhere. RunTests creates the application that the
 * event helpers depend on.
 */
#include "harness.h"

#include <gtest/gtest.h>

#include <QtGui/qguiapplication_platform.h>
#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QElapsedTimer>
#include <QFont>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QThread>
#include <QWheelEvent>
#include <QWidget>
#include <cstdint>
#include <cstdlib>

#if defined(ZELTO_HAVE_XCB)
#include <xcb/xcb.h>
#endif

namespace uitest {

ui::TFakeClock& FakeClock() {
    static ui::TFakeClock clock;
    return clock;
}

ui::TForm* NewForm(int left, int top, int width, int height) {
    // The form has no owner to free it, so that is left to the test. Activating it below makes it
    // the target of SendKey.
    auto* form = new ui::TForm(nullptr);
    form->SetBounds(left, top, width, height);
    form->Show();
    ui::ActivateForm(form);
    return form;
}

namespace {

void SendKey(QEvent::Type type, int qtKey, Qt::KeyboardModifiers mods, const QString& text) {
    ui::TForm* form = ui::ActiveForm();
    QWidget* w = form ? form->Widget() : nullptr;
    // A failed ASSERT returns from this function only; the calling test goes on.
    ASSERT_NE(w, nullptr) << "no active form to type into";
    QKeyEvent ev(type, qtKey, mods, text);
    QCoreApplication::sendEvent(w, &ev);
}

// The window that receives mouse events at a control's point, and the point in its coordinates.
std::pair<QWidget*, QPointF> MouseTarget(ui::TControl* c, int x, int y) {
    ui::TControl* w = c;
    int lx = x, ly = y;
    // A control without a window gets its mouse events through the nearest windowed parent, so
    // each step adds its offset. Example: (3, 4) in a control at (10, 20) becomes (13, 24), and
    // with non-client insets of 2 on the left and top (15, 26) in the widget.
    while (w && !dynamic_cast<ui::TWinControl*>(w)) {
        lx += w->Left();
        ly += w->Top();
        w = w->Parent();
    }
    auto* win = static_cast<ui::TWinControl*>(w);
    const ui::TRect nc = win ? win->NonClientInsets() : ui::TRect{};
    return {win ? win->Widget() : nullptr, QPointF(lx + nc.Left, ly + nc.Top)};
}

void SendMouse(QEvent::Type type, ui::TControl* c, int x, int y, Qt::MouseButton b, Qt::MouseButtons held,
               Qt::KeyboardModifiers mods) {
    auto [w, p] = MouseTarget(c, x, y);
    ASSERT_NE(w, nullptr);
    QMouseEvent ev(type, p, w->mapToGlobal(p), b, held, mods);
    QCoreApplication::sendEvent(w, &ev);
}

}  // namespace

void KeyDown(int qtKey, Qt::KeyboardModifiers mods, const QString& text) {
    SendKey(QEvent::KeyPress, qtKey, mods, text);
}
void KeyUp(int qtKey, Qt::KeyboardModifiers mods, const QString& text) {
    SendKey(QEvent::KeyRelease, qtKey, mods, text);
}

void PressKey(int qtKey, Qt::KeyboardModifiers mods, const QString& text) {
    KeyDown(qtKey, mods, text);
    KeyUp(qtKey, mods, text);
}

void MouseDown(ui::TControl* c, int x, int y, Qt::MouseButton b, Qt::KeyboardModifiers mods) {
    SendMouse(QEvent::MouseButtonPress, c, x, y, b, b, mods);
}
void MouseUp(ui::TControl* c, int x, int y, Qt::MouseButton b, Qt::KeyboardModifiers mods) {
    // Qt reports the buttons held after the event: a press includes its own button, a release
    // leaves it out. For a drag, the caller has to pass the held button to MouseMove.
    SendMouse(QEvent::MouseButtonRelease, c, x, y, b, Qt::NoButton, mods);
}
void MouseMove(ui::TControl* c, int x, int y, Qt::MouseButtons held) {
    SendMouse(QEvent::MouseMove, c, x, y, Qt::NoButton, held, Qt::NoModifier);
}
void DoubleClick(ui::TControl* c, int x, int y) {
    MouseDown(c, x, y);
    MouseUp(c, x, y);
    // Qt sends a double click in place of the second press, so a release follows it like any
    // other.
    SendMouse(QEvent::MouseButtonDblClick, c, x, y, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    MouseUp(c, x, y);
}

void Wheel(ui::TControl* over, int x, int y, int delta, Qt::KeyboardModifiers mods) {
    auto [w, p] = MouseTarget(over, x, y);
    ASSERT_NE(w, nullptr);
    // delta is the angle in eighths of a degree, 120 for one notch of a common wheel; no pixel
    // delta is given.
    QWheelEvent ev(p, w->mapToGlobal(p), QPoint(), QPoint(0, delta), Qt::NoButton, mods, Qt::NoScrollPhase,
                   false);
    QCoreApplication::sendEvent(w, &ev);
}

void Flush() {
    ui::ProcessPostedMessages();
}

bool WaitForFocusWindow(QWindow* window) {
    QElapsedTimer timer;
    timer.start();
    while (QGuiApplication::focusWindow() != window && timer.elapsed() < 60000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return QGuiApplication::focusWindow() == window;
}

namespace {

// Counts the window system's events as the program receives them, and on an X server the marks
// SettleWindowSystem sends itself through the server.
class TEventCounter : public QAbstractNativeEventFilter {
public:
    // Made on first use, which needs the application to exist, and kept for the life of the
    // program. Earlier events go uncounted, which does no harm because SettleWindowSystem compares
    // differences.
    static TEventCounter& Get() {
        static TEventCounter* counter = [] {
            auto* c = new TEventCounter;
            QCoreApplication::instance()->installNativeEventFilter(c);
            return c;
        }();
        return *counter;
    }
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
#if defined(ZELTO_HAVE_XCB)
        if (Mark != 0 && type == "xcb_generic_event_t") {
            const auto* e = static_cast<const xcb_generic_event_t*>(message);
            const auto* p = reinterpret_cast<const xcb_property_notify_event_t*>(e);
            // The mask drops the bit that marks events sent by a client. Returning true keeps a
            // mark from Qt and from Count, so that settling does not take its own traffic for
            // activity.
            if ((e->response_type & 0x7F) == XCB_PROPERTY_NOTIFY && p->window == MarkWindow &&
                p->atom == Mark) {
                if (p->state == XCB_PROPERTY_NEW_VALUE) ++MarksSeen;
                return true;
            }
        }
#else
        (void)type;
        (void)message;
#endif
        ++Count;
        return false;
    }
    long long Count = 0;
    std::uint32_t Mark = 0;        // the atom of the marks, 0 until the first is sent
    std::uint32_t MarkWindow = 0;  // the window of our own that the marks are set on
    long long MarksSent = 0, MarksSeen = 0;
};

#if defined(ZELTO_HAVE_XCB) && QT_CONFIG(xcb)
// Sends a mark through the X server: a property changed on a window of our own (never shown, never
// destroyed while the program runs, so no mark is lost with a window), whose notice the server
// queues behind every event it queued for us before. False without an X connection.
bool SendMark(TEventCounter& events) {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c) return false;
    if (events.MarkWindow == 0) {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        if (!screen) return false;
        const xcb_window_t window = xcb_generate_id(c);
        const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
        events.MarkWindow = window;
    }
    const xcb_window_t window = events.MarkWindow;
    if (events.Mark == 0) {
        static const char name[] = "ZELTO_TEST_SETTLE_MARK";
        xcb_intern_atom_reply_t* atom =
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof name - 1, name), nullptr);
        if (!atom) return false;
        events.Mark = atom->atom;
        std::free(atom);
    }
    // Counted after the early returns, so a false result leaves no mark to wait for.
    const std::uint32_t n = static_cast<std::uint32_t>(++events.MarksSent);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, events.Mark, XCB_ATOM_CARDINAL, 32, 1, &n);
    // Requests are buffered; left unsent, the mark could keep the caller waiting up to its bound.
    xcb_flush(c);
    return true;
}
#else
bool SendMark(TEventCounter&) {
    return false;
}
#endif

}  // namespace

void SettleWindowSystem() {
    TEventCounter& events = TEventCounter::Get();
    for (int round = 0; round < 200; ++round) {
        // Taken before the mark, so that a round which finds events is followed by another: Count
        // going from 10 to 13 means one more round, while 13 to 13 with no posted messages left
        // ends it. After 200 rounds the function returns anyway, without reporting it.
        const long long before = events.Count;
        if (SendMark(events)) {
            // Everything the server had for us comes before the mark; Qt reads the connection on a
            // thread of its own, so the mark is waited for, not a reply. The bound is for a
            // failure only.
            QElapsedTimer waited;
            waited.start();
            while (events.MarksSeen < events.MarksSent && waited.elapsed() < 300000) {
                QCoreApplication::processEvents(QEventLoop::AllEvents);
                ui::ProcessPostedMessages();
                if (events.MarksSeen < events.MarksSent) QThread::msleep(1);
            }
        } else {
            QGuiApplication::sync();
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        ui::ProcessPostedMessages();
        if (events.Count == before && ui::PostedMessageCount() == 0) return;
    }
}

void RunEventsFor(int ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    SettleWindowSystem();
}

int RunTests(int argc, char** argv, TTestClock clock) {
    // Set before the application is made, since Qt picks its platform then.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Takes Qt's own options out of argv before GoogleTest reads it.
    QApplication app(argc, argv);
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 8));
    if (clock == TTestClock::Fake) ui::SetClock(&FakeClock());
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // No event loop runs after the tests, so deleteLater calls still pending are carried out here,
    // while the application exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return result;
}

}  // namespace uitest
