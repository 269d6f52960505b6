#include "grid/editing/date_time_editor.h"

#include "grid/dropdowns/drop_down.h"
#include "grid/editing/flat_date_picker.h"
#include "grid/support/office_style.h"
#include "grid/support/theme_binding.h"
#include "platform/ui/application.h"
#include "platform/ui/forms.h"
#include "platform/ui/label.h"
#include "platform/ui/messages.h"
#include "platform/ui/timers.h"

#include <cmath>

namespace grid::VazOdidEderArirod {

using namespace ui;

// The picker's own message: the press into the first field after a focus gain.
static std::uint32_t FirstFieldMessage() {
    static const std::uint32_t id = RegisterWindowMessage(QStringLiteral("ZeltoDTPFirstField"));
    return id;
}

std::uint32_t DTPShiftFocusMessage() {
    static const std::uint32_t id = RegisterWindowMessage(QStringLiteral("DTPShiftFocus"));
    return id;
}

bool TypedFieldComplete(const ui::TDateTimePicker& picker) {
    const int field = picker.SelectedField();
    const int digits = picker.FieldDigits(field);
    const int typed = picker.TypedDigits();
    if (digits == 0 || typed == 0) return false;
    int max = 0;
    switch (picker.FieldKind(field)) {
        case u'd': max = 31; break;
        case u'M': max = 12; break;
        case u'H': max = 23; break;
        case u'h': max = 12; break;
        case u'm':
        case u's': max = 59; break;
        default: break;  // a year takes all its digits
    }
    return typed >= digits || (max > 0 && picker.TypedNumber() * 10 > max);
}

bool IsFieldSeparator(const ui::TDateTimePicker& picker, char16_t key) {
    if (key == u' ' && picker.ShowCheckbox()) return false;
    // A comma too, as a date and its time are often written ("3/9/2011, 16:45"): taken as nothing,
    // it let the digits run on into the next field.
    if (key == u'/' || key == u'.' || key == u'-' || key == u':' || key == u',' || key == u' ') return true;
    const rtl::FormatSettings& fs = ui::AppFormatSettings();
    if (key == fs.DateSeparator || key == fs.TimeSeparator) return true;
    // Not a letter: those are names and designators.
    const QChar c(key);
    return !c.isLetterOrNumber() && !c.isSpace() && c != u'\'' && key >= 32 && picker.Format().contains(c);
}

bool RefusedPastLastField(const ui::TDateTimePicker& picker, char16_t key) {
    if (key < u'0' || key > u'9' || picker.DroppedDown() ||
        picker.SelectedField() < picker.FieldCount() - 1 || !TypedFieldComplete(picker))
        return false;
    MessageBeep();
    return true;
}

bool EndFieldBySeparator(ui::TDateTimePicker& picker, char16_t key, const std::function<void()>& moveOn) {
    if (picker.DroppedDown() || !picker.Checked() || !IsFieldSeparator(picker, key)) return false;
    if (picker.TypedDigits() > 0) {
        if (picker.CommitTyped()) {
            // Ended as a complete field is: in the last field, which moving on leaves selected, the
            // next digit joined the one typed ("16:45:3:12" stored 16:45:31) instead of being
            // refused.
            picker.EndFieldTyped();
            moveOn();
        } else
            MessageBeep();
    }
    return true;
}

// ---- TCustomDateTimePicker ----------------------------------------------------------------------

TCustomDateTimePicker::TCustomDateTimePicker(TComponent* owner) : TFlatDatePicker(owner) {
    FCtl3D = false;
    FBorderColor = clBlack;
    DTPShiftFocusMessage();
}

void TCustomDateTimePicker::SetAutoTab(bool v) {
    FAutoTab = v;
}

void TCustomDateTimePicker::SetAutoTabToNext(bool v) {
    FAutoTabToNext = v;
}

void TCustomDateTimePicker::SelectNextControl() {
    if (!Visible() || !HandleAllocated()) return;
    if (TForm* form = GetParentForm(this)) form->Perform(WM_NEXTDLGCTL, 0, 0);
}

void TCustomDateTimePicker::RecordBeforeDigit() {
    const rtl::TimeParts t = rtl::DecodeTime(ui::TDateTimePicker::Time());
    Fh = static_cast<std::uint16_t>(t.hour);
    Fm = static_cast<std::uint16_t>(t.minute);
    Fs = static_cast<std::uint16_t>(t.second);
    Fms = static_cast<std::uint16_t>(t.millisecond);
}

void TCustomDateTimePicker::KeyPress(char16_t& key) {
    const bool digit = FAutoTab && key >= u'0' && key <= u'9';
    // A last field that could not be left keeps what was typed there once it is complete (a year
    // read from two digits as the focus left, too), and a separator moves on as a completed field
    // does, as in the date editor.
    if (FAutoTab &&
        (RefusedPastLastField(*this, key) || EndFieldBySeparator(*this, key, [this] { MoveOn(); }))) {
        key = 0;
        return;
    }
    if (digit) RecordBeforeDigit();
    TFlatDatePicker::KeyPress(key);
    // Posted, so it runs after the picker has taken the digit.
    if (digit && key) PostMessage(this, DTPShiftFocusMessage());
}

// The fields move on by the digits typed, as the grid's date editor does, not by a change of value:
// a field typed as the value it holds (00 seconds over 00) moves on too, and one whose first digit
// changed it (the 1 of a 15th) waits for its next digit there.
void TCustomDateTimePicker::DoAutoTab() {
    if (TypedFieldComplete(*this)) MoveOn();
}

void TCustomDateTimePicker::MoveOn() {
    if (SelectedField() < FieldCount() - 1)
        PostMessage(this, WM_KEYDOWN, VK_RIGHT);
    else if (FAutoTabToNext)
        SelectNextControl();
}

void TCustomDateTimePicker::WndProc(TMessage& m) {
    if (m.Msg == DTPShiftFocusMessage()) {
        DoAutoTab();
        return;
    }
    if (m.Msg == FirstFieldMessage()) {
        // Only while the picker still has the focus: a press that came after the focus moved on
        // would take it back, and two such presses, one for each part of a date-and-time picker,
        // took it back and forth for ever.
        if (Focused()) Perform(WM_LBUTTONDOWN, 0, ShowCheckbox() ? MakeLParam(24, 2) : MakeLParam(2, 2));
        return;
    }
    switch (m.Msg) {
        case WM_GETDLGCODE:
            TFlatDatePicker::WndProc(m);
            if (FGridTabhandling) {
                const bool shift = GetKeyState(VK_SHIFT) < 0;
                if (FIsTimePicker != shift) m.Result |= DLGC_WANTTAB;
            }
            return;
        case WM_LBUTTONDOWN:
            TFlatDatePicker::WndProc(m);
            // The press posted on focus holds no button: it must not keep the mouse captured,
            // or the user's next click elsewhere would come here.
            if (GetKeyState(VK_LBUTTON) >= 0 && MouseCapture()) SetMouseCapture(false);
            return;
        case WM_SETFOCUS: {
            // The window losing the focus: one of another form's means the user is back from
            // another window, and goes on in the field (and with the digits) left.
            TWinControl* from = FindControl(static_cast<std::uintptr_t>(m.WParam));
            const bool back = from && GetParentForm(from) != GetParentForm(this);
            TFlatDatePicker::WndProc(m);
            // Typing starts in the first field: a press there once the focus has settled.
            if (FAutoTab && !back) PostMessage(this, FirstFieldMessage());
            return;
        }
        default: break;
    }
    TFlatDatePicker::WndProc(m);
}

// ---- TVazOdidEderArirod -------------------------------------------------------------------------

TVazOdidEderArirod::TVazOdidEderArirod(TComponent* owner) : TCustomDateTimePicker(owner) {
    FCtl3D = true;
    FBorderStyle = bsSingle;
    FLabelFont.Assign(Font());
    FFocusTimer = new TTimer(this);
    FFocusTimer->SetEnabled(false);
    FFocusTimer->SetInterval(20);
    FFocusTimer->SetOnTimer([](TTimer* t) { t->SetEnabled(false); });
    TDateTimePicker::SetKind(dtkDate);
    CreateTimePicker();
    UpdateTimePicker();
}

TVazOdidEderArirod::~TVazOdidEderArirod() {
    if (FLabel) {
        TLabel* label = FLabel;
        FLabel = nullptr;
        label->RemoveFreeNotification(this);
        label->SetParent(nullptr);
        delete label;
    }
    delete FFocusTimer;
    FFocusTimer = nullptr;
    if (FTimePicker) {
        TCustomDateTimePicker* t = FTimePicker;
        FTimePicker = nullptr;
        t->RemoveFreeNotification(this);
        delete t;
    }
}

void TVazOdidEderArirod::Notification(TComponent* component, TOperation operation) {
    TCustomDateTimePicker::Notification(component, operation);
    if (operation != opRemove) return;
    if (component == FLabel) FLabel = nullptr;
    if (component == FTimePicker) FTimePicker = nullptr;
}

QString TVazOdidEderArirod::Version() const {
    return RidIvevUrerAridud::VersionText(GetVersionNr());
}

void TVazOdidEderArirod::SetKind(TZvDateTimeKind v) {
    if (v == FKind) return;
    FKind = v;
    TDateTimePicker::SetKind(v == dkTime ? dtkTime : dtkDate);
    if (v == dkDateTime) {
        const rtl::TDateTime kept = ui::TDateTimePicker::DateTime();
        CreateTimePicker();
        SetDateTime(kept);
    }
    UpdateTimePicker();
}

void TVazOdidEderArirod::CreateTimePicker() {
    if (FKind != dkDateTime || FTimePicker) return;
    auto* t = new TCustomDateTimePicker(this);
    t->FreeNotification(this);
    if (!(ComponentState() & csDesigning) || !IsLoading()) t->SetParent(this);
    t->SetBounds(0, 0, 90, 17);
    t->FIsTimePicker = true;
    t->SetVisible(false);
    t->SetEnabled(Enabled());
    t->SetKind(dtkTime);
    t->OnChange = [this, t](TControl*) {
        // The picker's own time follows the time part, so every later update hands it back.
        ui::TDateTimePicker::SetTime(t->ui::TDateTimePicker::Time());
        DoChange();
        if (OnTimeChange) OnTimeChange(this);
    };
    t->OnClick = [this](TControl*) { DoClick(); };
    t->OnKeyPress = [this](TControl*, char16_t& key) { TimePickerKeyPress(key); };
    // A descendant sees the time part's keys as its own.
    t->OnKeyDown = [this](TControl*, std::uint16_t& key, TShiftState shift) { KeyDown(key, shift); };
    t->SetAutoTabToNext(FAutoTabToNext);
    t->SetAutoTab(FAutoTab);
    t->FGridTabhandling = FGridTabhandling;
    t->SetTabStop(TabStop());
    FTimePicker = t;
}

void TVazOdidEderArirod::UpdateTimePicker() {
    if (!FTimePicker) return;
    TCustomDateTimePicker* t = FTimePicker;
    t->SetParent(this);
    t->SetColor(Color());
    t->SetEnabled(Enabled() && (Checked() || !ShowCheckbox()));
    t->SetVisible(FKind == dkDateTime);
    t->SetTime(ui::TDateTimePicker::Time());
    t->ui::TDateTimePicker::SetDateTime(ui::TDateTimePicker::DateTime());
    t->SetFormat(FTimeFormat);
    t->Font().Assign(Font());
    if (t->Visible() || (IsLoading() && !(ComponentState() & csDesigning))) {
        TMeasuringCanvas mc;
        mc.Font.Assign(Font());
        const int w = mc.TextWidth(t->DisplayText().left(255)) + 31;
        const int b = 0;  // the kernel's controls have no bevels
        const int W = Width(), H = Height();
        const bool vista = HasLocaleInfoEx(), cc6 = IsComCtl32Version6();
        const TThemeLibrary& lib = ThemeLibrary();
        const bool themed = cc6 && lib.Bound && lib.IsThemeActive && lib.IsThemeActive();
        TRect r;
        if (vista && cc6 && themed)
            r = Bounds(W - w - b - (IsMetro() ? 21 : 34), 1, w, H - b - 2);
        else if (vista && cc6)
            r = Bounds(W - w - b - 21, 2, w, H - b - 4);
        else if (vista)
            r = Bounds(W - w - b - 23, -2, w, H - b);
        else
            r = Bounds(W - w - 21, -2, w, H);
        t->SetBounds(r.Left, r.Top, r.Width(), r.Height());
    }
    if (!t->Visible()) {
        FTimePicker = nullptr;
        t->RemoveFreeNotification(this);
        delete t;
    }
}

rtl::TDateTime TVazOdidEderArirod::DateTime() {
    if (FTimePicker) ui::TDateTimePicker::SetTime(FTimePicker->ui::TDateTimePicker::Time());
    return ui::TDateTimePicker::DateTime();
}

namespace {
// A day with a time of day: before 30 December 1899 the day number is negative and its time counts
// away from zero (a plain sum would be a time the day before, and another hour).
rtl::TDateTime AtTime(rtl::TDateTime day, rtl::TDateTime time) {
    return day >= 0 ? day + time : day - time;
}
}  // namespace

void TVazOdidEderArirod::SetDateTime(rtl::TDateTime x) {
    const rtl::TimeParts p = rtl::DecodeTime(x);
    const rtl::TDateTime hms = rtl::EncodeTime(p.hour % 24, p.minute, p.second, 0);
    const rtl::TDateTime datePart = std::trunc(x);
    if (datePart != 0 || !NullDateIsToday)
        ui::TDateTimePicker::SetDateTime(AtTime(datePart, hms));
    else
        ui::TDateTimePicker::SetDateTime(std::floor(Now()) + hms);
    CreateTimePicker();
    if (FTimePicker) FTimePicker->ui::TDateTimePicker::SetDateTime(AtTime(datePart, hms));
}

rtl::TDateTime TVazOdidEderArirod::Date() const {
    return ui::TDateTimePicker::Date();
}

void TVazOdidEderArirod::SetDate(rtl::TDateTime v) {
    const rtl::TimeParts p = rtl::DecodeTime(Time());
    SetDateTime(AtTime(std::trunc(v), rtl::EncodeTime(p.hour % 24, p.minute, p.second, 0)));
}

rtl::TDateTime TVazOdidEderArirod::Time() const {
    if (FKind == dkDateTime && FTimePicker) return FTimePicker->ui::TDateTimePicker::Time();
    return ui::TDateTimePicker::Time();
}

void TVazOdidEderArirod::SetTime(rtl::TDateTime v) {
    ui::TDateTimePicker::SetTime(v);
    UpdateTimePicker();
}

void TVazOdidEderArirod::SetTimeFormat(const QString& v) {
    if (FTimePicker) FTimePicker->SetFormat(v);
    if (FKind == dkTime) SetFormat(v);
    FTimeFormat = v;
    UpdateTimePicker();
}

void TVazOdidEderArirod::SetAutoTab(bool v) {
    TCustomDateTimePicker::SetAutoTab(v);
    if (FTimePicker) FTimePicker->SetAutoTab(v);
}

void TVazOdidEderArirod::SetAutoTabToNext(bool v) {
    TCustomDateTimePicker::SetAutoTabToNext(v);
    if (FTimePicker) FTimePicker->SetAutoTabToNext(v);
}

void TVazOdidEderArirod::SetBorderStyle(TBorderStyle v) {
    TCustomDateTimePicker::SetBorderStyle(v);
    UpdateTimePicker();
}

void TVazOdidEderArirod::SetTabStop(bool v) {
    TCustomDateTimePicker::SetTabStop(v);
    if (FTimePicker) FTimePicker->SetTabStop(v);
}

void TVazOdidEderArirod::SetGridTabHandling(bool v) {
    FGridTabhandling = v;
    if (FTimePicker) FTimePicker->FGridTabhandling = v;
}

void TVazOdidEderArirod::DoChange() {
    if (OnChange) OnChange(this);
}

void TVazOdidEderArirod::DoClick() {
    if (OnClick) OnClick(this);
}

void TVazOdidEderArirod::RecordBeforeDigit() {
    TCustomDateTimePicker::RecordBeforeDigit();
    const rtl::DateParts d = rtl::DecodeDate(ui::TDateTimePicker::Date());
    Fy = static_cast<std::uint16_t>(d.year);
    FmDate = static_cast<std::uint16_t>(d.month);
    Fd = static_cast<std::uint16_t>(d.day);
}

void TVazOdidEderArirod::MoveOn() {
    if (FKind == dkTime) {
        TCustomDateTimePicker::MoveOn();
        return;
    }
    if (SelectedField() < FieldCount() - 1) {
        PostMessage(this, WM_KEYDOWN, VK_RIGHT);
        return;
    }
    // The last date field typed: on to the time part, or, without a format of its own, a date
    // picker on to the next control.
    if (FKind == dkDateTime) {
        if (FTimePicker && FTimePicker->CanFocus()) FTimePicker->SetFocus();
    } else if (Format().isEmpty()) {
        SelectNextControl();
    }
}

void TVazOdidEderArirod::RefreshTimePartEnabled() {
    if (FTimePicker) FTimePicker->SetEnabled(Enabled() && Checked());
}

void TVazOdidEderArirod::CNNotify(TMessage& m) {
    if (!ShowCheckbox()) {
        TCustomDateTimePicker::CNNotify(m);
        return;
    }
    const auto* hdr = reinterpret_cast<const NMHDR*>(m.LParam);
    // DTN_USERSTRING, DTN_DROPDOWN and DTN_CLOSEUP: the framework's handling (its conversion
    // refuses a text that does not convert when no handler decides).
    TCustomDateTimePicker::CNNotify(m);
    if (hdr->code == DTN_DATETIMECHANGE) {
        if (FTimePicker && !FIgnoreTimePickerCheck) {
            RefreshTimePartEnabled();
            if (reinterpret_cast<const NMDATETIMECHANGE*>(hdr)->dwFlags == GDT_NONE)
                FTimePicker->SetEnabled(false);
        }
        FFocusTimer->SetEnabled(true);
    }
    FIgnoreTimePickerCheck = false;
}

void TVazOdidEderArirod::WndProc(TMessage& m) {
    switch (m.Msg) {
        case DTM_SETSYSTEMTIME:
            TCustomDateTimePicker::WndProc(m);
            // The platform picker sends no notification for a value set by the program, so
            // there is no notification for FIgnoreTimePickerCheck to skip: the refresh is here.
            if (ShowCheckbox() && !(ComponentState() & csDesigning)) RefreshTimePartEnabled();
            return;
        case WM_PAINT:
            if (FFirstRun) {
                FFirstRun = false;
                UpdateTimePicker();
            }
            break;
        case WM_SIZE:
            TCustomDateTimePicker::WndProc(m);
            UpdateTimePicker();
            return;
        case CM_COLORCHANGED:
        case CM_FONTCHANGED:
            TCustomDateTimePicker::WndProc(m);
            UpdateTimePicker();
            LabelChanged();
            return;
        case CM_ENABLEDCHANGED:
            TCustomDateTimePicker::WndProc(m);
            if (FTimePicker) FTimePicker->SetEnabled(Enabled() && (Checked() || !ShowCheckbox()));
            if (FLabel) FLabel->SetEnabled(FLabelAlwaysEnabled || Enabled());
            return;
        case CM_VISIBLECHANGED:
        case CM_SHOWINGCHANGED:
            TCustomDateTimePicker::WndProc(m);
            if (FLabel) FLabel->SetVisible(Visible());
            return;
        case CM_ENTER:
        case CM_EXIT:
            TCustomDateTimePicker::WndProc(m);
            if (FLabel && FocusLabel) {
                const bool bold = m.Msg == CM_ENTER;
                const auto style = FLabel->Font().Style();
                FLabel->Font().SetStyle(static_cast<TFontStyles>(bold ? style | fsBold : style & ~fsBold));
            }
            return;
        default: break;
    }
    TCustomDateTimePicker::WndProc(m);
}

void TVazOdidEderArirod::Loaded() {
    TCustomDateTimePicker::Loaded();
    if (FParentFnt != ParentFont()) FParentFnt = ParentFont();
    if (ComponentState() & csDesigning) return;
    CreateTimePicker();
    UpdateTimePicker();
    if (ShowCheckbox() && !Checked()) {
        SetChecked(false);
        if (FTimePicker) FTimePicker->SetEnabled(false);
    }
}

// ---- the caption label --------------------------------------------------------------------------

void TVazOdidEderArirod::CreateLabel() {
    FLabel = new TLabel(this);
    FLabel->FreeNotification(this);
    FLabel->SetParent(Parent());
    FLabel->SetFocusControl(this);
    FLabel->Font().Assign(FLabelFont);
    FLabel->SetParentFont(ParentFont());
    FLabel->OnClick = [this](TControl*) {
        if (OnLabelClick) OnLabelClick(this);
    };
    FLabel->OnDblClick = [this](TControl*) {
        if (OnLabelDblClick) OnLabelDblClick(this);
    };
}

QString TVazOdidEderArirod::LabelCaption() const {
    return FLabel ? FLabel->Caption() : QString();
}

void TVazOdidEderArirod::SetLabelCaption(const QString& v) {
    if (!FLabel) CreateLabel();
    FLabel->SetCaption(v);
    LabelChanged();
}

void TVazOdidEderArirod::SetLabelPosition(TLabelPosition v) {
    FLabelPosition = v;
    LabelChanged();
}

void TVazOdidEderArirod::SetLabelMargin(int v) {
    FLabelMargin = v;
    LabelChanged();
}

void TVazOdidEderArirod::SetLabelTransparent(bool v) {
    FLabelTransparent = v;
    LabelChanged();
}

void TVazOdidEderArirod::SetLabelAlwaysEnabled(bool v) {
    FLabelAlwaysEnabled = v;
    if (FLabel) FLabel->SetEnabled(v || Enabled());
}

void TVazOdidEderArirod::LabelChanged() {
    if (!FLabel || !FLabel->Parent()) return;
    FLabel->SetTransparent(FLabelTransparent);
    FLabel->Font().Assign(FParentFnt ? Font() : FLabelFont);
    // The kernel measures and places without windows, so the label is placed at once rather
    // than only once its parent's window exists.
    UpdateLabel();
}

void TVazOdidEderArirod::UpdateLabel() {
    TMeasuringCanvas mc;
    mc.Font.Assign(FLabel->Font());
    TRect measure{0, 0, 1000, 255};
    mc.DrawText(FLabel->Caption(), measure, DT_CALCRECT | DT_HIDEPREFIX);
    const int w = measure.Width();
    const TRect e = BoundsRect();
    const int lw = FLabel->Width(), lh = FLabel->Height(), m = FLabelMargin;
    // Vertical centring leaves the single border's two pixels out.
    const int h = FBorderStyle == bsSingle ? e.Height() - 2 : e.Height();
    // The same places, in the same order, as the drop-downs' label positions.
    const ui::TPoint at =
        grid::CaptionLabelOrigin(static_cast<grid::TLabelPosition>(FLabelPosition), e, h, lw, lh, w, m);
    FLabel->SetBounds(at.X, at.Y, lw, lh);
    FLabel->SetVisible(Visible());
    if (!FLabelAlwaysEnabled) FLabel->SetEnabled(Enabled());
}

void TVazOdidEderArirod::SetParent(TWinControl* parent) {
    TCustomDateTimePicker::SetParent(parent);
    if (FLabel) {
        FLabel->SetParent(parent);
        LabelChanged();
    }
}

// An aligned picker makes room for its label inside the area it is given.
void TVazOdidEderArirod::SetBounds(int left, int top, int width, int height) {
    if (FLabel) {
        const TAlign a = Align();
        const int room = FLabel->Width() + FLabelMargin;
        switch (FLabelPosition) {
            case lpLeftTop:
            case lpLeftCenter:
            case lpLeftBottom:
                if (a == alTop || a == alBottom || a == alClient) left += room, width -= room;
                break;
            case lpTopLeft:
            case lpTopCenter:
            case lpTopRight:
                if (a == alTop || a == alLeft || a == alRight || a == alClient) top += FLabel->Height();
                break;
            case lpRightTop:
            case lpRightCenter:
            case lpRighBottom:
                if (a == alTop || a == alBottom || a == alClient) width -= room;
                break;
            default: break;
        }
    }
    TCustomDateTimePicker::SetBounds(left, top, width, height);
    LabelChanged();
}

}  // namespace grid::VazOdidEderArirod
