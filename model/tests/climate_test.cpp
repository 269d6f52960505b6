#include "model/climate.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "model/routines.h"
#include "platform/rtl/dates.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/numeric.h"
#include "platform/rtl/random.h"

using namespace model;
using rtl::EncodeDate;

namespace {

struct Day {
    Single rain = 0, tmx = 20, tmn = 10, rs = 15e6f, vp = 1000;
};

// Fills a store the way the climate import does: the start first (the end still unknown), then
// each day's values, then the whole range, then the derivation.
void Load(TClimate& c, TDateTime start, int days, const std::function<Day(int)>& dayValues) {
    TClimateDates dates = c.Dates();
    dates.dt_start = start;
    c.SetDates(dates);
    for (int i = 1; i <= days; ++i) {
        c.SetToday(start + i - 1);
        const Day v = dayValues(i);
        c.SetTmx(v.tmx);
        c.SetTmn(v.tmn);
        c.SetRain(v.rain);
        c.SetRS(v.rs);
        c.SetVP(v.vp);
    }
    dates.dt_end = start + days - 1;
    c.SetDates(dates);
    c.Init();
}

std::unique_ptr<TClimate> WithParams(const std::function<void(TClimateParams&)>& change) {
    auto c = std::make_unique<TClimate>();
    TClimateParams p = c->Params();
    change(p);
    c->SetParams(p);
    return c;
}

int DayLengthAt(TClimate& store, int doy) {
    // The tables are read through the current day.
    TClimateDates dates;
    dates.dt_start = EncodeDate(2001, 1, 1);
    dates.dt_end = dates.dt_start + 364;
    store.SetDates(dates);
    store.SetToday(dates.dt_start + doy - 1);
    return store.GetDayLength();
}

}  // namespace

TEST(ClimateSiteTables, DayLengthAtDefaultLatitude) {
    TClimate c;
    EXPECT_FLOAT_EQ(c.Params().lat, -37.0f);
    EXPECT_FLOAT_EQ(c.Params().tau, 0.73f);
    EXPECT_EQ(DayLengthAt(c, 355), 52335);
    EXPECT_EQ(DayLengthAt(c, 172), 34065);
    EXPECT_EQ(DayLengthAt(c, 81), 43200);
    int longest = 0, shortest = 86400;
    for (int d = 1; d <= 365; ++d) {
        longest = std::max(longest, DayLengthAt(c, d));
        shortest = std::min(shortest, DayLengthAt(c, d));
    }
    EXPECT_EQ(longest, 52335);
    EXPECT_EQ(shortest, 34065);
    EXPECT_FLOAT_EQ(c.Patm(), 101325.0f);
}

TEST(ClimateSiteTables, EquatorAndHemisphereSymmetry) {
    auto equator = WithParams([](TClimateParams& p) { p.lat = 0; });
    for (int d = 1; d <= 365; ++d) ASSERT_EQ(DayLengthAt(*equator, d), 43200) << d;

    for (const Single lat : {5.0f, 27.18f, 37.0f, 45.5f, 60.0f, 66.0f}) {
        auto south = WithParams([&](TClimateParams& p) { p.lat = -lat; });
        auto north = WithParams([&](TClimateParams& p) { p.lat = lat; });
        for (int d = 1; d <= 365; ++d)
            ASSERT_NEAR(DayLengthAt(*south, d) + DayLengthAt(*north, d), 86400, 1) << lat << " day " << d;
    }
}

TEST(ClimateSiteTables, Day366HasTheSunOfDay1AndPressureFallsWithElevation) {
    auto c = WithParams([](TClimateParams& p) {
        p.elevation = 344;
        p.lat = -27.18f;
    });
    EXPECT_FLOAT_EQ(c->Patm(), (1 - 0.0001f * 344) * 101325);
    TClimateDates dates;
    dates.dt_start = EncodeDate(2000, 1, 1);
    dates.dt_end = EncodeDate(2000, 12, 31);
    c->SetDates(dates);
    c->SetToday(dates.dt_start);
    const int dl = c->GetDayLength();
    const Single ipNoon = c->GetIpNoon(), ipMean = c->GetIpMean(), rsClear = c->GetRSclear();
    c->SetToday(dates.dt_end);
    EXPECT_EQ(c->doy(), 366);
    EXPECT_EQ(c->GetDayLength(), dl);
    EXPECT_EQ(c->GetIpNoon(), ipNoon);
    EXPECT_EQ(c->GetIpMean(), ipMean);
    EXPECT_EQ(c->GetRSclear(), rsClear);
    EXPECT_NEAR(ipMean, ipNoon * 2 / M_PI, 1e-3);
}

