/*
 * Turns window-style messages into virtual calls and events, and keeps the tree of parent and
 * child controls with their Qt widgets and surfaces. Perform takes a message past the hooks and a
 * replacement procedure, if one is set, to WndProc; Dispatch then picks the handler, and what has
 * none ends in DefaultHandler. A windowed control draws into its own FSurface and gathers invalid
 * regions until PaintInvalid sends WM_PAINT and WM_NCPAINT, while a graphic control paints on its
 * parent's surface. The kernel's Live table records which controls exist, so code can check a
 * pointer after running handlers that may have deleted its control.
 */
#include "platform/ui/controls.h"

#include "platform/rtl/exceptions.h"
#include "platform/ui/kernel_p.h"
#include "platform/ui/timers.h"
#include "platform/ui/window_messages.h"
#include "platform/ui/window_procs.h"

#include <QPainter>
#include <algorithm>
#include <unordered_map>

namespace ui {

// ---- TControl -------------------------------------------------------------------------------

TControl::TControl(TComponent* owner) : TComponent(owner) {
    // The serial is kept beside the address, so that a check with both can tell this control from
    // a later one built in the same memory.
    KernelState& k = Kernel();
    FSerial = k.NextSerial++;
    k.Live[this] = FSerial;
    // A change made to the font itself ends following the parent's font. CMParentFontChanged
    // therefore sets FParentFont again after its Assign.
    FFont.OnChange = [this] {
        FParentFont = false;
        Perform(CM_FONTCHANGED);
    };
}

namespace {

std::unordered_map<const TControl*, TWndMethod>& WindowProcs() {
    // Never freed: controls of static lifetime may still be destroyed after it otherwise.
    static auto* procs = new std::unordered_map<const TControl*, TWndMethod>;
    return *procs;
}

}  // namespace

// An empty result means no replacement is set and messages go straight to WndProc.
TWndMethod WindowProc(const TControl* control) {
    const auto& procs = WindowProcs();
    const auto it = procs.find(control);
    return it == procs.end() ? TWndMethod() : it->second;
}

void SetWindowProc(TControl* control, TWndMethod proc) {
    if (proc)
        WindowProcs()[control] = std::move(proc);
    else
        WindowProcs().erase(control);
}

// The replacement procedure goes first, so it gets no message from a half-destroyed control. The
// Live entry goes last: while RemoveControl tells the parent (CM_CONTROLCHANGE), the control still
// counts as live.
TControl::~TControl() {
    SetComponentState(csDestroying, true);
    WindowProcs().erase(this);
    ForgetControl(this);
    if (FParent) FParent->RemoveControl(this);
    Kernel().Live.erase(this);
}

// A replacement procedure runs instead of WndProc, so the handlers see the message only if it
// passes the message on. BroadcastToChildren calls WndProc directly and goes past both the hooks
// and the replacement.
LRESULT TControl::Perform(std::uint32_t msg, WPARAM wParam, LPARAM lParam) {
    TMessage m{msg, wParam, lParam, 0};
    RunHooks(this, m);
    if (const auto& procs = WindowProcs(); !procs.empty()) {
        if (const auto it = procs.find(this); it != procs.end()) {
            // A copy: the procedure may put the old one back while it runs.
            const TWndMethod proc = it->second;
            proc(m);
            return m.Result;
        }
    }
    WndProc(m);
    return m.Result;
}

// The button state is brought up to date before Dispatch, so the mouse handlers already see the
// new one.
void TControl::WndProc(TMessage& m) {
    if (m.Msg == WM_LBUTTONDOWN || m.Msg == WM_LBUTTONDBLCLK)
        SetControlState(csLButtonDown, true);
    else if (m.Msg == WM_LBUTTONUP)
        SetControlState(csLButtonDown, false);
    Dispatch(m);
}

// Right and middle double clicks share the handler of the single press, which looks at m.Msg to
// add ssDouble. A left double click has its own, since it also raises DblClick.
void TControl::Dispatch(TMessage& m) {
    switch (m.Msg) {
        case WM_LBUTTONDOWN: WMLButtonDown(m); break;
        case WM_LBUTTONDBLCLK: WMLButtonDblClk(m); break;
        case WM_LBUTTONUP: WMLButtonUp(m); break;
        case WM_RBUTTONDOWN:
        case WM_RBUTTONDBLCLK: WMRButtonDown(m); break;
        case WM_RBUTTONUP: WMRButtonUp(m); break;
        case WM_MBUTTONDOWN:
        case WM_MBUTTONDBLCLK: WMMButtonDown(m); break;
        case WM_MBUTTONUP: WMMButtonUp(m); break;
        case WM_MOUSEMOVE: WMMouseMove(m); break;
        case WM_MOUSEWHEEL: WMMouseWheel(m); break;
        case CM_MOUSEWHEEL: CMMouseWheel(m); break;
        case WM_CANCELMODE: WMCancelMode(m); break;
        case WM_SIZE: WMSize(m); break;
        case CM_ENABLEDCHANGED: CMEnabledChanged(m); break;
        case CM_VISIBLECHANGED: CMVisibleChanged(m); break;
        case CM_FONTCHANGED: CMFontChanged(m); break;
        case CM_COLORCHANGED: CMColorChanged(m); break;
        case CM_PARENTFONTCHANGED: CMParentFontChanged(m); break;
        case CM_PARENTCOLORCHANGED: CMParentColorChanged(m); break;
        case CM_MOUSEENTER: CMMouseEnter(m); break;
        case CM_MOUSELEAVE: CMMouseLeave(m); break;
        case CM_HITTEST: CMHitTest(m); break;
        case CM_DESIGNHITTEST: CMDesignHitTest(m); break;
        case WM_CONTEXTMENU: WMContextMenu(m); break;
        default: DefaultHandler(m); break;
    }
}

void TControl::DefaultHandler(TMessage&) {}

// The size is constrained before the comparison: a request that the limits bring back to the
// present size changes nothing. The early return also ends the recursion when the parent's Realign
// sets the bounds a control already has.
void TControl::SetBounds(int left, int top, int width, int height) {
    ConstrainSize(width, height);
    if (left == FLeft && top == FTop && width == FWidth && height == FHeight) return;
    const bool resized = width != FWidth || height != FHeight;
    FLeft = left;
    FTop = top;
    FWidth = width;
    FHeight = height;
    if (resized) Resize();
    if (FParent) FParent->Realign();
}

TRect TControl::ClientRect() const {
    return {0, 0, FWidth, FHeight};
}

// Adds up the positions of the parents: a control at (10, 5) in a parent whose client area starts
// at (100, 50) on the screen gives (110, 55).
TPoint TControl::ClientOrigin() const {
    if (!FParent) return {FLeft, FTop};
    const TPoint p = FParent->ClientOrigin();
    return {p.X + FLeft, p.Y + FTop};
}

TPoint TControl::ClientToScreen(TPoint p) const {
    const TPoint o = ClientOrigin();
    return {p.X + o.X, p.Y + o.Y};
}

TPoint TControl::ScreenToClient(TPoint p) const {
    const TPoint o = ClientOrigin();
    return {p.X - o.X, p.Y - o.Y};
}

// FParent is not written here: RemoveControl clears it and InsertControl sets it. A null parent
// leaves the control without one.
void TControl::SetParent(TWinControl* parent) {
    if (parent == FParent) return;
    if (parent == this) throw rtl::EInvalidOperation("A control cannot have itself as its parent");
    if (FParent) FParent->RemoveControl(this);
    if (parent) parent->InsertControl(this);
}

// A control without a parent answers false here, so a true result has to come from an override at
// the top of the chain.
bool TControl::Showing() const {
    if (!FVisible) return false;
    return FParent ? FParent->Showing() : false;
}

// The focus is taken away first, while the control still counts as visible. CM_VISIBLECHANGED
// follows once the flag has its new value, because its handlers read FVisible, and the parent
// realigns last.
void TControl::SetVisible(bool v) {
    if (v == FVisible) return;
    if (!v)
        if (TForm* f = GetParentForm(this); f && f != this)
            f->DefocusControl(dynamic_cast<TWinControl*>(this));
    FVisible = v;
    Perform(CM_VISIBLECHANGED, v ? 1 : 0);
    if (FParent) FParent->Realign();
}

void TControl::SetEnabled(bool v) {
    if (v == FEnabled) return;
    if (!v)
        if (TForm* f = GetParentForm(this); f && f != this)
            f->DefocusControl(dynamic_cast<TWinControl*>(this));
    FEnabled = v;
    Perform(CM_ENABLEDCHANGED);
}

bool TControl::IsEnabledChain() const {
    for (const TControl* c = this; c; c = c->FParent)
        if (!c->FEnabled) return false;
    return true;
}

void TControl::SetParentFont(bool v) {
    FParentFont = v;
    if (v && FParent) Perform(CM_PARENTFONTCHANGED);
}

// A new colour ends following the parent's colour. Setting the colour the control already has
// returns early and leaves FParentColor as it was.
void TControl::SetColor(TColor v) {
    if (v == FColor) return;
    FColor = v;
    FParentColor = false;
    Perform(CM_COLORCHANGED);
}

void TControl::SetParentColor(bool v) {
    FParentColor = v;
    if (v && FParent) Perform(CM_PARENTCOLORCHANGED);
}

void TControl::SetCursor(TCursor v) {
    if (v == FCursor) return;
    FCursor = v;
    Perform(CM_CURSORCHANGED);
    // The pointer may be over this control already: show the new cursor now.
    if (TControl* hover = HoveredControl();
        hover && (hover == this || (dynamic_cast<TWinControl*>(this) &&
                                    static_cast<TWinControl*>(this)->ContainsControl(hover))))
        ApplyCursor(hover);
}

void TControl::SetText(const QString& v) {
    if (v == FText) return;
    FText = v;
    Perform(CM_TEXTCHANGED);
}

bool TControl::MouseCapture() const {
    return GetCapture() == this;
}

void TControl::SetMouseCapture(bool on) {
    if (on)
        SetCapture(this);
    else if (GetCapture() == this)
        ReleaseCapture();
}

void TControl::Invalidate() {
    if (FParent && FVisible) FParent->InvalidateRect(nullptr, false);
}

void TControl::Update() {
    if (FParent) FParent->Update();
}

void TControl::Click() {
    if (OnClick) OnClick(this);
}

void TControl::DblClick() {
    if (OnDblClick) OnDblClick(this);
}

void TControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    if (OnMouseDown) OnMouseDown(this, button, shift, x, y);
}

