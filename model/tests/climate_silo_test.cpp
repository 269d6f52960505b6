// The climate store over two real 30-year SILO climates (Dalby, Queensland, and Ruakura, New
// Zealand).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "model/climate.h"
#include "model/testing/silo_test_data.h"
#include "platform/rtl/dates.h"

using namespace model;
using namespace silo_test;

namespace {

// One row of expected values per climate file, read by both tests below. The day count follows
// from the years: 1971 to 2000 holds 8 leap days, so 30 × 365 + 8 = 10958, while 1986 to 2015
// holds 7, giving 10957.
struct Site {
    const char* file;
    double lat;
    int yrStart, yrEnd;
    size_t days;
    int sunlessDays;  // days without radiation
};

class SiloClimate : public ::testing::TestWithParam<Site> {};

}  // namespace

TEST_P(SiloClimate, DerivedWeatherStaysInRange) {
    const Site site = GetParam();
    const SiloFile f = ReadSilo(ClimateFile(site.file));
    ASSERT_EQ(f.days.size(), site.days);
    EXPECT_NEAR(f.lat, site.lat, 1e-9);
    const std::unique_ptr<TClimate> c = LoadClimate(f);  // a throw fails the test
    ASSERT_TRUE(c->ClimateSet());

    int sunlessDays = 0, wetDays = 0;
    for (const SiloDay& d : f.days) {
        // Moves the store to this day before anything is read: the getters below take no date, so
        // they answer for the day set here.
        c->SetToday(d.date);
        // Packs the date into one number for failure messages, so 1 March 1971 reads 19710301. The
        // ASSERTs end the test at the first bad day rather than repeating a fault over thousands
        // of days.
        SCOPED_TRACE(rtl::DecodeDate(d.date).year * 10000 + rtl::DecodeDate(d.date).month * 100 +
                     rtl::DecodeDate(d.date).day);
        ASSERT_FLOAT_EQ(c->GetRain(), static_cast<Single>(d.rain));
        ASSERT_GE(c->GetSunSecs(), 0);
        ASSERT_LE(c->GetSunSecs(), c->GetDayLength());
        sunlessDays += c->GetSunSecs() == 0;
        for (const Single rh : {c->GetRHmn(), c->GetRHmx()}) {
            ASSERT_GE(rh, 0);
            ASSERT_LE(rh, 1);
        }
        ASSERT_LE(c->GetRHmn(), c->GetRHmx());  // the day is warmer than the night
        ASSERT_GE(c->Getdvp_day(), c->Getdvp_night());
        ASSERT_GE(c->Getdvp_night(), 0);
        ASSERT_GT(c->GetJsPPF(), 0);
        ASSERT_GE(c->GetJdPPF(), 0);
        // A wet surface evaporates at least as much as a canopy transpires, and the more open C3
        // canopy at least as much as a C4 one.
        ASSERT_GE(c->GetTranspC4(), 0);
        ASSERT_GE(c->GetTranspC3(), c->GetTranspC4());
        ASSERT_GE(c->GetEvapDay(), c->GetTranspC3());
        ASSERT_TRUE(std::isfinite(c->GetEvapDay()) && std::isfinite(c->GetFAO56()));
        ASSERT_LT(c->GetEvapDay(), 25);
        ASSERT_LT(c->GetFAO56(), 20);
        double hourly = 0;
        int wetHours = 0;
        for (int h = 1; h <= 24; ++h) {
            hourly += c->GetRainSubDay()[h];
            wetHours += c->GetRainSubDay()[h] > 0;
        }
        // The tolerance grows with the day's rain to absorb rounding in the 24-hour sum: 1e-5 on a
        // dry day, about 5e-4 at 50 mm.
        ASSERT_NEAR(hourly, d.rain, 1e-5 * (1 + d.rain));
        // Rain of any amount falls in exactly six hours of the day, and a dry day has no wet hour.
        ASSERT_EQ(wetHours, d.rain > 0 ? 6 : 0);
        wetDays += d.rain > 0;
    }
    // Makes sure the wet branch of the checks above was really exercised.
    EXPECT_GT(wetDays, 1000);
    EXPECT_EQ(sunlessDays, site.sunlessDays);
}

