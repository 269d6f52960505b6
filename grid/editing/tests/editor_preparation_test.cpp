// The editor controls the grid makes and prepares for a cell: made on first use (or with the
// grid), reused, placed, filled with their start value, and the handlers the grid hooks on them.
#include <QStringList>
#include <cmath>
#include <functional>
#include <utility>

#include "grid/core/html_hint.h"
#include "grid/dropdowns/drop_down.h"
#include "grid/editing/combo_editors.h"
#include "grid/editing/editor_controls.h"
#include "grid/editing/editor_kinds.h"
#include "grid/editing/tests/fixture.h"
#include "grid/editing/tests/grid_fixture.h"
#include "platform/rtl/conversions.h"
#include "platform/rtl/dates.h"
#include "platform/ui/date_time_picker.h"
#include "platform/ui/edit.h"
#include "platform/ui/keys.h"

namespace editingtest {
namespace {

using namespace grid;

class EditorPreparation : public GridEditFixture {
protected:
    void SetUp() override {
        GridEditFixture::SetUp();
        // No modifier held over from an earlier test: the editors read the keyboard's state.
        for (int vk : {ui::VK_SHIFT, ui::VK_CONTROL, ui::VK_MENU}) ui::SetKeyState(vk, false);
    }
    ui::TWinControl* Open(TEditorType kind, int col = 1, int row = 2) {
        UseKind(kind);
        GoTo(col, row);
        g->ShowInplaceEdit();
        return g->EditorControl(kind);
    }
    TSettingsScope settings{Settings(u'.', u',', "dd/mm/yyyy")};
};

TEST_F(EditorPreparation, ControlsAreMadeOnFirstUseAndReused) {
    // The check box and the button come with the grid; the others wait for their first use.
    EXPECT_NE(g->EditCheck(), nullptr);
    EXPECT_NE(g->GridButton(), nullptr);
    EXPECT_FALSE(g->EditCheck()->Visible() || g->EditCheck()->Enabled());
    EXPECT_EQ(g->FEditSpin, nullptr);
    EXPECT_EQ(g->FEditDate, nullptr);
    EXPECT_EQ(g->FEditTrackBar, nullptr);

    auto* first = Open(edSpinEdit);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, g->FEditSpin);
    EXPECT_EQ(first->Parent(), g);
    EXPECT_EQ(first->Owner(), g);
    g->HideInplaceEdit();
    // The float kind and a later edit use the same control.
    EXPECT_EQ(Open(edFloatSpinEdit, 2, 3), first);
    g->HideInplaceEdit();
    EXPECT_EQ(Open(edSpinEdit, 3, 3), first);
    EXPECT_EQ(g->SpinEdit(), first);
    g->HideInplaceEdit();

