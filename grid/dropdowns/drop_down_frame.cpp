// The drop-down edit's frame, its layout beside the drop button, the focus look of a non-editable
// edit and the caption label around it.
#include "grid/dropdowns/drop_down.h"

#include "platform/ui/application.h"
#include "platform/ui/label.h"
#include "platform/ui/screen.h"

namespace grid {

using namespace ui;

// ---- layout -------------------------------------------------------------------------------------

int TZvCustomDropDown::MinimumHeight() const {
    // The height is that of the text plus a quarter of the smaller of the edit's and the system
    // font's heights. With 20 for the edit and 16 for the system font that is 20 + 4 = 24.
    TMeasuringCanvas c;
    c.Font.Assign(Font());
    const int h = c.TextMetrics().Height;
    c.Font.Assign(Screen::SystemFont());
    const int s = c.TextMetrics().Height;
    return h + std::min(h, s) / 4;
}

void TZvCustomDropDown::UpdateLayout() {
    if (!FButton) return;
    const int minimum = MinimumHeight();
    // An edit that is too low is first grown to the minimum. This pass then ends without moving
    // the button or the formatting rectangle.
    if (Height() < minimum) {
        SetBounds(Left(), Top(), Width(), minimum);
        Invalidate();
        return;
    }
    // The edit always has the sunken 3-D border of a single-line edit here.
    const int w = FButton->ButtonWidth();
    // The allowance makes up for the border, since Width() and Height() include it while the
    // button is placed inside it. For an edit 121 wide and a button of 16, the button starts at
    // 101, or at 102 when flat.
    const int a = FFlat ? 3 : 4;
    FButton->SetBounds(Width() - w - a, FFlat ? 2 : 0, w, Height() - a);
    UpdateEditRect();
    Invalidate();
}

void TZvCustomDropDown::UpdateEditRect() {
    // Before the button exists, the stored width stands in for it.
    const int bw = FButton ? FButton->ButtonWidth() : FButtonWidth;
    FEditRect = TRect{1, 1, ClientWidth() - bw - 3, ClientHeight() + 1};
    // The edit stays single-line: the formatting rectangle keeps the text beside the button.
    TRect r = FEditRect;
    // EM_SETRECTNP sets the rectangle without redrawing, which is why UpdateLayout invalidates the
    // edit afterwards.
    SendMessage(this, EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&r));
}

void TZvCustomDropDown::SetBounds(int left, int top, int width, int height) {
    TCustomMaskEdit::SetBounds(left, top, width, height);
    // The label is a sibling of the edit, not a child, so it does not move along by itself and has
    // to be placed again after each change of bounds.
    if (FLabel && FLabel->Parent()) UpdateLabel();
}

// ---- frame --------------------------------------------------------------------------------------

bool TZvCustomDropDown::IsHot() const {
    // The keyboard focus counts as hot just as the mouse does.
    return FMouseInControl || Screen::ActiveControl() == this;
}

void TZvCustomDropDown::SetBorderColor(TColor v) {
    FBorderColor = v;
    Invalidate();
    // The drop button draws its left edge in this colour, so it has to be repainted as well.
    if (FButton) FButton->Button().Invalidate();
}

void TZvCustomDropDown::SetDisabledBorder(bool v) {
    if (v == FDisabledBorder) return;
    FDisabledBorder = v;
    Invalidate();
}

void TZvCustomDropDown::SetFlat(bool v) {
    if (v == FFlat) return;
    FFlat = v;
    // The offsets of the button depend on FFlat, so a new layout is needed and not just a repaint.
    UpdateLayout();
}

