// The grid's key-down handling around the framework's navigation: scroll-only movement, Home and
// End by Navigation.HomeEndKey, nodes, control cells worked by the keyboard, skipping of fixed
// cells and disabled rows, wrap-around movement, moving rows with Ctrl+arrows, the clipboard
// shortcuts, Insert and Delete of rows, select-all, disjunct row and column selection, the search
// footer's keys, and the start of editing from a typed character.
#include <algorithm>
#include <cstdint>

#include "grid/core/floating_footer.h"
#include "grid/core/look_settings.h"
#include "grid/core/search_footer.h"
#include "grid/core/small_settings.h"
#include "grid/core/string_grid.h"
#include "grid/editing/editor_kinds.h"
#include "grid/editing/key_state.h"
#include "grid/support/cell_text.h"
#include "platform/ui/application.h"
#include "platform/ui/format_settings.h"
#include "platform/ui/forms.h"
#include "platform/ui/keys.h"
#include "platform/ui/messages.h"

namespace grid {

namespace {

// Ctrl, Shift and Alt from their keys; the kernel reports Alt as one key, left and right alike.
ui::TShiftState LiveShiftState() {
    // Read from the keys held now, because a key-down message's WParam carries only the virtual
    // key. The result is a bit set: Ctrl and Shift together give ssCtrl | ssShift, and no modifier
    // gives 0.
    ui::TShiftState shift = 0;
    if (KeyHeld(ui::VK_CONTROL)) shift |= ui::ssCtrl;
    if (KeyHeld(ui::VK_SHIFT)) shift |= ui::ssShift;
    if (KeyHeld(ui::VK_MENU)) shift |= ui::ssAlt;
    return shift;
}

bool IsPageOrArrow(std::uint16_t key) {
    // In the standard virtual-key numbering this range runs Page Up, Page Down, End, Home, Left,
    // Up, Right, Down, so Home and End count here as well.
    return key >= ui::VK_PRIOR && key <= ui::VK_DOWN;
}

// Filtering is off while a row is inserted or deleted and comes back as it was on every way out;
// the cursor returns to its place among the shown rows, which switching the filter moves.
class TFilterPause {
public:
    // The cursor is read in the initialiser list, before the body switches the filter off, so FCol
    // and FRow are places among the shown rows.
    explicit TFilterPause(ZOzeVuzuroVize& grid)
        : FGrid(grid), FWasActive(grid.FilterActive()), FCol(grid.Col()), FRow(grid.Row()) {
        if (FWasActive) FGrid.SetFilterActive(false);
    }
    ~TFilterPause() {
        try {
            // When the filter is already in its starting state nothing is undone, so in an
            // unfiltered grid the cursor stays where the guarded block left it.
            if (FGrid.FilterActive() == FWasActive) return;
            FGrid.SetFilterActive(FWasActive);
            // The filtered grid can have fewer rows than before, for instance after a delete, so
            // the old place is used only if it still exists.
            if (FCol < FGrid.ColCount() && FRow < FGrid.RowCount()) FGrid.FocusCell(FCol, FRow);
        } catch (...) {
            // A filter that cannot be applied again must not end the program while another
            // exception unwinds; the grid then shows every row.
        }
    }
    // A copy would run the destructor's restoring step a second time, hence no copying.
    TFilterPause(const TFilterPause&) = delete;
    TFilterPause& operator=(const TFilterPause&) = delete;

private:
    ZOzeVuzuroVize& FGrid;
    bool FWasActive;
    int FCol, FRow;
};

}  // namespace

void ZOzeVuzuroVize::CheckBoxClick(int col, int row, bool state) {
    if (OnCheckBoxClick) OnCheckBoxClick(this, col, row, state);
}

void ZOzeVuzuroVize::KeyDownEvent(std::uint16_t key, ui::TShiftState shift) {
    // The key arrives here by value, so a handler that changes it does not alter the caller's key.
    // In KeyDown the event is given that method's own key variable instead.
    if (OnKeyDown) OnKeyDown(this, key, shift);
}

bool ZOzeVuzuroVize::IsHTMLControlCell(int col, int row) {
    if (!EnableHTML) return false;
    const QString text = GetCellEx(col, row);
    // Both tests must hold: the text is of kind 1 and contains the tag's opening in upper or lower
    // case. The column is a real one, as the callers convert it first.
    return CellTextKind(text, true) == 1 && text.toUpper().contains(QStringLiteral("<CONTROL"));
}

// ---- Home and End -------------------------------------------------------------------------------

bool ZOzeVuzuroVize::HomeEndKey(std::uint16_t key, ui::TShiftState shift) {
    // True means the key is finished, and WMKeyDown returns without running the framework's
    // navigation. False means nothing was raised here and the key goes on through the remaining
    // steps.
    if (key != ui::VK_HOME && key != ui::VK_END) return false;
    const THomeEndAction action = Navigation().HomeEndKey;
    const bool ctrl = shift & ui::ssCtrl, withShift = shift & ui::ssShift;
    const bool rowSelect = Options() & ui::goRowSelect;
    const bool home = key == ui::VK_HOME;
    if (action == heFirstLastCell && !ctrl) {
        if (home)
            MoveColRow(FixedCols(), FixedRows(), true, true);
        else
            MoveColRow(ColCount() - 1, RowCount() - 1, true, true);
        MoveToBaseCell();
    } else if (action == heFirstLastRow && !ctrl) {
        // With the fixed row as the only row there is no data row to go to, so the key is left to
        // the later steps.
        if (FixedRowAlways() && RowCount() == 1) return false;
        // Row and left column are noted before the move: the first is the anchor of a Shift
        // selection, the second is put back for KeepHorizScroll.
        const int startRow = Row();
        const int leftCol = LeftCol();
        int target = FixedRows();
        if (!home) {
            // End stops above the footer. With 10 rows and a visible floating footer the target is
            // row 8; with one fixed footer and no floating one it is 10 - 1 - 1 = 8 too. A
            // floating footer in a grid of two rows or fewer uses the second formula.
            target = FloatingFooter().Visible() && RowCount() > 2 ? RowCount() - 2
                                                                  : RowCount() - FixedFooters() - 1;
            if (FixedFooters() > 0 && !FloatingFooter().Visible())
                SetTopRow(std::max(FixedRows(), RowCount() - VisibleRowCount()));
        }
        if (withShift) {
            MoveColRow(Col(), target, false, true);
            // The move comes first and the range is set afterwards from the noted start row.
            // Shift+Home from row 5 with one fixed row selects rows 1 to 5, across all columns
            // from 0 on.
            SetSelection(
                ui::TGridRect{0, std::min(startRow, target), ColCount() - 1, std::max(startRow, target)});
        } else {
            MoveColRow(Col(), target, true, true);
        }
        MoveToBaseCell();
        // The row flags are taken from the selection, so this has to follow the move. Without
        // Shift the old flags are cleared first; with Shift they stay and the new rows join them.
        if (MouseActions().DisjunctRowSelect()) {
            if (!withShift) ClearRowSelectFlags();
            SelectionToRowSelect(false);
        }
        // Shows the last page: 100 rows with 20 visible give top row 80. The lower bound keeps a
        // grid shorter than its window from getting a top row among the fixed ones.
        if (!home && FloatingFooter().Visible())
            SetTopRow(std::max(FixedRows(), RowCount() - VisibleRowCount()));
        if (rowSelect && Navigation().KeepHorizScroll) {
            StartUpdate();
            SetLeftCol(leftCol);
            ResetUpdate();
        }
    } else if (action == heFirstLastColumn && (ctrl ? home : !rowSelect)) {
        // Ctrl+Home comes here even with row selection on. Ctrl+End does not, nor do plain Home
        // and End in a row-selecting grid; those return false below.
        if (FixedRowAlways() && RowCount() == 1) return false;
        if (ctrl) {
            // A row without a selectable column keeps the current cell where it is.
            const int col = FirstSelectableCol(FixedRows());
            if (col >= 0) {
                MoveColRow(col, FixedRows(), true, true);
                MoveToBaseCell();
                SetLeftCol(FirstDataCol());
            }
        } else if (withShift) {
            // Shift extends the selection within the current row up to the first or last column
            // between the fixed ones. With 8 columns and one fixed at the right, End goes to
            // column 6. The min and max keep left before right in both directions.
            const int last = home ? FixedCols() : ColCount() - FixedRightCols() - 1;
            SetSelection(ui::TGridRect{std::min(Col(), last), Row(), std::max(Col(), last), Row()});
            RepaintRow(Row());
        } else if (home) {
            const int col = FirstSelectableCol(Row());
            if (col >= 0) {
                SetCol(col);
                MoveToBaseCell();
                SetLeftCol(FirstDataCol());
            }
        } else {
            SetCol(ColCount() - 1);
            MoveToBaseCell();
            // Scrolls just far enough to show the last column: 20 columns with 6 visible give left
            // column 14.
            SetLeftCol(std::max(FixedCols(), ColCount() - VisibleColCount()));
        }
    } else {
        return false;
    }
    KeyDownEvent(key, shift);
    NotifySelectionMoved();
    return true;
}

// ---- Insert, Delete, Ctrl+A and the clipboard -----------------------------------------------------

void ZOzeVuzuroVize::InsertRowByKey() {
    // CanInsertRow can refuse through the flag, and it is asked before the filter or the rows are
    // touched, so a refusal leaves the grid as it was.
    bool allow = true;
    CanInsertRow(Row(), allow);
    if (!allow) return;
    // Two positions are kept apart: newRow is where the cursor goes once the filter is back, while
    // real and index count all rows and are used while it is off.
    int newRow = Row();
    // The row's place among all rows, taken while the filter still hides rows.
    const int real = DisplToRealRow(Row());
    {
        // The inner block ends before the final SetRow on purpose. Leaving it restores the filter
        // and may put the cursor back on its old cell, which would otherwise undo the move to the
        // new row.
        TFilterPause pause(*this);
        // With the filter off, displayed and real rows coincide, so the cursor is set on the same
        // record under its real number.
        if (real < RowCount()) SetRow(real);
        int index = real;
        // Inserting after displayed row 3 that is real row 7 gives index 8 and cursor row 4.
        // Inserting before keeps 7 and 3.
        if (Navigation().InsertPosition == pInsertAfter) {
            // Only fixed rows exist, so there is no data row to insert after: the index stays as
            // it is and the cursor is to go to row 1.
            if (FixedRowAlways() && FixedRows() == RowCount()) {
                newRow = 1;
            } else {
                index = real + 1;
                if (newRow + 1 < RowCount()) ++newRow;
            }
        }
        AutoInsertRow(index);
        if (OnAutoInsertRow) OnAutoInsertRow(this, index);
        FGridModified = true;
    }
    // With the filter applied again fewer rows may be shown than newRow assumes, so the bound is
    // checked once more.
    if (newRow < RowCount()) SetRow(newRow);
    CalcFooter(-1);
}

void ZOzeVuzuroVize::DeleteRowByKey() {
    // The real row is worked out while the filter still hides rows; once it is off, the displayed
    // number would point to another record.
    const int real = DisplToRealRow(Row());
    {
        TFilterPause pause(*this);
        bool canDelete = true;
        if (OnCanDeleteRow) OnCanDeleteRow(this, real, canDelete);
        // Returning from inside the block still brings the filter back, through the destructor of
        // the pause.
        if (!canDelete) return;
        AutoDeleteRow(real);
    }
    // The last row belongs to the floating footer, so a cursor that ends up there after the delete
    // is moved one row up.
    if (FloatingFooter().Visible() && Row() == RowCount() - 1) SetRow(RowCount() - 2);
    // The cell under the cursor may now hold another row's text, so the snapshot is taken again.
    StoreOldCell(Col(), Row());
    FGridModified = true;
    CalcFooter(-1);
}

void ZOzeVuzuroVize::SelectAllByKey() {
    // Fixed columns at the right and fixed footers stay out of the selection: 10 columns with one
    // fixed at the right end at column 8.
    const int lastCol = ColCount() - FixedRightCols() - 1, lastRow = RowCount() - FixedFooters() - 1;
    // Row flags take precedence: where both disjunct modes are on, rows are flagged and no cells
    // are.
    if (MouseActions().DisjunctRowSelect()) {
        for (int r = FixedRows(); r <= lastRow; ++r) SetRowSelect(r, true);
    } else if (MouseActions().DisjunctCellSelect()) {
        SelectCells(FixedCols(), FixedRows(), lastCol, lastRow);
    } else {
        ui::TGridRect r{FirstDataCol(), FixedRows(), lastCol, lastRow};
        KeySelectAll(r);
        SetSelection(r);
        FocusCell(lastCol, lastRow);
        // The grid's own press and release at the corner cell, as a click there would run them.
        const ui::TRect cell = CellRect(lastCol, lastRow);
        MouseDown(ui::mbLeft, 0, cell.Left + 2, cell.Top + 2);
        MouseUp(ui::mbLeft, 0, cell.Left + 2, cell.Top + 2);
        // The press and release can change the current cell and reduce the range, so both are set
        // again.
        FocusCell(lastCol, lastRow);
        SetSelection(r);
    }
}

void ZOzeVuzuroVize::ClipboardShortcut(std::uint16_t key, ui::TShiftState shift) {
    const bool ctrl = shift & ui::ssCtrl, withShift = shift & ui::ssShift;
    // The branches are tried in the order cut, paste, copy. Ctrl+Shift+Insert satisfies both paste
    // and copy and therefore pastes.
    const bool cut = (ctrl && key == 'X') || (withShift && key == ui::VK_DELETE);
    const bool paste = (ctrl && key == 'V') || (withShift && key == ui::VK_INSERT);
    const bool copy = ctrl && (key == 'C' || key == ui::VK_INSERT);
    bool allow = true;
    if (cut) {
        // Noted before the event and the cut, so that OnClipboardCutDone reports the range that
        // was selected when the key went down, whatever moved in between.
        const ui::TGridRect sel = Selection();
        if (OnClipboardCut) OnClipboardCut(this, allow);
        if (!allow) return;
        CutSelectionToClipboard();
        if (OnClipboardCutDone) OnClipboardCutDone(this, sel);
    } else if (paste) {
        if (OnClipboardPaste) OnClipboardPaste(this, allow);
        if (allow) PasteSelectionFromClipboard();
    } else if (copy) {
        if (OnClipboardCopy) OnClipboardCopy(this, allow);
        if (!allow) return;
        CopySelectionToClipboard();
        if (OnClipboardCopyDone) OnClipboardCopyDone(this, Selection());
    }
}

// ---- WM_KEYDOWN ----------------------------------------------------------------------------------

void ZOzeVuzuroVize::WMKeyDown(ui::TMessage& m) {
    auto key = static_cast<std::uint16_t>(m.WParam);
    // Kept to find out further down whether one of the steps before the framework's changed the
    // selection.
    FMoveSelection = Selection();
    FKeyStartSelection = FMoveSelection;
    // These describe the cell before the key moves anything. Later steps that need the cell
    // reached by then ask Col() and Row() again; realCol is not updated.
    const int startCol = Col(), startRow = Row(), realCol = DisplToRealCol(Col()), startLeft = LeftCol();
    const ui::TShiftState shift = LiveShiftState();
    const bool ctrl = shift & ui::ssCtrl, withShift = shift & ui::ssShift, alt = shift & ui::ssAlt;
    TNavigation& nav = Navigation();
    TMouseActions& ma = MouseActions();
    // Asked anew at each use, because the double-click-only step below can switch goEditing on in
    // the middle of this method.
    auto editing = [this] { return (Options() & ui::goEditing) != 0; };
    const bool rowSelect = Options() & ui::goRowSelect;
    const bool enterOrF2 = key == ui::VK_RETURN || key == ui::VK_F2;
    m.Result = 0;
    // Ends a key without the framework: the event still runs, and the cleared WParam with Result 1
    // marks the message as used. Callers return right after it.
    auto swallow = [&] {
        KeyDownEvent(key, shift);
        m.WParam = 0;
        m.Result = 1;
    };

    // Vertical keys in a row-selecting grid that is scrolled sideways. The framework may scroll
    // back to the left, so the left column is restored after its step.
    const bool keepHoriz =
        (key == ui::VK_PRIOR || key == ui::VK_NEXT || key == ui::VK_UP || key == ui::VK_DOWN) && rowSelect &&
        LeftCol() != FixedCols() && nav.KeepHorizScroll;

    if (nav.MoveScrollOnly && (key == ui::VK_PRIOR || key == ui::VK_NEXT || key == ui::VK_END ||
                               key == ui::VK_HOME || key == ui::VK_UP || key == ui::VK_DOWN)) {
        // In this mode the keys only change the top row. The method returns before any step that
        // moves the cursor or touches the selection, and modifiers make no difference.
        const int top = TopRow(), visible = VisibleRowCount();
        int newTop = top;
        switch (key) {
            // With one fixed row and 10 visible, top row 30 goes to 20, while top row 8 goes
            // straight to 1, since a full page up would reach into the fixed rows.
            case ui::VK_PRIOR: newTop = visible + FixedRows() < top ? top - visible : FixedRows(); break;
            case ui::VK_NEXT:
                if (top + visible < RowCount()) newTop = top + visible;
                break;
            case ui::VK_END: newTop = RowCount() - visible; break;
            case ui::VK_HOME: newTop = FixedRows(); break;
            case ui::VK_UP:
                if (top > FixedRows()) newTop = top - 1;
                break;
            default:
                if (top + visible < RowCount()) newTop = top + 1;
                break;
        }
        // End can give a negative number: 5 rows in a window for 10 yield -5, which becomes the
        // first row after the fixed ones.
        newTop = std::clamp(newTop, FixedRows(), std::max(FixedRows(), RowCount() - 1));
        if (newTop != top) SetTopRow(newTop);
        m.Result = 1;
        return;
    }

    if (ma.EditOnDblClickOnly() && enterOrF2 && !editing()) {
        // Enter and F2 may start an edit although goEditing is off. IsEditable is asked with
        // RangeSelectAndEdit on for just that question, and the option is switched on only if the
        // cell agrees.
        bool editable = false;
        {
            TValueScope<bool> rangeEdit(ma.RangeSelectAndEdit, true);
            editable = IsEditable(realCol, Row());
        }
        if (editable) SetOptions(Options() | ui::goEditing);
    }
    if (ma.RangeSelectAndEdit && !editing() && enterOrF2 && !IsEditable(realCol, Row())) {
        swallow();
        return;
    }
    // Gives the focus to the footer's edit if that part is a windowed control able to take it. The
    // key is not ended here and passes through the steps that follow.
    if (ctrl && key == 'F' && SearchFooter().Visible()) {
        if (auto* edit = dynamic_cast<ui::TWinControl*>(SearchPanelPart(spEdit)); edit && edit->CanFocus())
            edit->SetFocus();
    }
    if (enterOrF2) {
        if (editing() && !IsEditable(realCol, Row())) {
            swallow();
            return;
        }
        // Enter and F2 stop at a cell with an HTML control: the message is marked as handled and
        // no event is raised.
        if (IsHTMLControlCell(realCol, Row())) {
            m.Result = 1;
            return;
        }
    }
    // Enter on a cell that cannot be edited reaches the framework only when the form previews
    // keys, so that the form gets to see it. Otherwise it is swallowed.
    if (key == ui::VK_RETURN && !IsEditable(realCol, Row())) {
        const ui::TForm* form = ui::GetParentForm(this);
        if (form && form->KeyPreview)
            TBaseGrid::WMKeyDown(m);
        else
            swallow();
        return;
    }

    if ((key == ui::VK_RETURN || key == ui::VK_SPACE) && IsControlCell(realCol, Row())) {
        // The starting value comes from the edit options and CanEditCell can change it. The look's
        // always-active settings let Space work check boxes and radios even when the result is
        // false.
        bool active = editing() || ma.RangeSelectAndEdit;
        CanEditCell(realCol, Row(), active);
        const TControlLook& look = ControlLook();
        // The first match wins, in the order check box, radio group, radio button, button. Space
        // alone works the first three; a button answers to Enter as well.
        if (key == ui::VK_SPACE && HasCheckBox(realCol, Row()) && (active || look.CheckAlwaysActive)) {
            ToggleCheckCell(realCol, Row(), true);
            if (ShowModified().Enabled) {
                SetRowModified(Row(), true);
                RepaintCell(0, Row());
            }
            // Read back after the toggle, so the event reports the new state.
            bool state = false;
            GetCheckBoxState(realCol, Row(), state);
            // The check box and button calls get the displayed column, whereas the two radio
            // events get the real one. The numbers differ when columns are hidden.
            CheckBoxClick(Col(), Row(), state);
        } else if (key == ui::VK_SPACE && IsRadio(realCol, Row()) && (active || look.RadioAlwaysActive)) {
            AdvanceRadioIdx(realCol, Row(), true);
            int index = -1;
            GetRadioIdx(realCol, Row(), index);
            if (OnRadioClick) OnRadioClick(this, realCol, Row(), index);
        } else if (key == ui::VK_SPACE && HasRadioButton(realCol, Row()) &&
                   (active || look.RadioAlwaysActive)) {
            SetRadioButtonColumnIndex(realCol, Row());
            if (OnRadioButtonClick) OnRadioButtonClick(this, realCol, Row());
        } else if (HasButton(realCol, Row()) && active) {
            ButtonClick(Col(), Row());
        }
        RepaintCell(Col(), Row());
    }

    if (HomeEndKey(key, shift)) return;

    const bool nodeRow = IsNode(DisplToRealRow(Row()));
    // Right opens and Left closes the node only where its row is a merged cell. The key then
    // continues to the later steps.
    if (nodeRow && IsMergedCell(realCol, Row())) {
        if (key == ui::VK_RIGHT) ExpandNode(DisplToRealRow(Row()));
        if (key == ui::VK_LEFT) ContractNode(DisplToRealRow(Row()));
    }
    // Left and Right scroll a row-selecting grid by one column. With 20 columns and 5 visible,
    // Right stops at left column 15. If LeftRightRowSelect is on, this needs Ctrl and the key goes
    // on afterwards.
    if (!nodeRow && rowSelect && ColCount() > VisibleColCount() &&
        (key == ui::VK_LEFT || key == ui::VK_RIGHT) && (!nav.LeftRightRowSelect || ctrl)) {
        if (key == ui::VK_LEFT && LeftCol() > FixedCols()) SetLeftCol(LeftCol() - 1);
        if (key == ui::VK_RIGHT && LeftCol() + VisibleColCount() < ColCount()) SetLeftCol(LeftCol() + 1);
        if (!nav.LeftRightRowSelect) {
            KeyDownEvent(key, shift);
            return;
        }
    }
    // Tab without Ctrl is handled wholly here, backwards with Shift. Ctrl+Tab goes on to the
    // framework and to the step near the end of this method.
    if (key == ui::VK_TAB && !ctrl && (Options() & ui::goTabs)) {
        NavigateFromEditor(withShift);
        NotifySelectionMoved();
        m.WParam = 0;
        m.Result = 1;
        return;
    }

    if (nav.SkipFixedCells && IsPageOrArrow(key)) {
        // The kernel lays every grid out left to right.
        const std::uint16_t leftKey = ui::VK_LEFT, rightKey = ui::VK_RIGHT;
        bool jumped = false;
        if (key == leftKey && Col() > FixedCols() && IsFixed(Col() - 1, Row())) {
            // From column 6 with 4 and 5 fixed, the walk passes both and stops at 3. If it reaches
            // the edge and that cell is fixed too, no jump is made and the key goes on unchanged.
            int c = Col() - 1;
            while (c > FixedCols() && IsFixed(c, Row())) --c;
            if (!IsFixed(c, Row())) {
                SetCol(c);
                jumped = true;
            }
        } else if (key == rightKey && Col() + 1 < ColCount() - FixedRightCols() &&
                   IsFixed(Col() + 1, Row())) {
            int c = Col() + 1;
            while (c < ColCount() - FixedRightCols() - 1 && IsFixed(c, Row())) ++c;
            if (!IsFixed(c, Row())) {
                SetCol(c);
                jumped = true;
            }
        } else if (key == ui::VK_UP && Row() > FixedRows() && IsFixed(Col(), Row() - 1)) {
            int r = Row() - 1;
            // With row selection, fixed cells in the current column do not matter, so the walk is
            // left out and the cursor goes to the neighbouring row.
            if (!rowSelect)
                while (r > FixedRows() && IsFixed(Col(), r)) --r;
            if (rowSelect || !IsFixed(Col(), r)) {
                SetRow(r);
                jumped = true;
            }
        } else if (key == ui::VK_DOWN && Row() < RowCount() - FixedFooters() && Row() + 1 < RowCount() &&
                   IsFixed(Col(), Row() + 1)) {
            int r = Row() + 1;
            if (!rowSelect)
                while (r < RowCount() - FixedFooters() - 1 && IsFixed(Col(), r)) ++r;
            if (rowSelect || !IsFixed(Col(), r)) {
                SetRow(r);
                jumped = true;
            }
        }
        if (jumped) {
            // The framework's step still runs below. Clearing WParam keeps it from moving the
            // cursor a second time, while the local key stays set for the selection steps after
            // it.
            KeyDownEvent(key, shift);
            m.WParam = 0;
        }
    }

    // Worked out after the jump above. With 20 rows it is row 18 under a visible floating footer,
    // and also row 18 with one fixed footer.
    const bool onLastDataRow =
        FloatingFooter().Visible() ? Row() == RowCount() - 2 : Row() == RowCount() - FixedFooters() - 1;
    // The row is added ahead of the framework's step, so that Down has a row to move to.
    if (nav.AppendOnArrowDown && key == ui::VK_DOWN && onLastDataRow) AutoAddRow();

    if (!(Selection() == FMoveSelection) && SelectionRectangle()) {
        // The corners may be stored in either order, so they are sorted before their cells are
        // looked up. The area reaches 2 pixels beyond the cells on each side.
        const ui::TGridRect s = Selection();
        const ui::TRect a = CellRect(std::min(s.Left, s.Right), std::min(s.Top, s.Bottom));
        const ui::TRect b = CellRect(std::max(s.Left, s.Right), std::max(s.Top, s.Bottom));
        const ui::TRect area{std::min(a.Left, b.Left) - 2, std::min(a.Top, b.Top) - 2,
                             std::max(a.Right, b.Right) + 2, std::max(a.Bottom, b.Bottom) + 2};
        InvalidateRect(&area, false);
        FMoveSelection = s;
    }

    // The search footer covers the grid's bottom: keys on the last row must not scroll the
    // current row behind it, and the intermediate positions are not painted.
    const bool footer = SearchFooter().Visible();
    // True once the last page is showing: with 100 rows and 20 visible, from top row 80 on.
    const bool footerGuard = footer && TopRow() >= RowCount() - VisibleRowCount();
    const int savedTop = TopRow();
    bool footerBlock = false;
    const bool modifierOnly = key == ui::VK_SHIFT || key == ui::VK_MENU;
    if (footerGuard && Row() >= RowCount() - 1) {
        // Down has nowhere to go from the last row, so only the top row is adjusted for the footer
        // and the framework does not see the key.
        if (key == ui::VK_DOWN) {
            AdjustTopRowForSearchPanel();
            m.Result = 1;
            KeyDownEvent(key, shift);
            return;
        }
        // Moving sideways past either end of the last row is stopped here in the same way.
        if ((key == ui::VK_RIGHT && Col() + 1 == ColCount()) ||
            (key == ui::VK_LEFT && Col() == FixedCols())) {
            m.Result = 1;
            KeyDownEvent(key, shift);
            return;
        }
        if (key == ui::VK_NEXT || key == ui::VK_END || key == ui::VK_LEFT || key == ui::VK_RIGHT)
            footerBlock = true;
    }
    // Covers keys such as letters, Enter or Tab; Shift, Alt, paging and arrow keys are left out.
    if (footerGuard && !modifierOnly && !IsPageOrArrow(key)) footerBlock = true;
    // Each BeginUpdate is paired with an EndUpdate after the framework's step. A return added
    // between them would leave the grid's updates suspended.
    if (footerBlock) BeginUpdate();
    if (keepHoriz) BeginUpdate();

    TBaseGrid::WMKeyDown(m);
    // The framework may clear WParam for a key it has used. The original key is then kept so the
    // steps below still recognise it; a different non-zero key replaces it.
    key = static_cast<std::uint16_t>(m.WParam) == 0 ? key : static_cast<std::uint16_t>(m.WParam);

    if (footer) {
        // Puts back the top row if such a key scrolled the last page, before the update block is
        // released.
        if (TopRow() >= RowCount() - VisibleRowCount() && !modifierOnly && !IsPageOrArrow(key) &&
            TopRow() != savedTop && savedTop >= FixedRows())
            SetTopRow(savedTop);
        if (footerBlock) EndUpdate();
        if ((key == ui::VK_NEXT || key == ui::VK_END || key == ui::VK_LEFT || key == ui::VK_RIGHT ||
             key == ui::VK_DOWN) &&
            Row() == RowCount() - 1)
            AdjustTopRowForSearchPanel();
    }
    if (keepHoriz) {
        // Restored before EndUpdate, so the framework's sideways scroll is not shown.
        SetLeftCol(startLeft);
        EndUpdate();
    }

    // Persistent row flags belong to the real row: displayed row 3 that is real row 7 uses 7.
    // Without persistence the displayed row is used. It is read after the cursor has moved.
    const int selectRow = ma.DisjunctRowSelect() && ma.RowSelectPersistent ? DisplToRealRow(Row()) : Row();

    if (nav.AllowClipboardShortCuts &&
        ((ctrl && (key == 'X' || key == 'V' || key == 'C' || key == ui::VK_INSERT)) ||
         (withShift && (key == ui::VK_INSERT || key == ui::VK_DELETE)))) {
        ClipboardShortcut(key, shift);
        return;
    }
    // Only Insert without modifiers adds a row; with Ctrl or Shift it is a clipboard key.
    if (key == ui::VK_INSERT && nav.AllowInsertRow && !ctrl && !withShift && !alt) {
        InsertRowByKey();
        NotifySelectionMoved();
        return;
    }
    // Ctrl+A ends here even when neither row nor range selection is on; it then selects nothing.
    if (ctrl && key == 'A') {
        if (Options() & (ui::goRowSelect | ui::goRangeSelect)) SelectAllByKey();
        return;
    }
    if (IsPageOrArrow(key)) {
        // A plain key replaces the flags with the row reached, Ctrl adds that row to them, and
        // Shift flags the rows of the selection. Columns follow the same pattern below.
        if (ma.DisjunctRowSelect()) {
            if (!withShift && !ctrl) ClearRowSelectFlags();
            if (withShift)
                SelectionToRowSelect(true);
            else
                SetRowSelect(selectRow, true);
        }
        if (ma.DisjunctColSelect()) {
            if (!withShift && !ctrl) ClearColSelect();
            if (withShift)
                SelectionToColSelect(true);
            else
                SetColSelect(Col(), true);
        }
    }
    if (key == ui::VK_SPACE) {
        if (ma.DisjunctRowSelect()) SetRowSelect(selectRow, !GetRowSelect(selectRow));
        if (ma.DisjunctColSelect()) SetColSelect(Col(), !GetColSelect(Col()));
    }
    // At least one data row must remain: 3 rows with one fixed and one footer leave 1, which is
    // enough. With clipboard shortcuts allowed, Shift+Delete has already left above as a cut.
    if (key == ui::VK_DELETE && nav.AllowDeleteRow && !KeyHeld(ui::VK_MENU) &&
        RowCount() - FixedFooters() - FixedRows() >= 1) {
        DeleteRowByKey();
        NotifySelectionMoved();
        return;
    }
    // Tests the starting column, because the framework has already run. With 10 columns, none
    // hidden and one fixed at the right, it applies from column 8 and goes to the first data
    // column of the next row, or of the first row after the last one.
    if (ctrl && key == ui::VK_TAB && (Options() & ui::goTabs) && FixedRightCols() > 0 &&
        startCol + 1 == ColCount() + NumHiddenColumns() - FixedRightCols()) {
        if (RowCount() - FixedFooters() == startRow + 1)
            SetRow(FixedRows());
        else if (Row() + 1 < RowCount())
            SetRow(Row() + 1);
        SetCol(FirstDataCol());
    }
    if (enterOrF2) {
        // An open edit keeps the snapshot it began with: its cell already holds what was typed
        // (F2 reaches the grid while the edited cell is scrolled out of view).
        if (!(EditMode && FEditing)) StoreOldCell(Col(), Row());
        // The column is converted again because the framework's step may have moved the cursor
        // since realCol was taken.
        if (GetCellEx(DisplToRealCol(Col()), Row()).toUpper().contains(QStringLiteral("<CONTROL")))
            FocusCellControl(Col(), Row(), QString());
        if (key == ui::VK_F2) EditStartedByF2();
    }
    NotifySelectionMoved();
}

// ---- the key-down step ---------------------------------------------------------------------------

void ZOzeVuzuroVize::KeyDown(std::uint16_t& key, ui::TShiftState shift) {
    // The wrap and the disabled-row steps below compare against the cell the key started from, so
    // it must be noted before the framework moves.
    FLastKeyCell = ui::TGridCoord{Col(), Row()};
    if ((key == ui::VK_SHIFT || key == ui::VK_CONTROL || key == ui::VK_MENU) && SearchFooter().Visible() &&
        RowCount() == Row() + 1) {
        // Clearing the key withholds a bare modifier from the framework on the last row while the
        // search footer is shown.
        key = 0;
        return;
    }
    // A copy, because the event handler or the framework can change key, while the steps after
    // them still need to know which key was pressed.
    const std::uint16_t k = key;
    const TNavigation& nav = Navigation();
    if (nav.CursorMoveRows && (shift & ui::ssCtrl) && (k == ui::VK_UP || k == ui::VK_DOWN)) {
        // The key moves the selected rows; the cursor goes with them and nowhere else.
        if (OnKeyDown) OnKeyDown(this, key, shift);
        const ui::TGridRect sel = Selection();
        const int top = std::min(sel.Top, sel.Bottom), bottom = std::max(sel.Top, sel.Bottom);
        // Down with rows 4 to 6 selected moves three rows from 4 to 5 and then selects 5 to 7. A
        // block that already touches the last row stays where it is.
        if (k == ui::VK_DOWN && bottom < RowCount() - 1) {
            if (top == bottom) {
                MoveRow(top, top + 1);
                SetRow(Row() + 1);
            } else {
                MoveRows(top, top + 1, bottom - top + 1);
                SetSelection(ui::TGridRect{FixedCols(), top + 1, ColCount() - 1, bottom + 1});
            }
        } else if (k == ui::VK_UP && top > FixedRows()) {
            // Up mirrors this and stops at the first row below the fixed ones.
            if (top == bottom) {
                MoveRow(top, top - 1);
                SetRow(Row() - 1);
            } else {
                MoveRows(top, top - 1, bottom - top + 1);
                SetSelection(ui::TGridRect{FixedCols(), top - 1, ColCount() - 1, bottom - 1});
            }
        }
        // Cleared even when the block could not move, so the cursor does not walk out of it.
        key = 0;
        return;
    }
    TBaseGrid::KeyDown(key, shift);

    // Wrapping is decided by the cell the key started from, so a move that has just arrived at an
    // edge does not wrap. Any setting but caDefault wraps; only the snake also steps to the
    // neighbouring row or column.
    if (nav.CursorAdvance != caDefault) {
        const bool snake = nav.CursorAdvance == caSnake;
        const ui::TGridCoord from = FLastKeyCell;
        if (k == ui::VK_LEFT && from.X == FixedCols()) {
            // With 8 columns and one fixed at the left, Left from column 1 goes to column 7, and
            // the snake goes up one row as well unless it is on the first.
            SetCol(ColCount() - FixedRightCols() - 1);
            if (snake && Row() > FixedRows()) SetRow(Row() - 1);
        } else if (k == ui::VK_UP && from.Y == FixedRows()) {
            SetRow(RowCount() - FixedFooters() - 1);
            if (snake && Col() > FixedCols()) SetCol(Col() - 1);
        } else if (k == ui::VK_RIGHT && from.X == ColCount() - 1) {
            SetCol(FixedCols());
            if (snake && Row() < RowCount() - FixedFooters() - 1) SetRow(Row() + 1);
        } else if (k == ui::VK_DOWN && from.Y == RowCount() - 1) {
            SetRow(FixedRows());
            if (snake && Col() < ColCount() - FixedRightCols() - 1) SetCol(Col() + 1);
        }
    }
    // Runs only if the row has not changed. With rows 5 and 6 disabled, Down from 4 goes to 7; if
    // no enabled row follows in that direction, the cursor stays.
    if (FUseEnabledRows && nav.SkipDisabledRows && Row() == FLastKeyCell.Y) {
        if (k == ui::VK_UP) {
            for (int r = Row() - 1; r >= FixedRows(); --r)
                if (GetRowEnabled(r)) {
                    SetRow(r);
                    break;
                }
        } else if (k == ui::VK_DOWN) {
            for (int r = Row() + 1; r < RowCount(); ++r)
                if (GetRowEnabled(r)) {
                    SetRow(r);
                    break;
                }
        }
    }
    // Comes last, so the partner grid gets the cell finally reached. A column or row it does not
    // have is skipped.
    if (ui::TStringGrid* partner = SyncGrid().Grid()) {
        if (SyncGrid().SelectionColumn && Col() < partner->ColCount()) partner->SetCol(Col());
        if (SyncGrid().SelectionRow && Row() < partner->RowCount()) partner->SetRow(Row());
    }
}

// ---- an edit whose cell is out of view ----------------------------------------------------------

bool ZOzeVuzuroVize::ResumeEditOutOfView(std::uint16_t key) {
    // The framework hid the text editor because a scroll took its cell out of view and gave the
    // focus to the grid; the edit goes on (the editor's kill-focus step keeps it).
    ui::TInplaceEdit* editor = InplaceEditor();
    // Applies only to an open text edit whose editor is hidden while the grid itself has the
    // focus. Special editors are left out.
    if (!editor || editor->Visible() || !EditorMode() || !EditMode || FSpecialEditor || !Focused())
        return false;
    // The framework's rectangle: empty for a cell out of view (the grid's own one is not).
    if (!ui::TCustomGrid::CellRect(Col(), Row()).IsEmpty()) return false;
    // Backspace is 8 and printable characters start at 32. Enter, Escape and Tab lie below that,
    // so they are tested by key further down.
    const char16_t ch = ui::KeyStrokeChar();
    const bool typing = ch == 8 || ch >= 32;
    // The clipboard and undo keys belong to the edit as typing does: the grid's own would cut,
    // copy or paste its cells, the edited one included, under the open edit.
    const bool ctrl = KeyHeld(ui::VK_CONTROL), shift = KeyHeld(ui::VK_SHIFT);
    // Ctrl and Shift exclude each other here: Ctrl+V and Shift+Insert count, Ctrl+Shift+V does
    // not.
    const bool editKey =
        (ctrl && !shift && (key == 'V' || key == 'X' || key == 'C' || key == 'Z' || key == ui::VK_INSERT)) ||
        (shift && !ctrl && key == ui::VK_INSERT);
    if (!typing && !editKey && key != ui::VK_RETURN && key != ui::VK_ESCAPE && key != ui::VK_TAB &&
        key != ui::VK_DELETE)
        return false;
    // As a spreadsheet does: the cell scrolls back and the framework shows and focuses its editor
    // with the selection it had.
    ClampInView({Col(), Row()});
    // True only if scrolling the cell back really brought the editor into view with the focus.
    return editor->Visible() && editor->Focused();
}

// ---- WM_CHAR -------------------------------------------------------------------------------------

void ZOzeVuzuroVize::WMChar(ui::TMessage& m) {
    auto ch = static_cast<char16_t>(m.WParam);
    const int realCol = DisplToRealCol(Col());
    // A cell with an HTML control takes no typed characters, so the message ends here.
    if (IsHTMLControlCell(realCol, Row())) {
        m.Result = 1;
        return;
    }
    if (MouseActions().EditOnDblClickOnly()) {
        bool canEdit = true;
        // A typed character may also start an edit in this mode, provided CanEditCell leaves the
        // flag set.
        CanEditCell(Col(), Row(), canEdit);
        if (canEdit) SetOptions(Options() | ui::goEditing);
    }
    const bool ctrl = KeyHeld(ui::VK_CONTROL);
    // 3, 22 and 24 are the characters of Ctrl+C, Ctrl+V and Ctrl+X. WMKeyDown has already dealt
    // with these shortcuts, so their characters are dropped.
    if (Navigation().AllowClipboardShortCuts && ctrl && (ch == 3 || ch == 22 || ch == 24)) {
        m.WParam = 0;
        return;
    }
    const bool controlCell = IsControlCell(realCol, Row());
    if (MouseActions().RangeSelectAndEdit && !controlCell && IsEditable(realCol, Row()) && ch != 9 &&
        ch != 27 && !ctrl) {
        // The handler works on a copy: a change it makes reaches neither FStartEditChar nor the
        // message passed on.
        char16_t copy = ch;
        if (OnKeyPress) OnKeyPress(this, copy);
        FStartEditChar = ch;
        SetOptions(Options() | ui::goEditing);
        // A cell outside the visible range is scrolled to the middle first, because the press
        // below needs its place on the screen.
        if (Col() >= LeftCol() + VisibleColCount() || Col() < LeftCol() ||
            Row() >= TopRow() + VisibleRowCount() || Row() < TopRow())
            ScrollInView(Col(), Row(), spMiddle);
        // Enter goes to the framework without the simulated press; other characters press the cell
        // first.
        if (ch != 13) {
            const ui::TRect cell = CellRect(Col(), Row());
            MouseDown(ui::mbLeft, 0, cell.Left + 2, cell.Top + 2);
        }
        TBaseGrid::WMChar(m);
        return;
    }
    // The numeric keypad's point types the locale's decimal separator.
    if (ch == u'.' && ExcelStyleDecimalSeparator && (m.LParam & (1 << 22))) {
        // Both are changed: the framework reads the message, while ShowEditorChar is given ch.
        ch = ui::AppFormatSettings().DecimalSeparator;
        m.WParam = ch;
    }
    // Enter on a control cell runs the framework's step here; the flag stops the last line from
    // running it again.
    bool frameworkRan = false;
    if (controlCell && ch == 13 && Navigation().AdvanceOnEnter) {
        TBaseGrid::WMChar(m);
        frameworkRan = true;
    }
    // Backspace and characters from 32 to 255 open the editor. Others, and all characters while
    // editing is off, go on to the framework's step.
    if ((Options() & ui::goEditing) && ch != 9 && (ch == 8 || (ch >= 32 && ch <= 255))) {
        if (OnKeyPress) OnKeyPress(this, ch);
        // Stored after the handler, which may have replaced the character, and before the editor
        // opens.
        FStartEditChar = ch;
        // A handler that cleared the character has taken it: no editor opens.
        if (!controlCell && ch != 0) ShowEditorChar(ch);
        // The character belongs to the editor this key opened; where none opened (a check box's
        // Space, a refused edit) it must not start a later one.
        if (!EditMode) FStartEditChar = 0;
        return;
    }
    if (!frameworkRan && Focused()) TBaseGrid::WMChar(m);
}

}  // namespace grid
