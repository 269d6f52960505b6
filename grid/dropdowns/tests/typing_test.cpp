// The edit field's typing rules: the character filter of each edit type, the decimal and money
// rules under both separator conventions, the prefix and suffix caret rules and the mouse rules.
#include "fixture.h"
#include "platform/ui/format_settings.h"

using namespace grid;
using namespace ui;
using dropdowntest::DropDownFixture;

namespace {

// Keys that are no characters, as single units of a key string.
constexpr char16_t kHome = 0x02, kEnd = 0x03, kRight = 0x04, kLeft = 0x05, kDelete = 0x06,
                   kKeypadDecimal = 0x07;

// Plays a key string one unit at a time: the control units above and code 8 become bare editing
// keys, the rest is typed as a character. Qt's key codes for Latin letters are those of the
// capitals, so "a" and "A" send the same key and differ only in the text that goes with it.
void TypeKeys(const QString& keys) {
    for (QChar c : keys) {
        switch (c.unicode()) {
            case 8: uitest::PressKey(Qt::Key_Backspace); break;
            case kHome: uitest::PressKey(Qt::Key_Home); break;
            case kEnd: uitest::PressKey(Qt::Key_End); break;
            case kRight: uitest::PressKey(Qt::Key_Right); break;
            case kLeft: uitest::PressKey(Qt::Key_Left); break;
            case kDelete: uitest::PressKey(Qt::Key_Delete); break;
            case kKeypadDecimal:
                // The text sent is "." under both conventions, and SwapSeparators leaves the unit
                // 0x07 alone. In the run with D "," the keypad case still expects "1,", so it is
                // the edit that has to turn the key into D.
                uitest::PressKey(Qt::Key_Period, Qt::KeypadModifier, QStringLiteral("."));
                break;
            default: uitest::PressKey(c.toUpper().unicode(), Qt::NoModifier, QString(c)); break;
        }
    }
}

// Drives the fixture's one edit through simulated keys and mouse presses. The edit and the
// application's format settings outlive a single table row, so Prepare and the row loop set again
// whatever a row depends on.
class TypingTest : public DropDownFixture {
protected:
    // The format settings belong to the application, not to the fixture. Without this reset a test
    // that ended with D "," would hand that convention to the tests run after it.
    void TearDown() override {
        SetAppFormatSettings(rtl::FormatSettings{});
        DropDownFixture::TearDown();
    }
    // Starts from default settings, so only the two separators differ between the runs. The edit
    // is not told of the change; it has to pick the new separators up by itself.
    static void UseSeparators(char16_t d, char16_t t) {
        rtl::FormatSettings fs;
        fs.DecimalSeparator = d;
        fs.ThousandSeparator = t;
        SetAppFormatSettings(fs);
    }
    // The edit with the settings of a case, its value written as is and the selection set.
    void Prepare(TDropDownEditType type, int precision, const QString& prefix, const QString& suffix,
                 const QString& value, int selFrom, int selTo) {
        // Passes through etString because the precision is stored only for text, decimals and
        // money. Coming from an etNumeric row, SetPrecision(2) would otherwise be ignored and a
        // following etFloat row would run with an old precision.
        edit->SetEditType(etString);
        edit->SetPrecision(precision);
        edit->SetEditType(type);
        edit->Prefix = prefix;
        edit->Suffix = suffix;
        // Comes after the type switch, which may replace a value that does not fit the new type.
        // Raw text gets no prefix or suffix added, so both are put in here: "$", "12" and "%" give
        // "$12%".
        edit->SetRawText(prefix + value + suffix);
        // Positions count from the start of the whole edit text, prefix included. With the prefix
        // "$", position 1 is the first place of the value.
        edit->SetSel(selFrom, selTo);
    }
};

// One row: the settings, the starting text with its selection, the keys, and the text and caret
// they must leave. For example "3.14" with the caret at 4 and the key "." keeps its text and moves
// the caret to 2, just behind the separator.
struct TypingCase {
    const char* Name;
    TDropDownEditType Type;
    int Precision;
    bool Signed;
    int LengthLimit;
    bool Excel;
    const char* Prefix;
    const char* Suffix;
    const char* Value;  // written with "." for D and "," for T
    // Equal numbers place a bare caret, different ones a selection that the first key acts on: 0
    // and 2 over "12" turn "-" into a replacement of the value instead of a sign toggle.
    int SelFrom, SelTo;
    const char16_t* Keys;
    const char* Expected;  // the whole edit text
    int Caret;
    // Set to false where "," is an ordinary list character, as in the range rows, which must read
    // the same in both runs. Rows without either character may keep the default, since swapping
    // does not change them.
    bool Separators = true;  // "." and "," stand for D and T (false: literal)
};

// The whole table runs once with D "." and T ",", and once with D "," and T ".", the strings of
// the cases that hold separators swapped for the second run.
const TypingCase kTypingCases[] = {
    {"sign toggles on", etNumeric, 0, true, 0, false, "", "", "12", 2, 2, u"-", "-12", 3},
    {"sign toggles off", etNumeric, 0, true, 0, false, "", "", "-12", 3, 3, u"-", "12", 2},
    {"sign over the whole value", etNumeric, 0, true, 0, false, "", "", "12", 0, 2, u"-", "-", 1},
    {"minus refused unsigned", etNumeric, 0, false, 0, false, "", "", "12", 2, 2, u"-", "12", 2},
    {"letters refused in a number", etNumeric, 0, false, 0, false, "", "", "12", 2, 2, u"a.", "12", 2},
    {"float sign toggles", etFloat, 2, true, 0, false, "", "", "1.50", 1, 1, u"-", "-1.50", 2},
    {"full decimals refuse at the end", etFloat, 2, false, 0, false, "", "", "1.50", 4, 4, u"7", "1.50", 4},
    {"full decimal overwritten", etFloat, 2, false, 0, false, "", "", "1.50", 2, 2, u"7", "1.70", 3},
    {"second D moves the caret", etFloat, 2, false, 0, false, "", "", "3.14", 4, 4, u".", "3.14", 2},
    {"D refused without decimals", etFloat, 0, false, 0, false, "", "", "314", 1, 1, u".", "314", 1},
    {"0 + D start", etFloat, 2, false, 0, false, "", "", "", 0, 0, u".", "0.", 2},
    {"0 + D start keeps the prefix", etFloat, 2, false, 0, false, "$", "", "", 1, 1, u".5", "$0.5", 4},
    {"money regroups", etMoney, 2, false, 0, false, "", "", "", 0, 0, u"1234", "1,234", 5},
    {"money D three digits after T", etMoney, 2, false, 0, false, "", "", "1,234", 5, 5, u".5", "1,234.5", 7},
    {"money D not before the group ends", etMoney, 2, false, 0, false, "", "", "1,234", 4, 4, u".", "1,234",
     4},
    {"money D refused without decimals", etMoney, 0, false, 0, false, "", "", "1,234", 5, 5, u".", "1,234",
     5},
    {"money grows a group", etMoney, 2, false, 0, false, "", "", "1,234", 5, 5, u"5", "12,345", 6},
    {"range separator after a number", etRange, 0, false, 0, false, "", "", "1-5,7", 5, 5, u";", "1-5,7;", 6,
     false},
    {"range separator after a separator", etRange, 0, false, 0, false, "", "", "1-5,7;", 6, 6, u",", "1-5,7;",
     6, false},
    {"range separator at the start", etRange, 0, false, 0, false, "", "", "1-5", 0, 0, u",", "1-5", 0, false},
    {"range separator before a separator", etRange, 0, false, 0, false, "", "", "1-5", 1, 1, u";", "1-5", 1,
     false},
    {"length limit 3", etFloat, 2, false, 3, false, "", "", "123", 3, 3, u"4.56", "123.56", 6},
    {"Delete may not merge too many digits", etFloat, 2, false, 3, false, "", "", "123.45", 3, 3, u"\x06",
     "123.45", 3},
    {"Delete regroups money", etMoney, 2, false, 0, false, "", "", "1,234.00", 1, 1, u"\x06", "1,234.00", 2},
    {"length limit with a sign", etNumeric, 0, true, 3, false, "", "", "-123", 4, 4, u"4", "-123", 4},
    {"length limit on plain text", etString, 0, false, 3, false, "", "", "ab", 2, 2, u"cd", "abc", 3, false},
    {"prefix: Backspace right after it", etNumeric, 0, false, 0, false, "$", "", "12", 1, 1, u"\b", "$12", 1},
    {"prefix: Home stops after it", etNumeric, 0, false, 0, false, "$", "", "12", 3, 3,
     u"\x02"
     "5",
     "$512", 2},
    {"prefix: Left stops after it", etNumeric, 0, false, 0, false, "$", "", "12", 2, 2,
     u"\x05\x05"
     "5",
     "$512", 2},
    {"suffix: End stops before it", etNumeric, 0, false, 0, false, "$", "%", "12", 1, 1,
     u"\x03"
     "5",
     "$125%", 4},
    {"suffix: Right stops before it", etNumeric, 0, false, 0, false, "$", "%", "12", 2, 2,
     u"\x04\x04"
     "5",
     "$125%", 4},
    {"suffix: Delete at its start", etNumeric, 0, false, 0, false, "", "%", "12", 2, 2, u"\x06", "12%", 2},
    {"sign keeps prefix and suffix", etNumeric, 0, true, 0, false, "$", "%", "12", 3, 3, u"-", "$-12%", 4},
    {"keypad decimal key types D", etFloat, 2, false, 0, true, "", "", "1", 1, 1, u"\x07", "1.", 2},
    {"upper case", etUppercase, 0, false, 0, false, "", "", "", 0, 0, u"abz", "ABZ", 3, false},
    {"lower case", etLowerCase, 0, false, 0, false, "", "", "", 0, 0, u"AB", "ab", 2, false},
    {"mixed case keeps the prefix", etMixedCase, 0, false, 0, false, "<", "", "", 1, 1, u"ab cd", "<Ab Cd", 6,
     false},
    {"hexadecimal", etHex, 0, false, 0, false, "", "", "", 0, 0, u"1fg-", "1f-", 3, false},
    {"letters and digits", etAlphaNumeric, 0, false, 0, false, "", "", "", 0, 0, u"a1-b", "a1b", 3, false},
};

// Exchanges both characters in a single pass, so "1,234.5" becomes "1.234,5". Two replace calls in
// a row would turn the characters already swapped back again and leave only one kind.
QString SwapSeparators(QString s) {
    for (QChar& c : s) {
        if (c == QLatin1Char('.'))
            c = QLatin1Char(',');
        else if (c == QLatin1Char(','))
            c = QLatin1Char('.');
    }
    return s;
}

TEST_F(TypingTest, TheTypingCasesUnderBothSeparatorConventions) {
    for (bool swapped : {false, true}) {
        if (swapped)
            UseSeparators(u',', u'.');
        else
            UseSeparators(u'.', u',');
        // Each row writes all the options, even those it does not use, because the same edit
        // serves the whole table. A LengthLimit of 3 left over from one row would cut the input of
        // the next.
        for (const TypingCase& c : kTypingCases) {
            SCOPED_TRACE(std::string(c.Name) + (swapped ? " (D \",\")" : " (D \".\")"));
            // Applied to the value, the keys and the expected text alike, so a row stays
            // consistent with itself. Prefix and suffix are passed unmapped.
            auto map = [&](const QString& s) { return swapped && c.Separators ? SwapSeparators(s) : s; };
            edit->Signed = c.Signed;
            edit->LengthLimit = c.LengthLimit;
            edit->ExcelStyleDecimalSeparator = c.Excel;
            Prepare(c.Type, c.Precision, c.Prefix, c.Suffix, map(c.Value), c.SelFrom, c.SelTo);
            // The simulated keys name no control, so the results below mean something only while
            // the edit has the focus. A failure here ends the whole test, not just this row.
            ASSERT_TRUE(edit->Focused());
            TypeKeys(map(QString::fromUtf16(c.Keys)));
            EXPECT_EQ(edit->EditText(), map(QString::fromUtf8(c.Expected)));
            // Checked apart from the text because a rewrite can give the right text and still lose
            // the place: "-" typed at 1 in "1.50" gives "-1.50" and must carry the caret along to
            // 2.
            EXPECT_EQ(edit->CaretIndex(), c.Caret);
        }
    }
}

TEST_F(TypingTest, ReplacingTheWholeValueFiresOneChangeAndARefusedCharacterBlocksNothing) {
    int changes = 0;
    edit->OnChange = [&](TControl*) { ++changes; };
    Prepare(etNumeric, 0, "", "", "12", 0, 2);
    // Prepare writes the text itself, which may already count as a change. From here on only the
    // typed keys are counted.
    changes = 0;
    TypeKeys(QStringLiteral("x"));  // refused
    EXPECT_EQ(edit->EditText(), "12");
    // The value was still selected for the refused key. A bare caret at the end makes "3" append
    // to "12" instead of replacing it.
    edit->SetSel(2, 2);
    TypeKeys(QStringLiteral("3"));
    EXPECT_EQ(edit->EditText(), "123");
    EXPECT_EQ(changes, 1) << "the refused character left no block on the next change";
    edit->SelectAll();
    changes = 0;
    // Backspace over three selected characters has to arrive as one change, not one for each
    // character. The result is an empty text, as the 0 for an empty number is written only when
    // the focus leaves.
    TypeKeys(QStringLiteral("\b"));
    EXPECT_EQ(edit->EditText(), "");
    EXPECT_EQ(changes, 1);
    edit->OnChange = nullptr;  // leaving the edit at the end writes 0 into it; `changes` is gone then
}

TEST_F(TypingTest, APressInThePrefixSelectsTheValueAndTheSuffixIsNeverReached) {
    Prepare(etString, 0, "$$$$", "kgkgkg", "12", 5, 5);
    // The message packs the position into one number with x in the low word. The whole text is
    // "$$$$12kgkgkg", so character 4 is the "1" and its left edge is where the prefix ends;
    // character 9 lies in the middle of the suffix. Asking the edit keeps the test independent of
    // the font's widths.
    const int prefixEnd = LoWord(static_cast<std::uint32_t>(edit->Perform(EM_POSFROMCHAR, 4, 0)));
    const int suffixMid = LoWord(static_cast<std::uint32_t>(edit->Perform(EM_POSFROMCHAR, 9, 0)));
    // Four pixels left of the value falls on the last prefix character. The press must select 4 to
    // 6, the value alone.
    uitest::MouseDown(edit, prefixEnd - 4, 5);
    uitest::MouseUp(edit, prefixEnd - 4, 5);
    EXPECT_EQ(edit->SelStart(), 4);
    EXPECT_EQ(edit->SelLength(), 2);
    // A press inside the selection keeps it until the release, which places the caret.
    const int valueMid = LoWord(static_cast<std::uint32_t>(edit->Perform(EM_POSFROMCHAR, 5, 0)));
    // One pixel inside the "2", so the release has to put the caret at 5, between the two digits.
    uitest::MouseDown(edit, valueMid + 1, 5);
    EXPECT_EQ(edit->SelLength(), 2);
    uitest::MouseUp(edit, valueMid + 1, 5);
    EXPECT_EQ(edit->SelLength(), 0);
    EXPECT_EQ(edit->CaretIndex(), 5);
    uitest::MouseDown(edit, suffixMid, 5);
    uitest::MouseUp(edit, suffixMid, 5);
    EXPECT_EQ(edit->CaretIndex(), 6) << "the caret stops where the suffix starts";
}

TEST_F(TypingTest, AReadOnlyEditTakesNoRewriteOfTheValue) {
    edit->Signed = true;
    for (TDropDownEditType type : {etNumeric, etFloat, etMixedCase}) {
        SCOPED_TRACE(type);
        Prepare(type, 0, "", "", "ab", 0, 0);
        // Replaces the "ab" from Prepare while the edit is still writable. Digits give the "-" a
        // number whose sign it could toggle, and the "x" a text that mixed case would accept.
        edit->SetRawText("12");
        edit->SetReadOnly(true);
        edit->SetSel(1, 1);
        TypeKeys(QStringLiteral("-x"));
        EXPECT_EQ(edit->EditText(), "12");
        // The edit is used again for the next type, whose Prepare has to start from a writable
        // one.
        edit->SetReadOnly(false);
    }
}

TEST_F(TypingTest, FocusEntrySelectsTheValueAndRemembersIt) {
    TEdit* other = new TEdit(form.get());
    other->SetParent(form.get());
    other->SetBounds(10, 100, 100, 21);
    Prepare(etString, 0, "<", ">", "abc", 0, 0);
    // The fixture's edit may hold the focus already, and setting it again would then be no entry.
    // Going through the second edit makes the next SetFocus a real one.
    other->SetFocus();
    edit->SetFocus();
    // The remembered value has no prefix or suffix, and the selection leaves them out too: in
    // "<abc>" it starts at 1 and is 3 long.
    EXPECT_EQ(edit->OldString(), "abc");
    EXPECT_EQ(edit->SelStart(), 1);
    EXPECT_EQ(edit->SelLength(), 3);
    // Without AutoSelect a decimal value gets the caret before its separator.
    edit->SetAutoSelect(false);
    Prepare(etFloat, 2, "", "", "3.14", 0, 0);
    other->SetFocus();
    edit->SetFocus();
    EXPECT_EQ(edit->CaretIndex(), 1);
    EXPECT_EQ(edit->SelLength(), 0);
}

}  // namespace
