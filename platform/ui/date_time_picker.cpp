#include "platform/ui/date_time_picker.h"

#include "platform/rtl/conversions.h"
#include "platform/ui/application.h"
#include "platform/ui/buttons.h"
#include "platform/ui/control_messages.h"
#include "platform/ui/edit.h"
#include "platform/ui/format_settings.h"
#include "platform/ui/keys.h"
#include "platform/ui/popups.h"
#include "platform/ui/screen.h"
#include "platform/ui/timers.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

constexpr int CheckboxWidth = 20;

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

// The locale's short date in the picker's letters (the settings write the month as m).
QString LocaleShortDate() {
    const rtl::FormatSettings& fs = AppFormatSettings();
    QString out;
    for (char ch : fs.ShortDateFormat) {
        if (ch == 'm' || ch == 'M')
            out += QLatin1Char('M');
        else if (ch == '/')
            out += QChar(fs.DateSeparator);
        else
            out += QLatin1Char(ch);
    }
    return out;
}

int DayOfWeekMonday0(rtl::TDateTime d) {
    // Day 0 (30 December 1899) was a Saturday.
    const long long n = static_cast<long long>(std::floor(d));
    return static_cast<int>(((n + 5) % 7 + 7) % 7);
}

}  // namespace

int IsoWeekNumber(rtl::TDateTime day) {
    const double d = std::floor(day);
    const double thursday = d - DayOfWeekMonday0(d) + 3;
    rtl::TDateTime first = 0;
    // Weeks whose Thursday lies outside years 1 to 9999 have no number.
    if (!rtl::TryEncodeDate(rtl::DecodeDate(thursday).year, 1, 1, first)) return 0;
    return static_cast<int>((thursday - first) / 7) + 1;
}

// ---- the picker -----------------------------------------------------------------------------------------

TDateTimePicker::TDateTimePicker(TComponent* owner) : TCustomControl(owner) {
    SetTabStop(true);
    SetControlStyle(ControlStyle() | csOpaque);
    SetBorderWidth(2);
    SetColor(clWindow);
    SetBounds(0, 0, 186, 21);
    SetDateTime(std::floor(Now()));
    Parse();
}

TDateTimePicker::~TDateTimePicker() = default;

void TDateTimePicker::SetKind(TDateTimeKind v) {
    if (v == FKind) return;
    if (FDropped) CloseUp(false);
    FKind = v;
    Parse();
    FSelected = 0;
    FTypedCount = 0;
    // A day typed in the fields left, one its month lacks, made every value of the new kind no
    // value: the time kind's Enter was refused for ever.
    FTypedDay = 0;
    Invalidate();
}

void TDateTimePicker::SetDateMode(TDTDateMode v) {
    if (v == FDateMode) return;
    if (FDropped) CloseUp(false);
    FDateMode = v;
    Invalidate();
}

void TDateTimePicker::SetFormat(const QString& v) {
    if (v == FFormat) return;
    FFormat = v;
    Parse();
    FSelected = std::clamp(FSelected, 0, std::max(0, FieldCount() - 1));
    FTypedCount = 0;
    Invalidate();
}

void TDateTimePicker::Parse() {
    QString f = FFormat;
    if (f.isEmpty()) f = FKind == dtkTime ? QStringLiteral("HH:mm:ss") : LocaleShortDate();
    FTokens.clear();
    auto text = [&](const QString& s) {
        if (!FTokens.empty() && FTokens.back().Field == 0)
            FTokens.back().Text += s;
        else
            FTokens.push_back({0, 0, s});
    };
    for (int i = 0; i < f.size();) {
        const QChar c = f[i];
        if (c == QLatin1Char('\'')) {
            const int end = f.indexOf(QLatin1Char('\''), i + 1);
            text(f.mid(i + 1, (end < 0 ? f.size() : end) - i - 1));
            i = end < 0 ? static_cast<int>(f.size()) : end + 1;
            continue;
        }
        // n is the minutes as the program's own time formats write them (hh:nn:ss).
        static const QString letters = QStringLiteral("dMyHhmnst");
        if (letters.contains(c)) {
            int n = 1;
            while (i + n < f.size() && f[i + n] == c) ++n;
            char16_t field = c.unicode();
            if (field == u'd' && n >= 3) field = u'w';
            if (field == u'n') field = u'm';
            FTokens.push_back({field, std::min(n, 4), QString()});
            i += n;
            continue;
        }
        text(QString(c));
        ++i;
    }
    // Without a designator a 12-hour field could not tell the morning from the evening (21:05
    // would show, and be stored, as 09:05): its hours are the day's 0-23, as in the program's
    // own time formats.
    const bool designator =
        std::any_of(FTokens.begin(), FTokens.end(), [](const TToken& t) { return t.Field == u't'; });
    if (!designator)
        for (TToken& t : FTokens)
            if (t.Field == u'h') t.Field = u'H';
}

char16_t TDateTimePicker::FieldKind(int index) const {
    const int ti = TokenOfField(index);
    return ti < 0 ? 0 : FTokens[static_cast<std::size_t>(ti)].Field;
}

int TDateTimePicker::FieldDigits(int index) const {
    const int ti = TokenOfField(index);
    if (ti < 0) return 0;
    const TToken& t = FTokens[static_cast<std::size_t>(ti)];
    if (t.Field == u'w' || t.Field == u't') return 0;
    return t.Field == u'y' && t.Width >= 3 ? 4 : 2;
}

int TDateTimePicker::FieldCount() const {
    int n = 0;
    for (const TToken& t : FTokens) n += t.Field != 0;
    return n;
}

int TDateTimePicker::TokenOfField(int index) const {
    int n = 0;
    for (int i = 0; i < static_cast<int>(FTokens.size()); ++i) {
        if (FTokens[static_cast<std::size_t>(i)].Field == 0) continue;
        if (n++ == index) return i;
    }
    return -1;
}

char16_t TDateTimePicker::SelectedKind() const {
    const int ti = TokenOfField(FSelected);
    return ti < 0 ? 0 : FTokens[static_cast<std::size_t>(ti)].Field;
}

