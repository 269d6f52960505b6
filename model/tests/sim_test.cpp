// The whole farm's structure: what a new simulation holds for each edition, the accessors with
// logic, the derived replacement number and what Assign copies.
#include "model/sim.h"

#include <gtest/gtest.h>

#include "platform/rtl/dates.h"

using namespace model;

namespace {

// One row for each edition tried: model goes to TQXsim::Create, and the other three fields are
// what the returned farm must hold.
struct EditionCase {
    int model;
    int paddocks;
    int animalType;
    Single nuRemoved;
};

class SimEdition : public ::testing::TestWithParam<EditionCase> {};

}  // namespace

// Just the model number, paddock count, animal type and FNuRemoved come from the case. The rest
// are constants in the body and must hold for all three editions, so a default that comes to
// differ by edition needs a new field in EditionCase.
TEST_P(SimEdition, Defaults) {
    const EditionCase e = GetParam();
    auto sim = TQXsim::Create(e.model);
    EXPECT_EQ(sim->Model(), e.model);
    EXPECT_EQ(sim->GetNoPaddocks(), e.paddocks);
    // The paddocks in use must run from 1 without a gap. In edition 1 the flags 1 to 4 are on and
    // those from 5 up are off, which the count of 4 alone would not show.
    for (int p = 1; p <= kMaxPaddocks; ++p) EXPECT_EQ(sim->GetImplementPaddock(p), p <= e.paddocks) << p;
    for (int s = 1; s <= kAnimalSystems; ++s) EXPECT_EQ(sim->Animals[s]->AnimalType(), e.animalType) << s;
    EXPECT_FLOAT_EQ(sim->FNuRemoved, e.nuRemoved);
    EXPECT_EQ(sim->ManOption(), 1);
    EXPECT_TRUE(sim->Single_pdk_sim());
    EXPECT_TRUE(sim->AnimalSim());
    EXPECT_FALSE(sim->Crop_sim());
    EXPECT_EQ(sim->FSingle_pdk, 1);
    EXPECT_EQ(sim->FCropGrazePdk, 2);
    EXPECT_EQ(sim->FDates.dt_start, rtl::EncodeDate(1901, 1, 1));
    EXPECT_EQ(sim->FDates.dt_end, rtl::EncodeDate(2011, 12, 31));
    for (int c = 1; c <= 3; ++c) {
        EXPECT_TRUE(sim->GetIncludeAnimalGrowth(c));
        EXPECT_TRUE(sim->GetAllowMultWeanerPerYr(c));
    }
    EXPECT_EQ(sim->GetNoAnimals_init(atSheep, 1), 100);
    EXPECT_EQ(sim->GetNoAnimals_init(atSheep, 17), 100);
    EXPECT_EQ(sim->GetNoAnimals_init(atCattle, 4), 20);
    EXPECT_EQ(sim->GetNoAnimals_init(atDairy, 1), 30);
    EXPECT_EQ(sim->GetNoAnimals_init(atDairy, 2), 0);
    EXPECT_EQ(sim->GetManOption_stock(atSheep), 0);
    EXPECT_EQ(sim->GetManOption_stock(atCattle), 0);
    EXPECT_EQ(sim->GetManOption_stock(atDairy), 3);
    EXPECT_FLOAT_EQ(sim->FGHGfactors.CH4toCO2e, 21);
    EXPECT_FLOAT_EQ(sim->FGHGfactors.N2OtoCO2e, 310);
    EXPECT_TRUE(sim->ImplementFert[30] && sim->ImplementIrrig[1] && sim->ImplementNI[15]);
    EXPECT_TRUE(sim->BulkNuTest);
    EXPECT_FALSE(sim->BulkNuApp);
    EXPECT_FALSE(sim->FFireParams.ImplementFire);
    EXPECT_EQ(sim->FFireParams.FireFreq, 5);
    // Rotation: only phase 1, starting 1 September; the others 1 February, 1 April, 1 June.
    const int months[] = {9, 2, 4, 6};
    // Phases count from 1 but months from 0, hence j - 1: phase 2 is held against months[1],
    // February.
    for (int j = 1; j <= 4; ++j) {
        EXPECT_EQ(sim->GetMP_implement_phase(j), j == 1);
        EXPECT_EQ(sim->GetMP_GrazeParams_array(j).dy_start, 1);
        EXPECT_EQ(sim->GetMP_GrazeParams_array(j).mn_start, months[j - 1]);
        EXPECT_EQ(sim->GetMP_GrazeParams_array(j).MP_GrazeOption, 3);
    }
    // The record in use is separate from the four phase records. It is still zero here although
    // phase 1 starts in month 9, because it is SetMP_phase that copies a phase into it.
    EXPECT_EQ(sim->FMP_GrazeParams.mn_start, 0);
    EXPECT_EQ(sim->FMP_HoldingPdk, 1);
    EXPECT_TRUE(sim->FMP_CutParams.Implement);
    EXPECT_TRUE(sim->FMP_CutParams.ImplementCut_pdk[30]);
    EXPECT_FLOAT_EQ(sim->FMP_CutParams.Wallocate2cut, 0.1575f);
    EXPECT_EQ(sim->FMP_CutParams.days2cut, 21);
    EXPECT_EQ(sim->FSP_CutParams.SP_CutOption, 0);
    EXPECT_FLOAT_EQ(sim->FSP_CutParams.SP_CutParams_simple.Residual, 0.045f);
    EXPECT_EQ(sim->SP_GrazeParams().SP_GrazeOption, 0);
    EXPECT_EQ(sim->SP_GrazeParams().SP_GrazeParams_VSS.vss_interval, 7);
    EXPECT_FLOAT_EQ(sim->SHPparams().SHP_pdk_area, 10);
    EXPECT_EQ(sim->FSP_CropParams.mn_sow, 3);
    EXPECT_EQ(sim->GetCropGrazeParams(1).mn_sow, 3);
    EXPECT_EQ(sim->GetCropGrazeParams(2).mn_sow, 11);
    EXPECT_EQ(sim->GetCropGrazeParams(2).dy_sow, 15);
    // Supplements are completed and handed to every system.
    EXPECT_FLOAT_EQ(sim->Conc().fS, 1 - 0.2f - 0.15f);
    // Looking at systems 17 and 3 rather than at system 1 catches a hand-over that stops after the
    // first system.
    EXPECT_FLOAT_EQ(sim->Animals[17]->Forage().digTot, 0.73f);
    EXPECT_FLOAT_EQ(sim->Animals[3]->MR().fP, 0.2f);
}

