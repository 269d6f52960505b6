#pragma once
// Components and controls: the object model the grid's code derives from. A control receives
// messages through WndProc -> Dispatch (the handler for each known message, each one virtual so
// a subclass can run code before or after the inherited handling) -> DefaultHandler (what the
// window system itself would do). Windowed controls are backed by one QWidget each; graphic
// controls borrow their parent's window. See README.md in this folder for the whole flow.
#include "platform/ui/graphics.h"
#include "platform/ui/keys.h"
#include "platform/ui/messages.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QWidget;
class QEvent;

namespace ui {

class TComponent;
class TControl;
class TWinControl;
class TForm;

// ---- components -----------------------------------------------------------------------------

enum TOperation { opInsert, opRemove };
enum TComponentStateFlag : std::uint32_t {
    csLoading = 1,
    csReading = 2,
    csWriting = 4,
    csDestroying = 8,
    csDesigning = 16,
    csUpdating = 32
};

// An owner destroys what it owns when it is destroyed; anybody that keeps a pointer to a
// component asks for a free notification and is told (Notification with opRemove) before the
// component goes away.
class TComponent {
public:
    explicit TComponent(TComponent* owner);
    virtual ~TComponent();
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    TComponent* Owner() const { return FOwner; }
    int ComponentCount() const { return static_cast<int>(FComponents.size()); }
    TComponent* Components(int index) const;  // nullptr outside the range
    QString Name() const { return FName; }
    void SetName(const QString& name) { FName = name; }
    std::uint32_t ComponentState() const { return FComponentState; }
    bool IsLoading() const { return FComponentState & csLoading; }
    bool IsDestroying() const { return FComponentState & csDestroying; }

    // Both sides are told when the other is destroyed.
    void FreeNotification(TComponent* other);
    void RemoveFreeNotification(TComponent* other);
    // Lets OTHER go from one property: the link is dropped only when neither side still refers to
    // the other through another property (a menu that is both a control's PopupMenu and a grid's
    // drop-down menu stays watched until the last one lets it go).
    void ReleaseFreeNotification(TComponent* other);
    void InsertComponent(TComponent* c);
    void RemoveComponent(TComponent* c);
    // Destroys every owned component now (a most-derived destructor calls it when the owned
    // components must still see a whole owner).
    void DestroyComponents();
    // Loading brackets: BeginLoading sets csLoading; Loaded clears it (override to finish set-up).
    void BeginLoading() { FComponentState |= csLoading; }
    virtual void Loaded();
    void SetDesigning(bool on);

    std::intptr_t Tag = 0;

protected:
    virtual void Notification(TComponent* component, TOperation operation);
    // Whether a property of this component still refers to C; a class that keeps references
    // answers for each of them (and asks its base).
    virtual bool RefersTo(const TComponent* c) const {
        (void)c;
        return false;
    }
    void SetComponentState(std::uint32_t flag, bool on) {
        on ? FComponentState |= flag : FComponentState &= ~flag;
    }

private:
    TComponent* FOwner = nullptr;
    std::vector<TComponent*> FComponents;
    std::vector<TComponent*> FFreeNotifies;
    QString FName;
    std::uint32_t FComponentState = 0;
};

// ---- controls -------------------------------------------------------------------------------

enum TMouseButton { mbLeft, mbRight, mbMiddle };
using TCursor = int;
enum : TCursor {
    crDefault = 0,
    crNone = -1,
    crArrow = -2,
    crCross = -3,
    crIBeam = -4,
    crSizeNESW = -6,
    crSizeNS = -7,
    crSizeNWSE = -8,
    crSizeWE = -9,
    crUpArrow = -10,
    crHourGlass = -11,
    crDrag = -12,
    crNoDrop = -13,
    crHSplit = -14,
    crVSplit = -15,
    crMultiDrag = -16,
    crSQLWait = -17,
    crNo = -18,
    crAppStart = -19,
    crHelp = -20,
    crHandPoint = -21,
    crSizeAll = -22,
};

enum TControlStyleFlag : std::uint32_t {
    csAcceptsControls = 0x1,
    csCaptureMouse = 0x2,
    csClickEvents = 0x8,
    csFramed = 0x10,
    csSetCaption = 0x20,
    csOpaque = 0x40,
    csDoubleClicks = 0x80,
    csNoStdEvents = 0x1000,
    csParentBackground = 0x2000,
};
enum TControlStateFlag : std::uint32_t {
    csLButtonDown = 0x1,
    csClicked = 0x2,
    csFocusing = 0x10,
    csCreating = 0x20,
    csCustomPaint = 0x80,
    csDestroyingHandle = 0x100,
};

// Size limits of a control (0: no limit), applied to every bounds change and while the user
// sizes a form.
struct TSizeConstraints {
    int MinWidth = 0, MinHeight = 0, MaxWidth = 0, MaxHeight = 0;
    friend bool operator==(const TSizeConstraints&, const TSizeConstraints&) = default;
};
// Horizontal alignment of a control's text.
enum TAlignment : std::uint8_t { taLeftJustify, taRightJustify, taCenter };

// Where a control docks inside its parent's AdjustClientRect (alNone: its own bounds).
enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };
// The parent's edges a control without alignment keeps its distance to when the parent's client
// area changes size; left and right (top and bottom) together stretch it.
enum TAnchorKind : std::uint8_t { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };
using TAnchors = std::uint8_t;

