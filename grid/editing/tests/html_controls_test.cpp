// The form controls of HTML cells worked in place: the edit over EDIT, PASSWORD and MASK controls,
// the combo over COMBO controls, the value written back into the tag, and Enter and Tab leaving a
// control. Until the left press opens controls under the pointer, the tests open them through
// FocusCellControl (what Tab between a cell's controls runs) or by calling ShowCellControl as the
// press will.
#include <gtest/gtest.h>

#include <memory>
#include <tuple>
#include <vector>

#include "grid/core/string_grid.h"
#include "grid/editing/html_controls.h"
#include "grid/support/html_text.h"
#include "platform/ui/application.h"
#include "platform/ui/forms.h"
#include "platform/ui/testing/harness.h"

namespace {

using namespace grid;

// One call of the grid's OnControlEditDone, kept so that a test can check how often and with what
// it was called. Row comes before Col, as in the event; Cells, MoveColRow and Value take the
// column first.
struct TDone {
    int Row, Col;
    QString ID, Type, Value;
};

// Builds one control tag. `extra` lands directly behind WIDTH="70", so it has to bring its own
// leading space, as " MAXLEN=\"4\"" does. The texts go in unescaped, so none may hold a double
// quote.
QString Control(const char* type, const char* id, const char* value, const char* extra = "") {
    return QStringLiteral("<CONTROL TYPE=\"%1\" ID=\"%2\" VALUE=\"%3\" WIDTH=\"70\"%4>")
        .arg(QLatin1String(type), QLatin1String(id), QLatin1String(value), QLatin1String(extra));
}

// 4 x 4 cells of 260 x 40 with one fixed row and column, on a form with the focus.
class HtmlControlsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        GridUnitStartup();
        form.reset(uitest::NewForm(40, 40, 760, 260));
        // The form is the grid's owner and frees it, so g is a plain pointer that tests may use
        // only until TearDown.
        g = new ZOzeVuzuroVize(form.get());
        g->SetParent(form.get());
        g->SetBounds(0, 0, 740, 240);
        // Three columns already take 3 * 260 = 780 pixels of a grid 740 wide, so columns 2 and 3
        // do not both fit beside the fixed one. The tests therefore make the cell current with
        // MoveColRow before opening a control in it.
        g->SetDefaultColWidth(260);
        g->SetDefaultRowHeight(40);
        g->SetColCount(4);
        g->SetRowCount(4);
        g->SetFixedRows(1);
        g->SetFixedCols(1);
        // The handler writes into the fixture, so it may run for as long as the grid lives,
        // including while TearDown takes the focus away.
        g->OnControlEditDone = [this](ui::TComponent*, int row, int col, const QString& id,
                                      const QString& type, const QString& value) {
            done.push_back({row, col, id, type, value});
        };
        // The grid starts with the focus, so a control that opens has to take it and one that
        // closes has to give it back.
        g->SetFocus();
        uitest::Flush();
    }
    // Several tests end with a control still open. The form is deactivated first, while the grid
    // and its controls still exist, and freed after that.
    void TearDown() override {
        if (ui::ActiveForm()) ui::ActivateForm(nullptr);
        form.reset();
        uitest::Flush();
    }
    // Also called after the control has closed, to check that it is hidden, so it counts on the
    // grid keeping the edit once it has been made. Not to be called before a control was opened.
    TControlEdit& Edit() { return *g->CellControlEdit(); }
    TControlCombo& Combo() { return *g->CellControlCombo(); }
    // Reads the value from the tag in the cell's text, not from the open editor, so it shows what
    // was really stored. A missing ID fails the test but does not stop it.
    QString Value(int col, int row, const char* id) {
        QString value;
        EXPECT_TRUE(GetHTMLControlValue(g->Cells(col, row), QLatin1String(id), value));
        return value;
    }
    // Sends one key press per character. The key code comes from the upper-case letter while the
    // text keeps its case: 'x' gives Key_A + 23, which is Key_X, with the text "x"; '5' gives
    // Key_0 + 5. Meant for plain letters and digits.
    void Type(const QString& text) {
        for (QChar ch : text) {
            const char16_t u = ch.toUpper().unicode();
            const int key = u >= u'A' && u <= u'Z' ? Qt::Key_A + (u - u'A') : Qt::Key_0 + (u - u'0');
            uitest::PressKey(key, Qt::NoModifier, QString(ch));
        }
        uitest::Flush();
    }
    // `text` is what the key would type: "\r" for Enter, "\t" for Tab, and nothing for keys such
    // as End or Down.
    void Press(int key, const char* text) {
        uitest::PressKey(key, Qt::NoModifier, QLatin1String(text));
        uitest::Flush();
    }

    std::unique_ptr<ui::TForm> form;
    ZOzeVuzuroVize* g = nullptr;
    // Filled in the order of the calls. Declared after `form`, it would be destroyed before it,
    // which is one more reason for TearDown to free the form itself.
    std::vector<TDone> done;
};

