/*
 * Mouse, Space, dialog keys and mnemonics all end in Press, which sends BN_CLICKED to the parent;
 * the notification comes back as CN_COMMAND and WndProc then runs Click. The check box reuses that
 * whole path and replaces the last step, so a click changes its state and the state change fires
 * Click. FDown is the drawn pressed look, derived from two separate holds, mouse and Space, so
 * letting go of one keeps the look while the other lasts. Painting reads these flags and the
 * focus, and the setters only invalidate when something changed. The beep functions at the top
 * stand apart: they record calls for later reading.
 */
#include "platform/ui/buttons.h"

#include "platform/ui/application.h"
#include "platform/ui/label.h"
#include "platform/ui/theme.h"

namespace ui {

namespace {
// A beep makes no sound here; the count and the last type are kept for MessageBeepCount and
// LastMessageBeep.
int BeepCount = 0;
std::uint32_t LastBeep = 0;
}  // namespace

bool MessageBeep(std::uint32_t type) {
    ++BeepCount;
    LastBeep = type;
    return true;
}

int MessageBeepCount() {
    return BeepCount;
}

std::uint32_t LastMessageBeep() {
    return LastBeep;
}

// ---- push button ------------------------------------------------------------------------------------

TButton::TButton(TComponent* owner) : TCustomControl(owner) {
    // MouseUp decides what a click is and calls Press itself, so the style's own click events are
    // switched off. Mouse capture keeps moves and the release coming here while the pointer is
    // outside, which MouseMove and MouseUp depend on.
    SetControlStyle((ControlStyle() & ~(csClickEvents | csDoubleClicks)) | csCaptureMouse);
    SetTabStop(true);
    SetColor(clBtnFace);
    SetBounds(0, 0, 75, 25);
}

void TButton::SetDefault(bool v) {
    if (FDefault == v) return;
    FDefault = v;
    Invalidate();
}

void TButton::SetDown(bool v) {
    if (FDown == v) return;
    FDown = v;
    Invalidate();
}

// With a parent the click takes the message round trip, so a derived class can act on it in
// WndProc; with no parent nobody would reflect the notification, so Click runs directly.
void TButton::Press() {
    if (!IsEnabledChain()) return;
    if (Parent())
        NotifyParent(BN_CLICKED);
    else
        Click();
}

void TButton::WndProc(TMessage& m) {
    switch (m.Msg) {
        case CN_COMMAND:
            if (HiWord(m.WParam) == BN_CLICKED) {
                Click();
                return;
            }
            break;
        case BM_CLICK: Press(); return;
        // The release of Space will go to another control, so a Space hold is dropped here and can
        // no longer click. A mouse hold keeps the button down.
        case WM_KILLFOCUS:
            FSpacePressed = false;
            if (!FMousePressed) SetDown(false);
            Invalidate();  // the focus frame goes with the focus
            break;
        case WM_SETFOCUS:
        case CM_TEXTCHANGED:
        case CM_ENABLEDCHANGED: Invalidate(); break;
        default: break;
    }
    TCustomControl::WndProc(m);
}

void TButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    if (button == mbLeft && IsEnabledChain()) {
        if (CanFocus() && !Focused()) SetFocus();
        FMousePressed = true;
        SetDown(true);
    }
    TCustomControl::MouseDown(button, shift, x, y);
}

void TButton::MouseMove(TShiftState shift, int x, int y) {
    // While the left button is held, the look follows the pointer: dragging out raises the button
    // and dragging back lowers it again.
    if (FMousePressed) SetDown(ClientRect().Contains({x, y}));
    TCustomControl::MouseMove(shift, x, y);
}

void TButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    // Decided before FMousePressed is cleared below. The release must be inside and belong to a
    // press that began on this button.
    const bool click = button == mbLeft && FMousePressed && ClientRect().Contains({x, y});
    if (button == mbLeft) {
        FMousePressed = false;
        // Stays down if Space is still held.
        SetDown(FSpacePressed);
    }
    TCustomControl::MouseUp(button, shift, x, y);
    // Last, so that the click handler finds the button already released and the mouse handling
    // finished.
    if (click) Press();
}

