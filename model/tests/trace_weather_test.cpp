// The climate store's daily weather derivation against an independent transcription, on every
// day of two real 30-year climates (a subtropical and a temperate one) with the default
// parameters and with rain spread by month, wind from the store and other conductances.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "model/climate.h"
#include "model/routines.h"
#include "model/testing/silo_test_data.h"
#include "platform/rtl/dates.h"
#include "platform/rtl/random.h"
#include "reference_weather.h"
#include "trace_tally.h"

using namespace model;

namespace {

struct Site {
    const char* file;
    int firstYear, lastYear;
};

// Month-by-month rain hours over the whole range 0..24, the wind as stored (0 in SILO files, so
// still air) and other canopy conductances.
TClimateParams Variant(TClimateParams p) {
    const int hours[13] = {6, 0, 1, 2, 3, 5, 8, 12, 16, 20, 23, 24, 4};
    for (int m = 0; m <= 12; ++m) p.RainHours[m] = hours[m];
    p.RainHoursFixed = false;
    p.WS_const = false;
    p.CO2_const = false;
    p.gcC3 = 0.02f;
    p.gcC4 = 0.006f;
    p.Js_frac_clear = 0.65f;
    return p;
}

void TraceClimate(TClimate& c, const std::string& label, trace::Tally& t) {
    const TClimateParams& p = c.Params();
    // The derivation reseeds the generator and draws one start hour a day, in day order.
    rtl::SetRandSeed(1);
    const int days = static_cast<int>(c.Dates().dt_end - c.Dates().dt_start) + 1;
    for (int i = 1; i <= days; ++i) {
        const TDateTime date = c.Dates().dt_start + i - 1;
        c.SetToday(date);
        const rtl::DateParts dp = rtl::DecodeDate(date);
        reference::WeatherDayIn in;
        in.Rain = c.GetRain();
        in.RS = c.GetRS();
        in.Tmn = c.GetTmn();
        in.Tmx = c.GetTmx();
        in.VP = c.GetVP();
        in.WS = c.GetWS();
        in.CO2 = c.GetCO2();
        in.RSclear = c.GetRSclear();
        in.SinSolarElevation = c.GetSinSolarElevation();
        in.DayLength = c.GetDayLength();
        in.Patm = c.Patm();
        in.month = dp.month;
        const int e = reference::WeatherRainHours(p, dp.month);
        in.h0 = RandomIntRange(1, 25 - e);
        const reference::WeatherDayOut r = reference::WeatherDeriveDay(p, in);

        const std::string where = label + " " + std::to_string(dp.year * 10000 + dp.month * 100 + dp.day);
        const char* R = "weather";
        for (int h = 1; h <= 24; ++h) t.Exact(R, "RainSubDay", c.GetRainSubDay()[h], r.RainSubDay[h], where);
        t.Exact(R, "Tmean", c.GetTmean(), r.Tmean, where);
        t.Exact(R, "Tday", c.GetTday(), r.Tday, where);
        t.Exact(R, "Tnight", c.GetTnight(), r.Tnight, where);
        t.Exact(R, "WS", c.GetWS(), r.WS, where);
        t.Exact(R, "CO2", c.GetCO2(), r.CO2, where);
        t.Exact(R, "SunSecs", c.GetSunSecs(), r.SunSecs, where);
        t.Near(R, "JsPPF", c.GetJsPPF(), r.JsPPF, where);
        t.Near(R, "JdPPF", c.GetJdPPF(), r.JdPPF, where);
        t.Near(R, "dvp_day", c.Getdvp_day(), r.dvp_day, where, SatVapPressure(r.Tday));
        t.Near(R, "dvp_night", c.Getdvp_night(), r.dvp_night, where, SatVapPressure(r.Tnight));
        t.Near(R, "RHmn", c.GetRHmn(), r.RHmn, where);
        t.Near(R, "RHmx", c.GetRHmx(), r.RHmx, where);
        // The energy terms cancel in part: judge them against the day's radiation term.
        const double scale = 1e-6 * in.RS;
        t.Near(R, "EvapDay", c.GetEvapDay(), r.EvapDay, where, scale);
        t.Near(R, "TranspC3", c.GetTranspC3(), r.TranspC3, where, scale);
        t.Near(R, "TranspC4", c.GetTranspC4(), r.TranspC4, where, scale);
        t.Near(R, "FAO56", c.GetFAO56(), r.FAO56, where, scale);

        t.Branch("weather day");
        t.Branch("weather wet day", in.Rain > 0);
        t.Branch("weather rain over 0 hours", e == 0);
        t.Branch("weather rain over 24 hours", e == 24);
        t.Branch("weather clear sky (RS >= RSclear)", in.RS >= in.RSclear);
        t.Branch("weather no radiation", in.RS == 0);
        t.Branch("weather saturated by day (dvp 0)", r.dvp_day == 0);
        t.Branch("weather saturated by night (dvp 0)", r.dvp_night == 0);
        t.Branch("weather evaporation clipped at 0", r.EvapDay == 0);
        t.Branch("weather transpiration clipped at 0", r.TranspC3 == 0);
        t.Branch("weather reference ET negative", r.FAO56 < 0);
        t.Branch("weather still air (WS from store)", !p.WS_const);
    }
}

class WeatherTrace : public ::testing::TestWithParam<Site> {};

TEST_P(WeatherTrace, DerivedDaysMatchTheIndependentTranscription) {
    const Site& site = GetParam();
    const auto c = silo_test::LoadClimate(
        silo_test::ReadSilo(silo_test::ClimateFile(site.file), site.firstYear, site.lastYear),
        {.summary = false});
    trace::Tally t;
    TraceClimate(*c, "default", t);
    c->SetParams(Variant(c->Params()));
    c->Init();
    TraceClimate(*c, "variant", t);
    if (std::getenv("ZELTO_PRINT_TRACE")) t.Print(site.file);
    EXPECT_EQ(t.Failures(), 0);
    // The samples covered the branches that matter.
    EXPECT_GT(t.Branches("weather wet day"), 300);
    EXPECT_GT(t.Branches("weather clear sky (RS >= RSclear)"), 0);
    EXPECT_GT(t.Branches("weather rain over 24 hours"), 0);
}

// Days real weather seldom gives: dark, frozen and humid winter days at a high latitude on which
// the net radiation is negative (evaporation and transpiration clipped at 0, a negative reference
// evapotranspiration), vapour pressure above saturation, no radiation at all.
TEST(WeatherTraceExtremes, ClippedAndSaturatedDaysMatchTheIndependentTranscription) {
    silo_test::SiloFile f;
    f.lat = -60;
    f.elevation = 1500;
    int n = 0;
    for (TDateTime d = rtl::EncodeDate(2001, 1, 1); d <= rtl::EncodeDate(2001, 12, 31); d += 1, ++n) {
        silo_test::SiloDay day;
        day.date = d;
        day.tmn = -15 + (n % 7);
        day.tmx = day.tmn + (n % 3) * 4;
        day.rain = n % 4 == 0 ? 3.5 * (n % 5) : 0;
        day.radiation = n % 5 == 0 ? 0 : 0.5 * (n % 11);
        // hPa: far above and far below saturation, and just above it on the clear days.
        day.vp = n % 5 == 1 ? 6 : n % 2 == 0 ? 20 : 1;
        f.days.push_back(day);
    }
    const auto c = silo_test::LoadClimate(f, {.summary = false});
    // Every fifth day exactly clear: the longwave loss of a clear sky exceeds the little
    // radiation of a polar winter day.
    for (int i = 0; i < n; i += 5) {
        c->SetToday(f.days[i + 1].date);
        c->SetRS(c->GetRSclear());
    }
    c->Init();
    trace::Tally t;
    TraceClimate(*c, "extremes", t);
    c->SetParams(Variant(c->Params()));
    c->Init();
    TraceClimate(*c, "extremes variant", t);
    if (std::getenv("ZELTO_PRINT_TRACE")) t.Print("extremes");
    EXPECT_EQ(t.Failures(), 0);
    EXPECT_GT(t.Branches("weather evaporation clipped at 0"), 0);
    EXPECT_GT(t.Branches("weather transpiration clipped at 0"), 0);
    EXPECT_GT(t.Branches("weather reference ET negative"), 0);
    EXPECT_GT(t.Branches("weather saturated by day (dvp 0)"), 0);
    EXPECT_GT(t.Branches("weather no radiation"), 0);
}

INSTANTIATE_TEST_SUITE_P(
    RealClimates, WeatherTrace,
    ::testing::Values(Site{"dalby.silo.txt", 1971, 2000}, Site{"ruakura.silo.txt", 1986, 2015}),
    [](const ::testing::TestParamInfo<Site>& testInfo) {
        return std::string(testInfo.param.file).substr(0, std::string(testInfo.param.file).find('.'));
    });

}  // namespace
