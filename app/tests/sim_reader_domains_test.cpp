// Values outside what they can mean, each of which once loaded and then hung a run or ended "Done"
// with impossible results: every one is refused at load as a bad value, naming its element and the
// values it may hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <regex>

#include "app/batch_session_model.h"
#include "app/sim_reader_fields.h"
#include "app/tests/batch_model_test_support.h"
#include "app/tests/custom_sets_test_support.h"
#include "app/tests/sim_reader_test_support.h"
#include "model/sim.h"
#include "platform/os/testing/temp_folder.h"
#include "platform/rtl/utf.h"
#include "testdata/testdata.h"
#include "xml/dom.h"

namespace app {
namespace {

namespace fs = std::filesystem;

class SimFileDomains : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* climate : {"ruakura.silo.txt", "dalby.silo.txt"})
            fs::copy_file(testdata::ClimateFile(climate), dir / climate);
    }

    // The load code of the text as a file, and the problem the loader gives.
    TLoadCode Load(const std::string& text, std::string& problem) {
        const fs::path file = dir / "case.ztsx";
        std::ofstream(file, std::ios::binary) << text;
        auto sim = model::TQXsim::Create(0);
        TSimFileLoader loader{rtl::FormatSettings::Invariant()};
        std::string modelText;
        try {
            const TLoadCode code = loader.LoadSimFile(*sim, file.string(), modelText);
            problem = loader.Problem();
            return code;
        } catch (const std::exception& e) {
            // The batch takes any exception of the load as a bad value, with its text.
            problem = e.what();
            return TLoadCode::BadValue;
        }
    }

    // A file that loads, or is refused with the loader's whole problem text.
    struct LoadCase {
        const char* what;
        std::string text;
        std::string refusal;  // empty: loads
    };
    void ExpectLoadsOrRefusals(std::initializer_list<LoadCase> cases) {
        for (const LoadCase& c : cases) {
            SCOPED_TRACE(c.what);
            std::string problem;
            const TLoadCode code = Load(c.text, problem);
            if (c.refusal.empty()) {
                EXPECT_EQ(TLoadCode::Loaded, code) << problem;
                continue;
            }
            EXPECT_EQ(TLoadCode::BadValue, code);
            EXPECT_EQ(c.refusal, problem);
        }
    }

    os::testing::TTempFolder folder{"zelto_domains"};
    const fs::path dir = folder.Path();
};

