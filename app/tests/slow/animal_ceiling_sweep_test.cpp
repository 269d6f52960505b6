// Every numeric parameter of a custom animal set, as the reader's own table lists it, set in turn to
// ten times and a tenth of its preset's value and to both ends of its domain, over whole runs of a
// dairy herd, a beef breeding herd and a breeding flock of sheep, each with its presets written out
// as custom sets. Every run is refused at load naming the parameter, stops on a day naming what it
// made impossible (an animal system past a ceiling of its kind, or another quantity), or ends "Done"
// with every animal of every day within the ceilings of its kind (held here day by day, from the
// animals' own state) and every value of its workbook within its column's range; a stopped run's
// days before the stop are held to the ranges too.
//
// Two passes. The CI pass runs a share of the trials of each base, drawn by a seeded generator
// (ZELTO_CEILING_SWEEP_SEED sets the seed, which the test prints); the full pass (CTest label
// full_sweep, which CI leaves out) runs them all, dealt over shards that ctest -j runs side by side.
// Each test prints its figures: runs, refused, stopped (on a ceiling, on another quantity), "Done".
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "app/sim_reader_fields.h"
#include "app/tests/batch_model_test_support.h"
#include "app/tests/custom_sets_test_support.h"
#include "app/tests/workbook_ranges_test_support.h"
#include "model/animal.h"
#include "platform/os/testing/temp_folder.h"
#include "testdata/testdata.h"

