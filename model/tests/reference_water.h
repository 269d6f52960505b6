#pragma once
// Second transcription of the soil water's daily balance, typed from the description of the
// day alone: the split of the handed-over mineral N, the choice of sub-steps, interception,
// redistribution with back-up and leaching, evaporation, transpiration, drip, runoff and the
// day's totals. The routines work on a plain record (WaterState), filled from a water component
// by WaterStateOf, so that the trace tests run them on the same inputs as the component.
//
// Arithmetic: each expression in long double, rounded to float where its value is kept.
#include <algorithm>
#include <cmath>

#include "model/component.h"
#include "model/water.h"

namespace reference {

using namespace model;
using Ext = long double;

struct WaterState {
    TWaterParams P{};
    TWaterVars V{};
    TWaterPlantInfo PI{};
    TWater_Env Env{};
    TSubDayArrayS IrrigSubDay{};
    TSoilParams soil{};
    TZTOptions opt{};
    TLayerArrayS sigma{};
    Single inc_coeff = 0;
    int p_mx = 1;
    int wetSteps = 24;
    // Set by the day.
    int N = 24;
    int Lmx_Wr = 1;
    Single PotEvap_dt = 0;
    Single runoffBase = 0;  // the water that can meet the runoff, kept by the choice of steps
    TWaterNuVars Nu{};
    TCSPatchLayerArrayS free{}, inert{}, adsorbed{};
    // What the day met, for the tests' count of branches.
    struct {
        int backups = 0, layerEvap = 0, surfaceResidue = 0;
    } hits;
};

// The protected working values of the component, read through a derived class.
struct WaterPeek : TQXwater {
    static const TLayerArrayS& Sigma(const TQXwater& w) { return w.*(&WaterPeek::sigma); }
    static Single IncCoeff(const TQXwater& w) { return w.*(&WaterPeek::inc_coeff); }
    static int Pmx(const TQXwater& w) { return w.*(&WaterPeek::p_mx); }
};

// Everything but the mineral N, which the caller hands to WaterSetNuVars.
inline WaterState WaterStateOf(const TQXwater& w) {
    WaterState s;
    s.P = w.Params();
    s.V = w.Vars();
    s.PI = w.PlantInfo();
    s.Env = w.Env();
    s.IrrigSubDay = w.IrrigationByHour();
    s.soil = w.SoilParams();
    s.opt = w.ZTOptions();
    s.sigma = WaterPeek::Sigma(w);
    s.inc_coeff = WaterPeek::IncCoeff(w);
    s.p_mx = WaterPeek::Pmx(w);
    s.wetSteps = w.dt_steps_wetday();
    return s;
}

inline Single WS(Ext x) {
    return static_cast<Single>(x);
}

inline Single Water_q_th(Single th, Single Ksat, Single th_sat, Single sigma) {
    const Ext q = Ext(Ksat) * std::pow(Ext(th) / th_sat, Ext(sigma));
    if (!std::isfinite(q)) return 0;
    return WS(q);
}

inline Single WaterEvapDepth(const WaterState& s, Single z) {
    return WS(std::exp(-0.69L * z / s.P.zh_evap));
}

inline Single WaterLitterEvap(const WaterState& s, Single W) {
    return WS(std::exp(-0.69L * W / s.P.Wlitter_evap_h));
}

inline Single WaterRunoffSpeed(const WaterState& s, Single m, Single cover) {
    if (s.P.m_surface_bare > m) return 0;
    return WS((Ext(s.P.runoff_lam_0) + (Ext(s.P.runoff_lam_mx) - s.P.runoff_lam_0) * cover) *
              (Ext(m) - s.P.m_surface_bare) * s.inc_coeff);
}

inline void WaterSetNuVars(WaterState& s, const TWaterNuVars& nu) {
    s.Nu = nu;
    for (int p = 1; p <= s.p_mx; ++p)
        for (int sp : {csNO3, csNH4}) {
            for (int L = 1; L <= s.soil.NoSoilLayers; ++L) {
                const Single thr =
                    WS(Ext(s.P.th_fc[L]) - Ext(s.P.disp_coeff) * (Ext(s.P.th_fc[L]) - s.P.th_w[L]));
                const Single th = s.V.th[L];
                const Single f = th > thr ? WS((Ext(th) - thr) / s.P.th_sat[L]) : 0.0f;
                s.free[p][sp][L] = WS(Ext(f) * nu.Nu_W_soln[p][sp][L]);
                s.inert[p][sp][L] = WS(Ext(nu.Nu_W_soln[p][sp][L]) - s.free[p][sp][L]);
                s.adsorbed[p][sp][L] = WS(Ext(nu.Nu_W[p][sp][L]) - nu.Nu_W_soln[p][sp][L]);
            }
            s.Nu.Nu_leach[p][sp] = 0;
        }
}

inline TWaterNuVars WaterGetNuVars(WaterState& s) {
    for (int p = 1; p <= s.p_mx; ++p)
        for (int sp : {csNO3, csNH4})
            for (int L = 1; L <= s.soil.NoSoilLayers; ++L)
                s.Nu.Nu_W[p][sp][L] = WS(Ext(s.adsorbed[p][sp][L]) + s.inert[p][sp][L] + s.free[p][sp][L]);
    return s.Nu;
}

inline int WaterLayerB(const WaterState& s, Single z) {
    TQXclass c;
    c.SetSoilParams(s.soil);
    return CapLayer(c.LayerB(z));
}

inline void WaterSetSubSteps(WaterState& s) {
    TWaterVars& V = s.V;
    if (s.Env.Rain > 0 || V.m_surface > 0) {
        s.N = s.wetSteps;
    } else {
        Single b = 1;
        for (int L = 1; L <= s.soil.NoSoilLayers; ++L) {
            const Single r = WS(Ext(Water_q_th(V.th[L], s.P.Ksat[L], s.P.th_sat[L], s.sigma[L])) /
                                ((Ext(s.P.th_sat[L]) - s.P.th_fc[L]) * s.soil.dz[L]));
            b = std::max(b, r);
        }
        int n = static_cast<int>(std::trunc(Ext(b) + 1));
        if (n % 24 != 0) n = (n / 24 + 1) * 24;
        s.N = n;
    }
    s.PotEvap_dt = WS(Ext(s.Env.PotEvap) / (Ext(s.N) * s.Env.fday));
    s.Lmx_Wr = std::max(1, WaterLayerB(s, s.PI.RootDepth));
    s.runoffBase =
        std::min<Single>(1, WS(Ext(s.Env.Rain) + V.Irrig + V.m_surface + Ext(V.th[1]) * s.soil.dz[1]));
}

inline void WaterInterceptCanopy(WaterState& s, Single& w, bool last) {
    TWaterVars& V = s.V;
    if (last) {
        w = WS(Ext(w) + V.m_LAI);
        V.m_LAI = 0;
    } else {
        // Room on the canopy in single precision, as for the litter below.
        const Single x = std::min(w * s.PI.LI_tot_frac, s.P.m_LAI_mx * s.PI.LAI_tot - V.m_LAI);
        V.m_LAI = WS(Ext(V.m_LAI) + x);
        w = WS(Ext(w) - x);
    }
    // The room left on the litter in single precision: computed in extended, a store filled to
    // its capacity would show a room of the order of -1e-11 m, give that back to w, and the step
    // would count as wet (no evaporation) on every dry step of the day.
    const Single y = std::min(s.P.m_litter_mx * s.PI.W_litter - V.m_litter, w);
    V.m_litter = WS(Ext(V.m_litter) + y);
    w = WS(Ext(w) - y);
    V.m_surface = WS(Ext(V.m_surface) + w);
}

inline void WaterRedistribute(WaterState& s) {
    TWaterVars& V = s.V;
    const int n = s.soil.NoSoilLayers;
    const Ext N = s.N;
    TLayerArrayS Q{}, F{};
    for (int i = 1; i <= n; ++i) {
        if (V.th[i] > s.P.th_fc[i]) {
            Q[i] = Water_q_th(V.th[i], s.P.Ksat[i], s.P.th_sat[i], s.sigma[i]);
            Q[i] = std::min(Q[i], WS((Ext(V.th[i]) - s.P.th_fc[i]) * s.soil.dz[i] * N));
        }
    }
    // Infiltration. Read with exact arithmetic: when the soil takes all the ponded water the
    // surface is left dry. Subtracting the rounded Q[0]/N instead leaves a residue of the order
    // of 1e-11 m, of either sign, which later decides whether a step or the next day is wet.
    const Ext intake = 0.5L * (Ext(s.P.Ksat[1]) + Q[1]);
    if (N * V.m_surface <= intake) {
        Q[0] = WS(N * V.m_surface);
        if (V.m_surface != 0 && WS(Ext(V.m_surface) - Q[0] / N) != 0) ++s.hits.surfaceResidue;
        V.m_surface = 0;
    } else {
        Q[0] = WS(intake);
        V.m_surface = WS(Ext(V.m_surface) - Q[0] / N);
    }
    for (int i = 1; i <= n; ++i)
        if (V.th[i] > 0) F[i] = WS(Ext(Q[i]) / (Ext(V.th[i]) * s.soil.dz[i] * N));
    for (int i = 1; i <= n; ++i) V.th[i] = WS(Ext(V.th[i]) + (Ext(Q[i - 1]) - Q[i]) / (N * s.soil.dz[i]));
    for (int i = n; i >= 1; --i) {
        if (V.th[i] > s.P.th_sat[i]) {
            ++s.hits.backups;
            const Single excess = WS((Ext(V.th[i]) - s.P.th_sat[i]) * s.soil.dz[i]);
            V.th[i] = s.P.th_sat[i];
            if (i > 1)
                V.th[i - 1] = WS(Ext(V.th[i - 1]) + Ext(excess) / s.soil.dz[i - 1]);
            else
                V.m_surface = WS(Ext(V.m_surface) + excess);
        }
    }
    V.Drainage = WS(Ext(V.Drainage) + Q[n] / N);
    if (s.opt.IncludeNutrient) {
        for (int sp : {csNO3, csNH4})
            for (int p = 1; p <= s.p_mx; ++p) {
                TLayerArray1S& m = s.free[p][sp];
                TLayerArrayS M{};
                for (int i = 1; i <= n; ++i) M[i] = WS(Ext(m[i]) * F[i]);
                for (int i = 1; i <= n; ++i) {
                    Ext x = m[i];
                    if (i >= 2) x += M[i - 1];
                    x -= M[i];
                    m[i] = std::max(0.0f, WS(x));
                }
                s.Nu.Nu_leach[p][sp] = WS(Ext(s.Nu.Nu_leach[p][sp]) + M[n]);
            }
    }
}

inline void WaterEvaporate(WaterState& s) {
    TWaterVars& V = s.V;
    const Ext E = s.PotEvap_dt;
    const Ext L = s.PI.LI_tot_frac;
    Single e = std::min(WS(E * L), V.m_LAI);
    V.Evap_canopy = WS(Ext(V.Evap_canopy) + e);
    V.m_LAI = std::max(0.0f, WS(Ext(V.m_LAI) - e));
    Single R = WS((1 - L) * E);
    e = std::min(V.m_surface, R);
    V.Evap_soil = WS(Ext(V.Evap_soil) + e);
    V.m_surface = std::max(0.0f, WS(Ext(V.m_surface) - e));
    R = WS(Ext(R) - e);
    if (R <= 0) return;
    const Single g = WS(1 - Ext(WaterLitterEvap(s, s.PI.W_litter)));
    e = std::min(WS(Ext(R) * g), V.m_litter);
    V.Evap_soil = WS(Ext(V.Evap_soil) + e);
    V.m_litter = std::max(0.0f, WS(Ext(V.m_litter) - e));
    R = WS(Ext(R) - e);
    if (R <= 0) return;
    const Single Sd = WS(Ext(R) * (1 - Ext(g)));
    TLayerArrayS d{};
    Single D = 0;
    for (int i = 1; i <= s.soil.NoSoilLayers; ++i) {
        if (V.th[i] > s.P.th_ad[i]) {
            const Single v =
                std::min(1.0f, WS((Ext(V.th[i]) - s.P.th_ad[i]) / (Ext(s.P.th_fc[i]) - s.P.th_ad[i])));
            d[i] = WS(Ext(std::min(WS(Ext(Sd) * v * v), WS(Ext(V.th[i]) * s.soil.dz[i]))) *
                      WaterEvapDepth(s, s.soil.zm[i]));
            D = WS(Ext(D) + d[i]);
        }
    }
    if (D <= 1e-6f) return;
    ++s.hits.layerEvap;
    const Single t = std::min(1.0f, WS(Ext(Sd) / D));
    for (int i = 1; i <= s.soil.NoSoilLayers; ++i) {
        if (d[i] > 0) {
            const Single loss = WS(Ext(d[i]) * t);
            V.th[i] = WS(Ext(V.th[i]) - Ext(loss) / s.soil.dz[i]);
            V.Evap_soil = WS(Ext(V.Evap_soil) + loss);
        }
    }
}

inline void WaterRemoveTransp(WaterState& s) {
    TWaterVars& V = s.V;
    for (int i = 1; i <= s.Lmx_Wr; ++i) {
        const Single x = WS(Ext(s.PI.TranspL[i]) / (Ext(s.N) * s.Env.fday));
        V.th[i] = WS(Ext(V.th[i]) - Ext(x) / s.soil.dz[i]);
        V.Transp = WS(Ext(V.Transp) + x);
    }
}

inline void WaterCanopyDrip(WaterState& s) {
    TWaterVars& V = s.V;
    const Single a = WS(Ext(V.m_LAI) * s.P.drip_rate * 24 / s.N);
    V.m_LAI = WS(Ext(V.m_LAI) - a);
    // The litter's room in single precision, as in the interception.
    const Single b = std::min(a, s.P.m_litter_mx * s.PI.W_litter - V.m_litter);
    V.m_litter = WS(Ext(V.m_litter) + b);
    V.m_surface = WS(Ext(V.m_surface) + (Ext(a) - b));
}

inline void WaterSurfaceRunoff(WaterState& s) {
    TWaterVars& V = s.V;
    const Single x = WS(Ext(V.m_surface) - s.P.m_surface_bare);
    if (x <= 0) return;
    const Single sp =
        WS(Ext(WaterRunoffSpeed(s, V.m_surface, s.PI.LI_tot_frac)) * 86400 / (Ext(s.N) * s.P.LatFlowLength));
    const Single r = WS(Ext(x) * std::min(1.0f, sp));
    V.Runoff = WS(Ext(V.Runoff) + r);
    V.m_surface = WS(Ext(V.m_surface) - r);
}

inline void WaterCalcTotalWater(WaterState& s) {
    TWaterVars& V = s.V;
    Single C = 0, total = 0, w2sat = 0, w2fc = 0, A = 0;
    for (int L = 1; L <= s.soil.NoSoilLayers; ++L) {
        const Ext dz = s.soil.dz[L];
        const Single th = V.th[L];
        if (L <= s.Lmx_Wr) C = WS(C + (Ext(s.P.th_fc[L]) - s.P.th_w[L]) * dz);
        total = WS(total + Ext(th) * dz);
        if (th > s.P.th_w[L]) {
            w2sat = WS(w2sat + (Ext(th) - s.P.th_w[L]) * dz);
            if (th <= s.P.th_fc[L]) w2fc = WS(w2fc + (Ext(th) - s.P.th_w[L]) * dz);
            if (L <= s.Lmx_Wr) A = WS(A + (Ext(th) - s.P.th_w[L]) * dz);
        }
    }
    V.TotalSoilWater = total;
    V.SWC_W2sat = w2sat;
    V.SWC_W2fc = w2fc;
    V.PAWfrac = WS(Ext(A) / C);
    V.TotalWater = WS(Ext(total) + V.m_surface + V.m_LAI + V.m_litter);
}

inline void WaterCalcDailyTotals(WaterState& s) {
    TWaterVars& V = s.V;
    V.Evap = WS(Ext(V.Evap_canopy) + V.Evap_soil);
    WaterCalcTotalWater(s);
    V.Balance =
        WS(Ext(V.Balance) - V.TotalWater + s.Env.Rain + V.Irrig - V.Transp - V.Evap - V.Runoff - V.Drainage);
    s.Nu.Nu_runoff = TCSPatchArrayS{};
    s.Nu.Nu_runoff_frac = WS(Ext(V.Runoff) / s.runoffBase);
    for (int sp : {csNO3, csNH4})
        for (int p = 1; p <= s.p_mx; ++p) {
            s.Nu.Nu_runoff[p][sp] = WS(Ext(s.free[p][sp][1]) * s.Nu.Nu_runoff_frac);
            s.free[p][sp][1] = WS(Ext(s.free[p][sp][1]) - s.Nu.Nu_runoff[p][sp]);
        }
}

// Sub-step i (1..N): the hour whose rain and irrigation feed it, and its water.
inline int WaterStepHour(int i, int N) {
    return (i - 1) * 24 / N + 1;
}

inline void WaterRunOneDay(WaterState& s) {
    TWaterVars& V = s.V;
    V.Transp = V.Evap_canopy = V.Evap_soil = V.Evap = V.Runoff = V.Drainage = 0;
    WaterSetSubSteps(s);
    const int N = s.N;
    for (int i = 1; i <= N; ++i) {
        const int h = WaterStepHour(i, N);
        Single w = WS(Ext(s.Env.RainSubDay[h]) * 24 / N + Ext(s.IrrigSubDay[h]) * 24 / N);
        WaterInterceptCanopy(s, w, i == N);
        WaterRedistribute(s);
        if (Ext(i) / N <= s.Env.fday) {
            if (w <= 0) WaterEvaporate(s);
            WaterRemoveTransp(s);
        }
        WaterCanopyDrip(s);
        WaterSurfaceRunoff(s);
    }
    WaterCalcDailyTotals(s);
}

}  // namespace reference
