#pragma once
// Second transcription of the daily weather derivation, typed from the description of the
// climate store alone: one stored day's observations and the site tables of its day of year in,
// the derived values out. The trace tests compare the climate store with it.
//
// Arithmetic: each expression in long double, rounded to float where its value is kept.
#include <algorithm>
#include <cmath>

#include "model/climate.h"
#include "model/types.h"

namespace reference {

using model::Single;
using Ext = long double;

struct WeatherDayIn {
    Single Rain = 0, RS = 0, Tmn = 0, Tmx = 0, VP = 0, WS = 0, CO2 = 0;
    // Site tables of the day of year.
    Single RSclear = 0, SinSolarElevation = 0;
    int DayLength = 0;
    Single Patm = 0;
    int month = 1;
    // The start hour of the rain, drawn by the caller with the model's generator (one draw for
    // every day, rain or not).
    int h0 = 1;
};

struct WeatherDayOut {
    model::TSubDayArrayS RainSubDay{};
    Single JsPPF = 0, JdPPF = 0;
    int SunSecs = 0;
    Single Tmean = 0, Tday = 0, Tnight = 0, WS = 0, CO2 = 0;
    Single dvp_day = 0, RHmn = 0, dvp_night = 0, RHmx = 0;
    Single EvapDay = 0, TranspC3 = 0, TranspC4 = 0, FAO56 = 0;
};

inline int WeatherRainHours(const model::TClimateParams& p, int month) {
    return p.RainHoursFixed ? p.RainHours[0] : p.RainHours[month];
}

inline Single WeatherAeroConductance(const model::TClimateParams& p, Single WS) {
    return static_cast<Single>(Ext(p.ga_0) + (Ext(p.ga_ref) - p.ga_0) * WS / 2);
}

inline WeatherDayOut WeatherDeriveDay(const model::TClimateParams& p, const WeatherDayIn& in) {
    WeatherDayOut o;
    // Hourly rain: e consecutive hours from h0, each Rain/e.
    const int e = WeatherRainHours(p, in.month);
    for (int h = in.h0; h <= in.h0 + e - 1 && e > 0; ++h)
        o.RainSubDay[h] = static_cast<Single>(Ext(in.Rain) / e);

    // Light.
    const Ext DL = in.DayLength;
    const Single PPFclear = static_cast<Single>(2.0642201834862384L * in.RSclear / DL);
    const Single tr = std::min(1.0f, static_cast<Single>(Ext(in.RS) / in.RSclear));
    o.JsPPF = static_cast<Single>(Ext(p.Js_frac_clear) * in.SinSolarElevation * PPFclear);
    o.JdPPF = static_cast<Single>((1 - Ext(p.Js_frac_clear) * in.SinSolarElevation) * PPFclear * tr);
    o.SunSecs = static_cast<int>(std::nearbyint(DL * tr));

    // Temperatures.
    o.Tmean = static_cast<Single>((Ext(in.Tmn) + in.Tmx) / 2);
    o.Tday = static_cast<Single>((Ext(o.Tmean) + in.Tmx) / 2);
    o.Tnight = static_cast<Single>((Ext(in.Tmn) + o.Tmean) / 2);
    o.WS = p.WS_const ? p.WS_const_value : in.WS;
    o.CO2 = p.CO2_const ? p.CO2_const_value : in.CO2;

    // Humidity by day and by night.
    Single es = model::SatVapPressure(o.Tday);
    o.dvp_day = std::max(0.0f, static_cast<Single>(Ext(es) - in.VP));
    o.RHmn = std::min(1.0f, static_cast<Single>(Ext(in.VP) / es));
    es = model::SatVapPressure(o.Tnight);
    o.dvp_night = std::max(0.0f, static_cast<Single>(Ext(es) - in.VP));
    o.RHmx = std::min(1.0f, static_cast<Single>(Ext(in.VP) / es));

    // Net radiation over the daylight period.
    const Ext Tk = Ext(o.Tday) + 273.15L;
    const Single Rnl = static_cast<Single>(
        5.67e-8L * Tk * Tk * Tk * Tk * (0.34L - 0.14L * std::sqrt(Ext(in.VP) / 1000)) * (1.35L * tr - 0.35L));
    const Single Rn = static_cast<Single>(0.77L * in.RS - DL * Rnl);

    const Single delta = model::SatVapPressureSlope(o.Tday);
    const Single gamma = static_cast<Single>(1010 * Ext(in.Patm) / 1523900);
    const Single ga = WeatherAeroConductance(p, o.WS);
    const Single rho = model::AirDensity(o.Tday);
    const Single A = static_cast<Single>(1010 * Ext(rho) * ga * o.dvp_day * DL);

    const Ext num = Ext(delta) * Rn + A;
    o.EvapDay =
        std::max(0.0f, static_cast<Single>(Ext(ga) * num / (2450000 * (Ext(delta) * ga + Ext(gamma) * ga))));
    auto transp = [&](Single gc) {
        const Ext g = gc;
        return std::max(
            0.0f, static_cast<Single>(Ext(ga) * g * num /
                                      (2450000 * (Ext(gamma) * ga * (Ext(ga) + g) + Ext(delta) * ga * g))));
    };
    o.TranspC3 = transp(p.gcC3);
    o.TranspC4 = transp(p.gcC4);
    o.FAO56 = static_cast<Single>(
        (0.408L * delta * Rn * 1e-6L + Ext(gamma) * (2.7L / (Ext(o.Tday) + 273)) * o.dvp_day * DL / 86400) /
        (Ext(delta) + 2.02L * gamma));
    return o;
}

}  // namespace reference
