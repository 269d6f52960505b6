// Whole-run validation: canned farms run for twelve years on real weather in the batch run loop's
// order, then checked on what the output store holds — the identities between recorded
// variables, the store's sums, totals and statistics, and the herd numbers each stock option
// allows.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "model/output_vars.h"
#include "model/routines.h"
#include "model/storage.h"
#include "model/testing/output_record_farms.h"
#include "platform/rtl/dates.h"

using namespace model;
using record_test::FarmKind;

namespace {

// The percentile positions in index12 are worked out for twelve samples, so another number of
// years needs a new table there. The expected counts of fires, purchases, sales and births follow
// this constant.
constexpr int kYears = 12;

// The farm is kept next to its store because the checks also read areas, emission factors and
// stock records from it after the run.
struct FarmRun {
    std::unique_ptr<TQXsim> sim;
    std::unique_ptr<TStorage> store;
};

// Each farm is run once and shared by the checks.
const FarmRun& RunOf(FarmKind kind) {
    // Callers hold references into this map while later calls may add other farms. That works
    // because std::map does not move its elements on insertion; a vector in its place would leave
    // those references dangling.
    static std::map<FarmKind, FarmRun> runs;
    auto found = runs.find(kind);
    if (found == runs.end()) {
        FarmRun r{record_test::MakeFarm(kind, kYears), std::make_unique<TStorage>()};
        // GoogleTest's ASSERT macros need a function returning void, so the refusal is recorded
        // with ADD_FAILURE. The run is cached all the same, and later tests that use this farm do
        // not repeat the message.
        if (!record_test::RunInto(*r.sim, *r.store))
            ADD_FAILURE() << "store refused " << record_test::FarmName(kind);
        found = runs.emplace(kind, std::move(r)).first;
    }
    return found->second;
}

struct Day {
    int year, doy, month, day;
};

// Both ends are included, and adding 1 to a TDateTime moves on by one day. The position in this
// list is also the position in the vectors made by NumbersOf, which lets the herd tests look up
// the date of a change.
std::vector<Day> RunDays(const TStorage& s) {
    std::vector<Day> days;
    for (TDateTime d = s.Dates().dt_start; d <= s.Dates().dt_end; d += 1) {
        const rtl::DateParts p = rtl::DecodeDate(d);
        days.push_back({p.year, DayOfYear(d), p.month, p.day});
    }
    return days;
}

void ExpectClose(double expected, double actual, const char* what, const Day& d, int item) {
    // The tolerance is relative to the larger value: 4e-6 of 1000 is 0.004. The floor of 1e-6
    // keeps it above zero when both values are 0. The recorded values are single precision, so
    // exact equality of a sum and its stored total cannot be expected.
    const double tol = 4e-6 * std::max({std::fabs(expected), std::fabs(actual), 1e-6});
    EXPECT_NEAR(expected, actual, tol) << what << " item " << item << " on " << d.year << "/" << d.doy;
}

class FarmValidation : public ::testing::TestWithParam<FarmKind> {};

// GoogleTest puts this name into the test's name, so it has to be unique among the farms and made
// of letters and digits.
std::string ParamName(const ::testing::TestParamInfo<FarmKind>& info) {
    return record_test::FarmName(info.param);
}

}  // namespace

