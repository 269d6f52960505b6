#pragma once
// Every way a user ends the edit of a date cell, on the grid the editing sequences use
// (kinds_sequence.h: a column per editor kind, more rows than show, goTabs) with an edit beside it
// and a second window: Enter, Tab, a click on another cell, a click on the edit, a wheel notch over
// the editor, a click on the scroll bar's arrow, another window taking the focus (the user then
// comes back and presses Enter), and the focus moved to the edit by code. The date column edits with
// the date editor or with the date-and-time editor. What the user does goes through a driver (Qt
// events offscreen, xdotool on an X server); the other window's activation and the focus by code go
// through the kernel, as a program's code or the window system sends them.
//
// The rule checked: whatever ends the edit, the cell then holds the date typed (a year typed with one
// or two digits read by the two-digit year rule) or, when what was typed is no date (a three-digit
// year, a lone 0 day or month, a day its month lacks), its own value; an ending that can be refused
// (Enter, Tab) leaves the editor open on what was typed, and every ending that drops what was typed
// beeps.
#include <QString>
#include <QStringList>
#include <memory>

#include "grid/editing/editor_controls.h"
#include "kinds_sequence.h"
#include "platform/ui/application.h"
#include "platform/ui/control_messages.h"
#include "platform/ui/edit.h"
#include "platform/ui/forms.h"

namespace dateend {

// The ways an edit ends.
enum TEnding : int {
    eEnter,
    eTab,
    eClickCell,
    eClickControl,
    eWheel,
    eScroll,
    eOtherWindow,
    eFocusByCode,
    kEndings
};

inline const char* EndingName(int e) {
    static const char* const names[] = {
        "Enter",     "Tab",      "a click on another cell", "a click on the edit",
        "the wheel", "a scroll", "another window",          "the focus by code"};
    return e >= 0 && e < kEndings ? names[e] : "?";
}

// Endings that leave the editor open on a value that is no date: the key is refused.
inline bool Refusable(int e) {
    return e == eEnter || e == eTab || e == eOtherWindow;
}

// The date column of the kinds grid.
constexpr int kDateCol = 8;
// The text column beside it, whose cell a click ends the edit with.
constexpr int kTextCol = 1;
constexpr int kDateColWidth = 110;
// The form the bench needs.
constexpr int kFormWidth = 720, kFormHeight = 240;
// The text of the second grid's current cell (TBench::SecondGrid).
constexpr const char* kSecondGridText = "kept";

class TBench {
public:
    // The grid on `form`, an edit below it, and a second window with an edit of its own.
    TBench(kindseq::TInputDriver& in, ui::TForm& form) : FIn(in), FForm(form) {
        FGrid = kindseq::MakeKindsGrid(&form, 4, 4);
        // The date column wide enough to show (and click) each field of the date editor.
        FGrid->SetColWidths(kDateCol, kDateColWidth);
        FGrid->SetWidth(FGrid->Width() + kDateColWidth - FGrid->DefaultColWidth());
        auto kinds = FGrid->OnGetEditorType;
        FGrid->OnGetEditorType = [this, kinds](ui::TComponent* s, int col, int row, grid::TEditorType& kind) {
            kinds(s, col, row, kind);
            if (col == kDateCol && FDateTime) kind = grid::edDateTimeEdit;
            if (col == kDateCol && FTime) kind = grid::edTimeEdit;
        };
        FEdit = new ui::TEdit(&form);
        FEdit->SetParent(&form);
        FEdit->SetBounds(4, FGrid->Top() + FGrid->Height() + 8, 120, 22);
        FOther.reset(new ui::TForm(nullptr));
        FOther->SetCaption(QStringLiteral("Another window"));
        FOther->SetBounds(form.Left() + form.Width() + 10, form.Top(), 200, 80);
        FOtherEdit = new ui::TEdit(FOther.get());
        FOtherEdit->SetParent(FOther.get());
        FOtherEdit->SetBounds(4, 4, 120, 22);
    }
    ~TBench() {
        if (ui::ActiveForm() == FOther.get()) ui::ActivateForm(&FForm);
    }
    kindseq::TKindsGrid& Grid() const { return *FGrid; }
    // A second grid on the form, beside the edit and next after the first grid in the tab order,
    // its current cell holding kSecondGridText: typing that left the first grid for the form's next
    // control would land in that cell.
    grid::ZOzeVuzuroVize& SecondGrid() {
        if (!FSecond) {
            FSecond = new grid::ZOzeVuzuroVize(&FForm);
            FSecond->SetParent(&FForm);
            FSecond->SetBounds(FEdit->Left() + FEdit->Width() + 8, FEdit->Top(), 200, 60);
            FSecond->SetColCount(3);
            FSecond->SetRowCount(3);
            FSecond->SetOptions(FSecond->Options() | ui::goEditing);
            FSecond->SetCells(FSecond->Col(), FSecond->Row(), QString::fromLatin1(kSecondGridText));
            FSecond->SetTabOrder(FGrid->TabOrder() + 1);
        }
        return *FSecond;
    }
    ui::TEdit& Edit() const { return *FEdit; }
    ui::TForm& OtherWindow() const { return *FOther; }
    // The date column edits with the date-and-time editor.
    void UseDateTime(bool v) { FDateTime = v; }
    // The date column edits with the time editor (the date editor's control, its kind a time).
    void UseTime(bool v) { FTime = v; }
    bool DateTime() const { return FDateTime; }

