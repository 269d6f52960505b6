#include <gtest/gtest.h>

#include <cmath>

#include "model/water.h"

using namespace model;

namespace {

// Layers 1..7 lie in horizon 1, 8..12 in horizon 2, 13..22 in horizon 3 on the base profile.
constexpr int kTopLayer = 1, kDeepLayer = 20;

TWaterParams WithKsat(const TQXwater& w, float ksat) {
    TWaterParams p = w.Params();
    for (int h = 1; h <= 3; ++h) p.H_Ksat[h] = ksat;
    return p;
}

}  // namespace

TEST(WaterProfile, PresetsAndDerivedLayers) {
    struct Case {
        int preset;
        float bd1, w1, fc1, ksat1;  // horizon 1
        float bd3, w3, fc3, ksat3;  // horizon 3
        float clay;                 // clay fraction of every horizon
    };
    const Case cases[] = {
        {0, 1200, 0.15f, 0.3f, 0.1f, 1200, 0.15f, 0.3f, 0.1f, 0.3f},
        {1, 1460, 0.08f, 0.18f, 1.2f, 1460, 0.08f, 0.18f, 1.2f, 0.3f},
        {2, 1380, 0.22f, 0.36f, 0.034f, 1380, 0.22f, 0.36f, 0.034f, 0.3f},
        {3, 1330, 0.3f, 0.42f, 0.026f, 1330, 0.3f, 0.42f, 0.026f, 0.3f},
        {4, 1380, 0.22f, 0.36f, 0.034f, 1330, 0.3f, 0.42f, 0.026f, 0.3f},
        {5, 1400, 0.05f, 0.18f, 0.3f, 1400, 0.05f, 0.18f, 0.3f, 0.15f},
        {6, 1000, 0.18f, 0.36f, 0.05f, 1000, 0.18f, 0.36f, 0.05f, 0.2f},
        {9, 1200, 0.15f, 0.3f, 0.1f, 1200, 0.15f, 0.3f, 0.1f, 0.3f},  // unknown: generic values
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.preset);
        TQXwater w(c.preset);
        const TWaterParams& p = w.Params();
        const TSoilParams& s = w.SoilParams();
        EXPECT_EQ(w.WaterType(), c.preset);
        EXPECT_EQ(s.H_BD[1], c.bd1);
        EXPECT_EQ(s.H_BD[3], c.bd3);
        EXPECT_EQ(s.fClay[kDeepLayer], c.clay);
        EXPECT_EQ(p.H_th_w[1], c.w1);
        EXPECT_EQ(p.H_th_fc[3], c.fc3);
        EXPECT_EQ(p.H_Ksat[1], c.ksat1);
        EXPECT_EQ(p.H_Ksat[3], c.ksat3);
        EXPECT_FLOAT_EQ(p.H_th_sat[1], 1 - c.bd1 / 2650);
        EXPECT_FLOAT_EQ(p.th_top, (c.w1 + c.fc1) / 2);
        EXPECT_EQ(p.th_base, c.fc3);
        EXPECT_FLOAT_EQ(p.th_zh, 1.0f);
        for (int i : {kTopLayer, kDeepLayer}) {
            const int h = i == kTopLayer ? 1 : 3;
            EXPECT_FLOAT_EQ(p.th_ad[i], 0.8f * p.H_th_w[h]) << i;
            EXPECT_EQ(p.th_fc[i], p.H_th_fc[h]) << i;
            EXPECT_FLOAT_EQ(p.th_sat[i], 1 - s.BD[i] / 2650) << i;
            EXPECT_EQ(p.Ksat[i], std::min(p.H_Ksat[h], 1.0f)) << i;  // the working value is capped
            // The conductivity curve passes through q_fc at field capacity.
            EXPECT_NEAR(w.fn_q_th(p.th_fc[i], p.Ksat[i], p.th_sat[i], p.H_sigma[h]), p.q_fc, 1e-8) << i;
        }
    }
}

