// The drop-down edit's typing rules: the character filter of each edit type (integers, decimals,
// money, hexadecimal, ranges, character sets, forced case), the caret rules that keep the caret out
// of the prefix and the suffix, the mouse rules and focus entry.
#include "grid/dropdowns/drop_down.h"

#include "grid/support/cell_text.h"
#include "platform/ui/application.h"
#include "platform/ui/format_settings.h"
#include "platform/ui/forms.h"

#include <climits>

namespace grid {

using namespace ui;

namespace {

bool IsDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

bool IsRangeSeparator(QChar c) {
    return c == QLatin1Char(',') || c == QLatin1Char('-') || c == QLatin1Char(';');
}

bool IsNumberType(TDropDownEditType t) {
    return t == etNumeric || t == etFloat || t == etMoney;
}

}  // namespace

// ---- selection helpers --------------------------------------------------------------------------

void TZvCustomDropDown::SelectAll() {
    const int p = static_cast<int>(Prefix.size());
    SetSel(p, p + static_cast<int>(Text().size()));
}

void TZvCustomDropDown::SelectAfterDecimal() {
    const int p = static_cast<int>(Prefix.size());
    const int d = static_cast<int>(Text().indexOf(QChar(AppFormatSettings().DecimalSeparator)));
    const int at = d >= 0 ? p + d + 1 : p;
    SetSel(at, at);
}

void TZvCustomDropDown::SelectBeforeDecimal() {
    const int p = static_cast<int>(Prefix.size());
    const int d = static_cast<int>(Text().indexOf(QChar(AppFormatSettings().DecimalSeparator)));
    const int at = d >= 0 ? p + d : p;
    SetSel(at, at);
}

// The 1-based position of D in the value without thousands separators (its length + 1 when it
// has none), one less for a signed number's "-": one more than the number of integer digits.
int TZvCustomDropDown::IntegerDigitsPos(const QString& value) const {
    const rtl::FormatSettings& fs = AppFormatSettings();
    QString v = value;
    if (fs.ThousandSeparator) v.remove(QChar(fs.ThousandSeparator));
    const int d = static_cast<int>(v.indexOf(QChar(fs.DecimalSeparator)));
    int n = d >= 0 ? d + 1 : static_cast<int>(v.size()) + 1;
    if (Signed && IsNumberType(FEditType) && value.contains(QLatin1Char('-'))) --n;
    return n;
}

// A decimal or thousands separator may be typed only exactly three digits after the last
// thousands separator: walks the separators from the left with the caret's value position.
bool TZvCustomDropDown::SeparatorGroupingFails() const {
    const QChar t(AppFormatSettings().ThousandSeparator);
    QString rest = Text();
    int b = SelStart() - static_cast<int>(Prefix.size());
    int smallest = INT_MAX;
    for (;;) {
        const int c = static_cast<int>(rest.indexOf(t)) + 1;
        if (c == 0) break;
        const int distance = std::abs(c - b);
        smallest = std::min(smallest, distance);
        if (distance < 3) return true;
        if (c < b) b -= c;
        rest = rest.mid(c);
    }
    return smallest != INT_MAX && smallest > 3;
}

bool TZvCustomDropDown::RangeSeparatorAllowed() const {
    const int s = SelStart();
    if (s <= Prefix.size()) return false;
    const QString t = EditText() + QLatin1Char(' ');
    return !IsRangeSeparator(t[s - 1]) && !IsRangeSeparator(t[s]);
}

// "-" in a number: the whole value selected (or none) becomes "-"; otherwise a leading "-" goes
// or comes. The prefix and the suffix stay around the value.
void TZvCustomDropDown::ToggleSign() {
    const QString value = Text();
    const int p = static_cast<int>(Prefix.size());
    if (SelLength() == value.size()) {
        UserChange(Prefix + QLatin1Char('-') + Suffix, p + 1, false);
        return;
    }
    const int s = SelStart();
    if (value.contains(QLatin1Char('-'))) {
        UserChange(Prefix + value.mid(1) + Suffix, s > 0 && s > p ? s - 1 : p, false);
    } else {
        UserChange(Prefix + QLatin1Char('-') + value + Suffix, s + 1, false);
        SetModified(true);
    }
}

// ---- the character filter -----------------------------------------------------------------------

// The decimal rules of etFloat and etMoney: true when the character goes on to the edit (the
// selection may have been set to overwrite a decimal), false when it was refused or handled here.
bool TZvCustomDropDown::DecimalChar(char16_t& ch) {
    const rtl::FormatSettings& fs = AppFormatSettings();
    const char16_t d = fs.DecimalSeparator, t = fs.ThousandSeparator;
    const bool money = FEditType == etMoney;
    const QString value = Text();
    const int p = static_cast<int>(Prefix.size());
    const int s = SelStart();
    const int b = s - p;
    const QString selected = SelText();
    const bool control = ch == 8 || ch == 9 || ch == 13;
    if (money) {
        if (!(control || ch == u'-' || IsDigit(ch) || ch == d)) return false;
    } else {
        if ((ch == u',' || ch == u'.') && ch != d && ch != t) return false;
        if (!(control || ch == u',' || ch == u'-' || ch == u'.' || IsDigit(ch))) return false;
    }
    if (ch == d && (money || !selected.contains(QChar(d)))) {
        if (value.contains(QChar(d)) || FPrecision == 0) {
            if (FPrecision > 0) {
                if (money && !value.isEmpty() && SelLength() == value.size()) SetText(QStringLiteral("0,0"));
                SelectAfterDecimal();
            }
            return false;
        }
    }
    if (!money && ch == u',' && value.contains(QLatin1Char(',')) && !selected.contains(QLatin1Char(',')) &&
        t != u',')
        return false;
    if ((ch == t || ch == d) && t && value.contains(QChar(t)) && SeparatorGroupingFails()) return false;
    if (FPrecision > 0 && SelLength() == 0 && (IsDigit(ch) || ch == d)) {
        const int at = static_cast<int>(value.indexOf(QChar(d)));
        const int n = static_cast<int>(value.size());
        if (at >= 0 && b >= at && n - (at + 1) >= FPrecision && n - b <= FPrecision) {
            // The decimals are complete: a digit overwrites the next one, nothing is added.
            if (!(IsDigit(ch) && b > at && b < n)) return false;
            SetSel(s, s + 1);
        }
    }
    if (ch == d && b == 0 && value.isEmpty()) {
        UserChange(Prefix + QLatin1Char('0') + QChar(d) + Suffix, p + 2, false);
        SetModified(true);
        return false;
    }
    if (ch == u'-' && SelLength() == 0) {
        ToggleSign();
        SetModified(true);
        return false;
    }
    return true;
}

void TZvCustomDropDown::WMChar(TMessage& m) {
    if (!FEditorEnabled) return;
    // A read-only edit changes nothing: the edit's own handling (copying still works).
    if (ReadOnly()) {
        TCustomMaskEdit::WMChar(m);
        return;
    }
    // The change notification is dropped only for the change this keystroke makes; a refused
    // character must not swallow the next one's.
    struct TBlockEnd {
        bool& Flag;
        ~TBlockEnd() { Flag = false; }
    } blockEnd{FBlockChange};

    const rtl::FormatSettings& fs = AppFormatSettings();
    const char16_t d = fs.DecimalSeparator;
    char16_t ch = static_cast<char16_t>(m.WParam);
    const bool ctrl = GetKeyState(VK_CONTROL) < 0;
    const int p = static_cast<int>(Prefix.size());
    const QString value = Text();
    auto inherited = [&] {
        m.WParam = ch;
        TCustomMaskEdit::WMChar(m);
    };

    const bool wholeSelected = SelLength() == value.size() && !value.isEmpty();
    if (wholeSelected) FBlockChange = true;
    if (ch == 13 && ctrl) return;
    if (ch == 13) {
        char16_t copy = 13;
        if (OnKeyPress) OnKeyPress(this, copy);
        if (!DefaultHandling && Parent()) {
            PostMessage(Parent(), WM_KEYDOWN, VK_RETURN, 0);
            TForm* form = GetParentForm(this);
            if (form && form->KeyPreview) {
                ch = 0;
                inherited();
            } else {
                PostMessage(Parent(), WM_KEYUP, VK_RETURN, 0);
            }
        }
        return;
    }
    if (ch == 27) {
        if (!DefaultHandling && Parent()) {
            TForm* form = GetParentForm(this);
            if (form && form->KeyPreview) {
                inherited();
                return;
            }
            PostMessage(Parent(), WM_KEYDOWN, VK_ESCAPE, 0);
            PostMessage(Parent(), WM_KEYUP, VK_ESCAPE, 0);
        }
        if (!CanUndoEdits) {
            inherited();
            return;
        }
    }
    if (ch == 3 || ch == 22 || ch == 24) {
        inherited();
        return;
    }
    // The numeric keypad's decimal key (its scan code has bit 6 set) types D.
    if (ExcelStyleDecimalSeparator && (ch == u'.' || ch == u',') && (m.LParam & (1 << 22))) ch = d;
    if (ch == 8 && p > 0 && SelLength() == 0 && SelStart() <= p) return;
    if (LengthLimit > 0) {
        const int n = IntegerDigitsPos(value);
        const QString edit = EditText();
        const int at = static_cast<int>(edit.indexOf(QChar(d)));
        const int decimalPos = at >= 0 ? at + 1 : static_cast<int>(edit.size()) + 1;
        if (n > LengthLimit && SelLength() == 0 && SelStart() < decimalPos) {
            const bool sign = ch == u'-' && Signed && IsNumberType(FEditType);
            if (!(ch == 8 || ch == d || sign)) return;
        }
    }
    if (ch == 8) {
        inherited();
        if (Text().isEmpty() && wholeSelected) Change();
        return;
    }
    if (ctrl && ch == 10) return;
    if (ch == u'-' && IsNumberType(FEditType) && !Signed) return;

    const bool control = ch == 8 || ch == 9 || ch == 13;
    switch (FEditType) {
        case etString:
        case etPassword:
            SetModified(true);
            inherited();
            break;
        case etUppercase:
        case etLowerCase:
            ch = FEditType == etUppercase ? QChar(ch).toUpper().unicode() : QChar(ch).toLower().unicode();
            inherited();
            break;
        case etMixedCase: {
            const int s = SelStart();
            const QString before = EditText();
            inherited();
            if (EditText() != before) {
                // One change for the user: undo goes back to the text before the keystroke.
                UserChange(Prefix + ProperCaseText(Text()) + Suffix, s + 1, true);
            }
            break;
        }
        case etAlphaNumeric:
        case etValidChars:
        case etHex: {
            bool in = false;
            if (FEditType == etValidChars)
                in = ch == 8 || ValidChars.contains(QChar(ch));
            else if (FEditType == etAlphaNumeric)
                in = control || IsDigit(ch) || (ch >= u'A' && ch <= u'Z') || (ch >= u'a' && ch <= u'z');
            else
                in = control || ch == u'-' || IsDigit(ch) || (ch >= u'A' && ch <= u'F') ||
                     (ch >= u'a' && ch <= u'f');
            if (in) {
                SetModified(true);
                inherited();
            }
            break;
        }
        case etNumeric:
            if (ch == u'-')
                ToggleSign();
            else if (control || IsDigit(ch) || ctrl)
                inherited();
            break;
        case etRange: {
            const bool separator = ch == u',' || ch == u'-' || ch == u';';
            if (!(control || separator || IsDigit(ch))) break;
            if (separator && !RangeSeparatorAllowed()) break;
            SetModified(true);
            inherited();
            break;
        }
        case etFloat:
        case etMoney: {
            if (!DecimalChar(ch)) break;
            inherited();
            if (FEditType == etMoney) {
                const QString v = Text();
                if (!v.isEmpty() && v != QLatin1String("-") && ch != d) {
                    if (TCustomMaskEdit::Modified()) SetModified(true);
                    FormatMoney();
                }
            }
            break;
        }
    }
    if (TCustomMaskEdit::Modified()) SetModified(true);
}

// ---- editing keys -------------------------------------------------------------------------------

// The prefix and suffix rules of an editable edit's key-down: true when the key gets no further
// handling (dropped, or consumed here).
bool TZvCustomDropDown::EditKeyDown(std::uint16_t key) {
    const int p = static_cast<int>(Prefix.size());
    const QString value = Text();
    // The value ends after the prefix and the value, where the suffix starts.
    const int valueEnd = p + static_cast<int>(value.size());
    const int selEnd = SelStart() + SelLength();
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    const bool suffix = !Suffix.isEmpty();
    if (key == VK_RIGHT && suffix && selEnd >= valueEnd) return true;
    if (key == VK_DELETE && suffix) {
        if (selEnd >= valueEnd && SelLength() == 0) return true;
        SetModified(true);
    }
    if (key == VK_LEFT && p > 0 && selEnd <= p) return true;
    if (key == VK_END && suffix) {
        if (shift)
            SetSel(SelStart(), valueEnd);
        else
            SetSel(valueEnd, valueEnd);
        return true;
    }
    if (key == VK_HOME && p > 0) {
        if (shift)
            SetSel(valueEnd, p);
        else
            SetSel(p, p);
        return true;
    }
    if (key == VK_BACK && p > 0) {
        if (SelStart() <= p + 1) return true;
        SetModified(true);
    }
    if (key == VK_DELETE && SelStart() >= p) {
        QString next = value;
        next.remove(SelStart() - p, SelLength() > 0 ? SelLength() : 1);
        // Deleting the decimal separator may not merge too many integer digits.
        if (LengthLimit > 0 && IntegerDigitsPos(next) - 1 > LengthLimit) return true;
        SetModified(true);
    }
    return false;
}

void TZvCustomDropDown::EditKeyDownAfter(std::uint16_t key) {
    if (key == VK_DELETE && FEditType == etMoney) FormatMoney();
    const int p = static_cast<int>(Prefix.size());
    if (p > 0 && CaretIndex() < p) SetSel(p, p);
}

// ---- the mouse ----------------------------------------------------------------------------------

// A press inside the selection of the focused edit is kept for the release (the selection stays
// until then); true when the press is not to be passed on.
bool TZvCustomDropDown::MouseDownInSelection(TMessage& m) {
    if (!FEditorEnabled || !Focused() || SelLength() == 0) return false;
    const int at = LoWord(static_cast<std::uint32_t>(Perform(EM_CHARFROMPOS, 0, m.LParam)));
    if (at < SelStart() || at > SelStart() + SelLength()) return false;
    FButtonDown = true;
    return true;
}

void TZvCustomDropDown::MouseUpInSelection(TMessage& m) {
    if (FButtonDown) {
        FButtonDown = false;
        const int at = LoWord(static_cast<std::uint32_t>(Perform(EM_CHARFROMPOS, 0, m.LParam)));
        SetSel(at, at);
    }
}

void TZvCustomDropDown::ClampCaretToValue() {
    const int p = static_cast<int>(Prefix.size());
    if (p > 0 && SelStart() < p) {
        SelectAll();
        return;
    }
    if (Suffix.isEmpty()) return;
    const int valueEnd = p + static_cast<int>(Text().size());
    if (CaretIndex() > valueEnd && SelLength() == 0)
        SetSel(valueEnd, valueEnd);
    else if (SelStart() + SelLength() > valueEnd)
        SetSel(SelStart(), valueEnd);
}

// ---- focus entry --------------------------------------------------------------------------------

void TZvCustomDropDown::WMSetFocus(TMessage& m) {
    TCustomMaskEdit::WMSetFocus(m);
    if (IsLoading()) return;
    if (FEditorEnabled) {
        FOldString = Text();
        if (AutoSelect())
            SelectAll();
        else if (FEditType == etFloat || FEditType == etMoney)
            SelectBeforeDecimal();
    } else {
        Invalidate();
    }
}

void TZvCustomDropDown::CMEnter(TMessage& m) {
    TCustomMaskEdit::CMEnter(m);
    if (AutoSelect() && GetKeyState(VK_LBUTTON) >= 0) SelectAll();
}

}  // namespace grid
