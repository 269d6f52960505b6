/*
 * Checks the parameter records that plants start from: the calendar and nitrogen values derived
 * from them, the species lists, the values one set takes over from another, and the special sets
 * applied to an existing plant. Most tests build a plant or fetch a default set by kind and type
 * number, then compare fields or whole records. Two records are followed side by side, the plant's
 * own and that of its leaf model, because their pathway and nitrogen values have to agree. No day
 * is simulated here.
 */
#include <gtest/gtest.h>

#include "model/plant.h"
#include "model/plant_params.h"
#include "platform/rtl/exceptions.h"

using namespace model;

namespace {
// Puts a calendar into a local copy of the generic C3 pasture set and runs the derivation
// directly, without building a plant. The days2maturity passed in counts from anthesis and may
// come back shortened.
TPlantParams CalendarParams(int mnE, int dyE, int mnA, int dyA, int days2maturity) {
    TPlantParams p = DefaultPlantParams(kPlantKindPasture, 1);
    p.mn_emergence = mnE;
    p.dy_emergence = dyE;
    p.mn_anthesis = mnA;
    p.dy_anthesis = dyA;
    p.days2maturity = days2maturity;
    DerivePlantParams(p);
    return p;
}
}  // namespace

TEST(PlantParams, AnnualCalendar) {
    struct Case {
        int mnE, dyE, mnA, dyA, d2m;
        int days2anthesis, days2maturity, mnM, dyM;
    };
    // The first case counts 244 days from 1 April to 1 December, and 45 more reach 15 January. The
    // second crosses a February of 28 days: 304 days from 1 May to 1 March. In the third, 364 days
    // are cut to 360, which leaves 5 of the 45 before the year of 365 is full, so maturity falls
    // on 1 January.
    const Case cases[] = {
        {4, 1, 12, 1, 45, 244, 45, 1, 15},  // maturity in the next year
        {5, 1, 3, 1, 45, 304, 45, 4, 15},   // anthesis in the next year
        {1, 1, 12, 31, 45, 360, 5, 1, 1},   // anthesis capped at 360 days, maturity at a year
        {4, 1, 4, 1, 10, 0, 10, 4, 11},     // anthesis on the emergence day
    };
    for (const Case& c : cases) {
        const TPlantParams p = CalendarParams(c.mnE, c.dyE, c.mnA, c.dyA, c.d2m);
        EXPECT_EQ(p.days2anthesis, c.days2anthesis) << c.mnE << "/" << c.mnA;
        EXPECT_EQ(p.days2maturity, c.days2maturity) << c.mnE << "/" << c.mnA;
        EXPECT_EQ(p.mn_maturity, c.mnM) << c.mnE << "/" << c.mnA;
        EXPECT_EQ(p.dy_maturity, c.dyM) << c.mnE << "/" << c.mnA;
    }
    // 1901 has no 29 February.
    EXPECT_THROW(CalendarParams(2, 29, 12, 1, 45), rtl::EConvertError);
    // The anthesis date is checked too: month 13 throws just as an impossible emergence day does.
    EXPECT_THROW(CalendarParams(4, 1, 13, 1, 45), rtl::EConvertError);
}

