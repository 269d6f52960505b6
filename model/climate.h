#pragma once
// The climate store of a run: the observed daily weather the climate import writes day by day,
// the daily weather derived from it for the model's components, the site's sun tables by day of
// year, and statistics over the full calendar years of the record.
//
// Everything per day is addressed through the current day: SetToday selects it and every per-day
// accessor reads or writes that day's entry.
#include <cstdint>
#include <memory>

#include "model/types.h"
#include "platform/os/memory.h"

namespace model {

// Day indexes run from 1 (the first stored day) to this; entry 0 of a per-day array is unused.
constexpr int kMaxClimateDays = 54900;
// The statistics index their by-year arrays with calendar years.
constexpr int kFirstSummaryYear = 1901;
constexpr int kLastSummaryYear = 2100;

// Site and derivation parameters.
struct TClimateParams {
    Single lat = -37.0f;  // degrees, south negative
    Single tau = 0.73f;   // clear-sky transmissivity
    Single elevation = 0.0f;
    Single Patm_sf = 0.0001f;  // relative fall of air pressure per metre of elevation
    // Hours over which a day's rain falls: entry 0 all year when RainHoursFixed, else by month.
    RArray<int, 0, 12> RainHours = [] {
        RArray<int, 0, 12> r;
        r.fill(6);
        return r;
    }();
    bool RainHoursFixed = true;
    Single Js_frac_clear = 0.7f;  // direct-beam share of clear-sky radiation with the sun overhead
    Single h_LAIh = 1.0f;
    Single h_mx = 0.5f;
    Single ga_0 = 0.002f;   // aerodynamic conductance in still air, m/s
    Single ga_ref = 0.01f;  // aerodynamic conductance at 2 m/s
    Single JS_ref = 400.0f;
    Single KJ = 100.0f;
    Single RH_ref = 0.75f;
    Single RH_ymn = 0.6f;
    Single C_ymn = 0.2f;
    Single Cmin = 300.0f;
    bool WS_const = true;
    bool CO2_const = true;
    Single WS_const_value = 2.0f;
    Single CO2_const_value = 380.0f;
    Single gcC3 = 0.015f;  // canopy conductances, m/s
    Single gcC4 = 0.01f;
};

// The stored range and the full calendar years inside it (yr_end < yr_start when there are none).
struct TClimateDates {
    TDateTime dt_start = 0;
    TDateTime dt_end = 0;
    uint16_t yr_start = 0;
    uint16_t yr_end = 0;
};

using TYearArrayS = RArray<Single, kFirstSummaryYear, kLastSummaryYear>;
using TMonthArrayS = RArray<Single, 1, 12>;
using TYearMonthArrayS = RArray<TMonthArrayS, kFirstSummaryYear, kLastSummaryYear>;
using TSummaryDayArrayS = RArray<Single, 1, 365>;
// Mean, minimum, 5th, 10th, 25th, 50th, 75th, 90th, 95th percentile, maximum.
using TRainStatsS = RArray<Single, 0, 9>;

struct TClimateSummary {
    bool GoodSummary = false;
    TYearArrayS yrRain{};
    RArray<int, 0, 9> yrRainStats{};
    TYearMonthArrayS mnthRain{};
    TYearMonthArrayS mnthFAO56{};
    TYearMonthArrayS mnthTsum{};
    RArray<TRainStatsS, 1, 12> pcRain{};
    TMonthArrayS mn_avFAO56{};
    TMonthArrayS mn_avTsum{};
    TSummaryDayArrayS mnTmn{};
    TSummaryDayArrayS avTmn{};
    TSummaryDayArrayS mxTmx{};
    TSummaryDayArrayS avTmx{};
    TSummaryDayArrayS avTmean{};
    TSummaryDayArrayS avRSmx{};
    TSummaryDayArrayS avRSmean{};
    TSummaryDayArrayS avRSmn{};
    TSummaryDayArrayS avFAO56{};
    TSummaryDayArrayS avTranspC3{};
    TSummaryDayArrayS avTranspC4{};
};

// One value per day of the store's capacity, in memory from the system that reads as zero until
// written: a store spans about 10 MB of them, of which a run commits only its own days.
template <class T>
class TClimateDaySeries {
public:
    using Array = RArray<T, 0, kMaxClimateDays>;
    T& operator[](int day) { return (*FValues)[day]; }
    const T& operator[](int day) const { return (*FValues)[day]; }

private:
    // Sized for the longest climate a file can describe; only the stored days are committed.
    os::ZeroPagesBox<Array> FValues;
};

class TClimate {
public:
    // Defaults for every parameter and their site tables; no days stored.
    TClimate();
    TClimate(const TClimate&) = delete;
    TClimate& operator=(const TClimate&) = delete;

