// Every built-in default parameter set against a table typed independently of the plant code.
//
// The parameter tables are the largest transcription in the model: a digit dropped from
// 0.08888889 or a set inheriting from the wrong parent changes results silently. The expected
// values live in plant_table_data.inc, one row per field with the final value of every set, and
// are compared field by field and bit for bit with what the plant code gives.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "field_table.h"
#include "model/plant.h"
#include "model/plant_params.h"

using namespace model;

namespace {

constexpr int kPastureTypes = 17;
constexpr int kPastureSets = 19;  // the plant types, then the two sets no plant type selects
constexpr int kCropSets = 8;

template <int N>
constexpr std::array<float, N> Same(float v) {
    std::array<float, N> a{};
    for (float& x : a) x = v;
    return a;
}

struct CommonRow {
    const char* field;
    float value;
};
struct PastureRow {
    const char* field;
    std::array<float, kPastureSets> v;
};
struct CropRow {
    const char* field;
    std::array<float, kCropSets> v;
};

#include "plant_table_data.inc"

// --- Field access by name ------------------------------------------------------------------

using field_table::CompareRecord;
using field_table::Expected;
using field_table::Field;
using field_table::Show;

#define P(member) ZT_FIELD(TPlantParams, #member, member)
#define PE(member, index, label) ZT_FIELD(TPlantParams, #member "[" label "]", member[index])
#define L(member) ZT_FIELD(TPleaf_Params, "leaf." #member, member)

const std::vector<Field<TPlantParams>>& PlantFields() {
    static const std::vector<Field<TPlantParams>> fields = {
        P(Wsh_0),
        P(Wr_0),
        P(Wr_0_annual),
        P(fLive_0),
        P(Wr_depth_mx),
        P(Wr_depth_zh),
        P(Wr_depth_q),
        P(Wr_depth_0_annual),
        P(gam_sheath_sf),
        P(gam_Dead2litter),
        P(gam_Root_ref),
        P(rho_shoot_ref),
        P(rho_leaf_ref),
        P(rho_leaf_0),
        P(LAI_mn),
        P(Yw),
        P(Yp),
        P(m_coeff_ref),
        P(Nup_resp_coeff),
        P(Nfix_resp_coeff),
        P(al_Nfix),
        P(sigma_ref),
        P(k_light),
        P(mu_ref),
        P(th_r_coeff),
        P(th_sat_coeff),
        P(transp_comp_coeff),
        P(transp_loops),
        P(CutProRata),
        P(NoLeaves),
        P(Leaf_interval_ref),
        P(LAR_Tmn),
        P(LAR_Topt),
        P(LAR_q),
        P(gam_leaf_glfw_0),
        P(gam_leaf_glfw_mn),
        P(gam_leaf_glfw_q),
        P(mn_emergence),
        P(dy_emergence),
        P(mn_anthesis),
        P(dy_anthesis),
        P(days2maturity),
        P(dy_maturity),
        P(mn_maturity),
        P(days2anthesis),
        P(vernalize),
        P(th_fc_frac_germ),
        P(vernTcrit),
        P(vern_Tsum),
        P(verndays_req),
        P(days2emergence),
        P(Tsum_base),
        P(veg2se_Tsum),
        P(se2b_Tsum),
        P(b2a_Tsum),
        P(a2sd_Tsum),
        P(sd2m_Tsum),
        P(veg_Tsum),
        P(rep_Tsum),
        P(veg2a_Tsum),
        P(a2m_Tsum),
        P(dy_sow),
        P(mn_sow),
        P(fN_ref),
        P(T_ref),
        PE(fNu_leaf_opt, elC, "C"),
        PE(fNu_leaf_opt, elN, "N"),
        PE(fNu_leaf_opt, elP, "P"),
        PE(fNu_leaf_opt, elS, "S"),
        PE(fNu_leaf_opt, elK, "K"),
        PE(fNu_leaf_mx, elC, "C"),
        PE(fNu_leaf_mx, elN, "N"),
        PE(fNu_leaf_mx, elP, "P"),
        PE(fNu_leaf_mx, elS, "S"),
        PE(fNu_leaf_mx, elK, "K"),
        P(fNq),
        P(fNu_sheath_sf),
        P(fNu_root_sf),
        PE(fNu_sheath_opt, elC, "C"),
        PE(fNu_sheath_opt, elN, "N"),
        PE(fNu_sheath_opt, elP, "P"),
        PE(fNu_sheath_opt, elS, "S"),
        PE(fNu_sheath_opt, elK, "K"),
        PE(fNu_sheath_mx, elC, "C"),
        PE(fNu_sheath_mx, elN, "N"),
        PE(fNu_sheath_mx, elP, "P"),
        PE(fNu_sheath_mx, elS, "S"),
        PE(fNu_sheath_mx, elK, "K"),
        PE(fNu_root_opt, elC, "C"),
        PE(fNu_root_opt, elN, "N"),
        PE(fNu_root_opt, elP, "P"),
        PE(fNu_root_opt, elS, "S"),
        PE(fNu_root_opt, elK, "K"),
        PE(fNu_root_mx, elC, "C"),
        PE(fNu_root_mx, elN, "N"),
        PE(fNu_root_mx, elP, "P"),
        PE(fNu_root_mx, elS, "S"),
        PE(fNu_root_mx, elK, "K"),
        PE(fNu_remob, elC, "C"),
        PE(fNu_remob, elN, "N"),
        PE(fNu_remob, elP, "P"),
        PE(fNu_remob, elS, "S"),
        PE(fNu_remob, elK, "K"),
        P(gamNu_dead),
        P(ht_mx),
        P(LAI_ht_h),
        P(Temp_mn_low),
        P(Temp_mn_high),
        P(Temp_mx_low),
        P(Temp_mx_high),
        P(Low_temp_crit_Tsum),
        P(High_temp_crit_Tsum),
        P(Implement_low_temps),
        P(Implement_high_temps),
        PE(lam_nu, csNO3, "NO3"),
        PE(lam_nu, csNH4, "NH4"),
        PE(lam_nu, csPO4, "PO4"),
        PE(lam_nu, csSO4, "SO4"),
        PE(lam_nu, csK, "K"),
        P(digF_live_GLFw1),
        P(digF_dead),
        P(digP),
        P(digS),
        P(fS_live),
        P(fS_dead),
        P(GrazePref),
        P(GrazePref_leaf),
        P(GrazePref_live),
    };
    return fields;
}

const std::vector<Field<TPleaf_Params>>& LeafFields() {
    static const std::vector<Field<TPleaf_Params>> fields = {
        L(lam_al),       L(gam_al), L(th),     L(fN_ref),   L(T_ref), L(al_amb_15), L(Pm_ref), L(T_Pm_mn),
        L(T_Pm_opt_amb), L(q_Pm),   L(gam_Pm), L(fN_Pm_mx), L(fC_mx), L(fC_2Ca),    L(Rd_ref), L(Q10_Rd),
    };
    return fields;
}

#undef P
#undef PE
#undef L

// The N entries of the sheath and root ratios follow from the leaf ratios; the table holds the
// leaf ratios and the scale factors, so these are checked from them rather than typed twice.
const std::set<std::string> kDerivedFields = {"fNu_sheath_opt[N]", "fNu_sheath_mx[N]", "fNu_root_opt[N]",
                                              "fNu_root_mx[N]"};

// Rows that describe the plant rather than its parameter record.
const std::set<std::string> kPlantRows = {"C3", "Annual", "Legume", "CropKind"};

template <class Row, std::size_t N>
Expected ExpectedSet(const Row (&rows)[N], int column) {
    Expected e;
    for (const CommonRow& r : kCommonRows) e[r.field] = r.value;
    for (const Row& r : rows) e[r.field] = r.v[column];
    e["fNu_sheath_opt[N]"] = e["fNu_leaf_opt[N]"] * e["fNu_sheath_sf"];
    e["fNu_sheath_mx[N]"] = e["fNu_leaf_mx[N]"] * e["fNu_sheath_sf"];
    e["fNu_root_opt[N]"] = e["fNu_leaf_opt[N]"] * e["fNu_root_sf"];
    e["fNu_root_mx[N]"] = e["fNu_leaf_mx[N]"] * e["fNu_root_sf"];
    return e;
}

std::string PastureName(int type) {
    return "pasture " + std::to_string(type) + " " + kPastureFullNames[type];
}
std::string CropName(int type) {
    return "crop " + std::to_string(type) + " " + kCropNames[type];
}

// What a plant object of a set should hold besides its parameter records.
struct Traits {
    bool C3, Annual, Legume;
    int CropKind;
};
Traits ExpectedTraits(const Expected& e) {
    auto at = [&](const char* name) { return e.count(name) ? e.at(name) : 0.0f; };
    return {at("C3") != 0, at("Annual") != 0, at("Legume") != 0, static_cast<int>(at("CropKind"))};
}

// A plant object holds the set in its own records, its leaf component and its traits.
void ComparePlant(const std::string& species, const Expected& e, const TQXPlant& plant) {
    CompareRecord(species, PlantFields(), e, plant.Params());
    ASSERT_TRUE(plant.Pleaf);
    CompareRecord(species, LeafFields(), e, plant.Pleaf->Params());
    const Traits t = ExpectedTraits(e);
    EXPECT_EQ(plant.C3(), t.C3) << species;
    EXPECT_EQ(plant.Pleaf->C3(), t.C3) << species;
    EXPECT_EQ(plant.Annual(), t.Annual) << species;
    EXPECT_EQ(plant.Legume(), t.Legume) << species;
}

std::vector<std::string> List(const char* const* names, int count) {
    return {names, names + count};
}

}  // namespace

