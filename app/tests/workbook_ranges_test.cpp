// The physical range of every column of the results workbook, and the checker that holds a saved
// workbook to them: a sound run's workbook passes whole, and each kind of value outside its range is
// found and named by sheet, column, row and day.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "app/batch_session_model.h"
#include "app/tests/batch_model_test_support.h"
#include "app/tests/custom_sets_test_support.h"
#include "app/tests/sim_reader_test_support.h"
#include "app/tests/workbook_ranges_test_support.h"
#include "model/animal.h"
#include "model/water.h"
#include "platform/os/testing/temp_folder.h"
#include "testdata/testdata.h"

namespace app {
namespace {

namespace fs = std::filesystem;

TEST(ColumnRanges, EveryColumnTheExportCanWriteHasOne) {
    std::set<std::pair<TColumnGroup, std::string>> titles;
    for (const TColumnSpec& s : ExportColumnSpecs()) {
        SCOPED_TRACE(s.title);
        EXPECT_NE(s.range.kind, TColumnRange::Unset) << "no range";
        EXPECT_TRUE(titles.insert({s.group, s.title}).second) << "two columns of one group share the title";
        if (s.range.kind == TColumnRange::Fixed || s.range.kind == TColumnRange::LayerPores) {
            EXPECT_LE(s.range.lo, s.range.hi);
        }
        // Below 0 only with the reason; a one-way column keeps 0 as its floor.
        const bool negative = s.range.lo < 0;
        EXPECT_EQ(negative, s.range.signedBecause != nullptr && *s.range.signedBecause != '\0');
        EXPECT_FALSE(s.range.lo > 0 && s.group != TColumnGroup::DateColumns) << "0 left out";
    }
}

// Fractions and percentages: a title that says it is a share in percent holds 0..100 at most.
TEST(ColumnRanges, PercentagesAndFractions) {
    for (const TColumnSpec& s : ExportColumnSpecs()) {
        const std::string t = s.title;
        if (t.find('%') != std::string::npos && s.range.kind == TColumnRange::Fixed) {
            EXPECT_EQ(0, s.range.lo) << t;
            EXPECT_LE(s.range.hi, 100) << t;
        }
        if (t.rfind("GLF", 0) == 0 || t.find("harvest index") != std::string::npos) {
            EXPECT_EQ(0, s.range.lo) << t;
            EXPECT_EQ(1, s.range.hi) << t;
        }
    }
}

// The signed columns, listed a second time with what makes each signed. Every other column runs
// one way and keeps 0 as its floor: a one-way column marked signed, or a signed one held to 0, fails.
TEST(ColumnRanges, OnlyTheBalancesAreSigned) {
    struct Balances {
        TColumnGroup group;
        const char* formula;
        std::vector<std::string> titles;
    };
    const Balances balances[] = {
        {TColumnGroup::GHG,
         "CH4 and N2O as CO2e less the soil's carbon gained as CO2e",
         {"Annual net CO2e emission ( t CO2e / ha ) / yr", "Daily net CO2e emission ( kg CO2e / ha ) / d"}},
        {TColumnGroup::GHG,
         "-(soil carbon today - soil carbon yesterday)",
         {"Annual soil C emission, ( t C / ha ) / yr", "Annual soil C emission as CO2e, ( t CO2e / ha ) / yr",
          "Daily soil C emission, ( kg C / ha ) / d", "Daily soil C emission as CO2e, ( kg CO2e / ha ) / d"}},
        {TColumnGroup::Paddock,
         "soil carbon today - soil carbon yesterday",
         {"Annual soil C balance, ( t C / ha ) / yr", "Annual fast soil C balance, ( t C / ha ) / yr",
          "Annual slow soil C balance, ( t C / ha ) / yr"}},
        {TColumnGroup::Paddock,
         "gross photosynthesis - maintenance, growth and N respiration",
         {"Net phys, kg C / yr", "Net phys, ( kg C / ha ) / day, daily stats",
          "Net phys, ( kg C / ha ) / day"}},
        {TColumnGroup::Paddock, "shoot growth - shoot to litter", {"Growth rate, ( kg / ha ) / d"}},
    };
    std::map<std::pair<TColumnGroup, std::string>, std::string> formulas;
    for (const Balances& b : balances)
        for (const std::string& title : b.titles) formulas[{b.group, title}] = b.formula;
    std::size_t found = 0;
    for (const TColumnSpec& s : ExportColumnSpecs()) {
        const bool listed = formulas.count({s.group, s.title}) == 1;
        found += listed;
        EXPECT_EQ(listed, s.range.lo < 0)
            << s.title << (listed ? " is signed by its formula" : " runs one way");
    }
    EXPECT_EQ(formulas.size(), found) << "a listed column is not written";
}

// A column without an upper end says why; one with an end has no such reason.
TEST(ColumnRanges, AnOpenColumnSaysWhy) {
    for (const TColumnSpec& s : ExportColumnSpecs()) {
        if (s.range.kind != TColumnRange::Fixed) continue;
        const bool open = std::isinf(s.range.hi);
        EXPECT_EQ(open, s.range.unboundedBecause != nullptr && *s.range.unboundedBecause != '\0') << s.title;
        if (s.range.leastPositive > 0) {
            EXPECT_GT(s.range.leastPositive, s.range.lo) << s.title;
        }
    }
}

// An animal's ends are its own set's: the heaviest preset (cattle and dairy) ends at 105 kg of
// protein, 315 kg of water and 343.6 kg of fat, 763.6 kg besides its foetus of about birth weight; a
// set of ten times the mature weight, at ten times those but the foetus.
TEST(ColumnRanges, WeightsEndAtTheRunsOwnSets) {
    std::array<double, 4> heaviest{};
    model::TAnimalParams heaviestSet{};
    for (int type = 1; type <= model::kAnimalCategories; ++type) {
        const model::TQXanimal animal(type);
        const std::array<double, 4> ends = testing::BodyEnds(animal.Params());
        if (ends[TColumnRange::LiveWeight] > heaviest[TColumnRange::LiveWeight]) {
            heaviest = ends;
            heaviestSet = animal.Params();
        }
    }
    // The foetus: of its birth weight, and the little it may grow on its last days.
    const auto foetusOf = [](const std::array<double, 4>& e) {
        return e[TColumnRange::LiveWeight] - e[TColumnRange::Protein] - e[TColumnRange::Water] -
               e[TColumnRange::Fat];
    };
    const double foetus = foetusOf(heaviest);
    EXPECT_NEAR(105, heaviest[TColumnRange::Protein], 1e-3);
    EXPECT_NEAR(315, heaviest[TColumnRange::Water], 1e-3);
    EXPECT_NEAR(600 * 0.45 * 0.7 / 0.55, heaviest[TColumnRange::Fat], 1e-3);
    // It starts at W_kid_b exp(-k_foetus tau_Preg) and grows at most k_foetus of itself a day for at
    // most tau_Preg + 2 days.
    const double k = heaviestSet.k_foetus, days = heaviestSet.tau_Preg + 2.0;
    ASSERT_GT(k, 0);
    EXPECT_NEAR(heaviestSet.W_kid_b * std::exp(-k * heaviestSet.tau_Preg) * std::exp(k * days), foetus,
                foetus * 1e-9);

    model::TQXanimal big(1);
    model::TAnimalParams set = heaviestSet;
    set.Wmx_opt *= 10;
    big.SetParams(set);
    const std::array<double, 4> ends = testing::BodyEnds(big.Params());
    for (const auto part : {TColumnRange::Protein, TColumnRange::Water, TColumnRange::Fat})
        EXPECT_NEAR(10 * heaviest[part], ends[part], heaviest[part] * 1e-5) << part;
    EXPECT_NEAR(foetus, foetusOf(ends), foetus * 1e-5);
    // A set whose greatest fat fraction lies below its optimum still lays fat down to the optimum.
    model::TQXanimal lean(1);
    set = heaviestSet;
    set.fFmx_mx = 0;
    lean.SetParams(set);
    EXPECT_NEAR(600 * 0.3, testing::BodyEnds(lean.Params())[TColumnRange::Fat], 1e-3);
    for (const TColumnSpec& s : ExportColumnSpecs())
        if (std::string_view(s.title).starts_with("Animal weight")) {
            EXPECT_EQ(TColumnRange::AnimalBody, s.range.kind) << s.title;
        }
}

// A feed's end is the set's intake capacity, which the run's own set gives: for the dairy preset at
// its peak of lactation (its cows eat up to about 20.5 in the example), its mature reference intake
// 3.41152 kg C a day (1.1 times its table's last point, the table's largest), times the lactation
// peak 2, the digestibility response at a digestibility of 1 (1.103143; 0.689 at 0, at most 1.037 for
// its supplements), the pasture response's ceiling 1.313966 and 2.2222 kg DM a kg C: 21.97744 kg DM.
// A set whose pasture response rises more slowly towards the mass it is scaled to has a higher
// ceiling. The feeds' columns take it; the whole intake, with a suckling's milk, does not.
TEST(ColumnRanges, FeedsEndAtTheSetsIntakeCapacity) {
    model::TQXanimal dairy(3);
    dairy.Init();
    const double end = testing::FeedEnd(dairy);
    EXPECT_NEAR(21.97744, end, 1e-4);
    model::TQXanimal slow(3);
    model::TAnimalParams set = dairy.Params();
    set.q_pas_I = 1.1f;
    slow.SetParams(set);
    slow.Init();
    EXPECT_GT(testing::FeedEnd(slow), 1.3 * end);
    for (const TColumnSpec& s : ExportColumnSpecs()) {
        const std::string_view t = s.title;
        const bool feed = s.group == TColumnGroup::Animal && t.find(" intake, ( kg / animal )") != t.npos &&
                          !t.starts_with("Intake");
        EXPECT_EQ(feed, s.range.kind == TColumnRange::AnimalFeed) << t;
    }
}

// The capacity's pregnancy factor, 1 + ME_preg_req / MEintakeMature_req, would multiply a pregnant
// animal's capacity by about 1.55 for a ewe carrying twins late in pregnancy (and by as much as any
// for a custom set), which the feed end leaves out. It may, because the day's limits are taken
// before its requirements, when the pregnancy term is still 0: a pregnant animal's capacity is a dry
// one's all through its pregnancy, and within the end. Were the order changed, the first check fails
// and the end must take the factor in.
TEST(ColumnRanges, APregnantAnimalsCapacityIsADryOnesAndWithinTheFeedEnd) {
    model::TQXanimal pregnant(1), dry(1);
    model::TAnimalParams set = pregnant.Params();
    set.n_foetus = 2;
    for (model::TQXanimal* a : {&pregnant, &dry}) {
        a->SetParams(set);
        a->Init();
        a->DoMaturity();
        a->SetMEintakeStrategy(2);  // grown on its largest requirement: the foetus at its fastest
    }
    pregnant.SetPreg(true);
    const double end = testing::FeedEnd(pregnant);
    double factor = 1;  // the largest the pregnancy factor came to
    for (int day = 1; pregnant.Preg(); ++day) {
        SCOPED_TRACE("day " + std::to_string(day) + " of the pregnancy");
        for (model::TQXanimal* a : {&pregnant, &dry}) {
            a->SetToday(40000 + day);
            a->InitDay();
        }
        EXPECT_EQ(dry.I_an_WPref(), pregnant.I_an_WPref());
        // The capacity in kg DM of its concentrate, and of a feed of the digestibility it eats most of.
        EXPECT_LE(pregnant.I_an_conc_mx * 2.2222, end);
        const double mostDigestible = std::max(pregnant.fn_I_dig_sf(0), pregnant.fn_I_dig_sf(1));
        EXPECT_LE(pregnant.I_an_WPref() * mostDigestible * set.fn_Ipas_mx * 2.2222, end);
        factor = std::max(
            factor, 1 + static_cast<double>(pregnant.Vars().ME_preg_req) / pregnant.MEintakeMature_req());
        for (model::TQXanimal* a : {&pregnant, &dry}) a->GrowSimple();
        ASSERT_LT(day, 1000) << "a pregnancy that does not end";
    }
    EXPECT_GT(factor, 1.5) << "a pregnancy late enough for the factor to pass the end";
}

// One year of the dairy example, every export ticked, its workbook saved and read back.
class WorkbookRanges : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static os::testing::TTempFolder folder{"zelto_workbook_ranges"};
        const fs::path dir = folder.Path();
        std::string farm = testing::ReadFileText(testing::ExamplesDir() / "dairy_farm.ztsx");
        for (const auto& [from, to] :
             {std::pair<std::string, std::string>{"<dt_Start>01/07/2005", "<dt_Start>01/01/2006"},
              {"<dt_End>30/06/2010", "<dt_End>31/12/2006"}}) {
            ASSERT_NE(farm.find(from), std::string::npos);
            farm.replace(farm.find(from), from.size(), to);
        }
        std::ofstream(dir / "farm.ztsx", std::ios::binary) << farm;
        fs::copy_file(testing::ExamplesDir() / "ruakura.silo.txt", dir / "ruakura.silo.txt",
                      fs::copy_options::overwrite_existing);
        fs::create_directories(dir / "user");
        testing::TBatchRunner runner(dir / "user");
        ASSERT_EQ(TLoadCode::Loaded, runner.Load(dir / "farm.ztsx"));
        book_ = new testing::TBookCells(runner.RunAndExport(dir / "farm.ztsx", dir / "farm.xlsx"));
        facts_ = new testing::TRangeFacts(testing::RangeFacts(runner.Model().Sim()));
        // Every kind of sheet the export writes: two herds of dairy cows (two animal systems, and
        // their averages on "All animals") rotated over four paddocks (the whole farm's sheets and
        // profiles), for a year. The herds' sets and the paddocks' soils differ, so that an end taken
        // from the wrong system or paddock shows: the second paddock's soil is lighter (more pores)
        // than its preset, and the second herd's set matures heavier than the first's.
        std::string flock = testing::ReadFileText(testing::ExamplesDir() / "dairy_rotation.ztsx");
        model::TQXwater lightSoil(3);
        model::TSoilParams soil = lightSoil.SoilParams();
        for (model::Single& bd : soil.H_BD) bd *= 0.85f;
        lightSoil.SetSoilParams(soil);
        const std::string lightSoilXml =
            "<SoilWater><WaterType>0</WaterType>" + testing::WaterSetXml(lightSoil) + "</SoilWater>";
        for (const auto& [from, to] :
             {std::pair<std::string, std::string>{"<dt_End>31/12/2013", "<dt_End>31/12/2010"},
              {"<NoAnimals3>12;0;", "<NoAnimals3>12;8;"},
              {"<ImplementAnimalSysNo3>TRUE;FALSE;", "<ImplementAnimalSysNo3>TRUE;TRUE;"},
              {"<SoilWater><WaterType>3</WaterType></SoilWater>", lightSoilXml}}) {
            ASSERT_NE(flock.find(from), std::string::npos) << from;
            flock.replace(flock.find(from), from.size(), to);
        }
        std::ofstream(dir / "flock.ztsx", std::ios::binary) << flock;
        fs::copy_file(testdata::ClimateFile("ruakura.silo.txt"), dir / "ruakura.silo.txt",
                      fs::copy_options::overwrite_existing);
        testing::TBatchRunner flockRunner(dir / "user");
        ASSERT_EQ(TLoadCode::Loaded, flockRunner.Load(dir / "flock.ztsx"));
        // A file gives every system one set; the second herd's is set here, before the run.
        // The first herd's set is made to mature lighter, not the second's heavier: cows far below
        // the mature weight of their set eat more for their weight than any herd does, and the run
        // would stop.
        model::TAnimalParams lighter = flockRunner.Model().Sim().Animals[1]->Params();
        lighter.Wmx_opt *= 0.8f;
        flockRunner.Model().Sim().Animals[1]->SetParams(lighter);
        allKinds_ = new testing::TBookCells(flockRunner.RunAndExport(dir / "flock.ztsx", dir / "flock.xlsx"));
        allKindsFacts_ = new testing::TRangeFacts(testing::RangeFacts(flockRunner.Model().Sim()));
    }
    static void TearDownTestSuite() {
        delete book_;
        delete facts_;
        delete allKinds_;
        delete allKindsFacts_;
    }

