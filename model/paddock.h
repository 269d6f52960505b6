#pragma once
// One paddock of the farm: eight plant slots (pastures in 1..5, crops in 6..8), an optional tree
// layer, the soil water and the soil nutrients, sharing the farm's climate. The paddock prepares
// each day's environment, shares the light among the species of a mixed sward, runs the day in
// order (plants, uptake, water with the mineral N it carries, nutrients), applies the management
// events (cut, harvest, fire, grazing) and keeps the paddock totals and the yearly C and N balance.
//
// Masses are kg per m² of paddock: carbon for dry matter, nitrogen for nitrogen.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "model/climate.h"
#include "model/component.h"
#include "model/nutrient.h"
#include "model/plant.h"
#include "model/water.h"

namespace model {

constexpr int kPastureSlotFirst = 1;
constexpr int kPastureSlotLast = 5;
constexpr int kCropSlotFirst = 6;
constexpr int kCropSlotLast = 8;
constexpr int kCanopyLayersMax = 100;
// Leaf area index of one layer of the canopy the light is worked through.
constexpr Single kCanopyLayerLAI = 0.1f;
// The most live leaf area index that canopy holds; leaf past it gets no light of its own.
constexpr Single kLitCanopyLAI = kCanopyLayersMax * kCanopyLayerLAI;

struct TPaddockParams {
    Single area = 10;            // ha
    Single k_dead = 0.3f;        // light extinction of dead material and sheaths
    Single inclination = 0.03f;  // handed to the soil water at Init
    Single LatFlowLength = 200;  // handed to the soil water at Init, m
    Single TreeCover = 0.2f;     // share of the light the tree layer takes
    bool ImplementTree = false;
};

// Slot values in entries 1..8; entry 0 holds the paddock total or mean.
struct TPaddockVars {
    TPdkElArrayS Wtot{}, Wlive{}, Wdead{}, Wleaf{}, Wsheath{}, Wgrain{}, Wroot{};
    TPdkArrayS LeafStage{};
    TPdkArrayS dWnet{}, dWgross{};
    TPdkArrayS Wplant2soil{}, Wroot2soil{};
    TPdkArrayS gam_dead{};
    TPdkArrayS Pn_day{};
    TPdkLayerArrayS WrootL{};
    Single Transp = 0;  // the plants' transpiration, m (not the tree's)
    TLayerArrayS TranspL{};
    TPdkArrayS fWtot{}, fWlive{}, fWdead{}, fWleaf{}, fWsheath{}, fWgrain{};
    TPdkArrayS GLF_water{};
    TPdkElArrayS GLF_nu{};
    TPdkElArrayS fNu_shoot{}, fNu_shoot_live{}, fNu_shoot_live_opt{}, fNu_shoot_dead{}, fNu_root{};
    Single Nfix = 0;
    TPdkArrayS Dig_live{}, Dig_dead{}, Dig_tot{};
    TPdkArrayS fF_leaf_live{}, fF_leaf_dead{}, fF_sheath_live{}, fF_sheath_dead{};
    TPdkArrayS fP_leaf_live{}, fP_leaf_dead{}, fP_sheath_live{}, fP_sheath_dead{};
    TPdkArrayS fS_leaf_live{}, fS_leaf_dead{}, fS_sheath_live{}, fS_sheath_dead{};
    TPdkArrayS LAI_live{}, LAI_dead{}, LAI_tot{};
    Single LAI_sheath = 0;
    TPdkArrayS LI_live{}, LI_live_frac{}, hsp{};
    Single LI_dead = 0, LI_sheath = 0, LI_tot = 0, LI_tot_frac = 0;
    Single RootDepth = 0, RootDepth_zh = 0;
    Single WaterRootZone = 0, WaterProfile = 0, WaterTopLayer = 0;
};

// The yearly balance, summed from 1 January, and the day's emissions.
struct TPaddockBalVars {
    TElArrayS TotInputs{}, TotOutputs{};
    TElArrayS TotInputs_plant{}, TotOutputs_plant{};
    TElArrayS TotInputs_soil{}, TotOutputs_soil{};
    TElArrayS Balance{}, W_start{}, W_end{};
    Single Cnet = 0;
    Single Cresp_An_pdk_C = 0, Cresp_An_pdk_CO2 = 0, Cresp_An_pdk_CH4 = 0;
    Single dWOrgC_Tot = 0;
    TOMPoolArrayS dWOrgC_pool_Tot{};
    Single Fire_COx = 0, Fire_CH4 = 0, Fire_N2O = 0;
};

// Fire of the whole farm; how a paddock burns with it is TQXPaddock::Burn.
struct TFireParams {
    bool ImplementFire = false;
    int Fire_yr_ref = 1950;
    int FireFreq = 5;
    int Fire_dy = 1;
    int Fire_mn = 9;
    bool FireRandom = false;
    Single eps_fire = 0.95f;     // share of the shoot and litter burnt
    Single be_CH4 = 0.0015f;     // share of the burnt C emitted as methane
    Single be_COx = 0.96f;       // share of the burnt C emitted as CO and CO2
    Single be_N2O = 0.0075f;     // share of the burnt N emitted as nitrous oxide
    Single fN_ash = 0.0333333f;  // N per unit C left in the ash
    Single gam_ash = 0.5f;       // share of the ash that goes into the soil
};

using TPlantGrazeArray = RArray<TPlantGraze, 1, kMaxSlots>;

class TQXPaddock : public TQXclass {
public:
    // The climate is shared and must outlive the paddock.
    explicit TQXPaddock(TClimate* climate);
    ~TQXPaddock() override;

