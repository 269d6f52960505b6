#pragma once
// The scroll-bar control: one bar filling the control, drawn and tracked by the same code as a
// window's own scroll bars (TWindowScrollBars), with the position kept by the control.
#include "platform/ui/scrolling.h"

#include <functional>

namespace ui {

enum TScrollBarKind { sbHorizontal, sbVertical };
enum TScrollCode {
    scLineUp,
    scLineDown,
    scPageUp,
    scPageDown,
    scPosition,
    scTrack,
    scTop,
    scBottom,
    scEndScroll
};
using TScrollEvent = std::function<void(TControl* sender, TScrollCode code, int& scrollPos)>;

// Arrows move by SmallChange (held: repeated), presses on the track by LargeChange towards the
// press, the thumb follows a drag (scTrack per change, scPosition at the release). The position
// stays within Min … Max − PageSize + 1 (… Max without a page). Each request fires OnScroll with
// the new position, which the handler may change, before the position is set; OnChange follows
// a change of Position.
class TScrollBar : public TCustomControl {
public:
    explicit TScrollBar(TComponent* owner);
    TScrollBarKind Kind() const { return FKind; }
    void SetKind(TScrollBarKind v);
    int Min() const { return FMin; }
    int Max() const { return FMax; }
    int PageSize() const { return FPageSize; }
    int Position() const { return FPosition; }
    void SetMin(int v) { SetParams(FPosition, v, FMax); }
    void SetMax(int v) { SetParams(FPosition, FMin, v); }
    void SetPosition(int v) { SetParams(v, FMin, FMax); }
    void SetPageSize(int v);
    // A maximum below the minimum is raised to it. A page larger than the range is kept and
    // counts as the whole range until the range grows.
    void SetParams(int position, int min, int max);
    int SmallChange = 1;
    int LargeChange = 1;
    // The highest position the bar allows.
    int MaxPosition() const;
    TWindowScrollBars& Bar() { return FBars; }

    TScrollEvent OnScroll;
    TNotifyEvent OnChange;

protected:
    void WndProc(TMessage& m) override;
    void Paint() override;
    void KeyDown(std::uint16_t& key, TShiftState shift) override;
    virtual void Scroll(TScrollCode code, int& pos);
    virtual void Change();

private:
    int EffectivePage() const;
    void Apply();
    void DoScroll(TScrollCode code, int pos);
    TWindowScrollBars FBars{*this};
    TScrollBarKind FKind = sbHorizontal;
    int FMin = 0, FMax = 100, FPageSize = 0, FPosition = 0;
};

}  // namespace ui
