// The four series catalogues of the results workbook, as tables. Their order is the left-to-right
// order of the blocks on every sheet, so rows must not be reordered. Each row also says which
// values its column can physically hold (TColumnRange), worked out from the formula of the stored
// variable it reads; the tests hold every workbook they write to these ranges.
#include <limits>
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
    TColumnRange range;
    int slotFamily = -1;  // first variable of the plant-slot family, -1 for none
};

constexpr double kInf = std::numeric_limits<double>::infinity();

// Amounts, masses, pools, contents, concentrations, ratios of two of them, densities, and the
// fluxes that run one way: uptake, intake, growth, litter fall, fixation, evaporation,
// transpiration, runoff, drainage, leaching, volatilisation, each emission by its source, milk,
// excreta, fertiliser, irrigation. A scale factor of the simulation (the greenhouse-gas factors,
// the milk's solids and nitrogen) is an amount too. N mineralisation is one of them: the model
// records a layer's net immobilisation as no mineralisation, never as a negative one.
constexpr TColumnRange kAmount{TColumnRange::Fixed, 0, kInf};
// Shares and growth-limiting factors.
constexpr TColumnRange kFraction{TColumnRange::Fixed, 0, 1};
// Shares in percent: digestibilities, N and carbon contents, the daily share of dead matter that
// falls to litter.
constexpr TColumnRange kPercent{TColumnRange::Fixed, 0, 100};
constexpr TColumnRange Signed(const char* because) {
    return {TColumnRange::Fixed, -kInf, kInf, because};
}
// The truly signed columns.
constexpr TColumnRange kNet = Signed("the soil's carbon gained counts as a removal against the emissions");
constexpr TColumnRange kSoilCEmission = Signed(
    "the change of the soil's carbon with its sign turned: a soil that gains carbon emits less than none");
constexpr TColumnRange kSoilCChange = Signed("a change of the soil's carbon, which it gains or loses");
constexpr TColumnRange kNetPhys =
    Signed("photosynthesis less the plants' respiration, which exceeds it on dull and cold days");
constexpr TColumnRange kNetGrowth = Signed("shoot growth less the shoot that dies and falls to litter");

constexpr int A = exAnnual, M = exMonthly, D = exDaily, Y = exDayOfYear;
constexpr Factor One = Factor::One, CH4 = Factor::CH4, N2O = Factor::N2O;

const SeriesRow kGHG[] = {
    {A, poNetCO2e, 0.001L, One, "Annual net CO2e emission ( t CO2e / ha ) / yr", kNet},
    {A, poSoilCbalance, -0.001L, One, "Annual soil C emission, ( t C / ha ) / yr", kSoilCEmission},
    {A, poSoilCbalance, -0.001L * 44 / 12, One, "Annual soil C emission as CO2e, ( t CO2e / ha ) / yr",
     kSoilCEmission},
    {A, poCH4stock, 0.001L * 16 / 12, One, "Annual stock CH4 emission, ( t CH4 / ha ) / yr", kAmount},
    {A, poCH4stock, 0.001L * 16 / 12, CH4, "Annual stock CH4 emission as CO2e, ( t CO2e / ha ) / yr",
     kAmount},
    {A, poN2Odenitr, 0.001L, One, "Annual soil N2O emission, ( t N / ha ) / yr", kAmount},
    {A, poN2Odenitr, 0.001L * 44 / 28, N2O, "Annual soil N2O emission as CO2e, ( t CO2e / ha ) / yr",
     kAmount},
    {A, poCH4fire, 0.001L * 16 / 12, One, "Annual fire CH4 emission, ( t CH4 / ha ) / yr", kAmount},
    {A, poCH4fire, 0.001L * 16 / 12, CH4, "Annual fire CH4 emission as CO2e, ( t CO2e / ha ) / yr", kAmount},
    {A, poN2Ofire, 0.001L, One, "Annual fire N2O emission, ( t N / ha ) / yr", kAmount},
    {A, poN2Ofire, 0.001L * 44 / 28, N2O, "Annual fire N2O emission as CO2e, ( t CO2e / ha ) / yr", kAmount},
    {D, poNetCO2e, 1, One, "Daily net CO2e emission ( kg CO2e / ha ) / d", kNet},
    {D, poSoilCbalance, -1, One, "Daily soil C emission, ( kg C / ha ) / d", kSoilCEmission},
    {D, poSoilCbalance, -44.0L / 12, One, "Daily soil C emission as CO2e, ( kg CO2e / ha ) / d",
     kSoilCEmission},
    {D, poCH4stock, 16.0L / 12, CH4, "Daily stock CH4 emission as CO2e, ( kg CO2e / ha ) / d", kAmount},
    {D, poN2Odenitr, 44.0L / 28, N2O, "Daily soil N2O emission as CO2e, ( kg CO2e / ha ) / d", kAmount},
    {D, poCH4fire, 16.0L / 12, CH4, "Daily fire CH4 emission as CO2e, ( kg CO2e / ha ) / d", kAmount},
    {D, poN2Ofire, 44.0L / 28, N2O, "Daily fire N2O emission as CO2e, ( kg CO2e / ha ) / d", kAmount},
};

