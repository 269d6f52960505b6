// Paddock elements and their embedded plant, soil water and soil nutrient parameter sets.
#include "app/sim_reader_fields.h"
#include "model/plant_params.h"

namespace app::simfile {

using namespace model;

namespace {

const std::vector<Field<TPaddockParams>>& PaddockParamsTable() {
    static const std::vector<Field<TPaddockParams>> t = {
        F("area", &TPaddockParams::area),
        F("k_dead", &TPaddockParams::k_dead),
        // The editions have always written the slope under this spelling.
        F("incination", &TPaddockParams::inclination),
        F("LatFlowLength", &TPaddockParams::LatFlowLength),
        F("TreeCover", &TPaddockParams::TreeCover),
        F("ImplementTree", &TPaddockParams::ImplementTree),
    };
    return t;
}

const std::vector<Field<TPleaf_Params>>& LeafParamsTable() {
    using L = TPleaf_Params;
    static const std::vector<Field<L>> t = {
        F("lam_al", &L::lam_al), F("gam_al", &L::gam_al),   F("th", &L::th),
        F("fN_ref", &L::fN_ref), F("T_ref", &L::T_ref),     F("al_amb_15", &L::al_amb_15),
        F("Pm_ref", &L::Pm_ref), F("T_Pm_mn", &L::T_Pm_mn), F("T_Pm_opt_amb", &L::T_Pm_opt_amb),
        F("q_Pm", &L::q_Pm),     F("gam_Pm", &L::gam_Pm),   F("fN_Pm_mx", &L::fN_Pm_mx),
        F("fC_mx", &L::fC_mx),   F("fC_2Ca", &L::fC_2Ca),   F("Rd_ref", &L::Rd_ref),
        F("Q10_Rd", &L::Q10_Rd),
    };
    return t;
}

const std::vector<Field<TPlantParams>>& PlantParamsTable() {
    using P = TPlantParams;
    static const std::vector<Field<P>> t = {
        F("Wsh_0", &P::Wsh_0),
        F("Wr_0", &P::Wr_0),
        F("Wr_0_annual", &P::Wr_0_annual),
        F("fLive_0", &P::fLive_0),
        F("Wr_depth_mx", &P::Wr_depth_mx),
        F("Wr_depth_zh", &P::Wr_depth_zh),
        F("Wr_depth_q", &P::Wr_depth_q),
        F("Wr_depth_0_annual", &P::Wr_depth_0_annual),
        F("gam_sheath_sf", &P::gam_sheath_sf),
        F("gam_Dead2litter", &P::gam_Dead2litter),
        F("gam_Root_ref", &P::gam_Root_ref),
        F("rho_shoot_ref", &P::rho_shoot_ref),
        F("rho_leaf_ref", &P::rho_leaf_ref),
        F("rho_leaf_0", &P::rho_leaf_0),
        F("LAI_mn", &P::LAI_mn),
        F("Yw", &P::Yw),
        F("Yp", &P::Yp),
        F("m_coeff_ref", &P::m_coeff_ref),
        F("Nup_resp_coeff", &P::Nup_resp_coeff),
        F("Nfix_resp_coeff", &P::Nfix_resp_coeff),
        F("al_Nfix", &P::al_Nfix),
        F("sigma_ref", &P::sigma_ref),
        F("k_light", &P::k_light),
        F("mu_ref", &P::mu_ref),
        F("th_r_coeff", &P::th_r_coeff),
        F("th_sat_coeff", &P::th_sat_coeff),
        F("transp_comp_coeff", &P::transp_comp_coeff),
        F("NoLeaves", &P::NoLeaves),
        F("Leaf_interval_ref", &P::Leaf_interval_ref),
        F("LAR_Tmn", &P::LAR_Tmn),
        F("LAR_Topt", &P::LAR_Topt),
        F("LAR_q", &P::LAR_q),
        F("gam_leaf_glfw_0", &P::gam_leaf_glfw_0),
        F("gam_leaf_glfw_mn", &P::gam_leaf_glfw_mn),
        F("gam_leaf_glfw_q", &P::gam_leaf_glfw_q),
        F("th_fc_frac_germ", &P::th_fc_frac_germ),
        F("fN_ref", &P::fN_ref),
        F("T_ref", &P::T_ref),
        F("fNq", &P::fNq),
        F("fNu_sheath_sf", &P::fNu_sheath_sf),
        F("fNu_root_sf", &P::fNu_root_sf),
        F("gamNu_dead", &P::gamNu_dead),
        F("ht_mx", &P::ht_mx),
        F("LAI_ht_h", &P::LAI_ht_h),
        F("Temp_mn_low", &P::Temp_mn_low),
        F("Temp_mn_high", &P::Temp_mn_high),
        F("Temp_mx_low", &P::Temp_mx_low),
        F("Temp_mx_high", &P::Temp_mx_high),
        F("Low_temp_crit_Tsum", &P::Low_temp_crit_Tsum),
        F("High_temp_crit_Tsum", &P::High_temp_crit_Tsum),
        F("digF_live_GLFw1", &P::digF_live_GLFw1),
        F("digF_dead", &P::digF_dead),
        F("digP", &P::digP),
        F("digS", &P::digS),
        F("fS_live", &P::fS_live),
        F("fS_dead", &P::fS_dead),
        F("GrazePref", &P::GrazePref),
        F("GrazePref_leaf", &P::GrazePref_leaf),
        F("GrazePref_live", &P::GrazePref_live, 108),
        F("transp_loops", &P::transp_loops),
        F("mn_emergence", &P::mn_emergence),
        F("dy_emergence", &P::dy_emergence),
        F("mn_anthesis", &P::mn_anthesis),
        F("dy_anthesis", &P::dy_anthesis),
        F("days2maturity", &P::days2maturity),
        F("days2anthesis", &P::days2anthesis),
        F("vernTcrit", &P::vernTcrit),
        F("vern_Tsum", &P::vern_Tsum),
        F("verndays_req", &P::verndays_req),
        F("days2emergence", &P::days2emergence),
        F("Tsum_base", &P::Tsum_base),
        F("veg2se_Tsum", &P::veg2se_Tsum),
        F("se2b_Tsum", &P::se2b_Tsum),
        F("b2a_Tsum", &P::b2a_Tsum),
        F("a2sd_Tsum", &P::a2sd_Tsum),
        F("sd2m_Tsum", &P::sd2m_Tsum),
        F("veg2a_Tsum", &P::veg2a_Tsum),
        F("a2m_Tsum", &P::a2m_Tsum),
        F("mn_sow", &P::mn_sow),
        F("dy_sow", &P::dy_sow),
        F("dy_maturity", &P::dy_maturity),
        F("mn_maturity", &P::mn_maturity),
        F("CutProRata", &P::CutProRata),
        F("vernalize", &P::vernalize),
        F("Implement_low_temps", &P::Implement_low_temps),
        F("Implement_high_temps", &P::Implement_high_temps),
        F("fNu_leaf_opt", &P::fNu_leaf_opt),
        F("fNu_leaf_mx", &P::fNu_leaf_mx),
        F("fNu_sheath_opt", &P::fNu_sheath_opt),
        F("fNu_sheath_mx", &P::fNu_sheath_mx),
        F("fNu_root_opt", &P::fNu_root_opt),
        F("fNu_root_mx", &P::fNu_root_mx),
        F("fNu_remob", &P::fNu_remob),
        F("lam_nu", &P::lam_nu),
    };
    return t;
}

const std::vector<Field<TSoilParams>>& SoilParamsTable() {
    static const std::vector<Field<TSoilParams>> t = {
        F("HorizonDepths", &TSoilParams::HorizonDepths),
        F("H_BD", &TSoilParams::H_BD),
        F("H_fClay", &TSoilParams::H_fClay),
    };
    return t;
}

const std::vector<Field<TWaterParams>>& WaterParamsTable() {
    using W = TWaterParams;
    static const std::vector<Field<W>> t = {
        F("H_th_w", &W::H_th_w),
        F("H_th_fc", &W::H_th_fc),
        F("H_th_sat", &W::H_th_sat),
        F("H_Ksat", &W::H_Ksat),
        F("th_top", &W::th_top),
        F("th_base", &W::th_base),
        F("th_zh", &W::th_zh),
        F("th_q", &W::th_q),
        F("zh_evap", &W::zh_evap),
        F("m_surface_bare", &W::m_surface_bare),
        F("m_LAI_mx", &W::m_LAI_mx),
        F("m_Litter_mx", &W::m_litter_mx),
        F("Wlitter_evap_h", &W::Wlitter_evap_h),
        F("drip_rate", &W::drip_rate),
        F("runoff_lam_0", &W::runoff_lam_0),
        F("runoff_lam_mx", &W::runoff_lam_mx),
        F("inclination", &W::inclination),
        F("LatFlowLength", &W::LatFlowLength),
    };
    return t;
}

const std::vector<Field<TNuParams>>& NutrientParamsTable() {
    using N = TNuParams;
    static const std::vector<Field<N>> t = {
        F("WLitter_0", &N::WLitter_0),
        F("WDung_0", &N::WDung_0),
        F("kLitter_ref", &N::kLitter_ref),
        F("kDung", &N::kDung),
        F("kFS", &N::kFS),
        F("kF_ref", &N::kF_ref),
        F("kS_ref", &N::kS_ref),
        F("digLitter_ref", &N::digLitter_ref),
        F("kLitter2soil", &N::kLitter2soil),
        F("kDung2soil", &N::kDung2soil),
        F("dUrine2soil", &N::dUrine2soil),
        F("Y_Litter", &N::Y_Litter),
        F("Y_Dung", &N::Y_Dung),
        F("Y_BM", &N::Y_BM),
        F("Y_fast_ref", &N::Y_fast_ref),
        F("Y_slow", &N::Y_slow),
        F("th_sat_coeff", &N::th_sat_coeff),
        F("th_q", &N::th_q),
        F("Temp_mn", &N::Temp_mn),
        F("Temp_opt", &N::Temp_opt),
        F("Temp_q", &N::Temp_q),
        F("SoilTestDepth", &N::SoilTestDepth),
        F("vMx_Nitr", &N::vMx_Nitr),
        F("K_Nitr", &N::K_Nitr),
        F("vMx_DeNitr", &N::vMx_DeNitr),
        F("K_DeNitr", &N::K_DeNitr),
        F("q_DeNitr", &N::q_DeNitr),
        F("phi_mn_N2O", &N::phi_mn_N2O),
        F("phi_mn_N2", &N::phi_mn_N2),
        F("phi_mx_N2O", &N::phi_mx_N2O),
        F("k_DeNitr_nitrif", &N::k_DeNitr_nitrif),
        F("UreaVolat_frac", &N::UreaVolat_frac),
        F("Evap_volat_ref", &N::Evap_volat_ref),
        F("K_volat", &N::K_volat),
        F("k_Pab", &N::k_Pab),
        F("lam_Pbuffer", &N::lam_Pbuffer),
        F("lam_Pbuffer_0", &N::lam_Pbuffer_0),
        F("Atm_N_input_coeff", &N::Atm_N_input_coeff),
        F("lam_P", &N::lam_p),
        F("fNuLitter_0", &N::fNuLitter_0),
        F("fNuDung_0", &N::fNuDung_0),
        F("fNuBM", &N::fNuBM),
        F("Nu_top", &N::Nu_top),
        F("Nu_zh", &N::Nu_zh),
        F("Nu_q", &N::Nu_q),
        F("Nu_b", &N::Nu_b),
        F("Nu_d", &N::Nu_d),
        F("Nu_sig", &N::Nu_sig),
        F("NuAd_mx", &N::NuAd_mx),
        F("NuAd_al", &N::NuAd_al),
        F("Cppm0_0", &N::Cppm0_0),
        F("Cppm0_b", &N::Cppm0_b),
        F("Cppm0_zh", &N::Cppm0_zh),
        F("Cppm0_q", &N::Cppm0_q),
        F("fNuOrg_0", &N::fNuOrg_0),
    };
    return t;
}

// The plant kind of a slot or set: "PlantKind" from the given build on, else "PlantPasture"
// (absent meaning pasture). False when the kind element that the build calls for is missing.
bool ReadPlantKind(XmlNode n, int build, int buildOfKind, int& kind) {
    if (build >= buildOfKind) {
        if (Child(n, "PlantKind") == nullptr) return false;
        ReadXmlInteger(n, "PlantKind", kind);
        CheckRange(n, "PlantKind", kind, kPlantKindPasture, kPlantKindCrop);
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

// A preset number must be one of the model's presets of that kind.
int LastPreset(const std::vector<std::string>& presetNames) {
    return static_cast<int>(presetNames.size()) - 1;
}

}  // namespace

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
    if (!ReadPlantKind(type, ctx.build, 140, kind)) return 3;
    auto p = std::make_unique<TQXPlant>(0, kind);
    if (notes != nullptr) {
        std::string text = p->Notes();
        ReadXmlString(notes, "Notes", text);
        p->SetNotes(text);
    }
    int cropKind = p->CropKind();
    ReadXmlInteger(type, "CropKind", cropKind);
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
    p->Pleaf->SetParams(lp);
    TPlantParams pp = p->Params();
    ReadFields(params, pp, PlantParamsTable(), ctx);
    if (ctx.build < 108) pp.GrazePref_live = 1.0f;
    p->SetParams(pp);
    plant = std::move(p);
    return 0;
}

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
    if (parsed && minor > 2) ReadXmlSingle(params, "disp_coeff", wp.disp_coeff, fs);
    water.SetParams(wp);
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
        ReadPlantKind(slot, kindBuild, 141, kind);
        if (type != 0 && !ValidPlantType(kind, type))
            Refuse(PathOf(slot, "PlantType"),
                   "plant type " + std::to_string(type) + " (after renumbering) is not a " +
                       (kind == kPlantKindPasture ? "pasture" : "crop") + " of the model");
        auto p = std::make_unique<TQXPlant>(type, kind);
        if (type == 0) ReadPlantSet(Child(slot, "qxPlant"), plantProps[i], p, fs);
        paddock.Plant(i).Assign(p.get());
    }

    int waterType = 0;
    ReadXmlInteger(soilWater, "WaterType", waterType);
    CheckRange(soilWater, "WaterType", waterType, 0, LastPreset(paddock.Water().Names()));
    TQXwater w(waterType);
    if (waterType == 0) ReadWaterSet(Child(soilWater, "qxWater"), waterProps, w, fs);
    paddock.Water().Assign(&w);

    if (soilNutrient != nullptr) {
        int nuType = 0;
        ReadXmlInteger(soilNutrient, "NutrientType", nuType);
        CheckRange(soilNutrient, "NutrientType", nuType, 0, LastPreset(paddock.Nutrient().Names()));
        TQXnutrient n(nuType);
        if (nuType == 0) ReadNutrientSet(Child(soilNutrient, "qxNutrient"), nutrientProps, n, fs);
        paddock.Nutrient().Assign(&n);
    }
    return 0;
}

}  // namespace app
