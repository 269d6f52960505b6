/*
 * Finds a worksheet's run of daily dates and copies the climate values beside it into the model's
 * store. ReadExcelClimate looks up the sheet, reads it whole, and has FindExcelDateRows mark the
 * first and last row of the run. It then takes one column at a time and pairs row firstRow + c
 * with day firstDate + c, which works only because the run has exactly one row per day. The small
 * helpers above turn a cell into a date, a number or message text under the user's format
 * settings. Failures come back as a result code with a sentence naming the sheet, column or cell.
 */
#include "app/excel_climate.h"

#include <cmath>
#include <optional>

#include "app/load_cancel.h"
#include "app/silo_climate.h"
#include "model/climate.h"
#include "model/routines.h"
#include "platform/office/workbook.h"
#include "platform/rtl/conversions.h"
#include "platform/rtl/dates.h"

namespace app {
namespace {

constexpr int kDateScanRows = 1000;
// 150 years of 366 days. The run's limit is at most 150 years less a day after the first date, so
// one read of this many rows covers the longest run.
constexpr int kMaxRunRows = 54900;

// A cell as a date, as the automation server converts a value to a date.
std::optional<double> CellAsDate(const office::Variant& v, const rtl::FormatSettings& fs) {
    if (const auto* d = std::get_if<office::DateValue>(&v)) return d->day;
    // A plain number counts as a day number, so a numeric cell in the date column can start or
    // continue a run without being formatted as a date.
    if (const auto* n = std::get_if<double>(&v)) return *n;
    if (const auto* i = std::get_if<int16_t>(&v)) return static_cast<double>(*i);
    if (const auto* s = std::get_if<std::string>(&v)) {
        double d;
        if (rtl::TryStrToDate(*s, d, fs)) return d;
    }
    // Empty cells, booleans, error values and text that does not convert end here; the caller
    // decides whether such a cell is a heading, the end of the run or a mistake.
    return std::nullopt;
}

int YearOf(double date) {
    // The comparison is negated so that NaN, which fails every comparison, is turned away too.
    // Year 0 fails each year test made on the result.
    if (!(std::fabs(date) < 3e6)) return 0;  // far outside the calendar
    return rtl::DecodeDate(date).year;
}

// Whether a cell holds nothing: empty, or a text of blanks only (as some writers leave a cell).
bool CellIsBlank(const office::Variant& v) {
    if (std::holds_alternative<office::Empty>(v)) return true;
    const auto* s = std::get_if<std::string>(&v);
    // An empty text counts as blank as well, since the search then finds nothing.
    return s != nullptr && s->find_first_not_of(" \t\r\n") == std::string::npos;
}

// A cell's value as a message shows it.
std::string CellShown(const office::Variant& v, const rtl::FormatSettings& fs) {
    if (const auto* s = std::get_if<std::string>(&v)) return "\"" + *s + "\"";
    if (const auto* n = std::get_if<double>(&v)) return rtl::FloatToStr(*n, fs);
    if (const auto* i = std::get_if<int16_t>(&v)) return std::to_string(*i);
    // A day number outside the calendar is shown as a plain number, because it has no date to
    // print.
    if (const auto* d = std::get_if<office::DateValue>(&v))
        return YearOf(d->day) > 0 ? rtl::DateToStr(d->day, fs) : rtl::FloatToStr(d->day, fs);
    if (const auto* b = std::get_if<bool>(&v)) return *b ? "TRUE" : "FALSE";
    if (const auto* e = std::get_if<office::ErrorValue>(&v)) return e->text;
    return "empty";
}

// A cell as a number: empty is 0; text must convert under the user's settings.
double CellAsNumber(const office::Variant& v, const rtl::FormatSettings& fs) {
    if (std::holds_alternative<office::Empty>(v)) return 0;
    if (const auto* n = std::get_if<double>(&v)) return *n;
    if (const auto* i = std::get_if<int16_t>(&v)) return *i;
    if (const auto* d = std::get_if<office::DateValue>(&v)) return d->day;
    // TRUE is -1, as automation converts a boolean to a number.
    if (const auto* b = std::get_if<bool>(&v)) return *b ? -1 : 0;
    if (const auto* s = std::get_if<std::string>(&v)) return rtl::StrToFloat(*s, fs);
    throw rtl::EConvertError("The cell holds an error value");
}

}  // namespace

// Appends without clearing, so an empty list must be passed if column c is to be found at index c
// - 1.
void FillExcelColumnLetters(std::vector<std::string>& list) {
    for (int c = 1; c <= kMaxClimateColumn; ++c) list.push_back(office::ColumnLetters(c));
}

// Works in two reads: a short scan for the first date, then one block from the row below it.
// firstRow and lastRow are set only at the very end, so every early return leaves firstRow at 0,
// the sign of no valid run, while the other fields tell why.
ExcelDateRows FindExcelDateRows(office::Worksheet& sheet, int dateColumn, const rtl::FormatSettings& fs) {
    ExcelDateRows result;
    const office::VariantArray head = sheet.GetRange(1, dateColumn, kDateScanRows, dateColumn).Value();
    int first = 0;
    double firstDate = 0;
    for (int r = 0; r < kDateScanRows; ++r) {
        const auto d = CellAsDate(head.At(r, 0), fs);
        // Headings and notes above the data give no date or an early year and are passed over; the
        // first cell later than 1900 starts the run.
        if (d && YearOf(*d) > 1900) {
            first = r + 1;
            firstDate = *d;
            break;
        }
    }
    // firstDate is still 0 here, which lets the caller tell "no date found" from "dates found but
    // no run".
    if (first == 0) return result;

    const double endOf2099 = rtl::EncodeDate(2099, 12, 31);
    // The earlier of two ends. A run from 1 January 1901 may reach 31 December 2050; one from 1
    // January 1980 would reach 2129 and is held to 31 December 2099.
    const double limit = std::min(std::trunc(model::AddYears(150, firstDate) - 1), endOf2099);

    // Every row after the first is examined: a date that does not follow the one above it would
    // otherwise give two rows one day (or one row two) without a word, as long as the ends agree.
    const office::VariantArray run =
        sheet.GetRange(first + 1, dateColumn, first + kMaxRunRows, dateColumn).Value();
    double lastDate = firstDate;
    int covered = 0;
    // Tests only the range, not the order: a date earlier than the one above it still passes and
    // is then reported as a stray row.
    const auto inRun = [&](const office::Variant& v) -> std::optional<double> {
        const auto d = CellAsDate(v, fs);
        if (!d || YearOf(*d) < 1901 || *d > limit) return std::nullopt;
        return d;
    };
    for (int r = 0; r < run.Rows(); ++r) {
        const auto d = inRun(run.At(r, 0));
        if (!d) {
            // An empty cell ends the series, and so may a note below it; but a value that is no
            // date of the run (a typing slip, a missing-value mark) with the series going on
            // below it would cut the climate short there without a word.
            if (!CellIsBlank(run.At(r, 0)))
                for (int below = r + 1; below < run.Rows(); ++below)
                    if (const auto later = inRun(run.At(below, 0));
                        later && std::trunc(*later) > std::trunc(lastDate)) {
                        // The block starts at sheet row first + 1, so index r is sheet row first +
                        // 1 + r: with first = 5, index 0 is row 6.
                        result.badRow = first + 1 + r;
                        result.badValue = CellShown(run.At(r, 0), fs);
                        result.limit = limit;
                        result.firstDate = firstDate;
                        result.lastDate = lastDate;
                        return result;
                    }
            break;
        }
        // Times of day are dropped before comparing. After 45000.5, a cell of 45001.0 is the next
        // day, 45000.75 repeats the day and 45002 leaves a gap; the last two are stray.
        if (std::trunc(*d) != std::trunc(lastDate) + 1) {
            result.strayRow = first + 1 + r;
            result.strayDate = *d;
            result.firstDate = firstDate;
            result.lastDate = lastDate;
            return result;
        }
        lastDate = *d;
        ++covered;
    }
    const int last = first + covered;
    result.firstDate = firstDate;
    result.lastDate = lastDate;
    // A run needs at least two days. A lone date leaves firstRow at 0 but firstDate set.
    if (std::trunc(lastDate) > std::trunc(firstDate) &&
        last - first == std::trunc(lastDate) - std::trunc(firstDate)) {
        result.firstRow = first;
        result.lastRow = last;
    }
    return result;
}

TExcelClimateCode ReadExcelClimate(model::TClimate& climate, office::Application& excel,
                                   const TClimateFileParamsExcel& layout, const rtl::FormatSettings& fs,
                                   std::string* problem) {
    std::string ignored;
    // Gives the code below one string to write to whether or not the caller wants the text; it is
    // cleared so that a Good result leaves it empty.
    std::string& why = problem != nullptr ? *problem : ignored;
    why.clear();
    const std::string where = "worksheet \"" + layout.ClimateWS + "\"";
    office::Worksheet* sheet = nullptr;
    try {
        sheet = &excel.GetWorkbooks().Item(1).Worksheets(layout.ClimateWS);
    } catch (const rtl::Exception&) {
        why = "no " + where + " in the workbook";
        return TExcelClimateCode::NoSheet;
    }
    const auto badColumn = [&](const char* name, int column) {
        why = "the " + std::string(name) + " column " + std::to_string(column) + " is outside 1.." +
              std::to_string(kMaxClimateColumn);
    };
    // The sheet is read whole at its first use: a cell it cannot read, in whatever column, is told
    // as the reader names it, not as a fault of the date column read first.
    try {
        sheet->Store();
    } catch (const rtl::Exception& e) {
        why = where + ": " + e.Message();
        return TExcelClimateCode::ReadError;
    }
    // The store has not been touched yet, so a cancel at this point leaves the climate as it was.
    CheckLoadCancel();
    ExcelDateRows rows;
    try {
        // Checked before the column is turned into letters, so the handler below names only
        // columns within range.
        if (layout.col_dt < 1 || layout.col_dt > kMaxClimateColumn) {
            badColumn("date", layout.col_dt);
            return TExcelClimateCode::NoDates;
        }
        rows = FindExcelDateRows(*sheet, layout.col_dt, fs);
    } catch (const rtl::Exception& e) {
        why = where + ", column " + office::ColumnLetters(layout.col_dt) + ": " + e.Message();
        return TExcelClimateCode::NoDates;
    }
    // Stray and bad rows also leave firstRow at 0, so both must be tested before the general case
    // below or their cell would never be named.
    if (rows.strayRow != 0) {
        why = where + ", cell " + office::ColumnLetters(layout.col_dt) + std::to_string(rows.strayRow) +
              ": " + rtl::DateToStr(rows.strayDate, fs) + " does not follow " +
              rtl::DateToStr(rows.lastDate, fs) + " in the row above; expected one row per day, in order";
        return TExcelClimateCode::NoDates;
    }
    if (rows.badRow != 0) {
        why = where + ", cell " + office::ColumnLetters(layout.col_dt) + std::to_string(rows.badRow) + ": " +
              rows.badValue + " is not a date from 1901 to " + rtl::DateToStr(rows.limit, fs) +
              "; expected " + rtl::DateToStr(std::trunc(rows.lastDate) + 1, fs) +
              ", the day after the row above, as the dates go on below it";
        return TExcelClimateCode::NoDates;
    }
    if (rows.firstRow == 0) {
        why = where + ", column " + office::ColumnLetters(layout.col_dt) + ": " +
              (rows.firstDate == 0 ? "no date after 1900 in rows 1 to " + std::to_string(kDateScanRows)
                                   : "the dates from " + rtl::DateToStr(rows.firstDate, fs) +
                                         " do not go on one row per day");
        return TExcelClimateCode::NoDates;
    }

    try {
        const model::TClimateParams params = climate.Params();
        model::TClimateDates dates = climate.Dates();
        dates.dt_start = rows.firstDate;
        dates.dt_end = rows.lastDate;
        // From here on the store is changed: a later error or cancel leaves it with the new dates
        // and only part of the values.
        climate.SetDates(dates);

        enum Variable { Rain, RS, Tmn, Tmx, VP, WS, CO2 };
        // A value the store takes is checked as a SILO file's is; scale is the one the store applies.
        const struct {
            Variable v;
            int column;
            double scale;
            TClimateValue kind;
            // False for wind speed or CO2 when the model holds it constant. That column must still
            // lie in range and hold convertible cells, but its empty cells and odd values are let
            // through.
            bool stored;
        } columns[] = {
            {Rain, layout.col_rain, 1, TClimateValue::Rain, true},
            {RS, layout.col_RS, 1000000.0, TClimateValue::Radiation, true},
            {Tmn, layout.col_Tmn, 1, TClimateValue::MinTemperature, true},
            {Tmx, layout.col_Tmx, 1, TClimateValue::MaxTemperature, true},
            {VP, layout.col_VP, layout.vp_kPa ? 1000.0 : 100.0, TClimateValue::VapourPressure, true},
            {WS, layout.col_WS, 1, TClimateValue::WindSpeed, !params.WS_const},
            {CO2, layout.col_CO2, 1, TClimateValue::CO2, !params.CO2_const}};
        // Both ends count: rows 5 to 369 are 365 days.
        const int days = rows.lastRow - rows.firstRow + 1;
        for (const auto& col : columns) {
            CheckLoadCancel();
            // A column that cannot be read is an error, never the previous column's values again.
            if (col.column < 1 || col.column > kMaxClimateColumn) {
                badColumn(ClimateDomain(col.kind).what, col.column);
                return TExcelClimateCode::ReadError;
            }
            const office::VariantArray values =
                sheet->GetRange(rows.firstRow, col.column, rows.lastRow, col.column).Value();
            for (int c = 0; c < days; ++c) {
                climate.SetToday(rows.firstDate + c);
                // A lambda, so that the cell's description is built only when there is a fault to
                // tell.
                const auto cellAt = [&] {
                    return where + ", cell " + office::ColumnLetters(col.column) +
                           std::to_string(rows.firstRow + c) + " (" + ClimateDomain(col.kind).what + "): ";
                };
                const office::Variant& cell = values.At(c, 0);
                // An empty cell is a day without its value, not a day of 0 mm or 0 °C.
                if (col.stored && std::holds_alternative<office::Empty>(cell)) {
                    why = cellAt() + "empty; expected a number";
                    return TExcelClimateCode::ReadError;
                }
                // An empty cell reaching this point belongs to a column that is not stored; it
                // converts to 0 and the switch drops it.
                double x = 0;
                try {
                    x = CellAsNumber(cell, fs);
                } catch (const rtl::Exception& e) {
                    why = cellAt() + e.Message() + "; expected a number";
                    return TExcelClimateCode::ReadError;
                }
                if (col.stored) {
                    if (const std::string bad =
                            ClimateValueProblem(col.kind, x, col.scale, rtl::FloatToStr(x, fs));
                        !bad.empty()) {
                        why = cellAt() + bad;
                        return TExcelClimateCode::ReadError;
                    }
                }
                switch (col.v) {
                    case Rain: climate.SetRain(static_cast<float>(x)); break;
                    case RS: climate.SetRS(static_cast<float>(x * 1000000.0)); break;
                    case Tmn: climate.SetTmn(static_cast<float>(x)); break;
                    case Tmx: climate.SetTmx(static_cast<float>(x)); break;
                    case VP:
                        // Both units end on one scale: 1.5 kPa and 15 hPa each give 1500. The
                        // factors here and for radiation must agree with the scale column of the
                        // table, or the check would judge a different value from the one stored.
                        climate.SetVP(static_cast<float>(layout.vp_kPa ? x * 1000.0 : x * 1000.0 / 10.0));
                        break;
                    case WS:
                        if (!params.WS_const) climate.SetWS(static_cast<float>(x));
                        break;
                    case CO2:
                        if (!params.CO2_const) climate.SetCO2(static_cast<float>(x));
                        break;
                }
            }
        }
        // Runs once all columns are in, and GoodSummary is read only after CalcSummary. With
        // PoorSummary the values stay in the store.
        climate.Init();
        climate.CalcSummary();
        if (climate.Summary().GoodSummary) return TExcelClimateCode::Good;
        why = PoorSummaryReason(rows.firstDate, rows.lastDate);
        return TExcelClimateCode::PoorSummary;
    } catch (const rtl::Exception& e) {
        why = where + ": " + e.Message();
        return TExcelClimateCode::ReadError;
    }
}

}  // namespace app
