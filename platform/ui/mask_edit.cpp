/*
 * Parses an edit mask into a list of positions, each a literal or an input, and runs a text edit
 * whose content keeps to them. The control stores the displayed text, one character per position
 * with a blank character in empty inputs, so an index in the text is also an index in the mask.
 * Text and SetText convert between that form and the program's value, while EditText and
 * SetEditText work on the displayed form. Typing, deleting, cutting and pasting each build a
 * complete new text and hand it to UserChange. Entering the control saves the text that Reset
 * restores, and leaving it validates the required positions.
 */
#include "platform/ui/mask_edit.h"

#include "platform/ui/application.h"
#include "platform/ui/clipboard.h"

namespace ui {

// Built on the first call and shared by all masks. A mask copies the separators when it is parsed,
// so a change affects masks parsed afterwards.
TMaskSeparators& MaskSeparators() {
    static TMaskSeparators separators;
    return separators;
}

// ---- the mask -------------------------------------------------------------------------------

TEditMask::TEditMask(const QString& editMask) {
    // The mask ends at the first ';' that no '\' escapes; the two fields after it are optional.
    int end = -1;
    for (int i = 0; i < editMask.size(); ++i) {
        if (editMask[i] == QLatin1Char('\\')) {
            ++i;
            continue;
        }
        if (editMask[i] == QLatin1Char(';')) {
            end = i;
            break;
        }
    }
    const QString mask = end < 0 ? editMask : editMask.left(end);
    // For "00-00;0;_" the mask is "00-00", the literals are not saved and the blank is '_'. An
    // empty field keeps the default, and any first field other than "0" turns saving on.
    if (end >= 0) {
        const QStringList fields = editMask.mid(end + 1).split(QLatin1Char(';'));
        if (!fields.isEmpty() && !fields[0].isEmpty()) FSaveLiterals = fields[0] != QLatin1String("0");
        if (fields.size() > 1 && !fields[1].isEmpty()) FBlank = fields[1][0].unicode();
    }
    // The case mode holds from its mark onward and is copied into each position, so one mask can
    // mix modes.
    int caseMode = 0;
    for (int i = 0; i < mask.size(); ++i) {
        const char16_t c = mask[i].unicode();
        TPosition p;
        p.Case = caseMode;
        switch (c) {
            // In these cases "continue" goes to the next mask character and skips the push_back
            // below, so a mark takes up no position. '!' works anywhere in the mask.
            case u'!': FLeadingBlanks = true; continue;
            case u'>': caseMode = 1; continue;
            case u'<':
                if (i + 1 < mask.size() && mask[i + 1] == QLatin1Char('>')) {
                    caseMode = 0;  // "<>": no case change from here
                    ++i;
                } else {
                    caseMode = 2;
                }
                continue;
            case u'\\':
                if (i + 1 >= mask.size()) continue;  // a trailing escape escapes nothing
                p.Literal = mask[++i].unicode();
                break;
            case u'L':
            case u'l':
            case u'A':
            case u'a':
            case u'C':
            case u'c':
            case u'0':
            case u'9':
            case u'#': p.Kind = c; break;
            case u':': p.Literal = MaskSeparators().Time; break;
            case u'/': p.Literal = MaskSeparators().Date; break;
            default: p.Literal = c; break;  // anything else stands for itself
        }
        FPositions.push_back(p);
    }
}

// Returns the character to store, which may differ from the one given, or 0 for a refusal, an
// index outside the mask or a literal position. The case is changed before the test: 'a' at an 'L'
// after '>' comes back as 'A'.
char16_t TEditMask::Accept(int i, char16_t ch) const {
    if (i < 0 || i >= Size()) return 0;
    const TPosition& p = At(i);
    if (p.Kind == 0) return 0;
    QChar q(ch);
    if (p.Case == 1) q = q.toUpper();
    if (p.Case == 2) q = q.toLower();
    bool ok = false;
    switch (p.Kind) {
        case u'L':
        case u'l': ok = q.isLetter(); break;
        case u'A':
        case u'a': ok = q.isLetterOrNumber(); break;
        case u'C':
        case u'c': ok = q.isPrint(); break;
        case u'0':
        case u'9': ok = q >= QLatin1Char('0') && q <= QLatin1Char('9'); break;
        case u'#':
            ok = (q >= QLatin1Char('0') && q <= QLatin1Char('9')) || q == QLatin1Char('+') ||
                 q == QLatin1Char('-');
            break;
        default: break;
    }
    if (ok) return q.unicode();
    // An optional position takes a space (or the blank) as "empty".
    if (!p.Required() && (ch == u' ' || ch == FBlank)) return FBlank;
    return 0;
}

QString TEditMask::EmptyText() const {
    QString s;
    for (const TPosition& p : FPositions) s += QChar(p.Kind ? FBlank : p.Literal);
    return s;
}

// Literals come from the mask, not from the text, and a blank becomes a space so that later
// characters keep their places. With the mask "00-00" and the blank '_', "12-_4" gives "12- 4", or
// "12 4" without literals.
QString TEditMask::TextOf(const QString& editText) const {
    QString out;
    for (int i = 0; i < Size(); ++i) {
        const TPosition& p = At(i);
        if (p.Kind == 0) {
            if (FSaveLiterals) out += QChar(p.Literal);
            continue;
        }
        const QChar c = i < editText.size() ? editText[i] : QChar(FBlank);
        out += c == QChar(FBlank) ? QChar(u' ') : c;
    }
    return out;
}

// Places the characters of `text` into the positions. A text with literals is matched section by
// section (the input positions between two literals); a text without them fills the positions in
// order. With "!" a section that gets fewer characters than it has positions is filled from its
// end. A character a position refuses leaves it blank.
QString TEditMask::EditTextOf(const QString& text, bool withLiterals) const {
    QString out = EmptyText();
    auto put = [&](const std::vector<int>& positions, const QString& chars) {
        const int n = std::min(static_cast<int>(chars.size()), static_cast<int>(positions.size()));
        // Under '!' two characters for four positions get a shift of 2 and land in the last two.
        const int shift = FLeadingBlanks ? static_cast<int>(positions.size()) - n : 0;
        for (int k = 0; k < n; ++k) {
            const int pos = positions[static_cast<std::size_t>(k + shift)];
            const char16_t c = Accept(pos, chars[k].unicode());
            // A refused character still uses up its position, so those after it do not move. Paste
            // differs: it drops the character and tries the next one at the same position.
            out[pos] = QChar(c ? c : FBlank);
        }
    };
    // Without literals all input positions form one section, so the shift for '!' applies to the
    // mask as a whole.
    if (!withLiterals) {
        std::vector<int> inputs;
        for (int i = 0; i < Size(); ++i)
            if (At(i).Kind) inputs.push_back(i);
        put(inputs, text);
        return out;
    }
    int j = 0;
    const int n = static_cast<int>(text.size());
    for (int i = 0; i < Size();) {
        if (At(i).Kind == 0) {
            if (j < n && text[j] == QChar(At(i).Literal)) ++j;
            ++i;
            continue;
        }
        std::vector<int> section;
        int e = i;
        while (e < Size() && At(e).Kind) section.push_back(e++);
        const QChar stop = e < Size() ? QChar(At(e).Literal) : QChar();
        QString chars;
        // With "00-00", "1-23" stops at the '-' after one character and gives "1_-23", while
        // "123-45" fills the section with "12", drops the '3' and gives "12-45". The last section
        // has no closing literal, and the test on e keeps its null stop from being compared.
        while (j < n && chars.size() < static_cast<int>(section.size()) && !(e < Size() && text[j] == stop))
            chars += text[j++];
        // Characters past the section's room, up to its closing literal, are dropped.
        while (j < n && e < Size() && text[j] != stop) ++j;
        put(section, chars);
        i = e;
    }
    return out;
}

// A space counts as empty just as the blank does, and so does a position past the end of a short
// text. Returns -1 when nothing required is missing.
int TEditMask::FirstMissing(const QString& editText) const {
    for (int i = 0; i < Size(); ++i) {
        if (!At(i).Required()) continue;
        const QChar c = i < editText.size() ? editText[i] : QChar(FBlank);
        if (c == QChar(FBlank) || c == QLatin1Char(' ')) return i;
    }
    return -1;
}

// ---- the control ----------------------------------------------------------------------------

TCustomMaskEdit::TCustomMaskEdit(TComponent* owner) : TCustomEdit(owner) {}

void TCustomMaskEdit::SetEditMask(const QString& v) {
    if (v == FEditMask) return;
    // The displayed text and the masked state are read before the mask is replaced. Text shown
    // under a mask contains literals whatever the new mask saves, hence the wasMasked test below.
    const QString old = TControl::Text();
    const bool wasMasked = IsMasked();
    FEditMask = v;
    FMask = TEditMask(v);
    SetMaxLength(IsMasked() ? FMask.Size() : 0);
    if (IsMasked()) TControl::SetText(FMask.EditTextOf(old, wasMasked || FMask.SaveLiterals()));
}

void TCustomMaskEdit::SetEditText(const QString& v) {
    TControl::SetText(IsMasked() ? FMask.EditTextOf(v, true) : v);
}

QString TCustomMaskEdit::Text() const {
    return IsMasked() ? FMask.TextOf(TControl::Text()) : TControl::Text();
}

// Reads the value in the form Text returns it, so a value can be written back: without saved
// literals "12 4" becomes "12-_4" again under "00-00".
void TCustomMaskEdit::SetText(const QString& v) {
    TControl::SetText(IsMasked() ? FMask.EditTextOf(v, FMask.SaveLiterals()) : v);
}

// Text the user has not modified passes unchecked. The caret is put on the first missing position
// before the throw, and CMExit relies on that when it restores the selection.
void TCustomMaskEdit::ValidateEdit() {
    if (!IsMasked() || !Modified()) return;
    const int missing = FMask.FirstMissing(EditText());
    if (missing < 0) return;
    SetSel(missing, missing);
    throw EMaskEditError(MaskEditErrorText);
}

void TCustomMaskEdit::Reset() {
    if (!Modified()) return;
    // The saved text is already in displayed form, so it bypasses the mask conversion.
    TControl::SetText(FFocusText);
    SetModified(false);
}

// The search includes pos itself, while PrevInput starts just before it. In "00-00" NextInput(2)
// is 3 and PrevInput(3) is 1. Both return -1 when no input position is left.
int TCustomMaskEdit::NextInput(int pos) const {
    for (int i = std::max(0, pos); i < FMask.Size(); ++i)
        if (FMask.At(i).Kind) return i;
    return -1;
}

int TCustomMaskEdit::PrevInput(int pos) const {
    for (int i = std::min(pos, FMask.Size()) - 1; i >= 0; --i)
        if (FMask.At(i).Kind) return i;
    return -1;
}

// Deleting never shortens the text, since that would shift characters off their positions.
// Blanking 1 to 4 in "12-34" gives "1_-_4", and an empty range returns the text unchanged.
QString TCustomMaskEdit::Blanked(int from, int to) const {
    QString t = EditText();
    for (int i = std::max(0, from); i < std::min(to, static_cast<int>(t.size())); ++i)
        if (FMask.At(i).Kind) t[i] = QChar(FMask.Blank());
    return t;
}

void TCustomMaskEdit::Paste(const QString& s) {
    QString t = Blanked(SelStart(), SelStart() + SelLength());
    int pos = SelStart();
    for (QChar ch : s) {
        if (ch == QLatin1Char('\r') || ch == QLatin1Char('\n')) break;
        if (pos >= FMask.Size()) break;
        // A literal in the pasted text is stepped over where the mask has the same one, and
        // NextInput skips it otherwise, so "12-34" and "1234" both fill "00-00".
        if (FMask.At(pos).Kind == 0 && ch == QChar(FMask.At(pos).Literal)) {
            ++pos;
            continue;
        }
        const int at = NextInput(pos);
        if (at < 0) break;
        const char16_t c = FMask.Accept(at, ch.unicode());
        if (!c) continue;  // this position refuses it: the character is dropped
        t[at] = QChar(c);
        pos = at + 1;
    }
    const int next = NextInput(pos);
    UserChange(t, next < 0 ? FMask.Size() : next, false);
}

void TCustomMaskEdit::WndProc(TMessage& m) {
    if (IsMasked()) {
        switch (m.Msg) {
            case CM_WANTSPECIALKEY:
                // Claims Escape while there is a change to undo, so that it reaches KeyDown.
                // Otherwise the base class decides.
                if (m.WParam == VK_ESCAPE && Modified()) {
                    m.Result = 1;
                    return;
                }
                break;
            case WM_PASTE:
                // The message ends here even when nothing is pasted, because the base edit's own
                // paste knows nothing of the mask.
                if (!ReadOnly() && Clipboard().HasText()) Paste(Clipboard().AsText());
                return;
            case WM_CUT:
                if (ReadOnly() || PasswordChar() || SelLength() == 0) return;
                // The selection is copied as displayed, with literals and blanks, and must be
                // copied before it is blanked.
                Clipboard().SetAsText(SelText());
                UserChange(Blanked(SelStart(), SelStart() + SelLength()), SelStart(), false);
                return;
            case WM_CLEAR:
                if (!ReadOnly()) UserChange(Blanked(SelStart(), SelStart() + SelLength()), SelStart(), false);
                return;
            default: break;
        }
    }
    TCustomEdit::WndProc(m);
}

void TCustomMaskEdit::KeyDown(std::uint16_t& key, TShiftState shift) {
    TCustomEdit::KeyDown(key, shift);
    if (!IsMasked() || key == 0) return;
    if (key == VK_ESCAPE && Modified()) {
        Reset();
        key = 0;
        return;
    }
    if (key == VK_DELETE && !(shift & ssShift)) {
        if (!ReadOnly()) {
            // Without a selection Delete blanks the first input at or after the caret: at the '-'
            // of "12-34" it gives "12-_4" and the caret stays. When no input follows, from is -1
            // and nothing changes.
            const int from = SelLength() > 0 ? SelStart() : NextInput(CaretIndex());
            const int to = SelLength() > 0 ? SelStart() + SelLength() : from + 1;
            if (from >= 0) UserChange(Blanked(from, to), SelStart(), false);
        }
        key = 0;
    }
}

void TCustomMaskEdit::KeyPress(char16_t& key) {
    TCustomEdit::KeyPress(key);
    if (!IsMasked() || key == 0) return;
    if (key == 8) {
        if (!ReadOnly()) {
            if (SelLength() > 0) {
                UserChange(Blanked(SelStart(), SelStart() + SelLength()), SelStart(), false);
            } else if (const int at = PrevInput(CaretIndex()); at >= 0) {
                // Backspace steps over literals and takes the caret along: from 3 in "12-34" it
                // gives "1_-34" with the caret at 1.
                UserChange(Blanked(at, at + 1), at, false);
            }
        }
        key = 0;
        return;
    }
    if (key < 32) return;  // Ctrl chords and Enter/Esc: the edit's own handling
    const char16_t typed = key;
    // Cleared before the returns below, so a refused or read-only keystroke also counts as
    // handled.
    key = 0;
    if (ReadOnly()) return;
    const int caret = SelLength() > 0 ? SelStart() : CaretIndex();
    // Typing the literal that stands at the caret steps over it.
    if (caret < FMask.Size() && FMask.At(caret).Kind == 0 && typed == FMask.At(caret).Literal &&
        SelLength() == 0) {
        const int next = NextInput(caret);
        SetSel(next < 0 ? FMask.Size() : next, next < 0 ? FMask.Size() : next);
        return;
    }
    const int at = NextInput(caret);
    if (at < 0) return;
    const char16_t c = FMask.Accept(at, typed);
    // A refused character returns before the selection is blanked, so a wrong key does not erase
    // anything.
    if (!c) return;
    QString t = Blanked(SelStart(), SelStart() + SelLength());
    t[at] = QChar(c);
    const int next = NextInput(at + 1);
    // After the last input the caret stays right behind it, before any closing literals: in "(00)"
    // it stops at 3, where Paste would go to 4.
    UserChange(t, next < 0 ? at + 1 : next, true);
}

void TCustomMaskEdit::CMEnter(TMessage& m) {
    // When CMExit takes the focus back, the text from the first entry is kept, otherwise Reset
    // would return to the half-finished one.
    if (!FRefocusing) FFocusText = EditText();
    TCustomEdit::CMEnter(m);
}

// Leaving with a required position empty: the focus comes back (with the caret where the
// validation put it) and the error goes on to the caller.
void TCustomMaskEdit::CMExit(TMessage& m) {
    try {
        ValidateEdit();
    } catch (...) {
        // The anchor is the end of the selection opposite the caret. Both are read before
        // SetFocus, as entering the control may change the selection.
        const int anchor = CaretIndex() == SelStart() ? SelStart() + SelLength() : SelStart();
        const int caret = CaretIndex();
        FRefocusing = true;
        try {
            SetFocus();
        } catch (...) {
            // The flag is cleared on the failure path too, or later entries would no longer save
            // their text.
            FRefocusing = false;
            throw;
        }
        FRefocusing = false;
        SetSel(anchor, caret);
        throw;
    }
    TCustomEdit::CMExit(m);
}

}  // namespace ui
