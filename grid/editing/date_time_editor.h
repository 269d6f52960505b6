#pragma once
// The unit VazOdidEderArirod: TCustomDateTimePicker (the flat picker with automatic moving from
// field to field while digits are typed) and TVazOdidEderArirod, which edits a date, a time or
// both: for both it embeds a second picker of the time kind at its right edge. It carries a
// caption label and, inside the grid, lets Tab and Shift+Tab leave or move between the parts.
#include "grid/editing/date_picker_look.h"

#include <QString>
#include <functional>

namespace ui {
class TLabel;
class TTimer;
}  // namespace ui

namespace grid::VazOdidEderArirod {

using datepickerlook::bsNone;
using datepickerlook::bsSingle;
using datepickerlook::TBorderStyle;

// Where the caption label sits (this unit's own fifteen positions).
enum TLabelPosition {
    lpLeftTop,
    lpLeftCenter,
    lpLeftBottom,
    lpTopLeft,
    lpBottomLeft,
    lpLeftTopLeft,
    lpLeftCenterLeft,
    lpLeftBottomLeft,
    lpTopCenter,
    lpBottomCenter,
    lpRightTop,
    lpRightCenter,
    lpRighBottom,
    lpTopRight,
    lpBottomRight,
};

enum TZvDateTimeKind : std::uint8_t { dkDate, dkTime, dkDateTime };

// The registered message "DTPShiftFocus": a date editor advances its field after a digit.
std::uint32_t DTPShiftFocusMessage();

// The field typed into is complete once its number can take no further digit: all its digits were
// typed, or a further one would make it too big (a day from 4, a month from 2, an hour from 3, a
// minute or second from 6). Whether the digits changed the field's value does not matter: a field
// typed as the value it shows must move on as well, or the next digits would overwrite it. The
// count is the picker's own, so a step, a Backspace or a move to another field (all of which
// change it) is never taken for a digit.
bool TypedFieldComplete(const ui::TDateTimePicker& picker);

// The keys that end a typed field as Right does: "/", ".", "-", ":", ",", a blank, the locale's date and
// time separators and any other character of the format's text between its fields. A blank is the
// check box's where the picker shows one.
bool IsFieldSeparator(const ui::TDateTimePicker& picker, char16_t key);

// The two keys both date editors take alike before the picker's own handling; each says whether
// it took the key (the caller then drops it).
// A digit in a complete last field, refused with a beep: it would start the field over, and the
// digits typed there would vanish unseen. Backspace, or choosing the field again, lets it be
// typed anew.
bool RefusedPastLastField(const ui::TDateTimePicker& picker, char16_t key);
// A separator (IsFieldSeparator) while the calendar is closed and the value checked: it ends the
// field typed into as its last digit would (so a last field is then complete, and refuses digits)
// and moves on by moveOn, or beeps where the digits typed make no value; where nothing was typed
// it does nothing, so "3/9/2011" and "03/09/2011" are the same date.
bool EndFieldBySeparator(ui::TDateTimePicker& picker, char16_t key, const std::function<void()>& moveOn);

class TCustomDateTimePicker : public datepickerlook::TFlatDatePicker {
public:
    explicit TCustomDateTimePicker(ui::TComponent* owner);

    bool AutoTab() const { return FAutoTab; }
    virtual void SetAutoTab(bool v);
    bool AutoTabToNext() const { return FAutoTabToNext; }
    virtual void SetAutoTabToNext(bool v);
    // The picker never paints in the Metro look (the embedded time part).
    virtual bool NoMetro() const { return true; }
    bool IsMetro() const override { return FMetroStyle && !NoMetro(); }
    // The parent form moves the focus to the next control (only while the window is visible).
    void SelectNextControl();
    // After a digit that completes its field (TypedFieldComplete): MoveOn.
    virtual void DoAutoTab();
    // To the next field, or from the last one on to the next control.
    virtual void MoveOn();

