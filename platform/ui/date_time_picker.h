#pragma once
// The date-time picker and the month calendar.
//
// The picker shows its value as fields laid out by Format; one field is selected (by a click or
// Left/Right), stepped by Up/Down (with wrap-around inside the field: Up on the 31st gives the
// 1st of the same month, a month or year step keeps the day inside the new month) and filled by
// typed digits. Typed digits stay in their field: moving on to the next field is the caller's
// decision. The time kind has spin buttons at the right; the date kind has a drop button that
// opens a TMonthCalendar in a never-activated pop-up (dmComboBox) or spin buttons (dmUpDown).
// Every change made by the user sends DTN_DATETIMECHANGE (WM_NOTIFY) to the parent, reflected as
// CN_NOTIFY to Change and OnChange; setting the value from the program sends nothing.
#include "platform/rtl/dates.h"
#include "platform/ui/controls.h"

#include <QString>
#include <functional>
#include <vector>

namespace ui {

class TMonthCalendar;
class TPopupForm;

// The picker's notifications (WM_NOTIFY codes).
inline constexpr std::uint32_t DTN_DATETIMECHANGE = 0u - 759u;
inline constexpr std::uint32_t DTN_USERSTRING = 0u - 745u;
inline constexpr std::uint32_t DTN_DROPDOWN = 0u - 754u;
inline constexpr std::uint32_t DTN_CLOSEUP = 0u - 753u;

// The picker's and the calendar's messages.
enum : std::uint32_t {
    DTM_GETSYSTEMTIME = 0x1001,  // LParam: TDateTime*; answers GDT_VALID or GDT_NONE
    DTM_SETSYSTEMTIME = 0x1002,  // WParam GDT_VALID (LParam: const TDateTime*) or GDT_NONE
    DTM_GETMONTHCAL = 0x1008,    // answers the open calendar's window handle, or 0
    MCM_GETMINREQRECT = 0x1009,  // LParam: TRect* that receives the calendar's minimum size
};

// The answers and flags of a value: valid, none (the check box is cleared) or error.
enum : int { GDT_ERROR = -1, GDT_VALID = 0, GDT_NONE = 1 };

// The calendar's display options (its style bits: TMonthCalendar::Style / SetStyle).
enum : std::uint32_t { MCS_WEEKNUMBERS = 0x4, MCS_NOTODAYCIRCLE = 0x8, MCS_NOTODAY = 0x10 };

// DTN_DATETIMECHANGE: the flag GDT_VALID or GDT_NONE and the value.
struct NMDATETIMECHANGE {
    NMHDR hdr;
    int dwFlags = GDT_VALID;
    rtl::TDateTime st = 0;
};

// DTN_USERSTRING: the typed text; the handler answers the value and the flag.
struct NMDATETIMESTRING {
    NMHDR hdr;
    QString UserString;
    rtl::TDateTime st = 0;
    int dwFlags = GDT_ERROR;
};

enum TDateTimeKind : std::uint8_t { dtkDate, dtkTime };
enum TDTDateMode : std::uint8_t { dmComboBox, dmUpDown };

using TDTParseInputEvent = std::function<void(TControl* sender, const QString& userString,
                                              rtl::TDateTime& dateAndTime, bool& allowChange)>;

class TDateTimePicker : public TCustomControl {
public:
    explicit TDateTimePicker(TComponent* owner);
    ~TDateTimePicker() override;

    TDateTimeKind Kind() const { return FKind; }
    void SetKind(TDateTimeKind v);
    TDTDateMode DateMode() const { return FDateMode; }
    void SetDateMode(TDTDateMode v);
    // Tokens: d dd (day), ddd dddd (day name), M MM (month), MMM MMMM (month name), y yy yyyy
    // (year), H HH (hour 0-23), h hh (hour 1-12; 0-23 in a format without a designator), m mm
    // or n nn (minutes), s ss, t tt (AM/PM designator); text in single quotes and every other
    // character is shown as it is. Empty means the locale's short date (date kind) or "HH:mm:ss"
    // (time kind).
    QString Format() const { return FFormat; }
    void SetFormat(const QString& v);

    // The value: a day number with its time of day.
    rtl::TDateTime DateTime() const;
    void SetDateTime(rtl::TDateTime v);
    rtl::TDateTime Date() const;
    void SetDate(rtl::TDateTime v);
    rtl::TDateTime Time() const;
    void SetTime(rtl::TDateTime v);
    // The date range the user may choose in (0: no limit).
    rtl::TDateTime MinDate() const { return FMinDate; }
    void SetMinDate(rtl::TDateTime v);
    rtl::TDateTime MaxDate() const { return FMaxDate; }
    void SetMaxDate(rtl::TDateTime v);

