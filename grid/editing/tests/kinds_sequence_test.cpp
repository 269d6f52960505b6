// Editing a grid with a column per editor kind through real input (Qt key, mouse and wheel events
// into the shown form, as a user sends them): the edit that Enter ends, the combo's start
// character, the emptied spin, the wheel over a typed combo, keys typed faster than the editor
// opens, the custom link closed after its cell changed kind; and random sequences of input with
// the rules of kinds_sequence.h checked after every step.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

#include "grid/core/look_settings.h"
#include "grid/core/undo_redo.h"
#include "grid/editing/tests/drag_sequence.h"
#include "grid/editing/tests/kinds_sequence.h"
#include "grid/editing/tests/qt_driver.h"
#include "platform/ui/application.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/keys.h"
#include "platform/ui/platform_facts.h"
#include "platform/ui/testing/harness.h"

namespace {

using namespace grid;
using kindseq::TKindsGrid;
using kindseq::TQtDriver;

// Column numbers of the kinds (kinds_sequence.h).
constexpr int kNormal = 1, kNumeric = 2, kSpin = 3, kComboList = 4, kComboEdit = 5, kNumericBtn = 6,
              kCustom = 7, kDate = 8, kCalculator = 9, kMemo = 10;

class KindsSequence : public ::testing::Test {
protected:
    void SetUp() override {
        for (int vk : {ui::VK_SHIFT, ui::VK_CONTROL, ui::VK_MENU}) ui::SetKeyState(vk, false);
        grid::GridUnitStartup();
        form.reset(uitest::NewForm(40, 40, 660, 240));
        g = kindseq::MakeKindsGrid(form.get(), 4, 4, nullptr, Blocks);
        g->SetFocus();
        uitest::Flush();
    }
    void TearDown() override {
        if (ui::ActiveForm()) ui::ActivateForm(nullptr);
        if (g) g->SetUndoRedo(nullptr);
        store.reset();
        form.reset();
        g = nullptr;
        uitest::Flush();
    }
    void Click(int col, int row) {
        const ui::TRect r = g->CellRect(col, row);
        in.Click(g, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
        in.Settle();
    }
    // Typed with everything the keys start handled before the next one.
    void TypeSlowly(const QString& text) {
        for (QChar ch : text) {
            in.Type(QString(ch));
            in.Settle();
        }
    }
    void Key(int qtKey, const QString& text = QString()) {
        in.Key(qtKey, false, text);
        in.Settle();
    }
    void Enter() { Key(Qt::Key_Return, QStringLiteral("\r")); }
    void CtrlKey(char letter) {
        in.CtrlKey(letter);
        in.Settle();
    }
    // Six clicks on the scroll bar's down arrow take the edited cell at `row` out of view; the edit
    // stays open.
    void ScrollTheEditAway(int row) {
        const ui::TPoint down = kindseq::ScrollArrow(*g, true);
        for (int i = 0; i < 6; ++i) {
            in.Click(g, down.X, down.Y);
            in.Settle();
        }
        ASSERT_GT(g->TopRow(), row);
        ASSERT_TRUE(g->EditMode);
    }
    // "ab" typed over "keep" in the text column's cell at `row`, then the cell scrolled away.
    void TypeAbAndScrollItAway(int row) {
        g->SetTopRow(1);
        in.Settle();
        g->SetCells(kNormal, row, QStringLiteral("keep"));
        Click(kNormal, row);
        TypeSlowly(QStringLiteral("ab"));
        ScrollTheEditAway(row);
    }

    static constexpr int kSteps = 40;
    // One random sequence on a new grid: with an undo store when the seed is odd. Adds the edits
    // it started, the typed runs it compared and those typed while out of view (and, on a grid
    // with blocks, the presses on blocks and those whose base cell was out of view).
    void RunSequence(std::uint32_t seed, int& edits, int& runs, int& outOfView, int* presses = nullptr,
                     int* pressesAway = nullptr) {
        TearDown();
        SetUp();
        if (seed % 2) {
            store = std::make_unique<TZvGridUndoRedo>(nullptr);
            kindseq::LinkStore(*g, *store);
        }
        kindseq::TSequence sequence(*g, in, seed, store.get());
        const QString broken = sequence.Run(kSteps);
        ASSERT_TRUE(broken.isEmpty()) << "seed " << seed << ": " << broken.toStdString();
        edits += g->Started;
        runs += sequence.TypedRunsChecked();
        outOfView += sequence.RunsTypedOutOfView();
        if (presses) *presses += sequence.BlockPresses();
        if (pressesAway) *pressesAway += sequence.BlockPressesAway();
    }
    // The grid made with merged blocks (kindseq::MergedBlocks).
    bool Blocks = false;
    // The first seed of a random run (`fixed`, or the one the variable `seedVariable` names) and how
    // many sequences run (ZELTO_KINDS_SEQUENCES, else one from a named seed and `count` from the
    // fixed one).
    static std::pair<std::uint32_t, int> Seeds(const char* seedVariable, std::uint32_t fixed, int count) {
        const char* seedText = std::getenv(seedVariable);
        const char* countText = std::getenv("ZELTO_KINDS_SEQUENCES");
        const std::uint32_t first =
            seedText ? static_cast<std::uint32_t>(std::strtoul(seedText, nullptr, 10)) : fixed;
        return {first, countText ? std::atoi(countText) : seedText ? 1 : count};
    }

    std::unique_ptr<ui::TForm> form;
    TKindsGrid* g = nullptr;
    // The undo store of a test that edits with one.
    std::unique_ptr<TZvGridUndoRedo> store;
    TQtDriver in;
};

TEST_F(KindsSequence, AnEditEnterEndsLetsEveryLaterCellOpenItsOwnKind) {
    Click(kNormal, 1);
    Key(Qt::Key_F2);
    TypeSlowly(QStringLiteral("xy"));
    Enter();
    EXPECT_TRUE(g->Cells(kNormal, 1).endsWith(QStringLiteral("xy"))) << g->Cells(kNormal, 1).toStdString();
    // Enter ended the edit and OnEditCellDone followed it; the framework's Enter then toggles the
    // editor, which opens again on the cell.
    EXPECT_EQ(g->Done, 1);
    EXPECT_EQ(g->Done, g->Started - (g->EditMode ? 1 : 0));
    // Each later edit opens its cell's own editor, which refuses what it does not take.
    struct {
        int Col, Row;
        const char* Typed;
        ui::TWinControl* Control;
        const char* Stored;
    } cases[] = {
        {kNumericBtn, 2, "abc", g->EditBtn(), "7"},
        {kComboList, 2, "xyz", g->EditCombo(), "beta"},
        {kSpin, 2, "99999", g->SpinEdit(), "1000"},
        // Found by the random sequences: digits beyond the integer range read as the lower limit.
        {kSpin, 3, "8037759832694741482271", g->SpinEdit(), "1000"},
        {kNumeric, 2, "4x2", nullptr, "42"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Typed);
        Click(c.Col, c.Row);
        TypeSlowly(QString::fromLatin1(c.Typed));
        if (c.Control) {
            EXPECT_EQ(g->EditCtrl, c.Control);
        }
        Enter();
        EXPECT_EQ(g->Cells(c.Col, c.Row), QString::fromLatin1(c.Stored));
        EXPECT_EQ(g->Done, g->Started - (g->EditMode ? 1 : 0));
    }
}

TEST_F(KindsSequence, AComboEditKeepsTheCharacterThatOpensIt) {
    Click(kComboEdit, 1);
    TypeSlowly(QStringLiteral("hello"));
    EXPECT_EQ(g->EditCombo()->Text(), QStringLiteral("hello"));
    Enter();
    EXPECT_EQ(g->Cells(kComboEdit, 1), QStringLiteral("hello"));
}

// Found by the random sequences: the list's typed search went on into the next edit, so the letter
// that opened it was read as part of the last edit's prefix and chose nothing.
TEST_F(KindsSequence, EachComboListEditSearchesForItsOwnLetter) {
    struct {
        int Row;
        const char* Typed;
        const char* Stored;
    } edits[] = {
        {1, "abz", "alpha"}, {2, "g", "gamma"}, {1, "b", "beta"}, {2, "z", "gamma"}, {3, "a", "alpha"}};
    for (const auto& e : edits) {
        SCOPED_TRACE(e.Typed);
        Click(kComboList, e.Row);
        in.Type(QString::fromLatin1(e.Typed));  // as fast as a scanner: one search within an edit
        in.Settle();
        Enter();
        EXPECT_EQ(g->Cells(kComboList, e.Row).toStdString(), e.Stored);
        if (g->EditMode) Key(Qt::Key_Escape, QString(QChar(27)));
    }
}

TEST_F(KindsSequence, AnEmptiedSpinStoresOneValueHoweverTheEditEnds) {
    for (bool allowEmpty : {false, true}) {
        SCOPED_TRACE(allowEmpty);
        g->SpinEdit()->AllowEmptyValue = allowEmpty;
        const QString expected = allowEmpty ? QString() : QStringLiteral("0");
        // Ended with Enter, with Tab and with a click on another cell.
        for (int row = 1; row <= 3; ++row) {
            SCOPED_TRACE(row);
            Click(kSpin, row);
            Key(Qt::Key_F2);
            ASSERT_EQ(g->EditCtrl, g->SpinEdit());
            for (int i = 0; i < 3; ++i) Key(Qt::Key_Backspace);
            for (int i = 0; i < 3; ++i) Key(Qt::Key_Delete);
            ASSERT_TRUE(g->SpinEdit()->Text().isEmpty());
            if (row == 1) Enter();
            if (row == 2) Key(Qt::Key_Tab, QStringLiteral("\t"));
            if (row == 3) Click(kNormal, 4);
            EXPECT_EQ(g->Cells(kSpin, row), expected);
            EXPECT_FALSE(g->SpinEdit()->Visible());
        }
        for (int row = 1; row <= 3; ++row) g->SetCells(kSpin, row, QStringLiteral("42"));
    }
    EXPECT_EQ(g->Done, g->Started);
}

TEST_F(KindsSequence, AWheelNotchOverATypedComboEditChangesNothing) {
    Click(kComboEdit, 1);
    TypeSlowly(QStringLiteral("xyz"));
    ASSERT_EQ(g->EditCombo()->ItemIndex(), -1);
    for (int delta : {-120, 120, -120}) {
        in.Wheel(g->EditCombo(), 10, 8, delta);
        in.Settle();
        EXPECT_EQ(g->EditCombo()->Text(), QStringLiteral("xyz"));
    }
    Enter();
    EXPECT_EQ(g->Cells(kComboEdit, 1), QStringLiteral("xyz"));
    // With an item chosen the notch still steps through the items.
    Click(kComboList, 1);
    Key(Qt::Key_F2);
    ASSERT_EQ(g->EditCombo()->ItemIndex(), 1);
    in.Wheel(g->EditCombo(), 10, 8, -120);
    in.Settle();
    EXPECT_EQ(g->EditCombo()->Text(), QStringLiteral("gamma"));
    Enter();
    EXPECT_EQ(g->Cells(kComboList, 1), QStringLiteral("gamma"));
}

TEST_F(KindsSequence, KeysTypedFasterThanTheEditorOpensKeepTheirOrder) {
    for (int col : {kNormal, kNumeric, kComboEdit, kNumericBtn, kCustom}) {
        SCOPED_TRACE(col);
        Click(col, 3);
        in.Type(QStringLiteral("123456"));  // nothing handled between the keys
        in.Settle();
        Enter();
        EXPECT_EQ(g->Cells(col, 3), QStringLiteral("123456"));
    }
    EXPECT_EQ(g->Done, g->Started);
}

// Found by the random sequences: "-", Left and digits gave the numeric kinds "513-".
TEST_F(KindsSequence, NoDigitGoesBeforeTheSignOfANumericKind) {
    for (int col : {kNumeric, kNumericBtn}) {
        SCOPED_TRACE(col);
        Click(col, 4);
        TypeSlowly(QStringLiteral("-"));
        Key(Qt::Key_Left);
        TypeSlowly(QStringLiteral("51"));
        Key(Qt::Key_End);
        TypeSlowly(QStringLiteral("3"));
        Enter();
        EXPECT_EQ(g->Cells(col, 4), QStringLiteral("-3"));
    }
}

// With DropDownAlwaysVisible the close asks the cell's kind again; a link closed after its cell
// changed kind still writes its value, hides its control and ends its edit.
TEST_F(KindsSequence, ALinkClosedAfterItsCellChangedKindStillWritesItsValue) {
    g->ControlLook().SetDropDownAlwaysVisible(true);
    bool customGone = false;
    g->OnGetEditorType = [&customGone](ui::TComponent*, int col, int, TEditorType& kind) {
        if (col >= 1 && col <= static_cast<int>(kindseq::Columns().size()))
            kind = kindseq::Columns()[col - 1].Kind;
        if (col == kCustom && customGone) kind = edNormal;
    };
    auto* link = static_cast<kindseq::TTextLink*>(g->EditLink());
    // Left with a click on another cell.
    Click(kCustom, 2);
    TypeSlowly(QStringLiteral("hello"));
    ASSERT_NE(link->Edit(), nullptr);
    ASSERT_EQ(link->Edit()->Text(), QStringLiteral("hello"));
    customGone = true;
    Click(kNormal, 4);
    EXPECT_EQ(g->Cells(kCustom, 2), QStringLiteral("hello"));
    EXPECT_FALSE(link->Edit()->Visible());
    EXPECT_FALSE(g->EditMode);
    EXPECT_EQ(g->Done, g->Started);
    // Closed by the grid itself (a scroll, a sort) while the link's control keeps the focus.
    customGone = false;
    Click(kCustom, 3);
    TypeSlowly(QStringLiteral("world"));
    ASSERT_TRUE(link->Edit()->Focused());
    customGone = true;
    g->HideInplaceEdit();
    in.Settle();
    EXPECT_EQ(g->Cells(kCustom, 3), QStringLiteral("world"));
    EXPECT_FALSE(link->Edit()->Visible());
    EXPECT_EQ(g->Done, g->Started);
}

// Found by the random sequences: the grid's one calculator kept the operator pending from another
// cell's edit, and "9" with Enter stored 6 * 9.
TEST_F(KindsSequence, EachCalculatorEditStartsACalculationOfItsOwn) {
    Click(kCalculator, 1);
    TypeSlowly(QStringLiteral("6*"));
    Click(kNormal, 4);
    EXPECT_EQ(g->Cells(kCalculator, 1).toDouble(), 6.0);
    for (int row : {2, 3}) {
        SCOPED_TRACE(row);
        Click(kCalculator, row);
        TypeSlowly(QStringLiteral("9"));
        Enter();
        EXPECT_EQ(g->Cells(kCalculator, row).toDouble(), 9.0) << g->Cells(kCalculator, row).toStdString();
    }
    // Within one edit the operators still work.
    Click(kCalculator, 4);
    TypeSlowly(QStringLiteral("7*2"));
    Enter();
    EXPECT_EQ(g->Cells(kCalculator, 4).toDouble(), 14.0) << g->Cells(kCalculator, 4).toStdString();
}

// Keys the window system queued while a handler lets the messages run (a progress report, the
// batch run's daily step) keep their order: the character that opens an editor comes before the
// keys typed after it, as at the application's own loop.
TEST_F(KindsSequence, KeysQueuedWhileAHandlerRunsTheMessagesKeepTheirOrder) {
    bool pump = false;
    g->OnMouseUp = [&pump](ui::TControl*, ui::TMouseButton, ui::TShiftState, int, int) {
        if (!pump) return;
        pump = false;
        ui::ProcessMessages();
    };
    for (int col : {kNormal, kComboEdit, kNumericBtn, kCustom}) {
        SCOPED_TRACE(col);
        for (QChar ch : QStringLiteral("123456"))
            for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
                QCoreApplication::postEvent(form->Widget(),
                                            new QKeyEvent(type, ch.unicode(), Qt::NoModifier, QString(ch)));
        pump = true;
        Click(col, 4);
        ASSERT_FALSE(pump);
        Enter();
        EXPECT_EQ(g->Cells(col, 4), QStringLiteral("123456"));
    }
    EXPECT_EQ(g->Done, g->Started - (g->EditMode ? 1 : 0));
}

// The scroll bar's arrows take a text edit's cell out of view: the edit goes on with its editor
// hidden. What is typed then (fast, as a scanner types) goes to the edit, whose cell scrolls back
// with its editor; Enter, Tab, Esc or a click on another cell end it as they would in view.
TEST_F(KindsSequence, KeysTypedWhileTheEditedCellIsScrolledAwayReachItsEdit) {
    ASSERT_TRUE(g->WindowScrollBars().Visible(ui::SB_VERT));
    ASSERT_FALSE(g->WindowScrollBars().Visible(ui::SB_HORZ));
    ASSERT_EQ(g->VisibleRowCount(), kindseq::kShownRows);
    enum TEndBy { eEnter, eTab, eEsc, eClick };
    struct {
        const char* Name;
        bool ByF2;         // opened with F2 on an emptied cell, else by typing "ab" over "keep"
        bool LeftFirst;    // the caret moved back one character before the scroll
        const char* Then;  // typed out of view; \b Backspace, \x7f Delete
        TEndBy End;
        const char* Stored;
    } cases[] = {
        {"F2, cd and Enter", true, false, "cd", eEnter, "abcd"},
        {"cd and Tab", false, false, "cd", eTab, "abcd"},
        {"cd and a click on another cell", false, false, "cd", eClick, "abcd"},
        {"a click on another cell", false, false, "", eClick, "ab"},
        {"cd and Esc", false, false, "cd", eEsc, "keep"},
        {"Backspace, x and Enter", false, false, "\bx", eEnter, "ax"},
        // Keys the grid has uses of its own go to the edit as well.
        {"Left, Delete, x and Enter", false, true, "\x7fx", eEnter, "ax"},
    };
    int row = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // A row in view before the scroll.
        row = row % kindseq::kShownRows + 1;
        g->SetTopRow(1);
        g->SetCells(kNormal, row, c.ByF2 ? QString() : QStringLiteral("keep"));
        Click(kNormal, row);
        if (c.ByF2) Key(Qt::Key_F2);
        TypeSlowly(QStringLiteral("ab"));
        ASSERT_TRUE(g->InplaceEditor()->Visible());
        if (c.LeftFirst) Key(Qt::Key_Left);
        ASSERT_NO_FATAL_FAILURE(ScrollTheEditAway(row));
        ASSERT_FALSE(g->InplaceEditor()->Visible());
        const QString then = QString::fromLatin1(c.Then);
        for (QChar ch : then) {
            if (ch == QChar(8))
                in.Key(Qt::Key_Backspace, false, QString(ch));
            else if (ch == QChar(0x7f))
                in.Key(Qt::Key_Delete, false, QString());
            else
                in.Type(QString(ch));
        }
        in.Settle();
        if (!then.isEmpty()) {
            EXPECT_TRUE(g->InplaceEditor()->Visible());
            EXPECT_GE(row, g->TopRow());
            EXPECT_EQ(g->Row(), row);
        }
        switch (c.End) {
            case eEnter: Enter(); break;
            case eTab: Key(Qt::Key_Tab, QStringLiteral("\t")); break;
            case eEsc: Key(Qt::Key_Escape, QString(QChar(27))); break;
            case eClick: Click(kNumeric, g->TopRow() + 1); break;
        }
        EXPECT_EQ(g->Cells(kNormal, row), QString::fromLatin1(c.Stored));
        EXPECT_EQ(g->Done, g->Started - (g->EditMode ? 1 : 0));
        // Tab and the click went on to another cell.
        if (c.End == eTab || c.End == eClick) {
            EXPECT_NE(g->Row() * 100 + g->Col(), row * 100 + kNormal);
        }
        if (g->EditMode) Key(Qt::Key_Escape, QString(QChar(27)));
    }
}

// Found by a review: the date picker kept the field the last edit ended on (Enter moves on to
// complete the typed field), so the next edit's digits went into the month or the year and its
// typed day was lost. Each edit opens on the day, however the one before it ended.
TEST_F(KindsSequence, EveryDateEditTypesItsDayIntoTheFirstField) {
    enum TEndBy { eEnter, eTab, eClick, eScroll };
    struct {
        bool ByF2;  // else opened by the first digit typed on the closed cell
        const char* Typed;
        TEndBy End;
        const char* Stored;
    } edits[] = {
        {false, "7", eEnter, "07/04/2021"},  {false, "5", eEnter, "05/04/2021"},
        {true, "12", eEnter, "12/04/2021"},  {false, "9", eTab, "09/04/2021"},
        {false, "28", eClick, "28/04/2021"}, {false, "1", eEnter, "01/04/2021"},
        {false, "8", eScroll, "08/04/2021"}, {false, "6", eEnter, "06/04/2021"},
        {true, "2", eClick, "02/04/2021"},   {false, "30", eEnter, "30/04/2021"},
    };
    const ui::TPoint down = kindseq::ScrollArrow(*g, true);
    int i = 0;
    for (const auto& e : edits) {
        SCOPED_TRACE(i++);
        g->SetTopRow(1);
        in.Settle();
        const int row = i % kindseq::kShownRows + 1;
        g->SetCells(kDate, row, QStringLiteral("03/04/2021"));
        Click(kDate, row);
        if (e.ByF2) Key(Qt::Key_F2);
        TypeSlowly(QString::fromLatin1(e.Typed));
        ASSERT_EQ(g->EditCtrl, g->DateTimePicker());
        switch (e.End) {
            case eEnter: Enter(); break;
            case eTab: Key(Qt::Key_Tab, QStringLiteral("\t")); break;
            case eClick: Click(kNormal, row); break;
            case eScroll:
                for (int n = 0; n < 6; ++n) {
                    in.Click(g, down.X, down.Y);
                    in.Settle();
                }
                break;
        }
        if (g->EditMode) Key(Qt::Key_Escape, QString(QChar(27)));
        EXPECT_EQ(g->Cells(kDate, row).toStdString(), e.Stored);
        EXPECT_EQ(g->Done, g->Started);
    }
}

// A paste while the edited text cell is scrolled away goes into the edit, as typing does: the
// cell scrolls back and holds the typed and the pasted text.
TEST_F(KindsSequence, APasteWhileTheEditedCellIsScrolledAwayGoesIntoItsEdit) {
    struct {
        const char* Name;
        int QtKey;
        Qt::KeyboardModifiers Mods;
        const char* Text;
    } pastes[] = {{"Ctrl+V", Qt::Key_V, Qt::ControlModifier, "\x16"},
                  {"Shift+Insert", Qt::Key_Insert, Qt::ShiftModifier, ""}};
    int row = 1;
    for (const auto& p : pastes) {
        SCOPED_TRACE(p.Name);
        ASSERT_NO_FATAL_FAILURE(TypeAbAndScrollItAway(row));
        ui::Clipboard().SetAsText(QStringLiteral("cd"));
        uitest::PressKey(p.QtKey, p.Mods, QString::fromLatin1(p.Text));
        for (int vk : {ui::VK_SHIFT, ui::VK_CONTROL}) ui::SetKeyState(vk, false);
        in.Settle();
        EXPECT_TRUE(g->InplaceEditor()->Visible());
        EXPECT_EQ(g->Row(), row);
        Enter();
        EXPECT_EQ(g->Cells(kNormal, row).toStdString(), "abcd");
        EXPECT_EQ(g->Cells(kNormal, row + 1).toStdString(), "text");
        if (g->EditMode) Key(Qt::Key_Escape, QString(QChar(27)));
        row += 2;
    }
}

// With the grid's clipboard keys on, a cut or copy typed while the edited cell is scrolled away
// belongs to the edit, as in view: the grid must not cut the cell under it.
TEST_F(KindsSequence, ACutOrCopyWhileTheEditedCellIsScrolledAwayStaysWithItsEdit) {
    g->Navigation().AllowClipboardShortCuts = true;
    struct {
        const char* Name;
        int QtKey;
        const char* Text;
    } keys[] = {
        {"Ctrl+X", Qt::Key_X, "\x18"}, {"Ctrl+C", Qt::Key_C, "\x03"}, {"Ctrl+Insert", Qt::Key_Insert, ""}};
    int row = 1;
    for (const auto& k : keys) {
        SCOPED_TRACE(k.Name);
        ASSERT_NO_FATAL_FAILURE(TypeAbAndScrollItAway(row));
        ui::Clipboard().SetAsText(QStringLiteral("clip"));
        uitest::PressKey(k.QtKey, Qt::ControlModifier, QString::fromLatin1(k.Text));
        ui::SetKeyState(ui::VK_CONTROL, false);
        in.Settle();
        EXPECT_TRUE(g->InplaceEditor()->Visible());
        Enter();
        EXPECT_EQ(g->Cells(kNormal, row).toStdString(), "ab");
        // Nothing was selected in the edit, so nothing went to the clipboard.
        EXPECT_EQ(ui::Clipboard().AsText().toStdString(), "clip");
        if (g->EditMode) Key(Qt::Key_Escape, QString(QChar(27)));
        row += 2;
    }
}

// Random sequences of real input from a fixed first seed, so that every run checks the same
// sequences; the seed is printed, ZELTO_KINDS_SEED chooses the first seed (one sequence unless
// ZELTO_KINDS_SEQUENCES says how many) and ZELTO_KINDS_SEQUENCES sets how many run. Every other
// sequence edits with an undo store.
TEST_F(KindsSequence, RandomInputKeepsEveryKindsRules) {
    const auto [first, sequences] = Seeds("ZELTO_KINDS_SEED", 88001, 200);
    std::printf("kinds sequence: %d sequences of %d steps from seed %u\n", sequences, kSteps, first);
    int edits = 0, runs = 0, outOfView = 0;
    for (int i = 0; i < sequences; ++i) {
        ASSERT_NO_FATAL_FAILURE(RunSequence(first + static_cast<std::uint32_t>(i), edits, runs, outOfView));
    }
    std::printf("kinds sequence: %d edits, %d typed runs compared (%d typed while out of view)\n", edits,
                runs, outOfView);
    // The sequences reach the editors and end typed runs, or they would check little: the default
    // run compares at least 100, and some typed while their cell was scrolled away.
    EXPECT_GT(edits, sequences * 3);
    EXPECT_GE(runs, sequences / 2);
    EXPECT_GE(outOfView, sequences / 20);
}

// The same random input over a grid with a merged block on every kind's column, more kind columns
// than the grid shows, and presses on blocks whose base cell the scroll bars took out of view,
// followed by typing: the press makes the base cell current and shows it, and the typed text
// reaches the base cell alone. ZELTO_KINDS_BLOCK_SEED chooses the first seed (one sequence unless
// ZELTO_KINDS_SEQUENCES says how many).
TEST_F(KindsSequence, RandomInputOverMergedBlocksKeepsEveryKindsRules) {
    const auto [first, sequences] = Seeds("ZELTO_KINDS_BLOCK_SEED", 52001, 80);
    std::printf("kinds sequence over merged blocks: %d sequences of %d steps from seed %u\n", sequences,
                kSteps, first);
    Blocks = true;
    int edits = 0, runs = 0, outOfView = 0, presses = 0, away = 0;
    for (int i = 0; i < sequences; ++i) {
        ASSERT_NO_FATAL_FAILURE(
            RunSequence(first + static_cast<std::uint32_t>(i), edits, runs, outOfView, &presses, &away));
    }
    std::printf(
        "kinds sequence over merged blocks: %d edits, %d typed runs compared, %d presses on blocks "
        "(%d with the base out of view)\n",
        edits, runs, presses, away);
    // The presses reach blocks whose base is out of view, or they would check little.
    EXPECT_GE(presses, sequences);
    EXPECT_GE(away * 2, presses);
}

// Gestures on the merged blocks while rows and columns inside and beside them hide and show again
// (kindseq::TBlockGestures): presses with the base scrolled away, clicks on the selected block,
// double clicks, Ctrl+C, Ctrl+X and Ctrl+V on a block, each followed by typing. The block's base
// cell must be current and in view, the typing must reach it and no other cell, every block must
// stay whole, and with an undo store (odd seeds) undo and redo of everything must give back what
// they gave before. ZELTO_KINDS_GESTURE_SEED chooses the first seed (one sequence unless
// ZELTO_KINDS_SEQUENCES says how many).
TEST_F(KindsSequence, GesturesOnBlocksWithHiddenRowsAndColumnsTypeIntoTheBaseAlone) {
    const auto [first, sequences] = Seeds("ZELTO_KINDS_GESTURE_SEED", 63001, 60);
    constexpr int kGestureSteps = 30;
    std::printf("kinds gestures on blocks: %d sequences of %d steps from seed %u\n", sequences, kGestureSteps,
                first);
    Blocks = true;
    std::vector<std::uint32_t> seeds;
    for (int i = 0; i < sequences; ++i) seeds.push_back(first + static_cast<std::uint32_t>(i));
    // Seeds that once failed run too: 500025 cut a block whose base column is hidden through the
    // covered cell standing for the base, and undo gave the base's text back to no cell.
    if (!std::getenv("ZELTO_KINDS_GESTURE_SEED")) seeds.push_back(500025);
    int gestures = 0, away = 0, inside = 0;
    for (const std::uint32_t seed : seeds) {
        TearDown();
        SetUp();
        if (seed % 2) {
            store = std::make_unique<TZvGridUndoRedo>(nullptr);
            kindseq::LinkStore(*g, *store);
        }
        kindseq::TBlockGestures sequence(*g, in, seed, store.get());
        const QString broken = sequence.Run(kGestureSteps);
        ASSERT_TRUE(broken.isEmpty()) << "seed " << seed << ": " << broken.toStdString();
        gestures += sequence.Gestures();
        away += sequence.GesturesAway();
        inside += sequence.GesturesHiddenInside();
    }
    std::printf(
        "kinds gestures on blocks: %d gestures, %d with the base out of view, %d on a block with a "
        "hidden row or column inside\n",
        gestures, away, inside);
    // The sequences reach blocks cut by hidden rows and columns, and bases out of view.
    EXPECT_GE(gestures, sequences * 8);
    EXPECT_GE(away * 8, gestures);
    EXPECT_GE(inside * 4, gestures);
}

// On the grid with blocks, each kind's block with its base row scrolled away (and its base column
// too where the bar reaches): a click on a cell of the block that shows makes the base cell current
// and shows it, and what is typed with Enter (a Space on the check box) reaches the base cell in the
// base's kind, and no other cell (the press works the check box block's base box, as a press
// anywhere on a check box cell does, and the Space works it again). Before, the press was sent 2
// pixels inside the base's rectangle, outside the scrolled area: it selected nothing, and the
// typing went to the cell current before, out of sight.
TEST_F(KindsSequence, APressOnABlockWhoseBaseIsScrolledAwayTypesIntoTheBaseInItsKind) {
    struct {
        int Col;
        const char* Typed;
        const char* Stored;  // null: the check box's state toggles
    } cases[] = {{kNormal, "ab", "ab"},      {kNumeric, "42", "42"},     {kSpin, "77", "77"},
                 {kComboList, "g", "gamma"}, {kComboEdit, "xy", "xy"},   {kNumericBtn, "5", "5"},
                 {kCustom, "zz", "zz"},      {kDate, "7", "07/04/2021"}, {kCalculator, "12", "12"},
                 {kMemo, "ab", "abmemo"},    {kMemo + 1, " ", nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Col);
        Blocks = true;
        TearDown();
        SetUp();
        const auto& blocks = kindseq::MergedBlocks();
        const auto b = *std::find_if(blocks.begin(), blocks.end(),
                                     [&](const kindseq::TBlock& k) { return k.Col == c.Col; });
        g->SetTopRow(b.Row + 1);
        g->SetLeftCol(b.Cols > 1 ? b.Col + 1 : b.Col);
        if (g->LeftCol() > b.Col) g->SetLeftCol(b.Col);
        in.Settle();
        ASSERT_LT(b.Row, g->TopRow());
        // The first cell of the block that shows.
        ui::TPoint cell{-1, -1};
        for (int r = b.Row; r < b.Row + b.Rows && cell.X < 0; ++r)
            for (int col = b.Col; col < b.Col + b.Cols && cell.X < 0; ++col)
                if (!kindseq::ShownPart(*g, col, r).IsEmpty()) cell = {col, r};
        ASSERT_GE(cell.X, 0);
        const ui::TRect part = kindseq::ShownPart(*g, cell.X, cell.Y);
        const std::vector<QStringList> before = dragsequence::Rows(*g);
        bool boxBefore = false;
        g->GetCheckBoxState(b.Col, b.Row, boxBefore);
        in.Click(g, (part.Left + part.Right) / 2, (part.Top + part.Bottom) / 2);
        in.Settle();
        EXPECT_EQ(g->Col(), b.Col);
        EXPECT_EQ(g->Row(), b.Row);
        EXPECT_GE(g->Row(), g->TopRow());
        EXPECT_GE(g->Col(), g->LeftCol());
        // A press on a check box cell works its box, as anywhere on the cell.
        bool boxPressed = false;
        g->GetCheckBoxState(b.Col, b.Row, boxPressed);
        EXPECT_EQ(boxPressed, c.Stored ? boxBefore : !boxBefore);
        TypeSlowly(QString::fromLatin1(c.Typed));
        if (c.Stored) Enter();
        if (g->EditMode) Key(Qt::Key_Escape, QString(QChar(27)));
        std::vector<QStringList> expected = before;
        if (c.Stored) expected[static_cast<std::size_t>(b.Row)][b.Col] = QString::fromLatin1(c.Stored);
        const std::vector<QStringList> after = dragsequence::Rows(*g);
        for (int r = 0; r < g->RowCount(); ++r)
            for (int col = 0; col < g->ColCount(); ++col) {
                const QString& now = after[static_cast<std::size_t>(r)][col];
                const QString& want = expected[static_cast<std::size_t>(r)][col];
                // The calculator writes its number in its own format ("12.00").
                if (c.Col == kCalculator && col == b.Col && r == b.Row)
                    EXPECT_EQ(now.toDouble(), want.toDouble());
                else
                    EXPECT_EQ(now.toStdString(), want.toStdString()) << "cell " << col << "," << r;
            }
        bool box = false;
        g->GetCheckBoxState(b.Col, b.Row, box);
        EXPECT_EQ(box, c.Stored ? boxBefore : !boxPressed);
    }
}

// Sequences that once broke a rule, each replayed from its first seed. The clipboard is no part of
// a sequence's start: a sequence runs after the one whose cut it pastes, or with the text a longer
// sweep had left on the clipboard.
TEST_F(KindsSequence, SequencesThatOnceFailedKeepEveryKindsRules) {
    struct {
        std::uint32_t First;
        int Count;
        const char* Clipboard;  // null: as the sequence before left it
    } replays[] = {
        // Up on the first row validated a text edit and left it open: what was typed next was
        // never recorded.
        {700053, 1, nullptr},
        // F2 while the edited text cell was scrolled away took the edit's snapshot anew, from a
        // cell that already held the typed text.
        {700057, 1, nullptr},
        {500175, 1, nullptr},
        {900037, 1, nullptr},
        // Esc in a spin editor whose cell held a pasted text that is no number stored the number
        // the spin showed.
        {300088, 2, nullptr},
        // A list editor opened on a cell the grid's paste had given a text that is no item chose
        // the first item for it, which its end writes; the rules took that for a change nothing
        // made.
        {1100060, 2, nullptr},
        {1300004, 2, nullptr},
        // The cut of an empty cell, then a paste: an empty text pastes nothing, which the rules
        // took for a paste that wrote the wrong text.
        {1300264, 1, nullptr},
        {1700081, 1, nullptr},
        // A spin edit opened on a pasted number beyond the limits and left with Enter stored the
        // nearer limit.
        {2901992, 1, "2398"},
    };
    int edits = 0, runs = 0, outOfView = 0;
    for (const auto& r : replays) {
        if (r.Clipboard) ui::Clipboard().SetAsText(QString::fromLatin1(r.Clipboard));
        for (int i = 0; i < r.Count; ++i)
            ASSERT_NO_FATAL_FAILURE(
                RunSequence(r.First + static_cast<std::uint32_t>(i), edits, runs, outOfView));
    }
}

// A Space on a check box works the box and opens no editor: the character is no start of the
// edit F2, Enter or a click opens later on another cell.
TEST_F(KindsSequence, ASpaceOnACheckBoxStartsNoLaterEdit) {
    // The numeric edit-button column takes any text here, as an edit-button cell would.
    g->OnGetEditorType = [](ui::TComponent*, int col, int, TEditorType& kind) {
        if (col >= 1 && col <= static_cast<int>(kindseq::Columns().size()))
            kind = kindseq::Columns()[col - 1].Kind;
        if (col == kNumericBtn) kind = edEditBtn;
    };
    enum TOpenBy { eF2, eEnter, eClick };
    struct {
        int Col;
        TOpenBy Open;
    } cases[] = {{kNumericBtn, eF2}, {kNumericBtn, eEnter}, {kNumericBtn, eClick}, {kMemo, eF2},
                 {kComboEdit, eF2},  {kComboEdit, eClick},  {kCustom, eF2}};
    g->AddCheckBox(kNormal, 5, false, false);
    int row = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "column " << c.Col << " opened by " << c.Open);
        Click(kNormal, 5);
        Key(Qt::Key_Space, QStringLiteral(" "));
        ASSERT_FALSE(g->EditMode);
        g->SetCells(c.Col, row, QStringLiteral("ea04"));
        Click(c.Col, row);
        if (c.Open == eF2) Key(Qt::Key_F2);
        if (c.Open == eEnter) Enter();
        if (c.Open == eClick) Click(c.Col, row);
        ASSERT_TRUE(g->EditMode);
        Enter();
        EXPECT_EQ(g->Cells(c.Col, row).toStdString(), "ea04");
        if (g->EditMode) Key(Qt::Key_Escape, QString(QChar(27)));
        row = row % 4 + 1;
    }
}