    // Stores the parameters and computes the site's tables by day of year.
    void SetParams(const TClimateParams& value);
    // Takes the source's parameters only; the site tables are left as they are.
    void Copy(const TClimate& source);
    // Stores the range, the date of each stored day and the full calendar years.
    void SetDates(const TClimateDates& value);
    // Selects the current day. The import moves through the days before it has stored the end of
    // the range, so only the store's capacity is checked: an EModelError for a day before the
    // first stored day or more than kMaxClimateDays after it.
    void SetToday(TDateTime date);
    // Derives the daily weather of every stored day; EModelError when the range is longer than the
    // store holds, when a rain-hour count lies outside 0..24, or when the derivation meets a
    // floating-point fault.
    void Init();
    // Statistics over the full calendar years; GoodSummary false when there are fewer than 10 or
    // they cannot be computed.
    void CalcSummary();

    // m/s at wind speed WS.
    Single AeroConductance(Single WS) const;
    // Multiplier of canopy conductance for radiation J, relative humidity RH (0..1) and CO2 C (ppm).
    Single CanopyConductanceFactor(Single J, Single RH, Single C) const;

    const TClimateParams& Params() const { return FParams; }
    const TClimateDates& Dates() const { return FDates; }
    const TClimateSummary& Summary() const { return FSummary; }
    TDateTime Today() const { return FToday; }
    int Count() const { return Fcount; }
    int doy() const { return Fdoy; }
    Single Patm() const { return FPatm; }
    bool ClimateSet() const { return FClimateSet; }
    // Date of stored day `day` (1..kMaxClimateDays).
    Single GetDate(int day) const { return FDate[CheckedDay(day)]; }

    // The current day's values.
    Single GetRain() const { return FRain[Fcount]; }
    void SetRain(Single v) { FRain[Fcount] = v; }
    Single GetRS() const { return FRS[Fcount]; }
    void SetRS(Single v) { FRS[Fcount] = v; }
    Single GetTmn() const { return FTmn[Fcount]; }
    void SetTmn(Single v) { FTmn[Fcount] = v; }
    Single GetTmx() const { return FTmx[Fcount]; }
    void SetTmx(Single v) { FTmx[Fcount] = v; }
    Single GetTmean() const { return FTmean[Fcount]; }
    void SetTmean(Single v) { FTmean[Fcount] = v; }
    Single GetRHmn() const { return FRHmn[Fcount]; }
    void SetRHmn(Single v) { FRHmn[Fcount] = v; }
    Single GetRHmx() const { return FRHmx[Fcount]; }
    void SetRHmx(Single v) { FRHmx[Fcount] = v; }
    Single GetVP() const { return FVP[Fcount]; }
    void SetVP(Single v) { FVP[Fcount] = v; }
    Single GetWS() const { return FWS[Fcount]; }
    void SetWS(Single v) { FWS[Fcount] = v; }
    Single GetCO2() const { return FCO2[Fcount]; }
    void SetCO2(Single v) { FCO2[Fcount] = v; }
    Single GetTday() const { return FTday[Fcount]; }
    void SetTday(Single v) { FTday[Fcount] = v; }
    Single GetTnight() const { return FTnight[Fcount]; }
    void SetTnight(Single v) { FTnight[Fcount] = v; }
    Single Getdvp_day() const { return Fdvp_day[Fcount]; }
    void Setdvp_day(Single v) { Fdvp_day[Fcount] = v; }
    Single Getdvp_night() const { return Fdvp_night[Fcount]; }
    void Setdvp_night(Single v) { Fdvp_night[Fcount] = v; }
    Single GetJsPPF() const { return FJsPPF[Fcount]; }
    void SetJsPPF(Single v) { FJsPPF[Fcount] = v; }
    Single GetJdPPF() const { return FJdPPF[Fcount]; }
    void SetJdPPF(Single v) { FJdPPF[Fcount] = v; }
    int GetSunSecs() const { return FSunSecs[Fcount]; }
    void SetSunSecs(int v) { FSunSecs[Fcount] = v; }
    Single GetEvapDay() const { return FEvapDay[Fcount]; }
    void SetEvapDay(Single v) { FEvapDay[Fcount] = v; }
    Single GetEvapNight() const { return FEvapNight[Fcount]; }
    void SetEvapNight(Single v) { FEvapNight[Fcount] = v; }
    Single GetFAO56() const { return FFAO56[Fcount]; }
    void SetFAO56(Single v) { FFAO56[Fcount] = v; }
    Single GetTranspC3() const { return FTranspC3[Fcount]; }
    void SetTranspC3(Single v) { FTranspC3[Fcount] = v; }
    Single GetTranspC4() const { return FTranspC4[Fcount]; }
    void SetTranspC4(Single v) { FTranspC4[Fcount] = v; }
    const TSubDayArrayS& GetRainSubDay() const { return FRainSubDay[Fcount]; }
    void SetRainSubDay(const TSubDayArrayS& v) { FRainSubDay[Fcount] = v; }

