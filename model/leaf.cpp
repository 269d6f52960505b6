/*
 * Works out gross photosynthesis, dark respiration and net photosynthesis per unit of leaf.
 * Control runs down a chain: CO2 gives fC, fC gives the temperature optima, and these with
 * temperature, times the nitrogen factors, give the cached Fal and FPmx. The setters rerun just
 * the links their input reaches, and the getters combine the cached results with the current light
 * or temperature. The order of that chain must hold, since each link reads the cached result of
 * the one before it.
 */
#include "model/leaf.h"

#include <algorithm>
#include <cmath>

#include "model/routines.h"

namespace model {

namespace {
// Changes smaller than this leave the cached factors as they are.
constexpr Extended kEnvTolerance = 1e-6L;

// Widening to extended before subtracting keeps the difference itself from being rounded to
// single.
bool Differs(Single a, Single b) {
    return std::fabs(static_cast<Extended>(a) - b) > kEnvTolerance;
}
}  // namespace

// fN_ref and T_ref come first because SetDefs leaves them alone yet already divides by fN_ref and
// uses T_ref as a floor.
TPleaf::TPleaf(bool C3) : FC3(C3) {
    FParams.fN_ref = C3 ? 0.0888889f : 0.0666667f;
    FParams.T_ref = C3 ? 20.0f : 25.0f;
    SetDefs();
}

void TPleaf::SetDefs() {
    TPleaf_Params& p = FParams;
    p.lam_al = 0.02f;
    p.gam_al = 6.0f;
    p.th = 0.8f;
    p.al_amb_15 = 0.08f;
    p.gam_Pm = 10.0f;
    p.Q10_Rd = 1.5f;
    if (FC3) {
        p.Pm_ref = 16.0f;
        p.T_Pm_mn = 3.0f;
        p.T_Pm_opt_amb = 23.0f;
        p.q_Pm = 2.0f;
        p.fN_Pm_mx = 0.08888889f;
        p.fC_mx = 1.5f;
        p.fC_2Ca = 1.2f;
        p.Rd_ref = 2.0f;
    } else {
        p.Pm_ref = 20.0f;
        p.T_Pm_mn = 12.0f;
        p.T_Pm_opt_amb = 35.0f;
        p.q_Pm = 1.5f;
        p.fN_Pm_mx = 0.06666667f;
        p.fC_mx = 1.1f;
        p.fC_2Ca = 1.05f;
        p.Rd_ref = 1.5f;
    }
    // At 380 ppm fC is 1, so a fresh C3 leaf starts with its optima at 15 °C for efficiency and 23
    // °C for the light-saturated rate.
    FEnv.PPF = 750.0f;
    FEnv.T = 22.0f;
    FEnv.C = 380.0f;
    FfN = 0.08888889f;

    CalcfC();
    CalcAl_Topt();
    CalcTopt_Pmx();
    CalcTmx_Pmx();
    CalcAl_TC();
    CalcAl_fN();
    Fal = static_cast<Single>(static_cast<Extended>(al_TC) * al_fN);
    CalcPmx_TC();
    CalcPmx_fN();
    FPmx = static_cast<Single>(static_cast<Extended>(FParams.Pm_ref) * fPmx_TC * fPmx_fN);
}

void TPleaf::Assign(const TPleaf* source) {
    if (source == nullptr || source == this) return;
    FEnv = source->FEnv;
    FC3 = source->FC3;
    FParams = source->FParams;
    FfN = source->FfN;
    FfC = source->FfC;
    Fal_Topt = source->Fal_Topt;
    Fal = source->Fal;
    FTopt_Pmx = source->FTopt_Pmx;
    FTmx_Pmx = source->FTmx_Pmx;
    FPmx = source->FPmx;
    al_TC = source->al_TC;
    al_fN = source->al_fN;
    fPmx_TC = source->fPmx_TC;
    fMaint_TC = source->fMaint_TC;
    fPmx_fN = source->fPmx_fN;
}

// A change of CO2 also reruns the temperature factors, since they read fC and the optima. A change
// of light alone recomputes nothing.
void TPleaf::SetEnv(const TPleaf_env& value) {
    const bool co2Changed = Differs(value.C, FEnv.C);
    const bool tempChanged = Differs(value.T, FEnv.T);
    FEnv = value;
    if (co2Changed) CalcCO2Factors();
    if (co2Changed || tempChanged) CalcTemperatureFactors();
}

void TPleaf::SetParams(const TPleaf_Params& value) {
    FParams = value;
    CalcCO2Factors();
    CalcTemperatureFactors();
    SetEnv(FEnv);
}

// The temperature factors do not depend on nitrogen, so they are reused, but both products that
// contain a nitrogen factor must be formed again.
void TPleaf::SetfN(Single value) {
    FfN = value;
    CalcAl_fN();
    Fal = static_cast<Single>(static_cast<Extended>(al_TC) * al_fN);
    CalcPmx_fN();
    FPmx = static_cast<Single>(static_cast<Extended>(FParams.Pm_ref) * fPmx_TC * fPmx_fN);
}

void TPleaf::CalcCO2Factors() {
    CalcfC();
    CalcAl_Topt();
    CalcTopt_Pmx();
    CalcTmx_Pmx();
}

void TPleaf::CalcTemperatureFactors() {
    CalcAl_TC();
    Fal = static_cast<Single>(static_cast<Extended>(al_TC) * al_fN);
    CalcPmx_TC();
    FPmx = static_cast<Single>(static_cast<Extended>(FParams.Pm_ref) * fPmx_TC * fPmx_fN);
}

// A hyperbola in the CO2 concentration through fC(380) = 1 and fC(760) = fC_2Ca, rising to fC_mx.
namespace {
// Solves the curvature that puts the hyperbola through both points. With m = 1.5 and F = 1.2 the
// numerator is 0.6 − 0.6, so it is 0; with 1.1 and 1.05 it is about 0.54.
Extended CO2Curvature(Extended m, Extended F) {
    return m * ((m - 1) * F - 2 * (m - F)) / (F * F * (m - 1) - 2 * (m - F));
}
}  // namespace

bool CO2ResponseDefined(Single fC_mx, Single fC_2Ca) {
    const Extended m = fC_mx, F = fC_2Ca;
    // The negated test also turns away NaN, and the denominator is checked before CO2Curvature
    // divides by it.
    if (!(1 < F && F < m) || F * F * (m - 1) - 2 * (m - F) == 0) return false;
    // A curvature of 0 is the plain hyperbola of the C3 presets, reached only to rounding.
    const Extended theta = CO2Curvature(m, F);
    return theta >= -1e-6L && theta <= 1;
}

void TPleaf::CalcfC() {
    const Extended m = FParams.fC_mx;
    const Extended F = FParams.fC_2Ca;
    const Extended theta = CO2Curvature(m, F);
    // The initial slope that makes the curve give F at 760 ppm: for C3, 1.2 · 1.5 / (0.3 · 760) =
    // 0.0079.
    const Extended a = F * (m - theta * F) / ((m - F) * 760);
    FfC = NonRectHyperbola(FEnv.C, static_cast<Single>(a), FParams.fC_mx, static_cast<Single>(theta));
}

void TPleaf::CalcAl_Topt() {
    Fal_Topt =
        static_cast<Single>(15 + static_cast<Extended>(FParams.gam_al) * (static_cast<Extended>(FfC) - 1));
}

void TPleaf::CalcAl_TC() {
    // Dividing the fall by fC cancels the fC already in a, so each degree above the optimum costs
    // the same absolute amount at any CO2. The floor of 0.001 keeps the efficiency positive in
    // great heat.
    Extended a = static_cast<Extended>(FParams.al_amb_15) * FfC;
    if (FC3 && FEnv.T > Fal_Topt)
        a = a *
            (1 - static_cast<Extended>(FParams.lam_al) * (static_cast<Extended>(FEnv.T) - Fal_Topt) / FfC);
    al_TC = static_cast<Single>(std::max<Extended>(0.001L, a));
}

void TPleaf::CalcAl_fN() {
    // Runs from 0.5 without nitrogen to 1 at fN_ref, so half the reference gives 0.75.
    const Extended n = std::min(FfN, FParams.fN_Pm_mx);
    al_fN = static_cast<Single>(0.5L + 0.5L * std::min<Extended>(1, n / FParams.fN_ref));
}

void TPleaf::CalcTopt_Pmx() {
    const Extended t = static_cast<Extended>(FParams.T_Pm_opt_amb) +
                       static_cast<Extended>(FParams.gam_Pm) * (static_cast<Extended>(FfC) - 1);
    FTopt_Pmx = static_cast<Single>(std::max<Extended>(FParams.T_ref, t));
}

void TPleaf::CalcTmx_Pmx() {
    // The temperature where the bracket in CalcPmx_TC reaches 0: for C3 at ambient CO2, (3 · 23 −
    // 3) / 2 = 33 °C.
    const Extended q = FParams.q_Pm;
    FTmx_Pmx = static_cast<Single>(((q + 1) * FTopt_Pmx - FParams.T_Pm_mn) / q);
}

// 1 at T_ref, peaking at Topt_Pmx and back to 0 at Tmx_Pmx; a C4 leaf keeps its peak above it.
void TPleaf::CalcPmx_TC() {
    const TPleaf_Params& p = FParams;
    const Extended q = p.q_Pm;
    const Extended T = FC3 ? FEnv.T : std::min(FEnv.T, FTopt_Pmx);
    // The bracket's value at T_ref. Dividing by it makes the response 1 there.
    const Extended c = (q + 1) * FTopt_Pmx - p.T_Pm_mn - q * p.T_ref;
    Extended e = 0;
    // Strictly above T_Pm_mn the base is positive, as a fractional q such as 1.5 needs in the
    // power.
    if (T > p.T_Pm_mn && T < FTmx_Pmx && c > 0) {
        const Extended base = (T - p.T_Pm_mn) / (static_cast<Extended>(p.T_ref) - p.T_Pm_mn);
        e = std::pow(base, q) * ((q + 1) * FTopt_Pmx - p.T_Pm_mn - q * T) / c;
    }
    // Carries no CO2 factor, and goes to 1 above Tmx_Pmx, where fPmx_TC is 0.
    fMaint_TC = T > FTmx_Pmx ? 1.0f : static_cast<Single>(e);
    fPmx_TC = static_cast<Single>(FfC * e);
}

void TPleaf::CalcPmx_fN() {
    fPmx_fN = static_cast<Single>(static_cast<Extended>(std::min(FfN, FParams.fN_Pm_mx)) / FParams.fN_ref);
}

Single TPleaf::Get_Pg_leaf() const {
    return NonRectHyperbola(FEnv.PPF, Fal, FPmx, FParams.th);
}

Single TPleaf::Get_Rd_leaf() const {
    const TPleaf_Params& p = FParams;
    const Extended n = std::min(FfN, p.fN_Pm_mx);
    // Ten degrees above T_ref multiply respiration by Q10_Rd, so C3 at 30 °C gives 2 · 1.5 = 3 at
    // reference nitrogen.
    const Extended expo = (static_cast<Extended>(FEnv.T) - p.T_ref) / 10;
    return static_cast<Single>(n * p.Rd_ref / p.fN_ref * std::pow(static_cast<Extended>(p.Q10_Rd), expo));
}

Single TPleaf::Get_Pn_leaf() const {
    return Get_Pg_leaf() - Get_Rd_leaf();
}

}  // namespace model
