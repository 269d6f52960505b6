#include "app/silo_climate.h"

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <vector>

#include "model/climate.h"
#include "platform/rtl/conversions.h"
#include "platform/rtl/dates.h"
#include "platform/rtl/exceptions.h"

namespace app {
namespace {

struct SiloDay {
    double date;
    float tmx, tmn, rain, rs, vp;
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

std::vector<std::string> LoadLines(const std::string& fileName) {
    std::ifstream in(fileName, std::ios::binary);
    if (!in) throw rtl::EInOutError("Cannot open file \"" + fileName + "\"");
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string text = buffer.str();
    // Lines end in CR LF, LF or CR; a final line break does not start another line.
    std::vector<std::string> lines;
    std::string line;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(line);
            line.clear();
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            line += c;
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// Scaled values are computed in double precision and stored in single precision.
float ToSingle(double v) {
    if (!(std::fabs(v) <= std::numeric_limits<float>::max())) throw rtl::EConvertError("Value out of range");
    return static_cast<float>(v);
}

bool IsDataStart(const std::string& line) {
    int32_t v;
    return rtl::TryStrToInt(line.substr(0, 8), v) && v > 19010100;
}

}  // namespace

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

int ReadSiloClimateFile(model::TClimate& climate, const std::string& fileName, const rtl::FormatSettings& fs) {
    try {
        const std::vector<std::string> lines = LoadLines(fileName);
        if (lines.size() < 15) return kSiloFailed;

        model::TClimateParams params = climate.Params();
        model::TClimateDates dates = climate.Dates();

        // Latitude: from the character before the first '-', trimmed, up to the next blank.
        std::string lat = lines[13];
        const size_t minus = lat.find('-');
        lat = minus == std::string::npos || minus == 0 ? lat : lat.substr(minus - 1);
        TrimBlanks(lat);
        params.lat = rtl::StrToSingle(BeforeBlank(lat), fs);

        // Elevation: after the first ':', trimmed, up to the 'm' of metres.
        std::string elev = lines[14];
        const size_t colon = elev.find(':');
        elev = colon == std::string::npos ? elev : elev.substr(colon + 1);
        TrimBlanks(elev);
        const size_t m = elev.find('m');
        params.elevation = static_cast<float>(rtl::StrToInt(m == std::string::npos ? std::string() : elev.substr(0, m)));

        size_t first = 0;
        while (first < lines.size() && !IsDataStart(lines[first])) ++first;
        // A file without data must not pass for the climate left in the store by the last one.
        if (first == lines.size()) return kSiloFailed;

        std::vector<SiloDay> days;
        days.reserve(lines.size() - first);
        for (size_t i = first; i < lines.size(); ++i) {
            const std::string& line = lines[i];
            SiloDay d;
            d.date = rtl::EncodeDate(rtl::StrToInt(line.substr(0, 4)), rtl::StrToInt(line.substr(std::min<size_t>(4, line.size()), 2)),
                                     rtl::StrToInt(line.substr(std::min<size_t>(6, line.size()), 2)));
            d.tmx = rtl::StrToSingle(Field(line, 4), fs);
            d.tmn = rtl::StrToSingle(Field(line, 6), fs);
            d.rain = rtl::StrToSingle(Field(line, 8), fs);
            d.rs = ToSingle(rtl::StrToFloat(Field(line, 12), fs) * 1000000.0);
            d.vp = ToSingle(rtl::StrToFloat(Field(line, 14), fs) * 1000.0 / 10.0);
            days.push_back(d);
        }
        // One line per day, in order and without gaps: a missing day would otherwise keep the
        // weather of the previous climate read into the store.
        const double start = days.front().date;
        for (size_t i = 1; i < days.size(); ++i)
            if (days[i].date != days[i - 1].date + 1) return kSiloFailed;
        if (days.back().date - start >= model::kMaxClimateDays) return kSiloFailed;

        dates.dt_start = start;
        dates.dt_end = days.back().date;
        climate.SetParams(params);
        climate.SetDates(dates);
        for (const SiloDay& d : days) {
            climate.SetToday(d.date);
            climate.SetTmx(d.tmx);
            climate.SetTmn(d.tmn);
            climate.SetRain(d.rain);
            climate.SetRS(d.rs);
            climate.SetVP(d.vp);
        }
        climate.SetDates(dates);
        climate.Init();
        climate.CalcSummary();
        return climate.Summary().GoodSummary ? kSiloGood : kSiloPoorSummary;
    } catch (const rtl::Exception&) {
        return kSiloFailed;
    } catch (const std::exception&) {
        return kSiloFailed;
    }
}

}  // namespace app