void TControl::MouseMove(TShiftState shift, int x, int y) {
    if (OnMouseMove) OnMouseMove(this, shift, x, y);
}

void TControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    if (OnMouseUp) OnMouseUp(this, button, shift, x, y);
}

// The wheel: the event may take it whole; otherwise whole notches become wheel-down or
// wheel-up steps, and a part notch waits for the rest.
bool TControl::DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos) {
    bool handled = false;
    if (OnMouseWheel) OnMouseWheel(this, shift, wheelDelta, mousePos, handled);
    if (handled) return true;
    // The remainder is kept between messages. With a notch of 120, three deltas of -50 add up to
    // -50, -100 and -150: the third makes one wheel-down step and leaves -30. A part notch answers
    // false, so CMMouseWheel offers it to the parent too; after several steps the answer is that
    // of the last one.
    FWheelAccumulator += wheelDelta;
    while (std::abs(FWheelAccumulator) >= WHEEL_DELTA) {
        const bool down = FWheelAccumulator < 0;
        FWheelAccumulator += down ? WHEEL_DELTA : -WHEEL_DELTA;
        handled = down ? DoMouseWheelDown(shift, mousePos) : DoMouseWheelUp(shift, mousePos);
    }
    return handled;
}

bool TControl::DoMouseWheelDown(TShiftState shift, TPoint mousePos) {
    bool handled = false;
    if (OnMouseWheelDown) OnMouseWheelDown(this, shift, mousePos, handled);
    return handled;
}

bool TControl::DoMouseWheelUp(TShiftState shift, TPoint mousePos) {
    bool handled = false;
    if (OnMouseWheelUp) OnMouseWheelUp(this, shift, mousePos, handled);
    return handled;
}

void TControl::Resize() {
    if (OnResize) OnResize(this);
}

void TControl::DoMouseDown(TMessage& m, TMouseButton button, TShiftState extra) {
    if (FControlStyle & csNoStdEvents) return;
    MouseDown(button, static_cast<TShiftState>(KeysToShiftState(m.WParam) | extra), XFromLParam(m.LParam),
              YFromLParam(m.LParam));
}

void TControl::DoMouseUp(TMessage& m, TMouseButton button) {
    if (FControlStyle & csNoStdEvents) return;
    MouseUp(button, KeysToShiftState(m.WParam), XFromLParam(m.LParam), YFromLParam(m.LParam));
}

// Capture and csClicked are set before MouseDown runs, so a WM_CANCELMODE sent from a mouse-down
// handler can still undo both and no Click follows.
void TControl::WMLButtonDown(TMessage& m) {
    if (FControlStyle & csCaptureMouse) SetMouseCapture(true);
    if (FControlStyle & csClickEvents) SetControlState(csClicked, true);
    DoMouseDown(m, mbLeft, 0);
}

// Does not set csClicked, so the release after a double click raises MouseUp but no second Click.
// The whole sequence is MouseDown, Click, MouseUp, DblClick, MouseDown with ssDouble, MouseUp.
void TControl::WMLButtonDblClk(TMessage& m) {
    if (FControlStyle & csCaptureMouse) SetMouseCapture(true);
    if (FControlStyle & csClickEvents) DblClick();
    DoMouseDown(m, mbLeft, ssDouble);
}

