// The grid's text search: the cell test, the scan in either order and direction with its
// restrictions, moving to a match (expanding the node that hides it), replacing, the type-ahead
// search in the sort column and the search by several column conditions.
#include <QSet>
#include <algorithm>

#include "grid/core/string_grid.h"
#include "grid/support/filter_match.h"
#include "grid/support/html_text.h"
#include "platform/rtl/exceptions.h"
#include "platform/ui/format_settings.h"

namespace grid {

namespace {

// Serves both as the result "nothing found" and as the start that means "from the beginning". A
// FindNext after a failed FindFirst or FindNext therefore begins again at the first cell.
const ui::TPoint kNoCell{-1, -1};

bool Within(int v, int low, int high) {
    return v >= low && v <= high;
}

// Turns a search text and type into a condition for MatchFilterTerm. A text with a space is quoted
// inside the wildcards, so new york with stContains becomes *"new york"*.
QString BuildSearchCondition(const QString& value, TSearchType type) {
    const QString s = value.contains(u' ') ? u'"' + value + u'"' : value;
    switch (type) {
        case stStartsWith: return s + u'*';
        case stEndsWith: return u'*' + s;
        case stContains: return u'*' + s + u'*';
        case stEqual: return s;
        case stNotEqual: return u'!' + s;
        case stNotContains: return QStringLiteral("!*") + s + u'*';
    }
    return s;
}

}  // namespace

// ---- the cell test --------------------------------------------------------------------------------------

bool ZOzeVuzuroVize::MatchCellText(int col, int row, bool wide) {
    const TFindParams& p = FFindParams;
    // With hidden columns or rows included the scan counts in real numbers already; otherwise the
    // column is converted from its displayed number, and the row is read by its displayed one.
    const int c = p.Has(fnIncludeHiddenColumns) ? col : RealColIndex(col);
    QString text = p.Has(fnIncludeHiddenRows) ? GetCellsEx(c, row) : GetCellEx(c, row);
    // The stored search text was put in upper case under the same option, so both sides agree.
    if (!p.Has(fnMatchCase)) text = text.toUpper();
    if (!wide && p.Has(fnIgnoreHTMLTags)) text = HTMLToPlainText(text);
    const QString& s = wide ? SearchCacheWide : SearchCache;
    // Two quotes search for empty cells. This comes before the other tests, which would take the
    // quotes as text.
    if (s == QLatin1String("\"\"")) return text.isEmpty();
    if (p.Has(fnMatchRegular)) {
        try {
            return MatchFilterExpression(s, text, p.Has(fnMatchCase), ui::AppFormatSettings());
        } catch (...) {
            return false;
        }
    }
    // The position counts from 1, with 0 for no match: "B" in "ABC" gives 2, which passes a plain
    // search but not fnMatchStart. An empty search text gives 0 and so finds nothing.
    const int pos = s.isEmpty() ? 0 : text.indexOf(s) + 1;
    const bool position = p.Has(fnMatchStart) ? pos == 1 : pos > 0;
    const bool whole = p.Has(fnMatchFull) ? text == s : true;
    return position && whole;
}

// ---- the scan -------------------------------------------------------------------------------------------

ui::TPoint ZOzeVuzuroVize::FindCellMatch(ui::TPoint start, const QString& s, TFindParams params, bool wide) {
    ui::TPoint result = kNoCell;
    const int startRow = Row();
    FFindParams = params;
    FFindBusy = true;
    const bool matchCase = params.Has(fnMatchCase);
    SearchCache = matchCase ? s : s.toUpper();
    SearchCacheWide = SearchCache;
    // Whenever the search ends, it is no longer busy.
    struct TNotBusy {
        bool& Flag;
        ~TNotBusy() { Flag = false; }
    } notBusy{FFindBusy};

    if (ColCount() <= FixedCols() || TotalRowCount() <= FixedRows()) {
        ExportNotification(esExportNewRow, startRow);
        return result;
    }
    int c1, c2, r1, r2;
    if (params.Has(fnIncludeFixed)) {
        c1 = 0, c2 = ColCount() - 1, r1 = 0, r2 = RowCount() - 1;
    } else {
        c1 = FixedCols(), c2 = ColCount() - FFixedRightCols - 1;
        r1 = FixedRows(), r2 = RowCount() - FFixedFooters - 1;
    }
    if (params.Has(fnSelectedCells)) {
        const ui::TGridRect sel = Selection();
        c1 = sel.Left, c2 = sel.Right, r1 = sel.Top, r2 = sel.Bottom;
    }
    // Hidden rows and columns lengthen the range because the scan then runs over real numbers: 10
    // rows shown without footers end at 9, and 4 hidden ones move the end to 13.
    if (params.Has(fnIncludeHiddenColumns)) c2 += NumHiddenColumns();
    if (params.Has(fnIncludeHiddenRows)) r2 += NumHiddenRows();

    const bool backward = params.Has(fnBackward);
    const bool leftRight = params.Has(fnDirectionLeftRight);
    const int step = backward ? -1 : 1;
    const bool fromStart = start.X == -1 && start.Y == -1;
    int c = backward ? c2 : c1;
    int r = backward ? r2 : r1;
    bool exhausted = false;
    if (!fromStart) {
        c = start.X;
        r = start.Y;
        // The cell after the start cell; past the last cell the scan has nothing left.
        if (leftRight) {
            // With columns 1 to 3, a start at column 3 of row 5 goes on at column 1 of row 6, or
            // backwards from column 1 at column 3 of row 4.
            if (Within(c + step, c1, c2)) {
                c += step;
            } else if (Within(r + step, r1, r2)) {
                r += step;
                c = backward ? c2 : c1;
            } else {
                exhausted = true;
            }
        } else {
            if (Within(r + step, r1, r2)) {
                r += step;
            } else if (Within(c + step, c1, c2)) {
                c += step;
                r = backward ? r2 : r1;
            } else {
                exhausted = true;
            }
        }
    }
    // A restriction to one row (column) keeps the scan in it: a start moved out of it by the
    // outer step has no cells left, rather than coming round to its first match again.
    const auto restrict = [&](bool on, int value, int& pos, int& low, int& high, bool outer) {
        if (!on) return;
        // Searching left to right in row 5 from its last column, the step above has moved r to 6.
        // It differs from 5, so the scan is over.
        if (outer && !fromStart && pos != value) exhausted = true;
        pos = low = high = value;
    };
    restrict(params.Has(fnFindInCurrentRow), Row(), r, r1, r2, leftRight);
    restrict(params.Has(fnFindInPresetRow), FindRow, r, r1, r2, leftRight);
    restrict(params.Has(fnFindInCurrentCol), Col(), c, c1, c2, !leftRight);
    restrict(params.Has(fnFindInPresetCol), FindCol, c, c1, c2, !leftRight);

    bool found = false;
    if (!exhausted) {
        if (leftRight) {
            // The inner loop starts at the given column in the first row; the reset after it lets
            // the later rows begin at the edge.
            for (; Within(r, r1, r2) && !found; r += step) {
                for (; Within(c, c1, c2); c += step) {
                    ExportNotification(esExportNextRow, r);
                    if (!IsIgnoredColumn(c) && MatchCellText(c, r, wide)) {
                        found = true;
                        break;
                    }
                }
                if (found) break;
                c = params.Has(fnFindInCurrentCol) ? Col() : (backward ? c2 : c1);
            }
        } else {
            for (; Within(c, c1, c2) && !found; c += step) {
                for (; Within(r, r1, r2); r += step) {
                    ExportNotification(esExportNextRow, r);
                    if (MatchCellText(c, r, wide)) {
                        found = true;
                        break;
                    }
                }
                if (found) break;
                r = params.Has(fnFindInCurrentRow) ? Row() : (backward ? r2 : r1);
            }
        }
    }
    if (!found) {
        ExportNotification(esExportNewRow, startRow);
        return result;
    }
    SearchCell = ui::TPoint{c, r};
    result = SearchCell;
    if (params.Has(fnAutoGoto)) {
        int row = r;
        if (params.Has(fnIncludeHiddenRows) && NumHiddenRows() > 0) {
            // A real row: expand the contracted nodes over it, innermost last, then show it.
            bool expanded = true;
            // A pass expands one contracted node and then looks again, because expanding changes
            // the displayed numbers. It stops when the row shows or when no contracted node covers
            // it, as with a row hidden by a filter.
            while (IsHiddenRow(row) && HasNodes() && expanded) {
                expanded = false;
                for (int d = FixedRows(); d < RowCount(); ++d) {
                    if (!IsNode(d) || !GetNodeState(d)) continue;
                    const int first = DisplToRealRow(d), span = GetNodeSpan(d);
                    // The span includes the node itself: a node at real row 10 with a span of 5
                    // covers rows 11 to 14.
                    if (row > first && row < first + span) {
                        ExpandNode(first);
                        expanded = true;
                        break;
                    }
                }
            }
            // Selecting and moving work with displayed rows, so the real number is converted once
            // the nodes are open.
            row = RealToDisplRow(row);
        }
        if (MouseActions().DisjunctRowSelect()) {
            ClearRowSelect();
            SetRowSelect(row, true);
            SetRow(row);
        } else {
            GotoCell(c, row);
        }
    }
    return result;
}

// Wraps the scan in an update lock, which is released on an exception too, and then tidies up the
// selection and the scroll position after a jump to the match.
ui::TPoint ZOzeVuzuroVize::Find(ui::TPoint start, const QString& s, TFindParams params) {
    if (start.X == -1 && start.Y == -1) ExportNotification(esExportStart, -1);
    BeginUpdate();
    ui::TPoint result;
    try {
        result = FindCellMatch(start, s, params, false);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
    const bool found = result.X != -1 || result.Y != -1;
    if (found && params.Has(fnAutoGoto)) {
        if (MouseActions().DisjunctCellSelect()) {
            // The scan has already moved the focus to the match, so the current cell is the one to
            // add, unless it is selected already.
            const std::int64_t key = CellSelectionKey(Col(), Row());
            if (std::find(FSelectedCells.begin(), FSelectedCells.end(), key) == FSelectedCells.end())
                FSelectedCells.push_back(key);
        }
        // Keep the match clear of the floating footer.
        const int f = FFloatingFooter->Visible() ? 2 : 0;
        // With the footer shown, TopRow 10 and 20 visible rows, the limit is 10 + 20 - 2 - 2 = 26;
        // a match in row 27 scrolls the top to 13. The second test leaves a grid alone whose rows
        // all fit.
        if (Row() > TopRow() + VisibleRowCount() - f - 2 && VisibleRowCount() + FixedRows() + f < RowCount())
            SetTopRow(TopRow() + f + 1);
    }
    ExportNotification(found ? esExportFail : esExportDone, -1);
    return result;
}

ui::TPoint ZOzeVuzuroVize::FindWide(ui::TPoint start, const QString& s, TFindParams params) {
    ExportNotification(esExportStart, -1);
    const ui::TPoint result = FindCellMatch(start, s, params, true);
    ExportNotification(result.X != -1 || result.Y != -1 ? esExportFail : esExportDone, -1);
    return result;
}

ui::TPoint ZOzeVuzuroVize::FindFirst(const QString& s, TFindParams params) {
    SearchCell = Find(kNoCell, s, params);
    return SearchCell;
}

// Continues after SearchCell with the text and options of the last scan, which FindCellMatch has
// stored.
ui::TPoint ZOzeVuzuroVize::FindNext() {
    SearchCell = Find(SearchCell, SearchCache, FFindParams);
    return SearchCell;
}

// Returns the number of cells changed, not of occurrences, and searches on from the cell just
// written until nothing is found or a cell comes round again.
int ZOzeVuzuroVize::Replace(const QString& orig, const QString& replacement, TFindParams params) {
    int count = 0;
    // Each cell once: a replacement that still holds the search text is not replaced again.
    QSet<std::int64_t> visited;
    ui::TPoint cell = Find(kNoCell, orig, params);
    while (cell.X != -1 || cell.Y != -1) {
        if (visited.contains(CellSelectionKey(cell.X, cell.Y))) break;
        visited.insert(CellSelectionKey(cell.X, cell.Y));
        // The cell is read and written with the same kind of numbers MatchCellText used, real or
        // displayed, so the text replaced is the one that matched.
        const int c = params.Has(fnIncludeHiddenColumns) ? cell.X : RealColIndex(cell.X);
        const bool real = params.Has(fnIncludeHiddenRows);
        QString text = real ? GetCellsEx(c, cell.Y) : GetCellEx(c, cell.Y);
        text.replace(orig, replacement, Qt::CaseInsensitive);
        if (real)
            SetCellsEx(c, cell.Y, text);
        else
            SetCellEx(c, cell.Y, text);
        if (FShowModified->Enabled && !real) SetRowModified(cell.Y, true);
        ++count;
        cell = Find(cell, orig, params);
    }
    return count;
}

// Returns the first row whose cell begins with s, or -1. The cell text is put in upper case but s
// is not, so the caller has to pass it in upper case; an empty s matches the first normal row.
int ZOzeVuzuroVize::Search(const QString& s) {
    if (RowCount() < 2) return -1;
    const TSortSettings& ss = SortSettings();
    int col = FixedCols();
    if (ss.Show()) {
        // With several sort columns the first one, the main order, is searched. Without a shown
        // sort it is the first normal column.
        if (ss.IndexShow)
            col = SortIndexes().Count() > 0 ? SortIndexes().GetSortColumns(0) : FixedCols();
        else
            col = ss.Column;
    }
    if (col == -1) return -1;
    for (int r = FixedRows(); r < RowCount(); ++r)
        if (HTMLToPlainText(GetCellEx(col, r)).toUpper().left(s.size()) == s) return r;
    return -1;
}

// A row has to meet each of the conditions; the three lists are read in parallel by the same
// index. A condition that cannot be evaluated counts as not met.
bool ZOzeVuzuroVize::MatchFindMultiRow(int row) {
    const rtl::FormatSettings& fs = ui::AppFormatSettings();
    for (int i = 0; i < FConditions.size(); ++i) {
        bool match = false;
        try {
            match = MatchFilterTerm(FConditions[i], GetCellEx(FColumns[static_cast<std::size_t>(i)], row),
                                    FCase[static_cast<std::size_t>(i)], fs);
        } catch (...) {
            match = false;
        }
        if (!match) return false;
    }
    return true;
}

int ZOzeVuzuroVize::FindMulti(const QStringList& conditions, const std::vector<int>& columns,
                              const std::vector<TSearchType>& searchTypes,
                              const std::vector<bool>& caseSensitive, bool autoGoto) {
    const std::size_t n = static_cast<std::size_t>(conditions.size());
    // Checked before the members are replaced, so a wrong call leaves the previous conditions as
    // they were.
    if (columns.size() != n || searchTypes.size() != n || caseSensitive.size() != n)
        throw rtl::Exception("Array size of parameters not matching");
    FConditions.clear();
    for (std::size_t i = 0; i < n; ++i)
        FConditions.append(BuildSearchCondition(conditions[static_cast<int>(i)], searchTypes[i]));
    FColumns = columns;
    FCase = caseSensitive;
    SearchCell = ui::TPoint{0, -1};
    // The scan starts at the first normal row on each call, so repeating the same search returns
    // the same row. Footer rows are left out.
    for (int r = FixedRows(); r < RowCount() - FFixedFooters; ++r) {
        if (!MatchFindMultiRow(r)) continue;
        SearchCell = ui::TPoint{0, r};
        if (autoGoto) SetRow(r);
        return r;
    }
    return -1;
}

}  // namespace grid