// The table itself: every field of the parameter and leaf records has exactly one row for
// pastures and one for crops, and every row names a real field.
TEST(PlantTable, TableCoversEveryFieldOnce) {
    std::set<std::string> known;
    for (const auto& f : PlantFields()) known.insert(f.name);
    for (const auto& f : LeafFields()) known.insert(f.name);
    for (const std::string kind : {"pasture", "crop"}) {
        std::map<std::string, int> seen;
        for (const CommonRow& r : kCommonRows) ++seen[r.field];
        if (kind == "pasture")
            for (const PastureRow& r : kPastureRows) ++seen[r.field];
        else
            for (const CropRow& r : kCropRows) ++seen[r.field];
        for (const std::string& d : kDerivedFields) ++seen[d];
        for (const auto& [name, count] : seen) {
            EXPECT_EQ(count, 1) << kind << " row " << name;
            if (!kPlantRows.count(name)) {
                EXPECT_TRUE(known.count(name)) << kind << " row " << name;
            }
        }
        for (const std::string& name : known) EXPECT_TRUE(seen.count(name)) << kind << " has no row " << name;
    }
}

TEST(PlantTable, EveryPastureSetMatches) {
    ASSERT_EQ(PlantTypeCount(kPlantKindPasture), kPastureTypes);
    for (int type = 0; type < kPastureTypes; ++type) {
        const Expected e = ExpectedSet(kPastureRows, type);
        CompareRecord(PastureName(type), PlantFields(), e, DefaultPlantParams(kPlantKindPasture, type));
        CompareRecord(PastureName(type), LeafFields(), e, DefaultLeafParams(kPlantKindPasture, type));
    }
}

