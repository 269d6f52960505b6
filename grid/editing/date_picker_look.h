#pragma once
// The flat and Metro look shared by the grid's two date pickers (TRidIvevUrerAridud and
// TCustomDateTimePicker): a coloured or themed drop button and a one-colour frame painted over
// the platform picker, following the focus and the pointer. The two classes differ only in the
// points the virtual hooks below answer.
#include "platform/ui/date_time_picker.h"

#include <memory>

namespace grid::datepickerlook {

enum TBorderStyle : std::uint8_t { bsNone, bsSingle };

// The frame colour of a themed flat frame ($B99D7F as a TColor).
inline constexpr ui::TColor ThemedFrameColor = 0xB99D7F;

class TFlatDatePicker : public ui::TDateTimePicker {
public:
    explicit TFlatDatePicker(ui::TComponent* owner);

    int ButtonWidth() const { return FButtonWidth; }
    bool MetroStyle() const { return FMetroStyle; }
    void SetMetroStyle(bool v);
    ui::TColor BorderColor() const { return FBorderColor; }
    void SetBorderColor(ui::TColor v);
    bool Ctl3D() const { return FCtl3D; }
    void SetCtl3D(bool v);
    TBorderStyle BorderStyle() const { return FBorderStyle; }
    virtual void SetBorderStyle(TBorderStyle v);
    ui::TColor FocusBorderColor = ui::clNone;
    bool FocusBorder = false, DisabledBorder = false;
    ui::TColor ButtonColor = ui::clNone, ButtonColorHot = ui::clNone, ButtonColorDown = ui::clNone;
    ui::TColor ButtonTextColor = ui::clNone, ButtonTextColorHot = ui::clNone,
               ButtonTextColorDown = ui::clNone;
    ui::TColor ButtonBorderColor = ui::clNone;

    // Taken at creation: Windows XP or later; common controls 6 or later.
    bool IsWinXP() const { return FIsWinXP; }
    bool IsThemed() const { return FIsThemed; }
    bool MouseInControl() const { return FMouseInControl; }
    bool ButtonHover() const { return FButtonHover; }
    bool HasFocus() const { return FHasFocus; }

    // The picker paints in the Metro look.
    virtual bool IsMetro() const = 0;
    // Visual styles are in use: themed at creation and themed drawing on.
    bool UseVisualStyles() const;
    // The frame (and the button face) on the window's canvas.
    void DrawBorder();
    // The drop button's rectangle (window coordinates).
    ui::TRect DropButtonRect() const;

protected:
    // Where the themed erase of the native button starts, left of the client's right edge less
    // the button width.
    virtual int ThemedEraseOffset() const = 0;
    // The flat frame is painted in WM_PAINT (and then whenever Ctl3D is off) rather than in
    // WM_NCPAINT (and then only with a BorderColor).
    virtual bool FrameInPaint() const = 0;
    // Mouse enter and leave are handled while designing.
    virtual bool HoverWhileDesigning() const = 0;

    void WndProc(ui::TMessage& m) override;
    void MouseMove(ui::TShiftState shift, int x, int y) override;

    void AfterPaint();
    void DrawButton(ui::TCanvas& c);
    void DrawBorders(ui::TCanvas& c);
    void DrawButtonFace(ui::TCanvas& c);
    void DrawFlatFrame(ui::TCanvas& c, bool secondOutline);
    bool IsActive() const;
    bool AnyMouseButtonDown() const;
    void NCBorders();

    int FButtonWidth = 0;
    bool FMetroStyle = false, FCtl3D = true;
    TBorderStyle FBorderStyle = bsNone;
    ui::TColor FBorderColor = ui::clNone;
    bool FMouseInControl = false, FButtonHover = false, FHasFocus = false;
    bool FIsWinXP = false, FIsThemed = false;
};

}  // namespace grid::datepickerlook
