/*
 * Drives a masked edit with simulated keys, clipboard calls and focus changes, and compares what
 * it shows with what it stores. The fixture puts the edit on a form next to a plain edit that
 * serves as the place for the focus to go. Tests that type call a helper that sets the mask, takes
 * the focus, homes the caret and zeroes the change counter, in that order, and then feed
 * characters one by one. EditText() is the displayed form with blanks and literals; Text() is the
 * stored form, which depends on the mask's second field.
 */
#include "harness.h"

#include "platform/ui/clipboard.h"
#include "platform/ui/mask_edit.h"

#include <gtest/gtest.h>
#include <memory>

using namespace ui;

namespace {

// The key code is derived from the character, while the text argument carries the character
// itself: 'b' and 'B' both become Key_B but keep their case in the text. Characters without a
// branch, such as '-' or '+', go out as Key_Space with their own text. The offsets from '0' and
// 'A' hold for ASCII, which is what these tests type.
void TypeChar(QChar c) {
    int key = Qt::Key_Space;
    if (c.isDigit()) key = Qt::Key_0 + (c.unicode() - '0');
    if (c.isLetter()) key = Qt::Key_A + (c.toUpper().unicode() - 'A');
    if (c == QLatin1Char(':')) key = Qt::Key_Colon;
    if (c == QLatin1Char('/')) key = Qt::Key_Slash;
    uitest::PressKey(key, Qt::NoModifier, QString(c));
}

class MaskEditTest : public ::testing::Test {
protected:
    void SetUp() override {
        form.reset(uitest::NewForm());
        edit = new TMaskEdit(form.get());
        edit->SetParent(form.get());
        edit->SetBounds(10, 10, 150, 24);
        edit->OnChange = [this](TControl*) { ++changes; };
        other = new TEdit(form.get());
        other->SetParent(form.get());
        other->SetBounds(10, 50, 150, 24);
    }
    // The counter is cleared last, so a change raised while setting the mask or taking the focus
    // is not counted. SetSel comes after SetFocus so that the caret starts at 0 whatever selection
    // the focus leaves.
    void Focus(const QString& mask) {
        edit->SetEditMask(mask);
        edit->SetFocus();
        edit->SetSel(0, 0);
        changes = 0;
    }
    // Owner of both edits, which is why they are raw pointers that are not deleted here.
    std::unique_ptr<TForm> form;
    TMaskEdit* edit = nullptr;
    TEdit* other = nullptr;
    int changes = 0;
};

TEST_F(MaskEditTest, TimeMaskTypedDigitByDigit) {
    Focus("!90:00:00;1; ");
    EXPECT_EQ(edit->EditText(), "  :  :  ");
    // State expected after one key. Changes is the running total since Focus, not the change made
    // by this key.
    struct Step {
        QChar Key;
        const char* EditText;
        int Caret;
        int Changes;
    };
    // The rows build on each other and cannot be reordered. Typing '2' fills index 1, and since
    // index 2 is a colon the caret lands on 3. Refused keys leave text, caret and counter alone.
    const Step steps[] = {
        {'x', "  :  :  ", 0, 0},                           // a letter is refused by a digit position
        {'1', "1 :  :  ", 1, 1}, {'2', "12:  :  ", 3, 2},  // the caret skips the literal
        {'3', "12:3 :  ", 4, 3}, {'0', "12:30:  ", 6, 4}, {'4', "12:30:4 ", 7, 5},
        {'5', "12:30:45", 8, 6}, {'9', "12:30:45", 8, 6},  // past the end: nothing
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(1, s.Key.toLatin1()));
        TypeChar(s.Key);
        EXPECT_EQ(edit->EditText(), s.EditText);
        EXPECT_EQ(edit->CaretIndex(), s.Caret);
        EXPECT_EQ(changes, s.Changes);
    }
    EXPECT_EQ(edit->Text(), "12:30:45");
    // Backspace blanks the position before the caret, stepping back over the literal.
    uitest::PressKey(Qt::Key_Left);
    uitest::PressKey(Qt::Key_Left);
    // Two steps left from 8 put the caret at 6. Index 5 is a colon, so the 0 at index 4 is blanked
    // and the caret stops there.
    uitest::PressKey(Qt::Key_Backspace, Qt::NoModifier, "\b");
    EXPECT_EQ(edit->EditText(), "12:3 :45");
    EXPECT_EQ(edit->CaretIndex(), 4);
    // The first press blanks the 3 at index 3; the second skips the colon at index 2 and blanks
    // the 2 at index 1.
    uitest::PressKey(Qt::Key_Backspace, Qt::NoModifier, "\b");
    uitest::PressKey(Qt::Key_Backspace, Qt::NoModifier, "\b");
    EXPECT_EQ(edit->EditText(), "1 :  :45");
    EXPECT_EQ(edit->CaretIndex(), 1);
    // Delete blanks the position at the caret and leaves the caret where it is.
    uitest::PressKey(Qt::Key_Home);
    // Nothing slides left to close the gap: the 45 keeps its place in the seconds.
    uitest::PressKey(Qt::Key_Delete);
    EXPECT_EQ(edit->EditText(), "  :  :45");
    EXPECT_EQ(edit->CaretIndex(), 0);
}

