/*
 * Implements a self-drawn check box and a small arrow-shaped panel. Mouse, keyboard and hover
 * events on the box set flags and invalidate it; Paint later turns those flags and the check state
 * into a themed or classic picture. Toggling goes through SetChecked and SetState, which schedule
 * the repaint. A transparent box first copies its parent's pixels, optionally keeping them in a
 * bitmap that must be dropped when the box moves or resizes. The arrow panel builds a region from
 * a fixed outline once and uses it both as window shape and as paint clip.
 */
#include "grid/core/check_arrow.h"

#include <QPolygon>
#include <QWidget>

#include "platform/ui/application.h"
#include "platform/ui/platform_facts.h"
#include "platform/ui/theme.h"

namespace grid {

// Needs Windows 5.1 or later, an active theme and common controls above version 5; if one is
// missing, the box is sized and drawn in the classic way. BoxRect and Paint both ask here, so size
// and drawing agree.
bool ThemedControlsActive() {
    const ui::TPlatformFacts& f = ui::PlatformFacts();
    const bool xp = f.WindowsMajor > 5 || (f.WindowsMajor == 5 && f.WindowsMinor >= 1);
    return xp && ui::IsThemeActive() && f.CommonControlsMajor > 5;
}

// ---- check box --------------------------------------------------------------------------------

TZvCheckBox::TZvCheckBox(ui::TComponent* owner)
    : TCustomControl(owner), FBkgBmp(std::make_unique<ui::TBitmap>()) {
    SetBounds(Left(), Top(), 98, 20);
    SetCaption(QStringLiteral("TZvCheckBox"));
    SetTabStop(true);
    // The box fires Click itself, once its state has changed.
    SetControlStyle(ControlStyle() & ~std::uint32_t{ui::csClickEvents});
}

TZvCheckBox::~TZvCheckBox() = default;

void TZvCheckBox::SetState(TCheckBoxState value) {
    if (value == FState) return;
    FState = value;
    // Only the 20-pixel strip on the side holding the box is invalidated, since the caption does
    // not depend on the state.
    const ui::TRect strip = FAlignment == ui::taRightJustify
                                ? ui::Rect(ClientWidth() - 20, 0, ClientWidth(), ClientHeight())
                                : ui::Rect(0, 0, 20, ClientHeight());
    InvalidateRect(&strip, true);
}

void TZvCheckBox::SetChecked(bool value) {
    SetState(value ? ui::cbChecked : ui::cbUnchecked);
    Invalidate();
}

void TZvCheckBox::Toggle() {
    // ReadOnly blocks user toggling only; SetChecked and SetState still change the state from
    // code.
    if (!ReadOnly) SetChecked(!Checked());
}

void TZvCheckBox::SetButtonVertAlign(ui::TTextLayout value) {
    FBtnVAlign = value;
    Invalidate();
}

void TZvCheckBox::SetAlignment(ui::TAlignment value) {
    FAlignment = value;
    Invalidate();
}

void TZvCheckBox::SetTransparent(bool value) {
    FTransparent = value;
    // Drops the stored background so that the next transparent paint copies the parent afresh.
    FBkgCache = false;
    Invalidate();
}

void TZvCheckBox::SetTransparentChaching(bool value) {
    FTransparentCaching = value;
    FBkgCache = false;
    Invalidate();
}

void TZvCheckBox::SetBounds(int left, int top, int width, int height) {
    // The stored background shows the old place and size, so a real change of bounds discards it.
    // Setting identical bounds keeps it. The comparison must come before the inherited call, which
    // updates the current values.
    if (FTransparent && (left != Left() || top != Top() || width != Width() || height != Height()))
        FBkgCache = false;
    TCustomControl::SetBounds(left, top, width, height);
}

// The single source for the box's place, used for painting and invalidation. In a control 20
// pixels high, a centred box starts at 20 / 2 - 6 = 4, the same as the top layout.
ui::TRect TZvCheckBox::BoxRect() const {
    const bool themed = ThemedControlsActive();
    const int size = themed ? 14 : 13;
    const int x = FAlignment == ui::taRightJustify ? ClientWidth() - (themed ? 15 : 13) : 0;
    int y = 4;
    if (FBtnVAlign == ui::tlCenter)
        y = ClientHeight() / 2 - 6;
    else if (FBtnVAlign == ui::tlBottom)
        y = ClientHeight() - (themed ? 14 : 17);
    return ui::Bounds(x, y, size, size);
}

void TZvCheckBox::InvalidateBox(bool erase) {
    const ui::TRect b = BoxRect();
    // 16 by 16 pixels cover both the 13-pixel classic box and the 14-pixel themed one.
    const ui::TRect r = ui::Bounds(b.Left, b.Top, 16, 16);
    InvalidateRect(&r, erase);
}

// The parent's pixels under the box, as the parent last painted them.
void TZvCheckBox::PaintParentBackground(ui::TCanvas& c) {
    // A stored copy is drawn without looking at the parent again, so with caching on, later
    // changes in the parent do not show until the copy is dropped.
    if (FTransparentCaching && FBkgCache) {
        c.Draw(0, 0, *FBkgBmp);
        return;
    }
    ui::TWinControl* parent = Parent();
    if (!parent) return;
    const ui::TRect insets = parent->NonClientInsets();
    // Left and Top count from the parent's client area, while its surface includes the frame,
    // hence the added insets.
    const QImage under = parent->Surface().copy(Left() + insets.Left, Top() + insets.Top, Width(), Height());
    FBkgBmp->LoadFromImage(under);
    FBkgCache = FTransparentCaching;
    c.Draw(0, 0, *FBkgBmp);
}

void TZvCheckBox::Paint() {
    ui::TCanvas& c = Canvas();
    c.Font.Assign(Font());
    // The background has to go first, because it covers the whole control, and box and caption are
    // drawn over it.
    if (FTransparent) PaintParentBackground(c);

    const ui::TRect box = BoxRect();
    const bool enabled = IsEnabledChain();
    bool drawn = false;
    if (ThemedControlsActive()) {
        if (ui::HTHEME theme = ui::OpenThemeData(this, QStringLiteral("button"))) {
            // Each check state has a run of four theme states in the order normal, hot, pressed,
            // disabled. A checked box held down gives 5 + 2 = 7.
            const int base = FState == ui::cbChecked ? 5 : FState == ui::cbGrayed ? 9 : 1;
            const int step = !enabled ? 3 : FDown ? 2 : FHot ? 1 : 0;
            drawn = ui::DrawThemeBackground(theme, c, 3, base + step, box);
            ui::CloseThemeData(theme);
        }
    }
    // Also reached when the theme cannot be opened or its drawing fails, so a box is still drawn.
    if (!drawn) {
        std::uint32_t state = ui::DFCS_BUTTONCHECK;
        if (FState == ui::cbChecked) state |= ui::DFCS_CHECKED;
        if (FState == ui::cbGrayed || !enabled) state |= ui::DFCS_INACTIVE;
        c.DrawFrameControl(ui::Bounds(box.Left, box.Top, 13, 13), ui::DFC_BUTTON, state);
    }

    ui::TRect tr = ClientRect();
    if (FAlignment == ui::taRightJustify) {
        tr.Right -= 9;
        tr.Left = 0;
    } else {
        tr.Left += 9;
    }
    // With the box on the left, the caption starts at 9 + 6 = 15, just clear of a 14-pixel box.
    tr.Top += 4;
    tr.Left += 6;
    c.Brush.SetStyle(ui::bsClear);
    std::uint32_t flags = ui::DT_LEFT | ui::DT_SINGLELINE;
    if (Ellipsis) flags |= ui::DT_END_ELLIPSIS;
    const QString caption = Caption();
    if (enabled) {
        c.Font.SetColor(Font().Color());
        ui::TRect r = tr;
        c.DrawText(caption, r, flags);
    } else {
        // The disabled look is a white copy one pixel down and right with gray text over it, so
        // the white must be drawn first.
        ui::TRect shadow = tr.Offset(1, 1);
        c.Font.SetColor(ui::clWhite);
        c.DrawText(caption, shadow, flags);
        c.Font.SetColor(ui::clGray);
        ui::TRect r = tr;
        c.DrawText(caption, r, flags);
    }
    c.Brush.SetStyle(ui::bsSolid);
    if (Focused()) {
        ui::TRect m = tr;
        // DT_CALCRECT only measures: m shrinks to the caption's size and the focus frame is fitted
        // around the text.
        c.DrawText(caption, m, flags | ui::DT_CALCRECT);
        c.DrawFocusRect(ui::Rect(tr.Left - 2, tr.Top, tr.Left + m.Width() + 1, tr.Top + m.Height() + 1));
    }
}

void TZvCheckBox::WndProc(ui::TMessage& m) {
    switch (m.Msg) {
        case ui::WM_ERASEBKGND:
            // Reporting the erase as done keeps the default fill from running, since Paint
            // supplies the parent's pixels itself.
            if (FTransparent) {
                m.Result = 1;
                return;
            }
            break;
        case ui::CM_MOUSEENTER:
            FHot = true;
            InvalidateBox(false);
            break;
        case ui::CM_MOUSELEAVE:
            FHot = false;
            InvalidateBox(false);
            break;
        case ui::CM_DIALOGCHAR:
            // The caption's accelerator works only while the box is visible and enabled along its
            // whole parent chain. A handled key returns at once and does not reach the inherited
            // handler.
            if (ui::IsAccel(static_cast<char16_t>(m.WParam), Caption()) && IsEnabledChain() && Visible()) {
                Toggle();
                if (TabStop() && CanFocus()) SetFocus();
                m.Result = 1;
                return;
            }
            break;
        case ui::WM_SETFOCUS:
        case ui::WM_KILLFOCUS: Invalidate(); break;
        default: break;
    }
    TCustomControl::WndProc(m);
}

void TZvCheckBox::MouseDown(ui::TMouseButton button, ui::TShiftState shift, int x, int y) {
    TCustomControl::MouseDown(button, shift, x, y);
    if (button != ui::mbLeft || !IsEnabledChain()) return;
    FDown = true;
    // FMouseDown records that the press began here, while FDown is only the pressed look and
    // changes as the pointer moves.
    FMouseDown = true;
    if (!Focused() && CanFocus()) SetFocus();
    // Capture keeps the moves and the release coming here even when the pointer leaves the box.
    SetMouseCapture(true);
    InvalidateBox(false);
}

void TZvCheckBox::MouseMove(ui::TShiftState shift, int x, int y) {
    TCustomControl::MouseMove(shift, x, y);
    if (!MouseCapture() || !FMouseDown) return;
    // Dragging out releases the pressed look and dragging back restores it; comparing with FDown
    // avoids a repaint for every move.
    const bool inside = ClientRect().Contains({x, y});
    if (inside != FDown) {
        FDown = inside;
        InvalidateBox(false);
    }
}

void TZvCheckBox::MouseUp(ui::TMouseButton button, ui::TShiftState shift, int x, int y) {
    SetMouseCapture(false);
    // The press is remembered before the flags are cleared, so Toggle and Click already run with
    // the box released.
    const bool pressed = FMouseDown;
    FMouseDown = false;
    FDown = false;
    // Counts as a click only if the press began here, the pointer is still over the control and
    // the box has the focus; releasing outside cancels it.
    if (button == ui::mbLeft && pressed && x >= 0 && x <= Width() && y >= 0 && y <= Height() && Focused()) {
        Toggle();
        // Click comes after Toggle, so a handler sees the new state.
        Click();
    }
    InvalidateBox(true);
    TCustomControl::MouseUp(button, shift, x, y);
}

void TZvCheckBox::KeyDown(std::uint16_t& key, ui::TShiftState shift) {
    TCustomControl::KeyDown(key, shift);
    // The inherited call runs first and takes the key by reference, so a handler that changes it
    // decides what is tested here.
    if (key == ui::VK_SPACE) {
        FDown = true;
        InvalidateBox(false);
    } else if (key == ui::VK_RETURN && ReturnIsTab) {
        // Return is swallowed and a Tab key press is posted in its place, so it is handled after
        // this message is finished.
        key = 0;
        ui::PostMessage(this, ui::WM_KEYDOWN, ui::VK_TAB, 0);
    }
}

void TZvCheckBox::KeyUp(std::uint16_t& key, ui::TShiftState shift) {
    TCustomControl::KeyUp(key, shift);
    // FDown must still be set, so a space pressed in another control and released here does not
    // toggle the box.
    if (key == ui::VK_SPACE && FDown) {
        FDown = false;
        Toggle();
        Click();
        InvalidateBox(true);
    }
}

// ---- arrow window -----------------------------------------------------------------------------

namespace {

// Corner points in pixels, in drawing order, with the outline's box starting at 0, 0. The
// constructor derives region and panel size from them, so changing a point changes both.
std::array<ui::TPoint, 7> ArrowOutline(TArrowDirection dir) {
    switch (dir) {
        case arrUp: return {{{5, 0}, {10, 5}, {7, 5}, {7, 9}, {3, 9}, {3, 5}, {0, 5}}};
        case arrDown: return {{{3, 0}, {7, 0}, {7, 4}, {9, 4}, {5, 8}, {1, 4}, {3, 4}}};
        case arrLeft: return {{{0, 3}, {0, 7}, {4, 7}, {4, 10}, {8, 5}, {4, 0}, {4, 3}}};
        case arrRight: return {{{0, 5}, {4, 10}, {4, 7}, {8, 7}, {8, 3}, {4, 3}, {4, 0}}};
    }
    return {};
}

}  // namespace

TArrowWindow::TArrowWindow(ui::TComponent* owner, TArrowDirection direction)
    : TPanel(owner), FDir(direction) {
    SetVisible(false);
    BevelOuter = ui::bvNone;
    BevelInner = ui::bvNone;
    SetColor(ui::clLime);
    FArrow = ArrowOutline(direction);
    QPolygon polygon;
    int right = 0, bottom = 0;
    for (const ui::TPoint& p : FArrow) {
        polygon << QPoint(p.X, p.Y);
        right = std::max(right, p.X);
        bottom = std::max(bottom, p.Y);
    }
    FRegion = QRegion(polygon, Qt::WindingFill);
    // The largest coordinate is itself a pixel, hence the added 1: the up arrow reaches 10 and 9,
    // which gives a panel of 11 by 10.
    SetBounds(0, 0, right + 1, bottom + 1);
    // An owner that is not a window control, or a null owner, leaves the panel without a parent,
    // and the caller then has to set one.
    if (auto* parent = dynamic_cast<ui::TWinControl*>(owner)) SetParent(parent);
}

// The kernel's windows are rectangles unless given a shape: this one has the arrow's.
void TArrowWindow::CreateWnd() {
    TPanel::CreateWnd();
    // The shape belongs to the window, so it can only be set after the inherited call has created
    // it, and it is set again each time the window is recreated.
    SetWindowShape(FRegion);
}

void TArrowWindow::Paint() {
    ui::TCanvas& c = Canvas();
    c.SaveDC();
    c.IntersectClipRect(ClientRect());
    // Intersecting with the current clip keeps the limits already in force, so the fill below
    // colours only the arrow. SaveDC and RestoreDC bracket this so that the clip does not outlast
    // the paint.
    c.SetClipRegion(c.ClipRegion().intersected(FRegion));
    c.Brush.SetStyle(ui::bsSolid);
    c.Brush.SetColor(Color());
    c.FillRect(ClientRect());
    c.RestoreDC(-1);
}

}  // namespace grid