class TPopupMenu;

using TNotifyEvent = std::function<void(TControl* sender)>;
using TMouseEvent =
    std::function<void(TControl* sender, TMouseButton button, TShiftState shift, int x, int y)>;
using TMouseMoveEvent = std::function<void(TControl* sender, TShiftState shift, int x, int y)>;
using TKeyEvent = std::function<void(TControl* sender, std::uint16_t& key, TShiftState shift)>;
using TKeyPressEvent = std::function<void(TControl* sender, char16_t& key)>;
using TMouseWheelEvent =
    std::function<void(TControl* sender, TShiftState shift, int wheelDelta, TPoint mousePos, bool& handled)>;
using TMouseWheelUpDownEvent =
    std::function<void(TControl* sender, TShiftState shift, TPoint mousePos, bool& handled)>;

class TControl : public TComponent {
public:
    explicit TControl(TComponent* owner);
    ~TControl() override;

    // Messages.
    LRESULT Perform(std::uint32_t msg, WPARAM wParam = 0, LPARAM lParam = 0);
    virtual void WndProc(TMessage& message);
    virtual void Dispatch(TMessage& message);
    virtual void DefaultHandler(TMessage& message);

    // Geometry: bounds in the parent's client coordinates.
    int Left() const { return FLeft; }
    int Top() const { return FTop; }
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    TRect BoundsRect() const { return Bounds(FLeft, FTop, FWidth, FHeight); }
    virtual void SetBounds(int left, int top, int width, int height);
    const TSizeConstraints& Constraints() const { return FConstraints; }
    void SetConstraints(const TSizeConstraints& c);
    // Width and height limited by the constraints.
    void ConstrainSize(int& width, int& height) const;
    TAlign Align() const { return FAlign; }
    void SetAlign(TAlign v);
    TAnchors Anchors() const { return FAnchors; }
    void SetAnchors(TAnchors v) { FAnchors = v; }
    // Scaling for another screen resolution: the control's bounds (and its font when it has its
    // own) by m / d, rounded to nearest; a windowed control scales its children first. ScaleBy
    // runs ChangeScale, which descendants extend with what else they size.
    void ScaleBy(int m, int d) { ChangeScale(m, d); }
    virtual void ChangeScale(int m, int d);
    // The menu a right click (WM_CONTEXTMENU) offers; nullptr passes the request to the parent.
    TPopupMenu* PopupMenu() const { return FPopupMenu; }
    void SetPopupMenu(TPopupMenu* menu);
    void SetLeft(int v) { SetBounds(v, FTop, FWidth, FHeight); }
    void SetTop(int v) { SetBounds(FLeft, v, FWidth, FHeight); }
    void SetWidth(int v) { SetBounds(FLeft, FTop, v, FHeight); }
    void SetHeight(int v) { SetBounds(FLeft, FTop, FWidth, v); }
    virtual TRect ClientRect() const;
    int ClientWidth() const { return ClientRect().Width(); }
    int ClientHeight() const { return ClientRect().Height(); }
    // Where this control's client (0,0) lies in screen coordinates (the form's client origin is
    // its position on the screen).
    virtual TPoint ClientOrigin() const;
    TPoint ClientToScreen(TPoint p) const;
    TPoint ScreenToClient(TPoint p) const;

