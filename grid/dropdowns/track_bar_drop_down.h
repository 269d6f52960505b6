#pragma once
// The track-bar drop-down: an integer edited with a track bar in the pop-up. The edit shows the
// number and takes no typing, but Up and Down (Up decreases) and a horizontal drag over the edit
// change the value too.
#include "grid/dropdowns/drop_down.h"
#include "platform/ui/trackbar.h"

namespace grid {

class TVarIdidoVurEredIrod : public TZvCustomDropDown {
public:
    explicit TVarIdidoVurEredIrod(ui::TComponent* owner);
    ~TVarIdidoVurEredIrod() override;
    void AfterConstruction() override;

    // Min, Max and Position keep the value the track bar accepted (clamped to its range).
    int Min() const { return FMin; }
    void SetMin(int v);
    int Max() const { return FMax; }
    void SetMax(int v);
    int Position() const { return FPosition; }
    void SetPosition(int v);
    int Frequency() const { return FFrequency; }
    void SetFrequency(int v);
    // Pixels of drag per step; a value below 1 counts as 1.
    int PageSize() const { return FPageSize; }
    void SetPageSize(int v);
    ui::TTrackBar* TrackBar() const { return FTrackBar; }
    ui::TNotifyEvent OnTrackChange;

    void CreateDropDownForm() override;
    void BeforeDropDown() override;

protected:
    void Change() override;
    void WMKeyDown(ui::TMessage& m) override;
    void MouseDown(ui::TMouseButton button, ui::TShiftState shift, int x, int y) override;
    void MouseMove(ui::TShiftState shift, int x, int y) override;
    void MouseUp(ui::TMouseButton button, ui::TShiftState shift, int x, int y) override;
    void Notification(ui::TComponent* component, ui::TOperation operation) override;

private:
    void TrackChanged();
    ui::TTrackBar* FTrackBar = nullptr;
    int FMin = 0, FFrequency = 1, FPageSize = 2, FMax = 10, FPosition = 0;
    bool FMouseDraging = false;
    int FMouseX = 0;
};

}  // namespace grid
