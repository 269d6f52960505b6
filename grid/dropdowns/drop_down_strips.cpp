// The pop-up's header and footer strips, their appearances and buttons, and the strips' flat
// buttons.
#include "grid/dropdowns/drop_down.h"

#include "grid/support/draw_gradient.h"
#include "grid/support/html_render.h"
#include "platform/rtl/exceptions.h"
#include "platform/ui/application.h"
#include "platform/ui/image_list.h"
#include "platform/ui/label.h"
#include "platform/ui/timers.h"

namespace grid {

using namespace ui;

// ---- TDbgList -----------------------------------------------------------------------------------

void* TDbgList::ItemsEx(int index) const {
    // Valid indexes run from 0 to Count() - 1, so on an empty list each index raises the
    // exception.
    if (index < 0 || index >= Count()) throw rtl::Exception("Index out of bounds in list read access");
    return FItems[static_cast<std::size_t>(index)];
}

void TDbgList::SetItemsEx(int index, void* item) {
    if (index < 0 || index >= Count()) throw rtl::Exception("Index out of bounds in list write access");
    // The slot is overwritten without freeing the old item; its ownership stays with the caller.
    FItems[static_cast<std::size_t>(index)] = item;
}

// ---- appearances --------------------------------------------------------------------------------

TZvButtonAppearance::TZvButtonAppearance() {
    Font.SetName(QStringLiteral("Tahoma"));
    FColorHot = 0xF5F0E1;
    FColorHotTo = 0xF9D2B2;
    FColorDown = 0xF5D8CA;
    FColorDownTo = 0xF9BDA0;
    // The checked colours are derived from the hot pair, so they have to be computed after it is
    // set.
    FColorChecked = ShiftColor(FColorHot, -10, -10, 0);
    FColorCheckedTo = ShiftColor(FColorHotTo, -10, -10, 0);
    FColorDisabled = 0xF2F2F2;
    FBorderColorHot = 0x808080;
    FBorderColorDown = 0x800000;
    FBorderColorChecked = 0xFF0000;
    FBorderColorDisabled = 0x808080;
}

void TZvButtonAppearance::Assign(const TZvButtonAppearance& s) {
    SetBorderColor(s.BorderColor());
    SetBorderColorHot(s.BorderColorHot());
    SetBorderColorDown(s.BorderColorDown());
    SetBorderColorDisabled(s.BorderColorDisabled());
    SetBorderColorChecked(s.BorderColorChecked());
    SetColor(s.Color());
    SetColorTo(s.ColorTo());
    SetColorDown(s.ColorDown());
    SetColorDownTo(s.ColorDownTo());
    SetColorHot(s.ColorHot());
    SetColorHotTo(s.ColorHotTo());
    SetColorChecked(s.ColorChecked());
    SetColorCheckedTo(s.ColorCheckedTo());
    SetColorDisabled(s.ColorDisabled());
    SetColorDisabledTo(s.ColorDisabledTo());
    Gradient = s.Gradient;
}

void THeaderButton::SetCaption(const QString& v) {
    // Setting an equal value does not call Changed, so listeners are not made to refresh for
    // nothing. The other setters of this class below follow the same rule.
    if (v == FCaption) return;
    FCaption = v;
    Changed();
}

void THeaderButton::SetEnabled(bool v) {
    if (v == FEnabled) return;
    FEnabled = v;
    Changed();
}

void THeaderButton::SetWidth(int v) {
    if (v == FWidth) return;
    FWidth = v;
    Changed();
}

void THeaderButton::Assign(const THeaderButton& s) {
    // The fields are copied directly, without Changed, so code that assigns a single button has to
    // refresh its view itself.
    FCaption = s.FCaption;
    FImageIndex = s.FImageIndex;
    FEnabled = s.FEnabled;
    FWidth = s.FWidth;
    FHeight = s.FHeight;
}

void TFooterButton::Assign(const THeaderButton& s) {
    THeaderButton::Assign(s);
    // The source is seen as a header button here, so the result is read through its accessor
    // rather than its field.
    FModalResult = s.ModalResult();
}

TStripAppearance::TStripAppearance() {
    Font.SetName(QStringLiteral("Tahoma"));
}

void TStripAppearance::SetVisible(bool v) {
    if (v == FVisible) return;
    FVisible = v;
    // Of the members that AssignCommon copies, just the visibility reports a change, and just when
    // it differs.
    if (OnChange) OnChange();
}

void TStripAppearance::AssignColors(const TStripAppearance& s) {
    ColorTo = s.ColorTo;
    Color = s.Color;
    BorderColor = s.BorderColor;
    Font.Assign(s.Font);
    GradientDirection = s.GradientDirection;
}

void TStripAppearance::AssignCommon(const TStripAppearance& s) {
    AssignColors(s);
    Caption = s.Caption;
    ImageIndex = s.ImageIndex;
    BorderWidth = s.BorderWidth;
    // Height must be copied before SetVisible: that call can raise OnChange, and the strip's
    // AppearanceChanged then reads Height to size itself.
    Height = s.Height;
    SetVisible(s.Visible());
    ButtonAlignment = s.ButtonAlignment;
}

THeaderAppearance::THeaderAppearance() {
    FButtons.OnChange = [this] {
        // The handler is tested when the change happens, so it can be assigned at any time after
        // construction. The lambda holds the address of this object, which therefore must not move
        // in memory.
        if (OnButtonsChanged) OnButtonsChanged();
    };
}

void THeaderAppearance::Assign(const THeaderAppearance& s) {
    AssignCommon(s);
    FButtons.Assign(s.FButtons);
}

TFooterAppearance::TFooterAppearance() {
    FButtons.OnChange = [this] {
        if (OnButtonsChanged) OnButtonsChanged();
    };
}

void TFooterAppearance::Assign(const TFooterAppearance& s) {
    AssignCommon(s);
    // The size grip exists in the footer alone, so it is copied here and not in AssignCommon.
    SizeGrip = s.SizeGrip;
    FButtons.Assign(s.FButtons);
}

// ---- TZvButton ----------------------------------------------------------------------------------

TZvButton::TZvButton(TComponent* owner) : TCustomControl(owner) {
    SetBounds(Left(), Top(), 23, 22);
    SetControlStyle(ControlStyle() | csCaptureMouse | csClickEvents | csDoubleClicks | csOpaque);
    // The timer backs up CM_MOUSELEAVE. It starts when the mouse enters and, once the cursor is
    // found outside the button, clears the hover state and stops itself, so the button does not
    // stay hot if the leave message is missed.
    FUnHotTimer = new TTimer(this);
    FUnHotTimer->SetEnabled(false);
    FUnHotTimer->SetInterval(1);
    FUnHotTimer->SetOnTimer([this](TTimer*) {
        const TPoint p = ScreenToClient(GetCursorPos());
        if (!ClientRect().Contains(p)) {
            FUnHotTimer->SetEnabled(false);
            FMouseInControl = FHot = false;
            Invalidate();
        }
    });
}

TZvButton::~TZvButton() = default;

void TZvButton::SetDown(bool v) {
    // A check button toggles on its own and takes no account of its group.
    if (Style == tasCheck) {
        FDown = v;
        FState = v ? absDown : absUp;
        Invalidate();
        return;
    }
    if (GroupIndex == 0) return;  // an ungrouped push button is never down
    // A button of a group that is down cannot be raised by this call unless AllowAllUp is set, so
    // that one choice stays active; it goes up when another button of the group goes down.
    if (v == FDown || (FDown && !AllowAllUp)) return;
    FDown = v;
    FState = v ? absExclusive : absUp;
    Invalidate();
    if (v && Parent()) {
        for (int i = 0; i < Parent()->ControlCount(); ++i) {
            auto* other = dynamic_cast<TZvButton*>(Parent()->Controls(i));
            // Siblings of the same group are raised by writing their fields directly, because
            // their own SetDown would refuse when AllowAllUp is off.
            if (other && other != this && other->GroupIndex == GroupIndex && other->FDown) {
                other->AllowAllUp = AllowAllUp;
                other->FDown = false;
                other->FState = absUp;
                other->Invalidate();
            }
        }
    }
}

void TZvButton::CopyParentBackground() {
    // The parent's look is taken from its retained surface instead of asking it to paint again.
    auto* parent = Parent();
    // Without a retained surface there is nothing to copy, and the button draws on its canvas as
    // it is.
    if (!parent || parent->Surface().isNull()) return;
    TCanvas& c = Canvas();
    for (int y = 0; y < Height(); ++y)
        for (int x = 0; x < Width(); ++x) {
            // The position is shifted by Left() and Top() into the parent's coordinates. Pixels of
            // clNone are skipped, so they leave the canvas unchanged.
            const TColor px = parent->SurfacePixel(Left() + x, Top() + y);
            if (px != clNone) c.SetPixel(x, y, px);
        }
}

void TZvButton::Paint() {
    // Painting brings FState in line with Enabled(). Disabling also ends a press in progress, and
    // a button enabled again returns to exclusive if it is the one down in its group, otherwise to
    // up.
    if (!Enabled()) {
        FState = absDisabled;
        FDragging = false;
    } else if (FState == absDisabled) {
        FState = FDown && GroupIndex != 0 ? absExclusive : absUp;
    }
    if (Style == tasCheck && FDown) FState = absDown;
    CopyParentBackground();
    // Without an appearance just the parent's background is shown.
    if (!Appearance) return;
    const TZvButtonAppearance& a = *Appearance;
    TCanvas& c = Canvas();
    const TRect r = ClientRect();
    TColor color, colorTo, border;
    if (FState == absDisabled) {
        color = a.ColorDisabled(), colorTo = a.ColorDisabledTo(), border = a.BorderColorDisabled();
    } else if (FMouseDownInControl && FMouseInControl) {
        color = a.ColorDown(), colorTo = clNone, border = a.BorderColorDown();
    } else if (FDown) {
        color = a.ColorChecked(), colorTo = clNone, border = a.BorderColorChecked();
    } else if (FMouseInControl || Focused()) {
        color = a.ColorHot(), colorTo = clNone, border = a.BorderColorHot();
    } else {
        color = a.Color(), colorTo = a.ColorTo(), border = a.BorderColor();
    }
    DrawFilledRect(&c, r, color, colorTo, border, 1, a.Gradient);
    c.Font.Assign(a.Font);
    c.Brush.SetStyle(bsClear);
    DrawImageAndText(&c, r, Caption(), ImageIndex, Images);
    c.Brush.SetStyle(bsSolid);
}

void TZvButton::Dispatch(TMessage& m) {
    switch (m.Msg) {
        case CM_MOUSEENTER:
            TCustomControl::Dispatch(m);
            FMouseInControl = true;
            FHot = true;
            Invalidate();
            // Starts the check that ends the hover state if no leave message arrives.
            FUnHotTimer->SetEnabled(true);
            return;
        case CM_MOUSELEAVE:
            TCustomControl::Dispatch(m);
            FUnHotTimer->SetEnabled(false);
            FMouseInControl = FHot = false;
            Invalidate();
            return;
        case CM_DIALOGCHAR:
            // The accelerator in the caption works as a click. The result of 1 marks the character
            // as handled, so the search for a matching control ends here.
            if (IsAccel(static_cast<char16_t>(m.WParam), Caption()) && Enabled()) {
                Click();
                m.Result = 1;
                return;
            }
            TCustomControl::Dispatch(m);
            return;
        default: TCustomControl::Dispatch(m); return;
    }
}

void TZvButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TCustomControl::MouseDown(button, shift, x, y);
    if (button != mbLeft || !Enabled() || (ComponentState() & csDesigning)) return;
    FMouseDownInControl = true;
    // A button that is already down keeps its state, so a press does not turn absExclusive into
    // absDown.
    if (!FDown) FState = absDown;
    FDragging = true;
    Invalidate();
}

