// Editing a grid with a column per editor kind through real input (Qt key, mouse and wheel events
// into the shown form, as a user sends them): the edit that Enter ends, the combo's start
// character, the emptied spin, the wheel over a typed combo, keys typed faster than the editor
// opens, the custom link closed after its cell changed kind; and random sequences of input with
// the rules of kinds_sequence.h checked after every step.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "grid/core/look_settings.h"
#include "grid/editing/tests/kinds_sequence.h"
#include "platform/ui/application.h"
#include "platform/ui/keys.h"
#include "platform/ui/testing/harness.h"

namespace {

using namespace grid;
using kindseq::TKindsGrid;

// Qt events into the active form; the characters of a typed text come one after the other with
// nothing handled between them, as from a scanner.
class TQtDriver : public kindseq::TInputDriver {
public:
    void Key(int qtKey, bool shift, const QString& text) override {
        uitest::PressKey(qtKey, shift ? Qt::ShiftModifier : Qt::NoModifier, text);
    }
    void Type(const QString& text) override {
        for (QChar ch : text) uitest::PressKey(ch.toUpper().unicode(), Qt::NoModifier, QString(ch));
    }
    void Click(ui::TControl* over, int x, int y) override {
        uitest::MouseDown(over, x, y);
        uitest::MouseUp(over, x, y);
    }
    void Wheel(ui::TControl* over, int x, int y, int delta) override { uitest::Wheel(over, x, y, delta); }
    void Settle() override { uitest::Flush(); }
};

class KindsSequence : public ::testing::Test {
protected:
    void SetUp() override {
        for (int vk : {ui::VK_SHIFT, ui::VK_CONTROL, ui::VK_MENU}) ui::SetKeyState(vk, false);
        grid::GridUnitStartup();
        form.reset(uitest::NewForm(40, 40, 580, 240));
        g = kindseq::MakeKindsGrid(form.get(), 4, 4);
        g->SetFocus();
        uitest::Flush();
    }
    void TearDown() override {
        if (ui::ActiveForm()) ui::ActivateForm(nullptr);
        form.reset();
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

    std::unique_ptr<ui::TForm> form;
    TKindsGrid* g = nullptr;
    TQtDriver in;
};

// Column numbers of the kinds (kinds_sequence.h).
constexpr int kNormal = 1, kNumeric = 2, kSpin = 3, kComboList = 4, kComboEdit = 5, kNumericBtn = 6,
              kCustom = 7;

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

// Random sequences of real input; the seed is printed, and ZELTO_KINDS_SEED runs one chosen seed
// (ZELTO_KINDS_SEQUENCES sets how many sequences).
TEST_F(KindsSequence, RandomInputKeepsEveryKindsRules) {
    const char* seedText = std::getenv("ZELTO_KINDS_SEED");
    const char* countText = std::getenv("ZELTO_KINDS_SEQUENCES");
    const std::uint32_t first = seedText ? static_cast<std::uint32_t>(std::strtoul(seedText, nullptr, 10))
                                         : static_cast<std::uint32_t>(std::random_device{}());
    const int sequences = seedText ? 1 : countText ? std::atoi(countText) : 200;
    constexpr int kSteps = 40;
    std::printf("kinds sequence: %d sequences of %d steps from seed %u\n", sequences, kSteps, first);
    int edits = 0, runs = 0;
    for (int i = 0; i < sequences; ++i) {
        const std::uint32_t seed = first + static_cast<std::uint32_t>(i);
        TearDown();
        SetUp();
        kindseq::TSequence sequence(*g, in, seed);
        const QString broken = sequence.Run(kSteps);
        ASSERT_TRUE(broken.isEmpty()) << "seed " << seed << ": " << broken.toStdString();
        edits += g->Started;
        runs += sequence.TypedRunsChecked();
    }
    std::printf("kinds sequence: %d edits, %d typed runs checked\n", edits, runs);
    // The sequences reach the editors and end typed runs, or they would check little.
    EXPECT_GT(edits, sequences * 3);
    EXPECT_GT(runs, sequences / 2);
}

}  // namespace
