// The herd of the core category day by day: trading stock, breeding with young, lactation cycles,
// the self-replacing herd's cohorts, the month's feed management, and the refusal of impossible
// herd, phase and paddock settings before a run starts.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>

#include "case_name.h"
#include "model/routines.h"
#include "model/sim.h"
#include "model/testing/sim_test_support.h"

using namespace model;
using simtest::D;

namespace {

// A sheep farm on set stocking whose herd runs the given stock option; Init is run with only the
// listed systems implemented.
std::unique_ptr<TQXsim> SheepHerd(int stockOption, std::initializer_list<int> systems) {
    auto sim = TQXsim::Create(0);
    sim->SetManOption_stock(atSheep, stockOption);
    for (int s = 1; s <= kAnimalSystems; ++s) sim->SetImplementAnimalSysNo(atSheep, s, false);
    for (int s : systems) sim->SetImplementAnimalSysNo(atSheep, s, true);
    return sim;
}

// Runs the herd alone from first to last (inclusive), calling check after each day.
void Days(TQXsim& sim, TDateTime first, TDateTime last, const std::function<void(TDateTime)>& check) {
    for (TDateTime day = first; day <= last; day += 1) {
        sim.SetToday(day);
        sim.DoHerdDynamics();
        check(day);
    }
}

}  // namespace

TEST(SimHerd, TradingStockBoughtInMarchSoldAfterSixMonths) {
    auto sim = SheepHerd(1, {2});
    TWeanerParams w = sim->GetWeanerParams(atSheep, 2);
    w.dy_start = 1;
    w.mn_start = 3;
    w.RemoveOption = 1;
    w.months = 6;
    w.Wt_end = 1000;
    sim->SetWeanerParams(atSheep, 2, w);
    sim->Init();
    EXPECT_FALSE(sim->GetImplementAnimalSysNo(atSheep, 1));  // trading stock never uses system 1
    EXPECT_EQ(sim->GetNoAnimals(atSheep, 2), 0);
    TDateTime bought = 0, sold = 0;
    Days(*sim, D(2001, 1, 1), D(2001, 12, 31), [&](TDateTime day) {
        const bool on = sim->GetWeanerOn(atSheep, 2);
        if (on && bought == 0) {
            bought = day;
            EXPECT_GE(sim->Animals[2]->Vars().W, 20.0f);  // grown to the purchase weight
            EXPECT_EQ(sim->Animals[2]->MEintakeStrategy(), 0);
            EXPECT_TRUE(sim->GetWeanerImportedYr(atSheep));
        }
        if (!on && bought != 0 && sold == 0) sold = day;
        EXPECT_EQ(sim->GetNoAnimals(atSheep, 2), on ? 100 : 0);
        EXPECT_EQ(sim->an_no_tot(), on ? 100 : 0);
        EXPECT_EQ(sim->reset_MPgraze, !on);
    });
    EXPECT_EQ(bought, D(2001, 3, 1));
    EXPECT_EQ(sold, D(2001, 9, 1));
}

// A purchase weight past what any animal of the farm's kind weighs stops the day of the purchase
// by that ceiling, not after the growth towards it has run out of days.
TEST(SimHerd, TradingStockBoughtPastTheKindsWeightCeilingStopsByIt) {
    auto sim = SheepHerd(1, {2});
    TWeanerParams w = sim->GetWeanerParams(atSheep, 2);
    w.dy_start = 1, w.mn_start = 3, w.Wt_start = 260, w.Wt_end = 1000;
    sim->SetWeanerParams(atSheep, 2, w);
    sim->Init();
    Days(*sim, D(2001, 1, 1), D(2001, 2, 28), [&](TDateTime) {});
    try {
        Days(*sim, D(2001, 3, 1), D(2001, 3, 1), [&](TDateTime) {});
        ADD_FAILURE() << "the purchase went on";
    } catch (const rtl::EModelError& e) {
        EXPECT_STREQ(
            "Animal system 2 (sheep): the trading stock's purchase weight of 260 kg is above the ceiling of "
            "250 kg "
            "for sheep",
            e.what());
    }
}

