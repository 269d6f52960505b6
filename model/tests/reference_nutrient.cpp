/*
 * Moves carbon and nitrogen between litter, dung, the fast and slow organic pools and mineral
 * nitrogen, one process per function, all working in place on one NuState. Mineral nitrogen is
 * held for two area classes, 1 for the ground outside urine patches and 2 for the patches, which
 * cover the fraction fa_patch. Each amount is per m² of its own class, so paddock totals weight
 * the classes by 1 - fa_patch and fa_patch. The factors f_Temp and f_WaterL are read from the
 * state and must be set before decomposition and nitrification run.
 */
#include "reference_nutrient.h"

#include <cmath>
#include <numbers>

namespace reference {

using namespace model;

// The routines below only set or raise these marks and do not clear them, so the values cover
// every call since the caller last reset them.
NuBranches g_nuBranches;

namespace {

Single Min(Single a, Single b) {
    return a < b ? a : b;
}

Extended PowX(Extended x, Extended y) {
    if (x == 0 && y > 0) return 0;
    return std::pow(x, y);
}

int Layers(const NuState& s) {
    return s.soil.NoSoilLayers;
}
int Bottom30(const NuState& s) {
    return s.soil.LB10[3];
}
bool NActive(const NuState& s) {
    return s.elActive[elN];
}

// Turns one class's amounts back into concentrations. NitrifDenitrif takes its rates from
// Inorg_ppm, so the values must follow WInorg when that changes.
void RecalcPpm(NuState& s, int cls) {
    for (int cs : {csNO3, csNH4})
        for (int L = 1; L <= Layers(s); ++L)
            s.v.Inorg_ppm[cls][cs][L] = s.v.WInorg[cls][cs][L] / s.soil.ppm2kgm2[L];
}

}  // namespace

// Is 1 at Tref and stays level above Topt, because T is capped there. With Tmn 0, Tref 20, Topt 30
// and q 1, T 10 gives 0.5 * 50 / 40 = 0.625, and 30 or more gives 1.5 * 30 / 40 = 1.125.
Single TempResponse_q(Single T, Single Tmn, Single Tref, Single Topt, Single q) {
    if (T < Tmn) return 0;
    const Single g = Min(T, Topt);
    return std::pow((g - Tmn) / (Tref - Tmn), q) * ((Topt - Tmn) + q * (Topt - g)) /
           ((Topt - Tmn) + q * (Topt - Tref));
}

Single TempResponse_beta(Single T, Single Tmn, Single Tmx, Single Topt, Single q) {
    if (T < Tmn || T > Tmx) return 0;
    // This exponent puts the maximum of the curve exactly at Topt, where numerator and denominator
    // are equal and the result is 1.
    const Single r = q * (Tmx - Topt) / (Topt - Tmn);
    const Extended num = PowX(T - Tmn, q) * PowX(Tmx - T, r);
    const Extended den = PowX(Topt - Tmn, q) * PowX(Tmx - Topt, r);
    return static_cast<Single>(num / den);
}

Single NuFnTemp(const TNuParams& p, Single T) {
    return TempResponse_q(T, p.Temp_mn, 20, p.Temp_opt, p.Temp_q);
}

Single NuFnWater(const TNuParams& p, const TNuEnv& env, int L) {
    const Single m = (env.thW[L] + env.thFC[L]) / 2;
    // From halfway between thW and thFC upward water does not limit. Below that the curve climbs
    // from 0 at no water to 1 at m, so the two parts meet without a step and the curve's falling
    // side towards thFC is not used.
    if (env.th[L] >= m) return 1;
    return TempResponse_beta(env.th[L], 0, env.thFC[L], m, p.th_q);
}

Single NuFnNitr(const TNuParams& p, Single c) {
    // Saturating in c: at c equal to K_Nitr the rate is half of vMx_Nitr.
    return p.vMx_Nitr * c / (c + p.K_Nitr);
}
Single NuFnDenitr(const TNuParams& p, Single c) {
    return p.vMx_DeNitr * c / (c + p.K_DeNitr);
}

Single NuFnWaterDenitr(const TNuParams& p, Single phi) {
    if (phi < p.phi_mn_N2O) return 0;
    const Single pi2 = static_cast<Single>(std::numbers::pi / 2);
    // The sine runs from 0 at phi_mn_N2O to 1 at phi 1, so phi_mn_N2O has to be below 1.
    return std::sin(pi2 * std::pow((phi - p.phi_mn_N2O) / (1 - p.phi_mn_N2O), p.q_DeNitr));
}

Single NuFnWaterDenitrN2O(const TNuParams& p, Single phi) {
    if (phi < p.phi_mn_N2) return 1;
    // Falls linearly from 1 to 0: with limits 0.6 and 0.8, phi 0.65 gives 0.15 / 0.2 = 0.75 as
    // N2O.
    if (phi < p.phi_mx_N2O) return (p.phi_mx_N2O - phi) / (p.phi_mx_N2O - p.phi_mn_N2);
    return 0;
}

void DecayPatches(NuState& s) {
    if (!(s.includeNutrient && s.includeSoilWater && s.includePatches) || !(s.v.fa_patch > 0)) return;
    // Settled reading: (1 − a) − (1 − fa_patch) is a small difference of two numbers near 1, which
    // single precision resolves to a few digits for a small patch area; the shrinking is evaluated
    // in extended precision and each amount rounded once.
    const Extended fa = s.v.fa_patch;
    const Extended lam = s.p.lam_p;
    const Extended a = fa * (1 - lam);
    if (NActive(s)) {
        for (int cs : {csNO3, csNH4}) {
            for (int L = 1; L <= Layers(s); ++L) {
                const Extended b1 = s.v.WInorg[1][cs][L], b2 = s.v.WInorg[2][cs][L];
                // g is the nitrogen that goes with the ground passing from patch to bulk soil; the
                // same g is added to class 1 and taken from class 2, so the paddock total is kept.
                // With fa 0.2, lam 0.5, b1 1 and b2 3, a is 0.1 and g is 2 * 0.1 = 0.2. Class 1
                // becomes 1.0 / 0.9 = 1.11 and class 2 becomes 0.4 / 0.1 = 4, and the total stays
                // 1.4.
                const Extended g = (b1 + lam * std::max<Extended>(0, b2 - b1)) * ((1 - a) - (1 - fa));
                s.v.WInorg[1][cs][L] = static_cast<Single>(1 - a <= 0 ? 0 : ((1 - fa) * b1 + g) / (1 - a));
                s.v.WInorg[2][cs][L] = static_cast<Single>(a <= 0 ? 0 : (fa * b2 - g) / a);
            }
        }
        RecalcPpm(s, 1);
        RecalcPpm(s, 2);
    }
    s.v.fa_patch = static_cast<Single>(a);
}

void SetPlantInputs(NuState& s, const TNuPlantInputs& in) {
    TNuVars& v = s.v;
    const TNuParams& p = s.p;
    // Carbon has to come first within each pool: the decay rates are blended from the carbon held
    // before and after the addition.
    for (int e : {elC, elN}) {
        if (e == elN && !s.includeNutrient) continue;
        const Single before = v.WLitter[elC];
        v.WLitter[e] = v.WLitter[e] + in.plWsh_in[e];
        v.Wsh_in[e] = v.Wsh_in[e] + in.plWsh_in[e];
        v.TotInputs[e] = v.TotInputs[e] + in.plWsh_in[e];
        if (e == elC) {
            const Single after = v.WLitter[elC];
            if (after <= 0)
                v.kLitter = p.kLitter_ref * in.dig_Wsh_in / p.digLitter_ref;
            else
                v.kLitter =
                    (p.kLitter_ref * (in.dig_Wsh_in / p.digLitter_ref) * v.Wsh_in[elC] + v.kLitter * before) /
                    after;
        }
        for (int L = 1; L <= Layers(s); ++L) {
            const Single fastBefore = v.WOrg[Fast][elC][L];
            v.WOrg[Fast][e][L] = v.WOrg[Fast][e][L] + in.plWr_in[e][L];
            v.Wr_in[e][L] = v.Wr_in[e][L] + in.plWr_in[e][L];
            v.TotInputs[e] = v.TotInputs[e] + in.plWr_in[e][L];
            if (e == elC) {
                const Single fastAfter = v.WOrg[Fast][elC][L];
                // An almost empty pool takes the rate of the incoming roots, which avoids dividing
                // by a vanishing amount.
                if (fastAfter <= 1e-10f)
                    v.kF[L] = in.dig_Wr_in / p.digLitter_ref * p.kF_ref;
                else
                    v.kF[L] =
                        (p.kF_ref * v.Wr_in[elC][L] * in.dig_Wr_in / p.digLitter_ref + v.kF[L] * fastBefore) /
                        fastAfter;
                v.kS[L] = p.kS_ref;
            }
        }
    }
}

void RemovePlantUptake(NuState& s, const TCSPatchLayerArrayS& uptake) {
    if (!NActive(s)) return;
    for (int cs : {csNO3, csNH4})
        for (int L = 1; L <= Layers(s); ++L) {
            for (int c = 1; c <= s.p_mx; ++c) s.v.WInorg[c][cs][L] = s.v.WInorg[c][cs][L] - uptake[c][cs][L];
            // Uptake is per m² of each class, so the output total weights it by area; with
            // fa_patch 0 the class 2 term drops out.
            s.v.TotOutputs[elN] =
                s.v.TotOutputs[elN] + (1 - s.v.fa_patch) * uptake[1][cs][L] + s.v.fa_patch * uptake[2][cs][L];
        }
}

void SetAnimalInputs(NuState& s, const TNuAnimalInputs& in) {
    if (in.an_ha <= 0) return;
    TNuVars& v = s.v;
    const TNuParams& p = s.p;
    // Animals are counted per hectare and the pools per m², hence the factor 1e-4.
    const Single a = in.an_ha * 1e-4f;
    // Inputs count the nitrogen as excreted, before any volatilisation; the part lost is booked
    // separately in VolatUrine, while Urine_in receives what remains.
    for (int e : {elC, elN}) v.TotInputs[e] = v.TotInputs[e] + a * (in.anUrine_in[e] + in.anDung_in[e]);
    Single urineN = in.anUrine_in[elN];
    // Loss needs evapotranspiration above rain plus irrigation; on a wet day ev is not positive
    // and the urine keeps all its nitrogen.
    const Single ev = (s.env.ET - (s.env.Rain + s.env.Irrig)) / p.Evap_volat_ref;
    if (ev > 0) {
        const Single loss = ev * p.UreaVolat_frac * urineN;
        v.VolatUrine = v.VolatUrine + a * loss;
        urineN = urineN - loss;
    }
    for (int e : {elC, elN}) {
        v.WDung[e] = v.WDung[e] + a * in.anDung_in[e];
        v.Dung_in[e] = v.Dung_in[e] + a * in.anDung_in[e];
    }
    v.Urine_in[elN] = v.Urine_in[elN] + a * urineN;
    if (s.includePatches) {
        const Single old = v.fa_patch;
        const Single d = a * in.anUrine_events * in.anUrine_area;
        if (v.fa_patch == 0) v.fa_patch = d;
        const Single nw = v.fa_patch + (1 - v.fa_patch) * d;
        if (nw > 0 && NActive(s))
            for (int L = 1; L <= Layers(s); ++L)
                for (int cs : {csNO3, csNH4})
                    v.WInorg[2][cs][L] = (old * v.WInorg[2][cs][L] + (nw - old) * v.WInorg[1][cs][L]) / nw;
        v.fa_patch = nw;
        for (int L = 1; L <= Layers(s); ++L)
            v.WInorg[2][csNH4][L] = v.WInorg[2][csNH4][L] + urineN * a * s.d2L_urine[L] / v.fa_patch;
    } else {
        for (int L = 1; L <= Layers(s); ++L)
            v.WInorg[1][csNH4][L] = v.WInorg[1][csNH4][L] + urineN * a * s.d2L_urine[L];
    }
}

void ApplyFert(NuState& s, const TCSArrayS& amount) {
    TNuVars& v = s.v;
    const TNuParams& p = s.p;
    const Single fv = (s.env.ET - (s.env.Rain + s.env.Irrig)) * p.UreaVolat_frac / p.Evap_volat_ref;
    Single loss = 0;
    if (fv > 0) loss = fv * amount[csNH4];
    if (s.includePatches) {
        const int last = s.bulkNuApp ? 1 : 2;
        for (int c = 1; c <= last; ++c) {
            // The amount is per m² of treated ground, so the paddock totals take only the class's
            // share: 10 applied to bulk soil with fa_patch 0.2 counts as 8.
            const Single share = c == 1 ? 1 - v.fa_patch : v.fa_patch;
            v.WInorg[c][csNO3][1] = v.WInorg[c][csNO3][1] + amount[csNO3];
            v.WInorg[c][csNH4][1] = v.WInorg[c][csNH4][1] + (amount[csNH4] - loss);
            v.FertApp[elN] = v.FertApp[elN] + share * amount[csNO3];
            v.FertApp[elN] = v.FertApp[elN] + share * amount[csNH4];
            v.TotInputs[elN] = v.TotInputs[elN] + share * amount[csNO3];
            v.TotInputs[elN] = v.TotInputs[elN] + share * amount[csNH4];
        }
        // Settled reading: only this application's loss is scaled to the bulk soil's area; a loss
        // recorded earlier in the day is already per m² of paddock.
        v.VolatFert = v.VolatFert + (s.bulkNuApp ? loss * (1 - v.fa_patch) : loss);
    } else {
        v.VolatFert = v.VolatFert + loss;
        v.WInorg[1][csNO3][1] = v.WInorg[1][csNO3][1] + amount[csNO3];
        v.WInorg[1][csNH4][1] = v.WInorg[1][csNH4][1] + (amount[csNH4] - loss);
        v.FertApp[elN] = v.FertApp[elN] + amount[csNO3];
        v.FertApp[elN] = v.FertApp[elN] + amount[csNH4];
        v.TotInputs[elN] = v.TotInputs[elN] + amount[csNO3];
        v.TotInputs[elN] = v.TotInputs[elN] + amount[csNH4];
    }
}

void LitterToSoil(NuState& s) {
    TNuVars& v = s.v;
    const TNuParams& p = s.p;
    for (int e : {elC, elN}) {
        if (e == elN && !s.includeNutrient) continue;
        // This transfer is without respiration and comes first, so the decomposition below works
        // on the litter that is left.
        const Single b = p.kLitter2soil * v.WLitter[e];
        v.WLitter[e] = v.WLitter[e] - b;
        v.WOrg[Fast][e][1] = v.WOrg[Fast][e][1] + b;
    }
    // The yield is held down when litter is poor in nitrogen: with Y_Litter 0.4 and a ratio of
    // 0.25, Y is 0.25. Below 0.001 the routine ends and Cresp_litter keeps its earlier value.
    const Single Y = Min(p.Y_Litter, v.fNuLitter[elN] / p.fNuBM[elN]);
    if (Y < 0.001f) return;
    g_nuBranches.litterDecomposes = true;
    const Single r = s.f_Temp * s.f_WaterL[1] * v.kLitter;
    const Single DC = r * v.WLitter[elC];
    const Single DN = r * v.WLitter[elN];
    v.WLitter[elC] = v.WLitter[elC] - DC;
    v.Cresp_litter = (1 - Y) * DC;
    v.Cresp_tot = v.Cresp_tot + v.Cresp_litter;
    v.WOrg[Fast][elC][1] = v.WOrg[Fast][elC][1] + Y * DC;
    if (s.includeNutrient) {
        v.WLitter[elN] = v.WLitter[elN] - DN;
        const Single m = (1 - Y * v.fNuLitter[elN] / p.fNuBM[elN]) * DN;
        v.WOrg[Fast][elN][1] = v.WOrg[Fast][elN][1] + (DN - m);
        // Both classes get the same m because their amounts are per m² of their own area; weighted
        // by area that is m for the paddock whatever fa_patch is.
        v.WInorg[1][csNH4][1] = v.WInorg[1][csNH4][1] + m;
        v.WInorg[2][csNH4][1] = v.WInorg[2][csNH4][1] + m;
    }
}

void DungToSoil(NuState& s) {
    TNuVars& v = s.v;
    const TNuParams& p = s.p;
    if (s.includeNutrient) {
        const Single b = p.kDung2soil * v.WDung[elN];
        v.WDung[elN] = v.WDung[elN] - b;
        v.WOrg[Fast][elN][1] = v.WOrg[Fast][elN][1] + b;
    }
    const Single Y = Min(p.Y_Dung, v.fNuDung[elN] / p.fNuBM[elN]);
    const Single r = s.f_Temp * s.f_WaterL[1] * p.kDung;
    if (Y < 0.001f) return;
    g_nuBranches.dungDecomposes = true;
    const Single DC = r * v.WDung[elC];
    const Single DN = r * v.WDung[elN];
    v.WDung[elC] = v.WDung[elC] - DC;
    // The decomposed carbon is split in full: with DC 10 and Y 0.25, 7.5 is respired and 2.5
    // enters the fast pool.
    v.Cresp_dung = (1 - Y) * DC;
    v.Cresp_tot = v.Cresp_tot + v.Cresp_dung;
    v.WOrg[Fast][elC][1] = v.WOrg[Fast][elC][1] + Y * DC;
    if (s.includeNutrient) {
        v.WDung[elN] = v.WDung[elN] - DN;
        const Single m = (1 - v.fNuDung[elN] * Y / p.fNuBM[elN]) * DN;
        v.WOrg[Fast][elN][1] = v.WOrg[Fast][elN][1] + (DN - m);
        v.WInorg[1][csNH4][1] = v.WInorg[1][csNH4][1] + m;
        v.WInorg[2][csNH4][1] = v.WInorg[2][csNH4][1] + m;
    }
}

void DecomposeSOM(NuState& s) {
    TNuVars& v = s.v;
    const TNuParams& p = s.p;
    const bool cOn = s.elActive[elC], nOn = s.elActive[elN];
    // The decomposed amounts are the routine's working values, carried in extended precision;
    // only the pools, rates and totals are stored.
    using X = Extended;
    for (int L = 1; L <= Layers(s); ++L) {
        const X sf = X(s.soil_sf) * s.f_Temp * s.f_WaterL[L];
        const X rF = X(v.kF[L]) / p.kF_ref;
        s.HL_F[L] = Single(s.HL_F[L] + v.kF[L] * sf);
        s.HL_S[L] = Single(s.HL_S[L] + v.kS[L] * sf);
        const X FC = cOn ? v.kF[L] * sf * v.WOrg[Fast][elC][L] : 0;
        const X SC = cOn ? v.kS[L] * sf * v.WOrg[Slow][elC][L] : 0;
        X FN = nOn ? v.kF[L] * sf * v.WOrg[Fast][elN][L] : 0;
        X SN = nOn ? v.kS[L] * sf * v.WOrg[Slow][elN][L] : 0;
        // Carbon passing from the fast to the slow pool without respiration, in proportion to
        // clay: a clay fraction of 0.3 gives the plain kFS rate and 0.15 half of it.
        const X t = X(s.soil.fClay[L]) / 0.3L * p.kFS * sf * v.WOrg[Fast][elC][L];
        // The fast pool's yield never exceeds one: above it the pool would gain carbon it did not have.
        const X yF = std::min<X>(1, X(p.Y_fast_ref) * rF);
        // Nitrogen in the decomposed carbon less what the newly formed biomass needs; a negative
        // value means the pool would have to draw on mineral nitrogen.
        X eF = (v.fNuOrg[Fast][elN][L] - yF * p.fNuBM[elN]) * FC;
        X eS = (v.fNuOrg[Slow][elN][L] - X(p.Y_slow) * p.fNuBM[elN]) * SC;
        // The sum decides, so a surplus in one pool can cover a deficit in the other. When the sum
        // is negative the nitrogen flows are dropped while carbon still decomposes, so this
        // routine does not hand a negative amount to AddMineralisedN.
        if (eF + eS < 0) {
            ++g_nuBranches.immobilisingLayers;
            FN = 0;
            SN = 0;
            eF = 0;
            eS = 0;
        } else {
            ++g_nuBranches.mineralisingLayers;
        }
        (void)FN;
        if (cOn) {
            // Both pools are read before either is written, so the two updates start from the same
            // state. Their changes add up to minus Cresp unless a pool is held at 0.
            const X fastC = v.WOrg[Fast][elC][L], slowC = v.WOrg[Slow][elC][L];
            v.WOrg[Fast][elC][L] = Single(std::max<X>(0, fastC - t - (1 - yF) * FC + p.Y_slow * SC));
            v.WOrg[Slow][elC][L] = Single(std::max<X>(0, slowC + t - SC));
            v.Cresp[L] = Single((1 - yF) * FC + (1 - X(p.Y_slow)) * SC);
            v.Cresp_soil = v.Cresp_soil + v.Cresp[L];
        }
        if (nOn) {
            const X tN = t * v.fNuOrg[Fast][elN][L];
            v.WInorg_mnz[elN][L] = Single(eF + eS);
            v.WInorg_mnz_tot[elN] = v.WInorg_mnz_tot[elN] + v.WInorg_mnz[elN][L];
            // With tN 2, SN 1 and 3 mineralised, the fast pool loses 4 and the slow pool gains 1;
            // together they lose just the 3 mineralised.
            v.WOrg[Fast][elN][L] = Single(v.WOrg[Fast][elN][L] - (tN + (eF + eS - SN)));
            v.WOrg[Slow][elN][L] = Single(v.WOrg[Slow][elN][L] + (tN - SN));
        }
    }
    // The whole of Cresp_soil is added, so it has to be 0 on entry or earlier respiration would be
    // counted twice.
    v.Cresp_tot = v.Cresp_tot + v.Cresp_soil;
    AddMineralisedN(s);
}

void AddMineralisedN(NuState& s) {
    TNuVars& v = s.v;
    if (!s.elActive[elN]) return;
    for (int L = 1; L <= Layers(s); ++L) {
        const Single m = v.WInorg_mnz[elN][L];
        for (int c = 1; c <= s.p_mx; ++c) {
            if (m < 0) {
                // A negative amount is drawn from nitrate and ammonium in proportion to what each
                // holds: 6 and 2 with m -4 leave 3 and 1. The sum is taken once beforehand so that
                // both use the same divisor.
                const Single sum = v.WInorg[c][csNO3][L] + v.WInorg[c][csNH4][L];
                if (sum > 1e-10f) {
                    ++g_nuBranches.negativeMineralTaken;
                    v.WInorg[c][csNO3][L] = v.WInorg[c][csNO3][L] + v.WInorg[c][csNO3][L] * m / sum;
                    v.WInorg[c][csNH4][L] = v.WInorg[c][csNH4][L] + v.WInorg[c][csNH4][L] * m / sum;
                }
            } else {
                v.WInorg[c][csNH4][L] = v.WInorg[c][csNH4][L] + m;
            }
            if (L <= Bottom30(s)) v.Nmnz_30[c] = v.Nmnz_30[c] + m;
        }
    }
    if (v.fa_patch > 1e-10f)
        for (int cs : {csNO3, csNH4})
            for (int L = 1; L <= Layers(s); ++L) {
                const Single c1 = v.WInorg[1][cs][L];
                if (c1 < 0) {
                    ++g_nuBranches.classOneDeficits;
                    // The deficit moves to the patches at an equal paddock total: c1 -0.1 with
                    // fa_patch 0.2 is -0.08 per m² of paddock, or -0.4 per m² of patch. The
                    // division is why a near-zero patch area skips this step.
                    v.WInorg[2][cs][L] = v.WInorg[2][cs][L] + (1 - v.fa_patch) * c1 / v.fa_patch;
                    v.WInorg[1][cs][L] = 0;
                }
            }
}

void NitrifDenitrif(NuState& s) {
    if (!s.includeInorg) return;
    TNuVars& v = s.v;
    const TNuParams& p = s.p;
    // Rates use the concentrations at entry, while the limits below use the amounts as they
    // change.
    const TNuVars before = v;
    for (int c = 1; c <= s.p_mx; ++c) {
        for (int L = 1; L <= Layers(s); ++L) {
            const Single aC = v.Cppm[Fast][L] / 5000;
            Single n = NuFnNitr(p, before.Inorg_ppm[c][csNH4][L]) * s.f_Temp * s.f_WaterL[L] * aC *
                       s.env.NI_inhib * s.soil.ppm2kgm2[L];
            if (n > v.WInorg[c][csNH4][L]) {
                ++g_nuBranches.nitrifCapped;
                n = v.WInorg[c][csNH4][L];
            }
            // Taken on top of n and lost as N2O: with n 10 and a factor of 0.02, ammonium falls by
            // 10.2 and nitrate rises by 10.
            const Single d = n * p.k_DeNitr_nitrif;
            v.WInorg[c][csNH4][L] = v.WInorg[c][csNH4][L] - (n + d);
            v.WInorg[c][csNO3][L] = v.WInorg[c][csNO3][L] + n;
            v.SoilDeNitrN2O[c] = v.SoilDeNitrN2O[c] + d;
        }
        // Runs after nitrification, so nitrate formed in this call counts towards the limit on dn
        // though not towards its rate.
        for (int L = 1; L <= Layers(s); ++L) {
            const Extended aC = Extended(v.Cppm[Fast][L]) / 5000;
            const Single phi = s.env.th[L] / s.env.thSat[L];
            Extended dn = Extended(NuFnDenitr(p, before.Inorg_ppm[c][csNO3][L])) * NuFnWaterDenitr(p, phi) *
                          s.f_Temp * aC * s.soil.ppm2kgm2[L];
            // A day denitrifies no more nitrate than the layer holds.
            if (dn > v.WInorg[c][csNO3][L]) dn = std::max<Extended>(0, v.WInorg[c][csNO3][L]);
            const Single share = NuFnWaterDenitrN2O(p, phi);
            if (dn > 0) ++g_nuBranches.denitrifying;
            if (dn > 0 && share > 0 && share < 1) ++g_nuBranches.n2oShareBetween;
            const Extended cN2O = share * dn;
            v.SoilDeNitrN2O[c] = Single(v.SoilDeNitrN2O[c] + cN2O);
            v.SoilDeNitrN2[c] = Single(v.SoilDeNitrN2[c] + (dn - cN2O));
            v.WInorg[c][csNO3][L] = Single(v.WInorg[c][csNO3][L] - dn);
        }
        // Volatilisation comes last and from layer 1 only, so it acts on the ammonium that
        // nitrification has left there. When ev is not positive, VolatSoil is left as it was.
        const Single ev = (s.env.EvapSoil - (s.env.Rain + s.env.Irrig)) / p.Evap_volat_ref;
        if (ev > 0) {
            g_nuBranches.soilVolatilises = true;
            v.VolatSoil[c] = ev * p.K_volat * v.WInorg[c][csNH4][1];
            v.WInorg[c][csNH4][1] = v.WInorg[c][csNH4][1] - v.VolatSoil[c];
        }
    }
}

}  // namespace reference
