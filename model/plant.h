#pragma once
// One plant species in one slot of a paddock: a pasture (perennial or annual, grass or legume, C3
// or C4), a crop (grain crop, turnip or leafy brassica) or the paddock's tree. Masses are kg per
// m² of ground by element: carbon for dry matter, nitrogen for nitrogen; the P, S and K entries
// are held but not grown.
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/climate.h"
#include "model/component.h"
#include "model/leaf.h"
#include "model/plant_params.h"
#include "model/types.h"

namespace model {

// Per element, the three live age cohorts 1..3 (youngest first) and the dead pool 4.
using TCohortArrayS = RArray<RArray<Single, 1, 4>, elC, elK>;
// The canopy light profile, by cumulative leaf area in steps of the layer thickness.
using TCanopyProfileS = RArray<Single, 0, 100>;

struct TPlantVars {
    TCohortArrayS Wleaf_ar{};
    TCohortArrayS Wsheath_ar{};
    TElArrayS Wleaf_live{};
    TElArrayS Wsheath_live{};
    TElArrayS Wleaf_dead{};
    TElArrayS Wsheath_dead{};
    TElArrayS Wleaf{};
    TElArrayS Wsheath{};
    TElArrayS Wshoot_live{};
    TElArrayS Wshoot_dead{};
    TElArrayS Wshoot{};  // live + dead + grain
    TElArrayS Wroot{};
    TElArrayS Wgrain{};    // grain, or the bulb of a turnip
    bool vswitch = false;  // vernalisation satisfied
    Single Wr_depth = 0;   // rooting depth, m
    TLayerArrayS Wr_L{};
    TLayerArrayS fWr_L{};
    TElArrayS dWsh{};
    TElArrayS dW_leaf{};
    TElArrayS dW_sheath{};
    TElArrayS dW_grain{};
    TElArrayS dWr{};
    TElArrayS dWsh_net{};
    TElArrayS dWr_net{};
    TElArrayS W_shoot2litter{};
    TElLayerArrayS W_root2soil{};
    Single gam_dead = 0;
    Single LAI_live = 0;
    Single LAI_dead = 0;
    Single LAI_tot = 0;
    Single ht = 0;
    Single Pg_day = 0;  // kg C/m² per day
    Single Pn_day = 0;
    Single Rm = 0;
    Single Rg = 0;
    Single RNup = 0;
    Single RNfix = 0;
    Single Rd = 0;
    Single CUE = 0;
    Single CQY = 0;
    Single m_coeff = 0;
    Single Y_resp = 0;
    Single Leaf_rate = 0;
    Single Leaf_interval = 0;
    TLayerArrayS TranspL{};  // m of water
    Single TotalTransp = 0;
    TElArrayS fNu_leaf_live{};
    TElArrayS fNu_leaf_dead{};
    TElArrayS fNu_sheath_live{};
    TElArrayS fNu_sheath_dead{};
    TElArrayS fNu_shoot{};
    TElArrayS fNu_shoot_live{};
    TElArrayS fNu_shoot_dead{};
    TElArrayS fNu_root{};
    Single digF_live = 0;
    TCSPatchLayerArrayS Nu_up{};  // patch 0 is the area-weighted sum of patches 1 and 2
    TCSArrayS Nu_up_tot{};
    Single Nfix = 0;
    Single GLF = 0;
    Single GLF_water = 0;
    TElArrayS GLF_Nu{};
    TElArrayS TotInputs{};
    TElArrayS TotOutputs{};
    TElArrayS Balance{};
};

// Today's environment, filled by the paddock.
struct TPlant_env {
    Single JsPPF = 0;         // direct photon flux above the canopy
    Single JdPPF = 0;         // diffuse photon flux above the canopy
    Single DayLength = 0;     // s
    Single SunSecs = 0;       // s
    TCanopyProfileS phi_s{};  // sunlit fraction in the canopy profile
    TCanopyProfileS Jd{};     // diffuse flux in the canopy profile
    Single JI = 0;
    Single Tmx = 0;
    Single Tmn = 0;
    Single Tmean = 0;
    Single Tday = 0;
    Single Tnight = 0;
    Single C = 0;                     // CO2, ppm
    TLayerArrayS th{};                // soil water content
    Single PotTransp = 0;             // potential transpiration, m of water
    TCSPatchLayerArrayS WInorg{};     // inorganic nutrient in the soil, kg/m²
    TCSPatchLayerArrayS Inorg_ppm{};  // its concentration, ppm
    Single fa_patch = 0;              // area fraction of urine patches
};

struct TPlant_WaterParams {
    TLayerArrayS thW{};    // wilting point
    TLayerArrayS thR{};    // refill point (derived)
    TLayerArrayS thFC{};   // field capacity
    TLayerArrayS thSat{};  // saturation
};

struct TPlant_CanopyParams {
    Single LI_live_frac = 0;  // the plant's share of the paddock's light interception
    TLayerArrayS fWrcL{};     // the plant's share of each layer's roots
};

// Cold and heat stress factors by climate day index; 1 (no stress) until computed.
struct TPlantTstress {
    RFillArray<Single, 0, kMaxClimateDays> Tstress_low{1.0f};
    RFillArray<Single, 0, kMaxClimateDays> Tstress_high{1.0f};
};

struct TPlantCropYieldVars {
    TElArrayS Wgrain{};  // grain or bulb removed
    TElArrayS Wplant{};  // leaf and sheath removed by the accompanying cut
    Single HI = 0;       // harvest index
};

struct TPlantGraze {
    TElArrayS Intake_live_leaf{};
    TElArrayS Intake_live_sheath{};
    TElArrayS Intake_dead_leaf{};
    TElArrayS Intake_dead_sheath{};
};

class TQXPlant final : public TQXclass {
public:
    // plantKind 0 pasture, 1 crop; the type indexes that kind's species list. A type outside the
    // list raises rtl::EArgumentError; any other kind gives a plant with only the "System" name.
    TQXPlant(int plantType, int plantKind);
    ~TQXPlant() override;