// Inside the polar circles the sun neither rises nor sets on some days; the tables stay within a
// day, and the derivation gives no light on days without sunrise instead of dividing by zero.
TEST(ClimateSiteTables, PolarLatitudes) {
    for (const Single lat : {-90.0f, -80.0f, -70.0f, 70.0f, 80.0f, 90.0f}) {
        rtl::ClearFloatingPointFlags();
        auto c = WithParams([&](TClimateParams& p) { p.lat = lat; });
        EXPECT_FALSE(rtl::TrappedFlagRaised()) << "no square root of a negative number at " << lat;
        int dark = 0, bright = 0;
        for (int d = 1; d <= 365; ++d) {
            const int dl = DayLengthAt(*c, d);
            ASSERT_GE(dl, 0);
            ASSERT_LE(dl, 86400);
            dark += dl == 0;
            bright += dl == 86400;
            if (dl == 0) {
                EXPECT_EQ(c->GetRSclear(), 0) << lat << " day " << d;
            }
        }
        EXPECT_GT(dark, 0) << lat;
        EXPECT_GT(bright, 0) << lat;

        ASSERT_NO_THROW(Load(*c, EncodeDate(2001, 1, 1), 365, [](int) {
            return Day{1, 5, -5, 0, 300};
        })) << lat;
        for (int i = 1; i <= 365; ++i) {
            c->SetToday(EncodeDate(2001, 1, 1) + i - 1);
            const int dl = c->GetDayLength();
            ASSERT_GE(c->GetSunSecs(), 0);
            ASSERT_LE(c->GetSunSecs(), dl);
            ASSERT_TRUE(std::isfinite(c->GetJsPPF()) && std::isfinite(c->GetEvapDay()) &&
                        std::isfinite(c->GetFAO56()));
            if (dl == 0) {
                EXPECT_EQ(c->GetJsPPF(), 0);
                EXPECT_EQ(c->GetJdPPF(), 0);
                EXPECT_EQ(c->GetSunSecs(), 0);
            }
        }
    }
}

TEST(ClimateDates, FullYearsAndStoredDates) {
    struct Case {
        int y0, m0, d0, y1, m1, d1;
        int yrStart, yrEnd;
    };
    const Case cases[] = {
        {2000, 7, 1, 2010, 6, 30, 2001, 2009},
        {2000, 1, 1, 2010, 12, 31, 2000, 2010},
        {2000, 1, 2, 2000, 12, 30, 2001, 1999},  // no full year
    };
    TClimate c;
    for (const Case& k : cases) {
        TClimateDates d;
        d.dt_start = EncodeDate(k.y0, k.m0, k.d0);
        d.dt_end = EncodeDate(k.y1, k.m1, k.d1);
        c.SetDates(d);
        EXPECT_EQ(c.Dates().yr_start, k.yrStart) << k.y0;
        EXPECT_EQ(c.Dates().yr_end, k.yrEnd) << k.y0;
        EXPECT_EQ(c.Dates().dt_start, d.dt_start);
        const int days = static_cast<int>(d.dt_end - d.dt_start) + 1;
        EXPECT_EQ(c.GetDate(1), static_cast<Single>(d.dt_start));
        EXPECT_EQ(c.GetDate(days), static_cast<Single>(d.dt_end)) << "the last stored day has its date too";
    }
}