void TZvButton::MouseMove(TShiftState shift, int x, int y) {
    TCustomControl::MouseMove(shift, x, y);
    if (!FDragging) return;
    const bool inside = x >= 0 && x < ClientWidth() && y >= 0 && y <= ClientHeight();
    TZvButtonState s = inside ? absDown : absUp;
    // A button that is down keeps its look while the mouse is dragged over or off it; one that is
    // up follows the mouse.
    if (FDown) s = Style == tasCheck ? absDown : absExclusive;
    if (s != FState) {
        FState = s;
        Invalidate();
    }
}

void TZvButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    // The flag is saved first because it is cleared at once, yet it is needed at the end, after
    // the handlers have run.
    const bool wasDragging = FDragging;
    FDragging = false;
    FMouseDownInControl = false;
    if (wasDragging) {
        const bool inside = x >= 0 && x <= ClientWidth() - 1 && y >= 0 && y <= ClientHeight();
        // A grouped button changes state through SetDown, which applies the group rules, and just
        // when released inside. An ungrouped one springs back up, and a check button is then
        // toggled.
        if (GroupIndex != 0) {
            if (inside) SetDown(!FDown);
        } else {
            FState = absUp;
            FHot = false;
            if (Style == tasCheck && inside) SetDown(!FDown);
        }
        Invalidate();
    }
    TCustomControl::MouseUp(button, shift, x, y);
    // Handlers run by the base call may close the pop-up or rebuild the strip and so delete this
    // button. No member may be used before this test; wasDragging is a local copy.
    if (IsLiveControl(this) && wasDragging) {
        const bool under = ClientRect().Contains(ScreenToClient(GetCursorPos()));
        // A leave or enter message is sent according to the real cursor position, which sets the
        // hover flags and the timer right again after the press.
        Perform(under ? CM_MOUSEENTER : CM_MOUSELEAVE);
    }
}