    using TQXclass::Init;
    void Assign(const TQXclass* source) override;
    void SetDefs() override;

    int PlantKind() const { return FPlantKind; }
    int CropKind() const { return FCropKind; }
    void SetCropKind(int value) { FCropKind = value; }
    int PlantType() const { return FPlantType; }
    void SetPlantType(int value) { FPlantType = value; }
    std::vector<std::string>& Names() { return FNames; }
    const std::vector<std::string>& Names() const { return FNames; }
    std::vector<std::string>& FullNames() { return FFullNames; }
    const std::vector<std::string>& FullNames() const { return FFullNames; }
    const std::string& Notes() const { return FNotes; }
    void SetNotes(const std::string& value) { FNotes = value; }
    const TPlantVars& Vars() const { return FVars; }
    TPlantVars& VarsRef() { return FVars; }
    Single LeafStage() const { return FLeafStage; }
    // The paddock restarts the count when a rotation moves its animals on.
    void SetLeafStage(Single value) { FLeafStage = value; }
    const TPlantTstress& Tstress() const { return *FTstress; }
    TPlantTstress& TstressRef() { return *FTstress; }
    const TPlantParams& Params() const { return FParams; }
    void SetParams(const TPlantParams& value);
    const TPlant_WaterParams& WaterParams() const { return FWaterParams; }
    void SetWaterParams(const TPlant_WaterParams& value);
    const TPlant_CanopyParams& CanopyParams() const { return FCanopyParams; }
    void SetCanopyParams(const TPlant_CanopyParams& value) { FCanopyParams = value; }
    const TPlant_env& Env() const { return FEnv; }
    void SetEnv(const TPlant_env& value);
    bool C3() const { return FC3; }
    // Replaces the leaf component by a new one of the pathway with its defaults; the plant's own
    // fN_ref and T_ref stay.
    void SetC3(bool value);
    bool Annual() const { return FAnnual; }
    void SetAnnual(bool value) { FAnnual = value; }
    bool Legume() const { return FLegume; }
    void SetLegume(bool value) { FLegume = value; }
    Single fn_trample() const { return Ffn_trample; }
    void Setfn_trample(Single value) { Ffn_trample = value; }
    int Count() const { return Fcount; }
    void SetCount(int value) { Fcount = value; }
    Single dL() const { return FdL; }
    void SetdL(Single value) { FdL = value; }
    int LCanopyStart() const { return FLCanopyStart; }
    void SetLCanopyStart(int value) { FLCanopyStart = value; }
    int LCanopyEnd() const { return FLCanopyEnd; }
    void SetLCanopyEnd(int value) { FLCanopyEnd = value; }
    bool ImplementMono() const { return FImplementMono; }
    void SetImplementMono(bool value) { FImplementMono = value; }
    bool FirstDay() const { return FFirstDay; }
    int Phase() const { return FPhase; }
    void SetPhase(int value) { FPhase = value; }

