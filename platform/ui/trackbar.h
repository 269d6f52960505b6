#pragma once
// The track bar: a thumb on a channel between Min and Max, moved by the arrow keys (LineSize),
// Page Up/Down (PageSize), Home/End and the mouse. Position is always clamped to the range and
// OnChange fires only when it really changes.
#include "platform/ui/controls.h"

namespace ui {

struct TThemeData;

enum TTrackBarOrientation { trHorizontal, trVertical };
enum TTickMark { tmBottomRight, tmTopLeft, tmBoth };
enum TTickStyle { tsNone, tsAuto, tsManual };

class TTrackBar : public TCustomControl {
public:
    explicit TTrackBar(TComponent* owner);

    int Min() const { return FMin; }
    int Max() const { return FMax; }
    int Position() const { return FPosition; }
    // A minimum above the maximum raises the maximum to it (and a maximum below the minimum
    // lowers the minimum), so the range is never empty; the position is clamped again.
    void SetMin(int v);
    void SetMax(int v);
    void SetPosition(int v);
    int Frequency = 1;  // a tick every Frequency values (tsAuto)
    int PageSize = 2;
    int LineSize = 1;
    TTrackBarOrientation Orientation() const { return FOrientation; }
    void SetOrientation(TTrackBarOrientation v);
    TTickMark TickMarks = tmBottomRight;
    TTickStyle TickStyle = tsAuto;
    int ThumbLength = 20;
    bool SliderVisible = true;
    TNotifyEvent OnChange;

    // Geometry of the classic look, in client coordinates: the thumb's rectangle, the channel's,
    // and where a value sits along the channel.
    TRect ThumbRect() const;
    TRect ChannelRect() const;
    int ValueToPixel(int value) const;
    int PixelToValue(int pixel) const;

protected:
    void Paint() override;
    virtual void Changed();
    void WMGetDlgCode(TMessage& m) override { m.Result = DLGC_WANTARROWS; }
    void KeyDown(std::uint16_t& key, TShiftState shift) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void Dispatch(TMessage& m) override;
    // The classic look, and the themed one while themed drawing is on (theme.h, "trackbar").
    void PaintClassic(TCanvas& c);
    void PaintThemed(TCanvas& c, const TThemeData* theme);
    void PaintTicks(TCanvas& c);

private:
    // Maps a rectangle given along/across the channel to client coordinates.
    TRect Oriented(int along1, int across1, int along2, int across2) const;
    int Length() const;  // the client extent along the channel
    int FMin = 0, FMax = 10, FPosition = 0;
    TTrackBarOrientation FOrientation = trHorizontal;
    bool FDragging = false;
    int FDragOffset = 0;
};

}  // namespace ui
