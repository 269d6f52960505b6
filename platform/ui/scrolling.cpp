/*
 * Runs a window's own scroll bars and a container that moves its children with them. A press or
 * drag on a bar goes from the container's WndProc to TWindowScrollBars, which sends WM_VSCROLL or
 * WM_HSCROLL back to the same window; ScrollMessage turns that into SetPosition, which shifts the
 * children and then reports the position to the bar. In the other direction, UpdateScrollBars
 * measures the children and sets each bar's range and page. The position is therefore held twice,
 * in TControlScrollBar and in the bar's scroll info, and FUpdating keeps layout changes from
 * re-entering the measurement.
 */
#include "platform/ui/scrolling.h"

#include "platform/ui/application.h"
#include "platform/ui/screen.h"

#include <algorithm>

namespace ui {

namespace {

int ScreenBarWidth() {
    return GetSystemMetrics(SM_CXVSCROLL);
}

// Only the low 16 bits of the position travel in the high word, so -1 is packed as 0xFFFF; the
// unsigned cast keeps a negative value from filling the bits above it.
WPARAM ScrollWParam(std::uint16_t code, int pos) {
    return static_cast<WPARAM>(code) | (static_cast<WPARAM>(static_cast<std::uint16_t>(pos)) << 16);
}

}  // namespace

// ---- window scroll bars ---------------------------------------------------------------------------

int TWindowScrollBars::MaxPos(const TBar& b) const {
    // Computed in 64 bits because nPage is unsigned and may exceed the range. For 0 to 99 with a
    // page of 25 the last position is 75; pages of 0 and 1 both allow 99, and a page larger than
    // the range leaves only nMin.
    const long long top =
        static_cast<long long>(b.Info.nMax) - std::max(static_cast<long long>(b.Info.nPage) - 1, 0LL);
    return static_cast<int>(std::max<long long>(b.Info.nMin, top));
}

void TWindowScrollBars::Changed(bool layout) {
    if (layout)
        FWindow.NonClientChanged();
    else
        FWindow.InvalidateFrame();
}

int TWindowScrollBars::SetScrollInfo(int bar, const TScrollInfo& info, bool redraw) {
    if (bar == SB_BOTH) {
        SetScrollInfo(SB_HORZ, info, redraw);
        return SetScrollInfo(SB_VERT, info, redraw);
    }
    TBar& b = Of(bar);
    if (info.fMask & SIF_RANGE) {
        b.Info.nMin = info.nMin;
        b.Info.nMax = std::max(info.nMin, info.nMax);
    }
    if (info.fMask & SIF_PAGE) b.Info.nPage = info.nPage;
    if (info.fMask & SIF_POS) b.Info.nPos = info.nPos;
    // Clamped even without SIF_POS, because a smaller range or a larger page alone can leave the
    // old position out of bounds.
    b.Info.nPos = std::clamp(b.Info.nPos, b.Info.nMin, MaxPos(b));
    const long long range = static_cast<long long>(b.Info.nMax) - b.Info.nMin + 1;
    // Over 0 to 99 a page of 99 shows the bar and a page of 100 hides it. Without a page, two
    // possible values are enough to show it.
    const bool show =
        (info.fMask & SIF_DISABLENOSCROLL) ||
        (b.Info.nPage == 0 ? b.Info.nMax > b.Info.nMin : range > static_cast<long long>(b.Info.nPage));
    // Only a new range or page decides visibility again, so a position update leaves the choice of
    // ShowScrollBar in place. A change of visibility lays the window out even when redraw is
    // false.
    if (info.fMask & (SIF_RANGE | SIF_PAGE)) {
        if (show != b.Shown) {
            b.Shown = show;
            Changed(true);
        } else if (redraw) {
            Changed(false);
        }
    } else if (redraw) {
        Changed(false);
    }
    return b.Info.nPos;
}

bool TWindowScrollBars::GetScrollInfo(int bar, TScrollInfo& info) const {
    const TBar& b = Of(bar);
    const std::uint32_t mask = info.fMask;
    if (mask & SIF_RANGE) {
        info.nMin = b.Info.nMin;
        info.nMax = b.Info.nMax;
    }
    if (mask & SIF_PAGE) info.nPage = b.Info.nPage;
    if (mask & SIF_POS) info.nPos = b.Info.nPos;
    if (mask & SIF_TRACKPOS) info.nTrackPos = FTrackBar == bar && FThumb ? FTrackPos : b.Info.nPos;
    return true;
}

int TWindowScrollBars::GetScrollPos(int bar) const {
    return Of(bar).Info.nPos;
}

int TWindowScrollBars::SetScrollPos(int bar, int pos, bool redraw) {
    const int old = Of(bar).Info.nPos;
    TScrollInfo info;
    info.fMask = SIF_POS;
    info.nPos = pos;
    SetScrollInfo(bar, info, redraw);
    return old;
}

void TWindowScrollBars::ShowScrollBar(int bar, bool show) {
    if (bar == SB_BOTH) {
        ShowScrollBar(SB_HORZ, show);
        ShowScrollBar(SB_VERT, show);
        return;
    }
    TBar& b = Of(bar);
    if (b.Shown == show) return;
    b.Shown = show;
    Changed(true);
}

bool TWindowScrollBars::Visible(int bar) const {
    return Of(bar).Shown;
}

int TWindowScrollBars::BarWidth() const {
    return FBarSize > 0 ? FBarSize : ScreenBarWidth();
}

void TWindowScrollBars::SetBarSize(int pixels) {
    if (std::max(0, pixels) == FBarSize) return;
    FBarSize = std::max(0, pixels);
    if (FVert.Shown || FHorz.Shown) Changed(true);
}

void TWindowScrollBars::EnableScrollBar(int bar, unsigned arrows) {
    for (int b : {SB_VERT, SB_HORZ}) {
        if (bar != b && bar != SB_BOTH) continue;
        if (Of(b).Disabled == (arrows & ESB_DISABLE_BOTH)) continue;
        Of(b).Disabled = arrows & ESB_DISABLE_BOTH;
        if (Of(b).Shown) Changed(false);
    }
}

TRect TWindowScrollBars::Insets() const {
    return {0, 0, FVert.Shown ? BarWidth() : 0, FHorz.Shown ? BarWidth() : 0};
}

TRect TWindowScrollBars::BarRect(int bar) const {
    // The bars lie just outside the client area. With a client of 200 by 100 and 17-pixel bars,
    // the vertical one covers x 200 to 217 and the horizontal one y 100 to 117.
    const int cw = FWindow.ClientWidth(), ch = FWindow.ClientHeight(), w = BarWidth();
    return bar == SB_VERT ? Rect(cw, 0, cw + w, ch) : Rect(0, ch, cw, ch + w);
}

// The thumb's extent follows the page's share of the range (at least 8 pixels); no thumb when
// the track is too short for it.
TRect TWindowScrollBars::ThumbRect(int bar) const {
    const TBar& b = Of(bar);
    const TRect r = BarRect(bar);
    const int length = bar == SB_VERT ? r.Height() : r.Width();
    const int arrow = std::min(BarWidth(), length / 2);
    const int track = length - 2 * arrow;
    const long long range = static_cast<long long>(b.Info.nMax) - b.Info.nMin + 1;
    // A bar 134 long with 17-pixel arrows has a track of 100, so a page of 25 in a range of 100
    // gives a thumb of 25. Without a page the thumb is as long as the bar is wide.
    int size = b.Info.nPage == 0
                   ? BarWidth()
                   : static_cast<int>(std::min<long long>(
                         track, track * static_cast<long long>(b.Info.nPage) / std::max(1LL, range)));
    size = std::max(size, 8);
    if (!b.Shown || size > track) return {};
    const int span = MaxPos(b) - b.Info.nMin;
    const int pos = FTrackBar == bar && FThumb ? FTrackPos : b.Info.nPos;
    // The free track maps to the allowed positions. With a track of 100, a thumb of 25 and
    // positions 0 to 75, position 30 puts the thumb 17 + 30 = 47 from the bar's start.
    const int start =
        arrow +
        (span > 0 ? static_cast<int>(static_cast<long long>(track - size) * (pos - b.Info.nMin) / span) : 0);
    return bar == SB_VERT ? Rect(r.Left, r.Top + start, r.Right, r.Top + start + size)
                          : Rect(r.Left + start, r.Top, r.Left + start + size, r.Bottom);
}

void TWindowScrollBars::Paint(TCanvas& window) {
    // BarRect and ThumbRect answer in client coordinates, while this canvas starts at the window's
    // corner, so each rectangle is shifted by the left and top insets.
    const TRect nc = FWindow.NonClientInsets();
    for (int bar : {SB_VERT, SB_HORZ}) {
        if (!Of(bar).Shown) continue;
        const TRect r = BarRect(bar).Offset(nc.Left, nc.Top);
        const bool vert = bar == SB_VERT;
        const int length = vert ? r.Height() : r.Width();
        const int arrow = std::min(BarWidth(), length / 2);
        const bool enabled = MaxPos(Of(bar)) > Of(bar).Info.nMin && FWindow.IsEnabledChain();
        const std::uint32_t inactive = enabled ? 0u : std::uint32_t{DFCS_INACTIVE};
        const TRect first = vert ? Rect(r.Left, r.Top, r.Right, r.Top + arrow)
                                 : Rect(r.Left, r.Top, r.Left + arrow, r.Bottom);
        const TRect last = vert ? Rect(r.Left, r.Bottom - arrow, r.Right, r.Bottom)
                                : Rect(r.Right - arrow, r.Top, r.Right, r.Bottom);
        window.Brush.SetColor(clScrollBar);
        window.FillRect(vert ? Rect(r.Left, first.Bottom, r.Right, last.Top)
                             : Rect(first.Right, r.Top, last.Left, r.Bottom));
        const unsigned off = Of(bar).Disabled;
        const std::uint32_t firstOff = (off & ESB_DISABLE_LTUP) ? std::uint32_t{DFCS_INACTIVE} : inactive;
        const std::uint32_t lastOff = (off & ESB_DISABLE_RTDN) ? std::uint32_t{DFCS_INACTIVE} : inactive;
        window.DrawFrameControl(first, DFC_SCROLL, (vert ? DFCS_SCROLLUP : DFCS_SCROLLLEFT) | firstOff);
        window.DrawFrameControl(last, DFC_SCROLL, (vert ? DFCS_SCROLLDOWN : DFCS_SCROLLRIGHT) | lastOff);
        if (enabled && off != ESB_DISABLE_BOTH) {
            TRect thumb = ThumbRect(bar).Offset(nc.Left, nc.Top);
            if (!thumb.IsEmpty()) window.DrawEdge(thumb, EDGE_RAISED, BF_RECT | BF_MIDDLE);
        }
    }
    if (FVert.Shown && FHorz.Shown) {  // the corner between them
        const TRect v = BarRect(SB_VERT).Offset(nc.Left, nc.Top);
        window.Brush.SetColor(clBtnFace);
        window.FillRect(Rect(v.Left, v.Bottom, v.Right, v.Bottom + BarWidth()));
    }
}

void TWindowScrollBars::Send(int bar, std::uint16_t code, int pos) {
    FWindow.Perform(bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL, ScrollWParam(code, pos), 0);
}

bool TWindowScrollBars::MouseDown(TPoint p) {
    for (int bar : {SB_VERT, SB_HORZ}) {
        const TBar& b = Of(bar);
        const TRect r = BarRect(bar);
        if (!b.Shown || !r.Contains(p)) continue;
        // A disabled bar swallows the press.
        if (MaxPos(b) <= b.Info.nMin || b.Disabled == ESB_DISABLE_BOTH) return true;
        const bool vert = bar == SB_VERT;
        const int along = vert ? p.Y - r.Top : p.X - r.Left;
        const int length = vert ? r.Height() : r.Width();
        const int arrow = std::min(BarWidth(), length / 2);
        const TRect thumb = ThumbRect(bar);
        const int thumbStart = vert ? thumb.Top - r.Top : thumb.Left - r.Left;
        // Set before any request goes out, and also for a disabled arrow, so the moves and the
        // release that follow still belong to this bar.
        FTrackBar = bar;
        FThumb = false;
        if (along < arrow) {
            if (!(b.Disabled & ESB_DISABLE_LTUP)) Send(bar, SB_LINEUP, 0);
        } else if (along >= length - arrow) {
            if (!(b.Disabled & ESB_DISABLE_RTDN)) Send(bar, SB_LINEDOWN, 0);
        } else if (!thumb.IsEmpty() && thumb.Contains(p)) {
            FThumb = true;
            FTrackStart = FTrackPos = b.Info.nPos;
            // Remembers where on the thumb the press landed, so the thumb does not jump to put its
            // edge under the pointer.
            FTrackGrab = along - thumbStart;
        } else if (!thumb.IsEmpty()) {
            Send(bar, along < thumbStart ? SB_PAGEUP : SB_PAGEDOWN, 0);
        }
        return true;
    }
    return false;
}

bool TWindowScrollBars::MouseMove(TPoint p) {
    if (FTrackBar < 0) return false;
    if (!FThumb) return true;
    const TBar& b = Of(FTrackBar);
    const bool vert = FTrackBar == SB_VERT;
    const TRect r = BarRect(FTrackBar);
    const TRect thumb = ThumbRect(FTrackBar);
    const int length = vert ? r.Height() : r.Width();
    const int arrow = std::min(BarWidth(), length / 2);
    const int size = vert ? thumb.Height() : thumb.Width();
    const int free = length - 2 * arrow - size;
    const int start = (vert ? p.Y - r.Top : p.X - r.Left) - FTrackGrab - arrow;
    const int span = MaxPos(b) - b.Info.nMin;
    // Inverse of ThumbRect, rounded to the nearest position by adding half the divisor: with 80
    // free pixels and a span of 20, a start of 10 is 2.5 positions and gives (400 + 80) / 160 = 3.
    // A thumb that fills the track has no free pixels and stays at nMin.
    int pos =
        free > 0
            ? b.Info.nMin + static_cast<int>((static_cast<long long>(start) * span * 2 + free) / (2LL * free))
            : b.Info.nMin;
    pos = std::clamp(pos, b.Info.nMin, MaxPos(b));
    if (pos != FTrackPos) {
        FTrackPos = pos;
        Send(FTrackBar, SB_THUMBTRACK, pos);
        FWindow.InvalidateFrame();
    }
    return true;
}

bool TWindowScrollBars::MouseUp(TPoint) {
    if (FTrackBar < 0) return false;
    const int bar = FTrackBar;
    const bool thumb = FThumb;
    const int pos = FTrackPos;
    // The drag is over before the requests go out, so a handler that looks sees no tracking, and a
    // capture change on the way cannot end the drag twice.
    FTrackBar = -1;
    FThumb = false;
    if (thumb) Send(bar, SB_THUMBPOSITION, pos);
    Send(bar, SB_ENDSCROLL, 0);
    FWindow.InvalidateFrame();
    return true;
}

// ---- the scrolling container ----------------------------------------------------------------------

int TControlScrollBar::ControlSize() const {
    return FKind == SB_VERT ? FControl.ClientHeight() : FControl.ClientWidth();
}

bool TControlScrollBar::IsScrollBarVisible() const {
    return FControl.FBars.Visible(FKind);
}

void TControlScrollBar::SetPosition(int v) {
    // With a range of 500 and a client extent of 200 the position ends at 300; content that fits
    // allows only 0.
    v = std::clamp(v, 0, std::max(0, FRange - ControlSize()));
    if (v == FPosition) return;
    const int old = FPosition;
    FPosition = v;
    // Children move against the position: going from 0 to 30 shifts them by -30. A child's place
    // plus the position therefore stays constant under scrolling, which UpdateScrollBars relies
    // on.
    if (FKind == SB_VERT)
        FControl.ScrollBy(0, old - v);
    else
        FControl.ScrollBy(old - v, 0);
    FControl.FBars.SetScrollPos(FKind, v);
}

void TControlScrollBar::SetRange(int v) {
    FAutoRange = false;
    FRange = std::max(0, v);
    FControl.UpdateScrollBars();
}

void TControlScrollBar::SetVisible(bool v) {
    if (v == FVisible) return;
    FVisible = v;
    FControl.UpdateScrollBars();
}

void TControlScrollBar::ScrollMessage(std::uint16_t code, int pos) {
    switch (code) {
        case SB_LINEUP: SetPosition(FPosition - Increment); break;
        case SB_LINEDOWN: SetPosition(FPosition + Increment); break;
        case SB_PAGEUP: SetPosition(FPosition - ControlSize()); break;
        case SB_PAGEDOWN: SetPosition(FPosition + ControlSize()); break;
        case SB_THUMBPOSITION: SetPosition(pos); break;
        case SB_THUMBTRACK:
            // Without Tracking the thumb moves alone and the children follow at the release.
            if (Tracking) SetPosition(pos);
            break;
        case SB_TOP: SetPosition(0); break;
        case SB_BOTTOM: SetPosition(FRange); break;
        default: break;
    }
}

TScrollingWinControl::TScrollingWinControl(TComponent* owner) : TCustomControl(owner) {
    SetControlStyle(ControlStyle() | csAcceptsControls);
}

TRect TScrollingWinControl::NonClientInsets() const {
    const TRect base = TCustomControl::NonClientInsets();
    const TRect bars = FBars.Insets();
    return {base.Left, base.Top, base.Right + bars.Right, base.Bottom + bars.Bottom};
}

void TScrollingWinControl::ScrollBy(int dx, int dy) {
    if (dx == 0 && dy == 0) return;
    const bool was = FUpdating;
    FUpdating = true;  // the range is the same while the children move together
    for (int i = 0; i < ControlCount(); ++i) {
        TControl* c = Controls(i);
        c->SetBounds(c->Left() + dx, c->Top() + dy, c->Width(), c->Height());
    }
    FUpdating = was;
    Invalidate();
}

void TScrollingWinControl::ScrollInView(TControl* control) {
    if (!control || !ContainsControl(control) || control == this) return;
    // BoundsRect is relative to the parent, so the offsets of the parents in between are added
    // until the rectangle is in this container's coordinates.
    TRect r = control->BoundsRect();
    for (TWinControl* p = control->Parent(); p && p != this; p = p->Parent())
        r = r.Offset(p->Left(), p->Top());
    auto fit = [](TControlScrollBar& bar, int low, int high) {
        low -= bar.Margin;
        high += bar.Margin;
        if (low < 0) {
            bar.SetPosition(bar.Position() + low);
        } else if (high > bar.ControlSize()) {
            // Something longer than the view is aligned by its start. With an extent of 200, low
            // 50 and high 300, high becomes 250 and the position grows by 50, which brings low to
            // 0.
            if (high - low > bar.ControlSize()) high = low + bar.ControlSize();
            bar.SetPosition(bar.Position() + high - bar.ControlSize());
        }
    };
    fit(FHorz, r.Left, r.Right);
    fit(FVert, r.Top, r.Bottom);
}

void TScrollingWinControl::ControlsAligned() {
    if (AutoScroll) UpdateScrollBars();
}

void TScrollingWinControl::UpdateScrollBars() {
    // Showing a bar changes the layout, which can come back here through ControlsAligned; the
    // running pass already covers it.
    if (FUpdating) return;
    FUpdating = true;
    // Twice: a bar that appears narrows the client area the other bar pages by.
    for (int round = 0; round < 2; ++round) {
        for (TControlScrollBar* bar : {&FVert, &FHorz}) {
            if (bar->FAutoRange && AutoScroll) {
                int range = 0;
                for (int i = 0; i < ControlCount(); ++i) {
                    const TControl* c = Controls(i);
                    if (!c->Visible() || c->Align() != alNone) continue;
                    // Adding the position undoes the scrolling: a child at 20, 40 high, in a view
                    // scrolled by 30 needs a range of 90.
                    range = std::max(range, bar->FKind == SB_VERT ? c->Top() + c->Height() + bar->FPosition
                                                                  : c->Left() + c->Width() + bar->FPosition);
                }
                bar->FRange = range;
            }
            TScrollInfo info;
            info.fMask = SIF_ALL;
            info.nMin = 0;
            // nMax is inclusive. A range of 300 gives 299, and with a page of 200 the last
            // position is 100, the same limit SetPosition uses. A bar made invisible gets 0 to 0,
            // which hides it.
            info.nMax = bar->FVisible ? std::max(0, bar->FRange - 1) : 0;
            info.nPage = static_cast<unsigned>(std::max(0, bar->ControlSize()));
            info.nPos = bar->FPosition;
            FBars.SetScrollInfo(bar->FKind, info, true);
        }
    }
    FUpdating = false;
    // Runs after both rounds, when the client size is final; if the content shrank, the children
    // move back with the position.
    for (TControlScrollBar* bar : {&FVert, &FHorz}) bar->SetPosition(bar->FPosition);  // clamps
}

void TScrollingWinControl::WndProc(TMessage& m) {
    const TPoint p{XFromLParam(m.LParam), YFromLParam(m.LParam)};
    switch (m.Msg) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            if (FBars.MouseDown(p)) {
                SetCapture(this);
                return;
            }
            break;
        case WM_MOUSEMOVE:
            if (FBars.MouseMove(p)) return;
            break;
        case WM_LBUTTONUP:
            if (FBars.Tracking()) {
                FBars.MouseUp(p);
                if (GetCapture() == this) ReleaseCapture();
                return;
            }
            break;
        case WM_CAPTURECHANGED:
            // Losing the capture ends a drag at the last tracked position; MouseUp ignores the
            // point, which means nothing in this message.
            if (FBars.Tracking()) FBars.MouseUp(p);
            break;
        case WM_NCPAINT: {
            // The inherited frame is painted first so the bars end up on top.
            TCustomControl::WndProc(m);
            if (auto canvas = GetWindowCanvas()) FBars.Paint(*canvas);
            return;
        }
        case WM_VSCROLL:
            FVert.ScrollMessage(LoWord(m.WParam), static_cast<std::int16_t>(HiWord(m.WParam)));
            m.Result = 0;
            return;
        case WM_HSCROLL:
            FHorz.ScrollMessage(LoWord(m.WParam), static_cast<std::int16_t>(HiWord(m.WParam)));
            m.Result = 0;
            return;
        default: break;
    }
    TCustomControl::WndProc(m);
}

}  // namespace ui