    // Environment defaults of a new plant, handed to SetEnv.
    void SetDefEnv();
    // The tree layer's rooting with its initial root carbon from the cover; the paddock calls it
    // for its tree.
    void SetDefs_Tree(Single cover);
    // Two parameter sets that no plant type selects, applied as a pasture's species set is.
    void SetDefs_Ryegrass_P_5_3_x();
    void SetDefs_WhiteClover_5_3_x();

    // Initial state; NoSp is the number of species sharing the paddock's initial biomass.
    void Init(int NoSp);
    void InitVars(int NoSp);
    void ResetPhase();
    // Sums and ratios of the pools, digestibility and leaf area; run whenever pools change.
    void CalcPlantVars();
    void CalcLAI();
    // Leaf area per kg of leaf carbon, at the leaf's CO2 factor fC: leaves grown at high CO2 are
    // thicker. Worked in T, the caller's precision.
    template <class T>
    static T SpecificLeafArea(Single sigma_ref, Single fC) {
        return sigma_ref / std::sqrt(static_cast<T>(fC));
    }
    Single fn_RootDistn(Single z) const;
    void SetRootDistnArray();

    // Day set-up: the climate's day index, leaf appearance and turnover, partitioning and the
    // day's development; opens the day's mass balance.
    void SetToday(TDateTime date) override;
    Single fn_LAR_T(Single T) const;
    Single fn_LAR_GLFwater(Single GLFwater) const;
    void StartVeg();
    void StartRep();
    void StartMaturity();
    void ReSetCropTsumCountParams();
    void PhenologyPasture();
    void PhenologyGrainCrop();
    void PhenologyTurnip();
    void PhenologyBrassica();
    // Cold and heat stress factors for every day of the climate; false when none were computed.
    bool CalcTempStress();

    // The daily step, after SetToday and SetEnv.
    void RunOneDay();
    void CalcTransp();
    Single fn_TranspFactor(int layer) const;
    void CalcPhys();
    Single CalcCanopyPg();
    Single CalcCanopyPg_Mono();
    void CalcTurnover();
    void CalcNuUptake();
    Single NuUptakeCapacity(TChemSpecies species, Single a, Single b) const;
    void UpdatePools();
    void CalcMassBalance();
    Single fn_ht(Single LAI) const;
    static Single CalcLIkL(Single L, Single k);

    // Cuts the shoot down to the residual shoot carbon; grain goes first.
    void Cut(TElArrayS& removed, Single residual);
    void Graze(const TPlantGraze& intake);
    void DoHarvest(TPlantCropYieldVars& yield, Single residual);
    // Restarts the plant as sown. Its remaining shoot and roots are discarded; they are booked
    // as an output of the day's balance and reported by SowingDiscard until the next SetToday.
    void DoSowing();
    const TElArrayS& SowingDiscard() const { return FSowingDiscard; }