TEST(PlantParams, GenericC3Derivations) {
    TQXPlant plant(1, kPlantKindPasture);
    const TPlantParams& p = plant.Params();
    EXPECT_EQ(p.fNu_leaf_opt[elN], 0.0888889f);
    // Sheath and root optima are half the leaf optimum: 0.0888889 * 0.5 = 0.04444445. Such
    // products are compared within float rounding, while values stored as given must match
    // exactly.
    EXPECT_FLOAT_EQ(p.fNu_sheath_opt[elN], 0.04444445f);
    EXPECT_FLOAT_EQ(p.fNu_root_opt[elN], 0.04444445f);
    EXPECT_FLOAT_EQ(p.fNu_sheath_mx[elN], 0.1111111f * 0.5f);
    EXPECT_EQ(p.fNu_sheath_opt[elC], 1.0f);
    EXPECT_EQ(p.fNu_sheath_opt[elP], 0.0f);  // only the N entries are derived
    EXPECT_EQ(p.rho_leaf_0, 0.7f);
    // The leaf model holds its own copy of the optimum leaf N, so it must follow the plant's
    // value.
    EXPECT_EQ(plant.Pleaf->Params().fN_Pm_mx, 0.0888889f);
    EXPECT_EQ(p.days2anthesis, 244);
    EXPECT_EQ(p.mn_maturity, 1);
    EXPECT_EQ(p.dy_maturity, 15);

    // The derivations are stable: a second pass gives the same record.
    const TPlantParams before = plant.Params();
    plant.SetParams(before);
    EXPECT_EQ(plant.Params(), before);
    // Here the argument is the plant's own record instead of the test's copy, and the result must
    // still be unchanged.
    plant.SetParams(plant.Params());
    EXPECT_EQ(plant.Params(), before);
}

TEST(PlantParams, SpeciesListsAndPathways) {
    EXPECT_EQ(PlantTypeCount(kPlantKindPasture), 17);
    EXPECT_EQ(PlantTypeCount(kPlantKindCrop), 8);
    const auto pastures = PlantNames(kPlantKindPasture, false);
    const auto pastureFull = PlantNames(kPlantKindPasture, true);
    // The size has to hold before the list is indexed, hence an assertion that stops the test.
    ASSERT_EQ(pastures.size(), 17u);
    EXPECT_EQ(pastures[0], "System");
    EXPECT_EQ(pastures[6], "*Native C4 LQ");
    EXPECT_EQ(pastureFull[6], "Native C4 low quality");
    EXPECT_EQ(pastureFull[12], "Subterranean clover");
    const auto crops = PlantNames(kPlantKindCrop, true);
    ASSERT_EQ(crops.size(), 8u);
    EXPECT_EQ(crops[4], "*Maize");
    EXPECT_EQ(PlantNames(kPlantKindCrop, false), crops);

    for (int type = 0; type < 17; ++type) {
        // Pathway is recorded in both the plant and its leaf model, and the reference temperature
        // goes with it: 25 for C4, 20 for C3.
        const bool c4 = type == 3 || type == 5 || type == 6 || type == 13 || type == 14;
        TQXPlant plant(type, kPlantKindPasture);
        EXPECT_EQ(plant.C3(), !c4) << type;
        EXPECT_EQ(plant.Pleaf->C3(), !c4) << type;
        EXPECT_EQ(plant.Params().T_ref, c4 ? 25.0f : 20.0f) << type;
        EXPECT_EQ(plant.Legume(), type == 2 || type == 11 || type == 12) << type;
        EXPECT_EQ(plant.Annual(), type == 8 || type == 12) << type;
        EXPECT_EQ(plant.PlantKind(), kPlantKindPasture);
        EXPECT_EQ(plant.Names(), pastures);
        EXPECT_EQ(plant.FullNames(), pastureFull);
    }
    // Indexed by crop type: 0 to 4 include the wheats, barley and maize, 5 is turnip, and 6 and 7
    // are kale and rape.
    const int cropKinds[] = {0, 0, 0, 0, 0, 1, 2, 2};
    for (int type = 0; type < 8; ++type) {
        TQXPlant plant(type, kPlantKindCrop);
        EXPECT_EQ(plant.C3(), type != 4) << type;
        EXPECT_TRUE(plant.Annual()) << type;
        EXPECT_FALSE(plant.Legume()) << type;
        EXPECT_EQ(plant.CropKind(), cropKinds[type]) << type;
        EXPECT_EQ(plant.Phase(), 0) << type;
    }
}