TEST(ClimateDates, CurrentDaySelectsEntryAndIsChecked) {
    TClimate c;
    EXPECT_THROW(c.GetDayLength(), rtl::EModelError);  // no current day yet
    const TDateTime start = EncodeDate(2000, 7, 1);
    TClimateDates d;
    d.dt_start = start;
    d.dt_end = start + 9;
    c.SetDates(d);
    c.SetToday(start);
    EXPECT_EQ(c.Count(), 1);
    EXPECT_EQ(c.doy(), DayOfYear(start));
    EXPECT_EQ(c.Today(), start);
    c.SetRain(12.5f);
    c.SetToday(start + 0.75);  // the time of day does not matter
    EXPECT_EQ(c.Count(), 1);
    EXPECT_EQ(c.GetRain(), 12.5f);
    c.SetToday(start + 1);
    EXPECT_EQ(c.Count(), 2);
    EXPECT_EQ(c.GetRain(), 0);

    // The import writes days before it stores the end of the range: the whole capacity is open.
    EXPECT_NO_THROW(c.SetToday(start + kMaxClimateDays - 1));
    EXPECT_EQ(c.Count(), kMaxClimateDays);
    c.SetRain(3);
    EXPECT_EQ(c.GetRain(), 3);

    // Days before the first day or past the capacity would index outside every per-day array.
    for (const TDateTime bad :
         {start - 1, start - 1000, start + kMaxClimateDays, start + 1e7, std::nan("")}) {
        EXPECT_THROW(c.SetToday(bad), rtl::EModelError) << bad;
        EXPECT_EQ(c.Count(), kMaxClimateDays) << "a refused day leaves the current day";
    }
    EXPECT_THROW(c.GetDate(0), rtl::EModelError);
    EXPECT_THROW(c.GetDate(kMaxClimateDays + 1), rtl::EModelError);
}

TEST(ClimateDerivation, TooManyDaysOrBadRainHoursAreRefused) {
    TClimate c;
    TClimateDates d;
    d.dt_start = EncodeDate(1900, 1, 1);
    d.dt_end = d.dt_start + kMaxClimateDays;  // one day more than the store holds
    c.SetDates(d);
    EXPECT_THROW(c.Init(), rtl::EModelError);
    EXPECT_FALSE(c.ClimateSet());
    c.CalcSummary();
    EXPECT_FALSE(c.Summary().GoodSummary);

    d.dt_end = d.dt_start + kMaxClimateDays - 1;  // exactly full
    c.SetDates(d);
    EXPECT_NO_THROW(c.Init());
    EXPECT_TRUE(c.ClimateSet());

    for (const int hours : {-1, 25, 1000}) {
        auto bad = WithParams([&](TClimateParams& p) { p.RainHours[0] = hours; });
        EXPECT_THROW(Load(*bad, EncodeDate(2001, 1, 1), 10, [](int) { return Day{5}; }), rtl::EModelError)
            << hours;
        EXPECT_FALSE(bad->ClimateSet());
    }
    // By month, only the monthly entries count.
    auto monthly = WithParams([](TClimateParams& p) {
        p.RainHoursFixed = false;
        p.RainHours[0] = 99;
        p.RainHours[3] = 30;
    });
    EXPECT_THROW(Load(*monthly, EncodeDate(2001, 1, 1), 10, [](int) { return Day{5}; }), rtl::EModelError);
}

TEST(ClimateDerivation, HourlyRainFollowsOneDrawPerDay) {
    const TDateTime start = EncodeDate(2003, 1, 1);
    const int days = 400;
    // Mostly dry days; a dry day must still take its draw.
    auto rainOn = [](int i) -> Single { return i % 7 == 3 ? 0.3f * static_cast<Single>(i) : 0.0f; };
    for (const bool fixed : {true, false}) {
        auto c = WithParams([&](TClimateParams& p) {
            p.RainHoursFixed = fixed;
            for (int m = 1; m <= 12; ++m) p.RainHours[m] = m;  // by month: 1..12 hours
        });
        Load(*c, start, days, [&](int i) { return Day{rainOn(i)}; });

        rtl::SetRandSeed(1);
        for (int i = 1; i <= days; ++i) {
            const TDateTime date = start + i - 1;
            const int e = fixed ? 6 : rtl::DecodeDate(date).month;
            const int h0 = RandomIntRange(1, 25 - e);
            ASSERT_GE(h0, 1);
            ASSERT_LE(h0 + e - 1, 24);
            c->SetToday(date);
            const TSubDayArrayS& hours = c->GetRainSubDay();
            double sum = 0;
            for (int h = 1; h <= 24; ++h) {
                const bool wet = h >= h0 && h < h0 + e;
                ASSERT_FLOAT_EQ(hours[h], wet ? rainOn(i) / e : 0) << "day " << i << " hour " << h;
                sum += hours[h];
            }
            ASSERT_NEAR(sum, rainOn(i), 1e-5 * (1 + rainOn(i))) << i;
        }
        // Nothing drew beyond one number per stored day.
        const uint32_t expected = rtl::RandSeed();
        rtl::SetRandSeed(1);
        Load(*c, start, days, [&](int i) { return Day{rainOn(i)}; });
        EXPECT_EQ(rtl::RandSeed(), expected);
    }
}

