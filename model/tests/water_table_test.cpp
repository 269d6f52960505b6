// The soil water's defaults and its seven presets against a table typed independently of the
// soil water code (water_table_data.inc), field by field, and a dry day of drainage that those
// values give, worked by hand.
//
// A slip in a preset's field capacity, conductivity or in q_fc moves every day's drainage, and a
// transcription that reads its numbers from the model's own record cannot see it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "field_table.h"
#include "model/sim.h"
#include "model/water.h"

using namespace model;
using field_table::Expected;
using field_table::Field;

namespace {

constexpr int kPresets = 7;

struct WaterPresetRow {
    const char* field;
    std::array<double, kPresets> v;
};
struct WaterScalarRow {
    const char* field;
    float value;
};

#include "water_table_data.inc"

#define W(member) ZT_FIELD(TWaterParams, #member, member)
#define WH(member, h) ZT_FIELD(TWaterParams, #member "[" #h "]", member[h])
#define WH3(member) WH(member, 1), WH(member, 2), WH(member, 3)

const std::vector<Field<TWaterParams>>& WaterFields() {
    static const std::vector<Field<TWaterParams>> fields = {
        WH3(H_th_ad),      WH3(H_th_w),    WH3(H_th_fc),     WH3(H_th_sat),     WH3(H_Ksat),  WH3(H_sigma),
        W(q_fc),           W(th_top),      W(th_base),       W(th_zh),          W(th_q),      W(zh_evap),
        W(m_surface_bare), W(m_LAI_mx),    W(m_litter_mx),   W(Wlitter_evap_h), W(drip_rate), W(runoff_lam_0),
        W(runoff_lam_mx),  W(inclination), W(LatFlowLength), W(disp_coeff),
    };
    return fields;
}

#define S(member) ZT_FIELD(TSoilParams, #member, member)
#define SI(member, i) ZT_FIELD(TSoilParams, #member "[" #i "]", member[i])

const std::vector<Field<TSoilParams>>& SoilFields() {
    static const std::vector<Field<TSoilParams>> fields = {
        S(Horizons),
        SI(HorizonDepths, 1),
        SI(HorizonDepths, 2),
        SI(HorizonDepths, 3),
        S(NoSoilLayers),
        S(SoilDepth),
        SI(LT10, 1),
        SI(LT10, 2),
        SI(LT10, 3),
        SI(LT10, 4),
        SI(LT10, 5),
        SI(LB10, 1),
        SI(LB10, 2),
        SI(LB10, 3),
        SI(LB10, 4),
        SI(LB10, 5),
        SI(zt, 5),
        SI(zb, 5),
        SI(zm, 5),
        SI(H_BD, 1),
        SI(H_BD, 2),
        SI(H_BD, 3),
        SI(H_fClay, 1),
        SI(H_fClay, 2),
        SI(H_fClay, 3),
    };
    return fields;
}

#undef W
#undef WH
#undef WH3
#undef S
#undef SI

std::string PresetName(int preset) {
    return "soil preset " + std::to_string(preset) +
           (preset < 5 ? std::string(" ") + kWaterPresetNames[preset] : "");
}

bool IsSoilRow(const std::string& name) {
    return name.rfind("H_BD", 0) == 0 || name.rfind("H_fClay", 0) == 0;
}

// Depths the soil derives by adding up single-precision layer thicknesses: near their typed
// values, not equal (the 22 layers of the base soil add up to 2.0000002).
const std::set<std::string> kSummedDepths = {"SoilDepth", "zt[5]", "zb[5]", "zm[5]"};

// The typed values of one preset: the parameter rows and the soil rows apart.
void ExpectedOf(int preset, Expected& water, Expected& soil) {
    for (const WaterScalarRow& r : kWaterScalarRows) water[r.field] = r.value;
    for (const WaterScalarRow& r : kBaseSoilRows)
        if (!kSummedDepths.count(r.field)) soil[r.field] = r.value;
    for (const WaterPresetRow& r : kWaterPresetRows)
        (IsSoilRow(r.field) ? soil : water)[r.field] = r.v[preset];
}

std::map<std::string, double> SummedDepths() {
    std::map<std::string, double> e;
    for (const WaterScalarRow& r : kBaseSoilRows)
        if (kSummedDepths.count(r.field)) e[r.field] = r.value;
    return e;
}

std::map<std::string, double> WorkedOf(int preset) {
    std::map<std::string, double> e;
    for (const WaterPresetRow& r : kWaterDerivedRows)
        if (std::string(r.field) != "dt_steps_wetday") e[r.field] = r.v[preset];
    return e;
}

double Worked(const char* field, int preset) {
    for (const WaterPresetRow& r : kWaterDerivedRows)
        if (std::string(r.field) == field) return r.v[preset];
    ADD_FAILURE() << "no worked row " << field;
    return 0;
}

// The soil water with its by-layer exponents in view.
class WaterWithExponents : public TQXwater {
public:
    using TQXwater::TQXwater;
    Single Exponent(int layer) const { return sigma[layer]; }
};

double Typed(const std::string& field, int preset) {
    for (const WaterPresetRow& r : kWaterPresetRows)
        if (field == r.field) return static_cast<float>(r.v[preset]);
    for (const WaterScalarRow& r : kWaterScalarRows)
        if (field == r.field) return r.value;
    for (const WaterScalarRow& r : kBaseSoilRows)
        if (field == r.field) return r.value;
    ADD_FAILURE() << "no typed row " << field;
    return 0;
}

double StartPosition(int layer) {
    return kDrainStartTop - kDrainStartPerLayer * layer;
}

struct DrainDay {
    int layers = 0, steps = 0;
    std::array<double, kMaxLayers + 1> sigma{}, th0{}, th{};
    double drainage = 0;
};

// The dry day worked from the typed values of a preset. With no surface water nothing
// infiltrates; each step every layer above field capacity passes Ksat (theta/sat)^sigma, at most
// its excess over field capacity, to the layer below, and the last layer's to the drainage.
DrainDay WorkDrainDay(int preset) {
    DrainDay d;
    d.layers = static_cast<int>(Typed("NoSoilLayers", preset));
    const double q_fc = Typed("q_fc", preset);
    std::array<double, kMaxLayers + 1> fc{}, sat{}, K{};
    for (int L = 1; L <= kMaxLayers; ++L) {
        const std::string h = "[" + std::to_string(kLayerHorizon[L]) + "]";
        fc[L] = Typed("H_th_fc" + h, preset);
        sat[L] = 1 - Typed("H_BD" + h, preset) / 2650;
        K[L] = std::min(Typed("H_Ksat" + h, preset), 1.0);
        d.sigma[L] = std::log(q_fc / K[L]) / std::log(fc[L] / sat[L]);
    }
    const int n = d.layers;
    for (int L = 1; L <= n; ++L) d.th0[L] = fc[L] + StartPosition(L) * (sat[L] - fc[L]);
    d.th = d.th0;
    auto flux = [&](int L) { return K[L] * std::pow(d.th[L] / sat[L], d.sigma[L]); };

    // A dry day's steps follow the fastest layer's drainage: b = max(1, flux/((sat - fc) dz)),
    // trunc(b + 1) raised to a multiple of 24.
    double b = 1;
    for (int L = 1; L <= n; ++L) b = std::max(b, flux(L) / ((sat[L] - fc[L]) * kBaseDz[L]));
    const int N = (static_cast<int>(b + 1) + 23) / 24 * 24;
    d.steps = N;

    for (int step = 1; step <= N; ++step) {
        std::array<double, kMaxLayers + 1> Q{};
        for (int L = 1; L <= n; ++L)
            if (d.th[L] > fc[L]) Q[L] = std::min(flux(L), (d.th[L] - fc[L]) * kBaseDz[L] * N);
        for (int L = 1; L <= n; ++L) {
            d.th[L] += (Q[L - 1] - Q[L]) / (N * kBaseDz[L]);
            // No layer reaches saturation from this profile, so nothing backs up.
            if (d.th[L] > sat[L])
                ADD_FAILURE() << "layer " << L << " saturated: the worked day does not back up";
        }
        d.drainage += Q[n] / N;
    }
    return d;
}

// Fields computed by the soil water from the typed ones; compared with the hand-worked rows.
constexpr double kRel = 1e-5;

}  // namespace