    // Each getter makes its control once, hidden, on the grid.
    using TGetter = std::function<ui::TWinControl*()>;
    const TGetter getters[] = {
        [&] { return g->DateTimePicker(); },      [&] { return g->DateAndTimePicker(); },
        [&] { return g->TrackbarDropDown(); },    [&] { return g->MemoDropDown(); },
        [&] { return g->TimePickerDropDown(); },  [&] { return g->DetailPickerDropDown(); },
        [&] { return g->ColorPickerDropDown(); }, [&] { return g->ImagePickerDropDown(); },
        [&] { return g->ControlDropDown(); },
    };
    for (const TGetter& get : getters) {
        ui::TWinControl* c = get();
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(get(), c);
        EXPECT_FALSE(c->Visible());
        EXPECT_EQ(c->Parent(), g);
    }
    EXPECT_GT(g->ColorPickerDropDown()->Colors().Count(), 0) << "the default colours are added";
    // The calculator's class is declared apart (calculator_editor.h).
    ASSERT_EQ(g->FEditCalculator, nullptr);
    auto* calculator = g->CalculatorDropDown();
    EXPECT_NE(calculator, nullptr);
    EXPECT_EQ(g->CalculatorDropDown(), calculator);
}

TEST_F(EditorPreparation, DateStartValue) {
    struct Case {
        const char* name;
        double minDate, maxDate;
        const char* cell;
        double expected;  // 0: now
    };
    const double dec31 = rtl::EncodeDate(2023, 12, 31);
    const double jan10 = rtl::EncodeDate(2023, 1, 10);
    const Case cases[] = {
        {"inside the range", jan10, dec31, "15/06/2023", rtl::EncodeDate(2023, 6, 15)},
        {"after MaxDate: the day before it", 0, dec31, "05/01/2024", rtl::EncodeDate(2023, 12, 30)},
        {"on MinDate: the day after it", jan10, 0, "10/01/2023", rtl::EncodeDate(2023, 1, 11)},
        {"not a date: now", 0, 0, "abc", 0},
        {"empty, now after MaxDate: MaxDate", 0, jan10, "", jan10},
        {"empty without limits: now", 0, 0, "", 0},
    };
    TGridDatePicker* picker = g->DateTimePicker();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        picker->SetMinDate(c.minDate);
        picker->SetMaxDate(c.maxDate);
        g->SetCells(1, 2, QString::fromLatin1(c.cell));
        ASSERT_EQ(Open(edDateEdit), picker);
        const double expected =
            c.expected != 0 ? c.expected : static_cast<double>(static_cast<int>(ui::Now()));
        EXPECT_DOUBLE_EQ(static_cast<double>(static_cast<int>(picker->Date())), expected);
        EXPECT_EQ(picker->Kind(), ui::dtkDate);
        EXPECT_EQ(picker->DateMode(), ui::dmComboBox);
        // The cell keeps its own text: what the picker shows in its place is no change of the
        // user's.
        g->HideInplaceEdit();
        EXPECT_EQ(g->Cells(1, 2).toStdString(), c.cell);
    }
    picker->SetMinDate(0);
    picker->SetMaxDate(0);
    // The application's own reading of the text.
    g->OnCustomStrToDate = [](ui::TComponent*, const QString&, double& d) {
        d = rtl::EncodeDate(2001, 2, 3);
    };
    g->SetCells(1, 2, QStringLiteral("third of February"));
    Open(edDateEditUpDown);
    EXPECT_DOUBLE_EQ(picker->Date(), rtl::EncodeDate(2001, 2, 3));
    EXPECT_EQ(picker->DateMode(), ui::dmUpDown);
}

TEST_F(EditorPreparation, DirectDateDropOpensTheCalendarWithTheGridsOptions) {
    g->MouseActions().DirectDateDrop = true;
    g->DateTimePicker()->Weeknumbers = true;
    g->DateTimePicker()->ShowToday = false;
    QStringList log;
    g->OnDatePickerDropDown = [&](ui::TComponent*, int row, int col) {
        log << QStringLiteral("drop %1,%2").arg(col).arg(row);
    };
    g->OnDatePickerCloseUp = [&](ui::TComponent*, int row, int col) {
        log << QStringLiteral("close %1,%2").arg(col).arg(row);
    };
    auto* picker = static_cast<TGridDatePicker*>(Open(edDateEdit));
    ASSERT_TRUE(picker->DroppedDown());
    ui::TMonthCalendar* calendar = picker->Calendar();
    ASSERT_NE(calendar, nullptr);
    const std::uint32_t style = calendar ? calendar->Style() : 0;
    EXPECT_TRUE(style & ui::MCS_WEEKNUMBERS);
    EXPECT_TRUE(style & ui::MCS_NOTODAY);
    EXPECT_FALSE(style & ui::MCS_NOTODAYCIRCLE);
    EXPECT_TRUE(picker->FOldDropped);
    // DirectDateClose ends the edit when the calendar closes.
    g->MouseActions().DirectDateClose = true;
    picker->CloseUp(false);
    EXPECT_FALSE(picker->FOldDropped);
    EXPECT_FALSE(picker->Visible());
    EXPECT_EQ(log, (QStringList{QStringLiteral("drop 1,2"), QStringLiteral("close 1,2")}));
}

