#pragma once
// A second, independent transcription of the soil nutrient component's daily routines, typed
// from the routines' description without reading the model's source. Each function takes a
// snapshot of the component (records, switches and the day's factors) and returns the snapshot
// after the routine; the trace tests compare it with the model's own result on the same inputs.
// Arithmetic is single precision step by step.
#include "model/nutrient.h"

namespace reference {

using model::Single;

struct NuState {
    model::TNuVars v;
    model::TNuParams p;
    model::TSoilParams soil;
    model::TNuEnv env;
    model::TElArrayB elActive{};
    bool includeNutrient = false;
    bool includeSoilWater = false;
    bool includePatches = false;
    bool includeInorg = false;
    bool bulkNuApp = false;
    int p_mx = 1;
    Single soil_sf = 1;
    Single f_Temp = 0;
    model::TLayerArrayS f_WaterL{};
    model::TLayerArrayS d2L_urine{};
    // Decay rates summed over the year so far (this transcription keeps its own).
    model::TLayerArrayS HL_F{}, HL_S{};
};

Single TempResponse_q(Single T, Single Tmn, Single Tref, Single Topt, Single q);
Single TempResponse_beta(Single T, Single Tmn, Single Tmx, Single Topt, Single q);

Single NuFnTemp(const model::TNuParams& p, Single T);
Single NuFnWater(const model::TNuParams& p, const model::TNuEnv& env, int layer);
Single NuFnNitr(const model::TNuParams& p, Single c);
Single NuFnDenitr(const model::TNuParams& p, Single c);
Single NuFnWaterDenitr(const model::TNuParams& p, Single phi);
Single NuFnWaterDenitrN2O(const model::TNuParams& p, Single phi);

void DecayPatches(NuState& s);
void SetPlantInputs(NuState& s, const model::TNuPlantInputs& in);
void RemovePlantUptake(NuState& s, const model::TCSPatchLayerArrayS& uptake);
void SetAnimalInputs(NuState& s, const model::TNuAnimalInputs& in);
void ApplyFert(NuState& s, const model::TCSArrayS& amount);
void LitterToSoil(NuState& s);
void DungToSoil(NuState& s);
// Decomposition of the organic pools by layer, followed by the hand-over of the net
// mineralisation to the mineral pools.
void DecomposeSOM(NuState& s);
void AddMineralisedN(NuState& s);
void NitrifDenitrif(NuState& s);

// Which branches a routine took on a call (for the trace's coverage counts).
struct NuBranches {
    int immobilisingLayers = 0;    // DecomposeSOM: layers with net immobilisation
    int mineralisingLayers = 0;    // and with net mineralisation
    int negativeMineralTaken = 0;  // AddMineralisedN: negative amounts taken from NO3 and NH4
    int classOneDeficits = 0;      // AddMineralisedN: class-1 deficits covered by the patch class
    bool litterDecomposes = false;
    bool dungDecomposes = false;
    int nitrifCapped = 0;     // NitrifDenitrif: nitrification limited by the NH4 amount
    int denitrifying = 0;     // layers with denitrification
    int n2oShareBetween = 0;  // layers with an N2O share strictly between 0 and 1
    bool soilVolatilises = false;
};
extern NuBranches g_nuBranches;

}  // namespace reference