    TWinControl* Parent() const { return FParent; }
    virtual void SetParent(TWinControl* parent);
    bool HasParent() const { return FParent != nullptr; }

    bool Visible() const { return FVisible; }
    void SetVisible(bool v);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    // Visible with every parent visible, up to a form that is shown.
    virtual bool Showing() const;
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool v);
    // Enabled here and in every parent.
    bool IsEnabledChain() const;

    TFont& Font() { return FFont; }
    const TFont& Font() const { return FFont; }
    bool ParentFont() const { return FParentFont; }
    void SetParentFont(bool v);
    TColor Color() const { return FColor; }
    void SetColor(TColor v);
    bool ParentColor() const { return FParentColor; }
    void SetParentColor(bool v);
    TCursor Cursor() const { return FCursor; }
    void SetCursor(TCursor v);
    QString Hint() const { return FHint; }
    void SetHint(const QString& v) { FHint = v; }
    bool ShowHint() const { return FShowHint; }
    void SetShowHint(bool v) { FShowHint = v; }
    QString Text() const { return FText; }
    void SetText(const QString& v);
    QString Caption() const { return FText; }
    void SetCaption(const QString& v) { SetText(v); }

    std::uint32_t ControlStyle() const { return FControlStyle; }
    void SetControlStyle(std::uint32_t v) { FControlStyle = v; }
    std::uint32_t ControlState() const { return FControlState; }

    bool MouseCapture() const;
    void SetMouseCapture(bool on);

    // Painting.
    virtual void Invalidate();
    virtual void Update();
    void Repaint() {
        Invalidate();
        Update();
    }
    void Refresh() { Repaint(); }

    // A unique serial for safe references from queues (a new control never reuses one).
    std::uint64_t Serial() const { return FSerial; }

    TNotifyEvent OnClick, OnDblClick, OnResize, OnMouseEnter, OnMouseLeave;
    TMouseEvent OnMouseDown, OnMouseUp;
    TMouseMoveEvent OnMouseMove;
    TMouseWheelEvent OnMouseWheel;
    TMouseWheelUpDownEvent OnMouseWheelDown, OnMouseWheelUp;

protected:
    // The framework's steps. Overrides call the base to keep the events firing.
    virtual void Click();
    virtual void DblClick();
    virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
    virtual void MouseMove(TShiftState shift, int x, int y);
    virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
    virtual bool DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos);
    virtual bool DoMouseWheelDown(TShiftState shift, TPoint mousePos);
    virtual bool DoMouseWheelUp(TShiftState shift, TPoint mousePos);
    virtual void Resize();
    virtual void Paint() {}

    // Message handlers (each also reachable by overriding Dispatch or WndProc).
    virtual void WMLButtonDown(TMessage& m);
    virtual void WMLButtonDblClk(TMessage& m);
    virtual void WMLButtonUp(TMessage& m);
    virtual void WMRButtonDown(TMessage& m);
    virtual void WMRButtonUp(TMessage& m);
    virtual void WMMButtonDown(TMessage& m);
    virtual void WMMButtonUp(TMessage& m);
    virtual void WMMouseMove(TMessage& m);
    virtual void WMMouseWheel(TMessage& m);
    virtual void CMMouseWheel(TMessage& m);
    virtual void WMCancelMode(TMessage& m);
    virtual void WMSize(TMessage& m);
    virtual void CMEnabledChanged(TMessage& m);
    virtual void CMVisibleChanged(TMessage& m);
    virtual void CMFontChanged(TMessage& m);
    virtual void CMColorChanged(TMessage& m);
    virtual void CMParentFontChanged(TMessage& m);
    virtual void CMParentColorChanged(TMessage& m);
    virtual void CMMouseEnter(TMessage& m);
    virtual void CMMouseLeave(TMessage& m);
    virtual void CMHitTest(TMessage& m);
    // The designer asks whether the control handles a press itself (LParam: the client point,
    // MakeLParam(x, y)); a non-zero answer keeps the press from the designer.
    virtual void CMDesignHitTest(TMessage& m) { DefaultHandler(m); }
    virtual void WMContextMenu(TMessage& m);
    void Notification(TComponent* component, TOperation operation) override;
    bool RefersTo(const TComponent* c) const override;

    void SetControlState(std::uint32_t flag, bool on) { on ? FControlState |= flag : FControlState &= ~flag; }
    void DoMouseDown(TMessage& m, TMouseButton button, TShiftState extra);
    void DoMouseUp(TMessage& m, TMouseButton button);

    int FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;
    bool FVisible = true;