void TControl::WMLButtonUp(TMessage& m) {
    if (FControlStyle & csCaptureMouse) SetMouseCapture(false);
    if (FControlState & csClicked) {
        // Cleared before Click, so that a handler which runs messages of its own cannot set off
        // the same click twice. A release outside the client area, possible because of the
        // capture, is no click.
        SetControlState(csClicked, false);
        if (ClientRect().Contains({XFromLParam(m.LParam), YFromLParam(m.LParam)})) Click();
    }
    DoMouseUp(m, mbLeft);
}

void TControl::WMRButtonDown(TMessage& m) {
    DoMouseDown(m, mbRight, m.Msg == WM_RBUTTONDBLCLK ? ssDouble : 0);
}
void TControl::WMRButtonUp(TMessage& m) {
    // A mouse-up handler may delete the control. The serial is copied beforehand because no member
    // may be read until IsAlive has confirmed that the control is still there.
    const std::uint64_t serial = FSerial;
    DoMouseUp(m, mbRight);
    if (!IsAlive(this, serial)) return;
    // A right click asks for the context menu at the pointer (screen coordinates).
    const TPoint p = ClientToScreen({XFromLParam(m.LParam), YFromLParam(m.LParam)});
    // The message carries a window handle, which a graphic control does not have, so the nearest
    // windowed control up the chain stands for it.
    TControl* w = this;
    while (w && !dynamic_cast<TWinControl*>(w)) w = w->FParent;
    Perform(WM_CONTEXTMENU, HandleOf(static_cast<TWinControl*>(w)), MakeLParam(p.X, p.Y));
}
void TControl::WMMButtonDown(TMessage& m) {
    DoMouseDown(m, mbMiddle, m.Msg == WM_MBUTTONDBLCLK ? ssDouble : 0);
}
void TControl::WMMButtonUp(TMessage& m) {
    DoMouseUp(m, mbMiddle);
}

void TControl::WMMouseMove(TMessage& m) {
    if (FControlStyle & csNoStdEvents) return;
    MouseMove(KeysToShiftState(m.WParam), XFromLParam(m.LParam), YFromLParam(m.LParam));
}

// The wheel message becomes the framework's CM_MOUSEWHEEL: the control's wheel steps get it
// first, and what they leave goes up through the parents until one answers non-zero.
void TControl::WMMouseWheel(TMessage& m) {
    m.Result = Perform(CM_MOUSEWHEEL, m.WParam, m.LParam);
}

void TControl::CMMouseWheel(TMessage& m) {
    const TShiftState shift = KeysToShiftState(LoWord(m.WParam));
    // The high word is signed: 0xFF88 is -120, one notch down. Without the cast it would read as
    // 65416.
    const int delta = static_cast<std::int16_t>(HiWord(m.WParam));
    if (DoMouseWheel(shift, delta, {XFromLParam(m.LParam), YFromLParam(m.LParam)}))
        m.Result = 1;
    else if (FParent)
        m.Result = FParent->Perform(CM_MOUSEWHEEL, m.WParam, m.LParam);
}

void TControl::WMCancelMode(TMessage& m) {
    if (MouseCapture()) ReleaseCapture();
    // With the flag gone, a later button release raises no Click.
    SetControlState(csClicked, false);
    DefaultHandler(m);
}

void TControl::WMSize(TMessage& m) {
    Resize();
    DefaultHandler(m);
}

void TControl::CMEnabledChanged(TMessage&) {
    Invalidate();
}
void TControl::CMVisibleChanged(TMessage&) {
    if (FParent) FParent->InvalidateRect(nullptr, true);
}
void TControl::CMFontChanged(TMessage&) {
    Invalidate();
}
void TControl::CMColorChanged(TMessage&) {
    Invalidate();
}

void TControl::CMParentFontChanged(TMessage&) {
    if (FParentFont && FParent) {
        // Assign runs the font's OnChange, which clears FParentFont and sends CM_FONTCHANGED; the
        // flag is set again afterwards, or the control would follow its parent only once.
        FFont.Assign(FParent->Font());
        FParentFont = true;
    }
}

void TControl::CMParentColorChanged(TMessage&) {
    if (FParentColor && FParent) {
        // SetColor clears FParentColor when the colour changes, so it has to be set again here.
        SetColor(FParent->Color());
        FParentColor = true;
    }
}

void TControl::CMMouseEnter(TMessage&) {
    if (OnMouseEnter) OnMouseEnter(this);
}

void TControl::CMMouseLeave(TMessage&) {
    if (OnMouseLeave) OnMouseLeave(this);
}

// A control answers hit tests over its whole client area.
void TControl::CMHitTest(TMessage& m) {
    m.Result = 1;
}

// ---- TWinControl ----------------------------------------------------------------------------

TWinControl::TWinControl(TComponent* owner) : TControl(owner) {
    FCanvas.OnDrawn = [this] { ScheduleScreenUpdate(); };
}

TWinControl::~TWinControl() {
    // Must be set before the children go. Each deleted child takes itself off FControls through
    // RemoveControl, which is what ends the loop, and the flag keeps RemoveControl from notifying,
    // invalidating and realigning a window that is being destroyed.
    SetComponentState(csDestroying, true);
    // A window takes its child controls with it.
    while (!FControls.empty()) delete FControls.back();
    ForgetControl(this);
    KillTimersOf(this);
    if (FWidget) {
        Perform(WM_DESTROY);
        // The widget may outlive the control until Qt deletes it, so its pointer back is cut
        // first.
        FWidget->Control = nullptr;
        // Qt may still be inside an event of this widget (or of one inside it): let Qt delete
        // it when it is done.
        if (Kernel().QtEventDepth > 0) {
            FWidget->hide();
            FWidget->deleteLater();
        } else {
            delete FWidget;
        }
        FWidget = nullptr;
    }
}

TControl* TWinControl::Controls(int index) const {
    if (index < 0 || index >= ControlCount()) return nullptr;
    return FControls[static_cast<std::size_t>(index)];
}

// Expects c to have left its former parent, as SetParent arranges. The containment test keeps the
// tree free of cycles, in which walks up the parents such as GetParentForm would never end.
void TWinControl::InsertControl(TControl* c) {
    if (!c || c->FParent == this) return;
    if (c == this || (dynamic_cast<TWinControl*>(c) && static_cast<TWinControl*>(c)->ContainsControl(this)))
        throw rtl::EInvalidOperation("A control cannot be placed inside itself");
    FControls.push_back(c);
    c->FParent = this;
    if (auto* w = dynamic_cast<TWinControl*>(c)) {
        FTabList.push_back(w);
        // A child gets its window at once only if this one has a window; otherwise it waits for
        // this control's HandleNeeded, which creates the children's windows as well.
        if (HandleAllocated()) w->HandleNeeded();
    }
    // These need FParent in place, since the child reads the font and colour from it.
    c->Perform(CM_PARENTFONTCHANGED);
    c->Perform(CM_PARENTCOLORCHANGED);
    InvalidateRect(nullptr, true);
    Perform(CM_CONTROLCHANGE, reinterpret_cast<WPARAM>(c), 1);
    Realign();
}

