// The plants' daily growth, the leaf's photosynthesis and the soil water's day against an
// independent transcription. Paddocks run over real weather of both climates (grazed, cut,
// irrigated and fertilised pastures with urine patches on and off, a crop sown and harvested,
// a run without soil water or nutrients). On sampled days each plant is copied just before its
// daily step and every routine of the step is run on the copy and in the transcription from the
// same state; the whole step is checked against the real plant's; the leaf's factors and rates
// are checked at the day's temperature over a range of light; and the soil water's day is rerun
// on a copy with the inputs the paddock handed over and checked against the transcription.
//
// ZELTO_PRINT_TRACE=1 prints, per run, the branches the samples covered and the comparison of
// every field (how many, how many bit for bit, the largest relative difference and where).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "model/paddock.h"
#include "model/schedules.h"
#include "model/testing/paddock_test_support.h"
#include "reference_leaf.h"
#include "reference_plant.h"
#include "reference_water.h"
#include "trace_tally.h"

using namespace model;
using namespace paddock_test;

namespace {

struct Scenario {
    const char* name;
    const char* file;
    int firstYear, lastYear;
    bool soilWater, nutrients, patches;
    std::vector<int> slots;  // pasture slots on; empty for a crop paddock
    int slot3Type = 0;       // pasture type put in slot 3 (0: the slot's own)
    int cropType = 0;        // crop type put in slot 6 of a crop paddock (0: the slot's own)
    bool irrigate = false, fertilise = false, graze = false;
    int cutEvery = 0;  // days between cuts (0: never)
    int sampleEvery = 2;
    int soilType = 0;  // soil water preset (0: the paddock's own)
    // Saturation 0.03 above field capacity in every horizon: the soil drains in many more than
    // 24 steps a day.
    bool narrowPores = false;
    // Branches the scenario was written to reach: each must be taken on at least one sample.
    std::vector<const char*> reaches{};
};

void PrintTo(const Scenario& s, std::ostream* os) {
    *os << s.name;
}

// ---- plants ----

// A copy of the plant as its daily step finds it; Assign leaves the day's working values out.
void CopyPlant(const TQXPlant& from, TQXPlant& to) {
    to.Assign(&from);
    to.Climate = from.Climate;
    to.SetLCanopyStart(from.LCanopyStart());
    to.SetLCanopyEnd(from.LCanopyEnd());
    to.SetLeafStage(from.LeafStage());
    to.gam_leaf = from.gam_leaf;
    to.gam_sheath = from.gam_sheath;
    to.gam_root = from.gam_root;
    to.rho_leaf = from.rho_leaf;
    to.rho_sheath = from.rho_sheath;
    to.rho_grain = from.rho_grain;
    to.fNu_grain_sf = from.fNu_grain_sf;
}

using Cohorts = TCohortArrayS;

struct Cmp {
    trace::Tally& t;
    std::string routine;
    std::string where;
    double rel = 2e-6;