int TDateTimePicker::FieldValue(char16_t field) const {
    switch (field) {
        case u'd':
        case u'w': return FDay;
        case u'M': return FMonth;
        case u'y': return FYear;
        case u'H':
        case u'h': return FHour;
        case u't': return FHour / 12;
        case u'm': return FMinute;
        default: return FSecond;
    }
}

int TDateTimePicker::MinOf(char16_t field) const {
    return field == u'd' || field == u'w' || field == u'M' || field == u'y' ? 1 : 0;
}

int TDateTimePicker::MaxOf(char16_t field) const {
    switch (field) {
        case u'd':
        case u'w': return rtl::MonthDays(FYear, FMonth);
        case u'M': return 12;
        case u'y': return 9999;
        case u'H':
        case u'h': return 23;
        case u't': return 1;
        default: return 59;
    }
}

QString TDateTimePicker::TokenText(const TToken& t) const {
    const rtl::FormatSettings& fs = AppFormatSettings();
    auto num = [&](int v, int width) { return QString::number(v).rightJustified(width, QLatin1Char('0')); };
    // The selected field shows digits typed that do not make its value yet as they were typed.
    const int selected = TokenOfField(FSelected);
    if (TypedPending() && selected >= 0 && &t == &FTokens[static_cast<std::size_t>(selected)])
        return num(FTyped, FTypedCount);
    switch (t.Field) {
        case 0: return t.Text;
        case u'd':
            // A typed day the month does not have shows as typed.
            return num(TypedDayKept() ? FTypedDay : FDay, std::min(t.Width, 2));
        case u'w': {
            const int dow = (DayOfWeekMonday0(Date()) + 1) % 7;  // 0 Sunday
            return Q(t.Width >= 4 ? fs.LongDayNames[static_cast<std::size_t>(dow)]
                                  : fs.ShortDayNames[static_cast<std::size_t>(dow)]);
        }
        case u'M':
            if (t.Width >= 4) return Q(fs.LongMonthNames[static_cast<std::size_t>(FMonth - 1)]);
            if (t.Width == 3) return Q(fs.ShortMonthNames[static_cast<std::size_t>(FMonth - 1)]);
            return num(FMonth, t.Width);
        case u'y': return t.Width >= 3 ? num(FYear, 4) : num(FYear % 100, t.Width == 1 ? 1 : 2);
        case u'h': return num(FHour % 12 == 0 ? 12 : FHour % 12, std::min(t.Width, 2));
        case u't': {
            const QString s = Q(FHour < 12 ? fs.TimeAMString : fs.TimePMString);
            return t.Width == 1 ? s.left(1) : s;
        }
        default: return num(FieldValue(t.Field), std::min(t.Width, 2));
    }
}

QString TDateTimePicker::DisplayText() const {
    if (FTypingString) return FUserString;
    QString s;
    for (const TToken& t : FTokens) s += TokenText(t);
    return s;
}

rtl::TDateTime TDateTimePicker::Date() const {
    return rtl::EncodeDate(FYear, FMonth, FDay);
}

rtl::TDateTime TDateTimePicker::Time() const {
    return rtl::EncodeTime(FHour, FMinute, FSecond, 0);
}

rtl::TDateTime TDateTimePicker::DateTime() const {
    const rtl::TDateTime d = Date();
    return d >= 0 ? d + Time() : d - Time();
}

void TDateTimePicker::SetDateTime(rtl::TDateTime v) {
    const rtl::DateParts d = rtl::DecodeDate(v);
    const rtl::TimeParts p = rtl::DecodeTime(v);
    if (d.year >= 1 && d.year <= 9999) {
        FYear = d.year;
        FMonth = d.month;
        FDay = d.day;
    }
    // 24:00:00 (a whole day rounded up) is midnight.
    FHour = p.hour % 24;
    FMinute = p.minute;
    FSecond = p.second;
    FTypedCount = 0;
    FTypedDay = 0;
    Invalidate();
}

void TDateTimePicker::SetDate(rtl::TDateTime v) {
    const rtl::DateParts d = rtl::DecodeDate(ClampDate(v));
    if (d.year < 1 || d.year > 9999) return;
    FYear = d.year;
    FMonth = d.month;
    FDay = d.day;
    FTypedCount = 0;
    FTypedDay = 0;
    Invalidate();
}

void TDateTimePicker::SetTime(rtl::TDateTime v) {
    const rtl::TimeParts p = rtl::DecodeTime(v);
    FHour = p.hour % 24;
    FMinute = p.minute;
    FSecond = p.second;
    FTypedCount = 0;
    Invalidate();
}

// The date part is the whole-day part (a time before 1899 counts away from zero).
rtl::TDateTime TDateTimePicker::ClampDate(rtl::TDateTime d) const {
    const double day = std::trunc(d);
    if (FMinDate != 0 && day < std::trunc(FMinDate)) return std::trunc(FMinDate);
    if (FMaxDate != 0 && day > std::trunc(FMaxDate)) return std::trunc(FMaxDate);
    return d;
}

void TDateTimePicker::SetMinDate(rtl::TDateTime v) {
    FMinDate = v;
    if (v != 0 && Date() < std::trunc(v)) SetDate(v);
}

void TDateTimePicker::SetMaxDate(rtl::TDateTime v) {
    FMaxDate = v;
    if (v != 0 && Date() > std::trunc(v)) SetDate(v);
}

void TDateTimePicker::SetShowCheckbox(bool v) {
    if (v == FShowCheckbox) return;
    FShowCheckbox = v;
    if (!v) FChecked = true;
    Invalidate();
}

void TDateTimePicker::SetChecked(bool v) {
    if (!FShowCheckbox) v = true;
    if (v == FChecked) return;
    FChecked = v;
    Invalidate();
}

void TDateTimePicker::SetSelectedField(int index) {
    index = std::clamp(index, 0, std::max(0, FieldCount() - 1));
    FTypedCount = 0;
    if (index == FSelected) return;
    FSelected = index;
    Invalidate();
}

int TDateTimePicker::TextLeft() const {
    return ClientRect().Left + 2 + (FShowCheckbox ? CheckboxWidth : 0);
}

