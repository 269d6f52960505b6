// Selection queries: selecting a block, the selected cells as text, the selected cells, rows and
// columns in each selection mode (disjunct cells, disjunct rows, disjunct columns, else the
// selection rectangle), and running numbers written down a column or along a row.
#include <algorithm>
#include <cstdlib>
#include <set>

#include <QRegularExpression>

#include "grid/core/html_hint.h"
#include "grid/core/string_grid.h"
#include "grid/services/cell_stream.h"
#include "grid/services/grid_drag_drop.h"
#include "grid/support/cell_text.h"

namespace grid {

void ZOzeVuzuroVize::SelectCells(int fromCol, int fromRow, int toCol, int toRow) {
    if (FMouseActions->DisjunctCellSelect()) {
        ClearSelectedCells();
        if (toCol < fromCol || toRow < fromRow) return;
        for (int c = fromCol; c <= toCol; ++c)
            for (int r = fromRow; r <= toRow; ++r) SetSelectedCells(c, r, true);
        return;
    }
    const bool single = fromCol == toCol && fromRow == toRow;
    const bool currentValid = Col() >= 0 && Row() >= 0 && Col() < ColCount() - 1 && Row() < RowCount() - 1;
    if (single && currentValid) {
        SetCol(toCol);
        SetRow(toRow);
    } else {
        SetSelection(ui::TGridRect{fromCol, fromRow, toCol, toRow});
    }
}

QString ZOzeVuzuroVize::SelectedText() {
    int left = 0, right = -1;
    std::vector<int> rows;
    SelectedTextCells(*this, left, right, rows);
    const bool disjunctRows = FMouseActions->DisjunctRowSelect();

    QString result;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int r = rows[i];
        for (int c = left; c <= right; ++c) {
            QString text = GetCellEx(DisplToRealCol(c), r);
            if (text.contains(QStringLiteral("{\\"))) {
                TZvRichEdit& rich = *GetRichEdit();
                CellToRich(DisplToRealCol(c), r, rich);
                text = rich.Text();
                // The rich edit ends its last paragraph too; a cell keeps only the breaks inside.
                if (text.endsWith(QStringLiteral("\r\n"))) text.chop(2);
            }
            if (ExcelClipboardFormat && TextLineCount(text, Multilinecells) > 1) QuoteMultilineCSVField(text);
            if (c > left) result += u'\t';
            result += text;
        }
        if (disjunctRows || i + 1 < rows.size()) result += QStringLiteral("\r\n");
    }
    return result;
}

bool SelectedTextIsWhole(ZOzeVuzuroVize& g) {
    int left = 0, right = -1;
    std::vector<int> rows;
    SelectedTextCells(g, left, right, rows);
    // A field ends at a TAB and a row at a line break. The quoting for spreadsheets
    // (ExcelClipboardFormat) is not read back by a drop either: no such cell travels whole.
    // A plain check box's text does not carry its state either, nor does any cell's text carry its
    // properties (a comment, colours, a progress bar, a merge) or rich text's formatting: a move
    // would free them with the source cell.
    static const QRegularExpression breaks(QStringLiteral("[\\t\\r\\n\\v]"));
    for (const int r : rows)
        for (int c = left; c <= right; ++c) {
            const int real = g.DisplToRealCol(c);
            const QString text = g.GetCellEx(real, r);
            if (text.contains(breaks) || text.startsWith(QLatin1String("{\\rtf")) ||
                IsPlainCheckBox(g, real, r) || g.GetGridObjectEx(real, g.DisplToRealRow(r)))
                return false;
        }
    return true;
}

bool SelectedCellsCutABlock(ZOzeVuzuroVize& g) {
    if (g.MergeCount() <= 0) return false;
    int left = 0, right = -1;
    std::vector<int> rows;
    SelectedTextCells(g, left, right, rows);
    std::set<int> cols;
    for (int c = left; c <= right; ++c) cols.insert(g.DisplToRealCol(c));
    const std::set<int> rowSet(rows.begin(), rows.end());
    // Cut as the drag's block is written: a block whose base and shown cells all go along is whole
    // there, a hidden column inside it keeping its own cells' texts in the source.
    for (const int r : rows)
        for (const int c : cols)
            if (g.IsMergedCell(c, r) && !BlockWrittenWhole(g, cols, rowSet, c, r)) return true;
    return false;
}

bool ZOzeVuzuroVize::GetSelectedCells(int col, int row) {
    if (FMouseActions->DisjunctCellSelect())
        return std::find(FSelectedCells.begin(), FSelectedCells.end(), CellSelectionKey(col, row)) !=
               FSelectedCells.end();
    const ui::TGridRect s = Selection();
    return col >= std::min(s.Left, s.Right) && col <= std::max(s.Left, s.Right) &&
           row >= std::min(s.Top, s.Bottom) && row <= std::max(s.Top, s.Bottom);
}

