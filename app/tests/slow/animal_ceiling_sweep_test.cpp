// Every numeric parameter of a custom animal set, as the reader's own table lists it, set in turn to
// three and ten times and a third and a tenth of its preset's value and to both ends of its domain,
// and the parameters that govern intake, milk, growth and pregnancy set two at a time to three times
// and a third of their values, over whole runs of a dairy herd, a beef breeding herd and a breeding
// flock of sheep, each with its presets written out as custom sets. Every run is refused at load
// naming a parameter it changed, stops on a day naming what it made impossible (an animal system
// past a ceiling of its kind, or another quantity), or ends "Done" with every animal of every day
// within the ceilings of its kind, within the bounds of biology this test keeps of its own (live
// weight, a day's gain and a month's by stage, a herd's milk and intake, fat, the foetus, the young
// against their dam; held day by day from the animals' own state) and every value of its workbook
// within its column's range; a stopped run's days before the stop are held to the ranges too.
//
// Two passes. The CI pass runs a share of the trials of each base, drawn by a seeded generator
// (ZELTO_CEILING_SWEEP_SEED sets the seed, which the test prints); the full pass (CTest label
// full_sweep, which CI leaves out) runs them all, dealt over shards that ctest -j runs side by side,
// and a random probe of each base: sets with every parameter drawn at once inside its kind's domain
// from the same seed, held as the trials are. Each test prints its figures: runs, refused, stopped
// (on a ceiling, on another quantity), "Done", and the runs that ended "Done" outside biology.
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
#include "app/tests/sim_reader_test_support.h"
#include "app/tests/workbook_ranges_test_support.h"
#include "model/animal.h"
#include "model/testing/output_record_farms.h"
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

// ---- Biology: bounds of this test's own --------------------------------------------------------
// What animals of each kind do, from what farms, trials and records have measured; not the
// program's ceilings nor its reader's domains, so that a run is held to biology whatever those
// say. Each bound is the far end of what is known, with a margin; a herd is an animal system of
// more than one animal, whose values are the mean of its animals.
struct Biology {
    const char* kind;
    double lightest, heaviest;  // live weight of any animal of the kind, kg
    double lightestGrown;       // live weight of a grown animal (a dam, a mature system), kg
    double heaviestNewborn;     // kg: no foetus weighs more, nor the young on their first day
    double dayGain;             // live-weight gain of a day, kg
    double herdMilk, oneMilk;   // milk a day, L: a herd's mean, one animal's
    double intakePerWeight;     // dry matter eaten a day per kg of live weight
    double leanest, fattest;    // fat's share of the body (live weight without the foetus)
    // The foetus against the birth weight Wb its set names: at most this share of it on the day of
    // conception, and never more than this share above it.
    double conceptus, foetusPast;
    // The mean gain of body (live weight without the foetus) a day over a month of one animal, kg:
    // young at foot, growing, grown (model::TGrowthStage's order).
    std::array<double, 3> monthGain;
};

// Sheep. Newborn lambs of large litters of small breeds weigh 1 to 2 kg; the smallest breed's ewes
// (Ouessant) about 13 kg; the heaviest breeds' rams (Suffolk, Lincoln, Oxford Down) 110 to 160 kg
// (breed standards, Oklahoma State University's Breeds of Livestock). Single lambs of the heaviest
// breeds are born at 5 to 7 kg. The fastest-growing lambs (Texel and Suffolk crosses, creep fed)
// gain 0.4 to 0.6 kg a day, the best performance-tested ram lambs about 0.7. The best dairy flocks
// (East Friesian, Lacaune, Assaf) average 2 to 3.5 L a ewe a day at their peak; a single ewe's best
// days are near 6 L. Ewes suckling twins eat 3.5 to 4.5 % of their weight in dry matter a day, weaned
// lambs up to 5 % (AFRC 1993; NRC 2007, small ruminants); a suckling lamb drinks up to a fifth of its
// weight in milk, 3.5 to 4 % of it as dry matter, beside the pasture it starts on, so up to about 7 %.
// The heaviest sheep on record, a Suffolk ram, weighed 247.6 kg.
// The lightest are the model's, not a living animal's: it has no deaths, keeping a starved grown
// animal at half its protein with its fat all but gone, 37 to 42 % of its weight in condition (a
// real one dies after losing 30 to 50 %), and a dam below her upkeep gives no milk. So a grown ewe of
// the smallest breed, 13 kg, may shrink to under 5 kg: held to 4. A young animal has no such floor in
// the model (calves of a dam with no milk, born at 12 kg, shrank below 3 kg in the random sets):
// any animal is held only to weigh something, 10 g. That the model has no deaths is its own, said in
// the README, not a fault this test looks for.
// Over a month: the fastest suckled lambs (singles of the meat breeds on the best pasture or creep
// fed) gain 0.4 to 0.5 kg a day, the best ram lambs of performance tests 0.6 to 0.7 over a test,
// ewes regaining condition 0.2 to 0.3.
constexpr Biology kSheepBiology{"sheep", 0.01, 250,  4,   10,  0.8, 4,
                                8,       0.07, 0.01, 0.5, 0.1, 0.1, {0.6, 0.75, 0.5}};