// Moving the focus through a cell leaves its text as it was: the calculator shows "4001" as
// "4001.00" and the date picker shows today for an empty cell, but neither is the user's change.
// What the user changes is stored as the cell then shows it, and the undo store gives back
// exactly that.
TEST_F(KindsSequence, MovingTheFocusThroughACellKeepsItsText) {
    store = std::make_unique<TZvGridUndoRedo>(nullptr);
    kindseq::LinkStore(*g, *store);
    enum TLeaveBy { eTab, eEsc, eClick, eEnter };
    struct {
        int Col;
        const char* Text;
        TLeaveBy Leave;
    } passes[] = {{kCalculator, "4001", eTab}, {kCalculator, "4002", eEsc},   {kCalculator, "4003", eClick},
                  {kCalculator, "", eTab},     {kCalculator, "4004", eEnter}, {kDate, "", eTab},
                  {kDate, "", eClick},         {kDate, "", eEnter},           {kDate, "3/4/2021", eTab}};
    for (const auto& p : passes) {
        SCOPED_TRACE(testing::Message() << "column " << p.Col << " \"" << p.Text << "\" left by " << p.Leave);
        const QString text = QString::fromLatin1(p.Text);
        g->SetCells(p.Col, 1, text);
        // Opened by the Tab that leaves the cell before it, so nothing was typed into it.
        Click(p.Col - 1, 1);
        Key(Qt::Key_F2);
        Key(Qt::Key_Tab, QStringLiteral("\t"));
        ASSERT_EQ(g->Col(), p.Col);
        ASSERT_TRUE(g->EditMode);
        switch (p.Leave) {
            case eTab: Key(Qt::Key_Tab, QStringLiteral("\t")); break;
            case eEsc: Key(Qt::Key_Escape, QString(QChar(27))); break;
            case eClick: Click(kNormal, 3); break;
            case eEnter: Enter(); break;
        }
        if (g->EditMode) Key(Qt::Key_Escape, QString(QChar(27)));
        EXPECT_EQ(g->Cells(p.Col, 1).toStdString(), p.Text);
    }
}

