// The calculator drop-down: the edit's text is the display; keypad buttons and typed keys work a
// left-to-right calculator with one pending operator, an accumulator and a memory.
#include "grid/dropdowns/calculator_drop_down.h"

#include "platform/rtl/conversions.h"
#include "platform/rtl/format.h"
#include "platform/rtl/numeric.h"
#include "platform/ui/application.h"
#include "platform/ui/format_settings.h"

#include <QChar>
#include <cfloat>
#include <cmath>

namespace grid {

using namespace ui;

namespace {

// The text itself marks the error state; there is no separate flag, so methods compare Text() with
// this string before they calculate or edit.
const QString kError = QStringLiteral("Error");

// Decimal digits, letter numbers and other numbers.
bool IsNumberChar(char16_t c) {
    // The test goes by Unicode category, so digits of other scripts and characters such as a
    // superscript two pass as well as 0 to 9.
    switch (QChar::category(static_cast<char32_t>(c))) {
        case QChar::Number_DecimalDigit:
        case QChar::Number_Letter:
        case QChar::Number_Other: return true;
        default: return false;
    }
}

// The value as the display's double; a value beyond the double range does not fit.
bool FitsDisplay(long double v) {
    // Where long double is wider than double, 1e200 * 1e200 gives a finite 1e400, so the finite
    // test alone would let through a value above the double limit of about 1.8e308.
    return std::isfinite(v) && std::fabs(v) <= static_cast<long double>(DBL_MAX);
}

}  // namespace

TZedAvivezezidEzidurir::TZedAvivezezidEzidurir(TComponent* owner)
    : TZvCustomDropDown(owner), FCalcButtonAppearance(std::make_unique<TButtonAppearance>()) {}

TZedAvivezezidEzidurir::~TZedAvivezezidEzidurir() {
    // The panel's click handler captures this object, so it is unhooked before the members it
    // works on are destroyed.
    if (FZvButtonPanel) FZvButtonPanel->OnButtonClick = nullptr;
}

// The strips are hidden before the pop-up is made, so the keypad docked in it keeps its 150 pixels.
void TZedAvivezezidEzidurir::AfterConstruction() {
    DropDownHeader().SetVisible(false);
    DropDownFooter().SetVisible(false);
    TZvCustomDropDown::AfterConstruction();
    DropDownColor = 0xFFFFFF;
    SetDropDownWidth(230);
    SetEditType(etFloat);
    // -1 means that no operator is pending; 0 to 3 stand for add, multiply, subtract and divide,
    // the codes that ApplyPendingOperator switches on.
    FPrevop = -1;
    SetPrecision(2);
    FDecim = 0;
    FCalcClosed = true;
    Signed = true;
    FMVal = 0;
}

void TZedAvivezezidEzidurir::Notification(TComponent* component, TOperation operation) {
    TZvCustomDropDown::Notification(component, operation);
    // Clearing the pointer keeps the null checks elsewhere valid once the panel is gone, and lets
    // CreateDropDownForm build a new one.
    if (operation == opRemove && component == FZvButtonPanel) FZvButtonPanel = nullptr;
}

// ---- the pop-up ---------------------------------------------------------------------------------

void TZedAvivezezidEzidurir::CreateDropDownForm() {
    TZvCustomDropDown::CreateDropDownForm();
    if (!FDropDownForm) return;
    // The keypad is built once and kept for later calls; only the docking and the click handler
    // below are set again each time.
    if (!FZvButtonPanel) {
        FZvButtonPanel = new TCustomButtonPanel(this);
        FZvButtonPanel->FreeNotification(this);
        FZvButtonPanel->SetParent(FDropDownForm);
        FZvButtonPanel->SetDuvAdevAvoz(this);
        FZvButtonPanel->SetHeight(150);
        FZvButtonPanel->CreateButtons();
    }
    SetControl(FZvButtonPanel);
    FZvButtonPanel->OnButtonClick = [this](TControl* sender, int index) { KeypadButtonClick(sender, index); };
}

void TZedAvivezezidEzidurir::BeforeDropDown() {
    TZvCustomDropDown::BeforeDropDown();
    if (FDropDownForm) FDropDownForm->CancelOnDeActivate = false;
    if (FZvButtonPanel) {
        // The panel holds its own copy of the appearance, refreshed here, so changes to
        // CalcButtonAppearance or the component style reach the keypad the next time it drops
        // down.
        FZvButtonPanel->SetButtonAppearance(*FCalcButtonAppearance);
        FZvButtonPanel->SetColor(DropDownColor);
        FZvButtonPanel->LayoutButtons();
    }
    // Signed stays off while the pop-up is open; DoHideDropDown turns it on again.
    Signed = false;
    // The first digit clicked replaces the edit's text, while an operator clicked first takes that
    // text as its operand: with 12 shown, 5 gives 5, but + stores 12. The pending operator and
    // accumulator are not reset here.
    FNewval = true;
    FDecim = 0;
    FCalcClosed = false;
}

void TZedAvivezezidEzidurir::DoHideDropDown(bool canceled) {
    TZvCustomDropDown::DoHideDropDown(canceled);
    Signed = true;
}

void TZedAvivezezidEzidurir::DropDownFormHide() {
    TZvCustomDropDown::DropDownFormHide();
}

bool TZedAvivezezidEzidurir::KeypadShowing() const {
    // FCalcClosed turns false at the first BeforeDropDown and is not set back afterwards, so from
    // then on the form's visibility decides.
    return !FCalcClosed && FDropDownForm && FDropDownForm->Visible();
}

void TZedAvivezezidEzidurir::SetComponentStyle(TRUVIduze style) {
    // The base goes first, so the colours copied below are those in force after it has handled the
    // style. The text colours of the keypad are left as they are.
    TZvCustomDropDown::SetComponentStyle(style);
    TZvButtonAppearance& b = ButtonAppearance();
    TButtonAppearance& c = *FCalcButtonAppearance;
    c.SetBorderColor(b.BorderColor());
    c.SetBorderColorHot(b.BorderColorHot());
    c.SetBorderColorDown(b.BorderColorDown());
    c.SetColor(b.Color());
    c.SetColorTo(b.ColorTo());
    c.SetColorDown(b.ColorDown());
    c.SetColorDownTo(b.ColorDownTo());
    c.SetColorHot(b.ColorHot());
    c.SetColorHotTo(b.ColorHotTo());
    if (style == tsOffice2010Blue || style == tsOffice2010Silver || style == tsOffice2010Black) {
        c.GlowColorHot = b.ColorHot();
        c.GlowColorDown = b.ColorHot();
    } else {
        c.GlowColorHot = b.ColorDownTo();
        c.GlowColorDown = 0xD5C244;
    }
}

// ---- the display --------------------------------------------------------------------------------

std::optional<long double> TZedAvivezezidEzidurir::ParsedDisplay() const {
    const rtl::FormatSettings& fs = AppFormatSettings();
    QString s = Text();
    // Separators are display formatting that would get in the way of parsing: with a comma as
    // separator, "1,234.5" is read as 1234.5. Text such as "Error" gives nullopt, which lets
    // callers tell it from a real 0.
    if (fs.ThousandSeparator) s.remove(QChar(fs.ThousandSeparator));
    double v = 0;
    if (!rtl::TryStrToFloat(s.toStdString(), v, fs)) return std::nullopt;
    return static_cast<long double>(v);
}

void TZedAvivezezidEzidurir::ShowNumber(long double v) {
    SetFloatValue(static_cast<double>(v));
}

long double TZedAvivezezidEzidurir::Value() {
    if (Text().isEmpty()) SetText(QStringLiteral("0"));
    return ParsedOrZero();
}

void TZedAvivezezidEzidurir::SetValue(long double v) {
    // Only the text changes; the accumulator and pending operator stay, so a caller wanting a
    // fresh calculation also needs ForgetCalculation.
    SetText(ui::AppFormat(QStringLiteral("%g"), {static_cast<double>(v)}));
}

void TZedAvivezezidEzidurir::SetShowThousandSeparator(bool v) {
    if (v == FShowThousandSeparator) return;
    FShowThousandSeparator = v;
    SetEditType(v ? etMoney : etFloat);
    // Writing the value back makes the text already shown take on the format of the new edit type.
    SetFloatValue(GetFloatValue());
}

// ---- the calculator -----------------------------------------------------------------------------

void TZedAvivezezidEzidurir::ApplyPendingOperator() {
    if (Text().isEmpty() || Text() == kError) SetText(QStringLiteral("0"));
    // A display that is no number counts as 0.
    const long double x = ParsedOrZero();
    // Division by zero is caught before the arithmetic. The accumulator becomes 0 and the early
    // return keeps ShowNumber from overwriting the error text.
    if (FPrevop == 3 && x == 0) {
        FPrevval = 0;
        SetText(kError);
        return;
    }
    const long double prev = FPrevval;
    const int op = FPrevop;
    // The arithmetic runs with the status flags cleared; an overflow (or a result the display
    // cannot hold) resets the accumulator to 0.
    FPrevval = rtl::Guarded(
        [&]() -> long double {
            long double r = x;
            switch (op) {
                case 0: r = x + prev; break;
                case 1: r = x * prev; break;
                case 2: r = prev - x; break;
                case 3: r = prev / x; break;
                default: break;
            }
            // Infinity makes Guarded treat a result too large for the display like an overflow and
            // return its fallback, 0.
            return FitsDisplay(r) ? r : static_cast<long double>(INFINITY);
        },
        0.0L);
    ShowNumber(FPrevval);
    // The result stays visible until the next digit, which then starts a new operand instead of
    // extending the result.
    FNewval = true;
}

// The earlier operator is applied before the new one is stored, which gives the left-to-right
// order. The display counts as an operand even if nothing was typed since: 2 + + adds the shown 2
// again and gives 4.
void TZedAvivezezidEzidurir::OperatorStep(int op) {
    ApplyPendingOperator();
    FPrevop = op;
}

void TZedAvivezezidEzidurir::Evaluate() {
    ApplyPendingOperator();
    if (Text().isEmpty()) SetText(QStringLiteral("0"));
    FPrevop = -1;
    // The accumulator is read back from the display, so it takes on any rounding made there. After
    // an error it keeps the 0 set by ApplyPendingOperator.
    if (Text() != kError) FPrevval = ParsedOrZero();
}

void TZedAvivezezidEzidurir::DoPercent() {
    if (Text().isEmpty() || Text() == kError) SetText(QStringLiteral("0"));
    const long double x = ParsedOrZero();
    // The percentage is taken of the accumulator, and the pending operator stays: in 200 + 10 %,
    // the display becomes 200 * 10 / 100 = 20, and = then gives 220.
    const long double r = rtl::Guarded([&] { return FPrevval * x / 100; }, 0.0L);
    SetText(ui::AppFormat(QStringLiteral("%g"), {static_cast<double>(FitsDisplay(r) ? r : 0.0L)}));
}

void TZedAvivezezidEzidurir::ClearAll() {
    SetText(QStringLiteral("0"));
    FPrevval = 0;
    FPrevop = -1;
}

void TZedAvivezezidEzidurir::BeforeCalcAction() {}

// The button's Tag, not its index, selects the action: 0 to 9 are digits, 10 to 18 operators and
// editing keys, 30 to 38 clearing, memory and functions.
void TZedAvivezezidEzidurir::KeypadButtonClick(TControl*, int index) {
    if (!FZvButtonPanel || index < 0 || index >= FZvButtonPanel->Buttons().Count()) return;
    BeforeCalcAction();
    const int t = FZvButtonPanel->Buttons().Items(index).Tag;
    // FDecim is 0 while whole digits are entered, and otherwise the divisor for the next decimal
    // digit. These keys end the decimal entry.
    if ((t >= 10 && t <= 14) || (t >= 16 && t <= 18)) FDecim = 0;
    // Only digits, the sign and the decimal separator are refused when the text is at MaxLength;
    // operators and functions still work. A MaxLength of 0 means no limit.
    if (((t >= 0 && t <= 9) || t == 14 || t == 15) && MaxLength() > 0 && Text().size() == MaxLength()) return;
    if (t >= 0 && t <= 9) {
        const double v = GetFloatValue();
        // A plain 0 is replaced, but a 0 with decimal entry begun is not, or the digits after "0."
        // would be taken as whole numbers.
        if ((v == 0 && FDecim == 0) || FNewval) {
            SetText(QString::number(t));
            FNewval = false;
        } else if (FDecim > 0) {
            // The digit is added at its decimal place: after 3 and the separator, 1 adds 1/10 and
            // 4 adds 4/100, giving 3.14, with FDecim going from 10 to 100 to 1000.
            SetFloatValue(v + static_cast<double>(t) / FDecim);
            FDecim *= 10;
        } else {
            SetFloatValue(v * 10 + t);
        }
    } else {
        const QString dec(QChar(AppFormatSettings().DecimalSeparator));
        switch (t) {
            case 10: OperatorStep(0); break;
            case 11: OperatorStep(2); break;
            case 12: OperatorStep(1); break;
            case 13: OperatorStep(3); break;
            case 14: {
                QString s = Text();
                if (s.contains(QLatin1Char('-')))
                    s.remove(0, 1);
                else
                    s.prepend(QLatin1Char('-'));
                SetText(s);
                break;
            }
            case 15:
                if (!Text().contains(dec)) SetText(Text() + dec);
                FDecim = 10;
                // When a new operand is due, the old result is dropped and entry starts from 0;
                // with FDecim already at 10, a following 5 gives 0.5.
                if (FNewval) SetText(QStringLiteral("0"));
                FNewval = false;
                break;
            case 16:
            case 30:
            case 32: ClearAll(); break;
            case 17: Evaluate(); break;
            case 18: DoPercent(); break;
            case 31:
                // The last character is removed only while no operator is pending. A single digit
                // leaves the text empty, which the calculating methods turn into "0".
                if (FPrevop < 0) {
                    const QString s =
                        QString::fromStdString(rtl::FloatToStr(GetFloatValue(), AppFormatSettings()));
                    SetText(s.left(s.size() - 1));
                }
                break;
            case 33: FMVal = 0; break;
            case 34: ShowNumber(FMVal); break;
            case 35:
                // A display that is not a number leaves the memory unchanged.
                if (const auto v = ParsedDisplay()) FMVal = *v;
                break;
            case 36:
                // The fallback is the old memory, so an overflowing sum keeps what was stored
                // instead of clearing it.
                if (const auto v = ParsedDisplay()) FMVal = rtl::Guarded([&] { return *v + FMVal; }, FMVal);
                break;
            case 37: {
                const double v = GetFloatValue();
                if (v < 0)
                    SetText(kError);
                else
                    SetFloatValue(std::sqrt(v));
                break;
            }
            case 38: {
                const double v = GetFloatValue();
                if (v == 0)
                    SetText(kError);
                else
                    SetFloatValue(1 / v);
                break;
            }
            default: break;
        }
    }
    SetModified(true);
}

// ---- keys ---------------------------------------------------------------------------------------

// The calculator's keys come before the edit field's typing filter, which gets what is left.
void TZedAvivezezidEzidurir::WMChar(TMessage& m) {
    if (!EditorEnabled() || ReadOnly()) {
        TZvCustomDropDown::WMChar(m);
        return;
    }
    char16_t key = static_cast<char16_t>(m.WParam);
    // While the keypad shows, these keys belong to CalcKeyPress; handling them here as well would
    // apply an operator twice.
    if (!KeypadShowing()) {
        switch (key) {
            case u'\r':
            case u'=': Evaluate(); break;
            case u'%': DoPercent(); break;
            case u'*': OperatorStep(1); break;
            case u'+': OperatorStep(0); break;
            case u'-': OperatorStep(2); break;
            case u'/': OperatorStep(3); break;
            case u'C':
            case u'c':
                SetText(QStringLiteral("0"));
                FNewval = true;
                FPrevop = -1;
                break;
            default: break;
        }
    }
    const rtl::FormatSettings& fs = AppFormatSettings();
    // Operator characters have done their work by now and are dropped here, so they do not end up
    // in the text; the minus sign is let through.
    if (!IsNumberChar(key) && key != fs.DecimalSeparator && key != u'\b' && key != u'-') key = 0;
    if (key == 0) return;
    if ((Text() == QLatin1String("0") || FNewval) && IsNumberChar(key)) {
        SetText(QString(QChar(key)));
        key = 0;
        // The caret goes behind the single digit, counting the prefix in front of it. The return
        // keeps the base from inserting the digit a second time.
        SetSel(static_cast<int>(Prefix.size()) + 1, static_cast<int>(Prefix.size()) + 1);
        FNewval = false;
        return;
    }
    // Deleting the last character shows "0" instead of leaving the display empty.
    if (Text().size() == 1 && key == u'\b') {
        SetText(QStringLiteral("0"));
        key = 0;
        SetSel(static_cast<int>(Prefix.size()) + 1, static_cast<int>(Prefix.size()) + 1);
        return;
    }
    if (fs.ThousandSeparator && key == fs.ThousandSeparator) key = 0;
    // A number can hold only one decimal separator, so a second is swallowed.
    if (key == fs.DecimalSeparator && Text().contains(QChar(fs.DecimalSeparator))) key = 0;
    if (!key) return;
    m.WParam = key;
    TZvCustomDropDown::WMChar(m);
}

void TZedAvivezezidEzidurir::DropDownFormKeyPress(char16_t& key) {
    TZvCustomDropDown::DropDownFormKeyPress(key);
    CalcKeyPress(key);
}

void TZedAvivezezidEzidurir::CalcKeyPress(char16_t& key) {
    // GetKeyState returns a negative value while the key is held down.
    const bool alt = GetKeyState(VK_MENU) < 0;
    BeforeCalcAction();
    const rtl::FormatSettings& fs = AppFormatSettings();
    const QString dec(QChar(fs.DecimalSeparator));
    if (key == fs.DecimalSeparator && !Text().contains(dec)) SetText(Text() + dec);
    // A full display stops digits only; operators, Enter and Escape still reach the switch.
    if (IsNumberChar(key) && MaxLength() > 0 && Text().size() == MaxLength()) return;
    switch (key) {
        case u'\r':
            // The result must be in the display before the pop-up closes, as closing with false
            // accepts the text.
            Evaluate();
            DoHideDropDown(false);
            break;
        case 27: DoHideDropDown(true); break;
        case VK_UP:
            if (alt) DoHideDropDown(true);
            break;
        case u'%': DoPercent(); break;
        case u'*': OperatorStep(1); break;
        case u'+': OperatorStep(0); break;
        case u'-': OperatorStep(2); break;
        case u'/': OperatorStep(3); break;
        case u'=': Evaluate(); break;
        case u'C':
        case u'c':
            SetText(QStringLiteral("0"));
            FPrevval = 0;
            FNewval = true;
            FPrevop = -1;
            break;
        default:
            if (key >= u'0' && key <= u'9' && (Text() == QLatin1String("0") || FNewval)) FNewval = false;
            break;
    }
}

void TZedAvivezezidEzidurir::DropDownFormKeyDown(std::uint16_t& key, TShiftState shift) {
    TZvCustomDropDown::DropDownFormKeyDown(key, shift);
    if (key == VK_TAB || key == VK_F4) {
        DoHideDropDown(false);
    } else if (key == VK_BACK) {
        // The error text is replaced as a whole, since cutting one letter would leave a remnant
        // that no longer equals kError.
        if (Text() == kError) {
            SetText(QStringLiteral("0"));
        } else {
            const QString s = Text().left(Text().size() - 1);
            SetText(s.isEmpty() ? QStringLiteral("0") : s);
        }
    }
}

void TZedAvivezezidEzidurir::WMKeyDown(TMessage& m) {
    const auto key = static_cast<std::uint16_t>(m.WParam);
    TZvCustomDropDown::WMKeyDown(m);
    // The check follows the base call because only then is it known whether the deletion emptied
    // the text.
    if (key == VK_DELETE && (Text().isEmpty() || Text() == kError)) SetText(QStringLiteral("0"));
}

void TZedAvivezezidEzidurir::CMEnter(TMessage& m) {
    // With the left button down, focus comes from a click, so the text is not selected as a whole.
    if (AutoSelect() && GetKeyState(VK_LBUTTON) >= 0) SelectAll();
    TZvCustomDropDown::CMEnter(m);
}

}  // namespace grid
