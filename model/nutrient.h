#pragma once
// Soil carbon and nutrients of one paddock: surface litter and dung, the fast, slow and inert
// organic pools by layer, and the mineral nutrients by layer in the bulk soil and in urine
// patches, with their daily cycling.
//
// Patch classes: 1 is the bulk soil, 2 the urine-patch soil covering fa_patch of the paddock, 0
// the area-weighted mean of the two. Amounts of a class are per m² of that class's own area;
// the paddock totals and the day's inputs and outputs are per m² of paddock.
#include <string>
#include <vector>

#include "model/carbon_constants.h"
#include "model/component.h"
#include "model/routines.h"

namespace model {

using TPatchArrayS = RArray<Single, 0, kPatchClasses - 1>;
using TPatchLayerArrayS = RArray<TLayerArray1S, 0, kPatchClasses - 1>;
using TBandArrayS = RArray<Single, 1, 5>;  // the 10 cm bands of the top 50 cm
using TBandElArrayS = RArray<TElArrayS, 1, 5>;

// The day's soil and weather environment; rain, irrigation and evaporation in mm.
struct TNuEnv {
    TLayerArrayS th{}, thAD{}, thW{}, thFC{}, thSat{};
    Single AirTemp = 0;
    Single Rain = 0;
    Single Irrig = 0;
    Single ET = 0;        // transpiration plus evaporation
    Single EvapSoil = 0;  // soil evaporation
    Single NI_inhib = 0;  // nitrification factor of the inhibitor, 1 = none
};

struct TNuVars {
    TElArrayS WLitter{};
    TElArrayS fNuLitter{}, fNuDung{};
    TElArrayS WDung{};
    TPoolElLayerArrayS WOrg{};
    TElLayerArrayS WOrgTotL{};
    TPoolLayerArrayS Cppm{};
    TLayerArrayS CppmTot{};
    TPoolElLayerArrayS fNuOrg{};
    TElLayerArrayS fNuOrgTot{};
    TBandElArrayS WOrg_d{};
    TBandArrayS Cppm_d{};
    TElArrayS WOrg_Tot_30{};
    TOMPoolElArrayS WOrg_pool_30{};
    TElArrayS WOrg_Tot{};
    TOMPoolElArrayS WOrg_pool_Tot{};
    Single Cppm_30 = 0;
    TOMPoolArrayS Cppm_pool_30{};
    Single C2N_30Tot = 0, C2N_30FS = 0;
    TOMPoolArrayS C2N_30pool{};
    TCSPatchLayerArrayS WInorg{};
    TCSPatchLayerArrayS WInorgSoln{};
    TPatchLayerArrayS WPbuffer{};
    TCSPatchLayerArrayS Inorg_ppm{};
    TCSPatchLayerArrayS InorgSoln_ppm{};
    Single fa_patch = 0;
    TElPatchArrayS Inorg_ppm_test{};
    TLayerArrayS kF{}, kS{};
    Single kLitter = 0;
    Single HL_30F = 0, HL_30S = 0;
    TPatchArrayS Nmnz_30{};
    Single Cresp_litter = 0, Cresp_dung = 0;
    TLayerArrayS Cresp{};
    Single Cresp_soil = 0, Cresp_tot = 0;
    TElLayerArrayS WInorg_mnz{};
    TElArrayS WInorg_mnz_tot{};
    TCSPatchArrayS WInorg_leach{}, WInorg_runoff{};
    Single atm_N_input = 0;
    TPatchArrayS SoilDeNitrN2O{}, SoilDeNitrN2{}, VolatSoil{};
    Single VolatFert = 0, VolatUrine = 0, VolatTot = 0;
    TElArrayS Wsh_in{};
    TElLayerArrayS Wr_in{};
    TElArrayS Dung_in{}, Urine_in{}, FertApp{};
    TElArrayS PdkInputs{}, PdkOutputs{}, TotInputs{}, TotOutputs{}, Balance{};
};

// The state a paddock can be started from or reset to.
struct TNuVars_IC {
    TElArrayS WLitter{}, WDung{};
    TPoolElLayerArrayS WOrg{};
    TCSPatchLayerArrayS WInorg{};
    TLayerArrayS kF{};
    Single kLitter = 0;
};

struct TNuParams {
    Single WLitter_0 = 0;
    TElArrayS fNuLitter_0{};
    Single WDung_0 = 0;
    TElArrayS fNuDung_0{};
    TOMPoolArrayS Cppm0_0{}, Cppm0_b{}, Cppm0_zh{}, Cppm0_q{};
    TOMPoolElArrayS fNuOrg_0{};
    TElArrayS fNuBM{};
    TCSArrayS Nu_top{}, Nu_zh{}, Nu_q{}, Nu_b{}, Nu_d{}, Nu_sig{};
    Single kLitter_ref = 0;
    Single kDung = 0;
    Single kFS = 0;
    Single kF_ref = 0, kS_ref = 0;
    Single digLitter_ref = 0;
    Single kLitter2soil = 0, kDung2soil = 0;
    Single dUrine2soil = 0;
    Single Y_Litter = 0, Y_Dung = 0;
    Single Y_BM = 0;
    Single Y_fast_ref = 0, Y_slow = 0;
    Single th_sat_coeff = 0;
    Single th_q = 0;
    Single Temp_mn = 0, Temp_opt = 0, Temp_q = 0;
    Single SoilTestDepth = 0;
    TCSArrayS NuAd_mx{}, NuAd_al{};
    Single vMx_Nitr = 0, K_Nitr = 0;
    Single vMx_DeNitr = 0, K_DeNitr = 0, q_DeNitr = 0;
    Single phi_mn_N2O = 0, phi_mn_N2 = 0, phi_mx_N2O = 0;
    Single k_DeNitr_nitrif = 0;
    Single UreaVolat_frac = 0, Evap_volat_ref = 0, K_volat = 0;
    Single lam_Pbuffer_0 = 0;
    Single k_Pab = 0, lam_Pbuffer = 0;
    Single Atm_N_input_coeff = 0;
    Single lam_p = 0;