TEST(PlantParams, MaizeIsC4) {
    TQXPlant maize(4, kPlantKindCrop);
    EXPECT_FALSE(maize.C3());
    EXPECT_FALSE(maize.Pleaf->C3());
    EXPECT_EQ(maize.Params().fN_ref, 0.0666667f);
    EXPECT_EQ(maize.Params().T_ref, 25.0f);
    // Maize follows spring wheat, whose chain starts at the generic C3 set: its optimum leaf N
    // follows its own (C4) reference.
    EXPECT_EQ(maize.Params().fNu_leaf_opt[elN], 0.0666667f);
    EXPECT_EQ(maize.Pleaf->Params().Pm_ref, 20.0f);
    EXPECT_EQ(maize.Params().Tsum_base, 6);
    // The vegetative total sums the three sub-phases up to anthesis, 1100 degree-days; the
    // reproductive total sums the two after it, 400. Progress through the phases is measured
    // against these totals.
    EXPECT_EQ(maize.Params().veg_Tsum, 600 + 200 + 300);
    EXPECT_EQ(maize.Params().rep_Tsum, 200 + 200);
    EXPECT_FALSE(maize.Params().vernalize);
    EXPECT_EQ(maize.Params().mn_sow, 11);
    EXPECT_EQ(maize.Params().dy_sow, 15);
}

TEST(PlantParams, InheritanceAndLeafChanges) {
    const TPlantParams& barley = DefaultPlantParams(kPlantKindCrop, 3);
    EXPECT_EQ(barley.veg2se_Tsum, 400);
    EXPECT_EQ(barley.se2b_Tsum, 100);
    EXPECT_EQ(barley.mn_sow, 5);
    EXPECT_EQ(barley.Leaf_interval_ref, 15.0f);  // from winter wheat

    // Kale keeps winter wheat's vernalisation and sowing day, with its own month.
    const TPlantParams& kale = DefaultPlantParams(kPlantKindCrop, 6);
    EXPECT_TRUE(kale.vernalize);
    EXPECT_EQ(kale.mn_sow, 1);
    EXPECT_EQ(kale.dy_sow, 15);
    const TPlantParams& rape = DefaultPlantParams(kPlantKindCrop, 7);
    EXPECT_EQ(rape.NoLeaves, 8.0f);
    EXPECT_EQ(rape.fNu_sheath_sf, 0.4f);
    // The sheath ratio is derived with rape's own factor of 0.4, not the 0.5 of the generic set:
    // 0.06666667 * 0.4 = 0.02666667.
    EXPECT_FLOAT_EQ(rape.fNu_sheath_opt[elN], 0.06666667f * 0.4f);

    const TPlantParams& lq = DefaultPlantParams(kPlantKindPasture, 6);
    EXPECT_EQ(lq.fNu_leaf_opt[elP], 0.004444445f);  // from native C4
    EXPECT_EQ(lq.fNu_leaf_opt[elN], 0.04f);
    EXPECT_EQ(lq.Implement_low_temps, true);  // from generic C4

    const TPlantParams& sub = DefaultPlantParams(kPlantKindPasture, 12);
    EXPECT_EQ(sub.lam_nu[csNO3], 0.0002222222f);  // from the C3 legume
    EXPECT_EQ(sub.lam_nu[csPO4], 0.0004444444f);
    EXPECT_EQ(sub.ht_mx, 20.0f);  // from white clover
    EXPECT_EQ(sub.days2maturity, 30);
    EXPECT_EQ(sub.rho_leaf_0, 0.7f);

    EXPECT_EQ(DefaultLeafParams(kPlantKindPasture, 15).Pm_ref, 24.0f);
    EXPECT_EQ(DefaultLeafParams(kPlantKindPasture, 15).q_Pm, 0.5f);
    EXPECT_EQ(DefaultLeafParams(kPlantKindPasture, 13).T_Pm_mn, 10.0f);
    EXPECT_EQ(DefaultLeafParams(kPlantKindPasture, 13).T_Pm_opt_amb, 32.0f);
    EXPECT_EQ(DefaultLeafParams(kPlantKindPasture, 13).fC_mx, 1.1f);  // a C4 leaf
    EXPECT_EQ(DefaultLeafParams(kPlantKindPasture, 9).T_Pm_opt_amb, 25.0f);
    EXPECT_EQ(DefaultLeafParams(kPlantKindPasture, 7).T_Pm_opt_amb, 23.0f);
    EXPECT_EQ(DefaultLeafParams(kPlantKindPasture, 7).fN_Pm_mx, 0.0888889f);
    // Matches the plant set's optimum leaf N of 0.04 checked above, so a change to one needs the
    // other.
    EXPECT_EQ(DefaultLeafParams(kPlantKindPasture, 6).fN_Pm_mx, 0.04f);

    // Valid types run from 0 to the count less one, so 17 is the first pasture type refused. An
    // unknown kind is refused as well.
    EXPECT_THROW(DefaultPlantParams(kPlantKindPasture, 17), rtl::EArgumentError);
    EXPECT_THROW(DefaultPlantParams(kPlantKindCrop, -1), rtl::EArgumentError);
    EXPECT_THROW(DefaultLeafParams(2, 0), rtl::EArgumentError);
}

