#pragma once
// The unit zazided: the spin edit. A masked edit with a pair of arrow buttons at its right edge
// that step its value up or down, in four kinds: integer, float, date and time. The value lives
// only as text: every value property parses or formats the edit text with the number and date
// settings of the user interface (ui::AppFormatSettings), read at each use.
//
// TZazIdedEdit is the edit, TZazIdedButton the pair of buttons (a child of the edit) and
// TZvTimerSpeedButton one arrow button that repeats its click while it is held and paints itself
// in the high-contrast, coloured, themed or classic look.
#include "platform/rtl/dates.h"
#include "platform/ui/mask_edit.h"
#include "platform/ui/speedbutton.h"

#include <cstdint>

namespace ui {
class TTimer;
}

namespace grid::zazided {

enum TZazIdedType { sptNormal, sptFloat, sptDate, sptTime };
enum TSpinDirection { spVertical, spHorizontal };
enum TButtonDirection { bdLeft, bdRight, bdUp, bdDown };
enum TEditAlign { eaLeft, eaRight, eaCenter };
// TTimeBtnState is a set of these flags.
enum TTimeBtnStateFlag : std::uint8_t { tbFocusRect = 1, tbAllowTimer = 2 };
using TTimeBtnState = std::uint8_t;

class TZazIdedButton;

// One arrow button. With tbAllowTimer a press starts the repeat timer: the first click comes
// InitRepeatPause ms after the press, then one every RepeatPause ms while the button is drawn
// pressed (the pointer on it) and holds the capture; the release over the button clicks once more,
// as every speed button does. Colours come from its owner, the TZazIdedButton.
class TZvTimerSpeedButton : public ui::TSpeedButton {
public:
    explicit TZvTimerSpeedButton(ui::TComponent* owner);
    ~TZvTimerSpeedButton() override;

    TTimeBtnState TimeBtnState() const { return FTimeBtnState; }
    void SetTimeBtnState(TTimeBtnState v);
    TButtonDirection ButtonDirection() const { return FButtonDirection; }
    void SetButtonDirection(TButtonDirection v);
    bool IsWinXP() const { return FIsWinXP; }
    void SetIsWinXP(bool v);
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool v);
    bool HasMouse() const { return FHasMouse; }
    // The repeat timer (nullptr before the first press).
    ui::TTimer* RepeatTimer() const { return FRepeatTimer; }
    // Clicks the button (its OnClick).
    void ClickButton() { Click(); }

    static constexpr unsigned InitRepeatPause = 400, RepeatPause = 100;

protected:
    void Paint() override;
    void Dispatch(ui::TMessage& m) override;
    void MouseDown(ui::TMouseButton button, ui::TShiftState shift, int x, int y) override;
    void MouseUp(ui::TMouseButton button, ui::TShiftState shift, int x, int y) override;

private:
    void TimerExpired();
    void PaintTriangle(ui::TCanvas& c, const ui::TRect& r, bool fromRight, ui::TColor colour);
    TZazIdedButton* OwnerButton() const;
    ui::TTimer* FRepeatTimer = nullptr;
    TTimeBtnState FTimeBtnState = 0;
    TButtonDirection FButtonDirection = bdUp;
    bool FIsWinXP = false;
    bool FHasMouse = false;
    bool FTransparent = false;
};

// The pair of arrow buttons. A press moves the focus mark to the pressed button and gives the
// focus to FocusControl (else to the pair itself when it is a tab stop); Space clicks the marked
// button, Up and Down mark theirs and click it.
class TZazIdedButton : public ui::TWinControl {
public:
    explicit TZazIdedButton(ui::TComponent* owner);
    ~TZazIdedButton() override;

    TZvTimerSpeedButton* UpButton() const { return FUpButton; }
    TZvTimerSpeedButton* DownButton() const { return FDownButton; }
    TZvTimerSpeedButton* FocusedButton() const { return FFocusedButton; }
    ui::TWinControl* FocusControl() const { return FFocusControl; }
    void SetFocusControl(ui::TWinControl* c);
    TSpinDirection Direction() const { return FDirection; }
    void SetDirection(TSpinDirection v);
    bool IsWinXP() const { return FIsWinXP; }
    void SetIsWinXP(bool v);

    // Colours of the coloured look (clNone: not set).
    ui::TColor ButtonColor = ui::clNone, ButtonColorHot = ui::clNone, ButtonColorDown = ui::clNone;
    ui::TColor ButtonTextColor = ui::clNone, ButtonTextColorHot = ui::clNone,
               ButtonTextColorDown = ui::clNone;
    ui::TColor ButtonBorderColor = ui::clNone;
    void ColorsChanged();

    // The glyphs of the two buttons; nullptr brings back the "ZazIdedUp" / "ZazIdedDown" bitmap.
    ui::TBitmap& UpGlyph();
    ui::TBitmap& DownGlyph();
    void SetUpGlyph(const ui::TBitmap* glyph);
    void SetDownGlyph(const ui::TBitmap* glyph);
    int UpNumGlyphs() const;
    void SetUpNumGlyphs(int v);
    int DownNumGlyphs() const;
    void SetDownNumGlyphs(int v);

