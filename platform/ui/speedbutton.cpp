/*
 * Paints a button and turns mouse input and messages into its look. The mouse handlers and
 * Dispatch change FDown, FDragging and FMouseInControl; UpdateState folds the first two, with the
 * enabled state, into FState, which Paint reads. A press shows at once, but FDown changes on the
 * release, through SetDown. Grouped buttons keep no list of each other: a change is sent to the
 * siblings under the same parent, and each settles its own flags in Dispatch.
 */
#include "platform/ui/speedbutton.h"

#include "platform/ui/application.h"

#include <algorithm>

namespace ui {

namespace {
// Sent to the siblings when a grouped button goes down (WParam the group, LParam the button).
constexpr std::uint32_t kGroupDown = CM_BUTTONPRESSED;
}  // namespace

TSpeedButton::TSpeedButton(TComponent* owner) : TGraphicControl(owner), FGlyph(std::make_unique<TBitmap>()) {
    SetBounds(0, 0, 23, 22);
    SetControlStyle((ControlStyle() | csCaptureMouse | csOpaque) & ~std::uint32_t{csDoubleClicks});
    SetParentFont(true);
    SetColor(clBtnFace);
}

TSpeedButton::~TSpeedButton() = default;

void TSpeedButton::SetNumGlyphs(int v) {
    // Clamped before the comparison, so 9 counts as 4. The lower bound also keeps the division by
    // FNumGlyphs in DrawGlyphAndCaption valid.
    v = std::clamp(v, 1, 4);
    if (v == FNumGlyphs) return;
    FNumGlyphs = v;
    Invalidate();
}

void TSpeedButton::SetGroupIndex(int v) {
    if (v == FGroupIndex) return;
    FGroupIndex = v;
    UpdateExclusive();
}

void TSpeedButton::SetAllowAllUp(bool v) {
    if (v == FAllowAllUp) return;
    FAllowAllUp = v;
    UpdateExclusive();
}

void TSpeedButton::SetFlat(bool v) {
    if (v == FFlat) return;
    FFlat = v;
    Invalidate();
}

// Only a grouped button stays down; going down releases the others of its group.
void TSpeedButton::SetDown(bool v) {
    if (FGroupIndex == 0) v = false;
    if (v == FDown) return;
    // v differs from FDown here, so this stops a release and not a press. A release forced by a
    // sibling writes FDown in Dispatch and so gets past it.
    if (FDown && !FAllowAllUp) return;  // the last one down of an exclusive group stays down
    FDown = v;
    UpdateState();
    Invalidate();
    // Comes after FDown is set, because the siblings read it from the sender.
    if (v) UpdateExclusive();
}

// The siblings are called directly, so the raw pointer in LParam is needed just while this call
// runs. Without a group or a parent there is nobody to tell.
void TSpeedButton::UpdateExclusive() {
    if (FGroupIndex == 0 || !Parent()) return;
    TMessage m{kGroupDown, static_cast<WPARAM>(FGroupIndex), reinterpret_cast<LPARAM>(this), 0};
    for (int i = 0; i < Parent()->ControlCount(); ++i)
        if (auto* b = dynamic_cast<TSpeedButton*>(Parent()->Controls(i)); b && b != this) b->Dispatch(m);
}

// A press outranks FDown: a button that is down and pressed again shows bsDown until the release,
// then bsExclusive if it is still down.
void TSpeedButton::UpdateState() {
    if (!IsEnabledChain())
        FState = bsDisabled;
    else if (FDragging)
        FState = bsDown;
    else
        FState = FDown ? bsExclusive : bsUp;
}

void TSpeedButton::Dispatch(TMessage& m) {
    switch (m.Msg) {
        case kGroupDown: {
            auto* sender = reinterpret_cast<TSpeedButton*>(m.LParam);
            if (static_cast<int>(m.WParam) != FGroupIndex || sender == this) return;
            // A button gives way to a sender that is itself down; other notices carry just
            // FAllowAllUp. The fields are written directly, not through the setters, so a receiver
            // sends no round of its own.
            if (sender->FDown && FDown) {
                FDown = false;
                UpdateState();
                Invalidate();
            }
            FAllowAllUp = sender->FAllowAllUp;
            return;
        }
        case CM_ENABLEDCHANGED:
            UpdateState();
            Invalidate();
            return;
        case CM_MOUSEENTER:
            FMouseInControl = true;
            if (FFlat) Invalidate();
            TGraphicControl::Dispatch(m);
            return;
        case CM_MOUSELEAVE:
            FMouseInControl = false;
            if (FFlat) Invalidate();
            TGraphicControl::Dispatch(m);
            return;
        case CM_TEXTCHANGED: Invalidate(); break;
        case WM_CANCELMODE:
            // An interrupted press leaves FDown as it was, and a later release finds FDragging
            // false and changes nothing here.
            if (FDragging) {
                FDragging = false;
                UpdateState();
                Invalidate();
            }
            break;
        default: break;
    }
    TGraphicControl::Dispatch(m);
}

void TSpeedButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TGraphicControl::MouseDown(button, shift, x, y);
    if (button != mbLeft || !IsEnabledChain()) return;
    FDragging = true;
    UpdateState();
    Invalidate();
}

