// The drop-down edit's value: how it is written, read, classified and formatted (numbers, money,
// hexadecimal), normalised when the focus leaves, and how cut, copy and paste are filtered.
#include "grid/dropdowns/drop_down.h"

#include "grid/support/cell_text.h"
#include "platform/rtl/conversions.h"
#include "platform/rtl/format.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/format_settings.h"

#include <cmath>
#include <limits>

namespace grid {

using namespace ui;

namespace {

bool IsAsciiDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool IsHexLetter(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'F') || (u >= u'a' && u <= u'f');
}

// The text without every thousands separator (a locale without one has nothing to remove).
QString WithoutThousands(QString s, char16_t t) {
    // A locale without a thousands separator gives 0 here, and removing QChar(0) would be a search
    // for a character that means nothing.
    if (t) s.remove(QChar(t));
    return s;
}

// The number of a text under the UI layer's settings with the thousands separators removed; 0
// when it is none.
double ParseFloat(const QString& s) {
    const rtl::FormatSettings& fs = AppFormatSettings();
    double v = 0;
    // With "," for thousands and "." for decimals, "1,234.50" is converted as "1234.50".
    // Unreadable text and a real zero both come back as 0, so a caller that must tell them apart
    // has to classify the text first.
    if (!rtl::TryStrToFloat(WithoutThousands(s, fs.ThousandSeparator).toStdString(), v, fs)) return 0;
    return v;
}

// The number at the start of a text in the invariant form (blanks, sign, digits, "." and the
// fraction, an exponent); reading stops at the first character that does not fit and the number
// read so far is the value (0 when no digit was read).
double ParseInvariantPrefix(const QString& s) {
    const int n = static_cast<int>(s.size());
    int i = 0;
    while (i < n && s[i] == QLatin1Char(' ')) ++i;
    // Only accepted characters are collected here, so the converter never sees the rest of the
    // text: "12.5 kg" is converted as "12.5".
    std::string text;
    if (i < n && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-')))
        text += static_cast<char>(s[i++].unicode());
    bool digits = false;
    while (i < n && IsAsciiDigit(s[i])) {
        text += static_cast<char>(s[i++].unicode());
        digits = true;
    }
    if (i < n && s[i] == QLatin1Char('.')) {
        std::string frac = ".";
        int j = i + 1;
        while (j < n && IsAsciiDigit(s[j])) frac += static_cast<char>(s[j++].unicode());
        // The point needs a digit on at least one side: "5." and ".5" are both numbers, while a
        // lone "." adds nothing and ends in the 0 below.
        if (frac.size() > 1 || digits) {
            text += frac;
            digits = digits || frac.size() > 1;
            i = j;
        }
    }
    if (!digits) return 0;
    if (i < n && (s[i] == QLatin1Char('e') || s[i] == QLatin1Char('E'))) {
        // The exponent is built apart and joined only once it has a digit, so "2e" and "2e+" read
        // as 2 and "2e3" reads as 2000.
        std::string exp = "e";
        int j = i + 1;
        if (j < n && (s[j] == QLatin1Char('+') || s[j] == QLatin1Char('-')))
            exp += static_cast<char>(s[j++].unicode());
        bool expDigits = false;
        while (j < n && IsAsciiDigit(s[j])) {
            exp += static_cast<char>(s[j++].unicode());
            expDigits = true;
        }
        if (expDigits) text += exp;
    }
    double v = 0;
    // The invariant settings match the "." accepted above, whatever decimal separator the
    // application settings name.
    if (!rtl::TryStrToFloat(text, v, rtl::FormatSettings::Invariant())) return 0;
    return v;
}

}  // namespace

// Scales the widths to share the available room in proportion, carrying the rounding remainder
// from column to column. For {100, 100, 100} and 200 the total is 301 and each exact width is
// about 66.45; the remainder grows to 0.45, 0.89 and 1.34, so the last column gets the extra
// pixel: 66, 66, 67.
std::vector<int> ProportionalWidths(const std::vector<int>& widths, int available) {
    // Starting at 1 keeps the division below defined for an empty list or columns that are all 0
    // wide.
    int total = 1;
    for (const int w : widths) total += w;
    const double factor = static_cast<double>(available) / total;
    std::vector<int> out;
    out.reserve(widths.size());
    double rest = 0;
    for (const int w : widths) {
        const double exact = factor * w;
        int width = static_cast<int>(std::nearbyint(exact));
        // The remainder turns negative when a width was rounded up; later fractions then make up
        // for that before another pixel is given out.
        rest += exact - width;
        if (rest > 1) {
            ++width;
            rest -= 1;
        }
        out.push_back(width);
    }
    return out;
}

// Classifies by elimination: each character can rule out kinds, and the narrowest kind left wins.
// Under "," and "." separators "12" is an integer, "1,234.5" a decimal and "1F" hexadecimal. Plain
// digits would fit all three, so the integer test has to come first.
int DropDownNumericKind(const QString& s, const rtl::FormatSettings& fs) {
    if (s.isEmpty() || s.count(QLatin1Char('-')) > 1 || s.count(QChar(fs.DecimalSeparator)) > 1)
        return dnkOther;
    const QChar t(fs.ThousandSeparator);
    bool integer = true, decimal = true, hex = true, allDigits = true;
    int lastT = -1;
    for (int i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        const bool digitOrMinus = IsAsciiDigit(c) || c == QLatin1Char('-');
        if (!digitOrMinus) integer = false;
        if (!digitOrMinus && !IsHexLetter(c)) hex = false;
        if (!digitOrMinus) allDigits = false;
        const bool isT = fs.ThousandSeparator && c == t;
        if (!(digitOrMinus || c == QLatin1Char(',') || c == QLatin1Char('.') || isT)) decimal = false;
        if (isT) {
            // Two thousands separators need at least two characters between them: in "1,2,3" they
            // stand at 1 and 3, which rules the decimal out, while in "1,234,567" they stand at 1
            // and 5.
            if (lastT >= 0 && i - lastT <= 2) decimal = false;
            lastT = i;
        }
    }
    if (integer) return dnkInteger;
    if (decimal) return dnkDecimal;
    if (hex && !allDigits) return dnkHex;
    return dnkOther;
}

// ---- reading and writing ------------------------------------------------------------------------

QString TZvCustomDropDown::Text() const {
    QString t = EditText();
    if (!Prefix.isEmpty() && t.startsWith(Prefix)) t.remove(0, Prefix.size());
    // The suffix is looked for in what the prefix removal left, so when both are "$" a text of
    // just "$" is stripped once.
    if (!Suffix.isEmpty() && t.endsWith(Suffix)) t.chop(Suffix.size());
    return t;
}

// Bypasses SetText: no prefix, suffix or number format is added, and FOldText and FIsModified are
// not touched here.
void TZvCustomDropDown::SetRawText(const QString& value) {
    TCustomMaskEdit::SetText(value);
}

// With FPrecision 2 and type 'n' the format is "%.2n". Callers must deal with a negative precision
// themselves, as SetFloatValue does with its general format.
QString TZvCustomDropDown::FormatFloat(double value, char16_t type) const {
    return ui::AppFormat(QStringLiteral("%.") + QString::number(FPrecision) + QChar(type), {value});
}

// Turns a bare value into the edit text: an empty numeric value becomes "0", decimals are
// formatted, and prefix and suffix go on last. The modified flag ends up cleared, so a method that
// stands for a change by the user must call SetModified(true) after this, not before.
void TZvCustomDropDown::SetText(const QString& value) {
    QString v = value;
    const bool numeric =
        FEditType == etNumeric || FEditType == etFloat || FEditType == etMoney || FEditType == etHex;
    if (v.isEmpty() && numeric) v = QStringLiteral("0");
    if (FPrecision > 0 && !v.isEmpty() && v != QLatin1String("Error")) {
        // Money goes through 'n', which groups thousands: "1234.5" with precision 2 becomes
        // "1,234.50". A float goes through 'f' and stays ungrouped.
        if (FEditType == etMoney) v = FormatFloat(ParseFloat(v), u'n');
        if (FEditType == etFloat) v = FormatFloat(ParseFloat(v), u'f');
    }
    if (FEditType == etHex) v = UpperCaseText(v);
    TCustomMaskEdit::SetText(Prefix + v + Suffix);
    // The value is remembered without prefix and suffix, in the form Text() returns.
    FOldText = v;
    SetModified(false);
}

void TZvCustomDropDown::SetModified(bool value) {
    // While loading, or when the user cannot edit, neither flag changes, not even to false.
    if (IsLoading() || !FEditorEnabled || ReadOnly()) return;
    TCustomMaskEdit::SetModified(value);
    FIsModified = value;
}

// Writes the whole edit text directly (typing rewrites and money regrouping); the native edit's
// Modified flag stays as it was.
void TZvCustomDropDown::WriteEditText(const QString& text, int caret) {
    const bool modified = TCustomMaskEdit::Modified();
    TCustomMaskEdit::SetText(text);
    TCustomMaskEdit::SetModified(modified);
    // The caret position counts from the start of the whole edit text, prefix included, and the
    // selection is left empty.
    SetSel(caret, caret);
}

double TZvCustomDropDown::GetFloatValue() const {
    const QString v = Text();
    const rtl::FormatSettings& fs = AppFormatSettings();
    switch (FEditType) {
        // A plain string is read with "." as its decimal point and may have trailing text; the
        // number types follow the application settings and need the whole text to convert.
        case etString: return ParseInvariantPrefix(v);
        case etNumeric:
        case etFloat:
            if (v.isEmpty() || v == QLatin1String("Error") || v == QLatin1String("-")) return 0;
            return ParseFloat(v);
        case etMoney: {
            QString m = WithoutThousands(v, fs.ThousandSeparator);
            // A separator just typed at the end, as in "12.", is dropped so the amount still reads
            // as 12 during typing.
            if (m.endsWith(QChar(fs.DecimalSeparator))) m.chop(1);
            if (m.isEmpty() || m == QLatin1String("-")) return 0;
            return ParseFloat(m);
        }
        case etHex: {
            // Digits are added from the right with a growing power of 16: "1F" gives 15 + 1 * 16 =
            // 31. The sum is a double, so integers are exact only up to 2^53.
            double result = 0, power = 1;
            for (int i = static_cast<int>(v.size()) - 1; i >= 0; --i) {
                const QChar c = v[i];
                int d = 0;
                // Setting bit 0x20 folds a letter to lower case, so "F" and "f" both give 5 + 10 =
                // 15.
                if (IsAsciiDigit(c))
                    d = c.unicode() - u'0';
                else if (IsHexLetter(c))
                    d = (c.unicode() | 0x20) - u'a' + 10;
                result += d * power;
                power *= 16;
            }
            return result;
        }
        default: return 0;
    }
}

// Writes through SetText, which formats float and money once more. A negative FPrecision selects
// the general "%g" form instead of a fixed number of decimals.
void TZvCustomDropDown::SetFloatValue(double value) {
    const bool general = FPrecision < 0;
    switch (FEditType) {
        case etString:
        case etFloat:
            SetText(general ? ui::AppFormat(QStringLiteral("%g"), {value}) : FormatFloat(value, u'f'));
            break;
        case etNumeric:
            SetText(general ? ui::AppFormat(QStringLiteral("%g"), {value}) : FormatFloat(value, u'n'));
            break;
        case etMoney:
            SetText(general ? ui::AppFormat(QStringLiteral("%g"), {value}) : FormatFloat(value, u'f'));
            // SetText groups money whenever the precision is above 0; this second pass makes the
            // grouping follow AutoThousandSeparator.
            FormatMoney();
            break;
        case etHex: {
            // A value outside the 64-bit range has no hexadecimal text: the text stays.
            const double t = std::trunc(value);
            // The check must precede the cast, as converting an out-of-range double to an integer
            // is undefined. The upper bound is exclusive because 2^63 is a valid double but one
            // more than long long can hold.
            if (std::isfinite(t) && t >= -9223372036854775808.0 && t < 9223372036854775808.0)
                SetText(ui::AppFormat(QStringLiteral("%x"), {static_cast<long long>(t)}));
            break;
        }
        default: break;
    }
    // This has to follow SetText, which clears the flag.
    SetModified(true);
}

void TZvCustomDropDown::SetIntValue(int value) {
    switch (FEditType) {
        case etNumeric:
        case etFloat: SetText(QString::number(value)); break;
        case etMoney:
            SetText(QString::number(value));
            FormatMoney();
            break;
        case etHex: SetText(ui::AppFormat(QStringLiteral("%x"), {value})); break;
        default: break;
    }
    SetModified(true);
}

// Regroups only the whole part and puts the sign and the typed fraction back around it. With
// grouping on, "-1234.5" splits into "-", 1234 and ".5" and becomes "-1,234.5".
void TZvCustomDropDown::FormatMoney() {
    QString v = Text();
    if (v.isEmpty()) return;
    const rtl::FormatSettings& fs = AppFormatSettings();
    const int oldLength = static_cast<int>(v.size());
    const int s = SelStart();
    QString sign;
    // The sign comes from the text, not the number, so "-0.5" keeps its minus although its whole
    // part is 0.
    if (v.startsWith(QLatin1Char('-'))) sign = QStringLiteral("-");
    const int d = static_cast<int>(v.indexOf(QChar(fs.DecimalSeparator)));
    const QString fraction = d >= 0 ? v.mid(d, 255) : QString();
    // Truncating first keeps the formatter from rounding up: 1234.999 must give 1234, since its
    // fraction is appended from the text.
    const double whole = std::trunc(std::fabs(GetFloatValue()));
    QString integer =
        ui::AppFormat(AutoThousandSeparator ? QStringLiteral("%n") : QStringLiteral("%f"), {whole});
    const int cut = static_cast<int>(integer.indexOf(QChar(fs.DecimalSeparator)));
    if (cut >= 0) integer.truncate(cut);
    const QString value = sign + integer + fraction;
    const QString text = Prefix + value + Suffix;
    // The regrouping is part of the change that asked for it: it fires no change of its own.
    if (text != EditText()) FBlockChange = true;
    // The caret moves by the change in length and so keeps its distance from the end: after the 4
    // of "1234" it goes from 4 to 5 in "1,234".
    WriteEditText(text, s + (static_cast<int>(value.size()) - oldLength));
}

void TZvCustomDropDown::SetEditType(TDropDownEditType value) {
    if (value == FEditType) return;
    FEditType = value;
    if (value == etPassword) {
        SetPasswordChar(u'*');
        CanUndoEdits = false;
    } else {
        SetPasswordChar(0);
    }
    // The text is judged after the type has changed, because the setters below write in the format
    // of the new FEditType.
    const int kind = DropDownNumericKind(Text(), AppFormatSettings());
    switch (value) {
        case etNumeric:
            if (kind != dnkInteger) SetIntValue(0);
            break;
        case etFloat:
        case etMoney:
            if (kind == dnkOther) SetFloatValue(0);
            break;
        case etHex:
            // Plain digits are valid hexadecimal too, so an integer text is kept.
            if (kind != dnkInteger && kind != dnkHex) SetIntValue(0);
            break;
        default: break;
    }
    if ((ComponentState() & csDesigning) && value == etFloat && FPrecision == 0) SetPrecision(2);
}

void TZvCustomDropDown::SetPrecision(int value) {
    if (value == FPrecision || !(FEditType == etString || FEditType == etFloat || FEditType == etMoney))
        return;
    // The new precision must be stored before the value is written again, since that rewriting is
    // what gives the text its new decimals.
    FPrecision = value;
    if (DropDownNumericKind(Text(), AppFormatSettings()) == dnkOther)
        SetFloatValue(0);
    else
        SetFloatValue(GetFloatValue());
}

// ---- focus loss ---------------------------------------------------------------------------------

void TZvCustomDropDown::NormaliseOnExit() {
    const bool empty = Text().isEmpty();
    const bool decimal = FEditType == etFloat || FEditType == etMoney;
    if (decimal && FPrecision > 0 && !(empty && AllowNumericNullValue)) {
        // Reformatting "1.5" to "1.50" is no edit by the user, so both flags are saved and put
        // back. FIsModified is restored directly because SetModified would write the two together.
        const bool modified = FIsModified;
        const bool native = TCustomMaskEdit::Modified();
        SetFloatValue(GetFloatValue());
        FIsModified = modified;
        TCustomMaskEdit::SetModified(native);
    }
    if (FEditType == etNumeric && Text().isEmpty() && !AllowNumericNullValue) SetText(QStringLiteral("0"));
    // Reached with an empty text only when FPrecision is 0 or less; otherwise the block above has
    // already written a number.
    if (decimal && Text().isEmpty() && !AllowNumericNullValue) SetFloatValue(0);
}

void TZvCustomDropDown::WMKillFocus(TMessage& m) {
    // Normalising comes first, so the base handles the focus loss with the final text in place.
    if (!IsLoading()) NormaliseOnExit();
    TCustomMaskEdit::WMKillFocus(m);
    if (!FEditorEnabled) Invalidate();
}

// ---- clipboard ----------------------------------------------------------------------------------

void TZvCustomDropDown::Cut() {
    if (!FEditorEnabled || ReadOnly()) return;
    bool allow = true;
    // Keeps OnClipboardCopy quiet if the cut passes through Copy, so one cut does not also report
    // a copy.
    FBlockCopy = true;
    // SelStart counts the prefix but Text() does not, hence the shift; a selection that begins
    // inside the prefix is taken from 0.
    if (OnClipboardCut)
        OnClipboardCut(
            this, Text().mid(std::max(0, SelStart() - static_cast<int>(Prefix.size())), SelLength()), allow);
    if (allow) {
        TMessage m{WM_CUT, 0, 0, 0};
        TCustomMaskEdit::WndProc(m);
    }
    FBlockCopy = false;
}

void TZvCustomDropDown::Copy() {
    bool allow = true;
    if (OnClipboardCopy && !FBlockCopy)
        OnClipboardCopy(
            this, Text().mid(std::max(0, SelStart() - static_cast<int>(Prefix.size())), SelLength()), allow);
    FBlockCopy = false;
    if (allow) {
        TMessage m{WM_COPY, 0, 0, 0};
        TCustomMaskEdit::WndProc(m);
    }
}

// Builds the text the paste would give and tests it before anything is written, so a refused paste
// leaves the edit as it was.
void TZvCustomDropDown::Paste() {
    if (ReadOnly() || !Clipboard().HasText()) return;
    const QString clip = Clipboard().AsText();
    const QString value = Text();
    const int p = static_cast<int>(Prefix.size());
    // The selection is moved from edit-text to value positions and clamped, so that it never
    // reaches into the prefix or suffix.
    const int start = std::clamp(SelStart() - p, 0, static_cast<int>(value.size()));
    const int length = std::min(SelLength(), static_cast<int>(value.size()) - start);
    QString next = value;
    next.replace(start, length, clip);
    bool allow = true;
    if (OnClipboardPaste) OnClipboardPaste(this, next, allow);
    if (!allow) return;
    // The replaced selection does not count: with a limit of 10, 5 characters pasted over 3 of 8
    // make exactly 10 and fit.
    if (MaxLength() > 0 && clip.size() + value.size() - length > MaxLength()) return;
    const rtl::FormatSettings& fs = AppFormatSettings();
    const int kind = DropDownNumericKind(next, fs);
    const bool minus = next.contains(QLatin1Char('-'));
    auto allOf = [&](auto pred) {
        for (QChar c : next)
            if (!pred(c)) return false;
        return true;
    };
    switch (FEditType) {
        case etString:
        case etPassword: SetText(next); break;
        case etNumeric:
            if (kind != dnkInteger || (minus && !Signed)) return;
            SetText(next);
            SetModified(true);
            break;
        case etFloat:
        case etMoney:
            if (kind == dnkOther || (FPrecision == 0 && clip.contains(QChar(fs.DecimalSeparator)))) return;
            if (!Signed && minus) return;
            SetText(next);
            // Reading the value back and writing it gives the pasted number the same form as one
            // set by code, money grouping included.
            SetFloatValue(GetFloatValue());
            SetModified(true);
            break;
        case etUppercase: SetText(UpperCaseText(next)); break;
        case etLowerCase: SetText(LowerCaseText(next)); break;
        case etMixedCase: SetText(ProperCaseText(next)); break;
        case etAlphaNumeric:
            if (!allOf([](QChar c) { return IsAsciiDigit(c) || (c.unicode() < 128 && c.isLetter()); }))
                return;
            SetText(next);
            break;
        case etValidChars:
            if (!allOf([this](QChar c) { return ValidChars.contains(c); })) return;
            SetText(next);
            break;
        case etRange:
        case etHex: return;
    }
    // Grouping may have shifted the pasted part, so its position is no longer known and the whole
    // text is selected.
    if (FEditType == etMoney && Text().size() > 3) {
        SelectAll();
    } else if (length > 0) {
        SetSel(p + start, p + start + static_cast<int>(clip.size()));
    } else {
        SetSel(p + start + static_cast<int>(clip.size()), p + start + static_cast<int>(clip.size()));
    }
    if (FEditType == etString || FEditType == etPassword || FEditType == etUppercase ||
        FEditType == etLowerCase || FEditType == etMixedCase)
        SetModified(true);
}

}  // namespace grid