    // This is the time part embedded in a TVazOdidEderArirod.
    bool FIsTimePicker = false;
    // Tab is handled for the grid (see WM_GETDLGCODE).
    bool FGridTabhandling = false;
    // The value before the last digit key.
    std::uint16_t Fh = 0, Fm = 0, Fs = 0, Fms = 0;

protected:
    int ThemedEraseOffset() const override { return 4; }
    bool FrameInPaint() const override { return true; }
    bool HoverWhileDesigning() const override { return true; }
    void KeyPress(char16_t& key) override;
    void WndProc(ui::TMessage& m) override;
    // Records the value a digit may change.
    virtual void RecordBeforeDigit();

    bool FAutoTab = false, FAutoTabToNext = true;
};

class TVazOdidEderArirod : public TCustomDateTimePicker {
public:
    explicit TVazOdidEderArirod(ui::TComponent* owner);
    ~TVazOdidEderArirod() override;

    static constexpr std::uint32_t GetVersionNr() { return 0x01020200u; }
    QString Version() const;
    void SetVersion(const QString&) {}

    TZvDateTimeKind Kind() const { return FKind; }
    void SetKind(TZvDateTimeKind v);
    // The embedded time part (dkDateTime only).
    TCustomDateTimePicker* TimePicker() const { return FTimePicker; }

    rtl::TDateTime DateTime();
    virtual void SetDateTime(rtl::TDateTime x);
    rtl::TDateTime Date() const;
    void SetDate(rtl::TDateTime v);
    rtl::TDateTime Time() const;
    void SetTime(rtl::TDateTime v);
    QString Format() const { return ui::TDateTimePicker::Format(); }
    void SetFormat(const QString& v) { ui::TDateTimePicker::SetFormat(v); }
    QString TimeFormat() const { return FTimeFormat; }
    void SetTimeFormat(const QString& v);
    bool NullDateIsToday = false;

    void SetAutoTab(bool v) override;
    void SetAutoTabToNext(bool v) override;
    void MoveOn() override;
    bool NoMetro() const override { return false; }
    void SetBorderStyle(TBorderStyle v) override;
    void SetTabStop(bool v);
    void SetGridTabHandling(bool v);

    // The caption label (created by the first caption set).
    ui::TLabel* PickerLabel() const { return FLabel; }
    QString LabelCaption() const;
    void SetLabelCaption(const QString& v);
    TLabelPosition LabelPosition() const { return FLabelPosition; }
    void SetLabelPosition(TLabelPosition v);
    int LabelMargin() const { return FLabelMargin; }
    void SetLabelMargin(int v);
    bool LabelTransparent() const { return FLabelTransparent; }
    void SetLabelTransparent(bool v);
    bool LabelAlwaysEnabled() const { return FLabelAlwaysEnabled; }
    void SetLabelAlwaysEnabled(bool v);
    ui::TFont& LabelFont() { return FLabelFont; }
    bool FocusLabel = false;
    bool FParentFnt = false;

    ui::TNotifyEvent OnLabelClick, OnLabelDblClick, OnTimeChange;

    virtual void DoChange();
    virtual void DoClick();
    virtual void TimePickerKeyPress(char16_t& key) { (void)key; }
    void UpdateTimePicker();
    void LabelChanged();

    void SetParent(ui::TWinControl* parent) override;
    void SetBounds(int left, int top, int width, int height) override;
    void Loaded() override;

    // The date before the last digit key.
    std::uint16_t Fy = 0, FmDate = 0, Fd = 0;
    bool FFirstRun = true;
    bool FIgnoreTimePickerCheck = false;
    ui::TTimer* FocusTimer() const { return FFocusTimer; }

protected:
    void CNNotify(ui::TMessage& m) override;
    void WndProc(ui::TMessage& m) override;
    void RecordBeforeDigit() override;
    void Notification(ui::TComponent* component, ui::TOperation operation) override;

private:
    void CreateTimePicker();
    void CreateLabel();
    void UpdateLabel();
    void RefreshTimePartEnabled();
    TZvDateTimeKind FKind = dkDateTime;
    TCustomDateTimePicker* FTimePicker = nullptr;
    QString FTimeFormat;
    ui::TLabel* FLabel = nullptr;
    TLabelPosition FLabelPosition = lpLeftTop;
    int FLabelMargin = 4;
    ui::TFont FLabelFont;
    bool FLabelTransparent = false, FLabelAlwaysEnabled = false;
    ui::TTimer* FFocusTimer = nullptr;
};

}  // namespace grid::VazOdidEderArirod