void TZvButton::KeyDown(std::uint16_t& key, TShiftState shift) {
    if (key == VK_RETURN || key == VK_SPACE) {
        FState = absDown;
        FInternalClick = true;
        Click();
        FInternalClick = false;
    }
    TCustomControl::KeyDown(key, shift);
}

void TZvButton::Click() {
    // The result is handed to the form that holds the button, also when it stands for no choice.
    if (TForm* form = GetParentForm(this)) form->ModalResult = ModalResult;
    // CreateButtons sets the edit on footer buttons alone, so a header button does not close the
    // drop-down through its result.
    if (DuvAdevAvoz) {
        switch (ModalResult) {
            case mrOk:
            case mrCancel:
            case mrAbort:
            case mrIgnore:
            case mrYes:
            case mrNo:
            case mrAll:
            case mrNoToAll:
            case mrYesToAll: {
                // Cancel, abort, ignore, no and no-to-all close the drop-down as cancelled; ok,
                // yes, all and yes-to-all close it as accepted. Other results leave it open.
                const bool canceled = ModalResult == mrCancel || ModalResult == mrAbort ||
                                      ModalResult == mrIgnore || ModalResult == mrNo ||
                                      ModalResult == mrNoToAll;
                DuvAdevAvoz->DoHideDropDown(canceled);
                break;
            }
            default: break;
        }
    }
    if (!FInternalClick) TCustomControl::Click();
}

