// Every numeric parameter of a custom animal set is held to what real animals of the set's kind
// show: each preset written out as a custom set loads, each end of each domain of each kind loads
// or is refused by a named cross-check, and a value just past an end is refused naming the element
// and the domain. Slips that ran "Done" with animals no farm has (a beef dam 90 % fat at maturity,
// a conceptus of 82 kg on the day of conception) are refused at load by name.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "app/sim_reader.h"
#include "app/tests/batch_model_test_support.h"
#include "app/tests/custom_sets_test_support.h"
#include "app/tests/sim_reader_test_support.h"
#include "model/animal.h"

namespace app {
namespace {

namespace fs = std::filesystem;

std::string Written(double v, bool whole) {
    char t[40];
    std::snprintf(t, sizeof t, whole ? "%.0f" : "%.9g", v);
    return t;
}

// "" when the set loads alone, else the refusal.
std::string ReadSet(const std::string& xml) {
    const xml::IXMLDocument doc = testing::Parse(xml);
    model::TQXanimal animal(model::atSheep);
    TFileProps fp;
    try {
        EXPECT_EQ(0, ReadAnimalSet(testing::Root(doc), fp, animal, rtl::FormatSettings::Invariant()));
        return "";
    } catch (const ESimFileError& e) {
        return e.what();
    }
}

// Each kind's preset as a custom set of its kind, and a set of the file's own kind (0), which runs
// as sheep.
TEST(AnimalDomains, EachPresetLoadsEachKindsEndsLoadOrAreRefusedByACrossCheckAndPastThemIsRefused) {
    for (const int core : {0, model::atSheep, model::atCattle, model::atDairy}) {
        SCOPED_TRACE("CoreAnimalType " + std::to_string(core));
        model::TQXanimal preset(core == 0 ? model::atSheep : core);
        preset.SetCoreAnimalType(core);
        const std::string set = testing::AnimalSetXml(preset);
        EXPECT_EQ("", ReadSet(set));
        for (const auto& f : simfile::AnimalParamsTable()) {
            if (!f.numeric || std::string(f.name) == "fNu_milk") continue;
            const simfile::Domain d = simfile::AnimalParamDomain(f.name, core);
            // Past an end the kind shares with the table, the table's domain refuses the value; past
            // the kind's own, the kind's.
            const std::string table = " is outside " + Written(f.domain.lo, false) + ".." +
                                      Written(f.domain.hi, false) + " (element ",
                              kind = " is not within " + Written(d.lo, false) + ".." + Written(d.hi, false) +
                                     ", ";
            const double lo = f.whole ? std::ceil(d.lo) : d.lo, hi = f.whole ? std::floor(d.hi) : d.hi;
            for (const double end : {lo, hi}) {
                SCOPED_TRACE(std::string(f.name) + " = " + Written(end, f.whole));
                const std::string refusal = ReadSet(testing::WithValue(set, f.name, Written(end, f.whole)));
                // An end the weight ceiling or a cross-check refuses names the element; the domain
                // never refuses its own end.
                EXPECT_EQ(std::string::npos, refusal.find(" is outside ")) << refusal;
                EXPECT_EQ(std::string::npos, refusal.find(" is not within ")) << refusal;
                if (!refusal.empty()) {
                    EXPECT_NE(std::string::npos,
                              refusal.find("(element Parameters/" + std::string(f.name) + ")"))
                        << refusal;
                }
            }
            const auto past = [&](double end, double way) {
                if (f.whole) return end + way;
                return static_cast<double>(
                    std::nextafterf(static_cast<float>(end), static_cast<float>(way) * HUGE_VALF));
            };
            for (const double outside : {past(lo, -1), past(hi, 1)}) {
                SCOPED_TRACE(std::string(f.name) + " = " + Written(outside, f.whole));
                const std::string refusal =
                    ReadSet(testing::WithValue(set, f.name, Written(outside, f.whole)));
                // Past the heaviest of its kind, a weight is refused by the kind's weight ceiling.
                const bool heaviest = refusal.find(" above the ceiling of ") != std::string::npos;
                EXPECT_TRUE(heaviest || refusal.find(table) != std::string::npos ||
                            refusal.find(kind) != std::string::npos)
                    << refusal;
                EXPECT_TRUE(refusal.ends_with("(element Parameters/" + std::string(f.name) + ")")) << refusal;
            }
        }
    }
}

// The refusals name the element, the value and the domain, and the kind where the domain is the
// kind's; a set whose order of fat fractions or whose conceptus no animal has is refused naming the
// elements.
TEST(AnimalDomains, SlipsPastBiologyAreRefusedAtLoadByName) {
    const auto source = [](const char* name) {
        return testing::ReadFileText(fs::path(ZELTO_SOURCE_DIR) / name);
    };
    // A beef breeding herd: its dams in the third system, their calves in the fourth.
    std::string beef = source("app/tests/data/farms/beef_set_stocked.ztsx");
    for (const auto& [from, to] :
         {std::pair<std::string, std::string>{"<ManOption_stock2>0<", "<ManOption_stock2>2<"},
          {"<NoAnimals2>12;0;0;", "<NoAnimals2>0;0;12;"},
          {"<ImplementAnimalSysNo2>TRUE;FALSE;FALSE;FALSE;",
           "<ImplementAnimalSysNo2>FALSE;FALSE;TRUE;TRUE;"}}) {
        ASSERT_NE(std::string::npos, beef.find(from)) << from;
        beef.replace(beef.find(from), from.size(), to);
    }
    beef = testing::WithCustomSets(beef);
    const std::string dairy = testing::WithCustomSets(source("examples/dairy_farm.ztsx"));
    const std::string sheep = testing::WithCustomSets(source("examples/sheep_set_stocked.ztsx"));
    struct Case {
        const char* what;
        std::string text;
        const char* element;  // "" when the file loads
        std::string reason;
    };
    const std::string cattle = ", the set's kind (CoreAnimalType 2 (element qxAnimal/CoreAnimalType))";
    // The set with its birth weight, young per birth and mature weight.
    const auto shares = [](const std::string& set, const char* wb, const char* nFoetus, const char* wmx) {
        return testing::WithValue(testing::WithValue(testing::WithValue(set, "Wb", wb), "n_foetus", nFoetus),
                                  "Wmx_opt", wmx);
    };
    const Case cases[] = {
        // Dams of 38 to 90 kg though mature at 600, lighter than their calves on 883 days.
        {"a beef dam 90 % fat at maturity", testing::WithValue(beef, "fFmx_opt", "0.9"), "fFmx_opt",
         "0.899999976 is outside 0.1..0.4"},
        {"a beef dam at the fattest optimum", testing::WithValue(beef, "fFmx_opt", "0.4"), "", ""},
        // Calves gaining over 3 kg on their fastest day, lambs over 0.6 kg.
        {"beef calves growing at a sheep's rate", testing::WithValue(beef, "mu_Pg", "0.05"), "mu_Pg",
         "0.0500000007 is not within 0.003..0.015, the domain for beef cattle" + cattle},
        // Calves at foot gaining 2.7 kg a day for a month, 2.27 over 110 days.
        {"beef calves past the fastest on record", testing::WithValue(beef, "mu_Pg", "0.03"), "mu_Pg",
         "0.0299999993 is not within 0.003..0.015, the domain for beef cattle" + cattle},
        {"beef calves at the fastest on record", testing::WithValue(beef, "mu_Pg", "0.015"), "", ""},
        {"lambs at the fastest on record", testing::WithValue(sheep, "mu_Pg", "0.05"), "", ""},
        {"lambs past the fastest on record", testing::WithValue(sheep, "mu_Pg", "0.06"), "mu_Pg",
         "0.0599999987 is outside 0.003..0.05"},
        // A rate within its kind's domain grows a large animal faster than a small one: steers
        // mature at 1,300 kg and lean grew 3.2 kg a day for a month, fed all they ate.
        {"steers of the heaviest breed at the fastest rate",
         testing::WithValue(
             testing::WithValue(testing::WithValue(beef, "Wmx_opt", "1300"), "fFmx_opt", "0.1"), "mu_Pg",
             "0.015"),
         "mu_Pg",
         "0.0149999997 a day, with Wmx_opt 1300 (element qxAnimal/Parameters/Wmx_opt), fFmx_opt "
         "0.100000001 (element qxAnimal/Parameters/fFmx_opt), Wb 50 (element qxAnimal/Parameters/Wb) and "
         "fFmn 0.0599999987 (element qxAnimal/Parameters/fFmn), grows the lean body at up to Wmx_opt (1 - "
         "fFmx_opt) mu_Pg / (e ln(W_Pmx / W_Pb)) = 2.00"},
        {"steers of the heaviest breed at the preset's rate",
         testing::WithValue(testing::WithValue(beef, "Wmx_opt", "1300"), "fFmx_opt", "0.1"), "", ""},
        // Calves outweighing their dams: born at 50 kg to dams mature at 130.
        {"calves of 38 % of their dams", testing::WithValue(beef, "Wmx_opt", "130"), "Wb",
         "50 kg gives each young W_kid_b = 2 Wb / (n_foetus + 1) = 50 kg and the litter n_foetus x W_kid_b = "
         "50 kg (n_foetus 1 (element qxAnimal/Parameters/n_foetus)), 38.5 % of the mature weight Wmx_opt 130 "
         "(element qxAnimal/Parameters/Wmx_opt), past the 15 % a young weighs at most of its dam's for beef "
         "cattle" +
             cattle},
        {"calves of 15.2 % of their dams", testing::WithValue(beef, "Wmx_opt", "330"), "Wb",
         "50 kg gives each young"},
        {"calves of 14.7 % of their dams", testing::WithValue(beef, "Wmx_opt", "340"), "", ""},
        {"twin calves together 21 % of their dam",
         testing::WithValue(testing::WithValue(dairy, "Wb", "95"), "n_foetus", "2"), "Wb",
         "95 kg gives each young W_kid_b = 2 Wb / (n_foetus + 1) = 63.3333321 kg and the litter n_foetus x "
         "W_kid_b = 126.666664 kg (n_foetus 2 (element qxAnimal/Parameters/n_foetus)), 21.1 % of the mature "
         "weight Wmx_opt 600 (element qxAnimal/Parameters/Wmx_opt), past the 20 % a litter weighs at most"},
        {"twin calves of the preset", testing::WithValue(dairy, "n_foetus", "2"), "", ""},
        {"a single lamb of 16.7 % of its dam", testing::WithValue(sheep, "Wb", "10"), "Wb",
         "10 kg gives each young"},
        {"triplet lambs together 32.5 % of their dam",
         testing::WithValue(testing::WithValue(sheep, "Wb", "13"), "n_foetus", "3"), "Wb",
         "13 kg gives each young W_kid_b = 2 Wb / (n_foetus + 1) = 6.5 kg and the litter n_foetus x "
         "W_kid_b = 19.5 kg"},
        {"triplet lambs together 15 % of their dam", testing::WithValue(sheep, "n_foetus", "3"), "", ""},
        // Each share on its bound loads, and a mature weight a float's step lighter is refused by
        // that bound. The weights are whole, so the shares (6/40, 12/40, 45/300, 60/300) are the
        // bounds themselves in double precision: 0.15, 0.3, 0.15 and 0.2.
        {"a single lamb of 15 % of its dam", shares(sheep, "6", "1", "40"), "", ""},
        {"a single lamb a hair past 15 % of its dam", shares(sheep, "6", "1", "39.9999962"), "Wb",
         "6 kg gives each young W_kid_b = 2 Wb / (n_foetus + 1) = 6 kg and the litter n_foetus x W_kid_b = 6 "
         "kg (n_foetus 1 (element qxAnimal/Parameters/n_foetus)), 15 % of the mature weight Wmx_opt "
         "39.9999962 (element qxAnimal/Parameters/Wmx_opt), past the 15 % a young weighs at most of its "
         "dam's for sheep"},
        {"triplet lambs together 30 % of their dam", shares(sheep, "8", "3", "40"), "", ""},
        {"triplet lambs together a hair past 30 % of their dam", shares(sheep, "8", "3", "39.9999962"), "Wb",
         "8 kg gives each young W_kid_b = 2 Wb / (n_foetus + 1) = 4 kg and the litter n_foetus x W_kid_b = "
         "12 "
         "kg (n_foetus 3 (element qxAnimal/Parameters/n_foetus)), 30 % of the mature weight Wmx_opt "
         "39.9999962 (element qxAnimal/Parameters/Wmx_opt), past the 30 % a litter weighs at most of its "
         "dam's for sheep"},
        {"a single calf of 15 % of its dam", shares(beef, "45", "1", "300"), "", ""},
        {"a single calf a hair past 15 % of its dam", shares(beef, "45", "1", "299.999969"), "Wb",
         "45 kg gives each young W_kid_b = 2 Wb / (n_foetus + 1) = 45 kg and the litter n_foetus x W_kid_b = "
         "45 kg (n_foetus 1 (element qxAnimal/Parameters/n_foetus)), 15 % of the mature weight Wmx_opt "
         "299.999969 (element qxAnimal/Parameters/Wmx_opt), past the 15 % a young weighs at most of its "
         "dam's for beef cattle"},
        {"twin calves together 20 % of their dam", shares(dairy, "45", "2", "300"), "", ""},
        {"twin calves together a hair past 20 % of their dam", shares(dairy, "45", "2", "299.999969"), "Wb",
         "45 kg gives each young W_kid_b = 2 Wb / (n_foetus + 1) = 30 kg and the litter n_foetus x W_kid_b = "
         "60 kg (n_foetus 2 (element qxAnimal/Parameters/n_foetus)), 20 % of the mature weight Wmx_opt "
         "299.999969 (element qxAnimal/Parameters/Wmx_opt), past the 20 % a litter weighs at most of its "
         "dam's for dairy cattle"},
        // Each young against what a newborn of its kind weighs, whatever its dam's weight: lambs 1 to
        // 9 kg, calves 12 to 75.
        {"a single lamb of 9.5 kg",
         testing::WithValue(testing::WithValue(sheep, "Wmx_opt", "100"), "Wb", "9.5"), "Wb",
         "9.5 kg gives each young W_kid_b = 2 Wb / (n_foetus + 1) = 9.5 kg (n_foetus 1 (element "
         "qxAnimal/Parameters/n_foetus)), outside the 1..9 kg a newborn weighs for sheep, the set's kind "
         "(CoreAnimalType 1 (element qxAnimal/CoreAnimalType))"},
        {"a single lamb of 9 kg", testing::WithValue(testing::WithValue(sheep, "Wmx_opt", "100"), "Wb", "9"),
         "", ""},
        {"twin lambs of 1 kg", testing::WithValue(testing::WithValue(sheep, "Wb", "1.5"), "n_foetus", "2"),
         "", ""},
        {"triplet lambs of 0.75 kg",
         testing::WithValue(testing::WithValue(sheep, "Wb", "1.5"), "n_foetus", "3"), "Wb",
         "1.5 kg gives each young W_kid_b = 2 Wb / (n_foetus + 1) = 0.75 kg (n_foetus 3 (element "
         "qxAnimal/Parameters/n_foetus)), outside the 1..9 kg"},
        {"quadruplet lambs", testing::WithValue(sheep, "n_foetus", "4"), "n_foetus", "4 is outside 1..3"},
        {"a single calf of 11.9 kg", testing::WithValue(beef, "Wb", "11.9"), "Wb",
         "11.8999996 kg gives each young W_kid_b = 2 Wb / (n_foetus + 1) = 11.8999996 kg (n_foetus 1 "
         "(element "
         "qxAnimal/Parameters/n_foetus)), outside the 12..75 kg a newborn weighs for beef cattle" +
             cattle},
        {"a single calf of 12 kg", testing::WithValue(beef, "Wb", "12"), "", ""},
        {"twin calves of 12 kg", testing::WithValue(testing::WithValue(dairy, "Wb", "18"), "n_foetus", "2"),
         "", ""},
        {"twin calves of 11.9 kg",
         testing::WithValue(testing::WithValue(dairy, "Wb", "17.85"), "n_foetus", "2"), "Wb",
         "17.8500004 kg gives each young W_kid_b = 2 Wb / (n_foetus + 1) = 11.9000006 kg"},
        {"a single calf of 75 kg", testing::WithValue(dairy, "Wb", "75"), "", ""},
        {"a single calf of 75.5 kg", testing::WithValue(dairy, "Wb", "75.5"), "Wb",
         "75.5 kg gives each young W_kid_b = 2 Wb / (n_foetus + 1) = 75.5 kg (n_foetus 1 (element "
         "qxAnimal/Parameters/n_foetus)), outside the 12..75 kg a newborn weighs for dairy cattle"},
        // Turnover past the fastest measured; milk made more efficiently than any cow makes it; a dairy
        // cow eating past twice her dry intake; lean more than a quarter protein.
        {"protein turnover of 5 % a day", testing::WithValue(dairy, "k_P", "0.05"), "k_P",
         "0.0500000007 is outside 0.01..0.04"},
        // A cow turning over 4 % of her protein a day needs some 1.7 times the preset's maintenance; a
        // herd of them ate past 5 % of its weight a day at its peak.
        {"a cow turning over 4 % of her protein a day", testing::WithValue(dairy, "k_P", "0.04"), "k_P",
         "0.0399999991 is not within 0.01..0.03, the domain for dairy cattle"},
        {"a cow turning over 3 % a day", testing::WithValue(dairy, "k_P", "0.03"), "", ""},
        {"a ewe turning over 4 % a day", testing::WithValue(sheep, "k_P", "0.04"), "", ""},
        {"milk at 0.8 of its ME", testing::WithValue(dairy, "Y_L", "0.8"), "Y_L",
         "0.800000012 is outside 0.4..0.75"},
        {"milk at 0.75 of its ME", testing::WithValue(dairy, "Y_L", "0.75"), "", ""},
        {"a dairy cow eating 2.8 times her dry intake", testing::WithValue(dairy, "Ilact_mx_sf", "2.8"),
         "Ilact_mx_sf", "2.79999995 is outside 1..2.5"},
        {"a dairy cow eating 2.5 times her dry intake", testing::WithValue(dairy, "Ilact_mx_sf", "2.5"), "",
         ""},
        {"lean 26 % protein", testing::WithValue(sheep, "W_H2P", "2.8"), "W_H2P",
         "2.79999995 is outside 3..5.5"},
        {"lean a quarter protein", testing::WithValue(sheep, "W_H2P", "3"), "", ""},
        {"beef cows carrying lambs' pregnancies", testing::WithValue(beef, "tau_Preg", "150"), "tau_Preg",
         "150 is not within 265..300, the domain for beef cattle" + cattle},
        // A conceptus of 82 kg on every conception day: the foetus shrank to its birth weight.
        {"a conceptus above the birth weight", testing::WithValue(dairy, "lam_Preg", "2.4"), "lam_Preg",
         "2.4000001 is outside 0..0.9"},
        {"a foetus that shrinks", testing::WithValue(dairy, "lam_Preg", "1.1"), "lam_Preg",
         "1.10000002 is outside 0..0.9"},
        {"a conceptus of 42 % of the birth weight", testing::WithValue(dairy, "lam_Preg", "0.2"), "lam_Preg",
         "0.200000003 starts each pregnancy with a conceptus of W_kid_b x 2^(-1 / (1 - lam_Preg)) = "
         "21.0224113 "
         "kg, 42 % of the young's birth weight W_kid_b of 50 kg (from Wb 50 (element qxAnimal/Parameters/Wb) "
         "and n_foetus 1 (element qxAnimal/Parameters/n_foetus)), past the 5 % a foetus reaches only "
         "half-way through its pregnancy"},
        // 2^(-1 / 0.24) is 5.6 % and 2^(-1 / 0.23) 4.9 %.
        {"a conceptus just past a twentieth", testing::WithValue(dairy, "lam_Preg", "0.76"), "lam_Preg",
         "0.75999999 starts each pregnancy with a conceptus of W_kid_b x 2^(-1 / (1 - lam_Preg)) = "},
        {"a conceptus just within a twentieth", testing::WithValue(dairy, "lam_Preg", "0.77"), "", ""},
        // A calf's foetus gaining 2.5 kg a day at term, four times the preset's.
        {"a foetus growing at four times the preset's", testing::WithValue(dairy, "lam_Preg", "0.95"),
         "lam_Preg", "0.949999988 is outside 0..0.9"},
        {"a foetus growing at twice the preset's", testing::WithValue(dairy, "lam_Preg", "0.9"), "", ""},
        {"the preset's conceptus", testing::WithValue(dairy, "lam_Preg", "0.8"), "", ""},
        {"the most fat below the optimum", testing::WithValue(dairy, "fFmx_mx", "0.25"), "fFmx_mx",
         "0.25 is not above fFmx_opt 0.300000012 (element qxAnimal/Parameters/fFmx_opt): the fat fractions "
         "of "
         "an animal rise from fFmn at birth to fFmx_opt in optimum condition and fFmx_mx at the most"},
        {"the optimum at the least",
         testing::WithValue(testing::WithValue(dairy, "fFmn", "0.12"), "fFmx_opt", "0.12"), "fFmx_opt",
         "0.119999997 is not above fFmn 0.119999997 (element qxAnimal/Parameters/fFmn)"},
        {"milk of a ewe from a cow", testing::WithValue(dairy, "fFat_milk", "0.09"), "fFat_milk",
         "0.0900000036 is not within 0.02..0.07, the domain for dairy cattle, the set's kind (CoreAnimalType "
         "3 "
         "(element qxAnimal/CoreAnimalType))"},
        {"milk of a ewe", testing::WithValue(sheep, "fFat_milk", "0.09"), "", ""},
        // A dairy cow gives more of her fat to milk at the start than a beef cow.
        {"a dairy cow's fat to milk", testing::WithValue(dairy, "dWfd_lact_mx", "2"), "", ""},
        {"a dairy cow's fat to milk from a beef cow", testing::WithValue(beef, "dWfd_lact_mx", "2"),
         "dWfd_lact_mx", "2 is not within 0..1.5, the domain for beef cattle" + cattle},
        // Sets that ran "Done" with animals outside biology. Lambs and calves of 1.2 % fat, below the
        // structural lipid of any body.
        {"lambs born 1 % fat", testing::WithValue(sheep, "fFmn", "0.01"), "fFmn",
         "0.00999999978 is outside 0.02..0.15"},
        {"lambs born 2 % fat", testing::WithValue(sheep, "fFmn", "0.02"), "", ""},
        // A beef herd giving 25 L a cow a day.
        {"a beef cow eating 2.5 times her dry intake", testing::WithValue(beef, "Ilact_mx_sf", "2.5"),
         "Ilact_mx_sf", "2.5 is not within 1..2, the domain for beef cattle" + cattle},
        {"a beef cow eating twice her dry intake", testing::WithValue(beef, "Ilact_mx_sf", "2"), "", ""},
        // Rams past 200 kg, ewes of 4 L a day.
        {"a flock mature at 180 kg", testing::WithValue(sheep, "Wmx_opt", "180"), "Wmx_opt",
         "180 is not within 13..160, the domain for sheep"},
        // At the preset's protein growth rate their lambs grew 0.78 kg a day for a month, fed all they
        // ate.
        {"a flock of the heaviest breeds' rams growing at the preset's rate",
         testing::WithValue(sheep, "Wmx_opt", "160"), "mu_Pg",
         "0.0399999991 a day, with Wmx_opt 160 (element qxAnimal/Parameters/Wmx_opt)"},
        {"a flock of the heaviest breeds' rams",
         testing::WithValue(testing::WithValue(sheep, "Wmx_opt", "160"), "mu_Pg", "0.03"), "", ""},
        // Mature weights from the smallest breeds' to the heaviest's in good condition.
        {"a flock of the smallest breed's ewes",
         testing::WithValue(testing::WithValue(sheep, "Wb", "1.5"), "Wmx_opt", "13"), "", ""},
        {"a flock lighter than the smallest breed's ewes",
         testing::WithValue(testing::WithValue(sheep, "Wb", "1.5"), "Wmx_opt", "12.9"), "Wmx_opt",
         "12.8999996 is outside 13..1000000"},
        {"beef cows of the smallest breed",
         testing::WithValue(testing::WithValue(beef, "Wb", "19"), "Wmx_opt", "130"), "", ""},
        {"beef cows lighter than the smallest breed",
         testing::WithValue(testing::WithValue(beef, "Wb", "19"), "Wmx_opt", "129"), "Wmx_opt",
         "129 is not within 130..1600, the domain for beef cattle" + cattle},
        {"beef bulls of the heaviest breed", testing::WithValue(beef, "Wmx_opt", "1600"), "", ""},
        {"beef bulls past the heaviest breed's", testing::WithValue(beef, "Wmx_opt", "1610"), "Wmx_opt",
         "1610 is not within 130..1600, the domain for beef cattle" + cattle},
        {"dairy bulls of the heaviest breed", testing::WithValue(dairy, "Wmx_opt", "1300"), "", ""},
        {"dairy bulls past the heaviest breed's", testing::WithValue(dairy, "Wmx_opt", "1310"), "Wmx_opt",
         "1310 is not within 130..1300, the domain for dairy cattle"},
        // Dairy herds eating past 5 % of their weight a day at their peak.
        {"cows walking 30 km a day", testing::WithValue(dairy, "al_travel", "0.08"), "al_travel",
         "0.0799999982 is not within 0..0.05, the domain for dairy cattle"},
        {"cows walking 19 km a day", testing::WithValue(dairy, "al_travel", "0.05"), "", ""},
        {"beef cattle walking 30 km a day on range", testing::WithValue(beef, "al_travel", "0.08"), "", ""},
        {"a reference pasture 40 % digestible", testing::WithValue(dairy, "dig_ref", "0.4"), "dig_ref",
         "0.400000006 is outside 0.45..0.9"},
        {"a reference pasture 44 % digestible", testing::WithValue(dairy, "dig_ref", "0.44"), "dig_ref",
         "0.439999998 is outside 0.45..0.9"},
        {"a tropical reference pasture 45 % digestible", testing::WithValue(dairy, "dig_ref", "0.45"), "",
         ""},
        {"a reference pasture of 200 kg C/ha", testing::WithValue(dairy, "Wpas_ref_I", "200"), "Wpas_ref_I",
         "200 is outside 450..1350"},
        {"a reference pasture of 450 kg C/ha", testing::WithValue(dairy, "Wpas_ref_I", "450"), "", ""},
        {"a reference pasture of 1350 kg C/ha", testing::WithValue(dairy, "Wpas_ref_I", "1350"), "", ""},
        {"a reference pasture of 1360 kg C/ha", testing::WithValue(dairy, "Wpas_ref_I", "1360"), "Wpas_ref_I",
         "1360 is outside 450..1350"},
        // Urine holds at least the energy of its urea.
        {"urine poorer than its urea", testing::WithValue(dairy, "E_UN", "21.9"), "E_UN",
         "21.8999996 is outside 22..45"},
        {"urine of urea alone", testing::WithValue(dairy, "E_UN", "22"), "", ""},
        // Lambs and calves eat as adults from weaning, at 2 to 10 months.
        {"lambs eating as adults at 59 days", testing::WithValue(sheep, "intake_days_mx", "59"),
         "intake_days_mx", "59 is outside 60..300"},
        {"lambs eating as adults at 60 days", testing::WithValue(sheep, "intake_days_mx", "60"), "", ""},
        {"calves eating as adults at 300 days", testing::WithValue(beef, "intake_days_mx", "300"), "", ""},
        {"calves eating as adults at 301 days", testing::WithValue(beef, "intake_days_mx", "301"),
         "intake_days_mx", "301 is outside 60..300"},
        // Lambs eating past 7 % of their weight a day.
        {"lambs eating in full from birth", testing::WithValue(sheep, "intake_days_sf", "0"),
         "intake_days_sf", "0 is outside 1..10"},
        {"lambs taking to solid feed the fastest", testing::WithValue(sheep, "intake_days_sf", "1"), "", ""},
        // Intake that levels off only past any pasture: 315 x ln 9 / ln 1.5 is 1707 kg C/ha, 369 is
        // 1999.6 and 370 is 2005.
        {"intake levelling off at 5121 kg C/ha", testing::WithValue(dairy, "Wpas_h_I", "945"), "Wpas_h_I",
         "945 kg C/ha with q_pas_I 1.5 (element qxAnimal/Parameters/q_pas_I) has intake reach 90 % of its "
         "most only at Wpas_h_I x ln 9 / ln q_pas_I = 5120.97656 kg C/ha of pasture"},
        {"intake levelling off at 2005 kg C/ha", testing::WithValue(dairy, "Wpas_h_I", "370"), "Wpas_h_I",
         "370 kg C/ha with q_pas_I 1.5"},
        {"intake levelling off at 1999.6 kg C/ha", testing::WithValue(dairy, "Wpas_h_I", "369"), "", ""},
        {"intake that never rises with the pasture", testing::WithValue(dairy, "q_pas_I", "1"), "Wpas_h_I",
         "315 kg C/ha with q_pas_I 1 (element qxAnimal/Parameters/q_pas_I) has intake reach 90 % of its "
         "most on no pasture (ln q_pas_I is 0), past the 2000 kg C/ha by which the intake of grazing "
         "animals levels off"},
        {"intake rising steeply with the pasture", testing::WithValue(dairy, "q_pas_I", "20"), "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing::LoadedExample loaded;
        std::string refusal;
        try {
            testing::LoadSimulationDocumentInto(loaded, testing::Parse(c.text));
        } catch (const ESimFileError& e) {
            refusal = e.what();
        }
        if (*c.element == '\0') {
            EXPECT_EQ("", refusal);
            continue;
        }
        EXPECT_EQ(0u, refusal.find(c.reason)) << refusal;
        EXPECT_TRUE(refusal.ends_with("(element qxAnimal/Parameters/" + std::string(c.element) + ")"))
            << refusal;
    }
}

}  // namespace
}  // namespace app
