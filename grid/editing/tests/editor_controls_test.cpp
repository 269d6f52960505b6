// The grid's editor controls between being shown and being hidden: the shared key protocol of
// the drop-down wrappers and its differences, Esc, refused values, the spin editor's limits and
// buttons, the date editor's field moves, the check box, and the close of an editor whose start
// value was not the cell's.
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "grid/editing/calculator_editor.h"
#include "grid/editing/editor_controls.h"
#include "grid/editing/editor_kinds.h"
#include "grid/editing/tests/fixture.h"
#include "grid/editing/tests/grid_fixture.h"
#include "platform/rtl/conversions.h"
#include "platform/ui/edit.h"
#include "platform/ui/keys.h"

namespace editingtest {
namespace {

using namespace grid;

class EditorControls : public GridEditFixture {
protected:
    void SetUp() override {
        GridEditFixture::SetUp();
        // No modifier held over from an earlier test: the editors read the keyboard's state.
        for (int vk : {ui::VK_SHIFT, ui::VK_CONTROL, ui::VK_MENU}) ui::SetKeyState(vk, false);
        g->OnCellValidate = [this](ui::TComponent*, int, int, QString& value, bool& valid) {
            ++validations;
            if (refuse) {
                valid = false;
                value = QStringLiteral("refused");
            }
        };
    }
    // Opens the editor of kind on (col, row).
    ui::TWinControl* Open(TEditorType kind, int col = 1, int row = 2) {
        UseKind(kind);
        GoTo(col, row);
        g->ShowInplaceEdit();
        return g->EditorControl(kind);
    }
    static void Key(ui::TWinControl* c, std::uint16_t key) { c->Perform(ui::WM_KEYDOWN, key, 0); }

