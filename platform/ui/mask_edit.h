#pragma once
// The masked edit: an edit whose text follows an edit mask in the framework's syntax.
//
//   EditMask = mask [";" save-literals [";" blank]]
//   save-literals: "0" keeps the literals out of Text, anything else (or nothing) keeps them in;
//   blank: the character shown in an empty position ("_" when not given).
//   In the mask: L letter, l optional letter; A letter or digit, a optional; C any character,
//   c optional; 0 digit, 9 optional digit; # optional digit, "+" or "-"; ">" upper case from
//   here, "<" lower case, "<>" neither; "\" makes the next character a literal; "!" puts the
//   blanks of a shorter text before it (leading) instead of after it; ":" and "/" are the time
//   and date separators (MaskSeparators); every other character is a literal.
//
// EditText is what the edit shows: every position, literals included, empty positions as the
// blank. Text is EditText with empty positions as spaces and, unless the literals are saved,
// without the literals. Typing overwrites and skips literals; Backspace and Delete blank; a paste
// fills position after position, dropping characters a position refuses; leaving the edit with a
// required position empty after a change raises EMaskEditError and keeps the focus; Esc in a
// changed edit brings back its text at focus entry.
#include "platform/rtl/exceptions.h"
#include "platform/ui/edit.h"

#include <vector>

namespace ui {

ZELTO_EXCEPTION_CLASS(EMaskEditError, rtl::Exception);

// The text the refused leaving raises.
inline constexpr const char* MaskEditErrorText = "Invalid input value. Press Esc to abandon the changes.";

// The separators ":" and "/" of a mask stand for (the locale's; ':' and '/' by default).
struct TMaskSeparators {
    char16_t Time = u':';
    char16_t Date = u'/';
};
TMaskSeparators& MaskSeparators();

// One parsed mask: its positions and the two flags.
class TEditMask {
public:
    struct TPosition {
        char16_t Kind = 0;  // 0 for a literal, else one of L l A a C c 0 9 #
        char16_t Literal = 0;
        int Case = 0;  // 1 upper, 2 lower
        bool Required() const { return Kind == u'L' || Kind == u'A' || Kind == u'C' || Kind == u'0'; }
    };
    TEditMask() = default;
    explicit TEditMask(const QString& editMask);
    bool Empty() const { return FPositions.empty(); }
    int Size() const { return static_cast<int>(FPositions.size()); }
    const TPosition& At(int i) const { return FPositions[static_cast<std::size_t>(i)]; }
    bool SaveLiterals() const { return FSaveLiterals; }
    char16_t Blank() const { return FBlank; }
    bool LeadingBlanks() const { return FLeadingBlanks; }
    // The character a position takes for a typed one (case applied), or 0 when it refuses it.
    char16_t Accept(int i, char16_t ch) const;
    // The EditText of nothing typed.
    QString EmptyText() const;
    // EditText -> Text, and a text -> EditText (`withLiterals`: the text has the literals in it,
    // as an EditText has and a Text has when the literals are saved).
    QString TextOf(const QString& editText) const;
    QString EditTextOf(const QString& text, bool withLiterals) const;
    // The first required position left blank in an EditText, or -1.
    int FirstMissing(const QString& editText) const;

private:
    std::vector<TPosition> FPositions;
    bool FSaveLiterals = true;
    char16_t FBlank = u'_';
    bool FLeadingBlanks = false;
};

class TCustomMaskEdit : public TCustomEdit {
public:
    explicit TCustomMaskEdit(TComponent* owner);

    QString EditMask() const { return FEditMask; }
    void SetEditMask(const QString& v);
    bool IsMasked() const { return !FMask.Empty(); }
    // The text as shown (all positions, literals and blanks).
    QString EditText() const { return TControl::Text(); }
    void SetEditText(const QString& v);
    // The text as stored (see above); without a mask the same as EditText.
    QString Text() const;
    void SetText(const QString& v);
    // Raises EMaskEditError when a required position is empty (the edit is left on it).
    virtual void ValidateEdit();
    // Brings back the text the edit had when it got the focus.
    void Reset();

protected:
    void WndProc(TMessage& m) override;
    void KeyDown(std::uint16_t& key, TShiftState shift) override;
    void KeyPress(char16_t& key) override;
    void CMEnter(TMessage& m) override;
    void CMExit(TMessage& m) override;

private:
    int NextInput(int pos) const;
    int PrevInput(int pos) const;
    QString Blanked(int from, int to) const;
    void Paste(const QString& s);
    QString FEditMask;
    TEditMask FMask;
    QString FFocusText;
    bool FRefocusing = false;
};

class TMaskEdit : public TCustomMaskEdit {
public:
    explicit TMaskEdit(TComponent* owner) : TCustomMaskEdit(owner) {}
};

}  // namespace ui
