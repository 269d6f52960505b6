#pragma once
// Reading a simulation's daily climate from one worksheet of a workbook.
#include <string>
#include <vector>

#include "platform/rtl/format_settings.h"

namespace model {
class TClimate;
}
namespace office {
class Application;
class Worksheet;
}  // namespace office

namespace app {

// Where the climate lives in the worksheet: its name and one column per variable (1 = A).
struct TClimateFileParamsExcel {
    std::string ClimateWS;
    int col_dt = 0;
    int col_rain = 0;
    int col_RS = 0;
    int col_Tmn = 0;
    int col_Tmx = 0;
    int col_VP = 0;
    int col_WS = 0;
    int col_CO2 = 0;
    bool vp_kPa = false;  // vapour pressure in kPa (else hPa)
    bool AutoRead = false;
};

// Results of ReadExcelClimate.
enum class TExcelClimateCode : int { Good = 0, PoorSummary = 1, NoSheet = 2, NoDates = 3, ReadError = 4 };

// The highest column the column map may name ("ZZ").
constexpr int kMaxClimateColumn = 702;

// Appends "A" … "Z", "AA" … "ZZ".
void FillExcelColumnLetters(std::vector<std::string>& list);

struct ExcelDateRows {
    double firstDate = 0, lastDate = 0;
    int firstRow = 0, lastRow = 0;  // firstRow 0: no valid run of daily rows
    int strayRow = 0;               // a row whose date does not follow the one before (0: none)
    double strayDate = 0;           // that row's date
    int badRow = 0;                 // a row that is no date of the run while the series goes on below
    std::string badValue;           // that row's value as shown
    double limit = 0;               // the last day a run may reach
};

// Finds the run of one row per day in the date column: its first row among rows 1..1000, then
// consecutive days up to 150 years or 31 December 2099. A date that is not the day after the one
// above it (a gap, a repeated day, days out of order) leaves no valid run and names that row. An
// empty cell ends the run; so does any other value that is no date of the run, unless a later
// date of the run follows below it: then there is no valid run and that row is named.
ExcelDateRows FindExcelDateRows(office::Worksheet& sheet, int dateColumn, const rtl::FormatSettings& fs);

// Reads the worksheet named in the layout from the application's first workbook into the store.
// problem (when given) := why a result other than Good: the sheet, column or cell at fault and
// what was expected. A cancel of the reading (g_loadCancelRequest) raises ELoadCancelled between
// the columns, the store then part written.
TExcelClimateCode ReadExcelClimate(model::TClimate& climate, office::Application& excel,
                                   const TClimateFileParamsExcel& layout, const rtl::FormatSettings& fs,
                                   std::string* problem = nullptr);

}  // namespace app
