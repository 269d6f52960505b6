#pragma once
// Long runs of every farm the project carries — the bundled examples, the canned farms of the
// tests' simulation files and the farms the model's recording tests build — on both 30-year
// climates, as given and pushed to the edges researchers take them to: stocking doubled and halved,
// the lightest and heaviest soil, the poorest and richest soil organic matter. Each run goes through
// the batch run loop, so it ends the way a user's file would: finished, refused for its set-up, or
// stopped on the day that raised.
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "model/testing/output_record_farms.h"

namespace sweep {

// A farm read from a simulation file, or built by the recording tests.
struct Farm {
    std::string name;
    std::filesystem::path file;                 // empty for a built farm
    std::optional<record_test::FarmKind> kind;  // set for a built farm
};

// Farms print as their names (test parameters among them).
inline void PrintTo(const Farm& farm, std::ostream* os) {
    *os << farm.name;
}

struct Climate {
    std::string name;
    std::filesystem::path file;
};

enum class Variant { AsGiven, StockDoubled, StockHalved, LightSoil, HeavySoil, LowOM, HighOM };
constexpr Variant kVariants[] = {Variant::AsGiven,   Variant::StockDoubled, Variant::StockHalved,
                                 Variant::LightSoil, Variant::HeavySoil,    Variant::LowOM,
                                 Variant::HighOM};
std::string VariantName(Variant v);

// examples/*.ztsx, the simulation files of the application's tests and the recording tests' farms,
// in that order (files by name).
std::vector<Farm> AllFarms();
// Dalby (1971–2000) and Ruakura (1986–2015), found where the tests find them.
std::vector<Climate> Climates();

struct Run {
    Farm farm;
    Climate climate;
    Variant variant = Variant::AsGiven;
    // The climate's first `years` calendar years; 0 for its whole range.
    int years = 0;
};

struct Result {
    enum Kind { Finished, Refused, Stopped, NotLoaded };
    Kind kind = NotLoaded;
    int daysRun = 0;    // days simulated and stored
    int daysAsked = 0;  // days from the start date to the end date
    std::string note;   // why it was refused, stopped or not loaded
    // Finished, or ended for a reason in its input (a refused set-up or a set-up error of the
    // model), not on an arithmetic fault or any other error of the model's own.
    bool sound = false;
    std::string Outcome() const;
};

Result RunOne(const Run& run);

// One line of the table: farm, climate, variant, days run, outcome.
std::string TableHeader();
std::string TableRow(const Run& run, const Result& result);

}  // namespace sweep