TEST(ClimateDerivation, RainHoursBounds) {
    const TDateTime start = EncodeDate(2003, 1, 1);
    auto all = WithParams([](TClimateParams& p) { p.RainHours[0] = 24; });
    Load(*all, start, 50, [](int) { return Day{12}; });
    auto none = WithParams([](TClimateParams& p) { p.RainHours[0] = 0; });
    Load(*none, start, 50, [](int) { return Day{12}; });
    for (int i = 1; i <= 50; ++i) {
        all->SetToday(start + i - 1);
        none->SetToday(start + i - 1);
        for (int h = 1; h <= 24; ++h) {
            ASSERT_FLOAT_EQ(all->GetRainSubDay()[h], 0.5f);
            ASSERT_EQ(none->GetRainSubDay()[h], 0);
        }
    }
}

TEST(ClimateDerivation, InitTwiceGivesIdenticalResults) {
    const TDateTime start = EncodeDate(1999, 6, 1);
    const int days = 500;
    auto dayValues = [](int i) {
        const Single s = std::sin(static_cast<Single>(i) * 0.0172f);
        return Day{i % 3 == 0 ? 4.0f + static_cast<Single>(i % 11) : 0.0f, 22 + 8 * s, 9 + 6 * s,
                   (16 + 10 * s) * 1e6f, 1200 + 400 * s};
    };
    TClimate c;
    Load(c, start, days, dayValues);
    std::vector<std::vector<double>> first;
    auto snapshot = [&](TClimate& store) {
        std::vector<std::vector<double>> all;
        for (int i = 1; i <= days; ++i) {
            store.SetToday(start + i - 1);
            std::vector<double> v = {store.GetTmean(),     store.GetTday(),
                                     store.GetTnight(),    store.Getdvp_day(),
                                     store.Getdvp_night(), store.GetRHmn(),
                                     store.GetRHmx(),      store.GetJsPPF(),
                                     store.GetJdPPF(),     static_cast<double>(store.GetSunSecs()),
                                     store.GetEvapDay(),   store.GetTranspC3(),
                                     store.GetTranspC4(),  store.GetFAO56(),
                                     store.GetWS(),        store.GetCO2()};
            for (int h = 1; h <= 24; ++h) v.push_back(store.GetRainSubDay()[h]);
            all.push_back(v);
        }
        return all;
    };
    first = snapshot(c);
    // Draws in between (as a run's fire years would make) do not change the next derivation.
    for (int k = 0; k < 37; ++k) rtl::Random();
    c.Init();
    EXPECT_EQ(snapshot(c), first);
    TClimate other;
    Load(other, start, days, dayValues);
    EXPECT_EQ(snapshot(other), first);
}

TEST(ClimateDerivation, LightBySkyClearness) {
    const TDateTime start = EncodeDate(2001, 1, 1);  // day of year 1 at −37°
    TClimate c;
    c.SetDates(TClimateDates{start, start, 0, 0});
    c.SetToday(start);
    const Single rsClear = c.GetRSclear();
    const int dl = c.GetDayLength();
    const Single sinE = c.GetSinSolarElevation();
    ASSERT_EQ(dl, 52137);
    const Single ppfClear = static_cast<Single>(2.0642201834862384 * rsClear / dl);

    struct Case {
        Single rs;
        int sunSecs;
        Single diffuseShare;
    };
    const Case cases[] = {
        {rsClear, dl, 1},            // clear sky
        {rsClear * 1.5f, dl, 1},     // brighter than clear sky: clamped
        {0, 0, 0},                   // overcast: no sunshine, no diffuse light
        {rsClear / 2, 26068, 0.5f},  // 52137 · 0.5 = 26068.5, halves to even
    };
    for (const Case& k : cases) {
        Load(c, start, 1, [&](int) { return Day{0, 25, 12, k.rs, 1500}; });
        c.SetToday(start);
        EXPECT_EQ(c.GetSunSecs(), k.sunSecs) << k.rs;
        // The direct flux is the clear-sky value whatever the cloud.
        EXPECT_NEAR(c.GetJsPPF(), 0.7 * sinE * ppfClear, 1e-2) << k.rs;
        EXPECT_NEAR(c.GetJdPPF(), (1 - 0.7 * sinE) * ppfClear * k.diffuseShare, 1e-2) << k.rs;
        EXPECT_GT(c.GetJsPPF(), 0);
    }
}

