// The whole farm's defaults against a table typed independently of the farm code
// (farm_table_data.inc): its settings, switches, initial animal numbers, supplements and monthly
// feed management, after the farm is made by each edition.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "field_table.h"
#include "model/sim.h"
#include "supplement_table.h"

using namespace model;

namespace {

// One farm-wide setting. The field text must equal a key of FarmFields exactly, because the
// settings test looks it up with at(), which throws on an unknown name.
struct FarmRow {
    const char* field;
    float value;
};
// One category's feeding in one of the four tables. A single row stands for every month, so the
// defaults may not vary over the year. The amounts follow the order of the got array in the feed
// test, and order[0] is the first feed step.
struct FeedRow {
    const char* table;
    int category;
    std::array<float, 6> amounts;
    std::array<int, 6> order;
};
// Start and stop limits for one category, again the same in every month. AlwaysAvailable is typed
// as a number and turned into a Boolean when it is compared.
struct FeedWtRow {
    int category;
    float W_an_start, W_an_stop, W_pas_start, W_pas_stop;
    int AlwaysAvailable;
};

#include "farm_table_data.inc"

using Getter = std::function<double(TQXsim&)>;

// Maps each row name to a getter that reads the value from whichever farm it is given, so one list
// serves any edition. Converting to double lets settings of different types share one comparison.
// The map is built on the first call and kept. A name entered twice would keep a single entry
// without any message.
const std::map<std::string, Getter>& FarmFields() {
    static const std::map<std::string, Getter> fields = {
        {"Single_pdk", [](TQXsim& s) { return s.Single_pdk(); }},
        {"CropGrazePdk", [](TQXsim& s) { return s.CropGrazePdk(); }},
        {"Crop_sim", [](TQXsim& s) { return s.Crop_sim(); }},
        {"Dates.dt_start", [](TQXsim& s) { return s.Dates().dt_start; }},
        {"Dates.dt_end", [](TQXsim& s) { return s.Dates().dt_end; }},
        {"ManOption", [](TQXsim& s) { return s.ManOption(); }},
        {"Single_pdk_sim", [](TQXsim& s) { return s.Single_pdk_sim(); }},
        {"AnimalSim", [](TQXsim& s) { return s.AnimalSim(); }},
        {"ManOption_stock[1]", [](TQXsim& s) { return s.GetManOption_stock(1); }},
        {"ManOption_stock[2]", [](TQXsim& s) { return s.GetManOption_stock(2); }},
        {"ManOption_stock[3]", [](TQXsim& s) { return s.GetManOption_stock(3); }},
        {"NuRemoved", [](TQXsim& s) { return s.NuRemoved(); }},
        {"MP_HoldingPdk", [](TQXsim& s) { return s.MP_HoldingPdk(); }},
        {"MP_implement_phase[1]", [](TQXsim& s) { return s.GetMP_implement_phase(1); }},
        {"MP_implement_phase[2]", [](TQXsim& s) { return s.GetMP_implement_phase(2); }},
        {"MP_implement_phase[3]", [](TQXsim& s) { return s.GetMP_implement_phase(3); }},
        {"MP_implement_phase[4]", [](TQXsim& s) { return s.GetMP_implement_phase(4); }},
        {"BulkNuTest", [](TQXsim& s) { return s.BulkNuTest; }},
        {"BulkNuApp", [](TQXsim& s) { return s.BulkNuApp; }},
        {"GHGfactors.CH4toCO2e", [](TQXsim& s) { return s.GHGfactors().CH4toCO2e; }},
        {"GHGfactors.N2OtoCO2e", [](TQXsim& s) { return s.GHGfactors().N2OtoCO2e; }},
        {"IncludeAnimalGrowth[1]", [](TQXsim& s) { return s.GetIncludeAnimalGrowth(1); }},
        {"IncludeAnimalGrowth[2]", [](TQXsim& s) { return s.GetIncludeAnimalGrowth(2); }},
        {"IncludeAnimalGrowth[3]", [](TQXsim& s) { return s.GetIncludeAnimalGrowth(3); }},
        {"AllowMultWeanerPerYr[1]", [](TQXsim& s) { return s.GetAllowMultWeanerPerYr(1); }},
        {"AllowMultWeanerPerYr[2]", [](TQXsim& s) { return s.GetAllowMultWeanerPerYr(2); }},
        {"AllowMultWeanerPerYr[3]", [](TQXsim& s) { return s.GetAllowMultWeanerPerYr(3); }},
        {"NoPaddocks", [](TQXsim& s) { return s.NoPaddocks(); }},
    };
    return fields;
}

// Finds a feed table by the name typed in its row. An unknown name records a failure and falls
// back to the growing table, so the caller still has a valid reference and the remaining rows are
// checked.
const TFeedMan& Table(const TQXsim& s, const std::string& name) {
    if (name == "FeedMan_Growing") return s.FeedMan_Growing();
    if (name == "FeedMan_Mature") return s.FeedMan_Mature();
    if (name == "FeedMan_Preg") return s.FeedMan_Preg();
    if (name == "FeedMan_Lact") return s.FeedMan_Lact();
    ADD_FAILURE() << "no feed table " << name;
    return s.FeedMan_Growing();
}

}  // namespace

