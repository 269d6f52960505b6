// Paddock elements and their embedded plant, soil water and soil nutrient parameter sets.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <tuple>

#include "app/silo_climate.h"
#include "app/sim_reader_fields.h"
#include "model/carbon_constants.h"
#include "model/leaf.h"
#include "model/nutrient.h"
#include "model/paddock.h"
#include "model/plant_params.h"
#include "model/water.h"

namespace app::simfile {

using namespace model;

namespace {

// The day's share of a layer's fast carbon that turns slow grows with the clay and the day's
// decay; up to a hundred times the usual share it stays below the fast carbon there.
constexpr Domain kFastToSlow{0, 0.01};
// Denitrification grows from this share of filled pores up to saturation: the span must stay open.
constexpr Domain kLeastFilledPores{0, 0.9};
// The quality of litter and dung is their nutrient ratio over the biomass's: a biomass ratio of 0
// stops their decay, one just above 0 makes the quality overflow.
constexpr Domain kBiomassRatio{0, 1e6, kLeastNutrientRatio};
// The N of an organic pool: its C:N divides by it.
constexpr Domain kOrganicNRatio{kNutrientToCarbon.lo, kNutrientToCarbon.hi, kLeastNutrientRatio};
// A soil's pores are what its bulk density leaves of its volume: up to the particle density.
constexpr Domain kBulkDensity{0, kParticleDensity};
// The power of a one-way flux's response to a share of 0 to 1 (denitrification's to the filled
// pores): below 0 the share's power passes 1, its sine turns negative and so does the flux.
constexpr Domain kFluxShape{0, 100};
constexpr double kThinnestLeaf = static_cast<double>(kTissueDMperC) / 0.010;

}  // namespace

const std::vector<Field<TPaddockParams>>& PaddockParamsTable() {
    static const std::vector<Field<TPaddockParams>> t = {
        // An area not above 0 is refused, in the area's own words, where the run uses the paddock;
        // a paddock it leaves out may keep any. The model divides by the area: a positive one below
        // a hundredth of a square metre overflows.
        F("area", &TPaddockParams::area, Domain{-1e6, 1e6, kPositive.lo}),
        F("k_dead", &TPaddockParams::k_dead, Domain{0, 10}),
        // The editions have always written the slope under this spelling.
        F("incination", &TPaddockParams::inclination, kAmount),
        F("LatFlowLength", &TPaddockParams::LatFlowLength, kPositive),
        F("TreeCover", &TPaddockParams::TreeCover, kFraction),
        F("ImplementTree", &TPaddockParams::ImplementTree),
    };
    return t;
}

const std::vector<Field<TPleaf_Params>>& LeafParamsTable() {
    using L = TPleaf_Params;
    static const std::vector<Field<L>> t = {
        F("lam_al", &L::lam_al, kAmount),
        F("gam_al", &L::gam_al, kAmount),
        F("th", &L::th, kFraction),
        F("fN_ref", &L::fN_ref, kPositive),
        F("T_ref", &L::T_ref, kCelsius),
        F("al_amb_15", &L::al_amb_15, kAmount),
        F("Pm_ref", &L::Pm_ref, kAmount),
        F("T_Pm_mn", &L::T_Pm_mn, kCelsius),
        F("T_Pm_opt_amb", &L::T_Pm_opt_amb, kCelsius),
        F("q_Pm", &L::q_Pm, kShape),
        F("gam_Pm", &L::gam_Pm, kAmount),
        F("fN_Pm_mx", &L::fN_Pm_mx, kAmount),
        // The CO2 factors of the C4 and C3 presets; ReadPlantSet holds the pair to one curve.
        F("fC_mx", &L::fC_mx, Domain{1.1, 1.5}),
        F("fC_2Ca", &L::fC_2Ca, Domain{1.05, 1.2}),
        F("Rd_ref", &L::Rd_ref, kAmount),
        F("Q10_Rd", &L::Q10_Rd, kAmount),
    };
    return t;
}

const std::vector<Field<TPlantParams>>& PlantParamsTable() {
    using P = TPlantParams;
    static const std::vector<Field<P>> t = {
        F("Wsh_0", &P::Wsh_0, Domain{0, 10}),
        F("Wr_0", &P::Wr_0, Domain{0, 10}),
        F("Wr_0_annual", &P::Wr_0_annual, kAmount),
        F("fLive_0", &P::fLive_0, kFraction),
        F("Wr_depth_mx", &P::Wr_depth_mx, kAmount),
        F("Wr_depth_zh", &P::Wr_depth_zh, kAmount),
        F("Wr_depth_q", &P::Wr_depth_q, kAmount),
        F("Wr_depth_0_annual", &P::Wr_depth_0_annual, kAmount),
        F("gam_sheath_sf", &P::gam_sheath_sf, Domain{0, 10}),
        F("gam_Dead2litter", &P::gam_Dead2litter, kFraction),
        F("gam_Root_ref", &P::gam_Root_ref, kFraction),
        F("rho_shoot_ref", &P::rho_shoot_ref, kFraction),
        F("rho_leaf_ref", &P::rho_leaf_ref, kFraction),
        F("rho_leaf_0", &P::rho_leaf_0, kFraction),
        F("LAI_mn", &P::LAI_mn, Domain{0, 20}),
        F("Yw", &P::Yw, kPositiveFraction),
        F("Yp", &P::Yp, kPositiveFraction),
        F("m_coeff_ref", &P::m_coeff_ref, kAmount),
        F("Nup_resp_coeff", &P::Nup_resp_coeff, kAmount),
        F("Nfix_resp_coeff", &P::Nfix_resp_coeff, kAmount),
        F("al_Nfix", &P::al_Nfix, kFraction),
        // Leaf area per kg of leaf carbon: no leaf is thinner than 10 g of dry matter a m² (the
        // thinnest measured hold about 14), 2.2222 kg of it a kg of carbon: 222.2 m²/kg C.
        F("sigma_ref", &P::sigma_ref, Domain{0, kThinnestLeaf}),
        F("k_light", &P::k_light, Domain{0, 10}),
        F("mu_ref", &P::mu_ref, kAmount),
        F("th_r_coeff", &P::th_r_coeff, kFraction),
        F("th_sat_coeff", &P::th_sat_coeff, kFraction),
        F("transp_comp_coeff", &P::transp_comp_coeff, kAmount),
        F("NoLeaves", &P::NoLeaves, kPositive),
        F("Leaf_interval_ref", &P::Leaf_interval_ref, kPositive),
        F("LAR_Tmn", &P::LAR_Tmn, kCelsius),
        F("LAR_Topt", &P::LAR_Topt, kCelsius),
        F("LAR_q", &P::LAR_q, Domain{0, 100}),
        F("gam_leaf_glfw_0", &P::gam_leaf_glfw_0, kAmount),
        F("gam_leaf_glfw_mn", &P::gam_leaf_glfw_mn, kPositiveFraction),
        F("gam_leaf_glfw_q", &P::gam_leaf_glfw_q, kAmount),
        F("th_fc_frac_germ", &P::th_fc_frac_germ, kAmount),
        F("fN_ref", &P::fN_ref, kPositive),
        F("T_ref", &P::T_ref, kCelsius),
        F("fNq", &P::fNq, kAmount),
        F("fNu_sheath_sf", &P::fNu_sheath_sf, Domain{0, 10}),
        F("fNu_root_sf", &P::fNu_root_sf, Domain{0, 10}),
        F("gamNu_dead", &P::gamNu_dead, kAmount),
        F("ht_mx", &P::ht_mx, kAmount),
        F("LAI_ht_h", &P::LAI_ht_h, kPositive),
        F("Temp_mn_low", &P::Temp_mn_low, kCelsius),
        F("Temp_mn_high", &P::Temp_mn_high, kCelsius),
        F("Temp_mx_low", &P::Temp_mx_low, kCelsius),
        F("Temp_mx_high", &P::Temp_mx_high, kCelsius),
        F("Low_temp_crit_Tsum", &P::Low_temp_crit_Tsum, kAmount),
        F("High_temp_crit_Tsum", &P::High_temp_crit_Tsum, kAmount),
        F("digF_live_GLFw1", &P::digF_live_GLFw1, kFraction),
        F("digF_dead", &P::digF_dead, kFraction),
        F("digP", &P::digP, kFraction),
        F("digS", &P::digS, kFraction),
        F("fS_live", &P::fS_live, kFraction),
        F("fS_dead", &P::fS_dead, kFraction),
        F("GrazePref", &P::GrazePref, kAmount),
        F("GrazePref_leaf", &P::GrazePref_leaf, kAmount),
        F("GrazePref_live", &P::GrazePref_live, kAmount, 108),
        // Passes of a day's transpiration: a count past a hundred would make a day that does not end.
        F("transp_loops", &P::transp_loops, Domain{0, 100}),
        F("mn_emergence", &P::mn_emergence, kMonth),
        F("dy_emergence", &P::dy_emergence, kDayOfMonth),
        F("mn_anthesis", &P::mn_anthesis, kMonth),
        F("dy_anthesis", &P::dy_anthesis, kDayOfMonth),
        F("days2maturity", &P::days2maturity, kDayCount),
        F("days2anthesis", &P::days2anthesis, kDayCount),
        F("vernTcrit", &P::vernTcrit, kCelsius),
        F("vern_Tsum", &P::vern_Tsum, kAmount),
        F("verndays_req", &P::verndays_req, kDayCount),
        F("days2emergence", &P::days2emergence, kDayCount),
        F("Tsum_base", &P::Tsum_base, kCelsius),
        F("veg2se_Tsum", &P::veg2se_Tsum, kAmount),
        F("se2b_Tsum", &P::se2b_Tsum, kAmount),
        F("b2a_Tsum", &P::b2a_Tsum, kAmount),
        F("a2sd_Tsum", &P::a2sd_Tsum, kAmount),
        F("sd2m_Tsum", &P::sd2m_Tsum, kAmount),
        F("veg2a_Tsum", &P::veg2a_Tsum, kAmount),
        F("a2m_Tsum", &P::a2m_Tsum, kAmount),
        // A pasture is never sown: 0.
        F("mn_sow", &P::mn_sow, Domain{0, 12}),
        F("dy_sow", &P::dy_sow, Domain{0, 31}),
        F("dy_maturity", &P::dy_maturity, Domain{0, 65535}),
        F("mn_maturity", &P::mn_maturity, Domain{0, 65535}),
        F("CutProRata", &P::CutProRata),
        F("vernalize", &P::vernalize),
        F("Implement_low_temps", &P::Implement_low_temps),
        F("Implement_high_temps", &P::Implement_high_temps),
        F("fNu_leaf_opt", &P::fNu_leaf_opt, kFraction),
        F("fNu_leaf_mx", &P::fNu_leaf_mx, kFraction),
        F("fNu_sheath_opt", &P::fNu_sheath_opt, kAmount),
        F("fNu_sheath_mx", &P::fNu_sheath_mx, kAmount),
        F("fNu_root_opt", &P::fNu_root_opt, kAmount),
        F("fNu_root_mx", &P::fNu_root_mx, kAmount),
        F("fNu_remob", &P::fNu_remob, kFraction),
        F("lam_nu", &P::lam_nu, kAmount),
    };
    return t;
}

const std::vector<Field<TSoilParams>>& SoilParamsTable() {
    static const std::vector<Field<TSoilParams>> t = {
        F("HorizonDepths", &TSoilParams::HorizonDepths, kAmount),
        F("H_BD", &TSoilParams::H_BD, kBulkDensity),
        F("H_fClay", &TSoilParams::H_fClay, kFraction),
    };
    return t;
}

const std::vector<Field<TWaterParams>>& WaterParamsTable() {
    using W = TWaterParams;
    static const std::vector<Field<W>> t = {
        F("H_th_w", &W::H_th_w, kFraction),
        F("H_th_fc", &W::H_th_fc, kPositiveFraction),
        F("H_th_sat", &W::H_th_sat, kFraction),
        F("H_Ksat", &W::H_Ksat, kAmount),
        F("th_top", &W::th_top, kFraction),
        F("th_base", &W::th_base, kFraction),
        F("th_zh", &W::th_zh, kPositive),
        F("th_q", &W::th_q, kShape),
        F("zh_evap", &W::zh_evap, kPositive),
        F("m_surface_bare", &W::m_surface_bare, kAmount),
        F("m_LAI_mx", &W::m_LAI_mx, kAmount),
        F("m_Litter_mx", &W::m_litter_mx, kAmount),
        F("Wlitter_evap_h", &W::Wlitter_evap_h, kPositive),
        F("drip_rate", &W::drip_rate, kAmount),
        F("runoff_lam_0", &W::runoff_lam_0, kAmount),
        F("runoff_lam_mx", &W::runoff_lam_mx, kAmount),
        F("inclination", &W::inclination, kAmount),
        F("LatFlowLength", &W::LatFlowLength, kPositive),
    };
    return t;
}

const std::vector<Field<TNuParams>>& NutrientParamsTable() {
    using N = TNuParams;
    static const std::vector<Field<N>> t = {
        F("WLitter_0", &N::WLitter_0, kAmount),
        F("WDung_0", &N::WDung_0, kAmount),
        F("kLitter_ref", &N::kLitter_ref, kRate),
        F("kDung", &N::kDung, kRate),
        F("kFS", &N::kFS, kFastToSlow),
        F("kF_ref", &N::kF_ref, kRate),
        F("kS_ref", &N::kS_ref, kRate),
        // The litter's and roots' decay rates scale by digestibility over this: a reference far
        // below any litter's gives rates of many times a day, and pools that run negative.
        F("digLitter_ref", &N::digLitter_ref, Domain{0.05, 1}),
        F("kLitter2soil", &N::kLitter2soil, kFraction),
        F("kDung2soil", &N::kDung2soil, kFraction),
        F("dUrine2soil", &N::dUrine2soil, kAmount),
        F("Y_Litter", &N::Y_Litter, kFraction),
        F("Y_Dung", &N::Y_Dung, kFraction),
        F("Y_BM", &N::Y_BM, kFraction),
        F("Y_fast_ref", &N::Y_fast_ref, kFraction),
        F("Y_slow", &N::Y_slow, kFraction),
        F("th_sat_coeff", &N::th_sat_coeff, kAmount),
        F("th_q", &N::th_q, kExponent),
        F("Temp_mn", &N::Temp_mn, kCelsius),
        F("Temp_opt", &N::Temp_opt, kCelsius),
        F("Temp_q", &N::Temp_q, Domain{0, 100}),
        F("SoilTestDepth", &N::SoilTestDepth, kAmount),
        F("vMx_Nitr", &N::vMx_Nitr, kAmount),
        F("K_Nitr", &N::K_Nitr, kPositive),
        F("vMx_DeNitr", &N::vMx_DeNitr, kAmount),
        F("K_DeNitr", &N::K_DeNitr, kAmount),
        F("q_DeNitr", &N::q_DeNitr, kFluxShape),
        F("phi_mn_N2O", &N::phi_mn_N2O, kLeastFilledPores),
        F("phi_mn_N2", &N::phi_mn_N2, kFraction),
        F("phi_mx_N2O", &N::phi_mx_N2O, kFraction),
        F("k_DeNitr_nitrif", &N::k_DeNitr_nitrif, kAmount),
        F("UreaVolat_frac", &N::UreaVolat_frac, kFraction),
        // The day's volatilised share is the evaporation beyond the rain over this: a millimetre or
        // more keeps it a share.
        F("Evap_volat_ref", &N::Evap_volat_ref, Domain{1, 1000}),
        F("K_volat", &N::K_volat, kFraction),
        F("k_Pab", &N::k_Pab, kAmount),
        F("lam_Pbuffer", &N::lam_Pbuffer, kAmount),
        F("lam_Pbuffer_0", &N::lam_Pbuffer_0, kAmount),
        F("Atm_N_input_coeff", &N::Atm_N_input_coeff, kAmount),
        F("lam_P", &N::lam_p, kAmount),
        // ReadNutrientSet also holds the N of each to what its decay can take up.
        F("fNuLitter_0", &N::fNuLitter_0, kNutrientToCarbon),
        F("fNuDung_0", &N::fNuDung_0, kNutrientToCarbon),
        F("fNuBM", &N::fNuBM, kBiomassRatio),
        F("Nu_top", &N::Nu_top, kAmount),
        F("Nu_zh", &N::Nu_zh, kAmount),
        F("Nu_q", &N::Nu_q, kShape),
        F("Nu_b", &N::Nu_b, kAmount),
        F("Nu_d", &N::Nu_d, kAmount),
        F("Nu_sig", &N::Nu_sig, kAmount),
        F("NuAd_mx", &N::NuAd_mx, kAmount),
        F("NuAd_al", &N::NuAd_al, kAmount),
        F("Cppm0_0", &N::Cppm0_0, kAmount),
        F("Cppm0_b", &N::Cppm0_b, kAmount),
        F("Cppm0_zh", &N::Cppm0_zh, kAmount),
        F("Cppm0_q", &N::Cppm0_q, kShape),
        // ReadNutrientSet also holds the N of each pool to kOrganicNRatio.
        F("fNuOrg_0", &N::fNuOrg_0, kNutrientToCarbon),
    };
    return t;
}

namespace {

// The solute dispersion coefficient. The free share of a layer's dissolved nitrate and ammonium is
// (th - thr) / th_sat above thr = th_fc - disp_coeff × (th_fc - th_w): at most 1 while thr is not
// below 0, which a coefficient of 0..1 keeps (thr between wilting point and field capacity). Past
// that more is freed than the layer holds, and its nitrate goes below 0.
constexpr Element kDispersion{"qxWater/Parameters", "disp_coeff", kFraction, false};

// A grain crop, a turnip or a leafy brassica.
constexpr Element kCropKind{"qxPlant/PlantType", "CropKind", {0, 2}};

constexpr Domain kPlantKinds{kPlantKindPasture, kPlantKindCrop};
constexpr Element kSlotPlantKind{"qxPaddock#/Plants/Plant#", "PlantKind", kPlantKinds};
constexpr Element kSetPlantKind{"qxPlant/PlantType", "PlantKind", kPlantKinds};

// A preset number must be one of the model's presets of that kind (0: the set the file holds).
Element WaterType() {
    return {"qxPaddock#/SoilWater", "WaterType", {0, static_cast<double>(TQXwater(1).Names().size()) - 1}};
}
Element NutrientType() {
    return {"qxPaddock#/SoilNutrient",
            "NutrientType",
            {0, static_cast<double>(TQXnutrient(1).Names().size()) - 1}};
}

// The plant kind of a slot or set: "PlantKind" from the given build on, else "PlantPasture"
// (absent meaning pasture). False when the kind element that the build calls for is missing.
bool ReadPlantKind(XmlNode n, const Element& e, int build, int buildOfKind, int& kind) {
    if (build >= buildOfKind) {
        if (Child(n, e.name) == nullptr) return false;
        ReadXmlInteger(n, e.name, kind);
        CheckRange(n, e, kind);
        return true;
    }
    bool pasture = true;
    ReadXmlBoolean(n, "PlantPasture", pasture);
    kind = pasture ? kPlantKindPasture : kPlantKindCrop;
    return true;
}

std::string SlotName(int i) {
    return i <= 5 ? "Plant" + std::to_string(i) : "Crop" + std::to_string(i - 5);
}

}  // namespace

void AppendPaddockAndSets(std::vector<NumericElement>& out) {
    Append(out, {kCropKind, kSlotPlantKind, kSetPlantKind, WaterType(), NutrientType(), kDispersion});
    AppendElements(out, "qxPaddock#/Parameters", PaddockParamsTable());
    AppendElements(out, "qxPlant/PLeafParameters", LeafParamsTable());
    AppendElements(out, "qxPlant/Parameters", PlantParamsTable());
    AppendElements(out, "qxWater/SoilParameters", SoilParamsTable());
    AppendElements(out, "qxWater/Parameters", WaterParamsTable());
    AppendElements(out, "qxNutrient/Parameters", NutrientParamsTable());
}

std::string DecayRatioProblem(float ratio, float bmN, const std::string& bmWhere, float Ymax,
                              const std::string& yieldName, const std::string& yieldWhere) {
    if (DecayTakesNoMineralN(ratio, bmN, Ymax)) return {};
    // The most that decays without taking any, as a Single a file can write.
    float most = bmN / Ymax;
    while (most > 0 && !DecayTakesNoMineralN(most, bmN, Ymax)) most = std::nextafter(most, 0.0f);
    return "above " + ValueText(most) + ", which is fNuBM " + ValueText(bmN) + bmWhere + " over " +
           yieldName + " " + ValueText(Ymax) + yieldWhere +
           ": past it, its decay takes mineral N the soil may not have";
}

void SetFirstName(std::vector<std::string>& names, const std::string& name) {
    if (names.empty())
        names.push_back(name);
    else
        names[0] = name;
}

}  // namespace app::simfile