TEST_P(SiloClimate, SummaryOfThirtyYears) {
    const Site site = GetParam();
    const SiloFile f = ReadSilo(ClimateFile(site.file));
    const auto c = LoadClimate(f);
    const TClimateSummary& s = c->Summary();
    ASSERT_TRUE(s.GoodSummary);
    EXPECT_EQ(c->Dates().yr_start, site.yrStart);
    EXPECT_EQ(c->Dates().yr_end, site.yrEnd);

    // Totals are summed again from the file's own days, independently of the store's summary. Dry
    // days add 0 but still create their entry, so a rainless month counts as a year of 0 and each
    // month keeps 30 values.
    std::map<int, double> annual;
    std::map<int, std::map<int, double>> monthly;
    for (const SiloDay& d : f.days) {
        const rtl::DateParts p = rtl::DecodeDate(d.date);
        annual[p.year] += d.rain;
        monthly[p.month][p.year] += d.rain;
    }
    std::vector<double> totals;
    double sum = 0;
    for (const auto& [year, rain] : annual) {
        EXPECT_NEAR(s.yrRain[year], rain, 0.05) << year;
        totals.push_back(rain);
        sum += rain;
    }
    std::sort(totals.begin(), totals.end());
    ASSERT_EQ(totals.size(), 30u);
    // Slot 0 is the mean, slot 1 the lowest year and slot 9 the highest, each rounded to a whole
    // number.
    EXPECT_EQ(s.yrRainStats[0], std::lround(sum / 30));
    EXPECT_EQ(s.yrRainStats[1], std::lround(totals.front()));
    EXPECT_EQ(s.yrRainStats[5], std::lround(totals[14])) << "median: index 49 · 29/99 = 14.35 → 14";
    EXPECT_EQ(s.yrRainStats[9], std::lround(totals.back()));
    // Starts at 2 because slot 0 is the mean and has no place in the ascending order of slots 1 to
    // 9.
    for (int q = 2; q < 10; ++q) EXPECT_LE(s.yrRainStats[q - 1], s.yrRainStats[q]) << q;

    for (int m = 1; m <= 12; ++m) {
        double monthSum = 0;
        std::vector<double> months;
        for (const auto& [year, rain] : monthly[m]) {
            monthSum += rain;
            months.push_back(rain);
        }
        std::sort(months.begin(), months.end());
        EXPECT_NEAR(s.pcRain[m][0], monthSum / 30, 0.01) << m;
        EXPECT_NEAR(s.pcRain[m][1], months.front(), 0.01) << m;
        // The same lower-middle pick as for the years: the 15th of 30 sorted values, not an
        // average of the two middle ones.
        EXPECT_NEAR(s.pcRain[m][5], months[14], 0.01) << m;
        EXPECT_NEAR(s.pcRain[m][9], months.back(), 0.01) << m;
        EXPECT_GT(s.mn_avFAO56[m], 0) << m;
    }
    // Southern sites: more evaporative demand and warmth in January than in July.
    EXPECT_GT(s.mn_avFAO56[1], 2 * s.mn_avFAO56[7]);
    EXPECT_GT(s.mn_avTsum[1], s.mn_avTsum[7]);
    for (int k = 1; k <= 365; ++k) {
        // Equality is allowed against the extremes, which meet the average if all years agree on
        // that day; the averages themselves must differ strictly.
        ASSERT_LE(s.mnTmn[k], s.avTmn[k]) << k;
        ASSERT_LT(s.avTmn[k], s.avTmean[k]) << k;
        ASSERT_LT(s.avTmean[k], s.avTmx[k]) << k;
        ASSERT_LE(s.avTmx[k], s.mxTmx[k]) << k;
        ASSERT_LE(s.avRSmn[k], s.avRSmean[k]) << k;
        ASSERT_LE(s.avRSmean[k], s.avRSmx[k]) << k;
        ASSERT_GE(s.avTranspC3[k], s.avTranspC4[k]) << k;
    }
}

INSTANTIATE_TEST_SUITE_P(
    RealClimates, SiloClimate,
    ::testing::Values(Site{"dalby.silo.txt", -27.18, 1971, 2000, 10958, 0},
                      Site{"ruakura.silo.txt", -37.78, 1986, 2015, 10957, 1}),
    [](const ::testing::TestParamInfo<Site>& testInfo) {
        // Cuts the name at its first dot, so "dalby.silo.txt" becomes "dalby": GoogleTest accepts
        // no dots in test names.
        return std::string(testInfo.param.file).substr(0, std::string(testInfo.param.file).find('.'));
    });