TRect TDateTimePicker::CheckboxRect() const {
    if (!FShowCheckbox) return {};
    const TRect c = ClientRect();
    const int top = c.Top + std::max(0, (c.Height() - 13) / 2);
    return {c.Left + 3, top, c.Left + 16, top + 13};
}

TRect TDateTimePicker::FieldRect(int index) const {
    const int ti = TokenOfField(index);
    if (ti < 0) return {};
    FMeasure.Font.Assign(Font());
    int x = TextLeft();
    for (int i = 0; i < ti; ++i) x += FMeasure.TextWidth(TokenText(FTokens[static_cast<std::size_t>(i)]));
    const int w = FMeasure.TextWidth(TokenText(FTokens[static_cast<std::size_t>(ti)]));
    const int h = FMeasure.TextMetrics().Height;
    const int top = std::max(0, (ClientHeight() - h) / 2);
    return {x, top, x + w, top + h};
}

TRect TDateTimePicker::SpinRect() const {
    const TRect c = ClientRect();
    return {c.Right - EditScrollBarSize, c.Top, c.Right, c.Bottom};
}

void TDateTimePicker::Notify(std::uint32_t code) {
    NMHDR hdr{HandleOf(this), static_cast<std::uintptr_t>(ControlId()), code};
    if (Parent())
        Parent()->Perform(WM_NOTIFY, static_cast<WPARAM>(ControlId()), reinterpret_cast<LPARAM>(&hdr));
    else
        Perform(CN_NOTIFY, static_cast<WPARAM>(ControlId()), reinterpret_cast<LPARAM>(&hdr));
}

void TDateTimePicker::NotifyChange() {
    NMDATETIMECHANGE n;
    n.hdr = {HandleOf(this), static_cast<std::uintptr_t>(ControlId()), DTN_DATETIMECHANGE};
    n.dwFlags = FChecked ? GDT_VALID : GDT_NONE;
    n.st = DateTime();
    if (Parent())
        Parent()->Perform(WM_NOTIFY, static_cast<WPARAM>(ControlId()), reinterpret_cast<LPARAM>(&n));
    else
        Perform(CN_NOTIFY, static_cast<WPARAM>(ControlId()), reinterpret_cast<LPARAM>(&n));
}

// A value the user made: the date is kept inside MinDate/MaxDate; only a real change notifies.
void TDateTimePicker::UserSet(int y, int mo, int d, int h, int mi, int s) {
    d = std::min(d, rtl::MonthDays(y, mo));
    rtl::TDateTime date = 0;
    if (!rtl::TryEncodeDate(y, mo, d, date)) return;
    const rtl::DateParts p = rtl::DecodeDate(ClampDate(date));
    Invalidate();
    if (p.year == FYear && p.month == FMonth && p.day == FDay && h == FHour && mi == FMinute && s == FSecond)
        return;
    FYear = p.year, FMonth = p.month, FDay = p.day;
    FHour = h, FMinute = mi, FSecond = s;
    NotifyChange();
}

void TDateTimePicker::SetFieldValue(char16_t field, int value) {
    int y = FYear, mo = FMonth, d = FDay, h = FHour, mi = FMinute, s = FSecond;
    switch (field) {
        case u'd':
        case u'w': d = value; break;
        case u'M': mo = value; break;
        case u'y': y = value; break;
        case u'H':
        case u'h': h = value; break;
        case u't': h = FHour % 12 + 12 * value; break;
        case u'm': mi = value; break;
        default: s = value; break;
    }
    UserSet(y, mo, d, h, mi, s);
}

void TDateTimePicker::Step(int delta) {
    const char16_t f = SelectedKind();
    if (!f || !FChecked) return;
    FTypedCount = 0;
    FTypedDay = 0;
    if (f == u'y') {
        SetFieldValue(f, std::clamp(FYear + delta, 1, 9999));
        return;
    }
    const int lo = MinOf(f), span = MaxOf(f) - lo + 1;
    SetFieldValue(f, ((FieldValue(f) - lo + delta) % span + span) % span + lo);
}

// A typed number into its field. A day beyond the shown month's days shows as typed (the value
// holds the month's last day), and a month or year typed after it gives the typed day back (as
// far as that month has it): a date typed day first is the date typed, whatever month the picker
// showed before, and one that does not exist shows as typed (TypedDateExists).
void TDateTimePicker::SetTypedValue(char16_t field, int value) {
    // A 12-hour field's number keeps the half of the day the value is in.
    if (field == u'h') value = value % 12 + (FHour >= 12 ? 12 : 0);
    const bool dayKept = TypedDayKept();
    if (field == u'd') {
        FTypedDay = value;
    } else if ((field == u'M' || field == u'y') && dayKept) {
        UserSet(field == u'y' ? value : FYear, field == u'M' ? value : FMonth, FTypedDay, FHour, FMinute,
                FSecond);
        Invalidate();
        return;
    }
    SetFieldValue(field, value);
    Invalidate();
}

bool TDateTimePicker::TypedDayKept() const {
    return FTypedDay > 0 && FDay == std::min(FTypedDay, rtl::MonthDays(FYear, FMonth));
}

bool TDateTimePicker::TypedDateExists() const {
    return !TypedDayKept() || FTypedDay <= rtl::MonthDays(FYear, FMonth);
}

// Typed digits that are no value of the field yet: a day, month or 12-hour hour typed as 0, a
// year short of its digits.
bool TDateTimePicker::TypedPending() const {
    if (FTypedCount == 0) return false;
    switch (SelectedKind()) {
        case u'y': return FTypedCount < FieldDigits(FSelected);
        case u'd':
        case u'M':
        case u'h': return FTyped == 0;
        default: return false;
    }
}

// A year typed with two digits, by the program's two-digit year rule against the clock's year.
int TDateTimePicker::ExpandYear(int typed, int digits) const {
    if (digits > 2) return typed;
    return rtl::ExpandTwoDigitYear(typed, rtl::DecodeDate(Now()).year, AppFormatSettings());
}