TEST_P(FarmValidation, RecordedIdentitiesHoldOnEveryItemAndDay) {
    const FarmRun& run = RunOf(GetParam());
    const TStorage& s = *run.store;
    // The lambdas below index the vector without a range check, so an empty group has to end the
    // test here.
    ASSERT_FALSE(s.St_pdk.empty());
    const TGHGfactors f = run.sim->FGHGfactors;
    for (int k = 1; k <= s.NoPdks(); ++k) {
        auto P = [&](int v, const Day& d) {
            return s.St_pdk[static_cast<std::size_t>(v)]->Getx(k, 0, d.year, d.doy);
        };
        for (const Day& d : RunDays(s)) {
            // Casting the first term to double makes the whole sum run in double, so the check
            // adds no single-precision rounding of its own.
            ExpectClose(double(P(poEvap, d)) + P(poTransp, d), P(poET, d), "ET", d, k);
            ExpectClose(double(P(poN2denitr, d)) + P(poN2Odenitr, d), P(poTotalDenitr, d), "denitrification",
                        d, k);
            ExpectClose(double(P(poNleach, d)) + P(poNrunoff, d) + P(poVolat, d) + P(poTotalDenitr, d),
                        P(poNoutput, d), "N output", d, k);
            ExpectClose(double(P(poLiveDwt, d)) + P(poDeadDwt, d), P(poTotalDwt, d), "live + dead", d, k);
            EXPECT_FALSE(P(poGrainDwt, d) != 0 && P(poGrainDwt_crop, d) != 0);
            EXPECT_EQ(P(kPdkUnusedVar, d), 0.0f);
            // The ratios turn masses of carbon and nitrogen into masses of CO2, CH4 and N2O, and
            // the factors come from the farm that was run. A gain in soil carbon counts against
            // the emissions: a balance of 3 with no gases gives -11.
            const double net =
                -(44.0 / 12 * P(poSoilCbalance, d) - 16.0 / 12 * P(poCH4stock, d) * f.CH4toCO2e -
                  44.0 / 28 * P(poN2Odenitr, d) * f.N2OtoCO2e - 16.0 / 12 * P(poCH4fire, d) * f.CH4toCO2e -
                  44.0 / 28 * P(poN2Ofire, d) * f.N2OtoCO2e);
            // Terms of opposite sign can nearly cancel and leave a small net with the rounding
            // error of large parts. The tolerance is therefore wider than in ExpectClose and does
            // not fall below 1e-4.
            EXPECT_NEAR(net, P(poNetCO2e, d), 1e-4 * std::max(1.0, std::fabs(net))) << d.year << "/" << d.doy;
            double slots = 0;
            for (int ps = 1; ps <= kMaxSlots; ++ps) slots += P(SlotVar(poTotalDwt_ps, ps), d);
            ExpectClose(slots, P(poTotalDwt, d), "slot masses", d, k);
        }
        // Reading 0 on each day would not tell a series filled with zeros from one that was left
        // alone, so the store is also asked whether it was written.
        EXPECT_FALSE(s.St_pdk[kPdkUnusedVar]->Written(k, 0));
    }
    // Intakes that are zero throughout would satisfy the identity without testing anything. This
    // counts the days with food, one for each system and day, and the check after the loop wants
    // more than 365 of them on a farm that records and simulates animals.
    int fedDays = 0;
    for (int k = 1; k <= s.NoAns(); ++k) {
        auto A = [&](int v, const Day& d) {
            return s.St_an[static_cast<std::size_t>(v)]->Getx(k, 0, d.year, d.doy);
        };
        for (const Day& d : RunDays(s)) {
            ExpectClose(double(A(aoPasIntake, d)) + A(aoFrgIntake, d) + A(aoConcIntake, d) +
                            A(aoMRIntake, d) + A(aoMilkIntake, d),
                        A(aoIntake, d), "intake", d, k);
            if (A(aoNoAnimals, d) <= 0) {
                EXPECT_EQ(A(aoIntake, d), 0.0f);
                EXPECT_EQ(A(aoW, d), 0.0f);
            } else if (A(aoIntake, d) > 0) {
                ++fedDays;
            }
        }
    }
    if (s.NoAns() > 0 && run.sim->AnimalSim()) {
        EXPECT_GT(fedDays, 365);
    }
}