TEST(SimHerd, TradingStockSoldAtWeightAndOncePerYear) {
    auto sim = SheepHerd(1, {2, 3});
    TWeanerParams w2 = sim->GetWeanerParams(atSheep, 2);
    w2.dy_start = 1, w2.mn_start = 3, w2.RemoveOption = 2, w2.weeks = 52, w2.Wt_end = 60;
    sim->SetWeanerParams(atSheep, 2, w2);
    TWeanerParams w3 = w2;
    w3.mn_start = 4;
    sim->SetWeanerParams(atSheep, 3, w3);
    sim->SetAllowMultWeanerPerYr(atSheep, false);
    sim->Init();
    Days(*sim, D(2001, 3, 1), D(2001, 3, 10), [&](TDateTime) {});
    ASSERT_TRUE(sim->GetWeanerOn(atSheep, 2));
    sim->Animals[2]->Vars().W = 61;  // heavier than the sale weight
    Days(*sim, D(2001, 3, 11), D(2001, 3, 11), [&](TDateTime) {});
    EXPECT_FALSE(sim->GetWeanerOn(atSheep, 2));
    EXPECT_EQ(sim->GetNoAnimals(atSheep, 2), 0);
    // The category has had its intake this year: system 3 is not stocked on 1 April.
    Days(*sim, D(2001, 3, 12), D(2001, 4, 30), [&](TDateTime) {});
    EXPECT_FALSE(sim->GetWeanerOn(atSheep, 3));
    // With several intakes allowed it is.
    sim->SetAllowMultWeanerPerYr(atSheep, true);
    Days(*sim, D(2002, 4, 1), D(2002, 4, 1), [&](TDateTime) {});
    EXPECT_TRUE(sim->GetWeanerOn(atSheep, 3));
}

namespace {

struct WeaningCase {
    int removeOption;
    int dy_end, mn_end;
    TDateTime weaned;
};

class SimWeaning : public ::testing::TestWithParam<WeaningCase> {};

}  // namespace

TEST_P(SimWeaning, TwinsWeanedByTheChosenRule) {
    const WeaningCase c = GetParam();
    auto sim = SheepHerd(2, {3, 4});
    TDamParams d = sim->GetDamParams(atSheep, 3);
    d.NoKids = 2;
    d.Birth_dy = 15, d.Birth_mn = 7;
    d.RemoveOption = c.removeOption;
    d.dy_end = c.dy_end, d.mn_end = c.mn_end;
    d.months = 6, d.weeks = 24;
    d.Wt_end = 1000;
    sim->SetDamParams(atSheep, 3, d);
    sim->Init();
    EXPECT_TRUE(sim->Animals[3]->Mature());
    EXPECT_FALSE(sim->Animals[4]->Mature());
    EXPECT_EQ(sim->GetNoAnimals(atSheep, 4), 0);
    const int mate = sim->mate_doy[3];
    EXPECT_EQ(mate, DayOfYear(D(1902, 7, 15) - sim->Animals[3]->Params().tau_Preg));
    bool pregnantSeen = false;
    TDateTime born = 0, weaned = 0;
    Days(*sim, D(2001, 1, 1), D(2002, 6, 30), [&](TDateTime day) {
        if (DayOfYear(day) == mate && day < D(2001, 7, 15)) pregnantSeen = sim->Animals[3]->Preg();
        const bool kids = sim->FKidOn[atSheep][3];
        if (kids && born == 0) {
            born = day;
            EXPECT_EQ(sim->GetNoAnimals(atSheep, 4), 200);
            EXPECT_EQ(sim->an_no_tot(), 300);
            EXPECT_TRUE(sim->Animals[3]->Lact());
            EXPECT_FALSE(sim->Animals[3]->Preg());
        }
        if (!kids && born != 0 && weaned == 0) {
            weaned = day;
            EXPECT_EQ(sim->GetNoAnimals(atSheep, 4), 0);
            EXPECT_FALSE(sim->Animals[3]->Lact());
            EXPECT_EQ(sim->Animals[3]->Vars().Milk_mx, 0);
        }
    });
    EXPECT_TRUE(pregnantSeen);
    EXPECT_EQ(born, D(2001, 7, 15));
    EXPECT_EQ(weaned, c.weaned);
}

INSTANTIATE_TEST_SUITE_P(Rules, SimWeaning,
                         ::testing::Values(WeaningCase{2, 15, 1, D(2001, 7, 15) + 168},  // 24 weeks
                                           WeaningCase{1, 15, 1, D(2002, 1, 15)},        // 6 months
                                           WeaningCase{0, 20, 11, D(2001, 11, 20)}));    // date