    // The cell of the column titled `title` on the sheet, `below` rows under the title.
    static office::Variant& Cell(testing::TBookCells& book, const std::string& sheet,
                                 const std::string& title, int below) {
        for (testing::TSheetCells& s : book)
            if (s.name == sheet)
                for (int r = 0; r < 3; ++r)
                    for (int c = 0; c < s.cells.Cols(); ++c)
                        if (const auto* t = std::get_if<std::string>(&s.cells.At(r, c)); t && *t == title)
                            return s.cells.At(r + below, c);
        ADD_FAILURE() << sheet << ": no column " << title;
        static office::Variant none;
        return none;
    }

    static testing::TBookCells* book_;
    static testing::TRangeFacts* facts_;
    static testing::TBookCells* allKinds_;
    static testing::TRangeFacts* allKindsFacts_;
};

testing::TBookCells* WorkbookRanges::book_ = nullptr;
testing::TRangeFacts* WorkbookRanges::facts_ = nullptr;
testing::TBookCells* WorkbookRanges::allKinds_ = nullptr;
testing::TRangeFacts* WorkbookRanges::allKindsFacts_ = nullptr;

TEST_F(WorkbookRanges, ASoundRunPassesWithEveryValueUnderItsColumn) {
    ASSERT_NE(book_, nullptr);
    const testing::TRangeReport report = testing::CheckRanges(*book_, *facts_);
    EXPECT_EQ("", report.Text());
    long long numbers = 0;
    for (const testing::TSheetCells& s : *book_)
        for (int r = 0; r < s.cells.Rows(); ++r)
            for (int c = 0; c < s.cells.Cols(); ++c)
                if (testing::ranges_detail::Number(s.cells.At(r, c))) ++numbers;
    EXPECT_EQ(numbers, report.values) << "every value of the book is checked";
    EXPECT_GT(report.columns, 300);
    // Pores of a loam: about half the layer's volume.
    ASSERT_EQ(1u, facts_->pores.count(1));
    EXPECT_NEAR(0.48, facts_->pores.at(1)[0], 0.05);
}