TEST_F(EditorPreparation, DateChangeReportsTheEditText) {
    QStringList changes;
    g->OnEditChange = [&](ui::TComponent*, int col, int row, const QString& v) {
        changes << QStringLiteral("%1,%2 %3").arg(col).arg(row).arg(v);
    };
    g->SetCells(1, 2, QStringLiteral("03/04/2021"));
    auto* picker = static_cast<TGridDatePicker*>(Open(edDateEdit));
    picker->SetSelectedField(0);
    picker->Perform(ui::WM_KEYDOWN, ui::VK_UP, 0);  // the user steps the day
    EXPECT_EQ(changes, QStringList{QStringLiteral("1,2 04/04/2021")});
    g->HideInplaceEdit();
    EXPECT_EQ(g->Cells(1, 2), QStringLiteral("04/04/2021"));
}

TEST_F(EditorPreparation, ButtonCoversTheCellAndOnePixelAround) {
    auto* button = Open(edButton);
    ASSERT_EQ(button, g->GridButton());
    const ui::TRect cell = g->CellRect(1, 2);
    EXPECT_EQ(button->Left(), cell.Left - 1);
    EXPECT_EQ(button->Top(), cell.Top - 1);
    EXPECT_EQ(button->Width(), cell.Width() - 1 + 2);
    EXPECT_EQ(button->Height(), cell.Height() - 1 + 2);
    EXPECT_EQ(button->Caption(), QStringLiteral("1:2"));
    // A click stores what OnEllipsClick answers.
    g->OnEllipsClick = [](ui::TComponent*, int, int, QString& s) { s = QStringLiteral("clicked"); };
    uitest::MouseDown(button, 3, 3);
    uitest::MouseUp(button, 3, 3);
    EXPECT_EQ(g->Cells(1, 2), QStringLiteral("clicked"));
}

// The drop-down kinds' common frame: the grid's header and footer, its look, the properties event
// before the start value, and the direct drop.
TEST_F(EditorPreparation, DropDownFrame) {
    g->ControlLook().DropDownHeader().Caption = QStringLiteral("head");
    g->ControlLook().DropDownFooter().Caption = QStringLiteral("foot");
    QStringList order;
    g->OnGetEditorProp = [&](ui::TComponent*, int, int, ui::TComponent*) {
        order << QStringLiteral("props, text '%1'").arg(g->MemoDropDown()->Text());
    };
    g->SetCells(1, 2, QStringLiteral("memo text"));
    auto* memo = static_cast<TGridMemoDropDown*>(Open(edMemoDropDown));
    ASSERT_NE(memo, nullptr);
    EXPECT_EQ(order, QStringList{QStringLiteral("props, text ''")});
    EXPECT_EQ(memo->DropDownHeader().Caption, QStringLiteral("head"));
    EXPECT_EQ(memo->DropDownFooter().Caption, QStringLiteral("foot"));
    EXPECT_EQ(memo->Text(), QStringLiteral("memo text"));
    EXPECT_EQ(memo->SelStart(), 0);
    EXPECT_EQ(memo->SelLength(), 0);
    const ui::TRect cell = g->CellRect(1, 2);
    EXPECT_EQ(memo->Left(), cell.Left);
    EXPECT_EQ(memo->Width(), cell.Width() - 1);
    EXPECT_TRUE(memo->Focused());
    g->HideInplaceEdit();

    // The header buttons report the cell.
    QStringList clicks;
    g->OnDropDownHeaderButtonClick = [&](ui::TComponent*, int col, int row, int index) {
        clicks << QStringLiteral("%1,%2 #%3").arg(col).arg(row).arg(index);
    };
    Open(edControlDropDown, 2, 3);
    g->ControlDropDown()->OnDropDownHeaderButtonClick(g->ControlDropDown(), 1);
    EXPECT_EQ(clicks, QStringList{QStringLiteral("2,3 #1")});
    g->HideInplaceEdit();

    // DirectComboDrop opens the pop-up at once.
    g->MouseActions().DirectComboDrop = true;
    auto* track = static_cast<TGridTrackbarDropDown*>(Open(edTrackbarDropDown, 1, 4));
    EXPECT_TRUE(track->DroppedDown());
    g->HideInplaceEdit();
}