// ---- TZvHeader and TZvFooter --------------------------------------------------------------------

TZvStrip::TZvStrip(TComponent* owner, bool footer) : TCustomControl(owner), FFooter(footer) {
    // The concrete type of the appearance follows the footer flag, and the casts in Attach rely on
    // that pairing.
    if (footer)
        FAppearance = std::make_unique<TFooterAppearance>();
    else
        FAppearance = std::make_unique<THeaderAppearance>();
    FAppearance->OnChange = [this] { AppearanceChanged(); };
    SetControlStyle(ControlStyle() | csOpaque);
}

TZvStrip::~TZvStrip() {
    // The callback refers to this strip, so it is removed before the members are destroyed.
    FAppearance->OnChange = nullptr;
}

void TZvStrip::AppearanceChanged() {
    SetVisible(FAppearance->Visible());
    SetHeight(FAppearance->Height);
}

void TZvStrip::Attach(TZvCustomDropDown* edit) {
    // The notice from the previous edit is given up before the pointer is replaced, which also
    // makes it possible to attach the same edit again.
    if (FDuvAdevAvoz) FDuvAdevAvoz->RemoveFreeNotification(this);
    FDuvAdevAvoz = edit;
    if (edit) edit->FreeNotification(this);
    Images = edit ? edit->Images : nullptr;
    if (edit) {
        // The appearance is a copy, so later changes to the edit's settings show after the next
        // Attach. Assigning it can also change the strip's visibility and height through OnChange.
        if (FFooter)
            static_cast<TFooterAppearance&>(*FAppearance).Assign(edit->DropDownFooter());
        else
            static_cast<THeaderAppearance&>(*FAppearance).Assign(edit->DropDownHeader());
    }
    // The edit and the image list must be in place by now, since the buttons are built from them.
    // With a null edit the old buttons are removed and no new ones made.
    CreateButtons();
    Invalidate();
}

