// Filtering: matching a row against the conditions, hiding the failing rows as stacked filter
// levels, narrowing down by a search text, the choices of the filter drop-down lists and the
// filter-edit row.
#include <cmath>

#include "grid/core/string_grid.h"
#include "grid/support/cell_text.h"
#include "grid/support/filter_match.h"
#include "grid/support/wide_text.h"
#include "platform/rtl/exceptions.h"
#include "platform/ui/format_settings.h"

namespace grid {

namespace {

// The text a condition tests and the result of testing it; any error is a failed match.
bool MatchCondition(const TFilterData& f, QString text, const rtl::FormatSettings& fs) {
    try {
        text = text.trimmed();
        QString condition = f.Condition;
        if (f.RemoveAccented) {
            text = RemoveDiacritics(text);
            condition = RemoveDiacritics(condition);
        }
        if (text.contains(QLatin1String("|\\"))) text = DecodeWideCellText(text);
        // A row condition is a plain search that ignores case, and an empty one matches no row. An
        // empty cell condition, tested further down, accepts whatever the cell holds.
        if (f.Data == fcRow) return !condition.isEmpty() && text.toUpper().contains(condition.toUpper());
        if (!f.Prefix.isEmpty() && text.startsWith(f.Prefix)) text = text.mid(f.Prefix.size());
        // The suffix is cut when its first occurrence ends the text: for "12 kg" with the suffix "
        // kg", p is 2, 2 + 3 equals the length 5, and "12" is left to compare.
        if (!f.Suffix.isEmpty()) {
            const int p = text.indexOf(f.Suffix);
            if (p >= 0 && p + f.Suffix.size() == text.size()) text.truncate(p);
        }
        if (condition.isEmpty()) return true;
        // A literal is compared as it stands, case included, without reading wildcards or
        // operators in it. Two quotes stand for an empty text.
        if (f.Method == fmLiteral)
            return condition == QLatin1String("\"\"") ? text.isEmpty() : condition == text;
        return MatchFilterExpression(condition, text, f.CaseSensitive, fs);
    } catch (...) {
        return false;
    }
}

// A FilterList entry: its shown part (before the first "=") and its condition (after it).
QString FriendlyPart(const QString& entry) {
    const int p = entry.indexOf(u'=');
    return p >= 0 ? entry.left(p) : entry;
}

}  // namespace

// ---- matching and applying ---------------------------------------------------------------------------

bool ZOzeVuzuroVize::MatchFilter(int row) {
    const rtl::FormatSettings& fs = ui::AppFormatSettings();
    bool result = true;
    for (int i = 0; i < FFilter->Count(); ++i) {
        const TFilterData& f = FFilter->Items(i);
        if (!f.Enabled) continue;
        QString text;
        switch (f.Data) {
            case fcVirtual: text = GetCellEx(f.Column, row); break;
            case fcNormal: text = GetGridCell(f.Column, row); break;
            case fcStripHTML: text = GetStrippedCell(f.Column, row); break;
            case fcCalculated:
                text = GetGridCell(f.Column, row);
                EvaluateCell(f.Column, row, text);
                break;
            case fcRow:
                // The line break keeps the cells apart: "ab" next to "cd" becomes "ab", a break
                // and "cd", so a search for "bc" does not match across the border.
                for (int c = 0; c < AllColCount(); ++c) text += GetGridCell(c, row) + u'\n';
                break;
        }
        const bool match = MatchCondition(f, text, fs);
        bool stop = false;
        switch (f.Operation) {
            case foSHORT:
                result = match;
                stop = !match;
                break;
            case foNONE: result = match; break;
            case foAND: result = result && match; break;
            case foXOR: result = result != match; break;
            case foOR: result = result || match; break;
        }
        // A break inside the switch leaves just the switch, so a failed foSHORT ends the loop
        // through this flag. OnCustomFilter still runs afterwards and can overrule the result.
        if (stop) break;
    }
    if (OnCustomFilter) OnCustomFilter(this, row, result);
    return result;
}

void ZOzeVuzuroVize::FilterRow(int row) {
    if (!MatchFilter(row)) HideRow(DisplToRealRow(row));
}

// Tests the rows that are still shown and hides the failing ones in one go. Their numbers are
// collected first, because hiding a row inside the loop would shift the numbers of those below it.
void ZOzeVuzuroVize::ApplyFilter() {
    // ShowFilteredRowsAgain restores the fixed rows from this value, so it is stored before rows
    // are hidden.
    FFilterFixedRows = FixedRowsMin();
    const int total = RowCount() - FFixedFooters - FixedRowsMin();
    if (total <= 0) return;
    TIntList failing(0, 0);
    int counted = 0;
    const auto report = [&] {
        // The progress is a percentage of the rows below the fixed ones. Skipped nodes and
        // summaries are not counted, so with 10 rows of which 2 are skipped the last report is 80.
        if (OnFilterProgress)
            OnFilterProgress(this, static_cast<int>(std::nearbyint(100.0 * counted / total)));
    };
    for (int r = FixedRows(); r <= RowCount() - FFixedFooters - 1; ++r) {
        if (FilterNormalCellsOnly && (IsNode(r) || IsSummary(r))) continue;
        ++counted;
        if (!MatchFilter(r)) failing.Add(r);
        report();
    }
    HideRowList(failing);
    report();
}

// Shows the top level's rows and gives back what filtering changed around them.
void ZOzeVuzuroVize::ShowFilteredRowsAgain() {
    // FFilterLevel is not lowered here; SetFilterActive and RemoveLastFilter do so themselves
    // after the call.
    UnHideRowList();
    SetFixedRows(FFilterFixedRows);
    if (SelHidden()) UnHideSelection();
}

// Setting the value it already has filters nothing and just recalculates the footer. Code that
// changes conditions therefore turns the filter off first and on again afterwards, as
// ApplyFilterEdit does.
void ZOzeVuzuroVize::SetFilterActive(bool value) {
    if (IsLoading()) return;
    if (value != FFilterActive) {
        FFilterActive = value;
        if (value) {
            if (Row() >= RowCount() || Col() >= ColCount()) FocusCell(FixedCols(), FixedRows());
            BeginUpdate();
            try {
                ApplyFilter();
            } catch (...) {
                EndUpdate();
                throw;
            }
            EndUpdate();
            FSelHidden = false;
        } else if (FFilterLevel > 0) {
            // The level shown again is gone: leaving it on the stack made a later RemoveAllFilters
            // pop it a second time and delete a condition that was still wanted.
            ShowFilteredRowsAgain();
            --FFilterLevel;
        }
        SetTopRow(FixedRows());
    }
    CalcFooter(-1);
}

// Takes back one level together with one condition, the last in the list. With no level left the
// conditions stay untouched.
bool ZOzeVuzuroVize::RemoveLastFilter() {
    if (FFilterLevel > 0) {
        ShowFilteredRowsAgain();
        CalcFooter(-1);
        --FFilterLevel;
        if (FFilter->Count() > 0) FFilter->Delete(FFilter->Count() - 1);
    }
    FIsNarrowDown = false;
    return FFilterLevel > 1;
}

void ZOzeVuzuroVize::RemoveAllFilters() {
    if (FFilterLevel != 0) {
        while (FFilterLevel > 0) RemoveLastFilter();
    } else {
        FFilter->Clear();
    }
    FIsNarrowDown = false;
}

// Appends a condition for one column, or for the whole row when col is -1. The row form needs no
// wildcards, since MatchCondition already looks for the text anywhere in the row.
TFilterData& ZOzeVuzuroVize::AddNarrowDownCondition(const QString& condition, bool removeAccented, int col,
                                                    bool quote) {
    TFilterData& f = FFilter->Add();
    if (col == -1) {
        f.Data = fcRow;
        f.Condition = condition;
    } else {
        f.Data = fcNormal;
        f.Condition = u'*' + condition + u'*';
        // The quotes go around the wildcards too: "new york" becomes "*new york*" as one quoted
        // term.
        if (quote && f.Condition.contains(u' ')) f.Condition = u'"' + f.Condition + u'"';
    }
    f.RemoveAccented = removeAccented;
    f.CaseSensitive = false;
    f.Column = col;
    return f;
}

// Follows a text as it is typed. One character added at the end stacks a level on the rows still
// shown, one removed from the end pops a level, and other changes start over: "ab" to "abc" adds,
// "abc" to "ab" pops, "ab" to "abcd" rebuilds.
void ZOzeVuzuroVize::NarrowDown(const QString& condition, bool removeAccented, int col) {
    SetFixedRowAlways(true);
    if (condition.size() == FLastFilter.size() + 1 && !FLastFilter.isEmpty() &&
        condition.startsWith(FLastFilter)) {
        // Rows that failed the shorter text are hidden already, so its condition can go and just
        // the longer text is tested.
        FFilter->Clear();
        AddNarrowDownCondition(condition, removeAccented, col, true);
        ApplyFilter();
    } else if (FLastFilter.size() == condition.size() + 1 && !condition.isEmpty() &&
               FLastFilter.startsWith(condition)) {
        RemoveLastFilter();
    } else {
        RemoveAllFilters();
        if (!condition.isEmpty()) {
            // RemoveAllFilters deletes one condition per level, so some may remain when there were
            // more conditions than levels.
            FFilter->Clear();
            AddNarrowDownCondition(condition, removeAccented, col, false);
            ApplyFilter();
        }
    }
    FLastFilter = condition;
    // Set last: popping a level clears the flag, and the shorter text is still in force.
    FIsNarrowDown = !condition.isEmpty();
    if (condition.isEmpty()) ClearHiddenRowLookup();
    CalcFooter(-1);
}

// ---- the filter drop-down lists ---------------------------------------------------------------------------

void ZOzeVuzuroVize::SetFilterDropDownRow(int value) {
    if (value >= FixedRows()) return;
    FFilterDropDownRow = value;
    Invalidate();
}

// FilterListSelect uses this and its counterpart to turn the drop-down's text for a box state into
// the value the cells are compared with.
void ZOzeVuzuroVize::GetFilterCheckTrue(int, QString& value) {
    value = CheckTrue;
}

void ZOzeVuzuroVize::GetFilterCheckFalse(int, QString& value) {
    value = CheckFalse;
}

void ZOzeVuzuroVize::FilterListSelect(int itemIndex) {
    if (CanFocus()) SetFocus();
    const int col = FFilterCol;
    // The index is tested against the list refilled for the column: painting the header glyphs
    // asks for a column's first entry only, which leaves the shared list short while it shows.
    const bool asked = col >= 0 && col < AllColCount() && itemIndex >= 0;
    bool checkColumn = false;
    if (asked) {
        // A column is treated as one of check boxes when its first two normal rows both have one.
        checkColumn = HasDataCheckBox(col, FixedRows()) && HasDataCheckBox(col, FixedRows() + 1);
        GetColumnFilter(col, false);
    }
    if (asked && itemIndex < FFilterList.size()) {
        QString entry = FFilterList[itemIndex];
        const QString friendly = FriendlyPart(entry);
        if (checkColumn) {
            if (entry == FFilterDropDown->TextChecked)
                GetFilterCheckTrue(col, entry);
            else if (entry == FFilterDropDown->TextUnChecked)
                GetFilterCheckFalse(col, entry);
        }
        // The old filter comes off before its conditions change, so the new one is tested against
        // the rows it had hidden as well.
        if (AutoFilterUpdate) SetFilterActive(false);
        // An entry "Large=>100" is shown as "Large" and filters by ">100". The first "=" divides
        // it, so a condition may contain further ones.
        const int eq = entry.indexOf(u'=');
        QString condition = eq >= 0 ? entry.mid(eq + 1) : entry;
        if (entry == FilterDropDownClear) condition.clear();
        // "&" joins terms in the condition language; a chosen value holding one is a literal.
        if (condition.contains(u'&') && !condition.startsWith(u'"')) condition = u'"' + condition + u'"';
        if (OnFilterSelect) OnFilterSelect(this, col, itemIndex, friendly, condition);
        if (!FilterDropDownMultiCol) FFilter->Clear();
        if (!condition.isEmpty()) {
            TFilterData& f = FFilter->GetColFilter(col);
            f.FriendlyName = friendly;
            f.Condition = condition;
        } else {
            FFilter->RemoveColumnFilter(col);
        }
        if (AutoFilterUpdate) {
            SetFixedRowAlways(true);
            SetFilterActive(true);
            if (RowCount() > FixedRows()) SetRow(FixedRows());
            FilterDone();
        }
    }
    // The choice is used up: another call does nothing until a column is set again.
    FFilterCol = -1;
}

// Rebuilds the column's condition from the full set of ticks after a click. FFilterCol is kept,
// unlike in FilterListSelect, so further clicks go to the same column.
void ZOzeVuzuroVize::FilterCheckListSelect(int itemIndex) {
    TDropCheckList& list = *FDropCheckList;
    const int col = FFilterCol;
    if (itemIndex < 0 || itemIndex >= list.Count() || col < 0 || col >= AllColCount()) return;
    GetColumnFilter(col, false);
    if (AutoFilterUpdate) SetFilterActive(false);
    if (FilterDropDownMultiCol)
        FFilter->RemoveColumnFilter(col);
    else
        FFilter->Clear();

    const bool hasAll = !FilterDropDownCheckUnCheckAll.isEmpty();
    bool allChecked = false;
    if (FilterDropDownAuto) {
        // Unticking a single choice also unticks the entry for all of them, which sits at index 0
        // when it has a text.
        if (hasAll && itemIndex != 0 && !list.Checked(itemIndex)) list.SetChecked(0, false);
        allChecked = true;
        for (int i = hasAll ? 1 : 0; i < list.Count(); ++i) allChecked = allChecked && list.Checked(i);
    }
    if (itemIndex == 0 && hasAll)
        for (int i = 1; i < list.Count(); ++i) list.SetChecked(i, list.Checked(0));
    if (OnFilterCheckClick) OnFilterCheckClick(this, col, itemIndex, list.Checked(itemIndex), list);

    if (!allChecked) {
        QStringList conditions, names;
        for (int i = 0; i < list.Count(); ++i) {
            if (!list.Checked(i)) continue;
            const QString entry = i < FFilterList.size() ? FFilterList[i] : list.Items().Strings(i);
            const QString friendly = FriendlyPart(entry);
            QString condition;
            const int eq = entry.indexOf(u'=');
            if (entry.isEmpty())
                condition = QStringLiteral("\"\"");
            else if (eq >= 0)
                condition = entry.mid(eq + 1);
            else
                condition = entry.contains(u'&') ? u'"' + entry + u'"' : entry;
            if (entry == FilterDropDownClear || (hasAll && i == 0)) condition.clear();
            if (OnFilterCheck) OnFilterCheck(this, col, i, friendly, condition, list);
            if (condition.isEmpty()) continue;
            conditions.append(condition);
            names.append(friendly);
        }
        // Ticking Red and Blue gives the single condition "Red|Blue", with the shown names joined
        // in the same way.
        const QString joined = conditions.join(u'|');
        if (!joined.isEmpty()) {
            TFilterData& f = FFilter->Add();
            f.Column = col;
            f.FriendlyName = names.join(u'|');
            f.Condition = joined;
            f.CaseSensitive = FFilterDropDown->CaseSensitive;
            // Values with closing tags are compared literally rather than read as a filter
            // expression.
            if (joined.contains(QLatin1String("</"))) f.Method = fmLiteral;
        }
        SetFilterActive(FFilter->Count() > 0);
        FilterDone();
    }
    list.Invalidate();
}

// ---- the filter-edit row --------------------------------------------------------------------------------

bool ZOzeVuzuroVize::HasFilterEdit(int col, int row) {
    if (!FFilterEdit) return false;
    const TFilterEdit& fe = *FFilterEdit;
    bool has = fe.Enabled() && row == fe.Row() &&
               (fe.Columns() == fdAll || (col >= FixedCols() && col < ColCount() - FFixedRightCols));
    // The handler is asked just for cells that passed the built-in test, so it can refuse an edit
    // but not add one elsewhere.
    if (has && OnHasFilterEdit) OnHasFilterEdit(this, col, has);
    return has;
}

void ZOzeVuzuroVize::FilterEditUpdate(int col, const QString& condition, TFilterType filterType) {
    if (OnFilterEditUpdate) OnFilterEditUpdate(this, col, condition, filterType);
}

void ZOzeVuzuroVize::ApplyFilterEdit(int col, TFilterType filterType) {
    SetFilterActive(false);
    const int row = FFilterEdit->Row();
    // Clearing empties the edit cell and goes on as ftContains; the empty text then disables the
    // condition at the end.
    if (filterType == ftClear) {
        if (row >= 0 && row < RowCount()) SetCells(col, row, QString());
        filterType = ftContains;
    }
    TFilterData* f = nullptr;
    if (FFilter->HasFilter(col)) {
        f = &FFilter->GetColFilter(col);
    } else {
        f = &FFilter->Add();
        f->FilterType = ftContains;
    }
    f->CaseSensitive = FFilterEdit->CaseSensitive;
    f->Column = col;
    // ftNone keeps the type the column's condition already has.
    if (filterType != ftNone) f->FilterType = filterType;
    const QString text = row >= 0 && row < RowCount() ? Cells(col, row) : QString();
    f->BuildCondition(text);
    // An empty edit disables the condition instead of deleting it, so MatchFilter skips it while
    // the chosen filter type is kept.
    f->Enabled = !text.isEmpty();
    FilterEditUpdate(col, text, f->FilterType);
    SetFilterActive(true);
    RepaintRow(0);
    FilterDone();
}

}  // namespace grid
