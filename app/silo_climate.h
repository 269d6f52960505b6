#pragma once
// Reading a SILO daily climate text file into a climate store.
#include <string>

#include "platform/rtl/format_settings.h"

namespace model {
class TClimate;
}

namespace app {

// Results of ReadSiloClimateFile.
constexpr int kSiloGood = 0;         // read, and the climate summary is good
constexpr int kSiloPoorSummary = 1;  // read, but fewer than ten full years (or similar)
constexpr int kSiloFailed = 100;     // the file cannot be read or a value does not convert

// Why a climate from first to last (dates) has no good summary.
std::string PoorSummaryReason(double first, double last);

// What a value is: a level with no bound of its own (the site's latitude), a temperature in °C,
// which lies between the lowest and highest ever measured give or take a few degrees, or an
// amount, which cannot be below 0 (rain, radiation, vapour pressure, wind speed, CO2).
enum class TDayValue { Level, Temperature, Amount };
inline constexpr double kLowestTemperature = -90, kHighestTemperature = 60;

// "" when value × scale can go into the climate store as a day's value; else why not, the value
// shown as `shown`: not a finite number, out of single precision's range, a temperature no place
// has, or an amount below 0 (a missing-value mark such as -99.9 among them). Both climate readers
// check each value with it.
std::string DayValueProblem(double value, double scale, TDayValue kind, const std::string& shown);

// Removes leading and then trailing blanks (U+0020 only); always true.
bool TrimBlanks(std::string& s);

// Reads the site's latitude (line 14) and elevation (line 15) and one day per data line into the
// store, then derives the daily weather and the summary. The whole file is parsed and checked
// before the store is touched, so a file that fails leaves the store as it was. A day's value that
// DayValueProblem refuses fails the file. problem (when given)
// := why a result other than kSiloGood: the line and field at fault and what was expected.
int ReadSiloClimateFile(model::TClimate& climate, const std::string& fileName, const rtl::FormatSettings& fs,
                        std::string* problem = nullptr);

}  // namespace app