    TSettingsScope settings{Settings(u'.', u',', "dd/mm/yyyy")};
    int validations = 0;
    bool refuse = false;
};

// The shared protocol, told on the control drop-down (a plain text wrapper): which keys store and
// validate, which end the edit, and where the cursor goes.
TEST_F(EditorControls, WrapperKeyProtocol) {
    struct Case {
        const char* name;
        std::uint16_t key;
        bool goTabs;
        int validations;  // the keys that store run the validation once
        const char* cell;
        bool open;  // the editor is still open
        int col, row;
    };
    const Case cases[] = {
        {"Enter stores, validates and ends", ui::VK_RETURN, false, 1, "typed", false, 1, 2},
        {"Up stores, validates and moves up", ui::VK_UP, false, 1, "typed", false, 1, 1},
        {"Down stores, validates and moves down", ui::VK_DOWN, false, 1, "typed", false, 1, 3},
        {"Tab with goTabs stores and moves on (the next cell's editor opens)", ui::VK_TAB, true, 1, "typed",
         true, 2, 2},
        {"Esc restores the cell", ui::VK_ESCAPE, false, 0, "1:2", false, 1, 2},
        {"PgDn ends the edit; the close writes", ui::VK_NEXT, false, 0, "typed", false, 1, 2},
        {"End goes to the drop-down", ui::VK_END, false, 0, "1:2", true, 1, 2},
        {"Home goes to the drop-down", ui::VK_HOME, false, 0, "1:2", true, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g->SetOptions(c.goTabs ? g->Options() | ui::goTabs : g->Options() & ~ui::goTabs);
        auto* e = static_cast<TGridControlDropDown*>(Open(edControlDropDown));
        ASSERT_NE(e, nullptr);
        ASSERT_TRUE(e->Focused());
        EXPECT_EQ(e->Text(), QStringLiteral("1:2"));
        e->SetRawText(QStringLiteral("typed"));
        validations = 0;
        Key(e, c.key);
        uitest::Flush();
        EXPECT_EQ(validations, c.validations);
        EXPECT_EQ(g->Cells(1, 2), QString::fromLatin1(c.cell));
        EXPECT_EQ(e->Visible(), c.open);
        EXPECT_EQ(g->Col(), c.col);
        EXPECT_EQ(g->Row(), c.row);
        if (!c.open) {
            EXPECT_TRUE(g->Focused());
        }
        g->HideInplaceEdit();
        g->SetCells(1, 2, QStringLiteral("1:2"));
        uitest::Flush();
    }
}

// The differences of the colour picker and the calculator.
TEST_F(EditorControls, WrapperDifferences) {
    g->SetColors(1, 2, ui::clRed);
    struct Case {
        const char* name;
        std::uint16_t key;
        int validations;
        bool open;
    };
    for (const Case& c : {Case{"Up neither stores nor validates", ui::VK_UP, 0, false},
                          Case{"Down neither stores nor validates", ui::VK_DOWN, 0, false},
                          Case{"Enter stores the colour text", ui::VK_RETURN, 1, false}}) {
        SCOPED_TRACE(c.name);
        auto* e = static_cast<TGridColorDropDown*>(Open(edColorPickerDropDown));
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->SelectedColor(), ui::clRed) << "the picker starts from the cell's colour";
        e->SetSelectedColor(ui::clBlue);
        const QString colourText = e->SelectedColorText();
        validations = 0;
        Key(e, c.key);
        uitest::Flush();
        EXPECT_EQ(validations, c.validations);
        EXPECT_EQ(e->Visible(), c.open);
        if (c.key == ui::VK_RETURN) {
            EXPECT_EQ(g->Cells(1, 2), colourText);
        }
        EXPECT_EQ(g->GetColors(1, 2), ui::clBlue) << "the close writes the colour";
        g->SetColors(1, 2, ui::clRed);
        g->SetCells(1, 2, QStringLiteral("1:2"));
        GoTo(1, 2);
    }
    // Home ends the colour picker's edit; for the others it goes to the drop-down.
    auto* colour = Open(edColorPickerDropDown);
    Key(colour, ui::VK_HOME);
    EXPECT_FALSE(colour->Visible());

    // The calculator computes before Enter stores.
    auto* calc = static_cast<ui::TCustomEdit*>(Open(edCalculatorDropDown));
    ASSERT_NE(calc, nullptr);
    calc->SetText(QString());
    for (char16_t ch : {u'2', u'+', u'3'}) calc->Perform(ui::WM_CHAR, ch, 0);
    ASSERT_EQ(calc->Text().toDouble(), 3.0);
    validations = 0;
    Key(calc, ui::VK_RETURN);
    EXPECT_EQ(g->Cells(1, 2).toDouble(), 5.0);
    EXPECT_EQ(validations, 1);
}

// Esc after typing gives the editor the cell's text back and the grid the focus, for a wrapper and
// for the spin editor; the cell keeps its text.
TEST_F(EditorControls, EscapeBringsTheCellTextBack) {
    struct Case {
        TEditorType kind;
        const char* cell;
    };
    // The memo writes the cell while it is edited; Esc takes that back too.
    for (const Case& c : {Case{edMemoDropDown, "12"}, Case{edTimePickerDropDown, "12:30:00"},
                          Case{edDetailDropDown, "12"}, Case{edSpinEdit, "12"}}) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        const QString cell = QString::fromLatin1(c.cell);
        g->SetCells(1, 2, cell);
        auto* e = static_cast<ui::TCustomEdit*>(Open(c.kind));
        ASSERT_NE(e, nullptr);
        e->SetSelStart(0);
        for (char16_t ch : {u'4', u'5'}) e->Perform(ui::WM_CHAR, ch, 0);
        ASSERT_NE(e->Text(), cell);
        Key(e, ui::VK_ESCAPE);
        uitest::Flush();
        EXPECT_EQ(e->Text(), cell);
        EXPECT_FALSE(e->Visible());
        EXPECT_TRUE(g->Focused());
        EXPECT_EQ(g->Cells(1, 2), cell);
        EXPECT_FALSE(g->EditMode);
    }
}

// A refused Enter keeps the wrapper open on the text validation left, all of it selected, and the
// cursor where it was; the spin editor shows the cell's text with the caret at its end.
TEST_F(EditorControls, RefusedEnterKeepsTheEditorOpen) {
    refuse = true;
    auto* e = static_cast<TGridMemoDropDown*>(Open(edMemoDropDown));
    ASSERT_NE(e, nullptr);
    e->SetRawText(QStringLiteral("typed"));
    g->FNoAutoAdvance = false;
    Key(e, ui::VK_RETURN);
    uitest::Flush();
    EXPECT_TRUE(e->Visible());
    EXPECT_EQ(e->Text(), g->FNewCellText);
    EXPECT_EQ(e->Text(), QStringLiteral("refused"));
    EXPECT_EQ(e->SelStart(), 0);
    EXPECT_EQ(e->SelLength(), static_cast<int>(e->EditText().size()));
    EXPECT_TRUE(g->FNoAutoAdvance);
    EXPECT_EQ(g->Col(), 1);
    EXPECT_EQ(g->Row(), 2);
    g->HideInplaceEdit();

    g->SetCells(1, 3, QStringLiteral("7"));
    auto* spin = static_cast<TGridSpin*>(Open(edSpinEdit, 1, 3));
    spin->SetValue(9);
    g->FNoAutoAdvance = false;
    Key(spin, ui::VK_RETURN);
    uitest::Flush();
    EXPECT_TRUE(spin->Visible());
    EXPECT_EQ(spin->Text(), g->GetCurrentCell()) << "the spin editor shows the cell's text";
    EXPECT_EQ(spin->SelStart(), static_cast<int>(spin->Text().size()));
    EXPECT_EQ(spin->SelLength(), 0);
    EXPECT_TRUE(g->FNoAutoAdvance);
    EXPECT_EQ(g->Row(), 3);
}

TEST_F(EditorControls, SpinLimitsAndKeys) {
    auto* spin = static_cast<TGridSpin*>(Open(edSpinEdit));
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(spin->MinValue, 0);
    EXPECT_EQ(spin->MaxValue, 100);
    QStringList clicks;
    g->OnSpinClick = [&](ui::TComponent*, int, int, int value, bool up) {
        clicks << QStringLiteral("%1 %2").arg(value).arg(up ? "up" : "down");
    };
    struct Case {
        int min, max;
        std::uint16_t key;
        int value;
    };
    // Equal limits: End and Home set that one number; unequal ones the lower and the upper.
    for (const Case& c : {Case{5, 5, ui::VK_END, 5}, Case{5, 5, ui::VK_HOME, 5}, Case{2, 9, ui::VK_END, 2},
                          Case{2, 9, ui::VK_HOME, 9}}) {
        spin->MinValue = c.min;
        spin->MaxValue = c.max;
        spin->SetText(QStringLiteral("50"));
        Key(spin, c.key);
        EXPECT_EQ(spin->Value(), c.value);
        EXPECT_EQ(clicks.last(),
                  QStringLiteral("%1 %2").arg(c.value).arg(c.key == ui::VK_HOME ? "up" : "down"));
    }
    // Equal limits never clamp.
    spin->MinValue = spin->MaxValue = 5;
    spin->SetText(QStringLiteral("70"));
    spin->ClampToRange();
    EXPECT_EQ(spin->Value(), 70);
    spin->MaxValue = 60;
    spin->ClampToRange();
    EXPECT_EQ(spin->Value(), 60);
    spin->SetText(QStringLiteral("1"));
    spin->ClampToRange();
    EXPECT_EQ(spin->Value(), 5);
}

// A press on an always-visible spin button opens the editor, and the editor steps once. The press
// itself belongs to the grid's mouse handling; here the flag is set as the press sets it.
TEST_F(EditorControls, SpinButtonPressOpensAndStepsOnce) {
    g->SetCells(1, 2, QStringLiteral("41"));
    int clicks = 0;
    g->OnSpinClick = [&](ui::TComponent*, int, int, int, bool) { ++clicks; };
    for (bool up : {true, false}) {
        SCOPED_TRACE(up);
        (up ? g->FSpinUpClick : g->FSpinDnClick) = true;
        auto* spin = static_cast<TGridSpin*>(Open(edSpinEdit));
        EXPECT_EQ(spin->Value(), up ? 42 : 40);
        EXPECT_FALSE(g->FSpinUpClick || g->FSpinDnClick);
        g->HideInplaceEdit();
        EXPECT_EQ(g->Cells(1, 2), up ? QStringLiteral("42") : QStringLiteral("40"));
        g->SetCells(1, 2, QStringLiteral("41"));
    }
    EXPECT_EQ(clicks, 0) << "the opening step is no button click";
}

// "dd/MM/yyyy": the day's digits move on to the month; the year's digits end the date and stay.
TEST_F(EditorControls, DatePickerMovesOnAfterTheDayButNotAfterTheYear) {
    g->SetCells(1, 2, QStringLiteral("03/04/2021"));
    auto* picker = static_cast<TGridDatePicker*>(Open(edDateEdit));
    ASSERT_NE(picker, nullptr);
    picker->SetFormat(QStringLiteral("dd/MM/yyyy"));
    picker->SetSelectedField(0);
    for (char16_t ch : {u'1', u'5'}) {
        picker->Perform(ui::WM_CHAR, ch, 0);
        uitest::Flush();
    }
    EXPECT_EQ(rtl::DecodeDate(picker->Date()).day, 15);
    EXPECT_EQ(picker->SelectedField(), 1) << "the month field is next";
    // A first digit no second one can follow moves on at once.
    picker->SetSelectedField(0);
    picker->Perform(ui::WM_CHAR, u'7', 0);
    uitest::Flush();
    EXPECT_EQ(rtl::DecodeDate(picker->Date()).day, 7);
    EXPECT_EQ(picker->SelectedField(), 1);
    picker->SetSelectedField(0);
    for (char16_t ch : {u'1', u'5'}) {
        picker->Perform(ui::WM_CHAR, ch, 0);
        uitest::Flush();
    }
    picker->SetSelectedField(2);
    for (char16_t ch : {u'2', u'0', u'2', u'4'}) {
        picker->Perform(ui::WM_CHAR, ch, 0);
        uitest::Flush();
    }
    EXPECT_EQ(rtl::DecodeDate(picker->Date()).year, 2024);
    EXPECT_EQ(picker->SelectedField(), 2) << "the year is the last field";
    Key(picker, ui::VK_RETURN);
    EXPECT_EQ(g->Cells(1, 2), QStringLiteral("15/04/2024"));
}

TEST_F(EditorControls, CheckBoxSpaceTogglesAndEnterEnds) {
    auto* box = static_cast<TGridCheckBox*>(Open(edCheckBox));
    ASSERT_EQ(box, g->EditCheck()) << "the check box is made with the grid";
    EXPECT_EQ(box->Caption(), QStringLiteral("1:2"));
    EXPECT_FALSE(box->Checked());
    Key(box, ui::VK_SPACE);
    EXPECT_TRUE(box->Checked());
    Key(box, ui::VK_SPACE);
    EXPECT_FALSE(box->Checked());
    // A real press and release, and Space pressed and released, toggle once each.
    uitest::MouseDown(box, 3, 3);
    uitest::MouseUp(box, 3, 3);
    EXPECT_TRUE(box->Checked());
    box->Perform(ui::WM_KEYDOWN, ui::VK_SPACE, 0);
    box->Perform(ui::WM_KEYUP, ui::VK_SPACE, 0);
    EXPECT_FALSE(box->Checked());
    Key(box, ui::VK_HOME);
    EXPECT_TRUE(box->Visible()) << "Home does not end the edit";
    Key(box, ui::VK_RETURN);
    EXPECT_FALSE(box->Visible());
    EXPECT_EQ(g->Cells(1, 2), QStringLiteral("1:2")) << "the check state is not stored";
}

// What an editor shows when it closes is what the cell holds afterwards, also where it could not
// show the cell's value (a fallback, a number read from the front of a text): the close writes
// what it showed, and so does Enter; an editor opened again on that cell shows it as it is and
// writes nothing more. The spin and date kinds are the exception: a value they show instead of
// the cell's text (0, now, a number read from the front of a text, a date moved into the range)
// is no change of the user's, and the cell keeps its text.
TEST_F(EditorControls, TheCellHoldsWhatTheEditorShowed) {
    struct Case {
        TEditorType kind;
        const char* cell;
        const char* written;  // nullptr: whatever the editor showed (now, the lower limit)
        bool keeps;           // the cell keeps its own text
    };
    for (const Case& c :
         {Case{edSpinEdit, "abc", nullptr, true}, Case{edSpinEdit, "7 apples", nullptr, true},
          Case{edFloatSpinEdit, "abc", nullptr, true}, Case{edDateSpinEdit, "abc", nullptr, true},
          Case{edDateEdit, "abc", nullptr, true}, Case{edTimeEdit, "abc", nullptr, true},
          Case{edDateTimeEdit, "abc", nullptr, true}, Case{edDateEdit, "", nullptr, true},
          Case{edTrackbarDropDown, "abc", nullptr, false}}) {
        SCOPED_TRACE(testing::Message() << c.kind << " " << c.cell);
        const QString original = QString::fromLatin1(c.cell);
        g->SetCells(1, 2, original);
        ASSERT_NE(Open(c.kind), nullptr);
        g->HideInplaceEdit();
        const QString closed = g->Cells(1, 2);
        if (c.keeps) {
            EXPECT_EQ(closed, original);
        } else {
            EXPECT_NE(closed, original);
        }
        if (c.written) {
            EXPECT_EQ(closed, QString::fromLatin1(c.written));
        }
        Open(c.kind);
        g->HideInplaceEdit();
        EXPECT_EQ(g->Cells(1, 2), closed) << "shown as it is, the cell is not written again";
        // Enter without a change stores what the editor shows as well (the float kind's close
        // writes the number in the grid's float format, Enter the editor's text).
        if (c.kind == edFloatSpinEdit) continue;
        g->SetCells(1, 2, original);
        Open(c.kind);
        Key(g->EditorControl(c.kind), ui::VK_RETURN);
        g->HideInplaceEdit();
        EXPECT_EQ(g->Cells(1, 2), closed);
        uitest::Flush();
    }
    // A date moved inside MaxDate: the picker shows the day before it, the cell keeps its date
    // until the user changes the picker's.
    auto* picker = g->DateTimePicker();
    picker->SetMaxDate(rtl::EncodeDate(2023, 12, 31));
    g->SetCells(1, 2, QStringLiteral("05/01/2024"));
    Open(edDateEdit);
    EXPECT_EQ(picker->Text(), QStringLiteral("30/12/2023"));
    g->HideInplaceEdit();
    EXPECT_EQ(g->Cells(1, 2), QStringLiteral("05/01/2024"));
}

// Esc in the date-and-time editor brings the whole value back, its time included.
TEST_F(EditorControls, DateTimeEscapeRestoresTheWholeValue) {
    g->SetCells(1, 2, QStringLiteral("01/02/2020 10:30:00"));
    auto* picker = static_cast<TGridDateTimePicker*>(Open(edDateTimeEdit));
    ASSERT_NE(picker, nullptr);
    const double original = g->FOriginalDateTime;
    EXPECT_DOUBLE_EQ(original, rtl::EncodeDate(2020, 2, 1) + rtl::EncodeTime(10, 30, 0, 0));
    picker->SetDateTime(rtl::EncodeDate(2021, 5, 6) + rtl::EncodeTime(18, 0, 0, 0));
    picker->DoChange();  // as the user's edit reports it
    Key(picker, ui::VK_ESCAPE);
    EXPECT_DOUBLE_EQ(picker->DateTime(), original);
    EXPECT_FALSE(picker->Visible());
    EXPECT_EQ(g->Cells(1, 2), QStringLiteral("01/02/2020 10:30:00"));

    // Enter keeps the edited value.
    Open(edDateTimeEdit);
    picker->SetDateTime(rtl::EncodeDate(2021, 5, 6) + rtl::EncodeTime(18, 0, 0, 0));
    picker->DoChange();
    Key(picker, ui::VK_RETURN);
    EXPECT_EQ(g->Cells(1, 2), QStringLiteral("06/05/2021 18:00:00"));
}

// The time editor writes its value in its own format through a copy of the settings; the
// program's long time format stays.
TEST_F(EditorControls, TimeEditorWritesWithItsOwnFormatOnly) {
    const std::string longTime = ui::AppFormatSettings().LongTimeFormat;
    auto* picker = static_cast<TGridDatePicker*>(Open(edTimeEdit));
    ASSERT_NE(picker, nullptr);
    picker->SetFormat(QStringLiteral("hh:nn"));
    picker->SetTime(rtl::EncodeTime(9, 5, 0, 0));
    picker->Start.Forget();  // a value the cell never had
    g->HideInplaceEdit();
    EXPECT_EQ(g->Cells(1, 2), QStringLiteral("09:05"));
    EXPECT_EQ(ui::AppFormatSettings().LongTimeFormat, longTime);
}

}  // namespace
}  // namespace editingtest

