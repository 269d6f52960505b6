// The one place where the export reads the simulation.
#include "app/excel_export.h"
#include "model/sim.h"

namespace app {

namespace {

// A component's name for its type number; "" when the list has no such entry.
std::string TypeName(const std::vector<std::string>& names, int type) {
    return type >= 0 && type < static_cast<int>(names.size()) ? names[static_cast<size_t>(type)]
                                                              : std::string();
}

}  // namespace

TExportSim ReadExportSim(model::TQXsim& sim) {
    TExportSim e;
    e.NoPaddocks = sim.GetNoPaddocks();
    e.SinglePdkSim = sim.Single_pdk_sim();
    e.SinglePdk = sim.FSingle_pdk;
    e.ManOption = sim.ManOption();
    e.IncludeNutrient = sim.ZTOptions().IncludeNutrient;
    e.IncludeAnAverages = sim.IncludeAnAverages();
    e.NoLayers = sim.NoLayers();
    const int core = sim.Core();
    // A system the run never fed, moved or grew has no sheets: they would show animals it did not run.
    e.SetAside = model::SetAsideAnimalSystems(sim);
    for (int k = 1; k <= kExportAnimalSystems; ++k)
        e.ImplementAnimalSys[k] = sim.GetImplementAnimalSysNo(core, k) && !model::IsSetAside(e.SetAside, k);
    const model::TQXanimal& animal = *sim.Animals[1];
    e.StockTypeName = TypeName(animal.Names(), animal.AnimalType());
    e.CH4toCO2e = sim.FGHGfactors.CH4toCO2e;
    e.N2OtoCO2e = sim.FGHGfactors.N2OtoCO2e;
    e.fMilkSolids = animal.Params().fMilkSolids;
    e.fN_milk = animal.Params().fNu_milk[model::elN];
    e.zt = sim.Paddocks[1]->SoilParams().zt;
    e.zb = sim.Paddocks[1]->SoilParams().zb;
    for (int p = 1; p <= model::kMaxPaddocks; ++p) {
        e.ImplementPaddock[p] = sim.GetImplementPaddock(p);
        const model::TQXPaddock& pdk = *sim.Paddocks[p];
        TExportPaddock& out = e.Paddocks[p];
        for (int s = 1; s <= kExportSlots; ++s) {
            if (!pdk.GetSpeciesUsed_ps()[s]) continue;
            const model::TQXPlant& plant = pdk.Plant(s);
            out.SlotSpecies[s] = TypeName(plant.Names(), plant.PlantType());
        }
        out.SoilWaterType = TypeName(pdk.Water().Names(), pdk.Water().WaterType());
        out.SoilNutrientType = TypeName(pdk.Nutrient().Names(), pdk.Nutrient().NutrientType());
    }
    return e;
}

}  // namespace app