TEST(WaterProfile, NamesAndDefaults) {
    TQXwater w(2);
    const std::vector<std::string> names{"System", "*Light", "*Medium", "*Heavy", "*Duplex"};
    EXPECT_EQ(w.Names(), names);
    EXPECT_TRUE(w.UsePMeqn());
    EXPECT_FLOAT_EQ(w.Params().th_top, 0.29f);
    EXPECT_FLOAT_EQ(w.Params().th_base, 0.36f);
    EXPECT_EQ(w.Params().m_litter_mx, 0.022222223f);
    EXPECT_EQ(w.SoilParams().NoSoilLayers, 22);
}

TEST(WaterProfile, SetParamsRecomputesAirDryAndSoilChangesReapply) {
    TQXwater w(2);
    TWaterParams p = w.Params();
    p.H_th_ad[1] = 0.5f;  // ignored: air-dry always follows the wilting point
    p.H_th_w[1] = 0.2f;
    w.SetParams(p);
    EXPECT_FLOAT_EQ(w.Params().H_th_ad[1], 0.16f);
    EXPECT_FLOAT_EQ(w.Params().th_ad[1], 0.16f);

    // A new soil description resets saturation from bulk density and re-derives the layers.
    TSoilParams s = w.SoilParams();
    s.H_BD[1] = 1590;
    w.SetSoilParams(s);
    EXPECT_FLOAT_EQ(w.Params().H_th_sat[1], 0.4f);
    EXPECT_FLOAT_EQ(w.Params().th_sat[1], 0.4f);
    EXPECT_FLOAT_EQ(w.Params().th_w[1], 0.2f);
}

TEST(WaterProfile, WetDayStepCount) {
    // Medium top layer: room above field capacity (0.4792 − 0.36) × 0.05 m; b = Ksat / room.
    struct Case {
        float ksat;
        int steps;
    };
    const Case cases[] = {{0.034f, 24}, {0.09f, 24}, {0.1f, 48},
                          {0.18f, 48},  {0.2f, 72},  {5.0f, 264}};  // 5 works as 1
    for (const Case& c : cases) {
        TQXwater w(2);
        w.SetParams(WithKsat(w, c.ksat));
        w.Init();
        EXPECT_EQ(w.dt_steps_wetday(), c.steps) << c.ksat;
    }
    TQXwater light(1);  // Ksat capped at 1: b = 74.3, 1.5·b + 1 = 112.5
    light.Init();
    EXPECT_EQ(light.dt_steps_wetday(), 120);
}

TEST(WaterProfile, DegenerateSoilsKeepAStepCount) {
    // Very thin layers would ask for tens of thousands of steps; the day is capped.
    TQXwater thin(1);
    TSoilParams s = thin.SoilParams();
    for (int i = 1; i <= 32; ++i) s.dz[i] = 1e-5f;
    s.HorizonDepths[1] = s.HorizonDepths[2] = s.HorizonDepths[3] = 1e-4f;
    thin.SetSoilParams(s);
    thin.Init();
    EXPECT_EQ(thin.dt_steps_wetday(), TQXwater::kMaxSteps);
    EXPECT_EQ(thin.dt_steps_wetday() % 24, 0);

    // Field capacity at saturation leaves a layer no room to drain; it sets no pace.
    TQXwater flat(2);
    TWaterParams p = flat.Params();
    p.H_th_fc[1] = p.H_th_sat[1];
    flat.SetParams(p);
    flat.Init();
    EXPECT_EQ(flat.dt_steps_wetday(), 24);
}

TEST(WaterProfile, InitialProfileFromParameters) {
    TQXwater w(2);
    w.Vars().m_surface = 0.003f;
    w.InitSWC();  // the stores are left as they are
    const TWaterParams& p = w.Params();
    const TSoilParams& s = w.SoilParams();
    for (int i : {1, 8, 12, 22}) {
        const double z = (s.zt[i] + s.zb[i]) / 2.0, c = std::pow(z / p.th_zh, p.th_q);
        EXPECT_NEAR(w.Vars().th[i], p.th_top + (p.th_base - p.th_top) * c / (1 + c), 1e-6) << i;
    }
    EXPECT_EQ(w.Vars().m_surface, 0.003f);

    // The profile never starts above saturation.
    TWaterParams wet = p;
    wet.th_top = wet.th_base = 0.9f;
    w.SetParams(wet);
    w.InitSWC();
    for (int i = 1; i <= 22; ++i) EXPECT_EQ(w.Vars().th[i], w.Params().th_sat[i]) << i;

    // Init clears the stores and starts from the initial profile.
    w.Init();
    EXPECT_EQ(w.Vars().m_surface, 0);
    EXPECT_EQ(w.Vars().th[5], w.Params().th_sat[5]);
    EXPECT_FLOAT_EQ(w.Vars().TotalWater, w.Vars().TotalSoilWater);
}