    // A check box before the fields; unchecked means "no value" (GDT_NONE) and greys the fields.
    bool ShowCheckbox() const { return FShowCheckbox; }
    void SetShowCheckbox(bool v);
    bool Checked() const { return FChecked; }
    void SetChecked(bool v);
    // The user may type a whole text (F2 starts it, Enter ends it): DTN_USERSTRING converts it.
    bool ParseInput = false;

    // The fields of Format, in order, and the selected one.
    int FieldCount() const;
    // The letter of field index ('d', 'w' day name, 'M', 'y', 'H', 'h', 'm', 's', 't' AM/PM; 0 when
    // there is no such field) and the digits a typed number of it takes (0 for the names).
    char16_t FieldKind(int index) const;
    int FieldDigits(int index) const;
    int SelectedField() const { return FSelected; }
    void SetSelectedField(int index);
    // The digits typed into the selected field since it was selected or last stepped (a further
    // digit after all of them starts it over) and the number they make.
    int TypedDigits() const { return FTypedCount; }
    int TypedNumber() const { return FTyped; }
    // Ends the typing of the selected field: digits that do not yet make its value (a day or
    // month typed as 0, a year short of its digits) are read (a year of one or two digits by the
    // two-digit year rule) or, where they cannot be (0, a three-digit year), false is answered
    // and they stay.
    bool CommitTyped();
    // Ends the typing of the selected field as its last digit would (a separator typed after
    // fewer digits than it takes): a further digit no longer joins the ones typed. Call it once
    // CommitTyped has answered true.
    void EndFieldTyped();
    // False while the typed day is one the typed month and year do not have (31 April): the
    // field shows the typed day; the value holds that month's last day until the date is typed
    // right.
    bool TypedDateExists() const;
    // The typed value is one: no digits wait for more, and the typed date exists.
    bool TypingComplete() const { return !TypedPending() && TypedDateExists(); }
    // The text shown for the value (the typed text while a user string is typed).
    QString DisplayText() const;
    // Where a field is drawn (client coordinates).
    TRect FieldRect(int index) const;
    // The spin buttons' area (the upper half steps up, the lower half down), time kind and
    // dmUpDown; the drop button's area in dmComboBox.
    TRect SpinRect() const;
    TRect ButtonRect() const { return SpinRect(); }
    TRect CheckboxRect() const;

    // The calendar drop-down: open while DroppedDown; the calendar exists while it is open.
    bool DroppedDown() const { return FDropped; }
    void DropDown();
    void CloseUp(bool accept);
    TMonthCalendar* Calendar() const { return FDropped ? FCalendar : nullptr; }

    TNotifyEvent OnChange, OnDropDown, OnCloseUp;
    TDTParseInputEvent OnUserInput;

protected:
    virtual void Change();
    // The framework's reaction to its notifications (CN_NOTIFY): DTN_DATETIMECHANGE fires
    // Change, DTN_DROPDOWN and DTN_CLOSEUP fire OnDropDown and OnCloseUp, DTN_USERSTRING converts
    // the text (see UserString).
    virtual void CNNotify(TMessage& m);
    void DefaultHandler(TMessage& m) override;
    void WndProc(TMessage& m) override;
    void KeyDown(std::uint16_t& key, TShiftState shift) override;
    void WMLButtonDown(TMessage& m) override;
    void WMLButtonDblClk(TMessage& m) override;
    void Paint() override;

private:
    struct TToken {
        char16_t Field = 0;  // 'd', 'w' (day name), 'M', 'y', 'H', 'h', 'm', 's', 't' or 0 for text
        int Width = 1;       // letters of the token
        QString Text;
    };
    void Parse();
    int FieldValue(char16_t field) const;
    int MinOf(char16_t field) const;
    int MaxOf(char16_t field) const;
    int TokenOfField(int index) const;
    char16_t SelectedKind() const;
    QString TokenText(const TToken& t) const;
    void SetFieldValue(char16_t field, int value);
    void UserSet(int y, int mo, int d, int h, int mi, int s);
    void Step(int delta);
    void MoveToField(int index);
    void TypeDigit(int digit);
    void EraseDigit();
    void TypeDesignator(char16_t ch);
    bool TypedPending() const;
    bool TypedDayKept() const;
    int ExpandYear(int typed, int digits) const;
    void SetTypedValue(char16_t field, int value);
    int TextLeft() const;
    void Notify(std::uint32_t code);
    void NotifyChange();
    void ToggleCheck();
    void EndUserString(bool accept);
    void CalendarSelected();
    rtl::TDateTime ClampDate(rtl::TDateTime d) const;
    bool Selectable(rtl::TDateTime day) const;
    bool OwnsWindow(std::uintptr_t w) const;