TEST_P(FarmValidation, SumsTotalsAndTheLeapDay) {
    const FarmRun& run = RunOf(GetParam());
    const TStorage& s = *run.store;
    // Annual sums, and day 366 of the common years.
    auto checkSums = [&](const TSt_array& group, int items) {
        // Day 0 of a year holds its sum. Adding days 1 to 366 works for common years too, because
        // their day 366 must read 0. Item 0 is included, so the farm-wide series must add up as
        // well. An ASSERT that fails in here leaves just the lambda, and the next group is still
        // checked.
        for (std::size_t v = 0; v < group.size(); ++v)
            for (int k = 0; k <= items; ++k)
                for (int y = s.Dates().yr_start; y <= s.Dates().yr_end; ++y) {
                    double sum = 0;
                    for (int d = 1; d <= 366; ++d) sum += group[v]->Getx(k, 0, y, d);
                    ASSERT_NEAR(group[v]->Getx(k, 0, y, 0), sum, 2e-5 * std::max(1.0, std::fabs(sum)))
                        << v << " item " << k << " year " << y;
                    if (!rtl::IsLeapYear(y)) {
                        ASSERT_EQ(group[v]->Getx(k, 0, y, 366), 0.0f) << v << " " << y;
                    }
                }
    };
    checkSums(s.St_pdk, s.NoPdks());
    checkSums(s.St_an, s.NoAns());
    checkSums(s.St_clm, 0);

    // Item 0: paddocks weighed by area, animal systems by their numbers at the end of the run.
    Extended area = 0;
    // Items are numbered in recording order, so fnPdkNo is needed to find the paddock an item
    // stands for before its area is read.
    for (int k = 1; k <= s.NoPdks(); ++k) area += run.sim->Paddocks[s.fnPdkNo(k)]->Params().area;
    const Day last = RunDays(s).back();
    double animals = 0;
    // The weights are the numbers on the last day of the run and serve for all days, also those on
    // which a system held a different number.
    for (int k = 1; k <= s.NoAns(); ++k) animals += s.St_an[aoNoAnimals]->Getx(k, 0, last.year, last.doy);
    for (const Day& d : RunDays(s)) {
        for (int v : {int(poTotalDwt), int(poIntake), int(poNoutput), int(poNetCO2e), int(poWaterProfile)}) {
            const TSt_data& x = *s.St_pdk[static_cast<std::size_t>(v)];
            double weighted = 0;
            for (int k = 1; k <= s.NoPdks(); ++k)
                weighted += double(run.sim->Paddocks[s.fnPdkNo(k)]->Params().area / area) *
                            x.Getx(k, 0, d.year, d.doy);
            if (s.NoPdks() == 1) {
                // With one paddock the weight is exactly 1, so item 0 must match item 1 bit for
                // bit. Comparing the bits also tells -0 from +0, which == does not.
                ASSERT_EQ(std::bit_cast<uint32_t>(x.Getx(0, 0, d.year, d.doy)),
                          std::bit_cast<uint32_t>(x.Getx(1, 0, d.year, d.doy)));
            }
            ASSERT_NEAR(x.Getx(0, 0, d.year, d.doy), weighted, 1e-5 * std::max(1.0, std::fabs(weighted)))
                << v;
        }
        const TSt_data& w = *s.St_an[aoW];
        double weighted = 0;
        // If no animals are left on the last day the loop does not run. That avoids dividing by
        // zero, and the weighted value to be matched is then 0.
        for (int k = 1; k <= s.NoAns() && animals > 0; ++k)
            weighted +=
                s.St_an[aoNoAnimals]->Getx(k, 0, last.year, last.doy) / animals * w.Getx(k, 0, d.year, d.doy);
        ASSERT_NEAR(w.Getx(0, 0, d.year, d.doy), weighted, 1e-5 * std::max(1.0, weighted));
    }
}

