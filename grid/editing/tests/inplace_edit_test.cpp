// The default text editor driven with typed keys: the character filter per text kind, filtered
// paste, lookup completion, the keys that leave the cell and the focus leaving for another window.
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "grid/editing/inplace_edit.h"
#include "grid/editing/tests/fixture.h"
#include "grid/editing/tests/grid_fixture.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/control_messages.h"
#include "platform/ui/edit.h"
#include "platform/ui/keys.h"

namespace editingtest {
namespace {

using namespace grid;

// Records what the editor hands to the grid's own steps.
class TRecordingGrid : public TEditGrid {
public:
    using TEditGrid::TEditGrid;
    // Holds each character that reaches the grid's KeyPress step, in order of arrival. Letters
    // accepted by the editor do not show up here, so in the AdvanceAuto test the list stays empty
    // until the editor passes on an Enter of its own.
    std::vector<char16_t> Presses;
    std::vector<bool> Navigations;
    // The key is logged before the base call because it is a reference the base step may change.
    // The base must still run: it is what turns the handed-on Enter into a stored value and a move
    // to the next cell.
    void KeyPress(char16_t& key) override {
        Presses.push_back(key);
        TEditGrid::KeyPress(key);
    }
    // Records the direction only, false for forward and true for backward. The base is not called,
    // so the cursor does not move, and returning true tells the editor the navigation was done.
    bool NavigateFromEditor(bool backward) override {
        Navigations.push_back(backward);
        return true;
    }
    std::vector<std::uint16_t> EditorMessages, EditorKeys;
    // Replaces the base step without calling it, so the list holds the raw key-down messages and
    // nothing else happens here. WParam is cut to 16 bits to match the key code type used by
    // EditorKeyDown.
    void EditorWMKeyDown(ui::TMessage& m) override {
        EditorMessages.push_back(static_cast<std::uint16_t>(m.WParam));
    }
    void EditorKeyDown(std::uint16_t& key, ui::TShiftState) override { EditorKeys.push_back(key); }
    std::vector<bool> FormulaModes;
    // Only the flag is logged and the base is not called. The list also collects calls made while
    // an editor opens, so a test clears it before it starts typing.
    void EditFormulaMode(bool isFormula) override { FormulaModes.push_back(isFormula); }
};

// Runs each test on one recording grid of 5 columns and 8 rows plus a plain edit that can take the
// focus. Tests open the editor of cell (2, 3) through Open, drive it with Type and Press, then
// compare the editor, the cell and the recorded calls.
class InplaceEditTest : public GridEditFixture {
protected:
    void SetUp() override {
        GridEditFixture::SetUp();
        // The fixture's grid, replaced by one that records the grid steps the editor calls.
        delete g;
        // rec and g point to the same grid. g serves the helpers inherited from the base fixture,
        // while rec gives access to the recorded lists, so both must be set together.
        rec = new TRecordingGrid(form.get());
        g = rec;
        g->SetParent(form.get());
        g->SetBounds(0, 0, 400, 200);
        g->SetDefaultColWidth(60);
        g->SetDefaultRowHeight(20);
        g->SetColCount(5);
        g->SetRowCount(8);
        g->SetOptions(g->Options() | ui::goEditing);
        // Every cell gets a distinct text made of column and row, so (2, 4) holds "2:4". Open
        // overwrites (2, 3) with the text of the test.
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 5; ++c) g->SetCells(c, r, QStringLiteral("%1:%2").arg(c).arg(r));
        // The second focus target. Tests move the focus here to make the editor lose it to another
        // control of the same form. It sits at y = 230, below the grid's bottom edge at 200.
        other = new ui::TEdit(form.get());
        other->SetParent(form.get());
        other->SetBounds(10, 230, 100, 21);
        g->SetFocus();
        uitest::Flush();
    }
    // Opens the editor of (2, 3) with text, the selection [selStart, selStart + selLength).
    TZvInplaceEdit* Open(TEditorType kind, const QString& text, int selStart, int selLength = 0) {
        // The kind, the cell text and the cursor position are all set before the editor is shown,
        // because the editor loads them as it opens. Changing this order would open it on the
        // previous content.
        UseKind(kind);
        g->SetCells(2, 3, text);
        GoTo(2, 3);
        g->ShowInplaceEdit();
        TZvInplaceEdit* editor = g->NormalEdit();
        EXPECT_NE(editor, nullptr);
        // EXPECT_NE records a failure but lets the function go on, so the null case has to return
        // here before the editor is used.
        if (!editor) return nullptr;
        EXPECT_TRUE(editor->Focused());
        // SetSel takes a start and an end, not a length. For "hello" with selStart 1 and selLength
        // 3 the call is SetSel(1, 4), which selects "ell". A length of 0 just places the caret.
        editor->SetSel(selStart, selStart + selLength);
        uitest::Flush();
        return editor;
    }
    // Qt names letter keys by their upper-case code, so 'a' is sent as key 'A' with the text "a".
    // The case of the text is what the editor receives; no Shift is added for capitals unless mods
    // says so.
    static void Type(const QString& text, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        for (QChar ch : text) uitest::PressKey(ch.toUpper().unicode(), mods, QString(ch));
        uitest::Flush();
    }
    // For keys that carry no text, such as arrows, Esc or Tab. Each call sends a press and its
    // release, unlike uitest::KeyDown, which leaves the key down.
    static void Press(int qtKey, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        uitest::PressKey(qtKey, mods);
        uitest::Flush();
    }
    // The editor is open on a value typed after opening, with the snapshot of the cell taken.
    void ValidateWith(bool accept, const QString& replacement = QString()) {
        // The handler runs long after this function has returned, so accept and replacement are
        // captured by copy. Calling ValidateWith again swaps the handler but keeps what validated
        // has collected so far.
        g->OnCellValidate = [=, this](ui::TComponent*, int, int, QString& value, bool& valid) {
            // Logged before the replacement is written, so the list shows what the user typed.
            // With "bad" typed and "fixed" as replacement, validated gets "bad" while the grid
            // gets "fixed" back through the reference. An empty replacement leaves the value
            // alone.
            validated.append(value);
            if (!replacement.isEmpty()) value = replacement;
            valid = accept;
        };
    }

