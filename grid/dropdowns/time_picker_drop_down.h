#pragma once
// The analog clock (its face, ticks, numbers, morning/afternoon box and animated hands, the style
// presets and the colour looks) and the time picker drop-down, a masked time edit whose pop-up
// shows the clock and, optionally, a time field below it.
#include "grid/dropdowns/drop_down.h"
#include "platform/rtl/dates.h"
#include "platform/ui/graphic.h"

#include <cstdint>
#include <memory>

namespace ui {
class TTimer;
class TPanel;
class TDateTimePicker;
namespace gdiplus {
class TGPGraphics;
}
}  // namespace ui

namespace grid {

enum TAMPMFrame { apRect, apRoundRect };
enum TWatchShape { wsCircle, wsRect, wsRoundRect };
enum TPointerStyle { psLine, psShortLine, psPointer, psLineArrow };
enum TWatchBorderStyle { wbLine, wbDoubleLine, wbNone };
enum TWatchGradient { wgRadial, wgVertical, wgDiagonalForward, wgDiagonalBackward };
enum TTickMarks { tmAll, tmHours, tmQuartHours, tmNone };
enum THourMarkStyle { hmsLine, hmsQuartDblLine };
enum TWatchStyle {
    wsClassic,
    wsTower,
    wsFluorescent,
    wsEmerald,
    wsBlueStar,
    wsFuchsia,
    wsBlack,
    wsBlackWhite,
    wsGray,
    wsSuperNova,
    wsSports,
    wsSmooth,
};

// The look of a clock. Every writer stores a changed value and fires OnChange.
class TWatchAppearance {
public:
    TWatchAppearance();
    TChangeEvent OnChange;

#define WATCH_PROPERTY(Type, Name, Default) \
    Type Name() const {                     \
        return F##Name;                     \
    }                                       \
    void Set##Name(Type v) {                \
        if (F##Name == v) return;           \
        F##Name = v;                        \
        Changed();                          \
    }                                       \
                                            \
private:                                    \
    Type F##Name = Default;                 \
                                            \
public:
    WATCH_PROPERTY(int, Size, 0)
    WATCH_PROPERTY(ui::TColor, HourPointer, 0x000000)
    WATCH_PROPERTY(ui::TColor, BackgroundColor, 0xFFFFFF)
    WATCH_PROPERTY(ui::TColor, MinutePointerShadow, ui::clBtnShadow)
    WATCH_PROPERTY(ui::TColor, BackgroundColorTo, ui::clNone)
    WATCH_PROPERTY(ui::TColor, HourPointerShadow, ui::clBtnShadow)
    WATCH_PROPERTY(ui::TColor, SecondPointerShadow, ui::clBtnShadow)
    WATCH_PROPERTY(ui::TColor, SecondPointer, 0x0000FF)
    WATCH_PROPERTY(ui::TColor, BorderColor, 0x000000)
    WATCH_PROPERTY(ui::TColor, MinutePointer, 0x000000)
    WATCH_PROPERTY(TAMPMFrame, AMPMFrame, apRect)
    WATCH_PROPERTY(TWatchShape, Shape, wsCircle)
    WATCH_PROPERTY(TPointerStyle, PointerStyle, psLine)
    WATCH_PROPERTY(TWatchBorderStyle, BorderStyle, wbLine)
    WATCH_PROPERTY(std::uint8_t, HourPointerSize, 4)
    WATCH_PROPERTY(std::uint8_t, SecondPointerSize, 1)
    WATCH_PROPERTY(std::uint8_t, MinutePointerSize, 3)
    WATCH_PROPERTY(ui::TColor, HourColor, 0x000000)
    WATCH_PROPERTY(ui::TColor, MinuteColor, 0x808080)
    WATCH_PROPERTY(std::uint8_t, CenterPointSize, 4)
    WATCH_PROPERTY(ui::TColor, CenterPointColor, 0x000000)
    WATCH_PROPERTY(ui::TColor, CenterPointBorderColor, ui::clNone)
    WATCH_PROPERTY(TWatchGradient, BackgroundGradient, wgVertical)
    WATCH_PROPERTY(int, Rounding, 5)
    WATCH_PROPERTY(std::uint8_t, HourMarkLength, 0)
    WATCH_PROPERTY(std::uint8_t, HourMarkWidth, 1)
    WATCH_PROPERTY(std::uint8_t, MinuteMarkLength, 0)
    WATCH_PROPERTY(std::uint8_t, MinuteMarkWidth, 1)
    WATCH_PROPERTY(int, BorderWidth, 4)
    WATCH_PROPERTY(ui::TColor, AMPMColor, 0xFFFFFF)
    WATCH_PROPERTY(ui::TColor, AMPMBorderColor, 0x000000)
    WATCH_PROPERTY(ui::TColor, CenterPointOuterBorderColor, ui::clNone)
    WATCH_PROPERTY(TTickMarks, TickMarks, tmAll)
    WATCH_PROPERTY(THourMarkStyle, HourMarkStyle, hmsLine)
#undef WATCH_PROPERTY

