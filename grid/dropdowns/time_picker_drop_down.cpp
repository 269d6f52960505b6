// The time picker drop-down: a masked time edit whose pop-up shows the analog clock and, when
// asked, a time field below it. The time is kept in Time; the text, the clock and the field follow.
#include "grid/dropdowns/time_picker_drop_down.h"

#include "platform/rtl/conversions.h"
#include "platform/ui/application.h"
#include "platform/ui/date_time_picker.h"
#include "platform/ui/format_settings.h"
#include "platform/ui/label.h"

namespace grid {

using namespace ui;

namespace {

// Read from the settings at each call, so new texts follow a changed separator. A mask already
// applied keeps the one it was built with until ApplyTimeMask runs again.
QString Sep() {
    return QString(QChar(AppFormatSettings().TimeSeparator));
}

QString Two(int v) {
    return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}

// PgUp, PgDn, Up and Down reach the edit from the pop-up only with Alt held.
bool HeldBack(std::uint16_t key, TShiftState shift) {
    return (key == VK_PRIOR || key == VK_NEXT || key == VK_UP || key == VK_DOWN) && !(shift & ssAlt);
}

// An empty part counts as 0; a part must start with two digits (as far as present).
bool ReadPart(const QString& part, int& value) {
    const QString p = part.trimmed();
    if (p.isEmpty()) {
        value = 0;
        return true;
    }
    // toInt alone would accept a sign, so "+5" or "-5" would pass as a number. The length is not
    // limited here; a part such as "123" is left to the range check in Change.
    for (int i = 0; i < 2 && i < p.size(); ++i)
        if (p[i] < QLatin1Char('0') || p[i] > QLatin1Char('9')) return false;
    bool ok = false;
    value = p.toInt(&ok);
    return ok;
}

}  // namespace

// FTime is the value that the text, the clock and the time field are matched to. SetTime writes it
// outwards; Change, ClockChanged and PickerChanged bring input back in. FInternalCall marks the
// drop-down's own writes, so that Change does not parse them as typed text.
TRozOzodUvovizUzirAror::TRozOzodUvovizUzirAror(TComponent* owner)
    : TZvCustomDropDown(owner),
      FWatchAppearance(std::make_unique<TWatchAppearance>()),
      FWatchSettings(std::make_unique<TWatchSettings>()) {
    // A changed appearance has no effect at this point. BeforeDropDown hands it to the clock the
    // next time the pop-up opens.
    FWatchAppearance->OnChange = [] {};
}

TRozOzodUvovizUzirAror::~TRozOzodUvovizUzirAror() {
    // The handlers hold a pointer to this object, while the clock and the field are separate
    // components that may outlive this destructor's body. Clearing them keeps a late event from
    // calling into an object already being destroyed.
    if (FZvWatch) FZvWatch->OnChange = nullptr;
    if (FDateTimePicker) {
        FDateTimePicker->OnChange = nullptr;
        FDateTimePicker->OnKeyDown = nullptr;
        FDateTimePicker->OnKeyUp = nullptr;
        FDateTimePicker->OnKeyPress = nullptr;
    }
}

void TRozOzodUvovizUzirAror::AfterConstruction() {
    TZvCustomDropDown::AfterConstruction();
    ShowTimePicker = false;
    SetEditorEnabled(false);
    SetDropDownEnabled(true);
    FShowSeconds = true;
    // Keeps Change from parsing the starting text while the mask and the text are being set up.
    // FShowSeconds is set before this because the mask depends on it.
    FInternalCall = true;
    ApplyTimeMask();
    SetRawText(Two(0) + Sep() + Two(0) + Sep() + Two(0));
    FInternalCall = false;
    ShowWatchAMPM = ShowWatchNumbers = Animation = true;
    AnimationFactor = 10;
    DropDownHeader().SetVisible(false);
    DropDownFooter().SetVisible(false);
}

void TRozOzodUvovizUzirAror::Notification(TComponent* component, TOperation operation) {
    TZvCustomDropDown::Notification(component, operation);
    if (operation != opRemove) return;
    // The three controls are registered through FreeNotification, so this runs when one of them is
    // freed first. The null checks elsewhere rely on these pointers being cleared.
    if (component == FZvWatch) FZvWatch = nullptr;
    if (component == FDateTimePicker) FDateTimePicker = nullptr;
    if (component == FPanelCtrl) FPanelCtrl = nullptr;
}

QString TRozOzodUvovizUzirAror::FormatTime(rtl::TDateTime t) const {
    const rtl::TimeParts p = rtl::DecodeTime(t);
    QString s = Two(p.hour) + Sep() + Two(p.minute);
    if (FShowSeconds) s += Sep() + Two(p.second);
    return s;
}

// In the mask "9" is an optional digit and "0" a required one, so only the first hour digit may be
// missing. The "1" keeps the separators in the text, where Change looks for them, and the final
// blank stands for an unfilled place, which Change reads as 0.
void TRozOzodUvovizUzirAror::ApplyTimeMask() {
    const QString t = Sep();
    SetEditMask(FShowSeconds ? QStringLiteral("!90") + t + QStringLiteral("00") + t + QStringLiteral("00;1; ")
                             : QStringLiteral("!90") + t + QStringLiteral("00;1; "));
}

void TRozOzodUvovizUzirAror::SetTime(rtl::TDateTime x) {
    // This also ends the circle between the controls: a clock that answers its SetTime with
    // ClockChanged comes back here with the same time and stops.
    if (x == FTime) return;
    // The flag is restored, not cleared, because SetTime can be called from a stretch that has
    // already set it.
    const bool saved = FInternalCall;
    FInternalCall = true;
    // Writing an empty text through SetText takes the mask away. A time other than 0 needs it back
    // before its text is written.
    if (EditorEnabled() && x != 0 && !IsMasked()) ApplyTimeMask();
    FTime = x;
    // The drop-down's own text: the change parsing must not read it back (it would drop the
    // seconds of a text without them).
    SetRawText(FormatTime(x));
    FInternalCall = saved;
    // A closed pop-up is not updated, as BeforeDropDown loads the clock and the field at the next
    // opening.
    if (DroppedDown()) {
        if (FZvWatch) FZvWatch->SetTime(x);
        if (ShowTimePicker && FDateTimePicker) FDateTimePicker->SetTime(x);
    }
}

void TRozOzodUvovizUzirAror::SetShowSeconds(bool v) {
    if (v == FShowSeconds) return;
    FShowSeconds = v;
    const rtl::TDateTime remembered = FTime;
    // Makes SetText take its internal branch, where an empty text removes the mask. SetText clears
    // the flag on its way, so it has to be set again below before the new mask is applied.
    FInternalCall = true;
    SetEditMask(QString());
    SetText(QString());
    FInternalCall = true;
    ApplyTimeMask();
    FInternalCall = false;
    // Moves the time by a whole day so that SetTime does not see it as unchanged and return. Noon,
    // 0.5, becomes 1.5; SetTime(0.5) then puts it back and writes the text in the new format.
    FTime += 1;
    SetTime(remembered);
}

// The flag works once for each call: an internal caller sets it, the mask is adjusted to the text,
// and it is cleared before the base writes. The Change that follows therefore does parse this
// text, unlike one written by SetTime.
void TRozOzodUvovizUzirAror::SetText(const QString& value) {
    if (FInternalCall) {
        if (!value.isEmpty())
            ApplyTimeMask();
        else
            SetEditMask(QString());
    }
    FInternalCall = false;
    TZvCustomDropDown::SetText(value);
}

void TRozOzodUvovizUzirAror::SetComponentStyle(TRUVIduze style) {
    TZvCustomDropDown::SetComponentStyle(style);
    if (FWatchAppearance) ApplyWatchComponentStyle(style, *FWatchAppearance);
}

// part 0 hour, 1 minute, 2 second.
void TRozOzodUvovizUzirAror::SetPart(int part, int value) {
    const rtl::TimeParts p = rtl::DecodeTime(FTime);
    int parts[3] = {p.hour, p.minute, p.second};
    // An unchanged or out-of-range part ends here without an event. Otherwise the other two parts
    // are kept: minute 40 in 09:05:30 gives 09:40:30.
    if (value == parts[part] || value < 0 || value > (part == 0 ? 23 : 59)) return;
    parts[part] = value;
    SetTime(rtl::EncodeTime(parts[0], parts[1], parts[2], 0));
    if (OnTimeChange) OnTimeChange(this);
}

void TRozOzodUvovizUzirAror::SetHourPart(int v) {
    SetPart(0, v);
}

void TRozOzodUvovizUzirAror::SetMinutePart(int v) {
    SetPart(1, v);
}

void TRozOzodUvovizUzirAror::SetSecondPart(int v) {
    SetPart(2, v);
}

// ---- the pop-up ---------------------------------------------------------------------------------

void TRozOzodUvovizUzirAror::CreateDropDownForm() {
    TZvCustomDropDown::CreateDropDownForm();
    if (!FDropDownForm) return;
    // The panel and the clock are made once and used again if the form is created anew. The clock
    // sits in the panel, and the panel is what the pop-up shows.
    if (!FPanelCtrl) {
        FPanelCtrl = new TPanel(this);
        FPanelCtrl->FreeNotification(this);
        FPanelCtrl->SetParent(FDropDownForm);
        FPanelCtrl->SetBorderWidth(0);
        FPanelCtrl->BevelInner = bvNone;
    }
    FPanelCtrl->SetBounds(0, 0, FPanelCtrl->Width(), 180);
    if (!FZvWatch) {
        FZvWatch = new TZvWatch(this);
        FZvWatch->FreeNotification(this);
        FZvWatch->SetParent(FPanelCtrl);
    }
    FZvWatch->SetAlign(alClient);
    SetControl(FPanelCtrl);
}

void TRozOzodUvovizUzirAror::BeforeDropDown() {
    TZvCustomDropDown::BeforeDropDown();
    // What a cancelled close writes back: the time the pop-up opens with (SetTime and the clock
    // write the text without SetText).
    FOldText = Text();
    if (!FPanelCtrl || !FZvWatch) return;
    FPanelCtrl->SetBounds(FPanelCtrl->Left(), FPanelCtrl->Top(), 170, 170);
    FDropDownForm->SetWidth(FDropDownForm->Width() + 1);
    FDropDownForm->SetWidth(FDropDownForm->Width() - 1);
    FDropDownForm->CancelOnDeActivate = false;
    FPanelCtrl->SetColor(DropDownColor);
    FZvWatch->SetAppearance(*FWatchAppearance);
    FZvWatch->SetSettings(*FWatchSettings);
    FZvWatch->SetShowAMPM(ShowWatchAMPM);
    FZvWatch->SetShowNumbers(ShowWatchNumbers);
    FZvWatch->Animation = Animation;
    FZvWatch->SetAnimationFactor(AnimationFactor);
    // Detached while the clock is loaded. ClockChanged would otherwise treat these starting times
    // as the user's choice and write them to Time and the text.
    FZvWatch->OnChange = nullptr;
    if (!FWatchSettings->Auto()) FZvWatch->SetTime(FTime);
    // The text wins over Time; a text the time parser refuses leaves the clock at Time.
    const QString text = EditText().trimmed();
    if (text.isEmpty()) {
        FZvWatch->SetTime(0);
    } else {
        rtl::TDateTime t = 0;
        if (rtl::TryStrToTime(EditText().toStdString(), t, AppFormatSettings())) FZvWatch->SetTime(t);
    }
    FZvWatch->OnChange = [this](TControl*) { ClockChanged(); };
    if (ShowTimePicker) {
        if (!FDateTimePicker) {
            FDateTimePicker = new TDateTimePicker(this);
            FDateTimePicker->FreeNotification(this);
            FDateTimePicker->SetParent(FPanelCtrl);
        }
        FDateTimePicker->OnChange = nullptr;
        FDateTimePicker->SetAlign(alBottom);
        FDateTimePicker->SetVisible(true);
        // Taken from the clock and not from FTime, because the text may just have overruled Time.
        FDateTimePicker->SetTime(FZvWatch->Time());
        FDateTimePicker->OnChange = [this](TControl*) { PickerChanged(); };
        // Keys pressed in the field take the same route as those of the drop-down's control,
        // including the rule that holds back the arrow and page keys without Alt.
        FDateTimePicker->OnKeyDown = [this](TControl*, std::uint16_t& key, TShiftState s) {
            DropDownControlKeyDown(key, s);
        };
        FDateTimePicker->OnKeyUp = [this](TControl*, std::uint16_t& key, TShiftState s) {
            DropDownControlKeyUp(key, s);
        };
        FDateTimePicker->OnKeyPress = [this](TControl*, char16_t& key) { DropDownControlKeyPress(key); };
        FDateTimePicker->SetFormat(FShowSeconds ? QStringLiteral("HH:mm:ss") : QStringLiteral("HH:mm"));
        // The field takes its height at the bottom and the clock fills the rest, so the clock
        // keeps its 170 pixels.
        FPanelCtrl->SetHeight(FDateTimePicker->Height() + 170);
    } else if (FDateTimePicker) {
        FDateTimePicker->SetVisible(false);
    }
}

void TRozOzodUvovizUzirAror::UpdateDropDownSize() {
    TZvCustomDropDown::UpdateDropDownSize();
}

void TRozOzodUvovizUzirAror::DoHideDropDown(bool canceled) {
    TZvCustomDropDown::DoHideDropDown(canceled);
    if (!FZvWatch) return;
    // The base has done its part by now. After a cancel the clock goes back to Time; otherwise
    // Time takes over what the clock shows.
    if (canceled)
        FZvWatch->SetTime(FTime);
    else
        SetTime(FZvWatch->Time());
}

void TRozOzodUvovizUzirAror::DropDownFormHide() {
    TZvCustomDropDown::DropDownFormHide();
    if (FZvWatch) SetTime(FZvWatch->Time());
}

void TRozOzodUvovizUzirAror::ClockChanged() {
    // The comparison keeps the clock and the field from answering each other without end: once
    // both show the same time, the field is not written again.
    if (FDateTimePicker && ShowTimePicker && FDateTimePicker->Time() != FZvWatch->Time()) {
        FDateTimePicker->SetTime(FZvWatch->Time());
        if (OnTimeChange) OnTimeChange(this);
    }
    SetTime(FZvWatch->Time());
}

void TRozOzodUvovizUzirAror::PickerChanged() {
    if (!FDateTimePicker || !FZvWatch || FWatchSettings->Auto()) return;
    // The clock is set first and may already bring Time and the text up to date through
    // ClockChanged. Only a text that still differs is written below, and the Change it causes then
    // sets Time.
    FZvWatch->SetTime(FDateTimePicker->Time());
    const QString text = FormatTime(FDateTimePicker->Time());
    if (text != EditText()) {
        FInternalCall = true;
        SetText(text);
    }
}

// ---- keys ---------------------------------------------------------------------------------------

void TRozOzodUvovizUzirAror::DropDownFormKeyPress(char16_t& key) {
    TZvCustomDropDown::DropDownFormKeyPress(key);
}

void TRozOzodUvovizUzirAror::DropDownFormKeyDown(std::uint16_t& key, TShiftState shift) {
    if (!HeldBack(key, shift)) TZvCustomDropDown::DropDownFormKeyDown(key, shift);
    // The clock gets the key even when it was held back from the base, so Up and Down without Alt
    // act on the clock alone. It comes second and sees the key as the base left it.
    if (FDropDownForm && FDropDownForm->Visible() && FZvWatch) FZvWatch->HandleKey(key);
}

void TRozOzodUvovizUzirAror::DropDownFormKeyUp(std::uint16_t& key, TShiftState shift) {
    if (!HeldBack(key, shift)) TZvCustomDropDown::DropDownFormKeyUp(key, shift);
}

void TRozOzodUvovizUzirAror::DropDownControlKeyDown(std::uint16_t& key, TShiftState shift) {
    if (!HeldBack(key, shift)) TZvCustomDropDown::DropDownControlKeyDown(key, shift);
}

void TRozOzodUvovizUzirAror::DropDownControlKeyUp(std::uint16_t& key, TShiftState shift) {
    if (!HeldBack(key, shift)) TZvCustomDropDown::DropDownControlKeyUp(key, shift);
}

void TRozOzodUvovizUzirAror::DropDownControlKeyPress(char16_t& key) {
    const bool arrowCode = key == VK_PRIOR || key == VK_NEXT || key == VK_UP || key == VK_DOWN;
    // A key press brings no shift state with it, so Alt is read from the keyboard; a negative
    // result means the key is down.
    if (!arrowCode || GetKeyState(VK_MENU) < 0) TZvCustomDropDown::DropDownControlKeyPress(key);
}

// ---- typed text and the arrow keys --------------------------------------------------------------

void TRozOzodUvovizUzirAror::Change() {
    TZvCustomDropDown::Change();
    if (FInternalCall) return;
    const QString text = EditText();
    // Only a complete text is parsed: 8 characters for "12:34:56", 5 for "12:34". Time keeps its
    // old value while the user is still filling in the mask.
    if (text.trimmed().size() != (FShowSeconds ? 8 : 5)) return;
    const QString t = Sep();
    const int first = static_cast<int>(text.indexOf(t));
    if (first < 0) return;
    const int second = static_cast<int>(text.indexOf(t, first + 1));
    if ((second >= 0) != FShowSeconds) return;
    if (second >= 0 && text.indexOf(t, second + 1) >= 0) return;
    QString s = text;
    // Each blank becomes one 0, so the positions found in the unchanged text still fit: "12: 5:00"
    // reads as 12, 05 and 00.
    s.replace(QLatin1Char(' '), QLatin1Char('0'));
    int h = 0, m = 0, sec = 0;
    if (!ReadPart(s.left(first), h)) return;
    if (!ReadPart(second >= 0 ? s.mid(first + 1, second - first - 1) : s.mid(first + 1), m)) return;
    if (second >= 0 && !ReadPart(s.mid(second + 1), sec)) return;
    // A time out of range leaves Time as it was.
    rtl::TDateTime parsed = 0;
    if (!rtl::TryEncodeTime(h, m, sec, 0, parsed) || h > 23) return;
    // Set directly and not through SetTime, which would rewrite the text under the user's hands.
    FTime = parsed;
    const QString normal = FormatTime(parsed);
    if (normal != text && m == 0 && sec == 0) {
        // SetText clears the flag and leads back into Change. The text is then already in its
        // normal form, so the second pass stops here.
        FInternalCall = true;
        SetText(normal);
    }
}

// Up and Down step the part under the caret (Down adds one); Alt and Ctrl leave them to the base.
void TRozOzodUvovizUzirAror::WMKeyDown(TMessage& m) {
    // Read before the base runs, since the message is passed by reference and may come back
    // altered.
    const auto key = static_cast<std::uint16_t>(m.WParam);
    TZvCustomDropDown::WMKeyDown(m);
    if ((key != VK_UP && key != VK_DOWN) || GetKeyState(VK_MENU) < 0 || GetKeyState(VK_CONTROL) < 0) return;
    const int p = SelStart();
    const QString text = EditText();
    const QString t = Sep();
    const int first = static_cast<int>(text.indexOf(t)) + 1;  // 1-based, 0 when absent
    const rtl::TimeParts parts = rtl::DecodeTime(FTime);
    const int step = key == VK_DOWN ? 1 : -1;
    // Adding the count first keeps the remainder from going negative: hour 0 minus 1 gives 23, and
    // 23 plus 1 gives 0. A part wraps by itself, so stepping up from 09:59 by one minute gives
    // 09:00.
    auto wrap = [](int v, int count) { return (v + count) % count; };
    if (p < first) {
        SetHourPart(wrap(parts.hour + step, 24));
    } else {
        // Counted from behind the first separator. In "12:34:56" first is 3 and second is 3, so a
        // caret at 0 to 2 steps the hour, at 3 to 5 the minute and from 6 on the second.
        const int second = static_cast<int>(text.mid(first).indexOf(t)) + 1;
        if (FShowSeconds && second > 0 && p - first >= second)
            SetSecondPart(wrap(parts.second + step, 60));
        else
            SetMinutePart(wrap(parts.minute + step, 60));
    }
    // The step rewrote the text, so the caret is put back and a repeated key goes on with the same
    // part.
    SetSel(p, p);
}

}  // namespace grid
