// The ceilings of each kind of animal, and the day's stop on an animal system that passes one: each
// quantity on its ceiling holds and a hair above it is named with its value, the ceiling and the
// kind; only the systems whose animals the day's results record are held to them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <string>

#include "model/animal.h"
#include "model/sim.h"
#include "model/testing/sim_test_support.h"

using namespace model;
using simtest::D;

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
        double weight, intake, perWeight, milk, herdPerWeight, herdMilk, gain;
    } kinds[] = {
        {atSheep, "sheep", 250, 10, 0.12, 10, 0.07, 4, 0.8},
        {atCattle, "beef cattle", 2300, 60, 0.10, 130, 0.05, 25, 3.5},
        {atDairy, "dairy cattle", 2300, 60, 0.10, 130, 0.07, 70, 3.5},
        {0, "sheep", 250, 10, 0.12, 10, 0.07, 4, 0.8},
        {4, "sheep", 250, 10, 0.12, 10, 0.07, 4, 0.8},
    };
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.category);
        const TAnimalCeilings& c = AnimalCeilings(k.category);
        EXPECT_STREQ(k.kind, c.kind);
        EXPECT_EQ(k.weight, c.liveWeight);
        EXPECT_EQ(k.intake, c.intake);
        EXPECT_EQ(k.perWeight, c.intakePerWeight);
        EXPECT_EQ(k.milk, c.milk);
        EXPECT_EQ(k.herdPerWeight, c.herdIntakePerWeight);
        EXPECT_EQ(k.herdMilk, c.herdMilk);
        EXPECT_EQ(k.gain, c.dailyGain);
        // What an animal keeps up lies below what one record animal reaches on its best day.
        EXPECT_LT(c.herdIntakePerWeight, c.intakePerWeight);
        EXPECT_LT(c.herdMilk, c.milk);
    }
    // The one-day record of a cow, 127.57 kg of milk (about 124 L at 1.03 kg/L), lies within the
    // cattle's milk ceiling, and the intake that milk takes (5.3 MJ of ME a litre from diets of
    // 13 MJ a kg of dry matter, and some 5 kg for the cow's upkeep) within their intake ceiling.
    for (int category : {atCattle, atDairy}) {
        const TAnimalCeilings& c = AnimalCeilings(category);
        EXPECT_GT(c.milk, 127.57 / 1.03) << category;
        EXPECT_GT(c.intake, c.milk * 5.3 / 13 + 5) << category;
    }
    // Every preset's own mature weight lies far inside its kind's.
    for (int category = atSheep; category <= atDairy; ++category)
        EXPECT_LT(TQXanimal(category).Params().Wmx_opt * 3, AnimalCeilings(category).liveWeight) << category;
}