// A value the user changed is stored as the calculator shows it once the edit has ended, however
// it ends, so the undo store holds what the cell shows: one undo and one redo give back exactly
// the texts the cell showed.
TEST_F(KindsSequence, AChangedCalculatorValueIsStoredAsTheCellShowsIt) {
    store = std::make_unique<TZvGridUndoRedo>(nullptr);
    kindseq::LinkStore(*g, *store);
    // A changed value, however the edit ends: the cell holds what the calculator shows, and one
    // undo and one redo give back exactly the texts the cell showed.
    enum TEndBy { eEndTab, eEndEnter, eEndClick, eEndScroll };
    for (TEndBy end : {eEndTab, eEndEnter, eEndClick, eEndScroll}) {
        SCOPED_TRACE(testing::Message() << "typed edit ended by " << end);
        g->SetTopRow(1);
        in.Settle();
        g->SetCells(kCalculator, 2, QStringLiteral("4001"));
        Click(kCalculator, 2);
        TypeSlowly(QStringLiteral("16481"));
        if (end == eEndTab) Key(Qt::Key_Tab, QStringLiteral("\t"));
        if (end == eEndEnter) Enter();
        if (end == eEndClick) Click(kNormal, 4);
        if (end == eEndScroll) {
            const ui::TPoint down = kindseq::ScrollArrow(*g, true);
            for (int i = 0; i < 6; ++i) {
                in.Click(g, down.X, down.Y);
                in.Settle();
            }
        }
        if (g->EditMode) Key(Qt::Key_Escape, QString(QChar(27)));
        EXPECT_EQ(g->Cells(kCalculator, 2).toStdString(), "16481.00");
        CtrlKey('z');
        EXPECT_EQ(g->Cells(kCalculator, 2).toStdString(), "4001");
        CtrlKey('y');
        EXPECT_EQ(g->Cells(kCalculator, 2).toStdString(), "16481.00");
    }
}