TEST_F(MaskEditTest, DateMaskWithAndWithoutLiteralsInText) {
    // Text is the stored value: blanks come back as spaces whatever character displays them, and a
    // second field of 0 drops the slashes. "1205" under that mask is therefore stored as four
    // digits plus four spaces.
    struct Case {
        const char* Mask;
        const char* Typed;
        const char* EditText;
        const char* Text;
    };
    const Case cases[] = {
        {"00/00/0000;1;_", "12052026", "12/05/2026", "12/05/2026"},
        {"00/00/0000;0;_", "12052026", "12/05/2026", "12052026"},
        {"00/00/0000;1;_", "1205", "12/05/____", "12/05/    "},
        {"00/00/0000;0;_", "1205", "12/05/____", "1205    "},
        {"00/00/0000", "1", "1_/__/____", "1 /  /    "},  // no fields: literals saved, blank "_"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Mask);
        // The mask goes first, so the empty text is set on an unmasked edit and nothing of the
        // previous case is left to be fitted into the next mask.
        edit->SetEditMask("");
        edit->SetText("");
        Focus(c.Mask);
        for (QChar ch : QString(c.Typed)) TypeChar(ch);
        EXPECT_EQ(edit->EditText(), c.EditText);
        EXPECT_EQ(edit->Text(), c.Text);
        // Text written back gives the same EditText.
        edit->SetText(edit->Text());
        // The spaces in the stored text have to be read back as blanks for this to hold; "1205
        // " must again show as "12/05/____".
        EXPECT_EQ(edit->EditText(), c.EditText);
    }
}

TEST_F(MaskEditTest, MaskSyntaxTable) {
    struct Case {
        const char* Mask;
        const char* Input;  // typed
        const char* EditText;
    };
    // A refused character is dropped without moving the caret, so "a1b2c" fills LLL with a, b and
    // c. In the last row the space takes index 0, 5 takes index 1, the colon is skipped, and the
    // next space and 6 take indexes 3 and 4.
    const Case cases[] = {
        {"LLL;1;_", "a1b2c", "abc"},     // letters only
        {"AAA;1;_", "a-1.b", "a1b"},     // letters or digits
        {"CCC;1;_", "-.x", "-.x"},       // anything
        {"###;1;_", "+a-5", "+-5"},      // digits and signs
        {">LL<LL;1;_", "abCD", "ABcd"},  // case
        {">L<>L;1;_", "ab", "Ab"},       // "<>" ends the case change
        {"\\L0;1;_", "7", "L7"},         // an escaped mask character is a literal
        {"0-0;1;*", "12", "1-2"},        // '-' is no mask character: a literal
        {"0Q0;1;*", "5", "5Q*"},         // so is 'Q'
        {"99:99;1;_", " 5 6", "_5:_6"},  // optional positions take a space as blank
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Mask);
        edit->SetEditMask("");
        edit->SetText("");
        Focus(c.Mask);
        for (QChar ch : QString(c.Input)) TypeChar(ch);
        EXPECT_EQ(edit->EditText(), c.EditText);
    }
}

TEST_F(MaskEditTest, SeparatorsFollowTheLocale) {
    // The separators are global state shared with other tests, so the old pair is kept and put
    // back at the end.
    const TMaskSeparators saved = MaskSeparators();
    // The first value replaces ':' and the second replaces '/'. They are in place before Focus
    // assigns the mask.
    MaskSeparators() = {u'.', u'-'};
    Focus("00:00 00/00;1;_");
    for (QChar ch : QString("12345678")) TypeChar(ch);
    EXPECT_EQ(edit->EditText(), "12.34 56-78");
    MaskSeparators() = saved;
}

TEST_F(MaskEditTest, SettingTextMatchesSectionsAndLeadingBlanks) {
    struct Case {
        const char* Mask;
        const char* Text;
        const char* EditText;
    };
    // A separator in the text ends its section early: in "1/2/2026" the 1 fills one of two day
    // positions and the 2 starts the next section. With '!' the short section is padded in front,
    // giving " 7", and without it behind, giving "7 ". Text without separators simply runs on
    // through the positions.
    const Case cases[] = {
        {"!90:00:00;1; ", "7:30:00", " 7:30:00"},
        {"90:00:00;1; ", "7:30:00", "7 :30:00"},
        {"00/00/0000;0;_", "01022026", "01/02/2026"},
        {"00/00/0000;1;_", "1/2/2026", "1_/2_/2026"},
        {"00/00/0000;1;_", "ab/cd/efgh", "__/__/____"},  // refused characters stay blank
        {"000;1;_", "123456", "123"},                    // too long: cut
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Mask);
        edit->SetEditMask("");
        edit->SetEditMask(c.Mask);
        edit->SetText(c.Text);
        EXPECT_EQ(edit->EditText(), c.EditText);
    }
}