    ui::TFont& HourFont() {
        return FHourFont;
    }
    const ui::TFont& HourFont() const {
        return FHourFont;
    }
    void SetHourFont(const ui::TFont& v);
    ui::TFont& AMPMFont() {
        return FAMPMFont;
    }
    const ui::TFont& AMPMFont() const {
        return FAMPMFont;
    }
    void SetAMPMFont(const ui::TFont& v);
    ui::TPicture& Picture() {
        return *FPicture;
    }
    const ui::TPicture& Picture() const {
        return *FPicture;
    }
    void SetPicture(const ui::TPicture& v);

    // The defaults (font names and sizes, not their colours and styles); no OnChange.
    void Reset();
    // Copies everything; only CenterPointOuterBorderColor, TickMarks and HourMarkStyle fire
    // OnChange.
    void Assign(const TWatchAppearance& source);

private:
    void Changed() {
        if (OnChange) OnChange();
    }
    ui::TFont FHourFont, FAMPMFont;
    std::unique_ptr<ui::TPicture> FPicture;
};

class TWatchSettings {
public:
    bool Auto() const { return FAuto; }
    void SetAuto(bool v);
    bool Second() const { return FSeconds; }
    void SetSecond(bool v);
    int TimeOffset() const { return FTimeOffset; }  // minutes added to the system time
    void SetTimeOffset(int v);
    TChangeEvent OnChange;
    void Assign(const TWatchSettings& source);

private:
    void Changed() {
        if (OnChange) OnChange();
    }
    bool FAuto = false;
    bool FSeconds = true;
    int FTimeOffset = 0;
};

// The analog clock control.
class TZvWatch : public ui::TCustomControl, public IRUVIduze {
public:
    explicit TZvWatch(ui::TComponent* owner);
    ~TZvWatch() override;

    TWatchAppearance& Appearance() { return *FAppearance; }
    void SetAppearance(const TWatchAppearance& v) { FAppearance->Assign(v); }
    TWatchSettings& Settings() { return *FSettings; }
    void SetSettings(const TWatchSettings& v) { FSettings->Assign(v); }
    rtl::TDateTime Time() const { return FTime; }
    // Moves the hands without animation and without OnChange; the morning/afternoon box follows.
    void SetTime(rtl::TDateTime x);
    bool Animation = true;
    // The divisor of the animation step; a value below 1 counts as 1.
    int AnimationFactor() const { return FAnimationFactor; }
    void SetAnimationFactor(int v) { FAnimationFactor = v; }
    bool ShowAMPM() const { return FShowAMPM; }
    void SetShowAMPM(bool v);
    bool ShowNumbers() const { return FShowNumbers; }
    void SetShowNumbers(bool v);
    bool ReadOnly = false;
    ui::TNotifyEvent OnChange;
    TWatchStyle Style() const { return FStyle; }
    void SetStyle(TWatchStyle v);
    void SetComponentStyle(TRUVIduze style) override;
    bool AM() const { return FAM; }
    bool Animating() const;
    QString Version() const;
    virtual std::uint32_t GetVersionNr() const { return 0x01010102; }

    // The time shown: the system time plus the offset in live mode, else Time.
    rtl::TDateTime GetCurrentTime() const;
    void SetHour(int h);
    void SetMinute(int m);
    void SetAM(bool a);
    int XYToMinute(int x, int y) const;
    int XYToHour(int x, int y) const;
    // PgUp/PgDn hour, Left/Right minute, Home, End, A and P (virtual-key codes).
    void HandleKey(std::uint16_t key);

