#pragma once
// Helpers of the whole-farm tests: a farm on real SILO weather, and stepping it day by day the way
// the run loop does.
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

#include "model/sim.h"
#include "platform/rtl/dates.h"

namespace simtest {

inline std::filesystem::path ClimateFile(const std::string& name) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(ZELTO_SHARED_DATA_DIR) / "climate";
    if (fs::exists(dir / name)) return dir / name;
    for (fs::path p = fs::path(ZELTO_SOURCE_DIR); !p.empty() && p != p.root_path(); p = p.parent_path())
        if (fs::exists(p / "shared" / "data" / "climate" / name))
            return p / "shared" / "data" / "climate" / name;
    return dir / name;
}

// Fills the farm's own store (the paddocks keep pointing at it) with the SILO days from the
// file's first day up to 31 December of lastYear, then derives the daily weather.
inline void LoadSilo(model::TClimate& c, const std::string& name, int lastYear) {
    std::ifstream in(ClimateFile(name));
    if (!in) throw std::runtime_error("cannot open " + name);
    model::TClimateParams params = c.Params();
    model::TClimateDates dates = c.Dates();
    std::string line;
    bool started = false;
    model::TDateTime last = 0;
    for (int n = 1; std::getline(in, line); ++n) {
        if (n == 14) params.lat = std::stof(line.substr(line.find('-')));
        if (n == 15) {
            params.elevation = std::stof(line.substr(line.find(':') + 1));
            c.SetParams(params);
        }
        if (n < 18) continue;
        std::istringstream f(line);
        std::string date, doy, date2, smx, smn, srn, evap, sev, ssl;
        double tmx, tmn, rain, rad, vp;
        f >> date >> doy >> date2 >> tmx >> smx >> tmn >> smn >> rain >> srn >> evap >> sev >> rad >> ssl >>
            vp;
        if (!f) throw std::runtime_error("bad SILO line " + std::to_string(n));
        const int ymd = std::stoi(date);
        if (ymd / 10000 > lastYear) break;
        const model::TDateTime day = rtl::EncodeDate(ymd / 10000, ymd / 100 % 100, ymd % 100);
        if (!started) {
            dates.dt_start = day;
            c.SetDates(dates);
            started = true;
        }
        c.SetToday(day);
        c.SetTmx(static_cast<float>(tmx));
        c.SetTmn(static_cast<float>(tmn));
        c.SetRain(static_cast<float>(rain));
        c.SetRS(static_cast<float>(rad * 1e6));
        c.SetVP(static_cast<float>(vp * 100));
        last = day;
    }
    dates.dt_end = last;
    c.SetDates(dates);
    c.Init();
}

// A farm of the batch program's edition on Dalby weather of 1889..lastYear.
inline std::unique_ptr<model::TQXsim> FarmOnDalby(int lastYear, int model = 0) {
    auto sim = model::TQXsim::Create(model);
    LoadSilo(*sim->Climate, "dalby.silo.txt", lastYear);
    return sim;
}

// One day as the run loop runs it.
inline void Step(model::TQXsim& sim, model::TDateTime day) {
    sim.SetToday(day);
    sim.RunOneDay();
}

inline model::TDateTime D(int y, int m, int d) {
    return rtl::EncodeDate(y, m, d);
}

}  // namespace simtest