private:
    friend class TWinControl;
    TWinControl* FParent = nullptr;
    bool FEnabled = true;
    TFont FFont;
    bool FParentFont = true;
    TColor FColor = clWindow;
    bool FParentColor = false;
    TCursor FCursor = crDefault;
    QString FHint, FText;
    bool FShowHint = false;
    TSizeConstraints FConstraints;
    TAlign FAlign = alNone;
    TAnchors FAnchors = akLeft | akTop;
    TPopupMenu* FPopupMenu = nullptr;
    std::uint32_t FControlStyle = csCaptureMouse | csClickEvents | csDoubleClicks;
    std::uint32_t FControlState = 0;
    int FWheelAccumulator = 0;
    std::uint64_t FSerial = 0;
};

// ---- windowed controls ----------------------------------------------------------------------

class THostWidget;

// How a layered window is shown (see layered.h): with LWA_ALPHA in Flags the whole window at
// Alpha (0 transparent … 255 opaque), with LWA_COLORKEY pixels of Key left out.
struct TLayeredAttributes {
    bool Layered = false;
    TColor Key = 0;
    std::uint8_t Alpha = 255;
    std::uint32_t Flags = 0;
    bool operator==(const TLayeredAttributes&) const = default;
};

// A control with its own window: children, the keyboard focus, a tab order, a retained surface
// that WM_PAINT renders into, and timers.
class TWinControl : public TControl {
public:
    explicit TWinControl(TComponent* owner);
    ~TWinControl() override;

    // Children, in creation order, and the tab order of the windowed ones.
    int ControlCount() const { return static_cast<int>(FControls.size()); }
    TControl* Controls(int index) const;
    void InsertControl(TControl* c);
    void RemoveControl(TControl* c);
    bool ContainsControl(const TControl* c) const;
    // The deepest visible child (or grandchild) at a client point; disabled ones only if asked.
    TControl* ControlAtPos(TPoint p, bool allowDisabled, bool allowWinControls = true) const;
    int TabOrder() const;
    void SetTabOrder(int v);
    bool TabStop() const { return FTabStop; }
    void SetTabStop(bool v) { FTabStop = v; }
    void GetTabOrderList(std::vector<TWinControl*>& list) const;

    // The window. It is created on demand (HandleNeeded, or when shown in a parent that has one)
    // and destroyed with the control or by DestroyHandle.
    bool HandleAllocated() const { return FWidget != nullptr; }
    void HandleNeeded();
    TWinControl* Handle() {
        HandleNeeded();
        return this;
    }
    void DestroyHandle();
    QWidget* Widget() const;
    // Places the window where the bounds say (after a change of window flags, for example).
    void SyncWidgetGeometry();
    // The window's shape inside its bounds, in its own coordinates (what the window system calls
    // a window's region); empty for the whole rectangle. A child window is cut further to its
    // parent's client area, so its shape is kept however it is moved.
    const QRegion& WindowShape() const { return FWindowShape; }
    void SetWindowShape(const QRegion& shape);
    // The layered-window state, kept while the window does not exist and applied by the host
    // window whenever it is created (layered.h has the calls that set it).
    const TLayeredAttributes& LayeredAttributes() const { return FLayered; }
    void SetLayeredAttributes(const TLayeredAttributes& a);

