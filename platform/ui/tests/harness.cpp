#include "harness.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QFont>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QThread>
#include <QWheelEvent>

using ui::TRect;

namespace uitest {

ui::TFakeClock& FakeClock() {
    static ui::TFakeClock clock;
    return clock;
}

TLogControl::TLogControl(ui::TComponent* owner, std::vector<std::string>* sharedLog)
    : TCustomControl(owner), Log(sharedLog) {
    SetTabStop(true);
}

std::vector<ui::TMessage> TLogControl::Of(std::uint32_t msg) const {
    std::vector<ui::TMessage> out;
    for (const ui::TMessage& m : Messages)
        if (m.Msg == msg) out.push_back(m);
    return out;
}

void TLogControl::WndProc(ui::TMessage& m) {
    if (Watched.count(m.Msg)) {
        Messages.push_back(m);
        if (Log) Log->push_back(Name().toStdString() + ":" + uitest::Name(m.Msg));
    }
    if (Before) Before(m);
    if (m.Msg == ui::WM_GETDLGCODE) {
        m.Result = DlgCode;
        return;
    }
    TCustomControl::WndProc(m);
}

void TLogControl::Paint() {
    if (OnPaint) OnPaint(Canvas());
}

ui::TForm* NewForm(int left, int top, int width, int height) {
    auto* form = new ui::TForm(nullptr);
    form->SetBounds(left, top, width, height);
    form->Show();
    ui::ActivateForm(form);
    return form;
}

namespace {

QWidget* KeyWidget() {
    ui::TForm* form = ui::ActiveForm();
    return form ? form->Widget() : nullptr;
}

void SendKey(QEvent::Type type, int qtKey, Qt::KeyboardModifiers mods, const QString& text) {
    QWidget* w = KeyWidget();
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
    const TRect nc = win ? win->NonClientInsets() : TRect{};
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

std::string Name(std::uint32_t msg) {
    using namespace ui;
    switch (msg) {
        case WM_KEYDOWN: return "WM_KEYDOWN";
        case WM_KEYUP: return "WM_KEYUP";
        case WM_CHAR: return "WM_CHAR";
        case WM_SYSKEYDOWN: return "WM_SYSKEYDOWN";
        case WM_SYSKEYUP: return "WM_SYSKEYUP";
        case WM_SYSCHAR: return "WM_SYSCHAR";
        case WM_SETFOCUS: return "WM_SETFOCUS";
        case WM_KILLFOCUS: return "WM_KILLFOCUS";
        case WM_ACTIVATE: return "WM_ACTIVATE";
        case WM_PAINT: return "WM_PAINT";
        case WM_ERASEBKGND: return "WM_ERASEBKGND";
        case WM_NCPAINT: return "WM_NCPAINT";
        case WM_TIMER: return "WM_TIMER";
        case WM_LBUTTONDOWN: return "WM_LBUTTONDOWN";
        case WM_LBUTTONUP: return "WM_LBUTTONUP";
        case WM_LBUTTONDBLCLK: return "WM_LBUTTONDBLCLK";
        case WM_MOUSEMOVE: return "WM_MOUSEMOVE";
        case WM_MOUSEWHEEL: return "WM_MOUSEWHEEL";
        case WM_CANCELMODE: return "WM_CANCELMODE";
        case WM_CAPTURECHANGED: return "WM_CAPTURECHANGED";
        case WM_COMMAND: return "WM_COMMAND";
        case CN_COMMAND: return "CN_COMMAND";
        case CM_ENTER: return "CM_ENTER";
        case CM_EXIT: return "CM_EXIT";
        case CM_MOUSEENTER: return "CM_MOUSEENTER";
        case CM_MOUSELEAVE: return "CM_MOUSELEAVE";
        default: return "0x" + QString::number(msg, 16).toStdString();
    }
}

}  // namespace uitest

namespace uitest {

bool WaitForFocusWindow(QWindow* window) {
    QElapsedTimer timer;
    timer.start();
    while (QGuiApplication::focusWindow() != window && timer.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return QGuiApplication::focusWindow() == window;
}

void SettleWindowSystem() {
    for (int i = 0; i < 10; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
}

}  // namespace uitest

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 8));
    ui::SetClock(&uitest::FakeClock());
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return result;
}