namespace editingtest {
namespace {

// The end of an edit is told once, after the key that ended it, for the editors of their own.
TEST_F(EditorControls, EditCellDoneFollowsALeavingKey) {
    QStringList done;
    g->OnEditCellDone = [&](ui::TComponent*, int col, int row) {
        done << QStringLiteral("%1,%2 %3").arg(col).arg(row).arg(g->Cells(col, row));
    };
    g->SetCells(1, 2, QStringLiteral("31/01/2023"));
    auto* picker = static_cast<TGridDatePicker*>(Open(edDateEdit));
    picker->SetSelectedField(0);
    picker->Perform(ui::WM_KEYDOWN, ui::VK_DOWN, 0);
    Key(picker, ui::VK_RETURN);
    uitest::Flush();
    EXPECT_EQ(done, QStringList{QStringLiteral("1,2 30/01/2023")});
}

}  // namespace
}  // namespace editingtest

namespace editingtest {
namespace {

// Which editors claim Tab (so that it reaches their key-down step instead of the form): the
// wrappers and the date editor when the grid wants Tab (goTabs or a validation event), the spin
// editor only with goTabs; Enter and Esc always.
TEST_F(EditorControls, WhoClaimsTab) {
    g->OnCellValidate = nullptr;
    struct Case {
        TEditorType kind;
        bool goTabs, validation, claims;
    };
    for (const Case& c :
         {Case{edControlDropDown, false, false, false}, Case{edControlDropDown, false, true, true},
          Case{edControlDropDown, true, false, true}, Case{edDateEdit, false, false, false},
          Case{edDateEdit, false, true, true}, Case{edSpinEdit, false, true, false},
          Case{edSpinEdit, true, false, true}}) {
        SCOPED_TRACE(testing::Message()
                     << c.kind << " goTabs " << c.goTabs << " validation " << c.validation);
        g->SetOptions(c.goTabs ? g->Options() | ui::goTabs : g->Options() & ~ui::goTabs);
        g->OnCellValidate = nullptr;
        if (c.validation) g->OnCellValidate = [](ui::TComponent*, int, int, QString&, bool&) {};
        ui::TWinControl* e = Open(c.kind);
        EXPECT_EQ(e->Perform(ui::CM_WANTSPECIALKEY, ui::VK_TAB, 0) != 0, c.claims);
        if (c.kind != edControlDropDown) {
            EXPECT_NE(e->Perform(ui::CM_WANTSPECIALKEY, ui::VK_RETURN, 0), 0);
            EXPECT_NE(e->Perform(ui::CM_WANTSPECIALKEY, ui::VK_ESCAPE, 0), 0);
        }
        g->HideInplaceEdit();
    }
}

// With a validation event and goTabs off, Tab in a wrapper stores and validates (the colour
// picker its colour text) and the edit ends.
TEST_F(EditorControls, TabWithValidationButNoGoTabs) {
    auto* colour = static_cast<TGridColorDropDown*>(Open(edColorPickerDropDown));
    colour->SetSelectedColor(ui::clBlue);
    validations = 0;
    Key(colour, ui::VK_TAB);
    uitest::Flush();
    EXPECT_EQ(validations, 1);
    EXPECT_EQ(g->Cells(1, 2), colour->SelectedColorText());
    EXPECT_FALSE(colour->Visible());
}

// Up with the pop-up open stores, validates and ends the edit without moving the cursor.
TEST_F(EditorControls, UpWithThePopUpOpenStaysOnTheCell) {
    g->SetCells(1, 2, QStringLiteral("3"));
    auto* track = static_cast<TGridTrackbarDropDown*>(Open(edTrackbarDropDown));
    track->ShowDropDown();
    ASSERT_TRUE(track->DroppedDown());
    track->SetPosition(6);
    validations = 0;
    Key(track, ui::VK_UP);
    uitest::Flush();
    EXPECT_EQ(validations, 1);
    EXPECT_FALSE(track->DroppedDown());
    EXPECT_FALSE(track->Visible());
    EXPECT_EQ(g->Row(), 2);
    EXPECT_EQ(g->Cells(1, 2), track->Text());
    EXPECT_EQ(track->Text(), QStringLiteral("6"));
}

// The wrappers tell the grid's events: OnKeyPress with the editor as sender, OnEditChange with the
// current cell.
TEST_F(EditorControls, WrapperEvents) {
    QStringList log;
    g->OnKeyPress = [&](ui::TControl* sender, char16_t& key) {
        log << QStringLiteral("key %1 from %2").arg(QChar(key)).arg(sender == g ? "grid" : "editor");
    };
    g->OnEditChange = [&](ui::TComponent*, int col, int row, const QString& v) {
        log << QStringLiteral("change %1,%2 %3").arg(col).arg(row).arg(v);
    };
    auto* e = static_cast<TGridControlDropDown*>(Open(edControlDropDown));
    e->SetSelStart(static_cast<int>(e->EditText().size()));
    e->Perform(ui::WM_CHAR, u'x', 0);
    EXPECT_EQ(log, (QStringList{QStringLiteral("key x from editor"), QStringLiteral("change 1,2 1:2x")}));
}

// The button editor: Esc gives the cell back and hands Esc to the grid; an arrow moves the cursor.
TEST_F(EditorControls, ButtonKeys) {
    auto* button = Open(edButton);
    ASSERT_NE(button, nullptr);
    Key(button, ui::VK_ESCAPE);
    EXPECT_FALSE(button->Visible() || button->Enabled());
    EXPECT_FALSE(g->EditMode);
    EXPECT_TRUE(g->Focused());
    EXPECT_EQ(g->Cells(1, 2), QStringLiteral("1:2"));
    button = Open(edButton);
    Key(button, ui::VK_DOWN);
    EXPECT_FALSE(button->Visible());
    EXPECT_EQ(g->Row(), 3);
}

// Inside the grid, Tab from the time part leaves the date-and-time editor and stores its value.
// With goTabs the editor opens again on the next cell while the time part's first-field press is
// still queued: the press must not take the focus back (two such presses, one per part, once
// took it back and forth for ever).
TEST_F(EditorControls, DateTimeLeavesWithTabFromTheTimePart) {
    g->SetOptions(g->Options() | ui::goTabs);
    g->SetCells(1, 2, QStringLiteral("01/02/2020 10:30:00"));
    auto* picker = static_cast<TGridDateTimePicker*>(Open(edDateTimeEdit));
    ASSERT_NE(picker->TimePicker(), nullptr);
    picker->SetDateTime(rtl::EncodeDate(2020, 2, 3) + rtl::EncodeTime(10, 30, 0, 0));
    picker->DoChange();
    picker->TimePicker()->SetFocus();
    picker->TimePicker()->Perform(ui::WM_KEYDOWN, ui::VK_TAB, 0);
    uitest::Flush();
    EXPECT_EQ(g->Cells(1, 2), QStringLiteral("03/02/2020 10:30:00"));
    EXPECT_EQ(g->Col(), 2);
}

}  // namespace
}  // namespace editingtest

