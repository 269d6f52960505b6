/*
 * Turns stored daily weather into the light, humidity, radiation and evaporation of each day, and
 * condenses whole calendar years into a summary. SetParams builds sun tables by day of year,
 * SetDates gives each store index its date, and Init runs DeriveDay over the stored days, which
 * looks up those tables. CalcSummary then reads the derived series, so parameters, dates and raw
 * weather must be in place before Init, and Init must have run before CalcSummary. Store indices
 * start at 1, the day of dt_start, and are separate from days of the year.
 */
#include "model/climate.h"

#include <cfenv>
#include <cmath>
#include <exception>
#include <string>
#include <vector>

#include "model/routines.h"
#include "platform/rtl/dates.h"
#include "platform/rtl/random.h"

namespace model {

namespace {

constexpr Extended kPi = 3.14159265358979323846264338327950288L;

// The ten statistics of the rain summaries: mean, minimum, seven percentiles, maximum. The
// percentiles sort `values` in place.
void RainStatistics(std::vector<double>& values, double (&stats)[10]) {
    // At least one value is needed, since values[0] is read before the loop.
    double sum = 0, lo = values[0], hi = values[0];
    for (const double v : values) {
        sum += v;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    // Percentile is given the highest index, not the count: ten years pass 9.
    const int high = static_cast<int>(values.size()) - 1;
    stats[0] = sum / static_cast<double>(values.size());
    stats[1] = lo;
    const int percentiles[] = {5, 10, 25, 50, 75, 90, 95};
    for (int i = 0; i < 7; ++i) stats[2 + i] = Percentile(values.data(), high, percentiles[i]);
    stats[9] = hi;
}

}  // namespace

// The sun tables are filled from the default parameters at once, so they hold values before a
// caller sets its own.
TClimate::TClimate() { SetParams(TClimateParams{}); }

// Hands a valid day back unchanged, so the check can sit inside an expression; 0 and
// kMaxClimateDays + 1 both throw.
int TClimate::CheckedDay(int day) {
    if (day < 1 || day > kMaxClimateDays)
        throw rtl::EModelError("Climate day " + std::to_string(day) + " outside the store's days 1.." +
                               std::to_string(kMaxClimateDays));
    return day;
}

void TClimate::RaiseNoDayOfYear() {
    throw rtl::EModelError("The climate store has no current day");
}

// The pressure and the sun tables depend on these parameters, so they are rebuilt here whenever
// the parameters are replaced.
void TClimate::SetParams(const TClimateParams& value) {
    FParams = value;
    // Pressure falls linearly with elevation from 101325 Pa: where Patm_sf times elevation is 0.1,
    // it is 91192.5 Pa.
    FPatm = static_cast<Single>((1.0L - static_cast<Extended>(FParams.Patm_sf) * FParams.elevation) * 101325.0L);

    const Single phi = static_cast<Single>(static_cast<Extended>(FParams.lat) * kPi / 180.0L);
    const Extended sinPhi = std::sin(static_cast<Extended>(phi));
    const Extended cosPhi = std::cos(static_cast<Extended>(phi));
    for (int d = 1; d <= kDaysOfYear; ++d) {
        // The declination in radians: a sine of one cycle in 365 days that crosses 0 on day 81 and
        // peaks at about 0.408, or 23.4 degrees.
        const Single decl = static_cast<Single>(0.4084070449666731L * std::sin(0.01721420632103996L * (d - 81)));
        const Extended sinDecl = std::sin(static_cast<Extended>(decl));
        const Extended cosDecl = std::cos(static_cast<Extended>(decl));
        const Extended x = -sinPhi * (sinDecl / cosDecl) / cosPhi;
        // Sunset hour angle, arccos x. Inside the polar circles |x| exceeds 1 on days when the sun
        // does not rise (x ≥ 1) or does not set (x ≤ −1).
        Extended omega;
        if (x >= 1) {
            omega = 0;
        } else if (x <= -1) {
            omega = kPi;
        } else if (x == 0) {
            // Kept apart because the arctangent below divides by x. At the equator, or with a
            // declination of 0, this gives 43200 s of daylight.
            omega = kPi / 2;
        } else {
            // The arctangent gives arccos x directly for positive x, but an angle too small by pi
            // for negative x. For x = -0.5 it yields -pi/3, which becomes 2 pi/3 and so 57600 s of
            // daylight.
            omega = std::atan(std::sqrt(1.0L - x * x) / x);
            if (omega < 0) omega += kPi;
        }
        FDayLength[d] = static_cast<int>(rtl::Round(86400.0L * omega / kPi));
        FSinSolarElevation[d] = static_cast<Single>(sinPhi * sinDecl + cosPhi * cosDecl);
        FIpNoon[d] = static_cast<Single>(static_cast<Extended>(FParams.tau) * 1367.0L * FSinSolarElevation[d]);
        // The factor is 2/pi, the mean of a half sine wave relative to its peak at noon.
        FIpMean[d] = static_cast<Single>(0.6366197723675814L * FIpNoon[d]);
        FRSclear[d] = static_cast<Single>(static_cast<Extended>(870.2592f) * FSinSolarElevation[d] * FParams.tau *
                                          FDayLength[d]);
    }
    // The declination repeats after 365 days, so day 366 has day 1's sun.
    FDayLength[366] = FDayLength[1];
    FIpNoon[366] = FIpNoon[1];
    FIpMean[366] = FIpMean[1];
    FRSclear[366] = FRSclear[1];
}

void TClimate::Copy(const TClimate& source) { FParams = source.FParams; }

// Counts both end days, so 1 January to 31 December of a common year is 365. A range beyond the
// store returns one more than its limit, which lets Init tell too long from full without casting a
// huge number.
int64_t TClimate::StoredDays() const {
    const double n = std::trunc(FDates.dt_end) - std::trunc(FDates.dt_start) + 1;
    // The negated test also catches a NaN, which then counts as no days, just as an end before the
    // start does.
    if (!(n >= 1)) return 0;
    if (n > kMaxClimateDays) return kMaxClimateDays + 1;
    return static_cast<int64_t>(n);
}

// A year cut short at either end is left out: 15 March 2001 to 30 June 2010 gives 2002 to 2009.
// Without any full year yr_end falls below yr_start.
void TClimate::DeriveFullYears() {
    const rtl::DateParts first = rtl::DecodeDate(FDates.dt_start);
    const rtl::DateParts last = rtl::DecodeDate(FDates.dt_end);
    FDates.yr_start = static_cast<uint16_t>(first.month == 1 && first.day == 1 ? first.year : first.year + 1);
    FDates.yr_end = static_cast<uint16_t>(last.month == 12 && last.day == 31 ? last.year : last.year - 1);
}

void TClimate::SetDates(const TClimateDates& value) {
    // Assigned first, because StoredDays and DeriveFullYears work from FDates and not from the
    // argument.
    FDates = value;
    // The import stores the start before it knows the end, so the range may still be empty or
    // too long here; only the days the store can hold get a date.
    const int64_t n = std::min<int64_t>(StoredDays(), kMaxClimateDays);
    for (int i = 1; i <= n; ++i) FDate[i] = static_cast<Single>(FDates.dt_start + i - 1);
    DeriveFullYears();
}

void TClimate::SetToday(TDateTime date) {
    // Truncation drops the time of day, so any hour of the first day counts as 1. The check comes
    // before the assignments, so a refused date leaves the previous current day as it was.
    const double count = std::trunc(date) - std::trunc(FDates.dt_start) + 1;
    if (!(count >= 1 && count <= kMaxClimateDays))
        throw rtl::EModelError("The date lies outside the climate store, which holds " +
                               std::to_string(kMaxClimateDays) + " days from its first day");
    Fdoy = DayOfYear(date);
    FToday = date;
    Fcount = static_cast<int>(count);
}

Single TClimate::AeroConductance(Single WS) const {
    // Linear in wind speed: ga_0 in still air, ga_ref at 2 m/s, and extrapolated beyond that.
    return static_cast<Single>(FParams.ga_0 + (static_cast<Extended>(FParams.ga_ref) - FParams.ga_0) * WS / 2.0L);
}

// A product of light, humidity and CO2 responses, each equal to 1 at its reference (JS_ref, RH_ref
// and 380), so the factor is 1 when all three are met.
Single TClimate::CanopyConductanceFactor(Single J, Single RH, Single C) const {
    const TClimateParams& p = FParams;
    const Extended fJ = (static_cast<Extended>(p.JS_ref) + p.KJ) / p.JS_ref * J / (static_cast<Extended>(p.KJ) + J);
    // This exponent gives the curve below RH_ref the slope 1/RH_ref where it meets the straight
    // line above, so the two join without a kink. With RH_ymn at 0.5 it is 2, and half of RH_ref
    // yields 0.625. The test avoids dividing by 0 as RH_ymn nears 1.
    const Extended e = p.RH_ymn < 0.99999f ? 1.0L / (1.0L - p.RH_ymn) : 1.0L;
    const Extended fRH = RH >= p.RH_ref ? static_cast<Extended>(RH) / p.RH_ref
                                        : p.RH_ymn + (1.0L - p.RH_ymn) * std::pow(static_cast<Extended>(RH) / p.RH_ref, e);
    // The floor Cmin bounds the response, which would otherwise grow without limit as CO2 falls
    // towards 0.
    const Extended Cp = std::max(p.Cmin, C);
    return static_cast<Single>((p.C_ymn + (1.0L - p.C_ymn) * 380.0L / Cp) * fJ * fRH);
}

// Works on store index i, whose rain, radiation, temperatures and vapour pressure must already be
// filled, and takes the sun from the tables by day of year. It also moves Fdoy to that day.
void TClimate::DeriveDay(int i, TDateTime date) {
    const TClimateParams& p = FParams;
    const int d = DayOfYear(date);
    Fdoy = d;

    // Hourly rain: the day's rain spread evenly over consecutive hours from a random start hour.
    // Every day draws, dry or not, so the sequence of start hours does not depend on the rain.
    const int month = rtl::DecodeDate(date).month;
    // Entry 0 holds the fixed count, entries 1 to 12 those of the months.
    const int e = p.RainHoursFixed ? p.RainHours[0] : p.RainHours[month];
    // A start no later than 25 - e keeps the last wet hour, h0 + e - 1, within 24: six hours of
    // rain start at hour 19 at the latest.
    const int h0 = RandomIntRange(1, 25 - e);
    TSubDayArrayS& hourly = FRainSubDay[i];
    hourly.fill(0.0f);
    for (int h = h0; h < h0 + e; ++h) hourly[h] = static_cast<Single>(static_cast<Extended>(FRain[i]) / e);

    // Light. The direct flux is the clear-sky value; cloudiness shortens the sunshine and lowers
    // the diffuse flux. A day without sunrise has no clear-sky light to divide.
    const int dayLength = FDayLength[d];
    const Single RSclear = FRSclear[d];
    const Single sinElev = FSinSolarElevation[d];
    const Single RS = FRS[i];
    const Single PPFclear =
        dayLength > 0 ? static_cast<Single>(2.0642201834862384L * RSclear / dayLength) : 0.0f;
    // The share of clear-sky radiation that arrived, held at 1 at most; without clear-sky light it
    // is 1, which avoids a division by 0.
    const Single tr = RSclear <= 0 || RS >= RSclear ? 1.0f : static_cast<Single>(static_cast<Extended>(RS) / RSclear);
    FJsPPF[i] = static_cast<Single>(static_cast<Extended>(p.Js_frac_clear) * sinElev * PPFclear);
    // Direct and diffuse light share out the clear-sky flux. With a direct share of 0.4, the
    // diffuse one is 0.6 under a clear sky and 0.3 at tr = 0.5, where 43200 s of daylight also
    // count as 21600 s of sun.
    FJdPPF[i] = static_cast<Single>((1.0L - static_cast<Extended>(p.Js_frac_clear) * sinElev) * PPFclear * tr);
    FSunSecs[i] = static_cast<int>(rtl::Round(static_cast<Extended>(dayLength) * tr));

    // Temperatures.
    const Single Tmn = FTmn[i];
    const Single Tmx = FTmx[i];
    FTmean[i] = static_cast<Single>((static_cast<Extended>(Tmn) + Tmx) / 2);
    const Single Tmean = FTmean[i];
    // Day and night temperatures lie halfway from the mean to each extreme: 10 and 20 degrees give
    // a mean of 15, a day of 17.5 and a night of 12.5.
    FTday[i] = static_cast<Single>((static_cast<Extended>(Tmean) + Tmx) / 2);
    FTnight[i] = static_cast<Single>((static_cast<Extended>(Tmn) + Tmean) / 2);
    const Single Tday = FTday[i];

    // Must precede the conductance below, which reads FWS. The constants overwrite the stored
    // weather, so switching them off later does not bring the old values back.
    if (p.WS_const) FWS[i] = p.WS_const_value;
    if (p.CO2_const) FCO2[i] = p.CO2_const_value;

    // Humidity by day and by night.
    const Single VP = FVP[i];
    // One vapour pressure serves day and night, and only the saturation pressure changes with
    // temperature. At 2000 Pa saturation and 1500 Pa vapour the deficit is 500 Pa and the humidity
    // 0.75; the limits keep supersaturated air at 0 and 1.
    Single es = SatVapPressure(Tday);
    Fdvp_day[i] = static_cast<Single>(std::max(0.0L, static_cast<Extended>(es) - VP));
    FRHmn[i] = static_cast<Single>(std::min(1.0L, static_cast<Extended>(VP) / es));
    es = SatVapPressure(FTnight[i]);
    Fdvp_night[i] = static_cast<Single>(std::max(0.0L, static_cast<Extended>(es) - VP));
    FRHmx[i] = static_cast<Single>(std::min(1.0L, static_cast<Extended>(VP) / es));
    const Single dvp = Fdvp_day[i];

    // Net radiation over the daylight period, with the daytime temperature.
    const Extended TK = static_cast<Extended>(Tday) + 273.15L;
    // Longwave loss in W/m²: black-body emission, reduced by vapour (Pa turned into kPa) and by
    // cloud. The cloud term is 1 under a clear sky and 0.325 at tr = 0.5.
    const Single Rnl = static_cast<Single>(5.67e-8L * (TK * TK) * (TK * TK) *
                                           (0.34L - 0.14L * std::sqrt(static_cast<Extended>(VP) / 1000.0L)) *
                                           (1.35L * tr - 0.35L));
    // Energy per m² over the daylight: 23 % of the sunlight is reflected, and the longwave flux is
    // multiplied by the daylight seconds to match.
    const Single Rn = static_cast<Single>(0.77L * RS - static_cast<Extended>(dayLength) * Rnl);

    // Penman–Monteith terms.
    const Single delta = SatVapPressureSlope(Tday);
    // The psychrometric constant, about 67 Pa/K at 101325 Pa.
    const Single gamma = static_cast<Single>(1010.0L * FPatm / 1523900.0L);
    const Single ga = AeroConductance(FWS[i]);
    const Single rho = AirDensity(Tday);
    const Single A = static_cast<Single>(1010.0L * rho * ga * dvp * dayLength);
    const Extended energy = static_cast<Extended>(delta) * Rn + A;

    // The limit that the transpiration formula below approaches as gc grows without bound.
    // Dividing by the latent heat, 2450000 J/kg, turns energy into kg of water per m², or mm.
    const Extended evap = ga * energy / (2450000.0L * (static_cast<Extended>(delta) * ga + static_cast<Extended>(gamma) * ga));
    FEvapDay[i] = static_cast<Single>(std::max(0.0L, evap));
    auto transpiration = [&](Single gc) {
        const Extended t = static_cast<Extended>(ga) * gc * energy /
                           (2450000.0L * (static_cast<Extended>(gamma) * ga * (static_cast<Extended>(ga) + gc) +
                                          static_cast<Extended>(delta) * ga * gc));
        // A net radiation loss can make the energy term negative; that counts as no transpiration.
        return static_cast<Single>(std::max(0.0L, t));
    };
    FTranspC3[i] = transpiration(p.gcC3);
    FTranspC4[i] = transpiration(p.gcC4);

    // FAO-56 reference evapotranspiration at a fixed 3 m/s, its aerodynamic term scaled by the
    // daylight fraction of the day; not clipped at 0.
    FFAO56[i] = static_cast<Single>(
        (0.408L * delta * Rn * 1e-6L +
         static_cast<Extended>(gamma) * (2.7L / (static_cast<Extended>(Tday) + 273.0L)) * dvp * dayLength / 86400.0L) /
        (static_cast<Extended>(delta) + 2.02L * gamma));
}

void TClimate::Init() {
    // A fixed seed gives the same rain start hours each time Init runs on the same dates and rain
    // hours.
    rtl::SetRandSeed(1);
    const int64_t n = StoredDays();
    // Cleared before the checks, so an empty store or a thrown error leaves the climate marked as
    // not set.
    FClimateSet = false;
    if (n == 0) return;
    if (n > kMaxClimateDays)
        throw rtl::EModelError("The climate holds more days than the store's " + std::to_string(kMaxClimateDays));
    // A rain-hour count outside a day's 24 hours would spread rain past the end of the day.
    const int lastEntry = FParams.RainHoursFixed ? 0 : 12;
    // Only the entries DeriveDay will use are checked: entry 0 for a fixed count, otherwise 1 to
    // 12.
    for (int k = FParams.RainHoursFixed ? 0 : 1; k <= lastEntry; ++k)
        if (FParams.RainHours[k] < 0 || FParams.RainHours[k] > kHoursPerDay)
            throw rtl::EModelError("Rain hours " + std::to_string(FParams.RainHours[k]) + " outside 0..24");

    // The derivation is checked on its own: the caller's earlier flags are kept for its own check.
    std::fexcept_t saved;
    std::fegetexceptflag(&saved, FE_ALL_EXCEPT);
    std::feclearexcept(FE_ALL_EXCEPT);
    // Ascending order matters, because each day takes the next random draw.
    for (int i = 1; i <= n; ++i) DeriveDay(i, FDates.dt_start + i - 1);
    // Read before the saved flags return, or the caller's earlier faults would be taken for faults
    // of this derivation.
    const bool failed = rtl::TrappedFlagRaised();
    std::fesetexceptflag(&saved, FE_ALL_EXCEPT);
    if (failed) throw rtl::EModelError("Floating point fault while deriving the daily weather");
    FClimateSet = true;
}

// Adds into FSummary, so it relies on CalcSummary having cleared it; a second pass over the same
// totals would double them.
void TClimate::SummariseFullYears() {
    TClimateSummary& s = FSummary;
    const int yr0 = FDates.yr_start;
    const int yr1 = FDates.yr_end;
    const int years = yr1 - yr0 + 1;
    if (yr0 < kFirstSummaryYear || yr1 > kLastSummaryYear)
        throw rtl::EModelError("Climate years outside " + std::to_string(kFirstSummaryYear) + ".." +
                               std::to_string(kLastSummaryYear));
    const TDateTime first = rtl::EncodeDate(yr0, 1, 1);
    const TDateTime last = rtl::EncodeDate(yr1, 12, 31);
    // The store index of the first full year's 1 January: a store that starts on 30 December has
    // it at 3.
    const double j0 = std::trunc(first) - std::trunc(FDates.dt_start) + 1;
    const double j1 = j0 + (last - first);
    if (j0 < 1 || j1 > static_cast<double>(std::min<int64_t>(StoredDays(), kMaxClimateDays)))
        throw rtl::EModelError("The full climate years lie outside the stored days");

    // By month (12 × years) and by year.
    std::vector<double> rainByMonth(12 * years), faoByMonth(12 * years), tsumByMonth(12 * years), rainByYear(years);
    int j = static_cast<int>(j0);
    int k = 0;
    for (TDateTime date = first; date <= last; date += 1, ++j) {
        const rtl::DateParts dp = rtl::DecodeDate(date);
        const int y = dp.year;
        const int m = dp.month;
        // Counted from each 1 January, so in leap years day 60 is 29 February and in others 1
        // March; the two are pooled.
        k = dp.month == 1 && dp.day == 1 ? 1 : k + 1;
        s.yrRain[y] = static_cast<Single>(static_cast<Extended>(s.yrRain[y]) + FRain[j]);
        s.mnthRain[y][m] = static_cast<Single>(static_cast<Extended>(s.mnthRain[y][m]) + FRain[j]);
        s.mnthFAO56[y][m] = static_cast<Single>(static_cast<Extended>(s.mnthFAO56[y][m]) + FFAO56[j]);
        s.mnthTsum[y][m] = static_cast<Single>(static_cast<Extended>(s.mnthTsum[y][m]) + FTmean[j]);
        // 31 December of a leap year takes no part in the day-of-year statistics.
        if (k < 366) {
            // The first year seeds the minima, as the cleared zeros would otherwise win over any
            // positive value.
            if (y == yr0) {
                s.mnTmn[k] = FTmn[j];
                s.avRSmn[k] = FRS[j];
            } else {
                s.mnTmn[k] = std::min(s.mnTmn[k], FTmn[j]);
                s.avRSmn[k] = std::min(s.avRSmn[k], FRS[j]);
            }
            s.mxTmx[k] = std::max(s.mxTmx[k], FTmx[j]);
            s.avRSmx[k] = std::max(s.avRSmx[k], FRS[j]);
            // These two add each year's share directly and are finished here; the sums below wait
            // for the division at the end, which must not include these.
            s.avTmn[k] = static_cast<Single>(s.avTmn[k] + static_cast<Extended>(FTmn[j]) / years);
            s.avTmx[k] = static_cast<Single>(s.avTmx[k] + static_cast<Extended>(FTmx[j]) / years);
            s.avTmean[k] = static_cast<Single>(static_cast<Extended>(s.avTmean[k]) + FTmean[j]);
            s.avRSmean[k] = static_cast<Single>(static_cast<Extended>(s.avRSmean[k]) + FRS[j]);
            s.avFAO56[k] = static_cast<Single>(static_cast<Extended>(s.avFAO56[k]) + FFAO56[j]);
            s.avTranspC3[k] = static_cast<Single>(static_cast<Extended>(s.avTranspC3[k]) + FTranspC3[j]);
            s.avTranspC4[k] = static_cast<Single>(static_cast<Extended>(s.avTranspC4[k]) + FTranspC4[j]);
        }
        // The year's totals are complete only now, so they are copied into its slot w.
        if (m == 12 && dp.day == 31) {
            const int w = y - yr0;
            for (int mm = 1; mm <= 12; ++mm) {
                rainByMonth[(mm - 1) * years + w] = s.mnthRain[y][mm];
                faoByMonth[(mm - 1) * years + w] = s.mnthFAO56[y][mm];
                tsumByMonth[(mm - 1) * years + w] = s.mnthTsum[y][mm];
            }
            rainByYear[w] = s.yrRain[y];
        }
    }
    Fdoy = k;

    double stats[10];
    RainStatistics(rainByYear, stats);
    for (int q = 0; q < 10; ++q) s.yrRainStats[q] = static_cast<int>(rtl::Round(stats[q]));
    for (int m = 1; m <= 12; ++m) {
        // A copy, since RainStatistics sorts what it is given. Each month's years lie side by
        // side: with 10 years, March takes elements 20 to 29.
        std::vector<double> rain(rainByMonth.begin() + (m - 1) * years, rainByMonth.begin() + m * years);
        RainStatistics(rain, stats);
        for (int q = 0; q < 10; ++q) s.pcRain[m][q] = static_cast<Single>(stats[q]);
        double fao = 0, tsum = 0;
        for (int w = 0; w < years; ++w) {
            fao += faoByMonth[(m - 1) * years + w];
            tsum += tsumByMonth[(m - 1) * years + w];
        }
        s.mn_avFAO56[m] = static_cast<Single>(fao / years);
        s.mn_avTsum[m] = static_cast<Single>(tsum / years);
    }
    for (int d = 1; d <= 365; ++d) {
        s.avTmean[d] = static_cast<Single>(static_cast<Extended>(s.avTmean[d]) / years);
        s.avRSmean[d] = static_cast<Single>(static_cast<Extended>(s.avRSmean[d]) / years);
        s.avFAO56[d] = static_cast<Single>(static_cast<Extended>(s.avFAO56[d]) / years);
        s.avTranspC3[d] = static_cast<Single>(static_cast<Extended>(s.avTranspC3[d]) / years);
        s.avTranspC4[d] = static_cast<Single>(static_cast<Extended>(s.avTranspC4[d]) / years);
    }
    // Set last, so an exception on the way cannot leave the summary marked good.
    s.GoodSummary = true;
}

void TClimate::CalcSummary() {
    FSummary = TClimateSummary{};
    DeriveFullYears();
    // Fewer than 10 full years make no summary.
    if (static_cast<int>(FDates.yr_end) - static_cast<int>(FDates.yr_start) <= 8) return;
    // After a failure partial sums may remain in FSummary, so GoodSummary has to be checked before
    // its figures are used.
    try {
        SummariseFullYears();
    } catch (const std::exception&) {
        // A summary that cannot be computed is reported through GoodSummary alone.
        FSummary.GoodSummary = false;
    }
}

}  // namespace model