TEST(PlantTable, EveryCropSetMatches) {
    ASSERT_EQ(PlantTypeCount(kPlantKindCrop), kCropSets);
    for (int type = 0; type < kCropSets; ++type) {
        const Expected e = ExpectedSet(kCropRows, type);
        CompareRecord(CropName(type), PlantFields(), e, DefaultPlantParams(kPlantKindCrop, type));
        CompareRecord(CropName(type), LeafFields(), e, DefaultLeafParams(kPlantKindCrop, type));
    }
}

// A kind or type outside the lists has no default set.
TEST(PlantTable, TypesOutsideTheListsAreRefused) {
    EXPECT_THROW(DefaultPlantParams(kPlantKindPasture, kPastureTypes), rtl::Exception);
    EXPECT_THROW(DefaultPlantParams(kPlantKindPasture, -1), rtl::Exception);
    EXPECT_THROW(DefaultPlantParams(kPlantKindCrop, kCropSets), rtl::Exception);
    EXPECT_THROW(DefaultLeafParams(kPlantKindCrop, kCropSets), rtl::Exception);
    EXPECT_THROW(DefaultPlantParams(2, 0), rtl::Exception);
}

// A newly created plant holds its species' set, pathway, traits, names and notes.
TEST(PlantTable, NewPlantsHoldTheirSets) {
    const std::vector<std::string> pastureNames = List(kPastureNames, kPastureTypes);
    const std::vector<std::string> pastureFull = List(kPastureFullNames, kPastureTypes);
    const std::vector<std::string> cropNames = List(kCropNames, kCropSets);
    EXPECT_EQ(PlantNames(kPlantKindPasture, false), pastureNames);
    EXPECT_EQ(PlantNames(kPlantKindPasture, true), pastureFull);
    EXPECT_EQ(PlantNames(kPlantKindCrop, false), cropNames);
    EXPECT_EQ(PlantNames(kPlantKindCrop, true), cropNames);

    for (int type = 0; type < kPastureTypes; ++type) {
        const std::string species = PastureName(type);
        const Expected e = ExpectedSet(kPastureRows, type);
        TQXPlant plant(type, kPlantKindPasture);
        ComparePlant(species, e, plant);
        EXPECT_EQ(PlantTypeIsC3(kPlantKindPasture, type), ExpectedTraits(e).C3) << species;
        EXPECT_EQ(plant.PlantKind(), kPlantKindPasture);
        EXPECT_EQ(plant.PlantType(), type);
        EXPECT_EQ(plant.Names(), pastureNames) << species;
        EXPECT_EQ(plant.FullNames(), pastureFull) << species;
        // Only the plantain and chicory sets carry a credit in their notes.
        if (type == 15 || type == 16) {
            EXPECT_NE(plant.Notes(), "empty") << species;
            EXPECT_FALSE(plant.Notes().empty()) << species;
        } else {
            EXPECT_EQ(plant.Notes(), "empty") << species;
        }
    }
    for (int type = 0; type < kCropSets; ++type) {
        const std::string species = CropName(type);
        const Expected e = ExpectedSet(kCropRows, type);
        TQXPlant plant(type, kPlantKindCrop);
        ComparePlant(species, e, plant);
        EXPECT_EQ(PlantTypeIsC3(kPlantKindCrop, type), ExpectedTraits(e).C3) << species;
        EXPECT_EQ(plant.CropKind(), ExpectedTraits(e).CropKind) << species;
        EXPECT_EQ(plant.PlantKind(), kPlantKindCrop);
        EXPECT_EQ(plant.Names(), cropNames) << species;
        EXPECT_EQ(plant.FullNames(), cropNames) << species;
        EXPECT_EQ(plant.Notes(), "empty") << species;
    }
}

