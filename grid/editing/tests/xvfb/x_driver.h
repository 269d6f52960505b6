#pragma once
// Real input on an X server for the probes that drive a grid themselves (kinds_sequence_probe,
// date_endings_probe): keys, typed text with no delay, clicks and wheel notches sent through
// xdotool (the X server's test extension), so they reach the program as a user's input does. And
// what each probe does before its input: its start, and the wait for its window's input focus.
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFont>
#include <QGuiApplication>
#include <QPoint>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <QWindow>
#include <cstdio>
#include <cstdlib>

#include "../kinds_sequence.h"
#include "platform/rtl/format_settings.h"
#include "platform/ui/controls.h"
#include "platform/ui/format_settings.h"
#include "platform/ui/forms.h"
#include "platform/ui/testing/harness.h"

namespace kindseq {

class TXDriver : public TInputDriver {
public:
    void Key(int qtKey, bool shift, const QString&) override {
        QString name;
        switch (qtKey) {
            case Qt::Key_Return: name = QStringLiteral("Return"); break;
            case Qt::Key_Tab:
            case Qt::Key_Backtab: name = QStringLiteral("Tab"); break;
            case Qt::Key_Escape: name = QStringLiteral("Escape"); break;
            case Qt::Key_F2: name = QStringLiteral("F2"); break;
            case Qt::Key_Left: name = QStringLiteral("Left"); break;
            case Qt::Key_Right: name = QStringLiteral("Right"); break;
            case Qt::Key_Up: name = QStringLiteral("Up"); break;
            case Qt::Key_Down: name = QStringLiteral("Down"); break;
            case Qt::Key_Delete: name = QStringLiteral("Delete"); break;
            case Qt::Key_Backspace: name = QStringLiteral("BackSpace"); break;
            case Qt::Key_F4: name = QStringLiteral("F4"); break;
            case Qt::Key_Home: name = QStringLiteral("Home"); break;
            case Qt::Key_End: name = QStringLiteral("End"); break;
            case Qt::Key_Space: name = QStringLiteral("space"); break;
            default:
                // A key sent as another would drive a step the probe never meant.
                std::fprintf(stderr, "x_driver: no X key name for Qt key %#x\n", qtKey);
                std::abort();
        }
        if (shift) name = QStringLiteral("shift+") + name;
        Run({QStringLiteral("key"), name});
    }
    void Type(const QString& text) override {
        // "--": a text that starts with "-" is no option.
        Run({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("0"), QStringLiteral("--"),
             text});
    }
    void Paste() override { CtrlKey('v'); }
    void CtrlKey(char letter) override {
        Run({QStringLiteral("key"), QStringLiteral("ctrl+") + QChar::fromLatin1(letter)});
    }
    void Click(ui::TControl* over, int x, int y) override {
        const QPoint p = Global(over, x, y);
        Run({QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y()),
             QStringLiteral("click"), QStringLiteral("1")});
    }
    void DoubleClick(ui::TControl* over, int x, int y) override {
        const QPoint p = Global(over, x, y);
        Run({QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y()),
             QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
             QStringLiteral("--delay"), QStringLiteral("60"), QStringLiteral("1")});
    }
    void Wheel(ui::TControl* over, int x, int y, int delta) override {
        const QPoint p = Global(over, x, y);
        Run({QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y()),
             QStringLiteral("click"), delta > 0 ? QStringLiteral("4") : QStringLiteral("5")});
    }
    // Waits until the program has handled all the input sent and what it led to, however slowly a
    // busy machine runs it: xdotool ends only once the server has taken its input, so the round
    // trips of uitest::SettleWindowSystem bring all of it.
    void Settle() override { uitest::SettleWindowSystem(); }

private:
    // The input reaches the X server before xdotool returns; the program reads it afterwards, so
    // everything sent in one call is queued before the first of it is handled.
    static void Run(const QStringList& args) { QProcess::execute(QStringLiteral("xdotool"), args); }
    static QPoint Global(ui::TControl* c, int x, int y) {
        ui::TControl* w = c;
        while (w && !dynamic_cast<ui::TWinControl*>(w)) {
            x += w->Left();
            y += w->Top();
            w = w->Parent();
        }
        auto* win = static_cast<ui::TWinControl*>(w);
        const ui::TRect nc = win->NonClientInsets();
        return win->Widget()->mapToGlobal(QPoint(x + nc.Left, y + nc.Top));
    }
};

// A probe's start, once its application is made: the font the offscreen tests lay the grids out in
// too (uitest::RunTests), the locale's formats and the grid's own start.
inline void StartProbe() {
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 8));
    ui::SetAppFormatSettings(rtl::FormatSettings::FromLocale());
    grid::GridUnitStartup();
}

// Waits, a minute at the most, until the shown form's window has the X input focus: without a
// window manager the window asks for it itself, until it has it. Whether it has it.
inline bool WaitForInputFocus(ui::TForm& form) {
    QElapsedTimer wait;
    wait.start();
    QWindow* window = form.Widget()->windowHandle();
    while (QGuiApplication::focusWindow() != window && wait.elapsed() < 60000) {
        if (window) window->requestActivate();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return QGuiApplication::focusWindow() == window;
}

}  // namespace kindseq