// Digits build the field's number: a further digit joins the ones typed while the number stays
// in range (a day up to 31, whatever the shown month); a digit that would take it out of range is
// refused with a beep, and one after all the field's digits starts it over. A day or month typed
// as 0 waits for its next digit; a year changes once all its digits are typed.
void TDateTimePicker::TypeDigit(int digit) {
    const int ti = TokenOfField(FSelected);
    if (ti < 0 || !FChecked) return;
    const char16_t f = FTokens[static_cast<std::size_t>(ti)].Field;
    const int digits = FieldDigits(FSelected);
    if (digits == 0) {
        MessageBeep();  // a name takes no digits
        return;
    }
    const bool join = FTypedCount > 0 && FTypedCount < digits;
    const int n = (join ? FTyped * 10 : 0) + digit;
    const int count = join ? FTypedCount + 1 : 1;
    const int max = f == u'y' ? 9999 : f == u'h' ? 12 : f == u'd' ? 31 : MaxOf(f);
    // Year 0 does not exist.
    if (n > max || (f == u'y' && count == digits && digits == 4 && n == 0)) {
        MessageBeep();
        return;
    }
    if (!join) FTypedBefore = FieldValue(f);
    FTyped = n;
    FTypedCount = count;
    if (TypedPending()) {
        Invalidate();
        return;
    }
    SetTypedValue(f, f == u'y' ? ExpandYear(n, digits) : n);
}

// Backspace takes the last digit typed into the field back: the field shows the digits left, or
// its value from before them once none is left (or while the ones left make no value).
void TDateTimePicker::EraseDigit() {
    if (FTypedCount == 0 || !FChecked) return;
    const char16_t f = SelectedKind();
    FTyped /= 10;
    --FTypedCount;
    if (FTypedCount == 0 || TypedPending()) {
        if (f == u'd') FTypedDay = 0;
        SetFieldValue(f, FTypedBefore);
        Invalidate();
        return;
    }
    SetTypedValue(f, FTyped);
}

// The designator's field takes the first letter of the morning's or the evening's designator.
void TDateTimePicker::TypeDesignator(char16_t ch) {
    if (!FChecked) return;
    const rtl::FormatSettings& fs = AppFormatSettings();
    const QChar typed = QChar(ch).toLower();
    const QString am = Q(fs.TimeAMString).toLower(), pm = Q(fs.TimePMString).toLower();
    if (!am.isEmpty() && typed == am[0])
        SetFieldValue(u't', 0);
    else if (!pm.isEmpty() && typed == pm[0])
        SetFieldValue(u't', 1);
    else
        MessageBeep();
}

// A move to another field by the user ends the typing of the one left as the focus leaving does;
// where its digits make no value yet, the caret stays with them and a beep says so (moving on
// would drop digits the field shows, and the value would keep one never typed). Such digits also
// stay when their own field is chosen again.
void TDateTimePicker::MoveToField(int index) {
    index = std::clamp(index, 0, std::max(0, FieldCount() - 1));
    if (TypedPending()) {
        if (index == FSelected) return;
        if (!CommitTyped()) {
            MessageBeep();
            return;
        }
    }
    SetSelectedField(index);
}

bool TDateTimePicker::CommitTyped() {
    if (!TypedPending()) return true;
    if (SelectedKind() != u'y' || FTypedCount > 2) return false;
    FTypedCount = FieldDigits(FSelected);
    SetTypedValue(u'y', ExpandYear(FTyped, 2));
    return true;
}

void TDateTimePicker::EndFieldTyped() {
    if (FTypedCount > 0 && !TypedPending()) FTypedCount = std::max(FTypedCount, FieldDigits(FSelected));
}

void TDateTimePicker::ToggleCheck() {
    FChecked = !FChecked;
    FTypedCount = 0;
    Invalidate();
    NotifyChange();
}

bool TDateTimePicker::OwnsWindow(std::uintptr_t w) const {
    return w && (w == HandleOf(this) || (FPopup && w == HandleOf(FPopup)) ||
                 (FCalendar && w == HandleOf(FCalendar)));
}

void TDateTimePicker::DropDown() {
    if (FDropped || FKind != dtkDate || FDateMode != dmComboBox || !IsEnabledChain()) return;
    if (!FPopup) {
        FPopup = new TPopupForm(this);
        FPopup->NoActivate = true;
        FPopup->SetBorderWidth(1);
        FCalendar = new TMonthCalendar(FPopup);
        FCalendar->TakesFocusOnClick = false;
        FCalendar->SetParent(FPopup);
        FCalendar->OnSelect = [this](TControl*) { CalendarSelected(); };
    }
    // Opening ends the field's typing as the focus leaving does (a year typed half is read, so the
    // calendar opens on the date typed); digits that make no value yet stay, and so does the count
    // of those typed, for the user back in the field once the calendar closes without a pick.
    CommitTyped();
    FCalendar->SetStyle(0);
    FCalendar->MinDate = FMinDate;
    FCalendar->MaxDate = FMaxDate;
    FCalendar->SetDate(Date());
    const TRect min = FCalendar->MinReqRect();
    FCalendar->SetBounds(0, 0, min.Width(), min.Height());
    FDropped = true;
    // The handler may restyle and resize the calendar (DTM_GETMONTHCAL); the pop-up fits it.
    Notify(DTN_DROPDOWN);
    if (!FDropped) return;
    const int w = FCalendar->Width() + 2 * FPopup->BorderWidth();
    const int h = FCalendar->Height() + 2 * FPopup->BorderWidth();
    FCalendar->SetBounds(0, 0, FCalendar->Width(), FCalendar->Height());
    const TPoint topLeft = Parent() ? Parent()->ClientToScreen({Left(), Top()}) : TPoint{Left(), Top()};
    TRect r = Bounds(topLeft.X, topLeft.Y + Height(), w, h);
    const TRect work = Screen::MonitorFromPoint(topLeft).WorkareaRect;
    if (r.Bottom > work.Bottom && topLeft.Y - h >= work.Top) r = Bounds(topLeft.X, topLeft.Y - h, w, h);
    if (r.Right > work.Right) r = r.Offset(std::max(work.Left - r.Left, work.Right - r.Right), 0);
    FPopup->SetPopupParent(GetParentForm(this));
    FPopup->SetBounds(r.Left, r.Top, r.Width(), r.Height());
    FPopup->Show();
    Invalidate();
}