    bool operator==(const TNuParams&) const = default;
};

// Litter and roots the plants hand to the soil.
struct TNuPlantInputs {
    TElArrayS plWsh_in{};
    Single dig_Wsh_in = 0;
    TElLayerArrayS plWr_in{};
    Single dig_Wr_in = 0;
};

// Excreta of the animals grazing the paddock, per animal and day.
struct TNuAnimalInputs {
    Single an_ha = 0;  // animals per ha
    TElArrayS anDung_in{}, anUrine_in{};
    Single anUrine_area = 0;    // m² wetted by one urination
    Single anUrine_events = 0;  // urinations per animal and day
    Single anResp_C = 0, anResp_CO2 = 0, anResp_CH4 = 0;
};

// Whether litter or dung of N per unit C fNu decays without taking mineral N (or does not decay at
// all). It decays into microbes of N per unit C bmN with the yield min(Ymax, quality), quality
// being fNu / bmN, and sets free (1 − yield × quality) of the N it decays: above a quality of
// 1 / Ymax it takes mineral N instead, more than a soil may hold.
bool DecayTakesNoMineralN(Single fNu, Single bmN, Single Ymax);
// The N per unit C of litter or dung (by element, C and N), 0 for a pool with no carbon to speak
// of.
Single SurfaceNRatio(const TElArrayS& pool);

class TQXnutrient : public TQXclass {
public:
    // preset: 0 "System", 1 "*Low OM", 2 "*Medium OM", 3 "*High OM".
    explicit TQXnutrient(int preset);

    void Assign(const TQXclass* source) override;
    void SetDefs() override;
    void SetZTOptions(const TZTOptions& value) override;
    void Init() override;
    void SetToday(TDateTime date) override;
    // Also spreads the urine over the new layers.
    void SetSoilParams(const TSoilParams& value) override;

    int NutrientType() const { return FNutrientType; }
    const std::vector<std::string>& Names() const { return FNames; }
    std::vector<std::string>& Names() { return FNames; }
    const TNuEnv& Env() const { return FEnv; }
    void SetEnv(const TNuEnv& value);
    const TNuParams& Params() const { return FParams; }
    void SetParams(const TNuParams& value);
    const TNuVars& Vars() const { return FVars; }
    // Takes back the record after the soil water has moved the mineral N.
    void SetVars(const TNuVars& value);
    const TNuVars_IC& GetVars_IC();
    void SetVars_IC(const TNuVars_IC& value) { FVars_IC = value; }
    bool IncludeInorg() const { return FIncludeInorg; }
    void SetIncludeInorg(bool value) { FIncludeInorg = value; }
    Single Soil_sf() const { return FSoil_sf; }
    void SetSoil_sf(Single value) { FSoil_sf = value; }
    bool BulkNuApp() const { return FBulkNuApp; }
    void SetBulkNuApp(bool value) { FBulkNuApp = value; }
    const TLayerArrayS& d2L_urine() const { return Fd2L_urine; }
    int p_mx() const { return Fp_mx; }
    Single f_Temp() const { return Ff_Temp; }
    const TLayerArrayS& f_WaterL() const { return Ff_WaterL; }

