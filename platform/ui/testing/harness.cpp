#include "harness.h"

#include <gtest/gtest.h>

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

namespace uitest {

ui::TFakeClock& FakeClock() {
    static ui::TFakeClock clock;
    return clock;
}

ui::TForm* NewForm(int left, int top, int width, int height) {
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
    ASSERT_NE(w, nullptr) << "no active form to type into";
    QKeyEvent ev(type, qtKey, mods, text);
    QCoreApplication::sendEvent(w, &ev);
}

// The window that receives mouse events at a control's point, and the point in its coordinates.
std::pair<QWidget*, QPointF> MouseTarget(ui::TControl* c, int x, int y) {
    ui::TControl* w = c;
    int lx = x, ly = y;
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
    SendMouse(QEvent::MouseButtonRelease, c, x, y, b, Qt::NoButton, mods);
}
void MouseMove(ui::TControl* c, int x, int y, Qt::MouseButtons held) {
    SendMouse(QEvent::MouseMove, c, x, y, Qt::NoButton, held, Qt::NoModifier);
}
void DoubleClick(ui::TControl* c, int x, int y) {
    MouseDown(c, x, y);
    MouseUp(c, x, y);
    SendMouse(QEvent::MouseButtonDblClick, c, x, y, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    MouseUp(c, x, y);
}

void Wheel(ui::TControl* over, int x, int y, int delta, Qt::KeyboardModifiers mods) {
    auto [w, p] = MouseTarget(over, x, y);
    ASSERT_NE(w, nullptr);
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

// Counts the window system's events as the program receives them.
class TEventCounter : public QAbstractNativeEventFilter {
public:
    static TEventCounter& Get() {
        static TEventCounter* counter = [] {
            auto* c = new TEventCounter;
            QCoreApplication::instance()->installNativeEventFilter(c);
            return c;
        }();
        return *counter;
    }
    bool nativeEventFilter(const QByteArray&, void*, qintptr*) override {
        ++Count;
        return false;
    }
    long long Count = 0;
};

}  // namespace

void SettleWindowSystem() {
    TEventCounter& events = TEventCounter::Get();
    for (int round = 0; round < 200; ++round) {
        const long long before = events.Count;
        QGuiApplication::sync();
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
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 8));
    if (clock == TTestClock::Fake) ui::SetClock(&FakeClock());
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return result;
}

}  // namespace uitest
