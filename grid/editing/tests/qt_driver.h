#pragma once
// Qt events into the active form for the tests that drive a grid through kindseq::TInputDriver
// offscreen (the X server's driver is xvfb/x_driver.h): the characters of a typed text come one
// after the other with nothing handled between them, as from a scanner.
#include <QString>

#include "kinds_sequence.h"
#include "platform/ui/keys.h"
#include "platform/ui/testing/harness.h"

namespace kindseq {

class TQtDriver : public TInputDriver {
public:
    void Key(int qtKey, bool shift, const QString& text) override {
        uitest::PressKey(qtKey, shift ? Qt::ShiftModifier : Qt::NoModifier, text);
    }
    void Type(const QString& text) override {
        for (QChar ch : text) uitest::PressKey(ch.toUpper().unicode(), Qt::NoModifier, QString(ch));
    }
    void Paste() override { CtrlKey('v'); }
    void CtrlKey(char letter) override {
        uitest::PressKey(Qt::Key_A + (letter - 'a'), Qt::ControlModifier, QString(QChar(letter - 'a' + 1)));
        ui::SetKeyState(ui::VK_CONTROL, false);
    }
    void Click(ui::TControl* over, int x, int y) override {
        uitest::MouseDown(over, x, y);
        uitest::MouseUp(over, x, y);
    }
    void DoubleClick(ui::TControl* over, int x, int y) override { uitest::DoubleClick(over, x, y); }
    void Wheel(ui::TControl* over, int x, int y, int delta) override { uitest::Wheel(over, x, y, delta); }
    void Settle() override { uitest::Flush(); }
};

}  // namespace kindseq