// Each kind of block and range, a value written outside it (and one on its edge that holds).
TEST_F(WorkbookRanges, AValueOutsideItsColumnIsNamedWithItsRowAndDay) {
    ASSERT_NE(book_, nullptr);
    const double pores = facts_->pores.at(1)[0];
    struct Case {
        const char* sheet;
        const char* column;
        int below;  // rows under the title
        double value;
        const char* expected;  // "" when the value holds
    };
    const Case cases[] = {
        {"Animal 1, data", "Lactation, ( L / animal ) / day", 40, -0.5,
         "'Animal 1, data' row 43 (2006-02-09), column \"Lactation, ( L / animal ) / day\": -0.5 is outside "
         "0..130"},
        // Milk ends at the dairy cows' ceiling, 130 L a day.
        {"Animal 1, data", "Lactation, ( L / animal ) / day", 40, 130.5, "130.5 is outside 0..130"},
        {"Pdk 1, data", "GLF water", 3, 1.25, "column \"GLF water\": 1.25 is outside 0..1"},
        {"Pdk 1, data", "GLF water", 3, 1, ""},
        {"Pdk 1, data", "Total digestibility, %", 200, 100.5, "100.5 is outside 0..100"},
        {"Pdk 1, data", "Net phys, ( kg C / ha ) / day", 10, -40, ""},
        {"Pdk 1, data", "Growth rate, ( kg / ha ) / d", 10, -40, ""},
        {"Pdk 1, data", "N2O denitr, ( g N / ha ) / day", 365, -0.28, "(2006-12-31)"},
        {"Pdk 1, data", "Date", 1, 38000, "column \"Date\": 38000 is outside 38718..39082"},
        {"Pdk 1, data", "Month", 1, 13, "13 is outside 1..12"},
        {"Whole farm GHG balance", "Daily soil C emission, ( kg C / ha ) / d", 5, -12, ""},
        {"Whole farm GHG balance", "Daily stock CH4 emission as CO2e, ( kg CO2e / ha ) / d", 5, -1,
         "-1 is outside 0..inf"},
        // Annual sums and monthly statistics add days up: a share sums to 366 at most a year.
        {"Pdk 1, summary", "Grain yield harvest index, ( kg grain / kg dwt )", 1, 300, ""},
        {"Pdk 1, summary", "Grain yield harvest index, ( kg grain / kg dwt )", 1, 400,
         "row 4 (2006), column \"Grain yield harvest index, ( kg grain / kg dwt )\": 400 is outside"},
        {"Pdk 1, summary", "Annual N leach, ( kg N / ha ) / yr", 1, -3, "-3 is outside 0..inf"},
        {"Soil water, pdk 1", "0-5 cm", 100, 100 * pores, ""},
        {"Soil water, pdk 1", "0-5 cm", 100, 100 * pores + 0.01, "(2006-04-10), column \"0-5 cm\""},
        {"NH4, pdk 1", "0-5 cm", 7, -232, "'NH4, pdk 1' row 10 (2006-01-07), column \"0-5 cm\": -232"},
        {"Pdk 1, data", "Live dwt, t / ha", 2, std::nan(""), "nan is outside"},
    };
    for (const Case& c : cases) {
        testing::TBookCells book = *book_;
        Cell(book, c.sheet, c.column, c.below) = c.value;
        const testing::TRangeReport report = testing::CheckRanges(book, *facts_);
        SCOPED_TRACE(std::string(c.sheet) + " / " + c.column + " = " + std::to_string(c.value));
        if (*c.expected == '\0') {
            EXPECT_EQ("", report.Text());
        } else {
            ASSERT_EQ(1u, report.faults.size()) << report.Text();
            EXPECT_NE(report.faults[0].Text().find(c.expected), std::string::npos) << report.faults[0].Text();
        }
    }
}