void TDateTimePicker::CloseUp(bool accept) {
    if (!FDropped) return;
    FDropped = false;
    FPopup->Hide();
    if (accept) {
        const rtl::TDateTime picked = FCalendar->Date();
        if (Selectable(picked)) {
            // A picked day replaces what was typed as a whole value.
            FTypedDay = 0;
            FTypedCount = 0;
            const rtl::DateParts p = rtl::DecodeDate(picked);
            if (!FChecked) {
                FChecked = true;
                FYear = p.year, FMonth = p.month, FDay = p.day;
                NotifyChange();
            } else {
                UserSet(p.year, p.month, p.day, FHour, FMinute, FSecond);
            }
        }
    }
    Invalidate();
    Notify(DTN_CLOSEUP);
}

void TDateTimePicker::CalendarSelected() {
    CloseUp(true);
}

bool TDateTimePicker::Selectable(rtl::TDateTime day) const {
    return (FMinDate == 0 || day >= std::trunc(FMinDate)) && (FMaxDate == 0 || day <= std::trunc(FMaxDate));
}

void TDateTimePicker::EndUserString(bool accept) {
    if (!FTypingString) return;
    FTypingString = false;
    Invalidate();
    if (!accept) return;
    NMDATETIMESTRING n;
    n.hdr = {HandleOf(this), static_cast<std::uintptr_t>(ControlId()), DTN_USERSTRING};
    n.UserString = FUserString;
    n.st = DateTime();
    if (Parent())
        Parent()->Perform(WM_NOTIFY, static_cast<WPARAM>(ControlId()), reinterpret_cast<LPARAM>(&n));
    else
        Perform(CN_NOTIFY, static_cast<WPARAM>(ControlId()), reinterpret_cast<LPARAM>(&n));
    if (n.dwFlags != GDT_VALID) return;
    const rtl::TDateTime v = ClampDate(n.st);
    const rtl::DateParts d = rtl::DecodeDate(v);
    const rtl::TimeParts t = rtl::DecodeTime(v);
    if (d.year < 1 || d.year > 9999) return;
    FTypedDay = 0;
    UserSet(d.year, d.month, d.day, t.hour % 24, t.minute, t.second);
}

void TDateTimePicker::Change() {
    if (OnChange) OnChange(this);
}

void TDateTimePicker::CNNotify(TMessage& m) {
    const NMHDR* hdr = reinterpret_cast<const NMHDR*>(m.LParam);
    switch (hdr->code) {
        case DTN_DATETIMECHANGE: Change(); break;
        case DTN_DROPDOWN:
            if (OnDropDown) OnDropDown(this);
            break;
        case DTN_CLOSEUP:
            if (OnCloseUp) OnCloseUp(this);
            break;
        case DTN_USERSTRING: {
            // The text converts as a date, a time or a date with a time after a blank. A
            // handler decides; without one only a text that converts is taken (a failed
            // conversion keeps the picker's value).
            auto* n = reinterpret_cast<NMDATETIMESTRING*>(m.LParam);
            const rtl::FormatSettings& fs = AppFormatSettings();
            const std::string text = n->UserString.trimmed().toStdString();
            rtl::TDateTime v = 0, date = 0, time = 0;
            bool ok = false;
            const auto blank = text.find(' ');
            if (blank == std::string::npos) {
                ok = rtl::TryStrToDate(text, v, fs) || rtl::TryStrToTime(text, v, fs);
            } else if (rtl::TryStrToDate(text.substr(0, blank), date, fs) &&
                       rtl::TryStrToTime(text.substr(blank + 1), time, fs)) {
                v = date + time;
                ok = true;
            }
            if (OnUserInput) OnUserInput(this, n->UserString, v, ok);
            n->dwFlags = ok ? GDT_VALID : GDT_ERROR;
            n->st = v;
            break;
        }
        default: break;
    }
}

void TDateTimePicker::WndProc(TMessage& m) {
    if (m.Msg == CN_NOTIFY && m.LParam) {
        CNNotify(m);
        return;
    }
    TCustomControl::WndProc(m);
}

// Alt+Down and Alt+Up arrive with the Alt key held (not as plain arrows): they open or close
// the calendar.
void TDateTimePicker::KeyDown(std::uint16_t& key, TShiftState shift) {
    TCustomControl::KeyDown(key, shift);
    if (!(shift & ssAlt) || (key != VK_DOWN && key != VK_UP)) return;
    if (FDropped) {
        CloseUp(false);
        key = 0;
    } else if (FKind == dtkDate && FDateMode == dmComboBox && !FTypingString) {
        DropDown();
        key = 0;
    }
}

void TDateTimePicker::WMLButtonDown(TMessage& m) {
    DefaultHandler(m);
    TCustomControl::WMLButtonDown(m);
}

void TDateTimePicker::WMLButtonDblClk(TMessage& m) {
    DefaultHandler(m);
    TCustomControl::WMLButtonDblClk(m);
}