// Each table row names a field, and every field of the parameter record has a row.
TEST(WaterTable, TableCoversEveryFieldOnce) {
    std::vector<std::string> rows;
    for (const WaterScalarRow& r : kWaterScalarRows) rows.push_back(r.field);
    for (const WaterPresetRow& r : kWaterPresetRows)
        if (!IsSoilRow(r.field)) rows.push_back(r.field);
    for (const WaterPresetRow& r : kWaterDerivedRows) rows.push_back(r.field);
    field_table::ExpectRowsCoverFields("water", WaterFields(), rows, {"UsePMeqn", "dt_steps_wetday"});
    std::vector<std::string> soilRows;
    for (const WaterScalarRow& r : kBaseSoilRows) soilRows.push_back(r.field);
    for (const WaterPresetRow& r : kWaterPresetRows)
        if (IsSoilRow(r.field)) soilRows.push_back(r.field);
    field_table::ExpectRowsCoverFields("soil", SoilFields(), soilRows);
}

// A soil water object made with each preset holds the typed values, the values worked from them,
// and the same values spread onto the layers of their horizons (conductivity capped at 1).
TEST(WaterTable, EveryPresetMatches) {
    for (int preset = 0; preset < kPresets; ++preset) {
        const std::string what = PresetName(preset);
        TQXwater w(preset);
        Expected water, soil;
        ExpectedOf(preset, water, soil);
        field_table::CompareRecord(what, WaterFields(), water, w.Params(), false);
        field_table::CompareRecord(what, SoilFields(), soil, w.SoilParams(), false);
        field_table::CompareNear(what, SoilFields(), SummedDepths(), w.SoilParams(), 1e-6);
        field_table::CompareNear(what, WaterFields(), WorkedOf(preset), w.Params(), kRel);
        EXPECT_EQ(w.UsePMeqn(), water.at("UsePMeqn") != 0) << what;
        EXPECT_EQ(w.WaterType(), preset);
        EXPECT_EQ(w.Names(),
                  std::vector<std::string>(std::begin(kWaterPresetNames), std::end(kWaterPresetNames)));

        // The record the table describes, whole: typed fields as typed, worked fields as the
        // object computed them (checked just above), layer fields from their horizons.
        TWaterParams built{};
        for (const Field<TWaterParams>& f : WaterFields()) {
            const auto typed = water.find(f.name);
            f.put(built, typed != water.end() ? typed->second : static_cast<float>(f.get(w.Params())));
        }
        const TWaterParams& p = w.Params();
        for (int L = 1; L <= kMaxLayers; ++L) {
            const int h = kLayerHorizon[L];
            built.th_ad[L] = p.H_th_ad[h];
            built.th_w[L] = p.H_th_w[h];
            built.th_fc[L] = p.H_th_fc[h];
            built.th_sat[L] = p.H_th_sat[h];
            built.Ksat[L] = std::min(p.H_Ksat[h], 1.0f);
        }
        EXPECT_TRUE(built == p) << what << ": the record differs from the table in a field or layer";

        const TSoilParams& s = w.SoilParams();
        for (int L = 1; L <= kMaxLayers; ++L) {
            EXPECT_EQ(s.dz[L], kBaseDz[L]) << what << " layer " << L;
            EXPECT_EQ(s.BD[L], s.H_BD[kLayerHorizon[L]]) << what << " layer " << L;
        }

        w.Init();
        EXPECT_EQ(w.dt_steps_wetday(), Worked("dt_steps_wetday", preset)) << what;
    }
}

