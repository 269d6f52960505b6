/*
 * Carries a paddock's carbon and nitrogen through surface litter, dung, three organic pools per
 * soil layer and mineral nitrate and ammonium, one day at a time. FVars holds the state: the
 * masses are the source, and CalcPoolTotals rebuilds the concentrations, ratios and depth totals
 * from them, so it follows changes of mass. Mineral N is kept per unit area of bulk soil (class 1)
 * and of urine patches (class 2), with class 0 their area-weighted mean. A day opens with
 * SetToday, takes its weather and its plant, animal and fertiliser inputs, and closes with
 * RunOneDay. Flows in and out are booked beside the masses, so that CalcMassBalance can compare
 * the two.
 */
#include "model/nutrient.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numbers>

#include "model/routines.h"
#include "platform/rtl/dates.h"

namespace model {

namespace {

using X = Extended;

constexpr TChemSpecies kNSpecies[] = {csNO3, csNH4};
constexpr TOMPool kPools[] = {Fast, Slow, Inert};
// Indexed by the species' value, so its order must follow TChemSpecies. Nitrate and ammonium share
// nitrogen's switch.
constexpr TElement kSpeciesElement[] = {elN, elN, elP, elS, elK};  // by TChemSpecies

// Carbon at or below this counts as an empty pool, so its N:C ratio is reported as 0 and not as
// the quotient of two rounding residues.
constexpr Single kMassEps = 1e-10f;
// Below this yield the microbial decay of litter and dung is skipped for the day.
constexpr Single kYieldMin = 0.001f;
// The depths the 0-30 cm values and each 10 cm band's concentration are read over, where the soil
// reaches their bottom.
constexpr X kTop30 = 0.3L;
constexpr X kBand = 0.1L;

// a/b, or 0 when b is zero: a ratio of empty pools is reported as 0.
X Ratio(X a, X b) {
    return b == 0 ? 0 : a / b;
}

// The same ratio of two single-precision values, stored in single precision. A quotient taken in
// extended precision (64 bits) and then rounded to single (24 bits) is the correctly rounded
// single quotient (64 >= 2·24 + 2), which is what a single-precision division gives directly.
Single SingleRatio(Single a, Single b) {
    return b == 0 ? 0 : a / b;
}

// Area-weighted paddock mean of a bulk-soil and a patch value.
Single PatchMean(Single bulk, Single patch, Single fa) {
    // Without patch area both forms are exact: bulk plus a signed zero (or NaN for a patch value
    // that is not finite), so the common case skips the extended-precision round trip.
    if (fa == 0) return bulk + fa * patch;
    return static_cast<Single>((1 - static_cast<X>(fa)) * bulk + static_cast<X>(fa) * patch);
}

// The content at which the soil's water stops limiting its processes.
Single WaterMidpoint(Single thW, Single thFC) {
    // Contents of 0.1 and 0.3 give 0.2. SetEnv and fn_water must use the same midpoint, as SetEnv
    // picks its shortcut by it.
    return static_cast<Single>((static_cast<X>(thW) + thFC) / 2);
}

// The share of a pool a day takes: a rate of more than the whole pool a day (a fast rate warmed past
// 20 °C, or scaled up by a rich litter's digestibility) takes the whole pool, never more than it
// holds.
X DayShare(X rate) {
    return std::min<X>(1, rate);
}

// The yield of the microbes that litter or dung decays into, with its quality (DecayTakesNoMineralN).
struct TDecayYield {
    X quality, yield;
};
// The yield is held to the quality, the residue's N:C over the microbes'. An N:C of 0.05 against
// 0.125 gives 0.4, which replaces a Ymax of 0.6. A residue without N gets a yield of 0.
TDecayYield DecayYield(Single fNu, Single bmN, Single Ymax) {
    const X quality = Ratio(fNu, bmN);
    return {quality, std::min<X>(Ymax, quality)};
}

}  // namespace

// Uses the same yield and product as LitterToSoil and DungToSoil: below the least yield they do
// not decay at all, and up to a product of 1 the N they pass to HeldToNH4 is not negative.
bool DecayTakesNoMineralN(Single fNu, Single bmN, Single Ymax) {
    const TDecayYield d = DecayYield(fNu, bmN, Ymax);
    return d.yield < kYieldMin || d.yield * d.quality <= 1;
}

Single SurfaceNRatio(const TElArrayS& pool) {
    return pool[elC] > kMassEps ? pool[elN] / pool[elC] : 0.0f;
}

// The range check comes first because SetDefs indexes its preset table with this number, which
// must also be stored before SetDefs runs. FSoil_sf is set here because SetDefs does not touch it.
TQXnutrient::TQXnutrient(int preset) {
    if (preset < 0 || preset > 3)
        throw rtl::EArgumentError("Soil organic matter preset " + std::to_string(preset) + " does not exist");
    FSoil_sf = 1;
    FNames = {"System", "*Low OM", "*Medium OM", "*High OM"};
    FNutrientType = preset;
    SetDefs();
}

// A source of another class hands over the base part alone, and the nutrient state here stays as
// it was.
void TQXnutrient::Assign(const TQXclass* source) {
    TQXclass::Assign(source);
    if (const auto* s = dynamic_cast<const TQXnutrient*>(source)) {
        FNutrientType = s->FNutrientType;
        FNames = s->FNames;
        FParams = s->FParams;
        FVars = s->FVars;
        FIncludeInorg = s->FIncludeInorg;
        FSoil_sf = s->FSoil_sf;
    }
    Fp_mx = FZTOptions.IncludePatches ? 2 : 1;  // follows the options just copied
}

// The base defaults come first, since the number of patch classes is read from the options. The
// parameters are built in a zeroed local and handed over whole, so an entry not named below is 0.
void TQXnutrient::SetDefs() {
    TQXclass::SetDefs();
    Fp_mx = FZTOptions.IncludePatches ? 2 : 1;
    FIncludeInorg = true;

    TNuParams p{};
    p.WLitter_0 = 0.045f;
    p.fNuLitter_0[elN] = 0.05f;
    p.fNuLitter_0[elP] = 0.005f;
    p.fNuLitter_0[elS] = 0.005f;
    p.WDung_0 = 0.045f;
    p.fNuDung_0[elN] = 0.06666667f;
    p.fNuDung_0[elP] = 0.006666667f;
    p.fNuDung_0[elS] = 0.006666667f;
    p.Cppm0_b[Inert] = 1500;
    p.Cppm0_0[Inert] = 3000;
    p.Cppm0_zh[Inert] = 0.4f;
    for (TOMPool pool : kPools) p.Cppm0_q[pool] = 3;
    // An N:C of 0.0833 is a C:N of 12. The inert pool below has 30 and the microbes 8.
    for (TOMPool pool : {Fast, Slow}) {
        p.fNuOrg_0[pool][elN] = 0.083333336f;
        p.fNuOrg_0[pool][elP] = 0.008333334f;
        p.fNuOrg_0[pool][elS] = 0.008333334f;
    }
    p.fNuOrg_0[Inert][elN] = 0.033333335f;
    p.fNuOrg_0[Inert][elP] = 0.003333333f;
    p.fNuOrg_0[Inert][elS] = 0.003333333f;
    p.fNuBM[elN] = 0.125f;
    p.fNuBM[elP] = 0.0125f;
    p.fNuBM[elS] = 0.0125f;

    struct Profile {
        TChemSpecies cs;
        Single top, zh, q, b, d, sig;
    };
    // Columns follow Profile: surface value, depth where it has halved, steepness, then the
    // height, depth and width of a bump added on top. Nitrate has just the bump, 3 ppm at 0.5 m,
    // and ammonium just the decline from 10 ppm.
    const Profile profiles[] = {
        {csNO3, 0, 0.2f, 5, 3, 0.5f, 0.3f}, {csNH4, 10, 0.2f, 5, 0, 0.5f, 0.3f},
        {csPO4, 100, 0.05f, 0, 0, 0, 0},    {csSO4, 5, 0, 0, 2, 1, 0},
        {csK, 100, 0, 0, 0, 0, 0},
    };
    for (const Profile& r : profiles) {
        p.Nu_top[r.cs] = r.top;
        p.Nu_zh[r.cs] = r.zh;
        p.Nu_q[r.cs] = r.q;
        p.Nu_b[r.cs] = r.b;
        p.Nu_d[r.cs] = r.d;
        p.Nu_sig[r.cs] = r.sig;
    }
    p.kLitter_ref = 0.01f;
    p.kDung = 0.005f;
    p.kFS = 0.0001f;
    p.kF_ref = 0.001f;
    p.kS_ref = 4e-05f;
    p.digLitter_ref = 0.4f;
    p.kLitter2soil = 0.005f;
    p.kDung2soil = 0.005f;
    p.dUrine2soil = 0.15f;
    p.Y_Litter = 0.6f;
    p.Y_Dung = 0.6f;
    p.Y_BM = 0.6f;
    p.Y_fast_ref = 0.4f;
    p.Y_slow = 0.3f;
    p.th_sat_coeff = 0.5f;
    p.th_q = 3;
    p.Temp_mn = 0;
    p.Temp_opt = 20;
    p.Temp_q = 2;
    p.SoilTestDepth = 0.15f;
    p.NuAd_mx[csNH4] = 500;
    p.NuAd_al[csNH4] = 1000;
    p.NuAd_mx[csPO4] = 500;
    p.NuAd_al[csPO4] = 1000;
    p.NuAd_mx[csSO4] = 100;
    p.NuAd_al[csSO4] = 1;
    p.NuAd_mx[csK] = 100;
    p.NuAd_al[csK] = 1;
    p.vMx_Nitr = 1;
    p.K_Nitr = 100;
    p.vMx_DeNitr = 0.1f;
    p.K_DeNitr = 20;
    p.q_DeNitr = 2;
    p.phi_mn_N2O = 0.6f;
    p.phi_mn_N2 = 0.7f;
    p.phi_mx_N2O = 0.9f;
    p.k_DeNitr_nitrif = 0.02f;
    p.UreaVolat_frac = 0.2f;
    p.Evap_volat_ref = 5;
    p.K_volat = 0.01f;
    p.lam_Pbuffer_0 = 0.176470593f;
    p.k_Pab = 0.01f;
    p.lam_Pbuffer = 0.111111112f;
    p.Atm_N_input_coeff = 5e-07f;
    p.lam_p = 0.02f;

    struct Preset {
        Single fast, slow, zh;
    };
    // Indexed by the preset number the constructor checked. Preset 0 has no midpoint depth, so
    // fn_Cppm0 returns the deep value, which is 0 for the fast and slow pools: it starts without
    // either.
    const Preset presets[] = {{0, 0, 0}, {5000, 15000, 0.15f}, {7000, 21000, 0.2f}, {10000, 30000, 0.2f}};
    const Preset& pr = presets[FNutrientType];
    p.Cppm0_0[Fast] = pr.fast;
    p.Cppm0_0[Slow] = pr.slow;
    p.Cppm0_zh[Fast] = pr.zh;
    p.Cppm0_zh[Slow] = pr.zh;
    // Preset 1 starts with poorer organic matter, an N:C of 0.0556 or a C:N of 18 in place of 12.
    if (FNutrientType == 1) {
        for (TOMPool pool : {Fast, Slow}) {
            p.fNuOrg_0[pool][elN] = 0.055555556f;
            p.fNuOrg_0[pool][elP] = 0.005555556f;
            p.fNuOrg_0[pool][elS] = 0.005555556f;
        }
    }
    // Goes through SetParams so that the urine shares are made for the new wetting depth.
    SetParams(p);
}

// Fp_mx is the last class the daily loops visit: 1 for bulk soil alone, 2 with patches. It has to
// follow every change of the options.
void TQXnutrient::SetZTOptions(const TZTOptions& value) {
    TQXclass::SetZTOptions(value);
    Fp_mx = FZTOptions.IncludePatches ? 2 : 1;
}

// The urine shares depend on dUrine2soil, so they are made again. The pools in FVars are not
// touched.
void TQXnutrient::SetParams(const TNuParams& value) {
    FParams = value;
    SpreadUrine();
}

// New layer depths change which layers the urine reaches, so its shares are made again after the
// base has stored the soil.
void TQXnutrient::SetSoilParams(const TSoilParams& value) {
    TQXclass::SetSoilParams(value);
    SpreadUrine();
}

// Gives each wetted layer a weight falling linearly from 1 at the surface to 0 at the wetting
// depth, read at the layer's middle and multiplied by its thickness. Three layers of 0.05 m over
// 0.15 m weigh 0.833, 0.5 and 0.167 times 0.05, which become shares of 0.556, 0.333 and 0.111.
void TQXnutrient::SpreadUrine() {
    const TSoilParams& s = FSoilParams;
    const X depth = FParams.dUrine2soil;
    Fd2L_urine = TLayerArrayS{};
    X sum = 0;
    for (int L = 1; L <= Layers(); ++L) {
        // Takes a layer whose bottom lies within the wetting depth. The tolerance keeps one whose
        // bottom matches that depth but for rounding.
        if (!(s.zb[L] < depth * (1 + kDepthTolerance))) continue;
        const X w = (1 - s.zm[L] / depth) * s.dz[L];
        Fd2L_urine[L] = static_cast<Single>(w);
        sum += w;
    }
    if (sum > 0) {
        // The shares must add up to 1, or SetAnimalInputs would lose or create urine N when it
        // spreads by them.
        for (int L = 1; L <= Layers(); ++L) Fd2L_urine[L] = static_cast<Single>(Fd2L_urine[L] / sum);
    } else {
        // Urine that wets less than the first layer stays in it.
        Fd2L_urine = TLayerArrayS{};
        Fd2L_urine[1] = 1;
    }
}

Single TQXnutrient::fn_Cppm0(TOMPool pool, Single z) const {
    const TNuParams& p = FParams;
    // A profile without a midpoint depth is the deep value throughout.
    if (p.Cppm0_zh[pool] <= 0) return p.Cppm0_b[pool];
    // At the midpoint depth r is 1 and the value lies halfway between surface and deep. With 7000
    // at the surface, 0 at depth, a midpoint of 0.2 m and a power of 3, 0.2 m has 3500 and 0.4 m
    // has 7000 / 9 = 778.
    const X r = std::pow(static_cast<X>(z) / p.Cppm0_zh[pool], static_cast<X>(p.Cppm0_q[pool]));
    return static_cast<Single>(p.Cppm0_b[pool] +
                               (static_cast<X>(p.Cppm0_0[pool]) - p.Cppm0_b[pool]) / (1 + r));
}

Single TQXnutrient::fn_InitNuDistn(TChemSpecies cs, Single z) const {
    const TNuParams& p = FParams;
    const X hq = std::pow(static_cast<X>(p.Nu_zh[cs]), static_cast<X>(p.Nu_q[cs]));
    const X zq = std::pow(static_cast<X>(z), static_cast<X>(p.Nu_q[cs]));
    // The test avoids 0/0 when both powers are 0. Ammonium's 10 ppm is 5 ppm at 0.2 m and, with a
    // power of 5, about 0.3 ppm at 0.4 m.
    X v = hq + zq > 0 ? p.Nu_top[cs] * hq / (hq + zq) : 0;
    if (p.Nu_sig[cs] > 0) {
        // The bump falls to 1/e of its height one width away from its centre: nitrate's 3 ppm at
        // 0.5 m is 1.1 ppm at 0.2 m.
        const X u = (static_cast<X>(z) - p.Nu_d[cs]) / p.Nu_sig[cs];
        v += p.Nu_b[cs] * std::exp(-u * u);
    }
    return static_cast<Single>(std::max<X>(0, v));
}

bool TQXnutrient::Active(TChemSpecies cs) const {
    return FZTOptions.ElActive[kSpeciesElement[cs]];
}

int TQXnutrient::Bottom30() const {
    // The deepest layer counted in the 0-30 cm values, the bottom of the third 10 cm band. It is
    // held to the last layer, so a shallow soil stops at its own bottom.
    return std::min(CapLayer(FSoilParams.LB10[3]), Layers());
}

// Returns how much of a slice lies in the soil. In a soil of 0.25 m, the slice from 0.2 m with
// depth 0.1 m has 0.05 m, and the one from 0.3 m has 0. Without layers the slice's own depth comes
// back, so callers that divide by it do not divide by 0.
Extended TQXnutrient::DepthInSoil(Extended top, Extended depth) const {
    const int deepest = std::min(Layers(), kMaxLayers);
    if (deepest < 1) return depth;
    const X soil = FSoilParams.zb[deepest];
    // A slice the soil ends in is read over the part of it the soil has: over the whole slice its
    // carbon would be spread over soil it does not have. A slice below the soil has none.
    if (soil * (1 + kDepthTolerance) >= top + depth) return depth;
    return std::max<X>(0, soil - top);
}

// Starts from an emptied state and fills the masses from the starting profiles. CalcPoolTotals
// then derives the rest, and GetVars_IC last takes the snapshot of the finished state.
void TQXnutrient::Init() {
    TQXclass::Init();
    const TSoilParams& s = FSoilParams;
    const TNuParams& p = FParams;
    TNuVars& v = FVars;
    v = TNuVars{};
    for (int L = 1; L <= Layers(); ++L) {
        for (TOMPool pool : kPools) {
            const Single c = fn_Cppm0(pool, s.zm[L]);
            v.Cppm[pool][L] = c;
            v.CppmTot[L] += c;
            // The layer's mass follows from its concentration and its soil weight, and its N from
            // the pool's starting N:C ratio.
            v.WOrg[pool][elC][L] = c * s.ppm2kgm2[L];
            v.WOrg[pool][elN][L] = p.fNuOrg_0[pool][elN] * v.WOrg[pool][elC][L];
        }
    }
    v.fa_patch = 0;
    for (int L = 1; L <= Layers(); ++L)
        for (TChemSpecies cs : kNSpecies) {
            const Single ppm = fn_InitNuDistn(cs, s.zm[L]);
            // Bulk soil, patches and their mean start alike, so the patch area of 0 set above is
            // consistent with them.
            for (int cls = 0; cls < kPatchClasses; ++cls) {
                v.Inorg_ppm[cls][cs][L] = ppm;
                v.WInorg[cls][cs][L] = ppm * s.ppm2kgm2[L];
            }
        }
    v.WDung[elC] = p.WDung_0;
    v.WDung[elN] = p.fNuDung_0[elN] * p.WDung_0;
    v.WLitter[elC] = p.WLitter_0;
    v.WLitter[elN] = p.fNuLitter_0[elN] * p.WLitter_0;
    if (p.lam_Pbuffer_0 > 0)
        for (int L = 1; L <= Layers(); ++L)
            for (int cls = 0; cls < kPatchClasses; ++cls) {
                v.WPbuffer[cls][L] = v.WInorg[cls][csPO4][L] / p.lam_Pbuffer_0;
                v.WInorg[cls][csPO4][L] -= v.WPbuffer[cls][L];
            }
    // No plant material has arrived yet, so the rates start at their references. SetPlantInputs
    // later blends them with what comes in.
    for (int L = 1; L <= Layers(); ++L) v.kF[L] = p.kF_ref;
    v.kLitter = p.kLitter_ref;
    CalcPoolTotals();
    GetVars_IC();
}

// Refreshes the stored snapshot from the present state and returns a reference to it, so the next
// call overwrites what the caller sees. The fast and litter rates are kept with the masses because
// they are running means of past inputs and cannot be derived again.
const TNuVars_IC& TQXnutrient::GetVars_IC() {
    FVars_IC.WLitter = FVars.WLitter;
    FVars_IC.WDung = FVars.WDung;
    FVars_IC.WOrg = FVars.WOrg;
    FVars_IC.WInorg = FVars.WInorg;
    FVars_IC.kF = FVars.kF;
    FVars_IC.kLitter = FVars.kLitter;
    return FVars_IC;
}

// Puts the snapshot back and rebuilds the derived values, which it does not hold. Changes to
// FVars_IC have no effect on the simulation until this runs.
void TQXnutrient::Implement_Vars_IC() {
    FVars.WLitter = FVars_IC.WLitter;
    FVars.WDung = FVars_IC.WDung;
    FVars.WOrg = FVars_IC.WOrg;
    FVars.WInorg = FVars_IC.WInorg;
    FVars.kF = FVars_IC.kF;
    FVars.kLitter = FVars_IC.kLitter;
    CalcPoolTotals();
}

// Splits a layer's ammonium between solution and sorption. With x the mass per kg of water, the
// sorbed mass per kg of soil is a·m·x / (m + a·x), which levels off at m. Adding the dissolved
// part and setting the sum to the total gives a quadratic in x.
Single TQXnutrient::DissolvedNH4(Single w, int L) const {
    const TSoilParams& s = FSoilParams;
    const X th = FEnv.th[L];
    // A dry layer has no solution to hold any, and a water content of 0 would also make the
    // divisor g 0.
    if (th <= 0 || w <= 0) return 0;
    const X a = FParams.NuAd_al[csNH4];
    // Without sorption everything is in solution.
    if (a <= 0) return w;
    const X m = FParams.NuAd_mx[csNH4] * static_cast<X>(1e-6L);
    const X c = w / static_cast<X>(s.dz[L]);
    const X f = (a * s.BD[L] + 1000 * th) * m - a * c;
    const X g = 1000 * th * a;
    // The positive root: the term added under the square root is not negative, so the root is at
    // least as large as f. The next line turns the concentration back into mass per m² through the
    // layer's water.
    const X x = (std::sqrt(f * f + 4 * g * m * c) - f) / (2 * g);
    return static_cast<Single>(x * s.dz[L] * th * 1000);
}

// Refreshes the N concentrations of one class alone. DecayPatches uses it after changing both
// classes' masses.
void TQXnutrient::RecalcPatchPpm(int cls) {
    const TSoilParams& s = FSoilParams;
    for (TChemSpecies cs : kNSpecies)
        for (int L = 1; L <= Layers(); ++L)
            FVars.Inorg_ppm[cls][cs][L] = SingleRatio(FVars.WInorg[cls][cs][L], s.ppm2kgm2[L]);
}

// Rebuilds every derived value from the masses, so calling it twice gives the same result as once.
// Clearing comes first because most values are sums built up layer by layer. It also overwrites
// class 0 of the mineral pools, so a change made to class 0 alone is lost here.
void TQXnutrient::CalcPoolTotals() {
    const TSoilParams& s = FSoilParams;
    const bool nutrient = FZTOptions.IncludeNutrient;
    TNuVars& v = FVars;

    v.fNuLitter = v.fNuDung = TElArrayS{};
    v.WOrgTotL = v.fNuOrgTot = TElLayerArrayS{};
    v.Cppm = TPoolLayerArrayS{};
    v.CppmTot = TLayerArrayS{};
    v.fNuOrg = TPoolElLayerArrayS{};
    v.WOrg_d = TBandElArrayS{};
    v.Cppm_d = TBandArrayS{};
    v.WOrg_Tot_30 = v.WOrg_Tot = TElArrayS{};
    v.WOrg_pool_30 = v.WOrg_pool_Tot = TOMPoolElArrayS{};
    v.Cppm_30 = 0;
    v.Cppm_pool_30 = v.C2N_30pool = TOMPoolArrayS{};
    v.C2N_30Tot = v.C2N_30FS = 0;
    v.Inorg_ppm = v.WInorgSoln = v.InorgSoln_ppm = TCSPatchLayerArrayS{};
    v.Inorg_ppm_test = TElPatchArrayS{};

    if (nutrient) {
        v.fNuDung[elN] = SurfaceNRatio(v.WDung);
        v.fNuLitter[elN] = SurfaceNRatio(v.WLitter);
    }

    const int b30 = Bottom30();
    const X depth30 = DepthInSoil(0, kTop30);
    RArray<X, 1, 5> bandDepth{};
    // The same for all layers, so worked out once. A band that lies below the soil gets 0 and is
    // skipped in the division below.
    for (int k = 1; k <= 5; ++k) bandDepth[k] = DepthInSoil(kBand * (k - 1), kBand);
    for (int L = 1; L <= Layers(); ++L) {
        const X dz = s.dz[L];
        for (TOMPool pool : kPools) {
            const Single c = v.WOrg[pool][elC][L];
            const Single n = v.WOrg[pool][elN][L];
            const Single ppm = SingleRatio(c, s.ppm2kgm2[L]);
            v.Cppm[pool][L] = ppm;
            v.CppmTot[L] += ppm;
            v.WOrgTotL[elC][L] += c;
            for (int k = 1; k <= 5; ++k)
                if (L >= s.LT10[k] && L <= s.LB10[k]) {
                    v.WOrg_d[k][elC] += c;
                    // Each layer counts by its share of the band's depth: two layers of 0.05 m
                    // with 3000 and 2000 ppm give a 0.1 m band 2500 ppm.
                    if (bandDepth[k] > 0) v.Cppm_d[k] += static_cast<Single>(ppm * dz / bandDepth[k]);
                }
            if (L <= b30) {
                v.WOrg_pool_30[pool][elC] += c;
                v.WOrg_pool_30[pool][elN] += n;
                v.WOrg_Tot_30[elC] += c;
                v.WOrg_Tot_30[elN] += n;
                // Divides by the soil really there, so a soil of 0.2 m is averaged over 0.2 m and
                // not over 0.3 m.
                const Single share = static_cast<Single>(ppm * dz / depth30);
                v.Cppm_pool_30[pool] += share;
                v.Cppm_30 += share;
            }
            v.WOrg_pool_Tot[pool][elC] += c;
            v.WOrg_Tot[elC] += c;
            if (nutrient) {
                v.WOrg_pool_Tot[pool][elN] += n;
                v.WOrg_Tot[elN] += n;
            }
            v.WOrgTotL[elN][L] += n;
            // A nearly empty pool keeps the ratio of 0 set at the top.
            if (c > kMassEps) v.fNuOrg[pool][elN][L] = n / c;
        }
        if (v.WOrgTotL[elC][L] > kMassEps) v.fNuOrgTot[elN][L] = v.WOrgTotL[elN][L] / v.WOrgTotL[elC][L];
    }
    if (b30 >= 1) {
        // A pool without N keeps a C:N of 0, as its ratio has no finite value.
        for (TOMPool pool : kPools)
            if (v.WOrg_pool_30[pool][elN] > 0)
                v.C2N_30pool[pool] = v.WOrg_pool_30[pool][elC] / v.WOrg_pool_30[pool][elN];
        v.C2N_30Tot = SingleRatio(v.WOrg_Tot_30[elC], v.WOrg_Tot_30[elN]);
        v.C2N_30FS =
            static_cast<Single>(Ratio(static_cast<X>(v.WOrg_pool_30[Fast][elC]) + v.WOrg_pool_30[Slow][elC],
                                      static_cast<X>(v.WOrg_pool_30[Fast][elN]) + v.WOrg_pool_30[Slow][elN]));
    }

    for (int cls = 1; cls <= Fp_mx; ++cls) {
        for (int cs = csNO3; cs <= csK; ++cs) {
            if (!Active(static_cast<TChemSpecies>(cs))) continue;
            for (int L = 1; L <= Layers(); ++L)
                v.Inorg_ppm[cls][cs][L] = SingleRatio(v.WInorg[cls][cs][L], s.ppm2kgm2[L]);
        }
        if (!FZTOptions.ElActive[elN]) continue;
        for (int L = 1; L <= Layers(); ++L) {
            // All nitrate counts as dissolved, while ammonium is shared with the soil's sorption
            // by DissolvedNH4.
            v.WInorgSoln[cls][csNO3][L] = v.WInorg[cls][csNO3][L];
            v.WInorgSoln[cls][csNH4][L] = DissolvedNH4(v.WInorg[cls][csNH4][L], L);
            for (TChemSpecies cs : kNSpecies)
                v.InorgSoln_ppm[cls][cs][L] = SingleRatio(v.WInorgSoln[cls][cs][L], s.ppm2kgm2[L]);
        }
    }

    // With patches switched off the area must be 0, so that the means below come out as the bulk
    // soil's values.
    if (!FZTOptions.IncludePatches) v.fa_patch = 0;
    const Single fa = v.fa_patch;
    for (int L = 1; L <= Layers(); ++L) {
        for (TChemSpecies cs : kNSpecies) {
            for (TCSPatchLayerArrayS* a : {&v.WInorg, &v.Inorg_ppm, &v.WInorgSoln, &v.InorgSoln_ppm})
                (*a)[0][cs][L] = PatchMean((*a)[1][cs][L], (*a)[2][cs][L], fa);
        }
        v.WPbuffer[0][L] = PatchMean(v.WPbuffer[1][L], v.WPbuffer[2][L], fa);
    }
    // These daily flows get their paddock mean here, so CalcDailyTotals must call this method
    // before it reads their class 0.
    for (TPatchArrayS* a : {&v.Nmnz_30, &v.SoilDeNitrN2O, &v.SoilDeNitrN2, &v.VolatSoil})
        (*a)[0] = PatchMean((*a)[1], (*a)[2], fa);

    const X testDepth = FParams.SoilTestDepth;
    // A soil shallower than the test depth is tested over the depth it has, as the 0-30 cm values
    // are: over the whole test depth its N would be spread over soil it does not have.
    const X testedDepth = DepthInSoil(0, testDepth);
    if (testDepth > 0 && testedDepth > 0)
        for (int cls = 0; cls <= Fp_mx; ++cls) {
            X sum = 0;
            // Takes the layers that end within the test depth, each weighted by its thickness. The
            // tolerance keeps a layer that ends at that depth but for rounding.
            for (int L = 1; L <= Layers(); ++L)
                if (s.zb[L] <= testDepth * (1 + kDepthTolerance))
                    sum +=
                        (static_cast<X>(v.Inorg_ppm[cls][csNO3][L]) + v.Inorg_ppm[cls][csNH4][L]) * s.dz[L];
            v.Inorg_ppm_test[cls][elN] = static_cast<Single>(sum / testedDepth);
        }
}

// Adds up the mass of each element per m² of paddock. The mineral part is weighted here from
// classes 1 and 2 and not read from class 0, so it is right even when CalcPoolTotals has not run
// since the last change, as in InitDay.
TElArrayS TQXnutrient::fn_Wnu_tot() const {
    const TNuVars& v = FVars;
    const X fa = FZTOptions.IncludePatches ? v.fa_patch : 0;
    auto mineral = [&](int cls, int e) {
        X sum = 0;
        for (int L = 1; L <= Layers(); ++L) {
            for (int cs = csNO3; cs <= csK; ++cs)
                if (kSpeciesElement[cs] == e) sum += v.WInorg[cls][cs][L];
            // Buffered phosphorus is held outside the species' own pools, so it is added here.
            if (e == elP) sum += v.WPbuffer[cls][L];
        }
        return sum;
    };
    TElArrayS total{};
    for (int e = elC; e <= elK; ++e) {
        X sum = static_cast<X>(v.WLitter[e]) + v.WDung[e];
        for (int L = 1; L <= Layers(); ++L)
            for (TOMPool pool : kPools) sum += v.WOrg[pool][e][L];
        // Carbon has no mineral species, so its total is complete without them.
        if (e != elC)
            sum += FZTOptions.IncludePatches ? (1 - fa) * mineral(1, e) + fa * mineral(2, e) : mineral(1, e);
        total[e] = static_cast<Single>(sum);
    }
    return total;
}

// Balance holds the mass at the start of the day, put there by InitDay, and this turns it into the
// day's error. From 10 with 2 in, 1 out and 11 left, it gives 0. It overwrites its own starting
// value, so it may run once a day, after the day's last flow.
void TQXnutrient::CalcMassBalance() {
    const TElArrayS now = fn_Wnu_tot();
    TNuVars& v = FVars;
    for (TElement e : {elC, elN}) {
        if (e == elN && !FZTOptions.IncludeNutrient) continue;
        v.Balance[e] =
            static_cast<Single>(static_cast<X>(v.Balance[e]) - now[e] + v.TotInputs[e] - v.TotOutputs[e]);
    }
}

// ---------------------------------------------------------------------------------------------
// The day

void TQXnutrient::SetToday(TDateTime date) {
    TQXclass::SetToday(date);
    InitDay();
    const rtl::DateParts d = rtl::DecodeDate(date);
    // The sums of the daily decay rates run over a calendar year, from here until CalcDailyTotals
    // reads them on 31 December.
    if (d.day == 1 && d.month == 1) {
        HL_F = TLayerArrayS{};
        HL_S = TLayerArrayS{};
    }
    FVars.FertApp = TElArrayS{};
}

// Clears the day's flows, records the opening mass and brings in the N that falls with rain. The
// new weather must not be needed here, since SetEnv comes later.
void TQXnutrient::InitDay() {
    TNuVars& v = FVars;
    v.Cresp_litter = v.Cresp_dung = v.Cresp_soil = v.Cresp_tot = 0;
    v.Cresp = TLayerArrayS{};
    v.WInorg_mnz = TElLayerArrayS{};
    v.WInorg_mnz_tot = TElArrayS{};
    v.WInorg_leach = v.WInorg_runoff = TCSPatchArrayS{};
    v.SoilDeNitrN2O = v.SoilDeNitrN2 = v.VolatSoil = v.Nmnz_30 = TPatchArrayS{};
    v.VolatFert = v.VolatUrine = v.VolatTot = 0;
    v.Wsh_in = v.Dung_in = v.Urine_in = TElArrayS{};
    v.Wr_in = TElLayerArrayS{};
    v.TotInputs = v.TotOutputs = v.PdkInputs = v.PdkOutputs = TElArrayS{};
    // Taken before the atmospheric N is added, as that N is booked as an input and would otherwise
    // be counted twice.
    v.Balance = fn_Wnu_tot();
    // The environment still holds yesterday's weather here.
    v.atm_N_input = FParams.Atm_N_input_coeff * FEnv.Rain;
    v.TotInputs[elN] += v.atm_N_input;
    // Each class takes the same amount per unit of its own area, so the paddock's mean rises by
    // just that amount.
    for (int cls = 1; cls <= Fp_mx; ++cls) v.WInorg[cls][csNH4][1] += v.atm_N_input;
    DecayPatches();
    CalcPoolTotals();
}

// Shrinks the patch area by the share lam_p and returns that land, with its N, to the bulk soil.
// The total stays the same, because what is added to one class is taken from the other. With 0.02,
// an area of 0.1 becomes 0.098.
void TQXnutrient::DecayPatches() {
    const TZTOptions& o = FZTOptions;
    TNuVars& v = FVars;
    if (!(o.IncludeNutrient && o.IncludeSoilWater && o.IncludePatches) || v.fa_patch <= 0) return;
    const X fa = v.fa_patch;
    const X lam = FParams.lam_p;
    const X a = fa * (1 - lam);
    for (TChemSpecies cs : kNSpecies)
        for (int L = 1; L <= Layers(); ++L) {
            const X b1 = v.WInorg[1][cs][L];
            const X b2 = v.WInorg[2][cs][L];
            // The N that moves with the returned land. Its concentration is the bulk's plus a
            // small part of the patch's surplus: with 1 and 11 and a share of 0.02, it is 1.2
            // times the 0.002 of area returned.
            const X g = (b1 + lam * std::max<X>(0, b2 - b1)) * ((1 - a) - (1 - fa));
            // Both classes are stored per unit of their own area, so each is divided by its new
            // area, and an area of 0 gets 0 and not a division by it.
            v.WInorg[1][cs][L] = static_cast<Single>(1 - a <= 0 ? 0 : ((1 - fa) * b1 + g) / (1 - a));
            v.WInorg[2][cs][L] = static_cast<Single>(a <= 0 ? 0 : (fa * b2 - g) / a);
        }
    RecalcPatchPpm(1);
    RecalcPatchPpm(2);
    v.fa_patch = static_cast<Single>(a);
}

Single TQXnutrient::fn_temp(Single T) const {
    return TempResponse_q(T, FParams.Temp_mn, 20, FParams.Temp_opt, FParams.Temp_q);
}

Single TQXnutrient::fn_water(int L) const {
    const Single m = WaterMidpoint(FEnv.thW[L], FEnv.thFC[L]);
    const Single th = FEnv.th[L];
    // From the midpoint up water does not limit. Below it the factor comes from the response
    // curve, with a content of 0 as its lower end.
    if (th >= m) return 1;
    return TempResponse_beta(th, 0, FEnv.thFC[L], m, FParams.th_q);
}

Single TQXnutrient::fn_nitr(Single c) const {
    // Rises with concentration and levels off at vMx_Nitr, reaching half of it at K_Nitr: with the
    // defaults, 100 ppm gives 0.5.
    return static_cast<Single>(FParams.vMx_Nitr * static_cast<X>(c) / (static_cast<X>(c) + FParams.K_Nitr));
}

Single TQXnutrient::fn_denitr(Single c) const {
    // The same form for nitrate: with the defaults, 20 ppm gives half of 0.1, which is 0.05.
    return static_cast<Single>(FParams.vMx_DeNitr * static_cast<X>(c) /
                               (static_cast<X>(c) + FParams.K_DeNitr));
}

Single TQXnutrient::fn_water_denitr(Single phi) const {
    const X mn = FParams.phi_mn_N2O;
    // No denitrification below this share of saturation. Above it the factor climbs along a
    // quarter sine to 1 at saturation: with a threshold of 0.6 and a power of 2, a share of 0.8
    // gives 0.25 inside the sine and 0.38 as the factor.
    if (phi < mn) return 0;
    const X r = std::pow((phi - mn) / (1 - mn), static_cast<X>(FParams.q_DeNitr));
    return static_cast<Single>(std::sin(std::numbers::pi_v<X> / 2 * r));
}

Single TQXnutrient::fn_water_denitrN2O(Single phi) const {
    const TNuParams& p = FParams;
    // The share of the denitrified N that leaves as N2O, the rest being N2. With limits of 0.7 and
    // 0.9 it is 1 in drier soil, 0.5 at 0.8 and 0 from 0.9 up.
    if (phi < p.phi_mn_N2) return 1;
    if (phi < p.phi_mx_N2O)
        return static_cast<Single>((static_cast<X>(p.phi_mx_N2O) - phi) /
                                   (static_cast<X>(p.phi_mx_N2O) - p.phi_mn_N2));
    return 0;
}

Single TQXnutrient::WaterCurve::At(Single content) {
    // Comparing bits reuses the result only for the identical content, and works for NaN and
    // signed zeros too, where an ordinary comparison would not tell them properly.
    if (!known || std::bit_cast<uint32_t>(content) != std::bit_cast<uint32_t>(th)) {
        th = content;
        f = curve(content);
        known = true;
    }
    return f;
}

void TQXnutrient::SetEnv(const TNuEnv& value) {
    // Stored first, because fn_water reads the new contents from FEnv and not from the argument.
    FEnv = value;
    for (int L = 1; L <= Layers(); ++L) {
        // A layer at or above the midpoint gets 1 without any power, and with contents and limits
        // of ordinary size that cannot fail, so only the drier layers pay for watching the
        // floating-point flags.
        const Single thW = FEnv.thW[L], thFC = FEnv.thFC[L], th = FEnv.th[L];
        constexpr Single kOrdinary = 1e30f;
        // False for NaN and infinity as well, as neither compares below the limit, so such layers
        // take the guarded path.
        const bool ordinary =
            std::abs(thW) < kOrdinary && std::abs(thFC) < kOrdinary && std::abs(th) < kOrdinary;
        const Single m = WaterMidpoint(thW, thFC);
        // A drier layer's curve depends only on the soil, so it is made once per layer (and again
        // when the soil changes); a plain curve cannot fail at any ordinary content either.
        WaterCurve& curve = FWaterCurves[L];
        // Replacing the whole entry also drops the remembered factor, which belonged to the old
        // soil.
        if (ordinary && th < m && !curve.curve.Of(0, thFC, m, FParams.th_q))
            curve = WaterCurve{TBetaCurve(0, thFC, m, FParams.th_q)};
        const Single f =
            ordinary && th >= m ? fn_water(L)
            : ordinary && curve.curve.Plain()
                ? curve.At(th)
                : rtl::Guarded([&] { return fn_water(L); }, std::numeric_limits<Single>::quiet_NaN());
        if (std::isnan(f)) break;  // the deeper layers keep yesterday's factors
        Ff_WaterL[L] = f;
    }
    Ff_Temp = fn_temp(FEnv.AirTemp);
    // The response is scaled to 1 at 20 °C: an optimum well below that, or a least temperature
    // above it, turns it negative, and every process it drives would run backwards.
    if (Ff_Temp < 0) {
        char text[160];
        std::snprintf(text, sizeof text, "%g at %g °C (Temp_mn %g, Temp_opt %g, Temp_q %g)",
                      static_cast<double>(Ff_Temp), static_cast<double>(FEnv.AirTemp),
                      static_cast<double>(FParams.Temp_mn), static_cast<double>(FParams.Temp_opt),
                      static_cast<double>(FParams.Temp_q));
        throw rtl::EModelError(std::string("The soil nutrients' temperature factor is ") + text +
                               ": below 0, decomposition and nitrification would run backwards");
    }
}

// Adds the plants' dead matter: the shed part goes to the surface litter, the root part to the
// fast pool of each layer. The N:C ratios are not refreshed here, so the next CalcPoolTotals has
// to run before they include it.
void TQXnutrient::SetPlantInputs(const TNuPlantInputs& in) {
    const TNuParams& p = FParams;
    TNuVars& v = FVars;
    const bool nutrient = FZTOptions.IncludeNutrient;
    const X digRef = p.digLitter_ref;

    // Read before the input is added, as it is the weight of the old material in the mean rate.
    const X litterBefore = v.WLitter[elC];
    for (TElement e : {elC, elN}) {
        if (e == elN && !nutrient) continue;
        v.WLitter[e] += in.plWsh_in[e];
        v.Wsh_in[e] += in.plWsh_in[e];
        v.TotInputs[e] += in.plWsh_in[e];
    }
    // The decay rate of the litter is the mass-weighted mean of what was there and what came.
    const X kNew = p.kLitter_ref * Ratio(in.dig_Wsh_in, digRef);
    const X litterAfter = v.WLitter[elC];
    if (litterAfter <= 0)
        v.kLitter = static_cast<Single>(kNew);
    else
        v.kLitter = static_cast<Single>((kNew * in.plWsh_in[elC] + static_cast<X>(v.kLitter) * litterBefore) /
                                        litterAfter);

    const X kRoot = p.kF_ref * Ratio(in.dig_Wr_in, digRef);
    for (int L = 1; L <= Layers(); ++L) {
        const X fastBefore = v.WOrg[Fast][elC][L];
        for (TElement e : {elC, elN}) {
            if (e == elN && !nutrient) continue;
            v.WOrg[Fast][e][L] += in.plWr_in[e][L];
            v.Wr_in[e][L] += in.plWr_in[e][L];
            v.TotInputs[e] += in.plWr_in[e][L];
        }
        const X fastAfter = v.WOrg[Fast][elC][L];
        // Too little carbon to weigh by, so the layer takes the rate of the roots that came.
        if (fastAfter <= kMassEps)
            v.kF[L] = static_cast<Single>(kRoot);
        else
            v.kF[L] = static_cast<Single>(
                (kRoot * in.plWr_in[elC][L] + static_cast<X>(v.kF[L]) * fastBefore) / fastAfter);
        // Init sets the fast rate but not this one, so DecomposeSOM depends on this call for the
        // slow pool's rate.
        v.kS[L] = p.kS_ref;
    }
}

void TQXnutrient::RemovePlantUptake(const TCSPatchLayerArrayS& uptake) {
    TNuVars& v = FVars;
    if (FZTOptions.ElActive[elN]) {
        const X fa = v.fa_patch;
        X removed = 0;
        for (TChemSpecies cs : kNSpecies)
            for (int L = 1; L <= Layers(); ++L) {
                // Uptake is given per unit area of each class, so it comes off the class directly,
                // and the area weights enter only in the paddock's output below.
                for (int cls = 1; cls <= Fp_mx; ++cls) v.WInorg[cls][cs][L] -= uptake[cls][cs][L];
                removed += (1 - fa) * uptake[1][cs][L];
                if (Fp_mx == 2) removed += fa * uptake[2][cs][L];
            }
        v.TotOutputs[elN] = static_cast<Single>(v.TotOutputs[elN] + removed);
    }
    CalcPoolTotals();
}

// Evaporation in excess of the day's water, relative to the reference excess; 0 or less when
// the rain and irrigation cover it.
static X EvapExcess(X evap, const TNuEnv& env, X ref) {
    // Evaporation of 8 against 2 of rain and 1 of irrigation, with a reference of 5, gives 1. A
    // reference of 0 or less switches volatilisation off.
    return ref > 0 ? (evap - (static_cast<X>(env.Rain) + env.Irrig)) / ref : 0;
}

// Brings in dung and urine. Part of the urine N goes to the air, the rest enters the ammonium of
// the wetted layers, in the patches when there are any. Callers must have set the weather, since
// the loss depends on evaporation and rain.
void TQXnutrient::SetAnimalInputs(const TNuAnimalInputs& in) {
    if (in.an_ha <= 0) return;
    const TNuParams& p = FParams;
    TNuVars& v = FVars;
    // Turns an amount per animal into one per m², with an_ha animals on a hectare of 10,000 m².
    const X a = in.an_ha * static_cast<X>(1e-4L);

    // Booked in full, before the loss to the air, because that loss is booked as an output of its
    // own through VolatTot.
    for (TElement e : {elC, elN})
        v.TotInputs[e] =
            static_cast<Single>(v.TotInputs[e] + a * (static_cast<X>(in.anUrine_in[e]) + in.anDung_in[e]));

    X urineN = in.anUrine_in[elN];
    const X excess = EvapExcess(FEnv.ET, FEnv, p.Evap_volat_ref);
    if (excess > 0) {
        // At an excess of 1 and a fraction of 0.2, a fifth of the urine N is lost. The cap holds
        // the loss to the N there is.
        const X loss = DayShare(excess * p.UreaVolat_frac) * urineN;
        v.VolatUrine = static_cast<Single>(v.VolatUrine + a * loss);
        urineN -= loss;
    }
    for (TElement e : {elC, elN}) {
        v.WDung[e] = static_cast<Single>(v.WDung[e] + a * in.anDung_in[e]);
        v.Dung_in[e] = static_cast<Single>(v.Dung_in[e] + a * in.anDung_in[e]);
    }
    v.Urine_in[elN] = static_cast<Single>(v.Urine_in[elN] + a * urineN);

    if (Fp_mx == 2) {
        const X old = v.fa_patch;
        const X d = a * in.anUrine_events * in.anUrine_area;
        X fa = old;
        if (fa == 0) fa = d;
        // On existing patches part of the new urine falls on land already wetted, so just the bulk
        // share of it adds area: 0.1 with 0.05 new gives 0.1 + 0.9 · 0.05 = 0.145.
        const X now = fa + (1 - fa) * d;
        // Land that joins the patches brings the N it had as bulk soil, so the patch value becomes
        // the mean of both by area. The bulk value per unit area does not change.
        if (FZTOptions.ElActive[elN] && now > 0)
            for (TChemSpecies cs : kNSpecies)
                for (int L = 1; L <= Layers(); ++L)
                    v.WInorg[2][cs][L] = static_cast<Single>(
                        (old * v.WInorg[2][cs][L] + (now - old) * v.WInorg[1][cs][L]) / now);
        v.fa_patch = static_cast<Single>(now);
    }
    // Urine that wets no patch area goes to the bulk soil.
    const bool toPatch = Fp_mx == 2 && v.fa_patch > 0;
    for (int L = 1; L <= Layers(); ++L) {
        const X share = urineN * a * Fd2L_urine[L];
        // The share is per m² of paddock while the patch pool is per m² of patch: 0.001 kg over an
        // area share of 0.1 raises the patch by 0.01.
        if (toPatch)
            v.WInorg[2][csNH4][L] = static_cast<Single>(v.WInorg[2][csNH4][L] + share / v.fa_patch);
        else
            v.WInorg[1][csNH4][L] = static_cast<Single>(v.WInorg[1][csNH4][L] + share);
    }
    CalcPoolTotals();
}

// Puts the fertiliser into the top layer, less the ammonium lost to the air in dry weather.
// Nitrate has no such loss. The weather must be set first.
void TQXnutrient::ApplyFert(const TCSArrayS& amount) {
    const TNuParams& p = FParams;
    TNuVars& v = FVars;
    const X no3 = amount[csNO3];
    const X nh4 = amount[csNH4];
    const X excess = EvapExcess(FEnv.ET, FEnv, p.Evap_volat_ref) * p.UreaVolat_frac;
    const X loss = excess > 0 ? DayShare(excess) * nh4 : 0;

    // The area shares that turn an amount per treated m² into one per paddock m². With FBulkNuApp
    // the patches receive none, so at a patch area of 0.1 just 90% of the rate counts as input.
    X share[kPatchClasses] = {0, 1, 0};
    if (Fp_mx == 2) {
        const X fa = v.fa_patch;
        share[1] = 1 - fa;
        share[2] = FBulkNuApp ? 0 : fa;
    }
    const int last = Fp_mx == 2 && !FBulkNuApp ? 2 : 1;
    X input = 0;
    for (int cls = 1; cls <= last; ++cls) {
        v.WInorg[cls][csNO3][1] = static_cast<Single>(v.WInorg[cls][csNO3][1] + no3);
        v.WInorg[cls][csNH4][1] = static_cast<Single>(v.WInorg[cls][csNH4][1] + nh4 - loss);
        // Counts the ammonium before its loss, as the loss leaves separately as an output through
        // VolatFert.
        input += share[cls] * no3 + share[cls] * nh4;
    }
    v.FertApp[elN] = static_cast<Single>(v.FertApp[elN] + input);
    v.TotInputs[elN] = static_cast<Single>(v.TotInputs[elN] + input);
    // Only the area that received fertiliser loses it to the air.
    v.VolatFert = static_cast<Single>(v.VolatFert + (Fp_mx == 2 && FBulkNuApp ? loss * share[1] : loss));
    CalcPoolTotals();
}

// Here eps is the share of the litter that survives: 0.1 burns 90% of it. Dung and soil are left
// alone. The burned amounts are booked as outputs and returned to the caller.
TElArrayS TQXnutrient::Burn(Single eps) {
    TNuVars& v = FVars;
    TElArrayS burned{};
    for (TElement e : {elC, elN}) {
        if (e == elN && !FZTOptions.IncludeNutrient) continue;
        const Single x = static_cast<Single>((1 - static_cast<X>(eps)) * v.WLitter[e]);
        v.WLitter[e] -= x;
        v.TotOutputs[e] += x;
        burned[e] = x;
    }
    CalcPoolTotals();
    return burned;
}

void TQXnutrient::AddAsh(const TElArrayS& ash) {
    TNuVars& v = FVars;
    for (TElement e : {elC, elN}) {
        if (e == elN && !FZTOptions.IncludeNutrient) continue;
        // Ash joins the top layer's inert pool, which DecomposeSOM never draws from. It counts as
        // a fresh input, since Burn has already booked all it burned as an output.
        v.WOrg[Inert][e][1] += ash[e];
        v.TotInputs[e] += ash[e];
    }
    CalcPoolTotals();
}

// Replaces the whole state and rebuilds what derives from it. Leaching and runoff are averaged
// here because CalcPoolTotals does not do it, and after it because it may set the patch area to 0.
// CalcDailyTotals reads these means as losses.
void TQXnutrient::SetVars(const TNuVars& value) {
    FVars = value;
    CalcPoolTotals();
    TNuVars& v = FVars;
    for (TChemSpecies cs : kNSpecies) {
        v.WInorg_leach[0][cs] = PatchMean(v.WInorg_leach[1][cs], v.WInorg_leach[2][cs], v.fa_patch);
        v.WInorg_runoff[0][cs] = PatchMean(v.WInorg_runoff[1][cs], v.WInorg_runoff[2][cs], v.fa_patch);
    }
}

// The order matters: decomposition releases ammonium before nitrification and denitrification draw
// on it, and the totals come last. Concentrations and N:C ratios are not rebuilt until that last
// step, so the first two work with those of the last CalcPoolTotals.
void TQXnutrient::RunOneDay() {
    Decompose();
    NitrifDenitrif();
    CalcDailyTotals();
}

// Litter and dung go first because they feed the top layer's fast pool, which DecomposeSOM then
// decays with the day's arrivals in it.
void TQXnutrient::Decompose() {
    LitterToSoil();
    DungToSoil();
    DecomposeSOM();
}

// Moves litter to the soil in two steps: a fixed share is carried in unchanged, then microbes
// decay part of the rest. Decayed carbon is split between respiration and the fast pool, decayed N
// between the fast pool and ammonium.
void TQXnutrient::LitterToSoil() {
    const TNuParams& p = FParams;
    TNuVars& v = FVars;
    const bool nutrient = FZTOptions.IncludeNutrient;
    for (TElement e : {elC, elN}) {
        if (e == elN && !nutrient) continue;
        const Single b = p.kLitter2soil * v.WLitter[e];
        v.WLitter[e] -= b;
        v.WOrg[Fast][e][1] += b;
    }
    // Still the right ratio after the step above, which took the same share of carbon and N.
    const auto [quality, Y] = DecayYield(v.fNuLitter[elN], p.fNuBM[elN], p.Y_Litter);
    if (Y < kYieldMin) return;
    const X r = DayShare(static_cast<X>(Ff_Temp) * Ff_WaterL[1] * v.kLitter);
    const X DC = r * v.WLitter[elC];
    v.WLitter[elC] = static_cast<Single>(v.WLitter[elC] - DC);
    // With a yield of 0.4, decaying 0.01 kg of carbon respires 0.006 and leaves 0.004 in the fast
    // pool.
    v.Cresp_litter = static_cast<Single>((1 - Y) * DC);
    v.Cresp_tot += v.Cresp_litter;
    v.WOrg[Fast][elC][1] = static_cast<Single>(v.WOrg[Fast][elC][1] + Y * DC);
    if (!nutrient) return;
    const X DN = r * v.WLitter[elN];
    v.WLitter[elN] = static_cast<Single>(v.WLitter[elN] - DN);
    MineraliseToTop(DN, HeldToNH4((1 - Y * quality) * DN));
}

void TQXnutrient::DungToSoil() {
    const TNuParams& p = FParams;
    TNuVars& v = FVars;
    const bool nutrient = FZTOptions.IncludeNutrient;
    if (nutrient) {
        const Single b = p.kDung2soil * v.WDung[elN];
        v.WDung[elN] -= b;
        v.WOrg[Fast][elN][1] += b;
    }
    const auto [quality, Y] = DecayYield(v.fNuDung[elN], p.fNuBM[elN], p.Y_Dung);
    // Dung decays at a fixed rate, slowed or sped by the temperature and the top layer's water.
    // Unlike litter, it keeps no mean rate of its inputs.
    const X r = DayShare(static_cast<X>(Ff_Temp) * Ff_WaterL[1] * p.kDung);
    if (Y < kYieldMin) return;
    const X DC = r * v.WDung[elC];
    v.WDung[elC] = static_cast<Single>(v.WDung[elC] - DC);
    v.Cresp_dung = static_cast<Single>((1 - Y) * DC);
    v.Cresp_tot += v.Cresp_dung;
    v.WOrg[Fast][elC][1] = static_cast<Single>(v.WOrg[Fast][elC][1] + Y * DC);
    if (!nutrient) return;
    const X DN = r * v.WDung[elN];
    v.WDung[elN] = static_cast<Single>(v.WDung[elN] - DN);
    MineraliseToTop(DN, HeldToNH4((1 - quality * Y) * DN));
}

// Positive release passes unchanged. A demand is limited to the smallest top-layer ammonium among
// the classes, because MineraliseToTop takes the same amount from each: a demand of 0.003 with
// 0.001 in the bulk and 0.004 in the patches becomes 0.001. Ammonium below 0 allows none.
X TQXnutrient::HeldToNH4(X m) const {
    if (m >= 0) return m;
    X least = FVars.WInorg[1][csNH4][1];
    if (Fp_mx == 2) least = std::min<X>(least, FVars.WInorg[2][csNH4][1]);
    return std::max(m, -std::max<X>(0, least));
}

void TQXnutrient::MineraliseToTop(X decayedN, X m) {
    TNuVars& v = FVars;
    // What does not become ammonium stays in the fast pool, so the decayed N is neither lost nor
    // created. A negative m adds ammonium N to the pool.
    v.WOrg[Fast][elN][1] = static_cast<Single>(v.WOrg[Fast][elN][1] + decayedN - m);
    for (int cls = 1; cls <= 2; ++cls)
        v.WInorg[cls][csNH4][1] = static_cast<Single>(v.WInorg[cls][csNH4][1] + m);
}

// Decays the fast and slow pools of each layer. Fast carbon is partly respired and partly rebuilt,
// slow carbon feeds the fast pool, and clay moves fast carbon into the slow one. N follows, with
// the surplus mineralised.
void TQXnutrient::DecomposeSOM() {
    const TNuParams& p = FParams;
    const TSoilParams& s = FSoilParams;
    TNuVars& v = FVars;
    const bool carbon = FZTOptions.ElActive[elC];
    const bool nitrogen = FZTOptions.ElActive[elN];
    const X Yf = p.Y_fast_ref, Ys = p.Y_slow, bmN = p.fNuBM[elN];
    for (int L = 1; L <= Layers(); ++L) {
        const X sf = static_cast<X>(FSoil_sf) * Ff_Temp * Ff_WaterL[L];
        const X rF = Ratio(v.kF[L], p.kF_ref);
        // The year's sum of effective rates, from which CalcDailyTotals derives the half-lives. It
        // takes the rate before DayShare caps it.
        HL_F[L] = static_cast<Single>(HL_F[L] + v.kF[L] * sf);
        HL_S[L] = static_cast<Single>(HL_S[L] + v.kS[L] * sf);

        // Copies of the opening carbon, so that both pools' flows are worked out from the same
        // state whatever is written first.
        const X fastC = v.WOrg[Fast][elC][L], slowC = v.WOrg[Slow][elC][L];
        const X kF = DayShare(v.kF[L] * sf), kS = DayShare(v.kS[L] * sf);
        const X FC = carbon ? kF * fastC : 0;
        const X SC = carbon ? kS * slowC : 0;
        X SN = nitrogen ? kS * v.WOrg[Slow][elN][L] : 0;
        // Carbon passed from the fast to the slow pool, in proportion to clay: a clay fraction of
        // 0.3 gives the rate kFS itself, 0.15 half of it.
        const X t = s.fClay[L] / static_cast<X>(0.3L) * p.kFS * sf * fastC;
        // A fast pool decaying faster than its reference (a rate stored in initial conditions, say)
        // yields more microbial growth, but never more carbon than it decomposed: above a yield of
        // one the pool would grow out of nothing and respire a negative amount.
        const X yieldF = std::min<X>(1, Yf * rF);
        // The N in the decomposed carbon less the N built into new microbes. At an N:C of 0.0833,
        // a yield of 0.4 and microbes of 0.125, each kg of fast carbon releases 0.033 kg.
        X eF = (v.fNuOrg[Fast][elN][L] - yieldF * bmN) * FC;
        X eS = (v.fNuOrg[Slow][elN][L] - Ys * bmN) * SC;
        if (!nitrogen || eF + eS < 0) {
            // Net immobilisation: the organic N of the layer stays where it is.
            SN = eF = eS = 0;
        }
        const X fastResp = 1 - yieldF;
        // The two updates lose together just what is respired below: the transfer t cancels, and
        // the slow carbon not respired returns as the yield Ys.
        v.WOrg[Fast][elC][L] = static_cast<Single>(std::max<X>(0, fastC - t - fastResp * FC + Ys * SC));
        v.WOrg[Slow][elC][L] = static_cast<Single>(std::max<X>(0, slowC + t - SC));
        v.Cresp[L] = static_cast<Single>(fastResp * FC + (1 - Ys) * SC);
        v.Cresp_soil += v.Cresp[L];
        if (nitrogen) {
            const X tN = t * v.fNuOrg[Fast][elN][L];
            v.WInorg_mnz[elN][L] = static_cast<Single>(eF + eS);
            v.WInorg_mnz_tot[elN] += v.WInorg_mnz[elN][L];
            // Fast and slow N together fall by eF + eS, the amount AddMineralisedN later puts into
            // ammonium. The transfers tN and SN cancel between the two pools.
            v.WOrg[Fast][elN][L] = static_cast<Single>(v.WOrg[Fast][elN][L] - (tN + (eF + eS - SN)));
            v.WOrg[Slow][elN][L] = static_cast<Single>(v.WOrg[Slow][elN][L] + tN - SN);
        }
    }
    v.Cresp_tot += v.Cresp_soil;
    AddMineralisedN();
}

void TQXnutrient::AddMineralisedN() {
    TNuVars& v = FVars;
    const int b30 = Bottom30();
    const X fa = v.fa_patch;
    for (int L = 1; L <= Layers(); ++L) {
        const X m = v.WInorg_mnz[elN][L];
        for (int cls = 1; cls <= Fp_mx; ++cls) {
            Single& no3 = v.WInorg[cls][csNO3][L];
            Single& nh4 = v.WInorg[cls][csNH4][L];
            if (m < 0) {
                const X sum = static_cast<X>(no3) + nh4;
                if (sum > kMassEps) {
                    no3 = static_cast<Single>(no3 + no3 * m / sum);
                    nh4 = static_cast<Single>(nh4 + nh4 * m / sum);
                }
            } else {
                // Every class gets the same amount per unit of its own area, so the paddock's mean
                // rises by what the organic pools gave up.
                nh4 = static_cast<Single>(nh4 + m);
            }
            if (L <= b30) v.Nmnz_30[cls] = static_cast<Single>(v.Nmnz_30[cls] + m);
        }
        // Uptake can leave the bulk soil below 0, and the patches then cover it. The deficit is
        // scaled by the areas to keep the paddock's total: at a patch area of 0.1, a bulk deficit
        // of 0.001 takes 0.009 from the patches. The test keeps the division away from an area of
        // 0.
        if (fa > kMassEps)
            for (TChemSpecies cs : kNSpecies) {
                Single& bulk = v.WInorg[1][cs][L];
                if (bulk >= 0) continue;
                const X deficit = -static_cast<X>(bulk);
                bulk = 0;
                v.WInorg[2][cs][L] = static_cast<Single>(v.WInorg[2][cs][L] - (1 - fa) * deficit / fa);
            }
    }
}

// Turns ammonium into nitrate with some N2O, nitrate into N2O and N2, and lets the top layer's
// ammonium escape in dry weather. Nitrification runs through all layers first, so its nitrate
// counts towards the limit on denitrification.
void TQXnutrient::NitrifDenitrif() {
    if (!FIncludeInorg || !FZTOptions.ElActive[elN]) return;
    const TNuParams& p = FParams;
    const TSoilParams& s = FSoilParams;
    TNuVars& v = FVars;
    const X k = p.k_DeNitr_nitrif;
    for (int cls = 1; cls <= Fp_mx; ++cls) {
        for (int L = 1; L <= Layers(); ++L) {
            Single& nh4 = v.WInorg[cls][csNH4][L];
            // Activity scales with the fast pool's carbon and is 1 at 5000 ppm.
            const X aC = v.Cppm[Fast][L] / static_cast<X>(5000);
            X n = static_cast<X>(fn_nitr(v.Inorg_ppm[cls][csNH4][L])) * Ff_Temp * Ff_WaterL[L] * aC *
                  FEnv.NI_inhib * s.ppm2kgm2[L];
            // What is nitrified and the N2O it gives off together never exceed the NH4 there.
            const X cap = std::max<X>(0, nh4) / (1 + k);
            // With 0.00102 of ammonium and a share of 0.02, the cap is 0.001: that much becomes
            // nitrate, and 0.00002 leaves as N2O, which uses it all.
            n = std::clamp<X>(n, 0, cap);
            const X d = n * k;
            // At the cap the ammonium is set to 0 outright, since subtracting could leave a small
            // residue of either sign.
            nh4 = cap > 0 && n >= cap ? 0 : static_cast<Single>(nh4 - (n + d));
            v.WInorg[cls][csNO3][L] = static_cast<Single>(v.WInorg[cls][csNO3][L] + n);
            v.SoilDeNitrN2O[cls] = static_cast<Single>(v.SoilDeNitrN2O[cls] + d);
        }
        for (int L = 1; L <= Layers(); ++L) {
            const X aC = v.Cppm[Fast][L] / static_cast<X>(5000);
            const Single phi = SingleRatio(FEnv.th[L], FEnv.thSat[L]);
            const Single no3ppm = v.Inorg_ppm[cls][csNO3][L];
            Single& no3 = v.WInorg[cls][csNO3][L];
            // A layer rich in fresh organic matter can denitrify faster than its nitrate lasts:
            // the day takes what is there and no more.
            const X dn = no3ppm > 0 ? std::min<X>(static_cast<X>(fn_denitr(no3ppm)) * fn_water_denitr(phi) *
                                                      Ff_Temp * aC * s.ppm2kgm2[L],
                                                  std::max<X>(0, no3))
                                    : 0;
            // The N2O share of the denitrified N. The remainder goes to N2, so the two add up to
            // what the nitrate loses.
            const X c = fn_water_denitrN2O(phi) * dn;
            v.SoilDeNitrN2O[cls] = static_cast<Single>(v.SoilDeNitrN2O[cls] + c);
            v.SoilDeNitrN2[cls] = static_cast<Single>(v.SoilDeNitrN2[cls] + dn - c);
            no3 = static_cast<Single>(no3 - dn);
        }
        // Driven by evaporation from the soil alone, where urine and fertiliser use the total. It
        // acts on what nitrification left in the top layer.
        const X excess = EvapExcess(FEnv.EvapSoil, FEnv, p.Evap_volat_ref);
        if (excess > 0) {
            Single& nh4 = v.WInorg[cls][csNH4][1];
            v.VolatSoil[cls] = static_cast<Single>(DayShare(excess * p.K_volat) * nh4);
            nh4 -= v.VolatSoil[cls];
        }
    }
}

// Throws for the first layer whose organic matter would weigh more than its soil, and changes
// nothing. The top layer is also charged with the litter and dung, as they decay into it.
void TQXnutrient::CheckCarbonFitsSoil(int paddock) const {
    const TSoilParams& s = FSoilParams;
    const TNuVars& v = FVars;
    for (int L = 1; L <= std::min(Layers(), kMaxLayers); ++L) {
        X carbon = 0;
        for (TOMPool pool : kPools) carbon += v.WOrg[pool][elC][L];
        if (L == 1) carbon += static_cast<X>(v.WLitter[elC]) + v.WDung[elC];
        // The layer's dry soil per m²: 0.05 m at 1300 kg/m³ is 65 kg.
        const X soil = static_cast<X>(s.dz[L]) * s.BD[L];
        if (!OrganicMatterOutweighs(carbon, soil, kSinglesRounding)) continue;
        const X matter = OrganicMatterOf(carbon);
        char text[480];
        std::snprintf(
            text, sizeof text,
            "The organic carbon of soil layer %d of paddock %d, %g kg/m²%s, is %g kg/m² of organic "
            "matter at %g of its dry matter, more than the %g kg/m² of soil the layer holds (%g m "
            "of %g kg/m³): more has decayed into it than a soil can be",
            L, paddock, static_cast<double>(carbon),
            L == 1 ? " in its pools and in the litter and dung that decay into it" : " in its pools",
            static_cast<double>(matter), kOrganicMatterCarbonShare, static_cast<double>(soil),
            static_cast<double>(s.dz[L]), static_cast<double>(s.BD[L]));
        throw rtl::EModelError(text);
    }
}

// Closes the day: rebuilds the derived values, then books respiration and the N losses as outputs.
// It adds to the running outputs, so a second call in a day would count the losses twice.
void TQXnutrient::CalcDailyTotals() {
    const TSoilParams& s = FSoilParams;
    CalcPoolTotals();
    TNuVars& v = FVars;
    v.VolatTot = static_cast<Single>(static_cast<X>(v.VolatUrine) + v.VolatFert + v.VolatSoil[0]);
    v.TotOutputs[elC] += v.Cresp_tot;
    v.PdkOutputs[elC] += v.Cresp_tot;
    // Class 0 holds paddock means, so the losses are per m² of paddock like the inputs they are
    // set against.
    const X lostN = static_cast<X>(v.WInorg_leach[0][csNO3]) + v.WInorg_leach[0][csNH4] +
                    v.WInorg_runoff[0][csNO3] + v.WInorg_runoff[0][csNH4] + v.VolatTot + v.SoilDeNitrN2O[0] +
                    v.SoilDeNitrN2[0];
    v.TotOutputs[elN] = static_cast<Single>(v.TotOutputs[elN] + lostN);
    v.PdkOutputs[elN] = static_cast<Single>(v.PdkOutputs[elN] + lostN);

    // The half-lives are 0 except on 31 December, when the year's sums are complete.
    v.HL_30F = v.HL_30S = 0;
    const rtl::DateParts d = rtl::DecodeDate(FToday);
    if (d.month == 12 && d.day == 31) {
        X hf = 0, hs = 0;
        const X depth30 = DepthInSoil(0, kTop30);
        for (int L = 1; L <= Bottom30(); ++L) {
            // Averages the yearly rate sum over the top 30 cm by layer thickness, or over the soil
            // there is if it is shallower.
            hf += HL_F[L] * static_cast<X>(s.dz[L]) / depth30;
            hs += HL_S[L] * static_cast<X>(s.dz[L]) / depth30;
        }
        // The half-life in years, as the sum covers one year: a sum of 0.1 gives 0.693 / 0.1 =
        // 6.9. A year without decay is reported as 1000, which avoids dividing by 0.
        v.HL_30F = static_cast<Single>(hf > 0 ? std::numbers::ln2_v<X> / hf : 1000);
        v.HL_30S = static_cast<Single>(hs > 0 ? std::numbers::ln2_v<X> / hs : 1000);
    }
}

}  // namespace model
