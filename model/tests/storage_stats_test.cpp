#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "model/storage.h"
#include "platform/rtl/dates.h"
#include "platform/rtl/exceptions.h"

using namespace model;
using rtl::EncodeDate;

namespace {

// One stored variable of two items over the given dates; value(year, dayOfYear) fills item 1 on
// every day of the run.
template <class F>
void Fill(TSt_data& v, TDateTime start, TDateTime end, F value) {
    v.SetDates(MakeStorageDates(start, end));
    v.Initx(1, 0);
    for (TDateTime d = start; d <= end; d += 1) {
        const int year = rtl::DecodeDate(d).year, day = rtl::DayOfTheYear(d);
        v.Setx(1, 0, year, day, value(year, day));
    }
}

// The eight order statistics, smallest first.
constexpr int kOrdered[] = {stMin, stP5, stP10, stP25, stP50, stP75, stP90, stP95, stMax};

// A value that varies irregularly from year to year and day to day.
Single Irregular(int year, int day) {
    return static_cast<Single>(std::fmod(std::sin(year * 12.9898 + day * 78.233) * 43758.5453, 10.0));
}

}  // namespace

TEST(StorageStats, PercentileIndexesByYearCount) {
    // The sample of year i is a distinct value; sorted ascending it is `sorted`, and each
    // percentile is the sample at the listed zero-based index.
    struct Case {
        int n, p95, p90, p75, p50, p25, p10, p5;
    };
    const Case cases[] = {
        {10, 9, 8, 7, 4, 2, 1, 0},
        {12, 10, 10, 8, 5, 3, 1, 0},
        {20, 18, 17, 14, 9, 5, 2, 1},
        {30, 28, 26, 22, 14, 7, 3, 1},
    };
    for (const Case& c : cases) {
        auto sample = [&](int year) { return static_cast<Single>(((year - 1971) * 7) % c.n) * 1.25f - 3.0f; };
        TSt_data v;
        Fill(v, EncodeDate(1971, 1, 1), EncodeDate(1970 + c.n, 12, 31),
             [&](int year, int) { return sample(year); });
        std::vector<Single> sorted;
        for (int year = 1971; year <= 1970 + c.n; ++year) sorted.push_back(sample(year));
        std::sort(sorted.begin(), sorted.end());
        const int day = 45;
        EXPECT_EQ(v.GetStats_doy(1, 0, day, stP95), sorted[c.p95]) << c.n;
        EXPECT_EQ(v.GetStats_doy(1, 0, day, stP90), sorted[c.p90]) << c.n;
        EXPECT_EQ(v.GetStats_doy(1, 0, day, stP75), sorted[c.p75]) << c.n;
        EXPECT_EQ(v.GetStats_doy(1, 0, day, stP50), sorted[c.p50]) << c.n;
        EXPECT_EQ(v.GetStats_doy(1, 0, day, stP25), sorted[c.p25]) << c.n;
        EXPECT_EQ(v.GetStats_doy(1, 0, day, stP10), sorted[c.p10]) << c.n;
        EXPECT_EQ(v.GetStats_doy(1, 0, day, stP5), sorted[c.p5]) << c.n;
        EXPECT_EQ(v.GetStats_doy(1, 0, day, stMin), sorted.front());
        EXPECT_EQ(v.GetStats_doy(1, 0, day, stMax), sorted.back());
        double sum = 0;
        for (Single s : sorted) sum += s;
        EXPECT_FLOAT_EQ(v.GetStats_doy(1, 0, day, stMean), static_cast<Single>(sum / c.n));
        // February's total is 28 or 29 times the year's sample: its median is one of them.
        const Single feb = v.GetStats_mn(1, 0, 2, stP50);
        EXPECT_TRUE(feb == sorted[c.p50] * 28 || feb == sorted[c.p50] * 29) << feb;
    }
}

TEST(StorageStats, OrderedAndEachASample) {
    TSt_data v;
    const int firstYear = 1980, lastYear = 2002;  // 23 full years
    Fill(v, EncodeDate(firstYear, 1, 1), EncodeDate(lastYear, 12, 31), Irregular);
    for (int month = 1; month <= 12; ++month) {
        std::vector<Single> samples;
        for (int year = firstYear; year <= lastYear; ++year) {
            int first = 1;
            for (int m = 1; m < month; ++m) first += rtl::MonthDays(year, m);
            long double sum = 0;
            for (int d = first; d < first + rtl::MonthDays(year, month); ++d) sum += Irregular(year, d);
            samples.push_back(static_cast<Single>(sum));
        }
        Single previous = -1e30f;
        for (int statistic : kOrdered) {
            const Single s = v.GetStats_mn(1, 0, month, statistic);
            EXPECT_LE(previous, s) << month << " " << statistic;
            EXPECT_NE(std::find(samples.begin(), samples.end(), s), samples.end())
                << month << " " << statistic;
            previous = s;
        }
        const Single mean = v.GetStats_mn(1, 0, month, stMean);
        EXPECT_GE(mean, v.GetStats_mn(1, 0, month, stMin));
        EXPECT_LE(mean, v.GetStats_mn(1, 0, month, stMax));
    }
    for (int day : {1, 59, 60, 200, 365}) {
        Single previous = -1e30f;
        for (int statistic : kOrdered) {
            const Single s = v.GetStats_doy(1, 0, day, statistic);
            EXPECT_LE(previous, s) << day << " " << statistic;
            bool found = false;
            for (int year = firstYear; year <= lastYear; ++year) found = found || Irregular(year, day) == s;
            EXPECT_TRUE(found) << day << " " << statistic;
            previous = s;
        }
    }
}

