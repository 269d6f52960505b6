#pragma once
// Gross photosynthesis of a unit of leaf for the C3 or C4 pathway: a non-rectangular light
// response whose quantum efficiency and light-saturated rate are modified by CO2, temperature and
// leaf nitrogen. The canopy integration calls it for every canopy layer of every plant every day,
// changing only the photon flux between calls, so each factor is cached and recomputed only when
// one of its own inputs changes.
#include "model/types.h"

namespace model {

struct TPleaf_env {
    Single PPF = 0;  // photon flux, µmol/m²/s
    Single T = 0;    // leaf temperature, °C
    Single C = 0;    // CO2, ppm
};

struct TPleaf_Params {
    Single lam_al = 0;        // relative fall of quantum efficiency per °C above its optimum (C3)
    Single gam_al = 0;        // rise of that optimum per unit of (fC − 1)
    Single th = 0;            // curvature of the light response
    Single fN_ref = 0;        // reference leaf N fraction (set by the constructor)
    Single T_ref = 0;         // reference temperature, °C
    Single al_amb_15 = 0;     // quantum efficiency at ambient CO2 and 15 °C
    Single Pm_ref = 0;        // light-saturated rate at reference conditions
    Single T_Pm_mn = 0;       // temperature at which the light-saturated rate is 0
    Single T_Pm_opt_amb = 0;  // optimum temperature of that rate at ambient CO2
    Single q_Pm = 0;          // shape of its temperature response
    Single gam_Pm = 0;        // rise of its optimum per unit of (fC − 1)
    Single fN_Pm_mx = 0;      // leaf N fraction above which N no longer raises the rate
    Single fC_mx = 0;         // largest CO2 factor
    Single fC_2Ca = 0;        // CO2 factor at 760 ppm
    Single Rd_ref = 0;        // dark respiration at reference conditions
    Single Q10_Rd = 0;        // its Q10
    bool operator==(const TPleaf_Params&) const = default;
};

// The CO2 response through fC(380) = 1 and fC(760) = fC_2Ca rising to fC_mx exists only where
// 1 < fC_2Ca < fC_mx and the curvature it takes lies within 0..1.
bool CO2ResponseDefined(Single fC_mx, Single fC_2Ca);

class TPleaf {
public:
    explicit TPleaf(bool C3);
    TPleaf(const TPleaf&) = delete;
    TPleaf& operator=(const TPleaf&) = delete;

    // The pathway's defaults, then every cached factor.
    void SetDefs();
    // Copies the pathway, environment, parameters, fN and every cached value; nothing for null.
    void Assign(const TPleaf* source);

    bool C3() const { return FC3; }
    const TPleaf_env& Env() const { return FEnv; }
    // Recomputes only the factors whose inputs (C, T) changed by more than 1e-6.
    void SetEnv(const TPleaf_env& value);
    const TPleaf_Params& Params() const { return FParams; }
    // Recomputes the CO2 and temperature factors; the nitrogen factors keep their cached values.
    void SetParams(const TPleaf_Params& value);
    Single fN() const { return FfN; }
    void SetfN(Single value);

    Single fC() const { return FfC; }
    Single al_Topt() const { return Fal_Topt; }
    Single al() const { return Fal; }
    Single Topt_Pmx() const { return FTopt_Pmx; }
    Single Tmx_Pmx() const { return FTmx_Pmx; }
    Single Pmx() const { return FPmx; }
    Single Get_al_TC() const { return al_TC; }
    Single Get_al_fN() const { return al_fN; }
    Single Get_fPmx_TC() const { return fPmx_TC; }
    Single Get_fMaint_TC() const { return fMaint_TC; }
    Single Get_fPmx_fN() const { return fPmx_fN; }

    Single Get_Pg_leaf() const;
    Single Get_Rd_leaf() const;
    Single Get_Pn_leaf() const;

private:
    void CalcfC();
    void CalcAl_Topt();
    void CalcAl_TC();
    void CalcAl_fN();
    void CalcTopt_Pmx();
    void CalcTmx_Pmx();
    void CalcPmx_TC();
    void CalcPmx_fN();
    void CalcCO2Factors();          // fC, al_Topt, Topt_Pmx, Tmx_Pmx
    void CalcTemperatureFactors();  // al_TC, al, fPmx_TC, Pmx

    bool FC3 = true;
    TPleaf_env FEnv{};
    TPleaf_Params FParams{};
    Single FfN = 0;
    Single FfC = 0;
    Single Fal_Topt = 0;
    Single Fal = 0;
    Single FTopt_Pmx = 0;
    Single FTmx_Pmx = 0;
    Single FPmx = 0;
    Single al_TC = 0;
    Single al_fN = 0;
    Single fPmx_TC = 0;
    Single fMaint_TC = 0;
    Single fPmx_fN = 0;
};

}  // namespace model
