// The example simulation files read as the loader reads them: simulation section, climate-file
// section, every paddock into a fresh paddock taken over on success, and the animal set.
#include "app/tests/sim_reader_test_support.h"
#include "testdata/testdata.h"

namespace app {
namespace {

using testing::LoadExample;

TEST(ExampleFiles, EveryExampleReadsCompletelyAndNamesAnExistingClimate) {
    for (const char* name : {"dairy_rotation.ztsx", "cutting_trial.ztsx", "sheep_set_stocked.ztsx",
                             "wheat_crop.ztsx", "old_build_rotation.ztsx"}) {
        const auto r = LoadExample(name);
        EXPECT_EQ(r->simCode, 0) << name;
        EXPECT_TRUE(r->useSILO) << name;
        EXPECT_TRUE(r->fileLoaded) << name;
        EXPECT_TRUE(std::filesystem::is_regular_file(testdata::ClimateFile(r->climateFile)))
            << name << ": " << r->climateFile;
        for (int p = 1; p <= model::kMaxPaddocks; ++p)
            EXPECT_EQ(r->paddockCodes[p], 0) << name << " paddock " << p;
    }
}

// Each example names its stock options and its animal set, so what it runs is read from the file,
// not left to whatever the simulation held before the read. (A file of an early build cannot carry
// stock options: the reader ignores them before build 70.)
TEST(ExampleFiles, StockOptionsAndAnimalSetDoNotComeFromTheFileBefore) {
    for (const char* name : {"dairy_farm.ztsx", "dairy_rotation.ztsx", "cutting_trial.ztsx",
                             "sheep_set_stocked.ztsx", "wheat_crop.ztsx", "old_build_rotation.ztsx"}) {
        SCOPED_TRACE(name);
        const auto alone = LoadExample(name);
        // Two files go into the same LoadedExample, field_coverage.ztsx first. A setting that the
        // example does not state would keep the value of that first file here and differ from the
        // copy that read the example alone.
        testing::LoadedExample after;
        testing::LoadSimulationFileInto(after, testing::TestDataDir() / "field_coverage.ztsx");
        testing::LoadSimulationFileInto(after, testing::ExamplesDir() / name);
        // For the early build the comparison would set the defaults of a new simulation against
        // whatever field_coverage.ztsx left behind, so its stock options are skipped. Its animal
        // set is still compared below.
        const bool earlyBuild = std::string(name) == "old_build_rotation.ztsx";
        for (int k = 1; k <= model::kAnimalCategories && !earlyBuild; ++k)
            EXPECT_EQ(alone->sim->GetManOption_stock(k), after.sim->GetManOption_stock(k))
                << "category " << k;
        EXPECT_EQ(alone->animalCode, 0);
        // Two animal systems are sampled. Exact equality is right even for the parameters, because
        // both sides come from the same text in the same file and no rounding can separate them.
        for (int s : {1, 17}) {
            const model::TQXanimal& a = *alone->sim->Animals[s];
            const model::TQXanimal& b = *after.sim->Animals[s];
            EXPECT_EQ(a.AnimalType(), b.AnimalType()) << "system " << s;
            EXPECT_EQ(a.CoreAnimalType(), b.CoreAnimalType()) << "system " << s;
            EXPECT_EQ(a.Params().Wb, b.Params().Wb) << "system " << s;
            EXPECT_EQ(a.Params().Wmx_opt, b.Params().Wmx_opt) << "system " << s;
        }
    }
}

// The expected values mirror the contents of dairy_rotation.ztsx, so editing that file means
// editing this test. Most lists are checked at an entry beyond the first, where a read that
// shifted the list by one place can show.
TEST(ExampleFiles, DairyRotation) {
    const auto r = LoadExample("dairy_rotation.ztsx");
    auto& sim = *r->sim;
    EXPECT_EQ(sim.ManOption(), 2);
    EXPECT_EQ(sim.GetNoPaddocks(), 4);
    // Paddocks 4 and 5 sit on either side of the count of 4, so the implement flags and the count
    // have to agree.
    EXPECT_TRUE(sim.GetImplementPaddock(4));
    EXPECT_FALSE(sim.GetImplementPaddock(5));
    EXPECT_EQ(sim.FDates.dt_start, 40179.0);  // 1 January 2010
    EXPECT_EQ(sim.GetNoAnimals_init(3, 1), 12);
    EXPECT_EQ(sim.GetManOption_stock(3), 3);
    EXPECT_EQ(sim.GetMP_GrazeParams_array(1).MP_GrazeParams_FixedTime.DaysOnPdk, 21);
    EXPECT_TRUE(sim.GetMP_GrazeParams_array(2).MP_GrazeParams_Wt.ChaseFeed);
    EXPECT_EQ(sim.GetMP_GrazeParams_array(2).MP_GrazeOption, 3);
    // Dates are day numbers, with day 0 on 30 December 1899. 40787 is 1 September 2011, 608 days
    // after the start date of 40179. The amount checked next has the same index, 3, so date and
    // amount must stay paired.
    EXPECT_EQ(sim.Fertilizer[1]->Params().FertParams_date.FertDate[3], 40787.0);
    EXPECT_FLOAT_EQ(sim.Fertilizer[1]->Params().FertParams_date.FertDateAmount[model::csNH4][3], 0.0025f);
    EXPECT_TRUE(sim.ImplementIrrig[3]);
    EXPECT_FALSE(sim.ImplementIrrig[1]);
    EXPECT_EQ(sim.FFeedMan_Lact[3][7].FeedOrder[6], 6);
    EXPECT_EQ(sim.Climate->Params().RainHours[6], 8);
    EXPECT_EQ(sim.Paddocks[2]->Plant(2).PlantType(), 11);
    EXPECT_FLOAT_EQ(sim.Paddocks[3]->Params().area, 3);
    EXPECT_EQ(sim.Paddocks[2]->Water().WaterType(), 3);
    EXPECT_EQ(sim.Animals[17]->AnimalType(), 3);
}

// With DairyRotation this covers ManOption 0 to 3: 0 for cutting, 1 for set stocking, 2 for
// rotation and 3 for a crop. Each block then looks at the parameters that go with its option.
TEST(ExampleFiles, CuttingSheepAndCrop) {
    const auto cut = LoadExample("cutting_trial.ztsx");
    EXPECT_EQ(cut->sim->ManOption(), 0);
    EXPECT_EQ(cut->sim->FSP_CutParams.SP_CutOption, 1);
    EXPECT_EQ(cut->sim->FSP_CutParams.SP_CutParams_date.CutDateCount, 6);
    // This is the last of the six dates, 1 September 1991 as a day number, so the list must have
    // been read to its end.
    EXPECT_EQ(cut->sim->FSP_CutParams.SP_CutParams_date.CutDate[6], 33482.0);
    EXPECT_EQ(cut->sim->Paddocks[1]->Plant(1).PlantType(), 14);
    // With fixed rain hours the value is expected in entry 0, whereas the dairy rotation is
    // checked at entry 6.
    EXPECT_TRUE(cut->sim->Climate->Params().RainHoursFixed);
    EXPECT_EQ(cut->sim->Climate->Params().RainHours[0], 4);

    const auto sheep = LoadExample("sheep_set_stocked.ztsx");
    EXPECT_EQ(sheep->sim->ManOption(), 1);
    // A flock of mature sheep (stock option 0) set-stocked without destocking: system 1 grazes.
    EXPECT_EQ(sheep->sim->GetManOption_stock(1), 0);
    EXPECT_EQ(sheep->sim->GetNoAnimals_init(1, 1), 120);
    EXPECT_TRUE(sheep->sim->GetImplementAnimalSysNo(1, 1));
    EXPECT_EQ(sheep->sim->SP_GrazeParams().SP_GrazeOption, 0);
    EXPECT_FALSE(sheep->sim->SP_GrazeParams().SP_GrazeParams_SS.IncludeDeStock);
    EXPECT_EQ(sheep->sim->FFeedMan_Mature[1][1].FeedOrder[2], 4);
    EXPECT_EQ(sheep->sim->Animals[1]->AnimalType(), 1);

    const auto crop = LoadExample("wheat_crop.ztsx");
    EXPECT_EQ(crop->sim->ManOption(), 3);
    EXPECT_TRUE(crop->sim->Crop_sim());
    EXPECT_EQ(crop->sim->FSP_CropParams.mn_sow, 6);
    // An element named Crop1 is read into plant slot 6. Kind and type are checked together because
    // a preset is looked up by both: type 2 of the crops is not type 2 of the pastures.
    EXPECT_EQ(crop->sim->Paddocks[1]->Plant(6).PlantKind(), model::kPlantKindCrop);
    EXPECT_EQ(crop->sim->Paddocks[1]->Plant(6).PlantType(), 2);
}

TEST(ExampleFiles, EarlyBuildTakesTheOlderLayouts) {
    // An untouched simulation supplies the expected value wherever build 60 is too old for a field
    // to be read. Comparing with it rather than with literals keeps the test valid when a default
    // changes.
    const auto fresh = model::TQXsim::Create(0);
    const auto r = LoadExample("old_build_rotation.ztsx");
    auto& sim = *r->sim;
    EXPECT_EQ(sim.GetManOption_stock(3), fresh->GetManOption_stock(3));  // build 60 < 70
    EXPECT_TRUE(sim.GetImplementPaddock(2));
    EXPECT_FALSE(sim.GetImplementPaddock(3));
    EXPECT_FALSE(sim.GetImplementPaddock(30));
    EXPECT_EQ(sim.GetNoPaddocks(), 2);
    // Birth_dy and NoKids belong to the same record, but only the first is read at this build. The
    // gates work field by field, so one record can mix file values with defaults; the weaner
    // parameters below do the same.
    EXPECT_EQ(sim.GetDamParams(3, 1).Birth_dy, 20);
    EXPECT_EQ(sim.GetDamParams(3, 1).NoKids, fresh->GetDamParams(3, 1).NoKids);  // build 60 < 119
    EXPECT_FLOAT_EQ(sim.GetWeanerParams(3, 1).Wt_start, 100);
    EXPECT_EQ(sim.GetWeanerParams(3, 1).months, fresh->GetWeanerParams(3, 1).months);  // build 60 < 80
    EXPECT_EQ(sim.FSP_CutParams.SP_CutOption, 0);
    EXPECT_FLOAT_EQ(sim.FSP_CutParams.SP_CutParams_simple.Residual, 0.05f);
    // The number of animals for the second grazing date is expected to equal the initial count for
    // the core type of animal system 1, taken from the untouched simulation. Since the two are
    // equal, the check against 77 also shows that the initial count is not 77, so the two numbers
    // cannot be confused.
    const int core = fresh->Animals[1]->CoreAnimalType();
    EXPECT_EQ(sim.SP_GrazeParams().SP_GrazeParams_RG_wt_date.GrazeDateAnNo[2],
              sim.GetNoAnimals_init(core, 1));
    EXPECT_NE(sim.SP_GrazeParams().SP_GrazeParams_RG_wt_date.GrazeDateAnNo[2], 77);
    // A stored 3 therefore has to arrive as 4. The dairy rotation expects a plain 3 in its second
    // entry, so the translation must depend on the version that wrote the file.
    EXPECT_EQ(sim.GetMP_GrazeParams_array(1).MP_GrazeOption, 4);  // 5.0.41 numbered leaf stage 3
    EXPECT_TRUE(sim.GetMP_GrazeParams_array(1).Remove_Dry_MP_rotation);
    // Plant types renumbered by each paddock's own build.
    EXPECT_EQ(sim.Paddocks[1]->Plant(1).PlantType(), 7);
    EXPECT_EQ(sim.Paddocks[1]->Plant(2).PlantType(), 11);
    EXPECT_EQ(sim.Paddocks[2]->Plant(1).PlantType(), 7);
    EXPECT_EQ(sim.Paddocks[2]->Plant(2).PlantType(), 9);
    EXPECT_EQ(sim.Paddocks[2]->Plant(2).PlantKind(), model::kPlantKindPasture);
    // The embedded soil water set of minor version 2 has no dispersion coefficient.
    EXPECT_FLOAT_EQ(sim.Paddocks[1]->Water().SoilParams().HorizonDepths[3], 1.5f);
    // The horizon depth above comes from the file, while this coefficient must keep the value of a
    // newly made soil water of type 0. Reading starts at minor version 3.
    EXPECT_EQ(sim.Paddocks[1]->Water().Params().disp_coeff, model::TQXwater(0).Params().disp_coeff);
    // The animal set of build 60 predates "muB" and "dig_ref".
    const model::TQXanimal user(0);
    // Type 0 is what lets the file's own parameters count; for a preset type the reader keeps the
    // preset's values and ignores them. The two gated parameters below therefore fall back to a
    // new animal of type 0, not to a preset.
    EXPECT_EQ(sim.Animals[1]->AnimalType(), 0);
    EXPECT_FLOAT_EQ(sim.Animals[1]->Params().Wb, 30);
    EXPECT_EQ(sim.Animals[1]->Params().muB, user.Params().muB);
    EXPECT_EQ(sim.Animals[1]->Params().dig_ref, user.Params().dig_ref);
}

}  // namespace
}  // namespace app
