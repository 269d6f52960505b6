// Animals no farm can have: the dairy example with its presets written out as custom sets, one
// value of the animal set changed at a time, gave cows of 526 L of milk and 198 kg of dry matter a
// day, of 6 t and of 372 t, all "Done". Each is refused at load naming the value and the ceiling,
// or its run stops "Run incomplete" on the day an animal passes a ceiling, naming the system, the
// day, the value and the ceiling, with the days before it exported and within the ranges. And the
// readers hold each kind of animal's set to its own kind's weight ceiling.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/batch_session.h"
#include "app/tests/batch_model_test_support.h"
#include "app/tests/custom_sets_test_support.h"
#include "app/tests/sim_reader_test_support.h"
#include "app/tests/workbook_ranges_test_support.h"
#include "model/animal.h"
#include "platform/os/testing/temp_folder.h"
#include "platform/rtl/conversions.h"
#include "testdata/testdata.h"

namespace app {
namespace {

namespace fs = std::filesystem;

// The dairy example over its first year, its plant, soil, nutrients and cows written out as custom
// sets with the presets' values.
std::string CustomDairyYear() {
    const std::string example = testing::ReadFileText(testing::ExamplesDir() / "dairy_farm.ztsx");
    return testing::WithValue(testing::WithCustomSets(example), "dt_End", "30/06/2006");
}

std::string Source(const fs::path& name) {
    return testing::ReadFileText(fs::path(ZELTO_SOURCE_DIR) / name);
}

// A temporary folder to run files in, with the full Ruakura series beside them and an "out" folder
// for their workbooks.
struct RunFolder {
    os::testing::TTempFolder folder;
    fs::path dir;
    explicit RunFolder(const char* name) : folder(name), dir(folder.Path()) {
        fs::create_directories(dir / "out");
        fs::copy_file(testdata::ClimateFile("ruakura.silo.txt"), dir / "ruakura.silo.txt");
    }
};

// Runs the file alone into dir/out and returns its note, expecting the status. A run stopped
// "Run incomplete" says the day it stopped on, the one after the last the sheet of the stopped
// system holds (or the run's first), and the days before it are the workbook's, every value
// within its range.
std::string RunAlone(const fs::path& dir, const fs::path& file, const std::string& status, double first,
                     const char* sheet) {
    testing::TOneFileBatch batch(dir / "user", dir / "out");
    batch.Run(file);
    const TBatchSession& session = batch.Session();
    EXPECT_EQ(1, session.FileCount());
    const std::string note = session.Note(1);
    EXPECT_EQ(status, session.Status(1)) << note;
    if (session.Status(1) != "Run incomplete") return note;
    const testing::TBookCells cells =
        testing::ReadBook(dir / "out" / fs::path(file).filename().replace_extension(".xlsx"));
    const testing::TSheetCells* days = testing::FindSheet(cells, sheet);
    EXPECT_NE(nullptr, days) << sheet;
    if (days == nullptr) return note;
    double stopDay = first;
    if (days->cells.Rows() > 3) {
        const auto last = testing::ranges_detail::Number(days->cells.At(days->cells.Rows() - 1, 0));
        EXPECT_TRUE(last.has_value());
        if (last) stopDay = *last + 1;
    }
    EXPECT_EQ(0u,
              note.rfind("Stopped on " + rtl::DateToStr(stopDay, rtl::FormatSettings::Invariant()) + ": ", 0))
        << note;
    EXPECT_EQ("", testing::CheckRanges(cells, testing::RangeFacts(batch.Model().Sim())).Text());
    return note;
}

TEST(AnimalCeilings, OneValueOfTheCustomDairySetPastBiologyIsRefusedOrStoppedByName) {
    os::testing::TTempFolder folder{"zelto_animal_ceilings"};
    const fs::path dir = folder.Path();
    fs::create_directories(dir / "out");
    fs::copy_file(testing::ExamplesDir() / "ruakura.silo.txt", dir / "ruakura.silo.txt");
    const std::string base = CustomDairyYear();
    struct Case {
        const char* element;
        const char* value;
        const char* status;  // "File error: 4": refused at load, as every value a reader refuses; "Run
                             // incomplete": stopped
        // What the note says: the element and ceiling of a refusal, the quantity and ceiling of a
        // stop.
        std::vector<std::string> says;
    } cases[] = {
        // A decimal slip in the pasture response gave 526 L of milk and 198 kg of dry matter a day;
        // ten times the lactation's intake peak, 150 L a day; each now lies outside what the
        // parameter holds in any animal.
        {"q_pas_I",
         "0.15",
         "File error: 4",
         {"0.150000006 is outside 1..20 (element qxAnimal/Parameters/q_pas_I)"}},
        {"Ilact_mx_sf",
         "20",
         "File error: 4",
         {"20 is outside 1..2.5 (element qxAnimal/Parameters/Ilact_mx_sf)"}},
        {"Wmx_opt",
         "6000",
         "File error: 4",
         {"6000 kg is a mature weight above the ceiling of 2300 kg for dairy cattle",
          "(element qxAnimal/Parameters/Wmx_opt)"}},
        {"Wmx_opt",
         "1e6",
         "File error: 4",
         {"1000000 kg is a mature weight above the ceiling of 2300 kg for dairy cattle",
          "(element qxAnimal/Parameters/Wmx_opt)"}},
        // Each gave 299 kg of dry matter a day.
        {"k_P", "1e6", "File error: 4", {"1000000 is outside 0.01..0.04 (element qxAnimal/Parameters/k_P)"}},
        {"al_travel",
         "1e6",
         "File error: 4",
         {"1000000 is outside 0..0.08 (element qxAnimal/Parameters/al_travel)"}},
        {"Y_Pg",
         "1e-6",
         "File error: 4",
         {"9.99999997e-07 is outside 0.15..0.85 (element qxAnimal/Parameters/Y_Pg)"}},
        {"Y_Fg",
         "1e-6",
         "File error: 4",
         {"9.99999997e-07 is outside 0.5..0.9 (element qxAnimal/Parameters/Y_Fg)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.element) + " = " + c.value);
        const fs::path file = dir / (std::string(c.element) + "_" + c.value + ".ztsx");
        std::ofstream(file, std::ios::binary) << testing::WithValue(base, c.element, c.value);
        const std::string note = RunAlone(dir, file, c.status, rtl::EncodeDate(2005, 7, 1), "Animal 1, data");
        for (const std::string& s : c.says) EXPECT_NE(std::string::npos, note.find(s)) << note;
        if (std::string(c.status) != "Run incomplete") continue;
        EXPECT_NE(std::string::npos, note.find(": Animal system 1 (dairy cattle): ")) << note;
    }
}

// Sets within every ceiling of one animal that gave animals no farm has, each now refused at load
// naming the element, or stopped "Run incomplete" on the day naming the system, the value and the
// bound, while its base runs through: a beef breeding herd's calves with ten times the preset's
// protein growth rate (mu_Pg 0.12 for 0.012), which gained over 4 kg a day; and the dairy example's
// three cows with the lactation's intake peak and the fat mobilised at its start three times the
// preset's, which gave 100 to 109.5 L a cow a day through each peak, the one cow's record for the
// whole herd; and one cow alone of a set that stopped a herd of three. (The run's own checks of a day's gain
// and of a herd's milk are held in the model's tests: within the sets' domains no file reaches them.) The
// farm with one animal in its first dairy system in place of three.
std::string OneCow(std::string text) {
    const std::string three = "<NoAnimals3>3;";
    const std::size_t at = text.find(three);
    if (at == std::string::npos) throw std::logic_error("the farm lacks " + three);
    return text.replace(at, three.size(), "<NoAnimals3>1;");
}

TEST(AnimalCeilings, SetsThatGaveAnimalsNoFarmHasAreRefusedOrStoppedByName) {
    const RunFolder run("zelto_animal_run_checks");
    const fs::path& dir = run.dir;
    // Twelve beef cows calving each July, their calves in the fourth system until weaned, over two
    // years.
    std::string beef = testing::AsBreedingHerd(Source("app/tests/data/farms/beef_set_stocked.ztsx"), "2");
    beef.replace(beef.find("<NoAnimals2>12;0;0;"), 19, "<NoAnimals2>0;0;12;");
    beef = testing::WithValue(beef, "dt_End", "31/12/1991");
    beef = testing::WithCustomSets(beef);
    // The herd over five years, its calves born on 1 August and at foot until they weigh 300 kg or
    // the next 15 February; and at foot until the next 25 July, whatever they weigh, fed all the
    // concentrate, mixed ration and forage they eat.
    const auto calvesFromAugust = [&](const char* weaning, const char* month, const char* day) {
        const auto list = [](const char* name, const char* value) {
            const std::string v = value;
            return "<" + std::string(name) + ">" + v + ";" + v + ";" + v + ";" + v + ";</" + name + ">";
        };
        const std::string dams = "<DamParams2>" + list("Birth_dy_2", "1") + list("Birth_mn_2", "8") +
                                 list("LactDays_2", "360") + list("dy_end_2", day) + list("mn_end_2", month) +
                                 list("Wt_end_2", weaning) + list("RemoveOption_2", "0") + "</DamParams2>";
        std::string t = testing::WithValue(beef, "dt_End", "31/12/1994");
        return t.replace(t.find("<Single_pdk>"), 0, dams);
    };
    const std::string augustCalves = calvesFromAugust("300", "2", "15");
    std::string fedCalves = calvesFromAugust("1e6", "7", "25");
    fedCalves.replace(fedCalves.find("<Single_pdk>"), 0,
                      "<FeedMan_Growing_2><FeedOrder>135600;135600;135600;135600;135600;135600;135600;135600;"
                      "135600;135600;135600;135600;</FeedOrder></FeedMan_Growing_2>");
    struct Case {
        const char* what;
        std::string base;
        std::vector<std::pair<const char*, const char*>> values;
        double first;        // the run's first day
        const char* sheet;   // a sheet of the stopped system's days
        const char* status;  // "File error: 4" or "Run incomplete"
        std::vector<std::string> says;
    } cases[] = {
        {"calves gaining over 4 kg a day",
         beef,
         {{"mu_Pg", "0.12"}},
         rtl::EncodeDate(1990, 1, 1),
         "Animal 4, data",
         "File error: 4",
         {"0.119999997 is outside 0.003..0.05", "(element qxAnimal/Parameters/mu_Pg)"}},
        // Calves born at 51.6 kg on 1 August weighed 302 kg on 19 November: 2.27 kg a day for 110
        // days, 2.73 over their fastest 30, where the fastest suckled calves gain 1.2 to 1.5.
        {"calves of 300 kg at 110 days",
         augustCalves,
         {{"mu_Pg", "0.03"}},
         rtl::EncodeDate(1990, 1, 1),
         "Animal 4, data",
         "File error: 4",
         {"0.0299999993 is not within 0.003..0.015, the domain for beef cattle",
          "(element qxAnimal/Parameters/mu_Pg)"}},
        // At the top of the rate's domain, a set mature at 1,000 kg grows its calves, fed all they eat
        // and kept at foot past a year old, faster over a month than any suckled calf.
        {"calves at foot fed past any suckled calf's gain",
         fedCalves,
         {{"mu_Pg", "0.015"}, {"Wmx_opt", "1000"}},
         rtl::EncodeDate(1990, 1, 1),
         "Animal 4, data",
         "Run incomplete",
         {": Animal system 4 (beef cattle): a mean gain of 1.8",
          " kg of body (protein, fat and water) an animal a day over the last 30 days, above the ceiling of "
          "1.8 kg a day for beef cattle young at foot: its set takes the animals past what any of their kind "
          "can be"}},
        {"a herd at the one cow's record",
         CustomDairyYear(),
         {{"Ilact_mx_sf", "6"}, {"dWfd_lact_mx", "4.5"}},
         rtl::EncodeDate(2005, 7, 1),
         "Animal 1, data",
         "File error: 4",
         {"6 is outside ", "(element qxAnimal/Parameters/Ilact_mx_sf)"}},
        // One cow of a set inside every domain (twins, a lean milk, a slow protein growth) gave over
        // 100 L a day for 440 days and ate 9 % of her weight for weeks, where three such cows
        // stopped: she is held as they are.
        {"one cow of a set whose herd of three stopped",
         OneCow(CustomDairyYear()),
         {{"n_foetus", "2"}, {"fFat_milk", "0.0215"}, {"Y_Pg", "0.24"}},
         rtl::EncodeDate(2005, 7, 1),
         "Animal 1, data",
         "Run incomplete",
         {": Animal system 1 (dairy cattle): ",
          " L an animal a day, above the ceiling of 70 L a day for dairy cattle"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text = c.base;
        for (const auto& [element, value] : c.values) text = testing::WithValue(text, element, value);
        const fs::path file = dir / "farm.ztsx";
        std::ofstream(file, std::ios::binary) << text;
        const std::string note = RunAlone(dir, file, c.status, c.first, c.sheet);
        for (const std::string& s : c.says) EXPECT_NE(std::string::npos, note.find(s)) << note;
        // The base itself runs through.
        std::ofstream(file, std::ios::binary) << c.base;
        RunAlone(dir, file, "Done", c.first, c.sheet);
    }
}

// Each kind's set is held to its own kind's weight ceiling, the birth weight, the mature weight and
// the most an animal of the set weighs alike: within it loads, above it is refused naming the
// element, the ceiling and the set's kind (a set of the file's own, CoreAnimalType 0, runs as sheep).
TEST(AnimalCeilings, EachKindsSetIsHeldToItsOwnWeightCeiling) {
    struct Case {
        int core;
        const char* element;
        double value;
        const char* refused;  // "" when it loads
    } cases[] = {
        {model::atDairy, "Wmx_opt", 1300, ""},
        // On the ceiling the mature weight passes nothing, but an animal of the set grows past it:
        // its fat up to fFmx_mx's, and a foetus.
        {model::atDairy, "Wmx_opt", 2300,
         "2978.52592 kg is the most an animal of the set weighs: protein 402.5 kg, water 1207.5 kg and fat "
         "1317.27271 kg at maturity (from Wmx_opt 2300 (element Parameters/Wmx_opt), fFmx_opt 0.300000012 "
         "(element Parameters/fFmx_opt) and fFmx_mx 0.449999988 (element Parameters/fFmx_mx)) and a foetus "
         "of up to 51.2532107 kg (from Wb 50 (element Parameters/Wb), n_foetus 1 (element "
         "Parameters/n_foetus), tau_Preg 280 (element Parameters/tau_Preg) and lam_Preg 0.800000012 "
         "(element Parameters/lam_Preg)), above the ceiling of 2300 kg for dairy cattle"},
        {model::atDairy, "Wmx_opt", 2301,
         "2301 kg is a mature weight above the ceiling of 2300 kg for dairy cattle"},
        {model::atCattle, "Wmx_opt", 1600, ""},
        {model::atCattle, "Wmx_opt", 2300,
         "2978.52592 kg is the most an animal of the set weighs: protein 402.5 kg"},
        {model::atCattle, "Wmx_opt", 2301,
         "2301 kg is a mature weight above the ceiling of 2300 kg for beef cattle"},
        {model::atCattle, "Wmx_opt", 400, ""},
        // Heavier at the preset's protein growth rate, its lambs grow faster than any
        // (CheckGrowthRate).
        {model::atSheep, "Wmx_opt", 130, ""},
        {model::atSheep, "Wmx_opt", 250, "286.13453 kg is the most an animal of the set weighs"},
        {model::atSheep, "Wmx_opt", 251, "251 kg is a mature weight above the ceiling of 250 kg for sheep"},
        {model::atSheep, "Wmx_opt", 300, "300 kg is a mature weight above the ceiling of 250 kg for sheep"},
        {0, "Wmx_opt", 251, "251 kg is a mature weight above the ceiling of 250 kg for sheep"},
        {model::atSheep, "Wb", 251, "251 kg is a birth weight above the ceiling of 250 kg for sheep"},
        {model::atDairy, "Wb", 2301,
         "2301 kg is a birth weight above the ceiling of 2300 kg for dairy cattle"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.core) + ": " + c.element + " = " + std::to_string(c.value));
        model::TQXanimal preset(c.core == 0 ? model::atSheep : c.core);
        preset.SetCoreAnimalType(c.core);
        char value[32];
        std::snprintf(value, sizeof value, "%g", c.value);
        const xml::IXMLDocument doc =
            testing::Parse(testing::WithValue(testing::AnimalSetXml(preset), c.element, value));
        model::TQXanimal animal(model::atSheep);
        TFileProps fp;
        try {
            EXPECT_EQ(0, ReadAnimalSet(testing::Root(doc), fp, animal, rtl::FormatSettings::Invariant()));
            EXPECT_STREQ("", c.refused);
            EXPECT_EQ(static_cast<float>(c.value),
                      std::string(c.element) == "Wb" ? animal.Params().Wb : animal.Params().Wmx_opt);
        } catch (const ESimFileError& e) {
            EXPECT_STRNE("", c.refused) << e.what();
            EXPECT_EQ(0u, e.Reason().rfind(c.refused, 0)) << e.what();
            // The set read alone: its paths start below its own element.
            EXPECT_EQ("Parameters/" + std::string(c.element), e.Path());
            EXPECT_NE(std::string::npos, e.Reason().find("(CoreAnimalType " + std::to_string(c.core) +
                                                         " (element CoreAnimalType))"))
                << e.what();
        }
    }
}

// A set the reader accepts at the edge of its kind's weight ceiling is one a farm can run: each
// kind's preset with the largest mature weight Wmx_opt the reader accepts (found by loading, in
// whole kilograms, between the preset's own and the ceiling, which is refused: an animal of the set
// grows past its mature weight, its fat up to fFmx_mx's and a foetus; or past the heaviest of its
// kind's breeds, or growing faster than any of its kind at the preset's protein growth rate, where
// that comes first) runs to "Done", with every animal within the ranges; it never loads only to stop
// on a live weight past the ceiling.
TEST(AnimalCeilings, TheLargestSetTheReaderAcceptsRunsWithoutPassingTheCeiling) {
    const RunFolder run("zelto_animal_weight_ceiling");
    const fs::path& dir = run.dir;
    struct Case {
        const char* base;
        const char* end;  // the run's last day: a year
        int ceiling;
        int preset;  // the preset's own Wmx_opt
    } cases[] = {
        {"examples/dairy_farm.ztsx", "30/06/2006", 2300, 600},
        {"app/tests/data/farms/beef_set_stocked.ztsx", "31/12/1990", 2300, 600},
        {"examples/sheep_set_stocked.ztsx", "31/12/1988", 250, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.base);
        const std::string base = testing::WithValue(testing::WithCustomSets(Source(c.base)), "dt_End", c.end);
        const auto withWeight = [&](int kg) {
            return testing::WithValue(base, "Wmx_opt", std::to_string(kg));
        };
        const auto accepted = [&](int kg) {
            testing::LoadedExample loaded;
            try {
                testing::LoadSimulationDocumentInto(loaded, testing::Parse(withWeight(kg)));
                return true;
            } catch (const ESimFileError& e) {
                EXPECT_TRUE(e.Reason().find("ceiling of " + std::to_string(c.ceiling) + " kg") !=
                                std::string::npos ||
                            e.Reason().find(" is not within ") != std::string::npos ||
                            e.Reason().find(" the fastest growing ") != std::string::npos)
                    << e.what();
                return false;
            }
        };
        int lo = c.preset, hi = c.ceiling;
        ASSERT_TRUE(accepted(lo));
        ASSERT_FALSE(accepted(hi));
        while (hi - lo > 1) {
            const int mid = (lo + hi) / 2;
            (accepted(mid) ? lo : hi) = mid;
        }
        SCOPED_TRACE("Wmx_opt " + std::to_string(lo));
        const fs::path file = dir / fs::path(c.base).filename();
        std::ofstream(file, std::ios::binary) << withWeight(lo);
        testing::TOneFileBatch batch(dir / "user", dir / "out");
        batch.Run(file);
        const TBatchSession& session = batch.Session();
        ASSERT_EQ(1, session.FileCount());
        EXPECT_EQ("Done", session.Status(1)) << session.Note(1);
        const testing::TBookCells cells =
            testing::ReadBook(dir / "out" / file.filename().replace_extension(".xlsx"));
        EXPECT_EQ("", testing::CheckRanges(cells, testing::RangeFacts(batch.Model().Sim())).Text());
    }
}

// Found by the sweep of the custom sets' parameters: a set whose two trampling points give no
// curve (two points at one density, 0/0 on every day the animals grazed) or whose milk is of no
// digestibility (a suckling's need for milk divided by 0) stopped its run with a floating-point
// error naming nothing. Such a set is refused at load naming the elements; a set that loads gives a
// trampling factor at every density that is a number from 0 up.
TEST(AnimalSetRead, TramplingPointsWithNoCurveAndMilkOfNoDigestibilityAreRefused) {
    struct Case {
        const char* what;
        int sd1, sd2;
        float f1, f2, digMilk;
        const char* refused;  // the element the refusal names, "" when it loads
    } cases[] = {
        {"the cattle's points", 2, 20, 0.02f, 0.1f, 0.9f, ""},
        {"the points given the other way round", 20, 2, 0.1f, 0.02f, 0.9f, ""},
        {"two points at one density", 20, 20, 0.02f, 0.1f, 0.9f, "tf_sd_1"},
        {"the second at no density", 2, 0, 0.02f, 0.1f, 0.9f, "tf_sd_2"},
        // Its most then equals the first point's trampling: in double precision a hair above it,
        // in the day's single precision none, an infinite slope and a trampling of NaN.
        {"the second at no density, a hair apart in double precision", 259, 0, 0.0466958797f, 0.245136951f,
         0.9f, "tf_sd_2"},
        {"as much trampling at both", 2, 20, 0.1f, 0.1f, 0.9f, "tf_f_1"},
        {"trampling in proportion to the density", 2, 20, 0.02f, 0.2f, 0.9f, "tf_f_2"},
        {"the denser point trampling less", 2, 20, 0.1f, 0.02f, 0.9f, "tf_f_1"},
        {"two points at one density, trampling off", 20, 20, 0.0f, 0.1f, 0.9f, ""},
        {"milk of no digestibility", 2, 20, 0.02f, 0.1f, 0.0f, "dig_milk"},
        {"milk of the least digestibility", 2, 20, 0.02f, 0.1f, 0.8f, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        model::TQXanimal set(model::atCattle);
        std::string xml = testing::AnimalSetXml(set);
        const auto put = [&](const char* name, const std::string& v) {
            xml = testing::WithValue(xml, name, v);
        };
        put("tf_sd_1", std::to_string(c.sd1));
        put("tf_sd_2", std::to_string(c.sd2));
        char f[32];
        for (const auto& [name, v] :
             {std::pair{"tf_f_1", c.f1}, std::pair{"tf_f_2", c.f2}, std::pair{"dig_milk", c.digMilk}}) {
            std::snprintf(f, sizeof f, "%.9g", static_cast<double>(v));
            put(name, f);
        }
        const xml::IXMLDocument doc = testing::Parse(xml);
        model::TQXanimal animal(model::atSheep);
        TFileProps fp;
        std::string refusal;
        try {
            ReadAnimalSet(testing::Root(doc), fp, animal, rtl::FormatSettings::Invariant());
        } catch (const ESimFileError& e) {
            refusal = e.what();
        }
        if (*c.refused != '\0') {
            EXPECT_NE(std::string::npos, refusal.find("(element Parameters/" + std::string(c.refused) + ")"))
                << refusal;
        } else {
            EXPECT_EQ("", refusal);
        }
        // The model's own trampling curve at densities from a tenth of an animal to thousands a
        // hectare, with the set's points.
        model::TQXanimal grazing(model::atCattle);
        model::TAnimalParams p = grazing.Params();
        p.tf_sd_1 = c.sd1;
        p.tf_sd_2 = c.sd2;
        p.tf_f_1 = c.f1;
        p.tf_f_2 = c.f2;
        grazing.SetParams(p);
        grazing.SetOnPdk(true);
        bool curve = true;
        for (const float sd : {0.1f, 1.0f, 2.0f, 10.0f, 20.0f, 100.0f, 5000.0f}) {
            const float t = grazing.fn_trample(sd);
            curve = curve && std::isfinite(t) && t >= 0;
        }
        // A set that loads gives a curve; two points at one density give none (0/0). The others
        // refused have none in exact arithmetic, which the Singles' rounding may or may not hide.
        if (*c.refused == '\0') {
            EXPECT_TRUE(curve);
        }
        if (c.sd1 == c.sd2 && c.f1 > 0) {
            EXPECT_FALSE(curve);
        }
    }
}

}  // namespace
}  // namespace app