// Without a name generator GoogleTest numbers the instances from 0, so while the rows stay in this
// order the number in a failing test's name is also the edition.
INSTANTIATE_TEST_SUITE_P(Editions, SimEdition,
                         ::testing::Values(EditionCase{0, 30, atSheep, 0.2f},
                                           EditionCase{1, 4, atSheep, 0.0f},
                                           EditionCase{2, 30, atDairy, 0.2f}));

TEST(SimDefaults, HerdRecordsBySystemAndCategory) {
    // Trading stock is bought on the first of month ((s+1) mod 12)+1 and sold at the end of month
    // ((s+6) mod 12)+1 (sheep) or ((s+9) mod 12)+1 (cattle and dairy).
    struct Case {
        // The rows include cases that wrap past December. Sheep system 11 buys in (12 mod 12)+1 =
        // 1 and sells in (17 mod 12)+1 = 6, so dy_end is 30. Dairy system 5 buys in month 7 and
        // sells in (14 mod 12)+1 = 3, so its mn_end is smaller than its mn_start.
        int cat, sys, mn_start, mn_end, dy_end;
        Single wt_start;
    } cases[] = {{atSheep, 1, 3, 8, 31, 20},  {atSheep, 11, 1, 6, 30, 20},  {atCattle, 1, 3, 11, 30, 180},
                 {atDairy, 5, 7, 3, 31, 180}, {atCattle, 7, 9, 5, 31, 180}, {atSheep, 8, 10, 3, 31, 20}};
    for (const Case& c : cases) {
        const TWeanerParams w = DefaultWeanerParams(c.cat, c.sys);
        EXPECT_EQ(w.mn_start, c.mn_start) << c.sys;
        EXPECT_EQ(w.mn_end, c.mn_end) << c.sys;
        EXPECT_EQ(w.dy_end, c.dy_end) << c.sys;
        EXPECT_FLOAT_EQ(w.Wt_start, c.wt_start);
    }
    // February ends on the 28th: the plan year is a common year.
    EXPECT_EQ(DefaultWeanerParams(atSheep, 7).mn_end, 2);
    // Sheep system 7 sells in (13 mod 12)+1 = 2, the one month whose last day is neither 30 nor
    // 31.
    EXPECT_EQ(DefaultWeanerParams(atSheep, 7).dy_end, 28);

    EXPECT_EQ(DefaultDamParams(atSheep, 7).NoKids, 2);
    EXPECT_EQ(DefaultDamParams(atSheep, 11).NoKids, 2);
    EXPECT_EQ(DefaultDamParams(atSheep, 11).Birth_mn, 8);
    EXPECT_EQ(DefaultDamParams(atSheep, 9).Birth_mn, 8);
    EXPECT_EQ(DefaultDamParams(atSheep, 3).Birth_mn, 7);
    EXPECT_EQ(DefaultDamParams(atCattle, 10).mn_end, 2);
    EXPECT_FLOAT_EQ(DefaultDamParams(atCattle, 1).Wt_end, 170);
    EXPECT_FLOAT_EQ(DefaultDamParams(atSheep, 1).Wt_end, 40);
    EXPECT_EQ(DefaultDamReplacementParams(atSheep, 13).ReplacementAge, 2);
    EXPECT_EQ(DefaultDamReplacementParams(atDairy, 13).ReplacementAge, 3);
    EXPECT_FLOAT_EQ(DefaultDamReplacementParams(atSheep, 7).NoKids, 2);

    // The functions above build the records on their own. These two lines ask that a new farm
    // really holds them, with one dam record and one trading record.
    auto sim = TQXsim::Create(0);
    EXPECT_EQ(sim->GetDamParams(atSheep, 11).NoKids, 2);
    EXPECT_EQ(sim->GetWeanerParams(atCattle, 1).mn_end, 11);
}

