/*
 * Checks the state a TQXPlant has straight after construction and what its setters pass on to the
 * leaf, the leaf area and the soil water parameters. Expected pools are written as products of the
 * starting biomass and its shares, so a changed default shows which step moved. The last test
 * fills a plant with values unlike the defaults and assigns it to a different one, which separates
 * the copied fields from those left alone.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "model/component.h"
#include "model/plant.h"

using namespace model;

namespace {
// The smallest component that is not a plant, used to see what Assign takes from a foreign type.
class OtherComponent : public TQXclass {
public:
    OtherComponent() { SetDefs(); }
};
}  // namespace

// The shoot of 0.045 is 90 % live, and 70 % of that is leaf: 0.02835, shared equally by the three
// live cohorts at 0.00945 each. Cohort 4 is the dead pool.
TEST(PlantCreate, PerennialStartsWithItsInitialBiomass) {
    TQXPlant plant(7, kPlantKindPasture);
    const TPlantVars& v = plant.Vars();
    EXPECT_EQ(plant.Phase(), 2);
    EXPECT_EQ(plant.LeafStage(), 3.0f);
    EXPECT_TRUE(plant.FirstDay());
    EXPECT_EQ(plant.Notes(), "empty");
    EXPECT_FLOAT_EQ(v.Wshoot[elC], 0.045f);
    EXPECT_FLOAT_EQ(v.Wshoot_live[elC], 0.045f * 0.9f);
    EXPECT_FLOAT_EQ(v.Wroot[elC], 0.045f);
    EXPECT_FLOAT_EQ(v.Wleaf_live[elC], 0.7f * 0.045f * 0.9f);
    EXPECT_FLOAT_EQ(v.Wleaf_ar[elC][2], v.Wleaf_live[elC] / 3);
    // Dead sheath is 30 % of the 10 % of the shoot that is dead, 0.00135.
    EXPECT_FLOAT_EQ(v.Wsheath_ar[elC][4], 0.3f * 0.045f * 0.1f);
    EXPECT_FLOAT_EQ(v.Wleaf_ar[elN][1], v.Wleaf_ar[elC][1] * 0.0888889f);
    // Dead leaf starts with half the N concentration of live leaf.
    EXPECT_FLOAT_EQ(v.Wleaf_ar[elN][4], v.Wleaf_ar[elC][4] * 0.0888889f / 2);
    EXPECT_FLOAT_EQ(v.Wroot[elN], 0.045f * 0.04444445f);
    EXPECT_EQ(v.Wr_depth, 0.4f);
    EXPECT_EQ(v.GLF, 1.0f);
    EXPECT_EQ(plant.rho_shoot, 0.75f);
    // Leaf area from the specific leaf area at the leaf's CO2 factor (1 at 380 ppm).
    EXPECT_FLOAT_EQ(v.LAI_live, 44.44444f * v.Wleaf_live[elC]);
    // Roots over the layers down to 0.4 m, most at the top, summing to 1.
    EXPECT_EQ(plant.Lmx_Wr, 6);
    // The fractions must add up to 1 over all layers, or the root mass spread over the layers
    // would differ from the total. Layer 7 lies below the roots and gets none.
    Single sum = 0;
    for (int L = 1; L <= 32; ++L) sum += v.fWr_L[L];
    EXPECT_NEAR(sum, 1.0f, 1e-6f);
    EXPECT_GT(v.fWr_L[1], v.fWr_L[6]);
    EXPECT_EQ(v.fWr_L[7], 0.0f);
    EXPECT_FLOAT_EQ(v.Wr_L[1], 0.045f * v.fWr_L[1]);
    // The plant's own options stay off until the paddock hands down the real ones.
    EXPECT_FALSE(plant.ZTOptions().IncludeSoilWater);
    EXPECT_FALSE(plant.ZTOptions().IncludeNutrient);
    EXPECT_EQ(plant.Tstress().Tstress_low[0], 1.0f);
    EXPECT_EQ(plant.Tstress().Tstress_high[kMaxClimateDays], 1.0f);
    EXPECT_EQ(plant.dL(), 0.1f);
}

// Covers both ways to be an annual, a crop and an annual pasture type. Phase 0 goes with empty
// pools, yet the rooting depth stays at 0.1 m and the N growth factor at 1 instead of 0.
TEST(PlantCreate, AnnualsStartAbsent) {
    TQXPlant wheat(1, kPlantKindCrop), annualRyegrass(8, kPlantKindPasture);
    for (const TQXPlant* p : {&wheat, &annualRyegrass}) {
        EXPECT_EQ(p->Phase(), 0);
        EXPECT_EQ(p->Vars().Wshoot[elC], 0.0f);
        EXPECT_EQ(p->Vars().Wroot[elC], 0.0f);
        EXPECT_EQ(p->Vars().Wr_depth, 0.1f);
        EXPECT_EQ(p->Vars().GLF_Nu[elN], 1.0f);
    }
    // The root distribution of an empty annual still spreads the smallest root mass.
    EXPECT_FLOAT_EQ(wheat.Vars().Wr_L[1], 0.0045f * wheat.Vars().fWr_L[1]);
}

TEST(PlantCreate, OtherKindsAndBadTypes) {
    // An unknown kind is accepted and keeps the base name, while a type outside the range of a
    // known kind throws. The range depends on the kind: 8 is a valid pasture but not a valid crop.
    TQXPlant odd(3, 5);
    EXPECT_EQ(odd.Names(), std::vector<std::string>{"System"});
    EXPECT_FALSE(odd.C3());
    EXPECT_EQ(odd.Params().fN_ref, 0.0666667f);
    EXPECT_THROW(TQXPlant(17, kPlantKindPasture), rtl::EArgumentError);
    EXPECT_THROW(TQXPlant(8, kPlantKindCrop), rtl::EArgumentError);
    EXPECT_THROW(TQXPlant(-1, kPlantKindCrop), rtl::EArgumentError);
}

TEST(PlantCreate, WaterParamsDeriveRefillPointInRootedLayers) {
    TQXPlant plant(1, kPlantKindPasture);  // roots to 0.5 m: layers 1..7
    TPlant_WaterParams w{};
    for (int L = 1; L <= 32; ++L) {
        w.thW[L] = 0.1f;
        w.thFC[L] = 0.3f;
        w.thSat[L] = 0.45f;
    }
    plant.SetWaterParams(w);
    // The refill point lies 80 % of the way from thW to thFC: 0.1 + 0.8 × 0.2 = 0.26. It is
    // derived for rooted layers only, so layer 8 keeps 0 while its other values are stored as
    // given.
    EXPECT_FLOAT_EQ(plant.WaterParams().thR[1], 0.1f + 0.2f * 0.8f);
    EXPECT_FLOAT_EQ(plant.WaterParams().thR[7], 0.26f);
    EXPECT_EQ(plant.WaterParams().thR[8], 0.0f);
    EXPECT_EQ(plant.WaterParams().thSat[8], 0.45f);
}

TEST(PlantCreate, EnvironmentReachesLeafAndLeafArea) {
    TQXPlant plant(7, kPlantKindPasture);
    TPlant_env e = plant.Env();
    EXPECT_EQ(e.DayLength, 50400.0f);
    EXPECT_EQ(e.JsPPF, 525.0f);
    EXPECT_EQ(e.Tnight, 12.0f);
    EXPECT_EQ(plant.Pleaf->Env().T, 22.0f);
    // Taken before SetEnv, because the leaf area is worked out again as soon as the new
    // environment arrives.
    const Single lai380 = plant.Vars().LAI_live;
    e.Tday = 15;
    e.C = 760;
    plant.SetEnv(e);
    EXPECT_EQ(plant.Pleaf->Env().T, 15.0f);
    EXPECT_EQ(plant.Pleaf->Env().C, 760.0f);
    // Doubling the CO2 from 380 to 760 raises the factor from 1 to 1.2. Leaf area falls with its
    // square root, to about 0.913 of the former value, though the leaf mass is the same.
    EXPECT_FLOAT_EQ(plant.Pleaf->fC(), 1.2f);
    EXPECT_FLOAT_EQ(plant.Vars().LAI_live, lai380 / std::sqrt(1.2f));
}

// After the switch the leaf holds the new reference N while the plant's own parameters keep the
// old one, so code reading fN_ref must choose its source with care.
TEST(PlantCreate, SetC3RenewsTheLeafOnly) {
    TQXPlant plant(1, kPlantKindPasture);
    plant.SetC3(false);
    EXPECT_FALSE(plant.C3());
    EXPECT_FALSE(plant.Pleaf->C3());
    EXPECT_EQ(plant.Pleaf->Params().fN_ref, 0.0666667f);
    EXPECT_EQ(plant.Params().fN_ref, 0.0888889f);
    EXPECT_EQ(plant.Params().T_ref, 20.0f);
}

TEST(PlantCreate, AssignCopiesThePlantButNotItsDayState) {
    // Every value set here differs from the defaults of the target, otherwise a field that was not
    // copied could pass unnoticed.
    TQXPlant source(15, kPlantKindPasture);
    source.SetPhase(3);
    source.veg_day_count = 12;
    source.a2m_Tsum_count = 55;
    source.Lmx_Wr = 4;
    source.rho_leaf = 0.123f;
    source.gam_leaf = 0.5f;
    source.VarsRef().Wroot[elC] = 0.7f;
    source.TstressRef().Tstress_low[100] = 0.25f;
    source.SetImplementMono(true);
    source.SetLCanopyEnd(9);
    source.SetToday(40000);

    TQXPlant target(1, kPlantKindCrop);
    target.Assign(&source);
    EXPECT_EQ(target.PlantKind(), kPlantKindPasture);
    EXPECT_EQ(target.PlantType(), 15);
    EXPECT_EQ(target.Notes(), source.Notes());
    EXPECT_EQ(target.Names(), source.Names());
    EXPECT_EQ(target.Params(), source.Params());
    EXPECT_EQ(target.Pleaf->Params(), source.Pleaf->Params());
    EXPECT_TRUE(target.C3());
    EXPECT_FALSE(target.Annual());
    EXPECT_EQ(target.Phase(), 3);
    EXPECT_EQ(target.veg_day_count, 12);
    EXPECT_EQ(target.a2m_Tsum_count, 55.0f);
    EXPECT_EQ(target.Lmx_Wr, 4);
    EXPECT_EQ(target.Vars().Wroot[elC], 0.7f);
    EXPECT_EQ(target.Tstress().Tstress_low[100], 0.25f);
    EXPECT_TRUE(target.ImplementMono());
    EXPECT_EQ(target.Today(), 40000.0);
    // Not copied: the turnover rates, the leaf partitioning and the canopy layer range.
    EXPECT_NE(target.rho_leaf, 0.123f);
    EXPECT_NE(target.gam_leaf, 0.5f);
    EXPECT_NE(target.LCanopyEnd(), 9);

    // From a component that is not a plant only the base fields come over.
    OtherComponent other;
    other.SetToday(41000);
    // Remembered to show that a foreign component moves the date but leaves the plant's parameters
    // and phase as they were. Assigning null changes neither.
    const TPlantParams params = target.Params();
    target.Assign(&other);
    EXPECT_EQ(target.Today(), 41000.0);
    EXPECT_EQ(target.Params(), params);
    EXPECT_EQ(target.Phase(), 3);
    target.Assign(nullptr);
    EXPECT_EQ(target.Today(), 41000.0);
}