TEST(ClimateDerivation, TemperaturesAndHumidity) {
    const TDateTime start = EncodeDate(2001, 1, 1);
    TClimate c;
    // Day 1: ordinary; day 2: vapour pressure above saturation.
    Load(c, start, 2, [](int i) { return i == 1 ? Day{0, 30, 10, 20e6f, 1000} : Day{0, 12, 8, 5e6f, 5000}; });
    c.SetToday(start);
    EXPECT_FLOAT_EQ(c.GetTmean(), 20);
    EXPECT_FLOAT_EQ(c.GetTday(), 25);
    EXPECT_FLOAT_EQ(c.GetTnight(), 15);
    EXPECT_NEAR(c.Getdvp_day(), SatVapPressure(25) - 1000, 0.01);
    EXPECT_NEAR(c.GetRHmn(), 1000 / SatVapPressure(25), 1e-6);
    EXPECT_NEAR(c.GetRHmx(), 1000 / SatVapPressure(15), 1e-6);
    EXPECT_LT(c.GetRHmn(), c.GetRHmx());
    EXPECT_EQ(c.GetWS(), 2.0f);
    EXPECT_EQ(c.GetCO2(), 380.0f);
    c.SetToday(start + 1);
    EXPECT_EQ(c.Getdvp_day(), 0);
    EXPECT_EQ(c.Getdvp_night(), 0);
    EXPECT_EQ(c.GetRHmn(), 1);
    EXPECT_EQ(c.GetRHmx(), 1);
}

TEST(ClimateDerivation, WindAndCO2KeptWhenNotConstant) {
    const TDateTime start = EncodeDate(2001, 1, 1);
    auto c = WithParams([](TClimateParams& p) {
        p.WS_const = false;
        p.CO2_const = false;
    });
    TClimateDates d{start, start, 0, 0};
    c->SetDates(d);
    c->SetToday(start);
    c->SetWS(4);
    c->SetCO2(550);
    c->SetTmx(25);
    c->SetTmn(10);
    c->SetRS(20e6f);
    c->SetVP(1200);
    c->Init();
    c->SetToday(start);
    EXPECT_EQ(c->GetWS(), 4);
    EXPECT_EQ(c->GetCO2(), 550);
    const Single windy = c->GetEvapDay();
    c->SetWS(0.5f);
    c->Init();
    EXPECT_LT(c->GetEvapDay(), windy) << "still air carries less vapour away";
}

// Evaporation from a wet surface bounds canopy transpiration, a more open (C3) canopy transpires
// more than a C4 one, and a day whose energy balance is negative gives no evaporation at all.
TEST(ClimateDerivation, EvaporationAndTranspiration) {
    const TDateTime start = EncodeDate(2001, 1, 1);
    TClimate c;
    Load(c, start, 2, [](int i) {
        return i == 1 ? Day{0, 32, 16, 28e6f, 1200}  // hot, sunny, dry
                      : Day{0, 18, 12, 8e6f, 1300};  // mild, cloudy, humid
    });
    c.SetToday(start);
    const Single sunnyEvap = c.GetEvapDay(), sunnyFAO = c.GetFAO56();
    EXPECT_GT(c.GetTranspC3(), c.GetTranspC4());
    EXPECT_GT(c.GetEvapDay(), c.GetTranspC3());
    EXPECT_GT(c.GetTranspC4(), 0);
    EXPECT_GT(sunnyFAO, 4);
    EXPECT_LT(sunnyFAO, 12);
    EXPECT_GT(sunnyEvap, 4);
    EXPECT_LT(sunnyEvap, 15);
    c.SetToday(start + 1);
    EXPECT_LT(c.GetEvapDay(), sunnyEvap);
    EXPECT_LT(c.GetFAO56(), sunnyFAO);
    EXPECT_GT(c.GetTranspC3(), c.GetTranspC4());
    // Night-time evaporation is not derived; it keeps what was stored.
    EXPECT_EQ(c.GetEvapNight(), 0);
    c.SetEvapNight(0.4f);
    c.Init();
    c.SetToday(start + 1);
    EXPECT_EQ(c.GetEvapNight(), 0.4f);

    // A clear midwinter day at 65° S in saturated air: the sun barely rises, outgoing long-wave
    // radiation outweighs the little that comes in, and nothing evaporates.
    auto polar = WithParams([](TClimateParams& p) { p.lat = -65; });
    const TDateTime midwinter = EncodeDate(2001, 6, 21);
    polar->SetDates(TClimateDates{midwinter, midwinter, 0, 0});
    polar->SetToday(midwinter);
    ASSERT_GT(polar->GetDayLength(), 0);
    const Single rsClear = polar->GetRSclear();
    Load(*polar, midwinter, 1, [&](int) { return Day{0, -10, -20, rsClear, 1000}; });
    polar->SetToday(midwinter);
    EXPECT_EQ(polar->Getdvp_day(), 0);
    EXPECT_EQ(polar->GetEvapDay(), 0);
    EXPECT_EQ(polar->GetTranspC3(), 0);
    EXPECT_EQ(polar->GetTranspC4(), 0);
    EXPECT_LT(polar->GetFAO56(), 0) << "the reference evapotranspiration is not clipped";
}

