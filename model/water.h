#pragma once
// The soil water of one paddock: a layered profile of volumetric water contents with three
// surface stores (ponded water, canopy water, litter water), its parameters and soil presets,
// the initial profile and its encoding as initial conditions, and the daily balance that moves
// water through the profile in sub-daily steps and carries dissolved mineral N with it.
//
// Units: water contents are volumetric (m³/m³); depths, stores and fluxes of water are metres;
// conductivities m/day. Rain, irrigation and potential evaporation arrive in millimetres.
#include <string>
#include <vector>

#include "model/component.h"
#include "model/types.h"

namespace model {

struct TWaterParams {
    THorizonArrayS H_th_ad{};   // air-dry content; always recomputed as 0.8 × H_th_w
    THorizonArrayS H_th_w{};    // wilting point
    THorizonArrayS H_th_fc{};   // field capacity
    THorizonArrayS H_th_sat{};  // saturation
    THorizonArrayS H_Ksat{};    // saturated conductivity, m/day (the working value is capped at 1)
    THorizonArrayS H_sigma{};   // exponent of the conductivity curve; always recomputed
    Single q_fc = 0;            // drainage flux at field capacity, m/day
    TLayerArrayS th_ad{}, th_w{}, th_fc{}, th_sat{}, Ksat{};  // horizon values spread on layers
    Single th_top = 0;                                        // initial content at the surface
    Single th_base = 0;                                       // initial content at depth
    Single th_zh = 0;           // depth of the midpoint of the initial profile, m
    Single th_q = 0;            // steepness of the initial profile
    Single zh_evap = 0;         // depth at which soil evaporation halves, m
    Single m_surface_bare = 0;  // surface water that cannot run off, m
    Single m_LAI_mx = 0;        // canopy water capacity per unit leaf area index, m
    Single m_litter_mx = 0;     // litter water capacity per unit litter mass, m
    Single Wlitter_evap_h = 0;  // litter mass that halves soil evaporation
    Single drip_rate = 0;       // fraction of canopy water that drips per day
    Single runoff_lam_0 = 0;    // runoff speed coefficient of bare ground
    Single runoff_lam_mx = 0;   // runoff speed coefficient under full cover
    Single inclination = 0;     // slope of the surface, m/m
    Single LatFlowLength = 0;   // length of the overland flow path, m
    Single disp_coeff = 0;      // share of the fc..wilting range whose solution is mobile

    bool operator==(const TWaterParams&) const = default;
};

struct TWaterVars {
    TLayerArrayS th{};
    Single m_surface = 0, m_LAI = 0, m_litter = 0;
    Single TotalSoilWater = 0, SWC_W2sat = 0, SWC_W2fc = 0, TotalWater = 0;
    Single PAWfrac = 0;
    // The day's fluxes. Balance holds the start-of-day store until the day's totals close it.
    Single Transp = 0, Evap_canopy = 0, Evap_soil = 0, Evap = 0, Runoff = 0, Drainage = 0;
    Single Irrig = 0, Balance = 0;
};

// The profile as initial conditions: for each layer the band of the moisture scale it lies in
// (0 below air-dry, 1 air-dry..wilting, 2 wilting..field capacity, 3 field capacity..saturation)
// and its position within that band, so a stored profile is re-read relative to a changed soil.
struct TWaterVars_IC {
    Single m_surface = 0;
    Single m_litter = 0;
    TLayerArrayI th_sf_coeff{};
    TLayerArrayS th_sf{};
};

struct TWaterPlantInfo {
    Single LI_tot_frac = 0;  // light intercepted by the whole canopy; also the ground cover
    Single LAI_tot = 0;
    Single W_litter = 0;
    Single RootDepth = 0;    // m
    TLayerArrayS TranspL{};  // the day's transpiration by layer, m
};

// The day's weather, held in metres (SetEnv converts from millimetres).
struct TWater_Env {
    Single Rain = 0;
    Single fday = 0;  // day length as a fraction of 24 hours
    TSubDayArrayS RainSubDay{};
    Single PotEvap = 0;
};

// Mineral nutrients handed over for transport. Patch classes 1..p_mx are used; only NO3 and
// NH4 move, the other species pass through untouched.
struct TWaterNuVars {
    TCSPatchLayerArrayS Nu_W{};       // mineral amount by patch, species and layer
    TCSPatchLayerArrayS Nu_W_soln{};  // its dissolved part
    TCSPatchArrayS Nu_leach{};        // leached below the profile during the day
    Single fa_urine = 0;
    Single Nu_runoff_frac = 0;   // fraction of near-surface water lost to runoff
    TCSPatchArrayS Nu_runoff{};  // carried off in runoff
};

// The density of the soil's mineral particles (kg/m³): a soil's pores are the share of its volume
// its bulk density leaves them, 1 − bulk density / particle density, none at the particle density.
inline constexpr Single kParticleDensity = 2650;
Single PoresOfBulkDensity(Single bulkDensity);

class TQXwater : public TQXclass {
public:
    explicit TQXwater(int waterType);