// While the button is held, it shows pressed only with the pointer inside.
void TSpeedButton::MouseMove(TShiftState shift, int x, int y) {
    TGraphicControl::MouseMove(shift, x, y);
    if (!FDragging) return;
    const bool inside = ClientRect().Contains({x, y});
    // Worked out here because UpdateState would give bsDown for the whole press, wherever the
    // pointer is.
    const TButtonState next = inside ? bsDown : (FDown ? bsExclusive : bsUp);
    if (next != FState) {
        FState = next;
        Invalidate();
    }
}

void TSpeedButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    if (button == mbLeft && FDragging) {
        // Cleared first, so that the UpdateState inside SetDown no longer sees a press. The base
        // runs last and finds FDown settled.
        FDragging = false;
        const bool inside = ClientRect().Contains({x, y});
        if (inside && FGroupIndex != 0) {
            if (!FDown)
                SetDown(true);
            else if (FAllowAllUp)
                SetDown(false);
        }
        UpdateState();
        Invalidate();
    }
    TGraphicControl::MouseUp(button, shift, x, y);
}

void TSpeedButton::Click() {
    TGraphicControl::Click();
}

void TSpeedButton::DrawGlyphAndCaption(TCanvas& c, TRect r, TButtonState state) {
    const bool hasGlyph = !FGlyph->Empty();
    // Example: a strip 64 wide with 4 images gives gw 16; with a caption 30 wide the pair takes 16
    // + 4 + 30 = 50, so in a rectangle 100 wide the glyph starts at 25 and the caption at 45.
    const int gw = hasGlyph ? FGlyph->Width() / FNumGlyphs : 0, gh = hasGlyph ? FGlyph->Height() : 0;
    c.Font.Assign(Font());
    const int tw = Caption().isEmpty() ? 0 : c.TextWidth(Caption());
    const int th = Caption().isEmpty() ? 0 : c.TextHeight(Caption());
    const int spacing = hasGlyph && tw > 0 ? 4 : 0;
    // Glyph left of the caption, the pair centred.
    int x = r.Left + (r.Width() - (gw + spacing + tw)) / 2;
    if (hasGlyph) {
        int index = state == bsDisabled ? 1 : state == bsDown ? 2 : state == bsExclusive ? 3 : 0;
        if (index >= FNumGlyphs) index = 0;
        TBitmap part(gw, gh);
        part.Canvas().CopyRect(Rect(0, 0, gw, gh), FGlyph->Canvas(), Bounds(index * gw, 0, gw, gh));
        part.Transparent = true;
        part.TransparentColor = FGlyph->Empty() ? clDefault : FGlyph->Canvas().Pixel(0, gh - 1);
        c.Draw(x, r.Top + (r.Height() - gh) / 2, part);
        x += gw + spacing;
    }
    if (tw > 0) {
        c.Brush.SetStyle(bsClear);
        const int y = r.Top + (r.Height() - th) / 2;
        if (state == bsDisabled) {
            // The highlight copy goes first, so the shadow-coloured text lies over it and looks
            // engraved.
            c.Font.SetColor(clBtnHighlight);
            c.TextOut(x + 1, y + 1, Caption());
            c.Font.SetColor(clBtnShadow);
        }
        c.TextOut(x, y, Caption());
        c.Brush.SetStyle(bsSolid);
    }
}

// Classic look: a push-button frame, sunken while down; an exclusive button that is down shows a
// dithered face; the content moves one pixel right and down while pressed. A flat button shows
// its frame only under the pointer or while down.
void TSpeedButton::Paint() {
    TCanvas& c = Canvas();
    TRect r = ClientRect();
    const bool pressed = FState == bsDown || FState == bsExclusive;
    if (!FFlat) {
        c.DrawFrameControl(r, DFC_BUTTON, DFCS_BUTTONPUSH | (pressed ? DFCS_PUSHED : 0u));
        r = r.Inflate(-2, -2);
    } else {
        c.Brush.SetColor(Color());
        c.FillRect(r);
        if (pressed || (FMouseInControl && FState != bsDisabled)) {
            TRect e = r;
            c.DrawEdge(e, pressed ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
        }
        r = r.Inflate(-1, -1);
    }
    // Lit where the surface x + y is even: with the origin at (10, 5), pixel (3, 2) gives 20 and
    // is lit, while (2, 2) gives 19 and keeps the face.
    if (FState == bsExclusive && !(FFlat && FMouseInControl)) {
        // Dithered clBtnFace / clBtnHighlight, fixed to the surface grid.
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left; x < r.Right; ++x)
                if (((x + c.Origin().X) + (y + c.Origin().Y)) % 2 == 0) c.SetPixel(x, y, clBtnHighlight);
    }
    if (pressed) r = r.Offset(1, 1);
    DrawGlyphAndCaption(c, r, FState);
}

}  // namespace ui