// The steps share one farm, so the order of the rows matters. Option 3 turns the crop flag on, 0
// turns it off, and 2 and 4 leave it as they find it: 4 gives false after 0 but true after the
// last 3. The single-paddock and animal flags depend on the option alone.
TEST(SimAccessors, ManOptionSequences) {
    auto sim = TQXsim::Create(0);
    struct Step {
        int option;
        bool single, animal, crop;
    } steps[] = {{3, true, false, true},  {2, false, true, true}, {0, true, false, false},
                 {4, false, true, false}, {1, true, true, false}, {3, true, false, true},
                 {4, false, true, true}};
    for (const Step& s : steps) {
        sim->SetManOption(s.option);
        EXPECT_EQ(sim->ManOption(), s.option);
        EXPECT_EQ(sim->Single_pdk_sim(), s.single) << s.option;
        EXPECT_EQ(sim->AnimalSim(), s.animal) << s.option;
        EXPECT_EQ(sim->Crop_sim(), s.crop) << s.option;
    }
}

TEST(SimAccessors, PaddockCountPhaseAndAverages) {
    auto sim = TQXsim::Create(0);
    // Paddocks 2 and 5 are left in use. The count must be 2, the number of flags set, and not 5,
    // the highest paddock in use.
    for (int p = 1; p <= kMaxPaddocks; ++p) sim->SetImplementPaddock(p, p == 2 || p == 5);
    EXPECT_EQ(sim->GetNoPaddocks(), 2);

    TMP_GrazeParams g = sim->GetMP_GrazeParams_array(3);
    // Option 0 differs from the default of 3, so finding it in FMP_GrazeParams later shows that
    // the stored phase record was the one copied.
    g.MP_GrazeOption = 0;
    sim->SetMP_GrazeParams_array(3, g);
    sim->SetMP_phase(3);
    EXPECT_TRUE(sim->change_MP_phase);
    EXPECT_EQ(sim->FMP_GrazeParams.MP_GrazeOption, 0);
    g.MP_GrazeOption = 4;
    sim->SetMP_GrazeParams_array(3, g);
    // Choosing the phase already in force clears change_MP_phase, so the flag tells whether the
    // latest call moved to another phase and does not stay set from the earlier one.
    sim->SetMP_phase(3);
    EXPECT_FALSE(sim->change_MP_phase);
    EXPECT_EQ(sim->MP_phase(), 3);
    EXPECT_EQ(sim->FMP_GrazeParams.MP_GrazeOption, 4);  // copied again although unchanged

    // Animal averages: mature stock (option 0 or 3) on a rotation or set stocking.
    struct Case {
        // The rows spell out the rule. With stock option 0 or 3, management option 2 averages
        // whatever the grazing option is (row two has 5), while management option 1 does so with
        // grazing option 0 but not with 1. Management options 0 and 3, which run without animals,
        // give false even for mature stock.
        int stock, manOption, grazeOption;
        bool averages;
    } cases[] = {{0, 2, 0, true},  {3, 2, 5, true},  {0, 1, 0, true},  {0, 1, 1, false},
                 {1, 2, 0, false}, {2, 1, 0, false}, {0, 0, 0, false}, {0, 3, 0, false}};
    for (const Case& c : cases) {
        sim->SetManOption_stock(atSheep, c.stock);
        sim->SetManOption(c.manOption);
        // sp is a reference and not a copy, so the assignment below already acts on the record it
        // refers to before SetSP_GrazeParams is called with it.
        TSP_GrazeParams& sp = sim->SP_GrazeParams();
        sp.SP_GrazeOption = c.grazeOption;
        sim->SetSP_GrazeParams(sp);
        EXPECT_EQ(sim->IncludeAnAverages(), c.averages)
            << c.stock << " " << c.manOption << " " << c.grazeOption;
    }
}