// ---- the edit ----------------------------------------------------------------------------------

TEST_F(HtmlControlsFixture, FocusingACellsControlsOpensTheFirstEditableOneInsideTheCell) {
    // The check box stands first, so opening e1 shows that the search skips controls that are not
    // edited rather than taking the first tag.
    g->SetCells(1, 1,
                QStringLiteral("Go ") + Control("CHECK", "c1", "TRUE") + QStringLiteral(" Name ") +
                    Control("EDIT", "e1", "ann"));
    g->MoveColRow(1, 1, true, true);
    g->FocusCellControl(1, 1, QString());
    uitest::Flush();

    ASSERT_TRUE(Edit().Visible());
    EXPECT_TRUE(Edit().Focused());
    EXPECT_TRUE(g->FCtrlEditing);
    EXPECT_EQ(g->FCtrlID, QStringLiteral("e1")) << "the check box is worked by the press, not edited";
    EXPECT_EQ(g->FCtrlType, QStringLiteral("EDIT"));
    EXPECT_EQ(Edit().Text(), QStringLiteral("ann"));
    EXPECT_EQ(Edit().Parent(), g);
    // CellRect is in the grid's coordinates and the edit is a child of the grid, so the two can be
    // compared without converting.
    const ui::TRect cell = g->CellRect(1, 1);
    EXPECT_GE(Edit().Left(), cell.Left);
    EXPECT_LE(Edit().Left() + Edit().Width(), cell.Right);
    EXPECT_GE(Edit().Top(), cell.Top);
    EXPECT_LE(Edit().Top() + Edit().Height(), cell.Bottom);
    EXPECT_EQ(Edit().Height(), 14);
}

// Each text-like type: what the edit shows and what goes back into the tag after Enter.
class EditTypes : public HtmlControlsFixture,
                  public ::testing::WithParamInterface<
                      std::tuple<const char*, const char*, char16_t, const char*, const char*, const char*>> {
};

TEST_P(EditTypes, TheEditFollowsTheTagAndEnterWritesThePlainTextBack) {
    const auto [type, extra, passwordChar, mask, typed, stored] = GetParam();
    g->SetCells(2, 2, QStringLiteral("x ") + Control(type, "t1", "", extra));
    g->MoveColRow(2, 2, true, true);
    g->FocusCellControl(2, 2, QString());
    uitest::Flush();
    ASSERT_TRUE(Edit().Focused());
    EXPECT_EQ(Edit().PasswordChar(), passwordChar);
    EXPECT_EQ(Edit().EditMask(), QLatin1String(mask));
    // Only the EDIT case carries a MAXLEN, and the 4 here repeats the one in its parameters, so
    // the two change together. The other types expect 0, no limit.
    EXPECT_EQ(Edit().MaxLength(), QLatin1String(type) == QLatin1String("EDIT") ? 4 : 0);

    Type(QLatin1String(typed));
    Press(Qt::Key_Return, "\r");

    EXPECT_FALSE(Edit().Visible());
    EXPECT_FALSE(g->FCtrlEditing);
    EXPECT_TRUE(g->Focused()) << "Enter hands the focus to the grid";
    EXPECT_EQ(Value(2, 2, "t1"), QLatin1String(stored));
    // Enter closes the edit and also moves the focus off it. Both are ways of leaving, yet the
    // value must be reported once.
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0].Row, 2);
    EXPECT_EQ(done[0].Col, 2);
    EXPECT_EQ(done[0].ID, QStringLiteral("t1"));
    EXPECT_EQ(done[0].Type, QLatin1String(type));
    EXPECT_EQ(done[0].Value, QLatin1String(stored));
    EXPECT_TRUE(g->FCtrlType.isEmpty());
}