TEST(SimHerd, WeightWeansFirst) {
    auto sim = SheepHerd(2, {3, 4});
    TDamParams d = sim->GetDamParams(atSheep, 3);
    d.RemoveOption = 2;
    d.Wt_end = 40;
    sim->SetDamParams(atSheep, 3, d);
    sim->Init();
    Days(*sim, D(2001, 7, 1), D(2001, 8, 1), [&](TDateTime) {});
    ASSERT_TRUE(sim->FKidOn[atSheep][3]);
    sim->Animals[4]->Vars().W = 41;
    Days(*sim, D(2001, 8, 2), D(2001, 8, 2), [&](TDateTime) {});
    EXPECT_FALSE(sim->FKidOn[atSheep][3]);
    // The next birth day starts a new group.
    Days(*sim, D(2001, 8, 3), D(2002, 7, 15), [&](TDateTime) {});
    EXPECT_TRUE(sim->FKidOn[atSheep][3]);
}

TEST(SimHerd, SelfReplacingCohortsOverFourYears) {
    auto sim = SheepHerd(4, {13, 14, 15, 16, 17});
    TDamReplacementParams r = sim->GetDamReplacementParams(atSheep, 13);
    r.NoMother = 100;
    r.NoKids = 1;
    r.RemoveOption = 1;
    r.months = 6;
    r.Wt_end = 1000;
    sim->SetDamReplacementParams(atSheep, 13, r);
    ASSERT_EQ(sim->GetDamReplacementParams(atSheep, 13).NoKidsReplace, 26);
    sim->Init();
    for (int s = 14; s <= 17; ++s) EXPECT_EQ(sim->GetNoAnimals(atSheep, s), 0);
    EXPECT_TRUE(sim->Animals[13]->Mature());
    // Herd sizes of systems 14..17 after each date.
    struct Check {
        TDateTime day;
        int n14, n15, n16, n17;
    } checks[] = {{D(2001, 7, 15), 100, 0, 0, 0},   {D(2002, 1, 15), 26, 0, 0, 0},
                  {D(2002, 7, 15), 100, 24, 0, 0},  {D(2003, 1, 15), 26, 24, 0, 0},
                  {D(2003, 7, 15), 100, 24, 22, 0}, {D(2004, 1, 15), 26, 24, 22, 0},
                  {D(2004, 7, 14), 26, 24, 0, 0},   {D(2004, 7, 15), 100, 24, 22, 0}};
    size_t next = 0;
    Days(*sim, D(2001, 1, 1), D(2004, 7, 15), [&](TDateTime day) {
        EXPECT_EQ(sim->GetNoAnimals(atSheep, 13), 100);
        if (next < std::size(checks) && checks[next].day == day) {
            const Check& c = checks[next++];
            SCOPED_TRACE(rtl::DecodeDate(day).year);
            EXPECT_EQ(sim->GetNoAnimals(atSheep, 14), c.n14);
            EXPECT_EQ(sim->GetNoAnimals(atSheep, 15), c.n15);
            EXPECT_EQ(sim->GetNoAnimals(atSheep, 16), c.n16);
            EXPECT_EQ(sim->GetNoAnimals(atSheep, 17), c.n17);
            EXPECT_EQ(sim->an_no_tot(), 100 + c.n14 + c.n15 + c.n16 + c.n17);
        }
    });
    EXPECT_EQ(next, std::size(checks));
}

TEST(SimHerd, DairyLactationCycle) {
    auto sim = TQXsim::Create(2);
    ASSERT_EQ(sim->GetManOption_stock(atDairy), 3);
    sim->Init();
    int lactDays = 0;
    TDateTime first = 0;
    Days(*sim, D(2001, 1, 1), D(2002, 7, 14), [&](TDateTime day) {
        if (sim->Animals[1]->Lact()) {
            if (first == 0) first = day;
            ++lactDays;
        }
    });
    EXPECT_EQ(first, D(2001, 7, 15));
    EXPECT_EQ(lactDays, 300);
}

// Mating and pregnancy, worked from the birth date and the length of pregnancy. The mating day
// of the year is that of the birth date less tau_Preg days in the common year 1902, so in a leap
// year a mating after February comes one calendar day earlier; pregnancy lasts from the mating
// day until the next birth day, which goes by day and month.
// - Dairy cows whose calves are not kept (option 3): birth 15 July (day 196), 280 days of
//   pregnancy: 196 - 280 = -84, day 281 of the year before: 8 October (7 October in 2004).
// - Ewes (system 3) with their lambs (option 2), birth moved to 15 September (day 258), 150 days of
//   pregnancy: 258 - 150 = 108: 18 April (17 April in 2004).
namespace {

struct PregnancyCase {
    const char* what;
    int model, category, stockOption, system;
    int birthDay, birthMonth;
    int mateDay, mateMonth, mateDayInALeapYear;
};

class SimPregnancy : public ::testing::TestWithParam<PregnancyCase> {};

// A failing case is listed by its description.
void PrintTo(const PregnancyCase& c, std::ostream* os) {
    *os << c.what;
}

}  // namespace

