#pragma once
// Reading a SILO daily climate text file into a climate store.
#include <stdexcept>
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

// The values of a climate file. Each has one domain, checked alike by both climate readers.
enum class TClimateValue {
    Latitude,
    Elevation,
    MaxTemperature,
    MinTemperature,
    Rain,
    Radiation,
    VapourPressure,
    WindSpeed,
    CO2
};

// A value's domain in the climate store's unit (degrees, m, °C, mm, J/m², Pa, m/s, ppm); a
// refusal states it in `unit`, of which one is `perUnit` of the store's.
struct TClimateDomain {
    TClimateValue value;
    const char* what;
    double lo, hi;
    const char* unit;
    double perUnit;
};

// The ceilings lie above anything measured on Earth, a little above where an extreme may still be
// recorded: temperatures -90 to 60 °C (the extremes measured are about -89 and 57); a day's rain
// to 2000 mm (the most measured is 1825 mm); a day's radiation to 50 MJ/m² (the sun's daily total
// above the atmosphere, at its greatest, is under 49); vapour pressure to 200 hPa (saturation at
// 60 °C); wind speed, as a day's mean, to 120 m/s (above the strongest gust measured); CO2 from
// 100 ppm to 10,000 ppm: the air has held no less than about 180 ppm while grasses have grown (the
// ice ages' least), and near 100 ppm a C3 leaf at summer temperatures gains no carbon; its leaves'
// area per carbon grows as one over the root of the CO2 response, which falls towards 0 with the
// CO2, so an air of almost none gives leaf areas no canopy holds; elevation from -500 m (the
// lowest dry land is about -430 m) to 9000 m.
inline constexpr TClimateDomain kClimateDomains[] = {
    {TClimateValue::Latitude, "latitude", -90, 90, "degrees", 1},
    {TClimateValue::Elevation, "elevation", -500, 9000, "m", 1},
    {TClimateValue::MaxTemperature, "maximum temperature", -90, 60, "°C", 1},
    {TClimateValue::MinTemperature, "minimum temperature", -90, 60, "°C", 1},
    {TClimateValue::Rain, "rain", 0, 2000, "mm", 1},
    {TClimateValue::Radiation, "radiation", 0, 50e6, "MJ/m²", 1e6},
    {TClimateValue::VapourPressure, "vapour pressure", 0, 20000, "hPa", 100},
    {TClimateValue::WindSpeed, "wind speed", 0, 120, "m/s", 1},
    {TClimateValue::CO2, "CO2", 100, 10000, "ppm", 1},
};

// Every value has its entry: a reader of another file that gives the same value (a constant wind
// or CO2) takes its domain from here too.
constexpr const TClimateDomain& ClimateDomain(TClimateValue value) {
    for (const TClimateDomain& d : kClimateDomains)
        if (d.value == value) return d;
    throw std::logic_error("a climate value without a domain");
}

// "" when value × scale can go into the climate store as the value it is; else why not, the value
// shown as `shown`: not a finite number, or outside the value's domain (a missing-value mark such
// as -99.9 among them). Both climate readers check each value with it.
std::string ClimateValueProblem(TClimateValue value, double number, double scale, const std::string& shown);

// The fields of a SILO data line the store takes (fields count from 1, the date being field 1),
// in the order they are stored, with the scale from the file's unit to the store's.
struct TSiloField {
    int field;
    const char* name;  // the file's column heading
    TClimateValue value;
    double scale;
};
inline constexpr TSiloField kSiloFields[] = {
    {4, "T.Max", TClimateValue::MaxTemperature, 1},
    {6, "T.Min", TClimateValue::MinTemperature, 1},
    {8, "Rain", TClimateValue::Rain, 1},
    {12, "Radn", TClimateValue::Radiation, 1000000.0},
    {14, "VP", TClimateValue::VapourPressure, 100},
};

// Removes leading and then trailing blanks (U+0020 only); always true.
bool TrimBlanks(std::string& s);

// Reads the site's latitude (line 14) and elevation (line 15) and one day per data line into the
// store, then derives the daily weather and the summary. The whole file is parsed and checked
// before the store is touched, so a file that fails leaves the store as it was. A value that
// ClimateValueProblem refuses fails the file. problem (when given)
// := why a result other than kSiloGood: the line and field at fault and what was expected. Memory
// that runs out is no fault of the file's: it raises (os::IsOutOfMemory). A cancel of the reading
// (g_loadCancelRequest) raises ELoadCancelled, the store as it was.
int ReadSiloClimateFile(model::TClimate& climate, const std::string& fileName, const rtl::FormatSettings& fs,
                        std::string* problem = nullptr);

}  // namespace app