void TDateTimePicker::DefaultHandler(TMessage& m) {
    switch (m.Msg) {
        case WM_GETDLGCODE: m.Result = DLGC_WANTARROWS | DLGC_WANTCHARS; return;
        case CM_WANTSPECIALKEY:
            if ((FDropped || FTypingString) && (m.WParam == VK_RETURN || m.WParam == VK_ESCAPE)) {
                m.Result = 1;
                return;
            }
            break;
        case DTM_GETSYSTEMTIME:
            if (m.LParam) *reinterpret_cast<rtl::TDateTime*>(m.LParam) = DateTime();
            m.Result = FChecked ? GDT_VALID : GDT_NONE;
            return;
        case DTM_SETSYSTEMTIME:
            if (static_cast<int>(m.WParam) == GDT_NONE) {
                if (!FShowCheckbox) {
                    m.Result = 0;
                    return;
                }
                FChecked = false;
            } else {
                if (!m.LParam) {
                    m.Result = 0;
                    return;
                }
                FChecked = true;
                SetDateTime(ClampDate(*reinterpret_cast<const rtl::TDateTime*>(m.LParam)));
            }
            Invalidate();
            m.Result = 1;
            return;
        case DTM_GETMONTHCAL: m.Result = FDropped ? static_cast<LRESULT>(HandleOf(FCalendar)) : 0; return;
        case WM_KEYDOWN: {
            const auto key = static_cast<std::uint16_t>(m.WParam);
            const bool alt = GetKeyState(VK_MENU) < 0;
            if (FTypingString) {
                if (key == VK_RETURN || key == VK_ESCAPE) EndUserString(key == VK_RETURN);
                return;
            }
            if (FDropped) {
                if (key == VK_ESCAPE || key == VK_F4 || (alt && (key == VK_UP || key == VK_DOWN)))
                    CloseUp(false);
                else if (key == VK_RETURN)
                    CloseUp(true);
                else
                    FCalendar->CalendarKey(key);
                return;
            }
            if (FKind == dtkDate && FDateMode == dmComboBox &&
                ((key == VK_F4 && !alt) || (alt && key == VK_DOWN))) {
                DropDown();
                return;
            }
            if (key == VK_SPACE && FShowCheckbox) {
                ToggleCheck();
                return;
            }
            if (key == VK_F2 && ParseInput && FChecked) {
                FTypingString = true;
                FUserString = DisplayText();
                Invalidate();
                return;
            }
            switch (key) {
                case VK_LEFT: MoveToField(FSelected - 1); return;
                case VK_RIGHT: MoveToField(FSelected + 1); return;
                case VK_HOME: MoveToField(0); return;
                case VK_END: MoveToField(FieldCount() - 1); return;
                case VK_UP: Step(1); return;
                case VK_DOWN: Step(-1); return;
                default: return;
            }
        }
        case WM_CHAR:
            if (FTypingString) {
                if (m.WParam == VK_BACK)
                    FUserString.chop(1);
                else if (m.WParam >= 32)
                    FUserString += QChar(static_cast<char16_t>(m.WParam));
                Invalidate();
                return;
            }
            if (FDropped) {
                // The open calendar's keys are arrows, pages and Enter: a typed key means nothing
                // to it, and the fields behind it do not take it either.
                if (m.WParam >= 32 || m.WParam == VK_BACK) MessageBeep();
                return;
            }
            if (m.WParam >= '0' && m.WParam <= '9')
                TypeDigit(static_cast<int>(m.WParam - '0'));
            else if (m.WParam == VK_BACK)
                EraseDigit();
            else if (m.WParam > 32 && SelectedKind() == u't')
                TypeDesignator(static_cast<char16_t>(m.WParam));
            return;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: {
            if (!Focused() && CanFocus()) ui::SetFocus(this);
            const TPoint p{XFromLParam(m.LParam), YFromLParam(m.LParam)};
            if (FShowCheckbox && p.X < TextLeft()) {
                ToggleCheck();
                return;
            }
            const TRect spin = SpinRect();
            if (spin.Contains(p)) {
                if (FKind == dtkDate && FDateMode == dmComboBox) {
                    if (FDropped)
                        CloseUp(false);
                    else
                        DropDown();
                } else {
                    Step(p.Y < spin.Top + spin.Height() / 2 ? 1 : -1);
                }
                return;
            }
            // The field under the point, or the nearest one to its left.
            int chosen = 0;
            for (int i = 0; i < FieldCount(); ++i)
                if (p.X >= FieldRect(i).Left) chosen = i;
            MoveToField(chosen);
            return;
        }
        case WM_KILLFOCUS:
            if (!OwnsWindow(static_cast<std::uintptr_t>(m.WParam))) {
                CloseUp(false);
                EndUserString(false);
            }
            // The focus leaving ends the field's typing: a year typed half is read as a separator
            // reads it. Digits that make no value yet stay as typed, neither dropped nor taken for
            // the value before them, so the picker's owner sees the typing is not complete and
            // the user, back, goes on with the digits shown. The count of digits typed stays too:
            // the owner, with the focus back, still sees a field complete (a year read from two
            // digits counts all four) or one a further digit joins.
            CommitTyped();
            Invalidate();
            break;
        case WM_SETFOCUS: Invalidate(); break;
        case WM_CANCELMODE:
        case CM_CANCELMODE: CloseUp(false); break;
        default: break;
    }
    TCustomControl::DefaultHandler(m);
}

void TDateTimePicker::Paint() {
    TCanvas& c = Canvas();
    c.Brush.SetStyle(bsSolid);
    c.Brush.SetColor(Color());
    c.FillRect(ClientRect());
    c.Font.Assign(Font());
    const bool enabled = IsEnabledChain();
    if (!enabled || !FChecked) c.Font.SetColor(clGrayText);
    if (FShowCheckbox)
        DrawCheckBox(this, c, CheckboxRect(), FChecked ? cbChecked : cbUnchecked, enabled, false);
    int x = TextLeft();
    const int top = FieldRect(0).Top;
    if (FTypingString) {
        c.Brush.SetStyle(bsClear);
        c.TextOut(x, top, FUserString);
    } else {
        const int selectedToken = TokenOfField(FSelected);
        for (int i = 0; i < static_cast<int>(FTokens.size()); ++i) {
            const QString s = TokenText(FTokens[static_cast<std::size_t>(i)]);
            if (i == selectedToken && Focused() && FChecked && !FDropped) {
                c.Brush.SetStyle(bsSolid);
                c.Brush.SetColor(clHighlight);
                const TColor saved = c.Font.Color();
                c.Font.SetColor(clHighlightText);
                c.TextOut(x, top, s);
                c.Font.SetColor(saved);
            } else {
                c.Brush.SetStyle(bsClear);
                c.TextOut(x, top, s);
            }
            x += c.TextWidth(s);
        }
    }
    const TRect spin = SpinRect();
    if (FKind == dtkDate && FDateMode == dmComboBox) {
        c.DrawFrameControl(
            spin, DFC_SCROLL,
            DFCS_SCROLLCOMBOBOX | (enabled ? 0u : DFCS_INACTIVE) | (FDropped ? DFCS_PUSHED : 0u));
        return;
    }
    const int half = spin.Top + spin.Height() / 2;
    c.DrawFrameControl({spin.Left, spin.Top, spin.Right, half}, DFC_SCROLL, DFCS_SCROLLUP);
    c.DrawFrameControl({spin.Left, half, spin.Right, spin.Bottom}, DFC_SCROLL, DFCS_SCROLLDOWN);
}