void TZvStrip::Notification(TComponent* component, TOperation operation) {
    TCustomControl::Notification(component, operation);
    if (operation == opRemove && component == FDuvAdevAvoz) FDuvAdevAvoz = nullptr;
}

bool TZvStrip::GripShows() const {
    // The grip needs a footer, the appearance setting and an edit whose drop-down can be resized.
    // Painting, hit testing and button layout all ask here, so they agree.
    return FFooter && FAppearance->ShowsSizeGrip() && FDuvAdevAvoz && FDuvAdevAvoz->DropDownSizeable;
}

TRect TZvStrip::ButtonArea() const {
    TRect r = ClientRect();
    if (FFooter) {
        // With the grip shown, 12 pixels on the right are kept free of buttons. A footer of 200 by
        // 24 then gives an area from 2 to 186 across and 2 to 22 down.
        r = {r.Left + 2, r.Top + 2, r.Right - 2 - (GripShows() ? 12 : 0), r.Bottom - 2};
    } else {
        r = {r.Left + 2, r.Top + 2, r.Right - 2, r.Bottom - 3};
    }
    return r;
}

void TZvStrip::CreateButtons() {
    // The old buttons are deleted before the list is cleared, because the list holds bare pointers
    // and does not free them.
    for (int i = FButtonList.Count() - 1; i >= 0; --i) delete static_cast<TZvButton*>(FButtonList.Items(i));
    FButtonList.Clear();
    if (!FDuvAdevAvoz) return;
    const TRect area = ButtonArea();
    const int h = area.Height();
    TStripAppearance& source = FFooter ? static_cast<TStripAppearance&>(FDuvAdevAvoz->DropDownFooter())
                                       : static_cast<TStripAppearance&>(FDuvAdevAvoz->DropDownHeader());
    TMeasuringCanvas measure;
    measure.Font.Assign(FDuvAdevAvoz->ButtonAppearance().Font);
    for (int i = 0; i < source.ButtonCount(); ++i) {
        const THeaderButton& item = source.ButtonAt(i);
        auto* b = new TZvButton(this);
        b->SetParent(this);
        // The button refers to the edit's own appearance instead of a copy, so a changed colour
        // shows at the next repaint.
        b->Appearance = &FDuvAdevAvoz->ButtonAppearance();
        b->SetCaption(item.Caption());
        b->Images = Images;
        b->ImageIndex = item.ImageIndex();
        b->SetEnabled(item.Enabled());
        if (FFooter) {
            b->DuvAdevAvoz = FDuvAdevAvoz;
            b->ModalResult = item.ModalResult();
        }
        const bool image = Images && item.ImageIndex() >= 0;
        const TSize text = GetTextSize(measure, item.Caption());
        // The size is the larger of text and image, plus 8 across and 4 down: text of 30 by 13
        // with an image of 16 by 16 gives 38 by 20. A positive width or height of the item
        // replaces this, and the height is then limited to the button area.
        int w = text.cx, bh = text.cy;
        if (image) {
            w = std::max(w, Images->Width());
            bh = std::max(bh, Images->Height());
        }
        w += 8;
        bh += 4;
        if (item.Width() > 0) w = item.Width();
        if (item.Height() > 0) bh = item.Height();
        if (bh > h) bh = h;
        // Just the size matters here; ArrangeButtons sets the position at the end.
        b->SetBounds(0, 0, w, bh);
        // The tag keeps the index of the item, which ButtonClick passes to the edit's handler.
        b->Tag = i;
        b->OnClick = [this](TControl* sender) { ButtonClick(sender); };
        FButtonList.Add(b);
    }
    ArrangeButtons();
}

void TZvStrip::UpdateButtons() {
    if (!FDuvAdevAvoz) return;
    TStripAppearance& source = FFooter ? static_cast<TStripAppearance&>(FDuvAdevAvoz->DropDownFooter())
                                       : static_cast<TStripAppearance&>(FDuvAdevAvoz->DropDownHeader());
    // The existing buttons are refreshed in place, without a change of size. Added or removed
    // items are not followed here; that takes CreateButtons.
    for (int i = 0; i < FButtonList.Count(); ++i) {
        TZvButton* b = Button(i);
        b->Appearance = &FDuvAdevAvoz->ButtonAppearance();
        b->Images = Images;
        if (i < source.ButtonCount()) {
            b->SetCaption(source.ButtonAt(i).Caption());
            b->ImageIndex = source.ButtonAt(i).ImageIndex();
            b->SetEnabled(source.ButtonAt(i).Enabled());
        }
    }
    ArrangeButtons();
}

