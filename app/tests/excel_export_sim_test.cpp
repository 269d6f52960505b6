// What the export takes from a whole-farm simulation.
#include <gtest/gtest.h>

#include "app/excel_export.h"
#include "model/sim.h"

using namespace app;

TEST(ReadExportSim, TakesPaddocksSpeciesTypesAndFactors) {
    auto sim = model::TQXsim::Create(0);
    sim->SetManOption(2);
    for (int p = 1; p <= model::kMaxPaddocks; ++p) sim->SetImplementPaddock(p, p == 2 || p == 5);
    model::TQXPaddock& pdk = *sim->Paddocks[2];
    pdk.Plant(3).SetPlantType(4);
    pdk.SetImplement_ps(true, 3);
    sim->FGHGfactors.CH4toCO2e = 25;
    sim->FGHGfactors.N2OtoCO2e = 298;
    // Dams whose young are not kept: a stock option that runs every system switched on.
    sim->SetManOption_stock(sim->Core(), 3);
    sim->SetImplementAnimalSysNo(sim->Core(), 3, true);

    const TExportSim e = ReadExportSim(*sim);
    EXPECT_EQ(e.NoPaddocks, 2);
    EXPECT_FALSE(e.SinglePdkSim);
    EXPECT_EQ(e.ManOption, 2);
    EXPECT_TRUE(e.ImplementPaddock[2] && e.ImplementPaddock[5]);
    EXPECT_FALSE(e.ImplementPaddock[1]);
    EXPECT_TRUE(e.ImplementAnimalSys[3]);
    EXPECT_FLOAT_EQ(e.CH4toCO2e, 25);
    EXPECT_FLOAT_EQ(e.N2OtoCO2e, 298);
    EXPECT_EQ(e.NoLayers, sim->NoLayers());
    EXPECT_EQ(e.IncludeAnAverages, sim->IncludeAnAverages());

    // Species of the used slots by the plants' own name lists; unused slots stay unnamed.
    EXPECT_EQ(e.Paddocks[2].SlotSpecies[3], pdk.Plant(3).Names().at(4));
    EXPECT_FALSE(e.Paddocks[2].SlotSpecies[3].empty());
    for (int s : {2, 4, 5, 6, 7, 8}) EXPECT_TRUE(e.Paddocks[2].SlotSpecies[s].empty()) << s;
    EXPECT_FALSE(e.Paddocks[2].SoilWaterType.empty());
    EXPECT_FALSE(e.Paddocks[5].SoilNutrientType.empty());
    EXPECT_FALSE(e.StockTypeName.empty());
    // Layer depths of paddock 1 in metres: the labels start at the surface.
    EXPECT_FLOAT_EQ(e.zt[1], 0.0f);
    EXPECT_GT(e.zb[1], 0.0f);
}