TEST_P(SimPregnancy, MatingDayAndPregnancyFollowTheBirthDate) {
    const PregnancyCase c = GetParam();
    SCOPED_TRACE(c.what);
    auto sim = TQXsim::Create(c.model);
    sim->SetManOption_stock(c.category, c.stockOption);
    for (int s = 1; s <= kAnimalSystems; ++s)
        sim->SetImplementAnimalSysNo(c.category, s,
                                     s == c.system || (c.stockOption == 2 && s == c.system + 1));
    TDamParams d = sim->GetDamParams(c.category, c.system);
    d.Birth_dy = c.birthDay, d.Birth_mn = c.birthMonth;
    sim->SetDamParams(c.category, c.system, d);
    sim->Init();
    const TQXanimal& dam = *sim->Animals[c.system];
    ASSERT_EQ(dam.Params().tau_Preg, c.stockOption == 3 ? 280 : 150);
    TDateTime mated = 0, born = 0;  // the last mating and birth days so far
    bool wrong = false;             // reported once, on the first day that differs
    Days(*sim, D(2001, 1, 1), D(2004, 12, 31), [&](TDateTime day) {
        const rtl::DateParts p = rtl::DecodeDate(day);
        const int mateDay = rtl::IsLeapYear(p.year) ? c.mateDayInALeapYear : c.mateDay;
        if (p.month == c.mateMonth && p.day == mateDay) mated = day;
        if (p.month == c.birthMonth && p.day == c.birthDay) born = day;
        if (!wrong && dam.Preg() != (mated > born)) {
            wrong = true;
            ADD_FAILURE() << "pregnant " << dam.Preg() << " on " << p.year << "-" << p.month << "-" << p.day;
        }
    });
    EXPECT_EQ(rtl::DecodeDate(mated).year, 2004);
    EXPECT_EQ(rtl::DecodeDate(born).year, 2004);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SimPregnancy,
    ::testing::Values(PregnancyCase{"dairy cows, young not kept", 2, atDairy, 3, 1, 15, 7, 8, 10, 7},
                      PregnancyCase{"ewes with their lambs", 0, atSheep, 2, 3, 15, 9, 18, 4, 17}),
    case_name::ByWhat());

TEST(SimHerd, MonthlyFeedManagementAndPastureOnlyGrazing) {
    auto sim = TQXsim::Create(0);
    sim->FFeedMan_Lact[atSheep][5].Conc_an_mx = 7.5f;
    sim->FFeedMan_Wt[atSheep][5].W_an_start = 33;
    sim->Init();
    Days(*sim, D(2001, 5, 31), D(2001, 5, 31), [&](TDateTime) {});
    EXPECT_FLOAT_EQ(sim->Animals[1]->FeedMan_Lact().Conc_an_mx, 7.5f);
    EXPECT_FLOAT_EQ(sim->Animals[1]->FeedMan_wt().W_an_start, 33);
    EXPECT_EQ(sim->an_no_tot(), 100);
    Days(*sim, D(2001, 6, 1), D(2001, 6, 1), [&](TDateTime) {});
    EXPECT_FLOAT_EQ(sim->Animals[1]->FeedMan_Lact().Conc_an_mx, sim->FFeedMan_Lact[atSheep][6].Conc_an_mx);

    // Rotational grazing on one paddock: system 1 eats pasture only and is neither pregnant nor
    // lactating; no herd events.
    TSP_GrazeParams& g = sim->SP_GrazeParams();
    g.SP_GrazeOption = 2;
    sim->SetSP_GrazeParams(g);
    sim->SetNoAnimals(atSheep, 1, 42);
    sim->Animals[1]->SetLact(true);
    Days(*sim, D(2001, 6, 2), D(2001, 6, 2), [&](TDateTime) {});
    EXPECT_EQ(sim->an_no_tot(), 42);
    EXPECT_FALSE(sim->Animals[1]->Lact());
    const TFeedMan_an& f = sim->Animals[1]->FeedMan_Mature();
    EXPECT_EQ(f.FeedOrder[1], fsPasture);
    EXPECT_EQ(f.FeedOrder[2], 0);
    EXPECT_EQ(f.Conc_an_mx, 0);

    // No animal simulation: no animals counted.
    sim->SetManOption(0);
    Days(*sim, D(2001, 6, 3), D(2001, 6, 3), [&](TDateTime) {});
    EXPECT_EQ(sim->an_no_tot(), 0);
}