// One dry day of drainage on each preset from the stated profile, worked from the typed values:
// the exponent of every layer, the number of steps, every layer's content after the day and the
// water drained below the profile. A slip in any horizon's field capacity, conductivity or bulk
// density, or in q_fc, moves the exponent and with it the day.
TEST(WaterTable, DryDayOfDrainageOfEveryPreset) {
    for (int preset = 0; preset < kPresets; ++preset) {
        const std::string what = PresetName(preset);
        const DrainDay hand = WorkDrainDay(preset);

        WaterWithExponents w(preset);
        for (int L = 1; L <= kMaxLayers; ++L)
            EXPECT_TRUE(field_table::Near(w.Exponent(L), hand.sigma[L], kRel))
                << what << " layer " << L << ": exponent " << w.Exponent(L) << ", worked by hand "
                << hand.sigma[L];

        // The profile is handed over as initial conditions, as a farm hands the user's over.
        TWaterVars_IC ic{};
        for (int L = 1; L <= hand.layers; ++L) {
            ic.th_sf_coeff[L] = 3;
            ic.th_sf[L] = static_cast<Single>(StartPosition(L));
        }
        w.SetVars_IC(ic);
        w.SetResetICs(1);
        w.Init();
        for (int L = 1; L <= hand.layers; ++L)
            ASSERT_NEAR(w.Vars().th[L], hand.th0[L], 1e-6) << what << " layer " << L << " at the start";

        w.SetToday(40000);
        TWater_Env dry{};
        dry.fday = 0.5f;
        w.SetEnv(dry);
        w.RunOneDay();

        EXPECT_EQ(w.dt_steps(), hand.steps) << what;
        EXPECT_TRUE(field_table::Near(w.Vars().Drainage, hand.drainage, 2e-5))
            << what << ": drainage " << w.Vars().Drainage << " m, worked by hand " << hand.drainage;
        for (int L = 1; L <= hand.layers; ++L) {
            // The day's change of content, near its worked value; single-precision contents
            // carry about 1e-7 of rounding through the day's steps.
            const double got = w.Vars().th[L] - hand.th0[L], worked = hand.th[L] - hand.th0[L];
            EXPECT_NEAR(got, worked, 1e-4 * std::abs(worked) + 3e-7)
                << what << " layer " << L << " (horizon " << kLayerHorizon[L] << "): change of content";
        }
        EXPECT_EQ(w.Vars().Runoff, 0.0f) << what;
        EXPECT_EQ(w.Vars().Evap, 0.0f) << what;
    }
}

// Every paddock of a new farm holds the medium soil (preset 2), with the paddock's own slope.
TEST(WaterTable, TheFarmsPaddocksHoldTheMediumSoil) {
    const auto sim = TQXsim::Create(0);
    Expected water, soil;
    ExpectedOf(2, water, soil);
    for (const WaterScalarRow& r : kPaddockWaterRows) water[r.field] = r.value;
    for (int p = 1; p <= kMaxPaddocks; ++p) {
        const TQXwater& w = sim->Paddocks[p]->Water();
        const std::string what = "paddock " + std::to_string(p);
        EXPECT_EQ(w.WaterType(), 2) << what;
        field_table::CompareRecord(what, WaterFields(), water, w.Params(), false);
        field_table::CompareNear(what, WaterFields(), WorkedOf(2), w.Params(), kRel);
    }
}
