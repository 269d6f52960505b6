// The ceilings of each kind of animal, and the day's stop on an animal system that passes one: each
// quantity on its ceiling holds and a hair above it is named with its value, the ceiling and the
// kind; only the systems whose animals the day's results record are held to them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "model/animal.h"
#include "model/sim.h"
#include "model/testing/sim_test_support.h"

using namespace model;

namespace {

// An animal of the category whose day weighs `weight` kg, eats `intake` kg of dry matter (carbon
// over the model's carbon share, no more than that once turned back into dry matter) and gives
// `milk` litres.
struct AnimalDayOf {
    TQXanimal animal;
    AnimalDayOf(int category, double weight, double intake, double milk) : animal(category) {
        animal.Vars().W = static_cast<Single>(weight);
        animal.Vars().Milk = static_cast<Single>(milk);
        TAnimalIntake in;
        Single carbon = static_cast<Single>(intake / kDMperC);
        while (static_cast<double>(carbon) * kDMperC > intake) carbon = std::nextafter(carbon, 0.0f);
        in.Intake_tot_an[elC] = carbon;
        animal.SetIntake(in);
    }
};

// A hair above a ceiling: well past a Single's rounding of it.
constexpr double kAbove = 1 + 1e-5;

std::string Shown(double v) {
    char t[32];
    std::snprintf(t, sizeof t, "%g", v);
    return t;
}

}  // namespace

// The ceilings as the records give them (the range table in app/export_catalogues.cpp says
// whose): a category other than the three runs as sheep, as the farm runs it.
TEST(AnimalCeilings, EachKindHasItsOwnAndAnyOtherCategoryIsSheep) {
    struct Kind {
        int category;
        const char* kind;
        double weight, intake, perWeight, milk;
    } kinds[] = {
        {atSheep, "sheep", 250, 10, 0.12, 10},
        {atCattle, "beef cattle", 2300, 50, 0.10, 110},
        {atDairy, "dairy cattle", 2300, 50, 0.10, 110},
        {0, "sheep", 250, 10, 0.12, 10},
        {4, "sheep", 250, 10, 0.12, 10},
    };
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.category);
        const TAnimalCeilings& c = AnimalCeilings(k.category);
        EXPECT_STREQ(k.kind, c.kind);
        EXPECT_EQ(k.weight, c.liveWeight);
        EXPECT_EQ(k.intake, c.intake);
        EXPECT_EQ(k.perWeight, c.intakePerWeight);
        EXPECT_EQ(k.milk, c.milk);
    }
    // Every preset's own mature weight lies far inside its kind's.
    for (int category = atSheep; category <= atDairy; ++category)
        EXPECT_LT(TQXanimal(category).Params().Wmx_opt * 3, AnimalCeilings(category).liveWeight) << category;
}

// Each quantity on its ceiling holds; a hair above it is named. The intake per kg of live weight
// is taken on a weight light enough that the absolute intake stays inside its own ceiling.
TEST(AnimalCeilings, EachQuantityHoldsOnItsCeilingAndIsNamedAboveIt) {
    for (int category = atSheep; category <= atDairy; ++category) {
        const TAnimalCeilings& c = AnimalCeilings(category);
        // Well inside every ceiling.
        const double weight = c.liveWeight / 5, intake = c.intake / 5, milk = c.milk / 5;
        // Weights on which the ceiling per kg is half the absolute ceiling, and twice it.
        const double light = c.intake / 2 / c.intakePerWeight, heavy = 2 * c.intake / c.intakePerWeight;
        ASSERT_LT(heavy, c.liveWeight);
        struct Case {
            const char* quantity;
            double weight, intake, milk;
            std::string named;  // "" when it holds
        } cases[] = {
            {"inside", weight, intake, milk, ""},
            {"weight on", c.liveWeight, intake, milk, ""},
            {"weight above", c.liveWeight * kAbove, intake, milk,
             "a live weight of " + Shown(static_cast<Single>(c.liveWeight * kAbove)) +
                 " kg an animal, above the ceiling of " + Shown(c.liveWeight) + " kg for " + c.kind},
            {"intake on", heavy, c.intake, milk, ""},
            {"intake above", heavy, c.intake * kAbove, milk,
             "a dry-matter intake of " + Shown(c.intake * kAbove) +
                 " kg an animal a day, above the ceiling of " + Shown(c.intake) + " kg a day for " + c.kind},
            {"intake per kg on", light, c.intakePerWeight * light, milk, ""},
            {"intake per kg above", light, c.intakePerWeight * light * kAbove, milk,
             "on a live weight of " + Shown(light) + " kg, above the ceiling of " +
                 Shown(c.intakePerWeight * 100) + " % of the live weight a day for " + c.kind},
            {"milk on", weight, intake, c.milk, ""},
            {"milk above", weight, intake, c.milk * kAbove,
             "milk of " + Shown(static_cast<Single>(c.milk * kAbove)) +
                 " L an animal a day, above the ceiling of " + Shown(c.milk) + " L a day for " + c.kind},
            // Not a number passes every ceiling: no run goes on with an animal it cannot weigh.
            {"weight not a number", std::numeric_limits<double>::quiet_NaN(), intake, milk,
             "a live weight of "},
            {"milk not a number", weight, intake, std::numeric_limits<double>::quiet_NaN(), "milk of "},
        };
        for (const Case& k : cases) {
            SCOPED_TRACE(std::string(c.kind) + ", " + k.quantity);
            const AnimalDayOf day(category, k.weight, k.intake, k.milk);
            const std::string past = PastCeiling(day.animal, c);
            if (k.named.empty()) {
                EXPECT_EQ("", past);
            } else {
                EXPECT_NE(std::string::npos, past.find(k.named)) << past;
            }
        }
    }
}

