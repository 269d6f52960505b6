#pragma once
// The real SILO daily climates the model tests run on: where they are, a small reader of their
// text layout, and a climate store filled from them the way the climate import fills it.
#include <climits>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "model/climate.h"
#include "platform/rtl/dates.h"
#include "testdata/testdata.h"

namespace silo_test {

using model::Single;
using model::TDateTime;

struct SiloDay {
    TDateTime date = 0;
    // °C, mm, MJ/m², hPa and mm as written; a missing evaporation is written as a negative number.
    double tmx = 0, tmn = 0, rain = 0, radiation = 0, vp = 0, evap = 0;
};

struct SiloFile {
    double lat = 0, elevation = 0;
    std::vector<SiloDay> days;
};

using testdata::ClimateFile;

// The site and the days between two years (inclusive) of a SILO daily text file: quoted header
// lines with the latitude and elevation, then one line per day starting with the date as yyyymmdd.
inline SiloFile ReadSilo(const std::filesystem::path& file, int firstYear = INT_MIN, int lastYear = INT_MAX) {
    std::ifstream in(file);
    if (!in) throw std::runtime_error("cannot open " + file.string());
    SiloFile f;
    std::string line;
    const std::string latTag = "Lat, Long:", elevTag = "Elevation:";
    while (std::getline(in, line)) {
        if (const auto at = line.find(latTag); at != std::string::npos) {
            std::istringstream(line.substr(at + latTag.size())) >> f.lat;
            continue;
        }
        if (const auto at = line.find(elevTag); at != std::string::npos) {
            std::istringstream(line.substr(at + elevTag.size())) >> f.elevation;
            continue;
        }
        std::istringstream fields(line);
        std::string date, doy, date2, smx, smn, srn, sev, ssl;
        if (!(fields >> date) || date.size() != 8 ||
            date.find_first_not_of("0123456789") != std::string::npos)
            continue;
        SiloDay d;
        if (!(fields >> doy >> date2 >> d.tmx >> smx >> d.tmn >> smn >> d.rain >> srn >> d.evap >> sev >>
              d.radiation >> ssl >> d.vp))
            throw std::runtime_error("bad day line in " + file.string() + ": " + line);
        const int ymd = std::stoi(date);
        if (ymd / 10000 < firstYear || ymd / 10000 > lastYear) continue;
        d.date = rtl::EncodeDate(ymd / 10000, ymd / 100 % 100, ymd % 100);
        f.days.push_back(d);
    }
    if (f.days.empty()) throw std::runtime_error("no days read from " + file.string());
    return f;
}

// What a loaded store holds beyond the daily weather.
struct Store {
    bool elevation = true;  // otherwise the store keeps its default elevation
    bool summary = true;    // summarise the full years after deriving the days
};

// Fills a store in the order the climate import uses, then derives the daily weather.
inline std::unique_ptr<model::TClimate> LoadClimate(const SiloFile& f, Store store = {}) {
    auto c = std::make_unique<model::TClimate>();
    model::TClimateParams p = c->Params();
    p.lat = static_cast<Single>(f.lat);
    if (store.elevation) p.elevation = static_cast<Single>(f.elevation);
    c->SetParams(p);
    model::TClimateDates dates = c->Dates();
    dates.dt_start = f.days.front().date;
    c->SetDates(dates);
    for (const SiloDay& d : f.days) {
        c->SetToday(d.date);
        c->SetTmx(static_cast<Single>(d.tmx));
        c->SetTmn(static_cast<Single>(d.tmn));
        c->SetRain(static_cast<Single>(d.rain));
        c->SetRS(static_cast<Single>(d.radiation * 1e6));
        c->SetVP(static_cast<Single>(d.vp * 100));
    }
    dates.dt_end = f.days.back().date;
    c->SetDates(dates);
    c->Init();
    if (store.summary) c->CalcSummary();
    return c;
}

}  // namespace silo_test