// Every sheet kind the export writes is read and each of its values checked: several paddocks and
// the whole farm, several animal systems and "All animals", the greenhouse-gas sheet and the
// profiles of a paddock and of the whole farm. A sheet the check passed over fails here.
TEST_F(WorkbookRanges, EverySheetKindIsCheckedWhole) {
    ASSERT_NE(allKinds_, nullptr);
    const testing::TRangeReport report = testing::CheckRanges(*allKinds_, *allKindsFacts_);
    EXPECT_EQ("", report.Text());
    std::set<std::string> names;
    for (const testing::TSheetCells& s : *allKinds_) {
        names.insert(s.name);
        if (s.name == "Info") continue;
        long long numbers = 0;
        for (int r = 0; r < s.cells.Rows(); ++r)
            for (int c = 0; c < s.cells.Cols(); ++c)
                if (testing::ranges_detail::Number(s.cells.At(r, c))) ++numbers;
        EXPECT_GT(numbers, 0) << s.name;
        const auto checked = report.valuesBySheet.find(s.name);
        EXPECT_EQ(numbers, checked == report.valuesBySheet.end() ? 0 : checked->second)
            << "'" << s.name << "': not every value checked";
    }
    for (const char* kind :
         {"Whole farm GHG balance", "All animals", "Animal, summary", "Animal 1, data", "Animal 1, summary",
          "Animal 2, data", "Animal 2, summary", "Whole farm", "Whole farm summary", "Pdk 1, data",
          "Pdk 2, data", "Pdk 2, summary", "Soil water, whole farm", "Soil water, pdk 1", "NO3, whole farm",
          "NO3, pdk 1", "NH4, whole farm", "NH4, pdk 1"})
        EXPECT_EQ(1u, names.count(kind)) << kind << " is not in the workbook";
}

// An animal system's weight and feed ends are its own set's, a paddock's soil-water end its own
// soil's: a value just past the lighter herd's or the denser soil's end is named, and the same value
// holds on the heavier herd and on the whole farm's profile, which may hold as much as the paddock
// with the most pores.
TEST_F(WorkbookRanges, EachSystemAndPaddockIsHeldToItsOwnEnds) {
    ASSERT_NE(allKinds_, nullptr);
    const testing::TRangeFacts& facts = *allKindsFacts_;
    ASSERT_EQ(1u, facts.bodies.count(1));
    ASSERT_EQ(1u, facts.bodies.count(2));
    // The workbook profiles paddock 1 beside the whole farm; its top layer has fewer pores than the
    // lighter soil's.
    const int dense = 1;
    int light = 0;
    for (const auto& [p, layers] : facts.pores)
        if (light == 0 || layers[0] > facts.pores.at(light)[0]) light = p;
    ASSERT_EQ(1u, facts.pores.count(dense));
    const double lightWeight = facts.bodies.at(1)[TColumnRange::LiveWeight];
    const double heavyWeight = facts.bodies.at(2)[TColumnRange::LiveWeight];
    const double lightFeed = facts.feeds.at(1), heavyFeed = facts.feeds.at(2);
    const double densePores = facts.pores.at(dense)[0], lightPores = facts.pores.at(light)[0];
    ASSERT_GT(heavyWeight, lightWeight * 1.1);
    ASSERT_GT(heavyFeed, lightFeed * 1.01);
    ASSERT_GT(lightPores, densePores * 1.02);

    const TColumnSpec* weight = nullptr;
    const TColumnSpec* feed = nullptr;
    const TColumnSpec* water = nullptr;
    const std::vector<TColumnSpec> specs = ExportColumnSpecs();  // kept: the pointers point into it
    for (const TColumnSpec& s : specs) {
        if (s.group == TColumnGroup::Animal && s.kind == exDaily &&
            s.range.kind == TColumnRange::AnimalBody && s.range.body == TColumnRange::LiveWeight &&
            weight == nullptr)
            weight = &s;
        if (s.group == TColumnGroup::Animal && s.kind == exDaily &&
            s.range.kind == TColumnRange::AnimalFeed && feed == nullptr)
            feed = &s;
        if (s.group == TColumnGroup::Layer && std::string_view(s.title) == "Soil water") water = &s;
    }
    ASSERT_NE(weight, nullptr);
    ASSERT_NE(feed, nullptr);
    ASSERT_NE(water, nullptr);
    const double past = 1 + std::ldexp(1.0, -16);
    struct Case {
        std::string sheet, column;
        int below;
        double value;
        bool holds;
    };
    const std::string denseSheet = "Soil water, pdk " + std::to_string(dense);
    const Case cases[] = {
        {"Animal 1, data", weight->title, 30, lightWeight * past, false},
        {"Animal 2, data", weight->title, 30, lightWeight * past, true},
        {"Animal 1, data", feed->title, 30, lightFeed * past, false},
        {"Animal 2, data", feed->title, 30, lightFeed * past, true},
        {denseSheet, "0-5 cm", 100, water->range.hi * densePores * past, false},
        {"Soil water, whole farm", "0-5 cm", 100, water->range.hi * densePores * past, true},
    };
    for (const Case& c : cases) {
        testing::TBookCells book = *allKinds_;
        Cell(book, c.sheet, c.column, c.below) = c.value;
        const testing::TRangeReport report = testing::CheckRanges(book, facts);
        SCOPED_TRACE(c.sheet + " / " + c.column + " = " + std::to_string(c.value));
        if (c.holds) {
            EXPECT_EQ("", report.Text());
        } else {
            EXPECT_EQ(1u, report.faults.size()) << report.Text();
            if (report.faults.empty()) continue;
            EXPECT_EQ(c.sheet, report.faults[0].sheet);
            EXPECT_EQ(c.column, report.faults[0].column);
        }
    }
}