void TZvCustomDropDown::DrawControlBorder() {
    // The button is told the state before any early return below, so its look follows the edit
    // even when no border is drawn here.
    if (FButton) FButton->Button().SetFocused((ComponentState() & csDesigning) ? Enabled() : IsHot());
    // An enabled edit that is not flat and has no border colours keeps the border it already has.
    if (Enabled() && !FFlat && FBorderColor == clNone && FocusBorderColor == clNone) return;
    if ((ComponentState() & csDesigning) || !HandleAllocated()) return;
    std::unique_ptr<TCanvas> dc = GetWindowCanvas();
    if (!dc) return;
    TRect r{0, 0, Width(), Height()};
    TColor colour = 0xC0C0C0;
    // A disabled edit that is themed and has FDisabledBorder set skips this choice and gets the
    // grey frame. All other cases choose their colour here.
    if (Enabled() || !FIsThemed || !FDisabledBorder) {
        const bool focused = Focused();
        // The focus colour wins while the edit has the focus; otherwise the border colour applies.
        // If just a focus colour is set, the edit without focus gets no extra frame.
        if (FBorderColor != clNone && !(focused && FocusBorderColor != clNone)) {
            colour = FBorderColor;
        } else if (FocusBorderColor != clNone && focused) {
            colour = FocusBorderColor;
        } else if (FocusBorderColor != clNone) {
            return;
        } else {
            if (IsHot()) {
                // With no colours set, a hot edit gets a thin sunken edge. BF_ADJUST shrinks r to
                // the inside of that edge, so the following frame lies within it instead of over
                // it.
                dc->DrawEdge(r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
                dc->Brush.SetColor(clBtnFace);
                dc->FrameRect(r);
            } else {
                // When not hot, two nested frames in the parent's colour cover the two outermost
                // pixels, so the border blends into the background.
                const TColor back = Parent() ? Parent()->Color() : clBtnFace;
                dc->Brush.SetColor(back);
                dc->FrameRect(r);
                dc->FrameRect(r.Inflate(-1, -1));
            }
            return;
        }
    }
    dc->Brush.SetColor(colour);
    dc->FrameRect(r);
}

void TZvCustomDropDown::PaintEditorContent() {
    // A non-editable edit with the focus shows its text as a selected item, like a combo box list.
    // An editable one keeps its normal text and caret.
    if (FEditorEnabled || !Focused() || !FocusDraw || (ComponentState() & csDesigning) || !HandleAllocated())
        return;
    std::unique_ptr<TCanvas> dc = GetWindowCanvas();
    if (!dc) return;
    // The highlight ends before the drop button, whose width is taken off on the right.
    TRect r{2, 2, Width() - FButtonWidth - 1, Height() - 2};
    dc->Pen.SetColor(clBlack);
    dc->Brush.SetColor(clHighlight);
    dc->Rectangle(r);
    r.Left += 2;
    r.Right -= 3;
    dc->Font.Assign(Font());
    dc->Font.SetColor(clHighlightText);
    dc->Brush.SetStyle(bsClear);
    dc->DrawText(Text(), r, DT_SINGLELINE | DT_VCENTER);
    dc->Brush.SetStyle(bsSolid);
}

// ---- caption label ------------------------------------------------------------------------------

QString TZvCustomDropDown::LabelCaption() const {
    return FLabel ? FLabel->Caption() : QString();
}

void TZvCustomDropDown::SetLabelCaption(const QString& v) {
    // The label is created by the first caption set, so an edit without a caption has none. It is
    // owned by the edit but placed on the edit's parent; if there is no parent yet, SetParent
    // moves it there later.
    if (!FLabel) {
        FLabel = new TLabel(this);
        // Asks for notice of the label's destruction, as it can be freed along with its parent
        // before the edit is.
        FLabel->FreeNotification(this);
        FLabel->SetParent(Parent());
        FLabel->SetFocusControl(this);
        FLabel->Font().Assign(FLabelFont);
        FLabel->OnClick = [this](TControl*) { LabelClick(); };
        FLabel->OnDblClick = [this](TControl*) { LabelDblClick(); };
        FLabel->SetParentFont(ParentFont());
    }
    // The caption is set before UpdateLabel, which measures it to find the position.
    FLabel->SetCaption(v);
    UpdateLabel();
}

void TZvCustomDropDown::SetLabelFont(const TFont& f) {
    // While the edit follows its parent's font, the given label font is not stored and the call
    // just refreshes the label.
    if (!ParentFont()) FLabelFont.Assign(f);
    UpdateLabel();
}

void TZvCustomDropDown::SetLabelPosition(TLabelPosition v) {
    FLabelPosition = v;
    UpdateLabel();
}

void TZvCustomDropDown::SetLabelMargin(int v) {
    FLabelMargin = v;
    UpdateLabel();
}

void TZvCustomDropDown::SetLabelTransparent(bool v) {
    FLabelTransparent = v;
    UpdateLabel();
}

void TZvCustomDropDown::SetParent(TWinControl* parent) {
    TCustomMaskEdit::SetParent(parent);
    // The label must follow the edit to its new parent, and its position is worked out again
    // there.
    if (FLabel) {
        FLabel->SetParent(parent);
        UpdateLabel();
    }
}

ui::TPoint CaptionLabelOrigin(TLabelPosition position, const ui::TRect& e, int centreHeight, int lw, int lh,
                              int textWidth, int margin) {
    const int h = centreHeight, m = margin, tw = textWidth;
    // Centres the label on the edit, also when the label is the taller one. With the edit's top at
    // 10 and a height of 21, a label 13 high goes to 14 and one 31 high to 5.
    const int vCentre = lh < h ? e.Top + (h - lh) / 2 : e.Top - (lh - h) / 2;
    const int hCentre = lw < e.Width() ? e.Left + (e.Width() - lw) / 2 : e.Left - (lw - e.Width()) / 2;
    switch (position) {
        // These three positions subtract the text width, so the text ends one margin before the
        // edit. The later group with Left at the end of its name subtracts the margin alone, so
        // the label's left edge is fixed whatever the length of the text.
        case lpLeftTop: return {e.Left - tw - m, e.Top};
        case lpLeftCenter: return {e.Left - tw - m, vCentre};
        case lpLeftBottom: return {e.Left - tw - m, e.Bottom - lh};
        case lpTopLeft: return {e.Left, e.Top - lh - m};
        case lpBottomLeft: return {e.Left, e.Bottom + m};
        case lpLeftTopLeft: return {e.Left - m, e.Top};
        case lpLeftCenterLeft: return {e.Left - m, vCentre};
        case lpLeftBottomLeft: return {e.Left - m, e.Bottom - lh};
        case lpTopCenter: return {hCentre, e.Top - lh - m};
        case lpBottomCenter: return {hCentre, e.Bottom + m};
        case lpRightTop: return {e.Right + m, e.Top};
        case lpRightCenter: return {e.Right + m, vCentre};
        case lpRighBottom: return {e.Right + m, e.Bottom - lh};
        case lpTopRight: return {e.Right - lw, e.Top - lh - m};
        case lpBottomRight: return {e.Right - lw, e.Bottom + m};
    }
    return {e.Left, e.Top};
}

void TZvCustomDropDown::UpdateLabel() {
    if (!FLabel) return;
    FLabel->SetTransparent(FLabelTransparent);
    // The font is assigned before the measuring below, which reads it back from the label.
    FLabel->Font().Assign(FParentFnt ? Font() : FLabelFont);
    int tw = 0;
    // The text is measured when the label's parent has a window. Until then the width counts as 0,
    // and a later UpdateLabel has to correct the positions that depend on it.
    if (FLabel->Parent() && FLabel->Parent()->HandleAllocated()) {
        TMeasuringCanvas c;
        c.Font.Assign(FLabel->Font());
        TRect r{0, 0, 1000, 255};
        // DT_CALCRECT draws nothing and just adjusts r to the size of the text; r is given
        // generous limits to start with.
        c.DrawText(FLabel->Caption(), r, DT_CALCRECT | DT_HIDEPREFIX);
        tw = r.Width();
    }
    const TRect e = BoundsRect();
    const int lw = FLabel->Width(), lh = FLabel->Height(), m = FLabelMargin;
    const ui::TPoint at = CaptionLabelOrigin(FLabelPosition, e, e.Height(), lw, lh, tw, m);
    FLabel->SetBounds(at.X, at.Y, lw, lh);
    // The label is shown and hidden together with the edit.
    FLabel->SetVisible(Visible());
}

}  // namespace grid
