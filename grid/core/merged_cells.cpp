// Merged blocks, cell rectangles, and the key, wheel, selection and scroll steps that keep the
// current cell on base cells and repaint merged cells whole.
#include "grid/core/base_grid.h"

#include <algorithm>

#include "grid/core/undo_redo.h"

#include "platform/ui/keys.h"

namespace grid {

// ---- creating and dissolving --------------------------------------------------------------------

void TBaseGrid::MergeCells(int col, int row, int spanX, int spanY) {
    // The record is built before any span changes and stays in scope until the repaint is done. It
    // takes inclusive corners, hence the minus one: 3 by 2 at (2,3) covers (2,3) to (4,4).
    const TSpanRecord record(*this, col, row, col + spanX - 1, row + spanY - 1);
    ++FMergeCount;
    for (int i = col; i < col + spanX; ++i) {
        for (int j = row; j < row + spanY; ++j) {
            TCellProperties* props = GetCellProperties(i, j);
            const bool base = i == col && j == row;
            props->SetIsBaseCell(base);
            // The base stores how many further columns and rows the block has; a covered cell
            // stores its own offset from the base. For 3 by 2 at (2,3), the base holds 2 and 1,
            // while (4,3) holds 2 and 0.
            props->SetCellSpanX(base ? spanX - 1 : i - col);
            props->SetCellSpanY(base ? spanY - 1 : j - row);
            if (base) props->SetHiddenAbove(0);
        }
    }
    // A separate pass, so that each repaint measures a finished block. RepaintCell takes a
    // displayed column, while the properties are kept by real column.
    for (int i = col; i < col + spanX; ++i)
        for (int j = row; j < row + spanY; ++j) RepaintCell(DisplColIndex(i), j);
}

// Accepts a covered cell as well as the base, since it first finds the base and dissolves the
// block from there.
void TBaseGrid::SplitCells(int col, int row) {
    const ui::TPoint base = GetCellProperties(col, row)->GetBaseCell(col, row);
    const TCellProperties* baseProps = GetCellProperties(base.X, base.Y);
    // Copied before the loop, which resets the base first; reading the spans from it afterwards
    // would give -1 and end the loop early.
    const int sx = baseProps->CellSpanX(), sy = baseProps->CellSpanY();
    const TSpanRecord record(*this, base.X, base.Y, base.X + std::max(0, sx), base.Y + std::max(0, sy));
    for (int i = base.X; i <= base.X + sx; ++i) {
        for (int j = base.Y; j <= base.Y + sy; ++j) {
            TCellProperties* props = GetCellProperties(i, j);
            props->SetIsBaseCell(true);
            props->SetCellSpanX(-1);
            props->SetCellSpanY(-1);
        }
    }
    for (int i = base.X; i <= base.X + sx; ++i)
        for (int j = base.Y; j <= base.Y + sy; ++j) RepaintCell(DisplColIndex(i), j);
    --FMergeCount;
}

// Writes the state of one cell, so building a block this way takes a call for each of its cells.
void TBaseGrid::SetCellSpan(int col, int row, bool base, int spanX, int spanY) {
    // A cell without properties already reads as an unmerged base cell, so there is nothing to
    // store.
    if (!HasCellProperties(col, row) && base && spanX == -1 && spanY == -1) return;
    // Must be read before the setters below overwrite the old state.
    const bool wasBlock = IsMergedCell(col, row) && IsBaseCell(col, row);
    TCellProperties* props = GetCellProperties(col, row);
    props->SetIsBaseCell(base);
    props->SetCellSpanX(spanX);
    props->SetCellSpanY(spanY);
    const bool isBlock = base && (spanX > 0 || spanY > 0);
    // Turning a plain cell into a block's base adds 1, the reverse takes 1 off, and resizing an
    // existing block leaves the count alone.
    FMergeCount += (isBlock ? 1 : 0) - (wasBlock ? 1 : 0);
    RepaintCell(DisplColIndex(col), row);
}

// Rebuilds the count from the cells, each block counting once through its base. With cols 5 and
// FPropsMaxCol 7, columns 0 to 7 are read.
void TBaseGrid::RecountMergedBlocks(int cols) {
    // Row moves carry properties past the farthest slot they were put in: every shown row counts.
    int blocks = 0;
    for (int r = 0; r < RowCount(); ++r)
        for (int c = 0; c <= std::max(cols - 1, FPropsMaxCol); ++c)
            if (IsMergedCell(c, r) && IsBaseCell(c, r)) ++blocks;
    FMergeCount = blocks;
}

// ---- queries ------------------------------------------------------------------------------------

ui::TPoint TBaseGrid::BaseCell(int col, int row) const {
    return HasCellProperties(col, row) ? GetGridObject(col, row)->GetBaseCell(col, row)
                                       : ui::TPoint{col, row};
}

bool TBaseGrid::IsBaseCell(int col, int row) const {
    return !HasCellProperties(col, row) || GetGridObject(col, row)->IsBaseCell();
}

bool TBaseGrid::IsMergedCell(int col, int row) const {
    if (!HasCellProperties(col, row)) return false;
    const TCellProperties* props = GetGridObject(col, row);
    return props->CellSpanX() > 0 || props->CellSpanY() > 0;
}

bool TBaseGrid::IsMergedNonBaseCell(int col, int row) const {
    return IsMergedCell(col, row) && !GetGridObject(col, row)->IsBaseCell();
}

// Asks the base, not the cell: in a 2 by 2 block the cell under the base has a column offset of 0,
// yet its block does span columns.
bool TBaseGrid::IsXMergedCell(int col, int row) const {
    if (!HasCellProperties(col, row)) return false;
    const ui::TPoint base = BaseCell(col, row);
    const TCellProperties* props = GetGridObject(base.X, base.Y);
    return props && props->CellSpanX() > 0;
}

bool TBaseGrid::IsYMergedCell(int col, int row) const {
    if (!HasCellProperties(col, row)) return false;
    const ui::TPoint base = BaseCell(col, row);
    const TCellProperties* props = GetGridObject(base.X, base.Y);
    return props && props->CellSpanY() > 0;
}

// Gives the size of the block whichever of its cells is asked, in further columns and rows. A cell
// outside a block gives {0, 0}, not the stored -1.
ui::TPoint TBaseGrid::CellSpan(int col, int row) const {
    if (!HasCellProperties(col, row)) return {0, 0};
    const TCellProperties* props = GetGridObject(col, row);
    if (!props->InBlock()) return {0, 0};
    const ui::TPoint base = props->GetBaseCell(col, row);
    const TCellProperties* baseProps = GetGridObject(base.X, base.Y);
    if (!baseProps) return {0, 0};
    return {baseProps->CellSpanX(), baseProps->CellSpanY()};
}

// Tells how far the block reaches beyond this cell. With base (2,3) and span {2, 1}, cell (3,3)
// gives 2 + 2 - 3 = 1 column and 3 + 1 - 3 = 1 row.
ui::TPoint TBaseGrid::CellExt(int col, int row) const {
    if (!HasCellProperties(col, row)) return {0, 0};
    const TCellProperties* props = GetGridObject(col, row);
    if (!props->InBlock()) return {0, 0};
    const ui::TPoint base = props->GetBaseCell(col, row);
    const ui::TPoint span = CellSpan(col, row);
    return {base.X + span.X - col, base.Y + span.Y - row};
}

// Right and Bottom are the block's last column and row, not one past them.
ui::TRect TBaseGrid::FullCell(int col, int row) const {
    const ui::TPoint base = BaseCell(col, row);
    const ui::TPoint span = CellSpan(col, row);
    return {base.X, base.Y, base.X + span.X, base.Y + span.Y};
}

// RowCount() is the starting value and also the answer when no cell in the row spans rows.
int TBaseGrid::MinRowSpan(int row) const {
    int result = RowCount();
    for (int c = 0; c < ColCount(); ++c) {
        const int y = CellSpan(c, row).Y;
        if (y > 0 && y < result) result = y;
    }
    return result;
}

int TBaseGrid::MaxRowSpan(int row) const {
    int result = 0;
    for (int c = 0; c < ColCount(); ++c) result = std::max(result, CellSpan(c, row).Y);
    return result;
}

// Compares the columns where both rows lie in blocks that span rows; there an equal base row means
// the same block. Other columns are passed over. With no such column the result is false, and
// found tells that case from a mismatch.
bool TBaseGrid::RowSpanIdentical(int row1, int row2, bool* found) const {
    bool result = true, any = false;
    for (int c = 0; c < ColCount(); ++c) {
        if (CellSpan(c, row1).Y > 0 && CellSpan(c, row2).Y > 0) {
            any = true;
            if (BaseCell(c, row1).Y != BaseCell(c, row2).Y) {
                result = false;
                break;
            }
        }
    }
    if (found) *found = any;
    return result && any;
}

bool TBaseGrid::ColSpanIdentical(int col1, int col2, bool* found) const {
    bool result = true, any = false;
    for (int r = 0; r < RowCount(); ++r) {
        const ui::TPoint s1 = CellSpan(col1, r), s2 = CellSpan(col2, r);
        if (s1.X > 0 && s2.X > 0) {
            any = true;
            if (BaseCell(col1, r).X != BaseCell(col2, r).X) {
                result = false;
                break;
            }
        } else if (s1.X != s2.X) {
            // Stricter than the row version: a span of 2 against 0 ends the scan with false, and
            // found then speaks just for the rows read so far.
            result = false;
            break;
        }
    }
    if (found) *found = any;
    return result && any;
}

// True means the cell is its own base and the outputs repeat the input; false means they now point
// to the block's base.
bool TBaseGrid::ResolveBaseCell(int col, int row, int& baseCol, int& baseRow) const {
    baseCol = col;
    baseRow = row;
    if (!HasCellProperties(col, row)) return true;
    const TCellProperties* props = GetGridObject(col, row);
    if (props->IsBaseCell()) return true;
    const ui::TPoint base = props->GetBaseCell(col, row);
    baseCol = base.X;
    baseRow = base.Y;
    return false;
}

// ---- geometry -----------------------------------------------------------------------------------

ui::TRect TBaseGrid::CalcCellRect(int col, int row) const {
    // Sums sizes from the first cell, so a block corner scrolled out of view still gets a
    // position. With columns 50 wide, one fixed column, LeftCol 3 and origin.Left 50, column 4
    // starts at 200 - 150 + 50 = 100 and column 1 at 50 - 150 + 50 = -50.
    int x = 0, y = 0;
    for (int c = 0; c < col; ++c) x += ColWidths(c);
    for (int r = 0; r < row; ++r) y += RowHeights(r);
    ui::TRect rect{x, y, x + ColWidths(col), y + RowHeights(row)};
    int dx = 0, dy = 0;
    if (col >= FixedCols())
        for (int c = 0; c < LeftCol(); ++c) dx += ColWidths(c);
    if (row >= FixedRows())
        for (int r = 0; r < TopRow(); ++r) dy += RowHeights(r);
    rect = rect.Offset(-dx, -dy);
    ui::TRect origin = TObjStringGrid::CellRect(LeftCol(), TopRow());
    // Fixed cells do not scroll, so they take neither the scroll shift nor the origin of the
    // scrolled area.
    if (col < FixedCols()) origin.Left = 0;
    if (row < FixedRows()) origin.Top = 0;
    return rect.Offset(origin.Left, origin.Top);
}

namespace {
ui::TRect Union(const ui::TRect& a, const ui::TRect& b) {
    return {std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
            std::max(a.Bottom, b.Bottom)};
}
}  // namespace

// Takes and returns displayed columns but looks properties up by real column. The corners are
// inclusive, and a cell outside a block comes back as itself.
ui::TRect TBaseGrid::DisplayedBlock(int col, int row) const {
    const int rc = RealColIndex(col);
    const TCellProperties* props = HasCellProperties(rc, row) ? GetGridObject(rc, row) : nullptr;
    if (!props || !props->InBlock()) return {col, row, col, row};
    const ui::TPoint base = props->GetBaseCell(rc, row);
    const TCellProperties* baseProps =
        HasCellProperties(base.X, base.Y) ? GetGridObject(base.X, base.Y) : nullptr;
    const int sx = baseProps ? std::max(0, baseProps->CellSpanX()) : 0;
    const int sy = baseProps ? std::max(0, baseProps->CellSpanY()) : 0;
    // A hidden real column maps to the shown column after it: the block's first shown column for
    // its base, one past its last shown column for its far edge.
    const int far = base.X + sx;
    int right = DisplColIndex(far);
    // If real columns 2 to 4 are merged and 4 alone is hidden, DisplColIndex(4) gives 4, which
    // shows real column 5, so right drops to 3.
    if (RealColIndex(right) != far) --right;
    return {DisplColIndex(base.X), base.Y, std::max(right, col), base.Y + sy};
}

ui::TRect TBaseGrid::CellRect(int col, int row) const {
    const int rc = RealColIndex(col);
    if (HasCellProperties(rc, row)) {
        const TCellProperties* props = GetGridObject(rc, row);
        if (props->CellSpanX() != -1 || props->CellSpanY() != -1) {
            const ui::TRect block = DisplayedBlock(col, row);
            ui::TRect a = CalcCellRect(block.Left, block.Top);
            // A corner column of zero width gets one pixel, on the side facing into the block at
            // either end.
            if (a.Left == a.Right) a.Right += 1;
            ui::TRect b = CalcCellRect(block.Right, block.Bottom);
            if (b.Left == b.Right) b.Left -= 1;
            return Union(a, b);
        }
        if (props->Control()) return CalcCellRect(col, row);
    }
    const ui::TRect fr = TObjStringGrid::CellRect(col, row);
    return {fr.Left, fr.Top, fr.Left + ColWidths(col), fr.Top + RowHeights(row)};
}

ui::TPoint TBaseGrid::CellSize(int col, int row) const {
    const ui::TRect block = DisplayedBlock(col, row);
    const ui::TRect r = Union(CalcCellRect(block.Left, block.Top), CalcCellRect(block.Right, block.Bottom));
    return {r.Width(), r.Height()};
}

// For a merged cell CellRect gives the whole block, so one call repaints all of it.
void TBaseGrid::RepaintCell(int col, int row) {
    if (!HandleAllocated()) return;
    const ui::TRect r = CellRect(col, row);
    InvalidateRect(&r, true);
}

int TBaseGrid::FixedColsWidth() const {
    int w = 0;
    for (int c = 0; c < FixedCols(); ++c) w += ColWidths(c);
    return w;
}

int TBaseGrid::FixedRowsHeight() const {
    int h = 0;
    for (int r = 0; r < FixedRows(); ++r) h += RowHeights(r);
    return h;
}

void TBaseGrid::MoveCurrentCell(int col, int row) {
    if (col != Col()) SetCol(col);
    if (row != Row()) SetRow(row);
}

void TBaseGrid::MoveToBaseCell() {
    const int rc = RealColIndex(Col());
    if (!HasCellProperties(rc, Row())) return;
    const ui::TPoint base = BaseCell(rc, Row());
    // Back to a displayed column, as the current cell is kept in those while the base is found by
    // real column.
    MoveCurrentCell(DisplColIndex(base.X), base.Y);
}

// ---- keys, wheel, selection and scrolling ------------------------------------------------------

// Before the framework's one step: Right and Down go to the block's far edge, Left and Up to its
// base cell, so the step leaves the block on the side it was asked to.
void TBaseGrid::KeyDown(std::uint16_t& key, ui::TShiftState shift) {
    // The block in displayed columns: a hidden column inside it is no step of the keys.
    const bool hasProps = HasCellProperties(RealColIndex(Col()), Row());
    const ui::TRect block = DisplayedBlock(Col(), Row());
    const int bc = block.Left, br = block.Top;
    switch (key) {
        case ui::VK_NEXT:
            // With 20 rows, 1 fixed, 10 visible and TopRow 10, the sum is 10 + 10 - 1 + 1 = 20, so
            // the current row goes to 18, short of the hidden last row.
            if (RowCount() == VisibleRowCount() + TopRow() - FixedRows() + 1 && FHideLastRow &&
                RowCount() > 1)
                SetRow(RowCount() - 2);
            break;
        case ui::VK_RIGHT:
            if (hasProps) {
                const int last = block.Right;
                // In a block over columns 2 to 4, a plain step from 2 would land on 3 and
                // MoveToBaseCell would pull it back to 2. Going to 4 first lets the step reach 5.
                if (last >= Col() && Col() < ColCount() - 1 && bc < ColCount() - 1 && last < ColCount())
                    MoveCurrentCell(last, Row());
            }
            break;
        case ui::VK_DOWN:
            if (hasProps) {
                const int last = block.Bottom;
                if (last >= Row() && Row() < RowCount() - 1 && br < RowCount() - 1)
                    MoveCurrentCell(Col(), last);
            }
            break;
        case ui::VK_LEFT:
            // From a covered cell to the base column: the framework's step then lands just left
            // of the block (or stays on it at the first scrollable column).
            if (hasProps && bc < Col() && Col() > FixedCols() && bc >= FixedCols())
                MoveCurrentCell(bc, Row());
            break;
        case ui::VK_UP:
            if (hasProps && br < Row() && Row() > FixedRows() && br >= FixedRows())
                MoveCurrentCell(Col(), br);
            break;
        default: break;
    }
    TObjStringGrid::KeyDown(key, shift);
    // The step may have ended on a covered cell of another block.
    MoveToBaseCell();
}

bool TBaseGrid::DoMouseWheelDown(ui::TShiftState shift, ui::TPoint mousePos) {
    const bool result = TObjStringGrid::DoMouseWheelDown(shift, mousePos);
    // Tested after the framework's step: if the current row now lies further below TopRow than the
    // visible rows reach, the view scrolls one row more.
    if (VisibleRowCount() < Row() - TopRow() && Row() < RowCount() - 1 && FHideLastRow)
        SetTopRow(TopRow() + 1);
    MoveToBaseCell();
    return result;
}

bool TBaseGrid::DoMouseWheelUp(ui::TShiftState shift, ui::TPoint mousePos) {
    const bool result = TObjStringGrid::DoMouseWheelUp(shift, mousePos);
    MoveToBaseCell();
    return result;
}

bool TBaseGrid::SelectCell(int col, int row) {
    if (UseRightToLeftAlignment()) {
        const bool result = TObjStringGrid::SelectCell(col, row);
        Invalidate();
        return result;
    }
    // Col() and Row() still name the cell being left; it and the requested cell are both
    // repainted, each with its whole block.
    RepaintCell(Col(), Row());
    const bool result = TObjStringGrid::SelectCell(col, row);
    RepaintCell(col, row);
    return result;
}

void TBaseGrid::TopLeftChanged() {
    TObjStringGrid::TopLeftChanged();
    // Merged fixed cells are repainted whole after a scroll, since their blocks can reach across
    // the rows or columns that moved.
    RepaintMergedFixedCols();
    RepaintMergedFixedRows();
}

void TBaseGrid::RepaintMergedFixedCols() {
    if (FixedCols() <= 0) return;
    // The bound takes in one row past the visible count, and the check on RowCount() stops it at
    // the last row.
    for (int r = TopRow(); r <= TopRow() + VisibleRowCount() && r < RowCount(); ++r)
        for (int c = 0; c < FixedCols(); ++c)
            if (IsMergedCell(RealColIndex(c), r)) RepaintCell(c, r);
}

void TBaseGrid::RepaintMergedFixedRows() {
    if (FixedRows() <= 0) return;
    for (int c = LeftCol(); c <= LeftCol() + VisibleColCount() && c < ColCount(); ++c)
        for (int r = 0; r < FixedRows(); ++r)
            if (IsMergedCell(RealColIndex(c), r)) RepaintCell(c, r);
}

}  // namespace grid
