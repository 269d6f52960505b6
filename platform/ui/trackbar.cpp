/*
 * Turns keys, mouse presses and drags into one clamped integer and paints it as a thumb on a
 * channel with ticks. Keys, paging and dragging pass through SetPosition, which stores the value,
 * asks for a repaint and then notifies. ValueToPixel and PixelToValue convert between value and
 * client pixel, and painting and hit-testing share ThumbRect, so a press tests the place where the
 * thumb is drawn. Geometry is worked out along and across the channel, and Oriented turns it into
 * x and y.
 */
#include "platform/ui/trackbar.h"

#include "platform/ui/application.h"
#include "platform/ui/theme.h"

#include <algorithm>

namespace ui {

namespace {
constexpr int kThumbWidth = 11;               // across the value axis
// 11 / 2 + 3 = 8, which leaves 3 pixels between the thumb and the control's end at either extreme.
constexpr int kMargin = kThumbWidth / 2 + 3;  // from the ends to the first and last value
constexpr int kThumbTop = 2;                  // from the control's edge to the thumb
constexpr int kTickLength = 3;
}  // namespace

TTrackBar::TTrackBar(TComponent* owner) : TCustomControl(owner) {
    SetBounds(0, 0, 150, 45);
    SetTabStop(true);
    SetColor(clBtnFace);
    SetControlStyle(ControlStyle() & ~std::uint32_t{csDoubleClicks});
}

void TTrackBar::SetMin(int v) {
    if (v == FMin) return;
    FMin = v;
    // FMax must be raised before SetPosition runs, because std::clamp needs its low bound not
    // above its high one. With 0..10 at position 3, SetMin(15) gives 15..15 and position 15.
    FMax = std::max(FMax, FMin);
    SetPosition(FPosition);
    // Needed even when the position stays, since SetPosition then returns early although the same
    // value now sits at another pixel.
    Invalidate();
}

void TTrackBar::SetMax(int v) {
    if (v == FMax) return;
    FMax = v;
    FMin = std::min(FMin, FMax);
    SetPosition(FPosition);
    Invalidate();
}

void TTrackBar::SetPosition(int v) {
    v = std::clamp(v, FMin, FMax);
    if (v == FPosition) return;
    FPosition = v;
    Invalidate();
    // Comes after the store, so an OnChange handler reads the new position.
    Changed();
}

void TTrackBar::SetOrientation(TTrackBarOrientation v) {
    if (v == FOrientation) return;
    FOrientation = v;
    // Swaps width and height about the same top-left corner: 150 by 45 becomes 45 by 150. While
    // loading, the bounds are left alone.
    if (!IsLoading()) SetBounds(Left(), Top(), Height(), Width());
    Invalidate();
}

void TTrackBar::Changed() {
    if (OnChange) OnChange(this);
}

int TTrackBar::Length() const {
    return FOrientation == trHorizontal ? ClientWidth() : ClientHeight();
}

TRect TTrackBar::Oriented(int along1, int across1, int along2, int across2) const {
    return FOrientation == trHorizontal ? Rect(along1, across1, along2, across2)
                                        : Rect(across1, along1, across2, along2);
}

int TTrackBar::ValueToPixel(int value) const {
    const int span = std::max(0, Length() - 2 * kMargin - 1);
    // An empty range would divide by zero below.
    if (FMax <= FMin) return kMargin;
    // Multiplies before dividing to keep the fraction. At length 150 the span is 133, so value 5
    // of 0..10 lands at 8 + 665 / 10 = 74.
    return kMargin + static_cast<int>(static_cast<long long>(value - FMin) * span /
                                      (static_cast<long long>(FMax) - FMin));
}

int TTrackBar::PixelToValue(int pixel) const {
    // At least 1, because it is a divisor here; a control shorter than its margins would otherwise
    // give zero or less.
    const int span = std::max(1, Length() - 2 * kMargin - 1);
    const long long range = static_cast<long long>(FMax) - FMin;
    // Doubling and adding span rounds to the nearest value instead of down. Pixel 74 in the
    // example above gives (66 * 10 * 2 + 133) / 266 = 5. Pixels beyond the ends are caught by the
    // clamp.
    const long long v = FMin + ((static_cast<long long>(pixel) - kMargin) * range * 2 + span) / (2 * span);
    return static_cast<int>(std::clamp<long long>(v, FMin, FMax));
}

TRect TTrackBar::ThumbRect() const {
    const int at = ValueToPixel(FPosition);
    // Ticks on the top or left side push the thumb from 2 to 7 to make room for them.
    const int top =
        TickMarks == tmBottomRight || TickStyle == tsNone ? kThumbTop : kThumbTop + kTickLength + 2;
    return Oriented(at - kThumbWidth / 2, top, at - kThumbWidth / 2 + kThumbWidth, top + ThumbLength);
}

TRect TTrackBar::ChannelRect() const {
    const TRect t = ThumbRect();
    // Centred on the thumb, so the channel follows ThumbLength: a thumb from 2 to 22 puts it at 10
    // to 14.
    const int mid = FOrientation == trHorizontal ? (t.Top + t.Bottom) / 2 : (t.Left + t.Right) / 2;
    return Oriented(kMargin - 2, mid - 2, Length() - kMargin + 2, mid + 2);
}

void TTrackBar::KeyDown(std::uint16_t& key, TShiftState shift) {
    TCustomControl::KeyDown(key, shift);
    switch (key) {
        case VK_LEFT:
        case VK_UP: SetPosition(FPosition - LineSize); break;
        case VK_RIGHT:
        case VK_DOWN: SetPosition(FPosition + LineSize); break;
        case VK_PRIOR: SetPosition(FPosition - PageSize); break;
        case VK_NEXT: SetPosition(FPosition + PageSize); break;
        case VK_HOME: SetPosition(FMin); break;
        case VK_END: SetPosition(FMax); break;
        // Leaves other keys untouched for the caller; the handled ones are zeroed below, even when
        // the position is already at its limit.
        default: return;
    }
    key = 0;
}

// A press on the thumb drags it; a press on the channel beside it moves one page toward the point.
void TTrackBar::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TCustomControl::MouseDown(button, shift, x, y);
    if (button != mbLeft) return;
    if (CanFocus() && !Focused()) SetFocus();
    const int along = FOrientation == trHorizontal ? x : y;
    if (ThumbRect().Contains({x, y})) {
        FDragging = true;
        Invalidate();  // the thumb shows pressed
        // Keeps the grabbed point under the pointer. A press at 77 on a thumb centred at 74 stores
        // 3, which MouseMove subtracts; without it the thumb could jump on the first move.
        FDragOffset = along - ValueToPixel(FPosition);
        return;
    }
    SetPosition(along < ValueToPixel(FPosition) ? FPosition - PageSize : FPosition + PageSize);
}