// Each end of the physical ranges, a value on it (which holds) and one just past it (which is named).
TEST_F(WorkbookRanges, EachEndHoldsAndAValueJustPastItDoesNot) {
    ASSERT_NE(book_, nullptr);
    struct End {
        const char* sheet;
        const char* column;
        int below;
        double end;
        double past;  // towards the outside
    };
    // Penman's evaporation at the climate's ends (22.76 mm of net radiation, 390.49 of the air's
    // heat), and a day's ET of it and as much transpiration.
    const double day = 413.251678, et = 2 * day;
    const double up = 1 + 0x1p-16, tiny = 1e-30;
    // The richest tissue the readers let through, as the recorders convert it.
    const double richN = 15.2 * (2.2222222 / 2.2222);
    // The dairy cows' own set: live weight at their fattest, with the largest foetus.
    ASSERT_EQ(1u, facts_->bodies.count(1));
    const std::array<double, 4> body = facts_->bodies.at(1);
    EXPECT_GT(body[TColumnRange::LiveWeight], 763.6);
    const End ends[] = {
        {"Pdk 1, data", "Total soil C 0-30cm, %", 5, 45, 45 * up},
        {"Pdk 1, data", "Inert soil C 0-30cm, %", 5, 45, 45 * up},
        {"Pdk 1, data", "Soil C 0-10cm, %", 5, 45, 45 * up},
        {"Pdk 1, data", "Soil C 40-50cm, %", 5, 0, -tiny},
        {"Pdk 1, data", "Soil C 0-10cm, t / ha", 5, 1192.5, 1192.5 * up},
        {"Pdk 1, data", "Total soil C 0-30cm, t / ha", 5, 3577.5, 3577.5 * up},
        {"Pdk 1, data", "Shoot N%", 5, richN, richN * up},
        {"Pdk 1, data", "Live shoot N%", 5, richN, richN * up},
        {"Pdk 1, data", "Dead shoot N%", 5, richN, richN * up},
        {"Pdk 1, data", "Root N%", 5, richN, richN * up},
        {"Pdk 1, data", "Root N%", 5, 0, -tiny},
        {"Pdk 1, summary", "Grain protein, %", 1, 95 * 366, 95 * 366 * (1 + 0x1p-18)},
        {"Pdk 1, data", "Dead to litter, % / day", 5, 50, 50 * up},
        {"Pdk 1, data", "C:N (30 cm), inert", 5, 1, 1 / up},
        {"Pdk 1, data", "C:N (30 cm), inert", 5, 0, -tiny},
        {"Pdk 1, data", "C:N (30 cm), inert", 5, 1e9, 0.5},
        // The slow pool's N:C passes 1 as the fast pool's does; the total holds both.
        {"Pdk 1, data", "C:N (30 cm), slow", 5, 0.5, -tiny},
        {"Pdk 1, data", "C:N (30 cm), total", 5, 0.5, -tiny},
        {"Pdk 1, data", "LAI live", 5, 1e6, -tiny},
        {"Pdk 1, data", "LAI dead", 5, 0, -tiny},
        {"Pdk 1, data", "ET, mm / day", 5, et, et * up},
        {"Pdk 1, data", "Transp, mm / day", 5, day, day * up},
        {"Pdk 1, data", "Evap, mm / day", 5, day, day * up},
        {"Pdk 1, summary", "Annual ET, mm / year", 1, et * 366, et * 366 * up},
        {"Pdk 1, summary", "Annual evap, mm / year", 1, day * 366, day * 366 * up},
        {"Animal 1, data", "Animal weight, kg", 5, body[TColumnRange::LiveWeight],
         body[TColumnRange::LiveWeight] * up},
        {"Animal 1, data", "Animal weight: protein, kg", 5, 105, 105 * up},
        {"Animal 1, data", "Animal weight: water, kg", 5, 315, 315 * up},
        {"Animal 1, data", "Animal weight; fat: kg", 5, 600 * 0.45 * 0.7 / 0.55,
         600 * 0.45 * 0.7 / 0.55 * up},
        {"Animal 1, data", "Animal weight; fat: kg", 5, 0, -tiny},
        {"Animal 1, data", "Intake, ( kg / animal ) / day", 5, 0, -tiny},
        {"Pdk 1, data", "Volatilization, ( g N / ha ) / day", 5, 0, -tiny},
        {"Pdk 1, data", "Total digestibility, %", 5, 100, 100 * up},
        {"Pdk 1, data", "GLF N", 5, 1, 1 * up},
    };
    for (const End& e : ends) {
        SCOPED_TRACE(std::string(e.sheet) + " / " + e.column);
        for (const bool inside : {true, false}) {
            testing::TBookCells book = *book_;
            Cell(book, e.sheet, e.column, e.below) = inside ? e.end : e.past;
            const testing::TRangeReport report = testing::CheckRanges(book, *facts_);
            if (inside) {
                EXPECT_EQ("", report.Text()) << e.end;
            } else {
                ASSERT_EQ(1u, report.faults.size()) << e.past << "\n" << report.Text();
                EXPECT_EQ(e.column, report.faults[0].column);
            }
        }
    }
}

// The same text with the value of the first element of that name replaced.
std::string WithElement(std::string text, const std::string& name, const std::string& value) {
    const std::size_t from = text.find("<" + name + ">"), to = text.find("</" + name + ">");
    EXPECT_NE(std::string::npos, from) << name;
    if (from == std::string::npos || to == std::string::npos) return text;
    return text.replace(from + name.size() + 2, to - from - name.size() - 2, value);
}