// A wheel notch over the open editor moves the cursor as far as a notch over the grid: the
// system's lines a notch (3), the first notch as the next ones.
TEST_F(KindsSequence, TheFirstWheelNotchOfAnEditMovesAsFarAsTheNext) {
    ASSERT_EQ(ui::PlatformFacts().WheelScrollLines, 3);
    g->SetRowCount(20);
    for (int col : {kNormal, kNumeric, kNumericBtn, kCustom}) {
        for (int delta : {-120, 120}) {
            SCOPED_TRACE(testing::Message() << "column " << col << " notch " << delta);
            const int start = delta < 0 ? 2 : 12;
            const int step = delta < 0 ? 3 : -3;
            g->SetTopRow(start);
            in.Settle();
            Click(col, start);
            Key(Qt::Key_F2);
            ASSERT_TRUE(g->EditMode);
            ui::TWinControl* editor = g->EditCtrl ? g->EditCtrl : g->InplaceEditor();
            if (col == kCustom) editor = static_cast<kindseq::TTextLink*>(g->EditLink())->Edit();
            ASSERT_TRUE(editor && editor->Focused());
            in.Wheel(editor, 5, 5, delta);
            in.Settle();
            EXPECT_EQ(g->Row(), start + step);
            in.Wheel(g, 5, 5, delta);
            in.Settle();
            EXPECT_EQ(g->Row(), start + 2 * step);
            if (g->EditMode) Key(Qt::Key_Escape, QString(QChar(27)));
        }
    }
}

