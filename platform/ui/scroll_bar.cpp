/*
 * Turns mouse, keyboard and scroll messages into positions of one standalone bar. WndProc offers
 * each message to FBars first; scroll requests and handled keys then meet in DoScroll, which lets
 * OnScroll adjust the target before SetPosition stores it. SetParams is the one place that writes
 * the range and position, and it ends in Apply and Change: Apply copies the values to FBars, so
 * the control's fields lead and the drawn bar follows.
 */
#include "platform/ui/scroll_bar.h"

#include <algorithm>

namespace ui {

TScrollBar::TScrollBar(TComponent* owner) : TCustomControl(owner) {
    SetTabStop(true);
    SetColor(clScrollBar);
    SetBounds(0, 0, 121, 17);
    FBars.SetWholeWindow(SB_HORZ);
    Apply();
}

void TScrollBar::SetKind(TScrollBarKind v) {
    if (v == FKind) return;
    FKind = v;
    FBars.SetWholeWindow(v == sbVertical ? SB_VERT : SB_HORZ);
    // The sides swap with the kind, so 121 by 17 becomes 17 by 121; during loading the bounds stay
    // as they are.
    if (!(ComponentState() & csLoading)) SetBounds(Left(), Top(), Height(), Width());
    Apply();
}

int TScrollBar::EffectivePage() const {
    return static_cast<int>(std::min<long long>(FPageSize, static_cast<long long>(FMax) - FMin + 1));
}

int TScrollBar::MaxPosition() const {
    const int page = EffectivePage();
    // A page of 10 over 0 to 100 stops at 91, where the last page ends exactly at 100; a page of
    // 500 counts as 101 and leaves only 0.
    return std::max(FMin, page > 0 ? FMax - page + 1 : FMax);
}

void TScrollBar::SetPageSize(int v) {
    FPageSize = std::max(0, v);
    SetParams(FPosition, FMin, FMax);
}

void TScrollBar::SetParams(int position, int min, int max) {
    max = std::max(min, max);
    FMin = min;
    FMax = max;
    // Needs the new FMin and FMax already stored, since MaxPosition reads them.
    position = std::clamp(position, FMin, MaxPosition());
    const bool changed = position != FPosition;
    FPosition = position;
    Apply();
    if (changed) Change();
}

void TScrollBar::Apply() {
    TScrollInfo info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMin = FMin;
    info.nMax = FMax;
    info.nPage = static_cast<unsigned>(EffectivePage());
    info.nPos = FPosition;
    FBars.SetScrollInfo(FKind == sbVertical ? SB_VERT : SB_HORZ, info, false);
    Invalidate();
}

void TScrollBar::Scroll(TScrollCode code, int& pos) {
    if (OnScroll) OnScroll(this, code, pos);
}

void TScrollBar::Change() {
    if (OnChange) OnChange(this);
}

void TScrollBar::DoScroll(TScrollCode code, int pos) {
    switch (code) {
        case scLineUp: pos = FPosition - SmallChange; break;
        case scLineDown: pos = FPosition + SmallChange; break;
        case scPageUp: pos = FPosition - LargeChange; break;
        case scPageDown: pos = FPosition + LargeChange; break;
        case scTop: pos = FMin; break;
        case scBottom: pos = MaxPosition(); break;
        case scEndScroll: pos = FPosition; break;
        default: break;
    }
    pos = std::clamp(pos, FMin, MaxPosition());
    // The handler can write any value into pos; SetParams clamps it again.
    Scroll(code, pos);
    SetPosition(pos);
}

void TScrollBar::WndProc(TMessage& m) {
    if (FBars.HandleMessage(m)) return;
    if (m.Msg == WM_HSCROLL || m.Msg == WM_VSCROLL) {
        const int bar = m.Msg == WM_VSCROLL ? SB_VERT : SB_HORZ;
        const std::uint16_t code = LoWord(m.WParam);
        int pos = FPosition;
        if (code == SB_THUMBTRACK || code == SB_THUMBPOSITION) {
            TScrollInfo info;  // the full 32-bit position (the message's high word has only 16)
            info.fMask = SIF_TRACKPOS;
            FBars.GetScrollInfo(bar, info);
            pos = code == SB_THUMBTRACK ? info.nTrackPos : static_cast<int>(HiWord(m.WParam));
            // More than 0xFFFF steps do not fit the high word: 70000 would arrive as 4464.
            if (code == SB_THUMBPOSITION && FMax - FMin > 0xFFFF) pos = info.nTrackPos;
        }
        // The cast relies on TScrollCode listing its values in the order of the SB_ codes.
        if (code <= SB_ENDSCROLL) DoScroll(static_cast<TScrollCode>(code), pos);
        m.Result = 0;
        return;
    }
    if (m.Msg == WM_GETDLGCODE) {
        m.Result = DLGC_WANTARROWS;
        return;
    }
    TCustomControl::WndProc(m);
}

void TScrollBar::KeyDown(std::uint16_t& key, TShiftState shift) {
    TCustomControl::KeyDown(key, shift);
    TScrollCode code;
    switch (key) {
        case VK_UP:
        case VK_LEFT: code = scLineUp; break;
        case VK_DOWN:
        case VK_RIGHT: code = scLineDown; break;
        case VK_PRIOR: code = scPageUp; break;
        case VK_NEXT: code = scPageDown; break;
        case VK_HOME: code = scTop; break;
        case VK_END: code = scBottom; break;
        default: return;
    }
    key = 0;
    DoScroll(code, FPosition);
}

void TScrollBar::Paint() {
    FBars.Paint(Canvas());
}

}  // namespace ui