void ZOzeVuzuroVize::SetSelectedCells(int col, int row, bool value) {
    const std::int64_t key = CellSelectionKey(col, row);
    const auto at = std::find(FSelectedCells.begin(), FSelectedCells.end(), key);
    if (value && at == FSelectedCells.end()) {
        FSelectedCells.push_back(key);
        RepaintCell(col, row);
    } else if (!value && at != FSelectedCells.end()) {
        FSelectedCells.erase(at);
        RepaintCell(col, row);
    }
}

ui::TGridCoord ZOzeVuzuroVize::SelectedCell(int i) const {
    if (i < 0 || i >= static_cast<int>(FSelectedCells.size())) return ui::TGridCoord{-1, -1};
    const std::int64_t key = FSelectedCells[static_cast<std::size_t>(i)];
    return ui::TGridCoord{CellSelectionKeyCol(key), CellSelectionKeyRow(key)};
}

int ZOzeVuzuroVize::SelectedCellsCount() {
    if (!FMouseActions->DisjunctCellSelect()) {
        FSelectedCells.clear();
        const ui::TGridRect s = Selection();
        if (s.Left == s.Right && s.Top == s.Bottom) {
            FSelectedCells.push_back(CellSelectionKey(Col(), Row()));
        } else {
            for (int c = s.Left; c <= s.Right; ++c)
                for (int r = s.Top; r <= s.Bottom; ++r) FSelectedCells.push_back(CellSelectionKey(c, r));
        }
    }
    return static_cast<int>(FSelectedCells.size());
}

int ZOzeVuzuroVize::SelectedRowCount() {
    if (FMouseActions->DisjunctRowSelect()) return FSelectedRows->Count();
    const ui::TGridRect s = Selection();
    const int bottom = std::min(s.Bottom, RowCount() - FFixedFooters - 1);
    const int left = RealColIndex(s.Left);
    if (IsMergedCell(left, s.Top)) {
        const int span = CellSpan(left, s.Top).Y;
        if (bottom < s.Top + span) return span + 1;
    }
    int count = std::abs(s.Top - bottom) + 1;
    if (IsMergedCell(left, bottom)) count += std::max(CellSpan(left, bottom).Y, 0);
    return count;
}

int ZOzeVuzuroVize::SelectedColCount() {
    if (FMouseActions->DisjunctColSelect())
        return static_cast<int>(
            std::count_if(FColSelect.begin(), FColSelect.end(), [](int e) { return e != 0; }));
    const ui::TGridRect s = Selection();
    // A block's columns counted as they show (a hidden one inside it is no column of the selection).
    if (IsMergedCell(RealColIndex(s.Left), s.Top)) {
        const ui::TRect block = DisplayedBlock(s.Left, s.Top);
        const int span = block.Right - block.Left;
        if (s.Right < s.Left + span) return span + 1;
    }
    if (IsMergedCell(RealColIndex(s.Right), s.Top))
        return std::abs(s.Left - s.Right) + DisplayedBlock(s.Right, s.Top).Right -
               DisplayedBlock(s.Right, s.Top).Left + 1;
    return std::abs(s.Left - s.Right) + 1;
}

int ZOzeVuzuroVize::SelectedRow(int i) {
    if (FMouseActions->DisjunctRowSelect())
        return i >= 0 && i < FSelectedRows->Count() ? FSelectedRows->Items(i) : -1;
    const ui::TGridRect s = Selection();
    const int row = std::min(s.Top, s.Bottom) + i;
    return i >= 0 && row <= std::max(s.Top, s.Bottom) ? row : -1;
}

void ZOzeVuzuroVize::ClearSelectedCells() {
    SetSelection(ui::TGridRect{FixedCols(), FixedRows(), FixedCols(), FixedRows()});
    FSelectedCells.clear();
    Invalidate();
}

// ---- auto-numbering ------------------------------------------------------------------------------

void ZOzeVuzuroVize::AutoNumberCol(int col) {
    if (RowCount() <= 0) return;
    const int first = FixedRows() + AutoNumberStart;
    const int last = RowCount() - FFixedFooters - 1;
    for (int k = 0; first + k <= last; ++k) {
        const int row = AutoNumberDirection == sdAscending ? first + k : last - AutoNumberStart - k;
        SetInts(col, row, AutoNumberStart + AutoNumberOffset + 1 + k);
    }
}

void ZOzeVuzuroVize::AutoNumberRow(int row) {
    if (ColCount() <= 0) return;
    const int first = FixedCols() + AutoNumberStart;
    const int last = ColCount() - FFixedRightCols - 1;
    for (int k = 0; first + k <= last; ++k) {
        const int col = AutoNumberDirection == sdAscending ? first + k : last - AutoNumberStart - k;
        SetInts(col, row, AutoNumberStart + AutoNumberOffset + 1 + k);
    }
}

}  // namespace grid