constexpr Factor MS = Factor::MilkSolids, NM = Factor::NMilk;

const SeriesRow kAnimal[] = {
    {A, aoIntake, 1, One, "Intake, ( kg / animal ) / yr", kAmount},
    {A, aoNintake, 1, One, "N intake, ( kg N / animal ) / yr", kAmount},
    {A, aoPasIntake, 1, One, "Pasture intake, ( kg / animal ) / yr", kAmount},
    {A, aoPasNintake, 1, One, "Pasture N intake, ( kg N / animal ) / yr", kAmount},
    {A, aoConcIntake, 1, One, "Concentrate intake, ( kg / animal ) / yr", kAmount},
    {A, aoConcNintake, 1, One, "Concentrate N intake, ( kg N / animal ) / yr", kAmount},
    {A, aoMRIntake, 1, One, "MR intake, ( kg / animal ) / yr", kAmount},
    {A, aoMRNintake, 1, One, "MR N intake, ( kg N / animal ) / yr", kAmount},
    {A, aoFrgIntake, 1, One, "Forage intake, ( kg / animal ) / yr", kAmount},
    {A, aoFrgNintake, 1, One, "Forage N intake, ( kg N / animal ) / yr", kAmount},
    {A, aoMilk, 1, One, "Lactation, ( L / animal ) / year", kAmount},
    {A, aoMilk, 1, MS, "Lactation, ( kg solids / animal ) / year", kAmount},
    {A, aoMilk, 1, NM, "Lactation N, ( kg N / animal ) / year", kAmount},
    {Y, aoMilk, 1, One, "Lactation, ( L / animal ) / day, daily stats", kAmount},
    {Y, aoMilk, 1, MS, "Lactation, ( kg solids / animal ) / day, daily stats", kAmount},
    {Y, aoMilk, 1, NM, "Lactation, ( kg N / animal ) / day, daily stats", kAmount},
    {D, aoIntake, 1, One, "Intake, ( kg / animal ) / day", kAmount},
    {D, aoPasIntake, 1, One, "Pasture intake, ( kg / animal ) / day", kAmount},
    {D, aoConcIntake, 1, One, "Concentrate intake, ( kg / animal ) / day", kAmount},
    {D, aoMRIntake, 1, One, "MR intake, ( kg / animal ) / day", kAmount},
    {D, aoFrgIntake, 1, One, "Forage intake, ( kg / animal ) / day", kAmount},
    {D, aoMEintake, 1, One, "ME intake, ( MJ / animal ) / day", kAmount},
    {D, aoPasDig, 100, One, "Pasture intake digestibility, %", kPercent},
    {D, aoMilk, 1, One, "Lactation, ( L / animal ) / day", kAmount},
    {D, aoMilk, 1, MS, "Lactation, ( kg solids / animal ) / day", kAmount},
    {D, aoMilk, 1, NM, "Lactation, ( kg N / animal ) / day", kAmount},
    {D, aoW, 1, One, "Animal weight, kg", kAmount},
    {D, aoW_P, 1, One, "Animal weight: protein, kg", kAmount},
    {D, aoW_H, 1, One, "Animal weight: water, kg", kAmount},
    {D, aoW_F, 1, One, "Animal weight; fat: kg", kAmount},
};