// ---- the month calendar -------------------------------------------------------------------------------

TMonthCalendar::TMonthCalendar(TComponent* owner) : TCustomControl(owner) {
    SetTabStop(true);
    SetControlStyle(ControlStyle() | csOpaque);
    SetColor(clWindow);
    SetDate(Today());
    const TRect r = MinReqRect();
    SetBounds(0, 0, r.Width(), r.Height());
}

rtl::TDateTime TMonthCalendar::Today() {
    return std::floor(Now());
}

void TMonthCalendar::SetDate(rtl::TDateTime v) {
    FDate = std::trunc(v);
    const rtl::DateParts p = rtl::DecodeDate(FDate);
    FShownYear = p.year;
    FShownMonth = p.month;
    Invalidate();
}

void TMonthCalendar::SetStyle(std::uint32_t v) {
    if (v == FStyle) return;
    FStyle = v;
    Invalidate();
}

TMonthCalendar::TMetrics TMonthCalendar::Metrics() const {
    FMeasure.Font.Assign(Font());
    TMetrics m;
    const int text = FMeasure.TextMetrics().Height;
    int widest = FMeasure.TextWidth(QStringLiteral("00"));
    for (const std::string& n : AppFormatSettings().ShortDayNames)
        widest = std::max(widest, FMeasure.TextWidth(Q(n).left(2)));
    m.Cell = widest + 8;
    m.Row = text + 4;
    m.Week = WeekNumbers() ? m.Cell : 0;
    m.Title = text + 8;
    return m;
}

int TMonthCalendar::GridLeft() const {
    const TMetrics m = Metrics();
    return m.Margin + m.Week;
}

int TMonthCalendar::GridTop() const {
    const TMetrics m = Metrics();
    return m.Margin + m.Title + m.Row + 1;
}

TRect TMonthCalendar::MinReqRect() const {
    const TMetrics m = Metrics();
    const int w = 2 * m.Margin + m.Week + 7 * m.Cell;
    const int h = 2 * m.Margin + m.Title + m.Row + 1 + 6 * m.Row + (ShowToday() ? m.Row + 2 : 0);
    return {0, 0, w, h};
}

rtl::TDateTime TMonthCalendar::FirstShownDay() const {
    const rtl::TDateTime first = rtl::EncodeDate(FShownYear, FShownMonth, 1);
    int back = DayOfWeekMonday0(first);
    if (back == 0) back = 7;  // a week of the month before always shows
    return first - back;
}

TRect TMonthCalendar::DayRect(rtl::TDateTime day) const {
    const int i = static_cast<int>(std::floor(day) - FirstShownDay());
    if (i < 0 || i >= 42) return {};
    const TMetrics m = Metrics();
    const int x = GridLeft() + (i % 7) * m.Cell, y = GridTop() + (i / 7) * m.Row;
    return {x, y, x + m.Cell, y + m.Row};
}

TRect TMonthCalendar::PrevRect() const {
    const TMetrics m = Metrics();
    return {m.Margin, m.Margin, m.Margin + m.Title, m.Margin + m.Title};
}

TRect TMonthCalendar::NextRect() const {
    const TMetrics m = Metrics();
    const int r = ClientWidth() - m.Margin;
    return {r - m.Title, m.Margin, r, m.Margin + m.Title};
}

TRect TMonthCalendar::TodayRect() const {
    if (!ShowToday()) return {};
    const TMetrics m = Metrics();
    const int top = GridTop() + 6 * m.Row + 2;
    return {m.Margin, top, ClientWidth() - m.Margin, top + m.Row};
}

bool TMonthCalendar::Selectable(rtl::TDateTime day) const {
    day = std::floor(day);
    return (MinDate == 0 || day >= std::trunc(MinDate)) && (MaxDate == 0 || day <= std::trunc(MaxDate));
}

void TMonthCalendar::MoveTo(rtl::TDateTime d, bool user) {
    d = std::floor(d);
    if (!Selectable(d)) return;
    const rtl::DateParts p = rtl::DecodeDate(d);
    if (p.year < 1 || p.year > 9999) return;
    const bool changed = d != FDate;
    SetDate(d);
    if (changed && user && OnChange) OnChange(this);
}

void TMonthCalendar::TurnMonth(int delta) {
    int y = FShownYear, mo = FShownMonth + delta;
    while (mo < 1) mo += 12, --y;
    while (mo > 12) mo -= 12, ++y;
    if (y < 1 || y > 9999) return;
    const rtl::DateParts cur = rtl::DecodeDate(FDate);
    const rtl::TDateTime d = rtl::EncodeDate(y, mo, std::min(cur.day, rtl::MonthDays(y, mo)));
    if (Selectable(d)) {
        MoveTo(d, true);
        return;
    }
    // Only the view turns when the same day there is out of range.
    FShownYear = y;
    FShownMonth = mo;
    Invalidate();
}

bool TMonthCalendar::CalendarKey(std::uint16_t key) {
    const rtl::DateParts p = rtl::DecodeDate(FDate);
    switch (key) {
        case VK_LEFT: MoveTo(FDate - 1, true); return true;
        case VK_RIGHT: MoveTo(FDate + 1, true); return true;
        case VK_UP: MoveTo(FDate - 7, true); return true;
        case VK_DOWN: MoveTo(FDate + 7, true); return true;
        case VK_PRIOR: TurnMonth(-1); return true;
        case VK_NEXT: TurnMonth(1); return true;
        case VK_HOME: MoveTo(rtl::EncodeDate(p.year, p.month, 1), true); return true;
        case VK_END:
            MoveTo(rtl::EncodeDate(p.year, p.month, rtl::MonthDays(p.year, p.month)), true);
            return true;
        case VK_RETURN:
            if (OnSelect) OnSelect(this);
            return true;
        default: return false;
    }
}