void TZvStrip::ArrangeButtons() {
    const TRect area = ButtonArea();
    // Right-aligned buttons are placed from the right edge inwards, so the first item ends up
    // rightmost. With the area ending at 186, buttons of 40 and 50 start at 146 and 96.
    int x = FAppearance->ButtonAlignment == baRight ? area.Right : area.Left;
    for (int i = 0; i < FButtonList.Count(); ++i) {
        TZvButton* b = Button(i);
        // Centres the button but keeps it from rising above the area. With a top of 2 and a bottom
        // of 22, a height of 16 gives 3, while a height of 20 gives 1 and is moved to 2.
        const int top = std::max(area.Top, (area.Bottom - b->Height()) / 2);
        if (FAppearance->ButtonAlignment == baRight) {
            b->SetBounds(x - b->Width(), top, b->Width(), b->Height());
            x = b->Left();
        } else {
            b->SetBounds(x, top, b->Width(), b->Height());
            x += b->Width();
        }
    }
}

void TZvStrip::Resize() {
    TCustomControl::Resize();
    // Right-aligned buttons depend on the width of the strip, so they have to be placed again when
    // the pop-up is resized.
    ArrangeButtons();
}

void TZvStrip::ButtonClick(TControl* sender) {
    auto* b = dynamic_cast<TZvButton*>(sender);
    if (!b || !FDuvAdevAvoz) return;
    const TDropDownButtonItemClick& handler =
        FFooter ? FDuvAdevAvoz->OnDropDownFooterButtonClick : FDuvAdevAvoz->OnDropDownHeaderButtonClick;
    if (handler) handler(FDuvAdevAvoz, static_cast<int>(b->Tag));
}