const SeriesRow kPaddock[] = {
    {A, poNetPhys, 0.001L, One, "Net phys, kg C / yr", kNetPhys},
    {A, poIntake, 0.001L, One, "Intake, kg dwt / yr", kAmount},
    {A, poCutYield, 1, One, "Cut yield, ( t dwt / ha ) / yr", kAmount},
    {A, poGrainYield, 1, One, "Annual grain yield, ( kg / ha ) / year", kAmount},
    {A, poHarvestIndex, 1, One, "Grain yield harvest index, ( kg grain / kg dwt )", kFraction},
    {A, poGrainProtein, 100, One, "Grain protein, %", kPercent},
    {A, poCtoSoil, 0.001L, One, "C to soil, ( t C / ha ) / yr", kAmount},
    {A, poNfixed, 1, One, "N fixed, ( kg N / ha ) / yr )", kAmount},
    {M, poCutGrowthRate, 1, One, "Cut growth rate, ( kg dwt / ha ) / day, monthly stats", kAmount},
    {M, poNfixed, 1, One, "N fixed, ( kg N / ha ) / month, monthly stats", kAmount},
    {Y, poNetPhys, 1, One, "Net phys, ( kg C / ha ) / day, daily stats", kNetPhys},
    {Y, poIntake, 1, One, "Intake, ( kg dwt / ha ) / day, daily stats", kAmount},
    {Y, poCtoSoil, 1, One, "C to soil, ( kg C / ha ) / day, daily stats", kAmount},
    {Y, poGLFwater, 1, One, "GLF water, daily stats", kFraction},
    {Y, poGLFN, 1, One, "GLF N, daily stats", kFraction},
    {D, poStockDensity, 1, One, "Stock density, animals / ha", kAmount},
    {D, poTotalDwt, 1, One, "Total dwt, t / ha", kAmount, poTotalDwt_ps},
    {D, poLiveDwt, 1, One, "Live dwt, t / ha", kAmount},
    {D, poDeadDwt, 1, One, "Dead dwt, t / ha", kAmount},
    {D, poLeafDwt, 1, One, "Leaf dwt, t / ha", kAmount},
    {D, poSheathDwt, 1, One, "Sheath dwt, t / ha", kAmount},
    {D, poGrainDwt, 1, One, "Grain dwt, t / ha", kAmount},
    {D, poRootDwt, 1, One, "Root dwt, t / ha", kAmount},
    {D, poLAIlive, 1, One, "LAI live", kAmount, poLAIlive_ps},
    {D, poLAIdead, 1, One, "LAI dead", kAmount},
    {D, poLAItot, 1, One, "LAI tot", kAmount},
    {D, poCutYield, 1, One, "Cut yield, t / ha", kAmount},
    {D, poNetPhys, 1, One, "Net phys, ( kg C / ha ) / day", kNetPhys},
    {D, poGrowthRate, 1, One, "Growth rate, ( kg / ha ) / d", kNetGrowth, poGrowthRate_ps},
    {D, poNetPosGrowthRate, 1, One, "Net pos growth rate, ( kg / ha ) / d", kAmount},
    {D, poGLFwater, 1, One, "GLF water", kFraction},
    {D, poShootN, 1, One, "Shoot N%", kPercent, poShootN_ps},
    {D, poLiveShootN, 1, One, "Live shoot N%", kPercent},
    {D, poDeadShootN, 1, One, "Dead shoot N%", kPercent},
    {D, poRootN, 1, One, "Root N%", kPercent},
    {D, poGLFN, 1, One, "GLF N", kFraction},
    {D, poDigTotal, 100, One, "Total digestibility, %", kPercent},
    {D, poDigLive, 100, One, "Live digestibility, %", kPercent},
    {D, poDigDead, 100, One, "Dead digestibility, %", kPercent},
    {D, poDeadToLitter, 100, One, "Dead to litter, % / day", kPercent},
    {A, poET, 1, One, "Annual ET, mm / year", kAmount},
    {A, poTransp, 1, One, "Annual transp, mm / year", kAmount},
    {A, poEvap, 1, One, "Annual evap, mm / year", kAmount},
    {A, poRunoff, 1, One, "Annual runoff, mm / year", kAmount},
    {A, poDrainage, 1, One, "Annual drainage, mm / year", kAmount},
    {M, poET, 1, One, "Monthly ET, mm / month, monthly stats", kAmount},
    {M, poTransp, 1, One, "Monthly transp, mm / month, monthly stats", kAmount},
    {M, poEvap, 1, One, "Monthly evap, mm / month, monthly stats", kAmount},
    {M, poRunoff, 1, One, "Monthly runoff, mm / month, monthly stats", kAmount},
    {M, poDrainage, 1, One, "Monthly drainage, mm / month, monthly stats", kAmount},
    {D, poET, 1, One, "ET, mm / day", kAmount},
    {D, poTransp, 1, One, "Transp, mm / day", kAmount},
    {D, poEvap, 1, One, "Evap, mm / day", kAmount},
    {D, poRunoff, 1, One, "Runoff, mm / day", kAmount},
    {D, poIrrigation, 1, One, "Irrigation, mm / day", kAmount},
    {D, poDrainage, 1, One, "Drainage, mm / day", kAmount},
    {A, poSoilCbalance, 0.001L, One, "Annual soil C balance, ( t C / ha ) / yr", kSoilCChange},
    {A, poSoilCbalance_fast, 0.001L, One, "Annual fast soil C balance, ( t C / ha ) / yr", kSoilCChange},
    {A, poSoilCbalance_slow, 0.001L, One, "Annual slow soil C balance, ( t C / ha ) / yr", kSoilCChange},
    {A, poHalfLife_fast, 1, One, "Fast pool half-life, yr", kAmount},
    {A, poHalfLife_slow, 1, One, "Slow pool half-life, yr", kAmount},
    {A, poNleach, 1, One, "Annual N leach, ( kg N / ha ) / yr", kAmount},
    {A, poNrunoff, 1, One, "Annual N runoff, ( kg N / ha ) / yr", kAmount},
    {A, poN2Odenitr, 1, One, "Annual N2O denitr, ( kg N / ha ) / yr", kAmount},
    {A, poN2denitr, 1, One, "Annual N2 denitr, ( kg N / ha ) / yr", kAmount},
    {A, poTotalDenitr, 1, One, "Annual total denitr, ( kg N / ha ) / yr", kAmount},
    {A, poVolat, 1, One, "Annual volat, ( kg N / ha ) / yr", kAmount},
    {A, poAtmNinput, 1, One, "Annual atmospheric N input, ( kg N / ha ) / yr", kAmount},
    {A, poNoutput, 1, One, "Annual N output, ( kg N / ha ) / yr", kAmount},
    {A, poNmineralization, 1, One, "Annual N mineralization, ( kg N / ha ) / yr", kAmount},
    {A, poDungCin, 1, One, "Annual dung C inputs, ( kg C / ha ) / yr", kAmount},
    {A, poDungNin, 1, One, "Annual dung N inputs, ( kg N / ha ) / yr", kAmount},
    {A, poUrineNin, 1, One, "Annual urine N inputs, ( kg N / ha ) / yr", kAmount},
    {A, poFertN, 1, One, "Annual fert N, ( kg N / ha ) / yr", kAmount},
    {M, poNleach, 1, One, "Monthly N leach, ( kg N / ha ) / month, monthly stats", kAmount},
    {M, poN2Odenitr, 1000, One, "Monthly N2O denitr, ( g N / ha ) / month, monthly stats", kAmount},
    {M, poNrunoff, 1000, One, "Monthly runoff, ( g N / ha ) / month, monthly stats", kAmount},
    {M, poTotalDenitr, 1000, One, "Monthly total denitr, ( g N / ha ) / month, monthly stats", kAmount},
    {M, poVolat, 1000, One, "Monthly volat, ( g N / ha ) / month, monthly stats", kAmount},
    {M, poAtmNinput, 1000, One, "Monthly atmospheric N input, ( g N / ha ) / month, monthly stats", kAmount},
    {M, poNoutput, 1000, One, "Monthly output, ( g N / ha ) / month, monthly stats", kAmount},
    {M, poNmineralization, 1000, One, "Monthly N mineralization, ( g N / ha ) / month, monthly stats",
     kAmount},
    {M, poFertN, 1, One, "Monthly fert N, ( kg N / ha ) / month, monthly stats", kAmount},
    {M, poDungCin, 1, One, "Monthly dung C, ( kg C / ha ) / month, monthly stats", kAmount},
    {M, poDungNin, 1, One, "Monthly dung N, ( kg N / ha ) / month, monthly stats", kAmount},
    {M, poUrineNin, 1, One, "Monthly urine N, ( kg N / ha ) / month, monthly stats", kAmount},
    {D, poFertN, 1, One, "Daily fert N, ( kg / N ha ) / d", kAmount},
    {D, poDungCin, 1, One, "Dung C inputs, ( kg / C ha ) / d", kAmount},
    {D, poDungNin, 1, One, "Dung N inputs, ( kg / N ha ) / d", kAmount},
    {D, poUrineNin, 1, One, "Urine N inputs, ( kg N / ha ) / d", kAmount},
    {D, poLitter, 1, One, "Litter, t / ha", kAmount},
    {D, poDung, 1, One, "Dung, t / ha", kAmount},
    {D, poSoilCpc30_tot, 1, One, "Total soil C 0-30cm, %", kPercent},
    {D, poSoilCpc30_fast, 1, One, "Fast soil C 0-30cm, %", kPercent},
    {D, poSoilCpc30_slow, 1, One, "Slow soil C 0-30cm, %", kPercent},
    {D, poSoilCpc30_inert, 1, One, "Inert soil C 0-30cm, %", kPercent},
    {D, poSoilCt30_tot, 1, One, "Total soil C 0-30cm, t / ha", kAmount},
    {D, poSoilCt30_fast, 1, One, "Fast soil C 0-30cm, t / ha", kAmount},
    {D, poSoilCt30_slow, 1, One, "Slow soil C 0-30cm, t / ha", kAmount},
    {D, poSoilCt30_inert, 1, One, "Inert soil C 0-30cm, t / ha", kAmount},
    {D, poSoilCpc_0_10cm, 1, One, "Soil C 0-10cm, %", kPercent},
    {D, poSoilCpc_10_20cm, 1, One, "Soil C 10-20cm, %", kPercent},
    {D, poSoilCpc_20_30cm, 1, One, "Soil C 20-30cm, %", kPercent},
    {D, poSoilCpc_30_40cm, 1, One, "Soil C 30-40cm, %", kPercent},
    {D, poSoilCpc_40_50cm, 1, One, "Soil C 40-50cm, %", kPercent},
    {D, poSoilCt_0_10cm, 1, One, "Soil C 0-10cm, t / ha", kAmount},
    {D, poSoilCt_10_20cm, 1, One, "Soil C 10-20cm, t / ha", kAmount},
    {D, poSoilCt_20_30cm, 1, One, "Soil C 20-30cm, t / ha", kAmount},
    {D, poSoilCt_30_40cm, 1, One, "Soil C 30-40cm, t / ha", kAmount},
    {D, poSoilCt_40_50cm, 1, One, "Soil C 40-50cm, t / ha", kAmount},
    {D, poCN30_tot, 1, One, "C:N (30 cm), total", kAmount},
    {D, poCN30_fastslow, 1, One, "C:N (30 cm), fast + slow", kAmount},
    {D, poCN30_fast, 1, One, "C:N (30 cm), fast", kAmount},
    {D, poCN30_slow, 1, One, "C:N (30 cm), slow", kAmount},
    {D, poCN30_inert, 1, One, "C:N (30 cm), inert", kAmount},
    {D, poSoilC_tot, 1, One, "Total soil carbon, t / ha", kAmount},
    {D, poSoilC_fast, 1, One, "Fast soil carbon, t / ha", kAmount},
    {D, poSoilC_slow, 1, One, "Slow soil carbon, t / ha", kAmount},
    {D, poSoilC_inert, 1, One, "Inert soil carbon, t / ha", kAmount},
    {D, poNleach, 1000, One, "N leach, ( g N / ha ) / day", kAmount},
    {D, poNrunoff, 1000, One, "N runoff, ( g N / ha ) / day", kAmount},
    {D, poN2Odenitr, 1000, One, "N2O denitr, ( g N / ha ) / day", kAmount},
    {D, poN2denitr, 1000, One, "N2 denitr, ( g N / ha ) / day", kAmount},
    {D, poTotalDenitr, 1000, One, "Total denitr, ( g N / ha ) / day", kAmount},
    {D, poVolat, 1000, One, "Volatilization, ( g N / ha ) / day", kAmount},
    {D, poAtmNinput, 1000, One, "Atmospheric N input, ( g N / ha ) / day", kAmount},
    {D, poNoutput, 1000, One, "Output, ( g N / ha ) / day", kAmount},
    {D, poNmineralization, 1000, One, "N mineralization, ( g N / ha ) / day", kAmount},
};

