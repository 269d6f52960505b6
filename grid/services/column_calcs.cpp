// Numeric aggregates over the grid's cells: a column over a row range (the footer and the group
// calculations compute through these), a row over a column range, a rectangle and the selection.
#include <QSet>
#include <algorithm>
#include <cmath>

#include "grid/core/string_grid.h"

namespace grid {

// ---- the rows a column aggregate reads -------------------------------------------------------------

void ZOzeVuzuroVize::ResolveColumnRange(int& fromRow, int& toRow) {
    if (fromRow == -1 || toRow == -1) {
        fromRow = FixedRows();
        toRow = RowCount() - FFixedFooters - 1;
    }
}

// A range that reaches beyond the shown rows names real rows (hidden ones included). With rows
// hidden, a range reaching the footer row shown as the last row is one of real rows too: the footer
// row itself is never a data row.
bool ZOzeVuzuroVize::ColumnRangeIsReal(int toRow) {
    const bool footer = FFloatingFooter->Visible() && FFloatingFooter->FooterStyle() == fsFixedLastRow;
    if (toRow > RowCount() - 1) return true;
    return footer && NumHiddenRows() > 0 && toRow == RowCount() - 1;
}

// Node and summary rows count only in a grid that is not grouped, or while hidden; a cell covered
// by a merged block never counts.
bool ZOzeVuzuroVize::CountsInColumn(int col, int row, bool real) {
    const bool hidden = real && IsHiddenRow(row);
    if (hidden) return true;
    const int d = real ? RealToDisplRow(row) : row;
    if (d < 0 || d >= RowCount()) return false;
    const bool plain = !(IsNode(d) || IsSummary(d));
    return (plain || FGroupColumn == -1) && IsBaseCell(col, d);
}

double ZOzeVuzuroVize::ColumnValue(int col, int row, bool real) {
    return real ? GetAllFloats(col, row) : GetFloats(col, row);
}

double ZOzeVuzuroVize::ColumnSum(int col, int fromRow, int toRow) {
    ResolveColumnRange(fromRow, toRow);
    const bool real = ColumnRangeIsReal(toRow);
    double sum = 0;
    ExportNotification(esExportStart, fromRow);
    for (int r = fromRow; r <= toRow; ++r) {
        if (!CountsInColumn(col, r, real)) continue;
        ExportNotification(esExportNextRow, r);
        try {
            sum += ColumnValue(col, r, real);
        } catch (const VEvuDiraVeduz&) {
            // A cell that is no number is left out of the sum.
        }
    }
    ExportNotification(esExportDone, -1);
    return sum;
}

double ZOzeVuzuroVize::ColumnAvg(int col, int fromRow, int toRow) {
    ResolveColumnRange(fromRow, toRow);
    if (toRow < fromRow) return 0;
    return ColumnSum(col, fromRow, toRow) / (toRow - fromRow + 1);
}

namespace {
enum class TExtreme { Min, Max };
}

static double ColumnExtreme(ZOzeVuzuroVize& g, int col, int fromRow, int toRow, bool real,
                            const std::function<bool(int)>& counts, TExtreme which) {
    double result = g.GetFloats(col, fromRow);
    g.ExportNotification(esExportStart, fromRow);
    for (int r = fromRow; r <= toRow; ++r) {
        if (!counts(r)) continue;
        g.ExportNotification(esExportNextRow, r);
        try {
            const double v = real ? g.GetAllFloats(col, r) : g.GetFloats(col, r);
            if (which == TExtreme::Min ? v < result : v > result) result = v;
        } catch (const VEvuDiraVeduz&) {
        }
    }
    g.ExportNotification(esExportDone, -1);
    return result;
}

double ZOzeVuzuroVize::ColumnMin(int col, int fromRow, int toRow) {
    ResolveColumnRange(fromRow, toRow);
    const bool real = ColumnRangeIsReal(toRow);
    return ColumnExtreme(
        *this, col, fromRow, toRow, real, [&](int r) { return CountsInColumn(col, r, real); }, TExtreme::Min);
}

double ZOzeVuzuroVize::ColumnMax(int col, int fromRow, int toRow) {
    ResolveColumnRange(fromRow, toRow);
    const bool real = ColumnRangeIsReal(toRow);
    return ColumnExtreme(
        *this, col, fromRow, toRow, real, [&](int r) { return CountsInColumn(col, r, real); }, TExtreme::Max);
}

double ZOzeVuzuroVize::ColumnStdDev(int col, int fromRow, int toRow) {
    ResolveColumnRange(fromRow, toRow);
    // No rows have no spread (dividing by their count of 0 gave not-a-number).
    if (toRow < fromRow) return 0;
    const double a = ColumnAvg(col, fromRow, toRow);
    double s = 0;
    for (int r = fromRow; r <= toRow; ++r) {
        const double d = GetFloats(col, r) - a;
        s += d * d;
    }
    return std::sqrt(s / (toRow - fromRow + 1));
}

double ZOzeVuzuroVize::ColumnDistinct(int col, int fromRow, int toRow) {
    ResolveColumnRange(fromRow, toRow);
    QSet<QString> seen;
    for (int r = fromRow; r <= toRow; ++r) seen.insert(GetCellEx(col, r).toCaseFolded());
    return seen.size();
}

double ZOzeVuzuroVize::ColumnCount(int, int fromRow, int toRow) {
    if (fromRow == -1 || toRow == -1) return RowCount() - FixedRows() - FFixedFooters;
    return toRow - fromRow + 1;
}

double ZOzeVuzuroVize::ColumnCustomCalc(int col, int fromRow, int toRow) {
    double result = 0;
    if (OnColumnCalc) OnColumnCalc(this, col, fromRow, toRow, result);
    return result;
}

double ZOzeVuzuroVize::DoGroupCalc(int col, int fromRow, int toRow) {
    double result = 0;
    if (OnGroupCalc) OnGroupCalc(this, col, fromRow, toRow, result);
    return result;
}

// ---- rows ------------------------------------------------------------------------------------------------

double ZOzeVuzuroVize::RowSum(int row, int fromCol, int toCol) {
    double sum = 0;
    for (int c = fromCol; c <= toCol; ++c) {
        if (!IsBaseCell(c, row)) continue;
        try {
            sum += GetFloats(c, row);
        } catch (const VEvuDiraVeduz&) {
        }
    }
    return sum;
}

double ZOzeVuzuroVize::RowAvg(int row, int fromCol, int toCol) {
    if (toCol < fromCol) return 0;
    return RowSum(row, fromCol, toCol) / (toCol - fromCol + 1);
}

namespace {
double RowExtreme(ZOzeVuzuroVize& g, int row, int fromCol, int toCol, TExtreme which) {
    double result = g.GetFloats(fromCol, row);
    for (int c = fromCol; c <= toCol; ++c) {
        if (!g.IsBaseCell(c, row)) continue;
        try {
            const double v = g.GetFloats(c, row);
            if (which == TExtreme::Min ? v < result : v > result) result = v;
        } catch (const VEvuDiraVeduz&) {
        }
    }
    return result;
}
}  // namespace

double ZOzeVuzuroVize::RowMin(int row, int fromCol, int toCol) {
    return RowExtreme(*this, row, fromCol, toCol, TExtreme::Min);
}

double ZOzeVuzuroVize::RowMax(int row, int fromCol, int toCol) {
    return RowExtreme(*this, row, fromCol, toCol, TExtreme::Max);
}

// ---- rectangles ----------------------------------------------------------------------------------------

double ZOzeVuzuroVize::RectCalc(const ui::TGridRect& gr, TCalcType calcType) {
    const int left = std::min(gr.Left, gr.Right), right = std::max(gr.Left, gr.Right);
    const int top = std::min(gr.Top, gr.Bottom), bottom = std::max(gr.Top, gr.Bottom);
    double result = calcType == ctMin || calcType == ctMax ? GetAllFloats(left, top) : 0;
    int count = 0;
    for (int c = left; c <= right; ++c)
        for (int r = top; r <= bottom; ++r) {
            const double v = GetAllFloats(c, r);
            ++count;
            switch (calcType) {
                case ctSum:
                case ctAvg: result += v; break;
                case ctMin: result = std::min(result, v); break;
                case ctMax: result = std::max(result, v); break;
            }
        }
    if (calcType == ctAvg) return count > 0 ? result / count : 0;
    return result;
}

}  // namespace grid