TEST(WaterProfile, InitialConditionEncodingRoundTrips) {
    TQXwater w(2);
    const TWaterParams& p = w.Params();
    // Layer 1 (medium): air-dry 0.176, wilting 0.22, field capacity 0.36, saturation 0.4792.
    struct Case {
        float th;
        int band;
        float decoded;
    };
    const float sat = p.th_sat[1];
    const Case cases[] = {
        {0.0f, 0, 0.0f},   {0.1f, 0, 0.1f}, {0.176f, 1, 0.176f}, {0.2f, 1, 0.2f},
        {0.22f, 2, 0.22f}, {0.3f, 2, 0.3f}, {0.36f, 3, 0.36f},   {0.42f, 3, 0.42f},
        {sat, 3, sat},     {0.6f, 3, sat},  // above saturation: band 3 at position 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.th);
        w.SetResetICs(0);
        w.Init();
        w.Vars().th[1] = c.th;
        w.Vars().m_surface = 0.002f;
        w.Vars().m_litter = 0.001f;
        const TWaterVars_IC ic = w.GetVars_IC();
        EXPECT_EQ(ic.th_sf_coeff[1], c.band);
        EXPECT_GE(ic.th_sf[1], 0.0f);
        EXPECT_LE(ic.th_sf[1], 1.0f);
        if (c.th > sat) {
            EXPECT_EQ(ic.th_sf[1], 1.0f);
        }
        const float deeper = w.Vars().th[15];

        w.Vars().th[1] = 0.25f;
        w.Vars().th[15] = 0.1f;
        w.Vars().m_surface = 0;
        w.SetVars_IC(ic);
        w.SetResetICs(1);
        w.InitSWC();
        EXPECT_NEAR(w.Vars().th[1], c.decoded, 2e-7);
        EXPECT_NEAR(w.Vars().th[15], deeper, 2e-7);
        EXPECT_EQ(w.Vars().m_surface, 0.002f);
        EXPECT_EQ(w.Vars().m_litter, 0.001f);
        EXPECT_FLOAT_EQ(w.Vars().TotalSoilWater, w.fnWater2Depth(10));  // totals follow the decoded profile
    }
}

TEST(WaterProfile, EncodingIsRereadRelativeToANewSoil) {
    TQXwater w(2);
    w.Init();
    w.Vars().th[1] = 0.29f;  // halfway from wilting point 0.22 to field capacity 0.36
    const TWaterVars_IC ic = w.GetVars_IC();
    EXPECT_EQ(ic.th_sf_coeff[1], 2);
    EXPECT_NEAR(ic.th_sf[1], 0.5f, 1e-6);

    TWaterParams p = w.Params();
    p.H_th_w[1] = 0.1f;
    p.H_th_fc[1] = 0.3f;
    w.SetParams(p);
    w.SetVars_IC(ic);
    w.SetResetICs(1);
    w.InitSWC();
    EXPECT_NEAR(w.Vars().th[1], 0.2f, 1e-6);

    // A band the encoding never writes leaves the layer as it is; other selectors leave all.
    TWaterVars_IC odd = ic;
    odd.th_sf_coeff[1] = 7;
    w.SetVars_IC(odd);
    w.Vars().th[1] = 0.123f;
    w.InitSWC();
    EXPECT_EQ(w.Vars().th[1], 0.123f);
    w.SetResetICs(2);
    w.Vars().th[2] = 0.321f;
    w.InitSWC();
    EXPECT_EQ(w.Vars().th[2], 0.321f);
}