namespace app {
namespace {

namespace fs = std::filesystem;

std::string Source(const std::string& name) {
    return testing::ReadFileText(fs::path(ZELTO_SOURCE_DIR) / name);
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    if (at == std::string::npos) throw std::logic_error("a base lacks " + from);
    return text.replace(at, from.size(), to);
}

// The element of that name in the text, from its start tag to its end tag.
std::string ElementOf(const std::string& text, const std::string& name) {
    const std::size_t from = text.find("<" + name + ">"), to = text.find("</" + name + ">", from);
    if (from == std::string::npos || to == std::string::npos) throw std::logic_error("a base lacks " + name);
    return text.substr(from, to + name.size() + 3 - from);
}

// ---- The bases: each over two years, its presets written out as custom sets ------------------

struct Base {
    const char* name;
    std::function<std::string()> text;
    bool breeding;  // its dams' young come into the fourth animal system
};

const std::vector<Base>& Bases() {
    static const std::vector<Base> bases = {
        // Three dairy cows of the dairy example, lactating from each July.
        {"dairy",
         [] {
             return testing::WithCustomSets(
                 Replaced(Source("examples/dairy_farm.ztsx"), "<dt_End>30/06/2010", "<dt_End>30/06/2007"));
         },
         false},
        // Twelve beef cows calving each July, their calves in the next system until weaned.
        {"beef",
         [] {
             std::string t =
                 testing::AsBreedingHerd(Source("app/tests/data/farms/beef_set_stocked.ztsx"), "2");
             t = Replaced(t, "<NoAnimals2>12;0;0;", "<NoAnimals2>0;0;12;");
             return testing::WithCustomSets(Replaced(t, "<dt_End>31/12/1990", "<dt_End>31/12/1991"));
         },
         true},
        // The sheep example's ewes as a breeding flock lambing each September, their lambs in the
        // next system until weaned.
        {"sheep",
         [] {
             std::string t = testing::AsBreedingHerd(Source("examples/sheep_set_stocked.ztsx"), "1");
             t = Replaced(t, "<NoAnimals1>120;", "<NoAnimals1>0;0;120;");
             t = Replaced(
                 t, "<Single_pdk>",
                 ElementOf(Source("app/tests/data/farms/sheep_breeding_rotation.ztsx"), "DamParams1") +
                     "<Single_pdk>");
             return testing::WithCustomSets(Replaced(t, "<dt_End>31/12/1992", "<dt_End>31/12/1989"));
         },
         true},
    };
    return bases;
}

// ---- The trials ------------------------------------------------------------------------------

struct Trial {
    std::string element;  // the parameter's name in the set
    std::string value;    // as the file holds it (a list: every entry)
    std::string what;     // "x10", "/10", "lowest", "highest"
};

std::string Written(double v, bool whole) {
    char t[40];
    std::snprintf(t, sizeof t, whole ? "%.0f" : "%.9g", whole ? std::round(v) : v);
    return t;
}

// Each entry of a value as the file holds it ("0.5" or "0.1;0.2;"), mapped.
std::string EachEntry(const std::string& text, const std::function<std::string(double)>& f) {
    if (text.find(';') == std::string::npos) return f(std::stod(text));
    std::string out;
    for (std::size_t at = 0, end; (end = text.find(';', at)) != std::string::npos; at = end + 1)
        out += f(std::stod(text.substr(at, end - at))) + ";";
    return out;
}

// Ten times and a tenth of the base's value, and the domain's ends; each value once.
std::vector<Trial> TrialsOf(const std::string& base) {
    // The base's own set, as its file gives it.
    const std::string set = ElementOf(base, "qxAnimal");
    std::vector<Trial> out;
    for (const auto& f : simfile::AnimalParamsTable()) {
        if (!f.numeric) continue;
        const std::string own = ElementOf(set, f.name);
        const std::string value =
            own.substr(std::string(f.name).size() + 2, own.size() - 2 * std::string(f.name).size() - 5);
        const double lo = f.whole ? std::ceil(f.domain.lo) : f.domain.lo;
        const double hi = f.whole ? std::floor(f.domain.hi) : f.domain.hi;
        const auto scaled = [&](double k) {
            return EachEntry(value, [&](double v) { return Written(v * k, f.whole); });
        };
        const auto constant = [&](double v) {
            return EachEntry(value, [&](double) { return Written(v, f.whole); });
        };
        std::vector<std::string> seen = {value};
        for (const auto& [v, what] :
             {std::pair{scaled(10), "x10"}, std::pair{scaled(0.1), "/10"}, std::pair{constant(lo), "lowest"},
              std::pair{constant(hi), "highest"}}) {
            if (std::find(seen.begin(), seen.end(), v) != seen.end()) continue;
            seen.push_back(v);
            out.push_back({f.name, v, what});
        }
    }
    return out;
}

// The base with the set's parameter set to the value.
std::string WithTrial(const std::string& base, const Trial& t) {
    const std::size_t set = base.find("<qxAnimal>");
    const std::string open = "<" + t.element + ">";
    const std::size_t from = base.find(open, set) + open.size(), to = base.find("</" + t.element + ">", from);
    std::string text = base;
    return text.replace(from, to - from, t.value);
}

// ---- The runs --------------------------------------------------------------------------------

// A run that has not ended after this, a year of it, is stopped and counted as one that does not end.
constexpr auto kRunBoundPerYear = std::chrono::seconds(60);
constexpr int kBaseYears = 2;

struct Counts {
    int runs = 0, refused = 0, stoppedOnCeiling = 0, stoppedOther = 0, done = 0, faults = 0;
    void Add(const Counts& c) {
        runs += c.runs;
        refused += c.refused;
        stoppedOnCeiling += c.stoppedOnCeiling;
        stoppedOther += c.stoppedOther;
        done += c.done;
        faults += c.faults;
    }
    std::string Text() const {
        return "runs " + std::to_string(runs) + ", refused " + std::to_string(refused) + ", stopped " +
               std::to_string(stoppedOnCeiling + stoppedOther) + " (on a ceiling " +
               std::to_string(stoppedOnCeiling) + ", on another quantity " + std::to_string(stoppedOther) +
               "), Done " + std::to_string(done) + ", faults " + std::to_string(faults);
    }
};

// The first animal of the day past a ceiling of the run's kind, worked out from the animals' own
// state: "" when every system with animals is within them.
std::string PastTheCeilings(const model::TQXsim& sim) {
    const int core = sim.Core();
    const model::TAnimalCeilings& c = model::AnimalCeilings(core);
    for (int s = 1; s <= model::kAnimalSystems; ++s) {
        if (!sim.GetImplementAnimalSysNo(core, s) || sim.GetNoAnimals(core, s) <= 0) continue;
        const model::TQXanimal& a = *sim.Animals[s];
        const double w = a.Vars().W, milk = a.Vars().Milk;
        const double intake = static_cast<double>(a.Intake().Intake_tot_an[model::elC]) / 0.45;
        const auto say = [&](const char* what, double v, double ceiling) {
            return "system " + std::to_string(s) + ": " + what + " " + std::to_string(v) + " past " +
                   std::to_string(ceiling);
        };
        if (!(w <= c.liveWeight)) return say("live weight", w, c.liveWeight);
        if (!(intake <= c.intake * (1 + 1e-6))) return say("intake", intake, c.intake);
        if (!(intake <= c.intakePerWeight * w * (1 + 1e-6)))
            return say("intake per kg", intake / w, c.intakePerWeight);
        if (!(milk <= c.milk)) return say("milk", milk, c.milk);
    }
    return {};
}

class Sweep {
public:
    Sweep() {
        fs::create_directories(dir / "user");
        fs::copy_file(testdata::ClimateFile("ruakura.silo.txt"), dir / "ruakura.silo.txt");
    }

