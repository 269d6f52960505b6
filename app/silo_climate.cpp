#include "app/silo_climate.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <stdexcept>
#include <vector>

#include "app/load_cancel.h"
#include "model/climate.h"
#include "platform/os/memory.h"
#include "platform/rtl/conversions.h"
#include "platform/rtl/dates.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/excerpt.h"

namespace app {
namespace {

// A SILO line is about a hundred characters, and a file holds at most a header and the days a
// climate store takes: beyond either it is not a SILO file, and reading on would only fill memory.
constexpr std::size_t kMaxSiloLineLength = 4096;
constexpr std::size_t kMaxSiloLines = model::kMaxClimateDays + 1000;

struct SiloDay {
    double date;
    float values[std::size(kSiloFields)];  // as kSiloFields lists them
};

// The text before the first blank ("" when there is no blank: the value is then missing).
std::string BeforeBlank(const std::string& s) {
    const size_t blank = s.find(' ');
    return blank == std::string::npos ? std::string() : s.substr(0, blank);
}

// Field k (1 = the date) of a data line: k − 1 times the text is cut to the part from its first
// blank and trimmed; the field is what stands before the next blank.
std::string Field(const std::string& line, int k) {
    std::string s = line;
    for (int i = 1; i < k; ++i) {
        const size_t blank = s.find(' ');
        if (blank != std::string::npos) s = s.substr(blank);
        TrimBlanks(s);
    }
    return BeforeBlank(s);
}

// Why the file cannot be used: the line and field at fault and what was expected.
class SiloError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

std::vector<std::string> LoadLines(const std::string& fileName) {
    std::ifstream in(fileName, std::ios::binary);
    if (!in) throw rtl::EInOutError(std::string("it cannot be opened: ") + std::strerror(errno));
    // Split while reading, a piece at a time: the whole text is never held, only its lines.
    // Lines end in CR LF, LF or CR; a final line break does not start another line.
    std::vector<std::string> lines;
    std::string line;
    const auto endLine = [&] {
        CheckLoadCancel();
        if (lines.size() == kMaxSiloLines)
            throw SiloError("more than " + std::to_string(kMaxSiloLines) + " lines; expected at most " +
                            std::to_string(model::kMaxClimateDays) + " days after the header");
        lines.push_back(line);
        line.clear();
    };
    bool afterCR = false;  // an LF right after a CR ends no further line, even across pieces
    char piece[1 << 16];
    while (in.read(piece, sizeof piece) || in.gcount() > 0) {
        const std::streamsize n = in.gcount();
        for (std::streamsize i = 0; i < n; ++i) {
            const char c = piece[i];
            if (c == '\n' && afterCR) {
                afterCR = false;
            } else if (c == '\r' || c == '\n') {
                endLine();
                afterCR = c == '\r';
            } else {
                if (line.size() == kMaxSiloLineLength)
                    throw SiloError("line " + std::to_string(lines.size() + 1) + " is longer than " +
                                    std::to_string(kMaxSiloLineLength) + " characters ('" +
                                    rtl::Excerpt(line) + "')");
                line += c;
                afterCR = false;
            }
        }
    }
    if (!line.empty()) endLine();
    return lines;
}

bool IsDataStart(const std::string& line) {
    int32_t v;
    return rtl::TryStrToInt(line.substr(0, 8), v) && v > 19010100;
}

// The date of a line that starts with eight digits forming a date as yyyymmdd.
std::optional<double> LeadingDate(const std::string& line) {
    if (line.size() < 8 ||
        !std::all_of(line.begin(), line.begin() + 8, [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    const int y = std::stoi(line.substr(0, 4)), m = std::stoi(line.substr(4, 2)),
              d = std::stoi(line.substr(6, 2));
    double date = 0;
    if (!rtl::TryEncodeDate(y, m, d, date)) return std::nullopt;
    return date;
}

[[noreturn]] void Fail(size_t lineIndex, const std::string& field, const std::string& what) {
    throw SiloError("line " + std::to_string(lineIndex + 1) + ", " + field + ": " + what);
}

// A field as the value it is, scaled and stored in single precision.
float Number(const std::string& text, double scale, size_t lineIndex, const char* field,
             const rtl::FormatSettings& fs, TClimateValue value) {
    if (text.empty()) Fail(lineIndex, field, "missing; expected a number");
    double v = 0;
    if (!rtl::TryStrToFloat(text, v, fs))
        Fail(lineIndex, field, '\'' + rtl::Excerpt(text) + "' is not a finite number");
    if (const std::string problem = ClimateValueProblem(value, v, scale, rtl::Excerpt(text));
        !problem.empty())
        Fail(lineIndex, field, problem);
    return static_cast<float>(v * scale);
}

// As ReadSiloClimateFile; a file that cannot be used raises SiloError, and why the summary is poor
// goes to poor.
int ReadSilo(model::TClimate& climate, const std::string& fileName, const rtl::FormatSettings& fs,
             std::string& poor) {
    const std::vector<std::string> lines = LoadLines(fileName);
    if (lines.size() < 15)
        throw SiloError("fewer than 15 lines; expected the latitude on line 14 and the elevation on line 15");

    model::TClimateParams params = climate.Params();
    model::TClimateDates dates = climate.Dates();

    // Latitude: from the character before the first '-', trimmed, up to the next blank.
    std::string lat = lines[13];
    const size_t minus = lat.find('-');
    lat = minus == std::string::npos || minus == 0 ? lat : lat.substr(minus - 1);
    TrimBlanks(lat);
    params.lat = Number(BeforeBlank(lat), 1, 13, "latitude", fs, TClimateValue::Latitude);

    // Elevation: after the first ':', trimmed, up to the 'm' of metres.
    std::string elev = lines[14];
    const size_t colon = elev.find(':');
    elev = colon == std::string::npos ? elev : elev.substr(colon + 1);
    TrimBlanks(elev);
    const size_t m = elev.find('m');
    int32_t metres = 0;
    if (m == std::string::npos || !rtl::TryStrToInt(elev.substr(0, m), metres))
        Fail(14, "elevation", "'" + rtl::Excerpt(elev) + "'; expected whole metres followed by 'm'");
    if (const std::string problem =
            ClimateValueProblem(TClimateValue::Elevation, metres, 1, std::to_string(metres));
        !problem.empty())
        Fail(14, "elevation", problem);
    params.elevation = static_cast<float>(metres);

    size_t first = 0;
    while (first < lines.size() && !IsDataStart(lines[first])) {
        // A day before 1901 is no header line, though the rule for the first day passes over it:
        // taken as one, it would leave the file refused for having no data, or cut short unseen.
        if (LeadingDate(lines[first]))
            Fail(first, "date",
                 lines[first].substr(0, 8) + " is before 1901; expected days from 19010101 on");
        ++first;
    }
    // A file without data must not pass for the climate left in the store by the last one.
    if (first == lines.size())
        throw SiloError("no daily data; expected lines that start with a date as yyyymmdd");

    std::vector<SiloDay> days;
    days.reserve(lines.size() - first);
    for (size_t i = first; i < lines.size(); ++i) {
        CheckLoadCancel();
        const std::string& line = lines[i];
        SiloDay d;
        const std::string date = line.substr(0, 8);
        int32_t y = 0, mo = 0, dd = 0;
        if (date.size() != 8 || !rtl::TryStrToInt(date.substr(0, 4), y) ||
            !rtl::TryStrToInt(date.substr(4, 2), mo) || !rtl::TryStrToInt(date.substr(6, 2), dd) ||
            !rtl::TryEncodeDate(y, mo, dd, d.date))
            Fail(i, "date", "'" + date + "' is not a date as yyyymmdd");
        for (std::size_t k = 0; k < std::size(kSiloFields); ++k) {
            const TSiloField& f = kSiloFields[k];
            d.values[k] = Number(Field(line, f.field), f.scale, i, f.name, fs, f.value);
        }
        // One line per day, in order and without gaps: a missing day would otherwise keep the
        // weather of the previous climate read into the store.
        if (!days.empty() && d.date != days.back().date + 1)
            Fail(i, "date", date + " does not follow the day before; expected one line per day, in order");
        if (!days.empty() && d.date - days.front().date >= model::kMaxClimateDays)
            Fail(i, "date",
                 date + " is more than " + std::to_string(model::kMaxClimateDays) +
                     " days after the first day");
        days.push_back(d);
    }
    // The last look before the store is touched: from here the file is read to its end.
    CheckLoadCancel();
    dates.dt_start = days.front().date;
    dates.dt_end = days.back().date;
    climate.SetParams(params);
    climate.SetDates(dates);
    for (const SiloDay& d : days) {
        climate.SetToday(d.date);
        for (std::size_t k = 0; k < std::size(kSiloFields); ++k) {
            const float v = d.values[k];
            switch (kSiloFields[k].value) {
                case TClimateValue::MaxTemperature: climate.SetTmx(v); break;
                case TClimateValue::MinTemperature: climate.SetTmn(v); break;
                case TClimateValue::Rain: climate.SetRain(v); break;
                case TClimateValue::Radiation: climate.SetRS(v); break;
                case TClimateValue::VapourPressure: climate.SetVP(v); break;
                default: throw std::logic_error("a SILO field the store has no place for");
            }
        }
    }
    climate.SetDates(dates);
    climate.Init();
    climate.CalcSummary();
    if (climate.Summary().GoodSummary) return kSiloGood;
    poor = PoorSummaryReason(dates.dt_start, dates.dt_end);
    return kSiloPoorSummary;
}

}  // namespace

std::string ClimateValueProblem(TClimateValue value, double number, double scale, const std::string& shown) {
    if (!std::isfinite(number)) return "'" + shown + "' is not a finite number";
    const TClimateDomain& d = ClimateDomain(value);
    const double stored = number * scale;
    if (stored >= d.lo && stored <= d.hi) return {};
    // A value written in another unit than the domain's (a workbook's kPa) is told in both.
    const std::string converted =
        scale == d.perUnit ? std::string()
                           : " (" + rtl::FloatToStr(stored / d.perUnit, rtl::FormatSettings::Invariant()) +
                                 " " + d.unit + ")";
    return shown + converted + " is outside " +
           rtl::FloatToStr(d.lo / d.perUnit, rtl::FormatSettings::Invariant()) + " to " +
           rtl::FloatToStr(d.hi / d.perUnit, rtl::FormatSettings::Invariant()) + " " + d.unit;
}

std::string PoorSummaryReason(double first, double last) {
    const int firstYear = rtl::DecodeDate(first).year, lastYear = rtl::DecodeDate(last).year;
    // The summary's long-term statistics take ten calendar years.
    if (lastYear - firstYear + 1 < 10)
        return "its days span the years " + std::to_string(firstYear) + " to " + std::to_string(lastYear) +
               "; the climate summary needs ten years or more";
    return "the climate summary cannot be computed from its days";
}

bool TrimBlanks(std::string& s) {
    const size_t first = s.find_first_not_of(' ');
    if (first == std::string::npos) {
        s.clear();
        return true;
    }
    s.erase(0, first);
    s.erase(s.find_last_not_of(' ') + 1);
    return true;
}

int ReadSiloClimateFile(model::TClimate& climate, const std::string& fileName, const rtl::FormatSettings& fs,
                        std::string* problem) {
    std::string why;
    const int result = [&] {
        try {
            return ReadSilo(climate, fileName, fs, why);
        } catch (const ELoadCancelled&) {
            throw;
        } catch (const std::exception& e) {
            os::RethrowIfOutOfMemory(e);
            why = e.what();
        }
        return kSiloFailed;
    }();
    if (problem != nullptr) *problem = why;
    return result;
}

}  // namespace app