namespace app {

using namespace simfile;
using namespace model;

namespace {

// The forage's protein fraction is a tissue's N:C x 6.25 / 2.2222; beside a fibre of at least 5 % it
// may be at most 0.95, or the fractions sum past 1 and the digestibility passes 100 %.
constexpr double kProteinOfNToC = 6.25 / static_cast<double>(kTissueDMperC);
constexpr double kMostProtein = static_cast<double>(kMostProteinFraction);

// The richest tissue a plant set can grow: a plant starts at fNu_leaf_opt's N:C in its leaves, its
// growth shares the day's N so that a leaf takes at most fNu_leaf_mx's, and the sheath takes
// fNu_sheath_sf times the leaf's; turnover moves carbon and N alike. Dying tissue gives back
// fNu_remob's share of its carbon and at most that of its N, so dead tissue reaches at most
//   N:C = max(fNu_leaf_opt, fNu_leaf_mx) x s / (1 - fNu_remob[C]),  s = max(1, fNu_sheath_sf),
// whose protein must stay within 0.95. A crop's day budgets the N of its grain (or bulb) at the
// sheath's rate but shares it out with the grain weighed as the leaf: with the grain taking the
// growth, the leaf reaches the ceiling times s and its sheath s times that, so a crop's s is
// squared. A carbon share of 1 leaves the dead tissue its N and no carbon.
void CheckRichestTissue(XmlNode params, const TPlantParams& p, bool crop) {
    const double remobC = p.fNu_remob[elC];
    const std::string remob = PathOf(params, "fNu_remob");
    if (remobC >= 1)
        Refuse(remob, "value 1 of the list (carbon): " + ValueText(p.fNu_remob[elC]) +
                          " gives back all of a dying tissue's carbon, leaving its N in dead tissue of "
                          "no carbon; the share must be below 1");
    const bool leafMax = p.fNu_leaf_mx[elN] >= p.fNu_leaf_opt[elN];
    const Single leaf = leafMax ? p.fNu_leaf_mx[elN] : p.fNu_leaf_opt[elN];
    // The roots take the day's N as the sheath does, fNu_root_sf times the leaf's.
    const double sheath =
        std::max({1.0, static_cast<double>(p.fNu_sheath_sf), static_cast<double>(p.fNu_root_sf)});
    const double ceiling = leaf * (crop ? sheath * sheath : sheath) / (1 - remobC);
    if (ceiling * kProteinOfNToC <= kMostProtein) return;
    const auto shown = [](double v) {
        char t[32];
        std::snprintf(t, sizeof t, "%g", v);
        return std::string(t);
    };
    Refuse(PathOf(params, leafMax ? "fNu_leaf_mx" : "fNu_leaf_opt"),
           "value 2 of the list (N): a leaf N:C of " + ValueText(leaf) + ", with a sheath of " +
               ValueText(p.fNu_sheath_sf) + " times the leaf's (element " + PathOf(params, "fNu_sheath_sf") +
               ") and roots of " + ValueText(p.fNu_root_sf) + " times it (element " +
               PathOf(params, "fNu_root_sf") +
               (crop ? "), the larger squared in a crop whose grain shares the leaf's N," : ")") + " and " +
               ValueText(p.fNu_remob[elC]) + " of a dying tissue's carbon given back (element " + remob +
               "), lets a tissue reach an N:C of " + shown(ceiling) + ", a protein fraction of " +
               shown(ceiling * kProteinOfNToC) + ", past the " + shown(kMostProtein) +
               " a fibre of 5 % leaves");
}

// The canopy the model lights is at most 100 layers of LAI 0.1: a plant that starts with more live
// leaf than that has leaf no light reaches, which it neither grows nor keeps by its light. Its
// starting live leaf is Wsh_0 x fLive_0 x rho_leaf_0 kg C/m², of sigma_ref / sqrt(fC) m² a kg; the
// CO2 factor fC is least at the least CO2 a climate may give.
void CheckStartingCanopy(XmlNode params, const TPlantParams& p, bool c3, const TPleaf_Params& leaf) {
    TPleaf probe(c3);
    probe.SetParams(leaf);
    probe.SetEnv({0, 20, static_cast<Single>(ClimateDomain(TClimateValue::CO2).lo)});
    const double area = TQXPlant::SpecificLeafArea<double>(p.sigma_ref, probe.fC());
    const double lai = static_cast<double>(p.Wsh_0) * p.fLive_0 * p.rho_leaf_0 * area;
    if (!(lai > kLitCanopyLAI)) return;
    const auto v = [&](const char* name, float value) { return NamedValue(params, name, value); };
    char shown[32];
    std::snprintf(shown, sizeof shown, "%g", lai);
    Refuse(PathOf(params, "Wsh_0"), "a start of " + ValueText(p.Wsh_0) + " kg C/m² of shoot, with " +
                                        v("fLive_0", p.fLive_0) + ", " + v("rho_leaf_0", p.rho_leaf_0) +
                                        " and " + v("sigma_ref", p.sigma_ref) + ", is a live LAI of up to " +
                                        shown + ", past the " + ValueText(kLitCanopyLAI) +
                                        " of the canopy the model lights");
}

}  // namespace

int ReadPlantSet(XmlNode set, TFileProps& fp, std::unique_ptr<TQXPlant>& plant,
                 const rtl::FormatSettings& fs) {
    const XmlNode props = Child(set, "Properties");
    const XmlNode notes = Child(set, "Notes");
    const XmlNode type = Child(set, "PlantType");
    const XmlNode leaf = Child(set, "PLeafParameters");
    const XmlNode params = Child(set, "Parameters");
    if (props == nullptr || type == nullptr || leaf == nullptr || params == nullptr) return 3;
    std::string setName;
    ReadFileProps(props, fp, setName);
    const ReadContext ctx{fs, BuildOf(fp)};
    int kind = kPlantKindPasture;
    if (!ReadPlantKind(type, kSetPlantKind, ctx.build, 140, kind)) return 3;
    auto p = std::make_unique<TQXPlant>(0, kind);
    if (notes != nullptr) {
        std::string text = p->Notes();
        ReadXmlString(notes, "Notes", text);
        p->SetNotes(text);
    }
    int cropKind = p->CropKind();
    ReadChecked(type, kCropKind, cropKind, fs);
    p->SetCropKind(cropKind);
    SetFirstName(p->Names(), setName);
    bool b = p->C3();
    ReadXmlBoolean(type, "C3", b);
    p->SetC3(b);
    b = p->Annual();
    ReadXmlBoolean(type, "Annual", b);
    p->SetAnnual(b);
    b = p->Legume();
    ReadXmlBoolean(type, "Legume", b);
    p->SetLegume(b);
    // SetC3 renews the leaf object, so its parameters are taken after it.
    TPleaf_Params lp = p->Pleaf->Params();
    ReadFields(leaf, lp, LeafParamsTable(), ctx);
    // Either factor can be the one at fault: the refusal names both.
    if (!CO2ResponseDefined(lp.fC_mx, lp.fC_2Ca))
        Refuse(PathOf(leaf, "fC_2Ca"),
               "fC_2Ca " + ValueText(lp.fC_2Ca) + " with fC_mx " + ValueText(lp.fC_mx) + " (element " +
                   PathOf(leaf, "fC_mx") +
                   ") is no CO2 response: it needs 1 < fC_2Ca < fC_mx and a curvature of 0 to 1");
    p->Pleaf->SetParams(lp);
    TPlantParams pp = p->Params();
    ReadFields(params, pp, PlantParamsTable(), ctx);
    // The leaves' appearance rises from LAR_Tmn to its optimum, over which it is scaled: an optimum
    // at the least temperature divides by nothing.
    if (!(pp.LAR_Topt > pp.LAR_Tmn))
        Refuse(PathOf(params, "LAR_Topt"),
               ValueText(pp.LAR_Topt) + " is not above LAR_Tmn " + ValueText(pp.LAR_Tmn) + " (element " +
                   PathOf(params, "LAR_Tmn") + "): the leaves' appearance rises from the one to the other");
    CheckRichestTissue(params, pp, kind == kPlantKindCrop);
    CheckStartingCanopy(params, pp, p->C3(), lp);
    if (ctx.build < 108) pp.GrazePref_live = 1.0f;
    p->SetParams(pp);
    plant = std::move(p);
    return 0;
}

namespace {

// Each horizon's moisture scale rises: wilting point, field capacity, then saturation, which is
// the pores. A field capacity or wilting point at the pores or beyond them puts the profile's
// water, as it starts and as stored initial conditions give it, past the pores, and a bulk
// density at the particle density leaves no pores at all.
void CheckMoistureScale(XmlNode soil, XmlNode params, const TQXwater& water) {
    const TWaterParams& p = water.Params();
    const TSoilParams& s = water.SoilParams();
    for (int h = 1; h <= std::clamp(s.Horizons, 1, kMaxHorizons); ++h) {
        const std::string horizon = "horizon " + std::to_string(h) + "'s ";
        if (p.H_th_w[h] > p.H_th_fc[h])
            Refuse(PathOf(params, "H_th_w"), horizon + "wilting point " + ValueText(p.H_th_w[h]) +
                                                 " is above its field capacity " + ValueText(p.H_th_fc[h]) +
                                                 " (element " + PathOf(params, "H_th_fc") + ")");
        const Single pores = PoresOfBulkDensity(s.H_BD[h]);
        // The bulk density's element closes the text, so that a refusal of its value names it.
        const std::string poresText = "the pores its bulk density " + ValueText(s.H_BD[h]) +
                                      " leaves, 1 - H_BD/" + ValueText(kParticleDensity) + " (element " +
                                      PathOf(soil, "H_BD") + ")";
        // A saturation of the set's own holds no more water than the pores: above them the layers
        // would fill past their volume.
        if (p.H_th_sat[h] > pores)
            Refuse(PathOf(params, "H_th_sat"), horizon + "saturation " + ValueText(p.H_th_sat[h]) +
                                                   " is above " + ValueText(pores) + ", " + poresText);
        if (p.H_th_fc[h] < p.H_th_sat[h]) continue;
        // The pores are the bulk density's unless the set gives its own saturation.
        const std::string saturation = p.H_th_sat[h] == pores
                                           ? poresText
                                           : "its saturation (element " + PathOf(params, "H_th_sat") + ")";
        Refuse(PathOf(params, "H_th_fc"), horizon + "field capacity " + ValueText(p.H_th_fc[h]) +
                                              " is not below " + ValueText(p.H_th_sat[h]) + ", " +
                                              saturation);
    }
}

// No soil is lighter than this: peat, the lightest, seldom weighs less than 50 kg/m³, and the fresh
// moss over a bog about 20. A horizon lighter still, or of no mass, holds next to none of the
// organic matter that roots and litter decay into, and the run stops on its first days as it fills.
constexpr Single kLeastBulkDensity = 10;

// Each horizon the soil's layers take their bulk density from (as the model lays the horizons over
// the layers) weighs at least kLeastBulkDensity; a horizon below the soil may hold any.
void CheckBulkDensity(XmlNode soil, const TQXwater& water) {
    const TSoilParams& s = water.SoilParams();
    int h = 1;
    for (int L = 1; L <= std::clamp(s.NoSoilLayers, 0, kMaxLayers); ++L) {
        h = TQXclass::HorizonOfLayer(s, L, h);
        if (s.H_BD[h] >= kLeastBulkDensity) continue;
        Refuse(
            PathOf(soil, "H_BD"),
            "horizon " + std::to_string(h) + "'s bulk density " + ValueText(s.H_BD[h]) + " is below " +
                ValueText(kLeastBulkDensity) +
                " kg/m³, lighter than any soil (the lightest, the fresh moss over a bog, weighs about 20): "
                "a horizon of next to no mass holds none of the organic matter that decays into it");
    }
}

// Organic matter per unit of soil (ppm) where the soil is all organic matter: no layer holds more. A
// layer's organic carbon is weighed as the organic matter it is, over the model's carbon share of
// dry matter, as the run weighs it each day.
constexpr double kAllOrganicMatterPpm = 1e6;

// The starting profile's organic pools run from Cppm0_0 at the surface to Cppm0_b at depth: at no
// depth of a layer of the paddock's soil may the three together, as organic matter, pass a soil that
// is all organic matter. Layers below the soil hold no pools: a deep value the soil never reaches is
// no fault. nutrientAt: where the file gives the pools (a custom set's parameters, or the preset's
// number).
void CheckStartingCarbon(const TQXPaddock& paddock,
                         const std::function<std::string(const char*)>& nutrientAt) {
    const TQXnutrient& nutrient = paddock.Nutrient();
    const TNuParams& np = nutrient.Params();
    const TSoilParams& s = paddock.Water().SoilParams();
    for (int L = 1; L <= std::clamp(s.NoSoilLayers, 0, kMaxLayers); ++L) {
        double sum = 0;
        for (const TOMPool pool : {Fast, Slow, Inert}) sum += nutrient.fn_Cppm0(pool, s.zm[L]);
        if (!OrganicMatterOutweighs(sum, kAllOrganicMatterPpm)) continue;
        double surface = 0, deep = 0;
        for (const TOMPool pool : {Fast, Slow, Inert}) surface += np.Cppm0_0[pool], deep += np.Cppm0_b[pool];
        const char* named = surface >= deep ? "Cppm0_0" : "Cppm0_b";
        const char* other = surface >= deep ? "Cppm0_b" : "Cppm0_0";
        char text[400];
        std::snprintf(
            text, sizeof text,
            "the organic pools of layer %d (%g m deep) would start with %.9g ppm of carbon, %.9g ppm "
            "of organic matter at %g of its dry matter, more than the %.0f ppm of a soil that is all "
            "organic matter: their carbon runs from Cppm0_0 at the surface to Cppm0_b below",
            L, static_cast<double>(s.zm[L]), sum, OrganicMatterOf(sum), kOrganicMatterCarbonShare,
            kAllOrganicMatterPpm);
        Refuse(nutrientAt(named), text + std::string(" (element ") + nutrientAt(other) + ")");
    }
}

// The litter and dung decay into the top layer: with the layer's own starting carbon, as organic
// matter, they may not outweigh its soil. soilAt and nutrientAt: where the file gives the bulk
// density and the litter and dung (a custom set's parameters, or the preset's number).
void CheckTopLayerTakesSurface(const TQXPaddock& paddock,
                               const std::function<std::string(const char*)>& soilAt,
                               const std::function<std::string(const char*)>& nutrientAt) {
    const TSoilParams& s = paddock.Water().SoilParams();
    const TQXnutrient& nutrient = paddock.Nutrient();
    const TNuParams& np = nutrient.Params();
    const double soil = static_cast<double>(s.dz[1]) * s.BD[1];
    double own = 0;
    for (const TOMPool pool : {Fast, Slow, Inert})
        own += static_cast<double>(nutrient.fn_Cppm0(pool, s.zm[1])) * 1e-6 * soil;  // ppm of the soil's mass
    const double litter = np.WLitter_0, dung = np.WDung_0;
    const double carbon = own + litter + dung;
    if (!OrganicMatterOutweighs(carbon, soil)) return;
    const double matter = OrganicMatterOf(carbon);
    char text[400];
    std::snprintf(text, sizeof text,
                  "the litter's %g and the dung's %g kg/m² of carbon, with the %g kg/m² the top soil layer "
                  "starts with, are %.9g kg/m² of organic matter at %g of its dry matter, more than the %g "
                  "kg/m² of soil they decay into: %g m of a bulk density of %g kg/m³",
                  litter, dung, own, matter, kOrganicMatterCarbonShare, soil, static_cast<double>(s.dz[1]),
                  static_cast<double>(s.BD[1]));
    const char* named = dung > litter ? "WDung_0" : "WLitter_0";
    Refuse(nutrientAt(named), text + std::string(" (element ") + soilAt("H_BD") + ")");
}

}  // namespace

int ReadWaterSet(XmlNode set, TFileProps& fp, TQXwater& water, const rtl::FormatSettings& fs) {
    const XmlNode props = Child(set, "Properties");
    const XmlNode soil = Child(set, "SoilParameters");
    const XmlNode params = Child(set, "Parameters");
    if (props == nullptr || soil == nullptr || params == nullptr) return 3;
    std::string setName;
    ReadFileProps(props, fp, setName);
    SetFirstName(water.Names(), setName);
    int major, minor, release, build;
    const bool parsed = ParseVersionString(fp.vst, major, minor, release, build);
    const ReadContext ctx{fs, build};
    TSoilParams sp = water.SoilParams();
    ReadFields(soil, sp, SoilParamsTable(), ctx);
    water.SetSoilParams(sp);
    TWaterParams wp = water.Params();
    ReadFields(params, wp, WaterParamsTable(), ctx);
    // The solute dispersion came in with the sets of minor version 3.
    if (parsed && minor > 2) ReadChecked(params, kDispersion, wp.disp_coeff, fs);
    water.SetParams(wp);
    CheckBulkDensity(soil, water);
    CheckMoistureScale(soil, params, water);
    return 0;
}

int ReadNutrientSet(XmlNode set, TFileProps& fp, TQXnutrient& nutrient, const rtl::FormatSettings& fs) {
    const XmlNode props = Child(set, "Properties");
    const XmlNode params = Child(set, "Parameters");
    if (props == nullptr || params == nullptr) return 3;
    std::string setName;
    ReadFileProps(props, fp, setName);
    SetFirstName(nutrient.Names(), setName);
    TNuParams np = nutrient.Params();
    ReadFields(params, np, NutrientParamsTable(), ReadContext{fs, BuildOf(fp)});
    for (const TOMPool pool : {Fast, Slow, Inert})
        CheckDomain(params, "fNuOrg_0", np.fNuOrg_0[pool][elN], kOrganicNRatio, true);
    for (const auto& [name, ratio, yieldName, yield] :
         {std::tuple{"fNuLitter_0", np.fNuLitter_0[elN], "Y_Litter", np.Y_Litter},
          std::tuple{"fNuDung_0", np.fNuDung_0[elN], "Y_Dung", np.Y_Dung}})
        if (const std::string problem =
                DecayRatioProblem(ratio, np.fNuBM[elN], " (element " + PathOf(params, "fNuBM") + ")", yield,
                                  yieldName, " (element " + PathOf(params, yieldName) + ")");
            !problem.empty())
            Refuse(PathOf(params, name), "its N:C " + ValueText(ratio) + " is " + problem);
    nutrient.SetParams(np);
    return 0;
}

int ReadPaddock(XmlNode element, TFileProps& pdkProps, TPlantSetProps& plantProps, TFileProps& waterProps,
                TFileProps& nutrientProps, TQXPaddock& paddock, const rtl::FormatSettings& fs) {
    // The kind element of the slots follows the version held before this paddock's own.
    const int kindBuild = BuildOf(pdkProps);
    const XmlNode props = Child(element, "Properties");
    const XmlNode params = Child(element, "Parameters");
    const XmlNode plants = Child(element, "Plants");
    const XmlNode soilWater = Child(element, "SoilWater");
    const XmlNode soilNutrient = Child(element, "SoilNutrient");
    if (props == nullptr || params == nullptr || plants == nullptr || soilWater == nullptr) return 3;
    // Every object the paddock builds needs its type: refuse the paddock before touching it.
    for (int i = 1; i <= kMaxSlots; ++i) {
        const XmlNode slot = Child(plants, SlotName(i));
        if (slot != nullptr && Child(slot, "PlantType") == nullptr) return 3;
        if (slot != nullptr && kindBuild > 140 && Child(slot, "PlantKind") == nullptr) return 3;
    }
    if (Child(soilWater, "WaterType") == nullptr) return 3;
    if (soilNutrient != nullptr && Child(soilNutrient, "NutrientType") == nullptr) return 3;

    std::string name;
    ReadFileProps(props, pdkProps, name);
    const ReadContext ctx{fs, BuildOf(pdkProps)};
    TPaddockParams pp = paddock.Params();
    ReadFields(params, pp, PaddockParamsTable(), ctx);
    paddock.SetParams(pp);

    for (int i = 1; i <= kMaxSlots; ++i) {
        const XmlNode slot = Child(plants, SlotName(i));
        if (slot == nullptr) continue;
        int type = 0;
        ReadXmlInteger(slot, "PlantType", type);
        try {
            ConvertPlantType(type, pdkProps.vst);
        } catch (const rtl::EConvertError& e) {
            Refuse(PathOf(props, "Version"), e.Message());
        }
        bool on = paddock.GetImplement_ps()[i];
        ReadXmlBoolean(slot, "Implement", on);
        paddock.SetImplement_ps(on, i);
        int kind = kPlantKindPasture;
        ReadPlantKind(slot, kSlotPlantKind, kindBuild, 141, kind);
        if (type != 0 && !ValidPlantType(kind, type))
            Refuse(PathOf(slot, "PlantType"),
                   "plant type " + std::to_string(type) + " (after renumbering) is not a " +
                       (kind == kPlantKindPasture ? "pasture" : "crop") + " of the model");
        auto p = std::make_unique<TQXPlant>(type, kind);
        if (type == 0) ReadPlantSet(Child(slot, "qxPlant"), plantProps[i], p, fs);
        paddock.Plant(i).Assign(p.get());
    }

    int waterType = 0;
    ReadXmlInteger(soilWater, WaterType().name, waterType);
    CheckRange(soilWater, WaterType(), waterType);
    TQXwater w(waterType);
    if (waterType == 0) ReadWaterSet(Child(soilWater, "qxWater"), waterProps, w, fs);
    paddock.Water().Assign(&w);

    int nuType = -1;
    if (soilNutrient != nullptr) {
        nuType = 0;
        ReadXmlInteger(soilNutrient, NutrientType().name, nuType);
        CheckRange(soilNutrient, NutrientType(), nuType);
        TQXnutrient n(nuType);
        if (nuType == 0) ReadNutrientSet(Child(soilNutrient, "qxNutrient"), nutrientProps, n, fs);
        paddock.Nutrient().Assign(&n);
    }
    // The starting pools are held to the soil the paddock has, which its water set gives. A value of a
    // preset is named by the preset's number.
    const auto nutrientAt = [&](const char* what) {
        return nuType == 0 ? PathOf(soilNutrient) + "/qxNutrient/Parameters/" + what
                           : PathOf(element, "SoilNutrient") + "/" + NutrientType().name;
    };
    CheckStartingCarbon(paddock, nutrientAt);
    CheckTopLayerTakesSurface(
        paddock,
        [&](const char* what) {
            return waterType == 0 ? PathOf(soilWater) + "/qxWater/SoilParameters/" + what
                                  : PathOf(soilWater, WaterType().name);
        },
        nutrientAt);
    return 0;
}

}  // namespace app