    void Implement_Vars_IC();
    void CalcPoolTotals();
    // Total of each element in the paddock, per m².
    TElArrayS fn_Wnu_tot() const;
    void CalcMassBalance();

    // The day's processes.
    void InitDay();
    void DecayPatches();
    void SetPlantInputs(const TNuPlantInputs& in);
    void RemovePlantUptake(const TCSPatchLayerArrayS& uptake);
    void SetAnimalInputs(const TNuAnimalInputs& in);
    // Amounts per m²; only NO3 and NH4 are applied.
    void ApplyFert(const TCSArrayS& amount);
    // Burns (1 − eps) of the litter; returns what burned.
    TElArrayS Burn(Single eps);
    void AddAsh(const TElArrayS& ash);
    void RunOneDay();
    void Decompose();
    void LitterToSoil();
    void DungToSoil();
    void DecomposeSOM();
    void AddMineralisedN();
    void NitrifDenitrif();
    void CalcDailyTotals();
    // An EModelError naming the paddock and the first soil layer whose organic matter (the carbon of
    // its pools, and for the top layer of the litter and dung that decay into it, over
    // kOrganicMatterCarbonShare) has come to outweigh the layer's soil; a stocking heavy enough
    // brings its excreta there over the years.
    void CheckCarbonFitsSoil(int paddock) const;

    // Factor and profile functions.
    Single fn_temp(Single T) const;
    Single fn_water(int layer) const;
    Single fn_nitr(Single c) const;
    Single fn_denitr(Single c) const;
    Single fn_water_denitr(Single phi) const;
    Single fn_water_denitrN2O(Single phi) const;
    Single fn_Cppm0(TOMPool pool, Single z) const;
    Single fn_InitNuDistn(TChemSpecies species, Single z) const;

private:
    bool Active(TChemSpecies cs) const;
    int Layers() const { return FSoilParams.NoSoilLayers; }
    int Bottom30() const;
    // The part of the slice of the given depth from top down that lies within the soil: what the
    // 0-30 cm concentrations and half-lives, each 10 cm band's concentration and the N soil test are
    // averaged over. The slice's own depth when the soil reaches its bottom, 0 when the soil ends
    // above it.
    Extended DepthInSoil(Extended top, Extended depth) const;
    // Dissolved part of an NH4 amount in a layer.
    Single DissolvedNH4(Single w, int layer) const;
    void RecalcPatchPpm(int cls);
    void SpreadUrine();
    // The mineral N that decaying litter or dung sets free into the top layer's NH4 (m > 0) or
    // takes from it (m < 0), held to the NH4 there: litter or dung whose N:C passes fNuBM over its
    // yield (a rich plant's litter, the dung of a rich diet) takes mineral N as it decays, and
    // takes no more than the layer holds; the rest of that demand is left undone.
    Extended HeldToNH4(Extended m) const;
    // The decayed N goes to the top layer's fast pool, less m, which goes to its NH4.
    void MineraliseToTop(Extended decayedN, Extended m);

    int FNutrientType = 0;
    std::vector<std::string> FNames;
    TNuEnv FEnv;
    TNuVars FVars;
    TNuVars_IC FVars_IC;
    TNuParams FParams;
    bool FIncludeInorg = false;
    Single FSoil_sf = 0;
    bool FBulkNuApp = false;
    TLayerArrayS Fd2L_urine{};
    int Fp_mx = 0;
    Single Ff_Temp = 0;
    TLayerArrayS Ff_WaterL{};
    // The water curve of each layer's drier contents, made when first needed, with its last
    // value: the day's second look at the environment finds the contents unchanged.
    struct WaterCurve {
        TBetaCurve curve;
        Single th = 0, f = 0;
        bool known = false;
        Single At(Single content);
    };
    RArray<WaterCurve, 1, kMaxLayers> FWaterCurves{};
    TLayerArrayS HL_F{}, HL_S{};
};

}  // namespace model
