#pragma once
// Window scroll bars in the non-client area (scroll info, SB_ requests sent as WM_VSCROLL /
// WM_HSCROLL to the window itself) and the scrolling container whose scroll bars move its
// children.
#include "platform/ui/controls.h"
#include "platform/ui/window_messages.h"

namespace ui {

struct TScrollInfo {
    std::uint32_t fMask = SIF_ALL;
    int nMin = 0;
    int nMax = 0;
    unsigned nPage = 0;
    int nPos = 0;
    int nTrackPos = 0;
};

// The scroll bars of one window, kept as the window system keeps them: a bar shows while its
// range is larger than its page (SIF_DISABLENOSCROLL keeps it shown), the position stays within
// nMin .. nMax - nPage + 1. A window that has them routes NonClientInsets, WM_NCPAINT and the mouse
// outside its client area here (TScrollingWinControl does).
class TWindowScrollBars {
public:
    explicit TWindowScrollBars(TWinControl& window) : FWindow(window) {}
    // Returns the position after the change.
    int SetScrollInfo(int bar, const TScrollInfo& info, bool redraw = true);
    bool GetScrollInfo(int bar, TScrollInfo& info) const;
    int GetScrollPos(int bar) const;
    int SetScrollPos(int bar, int pos, bool redraw = true);
    // Shows or hides a bar whatever its range says (until the next SetScrollInfo decides again).
    void ShowScrollBar(int bar, bool show);
    bool Visible(int bar) const;
    // Disables a bar's arrows (ESB_ flags; SB_BOTH for both bars): a disabled arrow is drawn
    // inactive and takes no presses; with both disabled the whole bar takes none.
    void EnableScrollBar(int bar, unsigned arrows);
    unsigned DisabledArrows(int bar) const { return Of(bar).Disabled; }
    // The bars' thickness in pixels; 0 (the default) follows SM_CXVSCROLL of the screen service.
    void SetBarSize(int pixels);
    int BarWidth() const;
    // The widths the bars take at the right (vertical) and the bottom (horizontal).
    TRect Insets() const;
    // Paints the visible bars on a canvas over the whole window (border included).
    void Paint(TCanvas& window);
    // Mouse messages at client points (outside the client area when on a bar); true when a bar
    // used it.
    bool MouseDown(TPoint client);
    bool MouseMove(TPoint client);
    bool MouseUp(TPoint client);
    bool Tracking() const { return FTrackBar >= 0; }
    // A bar's parts in client coordinates (arrows, the thumb) for hit tests and tests.
    TRect BarRect(int bar) const;
    TRect ThumbRect(int bar) const;

private:
    struct TBar {
        TScrollInfo Info;
        bool Shown = false;
        unsigned Disabled = ESB_ENABLE_BOTH;
    };
    const TBar& Of(int bar) const { return bar == SB_VERT ? FVert : FHorz; }
    TBar& Of(int bar) { return bar == SB_VERT ? FVert : FHorz; }
    void Send(int bar, std::uint16_t code, int pos);
    int MaxPos(const TBar& b) const;
    void Changed(bool layout);
    TWinControl& FWindow;
    TBar FVert, FHorz;
    int FTrackBar = -1;   // the bar whose thumb is dragged, or the bar whose arrow/page is held
    bool FThumb = false;  // a thumb drag (else an arrow or page press until the release)
    int FTrackStart = 0, FTrackPos = 0, FTrackGrab = 0;
    int FBarSize = 0;
};

// One of a scrolling container's two scroll bars.
class TControlScrollBar {
public:
    int Position() const { return FPosition; }
    void SetPosition(int v);
    int Range() const { return FRange; }
    // Setting a range switches the automatic range off for this bar.
    void SetRange(int v);
    int Increment = 8;  // pixels per line
    int Margin = 0;     // kept between a control scrolled into view and the edge
    bool Visible() const { return FVisible; }
    void SetVisible(bool v);
    bool Tracking = false;  // SB_THUMBTRACK moves the position (else only SB_THUMBPOSITION)
    bool IsScrollBarVisible() const;
    // The client extent the bar pages by.
    int ControlSize() const;
    void ScrollMessage(std::uint16_t code, int pos);

private:
    friend class TScrollingWinControl;
    TControlScrollBar(class TScrollingWinControl& control, int kind) : FControl(control), FKind(kind) {}
    TScrollingWinControl& FControl;
    int FKind;
    int FPosition = 0;
    int FRange = 0;
    bool FVisible = true;
    bool FAutoRange = true;
};

// A container whose children scroll: the range follows the children's extent (AutoScroll), the
// window scroll bars show when the range exceeds the client area, and a new position moves the
// children.
class TScrollingWinControl : public TCustomControl {
public:
    explicit TScrollingWinControl(TComponent* owner);
    TControlScrollBar& VertScrollBar() { return FVert; }
    TControlScrollBar& HorzScrollBar() { return FHorz; }
    TWindowScrollBars& WindowScrollBars() { return FBars; }
    bool AutoScroll = true;
    TRect NonClientInsets() const override;
    // Moves the children (and what they show) by (dx, dy).
    void ScrollBy(int dx, int dy);
    // Scrolls so the control (a child or deeper) is inside the client area, Margin from the edges.
    void ScrollInView(TControl* control);
    // Recomputes the ranges and shows or hides the bars.
    void UpdateScrollBars();

protected:
    void WndProc(TMessage& m) override;
    void ControlsAligned() override;

private:
    friend class TControlScrollBar;
    TWindowScrollBars FBars{*this};
    TControlScrollBar FVert{*this, SB_VERT};
    TControlScrollBar FHorz{*this, SB_HORZ};
    bool FUpdating = false;
};

}  // namespace ui