TEST_P(FarmValidation, StatisticsAreOrderedSamplesOfTheFullYears) {
    const FarmRun& run = RunOf(GetParam());
    const TStorage& s = *run.store;
    // The positions below hold for twelve full years only, so any other number has to stop the
    // test first.
    ASSERT_EQ(s.Dates().NoYrs_full, kYears);
    // Zero-based index of each percentile among twelve sorted samples.
    const std::pair<int, int> index12[] = {{stP95, 10}, {stP90, 10}, {stP75, 8}, {stP50, 5},
                                           {stP25, 3},  {stP10, 1},  {stP5, 0}};
    auto check = [&](const TSt_data& x, int item, const char* what) {
        for (int month = 1; month <= 12; ++month) {
            std::vector<Single> samples;
            for (int y = s.Dates().yr_start_full; y <= s.Dates().yr_end_full; ++y) {
                double sum = 0;
                // The first day of a month depends on the year: 1 March is day 60 in a common year
                // and 61 in a leap year.
                const int first = DayOfYear(rtl::EncodeDate(y, month, 1));
                for (int d = first; d < first + DaysInMonth(y, month); ++d) sum += x.Getx(item, 0, y, d);
                samples.push_back(static_cast<Single>(sum));
            }
            std::vector<Single> sorted = samples;
            std::sort(sorted.begin(), sorted.end());
            Single previous = x.GetStats_mn(item, 0, month, stMin);
            EXPECT_NEAR(previous, sorted.front(), 1e-5 * std::max(1.0f, std::fabs(sorted.front())))
                << what << month;
            // Each value is compared with the one before it, starting from the minimum, so this
            // list has to stay in rising order.
            for (int stat : {stP5, stP10, stP25, stP50, stP75, stP90, stP95, stMax}) {
                const Single value = x.GetStats_mn(item, 0, month, stat);
                EXPECT_LE(previous, value) << what << " month " << month << " statistic " << stat;
                previous = value;
            }
            for (auto [stat, at] : index12) {
                const Single expected = sorted[static_cast<std::size_t>(at)];
                EXPECT_NEAR(x.GetStats_mn(item, 0, month, stat), expected,
                            1e-5 * std::max(1.0f, std::fabs(expected)))
                    << what << " month " << month << " statistic " << stat;
            }
        }
        // These days take in both ends of the year and the days around the end of February. Day
        // 366 gives a 0 sample for each common year.
        for (int doy : {1, 59, 60, 200, 365, 366}) {
            std::vector<Single> samples;
            for (int y = s.Dates().yr_start_full; y <= s.Dates().yr_end_full; ++y)
                samples.push_back(x.Getx(item, 0, y, doy));
            std::sort(samples.begin(), samples.end());
            for (auto [stat, at] : index12)
                EXPECT_EQ(x.GetStats_doy(item, 0, doy, stat), samples[static_cast<std::size_t>(at)])
                    << what << doy;
            EXPECT_EQ(x.GetStats_doy(item, 0, doy, stMin), samples.front());
            EXPECT_EQ(x.GetStats_doy(item, 0, doy, stMax), samples.back());
        }
    };
    check(*s.St_clm[coRain], 0, "rain");
    check(*s.St_pdk[poET], 1, "ET");
    check(*s.St_pdk[poTotalDwt], 0, "mass");
    if (s.NoAns() > 0) check(*s.St_an[aoIntake], 1, "intake");
}

INSTANTIATE_TEST_SUITE_P(FiveFarms, FarmValidation, ::testing::ValuesIn(record_test::kFiveFarms), ParamName);

// ---- Herd numbers by stock option, read back from the store ----

namespace {

// The stored number of animals of system a on every run day.
std::vector<Single> NumbersOf(const TStorage& s, int a) {
    std::vector<Single> n;
    // Systems are stored under item numbers of their own, so the system number has to be
    // translated. A result of 0 or less counts as not recorded.
    const int item = s.fnItemNo_an(a);
    EXPECT_GT(item, 0) << "system " << a << " not recorded";
    for (const Day& d : RunDays(s)) n.push_back(s.St_an[aoNoAnimals]->Getx(item, 0, d.year, d.doy));
    return n;
}

}  // namespace

