#pragma once
// Every value the initial-conditions reader, the SILO reader and the climate-workbook reader take,
// from their own tables, each with its domain and a way to set it in copies of the bundled dairy
// example's input files: the farm on the stored paddock state (examples/initial_conditions.pdkx)
// and the Ruakura climate, as the SILO file or as a workbook made from it. A run of the files
// ends within a time bound, refused naming the value, or with its saved workbook held to the
// physical range of every column (workbook_ranges_test_support.h).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <sstream>
#include <string>
#include <vector>

#include "app/pdk_ic_profiles.h"
#include "app/silo_climate.h"
#include "app/sim_reader.h"
#include "app/tests/batch_model_test_support.h"
#include "app/tests/sim_reader_test_support.h"
#include "app/tests/workbook_ranges_test_support.h"
#include "model/day_cancel.h"
#include "platform/rtl/dates.h"

namespace app::testing {

// The example's input files as texts, the climate workbook as its cells.
struct TInputFiles {
    std::string farm, pdkx, silo;
    office::VariantArray book;  // "Site": date, rain, Tmn, Tmx, radiation, vapour pressure, wind, CO2
    bool fromBook = false;      // the farm reads its climate from the workbook
};

// Where a value comes from, as the refusals name it.
enum class TInputSource { InitialConditions, SiloClimate, ClimateWorkbook };

struct TInputValue {
    TInputSource source;
    std::string name;  // as a refusal names it
    double lo, hi;     // its domain
    std::function<void(TInputFiles&, const std::string& value)> set;
};

// The text with the first `from` in it replaced; a text without it is a fault of the test.
inline std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    if (at == std::string::npos) throw std::logic_error("the text lacks " + from);
    return text.replace(at, from.size(), to);
}

namespace input_detail {

// The `field`-th blank-separated field (from 1) of the line that starts with `head`.
inline std::string ReplaceField(const std::string& text, const std::string& head, int field,
                                const std::string& value) {
    std::size_t at = text.find("\n" + head) + 1;
    for (int f = 1; f < field; ++f) {
        at = text.find(' ', at);
        at = text.find_first_not_of(' ', at);
    }
    return text.substr(0, at) + value + text.substr(text.find(' ', at));
}

// The day whose values are set: 15 July 2005, in the example's first month.
constexpr const char* kSiloDay = "20050715";

// The workbook's value columns: the reader's column map, its domain's value and the scale from
// the sheet's unit to the store's (radiation in MJ/m², vapour pressure in hPa).
struct BookColumn {
    const char* map;
    TClimateValue value;
    double scale;
};
inline constexpr BookColumn kBookColumns[] = {
    {"col_rain", TClimateValue::Rain, 1},
    {"col_Tmn", TClimateValue::MinTemperature, 1},
    {"col_Tmx", TClimateValue::MaxTemperature, 1},
    {"col_RS", TClimateValue::Radiation, 1e6},
    {"col_VP", TClimateValue::VapourPressure, 100},
    {"col_WS", TClimateValue::WindSpeed, 1},
    {"col_CO2", TClimateValue::CO2, 1},
};

// The SILO file's days as the workbook's rows, under a heading row; wind and CO2, which a SILO
// file does not hold, constant.
inline office::VariantArray BookFromSilo(const std::string& silo) {
    std::vector<std::vector<std::string>> lines;
    std::istringstream in(silo);
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::vector<std::string> f;
        for (std::string x; fields >> x;) f.push_back(x);
        if (f.size() >= 14 && f[0].size() == 8 && f[0].find_first_not_of("0123456789") == std::string::npos)
            lines.push_back(f);
    }
    office::VariantArray book(static_cast<int>(lines.size()) + 1, 8);
    const char* heads[] = {"Date", "Rain", "Tmn", "Tmx", "Radn", "VP", "WS", "CO2"};
    for (int c = 0; c < 8; ++c) book.At(0, c) = std::string(heads[c]);
    for (int r = 1; r <= static_cast<int>(lines.size()); ++r) {
        const auto& f = lines[static_cast<std::size_t>(r - 1)];
        const std::string& d = f[0];
        book.At(r, 0) = office::DateValue{
            rtl::EncodeDate(std::stoi(d.substr(0, 4)), std::stoi(d.substr(4, 2)), std::stoi(d.substr(6, 2)))};
        for (const auto& [column, field] : {std::pair{1, 8}, {2, 6}, {3, 4}, {4, 12}, {5, 14}})
            book.At(r, column) = std::stod(f[static_cast<std::size_t>(field - 1)]);
        book.At(r, 6) = 2.5;
        book.At(r, 7) = 390.0;
    }
    return book;
}

}  // namespace input_detail