// Each tuple holds type, extra attributes, password character, mask, typed text and stored text.
// With MAXLEN 4 the last two keys of "abcdef" are refused, leaving "abcd". The mask puts a dash
// between the digit pairs, but "1234" is stored without it.
INSTANTIATE_TEST_SUITE_P(
    HtmlControls, EditTypes,
    ::testing::Values(std::make_tuple("EDIT", " MAXLEN=\"4\"", char16_t{0}, "", "abcdef", "abcd"),
                      std::make_tuple("PASSWORD", "", u'*', "", "secret", "secret"),
                      std::make_tuple("MASK", " PROP=\"00-00;0\"", char16_t{0}, "00-00;0", "1234", "1234")));

TEST_F(HtmlControlsFixture, OpeningAnotherEditStoresTheFirstValueBeforeTheSecondOpens) {
    g->SetCells(1, 2, Control("EDIT", "a", "one") + QStringLiteral(" ") + Control("EDIT", "b", "two"));
    g->MoveColRow(1, 2, true, true);
    g->FocusCellControl(1, 2, QString());
    uitest::Flush();
    // End puts the caret behind the existing text, so the typed character is appended: "one"
    // becomes "onex".
    Press(Qt::Key_End, "");
    Type(QStringLiteral("x"));

    // What the press does on the second control while the first is open.
    const QString text = g->Cells(1, 2);
    const ui::TRect r = g->CellRect(1, 2);
    // Row 2 comes before column 1 here, the reverse of Cells(1, 2). The rectangle is 160 - 90 = 70
    // wide, like the WIDTH in the tag.
    g->ShowCellControl(text, QStringLiteral("EDIT"), 2, 1, 1,
                       ui::TRect{r.Left + 90, r.Top, r.Left + 160, r.Top + 25}, QStringLiteral("two"),
                       QStringLiteral("b"));
    uitest::Flush();

    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0].ID, QStringLiteral("a"));
    EXPECT_EQ(done[0].Value, QStringLiteral("onex"));
    // `text` was read before the call and still says "one" for this control. Opening the second
    // one must not write that older text back over the stored value.
    EXPECT_EQ(Value(1, 2, "a"), QStringLiteral("onex"));
    EXPECT_EQ(Value(1, 2, "b"), QStringLiteral("two"));
    EXPECT_EQ(g->FCtrlID, QStringLiteral("b"));
    EXPECT_EQ(Edit().Text(), QStringLiteral("two"));
    EXPECT_TRUE(Edit().Focused());
}

TEST_F(HtmlControlsFixture, LeavingTheEditForAnotherWindowStoresItsValue) {
    g->SetCells(3, 1, Control("EDIT", "e", "7"));
    g->MoveColRow(3, 1, true, true);
    g->FocusCellControl(3, 1, QString());
    uitest::Flush();
    Press(Qt::Key_End, "");
    Type(QStringLiteral("5"));
    // Moving the focus is all that happens here: no key is pressed and ReadCellControl is not
    // called, so the loss of focus alone has to store the value.
    g->SetFocus();
    uitest::Flush();
    EXPECT_EQ(Value(3, 1, "e"), QStringLiteral("75"));
    EXPECT_FALSE(Edit().Visible());
    ASSERT_EQ(done.size(), 1u);

    g->ReadCellControl();  // nothing is open any more
    // Reading with nothing open must not report the value a second time.
    EXPECT_EQ(done.size(), 1u);
}

// Tab stores the value, then moves on: to the next cell with AdvanceAuto, else to the cell's next
// control, and from the cell's last control back to the grid.
class TabFromTheEdit : public HtmlControlsFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(TabFromTheEdit, MovesToTheNextCellOrTheNextControl) {
    const bool advanceAuto = GetParam();
    g->Navigation().SetAdvanceAuto(advanceAuto);
    // The radio button stands between the two edits, so going on to the next control means passing
    // over one that cannot be edited.
    g->SetCells(1, 1,
                Control("EDIT", "e1", "a") + QStringLiteral(" ") + Control("RADIO", "r", "FALSE") +
                    QStringLiteral(" ") + Control("EDIT", "e2", "b"));
    g->MoveColRow(1, 1, true, true);
    g->FocusCellControl(1, 1, QString());
    uitest::Flush();
    Press(Qt::Key_End, "");
    Type(QStringLiteral("1"));
    Press(Qt::Key_Tab, "\t");

