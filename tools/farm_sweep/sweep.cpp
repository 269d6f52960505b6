/*
 * Runs a farm on a climate in one variant and turns what happened into a row of the table. RunOne
 * gets the simulation in one of two ways: a farm with a kind is built in memory and given the
 * climate, the others are loaded from a temporary copy of their file that names the climate. Both
 * ways end in RunSim, which applies the variant, sets the dates, calls the runner it was handed
 * and makes a Result of the outcome or the exception. The climate must be loaded before RunSim,
 * because the dates come from it. Each run has its own simulation, so a variant's changes do not
 * reach the next run.
 */
#include "tools/farm_sweep/sweep.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>

#include "app/batch_session_model.h"
#include "app/options.h"
#include "app/silo_climate.h"
#include "model/nutrient.h"
#include "model/paddock.h"
#include "model/sim.h"
#include "model/storage.h"
#include "model/testing/sim_test_support.h"
#include "model/water.h"
#include "platform/rtl/dates.h"
#include "platform/rtl/format_settings.h"
#include "testdata/testdata.h"

namespace sweep {

namespace fs = std::filesystem;
using namespace model;

// The names must fit the 11 characters that TableHeader and TableRow give this column; the longest
// now have 10.
std::string VariantName(Variant v) {
    switch (v) {
        case Variant::AsGiven: return "as given";
        case Variant::StockDoubled: return "stock x2";
        case Variant::StockHalved: return "stock x0.5";
        case Variant::LightSoil: return "light soil";
        case Variant::HeavySoil: return "heavy soil";
        case Variant::LowOM: return "low OM";
        case Variant::HighOM: return "high OM";
    }
    return "?";
}

namespace {

std::vector<fs::path> SimFiles(const fs::path& folder) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".ztsx") files.push_back(entry.path());
    // The order of a directory iteration is unspecified. Sorting gives each process the same
    // numbering of runs, which --part needs to share them without gaps or repeats.
    std::sort(files.begin(), files.end());
    return files;
}

constexpr record_test::FarmKind kBuiltFarms[] = {
    record_test::FarmKind::CuttingTrial,      record_test::FarmKind::SetStockedSheep,
    record_test::FarmKind::DairyRotation,     record_test::FarmKind::BreedingHerd,
    record_test::FarmKind::TradingStock,      record_test::FarmKind::SelfReplacing,
    record_test::FarmKind::LargeDairyRotation};

// The farm's animal numbers scaled: the systems' starting numbers, the mothers of self-replacing
// flocks and the numbers put on the paddock on listed dates. A halved number of one stays one.
void ScaleStocking(TQXsim& sim, int times, int share) {
    // Multiplies before it divides, and the division drops the fraction: 5 halved is 5 * 1 / 2 =
    // 2. For 1 the result would be 0, which max lifts to 1, so stock that was there does not
    // vanish. Zero and negative numbers pass unchanged.
    const auto scale = [&](int n) { return n <= 0 ? n : std::max(1, n * times / share); };
    for (int c = 1; c <= kAnimalCategories; ++c)
        for (int s = 1; s <= kAnimalSystems; ++s) {
            sim.SetNoAnimals_init(c, s, scale(sim.GetNoAnimals_init(c, s)));
            // A copy is changed and written back; without the Set call the simulation would keep
            // the old number of mothers. The grazing parameters below work the same way.
            TDamReplacementParams r = sim.GetDamReplacementParams(c, s);
            r.NoMother = scale(r.NoMother);
            sim.SetDamReplacementParams(c, s, r);
        }
    TSP_GrazeParams g = sim.SP_GrazeParams();
    for (int& n : g.SP_GrazeParams_RG_wt_date.GrazeDateAnNo) n = scale(n);
    sim.SetSP_GrazeParams(g);
}

// Every paddock's soil water or soil organic matter replaced by a preset of the model, the way the
// simulation-file reader takes a preset number.
void SetWaterPreset(TQXsim& sim, int preset) {
    // Paddocks count from 1, and each one up to kMaxPaddocks gets the preset, whether or not the
    // farm uses it.
    for (int p = 1; p <= kMaxPaddocks; ++p) {
        TQXwater w(preset);
        sim.Paddocks[p]->Water().Assign(&w);
    }
}