// The example over its first month (whole false) or its whole five years, on the stored state.
inline TInputFiles ExampleInputs(bool whole) {
    TInputFiles f;
    const std::filesystem::path examples = ExamplesDir();
    f.silo = ReadFileText(examples / "ruakura.silo.txt");
    f.pdkx = ReadFileText(examples / "initial_conditions.pdkx");
    f.farm = ReadFileText(examples / "dairy_farm.ztsx");
    if (!whole) f.farm = Replaced(f.farm, "<dt_End>30/06/2010</dt_End>", "<dt_End>31/07/2005</dt_End>");
    f.farm = Replaced(
        f.farm, "<UseUserPdkVars_IC>FALSE</UseUserPdkVars_IC>",
        "<UseUserPdkVars_IC>TRUE</UseUserPdkVars_IC><UserPdkVars_IC_name>state</UserPdkVars_IC_name>");
    f.book = input_detail::BookFromSilo(f.silo);
    return f;
}

// The same farm reading its climate, wind and CO2 included, from the workbook.
inline void ClimateFromBook(TInputFiles& f) {
    f.fromBook = true;
    f.farm = Replaced(f.farm, "<elevation>40</elevation>",
                      "<elevation>40</elevation><WS_const>FALSE</WS_const><CO2_const>FALSE</CO2_const>");
    std::string map =
        "<Excel_ClimateFileName>climate.xlsx</Excel_ClimateFileName><Excel_ClimateWS>Site"
        "</Excel_ClimateWS><col_dt>1</col_dt>";
    for (std::size_t c = 0; c < std::size(input_detail::kBookColumns); ++c)
        map += std::string("<") + input_detail::kBookColumns[c].map + ">" + std::to_string(c + 2) + "</" +
               input_detail::kBookColumns[c].map + ">";
    f.farm = Replaced(Replaced(f.farm, "<UseSILO>TRUE</UseSILO>", "<UseSILO>FALSE</UseSILO>"),
                      "<SILO_ClimateFileName>ruakura.silo.txt</SILO_ClimateFileName>", map);
}