    void S(const char* f, double m, double r, double scale = 0) {
        t.Near(routine, f, m, r, where, scale, rel);
    }
    void El(const char* f, const TElArrayS& m, const TElArrayS& r, int lastEl) {
        for (int el = elC; el <= lastEl; ++el)
            t.Near(routine, std::string(f) + (el == elC ? "[C]" : "[N]"), m[el], r[el], where, 0, rel);
    }
    void Co(const char* f, const Cohorts& m, const Cohorts& r, int lastEl) {
        for (int el = elC; el <= lastEl; ++el) {
            double scale = 0;
            for (int k = 1; k <= 4; ++k)
                scale = std::max({scale, std::abs(double(m[el][k])), std::abs(double(r[el][k]))});
            for (int k = 1; k <= 4; ++k)
                t.Near(routine, std::string(f) + (el == elC ? "[C]" : "[N]"), m[el][k], r[el][k], where,
                       scale, rel);
        }
    }
    void Layers(const char* f, const TLayerArrayS& m, const TLayerArrayS& r, int n) {
        double scale = 0;
        for (int L = 1; L <= n; ++L)
            scale = std::max({scale, std::abs(double(m[L])), std::abs(double(r[L]))});
        for (int L = 0; L <= n; ++L) t.Near(routine, f, m[L], r[L], where, scale, rel);
    }
};

void ComparePlant(Cmp c, const TQXPlant& m, const reference::PlantState& r) {
    const TPlantVars& a = m.Vars();
    const TPlantVars& b = r.V;
    const int lastEl = r.opt.IncludeNutrient ? elN : elC;
    const int n = r.soil.NoSoilLayers;
    c.Co("Wleaf_ar", a.Wleaf_ar, b.Wleaf_ar, lastEl);
    c.Co("Wsheath_ar", a.Wsheath_ar, b.Wsheath_ar, lastEl);
    c.Co("flux_leaf", m.flux_leaf, r.flux_leaf, lastEl);
    c.Co("flux_sheath", m.flux_sheath, r.flux_sheath, lastEl);
    for (auto [name, x, y] : {std::tuple{"Wleaf_live", &a.Wleaf_live, &b.Wleaf_live},
                              {"Wsheath_live", &a.Wsheath_live, &b.Wsheath_live},
                              {"Wleaf_dead", &a.Wleaf_dead, &b.Wleaf_dead},
                              {"Wsheath_dead", &a.Wsheath_dead, &b.Wsheath_dead},
                              {"Wshoot", &a.Wshoot, &b.Wshoot},
                              {"Wroot", &a.Wroot, &b.Wroot},
                              {"Wgrain", &a.Wgrain, &b.Wgrain},
                              {"W_shoot2litter", &a.W_shoot2litter, &b.W_shoot2litter},
                              {"TotOutputs", &a.TotOutputs, &b.TotOutputs},
                              {"GLF_Nu", &a.GLF_Nu, &b.GLF_Nu},
                              {"fNu_leaf_live", &a.fNu_leaf_live, &b.fNu_leaf_live},
                              {"fNu_leaf_dead", &a.fNu_leaf_dead, &b.fNu_leaf_dead},
                              {"fNu_sheath_live", &a.fNu_sheath_live, &b.fNu_sheath_live},
                              {"fNu_sheath_dead", &a.fNu_sheath_dead, &b.fNu_sheath_dead},
                              {"fNu_shoot", &a.fNu_shoot, &b.fNu_shoot},
                              {"fNu_root", &a.fNu_root, &b.fNu_root},
                              {"flux_root", &m.flux_root, &r.flux_root},
                              {"Nu_avail", &m.Nu_avail, &r.Nu_avail},
                              {"nu_remob_leaf", &m.nu_remob_leaf, &r.nu_remob_leaf},
                              {"nu_remob_sheath", &m.nu_remob_sheath, &r.nu_remob_sheath},
                              {"nu_remob_root", &m.nu_remob_root, &r.nu_remob_root}})
        c.El(name, *x, *y, lastEl);
    for (int el = elC; el <= lastEl; ++el) {
        TLayerArrayS x{}, y{};
        for (int L = 1; L <= n; ++L) {
            x[L] = a.W_root2soil[el][L];
            y[L] = b.W_root2soil[el][L];
        }
        c.Layers(el == elC ? "W_root2soil[C]" : "W_root2soil[N]", x, y, n);
    }
    const double pg = std::max(std::abs(double(a.Pg_day)), std::abs(double(b.Pg_day)));
    // Growth is what is left of the gross photosynthesis after respiration, and the net changes
    // what is left of growth after turnover: each is judged against what it was computed from.
    for (int el = elC; el <= lastEl; ++el) {
        const char* e = el == elC ? "[C]" : "[N]";
        const double g = el == elC ? pg : std::abs(double(r.Nu_avail[elN]));
        for (auto [name, x, y] : {std::tuple{"dWsh", &a.dWsh, &b.dWsh},
                                  {"dW_leaf", &a.dW_leaf, &b.dW_leaf},
                                  {"dW_sheath", &a.dW_sheath, &b.dW_sheath},
                                  {"dW_grain", &a.dW_grain, &b.dW_grain},
                                  {"dWr", &a.dWr, &b.dWr},
                                  {"TotInputs", &a.TotInputs, &b.TotInputs}})
            c.S((std::string(name) + e).c_str(), (*x)[el], (*y)[el], g);
        c.S((std::string("dWsh_net") + e).c_str(), a.dWsh_net[el], b.dWsh_net[el],
            std::max({g, std::abs(double(b.dWsh[el])), std::abs(double(b.W_shoot2litter[el]))}));
        c.S((std::string("dWr_net") + e).c_str(), a.dWr_net[el], b.dWr_net[el],
            std::max({g, std::abs(double(b.dWr[el])), std::abs(double(r.flux_root[el]))}));
    }
    c.S("Pg_day", a.Pg_day, b.Pg_day);
    c.S("Pn_day", a.Pn_day, b.Pn_day, pg);
    c.S("Rm", a.Rm, b.Rm, pg);
    c.S("Rg", a.Rg, b.Rg, pg);
    c.S("Rd", a.Rd, b.Rd, pg);
    c.S("RNup", a.RNup, b.RNup, pg);
    c.S("RNfix", a.RNfix, b.RNfix, pg);
    c.S("Nfix", a.Nfix, b.Nfix, r.Nu_avail[elN]);
    c.S("m_coeff", a.m_coeff, b.m_coeff);
    c.S("Y_resp", a.Y_resp, b.Y_resp);
    c.S("gam_dead", a.gam_dead, b.gam_dead);
    c.S("GLF", a.GLF, b.GLF);
    c.S("GLF_water", a.GLF_water, b.GLF_water);
    c.S("TotalTransp", a.TotalTransp, b.TotalTransp);
    c.S("LAI_live", a.LAI_live, b.LAI_live);
    c.S("LAI_dead", a.LAI_dead, b.LAI_dead);
    c.S("digF_live", a.digF_live, b.digF_live);
    c.Layers("TranspL", a.TranspL, b.TranspL, n);
    c.Layers("Env.th", m.Env().th, r.Env.th, n);
    if (r.opt.IncludeNutrient) {
        for (int p = 0; p <= 2; ++p)
            for (int cs : {csNO3, csNH4}) {
                TLayerArrayS x{}, y{};
                for (int L = 1; L <= n; ++L) {
                    x[L] = a.Nu_up[p][cs][L];
                    y[L] = b.Nu_up[p][cs][L];
                }
                c.Layers(cs == csNO3 ? "Nu_up[NO3]" : "Nu_up[NH4]", x, y, n);
            }
        c.S("Nu_up_tot[NO3]", a.Nu_up_tot[csNO3], b.Nu_up_tot[csNO3]);
        c.S("Nu_up_tot[NH4]", a.Nu_up_tot[csNH4], b.Nu_up_tot[csNH4]);
    }
}

void ZeroFlows(TPlantVars& v) {
    v.dWsh = v.dW_leaf = v.dW_sheath = v.dW_grain = v.dWr = TElArrayS{};
    v.dWsh_net = v.dWr_net = v.W_shoot2litter = TElArrayS{};
    v.W_root2soil = TElLayerArrayS{};
    v.TranspL = TLayerArrayS{};
    v.TotalTransp = 0;
    v.Pg_day = v.Pn_day = v.Rm = v.Rg = v.RNup = v.RNfix = v.Rd = 0;
}

void CountPlantBranches(trace::Tally& t, const reference::PlantState& s0, const reference::PlantState& s1) {
    const TPlantVars& v = s1.V;
    t.Branch("plant sample");
    t.Branch(s0.C3 ? "plant C3" : "plant C4");
    t.Branch("plant legume", s0.Legume);
    t.Branch("plant crop", s0.PlantKind == kPlantKindCrop);
    const bool grows = reference::PlantGrows(s0);
    t.Branch(grows ? "plant grows" : "plant not growing (out of season)");
    if (!grows) return;
    t.Branch(s0.opt.IncludeSoilWater ? "transp soil water on" : "transp soil water off (GLF 1)");
    if (s0.opt.IncludeSoilWater) {
        bool dry = false, ramp = false, one = false, wet = false;
        for (int L = 1; L <= s0.Lmx_Wr; ++L) {
            const Single th = s0.Env.th[L];
            if (th < s0.WP.thW[L])
                dry = true;
            else if (th < s0.WP.thR[L])
                ramp = true;
            else if (th < s0.WP.thFC[L])
                one = true;
            else
                wet = true;
        }
        t.Branch("transp a rooted layer below wilting point", dry);
        t.Branch("transp a rooted layer on the refill ramp", ramp);
        t.Branch("transp a rooted layer between refill and field capacity", one);
        t.Branch("transp a rooted layer above field capacity", wet);
        t.Branch(v.GLF_water < 1 ? "transp water-stressed (GLF_water < 1)"
                                 : "transp unstressed (GLF_water 1)");
        t.Branch("transp no demand", s0.Env.PotTransp * s0.CP.LI_live_frac <= 0);
    }
    t.Branch("phys Tmean at or below LAR_Tmn (no maintenance)", s0.Env.Tmean <= s0.P.LAR_Tmn);
    t.Branch("phys maintenance takes all substrate (Rm = E)",
             v.Rm > 0 && v.Rm >= v.Pg_day - v.RNup - v.RNfix);
    t.Branch("phys no photosynthesis (Pg 0)", v.Pg_day <= 0);
    t.Branch("phys cold-stress factor applied", s0.P.Implement_low_temps);
    t.Branch("phys heat-stress factor applied", s0.P.Implement_high_temps);
    t.Branch("phys N-stressed (GLF_Nu[N] < 1)", s0.V.GLF_Nu[elN] < 1);
    t.Branch("turnover trampled", s0.fn_trample > 0);
    t.Branch("turnover gam_dead capped at 0.5", v.gam_dead >= 0.5f);
    t.Branch("turnover crop after vegetative growth", reference::PlantAfterVegetative(s0));
    if (s0.opt.IncludeNutrient) {
        t.Branch(s0.opt.IncludePatches ? "uptake two patch classes" : "uptake one patch class");
        t.Branch("uptake no shoot growth (stops early)", v.dWsh[elC] <= 1e-10f);
        t.Branch("uptake supply limits (GLF_Nu[N] < 1)", v.dWsh[elC] > 1e-10f && v.GLF_Nu[elN] < 1);
        t.Branch("uptake supply exceeds demand (scaled down)", v.dWsh[elC] > 1e-10f && v.GLF_Nu[elN] >= 1);
        t.Branch("uptake legume fixes a shortfall", s0.Legume && v.dWsh[elC] > 1e-10f && v.GLF_Nu[elN] < 1);
    } else {
        t.Branch("uptake nutrients off");
    }
}

void CountLeafBranches(trace::Tally& t, bool C3, const TPleaf_Params& p, Single T, Single fN,
                       const reference::LeafFactors& f) {
    t.Branch("leaf sample");
    t.Branch(C3 ? "leaf C3" : "leaf C4");
    t.Branch("leaf C3 above quantum-efficiency optimum", C3 && T > f.al_Topt);
    t.Branch("leaf quantum efficiency at its floor 0.001", f.al_TC <= 0.001f);
    const Single Tp = C3 ? T : std::min(T, f.Topt_Pmx);
    t.Branch("leaf too cold for light-saturated rate (T' <= T_Pm_mn)", Tp <= p.T_Pm_mn);
    t.Branch("leaf too hot for light-saturated rate (T' >= Tmx_Pmx)", Tp >= f.Tmx_Pmx);
    t.Branch("leaf C4 above its optimum", !C3 && T > f.Topt_Pmx);
    t.Branch("leaf fN capped at fN_Pm_mx", fN > p.fN_Pm_mx);
    t.Branch("leaf fN below fN_ref", fN < p.fN_ref);
}

// The leaf at the day's temperature, CO2 and N over a range of light.
void TraceLeaf(trace::Tally& t, const TQXPlant& plant, const std::string& where) {
    TPleaf probe(plant.Pleaf->C3());
    probe.Assign(plant.Pleaf.get());
    const TPleaf_env env0 = probe.Env();
    const reference::LeafFactors f =
        reference::LeafCompute(probe.C3(), probe.Params(), env0.T, env0.C, probe.fN());
    Cmp c{t, "leaf", where};
    c.S("fC", probe.fC(), f.fC);
    c.S("al_Topt", probe.al_Topt(), f.al_Topt);
    c.S("Topt_Pmx", probe.Topt_Pmx(), f.Topt_Pmx);
    c.S("Tmx_Pmx", probe.Tmx_Pmx(), f.Tmx_Pmx);
    c.S("al_TC", probe.Get_al_TC(), f.al_TC);
    c.S("al_fN", probe.Get_al_fN(), f.al_fN);
    c.S("al", probe.al(), f.al);
    c.S("fPmx_TC", probe.Get_fPmx_TC(), f.fPmx_TC);
    c.S("fMaint_TC", probe.Get_fMaint_TC(), f.fMaint_TC);
    c.S("fPmx_fN", probe.Get_fPmx_fN(), f.fPmx_fN);
    c.S("Pmx", probe.Pmx(), f.Pmx);
    for (Single ppf : {0.0f, 20.0f, 150.0f, 600.0f, 1500.0f, 2500.0f}) {
        TPleaf_env e = env0;
        e.PPF = ppf;
        probe.SetEnv(e);
        c.S("Pg_leaf", probe.Get_Pg_leaf(), reference::LeafPg(f, probe.Params(), ppf));
    }
    const Single rd = reference::LeafRd(probe.Params(), env0.T, probe.fN());
    c.S("Rd_leaf", probe.Get_Rd_leaf(), rd);
    CountLeafBranches(t, probe.C3(), probe.Params(), env0.T, probe.fN(), f);
}

// Every routine of the plant's step on a copy, each from the copy's state as the step reaches
// it; the transcription of the whole step from the starting state is returned for the real
// plant to be checked against after its own step.
reference::PlantState TracePlant(trace::Tally& t, const TQXPlant& plant, TQXPlant& probe,
                                 const std::string& where) {
    CopyPlant(plant, probe);
    const reference::PlantState s0 = reference::PlantStateOf(probe);
    reference::PlantState whole = s0;
    reference::PlantRunOneDay(whole);

    // The canopy of a monoculture, which the paddock never asks for: on a second copy.
    {
        TQXPlant& mono = probe;
        mono.SetImplementMono(true);
        reference::PlantState s = reference::PlantStateOf(mono);
        const Single r = reference::PlantCanopyPgMono(s);
        const Single m = mono.CalcCanopyPg_Mono();
        Cmp c{t, "canopy mono", where};
        c.S("Pg", m, r);
        t.Exact("canopy mono", "LCanopyEnd", mono.LCanopyEnd(), s.LCanopyEnd, where);
        c.S("dL", mono.dL(), s.dL);
        t.Branch("canopy mono LAI below LAI_mn", s0.V.LAI_live < s0.P.LAI_mn);
        t.Branch("canopy mono one layer", s.LCanopyEnd == 1);
        t.Branch("canopy mono 100 layers", s.LCanopyEnd == 100);
        CopyPlant(plant, probe);
    }
    // The mixed sward's canopy as the paddock laid it out (for a growing plant: the layers of
    // one that does not grow are not set).
    if (reference::PlantGrows(s0)) {
        reference::PlantState s = reference::PlantStateOf(probe);
        Cmp c{t, "canopy mixed", where};
        c.S("Pg", probe.CalcCanopyPg(), reference::PlantCanopyPg(s));
        t.Branch("canopy no sunshine (SunSecs 0)", s.Env.SunSecs <= 0);
        CopyPlant(plant, probe);
    }

    const bool grows = reference::PlantGrows(s0);
    // Respiration for the previous day's N uptake and fixation, which the daily step pays: the
    // routine alone, with the values the plant holds from the day before.
    if (grows) {
        TPlantVars& v = probe.VarsRef();
        const Single RNup = v.RNup, RNfix = v.RNfix;
        ZeroFlows(v);
        v.RNup = RNup;
        v.RNfix = RNfix;
        reference::PlantState s = reference::PlantStateOf(probe);
        reference::PlantCalcPhys(s);
        probe.CalcPhys();
        ComparePlant(Cmp{t, "phys after uptake", where}, probe, s);
        const double d = static_cast<double>(RNup) + RNfix;
        t.Branch("phys N respiration charged", d > 0);
        t.Branch("phys N respiration exceeds Pg (scaled down)", d > 0 && s.V.Pg_day - d <= 0);
        CopyPlant(plant, probe);
    }

    TPlantVars& pv = probe.VarsRef();
    ZeroFlows(pv);
    auto step = [&](const char* name, auto refRoutine, auto modelRoutine) {
        reference::PlantState s = reference::PlantStateOf(probe);
        refRoutine(s);
        modelRoutine();
        ComparePlant(Cmp{t, name, where}, probe, s);
    };
    if (grows) {
        if (s0.opt.IncludeSoilWater) {
            step("transp", reference::PlantCalcTransp, [&] { probe.CalcTransp(); });
            pv.GLF = pv.GLF_water * pv.GLF_Nu[elN];
        } else {
            pv.GLF = 1;
        }
        // The daily step pays the day before's uptake and fixation, then clears them.
        pv.RNup = std::max(0.0f, s0.V.RNup);
        pv.RNfix = std::max(0.0f, s0.V.RNfix);
        step("phys", reference::PlantCalcPhys, [&] { probe.CalcPhys(); });
        pv.RNup = pv.RNfix = 0;
    }
    step("turnover", reference::PlantCalcTurnover, [&] { probe.CalcTurnover(); });
    step("uptake", reference::PlantCalcNuUptake, [&] { probe.CalcNuUptake(); });
    step("pools", reference::PlantUpdatePools, [&] { probe.UpdatePools(); });
    step(
        "plant vars", [&](reference::PlantState& s) { reference::PlantCalcPlantVars(s, probe.Pleaf->fC()); },
        [&] { probe.CalcPlantVars(); });
    CountPlantBranches(t, s0, whole);
    return whole;
}

// ---- soil water ----

void CompareWater(Cmp c, const TQXwater& w, const TWaterNuVars& nu, const reference::WaterState& r,
                  const TWaterNuVars& rnu) {
    const TWaterVars& a = w.Vars();
    const TWaterVars& b = r.V;
    const int n = r.soil.NoSoilLayers;
    c.t.Exact(c.routine, "dt_steps", w.dt_steps(), r.N, c.where);
    c.Layers("th", a.th, b.th, n);
    const double scale = a.TotalWater;
    c.S("m_surface", a.m_surface, b.m_surface, 1e-2 * scale);
    c.S("m_LAI", a.m_LAI, b.m_LAI, 1e-3 * scale);
    c.S("m_litter", a.m_litter, b.m_litter, 1e-3 * scale);
    c.S("TotalSoilWater", a.TotalSoilWater, b.TotalSoilWater);
    c.S("TotalWater", a.TotalWater, b.TotalWater);
    c.S("SWC_W2sat", a.SWC_W2sat, b.SWC_W2sat, scale);
    c.S("SWC_W2fc", a.SWC_W2fc, b.SWC_W2fc, scale);
    // The available water is a sum of differences θ − θw, which cancel in a dry soil: the fraction
    // is judged against the root zone's whole water over its capacity, the size of its terms.
    double rootWater = 0, capacity = 0;
    for (int L = 1; L <= r.Lmx_Wr; ++L) {
        rootWater += double(b.th[L]) * r.soil.dz[L];
        capacity += (double(r.P.th_fc[L]) - r.P.th_w[L]) * r.soil.dz[L];
    }
    c.S("PAWfrac", a.PAWfrac, b.PAWfrac, capacity > 0 ? rootWater / capacity : 0);
    // Fluxes: each against the day's turnover of water.
    const double day = 1e-2 * scale;
    c.S("Transp", a.Transp, b.Transp, day);
    c.S("Evap_canopy", a.Evap_canopy, b.Evap_canopy, day);
    c.S("Evap_soil", a.Evap_soil, b.Evap_soil, day);
    c.S("Evap", a.Evap, b.Evap, day);
    c.S("Runoff", a.Runoff, b.Runoff, day);
    c.S("Drainage", a.Drainage, b.Drainage, day);
    c.S("Balance", a.Balance, b.Balance, scale);
    // The share of the day's water that ran off: against the share of all of it.
    c.S("Nu_runoff_frac", nu.Nu_runoff_frac, rnu.Nu_runoff_frac, 1e-2);
    for (int p = 1; p <= r.p_mx; ++p)
        for (int cs : {csNO3, csNH4}) {
            TLayerArrayS x{}, y{};
            double total = 0;
            for (int L = 1; L <= n; ++L) {
                x[L] = nu.Nu_W[p][cs][L];
                y[L] = rnu.Nu_W[p][cs][L];
                total += y[L];
            }
            c.Layers("Nu_W", x, y, n);
            c.S("Nu_leach", nu.Nu_leach[p][cs], rnu.Nu_leach[p][cs], 1e-3 * total);
            c.S("Nu_runoff", nu.Nu_runoff[p][cs], rnu.Nu_runoff[p][cs], 1e-2 * total);
        }
}

void CountWaterBranches(trace::Tally& t, const reference::WaterState& s0, const reference::WaterState& s) {
    t.Branch("water sample");
    const bool wet = s0.Env.Rain > 0 || s0.V.m_surface > 0;
    t.Branch(wet         ? "water wet day (wet-day steps)"
             : s.N == 24 ? "water dry day, 24 steps"
                         : "water dry day, draining (> 24 steps)");
    t.Branch("water more than 24 steps", s.N > 24);
    t.Branch("water irrigated", s0.V.Irrig > 0);
    t.Branch("water runoff", s.V.Runoff > 0);
    t.Branch("water drainage", s.V.Drainage > 0);
    t.Branch("water canopy evaporation", s.V.Evap_canopy > 0);
    t.Branch("water soil or litter evaporation", s.V.Evap_soil > 0);
    t.Branch("water transpiration removed", s.V.Transp > 0);
    t.Branch("water layer above saturation backs up", s.hits.backups > 0);
    t.Branch("water evaporation from the soil layers", s.hits.layerEvap > 0);
    t.Branch("water ponded water all infiltrates (literal rounding would leave some)",
             s.hits.surfaceResidue > 0);
    t.Branch("water surface store on the day", s0.V.m_surface > 0 || s.V.m_surface > 0);
    t.Branch(s0.opt.IncludeNutrient
                 ? (s0.p_mx == 2 ? "water N moves, two patch classes" : "water N moves, one patch class")
                 : "water nutrients off");
    t.Branch("water N leached", s0.opt.IncludeNutrient && s.Nu.Nu_leach[1][csNO3] > 0);
}

// ---- the runs ----

class GrowthTrace : public ::testing::TestWithParam<Scenario> {};

TEST_P(GrowthTrace, RoutinesMatchTheIndependentTranscription) {
    const Scenario& sc = GetParam();
    const ClimateSeries series = ReadSilo(ClimateFile(sc.file), sc.firstYear, sc.lastYear);
    const auto climate = MakeClimate(series);
    auto pdk = std::make_unique<TQXPaddock>(climate.get());
    // Species first, as the file reader sets them: Assign also copies the new plant's options,
    // which the paddock's then replace.
    if (sc.cropType != 0) {
        TQXPlant crop(sc.cropType, kPlantKindCrop);
        pdk->Plant(kCropSlotFirst).Assign(&crop);
    }
    if (sc.slot3Type != 0) {
        TQXPlant sp(sc.slot3Type, kPlantKindPasture);
        pdk->Plant(3).Assign(&sp);
    }
    if (sc.soilType != 0) pdk->Water().SetParams(TQXwater(sc.soilType).Params());
    if (sc.narrowPores) {
        TWaterParams wp = pdk->Water().Params();
        for (int h = 1; h <= kMaxHorizons; ++h) wp.H_th_sat[h] = wp.H_th_fc[h] + 0.03f;
        pdk->Water().SetParams(wp);
    }
    pdk->SetZTOptions(Options(sc.soilWater, sc.nutrients, sc.patches));
    for (int ps = 1; ps <= kMaxSlots; ++ps) pdk->SetImplement_ps(false, ps);
    if (sc.slots.empty()) {
        pdk->SetCropPdk(true);
        pdk->SetImplement_ps(true, kCropSlotFirst);
    }
    for (int ps : sc.slots) pdk->SetImplement_ps(true, ps);
    climate->SetToday(series.days.front().date);
    pdk->Init();

    TIrrigation irrigation;
    {
        TIrrigParams& p = irrigation.Params();
        p.Implement = sc.irrigate;
        p.IrrigOption = 2;
        p.SoilWaterFracCrit = 0.5f;
        p.Amount = 25;
        p.hour_start = 6;
        p.hour_end = 10;
        p.ApplydtRange = false;
        p.MinDaysBetweenApp = 3;
    }
    TFertilizer fertiliser;
    {
        TFertParams& p = fertiliser.Params();
        p.Implement = sc.fertilise && sc.nutrients;
        p.FertOption = 2;
        p.Amount[csNO3] = 0.0015f;
        p.Amount[csNH4] = 0.0015f;
        p.ApplydtRange = false;
        p.LeafNuFracCrit[elN] = 0.9f;
        p.MinDaysBetweenApp = 21;
    }
    int daysSinceIrrig = 0, daysSinceFert = 0, dayNo = 0;

    trace::Tally t;
    std::vector<std::unique_ptr<TQXPlant>> probes(kMaxSlots + 1);
    TQXwater waterProbe(2);
    TQXnutrient nutrientProbe(2);

    for (const ClimateDay& day : series.days) {
        const TDateTime date = day.date;
        const rtl::DateParts dp = rtl::DecodeDate(date);
        const std::string where =
            std::string(sc.name) + " " + std::to_string(dp.year * 10000 + dp.month * 100 + dp.day);
        climate->SetToday(date);
        pdk->SetToday(date);
        ++daysSinceIrrig;
        ++daysSinceFert;
        ++dayNo;
        const TPaddockVars& v = pdk->Vars();
        if (sc.irrigate) {
            irrigation.SetToday(date);
            irrigation.SetEnv(TIrrigEnv{pdk->Water().Vars().PAWfrac, v.GLF_water[0], daysSinceIrrig});
            if (irrigation.Apply()) {
                pdk->Water().ApplyIrrig(irrigation.Params().hour_start, irrigation.Params().hour_end,
                                        irrigation.App());
                daysSinceIrrig = 0;
            }
        }
        TNuEnv ne = pdk->Nutrient().Env();
        ne.Irrig = pdk->Water().Vars().Irrig * 1000;
        pdk->Nutrient().SetEnv(ne);
        if (fertiliser.Params().Implement) {
            TFertEnv fe{};
            const Single opt = v.fNu_shoot_live_opt[elN][0];
            fe.LeafNuFrac[elN] = opt > 0 ? std::min(1.0f, v.fNu_shoot_live[elN][0] / opt) : 1.0f;
            fe.DaysSinceApp = daysSinceFert;
            fertiliser.SetToday(date);
            fertiliser.SetEnv(fe);
            if (fertiliser.Apply()) {
                pdk->Nutrient().ApplyFert(fertiliser.App());
                daysSinceFert = 0;
            }
        }
        if (sc.graze && sc.nutrients) {
            pdk->SetAnimalInputs(paddock_test::LightGrazingInputs());
            pdk->Set_fn_trample(dayNo % 7 < 2 ? 0.02f : 0.0f);
        }
        if (sc.slots.empty() && dp.month == 3 && dp.day == 15) pdk->Plant(kCropSlotFirst).DoSowing();

        // Capture: each plant as its step finds it, the soil water and nutrients before the day.
        const bool sample = dayNo % sc.sampleEvery == 0;
        std::vector<std::pair<int, reference::PlantState>> expected;
        if (sample) {
            for (int ps = 1; ps <= kMaxSlots; ++ps) {
                if (!pdk->ActivePlant(ps)) continue;
                const TQXPlant& pl = pdk->Plant(ps);
                if (!probes[ps]) probes[ps] = std::make_unique<TQXPlant>(pl.PlantType(), pl.PlantKind());
                TraceLeaf(t, pl, where);
                expected.emplace_back(ps, TracePlant(t, pl, *probes[ps], where));
            }
            if (sc.soilWater) {
                waterProbe.Assign(&pdk->Water());
                nutrientProbe.Assign(&pdk->Nutrient());
            }
        }

        pdk->RunOneDay();

        if (sample) {
            // The whole step of each real plant against the transcription's.
            for (const auto& [ps, r] : expected) ComparePlant(Cmp{t, "plant day", where}, pdk->Plant(ps), r);
            if (sc.soilWater) {
                // What the paddock handed to the soil water: the mineral N after the plants'
                // uptake, and the plants' transpiration and cover.
                for (int ps = 1; ps <= kMaxSlots; ++ps)
                    if (pdk->ActivePlant(ps) && sc.nutrients)
                        nutrientProbe.RemovePlantUptake(pdk->Plant(ps).Vars().Nu_up);
                TWaterNuVars toWater{};
                toWater.Nu_W = nutrientProbe.Vars().WInorg;
                toWater.Nu_W_soln = nutrientProbe.Vars().WInorgSoln;
                waterProbe.PlantInfo() = pdk->Water().PlantInfo();

                reference::WaterState s = reference::WaterStateOf(waterProbe);
                reference::WaterSetNuVars(s, toWater);
                const reference::WaterState s0 = s;
                reference::WaterRunOneDay(s);
                const TWaterNuVars refNu = reference::WaterGetNuVars(s);

                waterProbe.SetNuVars(toWater);
                waterProbe.RunOneDay();
                const TWaterNuVars nu = waterProbe.GetNuVars();
                // The copy must have met the day exactly as the paddock's soil water did.
                ASSERT_EQ(std::memcmp(&waterProbe.Vars(), &pdk->Water().Vars(), sizeof(TWaterVars)), 0)
                    << where << ": the soil water's inputs were not captured";
                CompareWater(Cmp{t, "water day", where}, waterProbe, nu, s, refNu);
                CountWaterBranches(t, s0, s);
            }
        }

        if (sc.slots.empty() && pdk->Plant(kCropSlotFirst).Phase() == 7) pdk->Harvest(0);
        if (sc.cutEvery > 0 && dayNo % sc.cutEvery == 0) pdk->Cut(true, 0.05f);
        pdk->CalcMassBalance();
    }
    if (std::getenv("ZELTO_PRINT_TRACE")) t.Print(sc.name);
    EXPECT_EQ(t.Failures(), 0);
    EXPECT_GT(t.Branches("plant grows"), 300);
    if (sc.soilWater) {
        EXPECT_GT(t.Branches("water sample"), 300);
    }
    for (const char* branch : sc.reaches)
        EXPECT_GT(t.Branches(branch), 0) << sc.name << " never reached: " << branch;
}

const Scenario kScenarios[] = {
    // Soil water without nutrients on a light soil with little room between field capacity and
    // saturation, which drains fast enough to take many more than 24 steps a day.
    {.name = "Ruakura_lightSoil_waterOnly",
     .file = "ruakura.silo.txt",
     .firstYear = 1990,
     .lastYear = 1991,
     .soilWater = true,
     .nutrients = false,
     .patches = false,
     .slots = {1, 2},
     .cutEvery = 40,
     .soilType = 1,
     .narrowPores = true,
     .reaches = {"water more than 24 steps", "water drainage", "water nutrients off", "uptake nutrients off",
                 "transp soil water on", "plant legume"}},
    // Ryegrass, white clover and kikuyu, grazed (urine patches, trampling), irrigated and
    // fertilised, cut every 45 days.
    {"Dalby_grazed_patches",
     "dalby.silo.txt",
     1990,
     1993,
     true,
     true,
     true,
     {1, 2, 3},
     13,
     0,
     true,
     true,
     true,
     45,
     2,
     0,
     false,
     {"plant C4", "leaf C4", "plant legume", "uptake legume fixes a shortfall", "phys N respiration charged",
      "uptake two patch classes", "water N moves, two patch classes", "turnover trampled",
      "water irrigated"}},
    // Ryegrass, white clover and native C4 grass, cut every 30 days, no patches.
    {"Ruakura_cut",
     "ruakura.silo.txt",
     1990,
     1993,
     true,
     true,
     false,
     {1, 2, 3},
     5,
     0,
     false,
     false,
     false,
     30,
     2,
     0,
     false,
     {"plant C4", "leaf C4", "plant legume", "uptake legume fixes a shortfall", "uptake one patch class",
      "water N moves, one patch class", "water N leached"}},
    // Winter wheat sown each 15 March and harvested at maturity.
    {"Ruakura_wheat",
     "ruakura.silo.txt",
     1990,
     1993,
     true,
     true,
     false,
     {},
     0,
     0,
     false,
     false,
     false,
     0,
     2,
     0,
     false,
     {"plant crop", "plant not growing (out of season)", "turnover crop after vegetative growth",
      "phys N-stressed (GLF_Nu[N] < 1)", "water N leached"}},
    // Turnips sown each 15 March on grazed, patched ground.
    {"Dalby_turnip",
     "dalby.silo.txt",
     1990,
     1993,
     true,
     true,
     true,
     {},
     0,
     5,
     false,
     false,
     true,
     0,
     2,
     0,
     false,
     {"plant crop", "turnover crop after vegetative growth", "uptake two patch classes",
      "turnover trampled"}},
    // Neither soil water nor nutrients: growth unlimited by water and N.
    {"Dalby_pasture_unlimited",
     "dalby.silo.txt",
     1990,
     1991,
     false,
     false,
     false,
     {1, 2},
     0,
     0,
     false,
     false,
     false,
     60,
     2,
     0,
     false,
     {"transp soil water off (GLF 1)", "uptake nutrients off", "plant legume"}},
};

INSTANTIATE_TEST_SUITE_P(Paddock, GrowthTrace, ::testing::ValuesIn(kScenarios),
                         [](const ::testing::TestParamInfo<Scenario>& testInfo) {
                             return std::string(testInfo.param.name);
                         });

}  // namespace
