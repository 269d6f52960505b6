#pragma once
// Second transcription of the leaf's photosynthesis, typed from the description of the leaf
// alone: plain functions from the pathway, parameters, temperature, CO2 and leaf N fraction to
// every factor and to the gross rate. The trace tests compare the leaf component with it.
//
// Arithmetic: each expression is evaluated in long double and rounded to float where its value
// is kept, as the model keeps its quantities.
#include <algorithm>
#include <cmath>

#include "model/leaf.h"
#include "model/routines.h"

namespace reference {

using model::Single;
using Ext = long double;

struct LeafFactors {
    Single fC = 0;
    Single al_Topt = 0;
    Single Topt_Pmx = 0;
    Single Tmx_Pmx = 0;
    Single al_TC = 0;
    Single al_fN = 0;
    Single al = 0;
    Single fPmx_TC = 0;
    Single fMaint_TC = 0;
    Single fPmx_fN = 0;
    Single Pmx = 0;
};

// CO2 factor: a hyperbola in C through 1 at 380 ppm and fC_2Ca at 760 ppm, asymptote fC_mx.
inline Single LeafCO2Factor(const model::TPleaf_Params& p, Single C) {
    const Ext m = p.fC_mx;
    const Ext F = p.fC_2Ca;
    const Single theta =
        static_cast<Single>(m * ((m - 1) * F - 2 * (m - F)) / (F * F * (m - 1) - 2 * (m - F)));
    const Single a = static_cast<Single>(F * (m - Ext(theta) * F) / ((m - F) * 760));
    return model::NonRectHyperbola(C, a, p.fC_mx, theta);
}

inline LeafFactors LeafCompute(bool C3, const model::TPleaf_Params& p, Single T, Single C, Single fN) {
    LeafFactors f;
    f.fC = LeafCO2Factor(p, C);
    f.al_Topt = static_cast<Single>(15 + Ext(p.gam_al) * (Ext(f.fC) - 1));
    f.Topt_Pmx =
        std::max(p.T_ref, static_cast<Single>(Ext(p.T_Pm_opt_amb) + Ext(p.gam_Pm) * (Ext(f.fC) - 1)));
    f.Tmx_Pmx = static_cast<Single>(((Ext(p.q_Pm) + 1) * f.Topt_Pmx - p.T_Pm_mn) / p.q_Pm);

    // Quantum efficiency: CO2 raises it; a C3 leaf loses it above its optimum temperature.
    Single a = static_cast<Single>(Ext(p.al_amb_15) * f.fC);
    if (C3 && T > f.al_Topt)
        a = static_cast<Single>(Ext(a) * (1 - Ext(p.lam_al) * (Ext(T) - f.al_Topt) / f.fC));
    f.al_TC = std::max(0.001f, a);
    const Single nCapped = std::min(fN, p.fN_Pm_mx);
    f.al_fN = static_cast<Single>(0.5L + 0.5L * std::min<Ext>(1, Ext(nCapped) / p.fN_ref));
    f.al = static_cast<Single>(Ext(f.al_TC) * f.al_fN);

    // Light-saturated rate against temperature: 0 at T_Pm_mn, 1 at T_ref, peak at Topt_Pmx.
    const Single Tp = C3 ? T : std::min(T, f.Topt_Pmx);
    const Single c = static_cast<Single>((Ext(p.q_Pm) + 1) * f.Topt_Pmx - p.T_Pm_mn - Ext(p.q_Pm) * p.T_ref);
    Single e = 0;
    if (Tp > p.T_Pm_mn && Tp < f.Tmx_Pmx && c > 0)
        e = static_cast<Single>(std::pow((Ext(Tp) - p.T_Pm_mn) / (Ext(p.T_ref) - p.T_Pm_mn), Ext(p.q_Pm)) *
                                ((Ext(p.q_Pm) + 1) * f.Topt_Pmx - p.T_Pm_mn - Ext(p.q_Pm) * Tp) / c);
    f.fMaint_TC = Tp > f.Tmx_Pmx ? 1.0f : e;
    f.fPmx_TC = static_cast<Single>(Ext(f.fC) * e);
    f.fPmx_fN = static_cast<Single>(Ext(nCapped) / p.fN_ref);
    f.Pmx = static_cast<Single>(Ext(p.Pm_ref) * f.fPmx_TC * f.fPmx_fN);
    return f;
}

inline Single LeafPg(const LeafFactors& f, const model::TPleaf_Params& p, Single PPF) {
    return model::NonRectHyperbola(PPF, f.al, f.Pmx, p.th);
}

inline Single LeafRd(const model::TPleaf_Params& p, Single T, Single fN) {
    return static_cast<Single>(Ext(std::min(fN, p.fN_Pm_mx)) * p.Rd_ref / p.fN_ref *
                               std::pow(Ext(p.Q10_Rd), (Ext(T) - p.T_ref) / 10));
}

}  // namespace reference
