/*
 * Records the messages that reach a test control, turns message numbers into readable text and
 * starts the test program. A watched message is stored and, when a shared log was given, logged
 * under the control's name before the Before hook and the handling run, so controls that write to
 * one log show the order across them. WM_GETDLGCODE is answered from DlgCode alone; other messages
 * go on to the inherited handling.
 */
#include "harness.h"

namespace uitest {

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
        // A copy, taken before Before and the handling run: it holds the parameters as they
        // arrived and not the answer.
        Messages.push_back(m);
        if (Log) Log->push_back(Name().toStdString() + ":" + uitest::Name(m.Msg));
    }
    if (Before) Before(m);
    if (m.Msg == ui::WM_GETDLGCODE) {
        m.Result = DlgCode;
        // Stops here, so that the inherited handling cannot replace the answer a test set in
        // DlgCode.
        return;
    }
    TCustomControl::WndProc(m);
}

void TLogControl::Paint() {
    if (OnPaint) OnPaint(Canvas());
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
        // An unlisted number comes out in hex: 1024 reads "0x400".
        default: return "0x" + QString::number(msg, 16).toStdString();
    }
}

}  // namespace uitest

int main(int argc, char** argv) {
    return uitest::RunTests(argc, argv);
}