// For a control that lives on, the focus is moved while it is still in the tree. The parent then
// hears of the removal, and only after that do the lists and FParent change and the child's window
// go. For a child under destruction the defocusing and DestroyHandle are skipped.
void TWinControl::RemoveControl(TControl* c) {
    auto it = std::find(FControls.begin(), FControls.end(), c);
    if (it == FControls.end()) return;
    if (!c->IsDestroying())
        if (TForm* f = GetParentForm(this)) f->DefocusControl(dynamic_cast<TWinControl*>(c));
    if (!IsDestroying()) Perform(CM_CONTROLCHANGE, reinterpret_cast<WPARAM>(c), 0);
    // The notification may have changed the list, so look the control up again.
    if (auto again = std::find(FControls.begin(), FControls.end(), c); again != FControls.end())
        FControls.erase(again);
    // Compares addresses and does not cast c: when the call comes from the destructor of TControl,
    // a dynamic_cast to TWinControl already gives null and the entry would stay behind.
    FTabList.erase(std::remove(FTabList.begin(), FTabList.end(), c), FTabList.end());
    c->FParent = nullptr;
    if (auto* w = dynamic_cast<TWinControl*>(c); w && !c->IsDestroying()) w->DestroyHandle();
    if (!IsDestroying()) InvalidateRect(nullptr, true);
    if (!IsDestroying()) Realign();
}

bool TWinControl::ContainsControl(const TControl* c) const {
    for (const TControl* p = c; p; p = p->FParent)
        if (p == this) return true;
    return false;
}

// Searches from the last control to the first, since later ones lie on top. The point is in this
// window's client coordinates, as are the children's bounds.
TControl* TWinControl::ControlAtPos(TPoint p, bool allowDisabled, bool allowWinControls) const {
    for (auto it = FControls.rbegin(); it != FControls.rend(); ++it) {
        TControl* c = *it;
        if (!c->Visible() || (!allowDisabled && !c->Enabled())) continue;
        if (!allowWinControls && dynamic_cast<TWinControl*>(c)) continue;
        if (c->BoundsRect().Contains(p)) return c;
    }
    return nullptr;
}

// Gives -1 without a parent.
int TWinControl::TabOrder() const {
    if (!FParent) return -1;
    const auto& list = FParent->FTabList;
    return static_cast<int>(std::find(list.begin(), list.end(), this) - list.begin());
}

void TWinControl::SetTabOrder(int v) {
    if (!FParent) return;
    auto& list = FParent->FTabList;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    // The position counts in the list without this control: moving A to 1 in A, B, C gives B, A,
    // C. A negative or too large value puts it at the end.
    const std::size_t at = v < 0 ? list.size() : std::min(static_cast<std::size_t>(v), list.size());
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), this);
}

// Depth first: a control comes before its own children, and those before its next sibling.
void TWinControl::GetTabOrderList(std::vector<TWinControl*>& list) const {
    for (TWinControl* c : FTabList) {
        list.push_back(c);
        c->GetTabOrderList(list);
    }
}

QWidget* TWinControl::Widget() const {
    return FWidget;
}

void TWinControl::HandleNeeded() {
    if (FWidget) return;
    if (FParent) FParent->HandleNeeded();
    // Asked again because the parent's HandleNeeded creates the windows of its children, this one
    // among them. Without the test a second widget would replace the first.
    if (FWidget) return;
    CreateWnd();
    // Works on a copy, since WM_CREATE handlers may add or remove controls.
    for (TWinControl* c : std::vector<TWinControl*>(FTabList)) c->HandleNeeded();
}

// The surface and geometry are ready before WM_CREATE is sent, so its handlers can already draw.
// All of the client area and the frame start out invalid, which makes the first paint a full one.
// A window without a parent is not shown here.
void TWinControl::CreateWnd() {
    QWidget* parentWidget = FParent ? FParent->Widget() : nullptr;
    FWidget = new THostWidget(this, parentWidget);
    ResizeSurface();
    SyncWidgetGeometry();
    FInvalid = QRegion(ClientRect().ToQRect());
    FEraseNeeded = true;
    FNCInvalid = true;
    if (FParent) FWidget->setVisible(FVisible);
    ApplyLayered();
    Perform(WM_CREATE);
}

// The children's windows go first, so each gets its WM_DESTROY while its parent still has a
// widget. Timers are killed last, which also catches those started by a WM_DESTROY handler.
void TWinControl::DestroyHandle() {
    if (!FWidget) return;
    for (TWinControl* c : FTabList) c->DestroyHandle();
    Perform(WM_DESTROY);
    DestroyWnd();
    KillTimersOf(this);
}

void TWinControl::DestroyWnd() {
    if (!FWidget) return;
    FWidget->Control = nullptr;
    FWidget->hide();
    // Deleted later rather than now, since the call may come from inside one of this widget's own
    // events.
    FWidget->deleteLater();
    FWidget = nullptr;
    FInvalid = QRegion();
}

void TWinControl::SyncWidgetGeometry() {
    if (!FWidget) return;
    // The part of the window that shows, in its own coordinates; no mask while that is all of it.
    QRegion shown = FWindowShape;
    bool masked = !FWindowShape.isEmpty();
    if (FParent) {
        const TRect nc = FParent->NonClientInsets();
        // Positions count from the parent's client area, but Qt places a child from the corner of
        // the whole widget, so the parent's insets are added.
        FWidget->setGeometry(nc.Left + FLeft, nc.Top + FTop, FWidth, FHeight);
        // A child window shows only inside its parent's client area: one scrolled partly out of
        // it (a list larger than its scrolling container) must not cover the parent's border and
        // scroll bars, which the parent paints beside its client area.
        const QRect bounds(FLeft, FTop, FWidth, FHeight);
        // With a parent client area of 100 by 80 and a child at (-20, 10) sized 200 by 50, the
        // visible part is (0, 10) sized 100 by 50. In the child's own coordinates that is (20, 0)
        // with the same size, and it becomes the mask.
        const QRect inside = bounds & QRect(0, 0, FParent->ClientWidth(), FParent->ClientHeight());
        if (inside != bounds) {
            const QRegion clip(inside.translated(-FLeft, -FTop));
            shown = masked ? shown.intersected(clip) : clip;
            masked = true;
        }
    } else {
        // A window's size limits go to the window system too, so that a window manager keeps a
        // resize by the user within them instead of the window snapping back.
        const TSizeConstraints& c = Constraints();
        FWidget->setMinimumSize(c.MinWidth, c.MinHeight);
        FWidget->setMaximumSize(c.MaxWidth > 0 ? c.MaxWidth : QWIDGETSIZE_MAX,
                                c.MaxHeight > 0 ? c.MaxHeight : QWIDGETSIZE_MAX);
        FWidget->setGeometry(FLeft, FTop, std::max(1, FWidth), std::max(1, FHeight));
    }
    if (!masked) {
        if (!FWidget->mask().isEmpty()) FWidget->clearMask();
    } else {
        // An empty mask would show the whole window: one with nothing to show gets a rectangle
        // outside itself, that is nothing.
        FWidget->setMask(shown.isEmpty() ? QRegion(-1, -1, 1, 1) : shown);
    }
}