// Every end the table and its check hold, and the readers' ends that the table's ends rest on, each
// worked out a second time here from the physics and the model's constants (not from the table):
// a value on each end (or just inside) holds, and one just past it is named, under its own column
// in a saved workbook, widened for the days its block adds up; a file just inside a reader's end
// loads, one just past it is refused naming the element.
TEST_F(WorkbookRanges, EveryEndIsWorkedOutAgainFromItsFormula) {
    ASSERT_NE(book_, nullptr);
    // A layer's organic matter (its carbon over 0.45) may outweigh its soil by the Singles' rounding
    // before the run stops; a soil of no pores weighs 2650 kg/m3; the profile is 4 layers of 0.05 m
    // and 28 of 0.1 m.
    const double share = 0.45 * (1 + std::ldexp(1.0, -20)), solid = 2650, perHa = 10;
    const double profile = 4 * 0.05 + 28 * 0.1;
    // The recorders' kg C/m2 to t DM/ha; the readers' carbon to dry matter, which the recorders
    // round down to 2.2222.
    const double toDM = 22.2222, readerDM = 2.2222222, recorderDM = 2.2222;
    // The richest tissue: 95 % protein beside 5 % fibre, N x 6.25 of protein.
    const double protein = 0.95 * readerDM / recorderDM;
    // The richest tissue's N:C, as the readers weigh it.
    const double richestNC = 0.95 * readerDM / 6.25;
    // Penman at the climate's ends: 50 MJ/m2 of sun, 60 °C, 200 hPa of vapour, a wind of 120 m/s.
    const double kelvin = 273.15 + 60, stefan = 5.67e-8;
    const double netRadiation =
        0.77 * 50e6 + 86400 * stefan * std::pow(kelvin, 4) * (0.14 * std::sqrt(200.0 / 10) - 0.34);
    const double airHeat =
        1010 * 352.9 / (60 + 273.3) * std::pow(60 + 241.0, 2) / 4217.5 * (0.002 + 0.008 * 120 / 2) * 86400;
    const double penman = (netRadiation + airHeat) / 2.45e6;
    struct Formula {
        const char* formula;
        double lo, hi, leastPositive;
        std::vector<std::string> titles;
    };
    const Formula formulas[] = {
        {"a share",
         0,
         1,
         0,
         {"Grain yield harvest index, ( kg grain / kg dwt )", "GLF water, daily stats", "GLF N, daily stats",
          "GLF water", "GLF N"}},
        {"a share in percent",
         0,
         100,
         0,
         {"Pasture intake digestibility, %", "Total digestibility, %", "Live digestibility, %",
          "Dead digestibility, %"}},
        {"half of the dead shoot a day at the fastest, in percent", 0, 50, 0, {"Dead to litter, % / day"}},
        {"grain N:C at the readers' richest, x 6.25 x 0.45 as the recorders weigh grain protein, in percent",
         0,
         richestNC * 6.25 * 0.45 * 100,
         0,
         {"Grain protein, %"}},
        {"the richest tissue's N in percent",
         0,
         protein / 6.25 * 100,
         0,
         {"Shoot N%", "Live shoot N%", "Dead shoot N%", "Root N%"}},
        {"Penman's evaporation at the climate's ends",
         0,
         penman,
         0,
         {"Annual transp, mm / year", "Annual evap, mm / year", "Monthly transp, mm / month, monthly stats",
          "Monthly evap, mm / month, monthly stats", "Transp, mm / day", "Evap, mm / day"}},
        {"evaporation and transpiration, each Penman's",
         0,
         2 * penman,
         0,
         {"Annual ET, mm / year", "Monthly ET, mm / month, monthly stats", "ET, mm / day"}},
        {"one irrigation a day of the schedules' most", 0, 1e6, 0, {"Irrigation, mm / day"}},
        {"the top layer's soil, as dry matter",
         0,
         0.05 * solid * share * toDM,
         0,
         {"Litter, t / ha", "Dung, t / ha"}},
        {"the carbon share of organic matter in percent",
         0,
         share * 100,
         0,
         {"Total soil C 0-30cm, %", "Fast soil C 0-30cm, %", "Slow soil C 0-30cm, %",
          "Inert soil C 0-30cm, %", "Soil C 0-10cm, %", "Soil C 10-20cm, %", "Soil C 20-30cm, %",
          "Soil C 30-40cm, %", "Soil C 40-50cm, %"}},
        {"10 cm of soil at the carbon share",
         0,
         0.1 * solid * share * perHa,
         0,
         {"Soil C 0-10cm, t / ha", "Soil C 10-20cm, t / ha", "Soil C 20-30cm, t / ha",
          "Soil C 30-40cm, t / ha", "Soil C 40-50cm, t / ha"}},
        {"30 cm of soil at the carbon share",
         0,
         0.3 * solid * share * perHa,
         0,
         {"Total soil C 0-30cm, t / ha", "Fast soil C 0-30cm, t / ha", "Slow soil C 0-30cm, t / ha",
          "Inert soil C 0-30cm, t / ha"}},
        {"the profile's soil at the carbon share",
         0,
         profile * solid * share * perHa,
         0,
         {"Total soil carbon, t / ha", "Fast soil carbon, t / ha", "Slow soil carbon, t / ha",
          "Inert soil carbon, t / ha"}},
        {"no more N than carbon in the inert pool: a C:N of at least 1",
         0,
         HUGE_VAL,
         1,
         {"C:N (30 cm), inert"}},
        {"the calendar", 1, 12, 0, {"Month"}},
        {"the calendar", 1, 31, 0, {"Day"}},
        {"the calendar", 1, 365, 0, {"Day of year"}},
    };
    // Every finite end the table gives is one of these, and each of these is the table's.
    std::map<std::string, const Formula*> byTitle;
    for (const Formula& f : formulas)
        for (const std::string& t : f.titles) byTitle[t] = &f;
    std::set<std::string> seen;
    for (const TColumnSpec& s : ExportColumnSpecs()) {
        if (s.range.kind != TColumnRange::Fixed) continue;
        const bool finite = std::isfinite(s.range.hi) || (std::isfinite(s.range.lo) && s.range.lo != 0) ||
                            s.range.leastPositive > 0;
        const auto at = byTitle.find(s.title);
        if (!finite) {
            EXPECT_TRUE(at == byTitle.end() || !std::isfinite(at->second->hi)) << s.title << " has no end";
            continue;
        }
        ASSERT_TRUE(at != byTitle.end()) << s.title << ": an end no formula here gives";
        seen.insert(s.title);
        const Formula& f = *at->second;
        SCOPED_TRACE(std::string(s.title) + ": " + f.formula);
        EXPECT_EQ(f.lo, s.range.lo);
        if (std::isfinite(f.hi)) {
            EXPECT_NEAR(f.hi, s.range.hi, f.hi * 1e-12);
        } else {
            EXPECT_EQ(f.hi, s.range.hi);
        }
        EXPECT_EQ(f.leastPositive, s.range.leastPositive);
    }
    for (const auto& [title, f] : byTitle)
        EXPECT_EQ(1u, seen.count(title)) << title << " is no column with an end";

    // Each end in the workbook, as the check widens it: an annual block adds up to 366 days, a
    // monthly statistic 31, a daily value and a statistic of days one.
    const auto days = [](int kind) { return kind == exAnnual ? 366.0 : kind == exMonthly ? 31.0 : 1.0; };
    testing::TBookCells book = *book_;
    const auto sheetsOf = [](const TColumnSpec& s) -> std::vector<std::string> {
        const bool daily = s.kind == exDaily;
        switch (s.group) {
            case TColumnGroup::GHG: return {"Whole farm GHG balance"};
            case TColumnGroup::Animal: return {daily ? "Animal 1, data" : "Animal 1, summary"};
            case TColumnGroup::Paddock: return {daily ? "Pdk 1, data" : "Pdk 1, summary"};
            case TColumnGroup::DateColumns: return {"Pdk 1, data", "Pdk 1, summary"};
            case TColumnGroup::Layer: break;
        }
        return {};
    };
    const double up = 1 + std::ldexp(1.0, -16);
    // A feed's end is the run's own: the cows' intake capacity (FeedEnd, from their set).
    ASSERT_EQ(1u, facts_->feeds.count(1));
    const Formula feed{"the cows' intake capacity", 0, facts_->feeds.at(1), 0, {}};
    std::size_t placed = 0, feeds = 0;
    for (const TColumnSpec& s : ExportColumnSpecs()) {
        const auto at = byTitle.find(s.title);
        if (s.range.kind == TColumnRange::AnimalFeed) ++feeds;
        if (at == byTitle.end() && s.range.kind != TColumnRange::AnimalFeed) continue;
        const Formula& f = at == byTitle.end() ? feed : *at->second;
        // The first value cell of the column: a statistics block's first statistic.
        office::Variant* cell = nullptr;
        for (const std::string& name : sheetsOf(s))
            for (testing::TSheetCells& sheet : book)
                if (sheet.name == name && cell == nullptr)
                    for (int r = 0; r < 3 && cell == nullptr; ++r)
                        for (int c = 0; c < sheet.cells.Cols() && cell == nullptr; ++c)
                            if (const auto* t = std::get_if<std::string>(&sheet.cells.At(r, c));
                                t && *t == s.title)
                                cell = s.group != TColumnGroup::DateColumns &&
                                               (s.kind == exMonthly || s.kind == exDayOfYear)
                                           ? &sheet.cells.At(r + 2, c + 1)
                                           : &sheet.cells.At(r + 1, c);
        ASSERT_NE(cell, nullptr) << s.title << " is not in the workbook";
        ++placed;
        const office::Variant kept = *cell;
        const bool dates = s.group == TColumnGroup::DateColumns;
        const double n = dates ? 1 : days(s.kind);
        struct Value {
            double v;
            bool holds;
        };
        std::vector<Value> values = {{f.lo * (f.lo > 0 ? n : 1), true},
                                     {dates ? f.lo - 1 : -std::ldexp(1.0, -100), false}};
        if (std::isfinite(f.hi)) {
            values.push_back({f.hi * n, true});
            values.push_back({dates ? f.hi + 1 : f.hi * n * up, false});
        }
        if (f.leastPositive > 0 && s.kind == exDaily) {
            values.push_back({f.leastPositive, true});
            values.push_back({f.leastPositive / up, false});
        }
        for (const Value& v : values) {
            *cell = v.v;
            const testing::TRangeReport report = testing::CheckRanges(book, *facts_);
            SCOPED_TRACE(std::string(s.title) + " = " + std::to_string(v.v) + ": " + f.formula);
            if (v.holds) {
                EXPECT_EQ("", report.Text());
            } else {
                ASSERT_EQ(1u, report.faults.size()) << report.Text();
                EXPECT_EQ(0u, report.faults[0].column.rfind(s.title, 0)) << report.Text();
            }
        }
        *cell = kept;
    }
    EXPECT_GT(feeds, 0u);
    EXPECT_EQ(byTitle.size() + feeds, placed);

    // The run's own dates: its first and last day and their years; a day or year past them is named.
    const rtl::DateParts first = rtl::DecodeDate(facts_->firstDay), last = rtl::DecodeDate(facts_->lastDay);
    EXPECT_EQ(2006, first.year);
    EXPECT_EQ(2006, last.year);
    for (const auto& [title, lo, hi] :
         {std::tuple<const char*, double, double>{"Date", facts_->firstDay, facts_->lastDay},
          {"Year", first.year, last.year}}) {
        for (const auto& [v, holds] :
             {std::pair<double, bool>{lo, true}, {hi, true}, {lo - 1, false}, {hi + 1, false}}) {
            testing::TBookCells dated = *book_;
            Cell(dated, "Pdk 1, data", title, 1) = v;
            const testing::TRangeReport report = testing::CheckRanges(dated, *facts_);
            SCOPED_TRACE(std::string(title) + " = " + std::to_string(v));
            EXPECT_EQ(holds ? 0u : 1u, report.faults.size()) << report.Text();
        }
    }

    // The readers' ends, in the dairy cows' and the pasture's custom sets.
    os::testing::TTempFolder folder{"zelto_reader_ends"};
    fs::copy_file(testing::ExamplesDir() / "ruakura.silo.txt", folder.Path() / "ruakura.silo.txt");
    const std::string farm = testing::ReadFileText(testing::ExamplesDir() / "dairy_farm.ztsx");
    const std::string custom = testing::WithCustomSets(farm);
    const auto load = [&](const std::string& text, std::string& problem) {
        std::ofstream(folder.Path() / "case.ztsx", std::ios::binary) << text;
        auto sim = model::TQXsim::Create(0);
        TSimFileLoader loader{rtl::FormatSettings::Invariant()};
        std::string modelText;
        try {
            const TLoadCode code =
                loader.LoadSimFile(*sim, (folder.Path() / "case.ztsx").string(), modelText);
            problem = loader.Problem();
            return code == TLoadCode::Loaded;
        } catch (const std::exception& e) {
            problem = e.what();
            return false;
        }
    };
    // The cows: born at 50 kg with 6 % fat, mature at 600 kg with 30 % (45 % at the most), 3 kg of
    // water a kg of protein.
    const double waterPerProtein = 3;
    const double matureProtein = 600 * (1 - 0.3) / (waterPerProtein + 1);
    const double mostFat = std::max(600 * 0.3, 600 * 0.45 * (1 - 0.3) / (1 - 0.45));
    struct ReaderEnd {
        const char* formula;
        const char* element;
        double end;  // the largest value that loads
        std::string (*text)(const std::string& custom, const std::string& farm, const std::string& value);
    };
    const ReaderEnd readerEnds[] = {
        // A calf is born at no more than 75 kg, the heaviest newborn calves. (It binds before 15 % of
        // its dam's mature weight, 90 kg of the cows' 600, and that before protein growing past the
        // mature in a day, D_Pg = mu_Pg / ln(W_Pmx / W_Pb) above 1, which needs a calf born at over
        // half its dam's weight.)
        {"a birth weight W_kid_b of the heaviest newborn calves", "qxAnimal/Parameters/Wb", 75,
         [](const std::string& c, const std::string&, const std::string& v) {
             return WithElement(c, "Wb", v);
         }},
        // A day's fat of k_Fg W_Pmx at the most, within the most fat the set allows.
        {"k_Fg x W_Pmx within the most fat", "qxAnimal/Parameters/k_Fg", mostFat / matureProtein,
         [](const std::string& c, const std::string&, const std::string& v) {
             return WithElement(c, "k_Fg", v);
         }},
        // The lit canopy is 100 layers of LAI 0.1; a start of 10 kg C/m2 of shoot is a live LAI of
        // 389.324 at the least CO2 (linear in the shoot).
        {"a starting live LAI of the 10 the model lights",
         "qxPaddock1/Plants/Plant1/qxPlant/Parameters/Wsh_0", 10 * (100 * 0.1) / 389.324,
         [](const std::string& c, const std::string&, const std::string& v) {
             return WithElement(c, "Wsh_0", v);
         }},
        // No dairy cow is mature heavier than the bulls of the heaviest dairy breed, 1,300 kg. (It
        // binds before the heaviest cattle on record, 2,267 kg, rounded up: with the dairy preset's
        // fractions, protein (1 - fFmx_opt) / (W_H2P + 1) = 0.175 of the mature weight, water 3 times
        // it, and fat fFmx_mx (1 - fFmx_opt) / (1 - fFmx_mx) = 0.45 x 0.7 / 0.55 of it, beside a
        // calf's foetus of 2 Wb / (n_foetus + 1) = 50 kg grown by exp(2 k_foetus), k_foetus = ln 2 /
        // (tau_Preg (1 - lam_Preg)) = ln 2 / (280 x 0.2), a mature weight of 1,767 kg.)
        {"the heaviest dairy breed's mature weight", "qxAnimal/Parameters/Wmx_opt", 1300,
         [](const std::string& c, const std::string&, const std::string& v) {
             return WithElement(c, "Wmx_opt", v);
         }},
        // The air keeps a pressure above 0 at the SILO file's 40 m.
        {"Patm_sf x elevation below 1", "QXsim/ClimateParams/Patm_sf", 1.0 / 40,
         [](const std::string&, const std::string& f, const std::string& v) {
             std::string t = f;
             const std::string at = "<elevation>40</elevation>";
             return t.replace(t.find(at), at.size(), at + "<Patm_sf>" + v + "</Patm_sf>");
         }},
    };
    for (const ReaderEnd& e : readerEnds) {
        SCOPED_TRACE(std::string(e.element) + ": " + e.formula);
        for (const bool inside : {true, false}) {
            char value[32];
            std::snprintf(value, sizeof value, "%.9g", e.end * (inside ? 1 - 1e-4 : 1 + 1e-4));
            std::string problem;
            const bool loaded = load(e.text(custom, farm, value), problem);
            EXPECT_EQ(inside, loaded) << value << ": " << problem;
            if (!inside) {
                EXPECT_NE(std::string::npos, problem.find("(element " + std::string(e.element) + ")"))
                    << problem;
            }
        }
    }
}

