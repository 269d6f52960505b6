// The soil organic matter and nutrient defaults and presets against a table typed independently
// of the nutrient code (nutrient_table_data.inc), field by field; and one day of nitrification
// worked by hand from those defaults, with and without an inhibitor, followed through to the N2O
// and the net CO2-equivalent the output store records.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "field_table.h"
#include "model/nutrient.h"
#include "model/output_vars.h"
#include "model/storage.h"
#include "model/testing/output_record_farms.h"

using namespace model;
using field_table::Expected;
using field_table::Field;

namespace {

constexpr int kPresets = 4;

struct NutrientRow {
    const char* field;
    float value;
};
struct NutrientPresetRow {
    const char* field;
    std::array<double, kPresets> v;
};

#include "ghg_table_data.inc"
#include "nutrient_table_data.inc"

#define N(member) ZT_FIELD(TNuParams, #member, member)
#define NE(member)                                                                                        \
    ZT_FIELD(TNuParams, #member "[C]", member[elC]), ZT_FIELD(TNuParams, #member "[N]", member[elN]),     \
        ZT_FIELD(TNuParams, #member "[P]", member[elP]), ZT_FIELD(TNuParams, #member "[S]", member[elS]), \
        ZT_FIELD(TNuParams, #member "[K]", member[elK])
#define NP(member)                                           \
    ZT_FIELD(TNuParams, #member "[Fast]", member[Fast]),     \
        ZT_FIELD(TNuParams, #member "[Slow]", member[Slow]), \
        ZT_FIELD(TNuParams, #member "[Inert]", member[Inert])
#define NPE1(member, pool)                                                \
    ZT_FIELD(TNuParams, #member "[" #pool "][C]", member[pool][elC]),     \
        ZT_FIELD(TNuParams, #member "[" #pool "][N]", member[pool][elN]), \
        ZT_FIELD(TNuParams, #member "[" #pool "][P]", member[pool][elP]), \
        ZT_FIELD(TNuParams, #member "[" #pool "][S]", member[pool][elS]), \
        ZT_FIELD(TNuParams, #member "[" #pool "][K]", member[pool][elK])
#define NS(member)                                           \
    ZT_FIELD(TNuParams, #member "[NO3]", member[csNO3]),     \
        ZT_FIELD(TNuParams, #member "[NH4]", member[csNH4]), \
        ZT_FIELD(TNuParams, #member "[PO4]", member[csPO4]), \
        ZT_FIELD(TNuParams, #member "[SO4]", member[csSO4]), ZT_FIELD(TNuParams, #member "[K]", member[csK])

const std::vector<Field<TNuParams>>& NutrientFields() {
    static const std::vector<Field<TNuParams>> fields = {
        N(WLitter_0),
        NE(fNuLitter_0),
        N(WDung_0),
        NE(fNuDung_0),
        NP(Cppm0_0),
        NP(Cppm0_b),
        NP(Cppm0_zh),
        NP(Cppm0_q),
        NPE1(fNuOrg_0, Fast),
        NPE1(fNuOrg_0, Slow),
        NPE1(fNuOrg_0, Inert),
        NE(fNuBM),
        NS(Nu_top),
        NS(Nu_zh),
        NS(Nu_q),
        NS(Nu_b),
        NS(Nu_d),
        NS(Nu_sig),
        N(kLitter_ref),
        N(kDung),
        N(kFS),
        N(kF_ref),
        N(kS_ref),
        N(digLitter_ref),
        N(kLitter2soil),
        N(kDung2soil),
        N(dUrine2soil),
        N(Y_Litter),
        N(Y_Dung),
        N(Y_BM),
        N(Y_fast_ref),
        N(Y_slow),
        N(th_sat_coeff),
        N(th_q),
        N(Temp_mn),
        N(Temp_opt),
        N(Temp_q),
        N(SoilTestDepth),
        NS(NuAd_mx),
        NS(NuAd_al),
        N(vMx_Nitr),
        N(K_Nitr),
        N(vMx_DeNitr),
        N(K_DeNitr),
        N(q_DeNitr),
        N(phi_mn_N2O),
        N(phi_mn_N2),
        N(phi_mx_N2O),
        N(k_DeNitr_nitrif),
        N(UreaVolat_frac),
        N(Evap_volat_ref),
        N(K_volat),
        N(lam_Pbuffer_0),
        N(k_Pab),
        N(lam_Pbuffer),
        N(Atm_N_input_coeff),
        N(lam_p),
    };
    return fields;
}

#undef N
#undef NE
#undef NP
#undef NPE1
#undef NS

// Values of the object rather than of its parameter record.
const std::set<std::string> kObjectRows = {"IncludeInorg", "Soil_sf", "BulkNuApp"};

Expected ExpectedOf(int preset) {
    Expected e;
    for (const NutrientRow& r : kNutrientRows) e[r.field] = r.value;
    for (const NutrientPresetRow& r : kNutrientPresetRows) e[r.field] = static_cast<float>(r.v[preset]);
    return e;
}

std::string PresetName(int preset) {
    return "organic matter preset " + std::to_string(preset) + " " + kNutrientPresetNames[preset];
}

// The nitrification day of the data file on an object that has just made its starting state,
// with the inhibitor's factor `inhibitor` (1 = none).
void RunNitrificationDay(TQXnutrient& nu, TDateTime day, Single inhibitor = 1) {
    TNuParams p = nu.Params();
    p.kLitter_ref = 0;
    p.kLitter2soil = 0;
    p.kDung = 0;
    p.kDung2soil = 0;
    nu.SetParams(p);
    nu.SetSoil_sf(0);
    nu.Init();
    nu.SetToday(day);
    TNuEnv env{};
    for (int L = 1; L <= kMaxLayers; ++L) {
        env.th[L] = 0.33f;
        env.thW[L] = 0.22f;
        env.thFC[L] = 0.36f;
        env.thSat[L] = 0.6f;
        env.thAD[L] = 0.176f;
    }
    env.AirTemp = 20;
    env.NI_inhib = inhibitor;
    nu.SetEnv(env);
    nu.RunOneDay();
}

Extended TotalNO3(const TQXnutrient& nu, int cls) {
    Extended sum = 0;
    for (int L = 1; L <= nu.SoilParams().NoSoilLayers; ++L) sum += nu.Vars().WInorg[cls][csNO3][L];
    return sum;
}

// A change of an amount held in single precision against the change worked in double: within a
// few units of the last place of what the layer held, as a deep layer's tiny change is rounded.
bool NearInSingles(double change, double worked, double held) {
    const double ulp = std::abs(held) * std::numeric_limits<float>::epsilon();
    return std::abs(change - worked) <= 1e-5 * std::abs(worked) + 2 * ulp;
}

}  // namespace

TEST(NutrientTable, TableCoversEveryFieldOnce) {
    std::vector<std::string> rows;
    for (const NutrientRow& r : kNutrientRows) rows.push_back(r.field);
    for (const NutrientPresetRow& r : kNutrientPresetRows) rows.push_back(r.field);
    field_table::ExpectRowsCoverFields("nutrient", NutrientFields(), rows, kObjectRows);
}

// An object made with each preset holds the typed parameters, options and names; the urine is
// spread over the top three layers as worked by hand.
TEST(NutrientTable, EveryPresetMatches) {
    for (int preset = 0; preset < kPresets; ++preset) {
        const std::string what = PresetName(preset);
        const Expected e = ExpectedOf(preset);
        TQXnutrient nu(preset);
        field_table::CompareRecord(what, NutrientFields(), e, nu.Params());
        EXPECT_EQ(nu.IncludeInorg(), e.at("IncludeInorg") != 0) << what;
        EXPECT_EQ(nu.Soil_sf(), e.at("Soil_sf")) << what;
        EXPECT_EQ(nu.BulkNuApp(), e.at("BulkNuApp") != 0) << what;
        EXPECT_EQ(nu.NutrientType(), preset);
        EXPECT_EQ(nu.Names(),
                  std::vector<std::string>(std::begin(kNutrientPresetNames), std::end(kNutrientPresetNames)));
        for (int L = 1; L <= kMaxLayers; ++L) {
            const double share = L <= 3 ? kUrineShare[L] : 0;
            EXPECT_NEAR(nu.d2L_urine()[L], share, 1e-6) << what << " layer " << L;
        }
    }
}

// One day of nitrification on the medium preset: the NO3 made and the N2O lost, worked by hand.
TEST(NutrientTable, NitrificationN2OOfOneDay) {
    TQXnutrient nu(2);
    TZTOptions o = nu.ZTOptions();
    o.IncludePatches = true;
    nu.SetZTOptions(o);
    nu.Init();
    const Extended no3Before = TotalNO3(nu, 1);
    RunNitrificationDay(nu, simtest::D(2000, 3, 1));
    const TNuVars& v = nu.Vars();
    EXPECT_EQ(v.SoilDeNitrN2[1], 0.0f) << "the day must have no denitrification";
    EXPECT_EQ(v.VolatSoil[1], 0.0f);
    EXPECT_TRUE(field_table::Near(TotalNO3(nu, 1) - no3Before, kNitrifiedN, 1e-5))
        << "NO3 made " << TotalNO3(nu, 1) - no3Before << ", worked by hand " << kNitrifiedN;
    for (int cls = 0; cls <= 2; ++cls)
        EXPECT_TRUE(field_table::Near(v.SoilDeNitrN2O[cls], kNitrifN2O, 1e-5))
            << "patch class " << cls << ": N2O " << v.SoilDeNitrN2O[cls] << ", worked by hand " << kNitrifN2O;
}

// The same day with an inhibitor in the soil: each layer nitrifies the factor's share of what it
// would, worked layer by layer from the terms of the day above (the layer's middle depth and
// thickness are the soil's), and the NH4 it loses is that and the N2O beside it; over the profile
// the factor's share of the day worked by hand.
TEST(NutrientTable, AnInhibitorNitrifiesItsFactorsShareInEveryLayer) {
    for (const Single factor : {1.0f, 0.4f, 0.1f}) {
        SCOPED_TRACE("inhibitor factor " + std::to_string(factor));
        TQXnutrient nu(2);
        nu.Init();
        const TSoilParams& s = nu.SoilParams();
        ASSERT_EQ(s.NoSoilLayers, 22);
        const TNuVars& v = nu.Vars();
        std::vector<double> no3Before, nh4Before;
        for (int L = 1; L <= s.NoSoilLayers; ++L) {
            no3Before.push_back(v.WInorg[1][csNO3][L]);
            nh4Before.push_back(v.WInorg[1][csNH4][L]);
        }
        RunNitrificationDay(nu, simtest::D(2000, 3, 1), factor);
        double made = 0;
        for (int L = 1; L <= s.NoSoilLayers; ++L) {
            const double z = s.zm[L], top = std::pow(0.2, 5);
            const double nh4ppm = 10 * top / (top + std::pow(z, 5));
            const double fastCppm = 7000 / (1 + std::pow(z / 0.2, 3));
            const double nitrified = nh4ppm / (nh4ppm + 100) * (fastCppm / 5000) * factor * s.dz[L] * 1200e-6;
            const double no3Made = v.WInorg[1][csNO3][L] - no3Before[L - 1];
            const double nh4Taken = nh4Before[L - 1] - v.WInorg[1][csNH4][L];
            EXPECT_TRUE(NearInSingles(no3Made, nitrified, no3Before[L - 1]))
                << "layer " << L << ": NO3 made " << no3Made << ", worked from the terms " << nitrified;
            EXPECT_TRUE(NearInSingles(nh4Taken, 1.02 * nitrified, nh4Before[L - 1]))
                << "layer " << L << ": NH4 taken " << nh4Taken << ", worked from the terms "
                << 1.02 * nitrified;
            made += no3Made;
        }
        EXPECT_TRUE(field_table::Near(made, factor * kNitrifiedN, 1e-4))
            << "NO3 made " << made << ", worked by hand " << factor * kNitrifiedN;
        EXPECT_TRUE(field_table::Near(v.SoilDeNitrN2O[1], factor * kNitrifN2O, 1e-4))
            << "N2O " << v.SoilDeNitrN2O[1] << ", worked by hand " << factor * kNitrifN2O;
    }
}

// The same day on a farm's paddock (on the paddock's medium soil), recorded by the output store:
// its N2O in kg N/ha, and a net CO2-equivalent made of that N2O alone (a paddock that has not run
// a day has no soil carbon change, methane or fire), with the farm's default N2O factor.
TEST(NutrientTable, NitrificationN2OReachesTheRecordedNetCO2e) {
    auto sim = record_test::MakeFarm(record_test::FarmKind::SetStockedSheep, 1);
    TStorage store;
    ASSERT_TRUE(record_test::RecordSinglePaddock(*sim, store));

    const TDateTime day = sim->FDates.dt_start;
    sim->SetToday(day);
    RunNitrificationDay(sim->Paddocks[sim->FSingle_pdk]->Nutrient(), day);
    store.SetStData();

    const rtl::DateParts d = rtl::DecodeDate(day);
    const int doy = static_cast<int>(day - rtl::EncodeDate(d.year, 1, 1)) + 1;
    auto recorded = [&](TPdkOutVar var) {
        return static_cast<double>(store.St_pdk[static_cast<std::size_t>(var)]->Getx(1, 0, d.year, doy));
    };
    for (TPdkOutVar var : {poSoilCbalance, poCH4stock, poCH4fire, poN2Ofire})
        ASSERT_EQ(recorded(var), 0.0) << "output " << var << " must be 0 for the net to be the N2O's alone";
    EXPECT_TRUE(field_table::Near(recorded(poN2Odenitr), kPaddockNitrifN2ORecorded, 1e-5))
        << "recorded N2O " << recorded(poN2Odenitr) << ", worked by hand " << kPaddockNitrifN2ORecorded;
    // The N2O's nitrogen as N2O, weighed by the farm's default factor.
    const double net = kN2OperN * kPaddockNitrifN2ORecorded * kN2OtoCO2e;
    EXPECT_TRUE(field_table::Near(recorded(poNetCO2e), net, 1e-5))
        << "recorded net CO2-e " << recorded(poNetCO2e) << ", worked by hand " << net;
}

// Every paddock of a new farm holds the medium organic matter (preset 2).
TEST(NutrientTable, TheFarmsPaddocksHoldTheMediumPreset) {
    const auto sim = TQXsim::Create(0);
    for (int p = 1; p <= kMaxPaddocks; ++p) {
        const TQXnutrient& nu = sim->Paddocks[p]->Nutrient();
        EXPECT_EQ(nu.NutrientType(), 2) << "paddock " << p;
        field_table::CompareRecord("paddock " + std::to_string(p), NutrientFields(), ExpectedOf(2),
                                   nu.Params());
    }
}