TEST(ClimateConductance, AerodynamicAndCanopyFactor) {
    TClimate c;
    EXPECT_FLOAT_EQ(c.AeroConductance(0), 0.002f);
    EXPECT_FLOAT_EQ(c.AeroConductance(2), 0.01f);
    EXPECT_FLOAT_EQ(c.AeroConductance(4), 0.018f);

    struct Case {
        Single J, RH, C, expected;
    };
    const Case cases[] = {
        {400, 0.75f, 380, 1},                         // reference conditions
        {400, 0.9f, 380, 0.9f / 0.75f},               // humid: linear above RH_ref
        {400, 0, 380, 0.6f},                          // dry air: RH_ymn
        {400, 0.75f, 200, 0.2f + 0.8f * 380 / 300},   // CO2 below Cmin uses Cmin
        {400, 0.75f, 760, 0.2f + 0.8f * 0.5f},        // doubled CO2
        {100, 0.75f, 380, 500.0f / 400 * 100 / 200},  // J at KJ
        {0, 0.75f, 380, 0},
    };
    for (const Case& k : cases)
        EXPECT_NEAR(c.CanopyConductanceFactor(k.J, k.RH, k.C), k.expected, 1e-5)
            << k.J << " " << k.RH << " " << k.C;
    // Between 0 and RH_ref the humidity factor rises with exponent 1/(1 − RH_ymn) = 2.5.
    EXPECT_NEAR(c.CanopyConductanceFactor(400, 0.375f, 380), 0.6 + 0.4 * std::pow(0.5, 2.5), 1e-5);

    auto flat = WithParams([](TClimateParams& p) { p.RH_ymn = 1; });
    EXPECT_NEAR(flat->CanopyConductanceFactor(400, 0.375f, 380), 1, 1e-6);
}

namespace {
// Ten or more full years of a synthetic climate whose annual rain is known: every day of year y
// gets rain so that the year's total is total(y).
std::unique_ptr<TClimate> YearsOfRain(int y0, int y1, const std::function<double(int)>& total,
                                      TDateTime start = 0, TDateTime end = 0) {
    auto c = std::make_unique<TClimate>();
    if (start == 0) start = EncodeDate(y0, 1, 1);
    if (end == 0) end = EncodeDate(y1, 12, 31);
    const int days = static_cast<int>(end - start) + 1;
    Load(*c, start, days, [&](int i) {
        const rtl::DateParts p = rtl::DecodeDate(start + i - 1);
        const int doy = DayOfYear(start + i - 1);
        // Rain only on the 1st of each month: 12 wet days a year.
        Day d;
        d.rain = p.day == 1 ? static_cast<Single>(total(p.year) / 12) : 0;
        d.tmx = 25 + static_cast<Single>(p.year % 7) - (doy == 200 ? 40 : 0);
        d.tmn = 5 + static_cast<Single>(p.year % 5);
        d.rs = 15e6f + static_cast<Single>(p.month * 100 + p.day) * 1e3f;
        return d;
    });
    c->CalcSummary();
    return c;
}
}  // namespace

