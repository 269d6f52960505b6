#pragma once
// The date-time picker's field editor, time kind: the value is shown as fields laid out by
// Format ("HH:mm:ss", "HH:mm"); one field is selected (by a click or Left/Right), stepped with
// wrap-around by Up/Down or the spin buttons at the right, and filled by typed digits. Typed
// digits stay in their field: moving on to the next field is the caller's decision. Every
// change made by the user sends DTN_DATETIMECHANGE (WM_NOTIFY) to the parent, reflected as
// CN_NOTIFY to Change and OnChange; setting Time from the program sends nothing.
#include "platform/rtl/dates.h"
#include "platform/ui/controls.h"

#include <QString>
#include <vector>

namespace ui {

// The picker's change notification (a WM_NOTIFY code).
inline constexpr std::uint32_t DTN_DATETIMECHANGE = 0u - 759u;

enum TDateTimeKind : std::uint8_t { dtkDate, dtkTime };

class TDateTimePicker : public TCustomControl {
public:
    explicit TDateTimePicker(TComponent* owner);

    // Only the time kind is built here; the date kind comes with the calendar.
    TDateTimeKind Kind() const { return dtkTime; }
    // Tokens: H and HH (hour 0-23), m and mm, s and ss; text in single quotes and every other
    // character is shown as it is. Empty means "HH:mm:ss".
    QString Format() const { return FFormat; }
    void SetFormat(const QString& v);
    // The time of day (the fraction of a day number).
    rtl::TDateTime Time() const;
    void SetTime(rtl::TDateTime v);

    // The fields of Format, in order, and the selected one.
    int FieldCount() const;
    int SelectedField() const { return FSelected; }
    void SetSelectedField(int index);
    // The text shown for the value.
    QString DisplayText() const;
    // Where a field is drawn (client coordinates).
    TRect FieldRect(int index) const;
    // The spin buttons' area (the upper half steps up, the lower half down).
    TRect SpinRect() const;

    TNotifyEvent OnChange;

protected:
    virtual void Change();
    void DefaultHandler(TMessage& m) override;
    void WndProc(TMessage& m) override;
    void WMLButtonDown(TMessage& m) override;
    void WMLButtonDblClk(TMessage& m) override;
    void Paint() override;

private:
    struct TToken {
        char16_t Field = 0;  // 'H', 'm', 's' or 0 for text
        int Width = 1;       // digits shown at least
        QString Text;
    };
    void Parse();
    int& ValueOf(char16_t field);
    int MaxOf(char16_t field) const;
    int TokenOfField(int index) const;
    QString TokenText(const TToken& t) const;
    void SetFieldValue(char16_t field, int value);
    void Step(int delta);
    void TypeDigit(int digit);
    int TextLeft() const;

    QString FFormat;
    std::vector<TToken> FTokens;
    int FHour = 0, FMinute = 0, FSecond = 0;
    int FSelected = 0;
    int FTyped = 0, FTypedCount = 0;
    mutable TMeasuringCanvas FMeasure;
};

}  // namespace ui
