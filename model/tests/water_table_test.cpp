// The soil water's defaults and its seven presets against a table typed independently of the
// soil water code (water_table_data.inc), field by field, and the drainage near field capacity
// that those values give, worked by hand.
//
// A slip in a preset's field capacity, conductivity or in q_fc moves every day's drainage, and a
// transcription that reads its numbers from the model's own record cannot see it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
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

// Drainage of each preset's top horizon: the conductivity curve passes through q_fc at field
// capacity, and halfway to saturation it gives the hand-worked flux.
TEST(WaterTable, DrainageNearFieldCapacityOfEveryPreset) {
    for (int preset = 0; preset < kPresets; ++preset) {
        const std::string what = PresetName(preset);
        TQXwater w(preset);
        const TWaterParams& p = w.Params();
        const Single fc = p.th_fc[1], sat = p.th_sat[1], K = p.Ksat[1], sigma = p.H_sigma[1];
        EXPECT_TRUE(field_table::Near(w.fn_q_th(fc, K, sat, sigma), kDrainAtFc, 2e-5))
            << what << ": flux at field capacity " << w.fn_q_th(fc, K, sat, sigma);
        const Single halfway = (fc + sat) / 2;
        EXPECT_TRUE(field_table::Near(w.fn_q_th(halfway, K, sat, sigma), kDrainHalfwayToSat[preset], 2e-5))
            << what << ": flux halfway to saturation " << w.fn_q_th(halfway, K, sat, sigma)
            << ", worked by hand " << kDrainHalfwayToSat[preset];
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