    // Public state of the day, read and written by the paddock and the phenology.
    int veg_day_count = 0;
    int rep_day_count = 0;
    Single fVeg = 0;
    Single fRep = 0;
    int vern_day_count = 0;
    int germ_day_count = 0;
    Single vern_Tsum_count = 0;
    Single veg2se_Tsum_count = 0;
    Single se2b_Tsum_count = 0;
    Single b2a_Tsum_count = 0;
    Single a2sd_Tsum_count = 0;
    Single sd2m_Tsum_count = 0;
    Single veg2a_Tsum_count = 0;
    Single a2m_Tsum_count = 0;
    int Lmx_Wr = 0;  // deepest layer with roots
    Single gam_leaf = 0;
    Single gam_sheath = 0;
    Single gam_root = 0;
    Single rho_shoot = 0;
    Single rho_leaf = 0;
    Single rho_sheath = 0;
    Single rho_grain = 0;
    Single fNu_grain_sf = 0;
    TCohortArrayS flux_leaf{};
    TCohortArrayS flux_sheath{};
    TElArrayS flux_root{};
    TElArrayS Nu_avail{};
    TElArrayS nu_remob_leaf{};
    TElArrayS nu_remob_sheath{};
    TElArrayS nu_remob_root{};
    std::unique_ptr<TPleaf> Pleaf;
    TClimate* Climate = nullptr;  // shared, not owned

private:
    // Applies a parameter set to the plant's parameters, leaf parameters and traits.
    void ApplyToPlant(const std::function<void(TPlantSetTarget&)>& apply);
    // The deepest layer reached by roots at a depth, within the soil layers in use.
    int RootLayerLimit(Single depth) const;
    // The layers that hold roots now: Lmx_Wr within the soil layers in use.
    int RootLayers() const;
    bool IsGrainCrop() const { return FPlantKind == kPlantKindCrop && FCropKind == 0; }
    bool Grows() const;
    // Rooting depth over the first 30 vegetative days; returns the crop turnover multiplier.
    Single VegetativeRooting();
    void Vernalise();
    Single ThermalTime() const;
    void Germinate();
    // The leaf N fraction that photosynthesis sees today.
    void SetLeafN();
    // Gross photosynthesis of the leaf at a photon flux, today's temperature and CO2.
    Single LeafPg(Single ppf);
    void TakeShare(RArray<Single, 1, 4>& cohorts, Single share, Extended& taken);
    bool NutrientsOn() const { return FZTOptions.IncludeNutrient; }
    // Sets the N of the cohorts from their carbon at the optimum ratios (dead pools at half),
    // and the N ratios of the pools with them.
    void SetOptimumNitrogen();
    // The carbon that dying tissue gives back joins the day's new tissue, shared as the day's growth
    // is, as the other elements' amounts do; a day that grows nothing takes none back.
    void CreditCarbonGivenBack();
    // Sends the roots to the soil as dying roots, spread over the layers as they are, and empties
    // them (the reset of an annual's emergence).
    void RootsDieAtReset();
    // The common end of InitVars and ResetPhase: no growth limit, the element totals at zero, and the
    // derived values and root distribution computed again.
    void RestartGrowth();

    int FPlantKind = 0;
    int FCropKind = 0;
    int FPlantType = 0;
    std::vector<std::string> FNames;
    std::string FNotes;
    std::vector<std::string> FFullNames;
    TPlantVars FVars{};
    Single FLeafStage = 0;
    std::unique_ptr<TPlantTstress> FTstress;
    TPlantParams FParams{};
    TPlant_WaterParams FWaterParams{};
    TPlant_CanopyParams FCanopyParams{};
    TPlant_env FEnv{};
    bool FC3 = true;
    bool FAnnual = false;
    bool FLegume = false;
    Single Ffn_trample = 0;
    int Fcount = 0;
    Single FdL = 0;
    int FLCanopyStart = 0;
    int FLCanopyEnd = 0;
    bool FImplementMono = false;
    bool FFirstDay = false;
    int FPhase = 0;
    TElArrayS FSowingDiscard{};
    // The roots an annual had when it re-emerged, by element and layer: they die with the reset and
    // go to the soil with the day's dying roots.
    TElLayerArrayS FRootsAtReset{};
};

}  // namespace model
