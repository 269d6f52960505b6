// The edit field's value: writing and reading it with decimals, money, prefix and suffix, the
// edit-type switch, the focus-loss normalisation and the clipboard filters.
#include "fixture.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/format_settings.h"

using namespace grid;
using namespace ui;
using dropdowntest::DropDownFixture;

namespace {

// Works on the value through the edit's own calls as well as through focus changes and the
// clipboard. SetText formats what it is given while SetRawText stores it as is, and the tests pick
// one or the other according to whether that formatting is what they check.
class ValueTest : public DropDownFixture {
protected:
    // Several cases change the application's separators, which would otherwise stay in force for
    // later tests.
    void TearDown() override {
        SetAppFormatSettings(rtl::FormatSettings{});
        DropDownFixture::TearDown();
    }
    // The precision has to be set while the type is etString, since a type such as etHex ignores
    // it. Only then does the edit switch to the type under test.
    void Use(TDropDownEditType type, int precision) {
        edit->SetEditType(etString);
        edit->SetPrecision(precision);
        edit->SetEditType(type);
    }
    // Moves the focus away and back (the second edit takes it).
    void LeaveEdit() {
        // Created on the first call and then kept, because a test may leave the edit once for each
        // of its cases.
        if (!other) {
            other = new TEdit(form.get());
            other->SetParent(form.get());
            other->SetBounds(10, 100, 100, 21);
        }
        other->SetFocus();
    }
    TEdit* other = nullptr;
};

TEST_F(ValueTest, DecimalsAndMoneyAreWrittenWithTheSettingsReadAtEachUse) {
    struct Case {
        char16_t D, T;
        TDropDownEditType Type;
        const char* Written;
        const char* Shown;
        double Value;
    };
    const Case cases[] = {
        {u'.', u',', etFloat, "3", "3.00", 3},
        {u'.', u',', etFloat, "", "0.00", 0},
        {u'.', u',', etMoney, "1234.5", "1,234.50", 1234.5},
        {u',', u'.', etFloat, "3", "3,00", 3},
        {u',', u'.', etMoney, "1234,5", "1.234,50", 1234.5},
    };
    // The settings change between cases while the edit stays the same, so separators remembered
    // from an earlier case would show up here as a wrong text or a wrong number.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Written);
        rtl::FormatSettings fs;
        fs.DecimalSeparator = c.D;
        fs.ThousandSeparator = c.T;
        SetAppFormatSettings(fs);
        Use(c.Type, 2);
        edit->SetText(c.Written);
        EXPECT_EQ(edit->EditText(), c.Shown);
        EXPECT_EQ(edit->Text(), c.Shown);
        // Reads the formatted text back: "1.234,50" must give 1234.5, so T is skipped and D is
        // taken from the current settings.
        EXPECT_DOUBLE_EQ(edit->GetFloatValue(), c.Value);
    }
}

TEST_F(ValueTest, PrefixAndSuffixSurroundTheValueAndAreCutOnlyWhereTheyStand) {
    edit->Prefix = "$";
    edit->Suffix = " kg";
    // SetText adds both parts around the value, and Text takes them off again.
    edit->SetText("12");
    EXPECT_EQ(edit->EditText(), "$12 kg");
    EXPECT_EQ(edit->Text(), "12");
    EXPECT_EQ(edit->OldText(), "12");
    // Written raw without them, the text reads back whole.
    edit->SetRawText("1234");
    // Cutting by length alone would take one character in front and three at the end, which leaves
    // nothing of "1234".
    EXPECT_EQ(edit->Text(), "1234");
}

TEST_F(ValueTest, SwitchingTheEditTypeKeepsOnlyValuesOfTheNewKind) {
    struct Case {
        const char* Value;
        TDropDownEditType Type;
        const char* Result;
    };
    const Case cases[] = {{"abc", etNumeric, "0"}, {"42", etNumeric, "42"}, {"1ab", etHex, "1AB"},
                          {"xyz", etHex, "0"},     {"xyz", etFloat, "0"},   {"1.5", etFloat, "1.5"},
                          {"abc", etFloat, "abc"}};  // a hexadecimal-looking value is no "other" text
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Value);
        // The value is written as plain text first, so that the type switch is what judges it and
        // not the writing.
        edit->SetEditType(etString);
        edit->SetText(c.Value);
        edit->SetEditType(c.Type);
        edit->SetText(edit->Text());  // a hexadecimal value is upper-cased when written
        EXPECT_EQ(edit->Text(), c.Result);
    }
    // Precision is stored only for text, decimals and money.
    edit->SetPrecision(3);
    // The loop ends in etFloat, which stores the 3. The 5 set under etHex below is dropped and the
    // 3 stays.
    EXPECT_EQ(edit->Precision(), 3);
    edit->SetEditType(etHex);
    edit->SetPrecision(5);
    EXPECT_EQ(edit->Precision(), 3);
}

TEST_F(ValueTest, NumbersAndHexadecimalValuesAreWrittenAndRead) {
    Use(etHex, 0);
    edit->SetIntValue(255);
    EXPECT_EQ(edit->Text(), "FF");
    EXPECT_DOUBLE_EQ(edit->GetFloatValue(), 255);
    // The fraction is cut off before the conversion: 4096 is 1000 in hexadecimal.
    edit->SetFloatValue(4096.7);
    EXPECT_EQ(edit->Text(), "1000");
    // Outside the 64-bit range there is no hexadecimal text: the value stays.
    edit->SetFloatValue(1e30);
    EXPECT_EQ(edit->Text(), "1000");
    Use(etMoney, 2);
    edit->SetIntValue(1234567);
    EXPECT_EQ(edit->Text(), "1,234,567.00");
    edit->AutoThousandSeparator = false;
    edit->SetFloatValue(-9876.5);
    EXPECT_EQ(edit->Text(), "-9876.50");
    Use(etString, 0);
    // Reading skips the leading blank, takes the longest number it finds, exponent included, and
    // stops at the "x": -1.5 times 100 is -150.
    edit->SetText(" -1.5e2xyz");
    EXPECT_DOUBLE_EQ(edit->GetFloatValue(), -150);
    edit->SetText("1,5");
    EXPECT_DOUBLE_EQ(edit->GetFloatValue(), 1) << "reading stops at the comma";
}

