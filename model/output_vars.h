#pragma once
// Numbering of the stored output variables, shared by the output store, its recorders and the
// results export. The paddock, animal and climate numbers are fixed; the soil-layer numbers depend
// on whether the run has urine patches, so the export asks the store for them (TStorage::LayerVarNo).
#include <string>

#include "platform/rtl/exceptions.h"

namespace model {

// Paddock variables. A family by plant slot (suffix _ps) takes eight consecutive numbers, slot 1
// first; use SlotVar to reach slot s. Number 125 has no variable and stays 0.
enum TPdkOutVar : int {
    poTotalDwt = 0,
    poLiveDwt,
    poDeadDwt,
    poLeafDwt,
    poSheathDwt,
    poGrainDwt,
    poGrainDwt_crop,
    poRootDwt,
    poLAItot,
    poLAIlive,
    poLAIdead,
    poLiveFrac,
    poHsp,
    poCutYield,
    poCutGrowthRate,
    poGrowthRate,
    poNetPosGrowthRate,
    poCtoSoil,
    poGLFwater,
    poNetPhys,
    poNfixed,
    poDeadToLitter,
    poTotalDwt_ps = 22,
    poDwtFrac_ps = 30,
    poRootDwt_ps = 38,
    poGrowthRate_ps = 46,
    poLAItot_ps = 54,
    poLAIlive_ps = 62,
    poLAIdead_ps = 70,
    poShootN = 78,
    poLiveShootN,
    poDeadShootN,
    poRootN,
    poShootN_ps = 82,
    poGLFN = 90,
    poGLFN_ps = 91,
    poDigTotal = 99,
    poDigLive,
    poDigDead,
    poIntake,
    poGrainYield,
    poHarvestIndex,
    poGrainProtein,
    poET,
    poEvap,
    poTransp,
    poRunoff,
    poDrainage,
    poIrrigation,
    poWaterRootZone,
    poWaterProfile,
    poTopLayerSat,
    poNleach,
    poNrunoff,
    poVolat,
    poN2denitr,
    poN2Odenitr,
    poTotalDenitr,
    poAtmNinput,
    poNoutput,
    poDung,
    poLitter,
    // 125: no variable.
    poSoilCpc_0_10cm = 126,
    poSoilCpc_10_20cm,
    poSoilCpc_20_30cm,
    poSoilCpc_30_40cm,
    poSoilCpc_40_50cm,
    poSoilCt_0_10cm,
    poSoilCt_10_20cm,
    poSoilCt_20_30cm,
    poSoilCt_30_40cm,
    poSoilCt_40_50cm,
    poSoilCpc30_tot,
    poSoilCpc30_fast,
    poSoilCpc30_slow,
    poSoilCpc30_inert,
    poSoilCt30_tot,
    poSoilCt30_fast,
    poSoilCt30_slow,
    poSoilCt30_inert,
    poSoilC_tot,
    poSoilC_fast,
    poSoilC_slow,
    poSoilC_inert,
    poCN30_tot,
    poCN30_fastslow,
    poCN30_fast,
    poCN30_slow,
    poCN30_inert,
    poCresp_litter,
    poCresp_dung,
    poCresp_soil,
    poCresp_tot,
    poDungCin,
    poDungNin,
    poUrineNin,
    poFertN,
    poPatchFrac,
    poStockDensity,
    poCbalance,
    poNbalance,
    poWaterBalance,
    poCnet,
    poCrespAn_C,
    poCrespAn_CO2,
    poCH4stock,
    poCH4fire,
    poN2Ofire,
    poSoilCbalance,
    poSoilCbalance_fast,
    poSoilCbalance_slow,
    poHalfLife_fast,
    poHalfLife_slow,
    poNmineralization,
    poNetCO2e,
};
constexpr int kPdkOutVarCount = 179;
constexpr int kPdkUnusedVar = 125;
// Fixed points of the numbering, which the recorders and the export share.
static_assert(poDeadToLitter == 21 && poDigTotal == poGLFN_ps + 8 && poET == 106 && poNleach == 115);
static_assert(poNoutput == 122 && poLitter == 124 && poSoilCpc30_tot == 136 && poSoilC_tot == 144);
static_assert(poCN30_tot == 148 && poCresp_litter == 153 && poDungCin == 157 && poStockDensity == 162);
static_assert(poCbalance == 163 && poCH4stock == 169 && poSoilCbalance == 172 && poNmineralization == 177);
static_assert(poNetCO2e == kPdkOutVarCount - 1);

// The variable of plant slot 1..8 in a slot family.
inline int SlotVar(TPdkOutVar family, int slot) {
    if (slot < 1 || slot > 8) throw rtl::ERangeError("Plant slot " + std::to_string(slot) + " outside 1..8");
    return family + slot - 1;
}

// Soil-layer variables, by name. The stored number of each depends on the patch switch:
// without patches only loSWC, loNO3, loNH4 exist (0, 1, 2); with patches all seven (0..6).
enum TPdkLayerOutVar : int { loSWC, loNO3, loNO3_p1, loNO3_p2, loNH4, loNH4_p1, loNH4_p2 };
constexpr int kPdkLayerOutVarCount = 3;
constexpr int kPdkLayerOutVarCountPatches = 7;

// The stored number of a layer variable, or -1 when the run does not store it.
constexpr int LayerOutVarNo(TPdkLayerOutVar v, bool includePatches) {
    if (includePatches) return v;
    switch (v) {
        case loSWC: return 0;
        case loNO3: return 1;
        case loNH4: return 2;
        default: return -1;
    }
}

// Animal-system variables (per head per day where a rate).
enum TAnOutVar : int {
    aoNoAnimals,
    aoIntake,
    aoNintake,
    aoPasIntake,
    aoPasNintake,
    aoFrgIntake,
    aoFrgNintake,
    aoConcIntake,
    aoConcNintake,
    aoMRIntake,
    aoMRNintake,
    aoMilkIntake,
    aoMEintake,
    aoMEintakeOptReq,
    aoMEintakeMxReq,
    aoPasDig,
    aoW,
    aoW_P,
    aoW_F,
    aoW_H,
    aoSD,
    aoMilk,
    aoMilkPerIntake,
    aoCH4,
};
constexpr int kAnOutVarCount = 24;
static_assert(aoCH4 == kAnOutVarCount - 1);

// Climate variables of the current day.
enum TClmOutVar : int { coRain, coTmx, coTmean, coTmn, coTranspC3, coTranspC4 };
constexpr int kClmOutVarCount = 6;
static_assert(coTranspC4 == kClmOutVarCount - 1);

}  // namespace model