    ui::TNotifyEvent OnUpClick, OnDownClick;

    void SetBounds(int left, int top, int width, int height) override;
    void Loaded() override;

protected:
    void WndProc(ui::TMessage& m) override;
    void WMSize(ui::TMessage& m) override;
    void KeyDown(std::uint16_t& key, ui::TShiftState shift) override;
    void Notification(ui::TComponent* component, ui::TOperation operation) override;

private:
    TZvTimerSpeedButton* CreateButton();
    void AdjustSize(int& w, int& h);
    void BtnClick(ui::TControl* sender);
    void BtnMouseDown(ui::TControl* sender, ui::TMouseButton button);
    void SetFocusBtn(TZvTimerSpeedButton* button);
    TZvTimerSpeedButton* FUpButton = nullptr;
    TZvTimerSpeedButton* FDownButton = nullptr;
    TZvTimerSpeedButton* FFocusedButton = nullptr;
    ui::TWinControl* FFocusControl = nullptr;
    TSpinDirection FDirection = spVertical;
    bool FIsWinXP = false;
};

// The spin edit.
class TZazIdedEdit : public ui::TCustomMaskEdit {
public:
    explicit TZazIdedEdit(ui::TComponent* owner);
    ~TZazIdedEdit() override;

    TZazIdedButton* Button() const { return FButton; }

    int MinValue = 0, MaxValue = 100;
    double MinFloatValue = 0.0, MaxFloatValue = 100.0;
    rtl::TDateTime MinDateValue = 0, MaxDateValue = 0;
    int Increment = 1;
    double IncrementFloat = 0.1;
    double IncrementFloatPage = 1.0;
    int IncrementHours = 1, IncrementMinutes = 1, IncrementSeconds = 1;
    bool ShowSeconds = true;
    bool EditorEnabled = true;
    bool ReturnIsTab = false;
    bool ExcelStyleDecimalSeparator = false;
    bool AllowEmptyValue = false;  // kept for the owner; the edit does not read it

    TZazIdedType SpinType() const { return FSpinType; }
    void SetSpinType(TZazIdedType v);
    int Precision() const { return FPrecision; }
    void SetPrecision(int v);
    TEditAlign EditAlign() const { return FEditAlign; }
    void SetEditAlign(TEditAlign v);
    TSpinDirection Direction() const { return FDirection; }
    void SetDirection(TSpinDirection v);
    bool SpinFlat() const { return FSpinFlat; }
    void SetSpinFlat(bool v);
    bool SpinTransparent() const { return FSpinTransparent; }
    void SetSpinTransparent(bool v);
    bool IsWinXP() const { return FIsWinXP; }
    void SetIsWinXP(bool v);
    // The frame: a border (3-D with Ctl3D, else a one-pixel line) or none.
    bool HasBorder() const { return FHasBorder; }
    void SetHasBorder(bool v);
    bool Ctl3D() const { return FCtl3D; }
    void SetCtl3D(bool v);

    // The value of each kind, read from and written to the text.
    int Value() const;
    void SetValue(int v);
    double FloatValue() const;
    void SetFloatValue(double v);
    rtl::TDateTime DateValue() const;
    void SetDateValue(rtl::TDateTime v);
    rtl::TDateTime TimeValue() const;
    void SetTimeValue(rtl::TDateTime v);
    // The last values the date and time setters stored.
    rtl::TDateTime StoredDateValue() const { return FDateValue; }
    rtl::TDateTime StoredTimeValue() const { return FTimeValue; }
    // The locale's short date format puts the month before the day (taken at every date step).
    bool UsDates() const { return FUsDates; }

    int CheckValue(int v) const;
    double CheckFloatValue(double v) const;
    rtl::TDateTime CheckDateValue(rtl::TDateTime v) const;

    // The smallest height the font allows.
    int GetMinHeight() const;

    virtual void IncValue(bool page);
    virtual void DecValue(bool page);
    virtual bool IsValidChar(char16_t& key);
    virtual void UpClick(ui::TControl* sender);
    virtual void DownClick(ui::TControl* sender);

    void Loaded() override;

protected:
    void WndProc(ui::TMessage& m) override;
    void WMSize(ui::TMessage& m) override;
    void KeyDown(std::uint16_t& key, ui::TShiftState shift) override;
    void KeyPress(char16_t& key) override;
    void CMEnter(ui::TMessage& m) override;
    void CMExit(ui::TMessage& m) override;
    void CreateWnd() override;

private:
    void SetEditRect();
    void PlaceButton();
    void StepDate(int sign);
    void StepTime(int sign);
    void SetTextKeepCaret(const QString& text);
    void UpdateBorder();
    void NudgeWidth();
    TZazIdedButton* FButton = nullptr;
    TZazIdedType FSpinType = sptNormal;
    int FPrecision = 0;
    TEditAlign FEditAlign = eaLeft;
    TSpinDirection FDirection = spVertical;
    bool FSpinFlat = false, FSpinTransparent = false;
    bool FIsWinXP = false;
    bool FHasBorder = true, FCtl3D = true;
    rtl::TDateTime FDateValue = 0, FTimeValue = 0;
    bool FUsDates = false;
};

}  // namespace grid::zazided
