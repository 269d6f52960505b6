// A run is measured before it starts: the memory its results take in the store and in the workbook
// the export fills. The export is measured by running its own sequence with the blocks sized
// instead of filled, so the cells it counts must be the cells the workbook keeps, sheet choice by
// sheet choice, and the run is refused, naming both figures, when they do not fit.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/excel_export.h"
#include "app/tests/batch_model_test_support.h"
#include "platform/office/sheet_store.h"
#include "platform/os/testing/temp_folder.h"
#include "testdata/testdata.h"

namespace app {
namespace {

namespace fs = std::filesystem;

const fs::path kExample = fs::path(ZELTO_SOURCE_DIR) / "examples" / "dairy_rotation.ztsx";

// The cells the workbook keeps on its results sheets (every sheet after "Info").
uint64_t KeptCells(office::Workbook& book) {
    uint64_t cells = 0;
    for (int i = 2; i <= book.WorksheetCount(); ++i)
        for (const office::CellBlock& b : book.Worksheets(i).Store().blocks)
            cells += static_cast<uint64_t>(b.givenRows) * static_cast<uint64_t>(b.givenCols);
    return cells;
}

TEST(ExportMemory, TheMeasureCountsTheCellsTheWorkbookKeepsAndIsTakenBeforeTheRun) {
    os::testing::TTempFolder folder("export-memory");
    fs::copy_file(kExample, folder.Path() / "farm.ztsx");
    fs::copy_file(testdata::ClimateFile("ruakura.silo.txt"), folder.Path() / "ruakura.silo.txt");
    struct Case {
        const char* what;
        TExportChoices choices;
    };
    const Case cases[] = {
        {"every sheet", {true, true, true, true, true, 1}},
        {"greenhouse gases only", {true, false, false, false, false, 1}},
        {"stock only", {false, true, false, false, false, 1}},
        {"paddocks only", {false, false, true, false, false, 1}},
        {"soil profiles of paddock 3", {false, false, false, true, true, 3}},
        {"soil profiles of a paddock the farm lacks", {false, false, false, true, true, 9}},
    };
    testing::TBatchRunner runner(folder.Path());
    TBatchModel& model = runner.Model();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(TLoadCode::Loaded, runner.Load(folder.Path() / "farm.ztsx"));
        model.PlanExport(c.choices);
        const TRunOutcome outcome = runner.Run();
        ASSERT_EQ(TRunOutcome::Completed, outcome.kind) << outcome.reason;
        const model::TStorage& store = model.Storage();
        const TExportSize size = MeasureExport(ReadExportSim(model.Sim()), store.Dates(), c.choices);
        // What the store was asked to leave room for is the export's peak as measured before the run.
        EXPECT_EQ(store.NeededBytes(), model::TStorage::RequiredBytes(store.Dates(), store.NoPdks(),
                                                                      store.NoAns(), store.IncludePatches()) +
                                           size.PeakBytes());

        ASSERT_TRUE(model.ExportResults((folder.Path() / "farm.ztsx").string(), c.choices, outcome));
        ASSERT_NE(model.Exporter().xlBook, nullptr);
        EXPECT_EQ(size.Cells, KeptCells(*model.Exporter().xlBook));
        EXPECT_GT(size.Cells, 0u);
        model.DiscardWorkbook();
    }
}

// A farm whose results and workbook need more than the limit is refused before its first day, and
// the reason names what it needs and what there is.
TEST(ExportMemory, ARunThatDoesNotFitIsRefusedNamingItsNeed) {
    os::testing::TTempFolder folder("export-memory");
    fs::copy_file(kExample, folder.Path() / "farm.ztsx");
    fs::copy_file(testdata::ClimateFile("ruakura.silo.txt"), folder.Path() / "ruakura.silo.txt");
    testing::TBatchRunner runner(folder.Path());
    TBatchModel& model = runner.Model();
    ASSERT_EQ(TLoadCode::Loaded, runner.Load(folder.Path() / "farm.ztsx"));
    const model::TStorage_dates dates =
        model::MakeStorageDates(model.Sim().FDates.dt_start, model.Sim().FDates.dt_end);
    // The store alone fits; with the workbook it does not.
    model.Storage().SetMemoryLimit(model::TStorage::RequiredBytes(dates, 4, 1, false) + (1u << 20));
    int days = 0;
    const TRunOutcome outcome = model.RunSimulation([&] {
        ++days;
        return false;
    });
    EXPECT_EQ(TRunOutcome::Refused, outcome.kind);
    EXPECT_EQ(days, 0);
    const uint64_t needed = model.Storage().NeededBytes();
    EXPECT_GT(needed, model::TStorage::RequiredBytes(dates, 4, 1, false) + (1u << 20));
    const std::string mb = std::to_string((needed + (1u << 20) - 1) >> 20);
    EXPECT_NE(outcome.reason.find("needs about " + mb + " MB of memory"), std::string::npos)
        << outcome.reason;
    EXPECT_NE(outcome.reason.find(std::to_string((model.Storage().LimitBytes() + (1u << 20) - 1) >> 20) +
                                  " MB available"),
              std::string::npos)
        << outcome.reason;
}

}  // namespace
}  // namespace app