TEST(ClimateSummary, TenFullYearsGiveAGoodSummary) {
    // Annual totals 500, 900, 300, ... : a permutation of 100 · (1..10).
    const int order[] = {5, 9, 3, 10, 1, 7, 2, 8, 4, 6};
    auto total = [&](int y) { return 100.0 * order[y - 1991]; };
    auto c = YearsOfRain(1991, 2000, total);
    const TClimateSummary& s = c->Summary();
    ASSERT_TRUE(s.GoodSummary);
    EXPECT_EQ(c->Dates().yr_start, 1991);
    EXPECT_EQ(c->Dates().yr_end, 2000);
    for (int y = 1991; y <= 2000; ++y) EXPECT_NEAR(s.yrRain[y], total(y), 1e-2) << y;
    EXPECT_EQ(s.yrRain[1990], 0);
    // Mean, min, then the percentiles at index (p − 1) · 9/99 rounded: P5 → 0, P10 → 1, P25 → 2,
    // P50 → 4.45 → 4 (the fifth smallest), P75 → 7, P90 → 8, P95 → 9; max.
    const int expected[] = {550, 100, 100, 200, 300, 500, 800, 900, 1000, 1000};
    for (int q = 0; q < 10; ++q) EXPECT_EQ(s.yrRainStats[q], expected[q]) << q;
    // Each month gets a twelfth of the year.
    for (int m = 1; m <= 12; ++m) {
        EXPECT_NEAR(s.pcRain[m][0], 550.0 / 12, 1e-3) << m;
        EXPECT_NEAR(s.pcRain[m][1], 100.0 / 12, 1e-3) << m;
        EXPECT_NEAR(s.pcRain[m][5], 500.0 / 12, 1e-3) << m;
        EXPECT_NEAR(s.pcRain[m][9], 1000.0 / 12, 1e-3) << m;
        EXPECT_NEAR(s.mnthRain[1995][m], 100.0 / 12, 1e-3) << m;
    }
    // Monthly temperature sums: January of 1995 has Tmean = ((5 + 0) + (25 + 0)) / 2 = 15 for 31 days.
    EXPECT_NEAR(s.mnthTsum[1995][1], 15 * 31, 1e-2);
    double meanTsum = 0;
    for (int y = 1991; y <= 2000; ++y) meanTsum += (5 + y % 5 + 25 + y % 7) / 2.0 * 31;
    EXPECT_NEAR(s.mn_avTsum[1], meanTsum / 10, 1e-2);

    // Day-of-year extremes and means. Day 200 has a maximum below 0 in every year: it stays 0.
    EXPECT_EQ(s.mxTmx[200], 0);
    EXPECT_EQ(s.mxTmx[10], 25 + 6);  // the largest of 25 + y mod 7
    EXPECT_EQ(s.mnTmn[10], 5);
    EXPECT_NEAR(s.avTmn[10], 5 + 2, 1e-4);  // y mod 5 averages 2 over 1991..2000
    // Radiation follows the calendar date. Positions count from 1 January, so in the leap years
    // (1992, 1996, 2000) position 100 is 9 April instead of 10 April, and position 365 is
    // 30 December; their 31 December takes no part.
    EXPECT_FLOAT_EQ(s.avRSmx[100], 15e6f + 410e3f);
    EXPECT_FLOAT_EQ(s.avRSmn[100], 15e6f + 409e3f);
    EXPECT_NEAR(s.avRSmean[100], 15e6 + (7 * 410e3 + 3 * 409e3) / 10, 2);
    EXPECT_FLOAT_EQ(s.avRSmx[365], 15e6f + 1231e3f);
    EXPECT_FLOAT_EQ(s.avRSmn[365], 15e6f + 1230e3f);
    EXPECT_FLOAT_EQ(s.avRSmn[60], 15e6f + 229e3f);  // 29 February
    EXPECT_GT(s.avFAO56[15], 0);
    EXPECT_GT(s.avTranspC3[15], s.avTranspC4[15]);
}

