// Custom animal sets for real breeds, of the weights and litters their breeds' records give, load
// and run as breeding herds: the domains and cross-checks of the sets, and the run's checks of
// growth held over weeks, leave every breed a farm keeps its place.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/tests/batch_model_test_support.h"
#include "app/tests/custom_sets_test_support.h"
#include "app/tests/sim_reader_test_support.h"
#include "model/animal.h"
#include "platform/os/testing/temp_folder.h"
#include "testdata/testdata.h"

namespace app {
namespace {

namespace fs = std::filesystem;

std::string Source(const char* name) {
    return testing::ReadFileText(fs::path(ZELTO_SOURCE_DIR) / name);
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    if (at == std::string::npos) throw std::logic_error("the farm lacks " + from);
    return text.replace(at, from.size(), to);
}

// The herd's dams in the third animal system and their young in the fourth, over two years, the
// presets written out as custom sets: the beef test farm's twelve cows calving each July; the dairy
// example's three cows, as a breeding herd calving each July; the sheep example's 120 ewes lambing
// each September.
std::string BeefHerd() {
    std::string t = testing::AsBreedingHerd(Source("app/tests/data/farms/beef_set_stocked.ztsx"), "2");
    t = Replaced(t, "<NoAnimals2>12;0;0;", "<NoAnimals2>0;0;12;");
    return testing::WithCustomSets(testing::WithValue(t, "dt_End", "31/12/1991"));
}
std::string DairyHerd() {
    std::string t = Source("examples/dairy_farm.ztsx");
    t = Replaced(t, "<ManOption_stock3>3<", "<ManOption_stock3>2<");
    t = Replaced(t, "<NoAnimals3>3;", "<NoAnimals3>0;0;3;0;");
    t = Replaced(t, "<ImplementAnimalSysNo3>TRUE;", "<ImplementAnimalSysNo3>FALSE;FALSE;TRUE;TRUE;");
    return testing::WithCustomSets(testing::WithValue(t, "dt_End", "30/06/2007"));
}
std::string Flock() {
    std::string t = testing::AsBreedingHerd(Source("examples/sheep_set_stocked.ztsx"), "1");
    t = Replaced(t, "<NoAnimals1>120;", "<NoAnimals1>0;0;120;");
    const std::string rotation = Source("app/tests/data/farms/sheep_breeding_rotation.ztsx");
    const std::size_t from = rotation.find("<DamParams1>"), to = rotation.find("</DamParams1>");
    t = Replaced(t, "<Single_pdk>", rotation.substr(from, to + 13 - from) + "<Single_pdk>");
    return testing::WithCustomSets(testing::WithValue(t, "dt_End", "31/12/1989"));
}

// The herd with each dam bearing `young` (the set's n_foetus and the herd's NoKids of its dams'
// system).
std::string WithLitter(std::string herd, int kind, int young) {
    const std::string n = std::to_string(young), k = std::to_string(kind);
    const std::string list = n + ";" + n + ";" + n + ";" + n + ";";
    herd = testing::WithValue(herd, "n_foetus", n);
    const std::string own = "<NoKids_" + k + ">";
    if (herd.find(own) != std::string::npos) return testing::WithValue(herd, "NoKids_" + k, list);
    return Replaced(
        herd, "<Single_pdk>",
        "<DamParams" + k + ">" + own + list + "</NoKids_" + k + "></DamParams" + k + "><Single_pdk>");
}

// Breeds, each by its dams' mature weight (Wmx_opt, in good condition), its young's birth weight as
// a single (Wb; each of a litter of n weighs 2 Wb / (n + 1)) and its litters, as breed societies'
// standards and Oklahoma State University's Breeds of Livestock give them:
//  - Angus cows 550 to 650 kg, calves 30 to 40 kg; Brahman cows 450 to 600 kg, calves 27 to 33 kg;
//    Charolais cows 700 to 900 kg, calves 42 to 50 kg; Dexter cows 300 to 350 kg, calves 18 to 25
//    kg; Jersey cows 400 to 450 kg, calves 23 to 28 kg; Holstein cows 650 to 750 kg, calves 40 to
//    45 kg, twins in 3 to 5 % of calvings.
//  - Merino ewes 45 to 70 kg, lambs 4 to 5 kg, twins often; Suffolk ewes 80 to 100 kg, lambs 5 to 7
//    kg, mostly twins; Texel ewes 70 to 80 kg, lambs 4.5 to 6 kg, twins often; Soay ewes 20 to 25
//    kg, lambs 1.5 to 2.5 kg, twins in a fifth of births; Ouessant ewes 13 to 16 kg, a single lamb
//    of 1.5 to 2 kg; Finnsheep ewes 50 to 70 kg, litters of 2 to 4 (2.5 to 3 on average), lambs of
//    triplets 2.5 to 3 kg.
struct Breed {
    const char* name;
    int kind;  // 1 sheep, 2 beef cattle, 3 dairy cattle
    double mature, birth;
    int litter;
};
constexpr Breed kBreeds[] = {
    {"Angus", 2, 600, 35, 1},          {"Brahman", 2, 500, 30, 1},
    {"Charolais", 2, 800, 46, 1},      {"Dexter", 2, 320, 22, 1},
    {"Jersey", 3, 430, 26, 1},         {"Holstein", 3, 680, 42, 1},
    {"Holstein twins", 3, 680, 42, 2}, {"Merino", 1, 55, 4.5, 1},
    {"Merino twins", 1, 55, 4.5, 2},   {"Suffolk", 1, 90, 6, 1},
    {"Suffolk twins", 1, 90, 6, 2},    {"Texel", 1, 75, 5.2, 1},
    {"Texel twins", 1, 75, 5.2, 2},    {"Soay", 1, 23, 2, 1},
    {"Soay twins", 1, 23, 2, 2},       {"Ouessant", 1, 15, 1.6, 1},
    {"Finnsheep twins", 1, 60, 5, 2},  {"Finnsheep triplets", 1, 60, 5, 3},
};

TEST(AnimalBreeds, SetsOfRealBreedsRunTwoYearsAsBreedingHerdsToDone) {
    os::testing::TTempFolder folder{"zelto_animal_breeds"};
    const fs::path dir = folder.Path();
    fs::create_directories(dir / "user");
    fs::copy_file(testdata::ClimateFile("ruakura.silo.txt"), dir / "ruakura.silo.txt");
    const std::string herds[] = {"", Flock(), BeefHerd(), DairyHerd()};
    for (const Breed& b : kBreeds) {
        SCOPED_TRACE(b.name);
        char mature[32], birth[32];
        std::snprintf(mature, sizeof mature, "%g", b.mature);
        std::snprintf(birth, sizeof birth, "%g", b.birth);
        std::string text = testing::WithValue(herds[b.kind], "Wmx_opt", mature);
        text = WithLitter(testing::WithValue(text, "Wb", birth), b.kind, b.litter);
        const fs::path file = dir / "breed.ztsx";
        std::ofstream(file, std::ios::binary) << text;
        testing::TBatchRunner runner(dir / "user");
        ASSERT_EQ(TLoadCode::Loaded, runner.Load(file)) << runner.Model().LoadProblem();
        int young = 0;
        double lightest = 1e9;
        const TRunOutcome outcome = runner.Model().RunSimulation([&] {
            const model::TQXsim& sim = runner.Model().Sim();
            const int n = sim.GetNoAnimals(sim.Core(), 4);
            young = std::max(young, n);
            if (n > 0) lightest = std::min(lightest, static_cast<double>(sim.Animals[4]->Vars().W));
            return false;
        });
        EXPECT_EQ(TRunOutcome::Completed, outcome.kind) << outcome.message;
        // The dams bore their litters, each young of its breed's birth weight.
        const model::TQXsim& sim = runner.Model().Sim();
        EXPECT_EQ(b.kind, sim.Core());
        EXPECT_EQ(sim.GetNoAnimals_init(sim.Core(), 3) * b.litter, young);
        EXPECT_NEAR(2 * b.birth / (b.litter + 1), lightest, 0.15 * b.birth);
    }
}

}  // namespace
}  // namespace app