TEST(SimHerdRecords, SurvivorsTruncateExtendedProducts) {
    // 1 − 0.05 in single precision times 100 is 95 exactly; the model's extended product is just
    // below 95.
    EXPECT_EQ(SurvivorsOf(100, 0.05f), 94);
    EXPECT_EQ(SurvivorsOf(0, 0.05f), 0);
    EXPECT_EQ(SurvivorsOf(26, 0.05f), 24);
    EXPECT_EQ(SurvivorsOf(20, 0.0f), 20);
}

TEST(SimHerdRecords, NoKidsReplace) {
    auto sim = TQXsim::Create(0);
    TDamReplacementParams r = sim->GetDamReplacementParams(atSheep, 13);
    r.NoMother = 100;
    r.NoKids = 1;
    r.KidFemaleFrac = 0.5f;
    r.ReplacementRate = 0.2f;
    r.KidDeathRate = 0.05f;
    r.ReplacementAge = 2;
    sim->SetDamReplacementParams(atSheep, 13, r);
    // The setter derives the number; the local r does not receive it. There are 100 × 1 × 0.5 = 50
    // young females and 100 × 0.2 = 20 are needed. Three yearly losses take 26 to 24, 22 and 20,
    // which is enough, while 25 goes to 23, 21 and 19, so 26 is the smallest number that will do.
    EXPECT_EQ(sim->GetDamReplacementParams(atSheep, 13).NoKidsReplace, 26);

    // Not enough young to replace: all of them are kept.
    r.KidFemaleFrac = 0.1f;
    // 100 × 1 × 0.1 gives 10 young females, fewer than the 20 needed even before deaths.
    EXPECT_EQ(CalcNoKidsReplace(r), 10);
    // No death: exactly the number needed.
    r.KidFemaleFrac = 0.5f;
    r.KidDeathRate = 0;
    EXPECT_EQ(CalcNoKidsReplace(r), 20);
    // Nothing needed: the search runs down to 0 and keeps all young.
    r.ReplacementRate = 0;
    EXPECT_EQ(CalcNoKidsReplace(r), 50);
    // An age beyond the herd's cohorts is counted as the oldest cohort; it never hangs or overruns.
    r.ReplacementRate = 0.2f;
    r.KidDeathRate = 0.05f;
    r.ReplacementAge = 1000000;
    EXPECT_EQ(CalcNoKidsReplace(r), CalcNoKidsReplace([&] {
                  TDamReplacementParams q = r;
                  q.ReplacementAge = 3;
                  return q;
              }()));

    // NoMother 0 stores the record without deriving.
    r.NoMother = 0;
    // None of the results above is 7, so reading 7 back shows that the setter kept the caller's
    // number.
    r.NoKidsReplace = 7;
    sim->SetDamReplacementParams(atSheep, 13, r);
    EXPECT_EQ(sim->GetDamReplacementParams(atSheep, 13).NoKidsReplace, 7);
}