// Every value of the three readers: of the stored state, every entry of its list (every layer,
// every element); of the climates, the site's latitude and elevation and each field of a day of the
// first month.
inline std::vector<TInputValue> InputValues() {
    using namespace input_detail;
    std::vector<TInputValue> out;
    for (const TPdkICValue& v : PdkICValues()) {
        const std::string open = v.wrapper != nullptr ? std::string("<") + v.wrapper + "><" + v.name + ">"
                                                      : std::string("<") + v.name + ">";
        const std::string close = std::string("</") + v.name + ">";
        out.push_back({TInputSource::InitialConditions, v.name, v.lo, v.hi,
                       [open, close](TInputFiles& f, const std::string& x) {
                           // A list takes the value as every entry, as the simulation sweep sets lists.
                           const std::size_t from = f.pdkx.find(open) + open.size();
                           const std::size_t to = f.pdkx.find(close, from);
                           const std::string old = f.pdkx.substr(from, to - from);
                           const auto entries = std::count(old.begin(), old.end(), ';');
                           std::string list = entries == 0 ? x : "";
                           for (long i = 0; i < entries; ++i) list += x + ";";
                           f.pdkx.replace(from, to - from, list);
                       }});
    }
    const TClimateDomain& lat = ClimateDomain(TClimateValue::Latitude);
    out.push_back({TInputSource::SiloClimate, "line 14, latitude", lat.lo, lat.hi,
                   [](TInputFiles& f, const std::string& x) {
                       f.silo = ReplaceField(f.silo, " * Data Drill for Lat, Long:", 7, x);
                   }});
    const TClimateDomain& elevation = ClimateDomain(TClimateValue::Elevation);
    out.push_back({TInputSource::SiloClimate, "line 15, elevation", elevation.lo, elevation.hi,
                   [](TInputFiles& f, const std::string& x) {
                       f.silo = Replaced(f.silo, " * Elevation:  40m", " * Elevation:  " + x + "m");
                   }});
    for (const TSiloField& s : kSiloFields) {
        const TClimateDomain& d = ClimateDomain(s.value);
        out.push_back({TInputSource::SiloClimate, std::string(", ") + s.name + ":", d.lo / s.scale,
                       d.hi / s.scale, [field = s.field](TInputFiles& f, const std::string& x) {
                           f.silo = ReplaceField(f.silo, kSiloDay, field, x);
                       }});
    }
    for (std::size_t c = 0; c < std::size(kBookColumns); ++c) {
        const TClimateDomain& d = ClimateDomain(kBookColumns[c].value);
        out.push_back({TInputSource::ClimateWorkbook, std::string("(") + d.what + ")",
                       d.lo / kBookColumns[c].scale, d.hi / kBookColumns[c].scale,
                       [c](TInputFiles& f, const std::string& x) {
                           ClimateFromBook(f);
                           for (int r = 1; r < f.book.Rows(); ++r) {
                               const auto* day = std::get_if<office::DateValue>(&f.book.At(r, 0));
                               if (day == nullptr || day->day != rtl::EncodeDate(2005, 7, 15)) continue;
                               // A text the reader cannot take as a number stays a text, as does a
                               // number a cell cannot hold (not finite).
                               char* end = nullptr;
                               const double v = std::strtod(x.c_str(), &end);
                               if (end != nullptr && *end == '\0' && std::isfinite(v))
                                   f.book.At(r, static_cast<int>(c) + 1) = v;
                               else
                                   f.book.At(r, static_cast<int>(c) + 1) = x;
                           }
                       }});
    }
    return out;
}

// Runs the files in dir (the workbook saved there when the farm reads it): "" when the run ended
// "Done" with every value of its saved workbook within its column's range, else the refusal (an
// empty refusal is a fault of its own). A fault of the run or of its workbook is a test failure
// naming `what`. columns, values: added to with what the range check looked at.
inline std::string RunInputs(const TInputFiles& f, const std::filesystem::path& dir, const std::string& what,
                             std::chrono::seconds bound, long long& columns, long long& values) {
    std::filesystem::create_directories(dir / "user");
    std::ofstream(dir / "farm.ztsx", std::ios::binary) << f.farm;
    std::ofstream(dir / "user" / "state.pdkx", std::ios::binary) << f.pdkx;
    std::ofstream(dir / "ruakura.silo.txt", std::ios::binary) << f.silo;
    if (f.fromBook) {
        office::Application excel;
        office::Workbook& book = excel.GetWorkbooks().Add();
        office::Worksheet& sheet = book.Worksheets(1);
        sheet.SetName("Site");
        sheet.GetRange(1, 1, f.book.Rows(), f.book.Cols()).SetValue(f.book);
        book.SaveAs((dir / "climate.xlsx").string());
        book.Close();
    }
    TBatchRunner runner(dir / "user");
    const TLoadCode code = runner.Load(dir / "farm.ztsx");
    if (code != TLoadCode::Loaded) {
        EXPECT_EQ(code, f.fromBook ? TLoadCode::WorkbookClimate : TLoadCode::SiloClimate) << what;
        return "File error " + std::to_string(static_cast<int>(code)) + ": " + runner.Model().LoadProblem();
    }
    // A run that does not end is cancelled, so the test ends either way.
    auto run = std::async(std::launch::async, [&]() -> std::pair<TRunOutcome, std::string> {
        try {
            return {runner.Run(), ""};
        } catch (const ESimFileError& e) {
            return {TRunOutcome{}, e.what()};
        }
    });
    if (run.wait_for(bound) != std::future_status::ready) {
        model::g_dayCancelRequest.store(true);
        run.wait();
        model::g_dayCancelRequest.store(false);
        ADD_FAILURE() << what << ": the run did not end within " << bound.count() << " s";
        return "hung";
    }
    const auto [outcome, refusal] = run.get();
    if (!refusal.empty()) return refusal;
    if (outcome.kind == TRunOutcome::Refused) return outcome.reason.empty() ? "refused" : outcome.reason;
    // A run stopped on a day ("Run incomplete") writes the days before it: they are held to the
    // ranges as well, and the day's error is its refusal, which must name the value or the quantity
    // it made impossible.
    EXPECT_TRUE(runner.Model().ExportResults((dir / "farm.ztsx").string(),
                                             TExportChoices{true, true, true, true, true, 1}, outcome));
    runner.Model().SaveWorkbook((dir / "farm.xlsx").string());
    const TRangeReport report = CheckRanges(ReadBook(dir / "farm.xlsx"), RangeFacts(runner.Model().Sim()));
    columns += report.columns;
    values += report.values;
    EXPECT_GT(report.values, 1000) << what;
    if (!report.faults.empty()) {
        ADD_FAILURE() << what << ": a value outside its column's range:\n" << report.Text(3);
        return "unsound";
    }
    return outcome.kind == TRunOutcome::Stopped ? "Stopped: " + outcome.message : "";
}

