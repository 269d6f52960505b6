// The animal systems and herd option a farm's management sets aside, and why: under each option
// that sets one aside, and none where the run runs them all; and the herd's own days agree with it.
#include "model/animals_set_aside.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "case_name.h"
#include "model/sim.h"
#include "model/testing/sim_test_support.h"

using namespace model;
using simtest::D;

namespace {

struct Farm {
    int core = atSheep;
    int manOption = 1;
    int stock = 0;
    std::vector<int> systems{1};
    int grazeOption = 0;
    bool deStock = false;
};

std::unique_ptr<TQXsim> Make(const Farm& f) {
    auto sim = TQXsim::Create(0);
    // The farm's animal set is of its kind, as a file's animal set is given to every system.
    const TQXanimal kind(f.core);
    for (int s = 1; s <= kAnimalSystems; ++s) sim->Animals[s]->Assign(&kind);
    sim->SetManOption(f.manOption);
    // The cells' layout, which their run needs.
    if (f.manOption == 4) sim->SetSHPparams(sim->SHPparams());
    sim->SetManOption_stock(f.core, f.stock);
    for (int s = 1; s <= kAnimalSystems; ++s) sim->SetImplementAnimalSysNo(f.core, s, false);
    for (int s : f.systems) sim->SetImplementAnimalSysNo(f.core, s, true);
    TSP_GrazeParams& g = sim->SP_GrazeParams();
    g.SP_GrazeOption = f.grazeOption;
    g.SP_GrazeParams_SS.IncludeDeStock = f.deStock;
    return sim;
}

struct Case {
    const char* what;
    Farm farm;
    std::string text;  // SetAsideText of the farm as read; "" when nothing is set aside
};

const std::string kSingleRule = " runs animal system 1 alone, at a fixed weight and with no herd events";
// The same rules when the stock option leaves system 1 out (trading, breeding, self-replacing herds).
const std::string kSingleRuleNone =
    " runs animal system 1 alone, and the stock option leaves it out: no animal system runs";

const Case kCases[] = {
    {"cutting",
     {atSheep, 0, 0, {1}},
     "animal system 1 set aside: cutting (QXsim/Management/ManOption is 0) runs no animals"},
    {"a crop, with systems the stock option would drop",
     {atSheep, 3, 0, {1, 2, 3}},
     "animal systems 1 to 3 set aside: a crop on the single paddock (QXsim/Management/ManOption is 3) runs "
     "no animals"},
    {"cells",
     {atCattle, 4, 1, {2, 5}},
     "animal systems 2 and 5 set aside: cells (QXsim/Management/ManOption is 4) run no animals"},
    // Set stocking grazes every system with animals, destocking or not: only the herd's events stop.
    {"set stocking with destocking",
     {atDairy, 1, 3, {1, 2}, 0, true},
     "the herd option, dams whose young are not kept (QXsim/ManOption_stock3/"
     "ManOption_stock3 is 3), set aside: single-paddock set stocking with destocking "
     "(QXsim/Management/ManOption is 1, QXsim/SPgrazeParams/SP_GrazeOption is 0 and "
     "QXsim/SPgrazeParams/SP_GrazeParams_SS/IncludeDeStock is TRUE) holds no herd events"},
    {"variable set stocking",
     {atDairy, 1, 3, {1, 4, 5, 6, 9}, 1},
     "animal systems 4 to 6 and 9 and the herd option, dams whose young are not kept "
     "(QXsim/ManOption_stock3/ManOption_stock3 is 3), set aside: single-paddock variable set stocking "
     "(QXsim/Management/ManOption is 1 and QXsim/SPgrazeParams/SP_GrazeOption is 1)" +
         kSingleRule},
    {"rotation by pasture mass, mature stock", {atSheep, 1, 0, {1}, 2}, ""},
    {"rotation by pasture mass, a breeding herd",
     {atSheep, 1, 2, {3, 4}, 2},
     "animal systems 3 and 4 and the herd option, a breeding herd (QXsim/ManOption_stock1/ManOption_stock1 "
     "is 2), set aside: single-paddock rotation by pasture mass (QXsim/Management/ManOption is 1 and "
     "QXsim/SPgrazeParams/SP_GrazeOption is 2)" +
         kSingleRuleNone},
    {"rotation by time, trading steers",
     {atCattle, 1, 1, {2}, 3},
     "animal system 2 and the herd option, trading stock (QXsim/ManOption_stock2/ManOption_stock2 is 1), "
     "set aside: single-paddock rotation by time (QXsim/Management/ManOption is 1 and "
     "QXsim/SPgrazeParams/SP_GrazeOption is 3)" +
         kSingleRuleNone},
    {"rotation by mass and days, the dairy herd alone",
     {atDairy, 1, 3, {1}, 4},
     "the herd option, dams whose young are not kept (QXsim/ManOption_stock3/ManOption_stock3 is 3), set "
     "aside: single-paddock rotation by mass and days (QXsim/Management/ManOption is 1 and "
     "QXsim/SPgrazeParams/SP_GrazeOption is 4)" +
         kSingleRule},
    {"grazing on listed dates", {atSheep, 1, 0, {1}, 5, true}, ""},
    {"grazing on listed dates, dams",
     {atSheep, 1, 3, {1, 2}, 5},
     "animal system 2 and the herd option, dams whose young are not kept (QXsim/ManOption_stock1/"
     "ManOption_stock1 is 3), set aside: single-paddock grazing on listed dates (QXsim/Management/ManOption "
     "is 1 and QXsim/SPgrazeParams/SP_GrazeOption is 5)" +
         kSingleRule},
    {"set stocking without destocking, trading steers", {atCattle, 1, 1, {2, 3}, 0}, ""},
    {"set stocking without destocking, dams", {atDairy, 1, 3, {1, 2}, 0}, ""},
    {"the rotation, a breeding flock", {atSheep, 2, 2, {3, 4}}, ""},
    {"the rotation, the dairy herd with its destocking and rule left from single grazing",
     {atDairy, 2, 3, {1, 2}, 3, true},
     ""},
    {"mature stock keeps system 1 alone",
     {atSheep, 2, 0, {1, 2, 5}},
     "animal systems 2 and 5 set aside: mature stock (QXsim/ManOption_stock1/ManOption_stock1 is 0) runs "
     "animal system 1 alone"},
    {"mature stock under single-paddock rotation",
     {atCattle, 1, 0, {1, 3}, 3},
     "animal system 3 set aside: mature stock (QXsim/ManOption_stock2/ManOption_stock2 is 0) runs animal "
     "system 1 alone"},
    {"trading stock leaves system 1 out",
     {atCattle, 2, 1, {1, 2}},
     "animal system 1 set aside: trading stock (QXsim/ManOption_stock2/ManOption_stock2 is 1) leaves "
     "animal system 1 out"},
    {"a breeding herd leaves system 1 out, and with it its young",
     {atSheep, 1, 2, {1, 2, 3, 4}, 0},
     "animal system 1 set aside: a breeding herd (QXsim/ManOption_stock1/ManOption_stock1 is 2) leaves "
     "animal system 1 out; animal system 2 set aside: a breeding herd (QXsim/ManOption_stock1/"
     "ManOption_stock1 is 2) gives an even-numbered system only the young of the dams in the system before "
     "it, and that system is not switched on"},
    {"a breeding herd's dams whose young's system is off",
     {atSheep, 1, 2, {3, 5, 6}, 0},
     "animal system 4 set aside: a breeding herd (QXsim/ManOption_stock1/ManOption_stock1 is 2) bears the "
     "young of the dams in animal system 3 into it, and it is not switched on: the young and their dams' "
     "milk go to no animal"},
    {"a self-replacing herd of a file's systems",
     {atSheep, 2, 4, {1, 3, 4}},
     "animal system 1 set aside: a self-replacing herd (QXsim/ManOption_stock1/ManOption_stock1 is 4) "
     "leaves animal system 1 out; animal systems 3 and 4 set aside: a self-replacing herd "
     "(QXsim/ManOption_stock1/ManOption_stock1 is 4) has animals only in animal system 13, its dams (not "
     "switched on), and in 14 to 17, their young"},
    {"a self-replacing herd in its own systems", {atSheep, 2, 4, {13, 14, 15, 16, 17}}, ""},
    {"the dairy herd's stock option switches nothing", {atDairy, 2, 0, {1, 2}}, ""},
};

class SetAside : public ::testing::TestWithParam<Case> {};

}  // namespace