TEST(StorageStats, ZeroWithFewerThanTenFullYears) {
    // Nine full years (2001..2009): every statistic of every month and day is 0, the mean too.
    TSt_data v;
    Fill(v, EncodeDate(2000, 1, 2), EncodeDate(2009, 12, 31), [](int, int) { return 5.0f; });
    ASSERT_EQ(v.Dates().NoYrs_full, 9);
    for (int statistic = stMean; statistic <= stMin; ++statistic) {
        for (int month = 1; month <= 12; ++month) EXPECT_EQ(v.GetStats_mn(1, 0, month, statistic), 0.0f);
        for (int day = 1; day <= 366; ++day) EXPECT_EQ(v.GetStats_doy(1, 0, day, statistic), 0.0f);
    }
}

TEST(StorageStats, ConstantValueAndLeapDays) {
    // 1 July 2000 to 30 June 2012: full years 2001..2011 (11 samples, leap years 2004 and 2008);
    // the partial years carry a huge value that must never enter a sample.
    TSt_data v;
    Fill(v, EncodeDate(2000, 7, 1), EncodeDate(2012, 6, 30),
         [](int year, int) { return year == 2000 || year == 2012 ? 1e6f : 2.5f; });
    ASSERT_EQ(v.Dates().NoYrs_full, 11);
    for (int statistic = stMean; statistic <= stMin; ++statistic) {
        EXPECT_EQ(v.GetStats_doy(1, 0, 100, statistic), 2.5f) << statistic;
        EXPECT_EQ(v.GetStats_mn(1, 0, 1, statistic), 2.5f * 31) << statistic;
        EXPECT_EQ(v.GetStats_mn(1, 0, 12, statistic), 2.5f * 31) << statistic;
    }
    // February: 29 days in the two leap years, 28 in the nine others.
    EXPECT_EQ(v.GetStats_mn(1, 0, 2, stMax), 2.5f * 29);
    EXPECT_EQ(v.GetStats_mn(1, 0, 2, stP75), 2.5f * 28);  // index 7 of 0..10: a common year
    EXPECT_EQ(v.GetStats_mn(1, 0, 2, stP90), 2.5f * 29);  // index 9: a leap year
    EXPECT_EQ(v.GetStats_mn(1, 0, 2, stP95), 2.5f * 29);  // index 9
    EXPECT_EQ(v.GetStats_mn(1, 0, 2, stMin), 2.5f * 28);
    EXPECT_FLOAT_EQ(v.GetStats_mn(1, 0, 2, stMean), 2.5f * (2 * 29 + 9 * 28) / 11.0f);
    // Day 366 pools the two leap years' values with zeros from the other nine.
    EXPECT_EQ(v.GetStats_doy(1, 0, 366, stMin), 0.0f);
    EXPECT_EQ(v.GetStats_doy(1, 0, 366, stMax), 2.5f);
    EXPECT_EQ(v.GetStats_doy(1, 0, 366, stP50), 0.0f);
    EXPECT_FLOAT_EQ(v.GetStats_doy(1, 0, 366, stMean), 2.5f * 2 / 11.0f);
    // Item 0 was never written: its statistics are those of zeros.
    EXPECT_EQ(v.GetStats_doy(0, 0, 100, stMax), 0.0f);
}

TEST(StorageStats, SelectorAndRangeErrors) {
    TSt_data v;
    Fill(v, EncodeDate(1990, 1, 1), EncodeDate(2001, 12, 31), [](int, int) { return 1.0f; });
    for (int statistic : {-1, 10, 99}) {
        EXPECT_EQ(v.GetStats_mn(1, 0, 3, statistic), 0.0f);
        EXPECT_EQ(v.GetStats_doy(1, 0, 3, statistic), 0.0f);
    }
    EXPECT_THROW(v.GetStats_mn(1, 0, 0, stMean), rtl::ERangeError);
    EXPECT_THROW(v.GetStats_mn(1, 0, 13, stMean), rtl::ERangeError);
    EXPECT_THROW(v.GetStats_doy(1, 0, 0, stMean), rtl::ERangeError);
    EXPECT_THROW(v.GetStats_doy(1, 0, 367, stMean), rtl::ERangeError);
    EXPECT_THROW(v.GetStats_doy(2, 0, 1, stMean), rtl::ERangeError);
}