struct LayerRow {
    TPdkLayerOutVar var;
    long double k;
    const char* sheetTitle;
    const char* sheetName;
    TColumnRange range;
};

const LayerRow kLayers[] = {
    // Water fills no more than the pores: a percentage of the layer's volume up to 100 × its pores.
    {loSWC, 100, "Soil water content, % volume", "Soil water", {TColumnRange::LayerPores, 0, 100}},
    {loNO3, 1, "NO3 concentration, ppm", "NO3", kAmount},
    {loNH4, 1, "NH4 concentration, ppm", "NH4", kAmount},
};

// The columns the blocks carry besides their series: the dates of daily blocks, the day of the year
// of day-of-year statistics.
const TColumnSpec kDateColumns[] = {
    {TColumnGroup::DateColumns, D, "Date", false, {TColumnRange::RunDays}},
    {TColumnGroup::DateColumns, D, "Year", false, {TColumnRange::RunYears}},
    {TColumnGroup::DateColumns, D, "Month", false, {TColumnRange::Fixed, 1, 12}},
    {TColumnGroup::DateColumns, D, "Day", false, {TColumnRange::Fixed, 1, 31}},
    {TColumnGroup::DateColumns, Y, "Day of year", false, {TColumnRange::Fixed, 1, 365}},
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

std::vector<TColumnSpec> ExportColumnSpecs() {
    std::vector<TColumnSpec> out(std::begin(kDateColumns), std::end(kDateColumns));
    const auto add = [&](TColumnGroup group, std::span<const SeriesRow> rows) {
        for (const SeriesRow& row : rows)
            out.push_back({group, row.kind, row.title, row.slotFamily >= 0, row.range});
    };
    add(TColumnGroup::GHG, kGHG);
    add(TColumnGroup::Animal, kAnimal);
    add(TColumnGroup::Paddock, kPaddock);
    for (const LayerRow& row : kLayers)
        out.push_back({TColumnGroup::Layer, D, row.sheetName, false, row.range});
    return out;
}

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