// Found by the widened sequences: an edit of a cell the grid's paste had just written recorded
// the text the cell held at the last click (the list and edit-button kinds not at all, their new
// value equal to that old text), and a control's value written back by a close that validates
// nothing (a scroll) was not recorded. One undo gives back what the cell showed before the edit.
TEST_F(KindsSequence, OneUndoGivesBackWhatTheCellShowedBeforeTheEdit) {
    store = std::make_unique<TZvGridUndoRedo>(nullptr);
    kindseq::LinkStore(*g, *store);
    struct {
        int Col;
        const char* Typed;
        bool ByScroll;  // else Tab ends the edit
    } edits[] = {{kNumeric, "7", false},    {kSpin, "7", false},       {kComboList, "b", false},
                 {kComboEdit, "7", false},  {kNumericBtn, "7", false}, {kCustom, "7", false},
                 {kCalculator, "7", false}, {kSpin, "8", true},        {kNumericBtn, "8", true}};
    for (const auto& e : edits) {
        SCOPED_TRACE(testing::Message() << "column " << e.Col << (e.ByScroll ? " by a scroll" : " by Tab"));
        if (g->EditMode) Key(Qt::Key_Escape, QString(QChar(27)));
        g->SetTopRow(1);
        in.Settle();
        Click(e.Col, 2);
        QString before = g->Cells(e.Col, 2);
        if (!e.ByScroll) {
            ui::Clipboard().SetAsText(QStringLiteral("1abb55"));
            CtrlKey('v');
            before = QStringLiteral("1abb55");
            ASSERT_EQ(g->Cells(e.Col, 2), before);
        }
        TypeSlowly(QString::fromLatin1(e.Typed));
        ASSERT_TRUE(g->EditMode);
        if (e.ByScroll) {
            const ui::TPoint down = kindseq::ScrollArrow(*g, true);
            in.Click(g, down.X, down.Y);
            in.Settle();
        } else {
            Key(Qt::Key_Tab, QStringLiteral("\t"));
        }
        if (g->EditMode) Key(Qt::Key_Escape, QString(QChar(27)));
        const QString edited = g->Cells(e.Col, 2);
        ASSERT_NE(edited, before);
        CtrlKey('z');
        EXPECT_EQ(g->Cells(e.Col, 2), before);
        CtrlKey('y');
        EXPECT_EQ(g->Cells(e.Col, 2), edited);
    }
}

}  // namespace