TEST_F(EditorPreparation, DropDownStartValues) {
    // The track bar starts from the number the text begins with.
    g->SetCells(1, 2, QStringLiteral("7 steps"));
    auto* track = static_cast<TGridTrackbarDropDown*>(Open(edTrackbarDropDown));
    EXPECT_EQ(track->Position(), 7);
    g->HideInplaceEdit();

    // The detail picker selects the item whose caption is the text.
    TGridDetailPickerDropDown* detail = g->DetailPickerDropDown();
    for (const char* caption : {"alpha", "beta", "gamma"})
        detail->Items().Add().SetCaption(QString::fromLatin1(caption));
    g->SetCells(1, 3, QStringLiteral("beta"));
    Open(edDetailDropDown, 1, 3);
    EXPECT_EQ(detail->ItemIndex(), 1);
    EXPECT_TRUE(detail->EditorEnabled());
    g->HideInplaceEdit();

    // The colour picker starts from the cell's colour, or the shape's for a shape cell, and
    // writes the chosen one back there.
    g->SetColors(2, 2, ui::clYellow);
    auto* colour = static_cast<TGridColorDropDown*>(Open(edColorPickerDropDown, 2, 2));
    EXPECT_EQ(colour->SelectedColor(), ui::clYellow);
    ui::TColor reported = ui::clNone;
    g->OnColorSelected = [&](ui::TComponent*, int, int, ui::TColor& c, QString& text) {
        reported = c;
        text = QStringLiteral("chosen");
    };
    colour->SetSelectedColor(ui::clLime);
    g->HideInplaceEdit();
    EXPECT_EQ(reported, ui::clLime);
    EXPECT_EQ(g->GetColors(2, 2), ui::clLime);
    EXPECT_EQ(g->Cells(2, 2), QStringLiteral("chosen"));
}

// Freeing the grid with an editor open frees every control it made.
TEST_F(EditorPreparation, TheGridFreesItsEditorsWithAnEditorOpen) {
    Open(edDateTimeEdit);
    g->CalculatorDropDown();
    g->SpinEdit();
    ASSERT_TRUE(g->EditMode);
    delete g;
    g = nullptr;
    uitest::Flush();
    EXPECT_EQ(form->ComponentCount(), 0);
}

TEST_F(EditorPreparation, DateTimeKeepsTheOriginalValueAndItsHeight) {
    g->SetDefaultRowHeight(12);
    g->SetCells(1, 2, QStringLiteral("01/02/2020 10:30:00"));
    auto* picker = static_cast<TGridDateTimePicker*>(Open(edDateTimeEdit));
    ASSERT_EQ(picker, g->FEditDateTime);
    EXPECT_DOUBLE_EQ(g->FOriginalDateTime, rtl::EncodeDate(2020, 2, 1) + rtl::EncodeTime(10, 30, 0, 0));
    EXPECT_DOUBLE_EQ(picker->DateTime(), g->FOriginalDateTime);
    EXPECT_EQ(picker->Kind(), VazOdidEderArirod::dkDateTime);
    EXPECT_GT(picker->Height(), 11) << "a low cell does not squeeze the picker";
    EXPECT_EQ(g->EditCtrl, nullptr);
}

}  // namespace
}  // namespace editingtest

namespace editingtest {
namespace {

// A control freed by someone else is forgotten: the next use makes a new one.
TEST_F(EditorPreparation, AFreedControlIsMadeAnew) {
    TGridSpin* first = g->SpinEdit();
    delete first;
    EXPECT_EQ(g->FEditSpin, nullptr);
    TGridSpin* second = g->SpinEdit();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(g->SpinEdit(), second);
    delete g->EditCheck();
    EXPECT_EQ(g->EditCheck(), nullptr);
}

}  // namespace
}  // namespace editingtest