    TDateTimeKind FKind = dtkDate;
    TDTDateMode FDateMode = dmComboBox;
    QString FFormat;
    std::vector<TToken> FTokens;
    int FYear = 1899, FMonth = 12, FDay = 30;
    int FHour = 0, FMinute = 0, FSecond = 0;
    rtl::TDateTime FMinDate = 0, FMaxDate = 0;
    bool FShowCheckbox = false, FChecked = true;
    int FSelected = 0;
    // The number typed into the selected field, its digits, and the field's value before them.
    int FTyped = 0, FTypedCount = 0, FTypedBefore = 0;
    int FTypedDay = 0;  // the day last typed, 0 once the value was set otherwise
    bool FTypingString = false;
    QString FUserString;
    bool FDropped = false;
    TPopupForm* FPopup = nullptr;
    TMonthCalendar* FCalendar = nullptr;
    mutable TMeasuringCanvas FMeasure;
};

// The month calendar: a title with the month and the year between two arrows, the day names,
// six weeks of days starting on Monday (days of the neighbouring months greyed), the ISO week
// numbers at the left with MCS_WEEKNUMBERS, and a today line below ("Today: " and the date in
// the locale's short format) unless MCS_NOTODAY; today's day is circled unless
// MCS_NOTODAYCIRCLE. Keys: Left/Right a day, Up/Down a week, PgUp/PgDn a month, Home/End the
// month's first and last day, Enter picks the selected day. A click on a day picks it, on an
// arrow it turns the month, on the today line it picks today. Days outside MinDate/MaxDate are
// greyed and cannot be chosen.
class TMonthCalendar : public TCustomControl {
public:
    explicit TMonthCalendar(TComponent* owner);

    rtl::TDateTime Date() const { return FDate; }
    void SetDate(rtl::TDateTime v);
    rtl::TDateTime MinDate = 0, MaxDate = 0;
    std::uint32_t Style() const { return FStyle; }
    void SetStyle(std::uint32_t v);
    bool WeekNumbers() const { return FStyle & MCS_WEEKNUMBERS; }
    bool ShowToday() const { return !(FStyle & MCS_NOTODAY); }
    bool ShowTodayCircle() const { return !(FStyle & MCS_NOTODAYCIRCLE); }
    // The month shown (its first day).
    rtl::TDateTime ShownMonth() const { return rtl::EncodeDate(FShownYear, FShownMonth, 1); }
    // Today's date (the clock's day).
    static rtl::TDateTime Today();
    // The smallest size that shows everything the options ask for.
    TRect MinReqRect() const;
    // Where a day of the shown six weeks is drawn (a null rectangle for other days).
    TRect DayRect(rtl::TDateTime day) const;
    TRect PrevRect() const;
    TRect NextRect() const;
    TRect TodayRect() const;
    bool Selectable(rtl::TDateTime day) const;

    // The user picked a day (click or Enter); the selection moved by a key or a click.
    TNotifyEvent OnSelect, OnChange;
    // A press on the calendar takes the focus (a hosted calendar leaves it with its picker).
    bool TakesFocusOnClick = true;

    // Keys of the calendar, also fed by a picker that keeps the focus while the calendar is open.
    bool CalendarKey(std::uint16_t key);

protected:
    void WndProc(TMessage& m) override;
    void Paint() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void KeyDown(std::uint16_t& key, TShiftState shift) override;

private:
    struct TMetrics {
        int Cell = 0, Row = 0, Week = 0, Title = 0, Margin = 4;
    };
    TMetrics Metrics() const;
    rtl::TDateTime FirstShownDay() const;
    int GridLeft() const;
    int GridTop() const;
    void MoveTo(rtl::TDateTime d, bool user);
    void TurnMonth(int delta);
    rtl::TDateTime FDate = 0;
    int FShownYear = 1899, FShownMonth = 12;
    std::uint32_t FStyle = 0;
    mutable TMeasuringCanvas FMeasure;
};

// The ISO week number of a day (weeks start on Monday; week 1 holds the first Thursday).
int IsoWeekNumber(rtl::TDateTime day);

}  // namespace ui