TEST(WaterProfile, Totals) {
    TQXwater w(2);
    w.Init();
    const TWaterParams& p = w.Params();
    const TSoilParams& s = w.SoilParams();
    TWaterVars& v = w.Vars();
    // The root zone is layers 1..12 (1 m) until a day sets the rooting depth. Put the top layers wetter than
    // field capacity, one below wilting point and the rest at field capacity.
    for (int i = 1; i <= 22; ++i) v.th[i] = p.th_fc[i];
    v.th[1] = v.th[2] = 0.42f;
    v.th[3] = 0.2f;
    v.m_surface = 0.001f;
    v.m_LAI = 0.0002f;
    v.m_litter = 0.0003f;
    w.CalcTotalWater();

    double total = 0, toSat = 0, toFc = 0, avail = 0, cap = 0;
    for (int i = 1; i <= 22; ++i) {
        total += v.th[i] * s.dz[i];
        if (v.th[i] > p.th_w[i]) toSat += (v.th[i] - p.th_w[i]) * s.dz[i];
        if (v.th[i] > p.th_w[i] && v.th[i] <= p.th_fc[i]) toFc += (v.th[i] - p.th_w[i]) * s.dz[i];
        if (i <= 12) {
            cap += (p.th_fc[i] - p.th_w[i]) * s.dz[i];
            if (v.th[i] > p.th_w[i]) avail += (v.th[i] - p.th_w[i]) * s.dz[i];
        }
    }
    EXPECT_NEAR(v.TotalSoilWater, total, 1e-6);
    EXPECT_NEAR(v.SWC_W2sat, toSat, 1e-6);
    EXPECT_NEAR(v.SWC_W2fc, toFc, 1e-6);
    EXPECT_LT(v.SWC_W2fc, v.SWC_W2sat);  // the layers above field capacity count only towards saturation
    EXPECT_NEAR(v.PAWfrac, avail / cap, 1e-5);
    EXPECT_GT(v.PAWfrac, 0.99f);
    EXPECT_NEAR(v.TotalWater, total + 0.0015, 1e-6);

    // Water above a depth counts whole layers whose bottom is above it.
    EXPECT_NEAR(w.fnWater2Depth(0.1f), (0.42 + 0.42) * 0.05, 1e-7);
    EXPECT_NEAR(w.fnWater2Depth(0.12f), (0.42 + 0.42) * 0.05, 1e-7);
    EXPECT_NEAR(w.fnWater2Depth(0.15f), (0.42 + 0.42 + 0.2) * 0.05, 1e-7);
    EXPECT_EQ(w.fnWater2Depth(0), 0);
    EXPECT_NEAR(w.fnWater2Depth(10), total, 1e-6);
}

TEST(WaterProfile, AssignCopiesStateButNotInitialConditions) {
    TQXwater src(1), dst(3);
    src.Init();
    src.Vars().th[3] = 0.111f;
    src.Vars().m_surface = 0.004f;
    src.SetToday(40000);
    dst.Init();
    const TWaterVars_IC before = dst.GetVars_IC();
    dst.Assign(&src);
    EXPECT_EQ(dst.WaterType(), 1);
    EXPECT_EQ(dst.Vars().th[3], 0.111f);
    EXPECT_EQ(dst.Params().H_Ksat[1], 1.2f);
    EXPECT_EQ(dst.dt_steps_wetday(), src.dt_steps_wetday());
    EXPECT_EQ(dst.Today(), 40000);
    dst.SetResetICs(1);
    dst.InitSWC();  // decodes dst's own stored image, not src's
    EXPECT_EQ(dst.Vars().m_surface, before.m_surface);

    // From a component that is not a soil water only the shared fields are copied.
    struct Other : TQXclass {
        Other() { SetDefs(); }
    } other;
    other.SetToday(41000);
    TQXwater w(2);
    w.Init();
    w.Vars().th[1] = 0.3f;
    w.Assign(&other);
    EXPECT_EQ(w.Today(), 41000);
    EXPECT_EQ(w.Vars().th[1], 0.3f);
    EXPECT_EQ(w.Params().H_th_fc[1], 0.36f);
    w.Assign(nullptr);
    EXPECT_EQ(w.Today(), 41000);
}
