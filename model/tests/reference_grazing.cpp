/*
 * Works out daily grazing decisions as plain functions: which paddock a herd grazes, its stocking
 * density, the excreta it returns and when a paddock is cut. The result of SortPdkOrder must be in
 * RotationIn before a rotation rule runs, since both rules may pick entry 1. Nothing is remembered
 * between calls: days on paddock, animal number and cutting allocation come in as arguments and go
 * out in the result.
 */
#include "reference_grazing.h"

#include <cmath>

#include "platform/rtl/dates.h"

namespace reference {

using namespace model;

// Insertion sort on signed keys: masses 0.2, 0.3 and 0.2 with paddock 2 allocated to cutting give
// keys 0.2, -0.3 and 0.2, so the order is 1, 3, 2.
PdkOrder SortPdkOrder(const PdkMasses& mass, const TPdkArrayB& implemented,
                      const TPdkArrayB& allocatedToCut) {
    PdkOrder order{};
    Single key[kMaxPaddocks + 1]{};
    int n = 0;
    for (int p = 1; p <= kMaxPaddocks; ++p) {
        if (!implemented[p]) continue;
        const Single k = allocatedToCut[p] ? -mass[p] : mass[p];
        // Place after every entry whose key is not smaller (descending, stable).
        int pos = n + 1;
        for (int i = 1; i <= n; ++i) {
            if (key[i] < k) {
                pos = i;
                break;
            }
        }
        for (int i = n; i >= pos; --i) {
            key[i + 1] = key[i];
            order[i + 1] = order[i];
        }
        key[pos] = k;
        order[pos] = p;
        ++n;
    }
    return order;
}

RotationOut MPgrazeWt(const RotationIn& in, const TMP_GrazeParams_Wt& p) {
    RotationOut o;
    o.cur = in.cur;
    o.daysOnPdk = in.daysOnPdk;
    if ((in.simDay <= 1 || in.mass[in.cur] >= p.Wpas_moveon) && !in.reset && !in.changePhase) return o;
    o.moved = true;
    const int prev = in.cur;
    const int first = in.order[1];
    // With no paddock implemented the order starts with 0, outside the mass array's range, so
    // first is tested before mass is read with it.
    if (first >= 1 && in.mass[first] >= p.Wpas_graze)
        o.cur = first;
    else if (p.ChaseFeed && in.mass[prev] > p.Wpas_crit && first >= 1)
        o.cur = first;
    else
        o.cur = in.holdingPdk;
    o.released = o.cur != prev;
    return o;
}

RotationOut MPgrazeFixedTime(const RotationIn& in, const TMP_GrazeParams_FixedTime& p) {
    RotationOut o;
    o.cur = in.cur;
    o.daysOnPdk = in.daysOnPdk;
    // The count is compared before it is raised: with DaysOnPdk 3, a count of 3 still stays and
    // becomes 4, and the next call moves and restarts at 1.
    if (p.DaysOnPdk >= in.daysOnPdk && !in.reset && !in.changePhase) {
        o.daysOnPdk = in.daysOnPdk + 1;
        return o;
    }
    o.moved = true;
    if (p.Sequence) {
        int c = in.cur;
        // Wraps from the last paddock to 1; at least one paddock must be implemented for the
        // search to end, and a sole one is chosen again.
        do {
            c = c + 1;
            if (c > kMaxPaddocks) c = 1;
        } while (!in.implemented[c]);
        o.cur = c;
    } else {
        o.cur = in.order[1];
    }
    o.daysOnPdk = 1;
    return o;
}

bool VssDecisionDay(int simDay, int simMonth, bool lastDayOfMonth, const TSP_GrazeParams_VSS& p) {
    if (p.vss_interval_days) return simDay % p.vss_interval == 0;
    return simMonth % p.vss_interval == 0 && lastDayOfMonth;
}

VssOut VssDensity(Single mass, Single digTot, Single MEintakeMature_req, Single area,
                  const TSP_GrazeParams_VSS& p, int previousN) {
    VssOut o;
    o.N = previousN;
    const Single E = (mass - p.Residual_vss) * 10000 * 35.555555555555556f * digTot;
    // Without feed above the residual the density is 0, but N keeps the previous number and
    // numberChanged stays false.
    if (E <= 0) {
        o.SD = 0;
        return o;
    }
    const int days = p.vss_interval_days ? p.vss_interval : p.vss_interval * 30;
    Single sd = E / MEintakeMature_req / static_cast<Single>(days);
    if (p.Implement_vss_SD_mx && sd > p.vss_SD_mx) sd = p.vss_SD_mx;
    // Whole animals, counted after the cap: 2.7 per unit area on an area of 1.5 is 4.05, so N is 4
    // and SD falls to 2.67.
    o.N = static_cast<int>(std::trunc(sd * area));
    o.SD = static_cast<Single>(o.N) / area;
    o.numberChanged = true;
    return o;
}

bool SetStockingOn(bool onBefore, Single mass, const TSP_GrazeParams_SS& p) {
    // Animals that are on answer to dwt_DeStock and animals that are off to dwt_ReStock, so a gap
    // between the two limits keeps them from switching back and forth.
    if (onBefore) return !(p.IncludeDeStock && mass < p.dwt_DeStock);
    return mass >= p.dwt_ReStock;
}

TNuAnimalInputs ReturnExcreta(Single share, Single SD, const TAnimalOutputs& out, Single nuRemoved,
                              Single urineArea, int urineEvents) {
    TNuAnimalInputs in{};
    if (SD <= 0) return in;
    in.an_ha = share * SD;
    for (int e = elC; e <= elK; ++e) {
        in.anDung_in[e] = (1 - nuRemoved) * out.Nu_dung[e];
        in.anUrine_in[e] = (1 - nuRemoved) * out.Nu_urine[e];
    }
    in.anUrine_area = urineArea;
    in.anUrine_events = static_cast<Single>(urineEvents);
    in.anResp_C = out.Resp_C;
    in.anResp_CO2 = out.Resp_CO2;
    in.anResp_CH4 = out.Resp_CH4;
    return in;
}

bool SPCutDay(const TSP_CutParams& p, TDateTime today) {
    if (p.SP_CutOption == 0) {
        const rtl::DateParts d = rtl::DecodeDate(today);
        return d.day == rtl::MonthDays(d.year, d.month);
    }
    if (p.SP_CutOption == 1) {
        const TSP_CutParams_date& dp = p.SP_CutParams_date;
        for (int k = 1; k <= dp.CutDateCount; ++k)
            if (std::floor(dp.CutDate[k]) == std::floor(today)) return true;
    }
    return false;
}

RotationCutOut RotationCut(const RotationCutIn& in, const TMP_CutParams& p) {
    RotationCutOut o;
    o.allocated = in.allocated;
    o.allocatedDays = in.allocatedDays;
    if (!in.allowed) {
        o.allocated = false;
        o.allocatedDays = 0;
        return o;
    }
    if (in.grazedToday) return o;
    o.allocated = in.mass >= p.Wallocate2cut;
    // A paddock can be allocated and cut on the same day, when its mass reaches both limits at
    // once.
    if (o.allocated && (in.mass >= p.Wcut || in.allocatedDays >= p.days2cut)) {
        o.cut = true;
        o.allocated = false;
        o.allocatedDays = 0;
    }
    return o;
}

}  // namespace reference