// The least a day's weight or milk can pass a ceiling by, the next Single past it, is shown as a
// value past the ceiling: at six digits it would read as the ceiling it passed.
TEST(AnimalCeilings, AValueAHairPastItsCeilingIsShownPastIt) {
    for (int category = atSheep; category <= atDairy; ++category) {
        const TAnimalCeilings& c = AnimalCeilings(category);
        const auto past = [](double ceiling) {
            return static_cast<double>(std::nextafter(static_cast<Single>(ceiling), 1e30f));
        };
        struct Case {
            double weight, milk, ceiling;
            const char* before;  // the words before the value shown
        } cases[] = {
            {past(c.liveWeight), c.milk / 5, c.liveWeight, "a live weight of "},
            {c.liveWeight / 5, past(c.milk), c.milk, "milk of "},
        };
        for (const Case& k : cases) {
            SCOPED_TRACE(std::string(c.kind) + ", " + k.before);
            const std::string said =
                PastCeiling(AnimalDayOf(category, k.weight, c.intake / 5, k.milk).animal, c);
            ASSERT_EQ(0u, said.find(k.before)) << said;
            EXPECT_GT(std::strtod(said.c_str() + std::strlen(k.before), nullptr), k.ceiling) << said;
        }
    }
}

// The day's stop: a system with animals past a ceiling stops the run naming the system, its kind,
// the value and the ceiling; a system that holds no animals today, or is not run, is not held to
// them (its animal object keeps a state none of the farm's animals have).
TEST(AnimalCeilings, ADayStopsOnASystemWithAnimalsPastACeilingOnly) {
    struct Case {
        const char* what;
        bool implemented;
        int animals;
        bool stops;
    } cases[] = {
        {"a system with animals", true, 5, true},
        {"a system without animals today", true, 0, false},
        {"a system the farm does not run", false, 5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto sim = simtest::FarmOnDalby(1972);
        for (int p = 2; p <= kMaxPaddocks; ++p) sim->SetImplementPaddock(p, false);
        sim->SetManOption(0);
        sim->FSP_CutParams.SP_CutOption = 2;  // never cut
        sim->FDates.dt_start = simtest::D(1971, 1, 1);
        // Sheep that keep every system the file switches on (stock option 3).
        sim->SetManOption_stock(atSheep, 3);
        for (int s = 1; s <= kAnimalSystems; ++s) sim->SetNoAnimals_init(atSheep, s, 0);
        sim->SetImplementAnimalSysNo(atSheep, 1, true);
        sim->SetNoAnimals_init(atSheep, 1, 10);
        sim->SetImplementAnimalSysNo(atSheep, 2, c.implemented);
        sim->SetNoAnimals_init(atSheep, 2, c.animals);
        sim->Init();
        ASSERT_EQ(atSheep, sim->Core());
        // System 1's animals stay within; system 2's weigh a ram past the heaviest on record.
        sim->Animals[2]->Vars().W = 260;
        std::string text;
        try {
            simtest::Step(*sim, simtest::D(1971, 1, 1));
        } catch (const rtl::EModelError& e) {
            text = e.what();
        }
        if (!c.stops) {
            EXPECT_EQ("", text);
            continue;
        }
        EXPECT_EQ(
            0u, text.rfind("Animal system 2 (sheep): a live weight of 260 kg an animal, above the ceiling of "
                           "250 kg for sheep",
                           0))
            << text;
    }
}