void TWinControl::SetWindowShape(const QRegion& shape) {
    FWindowShape = shape;
    SyncWidgetGeometry();
}

// Controls larger than any screen only waste memory on their surface, so the surface stops at
// 8192 pixels each way (what lies beyond is never shown).
void TWinControl::ResizeSurface() {
    constexpr int kMaxSurface = 8192;
    QImage next(std::clamp(FWidth, 1, kMaxSurface), std::clamp(FHeight, 1, kMaxSurface),
                QImage::Format_RGB32);
    // The new image starts in the control's colour and takes over the old picture at the top left,
    // so that growing shows neither random pixels nor a blank window before the next paint.
    next.fill(ToQRgb(Color()));
    if (!FSurface.isNull()) {
        QPainter p(&next);
        p.drawImage(0, 0, FSurface);
    }
    FSurface = next;
    FCanvas.SetSurface(&FSurface);
    // The surface includes the frame. Moving the origin by the insets puts (0, 0) of FCanvas at
    // the corner of the client area, and the clip keeps client drawing off the frame.
    FCanvas.SetOrigin({NonClientInsets().Left, NonClientInsets().Top});
    FCanvas.SetClipRect(ClientRect());
}

void TWinControl::SetBorderWidth(int v) {
    v = std::max(0, v);
    if (v == FBorderWidth) return;
    FBorderWidth = v;
    NonClientChanged();
}

// For a change of the insets that leaves the outer size alone. SetBounds would see no difference
// then, so the canvas origin, the children's places and the WM_SIZE with the new client size are
// dealt with here.
void TWinControl::NonClientChanged() {
    if (FWidget) ResizeSurface();
    for (TControl* c : FControls)
        if (auto* w = dynamic_cast<TWinControl*>(c)) w->SyncWidgetGeometry();
    FNCInvalid = true;
    InvalidateRect(nullptr, true);
    Perform(WM_SIZE, 0, MakeLParam(ClientWidth(), ClientHeight()));
}

void TWinControl::InvalidateFrame() {
    if (!FWidget || !FRedraw) return;
    FNCInvalid = true;
    FWidget->update();
}

// Unlike FCanvas, this canvas is given neither origin nor clip, so its drawing covers the frame
// too. It points at FSurface and must not outlive the control.
std::unique_ptr<TCanvas> TWinControl::GetWindowCanvas() {
    HandleNeeded();
    auto canvas = std::make_unique<TCanvas>(&FSurface);
    canvas->OnDrawn = [this] { ScheduleScreenUpdate(); };
    return canvas;
}

void TWinControl::ScrollWindow(int dx, int dy, const TRect* scroll, const TRect* clip) {
    if (!FWidget || (dx == 0 && dy == 0)) return;
    const TRect client = ClientRect();
    const TRect area = IntersectRect(scroll ? *scroll : client, client);
    const TRect limit = IntersectRect(clip ? *clip : client, client);
    if (!area.IsEmpty() && !limit.IsEmpty()) {
        const TRect nc = NonClientInsets();
        // Copied first, because source and target usually overlap on the same surface.
        const QImage moved = FSurface.copy(area.ToQRect().translated(nc.Left, nc.Top));
        const QRect target = area.Offset(dx, dy).ToQRect() & limit.ToQRect();
        if (!target.isEmpty()) {
            QPainter p(&FSurface);
            p.setClipRect(target.translated(nc.Left, nc.Top));
            p.drawImage(area.Left + dx + nc.Left, area.Top + dy + nc.Top, moved);
        }
        // What was invalid moves with the pixels; what the move uncovered becomes invalid.
        const QRegion inside = FInvalid & QRegion(area.ToQRect());
        // Scrolling a client area 100 high by dy = -10 copies the pixels to rows 0 to 89 and
        // leaves rows 90 to 99 uncovered. A region that was invalid at rows 50 to 59 is now
        // invalid at 40 to 49.
        FInvalid = (FInvalid - inside) | (inside.translated(dx, dy) & QRegion(limit.ToQRect()));
        const QRegion uncovered = (QRegion(area.ToQRect()) & QRegion(limit.ToQRect())) - QRegion(target);
        if (FRedraw) {
            FInvalid |= uncovered;
            FEraseNeeded = FEraseNeeded || !uncovered.isEmpty();
        }
    }
    // Only a scroll of the whole client area moves the child controls; with a rectangle given they
    // stay where they are.
    if (!scroll)
        for (TControl* c : std::vector<TControl*>(FControls))
            c->SetBounds(c->Left() + dx, c->Top() + dy, c->Width(), c->Height());
    ScheduleScreenUpdate();
}

TRect TWinControl::ClientRect() const {
    const TRect nc = NonClientInsets();
    // Never negative, even when the insets are larger than the control.
    return {0, 0, std::max(0, FWidth - nc.Left - nc.Right), std::max(0, FHeight - nc.Top - nc.Bottom)};
}

TPoint TWinControl::ClientOrigin() const {
    const TPoint p = FParent ? FParent->ClientOrigin() : TPoint{};
    const TRect nc = NonClientInsets();
    return {p.X + FLeft + nc.Left, p.Y + FTop + nc.Top};
}

// The widget and surface get the new size before any message goes out, so handlers find them
// consistent. Unlike TControl, Resize is not called directly but comes from the WM_SIZE handler.
// WM_MOVE is sent even when only the size changed, and the parent realigns last.
void TWinControl::SetBounds(int left, int top, int width, int height) {
    ConstrainSize(width, height);
    if (left == FLeft && top == FTop && width == FWidth && height == FHeight) return;
    const bool resized = width != FWidth || height != FHeight;
    const TRect old = BoundsRect();
    FLeft = left;
    FTop = top;
    FWidth = width;
    FHeight = height;
    SyncWidgetGeometry();
    if (FParent && FVisible) {
        FParent->InvalidateRect(&old, true);
    }
    if (resized) {
        if (FWidget) ResizeSurface();
        // The children show inside the new client area only.
        for (TControl* c : FControls)
            if (auto* w = dynamic_cast<TWinControl*>(c)) w->SyncWidgetGeometry();
        FNCInvalid = true;
        InvalidateRect(nullptr, true);
        Perform(WM_SIZE, 0, MakeLParam(ClientWidth(), ClientHeight()));
    }
    Perform(WM_MOVE, 0, MakeLParam(FLeft, FTop));
    if (FParent) FParent->Realign();
}

