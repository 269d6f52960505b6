/*
 * Paints a flat or Metro look over what the platform date picker has already drawn. The inherited
 * WndProc handles a message first; after WM_PAINT, AfterPaint lays the drop button, flat frame and
 * border on top, and after WM_NCPAINT the frame and NCBorders follow. Enter, exit and mouse
 * messages update the focus and hover flags, which the drawing code reads, so a flag has to be set
 * before the drawing it affects. The virtual hooks decide which message paints the flat frame and
 * whether the pointer counts while designing.
 */
#include "grid/editing/date_picker_look.h"

#include "grid/support/office_style.h"
#include "grid/support/theme_binding.h"
#include "platform/ui/application.h"
#include "platform/ui/screen.h"
#include "platform/ui/theme.h"

namespace grid::datepickerlook {

using namespace ui;

// The system and common controls checks are made once, here. The button is two pixels wider than a
// vertical scroll bar: a 17-pixel bar gives 19.
TFlatDatePicker::TFlatDatePicker(TComponent* owner) : TDateTimePicker(owner) {
    FButtonWidth = GetSystemMetrics(SM_CXVSCROLL) + 2;
    FIsWinXP = IsWindowsXPOrLater();
    FIsThemed = IsComCtl32Version6();
}

void TFlatDatePicker::SetMetroStyle(bool v) {
    FMetroStyle = v;
    // The frame may be painted by WM_PAINT or by WM_NCPAINT, so both the client and the frame are
    // invalidated, here and in the setters below.
    Invalidate();
    InvalidateFrame();
}

void TFlatDatePicker::SetBorderColor(TColor v) {
    FBorderColor = v;
    Invalidate();
    InvalidateFrame();
}

void TFlatDatePicker::SetCtl3D(bool v) {
    FCtl3D = v;
    Invalidate();
    InvalidateFrame();
}

void TFlatDatePicker::SetBorderStyle(TBorderStyle v) {
    FBorderStyle = v;
    Invalidate();
    InvalidateFrame();
}

bool TFlatDatePicker::UseVisualStyles() const {
    const TThemeLibrary& lib = ThemeLibrary();
    // IsThemeActive is a bound function pointer, tested before it is called. Asking each time lets
    // a theme switched on or off at run time take effect at the next drawing.
    return FIsThemed && lib.Bound && lib.IsThemeActive && lib.IsThemeActive();
}

bool TFlatDatePicker::AnyMouseButtonDown() const {
    return GetKeyState(VK_LBUTTON) < 0 || GetKeyState(VK_RBUTTON) < 0;
}

bool TFlatDatePicker::IsActive() const {
    // CM_ENTER sets no focus flag while designing, so there an enabled picker counts as active.
    if (ComponentState() & csDesigning) return Enabled();
    return FMouseInControl || FHasFocus;
}

TRect TFlatDatePicker::DropButtonRect() const {
    // With client and window 100 wide, a height of 21 and a button width of 19, this is 83..100 by
    // 0..21, shrunk to 84..99 by 1..20.
    return TRect{ClientWidth() - FButtonWidth + 2, 0, Width(), Height()}.Inflate(-1, -1);
}

// ---- painting -----------------------------------------------------------------------------------

// After the platform picker has painted: nothing more for the 3-D look outside Metro or before
// Vista; else the native button is covered by ours (not for the time kind, whose spin buttons
// stay), then the frame.
void TFlatDatePicker::AfterPaint() {
    if ((FCtl3D && !IsMetro()) || !HasLocaleInfoEx()) return;
    std::unique_ptr<TCanvas> dc = GetWindowCanvas();
    if (!dc) return;
    const int cr = ClientWidth();
    if (IsMetro() && Kind() != dtkTime) {
        if (FIsThemed) {
            dc->Brush.SetStyle(bsSolid);
            dc->Brush.SetColor(Color());
            if (UseVisualStyles())
                dc->FillRect({cr - FButtonWidth - ThemedEraseOffset(), 1, cr, Height()});
            else
                dc->FillRect({cr - FButtonWidth - 2, 4, cr - 2, Height() - 4});
        }
        DrawButton(*dc);
    }
    if (FrameInPaint() && !FCtl3D) DrawFlatFrame(*dc, HasLocaleInfoEx() && !UseVisualStyles());
    // DrawButton left the button strip clipped out so that the flat frame could not cross it; that
    // limit ends here.
    dc->ResetClip();
    DrawBorder();
}

// With a ButtonColor the button is a plain fill and a drawn arrow; without one it is the themed
// part, or the classic frame control. Both ways end by excluding the button strip from the clip,
// which affects whatever is drawn later on the same canvas.
void TFlatDatePicker::DrawButton(TCanvas& c) {
    const TRect r = DropButtonRect();
    const int cw = ClientWidth();
    const bool held = AnyMouseButtonDown();
    if (ButtonColor != clNone) {
        TColor fill = ButtonColor;
        if (FButtonHover) fill = held ? ButtonColorDown : ButtonColorHot;
        // A hot or down colour left at clNone falls back to the normal one.
        if (fill == clNone) fill = ButtonColor;
        c.Brush.SetStyle(bsSolid);
        c.Brush.SetColor(fill);
        c.FillRect({r.Left + 2, r.Top, r.Right, r.Bottom});
        if (ButtonBorderColor != clNone) {
            c.Pen.SetColor(ButtonBorderColor);
            c.MoveTo(r.Left, r.Top);
            c.LineTo(r.Left, r.Bottom);
        }
        TColor arrow = held && ButtonTextColorDown != clNone ? ButtonTextColorDown : ButtonTextColor;
        if (arrow == clNone) arrow = clBlack;
        const int L = r.Left, T = r.Top;
        c.Pen.SetColor(arrow);
        c.Brush.SetColor(arrow);
        // A triangle pointing down: for a button at 84, 1 its corners are (89, 8), (95, 8) and
        // (92, 11).
        c.Polygon({{L + 5, T + 7}, {L + 11, T + 7}, {L + 8, T + 10}});
    } else {
        bool drawn = false;
        if (UseVisualStyles()) {
            // Hot remains only for an enabled, hovered button with no mouse button down and the
            // list closed.
            int state = CBXS_HOT;
            if (!IsEnabledChain())
                state = CBXS_DISABLED;
            else if (held && DroppedDown())
                state = CBXS_PRESSED;
            else if (held || !FButtonHover || DroppedDown())
                state = CBXS_NORMAL;
            drawn = DrawThemedPart(c, this, QStringLiteral("combobox"), CP_DROPDOWNBUTTON, state, r);
        }
        // Reached with visual styles off, and also when the themed part could not be drawn.
        if (!drawn)
            c.DrawFrameControl(r, DFC_SCROLL,
                               DFCS_SCROLLCOMBOBOX | (IsEnabledChain() ? std::uint32_t{DFCS_FLAT}
                                                                       : std::uint32_t{DFCS_INACTIVE}));
    }
    c.ExcludeClipRect(TRect{cw - FButtonWidth - 4, 0, cw + 2, Height()});
}

void TFlatDatePicker::DrawFlatFrame(TCanvas& c, bool secondOutline) {
    const int W = Width(), H = Height();
    // Without a border style the outline takes the parent's colour and blends in. A themed picker
    // uses the fixed frame colour, whatever FBorderColor holds.
    TColor pen = FBorderStyle == bsNone ? (Parent() ? Parent()->Color() : clBtnFace)
                 : FIsThemed            ? ThemedFrameColor
                                        : FBorderColor;
    c.Pen.SetColor(pen);
    c.MoveTo(0, H);
    c.LineTo(0, 0);
    c.LineTo(W - 1, 0);
    c.LineTo(W - 1, H - 1);
    c.LineTo(0, H - 1);
    if (FBorderStyle == bsSingle) {
        c.Pen.SetColor(Parent() ? Parent()->Color() : clBtnFace);
        c.MoveTo(1, H - 2);
        c.LineTo(1, 1);
        c.LineTo(W - 1, 1);
    }
    // Drawn last, one pixel inside the first outline, so it covers the parent-coloured lines of
    // bsSingle.
    if (secondOutline) {
        c.Pen.SetColor(pen);
        c.MoveTo(1, H);
        c.LineTo(1, 1);
        c.LineTo(W - 2, 1);
        c.LineTo(W - 2, H - 2);
        c.LineTo(0, H - 2);
    }
}

// Draws at once on the window's canvas instead of waiting for a paint message, so focus and mouse
// handlers can call it directly.
void TFlatDatePicker::DrawBorder() {
    if (!IsMetro()) return;
    // An enabled picker without frame colours has nothing to draw; a disabled one goes on, as
    // DrawBorders has frames for it.
    if (Enabled() && FBorderColor == clNone && FocusBorderColor == clNone) return;
    if (!HandleAllocated()) return;
    std::unique_ptr<TCanvas> dc = GetWindowCanvas();
    if (!dc) return;
    DrawBorders(*dc);
    if (!(FIsWinXP && UseVisualStyles())) DrawButtonFace(*dc);
}

void TFlatDatePicker::DrawBorders(TCanvas& c) {
    TRect r{0, 0, Width(), Height()};
    c.Brush.SetStyle(bsSolid);
    if (!Enabled() && FIsThemed && !DisabledBorder) {
        c.Brush.SetColor(ThemedFrameColor);
        c.FrameRect(r);
        return;
    }
    TColor colour = FBorderColor;
    // The focus colour wins while focused, and also stands in when there is no border colour; the
    // check further down then drops it without focus.
    if (FBorderColor == clNone || (FHasFocus && FocusBorderColor != clNone)) colour = FocusBorderColor;
    // Neither colour is set. Coming from DrawBorder, this means a disabled picker: two nested
    // frames in the surrounding colour, then one in the picker's own.
    if (colour == clNone) {
        const bool focusFrame = FocusBorder && (FMouseInControl || FHasFocus);
        const TColor outer = focusFrame ? clBtnFace : (Parent() ? Parent()->Color() : clBtnFace);
        if (focusFrame) c.DrawEdge(r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
        c.Brush.SetColor(outer);
        c.FrameRect(r);
        r = r.Inflate(-1, -1);
        c.FrameRect(r);
        r = r.Inflate(-1, -1);
        c.Brush.SetColor(Color());
        c.FrameRect(r);
        return;
    }
    // Only a focus frame colour, and no focus: no frame.
    if (FBorderColor == clNone && !FHasFocus) return;
    c.Brush.SetColor(colour);
    c.FrameRect(r);
}

void TFlatDatePicker::DrawButtonFace(TCanvas& c) {
    const int cw = ClientWidth(), ch = ClientHeight();
    // Keeps the middle of the button out of the clip, so only a rim around the arrow is painted.
    c.ExcludeClipRect(TRect{cw - FButtonWidth + 4, 4, cw - 4, ch - 4});
    TRect r = TRect{cw - FButtonWidth - 2, 0, Width(), Height()}.Inflate(-2, -2);
    if (IsActive()) {
        c.DrawEdge(r, EDGE_RAISED, BF_RECT | (DroppedDown() ? std::uint32_t{BF_FLAT} : 0u));
    } else {
        TRect f = r;
        f.Top += 1;
        f.Bottom -= 1;
        f.Right -= 1;
        c.Brush.SetStyle(bsSolid);
        c.Brush.SetColor(clBtnFace);
        c.FillRect(f);
    }
    c.ExcludeClipRect(r);
}

// Restores the Metro border after a non-client repaint, for a disabled themed picker or where a
// focus colour is in play.
void TFlatDatePicker::NCBorders() {
    if (!Enabled() && UseVisualStyles() && !DisabledBorder) DrawBorder();
    if (FocusBorderColor != clNone && (FHasFocus || FBorderColor != clNone)) DrawBorder();
}

// ---- messages -----------------------------------------------------------------------------------

void TFlatDatePicker::WndProc(TMessage& m) {
    const bool designing = ComponentState() & csDesigning;
    switch (m.Msg) {
        case WM_PAINT:
            TDateTimePicker::WndProc(m);
            AfterPaint();
            return;
        case WM_NCPAINT:
            TDateTimePicker::WndProc(m);
            // The frame painted with the client is painted again over a repainted border.
            if (!FCtl3D && (FrameInPaint() ? HasLocaleInfoEx() : FBorderColor != clNone)) {
                if (std::unique_ptr<TCanvas> dc = GetWindowCanvas())
                    DrawFlatFrame(*dc, FrameInPaint() && !UseVisualStyles());
            }
            NCBorders();
            m.Result = 0;
            return;
        case CM_ENTER:
        case CM_EXIT:
            TDateTimePicker::WndProc(m);
            if (designing) return;
            FHasFocus = m.Msg == CM_ENTER;
            DrawBorder();
            return;
        case CM_MOUSEENTER:
            TDateTimePicker::WndProc(m);
            if (designing && !HoverWhileDesigning()) return;
            if (Enabled()) {
                FMouseInControl = true;
                DrawBorder();
            }
            // DrawBorder does not redraw the button painted by AfterPaint, so a full repaint is
            // requested as well.
            if (FIsWinXP) Invalidate();
            return;
        case CM_MOUSELEAVE:
            TDateTimePicker::WndProc(m);
            if (designing && !HoverWhileDesigning()) return;
            if (Enabled()) {
                FMouseInControl = false;
                DrawBorder();
            }
            // No mouse move arrives once the pointer is outside, so the button's hover ends here.
            FButtonHover = false;
            if (FIsWinXP) Invalidate();
            return;
        default: break;
    }
    TDateTimePicker::WndProc(m);
}

void TFlatDatePicker::MouseMove(TShiftState shift, int x, int y) {
    TDateTimePicker::MouseMove(shift, x, y);
    // Only x counts: at width 100 with a 19-pixel button, 82 to 99 is hover. A repaint is asked
    // for only when the answer changes, not on every move.
    const bool hover = x > Width() - FButtonWidth && x < Width();
    if (hover != FButtonHover) {
        FButtonHover = hover;
        Invalidate();
    }
}

}  // namespace grid::datepickerlook