// Beef cattle. Twin calves of the smallest breeds weigh 12 to 15 kg at birth; the smallest breed's
// cows (Vechur) 100 to 130 kg; bulls of the heaviest breed (Chianina) 1,100 to 1,700 kg. Calves of
// the heaviest breeds (Chianina, Charolais, Belgian Blue) are born at 40 to 55 kg; past 70 kg a birth
// is a rarity. The best feedlot steers gain 3 to 4 kg a day at most, over weeks 2 to 2.5. Beef cows
// give 5 to 12 kg of milk a day at their peak, the heaviest-milking breeds (Simmental, Braunvieh)
// 15 to 18 (NRC 2000, beef cattle); a single cow of them about 30. Lactating cows and growing cattle
// eat 2.5 to 3 % of their weight in dry matter a day (NRC 2000). A cow of a set mature at the
// heaviest bulls' weight, fat, weighs far more; the heaviest bovine on record, an ox of 2,267 kg
// (Mount Katahdin, a Holstein-Durham cross, about 1910), bounds beef and dairy cattle alike. A grown
// animal starved in the model (see sheep) shrinks to some 40 % of its weight: a cow of the
// smallest breed, 130 kg, to a third of it, 40 kg; a young that drinks nothing has no floor.
// Over a month the fastest suckled calves gain 1.2 to 1.5 kg a day (NRC 2000), the best bulls of
// performance tests 2.5 to 3 over a test, thin cows fed to regain condition 1.5 to 2.
constexpr Biology kBeefBiology{"beef cattle", 0.01, 2267,           40, 80, 4, 25, 40, 0.05, 0.01, 0.5,
                               0.1,           0.1,  {1.8, 3.2, 2.5}};
// Dairy cattle. Weights and gains as beef cattle's, but the heaviest: Holstein bulls, 1,000 to
// 1,300 kg. The best herds' yearly mean is 14,000 to 16,000 kg a cow, about 50 kg a day over a
// lactation and 60 to 65 at its peak; the one-cow record is 127.57 kg in a day (2019), 124 L. Cows of
// the best herds at their peak eat 4 to 4.5 % of their weight in dry matter a day (NRC 2001, dairy).
// The intake bound is the model's and not a herd's in condition: its cows far below their breed's
// mature weight eat for their frame (intake follows the mature size, not the weight of the day),
// and having no deaths it keeps a starved cow at half her mature protein, so a herd of the preset
// cows starved to that floor (the dairy rotation stocked twice over) eats up to 7 %. The heaviest
// and the lightest as beef cattle's.
constexpr Biology kDairyBiology{"dairy cattle", 0.01, 2267, 40, 80, 4, 70, 124, 0.07, 0.01, 0.5, 0.1, 0.1,
                                {1.8, 3.2, 2.5}};

// Every animal on earth, whatever the fat: its body is at most half fat (the fattest show cattle and
// sheep carry 40 to 45 %), and its fat is at least the structural lipid of its membranes and nerves,
// 2 to 3 % of a lean body. Held from 1 %: a lamb born at the 2 % a set may give it (newborn lambs and
// calves carry 2 to 4 %) thins that as it lays down lean tissue, to 1.43 to 1.5 % in the random sets. A
// conceptus of a month weighs grams, and a calf's foetus reaches a tenth of its birth weight only after
// mid-pregnancy (about 5 kg at day 150 of 280; Ferrell and others, 1976); at birth it is its birth weight,
// and the young then drink and grow.
const Biology& BiologyOf(int category) {
    return category == model::atCattle  ? kBeefBiology
           : category == model::atDairy ? kDairyBiology
                                        : kSheepBiology;
}

// A run's animals held to the bounds day by day. The first day outside them is kept, and, for the
// margins, the largest share of each bound any day reaches.
class BiologyWatch {
public:
    struct Most {
        double share = 0, value = 0, bound = 0;
        std::string where;
    };