TEST(FarmFire, BurnsOnTheFireDayAndCountsInTheNetEmission) {
    const FarmRun& run = RunOf(FarmKind::TradingStock);
    const TStorage& s = *run.store;
    const TFireParams& fire = run.sim->FFireParams;
    int fires = 0;
    for (const Day& d : RunDays(s)) {
        const Single ch4 = s.St_pdk[poCH4fire]->Getx(1, 0, d.year, d.doy);
        const Single n2o = s.St_pdk[poN2Ofire]->Getx(1, 0, d.year, d.doy);
        if (ch4 == 0 && n2o == 0) continue;
        ++fires;
        EXPECT_EQ(d.month, fire.Fire_mn);
        EXPECT_EQ(d.day, fire.Fire_dy);
        // Fires come at whole multiples of FireFreq from the reference year: with 2000 and a
        // frequency of 3 they fall in 2000, 2003 and 2006.
        EXPECT_EQ((d.year - fire.Fire_yr_ref) % fire.FireFreq, 0) << d.year;
        EXPECT_GT(ch4, 0.0f);
        EXPECT_GT(n2o, 0.0f);
        // The day's emission is at least the fire's part of it.
        EXPECT_GT(s.St_pdk[poNetCO2e]->Getx(1, 0, d.year, d.doy),
                  16.0 / 12 * ch4 * run.sim->FGHGfactors.CH4toCO2e -
                      44.0 / 12 * s.St_pdk[poSoilCbalance]->Getx(1, 0, d.year, d.doy));
    }
    // This is a whole-number division, so years left over count for nothing: a frequency of 5
    // would give 12 / 5 = 2. The farm's reference year has to fit that count.
    EXPECT_EQ(fires, kYears / fire.FireFreq);
}

TEST(FarmHerdNumbers, MatureStockStayConstant) {
    for (auto [kind, cat, n0] : {std::tuple{FarmKind::SetStockedSheep, atSheep, 60},
                                 std::tuple{FarmKind::DairyRotation, atDairy, 200},
                                 std::tuple{FarmKind::CuttingTrial, atSheep, 100}}) {
        const TStorage& s = *RunOf(kind).store;
        // One recorded system is required first, so that system 1 is known to be the whole herd.
        ASSERT_EQ(s.NoAns(), 1) << record_test::FarmName(kind);
        for (Single n : NumbersOf(s, 1)) ASSERT_EQ(n, Single(n0)) << record_test::FarmName(kind);
        EXPECT_EQ(RunOf(kind).sim->GetNoAnimals(cat, 1), n0);
    }
}

TEST(FarmHerdNumbers, TradingStockChangeOnlyOnPurchaseAndSaleDays) {
    const FarmRun& run = RunOf(FarmKind::TradingStock);
    const TStorage& s = *run.store;
    const std::vector<Day> days = RunDays(s);
    ASSERT_EQ(s.NoAns(), 2);
    for (int a : {2, 3}) {
        const TWeanerParams w = run.sim->GetWeanerParams(atSheep, a);
        const std::vector<Single> n = NumbersOf(s, a);
        int purchases = 0, sales = 0;
        for (std::size_t i = 0; i < n.size(); ++i) {
            ASSERT_TRUE(n[i] == 0 || n[i] == 50) << a << " day " << i;
            // The herd counts as empty before the run, so stock present on the first day would be
            // taken for a purchase and held to the purchase date.
            const Single before = i == 0 ? 0 : n[i - 1];
            if (n[i] > before) {
                ++purchases;
                EXPECT_EQ(days[i].day, w.dy_start);
                EXPECT_EQ(days[i].month, w.mn_start);
            } else if (n[i] < before) {
                ++sales;
                // The store holds the number after the day's trading, so the count has already
                // dropped to 0 on the sale day itself.
                EXPECT_EQ(days[i].day, w.dy_end);
                EXPECT_EQ(days[i].month, w.mn_end);
            }
        }
        EXPECT_EQ(purchases, kYears) << a;
        // The number is either 0 or 50, so as many sales as purchases means that the run ends
        // without stock.
        EXPECT_EQ(sales, kYears) << a;
    }
}