// Every row names a setting, and every setting listed has a row.
TEST(FarmTable, TableCoversEverySettingOnce) {
    // Rows are counted rather than gathered in a set, so that a setting typed twice shows up as a
    // count of 2.
    std::map<std::string, int> seen;
    for (const FarmRow& r : kFarmRows) ++seen[r.field];
    for (const auto& [name, count] : seen) {
        EXPECT_EQ(count, 1) << name;
        EXPECT_TRUE(FarmFields().count(name)) << "row " << name << " names no setting";
    }
    // The opposite direction: a getter added to FarmFields without a typed row fails here, where
    // the loop over the rows would never notice it.
    for (const auto& [name, get] : FarmFields()) EXPECT_TRUE(seen.count(name)) << "no row " << name;

    // Every field of a supplement is a column of the supplement table, typed or worked, and its
    // rows are the farm's three supplements in the order the tests pair them with.
    std::vector<std::string> columns = supplement_table::TypedColumns();
    // Typed and worked columns are joined before the check, so a field that appears in both lists
    // is reported as a duplicate.
    for (const std::string& c : supplement_table::WorkedColumns()) columns.push_back(c);
    field_table::ExpectRowsCoverFields("supplement", supplement_table::SupplementFields(), columns);
    // The field list cannot notice a member that nobody added to it, but the size can: a sixth
    // Single makes the record larger than five and stops the build.
    static_assert(sizeof(TAnimalSupp) == 5 * sizeof(Single), "a new supplement field needs a column");
    const char* const order[] = {"Conc", "MR", "Forage"};
    // This has to be fatal, because the loop below indexes both arrays by the length of order and
    // would read past a shorter table.
    ASSERT_EQ(std::size(supplement_table::kSupplementRows), std::size(order));
    for (std::size_t i = 0; i < std::size(order); ++i)
        EXPECT_STREQ(supplement_table::kSupplementRows[i].name, order[i]);
}

TEST(FarmTable, SettingsOfEdition0) {
    const auto sim = TQXsim::Create(0);
    for (const FarmRow& r : kFarmRows) {
        // The typed float is widened to double and compared without tolerance. Whole numbers up to
        // 16,777,216 pass through a float unchanged, so counts and day numbers of ordinary size
        // lose nothing.
        const double got = FarmFields().at(r.field)(*sim);
        EXPECT_EQ(got, static_cast<double>(r.value)) << r.field;
    }
    // Paddocks are numbered from 1, and the loop runs to the maximum, not to NoPaddocks, so the
    // defaults of paddocks beyond the number in use are checked as well.
    for (int p = 1; p <= kMaxPaddocks; ++p) {
        EXPECT_EQ(sim->GetImplementPaddock(p), kImplementPaddock) << "paddock " << p;
        EXPECT_EQ(sim->ImplementFert[p], kImplementSchedules) << "paddock " << p;
        EXPECT_EQ(sim->ImplementIrrig[p], kImplementSchedules) << "paddock " << p;
        EXPECT_EQ(sim->ImplementNI[p], kImplementSchedules) << "paddock " << p;
    }
    for (int c = 1; c <= kAnimalCategories; ++c)
        for (int s = 1; s <= kAnimalSystems; ++s) {
            const std::string what = "category " + std::to_string(c) + " system " + std::to_string(s);
            // The typed table has two columns: the first for system 1 and the second shared by all
            // later systems. Category c indexes it directly, so row 0 is not read. Only system 1
            // is expected to be implemented, in every category.
            EXPECT_EQ(sim->GetNoAnimals_init(c, s), kNoAnimalsInit[c][s == 1 ? 0 : 1]) << what;
            EXPECT_EQ(sim->GetImplementAnimalSysNo(c, s), s == 1) << what;
        }
    for (int s = 1; s <= kAnimalSystems; ++s) EXPECT_EQ(sim->Animals[s]->AnimalType(), kAnimalTypeOfEdition0);
}