// The source is edition 0 and the target edition 2, so they differ in model number and animal type
// before the copy. A field added to Assign belongs in the first group of settings and checks, one
// left out on purpose in the second.
TEST(SimAssign, CopiesTheListedFieldsOnly) {
    auto src = TQXsim::Create(0);
    auto dst = TQXsim::Create(2);
    // Listed fields.
    src->FDates.dt_start = 40000;
    src->FSimDay = 12;
    src->FSimYear = 3;
    src->FSimLastDayOfMonth = true;
    src->SetManOption(2);
    src->SetManOption_stock(atCattle, 4);
    src->SetNoAnimals_init(atSheep, 5, 77);
    src->SetNoAnimals(atCattle, 2, 9);
    src->SetImplementAnimalSysNo(atSheep, 9, true);
    src->SetIncludeAnimalGrowth(atDairy, false);
    src->FSP_CutParams.SP_CutParams_date.CutDateCount = 3;
    // CutDateCount is 3 while the entry set here is 54900, so the table must be copied whole and
    // not just up to its count.
    src->FSP_CutParams.SP_CutParams_date.CutDate[54900] = 12345;
    src->FMP_CutParams_date.PdkNo_cut[100] = 4;
    src->FMP_CutParams.days2cut = 9;
    src->FFireParams.FireFreq = 3;
    src->FNuRemoved = 0.3f;
    src->SetImplementPaddock(7, false);
    src->FSingle_pdk = 5;
    src->FMP_CurrentGrazePdk = 8;
    src->FMP_DaysOnPdk = 4;
    src->SP_RG_DaysOnPdk = 2;
    src->FFeedMan_Lact[2][5].Conc_an_mx = 9;
    TDamParams d = src->GetDamParams(atSheep, 3);
    d.LactDays = 111;
    src->SetDamParams(atSheep, 3, d);
    src->SetWeanerOn(atSheep, 4, true);
    src->FKidOn[atCattle][3] = true;
    src->FGHGfactors.CH4toCO2e = 25;
    src->ImplementIrrig[6] = false;
    src->BulkNuApp = true;
    src->Fertilizer[2]->Params().Amount[csNH4] = 33;
    TPaddockParams pp = src->Paddocks[4]->Params();
    pp.area = 3.5f;
    src->Paddocks[4]->SetParams(pp);
    // Fields that are not copied.
    src->FCropGrazePdk = 9;
    TCropGrazeParams cg = src->GetCropGrazeParams(1);
    cg.days2graze = 5;
    src->SetCropGrazeParams(1, cg);
    src->FMP_HoldingPdk = 6;
    src->mate_doy[1] = 99;
    src->AnimalsOnPdk[3] = true;
    src->UreaDays[2] = 2;
    TPdkVars_IC ic;
    ic.NoLayers_stored = 5;
    src->SetPdkVars_IC(ic);

    // The address is taken before the copy so that the checks below can tell that the target keeps
    // its own store object. The farm owns that store, so paddocks left pointing at the source's
    // store would depend on the source staying alive.
    TClimate* const climate = dst->Climate.get();
    dst->Assign(src.get());

    EXPECT_EQ(dst->FDates.dt_start, 40000);
    EXPECT_EQ(dst->FSimDay, 12);
    EXPECT_EQ(dst->FSimYear, 3);
    EXPECT_TRUE(dst->FSimLastDayOfMonth);
    EXPECT_EQ(dst->ManOption(), 2);
    EXPECT_EQ(dst->GetManOption_stock(atCattle), 4);
    EXPECT_EQ(dst->GetNoAnimals_init(atSheep, 5), 77);
    EXPECT_EQ(dst->GetNoAnimals(atCattle, 2), 9);
    EXPECT_TRUE(dst->GetImplementAnimalSysNo(atSheep, 9));
    EXPECT_FALSE(dst->GetIncludeAnimalGrowth(atDairy));
    EXPECT_EQ(dst->FSP_CutParams.SP_CutParams_date.CutDate[54900], 12345);
    EXPECT_EQ(dst->FMP_CutParams_date.PdkNo_cut[100], 4);
    EXPECT_EQ(dst->FMP_CutParams.days2cut, 9);
    EXPECT_EQ(dst->FFireParams.FireFreq, 3);
    EXPECT_FLOAT_EQ(dst->FNuRemoved, 0.3f);
    EXPECT_FALSE(dst->GetImplementPaddock(7));
    EXPECT_EQ(dst->FSingle_pdk, 5);
    EXPECT_EQ(dst->FMP_CurrentGrazePdk, 8);
    EXPECT_EQ(dst->FMP_DaysOnPdk, 4);
    EXPECT_EQ(dst->SP_RG_DaysOnPdk, 2);
    EXPECT_FLOAT_EQ(dst->FFeedMan_Lact[2][5].Conc_an_mx, 9);
    EXPECT_EQ(dst->GetDamParams(atSheep, 3).LactDays, 111);
    EXPECT_TRUE(dst->GetWeanerOn(atSheep, 4));
    EXPECT_TRUE(dst->FKidOn[atCattle][3]);
    EXPECT_FLOAT_EQ(dst->FGHGfactors.CH4toCO2e, 25);
    EXPECT_FALSE(dst->ImplementIrrig[6]);
    EXPECT_TRUE(dst->BulkNuApp);
    EXPECT_FLOAT_EQ(dst->Fertilizer[2]->Params().Amount[csNH4], 33);
    EXPECT_FLOAT_EQ(dst->Paddocks[4]->Params().area, 3.5f);
    EXPECT_EQ(dst->Paddocks[4]->Climate(), climate);  // the new paddocks share this farm's store
    EXPECT_EQ(dst->Climate.get(), climate);
    // Animal systems are rebuilt as sheep and take the source's state.
    EXPECT_EQ(dst->Animals[1]->AnimalType(), src->Animals[1]->AnimalType());

    EXPECT_EQ(dst->Model(), 2);
    EXPECT_EQ(dst->FCropGrazePdk, 2);
    EXPECT_EQ(dst->GetCropGrazeParams(1).days2graze, 90);
    EXPECT_EQ(dst->FMP_HoldingPdk, 1);
    // This asks no more than that the source's 99 did not arrive; the target's own value is left
    // open.
    EXPECT_NE(dst->mate_doy[1], 99);
    EXPECT_FALSE(dst->AnimalsOnPdk[3]);
    EXPECT_EQ(dst->UreaDays[2], 0);
    EXPECT_EQ(dst->PdkVars_IC().NoLayers_stored, 0);
    EXPECT_EQ(src->Today(), dst->Today());  // the base copy takes the day
}