    // Border inset between the bounds and the client area (0 for no border).
    int BorderWidth() const { return FBorderWidth; }
    void SetBorderWidth(int v);
    // The non-client area on each side (Left, Top, Right, Bottom hold widths): the border by
    // default. A control that adds to it (scroll bars, for example) overrides this, paints the
    // extra area in WM_NCPAINT and calls NonClientChanged when the widths change.
    virtual TRect NonClientInsets() const { return {FBorderWidth, FBorderWidth, FBorderWidth, FBorderWidth}; }
    void NonClientChanged();
    // Asks for the non-client area to be painted again (after the client, at the next paint).
    void InvalidateFrame();
    // A canvas over the whole window, non-client area included, for drawing outside WM_PAINT.
    std::unique_ptr<TCanvas> GetWindowCanvas();
    // Moves the pixels of `scroll` (client coordinates; nullptr: the whole client area, child
    // controls included) by (dx, dy) within `clip` and invalidates the area left uncovered; the
    // part of the invalid region inside `scroll` moves along.
    void ScrollWindow(int dx, int dy, const TRect* scroll = nullptr, const TRect* clip = nullptr);
    TRect ClientRect() const override;
    TPoint ClientOrigin() const override;
    void SetBounds(int left, int top, int width, int height) override;
    void ChangeScale(int m, int d) override;
    // Lays the aligned children out inside AdjustClientRect's rectangle (on every resize, and when
    // an aligned child changes its bounds, visibility or alignment), and moves or stretches the
    // anchored ones by the change of the client size.
    void Realign();
    // The part of the client area aligned children fill (a frame or a header may shrink it).
    virtual void AdjustClientRect(TRect& rect) const { rect = ClientRect(); }

    // Focus.
    bool Focused() const;
    virtual bool CanFocus() const;
    void SetFocus();

    // Painting. InvalidateRect collects the area (client coordinates, nullptr: all) and queues a
    // paint; Update paints what is invalid now; WM_SETREDRAW(0) holds painting back.
    void Invalidate() override;
    void InvalidateRect(const TRect* r, bool erase);
    void Update() override;
    bool RedrawEnabled() const { return FRedraw; }
    QRegion InvalidRegion() const { return FInvalid; }
    // The retained image of the whole window (border included).
    const QImage& Surface() const { return FSurface; }
    // Pixel of the surface at a client point (clNone outside).
    TColor SurfacePixel(int x, int y) const;

    // Sends a notification (WM_COMMAND with the code in the high word) to the parent.
    void NotifyParent(std::uint16_t code);
    int ControlId() const { return FControlId; }
    void SetControlId(int v) { FControlId = v; }

    TKeyEvent OnKeyDown, OnKeyUp;
    TKeyPressEvent OnKeyPress;
    TNotifyEvent OnEnter, OnExit;

    // Runs a Qt event through the kernel (the host widget calls it; tests may too).
    bool HandleQtEvent(QEvent* event);

protected:
    virtual void CreateWnd();
    virtual void DestroyWnd();
    virtual void PaintWindow(TCanvas& canvas);
    void PaintControls(TCanvas& canvas, const QRegion& region);
    void BroadcastToChildren(TMessage& m);
    void NotifyControls(std::uint32_t msg);

    // Key steps.
    virtual void KeyDown(std::uint16_t& key, TShiftState shift);
    virtual void KeyPress(char16_t& key);
    virtual void KeyUp(std::uint16_t& key, TShiftState shift);
    virtual void DoEnter();
    virtual void DoExit();
    bool DoKeyDown(TMessage& m);
    bool DoKeyPress(TMessage& m);
    bool DoKeyUp(TMessage& m);