void TButton::KeyDown(std::uint16_t& key, TShiftState shift) {
    // The base goes first so that a handler there can use up the key by setting it to 0, and then
    // Space does not press the button.
    TCustomControl::KeyDown(key, shift);
    if (key == VK_SPACE) {
        FSpacePressed = true;
        SetDown(true);
        key = 0;
    }
}

void TButton::KeyUp(std::uint16_t& key, TShiftState shift) {
    TCustomControl::KeyUp(key, shift);
    // A Space pressed in another control and released here has no FSpacePressed and does not
    // click.
    if (key == VK_SPACE && FSpacePressed) {
        FSpacePressed = false;
        SetDown(FMousePressed);
        key = 0;
        Press();
    }
}

// Enter belongs to the focused push button, else to the default one.
bool TButton::Active() const {
    if (Focused()) return true;
    // A check box is a TButton too, but it leaves Enter alone, so a focused check box does not
    // take Enter away from the default button.
    const TWinControl* focus = GetFocus();
    const bool buttonFocused = dynamic_cast<const TButton*>(focus) && !dynamic_cast<const TCheckBox*>(focus);
    return FDefault && !buttonFocused;
}

void TButton::CMDialogKey(TMessage& m) {
    const WPARAM key = m.WParam;
    if (((key == VK_RETURN && Active()) || (key == VK_ESCAPE && Cancel)) && Showing() && IsEnabledChain()) {
        Press();
        // A result of 1 tells the sender that the key was used.
        m.Result = 1;
        return;
    }
    TCustomControl::CMDialogKey(m);
}

void TButton::CMDialogChar(TMessage& m) {
    if (IsAccel(static_cast<char16_t>(m.WParam), Caption()) && Showing() && IsEnabledChain()) {
        // The focus moves before the click, so the handler already sees this button focused.
        if (CanFocus()) SetFocus();
        Press();
        m.Result = 1;
        return;
    }
    TCustomControl::CMDialogChar(m);
}

void TButton::Paint() {
    TCanvas& c = Canvas();
    TRect r = ClientRect();
    c.Brush.SetColor(Color());
    c.FillRect(r);
    const bool enabled = IsEnabledChain();
    if (HTHEME theme = OpenThemeData(this, "button")) {
        // The order of the tests is the priority: disabled beats pressed, and pressed beats the
        // default look.
        const int state = !enabled                  ? PBS_DISABLED
                          : FDown                   ? PBS_PRESSED
                          : (FDefault || Focused()) ? PBS_DEFAULTED
                                                    : PBS_NORMAL;
        DrawThemeBackground(theme, c, BP_PUSHBUTTON, state, r);
        CloseThemeData(theme);
    } else {
        if (FDefault || Focused()) {  // the default button's black frame
            c.Brush.SetColor(clWindowFrame);
            c.FrameRect(r);
            // The face moves in by the frame's one pixel: a 75 by 25 button draws its face in 1,
            // 1, 74, 24.
            r = Rect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1);
        }
        c.DrawFrameControl(r, DFC_BUTTON, DFCS_BUTTONPUSH | (FDown ? DFCS_PUSHED : 0u));
    }
    c.Font.Assign(Font());
    c.Font.SetColor(enabled ? clBtnText : clGrayText);
    c.Brush.SetStyle(bsClear);
    TRect text = Rect(4, 4, Width() - 4, Height() - 4);
    // The caption moves one pixel right and down with the pressed face.
    if (FDown) text = text.Offset(1, 1);
    c.DrawText(Caption(), text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    c.Brush.SetStyle(bsSolid);
    if (Focused()) c.DrawFocusRect(Rect(4, 4, Width() - 4, Height() - 4));
}

// ---- check box --------------------------------------------------------------------------------------

TCheckBox::TCheckBox(TComponent* owner) : TButton(owner) {
    SetBounds(0, 0, 97, 17);
}

