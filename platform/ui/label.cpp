/*
 * Measures, places and paints captions, bevelled frames and pictures, and moves the focus when a
 * caption's mnemonic is typed. A label derives one set of text flags that both its measuring and
 * its painting use, and changes of text, font or wrapping go through AdjustBounds before the
 * repaint. A panel insets its children by the bevels its painting draws. An image listens to its
 * picture through a callback, which it has to drop before the picture goes.
 */
#include "platform/ui/label.h"

#include "platform/ui/application.h"

namespace ui {

// The first single "&" decides, and later ones are not looked at: "&Open &File" matches o but not
// f. In "A&&B &Copy" the pair is skipped as a whole, so c matches. A trailing "&" has no character
// after it and marks nothing.
bool IsAccel(char16_t key, const QString& caption) {
    for (int i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != u'&') continue;
        if (caption[i + 1] == u'&') {
            ++i;
            continue;
        }
        return QChar(key).toUpper() == caption[i + 1].toUpper();
    }
    return false;
}

// ---- TLabel ---------------------------------------------------------------------------------------

TLabel::TLabel(TComponent* owner) : TGraphicControl(owner) {
    SetControlStyle(ControlStyle() | csOpaque);
    SetBounds(0, 0, 65, 17);
    SetParentColor(true);
}

// AdjustBounds and Paint both start from these flags; if they differed, a caption could wrap or
// expand its tabs otherwise than it was measured. Left alignment adds no flag.
std::uint32_t TLabel::DrawTextFlags() const {
    std::uint32_t f = DT_EXPANDTABS;
    if (FWordWrap) f |= DT_WORDBREAK;
    if (!FShowAccelChar) f |= DT_NOPREFIX;
    if (FAlignment == taCenter) f |= DT_CENTER;
    if (FAlignment == taRightJustify) f |= DT_RIGHT;
    return f;
}

void TLabel::AdjustBounds() {
    if (!FAutoSize || IsLoading()) return;
    TMeasuringCanvas canvas;
    canvas.Font.Assign(Font());
    // An empty caption (or a lone "&") measures as one space, so the label keeps a line's height.
    QString text = Caption();
    if (text.isEmpty() || (FShowAccelChar && text == QStringLiteral("&"))) text += u' ';
    // Only a wrapping label passes its width in, as the limit to break lines at; otherwise the
    // measured text sets the width.
    TRect r = Rect(0, 0, FWordWrap ? Width() : 0, 0);
    canvas.DrawText(text, r, (DrawTextFlags() & ~std::uint32_t{DT_CENTER | DT_RIGHT}) | DT_CALCRECT);
    int left = Left();
    // The right edge stays put: a label at 100 with width 65 whose text measures 40 moves to 125,
    // and both end at 165.
    if (FAlignment == taRightJustify && !FWordWrap) left += Width() - r.Width();
    SetBounds(left, Top(), r.Width(), r.Height());
}

void TLabel::SetAutoSize(bool v) {
    if (v == FAutoSize) return;
    FAutoSize = v;
    AdjustBounds();
}
void TLabel::SetWordWrap(bool v) {
    if (v == FWordWrap) return;
    FWordWrap = v;
    AdjustBounds();
    Invalidate();
}
void TLabel::SetShowAccelChar(bool v) {
    if (v == FShowAccelChar) return;
    FShowAccelChar = v;
    AdjustBounds();
    Invalidate();
}
// Alignment does not change the measured size, so a repaint is enough here.
void TLabel::SetAlignment(TAlignment v) {
    if (v == FAlignment) return;
    FAlignment = v;
    Invalidate();
}
void TLabel::SetLayout(TTextLayout v) {
    if (v == FLayout) return;
    FLayout = v;
    Invalidate();
}
void TLabel::SetTransparent(bool v) {
    if (v == FTransparent) return;
    FTransparent = v;
    // csOpaque has to follow the flag, because a transparent label leaves its background unfilled
    // in Paint.
    SetControlStyle(v ? ControlStyle() & ~std::uint32_t{csOpaque} : ControlStyle() | csOpaque);
    Invalidate();
}

// The label only borrows the control. The free notification lets Notification clear the pointer
// when the control goes, so the old registration is dropped before the new one is made.
void TLabel::SetFocusControl(TWinControl* c) {
    if (c == FFocusControl) return;
    if (FFocusControl) FFocusControl->RemoveFreeNotification(this);
    FFocusControl = c;
    if (c) c->FreeNotification(this);
}

void TLabel::Notification(TComponent* component, TOperation operation) {
    TGraphicControl::Notification(component, operation);
    if (operation == opRemove && component == FFocusControl) FFocusControl = nullptr;
}

void TLabel::Dispatch(TMessage& m) {
    switch (m.Msg) {
        case CM_TEXTCHANGED:
        case CM_FONTCHANGED:
            // The inherited handling runs first, then the bounds are fitted to the new text or
            // font.
            TGraphicControl::Dispatch(m);
            AdjustBounds();
            Invalidate();
            return;
        case CM_DIALOGCHAR:
            // The key is taken, with Result 1, only if the focus can really move; otherwise Result
            // stays as it was.
            if (FFocusControl && Enabled() && FShowAccelChar &&
                IsAccel(static_cast<char16_t>(m.WParam), Caption()) && FFocusControl->CanFocus()) {
                FFocusControl->SetFocus();
                m.Result = 1;
            }
            return;
        default: TGraphicControl::Dispatch(m); return;
    }
}