    EXPECT_EQ(Value(1, 1, "e1"), QStringLiteral("a1"));
    // With AdvanceAuto the second edit of the cell is never visited: Tab goes from column 1 to
    // column 2 in the same row, and no control is open there.
    if (advanceAuto) {
        EXPECT_EQ(g->Col(), 2);
        EXPECT_EQ(g->Row(), 1);
        EXPECT_FALSE(g->FCtrlEditing);
        EXPECT_FALSE(Edit().Visible());
        return;
    }
    EXPECT_EQ(g->Col(), 1);
    ASSERT_TRUE(g->FCtrlEditing);
    EXPECT_EQ(g->FCtrlID, QStringLiteral("e2")) << "the radio button is passed over";
    EXPECT_TRUE(Edit().Visible());
    EXPECT_TRUE(Edit().Focused());
    EXPECT_EQ(Edit().Text(), QStringLiteral("b"));

    // e2 is the cell's last control, so this second Tab has nowhere to go within the cell.
    Press(Qt::Key_End, "");
    Type(QStringLiteral("2"));
    Press(Qt::Key_Tab, "\t");
    EXPECT_EQ(Value(1, 1, "e2"), QStringLiteral("b2"));
    EXPECT_FALSE(g->FCtrlEditing);
    EXPECT_TRUE(g->Focused()) << "after the cell's last control the grid has the focus";
}

INSTANTIATE_TEST_SUITE_P(AdvanceAuto, TabFromTheEdit, ::testing::Bool());

// ---- the combo ---------------------------------------------------------------------------------

TEST_F(HtmlControlsFixture, AComboValueOutsideItsItemsShowsAsTextWithNothingSelected) {
    std::vector<std::tuple<int, int, QString, QString, QString>> asked;
    // This handler leaves the last two arguments alone, so the checks on style and DropDownCount
    // below show the defaults: an editable combo with 8 rows.
    g->OnControlComboList = [&](ui::TComponent*, int row, int col, const QString& id, const QString& type,
                                const QString& value, QStringList& values, bool&, int&) {
        asked.emplace_back(row, col, id, type, value);
        values << QStringLiteral("red") << QStringLiteral("green") << QStringLiteral("blue");
    };
    g->SetCells(2, 3, Control("COMBO", "k", "purple"));
    g->MoveColRow(2, 3, true, true);
    g->FocusCellControl(2, 3, QString());
    uitest::Flush();

    ASSERT_EQ(asked.size(), 1u);
    // The event gets row 3, column 2 for the cell addressed as (2, 3).
    EXPECT_EQ(asked[0],
              std::make_tuple(3, 2, QStringLiteral("k"), QStringLiteral("COMBO"), QStringLiteral("purple")));
    ASSERT_TRUE(Combo().Visible());
    EXPECT_EQ(Combo().Style(), ui::csDropDown);
    EXPECT_EQ(Combo().Text(), QStringLiteral("purple"));
    // "purple" is not among the three items, so no index fits, while the edit part still shows the
    // text.
    EXPECT_EQ(Combo().ItemIndex(), -1);
    EXPECT_EQ(Combo().Items().Count(), 3);
    EXPECT_TRUE(Combo().DroppedDown());
    EXPECT_EQ(Combo().DropDownCount, 8);

    // A second opening lists the event's items again, not those left from the first.
    Press(Qt::Key_Return, "\r");  // closes the list
    Press(Qt::Key_Return, "\r");  // leaves the combo
    ASSERT_FALSE(g->FCtrlEditing);
    EXPECT_EQ(Value(2, 3, "k"), QStringLiteral("purple"));
    g->FocusCellControl(2, 3, QString());
    uitest::Flush();
    // The handler appends to the list it is given. If the items of the first opening were still in
    // it, the count would be 6.
    EXPECT_EQ(Combo().Items().Count(), 3);

    // Tab typed in the combo's edit part is the combo's: the value is stored and, the cell having
    // no further control, the grid takes the focus.
    Press(Qt::Key_Return, "\r");
    // The Enter before this closed the list that opened with the combo, so End and the typed
    // letter go to the edit part and "purple" becomes "purples".
    Press(Qt::Key_End, "");
    Type(QStringLiteral("s"));
    Press(Qt::Key_Tab, "\t");
    EXPECT_FALSE(g->FCtrlEditing);
    EXPECT_FALSE(Combo().Visible());
    EXPECT_EQ(Value(2, 3, "k"), QStringLiteral("purples"));
    EXPECT_TRUE(g->Focused());
}