bool TWinControl::Focused() const {
    return Kernel().Focus == this;
}

bool TWinControl::CanFocus() const {
    TForm* form = GetParentForm(this);
    if (!form) return false;
    // The walk includes the form itself, so nothing on a hidden or disabled form can take the
    // focus.
    for (const TControl* c = this; c; c = c->Parent())
        if (!c->Visible() || !c->Enabled()) return false;
    return true;
}

void TWinControl::SetFocus() {
    if (TForm* form = GetParentForm(this))
        form->FocusControl(this);
    else
        ui::SetFocus(this);
}

void TWinControl::Invalidate() {
    InvalidateRect(nullptr, !(ControlStyle() & csOpaque));
}

// While redrawing is off the window is treated as hidden: invalidations are dropped, so the code
// that turns it back on invalidates (as EndUpdate does).
void TWinControl::InvalidateRect(const TRect* r, bool erase) {
    if (!FWidget || !FRedraw) return;
    const QRect area = r ? r->ToQRect() : ClientRect().ToQRect();
    // Regions add up until the next paint and are cut to the client area; the frame has its own
    // flag, FNCInvalid. A request to erase is kept even if later ones ask for none.
    FInvalid |= QRegion(area) & QRegion(ClientRect().ToQRect());
    FEraseNeeded = FEraseNeeded || erase;
    FWidget->update();
}

void TWinControl::Update() {
    PaintInvalid();
}

// FPaintDepth makes an Update called from a paint handler do nothing instead of painting
// recursively, and Leave counts it down even when a handler throws. While the window is not
// showing, the invalid region is kept for later.
void TWinControl::PaintInvalid() {
    if (!FWidget || !FRedraw || FPaintDepth > 0) return;
    if (FInvalid.isEmpty() && !FNCInvalid) return;
    if (!Showing()) return;
    ++FPaintDepth;
    struct Leave {
        int& d;
        ~Leave() { --d; }
    } leave{FPaintDepth};
    if (!FInvalid.isEmpty()) Perform(WM_PAINT);
    if (FNCInvalid) {
        // Cleared before the message, so that an InvalidateFrame made during frame painting is not
        // lost.
        FNCInvalid = false;
        Perform(WM_NCPAINT, 1);
    }
    ScheduleScreenUpdate();
}

void TWinControl::ScheduleScreenUpdate() {
    // Asking Qt for an update from inside its own paint event would make the widget repaint
    // without end.
    if (FWidget && !FInQtPaint) FWidget->update();
}

TColor TWinControl::SurfacePixel(int x, int y) const {
    const int dx = x + NonClientInsets().Left, dy = y + NonClientInsets().Top;
    if (FSurface.isNull() || !FSurface.rect().contains(dx, dy)) return clNone;
    return FromQRgb(FSurface.pixel(dx, dy));
}

// The code goes into the high word and the control id into the low one: code 1 from id 5 gives
// 0x00010005. The parent's WMCommand sends it back to this control as CN_COMMAND.
void TWinControl::NotifyParent(std::uint16_t code) {
    if (FParent)
        FParent->Perform(WM_COMMAND,
                         (static_cast<WPARAM>(code) << 16) | static_cast<std::uint16_t>(FControlId),
                         static_cast<LPARAM>(HandleOf(this)));
}

void TWinControl::BroadcastToChildren(TMessage& m) {
    for (TControl* c : std::vector<TControl*>(FControls)) {
        // An earlier child's handler may have deleted this one, so each pointer in the copied list
        // is checked before use. All children share one message, and the first non-zero Result
        // ends the round.
        if (!IsLiveControl(c)) continue;
        c->WndProc(m);
        if (m.Result != 0) return;
    }
}

void TWinControl::NotifyControls(std::uint32_t msg) {
    for (TControl* c : std::vector<TControl*>(FControls))
        if (IsLiveControl(c)) c->Perform(msg);
}

void TWinControl::PaintWindow(TCanvas&) {}

// Takes graphic controls only, since windowed children have surfaces of their own. List order puts
// later controls on top, matching the reverse search in ControlAtPos.
void TWinControl::PaintControls(TCanvas& canvas, const QRegion& region) {
    for (TControl* c : std::vector<TControl*>(FControls)) {
        auto* g = dynamic_cast<TGraphicControl*>(c);
        if (!g || !g->Visible() || !region.intersects(g->BoundsRect().ToQRect())) continue;
        g->PaintOn(canvas, region);
    }
}

void TWinControl::Dispatch(TMessage& m) {
    switch (m.Msg) {
        case WM_KEYDOWN: WMKeyDown(m); break;
        case WM_SYSKEYDOWN: WMSysKeyDown(m); break;
        case WM_KEYUP: WMKeyUp(m); break;
        case WM_SYSKEYUP: WMSysKeyUp(m); break;
        case WM_CHAR: WMChar(m); break;
        case WM_SETFOCUS: WMSetFocus(m); break;
        case WM_KILLFOCUS: WMKillFocus(m); break;
        case WM_PAINT: WMPaint(m); break;
        case WM_ERASEBKGND: WMEraseBkgnd(m); break;
        case WM_NCPAINT: WMNCPaint(m); break;
        case WM_COMMAND: WMCommand(m); break;
        case WM_NOTIFY: WMNotify(m); break;
        case WM_TIMER: WMTimer(m); break;
        case WM_GETDLGCODE: WMGetDlgCode(m); break;
        case CN_KEYDOWN:
        case CN_SYSKEYDOWN: CNKeyDown(m); break;
        case CN_KEYUP:
        case CN_SYSKEYUP: CNKeyUp(m); break;
        case CN_CHAR:
        case CN_SYSCHAR: CNChar(m); break;
        case CM_ENTER: CMEnter(m); break;
        case CM_EXIT: CMExit(m); break;
        case CM_DIALOGKEY: CMDialogKey(m); break;
        case CM_DIALOGCHAR: CMDialogChar(m); break;
        case CM_CHILDKEY: CMChildKey(m); break;
        default: TControl::Dispatch(m); break;
    }
}

// What the window system does with a message nobody handled.
void TWinControl::DefaultHandler(TMessage& m) {
    switch (m.Msg) {
        case WM_SETREDRAW: FRedraw = m.WParam != 0; break;
        // A descendant that leaves WM_PAINT to this handler still has its region marked as
        // painted; otherwise PaintInvalid would send the message again each time.
        case WM_PAINT: FInvalid = QRegion(); break;
        case WM_NCPAINT:
            if (FBorderWidth > 0 && !FSurface.isNull()) {
                // A canvas of its own without the client origin, because the border lies outside
                // the client area.
                TCanvas frame(&FSurface);
                TRect r = Bounds(0, 0, FWidth, FHeight);
                if (FBorderWidth >= 2) {
                    frame.DrawEdge(r, EDGE_SUNKEN, BF_RECT);
                } else {
                    frame.Brush.SetColor(clWindowFrame);
                    frame.FrameRect(r);
                }
            }
            break;
        default: break;
    }
}