TEST_P(SetAside, AsReadItNamesTheSystemsTheOptionAndTheElements) {
    const Case& c = GetParam();
    auto sim = Make(c.farm);
    const std::vector<TSetAsideAnimals> asRead = SetAsideAnimalSystems(*sim);
    EXPECT_EQ(c.text, SetAsideText(asRead));
    for (const TSetAsideAnimals& group : asRead) {
        EXPECT_EQ(c.farm.core, group.category);
        EXPECT_TRUE(!group.systems.empty() || group.herdOption >= 0);
        for (int s : group.systems) EXPECT_TRUE(IsSetAside(asRead, s)) << s;
    }

    // Once the run has started, the systems still switched on that it sets aside (which the export
    // leaves out) are the same as read, less those its start switched off itself. (A system that is
    // off may still be named: a breeding herd's young whose system is off.)
    sim->Init();
    const std::vector<TSetAsideAnimals> started = SetAsideAnimalSystems(*sim);
    for (int s = 1; s <= kAnimalSystems; ++s) {
        const bool on = sim->GetImplementAnimalSysNo(c.farm.core, s);
        EXPECT_EQ(on && IsSetAside(asRead, s), on && IsSetAside(started, s)) << "system " << s;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, SetAside, ::testing::ValuesIn(kCases), case_name::ByWhat());

// The herd's days hold what the list says: trading steers set aside by the single-paddock rotation
// are never bought, and set stocked they are; a self-replacing herd gives a file's systems no
// animals all year.
TEST(SetAsideHerdDays, ASystemSetAsideHoldsNoAnimalsAndOneRunHasThem) {
    struct Trial {
        Farm farm;
        bool setAside;
    } trials[] = {
        {{atCattle, 1, 1, {2}, 3}, true},    {{atCattle, 1, 1, {2}, 0}, false},
        {{atSheep, 1, 4, {3, 4}, 0}, true},  {{atSheep, 1, 2, {2}, 0}, true},
        {{atSheep, 1, 2, {3, 4}, 0}, false},
    };
    for (const Trial& t : trials) {
        auto sim = Make(t.farm);
        for (int s : t.farm.systems) {
            TWeanerParams w = sim->GetWeanerParams(t.farm.core, s);
            w.dy_start = 1;
            w.mn_start = 3;
            w.Wt_end = 10000;
            sim->SetWeanerParams(t.farm.core, s, w);
            TDamParams d = sim->GetDamParams(t.farm.core, s);
            d.Birth_dy = 1;
            d.Birth_mn = 8;
            sim->SetDamParams(t.farm.core, s, d);
            sim->SetNoAnimals_init(t.farm.core, s, 20);
        }
        const std::vector<TSetAsideAnimals> listed = SetAsideAnimalSystems(*sim);
        sim->Init();
        const int last = t.farm.systems.back();
        int mostAnimals = 0;
        for (TDateTime day = D(2001, 1, 1); day <= D(2001, 12, 31); day += 1) {
            sim->SetToday(day);
            sim->DoHerdDynamics();
            mostAnimals = std::max(mostAnimals, sim->GetNoAnimals(t.farm.core, last));
        }
        EXPECT_EQ(t.setAside, IsSetAside(listed, last)) << SetAsideText(listed);
        if (t.setAside)
            EXPECT_EQ(0, mostAnimals) << "system " << last;
        else
            EXPECT_GT(mostAnimals, 0) << "system " << last;
    }
}

// A file that names none of its animal systems runs the model's default one: under cutting or a crop
// it is set aside all the same (the export leaves it out), but it is none of the file's asking, so
// there is nothing to tell; under grazing it grazes, and what the rule sets aside is told.
TEST(SetAside, TheModelsDefaultSystemOfAFileThatNamesNoAnimalsIsLeftOutUntold) {
    for (const Farm& f : {Farm{atSheep, 0}, Farm{atSheep, 3}, Farm{atSheep, 1, 0, {1, 2}, 3}}) {
        SCOPED_TRACE(f.manOption);
        auto sim = Make(f);
        const std::string named = SetAsideText(SetAsideAnimalSystems(*sim));
        ASSERT_FALSE(named.empty());
        sim->SetAnimalSystemsNamed(atSheep, false);
        const std::vector<TSetAsideAnimals> setAside = SetAsideAnimalSystems(*sim);
        // Under grazing the default system grazes: what it sets aside is the file's to know.
        EXPECT_EQ(f.manOption == 1 ? named : "", SetAsideText(setAside));
        EXPECT_TRUE(IsSetAside(setAside, f.manOption == 1 ? 2 : 1));
    }
}