// The animals' columns end at the ceilings of the run's kind of animal, and at their own set's end
// where that is lower (the dairy cows' own ends, below the ceilings, are held above): with the set's
// ends taken far past the ceilings, the weights (each part no heavier than the whole's ceiling) and
// the feeds end at the dairy cattle's 2300 kg and 60 kg DM a day, as the whole intake does, and milk
// at their 130 L a day, its solids and N by the cows' milk; a run of sheep ends at the sheep's. Each
// end holds, in a day and summed over the days of a year, and a value just past it is named.
TEST_F(WorkbookRanges, AnimalColumnsEndAtTheLowerOfTheSetsEndAndTheKindsCeiling) {
    ASSERT_NE(book_, nullptr);
    testing::TRangeFacts unbounded = *facts_;
    ASSERT_EQ(1u, unbounded.bodies.count(1));
    unbounded.bodies[1] = {1e9, 1e9, 1e9, 1e9};
    unbounded.feeds[1] = 1e9;
    testing::TRangeFacts sheep = unbounded;
    sheep.ceilings = model::AnimalCeilings(model::atSheep);
    // The cows' milk: 3 % protein and 4.3 % fat at 1.03 kg/L, N 0.16 of the protein.
    const double solids = (0.043 + 0.03) * 1.03, nitrogen = 0.16 * 0.03;
    ASSERT_NEAR(solids, unbounded.milkSolids, 1e-7);
    ASSERT_NEAR(nitrogen, unbounded.milkN, 1e-9);
    struct End {
        const testing::TRangeFacts* facts;
        const char* sheet;
        const char* column;
        double end;
    } ends[] = {
        {&unbounded, "Animal 1, data", "Animal weight, kg", 2300},
        {&unbounded, "Animal 1, data", "Animal weight: protein, kg", 2300},
        {&unbounded, "Animal 1, data", "Animal weight; fat: kg", 2300},
        {&unbounded, "Animal 1, data", "Pasture intake, ( kg / animal ) / day", 60},
        {&unbounded, "Animal 1, data", "Concentrate intake, ( kg / animal ) / day", 60},
        {&unbounded, "Animal 1, summary", "Forage intake, ( kg / animal ) / yr", 60 * 366},
        {&unbounded, "Animal 1, data", "Intake, ( kg / animal ) / day", 60},
        {&unbounded, "Animal 1, summary", "Intake, ( kg / animal ) / yr", 60 * 366},
        {&unbounded, "Animal 1, data", "Lactation, ( L / animal ) / day", 130},
        {&unbounded, "Animal 1, data", "Lactation, ( kg solids / animal ) / day", 130 * solids},
        {&unbounded, "Animal 1, data", "Lactation, ( kg N / animal ) / day", 130 * nitrogen},
        {&unbounded, "Animal 1, summary", "Lactation, ( L / animal ) / year", 130 * 366},
        {&unbounded, "Animal 1, summary", "Lactation N, ( kg N / animal ) / year", 130 * 366 * nitrogen},
        {&sheep, "Animal 1, data", "Animal weight, kg", 250},
        {&sheep, "Animal 1, data", "Pasture intake, ( kg / animal ) / day", 10},
        {&sheep, "Animal 1, data", "Lactation, ( L / animal ) / day", 10},
        // The cows' own ends, below the dairy ceilings, hold with the cows' own set.
        {facts_, "Animal 1, data", "Pasture intake, ( kg / animal ) / day", facts_->feeds.at(1)},
        {facts_, "Animal 1, data", "Animal weight, kg", facts_->bodies.at(1)[TColumnRange::LiveWeight]},
    };
    const double up = 1 + std::ldexp(1.0, -16);
    for (const End& e : ends) {
        SCOPED_TRACE(std::string(e.column) + " = " + std::to_string(e.end));
        for (const bool inside : {true, false}) {
            testing::TBookCells book = *book_;
            const double v = inside ? e.end : e.end * up;
            Cell(book, e.sheet, e.column, std::string_view(e.sheet).ends_with("summary") ? 1 : 5) = v;
            const testing::TRangeReport report = testing::CheckRanges(book, *e.facts);
            // The cows' own values pass the sheep's ceilings: only the value written is judged there.
            std::size_t named = 0;
            for (const testing::TRangeFault& f : report.faults) named += f.column == e.column && f.value == v;
            EXPECT_EQ(inside ? 0u : 1u, named) << report.Text();
            if (e.facts != &sheep) {
                EXPECT_EQ(named, report.faults.size()) << report.Text();
            }
        }
    }
}