void TMonthCalendar::KeyDown(std::uint16_t& key, TShiftState shift) {
    TCustomControl::KeyDown(key, shift);
    if (key && CalendarKey(key)) key = 0;
}

void TMonthCalendar::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TCustomControl::MouseDown(button, shift, x, y);
    if (button != mbLeft) return;
    if (TakesFocusOnClick && CanFocus() && !Focused()) SetFocus();
    const TPoint p{x, y};
    if (PrevRect().Contains(p)) {
        TurnMonth(-1);
        return;
    }
    if (NextRect().Contains(p)) {
        TurnMonth(1);
        return;
    }
    if (ShowToday() && TodayRect().Contains(p)) {
        if (!Selectable(Today())) return;
        MoveTo(Today(), true);
        if (OnSelect) OnSelect(this);
        return;
    }
    const rtl::TDateTime first = FirstShownDay();
    for (int i = 0; i < 42; ++i) {
        if (!DayRect(first + i).Contains(p)) continue;
        if (!Selectable(first + i)) return;
        MoveTo(first + i, true);
        if (OnSelect) OnSelect(this);
        return;
    }
}

void TMonthCalendar::WndProc(TMessage& m) {
    switch (m.Msg) {
        case MCM_GETMINREQRECT:
            if (m.LParam) *reinterpret_cast<TRect*>(m.LParam) = MinReqRect();
            m.Result = 1;
            return;
        case WM_GETDLGCODE: m.Result = DLGC_WANTARROWS; return;
        default: break;
    }
    TCustomControl::WndProc(m);
}

void TMonthCalendar::Paint() {
    TCanvas& c = Canvas();
    const TMetrics m = Metrics();
    const rtl::FormatSettings& fs = AppFormatSettings();
    c.Brush.SetStyle(bsSolid);
    c.Brush.SetColor(Color());
    c.FillRect(ClientRect());
    c.Font.Assign(Font());
    const int textH = c.TextMetrics().Height;
    auto centred = [&](const TRect& r, const QString& s) {
        c.TextOut(r.Left + (r.Width() - c.TextWidth(s)) / 2, r.Top + (r.Height() - textH) / 2, s);
    };
    c.Brush.SetStyle(bsClear);
    // The title with its arrows.
    const QString title = Q(fs.LongMonthNames[static_cast<std::size_t>(FShownMonth - 1)]) + QLatin1Char(' ') +
                          QString::number(FShownYear);
    centred({m.Margin, m.Margin, ClientWidth() - m.Margin, m.Margin + m.Title}, title);
    c.Brush.SetStyle(bsSolid);
    c.Brush.SetColor(clWindowText);
    c.Pen.SetColor(clWindowText);
    const TRect pr = PrevRect(), nr = NextRect();
    const int cy = pr.Top + pr.Height() / 2;
    c.Polygon({{pr.Left + pr.Width() / 2 + 2, cy - 4},
               {pr.Left + pr.Width() / 2 + 2, cy + 4},
               {pr.Left + pr.Width() / 2 - 2, cy}});
    c.Polygon({{nr.Left + nr.Width() / 2 - 2, cy - 4},
               {nr.Left + nr.Width() / 2 - 2, cy + 4},
               {nr.Left + nr.Width() / 2 + 2, cy}});
    c.Brush.SetStyle(bsClear);
    // The day names, Monday first, and the line under them.
    const int namesTop = m.Margin + m.Title;
    for (int i = 0; i < 7; ++i) {
        const QString n = Q(fs.ShortDayNames[static_cast<std::size_t>((i + 1) % 7)]).left(2);
        centred({GridLeft() + i * m.Cell, namesTop, GridLeft() + (i + 1) * m.Cell, namesTop + m.Row}, n);
    }
    c.Pen.SetColor(clGrayText);
    c.MoveTo(GridLeft(), namesTop + m.Row);
    c.LineTo(GridLeft() + 7 * m.Cell, namesTop + m.Row);
    // The week numbers.
    const rtl::TDateTime first = FirstShownDay();
    if (WeekNumbers()) {
        c.Font.SetColor(clGrayText);
        for (int w = 0; w < 6; ++w)
            centred({m.Margin, GridTop() + w * m.Row, m.Margin + m.Week, GridTop() + (w + 1) * m.Row},
                    QString::number(IsoWeekNumber(first + 7 * w)));
        c.MoveTo(GridLeft() - 1, GridTop());
        c.LineTo(GridLeft() - 1, GridTop() + 6 * m.Row);
    }
    // The days.
    const rtl::TDateTime today = Today();
    for (int i = 0; i < 42; ++i) {
        const rtl::TDateTime d = first + i;
        const TRect r = DayRect(d);
        const rtl::DateParts p = rtl::DecodeDate(d);
        const bool selected = d == FDate;
        if (selected) {
            c.Brush.SetStyle(bsSolid);
            c.Brush.SetColor(clHighlight);
            c.FillRect(r);
            c.Brush.SetStyle(bsClear);
        }
        c.Font.SetColor(selected ? clHighlightText
                                 : (p.month != FShownMonth || !Selectable(d) ? clGrayText : clWindowText));
        centred(r, QString::number(p.day));
        if (d == today && ShowTodayCircle()) {
            c.Pen.SetColor(clRed);
            c.Brush.SetStyle(bsClear);
            c.Rectangle(r);
        }
    }
    // The today line.
    if (ShowToday()) {
        const TRect r = TodayRect();
        c.Font.SetColor(clWindowText);
        c.Brush.SetStyle(bsClear);
        int x = r.Left + 2;
        if (ShowTodayCircle()) {
            c.Pen.SetColor(clRed);
            c.Rectangle(x, r.Top + 2, x + m.Cell - 4, r.Bottom - 2);
            x += m.Cell;
        }
        c.TextOut(x, r.Top + (r.Height() - textH) / 2,
                  QStringLiteral("Today: ") + Q(rtl::DateToStr(today, fs)));
    }
}

}  // namespace ui