TRect TCheckBox::BoxRect() const {
    // Whole pixels, rounded down: at the default height of 17 the box starts at (17 - 13) / 2 = 2.
    const int top = (Height() - BoxSize) / 2;
    return Bounds(0, top, BoxSize, BoxSize);
}

void TCheckBox::SetState(TCheckBoxState v) {
    // Setting the same state again must not fire OnClick. FState changes before Click so that the
    // handler reads the new value.
    if (v == FState) return;
    FState = v;
    Invalidate();
    TButton::Click();
}

void TCheckBox::Toggle() {
    switch (FState) {
        case cbUnchecked: SetState(cbChecked); break;
        case cbChecked: SetState(AllowGrayed ? cbGrayed : cbUnchecked); break;
        case cbGrayed: SetState(cbUnchecked); break;
    }
}

void TCheckBox::WndProc(TMessage& m) {
    switch (m.Msg) {
        case CN_COMMAND:
            // Caught before TButton sees it, because TButton would fire Click without changing the
            // state; here SetState fires it.
            if (HiWord(m.WParam) == BN_CLICKED) {
                Toggle();
                return;
            }
            break;
        case BM_GETCHECK: m.Result = static_cast<LRESULT>(FState); return;
        case BM_SETCHECK:
            // The cast relies on TCheckBoxState having the order of the BST values 0, 1 and 2.
            // Larger values are ignored.
            if (m.WParam <= BST_INDETERMINATE) SetState(static_cast<TCheckBoxState>(m.WParam));
            return;
        default: break;
    }
    TButton::WndProc(m);
}

void TCheckBox::CMDialogKey(TMessage& m) {
    TCustomControl::CMDialogKey(m);  // Enter and Esc are not a check box's
}

void DrawCheckBox(TWinControl* window, TCanvas& c, const TRect& box, TCheckBoxState state, bool enabled,
                  bool pressed) {
    if (HTHEME theme = OpenThemeData(window, "button")) {
        const int group = state == cbChecked  ? CBS_CHECKEDNORMAL
                          : state == cbGrayed ? CBS_MIXEDNORMAL
                                              : CBS_UNCHECKEDNORMAL;
        // Each group of theme states runs normal, hot, pressed, disabled, so adding 2 or 3 to its
        // normal state picks the pressed or disabled one. Disabled wins over pressed.
        DrawThemeBackground(theme, c, BP_CHECKBOX, group + (!enabled ? 3 : pressed ? 2 : 0), box);
        CloseThemeData(theme);
        return;
    }
    std::uint32_t flags = DFCS_BUTTONCHECK;
    if (state != cbUnchecked) flags |= DFCS_CHECKED;
    if (state == cbGrayed || !enabled) flags |= DFCS_INACTIVE;  // grayed: a gray check on the face colour
    if (pressed) flags |= DFCS_PUSHED;
    c.DrawFrameControl(box, DFC_BUTTON, flags);
}

void TCheckBox::Paint() {
    TCanvas& c = Canvas();
    c.Brush.SetColor(Color());
    c.FillRect(ClientRect());
    const bool enabled = IsEnabledChain();
    DrawCheckBox(this, c, BoxRect(), FState, enabled, FDown);
    c.Font.Assign(Font());
    c.Font.SetColor(enabled ? clBtnText : clGrayText);
    c.Brush.SetStyle(bsClear);
    TRect text = Rect(BoxSize + 4, 0, Width(), Height());
    c.DrawText(Caption(), text, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    c.Brush.SetStyle(bsSolid);
    if (Focused() && !Caption().isEmpty()) {
        // DT_CALCRECT writes the measured size into the rectangle, so a copy is used. With height
        // 17 and text 13 high, the focus frame runs from 2 - 1 = 1 to 2 + 13 + 1 = 16.
        TRect calc = text;
        c.DrawText(Caption(), calc, DT_LEFT | DT_SINGLELINE | DT_CALCRECT);
        const int h = calc.Height();
        c.DrawFocusRect(Rect(text.Left - 1, (Height() - h) / 2 - 1, text.Left + calc.Width() + 1,
                             (Height() - h) / 2 + h + 1));
    }
}

}  // namespace ui