void TZvStrip::Paint() {
    TCanvas& c = Canvas();
    TRect r = ClientRect();
    if (OnDrawBackGround) {
        // A background handler takes over the whole strip: image, caption and grip are not drawn
        // either.
        OnDrawBackGround(this, c, r);
        return;
    }
    const TStripAppearance& a = *FAppearance;
    if (a.ColorTo == clNone) {
        if (a.Color != clNone) {
            c.Brush.SetColor(a.Color);
            c.FillRect(r);
        }
    } else {
        DrawGradient(c, a.Color, a.ColorTo, 80, r, a.GradientDirection == gdHorizontal);
    }
    if (a.BorderColor != clNone && a.BorderWidth > 0) {
        c.Pen.SetWidth(a.BorderWidth);
        c.Pen.SetColor(a.BorderColor);
        // The line lies on the side facing the list: the top of the footer or the bottom of the
        // header.
        const int y = FFooter ? r.Top : r.Bottom - 1;
        c.MoveTo(r.Left, y);
        c.LineTo(r.Right, y);
        const bool popupBorder = FDuvAdevAvoz && FDuvAdevAvoz->DropDownBorderWidth > 0 &&
                                 FDuvAdevAvoz->DropDownBorderColor != clNone;
        // The other three sides are drawn if the pop-up form has no border of its own, otherwise
        // there would be two lines side by side.
        if (!popupBorder) {
            const int other = FFooter ? r.Bottom - 1 : r.Top;
            c.MoveTo(r.Left, other);
            c.LineTo(r.Right, other);
            c.MoveTo(r.Left, r.Top);
            c.LineTo(r.Left, r.Bottom);
            c.MoveTo(r.Right - 1, r.Top);
            c.LineTo(r.Right - 1, r.Bottom);
        }
        c.Pen.SetWidth(1);
        // A second, lighter frame is drawn inside the border line, moved off it by the border
        // width.
        c.Pen.SetColor(BlendColor(a.BorderColor, clWhite, 20));
        c.Brush.SetStyle(bsClear);
        TRect inner = r;
        if (FFooter)
            inner.Top += a.BorderWidth;
        else
            inner.Bottom -= a.BorderWidth;
        c.Rectangle(inner);
        c.Brush.SetStyle(bsSolid);
    }
    TRect r2 = r.Inflate(-a.BorderWidth, -a.BorderWidth);
    if (a.ImageIndex >= 0 && Images) {
        Images->Draw(c, r2.Left + 4, r2.Top + (r2.Height() - Images->Height()) / 2, a.ImageIndex);
        r2.Left += Images->Width() + 8;
    }
    QString text = a.Caption;
    // The handler gets the caption by reference and can replace it for this paint; the stored
    // caption stays as it is.
    if (OnGetText) OnGetText(this, text);
    if (!text.isEmpty()) {
        // With right alignment the last button is the leftmost one, so the text ends 2 pixels
        // before the row of buttons.
        if (FButtonList.Count() > 0) r2.Right = Button(FButtonList.Count() - 1)->Left() - 2;
        c.Font.Assign(a.Font);
        // The text is rendered twice: the first pass with CheckHeight finds its height, the second
        // draws it centred. Text 14 high in a space of 20 moves down by 3, and text that is too
        // high starts at the top.
        THTMLRenderParams measure;
        measure.Rect = r2;
        measure.Images = Images;
        measure.CheckHeight = true;
        RenderHTMLText(c, text, measure);
        if (measure.YSize < r2.Height()) r2.Top += (r2.Height() - measure.YSize) / 2;
        THTMLRenderParams draw;
        draw.Rect = r2;
        draw.Images = Images;
        c.Brush.SetStyle(bsClear);
        RenderHTMLText(c, text, draw);
        c.Brush.SetStyle(bsSolid);
    }
    if (GripShows()) {
        const int x = r.Right - a.BorderWidth - 16;
        const int b = r.Bottom;
        // The dots form a triangle in the corner, with three in the bottom row, two above and one
        // on top. Each is a white square with one in the border colour over it, one pixel up and
        // to the left, which gives a raised look.
        static constexpr TPoint kDots[] = {{5, 4}, {9, 4}, {13, 4}, {13, 8}, {13, 12}, {9, 8}};
        for (const TPoint& d : kDots) {
            c.Brush.SetColor(clWhite);
            c.FillRect({x + d.X, b - d.Y, x + d.X + 2, b - d.Y + 2});
            c.Brush.SetColor(a.BorderColor);
            c.FillRect({x + d.X - 1, b - d.Y - 1, x + d.X + 1, b - d.Y + 1});
        }
    }
}

bool TZvStrip::InGrip(int x, int y) const {
    return GripShows() && x > Width() - 12 && y > Height() - 15;
}

void TZvStrip::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TCustomControl::MouseDown(button, shift, x, y);
    if (button == mbLeft && InGrip(x, y) && Parent()) {
        // The press has captured the mouse for the strip, and the capture must be released before
        // the form can take over the dragging.
        ReleaseCapture();
        // The form is told that its bottom right corner was pressed, which starts the system's own
        // resizing. The message expects screen coordinates, hence the conversion.
        SendMessage(Parent(), WM_NCLBUTTONDOWN, HTBOTTOMRIGHT,
                    MakeLParam(ClientToScreen({x, y}).X, ClientToScreen({x, y}).Y));
    }
}

void TZvStrip::MouseMove(TShiftState shift, int x, int y) {
    TCustomControl::MouseMove(shift, x, y);
    if (!FFooter) return;
    // Off the grip the cursor saved on entering comes back, so the sizing cursor shows over the
    // corner alone.
    SetScreenCursor(InGrip(x, y) ? crSizeNWSE : FOldCursor);
}

void TZvStrip::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    TCustomControl::MouseUp(button, shift, x, y);
    if (FFooter) SetScreenCursor(FOldCursor);
}

void TZvStrip::Dispatch(TMessage& m) {
    TCustomControl::Dispatch(m);
    if (!FFooter) return;
    // The cursor is saved on entering unless it is already the sizing one; otherwise that would be
    // stored as the old cursor and remain after leaving.
    if (m.Msg == CM_MOUSEENTER && ScreenCursor() != crSizeNWSE) FOldCursor = ScreenCursor();
    if (m.Msg == CM_MOUSELEAVE) SetScreenCursor(FOldCursor);
}

}  // namespace grid