    // The current day's entries of the site tables (EModelError before the first SetToday).
    int GetDayLength() const { return FDayLength[CheckedDoy()]; }
    void SetDayLength(int v) { FDayLength[CheckedDoy()] = v; }
    Single GetIpNoon() const { return FIpNoon[CheckedDoy()]; }
    void SetIpNoon(Single v) { FIpNoon[CheckedDoy()] = v; }
    Single GetIpMean() const { return FIpMean[CheckedDoy()]; }
    void SetIpMean(Single v) { FIpMean[CheckedDoy()] = v; }
    Single GetRSclear() const { return FRSclear[CheckedDoy()]; }
    void SetRSclear(Single v) { FRSclear[CheckedDoy()] = v; }
    Single GetSinSolarElevation() const { return FSinSolarElevation[CheckedDoy()]; }
    void SetSinSolarElevation(Single v) { FSinSolarElevation[CheckedDoy()] = v; }

private:
    static int CheckedDay(int day);
    [[noreturn]] static void RaiseNoDayOfYear();
    // The current day of year; EModelError while no day has been selected.
    int CheckedDoy() const {
        if (Fdoy < 1 || Fdoy > kDaysOfYear) RaiseNoDayOfYear();
        return Fdoy;
    }
    // Number of stored days of the range, which may be 0 or negative for an empty range.
    int64_t StoredDays() const;
    void DeriveFullYears();
    void DeriveDay(int i, TDateTime date);
    void SummariseFullYears();

    bool FClimateSet = false;
    TClimateParams FParams;
    TDateTime FToday = 0;
    TClimateDates FDates;
    int Fcount = 0;
    int Fdoy = 0;
    Single FPatm = 0;
    TClimateDaySeries<Single> FDate;
    TClimateDaySeries<Single> FRain;
    TClimateDaySeries<Single> FRS;
    TClimateDaySeries<Single> FTmn;
    TClimateDaySeries<Single> FTmx;
    TClimateDaySeries<Single> FTmean;
    TClimateDaySeries<Single> FVP;
    TClimateDaySeries<Single> FWS;
    TClimateDaySeries<Single> FCO2;
    TClimateDaySeries<Single> FFAO56;
    TClimateDaySeries<Single> FTday;
    TClimateDaySeries<Single> FTnight;
    TClimateDaySeries<Single> Fdvp_day;
    TClimateDaySeries<Single> Fdvp_night;
    TClimateDaySeries<Single> FJsPPF;
    TClimateDaySeries<Single> FJdPPF;
    TClimateDaySeries<Single> FEvapDay;
    TClimateDaySeries<Single> FEvapNight;
    TClimateDaySeries<Single> FTranspC3;
    TClimateDaySeries<Single> FTranspC4;
    TClimateDaySeries<int> FSunSecs;
    TClimateDaySeries<Single> FRHmn;
    TClimateDaySeries<Single> FRHmx;
    TClimateDaySeries<TSubDayArrayS> FRainSubDay;
    RArray<int, 1, kDaysOfYear> FDayLength{};
    TDayOfYearArrayS FIpNoon{};
    TDayOfYearArrayS FIpMean{};
    TDayOfYearArrayS FRSclear{};
    TDayOfYearArrayS FSinSolarElevation{};
    TClimateSummary FSummary;
};

}  // namespace model