TEST_F(MaskEditTest, PasteIsFilteredPerPosition) {
    Focus("00/00/0000;1;_");
    // The x, y and a are skipped, and the remaining eight digits fill the mask, so what follows
    // the line break has no effect.
    Clipboard().SetAsText("1x2/0y5/20a26\r\nmore");
    // 22 is the control character that Ctrl+V produces as text.
    uitest::PressKey(Qt::Key_V, Qt::ControlModifier, QString(QChar(22)));
    EXPECT_EQ(edit->EditText(), "12/05/2026");
    // The whole paste counts as one change, unlike typing, where each accepted character counts.
    EXPECT_EQ(changes, 1);
    // Cut blanks what it takes.
    edit->SetSel(3, 5);
    // Positions 3 and 4 are taken; the year does not move up.
    edit->CutToClipboard();
    EXPECT_EQ(Clipboard().AsText(), "05");
    EXPECT_EQ(edit->EditText(), "12/__/2026");
}

TEST_F(MaskEditTest, LeavingWithARequiredPositionEmptyRaisesAndKeepsTheFocus) {
    Focus("00/00/0000;1;_");
    // Untouched: leaving is fine even though nothing is filled.
    other->SetFocus();
    EXPECT_EQ(GetFocus(), other);
    edit->SetFocus();
    for (QChar ch : QString("1205")) TypeChar(ch);
    // Caught by hand instead of with EXPECT_THROW because the message is checked too.
    try {
        other->SetFocus();
        FAIL() << "no error";
    } catch (const EMaskEditError& e) {
        EXPECT_EQ(e.Message(), MaskEditErrorText);
    }
    EXPECT_EQ(GetFocus(), edit);
    // "12/05/" is six characters long, so the first year digit is at index 6.
    EXPECT_EQ(edit->CaretIndex(), 6);  // at the first empty required position
    EXPECT_EQ(edit->EditText(), "12/05/____");
    // Through Tab the kernel's boundary reports the error; the focus stays too.
    std::string reported;
    SetExceptionHandler(
        [&](const QString& message, std::exception_ptr) { reported = message.toStdString(); });
    uitest::PressKey(Qt::Key_Tab, Qt::NoModifier, "\t");
    // The handler refers to the local string, so it is removed before that string goes out of
    // scope.
    SetExceptionHandler(nullptr);
    EXPECT_EQ(reported, MaskEditErrorText);
    EXPECT_EQ(GetFocus(), edit);
    for (QChar ch : QString("2026")) TypeChar(ch);
    other->SetFocus();
    EXPECT_EQ(GetFocus(), other);
}

TEST_F(MaskEditTest, EscInAChangedEditRestoresTheTextAtFocusEntry) {
    edit->SetEditMask("!90:00:00;1; ");
    // Set before the focus arrives, so this is the value that Esc must bring back, shown with a
    // leading blank because of the '!'.
    edit->SetText("8:15:00");
    edit->SetFocus();
    edit->SetSel(0, 0);
    // Typing overwrites positions instead of inserting: four digits replace hours and minutes, and
    // the seconds stay 00.
    for (QChar ch : QString("1145")) TypeChar(ch);
    EXPECT_EQ(edit->EditText(), "11:45:00");
    EXPECT_TRUE(edit->Modified());
    uitest::PressKey(Qt::Key_Escape, Qt::NoModifier, "\x1b");
    EXPECT_EQ(edit->EditText(), " 8:15:00");
    EXPECT_FALSE(edit->Modified());
    EXPECT_EQ(GetFocus(), edit);
    // Only a changed masked edit claims Esc from the form's dialog keys.
    EXPECT_EQ(edit->Perform(CM_WANTSPECIALKEY, VK_ESCAPE), 0);
    // One accepted digit marks the edit as changed again, which flips the answer to the same query
    // from 0 to 1.
    TypeChar('2');
    EXPECT_EQ(edit->Perform(CM_WANTSPECIALKEY, VK_ESCAPE), 1);
}

// With no mask there are no positions to blank, so Backspace shortens the text and both text
// properties agree.
TEST_F(MaskEditTest, WithoutAMaskItIsAPlainEdit) {
    edit->SetFocus();
    for (QChar ch : QString("ab1")) TypeChar(ch);
    EXPECT_EQ(edit->Text(), "ab1");
    EXPECT_EQ(edit->EditText(), "ab1");
    uitest::PressKey(Qt::Key_Backspace, Qt::NoModifier, "\b");
    EXPECT_EQ(edit->Text(), "ab");
}

}  // namespace
