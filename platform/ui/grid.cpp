// The framework grid: counts and sizes, the current cell, selection and top-left cell, geometry,
// window scroll bars on the 0..127 scale, and the paint loop.
#include "platform/rtl/numeric.h"
#include "platform/ui/application.h"
#include "platform/ui/grids.h"
#include "platform/ui/screen.h"
#include "platform/ui/timers.h"

#include <algorithm>
#include <cstdlib>

namespace ui {

namespace {

using rtl::MulDiv;

// Thumb positions are proportions of the scroll distance, not row or column numbers:
// UpdateScrollPos converts a top-left cell to this scale and ModifyScrollBar converts back. With
// more than 128 scroll steps, neighbouring rows can share one thumb position.
constexpr int ScrollBarMax = 127;

[[noreturn]] void GridError(const char* text) {
    throw EInvalidGridOperation(text);
}

}  // namespace

// The size tables must match the counts before anything measures the grid, because the geometry
// code indexes them by column and row without a check of its own. They are therefore filled before
// Initialize and SetBounds.
TCustomGrid::TCustomGrid(TComponent* owner) : TCustomControl(owner) {
    // The grid fires Click itself when the current cell moved (not on every release).
    SetControlStyle((ControlStyle() | csOpaque) & ~csClickEvents);
    SetTabStop(true);
    FColWidths.assign(static_cast<std::size_t>(FColCount), FDefaultColWidth);
    FRowHeights.assign(static_cast<std::size_t>(FRowCount), FDefaultRowHeight);
    Initialize();
    SetBounds(0, 0, 320, 120);
}

TCustomGrid::~TCustomGrid() {
    // A timer still registered for this object must not outlive it.
    KillTimersOf(this);
}

// ---- metrics ----------------------------------------------------------------------------------

const TGridMetrics& TCustomGrid::Metrics() const {
    // A table set through SetMetrics wins. Otherwise the scroll bar size is read from the system
    // again on each call, so a changed system setting is picked up. The returned reference to an
    // own table ends with the next SetMetrics.
    if (FMetricsTable) return *FMetricsTable;
    FScreenMetrics.ScrollBarSize = GetSystemMetrics(SM_CXVSCROLL);
    return FScreenMetrics;
}

// The grid keeps its own copy, so the caller's table may go away afterwards. Null drops the copy
// and returns to the screen's values. The bar size alters the room for cells, which is why the
// scroll range is worked out again before the repaint.
void TCustomGrid::SetMetrics(const TGridMetrics* table) {
    FMetricsTable = table ? std::make_unique<TGridMetrics>(*table) : nullptr;
    FBars.SetBarSize(table ? table->ScrollBarSize : 0);
    UpdateScrollRange();
    InvalidateGrid();
}

TRect TCustomGrid::NonClientInsets() const {
    // The bars' insets are added to those of the base class, so border and bars both take their
    // share.
    TRect r = TCustomControl::NonClientInsets();
    const TRect bars = FBars.Insets();
    return {r.Left + bars.Left, r.Top + bars.Top, r.Right + bars.Right, r.Bottom + bars.Bottom};
}

// ---- counts -----------------------------------------------------------------------------------

void TCustomGrid::Initialize() {
    // Everything starts at the first cell that is not fixed. The scroll bars are left alone here,
    // so SetFixedCols and SetFixedRows update them after the call.
    FTopLeft = {FFixedCols, FFixedRows};
    FCurrent = FTopLeft;
    FAnchor = FCurrent;
    // In row selection the anchor sits in the last column and the current cell in the first
    // scrolled one, so that Selection spans the whole row.
    if (FOptions & goRowSelect) FAnchor.X = FColCount - 1;
}

// Both counts must be at least 1, which SetColCount and SetRowCount ensure; the clamps below need
// a highest index of 0 or more. The order matters: size tables first, then fixed counts, then
// cells, then the top-left cell, since each step relies on the ones before it.
void TCustomGrid::ChangeSize(int newColCount, int newRowCount) {
    const int oldCols = FColCount, oldRows = FRowCount;
    if (newColCount == oldCols && newRowCount == oldRows) return;
    if (FEditorMode) HideEditor();
    FColCount = newColCount;
    FRowCount = newRowCount;
    // Columns that remain keep their widths, and only added ones get the default.
    FColWidths.resize(static_cast<std::size_t>(FColCount), FDefaultColWidth);
    FRowHeights.resize(static_cast<std::size_t>(FRowCount), FDefaultRowHeight);
    // At least one column stays unfixed. Going from 10 columns with 5 fixed to 3 columns leaves 2
    // fixed, and a current cell in column 7 then lands in column 2.
    if (FFixedCols > FColCount - 1) FFixedCols = std::max(0, FColCount - 1);
    if (FFixedRows > FRowCount - 1) FFixedRows = std::max(0, FRowCount - 1);
    auto clampCell = [&](TGridCoord& c) {
        c.X = std::clamp(c.X, FFixedCols, FColCount - 1);
        c.Y = std::clamp(c.Y, FFixedRows, FRowCount - 1);
    };
    clampCell(FCurrent);
    clampCell(FAnchor);
    // MaxTopLeft measures with the new counts and sizes, so it can be asked only now.
    const TGridCoord max = MaxTopLeft();
    FTopLeft.X = std::clamp(FTopLeft.X, FFixedCols, std::max(FFixedCols, max.X));
    FTopLeft.Y = std::clamp(FTopLeft.Y, FFixedRows, std::max(FFixedRows, max.Y));
    // The hook gets the old counts and already sees the new ones in the grid, with the cells back
    // in range.
    SizeChanged(oldCols, oldRows);
    UpdateScrollRange();
    InvalidateGrid();
}

void TCustomGrid::SetColCount(int value) {
    ChangeSize(std::max(1, value), FRowCount);
}

void TCustomGrid::SetRowCount(int value) {
    ChangeSize(FColCount, std::max(1, value));
}

// Both checks come before any change, so a refused value leaves the grid as it was. An accepted
// one sends the current cell, the selection and the scroll position back to the start, because the
// old ones may now lie among the fixed columns.
void TCustomGrid::SetFixedCols(int value) {
    if (value < 0) GridError(GridIndexErrorText);
    if (value >= FColCount) GridError(FixedColCountErrorText);
    if (FEditorMode) HideEditor();
    FFixedCols = value;
    Initialize();
    UpdateScrollRange();
    InvalidateGrid();
}

void TCustomGrid::SetFixedRows(int value) {
    if (value < 0) GridError(GridIndexErrorText);
    if (value >= FRowCount) GridError(FixedRowCountErrorText);
    if (FEditorMode) HideEditor();
    FFixedRows = value;
    Initialize();
    UpdateScrollRange();
    InvalidateGrid();
}

// ---- sizes ------------------------------------------------------------------------------------

void TCustomGrid::SetDefaultColWidth(int value) {
    // Setting the default overwrites every column's own width, not just those still at the old
    // default.
    FDefaultColWidth = std::max(0, value);
    std::fill(FColWidths.begin(), FColWidths.end(), FDefaultColWidth);
    ColWidthsChanged();
}

void TCustomGrid::SetDefaultRowHeight(int value) {
    FDefaultRowHeight = std::max(0, value);
    std::fill(FRowHeights.begin(), FRowHeights.end(), FDefaultRowHeight);
    RowHeightsChanged();
}

void TCustomGrid::ChangeScale(int m, int d) {
    TCustomControl::ChangeScale(m, d);
    if (m == d || d == 0) return;
    // The defaults reset every size: each column and row gets its own old size scaled after.
    const std::vector<int> widths = FColWidths, heights = FRowHeights;
    // Scaling by 3/2 with a default of 64 and one column of 100 first sets every column to 96; the
    // loop below then gives that column 150 from the copy. Without the copy its own width would be
    // lost here.
    SetDefaultColWidth(rtl::MulDiv(FDefaultColWidth, m, d));
    SetDefaultRowHeight(rtl::MulDiv(FDefaultRowHeight, m, d));
    for (std::size_t i = 0; i < widths.size(); ++i)
        SetColWidths(static_cast<int>(i), rtl::MulDiv(widths[i], m, d));
    for (std::size_t i = 0; i < heights.size(); ++i)
        SetRowHeights(static_cast<int>(i), rtl::MulDiv(heights[i], m, d));
}

int TCustomGrid::ColWidths(int index) const {
    // Reading outside the range gives the default width, while SetColWidths throws for the same
    // index.
    if (index < 0 || index >= FColCount) return FDefaultColWidth;
    return FColWidths[static_cast<std::size_t>(index)];
}

int TCustomGrid::RowHeights(int index) const {
    if (index < 0 || index >= FRowCount) return FDefaultRowHeight;
    return FRowHeights[static_cast<std::size_t>(index)];
}

void TCustomGrid::SetColWidths(int index, int value) {
    if (index < 0 || index >= FColCount) GridError(GridIndexErrorText);
    value = std::max(0, value);
    // An unchanged width ends here and so avoids a new scroll range and a full repaint.
    if (FColWidths[static_cast<std::size_t>(index)] == value) return;
    FColWidths[static_cast<std::size_t>(index)] = value;
    ColWidthsChanged();
}

void TCustomGrid::SetRowHeights(int index, int value) {
    if (index < 0 || index >= FRowCount) GridError(GridIndexErrorText);
    value = std::max(0, value);
    if (FRowHeights[static_cast<std::size_t>(index)] == value) return;
    FRowHeights[static_cast<std::size_t>(index)] = value;
    RowHeightsChanged();
}

void TCustomGrid::SetGridLineWidth(int value) {
    value = std::max(0, value);
    if (value == FGridLineWidth) return;
    FGridLineWidth = value;
    UpdateScrollRange();
    InvalidateGrid();
}

void TCustomGrid::SetDefaultDrawing(bool value) {
    if (value == FDefaultDrawing) return;
    FDefaultDrawing = value;
    InvalidateGrid();
}

void TCustomGrid::SetFixedColor(TColor value) {
    if (value == FFixedColor) return;
    FFixedColor = value;
    InvalidateGrid();
}

void TCustomGrid::SetOptions(TGridOptions value) {
    if (value == FOptions) return;
    const TGridOptions old = FOptions;
    // The new options are stored before the steps below, since HideEditor, SetEditorMode and the
    // geometry may consult them.
    FOptions = value;
    // The exclusive or is non-zero only when row selection was switched, so other option changes
    // leave the selection alone. Switching it on selects the current row from the first scrolled
    // column to the last; switching it off shrinks the selection to the current cell.
    if ((old ^ value) & goRowSelect) {
        if (value & goRowSelect) {
            FAnchor = {FColCount - 1, FCurrent.Y};
            FCurrent.X = FFixedCols;
        } else {
            FAnchor = FCurrent;
        }
    }
    if (!(value & goEditing) && FEditorMode) HideEditor();
    // The editor opens by itself only when both options are set and it is not open already.
    if ((value & goAlwaysShowEditor) && (value & goEditing) && !FEditorMode) SetEditorMode(true);
    UpdateScrollRange();
    InvalidateGrid();
}

void TCustomGrid::SetScrollBars(TScrollStyle value) {
    if (value == FScrollBars) return;
    FScrollBars = value;
    UpdateScrollRange();
    // UpdateScrollRange leaves a bar alone while its range stays the same, so a bar that is no
    // longer wanted is hidden explicitly.
    if (value != ssVertical && value != ssBoth) FBars.ShowScrollBar(SB_VERT, false);
    if (value != ssHorizontal && value != ssBoth) FBars.ShowScrollBar(SB_HORZ, false);
}

// ---- geometry ---------------------------------------------------------------------------------

namespace {
int LineWidthOf(TGridOptions options, bool cols, int width) {
    // Either of the two options reserves the line width along the whole axis, so fixed and
    // scrolled cells share the same spacing. Which of the lines are really drawn is decided in
    // Paint.
    const TGridOptions lines = cols ? (goVertLine | goFixedVertLine) : (goHorzLine | goFixedHorzLine);
    return (options & lines) ? width : 0;
}
}  // namespace

int TCustomGrid::Extent(bool cols) const {
    return cols ? ClientWidth() : ClientHeight();
}

// Adds up the sizes and lines of the cells from `from` up to but not including `to`; an empty or
// reversed range gives 0. Three rows of 20 with lines of 1 give 63.
int TCustomGrid::AxisSpan(bool cols, int from, int to) const {
    const int lw = LineWidthOf(FOptions, cols, FGridLineWidth);
    const auto& sizes = cols ? FColWidths : FRowHeights;
    long long sum = 0;
    for (int i = from; i < to; ++i) sum += sizes[static_cast<std::size_t>(i)] + lw;
    // The sum is held to half the int range, so that callers can add or subtract two spans without
    // overflow.
    return static_cast<int>(std::clamp<long long>(sum, INT32_MIN / 2, INT32_MAX / 2));
}

int TCustomGrid::FixedExtent(bool cols) const {
    return AxisSpan(cols, 0, cols ? FFixedCols : FFixedRows);
}

// Fixed columns are measured from the left edge, the others from the top-left column. A column
// scrolled out of view gets a position before the end of the fixed part, possibly negative: with
// 21 pixels per column, one fixed column and column 5 leftmost, column 3 is at 21 - 42 = -21.
// FColCount is allowed too and gives the end of the last column.
int TCustomGrid::ColumnLeft(int col) const {
    if (col < FFixedCols) return AxisSpan(true, 0, col);
    const int fixed = FixedExtent(true);
    return col >= FTopLeft.X ? fixed + AxisSpan(true, FTopLeft.X, col)
                             : fixed - AxisSpan(true, col, FTopLeft.X);
}

int TCustomGrid::RowTop(int row) const {
    if (row < FFixedRows) return AxisSpan(false, 0, row);
    const int fixed = FixedExtent(false);
    return row >= FTopLeft.Y ? fixed + AxisSpan(false, FTopLeft.Y, row)
                             : fixed - AxisSpan(false, row, FTopLeft.Y);
}

// Counts only the scrolled columns that fit completely, their line included. With one fixed column
// and 21 pixels each, a width of 105 gives 4 and a width of 100 gives 3.
int TCustomGrid::VisibleColCount() const {
    const int lw = LineWidthOf(FOptions, true, FGridLineWidth);
    const int extent = Extent(true);
    int x = FixedExtent(true), n = 0;
    for (int c = FTopLeft.X; c < FColCount; ++c) {
        x += FColWidths[static_cast<std::size_t>(c)] + lw;
        if (x > extent) break;
        ++n;
    }
    return n;
}

int TCustomGrid::VisibleRowCount() const {
    const int lw = LineWidthOf(FOptions, false, FGridLineWidth);
    const int extent = Extent(false);
    int y = FixedExtent(false), n = 0;
    for (int r = FTopLeft.Y; r < FRowCount; ++r) {
        y += FRowHeights[static_cast<std::size_t>(r)] + lw;
        if (y > extent) break;
        ++n;
    }
    return n;
}

// Finds the furthest useful scroll position by walking back from the last cell while whole cells
// still fit beside the fixed ones. With 10 rows of 21 pixels, one of them fixed, and 84 pixels
// left for the rest, four rows fit and the result is row 6, showing rows 6 to 9.
TGridCoord TCustomGrid::MaxTopLeft() const {
    auto axis = [&](bool cols) {
        const int count = cols ? FColCount : FRowCount;
        const int fixed = cols ? FFixedCols : FFixedRows;
        const int lw = LineWidthOf(FOptions, cols, FGridLineWidth);
        const auto& sizes = cols ? FColWidths : FRowHeights;
        const int room = Extent(cols) - FixedExtent(cols) - ScrollRoomInset(cols);
        int used = 0, top = count;
        while (top > fixed) {
            const int s = sizes[static_cast<std::size_t>(top - 1)] + lw;
            if (used + s > room) break;
            used += s;
            --top;
        }
        // If not even the last cell fits, the walk ends at `count`; the clamp turns that into the
        // last index, so the last cell can still be reached.
        return std::clamp(top, fixed, std::max(fixed, count - 1));
    };
    return {axis(true), axis(false)};
}

// The last column's end may lie beyond the client area or well inside it, and the smaller of the
// two is the part the cells really cover.
int TCustomGrid::GridWidth() const {
    return std::min(ClientWidth(), ColumnLeft(FColCount));
}

int TCustomGrid::GridHeight() const {
    return std::min(ClientHeight(), RowTop(FRowCount));
}

// The result is empty for a cell out of range, scrolled away or beyond the client area. Otherwise
// it is the cell without its grid line, cut off at the client's right and bottom edge.
TRect TCustomGrid::CellRect(int col, int row) const {
    if (col < 0 || row < 0 || col >= FColCount || row >= FRowCount) return {};
    if ((col >= FFixedCols && col < FTopLeft.X) || (row >= FFixedRows && row < FTopLeft.Y)) return {};
    // Walks only the lines in view, so asking for a cell far out of view costs no more than one
    // that is shown (a write to any cell asks).
    auto start = [&](bool cols, int i) {
        const int fixed = cols ? FFixedCols : FFixedRows;
        const int extent = Extent(cols);
        if (i < fixed) {
            const int pos = AxisSpan(cols, 0, i);
            return pos < extent ? pos : -1;
        }
        const int lw = LineWidthOf(FOptions, cols, FGridLineWidth);
        const auto& sizes = cols ? FColWidths : FRowHeights;
        int pos = FixedExtent(cols);
        for (int k = cols ? FTopLeft.X : FTopLeft.Y; k < i && pos < extent; ++k)
            pos += sizes[static_cast<std::size_t>(k)] + lw;
        return pos < extent ? pos : -1;
    };
    const int x = start(true, col);
    // The row is not measured when the column is already out of view.
    const int y = x < 0 ? -1 : start(false, row);
    if (x < 0 || y < 0) return {};
    TRect r{x, y, x + FColWidths[static_cast<std::size_t>(col)],
            y + FRowHeights[static_cast<std::size_t>(row)]};
    r.Right = std::min(r.Right, ClientWidth());
    r.Bottom = std::min(r.Bottom, ClientHeight());
    return r;
}

TGridCoord TCustomGrid::MouseCoord(int x, int y) const {
    auto axis = [&](bool cols, int p) {
        // A point outside the client area never hits a cell, even if a partly shown cell would
        // reach there.
        if (p < 0 || p >= Extent(cols)) return -1;
        const int count = cols ? FColCount : FRowCount;
        const int fixed = cols ? FFixedCols : FFixedRows;
        const int lw = LineWidthOf(FOptions, cols, FGridLineWidth);
        const auto& sizes = cols ? FColWidths : FRowHeights;
        const int start = cols ? FTopLeft.X : FTopLeft.Y;
        int pos = 0;
        // The first pass covers the fixed cells and the second continues at the same pixel
        // position with the top-left cell. With rows of 21 pixels, one fixed and row 5 on top, y =
        // 30 passes the fixed row, which ends at 21, and hits row 5, which ends at 42.
        for (int pass = 0; pass < 2; ++pass) {
            for (int i = pass == 0 ? 0 : start; i < (pass == 0 ? fixed : count); ++i) {
                // The line after a cell counts as part of that cell, so a click on it is not lost.
                // A cell of size 0 without a line can never be hit.
                const int end = pos + sizes[static_cast<std::size_t>(i)] + lw;
                if (p < end) return i;
                pos = end;
                if (pos >= Extent(cols)) return -1;
            }
        }
        return -1;
    };
    TGridCoord c{axis(true, x), axis(false, y)};
    // A miss in one axis makes the whole result a miss, so callers need to test only one of the
    // two values.
    if (c.X < 0 || c.Y < 0) return {-1, -1};
    return c;
}

void TCustomGrid::MouseToCell(int x, int y, int& col, int& row) const {
    const TGridCoord c = MouseCoord(x, y);
    col = c.X;
    row = c.Y;
}

// ---- current cell and selection ---------------------------------------------------------------

TGridRect TCustomGrid::Selection() const {
    // Anchor and current cell may lie in any order, so the smaller value of each axis becomes the
    // left or top side.
    return {std::min(FAnchor.X, FCurrent.X), std::min(FAnchor.Y, FCurrent.Y), std::max(FAnchor.X, FCurrent.X),
            std::max(FAnchor.Y, FCurrent.Y)};
}

void TCustomGrid::SetSelection(const TGridRect& value) {
    const TGridRect old = Selection();
    // The top-left corner becomes the anchor and the bottom-right one the current cell. SelectCell
    // is not asked, the view does not scroll and Click is not fired.
    FAnchor = {value.Left, value.Top};
    FCurrent = {value.Right, value.Bottom};
    SelectionMoved(old);
}

void TCustomGrid::SetCol(int value) {
    if (value != FCurrent.X) FocusCell(value, FCurrent.Y, true);
}

void TCustomGrid::SetRow(int value) {
    if (value != FCurrent.Y) FocusCell(FCurrent.X, value, true);
}

// The path for moves that count as a click. MoveCurrent may have hidden the editor, so UpdateEdit
// comes after it; Click comes last, so its handler sees the new cell. A refused move does neither.
void TCustomGrid::FocusCell(int col, int row, bool moveAnchor) {
    if (!MoveCurrent(col, row, moveAnchor, true)) return;
    UpdateEdit();
    Click();
}

// Moves the current cell like FocusCell, but leaves the editor unplaced and fires no Click.
void TCustomGrid::MoveColRow(int col, int row, bool moveAnchor, bool show) {
    MoveCurrent(col, row, moveAnchor, show);
}

// The common step behind changes of the current cell. An index out of range throws, and a refusal
// by SelectCell returns false; both happen before anything has changed.
bool TCustomGrid::MoveCurrent(int col, int row, bool moveAnchor, bool show) {
    if (col < 0 || row < 0 || col >= FColCount || row >= FRowCount) GridError(GridIndexErrorText);
    if (!SelectCell(col, row)) return false;
    // The old selection is taken before the first change, because SelectionMoved has to repaint
    // the area it leaves.
    const TGridRect old = Selection();
    FCurrent = {col, row};
    if (!(FOptions & goAlwaysShowEditor)) HideEditor();
    // Without range selection the anchor follows, so the selection cannot grow beyond one cell, or
    // one row in row selection.
    if (moveAnchor || !(FOptions & goRangeSelect)) {
        FAnchor = FCurrent;
        if (FOptions & goRowSelect) FAnchor.X = FColCount - 1;
    }
    // The current cell returns to the first scrolled column before ClampInView, so a move in row
    // selection also scrolls the view back to the left.
    if (FOptions & goRowSelect) FCurrent.X = FFixedCols;
    if (show) ClampInView(FCurrent);
    SelectionMoved(old);
    return true;
}

// Extends the selection from the anchor's side: the current cell stays and the anchor goes to
// `cell`, which is scrolled into view. Without range selection there is nothing to extend, so it
// becomes an ordinary move.
void TCustomGrid::MoveAnchor(TGridCoord cell) {
    if (!(FOptions & goRangeSelect)) {
        MoveCurrent(cell.X, cell.Y, true, true);
        return;
    }
    const TGridRect old = Selection();
    FAnchor = cell;
    if (FOptions & goRowSelect) FAnchor.X = FColCount - 1;
    ClampInView(cell);
    SelectionMoved(old);
}

void TCustomGrid::SelectionMoved(const TGridRect& oldSel) {
    if (!HandleAllocated()) return;
    // Turns a cell range into pixels, cut to the client area. The right and bottom sides are the
    // start of the next cell, so the last grid line is included.
    auto box = [&](const TGridRect& g) {
        TRect r;
        const int l = std::clamp(g.Left, 0, FColCount - 1), rr = std::clamp(g.Right, 0, FColCount - 1);
        const int t = std::clamp(g.Top, 0, FRowCount - 1), b = std::clamp(g.Bottom, 0, FRowCount - 1);
        r.Left = std::max(0, ColumnLeft(l));
        r.Top = std::max(0, RowTop(t));
        r.Right = std::min(ClientWidth(), ColumnLeft(rr + 1));
        r.Bottom = std::min(ClientHeight(), RowTop(b + 1));
        return r;
    };
    // Old and new area are marked separately, so a jump between distant cells does not repaint
    // everything between them.
    const TRect a = box(oldSel), b = box(Selection());
    if (!a.IsEmpty()) InvalidateRect(&a, false);
    if (!b.IsEmpty()) InvalidateRect(&b, false);
}

// ---- top-left cell and scrolling --------------------------------------------------------------

void TCustomGrid::SetTopRow(int value) {
    if (value != FTopLeft.Y) MoveTopLeft(FTopLeft.X, value);
}

void TCustomGrid::SetLeftCol(int value) {
    if (value != FTopLeft.X) MoveTopLeft(value, FTopLeft.Y);
}

// Scrolling by code or by bar comes through here. The wish is clamped first, so callers may pass
// values out of range, and a position that does not change costs no repaint. TopLeftChanged runs
// last, when bars and editor already match the new position.
void TCustomGrid::MoveTopLeft(int left, int top) {
    const TGridCoord max = MaxTopLeft();
    left = std::clamp(left, FFixedCols, std::max(FFixedCols, max.X));
    top = std::clamp(top, FFixedRows, std::max(FFixedRows, max.Y));
    if (left == FTopLeft.X && top == FTopLeft.Y) return;
    FTopLeft = {left, top};
    UpdateScrollPos();
    InvalidateGrid();
    UpdateEdit();
    TopLeftChanged();
}

// Scrolls no further than needed to show `cell`, each axis on its own. A fixed cell is in view
// anyway, so its axis stays where it is.
void TCustomGrid::ClampInView(TGridCoord cell) {
    if (!HandleAllocated() && ClientWidth() <= 0) return;
    auto axis = [&](bool cols, int c, int cur) {
        const int fixed = cols ? FFixedCols : FFixedRows;
        if (c < fixed) return cur;
        // A cell before the visible part becomes the first one shown.
        if (c < cur) return c;
        const int lw = LineWidthOf(FOptions, cols, FGridLineWidth);
        const auto& sizes = cols ? FColWidths : FRowHeights;
        const int room = Extent(cols) - FixedExtent(cols);
        // The cell is in view when everything from `cur` to it fits.
        if (AxisSpan(cols, cur, c + 1) <= room) return cur;
        // A cell beyond the visible part becomes the last one shown: the walk goes back from it
        // while cells still fit. With 84 pixels of room, rows of 21 and row 7 wanted, rows 7, 6, 5
        // and 4 fill the room and row 4 becomes the top.
        int used = 0, top = c + 1;
        while (top > fixed) {
            const int s = sizes[static_cast<std::size_t>(top - 1)] + lw;
            // The wanted cell itself is taken even when it is larger than the room; only the cells
            // before it must fit.
            if (used + s > room && top <= c) break;
            used += s;
            --top;
        }
        return std::min(c, std::max(top, fixed));
    };
    MoveTopLeft(axis(true, cell.X, FTopLeft.X), axis(false, cell.Y, FTopLeft.Y));
}

void TCustomGrid::UpdateScrollPos() {
    const TGridCoord max = MaxTopLeft();
    if (FScrollBars == ssVertical || FScrollBars == ssBoth) {
        // The scrolled distance is set in relation to the largest possible one. With one fixed
        // row, a last top row of 255 and row 129 on top, this gives 128 * 127 / 254 = 64. When
        // nothing can scroll, the test avoids a division by zero.
        const int pos =
            max.Y > FFixedRows ? MulDiv(FTopLeft.Y - FFixedRows, ScrollBarMax, max.Y - FFixedRows) : 0;
        if (FBars.GetScrollPos(SB_VERT) != pos) FBars.SetScrollPos(SB_VERT, pos);
    }
    if (FScrollBars == ssHorizontal || FScrollBars == ssBoth) {
        const int pos =
            max.X > FFixedCols ? MulDiv(FTopLeft.X - FFixedCols, ScrollBarMax, max.X - FFixedCols) : 0;
        if (FBars.GetScrollPos(SB_HORZ) != pos) FBars.SetScrollPos(SB_HORZ, pos);
    }
}

void TCustomGrid::UpdateScrollRange() {
    // Changing a bar can change the client size and so lead back here through Resize. The flag
    // stops that nested call, and the second round below takes up the new size.
    if (FScrollingUpdate) return;
    FScrollingUpdate = true;
    // Two rounds: a bar that appears narrows the client area and may make the other one needed.
    for (int round = 0; round < 2; ++round) {
        const TGridCoord max = MaxTopLeft();
        // Only a change of the range decides the bar again, so a bar shown or hidden on purpose
        // (ShowScrollBar) stays so while the range stays.
        auto apply = [&](int bar, bool wanted, bool scrollable) {
            TScrollInfo info;
            // A range of 0 stands for a bar that is not wanted or has nothing to scroll.
            const int range = (wanted && scrollable) ? ScrollBarMax : 0;
            if (FBars.GetScrollInfo(bar, info) && info.nMin == 0 && info.nMax == range && info.nPage == 0)
                return;
            info.fMask = SIF_RANGE | SIF_PAGE;
            info.nMin = 0;
            info.nMax = range;
            info.nPage = 0;
            FBars.SetScrollInfo(bar, info);
        };
        apply(SB_VERT, FScrollBars == ssVertical || FScrollBars == ssBoth, max.Y > FFixedRows);
        apply(SB_HORZ, FScrollBars == ssHorizontal || FScrollBars == ssBoth, max.X > FFixedCols);
    }
    const TGridCoord max = MaxTopLeft();
    if (FTopLeft.X > max.X || FTopLeft.Y > max.Y) {
        // After growth of the client area or loss of cells, the view may stand beyond the last
        // useful position. The flag is lowered for the move, so that a hook called from
        // MoveTopLeft can still update the range.
        FScrollingUpdate = false;
        MoveTopLeft(std::min(FTopLeft.X, max.X), std::min(FTopLeft.Y, max.Y));
        FScrollingUpdate = true;
    }
    UpdateScrollPos();
    FScrollingUpdate = false;
}

void TCustomGrid::ModifyScrollBar(int bar, int code, int pos) {
    const bool vert = bar == SB_VERT;
    const TGridCoord max = MaxTopLeft();
    const int fixed = vert ? FFixedRows : FFixedCols;
    const int cur = vert ? FTopLeft.Y : FTopLeft.X;
    // A page is at least one line, so paging still advances when a single cell fills the whole
    // view.
    const int page = std::max(1, vert ? VisibleRowCount() : VisibleColCount());
    const int count = vert ? FRowCount : FColCount;
    int target = cur;
    // Maps the thumb back to a cell: 0 gives the first scrolled one and 127 gives `count - page`.
    // With 100 rows, one fixed and 10 visible, 127 leads to 89 + 1 = 90, so rows 90 to 99 show.
    auto fromPos = [&](int p) { return MulDiv(p, count - page - fixed, ScrollBarMax) + fixed; };
    switch (code) {
        case SB_LINEUP: target = cur - 1; break;
        case SB_LINEDOWN: target = cur + 1; break;
        case SB_PAGEUP: target = cur - page; break;
        case SB_PAGEDOWN: target = cur + page; break;
        case SB_THUMBPOSITION: target = fromPos(pos); break;
        case SB_THUMBTRACK:
            // Without thumb tracking the target stays the current position, so the view waits for
            // the thumb's release.
            if (FOptions & goThumbTracking) target = fromPos(pos);
            break;
        case SB_TOP: target = fixed; break;
        case SB_BOTTOM: target = vert ? max.Y : max.X; break;
        default: break;
    }
    if (vert)
        MoveTopLeft(FTopLeft.X, target);
    else
        MoveTopLeft(target, FTopLeft.Y);
    // At the end of a drag the thumb is put where the top-left cell says. MoveTopLeft returns
    // early if the cell did not change, and the thumb would otherwise stay where it was dropped.
    if (code == SB_THUMBPOSITION || code == SB_ENDSCROLL) UpdateScrollPos();
}

void TCustomGrid::Resize() {
    TCustomControl::Resize();
    UpdateScrollRange();
    // The cell under the editor may have moved or been cut off differently.
    if (FEditorMode) UpdateEdit();
}

// ---- invalidation -----------------------------------------------------------------------------

void TCustomGrid::InvalidateGrid() {
    Invalidate();
}

void TCustomGrid::InvalidateCell(int col, int row) {
    // Nothing to mark without a window or while redrawing is off (a bulk write): the cell's place
    // is not worth working out.
    if (!HandleAllocated() || !RedrawEnabled()) return;
    const TRect r = CellRect(col, row);
    if (r.IsEmpty()) return;
    const TRect withLines = r.Inflate(0, 0);
    // The cell's rectangle leaves out its grid line, so the area is widened to the right and
    // downwards to repaint that too.
    const TRect full{withLines.Left, withLines.Top, withLines.Right + FGridLineWidth,
                     withLines.Bottom + FGridLineWidth};
    InvalidateRect(&full, false);
}

void TCustomGrid::InvalidateRow(int row) {
    if (row < 0 || row >= FRowCount) return;
    const int y = RowTop(row);
    const TRect r{0, y, ClientWidth(), y + RowHeights(row) + FGridLineWidth};
    if (r.Bottom > 0 && r.Top < ClientHeight()) InvalidateRect(&r, false);
}

void TCustomGrid::InvalidateCol(int col) {
    if (col < 0 || col >= FColCount) return;
    const int x = ColumnLeft(col);
    const TRect r{x, 0, x + ColWidths(col) + FGridLineWidth, ClientHeight()};
    if (r.Right > 0 && r.Left < ClientWidth()) InvalidateRect(&r, false);
}

// ---- rows and columns -------------------------------------------------------------------------

void TCustomGrid::MoveColumn(int from, int to) {
    if (from == to) return;
    if (from < 0 || to < 0 || from >= FColCount || to >= FColCount) GridError(GridIndexErrorText);
    if (FEditorMode) HideEditor();
    const int w = FColWidths[static_cast<std::size_t>(from)];
    FColWidths.erase(FColWidths.begin() + from);
    FColWidths.insert(FColWidths.begin() + to, w);
    ColumnMoved(from, to);
    ColWidthsChanged();
    InvalidateGrid();
}

void TCustomGrid::MoveRow(int from, int to) {
    if (from == to) return;
    if (from < 0 || to < 0 || from >= FRowCount || to >= FRowCount) GridError(GridIndexErrorText);
    if (FEditorMode) HideEditor();
    const int h = FRowHeights[static_cast<std::size_t>(from)];
    FRowHeights.erase(FRowHeights.begin() + from);
    FRowHeights.insert(FRowHeights.begin() + to, h);
    RowMoved(from, to);
    RowHeightsChanged();
    InvalidateGrid();
}

// Moves the heights in `first` up to but not including `last` so that the one at `middle` comes
// first; 10, 20, 30, 40 with 0, 1, 4 become 20, 30, 40, 10. Only heights move, RowMoved is not
// called. An empty part on either side of `middle` means nothing to do.
void TCustomGrid::RotateRowHeights(int first, int middle, int last) {
    last = std::min(last, FRowCount);
    if (first < 0 || first >= middle || middle >= last) return;
    const auto b = FRowHeights.begin();
    // The search looks for two neighbours that differ. If there are none, all heights are equal
    // and the rotation would change nothing, so the repaint is saved.
    if (std::adjacent_find(b + first, b + last, std::not_equal_to<>()) == b + last) return;
    std::rotate(b + first, b + middle, b + last);
    RowHeightsChanged();
}

// Row `first + k` receives the height that row `first + from[k]` had, so the entries count from
// `first` and must lie below the size of `from`. A block reaching past the last row is ignored.
void TCustomGrid::PermuteRowHeights(int first, const std::vector<int>& from) {
    const std::size_t n = from.size();
    if (first < 0 || static_cast<std::size_t>(first) + n > static_cast<std::size_t>(FRowCount)) return;
    const auto b = FRowHeights.begin() + first;
    if (std::adjacent_find(b, b + static_cast<std::ptrdiff_t>(n), std::not_equal_to<>()) ==
        b + static_cast<std::ptrdiff_t>(n))
        return;
    // The new order is built aside, because writing in place would overwrite heights that later
    // entries still need.
    std::vector<int> moved(n);
    for (std::size_t k = 0; k < n; ++k) moved[k] = b[from[k]];
    std::copy(moved.begin(), moved.end(), b);
    RowHeightsChanged();
}

void TCustomGrid::DeleteRow(int row) {
    // The row is first moved to the end, so that RowMoved shifts the contents and the shrinking
    // then cuts off just this row. A bad index throws in MoveRow before the count changes. The
    // count never falls below 1, as SetRowCount holds it there.
    MoveRow(row, FRowCount - 1);
    SetRowCount(FRowCount - 1);
}

void TCustomGrid::DeleteColumn(int col) {
    MoveColumn(col, FColCount - 1);
    SetColCount(FColCount - 1);
}

// ---- the default steps ------------------------------------------------------------------------

bool TCustomGrid::SelectCell(int, int) {
    // Accepts every cell. MoveCurrent gives up the move when the answer is false.
    return true;
}

void TCustomGrid::TopLeftChanged() {}

void TCustomGrid::SizeChanged(int, int) {}

// Changes of column widths end here: the scroll range comes first, as it may shift the top-left
// cell, and the editor last, so that it is placed by the final geometry.
void TCustomGrid::ColWidthsChanged() {
    UpdateScrollRange();
    InvalidateGrid();
    if (FEditorMode) UpdateEdit();
}

void TCustomGrid::RowHeightsChanged() {
    UpdateScrollRange();
    InvalidateGrid();
    if (FEditorMode) UpdateEdit();
}

void TCustomGrid::ColumnMoved(int, int) {}

void TCustomGrid::RowMoved(int, int) {}

void TCustomGrid::DragOver(TControl*, int, int, TDragState, bool& accept) {
    // The grid takes no drops by default.
    accept = false;
}

bool TCustomGrid::IsActiveControl() const {
    // While a cell is edited the focus is in the editor, not in the grid. Counting that as active
    // keeps the current cell painted as focused.
    return Focused() || (FInplaceEdit && FInplaceEdit->Focused());
}

// ---- painting ---------------------------------------------------------------------------------

void TCustomGrid::Paint() {
    TCanvas& canvas = Canvas();
    const int width = ClientWidth(), height = ClientHeight();
    const int lwCols = LineWidthOf(FOptions, true, FGridLineWidth);
    const int lwRows = LineWidthOf(FOptions, false, FGridLineWidth);
    const TRect clip = canvas.ClipRect();
    const bool focused = IsActiveControl();
    const TGridRect sel = Selection();
    const bool editorShown = FEditorMode && FInplaceEdit && FInplaceEdit->Visible();

    // The cells in each axis: the fixed ones, then the scrolled ones from the top-left cell, up to
    // the first that starts beyond the client area.
    struct TLine {
        int Index, Pos, Size;
    };
    // Collects the cells of one axis with their pixel positions, so that cells and lines below are
    // drawn from the same numbers. The last entry may reach beyond the client area.
    auto lines = [&](bool cols) {
        std::vector<TLine> out;
        const int count = cols ? FColCount : FRowCount;
        const int fixed = cols ? FFixedCols : FFixedRows;
        const int start = cols ? FTopLeft.X : FTopLeft.Y;
        const int lw = cols ? lwCols : lwRows;
        const int extent = cols ? width : height;
        const auto& sizes = cols ? FColWidths : FRowHeights;
        int pos = 0;
        for (int pass = 0; pass < 2; ++pass) {
            for (int i = pass == 0 ? 0 : start; i < (pass == 0 ? fixed : count) && pos < extent; ++i) {
                const int s = sizes[static_cast<std::size_t>(i)];
                out.push_back({i, pos, s});
                pos += s + lw;
            }
        }
        return out;
    };
    const std::vector<TLine> cols = lines(true), rows = lines(false);

    for (const TLine& r : rows) {
        // Rows outside the clip area are skipped. The line width is part of the test, though the
        // line itself is drawn further below.
        if (r.Pos >= clip.Bottom || r.Pos + r.Size + lwRows <= clip.Top) continue;
        for (const TLine& c : cols) {
            if (c.Pos >= clip.Right || c.Pos + c.Size + lwCols <= clip.Left) continue;
            const TRect cell{c.Pos, r.Pos, c.Pos + c.Size, r.Pos + r.Size};
            const bool fixed = c.Index < FFixedCols || r.Index < FFixedRows;
            TGridDrawState state = 0;
            if (fixed) {
                state |= gdFixed;
            } else {
                if (focused && c.Index == FCurrent.X && r.Index == FCurrent.Y) state |= gdFocused;
                // In row selection only the rows are compared, so a row counts as selected in all
                // its scrolled columns.
                const bool inSel = (FOptions & goRowSelect) ? (r.Index >= sel.Top && r.Index <= sel.Bottom)
                                                            : (c.Index >= sel.Left && c.Index <= sel.Right &&
                                                               r.Index >= sel.Top && r.Index <= sel.Bottom);
                if (inSel) state |= gdSelected;
            }
            if (FDefaultDrawing) {
                // The font is set anew for each cell, since the highlight colour or DrawCell may
                // have changed it for the cell before.
                canvas.Font.Assign(Font());
                if (fixed) {
                    canvas.Brush.SetColor(FFixedColor);
                } else if ((state & gdSelected) &&
                           (!(state & gdFocused) || (FOptions & (goDrawFocusSelected | goRowSelect)))) {
                    canvas.Brush.SetColor(clHighlight);
                    canvas.Font.SetColor(clHighlightText);
                } else {
                    canvas.Brush.SetColor(Color());
                }
                canvas.FillRect(cell);
            }
            DrawCell(c.Index, r.Index, cell, state);
            // The focus frame comes after DrawCell so that the contents do not cover it. It is
            // left out in row selection and while the editor covers the cell.
            if (FDefaultDrawing && (state & gdFocused) && !(FOptions & goRowSelect) && !editorShown) {
                canvas.Brush.SetColor(Color());
                canvas.DrawFocusRect(cell);
            }
        }
    }
    // Grid lines: each cell's line runs along its right and bottom edge.
    auto lineColor = [&](bool fixedLine) { return fixedLine ? clBlack : clSilver; };
    const int gridRight = cols.empty() ? 0 : std::min(width, cols.back().Pos + cols.back().Size + lwCols);
    const int gridBottom = rows.empty() ? 0 : std::min(height, rows.back().Pos + rows.back().Size + lwRows);
    if (lwCols > 0) {
        for (const TLine& c : cols) {
            const bool fixedCol = c.Index < FFixedCols;
            // A column's line is split where the fixed rows end, because the upper part follows
            // the fixed line option and the lower part the normal one. In a fixed column the whole
            // length counts as fixed. The row lines below are split the same way at the end of the
            // fixed columns.
            const TRect fixedPart{c.Pos + c.Size, 0, c.Pos + c.Size + lwCols,
                                  std::min(gridBottom, FixedExtent(false))};
            const TRect scrolledPart{c.Pos + c.Size, fixedPart.Bottom, fixedPart.Right, gridBottom};
            // The fixed rows and the fixed columns take the fixed line option.
            const bool fixedOn = FOptions & goFixedVertLine, normalOn = FOptions & goVertLine;
            canvas.Brush.SetColor(lineColor(true));
            if (fixedOn)
                canvas.FillRect(fixedCol ? TRect{fixedPart.Left, 0, fixedPart.Right, gridBottom} : fixedPart);
            canvas.Brush.SetColor(lineColor(false));
            if (normalOn && !fixedCol) canvas.FillRect(scrolledPart);
        }
    }
    if (lwRows > 0) {
        for (const TLine& r : rows) {
            const bool fixedRow = r.Index < FFixedRows;
            const TRect fixedPart{0, r.Pos + r.Size, std::min(gridRight, FixedExtent(true)),
                                  r.Pos + r.Size + lwRows};
            const TRect scrolledPart{fixedPart.Right, fixedPart.Top, gridRight, fixedPart.Bottom};
            const bool fixedOn = FOptions & goFixedHorzLine, normalOn = FOptions & goHorzLine;
            canvas.Brush.SetColor(lineColor(true));
            if (fixedOn)
                canvas.FillRect(fixedRow ? TRect{0, fixedPart.Top, gridRight, fixedPart.Bottom} : fixedPart);
            canvas.Brush.SetColor(lineColor(false));
            if (normalOn && !fixedRow) canvas.FillRect(scrolledPart);
        }
    }
    // What lies beyond the last cells.
    canvas.Brush.SetColor(Color());
    // The strip on the right takes the full height and the one below stops at `gridRight`, so
    // together they fill the rest without painting the corner twice.
    if (gridRight < width) canvas.FillRect({gridRight, 0, width, height});
    if (gridBottom < height) canvas.FillRect({0, gridBottom, gridRight, height});
}

}  // namespace ui