namespace editingtest {
namespace {

// The typed character that started the edit reaches the spin, date and date-and-time editors (a
// digit there is the first field's: dropped, the date typed into a closed cell lost its first
// digit); the time, check box and button editors take none.
TEST_F(EditorPreparation, TheStartCharacter) {
    struct Case {
        TEditorType kind;
        const char* cell;
        const char* stored;  // after '7' started the edit
    };
    for (const Case& c :
         {Case{edSpinEdit, "12", "7"}, Case{edDateEdit, "01/02/2020", "07/02/2020"},
          Case{edDateTimeEdit, "01/02/2020 10:30:00", "07/02/2020 10:30:00"},
          Case{edTimeEdit, "10:30:00", "10:30:00"}, Case{edCheckBox, "x", "x"}, Case{edButton, "x", "x"}}) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        g->SetCells(1, 2, QString::fromLatin1(c.cell));
        UseKind(c.kind);
        GoTo(1, 2);
        g->FStartEditChar = u'7';
        g->ShowInplaceEdit();
        uitest::Flush();
        EXPECT_EQ(g->FStartEditChar, 0);
        g->HideInplaceEdit();
        EXPECT_EQ(g->Cells(1, 2).toStdString(), c.stored);
        uitest::Flush();
    }
}

// The in-place rich edit shows the cell's text (all selected) inside a 2-pixel formatting margin,
// takes a typed start character, writes its rich text back only when the user changed it.
TEST_F(EditorPreparation, TheRichEditOpensOnTheCellsText) {
    g->SetCells(1, 2, QStringLiteral("pasture"));
    auto* e = dynamic_cast<TZvRichEdit*>(Open(edRichEdit));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e, g->GetInplaceRichEdit());
    EXPECT_TRUE(e->Visible());
    EXPECT_EQ(e->Text(), QStringLiteral("pasture"));
    EXPECT_FALSE(e->Locked()) << "locked only while the content loads";
    ui::TRect inner;
    e->Perform(ui::EM_GETRECT, 0, reinterpret_cast<ui::LPARAM>(&inner));
    EXPECT_EQ(inner, (ui::TRect{2, 2, e->Width() - 2, e->Height() - 2}));
    // Closed untouched: the plain text stays plain.
    g->HideInplaceEdit();
    EXPECT_EQ(g->Cells(1, 2), QStringLiteral("pasture"));
    uitest::Flush();

    g->FStartEditChar = u'7';
    Open(edRichEdit);
    uitest::Flush();
    ASSERT_TRUE(g->Navigation().EditSelectAll);
    EXPECT_EQ(e->Text(), QStringLiteral("7")) << "the typed character replaces the selected text";
    g->HideInplaceEdit();
    EXPECT_TRUE(g->Cells(1, 2).startsWith(QStringLiteral("{\\rtf"))) << g->Cells(1, 2).toStdString();
    // The cell's rich text opens as its text again.
    Open(edRichEdit);
    EXPECT_EQ(e->Text(), QStringLiteral("7"));
    g->HideInplaceEdit();
}