void TTrackBar::MouseMove(TShiftState shift, int x, int y) {
    TCustomControl::MouseMove(shift, x, y);
    if (FDragging) SetPosition(PixelToValue((FOrientation == trHorizontal ? x : y) - FDragOffset));
}

void TTrackBar::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    if (button == mbLeft && FDragging) {
        FDragging = false;
        Invalidate();
    }
    TCustomControl::MouseUp(button, shift, x, y);
}

void TTrackBar::Dispatch(TMessage& m) {
    TCustomControl::Dispatch(m);
    if (m.Msg == WM_SETFOCUS || m.Msg == WM_KILLFOCUS) Invalidate();
    // Ends the drag but keeps the position reached so far.
    if (m.Msg == WM_CANCELMODE) FDragging = false;
    if (m.Msg == WM_ENABLE) Invalidate();
}

void TTrackBar::Paint() {
    HTHEME theme = OpenThemeData(this, QStringLiteral("trackbar"));
    if (!theme) {
        PaintClassic(Canvas());
        return;
    }
    PaintThemed(Canvas(), theme);
    CloseThemeData(theme);
}

// Face colour, a sunken channel, tick marks, the raised thumb and the focus rectangle.
void TTrackBar::PaintClassic(TCanvas& c) {
    const TRect client = ClientRect();
    c.Brush.SetColor(Color());
    c.FillRect(client);
    TRect channel = ChannelRect();
    c.DrawEdge(channel, EDGE_SUNKEN, BF_RECT);
    PaintTicks(c);
    if (SliderVisible) {
        TRect t = ThumbRect();
        c.DrawEdge(t, EDGE_RAISED, BF_RECT | BF_MIDDLE);
    }
    if (Focused()) c.DrawFocusRect(client);
}

// The same places in the theme's parts: the channel, the ticks as in the classic look, the thumb
// pointing where the ticks are, in the state of the control.
void TTrackBar::PaintThemed(TCanvas& c, HTHEME theme) {
    const TRect client = ClientRect();
    c.Brush.SetColor(Color());
    c.FillRect(client);
    const bool horizontal = FOrientation == trHorizontal;
    DrawThemeBackground(theme, c, horizontal ? TKP_TRACK : TKP_TRACKVERT, TRS_NORMAL, ChannelRect());
    PaintTicks(c);
    if (SliderVisible) {
        int part = horizontal ? TKP_THUMBBOTTOM : TKP_THUMBRIGHT;
        if (TickMarks == tmTopLeft) part = horizontal ? TKP_THUMBTOP : TKP_THUMBLEFT;
        if (TickMarks == tmBoth) part = horizontal ? TKP_THUMB : TKP_THUMBVERT;
        // The order sets the priority: disabled wins over pressed, and pressed over focused.
        const int state = !Enabled()  ? TUS_DISABLED
                          : FDragging ? TUS_PRESSED
                          : Focused() ? TUS_FOCUSED
                                      : TUS_NORMAL;
        DrawThemeBackground(theme, c, part, state, ThumbRect());
    }
    if (Focused()) c.DrawFocusRect(client);
}

void TTrackBar::PaintTicks(TCanvas& c) {
    const TRect thumb = ThumbRect();
    // A Frequency of zero or less would never let the loop below end.
    if (TickStyle == tsAuto && Frequency > 0) {
        c.Pen.SetColor(clBtnText);
        auto tick = [&](int value) {
            const int at = ValueToPixel(value);
            if (TickMarks != tmTopLeft) {
                const int from = FOrientation == trHorizontal ? thumb.Bottom + 1 : thumb.Right + 1;
                const TRect r = Oriented(at, from, at + 1, from + kTickLength);
                c.MoveTo(r.Left, r.Top);
                FOrientation == trHorizontal ? c.LineTo(r.Left, r.Bottom) : c.LineTo(r.Right, r.Top);
            }
            if (TickMarks != tmBottomRight) {
                const int to = FOrientation == trHorizontal ? thumb.Top - 1 : thumb.Left - 1;
                const TRect r = Oriented(at, to - kTickLength + 1, at + 1, to + 1);
                c.MoveTo(r.Left, r.Top);
                FOrientation == trHorizontal ? c.LineTo(r.Left, r.Bottom) : c.LineTo(r.Right, r.Top);
            }
        };
        // The long long counter can step past the largest int without overflowing. FMax is left to
        // the call after the loop, so it gets a single tick even off the step: 0..10 by 3 marks 0,
        // 3, 6, 9 and 10.
        for (long long v = FMin; v < FMax; v += Frequency) tick(static_cast<int>(v));
        tick(FMax);
    }
}

}  // namespace ui