    TRecordingGrid* rec = nullptr;
    ui::TEdit* other = nullptr;
    // Values passed to the validation handler, in order. It grows across several edits in one
    // test, so a test that checks a second edit clears it first.
    QStringList validated;
};

// ---- character filter ---------------------------------------------------------------------------

struct TFilterCase {
    const char* Name;
    TEditorType Kind;
    const char* Start;
    // The selection before typing. A length of 0 is a caret; otherwise the first accepted
    // character replaces the selected part, which is why a second decimal separator or minus may
    // be allowed there.
    int SelStart, SelLength;
    const char* Typed;
    const char* Expected;
    // The number of beeps caused by this case's typing alone, not the running total. Zero next to
    // an unchanged text means the character was dropped silently.
    int Beeps;
};

// A free function cannot reach the fixture's protected Open, so the caller passes it in as a
// function. Each case opens the editor anew, types its characters one key at a time and compares
// the text and the beeps.
void RunFilterCases(const std::vector<TFilterCase>& cases,
                    const std::function<TZvInplaceEdit*(const TFilterCase&)>& open) {
    for (const TFilterCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TZvInplaceEdit* editor = open(c);
        // A fatal assertion ends only this function. The remaining cases are skipped, but the
        // calling test goes on with its next statement.
        ASSERT_NE(editor, nullptr);
        // Read after the editor has opened, so only the typing counts. The difference is compared
        // because the counter keeps running from case to case.
        const int beeps = ui::MessageBeepCount();
        for (QChar ch : QString::fromUtf8(c.Typed))
            uitest::PressKey(ch.toUpper().unicode(), Qt::NoModifier, QString(ch));
        uitest::Flush();
        EXPECT_EQ(editor->Text(), QString::fromUtf8(c.Expected));
        EXPECT_EQ(ui::MessageBeepCount() - beeps, c.Beeps);
    }
}

TEST_F(InplaceEditTest, CharacterFilterWithPointDecimalAndCommaThousands) {
    TSettingsScope settings(Settings(u'.', u','));
    // Only 'a' and 'b' are allowed for edValidChars, so typing "abc" gives "ab" and one beep for
    // the 'c'.
    g->ValidCharSet.set('a');
    g->ValidCharSet.set('b');
    const std::vector<TFilterCase> cases = {
        {"numeric minus first", edNumeric, "12", 0, 0, "-", "-12", 0},
        {"numeric minus elsewhere beeps", edNumeric, "12", 2, 0, "-", "12", 1},
        {"numeric second minus beeps", edNumeric, "-12", 0, 0, "-", "-12", 1},
        {"numeric letter beeps", edNumeric, "", 0, 0, "x7", "7", 1},
        {"positive numeric minus beeps", edPositiveNumeric, "", 0, 0, "-3", "3", 1},
        {"float second decimal dropped silently", edFloat, "1.5", 3, 0, ".2", "1.52", 0},
        {"float decimal replacing the selected one", edFloat, "1.5", 1, 1, ".", "1.5", 0},
        {"float thousand separator dropped silently", edFloat, "1", 1, 0, ",5", "15", 0},
        {"float minus not at 0 beeps", edFloat, "1", 1, 0, "-", "1", 1},
        {"float minus over a selected minus", edFloat, "-1", 0, 2, "-", "-", 0},
        {"positive float drops minus silently", edPositiveFloat, "1", 0, 0, "-x", "1", 0},
        {"valid chars from the set", edValidChars, "", 0, 0, "abc", "ab", 1},
        {"upper case", edUpperCase, "", 0, 0, "ab", "AB", 0},
        {"capital", edCapital, "", 0, 0, "ab", "AB", 0},
        {"lower case", edLowerCase, "", 0, 0, "AB", "ab", 0},
        {"mixed case", edMixedCase, "", 0, 0, "new york", "New York", 0},
        {"normal takes anything", edNormal, "", 0, 0, "-x.,", "-x.,", 0},
    };
    RunFilterCases(cases,
                   [this](const TFilterCase& c) { return Open(c.Kind, c.Start, c.SelStart, c.SelLength); });
    // A list of valid characters replaces the set.
    g->ValidChars = QStringLiteral("xy");
    // 'a' is still in ValidCharSet but not in the list "xy", so "xay" loses its middle letter with
    // one beep. This shows that the list takes over instead of adding to the set.
    RunFilterCases({{"valid chars from the list", edValidChars, "", 0, 0, "xay", "xy", 1}},
                   [this](const TFilterCase& c) { return Open(c.Kind, c.Start, c.SelStart, c.SelLength); });
}

TEST_F(InplaceEditTest, CharacterFilterWithCommaDecimalAndPointThousands) {
    // The first argument is the decimal separator and the second the thousands separator. With
    // these swapped, typing ".5" after "1" gives "15": the point is dropped as a thousands
    // separator and the 5 goes in.
    TSettingsScope settings(Settings(u',', u'.'));
    const std::vector<TFilterCase> cases = {
        {"float second decimal dropped silently", edFloat, "1,5", 3, 0, ",2", "1,52", 0},
        {"float decimal replacing the selected one", edFloat, "1,5", 1, 1, ",", "1,5", 0},
        {"float point is the thousand separator", edFloat, "1", 1, 0, ".5", "15", 0},
        {"numeric minus first", edNumeric, "12", 0, 0, "-", "-12", 0},
        {"numeric minus elsewhere beeps", edNumeric, "12", 1, 0, "-", "12", 1},
    };
    RunFilterCases(cases,
                   [this](const TFilterCase& c) { return Open(c.Kind, c.Start, c.SelStart, c.SelLength); });
}

TEST_F(InplaceEditTest, KeypadPointTypesTheDecimalSeparatorOnlyInExcelStyle) {
    TSettingsScope settings(Settings(u',', u'.'));
    for (bool excel : {false, true}) {
        SCOPED_TRACE(excel);
        g->ExcelStyleDecimalSeparator = excel;
        TZvInplaceEdit* editor = Open(edFloat, QStringLiteral("1"), 1);
        // The keypad modifier is what marks this as the keypad's point. The key's text is "." in
        // both passes, so a comma in the result can only come from the editor's own conversion.
        uitest::PressKey(Qt::Key_Period, Qt::KeypadModifier, QStringLiteral("."));
        uitest::Flush();
        // Without the setting the point is the thousand separator and dropped.
        EXPECT_EQ(editor->Text(), excel ? QStringLiteral("1,") : QStringLiteral("1"));
        g->HideInplaceEdit();
    }
}

TEST_F(InplaceEditTest, ALengthLimitStopsLettersButNotBackspace) {
    g->SetMaxEditLength(5);
    // With a limit of 5 the 'f' of "abcdef" is refused. Backspace frees one place, and the 'x'
    // then fills it again.
    TZvInplaceEdit* editor = Open(edNormal, QString(), 0);
    Type(QStringLiteral("abcdef"));
    EXPECT_EQ(editor->Text(), QStringLiteral("abcde"));
    EXPECT_EQ(editor->LengthLimit(), 5);
    Press(Qt::Key_Backspace);
    EXPECT_EQ(editor->Text(), QStringLiteral("abcd"));
    Type(QStringLiteral("x"));
    EXPECT_EQ(editor->Text(), QStringLiteral("abcdx"));
}

// A limit written while the editor is open holds at once: longer text is refused, a lifted limit
// lets it through.
TEST_F(InplaceEditTest, ALengthLimitWrittenWhileEditingHoldsAtOnce) {
    TZvInplaceEdit* editor = Open(edNormal, QString(), 0);
    Type(QStringLiteral("ab"));
    // Two characters are in the editor when the limit of 3 arrives, so of "cdef" only the 'c'
    // still fits. Writing 0 later means no limit, and the 'd' goes in.
    g->SetMaxEditLength(3);
    EXPECT_EQ(editor->LengthLimit(), 3);
    Type(QStringLiteral("cdef"));
    EXPECT_EQ(editor->Text(), QStringLiteral("abc"));
    g->SetMaxEditLength(0);
    Type(QStringLiteral("d"));
    EXPECT_EQ(editor->Text(), QStringLiteral("abcd"));
}

// The editor sits inside the cell's right and bottom grid lines (half a wide line more) and keeps
// its text 3 pixels in.
// While its editor shows, a cell is measured by the editor's text (what is being typed), not by
// its formatted text; other cells and the closed cell by their formatted text.
TEST_F(InplaceEditTest, TheEditedCellIsMeasuredByItsEditorsText) {
    // Numbers shown with eight decimals: the formatted text is far wider than the typed one.
    g->FloatFormat = QStringLiteral("%.8f");
    g->OnGetFloatFormat = [](ui::TComponent*, int, int, bool&, QString&) {};
    g->SetCells(2, 4, QStringLiteral("1.5"));
    // (2, 4) never gets an editor here, so its width is the reference for the formatted text. (2,
    // 3) holds the same 1.5, so the two must measure alike once the editor has closed.
    const int formatted = g->GetCellTextSize(2, 4, false, false).cx;
    TZvInplaceEdit* editor = Open(edNormal, QStringLiteral("1.5"), 3);
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(editor->Text(), QStringLiteral("1.5"));
    const int typed = g->GetCellTextSize(2, 3, false, false).cx;
    // The formatted text has seven more digits than the typed one. The margin of 20 pixels demands
    // a clear difference instead of a chance pixel or two.
    EXPECT_LT(typed, formatted - 20) << "the editor's 1.5, not 1.50000000";
    EXPECT_EQ(g->GetCellTextSize(2, 4, false, false).cx, formatted) << "another cell: its formatted text";
    g->HideInplaceEdit();
    EXPECT_EQ(g->GetCellTextSize(2, 3, false, false).cx, formatted) << "closed: the formatted text again";
}

TEST_F(InplaceEditTest, TheEditorFitsInsideTheCellsLines) {
    for (int lineWidth : {1, 3}) {
        SCOPED_TRACE(lineWidth);
        g->SetGridLineWidth(lineWidth);
        TZvInplaceEdit* editor = Open(edNormal, QStringLiteral("x"), 0);
        ASSERT_NE(editor, nullptr);
        // Integer division is intended: a line width of 1 gives an inset of 1, and a width of 3
        // gives 1 + 3 / 2 = 2.
        const int a = lineWidth >= 2 ? 1 + lineWidth / 2 : 1;
        const ui::TRect cell = g->CellRect(2, 3);
        EXPECT_EQ(editor->BoundsRect(), (ui::TRect{cell.Left, cell.Top, cell.Right - a, cell.Bottom - a}));
        ui::TRect format;
        editor->Perform(ui::EM_GETRECT, 0, reinterpret_cast<std::intptr_t>(&format));
        // EM_GETRECT fills the rectangle whose address travels in the last parameter. The right
        // margin is a fixed 4 pixels, while the bottom one follows the line inset, so only the
        // bottom changes with the line width.
        EXPECT_EQ(format, (ui::TRect{3, 3, editor->Width() - 4, editor->Height() - a}));
        g->HideInplaceEdit();
    }
}

// Descendants hear of the editor's keys: every key-down message, and the keys its key-down step
// hands on (not Up inside a text of several lines, which stays in the editor).
TEST_F(InplaceEditTest, TheEditorsKeyHooksHearItsKeys) {
    Open(edNormal, QStringLiteral("ab"), 0);
    Type(QStringLiteral("x"));
    uitest::PressKey(Qt::Key_Right);
    // Key-down steps carry key codes, not characters, so the typed "x" is reported as 'X'. The
    // arrow has no text at all and is still heard by both hooks.
    EXPECT_EQ(rec->EditorMessages, (std::vector<std::uint16_t>{u'X', ui::VK_RIGHT}));
    EXPECT_EQ(rec->EditorKeys, (std::vector<std::uint16_t>{u'X', ui::VK_RIGHT}));
}

TEST_F(InplaceEditTest, AFullFieldWithAdvanceAutoHandsEnterToTheGrid) {
    // With room for three characters, "ab" hands nothing on. The 'c' fills the field, and exactly
    // one Enter reaches the grid.
    g->SetMaxEditLength(3);
    g->Navigation().SetAdvanceAuto(true);
    Open(edNormal, QString(), 0);
    Type(QStringLiteral("ab"));
    EXPECT_TRUE(rec->Presses.empty());
    Type(QStringLiteral("c"));
    ASSERT_EQ(rec->Presses.size(), 1u);
    EXPECT_EQ(rec->Presses[0], u'\r');
    // A complete edit mask moves on too.
    g->HideInplaceEdit();
    rec->Presses.clear();
    g->SetMaxEditLength(0);
    // The length limit was lifted just before, so only the mask can trigger the advance. It has
    // three places: "12" leaves it incomplete and the "3" completes it.
    g->EditMask = QStringLiteral("000;1;_");
    Open(edNormal, QString(), 0);
    Type(QStringLiteral("12"));
    EXPECT_TRUE(rec->Presses.empty());
    Type(QStringLiteral("3"));
    // Enter stored the value and the advance moved on to the next cell.
    EXPECT_EQ(g->Cells(2, 3), QStringLiteral("123"));
    EXPECT_EQ(g->Col(), 3);
    EXPECT_EQ(rec->Presses, std::vector<char16_t>{u'\r'});
    g->EditMask.clear();
    g->SetMaxEditLength(3);
    // Without AdvanceAuto a full field stays.
    g->HideInplaceEdit();
    rec->Presses.clear();
    g->Navigation().SetAdvanceAuto(false);
    // Open moves the cursor back to (2, 3), which the advance of the previous part had left for
    // column 3.
    Open(edNormal, QString(), 0);
    Type(QStringLiteral("abc"));
    EXPECT_TRUE(rec->Presses.empty());
}

// ---- paste --------------------------------------------------------------------------------------

TEST_F(InplaceEditTest, PasteIsFilteredByKind) {
    TSettingsScope settings(Settings(u'.', u','));
    struct TPasteCase {
        const char* Name;
        TEditorType Kind;
        const char* Start;
        int SelStart, SelLength;
        const char* Clip;
        const char* Expected;
        // Where the selection should end up. A paste at a bare caret leaves the caret behind the
        // new text: "abc" pasted at 1 gives 1 + 3 = 4. A paste over a selection selects the new
        // part: "XY" over "ell" gives start 1, length 2.
        int ExpectedSelStart, ExpectedSelLength;
    };
    // Typing would accept 'a' because of this set, yet the last case expects the paste of "a" to
    // be refused. Pasting goes by the ValidChars list, which is empty here.
    g->ValidCharSet.set('a');
    const std::vector<TPasteCase> cases = {
        {"a trailing CR LF is dropped", edNormal, "", 0, 0, "abc\r\n", "abc", 3, 0},
        {"inserted at the caret", edNormal, "xy", 1, 0, "abc", "xabcy", 4, 0},
        {"a selection is replaced and the pasted part selected", edNormal, "hello", 1, 3, "XY", "hXYo", 1, 2},
        {"positive numeric refuses a minus", edPositiveNumeric, "", 0, 0, "-5", "", 0, 0},
        {"numeric takes a negative integer", edNumeric, "", 0, 0, "-5", "-5", 2, 0},
        {"numeric refuses a float", edNumeric, "", 0, 0, "1.5", "", 0, 0},
        {"float takes a float", edFloat, "", 0, 0, "1.5", "1.5", 3, 0},
        {"positive float refuses a minus", edPositiveFloat, "", 0, 0, "-1.5", "", 0, 0},
        {"upper case converts", edUpperCase, "", 0, 0, "abc", "ABC", 3, 0},
        {"mixed case re-cases", edMixedCase, "", 0, 0, "new york", "New York", 8, 0},
        {"valid chars with an empty list refuse", edValidChars, "", 0, 0, "a", "", 0, 0},
    };
    for (const TPasteCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TZvInplaceEdit* editor = Open(c.Kind, c.Start, c.SelStart, c.SelLength);
        ASSERT_NE(editor, nullptr);
        ui::Clipboard().SetAsText(QString::fromUtf8(c.Clip));
        editor->PasteFromClipboard();
        EXPECT_EQ(editor->Text(), QString::fromUtf8(c.Expected));
        // A paste is written to the cell at once, while the editor is still open. Refused pastes
        // start from an empty text, so both the editor and the cell must still be empty.
        EXPECT_EQ(g->Cells(2, 3), QString::fromUtf8(c.Expected));
        EXPECT_EQ(editor->SelStart(), c.ExpectedSelStart);
        EXPECT_EQ(editor->SelLength(), c.ExpectedSelLength);
        g->HideInplaceEdit();
    }
}

TEST_F(InplaceEditTest, PasteEventsMayReplaceOrCancel) {
    QString after;
    // The handler rewrites the value through its reference before it reaches the editor, so "v"
    // becomes "2,3:v". The after-paste event must then report the rewritten text, not the
    // clipboard's.
    g->OnClipboardBeforePasteCell = [](ui::TComponent*, int col, int row, QString& value, bool&) {
        value = QStringLiteral("%1,%2:%3").arg(col).arg(row).arg(value);
    };
    g->OnClipboardAfterPasteCell = [&](ui::TComponent*, int, int, const QString& value) { after = value; };
    TZvInplaceEdit* editor = Open(edNormal, QString(), 0);
    ui::Clipboard().SetAsText(QStringLiteral("v"));
    editor->PasteFromClipboard();
    EXPECT_EQ(editor->Text(), QStringLiteral("2,3:v"));
    EXPECT_EQ(after, QStringLiteral("2,3:v"));
    g->HideInplaceEdit();
    // A paste or copy handler that says no cancels.
    g->OnClipboardPaste = [](ui::TComponent*, bool& allow) { allow = false; };
    // The clipboard still holds "v" and the before-paste handler is still set, so a paste that got
    // through would visibly change "keep".
    editor = Open(edNormal, QStringLiteral("keep"), 0);
    editor->PasteFromClipboard();
    EXPECT_EQ(editor->Text(), QStringLiteral("keep"));
    g->OnClipboardCopy = [](ui::TComponent*, bool& allow) { allow = false; };
    // A known clipboard content is needed to show that the refused copy wrote nothing. The same
    // selection is copied again once the handler is gone, and this time it arrives.
    ui::Clipboard().SetAsText(QStringLiteral("before"));
    editor->SelectAll();
    editor->CopyToClipboard();
    EXPECT_EQ(ui::Clipboard().AsText(), QStringLiteral("before"));
    g->OnClipboardCopy = nullptr;
    editor->CopyToClipboard();
    EXPECT_EQ(ui::Clipboard().AsText(), QStringLiteral("keep"));
}

// ---- lookup -------------------------------------------------------------------------------------

TEST_F(InplaceEditTest, LookupCompletesFromTheFirstMatchingItem) {
    g->Lookup = true;
    g->LookupItems = {QStringLiteral("Berlin"), QStringLiteral("Bern")};
    TZvInplaceEdit* editor = Open(edNormal, QString(), 0);
    // Both items begin with "Ber", and the first in list order wins. The added "lin" stays
    // selected, from 3 with length 3, so the next typed letter replaces it; an 'n' therefore leads
    // to "Bern".
    Type(QStringLiteral("Ber"));
    EXPECT_EQ(editor->Text(), QStringLiteral("Berlin"));
    EXPECT_EQ(editor->SelStart(), 3);
    EXPECT_EQ(editor->SelLength(), 3);
    // Backspace removes the completion and completes nothing.
    Press(Qt::Key_Backspace);
    EXPECT_EQ(editor->Text(), QStringLiteral("Ber"));
    EXPECT_EQ(editor->SelLength(), 0);
    // Without case sensitivity the typed case stays; with it, nothing matches.
    Type(QStringLiteral("n"));
    EXPECT_EQ(editor->Text(), QStringLiteral("Bern"));
    g->HideInplaceEdit();
    g->LookupCaseSensitive = true;
    editor = Open(edNormal, QString(), 0);
    Type(QStringLiteral("ber"));
    EXPECT_EQ(editor->Text(), QStringLiteral("ber"));
}

TEST_F(InplaceEditTest, LookupHistoryAddsTheTextOnLeaving) {
    g->LookupHistory = true;
    Open(edNormal, QString(), 0);
    Type(QStringLiteral("Paris"));
    // Leaving the editor is what adds the typed text to LookupItems. The second round types the
    // same text again and must not add a duplicate.
    other->SetFocus();
    uitest::Flush();
    EXPECT_EQ(g->LookupItems, QStringList{QStringLiteral("Paris")});
    // Once only.
    g->SetFocus();
    Open(edNormal, QString(), 0);
    Type(QStringLiteral("Paris"));
    other->SetFocus();
    EXPECT_EQ(g->LookupItems.size(), 1);
}

// ---- keys ---------------------------------------------------------------------------------------

TEST_F(InplaceEditTest, EscRestoresTheCachedCell) {
    // All four characters are selected, so the first typed letter replaces "orig" and the later
    // Esc has a real change to undo.
    TZvInplaceEdit* editor = Open(edNormal, QStringLiteral("orig"), 0, 4);
    Type(QStringLiteral("new"));
    EXPECT_EQ(editor->Text(), QStringLiteral("new"));
    Press(Qt::Key_Escape);
    EXPECT_FALSE(TextEditorShown());
    EXPECT_EQ(g->Cells(2, 3), QStringLiteral("orig"));
}

TEST_F(InplaceEditTest, TabValidatesThenNavigatesOrStaysOnTheRefusedValue) {
    g->SetOptions(g->Options() | ui::goTabs);
    ValidateWith(true);
    Open(edNormal, QStringLiteral("old"), 0, 3);
    Type(QStringLiteral("ok"));
    Press(Qt::Key_Tab);
    EXPECT_EQ(validated, QStringList{QStringLiteral("ok")});
    EXPECT_FALSE(TextEditorShown());
    EXPECT_EQ(g->Cells(2, 3), QStringLiteral("ok"));
    // The single false is a forward step. The overridden NavigateFromEditor moves nothing, so the
    // closed editor and the stored value come from the validation, not from a cursor move.
    EXPECT_EQ(rec->Navigations, std::vector<bool>{false});
    // Refused: the editor stays on the handler's value and OnKeyDown hears the Tab.
    std::vector<std::pair<std::uint16_t, ui::TShiftState>> keys;
    g->OnKeyDown = [&](ui::TControl*, std::uint16_t& key, ui::TShiftState shift) {
        keys.emplace_back(key, shift);
    };
    ValidateWith(false, QStringLiteral("fixed"));
    TZvInplaceEdit* editor = Open(edNormal, QStringLiteral("old"), 0, 3);
    Type(QStringLiteral("bad"));
    // Qt reports Shift+Tab as its own key, Key_Backtab. The grid's event must still see it as
    // VK_TAB with Shift in the state.
    Press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(TextEditorShown());
    EXPECT_EQ(editor->Text(), QStringLiteral("fixed"));
    EXPECT_EQ(editor->SelLength(), 5);  // EditSelectAll
    ASSERT_FALSE(keys.empty());
    EXPECT_EQ(keys.back().first, ui::VK_TAB);
    EXPECT_TRUE(keys.back().second & ui::ssShift);
    // Still the one entry from the accepted Tab, so the refused one did not try to navigate.
    EXPECT_EQ(rec->Navigations.size(), 1u);
}

TEST_F(InplaceEditTest, ShiftLeftAtTheStartWalksOutWithCursorWalkEditor) {
    g->Navigation().CursorWalkEditor = true;
    ValidateWith(true);
    TZvInplaceEdit* editor = Open(edNormal, QStringLiteral("abc"), 0, 3);
    Type(QStringLiteral("xyz"));
    // After typing "xyz" the caret stands at 3, where Shift+Left would only extend the selection.
    // It has to be at the start, with nothing selected, for the key to leave the cell.
    editor->SetSel(0, 0);
    Press(Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(validated, QStringList{QStringLiteral("xyz")});
    EXPECT_FALSE(TextEditorShown());
    EXPECT_TRUE(g->Focused());
    EXPECT_EQ(g->Cells(2, 3), QStringLiteral("xyz"));
    // Inside the text Shift+Left only selects.
    validated.clear();
    editor = Open(edNormal, QStringLiteral("abc"), 2);
    Press(Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_TRUE(validated.isEmpty());
    EXPECT_TRUE(TextEditorShown());
    EXPECT_EQ(editor->SelLength(), 1);
}

TEST_F(InplaceEditTest, UpOnTheFirstLineValidatesAndARefusalKeepsTheEditor) {
    ValidateWith(false);
    // The handler refuses without a replacement, so "bad" stays in the editor and the cursor stays
    // on row 3. The same text is then validated once more by the second Up, this time with an
    // accepting handler.
    TZvInplaceEdit* editor = Open(edNormal, QStringLiteral("abc"), 0, 3);
    Type(QStringLiteral("bad"));
    Press(Qt::Key_Up);
    EXPECT_EQ(validated, QStringList{QStringLiteral("bad")});
    EXPECT_TRUE(TextEditorShown());
    EXPECT_EQ(editor->Text(), QStringLiteral("bad"));
    EXPECT_EQ(g->Row(), 3);
    validated.clear();
    ValidateWith(true);
    Press(Qt::Key_Up);
    EXPECT_EQ(validated, QStringList{QStringLiteral("bad")});
    EXPECT_EQ(g->Cells(2, 3), QStringLiteral("bad"));
}

TEST_F(InplaceEditTest, CtrlEnterFiresOnKeyDownAndStays) {
    std::vector<std::pair<std::uint16_t, ui::TShiftState>> keys;
    g->OnKeyDown = [&](ui::TControl*, std::uint16_t& key, ui::TShiftState shift) {
        keys.emplace_back(key, shift);
    };
    // With AllowCtrlEnter and word wrap, Ctrl+Enter belongs to the text.
    ASSERT_TRUE(g->WordWrap());
    TZvInplaceEdit* editor = Open(edNormal, QStringLiteral("abc"), 3);
    Press(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_TRUE(keys.empty());
    g->HideInplaceEdit();
    // With the setting off, Ctrl+Enter no longer belongs to the text. OnKeyDown gets it exactly
    // once, the editor stays open and no line break is added.
    g->Navigation().AllowCtrlEnter = false;
    editor = Open(edNormal, QStringLiteral("abc"), 3);
    Press(Qt::Key_Return, Qt::ControlModifier);
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].first, ui::VK_RETURN);
    EXPECT_EQ(keys[0].second, ui::ssCtrl);
    EXPECT_TRUE(TextEditorShown());
    EXPECT_EQ(editor->Text(), QStringLiteral("abc"));
    // Ctrl+A selects the whole text and types nothing.
    Press(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(editor->Text(), QStringLiteral("abc"));
    EXPECT_EQ(editor->SelLength(), 3);
}

// ---- focus --------------------------------------------------------------------------------------

TEST_F(InplaceEditTest, FocusLeavingForAnotherWindowValidatesTheTypedValue) {
    ValidateWith(true);
    Open(edNormal, QStringLiteral("old"), 0, 3);
    Type(QStringLiteral("new"));
    other->SetFocus();
    uitest::Flush();
    EXPECT_EQ(validated, QStringList{QStringLiteral("new")});
    EXPECT_EQ(g->Cells(2, 3), QStringLiteral("new"));
    EXPECT_FALSE(TextEditorShown());
    EXPECT_FALSE(g->EditMode);
    EXPECT_TRUE(other->Focused());
}

TEST_F(InplaceEditTest, ARefusalOnFocusLossPutsBackTheSnapshotOrTheHandlersValue) {
    // Two passes: the empty replacement expects the cell to return to "old", the second expects
    // the handler's own text in the cell. In both, the typed "bad" must not survive.
    for (const QString& replacement : {QString(), QStringLiteral("handler")}) {
        SCOPED_TRACE(replacement.toStdString());
        validated.clear();
        ValidateWith(false, replacement);
        Open(edNormal, QStringLiteral("old"), 0, 3);
        Type(QStringLiteral("bad"));
        other->SetFocus();
        uitest::Flush();
        EXPECT_EQ(validated, QStringList{QStringLiteral("bad")});
        EXPECT_EQ(g->Cells(2, 3), replacement.isEmpty() ? QStringLiteral("old") : replacement);
        EXPECT_FALSE(TextEditorShown());
        EXPECT_FALSE(g->EditMode);
        // The focus stays where the user put it.
        EXPECT_TRUE(other->Focused());
        // The next pass opens its editor from a focused grid, as the first one did.
        g->SetFocus();
    }
}

TEST_F(InplaceEditTest, AltBackspaceKeepsTheEditorOpenOnlyUntilItHearsFromTheUserAgain) {
    ValidateWith(true);
    TZvInplaceEdit* editor = Open(edNormal, QStringLiteral("old"), 3);
    // Only the press is sent, with no release, because the guard that AltBack reports has to be
    // still set when the focus leaves.
    uitest::KeyDown(Qt::Key_Backspace, Qt::AltModifier);
    uitest::Flush();
    EXPECT_TRUE(editor->AltBack());
    other->SetFocus();
    uitest::Flush();
    // The grid's exit hides the framework window, but the edit is not ended: nothing validated,
    // no end-of-edit notification, the grid still in edit mode.
    EXPECT_TRUE(g->EditMode);
    EXPECT_TRUE(g->FEditing);
    EXPECT_TRUE(validated.isEmpty());
    // The release went elsewhere: the editor's next focus ends the guard, and the next focus
    // loss validates and closes.
    g->HideInplaceEdit();
    g->SetFocus();
    // Opening the editor gives it the focus again, which clears the guard. The caret at 3 makes
    // the typed letter land at the end, giving "oldx".
    editor = Open(edNormal, QStringLiteral("old"), 3);
    EXPECT_FALSE(editor->AltBack());
    Type(QStringLiteral("x"));
    other->SetFocus();
    uitest::Flush();
    EXPECT_EQ(validated, QStringList{QStringLiteral("oldx")});
    EXPECT_FALSE(TextEditorShown());
    // A plain key ends it too.
    g->SetFocus();
    editor = Open(edNormal, QStringLiteral("old"), 3);
    uitest::KeyDown(Qt::Key_Backspace, Qt::AltModifier);
    EXPECT_TRUE(editor->AltBack());
    Type(QStringLiteral("y"));
    EXPECT_FALSE(editor->AltBack());
    other->SetFocus();
    uitest::Flush();
    EXPECT_FALSE(TextEditorShown());
}

TEST_F(InplaceEditTest, TheFormulaModeIsToldOnEveryKeyUp) {
    TZvInplaceEdit* editor = Open(edNormal, QString(), 0);
    ASSERT_NE(editor, nullptr);
    // Calls made while the editor was opening are thrown away, so the list counts typing only.
    rec->FormulaModes.clear();
    Type(QStringLiteral("=1"));
    // One entry per released key: the text is "=" after the first and "=1" after the second, and
    // both count as a formula.
    EXPECT_EQ(rec->FormulaModes, (std::vector<bool>{true, true}));
    // Selecting the leading "=" lets the 'x' replace it. The text becomes "x1", so the last
    // reported mode turns false.
    editor->SetSel(0, 1);
    Type(QStringLiteral("x"));
    EXPECT_EQ(rec->FormulaModes.back(), false);
}

TEST_F(InplaceEditTest, TheEditChangeEventFollowsTypingButNotLoading) {
    QStringList changes;
    g->OnEditChange = [&](ui::TComponent* sender, int col, int row, const QString& value) {
        EXPECT_EQ(sender, g);
        changes.append(QStringLiteral("%1,%2:%3").arg(col).arg(row).arg(value));
    };
    // Open writes the cell and loads "abc" into the editor, and neither may raise the event. The
    // typed 'd' then reports the whole new text once, with column before row.
    Open(edNormal, QStringLiteral("abc"), 3);
    EXPECT_TRUE(changes.isEmpty());
    Type(QStringLiteral("d"));
    EXPECT_EQ(changes, QStringList{QStringLiteral("2,3:abcd")});
}

TEST_F(InplaceEditTest, TheEditorTakesTheCellsPasswordCharacterAndAlignment) {
    g->PasswordChar = u'#';
    TZvInplaceEdit* editor = Open(edPassword, QStringLiteral("pw"), 0);
    EXPECT_EQ(editor->PasswordChar(), u'#');
    g->HideInplaceEdit();
    editor = Open(edNormal, QStringLiteral("pw"), 0);
    // The grid's PasswordChar is still '#', so the zero shows that the character is applied by
    // editor kind and is reset when a plain cell is edited.
    EXPECT_EQ(editor->PasswordChar(), 0);
    EXPECT_FALSE(editor->VAlign());
    // A right-aligned cell is edited right-aligned.
    g->HideInplaceEdit();
    g->SetDefaultAlignment(ui::taRightJustify);
    editor = Open(edNormal, QStringLiteral("12"), 0);
    EXPECT_TRUE(editor->VAlign());
    EXPECT_EQ(editor->Alignment(), ui::taRightJustify);
}

}  // namespace
}  // namespace editingtest