void TLabel::Paint() {
    TCanvas& c = Canvas();
    const TRect client = ClientRect();
    if (!FTransparent) {
        c.Brush.SetColor(Color());
        c.FillRect(client);
    }
    c.Brush.SetStyle(bsClear);
    c.Font.Assign(Font());
    TRect r = client;
    const std::uint32_t flags = DrawTextFlags();
    if (FLayout != tlTop) {  // place the measured block in the middle or at the bottom
        // DT_CALCRECT writes the measured size into its rectangle, so a copy is used. With a
        // client height of 40 and text of 16, tlCenter moves the text down 12 and tlBottom 24.
        TRect m = r;
        c.DrawText(Caption().isEmpty() ? QStringLiteral(" ") : Caption(), m, flags | DT_CALCRECT);
        const int dy = FLayout == tlBottom ? r.Height() - m.Height() : (r.Height() - m.Height()) / 2;
        r.Top += dy;
    }
    // A disabled caption looks engraved: a light copy one pixel right and down, then the
    // shadow-coloured text drawn over it by the common call below.
    if (!IsEnabledChain()) {
        TRect shifted = r.Offset(1, 1);
        c.Font.SetColor(clBtnHighlight);
        c.DrawText(Caption(), shifted, flags);
        c.Font.SetColor(clBtnShadow);
    }
    c.DrawText(Caption(), r, flags);
    c.Brush.SetStyle(bsSolid);
}

// ---- TPanel ---------------------------------------------------------------------------------------

TPanel::TPanel(TComponent* owner) : TCustomControl(owner) {
    SetControlStyle(ControlStyle() | csAcceptsControls | csOpaque);
    SetBounds(0, 0, 185, 41);
    SetColor(clBtnFace);
}

// Must match the rings Paint draws, or aligned children would cover the bevels. With BevelWidth 2
// and both bevels set the inset is 4; bvSpace takes room like the others.
void TPanel::AdjustClientRect(TRect& rect) const {
    TCustomControl::AdjustClientRect(rect);
    int inset = 0;
    if (BevelOuter != bvNone) inset += BevelWidth;
    if (BevelInner != bvNone) inset += BevelWidth;
    rect = rect.Inflate(-inset, -inset);
}

void TPanel::Dispatch(TMessage& m) {
    TCustomControl::Dispatch(m);
    if (m.Msg == CM_TEXTCHANGED) Invalidate();
}

void TPanel::Paint() {
    TCanvas& c = Canvas();
    TRect r = ClientRect();
    // Each pass draws a one-pixel ring and shrinks r, so the next bevel, the fill and the caption
    // use what is left inside.
    auto bevel = [&](TPanelBevel b) {
        if (b == bvNone) return;
        for (int i = 0; i < BevelWidth; ++i) {
            if (b != bvSpace) {
                const TColor tl = b == bvLowered ? clBtnShadow : clBtnHighlight;
                const TColor br = b == bvLowered ? clBtnHighlight : clBtnShadow;
                c.Pen.SetColor(tl);
                c.MoveTo(r.Left, r.Bottom - 1);
                c.LineTo(r.Left, r.Top);
                c.LineTo(r.Right - 1, r.Top);
                c.Pen.SetColor(br);
                c.MoveTo(r.Right - 1, r.Top);
                c.LineTo(r.Right - 1, r.Bottom - 1);
                // The line stops short of its end point, so it aims one pixel past the left edge
                // to include the corner.
                c.LineTo(r.Left - 1, r.Bottom - 1);
            }
            r = r.Inflate(-1, -1);
        }
    };
    bevel(BevelOuter);
    c.Brush.SetColor(Color());
    c.FillRect(r);
    bevel(BevelInner);
    if (!Caption().isEmpty()) {
        c.Brush.SetStyle(bsClear);
        c.Font.Assign(Font());
        std::uint32_t f = DT_SINGLELINE | DT_VCENTER | DT_EXPANDTABS;
        if (Alignment == taCenter) f |= DT_CENTER;
        if (Alignment == taRightJustify) f |= DT_RIGHT;
        c.DrawText(Caption(), r, f);
        c.Brush.SetStyle(bsSolid);
    }
}

// ---- TImage ---------------------------------------------------------------------------------------

TImage::TImage(TComponent* owner) : TGraphicControl(owner), FPicture(std::make_unique<TPicture>()) {
    SetBounds(0, 0, 105, 105);
    FPicture->OnChange = [this](TPicture*) { PictureChanged(); };
}

TImage::~TImage() {
    // The callback captures this, so it is cut before the members are destroyed.
    FPicture->OnChange = nullptr;
}

void TImage::PictureChanged() {
    const TGraphic* graphic = FPicture->Graphic();
    // An empty picture keeps the present size instead of collapsing the control to nothing.
    if (AutoSize && graphic && !graphic->Empty())
        SetBounds(Left(), Top(), graphic->Width(), graphic->Height());
    Invalidate();
}

void TImage::Paint() {
    TGraphic* graphic = FPicture->Graphic();
    if (!graphic || graphic->Empty()) return;
    // Transparent is a plain field without a setter, so it is handed to the bitmap at each paint.
    if (auto* bitmap = dynamic_cast<TBitmap*>(graphic)) bitmap->Transparent = Transparent;
    TCanvas& c = Canvas();
    if (Stretch) {
        graphic->Draw(c, ClientRect());
        return;
    }
    int x = 0, y = 0;
    // A graphic larger than the control gets a negative offset and shows its middle: width 125 in
    // 105 gives x = -10.
    if (Center) {
        x = (Width() - graphic->Width()) / 2;
        y = (Height() - graphic->Height()) / 2;
    }
    graphic->Draw(c, Bounds(x, y, graphic->Width(), graphic->Height()));
}

}  // namespace ui
