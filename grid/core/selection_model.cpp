// The selection model: disjunct row and column selection flags, modified and disabled rows, the
// selection counts and ranges, moving to cells, the repaint operations, swapping cells and the
// distinct values of a column.
#include <QMap>
#include <algorithm>
#include <cstdlib>
#include <string>

#include "grid/core/string_grid.h"

namespace grid {

// ---- flags ------------------------------------------------------------------------------------------

bool ZOzeVuzuroVize::GetRowSelect(int row) {
    // A negative row is no row, whatever the persistence of the flags.
    if (row < 0 || (row >= RowCount() + NumHiddenRows() && !FMouseActions->RowSelectPersistent))
        throw VEvuDiraVeduz("Invalid row " + std::to_string(row) + " accessed");
    // In disjunct mode the flags decide; otherwise the answer comes from the selection rectangle
    // and no flag is read.
    if (FMouseActions->DisjunctRowSelect()) {
        // Reading may grow the flags. They grow to the full row count at once, so asking row after
        // row does not resize each time: with 100 rows and no flags yet, asking for row 3 makes
        // 100 entries.
        if (static_cast<int>(FRowSelect.size()) < row + 1)
            FRowSelect.resize(static_cast<std::size_t>(std::max(RowCount(), row + 1)), 0);
        return FRowSelect[static_cast<std::size_t>(row)] != 0;
    }
    const ui::TGridRect s = Selection();
    // The rectangle may be given bottom up, so its ends are ordered before the comparison.
    return row >= std::min(s.Top, s.Bottom) && row <= std::max(s.Top, s.Bottom);
}

// Works in a fixed order: range check, veto, repaint and flag, the FSelectedRows list, then the
// report. FRowSelect and FSelectedRows describe the same selection and have to change together.
void ZOzeVuzuroVize::SetRowSelect(int row, bool value) {
    if (row < 0 || (row >= RowCount() + NumHiddenRows() && RowCount() > FixedRows()))
        throw VEvuDiraVeduz("Invalid row accessed");
    // The old state is read without growing the flags; a row beyond their end counts as not
    // selected.
    const bool old =
        row < static_cast<int>(FRowSelect.size()) && FRowSelect[static_cast<std::size_t>(row)] != 0;
    // Only a real change is put to the handler. A refusal leaves the flags, the list and the
    // screen untouched, and the closing event is not fired.
    if (old != value && OnRowDisjunctSelect) {
        bool allow = true;
        OnRowDisjunctSelect(this, row, value, allow);
        if (!allow) return;
    }
    if (static_cast<int>(FRowSelect.size()) < row + 1)
        FRowSelect.resize(static_cast<std::size_t>(row + 1), 0);
    int& entry = FRowSelect[static_cast<std::size_t>(row)];
    if (value) {
        // RepaintRow only marks the area invalid, so it may come before the flag is stored: the
        // painting that follows sees the new value.
        if (entry != 1) RepaintRow(row);
        entry = 1;
        // Fixed rows get a flag but are not listed. The HasValue test keeps a row that is selected
        // again from being listed twice.
        if (row >= FixedRows() && !FSelectedRows->HasValue(row)) FSelectedRows->Add(row);
    } else {
        if (entry != 0) RepaintRow(row);
        entry = 0;
        if (FSelectedRows->HasValue(row)) FSelectedRows->DeleteValue(row);
    }
    if (old != value && OnRowDisjunctSelected) OnRowDisjunctSelected(this, row);
}

bool ZOzeVuzuroVize::GetColSelect(int col) {
    if (col < 0 || col >= ColCount()) throw VEvuDiraVeduz("Invalid column accessed");
    if (static_cast<int>(FColSelect.size()) < col + 1)
        FColSelect.resize(static_cast<std::size_t>(col + 1), 0);
    return FColSelect[static_cast<std::size_t>(col)] != 0;
}

// Columns have neither a veto nor a report, and no list beside the flags; setting the state a
// column already has repaints nothing.
void ZOzeVuzuroVize::SetColSelect(int col, bool value) {
    if (col < 0 || col >= ColCount()) throw VEvuDiraVeduz("Invalid column accessed");
    if (static_cast<int>(FColSelect.size()) < col + 1)
        FColSelect.resize(static_cast<std::size_t>(col + 1), 0);
    int& entry = FColSelect[static_cast<std::size_t>(col)];
    if ((entry != 0) != value) RepaintCol(col);
    entry = value ? 1 : 0;
}

// The list reaches only as far as the highest row ever set, so a row beyond its end counts as
// unmodified.
bool ZOzeVuzuroVize::GetRowModified(int row) const {
    return row >= 0 && row < FModifiedRows->Count() && FModifiedRows->Items(row) == 1;
}

void ZOzeVuzuroVize::SetRowModified(int row, bool value) {
    if (row < 0) return;
    while (FModifiedRows->Count() < row + 1) FModifiedRows->Insert(FModifiedRows->Count(), 0);
    FModifiedRows->SetItems(row, value ? 1 : 0);
    // The list goes by real row, while painting needs the displayed one; only the cell in column 0
    // is repainted.
    RepaintCell(0, DisplRowIndex(row));
}

int ZOzeVuzuroVize::ModifiedRowCount() const {
    const std::vector<int>& v = FModifiedRows->Values();
    return static_cast<int>(std::count(v.begin(), v.end(), 1));
}

// FEnabledRows holds 1 for a disabled row. A 0 or a missing entry means enabled, so rows need no
// entry until one is disabled.
bool ZOzeVuzuroVize::GetRowEnabled(int row) const {
    return row < 0 || row >= FEnabledRows->Count() || FEnabledRows->Items(row) == 0;
}

void ZOzeVuzuroVize::SetRowEnabled(int row, bool value) {
    if (row < 0) return;
    if (row == Row()) {
        for (int r = FixedRows(); r < RowCount(); ++r)
            if (r != row && GetRowEnabled(r)) {
                TBaseGrid::SetRow(r);
                break;
            }
    }
    // SelectCell looks at disabled rows only once this is set, and then only while
    // SkipDisabledRows is on.
    FUseEnabledRows = true;
    while (FEnabledRows->Count() < row + 1) FEnabledRows->Insert(FEnabledRows->Count(), 0);
    FEnabledRows->SetItems(row, value ? 0 : 1);
    RepaintRow(row);
}

// ---- counts -----------------------------------------------------------------------------------------

int ZOzeVuzuroVize::GetRowSelectCount() const {
    if (FMouseActions->DisjunctRowSelect()) {
        // The flags can be longer than the grid, as persistent ones may lie beyond its rows. With
        // 10 rows, none hidden, and 15 flags, only the first 10 are counted.
        const int n = std::min(RowCount() + NumHiddenRows(), static_cast<int>(FRowSelect.size()));
        return static_cast<int>(
            std::count_if(FRowSelect.begin(), FRowSelect.begin() + n, [](int e) { return e != 0; }));
    }
    // Without disjunct rows, whole rows are selected only under goRowSelect, and the height of the
    // rectangle is the count: rows 3 to 5 give 3. Otherwise a cell range counts as no rows.
    if (Options() & ui::goRowSelect) {
        const ui::TGridRect s = Selection();
        return std::abs(s.Bottom - s.Top) + 1;
    }
    return 0;
}

int ZOzeVuzuroVize::GetColSelectCount() const {
    if (FMouseActions->DisjunctColSelect())
        return static_cast<int>(
            std::count_if(FColSelect.begin(), FColSelect.end(), [](int e) { return e != 0; }));
    const ui::TGridRect s = Selection();
    return s.Right - s.Left + 1;
}

// ---- selecting ----------------------------------------------------------------------------------------

void ZOzeVuzuroVize::SelectRows(int rowIndex, int rCount) {
    // The count is cut at the last row: 5 rows from row 8 of 10 become 2. A start beyond the end
    // gives a count of 0 or less, and nothing is selected.
    rCount = std::min(rCount, RowCount() - rowIndex);
    if (!FMouseActions->DisjunctRowSelect()) {
        if (rCount > 0)
            SetSelection(ui::TGridRect{FixedCols(), rowIndex, ColCount() - 1, rowIndex + rCount - 1});
    } else {
        for (int r = rowIndex; r < rowIndex + rCount; ++r) {
            if (r < 0 || r >= RowCount()) continue;
            // The rows passed in are displayed ones. Persistent flags go by real row, so each is
            // translated first; otherwise the wrong rows would be marked when some are hidden.
            SetRowSelect(FMouseActions->RowSelectPersistent ? DisplToRealRow(r) : r, true);
        }
    }
    // The row indicator is drawn in column 0, which has to follow the new selection.
    if (!FRowIndicator->Empty()) RepaintCol(0);
    FSelChange = false;
}

void ZOzeVuzuroVize::UnSelectRows(int rowIndex, int rCount) {
    // Only flags can be taken back row by row; a plain selection rectangle stays as it is.
    if (FMouseActions->DisjunctRowSelect()) {
        for (int r = rowIndex; r < rowIndex + rCount; ++r) {
            if (r < 0 || r >= RowCount()) continue;
            SetRowSelect(FMouseActions->RowSelectPersistent ? DisplToRealRow(r) : r, false);
        }
    }
    FSelChange = false;
}

void ZOzeVuzuroVize::SelectCols(int colIndex, int cCount) {
    if (!FMouseActions->DisjunctColSelect()) {
        // Covers the rows below the fixed ones, down to the last row.
        if (cCount > 0)
            SetSelection(ui::TGridRect{colIndex, FixedRows(), colIndex + cCount - 1, RowCount() - 1});
        return;
    }
    for (int c = colIndex; c < colIndex + cCount; ++c)
        if (c >= 0 && c < ColCount()) SetColSelect(c, true);
}

void ZOzeVuzuroVize::UnSelectCols(int colIndex, int cCount) {
    if (!FMouseActions->DisjunctColSelect()) return;
    for (int c = colIndex; c < colIndex + cCount; ++c)
        if (c >= 0 && c < ColCount()) SetColSelect(c, false);
}

// The current cell goes to the far corner first and the range is set last, so that the moves
// cannot replace it.
void ZOzeVuzuroVize::SelectRange(int fromCol, int toCol, int fromRow, int toRow) {
    TBaseGrid::SetRow(toRow);
    TBaseGrid::SetCol(toCol);
    SetSelection(ui::TGridRect{fromCol, fromRow, toCol, toRow});
}

// Writes the flags directly and not through SetRowSelect, so no handler is asked or told and none
// can keep a row selected.
void ZOzeVuzuroVize::ClearRowSelectFlags() {
    for (std::size_t r = 0; r < FRowSelect.size(); ++r)
        if (FRowSelect[r]) {
            RepaintRow(static_cast<int>(r));
            FRowSelect[r] = 0;
        }
    FSelectedRows->Clear();
}

void ZOzeVuzuroVize::ClearRowSelect() {
    ClearRowSelectFlags();
    // The rectangle is parked one past the last column and row, for example at 5, 10 in a grid of
    // 5 columns and 10 rows, so no cell lies inside it. As this differs from the current cell,
    // SetSelection also ends an open edit.
    SetSelection(ui::TGridRect{ColCount(), RowCount(), ColCount(), RowCount()});
}

void ZOzeVuzuroVize::ClearColSelect() {
    for (std::size_t c = 0; c < FColSelect.size(); ++c)
        if (FColSelect[c]) {
            RepaintCol(static_cast<int>(c));
            FColSelect[c] = 0;
        }
}

// Turns the selection rectangle into row flags. With all set, rows outside the rectangle are
// unselected; without it the rectangle only adds to the flags. Each row goes through SetRowSelect,
// so the handler may refuse it.
void ZOzeVuzuroVize::SelectionToRowSelect(bool all) {
    ui::TGridRect s = Selection();
    // Fixed footers cannot count as inside: with 20 rows and 1 footer the rectangle ends at row 18
    // at the latest.
    s.Bottom = std::min(s.Bottom, RowCount() - FFixedFooters - 1);
    for (int r = FixedRows(); r < RowCount(); ++r) {
        const bool inside = r >= s.Top && r <= s.Bottom;
        if (all || inside) SetRowSelect(FMouseActions->RowSelectPersistent ? DisplToRealRow(r) : r, inside);
    }
    // With rows hidden, the real row whose flag changed may be displayed at another index than the
    // one RepaintRow was given, so the whole grid is repainted.
    if (NumHiddenRows() > 0) Invalidate();
}

void ZOzeVuzuroVize::SelectionToColSelect(bool all) {
    const ui::TGridRect s = Selection();
    for (int c = FixedCols(); c < ColCount(); ++c) {
        const bool inside = c >= s.Left && c <= s.Right;
        if (all || inside) SetColSelect(c, inside);
    }
}

void ZOzeVuzuroVize::SetSelection(const ui::TGridRect& value) {
    // The editor writes back into the current cell: an edit the program moves the current cell
    // away from ends first, into the cell it opened on, as a press on another cell would end it.
    if (EditMode && (value.Right != Col() || value.Bottom != Row())) HideInplaceEdit();
    TBaseGrid::SetSelection(value);
    // Row 0 and column 0 are repainted because the marking of the active cell's headings moves
    // with the selection.
    if (ActiveCellShow) {
        InvalidateRow(0);
        InvalidateCol(0);
    }
    if (ActiveRowShow()) RepaintRow(value.Bottom);
}

// The edit ends as a press on another cell ends it: its text validated (recorded with the store
// when accepted, the snapshot put back when refused), then closed.
void ZOzeVuzuroVize::EndEditForUndo() {
    if (!EditMode) return;
    if (FEditing) ValidateCell(GetCurrentCell());
    HideInplaceEdit();
}

// ---- moving ---------------------------------------------------------------------------------------------

void ZOzeVuzuroVize::FocusCell(int col, int row) {
    // Hands column and row over in one step, and the selection shrinks to this one cell; GotoCell
    // sets them one after the other.
    SetSelection(ui::TGridRect{col, row, col, row});
}

void ZOzeVuzuroVize::GotoCell(int col, int row) {
    SetRow(row);
    SetCol(col);
}

// The editor opens on the current cell, so the move has to come before it is shown.
void ZOzeVuzuroVize::EditCell(int col, int row) {
    if (CanFocus()) SetFocus();
    GotoCell(col, row);
    ShowInplaceEdit();
}

// ---- repainting -----------------------------------------------------------------------------------------

void ZOzeVuzuroVize::RepaintRow(int row) {
    if (!HandleAllocated() || row < 0 || row >= RowCount()) return;
    // Spans the row from column 0 to the last visible column. The base class's CellRect is called
    // by name, past any override in this class.
    const ui::TRect first = TCustomGrid::CellRect(0, row);
    const ui::TRect last =
        TCustomGrid::CellRect(std::min(LeftCol() + VisibleColCount(), ColCount() - 1), row);
    if (first.IsEmpty() && last.IsEmpty()) return;
    // Where one end has no rectangle the other supplies the top and bottom, and a missing right
    // end extends the area to the client's edge. Both ends missing means that the row is not in
    // view.
    const ui::TRect r{first.IsEmpty() ? last.Left : first.Left, first.IsEmpty() ? last.Top : first.Top,
                      last.IsEmpty() ? ClientWidth() : last.Right,
                      first.IsEmpty() ? last.Bottom : first.Bottom};
    InvalidateRect(&r, false);
}

void ZOzeVuzuroVize::RepaintCol(int col) {
    if (!HandleAllocated() || col < 0 || col >= ColCount()) return;
    const ui::TRect top = TCustomGrid::CellRect(col, TopRow());
    const ui::TRect bottom =
        TCustomGrid::CellRect(col, std::min(TopRow() + VisibleRowCount(), RowCount() - 1));
    if (top.IsEmpty()) return;
    // A missing bottom cell extends the strip to the foot of the client area.
    const ui::TRect r{top.Left, top.Top, top.Right, bottom.IsEmpty() ? ClientHeight() : bottom.Bottom};
    InvalidateRect(&r, false);
}

void ZOzeVuzuroVize::RepaintRect(const ui::TRect& r) {
    // The rectangle holds column and row numbers, not pixels; a negative one names no cell.
    if (r.Left < 0 || r.Top < 0 || r.Right < 0 || r.Bottom < 0 || !HandleAllocated()) return;
    const ui::TRect a = TCustomGrid::CellRect(r.Left, r.Top);
    const ui::TRect b = TCustomGrid::CellRect(std::min(VisibleColCount() + FixedCols(), r.Right), r.Bottom);
    // With a corner out of view the area cannot be worked out from the two cells, so everything is
    // repainted.
    if (a.IsEmpty() || b.IsEmpty()) {
        Invalidate();
        return;
    }
    // The union of both cells, so the corners may come in either order.
    const ui::TRect u{std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
                      std::max(a.Bottom, b.Bottom)};
    InvalidateRect(&u, true);
}

// ---- cells and columns ------------------------------------------------------------------------------------

void ZOzeVuzuroVize::SwapCells(ui::TGridCoord fromCell, ui::TGridCoord toCell) {
    const QString text = Cells(fromCell.X, fromCell.Y);
    SetCells(fromCell.X, fromCell.Y, Cells(toCell.X, toCell.Y));
    SetCells(toCell.X, toCell.Y, text);
    // Both pointers are fetched before either is stored; otherwise the second fetch would return
    // the object just put there and the other would be lost. The objects change places and are not
    // copied.
    TCellProperties* a = GetGridObject(fromCell.X, fromCell.Y);
    TCellProperties* b = GetGridObject(toCell.X, toCell.Y);
    SetGridObject(fromCell.X, fromCell.Y, b);
    SetGridObject(toCell.X, toCell.Y, a);
}

QStringList ZOzeVuzuroVize::DistinctValues(int col, bool caseSensitive) {
    // Maps the comparison key to the text first seen with it. Ignoring case, "Abc" followed by
    // "ABC" gives the single value "Abc".
    QMap<QString, QString> byKey;
    // Fixed and footer rows are left out: 10 rows with 1 of each give rows 1 to 8.
    for (int r = FixedRows(); r <= RowCount() - FFixedFooters - 1; ++r) {
        // The text a save writes: check boxes as their check texts, OnSaveCell's answer, rich
        // and HTML text as plain text.
        const QString text = SaveCell(col, r);
        const QString key = caseSensitive ? text : text.toUpper();
        if (!byKey.contains(key)) byKey.insert(key, text);
    }
    QStringList result = byKey.values();
    // The map returns its values in key order, which puts "B" before "a" when case counts; this
    // sort gives "a", "B" in either mode.
    result.sort(Qt::CaseInsensitive);
    return result;
}

}  // namespace grid
