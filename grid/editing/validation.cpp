// The pre-edit snapshot and the validation of an edited value: the cell checker and the
// application may correct or refuse it; an accepted value is stored with its undo step, modified
// marks, footer and change notices, a refused one puts the cell back and reopens the editor on
// the snapshot cell.
#include "grid/core/string_grid.h"
#include "grid/core/undo_redo.h"
#include "grid/editing/editor_kinds.h"
#include "grid/editing/scope_guard.h"
#include "platform/ui/application.h"
#include "platform/ui/control_messages.h"

namespace grid {

// A block whose base column is hidden shows from its first shown column, which stands for the
// base: the block shows the base's text there and an edit there is the base's edit. Its own text,
// kept unseen under the block, is no part of it.
int ZOzeVuzuroVize::EditedRealCol(int col, int row) const {
    const int real = DisplToRealCol(col);
    int baseCol = real, baseRow = row;
    if (!ResolveBaseCell(real, row, baseCol, baseRow) && baseRow == row && DisplColIndex(baseCol) == col)
        return baseCol;
    return real;
}

void ZOzeVuzuroVize::StoreOldCell(int col, int row) {
    // An edit on a covered cell of a merged block is the block's edit: its snapshot, its written
    // text and its undo step are the base cell's, never the covered cell's own text.
    if (col >= 0 && row >= 0 && col < ColCount() && row < RowCount()) {
        const ui::TRect block = DisplayedBlock(col, row);
        col = block.Left;
        row = block.Top;
    }
    FOldCol = col;
    FOldRow = row;
    const int real = EditedRealCol(col, row);
    FOldCellText = GetGridCellText(real, row);
    FOldCellTextWide = GetWideCells(real, row);
    FOldModifiedValue = FModified;
}

void ZOzeVuzuroVize::Click() {
    TBaseGrid::Click();
    FEntered = false;
    // A click while the current cell's edit is still open (a press on the part of a merged block
    // that shows while the edited base cell is scrolled away) keeps the edit's snapshot: the cell
    // already holds what was typed, and the edit's undo step is taken from the snapshot.
    if (!(EditMode && FEditing)) StoreOldCell(Col(), Row());
}

namespace {

// Clears the validation state and takes a fresh snapshot on every way out of a validation.
class TValidationEnd {
public:
    explicit TValidationEnd(ZOzeVuzuroVize& grid) : FGrid(grid) {}
    ~TValidationEnd() {
        FGrid.StoreOldCell(FGrid.Col(), FGrid.Row());
        FGrid.FValidating = false;
    }
    TValidationEnd(const TValidationEnd&) = delete;
    TValidationEnd& operator=(const TValidationEnd&) = delete;

private:
    ZOzeVuzuroVize& FGrid;
};

}  // namespace

// The refused value's way back: the cell gets `value`, the cursor returns to the snapshot cell
// and the editor opens there again.
void ZOzeVuzuroVize::ReopenOnSnapshot(int realCol, int row, const QString& value, bool wide) {
    HideEditor();
    if (wide)
        SetWideCells(realCol, row, value);
    else
        SetCellEx(realCol, row, value);
    MoveColRow(FOldCol, FOldRow, true, true);
    FValidating = false;
    FEditing = true;
    // The editor reopens on the refused edit's snapshot, which the opening must not take anew.
    const int oldCol = FOldCol, oldRow = FOldRow;
    const QString oldText = FOldCellText, oldTextWide = FOldCellTextWide;
    const bool oldModified = FOldModifiedValue;
    ShowInplaceEdit();
    FOldCol = oldCol;
    FOldRow = oldRow;
    FOldCellText = oldText;
    FOldCellTextWide = oldTextWide;
    FOldModifiedValue = oldModified;
}

bool ZOzeVuzuroVize::ValidateCell(const QString& newValue) {
    if (!FEditing || FValidating) return true;
    FEditing = false;
    FValidating = true;
    bool valid = true;
    const int col = EditedRealCol(FOldCol, FOldRow);
    const int row = FOldRow;
    FNewCellText = newValue;
    {
        TValidationEnd end(*this);
        if (newValue == FOldCellText && !AlwaysValidate) {
            HideFocusFrame();
            return true;
        }
        const bool changed = newValue != FOldCellText;
        QString value = newValue;
        // The undo step of a text typed where a merged block's base row hides (CutForTypedText),
        // open until the accepted text is written and recorded.
        TOpenStep typedStep;
        {
            TValueScope<bool> advance(Navigation().AdvanceOnEnter, false);
            if (FCellChecker) {
                if (FCellChecker->AutoMarkError) value = FCellChecker->MarkError(col, row, value);
                if (FCellChecker->AutoCorrect) value = FCellChecker->Correct(col, row, value);
            }
            if (OnCellValidate) OnCellValidate(this, col, row, value, valid);
            // Only an accepted value marks the grid and the row as modified.
            if (valid && value != FOldCellText) {
                FGridModified = true;
                if (FixedCols() > 0) SetRowModified(DisplToRealRow(row), true);
            }
            if (valid) {
                if (value != FOldCellText) typedStep = CutForTypedText(col, row);
                RecalcFooter(col, row);
                if (FCellChecker && FCellChecker->AutoMarkError)
                    value = FCellChecker->MarkError(col, row, value);
                // A control's close that wrote the value back has recorded it already (its
                // focus loss validates after it); either way the other has nothing to record.
                if (UndoRedo() && value != FCellCache)
                    UndoRedo()->RegisterChange(col, row, FOldCellText, value);
                FCellCache = value;
                if (changed) CellsChanged(ui::TRect{col, row, col, row});
            }
        }
        FNewCellText = value;
        if (valid) {
            SetCellEx(col, row, value);
        } else {
            FLastValidation = false;
            if (value != newValue) {
                ReopenOnSnapshot(col, row, value, false);
            } else {
                if (EditMode) FValidating = false;
                ReopenOnSnapshot(col, row, FOldCellText, false);
                if (Col() != FOldCol && InplaceEditor()) InplaceEditor()->Invalidate();
            }
            FModified = FOldModifiedValue;
            ShowInvalidEntryBalloon();
        }
        FOldCellText = GetGridCellText(col, row);
    }
    if (valid) HideFocusFrame();
    return valid;
}

bool ZOzeVuzuroVize::ValidateCellWide(const QString& newValue) {
    if (!FEditing || FValidating) return true;
    FEditing = false;
    FValidating = true;
    bool valid = true;
    const int col = EditedRealCol(FOldCol, FOldRow);
    const int row = FOldRow;
    FNewCellText = newValue;
    {
        TValidationEnd end(*this);
        if (newValue == FOldCellTextWide && !AlwaysValidate) return true;
        QString value = newValue;
        // As for a typed text: where the cell stands in for a merged block's hidden base row, the
        // block is cut there, and the cut and the accepted text are one undo step.
        TOpenStep typedStep;
        {
            TValueScope<bool> advance(Navigation().AdvanceOnEnter, false);
            RecalcFooter(col, row);
            if (OnCellValidateWide) OnCellValidateWide(this, col, row, value, valid);
            // Only an accepted value marks the grid and the edited row (its real index).
            if (valid && newValue != FOldCellTextWide) {
                FGridModified = true;
                if (ShowModified().Enabled && FixedCols() > 0) SetRowModified(DisplToRealRow(row), true);
            }
        }
        FNewCellText = value;
        if (valid) {
            if (value != FOldCellTextWide) typedStep = CutForTypedText(col, row);
            SetWideCells(col, row, value);
            // Recorded as a typed text is (a control's close that wrote it back recorded it
            // already): an undo of an earlier change of the cell then never writes over it unseen,
            // and the cut above is never undone without it.
            if (UndoRedo() && value != FCellCache)
                UndoRedo()->RegisterChange(col, row, FOldCellTextWide, value);
            FCellCache = value;
        } else {
            FLastValidation = false;
            if (value != newValue) {
                ReopenOnSnapshot(col, row, value, true);
            } else {
                if (EditMode) FValidating = false;
                ReopenOnSnapshot(col, row, FOldCellTextWide, true);
                if (Col() != FOldCol && InplaceEditor()) InplaceEditor()->Invalidate();
            }
            FModified = FOldModifiedValue;
        }
        FOldCellTextWide = GetWideCells(col, row);
    }
    return valid;
}

void ZOzeVuzuroVize::ShowInvalidEntryBalloon() {
    if (InvalidEntryTitle.isEmpty() && InvalidEntryText.isEmpty()) return;
    ui::TWinControl* target = nullptr;
    if (FEditActive || !EditMode)
        target = EditCtrl;
    else if (InplaceEditor() && InplaceEditor()->Visible())
        target = InplaceEditor();
    if (!target) return;
    ui::TEditBalloonTip tip;
    tip.Title = InvalidEntryTitle;
    tip.Text = InvalidEntryText;
    tip.Icon = static_cast<int>(InvalidEntryIcon);
    ui::SendMessage(target, ui::EM_SHOWBALLOONTIP, 0, reinterpret_cast<ui::LPARAM>(&tip));
}

}  // namespace grid