namespace editingtest {
namespace {

// The date and time editors move from a field once its digits are complete, whatever value the
// field held: a day typed as the one shown once kept the caret, so the next digits overwrote it
// and a date the user never typed was stored ("03092011" over 03/03/2021 stored 09/02/2021).
class DateTyping : public EditorControls {
protected:
    // Opens the editor of kind on a cell holding `cell`, with the picker's `format` (set before,
    // so that the value the editor opens with reads in it).
    TGridDatePicker* OpenOn(TEditorType kind, const QString& cell, const QString& format) {
        g->SetCells(1, 2, cell);
        g->DateTimePicker()->SetFormat(format);
        auto* picker = static_cast<TGridDatePicker*>(Open(kind));
        if (!picker) return nullptr;
        EXPECT_EQ(picker, g->DateTimePicker());
        // A day name takes no digits: the edit opens on the field after it.
        EXPECT_EQ(picker->SelectedField(), picker->FieldDigits(0) == 0 ? 1 : 0)
            << "an edit opens on the first field digits go to";
        return picker;
    }
    // Keys as the user types them, each through the form's key handling, then what the key
    // posted: digits, letters and the separators / . - : and the blank as themselves; '<'
    // Backspace, '^' Up, '_' Down, '[' Left, ']' Right, '!' F4.
    static void Type(const QString& keys) {
        for (QChar k : keys) {
            const char16_t c = k.unicode();
            switch (c) {
                case u'<': uitest::PressKey(Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b")); break;
                case u'^': uitest::PressKey(Qt::Key_Up); break;
                case u'_': uitest::PressKey(Qt::Key_Down); break;
                case u'[': uitest::PressKey(Qt::Key_Left); break;
                case u']': uitest::PressKey(Qt::Key_Right); break;
                case u'!': uitest::PressKey(Qt::Key_F4); break;
                case u'/': uitest::PressKey(Qt::Key_Slash, Qt::NoModifier, QString(k)); break;
                case u'.': uitest::PressKey(Qt::Key_Period, Qt::NoModifier, QString(k)); break;
                case u'-': uitest::PressKey(Qt::Key_Minus, Qt::NoModifier, QString(k)); break;
                case u':': uitest::PressKey(Qt::Key_Colon, Qt::NoModifier, QString(k)); break;
                case u',': uitest::PressKey(Qt::Key_Comma, Qt::NoModifier, QString(k)); break;
                case u' ': uitest::PressKey(Qt::Key_Space, Qt::NoModifier, QString(k)); break;
                default:
                    if (k.isDigit())
                        uitest::PressKey(Qt::Key_0 + (c - u'0'), Qt::NoModifier, QString(k));
                    else
                        uitest::PressKey(Qt::Key_A + (k.toLower().unicode() - u'a'), Qt::NoModifier,
                                         QString(k));
                    break;
            }
            uitest::Flush();
        }
    }
    static void Enter() {
        uitest::PressKey(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        uitest::Flush();
    }
};

// Typed dates in each order of the fields, over cells holding other dates, the same date, or the
// typed fields' values; Enter stores exactly the date typed.
TEST_F(DateTyping, EnterStoresTheDateTyped) {
    struct Case {
        const char* format;
        const char* cell;  // in the settings' day/month/year
        const char* typed;
        const char* stored;  // in the picker's format
    };
    const Case cases[] = {
        // A day or month typed as the one shown.
        {"dd/MM/yyyy", "03/03/2021", "03092011", "03/09/2011"},
        {"dd/MM/yyyy", "03/03/2021", "15032022", "15/03/2022"},
        {"dd/MM/yyyy", "03/03/2021", "03102022", "03/10/2022"},
        {"dd/MM/yyyy", "03/03/2021", "03032021", "03/03/2021"},
        {"dd/MM/yyyy", "15/06/2021", "15062021", "15/06/2021"},
        // A first digit no second one can follow completes the field by itself.
        {"dd/MM/yyyy", "04/05/2021", "452021", "04/05/2021"},
        {"dd/MM/yyyy", "01/01/2020", "9122030", "09/12/2030"},
        // A day beyond the shown month's days, its month typed after it.
        {"dd/MM/yyyy", "03/02/2021", "30042022", "30/04/2022"},
        {"dd/MM/yyyy", "28/02/2023", "29022024", "29/02/2024"},
        {"dd/MM/yyyy", "10/02/2021", "31122021", "31/12/2021"},
        // Month first.
        {"MM/dd/yyyy", "03/03/2021", "03032021", "03/03/2021"},
        {"MM/dd/yyyy", "03/03/2021", "03092011", "03/09/2011"},
        {"MM/dd/yyyy", "09/03/2021", "02292024", "02/29/2024"},
        {"MM/dd/yyyy", "15/02/2021", "12312021", "12/31/2021"},
        // Year first: the year's four digits move on, the day is the last field.
        // The date held, typed again: no change, the cell keeps its text.
        {"yyyy/MM/dd", "03/03/2021", "20210303", "03/03/2021"},
        {"yyyy/MM/dd", "03/03/2021", "20210315", "2021/03/15"},
        {"yyyy/MM/dd", "31/01/2021", "20240229", "2024/02/29"},
        {"yyyy-MM-dd", "03/03/2021", "20110903", "2011-09-03"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.format << " over " << c.cell << " typed " << c.typed);
        TGridDatePicker* picker =
            OpenOn(edDateEdit, QString::fromLatin1(c.cell), QString::fromLatin1(c.format));
        ASSERT_NE(picker, nullptr);
        ASSERT_TRUE(picker->Focused());
        Type(QString::fromLatin1(c.typed));
        EXPECT_EQ(picker->SelectedField(), 2) << "the last field keeps the caret";
        Enter();
        EXPECT_EQ(g->Cells(1, 2).toStdString(), c.stored);
        g->HideInplaceEdit();
    }
}

// Each field typed with the value it holds moves on at its last digit, field by field; the last
// field does not move.
TEST_F(DateTyping, AFieldTypedAsItWasMovesOn) {
    struct Case {
        TEditorType kind;
        const char* format;
        const char* cell;
        std::vector<const char*> fields;  // the digits of each field, in order
    };
    const Case cases[] = {
        {edDateEdit, "dd/MM/yyyy", "03/03/2021", {"03", "03", "2021"}},
        {edDateEdit, "MM/dd/yyyy", "11/11/2011", {"11", "11", "2011"}},
        {edDateEdit, "yyyy/MM/dd", "12/12/2012", {"2012", "12", "12"}},
        {edTimeEdit, "", "10:20:30", {"10", "20", "30"}},
        {edTimeEdit, "", "00:00:00", {"00", "00", "00"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.format << " " << c.cell);
        TGridDatePicker* picker = OpenOn(c.kind, QString::fromLatin1(c.cell), QString::fromLatin1(c.format));
        ASSERT_NE(picker, nullptr);
        const rtl::TDateTime before = picker->DateTime();
        for (std::size_t f = 0; f < c.fields.size(); ++f) {
            SCOPED_TRACE(f);
            const QString digits = QString::fromLatin1(c.fields[f]);
            Type(digits.left(digits.size() - 1));
            EXPECT_EQ(picker->SelectedField(), static_cast<int>(f)) << "the field waits for its last digit";
            Type(digits.right(1));
            const int next = std::min<int>(static_cast<int>(f) + 1, static_cast<int>(c.fields.size()) - 1);
            EXPECT_EQ(picker->SelectedField(), next);
        }
        EXPECT_EQ(picker->DateTime(), before);
        g->HideInplaceEdit();
    }
}

// Time fields: typed over a time holding the same or other values, Enter stores the time typed.
TEST_F(DateTyping, EnterStoresTheTimeTyped) {
    struct Case {
        const char* cell;
        const char* typed;
        int hour, minute, second;
    };
    const Case cases[] = {
        {"10:20:30", "101530", 10, 15, 30}, {"10:20:30", "082030", 8, 20, 30},
        {"10:20:30", "102045", 10, 20, 45}, {"07:07:07", "070707", 7, 7, 7},
        {"07:07:07", "3707", 3, 7, 7},      {"23:59:59", "235900", 23, 59, 0},
        {"00:00:00", "000059", 0, 0, 59},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cell << " typed " << c.typed);
        TGridDatePicker* picker = OpenOn(edTimeEdit, QString::fromLatin1(c.cell), QString());
        ASSERT_NE(picker, nullptr);
        Type(QString::fromLatin1(c.typed));
        EXPECT_EQ(picker->SelectedField(), 2);
        Enter();
        rtl::TDateTime stored = 0;
        ASSERT_TRUE(rtl::TryStrToTime(g->Cells(1, 2).toStdString(), stored, ui::AppFormatSettings()))
            << g->Cells(1, 2).toStdString();
        const rtl::TimeParts t = rtl::DecodeTime(stored);
        EXPECT_EQ(t.hour, c.hour);
        EXPECT_EQ(t.minute, c.minute);
        EXPECT_EQ(t.second, c.second);
        g->HideInplaceEdit();
    }
}

// Keys other than whole fields of digits, over a cell holding 15/06/2021 or 10:20:30: what Enter
// stores is what was typed, or Enter is refused with a beep and the editor stays open on what was
// typed; a digit that would make a field impossible is refused with a beep as it is typed.
TEST_F(DateTyping, EnterStoresWhatWasTypedOrRefuses) {
    struct Case {
        const char* what;
        TEditorType kind;
        const char* format;
        const char* keys;
        const char* stored;  // the cell after Enter
        const char* shown;   // the editor's text after Enter while it stays open; nullptr: closed
        bool beeps;
    };
    const char* date = "15/06/2021";
    const char* time = "10:20:30";
    const Case cases[] = {
        // A separator ends the field typed into; typed where nothing was, it does nothing.
        {"slashes", edDateEdit, "dd/MM/yyyy", "3/9/2011", "03/09/2011", nullptr, false},
        {"dots", edDateEdit, "dd/MM/yyyy", "3.9.2011", "03/09/2011", nullptr, false},
        {"commas", edDateEdit, "dd/MM/yyyy", "3,9,2011", "03/09/2011", nullptr, false},
        {"one-digit month", edDateEdit, "dd/MM/yyyy", "1/2/2011", "01/02/2011", nullptr, false},
        {"two-digit day", edDateEdit, "dd/MM/yyyy", "12/1/2011", "12/01/2011", nullptr, false},
        {"after complete fields", edDateEdit, "dd/MM/yyyy", "03/09/2011", "03/09/2011", nullptr, false},
        {"blanks and dashes", edDateEdit, "dd/MM/yyyy", " 3-9 2011", "03/09/2011", nullptr, false},
        {"month first", edDateEdit, "MM/dd/yyyy", "1/2/2011", "01/02/2011", nullptr, false},
        {"time", edTimeEdit, "", "8:5:9", "08:05:09", nullptr, false},
        // Backspace takes the field's last digit back; with none typed there it does nothing.
        {"a day retyped", edDateEdit, "dd/MM/yyyy", "1<5", "05/06/2021", nullptr, false},
        {"a day retyped, then all", edDateEdit, "dd/MM/yyyy", "1<05082011", "05/08/2011", nullptr, false},
        {"a year's digit", edDateEdit, "dd/MM/yyyy", "03052011<2", "03/05/2012", nullptr, false},
        {"a year's digit, three left", edDateEdit, "dd/MM/yyyy", "0305201<2", date, "03/05/202", true},
        {"a zero day", edDateEdit, "dd/MM/yyyy", "0<03092011", "03/09/2011", nullptr, false},
        {"nothing typed", edDateEdit, "dd/MM/yyyy", "<<03<092011", "03/09/2011", nullptr, false},
        {"a minute", edTimeEdit, "", "084<59", "08:59:30", nullptr, false},
        // While the calendar is open, digits are the calendar's, which takes none: the beep
        // says so, its day stays, and Enter takes that day (the cell's) and only closes it.
        {"calendar open", edDateEdit, "dd/MM/yyyy", "!03092011", "15/06/2021", "15/06/2021", true},
        // A half-typed field: a year of one or two digits reads by the two-digit year rule; a
        // three-digit year or a lone 0 is refused.
        {"two-digit year", edDateEdit, "dd/MM/yyyy", "030920", "03/09/2020", nullptr, false},
        {"one-digit year", edDateEdit, "dd/MM/yyyy", "03097", "03/09/2007", nullptr, false},
        {"three-digit year", edDateEdit, "dd/MM/yyyy", "0309202", date, "03/09/202", true},
        {"a lone 0 day", edDateEdit, "dd/MM/yyyy", "0", date, "0/06/2021", true},
        {"a lone 0 month", edDateEdit, "dd/MM/yyyy", "030", date, "03/0/2021", true},
        {"a lone 0 at a separator", edDateEdit, "dd/MM/yyyy", "0/", date, "0/06/2021", true},
        // A separator ends the last field as its last digit does: a digit after it is refused,
        // not joined to the one typed.
        {"seconds ended by a separator", edTimeEdit, "", "16:45:3:12", "16:45:03", nullptr, true},
        {"minutes ended by a separator", edTimeEdit, "HH:mm", "16:4:12", "16:04", nullptr, true},
        {"a last day ended by a separator", edDateEdit, "yyyy/MM/dd", "2011/9/1/2", "2011/09/01", nullptr,
         true},
        // The time editor stores what it shows, in its own format.
        {"24-hour format", edTimeEdit, "HH:mm:ss", "081545", "08:15:45", nullptr, false},
        {"designator", edTimeEdit, "hh:mm tt", "0815", "08:15 AM", nullptr, false},
        {"designator typed", edTimeEdit, "hh:mm tt", "0815p", "08:15 PM", nullptr, false},
        {"program letters", edTimeEdit, "hh:nn", "2105", "21:05", nullptr, false},
        // A date that does not exist is refused as typed; a digit no field can take is refused
        // as it is typed.
        {"31 April", edDateEdit, "dd/MM/yyyy", "31042021", date, "31/04/2021", true},
        {"30 February", edDateEdit, "dd/MM/yyyy", "30022021", date, "30/02/2021", true},
        {"29 February 2023", edDateEdit, "dd/MM/yyyy", "29022023", date, "29/02/2023", true},
        {"29 February 2024", edDateEdit, "dd/MM/yyyy", "29022024", "29/02/2024", nullptr, false},
        {"31 April month first", edDateEdit, "MM/dd/yyyy", "04312021", date, "04/31/2021", true},
        {"day 32", edDateEdit, "dd/MM/yyyy", "3213", "31/03/2021", nullptr, true},
        {"hour 24", edTimeEdit, "", "24", "02:20:30", nullptr, true},
        {"hour 24 retyped", edTimeEdit, "", "2430", "23:00:30", nullptr, true},
        // A minute from 6 is complete: no minute of two digits starts with it.
        {"minute 6", edTimeEdit, "", "0660", "06:06:00", nullptr, false},
        // Keys that step or select start the field's digits over.
        {"Up", edDateEdit, "dd/MM/yyyy", "1^25", "25/06/2021", nullptr, false},
        {"Down", edDateEdit, "dd/MM/yyyy", "2_3", "03/06/2021", nullptr, false},
        {"Left at the first field", edDateEdit, "dd/MM/yyyy", "1[25", "25/06/2021", nullptr, false},
        {"Right and Left", edDateEdit, "dd/MM/yyyy", "1][25", "25/06/2021", nullptr, false},
        {"Up on the month", edDateEdit, "dd/MM/yyyy", "05^1", "05/01/2021", nullptr, false},
        // A format that starts with a day name is typed from its day.
        {"day name", edDateEdit, "ddd dd/MM/yyyy", "03092011", "Sat 03/09/2011", nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.what << ": " << c.format << " typed " << c.keys);
        const bool isTime = c.kind == edTimeEdit;
        const QString cell = QString::fromLatin1(isTime ? time : date);
        TGridDatePicker* picker = OpenOn(c.kind, cell, QString::fromLatin1(c.format));
        ASSERT_NE(picker, nullptr);
        const int beeps = ui::MessageBeepCount();
        Type(QString::fromLatin1(c.keys));
        Enter();
        EXPECT_EQ(g->Cells(1, 2).toStdString(), c.stored);
        EXPECT_EQ(ui::MessageBeepCount() > beeps, c.beeps);
        EXPECT_EQ(picker->Visible(), c.shown != nullptr) << "a refused Enter leaves the editor open";
        if (c.shown) {
            EXPECT_EQ(picker->Text().toStdString(), c.shown);
            EXPECT_FALSE(picker->DroppedDown());
        }
        g->HideInplaceEdit();
        uitest::Flush();
    }
}

// A refused date stays in the editor to be typed right: Backspace and the right digits, then
// Enter, store it.
TEST_F(DateTyping, ARefusedDateCanBeTypedRight) {
    TGridDatePicker* picker = OpenOn(edDateEdit, QStringLiteral("15/06/2021"), QStringLiteral("dd/MM/yyyy"));
    ASSERT_NE(picker, nullptr);
    Type(QStringLiteral("31042021"));
    Enter();
    ASSERT_TRUE(picker->Visible());
    Type(QStringLiteral("[[<30"));
    EXPECT_EQ(picker->Text(), QStringLiteral("30/04/2021"));
    Enter();
    EXPECT_FALSE(picker->Visible());
    EXPECT_EQ(g->Cells(1, 2), QStringLiteral("30/04/2021"));
    // A three-digit year finished.
    Open(edDateEdit);
    Type(QStringLiteral("0309202"));
    Enter();
    ASSERT_TRUE(picker->Visible());
    Type(QStringLiteral("2"));
    Enter();
    EXPECT_EQ(g->Cells(1, 2), QStringLiteral("03/09/2022"));
    // An edit ended otherwise (a scroll, the focus leaving) with such a value writes nothing:
    // the cell keeps its date rather than one never typed.
    for (const char* keys : {"31042021", "0", "0309202", "030"}) {
        SCOPED_TRACE(keys);
        Open(edDateEdit);
        Type(QString::fromLatin1(keys));
        g->HideInplaceEdit();
        EXPECT_EQ(g->Cells(1, 2), QStringLiteral("03/09/2022"));
    }
}

// A date refused as typed, the edit then ended otherwise (the focus leaving), leaves nothing in
// the picker for the next edit, the time editor's too (the same control): the day the month
// lacks was kept, and the time typed next was refused at Enter and never stored.
TEST_F(DateTyping, ARefusedDateLeavesNothingForTheNextEdit) {
    for (const char* keys : {"31042021", "0", "0309202", "030"}) {
        SCOPED_TRACE(keys);
        ASSERT_NE(OpenOn(edDateEdit, QStringLiteral("15/06/2021"), QStringLiteral("dd/MM/yyyy")), nullptr);
        Type(QString::fromLatin1(keys));
        g->HideInplaceEdit();
        ASSERT_EQ(g->Cells(1, 2), QStringLiteral("15/06/2021"));
        TGridDatePicker* picker = OpenOn(edTimeEdit, QStringLiteral("10:20:30"), QString());
        ASSERT_NE(picker, nullptr);
        Type(QStringLiteral("081545"));
        Enter();
        EXPECT_FALSE(picker->Visible());
        EXPECT_EQ(g->Cells(1, 2), QStringLiteral("08:15:45"));
        g->HideInplaceEdit();
        uitest::Flush();
    }
}

// Two-digit years read by the program's century window (fifty years before the clock's year,
// 2026 in the tests): a year the cell held typed again is that year.
TEST_F(DateTyping, TwoDigitYearsFollowTheCenturyWindow) {
    struct Case {
        const char* cell;
        const char* typed;
        int year;
    };
    for (const Case& c : {Case{"03/09/1985", "030985", 1985}, Case{"15/06/2021", "010150", 2050},
                          Case{"15/06/2021", "010176", 1976}, Case{"15/06/2021", "010175", 2075}}) {
        SCOPED_TRACE(c.typed);
        TGridDatePicker* picker = OpenOn(edDateEdit, QString::fromLatin1(c.cell), QStringLiteral("dd/MM/yy"));
        ASSERT_NE(picker, nullptr);
        Type(QString::fromLatin1(c.typed));
        EXPECT_EQ(rtl::DecodeDate(picker->Date()).year, c.year);
        g->HideInplaceEdit();
    }
}

// Generated: any valid date typed over any date the cell held, in any order of the fields, then
// Enter, stores exactly that date. A field is typed whole, or a day or month below 10 as one
// digit and a separator; mixed in are separators after whole fields, Backspace where nothing was
// typed, a wrong digit taken back with Backspace, and Up, Down or Left before the first field.
// ZELTO_DATE_TYPING_SEED chooses the first seed, ZELTO_DATE_TYPING_COUNT how many dates.
TEST_F(DateTyping, AnyDateTypedWholeIsStored) {
    const char* seedText = std::getenv("ZELTO_DATE_TYPING_SEED");
    const char* countText = std::getenv("ZELTO_DATE_TYPING_COUNT");
    const std::uint32_t seed =
        seedText ? static_cast<std::uint32_t>(std::strtoul(seedText, nullptr, 10)) : 40114;
    const int count = countText ? std::atoi(countText) : 400;
    std::printf("date typing: %d dates from seed %u\n", count, seed);
    std::mt19937 random(seed);
    const auto anyDate = [&random] {
        const int y = std::uniform_int_distribution<int>(1, 9999)(random);
        const int m = std::uniform_int_distribution<int>(1, 12)(random);
        return rtl::EncodeDate(y, m, std::uniform_int_distribution<int>(1, rtl::MonthDays(y, m))(random));
    };
    const char* formats[] = {"dd/MM/yyyy", "MM/dd/yyyy", "yyyy/MM/dd"};
    for (int i = 0; i < count; ++i) {
        const QString format = QString::fromLatin1(formats[random() % 3]);
        rtl::TDateTime held = anyDate();
        rtl::TDateTime typed = anyDate();
        rtl::DateParts h = rtl::DecodeDate(held);
        rtl::DateParts t = rtl::DecodeDate(typed);
        // A date is the one held, or shares its month or day with it; or it ends its month, over
        // a cell in a shorter month (the typed day is more than the shown month has).
        switch (i % 4) {
            case 0: t = h; break;
            case 1:
                if (t.day <= rtl::MonthDays(t.year, h.month)) t.month = h.month;
                break;
            case 2:
                if (h.day <= rtl::MonthDays(t.year, t.month)) t.day = h.day;
                break;
            default:
                t.day = rtl::MonthDays(t.year, t.month);
                h.month = i % 8 == 3 ? 2 : 4;
                h.day = std::min(h.day, rtl::MonthDays(h.year, h.month));
                held = rtl::EncodeDate(h.year, h.month, h.day);
                break;
        }
        typed = rtl::EncodeDate(t.year, t.month, t.day);
        const auto two = [](int v) { return QString::number(v).rightJustified(2, u'0'); };
        const QString year = QString::number(t.year).rightJustified(4, u'0');
        QString expected;
        std::vector<std::pair<char16_t, int>> fields;  // each field's letter and value, in order
        if (format.startsWith(u'd')) {
            fields = {{u'd', t.day}, {u'M', t.month}, {u'y', t.year}};
            expected = two(t.day) + u'/' + two(t.month) + u'/' + year;
        } else if (format.startsWith(u'M')) {
            fields = {{u'M', t.month}, {u'd', t.day}, {u'y', t.year}};
            expected = two(t.month) + u'/' + two(t.day) + u'/' + year;
        } else {
            fields = {{u'y', t.year}, {u'M', t.month}, {u'd', t.day}};
            expected = year + u'/' + two(t.month) + u'/' + two(t.day);
        }
        const auto chance = [&random](int percent) { return static_cast<int>(random() % 100) < percent; };
        const QString separators = QStringLiteral("/.- :");
        QString digits;  // the keys typed (in the language of Type)
        for (std::size_t f = 0; f < fields.size(); ++f) {
            const auto [letter, value] = fields[f];
            const bool last = f + 1 == fields.size();
            if (f == 0 && chance(20)) digits += chance(50) ? QStringLiteral("^_") : QStringLiteral("[");
            if (chance(10)) digits += u'<';
            const QString whole = letter == u'y' ? year : two(value);
            // A wrong digit that neither completes the field nor is refused, taken back.
            const int wrongMax = letter == u'd' ? 3 : letter == u'M' ? 1 : 9;
            const bool wrong = chance(15);
            if (wrong && letter != u'y') digits += QString::number(random() % (wrongMax + 1)) + u'<';
            if (letter != u'y' && value < 10 && chance(30)) {
                digits += QString::number(value);
                if (!last) digits += separators[static_cast<int>(random() % separators.size())];
                continue;
            }
            if (wrong && letter == u'y')
                digits += whole.left(2) + QString::number(random() % 10) + u'<' + whole.mid(2);
            else
                digits += whole;
            if (!last && chance(25)) digits += separators[static_cast<int>(random() % separators.size())];
        }
        const QString cell =
            two(h.day) + u'/' + two(h.month) + u'/' + QString::number(h.year).rightJustified(4, u'0');
        TGridDatePicker* picker = OpenOn(edDateEdit, cell, format);
        ASSERT_NE(picker, nullptr);
        Type(digits);
        Enter();
        // The date the cell held, typed again, is no change: the cell keeps its own text.
        if (typed == held) expected = cell;
        ASSERT_EQ(g->Cells(1, 2), expected)
            << "seed " << seed << " date " << i << ": " << format.toStdString() << " over "
            << cell.toStdString() << " typed " << digits.toStdString();
        g->HideInplaceEdit();
    }
}

}  // namespace
}  // namespace editingtest