// Found by the widened sequences: Up on the first row (Down on the last) validates a text edit and
// records it, but the cursor cannot move and the edit stays open. What is typed after it is a
// change of its own: the edit's end records it, so undoing everything gives back the text before
// the edit and redoing everything the text after it.
TEST_F(KindsSequence, AnEditAKeyValidatedAndLeftOpenRecordsWhatIsTypedAfter) {
    store = std::make_unique<TZvGridUndoRedo>(nullptr);
    kindseq::LinkStore(*g, *store);
    enum TEndBy { eEnter, eTab, eClick };
    struct {
        int Row;
        int QtKey;  // Up on the first row, Down on the last
        TEndBy End;
    } cases[] = {{1, Qt::Key_Up, eEnter},
                 {1, Qt::Key_Up, eTab},
                 {1, Qt::Key_Up, eClick},
                 {kindseq::kRows, Qt::Key_Down, eEnter},
                 {kindseq::kRows, Qt::Key_Down, eClick}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << c.Row << " ended by " << c.End);
        g->SetTopRow(c.Row == 1 ? 1 : kindseq::kRows - kindseq::kShownRows + 1);
        in.Settle();
        g->SetCells(kNormal, c.Row, QStringLiteral("keep"));
        Click(kNormal, c.Row);
        TypeSlowly(QStringLiteral("ab"));
        Key(c.QtKey);
        ASSERT_EQ(g->Row(), c.Row);
        ASSERT_TRUE(g->InplaceEditor()->Visible());
        TypeSlowly(QStringLiteral("cd"));
        switch (c.End) {
            case eEnter: Enter(); break;
            case eTab: Key(Qt::Key_Tab, QStringLiteral("\t")); break;
            case eClick: Click(kNumeric, g->TopRow() + 2); break;
        }
        if (g->EditMode) Key(Qt::Key_Escape, QString(QChar(27)));
        ASSERT_EQ(g->Cells(kNormal, c.Row).toStdString(), "abcd");
        while (store->CanUndo()) store->Undo();
        EXPECT_EQ(g->Cells(kNormal, c.Row).toStdString(), "keep");
        while (store->CanRedo()) store->Redo();
        EXPECT_EQ(g->Cells(kNormal, c.Row).toStdString(), "abcd");
    }
}