void SetNutrientPreset(TQXsim& sim, int preset) {
    for (int p = 1; p <= kMaxPaddocks; ++p) {
        TQXnutrient n(preset);
        sim.Paddocks[p]->Nutrient().Assign(&n);
    }
}

// To be called once for a simulation: the scaling works on the current numbers, so doubling twice
// would give four times the stock. Preset 1 is the light or low end and 3 the heavy or high one.
void ApplyVariant(TQXsim& sim, Variant v) {
    switch (v) {
        case Variant::AsGiven: break;
        case Variant::StockDoubled: ScaleStocking(sim, 2, 1); break;
        case Variant::StockHalved: ScaleStocking(sim, 1, 2); break;
        case Variant::LightSoil: SetWaterPreset(sim, 1); break;
        case Variant::HeavySoil: SetWaterPreset(sim, 3); break;
        case Variant::LowOM: SetNutrientPreset(sim, 1); break;
        case Variant::HighOM: SetNutrientPreset(sim, 3); break;
    }
}

// The climate's whole years, or its first years when the run asks for fewer.
void SetDates(TQXsim& sim, const Run& run) {
    // Only the years of the climate's first and last day are used, so the climate should begin on
    // 1 January and end on 31 December. For a climate of 1990 to 2019, 5 years give 1990 to 1994,
    // 40 are capped at 2019, and 0 takes the whole range.
    const TClimateDates& c = sim.Climate->Dates();
    const int climateFirst = rtl::DecodeDate(c.dt_start).year;
    const int climateLast = rtl::DecodeDate(c.dt_end).year;
    sim.FDates.dt_start = simtest::D(climateFirst, 1, 1);
    sim.FDates.dt_end =
        simtest::D(run.years > 0 ? std::min(climateFirst + run.years - 1, climateLast) : climateLast, 12, 31);
    sim.SetToday(sim.FDates.dt_start);
}

// A copy of the simulation file that names the climate by its whole path, so that the loader reads
// the climate of the run and nothing beside the file or in the working folder.
fs::path FileWithClimate(const fs::path& file, const fs::path& climate) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string xml = text.str();
    const std::string open = "<SILO_ClimateFileName>", close = "</SILO_ClimateFileName>";
    const size_t a = xml.find(open);
    // Without both tags b stays npos and the text is copied unchanged. Otherwise only what stands
    // between them is replaced: the opening tag has 22 characters, so for "old.txt" the 7
    // characters from a + 22 on.
    const size_t b = a == std::string::npos ? a : xml.find(close, a);
    if (b != std::string::npos) xml.replace(a + open.size(), b - a - open.size(), climate.string());
    // The process number keeps sweeps that run side by side apart, since their copies have the
    // same file names.
    const fs::path dir = fs::temp_directory_path() / ("farm_sweep." + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path copy = dir / file.filename();
    // The unnamed stream is closed at the end of this statement, so the copy is complete before
    // the loader opens it.
    std::ofstream(copy, std::ios::binary) << xml;
    return copy;
}

// A completed or refused run is sound. Any other outcome is Stopped and leaves sound at its
// default; main ends with 1 if a result is not sound.
Result Classify(const app::TRunOutcome& outcome, int daysAsked) {
    Result r;
    r.daysAsked = daysAsked;
    r.daysRun = outcome.daysStored;
    r.note = outcome.message;
    switch (outcome.kind) {
        case app::TRunOutcome::Completed:
            r.kind = Result::Finished;
            r.sound = true;
            break;
        case app::TRunOutcome::Refused:
            r.kind = Result::Refused;
            r.sound = true;
            break;
        default: r.kind = Result::Stopped; break;
    }
    return r;
}

// Runs the farm as the batch does (runSimulation: the run loop's part for it), in the run's
// variant and years.
Result RunSim(TQXsim& sim, const Run& run, const std::function<app::TRunOutcome()>& runSimulation) {
    ApplyVariant(sim, run.variant);
    SetDates(sim, run);
    // Both end days count, hence the + 1: 1 January to 31 December of a common year is 364 + 1 =
    // 365.
    const int asked = static_cast<int>(rtl::Trunc(sim.FDates.dt_end) - rtl::Trunc(sim.FDates.dt_start) + 1);
    try {
        return Classify(runSimulation(), asked);
    } catch (const ESimSetupError& e) {
        // Handlers are tried in order, so this one stands before the general one: a setup error is
        // a reason in the input and counts as a sound refusal.
        Result r;
        r.kind = Result::Refused;
        r.daysAsked = asked;
        r.note = e.what();
        r.sound = true;
        return r;
    } catch (const std::exception& e) {
        Result r;
        r.kind = Result::Stopped;
        r.daysAsked = asked;
        r.note = std::string("before the first day: ") + e.what();
        return r;
    }
}

}  // namespace