    // "" when the run is refused naming the element, stops naming a quantity, or ends "Done" with
    // every animal within the ceilings and every value within its column's range; else the fault.
    std::string Run(const std::string& text, const std::string& element) {
        const fs::path file = dir / "sweep.ztsx";
        std::ofstream(file, std::ios::binary) << text;
        ++counts.runs;
        mostYoung = 0;
        TLoadCode code;
        try {
            code = runner.Load(file);
        } catch (const std::exception& e) {
            ++counts.refused;
            const std::string named = "(element qxAnimal/Parameters/" + element + ")";
            return element.empty() || std::string(e.what()).find(named) == std::string::npos
                       ? std::string("refused without naming the parameter: ") + e.what()
                       : "";
        }
        if (code != TLoadCode::Loaded)
            return "load code " + std::to_string(static_cast<int>(code)) + ": " +
                   runner.Model().LoadProblem();
        const auto until = std::chrono::steady_clock::now() + kRunBoundPerYear * kBaseYears;
        std::string past;
        TRunOutcome outcome;
        try {
            outcome = runner.Model().RunSimulation([&] {
                const model::TQXsim& sim = runner.Model().Sim();
                if (past.empty()) past = PastTheCeilings(sim);
                if (sim.GetImplementAnimalSysNo(sim.Core(), 4))
                    mostYoung = std::max(mostYoung, sim.GetNoAnimals(sim.Core(), 4));
                return std::chrono::steady_clock::now() > until;
            });
        } catch (const std::exception& e) {
            // A set the run cannot start with (a herd calendar the pregnancy's length makes
            // impossible) is refused as it starts: "Simulation error", naming the parameter.
            ++counts.refused;
            return std::string(e.what()).find(element) != std::string::npos || element.empty()
                       ? (element.empty() ? std::string("the base refused: ") + e.what() : "")
                       : std::string("refused as the run starts without naming the parameter: ") + e.what();
        }
        if (outcome.kind == TRunOutcome::Refused) return "the run was refused: " + outcome.reason;
        if (outcome.kind == TRunOutcome::Cancelled) return "did not end within the bound";
        std::string problem;
        const testing::TRangeReport report =
            testing::ExportedRanges(runner, file.string(), outcome, dir / "sweep.xlsx", problem);
        if (!problem.empty()) return problem;
        if (outcome.kind == TRunOutcome::Stopped) {
            const bool ceiling = outcome.message.find(": Animal system ") != std::string::npos;
            stops.push_back(outcome.message);
            ++(ceiling ? counts.stoppedOnCeiling : counts.stoppedOther);
            if (!report.faults.empty()) return "days before the stop outside their range:\n" + report.Text(3);
            return testing::StopNamesItsQuantity(outcome.message)
                       ? ""
                       : "stopped naming nothing: " + outcome.message;
        }
        ++counts.done;
        if (!past.empty()) return "Done past a ceiling, " + past;
        if (!report.faults.empty()) return "Done outside a range:\n" + report.Text(3);
        return "";
    }