// Monthly and day-of-year statistics name their month or day; the day of the year is a column too.
TEST_F(WorkbookRanges, StatisticsNameTheirMonthOrDay) {
    ASSERT_NE(book_, nullptr);
    testing::TBookCells book = *book_;
    testing::TSheetCells* sheet = nullptr;
    for (testing::TSheetCells& s : book)
        if (s.name == "Pdk 1, summary") sheet = &s;
    ASSERT_NE(sheet, nullptr);
    int monthly = -1, daily = -1;
    for (int c = 0; c < sheet->cells.Cols(); ++c) {
        const std::string t = testing::ranges_detail::Text(sheet->cells, 1, c);
        if (t == "Monthly runoff, mm / month, monthly stats") monthly = c;
        if (t == "GLF water, daily stats") daily = c;
    }
    ASSERT_GE(monthly, 0);
    ASSERT_GE(daily, 0);
    sheet->cells.At(2 + 5, monthly + 2) = -1.0;  // May, median
    sheet->cells.At(2 + 40, daily + 3) = 2.0;    // day 40, maximum
    sheet->cells.At(2 + 41, daily) = 400.0;      // a day of the year past the year
    const testing::TRangeReport report = testing::CheckRanges(book, *facts_);
    ASSERT_EQ(3u, report.faults.size()) << report.Text();
    EXPECT_NE(
        report.Text().find("row 8 (May), column \"Monthly runoff, mm / month, monthly stats (Median)\": -1"),
        std::string::npos)
        << report.Text();
    EXPECT_NE(report.Text().find("row 43 (40), column \"GLF water, daily stats (Max)\": 2 is outside 0..1"),
              std::string::npos)
        << report.Text();
    EXPECT_NE(report.Text().find("column \"Day of year\": 400 is outside 1..365"), std::string::npos)
        << report.Text();
}

// The pores come from the soil's bulk density: a soil denser than its particles has none, and no
// water it holds is possible.
TEST_F(WorkbookRanges, SoilWaterIsHeldToThePoresOfItsLayer) {
    ASSERT_NE(book_, nullptr);
    testing::TRangeFacts facts = *facts_;
    facts.pores.at(1)[1] = 1 - 3000.0 / 2650;
    const testing::TRangeReport report = testing::CheckRanges(*book_, facts);
    ASSERT_FALSE(report.faults.empty());
    for (const testing::TRangeFault& f : report.faults) {
        EXPECT_EQ("Soil water, pdk 1", f.sheet);
        EXPECT_EQ("5-10 cm", f.column);
    }
    EXPECT_EQ(365u, report.faults.size());
}

// A value where no column of the table stands, and a sheet the table does not know, are faults.
TEST_F(WorkbookRanges, AValueUnderNoTitleAndAnUnknownSheetAreFaults) {
    ASSERT_NE(book_, nullptr);
    testing::TBookCells book = *book_;
    for (testing::TSheetCells& s : book)
        if (s.name == "Pdk 1, data") {
            office::VariantArray wider(s.cells.Rows(), s.cells.Cols() + 2);
            for (int r = 0; r < s.cells.Rows(); ++r)
                for (int c = 0; c < s.cells.Cols(); ++c) wider.At(r, c) = s.cells.At(r, c);
            wider.At(20, s.cells.Cols() + 1) = 5.0;
            s.cells = wider;
        }
    book.push_back({"Pdk 1, extra", office::VariantArray(1, 1)});
    const testing::TRangeReport report = testing::CheckRanges(book, *facts_);
    ASSERT_EQ(2u, report.faults.size()) << report.Text();
    EXPECT_NE(report.Text().find("'Pdk 1, data' row 21, column "), std::string::npos) << report.Text();
    EXPECT_NE(report.Text().find("under no title of the table"), std::string::npos) << report.Text();
    EXPECT_NE(report.Text().find("'Pdk 1, extra' the sheet"), std::string::npos) << report.Text();
}

// A run stopped on a day is a refusal when its error names a quantity, not when the day raised a
// bare floating-point flag.
TEST(StoppedRuns, AStopNamesItsQuantityOrNothing) {
    const std::pair<const char*, bool> cases[] = {
        {"Stopped on 12/09/2005: Layer 1 of paddock 1 holds 61.2 kg C/m2 of carbon, past its soil's 60",
         true},
        {"Stopped on 12/09/2005: The soil nutrients' temperature factor is inf", true},
        {"Stopped on 03/07/2005: Floating point overflow in the simulated day", false},
        {"Stopped on 03/07/2005: Invalid floating point operation in the simulated day", false},
        {"Stopped on 03/07/2005: Floating point division by zero in the simulated day", false},
        {"Stopped on 03/07/2005: ", false},
    };
    for (const auto& [message, names] : cases)
        EXPECT_EQ(names, testing::StopNamesItsQuantity(message)) << message;
}

}  // namespace
}  // namespace app