// Each quantity on its ceiling holds; a hair above it is named. The intake per kg of live weight
// is taken on a weight light enough that the absolute intake stays inside its own ceiling. The
// run's bounds of intake per kg and of milk are what an animal keeps up (herdIntakePerWeight,
// herdMilk), for a system of one animal as of many.
TEST(AnimalCeilings, EachQuantityHoldsOnItsCeilingAndIsNamedAboveIt) {
    for (int category = atSheep; category <= atDairy; ++category) {
        const TAnimalCeilings& c = AnimalCeilings(category);
        // Well inside every ceiling.
        const double weight = c.liveWeight / 5, intake = c.intake / 5, milk = c.herdMilk / 5;
        // Weights on which the ceiling per kg is half the absolute ceiling, and one and a half times it.
        const double light = c.intake / 2 / c.herdIntakePerWeight,
                     heavy = 1.5 * c.intake / c.herdIntakePerWeight;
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
            {"intake per kg on", light, c.herdIntakePerWeight * light, milk, ""},
            {"intake per kg above", light, c.herdIntakePerWeight * light * kAbove, milk,
             "on a live weight of " + Shown(light) + " kg, above the ceiling of " +
                 Shown(c.herdIntakePerWeight * 100) + " % of the live weight a day for " + c.kind},
            {"milk on", weight, intake, c.herdMilk, ""},
            {"milk above", weight, intake, c.herdMilk * kAbove,
             "milk of " + Shown(static_cast<Single>(c.herdMilk * kAbove)) +
                 " L an animal a day, above the ceiling of " + Shown(c.herdMilk) + " L a day for " + c.kind},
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
            {past(c.liveWeight), c.herdMilk / 5, c.liveWeight, "a live weight of "},
            {c.liveWeight / 5, past(c.herdMilk), c.herdMilk, "milk of "},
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

// The animals of a system are copies of one animal: a system of one is held as a system of many, to
// what an animal keeps up day after day, and only the note says of how many. The record cow's day,
// 125 L, is past it alone as in a herd; the workbook's milk column still ends above it.
TEST(AnimalCeilings, ASystemOfOneAnimalIsHeldAsASystemOfMany) {
    for (int category = atSheep; category <= atDairy; ++category) {
        const TAnimalCeilings& c = AnimalCeilings(category);
        const std::string kindEnd = std::string(" for ") + c.kind;
        // A weight on which the intake per kg stays inside the absolute intake ceiling.
        const double weight = c.intake / 2 / c.intakePerWeight, intake = c.herdIntakePerWeight * weight / 2;
        const double between = (c.herdMilk + c.milk) / 2;
        const std::string milkPast = "milk of " + Shown(static_cast<Single>(between)) + " L an animal a day";
        const std::string milkBound = ", above the ceiling of " + Shown(c.herdMilk) + " L a day" + kindEnd;
        const std::string perKgBound = " on a live weight of " + Shown(weight) +
                                       " kg, above the ceiling of " + Shown(c.herdIntakePerWeight * 100) +
                                       " % of the live weight a day" + kindEnd;
        for (int animals : {1, 2, 3, 1000}) {
            const std::string of = animals > 1 ? " over a herd of " + std::to_string(animals) : "";
            struct Case {
                const char* what;
                double intake, milk;
                std::string named;  // "" when it holds
            } cases[] = {
                {"on the milk bound", intake, c.herdMilk, ""},
                {"milk between the bound and the record day's", intake, between, milkPast + of + milkBound},
                {"on the intake per kg", c.herdIntakePerWeight * weight, c.herdMilk / 2, ""},
                {"above the intake per kg", c.herdIntakePerWeight * weight * kAbove, c.herdMilk / 2,
                 " kg an animal a day" + of + perKgBound},
                {"intake per kg between the bound and the record day's", weight * c.intakePerWeight,
                 c.herdMilk / 2, " kg an animal a day" + of + perKgBound},
                {"milk not a number", intake, std::numeric_limits<double>::quiet_NaN(), "milk of "},
            };
            for (const Case& k : cases) {
                SCOPED_TRACE(std::string(c.kind) + ", " + std::to_string(animals) + " animals, " + k.what);
                const std::string past =
                    PastCeiling(AnimalDayOf(category, weight, k.intake, k.milk).animal, c, animals);
                if (k.named.empty()) {
                    EXPECT_EQ("", past);
                } else {
                    EXPECT_NE(std::string::npos, past.find(k.named)) << past;
                }
                if (animals == 1) {
                    EXPECT_EQ(std::string::npos, past.find("herd")) << past;
                }
            }
        }
    }
    const TAnimalCeilings& dairy = AnimalCeilings(atDairy);
    for (int animals : {1, 2})
        EXPECT_NE("", PastCeiling(AnimalDayOf(atDairy, 700, 40, 125).animal, dairy, animals)) << animals;
}

// A day's gain of body on its kind's ceiling holds; a hair above it, or a gain that is not a
// number, is named with the ceiling and the kind.
TEST(AnimalCeilings, ADaysGainHoldsOnItsCeilingAndIsNamedAboveIt) {
    for (int category = atSheep; category <= atDairy; ++category) {
        const TAnimalCeilings& c = AnimalCeilings(category);
        SCOPED_TRACE(c.kind);
        EXPECT_EQ("", PastDailyGain(c.dailyGain, c));
        EXPECT_EQ("", PastDailyGain(-c.dailyGain * 10, c));  // a loss is none of this ceiling's
        EXPECT_EQ("a day's gain of " + Shown(c.dailyGain * kAbove) +
                      " kg of body (protein, fat and water) an animal, above the ceiling of " +
                      Shown(c.dailyGain) + " kg a day for " + c.kind,
                  PastDailyGain(c.dailyGain * kAbove, c));
        EXPECT_EQ(0u, PastDailyGain(std::numeric_limits<double>::quiet_NaN(), c).find("a day's gain of "));
    }
}

// A body half fat holds; a hair more fat is named with the body, the fat and the bound. A grown
// animal of the cattle presets at its fattest (45 % at full protein) holds; the same fat on half its
// protein, which its fat bound lets a set's animal keep, is past.
TEST(AnimalCeilings, ABodyAtMostHalfFatHolds) {
    struct Case {
        const char* what;
        double protein, water, fat;
        std::string named;  // "" when it holds
    } cases[] = {
        {"half fat", 100, 150, 250, ""},
        {"a hair past half", 100, 150, 250 * kAbove, "kg fat, above the ceiling of 50 % of the body"},
        {"the cattle presets at their fattest", 105, 315, 343.6, ""},
        {"that fat on half the protein", 52.5, 157.5, 343.6, "a body of 553.6 kg an animal of which 343.6"},
        {"no body at all", 0, 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TQXanimal an(atCattle);
        an.Vars().W_P = static_cast<Single>(c.protein);
        an.Vars().W_H = static_cast<Single>(c.water);
        an.Vars().W_F = static_cast<Single>(c.fat);
        const std::string past = PastFatShare(an);
        if (c.named.empty()) {
            EXPECT_EQ("", past);
        } else {
            EXPECT_NE(std::string::npos, past.find(c.named)) << past;
        }
    }
}

// A conceptus is held to its young's birth weight W_kid_b: at conception to a tenth of it (the
// presets' start at a 32nd), later to a quarter above it. A set whose foetus would start past its
// birth weight and shrink to it (lam_Preg above 1) or start at a quarter of it (lam_Preg 0.5) is
// named on the day of conception.
TEST(AnimalCeilings, AConceptusIsHeldToItsYoungsBirthWeight) {
    struct Case {
        const char* what;
        int category;
        double lam_Preg;
        int n_foetus;
        int pregDay;        // 0: the day of conception
        double foetus;      // times W_kid_b on a later day; at conception the set's own
        std::string named;  // "" when it holds
    } cases[] = {
        {"the dairy preset", atDairy, 0.8, 1, 0, 0, ""},
        {"the sheep preset, twins", atSheep, 0.8, 2, 0, 0, ""},
        {"a tenth less a little", atDairy, 0.7, 1, 0, 0, ""},
        {"above a tenth", atDairy, 0.68, 1, 0, 0,
         "kg on the day of conception, above the ceiling of 5 kg, 0.1 times the young's birth weight of 50 "
         "kg"},
        {"a quarter", atCattle, 0.5, 1, 0, 0, "a conceptus of 12.5 kg on the day of conception"},
        {"a foetus that shrinks to its birth weight", atDairy, 2.4, 1, 0, 0, "a conceptus of 82.0"},
        {"a quarter above the birth weight", atDairy, 0.8, 1, 200, 1.25, ""},
        {"past a quarter above", atDairy, 0.8, 1, 200, 1.25 * kAbove,
         " kg on day 200 of pregnancy, above the ceiling of 62.5 kg, 1.25 times the young's birth weight of "
         "50 kg"},
        {"a twin lamb's", atSheep, 0.8, 2, 140, 1.25 * kAbove, "1.25 times the young's birth weight of 4 kg"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        TQXanimal an(k.category);
        TAnimalParams p = an.Params();
        p.lam_Preg = static_cast<Single>(k.lam_Preg);
        p.n_foetus = k.n_foetus;
        an.SetParams(p);
        EXPECT_EQ("", PastConceptus(an)) << "not pregnant";
        an.SetPreg(true);
        if (k.pregDay > 0) {
            for (int d = 0; d < k.pregDay; ++d) an.SetToday(d);
            an.Vars().W_foetus = static_cast<Single>(k.foetus * an.Params().W_kid_b);
        }
        ASSERT_EQ(k.pregDay, an.PregDay());
        const std::string past = PastConceptus(an);
        if (k.named.empty()) {
            EXPECT_EQ("", past);
        } else {
            EXPECT_NE(std::string::npos, past.find(k.named)) << past;
        }
    }
}

// A herd whose set conceives past its young's birth weight stops on the day of conception, naming
// the system; the preset's herd runs its pregnancies through.
TEST(AnimalCeilings, ConceptionPastTheYoungsBirthWeightStopsTheDay) {
    for (const double lam : {0.8, 2.4}) {
        SCOPED_TRACE(lam);
        auto sim = TQXsim::Create(2);  // dairy cows whose calves are not kept, mated on 8 October
        TAnimalParams p = sim->Animals[1]->Params();
        p.lam_Preg = static_cast<Single>(lam);
        sim->Animals[1]->SetParams(p);
        sim->Init();
        ASSERT_GT(sim->GetNoAnimals(atDairy, 1), 0);
        std::string text;
        TDateTime day = D(2001, 1, 1);
        try {
            for (; day <= D(2002, 12, 31); day += 1) {
                sim->SetToday(day);
                sim->DoHerdDynamics();
            }
        } catch (const rtl::EModelError& e) {
            text = e.what();
        }
        if (lam < 1) {
            EXPECT_EQ("", text);
            continue;
        }
        EXPECT_EQ(D(2001, 10, 8), day);
        EXPECT_EQ(0u, text.rfind("Animal system 1 (dairy cattle): a conceptus of 82.", 0)) << text;
        EXPECT_NE(std::string::npos, text.find("above the ceiling of 5 kg")) << text;
    }
}

namespace {

// A farm on Dalby weather of the given herd (the dairy preset's animals), from 1 January 1971, on
// one paddock grazed by set stocking.
std::unique_ptr<TQXsim> DairyHerdOnDalby(int stockOption, const std::function<void(TQXsim&)>& set) {
    auto sim = simtest::FarmOnDalby(1972, 2);
    for (int p = 2; p <= kMaxPaddocks; ++p) sim->SetImplementPaddock(p, false);
    sim->FDates.dt_start = simtest::D(1971, 1, 1);
    sim->SetManOption_stock(atDairy, stockOption);
    for (int s = 1; s <= kAnimalSystems; ++s) {
        sim->SetImplementAnimalSysNo(atDairy, s, false);
        sim->SetNoAnimals_init(atDairy, s, 0);
    }
    set(*sim);
    sim->Init();
    return sim;
}

// The day's step, and the stop's text ("" when the day runs through).
std::string StepStop(TQXsim& sim, TDateTime day) {
    try {
        simtest::Step(sim, day);
    } catch (const rtl::EModelError& e) {
        return e.what();
    }
    return {};
}

// Checks that `text` stops the day on young of system youngSystem ("young of <kg> kg an animal,
// heavier than their dams of <kg> kg in animal system <damSystem>: ...") with the weights of young
// and dam.
void ExpectYoungHeavierStop(const std::string& text, const TQXanimal& young, const TQXanimal& dam,
                            int youngSystem, int damSystem) {
    const std::string lead = "Animal system " + std::to_string(youngSystem) + " (dairy cattle): young of ";
    ASSERT_EQ(0u, text.rfind(lead, 0)) << text;
    const std::size_t damAt = text.find("heavier than their dams of ");
    ASSERT_NE(std::string::npos, damAt) << text;
    const double youngSaid = std::strtod(text.c_str() + lead.size(), nullptr);
    const double damSaid =
        std::strtod(text.c_str() + damAt + std::strlen("heavier than their dams of "), nullptr);
    EXPECT_NEAR(young.Vars().W, youngSaid, 1e-3 * youngSaid) << text;
    EXPECT_NEAR(dam.Vars().W, damSaid, 1e-3 * damSaid) << text;
    EXPECT_GT(youngSaid, damSaid) << text;
    EXPECT_NE(std::string::npos, text.find(" kg in animal system " + std::to_string(damSystem) + ": "))
        << text;
}

// Young of their dams' protein and water and more fat. Their live weight follows on the next day's
// growth, after the herd's events, so that the weaning by weight does not see it first.
void MakeAsHeavyAsTheirDam(TQXanimal& young, const TQXanimal& dam) {
    young.Vars().W_P = dam.Vars().W_P;
    young.Vars().W_H = dam.Vars().W_H;
    young.Vars().W_F = dam.Vars().W_F + 30;
}

// A self-replacing dairy herd: 10 cows in system 13 calving on the day and month given, their
// calves in system 14; `set` changes the replacement parameters further.
std::unique_ptr<TQXsim> SelfReplacingDairyHerd(int birthDay, int birthMonth,
                                               const std::function<void(TDamReplacementParams&)>& set) {
    return DairyHerdOnDalby(4, [&](TQXsim& s) {
        s.SetImplementAnimalSysNo(atDairy, 13, true);
        s.SetImplementAnimalSysNo(atDairy, 14, true);
        s.SetNoAnimals_init(atDairy, 13, 10);
        TDamReplacementParams r = s.GetDamReplacementParams(atDairy, 13);
        r.Birth_dy = birthDay, r.Birth_mn = birthMonth;
        r.NoMother = 10;  // the calves kept after weaning: some
        set(r);
        s.SetDamReplacementParams(atDairy, 13, r);
    });
}

}  // namespace

// A purchase brings its stock in at the purchase weight, whatever the system's animal weighed
// before: the day's gain, and the mean gain over the last 30 days, is what the stock grows after
// it, not the purchase.
TEST(AnimalCeilings, APurchaseIsNoGain) {
    auto sim = DairyHerdOnDalby(1, [](TQXsim& s) {
        s.SetImplementAnimalSysNo(atDairy, 2, true);
        s.SetNoAnimals_init(atDairy, 2, 10);
        TWeanerParams w = s.GetWeanerParams(atDairy, 2);
        w.dy_start = 2, w.mn_start = 1, w.Wt_start = 180, w.Wt_end = 400;
        s.SetWeanerParams(atDairy, 2, w);
    });
    ASSERT_EQ("", StepStop(*sim, D(1971, 1, 1)));
    ASSERT_EQ(0, sim->GetNoAnimals(atDairy, 2));
    // The system's animal is a newborn calf the day before the stock of 180 kg comes in.
    sim->Animals[2]->DoBirth();
    ASSERT_LT(sim->Animals[2]->Vars().W, 60);
    for (TDateTime day = D(1971, 1, 2); day <= D(1971, 2, 20); day += 1) ASSERT_EQ("", StepStop(*sim, day));
    EXPECT_EQ(10, sim->GetNoAnimals(atDairy, 2));
    EXPECT_GE(sim->Animals[2]->Vars().W, 180);
}

// A herd whose cows keep their fat on half their protein (which a grown animal's fat bound, set by
// its full mature protein, lets a set's animal do) stops the day naming the system and the fat; the
// same herd as it is runs on.
TEST(AnimalCeilings, ABodyMoreThanHalfFatStopsTheDay) {
    for (const bool starved : {false, true}) {
        SCOPED_TRACE(starved);
        // Breeding cows in system 1.
        auto sim = DairyHerdOnDalby(2, [](TQXsim& s) {
            s.SetImplementAnimalSysNo(atDairy, 1, true);
            s.SetNoAnimals_init(atDairy, 1, 10);
        });
        ASSERT_EQ("", StepStop(*sim, D(1971, 1, 1)));
        ASSERT_EQ(10, sim->GetNoAnimals(atDairy, 1));
        if (starved) {
            TAnimalVars& v = sim->Animals[1]->Vars();
            v.W_P /= 2;
            v.W_H /= 2;
            v.W_F = v.W_P + v.W_H + 50;
        }
        const std::string text = StepStop(*sim, D(1971, 1, 2));
        if (!starved) {
            EXPECT_EQ("", text);
            continue;
        }
        EXPECT_EQ(0u, text.rfind("Animal system 1 (dairy cattle): a body of ", 0)) << text;
        EXPECT_NE(std::string::npos, text.find("kg fat, above the ceiling of 50 % of the body")) << text;
    }
}

// Young at foot heavier than their dams stop the day, naming the young's system and the dams'; the
// same herd with its young as they grow runs on.
TEST(AnimalCeilings, YoungHeavierThanTheirDamsStopTheDay) {
    for (const bool heavy : {false, true}) {
        SCOPED_TRACE(heavy);
        // Cows in system 1 calving on 3 January, their calves in system 2.
        auto sim = DairyHerdOnDalby(2, [](TQXsim& s) {
            s.SetImplementAnimalSysNo(atDairy, 1, true);
            s.SetImplementAnimalSysNo(atDairy, 2, true);
            s.SetNoAnimals_init(atDairy, 1, 10);
            TDamParams d = s.GetDamParams(atDairy, 1);
            d.Birth_dy = 3, d.Birth_mn = 1;
            s.SetDamParams(atDairy, 1, d);
        });
        for (TDateTime day = D(1971, 1, 1); day <= D(1971, 1, 3); day += 1)
            ASSERT_EQ("", StepStop(*sim, day));
        ASSERT_EQ(10, sim->GetNoAnimals(atDairy, 2));
        const TQXanimal& dam = *sim->Animals[1];
        TQXanimal& young = *sim->Animals[2];
        if (heavy) MakeAsHeavyAsTheirDam(young, dam);
        const std::string text = StepStop(*sim, D(1971, 1, 4));
        if (!heavy) {
            EXPECT_EQ("", text);
            continue;
        }
        ExpectYoungHeavierStop(text, young, dam, 2, 1);
    }
}

// A self-replacing herd's calves stay on in their system after weaning, and their group stays on
// all year: they are at foot from their birth day up to the day before weaning, by each rule (a
// weaning in the first days of March counted across 29 February), and again from the next birth
// day.
TEST(AnimalCeilings, SelfReplacingYoungAreAtFootFromBirthToWeaning) {
    struct Case {
        const char* rule;
        int removeOption, months, weeks, endDay, endMonth;
        double weaningWeight;
        TDateTime lastAtFoot;  // in the first year
        bool atFootDayAfterNextBirth;
    };
    // Born on 1 December 1971.
    const Case cases[] = {
        {"by date, 15 March", 0, 6, 24, 15, 3, 1e6, D(1972, 3, 14), true},
        {"by months, 2", 1, 2, 24, 15, 1, 1e6, D(1972, 1, 31), true},
        {"by weeks, 13 (91 days)", 2, 6, 13, 15, 1, 1e6, D(1972, 2, 29), true},
        {"by weight, any", 0, 6, 24, 15, 1, 0, D(1971, 12, 1), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        auto sim = SelfReplacingDairyHerd(1, 12, [&](TDamReplacementParams& r) {
            r.RemoveOption = c.removeOption;
            r.months = c.months;
            r.weeks = c.weeks;
            r.dy_end = c.endDay, r.mn_end = c.endMonth;
            r.Wt_end = static_cast<Single>(c.weaningWeight);
        });
        const TDateTime born = D(1971, 12, 1), bornAgain = D(1972, 12, 1);
        for (TDateTime day = D(1971, 11, 25); day <= bornAgain + 1; day += 1) {
            const rtl::DateParts on = rtl::DecodeDate(day);
            SCOPED_TRACE(std::to_string(on.year) + "-" + std::to_string(on.month) + "-" +
                         std::to_string(on.day));
            ASSERT_EQ("", StepStop(*sim, day));
            const bool atFoot = (day >= born && day <= c.lastAtFoot) || day == bornAgain ||
                                (day == bornAgain + 1 && c.atFootDayAfterNextBirth);
            ASSERT_EQ(atFoot, sim->YoungAtFoot(atDairy, 13));
            // Their group is on, and they are there, whether at foot or weaned.
            if (day >= born) {
                ASSERT_TRUE(sim->FKidOn[atDairy][13]);
                ASSERT_GT(sim->GetNoAnimals(atDairy, 14), 0);
            }
        }
        // Only the dams' system has young.
        EXPECT_FALSE(sim->YoungAtFoot(atDairy, 14));
    }
}

// A self-replacing herd's calves heavier than their dams stop the day while at foot, naming the
// calves' system and the cows'; after weaning they are no longer held to them (a heifer may outgrow
// an old cow), and the day runs on.
TEST(AnimalCeilings, SelfReplacingYoungHeavierThanTheirDamsStopTheDayOnlyAtFoot) {
    for (const bool weaned : {false, true}) {
        for (const bool heavy : {false, true}) {
            SCOPED_TRACE(std::string(weaned ? "weaned" : "at foot") + (heavy ? ", heavy" : ""));
            // Calving on 3 January, weaning after a week, on 10 January.
            auto sim = SelfReplacingDairyHerd(3, 1, [](TDamReplacementParams& r) {
                r.RemoveOption = 2;
                r.weeks = 1;
                r.Wt_end = 1e6;
            });
            const TDateTime last = weaned ? D(1971, 1, 10) : D(1971, 1, 3);
            for (TDateTime day = D(1971, 1, 1); day <= last; day += 1) ASSERT_EQ("", StepStop(*sim, day));
            ASSERT_EQ(!weaned, sim->YoungAtFoot(atDairy, 13));
            ASSERT_GT(sim->GetNoAnimals(atDairy, 14), 0);
            const TQXanimal& dam = *sim->Animals[13];
            TQXanimal& young = *sim->Animals[14];
            if (heavy) MakeAsHeavyAsTheirDam(young, dam);
            const std::string text = StepStop(*sim, last + 1);
            if (!heavy) {
                EXPECT_EQ("", text);
                continue;
            }
            if (weaned) {
                EXPECT_EQ("", text);
                // They did outgrow their dams: held to them, they would have stopped the day.
                EXPECT_NE("", YoungPastDam(young, dam, 13));
                continue;
            }
            ExpectYoungHeavierStop(text, young, dam, 14, 13);
        }
    }
}

// ---- Growth held over weeks, the day's gain by kind, and what drives a fat stop ---------------

// A month's mean gain on its kind's ceiling for the stage holds; a hair above it, or a gain that is
// not a number, is named with the span, the ceiling, the kind and the stage. Each bound is the far
// end of what animals of the kind and stage keep: the fastest suckled calves and lambs, the best
// bulls and ram lambs of performance tests, thin grown animals regaining condition.
TEST(AnimalCeilings, AMonthsMeanGainHoldsOnItsKindsAndStagesCeilingAndIsNamedAboveIt) {
    struct Case {
        int category;
        TGrowthStage stage;
        double most;
        const char* named;
    } cases[] = {
        {atSheep, gsYoungAtFoot, 0.6, "sheep young at foot"},
        {atSheep, gsGrowing, 0.75, "growing sheep"},
        {atSheep, gsGrown, 0.5, "grown sheep"},
        {atCattle, gsYoungAtFoot, 1.8, "beef cattle young at foot"},
        {atCattle, gsGrowing, 3.2, "growing beef cattle"},
        {atCattle, gsGrown, 2.5, "grown beef cattle"},
        {atDairy, gsYoungAtFoot, 1.8, "dairy cattle young at foot"},
        {atDairy, gsGrowing, 3.2, "growing dairy cattle"},
        {atDairy, gsGrown, 2.5, "grown dairy cattle"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.named);
        // Each below the day's ceiling of its kind: a month held to it is held tighter than a day.
        EXPECT_LT(c.most, AnimalCeilings(c.category).dailyGain);
        EXPECT_EQ("", PastSpanGain(c.most, c.stage, c.category));
        EXPECT_EQ("", PastSpanGain(-c.most, c.stage, c.category));
        EXPECT_EQ("a mean gain of " + Shown(c.most * kAbove) +
                      " kg of body (protein, fat and water) an animal a day over the last 30 days, above the "
                      "ceiling of " +
                      Shown(c.most) + " kg a day for " + c.named,
                  PastSpanGain(c.most * kAbove, c.stage, c.category));
        EXPECT_EQ(0u, PastSpanGain(std::numeric_limits<double>::quiet_NaN(), c.stage, c.category)
                          .find("a mean gain of "));
    }
}

namespace {

// A farm on the full Ruakura series from 1 January 1990, one paddock set-stocked, of the animals of
// the category (their presets, `set` changing their parameters) in every animal system, under the
// stock option; `herd` sets the systems, their numbers and the herd's records.
std::unique_ptr<TQXsim> HerdOnRuakura(int category, int stockOption,
                                      const std::function<void(TAnimalParams&)>& set,
                                      const std::function<void(TQXsim&)>& herd) {
    auto sim = TQXsim::Create(category == atDairy ? 2 : 0);
    simtest::LoadSilo(*sim->Climate, "ruakura.silo.txt", 1995);
    for (int p = 2; p <= kMaxPaddocks; ++p) sim->SetImplementPaddock(p, false);
    sim->SetManOption(1);
    sim->SP_GrazeParams().SP_GrazeOption = 0;
    sim->FDates.dt_start = D(1990, 1, 1);
    TQXanimal animal(category);
    TAnimalParams p = animal.Params();
    set(p);
    animal.SetParams(p);
    for (int s = 1; s <= kAnimalSystems; ++s) sim->Animals[s]->Assign(&animal);
    for (int k = 1; k <= kAnimalCategories; ++k) {
        sim->SetManOption_stock(k, stockOption);
        for (int s = 1; s <= kAnimalSystems; ++s) {
            sim->SetImplementAnimalSysNo(k, s, false);
            sim->SetNoAnimals_init(k, s, 0);
        }
    }
    herd(*sim);
    sim->Init();
    return sim;
}

// Ten cows of the category in system 3 calving each 15 July, their calves in system 4 at foot until
// they weigh `weaning` kg (a breeding herd of sheep or beef cattle has no dams in system 1).
std::function<void(TQXsim&)> CowsAndCalves(int category, double weaning) {
    return [=](TQXsim& s) {
        s.SetImplementAnimalSysNo(category, 3, true);
        s.SetImplementAnimalSysNo(category, 4, true);
        s.SetNoAnimals_init(category, 3, 10);
        TDamParams d = s.GetDamParams(category, 3);
        d.Birth_dy = 15, d.Birth_mn = 7;
        d.Wt_end = static_cast<Single>(weaning);
        s.SetDamParams(category, 3, d);
    };
}

}  // namespace

// The day's gain of body is held to the ceiling of the animals' own kind where the day checks it: a
// system of cattle gaining between the sheep's 0.8 kg and the cattle's 3.5 kg runs on, one of sheep
// past 0.8 kg stops naming the sheep's ceiling, and cattle past 3.5 kg the cattle's. The gain is
// added to the system's body after its day, as its own growth would add it.
TEST(AnimalCeilings, TheDaysGainIsHeldToTheAnimalsOwnKindsCeilingWhereTheDayChecksIt) {
    struct Case {
        int category;
        double added;
        std::string named;  // "" when the day runs on
    } cases[] = {
        {atSheep, 0.5, ""}, {atSheep, 0.9, "above the ceiling of 0.8 kg a day for sheep"},
        {atCattle, 2, ""},  {atCattle, 3.6, "above the ceiling of 3.5 kg a day for beef cattle"},
        {atDairy, 2, ""},   {atDairy, 3.6, "above the ceiling of 3.5 kg a day for dairy cattle"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.category) + ", " + std::to_string(c.added) + " kg");
        // Mature animals that keep their system (stock option 3).
        auto sim = HerdOnRuakura(
            c.category, 3, [](TAnimalParams&) {},
            [&](TQXsim& s) {
                s.SetImplementAnimalSysNo(c.category, 1, true);
                s.SetNoAnimals_init(c.category, 1, c.category == atSheep ? 100 : 10);
            });
        ASSERT_EQ(c.category, sim->Core());
        ASSERT_EQ("", StepStop(*sim, D(1990, 1, 1)));
        // The day's gain made `added` kg in all, its own growth with the rest.
        TAnimalVars& v = sim->Animals[1]->Vars();
        const double own = static_cast<double>(v.W_P) + v.W_F + v.W_H - sim->BodyAfterHerd(1);
        v.W_F += static_cast<Single>(c.added - own);
        v.W += static_cast<Single>(c.added - own);
        std::string text;
        try {
            sim->CheckAnimalsWithinCeilings();
        } catch (const rtl::EModelError& e) {
            text = e.what();
        }
        if (c.named.empty()) {
            EXPECT_EQ("", text);
            continue;
        }
        EXPECT_EQ(0u, text.rfind("Animal system 1 (" + std::string(AnimalCeilings(c.category).kind) +
                                     "): a day's gain of ",
                                 0))
            << text;
        EXPECT_NE(std::string::npos, text.find(c.named)) << text;
    }
}

// Calves at foot growing faster than any suckled calf, day after day within the day's ceiling (the
// cattle presets with five times their protein growth rate, calves of 2.7 kg a day), stop the run on
// the day their mean over the last 30 days passes the bound, naming the calves' system, the span,
// the mean gain, the bound, the kind and the stage, on their 30th day at foot at the earliest: the
// days before their birth, their dams' or an earlier group's, are none of theirs. The preset herd's
// calves run through their whole time at foot.
TEST(AnimalCeilings, CalvesAtFootGrowingPastAnySuckledCalfForAMonthStopTheRun) {
    for (const double rate : {0.012, 0.03}) {
        SCOPED_TRACE(rate);
        auto sim = HerdOnRuakura(
            atCattle, 2, [&](TAnimalParams& p) { p.mu_Pg = static_cast<Single>(rate); },
            CowsAndCalves(atCattle, 400));
        std::string text;
        TDateTime day = D(1990, 1, 1);
        double mostDay = 0;
        for (; day <= D(1991, 7, 14) && text.empty(); day += 1) {
            const double before = sim->Animals[4]->Vars().W;
            text = StepStop(*sim, day);
            if (text.empty() && sim->GetNoAnimals(atCattle, 4) > 0 && day > D(1990, 7, 15))
                mostDay = std::max(mostDay, sim->Animals[4]->Vars().W - before);
        }
        EXPECT_LT(mostDay, AnimalCeilings(atCattle).dailyGain);
        if (rate < 0.02) {
            EXPECT_EQ("", text);
            // They were weaned by weight, at foot all the while.
            EXPECT_EQ(0, sim->GetNoAnimals(atCattle, 4));
            continue;
        }
        EXPECT_GE(day - 1, D(1990, 7, 15) + kGainSpanDays - 1);
        EXPECT_EQ(0u, text.rfind("Animal system 4 (beef cattle): a mean gain of 1.8", 0))
            << text << " " << day;
        EXPECT_NE(std::string::npos,
                  text.find(" kg of body (protein, fat and water) an animal a day over the "
                            "last 30 days, above the ceiling of 1.8 kg a day for beef "
                            "cattle young at foot"))
            << text;
    }
}

// What drove a body past half fat, as the animal's last days show it: starving, its protein and
// water lost faster than its fat, with what it eats against its upkeep; or its set, laying fat down
// on the protein it has; with no day before today, the set.
TEST(AnimalCeilings, TheFatStopsNoteNamesStarvingOrTheSetByTheAnimalsLastDays) {
    const TAnimalCeilings& beef = AnimalCeilings(atCattle);
    const std::string past =
        "a body of 440 kg an animal of which 220.1 kg fat, above the ceiling of 50 % of the body";
    struct Case {
        const char* what;
        TBodyParts then, now;
        int days;
        double eaten, upkeep;
        std::string text;
    } cases[] = {
        {"starving on a bare paddock",
         {78.8, 247.7, 236.4},
         {55, 220.1, 165},
         30,
         0.5,
         46,
         "Animal system 3 (beef cattle): " + past +
             ": the animals are starving: over the last 30 days their protein fell from 78.8 to 55 kg and "
             "their water from 236.4 to 165 kg, faster than their fat, from 247.7 to 220.1 kg, and they eat "
             "0.5 MJ of ME a day, below the 46 MJ of their upkeep"},
        {"starving, a day of better feed",
         {78.8, 247.7, 236.4},
         {55, 220.1, 165},
         30,
         60,
         46,
         "Animal system 3 (beef cattle): " + past +
             ": the animals are starving: over the last 30 days their protein fell from 78.8 to 55 kg and "
             "their water from 236.4 to 165 kg, faster than their fat, from 247.7 to 220.1 kg"},
        {"fat laid down on lost protein",
         {55, 200, 165},
         {55.2, 220.1, 165.6},
         12,
         90,
         46,
         "Animal system 3 (beef cattle): " + past +
             ", its fat laid down from 200 to 220.1 kg over the last 12 days on protein from 55 to 55.2 kg: "
             "its set takes the animals past what any of their kind can be"},
        // Protein lost while fat is laid down is no starving: the set lays its fat down.
        {"fat laid down as protein falls",
         {60, 200, 180},
         {58, 220.1, 174},
         30,
         90,
         46,
         "Animal system 3 (beef cattle): " + past +
             ", its fat laid down from 200 to 220.1 kg over the last 30 days on protein from 60 to 58 kg: "
             "its set "
             "takes the animals past what any of their kind can be"},
        {"no day before today",
         {78.8, 247.7, 236.4},
         {55, 220.1, 165},
         0,
         0.5,
         46,
         "Animal system 3 (beef cattle): " + past +
             ": its set takes the animals past what any of their kind can be"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TQXanimal an(atCattle);
        an.Vars().W_P = static_cast<Single>(c.now.protein);
        an.Vars().W_F = static_cast<Single>(c.now.fat);
        an.Vars().W_H = static_cast<Single>(c.now.water);
        an.Vars().ME_intake_maint_net_req = static_cast<Single>(c.upkeep);
        TAnimalIntake in;
        in.ME_intake_an = static_cast<Single>(c.eaten);
        an.SetIntake(in);
        EXPECT_EQ(c.text, SystemPastFatShare(3, beef, past, an, c.then, c.days));
    }
}

// The day's fat stop on a herd's own days: cows that have lost protein, their body near half fat
// (which a grown animal's fat bound, set by its full mature protein, lets them keep), starve on a
// paddock stocked far past what it grows, and stop naming the starving with their protein, water
// and fat falling; such cows of a set that lays fat down fast, fed all the concentrate they eat,
// stop naming their set.
TEST(AnimalCeilings, AHerdPastHalfFatStopsNamingWhatItsDaysShow) {
    for (const bool fed : {false, true}) {
        SCOPED_TRACE(fed ? "fed" : "starving");
        // Fed, a set that lays fat down ten times as fast as the preset's.
        const auto set = [&](TAnimalParams& p) { p.k_Fg = fed ? 0.3f : p.k_Fg; };
        auto sim = HerdOnRuakura(atCattle, 0, set, [&](TQXsim& s) {
            s.SetImplementAnimalSysNo(atCattle, 1, true);
            s.SetNoAnimals_init(atCattle, 1, fed ? 5 : 2000);
            for (int m = 1; m <= kMonths; ++m) {
                TFeedMan_an& f = s.FFeedMan_Mature[atCattle][m];
                f.FeedOrder = {};
                f.FeedOrder[1] = fsPasture;
                if (fed) f.FeedOrder[2] = fsConcMax;
                s.FFeedMan_Wt[atCattle][m].AlwaysAvailable = fed;
            }
        });
        // Starving, they lose protein down to the half of their mature protein they keep.
        TAnimalVars& v = sim->Animals[1]->Vars();
        v.W_P *= fed ? 0.5f : 0.75f;
        v.W_H = v.W_P * sim->Animals[1]->Params().W_H2P;
        v.W_F = (v.W_P + v.W_H) * 0.96f;
        v.W = v.W_P + v.W_H + v.W_F;
        std::string text;
        TDateTime day = D(1990, 1, 1);
        for (; day <= D(1990, 12, 31) && text.empty(); day += 1) text = StepStop(*sim, day);
        ASSERT_NE("", text) << sim->Animals[1]->Vars().W_P << " " << sim->Animals[1]->Vars().W_F << " "
                            << sim->Animals[1]->Vars().W_H;
        EXPECT_EQ(0u, text.rfind("Animal system 1 (beef cattle): a body of ", 0)) << text;
        EXPECT_NE(std::string::npos, text.find("kg fat, above the ceiling of 50 % of the body")) << text;
        if (fed) {
            EXPECT_NE(std::string::npos, text.find(", its fat laid down from ")) << text;
            EXPECT_TRUE(text.ends_with(": its set takes the animals past what any of their kind can be"))
                << text;
        } else {
            EXPECT_NE(std::string::npos, text.find(": the animals are starving: over the last ")) << text;
            EXPECT_NE(std::string::npos, text.find(" MJ of their upkeep")) << text;
            EXPECT_EQ(std::string::npos, text.find("its set")) << text;
        }
    }
}