    os::testing::TTempFolder folder{"zelto_ceiling_sweep"};
    const fs::path dir = folder.Path();
    testing::TBatchRunner runner{dir / "user"};
    Counts counts;
    std::vector<std::string> stops;  // what each stopped run's note said
    int mostYoung = 0;               // the most animals the fourth system held on a day of the last run
};

// ---- The tests -------------------------------------------------------------------------------

// One test: a base's trials, or a shard of them.
struct Shard {
    int base;
    int index, count;
    bool full;
};

// The full pass deals each base's trials over shards of about this many runs, a minute or two on a
// core; the CI pass draws this many of each base's.
constexpr int kFullShardRuns = 24;
constexpr int kCiRuns = 24;

std::vector<Shard> Shards(bool full) {
    std::vector<Shard> out;
    for (int b = 0; b < static_cast<int>(Bases().size()); ++b) {
        const int trials = static_cast<int>(TrialsOf(Bases()[static_cast<std::size_t>(b)].text()).size());
        const int count = full ? (trials + kFullShardRuns - 1) / kFullShardRuns : 1;
        for (int i = 0; i < count; ++i) out.push_back({b, i, count, full});
    }
    return out;
}

void PrintTo(const Shard& s, std::ostream* o) {
    *o << Bases()[static_cast<std::size_t>(s.base)].name << "_" << s.index + 1 << "of" << s.count;
}

std::uint32_t Seed() {
    const char* text = std::getenv("ZELTO_CEILING_SWEEP_SEED");
    return text != nullptr ? static_cast<std::uint32_t>(std::strtoul(text, nullptr, 10)) : 121u;
}

class AnimalCeilingSweep : public ::testing::TestWithParam<Shard> {};

TEST_P(AnimalCeilingSweep, EveryRunIsRefusedStoppedOrDoneWithinTheCeilings) {
    const Shard s = GetParam();
    const Base& base = Bases()[static_cast<std::size_t>(s.base)];
    const std::string text = base.text();
    std::vector<Trial> trials = TrialsOf(text);
    ASSERT_GT(trials.size(), 100u) << "the set's parameters, each at four values";
    std::vector<Trial> mine;
    if (s.full) {
        for (std::size_t i = static_cast<std::size_t>(s.index); i < trials.size();
             i += static_cast<std::size_t>(s.count))
            mine.push_back(trials[i]);
    } else {
        const std::uint32_t seed = Seed();
        std::printf("%s: %d of %zu trials drawn from seed %u\n", base.name, kCiRuns, trials.size(), seed);
        std::mt19937 random(seed);
        std::shuffle(trials.begin(), trials.end(), random);
        mine.assign(trials.begin(), trials.begin() + std::min<std::ptrdiff_t>(kCiRuns, std::ssize(trials)));
    }
    Sweep sweep;
    // The base itself ends "Done" within the ceilings (its first shard runs it).
    if (s.index == 0) {
        EXPECT_EQ("", sweep.Run(text, "")) << "the base itself";
        EXPECT_EQ(1, sweep.counts.done);
        // A breeding base sweeps the young's ceilings too only if its young are born.
        if (base.breeding) {
            EXPECT_GT(sweep.mostYoung, 0) << "the base's dams bore no young";
        }
        sweep.counts = {};
    }
    for (const Trial& t : mine) {
        const std::size_t stops = sweep.stops.size();
        const std::string fault = sweep.Run(WithTrial(text, t), t.element);
        if (sweep.stops.size() > stops)
            std::cout << base.name << ": " << t.element << " = " << t.value << " (" << t.what
                      << "): " << sweep.stops.back() << std::endl;
        if (!fault.empty()) ++sweep.counts.faults;
        EXPECT_EQ("", fault) << base.name << ": " << t.element << " = " << t.value << " (" << t.what << ")";
    }
    std::cout << base.name << " " << s.index + 1 << " of " << s.count << ": " << sweep.counts.Text()
              << std::endl;
}

// The farm on the 30 calendar years of the climate (SILO file of the tests' data): first to last.
std::string OnClimate(std::string text, const std::string& climate, int first, int last) {
    const auto element = [&](const std::string& name, const std::string& value) {
        const std::string open = "<" + name + ">";
        const std::size_t from = text.find(open), to = text.find("</" + name + ">", from);
        if (from == std::string::npos || to == std::string::npos)
            throw std::logic_error("a farm lacks " + name);
        text.replace(from + open.size(), to - from - open.size(), value);
    };
    element("dt_Start", "01/01/" + std::to_string(first));
    element("dt_End", "31/12/" + std::to_string(last));
    element("SILO_ClimateFileName", climate);
    return text;
}

// The ceilings are generous: every example, each test farm and each base (the three presets as
// custom sets, two of them breeding herds) over the 30 years of each of the tests' two climates
// keep each of their animals' quantities within a share of its kind's ceiling: 60 % of the one
// animal's and of the day's gain, 80 % of a herd's, a conceptus at conception within 60 % of its
// ceiling and a foetus within its young's birth weight (80 % of its ceiling), and young at foot
// under 60 % of their dams' weight. Prints the largest of each kind, with where it was reached (a
// quantity no system reached, such as one of a system of one animal, as 0).
TEST(AnimalCeilingMargins, TheExamplesAndTheBasesStayFarInsideTheCeilings) {
    os::testing::TTempFolder folder{"zelto_ceiling_margins"};
    const fs::path dir = folder.Path();
    fs::create_directories(dir / "user");
    struct Climate {
        const char* file;
        int first, last;
    };
    const Climate climates[] = {{"ruakura.silo.txt", 1986, 2015}, {"dalby.silo.txt", 1971, 2000}};
    for (const Climate& c : climates) fs::copy_file(testdata::ClimateFile(c.file), dir / c.file);
    std::vector<std::pair<std::string, std::string>> farms;
    for (const char* e : {"dairy_farm", "dairy_rotation", "sheep_set_stocked", "old_build_rotation",
                          "cutting_trial", "wheat_crop"})
        farms.push_back({e, Source(std::string("examples/") + e + ".ztsx")});
    for (const char* f : {"sheep_breeding_rotation", "beef_set_stocked", "cattle_trading_rotational",
                          "set_stocked_previous_animal_set"})
        farms.push_back({f, Source(std::string("app/tests/data/farms/") + f + ".ztsx")});
    for (const Base& b : Bases()) farms.push_back({std::string(b.name) + " base", b.text()});
    // The largest of each quantity, by kind, and the share of its ceiling it may reach.
    enum Quantity {
        kWeight,
        kIntake,
        kPerWeight,
        kMilk,
        kHerdPerWeight,
        kHerdMilk,
        kGain,
        kConception,
        kFoetus,
        kYoung,
        kQuantities
    };
    const char* quantities[kQuantities] = {"live weight, kg",
                                           "dry-matter intake, kg a day",
                                           "intake per kg of live weight",
                                           "milk, L a day",
                                           "a herd's intake per kg of live weight",
                                           "a herd's milk, L a day",
                                           "a day's gain of body, kg",
                                           "conceptus at conception, of the young's birth weight",
                                           "foetus, of the young's birth weight",
                                           "young at foot, of their dams' weight"};
    const double shares[kQuantities] = {0.6, 0.6, 0.6, 0.6, 0.8, 0.8, 0.6, 0.6, 0.8, 0.6};
    struct Most {
        double value = 0;
        std::string where;
    };
    std::map<int, std::array<Most, kQuantities>> most;
    for (const Climate& climate : climates) {
        for (const auto& [name, text] : farms) {
            const std::string farm = name + " on " + climate.file;
            SCOPED_TRACE(farm);
            std::ofstream(dir / "farm.ztsx", std::ios::binary)
                << OnClimate(text, climate.file, climate.first, climate.last);
            testing::TBatchRunner runner(dir / "user");
            ASSERT_EQ(TLoadCode::Loaded, runner.Load(dir / "farm.ztsx"));
            int day = 0;
            const TRunOutcome outcome = runner.Model().RunSimulation([&] {
                ++day;
                const model::TQXsim& sim = runner.Model().Sim();
                const int core = sim.Core();
                std::array<Most, kQuantities>& kind = most[core];
                const auto keep = [&](Quantity q, double value, int s) {
                    if (value > kind[q].value)
                        kind[q] = {value,
                                   farm + ", system " + std::to_string(s) + ", day " + std::to_string(day)};
                };
                const auto with = [&](int s) {
                    return sim.GetImplementAnimalSysNo(core, s) && sim.GetNoAnimals(core, s) > 0;
                };
                for (int s = 1; s <= model::kAnimalSystems; ++s) {
                    if (!with(s)) continue;
                    const model::TQXanimal& a = *sim.Animals[s];
                    const model::TAnimalVars& v = a.Vars();
                    const model::TAnimalParams& p = a.Params();
                    const double w = v.W, intake = a.Intake().Intake_tot_an[model::elC] / 0.45;
                    const bool herd = sim.GetNoAnimals(core, s) > 1;
                    keep(kWeight, w, s);
                    keep(kIntake, intake, s);
                    keep(herd ? kHerdPerWeight : kPerWeight, w > 0 ? intake / w : 0, s);
                    keep(herd ? kHerdMilk : kMilk, v.Milk, s);
                    // The day's own growth of protein, its water, and fat.
                    keep(kGain, v.dW_P_net * (1 + static_cast<double>(p.W_H2P)) + v.dW_F_net, s);
                    if (a.Preg()) {
                        keep(kFoetus, v.W_foetus / p.W_kid_b, s);
                        if (a.PregDay() == 1)
                            keep(kConception, (v.W_foetus - v.dW_foetus_net) / p.W_kid_b, s);
                    }
                }
                if (sim.GetManOption_stock(core) == 2)
                    for (int s = 1; s < model::kAnimalSystems; s += 2)
                        if (sim.FKidOn[core][s] && with(s) && with(s + 1))
                            keep(kYoung, sim.Animals[s + 1]->Vars().W / sim.Animals[s]->Vars().W, s + 1);
                return false;
            });
            EXPECT_EQ(TRunOutcome::Completed, outcome.kind) << outcome.message;
        }
    }
    ASSERT_EQ(3u, most.size()) << "sheep, beef and dairy cattle";
    for (const auto& [core, kind] : most) {
        const model::TAnimalCeilings& c = model::AnimalCeilings(core);
        const double ceilings[kQuantities] = {c.liveWeight,
                                              c.intake,
                                              c.intakePerWeight,
                                              c.milk,
                                              c.herdIntakePerWeight,
                                              c.herdMilk,
                                              c.dailyGain,
                                              model::kConceptusShareOfBirthWeight,
                                              model::kFoetusOverBirthWeight,
                                              1};
        for (int q = 0; q < kQuantities; ++q) {
            const Most& m = kind[static_cast<std::size_t>(q)];
            std::printf("%s, %s: %.4g of %g (%.0f %%), %s\n", c.kind, quantities[q], m.value, ceilings[q],
                        100 * m.value / ceilings[q], m.where.c_str());
            EXPECT_LE(m.value, shares[q] * ceilings[q]) << c.kind << ", " << quantities[q] << ": " << m.where;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Ci, AnimalCeilingSweep, ::testing::ValuesIn(Shards(false)));
INSTANTIATE_TEST_SUITE_P(FullSweep, AnimalCeilingSweep, ::testing::ValuesIn(Shards(true)));

}  // namespace
}  // namespace app