// True means the key was used up, that is, set to 0 by a handler. A form with KeyPreview sees it
// first, and a key it changes rather than clears reaches this control changed, because the new
// value is written back to WParam. DoKeyPress and DoKeyUp work the same way.
bool TWinControl::DoKeyDown(TMessage& m) {
    TForm* form = GetParentForm(this);
    if (form && form != this && form->KeyPreview && form->DoKeyDown(m)) return true;
    if (ControlStyle() & csNoStdEvents) return false;
    std::uint16_t key = static_cast<std::uint16_t>(m.WParam);
    KeyDown(key, ShiftStateFromKeyboard());
    m.WParam = key;
    return key == 0;
}

bool TWinControl::DoKeyPress(TMessage& m) {
    TForm* form = GetParentForm(this);
    if (form && form != this && form->KeyPreview && form->DoKeyPress(m)) return true;
    if (ControlStyle() & csNoStdEvents) return false;
    char16_t key = static_cast<char16_t>(m.WParam);
    KeyPress(key);
    m.WParam = key;
    return key == 0;
}

bool TWinControl::DoKeyUp(TMessage& m) {
    TForm* form = GetParentForm(this);
    if (form && form != this && form->KeyPreview && form->DoKeyUp(m)) return true;
    if (ControlStyle() & csNoStdEvents) return false;
    std::uint16_t key = static_cast<std::uint16_t>(m.WParam);
    KeyUp(key, ShiftStateFromKeyboard());
    m.WParam = key;
    return key == 0;
}

void TWinControl::KeyDown(std::uint16_t& key, TShiftState shift) {
    if (OnKeyDown) OnKeyDown(this, key, shift);
}
void TWinControl::KeyPress(char16_t& key) {
    if (OnKeyPress) OnKeyPress(this, key);
}
void TWinControl::KeyUp(std::uint16_t& key, TShiftState shift) {
    if (OnKeyUp) OnKeyUp(this, key, shift);
}
void TWinControl::DoEnter() {
    if (OnEnter) OnEnter(this);
}
void TWinControl::DoExit() {
    if (OnExit) OnExit(this);
}

void TWinControl::WMKeyDown(TMessage& m) {
    if (!DoKeyDown(m)) DefaultHandler(m);
}
void TWinControl::WMSysKeyDown(TMessage& m) {
    if (!DoKeyDown(m)) DefaultHandler(m);
}
void TWinControl::WMKeyUp(TMessage& m) {
    if (!DoKeyUp(m)) DefaultHandler(m);
}
void TWinControl::WMSysKeyUp(TMessage& m) {
    if (!DoKeyUp(m)) DefaultHandler(m);
}
void TWinControl::WMChar(TMessage& m) {
    if (!DoKeyPress(m)) DefaultHandler(m);
}

void TWinControl::WMSetFocus(TMessage& m) {
    DefaultHandler(m);
    if (TForm* form = GetParentForm(this)) form->SetFocusedControl(this);
}

void TWinControl::WMKillFocus(TMessage& m) {
    DefaultHandler(m);
}

void TWinControl::WMPaint(TMessage& m) {
    const QRegion region = FInvalid & QRegion(ClientRect().ToQRect());
    const bool erase = FEraseNeeded;
    // Cleared before painting, so whatever a paint handler invalidates stays for the next
    // WM_PAINT.
    FInvalid = QRegion();
    FEraseNeeded = false;
    if (region.isEmpty()) return;
    SetControlState(csCustomPaint, true);
    // The saved state brings back the client clip once the region's clip is no longer wanted.
    // Between the two come the background, the control's own picture and then the graphic
    // children, each over the one before.
    FCanvas.SaveDC();
    FCanvas.SetClipRegion(region);
    if (erase) Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(&FCanvas));
    PaintWindow(FCanvas);
    PaintControls(FCanvas, region);
    FCanvas.RestoreDC(-1);
    SetControlState(csCustomPaint, false);
    m.Result = 0;
}

void TWinControl::WMEraseBkgnd(TMessage& m) {
    // A zero WParam means the control's own canvas. The brush is put back afterwards, as the
    // painting that follows may count on its settings.
    TCanvas* canvas = m.WParam ? reinterpret_cast<TCanvas*>(m.WParam) : &FCanvas;
    TBrush saved;
    saved.Assign(canvas->Brush);
    canvas->Brush.SetColor(Color());
    canvas->Brush.SetStyle(bsSolid);
    canvas->FillRect(ClientRect());
    canvas->Brush.Assign(saved);
    m.Result = 1;
}

void TWinControl::WMNCPaint(TMessage& m) {
    DefaultHandler(m);
}

// A notification from a child is reflected back to the child (CN_COMMAND) so a control can
// handle its own notifications; otherwise it is the parent's to handle.
void TWinControl::WMCommand(TMessage& m) {
    // An LParam of 0, or one that is no live control, finds no child, and the message goes to
    // DefaultHandler. The test against this keeps a control from reflecting its own message to
    // itself.
    TWinControl* child = FindControl(static_cast<std::uintptr_t>(m.LParam));
    if (child && child != this) {
        m.Result = child->Perform(CN_COMMAND, m.WParam, m.LParam);
        return;
    }
    DefaultHandler(m);
}

void TWinControl::WMNotify(TMessage& m) {
    if (m.LParam) {
        const auto* hdr = reinterpret_cast<const NMHDR*>(m.LParam);
        TWinControl* child = FindControl(hdr->hwndFrom);
        if (child && child != this) {
            m.Result = child->Perform(CN_NOTIFY, m.WParam, m.LParam);
            return;
        }
    }
    DefaultHandler(m);
}

// Before a key reaches the control: the parents may take it (CM_CHILDKEY), and a Tab, arrow,
// Enter or Esc the control does not ask for goes to the form as a dialog key.
void TWinControl::CNKeyDown(TMessage& m) {
    // Set to 1 up front so that every early return reports the key as taken; only a key that gets
    // through to the end answers 0. At design time all the steps between are skipped.
    m.Result = 1;
    if (!(ComponentState() & csDesigning)) {
        if (Perform(CM_CHILDKEY, m.WParam, static_cast<LPARAM>(HandleOf(this))) != 0) return;
        std::uint32_t mask = 0;
        switch (m.WParam) {
            case VK_TAB: mask = DLGC_WANTTAB; break;
            case VK_LEFT:
            case VK_RIGHT:
            case VK_UP:
            case VK_DOWN: mask = DLGC_WANTARROWS; break;
            case VK_RETURN:
            case VK_EXECUTE:
            case VK_ESCAPE:
            case VK_CANCEL: mask = DLGC_WANTALLKEYS; break;
            default: break;
        }
        // A Tab goes to the form only if the control answers 0 to CM_WANTSPECIALKEY and its dialog
        // code lacks DLGC_WANTTAB. Keys with mask 0, such as letters, are never offered as dialog
        // keys here.
        if (mask != 0 && Perform(CM_WANTSPECIALKEY, m.WParam, m.LParam) == 0 &&
            (static_cast<std::uint32_t>(Perform(WM_GETDLGCODE)) & mask) == 0) {
            if (TForm* form = GetParentForm(this);
                form && IsLiveControl(form) && form->Perform(CM_DIALOGKEY, m.WParam, m.LParam) != 0)
                return;
        }
    }
    m.Result = 0;
}

