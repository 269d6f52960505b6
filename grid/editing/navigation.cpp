// Where the cursor goes when an editor is left: Tab and Shift+Tab (NavigateFromEditor), Enter and
// the automatic advance (AdvanceAfterEdit), the row appended at the end, and the small cell
// searches they share. Read-only cells are skipped by searching in loops, never by calling the
// move again, so a long run of them costs one pass over the cells; Tab only ever lands on a
// scrollable, selectable base cell.
#include <algorithm>
#include <optional>

#include "grid/core/string_grid.h"
#include "grid/editing/editor_kinds.h"
#include "platform/ui/application.h"
#include "platform/ui/keys.h"

namespace grid {

// ---- the cell searches ------------------------------------------------------------------------------

int ZOzeVuzuroVize::FirstDataCol() {
    return FixedCols() == 0 && HasNodes() ? 1 : FixedCols();
}

int ZOzeVuzuroVize::VisibleFixedRightCols() {
    if (NumHiddenColumns() == 0) return FixedRightCols();
    const int all = AllColCount();
    int shown = 0;
    for (int i = 0; i < FixedRightCols() && all - 1 - i >= 0; ++i)
        if (ColumnVisible(all - 1 - i)) ++shown;
    return shown;
}

int ZOzeVuzuroVize::LastDataRow() {
    // A visible floating footer always occupies the grid's last row.
    const int last = RowCount() - FixedFooters() - 1;
    return FloatingFooter().Visible() ? std::min(last, RowCount() - 2) : last;
}

bool ZOzeVuzuroVize::IsSelectableCell(int col, int row) {
    bool canSelect = (Options() & ui::goEditing) ? IsEditable(DisplToRealCol(col), row) : !IsFixed(col, row);
    if (OnSelectCell) OnSelectCell(this, col, row, canSelect);
    return canSelect;
}

int ZOzeVuzuroVize::FirstSelectableCol(int row) {
    for (int c = 0; c < ColCount(); ++c)
        if (IsSelectableCell(c, row)) return c;
    return -1;
}

int ZOzeVuzuroVize::LastSelectableCol(int row) {
    for (int c = ColCount() - 1; c >= 0; --c)
        if (IsSelectableCell(c, row)) return c;
    return -1;
}

ui::TPoint ZOzeVuzuroVize::NextEditableCell(int col, int row) {
    // The last cell in scan order is the first one met scanning back from the end.
    const int lastRow = RowCount() - FixedFooters() - 1;
    const int lastCol = ColCount() - FixedRightCols() - 1;
    switch (Navigation().AdvanceDirection()) {
        case adLeftRightInRow:
            for (int c = lastCol; c >= col; --c)
                if (IsSelectableCell(c, row)) return {c, row};
            break;
        case adTopBottomInCol:
            for (int r = lastRow; r >= row; --r)
                if (IsSelectableCell(col, r)) return {col, r};
            break;
        case adLeftRight:
            for (int r = lastRow; r >= row; --r)
                for (int c = lastCol; c >= (r == row ? col : FixedCols()); --c)
                    if (IsSelectableCell(c, r)) return {c, r};
            break;
        case adTopBottom:
            for (int c = lastCol; c >= col; --c)
                for (int r = lastRow; r >= (c == col ? row : FixedRows()); --r)
                    if (IsSelectableCell(c, r)) return {c, r};
            break;
    }
    return {-1, -1};
}

void ZOzeVuzuroVize::GotoFirstRow() {
    SetRow(FixedRows());
}

bool ZOzeVuzuroVize::IsAtLastDataRow() {
    return Row() == RowCount() - FixedFooters() - 1 ||
           (FloatingFooter().Visible() && Row() == RowCount() - 2);
}

namespace {
// Inserts an empty row below the data rows, above the fixed footers and a visible floating
// footer, which keep their texts, properties and controls; returns the new row.
int AppendDataRow(ZOzeVuzuroVize& g) {
    const int below = std::max(g.FixedFooters(), g.FloatingFooter().Visible() ? 1 : 0);
    const int row = std::max(g.RowCount() - below, 0);
    g.InsertRows(row, 1, true);
    return row;
}
}  // namespace

void ZOzeVuzuroVize::AutoAddRow() {
    bool canAdd = true;
    if (OnCanAddRow) OnCanAddRow(this, canAdd);
    if (!canAdd) return;
    const bool footer = FloatingFooter().Visible() || FixedFooters() > 0;
    const int col = Col(), row = Row();
    const int added = AppendDataRow(*this);
    // The count change may have reset the cursor (FixedRowAlways): it goes where it belongs.
    if (Col() != col) SetCol(col);
    if (footer || Row() != row) SetRow(footer ? row + 1 : row);
    if (FloatingFooter().Visible()) CalcFooter(-1);
    if (OnAutoAddRow) OnAutoAddRow(this, added);
}

void ZOzeVuzuroVize::SimulateCellClick(int col, int row) {
    // The press must land on the cell: a cell outside the view has no rectangle.
    ClampInView({col, row});
    const ui::TRect r = CellRect(col, row);
    TValueScope<bool> forced(FForceSel, true);
    TValueScope<ui::TMouseEvent> down(OnMouseDown, nullptr);
    TValueScope<ui::TMouseEvent> up(OnMouseUp, nullptr);
    MouseDown(ui::mbLeft, 0, r.Left + 2, r.Top + 2);
    MouseUp(ui::mbLeft, 0, r.Left + 2, r.Top + 2);
}

void ZOzeVuzuroVize::NotifySelectionMoved() {
    const ui::TGridRect sel = Selection();
    if (sel == FMoveSelection) return;
    SelectionChanged(sel.Left, sel.Top, sel.Right, sel.Bottom);
    FMoveSelection = sel;
}

// ---- Tab ----------------------------------------------------------------------------------------------

void ZOzeVuzuroVize::TabOutOfEditor(bool backward) {
    HideInplaceEdit();
    if (CanFocus()) SetFocus();
    NavigateFromEditor(backward);
}

bool ZOzeVuzuroVize::NavigateFromEditor(bool backward) {
    bool result = true;
    if (Navigation().AlwaysEdit) HideInplaceEdit();
    if (OnKeyDown) {
        std::uint16_t key = ui::VK_TAB;
        OnKeyDown(this, key, backward ? ui::TShiftState{ui::ssShift} : ui::TShiftState{0});
        if (key != ui::VK_TAB) return true;
    }
    // A handler that tabs again while this navigation runs ends it.
    if (Col() == FLastTabCol && Row() == FLastTabRow) return true;
    FLastTabCol = Col();
    FLastTabRow = Row();

    const int firstCol = FirstDataCol();
    const int endCol = ColCount() - VisibleFixedRightCols();  // one past the last data column
    int lastRow = LastDataRow();                              // grows with an appended row
    const bool inRows = Navigation().TabAdvanceDirection == adLeftRight;
    // A cell Tab may make current: a selectable base cell among the data cells.
    auto target = [&](int c, int r) {
        return c >= firstCol && c < endCol && r >= FixedRows() && r <= lastRow && IsSelectableCell(c, r) &&
               !IsFixed(c, r) && IsBaseCell(DisplToRealCol(c), r);
    };
    auto firstInRow = [&](int r) {
        for (int c = firstCol; c < endCol; ++c)
            if (target(c, r)) return c;
        return -1;
    };
    auto lastInRow = [&](int r) {
        for (int c = endCol - 1; c >= firstCol; --c)
            if (target(c, r)) return c;
        return -1;
    };
    const int dataRows = lastRow - FixedRows() + 1;
    const int dataCols = endCol - firstCol;
    bool handOn = false;
    bool moved = false;
    // The move itself: a move along the row asks SelectCell; a move to another row asks the
    // changing events and CanAdvanceToNextRow, then moves forced.
    auto moveTo = [&](int c, int r) {
        if (r == Row()) {
            SetCol(c);
            moved = Col() == c;
            return;
        }
        bool allow = true;
        if (OnRowChanging) OnRowChanging(this, Row(), r, allow);
        if (OnCellChanging) OnCellChanging(this, Row(), Col(), r, c, allow);
        if (c != Col() && OnColChanging) OnColChanging(this, Col(), c, allow);
        if (!allow || !CanAdvanceToNextRow()) return;
        TValueScope<bool> forced(FForceSel, true);
        SetCol(c);
        SetRow(r);
        moved = true;
    };

    if (dataRows > 0 && dataCols > 0) {
        const ui::TRect block = DisplayedBlock(Col(), Row());
        if (inRows && !backward) {
            std::optional<ui::TPoint> next;
            // Past the current cell's block (its last column that shows).
            for (int c = block.Right + 1; c < endCol && !next; ++c)
                if (target(c, Row())) next = ui::TPoint{c, Row()};
            for (int r = Row() + 1; r <= lastRow && !next; ++r)
                if (const int c = firstInRow(r); c >= 0) next = ui::TPoint{c, r};
            bool wrap = !next;
            if (!next && Navigation().AdvanceInsert() && !Navigation().TabToNextAtEnd) {
                // At the end of the grid: a new row, unless refused.
                bool canAdd = true;
                CanAddRow(canAdd);
                if (canAdd) {
                    wrap = false;
                    const int row = AppendDataRow(*this);
                    lastRow = LastDataRow();
                    if (OnAutoAddRow) OnAutoAddRow(this, row);
                    if (const int c = firstInRow(row); c >= 0) next = ui::TPoint{c, row};
                }
            }
            if (wrap) {
                // Back to the first selectable cell from the top; rows without one are passed over.
                handOn = true;
                for (int r = FixedRows(); r <= lastRow && !next; ++r)
                    if (const int c = firstInRow(r); c >= 0) next = ui::TPoint{c, r};
                GotoFirstRow();
            }
            if (next) moveTo(next->X, next->Y);
        } else if (inRows) {
            std::optional<ui::TPoint> prev;
            for (int c = Col() - 1; c >= firstCol && !prev; --c)
                if (target(c, Row())) prev = ui::TPoint{c, Row()};
            // The rows above, then from the last data row up: one round at most.
            for (int i = 1; i <= dataRows && !prev; ++i) {
                int r = Row() - i;
                if (r < FixedRows()) r += dataRows;
                if (const int c = lastInRow(r); c >= 0) prev = ui::TPoint{c, r};
            }
            if (prev) moveTo(prev->X, prev->Y);
        } else {
            // Down the column (up for Shift+Tab), on to the next (previous) column; past the last
            // data column forward the focus is handed on.
            int c = Col(), r = Row();
            const int cells = dataRows * dataCols;
            for (int i = 0; i < cells; ++i) {
                if (!backward) {
                    const int s = i == 0 ? std::max(block.Bottom - Row(), 0) : 0;
                    if (r + s + 1 <= lastRow) {
                        r += s + 1;
                    } else {
                        r = FixedRows();
                        if (c + 1 < endCol) {
                            ++c;
                        } else {
                            c = firstCol;
                            handOn = true;
                        }
                    }
                } else if (r > FixedRows()) {
                    --r;
                } else {
                    r = lastRow;
                    c = c > firstCol ? c - 1 : endCol - 1;
                }
                if (c == Col() && r == Row()) break;
                if (target(c, r)) {
                    moveTo(c, r);
                    break;
                }
            }
        }
    }

    const bool handedOn = handOn && Parent() && Navigation().TabToNextAtEnd;
    // The editor of a cell the focus is leaving would only be closed again.
    if (moved && !handedOn && Navigation().AdvanceAutoEdit && !IsControlCell(DisplToRealCol(Col()), Row()))
        SimulateCellClick(Col(), Row());
    if (handedOn) {
        ui::PostMessage(Parent(), ui::WM_KEYDOWN, ui::VK_TAB, 0);
        result = false;
    }
    if (IsMergedCell(DisplToRealCol(FLastTabCol), FLastTabRow)) RepaintCell(FLastTabCol, FLastTabRow);
    FLastTabCol = -1;
    FLastTabRow = -1;
    if (Navigation().AlwaysEdit && CanFocus()) SetFocus();
    return result;
}

// ---- Enter and the automatic advance ----------------------------------------------------------------

void ZOzeVuzuroVize::AdvanceAfterEdit(int col, int row, bool showEditor, bool repeat, bool forward,
                                      bool autoEdit, bool force) {
    TNavigation& nav = Navigation();
    if (!nav.AdvanceOnEnter && !force) return;
    if (MouseActions().RangeSelectAndEdit && !(Options() & ui::goEditing))
        SetOptions(Options() | ui::goEditing);
    if (!repeat) {
        FAECol = col;
        FAERow = row;
    } else if (col == FAECol && row == FAERow) {
        return;
    }
    // The start is kept here: the Col and Row writers that move the cursor forget FAECol/FAERow.
    const int startCol = FAECol, startRow = FAERow;
    FStartEditChar = 0;
    const TAdvanceDirection dir = nav.AdvanceDirection();
    const bool rowWise = dir == adLeftRight || dir == adLeftRightInRow;
    // The last selectable cell ahead (NextEditableCell), found once; a cell after it in scan
    // order has nothing editable ahead.
    bool lastAheadKnown = false;
    ui::TPoint lastAhead{-1, -1};
    auto nothingAhead = [&](int c, int r) {
        if (!lastAheadKnown) lastAhead = NextEditableCell(c, r);
        lastAheadKnown = true;
        if (lastAhead.X < 0) return true;
        return rowWise ? (r > lastAhead.Y || (r == lastAhead.Y && c > lastAhead.X))
                       : (c > lastAhead.X || (c == lastAhead.X && r > lastAhead.Y));
    };
    auto rowHasEditable = [&](int r) {
        for (int c = FixedCols(); c < ColCount(); ++c)
            if (IsEditable(DisplToRealCol(c), r)) return true;
        return false;
    };
    auto colHasEditable = [&](int c) {
        for (int r = FixedRows(); r <= LastDataRow(); ++r)
            if (IsEditable(DisplToRealCol(c), r)) return true;
        return false;
    };
    auto addRow = [&]() {
        bool canAdd = true;
        CanAddRow(canAdd);
        if (!canAdd) return false;
        row = AppendDataRow(*this);
        if (OnAutoAddRow) OnAutoAddRow(this, row);
        lastAheadKnown = false;
        return true;
    };

    // One step per pass; a read-only cell passed over with AdvanceSkipReadOnlyCells takes the next
    // pass, until an editable cell or the start cell comes round again.
    // A pass moves on in scan order; one round of the grid bounds them where blocks are passed over.
    const long long maxPasses = static_cast<long long>(ColCount() + 1) * (RowCount() + 1);
    for (long long pass = 0;; ++pass) {
        const bool first = pass == 0;
        if (!first && col == startCol && row == startRow) return;
        if (pass > maxPasses) return;
        // The columns and rows the cell's block reaches past it (those that show).
        const ui::TRect from = DisplayedBlock(col, row);
        const int sx = std::max(from.Right - col, 0);
        const int sy = std::max(from.Bottom - row, 0);
        const int dataEnd = ColCount() - VisibleFixedRightCols() - 1;
        const int lastRow = LastDataRow();
        if (forward && rowWise) {
            if (col + sx < dataEnd) {
                col += sx + 1;
            } else if (dir == adLeftRightInRow) {
                if (!nav.AdvanceOnEnterLoop) return;
                col = FirstDataCol();
            } else if (row >= lastRow) {
                if (nav.AdvanceInsert()) {
                    col = FirstDataCol();
                    if (!addRow() || !rowHasEditable(row)) return;
                } else {
                    if (!nav.AdvanceOnEnterLoop) return;
                    row = FixedRows();
                    col = FirstDataCol();
                }
            } else {
                ++row;
                col = FirstDataCol();
            }
        } else if (forward) {
            if (row + sy < lastRow) {
                row += sy + 1;
            } else if (dir == adTopBottomInCol) {
                if (nav.AdvanceInsert()) {
                    // A new row whose cell here is read-only would be followed by another one.
                    if (!addRow() || !IsEditable(DisplToRealCol(col), row)) return;
                } else {
                    if (!nav.AdvanceOnEnterLoop) return;
                    row = FixedRows();
                }
            } else {
                if (ColCount() - FixedRightCols() != col + 1) {
                    row = FixedRows();
                    col = col + 1 < ColCount() ? col + 1 : FirstDataCol();
                } else if (nav.AdvanceInsert()) {
                    bool canAdd = true;
                    CanAddCol(canAdd);
                    if (!canAdd) return;
                    SetColCount(ColCount() + 1);
                    col += sx + 1;
                    row = FixedRows();
                    lastAheadKnown = false;
                    if (OnAutoInsertCol) OnAutoInsertCol(this, ColCount() - FixedRightCols() - 1);
                    // Likewise a new column without an editable cell.
                    if (!colHasEditable(col)) return;
                } else {
                    row = FixedRows();
                    col = FirstDataCol();
                }
                Invalidate();
            }
        } else if (dir == adLeftRight) {
            if (col > FirstDataCol()) {
                --col;
            } else {
                row = row > FixedRows() ? row - 1 : lastRow;
                col = ColCount() - FixedRightCols() - 1;
            }
        } else if (dir == adTopBottom) {
            if (row > FixedRows()) {
                --row;
            } else {
                col = col > FirstDataCol() ? col - 1 : ColCount() - FixedRightCols() - 1;
                row = lastRow;
            }
        } else {
            return;  // the in-row and in-column directions do not move backwards
        }

        // A step into a merged block lands on its base cell, as the arrow keys' steps do, so that
        // what is typed next is the block's edit; the block the step left is passed over.
        if (const ui::TRect block = DisplayedBlock(col, row); block.Left != col || block.Top != row) {
            if (block.Left == from.Left && block.Top == from.Top) continue;
            col = block.Left;
            row = block.Top;
        }
        bool canGo = !IsFixed(col, row);
        CanEditCell(DisplToRealCol(col), row, canGo);
        if (canGo) {
            bool allow = true;
            if (OnAutoAdvance) OnAutoAdvance(this, startRow, startCol, row, col, allow);
            if (allow && OnCellChanging) OnCellChanging(this, startRow, startCol, row, col, allow);
            TValueScope<bool> disable(FDisableChange, true);
            if (allow) {
                SetCol(col);
                SetRow(row);
            } else {
                SelectCell(startCol, startRow);
            }
            break;
        }
        if (!nav.AdvanceOnEnterLoop && nothingAhead(col, row)) return;
        if (!nav.AdvanceSkipReadOnlyCells) {
            SetCol(col);
            SetRow(row);
            break;
        }
    }

    if (!showEditor) return;
    if (ui::TControl* control = GetCellControls(DisplToRealCol(Col()), Row())) {
        if (auto* windowed = dynamic_cast<ui::TWinControl*>(control); windowed && windowed->CanFocus()) {
            windowed->SetFocus();
            SetCol(startCol);
            SetRow(startRow);
        }
        return;
    }
    const bool controlCell = IsControlCell(DisplToRealCol(Col()), Row());
    if (((autoEdit && nav.AdvanceAutoEdit) || controlCell) && IsEditable(DisplToRealCol(Col()), Row())) {
        SetEditorMode(true);
        if (controlCell) {
            const int targetCol = Col(), targetRow = Row();
            {
                TValueScope<bool> disable(FDisableChange, true);
                // Through the start cell and back, so that both are repainted.
                SetCol(startCol);
                SetRow(startRow);
                SetCol(targetCol);
                SetRow(targetRow);
                if (!IsControlCell(DisplToRealCol(startCol), startRow)) {
                    ClampInView({targetCol, targetRow});
                    const ui::TRect r = CellRect(targetCol, targetRow);
                    MouseDown(ui::mbLeft, 0, r.Left + 2, r.Top + 2);
                    MouseUp(ui::mbLeft, 0, r.Left + 2, r.Top + 2);
                    if (dir != adLeftRight) HideEditor();
                }
            }
            bool allow = true;
            if (OnCellChanging) OnCellChanging(this, startRow, startCol, Row(), Col(), allow);
            TEditorType kind = DefaultEditor;
            GetEditorType(DisplToRealCol(startCol), startRow, kind);
            if (EditorKindInfo(kind).Class != ekText) HideEditor();
        }
    }
    if (MouseActions().DisjunctRowSelect()) {
        ClearRowSelect();
        SetRowSelect(Row(), true);
    }
}

}  // namespace grid