TEST(SimHerdRecords, NoKidsReplaceOfLargeOrOddHerds) {
    TDamReplacementParams r;
    r.NoMother = 100;
    // Counting down one by one from 50 gives the same as the search.
    for (int mothers : {1, 7, 100, 333, 5000}) {
        r.NoMother = mothers;
        const int got = CalcNoKidsReplace(r);
        // The reference calculation writes out one young per dam, a female fraction of 0.5 and
        // three yearly losses, so it must be kept in step with the defaults of
        // TDamReplacementParams. For one mother the 0.5 is cut to 0 and the expected answer is 0.
        int n = static_cast<int>(rtl::Trunc(static_cast<long double>(mothers) * 1 * 0.5L));
        auto surv = [&](int k) {
            for (int y = 0; y < 3; ++y) k = SurvivorsOf(k, r.KidDeathRate);
            return k;
        };
        const int need = static_cast<int>(rtl::Trunc(static_cast<long double>(mothers) * r.ReplacementRate));
        int expect = n;
        if (surv(n) > need) {
            int k = n;
            while (k > 0 && surv(k) >= need) --k;
            // The loop stops at the first number that falls short, so the smallest one that
            // suffices is one higher: with the figures of the test above it stops at 25 and gives
            // 26. Reaching 0 means that no number fell short, and then the young are kept in full.
            expect = k == 0 ? n : k + 1;
        }
        EXPECT_EQ(got, expect) << mothers;
    }
    // A herd of a billion young is answered at once, and a huge number of young per dam is capped.
    r.NoMother = 2000000000;
    EXPECT_GT(CalcNoKidsReplace(r), 0);
    r.NoMother = 100;
    // 100 dams with 1e30 young each lie far beyond the range of int, so the number has to be
    // limited before it is converted.
    r.NoKids = 1e30f;
    EXPECT_LE(CalcNoKidsReplace(r), 1000000000);
}

