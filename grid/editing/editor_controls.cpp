// The shared key protocol of the editor controls, the spin, date, date-and-time, check box and
// button editors.
#include "grid/editing/editor_controls.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "grid/core/string_grid.h"
#include "grid/editing/editor_kinds.h"
#include "platform/rtl/conversions.h"
#include "platform/rtl/dates.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"
#include "platform/ui/application.h"
#include "platform/ui/control_messages.h"
#include "platform/ui/format_settings.h"
#include "platform/ui/keys.h"
#include "platform/ui/timers.h"

namespace grid {

ZOzeVuzuroVize& OwnerGrid(ui::TComponent* owner) {
    auto* grid = dynamic_cast<ZOzeVuzuroVize*>(owner);
    if (!grid) throw rtl::EConvertError("Invalid class typecast");
    return *grid;
}

// ---- the shared key protocol --------------------------------------------------------------------

void TEditorKeyProtocol::Cancel() {
    // The text the cell had when the edit began: an editor that writes while it is edited (the
    // memo) changed the cell already, and Esc takes that back too.
    const QString old = FGrid.CellCache();
    FEditor.ShowText(old);
    FEditor.Cancelled = true;
    if (FGrid.GetCurrentCell() != old) FGrid.RestoreEditCell();
    FGrid.HideInplaceEdit();
    if (FGrid.CanFocus()) FGrid.SetFocus();
}

bool TEditorKeyProtocol::Store(const QString& value, std::uint16_t& key, TRefusedText refused, bool selectAll,
                               bool keepCell) {
    {
        // The cell takes the text without opening an editor of its own.
        TValueScope<bool> validating(FGrid.FValidating, true);
        FGrid.SetCurrentCell(value);
    }
    if (!FGrid.ValidateCell(value)) {
        FEditor.ShowText(refused == rtNewCellText ? FGrid.FNewCellText : FGrid.GetCurrentCell());
        FEditor.SelectShown(selectAll);
        key = 0;
        if (keepCell) FGrid.FNoAutoAdvance = true;
        return false;
    }
    FEditor.ShowText(FGrid.GetCurrentCell());
    return true;
}

bool TEditorKeyProtocol::TabOut(ui::TShiftState shift, bool postTab) {
    if (FGrid.Options() & ui::goTabs) {
        FGrid.TabOutOfEditor(shift & ui::ssShift);
        return true;
    }
    if (postTab) ui::PostMessage(&FGrid, ui::WM_KEYDOWN, ui::VK_TAB, 0);
    return false;
}

void TEditorKeyProtocol::Finish(std::uint16_t& key, ui::TShiftState shift) {
    FGrid.DoneInplaceEdit(key, shift);
    if (FGrid.Navigation().AdvanceOnEnter && FGrid.Navigation().AdvanceAutoEdit) FGrid.ShowInplaceEdit();
    key = 0;
}

bool TEditorKeyProtocol::WrapperHandles(std::uint16_t key, ui::TShiftState shift, const TRules& rules,
                                        bool droppedDown) {
    if (rules.OnlyLeavingKeysWhileOpen && droppedDown)
        return key == ui::VK_TAB || key == ui::VK_RETURN || key == ui::VK_ESCAPE;
    if (key == ui::VK_DOWN && (shift & ui::ssAlt)) return false;  // Alt+Down opens the pop-up
    switch (key) {
        case ui::VK_TAB:
        case ui::VK_RETURN:
        case ui::VK_ESCAPE:
        case ui::VK_PRIOR:
        case ui::VK_NEXT:
        case ui::VK_END:
        case ui::VK_UP:
        case ui::VK_DOWN: return true;
        case ui::VK_HOME: return rules.HandlesHome;
        default: return false;
    }
}

bool TEditorKeyProtocol::WrapperKeyDown(std::uint16_t& key, ui::TShiftState shift, const TRules& rules,
                                        bool droppedDown, const std::function<void()>& closePopup) {
    if (!WrapperHandles(key, shift, rules, droppedDown)) return true;
    if (key == ui::VK_ESCAPE) {
        Cancel();
        return false;
    }
    const bool stores =
        key == ui::VK_RETURN || (rules.ArrowsStore && (key == ui::VK_UP || key == ui::VK_DOWN));
    if (stores && !Store(FEditor.StoredText(), key, rtNewCellText, true, true)) return false;
    if (key == ui::VK_TAB && FGrid.EditorWantsTab()) {
        if (!Store(FEditor.StoredText(), key, rtNewCellText, false, false)) return false;
        if (TabOut(shift, true)) return false;
    }
    if (droppedDown) {
        if (closePopup) closePopup();
        FGrid.HideInplaceEdit();
        if (key == ui::VK_LEFT || key == ui::VK_RIGHT) FGrid.EditorPassKey(key, shift);
        if (key == ui::VK_PRIOR || key == ui::VK_NEXT || key == ui::VK_UP || key == ui::VK_DOWN) key = 0;
    } else if (key == ui::VK_END) {
        return true;
    }
    Finish(key, shift);
    return true;
}

// ---- the spin editor ----------------------------------------------------------------------------

TGridSpin::TGridSpin(ui::TComponent* owner) : zazided::TZazIdedEdit(owner), FGrid(OwnerGrid(owner)) {
    MaxValue = 100;
    MinValue = 0;
    Increment = 1;
}

void TGridSpin::ReCreate() {
    if (HandleAllocated() && !Visible()) DestroyHandle();
}

int TGridSpin::IntInRange() const {
    // Digits beyond the integer range are a number beyond the limits, not one that cannot be read.
    const QString t = Text().trimmed();
    const qsizetype sign = t.startsWith(u'-') ? 1 : 0;
    const bool digits = t.size() > sign && std::all_of(t.begin() + sign, t.end(),
                                                       [](QChar c) { return c >= u'0' && c <= u'9'; });
    int v = Value();
    if (digits) {
        const double wide = t.toDouble();
        if (wide > std::numeric_limits<int>::max()) v = std::numeric_limits<int>::max();
        if (wide < std::numeric_limits<int>::min()) v = std::numeric_limits<int>::min();
    }
    if (MinValue == MaxValue) return v;
    return std::clamp(v, std::min(MinValue, MaxValue), std::max(MinValue, MaxValue));
}

void TGridSpin::ClampToRange() {
    // An emptied editor that may stay empty has no number to bring into range.
    if (AllowEmptyValue && Text().trimmed().isEmpty()) return;
    if (SpinType() == zazided::sptNormal && MinValue != MaxValue) {
        const int v = IntInRange();
        if (v != Value()) SetValue(v);
    } else if (SpinType() == zazided::sptFloat && MinFloatValue != MaxFloatValue) {
        const double v = FloatValue();
        if (v < MinFloatValue) SetFloatValue(MinFloatValue);
        if (v > MaxFloatValue) SetFloatValue(MaxFloatValue);
    }
}

QString TGridSpin::ValueText() {
    if (AllowEmptyValue && Text().trimmed().isEmpty()) return {};
    const int realCol = FGrid.RealColIndex(FGrid.Col()), row = FGrid.Row();
    const rtl::FormatSettings& fs = ui::AppFormatSettings();
    // In range also when the edit ends without the editor's exit (which clamps what it shows).
    switch (SpinType()) {
        case zazided::sptFloat: {
            double v = FloatValue();
            if (MinFloatValue != MaxFloatValue)
                v = std::clamp(v, std::min(MinFloatValue, MaxFloatValue),
                               std::max(MinFloatValue, MaxFloatValue));
            return QString::fromStdU16String(
                rtl::Format(FGrid.GetFloatFormat(realCol, row).toStdU16String(), {v}, fs));
        }
        case zazided::sptTime: return Text();
        case zazided::sptDate: {
            const double v = DateValue();
            if (v <= 0 && !FGrid.ShowNullDates) return {};
            return QString::fromStdString(rtl::DateToStr(std::floor(v), fs));
        }
        default: return QString::number(IntInRange());
    }
}

QString TGridSpin::StoredText() {
    return UserChanged() ? ValueText() : FGrid.GetCurrentCell();
}

void TGridSpin::ShowText(const QString& text) {
    // What the editor shows now is the cell's own text: the close has nothing to write unless
    // the user changes it again.
    SetText(text);
    Start.Mark(Text());
}

void TGridSpin::SelectShown(bool all) {
    SelectShownIn(*this, all);
}

void TGridSpin::SpinClick(bool up) {
    const int col = FGrid.Col(), row = FGrid.Row();
    switch (SpinType()) {
        case zazided::sptNormal:
            if (FGrid.OnSpinClick) FGrid.OnSpinClick(&FGrid, col, row, Value(), up);
            break;
        case zazided::sptFloat:
            if (FGrid.OnFloatSpinClick) FGrid.OnFloatSpinClick(&FGrid, col, row, FloatValue(), up);
            break;
        case zazided::sptDate:
            if (FGrid.OnDateSpinClick) FGrid.OnDateSpinClick(&FGrid, col, row, DateValue(), up);
            break;
        case zazided::sptTime:
            if (FGrid.OnTimeSpinClick) FGrid.OnTimeSpinClick(&FGrid, col, row, TimeValue(), up);
            break;
    }
}

void TGridSpin::UpClick(ui::TControl* sender) {
    zazided::TZazIdedEdit::UpClick(sender);
    SpinClick(true);
}

void TGridSpin::DownClick(ui::TControl* sender) {
    zazided::TZazIdedEdit::DownClick(sender);
    SpinClick(false);
}

void TGridSpin::KeyDown(std::uint16_t& key, ui::TShiftState shift) {
    if (key == ui::VK_END || key == ui::VK_HOME) {
        const bool home = key == ui::VK_HOME;
        if (SpinType() == zazided::sptNormal) SetValue(home ? MaxValue : MinValue);
        if (SpinType() == zazided::sptFloat) SetFloatValue(home ? MaxFloatValue : MinFloatValue);
        if (FGrid.OnSpinClick) FGrid.OnSpinClick(&FGrid, FGrid.Col(), FGrid.Row(), Value(), home);
        zazided::TZazIdedEdit::KeyDown(key, shift);
        return;
    }
    if (key != ui::VK_TAB && key != ui::VK_RETURN && key != ui::VK_ESCAPE) {
        zazided::TZazIdedEdit::KeyDown(key, shift);
        return;
    }
    TEditorKeyProtocol protocol(FGrid, *this);
    if (key == ui::VK_ESCAPE) {
        // The number conversions fall back to the lower limit, so a text that is no number never
        // raises here.
        SetText(FGrid.CellCache());
        if (SpinType() == zazided::sptNormal) SetValue(Value());
        if (SpinType() == zazided::sptFloat) SetFloatValue(FloatValue());
        Cancelled = true;
        // The cell follows the spin's text, and a text that is no number shows as one: the cell
        // gets its own text back.
        if (FGrid.GetCurrentCell() != FGrid.CellCache()) FGrid.RestoreEditCell();
    } else {
        // Only a number the user changed comes into range: one the cell held stays as it was.
        if (UserChanged()) ClampToRange();
        if (!protocol.Store(StoredText(), key, rtCurrentCell, false, true)) return;
        if (key == ui::VK_TAB && protocol.TabOut(shift, false)) return;
    }
    protocol.Finish(key, shift);
    zazided::TZazIdedEdit::KeyDown(key, shift);
}

void TGridSpin::KeyPress(char16_t& key) {
    if (key == ui::VK_ESCAPE || key == ui::VK_RETURN) {
        key = 0;
        return;
    }
    zazided::TZazIdedEdit::KeyPress(key);
}

void TGridSpin::Change() {
    zazided::TZazIdedEdit::Change();
    if (FGrid.OnEditChange && !FGrid.FNoEditChange)
        FGrid.OnEditChange(&FGrid, FGrid.Col(), FGrid.Row(), Text());
}

void TGridSpin::WndProc(ui::TMessage& m) {
    if (m.Msg == ui::CM_WANTSPECIALKEY && (m.WParam == ui::VK_RETURN || m.WParam == ui::VK_ESCAPE ||
                                           (m.WParam == ui::VK_TAB && (FGrid.Options() & ui::goTabs)))) {
        m.Result = 1;
        return;
    }
    // Tab and Enter as characters: no beep.
    if (m.Msg == ui::WM_CHAR && (m.WParam == ui::VK_TAB || m.WParam == ui::VK_RETURN)) return;
    zazided::TZazIdedEdit::WndProc(m);
}

void TGridSpin::DoExit() {
    if (UserChanged()) ClampToRange();
    FGrid.HideInplaceEdit();
    zazided::TZazIdedEdit::DoExit();
}

// ---- the date editors ---------------------------------------------------------------------------

// The one rule for what was typed into a date editor's field when its edit ends, whatever ends it:
// a year typed with one or two digits is read by the two-digit year rule; digits that make no value
// (a three-digit year, a day or month typed as a lone 0) and a typed day its month lacks make no
// date. Answers whether the picker holds a date (the one typed, or the one it opened on); where it
// does not, what was typed stays shown and a beep says it is not stored.
rtl::TDateTime NowToTheMinute() {
    const rtl::TDateTime now = ui::Now();
    const rtl::TimeParts t = rtl::DecodeTime(now);
    return std::trunc(now) + rtl::EncodeTime(t.hour, t.minute, 0, 0);
}

namespace {
bool EndTypedDate(ui::TDateTimePicker& picker) {
    if (picker.CommitTyped() && picker.TypedDateExists()) return true;
    ui::MessageBeep();
    picker.Invalidate();
    return false;
}
}  // namespace

TGridDatePicker::TGridDatePicker(ui::TComponent* owner)
    : RidIvevUrerAridud::TRidIvevUrerAridud(owner), FGrid(OwnerGrid(owner)) {}

void TGridDatePicker::ReCreate() {
    if (HandleAllocated() && !Visible()) DestroyHandle();
    // Every edit begins on the first field digits go to, with no digit typed there, as a new
    // picker window does: the field the last edit ended on (a scroll may end an edit half typed)
    // would take this edit's digits and lose its day. The focus the edit gets chooses it again,
    // for a format set after this call.
    SelectFirstNumericField();
    FFreshEdit = true;
}

// A day name takes no digits: a format that starts with one is typed from its day.
void TGridDatePicker::SelectFirstNumericField() {
    int first = 0;
    while (first < FieldCount() - 1 && FieldDigits(first) == 0) ++first;
    SetSelectedField(first);
}

QString TGridDatePicker::Text() const {
    return Checked() ? DisplayText() : QString();
}

QString TGridDatePicker::ValueText() const {
    return Text();
}

QString TGridDatePicker::StoredText() {
    return UserChanged() ? ValueText() : FGrid.GetCurrentCell();
}

void TGridDatePicker::ShowText(const QString& text) {
    // What the picker shows now is the cell's own value: the close has nothing to write unless
    // the user changes it again.
    ReadCellText(text);
    Start.Mark(ValueText());
}

void TGridDatePicker::ReadCellText(const QString& text) {
    const rtl::FormatSettings& fs = ui::AppFormatSettings();
    rtl::TDateTime v = 0;
    const bool time = Kind() == ui::dtkTime;
    const bool ok =
        time ? rtl::TryStrToTime(text.toStdString(), v, fs) : rtl::TryStrToDate(text.toStdString(), v, fs);
    if (!ok)
        SetDateTime(NowToTheMinute());
    else if (time)
        SetTime(v);
    else
        SetDate(v);
}

void TGridDatePicker::KeyPress(char16_t& key) {
    const bool digit = key >= u'0' && key <= u'9';
    // The last field keeps the caret once its digits are complete (a whole date typed from the
    // month field lost the digits its year took by starting it over); a separator ends the field
    // typed into as Right does.
    const auto nextField = [this] {
        if (SelectedField() < FieldCount() - 1) SetSelectedField(SelectedField() + 1);
    };
    if (VazOdidEderArirod::RefusedPastLastField(*this, key) ||
        VazOdidEderArirod::EndFieldBySeparator(*this, key, nextField)) {
        if (FGrid.OnKeyPress) FGrid.OnKeyPress(&FGrid, key);
        key = 0;
        return;
    }
    // While the calendar is open the keys are the calendar's: the picker refuses typing then.
    if (digit && !DroppedDown()) {
        const rtl::TDateTime v = DateTime();
        const rtl::DateParts d = rtl::DecodeDate(v);
        const rtl::TimeParts t = rtl::DecodeTime(v);
        Fy = static_cast<std::uint16_t>(d.year);
        Fm = static_cast<std::uint16_t>(d.month);
        Fd = static_cast<std::uint16_t>(d.day);
        Fth = static_cast<std::uint16_t>(t.hour);
        Ftm = static_cast<std::uint16_t>(t.minute);
        Fts = static_cast<std::uint16_t>(t.second);
        Ftms = static_cast<std::uint16_t>(t.millisecond);
        ui::PostMessage(this, VazOdidEderArirod::DTPShiftFocusMessage());
    }
    RidIvevUrerAridud::TRidIvevUrerAridud::KeyPress(key);
    if (FGrid.OnKeyPress) FGrid.OnKeyPress(&FGrid, key);
}

bool TGridDatePicker::TypedFieldComplete() const {
    return VazOdidEderArirod::TypedFieldComplete(*this);
}

// The next field is selected here, not by a Right key: while the calendar is open a Right would
// move its day.
void TGridDatePicker::ShiftFocus() {
    const int field = SelectedField();
    if (DroppedDown() || !TypedFieldComplete()) return;
    // The last field of the format ends the date: the caret stays for Enter.
    if (field >= FieldCount() - 1) return;
    SetSelectedField(field + 1);
}

bool TGridDatePicker::EndTyping() {
    return EndTypedDate(*this);
}

void TGridDatePicker::KeyDown(std::uint16_t& key, ui::TShiftState shift) {
    const bool handled = key == ui::VK_TAB || key == ui::VK_RETURN || key == ui::VK_ESCAPE ||
                         key == ui::VK_PRIOR || key == ui::VK_NEXT || key == ui::VK_END;
    // While the calendar is open its keys are the calendar's: it has no window of its own that
    // could take them.
    if (!handled || DroppedDown()) {
        RidIvevUrerAridud::TRidIvevUrerAridud::KeyDown(key, shift);
        return;
    }
    TEditorKeyProtocol protocol(FGrid, *this);
    if (key == ui::VK_ESCAPE) {
        ReadCellText(FGrid.GetCurrentCell());
        Cancelled = true;
    } else if (key == ui::VK_RETURN) {
        // Enter never stores a date the user did not type: it is refused, the editor staying on
        // what was typed.
        if (!EndTyping()) {
            FGrid.FNoAutoAdvance = true;
            key = 0;
            return;
        }
        if (!protocol.Store(StoredText(), key, rtNewCellText, false, true)) {
            Invalidate();
            return;
        }
    } else if (key == ui::VK_TAB && FGrid.EditorWantsTab()) {
        if (!EndTyping()) {
            key = 0;
            return;
        }
        if (!protocol.Store(StoredText(), key, rtNewCellText, false, false)) {
            Invalidate();
            return;
        }
        if (protocol.TabOut(shift, true)) return;
    }
    if (!FOldDropped) protocol.Finish(key, shift);
    key = 0;
}

void TGridDatePicker::CNNotify(ui::TMessage& m) {
    const auto* hdr = reinterpret_cast<const ui::NMHDR*>(m.LParam);
    if (hdr && hdr->code == ui::DTN_DROPDOWN) FOldDropped = true;
    if (hdr && hdr->code == ui::DTN_CLOSEUP) FOldDropped = false;
    RidIvevUrerAridud::TRidIvevUrerAridud::CNNotify(m);
}

void TGridDatePicker::WndProc(ui::TMessage& m) {
    if (m.Msg != 0 && m.Msg == VazOdidEderArirod::DTPShiftFocusMessage()) {
        ShiftFocus();
        return;
    }
    if (m.Msg == ui::WM_SETFOCUS && FFreshEdit) {
        FFreshEdit = false;
        SelectFirstNumericField();
    }
    if (m.Msg == ui::CM_WANTSPECIALKEY && (m.WParam == ui::VK_RETURN || m.WParam == ui::VK_ESCAPE ||
                                           (m.WParam == ui::VK_TAB && FGrid.EditorWantsTab()))) {
        m.Result = 1;
        return;
    }
    RidIvevUrerAridud::TRidIvevUrerAridud::WndProc(m);
    if (m.Msg == ui::WM_NCPAINT) {
        // Two pixels in the window colour around the field.
        std::unique_ptr<ui::TCanvas> c = GetWindowCanvas();
        if (!c) return;
        ui::TRect r{0, 0, Width(), Height()};
        c->Brush.SetColor(ui::clWindow);
        for (int i = 0; i < 2; ++i) {
            c->FrameRect(r);
            r = {r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1};
        }
    }
}

void TGridDatePicker::DoExit() {
    // The focus leaving cannot be refused: the close ends what was typed (EndTyping) and writes
    // it, or, when it is no date, nothing.
    FGrid.HideInplaceEdit();
    RidIvevUrerAridud::TRidIvevUrerAridud::DoExit();
}

// ---- the date-and-time editor -------------------------------------------------------------------

TGridDateTimePicker::TGridDateTimePicker(ui::TComponent* owner)
    : VazOdidEderArirod::TVazOdidEderArirod(owner), FGrid(OwnerGrid(owner)) {
    SetGridTabHandling(true);
    // Typed seconds keep the focus in the grid, as the date editor's year does: the form's next
    // control took the digits typed after them, unseen, into another grid's cell. A further digit
    // is refused with a beep instead (RefusedPastLastField).
    SetAutoTabToNext(false);
}

QString TGridDateTimePicker::CellText() {
    const rtl::FormatSettings& fs = ui::AppFormatSettings();
    const rtl::TDateTime v = DateTime();
    return QString::fromStdString(rtl::DateToStr(v, fs) + " " + rtl::TimeToStr(v, fs));
}

QString TGridDateTimePicker::StoredText() {
    return UserChanged() ? ValueText() : FGrid.GetCurrentCell();
}

bool TGridDateTimePicker::EndTyping() {
    return EndTypedDate(*this) && (!TimePicker() || EndTypedDate(*TimePicker()));
}

void TGridDateTimePicker::DoExit() {
    FGrid.HideInplaceEdit();
    VazOdidEderArirod::TVazOdidEderArirod::DoExit();
}

void TGridDateTimePicker::KeyDown(std::uint16_t& key, ui::TShiftState shift) {
    // While the calendar is open Esc and Enter close it, as in the date editor: Esc there ends
    // the calendar, not the edit and what was typed before it opened.
    if (DroppedDown()) {
        VazOdidEderArirod::TVazOdidEderArirod::KeyDown(key, shift);
        return;
    }
    const bool timeFocused = TimePicker() && TimePicker()->Focused();
    if (key == ui::VK_ESCAPE) {
        // The whole value goes back, the time included.
        SetDateTime(FGrid.FOriginalDateTime);
        Cancelled = true;
        FGrid.HideInplaceEdit();
        if (FGrid.CanFocus()) FGrid.SetFocus();
        key = 0;
        return;
    }
    if (key == ui::VK_RETURN) {
        // As in the date editor, a typed value that is no date is refused.
        if (!EndTyping()) {
            key = 0;
            return;
        }
        FGrid.HideInplaceEdit();
        if (FGrid.CanFocus()) FGrid.SetFocus();
        if (FGrid.Navigation().AdvanceOnEnter)
            FGrid.AdvanceAfterEdit(FGrid.Col(), FGrid.Row(), false, false, true, true, false);
        key = 0;
        return;
    }
    const bool tabFromTime = key == ui::VK_TAB && shift == 0 && timeFocused && FGrid.EditorWantsTab();
    const bool backFromDate =
        shift == ui::ssShift && !timeFocused &&
        (key == ui::VK_TAB || key == ui::VK_PRIOR || key == ui::VK_NEXT || key == ui::VK_END);
    if (tabFromTime || backFromDate) {
        if (!EndTyping()) {
            key = 0;
            return;
        }
        const QString text = StoredText();
        FGrid.HideInplaceEdit();
        if (FGrid.CanFocus()) FGrid.SetFocus();
        if (UserChanged()) FGrid.SetCurrentCell(text);
        FGrid.NavigateFromEditor(shift & ui::ssShift);
        key = 0;
        return;
    }
    VazOdidEderArirod::TVazOdidEderArirod::KeyDown(key, shift);
}

// ---- the check box ------------------------------------------------------------------------------

TGridCheckBox::TGridCheckBox(ui::TComponent* owner) : ui::TCheckBox(owner), FGrid(OwnerGrid(owner)) {}

void TGridCheckBox::ReCreate() {
    if (HandleAllocated() && !Visible()) DestroyHandle();
}

void TGridCheckBox::WndProc(ui::TMessage& m) {
    if (m.Msg == ui::WM_LBUTTONDOWN) SetChecked(!Checked());
    ui::TCheckBox::WndProc(m);
}

void TGridCheckBox::KeyDown(std::uint16_t& key, ui::TShiftState shift) {
    switch (key) {
        case ui::VK_SPACE:
            SetChecked(!Checked());
            key = 0;
            return;
        case ui::VK_RETURN:
        case ui::VK_ESCAPE:
        case ui::VK_PRIOR:
        case ui::VK_NEXT:
        case ui::VK_END:
        case ui::VK_LEFT:
        case ui::VK_RIGHT:
        case ui::VK_UP:
        case ui::VK_DOWN: {
            if (key == ui::VK_ESCAPE) SetCaption(FGrid.GetCurrentCell());
            FGrid.HideInplaceEdit();
            if (FGrid.CanFocus()) FGrid.SetFocus();
            if (key == ui::VK_RETURN)
                FGrid.AdvanceAfterEdit(FGrid.Col(), FGrid.Row(), false, false, true, true, false);
            if (key == ui::VK_UP || key == ui::VK_DOWN) FGrid.EditorPassKey(key, shift);
            key = 0;
            return;
        }
        default: ui::TCheckBox::KeyDown(key, shift);
    }
}

void TGridCheckBox::DoExit() {
    FGrid.HideInplaceEdit();
    ui::TCheckBox::DoExit();
}

// ---- the button ---------------------------------------------------------------------------------

TGridButton::TGridButton(ui::TComponent* owner) : ui::TButton(owner), FGrid(OwnerGrid(owner)) {}

void TGridButton::ReCreate() {
    if (HandleAllocated() && !Visible()) DestroyHandle();
}

void TGridButton::StoreClick() {
    if (Parent() != &FGrid) return;
    QString result;
    FGrid.EllipsClick(Caption(), result);
    SetCaption(result);
    FGrid.SetCurrentCell(result);
}

void TGridButton::MouseUp(ui::TMouseButton button, ui::TShiftState shift, int x, int y) {
    if (button == ui::mbLeft) StoreClick();
    ui::TButton::MouseUp(button, shift, x, y);
}

void TGridButton::KeyUp(std::uint16_t& key, ui::TShiftState shift) {
    const bool space = key == ui::VK_SPACE;
    if (space) StoreClick();
    ui::TButton::KeyUp(key, shift);
    if (space) {
        if (CanFocus()) SetFocus();
        Invalidate();
    }
}

void TGridButton::Leave() {
    SetVisible(false);
    SetEnabled(false);
    FGrid.EditMode = false;
    if (FGrid.CanFocus()) FGrid.SetFocus();
}

void TGridButton::KeyDown(std::uint16_t& key, ui::TShiftState shift) {
    if (key == ui::VK_LEFT || key == ui::VK_RIGHT || key == ui::VK_UP || key == ui::VK_DOWN) {
        const std::uint16_t k = key;
        ui::SendMessage(&FGrid, ui::WM_KEYDOWN, k, 0);
        Leave();
        ui::SendMessage(&FGrid, ui::WM_KEYUP, k, 0);
        key = 0;
        return;
    }
    if (key == ui::VK_ESCAPE) {
        Leave();
        FGrid.RestoreEditCell();
        ui::SendMessage(&FGrid, ui::WM_KEYDOWN, ui::VK_ESCAPE, 0);
        key = 0;
        return;
    }
    ui::TButton::KeyDown(key, shift);
}

void TGridButton::WndProc(ui::TMessage& m) {
    if (m.Msg == ui::CM_WANTSPECIALKEY &&
        (m.WParam == ui::VK_ESCAPE || m.WParam == ui::VK_LEFT || m.WParam == ui::VK_RIGHT ||
         m.WParam == ui::VK_UP || m.WParam == ui::VK_DOWN)) {
        m.Result = 1;
        return;
    }
    ui::TButton::WndProc(m);
}

void TGridButton::DoExit() {
    FGrid.HideInplaceEdit();
    ui::TButton::DoExit();
}

}  // namespace grid
