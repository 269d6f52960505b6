// Filling the grid with test or patterned content, date and time cells, and the column and row
// header lists written into row 0 and column 0.
#include <QRandomGenerator>
#include <cmath>

#include "grid/core/string_grid.h"
#include "grid/support/cell_text.h"
#include "platform/rtl/conversions.h"
#include "platform/rtl/format.h"
#include "platform/ui/format_settings.h"

namespace grid {

template <typename Fill>
void ZOzeVuzuroVize::FillCells(bool doFixed, Fill fill) {
    // With doFixed the ranges span the whole grid. Without it they stop short of the fixed rows
    // and columns on both sides: 10 rows with one fixed row and one footer give rows 1 to 8. When
    // the fixed parts leave no room, the upper limit falls below the lower one and nothing is
    // filled.
    const int r1 = doFixed ? 0 : FixedRows(), r2 = doFixed ? RowCount() - 1 : RowCount() - FFixedFooters - 1;
    const int c1 = doFixed ? 0 : FixedCols(),
              c2 = doFixed ? ColCount() - 1 : ColCount() - FFixedRightCols - 1;
    for (int r = r1; r <= r2; ++r)
        for (int c = c1; c <= c2; ++c) fill(c, r);
    // Runs once after the loops, even when the range was empty.
    AllCellsChanged();
}

void ZOzeVuzuroVize::TextFill(bool doFixed, const QString& text) {
    FillCells(doFixed, [&](int c, int r) { SetCellEx(c, r, text); });
}

void ZOzeVuzuroVize::FormatFill(bool doFixed, const QString& fmt) {
    // Converted once, outside the lambda, so the loop does not repeat it for each cell.
    const std::u16string f = fmt.toStdU16String();
    FillCells(doFixed, [&](int c, int r) {
        // The column is the first format argument and the row the second.
        SetCellEx(c, r, QString::fromStdU16String(rtl::Format(f, {c, r}, ui::AppFormatSettings())));
    });
}

void ZOzeVuzuroVize::RandomFill(bool doFixed, int bound) {
    // The grid draws from a generator of its own: the process-wide one belongs to the model.
    FillCells(doFixed, [&](int c, int r) {
        // bounded excludes its limit, so a bound of 10 gives 0 to 9. It needs a positive limit,
        // hence the plain 0 for a bound below 1.
        SetInts(c, r, bound < 1 ? 0 : static_cast<int>(QRandomGenerator::global()->bounded(bound)));
    });
}

void ZOzeVuzuroVize::LinearFill(bool doFixed) {
    // Column 2, row 5 receives "2:5".
    FillCells(doFixed, [&](int c, int r) { SetCellEx(c, r, QStringLiteral("%1:%2").arg(c).arg(r)); });
}

void ZOzeVuzuroVize::SetDates(int col, int row, double value) {
    if (value <= 0 && !ShowNullDates) {
        SetCellEx(col, row, QString());
        return;
    }
    // floor drops the time of day: 45000.75 is written as day 45000, so GetDates cannot give the
    // fraction back.
    SetCellEx(col, row, QString::fromStdString(rtl::DateToStr(std::floor(value), ui::AppFormatSettings())));
}

double ZOzeVuzuroVize::GetDates(int col, int row) {
    // The cell holds only text, so reading relies on the same format settings that SetDates wrote
    // with.
    return rtl::StrToDate(GetCellEx(col, row).toStdString(), ui::AppFormatSettings());
}

void ZOzeVuzuroVize::SetTimes(int col, int row, double value) {
    // Keeps only the fraction of the day: 45000.75 is written as the time 0.75. Unlike SetDates, a
    // zero value is written as a time and not as an empty cell.
    SetCellEx(col, row,
              QString::fromStdString(rtl::TimeToStr(value - std::floor(value), ui::AppFormatSettings())));
}

double ZOzeVuzuroVize::GetTimes(int col, int row) {
    return rtl::StrToTime(GetCellEx(col, row).toStdString(), ui::AppFormatSettings());
}

// ---- header lists ------------------------------------------------------------------------------------

// Assigning fires the list's change (the hook, then row 0 shown); row 0 is then cleared of any
// older header and shown again.
void ZOzeVuzuroVize::SetColumnHeaders(const QStringList& value) {
    FColumnHeaders.Assign(value);
    // ShowColumnHeaders writes only as many cells as the list has entries, so without this step a
    // list cut from five entries to three would leave two old titles standing. The test protects
    // row 0 when it holds data.
    if (FixedRows() > 0) ClearColumnHeaders();
    ShowColumnHeaders();
}

void ZOzeVuzuroVize::ColumnHeadersListChanged() {
    ColumnHeadersChanged();
    ShowColumnHeaders();
}

void ZOzeVuzuroVize::SetRowHeaders(const QStringList& value) {
    FRowHeaders.Assign(value);
    // Column 0 is emptied first only while designing. At run time, rows past the end of a shorter
    // list keep their text.
    if (IsDesigning() && FixedCols() > 0) ClearRowHeaders();
    ShowRowHeaders();
}

void ZOzeVuzuroVize::ShowColumnHeaders() {
    if (FixedRows() <= 0) return;
    // The shorter of list and grid sets the limit: surplus entries are ignored and surplus columns
    // stay as they are.
    for (int i = 0; i < FColumnHeaders.Count() && i < TotalColCount(); ++i)
        SetCells(i, 0, BackslashNToCR(FColumnHeaders.Strings(i)));
}

void ZOzeVuzuroVize::ShowRowHeaders() {
    if (FixedCols() <= 0) return;
    for (int i = 0; i < FRowHeaders.Count() && i < RowCount(); ++i)
        SetCells(0, i, BackslashNToCR(FRowHeaders.Strings(i)));
}

// Does not test FixedRows itself. Without fixed rows this would empty a data row, so the caller
// has to check first.
void ZOzeVuzuroVize::ClearColumnHeaders() {
    for (int c = 0; c < AllColCount(); ++c) SetCells(c, 0, QString());
}

void ZOzeVuzuroVize::ClearRowHeaders() {
    for (int r = 0; r < RowCount(); ++r) SetCells(0, r, QString());
}

// ---- small writers -------------------------------------------------------------------------------------

void ZOzeVuzuroVize::SetShowDesignHelper(bool value) {
    if (value == FShowDesignHelper) return;
    FShowDesignHelper = value;
    Invalidate();
}

void ZOzeVuzuroVize::SetScrollBarAlways(TScrollBarAlways value) {
    FScrollBarAlways = value;
    // There is no early return for an equal value, so assigning the same value updates the scroll
    // bar state again.
    UpdateScrollBarState(false);
}

}  // namespace grid