TEST_F(HtmlControlsFixture, ANonEditableComboIsAListOfDropCountRows) {
    g->OnControlComboList = [](ui::TComponent*, int, int, const QString&, const QString&, const QString&,
                               QStringList& values, bool& edit, int& dropCount) {
        values << QStringLiteral("one") << QStringLiteral("two") << QStringLiteral("three")
               << QStringLiteral("four") << QStringLiteral("five");
        // Clearing `edit` turns the combo into a pure list, where the text can only be one of the
        // items.
        edit = false;
        dropCount = 3;
    };
    g->SetCells(1, 2, Control("COMBO", "n", "two"));
    g->MoveColRow(1, 2, true, true);
    g->FocusCellControl(1, 2, QString());
    uitest::Flush();

    ASSERT_TRUE(Combo().Visible());
    EXPECT_EQ(Combo().Style(), ui::csDropDownList);
    // "two" is the second of the five items, hence index 1: the tag's value selects its item on
    // opening.
    EXPECT_EQ(Combo().ItemIndex(), 1);
    EXPECT_EQ(Combo().Text(), QStringLiteral("two"));
    EXPECT_EQ(Combo().DropDownCount, 3);
    ASSERT_TRUE(Combo().DroppedDown());
    const int border = Combo().ListWindow()->BorderWidth();
    // Five items but room for three: the list window is three item heights plus its border at top
    // and bottom.
    EXPECT_EQ(Combo().ListWindow()->Height(), 3 * Combo().ItemHeight() + 2 * border);
}

TEST_F(HtmlControlsFixture, ChoosingAnItemIsToldAndTabWritesIt) {
    std::vector<std::tuple<int, int, int, QString, QString>> chosen;
    g->OnControlComboList = [](ui::TComponent*, int, int, const QString&, const QString&, const QString&,
                               QStringList& values, bool& edit, int&) {
        values << QStringLiteral("north") << QStringLiteral("south");
        edit = false;
    };
    g->OnControlComboSelect = [&](ui::TComponent*, int row, int col, int index, const QString& id,
                                  const QString& value) { chosen.emplace_back(row, col, index, id, value); };
    g->SetCells(3, 2, Control("COMBO", "d", "north") + QStringLiteral(" ") + Control("EDIT", "e", "z"));
    g->MoveColRow(3, 2, true, true);
    g->FocusCellControl(3, 2, QString());
    uitest::Flush();
    ASSERT_TRUE(Combo().Focused());

    // The combo opens on "north", index 0, so one Down selects "south", index 1, and reports it
    // once. The tag is checked only after Tab has stored the value.
    Press(Qt::Key_Down, "");
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen[0], std::make_tuple(2, 3, 1, QStringLiteral("d"), QStringLiteral("south")));

    // No Enter goes before it: one Tab has to store the choice, hide the combo and open the edit
    // that follows.
    Press(Qt::Key_Tab, "\t");
    EXPECT_EQ(Value(3, 2, "d"), QStringLiteral("south"));
    EXPECT_FALSE(Combo().Visible());
    EXPECT_EQ(g->FCtrlID, QStringLiteral("e")) << "Tab goes on to the cell's next control";
    EXPECT_TRUE(Edit().Focused());
}

TEST_F(HtmlControlsFixture, AListWithNothingChosenKeepsTheValueItCannotShow) {
    g->OnControlComboList = [](ui::TComponent*, int, int, const QString&, const QString&, const QString&,
                               QStringList& values, bool& edit, int&) {
        values << QStringLiteral("a") << QStringLiteral("b");
        edit = false;
    };
    g->SetCells(2, 1, Control("COMBO", "q", "legacy"));
    g->MoveColRow(2, 1, true, true);
    g->FocusCellControl(2, 1, QString());
    uitest::Flush();
    ASSERT_EQ(Combo().ItemIndex(), -1);
    // The list has no selected item to take a value from. Storing an empty selection would wipe
    // "legacy" from the tag, so leaving has to keep the old value, and it is still reported once.
    g->SetFocus();
    uitest::Flush();
    EXPECT_EQ(Value(2, 1, "q"), QStringLiteral("legacy"));
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0].Value, QStringLiteral("legacy"));
}

TEST_F(HtmlControlsFixture, AGridFreedWhileAControlIsOpenGoesQuietly) {
    g->SetCells(1, 3, Control("EDIT", "e", "v"));
    g->MoveColRow(1, 3, true, true);
    g->FocusCellControl(1, 3, QString());
    uitest::Flush();
    // Without an open control the rest would prove nothing, so the test stops here if none opened.
    ASSERT_TRUE(g->FCtrlEditing);
    // The grid goes while its form lives on and the edit is still open. Its destruction must not
    // store the value or call OnControlEditDone, so `done` stays empty.
    delete g;
    g = nullptr;
    uitest::Flush();
    EXPECT_TRUE(done.empty());
}

}  // namespace