// The editions differ in their paddocks, their animals and the excreta nutrients removed.
TEST(FarmTable, SettingsOfEditions1And2) {
    const auto one = TQXsim::Create(1);
    // Paddocks up to kEdition1Paddocks must be switched on and all later ones off, so both sides
    // of the limit are tested.
    for (int p = 1; p <= kMaxPaddocks; ++p)
        EXPECT_EQ(one->GetImplementPaddock(p), p <= kEdition1Paddocks) << "edition 1 paddock " << p;
    EXPECT_EQ(one->NuRemoved(), kEdition1NuRemoved);
    const auto two = TQXsim::Create(2);
    EXPECT_EQ(two->NuRemoved(), kEdition2NuRemoved);
    for (int s = 1; s <= kAnimalSystems; ++s) EXPECT_EQ(two->Animals[s]->AnimalType(), kEdition2AnimalType);
}

// The farm's own three supplements, completed, and each animal system's after the farm handed
// them on, with the ME per kg C and the methane coefficient each system derived from them: the
// sheep systems of edition 0 and the dairy systems of edition 2.
TEST(FarmTable, SupplementsOfTheFarmAndEverySystem) {
    using supplement_table::kSupplementRows;
    for (int edition : {0, 2}) {
        const auto sim = TQXsim::Create(edition);
        const std::string farm = "edition " + std::to_string(edition);
        // The order must match kSupplementRows, since the loop pairs the two by index. The
        // coverage test holds the rows to Conc, MR, Forage.
        const TAnimalSupp* const own[] = {&sim->Conc(), &sim->MR(), &sim->Forage()};
        for (int i = 0; i < 3; ++i)
            supplement_table::ExpectSupplement(farm + " farm " + kSupplementRows[i].name, *own[i],
                                               kSupplementRows[i]);
        for (int s = 1; s <= kAnimalSystems; ++s)
            supplement_table::ExpectSupplementsOf(farm + " system " + std::to_string(s), *sim->Animals[s]);
    }
}

// The four monthly feed-management tables and the weight-triggered feeding, in every month.
TEST(FarmTable, FeedManagementOfEveryCategoryAndMonth) {
    const auto sim = TQXsim::Create(0);
    for (const FeedRow& r : kFeedRows) {
        for (int m = 1; m <= kMonths; ++m) {
            // Category and month are both used as indexes counted from 1, as typed in the row and
            // as the loop runs.
            const TFeedMan_an& f = Table(*sim, r.table)[r.category][m];
            const std::string what = std::string(r.table) + " category " + std::to_string(r.category) +
                                     " month " + std::to_string(m);
            // Listed in the column order of FeedRow::amounts, so amounts[3] is compared with
            // MR_an_mx. The names below must keep the same order, or a failure would be reported
            // against the wrong field.
            const Single got[6] = {f.Conc_an_mn, f.Conc_an_mx, f.MR_an_mn,
                                   f.MR_an_mx,   f.Frg_an_mx,  f.Itot_mx};
            const char* names[6] = {"Conc_an_mn", "Conc_an_mx", "MR_an_mn",
                                    "MR_an_mx",   "Frg_an_mx",  "Itot_mx"};
            for (int i = 0; i < 6; ++i) EXPECT_EQ(got[i], r.amounts[i]) << what << " " << names[i];
            // The maximum intake has a typed amount, yet its switch must be off in every category
            // and month.
            EXPECT_FALSE(f.Implement_Itot_mx) << what;
            // FeedOrder counts its steps from 1 and the typed array from 0: order[0] is checked
            // against FeedOrder[1], and order[5] against FeedOrder[6].
            for (int i = 0; i < 6; ++i)
                EXPECT_EQ(f.FeedOrder[i + 1], r.order[i]) << what << " feed step " << i + 1;
        }
    }
    for (const FeedWtRow& r : kFeedWtRows)
        for (int m = 1; m <= kMonths; ++m) {
            const TFeedMan_Wt_an& w = sim->FeedMan_Wt()[r.category][m];
            const std::string what =
                "FeedMan_Wt category " + std::to_string(r.category) + " month " + std::to_string(m);
            EXPECT_EQ(w.W_an_start, r.W_an_start) << what;
            EXPECT_EQ(w.W_an_stop, r.W_an_stop) << what;
            EXPECT_EQ(w.W_pas_start, r.W_pas_start) << what;
            EXPECT_EQ(w.W_pas_stop, r.W_pas_stop) << what;
            EXPECT_EQ(w.AlwaysAvailable, r.AlwaysAvailable != 0) << what;
        }
}
