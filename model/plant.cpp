#include "model/plant.h"

#include <algorithm>
#include <cmath>

#include "model/routines.h"

namespace model {

TQXPlant::TQXPlant(int plantType, int plantKind) : FTstress(std::make_unique<TPlantTstress>()) {
    if ((plantKind == kPlantKindPasture || plantKind == kPlantKindCrop) && !ValidPlantType(plantKind, plantType))
        throw rtl::EArgumentError("No plant type " + std::to_string(plantType) +
                                  (plantKind == kPlantKindPasture ? " among the pastures" : " among the crops"));
    FFirstDay = true;
    FPlantKind = plantKind;
    FNotes = "empty";
    FPlantType = plantType;
    FNames = PlantNames(plantKind, false);
    FFullNames = PlantNames(plantKind, true);
    if (plantKind == kPlantKindPasture || plantKind == kPlantKindCrop) {
        FAnnual = plantKind == kPlantKindCrop;
        FLegume = false;
        FC3 = PlantTypeIsC3(plantKind, plantType);
    } else {
        FC3 = false;
    }
    FParams.fN_ref = FC3 ? 0.0888889f : 0.0666667f;
    FParams.T_ref = FC3 ? 20.0f : 25.0f;
    Pleaf = std::make_unique<TPleaf>(FC3);
    // The class is final, so these calls reach this class's own operations.
    SetDefEnv();
    SetDefs();
    FTstress->Tstress_low.fill(1.0f);
    FTstress->Tstress_high.fill(1.0f);
    // The paddock hands down the real options.
    FZTOptions.IncludeSoilWater = false;
    FZTOptions.IncludeNutrient = false;
    Init(1);
}

TQXPlant::~TQXPlant() = default;

void TQXPlant::Assign(const TQXclass* source) {
    TQXclass::Assign(source);
    const auto* s = dynamic_cast<const TQXPlant*>(source);
    if (s == nullptr || s == this) return;
    FPlantKind = s->FPlantKind;
    FPlantType = s->FPlantType;
    FNotes = s->FNotes;
    FCropKind = s->FCropKind;
    FNames = s->FNames;
    FFullNames = s->FFullNames;
    FVars = s->FVars;
    *FTstress = *s->FTstress;
    FParams = s->FParams;
    FWaterParams = s->FWaterParams;
    FCanopyParams = s->FCanopyParams;
    FEnv = s->FEnv;
    FAnnual = s->FAnnual;
    FLegume = s->FLegume;
    FC3 = s->FC3;
    Ffn_trample = s->Ffn_trample;
    Fcount = s->Fcount;
    FdL = s->FdL;
    FImplementMono = s->FImplementMono;
    Pleaf->Assign(s->Pleaf.get());
    FPhase = s->FPhase;
    veg_day_count = s->veg_day_count;
    rep_day_count = s->rep_day_count;
    vern_day_count = s->vern_day_count;
    germ_day_count = s->germ_day_count;
    vern_Tsum_count = s->vern_Tsum_count;
    veg2se_Tsum_count = s->veg2se_Tsum_count;
    se2b_Tsum_count = s->se2b_Tsum_count;
    b2a_Tsum_count = s->b2a_Tsum_count;
    a2sd_Tsum_count = s->a2sd_Tsum_count;
    sd2m_Tsum_count = s->sd2m_Tsum_count;
    veg2a_Tsum_count = s->veg2a_Tsum_count;
    a2m_Tsum_count = s->a2m_Tsum_count;
    fVeg = s->fVeg;
    fRep = s->fRep;
    Lmx_Wr = s->Lmx_Wr;
    rho_shoot = s->rho_shoot;
    flux_leaf = s->flux_leaf;
    flux_sheath = s->flux_sheath;
    flux_root = s->flux_root;
    Nu_avail = s->Nu_avail;
    nu_remob_leaf = s->nu_remob_leaf;
    nu_remob_sheath = s->nu_remob_sheath;
    nu_remob_root = s->nu_remob_root;
}

void TQXPlant::SetDefs() {
    TQXclass::SetDefs();
    ApplyCommonPlantDefaults(FParams);
    FdL = 0.1f;
    FImplementMono = false;

    TPleaf_Params leaf = Pleaf->Params();
    TPlantSetTarget target(FParams, leaf);
    target.Annual = FAnnual;
    target.Legume = FLegume;
    target.CropKind = FCropKind;
    target.Notes = FNotes;
    ApplySpeciesSet(FPlantKind, FPlantType, target);
    FAnnual = target.Annual;
    FLegume = target.Legume;
    FCropKind = target.CropKind;
    FNotes = target.Notes;
    if (target.leafChanged) Pleaf->SetParams(leaf);
    SetParams(FParams);
}

void TQXPlant::SetDefEnv() {
    TPlant_env e{};
    e.DayLength = 50400.0f;
    e.JsPPF = 525.0f;
    e.JdPPF = 225.0f;
    e.Tday = 22.0f;
    e.Tnight = 22.0f - 10.0f;
    e.C = 380.0f;
    SetEnv(e);
}

namespace {
// Applies an extra set to a plant's parameters, leaf and traits.
template <class Fn>
void ApplyToPlant(TPlantParams& params, TPleaf& leafComponent, bool& annual, bool& legume, int& cropKind,
                  std::string& notes, Fn&& apply) {
    TPleaf_Params leaf = leafComponent.Params();
    TPlantSetTarget target(params, leaf);
    target.Annual = annual;
    target.Legume = legume;
    target.CropKind = cropKind;
    target.Notes = notes;
    apply(target);
    annual = target.Annual;
    legume = target.Legume;
    cropKind = target.CropKind;
    notes = target.Notes;
    if (target.leafChanged) leafComponent.SetParams(leaf);
}
}  // namespace

void TQXPlant::SetDefs_Tree(Single cover) {
    // Only the parameters change: the paddock hands the tree its soil, water and root
    // distribution afterwards.
    ApplyTreeSet(FParams, cover);
}

void TQXPlant::SetDefs_Ryegrass_P_5_3_x() {
    ApplyToPlant(FParams, *Pleaf, FAnnual, FLegume, FCropKind, FNotes, [](TPlantSetTarget& t) {
        ApplyExtraPlantSet(TExtraPlantSet::Ryegrass_P_5_3_x, t);
    });
}

void TQXPlant::SetDefs_WhiteClover_5_3_x() {
    ApplyToPlant(FParams, *Pleaf, FAnnual, FLegume, FCropKind, FNotes, [](TPlantSetTarget& t) {
        ApplyExtraPlantSet(TExtraPlantSet::WhiteClover_5_3_x, t);
    });
}

int TQXPlant::RootLayerLimit(Single depth) const {
    // Roots never reach below the layers the soil uses, so their turnover always lands in soil.
    return std::min(LayerB(depth), FSoilParams.NoSoilLayers);
}

void TQXPlant::SetParams(const TPlantParams& value) {
    FParams = value;
    DerivePlantParams(FParams);
    FVars.Wr_depth = FParams.Wr_depth_mx;
    Lmx_Wr = RootLayerLimit(FParams.Wr_depth_mx);
    SetWaterParams(FWaterParams);
    SetEnv(FEnv);
    TPleaf_Params leaf = Pleaf->Params();
    leaf.fN_Pm_mx = FParams.fNu_leaf_opt[elN];
    Pleaf->SetParams(leaf);
}

void TQXPlant::SetWaterParams(const TPlant_WaterParams& value) {
    FWaterParams = value;
    const int deepest = CapLayer(LayerB(FParams.Wr_depth_mx));
    TPlant_WaterParams& w = FWaterParams;
    for (int L = 1; L <= deepest; ++L)
        w.thR[L] = static_cast<Single>(w.thW[L] + (static_cast<Extended>(w.thFC[L]) - w.thW[L]) * FParams.th_r_coeff);
}

void TQXPlant::SetEnv(const TPlant_env& value) {
    FEnv = value;
    Pleaf->SetEnv(TPleaf_env{Pleaf->Env().PPF, FEnv.Tday, FEnv.C});
    // While this stays true the leaf area follows the day's CO2 factor.
    if (FFirstDay) CalcPlantVars();
}

void TQXPlant::SetC3(bool value) {
    FC3 = value;
    Pleaf = std::make_unique<TPleaf>(value);
}

void TQXPlant::Init(int NoSp) {
    if (FAnnual) {
        FVars = TPlantVars{};
        ResetPhase();
        FPhase = 0;
    } else {
        InitVars(NoSp);
    }
    FFirstDay = true;
}

void TQXPlant::SetOptimumNitrogen() {
    TPlantVars& v = FVars;
    const TPlantParams& p = FParams;
    const Single leafN = p.fNu_leaf_opt[elN], sheathN = p.fNu_sheath_opt[elN];
    for (int k = 1; k <= 3; ++k) {
        v.Wleaf_ar[elN][k] = v.Wleaf_ar[elC][k] * leafN;
        v.Wsheath_ar[elN][k] = v.Wsheath_ar[elC][k] * sheathN;
    }
    v.Wleaf_ar[elN][4] = v.Wleaf_ar[elC][4] * (0.5f * leafN);
    v.Wsheath_ar[elN][4] = v.Wsheath_ar[elC][4] * (0.5f * sheathN);
    v.Wroot[elN] = v.Wroot[elC] * p.fNu_root_opt[elN];
    v.fNu_leaf_live[elN] = leafN;
    v.fNu_leaf_dead[elN] = 0.5f * leafN;
    v.fNu_sheath_live[elN] = sheathN;
    v.fNu_sheath_dead[elN] = 0.5f * sheathN;
    v.fNu_root[elN] = p.fNu_root_opt[elN];
    v.fNu_shoot_live[elN] = leafN;
    v.fNu_shoot_dead[elN] = 0.5f * leafN;
    Extended live = 0, dead = 0;
    for (int k = 1; k <= 3; ++k) live += static_cast<Extended>(v.Wleaf_ar[elN][k]) + v.Wsheath_ar[elN][k];
    dead = static_cast<Extended>(v.Wleaf_ar[elN][4]) + v.Wsheath_ar[elN][4];
    v.Wshoot_live[elN] = static_cast<Single>(live);
    v.Wshoot_dead[elN] = static_cast<Single>(dead);
    v.Wshoot[elN] = static_cast<Single>(live + dead + v.Wgrain[elN]);
    v.fNu_shoot[elN] = v.Wshoot[elC] > 0 ? static_cast<Single>(static_cast<Extended>(v.Wshoot[elN]) / v.Wshoot[elC]) : 0.0f;
}

void TQXPlant::InitVars(int NoSp) {
    // A paddock shares its initial biomass among at least one species.
    const Extended n = std::max(1, NoSp);
    TPlantVars& v = FVars;
    const TPlantParams& p = FParams;
    v = TPlantVars{};
    FPhase = 2;
    veg_day_count = 0;
    rep_day_count = 0;
    fVeg = 1;
    fRep = 0;
    rho_leaf = p.rho_leaf_0;
    rho_sheath = 1 - rho_leaf;
    rho_grain = 0;
    FLeafStage = 3;

    v.Wshoot_live[elC] = static_cast<Single>(static_cast<Extended>(p.Wsh_0) * p.fLive_0 / n);
    v.Wshoot_dead[elC] = static_cast<Single>(p.Wsh_0 / n - v.Wshoot_live[elC]);
    v.Wroot[elC] = static_cast<Single>(p.Wr_0 / n);
    v.Wleaf_live[elC] = rho_leaf * v.Wshoot_live[elC];
    v.Wsheath_live[elC] = static_cast<Single>((1 - static_cast<Extended>(rho_leaf)) * v.Wshoot_live[elC]);
    v.Wleaf_dead[elC] = rho_leaf * v.Wshoot_dead[elC];
    v.Wsheath_dead[elC] = static_cast<Single>((1 - static_cast<Extended>(rho_leaf)) * v.Wshoot_dead[elC]);
    for (int k = 1; k <= 3; ++k) {
        v.Wleaf_ar[elC][k] = static_cast<Single>(v.Wleaf_live[elC] / 3.0L);
        v.Wsheath_ar[elC][k] = static_cast<Single>(v.Wsheath_live[elC] / 3.0L);
    }
    v.Wleaf_ar[elC][4] = v.Wleaf_dead[elC];
    v.Wsheath_ar[elC][4] = v.Wsheath_dead[elC];
    v.Wshoot[elC] = v.Wshoot_live[elC] + v.Wshoot_dead[elC];
    SetOptimumNitrogen();

    v.Wr_depth = p.Wr_depth_mx;
    v.GLF = 1;
    v.GLF_water = 1;
    v.GLF_Nu[elN] = 1;
    rho_shoot = p.rho_shoot_ref;
    v.TotInputs = TElArrayS{};
    v.TotOutputs = TElArrayS{};
    v.Balance = TElArrayS{};
    CalcPlantVars();
    SetRootDistnArray();
}

void TQXPlant::ResetPhase() {
    TPlantVars& v = FVars;
    const TPlantParams& p = FParams;
    FPhase = 2;
    veg_day_count = 0;
    rep_day_count = 0;
    fVeg = 1;
    fRep = 0;
    rho_leaf = p.rho_leaf_0;
    FLeafStage = 3;
    v.Wroot[elC] = 0;
    v.Wroot[elN] = 0;
    v.Wr_depth = p.Wr_depth_0_annual;
    SetOptimumNitrogen();
    v.GLF = 1;
    v.GLF_water = 1;
    v.GLF_Nu[elN] = 1;
    rho_shoot = p.rho_shoot_ref;
    v.TotInputs = TElArrayS{};
    v.TotOutputs = TElArrayS{};
    v.Balance = TElArrayS{};
    CalcPlantVars();
    SetRootDistnArray();
}

namespace {
// A ratio of two masses, or the fallback when the divisor holds no real mass.
Single Ratio(Single num, Single den, Single fallback) {
    if (den <= 1e-10f) return fallback;
    return static_cast<Single>(static_cast<Extended>(num) / den);
}
}  // namespace

void TQXPlant::CalcPlantVars() {
    TPlantVars& v = FVars;
    const TPlantParams& p = FParams;
    const bool nutrients = NutrientsOn();
    for (int el : {elC, elN}) {
        if (el == elN && !nutrients) break;
        v.Wleaf_live[el] = v.Wleaf_ar[el][1] + v.Wleaf_ar[el][2] + v.Wleaf_ar[el][3];
        v.Wsheath_live[el] = v.Wsheath_ar[el][1] + v.Wsheath_ar[el][2] + v.Wsheath_ar[el][3];
        v.Wleaf_dead[el] = v.Wleaf_ar[el][4];
        v.Wsheath_dead[el] = v.Wsheath_ar[el][4];
        v.Wleaf[el] = v.Wleaf_live[el] + v.Wleaf_dead[el];
        v.Wsheath[el] = v.Wsheath_live[el] + v.Wsheath_dead[el];
        v.Wshoot_live[el] = v.Wleaf_live[el] + v.Wsheath_live[el];
        v.Wshoot_dead[el] = v.Wleaf_dead[el] + v.Wsheath_dead[el];
        v.Wshoot[el] = v.Wshoot_live[el] + v.Wshoot_dead[el] + v.Wgrain[el];
    }
    if (nutrients) {
        for (int el = elN; el <= elK; ++el) {
            if (!FZTOptions.ElActive[el]) continue;
            v.fNu_leaf_live[el] = Ratio(v.Wleaf_live[el], v.Wleaf_live[elC], p.fNu_leaf_opt[el]);
            v.fNu_leaf_dead[el] = Ratio(v.Wleaf_dead[el], v.Wleaf_dead[elC], 0.5f * p.fNu_leaf_opt[el]);
            v.fNu_sheath_live[el] = Ratio(v.Wsheath_live[el], v.Wsheath_live[elC], p.fNu_sheath_opt[el]);
            v.fNu_sheath_dead[el] = Ratio(v.Wsheath_dead[el], v.Wsheath_dead[elC], 0.5f * p.fNu_sheath_opt[el]);
            // The shoot ratios fall back when either mass is empty.
            v.fNu_shoot[el] = v.Wshoot[el] <= 1e-10f ? 0.75f * p.fNu_leaf_opt[el]
                                                     : Ratio(v.Wshoot[el], v.Wshoot[elC], 0.75f * p.fNu_leaf_opt[el]);
            v.fNu_shoot_live[el] = v.Wshoot_live[el] <= 1e-10f
                                       ? p.fNu_leaf_opt[el]
                                       : Ratio(v.Wshoot_live[el], v.Wshoot_live[elC], p.fNu_leaf_opt[el]);
            v.fNu_shoot_dead[el] = v.Wshoot_dead[el] <= 1e-10f
                                       ? 0.5f * p.fNu_leaf_opt[el]
                                       : Ratio(v.Wshoot_dead[el], v.Wshoot_dead[elC], 0.5f * p.fNu_leaf_opt[el]);
            v.fNu_root[el] = Ratio(v.Wroot[el], v.Wroot[elC], 0.0f);
        }
    }
    v.digF_live = p.digF_live_GLFw1;
    CalcLAI();
}

void TQXPlant::CalcLAI() {
    TPlantVars& v = FVars;
    // Leaves grown at high CO2 are thicker.
    const Extended s = FParams.sigma_ref / std::sqrt(static_cast<Extended>(Pleaf->fC()));
    v.LAI_live = static_cast<Single>(
        s * (static_cast<Extended>(v.Wleaf_ar[elC][1]) + v.Wleaf_ar[elC][2] + v.Wleaf_ar[elC][3]));
    v.LAI_dead = static_cast<Single>(s * v.Wleaf_ar[elC][4]);
    v.LAI_tot = v.LAI_live + v.LAI_dead;
}

Single TQXPlant::fn_RootDistn(Single z) const {
    const TPlantParams& p = FParams;
    const Extended r = static_cast<Extended>(z) * p.Wr_depth_mx / (static_cast<Extended>(FVars.Wr_depth) * p.Wr_depth_zh);
    return static_cast<Single>(1 / (1 + std::pow(r, static_cast<Extended>(p.Wr_depth_q))));
}

void TQXPlant::SetRootDistnArray() {
    TPlantVars& v = FVars;
    v.fWr_L.fill(0);
    v.Wr_L.fill(0);
    const int deepest = CapLayer(Lmx_Wr);
    Extended sum = 0;
    for (int L = 1; L <= deepest; ++L) {
        v.fWr_L[L] = fn_RootDistn(FSoilParams.zm[L]);
        sum += v.fWr_L[L];
    }
    if (sum <= 0) {
        v.fWr_L.fill(0);
        return;
    }
    const Single roots = std::max(FParams.Wr_0_annual, v.Wroot[elC]);
    for (int L = 1; L <= deepest; ++L) {
        v.fWr_L[L] = static_cast<Single>(v.fWr_L[L] / sum);
        v.Wr_L[L] = roots * v.fWr_L[L];
    }
}

}  // namespace model