TEST(ClimateSummary, FewerThanTenYearsOrYearsOutOfRange) {
    auto nine = YearsOfRain(1991, 1999, [](int y) { return 100.0 * (y - 1990); });
    EXPECT_FALSE(nine->Summary().GoodSummary);
    EXPECT_EQ(nine->Summary().yrRain[1995], 0) << "a summary that is not good stays all zero";
    EXPECT_EQ(nine->Summary().yrRainStats[0], 0);

    // Ten calendar years, but starting on 2 January leaves nine full ones.
    auto shifted = YearsOfRain(
        1991, 2000, [](int) { return 600.0; }, EncodeDate(1991, 1, 2));
    EXPECT_EQ(shifted->Dates().yr_start, 1992);
    EXPECT_FALSE(shifted->Summary().GoodSummary);

    // Mid-year start and end: the full years inside are counted.
    auto midYear = YearsOfRain(
        1990, 2001, [](int) { return 600.0; }, EncodeDate(1990, 7, 1), EncodeDate(2001, 6, 30));
    EXPECT_TRUE(midYear->Summary().GoodSummary);
    EXPECT_EQ(midYear->Summary().yrRainStats[5], 600);
    EXPECT_EQ(midYear->Summary().yrRain[1990], 0);

    // The statistics are kept by calendar year 1901..2100; other years make no summary.
    auto early = YearsOfRain(1890, 1905, [](int) { return 600.0; });
    EXPECT_FALSE(early->Summary().GoodSummary);
    auto late = YearsOfRain(2095, 2110, [](int) { return 600.0; });
    EXPECT_FALSE(late->Summary().GoodSummary);
}

TEST(ClimateDerivation, FloatingPointFaultIsAModelError) {
    const TDateTime start = EncodeDate(2001, 1, 1);
    TClimate c;
    // A negative vapour pressure has no square root in the long-wave balance.
    EXPECT_THROW(Load(c, start, 3,
                      [](int i) {
                          return Day{0, 20, 10, 15e6f, i == 2 ? -100.0f : 1000.0f};
                      }),
                 rtl::EModelError);
    EXPECT_FALSE(c.ClimateSet());

    // A sound derivation leaves the flags the caller had raised for the caller's own check.
    rtl::ClearFloatingPointFlags();
    std::feraiseexcept(FE_DIVBYZERO);
    EXPECT_NO_THROW(Load(c, start, 3, [](int) { return Day{}; }));
    EXPECT_TRUE(c.ClimateSet());
    EXPECT_TRUE(std::fetestexcept(FE_DIVBYZERO));
    rtl::ClearFloatingPointFlags();
}

TEST(ClimateSiteTables, CopyTakesParametersOnly) {
    auto equator = WithParams([](TClimateParams& p) {
        p.lat = 0;
        p.gcC3 = 0.02f;
    });
    TClimate c;
    c.Copy(*equator);
    EXPECT_EQ(c.Params().lat, 0);
    EXPECT_EQ(c.Params().gcC3, 0.02f);
    EXPECT_EQ(DayLengthAt(c, 355), 52335) << "the site tables stay those of the old latitude";
    c.SetParams(c.Params());
    EXPECT_EQ(DayLengthAt(c, 355), 43200);
}

// The canopy conductances the store transpires with by default: 0.015 m/s for C3 and 0.01 m/s for
// C4 canopies. Evaporation from a wet surface and a canopy's transpiration share the energy and
// vapour terms, so their ratio r gives the canopy conductance back as
// gc = γ·ga / ((Δ + γ)·(1/r − 1)), whatever the day's radiation and vapour deficit.
TEST(ClimateDerivation, DefaultCanopyConductancesComeBackFromTheTranspiration) {
    const TDateTime start = EncodeDate(2001, 1, 1);
    TClimate c;
    Load(c, start, 40, [](int i) {
        return Day{0, 22.0f + i % 13, 8.0f + i % 7, (12 + i % 17) * 1e6f, 700.0f + 40 * (i % 9)};
    });
    const TClimateParams& p = c.Params();
    int days = 0;
    for (int i = 1; i <= 40; ++i) {
        c.SetToday(start + i - 1);
        const double evap = c.GetEvapDay();
        if (evap < 1) continue;
        const double delta = SatVapPressureSlope(c.GetTday());
        const double gamma = 1010.0 * c.Patm() / 1523900;
        const double ga = p.ga_0 + (double(p.ga_ref) - p.ga_0) * c.GetWS() / 2;
        const auto conductance = [&](double transp) {
            return gamma * ga / ((delta + gamma) * (evap / transp - 1));
        };
        EXPECT_NEAR(conductance(c.GetTranspC3()), 0.015, 0.015 * 1e-4) << "day " << i;
        EXPECT_NEAR(conductance(c.GetTranspC4()), 0.01, 0.01 * 1e-4) << "day " << i;
        ++days;
    }
    EXPECT_GT(days, 30);
}