TEST(FarmHerdNumbers, BreedingYoungAreTheDamsTimesTheirLitters) {
    const FarmRun& run = RunOf(FarmKind::BreedingHerd);
    const TStorage& s = *run.store;
    const std::vector<Day> days = RunDays(s);
    const TDamParams dam = run.sim->GetDamParams(atSheep, 3);
    const std::vector<Single> dams = NumbersOf(s, 3), young = NumbersOf(s, 4);
    int births = 0;
    for (std::size_t i = 0; i < days.size(); ++i) {
        ASSERT_EQ(dams[i], 40.0f);
        // System 4 holds the young of the dams in system 3. It is either empty or at full
        // strength, for example 80 for 40 dams with two young each, so a partial loss between
        // birth and removal fails here.
        ASSERT_TRUE(young[i] == 0 || young[i] == dams[i] * dam.NoKids) << i;
        const Single before = i == 0 ? 0 : young[i - 1];
        if (young[i] > before) {
            ++births;
            EXPECT_EQ(days[i].day, dam.Birth_dy);
            EXPECT_EQ(days[i].month, dam.Birth_mn);
        }
    }
    EXPECT_EQ(births, kYears);
}

TEST(FarmHerdNumbers, SelfReplacingCohortsAgeAlongTheChain) {
    // This farm runs for six years and so cannot come from RunOf, which keeps runs of kYears.
    auto sim = record_test::MakeFarm(FarmKind::SelfReplacing, 6);
    TStorage s;
    ASSERT_TRUE(record_test::RunInto(*sim, s));
    const TDamReplacementParams r = sim->GetDamReplacementParams(atSheep, 13);
    const std::vector<Day> days = RunDays(s);
    // Eighteen entries let the system number serve as the index; those below 13 stay empty.
    std::vector<std::vector<Single>> n(18);
    for (int a = 13; a <= 17; ++a) n[static_cast<std::size_t>(a)] = NumbersOf(s, a);
    int births = 0, weanings = 0, joins = 0;
    for (std::size_t i = 1; i < days.size(); ++i) {
        auto now = [&](int a) { return int(n[static_cast<std::size_t>(a)][i]); };
        auto before = [&](int a) { return int(n[static_cast<std::size_t>(a)][i - 1]); };
        ASSERT_EQ(now(13), r.NoMother);
        if (days[i].day == r.Birth_dy && days[i].month == r.Birth_mn) {
            // Birth: every cohort moves one system on, losing its deaths of the year.
            ++births;
            // System 14 first takes in the young of both sexes: 100 dams with one young each give
            // 100. Weaning later cuts it to NoKidsReplace.
            EXPECT_EQ(now(14), rtl::Trunc(Single(now(13)) * r.NoKids));
            for (int a = 15; a <= 17; ++a) EXPECT_EQ(now(a), SurvivorsOf(before(a - 1), r.KidDeathRate)) << a;
            // On the birth day the cohorts move together, so the rules below for mating, weaning
            // and unchanged systems do not apply to it.
            continue;
        }
        if (now(16) != before(16)) {
            // Mating: the cohort of replacement age joins the dams.
            ++joins;
            EXPECT_EQ(now(16), 0);
        }
        if (now(14) != before(14)) {
            ++weanings;
            EXPECT_EQ(now(14), r.NoKidsReplace);
        }
        EXPECT_EQ(now(15), before(15)) << i;
        EXPECT_EQ(now(17), before(17)) << i;
    }
    EXPECT_EQ(births, 6);
    EXPECT_GE(weanings, 5);
    // Young born in year 1 reach system 16 at the birth of year 3, so the first mating falls in
    // year 3 or 4. That leaves at least three matings by the end of year 6.
    EXPECT_GE(joins, 3);
    EXPECT_EQ(r.NoKidsReplace, 26);
}