    void Assign(const TQXclass* source) override;
    void SetDefs() override;
    void SetZTOptions(const TZTOptions& value) override;
    void Init() override;
    void SetToday(TDateTime date) override;
    void SetSoilParams(const TSoilParams& value) override;

    const TWaterParams& Params() const { return FParams; }
    void SetParams(const TWaterParams& value);
    TWaterVars& Vars() { return FVars; }
    const TWaterVars& Vars() const { return FVars; }
    // Encodes the current profile into the initial-condition image and returns it.
    const TWaterVars_IC& GetVars_IC();
    void SetVars_IC(const TWaterVars_IC& value) { FVars_IC = value; }
    TWaterPlantInfo& PlantInfo() { return FPlantInfo; }
    const TWaterPlantInfo& PlantInfo() const { return FPlantInfo; }
    const TWater_Env& Env() const { return FEnv; }
    // Takes the day's weather with rain and potential evaporation in mm.
    void SetEnv(const TWater_Env& value);
    bool UsePMeqn() const { return FUsePMeqn; }
    void SetUsePMeqn(bool value) { FUsePMeqn = value; }
    int WaterType() const { return FWaterType; }
    const std::vector<std::string>& Names() const { return FNames; }
    std::vector<std::string>& Names() { return FNames; }
    int dt_steps() const { return Fdt_steps; }
    int dt_steps_wetday() const { return Fdt_steps_wetday; }
    const TSubDayArrayS& IrrigationByHour() const { return IrrigSubDay; }

    void SetNuVars(const TWaterNuVars& value);
    const TWaterNuVars& GetNuVars();

    // Irrigation of `amount` mm spread evenly over the hours hourStart..hourEnd − 1.
    void ApplyIrrig(int hourStart, int hourEnd, Single amount);
    void InitSWC();
    void CalcTotalWater();
    // Water (m) held in the layers whose bottom lies above depth z.
    Single fnWater2Depth(Single z) const;
    void RunOneDay();

    // Layer functions of the balance.
    Single fn_q_th(Single th, Single Ksat, Single th_sat, Single sigma) const;
    Single fn_EvapDepth(Single z) const;
    Single fn_LitterEvap(Single W) const;
    Single fnRunoffSpeed(Single m, Single cover) const;

    // The hour whose rain and irrigation feed sub-step i (1..dt_steps), and that step's water.
    int StepHour(int i) const;
    Single StepWater(int i) const;

    // Most steps in one day: one a minute. It bounds the work of a day for extreme soils.
    static constexpr int kMaxSteps = 1440;

protected:
    void SetSubSteps();
    void InterceptCanopy(Single& w, bool last);
    void Redistribute();
    void Evaporate();
    void RemoveTransp();
    void CanopyDrip();
    void SurfaceRunoff();
    void CalcDailyTotals();
    // fn_q_th of layer i at its current content. Many sub-steps find a layer's content unchanged
    // from the previous call (and the dry-day pace reads the same contents the first step
    // drains), so the last result of each layer is kept with the inputs that gave it.
    Single LayerFlux(int i);
    // The evaporation functions of the layers' depths and of the litter, kept with their inputs:
    // depths and the litter mass stay put across a day's sub-steps.
    Single LayerEvapDepth(int i);
    Single LitterEvap();
    // Species that travel with the water.
    static constexpr TChemSpecies kMobile[2] = {csNO3, csNH4};

    int FWaterType = 0;
    std::vector<std::string> FNames;
    TWaterVars FVars;
    TWaterVars_IC FVars_IC;
    TWaterParams FParams;
    TWaterPlantInfo FPlantInfo;
    TWater_Env FEnv;
    bool FUsePMeqn = false;
    TWaterNuVars FWaterNuVars;
    int Lmx_Wr = 1;
    TSubDayArrayS IrrigSubDay{};
    int p_mx = 1;
    bool LocalDefsSet = false;
    int Fdt_steps_wetday = 24;
    int Fdt_steps = 24;
    TLayerArrayS sigma{};
    struct FluxMemo {
        Single th = 0, Ksat = 0, th_sat = 0, sigma = 0, q = 0;
        bool valid = false;
    };
    RArray<FluxMemo, 1, kMaxLayers> FluxMemos{};
    struct EvapMemo {
        Single x = 0, h = 0, f = 0;
        bool valid = false;
    };
    RArray<EvapMemo, 1, kMaxLayers> EvapDepthMemos{};
    EvapMemo LitterEvapMemo{};
    Single PotEvap_dt = 0;
    Single inc_coeff = 0;
    TCSPatchLayerArrayS Nu_W_Soln_free{}, Nu_W_Soln_inert{}, Nu_W_adsorbed{};
};

}  // namespace model