// The order of the list decides the number of each run in main, and with it the share of each
// --part. A farm from a file has no kind, a built one has an empty path; RunOne tells them apart
// by the kind.
std::vector<Farm> AllFarms() {
    std::vector<Farm> farms;
    const fs::path source = ZELTO_SOURCE_DIR;
    for (const fs::path& f : SimFiles(source / "examples"))
        farms.push_back({f.stem().string(), f, std::nullopt});
    for (const fs::path& f : SimFiles(source / "app" / "tests" / "data" / "farms"))
        farms.push_back({f.stem().string(), f, std::nullopt});
    for (record_test::FarmKind k : kBuiltFarms) farms.push_back({record_test::FarmName(k), {}, k});
    return farms;
}

std::vector<Climate> Climates() {
    return {{"Dalby", testdata::ClimateFile("dalby.silo.txt")},
            {"Ruakura", testdata::ClimateFile("ruakura.silo.txt")}};
}

// A stopped run shows its note alone, as the note already says what happened.
std::string Result::Outcome() const {
    switch (kind) {
        case Finished: return "finished";
        case Refused: return note.empty() ? "refused" : "refused: " + note;
        case Stopped: return note;
        case NotLoaded: return "not loaded: " + note;
    }
    return "?";
}

Result RunOne(const Run& run) {
    if (run.farm.kind) {
        TStorage store;
        auto sim = record_test::MakeFarm(*run.farm.kind, 1);
        // Must come before RunSim, as SetDates reads the range of the loaded climate.
        simtest::LoadSilo(*sim->Climate, run.climate.file.filename().string(), INT_MAX);
        return RunSim(*sim, run, [&] {
            return app::RunSimulationDays(*sim, store, rtl::FormatSettings::Invariant(),
                                          [] { return false; });
        });
    }
    app::TZTFrmOptions options(0, [](const std::string&) {});
    app::TBatchModel model(options, rtl::FormatSettings::Invariant());
    const fs::path file = FileWithClimate(run.farm.file, run.climate.file);
    std::string modelText;
    // Returned only when loading fails. The note is filled in even after a successful load, but is
    // then dropped.
    Result notLoaded;
    bool loaded = false;
    try {
        const app::TLoadCode code = model.LoadSimFile(file.string(), modelText);
        loaded = code == app::TLoadCode::Loaded;
        notLoaded.note = "load code " + std::to_string(static_cast<int>(code)) + ": " + model.LoadProblem();
    } catch (const std::exception& e) {
        notLoaded.note = e.what();
    }
    // The copy is deleted whether loading succeeded, failed or threw. With an error code, remove
    // reports a failure instead of throwing, and it deletes the folder only if it is empty.
    std::error_code ec;
    fs::remove(file, ec);
    fs::remove(file.parent_path(), ec);
    if (!loaded) return notLoaded;
    return RunSim(model.Sim(), run, [&] { return model.RunSimulation([] { return false; }); });
}

// The widths here and in TableRow must stay the same, or the headings no longer stand over their
// columns.
std::string TableHeader() {
    char line[200];
    std::snprintf(line, sizeof line, "%-34s %-8s %-11s %11s  %s", "farm", "climate", "variant", "days run",
                  "outcome");
    return line;
}

std::string TableRow(const Run& run, const Result& result) {
    char days[40];
    // Thirty years can give "10957/10957", which just fills the 11 characters of the column.
    std::snprintf(days, sizeof days, "%d/%d", result.daysRun, result.daysAsked);
    char line[200];
    std::snprintf(line, sizeof line, "%-34s %-8s %-11s %11s  ", run.farm.name.c_str(),
                  run.climate.name.c_str(), VariantName(run.variant).c_str(), days);
    // The outcome is joined on as a string, outside the 200-character buffer, so a long message is
    // not cut off.
    return line + result.Outcome();
}

}  // namespace sweep