    // The day's animals (the day numbered from 1), after the day has run.
    void Day(const model::TQXsim& sim, int day) {
        const int core = sim.Core();
        const Biology& b = BiologyOf(core);
        std::array<bool, model::kAnimalSystems + 1> heldToday{};
        for (int s = 1; s <= model::kAnimalSystems; ++s) {
            if (!sim.GetImplementAnimalSysNo(core, s) || sim.GetNoAnimals(core, s) <= 0) continue;
            heldToday[static_cast<std::size_t>(s)] = true;
            const model::TQXanimal& a = *sim.Animals[s];
            const model::TAnimalVars& v = a.Vars();
            const std::string at = "system " + std::to_string(s) + ", day " + std::to_string(day);
            const bool herd = sim.GetNoAnimals(core, s) > 1;
            // The body in double precision, as the day's own record of it after the herd's events
            // (TQXsim::BodyAfterHerd) sums it: a sum of Singles compares unequal to it on most days.
            const double w = v.W, body = static_cast<double>(v.W_P) + v.W_F + v.W_H;
            Hold(b, "live weight, kg", w, b.lightest, true, at);
            Hold(b, "live weight, kg", w, b.heaviest, false, at);
            if (a.Mature()) Hold(b, "live weight of a grown animal, kg", w, b.lightestGrown, true, at);
            Hold(b, "fat's share of the body", v.W_F / body, b.leanest, true, at);
            Hold(b, "fat's share of the body", v.W_F / body, b.fattest, false, at);
            const double intake = a.Intake().Intake_tot_an[model::elC] / 0.45;
            Hold(b, "dry matter a day per kg of live weight", intake / w, b.intakePerWeight, false, at);
            Hold(b, herd ? "a herd's milk, L a day" : "one animal's milk, L a day", v.Milk,
                 herd ? b.herdMilk : b.oneMilk, false, at);
            const std::size_t i = static_cast<std::size_t>(s);
            // On a day whose herd events left the body as the day before ended it: a birth, a
            // purchase, a cohort moved in or out change a herd's mean weight, not an animal's.
            const bool same = held[i] && sim.BodyAfterHerd(s) == lastBody[i];
            if (same) Hold(b, "live-weight gain of a day, kg", w - lastW[i], b.dayGain, false, at);
            // The month's gains of one animal at one stage, from the day after it came in.
            const int stage = s > 1 && sim.YoungAtFoot(core, s - 1) ? 0 : a.Mature() ? 2 : 1;
            std::vector<double>& gains = monthGains[i];
            if (!same || stage != stages[i]) gains.clear();
            if (same && stage == stages[i]) gains.push_back(body - lastBody[i]);
            if (gains.size() > kMonthDays) gains.erase(gains.begin());
            stages[i] = stage;
            monthGain[i] = HUGE_VAL;
            if (gains.size() == kMonthDays) {
                double sum = 0;
                for (const double g : gains) sum += g;
                monthGain[i] = sum / kMonthDays;
                static const char* const kStages[] = {
                    "mean gain of body a day over a month, young at foot, kg",
                    "mean gain of body a day over a month, growing, kg",
                    "mean gain of body a day over a month, grown, kg"};
                Hold(b, kStages[stage], monthGain[i], b.monthGain[static_cast<std::size_t>(stage)], false,
                     at);
            }
            lastW[i] = w;
            lastBody[i] = body;
            if (a.Preg()) {
                const double wb = a.Params().Wb;
                if (!pregnant[i])
                    Hold(b, "the conceptus, share of the birth weight", v.W_foetus / wb, b.conceptus, false,
                         at);
                Hold(b, "the foetus, share of the birth weight", v.W_foetus / wb, 1 + b.foetusPast, false,
                     at);
                Hold(b, "the foetus, kg", v.W_foetus, b.heaviestNewborn, false, at);
            }
            pregnant[i] = a.Preg();
        }
        // The young of a breeding herd are in the system after their dams' (a grown one followed by
        // one growing up).
        for (int s = 1; s < model::kAnimalSystems; ++s) {
            const std::size_t i = static_cast<std::size_t>(s);
            if (!heldToday[i] || !heldToday[i + 1] || !sim.Animals[s]->Mature() ||
                sim.Animals[s + 1]->Mature())
                continue;
            const double young = sim.Animals[s + 1]->Vars().W;
            const std::string at = "systems " + std::to_string(s) + " and " + std::to_string(s + 1) +
                                   ", day " + std::to_string(day);
            Hold(b, "the young's weight, share of their dam's", young / sim.Animals[s]->Vars().W, 1, false,
                 at);
            // Their first day: born, and grown a day.
            if (!held[i + 1])
                Hold(b, "the young on their first day, kg", young, b.heaviestNewborn + b.dayGain, false, at);
        }
        held = heldToday;
    }

    std::string fault;                 // the first day outside each of the first bounds passed ("" for none)
    std::map<std::string, Most> most;  // the largest share of each bound, by kind and bound
    // Each system's mean gain of body a day over its last month of one animal at one stage
    // (HUGE_VAL before it has a month), and the stage: 0 young at foot, 1 growing, 2 grown.
    static constexpr std::size_t kMonthDays = 30;
    std::array<double, model::kAnimalSystems + 1> monthGain{};
    std::array<int, model::kAnimalSystems + 1> stages{};

private:
    // A lower bound's share is the bound over the value: how near the value comes to it from above.
    void Hold(const Biology& b, const char* what, double value, double bound, bool lower,
              const std::string& at) {
        const bool within =
            lower ? value >= bound : value <= bound;  // false for a value that is not a number
        // Past the bound, a share above 1 (of a value that is no number, or not above 0, infinite).
        const double ratio = lower ? bound / value : value / bound;
        const double share = within ? ratio : std::isfinite(ratio) && ratio > 1 ? ratio : HUGE_VAL;
        const std::string key = std::string(b.kind) + ", " + what + (lower ? " (least)" : " (most)");
        Most& m = most[key];
        if (share > m.share) m = {share, value, bound, at};
        // The first day outside each bound, of the first few bounds passed.
        if (!within && ++broken[key] == 1 && broken.size() <= 3)
            fault += (fault.empty() ? "" : "; ") + std::string(b.kind) + ", " + at + ": " + what + " " +
                     std::to_string(value) + (lower ? " below " : " above ") + std::to_string(bound);
    }