    void Assign(const TQXclass* source) override;
    void SetDefs() override;
    void SetZTOptions(const TZTOptions& value) override;
    // Run start: hands the soil, water limits and climate to the plants, then starts the plants,
    // the tree, the soil water and the nutrients.
    void Init() override;
    // Day set-up: environment, plants' day, canopy and light interception, soil weather.
    void SetToday(TDateTime date) override;
    // The day: plants, uptake, tree transpiration, water with the mineral N, nutrients, totals.
    void RunOneDay();

    // Slot plant, 1..8; any other slot raises rtl::EArgumentError. The file reader sets a slot's
    // species through the plant's Assign, which keeps the paddock's shared climate.
    TQXPlant& Plant(int ps);
    const TQXPlant& Plant(int ps) const;
    TQXPlant& Tree() { return *FTree; }
    const TQXPlant& Tree() const { return *FTree; }
    TQXwater& Water() { return *FWater; }
    const TQXwater& Water() const { return *FWater; }
    TQXnutrient& Nutrient() { return *FNutrient; }
    const TQXnutrient& Nutrient() const { return *FNutrient; }
    TClimate* Climate() const { return FClimate; }

    // Whether the slot belongs to the paddock's kind and is switched on.
    bool ActivePlant(int ps) const;
    void SetImplement_ps(bool value, int ps);
    const TpsArrayBool& GetImplement_ps() const { return FImplement_ps; }
    const TpsArrayBool& GetSpeciesUsed_ps() const { return FSpeciesUsed_ps; }
    int NoPlantSpecies() const { return FNoPlantSpecies; }
    // "Total" followed by each slot's species short name, rebuilt on every call.
    const std::vector<std::string>& GetSpNames();
    bool CropPdk() const { return FCropPdk; }
    void SetCropPdk(bool value) { FCropPdk = value; }
    int CurrentCropPlantID() const { return FCurrentCropPlantID; }

    const TElArrayS& CutYield() const { return FCutYield; }
    const TPlantCropYieldVars& CropYield() const { return FCropYield; }
    void SetCropYield(const TPlantCropYieldVars& value) { FCropYield = value; }
    const TPaddockVars& Vars() const { return FVars; }
    const TPaddockBalVars& BalVars() const { return FBalVars; }
    const TPaddockParams& Params() const { return FParams; }
    void SetParams(const TPaddockParams& value) { FParams = value; }
    Single AnIntake_pas() const { return FAnIntake_pas; }
    void SetAnIntake_pas(Single v) { FAnIntake_pas = v; }
    Single AnIntake_frg() const { return FAnIntake_frg; }
    void SetAnIntake_frg(Single v) { FAnIntake_frg = v; }
    Single AnIntake_conc() const { return FAnIntake_conc; }
    void SetAnIntake_conc(Single v) { FAnIntake_conc = v; }
    Single AnIntake_MR() const { return FAnIntake_MR; }
    void SetAnIntake_MR(Single v) { FAnIntake_MR = v; }
    Single NI_inhib() const { return FNI_inhib; }
    void SetNI_inhib(Single v) { FNI_inhib = v; }
    Single SD() const { return FSD; }
    void SetSD(Single v) { FSD = v; }

    void SetAnimalInputs(const TNuAnimalInputs& in);
    void Set_fn_trample(Single value);

    // Events; each ends with the paddock totals recomputed.
    // Cuts each species to its share of the residual shoot C; the cut material goes to the
    // litter when returnToLitter is set.
    void Cut(bool returnToLitter, Single residual);
    void Harvest(Single residual);
    void Burn(const TFireParams& fire);
    void Graze(const TPlantGrazeArray& intake);

    void CalcPaddockVars();
    void ResetCanopyVars();
    void ReSetLeafStage();
    // Closes the day's balance of the plants and the soil and adds it to the year's.
    void CalcMassBalance();

    // Hand-overs, public for the whole farm and the tests.
    TPlant_env SetPlantEnv();
    void SetPlantCanopyParams();
    void SetWaterEnv();
    void SetNutrientEnv();
    void SetWaterPlantInfo();
    void SetNutrientPlantInputs();
    void CalcLIstuff();

private:
    bool NutrientsOn() const { return FZTOptions.IncludeNutrient; }
    void CountSpecies();
    void StartYearlyBalance();
    // Σ over the active plants of shoot and root, plus the soil's total.
    TElArrayS PaddockTotal() const;
    void CalcForageQuality();

    TElArrayS FCutYield{};
    TPlantCropYieldVars FCropYield{};
    TPaddockVars FVars{};
    TPaddockBalVars FBalVars{};
    TPaddockParams FParams{};
    TpsArrayBool FImplement_ps{};
    TpsArrayBool FSpeciesUsed_ps{};
    int FNoPlantSpecies = 1;
    std::vector<std::string> FSpNames;
    bool FCropPdk = false;
    Single FAnIntake_pas = 0, FAnIntake_frg = 0, FAnIntake_conc = 0, FAnIntake_MR = 0;
    Single FNI_inhib = 1;
    Single FSD = 0;
    int FCurrentCropPlantID = kCropSlotFirst;
    // The yearly balance starts on the first day set-up after Init as well as on 1 January.
    bool FBalanceStarted = false;
    TClimate* FClimate = nullptr;
    std::array<std::unique_ptr<TQXPlant>, kMaxSlots + 1> FPlant;  // entry 0 unused
    std::unique_ptr<TQXPlant> FTree;
    std::unique_ptr<TQXwater> FWater;
    std::unique_ptr<TQXnutrient> FNutrient;
};

}  // namespace model
