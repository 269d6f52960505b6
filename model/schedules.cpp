/*
 * Decides, one simulated day at a time, whether fertiliser and irrigation are applied and how
 * strongly nitrification is inhibited. For the two application schedules SetToday comes first,
 * storing the date and clearing the previous amount; Apply then tests the parameters against that
 * date and the conditions last handed in through SetEnv, and leaves its result in App. The
 * inhibitor has no Apply: its SetToday counts days of action, and GetNI_inhib turns that count
 * into a factor.
 */
#include "model/schedules.h"

#include <algorithm>
#include <cmath>

#include "model/routines.h"
#include "platform/rtl/dates.h"

namespace model {

namespace {

// Drops the time of day, so 40000.25 and 40000.75 both count as day 40000.
int64_t DayOf(TDateTime date) {
    return rtl::Trunc(date);
}

// The year is ignored, so a fixed day comes round yearly; 29 February matches in leap years only.
bool IsDayAndMonth(TDateTime date, int day, int month) {
    const rtl::DateParts d = rtl::DecodeDate(date);
    return d.day == day && d.month == month;
}

// First entry of a dated list that falls on the given day. Only positions that can carry an
// amount are searched, whatever count the list claims.
int FindDated(const TScheduleDateArray& dates, int count, TDateTime today) {
    const int n = std::min(count, kDatedListSize);
    const int64_t day = DayOf(today);
    // Entries are numbered from 1, which leaves 0 free to mean that no entry matches; a zero or
    // negative count skips the search.
    for (int i = 1; i <= n; ++i)
        if (DayOf(dates[i]) == day) return i;
    return 0;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Fertiliser

TFertilizer::TFertilizer() {
    SetDefs();
}

void TFertilizer::Assign(const TQXclass* source) {
    TQXclass::Assign(source);
    // A source of another class passes on no more than the base assignment does; parameters,
    // conditions and today's amounts then stay as they were.
    if (const auto* s = dynamic_cast<const TFertilizer*>(source)) {
        FParams = s->FParams;
        FEnv = s->FEnv;
        FApp = s->FApp;
    }
}

void TFertilizer::SetDefs() {
    TQXclass::SetDefs();
    TFertParams& p = FParams;
    p.FertOption = 1;
    p.Implement = false;
    p.Amount = TCSArrayS{};
    p.Amount[csNO3] = 0;
    p.Amount[csNH4] = 0.003f;
    p.dy_start = 1;
    p.mn_start = 4;
    p.dy_end = 30;
    p.mn_end = 11;
    p.ApplydtRange = true;
    p.App_dy = 1;
    p.App_mn = 9;
    p.ApplyDailyEquiv = false;
    p.SoilNuCrit = TElArrayS{};
    p.SoilNuCrit[elN] = 10;
    p.LeafNuFracCrit = TElArrayS{};
    p.LeafNuFracCrit[elN] = 0.8f;
    p.MinDaysBetweenApp = 14;
    // Resetting the count is enough to empty the list: old dates and amounts stay in place, but
    // FindDated does not look past the count.
    p.FertParams_date.FertDateCount = 0;
}

void TFertilizer::SetToday(TDateTime date) {
    TQXclass::SetToday(date);
    // Apply adds to these amounts, so they must start the day at zero; calling Apply twice without
    // SetToday in between adds the amounts twice.
    FApp = TCSArrayS{};
}

bool TFertilizer::Apply() {
    const TFertParams& p = FParams;
    if (!p.Implement) return false;
    const int option = p.FertOption;
    // The date window restricts options 1 to 4 only, because options 5 and 6 name their own days.
    if (option >= 1 && option <= 4 && p.ApplydtRange &&
        !InDateWindow(p.dy_start, p.mn_start, p.dy_end, p.mn_end, FToday))
        return false;
    // Only the soil and leaf tests wait out the minimum gap, as a low reading can persist for
    // days. With a gap of 14, day 13 is refused and day 14 passes.
    if ((option == 1 || option == 2) && FEnv.DaysSinceApp < p.MinDaysBetweenApp) return false;

    Single no3 = p.Amount[csNO3];
    Single nh4 = p.Amount[csNH4];
    bool fire = false;
    switch (option) {
        // The comparison is strict: a soil test of exactly 10 against a limit of 10 does not fire.
        case 1: fire = FEnv.SoilNuTest[elN] < p.SoilNuCrit[elN]; break;
        case 2: fire = FEnv.LeafNuFrac[elN] < p.LeafNuFracCrit[elN]; break;
        case 3: fire = FEnv.RotationReleaseGraze; break;
        case 4: fire = FEnv.RotationReleaseCut; break;
        case 5: fire = IsDayAndMonth(FToday, p.App_dy, p.App_mn); break;
        case 6: {
            const TFertParams_date& d = p.FertParams_date;
            const int i = FindDated(d.FertDate, d.FertDateCount, FToday);
            fire = i > 0;
            if (fire) {
                // A dated entry brings its own amounts, which replace the general ones read above.
                no3 = d.FertDateAmount[csNO3][i];
                nh4 = d.FertDateAmount[csNH4][i];
            }
            break;
        }
        default: break;
    }
    if (!fire) return false;

    // After grazing or cutting, the amount can be a daily rate: 0.003 with 20 release days gives
    // 0.06. In the other cases the factor is 1.
    const Single m =
        (option == 3 || option == 4) && p.ApplyDailyEquiv ? static_cast<Single>(FEnv.ReleaseDays) : 1.0f;
    FApp[csNO3] += m * no3;
    FApp[csNH4] += m * nh4;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Irrigation

TIrrigation::TIrrigation() {
    SetDefs();
}

void TIrrigation::Assign(const TQXclass* source) {
    TQXclass::Assign(source);
    if (const auto* s = dynamic_cast<const TIrrigation*>(source)) {
        FParams = s->FParams;
        FEnv = s->FEnv;
        FApp = s->FApp;
    }
}

// The irrigation schedule keeps no soil or date of its own, so it takes no base defaults.
void TIrrigation::SetDefs() {
    TIrrigParams& p = FParams;
    p.IrrigOption = 1;
    p.Implement = false;
    p.Amount = 50;
    // This window runs over the year end, from 1 November to 30 April, which InDateWindow allows.
    p.dy_start = 1;
    p.mn_start = 11;
    p.dy_end = 30;
    p.mn_end = 4;
    p.ApplydtRange = true;
    p.RainfallDeficitCrit = 25;
    p.SoilWaterFracCrit = 0.75f;
    p.GLFwaterCrit = 0.75f;
    p.IrrigInterval = 7;
    p.hour_start = 9;
    p.hour_end = 12;
    p.MinDaysBetweenApp = 5;
    p.IrrigParams_date.IrrigDateCount = 0;
}

void TIrrigation::Init() {
    TQXclass::Init();
    FRainDeficit = 0;
}

void TIrrigation::SetToday(TDateTime date) {
    TQXclass::SetToday(date);
    FApp = 0;
}

bool TIrrigation::Apply() {
    const TIrrigParams& p = FParams;
    if (!p.Implement) return false;
    const int option = p.IrrigOption;
    // Options 4 and 5 skip both checks: the interval is its own gap, and dated entries name their
    // days.
    if (option >= 1 && option <= 3) {
        if (FEnv.DaysSinceApp < p.MinDaysBetweenApp) return false;
        if (p.ApplydtRange && !InDateWindow(p.dy_start, p.mn_start, p.dy_end, p.mn_end, FToday)) return false;
    }
    Single amount = static_cast<Single>(p.Amount);
    bool fire = false;
    switch (option) {
        case 1: fire = FRainDeficit > static_cast<Single>(p.RainfallDeficitCrit); break;
        case 2: fire = FEnv.PAWFrac < p.SoilWaterFracCrit; break;
        case 3: fire = FEnv.GLFwater < p.GLFwaterCrit; break;
        // Fires once the count reaches the interval, so 7 means the seventh day after the last
        // application.
        case 4: fire = FEnv.DaysSinceApp >= p.IrrigInterval; break;
        case 5: {
            const TIrrigParams_date& d = p.IrrigParams_date;
            const int i = FindDated(d.IrrigDate, d.IrrigDateCount, FToday);
            fire = i > 0;
            if (fire) amount = d.IrrigDateAmount[i];
            break;
        }
        default: break;
    }
    if (!fire) return false;
    // The amount is set, not added as for fertiliser, so a repeated call on the same day leaves
    // the same value.
    FApp = amount;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Nitrification inhibitor

TNitrifInhib::TNitrifInhib() {
    SetDefs();
    Fsf = 1;
    FNI_days = 0;
    FNI_active = false;
}

void TNitrifInhib::Assign(const TQXclass* source) {
    TQXclass::Assign(source);
    // Only the parameters are taken over; the day count and the running action remain this
    // object's own.
    if (const auto* s = dynamic_cast<const TNitrifInhib*>(source)) FParams = s->FParams;
}

void TNitrifInhib::SetDefs() {
    TQXclass::SetDefs();
    FParams.NI_init = 0.2f;
    FParams.NI_duration = 60;
    FParams.NI_q = 2;
    FParams.App_dy = 1;
    FParams.App_mn = 1;
    FParams.Implement = false;
}

// The action carries over between runs; only the memory of the last counted day is dropped,
// so a new run's first day always counts.
void TNitrifInhib::Init() {
    TQXclass::Init();
    FCounted = false;
}

void TNitrifInhib::StartRun() {
    Init();
    FNI_active = false;
    FNI_days = 0;
    Fsf = 1;
}

void TNitrifInhib::SetToday(TDateTime date) {
    TQXclass::SetToday(date);
    const int64_t day = DayOf(date);
    if (FCounted && day == FLastCountedDay) return;
    FCounted = true;
    FLastCountedDay = day;

    // The application day is looked for only while no action runs, so meeting it again during an
    // action does not restart the count.
    if (!FNI_active) FNI_active = IsDayAndMonth(date, FParams.App_dy, FParams.App_mn);
    if (FNI_active) {
        // The application day itself becomes day 1. Past the duration the action stops here even
        // if GetNI_inhib was not called.
        ++FNI_days;
        FNI_active = FNI_days <= FParams.NI_duration;
    }
    if (!FNI_active) FNI_days = 0;
}

Single TNitrifInhib::GetNI_inhib() {
    Fsf = 1;
    if (!FParams.Implement || !FNI_active) return 1;
    // This also protects the division below: beyond it the duration is greater than the day count,
    // which is at least 1 while active.
    if (FNI_days >= FParams.NI_duration) {
        FNI_active = false;
        return 1;
    }
    // The factor climbs from NI_init towards 1. With 0.2, 60 days and an exponent of 2, day 30
    // gives 0.2 + 0.25 · 0.8 = 0.4.
    const Extended x = static_cast<Extended>(FNI_days) / FParams.NI_duration;
    return static_cast<Single>(FParams.NI_init + std::pow(x, static_cast<Extended>(FParams.NI_q)) *
                                                     (1 - static_cast<Extended>(FParams.NI_init)));
}

}  // namespace model