    std::map<std::string, int> broken;  // the days outside each bound passed
    std::array<double, model::kAnimalSystems + 1> lastW{}, lastBody{};
    std::array<bool, model::kAnimalSystems + 1> held{}, pregnant{};
    std::array<std::vector<double>, model::kAnimalSystems + 1> monthGains;
};

// ---- The trials ------------------------------------------------------------------------------

struct Change {
    std::string element;  // the parameter's name in the set
    std::string value;    // as the file holds it (a list: every entry)
    std::string what;     // "x10", "/3", "lowest", "highest"...
};

// One run's changes: one parameter, or two.
struct Trial {
    std::vector<Change> changes;
    std::string Text() const {
        std::string t;
        for (const Change& c : changes)
            t += (t.empty() ? "" : ", ") + c.element + " = " + c.value + " (" + c.what + ")";
        return t;
    }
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

// The parameter's value as the base's own set gives it.
std::string OwnValue(const std::string& base, const std::string& name) {
    const std::string own = ElementOf(ElementOf(base, "qxAnimal"), name);
    return own.substr(name.size() + 2, own.size() - 2 * name.size() - 5);
}

// The base's value of the parameter times k, as the file would hold it.
Change Scaled(const std::string& base, const simfile::Field<model::TAnimalParams>& f, double k,
              const char* what) {
    return {f.name, EachEntry(OwnValue(base, f.name), [&](double v) { return Written(v * k, f.whole); }),
            what};
}

// Three and ten times and a third and a tenth of the base's value, and the domain's ends; each
// value once.
std::vector<Trial> TrialsOf(const std::string& base) {
    std::vector<Trial> out;
    for (const auto& f : simfile::AnimalParamsTable()) {
        if (!f.numeric) continue;
        const std::string value = OwnValue(base, f.name);
        const double lo = f.whole ? std::ceil(f.domain.lo) : f.domain.lo;
        const double hi = f.whole ? std::floor(f.domain.hi) : f.domain.hi;
        const auto constant = [&](double v, const char* what) {
            return Change{f.name, EachEntry(value, [&](double) { return Written(v, f.whole); }), what};
        };
        std::vector<std::string> seen = {value};
        for (const Change& c :
             {Scaled(base, f, 10, "x10"), Scaled(base, f, 0.1, "/10"), Scaled(base, f, 3, "x3"),
              Scaled(base, f, 1.0 / 3, "/3"), constant(lo, "lowest"), constant(hi, "highest")}) {
            if (std::find(seen.begin(), seen.end(), c.value) != seen.end()) continue;
            seen.push_back(c.value);
            out.push_back({{c}});
        }
    }
    return out;
}

// The parameters set in pairs, chosen from the reader's table by what each governs: the intake (its
// peak in lactation, its response to the feed's digestibility and to the pasture on offer), the milk
// (the efficiency of its making, the fat given to it early in lactation, the day that ends), growth
// (the protein's rate, the fat's rate, the mature weight and its share of fat) and pregnancy (its
// length, the share of it before the foetus grows at its full rate, the birth weight).
constexpr const char* kPaired[] = {"Ilact_mx_sf", "q_dig_I",  "Wpas_h_I", "Y_L",     "dWfd_lact_mx",
                                   "Flact_dy0",   "mu_Pg",    "k_Fg",     "Wmx_opt", "fFmx_opt",
                                   "lam_Preg",    "tau_Preg", "Wb"};

// Each pair of those, each at three times and a third of its base's value.
std::vector<Trial> PairsOf(const std::string& base) {
    std::vector<const simfile::Field<model::TAnimalParams>*> fields;
    for (const char* name : kPaired) {
        const auto& table = simfile::AnimalParamsTable();
        const auto f = std::find_if(table.begin(), table.end(),
                                    [&](const auto& g) { return g.name == std::string(name); });
        if (f == table.end() || !f->numeric)
            throw std::logic_error(std::string("no numeric parameter ") + name);
        fields.push_back(&*f);
    }
    std::vector<Trial> out;
    for (std::size_t i = 0; i < fields.size(); ++i)
        for (std::size_t j = i + 1; j < fields.size(); ++j)
            for (const auto& [ki, kj] : {std::pair{3.0, 3.0}, std::pair{1.0 / 3, 1.0 / 3},
                                         std::pair{3.0, 1.0 / 3}, std::pair{1.0 / 3, 3.0}})
                out.push_back({{Scaled(base, *fields[i], ki, ki > 1 ? "x3" : "/3"),
                                Scaled(base, *fields[j], kj, kj > 1 ? "x3" : "/3")}});
    return out;
}

// The base with the trial's parameters set to its values.
std::string WithTrial(const std::string& base, const Trial& t) {
    std::string text = base;
    for (const Change& c : t.changes) {
        const std::size_t set = text.find("<qxAnimal>");
        const std::string open = "<" + c.element + ">";
        const std::size_t from = text.find(open, set) + open.size(),
                          to = text.find("</" + c.element + ">", from);
        text.replace(from, to - from, c.value);
    }
    return text;
}

// ---- The runs --------------------------------------------------------------------------------

// A run that has not ended after this, a year of it, is stopped and counted as one that does not end.
constexpr auto kRunBoundPerYear = std::chrono::seconds(60);
constexpr int kBaseYears = 2;

struct Counts {
    int runs = 0, refused = 0, stoppedOnCeiling = 0, stoppedOther = 0, done = 0, doneOutsideBiology = 0,
        faults = 0;
    void Add(const Counts& c) {
        runs += c.runs;
        refused += c.refused;
        stoppedOnCeiling += c.stoppedOnCeiling;
        stoppedOther += c.stoppedOther;
        done += c.done;
        doneOutsideBiology += c.doneOutsideBiology;
        faults += c.faults;
    }
    std::string Text() const {
        return "runs " + std::to_string(runs) + ", refused " + std::to_string(refused) + ", stopped " +
               std::to_string(stoppedOnCeiling + stoppedOther) + " (on a ceiling " +
               std::to_string(stoppedOnCeiling) + ", on another quantity " + std::to_string(stoppedOther) +
               "), Done " + std::to_string(done) + " (outside biology " + std::to_string(doneOutsideBiology) +
               "), faults " + std::to_string(faults);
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

    // "" when the run is refused naming a parameter it changed, stops naming a quantity, or ends
    // "Done" with every animal within the ceilings and biology and every value within its column's
    // range; else the fault. The base itself changes nothing.
    std::string Run(const std::string& text, const Trial& trial) {
        const fs::path file = dir / "sweep.ztsx";
        std::ofstream(file, std::ios::binary) << text;
        ++counts.runs;
        mostYoung = 0;
        const auto names = [&](const std::string& what, const std::string& stem) {
            for (const Change& c : trial.changes)
                if (what.find(stem + c.element + (stem.empty() ? "" : ")")) != std::string::npos) return true;
            return false;
        };
        TLoadCode code;
        try {
            code = runner.Load(file);
        } catch (const std::exception& e) {
            ++counts.refused;
            return names(e.what(), "(element qxAnimal/Parameters/")
                       ? ""
                       : std::string("refused without naming the parameter: ") + e.what();
        }
        if (code != TLoadCode::Loaded)
            return "load code " + std::to_string(static_cast<int>(code)) + ": " +
                   runner.Model().LoadProblem();
        const auto until = std::chrono::steady_clock::now() + kRunBoundPerYear * kBaseYears;
        std::string past;
        BiologyWatch biology;
        int day = 0;
        TRunOutcome outcome;
        try {
            outcome = runner.Model().RunSimulation([&] {
                const model::TQXsim& sim = runner.Model().Sim();
                if (past.empty()) past = PastTheCeilings(sim);
                biology.Day(sim, ++day);
                if (sim.GetImplementAnimalSysNo(sim.Core(), 4))
                    mostYoung = std::max(mostYoung, sim.GetNoAnimals(sim.Core(), 4));
                return std::chrono::steady_clock::now() > until;
            });
        } catch (const std::exception& e) {
            // A set the run cannot start with (a herd calendar the pregnancy's length makes
            // impossible) is refused as it starts: "Simulation error", naming the parameter.
            ++counts.refused;
            if (trial.changes.empty()) return std::string("the base refused: ") + e.what();
            return names(e.what(), "")
                       ? ""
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
        if (!biology.fault.empty()) {
            ++counts.doneOutsideBiology;
            return "Done outside biology, " + biology.fault;
        }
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

// One test: a share of a base's trials.
struct Shard {
    int base;
    int index, count;
    bool full;
};

// The full pass deals each base's trials over shards of about this many runs, a minute or two on a
// core. The CI pass draws this many of each base's single trials and of its pairs, dealt over
// kCiShards tests, so that ctest -j runs them side by side.
constexpr int kFullShardRuns = 24;
constexpr int kCiSingles = 24;
constexpr int kCiPairs = 16;
constexpr int kCiShards = 2;

// A base's trials: its single ones, then its pairs.
std::vector<Trial> AllTrialsOf(const std::string& base) {
    std::vector<Trial> all = TrialsOf(base);
    const std::vector<Trial> pairs = PairsOf(base);
    all.insert(all.end(), pairs.begin(), pairs.end());
    return all;
}

std::vector<Shard> Shards(bool full) {
    std::vector<Shard> out;
    for (int b = 0; b < static_cast<int>(Bases().size()); ++b) {
        const int trials = static_cast<int>(AllTrialsOf(Bases()[static_cast<std::size_t>(b)].text()).size());
        const int count = full ? (trials + kFullShardRuns - 1) / kFullShardRuns : kCiShards;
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

// The CI pass's draw of a base's trials: a seeded share of its single trials and of its pairs.
std::vector<Trial> Drawn(const std::string& base, const char* name) {
    std::vector<Trial> singles = TrialsOf(base), pairs = PairsOf(base);
    const std::uint32_t seed = Seed();
    std::printf("%s: %d of %zu single trials and %d of %zu pairs drawn from seed %u\n", name, kCiSingles,
                singles.size(), kCiPairs, pairs.size(), seed);
    std::mt19937 random(seed);
    std::shuffle(singles.begin(), singles.end(), random);
    std::shuffle(pairs.begin(), pairs.end(), random);
    std::vector<Trial> out(singles.begin(),
                           singles.begin() + std::min<std::ptrdiff_t>(kCiSingles, std::ssize(singles)));
    out.insert(out.end(), pairs.begin(),
               pairs.begin() + std::min<std::ptrdiff_t>(kCiPairs, std::ssize(pairs)));
    return out;
}

class AnimalCeilingSweep : public ::testing::TestWithParam<Shard> {};

TEST_P(AnimalCeilingSweep, EveryRunIsRefusedStoppedOrDoneWithinTheCeilingsAndBiology) {
    const Shard s = GetParam();
    const Base& base = Bases()[static_cast<std::size_t>(s.base)];
    const std::string text = base.text();
    ASSERT_GT(TrialsOf(text).size(), 300u) << "the set's parameters, each at six values";
    const std::vector<Trial> trials = s.full ? AllTrialsOf(text) : Drawn(text, base.name);
    std::vector<Trial> mine;
    for (std::size_t i = static_cast<std::size_t>(s.index); i < trials.size();
         i += static_cast<std::size_t>(s.count))
        mine.push_back(trials[i]);
    Sweep sweep;
    // The base itself ends "Done" within the ceilings and biology (its first shard runs it).
    if (s.index == 0) {
        EXPECT_EQ("", sweep.Run(text, {})) << "the base itself";
        EXPECT_EQ(1, sweep.counts.done);
        // A breeding base sweeps the young's ceilings, and holds them to their dams, only if its
        // young are born.
        if (base.breeding) {
            EXPECT_GT(sweep.mostYoung, 0) << "the base's dams bore no young";
        }
        sweep.counts = {};
    }
    for (const Trial& t : mine) {
        const std::size_t stops = sweep.stops.size();
        const std::string fault = sweep.Run(WithTrial(text, t), t);
        if (sweep.stops.size() > stops)
            std::cout << base.name << ": " << t.Text() << ": " << sweep.stops.back() << std::endl;
        if (!fault.empty()) ++sweep.counts.faults;
        EXPECT_EQ("", fault) << base.name << ": " << t.Text();
    }
    std::cout << base.name << " " << s.index + 1 << " of " << s.count << ": " << sweep.counts.Text()
              << std::endl;
}

// ---- The random probe ------------------------------------------------------------------------
// Every numeric parameter of the reader's table drawn at once inside its kind's domain: a set far
// from every preset, where the trials above move one or two parameters from it. A draw the reader
// refuses is counted and drawn again, so that each probed set runs.

// The probe's sets of each base (the full pass alone), dealt over shards of about this many runs,
// and the draws a set may take before one loads.
constexpr int kProbeSets = 100;
constexpr int kProbeShardSets = 20;
constexpr int kProbeDraws = 2000;

// A value inside the parameter's domain for the set's kind: each end now and then, else uniform or,
// where the domain spans a decade or more, as often log-uniform (over a domain from 0, from a
// thousandth of its top), so that a domain of decades is probed at its small values too. A list
// gets the value in every entry.
Change ProbeChange(const std::string& base, const simfile::Field<model::TAnimalParams>& f, int core,
                   std::mt19937& random) {
    const simfile::Domain d = simfile::AnimalParamDomain(f.name, core);
    const double lo = f.whole ? std::ceil(d.lo) : d.lo, hi = f.whole ? std::floor(d.hi) : d.hi;
    std::uniform_real_distribution<double> unit(0, 1);
    const double u = unit(random), v = unit(random);
    const double logFrom = lo > 0 ? lo : hi / 1000;
    const bool decades = logFrom > 0 && hi >= 10 * logFrom;
    double x = lo + (hi - lo) * v;
    const char* what = "uniform";
    if (u < 0.05) {
        x = lo;
        what = "lowest";
    } else if (u < 0.1) {
        x = hi;
        what = "highest";
    } else if (decades && u < 0.55) {
        x = logFrom * std::pow(hi / logFrom, v);
        what = "log-uniform";
    }
    if (f.whole) x = std::clamp(std::round(x), lo, hi);
    return {f.name, EachEntry(OwnValue(base, f.name), [&](double) { return Written(x, f.whole); }), what};
}

// "" when the file's animal set loads alone, else the reader's refusal.
std::string SetRefusal(const std::string& text) {
    const xml::IXMLDocument doc = testing::Parse(ElementOf(text, "qxAnimal"));
    model::TQXanimal animal(model::atSheep);
    TFileProps fp;
    try {
        ReadAnimalSet(testing::Root(doc), fp, animal, rtl::FormatSettings::Invariant());
        return "";
    } catch (const ESimFileError& e) {
        return e.what();
    }
}

std::vector<Shard> ProbeShards() {
    std::vector<Shard> out;
    const int count = (kProbeSets + kProbeShardSets - 1) / kProbeShardSets;
    for (int b = 0; b < static_cast<int>(Bases().size()); ++b)
        for (int i = 0; i < count; ++i) out.push_back({b, i, count, true});
    return out;
}

class AnimalCeilingSweepProbe : public ::testing::TestWithParam<Shard> {};

TEST_P(AnimalCeilingSweepProbe,
       SetsDrawnInsideEveryDomainAtOnceAreRefusedStoppedOrDoneWithinTheCeilingsAndBiology) {
    const Shard s = GetParam();
    const Base& base = Bases()[static_cast<std::size_t>(s.base)];
    const std::string text = base.text();
    const int core = std::stoi(OwnValue(text, "CoreAnimalType"));
    const std::uint32_t seed = Seed();
    std::printf("%s: probe sets %d, %d, ... (every %d) of %d, drawn from seed %u\n", base.name, s.index + 1,
                s.index + 1 + s.count, s.count, kProbeSets, seed);
    Sweep sweep;
    int sets = 0, ran = 0;
    for (int k = s.index; k < kProbeSets; k += s.count) {
        ++sets;
        // A generator of each set's own, so that a set is drawn again from the seed, its base and its
        // number alone, whatever shard runs it.
        std::seed_seq seq{seed, static_cast<std::uint32_t>(s.base), static_cast<std::uint32_t>(k)};
        std::mt19937 random(seq);
        for (int draw = 1; draw <= kProbeDraws; ++draw) {
            Trial t;
            for (const auto& f : simfile::AnimalParamsTable())
                if (f.numeric) t.changes.push_back(ProbeChange(text, f, core, random));
            const std::string drawnText = WithTrial(text, t);
            const std::string which = std::string(base.name) + ", seed " + std::to_string(seed) + ", set " +
                                      std::to_string(k + 1) + ", draw " + std::to_string(draw);
            // Most draws break a cross-check of the set (a conceptus, the fat's order, the pasture
            // response...): the set's own reader refuses them in a moment, where the whole file
            // takes a load, and they are counted refused as the file's would be.
            if (const std::string refusal = SetRefusal(drawnText); !refusal.empty()) {
                ++sweep.counts.runs;
                ++sweep.counts.refused;
                EXPECT_NE(std::string::npos, refusal.find("(element Parameters/"))
                    << which << ", refused without naming a parameter: " << refusal;
                continue;
            }
            const int refused = sweep.counts.refused;
            const std::size_t stops = sweep.stops.size();
            const std::string fault = sweep.Run(drawnText, t);
            if (sweep.stops.size() > stops) std::cout << which << ": " << sweep.stops.back() << std::endl;
            if (!fault.empty()) ++sweep.counts.faults;
            EXPECT_EQ("", fault) << which << ": " << t.Text();
            if (sweep.counts.refused == refused) {
                ++ran;
                break;
            }
        }
    }
    std::cout << base.name << " probe " << s.index + 1 << " of " << s.count << ": " << sweep.counts.Text()
              << std::endl;
    // A probe whose draws the reader refuses runs nothing: each set must come to a run.
    EXPECT_EQ(sets, ran) << "sets of which no draw of " << kProbeDraws << " loaded and ran";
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
// animal's, 65 % of the day's gain, 80 % of a herd's, a conceptus at conception within 60 % of its
// ceiling and a foetus within its young's birth weight (80 % of its ceiling), a breeding herd's
// young at foot under 60 % of their dams' weight, a self-replacing herd's under 70 %, and a month's
// mean gain within 80 % of its kind's and stage's bound; and within the bounds of biology. The
// suckled lambs come nearest: the breeding flock's in rotation gain up to 0.49 kg in a day (61 %),
// and the self-replacing flock's, weaned at 40 kg, weigh up to 67 % of their ewes at foot. A file
// cannot hold a
// self-replacing herd's systems, so the model's own self-replacing flock runs the same 30 years
// beside them. Prints the largest of each kind and the largest share of each bound of biology, with
// where it was reached (a quantity no system reached, such as one of a system of one animal, as 0).
TEST(AnimalCeilingMargins, TheExamplesAndTheBasesStayFarInsideTheCeilingsAndWithinBiology) {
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
    for (const char* f : {"sheep_breeding_rotation", "beef_set_stocked", "cattle_trading_set_stocked",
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
        kYoungSelfReplacing,
        kMonthYoung,
        kMonthGrowing,
        kMonthGrown,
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
                                           "young at foot, of their dams' weight",
                                           "a self-replacing herd's young at foot, of their dams' weight",
                                           "a month's mean gain of body, young at foot, kg a day",
                                           "a month's mean gain of body, growing, kg a day",
                                           "a month's mean gain of body, grown, kg a day"};
    // A herd's intake per kg may come nearer its bound than the rest: the sheep bound is the most a
    // suckling lamb eats, and the breeding flock's lambs in rotation reach 87 % of it (Dalby).
    // A month's gain may come nearer its bound too: each bound is the fastest animals' of the kind
    // and stage, and the presets' lambs and calves grow as good ones do (the breeding flock's lambs
    // reach 70 %).
    const double shares[kQuantities] = {0.6, 0.6, 0.6, 0.6, 0.95, 0.8, 0.65,
                                        0.6, 0.8, 0.6, 0.7, 0.8,  0.8, 0.8};
    struct Most {
        double value = 0;
        std::string where;
    };
    std::map<int, std::array<Most, kQuantities>> most;
    std::map<std::string, BiologyWatch::Most> mostBiology;
    // The day (numbered from 1) of a farm's run, after it has run.
    const auto watchDay = [&](const model::TQXsim& sim, const std::string& farm, int day,
                              BiologyWatch& biology) {
        biology.Day(sim, day);
        const int core = sim.Core();
        std::array<Most, kQuantities>& kind = most[core];
        const auto keep = [&](Quantity q, double value, int s) {
            if (value > kind[q].value)
                kind[q] = {value, farm + ", system " + std::to_string(s) + ", day " + std::to_string(day)};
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
                if (a.PregDay() == 1) keep(kConception, (v.W_foetus - v.dW_foetus_net) / p.W_kid_b, s);
            }
        }
        for (int s = 1; s <= model::kAnimalSystems; ++s)
            if (with(s) && biology.monthGain[static_cast<std::size_t>(s)] < HUGE_VAL)
                keep(static_cast<Quantity>(kMonthYoung + biology.stages[static_cast<std::size_t>(s)]),
                     biology.monthGain[static_cast<std::size_t>(s)], s);
        const Quantity young = sim.GetManOption_stock(core) == 4 ? kYoungSelfReplacing : kYoung;
        for (int s = 1; s < model::kAnimalSystems; ++s)
            if (sim.YoungAtFoot(core, s) && with(s) && with(s + 1))
                keep(young, sim.Animals[s + 1]->Vars().W / sim.Animals[s]->Vars().W, s + 1);
    };
    const auto keepBiology = [&](const std::string& farm, const BiologyWatch& biology) {
        EXPECT_EQ("", biology.fault);
        for (const auto& [bound, bm] : biology.most)
            if (bm.share > mostBiology[bound].share)
                mostBiology[bound] = {bm.share, bm.value, bm.bound, farm + ", " + bm.where};
    };
    for (const Climate& climate : climates) {
        for (const auto& [name, text] : farms) {
            const std::string farm = name + " on " + climate.file;
            SCOPED_TRACE(farm);
            std::ofstream(dir / "farm.ztsx", std::ios::binary)
                << OnClimate(text, climate.file, climate.first, climate.last);
            testing::TBatchRunner runner(dir / "user");
            ASSERT_EQ(TLoadCode::Loaded, runner.Load(dir / "farm.ztsx"));
            int day = 0;
            BiologyWatch biology;
            const TRunOutcome outcome = runner.Model().RunSimulation([&] {
                watchDay(runner.Model().Sim(), farm, ++day, biology);
                return false;
            });
            EXPECT_EQ(TRunOutcome::Completed, outcome.kind) << outcome.message;
            keepBiology(farm, biology);
        }
    }
    {
        // Ewes replaced from their own ewe lambs, through the yearly cohorts, on the 30 years of
        // Dalby's weather.
        const std::string farm = "the model's self-replacing flock on dalby.silo.txt";
        SCOPED_TRACE(farm);
        auto sim = record_test::MakeFarm(record_test::FarmKind::SelfReplacing, 30);
        model::TStorage store;
        int day = 0;
        BiologyWatch biology;
        ASSERT_TRUE(record_test::RunInto(*sim, store, [&] { watchDay(*sim, farm, ++day, biology); }));
        keepBiology(farm, biology);
    }
    // How near each bound of biology comes: its largest share (of a lower bound, the bound over the
    // value).
    for (const auto& [bound, m] : mostBiology)
        std::printf("%s: %.4g of %g (%.0f %%), %s\n", bound.c_str(), m.value, m.bound, 100 * m.share,
                    m.where.c_str());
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
                                              1,
                                              1,
                                              model::SpanGainCeilings(core).youngAtFoot,
                                              model::SpanGainCeilings(core).growing,
                                              model::SpanGainCeilings(core).grown};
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
INSTANTIATE_TEST_SUITE_P(FullSweep, AnimalCeilingSweepProbe, ::testing::ValuesIn(ProbeShards()));

}  // namespace
}  // namespace app