TEST(SimSetup, ImpossibleDatesAndPaddocksAreRefusedBeforeTheRun) {
    struct Case {
        const char* what;
        std::function<void(TQXsim&)> set;
        // An element the refusal names, where the fault is one of the file's (none: not checked).
        const char* element = nullptr;
    } cases[] = {
        {"birth on 29 February",
         [](TQXsim& s) {
             s.SetManOption_stock(atSheep, 2);
             s.SetImplementAnimalSysNo(atSheep, 3, true);
             TDamParams d = s.GetDamParams(atSheep, 3);
             d.Birth_dy = 29, d.Birth_mn = 2;
             s.SetDamParams(atSheep, 3, d);
         }},
        {"weaning on 31 April",
         [](TQXsim& s) {
             s.SetManOption_stock(atSheep, 4);
             s.SetImplementAnimalSysNo(atSheep, 13, true);
             TDamReplacementParams r = s.GetDamReplacementParams(atSheep, 13);
             r.dy_end = 31, r.mn_end = 4;
             s.SetDamReplacementParams(atSheep, 13, r);
         }},
        {"sale on 30 February",
         [](TQXsim& s) {
             s.SetManOption_stock(atSheep, 1);
             s.SetImplementAnimalSysNo(atSheep, 2, true);
             TWeanerParams w = s.GetWeanerParams(atSheep, 2);
             w.dy_end = 30, w.mn_end = 2;
             s.SetWeanerParams(atSheep, 2, w);
         }},
        {"phase start in month 13",
         [](TQXsim& s) {
             s.SetManOption(2);
             TMP_GrazeParams g = s.GetMP_GrazeParams_array(1);
             g.mn_start = 13;
             s.SetMP_GrazeParams_array(1, g);
         }},
        {"holding paddock 0", [](TQXsim& s) { s.SetManOption(2), s.FMP_HoldingPdk = 0; }},
        {"holding paddock not on the farm",
         [](TQXsim& s) { s.SetManOption(2), s.FMP_HoldingPdk = 3, s.SetImplementPaddock(3, false); }},
        {"single paddock 31", [](TQXsim& s) { s.FSingle_pdk = 31; }},
        {"single paddock not on the farm", [](TQXsim& s) { s.SetImplementPaddock(1, false); }},
        // Once refused naming no element: "The crop-grazing paddock 30 is not a paddock of the farm".
        {"crop-grazing paddock not on the farm",
         [](TQXsim& s) {
             s.SetManOption(2);
             TCropGrazeParams c = s.GetCropGrazeParams(1);
             c.ImplementGrazeCrop = true;
             s.SetCropGrazeParams(1, c);
             s.FCropGrazePdk = 30;
             s.SetImplementPaddock(30, false);
         },
         "(element QXsim/CropGrazePdk/CropGrazePdk)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto sim = TQXsim::Create(0);
        c.set(*sim);
        sim->FSimDay = 5;
        try {
            sim->Init();
            ADD_FAILURE() << "the run was set up";
        } catch (const ESimSetupError& e) {
            if (c.element != nullptr) {
                EXPECT_NE(std::string(e.what()).find(c.element), std::string::npos) << e.what();
            }
        }
        EXPECT_EQ(sim->FSimDay, 5);  // refused before anything was set up
    }
    // A phase that is not used may hold anything.
    auto sim = TQXsim::Create(0);
    sim->SetManOption(2);
    TMP_GrazeParams g = sim->GetMP_GrazeParams_array(4);
    g.dy_start = 31, g.mn_start = 2;
    sim->SetMP_GrazeParams_array(4, g);
    EXPECT_NO_THROW(sim->Init());
}

// Each system may hold as many animals as an int takes; the farm's total of two such systems is
// counted without wrapping round to a negative number (which would read as "no animals" below).
TEST(SimHerd, TotalOfSystemsAtTheLargestCountsIsExact) {
    constexpr int kLargest = std::numeric_limits<int>::max();
    auto sim = TQXsim::Create(2);
    for (int s = 1; s <= kAnimalSystems; ++s) sim->SetImplementAnimalSysNo(atDairy, s, s <= 2);
    sim->SetNoAnimals_init(atDairy, 1, kLargest);
    sim->SetNoAnimals_init(atDairy, 2, kLargest);
    sim->Init();
    Days(*sim, D(2001, 1, 1), D(2001, 1, 2),
         [&](TDateTime) { EXPECT_EQ(sim->an_no_tot(), 2 * static_cast<std::int64_t>(kLargest)); });
}
