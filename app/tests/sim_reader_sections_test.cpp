// The simulation section: order-independent elements, build gates, take-overwrite-hand-back, and
// the refusals of counts and indexes the model cannot hold.
#include "app/tests/sim_reader_test_support.h"

namespace app {
namespace {

using testing::ChildOf;
using testing::Parse;
using testing::Root;
using testing::Section;

// Fixed settings keep the decimals in the bodies, such as -27.5 and 0.125, from depending on the
// regional settings of the machine that runs the tests.
const rtl::FormatSettings kFs = rtl::FormatSettings::Invariant();

// GoogleTest builds a new fixture for each TEST_F, so sim and props never carry over between
// tests. Within one test every read goes into the same sim, and many checks rely on what an
// earlier read or a direct assignment left there, so the order of the steps matters.
class SimSection : public ::testing::Test {
protected:
    std::unique_ptr<model::TQXsim> sim = model::TQXsim::Create(0);
    TFileProps props;

    // Wraps the body in a section carrying the given version, so a test can run the same body
    // against several builds. The result is ReadSimulation's own code: 0 for a completed read, 3
    // when the section has no properties.
    int Read(const std::string& version, const std::string& body) {
        auto doc = Parse(Section(version, body));
        return ReadSimulation(ChildOf(Root(doc), "QXsim"), props, *sim, kFs);
    }
    // Reads and expects a refusal naming that element.
    void ExpectRefused(const std::string& version, const std::string& body, const std::string& path) {
        // Works on the shared sim, so a test can check afterwards what a refused read left behind.
        // The path is compared whole, from QXsim down to the offending element. Any other
        // exception type is not caught here and fails the test.
        auto doc = Parse(Section(version, body));
        try {
            ReadSimulation(ChildOf(Root(doc), "QXsim"), props, *sim, kFs);
            // Without this line a body that is wrongly accepted would pass unnoticed, since the
            // path check only runs in the handler.
            ADD_FAILURE() << "accepted: " << body;
        } catch (const ESimFileError& e) {
            EXPECT_EQ(e.Path(), path) << e.what();
        }
    }
};

TEST_F(SimSection, NoPropertiesReadsNothingOnlyPropertiesChangesNothing) {
    // Parsed directly rather than through Read, which always supplies a version. ManOption 2 is
    // present in the body, yet the read returns 3 and the model stays at 1, so the missing
    // properties stop the read before any element is applied.
    auto doc = Parse("<Sim><QXsim><Management><ManOption>2</ManOption></Management></QXsim></Sim>");
    EXPECT_EQ(ReadSimulation(ChildOf(Root(doc), "QXsim"), props, *sim, kFs), 3);
    EXPECT_EQ(sim->ManOption(), 1);
    // A second model made with the same argument serves as the reference, so the checks below hold
    // whatever the default values are.
    const auto fresh = model::TQXsim::Create(0);
    EXPECT_EQ(Read("5.8.2.145", ""), 0);
    EXPECT_EQ(props.vst, "5.8.2.145");
    EXPECT_EQ(sim->ManOption(), fresh->ManOption());
    EXPECT_EQ(sim->FDates.dt_start, fresh->FDates.dt_start);
    EXPECT_EQ(sim->Climate->Params().RainHours, fresh->Climate->Params().RainHours);
    EXPECT_EQ(sim->FImplementPaddock, fresh->FImplementPaddock);
    EXPECT_EQ(sim->FFeedMan_Lact[3][1].FeedOrder, fresh->FFeedMan_Lact[3][1].FeedOrder);
}

TEST_F(SimSection, PaddockSwitches) {
    // A count alone switches on paddocks 1 to that count; 30 is the highest accepted.
    Read("5.8.2.145", "<NoPaddocks><NoPaddocks>30</NoPaddocks></NoPaddocks>");
    for (int p = 1; p <= 30; ++p) EXPECT_TRUE(sim->GetImplementPaddock(p)) << p;
    // The count wins over the list when both are present: with a count of 0, the two TRUE entries
    // do not switch on paddocks 1 and 2.
    Read("5.8.2.145",
         "<NoPaddocks><NoPaddocks>0</NoPaddocks></NoPaddocks>"
         "<ImplementPaddock><ImplementPaddock>TRUE;TRUE;</ImplementPaddock></ImplementPaddock>");
    for (int p = 1; p <= 30; ++p) EXPECT_FALSE(sim->GetImplementPaddock(p)) << p;
    // Set by hand so that the next read, whose list has five entries, can show that paddocks past
    // its end keep their state: 6 stays off from the read before and 30 stays on.
    sim->SetImplementPaddock(30, true);
    Read("5.8.2.145",
         "<ImplementPaddock><ImplementPaddock>TRUE;FALSE;TRUE;TRUE;TRUE;</ImplementPaddock></"
         "ImplementPaddock>");
    EXPECT_TRUE(sim->GetImplementPaddock(1));
    EXPECT_FALSE(sim->GetImplementPaddock(2));
    EXPECT_TRUE(sim->GetImplementPaddock(5));
    EXPECT_FALSE(sim->GetImplementPaddock(6));
    EXPECT_TRUE(sim->GetImplementPaddock(30));
    // Together with the accepted 0 and 30 above, 31 and -1 pin both ends of the allowed range.
    ExpectRefused("5.8.2.145", "<NoPaddocks><NoPaddocks>31</NoPaddocks></NoPaddocks>",
                  "QXsim/NoPaddocks/NoPaddocks");
    ExpectRefused("5.8.2.145", "<NoPaddocks><NoPaddocks>-1</NoPaddocks></NoPaddocks>",
                  "QXsim/NoPaddocks/NoPaddocks");
}

TEST_F(SimSection, ClimateParamsAndManagement) {
    Read("5.8.2.145",
         "<ClimateParams><lat>-27.5</lat><RainHours>1;2;3;4;5;6;7;8;9;10;11;12;</RainHours></ClimateParams>");
    EXPECT_FLOAT_EQ(sim->Climate->Params().lat, -27.5f);
    // RainHours counts from 0, unlike most arrays in these tests: the twelve values fill indexes 0
    // to 11, so the last one, 12, sits at index 11.
    EXPECT_EQ(sim->Climate->Params().RainHours[11], 12);
    EXPECT_EQ(sim->Climate->Params().RainHours[12], 6);  // the 13th entry keeps its value
    // One bad entry refuses the element. The path names the list and not the position of the 25
    // within it.
    ExpectRefused("5.8.2.145", "<ClimateParams><RainHours>6;25;</RainHours></ClimateParams>",
                  "QXsim/ClimateParams/RainHours");
    Read("5.8.2.145", "<Management><ManOption>2</ManOption></Management>");
    EXPECT_EQ(sim->ManOption(), 2);
    EXPECT_FALSE(sim->Single_pdk_sim());
    // An empty section must hand back the 2 stored by the previous read, not reset it to the
    // default of 1.
    Read("5.8.2.145", "");
    EXPECT_EQ(sim->ManOption(), 2);
    ExpectRefused("5.8.2.145", "<Management><ManOption>5</ManOption></Management>",
                  "QXsim/Management/ManOption");
    // The refused 5 never reaches the model; the 2 from the earlier read is still there.
    EXPECT_EQ(sim->ManOption(), 2);
}

TEST_F(SimSection, StockOptionGates) {
    const std::string stock =
        "<ManOption_stock1><ManOption_stock1>2</ManOption_stock1>"
        "<AllowMultWeanerPerYr1>TRUE</AllowMultWeanerPerYr1></ManOption_stock1>";
    // Starts from FALSE so that the TRUE in the body shows up only once its build gate opens.
    sim->SetAllowMultWeanerPerYr(1, false);
    // The two elements have separate gates. Build 69 reads neither, build 83 reads the option but
    // not the weaner flag, and build 84 reads both, so the flag's gate lies exactly between 83 and
    // 84.
    Read("5.8.2.69", stock);
    EXPECT_EQ(sim->GetManOption_stock(1), 0);
    EXPECT_FALSE(sim->GetAllowMultWeanerPerYr(1));
    Read("5.8.2.83", stock);
    EXPECT_EQ(sim->GetManOption_stock(1), 2);
    EXPECT_FALSE(sim->GetAllowMultWeanerPerYr(1));
    Read("5.8.2.84", stock);
    EXPECT_TRUE(sim->GetAllowMultWeanerPerYr(1));
    // An outer element without its inner value leaves the option as it was.
    Read("5.8.2.145",
         "<ManOption_stock1><AllowMultWeanerPerYr1>FALSE</AllowMultWeanerPerYr1></ManOption_stock1>");
    EXPECT_EQ(sim->GetManOption_stock(1), 2);
    EXPECT_FALSE(sim->GetAllowMultWeanerPerYr(1));
}

TEST_F(SimSection, AnimalSystems) {
    // Seeds systems 1 to 17 of type 2 with 101 to 117, a different value each, so an entry that
    // was kept can be told from one that was overwritten or shifted. After the three-value list,
    // system 3 holds 7 and system 4 still holds 104.
    for (int s = 1; s <= 17; ++s) sim->SetNoAnimals_init(2, s, 100 + s);
    Read("5.8.2.145",
         "<NoAnimals2><NoAnimals2>5;6;7;</NoAnimals2></NoAnimals2>"
         "<ImplementAnimalSysNo2><ImplementAnimalSysNo2>"
         "TRUE;TRUE;TRUE;TRUE;TRUE;TRUE;TRUE;TRUE;TRUE;TRUE;TRUE;TRUE;TRUE;TRUE;TRUE;TRUE;TRUE;"
         "</ImplementAnimalSysNo2></ImplementAnimalSysNo2>");
    EXPECT_EQ(sim->GetNoAnimals_init(2, 3), 7);
    EXPECT_EQ(sim->GetNoAnimals_init(2, 4), 104);
    EXPECT_EQ(sim->GetNoAnimals_init(2, 17), 117);
    // The list holds seventeen TRUE entries, but only the first twelve systems can be switched on;
    // 13 and 17 read back as false.
    EXPECT_TRUE(sim->GetImplementAnimalSysNo(2, 12));
    EXPECT_FALSE(sim->GetImplementAnimalSysNo(2, 13));
    EXPECT_FALSE(sim->GetImplementAnimalSysNo(2, 17));
}

TEST_F(SimSection, HerdGatesAndShortLists) {
    // Lists of different lengths in one element: each fills from entry 1 and stops at its own end,
    // so entry 2 gets a Birth_dy but no LactDays.
    const std::string dam =
        "<DamParams1><Birth_dy_1>3;4;</Birth_dy_1><Birth_mn_1>5;</Birth_mn_1><LactDays_1>99;</LactDays_1>"
        "<NoKids_1>2;</NoKids_1><Wt_end_1>33.5;</Wt_end_1><RemoveOption_1>2;</RemoveOption_1></DamParams1>";
    // Copies taken before any read, so the later checks compare with the starting values and not
    // with the live model.
    const model::TDamParams before = sim->GetDamParams(1, 1);
    const model::TDamParams third = sim->GetDamParams(1, 3);
    // Build 118 takes the birth and lactation lists but skips NoKids, which is read from 119 on.
    Read("5.8.2.118", dam);
    EXPECT_EQ(sim->GetDamParams(1, 1).Birth_dy, 3);
    EXPECT_EQ(sim->GetDamParams(1, 2).Birth_dy, 4);
    EXPECT_EQ(sim->GetDamParams(1, 3).Birth_dy, third.Birth_dy);  // a short list keeps the rest
    EXPECT_EQ(sim->GetDamParams(1, 1).LactDays, 99);
    EXPECT_EQ(sim->GetDamParams(1, 1).NoKids, before.NoKids);
    Read("5.8.2.119", dam);
    EXPECT_EQ(sim->GetDamParams(1, 1).NoKids, 2);
    EXPECT_FLOAT_EQ(sim->GetDamParams(1, 1).Wt_end, 33.5f);
    EXPECT_EQ(sim->GetDamParams(1, 1).RemoveOption, 2);
    // The list has one value, so entry 2 is left alone. The saved copy is of entry 1, so this
    // check also relies on both entries starting with the same RemoveOption.
    EXPECT_EQ(sim->GetDamParams(1, 2).RemoveOption, before.RemoveOption);

    const model::TWeanerParams w = sim->GetWeanerParams(3, 1);
    const std::string weaner =
        "<WeanerParams3><Wt_start_3>111;</Wt_start_3><months_3>11;</months_3></WeanerParams3>";
    // The same kind of gate for weaners: at build 79 Wt_start is read and months is not, and at
    // build 80 both are.
    Read("5.8.2.79", weaner);
    EXPECT_FLOAT_EQ(sim->GetWeanerParams(3, 1).Wt_start, 111);
    EXPECT_EQ(sim->GetWeanerParams(3, 1).months, w.months);
    Read("5.8.2.80", weaner);
    EXPECT_EQ(sim->GetWeanerParams(3, 1).months, 11);

    // The suffix in the element names matches the set number, and a one-value list lands in entry
    // 1 of that set.
    Read("5.8.2.145",
         "<DamReplacementParams2><NoKids_2>3;</NoKids_2><KidDeathRate_2>0.125;</KidDeathRate_2>"
         "</DamReplacementParams2>");
    EXPECT_FLOAT_EQ(sim->GetDamReplacementParams(2, 1).NoKids, 3.0f);
    EXPECT_FLOAT_EQ(sim->GetDamReplacementParams(2, 1).KidDeathRate, 0.125f);
}

TEST_F(SimSection, FeedTables) {
    auto& may = sim->FFeedMan_Preg[2][5];
    // Itot_mx is absent from the section below, so this value has to survive while its neighbour
    // Conc_an_mx in the same record is overwritten.
    may.Itot_mx = 7.5f;
    Read("5.8.2.145",
         "<FeedMan_Preg_2><Conc_an_mx>1;2;3;4;5;</Conc_an_mx>"
         "<FeedOrder>102030;21;</FeedOrder></FeedMan_Preg_2>");
    EXPECT_FLOAT_EQ(sim->FFeedMan_Preg[2][5].Conc_an_mx, 5);
    EXPECT_FLOAT_EQ(sim->FFeedMan_Preg[2][5].Itot_mx, 7.5f);
    // Each FeedOrder number is split into six decimal digits, the leftmost going to position 1.
    // 102030 gives 1,0,2,0,3,0, and the shorter 21 is filled with leading zeros to give
    // 0,0,0,0,2,1.
    const int jan[] = {1, 0, 2, 0, 3, 0};
    const int feb[] = {0, 0, 0, 0, 2, 1};
    for (int d = 1; d <= 6; ++d) {
        EXPECT_EQ(sim->FFeedMan_Preg[2][1].FeedOrder[d], jan[d - 1]) << d;
        EXPECT_EQ(sim->FFeedMan_Preg[2][2].FeedOrder[d], feb[d - 1]) << d;
    }
    const auto march = sim->FFeedMan_Preg[2][3].FeedOrder;
    // Reading FeedMan_Preg_2 must leave set 1 at its defaults.
    EXPECT_EQ(sim->FFeedMan_Preg[1][1].FeedOrder, model::TQXsim::Create(0)->FFeedMan_Preg[1][1].FeedOrder);
    EXPECT_EQ(sim->FFeedMan_Preg[2][3].FeedOrder, march);
}

TEST_F(SimSection, SchedulesAndFire) {
    const auto f1 = sim->Fertilizer[1]->Params();
    // Cleared first so that a true entry can only come from the list in the section.
    sim->ImplementNI.fill(false);
    // Copied by value because the read changes the same record; the PO4 check needs the amount
    // from before.
    auto amount = sim->Fertilizer[2]->Params().Amount;
    Read("5.8.2.145",
         "<Fertilizer2><Amount>10;20;</Amount><FertParams_date><FertDateCount>3</FertDateCount>"
         "<FertDate>43101;43132;43160;</FertDate><FertDateAmount_csNO3>10;20;30;</FertDateAmount_csNO3>"
         "<FertDateAmount_csNH4>1;2;3;</FertDateAmount_csNH4></FertParams_date></Fertilizer2>"
         "<Irrigation1><IrrigParams_date><IrrigDateCount>1</IrrigDateCount><IrrigDate>43101;</IrrigDate>"
         "<IrrigDateAmount>25;</IrrigDateAmount></IrrigParams_date></Irrigation1>"
         "<ImplementNI><ImplementNI>TRUE;TRUE;TRUE;TRUE;TRUE;TRUE;TRUE;TRUE;TRUE;TRUE;</ImplementNI></"
         "ImplementNI>"
         "<BulkNuApp><BulkNuApp>TRUE</BulkNuApp></BulkNuApp>");
    const auto& f2 = sim->Fertilizer[2]->Params();
    // Amount is ordered by solute: the first value goes to csNO3 and the second to csNH4. A
    // two-value list therefore leaves csPO4 untouched.
    EXPECT_FLOAT_EQ(f2.Amount[model::csNO3], 10);
    EXPECT_FLOAT_EQ(f2.Amount[model::csNH4], 20);
    EXPECT_EQ(f2.Amount[model::csPO4], amount[model::csPO4]);
    EXPECT_EQ(f2.FertParams_date.FertDateCount, 3);
    EXPECT_EQ(f2.FertParams_date.FertDate[2], 43132.0);
    // The dated amounts come in one element per solute, and the second index is the date's
    // position counted from 1, so the third NO3 value, 30, is at index 3.
    EXPECT_FLOAT_EQ(f2.FertParams_date.FertDateAmount[model::csNO3][3], 30);
    EXPECT_FLOAT_EQ(f2.FertParams_date.FertDateAmount[model::csNH4][3], 3);
    EXPECT_EQ(sim->Fertilizer[1]->Params().FertParams_date.FertDateCount, f1.FertParams_date.FertDateCount);
    EXPECT_FLOAT_EQ(sim->Irrigation[1]->Params().IrrigParams_date.IrrigDateAmount[1], 25.0f);
    // Ten entries reach index 10 and not 11, which shows that the list starts at index 1; starting
    // from 0 it would have ended at 9.
    EXPECT_TRUE(sim->ImplementNI[10]);
    EXPECT_FALSE(sim->ImplementNI[11]);
    Read("5.8.2.145", "");
    EXPECT_TRUE(sim->BulkNuApp);  // the value held before this read
    ExpectRefused("5.8.2.145",
                  "<Irrigation3><IrrigParams_date><IrrigDateCount>4001</IrrigDateCount></IrrigParams_date></"
                  "Irrigation3>",
                  "QXsim/Irrigation3/IrrigParams_date/IrrigDateCount");
}

TEST_F(SimSection, DateCountsBeyondTheListsAreRefused) {
    // Each body gives only a count, one above what the list accepts, so the refusal depends on the
    // count itself and not on how many dates follow.
    struct Case {
        std::string body, path;
    };
    const Case cases[] = {
        {"<Fertilizer4><FertParams_date><FertDateCount>4001</FertDateCount></FertParams_date></Fertilizer4>",
         "QXsim/Fertilizer4/FertParams_date/FertDateCount"},
        {"<Irrigation2><IrrigParams_date><IrrigDateCount>4001</IrrigDateCount></IrrigParams_date></"
         "Irrigation2>",
         "QXsim/Irrigation2/IrrigParams_date/IrrigDateCount"},
        {"<SPgrazeParams><SP_GrazeParams_RG_wt_date><GrazeDateCount>4001</GrazeDateCount></"
         "SP_GrazeParams_RG_wt_date>"
         "</SPgrazeParams>",
         "QXsim/SPgrazeParams/SP_GrazeParams_RG_wt_date/GrazeDateCount"},
        {"<SPcutParams><SP_CutParams_date><CutDateCount>54901</CutDateCount></SP_CutParams_date></"
         "SPcutParams>",
         "QXsim/SPcutParams/SP_CutParams_date/CutDateCount"},
        {"<MPCutParams_Date><CutDateCount>54901</CutDateCount></MPCutParams_Date>",
         "QXsim/MPCutParams_Date/CutDateCount"},
    };
    for (const auto& c : cases) ExpectRefused("5.8.2.145", c.body, c.path);
    // At capacity the list is read; a count of zero or less stores nothing.
    EXPECT_EQ(Read("5.8.2.145",
                   "<Fertilizer4><FertParams_date><FertDateCount>4000</FertDateCount>"
                   "<FertDate>43101;</FertDate></FertParams_date></Fertilizer4>"),
              0);
    // A count of 4000 is accepted with only one date supplied; the count limits the list but need
    // not match its length.
    EXPECT_EQ(sim->Fertilizer[4]->Params().FertParams_date.FertDate[1], 43101.0);
    EXPECT_EQ(Read("5.8.2.145",
                   "<Fertilizer4><FertParams_date><FertDateCount>-2</FertDateCount>"
                   "<FertDate>40000;</FertDate></FertParams_date></Fertilizer4>"),
              0);
    // With a count of -2 the read still succeeds, but 40000 is not stored and the 43101 from the
    // previous read remains.
    EXPECT_EQ(sim->Fertilizer[4]->Params().FertParams_date.FertDate[1], 43101.0);
}

TEST_F(SimSection, DatedListShorterThanItsCountKeepsTheRest) {
    auto& dated = sim->FSP_CutParams.SP_CutParams_date;
    // Placed in the second slot, which the count of 2 covers but the one-value list does not
    // reach. It must not be cleared to zero.
    dated.CutDate[2] = 40000.5;
    Read("5.8.2.145",
         "<SPcutParams><SP_CutParams_date><CutDateCount>2</CutDateCount><CutDate>43101;</CutDate>"
         "</SP_CutParams_date></SPcutParams>");
    EXPECT_EQ(sim->FSP_CutParams.SP_CutParams_date.CutDate[1], 43101.0);
    EXPECT_EQ(sim->FSP_CutParams.SP_CutParams_date.CutDate[2], 40000.5);
}

TEST_F(SimSection, CuttingGrazingAndCropGates) {
    // Set to 1 so the read below has something to change: the section has no SP_CutOption, and at
    // build 120 the option still comes back as 0, with the bare Residual stored in the simple
    // parameters.
    sim->FSP_CutParams.SP_CutOption = 1;
    Read("5.8.2.120", "<SPcutParams><Residual>2000</Residual></SPcutParams>");
    EXPECT_EQ(sim->FSP_CutParams.SP_CutOption, 0);
    EXPECT_FLOAT_EQ(sim->FSP_CutParams.SP_CutParams_simple.Residual, 2000);
    EXPECT_EQ(sim->FSP_CutParams.SP_CutParams_date.CutDateCount, 0);
    Read("5.8.2.136",
         "<SPcutParams><SP_CutOption>1</SP_CutOption><SP_CutParams_date><CutDateCount>2</CutDateCount>"
         "<CutDate>43101;43466;</CutDate></SP_CutParams_date></SPcutParams>");
    EXPECT_EQ(sim->FSP_CutParams.SP_CutParams_date.CutDate[1], 43101.0);
    EXPECT_EQ(sim->FSP_CutParams.SP_CutParams_date.CutDate[2], 43466.0);

    const std::string dates =
        "<SPgrazeParams><SP_GrazeParams_RG_wt_date><GrazeDateCount>2</"
        "GrazeDateCount><GrazeDate>43101;43102;</GrazeDate>"
        "<GrazeDateAnNo>5;6;</GrazeDateAnNo></SP_GrazeParams_RG_wt_date></SPgrazeParams>";
    const int core = sim->Animals[1]->CoreAnimalType();
    // The type is used as a 1-based index on the next line, so the test stops here if the value is
    // below 1.
    ASSERT_GE(core, 1);
    sim->SetNoAnimals_init(core, 1, 44);
    // Before build 136 the numbers in the file, 5 and 6, are not used; the entry takes the initial
    // animal number instead, here the 44 just seeded. From 136 on, the file's 6 is stored.
    Read("5.8.2.135", dates);
    EXPECT_EQ(sim->SP_GrazeParams().SP_GrazeParams_RG_wt_date.GrazeDateAnNo[2], 44);
    Read("5.8.2.136", dates);
    EXPECT_EQ(sim->SP_GrazeParams().SP_GrazeParams_RG_wt_date.GrazeDateAnNo[2], 6);

    const std::string phase =
        "<MPgrazeParams1><MP_GrazeOption>3</MP_GrazeOption></MPgrazeParams1><MPHoldingPdk>5</MPHoldingPdk>";
    struct Case {
        const char* version;
        int option;
    };
    for (const Case c :
         {Case{"5.0.41.100", 4}, Case{"5.0.42.100", 3}, Case{"5.1.0.100", 3}, Case{"5.0.41", 3}}) {
        Read(c.version, phase);
        EXPECT_EQ(sim->GetMP_GrazeParams_array(1).MP_GrazeOption, c.option) << c.version;
        // The body asks for holding paddock 5, but the model keeps 1 at every version tried.
        EXPECT_EQ(sim->FMP_HoldingPdk, 1);
    }
    const bool dry = sim->GetMP_GrazeParams_array(2).Remove_Dry_MP_rotation;
    // Writes the opposite of the current value, so an unchanged flag proves that the element is
    // ignored on reading whatever the default is.
    Read("5.8.2.145", "<MPgrazeParams2><Remove_Dry_MP_rotation>" + std::string(dry ? "FALSE" : "TRUE") +
                          "</Remove_Dry_MP_rotation></MPgrazeParams2>");
    EXPECT_EQ(sim->GetMP_GrazeParams_array(2).Remove_Dry_MP_rotation, dry);

    ExpectRefused("5.8.2.145", "<Single_pdk><Single_pdk>31</Single_pdk></Single_pdk>",
                  "QXsim/Single_pdk/Single_pdk");
    // Paddock numbers start at 1, so 0 is refused here and also inside the PdkNo_cut list below.
    ExpectRefused("5.8.2.145", "<CropGrazePdk><CropGrazePdk>0</CropGrazePdk></CropGrazePdk>",
                  "QXsim/CropGrazePdk/CropGrazePdk");
    ExpectRefused(
        "5.8.2.145",
        "<MPCutParams_Date><CutDateCount>1</CutDateCount><CutDate>43101;</CutDate><PdkNo_cut>0;</PdkNo_cut>"
        "</MPCutParams_Date>",
        "QXsim/MPCutParams_Date/PdkNo_cut");
    ExpectRefused("5.8.2.145",
                  "<SPgrazeParams><SP_GrazeParams_RG_wt_date><GrazeDateCount>4001</GrazeDateCount>"
                  "</SP_GrazeParams_RG_wt_date></SPgrazeParams>",
                  "QXsim/SPgrazeParams/SP_GrazeParams_RG_wt_date/GrazeDateCount");
    // A wrapped value without its inner element keeps the model's value.
    sim->FSingle_pdk = 7;
    Read("5.8.2.145", "<Single_pdk></Single_pdk>");
    EXPECT_EQ(sim->FSingle_pdk, 7);
}

// Calls ReadClimateFileSection directly with its own output variables, so no model is needed. Each
// case lists the expected flags, file name, worksheet and rain column.
TEST(SimClimateSection, FlagsNamesAndColumns) {
    struct Case {
        const char* body;
        bool useSILO, loaded;
        const char* name;
        const char* ws;
        int colRain;
    };
    // UseSILO decides which file name is taken: when it is TRUE, the Excel name and worksheet are
    // ignored and the worksheet stays "Site". A name is taken only when FileLoaded is TRUE.
    const Case cases[] = {
        {"<UseSILO>FALSE</UseSILO><FileLoaded>TRUE</FileLoaded><Excel_ClimateFileName>c.xlsx</"
         "Excel_ClimateFileName>"
         "<Excel_ClimateWS>Site2</Excel_ClimateWS>",
         false, true, "c.xlsx", "Site2", 4},
        {"<UseSILO>TRUE</UseSILO><FileLoaded>TRUE</FileLoaded><SILO_ClimateFileName>a.txt</"
         "SILO_ClimateFileName>"
         "<Excel_ClimateFileName>c.xlsx</Excel_ClimateFileName><Excel_ClimateWS>X</Excel_ClimateWS>",
         true, true, "a.txt", "Site", 4},
        {"<FileLoaded>FALSE</FileLoaded><SILO_ClimateFileName>a.txt</SILO_ClimateFileName>", true, false, "",
         "Site", 4},
        {"<FileLoaded>TRUE</FileLoaded><SILO_ClimateFileName>a.txt</SILO_ClimateFileName>", true, true,
         "a.txt", "Site", 4},
        // No file-loaded flag: the section names no file.
        {"<UseSILO>TRUE</UseSILO><SILO_ClimateFileName>a.txt</SILO_ClimateFileName>", true, false, "", "Site",
         4},
        {"<UseSILO>FALSE</UseSILO><FileLoaded>TRUE</FileLoaded><col_rain>9</col_rain>", false, true, "",
         "Site", 9},
    };
    for (const auto& c : cases) {
        auto doc =
            Parse(std::string("<r><ClimateFile><ClimateFile>") + c.body + "</ClimateFile></ClimateFile></r>");
        // Both flags start opposite to what the reader falls back to, so the cases without UseSILO
        // or FileLoaded show that it sets true and false itself.
        bool useSILO = false, loaded = true;
        std::string name;
        TClimateFileParamsExcel excel;
        excel.ClimateWS = "Site";
        // Columns missing from the section keep the caller's numbers: col_rain stays 4 unless
        // given, and col_dt stays 1 in every case.
        excel.col_rain = 4;
        excel.col_dt = 1;
        EXPECT_TRUE(ReadClimateFileSection(ChildOf(Root(doc), "ClimateFile"), useSILO, name, excel, loaded));
        EXPECT_EQ(useSILO, c.useSILO) << c.body;
        EXPECT_EQ(loaded, c.loaded) << c.body;
        EXPECT_EQ(name, c.name) << c.body;
        EXPECT_EQ(excel.ClimateWS, c.ws) << c.body;
        EXPECT_EQ(excel.col_rain, c.colRain) << c.body;
        EXPECT_EQ(excel.col_dt, 1) << c.body;
    }
    {
        auto bad = Parse(
            "<r><ClimateFile><ClimateFile><UseSILO>FALSE</UseSILO><FileLoaded>TRUE</FileLoaded>"
            "<col_RS>x</col_RS></ClimateFile></ClimateFile></r>");
        bool s = true, l = false;
        std::string n;
        TClimateFileParamsExcel e;
        try {
            ReadClimateFileSection(ChildOf(Root(bad), "ClimateFile"), s, n, e, l);
            ADD_FAILURE();
        } catch (const ESimFileError& err) {
            // The path starts at the section handed in, so it has no QXsim prefix here.
            EXPECT_EQ(err.Path(), "ClimateFile/ClimateFile/col_RS");
        }
    }
    // The column sits in the outer element with no inner ClimateFile, so its unreadable value is
    // never parsed and nothing is thrown. The flags still fall back to true and false, while the
    // name is left as the caller had it.
    auto doc = Parse("<r><ClimateFile><col_dt>x</col_dt></ClimateFile></r>");
    bool useSILO = false, loaded = true;
    std::string name = "kept";
    TClimateFileParamsExcel excel;
    ReadClimateFileSection(ChildOf(Root(doc), "ClimateFile"), useSILO, name, excel, loaded);
    EXPECT_TRUE(useSILO);
    EXPECT_FALSE(loaded);
    EXPECT_EQ(name, "kept");
}

}  // namespace
}  // namespace app