// OnGetEditorProp comes after the start value for the button, edit-button, unit, date, time and
// date-and-time kinds, so what the handler sets there stays; the spin kind asks it first, so its
// start value wins over the handler's.
TEST_F(EditorPreparation, PropertiesSetInOnGetEditorPropStay) {
    const double day = rtl::EncodeDate(2024, 2, 29);
    const double time = rtl::EncodeTime(13, 45, 0, 0);
    struct Case {
        const char* name;
        TEditorType kind;
        std::function<void()> set;
        std::function<bool()> kept;
    };
    const Case cases[] = {
        {"button caption", edButton, [&] { g->GridButton()->SetCaption(QStringLiteral("Go")); },
         [&] { return g->GridButton()->Caption() == QStringLiteral("Go"); }},
        {"edit-button MaxLength", edEditBtn, [&] { g->EditBtn()->SetMaxLength(3); },
         [&] { return g->EditBtn()->MaxLength() == 3; }},
        {"unit MaxLength", edUnitEditBtn, [&] { g->UnitEditBtn()->SetMaxLength(4); },
         [&] { return g->UnitEditBtn()->MaxLength() == 4; }},
        {"date", edDateEdit, [&] { g->DateTimePicker()->SetDate(day); },
         [&] { return static_cast<int>(g->DateTimePicker()->Date()) == static_cast<int>(day); }},
        {"time", edTimeEdit, [&] { g->DateTimePicker()->SetTime(time); },
         [&] { return std::abs(g->DateTimePicker()->Time() - time) < 1e-6; }},
        {"date and time", edDateTimeEdit, [&] { g->DateAndTimePicker()->SetDateTime(day + time); },
         [&] { return std::abs(g->DateAndTimePicker()->DateTime() - (day + time)) < 1e-6; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g->OnGetEditorProp = [&](ui::TComponent*, int, int, ui::TComponent*) { c.set(); };
        Open(c.kind);
        EXPECT_TRUE(c.kept());
        g->HideInplaceEdit();
        g->SetCells(1, 2, QStringLiteral("1:2"));
    }
    g->OnGetEditorProp = [&](ui::TComponent*, int, int, ui::TComponent*) { g->SpinEdit()->SetValue(99); };
    g->SetCells(1, 2, QStringLiteral("7"));
    Open(edSpinEdit);
    EXPECT_EQ(g->SpinEdit()->Value(), 7);
    g->HideInplaceEdit();
    g->OnGetEditorProp = nullptr;
}

// A date or time OnGetEditorProp sets is what the picker shows, so the close writes it to the cell
// even when the user touched nothing.
TEST_F(EditorPreparation, ADateOrTimeSetInOnGetEditorPropReachesTheCell) {
    const double day = rtl::EncodeDate(2024, 2, 29);
    const double time = rtl::EncodeTime(13, 45, 0, 0);
    const struct {
        const char* name;
        TEditorType kind;
        const char* cell;
        std::function<void()> set;
    } cases[] = {
        {"date", edDateEdit, "01/01/2020", [&] { g->DateTimePicker()->SetDate(day); }},
        {"time", edTimeEdit, "08:00:00", [&] { g->DateTimePicker()->SetTime(time); }},
        {"date and time", edDateTimeEdit, "01/01/2020 08:00:00",
         [&] { g->DateAndTimePicker()->SetDateTime(day + time); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g->SetCells(1, 2, QString::fromLatin1(c.cell));
        g->OnGetEditorProp = [&](ui::TComponent*, int, int, ui::TComponent*) { c.set(); };
        g->SetFocus();
        ui::TWinControl* editor = Open(c.kind);
        ASSERT_NE(editor, nullptr);
        const QString shown = editor->Text();
        ASSERT_NE(shown, QString::fromLatin1(c.cell));
        uitest::PressKey(Qt::Key_Return);
        uitest::Flush();
        if (g->EditMode) g->HideInplaceEdit();
        EXPECT_NE(g->Cells(1, 2), QString::fromLatin1(c.cell));
    }
    g->OnGetEditorProp = nullptr;
}

// AllowEmptyValue: a spin editor the user empties stores an empty cell however the edit ends.
TEST_F(EditorPreparation, AnEmptiedSpinEditorStoresAnEmptyCell) {
    auto* other = new ui::TEdit(form.get());
    other->SetParent(form.get());
    other->SetBounds(0, 270, 100, 22);
    g->SetOptions(g->Options() | ui::goTabs);
    g->SpinEdit()->AllowEmptyValue = true;
    const std::pair<const char*, std::function<void()>> endings[] = {
        {"Enter", [] { uitest::PressKey(Qt::Key_Return); }},
        {"Tab", [] { uitest::PressKey(Qt::Key_Tab); }},
        {"a click on another cell",
         [&] {
             const ui::TRect r = g->CellRect(3, 4);
             uitest::MouseDown(g, r.Left + 5, r.Top + 5);
             uitest::MouseUp(g, r.Left + 5, r.Top + 5);
         }},
        {"a click on another control",
         [&] {
             uitest::MouseDown(other, 5, 5);
             uitest::MouseUp(other, 5, 5);
         }},
    };
    for (const auto& [name, end] : endings) {
        SCOPED_TRACE(name);
        g->SetCells(1, 2, QStringLiteral("42"));
        g->SetFocus();
        auto* spin = static_cast<TGridSpin*>(Open(edSpinEdit));
        ASSERT_TRUE(spin->Focused());
        spin->SelectAll();
        uitest::PressKey(Qt::Key_Backspace);
        ASSERT_EQ(spin->Text(), QString());
        end();
        uitest::Flush();
        EXPECT_EQ(g->Cells(1, 2), QString());
        EXPECT_TRUE(g->Col() != 1 || !g->EditMode) << "the edit of the emptied cell ended";
        if (g->EditMode) g->HideInplaceEdit();
    }
    g->SpinEdit()->AllowEmptyValue = false;
}

}  // namespace
}  // namespace editingtest

namespace editingtest {
namespace {

using namespace grid;

// ---- the presets' share for the editors the grid has made ----------------------------------------

TEST_F(EditorPreparation, ColourTonesReachTheMadeEditorsEveryTime) {
    TGridSpin* spin = g->SpinEdit();
    TGridDatePicker* date = g->DateTimePicker();
    TGridMemoDropDown* memo = g->MemoDropDown();
    TColorTones tones;
    tones.Background = {0x101010, 0x202020, 0x303030};
    tones.Hover = {0x404040, 0, 0};
    tones.Selected = {0x505050, 0, 0xFFFFFF};
    for (ui::TColor hover : {0x404040u, 0x606060u}) {
        SCOPED_TRACE(hover);
        tones.Hover.BrushColor = hover;
        g->SetColorTones(tones);
        auto expectButton = [&](const auto& b) {
            EXPECT_EQ(b.ButtonColor, 0x101010u);
            EXPECT_EQ(b.ButtonColorHot, hover);
            EXPECT_EQ(b.ButtonColorDown, 0x505050u);
            EXPECT_EQ(b.ButtonBorderColor, 0x202020u);
        };
        expectButton(*g->EditBtn()->Button());
        expectButton(*g->EditCombo());
        expectButton(*spin->Button());
        expectButton(*date);
        expectButton(*memo->Button());
        EXPECT_TRUE(g->EditCombo()->Flat());
        EXPECT_EQ(g->EditCombo()->BorderColor(), g->Color());
        EXPECT_EQ(date->BorderColor(), 0x101010u);
        EXPECT_TRUE(date->MetroStyle());
        EXPECT_EQ(memo->BorderColor(), 0x202020u);
    }
}

// Tones set before the spin and date editors were ever made still reach them: F2 on such a cell
// of the shown grid opens the editor with the tones' button colours.
TEST_F(EditorPreparation, ColourTonesReachEditorsMadeAfterwards) {
    ASSERT_EQ(g->FEditSpin, nullptr);
    ASSERT_EQ(g->FEditDate, nullptr);
    TColorTones tones;
    tones.Background = {0x102030, 0x405060, 0};
    tones.Hover = {0x708090, 0, 0};
    tones.Selected = {0xA0B0C0, 0, 0xFFFFFF};
    g->SetColorTones(tones);
    const auto expectButton = [&](const auto& b) {
        EXPECT_EQ(b.ButtonColor, 0x102030u);
        EXPECT_EQ(b.ButtonColorHot, 0x708090u);
        EXPECT_EQ(b.ButtonColorDown, 0xA0B0C0u);
        EXPECT_EQ(b.ButtonBorderColor, 0x405060u);
    };
    for (const TEditorType kind : {edSpinEdit, edDateEdit}) {
        SCOPED_TRACE(kind);
        UseKind(kind);
        GoTo(1, 2);
        g->SetFocus();
        uitest::PressKey(Qt::Key_F2);
        uitest::Flush();
        ASSERT_TRUE(g->EditMode);
        ui::TWinControl* editor = g->EditorControl(kind);
        ASSERT_NE(editor, nullptr);
        EXPECT_TRUE(editor->Visible());
        if (kind == edSpinEdit) {
            ASSERT_EQ(editor, g->FEditSpin);
            expectButton(*g->FEditSpin->Button());
        } else {
            ASSERT_EQ(editor, g->FEditDate);
            expectButton(*g->FEditDate);
            EXPECT_EQ(g->FEditDate->BorderColor(), 0x102030u);
            EXPECT_TRUE(g->FEditDate->MetroStyle());
        }
        uitest::PressKey(Qt::Key_Escape);
        uitest::Flush();
        if (g->EditMode) g->HideInplaceEdit();
    }
}

TEST_F(EditorPreparation, LookAndComponentStylesReachTheMadeDropDowns) {
    TGridColorDropDown* colour = g->ColorPickerDropDown();
    TGridMemoDropDown* memo = g->MemoDropDown();
    g->SetComponentStyle(tsOffice2010Blue);
    EXPECT_EQ(colour->GetComponentStyle(), tsOffice2010Blue);
    EXPECT_EQ(memo->GetComponentStyle(), tsOffice2010Blue);
    g->SetLook(glStandard);  // a basic look hands the Windows XP style to the drop-downs
    EXPECT_EQ(colour->GetComponentStyle(), tsWindowsXP);
    EXPECT_EQ(memo->GetComponentStyle(), tsWindowsXP);
}

// A colour picked in the colour picker reaches OnColorSelect with its text.
TEST_F(EditorPreparation, OnColorSelectCarriesTheColoursText) {
    auto* colour = static_cast<TGridColorDropDown*>(Open(edColorPickerDropDown, 2, 3));
    ui::TColor picked = ui::clNone;
    QString text;
    int calls = 0;
    g->OnColorSelect = [&](ui::TComponent*, int col, int row, ui::TColor c, const QString& t) {
        ++calls;
        EXPECT_EQ(col, 2);
        EXPECT_EQ(row, 3);
        picked = c;
        text = t;
    };
    colour->SetItemIndex(1);
    EXPECT_EQ(calls, 1);
    // Through the hook a descendant overrides.
    EXPECT_EQ(g->Hooks, std::vector<std::string>{"ColorSelect"});
    EXPECT_EQ(picked, colour->SelectedColor());
    EXPECT_FALSE(text.isEmpty());
    EXPECT_EQ(text, colour->SelectedColorText());
    g->HideInplaceEdit();
}

// The image picker's choice goes through the ImageSelect hook to OnImageSelect.
TEST_F(EditorPreparation, ImageSelectHookFiresOnImageSelect) {
    TGridImageDropDown* picker = g->ImagePickerDropDown();
    std::vector<int> indexes;
    g->OnImageSelect = [&](ui::TComponent* sender, int, int, int index) {
        EXPECT_EQ(sender, g);
        indexes.push_back(index);
    };
    ASSERT_TRUE(picker->OnSelect);
    picker->OnSelect(picker);
    EXPECT_EQ(g->Hooks, std::vector<std::string>{"ImageSelect"});
    EXPECT_EQ(indexes, std::vector<int>{picker->ItemIndex()});
}

// The spreadsheet writer switches the spreadsheet behaviour on for either value.
TEST_F(EditorPreparation, SpreadSheetSwitchesItsBehaviourOn) {
    g->SetOptions(g->Options() & ~(ui::goRangeSelect | ui::goEditing));
    g->SetSpreadSheet(false);
    EXPECT_TRUE(g->SelectionRectangle());
    EXPECT_TRUE(g->SelectionResizer());
    EXPECT_TRUE(g->Navigation().AllowSmartClipboard);
    EXPECT_TRUE(g->MouseActions().RangeSelectAndEdit);
    EXPECT_TRUE(g->Options() & ui::goRangeSelect);
    EXPECT_TRUE(g->Options() & ui::goEditing);
    EXPECT_FALSE(g->SpreadSheet());
}

// Sizing with the form: the grid keeps its distance to all four sides of its parent.
TEST_F(EditorPreparation, SizeWithFormKeepsTheGridsDistanceToItsParentsSides) {
    g->SetBounds(10, 10, 300, 200);
    g->SetSizeWithForm(true);
    EXPECT_TRUE(g->SizeWithForm());
    form->SetBounds(form->Left(), form->Top(), form->Width() + 50, form->Height() + 30);
    EXPECT_EQ(g->Left(), 10);
    EXPECT_EQ(g->Top(), 10);
    EXPECT_EQ(g->Width(), 350);
    EXPECT_EQ(g->Height(), 230);
}

}  // namespace
}  // namespace editingtest
