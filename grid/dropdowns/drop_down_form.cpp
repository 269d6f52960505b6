// The pop-up form of a drop-down and the drop button at the edit's right edge.
#include "grid/dropdowns/drop_down.h"

#include "grid/support/draw_gradient.h"
#include "grid/support/theme_binding.h"
#include "platform/ui/application.h"
#include "platform/ui/platform_facts.h"
#include "platform/ui/timers.h"

namespace grid {

using namespace ui;

// ---- TDropDownForm ------------------------------------------------------------------------------

TDropDownForm::TDropDownForm(TComponent* owner) : TPopupForm(owner) {
    // The form is set up to close as a cancel: Deactivated passes CancelOnDeActivate to
    // DoHideDropDown, so a loss of activation discards the choice unless the owner of the form
    // clears this flag.
    Shadow = true;
    CancelOnDeActivate = true;
}

void TDropDownForm::AdjustClientRect(TRect& rect) const {
    rect = ClientRect();
    // The client area shrinks by the border width on all four sides, so aligned children such as
    // the header and footer strips stay off the frame that PaintWindow draws. With a border of 2,
    // a 200 by 100 form leaves children 196 by 96. Without an edit the full client rectangle is
    // used.
    if (DuvAdevAvoz) {
        const int b = DuvAdevAvoz->DropDownBorderWidth;
        rect = rect.Inflate(-b, -b);
    }
}

void TDropDownForm::PaintWindow(TCanvas& canvas) {
    TPopupForm::PaintWindow(canvas);
    if (!DuvAdevAvoz) return;
    const TZvCustomDropDown& e = *DuvAdevAvoz;
    const int b = e.DropDownBorderWidth;
    const TRect r = ClientRect().Inflate(-b, -b);
    // Two colours give a gradient, the first alone a plain fill. With DropDownColor at clNone
    // nothing is painted here and the base class background stays, even if DropDownColorTo is set.
    if (e.DropDownColor != clNone && e.DropDownColorTo != clNone) {
        DrawGradient(canvas, e.DropDownColor, e.DropDownColorTo, 80, r, e.DropDownGradient == gdHorizontal);
    } else if (e.DropDownColor != clNone) {
        canvas.Brush.SetColor(e.DropDownColor);
        canvas.FillRect(r);
    }
    if (b > 0) {
        canvas.Pen.SetWidth(b);
        canvas.Pen.SetColor(e.DropDownBorderColor);
        // A clear brush keeps Rectangle from filling over the background just painted.
        canvas.Brush.SetStyle(bsClear);
        TRect frame = ClientRect();
        // A wide pen is centred on its path, so the left and top edges move in by half the width
        // to keep the stroke inside the form: 1 pixel for a border of 2, none for a border of 1.
        frame.Left += b / 2;
        frame.Top += b / 2;
        canvas.Rectangle(frame);
        // Pen width and brush style go back to their defaults, as later drawing on the same canvas
        // would otherwise inherit the thick pen and the clear brush.
        canvas.Pen.SetWidth(1);
        canvas.Brush.SetStyle(bsSolid);
    }
}

void TDropDownForm::InitializeAndUpdate() {
    if (!DuvAdevAvoz) return;
    TZvCustomDropDown& e = *DuvAdevAvoz;
    // A strip is created the first time the edit wants it visible and is then kept. Later calls
    // attach it again, which copies the edit's current appearance and rebuilds the buttons, and
    // hide or show it instead of deleting it.
    if (FHeader) {
        FHeader->Attach(&e);
        FHeader->SetVisible(e.DropDownHeader().Visible());
    } else if (e.DropDownHeader().Visible()) {
        FHeader = new TZvHeader(this);
        FHeader->SetParent(this);
        FHeader->SetHeight(e.DropDownHeader().Height);
        FHeader->Attach(&e);
        FHeader->SetAlign(alTop);
    }
    // The handlers are copied on each call, for a new strip as well as a kept one, so a handler
    // changed on the edit takes effect at the next update.
    if (FHeader) {
        FHeader->OnDrawBackGround = e.OnDrawHeader;
        FHeader->OnGetText = e.OnGetHeaderText;
    }
    if (FFooter) {
        FFooter->Attach(&e);
        FFooter->SetVisible(e.DropDownFooter().Visible());
    } else if (e.DropDownFooter().Visible()) {
        FFooter = new TZvFooter(this);
        FFooter->SetParent(this);
        FFooter->SetHeight(e.DropDownFooter().Height);
        FFooter->Attach(&e);
        FFooter->SetAlign(alBottom);
    }
    if (FFooter) {
        FFooter->OnDrawBackGround = e.OnDrawFooter;
        FFooter->OnGetText = e.OnGetFooterText;
    }
}

void TDropDownForm::Deactivated(std::uintptr_t activated) {
    // The time and the flag are recorded before the walk below, so they are set even when the
    // pop-up turns out to stay open.
    FDeActivate = GetTickCount();
    FDeactivated = true;
    // A window inside the pop-up, or owned by it, may take the activation.
    for (TControl* c = FindControl(activated); c;) {
        auto* form = dynamic_cast<TForm*>(c);
        // The walk climbs parents up to a top-level control. From a pop-up form it goes on to its
        // popup parent or, failing that, the control it was shown for; from any other top-level
        // control it ends. Meeting this form on the way means that the activation stayed within
        // the pop-up, for example in a second drop-down opened from a control inside it, so
        // nothing is closed.
        if (c->Parent()) {
            c = c->Parent();
        } else if (auto* popup = dynamic_cast<TPopupForm*>(form)) {
            c = popup->PopupParent() ? popup->PopupParent() : popup->ShownOwner();
        } else {
            c = nullptr;
        }
        if (c == this) return;
    }
    // With an edit attached the closing goes through DoHideDropDown, which is told whether to
    // cancel; a form without an edit is just hidden.
    if (DuvAdevAvoz)
        DuvAdevAvoz->DoHideDropDown(CancelOnDeActivate);
    else
        Hide();
}

void TDropDownForm::WndProc(TMessage& m) {
    switch (m.Msg) {
        case WM_ACTIVATE:
            TPopupForm::WndProc(m);
            // BlockActivate suppresses the reaction to activation in both directions, but the base
            // class has already handled the message by then.
            if (BlockActivate) return;
            if (LoWord(m.WParam) != WA_INACTIVE) {
                // The form holding the edit keeps its active caption.
                if (DuvAdevAvoz)
                    if (TForm* host = PopupRoot(GetParentForm(DuvAdevAvoz)))
                        SendMessage(host, WM_NCACTIVATE, 1, 0);
            } else if (Visible()) {
                // For a deactivation LParam carries the handle of the window being activated,
                // which Deactivated needs for its walk. The Visible test above keeps a form that
                // is already hidden from being closed a second time.
                Deactivated(static_cast<std::uintptr_t>(m.LParam));
            }
            return;
        case WM_NCHITTEST: {
            // The two halves of LParam are signed screen coordinates. The cast to 16 signed bits
            // matters on a monitor left of or above the primary one: 0xFFF6 must be read as -10,
            // not 65526.
            const TPoint p =
                ScreenToClient({static_cast<std::int16_t>(LoWord(static_cast<std::uintptr_t>(m.LParam))),
                                static_cast<std::int16_t>(HiWord(static_cast<std::uintptr_t>(m.LParam)))});
            // The bottom right corner reports itself as a sizing corner when the form is sizeable.
            // In a form 200 wide and 150 high that is the area with x above 190 and y above 140.
            m.Result = Sizeable && p.X > Width() - 10 && p.Y > Height() - 10 ? HTBOTTOMRIGHT : HTNOWHERE;
            return;
        }
        case WM_SIZING:
            TPopupForm::WndProc(m);
            if (OnSizing) OnSizing(this);
            return;
        // Asks for the arrow keys and all other keys, so that dialog key handling does not take
        // them for moving the focus.
        case WM_GETDLGCODE: m.Result = DLGC_WANTARROWS | DLGC_WANTALLKEYS; return;
        case CM_VISIBLECHANGED:
            TPopupForm::WndProc(m);
            // WParam is 0 when the form is being hidden. OnHide runs after the base class, so the
            // handler finds the change already processed.
            if (m.WParam == 0 && OnHide) OnHide(this);
            return;
        case WM_DESTROY:
            // OnDestroy runs before the base class handles the message, while the window handle
            // still exists.
            if (OnDestroy) OnDestroy(this);
            TPopupForm::WndProc(m);
            return;
        default: TPopupForm::WndProc(m); return;
    }
}

// ---- TDuvAdevAvozSpeedButton --------------------------------------------------------------------

TDuvAdevAvozSpeedButton::TDuvAdevAvozSpeedButton(TComponent* owner) : TSpeedButton(owner) {
    // Visual styles came with version 6 of the common controls; with an older version Themed stays
    // false and the classic drawing is used.
    FIsWinXP = PlatformFacts().CommonControlsMajor > 5;
}

void TDuvAdevAvozSpeedButton::SetButtonStyle(TButtonStyle v) {
    FButtonStyle = v;
    Invalidate();
}

void TDuvAdevAvozSpeedButton::SetEtched(bool v) {
    FEtched = v;
    Invalidate();
}

void TDuvAdevAvozSpeedButton::SetFocused(bool v) {
    // DrawControlBorder of the edit calls this each time it draws the border, so an unchanged
    // value must not cause another repaint.
    if (v == FFocused) return;
    FFocused = v;
    Invalidate();
}

void TDuvAdevAvozSpeedButton::Dispatch(TMessage& m) {
    TSpeedButton::Dispatch(m);
    if (m.Msg == CM_MOUSEENTER || m.Msg == CM_MOUSELEAVE) {
        // The hover flag selects the hot look in both paint methods, and changing it needs a
        // repaint.
        FHot = m.Msg == CM_MOUSEENTER;
        Invalidate();
    }
}

bool TDuvAdevAvozSpeedButton::Themed() const {
    const TThemeLibrary& lib = DropDownThemeLibrary();
    // IsThemeActive is a bound function pointer, so it is tested for null before it is called. The
    // result is asked for afresh on each paint, which lets the button follow a theme switched on
    // or off at run time.
    return FIsWinXP && lib.Bound && lib.IsThemeActive && lib.IsThemeActive();
}

bool TDuvAdevAvozSpeedButton::Pressed() const {
    // FUp overrides the state: while it is set, the button is drawn as not pressed even if State
    // says down or exclusive.
    return (State() == ui::bsDown || State() == ui::bsExclusive) && !FUp;
}

void TDuvAdevAvozSpeedButton::Paint() {
    TCanvas& c = Canvas();
    if (FButtonStyle == bsDropDown)
        PaintDropDown(c);
    else
        PaintButton(c);
}

namespace {

void DrawArrow(TCanvas& c, TColor colour) {
    // Pen and brush share the colour, which makes the triangle solid. Its points are fixed: a base
    // from x 5 to 11 at y 7 and the tip at 8, 10, centred across a button 16 pixels wide.
    c.Pen.SetColor(colour);
    c.Brush.SetColor(colour);
    c.Polygon({{5, 7}, {11, 7}, {8, 10}});
}

// Draws a themed part; false when the theme does not open (the caller then draws the classic look).
bool DrawThemed(TCanvas& c, const TWinControl* window, const QString& cls, int part, int state,
                const TRect& r) {
    const TThemeLibrary& lib = DropDownThemeLibrary();
    if (!lib.Bound || !lib.OpenThemeData) return false;
    HTHEME theme = lib.OpenThemeData(window, cls);
    // A theme that does not open leaves nothing to close. Once open, the handle is closed whether
    // or not the drawing succeeded.
    if (!theme) return false;
    const bool drawn = lib.DrawThemeBackground(theme, c, part, state, r, nullptr);
    lib.CloseThemeData(theme);
    return drawn;
}

}  // namespace

void TDuvAdevAvozSpeedButton::PaintDropDown(TCanvas& c) {
    // The colours come from the edit button that owns this one, and the enabled and read-only
    // state from the edit that owns that button. Either cast can give null, so the code below
    // tests both.
    auto* owner = dynamic_cast<TDropDownEditButton*>(Owner());
    auto* edit = owner ? dynamic_cast<TZvCustomDropDown*>(owner->Owner()) : nullptr;
    const TRect client = ClientRect();
    // Without a button colour the standard looks are tried in order: a glyph on a plain face, the
    // themed combo box part, then the classic button with an arrow.
    if (!owner || owner->ButtonColor == clNone) {
        if (!Glyph().Empty()) {
            c.Brush.SetColor(clBtnFace);
            c.Pen.SetColor(0x808080);
            c.Rectangle(client);
            // A glyph smaller than the button is centred, a larger one starts at 0. A glyph 10
            // wide in a button 16 wide is drawn at x 3.
            const int gx = Glyph().Width() < Width() ? (Width() - Glyph().Width()) / 2 : 0;
            const int gy = Glyph().Height() < Height() ? (Height() - Glyph().Height()) / 2 : 0;
            // Transparency is set on a local copy, so the button's own glyph keeps its setting.
            TBitmap g;
            g.Assign(&Glyph());
            g.Transparent = true;
            c.Draw(gx, gy, g);
            return;
        }
        if (Themed()) {
            // The newer common controls draw the part one pixel to the right; older ones need it
            // inflated by one and moved by two.
            TRect r =
                PlatformFacts().WindowsMajor >= 6 ? client.Offset(1, 0) : client.Inflate(1, 1).Offset(2, 0);
            int state = 1;
            // The order gives the priority: a disabled or read-only edit shows state 4 even under
            // the mouse, and pressed (3) wins over hot (2).
            if (!(owner && owner->Enabled() && edit && edit->Enabled() && !edit->ReadOnly()))
                state = 4;
            else if (Pressed())
                state = 3;
            else if (FHot)
                state = 2;
            // If the themed part cannot be drawn, control falls through to the classic look below.
            if (DrawThemed(c, Parent(), QStringLiteral("combobox"), 1, state, r)) return;
        }
        // The base class draws the button first; the lines then go over its top and left edges,
        // and the arrow comes last so that nothing covers it.
        TSpeedButton::Paint();
        c.Pen.SetColor(clBtnFace);
        c.MoveTo(Width() - 2, 0);
        c.LineTo(0, 0);
        c.LineTo(0, Height() - 1);
        c.Pen.SetColor(clWhite);
        c.MoveTo(Width() - 3, 1);
        c.LineTo(1, 1);
        c.LineTo(1, Height() - 2);
        DrawArrow(c, clBlack);
        return;
    }
    // From here on owner is not null and has a button colour, as the branch above has returned in
    // the other cases.
    const bool pressed = Pressed();
    TColor face = pressed ? owner->ButtonColorDown : FHot ? owner->ButtonColorHot : owner->ButtonColor;
    TColor text = pressed ? owner->ButtonTextColorDown
                  : FHot  ? owner->ButtonTextColorHot
                          : owner->ButtonTextColor;
    // A pressed or hot colour left at clNone falls back to the normal one; text without a normal
    // colour becomes black.
    if (face == clNone) face = owner->ButtonColor;
    if (text == clNone) text = owner->ButtonTextColor != clNone ? owner->ButtonTextColor : clBlack;
    c.Brush.SetColor(face);
    c.FillRect(client);
    // A line in the edit's border colour down the left side separates the button from the text.
    // This is why SetBorderColor of the edit also repaints the button.
    if (edit && edit->BorderColor() != clNone) {
        c.Pen.SetColor(edit->BorderColor());
        c.MoveTo(0, 0);
        c.LineTo(0, Height());
    }
    DrawArrow(c, text);
}

void TDuvAdevAvozSpeedButton::PaintButton(TCanvas& c) {
    auto* owner = dynamic_cast<TDropDownEditButton*>(Owner());
    auto* edit = owner ? dynamic_cast<TZvCustomDropDown*>(owner->Owner()) : nullptr;
    // The caption uses the edit's font. If the button is not owned through an edit button by a
    // drop-down edit, the canvas font stays as it is.
    if (edit) c.Font.Assign(edit->Font());
    const TRect client = ClientRect();
    const bool down = State() == ui::bsDown;
    if (Themed()) {
        c.FillRect(client);
        // Disabled comes before pressed and pressed before hot, the same priority as in
        // PaintDropDown.
        const int state = !Enabled() ? 4 : Pressed() ? 3 : FHot ? 2 : 1;
        DrawThemed(c, Parent(), QStringLiteral("button"), 1, state, {0, 0, Width() + 1, Height() + 1});
        TRect r = client.Inflate(-2, -2);
        if (!Glyph().Empty()) {
            int x = r.Left, y = r.Top;
            // Next to a caption the glyph stays near the left edge; alone it is centred. A glyph
            // 16 wide in an area of 40 starts 12 pixels in.
            if (!ButtonCaption.isEmpty())
                x = r.Left + 2;
            else if (Glyph().Width() < r.Width())
                x = r.Left + (r.Width() - Glyph().Width()) / 2;
            if (Glyph().Height() < r.Height()) y = r.Top + (r.Height() - Glyph().Height()) / 2;
            // Glyph and caption move by one pixel while the button is down, so the content seems
            // to sink with the face.
            if (down) x += 1, y += 1;
            TBitmap g;
            g.Assign(&Glyph());
            g.Transparent = true;
            c.Draw(x, y, g);
        }
        if (!ButtonCaption.isEmpty()) {
            c.Brush.SetStyle(bsClear);
            TRect t = client.Inflate(-3, -1);
            if (down) t = t.Offset(1, 1);
            if (Glyph().Empty()) {
                c.DrawText(ButtonCaption, t, DT_CENTER | DT_SINGLELINE | DT_VCENTER);
            } else {
                // The caption starts after the glyph with a gap of 2: with a glyph 16 wide, Left
                // goes from 3 to 21.
                t.Left += Glyph().Width() + 2;
                t = t.Offset(0, -1);
                c.DrawText(ButtonCaption, t, DT_LEFT | DT_SINGLELINE | DT_VCENTER);
            }
            c.Brush.SetStyle(bsSolid);
        }
        return;
    }
    // The flat look needs no theme. The edge is etched or raised, and BF_FLAT flattens it while
    // the button is down.
    if (Flat()) {
        c.Brush.SetColor(clBtnFace);
        c.FillRect(client);
        TRect e{0, 0, Width() + 1, Height() + 1};
        c.DrawEdge(e, Etched() ? EDGE_ETCHED : EDGE_RAISED, BF_RECT | (down ? BF_FLAT : 0u));
        if (!Glyph().Empty()) {
            TRect g = client.Inflate(-3, -3);
            if (down) g = g.Offset(1, 1);
            DrawTransparentGlyph(c, Glyph(), clBtnFace,
                                 {g.Left, g.Top, g.Left + Glyph().Width(), g.Top + Glyph().Height()});
        }
        if (!ButtonCaption.isEmpty()) {
            c.Brush.SetStyle(bsClear);
            TRect t = client.Inflate(-3, -1);
            if (down) t = t.Offset(1, 1);
            c.DrawText(ButtonCaption, t, DT_CENTER | DT_SINGLELINE | DT_VCENTER);
            c.Brush.SetStyle(bsSolid);
        }
        return;
    }
    // A button that is neither themed nor flat is left entirely to the base class.
    TSpeedButton::Paint();
}

// ---- TDropDownEditButton ------------------------------------------------------------------------

TDropDownEditButton::TDropDownEditButton(TComponent* owner) : TWinControl(owner) {
    // This control is just a holder for the inner button: it accepts no dropped controls and takes
    // no caption, and csOpaque says that it covers its whole area.
    SetControlStyle((ControlStyle() & ~(csAcceptsControls | csSetCaption)) | csOpaque);
    // The inner button must be owned by this control, since its paint methods reach the colours
    // and the edit through Owner().
    FButton = new TDuvAdevAvozSpeedButton(this);
    FButton->SetParent(this);
    FButton->SetVisible(true);
    FButton->SetEnabled(Enabled());
    FButton->SetButtonStyle(bsDropDown);
    // The click is reported on the release of the left button, wherever it happens.
    FButton->OnMouseUp = [this](TControl*, TMouseButton button, TShiftState, int, int) {
        if (button == mbLeft && OnClick) OnClick(this);
    };
    // The width given here has no effect, because SetBounds replaces it with FBWidth. The call
    // comes after the button is created so that the button gets its size too.
    SetBounds(Left(), Top(), 16, 25);
}

void TDropDownEditButton::SetButtonWidth(int v) {
    // FBWidth is stored first, as SetBounds takes the width from it and not from its argument.
    FBWidth = v;
    SetBounds(Left(), Top(), v, Height());
}

void TDropDownEditButton::SetBounds(int left, int top, int, int height) {
    // The width is fixed by FBWidth whatever the caller passes, so a layout can change the
    // position and height but not the width. The inner button fills the whole control.
    TWinControl::SetBounds(left, top, FBWidth, height);
    if (FButton) FButton->SetBounds(0, 0, FBWidth, height);
}

void TDropDownEditButton::Dispatch(TMessage& m) {
    TWinControl::Dispatch(m);
    // The inner button follows the enabled state of this control at run time; in the designer it
    // is left alone.
    if (m.Msg == CM_ENABLEDCHANGED && FButton && !(ComponentState() & csDesigning))
        FButton->SetEnabled(Enabled());
}

void TDropDownEditButton::Notification(TComponent* component, TOperation operation) {
    TWinControl::Notification(component, operation);
    // Clears the pointer when the control it refers to is being destroyed, so it cannot dangle.
    if (operation == opRemove && component == FocusControl) FocusControl = nullptr;
}

}  // namespace grid