TEST_F(ValueTest, LeavingTheEditNormalisesEmptyAndUnformattedNumbers) {
    struct Case {
        TDropDownEditType Type;
        int Precision;
        bool AllowNull;
        const char* Value;
        const char* After;
    };
    const Case cases[] = {
        {etNumeric, 0, false, "", "0"},     {etNumeric, 0, true, "", ""},
        {etFloat, 2, false, "", "0.00"},    {etFloat, 2, true, "", ""},
        {etFloat, 2, false, "3.1", "3.10"}, {etMoney, 2, false, "1234", "1,234.00"},
        {etFloat, -1, false, "", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Value) + "/" + std::to_string(c.Type));
        Use(c.Type, c.Precision);
        edit->AllowNumericNullValue = c.AllowNull;
        // Each case before this one ended with the focus in the second edit. The edit needs it
        // back first, or LeaveEdit would not be an exit at all.
        edit->SetFocus();
        // Written raw because SetText would already turn "3.1" into "3.10" and leave nothing for
        // the focus loss to do.
        edit->SetRawText(c.Value);
        LeaveEdit();
        EXPECT_EQ(edit->Text(), c.After);
    }
}

TEST_F(ValueTest, PastesAreFilteredByTypeAndReportTheWholeNewValue) {
    struct Case {
        TDropDownEditType Type;
        bool Signed;
        const char* Value;
        int Caret;
        const char* Clip;
        const char* After;
    };
    const Case cases[] = {
        {etNumeric, false, "12", 1, "9", "192"}, {etNumeric, false, "12", 2, "12a", "12"},
        {etNumeric, false, "", 0, "-5", ""},     {etNumeric, true, "", 0, "-5", "-5"},
        {etFloat, false, "1", 1, ".5", "1.50"},  {etUppercase, false, "a", 1, "bc", "ABC"},
        {etRange, false, "1", 1, "-3", "1"},     {etValidChars, false, "", 0, "xy", "xy"},
        {etValidChars, false, "", 0, "xz", ""},
    };
    std::vector<QString> reported;
    // The handler does not touch its last parameter, so these pastes go ahead unless the type's
    // filter refuses them.
    edit->OnClipboardPaste = [&](TControl*, const QString& value, bool&) { reported.push_back(value); };
    edit->ValidChars = "xy";
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Clip));
        // Only the decimal case gets a precision, which is why ".5" pasted behind "1" ends as
        // "1.50".
        Use(c.Type, c.Type == etFloat ? 2 : 0);
        edit->Signed = c.Signed;
        edit->SetRawText(c.Value);
        edit->SetSel(c.Caret, c.Caret);
        Clipboard().SetAsText(c.Clip);
        reported.clear();
        uitest::PressKey(Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(edit->Text(), c.After);
        // Stops the test when nothing was reported, as the element is read below.
        ASSERT_EQ(reported.size(), 1u);
        // The report is the value as it would be without the filter: "12a" pasted at the end of
        // "12" reports "1212a", although the edit refuses it and keeps "12".
        QString whole = QString::fromUtf8(c.Value);
        whole.insert(c.Caret, QString::fromUtf8(c.Clip));
        EXPECT_EQ(reported[0], whole);
    }
    // A refusal by the event pastes nothing.
    Use(etString, 0);
    edit->SetRawText("ab");
    edit->SetSel(2, 2);
    edit->OnClipboardPaste = [](TControl*, const QString&, bool& allow) { allow = false; };
    edit->PasteFromClipboard();
    EXPECT_EQ(edit->Text(), "ab");
}

TEST_F(ValueTest, CutAndCopyReportTheSelectedPartAndACutFiresNoCopyEvent) {
    std::vector<std::string> log;
    edit->OnClipboardCopy = [&](TControl*, const QString& v, bool&) {
        log.push_back("copy " + v.toStdString());
    };
    edit->OnClipboardCut = [&](TControl*, const QString& v, bool&) {
        log.push_back("cut " + v.toStdString());
    };
    edit->Prefix = "$";
    edit->SetText("1234");
    // Counted in "$1234", so 2 to 4 covers "23". The copy leaves the selection in place, and the
    // cut that follows takes the same two characters.
    edit->SetSel(2, 4);
    uitest::PressKey(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(Clipboard().AsText(), "23");
    uitest::PressKey(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(edit->EditText(), "$14");
    // Comparing the whole log also shows that the cut, which fills the clipboard as well, did not
    // pass through the copy event.
    EXPECT_EQ(log, (std::vector<std::string>{"copy 23", "cut 23"}));
    // A refused cut leaves the text and the clipboard.
    Clipboard().SetAsText("keep");
    edit->OnClipboardCut = [](TControl*, const QString&, bool& allow) { allow = false; };
    // Selects the whole value "14", so a cut that ignored the refusal would change both the text
    // and the clipboard.
    edit->SetSel(1, 3);
    edit->CutToClipboard();
    EXPECT_EQ(edit->EditText(), "$14");
    EXPECT_EQ(Clipboard().AsText(), "keep");
}

}  // namespace