// A new plant holds exactly the default set of its kind and type.
TEST(PlantParams, NewPlantsHoldTheDefaultSets) {
    for (int kind : {kPlantKindPasture, kPlantKindCrop}) {
        for (int type = 0; type < PlantTypeCount(kind); ++type) {
            TQXPlant plant(type, kind);
            // Whole records are compared exactly, so the derivations run while building a plant
            // must not shift a default even by rounding.
            EXPECT_EQ(plant.Params(), DefaultPlantParams(kind, type)) << kind << "/" << type;
            EXPECT_EQ(plant.Pleaf->Params(), DefaultLeafParams(kind, type)) << kind << "/" << type;
        }
    }
    TQXPlant plantain(15, kPlantKindPasture), ryegrass(7, kPlantKindPasture);
    // "empty" is the literal text held by a plant without notes, so a plain test for an empty
    // string would not detect it.
    EXPECT_NE(plantain.Notes(), "empty");
    EXPECT_FALSE(plantain.Notes().empty());
    EXPECT_EQ(ryegrass.Notes(), "empty");
}

TEST(PlantParams, ExtraAndTreeSets) {
    TQXPlant ryegrass(7, kPlantKindPasture);
    ryegrass.SetDefs_Ryegrass_P_5_3_x();
    TPlantParams expected = DefaultPlantParams(kPlantKindPasture, 7);
    // Only these three fields may differ from the ryegrass defaults; comparing the whole record
    // catches a change to any other.
    expected.gam_Dead2litter = 0.01f;
    expected.GrazePref_leaf = 2.0f;
    expected.LAI_mn = 0.1f;
    EXPECT_EQ(ryegrass.Params(), expected);

    // Starts from the generic C3 plant, which is no legume, so the legume flag can only come from
    // the set applied.
    TQXPlant clover(1, kPlantKindPasture);
    clover.SetDefs_WhiteClover_5_3_x();
    EXPECT_TRUE(clover.Legume());
    EXPECT_EQ(clover.Params().ht_mx, 20.0f);
    EXPECT_EQ(clover.Params().LAI_mn, 0.1f);
    // The derived ratios follow the set's leaf N.
    EXPECT_FLOAT_EQ(clover.Params().fNu_sheath_opt[elN], 0.05f);
    EXPECT_EQ(clover.Pleaf->Params().fN_Pm_mx, 0.1f);

    TQXPlant tree(1, kPlantKindPasture);
    const TPlantParams before = tree.Params();
    tree.SetDefs_Tree(0.2f);
    TPlantParams t = before;
    t.Wr_depth_mx = 1.0f;
    t.Wr_depth_zh = 0.35f;
    t.Wr_depth_q = 3.0f;
    // Works out to about 0.018. The arithmetic runs in Extended and is narrowed once at the end,
    // because the record comparison below is exact and an intermediate rounding to Single could
    // change the last bit.
    t.Wr_0 = static_cast<Single>(static_cast<Extended>(0.2f) * 2 / 22.22222L);
    EXPECT_EQ(tree.Params().Wr_depth_mx, t.Wr_depth_mx);
    EXPECT_EQ(tree.Params(), t);
}
