// Paddock elements, embedded parameter sets, the animal set, and the initial-conditions file.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>

#include "app/pdk_ic_profiles.h"
#include "app/sim_reader_fields.h"
#include "app/tests/batch_model_test_support.h"
#include "app/tests/sim_reader_test_support.h"
#include "model/plant_params.h"
#include "platform/os/testing/temp_folder.h"

namespace app {
namespace {

using testing::ChildOf;
using testing::Parse;
using testing::Root;

const rtl::FormatSettings kFs = rtl::FormatSettings::Invariant();

std::string Props(const std::string& version, const std::string& name = "P") {
    return "<Properties><Model>Zelto</Model><Version>" + version + "</Version><Author>A</Author><Name>" +
           name + "</Name></Properties>";
}

class PaddockRead : public ::testing::Test {
protected:
    std::unique_ptr<model::TQXsim> sim = model::TQXsim::Create(0);
    model::TQXPaddock paddock{sim->Climate.get()};
    TFileProps pdkProps{"", "5.8.2.145", "", ""};
    TPlantSetProps plantProps;
    TFileProps waterProps, nutrientProps;

    int Read(const std::string& body) {
        auto doc = Parse("<qxPaddock1>" + body + "</qxPaddock1>");
        return ReadPaddock(Root(doc), pdkProps, plantProps, waterProps, nutrientProps, paddock, kFs);
    }
    static std::string Body(const std::string& version, const std::string& plants,
                            const std::string& water = "<WaterType>2</WaterType>") {
        return Props(version) +
               "<Parameters><area>3.5</area><incination>0.07</incination></Parameters><Plants>" + plants +
               "</Plants><SoilWater>" + water + "</SoilWater>";
    }
};

TEST_F(PaddockRead, RequiredBlocksAndTypes) {
    const float area = paddock.Params().area;
    EXPECT_EQ(Read(Props("5.8.2.145") + "<Parameters><area>1</area></Parameters><Plants/>"), 3);
    EXPECT_EQ(paddock.Params().area, area);
    // A slot, soil water or soil nutrient without its type is refused before anything changes.
    EXPECT_EQ(Read(Body("5.8.2.145", "<Plant1><Implement>TRUE</Implement><PlantKind>0</PlantKind></Plant1>")),
              3);
    EXPECT_EQ(Read(Body("5.8.2.145", "", "")), 3);
    EXPECT_EQ(Read(Body("5.8.2.145", "") + "<SoilNutrient><qxNutrient/></SoilNutrient>"), 3);
    EXPECT_EQ(paddock.Params().area, area);
    EXPECT_EQ(
        Read(Body(
            "5.8.2.145",
            "<Plant1><PlantType>3</PlantType><Implement>TRUE</Implement><PlantKind>0</PlantKind></Plant1>")),
        0);
    EXPECT_FLOAT_EQ(paddock.Params().area, 3.5f);
    EXPECT_FLOAT_EQ(paddock.Params().inclination, 0.07f);
    EXPECT_EQ(paddock.Plant(1).PlantType(), 3);
    EXPECT_EQ(paddock.Plant(1).Params(), model::DefaultPlantParams(model::kPlantKindPasture, 3));
    EXPECT_TRUE(paddock.GetImplement_ps()[1]);
    EXPECT_EQ(paddock.Water().WaterType(), 2);
}

TEST_F(PaddockRead, RenumberingAndTheKindElementFollowTheBuilds) {
    // The kind element follows the build held before the paddock's own Properties (140 here);
    // the renumbering follows the paddock's own version (60).
    pdkProps.vst = "5.8.2.140";
    EXPECT_EQ(Read(Body("5.0.0.60",
                        "<Plant1><PlantType>7</PlantType><PlantKind>1</PlantKind></Plant1>"
                        "<Crop1><PlantType>1</PlantType><PlantPasture>FALSE</PlantPasture></Crop1>")),
              0);
    EXPECT_EQ(paddock.Plant(1).PlantType(), 7);
    EXPECT_EQ(paddock.Plant(1).PlantKind(), model::kPlantKindPasture);
    EXPECT_EQ(paddock.Plant(6).PlantKind(), model::kPlantKindCrop);
    EXPECT_EQ(pdkProps.vst, "5.0.0.60");
    pdkProps.vst = "5.0.0.141";
    EXPECT_EQ(Read(Body("5.8.2.145", "<Crop1><PlantType>1</PlantType><PlantKind>1</PlantKind></Crop1>")), 0);
    EXPECT_EQ(paddock.Plant(6).PlantKind(), model::kPlantKindCrop);
    // Missing the kind where the build calls for it: refused.
    EXPECT_EQ(Read(Body("5.8.2.145", "<Crop1><PlantType>1</PlantType></Crop1>")), 3);
}

TEST_F(PaddockRead, TypesOutsideThePresetsAreRefused) {
    struct Case {
        const char* slot;
        const char* path;
    };
    for (const Case c :
         {Case{"<Plant1><PlantType>16</PlantType><PlantKind>0</PlantKind></Plant1>",  // 16 at build 70: 18
               "Plants/Plant1/PlantType"},
          Case{"<Crop1><PlantType>9</PlantType><PlantKind>1</PlantKind></Crop1>",
               "Plants/Crop1/PlantType"}}) {
        pdkProps.vst = "5.8.2.145";
        try {
            Read(Body("5.0.0.70", c.slot));
            ADD_FAILURE() << c.slot;
        } catch (const ESimFileError& e) {
            EXPECT_EQ(e.Path(), c.path);
        }
    }
    pdkProps.vst = "5.8.2.145";
    EXPECT_THROW(Read(Body("5.8.2.145", "", "<WaterType>9</WaterType>")), ESimFileError);
    EXPECT_THROW(Read(Body("5.8.2.145", "") + "<SoilNutrient><NutrientType>4</NutrientType></SoilNutrient>"),
                 ESimFileError);
    // A version whose build part does not convert stops the renumbering with the Version's path.
    try {
        Read(Body("5.8.2.x", "<Plant1><PlantType>3</PlantType><PlantKind>0</PlantKind></Plant1>"));
        ADD_FAILURE();
    } catch (const ESimFileError& e) {
        EXPECT_EQ(e.Path(), "Properties/Version");
    }
}

std::string PlantSet(const std::string& version, const std::string& extra) {
    return "<qxPlant>" + Props(version, "My grass") +
           "<Notes><Notes>from the trial</Notes></Notes>"
           "<PlantType><PlantKind>0</PlantKind><PlantPasture>FALSE</PlantPasture><CropKind>2</"
           "CropKind><C3>TRUE</C3>"
           "<Annual>TRUE</Annual><Legume>TRUE</Legume></PlantType>"
           "<PLeafParameters><Pm_ref>1.5</Pm_ref><Q10_Rd>2.5</Q10_Rd></PLeafParameters>"
           "<Parameters><Wsh_0>0.25</Wsh_0><transp_loops>3</transp_loops><dy_maturity>65535</dy_maturity>"
           "<GrazePref_live>0.5</GrazePref_live><fNu_leaf_opt>0.4;0.05;</fNu_leaf_opt>" +
           extra + "</Parameters></qxPlant>";
}

TEST_F(PaddockRead, EmbeddedPlantSetAndItsGates) {
    EXPECT_EQ(Read(Body("5.8.2.145", "<Plant2><PlantType>0</PlantType><PlantKind>0</PlantKind>" +
                                         PlantSet("5.8.2.140", "<vernalize>TRUE</vernalize>") + "</Plant2>")),
              0);
    const auto& p = paddock.Plant(2);
    EXPECT_EQ(p.PlantType(), 0);
    EXPECT_EQ(p.PlantKind(), model::kPlantKindPasture);  // build 140 reads PlantKind, not PlantPasture
    EXPECT_EQ(p.Names()[0], "My grass");
    EXPECT_EQ(p.Notes(), "from the trial");
    EXPECT_EQ(p.CropKind(), 2);
    EXPECT_TRUE(p.C3());
    EXPECT_TRUE(p.Annual());
    EXPECT_TRUE(p.Legume());
    EXPECT_FLOAT_EQ(p.Pleaf->Params().Pm_ref, 1.5f);
    EXPECT_FLOAT_EQ(p.Pleaf->Params().Q10_Rd, 2.5f);
    EXPECT_FLOAT_EQ(p.Params().Wsh_0, 0.25f);
    EXPECT_EQ(p.Params().transp_loops, 3);
    EXPECT_FLOAT_EQ(p.Params().GrazePref_live, 0.5f);
    EXPECT_TRUE(p.Params().vernalize);
    EXPECT_FLOAT_EQ(p.Params().fNu_leaf_opt[model::elN], 0.05f);
    EXPECT_EQ(plantProps[2].vst, "5.8.2.140");

    EXPECT_EQ(Read(Body("5.8.2.145", "<Plant2><PlantType>0</PlantType><PlantKind>0</PlantKind>" +
                                         PlantSet("5.8.2.107", "") + "</Plant2>")),
              0);
    EXPECT_FLOAT_EQ(paddock.Plant(2).Params().GrazePref_live, 1.0f);
    EXPECT_EQ(paddock.Plant(2).PlantKind(), model::kPlantKindCrop);  // build 107 reads PlantPasture
}

TEST_F(PaddockRead, EmbeddedWaterAndNutrientSets) {
    const std::string water = "<WaterType>0</WaterType><qxWater>" + Props("1.2.0.200", "Loam") +
                              "<SoilParameters><HorizonDepths>0.2;0.5;1.2;</HorizonDepths></SoilParameters>"
                              "<Parameters><H_th_fc>0.3;0.32;</H_th_fc><m_Litter_mx>0.002</m_Litter_mx>"
                              "<disp_coeff>0.75</disp_coeff></Parameters></qxWater>";
    const float disp = paddock.Water().Params().disp_coeff;
    EXPECT_EQ(Read(Body("5.8.2.145", "", water) + "<SoilNutrient><NutrientType>0</NutrientType><qxNutrient>" +
                   Props("5.8.2.145", "Rich") +
                   "<Parameters><lam_P>0.25</lam_P><Cppm0_b>1;2;3;</Cppm0_b>"
                   "<fNuOrg_0><PoolSlow><el>1;0.1;0.01;0.01;0.01;</el></PoolSlow></fNuOrg_0></Parameters>"
                   "</qxNutrient></SoilNutrient>"),
              0);
    EXPECT_FLOAT_EQ(paddock.Water().SoilParams().HorizonDepths[2], 0.5f);
    EXPECT_FLOAT_EQ(paddock.Water().Params().H_th_fc[2], 0.32f);
    EXPECT_FLOAT_EQ(paddock.Water().Params().m_litter_mx, 0.002f);
    EXPECT_EQ(paddock.Water().Params().disp_coeff, disp);  // minor number 2: not read
    EXPECT_EQ(waterProps.vst, "1.2.0.200");
    EXPECT_FLOAT_EQ(paddock.Nutrient().Params().lam_p, 0.25f);
    EXPECT_FLOAT_EQ(paddock.Nutrient().Params().Cppm0_b[model::Inert], 3);
    EXPECT_FLOAT_EQ(paddock.Nutrient().Params().fNuOrg_0[model::Slow][model::elN], 0.1f);
    EXPECT_EQ(paddock.Nutrient().Params().fNuOrg_0[model::Fast][model::elC], 0);
    EXPECT_EQ(paddock.Nutrient().Names()[0], "Rich");

    std::string newer = water;
    newer.replace(newer.find("1.2.0.200"), 9, "1.3.0.0");
    EXPECT_EQ(Read(Body("5.8.2.145", "", newer)), 0);
    EXPECT_FLOAT_EQ(paddock.Water().Params().disp_coeff, 0.75f);
}

TEST(SixteenBitFields, KeepTheLowBitsAndDefaultToTheCurrentValue) {
    auto doc = Parse("<r><dy>65537</dy><neg>-1</neg></r>");
    const simfile::ReadContext ctx{kFs, 0};
    std::uint16_t v = 9;
    simfile::ReadValue(Root(doc), "absent", v, ctx);
    EXPECT_EQ(v, 9);
    simfile::ReadValue(Root(doc), "dy", v, ctx);
    EXPECT_EQ(v, 1);
    simfile::ReadValue(Root(doc), "neg", v, ctx);
    EXPECT_EQ(v, 65535);
}

TEST(AnimalSetRead, PresetsEmbeddedSetsAndRefusals) {
    TFileProps fp;
    model::TQXanimal animal(1);
    auto read = [&](const std::string& body) {
        auto doc = Parse("<qxAnimal>" + body + "</qxAnimal>");
        return ReadAnimalSet(Root(doc), fp, animal, kFs);
    };
    EXPECT_EQ(read("<AnimalType>2</AnimalType><Parameters><Wb>1</Wb></Parameters>"), 0);
    model::TQXanimal cattle(2);
    EXPECT_EQ(animal.AnimalType(), 2);
    EXPECT_FLOAT_EQ(animal.Params().Wb, cattle.Params().Wb);
    EXPECT_EQ(read("<Parameters><Wb>1</Wb></Parameters>"), 3);
    EXPECT_EQ(read("<AnimalType>0</AnimalType>"), 3);
    EXPECT_EQ(animal.AnimalType(), 2);
    EXPECT_THROW(read("<AnimalType>4</AnimalType>"), ESimFileError);
    EXPECT_THROW(
        read("<AnimalType>0</AnimalType>" + Props("5.8.2.145") + "<CoreAnimalType>4</CoreAnimalType>"),
        ESimFileError);
    // Build 77: "muB" is closed; build 87 opens "dig_ref".
    const std::string params =
        "<Parameters><Wb>8</Wb><muB>0.123</muB><dig_ref>0.654</dig_ref><lact_days>250</lact_days>"
        "<fNu_milk>0.07;0.006;</fNu_milk></Parameters>";
    model::TQXanimal user(0);
    EXPECT_EQ(read("<AnimalType>0</AnimalType>" + Props("5.8.2.77") + params), 0);
    EXPECT_EQ(animal.AnimalType(), 0);
    EXPECT_EQ(animal.CoreAnimalType(), 0);  // no CoreAnimalType: the type itself
    EXPECT_FLOAT_EQ(animal.Params().Wb, 8);
    EXPECT_EQ(animal.Params().lact_days, 250);
    EXPECT_EQ(animal.Params().muB, user.Params().muB);
    EXPECT_EQ(animal.Params().dig_ref, user.Params().dig_ref);
    EXPECT_EQ(fp.vst, "5.8.2.77");
    EXPECT_EQ(read("<AnimalType>0</AnimalType>" + Props("5.8.2.87") + params), 0);
    EXPECT_FLOAT_EQ(animal.Params().muB, 0.123f);
    EXPECT_FLOAT_EQ(animal.Params().dig_ref, 0.654f);
}

class PdkVarsIC : public ::testing::Test {
protected:
    os::testing::TTempFolder folder{"zelto_ic"};
    const std::filesystem::path dir = folder.Path();
    model::TPdkVars_IC ic;
    void SetUp() override {
        ic.NoLayers_stored = 7;
        ic.WaterVars_IC.m_surface = 9;
        ic.NuVars_IC.kLitter = 9;
        ic.NuVars_IC.WOrg[model::Slow][model::elN][6] = 9;
    }
    bool Load(const std::string& text) {
        const auto file = dir / "ic.pdkx";
        std::ofstream(file) << text;
        return LoadPdkVarsICFile(file.string(), ic, kFs);
    }
};

// A stored state must hold every value, as many as its layers call for, each within its domain:
// anything less would start the paddocks from zeros (no water, no soil carbon), and anything
// outside would run "Done" with impossible results. The refusal names the element and the domain.
TEST_F(PdkVarsIC, ValuesOutsideTheirDomainsOrCountsAreRefusedNamingTheElement) {
    const auto file = testing::ExamplesDir() / "initial_conditions.pdkx";
    std::string example(std::filesystem::file_size(file), '\0');
    std::ifstream(file, std::ios::binary).read(example.data(), static_cast<std::streamsize>(example.size()));
    // The text with the first `from` (which must be there) replaced by `to`.
    const auto replaced = [](const std::string& text, const std::string& from, const std::string& to) {
        const auto at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? text : text.substr(0, at) + to + text.substr(at + from.size());
    };
    const auto with = [&](const std::string& from, const std::string& to) {
        return replaced(example, from, to);
    };
    // The example with the first value of a list replaced.
    const auto first = [&](const std::string& list, const std::string& value) {
        const auto open = example.find("<" + list + ">") + list.size() + 2;
        return example.substr(0, open) + value + example.substr(example.find(';', open));
    };
    const std::string water = "qxPdkVars_IC/WaterVars_IC/", nu = "qxPdkVars_IC/NuVars_IC/";
    struct Case {
        const char* what;
        std::string text;
        std::string path;
        std::string reason;
    };
    const Case cases[] = {
        {"a band past the moisture scale", with("<th_sf_coeff>2;", "<th_sf_coeff>7;"), water + "th_sf_coeff",
         "value 1 of the list: 7 is not a band of the moisture scale, 0 to 3"},
        {"a position far below its band", with("<th_sf>0;0.8965361;", "<th_sf>0;-3.4e38;"), water + "th_sf",
         "value 2 of the list: -3.4e+38 is not a position within its band, 0 to 1"},
        {"a negative organic pool", with("<WOrg_0_C>0.95207804;", "<WOrg_0_C>-1;"), nu + "fast_el_C/WOrg_0_C",
         "value 1 of the list: -1 is not an organic pool of 0 to 1000 kg/m²"},
        {"a mineral pool past the ceiling", first("WInorg_2_csNH4", "1001"),
         nu + "patch_p_csNH4/WInorg_2_csNH4",
         "value 1 of the list: 1001 is not a mineral pool of 0 to 1000 kg/m²"},
        {"ponded water past a metre", with("<m_surface>0<", "<m_surface>1.5<"), water + "m_surface",
         "1.5 is not a depth of water, 0 to 1 m"},
        {"a decay rate above one a day", with("<kLitter>0.015310059<", "<kLitter>2<"), nu + "kLitter/kLitter",
         "2 is not a decay rate, 0 to 1 a day"},
        {"fewer values than the layers", with("<WOrg_1_N>0.13469945;", "<WOrg_1_N>"),
         nu + "slow_el_N/WOrg_1_N", "21 values; expected 22 for 22 stored layers (NoLayers_stored)"},
        {"more values than the layers", with("<WOrg_2_C>", "<WOrg_2_C>0.2;"), nu + "inert_el_C/WOrg_2_C",
         "23 values; expected 22 for 22 stored layers (NoLayers_stored)"},
        {"fewer layers declared than given", with("<NoLayers_stored>22<", "<NoLayers_stored>20<"),
         water + "th_sf_coeff", "22 values; expected 20 for 20 stored layers (NoLayers_stored)"},
        {"an element's values short of its five", with("<WLitter>0.0117748305;", "<WLitter>"), nu + "WLitter",
         "4 values; expected 5 for 22 stored layers (NoLayers_stored)"},
        {"no layers", with("<NoLayers_stored>22<", "<NoLayers_stored>0<"), "qxPdkVars_IC/NoLayers_stored",
         "0 is not a number of layers, 1 to 32"},
        {"an empty state", "<r><qxPdkVars_IC/></r>", "qxPdkVars_IC/NoLayers_stored",
         "missing; a stored paddock state holds every value"},
        {"the layer count alone", "<r><qxPdkVars_IC><NoLayers_stored>10</NoLayers_stored></qxPdkVars_IC></r>",
         "qxPdkVars_IC/WaterVars_IC", "missing; a stored paddock state holds every value"},
        {"kF outside its wrapper", replaced(with("<kF><kF>", "<kF>"), "</kF></kF>", "</kF>"), nu + "kF/kF",
         "missing; a stored paddock state holds every value"},
        // No nutrient above its carbon, as the simulation file holds the ratios: litter N above its
        // C decayed into NH4 of -8,562 ppm.
        {"litter N above its carbon",
         with("<WLitter>0.0117748305;0.0009406619;", "<WLitter>0.0117748305;0.1;"), nu + "WLitter",
         "value 2 of the list: 0.1 is above the carbon, value 1 of the list, 0.0117748305; "
         "no nutrient is more than its carbon"},
        {"dung S above its carbon",
         with("<WDung>0.12479019;0.003527771;0;0;", "<WDung>0.12479019;0.003527771;0;0.2;"), nu + "WDung",
         "value 4 of the list: 0.2 is above the carbon, value 1 of the list, 0.12479019; "
         "no nutrient is more than its carbon"},
        {"a layer's slow N above its carbon", first("WOrg_1_N", "5"), nu + "slow_el_N/WOrg_1_N",
         "value 1 of the list: 5 is above its layer's carbon 1.5409695 (element "
         "qxPdkVars_IC/NuVars_IC/slow_el_C/WOrg_1_C); no nutrient is more than its carbon"},
        // As the simulation file's ratios: organic N of 1e-45 overflowed the pool's C:N on the first
        // day ("Run incomplete: Floating point overflow in the simulated day", naming nothing).
        {"a layer's fast N just above 0", first("WOrg_0_N", "1e-45"), nu + "fast_el_N/WOrg_0_N",
         "value 1 of the list: 1e-45 is above 0 but below 0.001 of its layer's carbon 0.95207804 "
         "(element "
         "qxPdkVars_IC/NuVars_IC/fast_el_C/WOrg_0_C); no organic pool has a C:N above 1000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const model::TPdkVars_IC before = ic;
        try {
            Load(c.text);
            ADD_FAILURE() << "read without a word";
        } catch (const ESimFileError& e) {
            EXPECT_EQ(e.Path(), c.path);
            EXPECT_EQ(e.Reason().substr(0, c.reason.size()), c.reason);
            EXPECT_NE(e.Reason().find("in the initialisation file " + (dir / "ic.pdkx").string()),
                      std::string::npos)
                << e.Reason();
        }
        EXPECT_EQ(ic.NoLayers_stored, before.NoLayers_stored);  // the record is left as it was
        EXPECT_EQ(ic.WaterVars_IC.m_surface, before.WaterVars_IC.m_surface);
    }
    // The example itself, and its values at the bounds of their domains, are taken.
    EXPECT_TRUE(Load(example));
    EXPECT_TRUE(Load(with("<th_sf_coeff>2;", "<th_sf_coeff>0;")));
    EXPECT_TRUE(Load(with("<th_sf>0;0.8965361;", "<th_sf>0;1;")));
    EXPECT_TRUE(Load(
        replaced(with("<WOrg_0_C>0.95207804;", "<WOrg_0_C>1000;"), "<WOrg_0_N>0.09981651;", "<WOrg_0_N>1;")));
    EXPECT_EQ(ic.NuVars_IC.WOrg[model::Fast][model::elC][1], 1000);
    EXPECT_TRUE(Load(first("WOrg_2_N", "0")));  // a pool of no N
}

// A stored state read by the simulation of the dairy farm, checked against the soil of its paddock:
// "" or the refusal.
std::string FitsTheDairySoil(const std::string& state) {
    auto doc = Parse(state);
    model::TPdkVars_IC ic{};
    ReadPdkVarsIC(ChildOf(Root(doc), "qxPdkVars_IC"), ic, kFs);
    const auto farm = testing::LoadExample("dairy_farm.ztsx");
    farm->sim->SetPdkVars_IC(ic);
    try {
        CheckPdkVarsICFitsSoils(*farm->sim, "state.pdkx");
        return "";
    } catch (const ESimFileError& e) {
        return e.Reason() + " (element " + e.Path() + ")";
    }
}

// Each of these states ended "Done": dung N of 1,000 kg/ha over its C of 1,248 kg/ha with
// volatilisation of -753.6 g N/ha a day and NH4 of -232 ppm, dung of 1000 kg/m² of each element
// with an annual volatilisation of -853,700 kg N/ha, and 1000 kg/m² of fast C in the first layer
// with a soil C of 727 % in its 10 cm. Each is refused against the paddock's soil (the first layer
// 0.05 m of 1380 kg/m³), naming the element.
TEST(PdkVarsICSoils, StatesNoSoilOfTheRunCanHoldAreRefusedNamingTheElement) {
    const std::string example = testing::ReadFileText(testing::ExamplesDir() / "initial_conditions.pdkx");
    // The example with the first value of a list (which must be there) replaced.
    const auto first = [&](const std::string& list, const std::string& value) {
        const auto open = example.find("<" + list + ">") + list.size() + 2;
        return example.substr(0, open) + value + example.substr(example.find(';', open));
    };
    const auto whole = [&](const std::string& list, const std::string& values) {
        const auto open = example.find("<" + list + ">") + list.size() + 2;
        return example.substr(0, open) + values + example.substr(example.find("</" + list + ">", open));
    };
    // The state with the first value of a list replaced: the N of a first layer given much carbon, at
    // the least ratio of N to C a pool may hold, a thousandth.
    const auto firstOf = [](std::string state, const std::string& list, const std::string& value) {
        const auto open = state.find("<" + list + ">") + list.size() + 2;
        return state.replace(open, state.find(';', open) - open, value);
    };
    const std::string nu = "qxPdkVars_IC/NuVars_IC/",
                      inFile = "; in the initialisation file state.pdkx (element ",
                      soil = "the 69 kg/m² of soil in layer 1 of paddock 1 (0.05 m of 1380 kg/m³)";
    // The layer's organic carbon and the organic matter it is, at 0.45 carbon.
    const auto carbon = [](const std::string& c, const std::string& matter) {
        return c +
               " kg/m² of organic carbon in the layer's pools and in the litter and dung that decay into "
               "it, " +
               matter + " kg/m² of organic matter at 0.45 of its dry matter, is more than ";
    };
    const auto decay = [](const std::string& yield) {
        return "0.208333313, which is fNuBM 0.125 over " + yield +
               " 0.600000024: past it, its decay takes mineral N the soil may not have (paddock 1's soil "
               "nutrients)";
    };
    struct Case {
        const char* what;
        std::string state;
        std::string refusal;
    };
    const Case cases[] = {
        {"dung N of 1000 kg/ha over its C of 1248 kg/ha", whole("WDung", "0.12479019;0.1;0;0;0;"),
         "value 2 of the list: N 0.1 over its carbon 0.12479019 is an N:C of 0.80134505, above " +
             decay("Y_Dung") + inFile + nu + "WDung)"},
        {"dung of 1000 kg/m² of each element", whole("WDung", "1000;1000;1000;1000;1000;"),
         "value 2 of the list: N 1000 over its carbon 1000 is an N:C of 1, above " + decay("Y_Dung") +
             inFile + nu + "WDung)"},
        {"litter as rich as its microbes", whole("WLitter", "0.0117748305;0.005;0;0;0;"),
         "value 2 of the list: N 0.005 over its carbon 0.0117748305 is an N:C of 0.42463455, above " +
             decay("Y_Litter") + inFile + nu + "WLitter)"},
        {"1000 kg/m² of fast C in the first layer", firstOf(first("WOrg_0_C", "1000"), "WOrg_0_N", "1"),
         "value 1 of the list: " + carbon("1001.88451", "2226.41002") + soil + inFile + nu +
             "fast_el_C/WOrg_0_C)"},
        {"dung of 1000 kg/m² of C", whole("WDung", "1000;0.003527771;0;0;0;"),
         "value 1 of the list: " + carbon("1002.7118", "2228.24844") + soil + inFile + nu + "WDung)"},
        // A first layer of 45 % carbon was taken while it was weighed against its soil in carbon.
        {"organic matter just past the first layer's soil",
         firstOf(first("WOrg_2_C", "28.5"), "WOrg_2_N", "0.0285"),
         "value 1 of the list: " + carbon("31.1296126", "69.1769168") + soil + inFile + nu +
             "inert_el_C/WOrg_2_C)"},
        // A Single past the bound read "31.05 kg/m² ..., 69 kg/m² of organic matter ..., is more than the
        // 69 kg/m² of soil": the digits show the excess.
        {"organic matter a Single past the first layer's soil",
         firstOf(first("WOrg_2_C", "28.4203892"), "WOrg_2_N", "0.0285"),
         "value 1 of the list: " + carbon("31.0500017", "69.0000039") + soil + inFile + nu +
             "inert_el_C/WOrg_2_C)"},
        {"more NH4 than the first layer weighs", first("WInorg_1_csNH4", "70"),
         "value 1 of the list: 70.0011764 kg/m² of mineral N (NO3 and NH4) is more than " + soil + inFile +
             nu + "patch_b_csNH4/WInorg_1_csNH4)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.refusal, FitsTheDairySoil(c.state));
    }
    // The example, a first layer holding nearly its soil's weight in organic matter, and dung at the
    // N:C its decay can take up, fit.
    EXPECT_EQ("", FitsTheDairySoil(example));
    EXPECT_EQ("", FitsTheDairySoil(firstOf(first("WOrg_2_C", "28.4"), "WOrg_2_N", "0.0284")));
    EXPECT_EQ("", FitsTheDairySoil(firstOf(first("WOrg_2_C", "28.4203873"), "WOrg_2_N", "0.0285")));
    EXPECT_EQ("", FitsTheDairySoil(whole("WDung", "0.12479019;0.025997;0;0;0;")));
}

// README states each domain of the file as the reader holds it: every range it gives is one of the
// reader's and each of the reader's is there, so a domain changed in the one and not in the other
// fails here (the refusals build their text from the same numbers).
TEST(PdkVarsICReadme, StatesTheDomainsTheReaderHolds) {
    std::string readme = testing::ReadFileText(std::filesystem::path(ZELTO_SOURCE_DIR) / "README.md");
    std::replace(readme.begin(), readme.end(), '\n', ' ');
    const auto from = readme.find("or a value outside its domain (");
    const auto to = readme.find("; the element and domain are named)", from);
    ASSERT_NE(to, std::string::npos);
    const std::string list = readme.substr(from, to - from);
    std::set<std::string> stated, held;
    const std::regex range("[0-9][0-9.]* to [0-9][0-9.]*( (m|kg/m²|a day)(?![A-Za-z]))?");
    for (auto it = std::sregex_iterator(list.begin(), list.end(), range); it != std::sregex_iterator(); ++it)
        stated.insert(it->str());
    for (const TPdkICValue& v : PdkICValues()) held.insert(PdkICRange(v));
    EXPECT_EQ(held, stated);
    EXPECT_EQ("a position within its band, 0 to 1", PdkICDomain(PdkICValues()[4]));
}

TEST_F(PdkVarsIC, FilesThatCannotBeReadGiveFalse) {
    const auto before = ic.NoLayers_stored;
    EXPECT_FALSE(Load("<r><other/></r>"));
    EXPECT_FALSE(Load("<r><qxPdkVars_IC><NoLayers_stored>10</NoLayers_stored></r>"));  // not well-formed
    EXPECT_FALSE(Load(""));
    EXPECT_FALSE(LoadPdkVarsICFile((dir / "missing.pdkx").string(), ic, kFs));
    EXPECT_EQ(ic.NoLayers_stored, before);
    EXPECT_THROW(Load("<r><qxPdkVars_IC><NoLayers_stored>33</NoLayers_stored></qxPdkVars_IC></r>"),
                 ESimFileError);
    EXPECT_THROW(
        Load("<r><qxPdkVars_IC><WaterVars_IC><th_sf>0.1;x;</th_sf></WaterVars_IC></qxPdkVars_IC></r>"),
        ESimFileError);
    EXPECT_EQ(ic.NoLayers_stored, before);
}

// The bundled file holds every layer of the dairy farm's soil: its values land layer by layer,
// the first entry of the water and kF lists being entry 0, those of the other profiles layer 1.
TEST(PdkVarsICExample, EveryLayerOfTheDairySoil) {
    model::TPdkVars_IC ic;
    ASSERT_TRUE(LoadPdkVarsICFile((testing::ExamplesDir() / "initial_conditions.pdkx").string(), ic, kFs));
    EXPECT_EQ(ic.NoLayers_stored, 22);
    EXPECT_EQ(ic.WaterVars_IC.th_sf_coeff[1], 2);
    EXPECT_EQ(ic.WaterVars_IC.th_sf_coeff[22], 3);
    EXPECT_EQ(ic.WaterVars_IC.th_sf[0], 0);
    EXPECT_FLOAT_EQ(ic.WaterVars_IC.th_sf[1], 0.8965361f);
    EXPECT_EQ(ic.NuVars_IC.kF[0], 0);
    EXPECT_FLOAT_EQ(ic.NuVars_IC.kF[1], 0.0013929901f);
    EXPECT_FLOAT_EQ(ic.NuVars_IC.kF[22], 0.001f);
    EXPECT_FLOAT_EQ(ic.NuVars_IC.WLitter[model::elN], 0.0009406619f);
    EXPECT_FLOAT_EQ(ic.NuVars_IC.WOrg[model::Fast][model::elC][1], 0.95207804f);
    EXPECT_FLOAT_EQ(ic.NuVars_IC.WOrg[model::Inert][model::elC][22], 0.2087714f);
    EXPECT_FLOAT_EQ(ic.NuVars_IC.WInorg[1][model::csNH4][1], 0.0043925173f);
    EXPECT_FLOAT_EQ(ic.NuVars_IC.WInorg[2][model::csNO3][1], 1.687401e-05f);
}

}  // namespace
}  // namespace app
