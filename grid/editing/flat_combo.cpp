/*
 * A combo box that draws its own border and drop-down button over the framework's combo and keeps
 * a caption label beside itself. Setters store a value and then repaint or re-place what depends
 * on it, while focus, hover and enabled messages update the flags that the painting code reads.
 * The client area goes through Paint and DrawButton. The border goes through DrawBorder, reached
 * from WM_NCPAINT and directly from the focus and hover handlers, so a flag has to be set before
 * that call. Loaded has to run after streaming, because it settles the colours that the focus
 * handlers later restore. Label changes end in UpdateLabel, which measures and places the label
 * again.
 */
#include "grid/editing/flat_combo.h"

#include "grid/dropdowns/drop_down.h"
#include "grid/support/office_style.h"
#include "grid/support/theme_binding.h"
#include "platform/ui/application.h"
#include "platform/ui/control_messages.h"
#include "platform/ui/forms.h"
#include "platform/ui/label.h"
#include "platform/ui/screen.h"
#include "platform/ui/theme.h"

#include <algorithm>

namespace grid::DevEzizu {

using namespace ui;

namespace {
constexpr int kEditMargin = 1;  // the kernel combo's margin around its edit part
}

TZvgCustomCombo::TZvgCustomCombo(TComponent* owner) : TCustomComboBox(owner) {
    // The default follows the system's scroll bar width and is stored directly, so the range check
    // in SetButtonWidth does not apply to it.
    FButtonWidth = GetSystemMetrics(SM_CXVSCROLL) + 2;
    FIsThemed = IsComCtl32Version6();
    FLabelFont.Assign(Font());
}

// The label is owned by the combo but deleted here by hand. The field is cleared and the free
// notification withdrawn first, so that the deletion does not come back to a combo already being
// destroyed.
TZvgCustomCombo::~TZvgCustomCombo() {
    if (FLabel) {
        TLabel* label = FLabel;
        FLabel = nullptr;
        label->RemoveFreeNotification(this);
        delete label;
    }
}

void TZvgCustomCombo::Notification(TComponent* component, TOperation operation) {
    TCustomComboBox::Notification(component, operation);
    // If the label is deleted elsewhere, the pointer is dropped here; the label code tests FLabel
    // for null before using it.
    if (operation == opRemove && component == FLabel) FLabel = nullptr;
}

// ---- properties ---------------------------------------------------------------------------------

void TZvgCustomCombo::SetButtonWidth(int v) {
    // Widths from 14 to 32 are accepted; anything else is ignored and the previous width stays.
    if (v < 14 || v > 32) return;
    FButtonWidth = v;
    LayoutEdit();
    Invalidate();
}

// The parent's colour is taken only when going flat with FlatParentColor set and a parent present.
// In the other cases the colour returns to the one recorded during loading.
void TZvgCustomCombo::SetFlat(bool v) {
    FFlat = v;
    FCtl3D = !v;
    if (FlatParentColor && v && Parent())
        SetColor(Parent()->Color());
    else
        SetColor(FLoadedColor);
    Invalidate();
    // The client area and the border are painted by separate paths, so each needs its own
    // invalidation.
    InvalidateFrame();
}

void TZvgCustomCombo::SetEtched(bool v) {
    FEtched = v;
    Invalidate();
}

void TZvgCustomCombo::SetDisabledBorder(bool v) {
    FDisabledBorder = v;
    Invalidate();
    InvalidateFrame();
}

void TZvgCustomCombo::SetBorderColor(TColor v) {
    FBorderColor = v;
    if (HandleAllocated()) Perform(WM_NCPAINT);
}

void TZvgCustomCombo::SetDropWidth(int v) {
    FDropWidth = v;
    // Zero or a negative width is remembered but not sent, so the list keeps whatever width it
    // has.
    if (v > 0) Perform(CB_SETDROPPEDWIDTH, static_cast<WPARAM>(v));
}

// Records the resting colour that CMExit puts back after the focus colour. It must run while the
// combo shows that resting colour, not while it has the focus colour.
void TZvgCustomCombo::Init() {
    FNormalColor = Color();
}

void TZvgCustomCombo::SelectItem(const QString& item) {
    const int index = Items().IndexOf(item);
    // Text that is not in the list leaves the current selection untouched.
    if (index >= 0) SetItemIndex(index);
}

void TZvgCustomCombo::CMColorChanged(TMessage& m) {
    // Recorded only during loading, so that later changes, such as the focus colour, do not
    // replace the colour SetFlat returns to.
    if (IsLoading()) FLoadedColor = Color();
    TCustomComboBox::CMColorChanged(m);
    SyncEditColor();
}

// The edit part shows the combo's colour (the window system's combo colours its edit the same
// way), so the focus colour and the flat look's parent colour reach the field.
void TZvgCustomCombo::SyncEditColor() {
    if (TComboEdit* edit = EditControl(); edit && edit->Color() != Color()) edit->SetColor(Color());
}

void TZvgCustomCombo::Loaded() {
    TCustomComboBox::Loaded();
    SetDropWidth(FDropWidth);
    // CMEnabledChanged saves no colour while loading. This gives a flat combo that was loaded
    // disabled a colour to return to when it is first enabled.
    FOldColor = FLoadedColor;
    if (FFlat || !FlatParentColor) SetColor(FLoadedColor);
    if (FLabel) {
        if (!FLabelAlwaysEnabled) FLabel->SetEnabled(Enabled());
        if (FLabel->ParentFont()) FLabel->Font().Assign(Font());
    }
    UpdateLabel();
    // Comes after SetColor above, so that the recorded resting colour is the final one.
    Init();
}

bool TZvgCustomCombo::UseVisualStyles() const {
    const TThemeLibrary& lib = ThemeLibrary();
    // The function pointer is tested before it is called, since the theme library may not supply
    // it.
    return FIsThemed && lib.Bound && lib.IsThemeActive && lib.IsThemeActive();
}

// One matching condition is enough to leave the framework's look; with none, Paint hands the whole
// job to the base class.
bool TZvgCustomCombo::CustomLook() const {
    return FFlat || ButtonColor != clNone || FBorderColor != clNone ||
           (FocusBorderColor != clNone && FHasFocus) || (!Enabled() && UseVisualStyles() && !FDisabledBorder);
}

bool TZvgCustomCombo::AnyMouseButtonDown() const {
    // GetKeyState returns a negative value while the key is down. This reports the buttons' state
    // wherever the press began, not just presses on this combo.
    return GetKeyState(VK_LBUTTON) < 0 || GetKeyState(VK_RBUTTON) < 0;
}

bool TZvgCustomCombo::IsActive() const {
    if (ComponentState() & csDesigning) return !Enabled();
    return FMouseInControl || FHasFocus;
}

bool TZvgCustomCombo::ShowFocusBorder() const {
    return !(ComponentState() & csDesigning) && (FMouseInControl || FHasFocus) && FocusBorder;
}

// ---- painting -----------------------------------------------------------------------------------

void TZvgCustomCombo::Paint() {
    if ((FIsVista && ButtonColor == clNone) || !CustomLook()) {
        TCustomComboBox::Paint();
        return;
    }
    TCanvas& c = Canvas();
    if (Style() != csSimple) {
        c.Brush.SetColor(IsEnabledChain() ? Color() : clBtnFace);
        c.FillRect(ClientRect());
        DrawButton(c);
    }
    // The framework paints the content; the button area is clipped out by now.
    TCustomComboBox::Paint();
    // Undoes the exclusion made by DrawButton, so the clip does not carry over to later drawing on
    // this canvas.
    c.ResetClip();
}

// Paints the button, then clips it out so the content painted next cannot cover it. With a client
// area of 100 by 21 and a button width of 19, r starts as 83,0,100,21 and shrinks to 84,1,99,20. A
// coloured button is trimmed further to 83,2,97,19, which puts the arrow's points at 87,9, 93,9
// and 90,12.
void TZvgCustomCombo::DrawButton(TCanvas& c) {
    const int cw = ClientWidth(), ch = ClientHeight();
    TRect r{cw - FButtonWidth + 2, 0, cw, ch};
    r = r.Inflate(-1, -1);
    const bool held = AnyMouseButtonDown();
    if (ButtonColor != clNone) {
        TColor fill = ButtonColor;
        if (FButtonHover) fill = held ? ButtonColorDown : ButtonColorHot;
        // A hot or pressed colour left at clNone falls back to the normal button colour.
        if (fill == clNone) fill = ButtonColor;
        r = r.Offset(-1, 0);
        r.Top += 1;
        r.Bottom -= 1;
        r.Right -= 1;
        c.Brush.SetStyle(bsSolid);
        c.Brush.SetColor(fill);
        c.FillRect(r);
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
        c.Polygon({{L + 4, T + 7}, {L + 10, T + 7}, {L + 7, T + 10}});
    } else {
        bool drawn = false;
        if (UseVisualStyles()) {
            // Hot survives the tests below only when the combo is enabled, the pointer is over the
            // button, no mouse button is held and the list is closed.
            int state = CBXS_HOT;
            if (!IsEnabledChain())
                state = CBXS_DISABLED;
            else if (held && DroppedDown())
                state = CBXS_PRESSED;
            else if (held || !FButtonHover || DroppedDown())
                state = CBXS_NORMAL;
            drawn = DrawThemedPart(c, this, QStringLiteral("combobox"), CP_DROPDOWNBUTTON, state, r);
        }
        // Reached both when styles are off and when the themed drawing reports failure, so a
        // button appears either way.
        if (!drawn) {
            TRect b = r.Offset(-4, 0);
            b.Top += 1;
            b.Bottom -= 1;
            c.DrawFrameControl(b, DFC_SCROLL,
                               DFCS_SCROLLCOMBOBOX | (IsEnabledChain() ? std::uint32_t{DFCS_FLAT}
                                                                       : std::uint32_t{DFCS_INACTIVE}));
        }
    }
    // The excluded strip starts 6 pixels left of the button's own rectangle, which leaves a gap
    // between content and button.
    c.ExcludeClipRect(TRect{cw - FButtonWidth - 4, 0, cw + 2, ch});
}

void TZvgCustomCombo::WMNCPaint(TMessage& m) {
    // The base class paints its frame first; the custom border then goes over it.
    TCustomComboBox::WMNCPaint(m);
    const bool disabledThemed = !Enabled() && UseVisualStyles() && !FDisabledBorder;
    if (FFlat || disabledThemed || (FocusBorderColor != clNone && FHasFocus) || FBorderColor != clNone)
        DrawBorder();
}

// Called from the focus and hover handlers as well as from WM_NCPAINT, so it repeats its own
// checks and returns when there is no custom border to draw or no window yet.
void TZvgCustomCombo::DrawBorder() {
    if (Enabled() && !FFlat && FBorderColor == clNone && FocusBorderColor == clNone) return;
    if (FIsVista && FBorderColor == clNone) return;
    if (!HandleAllocated()) return;
    std::unique_ptr<TCanvas> dc = GetWindowCanvas();
    if (!dc) return;
    DrawBorders(*dc);
    if (Style() != csSimple && !(FIsWinXP && UseVisualStyles())) DrawButtonFace(*dc);
}

void TZvgCustomCombo::DrawBorders(TCanvas& c) {
    // These coordinates span the whole window, border included, not the client area.
    TRect r{0, 0, Width(), Height()};
    c.Brush.SetStyle(bsSolid);
    if (!Enabled() && FIsThemed && !FDisabledBorder) {
        c.Brush.SetColor(DisabledThemedBorderColor);
        c.FrameRect(r);
        return;
    }
    TColor colour = FBorderColor;
    // The focus colour wins while focused, or when no border colour is set. With a red border and
    // a blue focus border, the frame is red at rest and blue with the focus.
    if (FBorderColor == clNone || (FHasFocus && FocusBorderColor != clNone)) colour = FocusBorderColor;
    if (colour == clNone) {
        const TColor outer = ShowFocusBorder() ? clBtnFace : (Parent() ? Parent()->Color() : clBtnFace);
        const TColor inner = Color();
        if (ShowFocusBorder()) {
            c.DrawEdge(r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
            c.Brush.SetColor(outer);
            c.FrameRect(r);
            r = r.Inflate(-1, -1);
            c.Brush.SetColor(inner);
            c.FrameRect(r);
        } else {
            c.Brush.SetColor(outer);
            c.FrameRect(r);
            r = r.Inflate(-1, -1);
            // The inner frames stop short of the button, and the width is given back afterwards
            // for the flat line. At 100 by 21 with a button width of 19, they are drawn at
            // 1,1,80,20 and 2,2,79,19. Right then returns to 98, so the flat line runs from x 0 to
            // 78 at y 20.
            r.Right -= FButtonWidth;
            c.FrameRect(r);
            r = r.Inflate(-1, -1);
            c.Brush.SetColor(inner);
            c.FrameRect(r);
            r.Right += FButtonWidth;
        }
        if (FFlat && FlatLineColor != clNone) {
            c.Pen.SetColor(FlatLineColor);
            c.MoveTo(r.Left - 2, Height() - 1);
            c.LineTo(r.Right - FButtonWidth - 1, Height() - 1);
        }
        return;
    }
    // Only a focus frame colour, and no focus: no frame.
    if (FBorderColor == clNone && !FHasFocus) return;
    c.Brush.SetColor(colour);
    c.FrameRect(r);
}

void TZvgCustomCombo::DrawButtonFace(TCanvas& c) {
    const int cw = ClientWidth(), ch = ClientHeight();
    // The middle of the button is excluded first, so the fill below recolours only its rim and
    // leaves the arrow alone.
    c.ExcludeClipRect(TRect{cw - FButtonWidth + 4, 4, cw - 4, ch - 4});
    TRect r{cw - FButtonWidth - 2, 0, Width(), Height()};
    r = r.Inflate(-2, -2);
    if (!IsActive()) {
        TRect f = r;
        f.Top += 1;
        f.Bottom -= 1;
        f.Right -= 1;
        c.Brush.SetColor(clBtnFace);
        c.FillRect(f);
    }
    c.ExcludeClipRect(r);
}

// ---- layout -------------------------------------------------------------------------------------

// The edit part ends where the painted button begins.
void TZvgCustomCombo::LayoutEdit() {
    TComboEdit* edit = EditControl();
    if (!edit) return;
    const TRect r = ItemRect();
    // With a client width of 100 and a button width of 19, the edit ends at 82 at the latest. The
    // max below keeps the width from going negative on a very narrow combo.
    const int right = std::min(r.Right, ClientWidth() - FButtonWidth - kEditMargin + 2);
    edit->SetBounds(r.Left, r.Top, std::max(0, right - r.Left), r.Height());
}

void TZvgCustomCombo::Resize() {
    TCustomComboBox::Resize();
    LayoutEdit();
    SyncEditColor();
}

void TZvgCustomCombo::SetBounds(int left, int top, int width, int height) {
    TCustomComboBox::SetBounds(left, top, width, height);
    // The label is a sibling on the parent, not a child, so it has to be moved along explicitly.
    UpdateLabel();
}

// ---- focus, hover and notifications -------------------------------------------------------------

void TZvgCustomCombo::CMEnter(TMessage& m) {
    TCustomComboBox::CMEnter(m);
    if (ComponentState() & csDesigning) return;
    // Set before DrawBorder, which picks the frame colour from this flag.
    FHasFocus = true;
    DrawBorder();
    if (FocusColor != clNone) SetColor(FocusColor);
    if (FocusLabel && FLabel)
        FLabel->Font().SetStyle(static_cast<TFontStyles>(FLabel->Font().Style() | fsBold));
    Invalidate();
    InvalidateFrame();
}

void TZvgCustomCombo::CMExit(TMessage& m) {
    TCustomComboBox::CMExit(m);
    if (ComponentState() & csDesigning) return;
    FHasFocus = false;
    DrawBorder();
    if (FocusColor != clNone && FNormalColor != clNone) SetColor(FNormalColor);
    // Bold is removed whatever FocusLabel says, so switching that option off while focused does
    // not leave the label bold.
    if (FLabel) FLabel->Font().SetStyle(static_cast<TFontStyles>(FLabel->Font().Style() & ~fsBold));
    Invalidate();
    InvalidateFrame();
}

void TZvgCustomCombo::CMMouseEnter(TMessage& m) {
    TCustomComboBox::CMMouseEnter(m);
    // A repeated enter message while the pointer is already inside is ignored, so AutoFocus acts
    // once per visit.
    if (!Enabled() || FMouseInControl) return;
    FMouseInControl = true;
    DrawBorder();
    if (AutoFocus && !(ComponentState() & csDesigning)) {
        TForm* form = GetParentForm(this);
        // Hovering takes the focus only within the active form, so a combo in a background window
        // does not pull it away.
        if ((!form || form == ActiveForm()) && CanFocus()) SetFocus();
    }
    if (FIsWinXP) Invalidate();
}

void TZvgCustomCombo::CMMouseLeave(TMessage& m) {
    TCustomComboBox::CMMouseLeave(m);
    if (Enabled()) {
        FMouseInControl = false;
        DrawBorder();
    }
    // Cleared here because MouseMove stops reporting once the pointer is outside.
    FButtonHover = false;
    if (FIsWinXP) Invalidate();
}

void TZvgCustomCombo::MouseMove(TShiftState shift, int x, int y) {
    TCustomComboBox::MouseMove(shift, x, y);
    // Only x is tested. With a width of 100 and a button width of 19, positions 82 to 99 count as
    // the button. Repainting happens just when the answer changes.
    const bool hover = x > Width() - FButtonWidth && x < Width();
    if (hover != FButtonHover) {
        FButtonHover = hover;
        Invalidate();
    }
}

void TZvgCustomCombo::WndProc(TMessage& m) {
    if (m.Msg == CN_COMMAND) {
        // The notification code travels in the high word of WParam. Opening or closing the list
        // changes the button's themed state, so that area is repainted.
        const int code = static_cast<int>((m.WParam >> 16) & 0xFFFF);
        if (code == CBN_DROPDOWN || code == CBN_CLOSEUP) {
            const TRect r{ClientWidth() - FButtonWidth, 0, ClientWidth(), ClientHeight()};
            InvalidateRect(&r, false);
        }
        TCustomComboBox::WndProc(m);
        // Raised after the base class has handled the closing, so the handler sees its results.
        if (code == CBN_CLOSEUP && OnDropUp) OnDropUp(this);
        return;
    }
    TCustomComboBox::WndProc(m);
}

// A flat combo shows its parent's colour while disabled and gets its own back when enabled.
void TZvgCustomCombo::CMEnabledChanged(TMessage& m) {
    if (FFlat && !IsLoading()) {
        if (!Enabled()) {
            FOldParentColor = ParentColor();
            // Saved before SetParentColor, which replaces the colour with the parent's.
            FOldColor = Color();
            SetParentColor(true);
        } else {
            SetParentColor(FOldParentColor);
            SetColor(FOldColor);
        }
    }
    TCustomComboBox::CMEnabledChanged(m);
    if (FLabel && !FLabelAlwaysEnabled && !IsLoading() && !(ComponentState() & csDesigning))
        FLabel->SetEnabled(Enabled());
    UpdateLabel();
    InvalidateFrame();
}

void TZvgCustomCombo::CMVisibleChanged(TMessage& m) {
    TCustomComboBox::CMVisibleChanged(m);
    if (FLabel) FLabel->SetVisible(Visible());
}

void TZvgCustomCombo::CMFontChanged(TMessage& m) {
    TCustomComboBox::CMFontChanged(m);
    if (FLabel && FLabel->ParentFont()) FLabel->Font().Assign(Font());
    UpdateLabel();
}

// ---- caption label ------------------------------------------------------------------------------

QString TZvgCustomCombo::LabelCaption() const {
    return FLabel ? FLabel->Caption() : QString();
}

// The combo owns the label, but the label is placed on the combo's parent so it can sit outside
// the combo's bounds. The free notification is what lets Notification clear FLabel.
void TZvgCustomCombo::CreateLabel() {
    FLabel = new TLabel(this);
    FLabel->FreeNotification(this);
    FLabel->SetParent(Parent());
    FLabel->SetFocusControl(this);
    FLabel->Font().Assign(FLabelFont);
    FLabel->SetParentFont(ParentFont());
}

void TZvgCustomCombo::SetLabelCaption(const QString& v) {
    // The label is created on the first caption set, even an empty one; until then the other label
    // setters just store their values.
    if (!FLabel) CreateLabel();
    FLabel->SetCaption(v);
    UpdateLabel();
}

void TZvgCustomCombo::SetLabelPosition(TLabelPosition v) {
    FLabelPosition = v;
    UpdateLabel();
}

void TZvgCustomCombo::SetLabelMargin(int v) {
    FLabelMargin = v;
    UpdateLabel();
}

void TZvgCustomCombo::LabelFontChanged() {
    // UpdateLabel applies FLabelFont only when ParentFont is off, so a label font chosen in the
    // designer has to switch it off to show.
    if ((ComponentState() & csDesigning) && !IsLoading()) SetParentFont(false);
    UpdateLabel();
}

void TZvgCustomCombo::SetLabelTransparent(bool v) {
    FLabelTransparent = v;
    UpdateLabel();
}

void TZvgCustomCombo::SetLabelAlwaysEnabled(bool v) {
    FLabelAlwaysEnabled = v;
    if (FLabel) FLabel->SetEnabled(v || Enabled());
    UpdateLabel();
}

void TZvgCustomCombo::SetParent(TWinControl* parent) {
    TCustomComboBox::SetParent(parent);
    if (FLabel) {
        FLabel->SetParent(parent);
        UpdateLabel();
    }
}

// The one place where the label's look, position and visibility are brought up to date. The font
// is assigned before measuring, because the text width passed to the placement depends on it.
void TZvgCustomCombo::UpdateLabel() {
    if (!FLabel) return;
    FLabel->SetTransparent(FLabelTransparent);
    if (!ParentFont()) FLabel->Font().Assign(FLabelFont);
    TMeasuringCanvas mc;
    mc.Font.Assign(FLabel->Font());
    TRect measure{0, 0, 1000, 255};
    // DT_CALCRECT draws nothing and fits the rectangle to the text. An ampersand prefix is not
    // counted, so "&Name" measures as "Name".
    mc.DrawText(FLabel->Caption(), measure, DT_CALCRECT | DT_HIDEPREFIX);
    const int w = measure.Width();
    const TRect e = BoundsRect();
    const int lw = FLabel->Width(), lh = FLabel->Height(), m = FLabelMargin;
    // The same places, in the same order, as the drop-downs' label positions.
    const ui::TPoint at = grid::CaptionLabelOrigin(static_cast<grid::TLabelPosition>(FLabelPosition), e,
                                                   e.Height(), lw, lh, w, m);
    FLabel->SetBounds(at.X, at.Y, lw, lh);
    FLabel->SetVisible(Visible());
}

}  // namespace grid::DevEzizu
