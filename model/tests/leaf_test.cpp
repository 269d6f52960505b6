/*
 * Checks a leaf's photosynthesis and respiration against values worked out for known light,
 * temperature, CO2 and nitrogen. The tests set the environment and N fraction, then read the
 * quantum efficiency, the saturated rate and the gross and net rates that follow from them. They
 * also pin down the cache between setters and getters: which setter refreshes which factor, and
 * that Assign carries the cached results along with the inputs.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "model/leaf.h"
#include "model/routines.h"

using namespace model;

namespace {
TPleaf_env Env(Single ppf, Single T, Single C) {
    return TPleaf_env{ppf, T, C};
}

// A leaf of the pathway at the given conditions, with its N fraction at the reference.
void SetConditions(TPleaf& leaf, Single T, Single C) {
    // Light is passed back unchanged, so a test that needs its own PPF sets it after this call.
    leaf.SetEnv(Env(leaf.Env().PPF, T, C));
    leaf.SetfN(leaf.Params().fN_ref);
}
}  // namespace

TEST(Leaf, C3ReferenceConditions) {
    TPleaf leaf(true);
    SetConditions(leaf, 20, 380);
    EXPECT_FLOAT_EQ(leaf.fC(), 1.0f);
    EXPECT_FLOAT_EQ(leaf.al_Topt(), 15.0f);
    EXPECT_FLOAT_EQ(leaf.Get_al_TC(), 0.072f);
    EXPECT_FLOAT_EQ(leaf.Get_al_fN(), 1.0f);
    EXPECT_FLOAT_EQ(leaf.al(), 0.072f);
    EXPECT_FLOAT_EQ(leaf.Topt_Pmx(), 23.0f);
    EXPECT_FLOAT_EQ(leaf.Get_fPmx_TC(), 1.0f);
    EXPECT_FLOAT_EQ(leaf.Get_fPmx_fN(), 1.0f);
    EXPECT_FLOAT_EQ(leaf.Pmx(), 16.0f);
    // The response returns to 0 at ((q+1)·Topt − Tmn)/q = (3·23 − 3)/2.
    EXPECT_FLOAT_EQ(leaf.Tmx_Pmx(), 33.0f);
    // Dark respiration at the reference temperature and N is Rd_ref, and rises by Q10 per 10 °C.
    EXPECT_FLOAT_EQ(leaf.Get_Rd_leaf(), 2.0f);
    // Ten degrees above the reference, respiration goes from 2 to 3, a Q10 of 1.5.
    leaf.SetEnv(Env(750, 30, 380));
    EXPECT_FLOAT_EQ(leaf.Get_Rd_leaf(), 3.0f);
    EXPECT_FLOAT_EQ(leaf.Get_Pn_leaf(), leaf.Get_Pg_leaf() - leaf.Get_Rd_leaf());
}

TEST(Leaf, PathwayDefaults) {
    TPleaf c3(true), c4(false);
    EXPECT_TRUE(c3.C3());
    EXPECT_FALSE(c4.C3());
    EXPECT_EQ(c3.Params().fN_ref, 0.0888889f);
    EXPECT_EQ(c3.Params().T_ref, 20.0f);
    EXPECT_EQ(c4.Params().fN_ref, 0.0666667f);
    EXPECT_EQ(c4.Params().T_ref, 25.0f);
    // Not the same float as fN_ref: the two constants differ by about 1.1e-8, more than the
    // spacing of floats at this size, hence the exact comparisons.
    EXPECT_EQ(c3.Params().fN_Pm_mx, 0.08888889f);
    EXPECT_EQ(c4.Params().fN_Pm_mx, 0.06666667f);
    EXPECT_EQ(c4.Params().Pm_ref, 20.0f);
    EXPECT_EQ(c4.Params().fC_mx, 1.1f);
    for (const TPleaf* leaf : {&c3, &c4}) {
        EXPECT_EQ(leaf->Env().PPF, 750.0f);
        EXPECT_EQ(leaf->Env().T, 22.0f);
        EXPECT_EQ(leaf->Env().C, 380.0f);
        // Both pathways start at this N fraction, which is above the C4 reference of 0.0666667. A
        // new C4 leaf is therefore not at its reference until fN is set.
        EXPECT_EQ(leaf->fN(), 0.08888889f);
    }
    // A C4 leaf's quantum efficiency has no temperature decline.
    SetConditions(c4, 40, 380);
    EXPECT_FLOAT_EQ(c4.Get_al_TC(), 0.08f);
}

TEST(Leaf, DoubledCO2GivesFactorAt760) {
    for (bool c3 : {true, false}) {
        TPleaf leaf(c3);
        SetConditions(leaf, 20, 760);
        EXPECT_FLOAT_EQ(leaf.fC(), leaf.Params().fC_2Ca) << c3;
        SetConditions(leaf, 20, 380);
        EXPECT_FLOAT_EQ(leaf.fC(), 1.0f) << c3;
        // Far above, the factor approaches its asymptote.
        SetConditions(leaf, 20, 1e6f);
        EXPECT_NEAR(leaf.fC(), leaf.Params().fC_mx, 0.01f) << c3;
    }
}

TEST(Leaf, TemperatureLimitsOfTheSaturatedRate) {
    TPleaf c4(false);
    SetConditions(c4, c4.Topt_Pmx(), 380);
    const Single atOptimum = c4.Pmx();
    EXPECT_GT(atOptimum, 0.0f);
    // The C4 rate holds its optimum value 15 °C higher, whereas the C3 rate below falls to 0.
    SetConditions(c4, c4.Topt_Pmx() + 15, 380);
    EXPECT_FLOAT_EQ(c4.Pmx(), atOptimum);

    TPleaf c3(true);
    SetConditions(c3, 25, 380);
    EXPECT_GT(c3.Pmx(), 0.0f);
    // The limit is read before the new conditions are set and CO2 stays at 380, so the leaf lands
    // exactly on its own limit.
    SetConditions(c3, c3.Tmx_Pmx(), 380);
    EXPECT_EQ(c3.Pmx(), 0.0f);
    SetConditions(c3, c3.Tmx_Pmx() + 5, 380);
    EXPECT_EQ(c3.Pmx(), 0.0f);
    EXPECT_EQ(c3.Get_fMaint_TC(), 1.0f);  // past the upper limit maintenance runs at the reference rate
    SetConditions(c3, 2, 380);            // below T_Pm_mn
    EXPECT_EQ(c3.Pmx(), 0.0f);
}

TEST(Leaf, LightResponse) {
    TPleaf leaf(true);
    SetConditions(leaf, 20, 380);
    leaf.SetEnv(Env(0, 20, 380));
    EXPECT_EQ(leaf.Get_Pg_leaf(), 0.0f);
    leaf.SetEnv(Env(500, 20, 380));
    // At the reference the efficiency is 0.072 and the ceiling 16. Light of 500 gives 0.072 × 500
    // = 36, well above that ceiling, so the point lies on the curved part.
    EXPECT_FLOAT_EQ(leaf.Get_Pg_leaf(), NonRectHyperbola(500, 0.072f, 16, 0.8f));
    leaf.SetEnv(Env(1e7f, 20, 380));
    EXPECT_NEAR(leaf.Get_Pg_leaf(), 16.0f, 0.01f);
}

TEST(Leaf, OnlyChangedInputsAreRecomputed) {
    TPleaf leaf(true);
    SetConditions(leaf, 28, 500);
    const Single al = leaf.al(), pmx = leaf.Pmx();
    // Only light changes, so the efficiency and saturated rate must stay identical, not merely
    // close.
    leaf.SetEnv(Env(100, 28, 500));
    EXPECT_EQ(leaf.al(), al);
    EXPECT_EQ(leaf.Pmx(), pmx);
    EXPECT_EQ(leaf.Env().PPF, 100.0f);

    // New parameters refresh the CO2 and temperature factors but keep the cached N factors
    // until the N fraction is set again.
    TPleaf_Params p = leaf.Params();
    const Single alfN = leaf.Get_al_fN(), pmxfN = leaf.Get_fPmx_fN();
    p.fN_ref *= 2;
    // Twice the default of 16. With the N factors still cached, the saturated rate exactly
    // doubles.
    p.Pm_ref = 32;
    leaf.SetParams(p);
    EXPECT_EQ(leaf.Get_al_fN(), alfN);
    EXPECT_EQ(leaf.Get_fPmx_fN(), pmxfN);
    EXPECT_FLOAT_EQ(leaf.Pmx(), 2 * pmx);
    // Setting the same N fraction again refreshes the factors. It is now half the doubled
    // reference, so the rate factor is 0.5 and cancels the doubled Pm_ref.
    leaf.SetfN(leaf.fN());
    EXPECT_FLOAT_EQ(leaf.Get_al_fN(), 0.75f);
    EXPECT_FLOAT_EQ(leaf.Get_fPmx_fN(), 0.5f);
    EXPECT_FLOAT_EQ(leaf.Pmx(), pmx);
}

TEST(Leaf, NitrogenFactors) {
    TPleaf leaf(true);
    SetConditions(leaf, 20, 380);
    leaf.SetfN(0.0888889f / 2);
    EXPECT_FLOAT_EQ(leaf.Get_al_fN(), 0.75f);
    EXPECT_FLOAT_EQ(leaf.Get_fPmx_fN(), 0.5f);
    EXPECT_FLOAT_EQ(leaf.Pmx(), 8.0f);
    // Above fN_Pm_mx nitrogen no longer helps.
    leaf.SetfN(0.2f);
    // The fraction is capped at fN_Pm_mx before it is divided by the reference, which leaves the
    // factor a hair below 1.
    EXPECT_FLOAT_EQ(leaf.Get_fPmx_fN(), 0.08888889f / 0.0888889f);
    EXPECT_FLOAT_EQ(leaf.Get_al_fN(), 1.0f);
}

TEST(Leaf, AssignCopiesStateAndCache) {
    // Opposite pathways, so anything Assign left behind in b would differ from a.
    TPleaf a(false), b(true);
    SetConditions(a, 31, 600);
    a.SetfN(0.05f);
    a.SetEnv(Env(321, 31, 600));
    b.Assign(&a);
    EXPECT_FALSE(b.C3());
    EXPECT_EQ(b.Params(), a.Params());
    EXPECT_EQ(b.fN(), a.fN());
    EXPECT_EQ(b.Env().PPF, 321.0f);
    EXPECT_EQ(b.al(), a.al());
    EXPECT_EQ(b.Pmx(), a.Pmx());
    EXPECT_EQ(b.Tmx_Pmx(), a.Tmx_Pmx());
    EXPECT_EQ(b.Get_Pg_leaf(), a.Get_Pg_leaf());
    b.Assign(nullptr);
    EXPECT_EQ(b.Pmx(), a.Pmx());
}
