// The edit and combo box over fixed cells: how they end an edit, validate and store the value, and
// the grid's side of them (made with the grid, shown by EditFixedCell, their change events).
#include "grid/editing/fixed_cell_editors.h"

#include <algorithm>

#include "grid/core/filter_settings.h"
#include "grid/core/look_settings.h"
#include "grid/core/navigation_settings.h"
#include "grid/core/string_grid.h"
#include "grid/editing/editor_kinds.h"
#include "platform/ui/application.h"
#include "platform/ui/control_messages.h"
#include "platform/ui/keys.h"

namespace grid {

namespace {

// Posted to a control whose value was refused while it was losing the focus: the focus comes back
// once the focus change under way has finished (taking it inside the change would be undone by it).
constexpr std::uint32_t kRefocusMessage = ui::WM_USER + 0x2F0;

// The value goes through OnCellValidate; a valid one is stored (and applied as the column's
// filter for a filter-edit cell) and the control hides; a refused one keeps the control open on
// its cell. Nothing makes the fixed cell current: a fixed cell is never the grid's cursor.
bool StopFixedEdit(ZOzeVuzuroVize* grid, ui::TWinControl& control, int col, int row, bool filterEdit,
                   bool& stopping) {
    // Hiding the control moves the focus away from it, and that exit must not end the edit again.
    if (stopping) return true;
    TValueScope<bool> guard(stopping, true);
    if (!grid) {
        control.Hide();
        return true;
    }
    QString value = control.Text();
    bool valid = true;
    if (grid->OnCellValidate) grid->OnCellValidate(grid, col, row, value, valid);
    if (!valid) {
        if (control.Visible()) {
            if (control.Focused()) return false;
            ui::PostMessage(&control, kRefocusMessage);
        }
        return false;
    }
    if (grid->OnEditingDone) grid->OnEditingDone(grid);
    grid->SetCellEx(col, row, value);
    if (filterEdit) grid->ApplyFilterEdit(col, ftNone);
    control.Hide();
    grid->FFixedColEdit = -1;
    grid->FFixedRowEdit = -1;
    return true;
}

void Refocus(ui::TWinControl& control) {
    if (control.Visible() && control.CanFocus()) control.SetFocus();
}

}  // namespace

// ---- the edit ----------------------------------------------------------------------------------

TGridTransEdit::TGridTransEdit(ui::TComponent* owner)
    : TCustomEdit(owner), FGrid(dynamic_cast<ZOzeVuzuroVize*>(owner)) {
    SetVisible(false);
}

bool TGridTransEdit::StopEdit() {
    return StopFixedEdit(FGrid, *this, FCol, FRow, FFilterEdit, FStopping);
}

void TGridTransEdit::WndProc(ui::TMessage& m) {
    if (m.Msg == kRefocusMessage) {
        Refocus(*this);
        return;
    }
    TCustomEdit::WndProc(m);
}

void TGridTransEdit::DoExit() {
    TCustomEdit::DoExit();
    if (Visible()) StopEdit();
}

void TGridTransEdit::KeyPress(char16_t& key) {
    if (key == ui::VK_RETURN) {
        key = 0;
        StopEdit();
        return;
    }
    TCustomEdit::KeyPress(key);
}

// ---- the combo ---------------------------------------------------------------------------------

TGridTransCombo::TGridTransCombo(ui::TComponent* owner)
    : TCustomComboBox(owner), FGrid(dynamic_cast<ZOzeVuzuroVize*>(owner)) {
    SetVisible(false);
}

bool TGridTransCombo::StopEdit() {
    return StopFixedEdit(FGrid, *this, FCol, FRow, false, FStopping);
}

int TGridTransCombo::DropWidth() {
    return static_cast<int>(Perform(ui::CB_GETDROPPEDWIDTH, 0, 0));
}

void TGridTransCombo::SetDropWidth(int value) {
    Perform(ui::CB_SETDROPPEDWIDTH, static_cast<ui::WPARAM>(std::max(0, value)), 0);
}

void TGridTransCombo::SizeDropDownWidth() {
    int w = Width();
    // A list longer than the drop-down count shows a scroll bar beside the items.
    const bool scrolls = Items().Count() > DropDownCount;
    for (int i = 0; i < Items().Count(); ++i) {
        const int x =
            FGrid ? FGrid->Canvas().TextWidth(Items().Strings(i)) : Canvas().TextWidth(Items().Strings(i));
        if (scrolls) {
            if (w - 25 < x) w = x + 25;
        } else if (w - 5 < x) {
            w = x + 8;
        }
    }
    SetDropWidth(w);
}

void TGridTransCombo::WndProc(ui::TMessage& m) {
    if (m.Msg == kRefocusMessage) {
        Refocus(*this);
        return;
    }
    TCustomComboBox::WndProc(m);
}

void TGridTransCombo::DoExit() {
    TCustomComboBox::DoExit();
    if (Visible()) StopEdit();
}

void TGridTransCombo::KeyPress(char16_t& key) {
    // Enter ends nothing: the combo's value is taken when it loses the focus.
    if (key == ui::VK_RETURN) {
        key = 0;
        return;
    }
    TCustomComboBox::KeyPress(key);
}

// ---- the grid's side ---------------------------------------------------------------------------

void ZOzeVuzuroVize::CreateFixedCellEditors() {
    EditTrans = new TGridTransEdit(this);
    EditTrans->SetParent(this);
    ComboTrans = new TGridTransCombo(this);
    ComboTrans->SetParent(this);
}

}  // namespace grid
