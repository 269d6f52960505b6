#pragma once
// Shared set-up of the paddock tests: a deterministic synthetic climate, a real SILO climate read
// by a small reader, the model options, and a paddock ready to run on a climate.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numbers>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "model/climate.h"
#include "model/paddock.h"
#include "platform/rtl/dates.h"

namespace paddock_test {

using namespace model;

inline TZTOptions Options(bool soilWater, bool nutrients, bool patches) {
    TZTOptions o{};
    o.ElActive[elC] = true;
    o.ElActive[elN] = true;
    o.IncludeSoilWater = soilWater;
    o.IncludeNutrient = nutrients;
    o.IncludePatches = patches;
    return o;
}

struct ClimateDay {
    TDateTime date = 0;
    double tmx = 0, tmn = 0, rain = 0, radiation = 0, vp = 0;  // °C, mm, MJ/m², hPa
};

struct ClimateSeries {
    double lat = -37, elevation = 0;
    std::vector<ClimateDay> days;
};

// A temperate climate with a seasonal swing, a wet spell every fifth day and a dry summer
// month, the same in every run.
inline ClimateSeries SyntheticClimate(int firstYear, int years) {
    ClimateSeries s;
    const TDateTime start = rtl::EncodeDate(firstYear, 1, 1);
    const TDateTime end = rtl::EncodeDate(firstYear + years - 1, 12, 31);
    int n = 0;
    for (TDateTime d = start; d <= end; d += 1, ++n) {
        const double season = std::cos(2 * std::numbers::pi * (d - start - 15) / 365.25);  // 1 mid-summer
        ClimateDay c;
        c.date = d;
        c.tmx = 19 + 7 * season;
        c.tmn = 8 + 5 * season;
        const bool drySpell = rtl::DecodeDate(d).month == 2;
        c.rain = !drySpell && n % 5 == 0 ? 6 + 12 * (n % 3) : 0;
        c.radiation = 15 + 9 * season - (c.rain > 0 ? 5 : 0);
        c.vp = 11 + 3 * season;
        s.days.push_back(c);
    }
    return s;
}

// The shared data folder sits beside the project in the main checkout; from a worktree it is
// found by looking upwards.
inline std::filesystem::path ClimateFile(const std::string& name) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(ZELTO_SHARED_DATA_DIR) / "climate";
    if (fs::is_directory(dir)) return dir / name;
    for (fs::path p = fs::path(ZELTO_SOURCE_DIR); !p.empty() && p != p.root_path(); p = p.parent_path())
        if (fs::is_directory(p / "shared" / "data" / "climate"))
            return p / "shared" / "data" / "climate" / name;
    return dir / name;
}

// The columns these tests need from a SILO daily text file, between two years.
inline ClimateSeries ReadSilo(const std::filesystem::path& file, int firstYear, int lastYear) {
    std::ifstream in(file);
    if (!in) throw std::runtime_error("cannot open " + file.string());
    ClimateSeries s;
    std::string line;
    const std::string latTag = "Lat, Long:", elevTag = "Elevation:";
    while (std::getline(in, line)) {
        if (const auto at = line.find(latTag); at != std::string::npos) {
            std::istringstream(line.substr(at + latTag.size())) >> s.lat;
            continue;
        }
        if (const auto at = line.find(elevTag); at != std::string::npos) {
            std::istringstream(line.substr(at + elevTag.size())) >> s.elevation;
            continue;
        }
        std::istringstream fields(line);
        std::string date, doy, date2, smx, smn, srn, evap, sev, ssl;
        if (!(fields >> date) || date.size() != 8 ||
            date.find_first_not_of("0123456789") != std::string::npos)
            continue;
        ClimateDay d;
        if (!(fields >> doy >> date2 >> d.tmx >> smx >> d.tmn >> smn >> d.rain >> srn >> evap >> sev >>
              d.radiation >> ssl >> d.vp))
            throw std::runtime_error("bad day line in " + file.string() + ": " + line);
        const int ymd = std::stoi(date);
        if (ymd / 10000 < firstYear || ymd / 10000 > lastYear) continue;
        d.date = rtl::EncodeDate(ymd / 10000, ymd / 100 % 100, ymd % 100);
        s.days.push_back(d);
    }
    if (s.days.empty()) throw std::runtime_error("no days read from " + file.string());
    return s;
}

// Fills a store in the order the climate import uses, then derives the daily weather.
inline std::unique_ptr<TClimate> MakeClimate(const ClimateSeries& s) {
    auto c = std::make_unique<TClimate>();
    TClimateParams p = c->Params();
    p.lat = static_cast<Single>(s.lat);
    p.elevation = static_cast<Single>(s.elevation);
    c->SetParams(p);
    TClimateDates dates = c->Dates();
    dates.dt_start = s.days.front().date;
    c->SetDates(dates);
    for (const ClimateDay& d : s.days) {
        c->SetToday(d.date);
        c->SetTmx(static_cast<Single>(d.tmx));
        c->SetTmn(static_cast<Single>(d.tmn));
        c->SetRain(static_cast<Single>(d.rain));
        c->SetRS(static_cast<Single>(d.radiation * 1e6));
        c->SetVP(static_cast<Single>(d.vp * 100));
    }
    dates.dt_end = s.days.back().date;
    c->SetDates(dates);
    c->Init();
    return c;
}

// A pasture paddock with the given slots on, started on the climate's first day.
inline std::unique_ptr<TQXPaddock> MakePaddock(TClimate& climate, const TZTOptions& options,
                                               std::initializer_list<int> slots) {
    auto pdk = std::make_unique<TQXPaddock>(&climate);
    pdk->SetZTOptions(options);
    for (int ps = 1; ps <= kMaxSlots; ++ps) pdk->SetImplement_ps(false, ps);
    for (int ps : slots) pdk->SetImplement_ps(true, ps);
    climate.SetToday(climate.Dates().dt_start);
    pdk->Init();
    return pdk;
}

// One day as the whole farm runs it, without management.
inline void RunDay(TClimate& climate, TQXPaddock& pdk, TDateTime date) {
    climate.SetToday(date);
    pdk.SetToday(date);
    pdk.RunOneDay();
    pdk.CalcMassBalance();
}

}  // namespace paddock_test