// What a sweep ran and found: the elements or values it set, its runs, those refused naming the
// value and those that ended "Done" within the ranges, and the columns and values the range check
// looked at.
struct TSweepCounts {
    int elements = 0, runs = 0, refusals = 0, sound = 0;
    long long columns = 0, values = 0;
    std::string Text() const {
        return "elements " + std::to_string(elements) + ", runs " + std::to_string(runs) + ", refusals " +
               std::to_string(refusals) + ", sound runs " + std::to_string(sound) + ", columns checked " +
               std::to_string(columns) + ", values checked " + std::to_string(values);
    }
};

// Whether a refusal names the value as its reader does, or a run stopped on a day names the
// quantity the value made impossible.
inline bool NamesValue(const TInputValue& v, const std::string& refusal) {
    if (refusal.rfind("Stopped: ", 0) == 0 && StopNamesItsQuantity(refusal.substr(9))) return true;
    switch (v.source) {
        case TInputSource::InitialConditions: return refusal.find(v.name + ")") != std::string::npos;
        case TInputSource::SiloClimate:
            return refusal.rfind("File error 5: ", 0) == 0 && refusal.find(v.name) != std::string::npos;
        case TInputSource::ClimateWorkbook:
            return refusal.rfind("File error 6: ", 0) == 0 && refusal.find(v.name) != std::string::npos;
    }
    return false;
}

// Each value of the source set in turn to each of its trials in copies of the files, each run
// within the bound: it ends "Done" within the ranges, or is refused naming the value; an end of the
// value's domain (ends) is never refused as outside it.
inline TSweepCounts SweepInputs(TInputSource source, const TInputFiles& base,
                                const std::function<std::vector<std::string>(const TInputValue&)>& trials,
                                bool ends, const std::filesystem::path& dir, std::chrono::seconds bound) {
    TSweepCounts c;
    for (const TInputValue& v : InputValues()) {
        if (v.source != source) continue;
        ++c.elements;
        for (const std::string& x : trials(v)) {
            const std::string what = v.name + " " + x;
            TInputFiles files = base;
            v.set(files, x);
            const std::string refusal = RunInputs(files, dir, what, bound, c.columns, c.values);
            ++c.runs;
            if (refusal.empty()) {
                ++c.sound;
                continue;
            }
            ++c.refusals;
            EXPECT_TRUE(NamesValue(v, refusal)) << what << ": " << refusal;
            if (ends) {
                EXPECT_EQ(refusal.find(" is outside "), std::string::npos) << what << ": " << refusal;
            }
        }
    }
    return c;
}

}  // namespace app::testing