    // Geometry of the dial: its square, centre and radius.
    ui::TRect DialSquare() const;
    ui::TPoint Centre() const;
    int Radius() const;
    // The morning/afternoon box; (-1, -1, -1, -1) without ShowAMPM.
    ui::TRect GetAMPMRect();
    // Draws the hands over a copy of the face painted last.
    void RefreshHands();

protected:
    void Paint() override;
    void MouseUp(ui::TMouseButton button, ui::TShiftState shift, int x, int y) override;
    void Dispatch(ui::TMessage& m) override;

private:
    friend class TRozOzodUvovizUzirAror;
    void SetTimeInternal(rtl::TDateTime x);
    void SettingsChanged();
    void AnimationTick();
    void RollAMPM(bool toAM);
    void DrawBackground(ui::gdiplus::TGPGraphics& g, const ui::TRect& c);
    void DrawTickMarks(ui::gdiplus::TGPGraphics& g);
    void DrawNumbers(ui::TCanvas& canvas);
    void DrawAMPM(ui::TCanvas& canvas);
    void DrawHands(ui::gdiplus::TGPGraphics& g);
    void DrawBoxFrame(ui::TCanvas& canvas, const ui::TRect& r);
    std::unique_ptr<TWatchAppearance> FAppearance;
    std::unique_ptr<TWatchSettings> FSettings;
    rtl::TDateTime FTime = 0;
    ui::TBitmap FBKGCache;
    std::uint16_t FOldHour = 0, FOldMinute = 0, FOldSecond = 0;
    ui::TTimer* FWatchTimer = nullptr;
    int FAnimationFactor = 10;
    ui::TTimer* FAnimationTimer = nullptr;
    std::uint8_t FCurrentHourTo = 0, FCurrentMinuteTo = 0, FMinuteFrom = 0;
    bool FHourAnimating = false;
    bool FInternalCall = false;
    bool FAM = true;
    bool FShowAMPM = true, FShowNumbers = true;
    bool FInternalSet = false;
    TWatchStyle FStyle = wsClassic;
};

// ---- drawing routines ---------------------------------------------------------------------------

// Alignment 0 near, 1 far, 2 centre; rendering 0 the canvas's text, 1 ClearType grid-fit, 2
// anti-alias. Measures into textRect and, with draw, draws in r. Nothing without a canvas or
// graphics or for an empty text; an unknown font family falls back to "Arial".
void DrawGDIPText(ui::TCanvas* canvas, ui::gdiplus::TGPGraphics* graphics, int alignment, ui::TRect& textRect,
                  int rendering, bool draw, bool enabled, const ui::TFont& font, const QString& text,
                  const ui::TRect& r);
// A picture on a clock face: with transparent, a PNG at its own size at r's top-left corner, any
// other graphic with its top-left pixel's colour keyed out, stretched into r (stretch) or at its
// own size; without transparent at its own size.
void DrawGraphicGDIP(ui::gdiplus::TGPGraphics& g, const ui::TRect& r, bool transparent, bool stretch,
                     const ui::TGraphic& graphic);

// ---- the time picker drop-down ------------------------------------------------------------------

class TRozOzodUvovizUzirAror : public TZvCustomDropDown {
public:
    explicit TRozOzodUvovizUzirAror(ui::TComponent* owner);
    ~TRozOzodUvovizUzirAror() override;
    void AfterConstruction() override;

    bool ShowTimePicker = false;
    TWatchAppearance& WatchAppearance() { return *FWatchAppearance; }
    void SetWatchAppearance(const TWatchAppearance& v) { FWatchAppearance->Assign(v); }
    TWatchSettings& WatchSettings() { return *FWatchSettings; }
    void SetWatchSettings(const TWatchSettings& v) { FWatchSettings->Assign(v); }
    bool ShowWatchAMPM = true;
    bool ShowWatchNumbers = true;
    bool Animation = true;
    int AnimationFactor = 10;
    rtl::TDateTime Time() const { return FTime; }
    void SetTime(rtl::TDateTime x);
    bool ShowSeconds() const { return FShowSeconds; }
    void SetShowSeconds(bool v);
    ui::TNotifyEvent OnTimeChange;
    TZvWatch* Watch() const { return FZvWatch; }
    ui::TDateTimePicker* TimePicker() const { return FDateTimePicker; }

    void SetHourPart(int v);
    void SetMinutePart(int v);
    void SetSecondPart(int v);

    void CreateDropDownForm() override;
    void BeforeDropDown() override;
    void UpdateDropDownSize() override;
    void DoHideDropDown(bool canceled) override;
    void DropDownFormHide() override;
    void DropDownFormKeyPress(char16_t& key) override;
    void DropDownFormKeyDown(std::uint16_t& key, ui::TShiftState shift) override;
    void DropDownFormKeyUp(std::uint16_t& key, ui::TShiftState shift) override;
    void DropDownControlKeyDown(std::uint16_t& key, ui::TShiftState shift) override;
    void DropDownControlKeyUp(std::uint16_t& key, ui::TShiftState shift) override;
    void DropDownControlKeyPress(char16_t& key) override;
    void SetText(const QString& value) override;
    void SetComponentStyle(TRUVIduze style) override;

protected:
    void Change() override;
    void WMKeyDown(ui::TMessage& m) override;
    void Notification(ui::TComponent* component, ui::TOperation operation) override;

private:
    QString FormatTime(rtl::TDateTime t) const;
    void ApplyTimeMask();
    void ClockChanged();
    void PickerChanged();
    void SetPart(int part, int value);
    std::unique_ptr<TWatchAppearance> FWatchAppearance;
    std::unique_ptr<TWatchSettings> FWatchSettings;
    TZvWatch* FZvWatch = nullptr;
    ui::TDateTimePicker* FDateTimePicker = nullptr;
    ui::TPanel* FPanelCtrl = nullptr;
    rtl::TDateTime FTime = 0;
    bool FInternalCall = false;
    bool FShowSeconds = true;
};

// The colours of a named look applied to a clock's appearance.
void ApplyWatchComponentStyle(TRUVIduze style, TWatchAppearance& a);

}  // namespace grid