    void Dispatch(TMessage& message) override;
    void DefaultHandler(TMessage& message) override;
    virtual void WMKeyDown(TMessage& m);
    virtual void WMSysKeyDown(TMessage& m);
    virtual void WMKeyUp(TMessage& m);
    virtual void WMSysKeyUp(TMessage& m);
    virtual void WMChar(TMessage& m);
    virtual void WMSetFocus(TMessage& m);
    virtual void WMKillFocus(TMessage& m);
    virtual void WMPaint(TMessage& m);
    virtual void WMEraseBkgnd(TMessage& m);
    virtual void WMNCPaint(TMessage& m);
    virtual void WMCommand(TMessage& m);
    virtual void WMNotify(TMessage& m);
    virtual void WMTimer(TMessage& m) { DefaultHandler(m); }
    virtual void WMGetDlgCode(TMessage& m) { DefaultHandler(m); }
    virtual void CNKeyDown(TMessage& m);
    virtual void CNKeyUp(TMessage& m);
    virtual void CNChar(TMessage& m);
    virtual void CMEnter(TMessage& m);
    virtual void CMExit(TMessage& m);
    virtual void CMDialogKey(TMessage& m);
    virtual void CMDialogChar(TMessage& m);
    virtual void CMChildKey(TMessage& m);
    void WMSize(TMessage& m) override;
    // After each Realign (a scrolling control recomputes its range here).
    virtual void ControlsAligned() {}
    void CMVisibleChanged(TMessage& m) override;
    void CMEnabledChanged(TMessage& m) override;
    void CMFontChanged(TMessage& m) override;
    void CMColorChanged(TMessage& m) override;

    // Paints what is invalid now (the synchronous part of Update and of the host's paint).
    void PaintInvalid();
    // The canvas that paint handlers and outside-paint drawing use (surface, client origin).
    TCanvas& WindowCanvas() { return FCanvas; }

private:
    friend class TControl;
    friend class TForm;
    friend class THostWidget;
    friend class TGraphicControl;
    void ResizeSurface();
    void ScheduleScreenUpdate();
    void ApplyQtCursor();
    void ApplyLayered();
    TLayeredAttributes FLayered;
    QRegion FWindowShape;
    std::vector<TControl*> FControls;
    std::vector<TWinControl*> FTabList;
    bool FTabStop = false;
    int FBorderWidth = 0;
    int FControlId = 0;
    THostWidget* FWidget = nullptr;
    QImage FSurface;
    TCanvas FCanvas;
    QRegion FInvalid;  // client coordinates
    bool FEraseNeeded = false;
    bool FNCInvalid = false;
    bool FRedraw = true;
    int FPaintDepth = 0;
    int FAligning = 0;
    TSize FAnchorClient{-1, -1};  // the client size the anchored children were last placed for
    bool FInQtPaint = false;      // the screen is being refreshed already
};

// A windowed control that paints itself (override Paint, draw on Canvas).
class TCustomControl : public TWinControl {
public:
    explicit TCustomControl(TComponent* owner);
    // Inside WM_PAINT: clipped to the area being painted. Outside: draws straight into the
    // retained surface, and the screen shows it at its next refresh.
    TCanvas& Canvas() { return WindowCanvas(); }

protected:
    void PaintWindow(TCanvas& canvas) override;
};

// A control without a window that paints on its parent's surface.
class TGraphicControl : public TControl {
public:
    explicit TGraphicControl(TComponent* owner);
    ~TGraphicControl() override;
    TCanvas& Canvas();
    void Invalidate() override;
    void Update() override;
    void SetBounds(int left, int top, int width, int height) override;

protected:
    void Dispatch(TMessage& message) override;

private:
    friend class TWinControl;
    void PaintOn(TCanvas& parentCanvas, const QRegion& region);
    TCanvas FCanvas;
};

// The form (top-level window) that contains a control, or nullptr.
TForm* GetParentForm(const TControl* control);
// A live control from a window argument of a message (nullptr for anything else).
TWinControl* FindControl(std::uintptr_t handle);
inline std::uintptr_t HandleOf(const TWinControl* c) {
    return reinterpret_cast<std::uintptr_t>(c);
}
// A live control of any kind at an address, checked against the kernel's registry.
bool IsLiveControl(const TControl* c);

}  // namespace ui
