// The combo, edit-button and unit editors in their cells: the wheel, lookup completion, the
// numeric and float filters, paste, the cursor walk, Esc in the unit editor and the combo list's
// item on opening.
#include <QStringList>

#include "grid/editing/combo_editors.h"
#include "grid/editing/editor_kinds.h"
#include "grid/editing/tests/grid_fixture.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/control_messages.h"
#include "platform/ui/format_settings.h"
#include "platform/ui/keys.h"
#include "platform/ui/menus.h"

namespace editingtest {
namespace {

using namespace grid;

// Fills the list of every editor from items through OnGetEditorProp, so a test sets items before
// it opens one. OpenCombo and OpenEditBtn choose the kind, move to the cell and show the editor,
// then hand back the grid's control for it, which stays open until the test or a key closes it.
class ComboEditors : public GridEditFixture {
protected:
    void SetUp() override {
        GridEditFixture::SetUp();
        // The handler reads items anew at each call, so a change between two openings shows in the
        // next list. Clearing first keeps the strings of an earlier opening out. Each object is
        // 100 plus the index, which lets a test tell an object from an index.
        g->OnGetEditorProp = [this](ui::TComponent*, int, int, ui::TComponent*) {
            g->ClearComboString();
            for (int i = 0; i < items.size(); ++i) g->AddComboStringObject(items[i], 100 + i);
            // Runs last, when the list is already filled, so that a hook can select an item by its
            // index.
            if (onProp) onProp();
        };
    }
    TGridCombo* OpenCombo(TEditorType kind, int col, int row) {
        UseKind(kind);
        GoTo(col, row);
        g->ShowInplaceEdit();
        return g->EditCombo();
    }
    TGridEditBtn* OpenEditBtn(TEditorType kind, int col, int row) {
        UseKind(kind);
        GoTo(col, row);
        g->ShowInplaceEdit();
        return g->EditBtn();
    }
    void Type(const QString& text) {
        // The key code is taken from the upper-case letter and the text from the character as
        // written: a is sent as key A with the text a. No target control is named, which is why
        // the tests assert the focus before they type.
        for (QChar ch : text) uitest::PressKey(ch.toUpper().unicode(), Qt::NoModifier, QString(ch));
    }