// Found by the widened sequences: F2 while the edited text cell was scrolled out of view took the
// edit's snapshot anew from the cell, which already held what was typed; the edit then recorded
// only what came after the F2, and undo left the cell at the text typed before it.
TEST_F(KindsSequence, F2OnAnEditScrolledAwayKeepsWhatItsUndoGivesBack) {
    store = std::make_unique<TZvGridUndoRedo>(nullptr);
    kindseq::LinkStore(*g, *store);
    enum TEndBy { eEnter, eTab, eClick };
    struct {
        const char* Then;  // typed after the F2
        TEndBy End;
        const char* Stored;
    } cases[] = {{"cd", eEnter, "abcd"}, {"cd", eTab, "abcd"}, {"cd", eClick, "abcd"}, {"", eClick, "ab"}};
    int row = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "\"" << c.Then << "\" ended by " << c.End);
        ASSERT_NO_FATAL_FAILURE(TypeAbAndScrollItAway(row));
        Key(Qt::Key_F2);
        TypeSlowly(QString::fromLatin1(c.Then));
        switch (c.End) {
            case eEnter: Enter(); break;
            case eTab: Key(Qt::Key_Tab, QStringLiteral("\t")); break;
            case eClick: Click(kNumeric, g->TopRow() + 1); break;
        }
        if (g->EditMode) Key(Qt::Key_Escape, QString(QChar(27)));
        ASSERT_EQ(g->Cells(kNormal, row).toStdString(), c.Stored);
        CtrlKey('z');
        EXPECT_EQ(g->Cells(kNormal, row).toStdString(), "keep");
        CtrlKey('y');
        EXPECT_EQ(g->Cells(kNormal, row).toStdString(), c.Stored);
        ++row;
    }
}

// Found by the sequences over merged blocks: a text edit of a block's base cell, scrolled out of
// view by the scroll bar's arrow while the block still shows in part; a press on the part that
// shows reaches the edit's own cell (the base cell, brought back into view), and it took the edit's
// snapshot anew from the cell, which already held the typed text: the edit then recorded nothing,
// and undo left the typed text. The press keeps the snapshot, so one undo gives back the text
// before the edit and one redo the typed text, however the edit ends.
TEST_F(KindsSequence, APressOnTheBlockOfAnEditScrolledAwayKeepsWhatItsUndoGivesBack) {
    enum TEndBy { eEnter, eTab, eClick };
    for (const TEndBy end : {eEnter, eTab, eClick}) {
        SCOPED_TRACE(end);
        Blocks = true;
        TearDown();
        SetUp();
        store = std::make_unique<TZvGridUndoRedo>(nullptr);
        kindseq::LinkStore(*g, *store);
        // The text column's block: columns 1 and 2, rows 2 to 4.
        Click(2, 3);
        ASSERT_EQ(g->Row(), 2);
        TypeSlowly(QStringLiteral("ab"));
        const ui::TPoint down = kindseq::ScrollArrow(*g, true);
        for (int i = 0; i < 2; ++i) {
            in.Click(g, down.X, down.Y);
            in.Settle();
        }
        ASSERT_EQ(g->TopRow(), 3);
        ASSERT_TRUE(g->EditMode);
        const ui::TRect part = kindseq::ShownPart(*g, 2, 4);
        in.Click(g, (part.Left + part.Right) / 2, (part.Top + part.Bottom) / 2);
        in.Settle();
        EXPECT_EQ(g->TopRow(), 2);
        TypeSlowly(QStringLiteral("cd"));
        switch (end) {
            case eEnter: Enter(); break;
            case eTab: Key(Qt::Key_Tab, QStringLiteral("\t")); break;
            case eClick: Click(kNumeric, 6); break;
        }
        if (g->EditMode) Key(Qt::Key_Escape, QString(QChar(27)));
        ASSERT_EQ(g->Cells(kNormal, 2).toStdString(), "abcd");
        CtrlKey('z');
        EXPECT_EQ(g->Cells(kNormal, 2).toStdString(), "text");
        CtrlKey('y');
        EXPECT_EQ(g->Cells(kNormal, 2).toStdString(), "abcd");
    }
}

// Found by the widened sequences: the cell follows the spin editor's text, and Esc, which shows the
// cell's old text as the spin's number, left that number in a cell whose text is no number (the
// grid's paste writes any text).
TEST_F(KindsSequence, EscInASpinEditGivesBackACellTextThatIsNoNumber) {
    store = std::make_unique<TZvGridUndoRedo>(nullptr);
    kindseq::LinkStore(*g, *store);
    struct {
        const char* Cell;
        const char* Typed;  // nothing: opened by F2
    } cases[] = {{"-qb-", ""},   {"-qb-", "b"}, {"-qb-", "5"}, {"12abc", ""},
                 {"12abc", "7"}, {"", ""},      {"", "3"}};
    int row = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "\"" << c.Cell << "\" typed \"" << c.Typed << "\"");
        g->SetCells(kSpin, row, QString::fromLatin1(c.Cell));
        Click(kSpin, row);
        if (!*c.Typed) Key(Qt::Key_F2);
        TypeSlowly(QString::fromLatin1(c.Typed));
        ASSERT_EQ(g->EditCtrl, g->SpinEdit());
        Key(Qt::Key_Escape, QString(QChar(27)));
        EXPECT_FALSE(g->EditMode);
        EXPECT_EQ(g->Cells(kSpin, row).toStdString(), c.Cell);
        EXPECT_FALSE(store->CanUndo());
        row = row % kindseq::kShownRows + 1;
    }
}

// Found by the widened sequences: a spin edit opened on a number beyond the limits (the grid's
// paste writes any text) and left unchanged brought the number into range as it ended: passing
// through the cell changed its text. A number the user changes is still stored within the limits.
TEST_F(KindsSequence, ASpinEditLeftUnchangedKeepsANumberBeyondTheLimits) {
    store = std::make_unique<TZvGridUndoRedo>(nullptr);
    kindseq::LinkStore(*g, *store);
    enum TEndBy { eEnter, eTab, eClick };
    struct {
        const char* Cell;
        const char* Typed;  // nothing: opened by the Tab that leaves the cell before it
        TEndBy End;
        const char* Stored;
    } cases[] = {{"2398", "", eEnter, "2398"}, {"2398", "", eTab, "2398"}, {"2398", "", eClick, "2398"},
                 {"-7", "", eEnter, "-7"},     {"2398", "9", eEnter, "9"}, {"5", "2398", eTab, "1000"},
                 {"5", "2398", eClick, "1000"}};
    int row = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "\"" << c.Cell << "\" typed \"" << c.Typed << "\" ended by " << c.End);
        g->SetCells(kSpin, row, QString::fromLatin1(c.Cell));
        if (*c.Typed) {
            Click(kSpin, row);
            TypeSlowly(QString::fromLatin1(c.Typed));
        } else {
            Click(kSpin - 1, row);
            Key(Qt::Key_F2);
            Key(Qt::Key_Tab, QStringLiteral("\t"));
        }
        ASSERT_EQ(g->EditCtrl, g->SpinEdit());
        switch (c.End) {
            case eEnter: Enter(); break;
            case eTab: Key(Qt::Key_Tab, QStringLiteral("\t")); break;
            case eClick: Click(kNormal, row % kindseq::kShownRows + 1); break;
        }
        if (g->EditMode) Key(Qt::Key_Escape, QString(QChar(27)));
        EXPECT_EQ(g->Cells(kSpin, row).toStdString(), c.Stored);
        row = row % kindseq::kShownRows + 1;
    }
}