TEST(SimAccessors, IndexesOutsideTheirRangesAreRefused) {
    auto sim = TQXsim::Create(0);
    // The accessors count from 1, and an index just past either end must throw: 0 and 31 for
    // paddocks, 18 for animal systems, 0 and 4 for categories, 0 and 5 for phases, 3 for crop
    // grazing records.
    EXPECT_THROW(sim->SetImplementPaddock(0, true), rtl::EListError);
    EXPECT_THROW(sim->SetImplementPaddock(31, true), rtl::EListError);
    EXPECT_THROW(sim->SetNoAnimals_init(4, 1, 10), rtl::EListError);
    EXPECT_THROW(sim->GetNoAnimals(1, 18), rtl::EListError);
    EXPECT_THROW(sim->SetDamReplacementParams(0, 13, TDamReplacementParams{}), rtl::EListError);
    EXPECT_THROW(sim->SetMP_GrazeParams_array(5, TMP_GrazeParams{}), rtl::EListError);
    EXPECT_THROW(sim->SetMP_phase(0), rtl::EListError);
    // The range is checked before anything is stored, so a refused call leaves the old phase in
    // force.
    EXPECT_EQ(sim->MP_phase(), 1);  // unchanged
    EXPECT_THROW(sim->GetCropGrazeParams(3), rtl::EListError);
    EXPECT_NO_THROW(sim->SetImplementPaddock(30, false));
    EXPECT_EQ(sim->GetNoPaddocks(), 29);
}
