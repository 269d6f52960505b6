/*
 * Checks what a component gets from its base: default soil, options and date, the layer figures
 * worked out from horizon values, the lookups between depth and layer, and copying from another
 * component. Each test starts from a subclass that loads the defaults as it is built. Soil
 * parameters are read, edited as a whole record and set again, because setting them is what
 * refreshes the derived depths, layer values and layer count.
 */
#include <gtest/gtest.h>

#include "model/component.h"
#include "platform/rtl/dates.h"

using namespace model;

namespace {
// The base sets no defaults in its constructor; components do, as this one does.
class Component : public TQXclass {
public:
    Component() { SetDefs(); }
    int soilCalls = 0;
    // Counts, then leaves the work to the base. The counter's initialiser runs before the
    // constructor body, so the call made from SetDefs is included.
    void SetSoilParams(const TSoilParams& value) override {
        ++soilCalls;
        TQXclass::SetSoilParams(value);
    }
};
}  // namespace

TEST(Component, DefaultProfile) {
    Component c;
    const TSoilParams& s = c.SoilParams();
    EXPECT_EQ(c.soilCalls, 1);  // SetDefs goes through the virtual slot
    EXPECT_FLOAT_EQ(s.zt[5], 0.2f);
    EXPECT_FLOAT_EQ(s.zb[5], 0.3f);
    EXPECT_FLOAT_EQ(s.zm[5], 0.25f);
    EXPECT_EQ(s.NoSoilLayers, 22);
    EXPECT_FLOAT_EQ(s.SoilDepth, 2.0f);
    EXPECT_FLOAT_EQ(s.ppm2kgm2[1], 6e-5f);
    EXPECT_FLOAT_EQ(s.zb[32], 3.0f);
    // First and last layers of five successive 0.1 m bands. The top four layers are 0.05 m thick,
    // so band 2 (0.1 to 0.2 m) takes layers 3 and 4; below that a band is one layer.
    const int lt[] = {1, 3, 5, 6, 7}, lb[] = {2, 4, 5, 6, 7};
    for (int k = 1; k <= 5; ++k) {
        EXPECT_EQ(s.LT10[k], lt[k - 1]) << k;
        EXPECT_EQ(s.LB10[k], lb[k - 1]) << k;
    }
    // Layers 1..7 take horizon 1, 8..12 horizon 2, 13..32 horizon 3.
    TSoilParams p = s;
    p.H_BD[1] = 1000;
    p.H_BD[2] = 1100;
    p.H_BD[3] = 1300;
    c.SetSoilParams(p);
    for (int i = 1; i <= 32; ++i) EXPECT_EQ(c.SoilParams().BD[i], i <= 7 ? 1000 : i <= 12 ? 1100 : 1300) << i;
    EXPECT_EQ(c.SoilParams().BD[0], 0);
    EXPECT_EQ(c.Today(), rtl::EncodeDate(2000, 1, 1));
    EXPECT_TRUE(c.ZTOptions().ElActive[elN]);
    EXPECT_FALSE(c.ZTOptions().ElActive[elP]);
    EXPECT_TRUE(c.ZTOptions().IncludePatches);
    EXPECT_FALSE(c.ZTOptions().IncludeRunon);
}

TEST(Component, HorizonEdgeCases) {
    Component c;
    TSoilParams p = c.SoilParams();
    p.HorizonDepths[3] = 5.0f;  // deeper than the whole profile
    c.SetSoilParams(p);
    EXPECT_EQ(c.SoilParams().NoSoilLayers, 32);
    EXPECT_FLOAT_EQ(c.SoilParams().SoilDepth, c.SoilParams().zb[32]);

    p = c.SoilParams();
    p.Horizons = 1;
    p.HorizonDepths[1] = 1.0f;
    p.H_fClay[1] = 0.2f;
    // With one horizon in use, this second value must not reach any layer.
    p.H_fClay[2] = 0.9f;
    c.SetSoilParams(p);
    for (int i = 1; i <= 32; ++i) EXPECT_FLOAT_EQ(c.SoilParams().fClay[i], 0.2f);
    EXPECT_EQ(c.SoilParams().NoSoilLayers, 12);
}

TEST(Component, LayerRoutines) {
    Component c;
    struct Case {
        float z;
        int top, bottom;
    };
    // LayerT gives the first layer starting at or below z, held at 32; LayerB gives the first
    // ending at or below z, or 33 past the profile. At 0.12 m layer 3 ends at 0.15 and layer 4
    // starts there.
    const Case cases[] = {
        {0, 1, 0},    {-1, 1, 0},     {0.05f, 2, 1},   {0.1f, 3, 2},   {0.12f, 4, 3},
        {0.3f, 6, 5}, {2.0f, 23, 22}, {2.95f, 32, 32}, {5.0f, 32, 33},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(c.LayerT(k.z), k.top) << k.z;
        EXPECT_EQ(c.LayerB(k.z), k.bottom) << k.z;
    }
    EXPECT_EQ(CapLayer(c.LayerB(5.0f)), 32);
    EXPECT_FLOAT_EQ(c.LayerDepthB(0), 0);
    EXPECT_FLOAT_EQ(c.LayerDepthB(4), 0.2f);
    EXPECT_FLOAT_EQ(c.LayerDepthT(1), 0);
    EXPECT_FLOAT_EQ(c.LayerDepthT(5), 0.2f);
    EXPECT_FLOAT_EQ(c.LayerDepthB(40), 3.0f);
}

TEST(Component, AssignCopiesAllButApsim) {
    Component a, b;
    a.SetToday(rtl::EncodeDate(2010, 5, 5));
    a.SetResetICs(3);
    TZTOptions o = a.ZTOptions();
    o.UserPdkVars_IC_name = "ic.pdkx";
    o.SimLoops = 4;
    a.SetZTOptions(o);
    TSoilParams s = a.SoilParams();
    // Only the thickness is edited, so zb[1] shows below that the depth was derived from it.
    s.dz[1] = 0.02f;
    a.SetSoilParams(s);
    a.SetAPSIM(true);

    b.Assign(nullptr);
    EXPECT_EQ(b.Today(), rtl::EncodeDate(2000, 1, 1));
    b.Assign(&a);
    EXPECT_EQ(b.Today(), a.Today());
    EXPECT_EQ(b.ResetICs(), 3);
    EXPECT_EQ(b.ZTOptions().UserPdkVars_IC_name, "ic.pdkx");
    EXPECT_EQ(b.ZTOptions().SimLoops, 4);
    EXPECT_FLOAT_EQ(b.SoilParams().zb[1], 0.02f);
    EXPECT_FALSE(b.APSIM());
}