void TWinControl::CNKeyUp(TMessage& m) {
    m.Result = 0;
}

void TWinControl::CNChar(TMessage& m) {
    m.Result = 1;
    // A control that asks for characters (DLGC_WANTCHARS) keeps them; for the others the form may
    // first use the character as a dialog character.
    if (!(ComponentState() & csDesigning) &&
        (static_cast<std::uint32_t>(Perform(WM_GETDLGCODE)) & DLGC_WANTCHARS) == 0) {
        if (TForm* form = GetParentForm(this); form && form->Perform(CM_DIALOGCHAR, m.WParam, m.LParam) != 0)
            return;
    }
    m.Result = 0;
}

void TWinControl::CMEnter(TMessage&) {
    DoEnter();
}
void TWinControl::CMExit(TMessage&) {
    DoExit();
}

// Dialog keys go to every child until one takes it (a default or cancel button, for example).
void TWinControl::CMDialogKey(TMessage& m) {
    BroadcastToChildren(m);
}
void TWinControl::CMDialogChar(TMessage& m) {
    BroadcastToChildren(m);
}

void TWinControl::CMChildKey(TMessage& m) {
    // Climbs until an ancestor handles it differently. LParam keeps naming the control the key was
    // meant for.
    if (FParent) m.Result = FParent->Perform(CM_CHILDKEY, m.WParam, m.LParam);
}

void TWinControl::CMVisibleChanged(TMessage& m) {
    // A control made visible under a parent that has its window needs one as well before it can be
    // shown.
    if (FVisible && !FWidget && FParent && FParent->HandleAllocated()) HandleNeeded();
    if (FWidget && FParent) FWidget->setVisible(FVisible);
    TControl::CMVisibleChanged(m);
}

void TWinControl::CMEnabledChanged(TMessage& m) {
    Perform(WM_ENABLE, Enabled() ? 1 : 0);
    Invalidate();
    DefaultHandler(m);
}

void TWinControl::CMFontChanged(TMessage& m) {
    TControl::CMFontChanged(m);
    // Children that follow the parent's font assign it and send CM_FONTCHANGED in turn, so the
    // change runs down the tree and stops at those with a font of their own.
    NotifyControls(CM_PARENTFONTCHANGED);
}

void TWinControl::CMColorChanged(TMessage& m) {
    TControl::CMColorChanged(m);
    NotifyControls(CM_PARENTCOLORCHANGED);
}

// ---- TCustomControl and TGraphicControl -----------------------------------------------------

TCustomControl::TCustomControl(TComponent* owner) : TWinControl(owner) {}

void TCustomControl::PaintWindow(TCanvas&) {
    Paint();
}

TGraphicControl::TGraphicControl(TComponent* owner) : TControl(owner) {}

TGraphicControl::~TGraphicControl() {
    // The parent is still set at this point, since only the destructor of TControl removes the
    // control from it. The repaint erases what the control had drawn on the parent's surface.
    if (Parent() && Visible() && !Parent()->IsDestroying()) Parent()->InvalidateRect(nullptr, true);
}

TCanvas& TGraphicControl::Canvas() {
    TWinControl* p = Parent();
    if (!p || !p->HandleAllocated()) {
        // Without a parent window there is nothing to draw on, and the null surface lets PaintOn
        // see that through HandleAllocated.
        FCanvas.SetSurface(nullptr);
        return FCanvas;
    }
    // The surface is bound again after a change of parent, together with OnDrawn, which must
    // schedule the update on the new parent.
    if (FCanvas.Surface() != &p->FSurface) {
        FCanvas.SetSurface(&p->FSurface);
        FCanvas.OnDrawn = [p] { p->ScheduleScreenUpdate(); };
    }
    const TRect nc = p->NonClientInsets();
    // The origin is set twice: the clip is given in the parent's client coordinates, and after
    // that (0, 0) moves to this control's corner. With insets of 2 and a control at (10, 20),
    // drawing starts at (12, 22) on the surface.
    FCanvas.SetOrigin({nc.Left, nc.Top});
    FCanvas.SetClipRect(IntersectRect(BoundsRect(), p->ClientRect()));
    FCanvas.SetOrigin({nc.Left + FLeft, nc.Top + FTop});
    return FCanvas;
}

void TGraphicControl::PaintOn(TCanvas&, const QRegion& region) {
    TCanvas& c = Canvas();
    if (!c.HandleAllocated()) return;
    // The region comes in the parent's coordinates and is moved into the control's own.
    c.SetClipRegion(region.translated(-FLeft, -FTop) & QRegion(ClientRect().ToQRect()));
    Perform(WM_PAINT, reinterpret_cast<WPARAM>(&c));
}

void TGraphicControl::Dispatch(TMessage& m) {
    if (m.Msg == WM_PAINT) {
        Paint();
        return;
    }
    TControl::Dispatch(m);
}

void TGraphicControl::Invalidate() {
    if (Parent() && Visible()) {
        const TRect r = BoundsRect();
        Parent()->InvalidateRect(&r, !(ControlStyle() & csOpaque));
    }
}

void TGraphicControl::Update() {
    if (Parent()) Parent()->Update();
}

void TGraphicControl::SetBounds(int left, int top, int width, int height) {
    const TRect old = BoundsRect();
    // The place the control leaves has to be repainted as well as the one it takes, so it
    // invalidates before and after the move.
    Invalidate();
    TControl::SetBounds(left, top, width, height);
    if (Parent() && !(old == BoundsRect())) Invalidate();
}

// ---- lookups ----------------------------------------------------------------------------------

TForm* GetParentForm(const TControl* control) {
    if (!control) return nullptr;
    const TControl* top = control;
    while (top->Parent()) top = top->Parent();
    return dynamic_cast<TForm*>(const_cast<TControl*>(top));
}

// Looks up the address without touching the object, so it may be given a pointer to a control
// already deleted. A new control at the same address also counts as live; where that matters, the
// serial has to be compared.
bool IsLiveControl(const TControl* c) {
    return c && Kernel().Live.count(c) != 0;
}

TWinControl* FindControl(std::uintptr_t handle) {
    auto* c = reinterpret_cast<const TControl*>(handle);
    // Checked before the cast, because dynamic_cast reads the object, and a handle may outlive its
    // control.
    if (!IsLiveControl(c)) return nullptr;
    return dynamic_cast<TWinControl*>(const_cast<TControl*>(c));
}

}  // namespace ui