    QStringList items{QStringLiteral("alpha"), QStringLiteral("beta"), QStringLiteral("gamma")};
    std::function<void()> onProp;
};

// ---- the combo --------------------------------------------------------------------------------------

TEST_F(ComboEditors, WheelStepsWithinTheListAndNeverPastItsEnds) {
    // start and expected are item indices, with -1 for no selection, and events counts the
    // OnComboChange calls. A step against either end of the list keeps the index but still fires
    // once; without a selected item nothing fires.
    struct Case {
        const char* name;
        int items;
        int start;
        int delta;  // negative: towards the user
        int expected;
        int events;
    };
    const Case cases[] = {
        {"towards the user on the last item keeps it", 3, 2, -120, 2, 1},
        {"away from the user on the first item keeps it", 3, 0, 120, 0, 1},
        {"towards the user moves on", 3, 0, -120, 1, 1},
        {"away from the user moves back", 3, 2, 120, 1, 1},
        {"no item selected changes nothing", 3, -1, -120, -1, 0},
        {"an empty list changes nothing", 0, -1, -120, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Keeps the first c.items strings, so 3 gives the whole list and 0 an empty one. This has
        // to come before OpenCombo, whose opening copies items into the combo.
        items = QStringList{QStringLiteral("alpha"), QStringLiteral("beta"), QStringLiteral("gamma")}.mid(
            0, c.items);
        TGridCombo* combo = OpenCombo(edComboEdit, 1, 1);
        ASSERT_NE(combo, nullptr);
        ASSERT_TRUE(combo->Visible());
        // Set before the handlers are attached, so that events holds only what the wheel message
        // causes.
        combo->SetItemIndex(c.start);
        QStringList events;
        g->OnComboChange = [&](ui::TComponent*, int col, int row, int index, QString& s) {
            events << QStringLiteral("%1,%2 %3 %4").arg(col).arg(row).arg(index).arg(s);
        };
        std::uintptr_t object = 0;
        g->OnComboObjectChange = [&](ui::TComponent*, int, int, int, QString&, std::uintptr_t o) {
            object = o;
        };
        // The delta sits in the high word of the WPARAM. Narrowing it to 16 unsigned bits first
        // keeps the sign from spreading over the higher bits: -120 becomes 65416 and is then
        // shifted up by 16.
        combo->Perform(g->WheelMsg(), static_cast<ui::WPARAM>(static_cast<std::uint16_t>(c.delta)) << 16, 0);
        EXPECT_EQ(combo->ItemIndex(), c.expected);
        ASSERT_EQ(events.size(), c.events);
        if (c.events) {
            EXPECT_EQ(events[0], QStringLiteral("1,1 %1 %2").arg(c.expected).arg(items[c.expected]));
            // The object must belong to the item just reached, not to the one left: a step from
            // item 0 to item 1 brings 101.
            EXPECT_EQ(object, static_cast<std::uintptr_t>(100 + c.expected));
        }
        // Both handlers refer to variables of this round, so they are taken off before those
        // variables go and before closing the editor could call them.
        g->OnComboChange = nullptr;
        g->OnComboObjectChange = nullptr;
        g->HideInplaceEdit();
    }
}

// Completion from the combo's own items, case-insensitive: the typed case stays, the completed
// part is selected and the item chosen; Backspace removes the completion and does not bring it
// back on its release.
TEST_F(ComboEditors, LookupCompletesFromTheItemsUntilBackspace) {
    items = {QStringLiteral("Abc"), QStringLiteral("abd")};
    g->Lookup = true;
    g->SetCells(1, 1, QString());
    TGridCombo* combo = OpenCombo(edComboEdit, 1, 1);
    ASSERT_TRUE(combo->EditControl()->Focused());
    Type(QStringLiteral("ab"));
    ui::TComboEdit* edit = combo->EditControl();
    // The typed ab matches Abc without regard to case, and only the missing c is added behind it.
    // The text therefore reads abc and not Abc, with the selection starting at 2, right after the
    // typed part.
    EXPECT_EQ(combo->Text(), QStringLiteral("abc"));
    EXPECT_EQ(edit->SelStart(), 2);
    EXPECT_EQ(edit->SelText(), QStringLiteral("c"));
    EXPECT_EQ(combo->ItemIndex(), 0);
    EXPECT_TRUE(combo->ItemChange);
    uitest::PressKey(Qt::Key_Backspace);
    EXPECT_EQ(combo->Text(), QStringLiteral("ab"));
    EXPECT_EQ(edit->SelLength(), 0);
    // Typing on completes again.
    Type(QStringLiteral("d"));
    // The prefix is now abd, which rules out Abc and equals the second item in full, so there is
    // no tail left to add.
    EXPECT_EQ(combo->Text(), QStringLiteral("abd"));
}

// The grid's lookup items complete the edit-with-button as well; without Lookup nothing does.
TEST_F(ComboEditors, EditButtonCompletesFromTheLookupItems) {
    g->LookupItems = {QStringLiteral("Paris"), QStringLiteral("Prague")};
    g->SetCells(1, 1, QString());
    for (bool lookup : {true, false}) {
        SCOPED_TRACE(lookup);
        g->Lookup = lookup;
        TGridEditBtn* edit = OpenEditBtn(edEditBtn, 1, 1);
        ASSERT_TRUE(edit->Focused());
        Type(QStringLiteral("pr"));
        // The second letter rules out Paris. Prague matches, the typed lower-case pr stays, and
        // the added ague makes the selection 4 characters long.
        EXPECT_EQ(edit->Text(), lookup ? QStringLiteral("prague") : QStringLiteral("pr"));
        EXPECT_EQ(edit->SelLength(), lookup ? 4 : 0);
        g->HideInplaceEdit();
        // Emptied again so that the second round also types into an empty editor.
        g->SetCells(1, 1, QString());
    }
}

TEST_F(ComboEditors, EscapeBringsTheCellTextBackAndEnterStoresIt) {
    TGridCombo* combo = OpenCombo(edComboEdit, 2, 2);
    combo->SetText(QStringLiteral("typed"));
    combo->Perform(ui::WM_KEYDOWN, ui::VK_ESCAPE, 0);
    EXPECT_FALSE(g->EditMode);
    EXPECT_EQ(g->Cells(2, 2), QStringLiteral("2:2"));
    EXPECT_TRUE(g->Focused());
    // Esc closed the editor, so it is opened anew. The same text goes in both times, which leaves
    // the key as the only difference between keeping 2:2 and storing the new value.
    combo = OpenCombo(edComboEdit, 2, 2);
    combo->SetText(QStringLiteral("typed"));
    combo->Perform(ui::WM_KEYDOWN, ui::VK_RETURN, 0);
    EXPECT_FALSE(g->EditMode);
    EXPECT_EQ(g->Cells(2, 2), QStringLiteral("typed"));
}

// A refused value stays in the editor as validation left it; the grid is told not to advance.
TEST_F(ComboEditors, RefusedEnterKeepsTheComboOpen) {
    g->OnCellValidate = [](ui::TComponent*, int, int, QString& value, bool& valid) {
        valid = false;
        value = QStringLiteral("fixed");
    };
    TGridCombo* combo = OpenCombo(edComboEdit, 2, 2);
    combo->SetText(QStringLiteral("bad"));
    std::uint16_t key = ui::VK_RETURN;
    combo->Perform(ui::WM_KEYDOWN, key, 0);
    EXPECT_TRUE(g->EditMode);
    EXPECT_TRUE(combo->Visible());
    // The handler rewrites the value as well as refusing it, so the typed text is no longer the
    // measure. The editor has to agree with the value the grid holds in FNewCellText.
    EXPECT_EQ(combo->Text(), g->FNewCellText);
    EXPECT_TRUE(g->FNoAutoAdvance);
    EXPECT_EQ(g->Row(), 2);
}

// Up and Down leave a closed editable combo for the grid, which moves on with the value in the
// cell. With ComboGetUpDown the combo stores and validates before it leaves, and a refusal keeps
// the editor open; without it the combo leaves at once and the grid's move validates the value
// the close wrote, as any change of cell does.
TEST_F(ComboEditors, VerticalArrowsLeaveTheClosedCombo) {
    // Each round starts in row 2, so an expected row of 3 means that the arrow moved the grid on
    // and 2 that the refusal held it. validations is 1 throughout: whichever side validates, the
    // value must not be validated twice.
    struct Case {
        const char* name;
        bool getUpDown;
        bool refuse;
        int validations, row;
        bool open;
        const char* cell;
    };
    const Case cases[] = {
        {"ComboGetUpDown: stored, validated, left", true, false, 1, 3, false, "alpha"},
        {"ComboGetUpDown, refused: the editor stays", true, true, 1, 2, true, "1:2"},
        {"without ComboGetUpDown: left, written by the close", false, false, 1, 3, false, "alpha"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g->Navigation().ComboGetUpDown = c.getUpDown;
        int validations = 0;
        g->OnCellValidate = [&](ui::TComponent*, int, int, QString&, bool& valid) {
            ++validations;
            valid = !c.refuse;
        };
        TGridCombo* combo = OpenCombo(edComboEdit, 1, 2);
        // Choosing alpha gives the combo a value that differs from the cell's 1:2, so finding
        // alpha in the cell afterwards proves that the value was written.
        combo->SetItemIndex(0);
        uitest::PressKey(Qt::Key_Down);
        EXPECT_EQ(validations, c.validations);
        EXPECT_EQ(g->EditMode, c.open);
        EXPECT_EQ(g->Row(), c.row);
        if (!c.refuse) {
            EXPECT_EQ(g->Cells(1, 2), QString::fromLatin1(c.cell));
        }
        if (!c.open) {
            EXPECT_TRUE(g->Focused());
        }
        // Removed before the editor is closed, so that a handler still set to refuse has no say in
        // the clean-up and does not touch the counter again.
        g->OnCellValidate = nullptr;
        g->HideInplaceEdit();
        // An accepted round leaves alpha in the cell; the next one has to start from 1:2 again.
        g->SetCells(1, 2, QStringLiteral("1:2"));
    }
}

// AutoComboSelect chose the item for a cell that matched none: opened with F2 and closed by a
// click on another cell, the cell holds that item.
TEST_F(ComboEditors, AnItemChosenForTheCellReachesIt) {
    g->Navigation().AutoComboSelect = true;
    UseKind(edComboList);
    // The text zzz equals none of the three items, so AutoComboSelect takes item 0, which is
    // alpha.
    g->SetCells(1, 3, QStringLiteral("zzz"));
    GoTo(1, 3);
    uitest::PressKey(Qt::Key_F2);
    ASSERT_TRUE(g->EditMode);
    ASSERT_EQ(g->EditCombo()->Text(), QStringLiteral("alpha"));
    const ui::TRect r = g->CellRect(3, 5);
    uitest::MouseDown(g, r.Left + 5, r.Top + 5);
    uitest::MouseUp(g, r.Left + 5, r.Top + 5);
    uitest::Flush();
    EXPECT_FALSE(g->EditMode);
    EXPECT_EQ(g->Cells(1, 3), QStringLiteral("alpha"));
}

TEST_F(ComboEditors, AutoComboDropSizeFitsTheWidestItem) {
    items = {QStringLiteral("short"), QString(40, u'W')};
    g->Navigation().AutoComboDropSize = true;
    TGridCombo* combo = OpenCombo(edComboEdit, 1, 1);
    const int text = g->Canvas().TextWidth(items[1]);
    // Makes sure that the widest item really exceeds the combo. Otherwise the dropped width could
    // match for another reason than the measured text plus its 8 pixels.
    ASSERT_GT(text, combo->Width());
    EXPECT_EQ(combo->DroppedWidth(), text + 8);
    g->HideInplaceEdit();
    g->Navigation().AutoComboDropSize = false;
    // Takes away the width that the first opening set. With AutoComboDropSize off the next opening
    // does not measure the items, and the list is as wide as the combo itself.
    combo->SetDroppedWidth(0);
    combo = OpenCombo(edComboEdit, 1, 1);
    EXPECT_EQ(combo->DroppedWidth(), combo->Width());
}

// ---- the combo list's item on opening -----------------------------------------------------------------

TEST_F(ComboEditors, ComboListOpensOnTheCellsItem) {
    struct Case {
        const char* name;
        const char* cell;
        bool autoSelect;
        int selectBefore;  // SetComboSelection before the opening (-1: none)
        int selectInside;  // SetComboSelection inside OnGetEditorProp (-1: none)
        int expected;
        int events;          // OnComboChange calls once shown
        const char* closed;  // the cell once the editor closed untouched
    };
    // The order of precedence: a selection made inside OnGetEditorProp beats the cell's own item,
    // and item 0 is taken only when the text matches nothing and AutoComboSelect is on. With beta
    // in the cell and 2 selected inside, the combo opens on gamma and fires nothing, yet closing
    // writes gamma. Only the fallback to item 0 fires OnComboChange.
    const Case cases[] = {
        {"the cell's own item", "beta", true, -1, -1, 1, 0, "beta"},
        {"an unknown text with AutoComboSelect takes item 0", "zzz", true, -1, -1, 0, 1, "alpha"},
        {"an unknown text without AutoComboSelect selects nothing", "zzz", false, -1, -1, -1, 0, "zzz"},
        {"SetComboSelection inside OnGetEditorProp wins", "beta", true, -1, 2, 2, 0, "gamma"},
        {"SetComboSelection before the opening is forgotten", "beta", true, 2, -1, 1, 0, "beta"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both fields are put back so that no selection from the previous round reaches this one;
        // the case alone then decides which selection is asked for.
        g->FComboIdx = -1;
        g->FForceComboSel = false;
        g->SetCells(1, 3, QString::fromLatin1(c.cell));
        g->Navigation().AutoComboSelect = c.autoSelect;
        onProp = [&] {
            if (c.selectInside >= 0) g->SetComboSelection(c.selectInside);
        };
        if (c.selectBefore >= 0) g->SetComboSelection(c.selectBefore);
        QStringList events;
        // Attached before the opening, unlike in the wheel test, because here the opening itself
        // is what may fire the event.
        g->OnComboChange = [&](ui::TComponent*, int col, int row, int index, QString& s) {
            events << QStringLiteral("%1,%2 %3 %4").arg(col).arg(row).arg(index).arg(s);
        };
        TGridCombo* combo = OpenCombo(edComboList, 1, 3);
        EXPECT_EQ(combo->Style(), ui::csDropDownList);
        EXPECT_EQ(combo->ItemIndex(), c.expected);
        ASSERT_EQ(events.size(), c.events);
        if (c.events) {
            EXPECT_EQ(events[0], QStringLiteral("1,3 0 alpha"));
        }
        // Closed without a choice of the user's, the cell holds the item the editor showed; a
        // list that showed none leaves the cell's text.
        g->HideInplaceEdit();
        EXPECT_EQ(g->Cells(1, 3), QString::fromLatin1(c.closed));
        g->OnComboChange = nullptr;
        onProp = nullptr;
    }
}

// ---- the character filters ------------------------------------------------------------------------

TEST_F(ComboEditors, NumericAndFloatFilters) {
    // Taken from the settings instead of written as a dot or comma, so the table follows the
    // number format in force when the test runs.
    const QChar dec = ui::AppFormatSettings().DecimalSeparator;
    const QChar thousand = ui::AppFormatSettings().ThousandSeparator;
    struct Case {
        const char* name;
        TEditorType kind;
        QString text;
        int selStart, selLength;
        QChar ch;
        QString expected;
        int beeps;
    };
    // The numeric kinds beep at a character they refuse. The float kind drops letters, thousand
    // separators and a second decimal separator without a sound, but beeps at a misplaced minus.
    // Selected text counts as already gone: a minus typed over the selected minus of -12 is
    // accepted and gives -12 again, while the numeric kind refuses one typed in front of -12 with
    // nothing selected.
    const Case cases[] = {
        {"digit", edNumericEditBtn, "12", 2, 0, u'3', "123", 0},
        {"minus first", edNumericEditBtn, "12", 0, 0, u'-', "-12", 0},
        {"minus not first", edNumericEditBtn, "12", 1, 0, u'-', "12", 1},
        {"second minus", edNumericEditBtn, "-12", 0, 0, u'-', "-12", 1},
        {"letter", edNumericEditBtn, "12", 2, 0, u'x', "12", 1},
        {"decimal", edFloatEditBtn, "12", 2, 0, dec, QStringLiteral("12") + dec, 0},
        {"second decimal dropped silently", edFloatEditBtn, QStringLiteral("1") + dec + "5", 3, 0, dec,
         QStringLiteral("1") + dec + "5", 0},
        {"decimal over the selected one", edFloatEditBtn, QStringLiteral("1") + dec + "5", 1, 1, dec,
         QStringLiteral("1") + dec + "5", 0},
        {"thousand separator dropped silently", edFloatEditBtn, "12", 2, 0, thousand, "12", 0},
        {"float minus not first", edFloatEditBtn, "12", 1, 0, u'-', "12", 1},
        {"float minus over the selected one", edFloatEditBtn, "-12", 0, 1, u'-', "-12", 0},
        {"float letter dropped silently", edFloatEditBtn, "12", 2, 0, u'x', "12", 0},
        {"plain edit-button takes anything", edEditBtn, "12", 2, 0, u'x', "12x", 0},
        {"numeric unit editor filters too", edNumericUnitEditBtn, "12", 2, 0, u'x', "12", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g->SetCells(1, 1, c.text);
        UseKind(c.kind);
        GoTo(1, 1);
        g->ShowInplaceEdit();
        // The kinds use different controls. Casting to their common edit base gives all of them
        // the same SetSel and Text, and a control of another sort ends the test at the assertion.
        auto* edit = dynamic_cast<ui::TCustomEdit*>(g->EditorControl(c.kind));
        ASSERT_NE(edit, nullptr);
        ASSERT_EQ(edit->Text(), c.text);
        edit->SetSel(c.selStart, c.selStart + c.selLength);
        // The beep count is a running total over the whole program, so only the difference around
        // the one character tells anything.
        const int beeps = ui::MessageBeepCount();
        // The character message goes straight to the control, without a key press before it, so
        // the result shows the character filter alone.
        edit->Perform(ui::WM_CHAR, c.ch.unicode(), 0);
        EXPECT_EQ(edit->Text(), c.expected);
        EXPECT_EQ(ui::MessageBeepCount() - beeps, c.beeps);
        g->HideInplaceEdit();
    }
}

// ---- paste --------------------------------------------------------------------------------------------

TEST_F(ComboEditors, PasteDropsOneTrailingLineBreakAndKeepsUnicode) {
    struct Case {
        const char* name;
        QString clip;
        QString expected;
    };
    const Case cases[] = {
        {"a line break at the end goes", "12\r\n", "ab12"},
        {"one inside stays with the rest", "1\r\n2\r\n", "ab1\r\n2\r\n"},
        {"characters beyond Latin-1 stay", QStringLiteral("Zürich €"), QStringLiteral("abZürich €")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g->SetCells(1, 1, QStringLiteral("ab"));
        TGridEditBtn* edit = OpenEditBtn(edEditBtn, 1, 1);
        // An empty selection at 2 puts the caret behind ab, so the clipboard text is added and not
        // swapped in. For 12 with a line break the result is ab12 with the caret at 4.
        edit->SetSel(2, 2);
        ui::Clipboard().SetAsText(c.clip);
        edit->Perform(ui::WM_PASTE, 0, 0);
        EXPECT_EQ(edit->Text(), c.expected);
        EXPECT_EQ(edit->SelStart(), c.expected.size());
        EXPECT_EQ(g->Cells(1, 1), c.expected) << "the paste reaches the cell at once";
        g->HideInplaceEdit();
    }
}

TEST_F(ComboEditors, PasteAsksTheClipboardEvents) {
    g->SetCells(1, 1, QStringLiteral("ab"));
    ui::Clipboard().SetAsText(QStringLiteral("xy"));
    // The handler below reads this variable at each paste, so flipping it turns the same handler
    // from refusing to allowing.
    bool allowPaste = false;
    g->OnClipboardPaste = [&](ui::TComponent*, bool& allow) { allow = allowPaste; };
    // Replaces the clipboard's xy by the cell's column and row. The text found in the editor then
    // shows both that this event had the last word and which cell it was told about.
    g->OnClipboardBeforePasteCell = [](ui::TComponent*, int col, int row, QString& value, bool&) {
        value = QStringLiteral("<%1,%2>").arg(col).arg(row);
    };
    TGridEditBtn* edit = OpenEditBtn(edEditBtn, 1, 1);
    // With all of ab selected, the allowed paste replaces the text, which is the condition for the
    // new text to stay selected. A refused paste has to leave ab as it was.
    edit->SelectAll();
    edit->Perform(ui::WM_PASTE, 0, 0);
    EXPECT_EQ(edit->Text(), QStringLiteral("ab"));
    allowPaste = true;
    edit->Perform(ui::WM_PASTE, 0, 0);
    EXPECT_EQ(edit->Text(), QStringLiteral("<1,1>"));
    EXPECT_EQ(edit->SelText(), QStringLiteral("<1,1>")) << "a replaced selection stays selected";
}

// ---- the cursor walk ------------------------------------------------------------------------------------

TEST_F(ComboEditors, RightAtTheEndWalksToTheNextCell) {
    struct Case {
        const char* name;
        TEditorType kind;
        bool alwaysEdit;
    };
    const Case cases[] = {
        {"combo, moves on", edComboEdit, false},
        {"combo, opens there", edComboEdit, true},
        {"edit-button, moves on", edEditBtn, false},
        {"edit-button, opens there", edEditBtn, true},
    };
    g->Navigation().CursorWalkEditor = true;
    g->Navigation().EditSelectAll = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Decides only what happens after the walk: the grid moves to column 2 either way, and
        // with the option on the editor opens there at once.
        g->Navigation().CursorWalkAlwaysEdit = c.alwaysEdit;
        UseKind(c.kind);
        GoTo(1, 2);
        g->ShowInplaceEdit();
        ASSERT_TRUE(g->EditMode);
        // Puts the caret behind the last character, the place from which Right leaves the editor.
        uitest::PressKey(Qt::Key_End);
        uitest::PressKey(Qt::Key_Right);
        EXPECT_EQ(g->Col(), 2);
        EXPECT_EQ(g->Row(), 2);
        EXPECT_EQ(g->EditMode, c.alwaysEdit);
        // Looked up by kind, so that one check serves the combo and the edit-button. Visible alone
        // could also mean an editor still standing on the old cell, so the text 2:2 is compared as
        // well.
        ui::TWinControl* control = g->EditorControl(c.kind);
        EXPECT_EQ(control->Visible(), c.alwaysEdit);
        if (c.alwaysEdit) {
            EXPECT_EQ(control->Text(), QStringLiteral("2:2"));
        }
        g->HideInplaceEdit();
        EXPECT_EQ(g->Cells(1, 2), QStringLiteral("1:2"));
    }
}

// Without EditSelectAll, a click that opened a combo puts the caret at the character under the
// pointer; the edit-with-button puts it at the end of the text.
TEST_F(ComboEditors, CaretOfAClickOpening) {
    g->Navigation().EditSelectAll = false;
    struct Case {
        TEditorType kind;
        int caret;  // -1: the end of the text
    };
    for (const Case& c : {Case{edComboEdit, 0}, Case{edEditBtn, -1}}) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        const ui::TRect cell = g->CellRect(2, 2);
        // The pointer is put 3 pixels inside the left edge of the cell, at the start of its text,
        // so the expected caret in the combo is 0. It has to be there before the editor opens,
        // since that is when the caret is placed.
        ui::SetCursorPos(g->ClientToScreen({cell.Left + 3, cell.Top + cell.Height() / 2}));
        // Set by hand in place of a real mouse press, to mark the opening as caused by a click.
        // The combo clears the flag when it places the caret; the edit-button leaves it set, so
        // the end of the round clears it.
        g->LButFlg = true;
        UseKind(c.kind);
        GoTo(2, 2);
        g->ShowInplaceEdit();
        // The combo keeps its text in an inner edit, while the edit-button is an edit itself. The
        // casts give both branches one type, as the conditional operator needs.
        ui::TCustomEdit* edit = c.kind == edComboEdit
                                    ? static_cast<ui::TCustomEdit*>(g->EditCombo()->EditControl())
                                    : static_cast<ui::TCustomEdit*>(g->EditBtn());
        // For the edit-button -1 turns into the length of the text, which is 3 for 2:2.
        const int expected = c.caret < 0 ? static_cast<int>(edit->Text().size()) : c.caret;
        EXPECT_EQ(edit->SelStart(), expected);
        EXPECT_EQ(edit->SelLength(), 0);
        EXPECT_EQ(g->LButFlg, c.kind != edComboEdit) << "only the combo places the caret by the click";
        g->LButFlg = false;
        g->HideInplaceEdit();
    }
}

// ---- the unit editor ------------------------------------------------------------------------------------

TEST_F(ComboEditors, UnitEditorSplitsTheValueAndEscapeClearsTheUnit) {
    const QStringList units{QStringLiteral("cm"), QStringLiteral("m")};
    g->UnitEditBtn()->SetUnits(&units);
    g->SetCells(1, 1, QStringLiteral("5cm"));
    UseKind(edUnitEditBtn);
    GoTo(1, 1);
    g->ShowInplaceEdit();
    TGridUnitEditBtn* unit = g->UnitEditBtn();
    // The text 5cm ends in m as well as in cm. The split has to take cm and leave 5, not take m
    // and leave 5c.
    EXPECT_EQ(unit->Text(), QStringLiteral("5"));
    EXPECT_EQ(unit->UnitID(), QStringLiteral("cm"));
    // Value and unit are both changed, so Esc has to drop the two together: neither 7 nor m may
    // reach the cell.
    unit->SetText(QStringLiteral("7"));
    unit->SetUnitID(QStringLiteral("m"));
    unit->Perform(ui::WM_KEYDOWN, ui::VK_ESCAPE, 0);
    EXPECT_FALSE(g->EditMode);
    EXPECT_TRUE(unit->UnitID().isEmpty());
    EXPECT_EQ(g->Cells(1, 1), QStringLiteral("5cm"));
    // Enter stores the value with its unit.
    GoTo(1, 1);
    g->ShowInplaceEdit();
    unit->SetText(QStringLiteral("2"));
    unit->SetUnitID(QStringLiteral("m"));
    unit->Perform(ui::WM_KEYDOWN, ui::VK_RETURN, 0);
    // Value and unit are joined with nothing between them, the same form that the opening splits.
    EXPECT_EQ(g->Cells(1, 1), QStringLiteral("2m"));
}

// A cell whose text ends in none of the units opens on that text, and closing untouched leaves it.
TEST_F(ComboEditors, UnitEditorWithoutAMatchingUnitKeepsTheText) {
    g->SetCells(1, 1, QStringLiteral("12 parsecs"));
    UseKind(edUnitEditBtn);
    GoTo(1, 1);
    g->ShowInplaceEdit();
    EXPECT_EQ(g->UnitEditBtn()->Text(), QStringLiteral("12 parsecs"));
    g->HideInplaceEdit();
    EXPECT_EQ(g->Cells(1, 1), QStringLiteral("12 parsecs"));
}

// ---- the button ---------------------------------------------------------------------------------------

TEST_F(ComboEditors, ButtonClickTakesTheEllipsisResult) {
    g->OnEllipsClick = [](ui::TComponent*, int col, int row, QString& s) {
        s = QStringLiteral("%1 from %2,%3").arg(s).arg(col).arg(row);
    };
    g->HideColumn(1);  // displayed column 1 is real column 2
    TGridEditBtn* edit = OpenEditBtn(edEditBtn, 1, 4);
    // Makes the click end the edit, so the handler's text is already in the cell when ButtonClick
    // returns.
    edit->StopEditAfterClick = true;
    edit->ButtonClick();
    EXPECT_FALSE(g->EditMode);
    // The event and Cells both count real columns. The editor stood in displayed column 1, which
    // is real column 2 while column 1 is hidden, so the handler received 2:4 together with 2 and
    // 4.
    EXPECT_EQ(g->Cells(2, 4), QStringLiteral("2:4 from 2,4"));
}

// The keys from the keyboard as the user types them: Enter stores, Esc brings the cell text back,
// Tab (claimed with goTabs, also from the combo's inner edit) stores and moves on.
TEST_F(ComboEditors, KeyboardKeysEndTheEdit) {
    struct Case {
        const char* name;
        TEditorType kind;
        int key;
        const char* cell;
        int col;
    };
    const Case cases[] = {
        {"combo Enter", edComboEdit, Qt::Key_Return, "typed", 2},
        {"combo Esc", edComboEdit, Qt::Key_Escape, "2:2", 2},
        {"combo Tab", edComboEdit, Qt::Key_Tab, "typed", 3},
        {"edit-button Enter", edEditBtn, Qt::Key_Return, "typed", 2},
        {"edit-button Esc", edEditBtn, Qt::Key_Escape, "2:2", 2},
        {"edit-button Tab", edEditBtn, Qt::Key_Tab, "typed", 3},
    };
    g->SetOptions(g->Options() | ui::goTabs);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UseKind(c.kind);
        GoTo(2, 2);
        g->ShowInplaceEdit();
        g->EditorControl(c.kind)->SetText(QStringLiteral("typed"));
        uitest::PressKey(c.key);
        EXPECT_EQ(g->Cells(2, 2), QString::fromLatin1(c.cell));
        EXPECT_EQ(g->Col(), c.col);
        g->HideInplaceEdit();
        // Enter and Tab leave the typed text in 2,2, and Tab goes on to 3,2. Both cells are put
        // back so that each round starts alike.
        g->SetCells(2, 2, QStringLiteral("2:2"));
        g->SetCells(3, 2, QStringLiteral("3:2"));
    }
}

// Picking another unit in the grid's unit editor (F4 opens the unit menu) fires the grid's
// OnUnitChanged with the column, the unit and the row; picking the current unit fires nothing.
TEST_F(ComboEditors, PickingAUnitFiresOnUnitChanged) {
    const QStringList units{QStringLiteral("m"), QStringLiteral("mm")};
    g->UnitEditBtn()->SetUnits(&units);
    QStringList changes;
    g->OnUnitChanged = [&](ui::TComponent* sender, int col, const QString& unit, int row) {
        EXPECT_EQ(sender, g);
        changes << QStringLiteral("%1 %2 %3").arg(col).arg(unit).arg(row);
    };
    QString pick = QStringLiteral("mm");
    // Stands in for the user: instead of waiting for a choice, the menu takes the item whose
    // caption equals pick, or none when there is no such item. The chooser belongs to the whole
    // program and not to the grid, so the previous one is kept and put back at the end.
    const ui::TMenuChooser previous =
        ui::SetMenuChooser([&](ui::TPopupMenu& menu, ui::TPoint) -> ui::TMenuItem* {
            for (int i = 0; i < menu.Items().Count(); ++i)
                if (menu.Items().Items(i)->Caption == pick) return menu.Items().Items(i);
            return nullptr;
        });
    UseKind(edUnitEditBtn);
    g->SetCells(2, 3, QStringLiteral("5m"));
    GoTo(2, 3);
    g->ShowInplaceEdit();
    ASSERT_EQ(g->UnitEditBtn()->UnitID(), QStringLiteral("m"));
    uitest::PressKey(Qt::Key_F4);
    // The cell text 5m opened with the unit m, so mm is a real change, reported with column 2 and
    // row 3.
    EXPECT_EQ(changes, QStringList{QStringLiteral("2 mm 3")});
    pick = QStringLiteral("mm");
    // The editor already stands on mm by now, so choosing it again is no change and the count
    // stays at 1.
    uitest::PressKey(Qt::Key_F4);
    EXPECT_EQ(changes.size(), 1);
    g->HideInplaceEdit();
    // The picked unit is not only reported: closing the editor joins it to the 5 and writes 5mm.
    EXPECT_EQ(g->Cells(2, 3), QStringLiteral("5mm"));
    // The test's chooser refers to the local pick, so it must not stay installed after the test
    // returns.
    ui::SetMenuChooser(previous);
    g->OnUnitChanged = nullptr;
}

}  // namespace
}  // namespace editingtest
