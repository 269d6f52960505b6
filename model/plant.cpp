/*
 * Simulates one plant species day by day as carbon and nitrogen held in four leaf cohorts, four
 * sheath cohorts, roots and grain. SetToday opens the day: it clears the totals, sets the growth
 * shares and turnover rates, advances the phase and notes the opening mass. RunOneDay then goes
 * from water to photosynthesis, turnover, nitrogen uptake and new pools, and CalcMassBalance
 * compares the result with the opening. Cuts, grazing, harvest and sowing change the same pools
 * and book what leaves in TotOutputs. Live and dead masses, ratios and leaf area are derived from
 * the cohorts, so CalcPlantVars must follow a change to them.
 */
#include "model/plant.h"

#include <algorithm>
#include <cmath>

#include "model/day_cancel.h"
#include "model/routines.h"
#include "platform/rtl/dates.h"

namespace model {

// Only pasture and crop types are checked against the known types; other kinds pass with whatever
// type number they bring. The order inside matters: FC3 decides which leaf is built, and the leaf
// must exist before the environment and parameters are set, because both setters write to it.
TQXPlant::TQXPlant(int plantType, int plantKind) : FTstress(std::make_unique<TPlantTstress>()) {
    if ((plantKind == kPlantKindPasture || plantKind == kPlantKindCrop) &&
        !ValidPlantType(plantKind, plantType))
        throw rtl::EArgumentError(
            "No plant type " + std::to_string(plantType) +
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
    // CalcPhys divides maintenance respiration by fN_ref and scales it to reach its reference rate
    // at T_ref, so the two values are chosen together by leaf type.
    FParams.fN_ref = FC3 ? 0.0888889f : 0.0666667f;
    FParams.T_ref = FC3 ? 20.0f : 25.0f;
    Pleaf = std::make_unique<TPleaf>(FC3);
    // The class is final, so these calls reach this class's own operations.
    SetDefEnv();
    // Comes after SetDefEnv because SetParams, at its end, hands FEnv on to the leaf again.
    SetDefs();
    // The paddock hands down the real options.
    FZTOptions.IncludeSoilWater = false;
    FZTOptions.IncludeNutrient = false;
    // One species, so a perennial starts with the whole initial biomass rather than a share of it.
    Init(1);
}

TQXPlant::~TQXPlant() = default;

// Copies the base part first, then this class's state. A source that is null or of another class
// stops after the base part. The stress factors and the leaf are copied into this plant's own
// objects, so the two plants don't share them.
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
    FRootsAtReset = s->FRootsAtReset;
}

// Layers the parameters from general to particular: the base class, the common plant values, then
// the species set, which may overwrite the common ones. SetParams comes last because it derives
// further values from the finished set.
void TQXPlant::SetDefs() {
    TQXclass::SetDefs();
    ApplyCommonPlantDefaults(FParams);
    FdL = 0.1f;
    FImplementMono = false;

    ApplyToPlant([this](TPlantSetTarget& t) { ApplySpeciesSet(FPlantKind, FPlantType, t); });
    SetParams(FParams);
}

// Gives a mild day to work with until a real one is set. DayLength is in seconds, so 50400 is a
// day of 14 hours. Members not named here are value-initialised.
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

// Lets a parameter set edit the plant through one target object. The flags and notes are copied in
// before the call and back afterwards, so a set that leaves them alone keeps the present ones.
// Nothing is derived here, so callers follow it with SetParams.
void TQXPlant::ApplyToPlant(const std::function<void(TPlantSetTarget&)>& apply) {
    TPleaf_Params leaf = Pleaf->Params();
    TPlantSetTarget target(FParams, leaf);
    target.Annual = FAnnual;
    target.Legume = FLegume;
    target.CropKind = FCropKind;
    target.Notes = FNotes;
    apply(target);
    FAnnual = target.Annual;
    FLegume = target.Legume;
    FCropKind = target.CropKind;
    FNotes = target.Notes;
    // Leaf changes reach the leaf through its own parameter setter.
    if (target.leafChanged) Pleaf->SetParams(leaf);
}

void TQXPlant::SetDefs_Tree(Single cover) {
    // Only the parameters change: the paddock hands the tree its soil, water and root
    // distribution afterwards.
    ApplyTreeSet(FParams, cover);
}

// Lays the set over the present parameters rather than over fresh defaults. The starting leaf
// share is then made equal to the share used for new growth, and SetParams derives the rest.
void TQXPlant::SetDefs_Ryegrass_P_5_3_x() {
    ApplyToPlant([](TPlantSetTarget& t) { ApplyExtraPlantSet(TExtraPlantSet::Ryegrass_P_5_3_x, t); });
    FParams.rho_leaf_0 = FParams.rho_leaf_ref;
    SetParams(FParams);
}

// Takes the same steps as the ryegrass set above, with the same need for SetParams at the end.
void TQXPlant::SetDefs_WhiteClover_5_3_x() {
    ApplyToPlant([](TPlantSetTarget& t) { ApplyExtraPlantSet(TExtraPlantSet::WhiteClover_5_3_x, t); });
    FParams.rho_leaf_0 = FParams.rho_leaf_ref;
    SetParams(FParams);
}

int TQXPlant::RootLayerLimit(Single depth) const {
    // Roots never reach below the layers the soil uses, so their turnover always lands in soil.
    return std::min(LayerB(depth), FSoilParams.NoSoilLayers);
}

// Limits the stored Lmx_Wr again by the present soil, which may have changed since it was set.
// With Lmx_Wr 30 and 20 soil layers it gives 20. A negative count becomes 0, so loops over the
// root layers simply don't run.
int TQXPlant::RootLayers() const {
    return std::max(0, std::min({Lmx_Wr, FSoilParams.NoSoilLayers, kMaxLayers}));
}

// Installs a parameter set and refreshes what depends on it; `value` may be FParams itself.
// Derivation comes first because the root depth, the water limits and the leaf read its results.
// It also puts the roots at their greatest depth, so an annual's current depth must be set after
// this call, not before.
void TQXPlant::SetParams(const TPlantParams& value) {
    FParams = value;
    DerivePlantParams(FParams);
    FVars.Wr_depth = FParams.Wr_depth_mx;
    Lmx_Wr = RootLayerLimit(FParams.Wr_depth_mx);
    SetWaterParams(FWaterParams);
    SetEnv(FEnv);
    TPleaf_Params leaf = Pleaf->Params();
    // The leaf model takes its reference nitrogen from the plant's optimum, so both judge leaf
    // nitrogen by the same value.
    leaf.fN_Pm_mx = FParams.fNu_leaf_opt[elN];
    Pleaf->SetParams(leaf);
}

// Stores the soil water limits and fills thR, the content at which transpiration reaches its full
// rate. It lies between thW and thFC by the fraction th_r_coeff: with 0.10, 0.30 and 0.5 it is
// 0.20. Only layers down to the greatest root depth are filled. A change of th_r_coeff or of that
// depth needs this call again, which SetParams makes.
void TQXPlant::SetWaterParams(const TPlant_WaterParams& value) {
    FWaterParams = value;
    const int deepest = CapLayer(LayerB(FParams.Wr_depth_mx));
    TPlant_WaterParams& w = FWaterParams;
    for (int L = 1; L <= deepest; ++L)
        w.thR[L] = static_cast<Single>(w.thW[L] +
                                       (static_cast<Extended>(w.thFC[L]) - w.thW[L]) * FParams.th_r_coeff);
}

// The leaf keeps its own light level here and takes only the day temperature and CO2; LeafPg sets
// the light for each canopy layer later.
void TQXPlant::SetEnv(const TPlant_env& value) {
    FEnv = value;
    Pleaf->SetEnv(TPleaf_env{Pleaf->Env().PPF, FEnv.Tday, FEnv.C});
    // While this stays true the leaf area follows the day's CO2 factor.
    if (FFirstDay) CalcPlantVars();
}

// Replaces the leaf with a new one of the given type, so parameters and environment set on the old
// leaf are gone. The plant's own fN_ref and T_ref stay as they are.
void TQXPlant::SetC3(bool value) {
    FC3 = value;
    Pleaf = std::make_unique<TPleaf>(value);
}

// An annual starts empty and in phase 0, in which Grows() is false; other plants start with their
// initial biomass.
void TQXPlant::Init(int NoSp) {
    FRootsAtReset = TElLayerArrayS{};
    if (FAnnual) {
        FVars = TPlantVars{};
        // ResetPhase puts the plant in phase 2, so the phase is set to 0 after it. With the
        // variables just cleared there are no roots for it to kill.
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
    // The live and dead shoot ratios simply take the leaf's value, while the whole shoot's ratio
    // below comes from the masses.
    v.fNu_shoot_live[elN] = leafN;
    v.fNu_shoot_dead[elN] = 0.5f * leafN;
    Extended live = 0, dead = 0;
    for (int k = 1; k <= 3; ++k) live += static_cast<Extended>(v.Wleaf_ar[elN][k]) + v.Wsheath_ar[elN][k];
    dead = static_cast<Extended>(v.Wleaf_ar[elN][4]) + v.Wsheath_ar[elN][4];
    v.Wshoot_live[elN] = static_cast<Single>(live);
    v.Wshoot_dead[elN] = static_cast<Single>(dead);
    v.Wshoot[elN] = static_cast<Single>(live + dead + v.Wgrain[elN]);
    v.fNu_shoot[elN] =
        v.Wshoot[elC] > 0 ? static_cast<Single>(static_cast<Extended>(v.Wshoot[elN]) / v.Wshoot[elC]) : 0.0f;
}

// Builds an established plant in phase 2 from the initial shoot and root mass, shared evenly among
// the species. Only carbon is divided up here; the nitrogen follows from it.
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

    // With Wsh_0 0.3, fLive_0 0.8 and two species, each plant gets 0.12 live and, as the remainder
    // of its 0.15, 0.03 dead.
    v.Wshoot_live[elC] = static_cast<Single>(static_cast<Extended>(p.Wsh_0) * p.fLive_0 / n);
    v.Wshoot_dead[elC] = static_cast<Single>(p.Wsh_0 / n - v.Wshoot_live[elC]);
    v.Wroot[elC] = static_cast<Single>(p.Wr_0 / n);
    v.Wleaf_live[elC] = rho_leaf * v.Wshoot_live[elC];
    v.Wsheath_live[elC] = static_cast<Single>((1 - static_cast<Extended>(rho_leaf)) * v.Wshoot_live[elC]);
    v.Wleaf_dead[elC] = rho_leaf * v.Wshoot_dead[elC];
    v.Wsheath_dead[elC] = static_cast<Single>((1 - static_cast<Extended>(rho_leaf)) * v.Wshoot_dead[elC]);
    // Live tissue starts evenly spread over cohorts 1 to 3, while cohort 4 holds the dead. A live
    // leaf mass of 0.084 gives 0.028 to each.
    for (int k = 1; k <= 3; ++k) {
        v.Wleaf_ar[elC][k] = static_cast<Single>(v.Wleaf_live[elC] / 3.0L);
        v.Wsheath_ar[elC][k] = static_cast<Single>(v.Wsheath_live[elC] / 3.0L);
    }
    v.Wleaf_ar[elC][4] = v.Wleaf_dead[elC];
    v.Wsheath_ar[elC][4] = v.Wsheath_dead[elC];
    v.Wshoot[elC] = v.Wshoot_live[elC] + v.Wshoot_dead[elC];
    SetOptimumNitrogen();

    v.Wr_depth = p.Wr_depth_mx;
    RestartGrowth();
}

// Lifts all growth limits and clears the day's totals, then rebuilds the derived values. The
// caller must have set the cohorts, Wroot and Wr_depth first, since the root distribution at the
// end depends on them. SetToday takes its opening balance after phenology, so a restart during
// phenology doesn't upset it.
void TQXPlant::RestartGrowth() {
    TPlantVars& v = FVars;
    v.GLF = 1;
    v.GLF_water = 1;
    v.GLF_Nu[elN] = 1;
    rho_shoot = FParams.rho_shoot_ref;
    v.TotInputs = TElArrayS{};
    v.TotOutputs = TElArrayS{};
    v.Balance = TElArrayS{};
    CalcPlantVars();
    SetRootDistnArray();
}

// Returns an annual to the start of vegetative growth. The shoot stays as it is, but the old roots
// die and rooting begins again at the annual starting depth.
void TQXPlant::ResetPhase() {
    TPlantVars& v = FVars;
    const TPlantParams& p = FParams;
    FPhase = 2;
    veg_day_count = 0;
    rep_day_count = 0;
    fVeg = 1;
    fRep = 0;
    rho_leaf = p.rho_leaf_0;
    // The shares of new growth must still add up to one, or the day's growth would leave the
    // balance: crops have no rho_leaf_0 of their own.
    rho_sheath = 1 - rho_leaf - rho_grain;
    FLeafStage = 3;
    // Must precede the new depth and RestartGrowth: the dead roots are laid down by the old
    // distribution, which RestartGrowth overwrites.
    RootsDieAtReset();
    v.Wr_depth = p.Wr_depth_0_annual;
    // The shoot keeps its nitrogen with its carbon: setting it afresh from the carbon would make or
    // destroy nitrogen. Without nutrients only the optimum ratios that it sets are used.
    if (!NutrientsOn()) SetOptimumNitrogen();
    RestartGrowth();
}

// Moves the root mass into FRootsAtReset by layer, from where UpdatePools sends it to the soil the
// same day. Amounts are added, so a second reset on one day keeps the first one's roots. Without
// nutrients the nitrogen is just dropped, since none is balanced.
void TQXPlant::RootsDieAtReset() {
    TPlantVars& v = FVars;
    const int layers = std::min(FSoilParams.NoSoilLayers, kMaxLayers);
    Extended spread = 0;
    // Dividing by this sum places all the roots even if the shares don't add up to one within the
    // soil. Shares of 0.6 and 0.3 with 0.09 of roots give 0.06 and 0.03.
    for (int L = 1; L <= layers; ++L) spread += v.fWr_L[L];
    for (int el : {elC, elN}) {
        if (el == elN && !NutrientsOn()) {
            v.Wroot[el] = 0;
            break;
        }
        if (v.Wroot[el] == 0) continue;
        if (spread > 0) {
            for (int L = 1; L <= layers; ++L)
                FRootsAtReset[el][L] = static_cast<Single>(
                    FRootsAtReset[el][L] + static_cast<Extended>(v.Wroot[el]) * v.fWr_L[L] / spread);
        } else {
            // Roots with no distribution left lie in the top layer.
            FRootsAtReset[el][1] += v.Wroot[el];
        }
        v.Wroot[el] = 0;
    }
}

namespace {
// A ratio of two masses, or the fallback when the divisor holds no real mass.
Single Ratio(Single num, Single den, Single fallback) {
    if (den <= 1e-10L) return fallback;
    return static_cast<Single>(static_cast<Extended>(num) / den);
}
}  // namespace

// Rebuilds the masses, ratios and leaf area from the cohorts and the grain. Masses are summed for
// carbon, and for nitrogen when nutrients are on. Methods that change a cohort call it before
// anyone reads a derived value.
void TQXPlant::CalcPlantVars() {
    TPlantVars& v = FVars;
    const TPlantParams& p = FParams;
    const bool nutrients = NutrientsOn();
    for (int el : {elC, elN}) {
        if (el == elN && !nutrients) break;
        auto sum3 = [](const RArray<Single, 1, 4>& w) {
            return static_cast<Single>(static_cast<Extended>(w[1]) + w[2] + w[3]);
        };
        v.Wleaf_live[el] = sum3(v.Wleaf_ar[el]);
        v.Wsheath_live[el] = sum3(v.Wsheath_ar[el]);
        v.Wleaf_dead[el] = v.Wleaf_ar[el][4];
        v.Wsheath_dead[el] = v.Wsheath_ar[el][4];
        v.Wleaf[el] = v.Wleaf_live[el] + v.Wleaf_dead[el];
        v.Wsheath[el] = v.Wsheath_live[el] + v.Wsheath_dead[el];
        v.Wshoot_live[el] = v.Wleaf_live[el] + v.Wsheath_live[el];
        v.Wshoot_dead[el] = v.Wleaf_dead[el] + v.Wsheath_dead[el];
        // Grain counts in the whole shoot but in neither its live nor its dead part, so Wshoot can
        // exceed the sum of the two.
        v.Wshoot[el] =
            static_cast<Single>(static_cast<Extended>(v.Wshoot_live[el]) + v.Wshoot_dead[el] + v.Wgrain[el]);
    }
    if (nutrients) {
        for (int el = elN; el <= elK; ++el) {
            if (!FZTOptions.ElActive[el]) continue;
            v.fNu_leaf_live[el] = Ratio(v.Wleaf_live[el], v.Wleaf_live[elC], p.fNu_leaf_opt[el]);
            v.fNu_leaf_dead[el] = Ratio(v.Wleaf_dead[el], v.Wleaf_dead[elC], 0.5f * p.fNu_leaf_opt[el]);
            v.fNu_sheath_live[el] = Ratio(v.Wsheath_live[el], v.Wsheath_live[elC], p.fNu_sheath_opt[el]);
            v.fNu_sheath_dead[el] =
                Ratio(v.Wsheath_dead[el], v.Wsheath_dead[elC], 0.5f * p.fNu_sheath_opt[el]);
            // The shoot ratios fall back when either mass is empty.
            v.fNu_shoot[el] = v.Wshoot[el] <= 1e-10L
                                  ? 0.75f * p.fNu_leaf_opt[el]
                                  : Ratio(v.Wshoot[el], v.Wshoot[elC], 0.75f * p.fNu_leaf_opt[el]);
            v.fNu_shoot_live[el] = v.Wshoot_live[el] <= 1e-10L
                                       ? p.fNu_leaf_opt[el]
                                       : Ratio(v.Wshoot_live[el], v.Wshoot_live[elC], p.fNu_leaf_opt[el]);
            v.fNu_shoot_dead[el] = v.Wshoot_dead[el] <= 1e-10L ? 0.5f * p.fNu_leaf_opt[el]
                                                               : Ratio(v.Wshoot_dead[el], v.Wshoot_dead[elC],
                                                                       0.5f * p.fNu_leaf_opt[el]);
            v.fNu_root[el] = Ratio(v.Wroot[el], v.Wroot[elC], 0.0f);
        }
    }
    v.digF_live = p.digF_live_GLFw1;
    CalcLAI();
}

// Leaf area is leaf carbon times the specific area, which depends on the leaf's fC(). Cohorts 1 to
// 3 give the live area and cohort 4 the dead; sheaths add none.
void TQXPlant::CalcLAI() {
    TPlantVars& v = FVars;
    const Extended s = SpecificLeafArea<Extended>(FParams.sigma_ref, Pleaf->fC());
    v.LAI_live = static_cast<Single>(
        s * (static_cast<Extended>(v.Wleaf_ar[elC][1]) + v.Wleaf_ar[elC][2] + v.Wleaf_ar[elC][3]));
    v.LAI_dead = static_cast<Single>(s * v.Wleaf_ar[elC][4]);
    v.LAI_tot = v.LAI_live + v.LAI_dead;
}

Single TQXPlant::fn_RootDistn(Single z) const {
    const TPlantParams& p = FParams;
    const Extended r =
        static_cast<Extended>(z) * p.Wr_depth_mx / (static_cast<Extended>(FVars.Wr_depth) * p.Wr_depth_zh);
    return static_cast<Single>(1 / (1 + std::pow(r, static_cast<Extended>(p.Wr_depth_q))));
}

// Turns the density curve into shares of the root mass that add up to one over the rooted layers.
// Densities of 0.8, 0.5 and 0.2 become about 0.53, 0.33 and 0.13. Transpiration, uptake and root
// death use these shares, and Lmx_Wr must be up to date before the call.
void TQXPlant::SetRootDistnArray() {
    TPlantVars& v = FVars;
    v.fWr_L.fill(0);
    v.Wr_L.fill(0);
    const int deepest = RootLayers();
    Extended sum = 0;
    for (int L = 1; L <= deepest; ++L) {
        v.fWr_L[L] = fn_RootDistn(FSoilParams.zm[L]);
        sum += v.fWr_L[L];
    }
    // With no rooted layer the shares stay at 0, and the division below is avoided.
    if (sum <= 0) {
        v.fWr_L.fill(0);
        return;
    }
    // A plant that has just emerged has hardly any root mass, so the layers are filled from at
    // least Wr_0_annual.
    const Single roots = std::max(FParams.Wr_0_annual, v.Wroot[elC]);
    for (int L = 1; L <= deepest; ++L) {
        v.fWr_L[L] = static_cast<Single>(v.fWr_L[L] / sum);
        v.Wr_L[L] = roots * v.fWr_L[L];
    }
}

// ---- Day set-up and development ------------------------------------------------------------

namespace {
Single Sqrt(Single x) {
    return x > 0 ? static_cast<Single>(std::sqrt(static_cast<Extended>(x))) : 0.0f;
}

// Progress through a phase, 0..1; a phase whose target is 0 counts as complete. On the day a
// counter passes its target the ratio would exceed 1, and a turnip's turnover rates, which
// move towards 1 with it, would then take more than its pools hold.
Single Progress(Extended count, Extended target) {
    if (target <= 0) return 1.0f;
    return static_cast<Single>(std::clamp<Extended>(count / target, 0, 1));
}

// Whether a counter has passed its phase's target; a target of 0 or less is passed at once.
bool Passed(Single count, int target) {
    return target <= 0 || count > target;
}

bool SameDayAndMonth(TDateTime date, int month, int day) {
    const rtl::DateParts p = rtl::DecodeDate(date);
    return p.month == month && p.day == day;
}
}  // namespace

// The day's step in leaf stage that temperature allows. Where the response is 1 it is one over
// Leaf_interval_ref, so an interval of 10 gives 0.1 a day.
Single TQXPlant::fn_LAR_T(Single T) const {
    const TPlantParams& p = FParams;
    return static_cast<Single>(
        static_cast<Extended>(TempResponse_q(T, p.LAR_Tmn, p.LAR_Topt, p.LAR_Topt, p.LAR_q)) /
        p.Leaf_interval_ref);
}

// A factor that runs from gam_leaf_glfw_0 at r = 0 down or up to 1 at r = 1. With gam_leaf_glfw_0
// at 1.5, r = 0.5 gives 1.25.
Single TQXPlant::fn_LAR_GLFwater(Single g) const {
    const TPlantParams& p = FParams;
    const Extended r = TempResponse_q(g, 0, p.gam_leaf_glfw_mn, p.gam_leaf_glfw_mn, p.gam_leaf_glfw_q);
    return static_cast<Single>(p.gam_leaf_glfw_0 - r * (static_cast<Extended>(p.gam_leaf_glfw_0) - 1));
}

// Opens the day and must run before RunOneDay, which uses the shares and rates set here. The
// stress factors it reads are those left by the day before. General values are set first,
// phenology then changes them for the plant's phase, and the opening balance comes last so that it
// sees any reset made today.
void TQXPlant::SetToday(TDateTime date) {
    TQXclass::SetToday(date);
    // Fcount is the day's place in the climate record, by which CalcPhys finds the temperature
    // stress factors. With FAPSIM set it is left as it was.
    if (!FAPSIM) Fcount = Climate != nullptr ? Climate->Count() : 1;
    TPlantVars& v = FVars;
    const TPlantParams& p = FParams;
    v.TotInputs = TElArrayS{};
    v.TotOutputs = TElArrayS{};
    Ffn_trample = 0;
    FSowingDiscard = TElArrayS{};
    FRootsAtReset = TElLayerArrayS{};

    // Stress shifts new growth to the roots; for legumes water stress only.
    rho_shoot =
        static_cast<Single>(p.rho_shoot_ref * static_cast<Extended>(Sqrt(FLegume ? v.GLF_water : v.GLF)));

    const Extended b = static_cast<Extended>(fn_LAR_T(FEnv.Tmean)) * fn_LAR_GLFwater(v.GLF_water);
    // Three live cohorts share NoLeaves leaves, hence the factor 3. A step of 0.1 moves 0.1 of a
    // cohort a day with three leaves and 0.05 with six. No more than a whole cohort can leave in a
    // day.
    gam_leaf = static_cast<Single>(std::min<Extended>(1, 3 * b / p.NoLeaves));
    gam_sheath = p.gam_sheath_sf * gam_leaf;
    gam_root = p.gam_Root_ref;
    FLeafStage = static_cast<Single>(FLeafStage + b);
    if (FAnnual && (FPhase == 2 || FPhase == 3))
        gam_root = static_cast<Single>(p.gam_Root_ref * static_cast<Extended>(Sqrt(fVeg)));

    // The ordinary split of new shoot growth; it holds for the day unless phenology below changes
    // it.
    rho_leaf = p.rho_leaf_ref;
    rho_sheath = 1 - p.rho_leaf_ref;
    rho_grain = 0;
    fNu_grain_sf = 1;

    // Perennial pastures and other plants also go through PhenologyPasture, which does nothing
    // unless the plant is annual. A crop kind outside 0 to 2 doesn't develop, and Grows() refuses
    // it too.
    if (FPlantKind == kPlantKindCrop) {
        switch (FCropKind) {
            case 0: PhenologyGrainCrop(); break;
            case 1: PhenologyTurnip(); break;
            case 2: PhenologyBrassica(); break;
            default: break;
        }
    } else {
        PhenologyPasture();
    }

    // The day opens with the roots that died at a reset today: they leave with the day's outputs.
    v.Balance[elC] = v.Wshoot[elC] + v.Wroot[elC];
    if (NutrientsOn()) v.Balance[elN] = v.Wshoot[elN] + v.Wroot[elN];
    for (int el : {elC, elN}) {
        if (el == elN && !NutrientsOn()) break;
        Extended died = 0;
        for (int L = 1; L <= kMaxLayers; ++L) died += FRootsAtReset[el][L];
        if (died != 0) v.Balance[el] = static_cast<Single>(v.Balance[el] + died);
    }
}

namespace {
void ClearPhaseProgress(int& veg, int& rep, Single& fVeg, Single& fRep) {
    veg = 0;
    rep = 0;
    fVeg = 0;
    fRep = 0;
}
}  // namespace

// Starts vegetative growth at emergence. ResetPhase comes last and sets fVeg back to 1, so the
// zero written first doesn't last; the old roots die in the same call.
void TQXPlant::StartVeg() {
    ClearPhaseProgress(veg_day_count, rep_day_count, fVeg, fRep);
    FPhase = 2;
    germ_day_count = 0;
    vern_day_count = 0;
    ResetPhase();
}

// Reproductive growth is phase 5 for a grain crop, which has three vegetative phases, and 3 for
// the others. Roots go to full depth at once, and Lmx_Wr is set before the distribution because
// RootLayers() reads it.
void TQXPlant::StartRep() {
    ClearPhaseProgress(veg_day_count, rep_day_count, fVeg, fRep);
    FPhase = IsGrainCrop() ? 5 : 3;
    FVars.Wr_depth = FParams.Wr_depth_mx;
    Lmx_Wr = RootLayerLimit(FParams.Wr_depth_mx);
    SetRootDistnArray();
}

// Phases 7 and 4 are ones in which Grows() is false, so the plant only turns over tissue from here
// on.
void TQXPlant::StartMaturity() {
    ClearPhaseProgress(veg_day_count, rep_day_count, fVeg, fRep);
    FPhase = IsGrainCrop() ? 7 : 4;
}

// Harvest and sowing both call this; a count left over would carry the next crop through its
// phases too soon.
void TQXPlant::ReSetCropTsumCountParams() {
    vern_day_count = 0;
    germ_day_count = 0;
    vern_Tsum_count = 0;
    veg2se_Tsum_count = 0;
    se2b_Tsum_count = 0;
    b2a_Tsum_count = 0;
    a2sd_Tsum_count = 0;
    sd2m_Tsum_count = 0;
    veg2a_Tsum_count = 0;
    a2m_Tsum_count = 0;
}

// Deepens the roots over the first 30 vegetative days from 0.1 towards the greatest depth and
// returns the progress, by which grain crops and turnips also scale turnover. With a greatest
// depth of 1.1, progress of 0.5 gives 0.6. After day 30 it returns 1 and leaves the depth alone.
Single TQXPlant::VegetativeRooting() {
    Single r = 1;
    if (veg_day_count <= 30) {
        r = TempResponse_q(static_cast<Single>(veg_day_count), 0, 30, 30, 2);
        FVars.Wr_depth = static_cast<Single>(0.1L + (static_cast<Extended>(FParams.Wr_depth_mx) - 0.1L) * r);
    }
    Lmx_Wr = RootLayerLimit(FVars.Wr_depth);
    return r;
}

// Adds up how far each day's minimum lies below vernTcrit: with 8 and a minimum of 3 it adds 5.
// Once the sum passes vern_Tsum the switch is set, and warm days never lower the sum. Plants
// without this need return at once and depend on Germinate having set the switch.
void TQXPlant::Vernalise() {
    const TPlantParams& p = FParams;
    if (!p.vernalize) return;
    if (FEnv.Tmn < p.vernTcrit) {
        vern_Tsum_count =
            static_cast<Single>(vern_Tsum_count + (static_cast<Extended>(p.vernTcrit) - FEnv.Tmn));
        if (vern_Tsum_count > p.vern_Tsum) FVars.vswitch = true;
    }
}

// Degrees of the daily mean above the base: a mean of 15 over a base of 5 counts 10, and a colder
// day counts 0 rather than setting the plant back. Nothing counts until vernalisation is done.
Single TQXPlant::ThermalTime() const {
    if (!FVars.vswitch) return 0;
    return std::max(0.0f, static_cast<Single>(static_cast<Extended>(FEnv.Tmean) - FParams.Tsum_base));
}

// Emergence needs both enough days since sowing and a moist top layer. In dry soil the day count
// goes on and the test is made again each day. With thFC 0.30 and th_fc_frac_germ 0.8 the layer
// must hold at least 0.24.
void TQXPlant::Germinate() {
    const TPlantParams& p = FParams;
    // Set before StartVeg, which doesn't clear it, so a crop with no cold need can gather thermal
    // time from the start.
    FVars.vswitch = !p.vernalize;
    ++germ_day_count;
    if (germ_day_count >= p.days2emergence &&
        FEnv.th[1] >= static_cast<Single>(static_cast<Extended>(FWaterParams.thFC[1]) * p.th_fc_frac_germ))
        StartVeg();
}

// Annual pastures follow the calendar, and the dates come round each year. The dates are tested
// before the counting, so the day of emergence is already day 1 of the phase.
void TQXPlant::PhenologyPasture() {
    if (!FAnnual) return;
    const TPlantParams& p = FParams;
    if (SameDayAndMonth(FToday, p.mn_emergence, p.dy_emergence)) StartVeg();
    if (SameDayAndMonth(FToday, p.mn_anthesis, p.dy_anthesis)) StartRep();
    if (SameDayAndMonth(FToday, p.mn_maturity, p.dy_maturity)) StartMaturity();
    if (FPhase == 2) {
        ++veg_day_count;
        fVeg = Progress(veg_day_count, p.days2anthesis);
        VegetativeRooting();
        SetRootDistnArray();
        // Young plants lose tissue slowly: at a quarter of the way to anthesis the rates are
        // halved.
        const Single s = Sqrt(fVeg);
        gam_leaf *= s;
        gam_sheath *= s;
        gam_root *= s;
    } else if (FPhase == 3) {
        ++rep_day_count;
        fRep = Progress(rep_day_count, p.days2maturity);
        // As r goes from 0 to 1 growth moves to the shoot, and within it from leaf to sheath. With
        // r at 0.5, a shoot share of 0.7 becomes 0.85 and a reference leaf share of 0.7 becomes
        // 0.35.
        const Extended r = TempResponse_q(fRep, 0, 0.2f, 0.2f, 2);
        rho_shoot = static_cast<Single>(rho_shoot + (1 - static_cast<Extended>(rho_shoot)) * r);
        rho_leaf = static_cast<Single>((1 - r) * p.rho_leaf_ref);
        rho_sheath = 1 - rho_leaf;
        rho_grain = 0;
    }
}

// Carries a grain crop from sowing (1) through vegetative phases 2 to 4 and reproductive phases 5
// and 6 to maturity (7), by thermal time. It moves on by at most one phase a day.
void TQXPlant::PhenologyGrainCrop() {
    const TPlantParams& p = FParams;
    // The branch is chosen by the phase at the start of the day, so a crop that changes phase
    // today begins the next branch's work tomorrow.
    const int phase = FPhase;
    if (phase == 1) {
        Germinate();
    } else if (phase >= 2 && phase <= 4) {
        ++veg_day_count;
        const Single m = VegetativeRooting();
        gam_leaf *= m;
        gam_sheath *= m;
        gam_root *= m;
        // Until vernalisation is done the roots still deepen, but the crop stays in its present
        // phase.
        Vernalise();
        if (FVars.vswitch) {
            const Single dT = ThermalTime();
            if (FPhase == 2) {
                veg2se_Tsum_count += dT;
                if (Passed(veg2se_Tsum_count, p.veg2se_Tsum)) FPhase = 3;
            } else if (FPhase == 3) {
                se2b_Tsum_count += dT;
                if (Passed(se2b_Tsum_count, p.se2b_Tsum)) FPhase = 4;
            } else {
                b2a_Tsum_count += dT;
                if (Passed(b2a_Tsum_count, p.b2a_Tsum)) FPhase = 5;
            }
            // Thermal time since emergence is the full targets of the finished phases plus the
            // counter of the present one, so any overshoot at a change of phase is dropped. With
            // targets of 300 and 200, a count of 50 in phase 3 makes 350.
            Extended done = 0;
            if (FPhase == 2)
                done = veg2se_Tsum_count;
            else if (FPhase == 3)
                done = static_cast<Extended>(p.veg2se_Tsum) + se2b_Tsum_count;
            else if (FPhase == 4)
                done = static_cast<Extended>(p.veg2se_Tsum) + p.se2b_Tsum + b2a_Tsum_count;
            else
                done = static_cast<Extended>(p.veg2se_Tsum) + p.se2b_Tsum + p.b2a_Tsum;
            veg2a_Tsum_count = static_cast<Single>(done);
            fVeg = std::min(1.0f, Progress(veg2a_Tsum_count, p.veg_Tsum));
            // Comes after fVeg has been worked out, because StartRep clears it.
            if (FPhase == 5) StartRep();
        }
    } else if (phase == 5 || phase == 6) {
        const Single dT = ThermalTime();
        if (phase == 5) {
            a2sd_Tsum_count += dT;
            if (Passed(a2sd_Tsum_count, p.a2sd_Tsum)) FPhase = 6;
            fRep = Progress(a2sd_Tsum_count, p.rep_Tsum);
        } else {
            sd2m_Tsum_count += dT;
            if (Passed(sd2m_Tsum_count, p.sd2m_Tsum)) FPhase = 7;
            // Phase 6 goes on from the whole target of phase 5. With a2sd_Tsum 200 and rep_Tsum
            // 600, a count of 100 gives 0.5.
            fRep = Progress(static_cast<Extended>(p.a2sd_Tsum) + sd2m_Tsum_count, p.rep_Tsum);
        }
        // g is the grain's share of new shoot growth. The leaf falls with the square of what is
        // left and the sheath takes the rest, so the three still add up to one. With g 0.5 and a
        // leaf share of 0.7 they are 0.5, 0.175 and 0.325.
        const Extended g = TempResponse_q(fRep, 0, 0.5f, 0.5f, 2);
        rho_shoot = static_cast<Single>(rho_shoot + (1 - static_cast<Extended>(rho_shoot)) * g);
        rho_grain = static_cast<Single>(g);
        rho_leaf = static_cast<Single>((1 - g) * (1 - g) * p.rho_leaf_ref);
        rho_sheath = static_cast<Single>(1 - static_cast<Extended>(rho_grain) - rho_leaf);
        // Ripening speeds turnover up to fourfold: 1.375 times half way through and 4 times at the
        // end. Rates may pass 1 here; CalcTurnover limits them.
        const Extended f = 1 + 3 * static_cast<Extended>(fRep) * fRep * fRep;
        gam_leaf = static_cast<Single>(gam_leaf * f);
        gam_sheath = static_cast<Single>(gam_sheath * f);
        gam_root = static_cast<Single>(gam_root * f);
        if (FPhase == 7) StartMaturity();
    }
}

// Uses one vegetative phase (2), one reproductive phase (3) and maturity (4), again by thermal
// time. Leafy brassicas share it, so whatever concerns the bulb is kept behind a test of the crop
// kind.
void TQXPlant::PhenologyTurnip() {
    const TPlantParams& p = FParams;
    const int phase = FPhase;
    if (phase == 1) {
        Germinate();
    } else if (phase == 2) {
        ++veg_day_count;
        const Single m = VegetativeRooting();
        gam_leaf *= m;
        gam_sheath *= m;
        gam_root *= m;
        Vernalise();
        if (FVars.vswitch) {
            veg2a_Tsum_count += ThermalTime();
            if (Passed(veg2a_Tsum_count, p.veg2a_Tsum)) FPhase = 3;
            fVeg = Progress(veg2a_Tsum_count, p.veg2a_Tsum);
        }
        if (FCropKind == 1) {
            // The bulb's share of new shoot growth, at most a half at mid-season.
            rho_grain = static_cast<Single>(0.5L * TempResponse_beta(fVeg, 0, 1, 0.5f, 2));
            rho_leaf = static_cast<Single>((1 - static_cast<Extended>(rho_grain)) * p.rho_leaf_ref);
            rho_sheath = static_cast<Single>(1 - static_cast<Extended>(rho_grain) - rho_leaf);
        }
        // Left until the end of the branch because it clears fVeg, which the bulb's share above
        // depends on.
        if (FPhase == 3) StartRep();
    } else if (phase == 3) {
        a2m_Tsum_count += ThermalTime();
        if (Passed(a2m_Tsum_count, p.a2m_Tsum)) FPhase = 4;
        fRep = Progress(a2m_Tsum_count, p.a2m_Tsum);
        const Extended r = TempResponse_q(fRep, 0, 0.5f, 0.5f, 3);
        // The bulb, held in the grain pool, gets no new growth once the plant is reproductive.
        rho_grain = 0;
        rho_shoot = static_cast<Single>(rho_shoot + (1 - static_cast<Extended>(rho_shoot)) * r);
        rho_leaf = static_cast<Single>(p.rho_leaf_ref * (1 - r));
        rho_sheath = 1 - rho_leaf;
        // Moves each rate towards 1 by the cube of progress, so the loss comes mainly late in the
        // phase. A rate of 0.1 half way through becomes 0.1 + 0.9 × 0.125 = 0.2125.
        const Extended f3 = static_cast<Extended>(fRep) * fRep * fRep;
        gam_leaf = static_cast<Single>(gam_leaf + (1 - static_cast<Extended>(gam_leaf)) * f3);
        gam_sheath = static_cast<Single>(gam_sheath + (1 - static_cast<Extended>(gam_sheath)) * f3);
        gam_root = static_cast<Single>(gam_root + (1 - static_cast<Extended>(gam_root)) * f3);
        if (FPhase == 4) StartMaturity();
    }
}

// A leafy brassica develops as a turnip does, without a bulb.
void TQXPlant::PhenologyBrassica() {
    PhenologyTurnip();
}

// Works out a photosynthesis factor for each stored climate day in advance; CalcPhys looks it up
// by Fcount. Without climate, or with both kinds of stress off, the factors stay at 1 and it
// returns false. It steps the shared climate through its whole record, so the climate's current
// day is the last one afterwards.
bool TQXPlant::CalcTempStress() {
    TPlantTstress& s = *FTstress;
    s.Tstress_low.fill(1.0f);
    s.Tstress_high.fill(1.0f);
    const TPlantParams& p = FParams;
    if (Climate == nullptr || !Climate->ClimateSet() || !(p.Implement_low_temps || p.Implement_high_temps))
        return false;
    s.Tstress_high.fill(0.0f);
    const TClimateDates& d = Climate->Dates();
    // Both end dates count, so a record that starts and ends on the same day holds one. An end
    // before the start gives none, and a long record is cut to what the factor arrays are meant to
    // hold.
    const int64_t stored = rtl::Trunc(d.dt_end) - rtl::Trunc(d.dt_start) + 1;
    const int days = static_cast<int>(std::clamp<int64_t>(stored, 0, kMaxClimateDays));
    if (p.Implement_low_temps) s.Tstress_low.reserve(days);
    if (p.Implement_high_temps) s.Tstress_high.reserve(days);
    // Each factor builds on the entry before it, so the days must be taken in order.
    for (int i = 1; i <= days; ++i) {
        Climate->SetToday(d.dt_start + (i - 1));
        const Extended Tmn = Climate->GetTmn(), Tmx = Climate->GetTmx(), Tmean = Climate->GetTmean();
        if (p.Implement_low_temps) {
            const Single prev = s.Tstress_low[i - 1];
            if (Tmn < p.Temp_mn_high) {
                // Cold nights multiply. With limits of 0 and 5, a minimum of 3 gives 0.6, and a
                // second such night after a full start gives 0.36. At or below the lower limit
                // nothing is left.
                const Extended f =
                    (Tmn - p.Temp_mn_low) / (static_cast<Extended>(p.Temp_mn_high) - p.Temp_mn_low);
                s.Tstress_low[i] = static_cast<Single>(prev * std::clamp<Extended>(f, 0, 1));
            } else if (prev >= 1 || p.Low_temp_crit_Tsum <= 0) {
                s.Tstress_low[i] = 1;
            } else {
                // Recovery adds up with warmth: from 0.6, a mean of 10 against a critical sum of
                // 100 gives 0.7. A mean below zero adds nothing, and the factor stops at 1.
                s.Tstress_low[i] = static_cast<Single>(
                    std::min<Extended>(1, prev + std::max<Extended>(0, Tmean / p.Low_temp_crit_Tsum)));
            }
        }
        if (p.Implement_high_temps) {
            const Single prev = s.Tstress_high[i - 1];
            if (Tmx > p.Temp_mx_low) {
                // The mirror of the cold rule: with limits of 30 and 35, a maximum of 33 keeps 0.4
                // of the previous factor.
                const Extended f =
                    (p.Temp_mx_high - Tmx) / (static_cast<Extended>(p.Temp_mx_high) - p.Temp_mx_low);
                s.Tstress_high[i] = static_cast<Single>(prev * std::clamp<Extended>(f, 0, 1));
            } else if (prev >= 1 || p.High_temp_crit_Tsum <= 0) {
                s.Tstress_high[i] = 1;
            } else {
                // Recovery from heat needs cool days: a mean of 20 against a critical sum of 50
                // adds 0.1, while a mean of 25 or more adds nothing.
                s.Tstress_high[i] = static_cast<Single>(std::min<Extended>(
                    1, prev + std::max<Extended>(0, (25 - Tmean) / p.High_temp_crit_Tsum)));
            }
        }
    }
    return true;
}

// ---- Daily growth ----------------------------------------------------------------------------

namespace {
// Masses at or below this count as none, which keeps them out of divisions.
constexpr Extended kTiny = 1e-10L;

// The table is read by species number, so its order must follow that of the species: nitrate and
// ammonium are both nitrogen.
bool SpeciesActive(const TZTOptions& o, int s) {
    static constexpr TElement kElementOf[] = {elN, elN, elP, elS, elK};
    return o.ElActive[kElementOf[s]];
}
// Holds the same table as SpeciesActive; a change to one is needed in the other.
TElement ElementOf(int s) {
    static constexpr TElement kElementOf[] = {elN, elN, elP, elS, elK};
    return kElementOf[s];
}
}  // namespace

// Whether the plant photosynthesises today. Perennials do in every phase; annuals and crops only
// between emergence and maturity.
bool TQXPlant::Grows() const {
    if (FPlantKind != kPlantKindCrop) return !FAnnual || FPhase == 2 || FPhase == 3;
    if (FCropKind == 0) return FPhase >= 2 && FPhase <= 6;
    if (FCropKind == 1 || FCropKind == 2) return FPhase == 2 || FPhase == 3;
    return false;
}

// The steps depend on one another in this order: water limits photosynthesis, which gives the
// growth that sets nitrogen demand; turnover gives the nitrogen that dying tissue can return,
// which uptake counts as supply; only then are the pools changed. A plant that isn't growing still
// sheds tissue.
void TQXPlant::RunOneDay() {
    TPlantVars& v = FVars;
    // The respiration for yesterday's nitrate uptake and fixation is paid out of today's
    // photosynthesis; the day's own uptake sets what tomorrow pays.
    const Single owedUptake = v.RNup, owedFixation = v.RNfix;
    v.dWsh = v.dW_leaf = v.dW_sheath = v.dW_grain = v.dWr = TElArrayS{};
    v.dWsh_net = v.dWr_net = v.W_shoot2litter = TElArrayS{};
    v.W_root2soil = TElLayerArrayS{};
    v.TranspL = TLayerArrayS{};
    v.TotalTransp = 0;
    v.Pg_day = v.Pn_day = v.Rm = v.Rg = v.RNup = v.RNfix = v.Rd = 0;
    if (Grows()) {
        if (FZTOptions.IncludeSoilWater) {
            CalcTransp();
            // The nutrient factor is the one from the last uptake, since today's is worked out
            // further down. The product shifts tomorrow's growth between shoot and root in
            // SetToday.
            v.GLF = v.GLF_water * v.GLF_Nu[elN];
        } else {
            v.GLF = 1;
        }
        v.RNup = owedUptake;
        v.RNfix = owedFixation;
        CalcPhys();
        // Paid once: a day that takes up and fixes nothing leaves nothing owed.
        v.RNup = v.RNfix = 0;
    }
    CalcTurnover();
    CalcNuUptake();
    UpdatePools();
    CalcPlantVars();
}

// How freely a layer gives water: nothing below thW, a rise to the full rate at thR, full up to
// thFC, then a fall towards saturation. With thFC 0.3, thSat 0.5 and th_sat_coeff 0.6, a content
// of 0.4 gives 1 − 0.1 × 0.4 / 0.2 = 0.8.
Single TQXPlant::fn_TranspFactor(int L) const {
    const TPlant_WaterParams& w = FWaterParams;
    const Single th = FEnv.th[L];
    const auto factor = [&]() -> Single {
        if (th < w.thW[L]) return 0.0f;
        if (th < w.thR[L]) return RampFraction(th, w.thW[L], w.thR[L]);
        if (th < w.thFC[L]) return 1.0f;
        // Above field capacity transpiration falls, to th_sat_coeff at saturation.
        return static_cast<Single>(1 - (static_cast<Extended>(th) - w.thFC[L]) *
                                           (1 - static_cast<Extended>(FParams.th_sat_coeff)) /
                                           (static_cast<Extended>(w.thSat[L]) - w.thFC[L]));
    };
    // Below field capacity, with contents and limits of ordinary size, the factor cannot fail
    // (the ramp's limits differ whenever it is reached), so most calls skip the cost of watching
    // the floating-point flags.
    constexpr Single kOrdinary = 1e30f;
    // False for an infinity or a NaN as well as for huge values, so those take the guarded path.
    const auto ordinary = [&](Single x) { return std::abs(x) < kOrdinary; };
    if (ordinary(th) && ordinary(w.thW[L]) && ordinary(w.thR[L]) && ordinary(w.thFC[L]) && th < w.thFC[L])
        return factor();
    return rtl::Guarded(factor, 1.0f);
}

// Takes the day's demand from the layers in passes, each sharing out what the ones before couldn't
// supply, then limits each layer to the water it held. GLF_water is the part of the demand that
// was met.
void TQXPlant::CalcTransp() {
    TPlantVars& v = FVars;
    const TSoilParams& soil = FSoilParams;
    v.TranspL.fill(0);
    v.TotalTransp = 0;
    const Single D = static_cast<Single>(static_cast<Extended>(FCanopyParams.LI_live_frac) * FEnv.PotTransp);
    const int layers = RootLayers();
    // Worked out before the passes, which lower FEnv.th; taken later it would allow too little.
    TLayerArrayS A{};
    for (int L = 1; L <= layers; ++L)
        A[L] = static_cast<Single>(
            std::max<Extended>(0, (static_cast<Extended>(FEnv.th[L]) - FWaterParams.thW[L]) * soil.dz[L]) *
            FCanopyParams.fWrcL[L]);
    // The passes come from the plant's parameter set: a count past the bound would make a day
    // that does not end.
    if (FParams.transp_loops < 0 || FParams.transp_loops > kMaxTranspLoops)
        throw rtl::EModelError("The plant's transp_loops " + std::to_string(FParams.transp_loops) +
                               " is outside 0.." + std::to_string(kMaxTranspLoops));
    Single R = D;
    // Zero passes are allowed: the plant then takes no water, and any demand leaves GLF_water at
    // 0.
    for (int pass = 0; pass < FParams.transp_loops; ++pass) {
        CheckDayCancel();
        for (int L = 1; L <= layers; ++L) {
            const Single t = static_cast<Single>(static_cast<Extended>(fn_TranspFactor(L)) * v.fWr_L[L] * R);
            // The plant's copy of the soil water falls, so later passes see drier layers.
            FEnv.th[L] = static_cast<Single>(FEnv.th[L] - static_cast<Extended>(t) / soil.dz[L]);
            v.TranspL[L] += t;
            v.TotalTransp += t;
        }
        // With a demand of 5 of which the first pass found 3, the next pass shares out 2.
        R = D - v.TotalTransp;
    }
    // The total is built anew because the limits may have cut some layers.
    v.TotalTransp = 0;
    for (int L = 1; L <= layers; ++L) {
        v.TranspL[L] = std::min(v.TranspL[L], A[L]);
        v.TotalTransp += v.TranspL[L];
    }
    // A day without demand counts as unstressed, which also avoids dividing by 0.
    v.GLF_water = 1;
    if (D > 0) v.GLF_water = std::min(1.0f, static_cast<Single>(static_cast<Extended>(v.TotalTransp) / D));
}

// Gives the leaf its nitrogen content before the canopy is summed: the real N:C of the live leaf,
// or the optimum when nutrients are off or there is no live leaf.
void TQXPlant::SetLeafN() {
    const TPlantParams& p = FParams;
    const TPlantVars& v = FVars;
    if (!NutrientsOn()) {
        Pleaf->SetfN(p.fNu_leaf_opt[elN]);
        return;
    }
    Pleaf->SetfN(v.Wleaf_live[elC] > kTiny
                     ? static_cast<Single>(static_cast<Extended>(v.Wleaf_live[elN]) / v.Wleaf_live[elC])
                     : p.fNu_leaf_opt[elN]);
    // A ratio above the maximum is replaced by the optimum, not cut back to the maximum.
    if (Pleaf->fN() > p.fNu_leaf_mx[elN]) Pleaf->SetfN(p.fNu_leaf_opt[elN]);
}

// Changes only the light; temperature and CO2 stay as SetEnv left them. The leaf is left at this
// light level after the call.
Single TQXPlant::LeafPg(Single ppf) {
    const TPleaf_env& e = Pleaf->Env();
    Pleaf->SetEnv(TPleaf_env{ppf, e.T, e.C});
    return Pleaf->Get_Pg_leaf();
}

// Adds up photosynthesis over the canopy layers this plant was given, with the light in FEnv
// already worked out for each. It relies on FLCanopyStart, FLCanopyEnd and FdL being set
// beforehand.
Single TQXPlant::CalcCanopyPg() {
    SetLeafN();
    const Extended k = FParams.k_light, S = FEnv.SunSecs, DL = FEnv.DayLength, dL = FdL;
    Extended Pg = 0;
    const int first = std::max(1, FLCanopyStart), last = std::min(100, FLCanopyEnd);
    for (int L = first; L <= last; ++L) {
        const Extended sun =
            LeafPg(static_cast<Single>((static_cast<Extended>(FEnv.JsPPF) + FEnv.Jd[L]) * k));
        const Extended shade = LeafPg(static_cast<Single>(k * FEnv.Jd[L]));
        const Extended phi = FEnv.phi_s[L - 1];
        // Three parts: sunlit leaves while the sun shines, shaded leaves in that time, and all
        // leaves in diffuse light for the rest of the day. Their times add up to the day length:
        // with 50400 s, 30000 s of sun and phi 0.6 they are 18000, 12000 and 20400.
        Pg += S * sun * phi * dL + (1 - phi) * S * shade * dL + (DL - S) * shade * dL;
    }
    return static_cast<Single>(Pg * FVars.GLF_water);
}

// The same sum for a plant standing alone, which works out its own light with depth. It overwrites
// the canopy range and FdL that CalcCanopyPg reads. A leaf area below LAI_mn is raised to it, so a
// very small plant still catches some light.
Single TQXPlant::CalcCanopyPg_Mono() {
    SetLeafN();
    const TPlantParams& p = FParams;
    const Single Lc = std::max(p.LAI_mn, FVars.LAI_live);
    FdL = 0.1f;
    FLCanopyStart = 1;
    // About one layer for each 0.1 of leaf area, from 1 to 100: an area of 3 gives 30, and beyond
    // 10 the layers grow thicker instead.
    const int n = static_cast<int>(std::clamp<int64_t>(rtl::Round(static_cast<Extended>(Lc) / 0.1L), 1, 100));
    FLCanopyEnd = n;
    FdL = n > 1 ? static_cast<Single>(static_cast<Extended>(Lc) / (n - 1)) : Lc;
    const Extended k = p.k_light, S = FEnv.SunSecs, DL = FEnv.DayLength, dL = FdL;
    Extended Pg = 0, x = 0;
    for (int i = 1; i <= n; ++i) {
        // Diffuse light is taken at the top of the layer; x then moves on, so the sunlit part phi
        // is that at its foot.
        const Extended above = std::exp(-k * x);
        const Extended sun = LeafPg(static_cast<Single>((above * FEnv.JdPPF + FEnv.JsPPF) * k));
        const Extended shade = LeafPg(static_cast<Single>(k * FEnv.JdPPF * above));
        x += dL;
        const Extended phi = std::exp(-k * x);
        Pg += S * sun * phi * dL + (1 - phi) * S * shade * dL + (DL - S) * shade * dL;
    }
    return static_cast<Single>(Pg * FVars.GLF_water);
}

// Turns the canopy's photosynthesis into growth. Costs are met in a fixed order: nitrogen uptake
// and fixation, maintenance, then the cost of building tissue; what is left is new mass. A
// micromole of CO2 holds 12 micrograms of carbon, hence 1.2e-8 kg.
void TQXPlant::CalcPhys() {
    TPlantVars& v = FVars;
    TPlantParams& p = FParams;
    // µmol CO2 to kg C.
    Extended Pg = static_cast<Extended>(FImplementMono ? CalcCanopyPg_Mono() : CalcCanopyPg()) * 1.2e-8L;
    if (p.Implement_low_temps || p.Implement_high_temps) {
        // Checked before the lookup so that a day outside the climate record stops the run with a
        // message rather than reading past the factors.
        if (Fcount < 0 || Fcount > kMaxClimateDays)
            throw rtl::EModelError("Climate day " + std::to_string(Fcount) +
                                   " has no temperature stress factor");
        if (p.Implement_low_temps) Pg *= FTstress->Tstress_low[Fcount];
        if (p.Implement_high_temps) Pg *= FTstress->Tstress_high[Fcount];
    }
    v.Pg_day = static_cast<Single>(Pg);

    // Respiration for the nitrogen taken up and fixed comes first.
    const Extended d = static_cast<Extended>(v.RNup) + v.RNfix;
    Extended E = static_cast<Extended>(v.Pg_day) - d;
    if (E <= 0 && d > 0) {
        // If photosynthesis can't pay, both costs shrink alike until they just use it up. With 2
        // to spend and costs of 3 and 1, they become 1.5 and 0.5, and nothing is left for growth.
        v.RNup = static_cast<Single>(v.RNup * (v.Pg_day / d));
        v.RNfix = static_cast<Single>(v.RNfix * (v.Pg_day / d));
        E = 0;
    }

    // Rises in a straight line from 0 at LAR_Tmn to the reference value at T_ref. With 5 and 20, a
    // mean of 12.5 gives half, and colder days cost nothing.
    v.m_coeff = static_cast<Single>(p.m_coeff_ref *
                                    std::max<Extended>(0, (static_cast<Extended>(FEnv.Tmean) - p.LAR_Tmn) /
                                                              (static_cast<Extended>(p.T_ref) - p.LAR_Tmn)));
    // Nitrogen above the optimum doesn't raise maintenance or the cost of new tissue.
    const Extended nl = std::min(v.fNu_leaf_live[elN], p.fNu_leaf_opt[elN]);
    const Extended ns = std::min(v.fNu_sheath_live[elN], p.fNu_sheath_opt[elN]);
    const Extended nr = std::min(v.fNu_root[elN], p.fNu_root_opt[elN]);
    Extended Rm =
        (v.Wleaf_live[elC] * nl + v.Wsheath_live[elC] * ns + v.Wroot[elC] * nr) * v.m_coeff / p.fN_ref;
    // Maintenance takes at most what is left of the day's photosynthesis, so it never draws on the
    // pools.
    Rm = std::min(Rm, E);
    v.Rm = static_cast<Single>(Rm);
    const Extended A = std::max<Extended>(0, E - v.Rm);

    // Protein costs more to build than the rest of the dry matter.
    const Extended B = 2.8125L * (static_cast<Extended>(rho_shoot) *
                                      (nl * (static_cast<Extended>(rho_leaf) + rho_grain) + ns * rho_sheath) +
                                  (1 - static_cast<Extended>(rho_shoot)) * nr);
    const Extended Yw = p.Yw, Yp = p.Yp;
    // Carbon kept for each unit spent on growth. With no protein (B = 0) it comes to Yw, and with
    // B = 1 to Yp.
    v.Y_resp = static_cast<Single>(1 / ((1 - B) * (1 - Yw) / Yw + 1 + B * (1 - Yp) / Yp));

    // Set to 1 each day, so a value from a parameter set has no effect on growth.
    p.mu_ref = 1;
    const Single G = static_cast<Single>(static_cast<Extended>(p.mu_ref) * v.Y_resp * A);
    // Equals (1 − Y_resp) × A: with A 10 and a yield of 0.75, growth is 7.5 and its respiration
    // 2.5.
    v.Rg = static_cast<Single>((1 - static_cast<Extended>(v.Y_resp)) * G / v.Y_resp);
    v.Rd = static_cast<Single>(static_cast<Extended>(v.Rm) + v.Rg + v.RNup + v.RNfix);

    // The leaf, sheath and grain shares must add up to one, or the parts wouldn't match the shoot
    // growth that enters the balance.
    v.dWsh[elC] = static_cast<Single>(static_cast<Extended>(rho_shoot) * G);
    v.dW_leaf[elC] = static_cast<Single>(static_cast<Extended>(rho_leaf) * v.dWsh[elC]);
    v.dW_sheath[elC] = static_cast<Single>(static_cast<Extended>(rho_sheath) * v.dWsh[elC]);
    v.dW_grain[elC] = static_cast<Single>(static_cast<Extended>(rho_grain) * v.dWsh[elC]);
    v.dWr[elC] = static_cast<Single>((1 - static_cast<Extended>(rho_shoot)) * G);

    // What is left after all respiration equals the growth of shoot and roots, so the same carbon
    // enters the balance and the pools.
    v.Pn_day = static_cast<Single>(static_cast<Extended>(v.Pg_day) - v.Rg - v.Rm - v.RNup - v.RNfix);
    v.TotInputs[elC] += v.Pn_day;
}

// Works out how much moves on from each cohort today without changing any pool; UpdatePools
// applies it. Cohorts pass their loss down the line, and what leaves the fourth is litter.
void TQXPlant::CalcTurnover() {
    TPlantVars& v = FVars;
    const TPlantParams& p = FParams;
    // Dead leaf goes to litter faster when the plant is not water-stressed and when trampled.
    v.gam_dead =
        std::min(kMostDeadToLitterRate,
                 static_cast<Single>(static_cast<Extended>(v.GLF_water) * p.gam_Dead2litter + Ffn_trample));
    Single gs_dead = v.gam_dead;
    // Past the vegetative phases the dead sheath stays standing longer as fRep rises, while dead
    // leaf goes on falling at the full rate.
    const bool pastVegetative =
        FPlantKind == kPlantKindCrop &&
        ((FCropKind == 0 && FPhase >= 5) || ((FCropKind == 1 || FCropKind == 2) && FPhase >= 3));
    if (pastVegetative)
        gs_dead =
            static_cast<Single>((1 - static_cast<Extended>(TempResponse_q(fRep, 0, 1, 1, 2))) * v.gam_dead);

    // A day's turnover takes no more than a cohort holds: a rate above one a day (a sheath turning
    // over many times as fast as its leaf, a ripening crop's speed-up) empties the cohort and no
    // more, or the cohorts' floors would refill it from nowhere. Every element leaves at the same
    // rate, so what leaves has the cohort's own N:C. The roots alike: a ripening crop's speed-up
    // would otherwise take more roots than the plant has and leave it a negative root mass.
    const Single leafRate = std::min(1.0f, gam_leaf), sheathRate = std::min(1.0f, gam_sheath);
    const Single rootRate = std::min(1.0f, gam_root);
    for (int el : {elC, elN}) {
        if (el == elN && !NutrientsOn()) break;
        auto turn = [&](const RArray<Single, 1, 4>& W, RArray<Single, 1, 4>& flux, Single gam, Single gDead) {
            // The youngest cohort empties at twice the rate of the others, up to all of it: a rate
            // of 0.6 takes the whole of cohort 1 and 0.6 of cohort 2.
            flux[1] = std::min(1.0f, 2 * gam) * W[1];
            flux[2] = gam * W[2];
            flux[3] = gam * W[3];
            flux[4] = gDead * W[4];
        };
        turn(v.Wleaf_ar[el], flux_leaf[el], leafRate, v.gam_dead);
        turn(v.Wsheath_ar[el], flux_sheath[el], sheathRate, gs_dead);
        // Part of what dies in cohort 3 may return to new growth. It is only an offer here:
        // CalcNuUptake may scale it down and UpdatePools takes the final amount out of the dead
        // cohort.
        nu_remob_leaf[el] = flux_leaf[el][3] * p.fNu_remob[el];
        nu_remob_sheath[el] = flux_sheath[el][3] * p.fNu_remob[el];
        flux_root[el] = rootRate * v.Wroot[el];
        nu_remob_root[el] = p.fNu_remob[el] * flux_root[el];
    }
}

// The most a layer's roots can take up in a day, in proportion to root mass (a) and concentration
// (b); either at 0 gives 0.
Single TQXPlant::NuUptakeCapacity(TChemSpecies species, Single a, Single b) const {
    return static_cast<Single>(static_cast<Extended>(FParams.lam_nu[species]) * a * b);
}

// Sets the nitrogen for today's growth in Nu_avail: demand first, then what soil and dying tissue
// could give, then both scaled down to the demand. It needs the growth from CalcPhys and the
// offers from CalcTurnover. Its respiration costs are left for the next day to pay.
void TQXPlant::CalcNuUptake() {
    if (!NutrientsOn()) return;
    TPlantVars& v = FVars;
    const TPlantParams& p = FParams;
    // Both uptake records are cleared before any early return, so a day without growth reports none.
    v.Nu_up = TCSPatchLayerArrayS{};
    v.Nu_up_tot = TCSArrayS{};
    v.RNfix = 0;
    v.Nfix = 0;

    // Demand is the new growth at its highest nitrogen contents, with growth other than leaf
    // counted as sheath. A leaf share of 0.7, maxima of 0.05, 0.02 and 0.02, shoot growth of 10
    // and root growth of 5 need 0.41 + 0.1 = 0.51.
    Extended Dn = ((1 - static_cast<Extended>(rho_leaf)) * p.fNu_sheath_mx[elN] +
                   static_cast<Extended>(rho_leaf) * p.fNu_leaf_mx[elN]) *
                      v.dWsh[elC] +
                  static_cast<Extended>(v.dWr[elC]) * p.fNu_root_mx[elN];
    if (FLegume) {
        // A legume fixes this part of its demand even in rich soil; only the rest is asked of soil
        // and tissue.
        v.Nfix = static_cast<Single>(p.al_Nfix * Dn);
        Dn -= v.Nfix;
    }
    // Without shoot growth nothing is taken up and nothing is given back, carbon included, so
    // dying tissue keeps its contents.
    if (v.dWsh[elC] <= kTiny) {
        nu_remob_leaf = nu_remob_sheath = nu_remob_root = Nu_avail = TElArrayS{};
        v.GLF_Nu[elN] = 1;
        return;
    }

    const bool patches = FZTOptions.IncludePatches;
    const int lastPatch = patches ? 2 : 1;
    // Area weights of the ground outside and inside the patches: with fa_patch 0.1 they are 0.9
    // and 0.1. Without patches only the first counts.
    RArray<Extended, 1, 2> w{};
    w[1] = patches ? 1 - static_cast<Extended>(FEnv.fa_patch) : 1;
    w[2] = patches ? static_cast<Extended>(FEnv.fa_patch) : 0;
    const int layers = std::min(FSoilParams.NoSoilLayers, kMaxLayers);
    // The floor lets a newly emerged plant with almost no roots begin to take up nutrients.
    const Single roots = std::max(v.Wroot[elC], p.Wr_0_annual);

    RArray<Extended, 1, 2> U{};  // N within reach of the roots, by patch
    for (int L = 1; L <= layers; ++L)
        for (int s = csNO3; s <= csK; ++s) {
            if (!SpeciesActive(FZTOptions, s)) continue;
            for (int pt = 1; pt <= lastPatch; ++pt) {
                // A layer holding less than nothing (an initial condition read from a file, say)
                // has nothing to give, and the roots never put nitrogen back into it.
                const Single cap = NuUptakeCapacity(static_cast<TChemSpecies>(s), roots * v.fWr_L[L],
                                                    std::max(0.0f, FEnv.Inorg_ppm[pt][s][L]));
                const Single reach = std::max(0.0f, FEnv.WInorg[pt][s][L]) * FCanopyParams.fWrcL[L];
                // The lesser of what the roots can absorb and what this plant can reach in the
                // layer.
                v.Nu_up[pt][s][L] = std::min(cap, reach);
                if (ElementOf(s) == elN) U[pt] += v.Nu_up[pt][s][L];
            }
        }

    // Each patch supplies no more than the day's demand.
    const Extended remob =
        static_cast<Extended>(nu_remob_leaf[elN]) + nu_remob_sheath[elN] + nu_remob_root[elN];
    // The part of each patch's supply that is needed: a demand of 0.3 against 0.6 available gives
    // 0.5, and a shortage gives 1. F is its mean by area, used for the tissue's nitrogen, which
    // belongs to no single patch.
    RArray<Extended, 1, 2> f{};
    Extended F = 0;
    for (int pt = 1; pt <= lastPatch; ++pt) {
        const Extended Av = U[pt] + remob;
        f[pt] = (Dn < Av && Av > kTiny) ? Dn / Av : 1;
        F += w[pt] * f[pt];
    }
    // What isn't needed stays behind in the dying tissue and goes with it.
    nu_remob_leaf[elN] = static_cast<Single>(nu_remob_leaf[elN] * F);
    nu_remob_sheath[elN] = static_cast<Single>(nu_remob_sheath[elN] * F);
    nu_remob_root[elN] = static_cast<Single>(nu_remob_root[elN] * F);

    for (int L = 1; L <= layers; ++L)
        for (int pt = 1; pt <= lastPatch; ++pt)
            for (int s : {csNO3, csNH4}) {
                // Index 0 holds the mean over the patches by area. Only nitrate and ammonium are
                // scaled, since the demand is for nitrogen alone.
                v.Nu_up[pt][s][L] = static_cast<Single>(v.Nu_up[pt][s][L] * f[pt]);
                v.Nu_up[0][s][L] = static_cast<Single>(v.Nu_up[0][s][L] + w[pt] * v.Nu_up[pt][s][L]);
            }

    Nu_avail = TElArrayS{};
    for (int s = csNO3; s <= csK; ++s) {
        if (!SpeciesActive(FZTOptions, s)) continue;
        Extended tot = 0;
        for (int L = 1; L <= layers; ++L)
            for (int pt = 1; pt <= lastPatch; ++pt) tot += w[pt] * v.Nu_up[pt][s][L];
        v.Nu_up_tot[s] = static_cast<Single>(tot);
        const TElement el = ElementOf(s);
        Nu_avail[el] += v.Nu_up_tot[s];
        // N receives its remobilised amounts once, with NH4.
        if (s != csNO3)
            Nu_avail[el] = static_cast<Single>(static_cast<Extended>(Nu_avail[el]) + nu_remob_leaf[el] +
                                               nu_remob_sheath[el] + nu_remob_root[el]);
    }
    // Only nitrate uptake costs respiration. RunOneDay picks this up tomorrow, before it clears
    // the day's fluxes.
    v.RNup = static_cast<Single>(static_cast<Extended>(p.Nup_resp_coeff) * v.Nu_up_tot[csNO3]);
    // The part of the demand met, at most 1. For a legume it is taken before the extra fixation
    // below, so it still shows how short the soil fell.
    v.GLF_Nu[elN] = Dn > 0 ? static_cast<Single>(std::min<Extended>(1, Nu_avail[elN] / Dn)) : 1.0f;
    if (FLegume) {
        // A legume fixes whatever the soil and its own tissue do not supply.
        if (Nu_avail[elN] < Dn) v.Nfix = static_cast<Single>(v.Nfix + Dn - Nu_avail[elN]);
        v.RNfix = static_cast<Single>(static_cast<Extended>(p.Nfix_resp_coeff) * v.Nfix);
        // The legume then has its whole original demand: the part fixed at the start, what soil
        // and tissue gave, and the extra that closes the gap.
        Nu_avail[elN] += v.Nfix;
    }
    // Nitrogen returned from dying tissue isn't an input, because it was in the plant already.
    v.TotInputs[elN] = static_cast<Single>(static_cast<Extended>(v.TotInputs[elN]) + v.Nu_up_tot[csNO3] +
                                           v.Nu_up_tot[csNH4] + v.Nfix);
}

// Applies the day's growth and turnover to the pools and books litter and dead roots as outputs.
// Returned carbon is credited first, because it enlarges the growth used in everything below.
void TQXPlant::UpdatePools() {
    TPlantVars& v = FVars;
    const TPlantParams& p = FParams;
    const bool nutrients = NutrientsOn();
    CreditCarbonGivenBack();
    v.dWsh_net = v.dWsh;
    if (nutrients) {
        // Each organ's claim is its carbon growth times its relative concentration. Leaf 6, sheath
        // 3 and root 3, the latter two at 0.5, claim 6, 1.5 and 1.5; of 0.36 nitrogen they get
        // 0.24, 0.06 and 0.06.
        const Extended T = static_cast<Extended>(v.dW_grain[elC]) * fNu_grain_sf + v.dW_leaf[elC] +
                           static_cast<Extended>(v.dW_sheath[elC]) * p.fNu_sheath_sf +
                           static_cast<Extended>(v.dWr[elC]) * p.fNu_root_sf;
        if (T > kTiny) {
            // The available N is shared out by relative concentration.
            const Extended n = Nu_avail[elN];
            v.dW_leaf[elN] = static_cast<Single>(n * v.dW_leaf[elC] / T);
            v.dW_grain[elN] = static_cast<Single>(n * v.dW_grain[elC] * fNu_grain_sf / T);
            v.dW_sheath[elN] = static_cast<Single>(n * v.dW_sheath[elC] * p.fNu_sheath_sf / T);
            v.dWr[elN] = static_cast<Single>(n * v.dWr[elC] * p.fNu_root_sf / T);
        }
    }
    const int layers = std::min(FSoilParams.NoSoilLayers, kMaxLayers);
    for (int el : {elC, elN}) {
        if (el == elN && !nutrients) break;
        auto update = [&](RArray<Single, 1, 4>& W, const RArray<Single, 1, 4>& flux, Single dW,
                          Single remob) {
            // New growth enters cohort 1, and each later cohort gains what the one before lost.
            // The fluxes were fixed from the masses before the update, so changing the cohorts in
            // turn doesn't distort them. The floor at 0 stops rounding from leaving a negative
            // mass.
            W[1] = std::max(0.0f, static_cast<Single>(static_cast<Extended>(W[1]) + dW - flux[1]));
            for (int k = 2; k <= 4; ++k)
                W[k] =
                    std::max(0.0f, static_cast<Single>(static_cast<Extended>(W[k]) + flux[k - 1] - flux[k]));
            // Cohort 4 has just received all of cohort 3's loss, so the part returned to growth
            // comes out of it here.
            W[4] = std::max(0.0f, W[4] - remob);
        };
        update(v.Wleaf_ar[el], flux_leaf[el], v.dW_leaf[el], nu_remob_leaf[el]);
        v.dWsh_net[el] -= flux_leaf[el][4];
        v.W_shoot2litter[el] = flux_leaf[el][4];
        update(v.Wsheath_ar[el], flux_sheath[el], v.dW_sheath[el], nu_remob_sheath[el]);
        v.dWsh_net[el] -= flux_sheath[el][4];
        v.W_shoot2litter[el] += flux_sheath[el][4];
        if (FPlantKind == kPlantKindCrop) v.Wgrain[el] += v.dW_grain[el];
        v.Wroot[el] = static_cast<Single>(static_cast<Extended>(v.Wroot[el]) + v.dWr[el] - flux_root[el]);
        v.dWr_net[el] = v.dWr[el] - flux_root[el];
        Extended toSoil = 0;
        // Dead roots reach the soil less what they gave back. The layer shares add up to one, so
        // the whole of it lands.
        const Extended dying = static_cast<Extended>(flux_root[el]) - nu_remob_root[el];
        for (int L = 1; L <= layers; ++L) {
            v.W_root2soil[el][L] = static_cast<Single>(dying * v.fWr_L[L]);
            // Roots from a reset today join the same flow, which is why SetToday counted them in
            // the opening mass.
            if (FRootsAtReset[el][L] != 0) v.W_root2soil[el][L] += FRootsAtReset[el][L];
            toSoil += v.W_root2soil[el][L];
        }
        v.TotOutputs[el] =
            static_cast<Single>(static_cast<Extended>(v.TotOutputs[el]) + v.W_shoot2litter[el] + toSoil);
    }
}

// Adds the carbon offered by dying tissue to today's growth. UpdatePools takes it out of the dead
// cohorts and the root losses, so without this step it would vanish from the balance.
void TQXPlant::CreditCarbonGivenBack() {
    TPlantVars& v = FVars;
    const Extended back =
        static_cast<Extended>(nu_remob_leaf[elC]) + nu_remob_sheath[elC] + nu_remob_root[elC];
    if (back == 0) return;
    const Extended growth = static_cast<Extended>(v.dWsh[elC]) + v.dWr[elC];
    if (growth <= kTiny) {
        // Nothing grows to take it: the dying tissue keeps its carbon for the litter and the soil.
        nu_remob_leaf[elC] = nu_remob_sheath[elC] = nu_remob_root[elC] = 0;
        return;
    }
    // All growth rises by one factor, which keeps the split between organs. Growth of 6 and 2 with
    // 2 given back is scaled by 1.25 to 7.5 and 2.5, together 10.
    const Extended scale = 1 + back / growth;
    for (Single* dW : {&v.dWsh[elC], &v.dW_leaf[elC], &v.dW_sheath[elC], &v.dW_grain[elC], &v.dWr[elC]})
        *dW = static_cast<Single>(*dW * scale);
}

// Opening mass plus inputs less outputs less present mass, which is 0 apart from rounding when the
// day closes: 1.0 + 0.2 − 0.1 − 1.1. It overwrites the opening value, so it can run only once
// after each SetToday.
void TQXPlant::CalcMassBalance() {
    TPlantVars& v = FVars;
    for (int el : {elC, elN}) {
        if (el == elN && !NutrientsOn()) break;
        v.Balance[el] = static_cast<Single>(static_cast<Extended>(v.Balance[el]) + v.TotInputs[el] -
                                            v.TotOutputs[el] - v.Wshoot[el] - v.Wroot[el]);
    }
}

// Height rises with leaf area along a curve limited by ht_mx and is at least 1. With ht_mx 30 and
// LAI_ht_h 3 the slope a is 30 / 6 × 1.1 = 5.5.
Single TQXPlant::fn_ht(Single LAI) const {
    const Single a = static_cast<Single>(static_cast<Extended>(FParams.ht_mx) /
                                         (2 * static_cast<Extended>(FParams.LAI_ht_h)) * 1.1L);
    return std::max(1.0f, NonRectHyperbola(LAI, a, FParams.ht_mx, 0.9f));
}

// The part of the light left below a leaf area L: with k 0.5 and L 2, about 0.37.
Single TQXPlant::CalcLIkL(Single L, Single k) {
    return static_cast<Single>(std::exp(-static_cast<Extended>(k) * L));
}

// ---- Defoliation, harvest and sowing ------------------------------------------------------

void TQXPlant::TakeShare(RArray<Single, 1, 4>& cohorts, Single share, Extended& taken) {
    // Takes the same share from live and dead cohorts and adds what actually left to `taken`. The
    // share must lie in 0..1, or a pool would turn negative.
    for (int k = 1; k <= 4; ++k) {
        const Single t = cohorts[k] * share;
        cohorts[k] -= t;
        taken += t;
    }
}

// Cuts the shoot down to about `residual` and reports in `removed` what left, already booked as an
// output. Wshoot, Wleaf and Wsheath must be current, since the shares are worked out from them.
void TQXPlant::Cut(TElArrayS& removed, Single residual) {
    TPlantVars& v = FVars;
    removed = TElArrayS{};
    const Single W = v.Wshoot[elC];
    // A shoot already below the residual is left alone, its grain too, and nothing is reported.
    if (W < residual || W < kTiny) return;
    const bool nutrients = NutrientsOn();
    const Extended H = static_cast<Extended>(W) - residual + v.Wgrain[elC];
    // With grain present the share could exceed 1 and leave negative pools.
    auto clampShare = [](Extended x) { return static_cast<Single>(std::clamp<Extended>(x, 0, 1)); };

    RArray<Extended, elC, elK> taken{};
    for (int el = elC; el <= elK; ++el) {
        if (el == elC || (el == elN && nutrients)) taken[el] += v.Wgrain[el];
        v.Wgrain[el] = 0;
    }
    if (FParams.CutProRata) {
        // Leaf and sheath lose the same part: without grain, cutting 0.3 to 0.1 takes two thirds
        // of each.
        const Single share = clampShare(H / W);
        for (int el : {elC, elN}) {
            if (el == elN && !nutrients) break;
            TakeShare(v.Wleaf_ar[el], share, taken[el]);
            TakeShare(v.Wsheath_ar[el], share, taken[el]);
        }
    } else {
        const Extended Wl = v.Wleaf[elC], Ws = v.Wsheath[elC];
        // A cut from the top takes more leaf than its share of the shoot. With a shoot of 10, a
        // leaf mass of 6 and a cut of 5, 4 comes from the leaf and 1 from the sheath; a full cut
        // of 10 takes 6 and 4.
        const Extended Lc = std::min(Wl, H * (1 - H * (1 - Wl / W) / W));
        const Extended Sc = H - Lc;
        for (int el : {elC, elN}) {
            if (el == elN && !nutrients) break;
            // The share comes from carbon and is used for nitrogen as well, so what stays keeps
            // its N:C ratio.
            if (Wl > kTiny) TakeShare(v.Wleaf_ar[el], clampShare(Lc / Wl), taken[el]);
            if (Ws > kTiny) TakeShare(v.Wsheath_ar[el], clampShare(Sc / Ws), taken[el]);
        }
    }
    for (int el : {elC, elN}) {
        if (el == elN && !nutrients) break;
        removed[el] = static_cast<Single>(taken[el]);
        v.TotOutputs[el] += removed[el];
    }
    CalcPlantVars();
}

// Removes the amounts the animals ate, given by organ and element. The full intake is booked as an
// output while the pools stop at 0, so the balance closes only if the caller asks for no more than
// each pool holds.
void TQXPlant::Graze(const TPlantGraze& intake) {
    TPlantVars& v = FVars;
    for (int el : {elC, elN}) {
        if (el == elN && !NutrientsOn()) break;
        // Spreads live intake over the three live cohorts by their mass: eating 0.01 of 0.04 takes
        // a quarter of each. With no live tissue nothing is taken.
        auto eatLive = [&](RArray<Single, 1, 4>& W, Single live, Single eaten) {
            if (live <= 0) return;
            for (int k = 1; k <= 3; ++k)
                W[k] = std::max(0.0f, static_cast<Single>(W[k] - static_cast<Extended>(W[k]) * eaten / live));
        };
        eatLive(v.Wleaf_ar[el], v.Wleaf_live[el], intake.Intake_live_leaf[el]);
        eatLive(v.Wsheath_ar[el], v.Wsheath_live[el], intake.Intake_live_sheath[el]);
        v.Wleaf_ar[el][4] = std::max(0.0f, v.Wleaf_ar[el][4] - intake.Intake_dead_leaf[el]);
        v.Wsheath_ar[el][4] = std::max(0.0f, v.Wsheath_ar[el][4] - intake.Intake_dead_sheath[el]);
        v.TotOutputs[el] = static_cast<Single>(static_cast<Extended>(v.TotOutputs[el]) +
                                               intake.Intake_live_leaf[el] + intake.Intake_live_sheath[el] +
                                               intake.Intake_dead_leaf[el] + intake.Intake_dead_sheath[el]);
    }
    CalcPlantVars();
}

// Takes the grain, then cuts the rest to `residual`. The harvest index is worked out first, while
// the grain is still part of the shoot; crop kind 2 gets none.
void TQXPlant::DoHarvest(TPlantCropYieldVars& yield, Single residual) {
    TPlantVars& v = FVars;
    yield = TPlantCropYieldVars{};
    yield.Wgrain = v.Wgrain;
    // A harvest with no shoot has a harvest index of 0.
    if (FCropKind != 2 && v.Wshoot[elC] > 0)
        yield.HI = static_cast<Single>(static_cast<Extended>(v.Wgrain[elC]) / v.Wshoot[elC]);
    v.Wgrain = TElArrayS{};
    // Cut reads the shoot mass, which must no longer include the grain just taken.
    CalcPlantVars();
    TElArrayS removed{};
    Cut(removed, residual);
    yield.Wplant = removed;
    // Cut has booked only the leaf and sheath, so the grain is booked here and counted once.
    v.TotOutputs[elC] += yield.Wgrain[elC];
    if (NutrientsOn()) v.TotOutputs[elN] += yield.Wgrain[elN];
    // In phase 0 the stubble no longer grows; the crop waits for the next sowing.
    FPhase = 0;
    ReSetCropTsumCountParams();
}

// Replaces the plant by a seed that has no mass yet. The day may already have been opened, so its
// totals and opening balance must outlive the clearing of the variables.
void TQXPlant::DoSowing() {
    TPlantVars& v = FVars;
    // The residues of the old plant leave with the sowing; the day's balance keeps its opening
    // and counts them as an output so that it still closes.
    const TElArrayS inputs = v.TotInputs, balance = v.Balance;
    TElArrayS outputs = v.TotOutputs;
    FSowingDiscard = TElArrayS{};
    for (int el : {elC, elN}) {
        if (el == elN && !NutrientsOn()) break;
        // Summed from the cohorts rather than the derived masses, so it is right even if those are
        // out of date.
        Extended w = static_cast<Extended>(v.Wgrain[el]) + v.Wroot[el];
        for (int k = 1; k <= 4; ++k) w += static_cast<Extended>(v.Wleaf_ar[el][k]) + v.Wsheath_ar[el][k];
        FSowingDiscard[el] = static_cast<Single>(w);
        outputs[el] += FSowingDiscard[el];
    }
    // In phase 1 the crop only waits; Germinate moves it on to phase 2.
    FPhase = 1;
    v = TPlantVars{};
    // With an opening mass of 1.0 all discarded and nothing gained, the day closes as 1.0 − 1.0 −
    // 0 = 0.
    v.TotInputs = inputs;
    v.TotOutputs = outputs;
    v.Balance = balance;
    ReSetCropTsumCountParams();
}

}  // namespace model
