// Sizing columns and rows to their content, measured with the grid's own cell measuring in each
// cell's font, so a sized column shows exactly what the cell painter draws.
#include <algorithm>
#include <cmath>

#include "grid/core/cell_draw_context.h"
#include "grid/core/string_grid.h"
#include "grid/support/cell_text.h"
#include "platform/ui/screen.h"
#include "platform/ui/window_messages.h"

namespace grid {

namespace {

// Rounds halves to the even neighbour.
int RoundEven(double v) {
    // The halves-to-even result relies on the default floating-point rounding mode: 2.5 gives 2
    // and 3.5 gives 4.
    return static_cast<int>(std::nearbyint(v));
}

// Forces SizeGrowOnly on for one call and gives the setting back on every exit.
class TGrowOnlyScope {
public:
    // Holds a reference to the flag, so the flag must outlive the scope. The value found on entry
    // is what the destructor puts back, so nested scopes unwind correctly.
    explicit TGrowOnlyScope(bool& flag) : FFlag(flag), FSaved(flag) { flag = true; }
    ~TGrowOnlyScope() { FFlag = FSaved; }

private:
    bool& FFlag;
    bool FSaved;
};

}  // namespace

// Takes a display index; the cell lookups need the real index, while the width calls keep the
// display one. The width is that of the widest cell in the chosen rows plus offsets and grid
// lines. If the range has no rows, only those extras remain.
void ZOzeVuzuroVize::FitColumnWidth(int index, bool growOnly) {
    const int real = DisplToRealCol(index);
    // By default only the rows between the fixed rows and the footers count; the two other modes
    // measure the fixed rows alone or every row.
    int first = FixedRows(), last = RowCount() - FixedFooters() - 1;
    if (ColumnSize().Rows == arFixed) {
        first = 0;
        last = FixedRows() - 1;
    } else if (ColumnSize().Rows == arAll) {
        first = 0;
        last = RowCount() - 1;
    }
    int widest = 0;
    for (int r = first; r <= last; ++r) {
        // A text that runs across several columns must not widen this one.
        if (IsXMergedCell(real, r)) continue;
        ui::TSize text;
        MeasureCellText(real, index, r, text, false, WordWrap(), true);
        int w = GetCellGraphicSize(real, r).X + text.cx;
        // The allowances for what shares the cell with the text add up: a node row in column 0
        // with a visible drop-down gets 16 + 16 = 32 more than its graphic and text.
        if (index == 0 && IsNode(r)) w += 16;
        if (ControlLook().DropDownAlwaysVisible() && HasComboBox(index, r, edNone)) w += 16;
        if (FilterDropDownAuto && r == FilterDropDownRow() && GetColumnFilter(real, true)) w += 12;
        if (index == SortSettings().Column && HasSortIndicator(real, r)) w += 10;
        // A full-width graphic replaces the whole sum so far, text and allowances included. The
        // grid lines and the 2 are taken off because the final width adds them again: with 1-pixel
        // lines a graphic of 50 counts as 46 less XYOffset.X here, and 4 comes back below.
        if (TCellGraphic* g = GetCellGraphic(real, r); g && g->CellHAlign() == haFull)
            w = GetCellGraphicSize(real, r).X - 2 * GridLineWidth() - XYOffset.X - 2;
        widest = std::max(widest, w);
    }
    int width = widest + TotalXOffset() + 2 * GridLineWidth() + 2;
    // The comparison uses the width before the limits. UpdateAutoColumnSize also receives that
    // unlimited width, while the column itself is set to the limited one.
    if (growOnly && ColWidths(index) >= width) return;
    UpdateAutoColumnSize(index, width);
    SetColWidths(index, ApplyMinMaxLimits(width, MinColWidth, MaxColWidth));
}

void ZOzeVuzuroVize::AutoSizeCol(int col, int padding) {
    if (col == 0 && HasNodes()) {
        // The node column first gets room for the glyph and the deepest indentation.
        int glyph = 4;
        // The glyph allowance is added to each row's indentation and the largest sum counts: cn3D
        // with a deepest indentation of 20 gives 6 + 20 = 26.
        switch (CellNode().NodeType()) {
            case cn3D: glyph = 6; break;
            case cnGlyph:
                glyph = CellNode().ExpandGlyph().Empty() ? 0 : CellNode().ExpandGlyph().Width() / 2;
                break;
            case cnLeaf: glyph = 8; break;
            default: break;
        }
        int width = 0;
        for (int r = 0; r < RowCount(); ++r) width = std::max(width, glyph + RowIndent(r));
        SetColWidths(0, width);
    }
    // Runs after the node width is set, so in grow-only mode that width is the one the content
    // must exceed.
    FitColumnWidth(col, SizeGrowOnly);
    if (padding != 0)
        SetColWidths(col, ApplyMinMaxLimits(ColWidths(col) + padding, MinColWidth, MaxColWidth));
}

// AutoSizeCol reads SizeGrowOnly when it calls the fit, so the scope has to be in place before the
// call; the old setting returns even if measuring raises.
void ZOzeVuzuroVize::AutoGrowCol(int col, int padding) {
    TGrowOnlyScope scope(SizeGrowOnly);
    AutoSizeCol(col, padding);
}

// With doFixedCols the fixed columns on both sides are included, otherwise neither side is.
void ZOzeVuzuroVize::AutoSizeColumns(bool doFixedCols, int padding) {
    const int first = doFixedCols ? 0 : FixedCols();
    const int last = doFixedCols ? ColCount() - 1 : ColCount() - FixedRightCols() - 1;
    for (int c = first; c <= last; ++c) {
        // Passes no padding down because it is added just below; passing it here as well would
        // count it twice.
        AutoSizeCol(c, 0);
        if (padding != 0)
            SetColWidths(c, ApplyMinMaxLimits(ColWidths(c) + padding, MinColWidth, MaxColWidth));
    }
}

void ZOzeVuzuroVize::AutoGrowColumns(bool doFixedCols, int padding) {
    TGrowOnlyScope scope(SizeGrowOnly);
    AutoSizeColumns(doFixedCols, padding);
}

// The row becomes as high as its tallest counted cell plus offsets and grid lines. The padding is
// not used here: AutoSizeRow adds it once the fit is done.
void ZOzeVuzuroVize::FitRowHeight(int row, bool growOnly, int padding) {
    (void)padding;
    // Must be read before the height changes, since the end of the method compares it with the
    // state afterwards.
    const bool allVisibleBefore = VisibleRowCount() + FixedRows() >= RowCount();
    int tallest = 0;
    for (int c = 0; c < ColCount(); ++c) {
        const int real = DisplToRealCol(c);
        // A vertical merge spans rows of their own heights: its text sizes none of them.
        if (IsYMergedCell(real, row)) continue;
        if (IsIgnoredColumn(real)) continue;
        // MeasureCellText measures in the cell's font (fixed or normal, the cell colour hook, the
        // zoom, held to at least 1 point).
        ui::TSize text;
        MeasureCellText(real, c, row, text, false, WordWrap(), false);
        int th = text.cy;
        ui::TPoint g{0, 0};
        CalcCellGraphicSize(real, row, 0, g);
        int gh = g.Y;
        const TCellGraphic* graphic = GetCellGraphic(real, row);
        const TCellType kind = graphic ? graphic->CellType() : ctNone;
        // A full-height graphic has no height of its own to offer: in an empty cell it counts as
        // the default row height, and beside a text it counts as nothing, so the text decides.
        if (graphic && graphic->CellVAlign() == vaFull)
            gh = GetCellEx(real, row).isEmpty() ? DefaultRowHeight() : 0;
        if ((kind == ctDataCheckBox || kind == ctVirtCheckBox) && gh > 0) th = 0;
        // Text and graphic heights are summed, not compared: a text of 15 with a graphic of 16
        // needs 31.
        int h = th + gh;
        if (IsMergedNonBaseCell(real, row)) h = 0;
        // Comes after the merge test on purpose of order: a check box or radio button gives the
        // default row height even in a merged non-base cell.
        if (kind == ctCheckBox || kind == ctDataCheckBox || kind == ctVirtCheckBox || kind == ctRadioButton)
            h = DefaultRowHeight();
        tallest = std::max(tallest, h);
    }
    // For example, a tallest cell of 17, an offset of 4, 1-pixel lines and XYOffsetTopLeftOnly
    // give 17 + 4 + 2 + 2 = 25.
    int height = tallest + TotalYOffset() + 2 * GridLineWidth() + (XYOffsetTopLeftOnly ? 2 : 0);
    if (!growOnly || RowHeights(row) < height)
        SetRowHeights(row, ApplyMinMaxLimits(height, MinRowHeight, MaxRowHeight));
    // If this change made the rows stop fitting while the user is typing, the editor is shown
    // again and its caret goes to the end of the text.
    if (allVisibleBefore && EditorMode() && SizeWhileTyping().Height &&
        VisibleRowCount() + FixedRows() < RowCount()) {
        ShowInplaceEdit();
        if (ui::TInplaceEdit* editor = InplaceEditor()) editor->SetSelStart(editor->Text().size());
    }
}

void ZOzeVuzuroVize::AutoSizeRow(int row, int padding) {
    FitRowHeight(row, SizeGrowOnly, padding);
    if (padding != 0)
        SetRowHeights(row, ApplyMinMaxLimits(RowHeights(row) + padding, MinRowHeight, MaxRowHeight));
}

// Never returns less than 1, so a row of empty cells, or a grid without columns, still gets the
// height of one line.
int ZOzeVuzuroVize::MaxLinesInRow(int row) {
    if (ColCount() == 0 || !Multilinecells) return 1;
    int lines = 1;
    for (int c = 0; c < ColCount(); ++c)
        lines = std::max(lines, TextLineCount(GetCellEx(DisplToRealCol(c), row), true));
    return lines;
}

// Sizes by line count instead of measuring each text. With a line height of 13, three lines and a
// padding of 4 the row gets 4 + 3 * 15 = 49; the limits apply to that sum, and XYOffset.Y is added
// afterwards.
void ZOzeVuzuroVize::SizeRowToLines(int row, int lines, int padding) {
    ui::TMeasuringCanvas canvas;
    canvas.Font.Assign(row < FixedRows() ? FixedFont() : Font());
    // The colour hook may change the font, so it runs before measuring. It is asked only about the
    // first non-fixed column, whose font then stands for the whole row.
    GetCellColor(FixedCols(), row, 0, canvas.Brush, canvas.Font);
    ui::TRect r{0, 0, 4096, 20};
    // DT_CALCRECT draws nothing; it shrinks the rectangle to the text, which is where the line
    // height comes from.
    canvas.DrawText(QStringLiteral("gh"), r, ui::DT_CALCRECT | ui::DT_SINGLELINE | ui::DT_NOPREFIX);
    const int lineHeight = r.Height();
    SetRowHeights(
        row, ApplyMinMaxLimits(padding + lines * (lineHeight + 2), MinRowHeight, MaxRowHeight) + XYOffset.Y);
}

// With word wrap the line count depends on the column widths, so each row is measured; without it,
// counting line breaks is enough. The scroll bars are updated once, after the last row.
void ZOzeVuzuroVize::AutoSizeRows(bool doFixedRows, int padding) {
    if (RowCount() == 0) return;
    const int first = doFixedRows ? 0 : FixedRows();
    ExportNotification(esExportStart, first);
    for (int r = first; r < RowCount(); ++r) {
        ExportNotification(esExportNextRow, r);
        if (WordWrap()) {
            AutoSizeRow(r, 0);
            if (padding != 0)
                SetRowHeights(r, ApplyMinMaxLimits(RowHeights(r) + padding, MinRowHeight, MaxRowHeight));
        } else {
            SizeRowToLines(r, MaxLinesInRow(r), padding);
        }
    }
    UpdateScrollBarState(false);
    ExportNotification(esExportDone, -1);
}

void ZOzeVuzuroVize::AutoSizeCells(bool doFixedCells, int paddingX, int paddingY) {
    BeginUpdate();
    struct TEnd {
        // Ends the update on every exit, so an exception from measuring can't leave the grid
        // locked in BeginUpdate.
        ZOzeVuzuroVize& Grid;
        ~TEnd() { Grid.EndUpdate(); }
    } end{*this};
    const int firstCol = doFixedCells ? 0 : FixedCols();
    const int firstRow = doFixedCells ? 0 : FixedRows();
    // Each row takes the tallest of its cells: rows start from nothing (or their height when
    // they only grow) and only ever grow during the pass.
    std::vector<int> heights;
    // Indexed from firstRow, not from 0. The list lives outside the column loop because a row's
    // best height builds up over all the columns.
    for (int r = firstRow; r < RowCount(); ++r) heights.push_back(SizeGrowOnly ? RowHeights(r) : 0);
    for (int c = firstCol; c < ColCount(); ++c) {
        const int real = DisplToRealCol(c);
        // Starting at 0 lets the first cell with a positive width narrow the column; later cells
        // can only widen it. Cells of 40, 30 and 55 set 40 and then 55.
        int running = SizeGrowOnly ? ColWidths(c) : 0;
        for (int r = firstRow; r < RowCount(); ++r) {
            const ui::TPoint g = GetCellGraphicSize(real, r);
            const ui::TSize t = GetCellTextSize(real, r, WordWrap(), false);
            const int w = ApplyMinMaxLimits(t.cx + g.X + paddingX + XYOffset.X, MinColWidth, MaxColWidth);
            const int h = ApplyMinMaxLimits(t.cy + g.Y + paddingY + XYOffset.Y, MinRowHeight, MaxRowHeight);
            // The two merge tests are separate: a cell merged across columns still counts for its
            // row's height, and one merged down rows still counts for its column's width.
            if (!IsXMergedCell(real, r) && w > running) {
                running = w;
                SetColWidths(c, w);
            }
            int& best = heights[static_cast<std::size_t>(r - firstRow)];
            if (!IsYMergedCell(real, r) && h > best) {
                best = h;
                SetRowHeights(r, h);
            }
        }
    }
}

// Scales the columns in proportion so that together they fill the control's width, then hands out
// what rounding left over. Without doFixedCells the fixed columns on both sides keep their widths
// and only the room between them is shared.
void ZOzeVuzuroVize::AutoFitColumns(bool doFixedCells) {
    const bool scrollsVertically = (ScrollBars() == ui::ssVertical || ScrollBars() == ui::ssBoth) &&
                                   VisibleRowCount() + FixedRows() < RowCount();
    const int sb =
        (ScrollBarAlways() == saVert || scrollsVertically) ? ui::GetSystemMetrics(ui::SM_CXVSCROLL) : 0;
    // The non-client border the kernel gives the grid's BorderStyle, without the scroll bar
    // (already counted in sb).
    const ui::TRect frame = ui::TWinControl::NonClientInsets();
    const int border = BorderStyle() == bsSingle ? frame.Left + frame.Right : 0;
    int first = 0, last = ColCount() - 1, room = Width();
    if (!doFixedCells) {
        first = FixedCols();
        last = ColCount() - FixedRightCols() - 1;
        for (int c = 0; c < FixedCols(); ++c) room -= ColWidths(c);
        for (int c = last + 1; c < ColCount(); ++c) room -= ColWidths(c);
    }
    int lines = 0;
    if (Options() & ui::goVertLine) lines = GridLineWidth() * (ColCount() - FixedCols() - FixedRightCols());
    if (doFixedCells && (Options() & ui::goFixedVertLine)) lines += FixedCols() + FixedRightCols();
    // A single column has nothing to share with and takes the width directly.
    if (ColCount() < 2) {
        SetColWidths(0, std::max(0, Width() - sb - 5));
        return;
    }
    if (last < first) return;
    const int target = room - sb - border;
    // Reads the widths afresh on each call, so the later call sees what the scaling really set.
    auto sum = [&] {
        long long s = 0;
        for (int c = first; c <= last; ++c) s += ColWidths(c);
        return s;
    };
    const long long s = sum();
    if (s == target) return;
    const int n = last - first + 1;
    if (s <= 0) {
        // Nothing to scale from: every column takes an equal share of the room.
        const int share = std::max(0, (target - lines) / n);
        for (int c = first; c <= last; ++c) SetColWidths(c, share);
    } else {
        // Three columns of 100, 100 and 200 with a target of 603 and lines of 3 give e = 600 / 400
        // = 1.5, t = 600 and widths of 150, 150 and 300. The 3 left over goes to the widest, which
        // ends at 303.
        const double e = static_cast<double>(target - lines) / static_cast<double>(s);
        long long t = 0;
        for (int c = first; c <= last; ++c) t += RoundEven(ColWidths(c) * e);
        for (int c = first; c <= last; ++c)
            SetColWidths(c, std::max(0, RoundEven(static_cast<double>(ColWidths(c)) * t / s)));
    }
    long long rest = target - sum();
    // Only a surplus larger than the column count is spread: 11 over three columns adds 3 to each
    // and leaves 2. A shortage goes straight to the widest column.
    if (n >= 2 && n < rest) {
        const long long each = rest / n;
        for (int c = first; c <= last; ++c) SetColWidths(c, ColWidths(c) + static_cast<int>(each));
        rest -= n * each;
    }
    int widest = first;
    // The strict comparison makes the first of equally wide columns take the remainder.
    for (int c = first; c <= last; ++c)
        if (ColWidths(c) > ColWidths(widest)) widest = c;
    // The remainder goes to the widest column; a negative one never takes it below 0.
    SetColWidths(widest, std::max(0, ColWidths(widest) + static_cast<int>(rest)));
}

void ZOzeVuzuroVize::SizeToCols() {
    int sum = 0;
    for (int c = 0; c < ColCount(); ++c) sum += ColWidths(c);
    // Width less ClientWidth is the part taken by borders and scroll bars, kept on top of the
    // columns: a sum of 300 with 204 outside and 200 inside gives 304.
    SetBounds(Left(), Top(), sum + Width() - ClientWidth(), Height());
}

void ZOzeVuzuroVize::SizeToRows() {
    int sum = 0;
    for (int r = 0; r < RowCount(); ++r) sum += RowHeights(r);
    SetBounds(Left(), Top(), Width(), sum + Height() - ClientHeight());
}

void ZOzeVuzuroVize::SizeToCells() {
    const ui::TScrollStyle saved = ScrollBars();
    // The scroll bars go first, because while shown they would count in the difference between
    // outer and client size and leave a gap. They are restored after both dimensions are set, also
    // on an exception.
    SetScrollBars(ui::ssNone);
    struct TRestore {
        ZOzeVuzuroVize& Grid;
        ui::TScrollStyle Value;
        ~TRestore() { Grid.SetScrollBars(Value); }
    } restore{*this, saved};
    SizeToCols();
    SizeToRows();
}

}  // namespace grid
