#include "app/window/ispin_edit.h"

#include "platform/rtl/conversions.h"
#include "platform/ui/application.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/control_messages.h"
#include "platform/ui/graphics.h"
#include "platform/ui/screen.h"
#include "platform/ui/spin_button.h"

#include <algorithm>
#include <limits>

namespace app {

using namespace ui;

TISpinEdit::TISpinEdit(TComponent* owner) : TCustomEdit(owner) {
    SetControlStyle(ControlStyle() & ~std::uint32_t{csSetCaption});
    FButton = new TSpinButton(this);
    FButton->SetBounds(0, 0, 15, 17);
    FButton->SetVisible(true);
    FButton->SetParent(this);
    FButton->SetFocusControl(this);
    FButton->OnUpClick = [this](TControl*) { StepUp(); };
    FButton->OnDownClick = [this](TControl*) { StepDown(); };
    SetText(QStringLiteral("0"));
    SetWidth(65);  // the resize grows the control to its minimum height and places the button
}

TISpinEdit::~TISpinEdit() {
    // The button is freed with its owner; resizes during the children's destruction must not
    // reach it.
    FButton = nullptr;
}

void TISpinEdit::CreateWnd() {
    TCustomEdit::CreateWnd();
    SetEditRect();
}

// ---- the value ------------------------------------------------------------------------------------

int TISpinEdit::CheckValue(int v) const {
    if (FMinValue == 0 && FMaxValue == 0) return v;
    if (v < FMinValue) return FMinValue;
    if (v > FMaxValue) return FMaxValue;
    return v;
}

int TISpinEdit::Value() const {
    std::int32_t v = 0;
    return rtl::TryStrToInt(Text().toStdString(), v) ? v : FMinValue;
}

bool TISpinEdit::HoldsNumber() const {
    std::int32_t v = 0;
    return rtl::TryStrToInt(Text().toStdString(), v);
}

bool TISpinEdit::TypedValue(int& v) const {
    std::int32_t typed = 0;
    const bool number =
        rtl::TryStrToInt((FBeforeClamp.isEmpty() ? Text() : FBeforeClamp).toStdString(), typed);
    v = typed;
    return number;
}

void TISpinEdit::SetValue(int v) {
    SetText(QString::number(CheckValue(v)));
}

void TISpinEdit::Step(std::int64_t delta, const TNotifyEvent& after) {
    if (ReadOnly()) {
        MessageBeep(0);
        return;
    }
    // In 64 bits and saturated: a step never overflows nor wraps to the other end.
    const std::int64_t v =
        std::clamp<std::int64_t>(std::int64_t{Value()} + delta, std::numeric_limits<std::int32_t>::min(),
                                 std::numeric_limits<std::int32_t>::max());
    SetValue(static_cast<int>(v));
    if (!after) return;
    const TNotifyEvent handler = after;  // the handler may replace the event while it runs
    handler(this);
}

void TISpinEdit::StepUp() {
    Step(FIncrement, OnUpClick);
}

void TISpinEdit::StepDown() {
    Step(-std::int64_t{FIncrement}, OnDownClick);
}

// ---- keys -----------------------------------------------------------------------------------------

bool TISpinEdit::AcceptsChar(char16_t key) const {
    const bool control = key < 32 && key != 13;
    if (!FEditorEnabled) return control && key != 8;
    return control || (key >= u'0' && key <= u'9') || key == u'+' || key == u'-';
}

bool TISpinEdit::AcceptsPaste(const QString& text) const {
    // The control characters the filter lets through are editing keys, not text.
    return std::all_of(text.begin(), text.end(),
                       [this](QChar ch) { return ch.unicode() >= 32 && AcceptsChar(ch.unicode()); });
}

void TISpinEdit::KeyDown(std::uint16_t& key, TShiftState shift) {
    if (key == VK_UP) {
        StepUp();
    } else if (key == VK_DOWN) {
        StepDown();
    } else if (key == VK_DELETE && !FEditorEnabled) {
        // A box the user may not type in is not emptied with Delete either.
        MessageBeep(0);
        key = 0;
        return;
    }
    TCustomEdit::KeyDown(key, shift);
}

void TISpinEdit::KeyPress(char16_t& key) {
    if (key != 0 && !AcceptsChar(key)) {
        key = 0;
        MessageBeep(0);
    }
    if (key != 0) TCustomEdit::KeyPress(key);
}

void TISpinEdit::WndProc(TMessage& m) {
    switch (m.Msg) {
        case WM_PASTE:
            if (!FEditorEnabled || ReadOnly()) return;
            if (Clipboard().HasText() && !AcceptsPaste(Clipboard().AsText())) {
                MessageBeep(0);
                return;
            }
            break;
        case WM_CUT:
            if (!FEditorEnabled || ReadOnly()) return;
            break;
        default: break;
    }
    TCustomEdit::WndProc(m);
}

// ---- focus and enabling ---------------------------------------------------------------------------

void TISpinEdit::CMEnter(TMessage& m) {
    if (AutoSelect() && !(ControlState() & csLButtonDown)) SelectAll();
    TCustomEdit::CMEnter(m);
}

// Typing may leave the value outside its limits; leaving the edit writes it back clamped.
// The number typed is kept for TypedValue until the text changes again.
void TISpinEdit::CMExit(TMessage& m) {
    TCustomEdit::CMExit(m);
    const int v = Value();
    if (CheckValue(v) == v) return;
    const QString typed = Text();
    SetValue(v);
    FBeforeClamp = typed;
}

void TISpinEdit::Change() {
    FBeforeClamp.clear();
    TCustomEdit::Change();
}

// The button draws greyed while the edit is disabled (and a disabled edit passes no input to it).
void TISpinEdit::CMEnabledChanged(TMessage& m) {
    TCustomEdit::CMEnabledChanged(m);
    if (FButton) FButton->Invalidate();
}

// ---- layout ---------------------------------------------------------------------------------------

void TISpinEdit::SetCtl3D(bool v) {
    if (v == FCtl3D) return;
    FCtl3D = v;
    SetBorderWidth(v ? 2 : 1);
    PlaceButton();
    SetEditRect();
}

int TISpinEdit::MinHeight() const {
    TMeasuringCanvas c;
    c.Font.Assign(Font());
    const int h = c.TextMetrics().Height;
    c.Font.Assign(Screen::SystemFont());
    const int s = c.TextMetrics().Height;
    return h + std::min(h, s) / 4 + GetSystemMetrics(SM_CYBORDER) * 4 + 2;
}

// The number keeps a margin from the border and ends two pixels before the button; its line is
// centred in the client area's height, so it lines up with a label centred on the control.
void TISpinEdit::SetEditRect() {
    if (!FButton || !HandleAllocated()) return;
    TMeasuringCanvas c;
    c.Font.Assign(Font());
    const int line = c.TextMetrics().Height;
    const int top = std::max(0, (ClientHeight() - line) / 2);
    TRect r{kTextMargin, top, std::max(kTextMargin, ClientWidth() - FButton->Width() - 2),
            ClientHeight() + 1};
    SendMessage(this, EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&r));
}

void TISpinEdit::PlaceButton() {
    if (!FButton) return;
    const int bw = FButton->Width();
    if (FCtl3D)
        FButton->SetBounds(Width() - bw - 5, 0, bw, Height() - 5);
    else
        FButton->SetBounds(Width() - bw, 1, bw, Height() - 3);
}

void TISpinEdit::WMSize(TMessage& m) {
    TCustomEdit::WMSize(m);
    if (!FButton) return;
    const int minimum = MinHeight();
    if (Height() < minimum) {
        SetHeight(minimum);  // its own resize places the button
    } else {
        PlaceButton();
        SetEditRect();
    }
}

}  // namespace app