namespace {

// Every cell of the grid, row by row, each row's cells by column.
std::vector<QStringList> GridRows(TKindsGrid& grid) {
    return dragsequence::Rows(grid);
}

std::string Describe(const std::vector<QStringList>& rows) {
    std::string s;
    for (const QStringList& row : rows) s += row.join(QLatin1Char('|')).toStdString() + "\n";
    return s;
}

}  // namespace

// Found by review: the program moved, inserted or removed rows while an edit was open (rows
// marked 11, 22, 33... in the fixed column). The edit ends first, into the row it opened on,
// wherever that row goes, as a change of its own: every cell then holds what the same edit gives
// without the row change, moved with its row, and undoing everything gives back the start and
// redoing everything the end.
TEST_F(KindsSequence, ARowChangeByTheProgramEndsAnOpenEditIntoItsOwnRowAsAStepOfItsOwn) {
    constexpr int kEditRow = 3;
    struct TRowChange {
        const char* Name;
        std::function<void(TKindsGrid&)> Apply;
        // The same change on the rows as the grid holds them.
        std::function<void(std::vector<QStringList>&)> Expect;
        // A move is a step of the store; an insertion or removal by code is not, and the store
        // follows it: undoing everything then gives the start with the rows changed.
        bool Undone;
    };
    const auto moveRows = [](std::vector<QStringList>& rows, int from, int to, int count) {
        std::vector<QStringList> moved(rows.begin() + from, rows.begin() + from + count);
        rows.erase(rows.begin() + from, rows.begin() + from + count);
        rows.insert(rows.begin() + to, moved.begin(), moved.end());
    };
    const TRowChange changes[] = {
        {"MoveRow(3, 4)", [](TKindsGrid& grid) { grid.MoveRow(3, 4); },
         [&](std::vector<QStringList>& rows) { moveRows(rows, 3, 4, 1); }, true},
        {"MoveRows(3, 5, 2)", [](TKindsGrid& grid) { grid.MoveRows(3, 5, 2); },
         [&](std::vector<QStringList>& rows) { moveRows(rows, 3, 5, 2); }, true},
        {"MoveRow(5, 1)", [](TKindsGrid& grid) { grid.MoveRow(5, 1); },
         [&](std::vector<QStringList>& rows) { moveRows(rows, 5, 1, 1); }, true},
        {"InsertRows(1, 1)", [](TKindsGrid& grid) { grid.InsertRows(1, 1, true); },
         [](std::vector<QStringList>& rows) {
             rows.insert(rows.begin() + 1, QStringList(rows.front().size(), QString()));
         },
         false},
        {"RemoveRows(1, 1)", [](TKindsGrid& grid) { grid.RemoveRows(1, 1); },
         [](std::vector<QStringList>& rows) { rows.erase(rows.begin() + 1); }, false},
        {"HideRow(2)", [](TKindsGrid& grid) { grid.HideRow(2); },
         [](std::vector<QStringList>& rows) { rows.erase(rows.begin() + 2); }, false},
    };
    struct TKind {
        int Col;
        const char* Typed;
    } kinds[] = {{kNormal, "zq"},    {kNumeric, "57"},    {kSpin, "57"},
                 {kComboEdit, "zq"}, {kNumericBtn, "57"}, {kCustom, "zq"},
                 {kDate, "1"},       {kCalculator, "57"}, {kMemo, "zq"}};
    const auto markRows = [this] {
        for (int r = 1; r <= kindseq::kRows; ++r) g->SetCells(0, r, QString::number(r * 11));
    };
    for (const TKind& kind : kinds) {
        // What the edit gives without a row change: its cell's text once Return ends it.
        TearDown();
        SetUp();
        Click(kind.Col, kEditRow);
        TypeSlowly(QString::fromLatin1(kind.Typed));
        Enter();
        const QString committed = g->Cells(kind.Col, kEditRow);
        ASSERT_NE(committed, kindseq::Columns()[kind.Col - 1].Start) << "column " << kind.Col;
        for (const TRowChange& change : changes) {
            SCOPED_TRACE(testing::Message()
                         << "column " << kind.Col << " typed \"" << kind.Typed << "\", " << change.Name);
            TearDown();
            SetUp();
            store = std::make_unique<TZvGridUndoRedo>(nullptr);
            kindseq::LinkStore(*g, *store);
            markRows();
            std::vector<QStringList> start = GridRows(*g);
            std::vector<QStringList> expected = start;
            expected[kEditRow][kind.Col] = committed;
            change.Expect(expected);
            if (!change.Undone) change.Expect(start);

            Click(kind.Col, kEditRow);
            TypeSlowly(QString::fromLatin1(kind.Typed));
            ASSERT_TRUE(g->EditMode);
            change.Apply(*g);
            in.Settle();
            if (g->EditMode) Enter();
            if (g->EditMode) Key(Qt::Key_Escape, QString(QChar(27)));
            const std::string end = Describe(GridRows(*g));
            EXPECT_EQ(end, Describe(expected));
            while (store->CanUndo()) store->Undo();
            EXPECT_EQ(Describe(GridRows(*g)), Describe(start)) << "undone";
            while (store->CanRedo()) store->Redo();
            EXPECT_EQ(Describe(GridRows(*g)), end) << "redone";
        }
    }
}

// The same for a column change by the program: the open edit ends into its cell first, which the
// change then moves with its column.
TEST_F(KindsSequence, AColumnChangeByTheProgramEndsAnOpenEditIntoItsOwnCell) {
    constexpr int kEditRow = 3;
    struct TColumnChange {
        const char* Name;
        std::function<void(TKindsGrid&)> Apply;
        // Where the column at `col` is after the change.
        std::function<int(int col)> Moved;
    };
    const TColumnChange changes[] = {
        {"InsertCols(1, 1)", [](TKindsGrid& grid) { grid.InsertCols(1, 1); },
         [](int col) { return col + 1; }},
        {"RemoveCols(1, 1)", [](TKindsGrid& grid) { grid.RemoveCols(1, 1); },
         [](int col) { return col - 1; }},
        {"MoveColumn to 1", [](TKindsGrid& grid) { grid.MoveColumn(grid.Col(), 1); }, [](int) { return 1; }},
    };
    for (const int col : {kNumeric, kComboEdit, kCustom, kMemo}) {
        for (const TColumnChange& change : changes) {
            SCOPED_TRACE(testing::Message() << "column " << col << ", " << change.Name);
            TearDown();
            SetUp();
            Click(col, kEditRow);
            TypeSlowly(QStringLiteral("57"));
            ASSERT_TRUE(g->EditMode);
            change.Apply(*g);
            in.Settle();
            if (g->EditMode) Enter();
            if (g->EditMode) Key(Qt::Key_Escape, QString(QChar(27)));
            const int now = change.Moved(col);
            const QString start = kindseq::Columns()[col - 1].Start;
            EXPECT_TRUE(g->Cells(now, kEditRow).contains(QStringLiteral("57")))
                << g->Cells(now, kEditRow).toStdString();
            // No other cell of the column or the row took the edit.
            for (int r = 1; r <= kindseq::kRows; ++r) {
                if (r != kEditRow) {
                    EXPECT_EQ(g->Cells(now, r), start) << "row " << r;
                }
            }
            for (int c = 1; c < g->ColCount(); ++c)
                EXPECT_FALSE(c != now && g->Cells(c, kEditRow).contains(QStringLiteral("57")))
                    << "column " << c << " holds " << g->Cells(c, kEditRow).toStdString();
        }
    }
}
