/*
 * Carries one plant through a day on a copied record, leaving the plant it was read from
 * unchanged. PlantRunOneDay drives the routines, which hand results to one another through fields
 * of PlantState. On a growing day, water uptake sets the factor that scales photosynthesis, and
 * photosynthesis pays for respiration and leaves the carbon for growth. Turnover then works out
 * the losses, nutrient uptake trims the remobilised nitrogen to the demand, and the pool update
 * applies both before totals, fractions and leaf area are derived again. The order matters, since
 * later steps read amounts that earlier ones left behind.
 */
#pragma once
// Second transcription of a plant's daily growth, typed from the description of the daily step
// alone: water uptake, canopy photosynthesis, respiration and growth, turnover, nutrient uptake,
// pool update and the derived variables. The routines work on a plain record of the plant's
// state (PlantState), filled from a plant by PlantStateOf, so that the trace tests can run them
// on the same inputs as the plant's own routines and compare the results.
//
// Arithmetic: each expression in long double, rounded to float where its value is kept.
#include <algorithm>
#include <cmath>

#include "model/plant.h"
#include "model/routines.h"
#include "reference_leaf.h"

namespace reference {

using namespace model;

// Parameters, inputs and results sit side by side here, and the routines change more than V:
// transpiration lowers Env.th, the mono canopy resets dL and the layer range, and respiration sets
// P.mu_ref. Take a fresh record for a comparison that must start from the plant's own values.
struct PlantState {
    TPlantVars V{};
    TPlantParams P{};
    TPleaf_Params leafParams{};
    bool C3 = true, Legume = false, Annual = false;
    int PlantKind = 0, CropKind = 0, Phase = 0;
    TPlant_env Env{};
    TPlant_WaterParams WP{};
    TPlant_CanopyParams CP{};
    TSoilParams soil{};
    TZTOptions opt{};
    Single fn_trample = 0;
    Single dL = 0;
    int LCanopyStart = 0, LCanopyEnd = 0;
    bool ImplementMono = false;
    int Lmx_Wr = 0;
    Single gam_leaf = 0, gam_sheath = 0, gam_root = 0;
    Single rho_shoot = 0, rho_leaf = 0, rho_sheath = 0, rho_grain = 0, fNu_grain_sf = 0;
    Single fRep = 0;
    TCohortArrayS flux_leaf{}, flux_sheath{};
    TElArrayS flux_root{}, Nu_avail{};
    TElArrayS nu_remob_leaf{}, nu_remob_sheath{}, nu_remob_root{};
    Single Tstress_low = 1, Tstress_high = 1;  // today's entries
    // The leaf component: temperature and CO2 as the day set them, and its N fraction.
    Single leafT = 0, leafC = 0, leaf_fN = 0;
};

inline PlantState PlantStateOf(const TQXPlant& pl) {
    PlantState s;
    s.V = pl.Vars();
    s.P = pl.Params();
    s.leafParams = pl.Pleaf->Params();
    s.C3 = pl.C3();
    s.Legume = pl.Legume();
    s.Annual = pl.Annual();
    s.PlantKind = pl.PlantKind();
    s.CropKind = pl.CropKind();
    s.Phase = pl.Phase();
    s.Env = pl.Env();
    s.WP = pl.WaterParams();
    s.CP = pl.CanopyParams();
    s.soil = pl.SoilParams();
    s.opt = pl.ZTOptions();
    s.fn_trample = pl.fn_trample();
    s.dL = pl.dL();
    s.LCanopyStart = pl.LCanopyStart();
    s.LCanopyEnd = pl.LCanopyEnd();
    s.ImplementMono = pl.ImplementMono();
    s.Lmx_Wr = pl.Lmx_Wr;
    s.gam_leaf = pl.gam_leaf;
    s.gam_sheath = pl.gam_sheath;
    s.gam_root = pl.gam_root;
    s.rho_shoot = pl.rho_shoot;
    s.rho_leaf = pl.rho_leaf;
    s.rho_sheath = pl.rho_sheath;
    s.rho_grain = pl.rho_grain;
    s.fNu_grain_sf = pl.fNu_grain_sf;
    s.fRep = pl.fRep;
    s.flux_leaf = pl.flux_leaf;
    s.flux_sheath = pl.flux_sheath;
    s.flux_root = pl.flux_root;
    s.Nu_avail = pl.Nu_avail;
    s.nu_remob_leaf = pl.nu_remob_leaf;
    s.nu_remob_sheath = pl.nu_remob_sheath;
    s.nu_remob_root = pl.nu_remob_root;
    // The plant holds the temperature stresses as a series, and the record keeps just the entry at
    // the plant's present Count.
    s.Tstress_low = pl.Tstress().Tstress_low[pl.Count()];
    s.Tstress_high = pl.Tstress().Tstress_high[pl.Count()];
    s.leafT = pl.Pleaf->Env().T;
    s.leafC = pl.Pleaf->Env().C;
    s.leaf_fN = pl.Pleaf->fN();
    return s;
}

inline Single S(Ext x) {
    return static_cast<Single>(x);
}

// ---- water uptake ----

inline Single PlantTranspFactor(const PlantState& s, int L) {
    // The factor is 0 below thW, climbs to 1 at thR, stays 1 up to thFC and then falls in a
    // straight line to th_sat_coeff at thSat. With thFC 0.3, thSat 0.5 and a coefficient of 0.5, a
    // water content of 0.4 gives 1 - 0.1 * 0.5 / 0.2 = 0.75.
    const Single th = s.Env.th[L];
    if (th < s.WP.thW[L]) return 0;
    if (th < s.WP.thR[L]) return RampFraction(th, s.WP.thW[L], s.WP.thR[L]);
    if (th < s.WP.thFC[L]) return 1;
    const Ext span = Ext(s.WP.thSat[L]) - s.WP.thFC[L];
    if (span == 0) return 1;  // a floating-point fault gives 1
    const Ext f = 1 - (Ext(th) - s.WP.thFC[L]) * (1 - Ext(s.P.th_sat_coeff)) / span;
    if (!std::isfinite(f)) return 1;
    return S(f);
}

// The demand D is offered to the rooted layers in several passes, so that wetter layers can make
// up for what drier ones failed to give. With one layer holding all the roots, a factor that stays
// at 0.5 and D = 4, the first pass takes 2 and the second 1, which makes GLF_water 0.75 after two
// passes.
inline void PlantCalcTransp(PlantState& s) {
    TPlantVars& V = s.V;
    V.TranspL.fill(0);
    V.TotalTransp = 0;
    const Single D = S(Ext(s.CP.LI_live_frac) * s.Env.PotTransp);
    // The most a layer may give, taken from the water above thW before the passes start to lower
    // th. The max keeps a layer drier than thW at zero instead of a negative limit.
    TLayerArrayS A{};
    for (int L = 1; L <= s.Lmx_Wr; ++L)
        A[L] = S(Ext(std::max(0.0f, S((Ext(s.Env.th[L]) - s.WP.thW[L]) * s.soil.dz[L]))) * s.CP.fWrcL[L]);
    Single R = D;
    for (int pass = 1; pass <= s.P.transp_loops; ++pass) {
        for (int L = 1; L <= s.Lmx_Wr; ++L) {
            const Single t = S(Ext(PlantTranspFactor(s, L)) * V.fWr_L[L] * R);
            // Lowering th at once lets the next pass see the drier soil through PlantTranspFactor.
            s.Env.th[L] = S(Ext(s.Env.th[L]) - Ext(t) / s.soil.dz[L]);
            V.TranspL[L] = S(Ext(V.TranspL[L]) + t);
            V.TotalTransp = S(Ext(V.TotalTransp) + t);
        }
        // The remaining demand changes between passes and not between layers, so the layers of one
        // pass share the same R and their order does not favour the upper ones.
        R = S(Ext(D) - V.TotalTransp);
    }
    // The total is summed again because the limit A can cut a layer's uptake below what the passes
    // added up.
    V.TotalTransp = 0;
    for (int L = 1; L <= s.Lmx_Wr; ++L) {
        V.TranspL[L] = std::min(V.TranspL[L], A[L]);
        V.TotalTransp = S(Ext(V.TotalTransp) + V.TranspL[L]);
    }
    // A day without demand counts as unstressed, which also avoids dividing by zero.
    V.GLF_water = 1;
    if (D > 0) V.GLF_water = std::min(1.0f, S(Ext(V.TotalTransp) / D));
}

// ---- canopy photosynthesis ----

// The leaf N fraction photosynthesis sees; returns the fraction the leaf component holds.
inline Single PlantLeafN(const PlantState& s) {
    // A fraction above the maximum falls back to the optimum, not to the maximum. With an optimum
    // of 0.04 and a maximum of 0.05, a leaf at 0.045 keeps its value while one at 0.06 is given
    // 0.04. Almost no live leaf carbon also gives the optimum, as the ratio would mean nothing.
    const TPlantVars& V = s.V;
    if (!s.opt.IncludeNutrient) return s.P.fNu_leaf_opt[elN];
    Single fN = s.P.fNu_leaf_opt[elN];
    if (V.Wleaf_live[elC] > 1e-10f) fN = S(Ext(V.Wleaf_live[elN]) / V.Wleaf_live[elC]);
    if (fN > s.P.fNu_leaf_mx[elN]) fN = s.P.fNu_leaf_opt[elN];
    return fN;
}

inline LeafFactors PlantLeaf(const PlantState& s) {
    return LeafCompute(s.C3, s.leafParams, s.leafT, s.leafC, PlantLeafN(s));
}

// Adds up three parts for each canopy layer: sunlit leaf while the sun shines, shaded leaf during
// the same time, and the whole layer at the shaded rate for the rest of the day. With Sun 30000,
// DL 40000 and phi 0.6 the weights are 18000, 12000 and 10000. The result is scaled by GLF_water,
// so water uptake has to run first.
inline Single PlantCanopyPg(const PlantState& s) {
    const LeafFactors lf = PlantLeaf(s);
    const Ext k = s.P.k_light;
    const Ext Sun = s.Env.SunSecs;
    const Ext DL = s.Env.DayLength;
    // The sum over the layers is a working value, not a stored quantity: extended precision.
    Ext Pg = 0;
    for (int L = s.LCanopyStart; L <= s.LCanopyEnd; ++L) {
        const Single Psun = LeafPg(lf, s.leafParams, S((Ext(s.Env.JsPPF) + s.Env.Jd[L]) * k));
        const Single Pshade = LeafPg(lf, s.leafParams, S(k * s.Env.Jd[L]));
        const Ext phi = s.Env.phi_s[L - 1];
        const Ext dL = s.dL;
        Pg += Sun * Psun * phi * dL + (1 - phi) * Sun * Pshade * dL + (DL - Sun) * Pshade * dL;
    }
    return S(Pg * s.V.GLF_water);
}

// Builds its own layers from the live leaf area and overwrites dL, LCanopyStart and LCanopyEnd in
// the record. A leaf area of 3 gives n = 30 and dL = 3/29, about 0.103; the 0.1 set first is
// replaced. The clamp keeps n between 1 and 100, and the case n = 1 is kept apart because n - 1
// would be a zero divisor.
inline Single PlantCanopyPgMono(PlantState& s) {
    const LeafFactors lf = PlantLeaf(s);
    const Single Lc = std::max(s.P.LAI_mn, s.V.LAI_live);
    s.dL = 0.1f;
    s.LCanopyStart = 1;
    int n = static_cast<int>(std::nearbyint(Ext(Lc) / 0.1L));
    n = std::clamp(n, 1, 100);
    s.LCanopyEnd = n;
    s.dL = n > 1 ? S(Ext(Lc) / (n - 1)) : Lc;
    const Ext k = s.P.k_light;
    const Ext Sun = s.Env.SunSecs;
    const Ext DL = s.Env.DayLength;
    const Ext dL = s.dL;
    // The depth into the canopy and the sum over the layers are working values: extended precision.
    Ext x = 0;
    Ext Pg = 0;
    for (int L = 1; L <= n; ++L) {
        const Ext ekx = std::exp(-k * x);
        const Single Psun = LeafPg(lf, s.leafParams, S((ekx * s.Env.JdPPF + s.Env.JsPPF) * k));
        const Single Pshade = LeafPg(lf, s.leafParams, S(k * s.Env.JdPPF * ekx));
        // The light on a layer is taken at its top and the sunlit share phi at its bottom, so x
        // has to move on between the two.
        x += dL;
        const Ext phi = std::exp(-k * x);
        Pg += Sun * Psun * phi * dL + (1 - phi) * Sun * Pshade * dL + (DL - Sun) * Pshade * dL;
    }
    return S(Pg * s.V.GLF_water);
}

// ---- respiration and growth ----

inline void PlantCalcPhys(PlantState& s) {
    TPlantVars& V = s.V;
    // Only the plant's record fields are stored quantities (single precision); the working values
    // between them (the energy left, the substrate, the protein share, the growth) are kept in
    // extended precision. The substrate is a small difference of two nearly equal amounts on a day
    // when maintenance takes nearly all of the photosynthesis, so its rounding would otherwise be
    // magnified into the day's growth and nitrogen demand.
    const Single canopy = s.ImplementMono ? PlantCanopyPgMono(s) : PlantCanopyPg(s);
    Ext Pg = Ext(canopy) * 1.2e-8L;
    if (s.P.Implement_low_temps) Pg *= s.Tstress_low;
    if (s.P.Implement_high_temps) Pg *= s.Tstress_high;
    V.Pg_day = S(Pg);

    // When the nitrogen costs reach or exceed the day's photosynthesis, both are scaled down to
    // use it up exactly and nothing is left for maintenance or growth. With Pg_day 6, RNup 6 and
    // RNfix 2, d is 8 and the costs become 4.5 and 1.5. The sum d is taken beforehand, so changing
    // RNup does not disturb the scaling of RNfix.
    const Ext d = Ext(V.RNup) + V.RNfix;
    Ext E = Ext(V.Pg_day) - d;
    if (E <= 0 && d > 0) {
        V.RNup = S(Ext(V.RNup) * V.Pg_day / d);
        V.RNfix = S(Ext(V.RNfix) * V.Pg_day / d);
        E = 0;
    }
    // Maintenance rises in a straight line from zero at LAR_Tmn through m_coeff_ref at T_ref, with
    // no upper limit. For 5 and 20 degrees, a mean of 12.5 gives half the reference and 35 gives
    // twice.
    V.m_coeff = S(Ext(s.P.m_coeff_ref) *
                  std::max<Ext>(0, (Ext(s.Env.Tmean) - s.P.LAR_Tmn) / (Ext(s.P.T_ref) - s.P.LAR_Tmn)));
    // Nitrogen above the optimum does not raise maintenance or the cost of new tissue, as both use
    // these capped fractions.
    const Single nl = std::min(V.fNu_leaf_live[elN], s.P.fNu_leaf_opt[elN]);
    const Single ns = std::min(V.fNu_sheath_live[elN], s.P.fNu_sheath_opt[elN]);
    const Single nr = std::min(V.fNu_root[elN], s.P.fNu_root_opt[elN]);
    const Ext Rm = (Ext(V.Wleaf_live[elC]) * nl + Ext(V.Wsheath_live[elC]) * ns + Ext(V.Wroot[elC]) * nr) *
                   V.m_coeff / s.P.fN_ref;
    V.Rm = S(std::min(Rm, E));
    // V.Rm was limited to E but then rounded to single, which can leave it a trace above E; the
    // max stops that from becoming negative growth.
    const Ext A = std::max<Ext>(0, E - V.Rm);
    const Ext B =
        2.8125L * (Ext(s.rho_shoot) * (Ext(nl) * (Ext(s.rho_leaf) + s.rho_grain) + Ext(ns) * s.rho_sheath) +
                   (1 - Ext(s.rho_shoot)) * nr);
    const Ext Yw = s.P.Yw, Yp = s.P.Yp;
    // Combines the yields of the two kinds of tissue, weighted by B. With B = 0.2, Yw = 0.8 and Yp
    // = 0.5 the divisor is 0.8 * 0.25 + 1 + 0.2 * 1 = 1.4, so Y_resp is about 0.714.
    V.Y_resp = S(1 / ((1 - B) * (1 - Yw) / Yw + 1 + B * (1 - Yp) / Yp));
    // Replaces the value copied from the plant. With 1, growth and growth respiration together use
    // exactly A: for A = 14 and the yield above, G is 10 and Rg is 4.
    s.P.mu_ref = 1;
    const Ext G = Ext(s.P.mu_ref) * V.Y_resp * A;
    V.Rg = S((1 - Ext(V.Y_resp)) * G / V.Y_resp);
    V.Rd = S(Ext(V.Rm) + V.Rg + V.RNup + V.RNfix);
    V.dWsh[elC] = S(Ext(s.rho_shoot) * G);
    V.dW_leaf[elC] = S(Ext(s.rho_leaf) * V.dWsh[elC]);
    V.dW_sheath[elC] = S(Ext(s.rho_sheath) * V.dWsh[elC]);
    V.dW_grain[elC] = S(Ext(s.rho_grain) * V.dWsh[elC]);
    V.dWr[elC] = S((1 - Ext(s.rho_shoot)) * G);
    // Apart from rounding this equals G, since the costs taken off are the same ones that reduced
    // the photosynthesis to A.
    V.Pn_day = S(Ext(V.Pg_day) - V.Rg - V.Rm - V.RNup - V.RNfix);
    V.TotInputs[elC] = S(Ext(V.TotInputs[elC]) + V.Pn_day);
}

// ---- turnover ----

inline bool PlantAfterVegetative(const PlantState& s) {
    // True for crops alone, from phase 5 when CropKind is 0 and from phase 3 otherwise.
    // PlantCalcTurnover uses it to slow the loss of dead sheath.
    if (s.PlantKind != kPlantKindCrop) return false;
    if (s.CropKind == 0) return s.Phase >= 5;
    return s.Phase >= 3;
}

// Carbon, and nitrogen when nutrients are simulated.
template <class F>
void ForGrownElements(const PlantState& s, F f) {
    // Phosphorus, sulphur and potassium are not visited even when active, so turnover and the pool
    // update leave their plant pools as they were.
    f(elC);
    if (s.opt.IncludeNutrient) f(elN);
}

// Works out the flows from the pools as they stand and changes no pool itself; PlantUpdatePools
// applies the flows later. Cohorts 1 to 3 are live and 4 is dead, so flux 3 is what dies and flux
// 4 is what goes to litter.
inline void PlantCalcTurnover(PlantState& s) {
    TPlantVars& V = s.V;
    V.gam_dead = std::min(0.5f, S(Ext(V.GLF_water) * s.P.gam_Dead2litter + s.fn_trample));
    Single gs_dead = V.gam_dead;
    if (PlantAfterVegetative(s)) gs_dead = S((1 - Ext(TempResponse_q(s.fRep, 0, 1, 1, 2))) * V.gam_dead);
    ForGrownElements(s, [&](int el) {
        auto cohorts = [&](const RArray<Single, 1, 4>& W, Single gam, Single dead,
                           RArray<Single, 1, 4>& flux) {
            // The first cohort passes on at twice the rate, held to the whole cohort: a rate of
            // 0.6 would otherwise move 1.2 times what is there.
            flux[1] = S(Ext(std::min(1.0f, S(2 * Ext(gam)))) * W[1]);
            flux[2] = S(Ext(gam) * W[2]);
            flux[3] = S(Ext(gam) * W[3]);
            flux[4] = S(Ext(dead) * W[4]);
        };
        cohorts(V.Wleaf_ar[el], s.gam_leaf, V.gam_dead, s.flux_leaf[el]);
        // The remobilised part is a share of what dies today. It still travels with flux 3 into
        // the dead cohort, and the pool update takes it out there.
        s.nu_remob_leaf[el] = S(Ext(s.flux_leaf[el][3]) * s.P.fNu_remob[el]);
        cohorts(V.Wsheath_ar[el], s.gam_sheath, gs_dead, s.flux_sheath[el]);
        s.nu_remob_sheath[el] = S(Ext(s.flux_sheath[el][3]) * s.P.fNu_remob[el]);
        s.flux_root[el] = S(Ext(s.gam_root) * V.Wroot[el]);
        s.nu_remob_root[el] = S(Ext(s.P.fNu_remob[el]) * s.flux_root[el]);
    });
}

// ---- nutrient uptake ----

inline TElement ElementOf(int species) {
    // Nitrate and ammonium share one element, so their uptakes add up to a single nitrogen supply.
    // Any species not listed is counted as potassium.
    switch (species) {
        case csNO3:
        case csNH4: return elN;
        case csPO4: return elP;
        case csSO4: return elS;
        default: return elK;
    }
}

// Limits uptake by root capacity and by what the soil holds, then cuts nitrogen back to the
// demand. It needs today's growth from PlantCalcPhys and the remobilised amounts from
// PlantCalcTurnover, which it may reduce, so it has to stand between turnover and the pool update.
inline void PlantCalcNuUptake(PlantState& s) {
    if (!s.opt.IncludeNutrient) return;
    TPlantVars& V = s.V;
    const TPlantParams& P = s.P;
    V.Nu_up = TCSPatchLayerArrayS{};
    // Read with the totals: clearing only the uptake by layer would leave the day before's
    // totals standing on a day that stops early (no shoot growth), reported as today's uptake.
    V.Nu_up_tot = TCSArrayS{};
    V.RNfix = 0;
    V.Nfix = 0;
    // The demand, the weights, the supplies and the demand factors are working values (extended
    // precision); the uptakes, totals and amounts of the plant's record are stored in single.
    Ext Dn =
        ((1 - Ext(s.rho_leaf)) * P.fNu_sheath_mx[elN] + Ext(s.rho_leaf) * P.fNu_leaf_mx[elN]) * V.dWsh[elC] +
        Ext(V.dWr[elC]) * P.fNu_root_mx[elN];
    // A legume first fixes a set share of its demand, and from here Dn is the rest to be met from
    // soil and remobilisation. With al_Nfix 0.2 and a demand of 10, Nfix is 2 and Dn becomes 8.
    if (s.Legume) {
        V.Nfix = S(Ext(P.al_Nfix) * Dn);
        Dn -= V.Nfix;
    }
    // Without shoot growth nothing is taken up. Clearing the remobilised amounts matters too: the
    // pool update would otherwise remove them from the dead tissue with no new tissue to receive
    // them.
    if (V.dWsh[elC] <= 1e-10f) {
        s.nu_remob_leaf.fill(0);
        s.nu_remob_sheath.fill(0);
        s.nu_remob_root.fill(0);
        s.Nu_avail.fill(0);
        V.GLF_Nu[elN] = 1;
        return;
    }
    const int np = s.opt.IncludePatches ? 2 : 1;
    // Area weights by patch class, with index 0 unused. Without patches class 1 stands for the
    // whole area.
    Ext w[3] = {0, 1, 0};
    if (np == 2) {
        w[1] = 1 - Ext(s.Env.fa_patch);
        w[2] = s.Env.fa_patch;
    }
    Ext U[3][elK + 1] = {};
    for (int L = 1; L <= s.soil.NoSoilLayers; ++L)
        for (int sp = csNO3; sp <= csK; ++sp) {
            const TElement el = ElementOf(sp);
            if (!s.opt.ElActive[el]) continue;
            for (int p = 1; p <= np; ++p) {
                // The floor Wr_0_annual lets a plant with hardly any root still take up nutrients.
                const Single a = S(Ext(std::max(V.Wroot[elC], P.Wr_0_annual)) * V.fWr_L[L]);
                const Single cap = S(Ext(P.lam_nu[sp]) * a * s.Env.Inorg_ppm[p][sp][L]);
                const Single avail = S(Ext(s.Env.WInorg[p][sp][L]) * s.CP.fWrcL[L]);
                V.Nu_up[p][sp][L] = std::min(cap, avail);
                U[p][el] += V.Nu_up[p][sp][L];
            }
        }
    // Each patch class gets its own cut, and remobilisation, which belongs to the whole plant,
    // gets the area-weighted mean F. With areas 0.75 and 0.25, Dn 6, remobilised 2 and soil
    // uptakes 4 and 10, the supplies are 6 and 12, so f is 1 and 0.5 and F is 0.875. The plant
    // then gets 0.75 * 4 + 0.25 * 5 + 1.75 = 6, just the demand.
    Ext f[3] = {1, 1, 1};
    Ext F = 0;
    for (int p = 1; p <= np; ++p) {
        const Ext Av = U[p][elN] + s.nu_remob_leaf[elN] + s.nu_remob_sheath[elN] + s.nu_remob_root[elN];
        f[p] = (Dn < Av && Av > 1e-10f) ? Dn / Av : 1;
        F += w[p] * f[p];
    }
    s.nu_remob_leaf[elN] = S(Ext(s.nu_remob_leaf[elN]) * F);
    s.nu_remob_sheath[elN] = S(Ext(s.nu_remob_sheath[elN]) * F);
    s.nu_remob_root[elN] = S(Ext(s.nu_remob_root[elN]) * F);
    for (int L = 1; L <= s.soil.NoSoilLayers; ++L)
        for (int p = 1; p <= np; ++p)
            for (int sp : {csNO3, csNH4}) {
                V.Nu_up[p][sp][L] = S(Ext(V.Nu_up[p][sp][L]) * f[p]);
                // Index 0 collects the area-weighted mean of the classes and relies on the
                // clearing at the start of the routine.
                V.Nu_up[0][sp][L] = S(Ext(V.Nu_up[0][sp][L]) + w[p] * V.Nu_up[p][sp][L]);
            }
    s.Nu_avail.fill(0);
    for (int sp = csNO3; sp <= csK; ++sp) {
        const TElement el = ElementOf(sp);
        if (!s.opt.ElActive[el]) continue;
        Ext tot = 0;
        for (int L = 1; L <= s.soil.NoSoilLayers; ++L)
            for (int p = 1; p <= np; ++p) tot += w[p] * V.Nu_up[p][sp][L];
        V.Nu_up_tot[sp] = S(tot);
        s.Nu_avail[el] = S(Ext(s.Nu_avail[el]) + V.Nu_up_tot[sp]);
        // Nitrogen comes by twice in this loop, as nitrate and as ammonium. Skipping nitrate here
        // adds the remobilised nitrogen once.
        if (sp != csNO3)
            s.Nu_avail[el] =
                S(Ext(s.Nu_avail[el]) + s.nu_remob_leaf[el] + s.nu_remob_sheath[el] + s.nu_remob_root[el]);
    }
    // The cost is charged on nitrate alone. It stays in the record for the next day's
    // PlantCalcPhys to pay.
    V.RNup = S(Ext(P.Nup_resp_coeff) * V.Nu_up_tot[csNO3]);
    V.GLF_Nu[elN] = Dn > 0 ? std::min(1.0f, S(s.Nu_avail[elN] / Dn)) : 1.0f;
    if (s.Legume) {
        // Fixation covers what soil and remobilisation leave short. In the example above, a supply
        // of 5 against 8 raises Nfix from 2 to 5, and the supply then becomes 10, the full demand.
        // GLF_Nu was set before this and so shows the shortage.
        if (s.Nu_avail[elN] < Dn) V.Nfix = S(V.Nfix + Dn - s.Nu_avail[elN]);
        V.RNfix = S(Ext(P.Nfix_resp_coeff) * V.Nfix);
        s.Nu_avail[elN] = S(Ext(s.Nu_avail[elN]) + V.Nfix);
    }
    V.TotInputs[elN] = S(Ext(V.TotInputs[elN]) + V.Nu_up_tot[csNO3] + V.Nu_up_tot[csNH4] + V.Nfix);
}

// ---- pools ----

inline void PlantUpdatePools(PlantState& s) {
    TPlantVars& V = s.V;
    V.dWsh_net = V.dWsh;
    if (s.opt.IncludeNutrient) {
        // Nitrogen is shared by carbon growth weighted with relative concentrations, leaf counting
        // as 1. For growth of leaf 4, sheath 2 and root 6, no grain and both factors 0.5, T is 8;
        // a supply of 0.4 gives leaf 0.2, sheath 0.05 and root 0.15. When T is near zero the parts
        // keep the zeros set at the start of the day.
        const Single T = S(Ext(V.dW_grain[elC]) * s.fNu_grain_sf + V.dW_leaf[elC] +
                           Ext(V.dW_sheath[elC]) * s.P.fNu_sheath_sf + Ext(V.dWr[elC]) * s.P.fNu_root_sf);
        if (T > 1e-10f) {
            const Ext N = s.Nu_avail[elN];
            V.dW_leaf[elN] = S(N * V.dW_leaf[elC] / T);
            V.dW_grain[elN] = S(N * V.dW_grain[elC] * s.fNu_grain_sf / T);
            V.dW_sheath[elN] = S(N * V.dW_sheath[elC] * s.P.fNu_sheath_sf / T);
            V.dWr[elN] = S(N * V.dWr[elC] * s.P.fNu_root_sf / T);
        }
    }
    ForGrownElements(s, [&](int el) {
        auto cohorts = [&](RArray<Single, 1, 4>& W, Single dW, const RArray<Single, 1, 4>& flux,
                           Single remob) {
            // Updating in place is sound because the flows were fixed beforehand from the old
            // pools. The floors at zero catch rounding and flows larger than a cohort.
            W[1] = std::max(0.0f, S(Ext(W[1]) + dW - flux[1]));
            for (int k = 2; k <= 4; ++k) W[k] = std::max(0.0f, S(Ext(W[k]) + flux[k - 1] - flux[k]));
            // Remobilised material leaves the dead cohort after today's dying tissue has entered
            // it.
            W[4] = std::max(0.0f, S(Ext(W[4]) - remob));
        };
        cohorts(V.Wleaf_ar[el], V.dW_leaf[el], s.flux_leaf[el], s.nu_remob_leaf[el]);
        V.dWsh_net[el] = S(Ext(V.dWsh_net[el]) - s.flux_leaf[el][4]);
        // Leaf sets the litter amount and sheath adds to it further down, so the two must keep
        // this order.
        V.W_shoot2litter[el] = s.flux_leaf[el][4];
        cohorts(V.Wsheath_ar[el], V.dW_sheath[el], s.flux_sheath[el], s.nu_remob_sheath[el]);
        V.dWsh_net[el] = S(Ext(V.dWsh_net[el]) - s.flux_sheath[el][4]);
        V.W_shoot2litter[el] = S(Ext(V.W_shoot2litter[el]) + s.flux_sheath[el][4]);
        if (s.PlantKind == kPlantKindCrop) V.Wgrain[el] = S(Ext(V.Wgrain[el]) + V.dW_grain[el]);
        V.Wroot[el] = S(Ext(V.Wroot[el]) + V.dWr[el] - s.flux_root[el]);
        V.dWr_net[el] = S(Ext(V.dWr[el]) - s.flux_root[el]);
        // Sums what was really placed in the layers, so the output total agrees with W_root2soil
        // even if the root fractions do not add up to exactly one.
        Single toSoil = 0;
        for (int L = 1; L <= s.soil.NoSoilLayers; ++L) {
            V.W_root2soil[el][L] = S((Ext(s.flux_root[el]) - s.nu_remob_root[el]) * V.fWr_L[L]);
            toSoil = S(Ext(toSoil) + V.W_root2soil[el][L]);
        }
        V.TotOutputs[el] = S(Ext(V.TotOutputs[el]) + V.W_shoot2litter[el] + toSoil);
    });
}

inline void PlantCalcLAI(PlantState& s, Single fC) {
    TPlantVars& V = s.V;
    // Leaf area per unit of carbon falls with the square root of fC: at fC = 1.21 it is sigma_ref
    // / 1.1. The fC passed in has to be above zero.
    const Single sig = S(Ext(s.P.sigma_ref) / std::sqrt(Ext(fC)));
    V.LAI_live = S(Ext(sig) * (Ext(V.Wleaf_ar[elC][1]) + V.Wleaf_ar[elC][2] + V.Wleaf_ar[elC][3]));
    V.LAI_dead = S(Ext(sig) * V.Wleaf_ar[elC][4]);
    V.LAI_tot = S(Ext(V.LAI_live) + V.LAI_dead);
}

inline void PlantCalcPlantVars(PlantState& s, Single fC) {
    TPlantVars& V = s.V;
    ForGrownElements(s, [&](int el) {
        auto live = [](const RArray<Single, 1, 4>& W) { return S(Ext(W[1]) + W[2] + W[3]); };
        V.Wleaf_live[el] = live(V.Wleaf_ar[el]);
        V.Wsheath_live[el] = live(V.Wsheath_ar[el]);
        V.Wleaf_dead[el] = V.Wleaf_ar[el][4];
        V.Wsheath_dead[el] = V.Wsheath_ar[el][4];
        V.Wleaf[el] = S(Ext(V.Wleaf_live[el]) + V.Wleaf_dead[el]);
        V.Wsheath[el] = S(Ext(V.Wsheath_live[el]) + V.Wsheath_dead[el]);
        V.Wshoot_live[el] = S(Ext(V.Wleaf_live[el]) + V.Wsheath_live[el]);
        V.Wshoot_dead[el] = S(Ext(V.Wleaf_dead[el]) + V.Wsheath_dead[el]);
        // Grain counts in the whole shoot but in neither its live nor its dead part, so those two
        // need not add up to Wshoot.
        V.Wshoot[el] = S(Ext(V.Wshoot_live[el]) + V.Wshoot_dead[el] + V.Wgrain[el]);
    });
    if (s.opt.IncludeNutrient) {
        for (int el = elN; el <= elK; ++el) {
            if (!s.opt.ElActive[el]) continue;
            const TPlantParams& P = s.P;
            auto ratio = [](Single W, Single C, Single fallback) {
                return C > 1e-10f ? S(Ext(W) / C) : fallback;
            };
            // Unlike ratio, this also falls back when the nutrient amount is near zero, so such a
            // shoot shows the fallback fraction and not zero.
            auto shoot = [](Single W, Single C, Single fallback) {
                return (C > 1e-10f && W > 1e-10f) ? S(Ext(W) / C) : fallback;
            };
            const Ext opt = P.fNu_leaf_opt[el];
            V.fNu_leaf_live[el] = ratio(V.Wleaf_live[el], V.Wleaf_live[elC], P.fNu_leaf_opt[el]);
            V.fNu_leaf_dead[el] = ratio(V.Wleaf_dead[el], V.Wleaf_dead[elC], S(0.5L * opt));
            V.fNu_sheath_live[el] = ratio(V.Wsheath_live[el], V.Wsheath_live[elC], P.fNu_sheath_opt[el]);
            V.fNu_sheath_dead[el] =
                ratio(V.Wsheath_dead[el], V.Wsheath_dead[elC], S(0.5L * P.fNu_sheath_opt[el]));
            V.fNu_shoot[el] = shoot(V.Wshoot[el], V.Wshoot[elC], S(0.75L * opt));
            V.fNu_shoot_live[el] = shoot(V.Wshoot_live[el], V.Wshoot_live[elC], P.fNu_leaf_opt[el]);
            V.fNu_shoot_dead[el] = shoot(V.Wshoot_dead[el], V.Wshoot_dead[elC], S(0.5L * opt));
            // Roots have no optimum to fall back on here: without root carbon the fraction is 0.
            V.fNu_root[el] = ratio(V.Wroot[el], V.Wroot[elC], 0);
        }
    }
    V.digF_live = s.P.digF_live_GLFw1;
    PlantCalcLAI(s, fC);
}

// ---- the day ----

inline bool PlantGrows(const PlantState& s) {
    // A perennial pasture grows in any phase and an annual one in phases 2 and 3. Any kind other
    // than pasture is treated as a crop.
    if (s.PlantKind == kPlantKindPasture) return !s.Annual || s.Phase == 2 || s.Phase == 3;
    if (s.CropKind == 0) return s.Phase >= 2 && s.Phase <= 6;
    return s.Phase == 2 || s.Phase == 3;
}

inline void PlantRunOneDay(PlantState& s) {
    TPlantVars& V = s.V;
    // CalcPhys's "nitrogen respiration from the previous uptake": the day before's RNup and RNfix,
    // paid once; the day's own flows, these two among them, are zero after it.
    const Single RNup_prev = V.RNup, RNfix_prev = V.RNfix;
    for (TElArrayS* a :
         {&V.dWsh, &V.dW_leaf, &V.dW_sheath, &V.dW_grain, &V.dWr, &V.dWsh_net, &V.dWr_net, &V.W_shoot2litter})
        a->fill(0);
    V.W_root2soil = TElLayerArrayS{};
    V.TranspL.fill(0);
    V.TotalTransp = 0;
    V.Pg_day = V.Pn_day = V.Rm = V.Rg = V.RNup = V.RNfix = V.Rd = 0;
    if (PlantGrows(s)) {
        if (s.opt.IncludeSoilWater) {
            PlantCalcTransp(s);
            // GLF_Nu still holds the value from the last uptake, because today's uptake comes
            // later in the day.
            V.GLF = S(Ext(V.GLF_water) * V.GLF_Nu[elN]);
        } else {
            V.GLF = 1;
        }
        // Never below zero: a negative uptake (from a soil whose nitrate went below zero) owes
        // nothing.
        V.RNup = std::max(0.0f, RNup_prev);
        V.RNfix = std::max(0.0f, RNfix_prev);
        PlantCalcPhys(s);
        V.RNup = V.RNfix = 0;
    }
    // These steps run on days without growth as well, so tissue still ages and dies. The cleared
    // growth then sends the nutrient uptake out early, with nothing taken up.
    PlantCalcTurnover(s);
    PlantCalcNuUptake(s);
    PlantUpdatePools(s);
    // The leaf factors are worked out before PlantCalcPlantVars refreshes Wleaf_live, so fC rests
    // on the live leaf amounts from before today's pool update.
    PlantCalcPlantVars(s, PlantLeaf(s).fC);
}

}  // namespace reference