// The two sets no plant type selects, applied to a generic C3 pasture: each is a whole set with
// its own chain, so the white clover one also makes the plant a legume. Like the tree set they
// only change the record; the values derived from it follow when the record is set again.
TEST(PlantTable, SetsNoTypeSelects) {
    {
        TQXPlant plant(1, kPlantKindPasture);
        plant.SetDefs_Ryegrass_P_5_3_x();
        plant.SetParams(plant.Params());
        ComparePlant("Ryegrass_P_5_3_x", ExpectedSet(kPastureRows, 17), plant);
    }
    {
        TQXPlant plant(1, kPlantKindPasture);
        plant.SetDefs_WhiteClover_5_3_x();
        plant.SetParams(plant.Params());
        ComparePlant("WhiteClover_5_3_x", ExpectedSet(kPastureRows, 18), plant);
    }
}

// The tree set changes the rooting and the initial root carbon only. The covers are ones where
// the root carbon rounds to the same Single whether 22.22222 is taken in single or in extended
// precision.
TEST(PlantTable, TreeSetChangesRootingOnly) {
    for (const float cover : {0.05f, 0.3f, 0.5f, 1.0f}) {
        Expected e = ExpectedSet(kPastureRows, 1);
        e["Wr_depth_mx"] = 1.0f;
        e["Wr_depth_zh"] = 0.35f;
        e["Wr_depth_q"] = 3.0f;
        e["Wr_0"] = static_cast<float>(static_cast<long double>(cover) * 2 / 22.22222L);
        TQXPlant plant(1, kPlantKindPasture);
        plant.SetDefs_Tree(cover);
        ComparePlant("tree on a generic C3 pasture, cover " + std::to_string(cover), e, plant);
    }
}
