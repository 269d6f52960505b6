// The four series catalogues of the results workbook, as tables. Their order is the left-to-right
// order of the blocks on every sheet, so rows must not be reordered.
#include <span>

#include "app/excel_export.h"
#include "model/output_vars.h"

namespace app {

using namespace model;

namespace {

// A scale factor is a constant, times one of the simulation's factors.
enum class Factor { One, CH4, N2O, MilkSolids, NMilk };

struct SeriesRow {
    int kind;
    int var;
    long double k;
    Factor f;
    const char* title;
    int slotFamily = -1;  // first variable of the plant-slot family, -1 for none
};

constexpr int A = exAnnual, M = exMonthly, D = exDaily, Y = exDayOfYear;
constexpr Factor One = Factor::One, CH4 = Factor::CH4, N2O = Factor::N2O;

const SeriesRow kGHG[] = {
    {A, poNetCO2e, 0.001L, One, "Annual net CO2e emission ( t CO2e / ha ) / yr"},
    {A, poSoilCbalance, -0.001L, One, "Annual soil C emission, ( t C / ha ) / yr"},
    {A, poSoilCbalance, -0.001L * 44 / 12, One, "Annual soil C emission as CO2e, ( t CO2e / ha ) / yr"},
    {A, poCH4stock, 0.001L * 16 / 12, One, "Annual stock CH4 emission, ( t CH4 / ha ) / yr"},
    {A, poCH4stock, 0.001L * 16 / 12, CH4, "Annual stock CH4 emission as CO2e, ( t CO2e / ha ) / yr"},
    {A, poN2Odenitr, 0.001L, One, "Annual soil N2O emission, ( t N / ha ) / yr"},
    {A, poN2Odenitr, 0.001L * 44 / 28, N2O, "Annual soil N2O emission as CO2e, ( t CO2e / ha ) / yr"},
    {A, poCH4fire, 0.001L * 16 / 12, One, "Annual fire CH4 emission, ( t CH4 / ha ) / yr"},
    {A, poCH4fire, 0.001L * 16 / 12, CH4, "Annual fire CH4 emission as CO2e, ( t CO2e / ha ) / yr"},
    {A, poN2Ofire, 0.001L, One, "Annual fire N2O emission, ( t N / ha ) / yr"},
    {A, poN2Ofire, 0.001L * 44 / 28, N2O, "Annual fire N2O emission as CO2e, ( t CO2e / ha ) / yr"},
    {D, poNetCO2e, 1, One, "Daily net CO2e emission ( kg CO2e / ha ) / d"},
    {D, poSoilCbalance, -1, One, "Daily soil C emission, ( kg C / ha ) / d"},
    {D, poSoilCbalance, -44.0L / 12, One, "Daily soil C emission as CO2e, ( kg CO2e / ha ) / d"},
    {D, poCH4stock, 16.0L / 12, CH4, "Daily stock CH4 emission as CO2e, ( kg CO2e / ha ) / d"},
    {D, poN2Odenitr, 44.0L / 28, N2O, "Daily soil N2O emission as CO2e, ( kg CO2e / ha ) / d"},
    {D, poCH4fire, 16.0L / 12, CH4, "Daily fire CH4 emission as CO2e, ( kg CO2e / ha ) / d"},
    {D, poN2Ofire, 44.0L / 28, N2O, "Daily fire N2O emission as CO2e, ( kg CO2e / ha ) / d"},
};

constexpr Factor MS = Factor::MilkSolids, NM = Factor::NMilk;

const SeriesRow kAnimal[] = {
    {A, aoIntake, 1, One, "Intake, ( kg / animal ) / yr"},
    {A, aoNintake, 1, One, "N intake, ( kg N / animal ) / yr"},
    {A, aoPasIntake, 1, One, "Pasture intake, ( kg / animal ) / yr"},
    {A, aoPasNintake, 1, One, "Pasture N intake, ( kg N / animal ) / yr"},
    {A, aoConcIntake, 1, One, "Concentrate intake, ( kg / animal ) / yr"},
    {A, aoConcNintake, 1, One, "Concentrate N intake, ( kg N / animal ) / yr"},
    {A, aoMRIntake, 1, One, "MR intake, ( kg / animal ) / yr"},
    {A, aoMRNintake, 1, One, "MR N intake, ( kg N / animal ) / yr"},
    {A, aoFrgIntake, 1, One, "Forage intake, ( kg / animal ) / yr"},
    {A, aoFrgNintake, 1, One, "Forage N intake, ( kg N / animal ) / yr"},
    {A, aoMilk, 1, One, "Lactation, ( L / animal ) / year"},
    {A, aoMilk, 1, MS, "Lactation, ( kg solids / animal ) / year"},
    {A, aoMilk, 1, NM, "Lactation N, ( kg N / animal ) / year"},
    {Y, aoMilk, 1, One, "Lactation, ( L / animal ) / day, daily stats"},
    {Y, aoMilk, 1, MS, "Lactation, ( kg solids / animal ) / day, daily stats"},
    {Y, aoMilk, 1, NM, "Lactation, ( kg N / animal ) / day, daily stats"},
    {D, aoIntake, 1, One, "Intake, ( kg / animal ) / day"},
    {D, aoPasIntake, 1, One, "Pasture intake, ( kg / animal ) / day"},
    {D, aoConcIntake, 1, One, "Concentrate intake, ( kg / animal ) / day"},
    {D, aoMRIntake, 1, One, "MR intake, ( kg / animal ) / day"},
    {D, aoFrgIntake, 1, One, "Forage intake, ( kg / animal ) / day"},
    {D, aoMEintake, 1, One, "ME intake, ( MJ / animal ) / day"},
    {D, aoPasDig, 100, One, "Pasture intake digestibility, %"},
    {D, aoMilk, 1, One, "Lactation, ( L / animal ) / day"},
    {D, aoMilk, 1, MS, "Lactation, ( kg solids / animal ) / day"},
    {D, aoMilk, 1, NM, "Lactation, ( kg N / animal ) / day"},
    {D, aoW, 1, One, "Animal weight, kg"},
    {D, aoW_P, 1, One, "Animal weight: protein, kg"},
    {D, aoW_H, 1, One, "Animal weight: water, kg"},
    {D, aoW_F, 1, One, "Animal weight; fat: kg"},
};

const SeriesRow kPaddock[] = {
    {A, poNetPhys, 0.001L, One, "Net phys, kg C / yr"},
    {A, poIntake, 0.001L, One, "Intake, kg dwt / yr"},
    {A, poCutYield, 1, One, "Cut yield, ( t dwt / ha ) / yr"},
    {A, poGrainYield, 1, One, "Annual grain yield, ( kg / ha ) / year"},
    {A, poHarvestIndex, 1, One, "Grain yield harvest index, ( kg grain / kg dwt )"},
    {A, poGrainProtein, 100, One, "Grain protein, %"},
    {A, poCtoSoil, 0.001L, One, "C to soil, ( t C / ha ) / yr"},
    {A, poNfixed, 1, One, "N fixed, ( kg N / ha ) / yr )"},
    {M, poCutGrowthRate, 1, One, "Cut growth rate, ( kg dwt / ha ) / day, monthly stats"},
    {M, poNfixed, 1, One, "N fixed, ( kg N / ha ) / month, monthly stats"},
    {Y, poNetPhys, 1, One, "Net phys, ( kg C / ha ) / day, daily stats"},
    {Y, poIntake, 1, One, "Intake, ( kg dwt / ha ) / day, daily stats"},
    {Y, poCtoSoil, 1, One, "C to soil, ( kg C / ha ) / day, daily stats"},
    {Y, poGLFwater, 1, One, "GLF water, daily stats"},
    {Y, poGLFN, 1, One, "GLF N, daily stats"},
    {D, poStockDensity, 1, One, "Stock density, animals / ha"},
    {D, poTotalDwt, 1, One, "Total dwt, t / ha", poTotalDwt_ps},
    {D, poLiveDwt, 1, One, "Live dwt, t / ha"},
    {D, poDeadDwt, 1, One, "Dead dwt, t / ha"},
    {D, poLeafDwt, 1, One, "Leaf dwt, t / ha"},
    {D, poSheathDwt, 1, One, "Sheath dwt, t / ha"},
    {D, poGrainDwt, 1, One, "Grain dwt, t / ha"},
    {D, poRootDwt, 1, One, "Root dwt, t / ha"},
    {D, poLAIlive, 1, One, "LAI live", poLAIlive_ps},
    {D, poLAIdead, 1, One, "LAI dead"},
    {D, poLAItot, 1, One, "LAI tot"},
    {D, poCutYield, 1, One, "Cut yield, t / ha"},
    {D, poNetPhys, 1, One, "Net phys, ( kg C / ha ) / day"},
    {D, poGrowthRate, 1, One, "Growth rate, ( kg / ha ) / d", poGrowthRate_ps},
    {D, poNetPosGrowthRate, 1, One, "Net pos growth rate, ( kg / ha ) / d"},
    {D, poGLFwater, 1, One, "GLF water"},
    {D, poShootN, 1, One, "Shoot N%", poShootN_ps},
    {D, poLiveShootN, 1, One, "Live shoot N%"},
    {D, poDeadShootN, 1, One, "Dead shoot N%"},
    {D, poRootN, 1, One, "Root N%"},
    {D, poGLFN, 1, One, "GLF N"},
    {D, poDigTotal, 100, One, "Total digestibility, %"},
    {D, poDigLive, 100, One, "Live digestibility, %"},
    {D, poDigDead, 100, One, "Dead digestibility, %"},
    {D, poDeadToLitter, 100, One, "Dead to litter, % / day"},
    {A, poET, 1, One, "Annual ET, mm / year"},
    {A, poTransp, 1, One, "Annual transp, mm / year"},
    {A, poEvap, 1, One, "Annual evap, mm / year"},
    {A, poRunoff, 1, One, "Annual runoff, mm / year"},
    {A, poDrainage, 1, One, "Annual drainage, mm / year"},
    {M, poET, 1, One, "Monthly ET, mm / month, monthly stats"},
    {M, poTransp, 1, One, "Monthly transp, mm / month, monthly stats"},
    {M, poEvap, 1, One, "Monthly evap, mm / month, monthly stats"},
    {M, poRunoff, 1, One, "Monthly runoff, mm / month, monthly stats"},
    {M, poDrainage, 1, One, "Monthly drainage, mm / month, monthly stats"},
    {D, poET, 1, One, "ET, mm / day"},
    {D, poTransp, 1, One, "Transp, mm / day"},
    {D, poEvap, 1, One, "Evap, mm / day"},
    {D, poRunoff, 1, One, "Runoff, mm / day"},
    {D, poIrrigation, 1, One, "Irrigation, mm / day"},
    {D, poDrainage, 1, One, "Drainage, mm / day"},
    {A, poSoilCbalance, 0.001L, One, "Annual soil C balance, ( t C / ha ) / yr"},
    {A, poSoilCbalance_fast, 0.001L, One, "Annual fast soil C balance, ( t C / ha ) / yr"},
    {A, poSoilCbalance_slow, 0.001L, One, "Annual slow soil C balance, ( t C / ha ) / yr"},
    {A, poHalfLife_fast, 1, One, "Fast pool half-life, yr"},
    {A, poHalfLife_slow, 1, One, "Slow pool half-life, yr"},
    {A, poNleach, 1, One, "Annual N leach, ( kg N / ha ) / yr"},
    {A, poNrunoff, 1, One, "Annual N runoff, ( kg N / ha ) / yr"},
    {A, poN2Odenitr, 1, One, "Annual N2O denitr, ( kg N / ha ) / yr"},
    {A, poN2denitr, 1, One, "Annual N2 denitr, ( kg N / ha ) / yr"},
    {A, poTotalDenitr, 1, One, "Annual total denitr, ( kg N / ha ) / yr"},
    {A, poVolat, 1, One, "Annual volat, ( kg N / ha ) / yr"},
    {A, poAtmNinput, 1, One, "Annual atmospheric N input, ( kg N / ha ) / yr"},
    {A, poNoutput, 1, One, "Annual N output, ( kg N / ha ) / yr"},
    {A, poNmineralization, 1, One, "Annual N mineralization, ( kg N / ha ) / yr"},
    {A, poDungCin, 1, One, "Annual dung C inputs, ( kg C / ha ) / yr"},
    {A, poDungNin, 1, One, "Annual dung N inputs, ( kg N / ha ) / yr"},
    {A, poUrineNin, 1, One, "Annual urine N inputs, ( kg N / ha ) / yr"},
    {A, poFertN, 1, One, "Annual fert N, ( kg N / ha ) / yr"},
    {M, poNleach, 1, One, "Monthly N leach, ( kg N / ha ) / month, monthly stats"},
    {M, poN2Odenitr, 1000, One, "Monthly N2O denitr, ( g N / ha ) / month, monthly stats"},
    {M, poNrunoff, 1000, One, "Monthly runoff, ( g N / ha ) / month, monthly stats"},
    {M, poTotalDenitr, 1000, One, "Monthly total denitr, ( g N / ha ) / month, monthly stats"},
    {M, poVolat, 1000, One, "Monthly volat, ( g N / ha ) / month, monthly stats"},
    {M, poAtmNinput, 1000, One, "Monthly atmospheric N input, ( g N / ha ) / month, monthly stats"},
    {M, poNoutput, 1000, One, "Monthly output, ( g N / ha ) / month, monthly stats"},
    {M, poNmineralization, 1000, One, "Monthly N mineralization, ( g N / ha ) / month, monthly stats"},
    {M, poFertN, 1, One, "Monthly fert N, ( kg N / ha ) / month, monthly stats"},
    {M, poDungCin, 1, One, "Monthly dung C, ( kg C / ha ) / month, monthly stats"},
    {M, poDungNin, 1, One, "Monthly dung N, ( kg N / ha ) / month, monthly stats"},
    {M, poUrineNin, 1, One, "Monthly urine N, ( kg N / ha ) / month, monthly stats"},
    {D, poFertN, 1, One, "Daily fert N, ( kg / N ha ) / d"},
    {D, poDungCin, 1, One, "Dung C inputs, ( kg / C ha ) / d"},
    {D, poDungNin, 1, One, "Dung N inputs, ( kg / N ha ) / d"},
    {D, poUrineNin, 1, One, "Urine N inputs, ( kg N / ha ) / d"},
    {D, poLitter, 1, One, "Litter, t / ha"},
    {D, poDung, 1, One, "Dung, t / ha"},
    {D, poSoilCpc30_tot, 1, One, "Total soil C 0-30cm, %"},
    {D, poSoilCpc30_fast, 1, One, "Fast soil C 0-30cm, %"},
    {D, poSoilCpc30_slow, 1, One, "Slow soil C 0-30cm, %"},
    {D, poSoilCpc30_inert, 1, One, "Inert soil C 0-30cm, %"},
    {D, poSoilCt30_tot, 1, One, "Total soil C 0-30cm, t / ha"},
    {D, poSoilCt30_fast, 1, One, "Fast soil C 0-30cm, t / ha"},
    {D, poSoilCt30_slow, 1, One, "Slow soil C 0-30cm, t / ha"},
    {D, poSoilCt30_inert, 1, One, "Inert soil C 0-30cm, t / ha"},
    {D, poSoilCpc_0_10cm, 1, One, "Soil C 0-10cm, %"},
    {D, poSoilCpc_10_20cm, 1, One, "Soil C 10-20cm, %"},
    {D, poSoilCpc_20_30cm, 1, One, "Soil C 20-30cm, %"},
    {D, poSoilCpc_30_40cm, 1, One, "Soil C 30-40cm, %"},
    {D, poSoilCpc_40_50cm, 1, One, "Soil C 40-50cm, %"},
    {D, poSoilCt_0_10cm, 1, One, "Soil C 0-10cm, t / ha"},
    {D, poSoilCt_10_20cm, 1, One, "Soil C 10-20cm, t / ha"},
    {D, poSoilCt_20_30cm, 1, One, "Soil C 20-30cm, t / ha"},
    {D, poSoilCt_30_40cm, 1, One, "Soil C 30-40cm, t / ha"},
    {D, poSoilCt_40_50cm, 1, One, "Soil C 40-50cm, t / ha"},
    {D, poCN30_tot, 1, One, "C:N (30 cm), total"},
    {D, poCN30_fastslow, 1, One, "C:N (30 cm), fast + slow"},
    {D, poCN30_fast, 1, One, "C:N (30 cm), fast"},
    {D, poCN30_slow, 1, One, "C:N (30 cm), slow"},
    {D, poCN30_inert, 1, One, "C:N (30 cm), inert"},
    {D, poSoilC_tot, 1, One, "Total soil carbon, t / ha"},
    {D, poSoilC_fast, 1, One, "Fast soil carbon, t / ha"},
    {D, poSoilC_slow, 1, One, "Slow soil carbon, t / ha"},
    {D, poSoilC_inert, 1, One, "Inert soil carbon, t / ha"},
    {D, poNleach, 1000, One, "N leach, ( g N / ha ) / day"},
    {D, poNrunoff, 1000, One, "N runoff, ( g N / ha ) / day"},
    {D, poN2Odenitr, 1000, One, "N2O denitr, ( g N / ha ) / day"},
    {D, poN2denitr, 1000, One, "N2 denitr, ( g N / ha ) / day"},
    {D, poTotalDenitr, 1000, One, "Total denitr, ( g N / ha ) / day"},
    {D, poVolat, 1000, One, "Volatilization, ( g N / ha ) / day"},
    {D, poAtmNinput, 1000, One, "Atmospheric N input, ( g N / ha ) / day"},
    {D, poNoutput, 1000, One, "Output, ( g N / ha ) / day"},
    {D, poNmineralization, 1000, One, "N mineralization, ( g N / ha ) / day"},
};

struct LayerRow {
    TPdkLayerOutVar var;
    long double k;
    const char* sheetTitle;
    const char* sheetName;
};

const LayerRow kLayers[] = {
    {loSWC, 100, "Soil water content, % volume", "Soil water"},
    {loNO3, 1, "NO3 concentration, ppm", "NO3"},
    {loNH4, 1, "NH4 concentration, ppm", "NH4"},
};

long double FactorValue(Factor f, const TExportSim& sim) {
    switch (f) {
        case Factor::CH4: return sim.CH4toCO2e;
        case Factor::N2O: return sim.N2OtoCO2e;
        case Factor::MilkSolids: return sim.fMilkSolids;
        case Factor::NMilk: return sim.fN_milk;
        case Factor::One: break;
    }
    return 1;
}

// Appends the rows; the title goes to list 0 only, or to every list with allLists.
int Build(TexInfoArray& cat, std::span<const SeriesRow> rows, const TExportSim& sim, bool allLists) {
    cat.clear();
    for (const SeriesRow& row : rows) {
        auto info = std::make_unique<TexInfo>();
        info->CrvID[0] = row.var;
        info->exKind = row.kind;
        info->sf = static_cast<Single>(FactorValue(row.f, sim) * row.k);
        const int lists = allLists ? kExportTitleLists : 1;
        for (int n = 0; n < lists; ++n) info->txt[n][0] = row.title;
        if (row.slotFamily >= 0) {
            info->CrvID.resize(kExportSlots + 1);
            for (int s = 1; s <= kExportSlots; ++s)
                info->CrvID[s] = SlotVar(static_cast<TPdkOutVar>(row.slotFamily), s);
            for (int n = 0; n < kExportTitleLists; ++n) {
                for (int s = 1; s <= kExportSlots; ++s) {
                    const std::string species = n >= 1 ? sim.Paddocks[n].SlotSpecies[s] : std::string();
                    info->txt[n].push_back(species.empty() ? std::string("empty")
                                                           : row.title + (": " + species));
                }
            }
        }
        cat.push_back(std::move(info));
    }
    return static_cast<int>(cat.size()) - 1;
}

}  // namespace

void TZeltoExcelExport::BuildGHG() {
    ex_count_GHG = Build(exInfo_GHG, kGHG, Sim(), false);
}

void TZeltoExcelExport::BuildAnimal() {
    ex_count_an = Build(exInfo_an, kAnimal, Sim(), false);
}

void TZeltoExcelExport::BuildPaddock() {
    ex_count_pdk = Build(exInfo_pdk, kPaddock, Sim(), true);
}

void TZeltoExcelExport::BuildLayers() {
    exInfo_pdk_L.clear();
    for (const LayerRow& row : kLayers) {
        auto info = std::make_unique<TexInfo>();
        info->CrvID[0] = Store().LayerVarNo(row.var);
        info->exKind = exDaily;
        info->sf = static_cast<Single>(row.k);
        info->SheetTitle = row.sheetTitle;
        info->SheetName = row.sheetName;
        exInfo_pdk_L.push_back(std::move(info));
    }
    ex_count_pdk_L = static_cast<int>(exInfo_pdk_L.size()) - 1;
    ex_id_pdk_water = 0;
    ex_id_pdk_NO3 = 1;
    ex_id_pdk_NH4 = 2;
    ex_L_pdkNo = 1;
    ex_L_Data_include = true;
}

}  // namespace app