std::string Example(const char* name) {
    return testing::ReadFileText(fs::path(ZELTO_SOURCE_DIR) / "examples" / name);
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    EXPECT_NE(std::string::npos, at) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// Sets the text of the first element of that name (the inner one where two are nested).
std::string WithValue(const std::string& text, const std::string& name, const std::string& value) {
    const std::string open = "<" + name + ">";
    const auto to = text.find("</" + name + ">");
    const auto from = to == std::string::npos ? to : text.rfind(open, to);
    EXPECT_NE(std::string::npos, from) << name;
    if (from == std::string::npos) return text;
    std::string out = text;
    out.replace(from + open.size(), to - from - open.size(), value);
    return out;
}

// The text without the first element of that name (a custom soil without its own saturation, whose
// pores its bulk density gives).
std::string Without(const std::string& text, const std::string& name) {
    const auto from = text.find("<" + name + ">");
    const auto to = text.find("</" + name + ">");
    EXPECT_NE(std::string::npos, from) << name;
    if (from == std::string::npos || to == std::string::npos) return text;
    return text.substr(0, from) + text.substr(to + name.size() + 3);
}

// The medium soil's organic pools as a file writes them, with one pool's N:C changed.
std::string PoolsWithN(model::TOMPool pool, float ratio) {
    model::TOMPoolElArrayS pools = model::TQXnutrient(2).Params().fNuOrg_0;
    pools[pool][model::elN] = ratio;
    return simfile::ValueText(pools);
}

// The same, for the first element of that name after the first 'after' (a section's own).
std::string WithValueIn(const std::string& text, const std::string& after, const std::string& name,
                        const std::string& value) {
    const auto at = text.find(after);
    EXPECT_NE(std::string::npos, at) << after;
    if (at == std::string::npos) return text;
    return text.substr(0, at) + WithValue(text.substr(at), name, value);
}

// The single paddock's rule 4 (by mass and days) with the mass grazing starts at and the residual.
std::string ByMassAndDays(const std::string& graze, const std::string& residual) {
    return "<SP_GrazeParams_RG_wt_days><Wpas_graze>" + graze + "</Wpas_graze><Wresidual>" + residual +
           "</Wresidual><days_on_pdk>3</days_on_pdk></SP_GrazeParams_RG_wt_days>";
}

// The rotation cutting its paddocks on listed dates: the count, and the paddocks the list gives.
std::string WithRotationCuts(const std::string& rotation, const std::string& count,
                             const std::string& paddocks) {
    return Replaced(rotation, "</QXsim>",
                    "<MPCutParams_Date><CutDateCount>" + count +
                        "</CutDateCount><CutDate>40300;</CutDate><PdkNo_cut>" + paddocks +
                        "</PdkNo_cut></MPCutParams_Date></QXsim>");
}

TEST_F(SimFileDomains, ValuesOutsideTheirDomainAreRefusedAtLoadNamingTheElement) {
    const std::string farm = Example("dairy_farm.ztsx");
    const std::string custom = testing::WithCustomSets(farm);
    const std::string rotation = Example("dairy_rotation.ztsx");
    const std::string cattle = testing::ReadFileText(fs::path(ZELTO_SOURCE_DIR) /
                                                     "app/tests/data/farms/cattle_trading_set_stocked.ztsx");
    const std::string withGHG = Replaced(farm, "</Dates>",
                                         "</Dates><GHGfactors><CH4toCO2e>25</CH4toCO2e>"
                                         "<N2OtoCO2e>298</N2OtoCO2e></GHGfactors>");
    // Where the custom nutrient and animal sets hold their elements.
    const std::string nutrient = "qxPaddock1/SoilNutrient/qxNutrient/Parameters/",
                      animal = "qxAnimal/Parameters/", plant = "qxPaddock1/Plants/Plant1/qxPlant/Parameters/";
    const auto element = [](const std::string& path) { return " (element " + path + ")"; };
    // A plant set's richest tissue: its leaf N:C, the sheath's factor and the carbon share given back,
    // then the N:C and protein fraction they let a tissue reach.
    const auto richestOf = [&](const std::string& set, const char* leaf, const char* sheath, const char* root,
                               const char* remob, const char* ratio, const char* protein,
                               const char* squared) {
        return std::string("value 2 of the list (N): a leaf N:C of ") + leaf + ", with a sheath of " +
               sheath + " times the leaf's" + element(set + "fNu_sheath_sf") + " and roots of " + root +
               " times it" + element(set + "fNu_root_sf") + squared + " and " + remob +
               " of a dying tissue's carbon given back" + element(set + "fNu_remob") +
               ", lets a tissue reach an N:C of " + ratio + ", a protein fraction of " + protein +
               ", past the 0.95 a fibre of 5 % leaves";
    };
    const auto richest = [&](const char* leaf, const char* sheath, const char* remob, const char* ratio,
                             const char* protein, const char* root = "0.5") {
        return richestOf(plant, leaf, sheath, root, remob, ratio, protein, "");
    };
    // The wheat example with its crop written out as a custom set, its sheath three times as rich as
    // its leaf: a pasture may have that (below), but the crop's grain taking the growth gave its
    // sheath nine times the leaf's ceiling and a live digestibility of 103 %.
    const std::string crop = "qxPaddock1/Plants/Crop1/qxPlant/Parameters/";
    std::string richCrop = std::regex_replace(
        Example("wheat_crop.ztsx"), std::regex("<Crop1>[\\s\\S]*?</Crop1>"),
        "<Crop1><PlantType>0</PlantType><Name>Spring wheat</Name><Implement>TRUE</Implement><PlantKind>1"
        "</PlantKind>" +
            testing::PlantSetXml(model::TQXPlant(2, model::kPlantKindCrop)) + "</Crop1>");
    richCrop = WithValue(richCrop, "fNu_sheath_sf", "3");
    struct Case {
        const char* what;
        std::string text;
        std::string element;
        std::string reason;
    };
    const Case cases[] = {
        // A day whose transpiration loop never ends.
        {"plant transp_loops", WithValue(custom, "transp_loops", "2147483647"),
         "qxPaddock1/Plants/Plant1/qxPlant/Parameters/transp_loops", "2147483647 is outside 0..100"},
        {"plant transp_loops 101", WithValue(custom, "transp_loops", "101"),
         "qxPaddock1/Plants/Plant1/qxPlant/Parameters/transp_loops", "101 is outside 0..100"},
        {"plant transp_loops -1", WithValue(custom, "transp_loops", "-1"),
         "qxPaddock1/Plants/Plant1/qxPlant/Parameters/transp_loops", "-1 is outside 0..100"},
        {"stock option high", WithValue(farm, "ManOption_stock3", "99999"),
         "QXsim/ManOption_stock3/ManOption_stock3", "99999 is outside 0..4"},
        {"stock option negative", WithValue(farm, "ManOption_stock3", "-1"),
         "QXsim/ManOption_stock3/ManOption_stock3", "-1 is outside 0..4"},
        {"graze option negative", WithValue(farm, "SP_GrazeOption", "-1"),
         "QXsim/SPgrazeParams/SP_GrazeOption", "-1 is outside 0..5"},
        {"graze option high", WithValue(farm, "SP_GrazeOption", "99999"),
         "QXsim/SPgrazeParams/SP_GrazeOption", "99999 is outside 0..5"},
        {"negative fertiliser", WithValue(rotation, "FertDateAmount_csNH4", "-1;0.003;0.0025;"),
         "QXsim/Fertilizer1/FertParams_date/FertDateAmount_csNH4", "-1 is outside 0..1000000"},
        {"urea volatilisation", WithValue(custom, "UreaVolat_frac", "-3.4e38"),
         "qxPaddock1/SoilNutrient/qxNutrient/Parameters/UreaVolat_frac", "-3.39999995e+38 is outside 0..1"},
        {"methane factor", WithValue(withGHG, "CH4toCO2e", "3.4e38"), "QXsim/GHGfactors/CH4toCO2e",
         "3.39999995e+38 is outside 0..100000"},
        {"nitrous oxide factor", WithValue(withGHG, "N2OtoCO2e", "3.4e38"), "QXsim/GHGfactors/N2OtoCO2e",
         "3.39999995e+38 is outside 0..100000"},
        {"latitude 95", WithValue(farm, "lat", "95"), "QXsim/ClimateParams/lat", "95 is outside -90..90"},
        {"latitude 1000", WithValue(farm, "lat", "1000"), "QXsim/ClimateParams/lat",
         "1000 is outside -90..90"},
        {"latitude -91", WithValue(farm, "lat", "-91"), "QXsim/ClimateParams/lat", "-91 is outside -90..90"},
        // Ratios of nutrient to carbon, which ended "Done" with litter and dung of 4e15 kg/ha.
        {"litter nutrient ratio", WithValue(custom, "fNuLitter_0", "0;1000000;0.005;0.005;0;"),
         "qxPaddock1/SoilNutrient/qxNutrient/Parameters/fNuLitter_0", "1000000 is outside 0..1"},
        {"dung nutrient ratio", WithValue(custom, "fNuDung_0", "0;1000000;0.005;0.005;0;"),
         "qxPaddock1/SoilNutrient/qxNutrient/Parameters/fNuDung_0", "1000000 is outside 0..1"},
        {"leaf nutrient ratio", WithValue(custom, "fNu_leaf_opt", "1;1000;0.01;0.01;0;"),
         "qxPaddock1/Plants/Plant1/qxPlant/Parameters/fNu_leaf_opt", "1000 is outside 0..1"},
        {"most leaf nutrient ratio", WithValue(custom, "fNu_leaf_mx", "1;1000000;0.01;0.01;0;"),
         "qxPaddock1/Plants/Plant1/qxPlant/Parameters/fNu_leaf_mx", "1000000 is outside 0..1"},
        // Each of these loaded and then failed in the year with a floating-point error.
        {"fast to slow carbon", WithValue(custom, "kFS", "1"),
         "qxPaddock1/SoilNutrient/qxNutrient/Parameters/kFS", "1 is outside 0..0.01"},
        {"least filled pores for denitrification", WithValue(custom, "phi_mn_N2O", "1"),
         "qxPaddock1/SoilNutrient/qxNutrient/Parameters/phi_mn_N2O", "1 is outside 0..0.9"},
        {"nutrient water curve", WithValueIn(custom, "<SoilNutrient>", "th_q", "-100"),
         "qxPaddock1/SoilNutrient/qxNutrient/Parameters/th_q", "-100 is outside 0..20"},
        {"litter reference digestibility", WithValue(custom, "digLitter_ref", "1e-4"),
         "qxPaddock1/SoilNutrient/qxNutrient/Parameters/digLitter_ref", "9.99999975e-05 is outside 0.05..1"},
        {"constant CO2 past the climates'", WithValue(rotation, "CO2_const_value", "20000"),
         "QXsim/ClimateParams/CO2_const_value", "20000 is outside 100..10000"},
        {"constant wind past the climates'", WithValue(rotation, "WS_const_value", "1e6"),
         "QXsim/ClimateParams/WS_const_value", "1000000 is outside 0..120"},
        {"soil volatilisation", WithValue(custom, "K_volat", "10"),
         "qxPaddock1/SoilNutrient/qxNutrient/Parameters/K_volat", "10 is outside 0..1"},
        {"inhibitor curve", WithValue(rotation, "NI_q", "-100"), "QXsim/NI_inhibition1/NI_q",
         "-100 is outside 0..20"},
        {"no foetus", WithValue(custom, "n_foetus", "0"), "qxAnimal/Parameters/n_foetus",
         "0 is outside 1..3"},
        // A day past its month's end stopped the run on its first use, or was refused without the
        // element.
        {"irrigation from 31/11", WithValueIn(rotation, "<Irrigation1>", "dy_start", "31"),
         "QXsim/Irrigation1/dy_start", "31/11 is not a date of a common year"},
        {"emergence on 31/4", WithValue(custom, "dy_emergence", "31"),
         "qxPaddock1/Plants/Plant1/qxPlant/Parameters/dy_emergence", "31/4 is not a date of a common year"},
        {"weaners sold 31/11", WithValue(cattle, "dy_end_2", "31;31;"), "QXsim/WeanerParams2/dy_end_2",
         "31/11 is not a date of a common year"},
        {"month of a day 30 set to February", WithValue(cattle, "mn_end_2", "2;11;"),
         "QXsim/WeanerParams2/dy_end_2", "30/2 is not a date of a common year"},
        // A CO2 response with no curve: the day's first leaf failed with a floating-point error.
        {"largest CO2 factor 1e-06", WithValue(custom, "fC_mx", "1e-06"),
         "qxPaddock1/Plants/Plant1/qxPlant/PLeafParameters/fC_mx", "9.99999997e-07 is outside 1.1..1.5"},
        {"CO2 factor at 760 ppm 1e-06", WithValue(custom, "fC_2Ca", "1e-06"),
         "qxPaddock1/Plants/Plant1/qxPlant/PLeafParameters/fC_2Ca", "9.99999997e-07 is outside 1.05..1.2"},
        {"CO2 factor at 760 ppm above the largest",
         WithValue(WithValue(custom, "fC_mx", "1.15"), "fC_2Ca", "1.2"),
         "qxPaddock1/Plants/Plant1/qxPlant/PLeafParameters/fC_2Ca",
         "fC_2Ca 1.20000005 with fC_mx 1.14999998 (element "
         "qxPaddock1/Plants/Plant1/qxPlant/PLeafParameters/fC_mx) "
         "is no CO2 response: it needs 1 < fC_2Ca < fC_mx and a curvature of 0 to 1"},
        {"CO2 response curved beyond 1", WithValue(custom, "fC_2Ca", "1.05"),
         "qxPaddock1/Plants/Plant1/qxPlant/PLeafParameters/fC_2Ca",
         "fC_2Ca 1.04999995 with fC_mx 1.5 (element qxPaddock1/Plants/Plant1/qxPlant/PLeafParameters/fC_mx) "
         "is no CO2 response: it needs 1 < fC_2Ca < fC_mx and a curvature of 0 to 1"},
        // A biomass ratio just above 0 made the quality of litter and dung overflow.
        {"denormal biomass ratio", WithValue(custom, "fNuBM", "0;1e-40;0.0125;0.0125;0;"),
         "qxPaddock1/SoilNutrient/qxNutrient/Parameters/fNuBM",
         "9.9999461e-41 is neither 0 nor at least 0.001"},
        {"biomass ratio below the floor", WithValue(custom, "fNuBM", "0;0.125;0.0009;0.0125;0;"),
         "qxPaddock1/SoilNutrient/qxNutrient/Parameters/fNuBM",
         "0.000899999985 is neither 0 nor at least 0.001"},
        // Each ended "Done" with values no farm can have. A bulk density past the particle
        // density gave negative pores and soil water of -13 % in every layer.
        {"bulk density past the particle density", WithValue(custom, "H_BD", "3000;3000;3000;"),
         "qxPaddock1/SoilWater/qxWater/SoilParameters/H_BD", "3000 is outside 0..2650"},
        {"no pores at the particle density",
         WithValue(Without(custom, "H_th_sat"), "H_BD", "2650;1330;1330;"),
         "qxPaddock1/SoilWater/qxWater/Parameters/H_th_fc",
         "horizon 1's field capacity 0.360000014 is not below 0, the pores its bulk density 2650 "
         "leaves, 1 - H_BD/2650 (element qxPaddock1/SoilWater/qxWater/SoilParameters/H_BD)"},
        // The set's own saturation once held water in a soil of no pores: 28 % in every layer.
        {"the set's own saturation at the particle density", WithValue(custom, "H_BD", "2650;1330;1330;"),
         "qxPaddock1/SoilWater/qxWater/Parameters/H_th_sat",
         "horizon 1's saturation 0.479245275 is above 0, the pores its bulk density 2650 leaves, 1 - "
         "H_BD/2650 (element qxPaddock1/SoilWater/qxWater/SoilParameters/H_BD)"},
        {"field capacity above the pores", WithValue(Without(custom, "H_th_sat"), "H_BD", "1380;2600;1380;"),
         "qxPaddock1/SoilWater/qxWater/Parameters/H_th_fc",
         "horizon 2's field capacity 0.360000014 is not below 0.0188679248, the pores its bulk density 2600 "
         "leaves, 1 - H_BD/2650 (element qxPaddock1/SoilWater/qxWater/SoilParameters/H_BD)"},
        {"field capacity at the set's saturation", WithValue(custom, "H_th_sat", "0.36;0.5;0.5;"),
         "qxPaddock1/SoilWater/qxWater/Parameters/H_th_fc",
         "horizon 1's field capacity 0.360000014 is not below 0.360000014, its saturation (element "
         "qxPaddock1/SoilWater/qxWater/Parameters/H_th_sat)"},
        {"wilting point above field capacity", WithValue(custom, "H_th_w", "0.22;0.4;0.22;"),
         "qxPaddock1/SoilWater/qxWater/Parameters/H_th_w",
         "horizon 2's wilting point 0.400000006 is above its field capacity 0.360000014 (element "
         "qxPaddock1/SoilWater/qxWater/Parameters/H_th_fc)"},
        // Milk of no density gave -7,771 L and -0.46 kg N of milk an animal a day.
        {"no milk density", WithValue(custom, "rho_milk", "0"), "qxAnimal/Parameters/rho_milk",
         "0 is outside 1.02..1.05"},
        {"denormal milk density", WithValue(custom, "rho_milk", "1e-40"), "qxAnimal/Parameters/rho_milk",
         "9.9999461e-41 is outside 1.02..1.05"},
        // Urine of 2000 MJ/kg N made a litre of milk cost no energy and lactation give negative milk;
        // urine holds no more than 45.
        {"urine past any urine's energy", WithValue(custom, "E_UN", "2000"), animal + "E_UN",
         "2000 is outside 22..45"},
        // A negative power of the filled pores gave N2O and N2 of -0.28 and -0.30 g N/ha a day.
        {"denitrification curve", WithValue(custom, "q_DeNitr", "-1"),
         "qxPaddock1/SoilNutrient/qxNutrient/Parameters/q_DeNitr", "-1 is outside 0..100"},
        // An inert pool's N:C just above 0 overflowed its C:N ("Run incomplete" naming nothing).
        {"inert pool's N:C just above 0", WithValue(custom, "fNuOrg_0", PoolsWithN(model::Inert, 1e-40f)),
         "qxPaddock1/SoilNutrient/qxNutrient/Parameters/fNuOrg_0",
         "9.9999461e-41 is neither 0 nor at least 0.001"},
        {"pool with more N than C", WithValue(custom, "fNuOrg_0", PoolsWithN(model::Slow, 2)),
         "qxPaddock1/SoilNutrient/qxNutrient/Parameters/fNuOrg_0", "2 is outside 0..1"},
        // Dung and litter whose decay takes more mineral N than the soil has: NH4 of -130 ppm.
        {"dung richer in N than its decay takes up", WithValue(custom, "fNuDung_0", "0;1;0;0;0;"),
         nutrient + "fNuDung_0",
         "its N:C 1 is above 0.208333313, which is fNuBM 0.125" + element(nutrient + "fNuBM") +
             " over Y_Dung 0.600000024" + element(nutrient + "Y_Dung") +
             ": past it, its decay takes mineral N the soil may not have"},
        {"litter richer in N than its decay takes up", WithValue(custom, "fNuLitter_0", "0;0.5;0;0;0;"),
         nutrient + "fNuLitter_0",
         "its N:C 0.5 is above 0.208333313, which is fNuBM 0.125" + element(nutrient + "fNuBM") +
             " over Y_Litter 0.600000024" + element(nutrient + "Y_Litter") +
             ": past it, its decay takes mineral N the soil may not have"},
        {"sliver of a paddock", WithValue(farm, "area", "1e-07"), "qxPaddock1/Parameters/area",
         "1.00000001e-07 is neither 0 or below nor at least 1e-06"},
        // Decay rates of more than the pool a day took more litter, dung or soil organic matter
        // than there was: ET of -608 mm a day, dung of -11 t/ha, a soil C:N of -70.
        {"litter decay above its pool a day", WithValue(custom, "kLitter_ref", "1.5"),
         nutrient + "kLitter_ref", "1.5 is outside 0..1"},
        {"dung decay above its pool a day", WithValue(custom, "kDung", "100"), nutrient + "kDung",
         "100 is outside 0..1"},
        {"fast pool decay above its pool a day", WithValue(custom, "kF_ref", "100"), nutrient + "kF_ref",
         "100 is outside 0..1"},
        {"slow pool decay above its pool a day", WithValue(custom, "kS_ref", "2"), nutrient + "kS_ref",
         "2 is outside 0..1"},
        // Endogenous N of more than the dung's microbial matter: NH4 below 0 as the dung decayed.
        {"microbial N above its matter", WithValue(custom, "fBN", "1000000"), animal + "fBN",
         "1000000 is outside 0.03..0.16"},
        // A saturation of the set's own above the pores: soil water of 48.13 % in pores of 47.92 %.
        {"saturation above the pores", WithValue(custom, "H_th_sat", "0.4;0.5;0.5;"),
         "qxPaddock1/SoilWater/qxWater/Parameters/H_th_sat",
         "horizon 2's saturation 0.5 is above 0.479245275, the pores its bulk density 1380 leaves, 1 - "
         "H_BD/2650 (element qxPaddock1/SoilWater/qxWater/SoilParameters/H_BD)"},
        // Organic pools that together start as more carbon than soil: soil C of 226 %.
        {"pools of more carbon than soil", WithValue(custom, "Cppm0_0", "500000;500000;3000;"),
         nutrient + "Cppm0_0",
         "the organic pools of layer 1 (0.025 m deep) would start with 1001050.32 ppm of carbon, 2224556.27 "
         "ppm of organic matter at 0.45 of its dry matter, more than the 1000000 ppm of a soil that is all "
         "organic matter: their carbon runs from Cppm0_0 at the surface to Cppm0_b below" +
             element(nutrient + "Cppm0_b")},
        // Litter or dung of more carbon than the top layer's soil, which they decay into: soil C of
        // 1,326 %.
        {"dung of more carbon than the top layer's soil", WithValue(custom, "WDung_0", "1000"),
         nutrient + "WDung_0",
         "the litter's 0.045 and the dung's 1000 kg/m² of carbon, with the 2.13521 kg/m² the top soil layer "
         "starts with, are 2227.06713 kg/m² of organic matter at 0.45 of its dry matter, more than the 69 "
         "kg/m² of soil they decay into: 0.05 m of a bulk density of 1380 kg/m³" +
             element("qxPaddock1/SoilWater/qxWater/SoilParameters/H_BD")},
        {"a soil of no mass under the litter", WithValue(Without(custom, "H_th_sat"), "H_BD", "0;0;0;"),
         "qxPaddock1/SoilWater/qxWater/SoilParameters/H_BD",
         "horizon 1's bulk density 0 is below 10 kg/m³, lighter than any soil (the lightest, the fresh moss "
         "over a bog, weighs about 20): a horizon of next to no mass holds none of the organic matter that "
         "decays into it"},
        // A residual above the mass grazing starts at stocked the paddock with -48 animals a hectare.
        {"residual above the mass grazing starts at",
         Replaced(farm, "<SP_GrazeOption>0</SP_GrazeOption>",
                  "<SP_GrazeOption>4</SP_GrazeOption>" + ByMassAndDays("0.1", "0.15")),
         "QXsim/SPgrazeParams/SP_GrazeParams_RG_wt_days/Wresidual",
         "0.150000006 is above the mass grazing starts at, 0.100000001 (element "
         "QXsim/SPgrazeParams/SP_GrazeParams_RG_wt_days/Wpas_graze): the paddock would be stocked with a "
         "negative number of animals"},
        // Tissue richer in N than a protein fraction of 0.95 beside the least fibre: the pasture's
        // digestibility reached 131 %, and with all of a dying tissue's carbon given back its dead
        // tissue kept N without carbon, a shoot N of 591 %.
        {"leaf N:C optimum past the protein's room", WithValue(custom, "fNu_leaf_opt", "1;1;1;1;1;"),
         plant + "fNu_leaf_opt", richest("1", "0.5", "0", "1", "2.8125")},
        {"leaf N:C ceiling past the protein's room", WithValue(custom, "fNu_leaf_mx", "1;1;1;1;1;"),
         plant + "fNu_leaf_mx", richest("1", "0.5", "0", "1", "2.8125")},
        {"sheath ten times the leaf's N:C", WithValue(custom, "fNu_sheath_sf", "10"), plant + "fNu_leaf_mx",
         richest("0.111111097", "10", "0", "1.11111", "3.125")},
        {"dead tissue kept its N and a tenth of its carbon",
         WithValue(custom, "fNu_remob", "0.9;0.5;0.5;0.2;0.5;"), plant + "fNu_leaf_mx",
         richest("0.111111097", "0.5", "0.899999976", "1.11111", "3.125")},
        {"crop sheath three times its leaf's N:C", richCrop, crop + "fNu_leaf_mx",
         richestOf(crop, "0.111111097", "3", "0.5", "0", "1", "2.8125",
                   ", the larger squared in a crop whose grain shares the leaf's N,")},
        // Roots share the day's N as the sheath does: roots ten times as rich as the leaf held 38 % N.
        {"roots ten times the leaf's N:C", WithValue(custom, "fNu_root_sf", "10"), plant + "fNu_leaf_mx",
         richest("0.111111097", "0.5", "0", "1.11111", "3.125", "10")},
        // A shoot of 10 kg C/m² started at a live LAI of 140, and a leaf of 1000 m²/kg C at 16.
        {"a start past the lit canopy", WithValue(custom, "Wsh_0", "10"), plant + "Wsh_0",
         "a start of 10 kg C/m\u00b2 of shoot, with fLive_0 0.899999976" + element(plant + "fLive_0") +
             ", rho_leaf_0 0.699999988" + element(plant + "rho_leaf_0") + " and sigma_ref 44.4444389" +
             element(plant + "sigma_ref") +
             ", is a live LAI of up to 389.324, past the 10 of the canopy the "
             "model lights"},
        // A set born heavier than it grows weighed 987,239 kg; a protein growth rate of a million
        // a day stepped to 46 million kg.
        {"born no lighter than it grows", WithValue(custom, "Wb", "1000"), animal + "Wb",
         "a birth protein of 235 kg is not below the mature 105 kg (Wb 1000" + element(animal + "Wb") + ", " +
             "Wmx_opt 600" + element(animal + "Wmx_opt") + ", fFmn 0.0599999987" + element(animal + "fFmn") +
             " and fFmx_opt 0.300000012" + element(animal + "fFmx_opt") +
             "): the animal has no growth to make"},
        // A calf born nearly as heavy as it grows, at the fastest growth a calf may start at.
        {"protein growth past the mature in a day",
         WithValue(WithValue(WithValue(custom, "Wb", "100"), "Wmx_opt", "139"), "mu_Pg", "0.04"),
         animal + "mu_Pg",
         "0.0399999991 a day, with Wb 100" + element(animal + "Wb") + ", " + "Wmx_opt 139" +
             element(animal + "Wmx_opt") + ", fFmn 0.0599999987" + element(animal + "fFmn") +
             " and fFmx_opt 0.300000012" + element(animal + "fFmx_opt") +
             ", is a protein growth rate D_Pg of 1.15928161 a day, past the 1 at which a day's growth steps "
             "past the mature protein"},
        // A dry sheep on surplus energy laid down 23 kg of fat in a day, past the 22.2 kg its set allows.
        {"fat laid down past the set's most in a day", WithValue(custom, "k_Fg", "3.3"), animal + "k_Fg",
         "3.29999995 a day, on the mature protein W_Pmx of 105 kg (Wmx_opt 600" +
             element(animal + "Wmx_opt") + ", fFmx_opt 0.300000012" + element(animal + "fFmx_opt") +
             " and W_H2P 3" + element(animal + "W_H2P") +
             "), lays down up to k_Fg x W_Pmx = 346.5 kg of fat a day, past the 343.636353 kg the set "
             "allows, the "
             "larger of W_Fmx_opt = Wmx_opt x fFmx_opt and W_Fmx_mx = Wmx_opt x fFmx_mx 0.449999988" +
             element(animal + "fFmx_mx") +
             " x (1 - fFmx_opt) / (1 - fFmx_mx): a day's fat would step past it"},
        // An air of negative pressure gave a negative psychrometric constant; the SILO file's elevation
        // takes the place of the section's.
        {"air pressure more than gone",
         Replaced(farm, "<elevation>40</elevation>", "<elevation>40</elevation><Patm_sf>0.03</Patm_sf>"),
         "QXsim/ClimateParams/Patm_sf",
         "0.0299999993 a metre, at an elevation of 40 m (the SILO climate file's), is a fall of 1.19999993 "
         "of "
         "the air's pressure at sea level, which leaves it -20264.998 Pa; the air's pressure, 101325 Pa x (1 "
         "- "
         "Patm_sf x elevation), must stay above 0"},
        {"air pressure just gone, the elevation the climate file's alone",
         Replaced(farm, "<elevation>40</elevation>", "<Patm_sf>0.025</Patm_sf>"),
         "QXsim/ClimateParams/Patm_sf",
         "0.0250000004 a metre, at an elevation of 40 m (the SILO climate file's), is a fall of 1 of the "
         "air's "
         "pressure at sea level, which leaves it -0.00150986016 Pa; the air's pressure, 101325 Pa x (1 - "
         "Patm_sf x elevation), must stay above 0"},
        // Shares of a fire's carbon to the air above 1 together made negative ash, taking carbon and
        // N out of the soil's inert pool.
        {"a fire sending more carbon to the air than it burns",
         Replaced(farm, "</QXsim>",
                  "<FireParams><ImplementFire>TRUE</ImplementFire><be_CH4>0.0500000007</be_CH4>"
                  "<be_COx>0.960000038</be_COx></FireParams></QXsim>"),
         "QXsim/FireParams/be_CH4",
         "0.0500000007, with be_COx 0.960000038 (element QXsim/FireParams/be_COx), sends more than all the "
         "carbon a fire burns to the air: the ash's share, 1 - be_COx - be_CH4, must not be below 0"},
        {"all of a dying tissue's carbon given back", WithValue(custom, "fNu_remob", "1;1;1;1;1;"),
         plant + "fNu_remob",
         "value 1 of the list (carbon): 1 gives back all of a dying tissue's carbon, leaving its N in dead "
         "tissue of no carbon; the share must be below 1"},
        // A leaf appearance scaled over a span of no temperatures.
        {"leaf appearance optimum at its least temperature",
         WithValue(WithValue(custom, "LAR_Tmn", "20"), "LAR_Topt", "20"),
         "qxPaddock1/Plants/Plant1/qxPlant/Parameters/LAR_Topt",
         "20 is not above LAR_Tmn 20 (element qxPaddock1/Plants/Plant1/qxPlant/Parameters/LAR_Tmn): the "
         "leaves' "
         "appearance rises from the one to the other"},
        // A rotation's cutting paddock given as 0 is none of the farm's.
        {"rotation cut on paddock 0", WithRotationCuts(rotation, "54900", "0;"),
         "QXsim/MPCutParams_Date/PdkNo_cut", "0 is outside 1..30"},
        // A 16-bit element is held to its domain as written, not after its low bits are kept.
        {"16-bit day past the top", WithValue(custom, "dy_maturity", "65536"),
         "qxPaddock1/Plants/Plant1/qxPlant/Parameters/dy_maturity", "65536 is outside 0..65535"},
        {"16-bit day below 0", WithValue(custom, "mn_maturity", "-1"),
         "qxPaddock1/Plants/Plant1/qxPlant/Parameters/mn_maturity", "-1 is outside 0..65535"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string problem;
        EXPECT_EQ(TLoadCode::BadValue, Load(c.text, problem));
        EXPECT_EQ(c.reason + element(c.element), problem);
    }
}

// The ends of each domain are values a file may hold: the custom sets written from the presets
// load, and so do the farm at the poles and with the extreme options.
TEST_F(SimFileDomains, TheEndsOfADomainAndThePresetsLoad) {
    const std::string farm = Example("dairy_farm.ztsx");
    const std::string custom = testing::WithCustomSets(farm);
    const std::string rotation = Example("dairy_rotation.ztsx");
    for (const std::string& text :
         {custom, WithValue(custom, "transp_loops", "0"), WithValue(custom, "transp_loops", "100"),
          // A fire's shares at 1 together (no ash), and above 1 while no fire is made.
          Replaced(farm, "</QXsim>",
                   "<FireParams><ImplementFire>TRUE</ImplementFire><be_CH4>0.25</be_CH4><be_COx>0.75</be_COx>"
                   "</FireParams></QXsim>"),
          Replaced(farm, "</QXsim>",
                   "<FireParams><ImplementFire>FALSE</ImplementFire><be_CH4>1</be_CH4><be_COx>1</be_COx>"
                   "</FireParams></QXsim>"),
          WithValue(farm, "lat", "-90"), WithValue(farm, "lat", "90"),
          WithValue(farm, "ManOption_stock3", "0"), WithValue(farm, "ManOption_stock3", "4"),
          WithValue(farm, "SP_GrazeOption", "5"), WithValue(custom, "UreaVolat_frac", "1"),
          WithValue(custom, "kFS", "0.01"), WithValue(custom, "phi_mn_N2O", "0.9"),
          WithValueIn(custom, "<SoilNutrient>", "th_q", "0"),
          WithValueIn(custom, "<SoilNutrient>", "th_q", "20"), WithValue(custom, "K_volat", "1"),
          WithValue(custom, "n_foetus", "1"), WithValue(custom, "n_foetus", "2"),
          // Dung of as much N as C decays without taking mineral N into microbes as rich.
          WithValue(WithValue(custom, "fNuDung_0", "1;1;1;1;1;"), "fNuBM", "0;0.6;0.0125;0.0125;0;"),
          WithValue(
              WithValue(WithValue(custom, "fNuLitter_0", "0;0.0006;0;0;0;"), "fNuDung_0", "0;0.0006;0;0;0;"),
              "fNuBM", "0;0.001;0;1000000;0;"),
          WithValue(custom, "fNuDung_0", "0;0.208333313;0;0;0;"),
          WithValue(custom, "fNuOrg_0", PoolsWithN(model::Inert, 0.001f)),
          WithValue(custom, "fNuOrg_0", PoolsWithN(model::Fast, 1)),
          WithValue(custom, "fNuOrg_0", PoolsWithN(model::Fast, 0)), WithValue(custom, "q_DeNitr", "0"),
          WithValue(custom, "q_DeNitr", "100"), WithValue(custom, "rho_milk", "1.02"),
          WithValue(custom, "rho_milk", "1.05"),
          // A soil of the least bulk density, whose pores are nearly all its volume.
          WithValue(Without(custom, "H_th_sat"), "H_BD", "10;10;10;"),
          WithValue(Without(custom, "H_th_sat"), "H_BD", "1000;1000;1000;"),
          // The least positive area, whose Single lies just below 1e-06: once refused as
          // "9.99999997e-07 is outside 1e-06..1000000".
          WithValue(farm, "area", "1e-06"), WithValue(WithValue(custom, "fC_mx", "1.5"), "fC_2Ca", "1.2"),
          WithValue(WithValue(custom, "fC_mx", "1.1"), "fC_2Ca", "1.05"),
          // An end as the file writes it is the Single nearest it, which may lie just inside.
          WithValue(custom, "K_Nitr", "1e-06"), WithValue(custom, "phi_mn_N2O", "0.899999976"),
          // A day's decay of the whole pool; all the dung's matter as microbial; a saturation at
          // the pores; nearly all organic matter at the surface, and dung of nearly as much organic
          // matter as the top layer's soil.
          WithValue(custom, "kLitter_ref", "1"), WithValue(custom, "kDung", "1"),
          WithValue(custom, "kF_ref", "1"), WithValue(custom, "kS_ref", "1"),
          WithValue(custom, "fBN", "0.16"),
          WithValue(custom, "H_th_sat", "0.479245275;0.479245275;0.479245275;"),
          WithValue(custom, "Cppm0_0", "220000;220000;3000;"), WithValue(custom, "WDung_0", "28"),
          // A residual at the mass grazing starts at stocks no animals; a leaf appearance rising over a
          // half degree.
          Replaced(farm, "<SP_GrazeOption>0</SP_GrazeOption>",
                   "<SP_GrazeOption>4</SP_GrazeOption>" + ByMassAndDays("0.1", "0.1")),
          WithValue(WithValue(custom, "LAR_Tmn", "20"), "LAR_Topt", "20.5"),
          // A sheath three times as rich as its leaf and half a dying tissue's carbon given back keep
          // the richest tissue's protein below 0.95.
          WithValue(custom, "fNu_sheath_sf", "3"), WithValue(custom, "fNu_remob", "0.5;0.5;0.5;0.2;0.5;"),
          // The rotation's cutting dates at their most, with the paddocks of the dates the list gives:
          // once refused as "0 is outside 1..30" for the entries it does not give.
          WithRotationCuts(rotation, "54900", "2;")}) {
        std::string problem;
        EXPECT_EQ(TLoadCode::Loaded, Load(text, problem)) << problem;
    }
}

// A starting layer's organic carbon is weighed as the organic matter it is, at 0.45 carbon, against
// the soil's mass, as each simulated day weighs it: held to the soil's mass in carbon, a file whose
// top layer started at 60 % carbon, or whose dung with the layer's own carbon passed 45 % of its
// soil, loaded and stopped after its first day ("Run incomplete"). The ends load; a Single past them
// is refused, naming the element.
TEST_F(SimFileDomains, StartingOrganicMatterIsHeldToTheSoilAsTheDailyStopHoldsIt) {
    const std::string custom = testing::WithCustomSets(Example("dairy_farm.ztsx"));
    const std::string nutrient = "qxPaddock1/SoilNutrient/qxNutrient/Parameters/",
                      bulkDensity = " (element qxPaddock1/SoilWater/qxWater/SoilParameters/H_BD)";
    // The pools start at ppm (each of the three) at every depth, over litter and dung of the carbon given.
    const auto start = [&](const std::string& ppm, const std::string& litter, const std::string& dung) {
        const std::string pools = ppm + ";" + ppm + ";" + ppm + ";";
        return WithValue(
            WithValue(WithValue(WithValue(custom, "Cppm0_0", pools), "Cppm0_b", pools), "WLitter_0", litter),
            "WDung_0", dung);
    };
    const auto pools = [&](const char* carbon, const char* matter) {
        return std::string("the organic pools of layer 1 (0.025 m deep) would start with ") + carbon +
               " ppm of carbon, " + matter +
               " ppm of organic matter at 0.45 of its dry matter, more than the 1000000 ppm of a soil that "
               "is "
               "all organic matter: their carbon runs from Cppm0_0 at the surface to Cppm0_b below "
               "(element " +
               nutrient + "Cppm0_b) (element " + nutrient + "Cppm0_0)";
    };
    const auto surface = [&](const char* element, const char* litter, const char* dung, const char* own,
                             const char* matter) {
        return std::string("the litter's ") + litter + " and the dung's " + dung +
               " kg/m² of carbon, with the " + own + " kg/m² the top soil layer starts with, are " + matter +
               " kg/m² of organic matter at 0.45 of its dry matter, more than the 69 kg/m² of soil they "
               "decay "
               "into: 0.05 m of a bulk density of 1380 kg/m³" +
               bulkDensity + " (element " + nutrient + element + ")";
    };
    ExpectLoadsOrRefusals({
        {"pools of 45 % carbon", start("150000", "0", "0"), ""},
        {"pools a Single past 45 % carbon", start("150000.016", "0", "0"), pools("450000.047", "1000000.1")},
        {"pools of 60 % carbon", start("200000", "0", "0"), pools("600000", "1333333.33")},
        {"dung of 45 % of the top layer's soil", start("0", "0", "31.05"), ""},
        {"dung a Single past 45 %", start("0", "0", "31.0500011"),
         surface("WDung_0", "0", "31.05", "0", "69.0000025")},
        {"litter a Single past 45 %", start("0", "31.0500011", "0"),
         surface("WLitter_0", "31.05", "0", "0", "69.0000025")},
        {"dung and the layer's own carbon past 45 %", start("100000", "0.045", "14"),
         surface("WDung_0", "0.045", "14", "20.7", "77.2111118")},
    });
}

// The starting pools are held in the layers of the paddock's own soil, as the run holds them each day:
// a 30 cm soil under pools that pass 45 % carbon only below 2.8 m was refused, naming a layer 31
// (2.85 m deep) it does not have. The soil's deepest layer is held, and so is a deep soil's.
TEST_F(SimFileDomains, StartingPoolsAreHeldInTheSoilsOwnLayers) {
    const std::string nutrient = "qxPaddock1/SoilNutrient/qxNutrient/Parameters/";
    // The inert pool from 1000 ppm at the surface to 470000 below, half way at the depth given, on a
    // soil of the horizon depths given.
    const auto soil = [&](const char* depths, const std::string& half) {
        const std::string custom = testing::WithCustomSets(Example("dairy_farm.ztsx"));
        return WithValue(
            WithValue(WithValue(WithValue(custom, "Cppm0_0", "0;0;1000;"), "Cppm0_b", "0;0;470000;"),
                      "Cppm0_zh", "0.2;0.2;" + half + ";"),
            "HorizonDepths", depths);
    };
    const auto pools = [&](const char* layer, const char* carbon, const char* matter) {
        return std::string("the organic pools of layer ") + layer + " would start with " + carbon +
               " ppm of carbon, " + matter +
               " ppm of organic matter at 0.45 of its dry matter, more than the 1000000 ppm of a soil that "
               "is "
               "all organic matter: their carbon runs from Cppm0_0 at the surface to Cppm0_b below "
               "(element " +
               nutrient + "Cppm0_0) (element " + nutrient + "Cppm0_b)";
    };
    ExpectLoadsOrRefusals({
        {"a 30 cm soil whose pools pass 45 % below 2.8 m", soil("0.3;0.3;0.3;", "1"), ""},
        {"a 3 m soil whose pools pass 45 % below 2.8 m", soil("0.3;1;3;", "1"),
         pools("31 (2.85 m deep)", "450579", "1001286.67")},
        {"a 30 cm soil whose deepest layer passes 45 %", soil("0.3;0.3;0.3;", "0.075"),
         pools("5 (0.25 m deep)", "457669.906", "1017044.24")},
        {"a 20 cm soil over the depth where the pools pass 45 %", soil("0.2;0.2;0.2;", "0.075"), ""},
    });
}

// A horizon of the soil of no mass loaded and stopped on its first days, as roots decayed into it
// ("...more than the 0 kg/m² of soil"). No horizon the soil's layers take their bulk density from
// is lighter than 10 kg/m³, below the lightest soil, a bog's fresh moss; a horizon below the soil
// may hold any. The least loads; the Single below it is refused, naming the bulk density.
TEST_F(SimFileDomains, AHorizonOfTheSoilIsNoLighterThanAnySoil) {
    const std::string custom = testing::WithCustomSets(Example("dairy_farm.ztsx"));
    const auto soil = [&](const char* depths, const char* densities) {
        return WithValue(WithValue(custom, "HorizonDepths", depths), "H_BD", densities);
    };
    const auto lighter = [](const char* horizon, const char* density) {
        return std::string("horizon ") + horizon + "'s bulk density " + density +
               " is below 10 kg/m³, lighter than any soil (the lightest, the fresh moss over a bog, weighs "
               "about 20): a horizon of next to no mass holds none of the organic matter that decays into it "
               "(element qxPaddock1/SoilWater/qxWater/SoilParameters/H_BD)";
    };
    ExpectLoadsOrRefusals({
        {"deeper horizons of no mass", soil("0.2;1;2;", "1380;0;0;"), lighter("2", "0")},
        {"a top horizon a Single below the least", soil("0.2;1;2;", "9.99999905;1380;1380;"),
         lighter("1", "9.99999905")},
        {"a deepest horizon a Single below the least", soil("0.2;1;2;", "1380;1380;9.99999905;"),
         lighter("3", "9.99999905")},
        {"horizons at the least", soil("0.2;1;2;", "10;10;10;"), ""},
        {"horizons of no mass below a 30 cm soil", soil("0.3;0.3;0.3;", "1380;0;0;"), ""},
    });
}

// Two refusals at their exact ends. The air's pressure at the site, 101325 Pa x (1 - Patm_sf x
// elevation), must stay above 0: a fall of exactly 1 (Patm_sf 0.5 at 2 m, both exact in a Single)
// leaves 0 Pa, with a psychrometric constant of 0, and is refused; the Single below 0.5 leaves
// 0.006 Pa and loads. A fire's shares of the burnt carbon to the air, be_COx + be_CH4, may reach 1
// (no ash) but not pass it: shares of exactly 1 load, and shares whose sum is the next Single past 1
// (1 + 2^-23) are refused, naming both.
TEST_F(SimFileDomains, TheAirPressureAndAFiresSharesAreHeldAtTheirExactEnds) {
    const std::string farm = Example("dairy_farm.ztsx");
    // The site at 2 m: the SILO file's elevation takes the place of the section's.
    const fs::path climate = dir / "ruakura.silo.txt";
    const std::string atTwoMetres =
        Replaced(testing::ReadFileText(climate), " * Elevation:  40m", " * Elevation:   2m");
    std::ofstream(climate, std::ios::binary | std::ios::trunc) << atTwoMetres;
    const auto pressure = [&](const std::string& sf) {
        return Replaced(farm, "<elevation>40</elevation>",
                        "<elevation>40</elevation><Patm_sf>" + sf + "</Patm_sf>");
    };
    const auto fire = [&](const std::string& ch4, const std::string& cox) {
        return Replaced(farm, "</QXsim>",
                        "<FireParams><ImplementFire>TRUE</ImplementFire><be_CH4>" + ch4 +
                            "</be_CH4><be_COx>" + cox + "</be_COx></FireParams></QXsim>");
    };
    const float pastOne = std::nextafter(1.0f, 2.0f);
    const float methanePast = pastOne - 0.75f;  // exact: 0.25 + 2^-23
    ASSERT_EQ(static_cast<long double>(methanePast) + 0.75L, static_cast<long double>(pastOne));
    ExpectLoadsOrRefusals({
        {"a fall of exactly 1", pressure("0.5"),
         "0.5 a metre, at an elevation of 2 m (the SILO climate file's), is a fall of 1 of the air's "
         "pressure at sea level, which leaves it 0 Pa; the air's pressure, 101325 Pa x (1 - Patm_sf x "
         "elevation), must stay above 0 (element QXsim/ClimateParams/Patm_sf)"},
        {"a fall a Single short of 1", pressure(simfile::ValueText(std::nextafter(0.5f, 0.0f))), ""},
        {"shares of exactly 1", fire("0.25", "0.75"), ""},
        {"shares of exactly 1 in halves", fire("0.5", "0.5"), ""},
        {"shares a Single past 1", fire(simfile::ValueText(methanePast), "0.75"),
         "0.250000119, with be_COx 0.75 (element QXsim/FireParams/be_COx), sends more than all the carbon a "
         "fire burns to the air: the ash's share, 1 - be_COx - be_CH4, must not be below 0 (element "
         "QXsim/FireParams/be_CH4)"},
    });
}

// A day lays down at most k_Fg x W_Pmx of fat, which must stay within the most fat the set allows,
// the larger of its two fat ceilings: W_Fmx_opt = Wmx_opt x fFmx_opt and W_Fmx_mx = Wmx_opt x
// fFmx_mx x (1 - fFmx_opt) / (1 - fFmx_mx). Worked here for a cow of 600 kg mature, 30 % fat at its
// optimum and 3 kg of water a kg of protein (W_Pmx = 600 x 0.7 / 4 = 105 kg of protein): with fFmx_mx
// 0.45 the ceilings are 180 and 343.64 kg, the second the larger (a set whose fFmx_mx is not above
// its fFmx_opt, where the first would be, is refused). A k_Fg whose day lies between the two ceilings, just
// past the smaller or just inside the larger loads; one just past the larger is refused, naming k_Fg
// and the larger ceiling.
TEST_F(SimFileDomains, ADaysFatIsHeldToTheLargerOfTheTwoFatCeilings) {
    const std::string custom = testing::WithCustomSets(Example("dairy_farm.ztsx"));
    const std::string element = " (element qxAnimal/Parameters/k_Fg)";
    const double mature = 600, optimum = 0.3, water = 3, protein = mature * (1 - optimum) / (water + 1);
    for (const char* most : {"0.45"}) {
        SCOPED_TRACE(std::string("fFmx_mx ") + most);
        const double fatOpt = mature * optimum,
                     fatMx = mature * std::stod(most) * (1 - optimum) / (1 - std::stod(most));
        const double larger = std::max(fatOpt, fatMx), smaller = std::min(fatOpt, fatMx);
        ASSERT_GT(larger, smaller * 1.5);
        const std::string set = WithValue(
            WithValue(WithValue(WithValue(custom, "Wmx_opt", "600"), "fFmx_opt", "0.3"), "fFmx_mx", most),
            "W_H2P", "3");
        struct Day {
            const char* what;
            double fat;  // kg a day
            bool loads;
        };
        for (const Day& d : {Day{"between the ceilings", (smaller + larger) / 2, true},
                             Day{"just past the smaller", smaller * (1 + 1e-5), true},
                             Day{"just inside the larger", larger * (1 - 1e-5), true},
                             Day{"just past the larger", larger * (1 + 1e-5), false}}) {
            SCOPED_TRACE(d.what);
            const std::string value = simfile::ValueText(static_cast<float>(d.fat / protein));
            std::string problem;
            const TLoadCode code = Load(WithValue(set, "k_Fg", value), problem);
            if (d.loads) {
                EXPECT_EQ(TLoadCode::Loaded, code) << problem;
                continue;
            }
            EXPECT_EQ(TLoadCode::BadValue, code);
            EXPECT_EQ(0u, problem.find(value + " a day, on the mature protein W_Pmx of 105 kg")) << problem;
            EXPECT_TRUE(problem.ends_with(element)) << problem;
            // The ceiling it names is the larger.
            const std::string before = " kg of fat a day, past the ";
            const auto at = problem.find(before);
            if (at == std::string::npos) {
                ADD_FAILURE() << "no ceiling named: " << problem;
                continue;
            }
            const double named = std::strtod(problem.c_str() + at + before.size(), nullptr);
            EXPECT_NEAR(larger, named, 1e-6 * larger) << problem;
        }
    }
}

// A farm whose paddock switches or management option leave the run without the paddocks it
// needs loads, and its run is refused before it starts, naming the element.
TEST_F(SimFileDomains, ARunWithoutThePaddocksItNeedsIsRefusedNamingTheElement) {
    struct Case {
        const char* what;
        std::string text;
        const char* element;
    };
    const Case cases[] = {
        {"rotation with no paddock", WithValue(Example("dairy_rotation.ztsx"), "NoPaddocks", "0"),
         "QXsim/NoPaddocks/NoPaddocks"},
        {"cells never laid out", WithValue(Example("dairy_farm.ztsx"), "ManOption", "4"),
         "QXsim/Management/ManOption"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path file = dir / "case.ztsx";
        std::ofstream(file, std::ios::binary) << c.text;
        auto sim = model::TQXsim::Create(0);
        TSimFileLoader loader{rtl::FormatSettings::Invariant()};
        std::string modelText;
        ASSERT_EQ(TLoadCode::Loaded, loader.LoadSimFile(*sim, file.string(), modelText)) << loader.Problem();
        try {
            sim->Init();
            ADD_FAILURE() << "the run was set up";
        } catch (const model::ESimSetupError& e) {
            EXPECT_NE(std::string::npos, std::string(e.what()).find(c.element)) << e.what();
        }
    }
}

// Every preset, written as a custom set, holds values within the domains: a file that embeds
// one of the model's own sets is read.
TEST(SimFileDomainsPresets, EveryPresetWrittenAsACustomSetIsRead) {
    const rtl::FormatSettings fs = rtl::FormatSettings::Invariant();
    const auto read = [&](const std::string& xml, auto reader, auto& target) {
        auto doc = xml::NewXMLDocument();
        EXPECT_TRUE(doc->LoadFromXML_UTF8(xml));
        TFileProps props;
        try {
            EXPECT_EQ(0, reader(doc->DocumentElement(), props, target, fs));
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
    };
    for (const int kind : {model::kPlantKindPasture, model::kPlantKindCrop})
        for (int type = 1; type < static_cast<int>(model::PlantNames(kind, false).size()); ++type) {
            SCOPED_TRACE("plant kind " + std::to_string(kind) + " type " + std::to_string(type));
            std::unique_ptr<model::TQXPlant> plant;
            read(testing::PlantSetXml(model::TQXPlant(type, kind)), ReadPlantSet, plant);
        }
    model::TQXwater anyWater(1);
    for (int type = 1; type < static_cast<int>(anyWater.Names().size()); ++type) {
        SCOPED_TRACE("water " + std::to_string(type));
        read(testing::WaterSetXml(model::TQXwater(type)), ReadWaterSet, anyWater);
    }
    model::TQXnutrient anyNutrient(1);
    for (int type = 1; type < static_cast<int>(anyNutrient.Names().size()); ++type) {
        SCOPED_TRACE("nutrient " + std::to_string(type));
        read(testing::NutrientSetXml(model::TQXnutrient(type)), ReadNutrientSet, anyNutrient);
    }
    for (int type = 1; type <= model::kAnimalCategories; ++type) {
        SCOPED_TRACE("animal " + std::to_string(type));
        model::TQXanimal animal(1);
        read(testing::AnimalSetXml(model::TQXanimal(type)), ReadAnimalSet, animal);
    }
}

// The document read as the loader reads it, without its climate, into the simulation: "" or the
// refusal.
std::string ReadDocument(const xml::IXMLDocument& doc, testing::LoadedExample& into) {
    try {
        testing::LoadSimulationDocumentInto(into, doc);
        return "";
    } catch (const std::exception& e) {
        return e.what();
    }
}

// The node of the document whose path matches the pattern, or null.
xml::TXMLNode* FindElement(xml::TXMLNode* n, const std::regex& pattern) {
    for (xml::TXMLNode* c = n->FirstChild(); c != nullptr; c = c->NextSibling()) {
        if (c->NodeType() != xml::ntElement) continue;
        if (std::regex_match(simfile::PathOf(c), pattern)) return c;
        if (xml::TXMLNode* found = FindElement(c, pattern)) return found;
    }
    return nullptr;
}

// Every Single element of the readers' tables, written at each end of its domain as a file writes
// it (and at the least a value above 0 may be), loads: none is refused as outside its domain. The
// area's least, 1e-06, once was, its check made on the value rounded to a Single against the end
// unrounded. Each element is first shown to be read: a value far past its domain is refused naming
// it.
TEST(SimFileDomainEnds, EveryEndOfEverySingleElementLoads) {
    const fs::path source(ZELTO_SOURCE_DIR);
    // A file that holds every element the readers know, and one of an early build for the elements
    // only such a build has.
    const xml::IXMLDocument bases[] = {testing::Load(source / "app/tests/data/field_coverage.ztsx"),
                                       testing::Load(source / "examples/old_build_rotation.ztsx")};
    testing::LoadedExample loaded;
    for (const auto& base : bases) ASSERT_EQ("", ReadDocument(base, loaded));
    const auto written = [](double v) {
        char t[32];
        std::snprintf(t, sizeof t, "%.9g", v);
        return std::string(t);
    };
    int singles = 0;
    std::vector<std::string> unread;
    for (const simfile::NumericElement& e : simfile::NumericElements()) {
        if (e.whole) continue;
        ++singles;
        const std::regex pattern("(.*/)?" + std::regex_replace(e.path, std::regex("#"), "[0-9]+"));
        bool read = false;
        for (const auto& doc : bases) {
            xml::TXMLNode* node = FindElement(doc->DocumentElement(), pattern);
            if (node == nullptr) continue;
            // Every list below the element (the three of a pool table) takes the value, each entry.
            std::vector<xml::TXMLNode*> lists;
            testing::LeafElements(node, lists);
            std::vector<std::u16string> original;
            for (xml::TXMLNode* list : lists) original.push_back(list->Text());
            const auto set = [&](const std::string& value) {
                for (std::size_t i = 0; i < lists.size(); ++i) {
                    const std::string text = rtl::Utf16ToUtf8(original[i]);
                    const auto entries = std::count(text.begin(), text.end(), ';');
                    std::string v = entries == 0 ? value : "";
                    for (long k = 0; k < entries; ++k) v += value + ";";
                    lists[i]->SetText(rtl::Utf8ToUtf16(v));
                }
                return ReadDocument(doc, loaded);
            };
            const std::string past = set("3.4e38");
            std::smatch named;
            read = std::regex_search(past, named, std::regex(" is outside .*\\(element ([^)]*)\\)$")) &&
                   std::regex_match(named[1].str(), pattern);
            if (read) {
                for (const double end : {e.domain.lo, e.domain.hi, e.domain.leastPositive}) {
                    if (end == 0 && e.domain.lo != 0 && e.domain.hi != 0) continue;
                    const std::string refusal = set(written(end));
                    EXPECT_EQ(std::string::npos, refusal.find(" is outside "))
                        << e.path << " = " << end << ": " << refusal;
                    EXPECT_EQ(std::string::npos, refusal.find(" is neither "))
                        << e.path << " = " << end << ": " << refusal;
                }
            }
            for (std::size_t i = 0; i < lists.size(); ++i) lists[i]->SetText(original[i]);
            if (read) break;
        }
        if (!read) unread.push_back(e.path);
    }
    EXPECT_GT(singles, 300);
    std::string names;
    for (const std::string& path : unread) names += " " + path;
    EXPECT_EQ("", names) << "not read where a base holds them";
}

}  // namespace
}  // namespace app

namespace app {
namespace {

// Domains whose ends are physical, pinned: a value on each end (as a file writes the Single) loads,
// and the next Single past it is refused naming the element and the domain. The ash's share given
// back is a fraction; no soil is denser than its particles; milk of sheep and cattle weighs 1.027 to
// 1.040 kg/L.
TEST(SimFileDomainEnds, PhysicalEndsArePinned) {
    struct Pinned {
        const char* path;  // as the readers' tables give it
        float lo, hi;
        const char* domain;
    };
    const Pinned pinned[] = {
        {"QXsim/FireParams/gam_ash", 0, 1, "0..1"},
        {"qxWater/SoilParameters/H_BD", 0, 2650, "0..2650"},
        {"qxAnimal/Parameters/rho_milk", 1.02f, 1.05f, "1.02..1.05"},
        // Ash joins organic matter, no richer in N than in carbon; no leaf thinner than 10 g/m² of
        // dry matter; the heats of combustion of protein and fat; an air that grasses grow in.
        {"QXsim/FireParams/fN_ash", 0, 1, "0..1"},
        {"qxPlant/Parameters/sigma_ref", 0, 222.222214f, "0..222.22222"},
        {"qxAnimal/Parameters/E_P", 22, 25, "22..25"},
        {"qxAnimal/Parameters/E_F", 37, 40, "37..40"},
        {"QXsim/ClimateParams/CO2_const_value", 100, 10000, "100..10000"},
    };
    const xml::IXMLDocument doc =
        testing::Load(fs::path(ZELTO_SOURCE_DIR) / "app/tests/data/field_coverage.ztsx");
    testing::LoadedExample loaded;
    ASSERT_EQ("", ReadDocument(doc, loaded));
    const auto written = [](double v) {
        char t[32];
        std::snprintf(t, sizeof t, "%.9g", v);
        return std::string(t);
    };
    const std::vector<simfile::NumericElement> elements = simfile::NumericElements();
    for (const Pinned& p : pinned) {
        SCOPED_TRACE(p.path);
        const auto e = std::find_if(elements.begin(), elements.end(), [&](const simfile::NumericElement& n) {
            return n.path.ends_with(p.path);
        });
        ASSERT_NE(elements.end(), e) << "not in the readers' tables";
        const std::regex pattern("(.*/)?" + std::regex_replace(e->path, std::regex("#"), "[0-9]+"));
        xml::TXMLNode* node = FindElement(doc->DocumentElement(), pattern);
        ASSERT_NE(nullptr, node);
        std::vector<xml::TXMLNode*> lists;
        testing::LeafElements(node, lists);
        std::vector<std::u16string> original;
        for (xml::TXMLNode* list : lists) original.push_back(list->Text());
        const auto load = [&](float value) {
            for (std::size_t i = 0; i < lists.size(); ++i) {
                const std::string text = rtl::Utf16ToUtf8(original[i]);
                const auto entries = std::count(text.begin(), text.end(), ';');
                std::string v = entries == 0 ? written(value) : "";
                for (long k = 0; k < entries; ++k) v += written(value) + ";";
                lists[i]->SetText(rtl::Utf8ToUtf16(v));
            }
            return ReadDocument(doc, loaded);
        };
        const float below = std::nextafter(p.lo, -HUGE_VALF), above = std::nextafter(p.hi, HUGE_VALF);
        for (const float inside : {p.lo, p.hi}) {
            EXPECT_EQ(std::string::npos, load(inside).find(" is outside ")) << inside;
        }
        for (const float outside : {below, above}) {
            const std::string refusal = load(outside);
            EXPECT_NE(std::string::npos, refusal.find(" is outside " + std::string(p.domain) + " (element "))
                << outside << ": " << refusal;
            EXPECT_NE(std::string::npos, refusal.find(p.path)) << refusal;
        }
        for (std::size_t i = 0; i < lists.size(); ++i) lists[i]->SetText(original[i]);
    }
}

}  // namespace
}  // namespace app