    // The editor of the date column, whichever kind edits it.
    ui::TWinControl* Editor() const {
        return FDateTime ? static_cast<ui::TWinControl*>(FGrid->DateAndTimePicker())
                         : static_cast<ui::TWinControl*>(FGrid->DateTimePicker());
    }
    bool EditorOpen() const { return FGrid->EditMode && Editor()->Visible(); }

    // The date cell of `row` holds `cell`, and a click makes it current with its editor closed:
    // where it was current already, a click on another cell comes first (a click on the current
    // cell opens its editor).
    void Select(int row, const QString& cell) {
        Cancel();
        FGrid->SetTopRow(1);
        FIn.Settle();
        FGrid->SetCells(kDateCol, row, cell);
        if (FGrid->Col() == kDateCol && FGrid->Row() == row) ClickCell(kTextCol, row);
        ClickCell(kDateCol, row);
    }
    // As Select, then F2 opens the cell's editor, on the first field.
    void Open(int row, const QString& cell) {
        Select(row, cell);
        Key(Qt::Key_F2);
    }
    // An edit still open (a refused Enter, or one left open while the focus went elsewhere) ends with
    // Esc in its editor.
    void Cancel() {
        if (!FGrid->EditMode) return;
        ui::TWinControl* editor = Editor();
        if (editor->Visible() && !editor->ContainsControl(ui::GetFocus()) && editor->CanFocus())
            editor->SetFocus();
        Key(Qt::Key_Escape);
    }
    // Keys as typed, one after the other: digits and separators as themselves, '\r' Enter, '<'
    // Backspace.
    void Type(const QString& keys) {
        for (QChar k : keys) {
            if (k == u'\r')
                Key(Qt::Key_Return, QStringLiteral("\r"));
            else if (k == u'<')
                Key(Qt::Key_Backspace, QStringLiteral("\b"));
            else {
                FIn.Type(QString(k));
                FIn.Settle();
            }
        }
    }
    // Ends the edit of the date cell of `row` in one of the ways.
    void End(int ending, int row) {
        switch (ending) {
            case eEnter: Key(Qt::Key_Return, QStringLiteral("\r")); break;
            case eTab:
                // The date-and-time editor's Tab goes from its date part to its time part first.
                if (FDateTime && FGrid->DateAndTimePicker()->TimePicker() &&
                    !FGrid->DateAndTimePicker()->TimePicker()->Focused())
                    Key(Qt::Key_Tab, QStringLiteral("\t"));
                Key(Qt::Key_Tab, QStringLiteral("\t"));
                break;
            case eClickCell: ClickCell(kTextCol, row); break;
            case eClickControl:
                FIn.Click(FEdit, 10, 10);
                FIn.Settle();
                break;
            case eWheel: {
                ui::TWinControl* over = Editor();
                FIn.Wheel(over, 5, 5, -120);
                FIn.Settle();
                break;
            }
            case eScroll: {
                const ui::TPoint arrow = kindseq::ScrollArrow(*FGrid, true);
                FIn.Click(FGrid, arrow.X, arrow.Y);
                FIn.Settle();
                break;
            }
            case eOtherWindow:
                // Another window takes the focus; the user comes back to the grid's and presses
                // Enter.
                AwayAndBack();
                Key(Qt::Key_Return, QStringLiteral("\r"));
                break;
            case eFocusByCode:
                FEdit->SetFocus();
                FIn.Settle();
                break;
            default: break;
        }
    }
    // Moves a user makes while typing, which must lose nothing typed: the calendar opened and
    // closed again with F4, and another window taking the focus before the user comes back.
    void CalendarOpenedAndClosed() {
        Key(Qt::Key_F4);
        Key(Qt::Key_F4);
    }
    void AwayAndBack() {
        FOther->Show();
        ui::ActivateForm(FOther.get());
        FOtherEdit->SetFocus();
        FIn.Settle();
        ui::ActivateForm(&FForm);
        FIn.Settle();
    }
    void Key(int qtKey, const QString& text = QString()) {
        FIn.Key(qtKey, false, text);
        FIn.Settle();
    }
    void ClickCell(int col, int row) {
        const ui::TRect r = FGrid->CellRect(col, row);
        FIn.Click(FGrid, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
        FIn.Settle();
    }

private:
    kindseq::TInputDriver& FIn;
    ui::TForm& FForm;
    kindseq::TKindsGrid* FGrid = nullptr;
    ui::TEdit* FEdit = nullptr;
    grid::ZOzeVuzuroVize* FSecond = nullptr;
    std::unique_ptr<ui::TForm> FOther;
    ui::TEdit* FOtherEdit = nullptr;
    bool FDateTime = false;
    bool FTime = false;
};

}  // namespace dateend
